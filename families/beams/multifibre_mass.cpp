// Multifibre beams: consistent mass and self weight, in local axes turned
// to global axes.  Both take each fibre's density from its law (the self
// weight relative to the first law's, by which the body force handed in
// was scaled).
#include "families/beams/multifibre.hpp"

#include "records/fe.hpp"

namespace voran {

namespace {

struct SectionMass {
    double mu = 0.0;                  // mass per unit length
    double j1 = 0.0, j2 = 0.0, j12 = 0.0; // polar mass moments of the torsion terms
};

SectionMass section_mass(const FibreGroup &group, double l) {
    SectionMass s;
    const double yc = group.yc(), zc = group.zc(), centre = yc * yc + zc * zc;
    for (const Fibre &f : group.fibres()) {
        if (!f.law.found) undefined_fibre_law(f.law.type, " n est pas defini", 14, "MASP4C", false);
        const double rho = group.density(f.law);
        if (f.inclined) {
            // The fibre's length ratio s scales its area.
            const double m = rho * f.area * inclined_fibre(f, l).s;
            const double p0 = f.y0 * f.y0 + f.z0 * f.z0, p0l = f.y0 * f.yl + f.z0 * f.zl,
                         pl = f.yl * f.yl + f.zl * f.zl;
            s.mu += m;
            s.j1 += m * (0.6 * p0 + 0.3 * p0l + 0.1 * pl + centre);
            s.j2 += m * (0.1 * p0 + 0.3 * p0l + 0.6 * pl + centre);
        } else {
            const double m = rho * f.area;
            const double r2 = (f.y0 - yc) * (f.y0 - yc) + (f.z0 - zc) * (f.z0 - zc);
            s.mu += m;
            s.j1 += m * r2;
            s.j2 += m * r2;
            s.j12 += m * r2;
        }
    }
    return s;
}

void element_mass(const FibreGroup &group, FView<double> vcore, FView<double> k) {
    const int32_t n = group.order();
    const FibreFrame frame = basomf(vcore, group.vpg);
    const double l = frame.l, l2 = l * l, yc = group.yc(), zc = group.zc();
    const SectionMass s = section_mass(group, l);
    const double m = s.mu * l;
    calmas.mass = m;
    for (int64_t q = 1; q <= int64_t{n} * n; ++q) k(q) = 0.0;
    auto both = [&](int32_t i, int32_t j, double v) { k(i + int64_t{n} * (j - 1)) = k(j + int64_t{n} * (i - 1)) = v; };
    // 1/3 and 1/6 as these decimal constants.
    both(1, 1, 0.33333333333 * m);
    both(7, 7, 0.33333333333 * m);
    both(1, 7, 0.166666666666 * m);
    for (int32_t i : {2, 3, 8, 9}) both(i, i, 13.0 * m / 35.0);
    both(2, 8, 9.0 * m / 70.0);
    both(3, 9, 9.0 * m / 70.0);
    both(2, 6, 11.0 * m * l / 210.0);
    both(2, 12, -13.0 * m * l / 420.0);
    both(8, 6, 13.0 * m * l / 420.0);
    both(8, 12, -11.0 * m * l / 210.0);
    both(3, 5, -11.0 * m * l / 210.0);
    both(3, 11, 13.0 * m * l / 420.0);
    both(9, 5, -13.0 * m * l / 420.0);
    both(9, 11, 11.0 * m * l / 210.0);
    for (int32_t i : {5, 6, 11, 12}) both(i, i, m * l2 / 105.0);
    both(5, 11, -m * l2 / 140.0);
    both(6, 12, -m * l2 / 140.0);
    both(4, 4, s.j1 * l * 0.33333333333);
    both(4, 10, s.j12 * l * 0.166666666666);
    both(10, 10, s.j2 * l * 0.33333333333);
    // The transverse motion v + Zc rx, w - Yc rx of the mass, rx linear.
    both(2, 4, 0.35 * zc * m);
    both(8, 10, 0.35 * zc * m);
    both(2, 10, 0.15 * zc * m);
    both(8, 4, 0.15 * zc * m);
    both(3, 4, -0.35 * yc * m);
    both(9, 10, -0.35 * yc * m);
    both(3, 10, -0.15 * yc * m);
    both(9, 4, -0.15 * yc * m);
    both(4, 5, yc * m * l / 20.0);
    both(4, 6, zc * m * l / 20.0);
    both(4, 11, -yc * m * l / 30.0);
    both(4, 12, -zc * m * l / 30.0);
    both(10, 5, yc * m * l / 30.0);
    both(10, 6, zc * m * l / 30.0);
    both(10, 11, -yc * m * l / 20.0);
    both(10, 12, -zc * m * l / 20.0);
    turn_to_global(k, n, frame.axes);
}

void element_weight(const FibreGroup &group, FView<double> vcore, FView<double> body, FView<double> f) {
    const FibreFrame frame = basomf(vcore, group.vpg);
    const BeamAxes &a = frame.axes;
    const double l = frame.l, yc = group.yc(), zc = group.zc();
    const Vec3 p{body(1), body(2), body(3)};
    auto along = [&](const Vec3 &axis) { return axis[0] * p[0] + axis[1] * p[1] + axis[2] * p[2]; };
    const double px = along(a.x), py = along(a.y), pz = along(a.z);
    // The body force is the group's first density (the first law's) times
    // the acceleration: each fibre weighs by its own law's density, as in
    // the mass.  The weighted area, and the lever arms of the inclined
    // fibres at both ends.
    const double first = group.vpe(1);
    auto weight_ratio = [&](const Fibre &fibre) {
        return fibre.law.found && first != 0.0 ? group.density(fibre.law) / first : 1.0;
    };
    double at = 0.0, s0 = 0.0, sl = 0.0, t0 = 0.0, tl = 0.0;
    for (const Fibre &fibre : group.fibres()) {
        if (!fibre.inclined) {
            at += fibre.area * weight_ratio(fibre);
            continue;
        }
        const double scaled = fibre.area * inclined_fibre(fibre, l).s * weight_ratio(fibre);
        at += scaled;
        s0 += scaled * fibre.y0;
        sl += scaled * fibre.yl;
        t0 += scaled * fibre.z0;
        tl += scaled * fibre.zl;
    }
    const double qy = px * (s0 + sl) / 2.0, qz = px * (t0 + tl) / 2.0, c = yc * qz - zc * qy;
    const double ry = ((t0 - tl) * px - at * pz * l) * l / 12.0, rz = ((sl - s0) * px + at * py * l) * l / 12.0;
    const Vec3 local[4] = {
        {at * px * l / 2.0, at * py * l / 2.0 + qy, at * pz * l / 2.0 + qz},
        {c - ((2.0 * t0 + tl) * py * l - (2.0 * s0 + sl) * pz * l) / 6.0, ry, rz},
        {at * px * l / 2.0, at * py * l / 2.0 - qy, at * pz * l / 2.0 - qz},
        {-c - ((t0 + 2.0 * tl) * py * l - (s0 + 2.0 * sl) * pz * l) / 6.0, -ry, -rz}};
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t d = 0; d < 3; ++d) {
            const std::size_t i = std::size_t(d);
            f(3 * t + d + 1) = a.x[i] * local[t][0] + a.y[i] * local[t][1] + a.z[i] * local[t][2];
        }
    for (int32_t k = 13; k <= group.order(); ++k) f(k) = 0.0;
}

} // namespace

void maspmf(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> m) {
    element_mass(FibreGroup{kprop, vpe, vpg, false}, vcore, m);
}

void masp14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> m) {
    element_mass(FibreGroup{kprop, vpe, vpg, true}, vcore, m);
}

void poimf(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body,
           FView<double> f) {
    element_weight(FibreGroup{kprop, vpe, vpg, false}, vcore, body, f);
}

void poi14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body,
           FView<double> f) {
    element_weight(FibreGroup{kprop, vpe, vpg, true}, vcore, body, f);
}

} // namespace voran
