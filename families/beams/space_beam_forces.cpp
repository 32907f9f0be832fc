// Internal forces of the 3D beams (family 4): N, T2, T3, M1, M2, M3 at node
// 1, node 2 and the middle, from the element's degree-of-freedom values.
//
//   nodes  IMOD              recovery
//   2      1, 2              conpt: classical beam with shear deformation,
//                            eccentric centroid and torsion centre
//   2      11                the same (its stiffness is the classical one)
//   2      12                cubic Euler-Bernoulli bending
//   2      13 to 16          mean moments, shear of the mean shear strain
//   3      11                exact element: the forces it exerts on its end
//                            nodes, the middle by statics
//   3      15 to 17          quadratic N and torque, mean moments, shear of
//                            the strain at the middle
//   3      1, 2, 12, > 100   two 2-node halves
//
// Each recovery takes the measures of its stiffness: the projections of the
// nodes' displacements and rotations on the local axes, the planes of
// bending paired as in space_beam.hpp.
#include "families/beams/space_beam.hpp"

#include "families/beams/beam_patterns.hpp"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace voran {

namespace {

// N, T2, T3, M1, M2, M3 at one point.
using Values = std::array<double, 6>;
enum Quantity { kN, kT2, kT3, kM1, kM2, kM3 };

void set_point(FView<double> s, int32_t point, const Values &v) {
    for (int32_t k = 1; k <= 6; ++k) s(6 * (point - 1) + k) = v[std::size_t(k - 1)];
}

// Shear force t and moment m of a plane of bending (the moment about its
// rotation axis): the plane of axis 2 gives T2 and M3, that of axis 3 T3
// and M2 = -m (its rotation axis is -y).
void put_plane(Values &v, int32_t plane, double t, double m) {
    if (plane == 0) {
        v[kT2] = t;
        v[kM3] = m;
    } else {
        v[kT3] = t;
        v[kM2] = -m;
    }
}

double dot(const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An element's geometry, section and the global values of its nodes.
struct Measures {
    SpaceBeam b;
    BeamAxes axes;
    std::array<BendingPlane, 2> planes;
    FView<double> u;

    Measures(FView<double> u_, FView<double> vcore, FView<double> vpg, FView<double> vpe)
        : b(parpt(vcore, vpg, vpe)), axes(local_axes(b)), planes(bending_planes(b, axes)), u(u_) {}

    Vec3 displacement(int32_t node) const { return {u(6 * node - 5), u(6 * node - 4), u(6 * node - 3)}; }
    Vec3 rotation(int32_t node) const { return {u(6 * node - 2), u(6 * node - 1), u(6 * node)}; }
    double axial(int32_t node) const { return dot(axes.x, displacement(node)); }
    double twist(int32_t node) const { return dot(axes.x, rotation(node)); }
    double along(int32_t node, const BendingPlane &p) const { return dot(p.along, displacement(node)); }
    double about(int32_t node, const BendingPlane &p) const { return dot(p.about, rotation(node)); }
};

// y = C q for the upper triangle of a symmetric C of order n.
std::vector<double> symmetric_times(const FArray<double> &c, int32_t n, const std::vector<double> &q) {
    std::vector<double> y(std::size_t(n), 0.0);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) {
            const double cij = i <= j ? c(i + int64_t{n} * (j - 1)) : c(j + int64_t{n} * (i - 1));
            y[std::size_t(i - 1)] += cij * q[std::size_t(j - 1)];
        }
    return y;
}

// The exact 3-node element in one plane.  Its interpolation holds the
// fields of a beam without span loads, so the forces it exerts on its end
// nodes are the internal forces there: T(0) = -F(v1), M(0) = -F(r1),
// T(L) = F(v2), M(L) = F(r2), the bending pattern and the coupling of the
// centroid offset both counted.  At the middle, the moments carried from
// either end (dM/dx = -T) and the end shears are averaged.  `n` receives
// the axial force of the coupling at the three points.
void exact_plane(const Measures &el, const BendingPlane &p, double t[3], double m[3], double n[3]) {
    const SpaceBeam &b = el.b;
    const double phi = shear_parameter(b, p, 0.0);
    const std::vector<double> q = {el.along(1, p), el.about(1, p), el.along(2, p),
                                   el.about(2, p), el.along(3, p), el.about(3, p)};
    std::vector<double> f =
        symmetric_times(exact_three_node_bending(b.e * p.inertia, b.g * p.ar, phi, b.l), 6, q);
    double n_end[2] = {0.0, 0.0};
    const double x = b.e * b.area * p.offset / (b.l2 * (1.0 + 25.0 * phi));
    if (b.e * b.area * p.offset / b.l != 0.0) {
        FArray<double> c(81);
        calcvkc2(c.view(), 9, 9, x, phi, b.l);
        std::vector<double> qc;
        for (int32_t node = 1; node <= 3; ++node)
            for (double value : {el.axial(node), q[std::size_t(2 * node - 2)], q[std::size_t(2 * node - 1)]})
                qc.push_back(value);
        const std::vector<double> fc = symmetric_times(c, 9, qc);
        for (int32_t k = 0; k < 2; ++k) f[std::size_t(k)] += fc[std::size_t(1 + k)];
        for (int32_t k = 0; k < 2; ++k) f[std::size_t(2 + k)] += fc[std::size_t(4 + k)];
        n_end[0] = -fc[0];
        n_end[1] = fc[3];
    }
    t[0] = -f[0];
    m[0] = -f[1];
    t[1] = f[2];
    m[1] = f[3];
    t[2] = (t[0] + t[1]) / 2.0;
    m[2] = ((m[0] - t[0] * b.l / 2.0) + (m[1] + t[1] * b.l / 2.0)) / 2.0;
    n[0] = n_end[0];
    n[1] = n_end[1];
    n[2] = (n_end[0] + n_end[1]) / 2.0;
}

} // namespace

void conptg(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
            int32_t inel, int32_t imod, int32_t icod) {
    if (icod == 721 || (icod == 72 && imod == 5)) return;
    if (inel == 2) {
        if (imod == 1 || imod == 2)
            conpt(u, vcore, vpg, vpe, s);
        else
            conpt_2n(u, vcore, vpg, vpe, s, imod);
    } else if (inel == 3) {
        if (imod == 1 || imod == 2)
            conpt_3n_combi(u, vcore, vpg, vpe, s, 101);
        else if (imod == 12)
            conpt_3n_combi(u, vcore, vpg, vpe, s, 112);
        else if (imod <= 100)
            conpt_3n(u, vcore, vpg, vpe, s, imod);
        else
            conpt_3n_combi(u, vcore, vpg, vpe, s, imod);
    }
}

void conpt(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    const BeamAxes axes = local_axes(b);
    for (int64_t first = 1; first <= 10; first += 3) {
        const Vec3 local = local_components(u, first, axes);
        for (int32_t d = 0; d < 3; ++d) u(first + d) = local[std::size_t(d)];
    }
    // Transverse displacements of the torsion-centre axis: vt = uy - zt
    // rotx, wt = uz + yt rotx.
    for (int32_t base : {0, 6}) {
        u(base + 2) -= b.zt * u(base + 4);
        u(base + 3) += b.yt * u(base + 4);
    }
    const double phi2 = b.ar2 > 1e-10 ? 12.0 * b.e * b.i3 / (b.ar2 * b.g * b.l2) : 0.0;
    const double phi3 = b.ar3 > 1e-10 ? 12.0 * b.e * b.i2 / (b.ar3 * b.g * b.l2) : 0.0;
    const double x = 1.0 / (1.0 + phi2), v = 1.0 / (1.0 + phi3), l = b.l, l2 = b.l2, ea = b.e * b.area;
    const double ux1 = u(1), vt1 = u(2), wt1 = u(3), rx1 = u(4), ry1 = u(5), rz1 = u(6);
    const double ux2 = u(7), vt2 = u(8), wt2 = u(9), rx2 = u(10), ry2 = u(11), rz2 = u(12);
    const double l3 = l * l2;
    const double t2 = -b.e * (b.area * b.yg * b.yg + b.i3) * x * (6.0 * (rz1 + rz2) / l2 + 12.0 * (vt1 - vt2) / l3);
    const double t3 = -b.e * (b.area * b.zg * b.zg + b.i2) * v * (12.0 * (wt1 - wt2) / l3 - 6.0 * (ry1 + ry2) / l2);
    const double m1 = b.g * b.j * (rx2 - rx1) / l;
    const double xis[3] = {0.0, 1.0, 0.5};
    for (int32_t point = 1; point <= 3; ++point) {
        const double xi = xis[point - 1];
        const double ky = 6.0 / l2 * (2.0 * xi - 1.0) * v * (wt1 - wt2) - (6.0 * xi - phi3 - 4.0) * v * ry1 / l -
                          (6.0 * xi + phi3 - 2.0) * v * ry2 / l;
        const double kz = 6.0 / l2 * (2.0 * xi - 1.0) * x * (vt1 - vt2) + (6.0 * xi - phi2 - 4.0) * x * rz1 / l +
                          (6.0 * xi + phi2 - 2.0) * x * rz2 / l;
        const double n = ea * (ux2 - ux1) / l - ea * (b.zg * ky + b.yg * kz);
        set_point(s, point, {n, t2, t3, m1, -b.e * b.i2 * ky, b.e * b.i3 * kz});
    }
}

void conpt_2n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod) {
    if (imod == 11) {
        // The classical stiffness, so the classical recovery; the caller's
        // values stay in global components.
        FArray<double> local(12);
        for (int32_t k = 1; k <= 12; ++k) local(k) = u(k);
        conpt(local.view(), vcore, vpg, vpe, s);
        return;
    }
    const Measures el(u, vcore, vpg, vpe);
    const SpaceBeam &b = el.b;
    Values v{};
    v[kN] = b.e * b.area * (el.axial(2) - el.axial(1)) / b.l;
    v[kM1] = b.g * b.j * (el.twist(2) - el.twist(1)) / b.l;
    std::array<Values, 3> at{v, v, v};
    for (int32_t plane = 0; plane < 2; ++plane) {
        const BendingPlane &p = el.planes[std::size_t(plane)];
        const double q1 = el.along(1, p), r1 = el.about(1, p), q2 = el.along(2, p), r2 = el.about(2, p);
        const double ei = b.e * p.inertia;
        if (imod == 12) {
            const CubicBendingForces f = cubic_bending_forces(ei, b.l, q1, r1, q2, r2);
            for (int32_t point = 0; point < 3; ++point) put_plane(at[std::size_t(point)], plane, f.t, f.m[point]);
        } else if (imod >= 13 && imod <= 16) {
            // The shear rigidity of the stiffness: G Ar, or for IMOD 14 its
            // factor ks L = G Ar phi / (1 + phi).
            double gar = b.g * p.ar;
            if (imod == 14) {
                const double phi = model14_shear_parameter(b, p);
                gar *= phi / (1.0 + phi);
            }
            const double t = gar * ((q2 - q1) / b.l - (r1 + r2) / 2.0);
            for (Values &point : at) put_plane(point, plane, t, ei * (r2 - r1) / b.l);
        }
    }
    for (int32_t point = 1; point <= 3; ++point) set_point(s, point, at[std::size_t(point - 1)]);
}

void conpt_3n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod) {
    if (imod != 11 && imod != 12 && (imod < 15 || imod > 17)) beam_stop("IMOD NON RECONNU");
    for (int32_t k = 1; k <= 18; ++k) s(k) = 0.0;
    if (imod == 12) return;
    const Measures el(u, vcore, vpg, vpe);
    const SpaceBeam &b = el.b;
    // Derivatives of the quadratic through end 1, end 2 and the middle at
    // the three points.
    auto derivatives = [&](double a1, double a2, double a3) {
        return std::array<double, 3>{(4.0 * a3 - 3.0 * a1 - a2) / b.l, (a1 + 3.0 * a2 - 4.0 * a3) / b.l,
                                     (a2 - a1) / b.l};
    };
    const auto du = derivatives(el.axial(1), el.axial(2), el.axial(3));
    const auto dr = derivatives(el.twist(1), el.twist(2), el.twist(3));
    std::array<Values, 3> at{};
    for (int32_t point = 0; point < 3; ++point) {
        at[std::size_t(point)][kN] = b.e * b.area * du[std::size_t(point)];
        at[std::size_t(point)][kM1] = b.g * b.j * dr[std::size_t(point)];
    }
    for (int32_t plane = 0; plane < 2; ++plane) {
        const BendingPlane &p = el.planes[std::size_t(plane)];
        if (imod == 11) {
            double t[3], m[3], n[3];
            exact_plane(el, p, t, m, n);
            for (int32_t point = 0; point < 3; ++point) {
                put_plane(at[std::size_t(point)], plane, t[point], m[point]);
                at[std::size_t(point)][kN] += n[point];
            }
        } else {
            // Mean moment; shear of the strain dv/dx - rotation at the middle.
            const double m = b.e * p.inertia * (el.about(2, p) - el.about(1, p)) / b.l;
            const double t = b.g * p.ar * ((el.along(2, p) - el.along(1, p)) / b.l - el.about(3, p));
            for (Values &point : at) put_plane(point, plane, t, m);
        }
    }
    for (int32_t point = 1; point <= 3; ++point) set_point(s, point, at[std::size_t(point - 1)]);
}

void conpt_3n_combi(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
                    int32_t imod) {
    BeamHalf a(vcore, u, 1, 3, 3, 6), b(vcore, u, 3, 2, 3, 6);
    FArray<double> sa(18), sb(18);
    if (imod == 101) {
        // The halves' middle values: N linear through them, the other
        // quantities their mean.
        conpt(a.u.view(), a.vcore.view(), vpg, vpe, sa.view());
        conpt(b.u.view(), b.vcore.view(), vpg, vpe, sb.view());
        for (int32_t k = 1; k <= 6; ++k) {
            const double fa = sa(12 + k), fb = sb(12 + k), mean = (fa + fb) / 2.0;
            s(k) = k == 1 ? (3.0 * fa - fb) / 2.0 : mean;
            s(6 + k) = k == 1 ? (3.0 * fb - fa) / 2.0 : mean;
            s(12 + k) = mean;
        }
        return;
    }
    conpt_2n(a.u.view(), a.vcore.view(), vpg, vpe, sa.view(), imod - 100);
    conpt_2n(b.u.view(), b.vcore.view(), vpg, vpe, sb.view(), imod - 100);
    for (int32_t k = 1; k <= 6; ++k) {
        s(k) = sa(k);
        s(6 + k) = sb(6 + k);
        s(12 + k) = (sa(6 + k) + sb(k)) / 2.0;
    }
}

} // namespace voran
