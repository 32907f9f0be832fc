// Whole runs of module MCCB on cubes of material model 58 (E = 30000,
// nu = 0.2, tau_c 30, tau_L 60, xi_s 0.1, eps_inf 0.002, no damage, no
// creep unless said, ft = fc = 1e6) at a constant hydration degree of 0.9:
// the free expansion chi(t) of the law moves a corner of the unit cube by
// chi in each direction (1.376920e-3 at t = 100, 1.954993e-3 at t = 200)
// without stress, and a cube held on every face takes the stress
// -E chi / (1 - 2 nu).  The fields come from option THH, constant (ITHH 1)
// or from a heat study's results file written here (ITHH 0), and the runs
// are checked on the results files, with the refusals of the options and
// the stop of a step that does not converge.
#include "box_mesh.hpp"
#include "record_bytes.hpp"
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kChi100 = 1.376920e-3, kChi200 = 1.954993e-3, kE = 30000.0, kNu = 0.2;

// Model 58 in the group record of family 2 (IMOD, N) or of family 1 (IMOD,
// INAT, N), with nk Kelvin units (k, tau).
std::string model58(const std::string &head, int nk = 0, const std::string &eps_inf = ".002") {
    std::string r = head + " " + std::to_string(nk) + "\n0. 30000. .2 30. 60. 0. 0. 20. 0. 0. .1 0. 0. 0. 0. 0. " +
                    eps_inf + " 1. 0. 1.E6 1.E6 0.";
    if (nk == 1) r += " 1. 10.";
    return r + "\n";
}

// A cube of n x n x n MTH8 cells of side 1.
struct Cube {
    int n = 1;
    BoxMesh mesh{{1.0, 1.0, 1.0}, {1, 1, 1}, 3};
    explicit Cube(int cells) : n(cells), mesh({1.0, 1.0, 1.0}, {cells, cells, cells}, 3) {}
    int node_at(double x, double y, double z) const {
        for (int k = 0; k < mesh.nnt(); ++k) {
            const Point &p = mesh.nodes[size_t(k)];
            if (std::fabs(p[0] - x) + std::fabs(p[1] - y) + std::fabs(p[2] - z) < 1e-9) return k + 1;
        }
        return 0;
    }
    // Rank r held at 0 on the face x_r = 0, and also on x_r = 1 with `both`.
    std::string held(bool both) const {
        std::vector<std::pair<int, int>> dofs;
        for (int k = 0; k < mesh.nnt(); ++k)
            for (int r = 0; r < 3; ++r) {
                const double c = mesh.nodes[size_t(k)][size_t(r)];
                if (c < 1e-9 || (both && c > 1.0 - 1e-9)) dofs.emplace_back(k + 1, r + 1);
            }
        return supports(dofs);
    }
    std::string data(const std::string &mccb, bool both = false, const std::string &material = model58("58"),
                     const std::string &before = "") const {
        return "EXEC\n" + model_data(mesh, {material}) + held(both) + before + "GEFI\n1 0\nMCCB\n" + mccb +
               "STOP\n";
    }
};

// The MCCB records: the header, the NPAS times of steps of length dt, the
// options.
std::string mccb_records(int npas, double dt, const std::string &options) {
    std::ostringstream d;
    d.precision(17);
    d << "0 1.E-10\n" << npas << "\n0. " << npas - 1 << '*' << dt << '\n' << options;
    return d.str();
}

const std::string kConstantFields = "THH\n1\n.9 20.\n";

// A direct-access results file of 1000-byte records: headers of 100
// integers, 100 reals and 4 texts of 50, data records of 250 reals.
struct Rsv4Writer {
    std::string bytes;
    void header(std::vector<std::pair<int, int>> ints, float real1, const std::string &c1, const std::string &c2) {
        std::vector<int> k(100, 0);
        for (auto [i, v] : ints) k[size_t(i - 1)] = v;
        std::string r;
        for (int v : k) r += be32(uint32_t(v));
        r += be32(std::bit_cast<uint32_t>(real1));
        for (int i = 1; i < 100; ++i) r += be32(0);
        for (const std::string &t : {c1, c2, std::string(), std::string()}) {
            std::string s = t;
            s.resize(50, ' ');
            r += s;
        }
        bytes += r;
    }
    void dataset(const std::string &name, int group, const std::vector<double> &values) {
        const int n = int(values.size()), records = (n + 249) / 250;
        header({{1, 3}, {3, 1 + records}, {4, group}, {5, n}}, 0.0f, "NodesByGroup", name);
        std::string data = reals4(values);
        data.resize(size_t(records) * 1000, '\0');
        bytes += data;
    }
};

// A THH file of module `module` holding `sets` time steps 0, 1, ...: each
// the datasets (name, value at every node) on the nnt nodes of group 1.
std::string thh_file(const std::string &module, int sets, int nnt,
                     const std::vector<std::pair<std::string, double>> &datasets) {
    Rsv4Writer w;
    w.header({{1, 1}, {3, 1}}, 0.0f, "", module);
    for (int s = 0; s < sets; ++s) {
        w.header({{1, 2}, {3, 1}, {4, s}}, float(s), "TimeStep", "");
        for (const auto &[name, value] : datasets) w.dataset(name, 1, std::vector<double>(size_t(nnt), value));
    }
    return w.bytes;
}

// The values of every table `name` of the sequential results file, one
// vector per table in file order.
std::vector<std::vector<float>> tables(const std::string &file, const std::string &name) {
    std::vector<std::vector<float>> out;
    const std::string label = header(name);
    auto word = [&](size_t at) {
        uint32_t x = 0;
        for (size_t k = 0; k < 4; ++k) x = (x << 8) | uint8_t(file[at + k]);
        return x;
    };
    for (size_t at = file.find(label); at != std::string::npos; at = file.find(label, at + 1)) {
        size_t p = at + label.size() + 4;
        const uint32_t count = word(p + 4);
        p += 12;
        std::vector<float> v;
        for (uint32_t k = 0; k < count; ++k) v.push_back(std::bit_cast<float>(word(p + 4 + 4 * k)));
        out.push_back(v);
    }
    return out;
}

// The displacement dataset of group 1 in result set j of the run's .rsv4.
std::vector<float> displacements(const Rsv4File &f, int j) {
    for (const Rsv4Set &s : f.sets)
        if (s.number() == j)
            for (const Rsv4Block &b : s.blocks)
                if (b.title().find("Displacements") != std::string::npos) return b.values;
    return {};
}
std::vector<float> table(const Rsv4File &f, int j, const std::string &title) {
    for (const Rsv4Set &s : f.sets)
        if (s.number() == j)
            if (const Rsv4Block *b = s.find("NodesByGroup", 1, title)) return b->values;
    return {};
}

void expect_relative(double got, double want, double tol, const std::string &what) {
    EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

TEST(MccbRun, FreeCubeExpandsByTheLawsChiWithoutStress) {
    const Cube c(1);
    const Study s = run_voran(c.data(mccb_records(201, 1.0, kConstantFields)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    // The module's title names the module run.
    const std::string listing = s.read("etude_calc.list");
    EXPECT_NE(listing.find("( M C C B )"), std::string::npos);
    EXPECT_EQ(listing.find("( V O V A )"), std::string::npos);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 201u);
    const int corner = c.node_at(1, 1, 1);
    for (auto [j, chi] : {std::pair{100, kChi100}, std::pair{200, kChi200}}) {
        const std::vector<float> u = displacements(f, j);
        ASSERT_GE(u.size(), size_t(3 * corner));
        for (int r = 0; r < 3; ++r)
            expect_relative(u[size_t(3 * (corner - 1) + r)], chi, 1e-6, "t " + std::to_string(j));
        // The stored tables at every node: the hydration and the temperature.
        const std::vector<float> h = table(f, j, "Hydration degree");
        ASSERT_GE(h.size(), 8u);
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(h[size_t(k)], 0.9f);
        const std::vector<float> t = table(f, j, "Temperature");
        ASSERT_GE(t.size(), 8u);
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(t[size_t(k)], 20.0f);
    }
    // The sequential blocks: one per stored time, the element stresses 0.
    const std::vector<std::vector<float>> contr = tables(s.read("etude_calc.resu"), "CONTR");
    ASSERT_EQ(contr.size(), 201u);
    for (float v : contr.back()) EXPECT_LT(std::fabs(v), 1e-6);
    // The last block record by record: the time, the nodal values (three
    // displacements and the hydration degree per node), the element results.
    const std::vector<std::string> records = records_of(s.read("etude_calc.resu"));
    size_t at = 0;
    for (size_t r = 0; r < records.size(); ++r)
        if (records[r] == header("DEPLA")) at = r;
    ASSERT_GE(at, 1u);
    ASSERT_EQ(records.size(), at + 6);
    EXPECT_EQ(records[at - 1], be32(std::bit_cast<uint32_t>(200.0f)));
    EXPECT_EQ(records[at + 1], be32(32));
    EXPECT_EQ(records[at + 2].size(), 128u);
    EXPECT_EQ(records[at + 3], header("CONTR"));
    EXPECT_EQ(records[at + 4], be32(uint32_t(contr.back().size())));
    EXPECT_EQ(records[at + 5].size(), 4 * contr.back().size());
    const std::vector<std::vector<float>> depla = tables(s.read("etude_calc.resu"), "DEPLA");
    ASSERT_EQ(depla.size(), 201u);
    ASSERT_EQ(depla.back().size(), 32u);
    EXPECT_NEAR(depla.back()[size_t(4 * (corner - 1))], kChi200, 1e-6 * kChi200);
    EXPECT_FLOAT_EQ(depla.back()[size_t(4 * (corner - 1) + 3)], 0.9f);
}

// Held on every face the cube keeps its volume: sigma = -E chi / (1 - 2 nu)
// on the three normals.
TEST(MccbRun, ConfinedCubeTakesTheRestrainedExpansionStress) {
    const Cube c(2);
    const Study s = run_voran(c.data(mccb_records(201, 1.0, kConstantFields), true));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::vector<float>> contr = tables(s.read("etude_calc.resu"), "CONTR");
    ASSERT_EQ(contr.size(), 201u);
    for (auto [j, chi] : {std::pair{100, kChi100}, std::pair{200, kChi200}}) {
        const std::vector<float> &v = contr[size_t(j)];
        ASSERT_GE(v.size(), 12u * 8u * 8u);
        const double want = -kE * chi / (1.0 - 2.0 * kNu);
        // Every node of every element: xx, yy, zz, then no shear.
        for (int e = 0; e < 8; ++e)
            for (int n = 0; n < 8; ++n) {
                const size_t at = size_t(96 * e + 12 * n);
                for (int i = 0; i < 3; ++i) expect_relative(v[at + size_t(i)], want, 1e-6, "normal");
                for (int i = 3; i < 6; ++i) EXPECT_LT(std::fabs(v[at + size_t(i)]), 1e-6);
            }
    }
}

// The multifrontal solver, chosen by a MUL option of the module or by a MUL
// line anywhere further down the file, and the skyline paged in three
// blocks by a small pool give the results of the skyline in memory.
TEST(MccbRun, MultifrontalSolverAndBlocksEqualTheSkyline) {
    const Cube c(2);
    struct Solver {
        const char *name;
        std::string options, after, pool;
    };
    const std::vector<Solver> solvers = {{"skyline", "", "", ""},
                                         {"MUL option", "MUL\n1 0\n", "", ""},
                                         {"MUL after STOP", "", "MUL\n2 0\n", ""},
                                         {"skyline in three blocks", "", "", "300 20000\n"}};
    std::vector<std::vector<float>> first;
    for (const Solver &solver : solvers) {
        SCOPED_TRACE(solver.name);
        const std::string data = c.data(mccb_records(11, 1.0, kConstantFields + solver.options), true) + solver.after;
        const Study s = solver.pool.empty() ? run_voran(data) : run_voran_with(data, {{"DEDIVA", solver.pool}});
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string listing = s.read("etude_calc.list");
        EXPECT_EQ(listing.find("(stiffness matrix K) ....................... =           3 records") !=
                      std::string::npos,
                  !solver.pool.empty())
            << listing;
        const std::vector<std::vector<float>> contr = tables(s.read("etude_calc.resu"), "CONTR");
        ASSERT_EQ(contr.size(), 11u);
        if (first.empty()) {
            first = contr;
            continue;
        }
        for (size_t j = 0; j < contr.size(); ++j)
            for (size_t i = 0; i < contr[j].size(); ++i)
                EXPECT_NEAR(contr[j][i], first[j][i], 1e-10 * (1.0 + std::fabs(first[j][i])));
    }
}

// In 2D one MBQ4 on the unit square with rollers on x = 0 and y = 0:
// axisymmetry expands freely, u_r = chi r and u_z = chi z; plane strain
// holds zz, so the plane takes u = (1 + nu) chi x.
TEST(MccbRun, SquareExpandsInAxisymmetryAndPlaneStrain) {
    for (auto [inat, factor] : {std::pair{2, 1.0}, std::pair{1, 1.0 + kNu}}) {
        SCOPED_TRACE(inat);
        const std::string data = "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n1. 0.\n1. 1.\n0. 1.\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\n"
                                 "square\n" + model58("58 " + std::to_string(inat)) +
                                 supports({{1, 1}, {4, 1}, {1, 2}, {2, 2}}) + "GEFI\n1 0\nMCCB\n" +
                                 mccb_records(201, 1.0, kConstantFields) + "STOP\n";
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        for (auto [j, chi] : {std::pair{100, kChi100}, std::pair{200, kChi200}}) {
            const std::vector<float> u = displacements(f, j);
            ASSERT_GE(u.size(), 8u);
            expect_relative(u[4], factor * chi, 1e-6, "x at node 3");
            expect_relative(u[5], factor * chi, 1e-6, "y at node 3");
            EXPECT_NEAR(u[0], 0.0, 1e-12);
        }
    }
}

// Creep by one Kelvin unit (k = 1, tau = 10) without expansion under a
// traction of 10 on x = 1 from the first step: u_x(1) follows
// sigma0 / E (1 + k (1 - exp(-t / tau))) = 6.500710e-4 at t = 30 to the
// step's accuracy, the contraction nu times as much.
TEST(MccbRun, CreepUnderAConstantTraction) {
    const Cube c(1);
    std::ostringstream load;
    load << "CHAR\n1\nSOL\n0\n2\n4";
    for (auto [y, z] : {std::pair{0., 0.}, {1., 0.}, {1., 1.}, {0., 1.}}) load << ' ' << c.node_at(1, y, z);
    load << "\n1\n2.5 2.5 2.5 2.5\n0\n";
    const Study s = run_voran(c.data(mccb_records(301, 0.1, kConstantFields), false, model58("58", 1, "0."), load.str()));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    const std::vector<float> u = displacements(f, 300);
    const int corner = c.node_at(1, 1, 1);
    ASSERT_GE(u.size(), size_t(3 * corner));
    expect_relative(u[size_t(3 * (corner - 1))], 6.503181e-4, 1e-6, "u_x");
    expect_relative(u[size_t(3 * (corner - 1) + 1)], -1.300636e-4, 1e-6, "u_y");
    const double closed = 10.0 / kE * (1.0 + (1.0 - std::exp(-3.0)));
    expect_relative(u[size_t(3 * (corner - 1))], closed, 5e-4, "closed form");
}

// A BB2 bar of model 59 (E = 200000, yield 200, H = 20000, S = 1, length
// 1) driven by LIM through the strains 0.001 to 0.005, then 0.004 and 0:
// the axial stresses of linear hardening with elastic unloading.  The end
// held in set 1 is listed again in set 2, whose multipliers it takes.
TEST(MccbRun, BarFollowsTheHardeningPathOfItsPrescribedStrain) {
    const std::string data =
        "EXEC\nCOOR\n1 0\n2 2\n0. 0.\n1. 0.\nELEM\n1 0\n1 1\n1 3\n1 2\nBB2\n1\nbar\n59 200000. 1. 200. 20000.\n"
        "COND\n1\nIMP\n2\n1 1\n1\n0.\n2\n2 1 2\n2\n0. 0.\n2\n1 2\n1\n0.\n0\n"
        "COND\n1\nIMP\n2\n1 2\n1\n0.001\n0\nGEFI\n1 0\nMCCB\n0 1.E-10\n8\n0. 7*1.\nLIM\n"
        "8*1 8*1.\n8*1 0. 1. 2. 3. 4. 5. 4. 0.\n" + kConstantFields + "STOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::vector<float>> contr = tables(s.read("etude_calc.resu"), "CONTR");
    ASSERT_EQ(contr.size(), 8u);
    const double want[] = {0.0, 200.0, 218.1818, 236.3636, 254.5455, 272.7273, 72.7273, -314.0496};
    for (size_t j = 1; j < 8; ++j) {
        ASSERT_GE(contr[j].size(), 3u);
        EXPECT_NEAR(contr[j][0], want[j], 1e-4) << "step " << j;
        EXPECT_NEAR(contr[j][2], want[j], 1e-4) << "step " << j;
    }
    const std::vector<float> u = displacements(read_rsv4(s.read("etude_calc.rsv4")), 5);
    ASSERT_GE(u.size(), 4u);
    EXPECT_NEAR(u[2], 0.005, 1e-9);
}

// A bar (model 1) along the bottom edge of the expanding square: the
// element results of the bar hold its two axial stresses and nothing of
// the square computed before it.
TEST(MccbRun, EachElementsResultsAreItsOwn) {
    const std::string data = "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n1. 0.\n1. 1.\n0. 1.\nELEM\n1 0\n2 2\n1 5 7\n1 2 3 4 1 2\n"
                             "MBQ4\nBB2\n1 2\nsquare\n" + model58("58 1") + "bar\n1 30000. .1\n" +
                             supports({{1, 1}, {4, 1}, {1, 2}, {2, 2}}) + "GEFI\n1 0\nMCCB\n" +
                             mccb_records(11, 1.0, kConstantFields) + "STOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::vector<float>> contr = tables(s.read("etude_calc.resu"), "CONTR");
    ASSERT_EQ(contr.size(), 11u);
    const std::vector<float> &v = contr.back();
    const size_t block = v.size() / 2;
    ASSERT_GE(block, 4u);
    // The bar is stretched by the square, the square's xx held back.
    EXPECT_GT(v[block], 0.0f);
    EXPECT_FLOAT_EQ(v[block + 2], v[block]);
    EXPECT_LT(v[0], 0.0f);
    for (size_t i = block; i < v.size(); ++i) {
        if (i == block || i == block + 2) continue;
        EXPECT_EQ(v[i], 0.0f) << "word " << i - block + 1;
    }
}

// INI gives the displacements by degree of freedom, here the rigid
// translation (0.01, 0.02, 0.03) of the rollers' cube: the stored initial
// state shows it, and the steps add the free expansion to it (the free
// degrees of freedom taken in equation order, the held ones keeping their
// values).
TEST(MccbRun, InitialStateOfIniAddsToTheExpansion) {
    const Cube c(1);
    const Study first = run_voran(c.data(mccb_records(2, 1.0, kConstantFields)));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const size_t results = tables(first.read("etude_calc.resu"), "CONTR").back().size();
    std::vector<double> u;
    for (int k = 0; k < 8; ++k) u.insert(u.end(), {0.01, 0.02, 0.03});
    const std::string ini = framed(reals8(u)) + framed(reals8(std::vector<double>(results, 0.0)));
    const Study s = run_voran_with(c.data(mccb_records(101, 1.0, kConstantFields + "INI\nini.bin\n")), {{"ini.bin", ini}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    const std::vector<float> u0 = displacements(f, 0), u100 = displacements(f, 100);
    ASSERT_GE(u0.size(), 24u);
    ASSERT_GE(u100.size(), 24u);
    const int corner = c.node_at(1, 1, 1), origin = c.node_at(0, 0, 0);
    for (int r = 0; r < 3; ++r) {
        const double t = 0.01 * (r + 1);
        EXPECT_FLOAT_EQ(u0[size_t(3 * (corner - 1) + r)], float(t));
        expect_relative(u100[size_t(3 * (corner - 1) + r)], t + kChi100, 1e-6, "corner");
        expect_relative(u100[size_t(3 * (origin - 1) + r)], t, 1e-6, "origin");
    }
}

// Two equal bars (model 1, E = 200000, S = 1, length 1) side by side,
// group 2 brought in by a DUVU's option ACT at an increment it never
// reaches: MCCB after it takes both groups, and the force 100 stretches
// them by 100 / (2 E S).
TEST(MccbRun, APhasedDuvuBeforeItLeavesEveryGroupActive) {
    const std::string data =
        "EXEC\nCOOR\n1 0\n2 2\n0. 0.\n1. 0.\nELEM\n1 0\n2 2\n1 3 5\n1 2 1 2\nBB2\nBB2\n1 2\n"
        "bar1\n1 200000. 1.\nbar2\n1 200000. 1.\n" + supports({{1, 1}, {1, 2}, {2, 2}}) +
        "CHAR\n1\nSOL\n0\n2\n1 2\n1\n100.\n0\nDUVU\n1\n2 20 1e-6\n1\n0.5\n1.\nACT\n1 5\n"
        "GEFI\n1 0\nMCCB\n" + mccb_records(2, 1.0, kConstantFields) + "STOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_EQ(f.file.c[1].substr(0, 4), "VOVA");
    const std::vector<float> u = displacements(f, 1);
    ASSERT_GE(u.size(), 4u);
    expect_relative(u[2], 100.0 / (2.0 * 200000.0), 1e-6, "u_x");
}

// ITHH 0: a DEVO file of NPAS sets of 20 degrees and hydration 0.9 gives the
// free expansion; the sets are matched by number.  A "Temperature" dataset
// is not read, nor a "2D Displacements" of another module's file.
TEST(MccbRun, ResultsFileFieldsDriveTheExpansion) {
    const Cube c(1);
    const int npas = 101;
    const std::string options = "THH\n0\nheat.rsv4\n";
    {
        const std::string heat = thh_file("DEVO", npas, 8, {{"Potential", 20.0}, {"Hydration degree", 0.9}, {"Temperature", 55.0}});
        const Study s = run_voran_with(c.data(mccb_records(npas, 1.0, options)), {{"heat.rsv4", heat}});
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        const std::vector<float> u = displacements(f, 100);
        const int corner = c.node_at(1, 1, 1);
        ASSERT_GE(u.size(), size_t(3 * corner));
        for (int r = 0; r < 3; ++r) expect_relative(u[size_t(3 * (corner - 1) + r)], kChi100, 1e-6, "THH file");
        const std::vector<float> t = table(f, 100, "Temperature");
        ASSERT_GE(t.size(), 8u);
        EXPECT_FLOAT_EQ(t[0], 20.0f);
    }
    {
        // Displacements of a mechanical study are no temperatures.
        const std::string heat = thh_file("DUVU", 3, 8, {{"2D Displacements", 35.0}, {"Hydration degree", 0.9}});
        const Study s = run_voran_with(c.data(mccb_records(3, 1.0, options)), {{"heat.rsv4", heat}});
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        for (int j : {0, 2}) {
            const std::vector<float> t = table(f, j, "Temperature"), h = table(f, j, "Hydration degree");
            ASSERT_GE(t.size(), 8u);
            ASSERT_GE(h.size(), 8u);
            EXPECT_EQ(t[0], 0.0f);
            EXPECT_EQ(h[0], 0.0f);
        }
    }
    for (int sets : {npas - 1, npas + 1}) {
        const std::string heat = thh_file("DEVO", sets, 8, {{"Potential", 20.0}, {"Hydration degree", 0.9}});
        const Study s = run_voran_with(c.data(mccb_records(npas, 1.0, options)), {{"heat.rsv4", heat}});
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_NE(s.screen.find("ne correspond pas avec le nombre de pas de temps"), std::string::npos) << s.screen;
        EXPECT_NE(s.read("etude_calc.list").find("===> Arret du programme"), std::string::npos);
    }
}

// TOL 0 leaves only the energy floor of 1e-12.  Step 1 under the traction
// 10 on x = 1 passes it at once; step 2 multiplies the traction by 1e15
// (the strengths of 1e30 keep the law elastic), and the round-off of its
// out-of-balance force keeps the energy many decades above the floor: the
// step stops after 50 iterations with message 200 and exit status 2, and
// the initial state and step 1 (sigma_xx = 10, u = sigma / E (1, -nu, -nu)
// at the far corner) stay on both results files.
TEST(MccbRun, StepNotConvergedInFiftyIterationsStopsWithItsPredecessorsKept) {
    const Cube c(1);
    std::ostringstream load;
    load << "CHAR\n1\nSOL\n0\n2\n4";
    for (auto [y, z] : {std::pair{0., 0.}, {1., 0.}, {1., 1.}, {0., 1.}}) load << ' ' << c.node_at(1, y, z);
    load << "\n1\n2.5 2.5 2.5 2.5\n0\n";
    const std::string elastic = "58 0\n0. 30000. .2 30. 60. 0. 0. 20. 0. 0. .1 0. 0. 0. 0. 0. 0. 1. 0. 1.E30 1.E30 0.\n";
    const std::string mccb = "0 0.\n3\n0. 1. 1.\nCFT\n0. 1. 1.E15\n" + kConstantFields;
    const Study s = run_voran(c.data(mccb, false, elastic, load.str()));
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    const size_t step2 = s.screen.find("Pas de Temps n0     2");
    ASSERT_NE(step2, std::string::npos) << s.screen;
    size_t iterations = 0;
    for (size_t at = s.screen.find("Iteration Numero", step2); at != std::string::npos;
         at = s.screen.find("Iteration Numero", at + 1))
        ++iterations;
    EXPECT_EQ(iterations, 50u);
    EXPECT_NE(s.screen.find("NO CONVERGENCE", step2), std::string::npos) << s.screen;

    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    std::vector<int> numbers;
    for (const Rsv4Set &set : f.sets) numbers.push_back(set.number());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1}));
    const int corner = c.node_at(1, 1, 1);
    const std::vector<float> u = displacements(f, 1);
    ASSERT_GE(u.size(), size_t(3 * corner));
    const double strain = 10.0 / kE;
    expect_relative(u[size_t(3 * (corner - 1))], strain, 1e-6, "u_x");
    expect_relative(u[size_t(3 * (corner - 1) + 1)], -kNu * strain, 1e-6, "u_y");
    expect_relative(u[size_t(3 * (corner - 1) + 2)], -kNu * strain, 1e-6, "u_z");
    const std::vector<std::vector<float>> contr = tables(s.read("etude_calc.resu"), "CONTR");
    ASSERT_EQ(contr.size(), 2u);
    ASSERT_GE(contr[1].size(), 6u);
    expect_relative(contr[1][0], 10.0, 1e-6, "sigma_xx");
    for (int i = 1; i < 6; ++i) EXPECT_LT(std::fabs(contr[1][size_t(i)]), 1e-6) << "component " << i + 1;
}

// SRE: a time whose KSRE is 0 writes nothing; a TEST run reads the initial
// set and returns.
TEST(MccbRun, StorageSwitchesAndTestRun) {
    const Cube c(1);
    const Study s = run_voran(c.data(mccb_records(4, 1.0, kConstantFields + "SRE\n1 0 1 0\n1\n")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    std::vector<int> numbers;
    for (const Rsv4Set &set : f.sets) numbers.push_back(set.number());
    EXPECT_EQ(numbers, (std::vector<int>{0, 2}));
    EXPECT_EQ(tables(s.read("etude_calc.resu"), "CONTR").size(), 2u);

    const std::string heat = thh_file("DEVO", 4, 8, {{"Potential", 20.0}, {"Hydration degree", 0.9}});
    std::string data = c.data(mccb_records(4, 1.0, "THH\n0\nheat.rsv4\n"));
    data.replace(0, 4, "TEST");
    const Study t = run_voran_with(data, {{"heat.rsv4", heat}}, {"etude", "calc", "T"});
    EXPECT_EQ(t.exit_status, 0) << t.screen;
    EXPECT_EQ(t.screen.find("Pas de Temps"), std::string::npos);
}

// Refusals when the records are read: no THH, ITHH 2, NPAS 0, a dataset
// larger than its buffer (status 1001), a header or a time list that
// cannot be read (status 1000 through the read-error stop).
// What the solid elements of MCCB do not compute is refused before the
// first step, naming the group: a 2D group in plane stress, and a node with
// a local frame (turned by 30 degrees in 2D, by 30 and 20 in 3D) in a 2D or
// a 3D group; the same models without them run (the tests above).
TEST(MccbRun, RefusesPlaneStressAndLocalFramesOfItsSolids) {
    const auto square = [](int inat, const std::string &frame) {
        std::string held = supports({{1, 1}, {4, 1}, {1, 2}, {2, 2}});
        held.insert(held.find("IMP\n"), frame);
        return "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n1. 0.\n1. 1.\n0. 1.\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\n"
               "square\n" + model58("58 " + std::to_string(inat)) + held + "GEFI\n1 0\nMCCB\n" +
               mccb_records(3, 1.0, kConstantFields) + "STOP\n";
    };
    const Cube cube(1);
    std::string framed_cube = cube.data(mccb_records(3, 1.0, kConstantFields));
    framed_cube.insert(framed_cube.find("COND\n1\n") + 7, "REP\n1\n" + std::to_string(cube.node_at(1, 1, 1)) +
                                                              "\n1\n30. 20.\n1\n");
    struct Case {
        const char *name;
        std::string data, named;
    };
    const std::vector<Case> cases = {
        {"plane stress", square(3, ""), "INAT"},
        {"frame in 2D", square(1, "REP\n1\n3\n1\n30.\n1\n"), "REP (NOEUD)"},
        {"frame in 3D", framed_cube, "REP (NOEUD)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Study s = run_voran(c.data);
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg"), " 1001\n") << s.screen;
        EXPECT_NE(s.screen.find(c.named), std::string::npos) << s.screen;
        EXPECT_NE(s.screen.find("      1"), std::string::npos) << s.screen;
        EXPECT_EQ(s.screen.find("calling module STOP"), std::string::npos) << s.screen;
        keep_on_failure(s);
    }
}

// ---- A run cut in two by STK and INI.

// A THH file of DEVO whose set s holds the temperature 20 + s and the
// hydration degree 0.5 + 0.02 s at every node, for s = first, first + 1,
// ..., numbered from 0.
std::string thh_history(int first, int sets, int nnt) {
    Rsv4Writer w;
    w.header({{1, 1}, {3, 1}}, 0.0f, "", "DEVO");
    for (int s = 0; s < sets; ++s) {
        w.header({{1, 2}, {3, 1}, {4, s}}, float(first + s), "TimeStep", "");
        w.dataset("Potential", 1, std::vector<double>(size_t(nnt), 20.0 + (first + s)));
        w.dataset("Hydration degree", 1, std::vector<double>(size_t(nnt), 0.5 + 0.02 * (first + s)));
    }
    return w.bytes;
}

// The iterations of each step on the screen, in the order of the steps.
std::vector<int> step_iterations(const std::string &screen) {
    std::vector<int> n;
    for (size_t at = screen.find("Pas de Temps n0"); at != std::string::npos;) {
        const size_t next = screen.find("Pas de Temps n0", at + 1);
        const std::string step = screen.substr(at, next == std::string::npos ? std::string::npos : next - at);
        int count = 0;
        for (size_t i = step.find("Iteration Numero"); i != std::string::npos; i = step.find("Iteration Numero", i + 1))
            ++count;
        n.push_back(count);
        at = next;
    }
    return n;
}

// Twenty steps of 1 in one run, or ten with STK and ten more from t = 10
// with INI, in one data file or in separate runs.  Creep and recovery: the
// rollers' cube of one Kelvin unit (k = 1, tau = 10) under the traction 10
// on x = 1 for ten steps, then without it.  Thermo-hydro fields: the cube
// held on every face, one Kelvin unit, its expansion, thermal and
// hydration strains driven by a THH file whose temperature and hydration
// rise at every set (the changes measured from the first run's initial
// fields).  The restarted run's result sets are the whole run's from t = 10
// on (every node, field and time), with the same iterations, and its STK
// file is the whole run's.
struct CutCase {
    const char *name;
    bool fields; // THH file, else constant fields and the traction
};

class MccbRestart : public ::testing::TestWithParam<CutCase> {};

TEST_P(MccbRestart, GoesOnAsTheWholeRun) {
    const CutCase &k = GetParam();
    const Cube c(1);
    std::ostringstream load;
    if (!k.fields) {
        load << "CHAR\n1\nSOL\n0\n2\n4";
        for (auto [y, z] : {std::pair{0., 0.}, {1., 0.}, {1., 1.}, {0., 1.}}) load << ' ' << c.node_at(1, y, z);
        load << "\n1\n2.5 2.5 2.5 2.5\n0\n";
    }
    const std::string material =
        k.fields ? "58 1\n0. 30000. .2 30. 60. 0. 0. 20. 0. 0. .1 0. 0. 0. 1.E-5 1.E-3 .002 1. 0. 1.E6 1.E6 0. 1. 10.\n"
                 : model58("58", 1, "0.");
    auto module = [&](int npas, double t0, const std::string &cft, const std::string &file, const std::string &more) {
        std::ostringstream d;
        d.precision(17);
        d << "MCCB\n0 1.E-10\n" << npas << "\n" << t0 << ' ' << npas - 1 << "*1.\n";
        if (!k.fields) d << "CFT\n" << cft << "\n";
        d << (k.fields ? "THH\n0\n" + file + "\n" : kConstantFields) << more;
        return d.str();
    };
    // The model: the data file of the cube up to its module.
    const std::string model = c.data("", k.fields, material, load.str());
    StoppedRun cut{model.substr(0, model.rfind("MCCB\n")),
                   module(21, 0.0, "11*1. 10*0.", "heat20.rsv4", "STK\nend.stk\n"),
                   module(11, 0.0, "11*1.", "heat0.rsv4", "STK\nhalf.stk\n"),
                   module(11, 10.0, "11*0.", "heat10.rsv4", "INI\nhalf.stk\nSTK\nend.stk\n"),
                   "",
                   "half.stk"};
    cut.inputs = {{"heat20.rsv4", thh_history(0, 21, 8)},
                  {"heat0.rsv4", thh_history(0, 11, 8)},
                  {"heat10.rsv4", thh_history(10, 11, 8)}};
    const RestartRuns r = run_stopped_and_restarted(cut);
    ASSERT_TRUE(r.ok);
    expect_results_as_whole(r, true);
    const Rsv4File w = read_rsv4(r.whole.read("etude_calc.rsv4"));
    ASSERT_EQ(w.sets.size(), 21u);
    EXPECT_FLOAT_EQ(read_rsv4(r.second.read("etude_calc.rsv4")).sets.back().head.v[0], 20.0f);
    const std::vector<std::vector<float>> sw = tables(r.whole.read("etude_calc.resu"), "CONTR");
    ASSERT_EQ(sw.size(), 21u);
    for (const Study *rest : {&r.together, &r.second}) {
        // The element results of every stored time (the sequential file's
        // CONTR tables; the restarted module's are the last eleven of its
        // file): the nodal stresses, xx first.
        const std::vector<std::vector<float>> sr = tables(rest->read("etude_calc.resu"), "CONTR");
        ASSERT_GE(sr.size(), 11u);
        for (size_t j = 0; j < 11; ++j) {
            const std::vector<float> &x = sw[10 + j], &y = sr[sr.size() - 11 + j];
            ASSERT_EQ(y.size(), x.size()) << j;
            float size = 0.0f;
            for (float v : x) size = std::max(size, std::fabs(v));
            for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], 2e-6 * size) << "time " << 10 + j << " " << i;
        }
        const std::vector<int> nw = step_iterations(r.whole.screen), nr = step_iterations(rest->screen);
        ASSERT_EQ(nw.size(), 20u);
        ASSERT_GE(nr.size(), 10u);
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(nr[nr.size() - 10 + i], nw[10 + i]) << "step " << 11 + i;
        const std::vector<std::string> a = records_of(r.whole.read("end.stk")), b = records_of(rest->read("end.stk"));
        ASSERT_EQ(a.size(), 4u);
        ASSERT_EQ(b.size(), 4u);
        for (size_t q = 0; q < 4; ++q) {
            const std::vector<double> x = reals_of(a[q]), y = reals_of(b[q]);
            ASSERT_EQ(x.size(), y.size()) << q;
            double size = 0.0;
            for (double v : x) size = std::max(size, std::fabs(v));
            for (size_t i = 0; i < x.size(); ++i)
                EXPECT_NEAR(y[i], x[i], 1e-9 * size) << "record " << q + 1 << " " << i;
        }
    }
    // The runs have moved: creep, then recovery at the corner; the
    // restrained strains' stress relaxing and growing again.
    if (k.fields) {
        EXPECT_LT(sw[10][0], -1.0f);
        EXPECT_GT(std::fabs(sw[20][0] - sw[10][0]), 0.1f * std::fabs(sw[10][0]));
    } else {
        const std::vector<float> u10 = displacements(w, 10), u20 = displacements(w, 20);
        ASSERT_EQ(u10.size(), u20.size());
        const size_t x = size_t(3 * (c.node_at(1, 1, 1) - 1));
        EXPECT_GT(u10[x], 1.5f * u20[x]);
        EXPECT_GT(u20[x], 0.0f);
    }
    keep_on_failure(r);
}

INSTANTIATE_TEST_SUITE_P(MccbRun, MccbRestart,
                         ::testing::Values(CutCase{"CreepAndRecovery", false}, CutCase{"ThermoHydroFields", true}),
                         [](const ::testing::TestParamInfo<CutCase> &i) { return std::string(i.param.name); });

// INI on a file that is not the STK file of this model: cut after its
// first record, empty, of a cube of eight cells, or written by ALKA on this
// cube: each refused with message 400 naming the file and what its record
// lacks (exit 1).  A file of the first two records only (the state that
// INI read before STK wrote any) is read: the point states start from 0.
TEST(MccbRun, IniRefusesAFileOfAnotherKind) {
    const Cube c(1), big(2);
    const std::string first = mccb_records(3, 1.0, kConstantFields + "STK\nhalf.stk\n");
    const Study one = run_voran(c.data(first)), eight = run_voran(big.data(first));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    ASSERT_EQ(eight.exit_status, 0) << eight.screen;
    const std::string alka_group = "107 0 0 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 1.E-5 0.002\n";
    const Study alka = run_voran("EXEC\n" + model_data(c.mesh, {alka_group}) + c.held(false) +
                                 "GEFI\n1 2\nALKA\n0\n3\nTIM\n0. 10. 10.\nSTK\nhalf.stk\nSTOP\n");
    ASSERT_EQ(alka.exit_status, 0) << alka.screen;
    const std::vector<std::string> records = records_of(one.read("half.stk"));
    ASSERT_EQ(records.size(), 4u);
    const std::string rest = mccb_records(3, 2.0, kConstantFields + "INI\nhalf.stk\n");
    struct BadFile {
        const char *name;
        std::string bytes;
        const char *why;
    };
    const BadFile bad[] = {
        {"CutAfterRecordOne", framed(records[0]), "the file ends before its record 2 (2*CONT1*NELT = "},
        {"Empty", "", "the file ends before its record 1 (NDLT = 24)"},
        {"OfAnotherModel", eight.read("half.stk"), "its record 1 holds 81 values, this model has NDLT = 24"},
        {"OfAnotherModule", alka.read("half.stk"), "its record 2 holds"},
    };
    for (const BadFile &b : bad) {
        SCOPED_TRACE(b.name);
        const Study s = run_voran_with(c.data(rest), {{"half.stk", b.bytes}});
        expect_restart_refused(s, "half.stk", b.why);
        keep_on_failure(s);
    }
    const Study two = run_voran_with(c.data(rest), {{"half.stk", framed(records[0]) + framed(records[1])}});
    EXPECT_EQ(two.exit_status, 0) << two.screen;
    for (const Study *s : {&one, &eight, &alka, &two}) keep_on_failure(*s);
}

TEST(MccbRun, RefusesWhatItCannotRun) {
    const Cube c(1);
    struct Case {
        const char *what;
        std::string mccb, heat, expect, status;
    };
    const std::string big = thh_file("DEVO", 3, 40, {{"Potential", 20.0}, {"Hydration degree", 0.9}});
    const std::vector<Case> cases = {
        {"no THH", mccb_records(3, 1.0, ""), "", "THH", " 1001\n"},
        {"ITHH 2", mccb_records(3, 1.0, "THH\n2\n"), "", "THH", " 1001\n"},
        {"NPAS 0", "0 1.E-10\n0\n0.\n" + kConstantFields, "", "NPAS", " 1001\n"},
        {"oversized dataset", mccb_records(3, 1.0, "THH\n0\nheat.rsv4\n"), big, "Potential", " 1001\n"},
        {"header", "zero 1.E-10\n3\n0. 2*1.\n" + kConstantFields, "", "MEXE,TOL", " 1000\n"},
        {"time list", "0 1.E-10\n3\n0. one 1.\n" + kConstantFields, "", "VTEMPS", " 1000\n"},
        {"H1, T1", mccb_records(3, 1.0, "THH\n1\n.9 hot\n"), "", "H1,T1", " 1000\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const std::string data = c.data(k.mccb);
        const Study s = k.heat.empty() ? run_voran(data) : run_voran_with(data, {{"heat.rsv4", k.heat}});
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_NE(s.screen.find(k.expect), std::string::npos) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg"), k.status);
    }
}

} // namespace
} // namespace voran::whole
