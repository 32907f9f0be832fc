// Multifibre beams: fibre stresses at the two end sections and the end
// forces of the section.
//
// Fibre strains at the ends, from the local values (u, v, w, rx, ry, rz of
// node 1, then node 2) of the Hermite interpolation of the stiffness, the
// warping left out:
//   eps1 = eps0 + (kv + (4 rz1 + 2 rz2) / L) y - ((4 ry1 + 2 ry2) / L - kw) z
//   eps2 = eps0 - ((2 rz1 + 4 rz2) / L + kv) y2 - (kw - (2 ry1 + 4 ry2) / L) z2
// with eps0 = (u2 - u1) / L, kv = 6 (v1 - v2) / L^2, kw = 6 (w1 - w2) / L^2,
// and the torsion shear (tensor components) gy = -(z - Zc) f rx' / 2,
// gz = (y - Yc) f rx' / 2, f the torsion factor (0 for the passes without
// torsion shear).  sigma = E eps, tau = E / (1 + nu) g.  An inclined fibre
// turns its strain tensor to its own axes and adds the sliding strain.
#include "families/beams/multifibre.hpp"

#include "records/model.hpp"

#include <cmath>
#include <string_view>
#include <vector>

namespace voran {

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
// n, ty, tz, mx, my, mz at node 1, the same at node 2, then the sliding
// terms p1, p2.
using Terms = std::array<double, 14>;

// The element's values in local axes.
struct LocalValues {
    std::array<double, 12> d{};
    double sl1 = 0.0, sl2 = 0.0;
};

LocalValues local_values(FView<double> u, const FibreFrame &frame, bool prestressed) {
    LocalValues v;
    for (int32_t t = 0; t < 4; ++t) {
        const Vec3 c = local_components(u, 3 * t + 1, frame.axes);
        for (int32_t k = 0; k < 3; ++k) v.d[std::size_t(3 * t + k)] = c[std::size_t(k)];
    }
    if (prestressed) {
        v.sl1 = u(13);
        v.sl2 = u(14);
    }
    return v;
}

// A tensor whose only terms are in the first row and column: (a, b, c)
// stands for T11 = a, T12 = T21 = b, T13 = T31 = c.
Matrix3 first_row(double a, double b, double c) { return {{{a, b, c}, {b, 0.0, 0.0}, {c, 0.0, 0.0}}}; }

// P T Q^T.
Matrix3 congruence(const Matrix3 &p, const Matrix3 &t, const Matrix3 &q) {
    Matrix3 out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
                for (std::size_t m = 0; m < 3; ++m) out[i][j] += p[i][k] * t[k][m] * q[j][m];
    return out;
}

Matrix3 transposed(const Matrix3 &t) {
    Matrix3 out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) out[i][j] = t[j][i];
    return out;
}

const Matrix3 kIdentity = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};

// sigma, tau_xy, tau_xz at node 1, then node 2 (an inclined fibre's in its
// own axes).
using Block = std::array<double, 6>;

Block fibre_stresses(const Fibre &f, const LocalValues &v, double l, double yc, double zc, double shear,
                     double e, double nu) {
    const auto &d = v.d;
    const double eps0 = (d[6] - d[0]) / l, kv = 6.0 * (d[1] - d[7]) / (l * l), kw = 6.0 * (d[2] - d[8]) / (l * l);
    const double twist = (d[9] - d[3]) / l;
    const double eps[2] = {eps0 + (kv + (4.0 * d[5] + 2.0 * d[11]) / l) * f.y0 -
                               ((4.0 * d[4] + 2.0 * d[10]) / l - kw) * f.z0,
                           eps0 - ((2.0 * d[5] + 4.0 * d[11]) / l + kv) * f.yl -
                               (kw - (2.0 * d[4] + 4.0 * d[10]) / l) * f.zl};
    const double y[2] = {f.y0, f.yl}, z[2] = {f.z0, f.zl};
    const InclinedFibre fibre = f.inclined ? inclined_fibre(f, l) : InclinedFibre{};
    Block b{};
    for (int32_t node = 0; node < 2; ++node) {
        Matrix3 strain = first_row(eps[node], -(z[node] - zc) * shear * twist / 2.0,
                                  (y[node] - yc) * shear * twist / 2.0);
        if (f.inclined) {
            strain = congruence(fibre.f, strain, fibre.f);
            strain[0][0] += (v.sl2 - v.sl1) * fibre.c / l;
        }
        b[std::size_t(3 * node)] = e * strain[0][0];
        b[std::size_t(3 * node + 1)] = e / (1.0 + nu) * strain[0][1];
        b[std::size_t(3 * node + 2)] = e / (1.0 + nu) * strain[0][2];
    }
    return b;
}

// The end-force terms of a fibre from its stresses.
Terms end_force_terms(const Fibre &f, const Block &b, double l, double yc, double zc) {
    Terms t{};
    if (!f.inclined) {
        const double a = f.area, y = f.y0, z = f.z0, s1 = b[0], s2 = b[3];
        t[0] = t[6] = a * (s1 + s2) / 2.0;
        t[1] = t[7] = y * a * (s1 - s2) / l;
        t[2] = t[8] = z * a * (s1 - s2) / l;
        t[3] = t[9] = ((b[1] + b[4]) * (z - zc) - (b[2] + b[5]) * (y - yc)) * a / 2.0;
        t[4] = -z * s1 * a;
        t[5] = y * s1 * a;
        t[10] = -z * s2 * a;
        t[11] = y * s2 * a;
        return t;
    }
    // The stresses back in the element's axes, on the area A s.
    const InclinedFibre fibre = inclined_fibre(f, l);
    const Matrix3 ft = transposed(fibre.f);
    const Matrix3 at1 = congruence(ft, first_row(b[0], b[1], b[2]), ft);
    const Matrix3 at2 = congruence(ft, first_row(b[3], b[4], b[5]), ft);
    const double a = f.area * fibre.s, y0 = f.y0, z0 = f.z0, yl = f.yl, zl = f.zl;
    const double s1 = at1[0][0], s2 = at2[0][0];
    t[0] = t[6] = a * (s1 + s2) / 2.0;
    t[1] = t[7] = a * (y0 * s1 - yl * s2) / l;
    t[2] = t[8] = a * (z0 * s1 - zl * s2) / l;
    t[3] = t[9] = a / 6.0 *
                  ((2.0 * z0 + zl - 3.0 * zc) * at1[0][1] + (z0 + 2.0 * zl - 3.0 * zc) * at2[0][1] -
                   (2.0 * y0 + yl - 3.0 * yc) * at1[0][2] - (y0 + 2.0 * yl - 3.0 * yc) * at2[0][2]);
    t[4] = -a / 6.0 * (5.0 * z0 * s1 + z0 * s2 + zl * s1 - zl * s2);
    t[5] = a / 6.0 * (5.0 * y0 * s1 + y0 * s2 + yl * s1 - yl * s2);
    t[10] = -a / 6.0 * (z0 * s2 - z0 * s1 + zl * s1 + 5.0 * zl * s2);
    t[11] = a / 6.0 * (y0 * s2 - y0 * s1 + yl * s1 + 5.0 * yl * s2);
    t[12] = t[13] = f.area * (b[0] + b[3]) / 2.0;
    return t;
}

// The second-order terms of a straight fibre (family 14, ICOD 721 of
// models 6 and 10).
void add_second_order(Terms &t, const Fibre &f, const Block &b, const LocalValues &v, double l, double yc,
                      double zc) {
    const auto &d = v.d;
    const double a = f.area, y = f.y0, z = f.z0, s1 = b[0], s2 = b[3];
    const double s = s1 + s2, dd = s1 - s2, dv = d[1] - d[7], dw = d[2] - d[8];
    const double rx1 = d[3], ry1 = d[4], rz1 = d[5], rx2 = d[9], ry2 = d[10], rz2 = d[11];
    const double th = rx2 - rx1, bb = s2 * rx2 - s1 * rx1, al = a / l;
    const double by = (s2 * rz1 + s1 * rz2 + 6.0 * s * dv / l) * a / 10.0 - zc * al * s * th / 2.0;
    const double bz = (6.0 * s * dw / l - s2 * ry1 - s1 * ry2) * a / 10.0 + yc * al * s * th / 2.0;
    const double bt = ((ry2 - ry1) * yc + (rz2 - rz1) * zc) * a * dd / 12.0 + (dv * zc - dw * yc) * al * s / 2.0;
    t[1] += z * al * bb + by;
    t[7] -= z * al * bb + by;
    t[2] += -y * al * bb + bz;
    t[8] += y * al * bb - bz;
    t[3] += (th * s1 / l - (rz1 * (s2 + 5.0 * s1) + rz2 * dd) / 6.0) * z * a -
            ((ry1 * (s2 + 5.0 * s1) + ry2 * dd) / 6.0 - dw * s1 / l) * y * a + bt;
    t[9] += (-th * s2 / l - (rz1 * dd - rz2 * (s1 + 5.0 * s2)) / 6.0) * z * a -
            ((ry1 * dd - ry2 * (s1 + 5.0 * s2)) / 6.0 + dw * s2 / l) * y * a - bt;
    const double p1 = -5.0 * s1 * rx1 - s1 * rx2 - s2 * rx1 + s2 * rx2;
    const double p2 = 5.0 * s2 * rx2 + s1 * rx2 + s2 * rx1 - s1 * rx1;
    t[4] += (ry1 * (3.0 * s1 + s2) * l / 3.0 - dw * s2 - ry2 * s * l / 6.0) * a / 10.0 + yc * a * dd * th / 12.0 +
            y * a / 6.0 * p1;
    t[5] += (rz1 * (3.0 * s1 + s2) * l / 3.0 + dv * s2 - rz2 * s * l / 6.0) * a / 10.0 + zc * a * dd * th / 12.0 +
            z * a / 6.0 * p1;
    t[10] += (ry2 * (3.0 * s2 + s1) * l / 3.0 - dw * s1 - ry1 * s * l / 6.0) * a / 10.0 - yc * a * dd * th / 12.0 +
             y * a / 6.0 * p2;
    t[11] += (dv * s1 + rz2 * (3.0 * s2 + s1) * l / 3.0 - rz1 * s * l / 6.0) * a / 10.0 -
             zc * a * dd * th / 12.0 + z * a / 6.0 * p2;
}

// The end forces after the fibre blocks: N = sum n, T2, T3, M1, M2, M3 (and
// FP) minus the sums of their terms, node by node.
void store_end_forces(FView<double> s, const FibreGroup &group, int32_t nnel, const Terms &sum) {
    const int64_t first = int64_t{3} * nnel * group.nfib();
    const int32_t per_node = group.prestressed ? 7 : 6;
    for (int32_t node = 0; node < 2; ++node) {
        const int64_t at = first + int64_t{per_node} * node;
        s(at + 1) = sum[std::size_t(6 * node)];
        for (int32_t k = 2; k <= 6; ++k) s(at + k) = -sum[std::size_t(6 * node + k - 1)];
        if (group.prestressed) s(at + 7) = -sum[std::size_t(12 + node)];
    }
}

// The stresses of every fibre from u into its block of s; with `forces`,
// also the end forces (ICOD 721 of family-14 models 6 and 10 adding the
// second-order terms of the straight fibres).
void stress_pass(const FibreGroup &group, FView<double> u, FView<double> vcore, FView<double> s, int32_t nnel,
                 bool forces, int32_t icod, std::string_view tail, std::string_view routine) {
    const FibreFrame frame = basomf(vcore, group.vpg);
    const double l = frame.l, yc = group.yc(), zc = group.zc();
    const LocalValues v = local_values(u, frame, group.prestressed);
    const double shear = forces ? 0.0 : group.torsion_factor();
    const bool second_order = forces && group.prestressed && icod == 721 && (group.imod() == 6 || group.imod() == 10);
    Terms sum{};
    for (const Fibre &f : group.fibres()) {
        if (!f.law.found) undefined_fibre_law(f.law.type, tail, 12, routine, true);
        const Block b = fibre_stresses(f, v, l, yc, zc, shear, group.young(f.law), group.poisson(f.law));
        const int64_t at = int64_t{3} * nnel * (f.rank - 1);
        for (int32_t k = 1; k <= 3 * nnel; ++k) s(at + k) = 0.0;
        for (int32_t k = 1; k <= 6; ++k) s(at + k) = b[std::size_t(k - 1)];
        if (!forces) continue;
        Terms t = end_force_terms(f, b, l, yc, zc);
        if (second_order && !f.inclined) add_second_order(t, f, b, v, l, yc, zc);
        for (std::size_t k = 0; k < t.size(); ++k) sum[k] += t[k];
    }
    if (forces) store_end_forces(s, group, nnel, sum);
}

// The end forces from the stored stresses, and the root sums of the state's
// second tensor per node.
void stored_stress_pass(const FibreGroup &group, FView<double> s, FView<double> vcore, FView<double> state,
                        int32_t nnel) {
    const double l = basomf(vcore, group.vpg).l, yc = group.yc(), zc = group.zc();
    const int64_t c = cont.nsig;
    Terms sum{};
    std::vector<double> squares(std::size_t(nnel), 0.0);
    for (const Fibre &f : group.fibres()) {
        const int64_t at = int64_t{3} * nnel * (f.rank - 1);
        Block b{};
        for (int32_t k = 1; k <= 6; ++k) b[std::size_t(k - 1)] = s(at + k);
        const Terms t = end_force_terms(f, b, l, yc, zc);
        for (std::size_t k = 0; k < t.size(); ++k) sum[k] += t[k];
        for (int32_t p = 1; p <= nnel; ++p) {
            const int64_t w = c + at + 3 * (p - 1);
            squares[std::size_t(p - 1)] +=
                state(w + 1) * state(w + 1) + 2.0 * state(w + 2) * state(w + 2) + 2.0 * state(w + 3) * state(w + 3);
        }
    }
    store_end_forces(s, group, nnel, sum);
    for (int32_t p = 1; p <= nnel; ++p) state(2 * c + p) = std::sqrt(squares[std::size_t(p - 1)]);
}

Terms fibre_terms(const FibreGroup &group, int64_t fibre, int64_t stress, FView<double> s, FView<double> vcore) {
    const Fibre f = group.fibre_at(fibre + 1, 0);
    Block b{};
    for (int32_t k = 1; k <= 6; ++k) b[std::size_t(k - 1)] = s(stress + k);
    return end_force_terms(f, b, basomf(vcore, group.vpg).l, group.yc(), group.zc());
}

} // namespace

void contmf(FView<double> vcore, FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> u,
            FView<double> s, int32_t nnel) {
    stress_pass(FibreGroup{kprop, vpe, vpg, false}, u, vcore, s, nnel, false, 71, " n est pas definit", "CONTMF");
}

void cont14(FView<double> vcore, FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> u,
            FView<double> s, int32_t nnel) {
    stress_pass(FibreGroup{kprop, vpe, vpg, true}, u, vcore, s, nnel, false, 71, " n est pas definit", "CONT14");
}

void conpmf(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
            FView<double> s, int32_t nnel) {
    stress_pass(FibreGroup{kprop, vpe, vpg, false}, u, vcore, s, nnel, true, 7, " n'est pas defini", "CONPMF");
}

void conp14(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
            FView<double> s, int32_t nnel, int32_t icod) {
    stress_pass(FibreGroup{kprop, vpe, vpg, true}, u, vcore, s, nnel, true, icod, " n'est pas defini", "CONP14");
}

void contnmf(FView<double> s, FView<double> /*u*/, FView<double> vcore, FView<double> state, FView<double> vpe,
             FView<int32_t> kprop, FView<double> vpg, int32_t nnel) {
    stored_stress_pass(FibreGroup{kprop, vpe, vpg, false}, s, vcore, state, nnel);
}

void contn4(FView<double> s, FView<double> /*u*/, FView<double> vcore, FView<double> state, FView<double> vpe,
            FView<int32_t> kprop, FView<double> vpg, int32_t nnel) {
    stored_stress_pass(FibreGroup{kprop, vpe, vpg, true}, s, vcore, state, nnel);
}

std::array<double, 12> effomf(int64_t fibre, int64_t stress, FView<double> s, FView<double> vpg,
                              FView<double> vcore) {
    FArray<int32_t> kprop(4);
    kprop.fill(0);
    const Terms t = fibre_terms(FibreGroup{kprop.view(), FView<double>(), vpg, false}, fibre, stress, s, vcore);
    std::array<double, 12> out{};
    for (std::size_t k = 0; k < 12; ++k) out[k] = t[k];
    return out;
}

std::array<double, 14> effo14(int64_t fibre, int64_t stress, FView<int32_t> kprop, FView<double> s,
                              FView<double> vpg, FView<double> vcore) {
    return fibre_terms(FibreGroup{kprop, FView<double>(), vpg, true}, fibre, stress, s, vcore);
}

} // namespace voran
