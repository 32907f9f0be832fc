// Load type SIG through module CHAR on the two squares of the load fixture:
// what each ICAL does with the stresses of a line, the constant (1) and
// axisymmetric (5) options, stresses read from a results file, the slot
// rules of the element stress array and the data checks.
#include "model/char.hpp"

#include "tests/model/char_fixture.hpp"
#include "tests/model/results_file_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::LoadStop;

// Forces of initial stresses (code 9): the sum of the element's stress
// values on its first degree of freedom.
void stress_sum_family(ElementCall &c) {
    if (c.icod != 9) return;
    double sum = 0.0;
    for (int32_t k = 1; k <= cont.nsig; ++k) sum += c.vpts(k);
    c.vfe(1) = sum;
}

class SigLoads : public testing::TwoSquares {
  protected:
    void SetUp() override {
        TwoSquares::SetUp();
        char_m::element_routine = stress_sum_family;
        fadres.values_per_rec = 250;
    }
};

// The point vector v at each of the 4 nodes of both elements.
std::vector<double> at_every_node(const std::vector<double> &v, int elements = 2) {
    std::vector<double> all;
    for (int k = 0; k < 4 * elements; ++k) all.insert(all.end(), v.begin(), v.end());
    return all;
}

constexpr const char *kConstant = " 1 1 -10. -20. 5. -30.\n";

struct IcalCase {
    int ical;
    bool stresses, forces;
};

class SigIcal : public SigLoads, public ::testing::WithParamInterface<IcalCase> {};

TEST_P(SigIcal, DecidesBetweenInitialStressesAndTheirForces) {
    const IcalCase &c = GetParam();
    ASSERT_EQ(run(" 0\nSIG\n 0 " + std::to_string(c.ical) + "\n 1\n" + kConstant), -1) << screen();
    // The case carries element stresses whatever ICAL.
    const auto r = records(24);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].back(), 1);
    const std::vector<double> sig = stresses();
    const std::vector<double> expected = at_every_node({-10, -20, 5, -30});
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(sig[k], c.stresses ? expected[k] : 0.0) << k;
    // Each element's 16 values sum to 4 x (-55), on its first node's x.
    const std::vector<double> f = loads();
    EXPECT_EQ(f[0], c.forces ? -220.0 : 0.0);
    EXPECT_EQ(f[2], c.forces ? -220.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Sig, SigIcal,
                         ::testing::Values(IcalCase{0, true, false}, IcalCase{1, true, true}, IcalCase{2, false, true}),
                         [](const auto &info) { return "Ical" + std::to_string(info.param.ical); });

TEST_F(SigLoads, TwoLinesOfOneCaseAddUp) {
    ASSERT_EQ(run(std::string(" 0\nSIG\n 0 0\n 1\n") + kConstant + "SIG\n 0 0\n 1\n 1 1 1. 2. 3. 4.\n"), -1);
    const std::vector<double> sig = stresses();
    const std::vector<double> expected = at_every_node({-9, -18, 8, -26});
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(sig[k], expected[k]) << k;
}

TEST_F(SigLoads, PlaneModelsTakeFourComponentsWhateverTheLargestPointVector) {
    cont.ncomp = 6;
    cont.nsig = 24;
    // Two more values on the record are not read as stresses.
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 1\n 1 1 -10. -20. 5. -30. 7. 7.\n"), -1);
    const std::vector<double> sig = stresses();
    for (int e = 0; e < 2; ++e) {
        const std::vector<double> one = at_every_node({-10, -20, 5, -30}, 1);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(sig[static_cast<size_t>(24 * e + k)], one[static_cast<size_t>(k)]);
        for (int k = 16; k < 24; ++k) EXPECT_EQ(sig[static_cast<size_t>(24 * e + k)], 0.0);
    }
}

TEST_F(SigLoads, PorousPointVectorsCarryZerosAndNeverSpillIntoTheNextSlot) {
    // Element 1 of family 41 in group 1: point vectors of 8 values, of which
    // only two fit its 16; element 2's slot stays empty.
    elem.ngrpe = 2;
    model::kpgre = {1, 2};
    model::ktype = {"CBQ4    ", "MBQ4    "};
    model::kprop.deallocate();
    model::kprop.allocate(2 * elem.ncg);
    ASSERT_EQ(run(std::string(" 0\nSIG\n 0 0\n 1\n") + kConstant), -1) << screen();
    const std::vector<double> sig = stresses();
    const double slot[16] = {-10, -20, 5, -30, 0, 0, 0, 0, -10, -20, 5, -30, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(sig[static_cast<size_t>(k)], slot[k]) << k;
    for (int k = 16; k < 32; ++k) EXPECT_EQ(sig[static_cast<size_t>(k)], 0.0) << k;
}

TEST_F(SigLoads, GeostaticPointVectorsStayInTheirSlot) {
    // Element 1 of family 41 has 8-value point vectors, of which two fit;
    // element 2, a bar, gets nothing.
    model::ktype = {"CBQ4    ", "BBQ4    "};
    // One layer up to y = 2 of weight 10, K0 0.5.
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 3\n 1\n 2. 10. 0.5 0.5\n 0\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    // Nodes 1 and 2 at y = 0: sigma_yy = -20.
    const double slot[16] = {-10, -20, 0, -10, 0, 0, 0, 0, -10, -20, 0, -10, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(sig[static_cast<size_t>(k)], slot[k]) << k;
    for (int k = 16; k < 32; ++k) EXPECT_EQ(sig[static_cast<size_t>(k)], 0.0) << k;
}

TEST_F(SigLoads, AxisymmetricHoopStressesDecreaseWithTheRadius) {
    model::kprop(2) = 2;
    for (int n = 1; n <= 6; ++n) model::vcorg(2 * n - 1) += 1.0; // x = 1, 2, 3
    esexe.mexe = 2;
    ASSERT_EQ(run(" 2\nSIG\n 0 0\n 5\n 1 1 -1. -2. 0.5 100. -2.\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    const int nodes[8] = {1, 2, 5, 4, 2, 3, 6, 5};
    for (int p = 0; p < 8; ++p) {
        const double r = model::vcorg(2 * nodes[p] - 1);
        const double expected[4] = {-1, -2, 0.5, 100.0 / (r * r)};
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(sig[static_cast<size_t>(4 * p + k)], expected[k]) << p;
    }
    const std::string list = listing();
    EXPECT_NE(list.find("*** STT variable = A/R**B      ***"), std::string::npos) << list;
    EXPECT_NE(list.find("          NOMBRE DE GROUPES D'ELEMENTS CONCERNES.....=    1"), std::string::npos) << list;
    EXPECT_NE(list.find("A, B ......................................=  0.1000E+03  0.2000E+01"), std::string::npos)
        << list;
}

TEST_F(SigLoads, OnlyTheFirstListedGroupMustBeAxisymmetric) {
    for (int n = 1; n <= 6; ++n) model::vcorg(2 * n - 1) += 1.0;
    elem.ngrpe = 2;
    model::kpgre = {1, 2};
    model::kprop.deallocate();
    model::kprop.allocate(2 * elem.ncg);
    model::kprop(2) = 2;
    model::kprop(elem.ncg + 2) = 1;
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 5\n 2 1 2 0. 0. 0. 1. 0.\n"), -1) << screen();
    for (double v : stresses()) EXPECT_TRUE(v == 0.0 || v == 1.0);
}

TEST_F(SigLoads, StressesOfAnotherStudysResultsFile) {
    testing::Rsv4Fixture("other.rsv4")
        .file_header()
        .set("LoadingCase", 1)
        .block("ElementsByGroup", "2D Stress tensor", 1, 2, 4, std::vector<float>(32, -2.5f));
    esexe.mexe = 1;
    // No IOPT record: the line after M1, ICAL is the file name.
    ASSERT_EQ(run(" 1\nSIG\n 1 0\nother.rsv4\n"), -1) << screen();
    for (double v : stresses()) EXPECT_EQ(v, -2.5);
    EXPECT_NE(listing().find("*** READING INITIAL STRESSES from RESULTS file other.rsv4 ***"), std::string::npos)
        << listing();
}

TEST_F(SigLoads, ATestRunReadsAndPrintsButAddsNothing) {
    typex.value = 0;
    esexe.mexe = 4;
    ASSERT_EQ(run(std::string(" 4\nSIG\n 0 1\n 1\n") + kConstant), -1) << screen();
    EXPECT_TRUE(records(24).empty());
    const std::string list = listing();
    EXPECT_NE(list.find("STRESS INITIALISATION AND LOADING"), std::string::npos) << list;
    EXPECT_NE(list.find("INITIAIL STRESS in ELEMENT number      2"), std::string::npos) << list;
    EXPECT_NE(list.find("    -1.0000E+01 -2.0000E+01  5.0000E+00 -3.0000E+01"), std::string::npos) << list;
}

class SigStops : public SigLoads, public ::testing::WithParamInterface<LoadStop> {};

TEST_P(SigStops, StopWithAMessage) {
    expect_stop(GetParam());
}

void second_element_of_type(const char *type) { model::ktype = {"MBQ4    ", type}; }
void two_groups() {
    elem.ngrpe = 2;
    model::kpgre = {1, 2};
    model::kprop.deallocate();
    model::kprop.allocate(2 * elem.ncg);
}

INSTANTIATE_TEST_SUITE_P(
    Sig, SigStops,
    ::testing::Values(
        // ICAL is checked first, also when M1 is wrong too.
        LoadStop{"IcalOutOfRange", " 0\nSIG\n 5 3\n", " **** ICAL = 3 incorrect value ****", 1001},
        LoadStop{"M1OutOfRange", " 0\nSIG\n 2 0\n", " **** M1 = 2 incorrect value ****", 1001},
        LoadStop{"IoptSixAfterTheHeading", " 1\nSIG\n 0 2\n 6\n", " **** IOPT = 6 incorrect value ****", 1001},
        LoadStop{"RecordOneUnreadable", " 0\nSIG\n x 0\n", "M1,ICAL", 1000},
        LoadStop{"IoptRecordMissing", " 0\nSIG\n 0 0\n", "IOPT (TYPE DE CONT INIT)", 1000},
        LoadStop{"ResultsFileMissing", " 0\nSIG\n 1 0\nnone.rsv4\n", "does not exist", 404},
        LoadStop{"GroupZero", " 0\nSIG\n 0 0\n 1\n 1 0 1. 2. 3. 4.\n", " **** IGR = 0 incorrect value ****", 1001},
        LoadStop{"GroupAboveNgrpe", " 0\nSIG\n 0 0\n 1\n 1 2 1. 2. 3. 4.\n", " **** IGR = 2 incorrect value ****",
                1001},
        // knum holds 108 group numbers.
        LoadStop{"GroupCountAboveTheList", " 0\nSIG\n 0 0\n 1\n 109 1 1. 2. 3. 4.\n",
                " **** NG = 109 incorrect value ****", 1001},
        LoadStop{"UnknownTypeOutsideTheListedGroups", " 0\nSIG\n 0 0\n 1\n 1 1 1. 2. 3. 4.\n",
                "Element type \"ZZQ4\" unkown", 600,
                [] {
                    two_groups();
                    second_element_of_type("ZZQ4    ");
                }},
        LoadStop{"BarInAListedGroup", " 0\nSIG\n 0 0\n 1\n 1 1 1. 2. 3. 4.\n", "not expected", 601,
                [] { second_element_of_type("BBQ4    "); }},
        LoadStop{"AxisymmetricOptionIn3D", " 0\nSIG\n 0 0\n 5\n", "Not a supported option in 3D", 412,
                [] { codl.ndim = 3; }},
        LoadStop{"AxisymmetricOptionInPlaneStrain", " 0\nSIG\n 0 0\n 5\n 1 1 0. 0. 0. 1. 2.\n",
                "The model must be axisymmetrical", 413},
        LoadStop{"NodeOnTheAxis", " 0\nSIG\n 0 0\n 5\n 1 1 0. 0. 0. 1. 2.\n", "Node on the axis not accepted", 414,
                [] { model::kprop(2) = 2; }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
