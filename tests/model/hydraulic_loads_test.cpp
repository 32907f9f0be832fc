// Hydraulic loads through module CHAR on the two squares of the load
// fixture (nodes 1-3 at y = 0 and x = 0, 1, 2; nodes 4-6 at y = 1): the
// head options that SIG option 4, WTB and ECO share, the stresses of SIG
// option 4, the two passes of WTB (forces of the pore pressures, dry or
// saturated weights, the layout of the consolidation models), the flow
// forces of ECO, and their data checks.
#include "model/char.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/char_fixture.hpp"
#include "tests/model/results_file_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::LoadStop;

// The stress slot each element last received for option code 9.
std::map<int32_t, std::vector<double>> g_slots;

// Forces of initial stresses (code 9): the sum of the element's stress
// values on its first degree of freedom; body forces (code 8): the vertical
// component on its second one.
void pressure_family(ElementCall &c) {
    if (c.icod == 9) {
        std::vector<double> slot;
        double sum = 0.0;
        for (int32_t k = 1; k <= cont.nsig; ++k) {
            slot.push_back(c.vpts(k));
            sum += c.vpts(k);
        }
        g_slots[c.ie] = slot;
        c.vfe(1) = sum;
    } else if (c.icod == 8) {
        c.vfe(2) = c.vlong(codl.ndim);
    }
}

class HydraulicLoads : public testing::TwoSquares {
  protected:
    void SetUp() override {
        TwoSquares::SetUp();
        char_m::element_routine = pressure_family;
        fadres.values_per_rec = 250;
        g_slots.clear();
        binary_file("heads.bin", {20, 21, 22, 23, 24, 25});
        binary_file("short.bin", {20, 21, 22, 23, 24});
        // Heads stored at times 0 and 1, as steps 1 and 2.
        testing::Rsv4Fixture("heads.rsv4")
            .file_header("VUDI")
            .set("TimeStep", 0, 0.0f)
            .block("NodesByGroup", "Hydraulic Head", 1, 6, 0, {10, 11, 12, 13, 14, 15})
            .set("TimeStep", 1, 1.0f)
            .block("NodesByGroup", "Hydraulic Head", 1, 6, 0, {14, 15, 16, 17, 18, 19});
    }
    // Element 1 in group 1, element 2 in group 2 of problem kind inat2;
    // both groups computed by the element loop.
    void two_groups(int32_t inat2) {
        elem.ngrpe = 2;
        model::kpgre = {1, 2};
        model::kprop.deallocate();
        model::kprop.allocate(2 * elem.ncg);
        model::kprop(2) = 1;
        model::kprop(elem.ncg + 2) = inat2;
        const int32_t nreal = elem.ncm + elem.nprel;
        model::vprop.deallocate();
        model::vprop.allocate(2 * nreal);
        model::vprop(2) = model::vprop(nreal + 2) = 1.0e4;
    }
};

// Node of each point of the element stress array, both elements.
constexpr int kPointNodes[8] = {1, 2, 5, 4, 2, 3, 6, 5};

double y_of(int node) { return model::vcorg(2 * node); }

// ---------------------------------------------------------------------------
// Head options, read as the current state of SIG option 4 with no initial
// pressure (PVF1 = 0) and PVF2 = 1 along y: the normal components of a node
// are -(H - y) for heads above it.

std::string sig4_current(const std::string &state) {
    return " 0\nSIG\n 0 0\n 4\n 0. 1. 0.\n 2\n 0.\n 0.\n" + state + " 1.\n";
}

struct HeadCase {
    const char *name;
    const char *state; // the code and its records
    std::array<double, 6> heads;
};

class HeadOptions : public HydraulicLoads, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HeadOptions, GiveTheHeadsOfEveryNode) {
    const HeadCase &c = GetParam();
    ASSERT_EQ(run(sig4_current(c.state)), -1) << screen() << listing();
    const std::vector<double> sig = stresses();
    ASSERT_EQ(sig.size(), 32u);
    for (int p = 0; p < 8; ++p) {
        const int n = kPointNodes[p];
        const double d = c.heads[static_cast<size_t>(n - 1)] - y_of(n);
        const double expected[4] = {-d, -d, 0.0, -d};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(sig[static_cast<size_t>(4 * p + k)], expected[k], 1e-12) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heads, HeadOptions,
    ::testing::Values(HeadCase{"Listed", " 0\n 10. 11. 12. 13. 14. 15.\n", {10, 11, 12, 13, 14, 15}},
                      HeadCase{"HeadFile", " 1\nheads.bin\n", {20, 21, 22, 23, 24, 25}},
                      HeadCase{"Constant", " 2\n 12.5\n", {12.5, 12.5, 12.5, 12.5, 12.5, 12.5}},
                      // x = 0, 1, 2: the two ends and the middle of one segment.
                      HeadCase{"PhreaticLevelFromEndToEnd", " 3\n 2 0. 10. 2. 14.\n", {10, 12, 14, 10, 12, 14}},
                      // NPT alone on its line; nodes before, on and after the points.
                      HeadCase{"PhreaticLevelBeyondItsEnds", " 3\n 3\n 0.5 10. 1. 20. 1.5 10.\n",
                               {10, 20, 10, 10, 20, 10}},
                      // The first segment whose right end reaches x = 1 is (0, 3).
                      HeadCase{"PhreaticLevelOutOfOrder", " 3\n 3 0. 10. 3. 40. 2. 20.\n", {10, 20, 20, 10, 20, 20}},
                      HeadCase{"PhreaticLevelOfOnePoint", " 3\n 1 5. 17.\n", {17, 17, 17, 17, 17, 17}},
                      HeadCase{"StoredStep", " 4\n 2\nheads.rsv4\n", {14, 15, 16, 17, 18, 19}},
                      HeadCase{"Time", " 5\n 0.25\nheads.rsv4\n", {11, 12, 13, 14, 15, 16}}),
    [](const auto &info) { return std::string(info.param.name); });

// A file of heads, or an earlier results file, holding an infinity or a NaN
// is refused naming the module and the file, as such a value in the data
// file is (status 1000).
class HeadsNotFinite : public HydraulicLoads, public ::testing::WithParamInterface<const char *> {};

TEST_P(HeadsNotFinite, AreRefusedNamingTheFile) {
    binary_file("nan.bin", {20, 21, std::numeric_limits<double>::quiet_NaN(), 23, 24, 25});
    testing::Rsv4Fixture("inf.rsv4")
        .file_header("VUDI")
        .set("TimeStep", 0, 0.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 6, 0, {10, 11, 12, std::numeric_limits<float>::infinity(), 14, 15});
    const std::string state = GetParam();
    const std::string file = state.find("nan") != std::string::npos ? "nan.bin" : "inf.rsv4";
    modex.keyword = "CHAR";
    EXPECT_EQ(run(sig4_current(state)), 1);
    EXPECT_NE(screen().find(" **** Module CHAR: file " + file +
                            " holds a real that is not a finite number (an infinity or a NaN) ****"),
              std::string::npos)
        << screen();
    EXPECT_EQ(status_file(), " 1000\n");
}

INSTANTIATE_TEST_SUITE_P(Heads, HeadsNotFinite, ::testing::Values(" 1\nnan.bin\n", " 4\n 1\ninf.rsv4\n"));

// ---------------------------------------------------------------------------
// SIG option 4

TEST_F(HydraulicLoads, SigPressureChangeAlongAnUnnormalisedVertical) {
    // Group 2 in plane stress.  Elevation e = 2y; H1 = 1.5, H2 = 3; PVF1 =
    // 10, 20 and PVF2 = 10, 30: the nodes at y = 1 are dry at first.
    two_groups(3);
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 4\n 0. 2. 0.\n 2\n 1.5\n 10. 20.\n 2\n 3.\n 10. 30.\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    ASSERT_EQ(sig.size(), 32u);
    const std::vector<std::array<double, 4>> points = {{-15, -15, 0, -15}, {-15, -15, 0, -15}, {-10, -10, 0, -10},
                                                       {-10, -10, 0, -10}, {-60, -60, 0, 0},    {-60, -60, 0, 0},
                                                       {-30, -30, 0, 0},   {-30, -30, 0, 0}};
    for (size_t p = 0; p < 8; ++p)
        for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(sig[4 * p + k], points[p][k]) << p << " " << k;
    // The constants are printed whatever MEXE; the title is not.
    const std::string list = listing();
    EXPECT_NE(list.find("Constant value of the INITIAL LOAD"), std::string::npos) << list;
    EXPECT_NE(list.find("Constant value of the CURRENT LOAD"), std::string::npos) << list;
    EXPECT_EQ(list.find("HYDRAULIC INITIAL STRESSES"), std::string::npos) << list;
}

TEST_F(HydraulicLoads, SigFluidWeightsOfMoreThanTwoHundredAndFiftyGroups) {
    elem.ngrpe = 300;
    model::kpgre = {300, 300};
    model::kprop.deallocate();
    model::kprop.allocate(300 * elem.ncg);
    model::kprop(299 * elem.ncg + 2) = 1;
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 4\n 0. 1. 0.\n 2\n 0.\n 300*0.\n 2\n 5.\n 299*0. 2.\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    ASSERT_EQ(sig.size(), 32u);
    for (int p = 0; p < 8; ++p) EXPECT_DOUBLE_EQ(sig[static_cast<size_t>(4 * p)], -2 * (5 - y_of(kPointNodes[p])));
}

TEST_F(HydraulicLoads, SigValuesOfTheRealNodesArePackedAtTheStartOfTheSlot) {
    model::knte = {1, 0, 2, 4, 2, 3, 6, 5};
    ASSERT_EQ(run(sig4_current(" 2\n 10.\n")), -1) << screen();
    const std::vector<double> sig = stresses();
    ASSERT_EQ(sig.size(), 32u);
    const double slot[16] = {-10, -10, 0, -10, -10, -10, 0, -10, -9, -9, 0, -9, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(sig[static_cast<size_t>(k)], slot[k]) << k;
}

TEST_F(HydraulicLoads, EqualHeadsGiveNoSigStresses) {
    ASSERT_EQ(run(" 0\nSIG\n 0 1\n 4\n 0. 1. 0.\n 0\n 6*3.\n 10.\n 0\n 6*3.\n 10.\n"), -1) << screen();
    for (double v : stresses()) EXPECT_EQ(v, 0.0);
    for (double v : loads()) EXPECT_EQ(v, 0.0);
}

class HexahedronHydraulicLoads : public testing::Hexahedron20 {
  protected:
    void SetUp() override {
        Hexahedron20::SetUp();
        char_m::element_routine = pressure_family;
        cont.ncomp = 6;
        cont.nsig = 120;
    }
};

TEST_F(HexahedronHydraulicLoads, SigPhreaticLevelAlongYLoadsTheThreeNormalComponents) {
    // Level 10 + 2y over INAP 2; vertical z.
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 4\n 0. 0. 1.\n 2\n 0.\n 0.\n 3\n 2\n 2 0. 10. 2. 14.\n 1.\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    ASSERT_EQ(sig.size(), 120u);
    for (int n = 1; n <= 20; ++n) {
        const double d = 10 + 2 * model::vcorg(3 * n - 1) - model::vcorg(3 * n);
        const double expected[6] = {-d, -d, -d, 0, 0, 0};
        for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(sig[static_cast<size_t>(6 * (n - 1) + k)], expected[k]) << n;
    }
}

TEST_F(HexahedronHydraulicLoads, PhreaticLevelAlongAThirdAxisStops) {
    EXPECT_EQ(run(" 0\nWTB\n 3\n 3\n"), 1);
    EXPECT_NE(listing().find("INAP must be equal to 1 or 2"), std::string::npos) << listing();
    EXPECT_EQ(status_file().substr(0, 5), "  441");
}

// ---------------------------------------------------------------------------
// WTB: fluid weight 10, dry weight 16, saturated 20 for group 1.  With the
// test family, an element's stress sum goes to the x of its first node
// (degrees of freedom 1 and 3) and its body force to the y (2 and 4).
// H = 2: u = 20 at y = 0 and 10 at y = 1, every node wet: sums 3 x -60,
// saturated weight.  H = 0.5: u = 5 at y = 0, the nodes at y = 1 dry: half
// dry, so the dry weight; sums 3 x -10.  H = 0: every node dry.

std::string wtb(const std::string &m3, const std::string &m4) {
    return " 0\nWTB\n" + m3 + m4 + " 1 1\n 16.\n 20.\n 10.\n";
}

struct WtbCase {
    const char *name;
    const char *m3, *m4;
    std::array<double, 4> dofs; // degrees of freedom 1 to 4
};

class WtbStates : public HydraulicLoads, public ::testing::WithParamInterface<WtbCase> {};

TEST_P(WtbStates, TakeTheInitialLoadsOffAndAddTheCurrentOnes) {
    const WtbCase &c = GetParam();
    ASSERT_EQ(run(wtb(c.m3, c.m4)), -1) << screen() << listing();
    const std::vector<double> f = loads();
    for (size_t k = 0; k < f.size(); ++k) EXPECT_DOUBLE_EQ(f[k], k < 4 ? c.dofs[k] : 0.0) << k + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Wtb, WtbStates,
    ::testing::Values(WtbCase{"OnlyTheCurrentState", " -1\n", " 2\n 2.\n", {-180, -20, -180, -20}},
                      WtbCase{"OnlyTheInitialState", " 2\n 0.5\n", " -1\n", {30, 16, 30, 16}},
                      WtbCase{"NoState", " -1\n", " -1\n", {0, 0, 0, 0}},
                      WtbCase{"EqualStates", " 2\n 2.\n", " 0\n 6*2.\n", {0, 0, 0, 0}},
                      WtbCase{"BothStates", " 2\n 0.5\n", " 2\n 2.\n", {-150, -4, -150, -4}},
                      // A node at the water table is dry.
                      WtbCase{"WaterTableThroughTheBase", " 2\n 0.\n", " -1\n", {0, 16, 0, 16}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HydraulicLoads, WtbLoadsListedGroupsOnlyAndNoThirdStressInPlaneStress) {
    two_groups(1);
    model::kprop(2) = 3;
    ASSERT_EQ(run(" 0\nWTB\n -1\n 2\n 2.\n 1 1\n 16.\n 20.\n 10.\n"), -1) << screen();
    const std::vector<double> f = loads();
    EXPECT_DOUBLE_EQ(f[0], -120.0);
    EXPECT_DOUBLE_EQ(f[1], -20.0);
    EXPECT_EQ(f[2], 0.0);
    EXPECT_EQ(f[3], 0.0);
}

TEST_F(HydraulicLoads, WtbEmptySlotCarriesZerosAndIsLeftOutOfTheDryCount) {
    // Element 1: nodes 1 and 2 wet, node 4 dry, one empty slot: one of three
    // nodes dry, so the saturated weight.
    model::knte = {1, 0, 2, 4, 2, 3, 6, 5};
    ASSERT_EQ(run(wtb(" -1\n", " 2\n 0.5\n")), -1) << screen();
    EXPECT_DOUBLE_EQ(loads()[1], -20.0);
    const std::vector<double> slot = g_slots.at(1);
    const double expected[16] = {-5, -5, 0, -5, 0, 0, 0, 0, -5, -5, 0, -5, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(slot[static_cast<size_t>(k)], expected[k]) << k;
}

TEST_F(HydraulicLoads, WtbOnAConsolidationModelPadsEveryPointAndSkipsShells) {
    // Element 1 of family 41 chooses the mode; element 2 is a shell.  The
    // group's second real is 0, so the load element loop would skip both.
    model::ktype = {"CBQ4    ", "COQ4    "};
    model::vprop(2) = 0.0;
    codl.ndlt = 36;
    asse.ndle = 24;
    model::kdlnc = {0, 6, 12, 18, 24, 30, 36};
    ASSERT_EQ(run(wtb(" -1\n", " 2\n 2.\n")), -1) << screen();
    ASSERT_EQ(g_slots.count(1), 1u);
    EXPECT_EQ(g_slots.count(2), 0u);
    const std::vector<double> slot = g_slots.at(1);
    const double expected[16] = {-20, -20, 0, -20, 0, 0, 0, 0, -20, -20, 0, -20, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(slot[static_cast<size_t>(k)], expected[k]) << k;
    const std::vector<double> f = loads();
    for (size_t k = 0; k < f.size(); ++k) EXPECT_EQ(f[k], k == 0 ? -120.0 : 0.0) << k + 1;
}

TEST_F(HydraulicLoads, WtbInATestRunReadsEverythingAndAddsNothing) {
    typex.value = 0;
    ASSERT_EQ(run(" 1\nWTB\n 4\n 1\nheads.rsv4\n 2\n 2.\n 1 1\n 16.\n 20.\n 10.\nSTOP\n"), -1) << screen();
    EXPECT_TRUE(records(24).empty());
    EXPECT_EQ(next_data_line(), "STOP");
    const std::string list = listing();
    EXPECT_NE(list.find(" 1) Variations of hydraulic heads field"), std::string::npos) << list;
    EXPECT_NE(list.find("          READING INITIAL HYDRAULIC HEADS from file heads.rsv4"), std::string::npos) << list;
    EXPECT_NE(list.find("Constant value of the CURRENT LOAD"), std::string::npos) << list;
}

TEST_F(HydraulicLoads, WtbNamesTheResultsFileAlwaysAndTheConstantOnlyAboveMexeZero) {
    typex.value = 0;
    ASSERT_EQ(run(" 0\nWTB\n 4\n 1\nheads.rsv4\n 2\n 2.\n 0\n\n\n 10.\n"), -1) << screen();
    const std::string list = listing();
    EXPECT_NE(list.find("READING INITIAL HYDRAULIC HEADS from file heads.rsv4"), std::string::npos) << list;
    EXPECT_EQ(list.find("Constant value"), std::string::npos) << list;
}

struct UnreadableHeads {
    const char *name;
    const char *data;
    const char *stop; // on the error output
};

class WtbUnreadableHeadFile : public HydraulicLoads, public ::testing::WithParamInterface<UnreadableHeads> {};

TEST_P(WtbUnreadableHeadFile, StopsWithTheTextOfItsState) {
    EXPECT_EQ(run(GetParam().data), 1);
    EXPECT_NE(errors().find(GetParam().stop), std::string::npos) << errors();
    EXPECT_EQ(status_file().substr(0, 5), " 9999");
}

INSTANTIATE_TEST_SUITE_P(
    Wtb, WtbUnreadableHeadFile,
    ::testing::Values(UnreadableHeads{"Initial", " 0\nWTB\n 1\nshort.bin\n",
                                      "STOP OPTION WTB - ERREUR LECTURE VECTEUR CHARGE INITIALE (M3=1)"},
                      UnreadableHeads{"Current", " 0\nWTB\n -1\n 1\nshort.bin\n",
                                      "STOP OPTION WTB - ERREUR LECTURE VECTEUR CHARGE FINALE (M4=1)"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// ECO

TEST_F(HydraulicLoads, EcoLeavesTheHeadChangeInVf) {
    typex.value = 0;
    char_m::allocate_all();
    char_m::vha.allocate(codl.nnt);
    char_m::pvolf.allocate(elem.ngrpe);
    data(" 0\n 1. 2. 3. 4. 5. 6.\n 2\n 10.\n 1.\n");
    ASSERT_EQ(exit_status_of([] { ecocha(); }), -1) << screen();
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(char_m::vf(n), 10.0 - n) << n;
    char_m::release_all();
}

TEST_F(HydraulicLoads, EcoPrintsFiveFluidWeightsALine) {
    typex.value = 0;
    elem.ngrpe = 7;
    ASSERT_EQ(run(" 1\nECO\n 2\n 0.\n 2\n 1.\n 1. 2. 3. 4. 5. 6. 7.\n"), -1) << screen();
    const std::string list = listing();
    EXPECT_NE(list.find(" 1) FLOW FORCES"), std::string::npos) << list;
    EXPECT_NE(list.find("  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00\n" + std::string(55, ' ') +
                        "  6.0000E+00  7.0000E+00\n"),
              std::string::npos)
        << list;
}

// Flow forces with the element routines of family 1: a unit square under
// the body force -γ grad ΔH gets a quarter of it at each corner.  The
// initial heads are 3.
struct EcoCase {
    const char *name;
    const char *current; // M4 and its records
    const char *weight;
    std::array<double, 12> f;
};

class EcoForces : public HydraulicLoads, public ::testing::WithParamInterface<EcoCase> {
  protected:
    void SetUp() override {
        HydraulicLoads::SetUp();
        char_m::element_routine = nullptr;
        // Room for the integration data of a four-point quadrilateral.
        pint.lpint = 200;
    }
};

TEST_P(EcoForces, FollowTheGradientOfTheHeadChange) {
    const EcoCase &c = GetParam();
    ASSERT_EQ(run(std::string(" 0\nECO\n 2\n 3.\n") + c.current + c.weight), -1) << screen();
    const std::vector<double> f = loads();
    for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(f[k], c.f[k], 1e-12) << k + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Eco, EcoForces,
    ::testing::Values(EcoCase{"RiseAlongY", " 0\n 3. 3. 3. 4. 4. 4.\n", " 10.\n",
                              {0, -2.5, 0, -5, 0, -2.5, 0, -2.5, 0, -5, 0, -2.5}},
                      EcoCase{"RiseAlongX", " 0\n 3. 5. 7. 3. 5. 7.\n", " 10.\n",
                              {-5, 0, -10, 0, -5, 0, -5, 0, -10, 0, -5, 0}},
                      EcoCase{"UniformChange", " 2\n 7.\n", " 10.\n", {}},
                      EcoCase{"EqualHeads", " 2\n 3.\n", " 10.\n", {}},
                      EcoCase{"NegligibleFluidWeight", " 0\n 3. 3. 3. 4. 4. 4.\n", " 1.E-11\n", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Data checks

class HydraulicStops : public HydraulicLoads, public ::testing::WithParamInterface<LoadStop> {};

TEST_P(HydraulicStops, StopWithAMessage) {
    expect_stop(GetParam());
}

const std::string kSig4Start = " 0\nSIG\n 0 0\n 4\n 0. 1. 0.\n";
const std::string kWtbNoStates = " 0\nWTB\n -1\n -1\n";

void second_element_of_type(const char *type) { model::ktype = {"MBQ4    ", type}; }

INSTANTIATE_TEST_SUITE_P(
    Hydraulic, HydraulicStops,
    ::testing::Values(
        LoadStop{"WtbCodeBelowMinusOne", " 0\nWTB\n -2\n", " **** M3 = -2 incorrect value ****", 1001},
        LoadStop{"SigCodeMinusOne", kSig4Start + " -1\n", " **** M3 = -1 incorrect value ****", 1001},
        LoadStop{"SigCodeSix", kSig4Start + " 2\n 0.\n 0.\n 6\n", " **** M4 = 6 incorrect value ****", 1001},
        LoadStop{"EcoCodeThree", " 0\nECO\n 2\n 0.\n 3\n", " **** M4 = 3 incorrect value ****", 1001},
        LoadStop{"TooManyPhreaticPoints", " 0\nWTB\n 3\n 51\n",
                      "Too many points in the definition of the general phreatic level", 437},
        LoadStop{"NoPhreaticPoint", kSig4Start + " 3\n 0\n", " **** NPT = 0 incorrect value ****", 1001},
        LoadStop{"PhreaticPointsMissing", kSig4Start + " 3\n 2 0. 10.\n", "NIVEAU PHREATIQUE GENERAL", 1000},
        LoadStop{"HeadFileMissing", " 0\nECO\n 1\nnone.bin\n", "does not exist", 404},
        LoadStop{"SigHeadFileShort", kSig4Start + " 1\nshort.bin\n", "short.bin is not valid or empty", 400},
        LoadStop{"EcoHeadFileShort", " 0\nECO\n 2\n 0.\n 1\nshort.bin\n", "short.bin is not valid or empty",
                      400},
        LoadStop{"ListedHeadsShort", kSig4Start + " 0\n 1. 2. 3.\n", "H1(I) I=1,NNT (M3=0)", 1000},
        LoadStop{"TooManyLoadedGroups", kWtbNoStates + " 2 1 1\n", "NB DE GRPES CHARGES > NGRPE", 1000},
        LoadStop{"NegativeLoadedGroupCount", kWtbNoStates + " -1\n", " **** NGRC = -1 incorrect value ****",
                      1001},
        LoadStop{"LoadedGroupZero", kWtbNoStates + " 1 0\n", "groupe incorrect > NGRPE", 1000},
        LoadStop{"LoadedGroupAboveNgrpe", kWtbNoStates + " 1 2\n", "groupe incorrect > NGRPE", 1000},
        LoadStop{"FluidWeightMissing", kWtbNoStates + " 1 1\n 16.\n 20.\n", "POIDS VOL FLUIDE", 1000},
        LoadStop{"EcoWeightsMissing", " 0\nECO\n 2\n 0.\n 2\n 1.\n", "PVOLF(I),I=1,NGRPE", 1000},
        LoadStop{"ConsolidationElementInSig", kSig4Start + " 2\n 0.\n 0.\n 2\n 0.\n 0.\n", "not expected", 601,
                      [] { second_element_of_type("CBQ4    "); }},
        LoadStop{"UnknownTypeInSig", kSig4Start + " 2\n 0.\n 0.\n 2\n 0.\n 0.\n", "\"ZZQ4\" unkown", 600,
                      [] { second_element_of_type("ZZQ4    "); }},
        LoadStop{"DamageElementInWtb", wtb(" -1\n", " 2\n 2.\n"), "not expected", 601,
                      [] { second_element_of_type("GBQ4    "); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
