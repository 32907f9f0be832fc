// Whole TEST runs of module MECR on a model of two crack tips: the title and
// the number of cracks, the COND and CHAR modules read again without any
// module running twice (two MECR in one file, CHAR after CHAR, COND after
// CHAR), the end of the file right after the options, and the stops: an
// option MECR cannot carry, a model without crack, an element pool too
// small for the working meshes; EXEC runs of the modules after MECR.
#include "study.hpp"
#include "tests/modules/fracture/strip_plate.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace voran::whole {
namespace {

struct Mesh {
    std::vector<std::array<double, 2>> x;
    std::map<std::array<long, 2>, int> ids;
    struct Element {
        std::string type;
        std::vector<int> nodes;
        int group;
    };
    std::vector<Element> elements;
    int node(double px, double py) {
        const std::array<long, 2> key{std::lround(px * 1e6), std::lround(py * 1e6)};
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        x.push_back({px, py});
        ids.emplace(key, static_cast<int>(x.size()));
        return static_cast<int>(x.size());
    }
};

// A rosette of eight quarter-point triangles (group g, type `tip`) about
// (cx, 0) inside a ring of eight MBQ8 (group g + 1), as the crack-tip
// elements of family 12 are meshed.
void rosette(Mesh &m, double cx, int g, const std::string &tip) {
    const double p[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int k = 0; k < 8; ++k) {
        const double *a = p[k], *b = p[(k + 1) % 8];
        auto at = [&](double px, double py) { return m.node(cx + px, py); };
        m.elements.push_back({tip,
                              {at(0, 0), at(a[0], a[1]), at(b[0], b[1]), at(a[0] / 4, a[1] / 4),
                               at((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), at(b[0] / 4, b[1] / 4)},
                              g});
        m.elements.push_back({"MBQ8",
                              {at(a[0], a[1]), at(2 * a[0], 2 * a[1]), at(2 * b[0], 2 * b[1]), at(b[0], b[1]),
                               at(1.5 * a[0], 1.5 * a[1]), at(a[0] + b[0], a[1] + b[1]),
                               at(1.5 * b[0], 1.5 * b[1]), at((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)},
                              g + 1});
    }
}

Mesh two_tips(const std::string &tip = "RBT6") {
    Mesh m;
    rosette(m, 0.0, 1, tip);
    rosette(m, 10.0, 3, tip);
    return m;
}

// COOR and ELEM (four plane-strain groups) of the mesh.
std::string model(const Mesh &m, const std::string &run = "TEST") {
    std::ostringstream s;
    s.precision(17);
    s << run << "\nCOOR\n1 0\n" << m.x.size() << " 2\n";
    for (const auto &p : m.x) s << p[0] << " " << p[1] << "\n";
    s << "ELEM\n1 0\n" << m.elements.size() << " 4\n";
    int next = 1;
    s << next;
    for (const auto &e : m.elements) s << " " << (next += static_cast<int>(e.nodes.size()));
    s << "\n";
    for (const auto &e : m.elements) {
        for (int n : e.nodes) s << n << " ";
        s << "\n";
    }
    for (const auto &e : m.elements) s << e.type << "\n";
    for (const auto &e : m.elements) s << e.group << "\n";
    for (int g = 1; g <= 4; ++g) s << "group " << g << "\n1 1 0. 2.0E5 0.3\n";
    return s.str();
}

// The outer edge of the first MBQ8 of the first rosette: corner, middle,
// corner.
std::string outer_face(const Mesh &m) {
    const auto &q = m.elements[1].nodes;
    return std::to_string(q[1]) + " " + std::to_string(q[5]) + " " + std::to_string(q[2]);
}

// COND with REP, NUL twice and IMP on the nodes of the outer ring.
std::string cond(const Mesh &m) {
    const auto &q = m.elements[1].nodes;
    std::ostringstream s;
    s << "COND\n1\nREP\n1\n" << q[1] << "\n1\n30.\n1\n";
    s << "NUL\n2\n2 " << q[2] << " " << q[3] << "\n1 1\n0\n";
    s << "NUL\n2\n1 " << m.elements[3].nodes[2] << "\n0 1\n0\n";
    s << "IMP\n2\n1 " << m.elements[5].nodes[2] << "\n1\n0.001\n0\n";
    return s.str();
}

// CHAR with SOL, PUR, PNU and PUR again.
std::string loads(const Mesh &m) {
    std::ostringstream s;
    s << "CHAR\n1\nSOL\n0\n2\n1 " << m.elements[7].nodes[2] << "\n1\n5.0\n0\n";
    s << "PUR\n1 3\n" << outer_face(m) << "\n2.0\n";
    s << "PNU\n1 3\n" << outer_face(m) << "\n1.0 2.0 3.0\n";
    s << "PUR\n1 3\n" << outer_face(m) << "\n-1.0\n";
    return s.str();
}

const char *kMecr = "MECR\n1\n1 0 0 3 0 0\nRIC\n1\nFAC\n1\nDEV\n1\nCRT\n1.0 100.\nLOI\n0 1\n1.5\n";

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The modules the loop called, in order, from the screen.
std::vector<std::string> calls(const std::string &screen) {
    std::vector<std::string> out;
    std::istringstream in(screen);
    std::string line;
    const std::string keywords[] = {"COOR", "ELEM", "COND", "CHAR", "MECR", "LINE", "STOP"};
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.size() < 5 || line[0] != ' ') continue;
        const std::string last = line.substr(line.size() - 4);
        for (const auto &k : keywords)
            if (last == k && line[line.size() - 5] == ' ' && line.find_first_not_of(' ') < line.size() - 4) {
                out.push_back(k);
                break;
            }
    }
    return out;
}

const char *kTitle = "   RESOLUTION D'UN PROBLEME LINEAIRE EN MECANIQUE DE LA RUPTURE  ( M E C R )";

TEST(MecrRun, TestRunOfAPlateWithTwoTips) {
    const Mesh m = two_tips();
    Study study = run_voran(model(m) + cond(m) + loads(m) + kMecr + "LINE\n1\n0 0\nSTOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen << study.read(".errors");
    const std::string list = study.read("etude_calc.list");
    EXPECT_NE(list.find(std::string("\n") + kTitle + "\n   " + std::string(73, '=') + "\n"), std::string::npos);
    EXPECT_NE(list.find(std::string(20, ' ') + "NOMBRE DE FISSURES DANS LA STRUCTURE =  2\n" + std::string(20, ' ') +
                        std::string(38, '-') + "\n"),
              std::string::npos)
        << list;
    EXPECT_EQ(study.read("etude_calc.mesg").find("9999"), std::string::npos);
    keep_on_failure(study);
}

// voran etude calc on `data` in a fresh directory, killed after `seconds`
// (a guard against a run that never ends, far beyond what a slow or busy
// machine needs).
struct Limited {
    std::filesystem::path dir;
    int exit_status = -1;
    std::string read(const std::string &name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
Limited run_limited(const std::string &data, int seconds) {
    std::string templ = (std::filesystem::temp_directory_path() / "voran-mecr-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot create a study directory");
    Limited r{templ};
    std::ofstream(r.dir / "etude_calc.data") << data;
    const std::string command = "cd '" + r.dir.string() + "' && BRISEN='" + VORAN_SHARE_DIR + "/' timeout -s KILL " +
                                std::to_string(seconds) + " '" + voran_binary() +
                                "' etude calc < /dev/null > screen.txt 2> errors.txt";
    const int raw = std::system(command.c_str());
    r.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(MecrRun, EveryModuleRunsOnceAroundTwoMecr) {
    const Mesh m = two_tips();
    const std::string data = model(m) + cond(m) + loads(m) + loads(m) + cond(m) + kMecr + cond(m) + loads(m) +
                             kMecr + "STOP\n";
    const Limited run = run_limited(data, 900);
    ASSERT_EQ(run.exit_status, 0) << run.read("screen.txt") << run.read("errors.txt");
    const std::vector<std::string> want = {"COOR", "ELEM", "COND", "CHAR", "CHAR", "COND",
                                           "MECR", "COND", "CHAR", "MECR", "STOP"};
    EXPECT_EQ(calls(run.read("screen.txt")), want) << run.read("screen.txt");
    const std::string list = run.read("etude_calc.list");
    EXPECT_EQ(count_of(list, kTitle), 2);
    EXPECT_EQ(count_of(list, "NOMBRE DE FISSURES DANS LA STRUCTURE =  2"), 2);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.dir);
}

TEST(MecrRun, AFileEndingRightAfterTheOptionsEndsNormally) {
    const Mesh m = two_tips();
    Study study = run_voran(model(m) + cond(m) + kMecr);
    EXPECT_EQ(study.exit_status, 0) << study.screen << study.read(".errors");
    EXPECT_EQ(count_of(study.read("etude_calc.list"), kTitle), 1);
    keep_on_failure(study);
}

// An EXEC run reads the same data, then stops at the crack-tip pattern
// search: these rosettes are closed all round (no lips), so the tip lies
// inside its rosette, off its boundary, and the stop names the crack.
TEST(MecrRun, AnExecRunOnRosettesWithoutLipsStopsNamingTheCrack) {
    const Mesh m = two_tips();
    Study study = run_voran(model(m, "EXEC") + cond(m) + loads(m) + kMecr + "STOP\n");
    EXPECT_EQ(study.exit_status, 1);
    const std::string shown = study.screen + study.read(".errors");
    EXPECT_NE(shown.find("  POINTE DE LA FISSURE 1 HORS DU BORD DE SA ROSETTE S.P. EXTMOT"), std::string::npos)
        << shown;
    EXPECT_NE(study.read("etude_calc.list").find("NOMBRE DE FISSURES DANS LA STRUCTURE =  2"), std::string::npos);
    keep_on_failure(study);
}

struct StopCase {
    const char *name;
    bool cracked;
    const char *extra;    // data between the model and MECR
    const char *dediva;   // sizing file, or none
    const char *code;     // status file
    const char *expected; // on the screen and error output
};

class MecrStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(MecrStops, EachStopEndsWithItsMessageAndStatus) {
    const StopCase c = GetParam();
    const Mesh m = two_tips(c.cracked ? "RBT6" : "MBT6");
    const std::string data = model(m) + c.extra + kMecr + "STOP\n";
    StudyFiles files;
    if (*c.dediva != '\0') files.push_back({"DEDIVA", c.dediva});
    Study study = run_voran_with(data, files);
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.read("etude_calc.mesg").find(c.code), std::string::npos) << study.read("etude_calc.mesg");
    const std::string shown = study.screen + study.read(".errors");
    EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
    keep_on_failure(study);
}

const StopCase kStops[] = {
    {"NoCrack", false, "", "", "9999", "STOP  AUCUNE FISSURE INITIALE , ARRET S.P.EXMECR "},
    {"ElementPool", true, "", "20000000 191\n", "9999", " Porter LWA a   1000 dans DEDIVA"},
    {"DdlOfCond", true, "COND\n1\nDDL\n0 0 0\n", "", "1001", "MECR cannot carry to the remeshed model: COND DDL"},
    {"SelfWeight", true, "CHAR\n1\nPOI\n1\n1 1 0. -1.\n", "", "1001", "MECR cannot carry to the remeshed model: CHAR POI"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MecrStops, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase> &i) { return std::string(i.param.name); });

// ---- The modules after an EXEC MECR.

// The printed values that follow `label`, in order.
std::vector<std::string> printed_after(const std::string &list, const std::string &label, std::size_t width) {
    std::vector<std::string> v;
    for (std::size_t at = list.find(label); at != std::string::npos; at = list.find(label, at + 1))
        v.push_back(list.substr(at + label.size(), width));
    return v;
}

// The tables of the LINE load cases: from each "DISPLACEMENTS AT NODES",
// through the stresses and the reactions, to the matrix report.
std::vector<std::string> line_tables(const std::string &list) {
    std::vector<std::string> v;
    const std::string head = "DISPLACEMENTS AT NODES";
    for (std::size_t at = list.find(head); at != std::string::npos; at = list.find(head, at + 1))
        v.push_back(list.substr(at, list.find("MANAGEMENT OF GLOBAL MATRICES", at) - at));
    return v;
}

// An edge crack a = 3 in a strip of width W = 16 and height 32 (rosettes of
// radius 0.5, lips open), pulled by 50 on both ends: LINE, then MECR, then
// IMPR, COND, CHAR and MECR again, then COND, CHAR and LINE.  With NREM 0
// the crack never grows (no remeshing); with NREM 2 it grows once and is
// remeshed.  MECR leaves the model of COOR and ELEM in force: the second
// MECR, on the conditions and loads read after the first, gives the first
// one's factors (K_I within 2 % of Tada's edge crack at the first
// increment), and LINE after the two gives the displacements of LINE
// before them.
class MecrFollowed : public ::testing::TestWithParam<int> {};

TEST_P(MecrFollowed, ByModulesThatSeeItsModelAndTheirOwnConditions) {
    const int nrem = GetParam();
    testing::StripPlateSize size;
    size.b = 8.0, size.hh = 16.0, size.a = 3.0, size.r = 0.5, size.g = 0.005, size.edge = true;
    size.open_lips = size.triangle_squares = size.triangle_ligament = true;
    size.ligament_columns = 8, size.rows = 2;
    const testing::StripPlate p = testing::strip_plate(size);
    const testing::FractureMesh &m = p.mesh;
    int mouth = 0;
    for (int32_t n = 1; n <= m.nnt(); ++n)
        if (m.x(n) == -size.b && m.y(n) == size.g / 2) mouth = n;
    ASSERT_GT(mouth, 0);
    auto faces = [](const std::vector<std::array<int32_t, 3>> &list) {
        std::string s = std::to_string(list.size()) + " 3\n";
        for (const auto &f : list)
            s += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
        return s;
    };
    const std::string cond = "COND\n0\nNUL\n2\n1 " + std::to_string(p.bottom_left) + "\n1 1\n2\n1 " +
                             std::to_string(p.bottom_right) + "\n0 1\n0\n";
    const std::string loads = "CHAR\n0\nPUR\n" + faces(p.top) + "50.\nPUR\n" + faces(p.bottom) + "50.\n";
    const std::string mecr = "MECR\n1\n1 " + std::to_string(mouth) + " " + std::to_string(p.tips[0]) +
                             "\nDEV\n1\nRIC\n1\nFAC\n3\nCRT\n1.0 1.E30\nLOI\n0 " + std::to_string(nrem) + "\n1.5\n";
    const std::string line = "LINE\n1\n0 0\n", impr = "IMPR\n2 2\n";
    const Study s = run_voran("EXEC\n" + testing::fracture_model_data(m) + impr + cond + loads + line + mecr + impr +
                              cond + loads + mecr + cond + loads + line + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string list = s.read("etude_calc.list");
    const std::vector<std::string> k1 = printed_after(list, "Facteur mode I  (global) ..............= ", 12);
    const std::size_t increments = nrem == 0 ? 1 : 2;
    ASSERT_EQ(k1.size(), 2 * increments) << list;
    for (std::size_t i = 0; i < increments; ++i) EXPECT_EQ(k1[increments + i], k1[i]) << "increment " << i + 1;
    if (nrem > 0) {
        EXPECT_NE(k1[1], k1[0]) << "the crack grew";
    }
    const double pi = 3.14159265358979323846, alpha = size.a / (2 * size.b), q = pi * alpha / 2;
    const double tada = std::sqrt(std::tan(q) / q) * (0.752 + 2.02 * alpha + 0.37 * std::pow(1 - std::sin(q), 3)) /
                        std::cos(q) * 50.0 * std::sqrt(pi * size.a);
    EXPECT_NEAR(std::strtod(k1[0].c_str(), nullptr), tada, 0.02 * tada);
    const std::vector<std::string> tables = line_tables(list);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_GT(tables[0].size(), 10000u) << tables[0];
    EXPECT_EQ(tables[1], tables[0]);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(MecrRun, MecrFollowed, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return i.param == 0 ? std::string("WithoutRemeshing") : std::string("AfterARemeshing");
                         });

} // namespace
} // namespace voran::whole
