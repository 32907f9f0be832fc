// Load type SIG, thermal options of solid elements (2 and 20) and the shell
// options (21 and 22), on the two squares of the load fixture: stresses
// against the closed forms of restrained expansion and of the shell
// formulas, the temperature sources, the restart file and the data checks.
#include "model/char.hpp"

#include "kernel/fortio/units.hpp"
#include "records/modules.hpp"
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

void no_element_work(ElementCall &) {}

// Two squares in one isotropic group (IMOD 1) of E = 1e4, nu = 0.25; ICAL 0
// runs, the stresses read back from the load-case file.
class ThermalStresses : public testing::TwoSquares {
  protected:
    void SetUp() override {
        TwoSquares::SetUp();
        char_m::element_routine = no_element_work;
        fadres.values_per_rec = 250;
        model::kprop(1) = 1;
        model::vprop(3) = 0.25;
    }
    // Point vector p (0-based) of the element stress array.
    static std::vector<double> point(const std::vector<double> &sig, int p, int n = 4) {
        return std::vector<double>(sig.begin() + 4 * p, sig.begin() + 4 * p + n);
    }
};

// sigma = -E C dT / (1 - 2 nu) on the normal components: 1e4 x 1e-5 x 20
// / 0.5 = -4 for a rise of 20; in plane stress (sigma_zz = 0, the plate
// free across its thickness) -E C dT / (1 - nu) = -8/3 on xx and yy.
constexpr double kRestrained = -4.0, kRestrainedPlaneStress = -8.0 / 3.0;

TEST_F(ThermalStresses, RestrainedExpansionOfAnIsotropicGroup) {
    struct Row {
        int inat;
        double normal, fourth;
    };
    for (const Row &r : {Row{1, kRestrained, kRestrained}, Row{2, kRestrained, kRestrained},
                         Row{3, kRestrainedPlaneStress, 0.0}, Row{4, kRestrained, 0.0}}) {
        model::kprop(2) = r.inat;
        ASSERT_EQ(run(" 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 1.E-5\n"), -1) << screen();
        const std::vector<double> sig = stresses();
        // xx, yy, xy, zz at every node (zz 0 in plane stress, xy and zz 0
        // for another problem kind).
        for (int p = 0; p < 8; ++p) {
            const std::vector<double> v = point(sig, p);
            EXPECT_NEAR(v[0], r.normal, 1e-12) << r.inat;
            EXPECT_NEAR(v[1], r.normal, 1e-12);
            EXPECT_EQ(v[2], 0.0);
            EXPECT_NEAR(v[3], r.fourth, 1e-12) << r.inat;
        }
    }
}

// A toolbox group (elastic law 0) with imposed strain 31: both options
// store the group number and lay the group out before they ask for its
// matrix (its zone data are found through the layout; the zone, a disc
// away from every node, leaves it).
TEST_F(ThermalStresses, ToolboxGroupsAreLaidOutBeforeTheirMatrix) {
    const char *options[] = {" 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 1.E-5\n",
                             " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 1\n 1\n 1.E-5\n 0\n"};
    for (const char *data : options) {
        model::kprop(1) = 10000;
        model::kprop(3) = 0;
        model::kprop(19) = 31;
        model::kprop(elem.ncg - 2) = 0;
        const double defi[9] = {0, 0, 0, 0, 0, 5.0, 5.0, 1.0, 0.5};
        for (int k = 0; k < 9; ++k) model::vprop(4 + k) = defi[k];
        ASSERT_EQ(run(data), -1) << screen();
        EXPECT_EQ(model::kprop(elem.ncg - 2), 1);
        const std::vector<double> sig = stresses();
        for (int p = 0; p < 8; ++p) {
            const std::vector<double> v = point(sig, p);
            EXPECT_NEAR(v[0], kRestrained, 1e-12) << data;
            EXPECT_NEAR(v[3], kRestrained, 1e-12) << data;
        }
    }
}

// A plane toolbox group of transversely isotropic elasticity (law 2: E1 =
// 1e4 in the plane of isotropy, E2 = 5e3 along the axis, nu1 = 0.25, nu2 =
// 0.2, G = 3e3) whose material axis 1 lies at 30 degrees from x, the axis
// of orthotropy in the plane: the restrained strain eps0 = -C dT = -2e-4 on
// xx, yy and zz gives a on axis 1, b on axis 2.  In plane strain, from the
// compliance S11 = S33 = 1/E1, S22 = 1/E2, S12 = S23 = -nu2/E2, S13 =
// -nu1/E1: a = eps0 (1 + nu2) / ((1 - nu1)/E1 - 2 nu2^2/E2), b = E2 eps0 +
// 2 nu2 a, and zz = a.  In plane stress (zz = 0) from the plane compliance
// a/E1 - nu2 b/E2 = eps0, -nu2 a/E2 + b/E2 = eps0: a = eps0 (1 + nu2) /
// (1/E1 - nu2^2/E2), b = E2 eps0 + nu2 a.  Turned by 30 degrees, xx = a c^2
// + b s^2, yy = a s^2 + b c^2, xy = (a - b) c s.  Both options.
TEST_F(ThermalStresses, OrientedPlaneGroupKeepsItsAxisInThePlane) {
    const double e1 = 1e4, e2 = 5e3, nu1 = 0.25, nu2 = 0.2, eps0 = -2e-4;
    const double c = std::cos(30 * 0.017453292519943295), s = std::sin(30 * 0.017453292519943295);
    for (int inat : {1, 3}) {
        const double a = inat == 1 ? eps0 * (1 + nu2) / ((1 - nu1) / e1 - 2 * nu2 * nu2 / e2)
                                   : eps0 * (1 + nu2) / (1 / e1 - nu2 * nu2 / e2);
        const double b = e2 * eps0 + (inat == 1 ? 2 : 1) * nu2 * a;
        const double want[4] = {a * c * c + b * s * s, a * s * s + b * c * c, (a - b) * c * s, inat == 1 ? a : 0.0};
        for (const char *data : {" 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 1.E-5\n",
                                 " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 1\n 1\n 1.E-5\n 0\n"}) {
            model::kprop(1) = 10000;
            model::kprop(2) = inat;
            model::kprop(3) = 2;
            model::kprop(elem.ncg - 2) = 0;
            const double elas[6] = {e1, e2, nu1, nu2, 3e3, 30.0};
            for (int k = 0; k < 6; ++k) model::vprop(2 + k) = elas[k];
            ASSERT_EQ(run(data), -1) << screen();
            const std::vector<double> sig = stresses();
            for (int p = 0; p < 8; ++p)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(point(sig, p)[size_t(k)], want[k], 1e-12) << inat << data << p << k;
        }
    }
}

// The imposed-strain zone 31 of a plane toolbox group is the disc of centre
// (Q6, Q7) = (2, 1) and radius Q8 = 0.5 (factor Q9 = 0.5): the stress point
// at node 6 (2, 1), the third of element 2, lies in it and gets half the
// restrained stress; every other node the whole.
TEST_F(ThermalStresses, PlaneZoneIsADiscAroundTheNodes) {
    for (const char *data : {" 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 1.E-5\n",
                             " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 1\n 1\n 1.E-5\n 0\n"}) {
        model::kprop(1) = 10000;
        model::kprop(3) = 0;
        model::kprop(19) = 31;
        model::kprop(elem.ncg - 2) = 0;
        const double defi[9] = {0, 0, 0, 0, 0, 2.0, 1.0, 0.5, 0.5};
        for (int k = 0; k < 9; ++k) model::vprop(4 + k) = defi[k];
        ASSERT_EQ(run(data), -1) << screen();
        const std::vector<double> sig = stresses();
        for (int p = 0; p < 8; ++p) {
            const double factor = p == 6 ? 0.5 : 1.0;
            EXPECT_NEAR(point(sig, p)[0], factor * kRestrained, 1e-12) << data << p;
            EXPECT_NEAR(point(sig, p)[3], factor * kRestrained, 1e-12) << data << p;
        }
    }
}

TEST_F(ThermalStresses, TemperaturesAtTheReferenceGiveNoStress) {
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 2\n 0\n 6*20.\n 20. 1.E-5\n"), -1);
    for (double v : stresses()) EXPECT_EQ(v, 0.0);
}

TEST_F(ThermalStresses, AGroupWithoutCoefficientIsNotExamined) {
    model::ktype = {"ZZQ4    ", "ZZQ4    "};
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 0.\n"), -1) << listing();
    for (double v : stresses()) EXPECT_EQ(v, 0.0);
}

TEST_F(ThermalStresses, TemperaturesOfABinaryFileNodeByNode) {
    binary_file("temp.bin", {10, 20, 30, 40, 50, 60});
    esexe.mexe = 2;
    ASSERT_EQ(run(" 2\nSIG\n 0 0\n 2\n 1\ntemp.bin\n 0. 1.E-5\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    const int nodes[8] = {1, 2, 5, 4, 2, 3, 6, 5};
    for (int p = 0; p < 8; ++p) EXPECT_NEAR(point(sig, p)[0], -0.2 * 10.0 * nodes[p], 1e-12) << p;
    EXPECT_NE(listing().find("READING TEMPERATURES from binary file temp.bin"), std::string::npos) << listing();
}

TEST_F(ThermalStresses, ABinaryFileShorterThanTheNodesIsRefused) {
    binary_file("temp.bin", {10, 20, 30, 40, 50});
    EXPECT_EQ(run(" 0\nSIG\n 0 0\n 2\n 1\ntemp.bin\n 0. 1.E-5\n"), 1);
    EXPECT_NE(listing().find(" **** temp.bin is not valid or empty ****"), std::string::npos) << listing();
    EXPECT_EQ(status_file().substr(0, 5), "  400");
}

TEST_F(ThermalStresses, TemperaturesOfAnotherStudyAtAStepOrATime) {
    testing::Rsv4Fixture f("temp.rsv4");
    f.file_header("DTLI");
    for (int s = 0; s < 2; ++s)
        f.set("TimeStep", s, s == 0 ? 0.0f : 10.0f)
            .block("NodesByGroup", "Temperature", 1, 6, 0, std::vector<float>(6, s == 0 ? 10.0f : 30.0f));
    f.close();
    struct Row {
        const char *source;
        double expected;
    };
    // Step 2 (30 degrees) and time 5 (20 degrees), reference 10.
    for (const Row &r : {Row{" 2\n 2\ntemp.rsv4\n", kRestrained}, Row{" 3\n 5.\ntemp.rsv4\n", kRestrained / 2}}) {
        ASSERT_EQ(run(std::string(" 0\nSIG\n 0 0\n 2\n") + r.source + " 10. 1.E-5\n"), -1) << screen();
        for (int p = 0; p < 8; ++p) EXPECT_NEAR(point(stresses(), p)[0], r.expected, 1e-12);
    }
}

TEST_F(ThermalStresses, ListedCoefficientsTheLastOneOfAGroupApplies) {
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 2\n 1 1\n 3.E-5 1.E-5\n 0\n"), -1) << screen();
    for (int p = 0; p < 8; ++p) EXPECT_NEAR(point(stresses(), p)[1], kRestrained, 1e-12);
    EXPECT_EQ(plas.npg, pint.npg_max);
}

// A restart file whose state holds `stored` of its n values, 0.5 i.
void restart_file(const std::string &name, int32_t l, int32_t k, int32_t n, int32_t stored) {
    std::vector<double> values;
    for (int i = 0; i < stored; ++i) values.push_back(0.5 * i);
    testing::write_restart_file(name, l, k, n, values);
}

constexpr const char *kOption20WithRestart = " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 1\n 1\n 1.E-5\n 1\nrestart.file\n";

TEST_F(ThermalStresses, ElementStatesOfARestartFile) {
    restart_file("restart.file", 6, 1, 6, 6);
    esexe.mexe = 1;
    ASSERT_EQ(run(kOption20WithRestart), -1) << screen();
    for (int p = 0; p < 8; ++p) EXPECT_NEAR(point(stresses(), p)[0], kRestrained, 1e-12);
    EXPECT_NE(screen().find(" >>> Gathering other data from restart filerestart.file"), std::string::npos) << screen();
}

// A toolbox group of the Cam-Clay type (NELAS 3) takes E and nu from the
// elastic internal variables of its first point in the elements' state
// values: E = 2e4, nu = 0.25 doubles the restrained stress.
TEST_F(ThermalStresses, StressDependentToolboxModuliFromARestartFile) {
    model::kprop(1) = 10000;
    model::kprop(3) = 3;
    plas.imet = 0;
    pint.npg_max = 4;
    // The variables follow the two stress blocks of the state (2 NSIG
    // values), variable k of point 1 at 2 NSIG + 1 + 4 (k - 1).
    const int nv = 40, first = 2 * cont.nsig + 1;
    std::vector<double> values(2 * nv, 0.0);
    for (int e = 0; e < 2; ++e) {
        values[size_t(e * nv + first - 1)] = 2.0e4;
        values[size_t(e * nv + first + 3)] = 0.25;
    }
    testing::write_restart_file("restart.file", 2 * nv, 1, 2 * nv, values);
    ASSERT_EQ(run(kOption20WithRestart), -1) << screen();
    for (int p = 0; p < 8; ++p) {
        EXPECT_NEAR(point(stresses(), p)[0], 2.0 * kRestrained, 1e-12) << p;
        EXPECT_NEAR(point(stresses(), p)[3], 2.0 * kRestrained, 1e-12) << p;
    }
}

struct BadRestart {
    const char *name;
    int32_t l, k, n, stored;
    const char *text; // on the listing, or on the error output for a plain stop
    int code;         // 9999 for the plain stop
};

class BadRestartFiles : public ThermalStresses, public ::testing::WithParamInterface<BadRestart> {};

TEST_P(BadRestartFiles, Stop) {
    const BadRestart &c = GetParam();
    restart_file("restart.file", c.l, c.k, c.n, c.stored);
    EXPECT_EQ(run(kOption20WithRestart), 1);
    const std::string where = c.code == 9999 ? errors() : listing();
    EXPECT_NE(where.find(c.text), std::string::npos) << where;
    EXPECT_EQ(status_file().substr(0, 5), fformat1("(I5)", c.code));
}

INSTANTIATE_TEST_SUITE_P(
    Sig, BadRestartFiles,
    ::testing::Values(
        // Five values do not share out over two elements.
        BadRestart{"StateOfAnotherModel", 5, 1, 5, 5, "The restart file restart.file is not valid", 400},
        BadRestart{"StateShorterThanItsCount", 6, 1, 6, 3, "The restart file restart.file is not valid", 400},
        BadRestart{"StateLongerThanTheCountedRoom", 4, 1, 6, 6, "The restart file restart.file is not valid", 400},
        BadRestart{"PagedBuffer", 6, 2, 6, 6, "STOP ERREUR / SUBROUTINE RELIMD", 9999}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ThermalStresses, ATruncatedRestartFileIsRefused) {
    write_file("restart.file", "");
    EXPECT_EQ(run(kOption20WithRestart), 1);
    EXPECT_NE(listing().find("The restart file restart.file is not valid"), std::string::npos) << listing();
}

TEST_F(ThermalStresses, AnElasticityTheOptionCannotLoadEndsTheRun) {
    model::kprop(1) = 8; // class 4
    EXPECT_EQ(run(" 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 1.E-5\n"), 1);
    const std::string s = screen();
    for (const char *line : {"OPTION SIG / IOPT = 2", "Group number 1", "Load due to thermal expansion is not available",
                             "for the elastic model of the group of elements"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
    EXPECT_NE(listing().find("          OPTION SIG / IOPT = 2"), std::string::npos);
}

class ThermalStops : public ThermalStresses, public ::testing::WithParamInterface<LoadStop> {};

TEST_P(ThermalStops, StopWithAMessage) {
    expect_stop(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Sig, ThermalStops,
    ::testing::Values(
        LoadStop{"TemperatureSourceOutOfRange", " 0\nSIG\n 0 0\n 2\n 4\n", " **** M2 = 4 incorrect value ****", 1001},
        LoadStop{"TemperaturesMissing", " 0\nSIG\n 0 0\n 2\n 0\n 1. 2.\n", "VT(I),I=1,NNT", 1000},
        LoadStop{"ListedGroupAboveNgrpe", " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 1\n 2\n 1.E-5\n 0\n",
                    " **** KGC = 2 incorrect value ****", 1001},
        LoadStop{"ListedCountNegative", " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n -1\n",
                    " **** NGC = -1 incorrect value ****", 1001},
        LoadStop{"ConsolidationElementInOption20", " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 1\n 1\n 1.E-5\n 0\n",
                    "IFAM >2 : INPUT DATA SEEMS INCORRECT", 447,
                    [] { model::ktype = {"CBQ4    ", "CBQ4    "}; }},
        LoadStop{"StressDependentModuliWithoutRestartFile",
                    " 0\nSIG\n 0 0\n 20\n 0\n 6*30.\n 10.\n 1\n 1\n 1.E-5\n 0\n",
                    "IELAS=3 / moduli are to be read on a restart file", 448, [] { model::kprop(1) = 85; }},
        LoadStop{"DamageFamily", " 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 1.E-5\n", "not expected", 601,
                    [] { model::ktype = {"GBQ4    ", "GBQ4    "}; }},
        LoadStop{"UnknownTypeOfAGroupWithACoefficient", " 0\nSIG\n 0 0\n 2\n 0\n 6*30.\n 10. 1.E-5\n",
                    "Element type \"ZZQ4\" unkown", 600, [] { model::ktype = {"ZZQ4    ", "ZZQ4    "}; }}),
    [](const auto &info) { return std::string(info.param.name); });

// Two four-node shells (family 5) in groups 1 and 2 on the nodes of the
// squares: E = 1e4, nu = 0.25, thickness 0.2; point vectors of 20
// components.
class ShellStresses : public ThermalStresses {
  protected:
    void SetUp() override {
        ThermalStresses::SetUp();
        elem.ngrpe = 2;
        model::kpgre = {1, 2};
        model::ktype = {"COQ4    ", "COQ4    "};
        cont.ncomp = 20;
        cont.nsig = 80;
        model::kprop.deallocate();
        model::kprop.allocate(2 * elem.ncg);
        model::vprop.deallocate();
        model::vprop.allocate(2 * (elem.ncm + elem.nprel));
        for (int g = 0; g < 2; ++g) {
            const int64_t base = int64_t{g} * (elem.ncm + elem.nprel);
            model::vprop(base + 2) = 1.0e4;
            model::vprop(base + 3) = 0.25;
            model::vprop(base + elem.ncm + 1) = 0.2;
        }
    }
    // Component k (1-based) at point p of element e.
    static double component(const std::vector<double> &sig, int e, int p, int k) {
        return sig[static_cast<size_t>(80 * (e - 1) + 20 * p + k - 1)];
    }
};

TEST_F(ShellStresses, LinearTemperatureThroughTheThickness) {
    // Group 1: mean 30, gradient 0; group 2: mean 30, gradient 100; TZ 10,
    // C 1e-5: S = -1e4 x 1e-5 / 0.75.
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 21\n 30. 0. 30. 100.\n 10. 1.E-5 1.E-5\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    const double s = -1.0e4 * 1.0e-5 / 0.75, h = 0.2, dt = 20.0;
    for (int p = 0; p < 4; ++p) {
        for (int k : {1, 2, 7, 8}) EXPECT_NEAR(component(sig, 1, p, k), s * dt, 1e-12) << k;
        for (int k : {13, 14}) EXPECT_NEAR(component(sig, 1, p, k), s * h * dt, 1e-12);
        for (int k : {19, 20}) EXPECT_EQ(component(sig, 1, p, k), 0.0);
        for (int k : {1, 2}) EXPECT_NEAR(component(sig, 2, p, k), s * (dt + 100.0 * h / 2), 1e-12);
        for (int k : {7, 8}) EXPECT_NEAR(component(sig, 2, p, k), s * (dt - 100.0 * h / 2), 1e-12);
        for (int k : {19, 20}) EXPECT_NEAR(component(sig, 2, p, k), s * h * h * h * 100.0 / 12, 1e-12);
        for (int k : {3, 4, 5, 6, 9, 10, 11, 12, 15, 16, 17, 18})
            EXPECT_EQ(component(sig, 1, p, k) + component(sig, 2, p, k), 0.0) << k;
    }
}

TEST_F(ShellStresses, TemperaturesOfMoreThanFiveHundredGroups) {
    // Element 2 in group 501, of mean temperature 30 and gradient 0.
    const int32_t ngrpe = 501;
    elem.ngrpe = ngrpe;
    model::kpgre = {1, ngrpe};
    model::kprop.deallocate();
    model::kprop.allocate(int64_t{ngrpe} * elem.ncg);
    model::vprop.deallocate();
    model::vprop.allocate(int64_t{ngrpe} * (elem.ncm + elem.nprel));
    const int64_t last = int64_t{ngrpe - 1} * (elem.ncm + elem.nprel);
    model::vprop(last + 2) = 1.0e4;
    model::vprop(last + 3) = 0.25;
    model::vprop(last + elem.ncm + 1) = 0.2;
    std::string pairs;
    for (int g = 1; g <= ngrpe; ++g) pairs += g == ngrpe ? " 30. 0.\n" : " 0. 0.";
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 21\n" + pairs + " 10. 500*0. 1.E-5\n"), -1) << screen();
    const std::vector<double> sig = stresses();
    const double s = -1.0e4 * 1.0e-5 / 0.75;
    for (int p = 0; p < 4; ++p) {
        EXPECT_NEAR(component(sig, 2, p, 1), s * 20.0, 1e-12);
        EXPECT_NEAR(component(sig, 2, p, 13), s * 0.2 * 20.0, 1e-12);
    }
}

TEST_F(ShellStresses, ContractionInEveryDirectionAndInOne) {
    struct Row {
        const char *records;
        double mark, dir[3];
    };
    const Row rows[] = {{" 0\n 1.E-4 2.E-4\n", 0.0, {0, 0, 0}},
                        {" 1\n 1.E-4 2.E-4\n 3. 0. 4.\n", 1.0e29, {0.6, 0, 0.8}},
                        {" 2\n 1.E-4 2.E-4\n 0. 0. 0.\n", -1.0e29, {0, 0, 0}}};
    for (const Row &r : rows) {
        ASSERT_EQ(run(std::string(" 0\nSIG\n 0 0\n 22\n 2\n 1 2\n") + r.records), -1) << screen();
        const std::vector<double> sig = stresses();
        for (int e = 1; e <= 2; ++e)
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(component(sig, e, p, 1), r.mark);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(component(sig, e, p, k + 2), r.dir[k], 1e-15);
                // -E h eps, each group its own strain.
                for (int k : {13, 14}) EXPECT_NEAR(component(sig, e, p, k), -1.0e4 * 0.2 * 1.0e-4 * e, 1e-12);
                for (int k : {5, 6, 7, 8, 19, 20}) EXPECT_EQ(component(sig, e, p, k), 0.0);
            }
    }
}

TEST_F(ShellStresses, UnlistedGroupsAndOtherFamiliesAreLeftAlone) {
    model::ktype = {"MBQ4    ", "COQ4    "};
    // Group 1 (plane solids) listed, group 2 (shells) not.
    ASSERT_EQ(run(" 0\nSIG\n 0 0\n 22\n 1\n 1\n 0\n 1.E-4\n"), -1) << screen();
    for (double v : stresses()) EXPECT_EQ(v, 0.0);
}

struct ShellStop {
    const char *name;
    const char *data;
    const char *line;
    int code;
    const char *second_type = "COQ4    ";
};

class ShellStops : public ShellStresses, public ::testing::WithParamInterface<ShellStop> {};

TEST_P(ShellStops, StopWithAMessage) {
    const ShellStop &c = GetParam();
    model::ktype = {"COQ4    ", c.second_type};
    EXPECT_EQ(run(c.data), 1);
    EXPECT_NE(listing().find(c.line), std::string::npos) << listing();
    EXPECT_EQ(status_file().substr(0, 5), fformat1("(I5)", c.code));
}

INSTANTIATE_TEST_SUITE_P(
    Sig, ShellStops,
    ::testing::Values(ShellStop{"ContractionKindOutOfRange", " 0\nSIG\n 0 0\n 22\n 1\n 1\n 3\n",
                                " **** IVAR = 3 incorrect value ****", 1001},
                      ShellStop{"ContractionGroupAboveNgrpe", " 0\nSIG\n 0 0\n 22\n 1\n 3\n",
                                " **** KGR = 3 incorrect value ****", 1001},
                      ShellStop{"ContractionStrainsMissing", " 0\nSIG\n 0 0\n 22\n 2\n 1 2\n 0\n 1.E-4\n",
                                "KGR(1:NGR)", 1000},
                      // A consolidation group stops the thermal option even
                      // with a coefficient of 0.
                      ShellStop{"ConsolidationGroupAnywhere", " 0\nSIG\n 0 0\n 21\n 4*0.\n 0. 0. 0.\n", "not expected",
                                601, "CBQ4    "},
                      ShellStop{"TemperaturesMissing", " 0\nSIG\n 0 0\n 21\n 30. 0.\n", "TETAM(I),GRADM(I),I=1,NG",
                                1000}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
