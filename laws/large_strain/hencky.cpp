// Material model 74 at one point: Kirchhoff stress and spatial tangent of
// the exponentiated Hencky energy with a stiffening fibre.
#include "laws/large_strain/hencky.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "laws/damage/solid_options.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Shared by the French and English texts of the stop messages. The element number comes from
// record assmie, so that record must be set before a law of this file is called.
std::string where(int32_t point) {
    return std::to_string(assmie.element) + ", point " + std::to_string(point);
}

using V6 = std::array<double, 6>;
using M3 = std::array<double, 9>;

FView<double> view(double *p, int32_t n) { return FView<double>(p, n); }

// Everything the stress and the tangent share.
struct PointState {
    M3 f{};                    // 3 x 3 by columns
    V6 a{};                    // a (x) a of the current fibre vector
    double u = 0.0;            // I4 - 1
    bool fibre = false;        // a non-zero direction
    // Index i ties these to the projections: lambda[i], eps[i] = ln lambda[i] and tau[i] all
    // belong to the direction of p[i] and pv[i].
    std::array<double, 3> lambda{}, eps{}, tau{};
    M3 p[3]{};
    V6 pv[3]{}, s12{}, s13{}, s23{};
    double j = 0.0;
    V6 stress{};               // Kirchhoff, law order
};

// false when the point is inverted in an equilibrium pass of GTEP (option
// 246): the iteration has diverged, the point is noted for the module and
// nothing is computed; in any other pass an inverted point stops the run.
bool compute_stress(PointState &st, FView<double> s6, FView<double> f, FView<double> vprop, int32_t ndim,
                    int32_t kind, bool with_fibre, int32_t point) {
    M3 &F = st.f;
    // In 2D the loop below fills the upper left 2 x 2 block only; the out-of-plane shear terms
    // must be 0 and F33 is set apart.
    F.fill(0.0);
    for (int32_t c = 0; c < ndim; ++c)
        for (int32_t r = 0; r < ndim; ++r) F[3 * c + r] = f(1 + r + ndim * c);
    // In axisymmetry s6 brings displacement and radius in, so it must be read before the stress
    // overwrites it, and R must not be 0. u_r = 0.1 at R = 2 gives F33 = 2.1 / 2 = 1.05; plane
    // strain has 1.
    if (ndim == 2) F[8] = kind == 2 ? (s6(1) + s6(2)) / s6(2) : 1.0;
    const double det = F[0] * (F[4] * F[8] - F[7] * F[5]) - F[3] * (F[1] * F[8] - F[7] * F[2]) +
                       F[6] * (F[1] * F[5] - F[4] * F[2]);
    // !(det > 0) is also true for NaN, hence the separate isnan test: a NaN determinant enters
    // neither this branch nor the stop below and the computation goes on.
    if (!(det > 0.0) && !std::isnan(det) && rgdt.icod == 246) {
        // Element 0 means nothing is noted yet, so the first inverted point is kept and later ones
        // do not replace it.
        if (inverted_point.element == 0) inverted_point = {assmie.element, point, det};
        return false;
    }
    if (!(det > 0.0) && !std::isnan(det)) {
        const std::string at = where(point), value = fformat1("(1P,E13.5)", det);
        stop_at_once({" STOP : EXPHNK - element " + at + " : det F =" + value + " <= 0 (retournement de matiere)",
                      " STOP : EXPHNK - element " + at + ": det F =" + value + " <= 0 (inverted material)"});
    }
    // Fibre: a = F a0 with a0 of unit length; a zero direction gives none.
    std::array<double, 3> a0{vprop(7), vprop(8), ndim == 3 ? vprop(9) : 0.0};
    // Only the direction of the words matters, not their length: (3, 4, 0) has length 5 and
    // becomes (0.6, 0.8, 0). The zero test on the length also keeps the division below from being
    // 0 / 0.
    const double len = std::sqrt(a0[0] * a0[0] + a0[1] * a0[1] + a0[2] * a0[2]);
    st.fibre = len > 0.0;
    st.a.fill(0.0);
    st.u = 0.0;
    if (st.fibre) {
        for (double &x : a0) x /= len;
        std::array<double, 3> a{};
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c) a[r] += F[3 * c + r] * a0[c];
        // As a0 has unit length, |a|^2 is the squared stretch of the fibre: a stretch of 1.1 gives
        // u = 0.21, and an unstretched fibre 0.
        st.u = a[0] * a[0] + a[1] * a[1] + a[2] * a[2] - 1.0;
        st.a = {a[0] * a[0], a[1] * a[1], a[2] * a[2], a[0] * a[1], a[0] * a[2], a[1] * a[2]};
    }
    M3 b{};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t k = 0; k < 3; ++k) b[3 * c + r] += F[3 * k + r] * F[3 * k + c];
    jacobi3b(view(b.data(), 9), view(st.p[0].data(), 9), view(st.pv[0].data(), 6), view(st.p[1].data(), 9),
             view(st.pv[1].data(), 6), view(st.p[2].data(), 9), view(st.pv[2].data(), 6), view(st.s12.data(), 6),
             view(st.s13.data(), 6), view(st.s23.data(), 6), view(st.lambda.data(), 3), st.j, point);
    for (int32_t i = 0; i < 3; ++i) st.eps[i] = std::log(st.lambda[i]);
    sigexp(view(st.tau.data(), 3), view(st.eps.data(), 3), vprop);
    st.stress.fill(0.0);
    // The stress has the same principal directions as b, so it is the sum of tau_i times the
    // projection p_i, already in six-vector order.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t r = 0; r < 6; ++r) st.stress[r] += st.tau[i] * st.pv[i][r];
    if (with_fibre && st.fibre) {
        // The sign of u carries over: a stretched fibre adds tension along a, a shortened one
        // compression. exphnk differentiates this same expression for its cf, so the two must
        // change together.
        const double tf = vprop(6) * st.u * std::exp(st.u * st.u);
        for (int32_t r = 0; r < 6; ++r) st.stress[r] += tf * st.a[r];
    }
    return true;
}

} // namespace

void jacobi3b(FView<double> b, FView<double> p1, FView<double> p1v, FView<double> p2, FView<double> p2v,
              FView<double> p3, FView<double> p3v, FView<double> s12v, FView<double> s13v, FView<double> s23v,
              FView<double> lambda, double &j, int32_t point) {
    std::array<double, 3> q{};
    int32_t nrot = 0;
    // q receives the eigenvalues of b, which are squared stretches; hence the square roots below,
    // both for the stretches and for j.
    if (!jacobi3_sweeps(b, p1, p1v, p2, p2v, p3, p3v, s12v, s13v, s23v, view(q.data(), 3), nrot)) {
        lwrite(6, nrot);
        lwrite(6, std::string("TROP D ITERATIONS DANS JACOBI"));
        const std::string at = where(point);
        stop_at_once({" STOP : JACOBI3B - element " + at + " : pas de convergence des valeurs propres de b",
                      " STOP : JACOBI3B - element " + at + ": the eigenvalues of b do not converge"});
    }
    j = std::sqrt(q[0] * q[1] * q[2]);
    for (int32_t i = 1; i <= 3; ++i) lambda(i) = std::sqrt(q[i - 1]);
}

void sigexp(FView<double> tau, FView<double> eps, FView<double> vprop) {
    const double kappa = vprop(2), mu = vprop(3), khat = vprop(4), k = vprop(5);
    const double tr = eps(1) + eps(2) + eps(3);
    double e[3], e2 = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
        e[i] = eps(i + 1) - tr / 3.0;
        e2 += e[i] * e[i];
    }
    const double ad = 2.0 * mu * std::exp(k * e2), bv = kappa * tr * std::exp(khat * tr * tr);
    for (int32_t i = 0; i < 3; ++i) tau(i + 1) = ad * e[i] + bv;
}

void tmodexp(FView<double> c, FView<double> eps, FView<double> vprop) {
    const double kappa = vprop(2), mu = vprop(3), khat = vprop(4), k = vprop(5);
    const double tr = eps(1) + eps(2) + eps(3);
    double e[3], e2 = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
        e[i] = eps(i + 1) - tr / 3.0;
        e2 += e[i] * e[i];
    }
    const double ad = 2.0 * mu * std::exp(k * e2);
    // Derivative of bv of sigexp with respect to the trace, by the product rule. It is the same
    // for the nine entries, since each strain adds equally to the trace.
    const double vol = kappa * std::exp(khat * tr * tr) * (1.0 + 2.0 * khat * tr * tr);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t jj = 0; jj < 3; ++jj) {
            // 2/3 and -1/3 are the derivatives of e_i with respect to eps_j. The term 2 k e_i e_j
            // comes from the exponential, as the derivative of e2 is 2 e_j once the deviator sums
            // to 0. The matrix is symmetric.
            const double delta = i == jj ? 0.6666666666666667 : -0.3333333333333333;
            c(1 + i + 3 * jj) = ad * (delta + 2.0 * k * e[i] * e[jj]) + vol;
        }
}

void exphnk(FView<double> d6, FView<double> s6, FView<double> f, double &j, FView<double> vprop, int32_t ndim,
            int32_t kind, int32_t imod, int32_t point) {
    PointState st;
    // Zeroes the full stress and tangent so that the caller does not assemble old values. j is
    // left as it was on entry.
    if (!compute_stress(st, s6, f, vprop, ndim, kind, imod == 74, point)) {
        for (int32_t r = 1; r <= 6; ++r) s6(r) = 0.0;
        for (int32_t r = 1; r <= 36; ++r) d6(r) = 0.0;
        return;
    }
    j = st.j;
    for (int32_t r = 0; r < 6; ++r) s6(r + 1) = st.stress[r];
    M3 c{};
    tmodexp(view(c.data(), 9), view(st.eps.data(), 3), vprop);
    std::array<double, 3> d{};
    // c holds derivatives in logarithmic strain; taking 2 tau_i off the diagonal turns them into
    // spatial moduli. Index 4 * i is the diagonal of a 3 x 3 stored by columns. The result goes
    // into cm because gamma still needs c intact.
    for (int32_t i = 0; i < 3; ++i) d[i] = c[4 * i] - 2.0 * st.tau[i];
    M3 cm = c;
    for (int32_t i = 0; i < 3; ++i) cm[4 * i] = d[i];
    // Shear modulus of pair (i, j).  For (nearly) equal stretches the limit
    // of the quotient, (C_ii - C_ji) / 2 - tau_j averaged over the pair, on
    // the moduli before the diagonal loses its 2 tau_i: taken on the
    // modified diagonal it would fall short of the quotient by tau and the
    // tangent would jump across the gap.
    const auto gamma = [&](int32_t i, int32_t jj) {
        const double li = st.lambda[i] * st.lambda[i], lj = st.lambda[jj] * st.lambda[jj];
        // The gap is relative to the larger squared stretch, so the switch does not depend on the
        // size of the deformation.
        const double g = std::fabs(li - lj) / std::max(li, lj);
        if (g < 1e-6)
            return ((c[4 * i] - c[jj + 3 * i]) * 0.5 - st.tau[jj] + (c[4 * jj] - c[i + 3 * jj]) * 0.5 - st.tau[i]) *
                   0.5;
        // Unchanged when i and jj are swapped, so one value serves each pair. With tau = (3, 1)
        // and squared stretches (2, 1) it gives (3 * 1 - 1 * 2) / 1 = 1.
        return (st.tau[i] * lj - st.tau[jj] * li) / (li - lj);
    };
    const double g12 = gamma(0, 1), g13 = gamma(0, 2), g23 = gamma(1, 2);
    // Twice the derivative of tf = k1 u exp(u^2) in u. The condition matches the one in
    // compute_stress, so stress and tangent carry the fibre term together or not at all.
    const double cf = st.fibre && imod == 74 ? 2.0 * vprop(6) * std::exp(st.u * st.u) * (1.0 + 2.0 * st.u * st.u)
                                             : 0.0;
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t col = 0; col < 6; ++col) {
            double v = 0.0;
            for (int32_t a = 0; a < 3; ++a)
                for (int32_t bb = 0; bb < 3; ++bb) v += cm[a + 3 * bb] * st.pv[a][r] * st.pv[bb][col];
            v += g12 * st.s12[r] * st.s12[col] + g13 * st.s13[r] * st.s13[col] + g23 * st.s23[r] * st.s23[col];
            v += cf * st.a[r] * st.a[col];
            d6(1 + r + 6 * col) = v;
        }
}

void expstrs(FView<double> s, FView<double> f, double &j, FView<double> vprop, int32_t ndim, int32_t kind,
             int32_t imod, int32_t point) {
    PointState st;
    // The law runs for any imod here: a number other than 74 drops the fibre and keeps the
    // isotropic stress, whereas stp2gtep gives zeros.
    if (!compute_stress(st, s, f, vprop, ndim, kind, imod == 74, point)) {
        for (int32_t r = 1; r <= (ndim == 2 ? 4 : 6); ++r) s(r) = 0.0;
        return;
    }
    j = st.j;
    if (ndim == 2) {
        s(1) = st.stress[0];
        s(2) = st.stress[1];
        // The 2D output places shear before zz, while the law order has zz third and xy fourth;
        // hence the crossed indices.
        s(3) = st.stress[3];
        s(4) = st.stress[2];
    } else {
        for (int32_t r = 0; r < 6; ++r) s(r + 1) = st.stress[r];
    }
}

void stp2gtep(FView<double> d, FView<double> stress, FView<double> f, double &j, FView<double> vprop, int32_t nsig,
              int32_t imod, int32_t point) {
    // Zero-initialised because exphnk runs for model 74 alone: for another model these zeros are
    // what is copied out, and j is not set.
    V6 s6{};
    std::array<double, 36> d6{};
    // stress is both input and output: u_r and R must be moved to s6 before the final loop writes
    // over them.
    if (nsig == 4) {
        s6[0] = stress(1);
        s6[1] = stress(2);
    }
    if (imod == 74)
        exphnk(view(d6.data(), 36), view(s6.data(), 6), f, j, vprop, nsig == 6 ? 3 : 2, nsig == 4 ? 2 : 1, imod,
               point);
    // Position in the caller's vector to index in law order. Plane strain leaves out index 2, so
    // the zz stress is computed but not returned.
    static constexpr int32_t kMap3[3] = {0, 1, 3}, kMap4[4] = {0, 1, 3, 2}, kMap6[6] = {0, 1, 2, 3, 4, 5};
    const int32_t *map = nsig == 3 ? kMap3 : nsig == 4 ? kMap4 : kMap6;
    for (int32_t r = 0; r < nsig; ++r) {
        stress(r + 1) = s6[map[r]];
        // d has nsig rows, not 6. For nsig = 4, r = 3 and c = 2, the zz-xy term d(12) comes from
        // d6[2 + 6 * 3] = d6[20].
        for (int32_t c = 0; c < nsig; ++c) d(1 + r + nsig * c) = d6[map[r] + 6 * map[c]];
    }
}

} // namespace voran
