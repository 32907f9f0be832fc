// Services of the porous-media library to the poromechanics modules MPLI
// and MPNL: time step and load function, convergence control, gathering of
// the degrees of freedom, extra element-result print and two point utilities.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Next step dt inside interval it of the time table tt at time t; du the
// changes of the unknowns over the last step by equation.  last = 1 when
// the step ends the interval.
void caldt(double &dt, double t, FView<double> tt, FView<double> du, FView<int32_t> kneq, FView<int32_t> kdlnc,
           int32_t it, int32_t &last);
// Load function of np pairs (t, f) at time t; is: the interval number less 1.
void calf(double &f, double t, FView<double> tt, FView<double> pairs, int32_t is, int32_t np);
void calck(double &c1, double &c2);

// Convergence of an iteration: status 1 converged, 0 not yet, 2 rate above
// QMAX, 3 divergent.  convmp calls convm1 when cconv word 1 is 1.
void convmp(FView<double> du, FView<double> ui, FView<double> re, FView<double> fg, double tol, FView<int32_t> kdlnc,
            FView<int32_t> kneq, FView<double> c, int32_t rso, int32_t iter, int32_t step, int32_t &status);
void convm1(FView<double> du, FView<double> ui, double tol, FView<int32_t> kdlnc, FView<int32_t> kneq, int32_t rso,
            int32_t iter, int32_t step, int32_t &status);

// Every degree of freedom's value from the solution by equation and the
// prescribed values.
void fodlg(FView<int32_t> kneq, FView<double> u, FView<double> vdimp, FView<double> out, int32_t ndlt);
// Extra element-result print of group igr (family 47 only).
void impcel(FView<int32_t> kdlnc, FView<double> vdimp, FView<int32_t> kneq, FView<double> vut, FView<double> work,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<std::string> &ktype,
            const FArray<int32_t> &kpgre, const FArray<int32_t> &kimrc, FArray<double> &vprop,
            FArray<int32_t> &kprop, int32_t igr);
// Strain (3 x 3 by columns), pressure and temperature at a point of a
// one-fluid element (ndim + 2 values per node).
void defgmp(FView<double> x, FView<double> v, FView<int32_t> kprop, FView<double> n, FView<double> dn,
            FView<double> eps, double &p, double &t, int32_t ndim, int32_t on, int32_t od, int32_t nnel);
// Bit k - 1 of the number in characters 5 and 6 of the type name, the bits
// k and above removed.
bool ilini(int32_t nside, int32_t k, std::string_view name);

} // namespace voran
