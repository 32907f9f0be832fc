// Models 90 and 96 of family 21, diffusion in a saturated porous medium
// (module VIZO): their records, tables and printed block.
//
//   KPROP(3) NC, the points of the tables; KPROP(4) 1 a diffusion table, 2
//   a porosity table (record cfdiff then read); KPROP(5) 1 a capacity table;
//   KPROP(6) 1 a source table.  VPROP(1..6) KX, KY, KXY, C, F, G (model 96
//   also the dispersivities VPROP(7), VPROP(8)); column c of the tables at
//   VPROP(9 + (c - 1) NC + i), the slope of column c on interval i at
//   VPROP(9 + (c + 3) NC + i).
#include "families/diffusion/diffusion_groups.hpp"
#include "families/diffusion/family21.hpp"
#include "records/families.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

void drvprp(FView<double> x, FView<double> y, FView<double> d, int32_t n) {
    for (int32_t i = 1; i <= n - 1; ++i) d(i) = (y(i + 1) - y(i)) / (x(i + 1) - x(i));
}

namespace {

// The abscissae must increase strictly: else the listing says so and the
// run ends at once.
void require_increasing_unknown(FView<double> x, int32_t nc, int32_t imod) {
    for (int32_t i = 1; i <= nc - 1; ++i) {
        if (x(i) < x(i + 1)) continue;
        const std::vector<std::string> lines =
            imod == 90 ? std::vector<std::string>{"la premiere ligne de donnees n est pas strictement", "",
                                                  " croissante", "", "*** ARRET DU PROGRAMME ***"}
                       : std::vector<std::string>{"la premiere ligne de donnees n'est pas strictement" +
                                                      std::string(66, ' ') + "croissante",
                                                  "", "*** ARRET DU PROGRAMME ***"};
        for (const std::string &line : lines) fwrite(esexe.listing_unit, "(A)", line);
        stop_at_once(lines);
    }
}

// The conductivity tensor (KX, KY, KXY) must be positive definite: with a
// direction of negative conductivity the diffusion runs backwards and the
// sub-steps of VIZO shrink without end.  So must the capacity be not
// negative (C, and the capacity table that multiplies it), and so the
// dispersivities along and across the flow of model 96, AL and AT, the
// eigenvalues of the dispersion tensor over the speed.
void check_constants(int32_t g, FView<double> v, int32_t imod) {
    check_group_range("PREL21", g, "AKX", v(1), above(0.0));
    check_group_range("PREL21", g, "AKY", v(2), above(0.0));
    const double most = std::sqrt(v(1) * v(2));
    check_group_range("PREL21", g, "AKXY", v(3), ValueRange{-most, most, false, false});
    check_group_range("PREL21", g, "C", v(4), at_least(0.0));
    if (imod == 96) {
        check_group_range("PREL21", g, "AL", v(7), at_least(0.0));
        check_group_range("PREL21", g, "AT", v(8), at_least(0.0));
    }
}

// The values y(1..nc) of a table, each within `range`, named `name`(i).
void check_table(int32_t g, const char *name, FView<double> y, int32_t nc, const ValueRange &range) {
    for (int32_t i = 1; i <= nc; ++i)
        check_group_range("PREL21", g, std::string(name) + "(" + std::to_string(i) + ")", y(i), range);
}

} // namespace

void read_porous_medium(const RecordPlace &place, FView<int32_t> kprop, FView<double> vprop, int32_t imod) {
    const bool m90 = imod == 90;
    int32_t again = 0, nc = 0;
    read_values(place, m90 ? "IMOD=90,INAT" : "IMOD=96, INAT", again, again);
    read_values(place, m90 ? "NC nombre de points IMOD=90" : "NC nombre de points IMOD=96", nc);
    if (9 * int64_t{nc} >= int64_t{elem.ncm} - 8) msgerr("PREL21", 806, 1, (elem.ncm - 9) / 9);
    // The interval slopes need at least two points.
    if (nc < 2) ervali("PREL21", "NC", nc);
    kprop(3) = nc;
    if (m90)
        read_array(place, "IMOD=90 : 6 param apres NC", vprop, 6);
    else
        read_array(place, "IMOD=96 : 8 param apres NC", vprop, 8);
    check_constants(place.group, vprop, imod);
    read_values(place, m90 ? "IMOD=90: 4 indic. entiers" : "IMOD=96: 4 indic. entiers", kprop(4), kprop(5),
                kprop(6));
    if (kprop(4) == 2) read_values(place, "CDIFF1,CDIFF2", cfdiff.cdiff1, cfdiff.cdiff2);
    const FView<double> x = vprop.at(10);
    read_array(place, "NC valeurs de l inconnue", x, nc);
    require_increasing_unknown(x, nc, imod);
    // Column c and its slopes.  A diffusion coefficient and a capacity are
    // not negative, a porosity lies in [0, 1].
    const auto column = [&](int32_t c, const char *label, const char *name = nullptr,
                            const ValueRange &range = ValueRange{}) {
        const FView<double> y = vprop.at(10 + int64_t{c - 1} * nc);
        read_array(place, label, y, nc);
        if (name != nullptr) check_table(place.group, name, y, nc, range);
        drvprp(x, y, vprop.at(10 + int64_t{c + 3} * nc), nc);
    };
    if (kprop(4) == 1) column(2, "coeff diffusion    (NC vals)", "DIFFUSION", at_least(0.0));
    if (kprop(4) == 2) column(2, "porosite (NC valeurs)", "POROSITY", between(0.0, 1.0));
    if (kprop(5) == 1) column(3, "capacite variable (NC vals)", "CAPACITY", at_least(0.0));
    column(4, "fn de diffusion   (NC vals)");
    if (kprop(6) == 1) column(5, "terme source      (NC vals)");
}

void print_porous_medium(FView<int32_t> kprop, FView<double> v) {
    heading({"* * DIFFUSION EN MILIEU POREUX SATURE * *"});
    french_lines({"", "", "Coefficients du tenseur de conductivite :",
                  "     KX..................................(AKX)=", "     KY..................................(AKY)=",
                  "     KXY................................(AKXY)=",
                  "Capacite d'emmagasinement..................(C)=", "Fonction de diffusion......................(F)=",
                  "Terme source...............................(G)="},
                 {v(1), v(2), v(3), v(4), v(5), v(6)});
    if (kprop(1) == 96)
        french_lines({"Coefficients de dispersion :", "     parallele...........................(AKX)=",
                      "     othogonale..........................(AKY)="},
                     {v(7), v(8)});
    french_lines({""});
    if (kprop(4) == 2)
        french_lines({"Parametre 1 de la loi de diffusion........(C1)=",
                      "Parametre 2 de la loi de diffusion........(C2)=", ""},
                     {cfdiff.cdiff1, cfdiff.cdiff2});
    french_lines({kprop(6) == 0 ? "Calcul sans terme source......................"
                                : "Calcul avec terme source......................",
                  ""});
}

} // namespace voran
