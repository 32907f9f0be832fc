// Stiffness, local stresses and released forces of the interface elements of
// family 6, point by point, as a thin layer of thickness E between the faces.
//
// At a point of unit normal n, with the local axes (t, n) in 2D and (t1,
// t2, n) in 3D (repe06), the layer's strain in the local frame is taken from
// the displacement gradient G(c, d) = du_c / dx_d:
//   EN = n^T G n,   GT(t) = t^T (G + G^T) n,
// and the point's energy density is (KN EN^2 + KT sum_t GT(t)^2) / 2 with
// the normal stiffness KN = K and the shear stiffness KT = K / 2 (K the
// group's COERI), each switched off by law and point state.  The gradient
// is taken from two operators of calvl6 on the reference derivatives, mapped
// to x, y, z by the inverse Jacobian:
//   Bn  the derivatives across the layer, times sqrt(2),
//   Bt  the in-plane derivatives signed -1 on face 1 and +1 on face 2,
//       times sqrt(2/3),
// and the stiffness of a point is (Bn^T D Bn + Bt^T D Bt) w det J, w the
// point's weight (times EP in plane stress, times 2 pi r in axisymmetry).
//
// In axisymmetry a point on the axis weighs nothing (2 pi r = 0, as the
// solids' consistent share of its node): its normal stress is taken from
// the two other points of its element (sigloc).
//
// Local strain vector (the order of the local stresses): 2D (eps_tt,
// eps_nn, gamma_tn); 3D (eps_11, eps_22, eps_nn, gamma_12, gamma_2n,
// gamma_1n).  Local stresses: 2D (0, SN, T); 3D (0, 0, SN, 0, T2, T1), SN
// positive in tension.
#include "families/joints/family06.hpp"

#include "families/joints/interface_contact.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/newton_cotes.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The point's local axes (2D t, n; 3D t1, t2, n), inverse Jacobian
// jinv[d][r] = d xi_r / d x_d and Jacobian determinant.
struct PointGeometry {
    int32_t ndim = 0;
    double axis[3][3] = {};
    double jinv[3][3] = {};
    double det = 0.0;
};

PointGeometry point_geometry(const InterfaceElement &e, int32_t k) {
    PointGeometry p;
    const int32_t ndim = e.ndim;
    p.ndim = ndim;
    const FView<double> n = e.normals.at(int64_t{k - 1} * ndim + 1);
    if (ndim == 2) {
        p.axis[0][0] = n(2);
        p.axis[0][1] = -n(1);
        p.axis[1][0] = n(1);
        p.axis[1][1] = n(2);
    } else {
        std::array<double, 9> frame{};
        repe06(n, FView<double>(frame.data(), 9));
        for (int32_t a = 0; a < 3; ++a)
            for (int32_t d = 0; d < 3; ++d) p.axis[a][d] = frame[static_cast<std::size_t>(3 * a + d)];
    }
    std::array<double, 9> inverse{};
    jacmec(FView<double>(inverse.data(), 9), e.derivatives(k), e.x, p.det, 1, ndim, e.nnode);
    for (int32_t d = 0; d < ndim; ++d)
        for (int32_t r = 0; r < ndim; ++r) p.jinv[d][r] = inverse[static_cast<std::size_t>(d + ndim * r)];
    return p;
}

// -1 for the nodes of face 1, +1 for those of face 2.
double face_sign(InterfaceShape shape, int32_t node) {
    switch (shape) {
    case InterfaceShape::Q6: return node == 1 || node == 2 || node == 5 ? -1.0 : 1.0;
    case InterfaceShape::P12: return node <= 3 || (node >= 7 && node <= 9) ? -1.0 : 1.0;
    case InterfaceShape::H16: return node <= 4 || (node >= 9 && node <= 12) ? -1.0 : 1.0;
    }
    return 1.0;
}

// The gradient operator B (NDIM^2 x IDLE by columns) of point k in the
// reference directions: row (c - 1) NDIM + d is the derivative of
// component c along direction d, column (node - 1) NDIM + c.
//   opt 1: the across-thickness row (d = NDIM), times sqrt(2) when flag is
//          not 0;
//   opt 2: the in-plane rows (d < NDIM), face-signed, times sqrt(2/3).
void calvl6(const InterfaceElement &e, int32_t k, int32_t opt, int32_t flag, FArray<double> &b) {
    const int32_t ndim = e.ndim, ndim2 = ndim * ndim;
    b.fill(0.0);
    const FView<double> g = e.derivatives(k);
    const InterfaceShape shape = interface_shape(e.type);
    const double m = flag != 0 ? 1.4142135623730951 : 1.0;
    for (int32_t node = 1; node <= e.nnode; ++node) {
        const auto deriv = [&](int32_t d) { return g(int64_t{node - 1} * ndim + d); };
        for (int32_t c = 1; c <= ndim; ++c) {
            const int64_t column = int64_t{node - 1} * ndim + c;
            const int64_t top = (column - 1) * ndim2 + (c - 1) * ndim;
            if (opt == 1) {
                b(top + ndim) = m * deriv(ndim);
            } else {
                for (int32_t d = 1; d < ndim; ++d) b(top + d) = 0.816496580927726 * face_sign(shape, node) * deriv(d);
            }
        }
    }
}

// S (NC x IDLE by columns): the local strains of each column of B, its
// reference gradient mapped to x, y, z by the inverse Jacobian.
void local_strains(const PointGeometry &p, const FArray<double> &b, int32_t idle, FArray<double> &s) {
    const int32_t ndim = p.ndim, ndim2 = ndim * ndim, nc = ndim == 2 ? 3 : 6;
    // Local strain c is f a_i^T eps a_j for the axis pair (i, j), f = 2 for
    // the engineering shears.
    struct Pair {
        int32_t i, j;
        double f;
    };
    static constexpr Pair k2[3] = {{0, 0, 1.0}, {1, 1, 1.0}, {0, 1, 2.0}};
    static constexpr Pair k3[6] = {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}, {0, 1, 2.0}, {1, 2, 2.0}, {0, 2, 2.0}};
    const Pair *pairs = ndim == 2 ? k2 : k3;
    for (int32_t col = 1; col <= idle; ++col) {
        const int64_t base = int64_t{col - 1} * ndim2;
        double gx[3][3] = {};
        for (int32_t c = 0; c < ndim; ++c)
            for (int32_t d = 0; d < ndim; ++d)
                for (int32_t r = 0; r < ndim; ++r) gx[c][d] += p.jinv[d][r] * b(base + c * ndim + r + 1);
        for (int32_t q = 0; q < nc; ++q) {
            const Pair &pr = pairs[q];
            double v = 0.0;
            for (int32_t c = 0; c < ndim; ++c)
                for (int32_t d = 0; d < ndim; ++d)
                    v += p.axis[pr.i][c] * 0.5 * (gx[c][d] + gx[d][c]) * p.axis[pr.j][d];
            s(int64_t{col - 1} * nc + q + 1) = pr.f * v;
        }
    }
}

// Moduli of the local strains: kn for EN, kt for the shears GT(t), 0 for
// the others.
std::array<double, 6> local_moduli(int32_t ndim, double kn, double kt) {
    if (ndim == 2) return {0.0, kn, kt, 0.0, 0.0, 0.0};
    return {0.0, 0.0, kn, 0.0, kt, kt};
}

// Which points a stiffness takes, with the sign of their weight and whether
// their normal and shear stiffness stay.
struct PointTerms {
    bool taken = false;
    double sign = 1.0;
    bool normal = true, shear = true;
};

PointTerms stiffness_terms(int32_t s, int32_t ndim, int32_t imod, int32_t icod) {
    PointTerms t;
    const bool prob = modex.keyword == "PROB";
    if (!prob) {
        if (ndim == 2 && imod == 1) s = 1;
        t.taken = s >= 1;
        t.shear = !(s >= 3 && s <= 6);
        return t;
    }
    const int32_t f = frep.read_unit;
    if (icod == 22) {
        t.taken = !(s == 0 || s == 1 || s == 3 || (ndim == 2 && s == 4));
        if (s < 0 || s == 5 || (ndim == 2 && s == 6)) t.sign = -1.0;
    } else if (f == 0 || (ndim == 2 && imod == 1)) {
        s = 1;
        t.taken = true;
    } else {
        t.taken = s != 0;
        if (s < 0) t.sign = -1.0;
    }
    if (ndim == 2) {
        t.normal = s < 5;
        t.shear = !(s == -4 || s == -3 || (f != 0 && (s == 3 || s == 4)));
    } else {
        t.normal = !(s == 5 || s == 7);
        t.shear = !(s == -3 || (f != 0 && s == 3));
    }
    return t;
}

int32_t state_of(int32_t k) { return tact2.word(2 + k); }

} // namespace

double sliding_dilation(const InterfaceElement &e, int32_t state) {
    const int32_t imod = e.kprop(1);
    if (e.ndim != 2 || (imod != 2 && imod != 4) || modex.keyword == "PROB") return 0.0;
    const double tanpsi = std::tan(e.vprop(5));
    if (state == jproc::sliding || state == jproc::starting_to_slide) return tanpsi;
    if (state == jproc::sliding_back || state == jproc::starting_back) return -tanpsi;
    return 0.0;
}

namespace {

// The radius factor of a 2D point in axisymmetry: 2 pi r at xi.
double mean_radius(FView<double> x, double xi) {
    const auto r = [&](int32_t n) { return x(2 * n - 1); };
    return xi * (xi + 1.0) / 4.0 * (r(2) + r(3)) - xi * (1.0 - xi) / 4.0 * (r(1) + r(4)) +
           (1.0 - xi * xi) / 2.0 * (r(5) + r(6));
}
double face1_radius(FView<double> x, double xi) {
    const auto r = [&](int32_t n) { return x(2 * n - 1); };
    return xi * (xi + 1.0) / 2.0 * r(2) - xi * (1.0 - xi) / 2.0 * r(1) + (1.0 + xi) * (1.0 - xi) * r(5);
}

} // namespace

int32_t axis_far_point(const InterfaceElement &e, int32_t k) {
    if (e.ndim != 2 || e.kprop(2) != 2 || (k != 1 && k != 3) || e.npg != 3) return 0;
    const InterfaceShape shape = interface_shape(e.type);
    double largest = 0.0;
    for (int32_t n = 1; n <= e.nnode; ++n) largest = std::max(largest, std::fabs(e.x(2 * n - 1)));
    const double limit = largest * 9.999999747378752e-06;
    const bool on_axis = std::fabs(e.x(2 * lower_node(shape, k) - 1)) <= limit &&
                         std::fabs(e.x(2 * upper_node(shape, k) - 1)) <= limit;
    return on_axis && largest > 0.0 ? 4 - k : 0;
}

void rig6(InterfaceElement &e, FView<double> ke, int32_t idle, int32_t icod) {
    const int32_t ndim = e.ndim, imod = e.kprop(1), inat = e.kprop(2), nc = ndim == 2 ? 3 : 6;
    const double k = e.vprop(1);
    FArray<double> xi(5), wr(5);
    if (ndim == 2 && inat == 2) {
        // Radii below 1e-5 (single precision) of the largest are the axis.
        cotes(e.npg, xi.view(), wr.view());
        const double xm = std::max({e.x(1), e.x(3), e.x(5)});
        for (int32_t n = 1; n <= 3; ++n)
            if (std::fabs(e.x(2 * n - 1)) < std::fabs(xm) * 9.999999747378752e-06) e.x(2 * n - 1) = 0.0;
    }
    coor06(e.x, e.normals, e.nodes, inat, ndim, e.type);

    FArray<double> b(int64_t{ndim} * ndim * idle), s(int64_t{nc} * idle);
    for (int32_t p = 1; p <= e.npg; ++p) {
        const PointTerms t = stiffness_terms(state_of(p), ndim, imod, icod);
        if (!t.taken) continue;
        double wk = t.sign * e.weight(p);
        if (ndim == 2 && inat == 3) wk *= e.vprop2(1);
        if (ndim == 2 && inat == 2) wk *= kTwoPi * mean_radius(e.x, xi(p));
        const PointGeometry g = point_geometry(e, p);
        wk *= g.det;
        const double kn = t.normal ? k * wk : 0.0;
        const double kt = t.shear && imod != 3 ? k / 2.0 * wk : 0.0;
        const std::array<double, 6> moduli = local_moduli(ndim, kn, kt);
        const double dilation = sliding_dilation(e, state_of(p));
        for (int32_t opt = 1; opt <= 2; ++opt) {
            calvl6(e, p, opt, 1, b);
            local_strains(g, b, idle, s);
            // A dilatant point sliding in 2D: its normal stiffness holds the
            // normal strain less the opening its slip asks for,
            // EN - dilation GT.
            if (dilation != 0.0)
                for (int32_t j = 1; j <= idle; ++j) s(int64_t{j - 1} * nc + 2) -= dilation * s(int64_t{j - 1} * nc + 3);
            for (int32_t j = 1; j <= idle; ++j)
                for (int32_t i = 1; i <= j; ++i) {
                    double sum = 0.0;
                    for (int32_t q = 0; q < nc; ++q)
                        sum += moduli[static_cast<std::size_t>(q)] * s(int64_t{i - 1} * nc + q + 1) *
                               s(int64_t{j - 1} * nc + q + 1);
                    ke(int64_t{j - 1} * idle + i) += sum;
                }
        }
    }
}

void sigloc(const InterfaceElement &e, FView<double> u, int32_t k, FView<double> sig) {
    const int32_t ndim = e.ndim, imod = e.kprop(1), nc = ndim == 2 ? 3 : 6;
    const int32_t idle = ndim * e.nnode, s = state_of(k);
    const double coeri = e.vprop(1);
    double kn = 0.0, kt = 0.0;
    if (imod == 3) {
        kn = coeri;
    } else if (coeri > 0.0) {
        kn = coeri;
        const bool sliding = ndim == 2 ? (s == 3 || s == 4) : s == 3;
        kt = sliding ? 0.0 : coeri / 2.0;
    }
    const std::array<double, 6> moduli = local_moduli(ndim, kn, kt);
    FArray<double> b(int64_t{ndim} * ndim * idle), strains(int64_t{nc} * idle);
    // The local strains of point j from U.
    const auto strain_at = [&](int32_t j) {
        const PointGeometry g = point_geometry(e, j);
        calvl6(e, j, 1, 0, b);
        local_strains(g, b, idle, strains);
        std::array<double, 6> v{};
        for (int32_t q = 1; q <= nc; ++q)
            for (int32_t i = 1; i <= idle; ++i) v[size_t(q - 1)] += strains(int64_t{i - 1} * nc + q) * u(i);
        return v;
    };
    std::array<double, 6> strain = strain_at(k);
    const int32_t far = axis_far_point(e, k);
    if (far != 0) {
        // A point on the axis stands for no part of the ring (its weight
        // 2 pi r is nil, as the solids' consistent share of its node is),
        // so that nothing holds its node pair and its own normal strain is
        // no measure of the contact.  The normal strain of the interface
        // there is even in r: extended from the element's two other points
        // (at radii rm and rf, both in contact) as a + b r^2.
        const auto radius = [&](int32_t j) {
            const InterfaceShape shape = interface_shape(e.type);
            return (e.x(2 * lower_node(shape, j) - 1) + e.x(2 * upper_node(shape, j) - 1)) / 2.0;
        };
        const double rm = radius(2), rf = radius(far), em = strain_at(2)[1], ef = strain_at(far)[1];
        strain[1] = (em * rf * rf - ef * rm * rm) / (rf * rf - rm * rm);
    }
    // A dilatant point sliding in 2D, as its stiffness has it.
    if (imod != 3) strain[1] -= sliding_dilation(e, s) * strain[2];
    for (int32_t q = 1; q <= nc; ++q) sig(q) = moduli[static_cast<std::size_t>(q - 1)] * strain[size_t(q - 1)];
}

void force6(const InterfaceElement &e, FView<double> sigma, FView<double> f) {
    const int32_t ndim = e.ndim, inat = e.kprop(2), nc = ndim == 2 ? 3 : 6;
    const int32_t idle = ndim * e.nnode;
    FArray<double> b(int64_t{ndim} * ndim * idle), strains(int64_t{nc} * idle);
    for (int32_t k = 1; k <= e.npg; ++k) {
        const int32_t s = state_of(k);
        if (s == 0 || s == 1 || s == 2 || s == 7 || s == 8) continue;
        double wk = e.weight(k);
        if (inat == 3) wk *= e.vprop2(1);
        if (inat == 2) wk *= kTwoPi * face1_radius(e.x, xsi[static_cast<std::size_t>(k - 1)]);
        const PointGeometry g = point_geometry(e, k);
        // The operator of the stresses is that of sigloc, times 2 w det J
        // (the layer's integration across its thickness).
        calvl6(e, k, 1, 0, b);
        local_strains(g, b, idle, strains);
        const double factor = 2.0 * wk * g.det;
        const FView<double> point = sigma.at(int64_t{k - 1} * 2 * ndim + 1);
        for (int32_t j = 1; j <= idle; ++j) {
            double v = 0.0;
            for (int32_t q = 1; q <= nc; ++q) v += point(q) * strains(int64_t{j - 1} * nc + q);
            f(j) += factor * v;
        }
    }
}

void interface_forces(const InterfaceElement &e, FView<double> sigma, FView<double> f) {
    const int32_t ndim = e.ndim, inat = ndim == 2 ? e.kprop(2) : 0, nc = ndim == 2 ? 3 : 6;
    const int32_t idle = ndim * e.nnode;
    FArray<double> xi(5), wr(5);
    if (ndim == 2 && inat == 2) cotes(e.npg, xi.view(), wr.view());
    FArray<double> b(int64_t{ndim} * ndim * idle), strains(int64_t{nc} * idle);
    for (int32_t k = 1; k <= e.npg; ++k) {
        // The weights of rig6, so that the forces of elastic stresses are
        // those of its stiffness across the layer.
        double wk = e.weight(k);
        if (ndim == 2 && inat == 3) wk *= e.vprop2(1);
        if (ndim == 2 && inat == 2) wk *= kTwoPi * mean_radius(e.x, xi(k));
        const PointGeometry g = point_geometry(e, k);
        calvl6(e, k, 1, 0, b);
        local_strains(g, b, idle, strains);
        const double factor = 2.0 * wk * g.det;
        const FView<double> point = sigma.at(int64_t{k - 1} * 2 * ndim + 1);
        for (int32_t j = 1; j <= idle; ++j) {
            double v = 0.0;
            for (int32_t q = 1; q <= nc; ++q) v += point(q) * strains(int64_t{j - 1} * nc + q);
            f(j) += factor * v;
        }
    }
}

} // namespace voran
