/*
 * Moves arrays between memory and files, as big-endian records. For the work files, ecrit and
 * lectur cut an array into records of NDIR values and hand each piece to ecdidp or ledidp, so an
 * array must be read with the NDIR it was written with. evlong gathers element values in a page
 * buffer and sends full pages through ecrit. The mesh readers lecent and lecree share one template
 * that differs only in the decoding of a value. A failed transfer stops the run, so callers get no
 * status back.
 */
#include "fe/workfiles.hpp"

#include "fe/element_vectors.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

// The first letter of what selects the French wording, so it must be "write" or "read".
[[noreturn]] void transfer_failed(const char *what, int32_t unit, int32_t rec, int status) {
    const std::string where = " unit " + std::to_string(unit) + ", record " + std::to_string(rec) + " (status " +
                              std::to_string(status) + ")";
    stop_at_once({" STOP : erreur d'" + std::string(what[0] == 'w' ? "ecriture" : "lecture") +
                      " sur fichier de travail," + where,
                  " STOP : work file " + std::string(what) + " error," + where});
}

} // namespace

void ecdidp(FView<double> values, int32_t count, int32_t rec, int32_t unit) {
    BigEndianWriter out;
    out.put_r8s(values, count);
    const int status = io_write_direct(unit, rec, out.bytes().data(), out.bytes().size());
    if (status != IO_OK) transfer_failed("write", unit, rec, status);
}

void ledidp(FView<double> values, int32_t count, int32_t rec, int32_t unit) {
    // Nothing is read for an empty request, and the unit is not touched.
    if (count <= 0) return;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 8);
    const int status = io_read_direct(unit, rec, bytes.data(), bytes.size());
    if (status != IO_OK) transfer_failed("read", unit, rec, status);
    BigEndianReader in(bytes, unit);
    // The buffer holds exactly count reals, so the decoding cannot run short.
    for (int32_t i = 1; i <= count; ++i) in.get_r8(values(i));
}

namespace {

// Spreads values(1..n) over records first_rec, first_rec + 1, ..., NDIR values
// a record, the last one short.
template <class Transfer> void by_records(int32_t first_rec, FView<double> values, int32_t n, Transfer transfer) {
    const int32_t ndir = acdir.ndir;
    // An array that fits one record, or an empty one, takes a single call with n unchanged.
    if (n <= ndir) {
        transfer(values, n, first_rec);
        return;
    }
    // With NDIR = 100, n = 250 gives k_last = 2 and pieces of 100, 100 and 50; n = 200 gives
    // k_last = 1 and no empty third record.
    const int32_t k_last = (n - 1) / ndir;
    for (int32_t k = 0; k <= k_last; ++k) {
        const int64_t start = static_cast<int64_t>(k) * ndir + 1;
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(ndir, n - start + 1));
        transfer(values.at(start), count, first_rec + k);
    }
}

} // namespace

void ecrit(int32_t unit, int32_t first_rec, FView<double> values, int32_t n) {
    by_records(first_rec, values, n, [unit](FView<double> v, int32_t count, int32_t rec) { ecdidp(v, count, rec, unit); });
}

void lectur(int32_t unit, int32_t first_rec, FView<double> values, int32_t n) {
    by_records(first_rec, values, n, [unit](FView<double> v, int32_t count, int32_t rec) { ledidp(v, count, rec, unit); });
}

// Elements must come in increasing order, because a page is written when its last slot is filled,
// whatever the other slots hold. Pages start at consecutive records, so lbuf must not exceed NDIR
// or a page would run into the next one's record.
void evlong(int32_t e, int32_t nelt, int32_t npage, int32_t nval, FView<double> values, int32_t lbuf,
            FView<double> buffer, int32_t unit) {
    const SlicePlace at = slice_place(e, nval, lbuf);
    for (int32_t i = 1; i <= nval; ++i) buffer(at.offset + i) = values(i);
    // The page goes to its record once its last slice is in.
    const bool last_of_page = at.offset == int64_t(lbuf / nval - 1) * nval;
    // With a single page the data stay in the buffer. The whole buffer is written even when
    // element nelt leaves it part full.
    if (npage > 1 && (last_of_page || e == nelt)) ecrit(unit, at.page, buffer, lbuf);
}

namespace {

[[noreturn]] void mesh_read_failed(int32_t unit, int status) {
    const std::string where = " unit " + std::to_string(unit) + " (status " + std::to_string(status) + ")";
    stop_at_once({" STOP : erreur de lecture du fichier de maillage," + where,
                  " STOP : mesh file read error," + where});
}

// One list-directed read of the n targets, or one unformatted record; an end
// of file leaves the values not read as they were.
template <class T, class Get> void read_mesh_values(FView<T> values, int32_t n, int32_t unit, int32_t form, Get get) {
    // Leaves before any read, so an empty request does not consume a record.
    if (n < 1) return;
    if (form != 0) {
        FRefs targets;
        targets.reserve(static_cast<std::size_t>(n));
        // The targets refer to the elements themselves, so the values read land directly in the
        // array.
        for (int32_t i = 1; i <= n; ++i) targets.emplace_back(values(i));
        const int status = lread_refs(unit, targets);
        if (status != IO_OK && status != IO_EOF) mesh_read_failed(unit, status);
        return;
    }
    std::vector<unsigned char> bytes;
    const int status = io_read_record(unit, bytes);
    if (status == IO_EOF) return;
    if (status != IO_OK) mesh_read_failed(unit, status);
    BigEndianReader in(bytes, unit);
    // Values past the n-th in a longer record are ignored.
    for (int32_t i = 1; i <= n; ++i)
        if (!get(in, values(i))) mesh_read_failed(unit, IO_BAD_RECORD); // a record shorter than asked
}

} // namespace

// Integers take 4 bytes each in an unformatted record, against 8 for the reals of lecree.
void lecent(FView<int32_t> values, int32_t n, int32_t unit, int32_t form) {
    read_mesh_values(values, n, unit, form, [](BigEndianReader &in, int32_t &v) { return in.get_i4(v); });
}

void lecree(FView<double> values, int32_t n, int32_t unit, int32_t form) {
    read_mesh_values(values, n, unit, form, [](BigEndianReader &in, double &v) { return in.get_r8(v); });
}

} // namespace voran
