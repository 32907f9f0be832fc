// Mohr-Coulomb criteria of the classical models (10, 44, 24 Hoek-Brown, 21 to
// 23 with hardening of the cohesion, 25 varying with depth, 50 plane, 37 with
// cross-anisotropic elasticity), and two routines no dispatcher selects: the
// plane Mohr-Coulomb with its corner return (crit1z) and Hoek-Brown in stress
// form (crit24d).  Stress SIG: tensor by columns (11, 21, 31,
// 12, 22, 32, 13, 23, 33), tension positive, in the data's stress unit;
// cohesions in that unit, angles in degrees.  DLAM is the scaled multiplier
// S * lambda with S = E/(1 + nu).
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

using law::combine;
using law::kDegree;
using law::scale;

// M(si, sj) = (si + sj) sin(phi) + (si - sj) - 2 c cos(phi), si >= sj.
double mohr(double si, double sj, double sphi, double cphi, double c) {
    return (si + sj) * sphi + (si - sj) - 2.0 * c * cphi;
}

Tensor combine3(double a, const Tensor &x, double b, const Tensor &y, double c, const Tensor &z) {
    Tensor r;
    for (int32_t k = 1; k <= 9; ++k) r(k) = a * x(k) + b * y(k) + c * z(k);
    return r;
}

// The in-plane construction on sa >= sb and szz shared by models 21 to 23,
// 25 and 50.  Writes entries 11, 22, 33, 12 and 21 of DF and DG only.  The
// case (1 A, 2 B, 3 C) and the pair of stresses are returned for the
// potential value of model 50.
struct InPlane {
    int32_t kase = 3;
    double si = 0.0, sj = 0.0;
};

// Whether the in-plane principal stresses are equal to within the rounding
// of the stresses in play (their difference d against the three normal
// stresses: the in-plane pair sums to nothing on a block free sideways):
// their directions are not defined, and the gradients of the faces through
// them take the mean of the two, ca = cb = 1/2 and no shear entries.  (Picked by the sign of a
// round-off, the flow of a point on that edge went all to one side, or with
// d = 0 to neither: a cube free sideways lost its dilatancy.)
bool inplane_equal(double d, double s11, double s22, double szz) {
    return d == 0.0 || d < 1e-7 * (std::abs(s11) + std::abs(s22) + std::abs(szz));
}

void gradient_inplane(const Tensor &sig, int32_t kase, double sn, double ca, double cb, double d, Tensor &g) {
    // Shear entries: half the derivative of d (2 s21/d at (1, 2)); 0 when
    // d = 0, where the in-plane directions are not defined.
    const double s12 = d > 0.0 ? sig(2, 1) / d : 0.0;
    const double s21 = d > 0.0 ? sig(1, 2) / d : 0.0;
    switch (kase) {
    case 1:
        g(1, 1) = -(1.0 - sn) * cb;
        g(2, 2) = -(1.0 - sn) * ca;
        g(1, 2) = (1.0 - sn) * s12;
        g(2, 1) = (1.0 - sn) * s21;
        g(3, 3) = 1.0 + sn;
        break;
    case 2:
        g(1, 1) = (1.0 + sn) * ca;
        g(2, 2) = (1.0 + sn) * cb;
        g(1, 2) = (1.0 + sn) * s12;
        g(2, 1) = (1.0 + sn) * s21;
        g(3, 3) = -(1.0 - sn);
        break;
    default:
        g(1, 1) = (1.0 + sn) * ca - (1.0 - sn) * cb;
        g(2, 2) = (1.0 + sn) * cb - (1.0 - sn) * ca;
        g(1, 2) = 2.0 * s12;
        g(2, 1) = 2.0 * s21;
        g(3, 3) = 0.0;
        break;
    }
}

InPlane inplane(const Tensor &sig, double phi, double psi, double c, int32_t inat, double &f, Tensor &df,
                Tensor &dg, bool gradients) {
    const double sphi = std::sin(phi), cphi = std::cos(phi), spsi = std::sin(psi);
    const double s11 = sig(1, 1), s22 = sig(2, 2), szz = sig(3, 3);
    const double d = std::sqrt((s11 - s22) * (s11 - s22) + 4.0 * sig(1, 2) * sig(2, 1));
    const double sa = (s11 + s22) / 2.0 + d / 2.0;
    const double sb = (s11 + s22) / 2.0 - d / 2.0;
    const bool equal = inplane_equal(d, s11, s22, szz);
    const double ca = equal ? 0.5 : (1.0 + (s11 - s22) / d) / 2.0;
    const double cb = equal ? 0.5 : (1.0 - (s11 - s22) / d) / 2.0;
    InPlane r;
    if (inat != 1 && szz >= sa) {
        r = {1, szz, sb};
    } else if (inat != 1 && szz <= sb && szz < sa) {
        r = {2, sa, szz};
    } else {
        r = {3, sa, sb};
    }
    f = mohr(r.si, r.sj, sphi, cphi, c);
    if (gradients) {
        // The mean of the two directions has no shear: divided by a d of
        // round-off, a shear stress of round-off gave the faces a shear
        // gradient of the order of their normal ones.
        gradient_inplane(sig, r.kase, sphi, ca, cb, equal ? 0.0 : d, df);
        gradient_inplane(sig, r.kase, spsi, ca, cb, equal ? 0.0 : d, dg);
    }
    return r;
}

// Hoek-Brown on the principal stresses, tension positive: the face of the
// pair si >= sj, f = ((si - sj)/sc)^2 - s + m si/sc.
struct HoekBrown {
    double sc = 0.0, s = 0.0, m = 0.0;

    double face(double si, double sj) const { return (si - sj) / sc * ((si - sj) / sc) - s + m * si / sc; }
    // df/dsi and df/dsj; the second derivatives are 2/sc^2, -2/sc^2, 2/sc^2.
    double along_larger(double si, double sj) const { return m / sc + 2.0 * (si - sj) / (sc * sc); }
    double along_smaller(double si, double sj) const { return -2.0 * (si - sj) / (sc * sc); }
    double apex() const { return s * sc / m; }
};

// Solves a x = b for n unknowns by elimination with partial pivoting (a by
// rows); false for a singular matrix.
template <int N> bool solve_small(std::array<std::array<double, N>, N> a, std::array<double, N> b,
                                  std::array<double, N> &x) {
    for (int k = 0; k < N; ++k) {
        int pivot = k;
        for (int i = k + 1; i < N; ++i)
            if (std::abs(a[size_t(i)][size_t(k)]) > std::abs(a[size_t(pivot)][size_t(k)])) pivot = i;
        if (!(a[size_t(pivot)][size_t(k)] != 0.0)) return false;
        std::swap(a[size_t(k)], a[size_t(pivot)]);
        std::swap(b[size_t(k)], b[size_t(pivot)]);
        for (int i = k + 1; i < N; ++i) {
            const double q = a[size_t(i)][size_t(k)] / a[size_t(k)][size_t(k)];
            for (int j = k; j < N; ++j) a[size_t(i)][size_t(j)] -= q * a[size_t(k)][size_t(j)];
            b[size_t(i)] -= q * b[size_t(k)];
        }
    }
    for (int k = N - 1; k >= 0; --k) {
        double r = b[size_t(k)];
        for (int j = k + 1; j < N; ++j) r -= a[size_t(k)][size_t(j)] * x[size_t(j)];
        x[size_t(k)] = r / a[size_t(k)][size_t(k)];
    }
    return true;
}

// The return of a principal trial stress t (t1 >= t2 >= t3) onto an edge of
// the Hoek-Brown surface, both faces active with the associated flow at the
// stress reached (backward Euler): the face (1, 3) and the face (2, 3) on the
// edge sigma_1 = sigma_2 (`upper`), the faces (1, 3) and (1, 2) on the edge
// sigma_2 = sigma_3.  sig = t - C (la n_a(sig) + lb n_b(sig)) with the
// isotropic principal stiffness C_ij = S (delta_ij + nu/(1 - 2 nu)), solved by
// Newton's method from the trial.  Gives the plastic strain's principal
// components, or false when the edge does not hold the return (no
// convergence, a multiplier of the unloading sign, the order of the
// stresses lost beyond the apex).
bool hoek_brown_edge(const HoekBrown &hb, const double t[3], bool upper, double ss, double nu, double plastic[3]) {
    const double lame = ss * nu / (1.0 - 2.0 * nu);
    // The faces as (index of the larger stress, index of the smaller).
    const int pairs[2][2] = {{0, 2}, {upper ? 1 : 0, upper ? 2 : 1}};
    std::array<double, 5> x{t[0], t[1], t[2], 0.0, 0.0};
    const double size = hb.sc + std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2]);
    for (int iteration = 0; iteration < 60; ++iteration) {
        // Gradients of the two faces at the current stress.
        double n[2][3] = {}, h[2][3][3] = {};
        double fv[2] = {};
        for (int k = 0; k < 2; ++k) {
            const int i = pairs[k][0], j = pairs[k][1];
            fv[k] = hb.face(x[size_t(i)], x[size_t(j)]);
            n[k][i] = hb.along_larger(x[size_t(i)], x[size_t(j)]);
            n[k][j] = hb.along_smaller(x[size_t(i)], x[size_t(j)]);
            const double c = 2.0 / (hb.sc * hb.sc);
            h[k][i][i] = c, h[k][j][j] = c, h[k][i][j] = -c, h[k][j][i] = -c;
        }
        const auto stiff = [&](int i, int j) { return (i == j ? ss : 0.0) + lame; };
        std::array<double, 5> r{};
        std::array<std::array<double, 5>, 5> a{};
        for (int i = 0; i < 3; ++i) {
            double flow = 0.0;
            for (int j = 0; j < 3; ++j) flow += stiff(i, j) * (x[3] * n[0][j] + x[4] * n[1][j]);
            r[size_t(i)] = x[size_t(i)] - t[i] + flow;
            for (int k = 0; k < 3; ++k) {
                double d = i == k ? 1.0 : 0.0;
                for (int j = 0; j < 3; ++j) d += stiff(i, j) * (x[3] * h[0][j][k] + x[4] * h[1][j][k]);
                a[size_t(i)][size_t(k)] = d;
            }
            for (int q = 0; q < 2; ++q) {
                double cn = 0.0;
                for (int j = 0; j < 3; ++j) cn += stiff(i, j) * n[q][j];
                a[size_t(i)][size_t(3 + q)] = cn;
            }
        }
        for (int q = 0; q < 2; ++q) {
            r[size_t(3 + q)] = fv[q];
            for (int k = 0; k < 3; ++k) a[size_t(3 + q)][size_t(k)] = n[q][k];
        }
        // The faces' round-off grows with (stress / sc)^2.
        const double rounding = 1e-12 * (1.0 + (size / hb.sc) * (size / hb.sc));
        const bool done = std::abs(fv[0]) <= rounding && std::abs(fv[1]) <= rounding &&
                          std::abs(r[0]) + std::abs(r[1]) + std::abs(r[2]) <= 1e-12 * size;
        if (done) {
            if (!(x[3] >= 0.0 && x[4] >= 0.0)) return false;
            // The smaller stress of each face stays below its larger one.
            if (!(x[size_t(pairs[0][0])] >= x[size_t(pairs[0][1])] && x[size_t(pairs[1][0])] >= x[size_t(pairs[1][1])]))
                return false;
            for (int i = 0; i < 3; ++i) plastic[i] = x[3] * n[0][i] + x[4] * n[1][i];
            return true;
        }
        std::array<double, 5> dx{};
        if (!solve_small<5>(a, r, dx)) return false;
        for (int k = 0; k < 5; ++k) x[size_t(k)] -= dx[size_t(k)];
        for (double v : x)
            if (!std::isfinite(v)) return false;
    }
    return false;
}

// The return of model 24 from the principal trial stresses sv (gradients
// d1, d2, d3) at F = f > 0, with the face coefficients a1, a3 of the main
// face (1, 3), associated.  Where the linearised return of the main face
// would pass sigma_2 (sigma_1 below it, or sigma_3 above it), the stress
// goes onto the edge with both faces active (hoek_brown_edge) and DG is the
// step's plastic strain (DLAM = S); beyond the apex s sc/m it goes to the
// apex, DG the elastic strain of the stress removed.  Otherwise the main
// face's gradients and multiplier (none in mode 8).
void hoek_brown_return(FView<double> vprop, const std::array<double, 3> &sv, const Tensor &d1, const Tensor &d2,
                       const Tensor &d3, double a1, double a3, double f, int32_t mode, Tensor &df, Tensor &dg,
                       double &dlam) {
    const HoekBrown hb{vprop(4), vprop(5), vprop(6)};
    const double e = vprop(2), nu = vprop(3), ss = scale(vprop);
    df = combine(a1, d1, a3, d3);
    dg = df;
    double r = 0.0;
    lambda(df, dg, vprop, r, 0.0);
    // The stress change of the main face's linearised return, Lambda (g_i +
    // nu tr(g)/(1 - 2 nu)): its trace term moves the three stresses alike.
    const double lam = f * r;
    const bool upper = sv[0] - lam * a1 < sv[1];
    const bool lower = sv[2] - lam * a3 > sv[1];
    if (upper || lower) {
        const double t[3] = {sv[0], sv[1], sv[2]};
        double plastic[3] = {};
        if (hoek_brown_edge(hb, t, upper, ss, nu, plastic)) {
            dg = combine3(plastic[0], d1, plastic[1], d2, plastic[2], d3);
            dlam = ss;
            return;
        }
        // Beyond the apex, where the edges meet, the stress is the apex when
        // the strain of the stress removed lies in its cone of normals (every
        // principal component of the yielding sign).
        if (hb.m != 0.0) {
            const double apex = hb.apex();
            const double ds[3] = {sv[0] - apex, sv[1] - apex, sv[2] - apex};
            double strain[3];
            for (int i = 0; i < 3; ++i) strain[i] = (ds[i] - nu * (ds[(i + 1) % 3] + ds[(i + 2) % 3])) / e;
            if (strain[0] >= 0.0 && strain[1] >= 0.0 && strain[2] >= 0.0) {
                dg = combine3(strain[0], d1, strain[1], d2, strain[2], d3);
                dlam = ss;
                return;
            }
        }
    }
    if (mode != 8) dlam = f * r;
}

// Principal values in decreasing order with their gradients (only entries
// 11, 22, 33, 12 and 21 of the in-plane construction are non-zero).
struct Principal {
    double s[3] = {0.0, 0.0, 0.0};
    Tensor d[3];
};

// Copies entries 11, 22, 33, 12 and 21 of x into g.
void write_inplane(const Tensor &x, Tensor &g) {
    g(1, 1) = x(1, 1);
    g(2, 2) = x(2, 2);
    g(3, 3) = x(3, 3);
    g(1, 2) = x(1, 2);
    g(2, 1) = x(2, 1);
}

// Stress change C:(Lambda/S) g for a flow direction with principal
// components g: Lambda (g_i + nu tr g/(1 - 2 nu)).
std::array<double, 3> correction(const double g[3], double nu) {
    const double tr = g[0] + g[1] + g[2];
    return {g[0] + nu * tr / (1.0 - 2.0 * nu), g[1] + nu * tr / (1.0 - 2.0 * nu), g[2] + nu * tr / (1.0 - 2.0 * nu)};
}

// factor times the elastic strain of the principal stress difference ds, as
// a tensor on the principal directions' gradients.
Tensor elastic_strain(const double ds[3], const Principal &p, double e, double nu, double factor) {
    Tensor r;
    for (int i = 0; i < 3; ++i) {
        const double ei = (ds[i] - nu * (ds[(i + 1) % 3] + ds[(i + 2) % 3])) / e;
        for (int32_t k = 1; k <= 9; ++k) r(k) += factor * ei * p.d[i](k);
    }
    return r;
}

// The principal stresses of the in-plane construction, sigma_1 >= sigma_2 >=
// sigma_3 of sa, sb and szz (szz left out under plane strain, where it is
// placed second), with their gradients; nearly equal in-plane stresses share
// the normal components (d = 0 leaves no shear terms).
Principal inplane_principal(const Tensor &sig, int32_t inat) {
    const double s11 = sig(1, 1), s22 = sig(2, 2), szz = sig(3, 3);
    const double d = std::sqrt((s11 - s22) * (s11 - s22) + 4.0 * sig(1, 2) * sig(2, 1));
    const double sa = (s11 + s22) / 2.0 + d / 2.0, sb = (s11 + s22) / 2.0 - d / 2.0;
    const bool round = inplane_equal(d, s11, s22, szz);
    const double ca = round ? 0.5 : (1.0 + (s11 - s22) / d) / 2.0;
    const double cb = round ? 0.5 : (1.0 - (s11 - s22) / d) / 2.0;
    const double t12 = d > 0.0 && !round ? sig(2, 1) / d : 0.0, t21 = d > 0.0 && !round ? sig(1, 2) / d : 0.0;
    Tensor da, db, dz;
    da(1, 1) = ca, da(2, 2) = cb, da(1, 2) = t12, da(2, 1) = t21;
    db(1, 1) = cb, db(2, 2) = ca, db(1, 2) = -t12, db(2, 1) = -t21;
    dz(3, 3) = 1.0;
    Principal p;
    const bool plane = inat == 1;
    if (!plane && szz >= sa) {
        p.s[0] = szz, p.s[1] = sa, p.s[2] = sb;
        p.d[0] = dz, p.d[1] = da, p.d[2] = db;
    } else if (!plane && szz <= sb && szz < sa) {
        p.s[0] = sa, p.s[1] = sb, p.s[2] = szz;
        p.d[0] = da, p.d[1] = db, p.d[2] = dz;
    } else {
        p.s[0] = sa, p.s[1] = szz, p.s[2] = sb;
        p.d[0] = da, p.d[1] = dz, p.d[2] = db;
    }
    return p;
}

// The edge return of the in-plane construction with the out-of-plane stress
// (axisymmetry and the 3D construction of models 21 to 23 and 25), as the
// 3D return takes its edges: where the linearised return of the main face
// (1, 3) would pass sigma_2 (two principal stresses equal, as the hoop and
// the radial stress of a ring, or within the step of it) both faces of the
// edge are active, (1, 3) and (2, 3) on sigma_1 = sigma_2, (1, 3) and (1, 2)
// on sigma_2 = sigma_3, each with its plastic multiplier:
//   F_a - la (f_a.C.g_a) - lb (f_a.C.g_b) - H (la + lb) = 0, and the same for b,
// C the isotropic law of E and nu, H the hardening modulus of the cohesion
// per unit multiplier.  dg receives the step's plastic strain la g_a + lb g_b
// (entries 11, 22, 33, 12 and 21) and `multipliers` la + lb.  False (the
// main face alone) under plane strain and plane stress, inside the surface,
// and where the edge takes no plastic flow of both faces.
bool inplane_edge(const Tensor &sig, int32_t inat, double phi, double psi, double c, double h, double e, double nu,
                  double f, Tensor &dg, double &multipliers) {
    if (inat == 1 || inat == 3 || !(f > 0.0)) return false;
    const double sphi = std::sin(phi), cphi = std::cos(phi), spsi = std::sin(psi);
    const double ss = e / (1.0 + nu);
    const Principal p = inplane_principal(sig, inat);
    const double fa[3] = {1.0 + sphi, 0.0, -(1.0 - sphi)}, ga[3] = {1.0 + spsi, 0.0, -(1.0 - spsi)};
    const std::array<double, 3> ka = correction(ga, nu);
    const auto dot = [](const double x[3], const std::array<double, 3> &y) {
        return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    };
    const double main = mohr(p.s[0], p.s[2], sphi, cphi, c);
    const double linear = main / (ss * dot(fa, ka) + h);
    // The stress change per unit multiplier is S k.
    const bool upper = p.s[0] - linear * ss * ka[0] < p.s[1] - linear * ss * ka[1];
    const bool lower = p.s[2] - linear * ss * ka[2] > p.s[1] - linear * ss * ka[1];
    if (!(linear > 0.0) || !(upper || lower)) return false;
    double fb[3], gb[3];
    if (upper) {
        fb[0] = 0.0, fb[1] = 1.0 + sphi, fb[2] = -(1.0 - sphi);
        gb[0] = 0.0, gb[1] = 1.0 + spsi, gb[2] = -(1.0 - spsi);
    } else {
        fb[0] = 1.0 + sphi, fb[1] = -(1.0 - sphi), fb[2] = 0.0;
        gb[0] = 1.0 + spsi, gb[1] = -(1.0 - spsi), gb[2] = 0.0;
    }
    const double other = upper ? mohr(p.s[1], p.s[2], sphi, cphi, c) : mohr(p.s[0], p.s[1], sphi, cphi, c);
    const std::array<double, 3> kb = correction(gb, nu);
    const double a11 = ss * dot(fa, ka) + h, a12 = ss * dot(fa, kb) + h;
    const double a21 = ss * dot(fb, ka) + h, a22 = ss * dot(fb, kb) + h;
    const double det = a11 * a22 - a12 * a21;
    if (!(det != 0.0)) return false;
    const double la = (main * a22 - a12 * other) / det, lb = (a11 * other - a21 * main) / det;
    if (!(la >= 0.0 && lb >= 0.0)) return false;
    Tensor strain;
    for (int i = 0; i < 3; ++i)
        for (int32_t k = 1; k <= 9; ++k) strain(k) += (la * ga[i] + lb * gb[i]) * p.d[i](k);
    write_inplane(strain, dg);
    multipliers = la + lb;
    return true;
}

} // namespace

void crit10(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t model, int32_t mode) {
    if (mode == 4) return;
    const bool hoek = model == 24;
    const double c = hoek ? 0.0 : vprop(4);
    const double phi = hoek ? 0.0 : vprop(5) * kDegree;
    const double psi = hoek ? 0.0 : vprop(6) * kDegree;
    const double sphi = std::sin(phi), cphi = std::cos(phi), spsi = std::sin(psi), cpsi = std::cos(psi);
    (void)cpsi;
    std::array<double, 3> sv{};
    Tensor d1, d2, d3;
    dersig(sig, sv, d1, d2, d3, 1);
    const double s1 = sv[0], s2 = sv[1], s3 = sv[2];

    double a1 = 1.0 + sphi, a3 = -(1.0 - sphi);
    double b1 = 1.0 + spsi, b3 = -(1.0 - spsi);

    if (mode == 5) {
        // Weighted mean of the gradients of the faces (s1, s3) and (s1, s2).
        double f12 = mohr(s1, s2, sphi, cphi, c);
        if (f12 < 0.0) f12 = 0.0;
        const double f13 = mohr(s1, s3, sphi, cphi, c);
        const Tensor df13 = combine(1.0 + sphi, d1, -(1.0 - sphi), d3);
        const Tensor df12 = combine(1.0 + sphi, d1, -(1.0 - sphi), d2);
        const Tensor dg13 = combine(1.0 + spsi, d1, -(1.0 - spsi), d3);
        const Tensor dg12 = combine(1.0 + spsi, d1, -(1.0 - spsi), d2);
        const double sum = f12 + f13;
        if (sum == 0.0) {
            // Both weights vanish: the main face alone.
            df = df13;
            dg = dg13;
        } else {
            df = combine(f13 / sum, df13, f12 / sum, df12);
            dg = combine(f13 / sum, dg13, f12 / sum, dg12);
        }
        return;
    }

    if (hoek) {
        const double sc = vprop(4), s = vprop(5), m = vprop(6);
        if (s1 != s3) {
            f = ((s1 - s3) / sc) * ((s1 - s3) / sc) - s + m * s1 / sc;
            a1 = b1 = m / sc + 2.0 * (s1 - s3) / (sc * sc);
            a3 = b3 = -2.0 * (s1 - s3) / (sc * sc);
        } else {
            f = m * s1 / sc - s;
            a1 = b1 = 1.0;
            a3 = b3 = -1.0;
        }
    } else {
        f = mohr(s1, s3, sphi, cphi, c);
    }
    if (mode == 0) return;
    pb = 0.0;

    const double e = vprop(2), nu = vprop(3);
    const double v = 1.0 - 2.0 * nu;
    const double w = sphi * spsi + v;
    const double ss = scale(vprop);
    if (hoek) {
        hoek_brown_return(vprop, std::array<double, 3>{s1, s2, s3}, d1, d2, d3, a1, a3, f, mode, df, dg, dlam);
        return;
    }
    const double t1 = s3 - s2 - f * b3 * v / (2.0 * w);
    const double t2 = f * b1 * v / (2.0 * w) + s2 - s1;

    if (sphi != 0.0) {
        const double ee = f / w;
        const double p23 = mohr(s2, s3, sphi, cphi, c) / w;
        const double dd = ((1.0 - sphi - spsi) * v + (2.0 * nu + 1.0) * sphi * spsi) / w;
        const double test1 = s1 - s3 -
                             ((2.0 * p23 - ee * dd) / (4.0 - dd * dd) * (1.0 - spsi) +
                              2.0 * (2.0 * ee - dd * p23) / (4.0 - dd * dd)) *
                                 v;
        if (test1 < 0.0) {
            const double p12 = mohr(s1, s2, sphi, cphi, c) / w;
            const double g = ((1.0 + sphi + spsi) * v + (2.0 * nu + 1.0) * sphi * spsi) / w;
            const double test2 = s1 - s2 -
                                 (2.0 * (2.0 * p12 - ee * g) / (4.0 - g * g) +
                                  (2.0 * ee - p12 * g) / (4.0 - g * g) * (1.0 + spsi)) *
                                     v;
            if (test2 < 0.0) {
                // Return to the apex: the plastic strain of the step is the
                // elastic strain from the apex point to the stress.
                const double sa = c * cphi / sphi;
                const double e1 = (s1 - sa - nu * (s2 + s3 - 2.0 * sa)) / e;
                const double e2 = (s2 - sa - nu * (s1 + s3 - 2.0 * sa)) / e;
                const double e3 = (s3 - sa - nu * (s1 + s2 - 2.0 * sa)) / e;
                df = combine3(e1, d1, e2, d2, e3, d3);
                dg = df;
                dlam = ss;
                return;
            }
        }
    }

    if (t2 < 0.0 && t1 < 0.0) {
        df = combine(a1, d1, a3, d3);
        dg = combine(b1, d1, b3, d3);
        if (mode != 8) {
            double r = 0.0;
            lambda(df, dg, vprop, r, 0.0);
            dlam = f * r;
        }
        return;
    }

    // Return to an edge: DG carries the plastic strain of the step.
    const double cq = f * v / (ss * w);
    if (t2 >= 0.0) {
        const double b = ((2.0 * nu + 1.0) * sphi * spsi + (1.0 - sphi - spsi) * v) / w;
        const double m1 = mohr(s2, s3, sphi, cphi, c) * v / (ss * w);
        const double vv = (2.0 * cq - b * m1) / (4.0 - b * b);
        const double m2 = (2.0 * m1 - b * cq) / (4.0 - b * b);
        const Tensor main = combine(b1, d1, b3, d3);
        const Tensor other = combine(1.0 + spsi, d2, -(1.0 - spsi), d3);
        dg = combine(vv, main, m2, other);
    } else {
        const double b = ((2.0 * nu + 1.0) * sphi * spsi + (1.0 + sphi + spsi) * v) / w;
        const double m1 = mohr(s1, s2, sphi, cphi, c) * v / (ss * w);
        const double vv = (2.0 * cq - b * m1) / (4.0 - b * b);
        const double m2 = (2.0 * m1 - b * cq) / (4.0 - b * b);
        const Tensor main = combine(b1, d1, b3, d3);
        const Tensor other = combine(1.0 + spsi, d1, -(1.0 - spsi), d2);
        dg = combine(vv, main, m2, other);
    }
    df = combine(a1, d1, a3, d3);
    dlam = ss;
}

namespace {

// The cohesion c(kappa) of models 21 to 23 and the modulus of their
// multiplier, -dF/dkappa = 2 cos(phi) dc/dkappa (kappa moves by lambda).
void hardened_cohesion(int32_t imod, FView<double> vprop, double kappa, double &c, double &h) {
    const double phi = vprop(5) * kDegree, a = vprop(7), b = vprop(8);
    double slope = 0.0;
    if (imod == 21) {
        c = a * kappa / 2.0 + b;
        slope = a / 2.0;
    } else if (imod == 22) {
        // Past the end of the range (A kappa + B below 0) the cohesion holds
        // its value at the end, 0, and the modulus is 0.
        const double root = std::sqrt(std::max(0.0, a * kappa + b));
        c = root / 2.0;
        slope = root > 0.0 ? a / (4.0 * root) : 0.0;
        if (gpla.word(3) == 1 && b == 0.0) slope = 0.0;
    } else {
        // Beyond the ellipse the cohesion holds its end value B/2.
        const double root = std::sqrt(std::max(0.0, a * a + b * b - (kappa - a) * (kappa - a)));
        c = (root + b) / 2.0;
        slope = root > 0.0 ? -(kappa - a) / (2.0 * root) : 0.0;
        if (gpla.word(3) == 1 && b == 0.0) slope = 0.0;
    }
    h = 2.0 * std::cos(phi) * slope;
}

} // namespace

bool crit21_edge(const Tensor &sig, FView<double> vprop, double pa, FView<int32_t> kprop, Tensor &df, Tensor &dg,
                 double &h) {
    const int32_t inat = kprop(2);
    const double phi = vprop(5) * kDegree, psi = vprop(6) * kDegree;
    const double s11 = sig(1, 1), s22 = sig(2, 2), szz = sig(3, 3);
    const double d = std::sqrt((s11 - s22) * (s11 - s22) + 4.0 * sig(1, 2) * sig(2, 1));
    const double sa = (s11 + s22) / 2.0 + d / 2.0, sb = (s11 + s22) / 2.0 - d / 2.0;
    const double rounding = 1e-7 * (std::abs(s11) + std::abs(s22) + std::abs(szz));
    const bool equal = inplane_equal(d, s11, s22, szz);
    const bool upper = inat != 1 && !equal && std::abs(szz - sa) <= rounding;
    const bool lower = inat != 1 && !equal && !upper && std::abs(szz - sb) <= rounding;
    if (!equal && !upper && !lower) return false;
    double c = 0.0, f = 0.0;
    hardened_cohesion(kprop(1), vprop, pa, c, h);
    df = Tensor{};
    dg = Tensor{};
    // In-plane stresses equal: the construction's gradients are already the
    // mean of the two faces through them (ca = cb = 1/2).
    const InPlane r = inplane(sig, phi, psi, c, inat, f, df, dg, true);
    if (equal) return true;
    // szz on sa (or sb): the face of szz and the in-plane face, halved.
    const double sphi = std::sin(phi), spsi = std::sin(psi);
    const double ca = (1.0 + (s11 - s22) / d) / 2.0, cb = (1.0 - (s11 - s22) / d) / 2.0;
    Tensor fo, go;
    const int32_t other = r.kase == 3 ? (upper ? 1 : 2) : 3;
    gradient_inplane(sig, other, sphi, ca, cb, d, fo);
    gradient_inplane(sig, other, spsi, ca, cb, d, go);
    df = combine(0.5, df, 0.5, fo);
    dg = combine(0.5, dg, 0.5, go);
    return true;
}

void crit21(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, FView<int32_t> kprop, int32_t mode) {
    if (mode == 4) return;
    const double phi = vprop(5) * kDegree, psi = vprop(6) * kDegree;
    const double kappa = pa;
    double c = 0.0, h = 0.0;
    hardened_cohesion(kprop(1), vprop, kappa, c, h);
    pb = h;
    inplane(sig, phi, psi, c, kprop(2), f, df, dg, mode != 0);
    if (mode == 0) return;
    double r = 0.0;
    lambda(df, dg, vprop, r, h);
    dlam = f * r;
    double multiplier = dlam / scale(vprop);
    // At an edge DG carries the step's plastic strain (DLAM = S) and kappa
    // grows by the multipliers of both faces.
    if (inplane_edge(sig, kprop(2), phi, psi, c, h, vprop(2), vprop(3), f, dg, multiplier)) dlam = scale(vprop);
    // The large-displacement module keeps kappa itself while it runs.  Only
    // a plastic call moves it: below the surface the multiplier is 0
    // (criter), and an elastic evaluation must not soften the point.
    if (gpla.word(1) == 0 && !(f <= 0.0)) pa = kappa + multiplier;
}

void crit25(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            FView<int32_t> kprop, int32_t mode) {
    if (mode == 4) return;
    const double z = pa;
    const double ez = vprop(2) + vprop(4) * z;
    const double nuz = vprop(3) + vprop(5) * z;
    const double cz = vprop(6) + vprop(7) * z;
    const double phiz = (vprop(8) + vprop(9) * z) * kDegree;
    const double psiz = (vprop(10) + vprop(11) * z) * kDegree;
    inplane(sig, phiz, psiz, cz, kprop(2), f, df, dg, mode != 0);
    if (mode == 0) return;
    // The multiplier on the moduli at the point's depth: lambda reads E and
    // nu alone, so a copy of the first reals takes them, and the group's
    // own reals stay untouched (points of one group may run side by side).
    double moduli[3] = {vprop(1), ez, nuz};
    double r = 0.0;
    lambda(df, dg, FView<double>(moduli, 3), r, 0.0);
    dlam = f * r;
    // At an edge DG carries the step's plastic strain: DLAM is the point's
    // 2G, by which corpla and the caller's plastic strain divide.
    double multipliers = 0.0;
    if (inplane_edge(sig, kprop(2), phiz, psiz, cz, 0.0, ez, nuz, f, dg, multipliers)) dlam = ez / (1.0 + nuz);
}

void crit50(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t inat, int32_t mode) {
    if (mode == 4) return;
    const double c = vprop(4), phi = vprop(5) * kDegree, psi = vprop(6) * kDegree;
    const InPlane r = inplane(sig, phi, psi, c, inat, f, df, dg, mode != 0);
    if (mode == 0) return;
    // g: the potential's value on the same pair of stresses.
    const double g = mohr(r.si, r.sj, std::sin(psi), std::cos(psi), c);
    const double ss = scale(vprop), nu = vprop(3);
    auto ccontract = [&](const Tensor &x, const Tensor &y) {
        const double trx = x(1, 1) + x(2, 2) + x(3, 3), try_ = y(1, 1) + y(2, 2) + y(3, 3);
        return ss * contract(x, y) + ss * nu / (1.0 - 2.0 * nu) * trx * try_;
    };
    // H50 = [(DG:C:DF) g - (DG:C:DG) F] / F, so that g r = S F/(DF:C:DG); at
    // F = 0 the interface sets DLAM to 0 and H50 is taken as 0.
    const double h50 = f != 0.0 ? (ccontract(dg, df) * g - ccontract(dg, dg) * f) / f : 0.0;
    double rr = 0.0;
    lambda(dg, dg, vprop, rr, h50);
    dlam = f != 0.0 ? g * rr : 0.0;
    pb = h50;
    df = dg;
}

void crit37(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t mode) {
    if (mode == 4) return;
    const double c = vprop(8), phi = vprop(9) * kDegree, psi = vprop(10) * kDegree;
    const double sphi = std::sin(phi), cphi = std::cos(phi), spsi = std::sin(psi);
    pb = 0.0;
    std::array<double, 3> sv{};
    Tensor d1, d2, d3;
    dersig(sig, sv, d1, d2, d3, 1);
    f = mohr(sv[0], sv[2], sphi, cphi, c);
    if (mode == 0) return;
    df = combine(1.0 + sphi, d1, -(1.0 - sphi), d3);
    dg = combine(1.0 + spsi, d1, -(1.0 - spsi), d3);
    double r = 0.0;
    lambdp(df, dg, vprop, r, 0.0);
    dlam = f * r;
}

void crit1z(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t model, int32_t inat, int32_t mode) {
    if (mode == 4) return;
    const int32_t at = model == 37 ? 8 : 4;
    const double c = vprop(at), phi = vprop(at + 1) * kDegree, psi = vprop(at + 2) * kDegree;
    const double sphi = std::sin(phi), cphi = std::cos(phi), spsi = std::sin(psi);
    // sigma_1 >= sigma_2 >= sigma_3 with sigma_zz placed as in the in-plane
    // construction; under plane strain only the in-plane pair counts.
    const Principal p = inplane_principal(sig, inat);
    const bool plane = inat == 1;
    f = mohr(p.s[0], p.s[2], sphi, cphi, c);
    if (mode == 0) return;
    pb = 0.0;
    write_inplane(combine(1.0 + sphi, p.d[0], -(1.0 - sphi), p.d[2]), df);
    write_inplane(combine(1.0 + spsi, p.d[0], -(1.0 - spsi), p.d[2]), dg);
    double r = 0.0;
    if (model == 37) {
        lambdp(df, dg, vprop, r, 0.0);
    } else {
        lambda(df, dg, vprop, r, 0.0);
    }
    dlam = f * r;
    if (model == 37 || plane || !(dlam > 0.0)) return;

    // Return point of the main face: each principal stress reduced by the
    // elastic effect of DLAM along the potential (1 + s_psi, 0, -(1 - s_psi)).
    const double e = vprop(2), nu = vprop(3);
    const double gmain[3] = {1.0 + spsi, 0.0, -(1.0 - spsi)};
    const std::array<double, 3> kmain = correction(gmain, nu);
    double target[3];
    for (int i = 0; i < 3; ++i) target[i] = p.s[i] - dlam * kmain[i];
    const bool cross12 = target[1] > target[0], cross23 = target[2] > target[1];
    if (!cross12 && !cross23) return;

    // Corner of the main face and its neighbour: two multipliers with both
    // faces satisfied; (1, 3) with (2, 3) on sigma_1 = sigma_2, with (1, 2) on
    // sigma_2 = sigma_3.
    const double fmain[3] = {1.0 + sphi, 0.0, -(1.0 - sphi)};
    double fother[3], gother[3];
    if (cross12) {
        fother[0] = 0.0, fother[1] = 1.0 + sphi, fother[2] = -(1.0 - sphi);
        gother[0] = 0.0, gother[1] = 1.0 + spsi, gother[2] = -(1.0 - spsi);
    } else {
        fother[0] = 1.0 + sphi, fother[1] = -(1.0 - sphi), fother[2] = 0.0;
        gother[0] = 1.0 + spsi, gother[1] = -(1.0 - spsi), gother[2] = 0.0;
    }
    const std::array<double, 3> kother = correction(gother, nu);
    auto dot = [](const double a[3], const std::array<double, 3> &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double a11 = dot(fmain, kmain), a12 = dot(fmain, kother);
    const double a21 = dot(fother, kmain), a22 = dot(fother, kother);
    const double r1 = f;
    const double r2 = fother[0] * p.s[0] + fother[1] * p.s[1] + fother[2] * p.s[2] - 2.0 * c * cphi;
    const double det = a11 * a22 - a12 * a21;
    bool apex = sphi > 0.0 && det == 0.0;
    if (det != 0.0) {
        const double l1 = (r1 * a22 - a12 * r2) / det, l2 = (a11 * r2 - a21 * r1) / det;
        for (int i = 0; i < 3; ++i) target[i] = p.s[i] - l1 * kmain[i] - l2 * kother[i];
        // Beyond the apex the corner point loses the order of the stresses.
        const bool ordered = cross12 ? target[0] >= target[2] : target[0] >= target[1];
        if (sphi > 0.0 && (l1 < 0.0 || l2 < 0.0 || !ordered)) apex = true;
    } else if (!apex) {
        return;
    }
    if (apex)
        for (double &t : target) t = c * cphi / sphi;
    const double ds[3] = {p.s[0] - target[0], p.s[1] - target[1], p.s[2] - target[2]};
    write_inplane(elastic_strain(ds, p, e, nu, scale(vprop) / dlam), dg);
}

void crit24d(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
             int32_t mode) {
    if (mode == 4) return;
    const double sc = vprop(4), s = vprop(5), m = vprop(6), spsi = std::sin(vprop(7) * kDegree);
    Principal p;
    {
        std::array<double, 3> sv{};
        dersig(sig, sv, p.d[0], p.d[1], p.d[2], 1);
        for (int i = 0; i < 3; ++i) p.s[i] = sv[static_cast<std::size_t>(i)];
    }
    const double a = p.s[0] - p.s[2];
    const double root2 = s * sc * sc - m * sc * p.s[0];
    // Beyond the tensile apex the root has no value: the stress is outside.
    f = root2 >= 0.0 ? a - std::sqrt(root2) : 1.0;
    if (mode == 0) return;
    pb = 0.0;
    const double e = vprop(2), nu = vprop(3);
    const double g[3] = {1.0 + spsi, 0.0, -(1.0 - spsi)};
    const std::array<double, 3> k = correction(g, nu);
    // Return point sigma - L k on the surface: (A - 2L)^2 = s sc^2 - m sc
    // (sigma_1 - L k1), the smaller root with A - 2L >= 0 (k1 - k3 = 2).
    const double qb = 4.0 * a + m * sc * k[0];
    const double qc = a * a - root2;
    const double disc = qb * qb - 16.0 * qc;
    double target[3];
    bool apex = true;
    if (disc >= 0.0) {
        const double l = (qb - std::sqrt(disc)) / 8.0;
        if (l >= 0.0 && a - 2.0 * l >= 0.0) {
            for (int i = 0; i < 3; ++i) target[i] = p.s[i] - l * k[i];
            apex = false;
        }
    }
    // Otherwise the apex sigma_1 = sigma_3 = s sc/m.
    if (apex)
        for (double &t : target) t = m != 0.0 ? s * sc / m : 0.0;
    const double ds[3] = {p.s[0] - target[0], p.s[1] - target[1], p.s[2] - target[2]};
    const double ss = scale(vprop);
    dg = elastic_strain(ds, p, e, nu, 1.0);
    if (root2 > 0.0) {
        df = combine(1.0 + m * sc / (2.0 * std::sqrt(root2)), p.d[0], -1.0, p.d[2]);
    } else {
        df = dg;
    }
    dlam = ss;
}

} // namespace voran
