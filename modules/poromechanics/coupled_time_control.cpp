// Time step and load functions of the poromechanics modules, and the
// scaling coefficients of calck.
//
// Degree-of-freedom classes of a node (first F, last L of its unknowns):
// F .. F + NDIM - 1 displacements, L the temperature when the node has more
// than NDIM unknowns, the others pressures.
#include "modules/poromechanics/coupled_modules.hpp"

#include "records/families.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voran {

void caldt(double &dt, double t, FView<double> tt, FView<double> du, FView<int32_t> kneq, FView<int32_t> kdlnc,
           int32_t it, int32_t &last) {
    const double span = tt(it + 1) - tt(it);
    const double e = 1e-10 * std::min(gtmp.dt0, span);
    if (t <= tt(it) + e) {
        dt = gtmp.dt0;
    } else if (gtmp.growth > 0.0) {
        const int32_t ndim = codl.ndim;
        double r = 0.0;
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            const int32_t first = kdlnc(n) + 1, end = kdlnc(n + 1);
            for (int32_t j = first; j <= end; ++j) {
                const int32_t eq = kneq(j);
                if (eq <= 0) continue;
                const int32_t cls = j <= kdlnc(n) + ndim ? 1 : (j == end ? 3 : 2);
                const double ref = varmp.v[cls - 1];
                if (ref > 0.0) r = std::max(r, std::fabs(du(eq)) / ref);
            }
        }
        const double factor = r > 0.0 ? std::min(gtmp.growth, 1.0 / r) : gtmp.growth;
        dt = std::min(gtmp.dtmax, dt * factor);
    }
    // Without the adaptive-step option (word 3 not positive) a step keeps
    // its length; a step that is not positive would never end the interval.
    if (!(dt > 0.0)) dt = gtmp.dt0 > 0.0 ? gtmp.dt0 : tt(it + 1) - t;
    last = 0;
    if (t + dt >= tt(it + 1) - e) {
        dt = tt(it + 1) - t;
        last = 1;
    }
}

void calf(double &f, double t, FView<double> tt, FView<double> pairs, int32_t is, int32_t np) {
    const auto time = [&](int32_t i) { return pairs(2 * i - 1); };
    const auto value = [&](int32_t i) { return pairs(2 * i); };
    int32_t lo = 0, hi = 0;
    for (int32_t i = 1; i <= np && lo == 0; ++i)
        if (time(i) == t) lo = i;
    if (lo == 0) {
        lo = 1;
        for (int32_t i = 1; i <= np; ++i)
            if (time(i) < t) lo = i;
    }
    for (int32_t i = np; i >= 1 && hi == 0; --i)
        if (time(i) == t) hi = i;
    if (hi == 0) {
        hi = np;
        for (int32_t i = np; i >= 1; --i)
            if (time(i) > t) hi = i;
    }
    if (time(lo) > t) {
        f = value(1);
    } else if (t > time(hi)) {
        f = value(np);
    } else if (time(lo) < time(hi)) {
        f = value(lo) + (value(hi) - value(lo)) * (t - time(lo)) / (time(hi) - time(lo));
    } else if (lo == hi) {
        f = value(lo);
    } else {
        // A jump: the n-th interval starting at this time takes value lo + n.
        int32_t n = 0;
        for (int32_t i = 1; i <= is; ++i)
            if (tt(i) == tt(is + 1)) ++n;
        f = value(std::min(hi, lo + n));
    }
}

void calck(double &c1, double &c2) {
    const double *m = calckm.m;
    const double dt = pas.dt, theta = pas.theta;
    double x = std::max(std::sqrt((theta * dt * m[6] + m[1]) / m[0]), m[3] / m[0]);
    double y = std::max(std::sqrt((theta * dt * m[7] + m[2]) / m[0]), m[4] / m[0]);
    const double z = std::sqrt(m[5] / m[0]);
    if (x == 0.0) x = y;
    if (y == 0.0) y = x;
    const double a = y > 0.0 ? std::max(x, z * std::sqrt(x / y)) : z;
    const double b = x > 0.0 ? std::max(y, z * std::sqrt(y / x)) : z;
    c1 = a > 0.0 ? 1.0 / a : 1.0;
    c2 = b > 0.0 ? 1.0 / b : 1.0;
}

} // namespace voran
