// The creep integrals of the visco-elastic layers of CVCR.
#include "modules/concrete/pavement/cvcr_viscous.hpp"

#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "modules/concrete/pavement/cvcr.hpp"
#include "modules/concrete/pavement/cvcr_options.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

// The 3-point Gauss abscissae on [0, 1].
constexpr double kXi[3] = {0.1127016653792583, 0.5, 0.8872983346207417};

// sqrt(normals squared + 2 x shears squared), stored order.
double stored_norm(const double *s) {
    // In 2D the stored order is xx, yy, xy, zz, so the shear is s[2] and s[3] is a normal stress;
    // in 3D the three normals come first, then the three shears.
    if (codl.ndim == 2) return std::sqrt(s[0] * s[0] + s[1] * s[1] + s[3] * s[3] + 2.0 * s[2] * s[2]);
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) sum += s[k] * s[k] + 2.0 * s[k + 3] * s[k + 3];
    return std::sqrt(sum);
}

// D1(nu) v, stored order, engineering shears: in 2D v holds xx, yy, xy
// and out also receives zz (plane strain, the trace term alone).
void unit_operator(double nu, const double *v, double *out) {
    // The operator is that of a unit Young's modulus, the caller having put the stiffness into v.
    // With nu = 0.25, g2 = 0.8 and lambda = 0.4, so v = (1, 0, 0) gives normals 1.2, 0.4, 0.4. The
    // formula needs nu different from 0.5 and -1.
    const double g2 = 1.0 / (1.0 + nu), lambda = nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    if (codl.ndim == 2) {
        const double trace = v[0] + v[1];
        out[0] = g2 * v[0] + lambda * trace;
        out[1] = g2 * v[1] + lambda * trace;
        out[2] = 0.5 * g2 * v[2];
        out[3] = lambda * trace;
        return;
    }
    const double trace = v[0] + v[1] + v[2];
    for (int k = 0; k < 3; ++k) {
        out[k] = g2 * v[k] + lambda * trace;
        out[k + 3] = 0.5 * g2 * v[k + 3];
    }
}

} // namespace

double stirling_gamma(double x) {
    // The shift by 2 keeps y large enough for the short series. For x = 3, y = 5, the series gives
    // Gamma(5) = 24 nearly, and 24 / (4 x 3) = 2 = Gamma(3).
    const double y = x + 2.0;
    const double series = 1.0 + 1.0 / (12.0 * y) + 1.0 / (288.0 * y * y) - 139.0 / (51840.0 * y * y * y);
    const double gamma_y = std::pow(y, y) * std::exp(-y) * std::sqrt(2.0 * M_PI * y) / y * series;
    return gamma_y / ((y - 1.0) * (y - 2.0));
}

// For model 102 this leaves a and b at zero: huet_temperature must fill them before creep is
// called. Any code other than 102 and 103 is read as 104, so callers pass only visco-elastic
// codes.
ViscousLaw viscous_law(int32_t code, const FArray<double> &vprop, int64_t offset, double speed) {
    ViscousLaw law;
    law.code = code;
    law.speed = speed;
    if (code == 102) {
        law.einf = vprop(offset + 4);
        law.e0 = vprop(offset + 5);
        law.k = vprop(offset + 6);
        law.h = vprop(offset + 7);
        law.delta = vprop(offset + 8);
        law.a0 = vprop(offset + 9);
        law.a1 = vprop(offset + 10);
        law.a2 = vprop(offset + 11);
        law.gamma_k2 = stirling_gamma(law.k + 2.0);
        law.gamma_h2 = stirling_gamma(law.h + 2.0);
    } else if (code == 103) {
        const double e = vprop(offset + 4), eta = vprop(offset + 5);
        law.einf = e;
        // The retardation time eta / E times the speed is a length, which lets creep work directly
        // on abscissae.
        law.a = eta / e * speed;
    } else {
        const double e1 = vprop(offset + 4), e2 = vprop(offset + 5), eta1 = vprop(offset + 6),
                     eta2 = vprop(offset + 7);
        law.a = 1.0 / e1 + 1.0 / e2;
        law.b = 0.5 / (speed * eta1);
        law.c = eta2 * speed / (e2 * e2);
        law.d = e2 / (speed * eta2);
    }
    return law;
}

void huet_temperature(ViscousLaw &law, double theta) {
    const double tau = std::exp(law.a0 + law.a1 * theta + law.a2 * theta * theta);
    // Speed times tau is the length scale of the power terms. Only a and b are overwritten, so one
    // law can be taken through several temperatures in turn.
    law.a = law.delta / (std::pow(law.speed, law.k) * std::pow(tau, law.k) * law.gamma_k2);
    law.b = 1.0 / (std::pow(law.speed, law.h) * std::pow(tau, law.h) * law.gamma_h2);
}

// Each branch is the closed-form integral of the creep function, time being replaced by distance
// over speed. For model 103 with a = 1, E = 1, x = u = 1 and l = 0 it gives 1 - (1 - exp(-1)) =
// 0.368. With u = x the powers of model 102 are taken at zero, which stays finite because k and h
// exceed -1.
double creep(const ViscousLaw &law, double x, double u, double l) {
    if (law.code == 102) {
        const double k1 = law.k + 1.0, h1 = law.h + 1.0;
        return ((u - l) - law.a * (std::pow(x - u, k1) - std::pow(x - l, k1)) -
                law.b * (std::pow(x - u, h1) - std::pow(x - l, h1))) /
               (law.einf - law.e0);
    }
    if (law.code == 103)
        return ((u - l) - law.a * (std::exp(-(x - u) / law.a) - std::exp(-(x - l) / law.a))) / law.einf;
    return (u - l) * law.a - ((x - u) * (x - u) - (x - l) * (x - l)) * law.b -
           (std::exp(-law.d * (x - u)) - std::exp(-law.d * (x - l))) * law.c;
}

double layer_temperature(double z) {
    if (envir.idteta == 0) return envir.teta(1);
    for (int32_t i = 1; i < envir.ncteta; ++i) {
        const double top = envir.cotez(i), bottom = envir.cotez(i + 1);
        if (top >= z && z >= bottom) {
            if (z == top) return envir.teta(i);
            if (z == bottom) return envir.teta(i + 1);
            // Linear between the two bounds: depths 0 and -0.1 with 30 and 20 degrees give, at z =
            // -0.04, 30 + (-10)(-0.04) / (-0.1) = 26.
            return envir.teta(i) + (envir.teta(i + 1) - envir.teta(i)) * (z - top) / (bottom - top);
        }
    }
    cvcr_stop({"",
               "LA TEMPERATURE A LA COTE Z= " + fformat1("(F10.5)", z) +
                   " NE PEUT ETRE CALCULEE CAR CETTE COTE N EST PAS ENCADREE PAR DEUX VALEURS DE TEMPERATURE DANS "
                   "VOTRE FICHIER DE DONNEES.",
               ""});
}

// The strain at point i is the sum over k <= i of creep integral times viscous rate, the rate
// being constant on each interval. This triangular system is solved point by point along x,
// separately for each place of the cross-section, and the stresses are then summed along the line.
// The elements must be numbered consecutively from first, as vemacv requires.
void incvol(FView<double> vcoel, const FArray<double> &vprop, FView<double> vdef, int32_t nlign, double &dsmax,
            double &smax, int32_t first, int64_t offset, int32_t code, int32_t iter, int32_t &abscissae_done,
            FView<double> vabsci, FView<double> vcombi) {
    const int32_t ndim = codl.ndim, ncomp = pdg.ncomp;
    const double nu = vprop(offset + 3);
    const double e0 = code == 102 ? vprop(offset + 5) : 0.0;
    const int32_t npoints = 3 * nlign;
    FArray<double> coords(int64_t{ndim} * 27);
    int32_t nnel = 0;
    if (iter == 1 && abscissae_done == 0) {
        cacore(model::knte, model::kpnte, first, model::vcorg, coords.view(), ndim, nnel);
        const double x0 = coords(1);
        for (int32_t d = 1; d <= nlign; ++d) {
            cacore(model::knte, model::kpnte, first + d - 1, model::vcorg, coords.view(), ndim, nnel);
            const double x1 = coords(1), x2 = coords(ndim + 1);
            // Abscissae are measured from node 1 of the line's first element. With elements 2
            // long, the first holds points at 0.225, 1 and 1.775, the second at 2.225, 3 and
            // 3.775.
            for (int32_t f = 1; f <= 3; ++f) vabsci(3 * (d - 1) + f) = x1 + kXi[f - 1] * (x2 - x1) - x0;
        }
        abscissae_done = 1;
    }
    ViscousLaw law = viscous_law(code, vprop, offset, envir.speed);
    // The depth of the points of the first element: its shape functions at
    // the points (after the point weights in the integration data).
    int32_t npi = 0;
    if (code == 102 && envir.idteta == 1) {
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, first, model::kprop, cvcr_m::kinte.view(),
               fint.unit, cvcr_m::vint.view(), pint.lpint, npi);
        // Read again because the loop above leaves the last element's nodes in coords, and on
        // later passes that loop does not run at all.
        cacore(model::knte, model::kpnte, first, model::vcorg, coords.view(), ndim, nnel);
    }
    const int32_t places = ndim == 2 ? 3 : 9;
    const int32_t nused = ndim == 2 ? 3 : 6; // components of the viscous rates
    // Distance from a point to the one before it on the same line of points. It also crosses from
    // one element to the next, which relies on nsig being 3 x places x ncomp: in 2D with ncomp =
    // 4, back is 12 and nsig 36, so element 2's first point (b = 36) steps back to 24, the third
    // section of element 1.
    const int64_t back = int64_t{places} * ncomp;
    std::vector<double> c_row(static_cast<std::size_t>(npoints) + 1);
    double rate[6], accumulated[6], increment[6], change[6], before[6], stress[6];
    for (int32_t j = 1; j <= places; ++j) {
        if (code == 102) {
            double theta = envir.teta(1);
            if (envir.idteta == 1) {
                double z = 0.0;
                // The first `places` integration points form the first section of the element, and
                // the last coordinate of each node is its depth. One depth serves the whole line
                // because a line keeps its z.
                for (int32_t n = 1; n <= nnel; ++n)
                    z += cvcr_m::vint(npi + int64_t{j - 1} * nnel + n) * coords(int64_t{n - 1} * ndim + ndim);
                theta = layer_temperature(z);
            }
            huet_temperature(law, theta);
        }
        for (int32_t i = 1; i <= npoints; ++i) {
            const int32_t d = (i - 1) / 3 + 1, f = (i - 1) % 3 + 1;
            const int64_t b = int64_t{first + d - 2} * cont.nsig + int64_t{(f - 1) * places + j - 1} * ncomp;
            const double xi = vabsci(i), xprev = i == 1 ? 0.0 : vabsci(i - 1);
            // The creep integrals seen from X(i) over the intervals before.
            for (int32_t k = 1; k <= i; ++k) c_row[k] = creep(law, xi, vabsci(k), k == 1 ? 0.0 : vabsci(k - 1));
            for (int32_t c = 1; c <= nused; ++c) {
                // Forward substitution: the strain due to earlier intervals is removed, and the
                // rest is divided by the point's own integral. A strain of 5 with an earlier share
                // of 2 and an integral of 1.5 gives a rate of 2. The rates in vcombi are those of
                // the current place only, rewritten from i = 1 for each j.
                double a = 0.0;
                for (int32_t k = 1; k < i; ++k) a += c_row[k] * vcombi(int64_t{c - 1} * npoints + k);
                rate[c - 1] = (vdef(b + c) - a) / c_row[i];
                vcombi(int64_t{c - 1} * npoints + i) = rate[c - 1];
            }
            // The stresses of the previous pass are saved before they are overwritten, since dsmax
            // measures the change between passes.
            for (int32_t k = 0; k < ncomp; ++k) before[k] = vcoel(b + k + 1);
            for (int32_t c = 1; c <= nused; ++c) {
                const double strain_step = i == 1 ? vdef(b + c) : vdef(b + c) - vdef(b - back + c);
                accumulated[c - 1] = e0 * strain_step + (xi - xprev) * rate[c - 1];
            }
            unit_operator(nu, accumulated, increment);
            for (int32_t k = 0; k < ncomp; ++k) {
                // The stress at the point before has already been updated in this pass, so points
                // must be taken in increasing i.
                stress[k] = (i == 1 ? 0.0 : vcoel(b - back + k + 1)) + increment[k];
                vcoel(b + k + 1) = stress[k];
                change[k] = stress[k] - before[k];
            }
            // Both maxima accumulate over calls; the caller has to reset them.
            dsmax = std::max(dsmax, stored_norm(change));
            smax = std::max(smax, stored_norm(stress));
        }
    }
}

double steepest_slope(int32_t code, const FArray<double> &vprop, int64_t offset, FView<double> vabsci,
                      int32_t npoints) {
    ViscousLaw law = viscous_law(code, vprop, offset, envir.speed);
    const double e0 = code == 102 ? vprop(offset + 5) : 0.0;
    const int32_t temperatures = code == 102 && envir.idteta == 1 ? envir.ncteta : 1;
    double steepest = 0.0;
    for (int32_t t = 1; t <= temperatures; ++t) {
        if (code == 102) huet_temperature(law, envir.teta(t));
        for (int32_t i = 1; i <= npoints; ++i) {
            // The increment incvol adds at a point is the step times its rate, and the rate varies
            // with the point's strain as 1 / C. With E0 = 50, a step of 0.2 and C = 0.0004, the
            // slope is 50 + 500 = 550. Intervals without a positive C are skipped.
            const double x = vabsci(i), before = i == 1 ? 0.0 : vabsci(i - 1);
            const double c = creep(law, x, x, before);
            if (c > 0.0) steepest = std::max(steepest, e0 + (x - before) / c);
        }
    }
    return steepest;
}

void check_viscous_groups(const FArray<int32_t> &kprop, const FArray<double> &vprop, double speed) {
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t code = kprop(int64_t{g - 1} * elem.ncg + 1);
        // Groups of other models are passed over, so they put no condition on the speed.
        if (code < 102 || code > 104) continue;
        const int64_t offset = int64_t{g - 1} * (elem.ncm + elem.nprel);
        const auto p = [&](int32_t slot) { return vprop(offset + slot); };
        std::string what;
        // Only the first failing condition is reported. These conditions protect the divisions by
        // the speed, by E_inf - E0 and by the moduli and viscosities in viscous_law,
        // huet_temperature and creep.
        if (speed <= 0.0)
            what = "SPEED <= 0";
        else if (code == 102 && p(4) <= p(5))
            what = "E_inf <= E0";
        else if (code == 102 && (p(6) <= -1.0 || p(7) <= -1.0))
            what = "k <= -1 / h <= -1";
        else if (code == 103 && (p(4) <= 0.0 || p(5) <= 0.0))
            what = "E <= 0 / eta <= 0";
        else if (code == 104 && (p(4) <= 0.0 || p(5) <= 0.0 || p(6) <= 0.0 || p(7) <= 0.0))
            what = "E1 / E2 / eta1 / eta2 <= 0";
        if (what.empty()) continue;
        const std::string group = std::to_string(g), model = std::to_string(code);
        cvcr_stop({"", " CVCR : groupe " + group + " : loi viscoelastique " + model + " : " + what + " non admis",
                   " CVCR: group " + group + ": visco-elastic law " + model + ": " + what + " not accepted", ""});
    }
}

} // namespace voran
