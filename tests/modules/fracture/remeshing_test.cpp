// The remeshing around the crack tips: the direction measured from a tip's
// displacement (a tip that did not move, a displacement straight back, the
// four quadrants), the edge measures of the transition triangles, a crack
// that did not move left alone, the stop on two transition groups, and in
// whole runs a first meshing attempt that fails and a second that replaces
// the whole transition zone, and two attempts that fail.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/output.hpp"
#include "tests/modules/fracture/stored_mesh.hpp"
#include "tests/modules/fracture/strip_plate.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kPi = 3.14159265358979323846;

class Remeshing : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        for (auto *r : {&capf}) *r = Capf{};
        cnpf = Cnpf{};
        nstat = Nstat{};
        epsi = Epsi{};
        activ = Activ{};
        cntfis = Cntfis{};
        fonfis = Fonfis{};
        fonfis.nfon = 1;
        fonfis.hfon(1) = 0.1;
        codl.ndim = 2;
        codl.nnt = 3;
        elem.nelt = 1;
        // One transition triangle of edges 3, 4 and 5.
        const double pts[6] = {0.0, 0.0, 3.0, 0.0, 0.0, 4.0};
        for (int32_t k = 1; k <= 6; ++k) xy(k) = pts[k - 1];
        for (int32_t k = 1; k <= 6; ++k) knte(k) = k <= 3 ? k : 0;
        kpnte(1) = 1, kpnte(2) = 7;
        kpgre(1) = 5;
        ktype(1) = "MBT6    ";
        nstat.word(66 + 1) = 5; // NSTAT(1,7)
    }
    // The old crack state of crack 1: tip (1, 2), direction a0 degrees,
    // rosette radius 0.5 with its point straight ahead.
    static void old_tip(double a0) {
        capf.xypf(1, 1) = 1.0, capf.xypf(1, 2) = 2.0;
        capf.angle(1) = a0;
        capf.length(1) = 0.5;
        capf.point(1, 5, 1) = 1.0 + 0.5 * std::cos(a0 * kPi / 180);
        capf.point(1, 5, 2) = 2.0 + 0.5 * std::sin(a0 * kPi / 180);
    }
    RemeshMesh current() { return {xy.view(), kpnte.view(), knte.view(), kpgre.view(), ktype.view()}; }
    void prepare() {
        prerem(current(), kpni.view(), kni.view(), kliai.view(), list.view());
    }
    FArray<double> xy = FArray<double>(6);
    FArray<int32_t> kpnte = FArray<int32_t>(2), knte = FArray<int32_t>(6), kpgre = FArray<int32_t>(1);
    FArray<std::string> ktype = FArray<std::string>(1);
    FArray<int32_t> kpni = FArray<int32_t>(4), kni = FArray<int32_t>(6), kliai = FArray<int32_t>(50),
                    list = FArray<int32_t>(10);
};

struct DirectionCase {
    const char *name;
    double a0, move, expected; // old direction, direction of the move (degrees), measured one
    double length;             // of the move
};

class MeasuredDirection : public Remeshing, public ::testing::WithParamInterface<DirectionCase> {};

// The measured direction is that of the displacement, in (A0 - 180, A0 +
// 180]; a tip that did not move, or moved straight back, keeps A0.
TEST_P(MeasuredDirection, IsTheDirectionOfTheTipsDisplacement) {
    const DirectionCase c = GetParam();
    old_tip(c.a0);
    // Straight back exactly, with no sideways part.
    const bool back = c.move == 180.0;
    cnpf.xypf(1, 1) = capf.xypf(1, 1) + c.length * (back ? -1.0 : std::cos(c.move * kPi / 180));
    cnpf.xypf(1, 2) = capf.xypf(1, 2) + c.length * (back ? 0.0 : std::sin(c.move * kPi / 180));
    activ.incr() = 1;
    prepare();
    EXPECT_NEAR(cnpf.angle(1), c.expected, 1e-6);
}

const DirectionCase kDirections[] = {
    {"NotMoved", 30.0, 0.0, 30.0, 0.0},           {"StraightBack", 0.0, 180.0, 0.0, 0.2},
    {"StraightOn", 20.0, 20.0, 20.0, 0.2},        {"LeftForward", 0.0, 30.0, 30.0, 0.2},
    {"RightForward", 0.0, -30.0, -30.0, 0.2},     {"LeftBackward", 0.0, 150.0, 150.0, 0.2},
    {"RightBackward", 0.0, -150.0, -150.0, 0.2},  {"TurnedFrame", 90.0, 135.0, 135.0, 0.3},
};

INSTANTIATE_TEST_SUITE_P(Cases, MeasuredDirection, ::testing::ValuesIn(kDirections),
                         [](const ::testing::TestParamInfo<DirectionCase> &i) { return std::string(i.param.name); });

// 0.7 times the longest edge of the transition triangles, and at the first
// remeshing their shortest edge.
TEST_F(Remeshing, EdgeMeasuresOfTheTransitionTriangles) {
    old_tip(0.0);
    cnpf.xypf(1, 1) = 1.2, cnpf.xypf(1, 2) = 2.0;
    activ.incr() = 1;
    prepare();
    EXPECT_DOUBLE_EQ(epsi.word(1), 0.7 * 5.0);
    EXPECT_DOUBLE_EQ(epsi.word(12), 3.0);
}

// A crack that did not move is not remeshed: the meshes stay as they are.
TEST_F(Remeshing, ACrackThatDidNotMoveKeepsItsElements) {
    activ.moved(1) = 0;
    FArray<double> other(2 * 79);
    other.fill(-7.0);
    FArray<int32_t> pointers(30), nodes(200), groups(30);
    pointers.fill(-3), nodes.fill(-3), groups.fill(-3);
    FArray<std::string> types(30);
    const RemeshMesh work{other.view(), pointers.view(), nodes.view(), groups.view(), types.view()};
    FArray<double> contour(10);
    exrema({work, work, current()},
           {kliai.view(), kpni.view(), kni.view(), list.view(), list.view(), list.view(), contour.view()});
    EXPECT_EQ(codl.nnt, 3);
    EXPECT_EQ(elem.nelt, 1);
    EXPECT_EQ(xy(3), 3.0);
    EXPECT_EQ(knte(3), 3);
    EXPECT_EQ(kpgre(1), 5);
    EXPECT_EQ(other(1), -7.0);
    EXPECT_EQ(nodes(1), -3);
}

// Two transition groups of one crack stop the run with "INTERFACE".
TEST_F(Remeshing, TwoTransitionGroupsStopWithInterface) {
    activ.moved(1) = 1;
    nstat.word(55 + 1) = 4; // NSTAT(1,6)
    cnpf.xypf(1, 1) = 1.0, cnpf.rayr(1) = 0.5, capf.opening(1) = 0.01;
    FArray<double> other(2 * 79);
    FArray<int32_t> pointers(30), nodes(200), groups(30);
    FArray<std::string> types(30);
    const RemeshMesh work{other.view(), pointers.view(), nodes.view(), groups.view(), types.view()};
    FArray<double> contour(10);
    EXPECT_EQ(exit_status_of([&] {
                  exrema({work, work, current()}, {kliai.view(), kpni.view(), kni.view(), list.view(), list.view(),
                                                   list.view(), contour.view()});
              }),
              1);
    EXPECT_NE(errors().find("STOP INTERFACE"), std::string::npos) << errors();
}

// Whole runs on the centre-cracked plate of the growth runs, one
// propagation increment (MEXE 3, the remeshed mesh stored).
class RemeshingRun : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        fadres.ipresu = 0;
    }
    void TearDown() override {
        remesh_trial = RemeshTrial{};
        ModuleRun::TearDown();
    }
    int run(const std::function<void(const std::string &)> &after = [](const std::string &) {}) {
        testing::StripPlateSize size;
        size.a = 3.0, size.open_lips = true, size.triangle_squares = true;
        plate = testing::strip_plate(size);
        const testing::FractureMesh &m = plate.mesh;
        std::string d = testing::fracture_model_data(m);
        d += "COND\n0\nNUL\n2\n1 " + std::to_string(plate.bottom_left) + "\n1 1\n2\n1 " +
             std::to_string(plate.bottom_right) + "\n0 1\n0\n";
        auto faces = [](const std::vector<std::array<int32_t, 3>> &list) {
            std::string s = std::to_string(list.size()) + " 3\n";
            for (const auto &f : list)
                s += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
            return s;
        };
        d += "CHAR\n0\nPUR\n" + faces(plate.top) + "100.\nPUR\n" + faces(plate.bottom) + "100.\n";
        d += "MECR\n3\n1 0 0 6 0 0\nDEV\n1\nRIC\n1\nFAC\n3\nCRT\n1.0 1.E30\nLOI\n0 1\n1.5\n";
        return exit_status_of([&] { run_modules(d, after); });
    }
    testing::StripPlate plate;
};

// The first attempt fails: the second selects every triangle of the
// transition groups, so that none of the initial transition triangles
// remains in the remeshed mesh.
TEST_F(RemeshingRun, ASecondAttemptReplacesTheWholeTransitionZone) {
    remesh_trial.failing_attempts = 1;
    ASSERT_EQ(run(), -1) << screen() << errors();
    const testing::StoredMesh s = testing::read_stored("REM01_mail.resu");
    ASSERT_EQ(s.status, 0);
    const testing::FractureMesh &m = plate.mesh;
    auto key = [](double x, double y) { return std::make_pair(std::lround(x * 1e8), std::lround(y * 1e8)); };
    std::set<std::vector<std::pair<long, long>>> initial;
    int32_t zone = 0;
    for (const auto &e : m.elements) {
        if (e.type != "MBT6" || (e.group != 5 && e.group != 10)) continue;
        ++zone;
        std::vector<std::pair<long, long>> corners;
        for (int32_t k = 0; k < 3; ++k) corners.push_back(key(m.x(e.nodes[k]), m.y(e.nodes[k])));
        std::sort(corners.begin(), corners.end());
        initial.insert(corners);
    }
    ASSERT_EQ(zone, 64);
    int32_t kept = 0, triangles = 0;
    for (int32_t e = 1; e <= s.nelt; ++e) {
        if (s.ktype(e) != "MBT6    ") continue;
        ++triangles;
        std::vector<std::pair<long, long>> corners;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t n = s.knte(s.kpnte(e) + k);
            corners.push_back(key(s.x(n), s.y(n)));
        }
        std::sort(corners.begin(), corners.end());
        kept += initial.count(corners) > 0;
    }
    EXPECT_GT(triangles, 0);
    EXPECT_EQ(kept, 0);
}

// A study named REM01 has REM01_mail.resu as its own mesh file: the first
// remeshed model file would replace it, and is refused before it is written.
// (The study takes that name once the run's files are open.)
TEST_F(RemeshingRun, TheRemeshedFileIsRefusedOverTheRunsOwnMeshFile) {
    EXPECT_EQ(run([](const std::string &keyword) {
                  if (keyword == "CHAR") etumo.set_study("REM01");
              }),
              1);
    EXPECT_NE(screen().find(" **** File REM01_mail.resu is read or written by this run: it cannot be replaced ****"),
              std::string::npos)
        << screen();
    EXPECT_FALSE(exists("REM01_mail.resu"));
}

struct FailureCase {
    const char *name;
    int32_t code;
    const char *text;
};

class RemeshingFailure : public RemeshingRun, public ::testing::WithParamInterface<FailureCase> {};

// Both attempts fail: the run stops with the text of the code, before any
// remeshed mesh is stored.
TEST_P(RemeshingFailure, TwoFailedAttemptsStopWithTheTextOfTheCode) {
    remesh_trial.failing_attempts = 2;
    remesh_trial.code = GetParam().code;
    EXPECT_EQ(run(), 1);
    EXPECT_NE(errors().find(std::string("STOP ") + GetParam().text + "\n"), std::string::npos) << errors();
    EXPECT_FALSE(exists("REM01_mail.resu"));
}

const FailureCase kFailures[] = {
    {"Seeding", 1, "SEMIS  GEOMETRIE TROP SINGULIERE    "},
    {"SeedingSize", 2, "SEMIS  DEPASSEMENT DE LA TAILLE MAX "},
    {"FrontSize", 3, "TRIANG DEPASSEMENT DE LA TAILLE MAX "},
};

INSTANTIATE_TEST_SUITE_P(Cases, RemeshingFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran
