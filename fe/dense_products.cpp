// Products of element-sized dense matrices.  The loop orders are fixed
// (they fix the rounding): each sum starts from 0 and runs over its index
// in increasing order; B^T C B is built one result row i at a time from the
// intermediate row T(l) = sum_w B(w, i) C(w, l).
#include "fe/dense_products.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"

#include <array>

namespace voran {

namespace {

// Length of the fixed work row t in opmat and procbc; t is indexed without a check of its own, so
// the order tests at the head of both must use this value.
constexpr int32_t kRowLimit = 100;

} // namespace

void opmat(FView<double> a, FView<double> c, FView<double> b, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
           int32_t iop) {
    if (n3 > kRowLimit) ertblo("OPMAT", "SS", n3, kRowLimit);
    if (n4 > kRowLimit) ertblo("OPMAT", "SS", n4, kRowLimit);
    if (iop < 1 || iop > 3) ervali("OPMAT", "IOP", iop);
    const auto A = [&](int64_t i, int64_t j) -> double & { return a(i + (j - 1) * n1); };
    const auto B = [&](int64_t i, int64_t j) -> double & { return b(i + (j - 1) * n3); };
    const auto C = [&](int64_t i, int64_t j) -> double & { return c(i + (j - 1) * n4); };
    if (iop == 1) {
        for (int32_t j = 1; j <= n2; ++j)
            for (int32_t i = 1; i <= n1; ++i) {
                double s = 0.0;
                // The sum is stored while later ones still read the operands, so A must not share
                // storage with B or C.
                for (int32_t k = 1; k <= n3; ++k) s += C(i, k) * B(k, j);
                A(i, j) = s;
            }
        return;
    }
    // T(l) stays 0 for n3 < l <= n4.
    std::array<double, kRowLimit> t{};
    for (int32_t i = 1; i <= n1; ++i) {
        for (int32_t l = 1; l <= n3; ++l) {
            double s = 0.0;
            for (int32_t w = 1; w <= n4; ++w) s += B(w, i) * C(w, l);
            t[l - 1] = s;
        }
        // iop 2 starts at the diagonal and leaves the terms below it as they were: with n1 = 3,
        // row 2 fills columns 2 and 3 only. iop 3 computes both halves separately.
        for (int32_t j = iop == 2 ? i : 1; j <= n1; ++j) {
            double s = 0.0;
            for (int32_t u = 1; u <= n4; ++u) s += t[u - 1] * B(u, j);
            A(i, j) = s;
        }
    }
}

// The iop codes are not those of opmat: 2 gives the full matrix here and the upper triangle there.
void procbc(FView<double> a, FView<double> c, FView<double> b, int32_t n, int32_t m, int32_t iop) {
    if (m > kRowLimit) ertblo("PROCBC", "SS", m, kRowLimit);
    if (iop < 1 || iop > 4) ervali("PROCBC", "IOP", iop);
    const auto A = [&](int64_t i, int64_t j) -> double & { return a(i + (j - 1) * n); };
    const auto B = [&](int64_t i, int64_t j) -> double & { return b(i + (j - 1) * m); };
    const auto C = [&](int64_t i, int64_t j) -> double & { return c(i + (j - 1) * m); };
    std::array<double, kRowLimit> t{};
    for (int32_t i = 1; i <= n; ++i) {
        for (int32_t l = 1; l <= m; ++l) {
            double s = 0.0;
            for (int32_t w = 1; w <= m; ++w) s += B(w, i) * C(w, l);
            t[l - 1] = s;
        }
        for (int32_t j = iop == 2 ? 1 : i; j <= n; ++j) {
            double s = 0.0;
            for (int32_t u = 1; u <= m; ++u) s += t[u - 1] * B(u, j);
            // iop 3 accumulates, so A must hold valid terms on entry; the other codes overwrite.
            if (iop == 3)
                A(i, j) += s;
            else
                A(i, j) = s;
        }
    }
    // The mirror copy makes both halves equal bit for bit, whatever the rounding of the sums.
    if (iop == 4)
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = i + 1; j <= n; ++j) A(j, i) = A(i, j);
}

void multke(FView<double> vke, FView<double> u, FView<double> f, int32_t n) {
    // F is cleared before U is read, so the two must be distinct arrays.
    for (int32_t i = 1; i <= n; ++i) f(i) = 0.0;
    if (n < 1) return;
    if (asse.nsym == 0) {
        f(1) += vke(1) * u(1);
        for (int32_t j = 2; j <= n; ++j) {
            const int64_t col = static_cast<int64_t>(j) * (j - 1) / 2;
            // Column j, diagonal included, gives the part of row j up to the diagonal. For j = 3,
            // col = 3 and f(3) receives vke(4) u(1) + vke(5) u(2) + vke(6) u(3).
            f(j) += scaldp(vke.at(col + 1), u, j);
            const double uj = u(j);
            // The same column, read as the row terms right of the diagonal, feeds the rows above;
            // stopping at j - 1 keeps the diagonal from counting twice.
            for (int32_t k = 1; k <= j - 1; ++k) f(k) += uj * vke(col + k);
        }
    } else if (asse.nsym == 1) {
        for (int32_t i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int32_t k = 1; k <= n; ++k) s += vke(i + static_cast<int64_t>(k - 1) * n) * u(k);
            f(i) = s;
        }
    }
}

void modfg(int32_t n, int32_t isym, FView<int32_t> loc, FView<double> vdimp, FView<double> vke, FView<double> fg) {
    for (int32_t i = 1; i <= n; ++i) {
        // A negative loc points into vdimp, a positive one is a global equation; a zero takes no
        // part on either side.
        if (loc(i) >= 0) continue;
        const double v = vdimp(-static_cast<int64_t>(loc(i)));
        for (int32_t j = 1; j <= n; ++j) {
            if (loc(j) <= 0) continue;
            // Both forms address KE(j, i). Packed storage takes the larger index as the column: i
            // = 3, j = 1 and i = 1, j = 3 both give position 4.
            int64_t pos;
            if (isym == 1)
                pos = static_cast<int64_t>(i - 1) * n + j;
            else if (j <= i)
                pos = static_cast<int64_t>(i) * (i - 1) / 2 + j;
            else
                pos = static_cast<int64_t>(j) * (j - 1) / 2 + i;
            fg(loc(j)) -= vke(pos) * v;
        }
    }
}

void modp(FView<double> p, int32_t nold, int32_t nnew) {
    // P must have room for nnew x nnew terms. For 2 -> 4 this clears positions 5 to 16, which no
    // old term occupies.
    if (nnew > nold)
        for (int64_t k = static_cast<int64_t>(nold) * nold + 1; k <= static_cast<int64_t>(nnew) * nnew; ++k)
            p(k) = 0.0;
    const bool embedded = (nold == 2 && (nnew == 3 || nnew == 4)) || (nold == 3 && (nnew == 4 || nnew == 5));
    if (!embedded) return;
    // Columns moved from the last term to the first, so that nothing is
    // overwritten before it is read (new positions are never below old ones).
    for (int32_t j = nold; j >= 2; --j)
        for (int32_t i = nold; i >= 1; --i) p(static_cast<int64_t>(j - 1) * nnew + i) = p(static_cast<int64_t>(j - 1) * nold + i);
    // The rows added under the old columns may still hold old terms: for 2 -> 3, position 3 kept
    // the first term of old column 2, now at 4.
    for (int32_t j = 1; j <= nold; ++j)
        for (int32_t i = nold + 1; i <= nnew; ++i) p(static_cast<int64_t>(j - 1) * nnew + i) = 0.0;
    for (int32_t i = nold + 1; i <= nnew; ++i) p(static_cast<int64_t>(i - 1) * nnew + i) = 1.0;
}

} // namespace voran
