/*
 * Walks a list from its first value to its last and, at the first one that breaks a rule, prints a
 * French and an English line and ends the run; a list that passes is left unchanged. The loops
 * only test and word the reason: refuse_value adds the value's place, name and size, and refuse
 * prints and stops. No state is kept between calls, so each list can be checked on its own.
 * Positions count from 1 and are the ones shown in the message.
 */
#include "model/time_lists.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// One digit stands before the point, so 0.05 gives "5.00000E-02"; trim drops the blanks that fill
// the field.
std::string real_text(double v) { return std::string(trim(fformat1("(1P,E12.5)", v))); }

// The two lines of a refusal, then the stop with status 1001.
[[noreturn]] void refuse(const TimeList &list, const std::string &french, const std::string &english) {
    const std::string module(list.module), label(trim_right(list.label));
    print_empty_line();
    print_message(" **** " + module + " : liste " + label + " : " + french + " ****");
    print_message(" **** " + module + ": list " + label + ": " + english + " ****");
    gsterr(list.routine, 1001, 1);
    // A [[noreturn]] function must not fall off its end, so this throw ends the run even if gsterr
    // comes back.
    throw RunStop{exit_status_for_code(1001)};
}

[[noreturn]] void refuse_value(const TimeList &list, int64_t k, std::string_view name, double v,
                               const std::string &french, const std::string &english) {
    // The list's own name replaces the caller's "T" or "DT", but T0 keeps its name: with
    // "VPAS(I)", value 1 is reported as T0 and value 2 as VPAS(I).
    if (!list.value.empty() && name != "T0") name = list.value;
    const std::string at = std::to_string(k) + ", " + std::string(name) + " = " + real_text(v) + ", ";
    refuse(list, "la valeur " + at + french, "value " + at + english);
}

} // namespace

// Only the upper bound is tested here; the DEVO driver refuses a count below 1 before it calls.
void check_step_count(std::string_view module, std::string_view routine, std::string_view name, int64_t count) {
    check_count_at_most(module, routine, name, count, static_cast<int64_t>(kMostTimeSteps));
}

void check_instant_list(const TimeList &list, FView<double> t, int64_t first, int64_t last, bool repeats) {
    for (int64_t k = first; k <= last; ++k) {
        // Tested apart from the order, since a last instant of +infinity would pass as later than
        // the one before.
        if (!std::isfinite(t(k))) refuse_value(list, k, "T", t(k), "n'est pas un reel fini", "is not a finite real");
        if (k == first) continue;
        // For 0, 1, 1 the third value is refused, unless repeats allows equal neighbours.
        const bool follows = repeats ? t(k) >= t(k - 1) : t(k) > t(k - 1);
        if (!follows)
            refuse_value(list, k, "T", t(k), std::string(repeats ? "precede " : "ne suit pas ") + real_text(t(k - 1)),
                         std::string(repeats ? "comes before " : "does not follow ") + real_text(t(k - 1)));
    }
}

// t0 is not tested here: one that is not finite would be blamed on the first step, so
// check_start_and_step_list tests it first.
void check_step_list(const TimeList &list, double t0, FView<double> dt, int64_t first, int64_t last, bool zero) {
    double t = t0;
    for (int64_t k = first; k <= last; ++k) {
        const double d = dt(k);
        if (!std::isfinite(d)) refuse_value(list, k, "DT", d, "n'est pas un reel fini", "is not a finite real");
        if (zero ? d < 0.0 : !(d > 0.0))
            refuse_value(list, k, "DT", d, zero ? "est negative" : "n'est pas positive",
                         zero ? "is negative" : "is not positive");
        // Finite steps can still add up past the range: from 0, two steps of 1E308 overflow at the
        // second, which is the one named.
        t += d;
        if (!std::isfinite(t))
            refuse_value(list, k, "DT", d, "porte le temps au-dela du plus grand reel",
                         "takes the time past the largest real");
    }
}

void check_start_and_step_list(const TimeList &list, FView<double> values, int64_t n, bool zero) {
    if (n < 1) return;
    if (!std::isfinite(values(1)))
        refuse_value(list, 1, "T0", values(1), "n'est pas un reel fini", "is not a finite real");
    // Starting at 2 keeps the message's numbers equal to the places in the record; with n = 1
    // there is no step and the loop does not run.
    check_step_list(list, values(1), values, 2, n, zero);
}

void check_step_number_list(const TimeList &list, FView<int32_t> k, int64_t first, int64_t last) {
    const std::string name(list.value.empty() ? std::string_view("KPAS") : list.value);
    for (int64_t i = first; i <= last; ++i) {
        // The test i > first comes before k(i - 1) is read, so nothing ahead of the range is
        // touched. After 3, a value of -1 breaks both rules and is reported as negative.
        const bool negative = k(i) < 0, before = i > first && k(i) < k(i - 1);
        if (!negative && !before) continue;
        const std::string at = std::to_string(i) + ", " + name + " = " + std::to_string(k(i)) + ", ";
        if (negative) refuse(list, "la valeur " + at + "est negative", "value " + at + "is negative");
        const std::string prior = std::to_string(k(i - 1));
        refuse(list, "la valeur " + at + "precede " + prior, "value " + at + "comes before " + prior);
    }
}

void check_regular_steps(const TimeList &list, double t0, double dt, int64_t steps) {
    if (steps < 1) return;
    if (!std::isfinite(t0)) refuse_value(list, 1, "T0", t0, "n'est pas un reel fini", "is not a finite real");
    if (!std::isfinite(dt)) refuse_value(list, 2, "DT", dt, "n'est pas un reel fini", "is not a finite real");
    if (!(dt > 0.0)) refuse_value(list, 2, "DT", dt, "n'est pas positive", "is not positive");
    // The end is computed in one product instead of a sum over the steps; t0 and dt are known to
    // be finite by now, so only their size can make it fail.
    if (!std::isfinite(t0 + static_cast<double>(steps) * dt))
        refuse_value(list, 2, "DT", dt, "porte le temps au-dela du plus grand reel",
                     "takes the time past the largest real");
}

void check_implied_steps(const TimeList &list, double steps, int64_t k, double v) {
    // Exactly 10000000 passes. A NaN compares false and so goes on to the refusal.
    if (steps <= kMostTimeSteps) return;
    // The cast makes the limit print as 10000000, without the decimals that to_string gives a
    // double.
    const std::string count = real_text(steps), most = std::to_string(static_cast<int64_t>(kMostTimeSteps));
    if (k > 0)
        refuse_value(list, k, "DT", v, "donne " + count + " pas, plus de " + most,
                     "makes " + count + " steps, more than " + most);
    refuse(list, count + " pas, plus de " + most, count + " steps, more than " + most);
}

} // namespace voran
