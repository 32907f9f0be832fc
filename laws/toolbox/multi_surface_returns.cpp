// The returns over several surfaces at once: two mechanisms active together
// (projm2), the three planes between principal stresses of the Mohr-Coulomb
// family (projmcd: the main face, its two edges and the apex), and the three
// surfaces of the hardening-soil friction mechanism (projhs1).  Each tries
// the return to one surface, then to two (an edge), then to three, solving
// the consistency conditions F_i = sum_j l_j N_i : D G_j (+ H l_i) once,
// and takes the first trial that passes its test.
//
// Planes, in crtmcd's order (s1 >= s2 >= s3): 1 the main plane (s1, s3),
// 2 the plane (s2, s3), 3 the plane (s1, s2).  Stresses are full 3 x 3
// tensors, tension positive; D the 6 x 6 stiffness applied by prod6.
#include "kernel/stop.hpp"
#include "laws/damage/damage_laws.hpp"
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/plastic_returns.hpp"
#include "laws/toolbox/yield_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// The coupling terms a(i, j) = N_i : D G_j of three surfaces.
struct Coupling {
    std::array<Tensor, 3> n, g, dg;
    double a[3][3]{};
    void build(FView<double> d) {
        for (std::size_t j = 0; j < 3; ++j) dg[j] = apply_d(d, g[j]);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) a[i][j] = n_d_g(n[i], dg[j]);
    }
};

// The multipliers of a pair (i, j) of surfaces (0-based) whose diagonal
// terms are bii, bjj: the 2 x 2 solve, or equal shares when its ratio of
// conditioning is below `limit`.
void pair_solve(const double f[3], const double b[3], const Coupling &c, std::size_t i, std::size_t j, double limit,
                double l[3]) {
    l[0] = l[1] = l[2] = 0.0;
    const double aij = c.a[i][j], aji = c.a[j][i];
    const double det = b[i] * b[j] - aij * aji;
    if (std::abs(det) / ((std::abs(b[i]) + std::abs(aji)) * (std::abs(aij) + std::abs(b[j]))) >= limit) {
        l[i] = (f[i] * b[j] - aij * f[j]) / det;
        l[j] = (f[j] * b[i] - aji * f[i]) / det;
    } else {
        l[i] = l[j] = (f[i] + f[j]) / (2.0 * (aij + b[i]));
    }
}

// The three-surface solve; false when the determinant is below `limit`
// times the product of the rows' sums of magnitudes, a measure of the
// system's conditioning that does not depend on the units of the moduli.
bool triple_solve(const double f[3], const double b[3], const Coupling &c, double limit, double l[3]) {
    Tensor m;
    double rows = 1.0;
    for (int32_t i = 1; i <= 3; ++i) {
        double row = 0.0;
        for (int32_t j = 1; j <= 3; ++j) {
            m(i, j) = i == j ? b[i - 1] : c.a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
            row += std::abs(m(i, j));
        }
        rows *= row;
    }
    double det = 0.0;
    int32_t singular = 0;
    invers(m, det, singular);
    if (singular != 0 || !(std::abs(det) >= limit * rows)) return false;
    for (int32_t i = 1; i <= 3; ++i) {
        double s = 0.0;
        for (int32_t j = 1; j <= 3; ++j) s += m(i, j) * f[j - 1];
        l[i - 1] = s;
    }
    return true;
}

bool non_negative(const double l[3]) { return l[0] >= 0.0 && l[1] >= 0.0 && l[2] >= 0.0; }

Tensor returned(const Tensor &stress, const double l[3], const Coupling &c) {
    Tensor t;
    majcnt(stress, t, l[0], l[1], l[2], c.dg[0], c.dg[1], c.dg[2]);
    return t;
}

// The plastic strain and the stress of the accepted multipliers.
void apply(Tensor &stress, Tensor &e, const Tensor &e0, const double l[3], const Coupling &c, const ReturnPoint &pt) {
    Tensor step;
    for (int32_t k = 1; k <= 9; ++k) step(k) = l[0] * c.g[0](k) + l[1] * c.g[1](k) + l[2] * c.g[2](k);
    plastic_strain(e, e0, step, pt);
    stress = returned(stress, l, c);
}

} // namespace

void majcnt(const Tensor &in, Tensor &out, double l1, double l2, double l3, const Tensor &dg1, const Tensor &dg2,
            const Tensor &dg3) {
    for (int32_t k = 1; k <= 9; ++k) out(k) = in(k) - l1 * dg1(k) - l2 * dg2(k) - l3 * dg3(k);
}

// ---------------------------------------------------------------------------
// Two mechanisms.

void projm2(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt) {
    Coupling c;
    double f[3] = {0.0, 0.0, -1.0};
    gradient(stress, m.c(1), m.h(1), m.v(1), f[0], c.n[0], pt);
    gradient(stress, m.c(2), m.h(2), m.v(2), f[1], c.n[1], pt);
    c.g[0] = c.n[0];
    c.g[1] = c.n[1];
    double scratch = 0.0;
    if (m.potential(1) > 0) gradient(stress, m.p(1), m.h(1), m.v(1), scratch, c.g[0], pt);
    if (m.potential(2) > 0) gradient(stress, m.p(2), m.h(2), m.v(2), scratch, c.g[1], pt);
    std::array<std::array<double, 30>, 2> data{};
    double h[2] = {0.0, 0.0};
    for (int32_t k = 1; k <= 2; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        if (m.hardening(k) != 0)
            h000(e, stress, m.c(k), m.p(k), m.h(k), m.v(k), h[i], c.n[i], c.g[i], FView<double>(data[i].data(), 30),
                 pt.x, pt.y, pt.z, pt.kind);
    }
    c.build(d);
    const double b11 = c.a[0][0] + h[0], b22 = c.a[1][1] + h[1];
    const double a12 = c.a[0][1], a21 = c.a[1][0];
    const double det = b11 * b22 - a12 * a21;
    double l1 = 0.0, l2 = 0.0;
    if (std::abs(det) / ((std::abs(b22) + std::abs(a12)) * (std::abs(b11) + std::abs(a21))) >= 1e-8) {
        l1 = (f[0] * b22 - a12 * f[1]) / det;
        l2 = (f[1] * b11 - a21 * f[0]) / det;
    } else {
        l1 = l2 = f[0] / (a12 + b11);
    }
    if (l1 < 0.0 || l2 < 0.0) {
        if (f[0] > 0.0 && f[1] <= 0.0) {
            l1 = f[0] / b11, l2 = 0.0;
        } else if (f[1] > 0.0 && f[0] <= 0.0) {
            l1 = 0.0, l2 = f[1] / b22;
        } else if (l2 < 0.0) {
            l2 = 0.0, l1 = f[0] / b11;
        } else if (l1 < 0.0) {
            l1 = 0.0, l2 = f[1] / b22;
        } else {
            stop_with_text("arret PROJM2");
        }
    }
    FView<double> d1(data[0].data(), 30), d2(data[1].data(), 30);
    acp000(m.v(1), d1, c.g[0], l1, d2, c.g[1], l2, h[0], m.code(1), m.hardening(1));
    acp000(m.v(2), d2, c.g[1], l2, d1, c.g[0], l1, h[1], m.code(2), m.hardening(2));
    const double l[3] = {l1, l2, 0.0};
    apply(stress, e, e0, l, c, pt);
}

// ---------------------------------------------------------------------------
// The planes between principal stresses.

void projmcd(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt) {
    const int32_t code = m.code(1), pcode = m.potential(1);
    double p1 = 0.0, p2 = 0.0, p3 = 0.0, p4 = 0.0;
    parmcd(m.c(1), m.v(1), p1, p2, p3, p4, pt.x, pt.y, pt.z, code);
    double f[3];
    crtmcd(p1, p2, p3, p4, stress, f[0], f[1], f[2], code, 1);
    Coupling c;
    dermcd(p1, p2, p3, p4, stress, c.n[0], c.n[1], c.n[2], code);
    c.g = c.n;
    if (pcode != 0) {
        double q1 = 0.0, q2 = 0.0, q3 = 0.0, q4 = 0.0;
        parmcd(m.p(1), m.v(1), q1, q2, q3, q4, pt.x, pt.y, pt.z, pcode);
        dermcd(q1, q2, q3, q4, stress, c.g[0], c.g[1], c.g[2], pcode);
    }
    double h = 0.0;
    std::array<double, 30> data{};
    FView<double> dd(data.data(), 30);
    h000(e, stress, m.c(1), m.p(1), m.h(1), m.v(1), h, c.n[0], c.g[0], dd, pt.x, pt.y, pt.z, 0);
    c.build(d);
    const double b[3] = {c.a[0][0] + h, c.a[1][1] + h, c.a[2][2] + h};

    // The value of plane 1 at the stress of a trial.
    const auto plane1 = [&](const double l[3]) {
        double g1 = 0.0, g2 = 0.0, g3 = 0.0;
        crtmcd(p1, p2, p3, p4, returned(stress, l, c), g1, g2, g3, code, 0);
        return g1;
    };
    // Relative to f1 while the trial is well outside; a trial on the face
    // to within rounding (the last iterations of an increment) is judged
    // on the rounding of F instead, which 1e-4 f1 would be far below.
    const double tol = std::max(1e-4 * f[0], kOnSurface * rounding_scale(stress, c.n[0], f[0]));
    double l[3] = {f[0] / b[0], 0.0, 0.0};
    bool accepted = l[0] <= 0.0 || plane1(l) <= tol;
    const auto take = [&](const double t[3], bool zero) {
        if (accepted) return;
        if ((non_negative(t) && plane1(t) <= tol) || zero) {
            std::copy(t, t + 3, l);
            accepted = true;
        }
    };
    double t[3];
    if (!accepted && f[1] >= 0.0) {
        pair_solve(f, b, c, 0, 1, 1e-4, t);
        take(t, t[0] == 0.0 && t[1] == 0.0);
    }
    if (!accepted && f[2] >= 0.0) {
        pair_solve(f, b, c, 0, 2, 1e-4, t);
        take(t, t[0] == 0.0);
    }
    if (!accepted) {
        pair_solve(f, b, c, 1, 2, 1e-4, t);
        take(t, t[1] == 0.0 && t[2] == 0.0);
    }
    if (!accepted && triple_solve(f, b, c, 1e-4, t)) take(t, t[0] == 0.0);
    if (!accepted) {
        l[0] = b[0] > 0.0 ? f[0] / b[0] : 0.0;
        l[1] = l[2] = 0.0;
        const double phi = p2;
        if (code == 4 && (pt.ielas == 0 || pt.ielas == 1 || pt.ielas == 3) && phi > 0.0) {
            // Beyond every face and edge: the apex a I, a = C / tan phi.
            const double a = p1 / std::tan(phi);
            std::array<double, 36> inv{};
            inverse(d, FView<double>(inv.data(), 36), 6);
            l[0] = 1.0;
            c.dg[0] = apex_offset(stress, a);
            c.g[0] = apply_compliance(FView<double>(inv.data(), 36), c.dg[0]);
        }
    }
    // The plastic volumetric strain of the return drives the mobilised
    // friction of criterion 33.
    const double volumetric = l[0] * trace(c.g[0]) + l[1] * trace(c.g[1]) + l[2] * trace(c.g[2]);
    apply(stress, e, e0, l, c, pt);
    double l1 = l[0];
    if (code == 33) {
        l1 = std::max(l[0], 0.0) + std::max(l[1], 0.0) + std::max(l[2], 0.0);
        dd(5) = volumetric;
    }
    std::array<double, 30> none{};
    acp000(m.v(1), dd, c.g[0], l1, FView<double>(none.data(), 30), c.g[1], l[1], 0.0, code, m.hardening(1));
}

// ---------------------------------------------------------------------------
// The hardening-soil friction mechanism.

void projhs1(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt) {
    if (m.potential(1) != 0) stop_with_text("COMBINAISON NON AUTORISEE POUR HSM");
    FView<double> crt = m.c(1), v = m.v(1);
    const double cc = crt(2), phi = crt(3) * kDegree, psi = crt(4) * kDegree;
    const auto values = [&](const Tensor &s, double out[3]) {
        crths1(cc, phi, psi, crt(5), crt(6), crt(7), crt(8), crt(9), v(1), v(2), v(3), s, out[0], out[1], out[2]);
    };
    double f[3];
    values(stress, f);
    const double fmax = std::max({f[0], f[1], f[2]});
    Coupling c;
    derhs1(cc, phi, psi, crt(5), crt(6), crt(7), crt(8), crt(9), v(1), v(2), v(3), stress, c.n[0], c.n[1], c.n[2], 1);
    derhs1(cc, phi, psi, crt(5), crt(6), crt(7), crt(8), crt(9), v(1), v(2), v(3), stress, c.g[0], c.g[1], c.g[2], 2);
    // As in projmcd: a trial on the surfaces to within rounding is judged
    // on the rounding of their values.
    const double tol = std::max(1e-6 * fmax, kOnSurface * rounding_scale(stress, c.n[0], f[0]));
    c.build(d);
    const double b[3] = {c.a[0][0], c.a[1][1], c.a[2][2]};

    // A trial passes when every surface it acts on and the largest value
    // end within TOL.
    const auto passes = [&](const double t[3]) {
        double r[3];
        values(returned(stress, t, c), r);
        for (int32_t i = 0; i < 3; ++i)
            if (t[i] > 0.0 && std::abs(r[i]) > tol) return false;
        return std::max({r[0], r[1], r[2]}) <= tol;
    };
    double l[3] = {0.0, 0.0, 0.0};
    bool accepted = false;
    double t[3];
    if (b[0] != 0.0) {
        t[0] = f[0] / b[0], t[1] = t[2] = 0.0;
        if (passes(t)) std::copy(t, t + 3, l), accepted = true;
    }
    const auto corner = [&](std::size_t i, std::size_t j) {
        if (accepted) return;
        pair_solve(f, b, c, i, j, 1e-6, t);
        if (non_negative(t) && passes(t)) std::copy(t, t + 3, l), accepted = true;
    };
    if (f[2] >= 0.0) corner(0, 2);
    if (f[1] >= 0.0) corner(0, 1);
    corner(1, 2);
    if (!accepted && triple_solve(f, b, c, 1e-6, t) && non_negative(t) && passes(t))
        std::copy(t, t + 3, l), accepted = true;
    if (!accepted) {
        l[0] = b[0] > 0.0 ? f[0] / b[0] : 0.0;
        l[1] = l[2] = 0.0;
    }
    apply(stress, e, e0, l, c, pt);
    if (!non_negative(l)) stop_with_text("PB PROJHS1");
    std::array<double, 30> data{}, none{};
    data[0] = l[0] + l[1] + l[2];
    double l1 = l[0];
    acp000(v, FView<double>(data.data(), 30), c.g[0], l1, FView<double>(none.data(), 30), c.g[1], 0.0, 0.0, 31,
           m.hardening(1));
}

} // namespace voran
