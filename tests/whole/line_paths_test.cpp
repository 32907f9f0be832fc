// Module LINE on its different roads: the skyline matrix in memory and in
// blocks, the factorised stiffness saved (SIG) and reused (IRG), the sparse
// solvers chosen by option lines, two LINE modules in one data file, a TEST
// run, the results-file scan and the Gmsh file, and the stops on a mechanism
// and on refused switches.  Solutions are read at full precision from the
// CHO file (option CHO with ICHOC = 2: the complete nodal vector of the last
// load case).
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

const std::vector<std::string> kExec = {"etude", "calc", "E"};

// ---------------------------------------------------------------------------
// A distorted plate of NX x NY MBQ4 (plane strain, E = 1000, nu = 0.25) on
// rollers along its base, node 1 fixed, the top right node's horizontal
// displacement prescribed.  Load case 1: a point load at the middle of the
// top; case 2: a uniform pressure p = 10 on the top, under which the exact
// solution is the constant-stress field u = eps_xx x, v = eps_yy y with
// eps_xx = nu (1 + nu) p / E = 0.003125 and eps_yy = -(1 - nu^2) p / E =
// -0.009375 (the prescribed value is that field's).
constexpr int kNx = 10, kNy = 4;
constexpr double kEpsX = 0.003125, kEpsY = -0.009375;

int node(int i, int j) { return j * (kNx + 1) + i + 1; }

struct Point {
    double x, y;
};

Point coordinates(int i, int j) {
    Point p{double(i), double(j)};
    if (i > 0 && i < kNx && j > 0 && j < kNy) {
        p.x += 0.1 * ((i * 7 + j * 3) % 5) - 0.2;
        p.y += 0.1 * ((i * 5 + j * 3) % 3) - 0.1;
    }
    return p;
}

// Writes values `per_line` to a line.
template <class F> void lines(std::ostringstream &out, int count, int per_line, F item) {
    for (int k = 0; k < count; ++k) out << item(k) << ((k + 1) % per_line == 0 || k + 1 == count ? "\n" : "  ");
}

// The plate's data file; `line_module` holds LINE and its records.
std::string plate_data(const std::string &line_module, const std::string &head = "",
                       const std::string &run = "EXEC") {
    std::ostringstream d;
    d << run << "\n" << head;
    const int nnt = (kNx + 1) * (kNy + 1), nelt = kNx * kNy;
    d << "COOR\n2 0\n" << nnt << " 2\n";
    lines(d, nnt, 5, [](int k) {
        const Point p = coordinates(k % (kNx + 1), k / (kNx + 1));
        std::ostringstream s;
        s << p.x << ' ' << p.y;
        return s.str();
    });
    d << "ELEM\n2 0\n" << nelt << " 1\n";
    lines(d, nelt + 1, 15, [](int k) { return std::to_string(4 * k + 1); });
    lines(d, nelt, 6, [](int k) {
        const int i = k % kNx, j = k / kNx;
        return std::to_string(node(i, j)) + " " + std::to_string(node(i + 1, j)) + " " +
               std::to_string(node(i + 1, j + 1)) + " " + std::to_string(node(i, j + 1));
    });
    lines(d, nelt, 10, [](int) { return std::string("MBQ4"); });
    lines(d, nelt, 20, [](int) { return std::string("1"); });
    d << "distorted plate\n1 1 0.0 1000. 0.25\n";
    d << "COND\n2\nNUL\n1\n1 " << kNx + 1 << " 1\n0 1\n2\n1 1\n1 0\n0\n";
    d << "IMP\n2\n1 " << node(kNx, kNy) << "\n1\n" << kEpsX * kNx << "\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n1 " << node(kNx / 2, kNy) << "\n2\n-50.\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n" << kNx + 1;
    for (int i = 0; i <= kNx; ++i) d << ' ' << node(i, kNy);
    d << "\n2\n";
    for (int i = 0; i <= kNx; ++i) d << (i == 0 || i == kNx ? " -5." : " -10.");
    d << "\n0\n";
    d << line_module << "STOP\n";
    return d.str();
}

// LINE with its two records, the options and the CHO file u.cho.
std::string line_module(const std::string &irg_sig = "0 0", const std::string &options = "",
                        const std::string &after = "") {
    return "LINE\n1\n" + irg_sig + "\n" + options + "CHO\n2\nu.cho\n" + after;
}

// Runs voran again in the study's directory on a new data file.
int rerun(Study &study, const std::string &data) {
    std::ofstream(study.dir / "etude_calc.data") << data;
    study.screen.clear();
    return study.run(voran_binary(), kExec, study.screen);
}

void expect_plate_solution(const std::vector<double> &u) {
    ASSERT_EQ(u.size(), std::size_t(2 * (kNx + 1) * (kNy + 1)));
    for (int j = 0; j <= kNy; ++j)
        for (int i = 0; i <= kNx; ++i) {
            const Point p = coordinates(i, j);
            const std::size_t k = 2 * std::size_t(node(i, j) - 1);
            EXPECT_NEAR(u[k], kEpsX * p.x, 1e-12) << "node " << node(i, j);
            EXPECT_NEAR(u[k + 1], kEpsY * p.y, 1e-12) << "node " << node(i, j);
        }
}

// ---------------------------------------------------------------------------

TEST(LinePaths, BlockedSkylineGivesTheInMemoryDisplacements) {
    Study study = run_voran(plate_data(line_module()));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NE(study.read("etude_calc.list").find("ONE MATRIX IN MEMORY"), std::string::npos);
    const std::string in_memory = study.read("u.cho");
    expect_plate_solution(cho_nodal_vector(study.read("u.cho")));

    // A pool of 600 words holds two blocks of 299 values: the profile of
    // about 2000 values is cut into several blocks on the block file.
    std::ofstream(study.dir / "DEDIVA") << "600 20000\n";
    ASSERT_EQ(rerun(study, plate_data(line_module())), 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("BLOCK STORAGE"), std::string::npos) << listing;
    EXPECT_TRUE(std::regex_search(listing, std::regex(R"(\(LBLOC\) = +299\n)"))) << listing;
    EXPECT_EQ(study.read("u.cho"), in_memory);
    keep_on_failure(study);
}

struct SavedCase {
    const char *name;
    const char *dediva; // empty: the matrix in memory
};

class LineSavedStiffness : public ::testing::TestWithParam<SavedCase> {};

TEST_P(LineSavedStiffness, IsReusedWithoutAssemblyAndGivesTheSameSolution) {
    const std::string files = "k.seq\nk.dir\n";
    Study study = run_voran("EXEC\nSTOP\n");
    if (*GetParam().dediva) std::ofstream(study.dir / "DEDIVA") << GetParam().dediva << "\n";
    ASSERT_EQ(rerun(study, plate_data(line_module("0 1", "", files))), 0) << study.screen;
    EXPECT_NE(study.screen.find("CPU time for assembly"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("CPU time for factorisation"), std::string::npos);
    EXPECT_NE(study.read("etude_calc.list").find(*GetParam().dediva ? "BLOCK STORAGE" : "ONE MATRIX IN MEMORY"),
              std::string::npos);
    const std::string saved = study.read("u.cho");
    expect_plate_solution(cho_nodal_vector(study.read("u.cho")));

    // Block length, factorised diagonal, prescribed-value forces.
    const auto records = records_of(study.read("k.seq"));
    ASSERT_EQ(records.size(), 3u);
    const std::size_t neq = 2 * (kNx + 1) * (kNy + 1) - (kNx + 1) - 2;
    EXPECT_EQ(records[0].size(), 4u);
    EXPECT_EQ(records[1].size(), 8 * neq);
    EXPECT_EQ(records[2].size(), 8 * neq);
    for (double d : reals_of(records[1])) EXPECT_GT(d, 0.0);

    ASSERT_EQ(rerun(study, plate_data(line_module("1 0", "", files))), 0) << study.screen;
    EXPECT_EQ(study.screen.find("CPU time for assembly"), std::string::npos) << study.screen;
    EXPECT_EQ(study.screen.find("CPU time for factorisation"), std::string::npos);
    EXPECT_NE(study.screen.find("CPU time for solution number 2"), std::string::npos);
    EXPECT_EQ(study.read("u.cho"), saved);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Storage, LineSavedStiffness,
                         ::testing::Values(SavedCase{"InMemory", ""}, SavedCase{"InBlocks", "600 20000"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LinePaths, ReuseOfMissingSavedStiffnessStopsWith404) {
    const Study study = run_voran(plate_data(line_module("1 0", "", "absent.seq\nabsent.dir\n")));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_EQ(study.read("etude_calc.mesg"), "  404\n");
    keep_on_failure(study);
}

TEST(LinePaths, SwitchesOtherThanZeroOrOneAreRefused) {
    for (const char *irg_sig : {"2 0", "0 3"}) {
        const Study study = run_voran(plate_data(line_module(irg_sig)));
        EXPECT_EQ(study.exit_status, 1) << irg_sig;
        EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n") << irg_sig;
        EXPECT_NE(study.read("etude_calc.list").find(irg_sig[0] == '2' ? "IRG" : "SIG"), std::string::npos)
            << irg_sig;
        keep_on_failure(study);
    }
}

// Option lines: the last of MUL and PAR wins; the sparse solvers reproduce
// the skyline solution to rounding.
TEST(LinePaths, OptionLinesChooseTheSolver) {
    struct Case {
        const char *options;
        const char *method;
    };
    for (const Case &c : {Case{"", "SKYLINE"}, Case{"MUL\n1 0\n", "MULTIFRONTAL"}, Case{"MUL\n2 1\n", "MULTIFRONTAL"},
                          Case{"PAR\n", "PARDISO"}, Case{"MUL\n1 0\nPAR\n", "PARDISO"},
                          Case{"PAR\nMUL\n3 0\n", "MULTIFRONTAL"}}) {
        const Study study = run_voran(plate_data(line_module("0 0", c.options)));
        ASSERT_EQ(study.exit_status, 0) << c.options << study.screen;
        EXPECT_NE(study.read("etude_calc.list").find(std::string("SOLUTION METHOD : ") + c.method),
                  std::string::npos)
            << c.options;
        const auto u = cho_nodal_vector(study.read("u.cho"));
        ASSERT_FALSE(u.empty()) << c.options;
        for (int j = 0; j <= kNy; ++j)
            for (int i = 0; i <= kNx; ++i) {
                const Point p = coordinates(i, j);
                const std::size_t k = 2 * std::size_t(node(i, j) - 1);
                EXPECT_NEAR(u[k], kEpsX * p.x, 1e-12) << c.options;
                EXPECT_NEAR(u[k + 1], kEpsY * p.y, 1e-12) << c.options;
            }
        keep_on_failure(study);
    }
}

// Every LINE module numbers, solves and stores again; each gives its files
// back when it ends, so that a data file may hold more of them than the
// unit table has units for their files.
TEST(LinePaths, LineModulesRunAgainOnTheSameModel) {
    std::string repeated;
    for (int k = 0; k < 7; ++k) repeated += "LINE\n1\n0 0\n";
    const std::string last = "LINE\n1\n0 0\nCHO\n2\nlast.cho\n";
    const Study study = run_voran(plate_data(line_module() + repeated + last));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(count(study.screen, "calling module LINE"), 9);
    EXPECT_EQ(count(study.screen, "CPU time for solution number 2"), 9);
    expect_plate_solution(cho_nodal_vector(study.read("u.cho")));
    EXPECT_EQ(study.read("last.cho"), study.read("u.cho"));
    keep_on_failure(study);
}

// A TEST run reads everything and reports the storage, but solves nothing.
TEST(LinePaths, TestRunPlansTheStorageWithoutSolving) {
    const Study study = run_voran(plate_data(line_module(), "", "TEST"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("ONE MATRIX IN MEMORY"), std::string::npos);
    EXPECT_EQ(listing.find("DISPLACEMENTS AT NODES"), std::string::npos);
    EXPECT_EQ(listing.find("REACTION FORCES"), std::string::npos);
    EXPECT_EQ(study.screen.find("CPU time for assembly"), std::string::npos);
    // The CHO file was opened but holds nothing: the end of the run removes it.
    EXPECT_FALSE(study.exists("u.cho"));
    keep_on_failure(study);
}

// The results-file scan (switch IVERFC = 2 of GEFI) lists the module header,
// one LoadingCase set per case and its tables; DTO adds the strain tables.
TEST(LinePaths, ResultsScanListsTheModuleTheLoadingCasesAndTheirTables) {
    for (const bool dto : {false, true}) {
        const Study study = run_voran(plate_data(line_module("0 0", "", dto ? "DTO\nDTO\n" : ""), "GEFI\n0 2\n"));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        const std::size_t scan = listing.find("VERIFICATION .rsv4");
        ASSERT_NE(scan, std::string::npos) << listing;
        const std::string text = listing.substr(scan, listing.find("FIN du fichier", scan) - scan);
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(FICHIER +enreg\. No +1 +LINE)"))) << text;
        EXPECT_EQ(count(text, "LoadingCase"), 2) << text;
        EXPECT_EQ(count(text, "2D Displacements"), 2) << text;
        EXPECT_EQ(count(text, "2D Stress tensor"), 2) << text;
        EXPECT_EQ(count(text, "2D Reactions"), 2) << text;
        EXPECT_EQ(count(text, "2D Total strain tensor"), dto ? 2 : 0) << text;
        // Each set is followed by its own tables.
        EXPECT_TRUE(std::regex_search(
            text, std::regex("LoadingCase\\s*\\n.*2D Displacements\\s*\\n.*2D Stress tensor\\s*\\n"
                             "(.*2D Total strain tensor\\s*\\n)?.*2D Reactions\\s*\\n.*LoadingCase")))
            << text;
        keep_on_failure(study);
    }
}

// ---------------------------------------------------------------------------
// A unit square of two MBT3 (E = 1, nu = 0) fixed at its base, a force of -1
// at each top node: the exact solution is uniform, v = -2 y, syy = -2.  Node
// 5 belongs to an inactive triangle only: its two equations have no
// stiffness; `node5_load` is its vertical force.

std::string square_data(const std::string &cond, const std::string &head = "", const std::string &options = "",
                        const std::string &node5_load = "0.") {
    return "EXEC\n" + head +
           "COOR\n2 0\n5 2\n0 0  1 0  0 1  1 1  2 2\n"
           "ELEM\n2 0\n3 2\n1 4 7 10\n1 2 4   1 4 3   2 5 4\nMBT3 MBT3 MBT3\n1 1 2\ntriangles\n1 1 0.0 1.0 0.0\n"
           "inactive triangle                       I\n"
           "COND\n2\nNUL\n1\n1 2 1\n" +
           cond +
           "\n0\n"
           "CHAR\n1\nSOL\n0\n2\n3 3 4 5\n2\n-1. -1. " +
           node5_load + "\n0\n" + line_module("0 0", options) + "STOP\n";
}

// Every solver path and storage: the skyline in memory and in blocks (a
// pool of 12 words: blocks of 5 terms), the multifrontal solver and the
// PARDISO layer.
struct SolverPath {
    const char *name, *options, *dediva;
};
const SolverPath kSolverPaths[] = {{"SkylineInMemory", "", ""},
                                   {"SkylineInBlocks", "", "12 20000"},
                                   {"Multifrontal", "MUL\n1 0\n", ""},
                                   {"Pardiso", "PAR\n", ""}};

class LineNodeWithoutStiffness : public ::testing::TestWithParam<SolverPath> {
  protected:
    // `modules` LINE modules one after another, the first writing u.cho.
    Study run(const std::string &node5_load, int modules = 1) const {
        StudyFiles files;
        if (*GetParam().dediva) files.push_back({"DEDIVA", std::string(GetParam().dediva) + "\n"});
        std::string data = square_data("1 1", "", GetParam().options, node5_load);
        for (int m = 2; m <= modules; ++m)
            data.insert(data.rfind("STOP\n"), "LINE\n1\n0 0\n" + std::string(GetParam().options));
        return run_voran_with(data, files);
    }
};

// Loaded, node 5 has nothing to carry its force: the run stops with message
// 100 naming the node and the degree of freedom, before any result.
TEST_P(LineNodeWithoutStiffness, LoadedStopsWithTheZeroPivotMessage) {
    const Study study = run("-7.");
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  100\n");
    const std::string &s = study.screen;
    EXPECT_NE(s.find("Error in factorisation: negative or zero pivot"), std::string::npos) << s;
    EXPECT_NE(s.find("      Node                     =            5\n"
                     "      Degree of freedom        =            2\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find(", IERRVQ = 100"), std::string::npos) << s;
    EXPECT_EQ(study.read("etude_calc.list").find("DISPLACEMENTS AT NODES"), std::string::npos);
    keep_on_failure(study);
}

// Unloaded, its equations get 0 and the listing names them once; the square
// has its exact solution.
TEST_P(LineNodeWithoutStiffness, UnloadedIsNamedOnTheListingAndGetsZero) {
    const Study study = run("0.");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    const std::vector<double> expected = {0, 0, 0, 0, 0, -2, 0, -2, 0, 0};
    ASSERT_EQ(u.size(), expected.size());
    for (std::size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k], expected[k], 1e-12) << k;
    const std::string listing = study.read("etude_calc.list");
    const std::string note = "Free equations with a zero pivot and no load: zero solution";
    EXPECT_EQ(count(listing, note), 1) << listing;
    EXPECT_TRUE(std::regex_search(listing, std::regex(R"(Equation number += +\d+   Node +5   Degree of freedom +1\n)")))
        << listing;
    EXPECT_TRUE(std::regex_search(listing, std::regex(R"(Equation number += +\d+   Node +5   Degree of freedom +2\n)")))
        << listing;
    EXPECT_EQ(study.screen.find(note), std::string::npos);
    keep_on_failure(study);
}

// The note is the module's: a second LINE module on the same model names
// the same equations again, once.
TEST_P(LineNodeWithoutStiffness, EachModuleNamesThemOnce) {
    const Study study = run("0.", 2);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::string note = "Free equations with a zero pivot and no load: zero solution";
    ASSERT_EQ(count(listing, "ANALYSIS OF A LINEAR ELASTICITY OR FLOW PROBLEM"), 2) << listing;
    EXPECT_EQ(count(listing, note), 2) << listing;
    // One note within each module's part of the listing.
    const std::size_t second = listing.rfind("ANALYSIS OF A LINEAR ELASTICITY OR FLOW PROBLEM");
    EXPECT_EQ(count(listing.substr(second), note), 1) << listing;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Paths, LineNodeWithoutStiffness, ::testing::ValuesIn(kSolverPaths),
                         [](const auto &info) { return std::string(info.param.name); });

// With the base on rollers nothing holds the square horizontally: the
// factorisation meets a zero pivot and the run stops instead of printing a
// meaningless solution.
TEST(LinePaths, MechanismStopsTheFactorisationWithMessage100) {
    const Study study = run_voran(square_data("0 1"));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_EQ(study.read("etude_calc.mesg"), "  100\n");
    EXPECT_NE(study.screen.find("STOP in SOL0, IERRVQ = 100"), std::string::npos) << study.screen;
    EXPECT_EQ(study.screen.find("Load case number 1"), std::string::npos);
    keep_on_failure(study);
}

// Without a CHAR module one case is solved with a zero load vector: the
// prescribed top displacement alone (through the forces of the prescribed
// values) stretches the square, and the supports carry +-1 per node.
TEST(LinePaths, WithoutLoadCasesThePrescribedValuesDriveTheSolution) {
    const Study study = run_voran("EXEC\nCOOR\n2 0\n4 2\n0 0  1 0  0 1  1 1\n"
                                  "ELEM\n2 0\n2 1\n1 4 7\n1 2 4   1 4 3\nMBT3 MBT3\n1 1\ntriangles\n1 1 0.0 1.0 0.0\n"
                                  "COND\n2\nNUL\n1\n1 2 1\n1 1\n0\nIMP\n2\n2 3 4\n2\n-2. -2.\n0\n" +
                                  line_module() + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> expected = {0, 0, 0, 0, 0, -2, 0, -2};
    EXPECT_EQ(cho_nodal_vector(study.read("u.cho")), expected);
    // The CHO file: NDLT zeros, then the nodal vector.
    const auto records = records_of(study.read("u.cho"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(reals_of(records[0]), std::vector<double>(8, 0.0));
    EXPECT_EQ(count(study.screen, "Load case number"), 1);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("     1       1: 0.000E+00     2: 1.000E+00\n"
                           "     2       1: 0.000E+00     2: 1.000E+00\n"
                           "     3       2:-1.000E+00\n"
                           "     4       2:-1.000E+00\n"),
              std::string::npos)
        << listing;
    keep_on_failure(study);
}

// Gmsh output switched on by EXPO before the mesh: the mesh, then per case
// the displacement components and the stress components.
TEST(LinePaths, GmshFileHoldsTheMeshAndTheDisplacementAndStressFields) {
    const Study study = run_voran(square_data("1 1", "EXPO\n1\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string msh = study.read("etude_calc.msh");
    EXPECT_TRUE(std::regex_search(msh, std::regex(R"(\$Nodes\n +5\n)"))) << msh;
    EXPECT_TRUE(std::regex_search(msh, std::regex(R"(\$Elements\n +3\n)"))) << msh;
    for (const char *field : {"u", "v", "deformee"})
        EXPECT_EQ(count(msh, std::string("\"(1)_") + field + "\""), 1) << field;
    for (const char *field : {"sxx", "syy", "sxy", "szz"})
        EXPECT_EQ(count(msh, std::string("\"(1)_") + field + "\""), 1) << field;
    // The top nodes move down by 2; every active element carries syy = -2.
    const std::size_t v = msh.find("\"(1)_v\"");
    const std::string vblock = msh.substr(v, msh.find("$EndNodeData", v) - v);
    EXPECT_TRUE(std::regex_search(vblock, std::regex(R"(\n +3 +-0\.20000E\+01\n +4 +-0\.20000E\+01\n)"))) << vblock;
    const std::size_t s = msh.find("\"(1)_syy\"");
    const std::string sblock = msh.substr(s, msh.find("$EndElementNodeData", s) - s);
    EXPECT_EQ(count(sblock, "-0.20000E+01"), 6) << sblock;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
