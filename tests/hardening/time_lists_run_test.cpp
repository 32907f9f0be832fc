// Whole runs of the time-stepping modules on a list of instants or step
// lengths with one wrong value: instants that go back, a step that is not
// positive, instants past the largest real, a list that cuts its span into
// more steps than a run can take.  Each stops as the list is read, naming
// the module, the list and the value, with status 1001 and exit status 1;
// nothing is computed.
#include "seed_studies.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace voran::whole {
namespace {

// MPLI on one OTH8 brick, `times` the time table of NPAS1 values and the
// records after it.
std::string mpli_brick(int npas1, const std::string &times) {
    return "EXEC\nCOOR\n1 0\n8 3\n0 0 0.1  0.1 0 0.1  0.1 0 0  0 0 0\n0 0.1 0.1  0.1 0.1 0.1  0.1 0.1 0  0 0.1 0\n"
           "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOTH8\n1\nsoil\n"
           "1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 1.E-9 0. 0. 0. 1. 2.E6 2. 2. 2. 0. 0. 0. 200. 1.E-4 20.\n"
           "COND\n1\nNUL\n2\n4 1 2 3 4\n1 1 1 0 1\n0\nMPLI\n0\n" +
           std::to_string(npas1) + "\n" + times + "STOP\n";
}

class TimeListOfOneWrongValue : public ::testing::TestWithParam<RefusedStudy> {};

TEST_P(TimeListOfOneWrongValue, StopsAsItIsReadNamingModuleListAndValue) {
    const RefusedStudy &c = GetParam();
    expect_stop(c.data, "1001", c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, TimeListOfOneWrongValue,
    ::testing::Values(
        // T0, then step lengths.
        RefusedStudy{"DtliStepOfNoLength", seed("dtli", "\n0. 0.01 0.01 0.01 0.01\n", "\n0. 0.01 0. 0.01 0.01\n"),
                "DTLI: list VTEMPS(I), I=1,NPAS1: value 3, DT = 0.00000E+00, is not positive"},
        RefusedStudy{"VizuNegativeStep", seed("vizu", "\n0. 0.1 0.1 0.1\n", "\n0. 0.1 -0.1 0.1\n"),
                "VIZU: list VTEMPS(I), I=1,NPAS1: value 3, DT = -1.00000E-01, is not positive"},
        RefusedStudy{"DtthNegativeStep", seed("dtth", "\n0. 1.00000000000000002E-02\n", "\n0. -1.E-2\n"),
                "DTTH: list VTEMPS(I), I=1,NPAS1: value 2, DT = -1.00000E-02, is not positive"},
        RefusedStudy{"GelsStepOfNoLengthInATestRun",
                seed("gels", "3.60000000000000000E+03 3.60000000000000000E+03", "3.6E3 0."),
                "GELS: list VTEMPS(I),I=1,NPAS1: value 3, DT = 0.00000E+00, is not positive"},
        RefusedStudy{"VizoInstantsPastTheLargestReal",
                seed("vizo", "\n101\n0. 1.00000000000000002E-02 1.00000000000000002E-02 ",
                     "\n101\n0. 1.E308 1.E308 "),
                "VIZO: list VTEMPS(I),I=1,NPAS1: value 3, DT = 1.00000+308, takes the time past the largest real"},
        RefusedStudy{"NappNegativeStep", seed("napp", "\n0. 1. 2.\n", "\n0. 1. -2.\n"),
                "NAPP: list VTEMPS(I), I=1,NPAS1: value 3, DT = -2.00000E+00, is not positive"},
        RefusedStudy{"RaraStepOfNoLength", seed("rara", "\n0. 1. 1.\n", "\n0. 0. 1.\n"),
                "RARA: list VTEMPS(I),I=1,NPAS1: value 2, DT = 0.00000E+00, is not positive"},
        RefusedStudy{"CsliStepOfNoLength", seed("csli", "CSLI\n0\n0. 0. 0.\n1\n0.\n", "CSLI\n0\n0. 0. 0.\n2\n0. 0.\n"),
                "CSLI: list VTEMPS(I),I=1,NPAS1: value 2, DT = 0.00000E+00, is not positive"},
        RefusedStudy{"VudiNegativeStep", seed("vudi", "VUDI\n0\n10 1.E-3\n1\n0.\n", "VUDI\n0\n10 1.E-3\n2\n0. -1.\n"),
                "VUDI: list T0, DT(I),I=1,NPAS: value 2, DT = -1.00000E+00, is not positive"},
        // DMGE gives a step of no length a meaning; a negative one runs
        // time backwards.
        RefusedStudy{"DmgeNegativeStep", seed("dmge", "\n5\n0. 4*1.\n", "\n5\n0. 1. -1. 2*1.\n"),
                "DMGE: list VTEMPS(I), I=1,NPAS1: value 3, DT = -1.00000E+00, is negative"},
        RefusedStudy{"MpvfNegativeInterval",
                     seed("mpvf", "\n0 0 4\n2\n1. 100. 0. 10.\n", "\n0 0 4\n2\n1. 100. 0. -10.\n"),
                "MPVF: list DTINIT,DTMAX,VTEMPS(I=1,NPS1: value 2, DT = -1.00000E+01, is not positive"},
        RefusedStudy{"VovaNegativeStepOfTim", seed("vova", "TIM\n0. 1. 1.\n", "TIM\n0. 1. -1.\n"),
                "VOVA: list VTIM(J),J=1,NPAS1: value 3, DT = -1.00000E+00, is not positive"},
        RefusedStudy{"MccbNegativeStep", seed("mccb", "\n0. 7*1.\n", "\n0. 1. -1. 5*1.\n"),
                "MCCB: list VTEMPS(I), I=1,NPAS: value 3, DT = -1.00000E+00, is not positive"},
        RefusedStudy{"RodoNegativeStepOfTim", seed("rodo", "TIM\n0 5.657e-06 5.657e-06", "TIM\n0 5.657e-06 -5.657e-06"),
                "RODO: list VTIM(I),I=1,NINCR1: value 3, DT = -5.65700E-06, is not positive"},
        // TINI and one step length.
        RefusedStudy{"DyniNegativeStep",
                     seed("dyni", "DYNI\n0 0\n1\n0. 0.00000000000000000E+00\n", "DYNI\n0 0\n3\n0. -0.01\n"),
                "DYNI: list TINI,DT: value 2, DT = -1.00000E-02, is not positive"},
        RefusedStudy{"SumoNegativeStep", seed("sumo", "\n2\n3\n0. 0.5\n", "\n2\n3\n0. -0.5\n"),
                "SUMO: list TINI,DT: value 2, DT = -5.00000E-01, is not positive"},
        // Instants: MPLI and MPNL with TEM.  A time of -1E300 after 10 left
        // the run stepping on for ever.
        RefusedStudy{"MpliInstantOfMinus1e300", mpli_brick(3, "0 10 -1e300\nTEM\n"),
                "MPLI: list VTEMPS(I),I=1,NPAS1: value 3, T = -1.00000+300, comes before 1.00000E+01"},
        RefusedStudy{"MpliInstantsGoingBackByTheTemOption", mpli_brick(3, "0 10 5\nTEM\n"),
                "MPLI: list VTEMPS(I),I=1,NPAS1: value 3, T = 5.00000E+00, comes before 1.00000E+01"},
        RefusedStudy{"MpnlInstantsGoingBack", seed("mpnl", "\n3\n1\n0\n", "\n3\n3\n0 10 5\nTEM\n"),
                "MPNL: list VTEMPS(I),I=1,NPAS1: value 3, T = 5.00000E+00, comes before 1.00000E+01"},
        // Lists that imply more sub-steps than a run can take.
        RefusedStudy{"MpliSubStepsPastTheMost", mpli_brick(2, "0 10\nTEM\nCAL\n1.E-7 1.E-7 1. 1. 1.\n"),
                "MPLI: list DTINI,DTMAX,VARD,VARP,VART: value 2, DTMAX = 1.00000E-07, makes 1.00000E+08 steps"},
        RefusedStudy{"MpvfSubStepsPastTheMost",
                seed("mpvf", "\n0 0 4\n2\n1. 100. 0. 10.\n", "\n0 0 4\n2\n1.E-7 1.E-7 0. 10.\n"),
                "MPVF: list DTINIT,DTMAX,VTEMPS(I=1,NPS1: value 2, DTMAX = 1.00000E-07, makes 1.00000E+08 steps"},
        // A step of 2^31 in TIM: the kinetics of the swelling reaction cut it
        // into sub-steps of a tenth of TAUC at every point, and the run never
        // ended.
        RefusedStudy{"AlkaStepOf2147483648InTim",
                     seed("alka", "\nTIM\n0. 10. 10. 10.\n", "\nTIM\n0. 2147483648 10. 10.\n"),
                "ALKA: list VECTEUR VTIM: value 2, DT = 2.14748E+09, makes 7.15828E+08 sub-steps of TAUC/10"},
        // A TAUC of 1e-12 (a unit mistaken) under steps of 10: the rule names
        // TAUC and its group with the sub-steps it implies, and refuses it.
        RefusedStudy{"AlkaTaucOf1em12", seed("alka", " 0. 30. 60. ", " 0. 1.E-12 60. "),
                "ALKA: list VECTEUR VTIM: value 2, DT = 1.00000E+01, makes 1.00000E+14 sub-steps of TAUC/10\n"
                "      (TAUC = 1.00000E-12, group 1), more than 10000000 ****\n      \n"
                "      READING PROPERTIES OF GROUP:       1\n      \n **** TAUC = 1.00000E-12 incorrect value ****"}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace voran::whole
