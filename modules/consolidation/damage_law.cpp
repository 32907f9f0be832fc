// Damage law of module DMGE, for plane and axisymmetric elements of
// isotropic linear elasticity (material model 1).  Strain order (exx, eyy,
// gxy, ett), engineering shear; energies in the stress unit of E.
#include "modules/consolidation/damage_law.hpp"

#include "fe/shapes/jacobian.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>
#include <vector>

namespace voran {

namespace {

double positive_part(double x) { return (std::fabs(x) + x) / 2.0; }

// (lambda, 2 mu) of the group; plane stress takes E' = E (1 + 2 nu) /
// (1 + nu)^2 and nu' = nu / (1 + nu), which keeps 2 mu and gives lambda =
// nu E / (1 - nu^2).
std::array<double, 2> lame_constants(double e, double nu, int32_t inat) {
    if (inat == 3) {
        // E' is formed from the group's own nu, so this must run before nu is replaced on the next
        // line. With E = 1 and nu = 0.25, E' = 1.5 / 1.5625 = 0.96 and nu' = 0.2; 2 mu stays 0.96
        // / 1.2 = 0.8 and lambda becomes 0.267.
        e = e * (1.0 + 2.0 * nu) / ((1.0 + nu) * (1.0 + nu));
        nu = nu / (1.0 + nu);
    }
    return {nu * e / ((1.0 + nu) * (1.0 - 2.0 * nu)), e / (1.0 + nu)};
}

// sum_k N_k x_k over the first coordinate of the nodes (the radius).
double radius(FView<double> vcore, FView<double> n, int32_t nn, int32_t ndim) {
    double r = 0.0;
    for (int32_t k = 1; k <= nn; ++k) r += n(k) * vcore(int64_t(k - 1) * ndim + 1);
    return r;
}

} // namespace

// The integrity value closing each node's group is skipped. With NDIM = 2, values 4 and 5 of vdle
// (node 2) land in slots 3 and 4, and value 6 is left out.
void dmgtra(FView<double> vdle, FView<double> displacements, int32_t nn) {
    const int32_t ndim = codl.ndim;
    for (int32_t k = 1; k <= nn; ++k)
        for (int32_t d = 1; d <= ndim; ++d)
            displacements(int64_t(k - 1) * ndim + d) = vdle(int64_t(k - 1) * (ndim + 1) + d);
}

// Mohr's circle: m is the centre, r the radius, and theta holds twice the principal angle until it
// is halved below.
std::array<double, 3> dgengd(const std::array<double, 3> &strain) {
    const double pi = angle.pi;
    const double m = (strain[0] + strain[1]) / 2.0, d = (strain[0] - strain[1]) / 2.0, half_shear = 0.5 * strain[2];
    double theta = pi / 2.0;
    // atan covers only the right half plane, so d < 0 adds pi, which makes r positive. With d = -3
    // and half_shear = 4, theta = 2.214 and r = 1.8 + 3.2 = 5. For d near 0 the preset pi / 2
    // avoids the division.
    if (std::fabs(d) > 1e-10) theta = std::atan(half_shear / d) + (d < 0.0 ? pi : 0.0);
    const double r = d * std::cos(theta) + half_shear * std::sin(theta);
    double e1 = m + r, e2 = m - r;
    theta /= 2.0;
    if (0.01 * std::fabs(e1) > std::fabs(e1 - e2)) {
        // Equal principal values: the x and y axes are principal.
        theta = 0.0;
    } else if (e1 < e2) {
        // Reached when d is near 0 and the shear is negative, since r then equals half_shear. For
        // (0, 0, -0.002), e1 = -0.001 and e2 = 0.001 are exchanged and theta goes from pi / 4 to
        // -pi / 4.
        std::swap(e1, e2);
        theta -= pi / 2.0;
    }
    return {e1, e2, theta};
}

std::array<double, 3> retg(const std::array<double, 2> &p, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    return {p[0] * c * c + p[1] * s * s, p[0] * s * s + p[1] * c * c, (p[0] - p[1]) * c * s};
}

// Both parts are turned back with the same angle, so they add up to the original strain tensor.
// Principal values (0.003, -0.001) split into (0.003, 0) and (0, -0.001).
StrainSplit cndivo(const std::array<double, 3> &strain) {
    StrainSplit out;
    out.principal = dgengd(strain);
    for (std::size_t j = 0; j < 2; ++j) {
        out.positive_principal[j] = positive_part(out.principal[j]);
        out.negative_principal[j] = out.principal[j] - out.positive_principal[j];
    }
    out.positive = retg(out.positive_principal, out.principal[2]);
    out.negative = retg(out.negative_principal, out.principal[2]);
    return out;
}

// The strides assume two coordinates and two displacements per node, so dmgfte has to stop a 3D
// model before calling this.
void dmgeng(FView<double> vcore, FView<double> displacements, std::array<double, 2> lame, FView<double> shape,
            FView<double> derivatives, FView<double> energies, int32_t nn, int32_t npg, int32_t inat) {
    const auto [lambda, two_mu] = lame;
    FArray<double> q(4);
    for (int32_t i = 1; i <= npg; ++i) {
        const FView<double> dn = derivatives.at(int64_t(i - 1) * 2 * nn + 1);
        const FView<double> n = shape.at(int64_t(i - 1) * nn + 1);
        double det = 0.0;
        jac(q.view(), dn, vcore, det, 1, 2, nn);
        // Reference gradients of ux (a, b) and uy (c, d); q by columns, so
        // d/dx = q(1) d/dxi + q(3) d/deta and d/dy = q(2) d/dxi + q(4) d/deta.
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        for (int32_t k = 1; k <= nn; ++k) {
            const double dxi = dn(2 * k - 1), deta = dn(2 * k);
            const double ux = displacements(2 * k - 1), uy = displacements(2 * k);
            a += dxi * ux;
            b += deta * ux;
            c += dxi * uy;
            d += deta * uy;
        }
        std::array<double, 3> strain{q(1) * a + q(3) * b, q(2) * c + q(4) * d,
                                     q(2) * a + q(4) * b + q(1) * c + q(3) * d};
        double hoop = 0.0, h = 0.0;
        if (inat == 2) {
            const double r = radius(vcore, n, nn, 2);
            double ur = 0.0;
            for (int32_t k = 1; k <= nn; ++k) ur += n(k) * displacements(2 * k - 1);
            if (std::fabs(r) < 1e-8) {
                // On the axis the hoop strain equals the radial one and the
                // shear vanishes.
                hoop = strain[0];
                // Must precede the split below, which would otherwise carry this shear into the
                // principal values.
                strain[2] = 0.0;
            } else {
                hoop = ur / r;
            }
            // The hoop direction is already principal, so its positive part is squared apart from
            // the in-plane split.
            h = positive_part(hoop) * positive_part(hoop);
        }
        const std::array<double, 3> p = cndivo(strain).positive;
        // The sign is taken on the whole sum, not strain by strain: 0.001 and -0.003 with no hoop
        // strain give trace 0, while the 0.001 still counts in the 2 mu term.
        const double trace = positive_part(strain[0] + strain[1] + hoop);
        energies(i) = 0.5 * (two_mu * (p[0] * p[0] + p[1] * p[1] + 2.0 * p[2] * p[2] + h) + lambda * trace * trace);
    }
}

// g runs from 0 at phi = 1 to 1 at phi = 0; phi = 0.5 with Mt = 0.5 gives 0.667. The denominator
// relies on the driver refusing Mt >= 1.
DamageMeasure dmgmod(FView<double> vdle, FView<double> n, double mt, double c, int32_t nn) {
    const int32_t per_node = codl.ndim + 1;
    DamageMeasure m;
    for (int32_t k = 1; k <= nn; ++k) m.phi += n(k) * vdle(int64_t(k) * per_node);
    m.g = (1.0 - m.phi) / (1.0 - mt * m.phi);
    // The test on c also avoids dividing by phi when the term is switched off; otherwise phi must
    // not be 0, and h grows as phi falls.
    m.h = c < 1e-8 ? 0.0 : c * (1.0 - m.phi) / m.phi;
    return m;
}

void dmgfte(FView<int32_t> kprop, FView<double> vprop, FView<double> weights, FView<double> shape,
            FView<double> derivatives, FView<double> vcore, FView<double> vdle, FView<double> vfe, double dt,
            int32_t nn, int32_t ndle, int32_t npg) {
    if (kprop(1) != 1) stop_at_once({"IMOD non prevu dans DMGFTE"});
    const int32_t inat = kprop(2), ndim = codl.ndim, per_node = ndim + 1;
    const double wt = vprop(8), mt = vprop(9), c = vprop(10);
    const std::array<double, 2> lame = lame_constants(vprop(2), vprop(3), inat);

    FArray<double> displacements(std::max(int64_t{ndim} * nn, int64_t{1}));
    dmgtra(vdle, displacements.view(), nn);
    if (ndim == 3) stop_at_once({"3D pas encore prevu dans DMGENG !"});
    FArray<double> energies(std::max(npg, 1));
    dmgeng(vcore, displacements.view(), lame, shape, derivatives, energies.view(), nn, npg, inat);

    // Clears the displacement entries too, which the loop below never writes; the integrity
    // entries are then accumulated over the points.
    for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
    FArray<double> none(4);
    for (int32_t i = 1; i <= npg; ++i) {
        const FView<double> n = shape.at(int64_t(i - 1) * nn + 1);
        double det = 0.0;
        jac(none.view(), derivatives.at(int64_t(i - 1) * ndim * nn + 1), vcore, det, 0, ndim, nn);
        const DamageMeasure m = dmgmod(vdle, n, mt, c, nn);
        double w = weights(i) * det;
        if (inat == 2) w *= 2.0 * angle.pi * radius(vcore, n, nn, ndim);
        // In sound material (phi = 1) g and h vanish, leaving Y+ - Wt. With Y+ = 3, Wt = 1, w = 1
        // and dt = 2, source is 2 and a node with N = 0.25 receives -0.5; energy below Wt reverses
        // the sign.
        const double source = ((1.0 - m.g) * energies(i) - wt - m.h) * w * 0.5 * dt;
        for (int32_t k = 1; k <= nn; ++k) vfe(int64_t(k) * per_node) -= source * n(k);
    }
}

} // namespace voran
