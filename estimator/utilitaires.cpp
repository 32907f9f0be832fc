// The Crout solver of the patches' normal equations: a symmetric diagonal
// scaling D = 1 / sqrt(diag a) that gives the system a unit diagonal, an LU
// factorisation by columns (Crout's order) with partial pivoting by rows,
// then a forward and a back substitution per right-hand side, and the
// unscaling x = D y.  The systems are small and dense: plain loops on work
// copies made for each solution.
#include "estimator/utilitaires.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <cmath>

namespace voran::utilitaires_m {

CroutWork crout_copy(int32_t n, const FArray2<double> &a, int32_t m, const FArray2<double> &b) {
    CroutWork w;
    w.a.allocate(n, n);
    w.b.allocate(m, n);
    w.d.allocate(n);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) w.a(i, j) = a(i, j);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t k = 1; k <= m; ++k) w.b(k, i) = b(k, i);
    return w;
}

void crout_scale(int32_t precond, int32_t n, int32_t m, CroutWork &w) {
    if (precond == 0) return;
    for (int32_t i = 1; i <= n; ++i) {
        const double aii = w.a(i, i);
        // A negative diagonal has no square root: refused like a vanishing one.
        if (std::fabs(aii) <= 1.0e-8 || aii < 0.0)
            stop_with_text("solveur_crout : Impossible d appliquer le preconditionnement diagonal. "
                           "Re-essayer sans preconditionnement");
        w.d(i) = 1.0 / std::sqrt(aii);
    }
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) w.a(i, j) = w.d(i) * w.a(i, j) * w.d(j);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t k = 1; k <= m; ++k) w.b(k, i) = w.b(k, i) * w.d(i);
}

void crout_factor(int32_t n, int32_t m, CroutWork &w) {
    FArray2<double> &a = w.a;
    for (int32_t k = 1; k <= n; ++k) {
        // Above the diagonal U(i, k); on and below it L(i, k) times the pivot.
        for (int32_t i = 1; i <= n; ++i) {
            double sum = a(i, k);
            for (int32_t p = 1; p <= std::min(i, k) - 1; ++p) sum -= a(i, p) * a(p, k);
            a(i, k) = sum;
        }
        // The first row of largest magnitude wins a tie.
        int32_t r = k;
        double largest = 0.0;
        for (int32_t i = k; i <= n; ++i)
            if (std::fabs(a(i, k)) > largest) {
                largest = std::fabs(a(i, k));
                r = i;
            }
        const double pivot = a(r, k);
        if (pivot == 0.0) stop_with_text("utilitaires_m % solveur_crout : pivot nul, matrice non inversible");
        if (r > k) {
            for (int32_t j = 1; j <= n; ++j) std::swap(a(r, j), a(k, j));
            for (int32_t j = 1; j <= m; ++j) std::swap(w.b(j, r), w.b(j, k));
        }
        for (int32_t i = k + 1; i <= n; ++i) a(i, k) = a(i, k) / pivot;
    }
}

void crout_substitute(int32_t precond, int32_t n, int32_t m, CroutWork &w) {
    const FArray2<double> &a = w.a;
    FArray2<double> &b = w.b;
    for (int32_t j = 1; j <= m; ++j) {
        for (int32_t i = 1; i <= n; ++i) {
            double sum = b(j, i);
            for (int32_t p = 1; p < i; ++p) sum -= a(i, p) * b(j, p);
            b(j, i) = sum;
        }
        for (int32_t i = n; i >= 1; --i) {
            double sum = b(j, i);
            for (int32_t p = i + 1; p <= n; ++p) sum -= a(i, p) * b(j, p);
            b(j, i) = sum / a(i, i);
        }
    }
    if (precond != 0)
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= m; ++j) b(j, i) = b(j, i) * w.d(i);
}

void solveur_crout(int32_t precond, int32_t n, const FArray2<double> &a, int32_t m, const FArray2<double> &b,
                   FArray2<double> &x) {
    CroutWork w = crout_copy(n, a, m, b);
    crout_scale(precond, n, m, w);
    crout_factor(n, m, w);
    crout_substitute(precond, n, m, w);
    x = w.b;
}

bool is_num_present_dans_liste(int32_t num, int32_t nb, const FArray<int32_t> &liste) {
    for (int32_t k = 1; k <= nb; ++k)
        if (liste(k) == num) return true;
    return false;
}

bool is_liste_num_inclus_dans_liste(int32_t nb1, const FArray<int32_t> &liste1, int32_t nb2,
                                    const FArray<int32_t> &liste2) {
    for (int32_t k = 1; k <= nb1; ++k)
        if (!is_num_present_dans_liste(liste1(k), nb2, liste2)) return false;
    return true;
}

} // namespace voran::utilitaires_m
