// Extrapolation of integration-point values to the nodes, in place on the
// element's point values (contn1 plane, contn2 3D), with the nodal
// indicator of the non-linear models, and the least-squares kernel of the
// prism fit (mcarr3, cbnod, rcarr3 with the LDL^T solver crout/lower).
#include "fe/recovery.hpp"

#include "fe/solid_helpers.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

bool code_is(std::string_view type, std::string_view code) {
    // Shape code in the characters after the two-letter family prefix;
    // what follows it (the pressure-node count of OBQ84, OTT104, OTP156)
    // does not change the shape.  No two shape codes tested here begin
    // alike, so the characters decide alone.
    std::string t(type);
    // The padding keeps position 2 inside the string, since compare throws when its start lies
    // past the end.
    t.resize(8, ' ');
    return t.compare(2, code.size(), code) == 0;
}

// The routines called below write their results into the array through this view, so the array
// must outlive it.
template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

// The view type has no const form here, hence the cast. A routine given such a view may only read
// it, since writing to a constant table is undefined behaviour.
FView<int32_t> table(const int32_t *t, int32_t n) { return FView<int32_t>(const_cast<int32_t *>(t), n); }

bool has_second_set(int32_t imod) { return (imod >= 10 && imod <= 100) || imod == 106 || imod == 10000; }

// The second set of point values, words cont(1) + 1 to cont(1) + n of the
// state passed, read only when the model keeps one and the state holds it:
// a caller without element states (or a family that keeps its stresses
// alone) passes a shorter state, which is then taken as holding none.
bool reads_second_set(int32_t imod, FView<double> vlong, int64_t n) {
    // The sum is taken in 64 bits. With cont.nsig 16 and n 16, the state must hold at least 32
    // words.
    return has_second_set(imod) && vlong.size() >= int64_t{cont.nsig} + n;
}

// The nodal indicator goes to words 2 cont(1) + 1 to 2 cont(1) + inel, when
// the state passed has room for them.
bool has_room_for_indicator(FView<double> vlong, int32_t inel) {
    return vlong.size() >= 2 * int64_t{cont.nsig} + inel;
}

} // namespace

// Works on copies: the point values and, where kept, the second set go through the same
// extrapolation. The first result replaces vpts, 4 values a node, and the second serves only the
// nodal indicator. vpts must have room for the larger of 4 * npi and 4 * inel words.
void contn1(FView<int32_t> kn, FView<double> vpts, FView<double> vlong, FView<double> /*unused4*/,
            FView<int32_t> kprop, FView<double> /*unused6*/, FView<double> /*unused7*/, FView<double> vcore,
            int32_t inel, int32_t npi, std::string_view type, int32_t icod) {
    // Room for 15 points or nodes of 4 components, the size of a T15 element.
    constexpr int32_t kLimit = 60;
    if (4 * npi > kLimit) ertblo("CONTN1", "VN", 4 * npi, kLimit);
    if (4 * inel > kLimit) ertblo("CONTN1", "VN", 4 * inel, kLimit);
    const int32_t imod = kprop(1);
    // The second set stays zero when the state holds none, so the extrapolation below can run on
    // it unconditionally.
    std::array<double, kLimit> second{}, out1{}, out2{};
    if (reads_second_set(imod, vlong, 4 * int64_t{npi}))
        for (int32_t k = 1; k <= 4 * npi; ++k) second[k - 1] = vlong(cont.nsig + k);
    std::array<double, kLimit> first{};
    for (int32_t k = 1; k <= 4 * npi; ++k) first[k - 1] = vpts(k);
    const auto apply = [&](std::array<double, kLimit> &in, std::array<double, kLimit> &out) {
        if (code_is(type, "Q4") || code_is(type, "Q8") || code_is(type, "Q9")) {
            sortq8(lv(in), 4, lv(out), table(kJq8, 9), table(kJq4, 4), kn, npi, type);
        } else if (code_is(type, "T3")) {
            // Each corner takes its nearest point of the 3-point rule.
            static constexpr int32_t nearest[3] = {2, 3, 1};
            // With the table above, node 1 takes point 2, whose four values start at in[4], node 2
            // takes point 3 and node 3 takes point 1.
            for (int32_t k = 1; k <= 3; ++k)
                for (int32_t c = 1; c <= 4; ++c) out[(k - 1) * 4 + c - 1] = in[(nearest[k - 1] - 1) * 4 + c - 1];
        } else if (code_is(type, "T6")) {
            sortt6(lv(in), 4, lv(out), npi);
        } else if (code_is(type, "T10")) {
            sort10(lv(in), 4, lv(out), vcore, type, npi);
        } else if (code_is(type, "T15")) {
            sort15(lv(in), 4, lv(out), vcore, type);
        } else {
            errtyp("CONTN1", type, 2, 1);
        }
    };
    apply(first, out1);
    apply(second, out2);
    for (int32_t k = 1; k <= 4 * inel; ++k) vpts(k) = out1[k - 1];
    // Clears point values left behind the nodal ones when there are more points than nodes: with 7
    // points and 6 nodes, words 25 to 28. Otherwise the loop is empty.
    for (int32_t k = 4 * inel + 1; k <= 4 * npi; ++k) vpts(k) = 0.0;
    // The nodal values are already in place here; a return skips only the indicator and leaves
    // vlong untouched.
    if (icod == 721 || imod == 81 || imod == 82 || plas.npg < 1 || inel < 1 || !has_room_for_indicator(vlong, inel))
        return;
    for (int32_t k = 1; k <= inel; ++k) {
        const double *s = &out2[(k - 1) * 4];
        // The third component counts twice, as an off-diagonal term of a symmetric tensor does in
        // its squared norm. Values 1, 0, 2, 0 give 1 + 8 = 9, so the indicator is 3.
        double v = s[0] * s[0] + s[1] * s[1] + 2.0 * s[2] * s[2] + s[3] * s[3];
        // Norms below 1e-10 become exactly zero, which removes rounding residue.
        if (v < 1e-20) v = 0.0;
        vlong(2 * int64_t(cont.nsig) + k) = std::sqrt(v);
    }
}

// The 3D counterpart of contn1, with 6 components a point or node and the same in-place rule, so
// vpts needs the larger of 6 * npi and 6 * inel words. ICOD comes from the shared record rgdt
// instead of an argument.
void contn2(FView<int32_t> kn, FView<double> vpts, FView<double> vlong, FView<double> /*unused4*/,
            FView<int32_t> kprop, FView<double> vn, FView<double> vdn, int32_t inel, int32_t npi,
            std::string_view type) {
    // Room for 27 points or nodes of 6 components.
    constexpr int32_t kLimit = 162;
    if (6 * npi > kLimit) ertblo("CONTN2", "VN", 6 * npi, kLimit);
    if (6 * inel > kLimit) ertblo("CONTN2", "VN", 6 * inel, kLimit);
    const int32_t imod = kprop(1);
    std::array<double, kLimit> first{}, second{}, out1{}, out2{};
    if (reads_second_set(imod, vlong, 6 * int64_t{npi}))
        for (int32_t k = 1; k <= 6 * npi; ++k) second[k - 1] = vlong(cont.nsig + k);
    for (int32_t k = 1; k <= 6 * npi; ++k) first[k - 1] = vpts(k);
    const auto apply = [&](std::array<double, kLimit> &in, std::array<double, kLimit> &out) {
        if (code_is(type, "H8") || code_is(type, "H20") || code_is(type, "H27")) {
            sorthx(lv(in), lv(out), table(kJ8, 8), table(kJ27, 27), kn, vn, vdn, inel, npi);
        } else if (code_is(type, "P6") || code_is(type, "P12") || code_is(type, "P15") || code_is(type, "P18")) {
            // A fresh copy for each call, so nothing done to np can change npi, which the second
            // call and the clearing loop still need.
            int32_t np = npi;
            spenta(lv(in), lv(out), kn, FView<double>(), FView<double>(), FView<double>(), np, type);
        } else if (code_is(type, "T4")) {
            // All four nodes receive the values of the first point; k does not enter the source
            // index.
            for (int32_t k = 1; k <= 4; ++k)
                for (int32_t c = 1; c <= 6; ++c) out[(k - 1) * 6 + c - 1] = in[c - 1];
        } else if (code_is(type, "T10")) {
            stetra(lv(in), lv(out), kn, FView<double>(), FView<double>(), inel, npi);
        } else {
            errtyp("CONTN2", type, 2, 1);
        }
    };
    apply(first, out1);
    apply(second, out2);
    for (int32_t k = 1; k <= 6 * inel; ++k) vpts(k) = out1[k - 1];
    // With 27 points and 20 nodes this clears words 121 to 162.
    for (int32_t k = 6 * inel + 1; k <= 6 * npi; ++k) vpts(k) = 0.0;
    // Unlike in contn1, model 81 does not return here.
    if (rgdt.icod == 721 || imod == 82 || plas.npg < 1 || inel < 1 || !has_room_for_indicator(vlong, inel)) return;
    for (int32_t k = 1; k <= inel; ++k) {
        const double *s = &out2[(k - 1) * 6];
        // The last three components count twice. Values 2, 0, 0, 0, 4, 0 give 4 + 32 = 36, so the
        // indicator is 6.
        double v = s[0] * s[0] + s[1] * s[1] + s[2] * s[2] + 2.0 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5]);
        if (v < 1e-20) v = 0.0;
        vlong(2 * int64_t(cont.nsig) + k) = std::sqrt(v);
    }
}

namespace {

// Exponent 0 gives 1 even for x = 0, which the constant monomial needs at points on an axis.
double ipow(double x, int32_t e) {
    double r = 1.0;
    for (int32_t k = 0; k < e; ++k) r *= x;
    return r;
}

} // namespace

// Builds the least-squares normal matrix: entry (i, j) sums the product of monomials i and j over
// the points, so their exponents add. Only the upper triangle is filled, column after column,
// because crout and lower read nothing else. On return a holds the factors, and ierr is the one
// crout sets.
void mcarr3(FView<double> xi, FView<double> eta, FView<double> zeta, FView<double> a, int32_t npt, int32_t nmon,
            FView<int32_t> ea, FView<int32_t> eb, FView<int32_t> ec, int32_t &ierr) {
    const auto A = [&](int32_t i, int32_t j) -> double & { return a(i + int64_t(j - 1) * nmon); };
    for (int32_t i = 1; i <= nmon; ++i)
        for (int32_t j = i; j <= nmon; ++j) {
            double s = 0.0;
            for (int32_t p = 1; p <= npt; ++p)
                s += ipow(xi(p), ea(i) + ea(j)) * ipow(eta(p), eb(i) + eb(j)) * ipow(zeta(p), ec(i) + ec(j));
            A(i, j) = s;
        }
    crout(a, nmon, ierr);
}

// Evaluates the monomials at one position. The first four are fixed as 1, xi, eta and zeta without
// reading the exponents, so the tables given to mcarr3 must start with those same terms. values
// needs at least 4 words even for a smaller nmon.
void cbnod(double xi, double eta, double zeta, int32_t nmon, FView<int32_t> ea, FView<int32_t> eb,
           FView<int32_t> ec, FView<double> values) {
    values(1) = 1.0;
    values(2) = xi;
    values(3) = eta;
    values(4) = zeta;
    for (int32_t k = 5; k <= nmon; ++k) values(k) = ipow(xi, ea(k)) * ipow(eta, eb(k)) * ipow(zeta, ec(k));
}

// Fits one component: projects the point values f on the monomials, solves with the factors
// already in a, and evaluates the polynomial at the nodes. mcarr3 must have succeeded first. The
// factors are not changed, so further components can reuse them.
void rcarr3(FView<double>, FView<double>, FView<double>, FView<double> f, FView<double>, FView<double> vnode,
            FView<double> a, FView<double> p, FView<double> q, int32_t npt, int32_t nnode, int32_t nmon,
            FView<int32_t>, FView<int32_t>, FView<int32_t>, int32_t &) {
    // The right-hand side sits directly behind the matrix, so a needs nmon * nmon + nmon words.
    const int64_t rhs = int64_t(nmon) * nmon;
    for (int32_t i = 1; i <= nmon; ++i) {
        double s = 0.0;
        // Columns of p and q are 19 words apart whatever nmon is, so nmon may not exceed 19.
        // Monomial 2 at point 3 is word 2 + 2 * 19 = 40.
        for (int32_t k = 1; k <= npt; ++k) s += f(k) * p(i + int64_t(k - 1) * 19);
        a(rhs + i) = s;
    }
    std::array<double, 19> x{};
    lower(a, a.at(rhs + 1), FView<double>(x.data(), 19), nmon);
    for (int32_t n = 1; n <= nnode; ++n) {
        double s = 0.0;
        for (int32_t i = 1; i <= nmon; ++i) s += x[i - 1] * q(i + int64_t(n - 1) * 19);
        vnode(n) = s;
    }
}

// Factors a symmetric matrix in place as L D L^T without pivoting: D ends on the diagonal and the
// unit factor above it. For diagonal 4, 5 and off-diagonal 2, t is 2 / 4 = 0.5 and the second
// pivot 5 - 0.25 * 4 = 4.
void crout(FView<double> a, int32_t n, int32_t &ierr) {
    ierr = 0;
    if (n <= 1) return;
    const auto A = [&](int32_t i, int32_t j) -> double & { return a(i + int64_t(j - 1) * n); };
    for (int32_t j = 2; j <= n; ++j) {
        // Reduces column j while its entries are still undivided; A(k, i) is already final.
        // Dividing in this loop would spoil the products for later rows, so that waits for the
        // next one.
        for (int32_t i = 2; i <= j - 1; ++i) {
            double s = 0.0;
            for (int32_t k = 1; k < i; ++k) s += A(k, i) * A(k, j);
            A(i, j) -= s;
        }
        for (int32_t i = 1; i <= j - 1; ++i) {
            const double t = A(i, j) / A(i, i);
            A(i, j) = t;
            A(j, j) -= t * t * A(i, i);
        }
        // The limit is absolute, not scaled to the matrix. On this return the later columns are
        // unfactored, so the result must not go to lower.
        if (std::fabs(A(j, j)) < 1e-12) {
            ierr = 1;
            return;
        }
    }
}

void lower(FView<double> a, FView<double> b, FView<double> x, int32_t n) {
    const auto A = [&](int32_t i, int32_t j) { return a(i + int64_t(j - 1) * n); };
    // Forward pass on the transposed upper factor, whose unit diagonal needs no division. With the
    // factors 4, 0.5, 4 and b = 8, 10 it gives 8 and 10 - 0.5 * 8 = 6.
    for (int32_t i = 1; i <= n; ++i) {
        double s = b(i);
        for (int32_t k = 1; k < i; ++k) s -= A(k, i) * x(k);
        x(i) = s;
    }
    // Divides by D, giving 2 and 1.5 in that example; this must come between the two passes.
    for (int32_t i = 1; i <= n; ++i) x(i) /= A(i, i);
    // x(n) is already final, so the backward pass starts one row above it; the example ends with
    // x(1) = 2 - 0.5 * 1.5 = 1.25.
    for (int32_t i = n - 1; i >= 1; --i) {
        double s = x(i);
        for (int32_t k = i + 1; k <= n; ++k) s -= A(i, k) * x(k);
        x(i) = s;
    }
}

} // namespace voran
