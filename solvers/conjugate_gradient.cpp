#include "solvers/conjugate_gradient.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// 1.0E-30 as a 4-byte real, widened.
const double kTinyDiagonal = static_cast<double>(1.0e-30f);

std::string text_of(std::string_view key) { return std::string(trim(message_text(key))); }

} // namespace

void morvec(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> x,
            FView<double> y) {
    if (n <= 0) return;
    for (int32_t i = 1; i <= n; ++i) y(i) = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        double s = x(i) * d(i);
        const double xi = x(i);
        for (int64_t k = ptr(i); k <= ptr(i + 1) - 1; ++k) {
            const int32_t c = col(k);
            s += x(c) * v(k);
            y(c) += xi * v(k);
        }
        y(i) += s;
    }
}

void vecsom(FView<double> a, FView<double> b, FView<double> c, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) c(i) = a(i) + b(i);
}

void vecdif(FView<double> a, FView<double> b, FView<double> c, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) c(i) = a(i) - b(i);
}

void diavec(FView<double> d, FView<double> x, FView<double> y, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) y(i) = d(i) * x(i);
}

void diag(FView<double> d, int32_t n, FView<double> g) {
    for (int32_t i = 1; i <= n; ++i) {
        if (d(i) > kTinyDiagonal || d(i) < -kTinyDiagonal) {
            g(i) = 1.0 / d(i);
            continue;
        }
        wlig("l+e", " ");
        wlig("l+e", " **** " + text_of("MSGERR105") + " ****");
        wlig("l+e", " ");
        wlig("l+e", "      VKGD(" + integer_text(i) + ") = " + fformat1("(E12.5)", d(i)));
        gsterr("DIAG", 105, 1);
    }
}

void choinc(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> f,
            FView<double> g, FView<double> w, double dfact) {
    if (n <= 0) return;
    const int32_t screen = eclav.screen, listing = esexe.listing_unit;
    double fact = 0.0;
    int32_t attempt = 1;
    // w holds the current row only: it is zero outside the row's columns
    // between rows (cleared after each row rather than over 1..i-1).
    for (int32_t i = 1; i <= n; ++i) w(i) = 0.0;
    for (;;) {
        int32_t failed = 0;
        double pivot = 0.0;
        for (int32_t i = 1; i <= n && failed == 0; ++i) {
            const int64_t first = ptr(i), last = ptr(i + 1) - 1;
            for (int64_t k = first; k <= last; ++k) w(col(k)) = v(k);
            double squares = 0.0;
            for (int64_t k = first; k <= last; ++k) {
                const int32_t c = col(k);
                // L(i, c) = (a(i, c) - sum over m < c of L(i, m) L(c, m)) / L(c, c):
                // w holds L(i, m) at the columns of row i already done and 0
                // at the other columns below c.
                double e = 0.0;
                const int32_t before = k > first ? col(k - 1) : 0;
                for (int64_t m = ptr(c); m <= ptr(c + 1) - 1; ++m) {
                    if (col(m) > before) break;
                    e += w(col(m)) * f(m);
                }
                f(k) = (w(c) - e) / g(c);
                w(c) = f(k);
                squares += f(k) * f(k);
            }
            pivot = (1.0 + fact) * d(i) - squares;
            for (int64_t k = first; k <= last; ++k) w(col(k)) = 0.0;
            if (pivot > 0.0) {
                g(i) = std::sqrt(pivot);
            } else {
                failed = i;
            }
        }
        if (failed == 0) return;

        const std::string equation = text_of("NEQUATION") + " ";
        const std::string value = "  " + text_of("VALEURPIV") + " = ";
        for (int32_t unit : {screen, listing}) fwrite(unit, "(/6X,A,I8,A,1PE12.5)", equation, failed, value, pivot);
        for (int32_t unit : {screen, listing}) fwrite(unit, "(6X,A)", text_of("PRECONDCHO"));
        if (attempt > 10) msgerr("CHOINC", 106, 1, 9999);
        fact += dfact;
        const std::string again = text_of("NOUVALFACT") + " = ";
        for (int32_t unit : {screen, listing}) fwrite(unit, "(6X,A,F12.5)", again, fact);
        ++attempt;
    }
}

void solcho(FView<double> f, FView<int64_t> ptr, FView<int32_t> col, FView<double> g, int32_t n, FView<double> r,
            FView<double> z) {
    if (n <= 0) return;
    for (int32_t i = 1; i <= n; ++i) {
        double s = r(i);
        for (int64_t k = ptr(i); k <= ptr(i + 1) - 1; ++k) s -= f(k) * z(col(k));
        z(i) = s / g(i);
    }
    for (int32_t j = n; j >= 1; --j) {
        z(j) = z(j) / g(j);
        const double zj = z(j);
        for (int64_t k = ptr(j); k <= ptr(j + 1) - 1; ++k) z(col(k)) -= zj * f(k);
    }
}

void invcd(FView<double> f, FView<int64_t> ptr, FView<int32_t> col, FView<double> g, int32_t n, FView<double> r,
           FView<double> z, int32_t iprec) {
    if (n <= 0) return;
    if (iprec == 0) {
        for (int32_t i = 1; i <= n; ++i) z(i) = r(i);
    } else if (iprec == 1) {
        diavec(g, r, z, n);
    } else if (iprec == 2) {
        solcho(f, ptr, col, g, n, r, z);
    }
}

void solsor(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> r,
            FView<double> z, double omega) {
    if (n <= 0) return;
    const double scale = (2.0 - omega) * omega;
    // Forward: (D + w L) y = w (2 - w) r.
    for (int32_t i = 1; i <= n; ++i) {
        double s = scale * r(i) / d(i);
        const double factor = omega / d(i);
        for (int64_t k = ptr(i); k <= ptr(i + 1) - 1; ++k) s -= factor * v(k) * z(col(k));
        z(i) = s;
    }
    // Backward: (I + w D^-1 L^T) z = y, column by column from the last.
    for (int32_t j = n; j >= 1; --j) {
        const double t = omega * z(j);
        for (int64_t k = ptr(j); k <= ptr(j + 1) - 1; ++k) {
            const int32_t c = col(k);
            z(c) -= t * v(k) / d(c);
        }
    }
}

namespace {
// Below this fraction of sum K_ii p_i^2 the curvature p^T K p is the
// rounding of a rigid or mechanism direction, not a stiffness.
constexpr double kNoStiffness = 1e-13;
} // namespace

void itgrc(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> f,
           FView<double> g, FView<double> x, FView<double> b, double eps, FView<double> p, FView<double> r,
           FView<double> z, FView<double> q, int32_t &count, int32_t iprec, int32_t &flag, double omega) {
    if (n <= 0) return;
    auto precondition = [&](FView<double> in, FView<double> out) {
        if (iprec == 3) solsor(v, ptr, col, d, n, in, out, omega);
        else invcd(f, ptr, col, g, n, in, out, iprec);
    };

    // A zero load has the zero solution.  Every other test is relative to
    // the load, so that a change of units changes neither the iterates nor
    // the count.
    bool zero_load = true;
    for (int32_t i = 1; i <= n && zero_load; ++i) zero_load = b(i) == 0.0;
    if (zero_load) {
        for (int32_t i = 1; i <= n; ++i) x(i) = 0.0;
        return;
    }
    // Stop when sqrt((r, M^-1 r)) <= EPS sqrt((b, M^-1 b)), the norm of the
    // residual in the preconditioner's metric against that of the load
    // (||r|| <= EPS ||b|| without a preconditioner).
    precondition(b, z);
    const double load_norm = std::sqrt(scaldp(b, z, n));
    const double threshold = eps * load_norm;

    morvec(v, ptr, col, d, n, x, q);
    vecdif(b, q, r, n);
    precondition(r, p);
    for (int32_t i = 1; i <= n; ++i) z(i) = p(i);
    double rho = scaldp(r, z, n);

    const int32_t mexe = esexe.mexe;
    afflbl(1);
    afvalr("CRITEARRET", threshold, 55, 16);
    afflbl(1);
    if (mexe > 0) {
        aftitr("TITSCONVGC", 26, 1, " ");
        afflbl(1);
    }

    double delta = 0.0, largest_residual = 1e20;
    for (;;) {
        if (mexe > 0)
            fwrite(esexe.listing_unit, "(23X,1P,3(E12.5,4X))", delta, largest_residual, std::sqrt(rho));
        if (count > n) {
            flag = 1;
            return;
        }
        if (std::sqrt(rho) <= threshold) return;
        morvec(v, ptr, col, d, n, p, q);
        const double curvature = scaldp(p, q, n);
        double diagonal = 0.0;
        for (int32_t i = 1; i <= n; ++i) diagonal += std::fabs(d(i)) * p(i) * p(i);
        if (!(curvature > kNoStiffness * diagonal)) {
            flag = 2;
            return;
        }
        const double alpha = rho / curvature;
        double xmax = 0.0, pmax = 0.0, rmax = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            p(i) = alpha * p(i);
            xmax = std::max(xmax, std::fabs(x(i)));
            pmax = std::max(pmax, std::fabs(p(i)));
            rmax = std::max(rmax, std::fabs(r(i)));
        }
        largest_residual = rmax;
        // From a zero start vector the whole step is new: shown as 1.
        delta = xmax > 0.0 ? pmax / xmax : (pmax > 0.0 ? 1.0 : 0.0);
        vecsom(x, p, x, n);
        for (int32_t i = 1; i <= n; ++i) q(i) = alpha * q(i);
        vecdif(r, q, r, n);
        precondition(r, z);
        const double rho_new = scaldp(r, z, n);
        const double beta = rho_new / rho / alpha;
        for (int32_t i = 1; i <= n; ++i) p(i) = beta * p(i) + z(i);
        ++count;
        if (mexe > 1) afiter(count, 6, 3, std::sqrt(rho_new) / load_norm, " ");
        rho = rho_new;
    }
}

} // namespace voran
