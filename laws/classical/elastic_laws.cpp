// The elastic class of a group and its elastic matrix at a point.  The
// classical models give their moduli from fixed slots of the group's real
// properties (VPROP word 2 on: E, nu, or E1, E2, nu1, nu2, G and two angles
// in degrees); the toolbox groups (material model 10000) from their ELAS
// block.  Matrix forms and orders: laws/toolbox/toolbox.hpp.
#include "laws/toolbox/toolbox.hpp"

#include "kernel/stop.hpp"

#include <initializer_list>
#include <string>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

bool one_of(int32_t v, std::initializer_list<int32_t> set) {
    for (int32_t s : set)
        if (s == v) return true;
    return false;
}

// Moduli of a classical model: E and nu (classes 0 and 1), or the
// transversely isotropic E1, E2, nu1, nu2, G, theta, phi (class 2).
struct ClassicalModuli {
    double e = 0.0, nu = 0.0;
    double e1 = 0.0, e2 = 0.0, nu1 = 0.0, nu2 = 0.0, g = 0.0, theta = 0.0, phi = 0.0;
};

// The classical extraction; z is the vertical coordinate of the point.
void petyp0(FView<double> vprop, int32_t imod, double z, ClassicalModuli &m, int32_t &ielas) {
    if (one_of(imod, {1, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 47, 48})) {
        ielas = 0;
        m.e = vprop(2);
        m.nu = vprop(3);
    } else if (imod == 25) {
        ielas = 1;
        m.e = vprop(2) + z * vprop(4);
        m.nu = vprop(3) + z * vprop(5);
    } else if (one_of(imod, {2, 34, 37, 40})) {
        ielas = 2;
        m.e1 = vprop(2);
        m.e2 = vprop(3);
        m.nu1 = vprop(4);
        m.nu2 = vprop(5);
        m.g = vprop(6);
        m.theta = vprop(7) * kDegree;
        m.phi = vprop(8) * kDegree;
    } else {
        stop_at_once({" VALEUR DE IMOD NON CONFORME DANS PETYP0 " + std::to_string(imod)});
    }
}

} // namespace

void cielas(FView<int32_t> kprop, int32_t &ielas) {
    const int32_t imod = kprop(1);
    if (imod == 10000) {
        const int32_t nelas = kprop(3);
        if (nelas == 0) ielas = 0;
        else if (one_of(nelas, {1, 8})) ielas = 1;
        else if (nelas == 2) ielas = 2;
        else if (one_of(nelas, {3, 4, 5, 6, 7})) ielas = 3;
        else if (one_of(nelas, {9, 10, 11})) ielas = 5;
        else if (one_of(nelas, {14, 15})) ielas = 6;
        else if (one_of(nelas, {16, 17})) ielas = 7;
        else if (nelas == 24) ielas = 8;
        else if (one_of(nelas, {18, 19})) ielas = 9;
        return;
    }
    if (one_of(imod, {1, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24})) ielas = 0;
    else if (imod == 25) ielas = 1;
    else if (one_of(imod, {2, 34, 37, 40})) ielas = 2;
    else if (imod == 85) ielas = 3;
    else if (one_of(imod, {8, 9})) ielas = 4;
}

void el0102(FView<double> vprop, FView<double> d, FView<int32_t> kprop, FView<double> /*state*/, int32_t /*point*/,
            double /*x*/, double y, double z, int32_t request, int32_t ndim) {
    const int32_t imod = kprop(1);
    int32_t form = kprop(2);
    if (ndim == 3) form = request == 5 ? 3 : 4;
    else if (request == 2) form = 4;
    else if (request == 5) form = 3;

    int32_t ielas = 0;
    ClassicalModuli m;
    if (imod < 10000) {
        const double vertical = ndim == 2 ? y : (ndim == 3 ? z : 0.0);
        petyp0(vprop, imod, vertical, m, ielas);
    } else if (imod == 10000) {
        not_built("EL0102 (material model 10000)");
    }
    for (int32_t k = 1; k <= 36; ++k) d(k) = 0.0;
    if (request == 3) {
        // The compliance is always 6 x 6.
        if (ielas == 0 || ielas == 1)
            mstyp1(m.e, m.nu, d);
        else if (ielas == 2)
            mstyp2(m.e1, m.e2, m.nu1, m.nu2, m.g, m.theta, m.phi, ndim, d);
        return;
    }
    // The zone factor, reinforcement and undrained terms are blocks of the
    // toolbox's group data: the classical models have none.
    if (ielas == 0 || ielas == 1)
        metyp1(m.e, m.nu, form, d);
    else if (ielas == 2)
        metyp2(m.e1, m.e2, m.nu1, m.nu2, m.g, m.theta, m.phi, form, request, ndim, d);
}

} // namespace voran
