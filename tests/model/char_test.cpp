// Module CHAR and its classic load types on a small plane-strain mesh: the
// case vector against hand values, the load-case files read back, and the
// index checks of the data.
#include "fe/localisation.hpp"
#include "model/char.hpp"

#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/model/char_fixture.hpp"
#include "tests/model/results_file_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// A test family for option code 8: the body force of vlong over the
// element's area, a share of area / nodes at each node (exact for the
// bilinear square and the linear triangle).
void body_force_family(ElementCall &c) {
    if (c.icod != 8) return;
    double area = 0.0;
    for (int32_t i = 1; i <= c.inel; ++i) {
        const int32_t j = i % c.inel + 1;
        area += c.vcore(2 * i - 1) * c.vcore(2 * j) - c.vcore(2 * j - 1) * c.vcore(2 * i);
    }
    area = std::fabs(area) / 2.0;
    for (int32_t i = 1; i <= c.inel; ++i)
        for (int32_t k = 1; k <= 2; ++k) c.vfe(2 * (i - 1) + k) = c.vlong(k) * area / c.inel;
}

// For the flux codes: the element's single input value on its first
// degree of freedom.
void flux_family(ElementCall &c) {
    if (c.icod == 81 || c.icod == 82) c.vfe(1) = c.vlong(1) + (c.icod == 82 ? 100.0 : 0.0);
}

// The two squares of the load fixture with their group active and the
// body-force family.
class CharModule : public testing::TwoSquares {
  protected:
    void SetUp() override {
        TwoSquares::SetUp();
        model::kprop(elem.ncg - 1) = 1;
        char_m::element_routine = body_force_family;
    }
};

TEST_F(CharModule, NodalForcesEdgePressureAndSelfWeightBalance) {
    // SOL: -10 and -20 on y of nodes 5 and 6; PUR 2.5 on the two top edges
    // (counter-clockwise around their elements: outward, +y); POI: self
    // weight 20 x area 2.
    data(" 3\nSOL\n 0\n 2\n 2 5 6\n 2\n -10. -20.\n 0\nPUR\n 2 2\n 5 4 6 5\n 2.5\nPOI\nFIN\n");
    blchar();
    EXPECT_EQ(next_data_line(), "FIN");
    EXPECT_EQ(cchar.nchar, 1);
    EXPECT_EQ(sumo.body, 1);
    const auto load = records(24);
    ASSERT_EQ(load.size(), 1u);
    ASSERT_EQ(load[0].size(), 8u * 12 + 4);
    const auto v = reals(load[0], 12);
    const double expected_y[6] = {-5.0, -10.0, -5.0, -3.75, -17.5, -23.75};
    double sum_x = 0.0, sum_y = 0.0;
    for (int n = 0; n < 6; ++n) {
        EXPECT_NEAR(v[2 * n + 1], expected_y[n], 1e-12) << "node " << n + 1;
        sum_x += v[2 * n];
        sum_y += v[2 * n + 1];
    }
    EXPECT_NEAR(sum_x, 0.0, 1e-12);
    // -30 (SOL) + 2.5 x 2 (pressure x loaded length) - 20 x 2 (weight).
    EXPECT_NEAR(sum_y, -65.0, 1e-12);
    const auto table = records(25);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], (std::vector<unsigned char>{0, 0, 0, 0}));
    // The printed total vector shows the same values, two nodes a line.
    const std::string list = listing();
    EXPECT_NE(list.find("           5     0.00000E+00   -1.75000E+01                 6     0.00000E+00   -2.37500E+01"),
              std::string::npos)
        << list;
}

// SOL with M1 = 1 adds a whole nodal vector read from the file named on the
// next line (one record of NDLT 8-byte reals).
TEST_F(CharModule, NodalForcesFromAVectorFileAreAddedWhole) {
    {
        IoOpenSpec spec;
        spec.name = "forces.vec";
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(30, spec), IO_OK);
        BigEndianWriter w;
        for (int i = 1; i <= 12; ++i) w.put_r8(0.5 * i);
        ASSERT_EQ(io_write_record(30, w.bytes()), IO_OK);
        io_close(30);
    }
    data(" 1\nSOL\n 1\nforces.vec\nFIN\n");
    blchar();
    EXPECT_EQ(next_data_line(), "FIN");
    const auto load = records(24);
    ASSERT_EQ(load.size(), 1u);
    const auto v = reals(load[0], 12);
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(i)], 0.5 * (i + 1)) << i;
}

TEST_F(CharModule, EmptyCasesAreWrittenInOrderAndTheNextKeywordIsLeftUnread) {
    data(" 0\nSOL\n 0\n 1\n 1 3 2\n 1\n 1. 2.\n 0\nsol\n");
    blchar();
    EXPECT_EQ(next_data_line(), "sol");
    data(" 0\nELEM\n");
    blchar();
    EXPECT_EQ(cchar.nchar, 2);
    const auto load = records(24);
    ASSERT_EQ(load.size(), 2u);
    const auto first = reals(load[0], 12);
    EXPECT_EQ(first[0], 1.0); // node 1, dof 1
    EXPECT_EQ(first[4], 2.0); // node 3, dof 1
    const auto second = reals(load[1], 12);
    for (double x : second) EXPECT_EQ(x, 0.0);
    // 1.0 is stored big-endian: 3F F0 00 ...
    EXPECT_EQ(load[0][0], 0x3F);
    EXPECT_EQ(load[0][1], 0xF0);
    EXPECT_EQ(records(25).size(), 2u);
}

TEST_F(CharModule, TestRunAddsPointLoadsButNoElementLoadsAndWritesNothing) {
    typex.value = 0;
    data(" 3\nPOI\nSOL\n 0\n 2\n 1 4\n 2\n 7.\n 0\n");
    blchar();
    EXPECT_TRUE(records(24).empty());
    EXPECT_TRUE(records(25).empty());
    EXPECT_NE(listing().find("           3     0.00000E+00    0.00000E+00                 4     0.00000E+00    7.00000E+00"),
              std::string::npos)
        << listing();
}

TEST_F(CharModule, AccelerationByGroupsUsesTheVolumetricMass) {
    // Second form: group 1, acceleration (1, 0): x forces 20 per unit area.
    data(" 0\nPOI\n 1\n 1 1 1. 0.\n");
    blchar();
    const auto v = reals(records(24)[0], 12);
    double sum_x = 0.0;
    for (int n = 0; n < 6; ++n) sum_x += v[2 * n];
    EXPECT_NEAR(sum_x, 40.0, 1e-12);
}

struct BadData {
    const char *name;
    const char *text;
    int status;
};

class CharDataChecks : public CharModule, public ::testing::WithParamInterface<BadData> {};

TEST_P(CharDataChecks, IndicesReadFromTheDataAreCheckedBeforeUse) {
    data(GetParam().text);
    EXPECT_EQ(exit_status_of([] { blchar(); }), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, CharDataChecks,
    ::testing::Values(BadData{"SolNodeOutside", " 0\nSOL\n 0\n 2\n 1 7\n 1\n 1.\n 0\n", 1},
                      BadData{"SolDofOutside", " 0\nSOL\n 0\n 2\n 1 2\n 3\n 1.\n 0\n", 1},
                      BadData{"SolStepZero", " 0\nSOL\n 0\n 1\n 1 3 0\n", 1},
                      BadData{"SolBadM1", " 0\nSOL\n 2\n", 1},
                      BadData{"SolValuesMissing", " 0\nSOL\n 0\n 2\n 1 2\n 1\n", 1},
                      BadData{"FaceNodeOutside", " 0\nPUR\n 1 2\n 5 9\n 1.\n", 1},
                      BadData{"FaceTooManySlots", " 0\nPUR\n 1 5\n 1 2 3 4 5\n 1.\n", 1},
                      BadData{"PoiGroupOutside", " 0\nPOI\n 1\n 1 2 0. -1.\n", 1},
                      BadData{"PoiTooManyGroups", " 0\nPOI\n 1\n 2 1 1 0. -1.\n", 1},
                      BadData{"DvuGroupNegative", " 0\nDVU\n 1 -1 2.\n", 1},
                      BadData{"HeaderMissing", "", 1},
                      BadData{"PendingType", " 0\nSIG\n", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CharModule, SolGeneratedSeriesFollowTheStepSign) {
    struct Row {
        int id, if_, ipas;
        std::vector<int> nodes;
    };
    codl = {2, 30, 1, 30};
    model::kdlnc.deallocate();
    model::kdlnc.allocate(31);
    for (int n = 1; n <= 31; ++n) model::kdlnc(n) = n - 1;
    const Row rows[] = {{10, 20, 5, {10, 15, 20}}, {10, 22, 5, {10, 15, 20}}, {20, 10, -5, {20, 15, 10}},
                        {20, 10, 5, {}}};
    for (const Row &r : rows) {
        std::string values;
        for (std::size_t i = 0; i < r.nodes.size(); ++i) values += " " + std::to_string(i + 1) + ".";
        data(" 0\nSOL\n 0\n 1\n " + std::to_string(r.id) + " " + std::to_string(r.if_) + " " +
             std::to_string(r.ipas) + "\n 1\n" + values + "\n 0\n");
        char_m::allocate_all();
        typex.value = 0;
        esexe.mexe = 0;
        std::string line;
        io_read_line(20, line); // the header, read by blchar in a run
        io_read_line(20, line); // SOL
        solcha();
        std::vector<int> hit;
        for (int n = 1; n <= 30; ++n)
            if (char_m::vfg(n) != 0.0) hit.push_back(n);
        std::vector<int> sorted = r.nodes;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(hit, sorted) << r.id << " " << r.if_ << " " << r.ipas;
        for (std::size_t i = 0; i < r.nodes.size(); ++i) EXPECT_EQ(char_m::vfg(r.nodes[i]), double(i + 1));
        char_m::release_all();
    }
}

TEST_F(CharModule, UniformPrintPutsThreeNodesALineForOneDofPerNode) {
    codl = {2, 4, 1, 4};
    model::kdlnc = {0, 1, 2, 3, 4};
    FArray<double> v = {1, 2, 3, 4};
    pr2mb(model::kdlnc, v.view());
    const std::string list = listing();
    EXPECT_NE(list.find("          1    1.00000E+00              2    2.00000E+00              3    3.00000E+00"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("\n          4    4.00000E+00\n"), std::string::npos) << list;
}

TEST_F(CharModule, ExtvfeSkipsAnEmptySlotAndCalochAnEmptyConnectivitySlot) {
    forep.nnfac = 3;
    FArray<int32_t> face = {2, 0, 3};
    FArray<double> forces(30), out(4);
    for (int k = 1; k <= 30; ++k) forces(k) = k;
    extvfe(forces.view(), model::kdlnc, face.view(), out.view(), 10);
    EXPECT_EQ(out(1), 1.0);
    EXPECT_EQ(out(2), 2.0);
    EXPECT_EQ(out(3), 11.0);
    EXPECT_EQ(out(4), 12.0);
    model::knte = {1, 0, 5, 4, 2, 3, 6, 5};
    FArray<int32_t> kloce(8);
    int32_t ndle = 0;
    caloch(model::knte, model::kpnte, 1, model::kdlnc, kloce.view(), "MBQ4    ", ndle);
    EXPECT_EQ(ndle, 6);
    EXPECT_EQ(kloce(3), 9);
    EXPECT_EQ(kloce(6), 8);
}



TEST_F(CharModule, VolumeFlowTakesTheLastPairOfAGroupAndTheCodeOfItsKeyword) {
    // Two groups in the mesh, both elements in group 1.  Two pairs for
    // group 1: the later rate (5) wins.
    elem.ngrpe = 2;
    model::kprop.deallocate();
    model::kprop.allocate(2 * elem.ncg);
    model::vprop.deallocate();
    model::vprop.allocate(2 * (elem.ncm + elem.nprel));
    model::vprop(2) = 1.0e4;
    char_m::element_routine = flux_family;
    data(" 0\nDVU\n 2 1 3. 1 5.\n");
    blchar();
    const auto v = reals(records(24)[0], 12);
    EXPECT_EQ(v[0], 5.0);   // element 1, first dof of node 1
    EXPECT_EQ(v[2], 5.0);   // element 2, first dof of node 2
    EXPECT_EQ(rgdt.icod, 81);
    // DVS naming group 0 only: the elements get a rate 0 and code 82.
    data(" 0\nDVS\n 1 0 7.\n");
    blchar();
    EXPECT_EQ(reals(records(24)[1], 12)[0], 100.0);
    EXPECT_EQ(rgdt.icod, 82);
}

TEST_F(CharModule, HydrostaticPressureComesFromEachNodesOwnHeight) {
    // Left edge 4 -> 1 of element 1 (counter-clockwise: outward -x), free
    // surface at y = 2, water weight 10, direction (0, 1, 0): p(4) = 10,
    // p(1) = 20; the linear edge gives node 1 (2 p1 + p4) / 6 and node 4
    // (p1 + 2 p4) / 6, along -x.
    data(" 0\nPHS\n 1 2\n 4 1\n 2. 10. 0. 1. 0.\n");
    blchar();
    const auto v = reals(records(24)[0], 12);
    EXPECT_NEAR(v[0], -50.0 / 6.0, 1e-12);
    EXPECT_NEAR(v[6], -40.0 / 6.0, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);
}

TEST_F(CharModule, SurfaceForcesShearAndLookAheadEdgeCases) {
    // FOS on the bottom edge 1 -> 2: (3, -4) at both nodes, length 1.
    // POI as the last record of the file ends the case without weight.
    data(" 7\nFOS\n 1 2\n 1 2\n 3. -4. 3. -4.\nPOI");
    blchar();
    const auto v = reals(records(24)[0], 12);
    EXPECT_NEAR(v[0], 1.5, 1e-12);
    EXPECT_NEAR(v[1], -2.0, 1e-12);
    EXPECT_NEAR(v[3], -2.0, 1e-12);
    EXPECT_EQ(sumo.body, 0);
    EXPECT_EQ(esexe.mexe, 4);
    // OUR needs a Fourier or diffusion model.
    data(" 0\nOUR\n");
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    EXPECT_NE(screen().find(" ---> OUR"), std::string::npos);
    EXPECT_NE(status_file().find("408"), std::string::npos);
}

TEST(BeamComponents, TransverseComponentsInPlaneAndSpace) {
    FArray<int32_t> knte = {1, 2}, kpnte = {1, 3};
    FArray<double> plane = {0, 0, 3, 0};
    FArray<double> material(3), section(13);
    double t1 = 0, t2 = 0;
    calgpc(knte, kpnte, 1, plane, material.view(), section.view(), 2, 0.0, 5.0, 0.0, t1, t2);
    EXPECT_DOUBLE_EQ(t1, -5.0);
    EXPECT_DOUBLE_EQ(t2, 0.0);
    // 3D beam along x, reference vector along y (and a version tilted
    // towards the axis, which gives the same axes).
    FArray<double> space = {0, 0, 0, 2, 0, 0};
    for (double axial : {0.0, 0.7}) {
        section(11) = axial;
        section(12) = 1.0;
        section(13) = 0.0;
        calgpc(knte, kpnte, 1, space, material.view(), section.view(), 3, 1.0, 2.0, 3.0, t1, t2);
        EXPECT_DOUBLE_EQ(t1, 3.0);
        EXPECT_DOUBLE_EQ(t2, 2.0);
    }
}

// A reference vector along the beam leaves no transverse axes: the run
// stops with the beam's message, which lists what is left of the vector.
TEST_F(CharModule, BeamComponentsRefuseAReferenceAlongTheBeam) {
    FArray<int32_t> knte = {1, 2}, kpnte = {1, 3};
    FArray<double> space = {0, 0, 0, 2, 0, 0}, material(3), section(13);
    section(11) = -3.0;
    double t1 = 0, t2 = 0;
    EXPECT_EQ(exit_status_of([&] {
                  calgpc(knte, kpnte, 1, space, material.view(), section.view(), 3, 1.0, 2.0, 3.0, t1, t2);
              }),
              1);
    EXPECT_NE(screen().find("Premier axe d'inertie ( 0.00000E+00 0.00000E+00 0.00000E+00) confondu avec"),
              std::string::npos)
        << screen();
}

TEST_F(CharModule, DeferredEffectsScaleTheStressChangeAndEnterTheInitialStresses) {
    // Uniform states: -100 in the reference file, -150 in the current one.
    for (const auto &[name, value] : {std::pair{"ref.rsv4", -100.0f}, std::pair{"cur.rsv4", -150.0f}})
        testing::Rsv4Fixture(name).file_header().set("LoadingCase", 1).block(
            "ElementsByGroup", "2D Stress tensor", 1, 2, 4, std::vector<float>(32, value));
    fadres.values_per_rec = 250;
    struct Row {
        double vyng1, vnu1, expected;
    };
    // E = 1e4, nu = 0.  E1 = E / 2, nu1 = nu: A = 1, B = 0, the result is
    // the change itself (-50); E1 = E: nothing.
    for (const Row &r : {Row{5000.0, 0.0, -50.0}, Row{1.0e4, 0.0, 0.0}}) {
        data(" 0\nEFD\n 1\nref.rsv4\ncur.rsv4\n 1\n 1 " + std::to_string(r.vyng1) + " " +
             std::to_string(r.vnu1) + "\n");
        ASSERT_EQ(exit_status_of([] { blchar(); }), -1) << screen();
    }
    const auto load = records(24);
    ASSERT_EQ(load.size(), 4u);
    EXPECT_EQ(load[0].back(), 1); // the stress flag
    ASSERT_EQ(load[1].size(), 8u * 2 * 16);
    for (double x : reals(load[1], 32)) EXPECT_DOUBLE_EQ(x, -50.0);
    for (double x : reals(load[3], 32)) EXPECT_DOUBLE_EQ(x, 0.0);
}

TEST_F(CharModule, DeferredEffectsRefuseAnElementWithMoreValuesThanItsSlot) {
    // Element 1 gets a fifth node: 5 slots of 4 components are 20 values,
    // more than the 16 (NSIG) of its slot in the stress tables; written,
    // the last four would land on element 2's.
    model::knte = {1, 2, 5, 4, 3, 2, 3, 6, 5};
    model::kpnte = {1, 6, 10};
    for (const auto &[name, value] : {std::pair{"ref.rsv4", -100.0f}, std::pair{"cur.rsv4", -150.0f}})
        testing::Rsv4Fixture(name).file_header().set("LoadingCase", 1).block(
            "ElementsByGroup", "2D Stress tensor", 1, 2, 4, std::vector<float>(32, value));
    fadres.values_per_rec = 250;
    data(" 0\nEFD\n 1\nref.rsv4\ncur.rsv4\n 1\n 1 5000. 0.\n");
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    EXPECT_NE(listing().find(" **** ELEMENT = 1 incorrect value ****"), std::string::npos) << listing();
    EXPECT_TRUE(records(24).empty());
}

TEST_F(CharModule, DeconfinementFromAGeostaticStateReversesWithTheGroupSign) {
    cont.ncomp = 4;
    // One layer up to y = 1 of weight 10, K0 = 0.5: on the bottom edge
    // (2, 3) of element 2, sigma_yy = -10.  The face runs with its element,
    // so KG = 1 gives s = -1 and KG = -1 the opposite forces.
    double totals[2] = {};
    int c = 0;
    for (const char *kg : {"1", "-1"}) {
        data(std::string(" 0\nLAM\n 1 2\n 2 3\n 1 ") + kg + "\n 0\n 1\n 1. 10. 0.5 0.5\n 0\n");
        blchar();
        const auto load = records(24);
        const auto v = reals(load[load.size() - 2], 12);
        EXPECT_EQ(load[load.size() - 2].back(), 1); // geostatic stresses join the case
        double x = 0.0;
        for (int n = 0; n < 6; ++n) {
            totals[c] += v[2 * n + 1];
            x += v[2 * n];
        }
        EXPECT_NEAR(x, 0.0, 1e-12);
        EXPECT_NEAR(std::fabs(totals[c]), 10.0, 1e-12);
        EXPECT_NEAR(reals(load.back(), 32)[1], -10.0, 1e-12); // yy at node 1 of element 1
        ++c;
    }
    EXPECT_NEAR(totals[0], -totals[1], 1e-12);
}

TEST_F(CharModule, DeconfinementByWaterAloneAndRefusedFaces) {
    // No stress state; heads H0 = 3 over y: p = (3 - y) 10 > 0 at every
    // node: the edge (2, 3) at y = 0 carries 30 in magnitude.
    data(" 0\nLAM\n 1 2\n 2 3\n 1 1\n -1\nFD\n 0. 1. 0.\n 10.\n 2\n 3.\n");
    blchar();
    const auto v = reals(records(24)[0], 12);
    EXPECT_NEAR(std::fabs(v[3] + v[5]), 30.0, 1e-12);
    // A 2D face of four nodes is refused at any MEXE.
    data(" 0\nLAM\n 1 4\n 1 2 5 4\n 0\n -1\n");
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    EXPECT_NE(screen().find("non implementes dans LAM"), std::string::npos);
}

TEST_F(CharModule, GeostaticStressesFollowTheLayerOfTheCentroid) {
    cont.ncomp = 4;
    FArray<double> sig8(32);
    FArray<float> sig4(32);
    FArray<int32_t> groups(1);
    // One layer: HSUP 10, PV 20, CPL1 = CPL2 = 0.5.
    data(" 1\n 10. 20. 0.5 0.5\n 0\n");
    geosta(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, sig8.view(),
           sig4.view(), groups, 1);
    // Element 1, nodes 1 2 5 4: heights 0, 0, 1, 1.
    const double node1[4] = {-100, -200, 0, -100}, node5[4] = {-90, -180, 0, -90};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(sig8(1 + k), node1[k]);
        EXPECT_DOUBLE_EQ(sig8(9 + k), node5[k]);
        EXPECT_FLOAT_EQ(sig4(9 + k), static_cast<float>(node5[k]));
    }
    // Two layers (limits 0.5 and 10, weights 18 and 20): the centroid (0.5)
    // lies on the first limit, so every node takes layer 2; NGA -1 then
    // zeroes the 8-byte table only.
    data(" 2\n 0.5 18. 0.5 0.5 10. 20. 0.5 0.5\n -1\n");
    geosta(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, sig8.view(),
           sig4.view(), groups, 1);
    EXPECT_FLOAT_EQ(sig4(2), -200.0f);
    EXPECT_EQ(sig8(2), 0.0);
    // One cancelled group, printed with its label at MEXE 2: its stresses are
    // zeroed.
    esexe.mexe = 2;
    data(" 1\n 10. 20. 0.5 0.5\n 1\n 1\n");
    geosta(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, sig8.view(),
           sig4.view(), groups, 1);
    esexe.mexe = 0;
    EXPECT_EQ(sig8(1), 0.0);
    EXPECT_NE(listing().find("          NUMBERS of these element GROUPS ........... =             1"), std::string::npos)
        << listing();
    // Layers top-down stop with message 801; more than 100 with 800.
    data(" 2\n 10. 20. 0.5 0.5 5. 18. 0.5 0.5\n 0\n");
    EXPECT_EQ(exit_status_of([&] {
                  geosta(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
                         sig8.view(), sig4.view(), groups, 1);
              }),
              1);
    EXPECT_NE(status_file().find("801"), std::string::npos);
}

// The hexahedron of the load fixture, with the load arrays of the module.
class HexahedronLoads : public testing::Hexahedron20 {
  protected:
    void SetUp() override {
        Hexahedron20::SetUp();
        char_m::allocate_all();
    }
    void TearDown() override {
        char_m::release_all();
        Hexahedron20::TearDown();
    }
    double vertical(int n) { return char_m::vfg(3 * n); }
};

TEST_F(HexahedronLoads, FootprintCoveringTheTopFaceGivesCornerAndMidSideShares) {
    // PRES 3 over F = 4: corners -1/12 and mid-side nodes 1/3 of 12.
    data(" 2. 3. 4. 4. 1 1\n 1. 1. 0.\n");
    pnccha();
    for (int n : {5, 6, 7, 8}) EXPECT_NEAR(vertical(n), -1.0, 1e-12) << n;
    for (int n : {17, 18, 19, 20}) EXPECT_NEAR(vertical(n), 4.0, 1e-12) << n;
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(vertical(n), 0.0);
}

TEST_F(HexahedronLoads, FootprintsInsideStraddlingOrAwayAddPressureTimesTheirArea) {
    struct Row {
        const char *data;
        double total;
    };
    // Inside the face; half outside the mesh; rotated by 45 degrees inside;
    // disjoint; touching one corner only.
    const Row rows[] = {{" 2. 3. 1. 1. 1 1\n 1. 1. 0.\n", 3.0},
                        {" 2. 3. 1. 1. 1 1\n 2. 1. 0.\n", 1.5},
                        {" 2. 2. 1. 1. 1 1\n 1. 1. 0.7853981633974483\n", 2.0},
                        {" 2. 3. 1. 1. 1 1\n 5. 5. 0.\n", 0.0},
                        {" 2. 3. 1. 1. 1 1\n 2.5 2.5 0.\n", 0.0}};
    for (const Row &r : rows) {
        char_m::vfg.fill(0.0);
        data(r.data);
        pnccha();
        double total = 0.0;
        for (int n = 1; n <= 20; ++n) total += vertical(n);
        EXPECT_NEAR(total, r.total, 1e-12) << r.data;
    }
}

// The top face's nodes lie 1e-10 above a plane ZREF just below them: no
// face is on the plane, and the footprint, which would load nothing, is
// refused.
TEST_F(HexahedronLoads, FootprintOnAPlaneJustBelowTheFaceIsRefused) {
    data(" 1.9999999999 3. 4. 4. 1 1\n 1. 1. 0.\n");
    EXPECT_EQ(exit_status_of([] { pnccha(); }), 1);
    EXPECT_NE(listing().find(" **** PNC: no face of a 20-node hexahedron lies on the plane ZREF = 1.999999999900000E+00 ****"),
              std::string::npos)
        << listing();
    EXPECT_EQ(status_file().substr(0, 5), " 1001");
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(vertical(n), 0.0);
}

TEST_F(HexahedronLoads, UniformPressureOnTheEightNodeTopFaceSumsToPressureTimesArea) {
    data(" 1 8\n 5 6 7 8 17 18 19 20\n 1.5\n");
    precha(1, "PUR ");
    EXPECT_EQ(char_m::knum(9), 8); // the face kind code
    double total = 0.0;
    for (int n = 1; n <= 20; ++n) {
        total += vertical(n);
        EXPECT_NEAR(char_m::vfg(3 * n - 2), 0.0, 1e-12);
    }
    EXPECT_NEAR(total, 6.0, 1e-10);
    EXPECT_NEAR(vertical(5), -0.5, 1e-10);
    EXPECT_NEAR(vertical(17), 2.0, 1e-10);
}

TEST_F(HexahedronLoads, AnAbsentMidSideNodeMakesCode99AndAFiveNodeFaceStops) {
    data(" 1 8\n 5 6 7 8 17 -1 19 20\n 1.5\n");
    precha(1, "PUR ");
    EXPECT_EQ(char_m::knum(9), 99);
    EXPECT_EQ(char_m::knum(6), 0);
    double total = 0.0;
    for (int n = 1; n <= 20; ++n) total += vertical(n);
    EXPECT_NEAR(total, 6.0, 1e-10);
    data(" 1 5\n 5 6 7 8 17\n 1.5\n");
    EXPECT_EQ(exit_status_of([] { precha(1, "PUR "); }), 1);
}

} // namespace
} // namespace voran
