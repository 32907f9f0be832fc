// Group reader of the reinforced-soil families 431 to 437: the slots each
// kind of group leaves (law, geometry, behaviour and interaction blocks
// after the three lengths), what it consumes of the data file, and its
// refusals.
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class ReinforcedSoilGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    ReinforcedSoilGroups() : GroupWork(2) {}

    void mesh(const char *type, int32_t ndim, bool active = true) {
        codl.ndim = ndim;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, type);
        kprop(elem.ncg - 1) = active ? 1 : 0;
        esexe.mexe = 0;
        tvplas = Tvplas{};
        if431 = If431{31, 77};
    }
    void read() {
        GroupReaderCall c = reader_call(1);
        prl43x(c);
    }
    void expect_slots(int32_t first, const std::vector<double> &values) {
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_EQ(vprop(first + int64_t(k)), values[k]) << "slot " << first + int64_t(k);
    }
};

TEST_F(ReinforcedSoilGroups, PlaneStrainMultiphaseGroup) {
    mesh("KBQ4    ", 2);
    data("1 1 0. 1000. 0.25\n1 0.01 30. 99.\n2 1e-4 2e5 500. 0.5\n4 30. 100.\nNEXT\n");
    read();
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    expect_slots(1, {3, 3, 5, 0.0, 1000.0, 0.25, 1, 0.01, 30.0, 2, 1e-4, 2e5, 500.0, 0.5, 4, 30.0, 100.0});
    EXPECT_EQ(if431.count, 3 + 3 + 5 + 3);
    EXPECT_EQ(tvplas.extra, 6);
    EXPECT_EQ(next_data_line(), "NEXT");
    // The plane groups list their elements in the work array.
    EXPECT_EQ(ktrav(1), 1);
    EXPECT_EQ(ktrav(2), 2);
}

// A toolbox matrix: its block ends at the geometry record, its NCT is the
// first length, and the tally of its point variables starts after the six
// of the reinforced-soil model (plus the plastic indicator of method 2).
TEST_F(ReinforcedSoilGroups, PlaneStrainMultiphaseGroupWithAToolboxMatrix) {
    mesh("KBQ4    ", 2);
    data("10000 1\nELAS 0 1000. 0.25\n1 0.01 30. 99.\n2 1e-4 2e5 500. 0.5\n4 30. 100.\nNEXT\n");
    read();
    EXPECT_EQ(kprop(1), 10000);
    EXPECT_EQ(kprop(3), 0);
    expect_slots(1, {3, 3, 5, 0.0, 1000.0, 0.25, 1, 0.01, 30.0, 2, 1e-4, 2e5, 500.0, 0.5, 4, 30.0, 100.0});
    EXPECT_EQ(tvplas.nvar, 6 + 1);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(ReinforcedSoilGroups, PlaneStressKeepsTheThicknessAndWarns) {
    mesh("KBQ4    ", 2);
    data("1 3 0. 1000. 0.25 0.5\n1 0.01 30.\n1 1e-4 2e5\n1 30.\nNEXT\n");
    read();
    EXPECT_EQ(kprop(2), 3);
    EXPECT_EQ(vprop(elem.ncm + 4), 0.5);
    expect_slots(1, {3, 3, 3});
    EXPECT_NE(screen().find("ATTENTION COMPATIBILITE TIBREX2/CONT PLANES"), std::string::npos) << screen();
    EXPECT_NE(screen().find(std::string(48, '-')), std::string::npos);
    EXPECT_EQ(next_data_line(), "NEXT");
}

struct GeometryCase {
    const char *name, *type;
    int32_t ndim;
    const char *data;
    std::vector<double> slots; // from slot 1
    int32_t inat; // integer slot 2 (the 3D solid reader leaves it)
};

class GeometryBlocks : public ReinforcedSoilGroups, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryBlocks, LeaveTheirSlots) {
    const GeometryCase &k = GetParam();
    mesh(k.type, k.ndim);
    data(std::string(k.data) + "NEXT\n");
    read();
    expect_slots(1, k.slots);
    EXPECT_EQ(kprop(2), k.inat);
    EXPECT_EQ(next_data_line(), "NEXT");
}

INSTANTIATE_TEST_SUITE_P(
    ReinforcedSoilGroups, GeometryBlocks,
    ::testing::Values(
        GeometryCase{"AxisymmetricDivergent", "KBQ4    ", 2, "1 2 0. 1000. 0.25\n3 0.01 45.\n1 1e-4 2e5\n1 30.\n",
                     {3, 3, 3, 0.0, 1000.0, 0.25, 3, 0.01, 45.0, 1, 1e-4, 2e5, 1, 30.0}, 2},
        GeometryCase{"SpaceRadial", "KTH20   ", 3, "1 0. 1000. 0.25\n2 0.01 1. 2. 3. 10. 20.\n1 1e-4 2e5\n1 30.\n",
                     {3, 7, 3, 0.0, 1000.0, 0.25, 2, 0.01, 1.0, 2.0, 3.0, 10.0, 20.0, 1, 1e-4, 2e5, 1, 30.0}, 0},
        // The line and face elements store FV as 0 after IGEOM.
        GeometryCase{"LineInPlaneStrain", "KLB3    ", 2, "1\n1 30.\n2 30. 100.\n",
                     {0, 3, 0, 1, 0.0, 30.0, 2, 30.0, 100.0}, 1},
        GeometryCase{"LineWithSpaceCounts", "KLB2    ", 2, "4\n1 10. 20.\n1 30.\n",
                     {0, 4, 0, 1, 0.0, 10.0, 20.0, 1, 30.0}, 4},
        GeometryCase{"FaceInSpace", "KSQ4    ", 3, "1 0. 90.\n1 30.\n", {0, 4, 0, 1, 0.0, 0.0, 90.0, 1, 30.0}, 4}),
    [](const ::testing::TestParamInfo<GeometryCase> &i) { return std::string(i.param.name); });

// A tip group has no law and no geometry: its interaction block begins at
// slot 4.
TEST_F(ReinforcedSoilGroups, TipGroupReadsItsInteraction) {
    mesh("KP1     ", 2);
    data("2 30. 100.\nNEXT\n");
    read();
    expect_slots(1, {0, 0, 0, 2, 30.0, 100.0});
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// A friction-bar group: the bar law first (its section in slot NCM), the
// interaction block right after the law's values.
TEST_F(ReinforcedSoilGroups, BarGroupReadsTheBarLawThenItsInteraction) {
    mesh("KRB2    ", 2);
    data("1 2.E5 1.E-3\n2 30. 100.\nNEXT\n");
    read();
    expect_slots(1, {2, 0, 0, 0.0, 2.0e5, 2, 30.0, 100.0});
    EXPECT_EQ(vprop(elem.ncm), 1.0e-3);
    EXPECT_EQ(if431.count, 5);
    EXPECT_EQ(next_data_line(), "NEXT");
    // The components per point that the bar routines use, raised when read.
    EXPECT_GE(cont.ncomp, 1);
}

// The interaction laws 11 and 12 need a volume fraction, which bars and
// beams with friction do not have; the other kinds keep them.
TEST_F(ReinforcedSoilGroups, BarsAndBeamsRefuseTheLawsOfAVolumeFraction) {
    for (const char *type : {"KRB2    ", "KWB2    "})
        for (const char *law : {"11 30. 0.1\n", "12 30. 0.1\n"}) {
            mesh(type, 2);
            data(std::string(type[1] == 'R' ? "1 2.E5 1.E-3\n" : "1 0. 2.E5 0. 1. 0. 1. 0.\n") + law);
            EXPECT_EQ(exit_status_of([&] { read(); }), 1) << type << law;
            EXPECT_NE(status_file().find("1001"), std::string::npos);
        }
}

// A beam with friction raises the components per point to 3 n.
TEST_F(ReinforcedSoilGroups, BeamGroupRaisesTheComponentsPerPoint) {
    mesh("KWB2    ", 2);
    cont.ncomp = 0;
    data("1 0. 2.E5 0. 1. 0. 1. 0.\n1 30.\n");
    read();
    EXPECT_EQ(cont.ncomp, 12); // 3 x the four nodes of the mesh's elements
}

TEST_F(ReinforcedSoilGroups, InactiveGroupReadsNoReinforcement) {
    mesh("KBQ4    ", 2, false);
    data("NEXT\n");
    read();
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(vprop(1), 0.0);
    EXPECT_EQ(vprop(2), 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(ReinforcedSoilGroups, InactiveLineGroupConsumesItsInat) {
    mesh("KLB2    ", 2, false);
    data("1\nNEXT\n");
    read();
    EXPECT_EQ(vprop(2), 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

struct Refusal {
    const char *name, *type;
    int32_t ndim;
    const char *data, *text;
    bool status_1001;
};

class Refusals : public ReinforcedSoilGroups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, StopWithTheirMessage) {
    const Refusal &k = GetParam();
    mesh(k.type, k.ndim);
    data(k.data);
    EXPECT_EQ(exit_status_of([&] { read(); }), 1);
    const std::string out = screen() + listing();
    EXPECT_NE(out.find(k.text), std::string::npos) << out;
    if (k.status_1001) {
        EXPECT_NE(status_file().find("1001"), std::string::npos) << status_file();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReinforcedSoilGroups, Refusals,
    ::testing::Values(
        Refusal{"IgeomZero", "KBQ4    ", 2, "1 1 0. 1000. 0.25\n0 0.01 30.\n",
                "ERREUR DE DONNEES GEOMETRIE RENFORCEMENT IGEOM=0", false},
        Refusal{"IgeomPastTable", "KBQ4    ", 2, "1 1 0. 1000. 0.25\n5 0.01 30.\n", "IGEOM", true},
        Refusal{"IgeomNegative", "KBQ4    ", 2, "1 1 0. 1000. 0.25\n-1 0.01 30.\n", "IGEOM", true},
        Refusal{"IgeomWithoutValuesInPlane", "KBQ4    ", 2, "1 1 0. 1000. 0.25\n3 0.01 30.\n", "IGEOM", true},
        Refusal{"IcompZero", "KBQ4    ", 2, "1 1 0. 1000. 0.25\n1 0.01 30.\n0 1. 2.\n",
                "ERREUR DE DONNEES COMPORTEMENT RENFORCEMENT ICOMP=0", false},
        Refusal{"IcompWithoutValues", "KBQ4    ", 2, "1 1 0. 1000. 0.25\n1 0.01 30.\n5 1. 2.\n", "ICOMP", true},
        Refusal{"IcompPastTable", "KBQ4    ", 2, "1 1 0. 1000. 0.25\n1 0.01 30.\n1001 1. 2.\n", "ICOMP", true},
        Refusal{"IcintZero", "KLB2    ", 2, "1\n1 30.\n0 30.\n", "ERREUR DE DONNEES COMPORTEMENT INTERACTION ICINT=0",
                false},
        Refusal{"IcintWithoutValues", "KLB2    ", 2, "1\n1 30.\n7 30.\n", "ICINT", true},
        Refusal{"IcintPastTable", "KLB2    ", 2, "1\n1 30.\n21 30.\n", "ICINT", true},
        Refusal{"LineInatPastFour", "KLB2    ", 2, "5\n", "ERREUR LECTURE INAT - GROUPE 1", false}),
    [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

TEST_F(ReinforcedSoilGroups, GroupWithoutElementsStops) {
    mesh("KBQ4    ", 2);
    kpgre(1) = kpgre(2) = 2;
    data("1 1 0. 1000. 0.25\n");
    EXPECT_EQ(exit_status_of([&] { read(); }), 1);
    EXPECT_NE(status_file().find("603"), std::string::npos) << status_file();
}

TEST_F(ReinforcedSoilGroups, BlocksPastTheRealSlotsStop) {
    mesh("KLB2    ", 2);
    const int32_t ncm = elem.ncm;
    elem.ncm = 7;
    data("1\n1 30.\n2 30. 100.\n");
    EXPECT_EQ(exit_status_of([&] { read(); }), 1);
    elem.ncm = ncm;
    EXPECT_NE(status_file().find("309"), std::string::npos) << status_file();
}

} // namespace
} // namespace voran
