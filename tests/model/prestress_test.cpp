// Load type PST on small models of plane and 3D beams and bars: the element
// values of the eight prestress types against hand-computed forces, the
// data checks, the listing, and what an execution run hands on.
#include "model/char.hpp"

#include "tests/model/char_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

using Element = testing::TestElement;

constexpr double kE = 200000.0, kA = 0.01, kAlpha = 1.0e-5;

class PrestressLoads : public testing::LoadCaseFiles {
  protected:
    // The model arrays: nodes at xyz, three degrees of freedom a node in a
    // plane model (six in 3D), groups of modulus kE, area kA and inertias
    // 2 (plane), 3 and 4 (3D, about the local axes 2 and 3), reference
    // direction y.
    void model(int32_t ndim, const std::vector<std::array<double, 3>> &xyz, const std::vector<Element> &elements,
               int32_t ngrpe) {
        const int32_t nnt = static_cast<int32_t>(xyz.size()), ndln = ndim == 2 ? 3 : 6;
        codl = {ndim, nnt, ndln, nnt * ndln};
        elem.nnel = 4;
        elem.ntypes = static_cast<int32_t>(elements.size());
        asse.ndle = 4 * ndln;
        cont.nsig = ndim == 2 ? 9 : 18;
        cont.ncomp = ndim == 2 ? 3 : 6;
        pint.lpint = 100;
        necty.npb = 0;
        four.value = 0;
        cond.nrep = 0;
        typex.value = 0;
        esexe.mexe = 0;
        model::vcorg.allocate(int64_t{nnt} * ndim);
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t c = 1; c <= ndim; ++c)
                model::vcorg(int64_t(n - 1) * ndim + c) = xyz[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(c - 1)];
        testing::set_elements(elements);
        testing::clear_group_properties(ngrpe);
        const int64_t nreal = int64_t{elem.ncm} + elem.nprel;
        for (int32_t g = 1; g <= ngrpe; ++g) {
            const int64_t m = (g - 1) * nreal, s = m + elem.ncm;
            model::vprop(m + 2) = kE;
            model::vprop(s + 1) = kA;
            model::vprop(s + 3) = 2.0;
            model::vprop(s + 5) = 3.0;
            model::vprop(s + 6) = 4.0;
            model::vprop(s + 12) = 1.0; // reference direction (0, 1, 0)
        }
        model::kdlnc.allocate(nnt + 1);
        for (int32_t n = 1; n <= nnt + 1; ++n) model::kdlnc(n) = (n - 1) * ndln;
    }

    // A plane model: PB2 (1, 2) and BB2 (1, 2) in group 1, PB3 (2, 3, 4)
    // (ends 2 and 3, middle 4) in group 2, MBQ4 in group 3.
    void plane() {
        model(2, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {3, 0, 0}, {0, 1, 0}, {2, 1, 0}}, 
              {{"PB2", {1, 2}, 1}, {"BB2", {1, 2}, 1}, {"PB3", {2, 3, 4}, 2}, {"MBQ4", {1, 2, 6, 5}, 3}}, 3);
    }
    // A 3D model: PT2 and BT2 along x in group 1.
    void space() { model(3, {{0, 0, 0}, {2, 0, 0}}, {{"PT2", {1, 2}, 1}, {"BT2", {1, 2}, 1}}, 1); }

    // The element values of the PST records in `text`.
    std::vector<double> values(const std::string &text) {
        data(text);
        char_m::vcong.allocate(int64_t{elem.nelt} * cont.nsig);
        char_m::vcong.fill(7.0);
        sigpst();
        return std::vector<double>(char_m::vcong.data(), char_m::vcong.data() + char_m::vcong.size());
    }
    static std::vector<double> slot(const std::vector<double> &all, int32_t e) {
        const auto first = all.begin() + int64_t(e - 1) * cont.nsig;
        return std::vector<double>(first, first + cont.nsig);
    }
};

void expect_values(const std::vector<double> &got, const std::vector<double> &want, const std::string &what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12 * (1 + std::fabs(want[k]))) << what << " value " << k + 1;
}

TEST_F(PrestressLoads, UniformTemperatureRiseOfAPlaneBeamAndBar) {
    plane();
    const std::vector<double> v = values(" 1 1\n 1\n 1.E-5\n 10.\n");
    // N = -E A alpha dT = -0.2 at both ends and in the middle.
    expect_values(slot(v, 1), {-0.2, 0, 0, -0.2, 0, 0, -0.2, 0, 0}, "beam");
    expect_values(slot(v, 2), {-0.2, -0.2, -0.2, 0, 0, 0, 0, 0, 0}, "bar");
    expect_values(slot(v, 3), std::vector<double>(9, 0.0), "unloaded group");
    expect_values(slot(v, 4), std::vector<double>(9, 0.0), "solid");
    // One screen line for each node of each loaded element.
    std::size_t lines = 0;
    for (std::size_t at = screen().find("youngsecvt"); at != std::string::npos; at = screen().find("youngsecvt", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u);
}

struct PlaneCase {
    const char *name;
    const char *records;
    std::vector<double> beam, three_node; // elements 1 and 3
};

class PlanePrestress : public PrestressLoads, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(PlanePrestress, GivesTheElementForces) {
    plane();
    const PlaneCase &c = GetParam();
    const std::vector<double> v = values(c.records);
    expect_values(slot(v, 1), c.beam, "PB2");
    expect_values(slot(v, 3), c.three_node, "PB3");
    expect_values(slot(v, 4), std::vector<double>(9, 0.0), "solid");
}

const double kN = -kE * kA * kAlpha; // normal force of a unit temperature rise
const double kM = -kE * 2.0 * kAlpha; // moment of a unit gradient (I = 2)

INSTANTIATE_TEST_SUITE_P(
    Loads, PlanePrestress,
    ::testing::Values(
        // Normal force 100 and moment M1 = 5 for group 1, 40 and 6 for group 2.
        PlaneCase{"ForceAndMomentByGroup", " 2 1 2\n 12\n 100. 40.\n 0\n 5. 6.\n",
                  {100, 0, 5, 100, 0, 5, 100, 0, 5}, {40, 0, 6, 40, 0, 6, 40, 0, 6}},
        // The moments given in global axes: the beams lie along x, so the
        // moment is -(the second value).
        PlaneCase{"MomentInGlobalAxes", " 2 1 2\n 12\n 0. 0.\n 1\n 9. 5.  9. 6.\n",
                  {0, 0, -5, 0, 0, -5, 0, 0, -5}, {0, 0, -6, 0, 0, -6, 0, 0, -6}},
        // A group listed twice keeps the values read last.
        PlaneCase{"GroupListedTwice", " 2 1 1\n 1\n 1.E-5 2.E-5\n 10. 30.\n",
                  {60 * kN, 0, 0, 60 * kN, 0, 0, 60 * kN, 0, 0}, std::vector<double>(9, 0.0)},
        // A zero expansion coefficient loads nothing.
        PlaneCase{"NoExpansion", " 2 1 2\n 1\n 0. 1.E-5\n 10. 10.\n", std::vector<double>(9, 0.0),
                  {10 * kN, 0, 0, 10 * kN, 0, 0, 10 * kN, 0, 0}},
        // Variation and gradient by group.
        PlaneCase{"GradientByGroup", " 1 1\n 2\n 1.E-5\n 10.\n 0\n 4.\n",
                  {10 * kN, 0, 4 * kM, 10 * kN, 0, 4 * kM, 10 * kN, 0, 4 * kM}, std::vector<double>(9, 0.0)},
        // Temperatures by node: ends 2 and 3 of the PB3 and its middle node 4
        // give its three points; node 1 is not listed.
        PlaneCase{"TemperatureByNode", " 2 1 2\n 3\n 1.E-5 1.E-5\n 3 2 3 4\n 10. 30. 20.\n",
                  {5 * kN, 0, 0, 5 * kN, 0, 0, 5 * kN, 0, 0}, {15 * kN, 0, 0, 25 * kN, 0, 0, 20 * kN, 0, 0}},
        PlaneCase{"TemperatureAndGradientByNode", " 1 2\n 4\n 1.E-5\n 3 2 3 4\n 10. 30. 20.\n 0\n 1. 3. 7.\n",
                  std::vector<double>(9, 0.0), {15 * kN, 0, kM, 25 * kN, 0, 3 * kM, 20 * kN, 0, 2 * kM}},
        PlaneCase{"ForceByNode", " 2 1 2\n 13\n 2 2 3\n 30. 10.\n", {15, 0, 0, 15, 0, 0, 15, 0, 0},
                  {15, 0, 0, 5, 0, 0, 10, 0, 0}},
        PlaneCase{"ForceAndMomentByNode", " 1 2\n 14\n 3 2 4 3\n 10. 20. 30.\n 0\n 2. 4. 6.\n",
                  std::vector<double>(9, 0.0), {15, 0, 2, 25, 0, 6, 20, 0, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrestressLoads, GradientsAndMomentsOfA3DBeam) {
    space();
    // Gradient 3 along the local axis 3 and 4 along axis 2, given locally or
    // in global axes (local axes 2 = y and 3 = z): Ma = -E I2 a G1 on M2,
    // Mb = +E I3 a G2 on M3; the bar takes the normal force only.
    const double n = -kE * kA * kAlpha * 10, ma = -kE * 3.0 * kAlpha * 3, mb = kE * 4.0 * kAlpha * 4;
    const std::vector<double> beam = {n, 0, 0, 0, ma, mb, n, 0, 0, 0, ma, mb, n, 0, 0, 0, ma, mb};
    std::vector<double> bar(18, 0.0);
    bar[0] = bar[1] = bar[2] = n;
    for (const char *records : {" 1 1\n 2\n 1.E-5\n 10.\n 0\n 3. 4.\n", " 1 1\n 2\n 1.E-5\n 10.\n 1\n 0. 4. 3.\n"}) {
        const std::vector<double> v = values(records);
        expect_values(slot(v, 1), beam, records);
        expect_values(slot(v, 2), bar, records);
    }
    // Moments given locally are (M2, M1) on components 5 and 6.
    const std::vector<double> v = values(" 1 1\n 12\n 50.\n 0\n 7. 8.\n");
    expect_values(slot(v, 1), {50, 0, 0, 0, 8, 7, 50, 0, 0, 0, 8, 7, 50, 0, 0, 0, 8, 7}, "moments");
}

struct Refusal {
    const char *name;
    const char *records;
    int exit_status;
    const char *status;    // the status file's code
    const char *message;   // on the error output (plain stops) or the listing
};

class PrestressRefusals : public PrestressLoads, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PrestressRefusals, StopBeforeAnyValueIsWritten) {
    plane();
    const Refusal &r = GetParam();
    EXPECT_EQ(exit_status_of([&] { values(r.records); }), r.exit_status);
    EXPECT_EQ(status_file().substr(0, 5), r.status);
    EXPECT_NE((errors() + listing()).find(r.message), std::string::npos) << errors() << listing();
    for (int64_t k = 1; k <= char_m::vcong.size(); ++k) EXPECT_EQ(char_m::vcong(k), 7.0);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, PrestressRefusals,
    ::testing::Values(
        Refusal{"MoreGroupsThanTheModel", " 4 1 2 3 1\n 1\n", 1, "  449",
                "Number of listed groups larger than the number of groups in the mesh : 4"},
        Refusal{"NegativeCount", " -1\n", 1, " 1001", "NG = -1 incorrect value"},
        Refusal{"GroupZero", " 2 1 0\n 1\n", 1, " 9999", "STOP ERREUR DE DONNEES NO DE GROUPE NEGATIF"},
        Refusal{"GroupAboveTheModel", " 2 4 1\n 1\n", 1, " 9999", "STOP ERREUR DE DONNEES NO DE GROUPE > NGRPE"},
        Refusal{"UnknownType", " 1 1\n 5\n", 1, " 1001", "ICT = 5 incorrect value"},
        Refusal{"NodeOutsideTheModel", " 1 1\n 13\n 2 1 7\n 1. 2.\n", 1, " 1001", "NODE = 7 incorrect value"},
        Refusal{"EndOfData", " 1 1\n 1\n 1.E-5\n", 1, " 1000", "PST"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrestressLoads, ListsTheRecords) {
    plane();
    esexe.mexe = 2;
    values(" 1 2\n 14\n 2 3 4\n 1. 2.\n 0\n 5. 6.\n");
    const std::string list = listing();
    const std::size_t title = list.find("*** Prestress normal force and bending moment given by nodes (ICT=14) ***");
    ASSERT_NE(title, std::string::npos) << list;
    const std::size_t groups = list.find("Nbs of the elements groups loaded", title);
    const std::size_t nodes = list.find("Nodes numbers", groups);
    const std::size_t forces = list.find("Prestress force values", nodes);
    const std::size_t moments = list.find("Prestress bending moment values", forces);
    const std::size_t axes = list.find("          >>> IGLOB=0 / Moment given in local axes", moments);
    ASSERT_TRUE(groups != std::string::npos && nodes != std::string::npos && forces != std::string::npos &&
                moments != std::string::npos && axes != std::string::npos)
        << list;
    EXPECT_NE(list.find("\n               " + std::string(11, ' ') + "2\n", groups), std::string::npos) << list;
    EXPECT_NE(list.find("  1.0000E+00  2.0000E+00", forces), std::string::npos) << list;
    EXPECT_NE(list.find("  5.0000E+00  6.0000E+00", axes), std::string::npos) << list;
    // The moment list follows the forces without a blank line.
    const std::size_t start = list.rfind('\n', moments);
    EXPECT_NE(list[start - 1], '\n');
}

// An execution run through module CHAR: the element values become the
// case's initial stresses and their forces (option 9) enter its load vector.
void first_value_family(ElementCall &c) {
    if (c.icod == 9) c.vfe(1) = c.vpts(1) + c.vpts(3);
}

TEST_F(PrestressLoads, AnExecutionRunAssemblesTheForcesAndKeepsTheStresses) {
    plane();
    typex.value = 1;
    char_m::element_routine = first_value_family;
    data(" 0\nPST\n 1 2\n 12\n 40.\n 0\n 6.\n");
    ASSERT_EQ(exit_status_of([] { blchar(); }), -1) << screen();
    const auto r = records(24);
    ASSERT_EQ(r.size(), 2u);
    const std::vector<double> f = reals(r[0], codl.ndlt), sig = reals(r[1], elem.nelt * cont.nsig);
    // Element 3's first degree of freedom is node 2's first: 40 + 6.
    for (int32_t d = 1; d <= codl.ndlt; ++d) EXPECT_EQ(f[static_cast<std::size_t>(d - 1)], d == 4 ? 46.0 : 0.0) << d;
    expect_values(std::vector<double>(sig.begin() + 18, sig.begin() + 27), {40, 0, 6, 40, 0, 6, 40, 0, 6}, "vsig");
    for (std::size_t k = 0; k < 18; ++k) EXPECT_EQ(sig[k], 0.0);
}

TEST_F(PrestressLoads, ADataCheckRunPrintsTheValuesAndAssemblesNothing) {
    plane();
    data(" 4\nPST\n 1 2\n 11\n 40.\n");
    ASSERT_EQ(exit_status_of([] { blchar(); }), -1) << screen();
    EXPECT_TRUE(records(24).empty());
    const std::string list = listing();
    EXPECT_NE(list.find("Prestress loading in bar/beam elements"), std::string::npos) << list;
    EXPECT_NE(list.find("INITIAIL STRESS in ELEMENT number      3"), std::string::npos) << list;
    EXPECT_NE(list.find("4.0000E+01  0.0000E+00  0.0000E+00  4.0000E+01"), std::string::npos) << list;
}

} // namespace
} // namespace voran
