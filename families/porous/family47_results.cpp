// Result printing of family 47: impr47 averages the node rows of the
// group's elements (stresses xx, yy, xy, zz, the flow of every phase, the
// heat flux) and prints them for the nodes of the selected elements, or
// hands over to the point print impg47; impc47 prints the free enthalpy of
// every phase at those nodes.  calmu, kept beside them, is the
// phase-change coefficient of models 6 and 76.
#include "families/nodal_average.hpp"
#include "families/porous/family47.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "kernel/fortio/format.hpp"
#include "laws/porous/multiphase.hpp"
#include "model/result_print.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

const std::string kFamily = " (FAMILLE 47: ELEMENTS BIDIMENSIONNELS EN ";

// The two-line table heading of a vector table: three groups of "NOEUDS,
// GX, GY", underlined, then two blank lines.
void vector_columns(int32_t out) {
    const std::string titles = "     NOEUDS          GX            GY"
                               "            NOEUDS          GX            GY"
                               "            NOEUDS          GX            GY";
    const std::string rule = "     ------" + std::string(38, ' ') + "------" + std::string(38, ' ') + "------";
    fwrite(out, "(A,/,A,//)", titles, rule);
}

// The flagged nodes in increasing number, three a line, each with the
// values at positions first and first + 1 of its row.
void vector_lines(int32_t out, FView<double> vnod, FView<int32_t> flags, int32_t first) {
    constexpr const char *kFormat = "(5X,I6,2X,2E14.5,I14,2X,2E14.5,I14,2X,2E14.5)";
    const int64_t stride = cont.ncomp;
    FItems items;
    int32_t held = 0;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (flags(n) == 0) continue;
        items.emplace_back(n);
        items.emplace_back(vnod((n - 1) * stride + first));
        items.emplace_back(vnod((n - 1) * stride + first + 1));
        if (++held == 3) {
            fwrite_items(out, kFormat, items);
            items.clear();
            held = 0;
        }
    }
    if (held > 0) fwrite_items(out, kFormat, items);
}

bool stress_table(int32_t imod) { return imod <= 9 || (imod >= 10 && imod <= 50) || (imod >= 76 && imod <= 89); }

// The value of degree of freedom d: solution, prescribed value or 0.
double dof_value(FView<int32_t> kneq, FView<double> vut, FView<double> vdimp, int32_t d) {
    const int32_t e = kneq(d);
    return e > 0 ? vut(e) : (e < 0 ? vdimp(-static_cast<int64_t>(e)) : 0.0);
}

} // namespace

void impr47(PrinterCall &c) {
    average_group_at_nodes(c, cont.ncomp);
    const int32_t out = esexe.listing_unit;
    if (rgdt.icod == 77) {
        impg47(c.vsig, c.vlong, c.nval, c.kimrc->view(), c.kpgre->view(), c.kprop, c.g);
        return;
    }
    if (rgdt.icod != 7) return;
    fwrite(out, "(/////,10X,A,A,I3,A,A,/,10X,A,/)", std::string("RESULTATS EN CONTRAINTES POUR LES ELEMENTS"),
           std::string(" DU GROUPE :"), c.g, kFamily, std::string("THERMO-PORO-MECANIQUE)"), std::string(121, '-'));
    if (stress_table(c.kprop(1))) implin(c.vnod, c.kcount, c.kprop, cont.ncomp);
    fwrite(out, "(/////,10X,A,A,I3,A,A,/,10X,A,/)",
           std::string("RESULTATS EN VECTEURS COURANT POUR LES ELEMENTS DU "), std::string("GROUPE :"), c.g, kFamily,
           std::string("THERMO-PORO-MECANIQUE)"), std::string(126, '-'));
    const int32_t nph = c.kprop(3);
    for (int32_t k = 1; k <= nph; ++k) {
        fwrite(out, "(//,20X,A,A,I2,/,20X,A,//)",
               std::string("VALEURS DES VECTEURS COURANT DE MASSE FLUIDE AUX NOEUDS"), std::string(": FLUIDE N0"), k,
               std::string(68, '-'));
        vector_columns(out);
        vector_lines(out, c.vnod, c.kcount, 2 * k + 3);
    }
    fwrite(out, "(//,20X,A,/,20X,A)", std::string("VALEURS DES VECTEURS COURANT DE CHALEUR AUX NOEUDS"),
           std::string(50, '-'));
    vector_columns(out);
    vector_lines(out, c.vnod, c.kcount, 2 * nph + 5);
}

void impc47(FView<int32_t> kdlnc, FView<double> vdimp, FView<int32_t> kneq, FView<double> vut, FView<int32_t> knod,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre,
            const FArray<int32_t> &kimrc, FView<double> vprop, FView<int32_t> kprop, int32_t igr) {
    const int32_t nnt = codl.nnt;
    for (int32_t n = 1; n <= nnt; ++n) knod(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != igr || kimrc(e) == 0) continue;
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s)
            if (knte(s) != 0) knod(knte(s)) = 1;
    }
    int32_t nl = 0;
    for (int32_t n = 1; n <= nnt; ++n)
        if (knod(n) != 0) knod(++nl) = n;
    if (rgdt.icod != 7) return;
    const int32_t out = esexe.listing_unit;
    fwrite(out, "(/////,10X,A,A,I3,A,A,/,10X,A,/)", std::string("RESULTATS EN ENTHALPIES LIBRES POUR LES "),
           std::string("ELEMENTS DU GROUPE :"), igr, std::string(" (FAMILLE 47: ELEMENTS "),
           std::string("BIDIMENSIONNELS EN THERMO-PORO-MECANIQUE)"), std::string(127, '-'));
    fwrite(out, "(//,3X,A,4X,A,/,3X,A,//)", std::string("NOEUDS"), std::string("VALEURS DES ENTHALPIES"),
           std::string("------"));
    for (int32_t i = 1; i <= nl; ++i) {
        const int32_t n = knod(i);
        const int32_t first = kdlnc(n), count = kdlnc(n + 1) - first;
        const double t = dof_value(kneq, vut, vdimp, first + count);
        FItems items{n};
        for (int32_t k = 1; k <= count - 3; ++k) {
            double g = 0.0;
            enthal(kprop(1), vprop, dof_value(kneq, vut, vdimp, first + 2 + k), t, g, 2, k);
            items.emplace_back(g);
        }
        fwrite_items(out, "(1P,5X,I7,4X,6(E12.5,3X))", items);
    }
}

void calmu(FView<int32_t> kprop, FView<double> vprop, FView<double>, FView<double> p, double t, double &mu,
           int32_t ndim) {
    const int32_t imod = kprop(1);
    if (imod != 6 && imod != 76) {
        mu = 0.0;
        return;
    }
    double g1 = 0.0, g2 = 0.0;
    enthal(imod, vprop, p(1), t, g1, ndim, 1);
    enthal(imod, vprop, p(2), t, g2, ndim, 2);
    mu = vprop(34) * pas.dt;
    const double d = std::fabs(g1 - g2);
    if (bfgs.iter == 0 && bfgs.incr == 1) {
        comu = Comu{};
        bfgs1 = Bfgs1{};
    } else if (bfgs.iter != bfgs1.iter) {
        // A new iteration: its range starts here, the last one is kept.
        comu.range[2] = comu.range[0];
        comu.range[3] = comu.range[1];
        comu.range[0] = comu.range[1] = d;
        bfgs1.iter = bfgs.iter;
    } else {
        comu.range[0] = std::min(comu.range[0], d);
        comu.range[1] = std::max(comu.range[1], d);
    }
    const int32_t out = esexe.listing_unit;
    fwrite(out, "(/,10X,A,E12.5,/,10X,A,E12.5)", std::string("Min(|Gv-Ga|)(k)..........="), comu.range[0],
           std::string("Max(|Gv-Ga|)(k)..........="), comu.range[1]);
}

} // namespace voran
