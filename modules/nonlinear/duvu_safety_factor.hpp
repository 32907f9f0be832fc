// The safety-factor search of module DUVU: a bisection on the factor that
// divides the strengths (FSR) or multiplies one load case (FSC), each step
// one complete computation from the initial state.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Where the search stands.  The strengths read with the data are kept so
// that every step reduces them afresh and the module end puts them back.
struct SafetySearch {
    double fact = 0.0;  // factor of the step
    double factp = 1.0; // factor of the previous step
    double fup = 0.0;   // upper end of the bracket (failing side)
    double flo = 0.0;   // lower end of the bracket (safe side)
    int32_t converged_once = 0;
    int32_t failed_once = 0;  // a step before this one did not converge
    int32_t steps = 0;        // steps run so far
    FArray<double> strengths_read;
};

// The most bisection steps a search may take; the option reader refuses
// a precision that asks for more.
constexpr int32_t kMaxSafetySteps = 100;

// The number of bisection steps for the interval and precision of `fsec`:
// int(log2((FSMAX - FSMIN) / FSPRC)) + 2, the integer part toward zero,
// none below 0 and none for an empty interval (at most kMaxSafetySteps + 1,
// which the reader refuses).
int32_t safety_steps();

// Opens the bracket [FSMIN, FSMAX] and keeps the strengths read with the data.
void incrfs(SafetySearch &s);

// The bracket moved by the outcome of the previous step (step >= 2), the
// factor of this step in the middle, `fsec` words 4 and 5 set and printed;
// under FSR the strengths reduced for it.
void inifsc(SafetySearch &s, int32_t step, int32_t previous_iconv);

// Under FSR every group not listed after "EG" gets its strengths read with
// the data divided by `fact` (angles through their tangents).
void calred(double fact, FView<double> strengths_read);

// The strengths read with the data back in place.
void restore_strengths(const SafetySearch &s);

// The factor of load case j in a step (or in a part of a step): the factor
// read with the data, under FSC the factor of the step for case INDFC.
double chrfsc(int32_t j, double first_factor, double fact);

// What the divergence watch of a step keeps from iteration to iteration.
struct DivergenceWatch {
    double measures[50] = {};
    int32_t trend = 0; // up when the measure grows, down when it falls
};

// After the convergence test of an iteration of a step: a divergence
// flagged by the test (ICONV 3) or, with IFSC, a measure x that keeps
// growing ends the step as not converged (ICONV 0).  True: leave the
// iterations.
bool detdiv(DivergenceWatch &w, double x, double tol, int32_t it, int32_t niter, int32_t imet, int32_t &iconv);

// The report of one step (final false) or of the whole search.  A search
// whose steps did not both converge and fail never bracketed the factor: its
// report says so, and on which side of the interval the factor lies, in
// place of a factor that would only be a bound (the module then ends as a
// non-convergence when no step converged).
void affred(const SafetySearch &s, int32_t iconv, bool final);

// Whether the search bracketed the factor: one step at least converged and
// one failed, `iconv` the outcome of the last step.
bool search_bracketed(const SafetySearch &s, int32_t iconv);

} // namespace voran
