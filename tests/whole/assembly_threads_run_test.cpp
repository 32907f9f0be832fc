// Whole runs whose element matrices the team computes beyond the linear
// solids: shell plates (standard and multilayer) and a beam frame (LINE), a
// consolidation column (CSLI), a porous column (MPLI), a diffusion slab
// (LINE) and a DUVU run of plastic bricks under the tangent method, each
// with 1, 2, 3, 8 and 15 threads: the results and stored files must be the
// bytes of the one-thread run; a stop in a shell computed on a worker
// prints what the one-thread run prints.
#include "data_text.hpp"
#include "diffusion_data.hpp"
#include "porous_column.hpp"
#include "shell_model.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The shell plate: 12 x 12 COQ4 under a pressure.
std::string shell_plate() {
    const ShellModel m = navier_plate(12, "COQ4");
    return m.data(m.pressure(2.0), kLine);
}

// The same plate of two-layer CMQ4 (family 15).
std::string multilayer_plate() {
    ShellModel m = navier_plate(12, "COQ4", 24);
    m.laws = {{1, {1.0, kYoung, kNu}}, {1, {1.0, 3.0 * kYoung, kNu}}};
    m.layers = {{1, 0.05, -0.025}, {2, 0.05, 0.025}};
    m.family15 = true;
    return m.data(m.pressure(2.0), kLine);
}

// A plane frame of PB2 beams on a grid of 9 x 7 nodes (every grid line a
// beam), the base nodes fixed, the top pushed sideways.
std::string beam_frame() {
    const int px = 9, py = 7;
    auto id = [&](int i, int j) { return 1 + i + j * px; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py) + " 2\n";
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) s += real(1.5 * i + 0.1 * j) + " " + real(1.2 * j + 0.02 * i * i) + "\n";
    std::vector<int> pnte{1}, nte;
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) {
            if (i + 1 < px) nte.insert(nte.end(), {id(i, j), id(i + 1, j)});
            if (i + 1 < px) pnte.push_back(static_cast<int>(nte.size()) + 1);
            if (j + 1 < py) nte.insert(nte.end(), {id(i, j), id(i, j + 1)});
            if (j + 1 < py) pnte.push_back(static_cast<int>(nte.size()) + 1);
        }
    const int n = static_cast<int>(pnte.size()) - 1;
    std::string types;
    for (int e = 0; e < n; ++e) types += "PB2\n";
    s += "ELEM\n1 0\n" + std::to_string(n) + " 1\n" + ints(pnte) + ints(nte) + types +
         ints(std::vector<int>(static_cast<size_t>(n), 1));
    s += "beams 1\n1 0. 2.1E11 0.3 0.08 0.0666666666666667 0.00106666666666667 0.\n";
    s += "COND\n0\nNUL\n1\n1 " + std::to_string(px) + " 1\n1 1 1\n0\n";
    s += "CHAR\n0\nSOL\n0\n1\n" + std::to_string(id(0, py - 1)) + " " + std::to_string(id(px - 1, py - 1)) +
         " 1\n1\n";
    for (int i = 0; i < px; ++i) s += real(1000.0 + 100.0 * i) + " ";
    return s + "\n0\nLINE\n1\n0 0\nSTOP\n";
}

// The consolidation column of CBQ8: lateral motion held, the base fixed,
// the head held at the top, 10 kPa on the top; three steps of CSLI.
std::string consolidation_column() {
    const Column m(2);
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\n" << mesh_data(m);
    const auto base = m.base(), top = m.top();
    const auto above = m.where([](double z) { return z > 0.0; });
    d << "COND\n2\nNUL\n2\n" << list(above) << '\n' << mask(2, 1) << "\n2\n" << list(base) << '\n'
      << mask(2, 2) << "\n0\n";
    d << "COND\n2\nIMP\n2\n" << list(top) << "\n3\n";
    for (size_t k = 0; k < top.size(); ++k) d << "0. ";
    d << "\n0\nCHAR\n1\nSOL\n0\n2\n" << list(top) << "\n2\n";
    for (int n : top) {
        const bool corner = std::fabs(m.nodes[size_t(n - 1)][0]) < 1e-12 ||
                            std::fabs(m.nodes[size_t(n - 1)][0] - 0.1) < 1e-12;
        d << -1.0 * (corner ? 1.0 / 6 : 4.0 / 6) << ' ';
    }
    d << "\n0\nCSLI\n0\n0. 0. 0.\n3\n0. 2*0.01\nSTK\nheads.stk\ndisp.stk\nSTOP\n";
    return d.str();
}

// The porous column of OBQ8 under MPLI, its fields stored.
std::string porous_column() {
    const Column m(2);
    return column_data(m, "OBQ8", "MPLI\n0\n373\n" + kTable + "\nCFT\n0 372*1\n" + kStored + kStorageFiles);
}

// A slab of 12 x 6 DBQ8 held at 100 on the left and 0 on the right.
std::string diffusion_slab() {
    const RectangleMesh m(0.0, 2.0, 12, 0.0, 1.0, 6, true);
    const auto left = m.nodes_where([](const Node &n) { return std::fabs(n.x) < 1e-12; });
    const auto right = m.nodes_where([](const Node &n) { return std::fabs(n.x - 2.0) < 1e-12; });
    return "EXEC\n" +
           model_records(m.coordinates(), 2, m.elements(), {"1 2 1. 1. 0. 1."}, {{left, 100.0}, {right, 0.0}}) +
           kLineWithPotentials;
}

// A block of 6 x 5 x 4 MTH8 of model 10 (cohesion 5), the base held, the
// top loaded: DUVU in three increments by the tangent method, so that the
// points yield and options 2 and 21 assemble.
std::string plastic_block() {
    const int nx = 6, ny = 5, nz = 4, px = nx + 1, py = ny + 1, pz = nz + 1;
    auto id = [&](int i, int j, int k) { return 1 + i + j * px + k * px * py; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py * pz) + " 3\n";
    for (int k = 0; k < pz; ++k)
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i)
                s += real(i + 0.07 * j) + " " + real(0.9 * j + 0.03 * i * i) + " " + real(0.8 * k + 0.05 * i * j) +
                     "\n";
    std::vector<int> pnte{1}, nte, groups;
    std::string types;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                for (int n : {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k + 1),
                              id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)})
                    nte.push_back(n);
                pnte.push_back(static_cast<int>(nte.size()) + 1);
                groups.push_back(1);
                types += "MTH8\n";
            }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " 1\n" + ints(pnte) + ints(nte) + types + ints(groups);
    s += "solids\n10 0.0 3.0E4 0.25 5. 30. 30.\n";
    const int top0 = id(0, ny, pz - 1), top1 = id(nx, ny, pz - 1);
    s += "COND\n0\nNUL\n1\n1 " + std::to_string(px * py) + " 1\n1 1 1\n0\n";
    s += "CHAR\n0\nSOL\n0\n1\n" + std::to_string(top0) + " " + std::to_string(top1) + " 1\n2\n";
    for (int n = top0; n <= top1; ++n) s += real(-4.0 - 0.4 * (n - top0)) + " ";
    s += "\n1\n" + std::to_string(top0) + " " + std::to_string(top1) + " 1\n1\n";
    for (int n = top0; n <= top1; ++n) s += "2. ";
    return s + "\n0\nDUVU\n1\n3 30 1e-5\n2\n0.3 0.5 0.65\nSTOP\n";
}

// A node list item of COND or CHAR: the nodes, the rank, one value each.
std::string node_item(const std::vector<int> &nodes, int rank, double value) {
    std::string s = "2\n" + std::to_string(nodes.size()) + "\n" + ints(nodes) + std::to_string(rank) + "\n";
    for (size_t k = 0; k < nodes.size(); ++k) s += real(value) + (k % 6 == 5 ? "\n" : " ");
    return s + "\n";
}

// Reinforced soil under DUVU: Mohr-Coulomb soil (c = 10, phi = psi = 30)
// carrying inclusions at 30 degrees, the base held (soil and
// reinforcement), the top nodes of the first half in x pushed down by
// `force` times the three factors, the points yielding from the second
// increment on.  In the plane a strip of 8 x 6 KBQ4 (family 431) with a
// row of KLB2 interaction lines (433) along the middle height, in space a
// block of 8 x 3 x 4 KTH8 (432) with a layer of KSQ4 interaction faces
// (434) at the middle height.
std::string reinforced_soil(int ndim, int imet, double force, const std::string &factors) {
    const int nx = 8, ny = ndim == 2 ? 6 : 3, nz = ndim == 2 ? 0 : 4;
    const int px = nx + 1, py = ny + 1, pz = nz + 1;
    auto id = [&](int i, int j, int k) { return 1 + i + j * px + k * px * py; };
    const int count = px * py * pz;
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(count) + " " + std::to_string(ndim) + "\n";
    for (int k = 0; k < pz; ++k)
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i)
                s += real(i + 0.05 * j) + " " + real(j + 0.03 * i) + (ndim == 3 ? " " + real(k + 0.02 * i * j) : "") +
                     "\n";
    std::vector<int> pnte{1}, nte, groups, base, top;
    std::string types;
    auto add = [&](const std::vector<int> &nodes, const char *type, int group) {
        nte.insert(nte.end(), nodes.begin(), nodes.end());
        pnte.push_back(static_cast<int>(nte.size()) + 1);
        types += std::string(type) + "\n";
        groups.push_back(group);
    };
    if (ndim == 2) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) add({id(i, j, 0), id(i + 1, j, 0), id(i + 1, j + 1, 0), id(i, j + 1, 0)}, "KBQ4", 1);
        for (int i = 0; i < nx; ++i) add({id(i, ny / 2, 0), id(i + 1, ny / 2, 0)}, "KLB2", 2);
        for (int i = 0; i < px; ++i) base.push_back(id(i, 0, 0));
        for (int i = 0; 2 * i <= nx; ++i) top.push_back(id(i, ny, 0));
    } else {
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    add({id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k + 1),
                         id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)},
                        "KTH8", 1);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                add({id(i, j, nz / 2), id(i + 1, j, nz / 2), id(i + 1, j + 1, nz / 2), id(i, j + 1, nz / 2)}, "KSQ4",
                    2);
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i) base.push_back(id(i, j, 0));
        for (int j = 0; j < py; ++j)
            for (int i = 0; 2 * i <= nx; ++i) top.push_back(id(i, j, nz));
    }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " 2\n" + ints(pnte) + ints(nte) + types + ints(groups);
    if (ndim == 2)
        s += "kb\n10 1 0. 1.E4 0.3 10. 30. 30.\n1 1.E-3 30.\n1 1. 2.E5\n1 1.E3\n";
    else
        s += "kt\n10 0. 1.E4 0.3 10. 30. 30.\n1 1.E-3 30. 20.\n1 1. 2.E5\n1 1.E3\n";
    s += ndim == 2 ? "kl\n1\n1 30.\n1 1.E3\n" : "ks\n1 30. 20.\n1 1.E3\n";
    s += "COND\n1\nIMP\n";
    for (int rank = 1; rank <= ndim + 1; ++rank) s += node_item(base, rank, 0.0);
    s += "0\nCHAR\n1\nSOL\n0\n" + node_item(top, ndim, force) + "0\nIMPR\n2 2\n";
    return s + "DUVU\n1\n3 100 1e-5\n" + std::to_string(imet) + "\n" + factors + "\nSTOP\n";
}
std::string reinforced_strip_initial() { return reinforced_soil(2, 1, -40.0, "0.3 0.4 0.45"); }
std::string reinforced_strip_tangent() { return reinforced_soil(2, 2, -40.0, "0.5 0.8 1."); }
std::string reinforced_block_initial() { return reinforced_soil(3, 1, -12.0, "0.5 0.6 0.65"); }
std::string reinforced_block_tangent() { return reinforced_soil(3, 2, -20.0, "0.5 0.8 1."); }

struct FamilyCase {
    const char *name;
    std::string (*data)();
    std::vector<std::string> files; // compared byte for byte
    bool listing = false;           // the listing too, but its clock lines
};

void PrintTo(const FamilyCase &c, std::ostream *os) { *os << c.name; }

class AssemblyThreads : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(AssemblyThreads, ResultsAreTheBytesOfTheOneThreadRun) {
    const FamilyCase &c = GetParam();
    const std::string data = c.data();
    const Study one = run_voran_on_threads(data, 1);
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    std::vector<std::string> expected;
    for (const std::string &f : c.files) {
        expected.push_back(one.read(f));
        ASSERT_GT(expected.back().size(), 100u) << f;
    }
    const std::string listing = without_clock_lines(one.read("etude_calc.list"));
    keep_on_failure(one);
    for (int threads : {2, 3, 8, 15}) {
        SCOPED_TRACE(threads);
        const Study s = run_voran_on_threads(data, threads);
        EXPECT_EQ(s.exit_status, 0);
        for (size_t k = 0; k < c.files.size(); ++k) EXPECT_TRUE(s.read(c.files[k]) == expected[k]) << c.files[k];
        if (c.listing) {
            EXPECT_TRUE(without_clock_lines(s.read("etude_calc.list")) == listing);
        }
        keep_on_failure(s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, AssemblyThreads,
    ::testing::Values(FamilyCase{"ShellPlateLine", shell_plate, {"etude_calc.rsv4"}},
                      FamilyCase{"MultilayerPlateLine", multilayer_plate, {"etude_calc.rsv4"}},
                      FamilyCase{"BeamFrameLine", beam_frame, {"etude_calc.rsv4"}},
                      FamilyCase{"ConsolidationColumnCsli", consolidation_column, {"heads.stk", "disp.stk"}},
                      FamilyCase{"PorousColumnMpli", porous_column, {"etude_calc.rsv4", "u.stk", "p.stk"}},
                      FamilyCase{"DiffusionSlabLine", diffusion_slab, {"etude_calc.rsv4", "u.cho"}},
                      FamilyCase{"PlasticBlockDuvuTangent", plastic_block, {"etude_calc.rsv4"}},
                      FamilyCase{"ReinforcedStripDuvuInitial", reinforced_strip_initial, {"etude_calc.rsv4"}, true},
                      FamilyCase{"ReinforcedStripDuvuTangent", reinforced_strip_tangent, {"etude_calc.rsv4"}, true},
                      FamilyCase{"ReinforcedBlockDuvuInitial", reinforced_block_initial, {"etude_calc.rsv4"}, true},
                      FamilyCase{"ReinforcedBlockDuvuTangent", reinforced_block_tangent, {"etude_calc.rsv4"}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AssemblyThreadsStop, ADegenerateShellOnAWorkerStopsAsOnOneThread) {
    // Node 80 moved onto node 79: the shells around it lose an edge, the
    // first of them in the run of shells that the workers share.
    ShellModel m = navier_plate(12, "COQ4");
    m.x[79] = m.x[78];
    const std::string data = m.data(m.pressure(2.0), kLine);
    const Study one = run_voran_on_threads(data, 1);
    const Study eight = run_voran_on_threads(data, 8);
    EXPECT_EQ(one.exit_status, 1);
    EXPECT_EQ(eight.exit_status, one.exit_status);
    EXPECT_EQ(eight.read("etude_calc.mesg"), one.read("etude_calc.mesg"));
    EXPECT_NE(one.read("etude_calc.mesg").find("700"), std::string::npos);
    EXPECT_EQ(eight.screen, one.screen);
    keep_on_failure(one);
    keep_on_failure(eight);
}

} // namespace
} // namespace voran::whole
