#include "solvers/factor_files.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

[[noreturn]] void transfer_failed(bool write, int32_t unit, int32_t rec, int status) {
    const std::string where = " unit " + std::to_string(unit) + ", record " + std::to_string(rec) + " (status " +
                              std::to_string(status) + ")";
    stop_at_once({std::string(" STOP : erreur d'") + (write ? "ecriture" : "lecture") +
                      " sur fichier de travail du solveur," + where,
                  std::string(" STOP : solver work file ") + (write ? "write" : "read") + " error," + where});
}

// Record irec of the direct-access file of 8-byte reals on `unit`.
void write_reals(int32_t unit, int32_t irec, int32_t n, FView<double> a) {
    BigEndianWriter out;
    out.bytes().reserve(static_cast<std::size_t>(n) * 8);
    const double *p = a.data();
    (void)a(n);
    for (int32_t k = 0; k < n; ++k) out.put_r8(p[k]);
    const int status = io_write_direct(unit, irec, out.bytes().data(), out.bytes().size());
    if (status != IO_OK) transfer_failed(true, unit, irec, status);
}

void read_reals(int32_t unit, int32_t irec, int32_t n, FView<double> a) {
    if (n <= 0) return;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 8);
    const int status = io_read_direct(unit, irec, bytes.data(), bytes.size());
    if (status != IO_OK) transfer_failed(false, unit, irec, status);
    BigEndianReader in(bytes);
    double *p = a.data();
    (void)a(n);
    for (int32_t k = 0; k < n; ++k) in.get_r8(p[k]);
}

} // namespace

void wfacr(int32_t irec, int32_t n, FView<double> a) { write_reals(stofac::mfacr, irec, n, a); }
void rfacr(int32_t irec, int32_t n, FView<double> a) { read_reals(stofac::mfacr, irec, n, a); }
void wegr(int32_t irec, int32_t n, FView<double> x) { write_reals(stofac::megr, irec, n, x); }
void regr(int32_t irec, int32_t n, FView<double> x) { read_reals(stofac::megr, irec, n, x); }

void wfaci(int32_t irec, int32_t n, FView<int32_t> ia) {
    BigEndianWriter out;
    out.bytes().reserve(static_cast<std::size_t>(n) * 4);
    const int32_t *p = ia.data();
    (void)ia(n);
    for (int32_t k = 0; k < n; ++k) out.put_i4(p[k]);
    const int status = io_write_direct(stofac::mfaci, irec, out.bytes().data(), out.bytes().size());
    if (status != IO_OK) transfer_failed(true, stofac::mfaci, irec, status);
}

void rfaci(int32_t irec, int32_t n, FView<int32_t> ia) {
    if (n <= 0) return;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 4);
    const int status = io_read_direct(stofac::mfaci, irec, bytes.data(), bytes.size());
    if (status != IO_OK) transfer_failed(false, stofac::mfaci, irec, status);
    BigEndianReader in(bytes);
    int32_t *p = ia.data();
    (void)ia(n);
    for (int32_t k = 0; k < n; ++k) in.get_i4(p[k]);
}

void flush_block(int32_t b, int64_t r, int64_t i, FView<double> vbaval, FView<int32_t> kbicn, int32_t &cr,
                 int32_t &ci) {
    using namespace rec_param;
    const int64_t trec = stofac::trec;
    bloc_rec.first_r(b) = cr;
    for (int64_t s = 1; s <= r; s += trec) {
        const int32_t n = static_cast<int32_t>(std::min(trec, r - s + 1));
        wfacr(cr, n, vbaval.at(s));
        lrec.nv_r(cr) = n;
        ++cr;
    }
    bloc_rec.last_r(b) = cr - 1;
    bloc_rec.first_i(b) = ci;
    for (int64_t s = 1; s <= i; s += trec) {
        const int32_t n = static_cast<int32_t>(std::min(trec, i - s + 1));
        wfaci(ci, n, kbicn.at(s));
        lrec.nv_i(ci) = n;
        ++ci;
    }
    bloc_rec.last_i(b) = ci - 1;
}

void load_block(int32_t b, FView<double> vbaval, FView<int32_t> kbicn) {
    using namespace rec_param;
    int64_t p = 1;
    for (int32_t r = bloc_rec.first_r(b); r <= bloc_rec.last_r(b); ++r) {
        rfacr(r, lrec.nv_r(r), vbaval.at(p));
        p += lrec.nv_r(r);
    }
    p = 1;
    for (int32_t r = bloc_rec.first_i(b); r <= bloc_rec.last_i(b); ++r) {
        rfaci(r, lrec.nv_i(r), kbicn.at(p));
        p += lrec.nv_i(r);
    }
}

void create_rec_param(int32_t nrec_r, int32_t nrec_i, int32_t tbloc_rec) {
    rec_param::nrec_r = nrec_r;
    rec_param::nrec_i = nrec_i;
    rec_param::tbloc_rec = tbloc_rec;
    rec_param::lrec.nv_r.allocate(nrec_r);
    rec_param::lrec.nv_i.allocate(nrec_i);
    for (FArray<int32_t> *t : {&rec_param::bloc_rec.first_r, &rec_param::bloc_rec.first_i,
                               &rec_param::bloc_rec.last_r, &rec_param::bloc_rec.last_i})
        t->allocate(tbloc_rec);
}

} // namespace voran
