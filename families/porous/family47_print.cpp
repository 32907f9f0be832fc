// Validation print of the integration-point states of family 47: per
// selected element of a group the stresses, fluid contents and entropy of
// the element results and, for a group with a non-linear state, the carried
// values, criterion and hardening of its state array.  Rows hold the point
// number and at most ten values: 2 NDIM + NPH + 1 <= 8 since the family
// holds at most three phases (kel47).
#include "families/porous/family47.hpp"

#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>

namespace voran {

namespace {

constexpr const char *kRow = "(5X,I2,1X,10(2X,E12.5))";

void row(int32_t p, FView<double> values, int64_t first, int32_t count) {
    FItems items;
    items.emplace_back(p);
    for (int32_t k = 1; k <= count; ++k) items.emplace_back(values(first + k));
    fwrite_items(esexe.listing_unit, kRow, items);
}

} // namespace

void impg47(FView<double> res, FView<double> state, int32_t nstate, FView<int32_t> printed, FView<int32_t> groupof,
            FView<int32_t> kpropg, int32_t igr) {
    const int32_t ndim = codl.ndim;
    const int32_t nph = kpropg(3);
    const int32_t nc = 2 * ndim + nph + 1;
    const int32_t np = pint.npg_max;
    const bool axisymmetric = ndim == 2 && kpropg(2) == 2;
    const int unit = esexe.listing_unit;
    fwrite(unit,
           "(////////,30X,'Ecriture en certains elements du groupe ',I2,' pour validation',/,"
           "30X,'------------------------------------------','----------------',/////)",
           igr);
    std::string stress_heading, plastic_heading;
    if (ndim == 2) {
        stress_heading = axisymmetric ? "(//,4X,'Point',6X,'Srr',11X,'Szz',11X,'Srz',11X,'Stt',"
                                      : "(//,4X,'Point',6X,'Sxx',11X,'Syy',11X,'Sxy',11X,'Szz',";
        stress_heading += "9X,'m1/rof',8X,'m2/rof',8X,'m3/rof',10X,'S',/)";
        plastic_heading = axisymmetric ? "(//,4X,'Point',6X,'Eprr',10X,'Epzz',10X,'Eprz',10X,'Eptt',"
                                       : "(//,4X,'Point',6X,'Epxx',10X,'Epyy',10X,'Epxy',10X,'Epzz',";
        plastic_heading += "9X,'Phip1',9X,'Phip2',9X,'Phip3',11X,'Sp',/)";
    } else {
        stress_heading = "(//,4X,'Point',6X,'Sxx',11X,'Syy',11X,'Szz',11X,'Sxy',"
                         "11X,'Syz',11X,'Sxz',9X,'m1/rof',8X,'m2/rof',8X,'m3/rof',"
                         "10X,'S',/)";
        plastic_heading = "(//,4X,'Point',6X,'Epxx',10X,'Epyy',10X,'Epzz',10X,'Epxy',"
                          "10X,'Epyz',10X,'Epxz',9X,'Phip1',9X,'Phip2',9X,'Phip3',"
                          "11X,'Sp',/)";
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (groupof(e) != igr || printed(e) == 0) continue;
        fwrite(unit, "(///20X,' Element numero ',I7)", e);
        fwrite(unit, "(//,30X,'Contraintes, masses fluide et entropies')");
        fwrite(unit, stress_heading);
        const int64_t base = static_cast<int64_t>(e - 1) * cont.nsig;
        for (int32_t p = 1; p <= np; ++p) row(p, res, base + static_cast<int64_t>(p - 1) * cont.ncomp, nc);
        if (nstate == 0) continue;
        const int64_t b = static_cast<int64_t>(e - 1) * nstate;
        fwrite(unit, "(//,30X,'Deformations, porosites et entropies plastiques')");
        fwrite(unit, plastic_heading);
        for (int32_t p = 1; p <= np; ++p) row(p, state, b + cont.nsig + static_cast<int64_t>(p - 1) * cont.ncomp, nc);
        fwrite(unit, "(//,30X,'Criteres et variables d''ecrouissage',//,4X,'Point',6X,'Crit',10X,'Crou',//)");
        for (int32_t p = 1; p <= np; ++p)
            fwrite(unit, kRow, p, state(b + 2 * cont.nsig + p), state(b + 2 * cont.nsig + np + p));
    }
}

} // namespace voran
