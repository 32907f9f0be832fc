/*
 * Moves arrays of 4- or 8-byte values between memory and numbered big-endian records, and stops
 * the run on a failed transfer. The short named routines only bind a unit from stofac to the two
 * templates. flush_block cuts a block into records and notes their numbers and lengths in
 * rec_param, and load_block follows those notes to put the block back. So create_rec_param must
 * come first, and a block must be flushed before it is loaded.
 */
#include "solvers/factor_files.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace voran {

namespace {

// Does not return, so callers carry on after the status check as if the transfer had succeeded.
[[noreturn]] void transfer_failed(bool write, int32_t unit, int32_t rec, int status) {
    const std::string where = " unit " + std::to_string(unit) + ", record " + std::to_string(rec) + " (status " +
                              std::to_string(status) + ")";
    stop_at_once({std::string(" STOP : erreur d'") + (write ? "ecriture" : "lecture") +
                      " sur fichier de travail du solveur," + where,
                  std::string(" STOP : solver work file ") + (write ? "write" : "read") + " error," + where});
}

// The files hold big-endian values.  A record is converted in one loop, in
// place when read (straight into the work arrays, no byte buffer).
template <class T> T big_endian(T v) {
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    if constexpr (std::endian::native == std::endian::big) return v;
    U u;
    // The bytes are swapped in an unsigned integer of the same size, since a double holding
    // swapped bytes is not a meaningful number.
    std::memcpy(&u, &v, sizeof u);
    if constexpr (sizeof(T) == 8)
        u = __builtin_bswap64(u);
    else
        u = __builtin_bswap32(u);
    std::memcpy(&v, &u, sizeof u);
    return v;
}

// Record irec of the direct-access file of n values of type T on `unit`.
template <class T> void write_values(int32_t unit, int32_t irec, int32_t n, FView<T> a) {
    const T *p = a.data();
    (void)a(n);
    const std::size_t count = static_cast<std::size_t>(n > 0 ? n : 0);
    // Swapping goes to a copy because the caller's array must stay in native order. With n <= 0 a
    // record of zero bytes is still written, whereas read_values returns without touching the
    // file.
    const std::unique_ptr<T[]> out(new T[count > 0 ? count : 1]);
    for (std::size_t k = 0; k < count; ++k) out[k] = big_endian(p[k]);
    const int status = io_write_direct(unit, irec, reinterpret_cast<const unsigned char *>(out.get()), count * sizeof(T));
    if (status != IO_OK) transfer_failed(true, unit, irec, status);
}

template <class T> void read_values(int32_t unit, int32_t irec, int32_t n, FView<T> a) {
    if (n <= 0) return;
    T *p = a.data();
    (void)a(n);
    const int status =
        io_read_direct(unit, irec, reinterpret_cast<unsigned char *>(p), static_cast<std::size_t>(n) * sizeof(T));
    if (status != IO_OK) transfer_failed(false, unit, irec, status);
    for (int32_t k = 0; k < n; ++k) p[k] = big_endian(p[k]);
}

} // namespace

void wfacr(int32_t irec, int32_t n, FView<double> a) { write_values(stofac::mfacr, irec, n, a); }
void rfacr(int32_t irec, int32_t n, FView<double> a) { read_values(stofac::mfacr, irec, n, a); }
void wegr(int32_t irec, int32_t n, FView<double> x) { write_values(stofac::megr, irec, n, x); }
void regr(int32_t irec, int32_t n, FView<double> x) { read_values(stofac::megr, irec, n, x); }
void wfaci(int32_t irec, int32_t n, FView<int32_t> ia) { write_values(stofac::mfaci, irec, n, ia); }
void rfaci(int32_t irec, int32_t n, FView<int32_t> ia) { read_values(stofac::mfaci, irec, n, ia); }

void flush_block(int32_t b, int64_t r, int64_t i, FView<double> vbaval, FView<int32_t> kbicn, int32_t &cr,
                 int32_t &ci) {
    using namespace rec_param;
    const int64_t trec = stofac::trec;
    bloc_rec.first_r(b) = cr;
    for (int64_t s = 1; s <= r; s += trec) {
        // With trec = 1000 and r = 2500, s takes 1, 1001 and 2001 and the records hold 1000, 1000
        // and 500 values.
        const int32_t n = static_cast<int32_t>(std::min(trec, r - s + 1));
        wfacr(cr, n, vbaval.at(s));
        lrec.nv_r(cr) = n;
        ++cr;
    }
    // When r is 0 nothing is written and last_r is first_r - 1, an empty range that load_block
    // skips.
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
        // The stored lengths give both the size to read and the step to the next position, so the
        // pieces join up without gaps.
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
    // The lengths are indexed by record number and the tables below by block number, so nrec_r and
    // nrec_i must cover the highest records flush_block reaches.
    rec_param::lrec.nv_r.allocate(nrec_r);
    rec_param::lrec.nv_i.allocate(nrec_i);
    for (FArray<int32_t> *t : {&rec_param::bloc_rec.first_r, &rec_param::bloc_rec.first_i,
                               &rec_param::bloc_rec.last_r, &rec_param::bloc_rec.last_i})
        t->allocate(tbloc_rec);
}

} // namespace voran
