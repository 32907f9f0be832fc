// Whole runs of the time-stepping, coupled and groundwater modules on data
// files with one wrong value, the way a typo makes them: a real that
// overflows on reading, a group or a step count past its limit, an element
// that names one node twice.  Each ends as it is read with its message, its
// status code in the status file and exit status 1, and leaves the input
// file as it was.
#include "seed_studies.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace voran::whole {
namespace {

// Four DBQ4 elements in a strip of 1 x 0.05, nodes 1 and 4 at x = 0.
const std::string kStripMesh = "COOR\n1 0\n10 2\n0 0  0.25 0  0.25 0.05  0 0.05  0.5 0  0.5 0.05  0.75 0  0.75 0.05"
                               "  1 0  1 0.05\n"
                               "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 3 4  2 5 6 3  5 7 8 6  7 9 10 8\n"
                               "DBQ4 DBQ4 DBQ4 DBQ4\n1 1 1 1\ngroup 1\n";
// The heads held at x = 0.
const std::string kStripHeads = "COND\n1\nIMP\n2\n2\n1 4\n1\n100. 100.\n0\n";

// NAPP on the strip: one layer from 0 to 10, two time steps from heads of 100.
std::string napp(const std::string &times, const std::string &porosity = "0.3", const std::string &npas1 = "3") {
    return kStripMesh + "5 1\n" + kStripHeads + "NAPP\n0\n1\n2\n0. 0. 0.\n1.E-4 1.E-4 0. " + porosity +
           "\n5 1.E-6\n" + npas1 + "\n" + times + "\nINI\n0\n1\n100.\n";
}

// RARA on the strip, the initial heads given by group (`groups`: NG, then
// each group and its head).
std::string rara(const std::string &groups, const std::string &npas1 = "3") {
    return kStripMesh + "4 1 1.E-5 1.E-5 0. 0.3 0.5 1. 1. 1. 0. 0. 1.\nCOND\n1\nIMP\n2\n2\n1 4\n1\n0. 0.\n0\n"
                        "RARA\n0\n0. 1. 0.\nP H\n30 1.E-8\n" +
           npas1 + "\n0. 1. 1.\nINI\n0\n2\n" + groups + "\n";
}

// VIZU on the strip, `mesh` with its group's conductivity law.
std::string vizu(const std::string &mesh, const std::string &npas1 = "4") {
    return mesh + "1 1 1. 1. 0. 1.\nCOND\n1\nIMP\n0\nVIZU\n0\nP\n5 1.E-8\n0\n" + npas1 +
           "\n0. 0.1 0.1 0.1\nINI\n0\n1\n10.\n";
}

// The strip with its second element folded onto node 6 (two corners the same node).
std::string folded(const std::string &mesh) {
    std::string m = mesh;
    m.replace(m.find("2 5 6 3"), 7, "2 5 6 6");
    return m;
}

// MPNL on one OBQ8 element of a Biot column, `young` its drained modulus.
std::string mpnl(const std::string &young, const std::string &npas1 = "3") {
    return "COOR\n1 0\n8 2\n0 0  1 0  1 1  0 1  0.5 0  1 0.5  0.5 1  0 0.5\n"
           "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOBQ8\n1\nsoil\n10 2 2000. " +
           young +
           " .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 1.E4 30. 30. 1. 20.\n"
           "COND\n1\nNUL\n2\n1 1\n1 1 1 1\n2\n2 4 8\n1 0 1 1\n2\n2 2 5\n0 1 1 1\n2\n3 3 6 7\n0 0 1 1\n0\n"
           "CHAR\n1\nSOL\n0\n2\n3 4 7 3\n2\n0 -20943.95 -10471.98\n0\n"
           "MPNL\n0\n20 1.E-6\n3\n" +
           npas1 + "\n0 1 1\n";
}

// MPLI on one OTH8 brick, `conductivity` its three principal conductivities.
std::string mpli_brick(const std::string &conductivity, const std::string &npas1 = "2") {
    return "COOR\n1 0\n8 3\n0 0 0.1  0.1 0 0.1  0.1 0 0  0 0 0\n0 0.1 0.1  0.1 0.1 0.1  0.1 0.1 0  0 0.1 0\n"
           "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOTH8\n1\nsoil\n"
           "1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 1.E-9 0. 0. 0. 1. 2.E6 " +
           conductivity +
           " 0. 0. 0. 200. 1.E-4 20.\n"
           "COND\n1\nNUL\n2\n4 1 2 3 4\n1 1 1 0 1\n0\nMPLI\n0\n" +
           npas1 + "\n0 10\n";
}

struct WrongValue {
    const char *name;
    std::string data;
    const char *code;
    const char *message;          // on the listing, and on the screen
    const char *screen = nullptr; // on the screen or standard error, when it differs
};

class OneWrongValue : public ::testing::TestWithParam<WrongValue> {};

TEST_P(OneWrongValue, StopsAsReadNamingTheRecord) {
    const WrongValue &c = GetParam();
    const std::string data = "EXEC\n" + c.data + "STOP\n";
    const Study s = run_voran(data);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(status_code(s), c.code) << s.screen;
    const std::string screen = s.screen + s.read(".errors");
    EXPECT_NE(screen.find(c.screen != nullptr ? c.screen : c.message), std::string::npos) << screen;
    EXPECT_NE(s.read("etude_calc.list").find(c.message), std::string::npos);
    EXPECT_EQ(s.read("etude_calc.data"), data);
    // Refused before anything is computed: no results a later run could read.
    EXPECT_TRUE(s.read("etude_calc.rsv4").empty());
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, OneWrongValue,
    ::testing::Values(
        // A step length that overflows to infinity on reading.
        WrongValue{"NappStepOverflowsOnReading", napp("0. 1e309 2."), "1000", "VTEMPS(I), I=1,NPAS1"},
        WrongValue{"NappPorosityIsNaN", napp("0. 1. 1.", "NaN"), "1000", "AKX,AKY,AKXY,POR"},
        // A modulus of the group's material data that overflows on reading.
        WrongValue{"MpnlModulusOverflowsOnReading", mpnl("1E99999"), "1000", "MODULE : ELEM"},
        // A negative conductivity so large that the principal values of the
        // tensor overflow.
        WrongValue{"MpliConductivityOfMinus1e300", mpli_brick("2. -1e300 2."), "9999",
                   "LA CONDUCTIBILITE THERMIQUE DOIT ETRE POSITIVE", "STOP (TESTAB)"},
        // Initial heads for a group one past the last.
        WrongValue{"RaraGroupOnePastTheLast", rara("1 2 5."), "1001", "KTRAV(I) = 2 incorrect value"},
        // An element that names one node twice.
        WrongValue{"VizuElementWithANodeTwice", vizu(folded(kStripMesh)), "1001", "element 2: node 6 appears twice"},
        WrongValue{"LineElementWithANodeTwice",
                   "COOR\n2 0\n6 2\n0 0  1 0  2 0\n0 1  1 1  2 1\nELEM\n2 0\n2 1\n1 5 9\n1 2 5 4   2 3 3 5\n"
                   "MBQ4 MBQ4\n1 1\nquadrilaterals\n1 1 0.0 2.0E5 0.3\nLINE\n1\n0 0\n",
                   "1001", "element 2: node 3 appears twice"}),
    [](const auto &info) { return info.param.name; });

// GELS on the strip: frost law of one group, the heads held at x = 0.
std::string gels(const std::string &npas1) {
    return kStripMesh + "7 1 3.E6 2.E6 1.5 2.0 1.E8\nCOND\n1\nIMP\n2\n2\n1 4\n1\n-10. -10.\n0\nGELS\n0\n" + npas1 +
           "\n0. 3600. 3600.\n";
}

// DTLI and DTTH on the strip, conduction law of one group.
std::string dtli(const std::string &npas1) {
    return kStripMesh + "1 1 1. 1. 0. 1.\n" + kStripHeads + "DTLI\n0\n" + npas1 + "\n0. 0.01 0.01\n";
}
std::string dtth(const std::string &npas1) {
    return kStripMesh + "1 1 1. 1. 0. 1.\nDTTH\n0 1.E-6\n" + npas1 + "\n0. 0.01\nINI\n4\n20. 0. 0.\n";
}

// A study of the fuzz seeds without its run word and STOP, `from` (which
// holds the step count) replaced by `to`.
std::string seed_study(const char *module, const std::string &from, const std::string &to) {
    std::ifstream in(std::string(VORAN_SOURCE_DIR) + "/tests/hardening/seeds/" + module + ".data");
    std::string data(std::istreambuf_iterator<char>(in), {});
    data.erase(0, data.find('\n') + 1);
    data.erase(data.rfind("STOP"));
    data.replace(data.find(from), from.size(), to);
    return data;
}

// VIZO on the leaching study of the seeds (its 101 time values).
std::string vizo(const std::string &npas1) { return seed_study("vizo", "\n1\n101\n", "\n1\n" + npas1 + "\n"); }
// MPVF on the finite-volume study of the seeds (two time values).
std::string mpvf(const std::string &npas1) {
    return seed_study("mpvf", "\n0 0 4\n2\n", "\n0 0 4\n" + npas1 + "\n");
}

// LINE on two plane-strain quadrilaterals fixed at their base, loaded by
// their own weight, `weight` its vertical acceleration.
std::string line_self_weight(const std::string &weight) {
    return "COOR\n2 0\n6 2\n0 0  1 0  2 0\n0 1  1 1  2 1\nELEM\n2 0\n2 1\n1 5 9\n1 2 5 4   2 3 6 5\n"
           "MBQ4 MBQ4\n1 1\nquadrilaterals\n1 1 1.0 2.0E5 0.3\nCOND\n1\nNUL\n2\n3 1 2 3\n1 1\n0\n"
           "CHAR\n1\nPOI\n1\n1 1 0. " +
           weight + "\nLINE\n1\n0 0\n";
}

// Records read by their module's own reader rather than through the data
// records: the data unit refuses the value whoever reads it.
INSTANTIATE_TEST_SUITE_P(
    OwnReaders, OneWrongValue,
    ::testing::Values(
        // The free-format records of CHAR.
        WrongValue{"SelfWeightOverflowsOnReading", line_self_weight("-1e309"), "1000",
                   "NG,(NUM(I),I=1,NG),(V(I),I.."},
        // The condition tables of the consolidation modules.
        WrongValue{"CsliConditionFactorIsInfinite",
                   seed_study("csli", "CSLI\n0\n0. 0. 0.\n1\n0.\n", "CSLI\n0\n0. 0. 0.\n1\n0.\nLIM\n1 inf 1 1.\n"),
                   "1000", "TABLEAUX KCOND / VCOND"}),
    [](const auto &info) { return info.param.name; });

// The largest resident size, in kilobytes, of a run of `data`: run in a
// child process of its own, so that no other run of the test binary counts.
long peak_kilobytes_of_a_run(const std::string &data) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Study s = run_voran(data);
        std::filesystem::remove_all(s.dir);
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        const long peak = children.ru_maxrss;
        const bool written = write(fds[1], &peak, sizeof peak) == static_cast<ssize_t>(sizeof peak);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    long peak = -1;
    if (child < 0 || read(fds[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return peak;
}

struct HugeStepCount {
    const char *name;
    std::string (*study)(const std::string &npas1);
    const char *npas1; // the step count of the study as it runs
    const char *label; // the step table's record
};

class StepCountPastItsTable : public ::testing::TestWithParam<HugeStepCount> {};

// A step count far past the time table that follows it (within the ten
// million steps a list may make) stops at the end of that table, before the
// tables of the steps are reserved, without taking the memory of ten
// million steps.
TEST_P(StepCountPastItsTable, StopsAtTheTableAndReservesNothing) {
    const HugeStepCount &c = GetParam();
    const Study fine = run_voran("EXEC\n" + c.study(c.npas1) + "STOP\n");
    EXPECT_NE(fine.exit_status, 1) << fine.screen;
    keep_on_failure(fine);

    const std::string data = "EXEC\n" + c.study("9999999") + "STOP\n";
    const Study s = run_voran(data);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(status_code(s), "1000") << s.screen;
    EXPECT_NE(s.screen.find(c.label), std::string::npos) << s.screen;
    const long peak = peak_kilobytes_of_a_run(data);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 400L * 1024);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, StepCountPastItsTable,
    ::testing::Values(HugeStepCount{"Gels", gels, "3", "VTEMPS(I),I=1,NPAS1"},
                      HugeStepCount{"Dtli", dtli, "3", "VTEMPS(I), I=1,NPAS1"},
                      HugeStepCount{"Dtth", dtth, "2", "VTEMPS(I), I=1,NPAS1"},
                      HugeStepCount{"Mpli", [](const std::string &n) { return mpli_brick("2. 2. 2.", n); }, "2",
                                    "VTEMPS(I),I=1,NPAS1"},
                      HugeStepCount{"Mpnl", [](const std::string &n) { return mpnl("1.E7", n); }, "3",
                                    "VTEMPS(I),I=1,NPAS1"},
                      HugeStepCount{"Napp", [](const std::string &n) { return napp("0. 1. 1.", "0.3", n); }, "3",
                                    "VTEMPS(I), I=1,NPAS1"},
                      HugeStepCount{"Rara", [](const std::string &n) { return rara("1 1 0.", n); }, "3",
                                    "VTEMPS(I),I=1,NPAS1"},
                      HugeStepCount{"Vizo", vizo, "101", "VTEMPS(I),I=1,NPAS1"},
                      HugeStepCount{"Mpvf", mpvf, "2", "DTINIT,DTMAX,VTEMPS(I=1,NPS1"},
                      HugeStepCount{"Vizu", [](const std::string &n) { return vizu(kStripMesh, n); }, "4",
                                    "VTEMPS(I), I=1,NPAS1"}),
    [](const auto &info) { return info.param.name; });

// SUMO reserves its step tables before it reads the options that fill
// them. A step count past the ten million steps of a time list is refused
// as it is read, touching none of the memory its tables would take.
TEST(StepCountPastTheMemory, SumoRefusesItsTablesAtOnce) {
    const std::string data =
        "EXEC\n" + seed_study("sumo", "\n2\n3\n0. 0.5\n", "\n2\nNPAS1\n0. 0.5\n") + "STOP\n";
    const std::string huge = std::string(data).replace(data.find("NPAS1"), 5, "2147483647");
    const Study s = run_voran(huge);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_NE(s.screen.find(" **** SUMO NPAS1 = 2147483647 incorrect value, at most 10000000 ****"),
              std::string::npos)
        << s.screen;
    const long peak = peak_kilobytes_of_a_run(huge);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 400L * 1024);
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
