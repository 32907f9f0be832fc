// Gauss-point history file of option GAU: after each increment the state of
// the chosen elements' integration points (position, stresses, total and
// plastic strains) goes to a scratch file; after the last increment the
// readable file is written from it.
//
// Scratch file, per increment and chosen element (increasing number): NPG;
// NPG records of the point coordinates (NDIM reals); the 2 NDIM NPG
// stresses; the total strains; the plastic strains.
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "output/increment_passes.hpp"
#include "records/model.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <vector>

namespace voran {

using namespace increment;

namespace {

constexpr int32_t kFirstTableUnit = 15;

// The chosen elements in increasing order, each once, within the mesh: the
// order in which the scratch file holds them.
std::vector<int32_t> chosen_elements(FView<int32_t> knelm, int32_t nbelm) {
    std::vector<int32_t> list;
    for (int32_t i = 1; i <= nbelm; ++i)
        if (knelm(i) >= 1 && knelm(i) <= elem.nelt) list.push_back(knelm(i));
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// `stok` word 4 holds the switch of the option until the scratch file is
// opened, then its unit.
bool scratch_open() { return stok.gau >= kFirstTableUnit && io_is_open(stok.gau); }

void write_reals(const std::vector<double> &values) {
    BigEndianWriter w;
    for (double v : values) w.put_r8(v);
    io_write_record(stok.gau, w.bytes());
}

} // namespace

void impgau(IncrementArrays &a, FView<int32_t> knelm, int32_t nbelm) {
    // Opened at the module's first increment, whatever its number (a
    // restart starts beyond 1).
    if (!scratch_open()) fictrv(2, stok.gau);
    const int32_t ndim = codl.ndim, ncmp = 2 * ndim, c = values_per_element();
    for (int32_t e : chosen_elements(knelm, nbelm)) {
        int32_t nnel = 0, ndle = 0, npg = 0;
        localise(a, e, nnel, ndle, npg);
        BigEndianWriter w;
        w.put_i4(npg);
        io_write_record(stok.gau, w.bytes());
        for (int32_t k = 1; k <= npg; ++k) {
            double x = 0, y = 0, z = 0;
            calxyz(a.vcore, a.vint, npg + (k - 1) * nnel, x, y, z, ndim, nnel);
            write_reals(ndim == 3 ? std::vector<double>{x, y, z} : std::vector<double>{x, y});
        }
        // Values past the element's share are not its own: 0.
        const int32_t n = ncmp * npg;
        std::vector<double> values(static_cast<std::size_t>(n));
        for (int32_t i = 1; i <= n; ++i) values[std::size_t(i - 1)] = i <= c ? a.vcoel(int64_t(e - 1) * c + i) : 0.0;
        write_reals(values);
        for (int32_t i = 1; i <= std::min(n, c); ++i) a.vcone(i) = 0.0;
        call_routine(a, e, nnel, ndle, npg, 711);
        for (int32_t i = 1; i <= n; ++i) values[std::size_t(i - 1)] = i <= c ? a.vcone(i) : 0.0;
        write_reals(values);
        for (int32_t i = 1; i <= n; ++i)
            values[std::size_t(i - 1)] = i <= c ? a.vplas(state_word(e, int64_t{c} + i)) : 0.0;
        write_reals(values);
    }
}

namespace {

// The next record of the scratch file; false at its end.
bool next_record(std::vector<unsigned char> &bytes) { return increment::next_record(stok.gau, bytes, "ECRIPG"); }

// A record of n reals; one of another length is not ours.
std::vector<double> read_reals(int32_t n) {
    std::vector<unsigned char> bytes;
    if (!next_record(bytes) || bytes.size() != static_cast<std::size_t>(n) * 8) msg400("ECRIPG", stok.gau, 3);
    BigEndianReader r(bytes);
    std::vector<double> values(static_cast<std::size_t>(n));
    for (double &v : values) r.get_r8(v);
    return values;
}

} // namespace

void ecripg(FView<int32_t> knelm, int32_t nbelm, FView<std::string> ktype, int32_t nincr) {
    const int32_t ndim = codl.ndim, ncmp = 2 * ndim;
    int32_t unit = 0;
    open_output("ECRIPG", trim(fstok.ficgau()), "SEQ", "FORM", "PERM", unit);
    logaus(unit);
    const std::vector<int32_t> chosen = chosen_elements(knelm, nbelm);
    // Without a scratch file no increment reached the option.
    const bool any = scratch_open() && !chosen.empty();
    if (any) io_rewind(stok.gau);
    for (int32_t n = 1; n <= nincr && any; ++n) {
        bool complete = true;
        for (std::size_t i = 0; i < chosen.size() && complete; ++i) {
            std::vector<unsigned char> bytes;
            int32_t npg = 0;
            // The file may end early (increments stopped on a divergence).
            if (!next_record(bytes)) {
                complete = false;
                break;
            }
            BigEndianReader r(bytes);
            if (bytes.size() != 4 || !r.get_i4(npg) || npg < 0) msg400("ECRIPG", stok.gau, 3);
            if (i == 0) fwrite(unit, "(///, 'IMPRESSION AUX POINTS DE GAUSS - increment No',I7)", n);
            const int32_t e = chosen[i];
            std::vector<std::vector<double>> xyz;
            for (int32_t k = 1; k <= npg; ++k) xyz.push_back(read_reals(ndim));
            const std::vector<double> blocks[3] = {read_reals(ncmp * npg), read_reals(ncmp * npg),
                                                   read_reals(ncmp * npg)};
            fwrite(unit, "(//,'Element numero : ',I5,' - type :',A8)", e, ktype(e));
            static constexpr const char *labels[3] = {"(2X,'CONTRAINTES  # elt',I7,' # point ',I7,$)",
                                                      "(2X,'DEF. TOTALES # elt',I7,' # point ',I7,$)",
                                                      "(2X,'DEF. PLAST.  # elt',I7,' # point ',I7,$)"};
            for (int32_t k = 1; k <= npg; ++k) {
                const std::vector<double> &p = xyz[std::size_t(k - 1)];
                if (ndim == 3)
                    fwrite(unit, "(/,1X,'POINT D INTEGRATION No ',I7,' (X,Y,Z)=',3E16.8)", k, p[0], p[1], p[2]);
                else
                    fwrite(unit, "(/,1X,'POINT D INTEGRATION No ',I7,' (X,Y)=',2E16.8)", k, p[0], p[1]);
                for (int32_t b = 0; b < 3; ++b) {
                    fwrite(unit, labels[b], e, k);
                    FItems items{n};
                    for (int32_t i2 = 0; i2 < ncmp; ++i2)
                        items.push_back(blocks[b][std::size_t(ncmp * (k - 1) + i2)]);
                    fwrite_items(unit, "(1X,'# incr. ',I7,' #',4(3X,E15.8))", items);
                }
            }
        }
        if (!complete) break;
    }
    if (scratch_open()) ficclo(stok.gau);
    ficclo(unit);
}

void logaus(int32_t unit) {
    const bool d3 = codl.ndim == 3;
    fwrite(unit, "(/////,25X,'=========================================',/,"
                 "25X,'=                                       =',/,"
                 "25X,'=  IMPRESSION AUX POINTS D INTEGRATION  =',/,"
                 "25X,'=                                       =',/,"
                 "25X,'=========================================',////)");
    if (d3)
        fwrite(unit, "(//,20X,'Situation des points d integration dans les',/,20X,"
                     "'elements finis tridimensionnels',//)");
    else
        fwrite(unit, "(//,20X,'Situation des points d integration dans les',/,20X,"
                     "'elements finis bidimensionnels',//)");
    const char *three = "(/,20X,'   1    ',/,20X,'   2   3',///)";
    if (!d3) fwrite(unit, three);
    fwrite(unit, three);
    fwrite(unit, "(/,20X,'   1   2 ',/,20X,'   3   4',///)");
    fwrite(unit, "(/,20X,'1 2 3',/,20X,'4 5 6',/,20X,'7 8 9',///)");
}

} // namespace voran
