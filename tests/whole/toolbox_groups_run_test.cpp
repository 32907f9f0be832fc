// Whole runs with groups of the constitutive toolbox (material model 10000):
// ELEM reads their keyword blocks in families 1, 2, 41 and 42 and the groups
// that follow them; LINE takes the classical matrix of an ELAS 0 group and
// gives the displacements of the same group written as model 1, and refuses
// a group whose elastic law that matrix cannot represent; DUVU takes a
// cohesionless Fahey-Carter sand from the unstressed state.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// A strip of nx x ny elements of a 2D or 3D type over [0, len] x [0, 1]
// (x [0, 1] in 3D), corner nodes only for the 4- and 8-node linear types,
// with the element groups given per element.
struct Strip {
    int ndim = 2;
    std::vector<std::vector<double>> x;
    std::vector<std::vector<int>> nodes;
    std::vector<std::string> types;
    std::vector<int> groups;
};

// Plane strip of MBQ8 (or CBQ8) elements: corner grid and one node per edge.
Strip quadratic_strip(const std::string &type, int nx, double len, const std::vector<int> &groups) {
    Strip s;
    std::map<std::pair<int, int>, int> id; // (2 i, 2 j) half-grid -> node
    const auto node = [&](int i2, int j2) {
        auto it = id.find({i2, j2});
        if (it != id.end()) return it->second;
        s.x.push_back({len * i2 / (2.0 * nx), j2 / 2.0});
        const int n = static_cast<int>(s.x.size());
        id.emplace(std::pair{i2, j2}, n);
        return n;
    };
    for (int i = 0; i < nx; ++i) {
        const int a = node(2 * i, 0), b = node(2 * i + 2, 0), c = node(2 * i + 2, 2), d = node(2 * i, 2);
        s.nodes.push_back({a, b, c, d, node(2 * i + 1, 0), node(2 * i + 2, 1), node(2 * i + 1, 2), node(2 * i, 1)});
        s.types.push_back(type);
        s.groups.push_back(groups[static_cast<size_t>(i) % groups.size()]);
    }
    return s;
}

// A row of unit cubes of MTH8 (or CTH8) elements.
Strip cube_row(const std::string &type, int nx, const std::vector<int> &groups) {
    Strip s;
    s.ndim = 3;
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= 1; ++k)
            for (int j = 0; j <= 1; ++j)
                for (int dummy = 0; dummy < 1; ++dummy) s.x.push_back({double(i), double(j), double(k)});
    // node (i, j, k) = 4 i + 2 k + j + 1
    const auto n = [](int i, int j, int k) { return 4 * i + 2 * k + j + 1; };
    for (int i = 0; i < nx; ++i) {
        s.nodes.push_back({n(i, 0, 0), n(i + 1, 0, 0), n(i + 1, 1, 0), n(i, 1, 0), n(i, 0, 1), n(i + 1, 0, 1),
                           n(i + 1, 1, 1), n(i, 1, 1)});
        s.types.push_back(type);
        s.groups.push_back(groups[static_cast<size_t>(i) % groups.size()]);
    }
    return s;
}

// COOR and ELEM (print indicator M = 0) with the group records given.
std::string model_data(const Strip &s, const std::vector<std::string> &materials) {
    std::string out = "COOR\n0 0\n" + std::to_string(s.x.size()) + " " + std::to_string(s.ndim) + "\n";
    for (const auto &p : s.x) out += line_of(p);
    std::vector<int> pnte{1}, nte;
    for (const auto &e : s.nodes) {
        nte.insert(nte.end(), e.begin(), e.end());
        pnte.push_back(static_cast<int>(nte.size()) + 1);
    }
    out += "ELEM\n0 0\n" + std::to_string(s.nodes.size()) + " " + std::to_string(materials.size()) + "\n" +
           ints(pnte) + ints(nte);
    for (size_t i = 0; i < s.types.size(); ++i) out += s.types[i] + ((i + 1) % 8 == 0 ? "\n" : " ");
    out += "\n" + ints(s.groups);
    for (size_t g = 0; g < materials.size(); ++g) out += "group " + std::to_string(g + 1) + "\n" + materials[g];
    return out;
}

// The keyword lines of a plane-strain or 3D group that uses every keyword
// a group can hold together (two mechanisms; ENDO 0 beside them):
// indented lines, tabs, ELAS values over two lines, two different RENF
// blocks (the values of each code are those of its count tables).
std::string every_keyword(bool space) {
    std::string s = "  RHO 2.0\n"
                    "\tELAS 2 1000. 800. 0.25\n"
                    "   0.2 400. 30.";
    s += space ? " 45.\n" : "\n";
    s += "CRT\t6 30. 10.\n"
         "POT 6 5. 10.\n"
         "ECR 1 1. 2. 3.\n"
         "CRT2 2 100.\n"
         "ECR2 1 0.5\n"
         "RENF\n"
         "1 500. 10.\n";
    s += space ? "1 0. 0. 90.\n" : "1 0. 0.\n";
    s += "RENF\n"
         "3 100. 20. 30. 40.\n";
    s += space ? "2 1. 2. 3. 4. 5. 6.\n" : "2 1. 2. 3.\n";
    s += "NDR\n"
         "2.2E6 0.3\n";
    s += space ? "HYDR 1 10. 0.3 0. 1.E-5 1.E-5 1.E-5 0. 0. 0.\n" : "HYDR 1 10. 0.3 0. 1.E-5 1.E-5 0.\n";
    s += "ENDO 0\n";
    s += "GONF 11 1. 2. 3. 4.\nDEFI 21 1. 0.\n";
    return s;
}

TEST(ToolboxGroupsRun, ElemReadsThePlaneGroupsOfEveryKindAndTheGroupsAfterThem) {
    // One model per problem kind (ELEM takes one kind per model): toolbox
    // groups of families 1 and 41, each followed by a classical group.
    const std::vector<std::vector<std::string>> runs = {
        {"10000 1\n" + every_keyword(false), "1 1 2.5 30000. 0.2\n",
         "10000 1\nELAS 0 30000. 0.2\nHYDR 1 10. 0.3 0. 1.E-5 2.E-5 0.\nENDO 1 1.E-4 1. 0.5\n",
         "1 1 2.5 30000. 0.2 10. 0.3 0. 1.E-5 1.E-5 0.\n"},
        {"10000 2\nELAS 0 30000. 0.2\nRENF\n2 100. 1. 2. 3.\n3 1. 2.\nNDR\n2.2E6 0.3\nENDO 21 1. 2. "
         "3. 4. 5. 6.\n",
         "1 2 2.5 30000. 0.2\n", "10000 2\nELAS 0 30000. 0.2\nHYDR 1 10. 0.3 0. 1.E-5 2.E-5 0.\n",
         "1 2 2.5 30000. 0.2 10. 0.3 0. 1.E-5 1.E-5 0.\n"},
        {"10000 3 0.5\nRHO 2.\nELAS 0 30000. 0.2\nENDO 2 1. 2. 3.\n", "1 3 2.5 30000. 0.2 0.5\n",
         "10000 3\nELAS 0 30000. 0.2\nCRT 2 10.\n", "1 3 2.5 30000. 0.2 10. 0.3 0. 1.E-5 1.E-5 0. 0.5\n"},
    };
    for (const auto &materials : runs) {
        Strip s = quadratic_strip("MBQ8", 4, 4.0, {1, 2, 3, 4});
        for (int e : {2, 3}) s.types[static_cast<size_t>(e)] = "CBQ8";
        const Study study = run_voran("EXEC\n" + model_data(s, materials) + "STOP\n");
        EXPECT_EQ(study.exit_status, 0) << materials[0] << study.screen;
        keep_on_failure(study);
    }
}

TEST(ToolboxGroupsRun, ElemReadsTheSpaceGroupsAndTheGroupsAfterThem) {
    Strip s = cube_row("MTH8", 4, {1, 2, 3, 4});
    for (int e : {2, 3}) s.types[static_cast<size_t>(e)] = "CTH8";
    const std::vector<std::string> materials = {
        "10000\n" + every_keyword(true), "1 2.5 30000. 0.2\n",
        "10000\nELAS 0 30000. 0.2\nHYDR 1 10. 0.3 0. 1.E-5 1.E-5 1.E-5 0. 0. 0.\n",
        "1 2.5 30000. 0.2 10. 0.3 0. 1.E-5 1.E-5 1.E-5 0. 0. 0.\n"};
    const Study study = run_voran("EXEC\n" + model_data(s, materials) + "STOP\n");
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    keep_on_failure(study);
}

// A plane-strain cantilever of 4 MBQ8 (length 4, depth 1) built in at x = 0
// with a downward force at the top of its free end.
std::string cantilever(const std::string &material, const Strip &s) {
    std::vector<int> fixed;
    int tip = 0;
    for (size_t n = 0; n < s.x.size(); ++n) {
        if (std::fabs(s.x[n][0]) < 1e-12) fixed.push_back(static_cast<int>(n) + 1);
        if (std::fabs(s.x[n][0] - 4.0) < 1e-12 && std::fabs(s.x[n][1] - 1.0) < 1e-12) tip = static_cast<int>(n) + 1;
    }
    std::vector<int> list{static_cast<int>(fixed.size())};
    list.insert(list.end(), fixed.begin(), fixed.end());
    std::string zeros;
    for (size_t k = 0; k < fixed.size(); ++k) zeros += "0. ";
    std::string cond = "COND\n1\nIMP\n";
    for (int rank : {1, 2}) cond += "2\n" + ints(list) + std::to_string(rank) + "\n" + zeros + "\n";
    cond += "0\n";
    const std::string load = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(tip) + "\n2\n-10.\n0\n";
    return "EXEC\n" + model_data(s, {material}) + cond + load + "IMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
}

TEST(ToolboxGroupsRun, LineOnAnElas0GroupGivesTheDisplacementsOfModel1) {
    // Plane strain, axisymmetry and plane stress (thickness 0.5).
    const std::pair<const char *, const char *> kinds[] = {
        {"1 1 0. 30000. 0.2\n", "10000 1\nELAS 0 30000. 0.2\nCRT 5 10. 30.\n"},
        {"1 2 0. 30000. 0.2\n", "10000 2\nELAS 0 30000. 0.2\n"},
        {"1 3 0. 30000. 0.2 0.5\n", "10000 3 0.5\nRHO 0.\nELAS 0 30000. 0.2\nCRT 2 10.\n"}};
    const Strip s = quadratic_strip("MBQ8", 4, 4.0, {1});
    for (const auto &[model1, toolbox_group] : kinds) {
        Study classical = run_voran(cantilever(model1, s));
        ASSERT_EQ(classical.exit_status, 0) << classical.screen;
        Study toolbox = run_voran(cantilever(toolbox_group, s));
        ASSERT_EQ(toolbox.exit_status, 0) << toolbox.screen;
        const auto a = read_listing_cases(classical.read("etude_calc.list"), 2);
        const auto b = read_listing_cases(toolbox.read("etude_calc.list"), 2);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        ASSERT_EQ(a[0].displacements.size(), s.x.size());
        ASSERT_EQ(b[0].displacements.size(), s.x.size());
        double umax = 0.0;
        for (const auto &[n, u] : a[0].displacements)
            for (double v : u) umax = std::max(umax, std::fabs(v));
        ASSERT_GT(umax, 0.0);
        for (const auto &[n, u] : a[0].displacements)
            for (size_t d = 0; d < 2; ++d)
                EXPECT_NEAR(b[0].displacements.at(n)[d], u[d], 1e-12 * umax)
                    << model1 << "node " << n << " component " << d + 1;
        keep_on_failure(classical);
        keep_on_failure(toolbox);
    }
}

TEST(ToolboxGroupsRun, LineRefusesAnotherElasticLawNamingTheGroup) {
    const Strip s = quadratic_strip("MBQ8", 4, 4.0, {1});
    const Study study = run_voran(cantilever("10000 1\nELAS 2 1000. 800. 0.25 0.2 400. 30.\n", s));
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.screen.find("ELAS"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("GROUP:       1"), std::string::npos) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
    keep_on_failure(study);
}

// The same with a row of four MTH8 cubes (family 2) built in at x = 0 and
// pulled sideways at a corner of the free end.
std::string cube_cantilever(const std::string &material, const Strip &s) {
    std::vector<int> list{0};
    int tip = 0;
    for (size_t n = 0; n < s.x.size(); ++n) {
        if (s.x[n][0] == 0.0) list.push_back(static_cast<int>(n) + 1);
        if (s.x[n][0] == 4.0 && s.x[n][1] == 1.0 && s.x[n][2] == 1.0) tip = static_cast<int>(n) + 1;
    }
    list[0] = static_cast<int>(list.size()) - 1;
    std::string cond = "COND\n1\nIMP\n";
    for (int rank : {1, 2, 3}) cond += "2\n" + ints(list) + std::to_string(rank) + "\n0. 0. 0. 0.\n";
    cond += "0\n";
    const std::string load = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(tip) + "\n2\n-10.\n2\n1 " +
                             std::to_string(tip) + "\n3\n5.\n0\n";
    return "EXEC\n" + model_data(s, {material}) + cond + load + "IMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
}

TEST(ToolboxGroupsRun, LineOnASpaceElas0GroupGivesTheDisplacementsOfModel1) {
    const Strip s = cube_row("MTH8", 4, {1});
    Study classical = run_voran(cube_cantilever("1 0. 30000. 0.2\n", s));
    ASSERT_EQ(classical.exit_status, 0) << classical.screen;
    Study toolbox = run_voran(cube_cantilever("10000\nRHO 0.\nELAS 0 30000. 0.2\nCRT 5 10. 30.\n", s));
    ASSERT_EQ(toolbox.exit_status, 0) << toolbox.screen;
    const auto a = read_listing_cases(classical.read("etude_calc.list"), 3);
    const auto b = read_listing_cases(toolbox.read("etude_calc.list"), 3);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(a[0].displacements.size(), s.x.size());
    ASSERT_EQ(b[0].displacements.size(), s.x.size());
    double umax = 0.0;
    for (const auto &[n, u] : a[0].displacements)
        for (double v : u) umax = std::max(umax, std::fabs(v));
    ASSERT_GT(umax, 0.0);
    for (const auto &[n, u] : a[0].displacements)
        for (size_t d = 0; d < 3; ++d)
            EXPECT_NEAR(b[0].displacements.at(n)[d], u[d], 1e-12 * umax) << "node " << n << " component " << d + 1;
    keep_on_failure(classical);
    keep_on_failure(toolbox);
}

// The restrained expansion of load SIG option 20 lays the toolbox group out
// before any non-linear module has run and goes on to the group's elastic
// matrix and the end of the run.
TEST(ToolboxGroupsRun, ThermalStressesLayTheGroupOut) {
    const Strip s = quadratic_strip("MBQ8", 4, 4.0, {1});
    std::string data = cantilever("10000 1\nELAS 0 30000. 0.2\n", s);
    const std::string sig = "CHAR\n1\nSIG\n 0 0\n 20\n 0\n " + std::to_string(s.x.size()) +
                            "*30.\n 10.\n 1\n 1\n 1.E-5\n 0\nSTOP\n";
    data = data.substr(0, data.find("CHAR\n")) + sig;
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(study.screen.find("IERRVQ = 1104"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

// A sand of the Fahey-Carter law (NELAS 4, no cohesion) in an oedometer:
// one plane-strain MBQ4 held across and at its base, its top pushed down by
// 1e-4 per increment, from the unstressed state, under DUVU methods 1 and 2.
// The moduli of an increment are those of its starting stress: the first,
// at no stress, G0 = C pref, nu0 (nothing mobilised; 0 / 0 at no strength);
// the test integrates the law itself over the increments (sigma_x =
// sigma_z = nu / (1 - nu) sigma_y, d sigma_y = E (1 - nu) / ((1 + nu)
// (1 - 2 nu)) d eps_y).
TEST(ToolboxGroupsRun, CohesionlessFaheyCarterSandFromTheUnstressedState) {
    const double n = 0.5, nu0 = 0.2, f = 0.9, gx = 0.4, c = 300.0, pref = 100.0, phi = 40.0 * 0.017453292519943295;
    const double step = -1e-4;
    // sigma = (sx, sy, sz, sxy = 0) by the law, increment by increment.
    std::vector<std::array<double, 3>> expected;
    std::array<double, 3> sig{0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        const double p = (sig[0] + sig[1] + sig[2]) / 3.0, pm = std::min(p, 0.0);
        const double g0 = c * pref * std::pow(1.0 - pm / pref, n);
        const double tau = (std::max({sig[0], sig[1], sig[2]}) - std::min({sig[0], sig[1], sig[2]})) / 2.0;
        const double strength = 3.0 * (-pm * std::sin(phi)) / (3.0 - std::sin(phi));
        const double r = tau <= 0.0 ? 0.0 : strength > 0.0 ? tau / strength : 1.0;
        const double rr = r > 1.0 ? 1.0 : std::pow(r, gx);
        const double ratio = (1 - f * rr) * (1 - f * rr) / (1 - (1 - gx) * f * rr);
        const double nu =
            std::min(((1 + nu0) - (1 - 2 * nu0) * ratio) / (2 * (1 + nu0) + (1 - 2 * nu0) * ratio), 0.498);
        const double e = 2.0 * g0 * ratio * (1.0 + nu);
        const double dsy = e * (1 - nu) / ((1 + nu) * (1 - 2 * nu)) * step;
        sig = {sig[0] + nu / (1 - nu) * dsy, sig[1] + dsy, sig[2] + nu / (1 - nu) * dsy};
        expected.push_back(sig);
    }
    // The first increment: E0 = 2 C pref (1 + nu0), nu0.
    EXPECT_NEAR(expected[0][1], 2 * c * pref * 1.2 * 0.8 / (1.2 * 0.6) * step, 1e-9);
    for (const int imet : {1, 2}) {
        SCOPED_TRACE(imet);
        std::string d = "EXEC\nCOOR\n1 0\n4 2\n0 0\n1 0\n1 1\n0 1\nELEM\n0 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\nsand\n"
                        "10000 1\nRHO 0.\nELAS 4 0.5 0.2 0.9 0.4 300. 100. 0. 40.\n"
                        "COND\n1\nIMP\n2\n4 1 2 3 4\n1\n0. 0. 0. 0.\n2\n2 1 2\n2\n0. 0.\n2\n2 3 4\n2\n";
        d += real(step) + " " + real(step) + "\n0\nDUVU\n1\n3 50 1.E-8\n" + std::to_string(imet) + "\n1. 2. 3.\n";
        d += "GAU\n0\ngauss.txt\nSTOP\n";
        const Study study = run_voran(d);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        std::istringstream in(study.read("gauss.txt"));
        int rows = 0;
        for (std::string line; std::getline(in, line);) {
            int e = 0, point = 0, incr = 0;
            double v[4];
            if (std::sscanf(line.c_str(), " CONTRAINTES # elt %d # point %d # incr. %d # %lf %lf %lf %lf", &e, &point,
                            &incr, &v[0], &v[1], &v[2], &v[3]) != 7)
                continue;
            ASSERT_GE(incr, 1);
            ASSERT_LE(incr, 3);
            const auto &want = expected[size_t(incr - 1)];
            const double scale = std::fabs(want[1]);
            EXPECT_NEAR(v[0], want[0], 1e-6 * scale) << line;
            EXPECT_NEAR(v[1], want[1], 1e-6 * scale) << line;
            EXPECT_NEAR(v[2], 0.0, 1e-6 * scale) << line;
            EXPECT_NEAR(v[3], want[2], 1e-6 * scale) << line;
            ++rows;
        }
        EXPECT_EQ(rows, 12);
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
