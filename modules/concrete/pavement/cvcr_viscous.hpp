// The creep integrals of the visco-elastic bituminous layers of CVCR
// (material models 102 Huet-Sayegh, 103 Kelvin-Voigt, 104 Burgers).  A
// point at abscissa x of a line has felt the strain at abscissa s <= x a
// time (x - s) / SPEED earlier.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The constants of one visco-elastic group (real properties at `offset`)
// at the speed of the load.  Model 102 also needs the temperature
// coefficients of `huet_temperature`.
struct ViscousLaw {
    int32_t code = 0;
    double speed = 0.0;
    double einf = 0.0, e0 = 0.0, k = 0.0, h = 0.0, delta = 0.0, a0 = 0.0, a1 = 0.0, a2 = 0.0; // model 102
    double gamma_k2 = 0.0, gamma_h2 = 0.0; // Gamma(k + 2), Gamma(h + 2)
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

// Gamma(x) by the Stirling series at y = x + 2, brought back by
// (y - 1)(y - 2): within 2e-7 relative for x >= 2.
double stirling_gamma(double x);

// The model's constants (the temperature-free ones).
ViscousLaw viscous_law(int32_t code, const FArray<double> &vprop, int64_t offset, double speed);

// Model 102 at temperature theta: tau = exp(A0 + A1 theta + A2 theta^2)
// gives a and b.
void huet_temperature(ViscousLaw &law, double theta);

// C(x, U, L): the integral over s in [L, U] (U <= x) of the creep function
// at time (x - s) / SPEED.
double creep(const ViscousLaw &law, double x, double u, double l);

// The temperature at depth z from option TET: TETA(1) with IDTETA = 0, else
// interpolated on the first interval of the (decreasing) profile that holds
// z, bounds included; a depth outside the profile is a CVCR stop.
double layer_temperature(double z);

// One line of nlign elements from `first` of a visco-elastic group (code
// 102 to 104, real properties at `offset`): the stresses of the hereditary
// integral along the line at the speed SPEED.  At iter 1 the first line
// met (abscissae_done 0) computes the abscissae of the points along the
// line, shared by all lines, into vabsci and sets abscissae_done; vcombi
// holds the viscous stress rates, component c of point i at
// (c - 1) 3 nlign + i.  Stored order of the point arrays as in
// cvcr_laws.hpp.
void incvol(FView<double> vcoel, const FArray<double> &vprop, FView<double> vdef, int32_t nlign, double &dsmax,
            double &smax, int32_t first, int64_t offset, int32_t code, int32_t iter, int32_t &abscissae_done,
            FView<double> vabsci, FView<double> vcombi);

// The steepest slope of the law of a visco-elastic group over its line of
// npoints points (abscissae vabsci): the largest modulus d sigma(i) /
// d eps(i) = E0 + (X(i) - X(i - 1)) / C(X(i), X(i), X(i - 1)) that a point
// gives its own strain, E0 the parallel spring of model 102 (0 for 103 and
// 104); model 102 at every temperature of option TET (the uniform one
// without a profile).  A Kelvin-Voigt layer has no instantaneous
// compliance: the slope grows as 2 eta SPEED / (X(i) - X(i - 1)).
double steepest_slope(int32_t code, const FArray<double> &vprop, int64_t offset, FView<double> vabsci,
                      int32_t npoints);

// The visco-elastic groups' data checks of the module start (a CVCR stop
// naming the group): SPEED > 0; model 102 E_inf > E0, k > -1, h > -1;
// model 103 E, eta > 0; model 104 E1, E2, eta1, eta2 > 0.
void check_viscous_groups(const FArray<int32_t> &kprop, const FArray<double> &vprop, double speed);

} // namespace voran
