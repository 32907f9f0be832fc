#include "fe/workfiles.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/records.hpp"
#include "kernel/stop.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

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
    out.bytes().reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 8);
    for (int32_t i = 1; i <= count; ++i) out.put_r8(values(i));
    const int status = io_write_direct(unit, rec, out.bytes().data(), out.bytes().size());
    if (status != IO_OK) transfer_failed("write", unit, rec, status);
}

void ledidp(FView<double> values, int32_t count, int32_t rec, int32_t unit) {
    if (count <= 0) return;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 8);
    const int status = io_read_direct(unit, rec, bytes.data(), bytes.size());
    if (status != IO_OK) transfer_failed("read", unit, rec, status);
    BigEndianReader in(bytes);
    for (int32_t i = 1; i <= count; ++i) in.get_r8(values(i));
}

namespace {

// Spreads values(1..n) over records first_rec, first_rec + 1, ..., NDIR values
// a record, the last one short.
template <class Transfer> void by_records(int32_t first_rec, FView<double> values, int32_t n, Transfer transfer) {
    const int32_t ndir = acdir.ndir;
    if (n <= ndir) {
        transfer(values, n, first_rec);
        return;
    }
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

} // namespace voran
