// Stiffness of continuum elements from the fourth-order material tensor,
// node pair by node pair:
//   K(i,m; j,n) = sum_xy dN_m/dxi_x T(x,y) dN_n/dxi_y,  T = J^-T C(i,.,j,.) J^-1 w det J.
#include "fe/element_matrices.hpp"

#include "fe/dense_products.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/messages.hpp"

#include <array>
#include <cstring>

namespace voran {

namespace {

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

// Two doubles that add and multiply lane by lane as doubles do (SSE2, part
// of every x86-64 processor; the compiler's scalar code elsewhere).
typedef double v2 __attribute__((vector_size(16)));
inline v2 load2(const double *p) {
    v2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store2(double *p, v2 v) { std::memcpy(p, &v, sizeof v); }

bool keeps_node_major(int32_t icod) { return icod == 24 || icod == 41 || icod == 624; }

// Index (1-based) of C(i,a,j,b) in the blocks of the point starting at `off`.
inline int64_t tensor_index(int64_t off, int32_t ndim, int32_t i, int32_t j, int32_t a, int32_t b) {
    const int32_t nd2 = ndim * ndim;
    return off + int64_t((i - 1) * ndim + (j - 1)) * nd2 + (b - 1) * ndim + a;
}

// T = c J^-T C(i,.,j,.) J^-1 from the blocks at `off`.
void pair_tensor(std::array<double, 9> &t, FView<double> tensor, int64_t off, std::array<double, 9> &vinv,
                 int32_t ndim, int32_t i, int32_t j, double c, bool direct) {
    std::array<double, 9> cij{};
    for (int32_t b = 1; b <= ndim; ++b)
        for (int32_t a = 1; a <= ndim; ++a) cij[(a - 1) + (b - 1) * ndim] = tensor(tensor_index(off, ndim, i, j, a, b));
    if (!direct) {
        procbc(lv(t), lv(cij), lv(vinv), ndim, ndim, 2);
    } else {
        for (int32_t y = 1; y <= ndim; ++y)
            for (int32_t x = 1; x <= ndim; ++x) {
                double s = 0.0;
                for (int32_t a = 1; a <= ndim; ++a)
                    for (int32_t b = 1; b <= ndim; ++b)
                        s += vinv[(a - 1) + (x - 1) * ndim] * cij[(a - 1) + (b - 1) * ndim] *
                             vinv[(b - 1) + (y - 1) * ndim];
                t[(x - 1) + (y - 1) * ndim] = s;
            }
    }
    for (int32_t k = 0; k < ndim * ndim; ++k) t[k] *= c;
}

// Point-by-point accumulation shared by rigiso and rigisi.  vjac: the
// derivatives that give the Jacobian; vdn: the derivatives of D.
void point_path(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vjac, FView<double> vdn,
                FView<double> tensor, int32_t ndle, int32_t ndim, int32_t stride, int32_t inel, int32_t npi,
                int32_t nsym, bool direct) {
    std::array<double, 9> vinv{};
    std::array<double, 9> t{};
    std::array<double, kMaxElementNodes * kMaxElementNodes> wm{};
    const auto K = [&](int64_t r, int64_t c) -> double & { return vke(r + (c - 1) * ndle); };
    const int64_t per_point = int64_t(ndim) * inel;
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        const int64_t dof = (p - 1) * per_point + 1;
        jac(lv(vinv), vjac.at(dof), vcore, det, 1, ndim, inel);
        const double c = w(p) * det;
        const int64_t off = int64_t(p - 1) * stride;
        for (int32_t i = 1; i <= ndim; ++i)
            for (int32_t j = 1; j <= ndim; ++j) {
                pair_tensor(t, tensor, off, vinv, ndim, i, j, c, direct);
                const auto W = [&](int32_t m, int32_t n) { return wm[(m - 1) + (n - 1) * inel]; };
                procbc(lv(wm), lv(t), vdn.at(dof), inel, ndim, nsym == 0 ? 1 : 2);
                if (nsym == 1) {
                    for (int32_t n = 1; n <= inel; ++n)
                        for (int32_t m = 1; m <= inel; ++m) K((i - 1) * inel + m, (j - 1) * inel + n) += W(m, n);
                } else if (j >= i) {
                    for (int32_t n = 1; n <= inel; ++n)
                        for (int32_t m = 1; m <= n; ++m) K((i - 1) * inel + m, (j - 1) * inel + n) += W(m, n);
                } else {
                    // Block (j, i) is the transpose of block (i, j).
                    for (int32_t n = 1; n <= inel; ++n)
                        for (int32_t m = 1; m < n; ++m) K((j - 1) * inel + n, (i - 1) * inel + m) += W(m, n);
                }
            }
    }
}

// The point path of rigiso for ND = 2 or 3 by loops of fixed size: per
// point the real derivatives G = Jinv dN (ND x INEL) and, for each pair (i,
// j), H = w det C(i,.,j,.) G; block (i, j) of K gains the sum over the
// points of G^T H, taken over up to kChunk points at a time (one product
// over the points rather than one matrix product per point and pair).  The
// terms written are those of point_path: the upper triangle of K when
// nsym is 0 (the part of a block (i, j), i < j, below the block's diagonal
// from pair (j, i), transposed), every term otherwise.
template <int ND>
void point_products(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vdn, FView<double> tensor,
                    int32_t ndle, int32_t stride, int32_t inel, int32_t npi, int32_t nsym) {
    constexpr int32_t kChunk = 27;
    constexpr int32_t kRows = kChunk * ND;
    // Row k = (point in chunk) ND + a of G and of H_ij, INEL terms each;
    // only what is written is read.
    std::array<double, kRows * kMaxElementNodes> g, h, ht;
    std::array<double, kMaxElementNodes> acc;
    double *const k0 = vke.data();
    const int64_t per_point = int64_t(ND) * inel;
    (void)vke(int64_t(ND * inel) * ndle);
    if (npi > 0) {
        (void)vdn(npi * per_point);
        (void)tensor(int64_t(npi - 1) * stride + ND * ND * ND * ND);
    }
    for (int32_t p0 = 1; p0 <= npi; p0 += kChunk) {
        const int32_t np = npi - p0 + 1 < kChunk ? npi - p0 + 1 : kChunk;
        const int32_t rows = np * ND;
        std::array<double, kChunk> coef{};
        for (int32_t q = 0; q < np; ++q) {
            const int32_t p = p0 + q;
            std::array<double, 9> vinv{};
            double det = 0.0;
            const FView<double> dn = vdn.at((p - 1) * per_point + 1);
            jac(lv(vinv), dn, vcore, det, 1, ND, inel);
            coef[q] = w(p) * det;
            const double *d = dn.data();
            for (int32_t a = 0; a < ND; ++a) {
                double *ga = &g[size_t(q * ND + a) * inel];
                for (int32_t m = 0; m < inel; ++m) {
                    double s = 0.0;
                    for (int32_t x = 0; x < ND; ++x) s += vinv[a + x * ND] * d[m * ND + x];
                    ga[m] = s;
                }
            }
        }
        // H of pair (i, j) into out: row q ND + a is c_q sum_b C(i,a,j,b) G(q ND + b).
        const auto pair_h = [&](int32_t i, int32_t j, double *out) {
            for (int32_t q = 0; q < np; ++q) {
                const double *c =
                    tensor.at(int64_t(p0 + q - 1) * stride + int64_t((i - 1) * ND + (j - 1)) * ND * ND + 1).data();
                for (int32_t a = 0; a < ND; ++a) {
                    double cab[ND];
                    for (int32_t b = 0; b < ND; ++b) cab[b] = coef[q] * c[b * ND + a];
                    double *ha = out + size_t(q * ND + a) * inel;
                    for (int32_t n = 0; n < inel; ++n) {
                        double s = 0.0;
                        for (int32_t b = 0; b < ND; ++b) s += cab[b] * g[size_t(q * ND + b) * inel + n];
                        ha[n] = s;
                    }
                }
            }
        };
        // Column n of a block: acc(m) = sum_k x(k, m) y(k, n) for m in [m0, m1).
        // Eight terms at a time in registers, two to a vector, each summed
        // over k in turn as the one-term loop does.
        const auto column = [&](const double *x, const double *y, int32_t n, int32_t m0, int32_t m1) {
            int32_t m = m0;
            for (; m + 8 <= m1; m += 8) {
                v2 s0 = {0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
                for (int32_t k = 0; k < rows; ++k) {
                    const double f = y[size_t(k) * inel + n];
                    const v2 fv = {f, f};
                    const double *xk = x + size_t(k) * inel + m;
                    s0 += load2(xk) * fv;
                    s1 += load2(xk + 2) * fv;
                    s2 += load2(xk + 4) * fv;
                    s3 += load2(xk + 6) * fv;
                }
                store2(&acc[m], s0);
                store2(&acc[m + 2], s1);
                store2(&acc[m + 4], s2);
                store2(&acc[m + 6], s3);
            }
            if (m >= m1) return;
            for (int32_t t = m; t < m1; ++t) acc[t] = 0.0;
            for (int32_t k = 0; k < rows; ++k) {
                const double f = y[size_t(k) * inel + n];
                const double *xk = x + size_t(k) * inel;
                for (int32_t t = m; t < m1; ++t) acc[t] += xk[t] * f;
            }
        };
        for (int32_t i = 1; i <= ND; ++i)
            for (int32_t j = nsym == 0 ? i : 1; j <= ND; ++j) {
                pair_h(i, j, h.data());
                if (nsym == 0 && j > i) pair_h(j, i, ht.data());
                for (int32_t n = 0; n < inel; ++n) {
                    double *col = k0 + int64_t((j - 1) * inel + n) * ndle + (i - 1) * inel;
                    if (nsym != 0) {
                        column(g.data(), h.data(), n, 0, inel);
                        for (int32_t m = 0; m < inel; ++m) col[m] += acc[m];
                        continue;
                    }
                    column(g.data(), h.data(), n, 0, n + 1);
                    for (int32_t m = 0; m <= n; ++m) col[m] += acc[m];
                    if (j == i) continue;
                    // Below the block's diagonal: term (n, m) of pair (j, i).
                    column(ht.data(), g.data(), n, n + 1, inel);
                    for (int32_t m = n + 1; m < inel; ++m) col[m] += acc[m];
                }
            }
    }
}

// The one-Jacobian path of rigiso for ND = 1, 2 or 3 by loops of fixed size:
// block (i, j) of K from the pair products of vdd and the pair's tensor.
constexpr int32_t kMaxPairs = kMaxElementNodes * (kMaxElementNodes + 1) / 2;

template <int ND>
void one_jacobian(FView<double> vke, FView<double> tensor, const std::array<double, 9> &vinv, double det,
                  FView<double> vdd, int32_t ndle, int32_t inel, int32_t nsym) {
    constexpr int32_t nd2 = ND * ND;
    std::array<double, 9> t{};
    std::array<double, 9> vi = vinv;
    double *const k0 = vke.data();
    // The kernels read through pointers: the last terms they read, through
    // the views, for the bounds checks.
    (void)vdd(int64_t(inel) * (inel + 1) / 2 * nd2);
    const double *const p0 = vdd.data();
    const auto K = [&](int64_t r, int64_t c) -> double & { return k0[(r - 1) + (c - 1) * ndle]; };
    // P(n, m, x, y) of pair q = n(n - 1)/2 + m - 1 (m <= n) lies at
    // p0[q nd2 + (x - 1) ND + y - 1]; pt holds it by term, pt[k pairs + q].
    const int32_t pairs = inel * (inel + 1) / 2;
    std::array<double, nd2 * kMaxPairs> pt;
    std::array<double, kMaxPairs> sum;
    for (int32_t q = 0; q < pairs; ++q)
        for (int32_t k = 0; k < nd2; ++k) pt[size_t(k) * pairs + q] = p0[int64_t(q) * nd2 + k];
    for (int32_t i = 1; i <= ND; ++i)
        for (int32_t j = 1; j <= ND; ++j) {
            pair_tensor(t, tensor, 0, vi, ND, i, j, det, false);
            double tt[nd2];
            for (int32_t k = 0; k < nd2; ++k) tt[k] = t[k];
            // sum(q) = sum over x, then y, of T(x, y) P(q, x, y) for every
            // pair q, each in the order of the one-term loop; eight pairs at
            // a time, two to a vector (the lanes add as the scalar loop does),
            // so that the chains of additions overlap.
            double ff[nd2];
            for (int32_t k = 0; k < nd2; ++k) ff[k] = tt[(k / ND) + (k % ND) * ND];
            int32_t q = 0;
            for (; q + 8 <= pairs; q += 8) {
                v2 s0 = {0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
#pragma GCC unroll 9
                for (int32_t k = 0; k < nd2; ++k) {
                    const v2 fv = {ff[k], ff[k]};
                    const double *row = pt.data() + size_t(k) * pairs + q;
                    s0 += fv * load2(row);
                    s1 += fv * load2(row + 2);
                    s2 += fv * load2(row + 4);
                    s3 += fv * load2(row + 6);
                }
                store2(sum.data() + q, s0);
                store2(sum.data() + q + 2, s1);
                store2(sum.data() + q + 4, s2);
                store2(sum.data() + q + 6, s3);
            }
            for (; q < pairs; ++q) {
                double t1 = 0.0;
                for (int32_t k = 0; k < nd2; ++k) t1 += ff[k] * pt[size_t(k) * pairs + q];
                sum[size_t(q)] = t1;
            }
            for (int32_t n = 1; n <= inel; ++n) {
                const int32_t r = (i - 1) * inel + n;
                const double *sn = sum.data() + n * (n - 1) / 2;
                for (int32_t m = 1; m <= n; ++m) {
                    const int32_t c = (j - 1) * inel + m;
                    K(r, c) = sn[m - 1];
                    if (nsym == 0 && c < r) K(c, r) = sn[m - 1];
                }
            }
            if (nsym == 1) {
                for (int32_t n = 1; n <= inel - 1; ++n)
                    for (int32_t r = n + 1; r <= inel; ++r) {
                        const double *pr = p0 + int64_t(r * (r - 1) / 2 + n - 1) * nd2;
                        double s = 0.0;
                        for (int32_t a = 0; a < ND; ++a)
                            for (int32_t q = 0; q < ND; ++q) s += tt[a + q * ND] * pr[q * ND + a];
                        K((i - 1) * inel + n, (j - 1) * inel + r) = s;
                    }
            }
        }
}

void clear(FView<double> v, int64_t n) {
    for (int64_t k = 1; k <= n; ++k) v(k) = 0.0;
}

} // namespace

void element_limits(std::string_view routine, int32_t ndim, int32_t inel) {
    if (inel > kMaxElementNodes) ertblo(routine, "INEL", inel, kMaxElementNodes);
    if (ndim * inel > kMaxElementDofs) ertblo(routine, "KLOCE", ndim * inel, kMaxElementDofs);
}

void kloce_component_major(FView<int32_t> kloce, int32_t ncomp, int32_t inel, int32_t ndle) {
    std::array<int32_t, kMaxElementDofs> t{};
    for (int32_t m = 1; m <= inel; ++m)
        for (int32_t i = 1; i <= ncomp; ++i) t[(i - 1) * inel + m - 1] = kloce((m - 1) * ncomp + i);
    for (int32_t r = 1; r <= ncomp * inel; ++r) kloce(r) = t[r - 1];
    for (int32_t r = ncomp * inel + 1; r <= ndle; ++r) kloce(r) = 0;
}

void rigiso(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vdn,
            FView<double> vdd, FView<double> tensor, int32_t idist, int32_t ndle, int32_t ndim, int32_t stride,
            int32_t inel, int32_t npi, const Asse &asse_rec, const Rgdt &rgdt_rec) {
    element_limits("RIGISO", ndim, inel);
    clear(vke, int64_t(ndle) * ndle);
    const int32_t nsym = asse_rec.nsym;
    if (idist == 0 && stride == 0) {
        std::array<double, 9> vinv{};
        double det = 0.0;
        jac(lv(vinv), vdn, vcore, det, 1, ndim, inel);
        if (ndim == 3)
            one_jacobian<3>(vke, tensor, vinv, det, vdd, ndle, inel, nsym);
        else if (ndim == 2)
            one_jacobian<2>(vke, tensor, vinv, det, vdd, ndle, inel, nsym);
        else
            one_jacobian<1>(vke, tensor, vinv, det, vdd, ndle, inel, nsym);
    } else {
        if (ndim == 3)
            point_products<3>(vke, vcore, w, vdn, tensor, ndle, stride, inel, npi, nsym);
        else if (ndim == 2)
            point_products<2>(vke, vcore, w, vdn, tensor, ndle, stride, inel, npi, nsym);
        else
            point_path(vke, vcore, w, vdn, vdn, tensor, ndle, ndim, stride, inel, npi, nsym, false);
    }
    if (!keeps_node_major(rgdt_rec.icod)) kloce_component_major(kloce, ndim, inel, ndle);
}

void rigisi(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vdn,
            FView<double> vdm, FView<double> /*vdd*/, FView<double> tensor, int32_t /*idist*/, int32_t ndle,
            int32_t ndim, int32_t stride, int32_t inel, int32_t npi, const Rgdt &rgdt_rec) {
    element_limits("RIGISI", ndim, inel);
    clear(vke, int64_t(ndle) * ndle);
    point_path(vke, vcore, w, vdm, vdn, tensor, ndle, ndim, stride, inel, npi, 0, true);
    if (!keeps_node_major(rgdt_rec.icod)) kloce_component_major(kloce, ndim, inel, ndle);
}

} // namespace voran
