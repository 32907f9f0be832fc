// The remeshed model file: after a remeshing the current mesh is stored in
// the layout of the binary mesh file (ten big-endian records, see
// kernel/mesh_file.hpp), named like the mesh file of a study REMnn, so that
// a later run can read it back as its mesh.
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/mesh_file.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kRemeshedUnit = 190;
constexpr const char *kIncomplete = "LE FICHIER BASE EST VIDE OU INCOMPLET";

using Bytes = std::vector<unsigned char>;

// A count of the file above the capacity of the mesh: the four lines and
// the stop.
[[noreturn]] void too_small(const char *what, const char *need, int32_t value) {
    const int32_t screen = eclav.screen;
    lwrite(screen);
    lwrite(screen, std::string(what));
    lwrite(screen, std::string(need), value);
    lwrite(screen, std::string("ARRET DU PROGRAMME "));
    stop_at_once({});
}

void write_mesh(const std::string &name, int32_t nnt, int32_t ndim, FView<double> vcorg, int32_t nelt, int32_t ngrpe,
                FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre,
                int32_t unit) {
    BigEndianWriter w;
    w.put_text(name, 5);
    w.put_text("", 5);
    w.put_text(std::string(19, ' ') + "3", 80);
    w.put_text("", 80);
    w.put_text("", 80);
    io_write_record(unit, w.bytes());
    write_mesh_records(unit, nnt, ndim, vcorg, nelt, ngrpe, kpnte, knte, ktype, kpgre);
}

// Reads the next record holding exactly `bytes` bytes; false at the end of
// the file or for a record of another length.
bool next_record(int32_t unit, Bytes &b, std::size_t bytes) {
    return io_read_record(unit, b) == IO_OK && b.size() == bytes;
}

// Reads the ten records; false when the file ends early or a record is not
// what its counts say (or does not fit its array).
bool read_mesh(std::string &name, int32_t &nnt, int32_t &ndim, FView<double> vcorg, int32_t &nelt, int32_t &ngrpe,
               FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre,
               int32_t unit, int32_t nnm, int32_t nelm) {
    Bytes b;
    if (!next_record(unit, b, 250)) return false;
    {
        BigEndianReader r(b);
        std::string s;
        r.get_text(s, 5);
        name = s;
    }
    if (!next_record(unit, b, 4) || !next_record(unit, b, 8)) return false;
    {
        BigEndianReader r(b);
        r.get_i4(nnt);
        r.get_i4(ndim);
    }
    if (nnt > nnm) too_small("NN TROP PETIT ", "DIMENSION NECESSAIRE : NN = ", nnt);
    const int64_t ncoor = int64_t{ndim} * nnt;
    if (nnt < 0 || ndim < 0 || ncoor > vcorg.size()) return false;
    if (!next_record(unit, b, 8 * static_cast<std::size_t>(ncoor))) return false;
    {
        BigEndianReader r(b);
        for (int64_t k = 1; k <= ncoor; ++k) r.get_r8(vcorg(k));
    }
    if (!next_record(unit, b, 4) || !next_record(unit, b, 8)) return false;
    {
        BigEndianReader r(b);
        r.get_i4(nelt);
        r.get_i4(ngrpe);
    }
    if (nelt > nelm) too_small("NE TROP PETIT ", "DIMENSION NECESSAIRE : NE = ", nelt);
    if (nelt < 0 || nelt + 1 > kpnte.size() || nelt > ktype.size() || nelt > kpgre.size()) return false;
    if (!next_record(unit, b, 4 * static_cast<std::size_t>(nelt + 1))) return false;
    {
        BigEndianReader r(b);
        for (int32_t e = 1; e <= nelt + 1; ++e) r.get_i4(kpnte(e));
    }
    const int64_t nconn = int64_t{kpnte(nelt + 1)} - 1;
    if (nconn < 0 || nconn > knte.size()) return false;
    if (!next_record(unit, b, 4 * static_cast<std::size_t>(nconn))) return false;
    {
        BigEndianReader r(b);
        for (int64_t p = 1; p <= nconn; ++p) r.get_i4(knte(p));
    }
    if (!next_record(unit, b, 8 * static_cast<std::size_t>(nelt))) return false;
    {
        BigEndianReader r(b);
        for (int32_t e = 1; e <= nelt; ++e) r.get_text(ktype(e), 8);
    }
    if (!next_record(unit, b, 4 * static_cast<std::size_t>(nelt))) return false;
    BigEndianReader r(b);
    for (int32_t e = 1; e <= nelt; ++e) r.get_i4(kpgre(e));
    return true;
}

} // namespace

std::string remeshed_file_name(int32_t n) {
    const std::string digits = std::to_string(n);
    return "REM" + (digits.size() < 2 ? "0" + digits : digits) + "_mail.resu";
}

void esbase(std::string &name, int32_t &nnt, int32_t &ndim, FView<double> vcorg, int32_t &nelt, int32_t &ngrpe,
            FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre, int32_t unit,
            int32_t nnm, int32_t nelm, int32_t mode, int32_t &status) {
    status = 0;
    if (mode == 1 || mode == 2) io_rewind(unit);
    if (mode == 1) {
        write_mesh(name, nnt, ndim, vcorg, nelt, ngrpe, kpnte, knte, ktype, kpgre, unit);
        return;
    }
    if (mode != 2 || !read_mesh(name, nnt, ndim, vcorg, nelt, ngrpe, kpnte, knte, ktype, kpgre, unit, nnm, nelm) ||
        nnt == 0 || nelt == 0) {
        status = 1;
        lwrite(eclav.screen, std::string(kIncomplete));
    }
}

void storem(const RemeshMesh &current, const std::string &name, int32_t mode) {
    // Mode 0 names the file from the remeshing counter, another mode from
    // the name given; record 1 holds the name's first five characters.
    std::string head = mode == 0 ? remeshed_file_name(activ.incr()) : trim(name) + "_mail.resu";
    const std::string file = head;
    head = head.substr(0, head.find('_'));
    open_side_file("STOREM", kRemeshedUnit, file, true);
    int32_t nnt = codl.nnt, ndim = codl.ndim, nelt = elem.nelt, ngrpe = elem.ngrpe, status = 0;
    esbase(head, nnt, ndim, current.vcorg, nelt, ngrpe, current.kpnte, current.knte, current.ktype, current.kpgre,
           kRemeshedUnit, limtab.nnm, limtab.nelm, 1, status);
    io_close(kRemeshedUnit);
}

} // namespace voran
