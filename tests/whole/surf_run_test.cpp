// Module SURF against known answers: the discharge of a rectangular earth
// dam with a seepage face (exact: K (h1^2 - h2^2) / (2 L)), confined flow
// through a block, and a recharge under heads all at the datum.
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kK = 1e-5;

// A rectangle of squares cut along one diagonal into SBT3 or SBT6.
struct TriangleMesh {
    RectangleMesh rect;
    std::vector<MeshElement> elements;

    TriangleMesh(double x1, int nx, double y0, double y1, int ny, bool quadratic)
        : rect(0.0, x1, nx, y0, y1, ny, quadratic) {
        for (const std::vector<int> &c : rect.cells) {
            if (!quadratic) {
                elements.push_back({{c[0], c[1], c[2]}, "SBT3", 1});
                elements.push_back({{c[0], c[2], c[3]}, "SBT3", 1});
                continue;
            }
            const Node a = rect.nodes[size_t(c[0] - 1)], b = rect.nodes[size_t(c[2] - 1)];
            const int d = rect.add((a.x + b.x) / 2, (a.y + b.y) / 2);
            elements.push_back({{c[0], c[1], c[2], c[4], c[5], d}, "SBT6", 1});
            elements.push_back({{c[0], c[2], c[3], d, c[6], c[7]}, "SBT6", 1});
        }
    }

    std::vector<int> where(const std::function<bool(const Node &)> &on) const { return rect.nodes_where(on); }
};

// Node -> value of the nodal table printed under `title`: the lines of
// node-value pairs that follow its column heads.
std::map<int, double> printed_nodal_values(const std::string &listing, const std::string &title) {
    std::map<int, double> out;
    const auto at = listing.find(title);
    if (at == std::string::npos) return out;
    std::istringstream in(listing.substr(listing.find("----", listing.find("PARAMETER", at))));
    static const std::regex row(R"((\s+\d+\s+-?\d\.\d+E[-+]\d+)+\s*)");
    static const std::regex pair(R"(\s(\d+)\s+(-?\d\.\d+E[-+]\d+))");
    std::string line;
    std::getline(in, line);
    bool started = false;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, row)) {
            if (started) break;
            continue;
        }
        started = true;
        for (std::sregex_iterator it(line.begin(), line.end(), pair), stop; it != stop; ++it)
            out[std::stoi((*it)[1])] = std::stod((*it)[2]);
    }
    return out;
}

double elevation_of(const TriangleMesh &m, int node) { return m.rect.nodes[size_t(node - 1)].y; }

// The data records: mesh, prescribed heads, IMPR, SURF (POIDS 10, vertical
// y) with its options, STOP.
std::string surf_data(const TriangleMesh &m, const Prescribed &heads, const std::string &surf_options,
                      const std::string &loads = "", int niter = 200) {
    return "EXEC\n" + model_records(m.rect.coordinates(), 2, m.elements, {"2 1 1.E-5 1.E-5 0."}, heads) + loads +
           "IMPR\n2 2\nSURF\n10.\n0. 1. 0.\n" + std::to_string(niter) + " 1.E-4\n" + surf_options + "STOP\n";
}

// The reaction resultants of the one degree of freedom: R-, R+, R.
std::array<double, 3> reaction_sums(const std::string &listing) {
    static const std::regex line(R"(\n +1 +(\S+) +(\S+) +(\S+)\n)");
    std::smatch m;
    const auto at = listing.rfind("R+");
    if (at == std::string::npos || !std::regex_search(listing.cbegin() + long(at), listing.cend(), m, line))
        return {std::nan(""), std::nan(""), std::nan("")};
    return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
}

// The last row of the iteration table: iteration and seepage points.
std::smatch last_iteration_row(const std::string &listing) {
    static const std::regex row(R"(\n +([0-9]+) +[0-9.]+E[-+][0-9]+ +[0-9]+ +([0-9]+)\n)");
    std::smatch last, m;
    for (auto it = listing.cbegin(); std::regex_search(it, listing.cend(), m, row); it = m[0].second - 1) last = m;
    return last;
}

struct DamCase {
    const char *name;
    bool quadratic;
    int nx, ny;
    double tolerance;
};

class SurfDam : public ::testing::TestWithParam<DamCase> {};

// Upstream level 10 m, tailwater 2 m, base length 10 m, height 12 m, the
// downstream face above the tailwater a seepage face.
TEST_P(SurfDam, DischargeIsExactAndThePressureVanishesAboveTheSurface) {
    const DamCase &c = GetParam();
    const TriangleMesh m(10.0, c.nx, 0.0, 12.0, c.ny, c.quadratic);
    const auto upstream = m.where([](const Node &n) { return n.x == 0.0 && n.y <= 10.0 + 1e-9; });
    const auto tail = m.where([](const Node &n) { return n.x == 10.0 && n.y <= 2.0 + 1e-9; });
    // Seepage-face edges on x = 10 from y = 2 up.
    const double h = 12.0 / c.ny;
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < c.ny; ++j) {
        const double ya = j * h, yb = ya + h;
        if (ya < 2.0 - 1e-9) continue;
        TriangleMesh &mm = const_cast<TriangleMesh &>(m);
        std::vector<int> f{mm.rect.add(10.0, ya), mm.rect.add(10.0, yb)};
        if (c.quadratic) f.push_back(mm.rect.add(10.0, ya + h / 2));
        faces.push_back(f);
    }
    std::string sui = "SUI\n" + std::to_string(faces.size()) + " " + std::to_string(faces[0].size()) + "\n";
    for (const auto &f : faces) {
        for (int n : f) sui += std::to_string(n) + " ";
        sui += "\n";
    }
    const std::string data = surf_data(m, {{upstream, 10.0}, {tail, 2.0}}, sui + "STK\nh.stk\n");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("CONVERGENCE AFTER"), std::string::npos) << listing;
    // The inflow at the upstream face (the positive reactions).
    const double q = kK * (100.0 - 4.0) / 20.0;
    EXPECT_NEAR(reaction_sums(listing)[1], q, c.tolerance * q);
    // The last row of the iteration table still holds seepage points.
    const std::smatch row = last_iteration_row(listing);
    ASSERT_FALSE(row.empty()) << listing;
    EXPECT_GT(std::stoi(row[2]), 0);
    // POIDS (h - y), and 0 wherever the head is below the node.
    const std::vector<double> heads = final_state_vector(study.read("h.stk"));
    ASSERT_EQ(heads.size(), m.rect.nodes.size());
    const auto pressures = printed_nodal_values(listing, "PRESSURES AT NODES");
    ASSERT_EQ(pressures.size(), heads.size());
    int dry = 0;
    for (const auto &[n, p] : pressures) {
        const double expected = std::max(0.0, 10.0 * (heads[size_t(n - 1)] - elevation_of(m, n)));
        EXPECT_NEAR(p, expected, 1e-5 * 100.0) << n;
        if (expected == 0.0) ++dry;
    }
    EXPECT_GT(dry, 0);

    // The matrix in blocks on the work file gives the same heads.
    if (c.quadratic) return keep_on_failure(study);
    Study blocked = study;
    std::ofstream(blocked.dir / "DEDIVA") << "4000 20000\n";
    ASSERT_EQ(blocked.run(voran_binary(), {"etude", "calc", "E"}, blocked.screen), 0) << blocked.screen;
    EXPECT_NE(blocked.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(final_state_vector(blocked.read("h.stk")), heads);
    keep_on_failure(blocked);

    // With a second condition set on the file (COND twice) the face data
    // behind both are read all the same.
    const size_t cond = data.find("COND\n"), impr = data.find("IMPR\n");
    std::string two_sets = data;
    two_sets.insert(cond, data.substr(cond, impr - cond));
    const Study again = run_voran(two_sets);
    ASSERT_EQ(again.exit_status, 0) << again.screen;
    EXPECT_EQ(final_state_vector(again.read("h.stk")), heads);
    keep_on_failure(again);
}

INSTANTIATE_TEST_SUITE_P(Surf, SurfDam,
                         ::testing::Values(DamCase{"LinearTriangles", false, 20, 24, 0.01},
                                           DamCase{"QuadraticTriangles", true, 10, 12, 0.02}),
                         [](const auto &info) { return std::string(info.param.name); });

// A block 5 m high between heads 10 and 8, 10 long, its heads stored by
// STK: the run of its data with `before` ahead of the model and `after`
// after SURF.
const TriangleMesh kBlock(10.0, 10, 0.0, 5.0, 5, false);
Study run_confined_block(const std::string &before, const std::string &after) {
    const auto left = kBlock.where([](const Node &n) { return n.x == 0.0; });
    const auto right = kBlock.where([](const Node &n) { return n.x == 10.0; });
    std::string data = surf_data(kBlock, {{left, 10.0}, {right, 8.0}}, "STK\nh.stk\n");
    data.insert(data.rfind("STOP\n"), after);
    data.insert(data.find("COOR"), before);
    return run_voran(data);
}

// The block: saturated throughout, heads linear in x, pressures POIDS
// (h - y), inflow K 2 5 / 10.
TEST(Surf, ConfinedFlowGivesLinearHeadsAndItsDischarge) {
    const TriangleMesh &m = kBlock;
    const Study study = run_confined_block("GEFI\n1 0\n", "");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::vector<double> heads = final_state_vector(study.read("h.stk"));
    ASSERT_EQ(heads.size(), m.rect.nodes.size());
    for (size_t k = 0; k < heads.size(); ++k)
        EXPECT_NEAR(heads[k], 10.0 - 0.2 * m.rect.nodes[k].x, 1e-10 * 10.0) << k + 1;
    const auto pressures = printed_nodal_values(listing, "PRESSURES AT NODES");
    ASSERT_EQ(pressures.size(), heads.size());
    for (const auto &[n, p] : pressures) {
        const double expected = 10.0 * (10.0 - 0.2 * m.rect.nodes[size_t(n - 1)].x - elevation_of(m, n));
        EXPECT_NEAR(p, expected, 1e-5 * expected) << n;
    }
    EXPECT_NEAR(reaction_sums(listing)[1], 1e-5, 1e-5 * 1e-5);
    // One "TimeStep" set: heads, pressures, gradients, velocities.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    EXPECT_EQ(f.sets[0].type(), "TimeStep");
    EXPECT_NE(f.sets[0].find("NodesByGroup"), nullptr);
    EXPECT_NE(f.sets[0].find("ElementsByGroup"), nullptr);
    // The sequential results file: heads and pressures as 4-byte reals, then
    // gradients and velocities, as many values each, and nothing after them.
    std::vector<double> pressures_of_heads;
    for (size_t k = 0; k < heads.size(); ++k) pressures_of_heads.push_back((heads[k] - m.rect.nodes[k].y) * 10.0);
    const std::string n = framed(be32(uint32_t(heads.size())));
    const std::string nodal = framed(header("CH_H")) + n + framed(reals4(heads)) + framed(header("PRES")) + n +
                              framed(reals4(pressures_of_heads)) + framed(header("GRAD"));
    const std::string bytes = study.read("etude_calc.resu");
    const auto at = bytes.find(nodal);
    ASSERT_NE(at, std::string::npos);
    const std::string count = bytes.substr(at + nodal.size(), 12);
    uint32_t values = 0;
    for (size_t k = 4; k < 8; ++k) values = (values << 8) | uint8_t(count[k]);
    EXPECT_GE(values, 2 * m.elements.size());
    const size_t vits = at + nodal.size() + 12 + 8 + 4 * size_t{values};
    EXPECT_EQ(bytes.substr(vits, 48 + 12), framed(header("VITS")) + count);
    EXPECT_EQ(bytes.size(), vits + 60 + 8 + 4 * size_t{values});
    keep_on_failure(study);
}

// The heads that SURF's STK writes on the block are complete when the
// module ends: a RARA of the same run starts from them (INI, mode 3) and,
// under the same heads held, keeps the linear field.
TEST(Surf, ALaterModuleOfTheRunReadsItsHeads) {
    const TriangleMesh &m = kBlock;
    const Study study =
        run_confined_block("", "RARA\n0\n0. 1. 0.\nP H\n30 1.E-8\n2\n0. 1.\nINI\n0\n3\nh.stk\nSTK\nr.stk\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> surf = final_state_vector(study.read("h.stk")),
                              rara = final_state_vector(study.read("r.stk"));
    ASSERT_EQ(surf.size(), m.rect.nodes.size());
    ASSERT_EQ(rara.size(), surf.size());
    for (size_t k = 0; k < surf.size(); ++k) {
        EXPECT_NEAR(surf[k], 10.0 - 0.2 * m.rect.nodes[k].x, 1e-10 * 10.0) << k + 1;
        EXPECT_NEAR(rara[k], surf[k], 1e-8 * 10.0) << k + 1;
    }
    keep_on_failure(study);
}

// Heads 0 at both sides of a block below the datum and a nodal inflow: the
// loads drive the flow although no prescribed head is non-zero, and SURF
// gives LINE's heads after a LINE on the sparse solver.
TEST(Surf, RechargeUnderHeadsAtTheDatumGivesLinesHeads) {
    const TriangleMesh m(10.0, 10, -10.0, -5.0, 5, false);
    const auto sides = m.where([](const Node &n) { return n.x == 0.0 || n.x == 10.0; });
    const int inflow = m.where([](const Node &n) { return n.x == 5.0 && n.y == -7.0; }).at(0);
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(inflow) + "\n1\n1.E-5\n0\n";
    std::string data = surf_data(m, {{sides, 0.0}}, "STK\nh.stk\n", loads);
    data.insert(data.find("SURF\n"), "LINE\n0\n0 0\nMUL\n1 0\nCHO\n2\nu.cho\n");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> line = cho_nodal_vector(study.read("u.cho"));
    const std::vector<double> surf = final_state_vector(study.read("h.stk"));
    ASSERT_EQ(surf.size(), m.rect.nodes.size());
    ASSERT_EQ(line.size(), surf.size());
    EXPECT_GT(surf[size_t(inflow - 1)], 0.1);
    for (size_t k = 0; k < surf.size(); ++k) EXPECT_NEAR(surf[k], line[k], 1e-9 * line[size_t(inflow - 1)]) << k + 1;
    keep_on_failure(study);
}

// NITER above 1000 asks for an ALPHA record; two modules each run; a
// "TEST" run prints the records and computes nothing.
TEST(Surf, RecordsRepeatedModulesAndTestRun) {
    const TriangleMesh m(10.0, 4, 0.0, 5.0, 2, false);
    const auto left = m.where([](const Node &n) { return n.x == 0.0; });
    const auto right = m.where([](const Node &n) { return n.x == 10.0; });
    std::string data = surf_data(m, {{left, 10.0}, {right, 8.0}}, "0.7\n", "", 1005);
    data.insert(data.find("STOP\n"), "SURF\n10.\n0. 1. 0.\n5 1.E-4\n");
    Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    std::string listing = study.read("etude_calc.list");
    size_t modules = 0;
    for (auto at = listing.find("CONVERGENCE AFTER"); at != std::string::npos;
         at = listing.find("CONVERGENCE AFTER", at + 1))
        ++modules;
    EXPECT_EQ(modules, 2u);
    EXPECT_NE(listing.find("(NITER) =           5"), std::string::npos) << listing;
    keep_on_failure(study);

    data.replace(0, 4, "TEST");
    study = run_voran(data, {"etude", "calc", "T"});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("Fluid volumetric weight"), std::string::npos);
    EXPECT_EQ(listing.find("CONVERGENCE AFTER"), std::string::npos);
    EXPECT_EQ(listing.find("PRESSURES AT NODES"), std::string::npos);
    keep_on_failure(study);
}

// Neither a prescribed head nor a seepage point: the conductivity is
// singular and the run stops on the pivot instead of printing nonsense; a
// model with two unknowns per node is refused.
TEST(Surf, SingularOrWrongModelsStop) {
    const TriangleMesh m(10.0, 4, 0.0, 5.0, 2, false);
    const Study singular = run_voran(surf_data(m, {}, ""));
    EXPECT_NE(singular.exit_status, 0);
    EXPECT_EQ(singular.read("etude_calc.mesg"), "  100\n");

    const RectangleMesh q(0.0, 1.0, 1, 0.0, 1.0, 1, false);
    std::vector<MeshElement> solid{{q.cells[0], "MBQ4", 1}};
    const Study wrong = run_voran("EXEC\n" + mesh_records(q.coordinates(), 2, solid, {"1 1 1. 1.E4 0.3"}) +
                                  "SURF\n10.\n0. 1. 0.\n5 1.E-4\nSTOP\n");
    EXPECT_NE(wrong.exit_status, 0);
    EXPECT_NE(wrong.screen.find("one degree of freedom (the head) per node"), std::string::npos) << wrong.screen;
    keep_on_failure(wrong);
}

} // namespace
} // namespace voran::whole
