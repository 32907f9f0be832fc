// The reals of a classical material model (IMOD 1 to 120) as the group
// reader of a solid family stored them, checked before any law sees them:
// elastic constants outside their physical range, and values that the laws
// divide by or raise to a power that has no value, are refused while the
// group is read, naming the group and the value.
//
// VPROP(1) density, VPROP(2) Young's modulus, VPROP(3) Poisson's ratio for
// the isotropic models; density, E1, E2, nu1, nu2, G2 and an angle for the
// transversely isotropic ones (0, 2, 34, 35, 36, 37, 40), plane of isotropy
// holding axis 1.
#include "laws/classical/classical.hpp"

#include "kernel/messages.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

bool transversely_isotropic(int32_t imod) {
    return imod == 0 || imod == 2 || imod == 34 || imod == 35 || imod == 36 || imod == 37 || imod == 40;
}

// Models whose reals do not start with density, E and nu: their own readers
// check them (105 to 108, 119), or the law holds other quantities there (6:
// a flag for E; 8, 9: compliance coefficients; 25: E and nu at the level 0
// of a depth law; 74: bulk and shear moduli; 58 and 80: below).
bool isotropic_head(int32_t imod) {
    return !(transversely_isotropic(imod) || imod == 6 || imod == 8 || imod == 9 || imod == 25 || imod == 58 ||
             imod == 74 || imod == 80 || (imod >= 105 && imod <= 108) || imod == 119 || imod > 120);
}

} // namespace

void check_transversely_isotropic(std::string_view routine, int32_t group, int32_t inat, int32_t ndim,
                                  FView<double> vprop) {
    const double e1 = vprop(2), e2 = vprop(3), nu1 = vprop(4), nu2 = vprop(5), g2 = vprop(6);
    // Both moduli zero: a group without stiffness.
    if (e1 == 0.0 && e2 == 0.0) return;
    check_group_modulus(routine, group, "E1", e1, false);
    check_group_modulus(routine, group, "E2", e2, false);
    check_group_modulus(routine, group, "G2", g2);
    if (!(nu1 > -1.0 && nu1 < 1.0)) refuse_group_value(routine, group, "NU1", nu1);
    // The compliance is positive definite when 1 - nu1 - 2 nu2^2 E1/E2 is;
    // in plane stress the matrix divides by 1 - nu2^2 E1/E2, which that
    // bound keeps positive too.
    const double k = nu2 * nu2 * e1 / e2;
    if (!(1.0 - nu1 - 2.0 * k > 0.0)) refuse_group_value(routine, group, "NU2", nu2);
    if (ndim == 2 && inat == 3 && !(1.0 - k > 0.0)) refuse_group_value(routine, group, "NU2", nu2);
}

void check_classical_data(std::string_view routine, int32_t group, int32_t imod, int32_t inat, int32_t ndim,
                          FView<double> vprop, int32_t n) {
    const auto v = [&](int32_t k) { return vprop(k); };
    if (isotropic_head(imod)) check_group_elasticity(routine, group, "YOUNG", v(2), "NU", v(3));
    if (imod == 6 || imod == 58) check_group_poisson(routine, group, "NU", v(3));
    if (imod == 58) check_group_modulus(routine, group, "YOUNG", v(2));
    if (imod == 74) {
        check_group_modulus(routine, group, "KAPPA", v(2));
        check_group_modulus(routine, group, "MU", v(3));
    }
    if (imod == 80) {
        // The group's moduli, then E and nu of each phase stored from
        // VPROP(5), four reals a phase.
        check_group_elasticity(routine, group, "YOUNG", v(2), "NU", v(3));
        const double phases = std::trunc(v(4));
        for (int32_t j = 1; j <= phases && 4 * j + 4 <= n; ++j) {
            const std::string phase = "(" + std::to_string(j) + ")";
            check_group_elasticity(routine, group, "YOUNG" + phase, v(4 * j + 1), "NU" + phase, v(4 * j + 2));
        }
    }
    if (transversely_isotropic(imod)) check_transversely_isotropic(routine, group, inat, ndim, vprop);
    if (imod == 96) {
        // The Vermeer elasticity: c = 3 (P9/P4) (sqrt(Q/3)/P9)^(1 - P7), and
        // the rank-one term (1 - P7)/Q SIG x SIG: with P7 above 1 the
        // modulus is infinite at a stress-free point.
        if (v(4) == 0.0) refuse_group_value(routine, group, "VPROP(4)", v(4));
        if (!(v(7) <= 1.0)) refuse_group_value(routine, group, "VPROP(7)", v(7));
        if (v(9) == 0.0) refuse_group_value(routine, group, "VPROP(9)", v(9));
    }
}

} // namespace voran
