// Checks of the lists of instants and step lengths that the time-stepping
// modules read.  Each reader calls them on the list it has just read, before
// anything is computed: a list of instants that does not increase, a step
// length that is not positive (or not finite), instants that pass the
// largest real, or a list that implies more steps than a run can take
// stops the run with status 1001, naming the module, the list and the
// value.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// The most steps a list may imply (its intervals cut into sub-steps of a
// given length, a step cut by a law into sub-steps of its own): ten million.
inline constexpr double kMostTimeSteps = 1.0e7;

// A count of steps, increments or time points read from the data (NPAS1,
// NINCR, ...): at most kMostTimeSteps, refused as it is read, before any
// table is sized from it or any list is read for it ("MCCB NPAS =
// 2147483647 incorrect value, at most 10000000", status 1001).
void check_step_count(std::string_view module, std::string_view routine, std::string_view name, int64_t count);

// The list being checked: the keyword of its module (named by the message),
// the routine named by the stop line, the list's record label and the name
// its values go by in the message ("DT" for a step length, "T" for an
// instant when empty).
struct TimeList {
    std::string_view module;
    std::string_view routine;
    std::string_view label;
    std::string_view value = {};
};

// Instants t(first..last): finite, each above the one before it (not below
// it when `repeats`: a module that gives two equal instants a meaning).
void check_instant_list(const TimeList &list, FView<double> t, int64_t first, int64_t last, bool repeats = false);

// Step lengths dt(first..last) from the instant t0: each positive (not
// negative when `zero`: a module that gives a step of no length a
// meaning), and the instants they reach finite.
void check_step_list(const TimeList &list, double t0, FView<double> dt, int64_t first, int64_t last,
                     bool zero = false);

// A list of n values whose first is the initial instant T0 and the others
// the step lengths: T0 finite, then check_step_list from T0.
void check_start_and_step_list(const TimeList &list, FView<double> values, int64_t n, bool zero = false);

// The numbers of stored steps of a transfer file that give the instants of
// a module, k(first..last) (KPAS): none negative, none below the one before
// it (two equal numbers hold the state of the file for a step).
void check_step_number_list(const TimeList &list, FView<int32_t> k, int64_t first, int64_t last);

// `steps` steps of one length dt from the instant t0 (a record "TINI,DT"
// and a step count): t0 finite, dt positive and the last instant finite.
// Nothing is checked without a step.
void check_regular_steps(const TimeList &list, double t0, double dt, int64_t steps);

// The number of steps a list implies, as the module computes it (a span
// over a step length, say): at most kMostTimeSteps; a number that is not
// finite is refused too.  With k > 0 the message names value k of the list
// and its value v (the step length that makes them so many).
void check_implied_steps(const TimeList &list, double steps, int64_t k = 0, double v = 0.0);

} // namespace voran
