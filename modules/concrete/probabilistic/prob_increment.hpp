// The steps of an increment of module PROB that its execution routine
// strings together: the banner, the load of the increment (load-case
// factors and prescribed-value increments by condition set), the
// convergence test of an iteration, the interface state bookkeeping and the
// free solid elements at the end of an increment, and the listing and
// screen lines of the increment.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// The increment banner on the listing.
void prob_banner(int32_t incr);

// The factor of load case ich (1..nchar) for increment incr: the cumulative
// factor vft((ich - 1) nincr + 1) at the first increment, else the
// difference of the cumulative factors of incr and incr - 1.
double prob_case_factor(FView<double> vft, int32_t ich, int32_t incr, int32_t nincr);

// The load-case part of the load of increment incr: vpj(1..neq) += f x
// column ich of vch (neq values per case), and per case the listing line of
// the cumulative factor.
void prob_case_loads(FView<double> vft, FView<double> vch, FView<double> vpj, int32_t neq, int32_t nchar,
                     int32_t incr, int32_t nincr);

// The condition set of every prescribed value (kcl1, indexed like
// model::vdimp): the prescribed-conditions file (record fcond, condt word 1
// sets) is read set by set and each prescribed degree of freedom takes the
// first set that lists it, found through the sorted list kcl2 of the
// prescribed degrees of freedom (cond word 1 entries, ascending) by a
// binary search.  A set written with local-frame records is refused naming
// it; a prescribed value that no set lists keeps set 0.
void prob_condition_sets(FView<int32_t> kneq, FView<int32_t> kcl2, FView<int32_t> kcl1);

// The prescribed-value increments of increment incr: for every prescribed
// value k of set s = kcl1(k) > 0 with factor g = vct((s - 1) nincr + incr),
// vdim1(k) = g vdimp(k) - vdim2(k), then vdim2(k) = g vdimp(k).
void prob_prescribed_increment(FView<int32_t> kcl1, FView<double> vct, FView<double> vdimp, FView<double> vdim1,
                               FView<double> vdim2, int32_t incr, int32_t nincr);

// The outcome of the convergence test of an iteration.
enum class ProbIteration { next, converged, aborted };

// The convergence test of iteration iter: fconvt mode 2 computes the
// relative residual res of vres (with the energy and displacement ratios
// ener and disp of mode 1); a new crack of the iteration (cracked) clears
// the convergence flag and, at the last iteration, aborts the increment,
// as does a residual of 1e8 or more ("PROPAGATION CONTINUE" on the
// listing).  The iteration report (fimcnv) is printed when MEXE > 1; nfact
// and nsubs are the factorisations and substitutions of the increment.
ProbIteration prob_convergence_test(FView<double> vui, FView<double> vut, FView<double> vres, FView<double> vpj,
                                    double refnorm, int32_t iter, int32_t niter, double tol, double &res,
                                    double ener, double disp, bool cracked, int32_t mexe, int32_t iauto,
                                    int32_t nfact, int32_t nsubs);

// The state whose stiffness the matrix holds for a pair of state s: 0 for
// an open pair, 3 (the normal stiffness) for a sliding one (3, and 4 in
// 2D), 1 (all of it) for the others; a pending change (-s, 5, 6) still
// holds that of before.
int32_t prob_held_state(int32_t s, int32_t ndim);

// The state word of every interface element (vnlg, NELT values, 0 for the
// other elements): sum over its npc pairs k of state(k) 10^(npc - k), from
// the current half of ktac.
void prob_state_words(FView<std::string> ktype, FView<int32_t> ktac, FView<double> vnlg);

// Every pair in state 2 (sliding) put back in state 1 (contact) in both
// halves of ktac (npair pairs per half).
void prob_slides_to_contact(FView<int32_t> ktac, int64_t npair);

// The settled states: the second half of ktac takes the first (npair
// pairs per half).
void prob_settle_states(FView<int32_t> ktac, int64_t npair);

// The largest opening of every pair: vdvn(npair + k) takes vdvn(k) when
// that is larger.
void prob_largest_openings(FView<double> vdvn, int64_t npair);

// With fibres: every interface element whose second pair is in state 2
// (current half of ktac) gives one crack back to the budgets kvois of its
// two solid neighbours (kmail, 2 per element; a missing neighbour is 0).
void prob_fibres_given_back(FView<std::string> ktype, FView<int32_t> ktac, FView<int32_t> kmail,
                            FView<int32_t> kvois);

// Free solid elements at the end of an increment: a solid (MB) element
// whose mid-side nodes (the second half of its node list) carry more than
// one (node, interface element) match through the last two nodes of
// interface elements, all of whose pairs are open (state 0), is reported
// "IE EST LIBRE !" and the last two pairs of the last interface element
// found are put in state 2 (current half of ktac).  kpnig, knig: the
// node-to-element lists.  True when an element was freed (the matrix must
// be refactorised).
bool prob_free_elements(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpnig,
                        FView<int32_t> knig, FView<int32_t> ktac);

// The crack counts of the increment on the listing.
void prob_crack_counts(int32_t nopen, int32_t nslide);

// The screen line of the time of increment incr over iter iterations.
void prob_increment_time(int32_t incr, int32_t iter, float seconds);

// The screen line of a time of the module: label (30 characters), the
// seconds, then two empty lines.
void prob_phase_time(const std::string &label, float seconds);

} // namespace voran
