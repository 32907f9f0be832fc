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

// The coupled matrices are indefinite and are factorised without the pivot
// test, so a mechanism passes: a pivot that lost twelve digits against its
// conditioned diagonal term (one of no coupling, whose diagonal term is 0,
// cannot be judged so) stops the run with message 100 from `routine`.
// Under the reduced rule (`reduced`) such a mechanism is the zero-energy
// mode of a barely held element: the stop names the option of the full rule.
void stop_on_lost_pivot(FView<double> diagonal, FView<double> pivots, int32_t neq, bool reduced,
                        std::string_view routine);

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

#include "fe/shapes/integration.hpp"
#include "records/fe.hpp"

namespace voran {

// Skyline assembly of MPNL: assem's block loop over every element of every
// group, with the two global vectors gathered into the element unknowns
// (mode 0 matrix, 1 matrix and forces of the prescribed values, 2 those
// forces only).  `routine` stands for libele (tests pass their own).
void assmp(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
           FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
           FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
           FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> kb, FView<double> vlong,
           int32_t nstate, FView<double> vaux, int32_t naux, FView<double> u1, FView<double> p1, FView<double> u2,
           FView<double> p2, int32_t igather, const Fint &fint_record, int32_t unit, int32_t nb, int32_t bl,
           int32_t rb, int32_t mode, FView<int32_t> kloce, FView<double> vcore, FView<double> vke, FView<double> vfe,
           FView<double> vdle, FView<double> vint, FView<double> velem, FView<double> vnoli, FView<double> d,
           FView<double> s, FView<double> i, FView<double> r, int32_t icod, ElementRoutine routine = nullptr);

// Element-result loop of MPLI and MPNL: every element's results by option
// icod from the unknowns u1 (first half) and u2 (second half); mode 0 stores
// them in vres, 1 adds them, any other value stores nothing.  The element
// states go back to their pages.  threaded: the elements whose routine for
// icod writes no shared record are computed side by side on the
// solver_threads() team and stored in element order (fe/result_batches.hpp),
// so that every row is the one-thread row bit for bit.
void contmp(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int32_t> kinte,
            const Fint &fint_record, FView<double> vlong, int32_t nstate, FView<double> u2, FView<double> p2,
            FView<double> u1, FView<double> p1, FView<int32_t> kloce, FView<double> vcore, FView<double> vdle,
            FView<double> vint, FView<double> velem, FView<double> vnoli, FView<double> vres, int32_t mode,
            int32_t icod, ElementRoutine routine = nullptr, bool threaded = false);

} // namespace voran
