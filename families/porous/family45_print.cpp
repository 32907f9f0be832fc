// Result printers of family 45 (OB).  impr45 averages the nodal results of
// the group's elements (code 7 sets: stresses xx, yy, xy, zz, fluid mass
// flow w, heat flow q) and prints them, or, after the point pass of the
// coupled non-linear module (option 77), hands over to impg45, which prints
// the latest point states (blocks 3 and 4 of the state vectors) of the
// selected elements; family 46 shares impg45.
#include "families/nodal_average.hpp"
#include "families/porous/family45.hpp"
#include "fe/family_routines.hpp"

#include "fe/element_vectors.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "model/result_print.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

void blank_lines(int32_t out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) fwrite(out, "(1X)");
}

// "Point" and the names at their columns: the first after `first` blanks,
// the others after `next`; then the two last names after their own blanks.
std::string heading(const std::vector<std::string> &names, int32_t first, int32_t next) {
    std::string line = std::string(4, ' ') + "Point";
    for (std::size_t i = 0; i < names.size(); ++i) line += std::string(i == 0 ? first : next, ' ') + names[i];
    return line;
}

void point_lines(int32_t out, FView<double> s, int64_t base, int32_t from, int32_t count) {
    for (int32_t i = 1; i <= pint.npg_max; ++i) {
        FItems items;
        for (int32_t k = from; k < from + count; ++k)
            items.emplace_back(s(base + static_cast<int64_t>(i - 1) * cont.ncomp + k));
        fwrite(out, "(5X,I2,1X,8(2X,E12.5))", i, items);
    }
}

} // namespace

void impg45(FView<double>, FView<double> vlong, int32_t nval, const FArray<int32_t> *kimrc,
            const FArray<int32_t> *kpgre, FView<int32_t> kprop, int32_t g) {
    const int32_t out = esexe.listing_unit;
    const int32_t d = codl.ndim, k = 2 * d + 2;
    fwrite(out,
           "(////////,30X,'Ecriture en certains elements du groupe ',I2,' pour validation',/,30X,"
           "'------------------------------------------','----------------',/////)",
           g);
    std::vector<std::string> sn, en;
    if (d == 2 && kprop(2) == 2) {
        sn = {"Srr", "Szz", "Srz", "Stt"};
        en = {"Eprr", "Epzz", "Eprz", "Eptt"};
    } else if (d == 2) {
        sn = {"Sxx", "Syy", "Sxy", "Szz"};
        en = {"Epxx", "Epyy", "Epxy", "Epzz"};
    } else {
        sn = {"Sxx", "Syy", "Szz", "Sxy", "Syz", "Sxz"};
        en = {"Epxx", "Epyy", "Epzz", "Epxy", "Epyz", "Epxz"};
    }
    std::string sline = heading(sn, 6, 11) + std::string(9, ' ') + "m/rof" + std::string(11, ' ') + "S";
    std::string eline = heading(en, 6, 10) + std::string(9, ' ') + "Phip" + std::string(11, ' ') + "Sp";
    FArray<double> slice(std::max<int64_t>({nval, 1, 4 * static_cast<int64_t>(cont.nsig)}));
    slice.fill(0.0);
    const FView<double> s = slice.view();
    const int64_t b3 = 2 * static_cast<int64_t>(cont.nsig), b4 = 3 * static_cast<int64_t>(cont.nsig);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*kpgre)(e) != g || (*kimrc)(e) == 0) continue;
        if (nval > 0) lvlong(e, lvec.npage, nval, s, lvec.lbuf, vlong, fvec.unit);
        fwrite(out, "(///,20X,' Element numero ',I5)", e);
        fwrite(out, "(//,30X,'Contraintes, masses fluide et entropies')");
        fwrite(out, "(//,A,/)", sline);
        point_lines(out, s, b3, 1, k);
        if (nval == 0) continue;
        fwrite(out, "(//,30X,'Deformations, porosites et entropies plastiques')");
        fwrite(out, "(//,A,/)", eline);
        point_lines(out, s, b4, 1, k);
        fwrite(out, "(//,30X,'Forces d''ecrouissage',//,4X,'Point',4X,'Dzeta1',8X,'Dzeta2',//)");
        point_lines(out, s, b3, k + 1, 2);
        fwrite(out, "(//,30X,'Variables d''ecrouissage',//,4X,'Point',6X,'Khi1',10X,'Khi2',//)");
        point_lines(out, s, b4, k + 1, 2);
    }
}

void impr45(PrinterCall &c) {
    average_group_at_nodes(c, cont.ncomp);
    if (rgdt.icod == 7) {
        afcomp(45, 0, c.g, 6);
        if (c.kprop(1) <= 100) implin(c.vnod, c.kcount, c.kprop, cont.ncomp);
        const int32_t out = esexe.listing_unit;
        blank_lines(out, 3);
        aftitr("VALCMFLNOD", 31, 4, "-");
        aftgrv(1, 2);
        impgrv(c.vnod, c.kcount, cont.ncomp, 4);
        blank_lines(out, 3);
        aftitr("VALCOCHNOD", 31, 4, "-");
        aftgrv(1, 2);
        impgrv(c.vnod, c.kcount, cont.ncomp, 6);
    } else if (rgdt.icod == 77) {
        impg45(c.vsig, c.vlong, c.nval, c.kimrc, c.kpgre, c.kprop, c.g);
    }
}

} // namespace voran
