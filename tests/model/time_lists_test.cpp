// The checks of the time lists: lists that pass, and each refusal with its
// two lines naming the module, the list and the value, status 1001 and exit
// status 1.
#include "model/time_lists.hpp"

#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class TimeLists : public testing::ModelSandbox {};

// The first and third strings are the ones the expected messages quote, as in "DTLI: list
// VTEMPS(I), I=1,NPAS1"; the second appears in no text expected here. With no fourth string the
// checks of reals label the value DT or T.
const TimeList kList{"DTLI", "EXDTLI", "VTEMPS(I), I=1,NPAS1"};

// The view is built on the vector's own pointer and length, and the non-const reference refuses a
// temporary. Each case therefore names its vector first and keeps it, at the same size, until the
// check returns.
FView<double> view(std::vector<double> &v) { return FView<double>(v.data(), static_cast<int64_t>(v.size())); }
FView<int32_t> view(std::vector<int32_t> &v) { return FView<int32_t>(v.data(), static_cast<int64_t>(v.size())); }

// All accepted lists go through one call, so a single refusal ends it with status 1 instead of -1;
// the listing printed on failure then tells which check stopped.
TEST_F(TimeLists, ListsThatHoldPass) {
    // In a start-and-step list the first value is T0 and the rest are increments: 0.5 + 1e300 +
    // 1e300 stays below the largest double, about 1.8e308. Instants may start below zero, since
    // only their order counts.
    std::vector<double> steps{0.0, 0.5, 1.e300, 1.e300}, instants{-5.0, 0.0, 3.0}, repeated{0.0, 1.0, 1.0},
        zero{10.0, 0.0, 1.0};
    // The repeated 2 passes without a flag, whereas equal instants need one.
    std::vector<int32_t> kpas{0, 2, 2, 5};
    EXPECT_EQ(exit_status_of([&] {
                  check_start_and_step_list(kList, view(steps), 4);
                  check_instant_list(kList, view(instants), 1, 3);
                  // The last argument admits equal neighbours, here 1.0 after 1.0; the case
                  // RepeatedInstant gives the same values without it and is refused.
                  check_instant_list(kList, view(repeated), 1, 3, true);
                  check_start_and_step_list(kList, view(zero), 3, true);
                  check_step_number_list(kList, view(kpas), 1, 4);
                  check_regular_steps(kList, 0.0, 1.e-3, 1000000);
                  check_regular_steps(kList, 0.0, -1.0, 0); // no step: nothing to check
                  // The bound is inclusive: the most steps allowed still pass, and only a larger
                  // number is refused.
                  check_implied_steps(kList, kMostTimeSteps);
                  // A list of one value is T0 alone.
                  check_start_and_step_list(kList, view(steps), 1);
              }),
              -1)
        << listing();
}

// One refused call with the texts it must leave. The name becomes part of the test name, so it
// must be unique in the suite and hold only letters, digits and underscores.
struct Refusal {
    const char *name;
    // Runs entirely inside exit_status_of, so each lambda builds its own data rather than
    // capturing any.
    std::function<void()> check;
    // Both are searched as substrings, so a case may give the whole line or only the part that
    // sets it apart.
    const char *english, *french;
};

class TimeListRefusals : public testing::ModelSandbox, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TimeListRefusals, StopWithTheirTwoLines) {
    EXPECT_EQ(exit_status_of(GetParam().check), 1);
    const std::string list = listing();
    EXPECT_NE(list.find(GetParam().english), std::string::npos) << list;
    EXPECT_NE(list.find(GetParam().french), std::string::npos) << list;
    // The code is right-justified in five columns, hence the leading blank before 1001.
    EXPECT_EQ(status_file().substr(0, 5), " 1001");
    // Only the English line is looked for on the screen; the listing must hold both.
    EXPECT_NE(screen().find(GetParam().english), std::string::npos) << screen();
}

std::vector<double> values(std::initializer_list<double> v) { return std::vector<double>(v); }

INSTANTIATE_TEST_SUITE_P(
    Model, TimeListRefusals,
    ::testing::Values(
        Refusal{"StepOfNoLength",
                [] {
                    // Values are counted from 1 with T0 included, so value 3 is the second step.
                    // T0 is itself 0 and passes, as it is no step.
                    auto v = values({0.0, 1.0, 0.0});
                    check_start_and_step_list(kList, view(v), 3);
                },
                " **** DTLI: list VTEMPS(I), I=1,NPAS1: value 3, DT = 0.00000E+00, is not positive ****",
                " **** DTLI : liste VTEMPS(I), I=1,NPAS1 : la valeur 3, DT = 0.00000E+00, n'est pas positive ****"},
        Refusal{"NegativeStepWhereZeroIsAllowed",
                [] {
                    // With zero allowed, value 2 passes and the check goes on to -2; the wording
                    // changes from "not positive" to "negative".
                    auto v = values({0.0, 0.0, -2.0});
                    check_start_and_step_list(kList, view(v), 3, true);
                },
                "value 3, DT = -2.00000E+00, is negative", "la valeur 3, DT = -2.00000E+00, est negative"},
        Refusal{"InstantsPastTheLargestReal",
                [] {
                    // Each step is finite and positive alone; the running sum is what fails, 1e308
                    // after value 2 and 2e308 after value 3. A three-digit exponent is printed
                    // without its E, as 1.00000+308.
                    auto v = values({0.0, 1.e308, 1.e308});
                    check_start_and_step_list(kList, view(v), 3);
                },
                "value 3, DT = 1.00000+308, takes the time past the largest real",
                "la valeur 3, DT = 1.00000+308, porte le temps au-dela du plus grand reel"},
        Refusal{"InstantThatGoesBack",
                [] {
                    auto v = values({0.0, 10.0, -1.e300});
                    check_instant_list(TimeList{"MPLI", "BLMPLI", "VTEMPS(I),I=1,NPAS1"}, view(v), 1, 3);
                },
                " **** MPLI: list VTEMPS(I),I=1,NPAS1: value 3, T = -1.00000+300, does not follow 1.00000E+01 ****",
                " **** MPLI : liste VTEMPS(I),I=1,NPAS1 : la valeur 3, T = -1.00000+300, ne suit pas 1.00000E+01 ****"},
        Refusal{"RepeatedInstant",
                [] {
                    auto v = values({0.0, 1.0, 1.0});
                    check_instant_list(kList, view(v), 1, 3);
                },
                "value 3, T = 1.00000E+00, does not follow 1.00000E+00",
                "la valeur 3, T = 1.00000E+00, ne suit pas 1.00000E+00"},
        Refusal{"InstantBeforeTheOneBeforeWhereRepeatsAreAllowed",
                [] {
                    // The flag excuses equality only: 1.0 after 2.0 is still refused, with "comes
                    // before" in place of "does not follow".
                    auto v = values({0.0, 2.0, 1.0});
                    check_instant_list(kList, view(v), 1, 3, true);
                },
                "value 3, T = 1.00000E+00, comes before 2.00000E+00",
                "la valeur 3, T = 1.00000E+00, precede 2.00000E+00"},
        Refusal{"StepNumberThatGoesBack",
                [] {
                    std::vector<int32_t> k{0, 3, 1};
                    check_step_number_list(TimeList{"VOVA", "LEMEXO", "KPAS(I),I=1,NPAS1"}, view(k), 1, 3);
                },
                " **** VOVA: list KPAS(I),I=1,NPAS1: value 3, KPAS = 1, comes before 3 ****",
                " **** VOVA : liste KPAS(I),I=1,NPAS1 : la valeur 3, KPAS = 1, precede 3 ****"},
        Refusal{"NegativeStepNumber",
                [] {
                    // The order -1, 0 is ascending, so the sign alone causes the refusal, already
                    // at the first value.
                    std::vector<int32_t> k{-1, 0};
                    check_step_number_list(kList, view(k), 1, 2);
                },
                "value 1, KPAS = -1, is negative", "la valeur 1, KPAS = -1, est negative"},
        Refusal{"RegularStepNotPositive", [] { check_regular_steps(TimeList{"DYNI", "BLDYNI", "TINI,DT"}, 0.0, 0.0, 3); },
                " **** DYNI: list TINI,DT: value 2, DT = 0.00000E+00, is not positive ****",
                " **** DYNI : liste TINI,DT : la valeur 2, DT = 0.00000E+00, n'est pas positive ****"},
        Refusal{"RegularStepsPastTheLargestReal",
                [] { check_regular_steps(kList, 1.e308, 1.e300, 1000000000); },
                "value 2, DT = 1.00000+300, takes the time past the largest real",
                "la valeur 2, DT = 1.00000+300, porte le temps au-dela du plus grand reel"},
        Refusal{"StepsPastTheMost", [] { check_implied_steps(kList, 2.e7); },
                " **** DTLI: list VTEMPS(I), I=1,NPAS1: 2.00000E+07 steps, more than 10000000 ****",
                " **** DTLI : liste VTEMPS(I), I=1,NPAS1 : 2.00000E+07 pas, plus de 10000000 ****"},
        Refusal{"StepsThatAreNoNumber", [] { check_implied_steps(kList, std::numeric_limits<double>::quiet_NaN()); },
                "NaN steps, more than 10000000", "NaN pas, plus de 10000000"},
        Refusal{"StepsOfANamedValuePastTheMost",
                [] { check_implied_steps(TimeList{"ZEZE", "BLEOLE", "DT"}, 1.e8, 1, 1.e-6); },
                " **** ZEZE: list DT: value 1, DT = 1.00000E-06, makes 1.00000E+08 steps, more than 10000000 ****",
                " **** ZEZE : liste DT : la valeur 1, DT = 1.00000E-06, donne 1.00000E+08 pas, plus de 10000000 ****"},
        Refusal{"ValueOfItsOwnName",
                [] {
                    // Same numbers as StepOfNoLength; the fourth string of the list now replaces
                    // DT as the label in the message.
                    auto v = values({0.0, 1.0, 0.0});
                    check_start_and_step_list(TimeList{"DEVO", "EXTEXO", "T0,(VPAS(I),I=1,NPAS)", "VPAS(I)"}, view(v),
                                              3);
                },
                "value 3, VPAS(I) = 0.00000E+00, is not positive", "la valeur 3, VPAS(I) = 0.00000E+00"}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace voran
