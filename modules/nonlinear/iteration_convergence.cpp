// The convergence test of an equilibrium iteration on its displacement and
// residual vectors (convr1), with its row of the convergence table.
#include "modules/nonlinear/nonlinear.hpp"

#include "kernel/fortio/format.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/kernel.hpp"

#include <cmath>

namespace voran {

namespace {

double dot(FView<double> x, FView<double> y, int32_t n) {
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i) s += x(i) * y(i);
    return s;
}

// A norm against its reference: 0 for a zero norm, 1 (as far from
// converged as the ratios go) against a zero reference.
double ratio(double norm, double reference) {
    if (norm == 0.0) return 0.0;
    return reference == 0.0 ? 1.0 : norm / reference;
}

} // namespace

void convr1(FView<double> a, FView<double> b, FView<double> c, FView<double> d, double tol, int32_t n, int32_t iter,
            int32_t &iconv) {
    const double na = std::sqrt(dot(a, a, n)), nb = std::sqrt(dot(b, b, n));
    const double nc = std::sqrt(dot(c, c, n)), nd = std::sqrt(dot(d, d, n));
    // r1: correction against displacement, r2: residual against load, r3:
    // their energies, r4: the correction against the previous one.
    const double r2 = ratio(nc, nd);
    double r1 = 0.0, r3 = 0.0, r4 = 1.0;
    if (iter != 1) {
        r1 = ratio(na, nb);
        r3 = ratio(std::abs(dot(a, c, n)), std::abs(dot(b, d, n)));
        r4 = ratio(na, std::sqrt(ratios.word(4)));
    }
    // A ratio above the previous iteration's one means divergence.
    iconv = 1;
    note_tolerance_off(tol);
    if (tol > 1e-10) {
        if (r1 > tol) iconv = r1 > ratios.word(2) && iter > 1 ? 2 : 0;
        if (r3 > tol) iconv = r3 > ratios.word(3) && iter > 1 ? 2 : 0;
        if (r2 > tol) iconv = r2 > ratios.word(1) && iter > 1 ? 3 : 0;
        if (plas.imet == 2 && r2 < 1e-10) iconv = 1;
    }
    if (r2 == 0.0) iconv = 1;
    ratios.word(1) = 5.0 * r2;
    ratios.word(2) = r1;
    ratios.word(3) = r3;
    ratios.word(4) = na * na;
    ratios.word(5) = r2;
    if (esexe.mexe < 1) return;
    if (iter == 1) impmet(plas, 2);
    fwrite(esexe.listing_unit, "(30X,'!',4X,I6,5X,'!',4(E12.5,2X,'!'))", iter, r1, r2, r3, r4);
}

} // namespace voran
