// Whole LINE runs whose element results after the solve are computed side
// by side beyond the solids: the stresses of standard, curved and
// multilayer shells (the general result loop and the shells' own pass),
// the forces of plane and space beams (the plane beams under loads of the
// element-load table, whose rows the loop corrects), the stresses of
// consolidation elements, the gradients and velocities of diffusion
// elements, and solids between springs and relations; and the result loops
// of AXIF (every harmonic part, then again for every plane), CSLI and MPLI
// (its own loop): each with 1, 2, 3, 8 and 15 threads, the results file and
// the printed results must be the bytes of the one-thread run.
#include "data_text.hpp"
#include "diffusion_data.hpp"
#include "porous_column.hpp"
#include "shell_model.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

const std::string kPrintedLine = "IMPR\n2 2\n" + kLine + "STOP\n";

// A 14 x 14 plate of `type` shells under a pressure.
std::string shell_plate(const char *type) {
    const ShellModel m = navier_plate(14, type);
    return m.data(m.pressure(2.0), kPrintedLine);
}
std::string flat_shells() { return shell_plate("COQ4"); }
std::string curved_shells() { return shell_plate("COQ8"); }

// The plate of two-layer CMQ4 (family 15).
std::string multilayer_shells() {
    ShellModel m = navier_plate(14, "COQ4", 24);
    m.laws = {{1, {1.0, kYoung, kNu}}, {1, {1.0, 3.0 * kYoung, kNu}}};
    m.layers = {{1, 0.05, -0.025}, {2, 0.05, 0.025}};
    m.family15 = true;
    return m.data(m.pressure(2.0), kPrintedLine);
}

// A frame of `type` beams on a skewed grid of px x py nodes (every grid line
// a beam), the base nodes fixed, the top pushed sideways; in the plane the
// horizontal beams carry a uniform pressure (element-load table).
std::string frame(const char *type, int dim) {
    const int px = 12, py = 9;
    auto id = [&](int i, int j) { return 1 + i + j * px; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py) + " " + std::to_string(dim) + "\n";
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i)
            s += real(1.5 * i + 0.1 * j) + " " + real(1.2 * j + 0.02 * i * i) + (dim == 3 ? " " + real(0.05 * i * j) : "") +
                 "\n";
    std::vector<int> pnte{1}, nte, faces;
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) {
            if (i + 1 < px) {
                nte.insert(nte.end(), {id(i, j), id(i + 1, j)});
                pnte.push_back(static_cast<int>(nte.size()) + 1);
                if (j > 0) faces.insert(faces.end(), {id(i, j), id(i + 1, j)});
            }
            if (j + 1 < py) {
                nte.insert(nte.end(), {id(i, j), id(i, j + 1)});
                pnte.push_back(static_cast<int>(nte.size()) + 1);
            }
        }
    const int n = static_cast<int>(pnte.size()) - 1;
    std::string types;
    for (int e = 0; e < n; ++e) types += std::string(type) + "\n";
    s += "ELEM\n1 0\n" + std::to_string(n) + " 1\n" + ints(pnte) + ints(nte) + types +
         ints(std::vector<int>(static_cast<size_t>(n), 1));
    if (dim == 2)
        s += "beams 1\n1 0. 2.1E11 0.3 0.08 0.0666666666666667 0.00106666666666667 0.\n";
    else
        s += "beams 1\n1\n0. 2.1E11 0.3 0.08 0. 0. 0.002 0.001 0.001 0. 0. 0. 0. 0. 1. 0.\n";
    s += "COND\n0\nNUL\n1\n1 " + std::to_string(px) + " 1\n" + (dim == 2 ? "1 1 1" : "1 1 1 1 1 1") + "\n0\n";
    s += "CHAR\n0\n";
    if (dim == 2) s += "PUR\n" + std::to_string(faces.size() / 2) + " 2\n" + ints(faces) + "1.5E3\n";
    s += "SOL\n0\n1\n" + std::to_string(id(0, py - 1)) + " " + std::to_string(id(px - 1, py - 1)) + " 1\n1\n";
    for (int i = 0; i < px; ++i) s += real(1000.0 + 100.0 * i) + " ";
    return s + "\n0\n" + kPrintedLine;
}
std::string plane_frame() { return frame("PB2", 2); }
std::string space_frame() { return frame("PT2", 3); }

// A slab of 16 x 8 DBQ8 held at 100 on the left and 0 on the right.
std::string diffusion_slab() {
    const RectangleMesh m(0.0, 2.0, 16, 0.0, 1.0, 8, true);
    const auto left = m.nodes_where([](const Node &n) { return std::fabs(n.x) < 1e-12; });
    const auto right = m.nodes_where([](const Node &n) { return std::fabs(n.x - 2.0) < 1e-12; });
    return "EXEC\n" +
           model_records(m.coordinates(), 2, m.elements(), {"1 2 1. 1. 0. 1."}, {{left, 100.0}, {right, 0.0}}) +
           kLineWithPotentials;
}

// A consolidation slab of 16 x 8 CBQ8 under LINE (the coupling off: the
// soil as a solid and steady seepage): the left edge held across, the base
// held down, heads 4 and 10 on the left and right edges, the right edge
// pulled.
std::string consolidation_slab() {
    const RectangleMesh m(0.0, 2.0, 16, 0.0, 1.0, 8, true);
    std::vector<MeshElement> elements = m.elements();
    for (MeshElement &e : elements) e.type = "CBQ8";
    const auto left = m.nodes_where([](const Node &n) { return std::fabs(n.x) < 1e-12; });
    const auto right = m.nodes_where([](const Node &n) { return std::fabs(n.x - 2.0) < 1e-12; });
    const auto base = m.nodes_where([](const Node &n) { return std::fabs(n.y) < 1e-12; });
    auto item = [](const std::vector<int> &nodes, int rank, double value) {
        std::ostringstream s;
        s << "2\n" << nodes.size();
        for (size_t k = 0; k < nodes.size(); ++k) s << (k % 12 == 0 ? '\n' : ' ') << nodes[k];
        s << '\n' << rank << '\n';
        for (size_t k = 0; k < nodes.size(); ++k) s << real(value) << (k % 6 == 5 ? '\n' : ' ');
        return s.str() + "\n";
    };
    return "EXEC\n" +
           mesh_records(m.coordinates(), 2, elements, {"1 1 0. 1000. 0.3 10. 0.3 0. 1.E-5 1.E-5 0."}) +
           "COND\n1\nIMP\n" + item(left, 1, 0.0) + item(base, 2, 0.0) + item(left, 3, 4.0) + item(right, 3, 10.0) +
           "0\nCHAR\n1\nSOL\n0\n" + item(right, 1, 0.05) + "0\n" + kPrintedLine;
}

// A node list item of COND or CHAR: its nodes, then `tail` (a mask, or a
// rank and its values).
std::string item(const std::vector<int> &nodes, const std::string &tail) {
    std::ostringstream s;
    s << "2\n" << nodes.size();
    for (size_t k = 0; k < nodes.size(); ++k) s << (k % 12 == 0 ? '\n' : ' ') << nodes[k];
    s << '\n' << tail << '\n';
    return s.str();
}

std::string repeated(size_t count, double value) {
    std::ostringstream s;
    for (size_t k = 0; k < count; ++k) s << real(value) << (k % 6 == 5 ? '\n' : ' ');
    return s.str();
}

// A thick cylinder (radius 1 to 2, height 1.2) of 10 x 12 AXQ8 in three
// groups, the middle one fixing its own harmonic (2, antisymmetric), the
// others taking the module's; the outer face held, the base held along the
// axis, the bore pushed out by forces that vary around the axis as
// 1 + cos t + 0.5 sin 2t + 0.25 cos 3t: AXIF up to harmonic 3, the parts and
// three planes printed.
std::string axif_cylinder() {
    RectangleMesh m(1.0, 2.0, 10, 0.0, 1.2, 12, true, [](double y) { return y < 0.5 ? 1 : y < 0.7 ? 3 : 2; });
    m.type = "AXQ8";
    const auto outer = m.nodes_where([](const Node &n) { return std::fabs(n.x - 2.0) < 1e-12; });
    const auto base = m.nodes_where([](const Node &n) { return n.y == 0.0 && std::fabs(n.x - 2.0) > 1e-12; });
    const auto bore = m.nodes_where([](const Node &n) { return std::fabs(n.x - 1.0) < 1e-12; });
    std::string samples;
    for (int k = 0; k < 16; ++k) {
        const double t = 2.0 * std::numbers::pi * k / 16;
        samples += real(1.0 + std::cos(t) + 0.5 * std::sin(2.0 * t) + 0.25 * std::cos(3.0 * t)) + "\n";
    }
    return "EXEC\n" +
           mesh_records(m.coordinates(), 2, m.elements(),
                        {"1 99 1 0. 1000. 0.3", "1 99 1 0. 3000. 0.25", "1 2 -1 0. 2000. 0.2"}) +
           "COND\n1\nNUL\n" + item(outer, "1 1 1") + item(base, "0 1 0") + "0\nCHAR\n1\nSOL\n0\n" +
           item(bore, "1\n" + repeated(bore.size(), 0.5)) + "0\nIMPR\n2 2\nAXIF\n1\n3\n3\n0 60 135\n0\n0\n1\n16\n" +
           samples + "STOP\n";
}

// A plane consolidation column of 4 x 25 CBQ8 (E 1000, nu 0, k 0.01,
// gamma_w 10): the sides on rollers, the base held, the top drained and
// loaded; CSLI from the undrained start, five steps, every step's element
// results printed and stored.
std::string csli_column() {
    const RectangleMesh m(0.0, 0.4, 4, 0.0, 2.5, 25, true);
    std::vector<MeshElement> elements = m.elements();
    for (MeshElement &e : elements) e.type = "CBQ8";
    const auto base = m.nodes_where([](const Node &n) { return n.y == 0.0; });
    const auto above = m.nodes_where([](const Node &n) { return n.y > 0.0; });
    const auto top = m.nodes_where([](const Node &n) { return std::fabs(n.y - 2.5) < 1e-12; });
    return "EXEC\n" + mesh_records(m.coordinates(), 2, elements, {"1 1 0. 1000. 0. 10. 0.3 0. 1.E-2 1.E-2 0."}) +
           "COND\n0\nNUL\n" + item(above, "1 0 0") + item(base, "1 1 0") + "0\nCOND\n0\nIMP\n" +
           item(top, "3\n" + repeated(top.size(), 0.0)) + "0\nCHAR\n0\nSOL\n0\n" +
           item(top, "2\n" + repeated(top.size(), -0.01)) +
           "0\nIMPR\n2 2\nCSLI\n7\n0. 0. 0.\n6\n0. 5*0.001\nINC\nSRE\n6*1\n1\nSTOP\n";
}

// The Biot column of the poromechanics runs widened to 4 x 20 OBQ8 (family
// 45), under MPLI: seven steps, the element results printed and stored at
// each.
struct WideColumn {
    int ndim = 2;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;
    explicit WideColumn(const RectangleMesh &m) : cells(m.cells) {
        for (const Node &n : m.nodes) nodes.push_back({n.x, n.y, 0.0});
    }
    std::vector<int> where(double y) const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (std::fabs(nodes[size_t(n - 1)][1] - y) < 1e-12) out.push_back(n);
        return out;
    }
    std::vector<int> top() const { return where(1.0); }
    std::vector<int> base() const { return where(0.0); }
};

const std::string kMpli = "IMPR\n2 2\nMPLI\n0\n8\n0 0 2*0.5 2*1 2*0.5\nCFT\n0 7*1\nSRE\n8*1\n1\n";

std::string mpli_column() {
    return column_data(WideColumn(RectangleMesh(0.0, 0.1, 4, 0.0, 1.0, 20, true)), "OBQ8", kMpli);
}

// The same in three dimensions: ten OTH20 (family 46).
std::string mpli_brick_column() { return column_data(BrickColumn(), "OTH20", kMpli); }

// A plate of 8 x 4 MBQ8 held on its left edge and loaded on its right,
// with after every fourth solid one of the elements that compute nothing
// for the stresses (their rows stay as the loop found them): a spring given
// by its matrix (SP2R), a one-node spring (RG1) and relations (RL2, RM2)
// between nodes of the solid before it.
std::string solids_with_springs_and_relations() {
    const RectangleMesh m(0.0, 4.0, 8, 0.0, 1.0, 4, true);
    std::vector<MeshElement> elements;
    const char *kinds[] = {"SP2R", "RG1", "RL2", "RM2"};
    for (size_t e = 0; e < m.cells.size(); ++e) {
        const std::vector<int> &c = m.cells[e];
        elements.push_back({c, "MBQ8", 1});
        if (e % 4 != 3) continue;
        const int k = int(e / 4) % 4;
        if (k == 1)
            elements.push_back({{c[2]}, kinds[k], 3});
        else
            elements.push_back({{c[k == 0 ? 0 : 3], c[k == 0 ? 1 : 2]}, kinds[k], k + 2});
    }
    const auto left = m.nodes_where([](const Node &n) { return n.x == 0.0; });
    const auto right = m.nodes_where([](const Node &n) { return std::fabs(n.x - 4.0) < 1e-12; });
    return "EXEC\n" +
           mesh_records(m.coordinates(), 2, elements,
                        {"1 1 0. 2.0E5 0.3", "0 2000. 0. 500. -2000. 0. 2000. 0. -500. 0. 500.", "1 1  1.  1000.",
                         "1 1  1. -1.  1.E6", "1\n1 1  1. -1.  1.E6"}) +
           "COND\n1\nIMP\n" + item(left, "1\n" + repeated(left.size(), 0.0)) +
           item(left, "2\n" + repeated(left.size(), 0.0)) + "0\nCHAR\n1\nSOL\n0\n" +
           item(right, "2\n" + repeated(right.size(), -10.0)) + "0\n" + kPrintedLine;
}

// A plane-strain plate of 8 x 4 RBQ8 (family 12) with a fan of four RBT6
// beyond its right edge, their crack-tip corner at (5, 0.5): the left edge
// held, the tip pulled along x and the top right corner pushed down.
std::string crack_tip_plate() {
    RectangleMesh m(0.0, 4.0, 8, 0.0, 1.0, 4, true);
    std::vector<MeshElement> elements = m.elements();
    for (MeshElement &e : elements) e.type = "RBQ8";
    const int tip = m.add(5.0, 0.5);
    for (int j = 0; j < 4; ++j) {
        const double ya = 0.25 * j, yb = ya + 0.25;
        const int upper = m.add(4.0, yb), lower = m.add(4.0, ya);
        elements.push_back({{tip, upper, lower, m.add(4.5, 0.5 * (0.5 + yb)), m.add(4.0, 0.5 * (ya + yb)),
                             m.add(4.5, 0.5 * (0.5 + ya))},
                            "RBT6", 1});
    }
    const auto left = m.nodes_where([](const Node &n) { return n.x == 0.0; });
    const int corner = m.add(4.0, 1.0);
    return "EXEC\n" + mesh_records(m.coordinates(), 2, elements, {"1 1 0. 2.0E5 0.3"}) + "COND\n1\nIMP\n" +
           item(left, "1\n" + repeated(left.size(), 0.0)) + item(left, "2\n" + repeated(left.size(), 0.0)) +
           "0\nCHAR\n1\nSOL\n0\n" + item({tip}, "1\n" + real(50.0)) + item({corner}, "2\n" + real(-20.0)) +
           "0\n" + kPrintedLine;
}

// The plate of flat shells with a membrane group (family 13, model 1) on
// every cell and a Winkler-Pasternak foundation (model 3) under the left
// half: the membranes compute nothing for the matrix and the stresses, the
// foundation's matrix stays on the calling thread.
std::string shells_on_membranes_and_foundation() {
    ShellModel m = navier_plate(14, "COQ4");
    std::vector<std::vector<int>> half;
    for (size_t e = 0; e < m.cells.size(); ++e)
        if (e % 14 < 7) half.push_back(m.cells[e]);
    m.surfaces.push_back({m.cells, "1 2.5 3.E4 0.2 0.15"});
    m.surfaces.push_back({half, "3 250. 20."});
    return m.data(m.pressure(2.0), kPrintedLine);
}

struct FamilyCase {
    const char *name;
    std::string (*data)();
};

void PrintTo(const FamilyCase &c, std::ostream *os) { *os << c.name; }

class ElementResultThreads : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(ElementResultThreads, ResultsFileAndListingAreTheBytesOfTheOneThreadRun) {
    const std::string data = GetParam().data();
    const Study one = run_voran_on_threads(data, 1);
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    const std::string results = one.read("etude_calc.rsv4"), listing = without_clock_lines(one.read("etude_calc.list"));
    ASSERT_GT(results.size(), 1000u);
    keep_on_failure(one);
    for (int threads : {2, 3, 8, 15}) {
        SCOPED_TRACE(threads);
        const Study s = run_voran_on_threads(data, threads);
        EXPECT_EQ(s.exit_status, 0);
        EXPECT_TRUE(s.read("etude_calc.rsv4") == results);
        EXPECT_TRUE(without_clock_lines(s.read("etude_calc.list")) == listing);
        keep_on_failure(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ElementResultThreads,
                         ::testing::Values(FamilyCase{"FlatShells", flat_shells},
                                           FamilyCase{"CurvedShells", curved_shells},
                                           FamilyCase{"MultilayerShells", multilayer_shells},
                                           FamilyCase{"PlaneFrameUnderBeamLoads", plane_frame},
                                           FamilyCase{"SpaceFrame", space_frame},
                                           FamilyCase{"DiffusionSlab", diffusion_slab},
                                           FamilyCase{"ConsolidationSlab", consolidation_slab},
                                           FamilyCase{"SolidsWithSpringsAndRelations",
                                                      solids_with_springs_and_relations},
                                           FamilyCase{"AxifCylinder", axif_cylinder},
                                           FamilyCase{"CsliColumn", csli_column},
                                           FamilyCase{"MpliColumn", mpli_column},
                                           FamilyCase{"MpliBrickColumn", mpli_brick_column},
                                           FamilyCase{"CrackTipPlate", crack_tip_plate},
                                           FamilyCase{"ShellsOnMembranesAndFoundation",
                                                      shells_on_membranes_and_foundation}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
