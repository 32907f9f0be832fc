// PROB's restart file: the characteristics block `lital` (the nine records
// of the random draw read back, and copied to the restart file to write).
//
// The block carries no model identification: every record is read and its
// count compared with the current model and the arrays it fills before
// anything is stored, so that a file of another mesh or a damaged one stops
// with a line naming the file and leaves the module as it was.
#include "modules/concrete/prob.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "LITAL";
using Bytes = std::vector<unsigned char>;

[[noreturn]] void refuse(int32_t unit, const std::string &what) {
    stop_with_text(std::string(kRoutine) + " : FICHIER DE REPRISE " + io_file_name(unit) + " : " + what);
}

// A record of `bytes` bytes exactly, else the stop naming it.
Bytes record(int32_t unit, int32_t number, int64_t bytes) {
    Bytes r;
    if (io_read_record(unit, r) != IO_OK)
        refuse(unit, "ENREGISTREMENT " + std::to_string(number) + " ABSENT");
    if (bytes >= 0 && static_cast<int64_t>(r.size()) != bytes)
        refuse(unit, "ENREGISTREMENT " + std::to_string(number) + " DE " + std::to_string(r.size()) +
                         " OCTETS AU LIEU DE " + std::to_string(bytes));
    return r;
}

} // namespace

void lital(FView<int32_t> kprop, FView<double> vprop, FView<int32_t> kpilot, FView<int32_t> kmail,
           FView<int32_t> kpgre, FView<int32_t> ktrac, FView<double> dfibr, FView<double> pfibr) {
    fwrite(6, "(10X,'Lecture des Caracteristiques ')");
    const int32_t unit = frep.read_unit;
    const int64_t nelt = elem.nelt, ncg = elem.ncg, l = int64_t{elem.ncm} + elem.nprel;
    io_rewind(unit);
    std::vector<Bytes> block;
    block.push_back(record(unit, 1, 4));
    int32_t ngext = 0;
    BigEndianReader(block[0]).get_i4(ngext);
    if (ngext < 1 || ncg * ngext > kprop.size() || l * ngext > vprop.size() || ngext > kpilot.size())
        refuse(unit, "NGEXT = " + std::to_string(ngext) + " HORS DES TABLEAUX DES GROUPES");
    block.push_back(record(unit, 2, 4 * ncg * ngext));
    block.push_back(record(unit, 3, 8 * l * ngext));
    block.push_back(record(unit, 4, 4 * nelt));
    block.push_back(record(unit, 5, 4 * nelt));
    block.push_back(record(unit, 6, 8 * nelt));
    block.push_back(record(unit, 7, 8 * nelt));
    block.push_back(record(unit, 8, 24 * nelt));
    block.push_back(record(unit, 9, -1));
    int32_t ngrpe = -1;
    BigEndianReader(block[8]).get_i4(ngrpe);
    if (ngrpe < 0 || ngrpe > ktrac.size() || static_cast<int64_t>(block[8].size()) != 4 * (int64_t{ngrpe} + 1))
        refuse(unit, "ENREGISTREMENT 9 : " + std::to_string(ngrpe) + " GROUPES");
    {
        BigEndianReader r(block[3]);
        for (int64_t e = 1; e <= nelt; ++e) {
            int32_t g = 0;
            r.get_i4(g);
            if (g < 1 || g > ngext)
                refuse(unit, "GROUPE " + std::to_string(g) + " DE L'ELEMENT " + std::to_string(e));
        }
    }

    elem.ngrpe = ngext;
    auto ints = [&](size_t k, FView<int32_t> to, int64_t n) {
        BigEndianReader r(block[k]);
        for (int64_t i = 1; i <= n; ++i) r.get_i4(to(i));
    };
    auto reals = [&](size_t k, FView<double> to, int64_t n) {
        BigEndianReader r(block[k]);
        for (int64_t i = 1; i <= n; ++i) r.get_r8(to(i));
    };
    ints(1, kprop, ncg * ngext);
    reals(2, vprop, l * ngext);
    ints(3, kpgre, nelt);
    ints(4, kpilot, nelt);
    ints(5, kmail, 2 * nelt);
    reals(6, dfibr, nelt);
    reals(7, pfibr, 3 * nelt);
    {
        BigEndianReader r(block[8]);
        int32_t count = 0;
        r.get_i4(count);
        for (int32_t g = 1; g <= count; ++g) r.get_i4(ktrac(g));
    }

    const int32_t out = frep.write_unit;
    if (out == 0) return;
    // The block as read is the block of the arrays just stored.
    io_rewind(out);
    for (const Bytes &b : block)
        if (io_write_record(out, b) != IO_OK) gsterr(kRoutine, 9999, 1);
    io_flush(out);
}

} // namespace voran
