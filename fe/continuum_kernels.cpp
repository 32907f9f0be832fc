// Continuum element kernels.
//
// Real derivatives at a point: dN/dx = Jinv dN/dxi, J(i, j) = sum_k
// dN_k/dxi_i x_j (jac gives Jinv by columns).
#include "fe/continuum_kernels.hpp"

#include "fe/element_matrices.hpp"
#include "fe/shapes/jacobian.hpp"

#include <cmath>
#include <vector>

namespace voran {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Real derivatives g(i, k) (NDIM x INEL by columns) from the reference
// derivatives d of one point and Jinv.
template <int ND> void real_derivatives_of(const double *vinv, FView<double> d, int32_t inel, double *g) {
    // ND is a compile-time constant, so both inner loops have a fixed length and can be unrolled.
    // vinv and g are indexed from 0, the view d from 1.
    for (int32_t k = 0; k < inel; ++k)
#pragma GCC unroll 3
        for (int32_t i = 0; i < ND; ++i) {
            double s = 0.0;
#pragma GCC unroll 3
            for (int32_t a = 0; a < ND; ++a) s += vinv[i + a * ND] * d(1 + a + k * ND);
            g[i + k * ND] = s;
        }
}

void real_derivatives(const double *vinv, FView<double> d, int32_t ndim, int32_t inel, std::vector<double> &g) {
    // assign resizes g on each call, so callers can keep one vector across points and change
    // neither its size nor its contents beforehand.
    g.assign(static_cast<std::size_t>(ndim) * inel, 0.0);
    if (ndim == 3) return real_derivatives_of<3>(vinv, d, inel, g.data());
    if (ndim == 2) return real_derivatives_of<2>(vinv, d, inel, g.data());
    for (int32_t k = 0; k < inel; ++k)
        for (int32_t i = 0; i < ndim; ++i) {
            double s = 0.0;
            for (int32_t a = 0; a < ndim; ++a) s += vinv[i + a * ndim] * d(1 + a + k * ndim);
            g[i + k * ndim] = s;
        }
}

// vfe(a, i) -= c sum over k of S(k, i) g(k, a), a node and i a component.
template <int ND> void subtract_forces(FView<double> vfe, const double *s, const double *g, double c, int32_t inel) {
    // Contributions are subtracted from what vfe holds, so the caller must clear it before the
    // first point.
    for (int32_t a = 1; a <= inel; ++a)
#pragma GCC unroll 3
        for (int32_t i = 1; i <= ND; ++i) {
            double v = 0.0;
#pragma GCC unroll 3
            for (int32_t k = 1; k <= ND; ++k) v += s[(k - 1) + (i - 1) * ND] * g[(k - 1) + (a - 1) * ND];
            vfe(int64_t(a - 1) * ND + i) -= c * v;
        }
}

// T1 = f Jinv^T E Jinv, E an ndim x ndim block by columns.
void transformed_block(const double *vinv, const double *e, int32_t ndim, double f, double *t1) {
    // Forming E Jinv first and then multiplying by Jinv^T takes two triple loops instead of a
    // fourfold one. The buffer holds at most a 3 x 3 block.
    double ej[9];
    for (int32_t r = 0; r < ndim; ++r)
        for (int32_t c = 0; c < ndim; ++c) {
            double s = 0.0;
            for (int32_t b = 0; b < ndim; ++b) s += e[r + b * ndim] * vinv[b + c * ndim];
            ej[r + c * ndim] = s;
        }
    for (int32_t r = 0; r < ndim; ++r)
        for (int32_t c = 0; c < ndim; ++c) {
            double s = 0.0;
            for (int32_t a = 0; a < ndim; ++a) s += vinv[a + r * ndim] * ej[a + c * ndim];
            t1[r + c * ndim] = f * s;
        }
}

// sum_{r,c} g_b(r) T(r, c) g_a(c) for derivative columns g_b and g_a.
double contract(const double *gb, const double *t, const double *ga, int32_t ndim) {
    double s = 0.0;
    for (int32_t r = 0; r < ndim; ++r)
        for (int32_t c = 0; c < ndim; ++c) s += gb[r] * t[r + c * ndim] * ga[c];
    return s;
}

} // namespace

void rigaxi(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> /*vdd*/, FView<double> egrad, int32_t /*flag*/, int32_t ndle,
            int32_t stride, int32_t inel, int32_t npg, const Asse &asse_rec, int32_t icod) {
    // The symmetry choice comes from the record passed in, whereas rigis2 reads the global asse.
    const bool sym = asse_rec.nsym == 0;
    auto K = [&](int32_t r, int32_t c) -> double & { return vke(r + int64_t(c - 1) * ndle); };
    for (int64_t i = 1; i <= int64_t(ndle) * ndle; ++i) vke(i) = 0.0;
    std::vector<double> g, tb(static_cast<std::size_t>(inel) * inel), s(inel);
    double vinv[4];
    for (int32_t p = 1; p <= npg; ++p) {
        FView<double> d = vdn.at(1 + int64_t(p - 1) * 2 * inel);
        double det = 0.0;
        jac(FView<double>(vinv, 4), d, vcore, det, 1, 2, inel);
        const double coef = w(p) * det * kTwoPi;
        const int64_t n0 = int64_t(p - 1) * inel;
        double r = 0.0;
        for (int32_t k = 1; k <= inel; ++k) r += vn(n0 + k) * vcore(1 + int64_t(k - 1) * 2);
        // Two weights are kept: coefr carries the radius for gradient-gradient terms, while coef
        // omits it for terms where the 1 / r of the hoop strain cancels it.
        const double coefr = coef * r;
        const int64_t e0 = int64_t(p - 1) * stride; // E position q at egrad(e0 + q)
        auto E = [&](int32_t q) { return egrad(e0 + q); };
        real_derivatives(vinv, d, 2, inel, g);
        // Hoop terms of block (1,1): s_a N_b + s_b N_a.
        for (int32_t a = 1; a <= inel; ++a) {
            const double na = vn(n0 + a);
            // The hoop-hoop stiffness N_a N_b E(25) / r is symmetric and reaches K twice, through
            // s_a N_b and s_b N_a, so each share takes 0.5. The division requires r to be non-zero
            // at the integration point.
            s[a - 1] = coef * (g[2 * (a - 1)] * E(21) + g[2 * (a - 1) + 1] * E(22) + 0.0 * E(23) + 0.0 * E(24) +
                               0.5 * na / r * E(25));
        }
        for (int32_t a = 1; a <= inel; ++a) {
            if (sym) {
                // Together the two loops add s_a N_b + s_b N_a to the upper triangle. Both include
                // b = a on purpose: the diagonal needs 2 s_a N_a.
                for (int32_t b = a; b <= inel; ++b) K(a, b) += s[a - 1] * vn(n0 + b);
                for (int32_t b = 1; b <= a; ++b) K(b, a) += s[a - 1] * vn(n0 + b);
            } else {
                for (int32_t b = 1; b <= inel; ++b) {
                    K(a, b) += s[a - 1] * vn(n0 + b);
                    K(b, a) += s[a - 1] * vn(n0 + b);
                }
            }
        }
        for (int32_t I = 1; I <= 2; ++I) {
            for (int32_t J = sym ? I : 1; J <= 2; ++J) {
                double blk[4], t1[4];
                // Blocks hold four values each in the order (1,1), (1,2), (2,1), (2,2): I = 2, J =
                // 1 gives 2 * 4 + 1 = 9.
                const int32_t first = (2 * I + J - 3) * 4 + 1;
                for (int q = 0; q < 4; ++q) blk[q] = E(first + q);
                transformed_block(vinv, blk, 2, coefr, t1);
                // T(b, a) = grad N_b . E_IJ grad N_a (reference derivatives
                // through T1, as B^T (Jinv^T E Jinv) B).
                for (int32_t a = 1; a <= inel; ++a)
                    for (int32_t b = 1; b <= inel; ++b) {
                        double v = 0.0;
                        for (int32_t rr = 0; rr < 2; ++rr)
                            for (int32_t cc = 0; cc < 2; ++cc)
                                v += d(1 + rr + (b - 1) * 2) * t1[rr + cc * 2] * d(1 + cc + (a - 1) * 2);
                        tb[(b - 1) + (a - 1) * inel] = v;
                    }
                if (I == J) {
                    for (int32_t a = 1; a <= inel; ++a)
                        for (int32_t b = 1; b <= (sym ? a : inel); ++b)
                            K((I - 1) * inel + b, (J - 1) * inel + a) += tb[(b - 1) + (a - 1) * inel];
                    continue;
                }
                for (int32_t a = 1; a <= inel; ++a)
                    for (int32_t b = 1; b <= inel; ++b) {
                        double &t = tb[(b - 1) + (a - 1) * inel];
                        // Off-diagonal blocks also couple the hoop strain of the radial
                        // displacement with the gradient of the axial one. The radial node is the
                        // row b in block (1,2) and the column a in block (2,1), so N and g swap
                        // nodes; coef applies because r cancels.
                        if (I == 1)
                            t += coef * vn(n0 + b) * (E(19) * g[2 * (a - 1)] + E(20) * g[2 * (a - 1) + 1]);
                        else
                            t += coef * vn(n0 + a) * (E(19) * g[2 * (b - 1)] + E(20) * g[2 * (b - 1) + 1]);
                        K((I - 1) * inel + b, (J - 1) * inel + a) += t;
                    }
            }
        }
    }
    // Nodes on the axis: no radial displacement there.
    const double axis = static_cast<double>(1.0e-10f);
    // This runs after all points are summed, or later points would refill the cleared terms. With
    // component-major order, unknown i is the radial displacement of node i. The diagonal term
    // becomes zero too.
    for (int32_t i = 1; i <= inel; ++i) {
        if (vcore(1 + int64_t(i - 1) * 2) > axis) continue;
        for (int32_t k = 1; k <= ndle; ++k) {
            K(i, k) = 0.0;
            K(k, i) = 0.0;
        }
    }
    // The combined matrix of option 24: the mass routine reorders kloce.
    if (icod == 24) return;
    kloce_component_major(kloce, 2, inel, ndle);
}

void rigis2(FView<double> vke, FView<double> vcore, FView<double> /*unused*/, FView<double> vdn, FView<double> vdd,
            FView<double> eblocks, int32_t inel, int32_t ndle, int32_t ndim) {
    auto K = [&](int32_t r, int32_t c) -> double & { return vke(r + int64_t(c - 1) * ndle); };
    for (int64_t i = 1; i <= int64_t(ndle) * ndle; ++i) vke(i) = 0.0;
    double vinv[9], det = 0.0;
    // det and vinv of the first point stand for the whole element. No weights are read, so the
    // pair table vdd must already include them.
    jac(FView<double>(vinv, 9), vdn, vcore, det, 1, ndim, inel);
    const int32_t n2 = ndim * ndim;
    const bool sym = asse.nsym == 0;
    for (int32_t I = 1; I <= ndim; ++I)
        for (int32_t J = 1; J <= ndim; ++J) {
            double blk[9], t1[9];
            // Blocks follow each other with J running fastest: in 3D, I = 2, J = 1 starts at 3 * 9
            // + 1 = 28.
            const int64_t first = int64_t((I - 1) * ndim + J - 1) * n2 + 1;
            for (int32_t q = 0; q < n2; ++q) blk[q] = eblocks(first + q);
            transformed_block(vinv, blk, ndim, det, t1);
            // Entry-by-entry product with the pair table P_jk (j <= k) at
            // k(k - 1)/2 + j, NDIM^2 values each.
            auto pair_sum = [&](int32_t j, int32_t k) {
                // Example: j = 2, k = 3 in 2D gives (3 + 1) * 4 = 16, so the pair occupies vdd(17)
                // to vdd(20).
                const int64_t base = (int64_t(k) * (k - 1) / 2 + j - 1) * n2;
                double v = 0.0;
                for (int32_t q = 0; q < n2; ++q) v += t1[q] * vdd(base + 1 + q);
                return v;
            };
            for (int32_t a = 1; a <= inel; ++a)
                for (int32_t b = 1; b <= (sym ? a : inel); ++b) {
                    const int32_t row = (I - 1) * inel + a, col = (J - 1) * inel + b;
                    const double v = b <= a ? pair_sum(b, a) : pair_sum(a, b);
                    K(row, col) += v;
                    if (sym && col < row) K(col, row) = v;
                }
        }
    // The copy must come last: it replaces the diagonal blocks computed above for I > 1, so their
    // own elasticity has no effect on the result in 2D and 3D.
    if (ndim == 2 || ndim == 3)
        for (int32_t I = 2; I <= ndim; ++I)
            for (int32_t c = 1; c <= inel; ++c)
                for (int32_t r = 1; r <= inel; ++r) K((I - 1) * inel + r, (I - 1) * inel + c) = K(r, c);
}

void rgmbq4(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vdn,
            FView<double> vdd, FView<double> egrad, int32_t idist, int32_t inel, int32_t &ndle, int32_t npg,
            int32_t stride, int32_t icod) {
    ndle = 8;
    // These are the shear positions in the four 2 x 2 blocks stored by columns: 4 is (2,2) of
    // block (1,1), 6 is (2,1) of block (1,2), 11 is (1,2) of block (2,1) and 13 is (1,1) of block
    // (2,2).
    static constexpr int kShear[4] = {4, 6, 11, 13};
    auto E = [&](int32_t p, int32_t q) -> double & { return egrad(int64_t(p - 1) * stride + q); };
    // The average has to be taken before the loop below zeroes entry 4. Points 1 to 4 are read
    // whatever npg is.
    const double gavg = 0.25 * (E(1, 4) + E(2, 4) + E(3, 4) + E(4, 4));
    for (int32_t p = 1; p <= npg; ++p)
        for (int q : kShear) E(p, q) = 0.0;
    // A local record with nsym 0 requests the symmetric form, whatever the global asse says; the
    // shear part below likewise adds to the upper triangle only.
    Asse sym_asse;
    sym_asse.nsym = 0;
    Rgdt code;
    code.icod = icod;
    rigiso(vke, vcore, kloce, w, vdn, vdd, egrad, idist, ndle, 2, stride, inel, npg, sym_asse, code);
    // Point 1 is reduced to a shear-only elasticity for the centre evaluation, which must wait
    // until rigiso has used its normal terms. On return those terms of point 1 are gone, and every
    // point carries the averaged shear modulus.
    for (int32_t q = 1; q <= 16; ++q) E(1, q) = 0.0;
    for (int32_t p = 1; p <= npg; ++p)
        for (int q : kShear) E(p, q) = gavg;
    // Derivatives of the four shape functions at the element centre.
    double dc[8] = {-0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25};
    double vinv[4], det = 0.0;
    jac(FView<double>(vinv, 4), FView<double>(dc, 8), vcore, det, 1, 2, 4);
    // A single centre point carries the full area of the reference square, 2 x 2 = 4, as its
    // weight.
    const double factor = 4.0 * det;
    auto K = [&](int32_t r, int32_t c) -> double & { return vke(r + int64_t(c - 1) * ndle); };
    for (int32_t I = 1; I <= 2; ++I)
        for (int32_t J = 1; J <= 2; ++J) {
            double blk[4], t1[4];
            const int32_t first = ((I - 1) * 2 + J - 1) * 4 + 1;
            for (int q = 0; q < 4; ++q) blk[q] = E(1, first + q);
            transformed_block(vinv, blk, 2, factor, t1);
            for (int32_t a = 1; a <= 4; ++a)
                for (int32_t b = a; b <= 4; ++b) {
                    const double t = contract(dc + 2 * (a - 1), t1, dc + 2 * (b - 1), 2);
                    // With b >= a, the (1,2) pass fills one half of the upper block and the (2,1)
                    // pass, transposed, fills the other. The strict a < b there keeps the a = b
                    // entries from being added twice.
                    if (I <= J)
                        K((I - 1) * inel + a, (J - 1) * inel + b) += t;
                    else if (a < b)
                        K((J - 1) * inel + b, (I - 1) * inel + a) += t;
                }
        }
}

namespace {

// Shared body of sigiso and sigaxi.
void internal_forces(FView<double> vfe, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
                     FView<double> sig, int32_t ndle, int32_t ndim, int32_t stride, int32_t ncomp, int32_t inel,
                     int32_t npg, bool axi) {
    for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 0.0;
    // The tables map each entry of the full symmetric stress matrix to its position in the stress
    // vector: in 3D, entry (1,3) is component 6, xz.
    static constexpr int kTable2[4] = {1, 3, 3, 2};
    static constexpr int kTable3[9] = {1, 4, 6, 4, 2, 5, 6, 5, 3};
    // st has six slots, so further components are ignored and any not supplied stay zero.
    const int32_t nread = ncomp < 6 ? ncomp : 6;
    std::vector<double> g;
    double vinv[9];
    for (int32_t p = 1; p <= npg; ++p) {
        const int64_t n0 = int64_t(p - 1) * inel;
        double st[6] = {0, 0, 0, 0, 0, 0};
        for (int32_t k = 1; k <= nread; ++k) {
            // Stride 0 means nodal stresses here, not one value shared by all points: each
            // component is interpolated from the nodes to point p.
            if (stride != 0) {
                st[k - 1] = sig(int64_t(p - 1) * stride + k);
            } else {
                double v = 0.0;
                for (int32_t l = 1; l <= inel; ++l) v += sig(int64_t(l - 1) * ncomp + k) * vn(n0 + l);
                st[k - 1] = v;
            }
        }
        double s[9];
        if (ndim == 2)
            for (int q = 0; q < 4; ++q) s[q] = st[kTable2[q] - 1];
        else
            for (int q = 0; q < 9; ++q) s[q] = st[kTable3[q] - 1];
        FView<double> d = vdn.at(1 + int64_t(p - 1) * ndim * inel);
        double det = 0.0;
        jac(FView<double>(vinv, 9), d, vcore, det, 1, ndim, inel);
        double c = w(p) * det;
        if (axi) {
            double r = 0.0;
            for (int32_t k = 1; k <= inel; ++k) r += vn(n0 + k) * vcore(1 + int64_t(k - 1) * ndim);
            c = w(p) * det * kTwoPi * r;
        }
        real_derivatives(vinv, d, ndim, inel, g);
        if (ndim == 3)
            subtract_forces<3>(vfe, s, g.data(), c, inel);
        else if (ndim == 2)
            subtract_forces<2>(vfe, s, g.data(), c, inel);
        else
            for (int32_t a = 1; a <= inel; ++a)
                for (int32_t i = 1; i <= ndim; ++i) {
                    double v = 0.0;
                    for (int32_t k = 1; k <= ndim; ++k) v += s[(k - 1) + (i - 1) * ndim] * g[(k - 1) + (a - 1) * ndim];
                    vfe(int64_t(a - 1) * ndim + i) -= c * v;
                }
        if (axi)
            for (int32_t a = 1; a <= inel; ++a) vfe(2 * a - 1) -= w(p) * det * kTwoPi * st[3] * vn(n0 + a);
    }
}

} // namespace

void sigiso(FView<double> vfe, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> sig, int32_t ndle, int32_t ndim, int32_t stride, int32_t ncomp, int32_t inel, int32_t npg) {
    internal_forces(vfe, vcore, w, vn, vdn, sig, ndle, ndim, stride, ncomp, inel, npg, false);
}

void sigaxi(FView<double> vfe, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> sig, int32_t ndle, int32_t ndim, int32_t stride, int32_t ncomp, int32_t inel, int32_t npg) {
    // The dimension is fixed at 2 because the hoop force assumes two slots per node; the ndim
    // argument has no influence.
    internal_forces(vfe, vcore, w, vn, vdn, sig, ndle, 2, stride, ncomp, inel, npg, true);
    (void)ndim;
}

} // namespace voran
