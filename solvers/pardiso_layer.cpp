#include "solvers/pardiso_layer.hpp"

#include "fe/blas_kernels.hpp"

#include <cholmod.h>
#include <umfpack.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace voran {

namespace {

constexpr double eps = 2.220446049250313e-16;

// Everything the platform keeps between calls for one handle.
struct State {
    int32_t mtype = 0, n = 0;
    // mtype 2
    cholmod_common common{};
    bool common_started = false;
    cholmod_sparse *a = nullptr; // lower triangle by columns (= the upper triangle by rows)
    cholmod_factor *l = nullptr;
    // mtype 11: the rows of PARDISO read as the columns of the transpose.
    std::vector<SuiteSparse_long> ap, ai;
    std::vector<double> ax;
    void *symbolic = nullptr, *numeric = nullptr;
    // Equations (1-based) without a non-zero term in their row or column:
    // their pivot, zero, is taken as 1 in the copy.
    std::vector<int32_t> zero;
    // The diagonal of the copy (0-based), and the column of the factor
    // whose pivot the last factorisation refused (-1: none).
    std::vector<double> diagonal;
    int64_t refused = -1;
    // mtype 11: the equation (1-based) of the zero pivot of the last
    // factorisation, 0 when it found none.
    int32_t singular_equation = 0;

    ~State() {
        if (common_started) {
            if (l != nullptr) cholmod_l_free_factor(&l, &common);
            if (a != nullptr) cholmod_l_free_sparse(&a, &common);
            cholmod_l_finish(&common);
        }
        if (numeric != nullptr) umfpack_dl_free_numeric(&numeric);
        if (symbolic != nullptr) umfpack_dl_free_symbolic(&symbolic);
    }
};

// The handle's first word holds a key of this table.
std::map<int64_t, std::unique_ptr<State>> &states() {
    static std::map<int64_t, std::unique_ptr<State>> table;
    return table;
}
int64_t next_key = 0;

// The equations of the copied matrix (entry q at row row[q] of column
// col(q)) that no non-zero term reaches get 1 on their diagonal when it is
// stored, and are kept in s.zero: a pivot that nothing couples is not a
// failure of the factorisation, a load on it is one of the solve.
template <class Row, class Column>
void set_zero_pivots_aside(State &s, int64_t nz, Row row, Column col, double *x) {
    std::vector<char> reached(static_cast<std::size_t>(s.n), 0);
    for (int64_t q = 0; q < nz; ++q)
        if (x[q] != 0.0) reached[std::size_t(row(q))] = reached[std::size_t(col(q))] = 1;
    s.zero.clear();
    s.diagonal.assign(static_cast<std::size_t>(s.n), 0.0);
    for (int64_t q = 0; q < nz; ++q) {
        const int64_t r = row(q);
        if (r != col(q)) continue;
        if (!reached[std::size_t(r)]) {
            x[q] = 1.0;
            s.zero.push_back(static_cast<int32_t>(r) + 1);
        }
        s.diagonal[std::size_t(r)] += x[q];
    }
    std::sort(s.zero.begin(), s.zero.end());
}

// Copies the pattern (and the values when given) into the state's matrix.
int32_t load_matrix(State &s, FView<double> a, FView<int64_t> ia, FView<int32_t> ja, bool values) {
    const int32_t n = s.n;
    const int64_t nz = ia(n + 1) - 1;
    if (nz < 0) return -1;
    for (int32_t i = 1; i <= n; ++i)
        if (ia(i + 1) < ia(i)) return -1;
    if (s.mtype == 2) {
        if (s.a != nullptr && static_cast<int64_t>(s.a->nzmax) != nz) {
            // Another pattern: the analysis of the old one is of no use.
            if (s.l != nullptr) cholmod_l_free_factor(&s.l, &s.common);
            cholmod_l_free_sparse(&s.a, &s.common);
        }
        if (s.a == nullptr) {
            s.a = cholmod_l_allocate_sparse(n, n, nz, 1, 1, -1, CHOLMOD_REAL, &s.common);
            if (s.a == nullptr) return -2;
        }
        auto *p = static_cast<SuiteSparse_long *>(s.a->p);
        auto *ii = static_cast<SuiteSparse_long *>(s.a->i);
        auto *x = static_cast<double *>(s.a->x);
        for (int32_t c = 0; c <= n; ++c) p[c] = ia(c + 1) - 1;
        for (int64_t q = 0; q < nz; ++q) {
            const int32_t r = ja(q + 1);
            if (r < 1 || r > n) return -1;
            ii[q] = r - 1;
            x[q] = values ? a(q + 1) : 0.0;
        }
        if (values) {
            std::vector<SuiteSparse_long> column(static_cast<std::size_t>(nz));
            for (int32_t c = 0; c < n; ++c)
                for (SuiteSparse_long q = p[c]; q < p[c + 1]; ++q) column[std::size_t(q)] = c;
            set_zero_pivots_aside(
                s, nz, [&](int64_t q) { return int64_t(ii[q]); }, [&](int64_t q) { return int64_t(column[std::size_t(q)]); },
                x);
        }
        return 0;
    }
    s.ap.resize(static_cast<std::size_t>(n) + 1);
    s.ai.resize(static_cast<std::size_t>(nz));
    s.ax.resize(static_cast<std::size_t>(nz));
    for (int32_t c = 0; c <= n; ++c) s.ap[static_cast<std::size_t>(c)] = ia(c + 1) - 1;
    for (int64_t q = 0; q < nz; ++q) {
        const int32_t r = ja(q + 1);
        if (r < 1 || r > n) return -1;
        s.ai[static_cast<std::size_t>(q)] = r - 1;
        s.ax[static_cast<std::size_t>(q)] = values ? a(q + 1) : 0.0;
    }
    if (values) {
        std::vector<SuiteSparse_long> column(static_cast<std::size_t>(nz));
        for (int32_t c = 0; c < n; ++c)
            for (SuiteSparse_long q = s.ap[std::size_t(c)]; q < s.ap[std::size_t(c) + 1]; ++q) column[std::size_t(q)] = c;
        set_zero_pivots_aside(
            s, nz, [&](int64_t q) { return int64_t(s.ai[std::size_t(q)]); },
            [&](int64_t q) { return int64_t(column[std::size_t(q)]); }, s.ax.data());
    }
    return 0;
}

int32_t analyse(State &s) {
    if (s.mtype == 2) {
        if (s.l != nullptr) cholmod_l_free_factor(&s.l, &s.common);
        s.l = cholmod_l_analyze(s.a, &s.common);
        if (s.l == nullptr) return s.common.status == CHOLMOD_OUT_OF_MEMORY ? -2 : -3;
        return 0;
    }
    if (s.symbolic != nullptr) umfpack_dl_free_symbolic(&s.symbolic);
    const int status = umfpack_dl_symbolic(s.n, s.n, s.ap.data(), s.ai.data(), s.ax.data(), &s.symbolic, nullptr,
                                           nullptr);
    if (status == UMFPACK_ERROR_out_of_memory) return -2;
    return status == UMFPACK_OK ? 0 : -3;
}

// The equation (1-based) of the column where a factorisation failed, 0
// when the platform does not tell.
int32_t failed_equation(const State &s) {
    if (s.mtype == 11) return s.singular_equation;
    if (s.l == nullptr) return 0;
    const std::size_t k = s.refused >= 0 ? static_cast<std::size_t>(s.refused) : s.l->minor;
    if (k >= static_cast<std::size_t>(s.n)) return 0;
    const auto *perm = static_cast<const SuiteSparse_long *>(s.l->Perm);
    return static_cast<int32_t>(perm != nullptr ? perm[k] : static_cast<SuiteSparse_long>(k)) + 1;
}

// The first column of a complete L L^T factor whose pivot d = L(j, j)^2 is
// at or below 2^-51 x its column count x (|a| + the sum of the squares
// taken from a), a the diagonal term of its equation: the multifrontal
// solver's test, which a vanishing pivot fails whatever the units; -1 when
// none.  One look at each diagonal term of the factor.
int64_t vanishing_pivot_column(const State &s) {
    const cholmod_factor &l = *s.l;
    const auto *perm = static_cast<const SuiteSparse_long *>(l.Perm);
    const auto *count = static_cast<const SuiteSparse_long *>(l.ColCount);
    const auto *x = static_cast<const double *>(l.x);
    const auto judge = [&](int64_t j, double ljj) {
        const double d = ljj * ljj;
        const double a = s.diagonal[std::size_t(perm != nullptr ? perm[j] : j)];
        const double h = count != nullptr ? static_cast<double>(std::max<SuiteSparse_long>(count[j], 1)) : 1.0;
        return !(d > 0x1p-51 * h * (std::fabs(a) + std::fabs(a - d)));
    };
    if (l.is_super) {
        const auto *super = static_cast<const SuiteSparse_long *>(l.super);
        const auto *pi = static_cast<const SuiteSparse_long *>(l.pi);
        const auto *px = static_cast<const SuiteSparse_long *>(l.px);
        for (std::size_t sn = 0; sn < l.nsuper; ++sn) {
            const SuiteSparse_long rows = pi[sn + 1] - pi[sn];
            for (SuiteSparse_long j = super[sn]; j < super[sn + 1]; ++j) {
                const SuiteSparse_long c = j - super[sn];
                if (judge(j, x[px[sn] + c * rows + c])) return j;
            }
        }
        return -1;
    }
    const auto *p = static_cast<const SuiteSparse_long *>(l.p);
    for (int64_t j = 0; j < s.n; ++j)
        if (judge(j, x[p[j]])) return j;
    return -1;
}

// The equation (1-based) of the first zero on the diagonal of UMFPACK's U
// (P R A^T Q = L U, A^T the copy), 0 when none: of the row P(k) and the
// column Q(k) of the copy that the zero pivot k joins, the one without any
// term (an unknown that no equation holds, an equation without terms),
// else the column, as the skyline names the column of its pivot.  Only
// after a failure: one pass over the copy's terms.
int32_t singular_equation(const State &s) {
    const auto n = static_cast<std::size_t>(s.n);
    std::vector<SuiteSparse_long> p(n), q(n);
    std::vector<double> u(n);
    SuiteSparse_long recip = 0;
    if (umfpack_dl_get_numeric(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, p.data(), q.data(), u.data(),
                               &recip, nullptr, s.numeric) != UMFPACK_OK)
        return 0;
    std::size_t k = 0;
    while (k < n && u[k] != 0.0) ++k;
    if (k == n) return 0;
    std::vector<char> row_held(n, 0), column_held(n, 0);
    for (std::size_t c = 0; c < n; ++c)
        for (SuiteSparse_long t = s.ap[c]; t < s.ap[c + 1]; ++t)
            if (s.ax[std::size_t(t)] != 0.0) row_held[std::size_t(s.ai[std::size_t(t)])] = column_held[c] = 1;
    const auto row = std::size_t(p[k]), column = std::size_t(q[k]);
    if (!row_held[row] && column_held[column]) return static_cast<int32_t>(row) + 1;
    return static_cast<int32_t>(column) + 1;
}

int32_t factorise(State &s) {
    if (s.mtype == 2) {
        // CHOLMOD factorises the supernodes with its own team of OpenMP
        // threads; a multithreaded BLAS inside each of them oversubscribes the
        // machine (several times slower), so the BLAS keeps to one thread here.
        int done = 0;
        {
            blas_team(1);
            const OneBlasThread blas;
            done = cholmod_l_factorize(s.a, s.l, &s.common);
        }
        s.refused = -1;
        if (done == 0) return s.common.status == CHOLMOD_OUT_OF_MEMORY ? -2 : -1;
        if (s.common.status == CHOLMOD_NOT_POSDEF || s.l->minor < static_cast<std::size_t>(s.n)) return -4;
        if (s.common.status == CHOLMOD_OUT_OF_MEMORY) return -2;
        // CHOLMOD takes any positive pivot: one that vanishes against its
        // own terms is refused as the other solvers refuse it.
        s.refused = vanishing_pivot_column(s);
        return s.refused >= 0 ? -4 : 0;
    }
    if (s.numeric != nullptr) umfpack_dl_free_numeric(&s.numeric);
    s.singular_equation = 0;
    const int status =
        umfpack_dl_numeric(s.ap.data(), s.ai.data(), s.ax.data(), s.symbolic, &s.numeric, nullptr, nullptr);
    if (status == UMFPACK_ERROR_out_of_memory) return -2;
    if (status == UMFPACK_WARNING_singular_matrix) {
        s.singular_equation = singular_equation(s);
        return -4;
    }
    return status == UMFPACK_OK ? 0 : -1;
}

// y := A x with the stored matrix (for mtype 2 the triangle stands for both).
void multiply(const State &s, const std::vector<double> &x, std::vector<double> &y, std::vector<double> &ay_abs) {
    std::fill(y.begin(), y.end(), 0.0);
    std::fill(ay_abs.begin(), ay_abs.end(), 0.0);
    if (s.mtype == 2) {
        const auto *p = static_cast<const SuiteSparse_long *>(s.a->p);
        const auto *ii = static_cast<const SuiteSparse_long *>(s.a->i);
        const auto *v = static_cast<const double *>(s.a->x);
        for (int32_t c = 0; c < s.n; ++c)
            for (SuiteSparse_long q = p[c]; q < p[c + 1]; ++q) {
                const auto r = static_cast<std::size_t>(ii[q]);
                const auto cc = static_cast<std::size_t>(c);
                y[r] += v[q] * x[cc];
                ay_abs[r] += std::fabs(v[q] * x[cc]);
                if (r != cc) {
                    y[cc] += v[q] * x[r];
                    ay_abs[cc] += std::fabs(v[q] * x[r]);
                }
            }
        return;
    }
    // The stored columns are the rows of A.
    for (int32_t r = 0; r < s.n; ++r) {
        double sum = 0.0, abs_sum = 0.0;
        for (SuiteSparse_long q = s.ap[static_cast<std::size_t>(r)]; q < s.ap[static_cast<std::size_t>(r) + 1]; ++q) {
            const double t = s.ax[static_cast<std::size_t>(q)] * x[static_cast<std::size_t>(s.ai[static_cast<std::size_t>(q)])];
            sum += t;
            abs_sum += std::fabs(t);
        }
        y[static_cast<std::size_t>(r)] = sum;
        ay_abs[static_cast<std::size_t>(r)] = abs_sum;
    }
}

int32_t solve_once(State &s, const std::vector<double> &b, std::vector<double> &x) {
    if (s.mtype == 2) {
        cholmod_dense *bd = cholmod_l_allocate_dense(s.n, 1, s.n, CHOLMOD_REAL, &s.common);
        if (bd == nullptr) return -2;
        std::copy(b.begin(), b.end(), static_cast<double *>(bd->x));
        cholmod_dense *xd = cholmod_l_solve(CHOLMOD_A, s.l, bd, &s.common);
        cholmod_l_free_dense(&bd, &s.common);
        if (xd == nullptr) return -2;
        const auto *px = static_cast<const double *>(xd->x);
        std::copy(px, px + s.n, x.begin());
        cholmod_l_free_dense(&xd, &s.common);
        return 0;
    }
    const int status =
        umfpack_dl_solve(UMFPACK_At, s.ap.data(), s.ai.data(), s.ax.data(), x.data(), b.data(), s.numeric, nullptr,
                         nullptr);
    if (status == UMFPACK_ERROR_out_of_memory) return -2;
    return status == UMFPACK_OK || status == UMFPACK_WARNING_singular_matrix ? 0 : -1;
}

// x = A^-1 b, then corrections x += A^-1 (b - A x) while the componentwise
// backward error max |r_i| / (|A||x| + |b|)_i stays above eps, at most
// `steps` times.
int32_t solve(State &s, FView<double> b, FView<double> x, int32_t steps, int32_t &done) {
    const auto n = static_cast<std::size_t>(s.n);
    std::vector<double> bb(n), xx(n), r(n), ax(n), aabs(n), d(n);
    for (std::size_t i = 0; i < n; ++i) bb[i] = b(static_cast<int64_t>(i) + 1);
    int32_t err = solve_once(s, bb, xx);
    done = 0;
    for (int32_t step = 1; err == 0 && step <= steps; ++step) {
        multiply(s, xx, ax, aabs);
        double omega = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            r[i] = bb[i] - ax[i];
            const double den = aabs[i] + std::fabs(bb[i]);
            if (den > 0.0) omega = std::max(omega, std::fabs(r[i]) / den);
        }
        if (omega <= eps) break;
        err = solve_once(s, r, d);
        if (err != 0) break;
        for (std::size_t i = 0; i < n; ++i) xx[i] += d[i];
        done = step;
    }
    if (err == 0)
        for (std::size_t i = 0; i < n; ++i) x(static_cast<int64_t>(i) + 1) = xx[i];
    return err;
}

} // namespace

void pardiso(FView<int64_t> pt, int32_t maxfct, int32_t mnum, int32_t mtype, int32_t phase, int32_t n,
             FView<double> a, FView<int64_t> ia, FView<int32_t> ja, FView<int32_t> /*perm*/, int32_t nrhs,
             FView<int32_t> iparm, int32_t /*msglvl*/, FView<double> b, FView<double> x, int32_t &error) {
    error = 0;
    auto &table = states();
    auto it = table.find(pt(1));
    State *s = it == table.end() ? nullptr : it->second.get();

    if (phase == -1) {
        if (s != nullptr) table.erase(it);
        pt(1) = 0;
        return;
    }
    if (maxfct != 1 || mnum != 1 || nrhs != 1 || n < 0 || (mtype != 2 && mtype != 11)) {
        error = -1;
        return;
    }
    if (phase != 11 && phase != 12 && phase != 33 && phase != 22 && phase != 13) {
        error = -1;
        return;
    }
    const bool analysis = phase == 11 || phase == 12 || phase == 13;
    if (analysis && (s == nullptr || s->mtype != mtype || s->n != n)) {
        if (s != nullptr) table.erase(it);
        auto fresh = std::make_unique<State>();
        fresh->mtype = mtype;
        fresh->n = n;
        if (mtype == 2) {
            cholmod_l_start(&fresh->common);
            fresh->common_started = true;
            fresh->common.print = 0;
            fresh->common.error_handler = nullptr;
            // L L^T in both the simplicial and the supernodal case, so that a
            // pivot that is not positive is refused as PARDISO refuses it.
            fresh->common.final_ll = 1;
        }
        s = fresh.get();
        pt(1) = ++next_key;
        table[pt(1)] = std::move(fresh);
    }
    if (s == nullptr) {
        error = -1;
        return;
    }
    if (phase == 11) {
        error = load_matrix(*s, a, ia, ja, false);
        if (error == 0) error = analyse(*s);
        return;
    }
    if (phase == 12 || phase == 13 || phase == 22) {
        // A new analysis when none was made, the values always.
        const bool analysed = mtype == 2 ? s->l != nullptr : s->symbolic != nullptr;
        error = load_matrix(*s, a, ia, ja, true);
        if (error == 0 && !analysed) error = analyse(*s);
        if (error == 0) error = factorise(*s);
        // As PARDISO, the equation of a zero or negative pivot in iparm(30).
        iparm(30) = error == -4 ? failed_equation(*s) : 0;
        if (error != 0 || phase == 12 || phase == 22) return;
    }
    const bool factorised = mtype == 2 ? s->l != nullptr && s->l->minor == static_cast<std::size_t>(n) && s->refused < 0
                                       : s->numeric != nullptr;
    if (!factorised) {
        error = -1;
        return;
    }
    // A load on an equation whose pivot is zero has no solution.
    iparm(30) = 0;
    for (const int32_t i : s->zero)
        if (b(i) != 0.0) {
            iparm(30) = i;
            error = -4;
            return;
        }
    int32_t done = 0;
    error = solve(*s, b, x, std::max(0, iparm(8)), done);
    iparm(7) = done;
}

std::vector<int32_t> pardiso_zero_equations(FView<int64_t> pt) {
    const auto it = states().find(pt(1));
    return it == states().end() ? std::vector<int32_t>{} : it->second->zero;
}

} // namespace voran
