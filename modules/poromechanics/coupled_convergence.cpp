// Convergence control of the coupled non-linear module: a scaled quadratic
// criterion on the unknowns, the residual and the work (convmp), or a
// maximum-norm criterion on the unknowns against the admissible variations
// (convm1).  Classes per node: 1 displacements (the first NDIM unknowns),
// 3 the temperature (the last unknown of a longer node), 2 the others.
// Record ratimp words 4 to 6 keep each class's measure for the rate of the
// next iteration.
#include "modules/poromechanics/coupled_modules.hpp"

#include "kernel/fortio/format.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace voran {

namespace {

// Calls f(class, equation) for every counted degree of freedom.
template <class F> void each_dof(FView<int32_t> kdlnc, FView<int32_t> kneq, F f) {
    const int32_t ndim = codl.ndim;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t first = kdlnc(n) + 1, last = kdlnc(n + 1);
        for (int32_t k = first; k <= last; ++k) {
            const int32_t e = kneq(k);
            if (e <= 0) continue;
            f(k < first + ndim ? 0 : (k < last ? 1 : 2), e);
        }
    }
}

int32_t status_of(bool converged, double q) {
    if (converged) return 1;
    if (q > 1.0) return 3;
    return q > qconv.qmax ? 2 : 0;
}

void table_line(int32_t iter, const std::array<double, 6> &r, double q) {
    if (esexe.mexe <= 0) return;
    const int32_t out = esexe.listing_unit;
    if (iter == 1) {
        fwrite(out, "(///,44X,'CARACTERISTIQUES DE LA MESURE DE LA CONVERGENCE',/,44X,"
                    "47('-'),///)");
        fwrite(out, "(10X,'! Numero de !   Erreurs  sur  inconnue          !',"
                    "'   Erreurs  sur  residu            !','    Taux de   !')");
        fwrite(out, "(10X,'!l iteration!',2('    u           p           T      !'),'  convergence !')");
        fwrite(out, "(10X,100('-'))");
    }
    fwrite(out, "(10X,'!  ',I6,'   !',2(2(E10.3,' :'),E10.3,' !'),E12.5,'  !')", iter, r[0], r[1], r[2], r[3], r[4],
           r[5], q);
}

} // namespace

void convmp(FView<double> du, FView<double> ui, FView<double> re, FView<double> fg, double tol, FView<int32_t> kdlnc,
            FView<int32_t> kneq, FView<double> c, int32_t rso, int32_t iter, int32_t step, int32_t &status) {
    if (cconv.criterion == 1) {
        convm1(du, ui, tol, kdlnc, kneq, rso, iter, step, status);
        return;
    }
    std::array<double, 3> a{}, b{}, r{}, f{};
    double x = 0.0, y = 0.0;
    each_dof(kdlnc, kneq, [&](int32_t cls, int32_t e) {
        const double w = c(e) * c(e);
        a[cls] += du(e) * du(e) / w;
        b[cls] += ui(e) * ui(e) / w;
        r[cls] += re(e) * re(e) * w;
        f[cls] += fg(e) * fg(e) * w;
        x += du(e) * re(e);
        y += ui(e) * fg(e);
    });
    const double eb = 1e-10 * std::sqrt(b[0] + b[1] + b[2]), ef = 1e-10 * std::sqrt(f[0] + f[1] + f[2]);
    for (int32_t k = 0; k < 3; ++k) {
        if (std::sqrt(b[k]) < eb) b[k] = 0.0;
        if (std::sqrt(f[k]) < ef) f[k] = 0.0;
    }
    const bool first = iter == 1;
    std::array<double, 6> ratio{};
    for (int32_t k = 0; k < 3; ++k) {
        if (first ? b[k] > 1e-10 * a[k] : b[k] > 0.0) ratio[k] = std::sqrt(a[k] / b[k]);
        if (first ? f[k] > 1e-10 * r[k] : f[k] > 0.0) ratio[3 + k] = std::sqrt(r[k] / f[k]);
    }
    double work = 0.0;
    if (first ? std::fabs(y) > 1e-10 * std::fabs(x) : std::fabs(y) > 0.0) work = std::fabs(x) / std::fabs(y);
    ratimp.r[0] = std::max({0.0, ratio[0], ratio[1], ratio[2]});
    ratimp.r[1] = std::max({0.0, ratio[3], ratio[4], ratio[5]});
    ratimp.r[2] = work;
    bool converged = work <= tol && ratimp.r[0] <= tol && ratimp.r[1] <= tol;
    if (ratimp.r[1] < 1e-10) {
        converged = true;
        ratimp.r[1] = 0.0;
    }
    double q = 1.0;
    if (iter > 1) {
        q = 0.0;
        for (int32_t k = 0; k < 3; ++k)
            if (ratimp.r[3 + k] > 0.0) q = std::max(q, std::sqrt(r[k] / ratimp.r[3 + k]));
    }
    status = status_of(converged, q);
    // A correction or residual that is not a number compares false with
    // every bound, which would read as ratios of 0: it diverges.
    if (!std::isfinite(a[0] + a[1] + a[2] + b[0] + b[1] + b[2] + r[0] + r[1] + r[2] + f[0] + f[1] + f[2] + x + y)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        ratimp.r[0] = ratimp.r[1] = ratimp.r[2] = nan;
        ratio.fill(nan);
        q = nan;
        status = 3;
    }
    for (int32_t k = 0; k < 3; ++k) ratimp.r[3 + k] = r[k];
    table_line(iter, ratio, q);
}

void convm1(FView<double> du, FView<double> ui, double tol, FView<int32_t> kdlnc, FView<int32_t> kneq, int32_t,
            int32_t iter, int32_t, int32_t &status) {
    std::array<double, 3> m{}, u{};
    each_dof(kdlnc, kneq, [&](int32_t cls, int32_t e) {
        m[cls] = std::max(m[cls], std::fabs(du(e)));
        u[cls] = std::max(u[cls], std::fabs(ui(e)));
    });
    std::array<double, 6> ratio{};
    for (int32_t k = 0; k < 3; ++k) {
        const double v = varmp.v[k] == 0.0 ? std::fabs(u[k]) : varmp.v[k];
        if (v > 0.0) ratio[k] = m[k] / v;
    }
    ratimp.r[0] = std::max({0.0, ratio[0], ratio[1], ratio[2]});
    ratimp.r[1] = ratimp.r[2] = 0.0;
    const bool converged = ratimp.r[0] <= tol;
    double q = 1.0;
    if (iter > 1) {
        q = 0.0;
        for (int32_t k = 0; k < 3; ++k)
            if (ratimp.r[3 + k] > 0.0) q = std::max(q, std::sqrt(m[k] / ratimp.r[3 + k]));
    }
    status = status_of(converged, q);
    // std::max passes over a correction that is not a number: it diverges.
    bool finite = true;
    each_dof(kdlnc, kneq, [&](int32_t, int32_t e) { finite = finite && std::isfinite(du(e)); });
    if (!finite) {
        ratimp.r[0] = q = std::numeric_limits<double>::quiet_NaN();
        ratio.fill(ratimp.r[0]);
        status = 3;
    }
    for (int32_t k = 0; k < 3; ++k) ratimp.r[3 + k] = m[k];
    table_line(iter, ratio, q);
}

} // namespace voran
