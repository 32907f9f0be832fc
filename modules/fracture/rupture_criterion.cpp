// The rupture criterion of a crack tip: the equivalent factor
// K_eq = sqrt(K_I^2 + ZPENA K_II^2) against the threshold G0 (option CRT),
// or against the resistance curve of prog3/prog4 through the polynomial
// p(x) = sum c(k) x^(k-1) that interpolates its NP points: the tip breaks
// where K_eq passes the top of the curve or where the curve no longer rises
// (p' <= 0) at the abscissa it reaches K_eq.  With MEXE > 2 the curve goes
// to two side files on unit 190.
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>

namespace voran {
namespace {

constexpr const char *kRoutine = "CRTFIS";
constexpr int32_t kSideUnit = 190;
constexpr int32_t kPoints = 100;

// p'(x) from the derivative coefficients d(k) = (k - 1) c(k).
double slope_at(double x, const FArray<double> &d, int32_t np) {
    double s = d(2), power = 1.0;
    for (int32_t j = 2; j <= np - 1; ++j) {
        power *= x;
        s += power * d(j + 1);
    }
    return s;
}

} // namespace

void recpol(int32_t n, FArray2<double> &a, FView<double> b) {
    if (n < 1) return;
    for (int32_t i = 1; i <= n - 1; ++i) {
        if (a(i, i) == 0.0) stop_with_text(" PIVOT NUL ");
        for (int32_t k = i + 1; k <= n; ++k) {
            const double factor = a(k, i) / a(i, i);
            if (factor == 0.0) continue;
            b(k) -= factor * b(i);
            for (int32_t j = i; j <= n; ++j) a(k, j) -= factor * a(i, j);
        }
    }
    // The last pivot too: a singular system stops like the others instead
    // of returning infinite coefficients.
    if (a(n, n) == 0.0) stop_with_text(" PIVOT NUL ");
    b(n) /= a(n, n);
    for (int32_t i = n - 1; i >= 1; --i) {
        double s = b(i);
        for (int32_t j = i + 1; j <= n; ++j) s -= a(i, j) * b(j);
        b(i) = s / a(i, i);
    }
}

void crtfis(int32_t /*tip*/, int32_t &irupt, double &xcr, double k1, double k2) {
    const double keq = std::sqrt(k1 * k1 + prog2.zpena() * k2 * k2);
    constexpr double s0 = 0.0;
    const int32_t out = esexe.listing_unit;

    if (prog1.icrit() == -1) {
        if (keq >= prog2.g0()) {
            lwrite(out, "   ");
            fwrite(out, "(//,10X,'R U P T U R E  ',//)");
            lwrite(out, "  ");
            irupt = 1;
        }
        return;
    }
    if (prog1.icrit() != 0) return;

    const int32_t np = prog3.np;
    const FArray<double> &x = prog4.x, &y = prog4.y;
    FArray<double> c(kPoints), d(kPoints), p(kPoints), fdiff(kPoints);
    c.fill(0.0), d.fill(0.0), p.fill(0.0), fdiff.fill(0.0);
    if (np >= 1) {
        FArray2<double> a(kPoints, kPoints);
        a.fill(0.0);
        for (int32_t i = 1; i <= np; ++i) {
            a(i, 1) = 1.0;
            for (int32_t j = 2; j <= np; ++j) a(i, j) = x(i) * a(i, j - 1);
        }
        for (int32_t i = 1; i <= np; ++i) c(i) = y(i);
        recpol(np, a, c.view());
        for (int32_t k = 1; k <= np; ++k) d(k) = (k - 1) * c(k);
        for (int32_t k = 1; k <= np; ++k) p(k) = slope_at(x(k), d, np);
    }
    // An empty curve counts as a curve of start and top 0.
    const double first = np >= 1 ? y(1) : 0.0;
    double ymax = first;
    for (int32_t i = 2; i <= np; ++i) ymax = std::max(ymax, y(i));

    if (keq <= first) {
        irupt = -1;
        return;
    }
    if (ymax <= keq) {
        irupt = 1;
        return;
    }

    for (int32_t i = 1; i <= np; ++i) fdiff(i) = y(i) - keq;
    if (esexe.mexe > 2) {
        open_side_file(kRoutine, kSideUnit, "CRIT1.DATA", false);
        for (int32_t i = 1; i <= np; ++i) lwrite(kSideUnit, x(i), fdiff(i));
        io_close(kSideUnit);
    }
    // The curve starts below K_eq and rises above it: the first crossing.
    int32_t at = 0;
    for (int32_t i = 2; i <= np && at == 0; ++i)
        if (fdiff(i - 1) * fdiff(i) <= 0.0) at = i;
    if (at == 0) return; // only a factor that is not a number finds none
    if (fdiff(at) == fdiff(at - 1)) {
        // Both differences equal (0, or products that underflow): the
        // crossing is taken at the first point, not at 0/0.
        xcr = x(at - 1);
    } else {
        const double r = fdiff(at) / fdiff(at - 1);
        xcr = (x(at) - r * x(at - 1)) / (1 - r);
    }
    if (slope_at(xcr, d, np) <= s0) {
        irupt = 1;
        return;
    }
    if (esexe.mexe > 2) {
        open_side_file(kRoutine, kSideUnit, "CRIT2.DATA", false);
        for (int32_t i = 1; i <= np; ++i) lwrite(kSideUnit, x(i), y(i), p(i));
        io_close(kSideUnit);
    }
}

} // namespace voran
