// One LINE run for each element family that LINE computes, each on a model
// of one or two elements whose answer is known by hand (a bar, a beam, a
// block or a plate under a uniform state, a spring, a steady linear field);
// the nodal values come from the 8-byte file of option CHO.  The families
// LINE does not compute stop with the message that names them, and so do
// VEVU, LINH and DUVU on the families they cannot compute.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using Nodes = std::vector<std::array<double, 3>>;

// One COND or CHAR item: rank `rank` of every listed node := value.
struct Item {
    int rank;
    std::vector<int> nodes;
    double value;
};

std::string items(const std::vector<Item> &list) {
    std::string s;
    for (const Item &it : list) {
        std::vector<int> l{static_cast<int>(it.nodes.size())};
        l.insert(l.end(), it.nodes.begin(), it.nodes.end());
        s += "2\n" + ints(l) + std::to_string(it.rank) + "\n";
        for (size_t k = 0; k < it.nodes.size(); ++k) s += real(it.value) + "\n";
    }
    return s + "0\n";
}

// Nodal forces of one load case.
std::string sol(const std::vector<Item> &loads) { return "CHAR\n1\nSOL\n0\n" + items(loads); }

// The model: the mesh, the prescribed values, the loads (module CHAR's
// records, or none) and the print levels; the analysis module follows.
std::string data(const Nodes &x, int ndim, const std::vector<MeshElement> &elements,
                 const std::vector<std::string> &groups, const std::vector<Item> &held, const std::string &loads) {
    return "EXEC\n" + mesh_records(x, ndim, elements, groups) + "COND\n1\nIMP\n" + items(held) + loads + "IMPR\n2 2\n";
}

// LINE writing its solution to u.cho.
const std::string kLine = "LINE\n1\n0 0\nCHO\n2\nu.cho\nSTOP\n";

// A value of the nodal vector: its place (from 1) and the value by hand.
struct Expect {
    size_t at;
    double value;
};

struct Row {
    const char *family;
    std::string data;           // the model, without its analysis module
    std::vector<Expect> values; // the nodal values solved before any stop
    std::string refusal;        // the message of the stop, if the run stops
    double tolerance = 1e-9;    // relative
};

constexpr double kE = 1.0e4, kA = 0.5, kF = 10.0;

// The rows.  Unit square of MBQ4 (plane stress, E 2e5, nu 0.3, t 1) and
// unit cube of MTH8 pulled by sigma = 100: u = sigma / E along, -nu sigma / E
// across.  Bars and beams of E 1e4, area 0.5: u = F L / (E A); the plane
// cantilever (inertia 0.01, length 2, tip load 1, no shear) v = P L^3 / (3 E I)
// and theta = P L^2 / (2 E I).  A spring of k 1000 beside a bar of stiffness
// E A / L = 5000: u = F / 6000.  Steady diffusion and seepage between 0 and 10
// over two cells: the middle takes 5.
std::vector<Row> rows() {
    std::vector<Row> r;
    const Nodes square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    r.push_back({"1 MBQ4",
                 data(square, 2, {{{1, 2, 3, 4}, "MBQ4", 1}}, {"1 3 0.0 2.0E5 0.3 1.0"},
                      {{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}}, sol({{1, {2, 3}, 50.0}})),
                 {{3, 5e-4}, {5, 5e-4}, {8, -1.5e-4}, {6, -1.5e-4}},
                 ""});
    const Nodes cube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    r.push_back({"2 MTH8",
                 data(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "MTH8", 1}}, {"1 0.0 2.0E5 0.3"},
                      {{1, {1, 4, 5, 8}, 0.0}, {2, {1, 2, 5, 6}, 0.0}, {3, {1, 2, 3, 4}, 0.0}},
                      sol({{1, {2, 3, 6, 7}, 25.0}})),
                 {{19, 5e-4}, {11, -1.5e-4}, {24, -1.5e-4}},
                 ""});
    const Nodes line2{{0, 0, 0}, {2, 0, 0}};
    r.push_back({"3 PB2",
                 data(line2, 2, {{{1, 2}, "PB2", 1}}, {"12 0. " + real(kE) + " 0.3 " + real(kA) + " 0. 0.01 0."},
                      {{1, {1}, 0.0}, {2, {1}, 0.0}, {3, {1}, 0.0}}, sol({{2, {2}, 1.0}, {1, {2}, kF}})),
                 {{4, kF * 2 / (kE * kA)}, {5, 8.0 / (3 * kE * 0.01)}, {6, 4.0 / (2 * kE * 0.01)}},
                 ""});
    r.push_back({"7 BB2",
                 data(line2, 2, {{{1, 2}, "BB2", 1}}, {"1 " + real(kE) + " " + real(kA)},
                      {{1, {1}, 0.0}, {2, {1, 2}, 0.0}}, sol({{1, {2}, kF}})),
                 {{3, kF * 2 / (kE * kA)}},
                 ""});
    const Nodes vertical{{0, 0, 0}, {0, 0, 3}};
    r.push_back({"8 BT2",
                 data(vertical, 3, {{{1, 2}, "BT2", 1}}, {"1 " + real(kE) + " " + real(kA)},
                      {{1, {1, 2}, 0.0}, {2, {1, 2}, 0.0}, {3, {1}, 0.0}}, sol({{3, {2}, kF}})),
                 {{6, kF * 3 / (kE * kA)}},
                 ""});
    const Nodes unit_bar{{0, 0, 0}, {1, 0, 0}};
    r.push_back({"18 RG1",
                 data(unit_bar, 2, {{{1, 2}, "BB2", 1}, {{2}, "RG1", 2}},
                      {"1 " + real(kE) + " " + real(kA), "1 1  1.  1000."}, {{1, {1}, 0.0}, {2, {1, 2}, 0.0}},
                      sol({{1, {2}, kF}})),
                 {{3, kF / 6000.0}},
                 ""});
    const Nodes strip{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    r.push_back({"21 DBQ4",
                 data(strip, 2, {{{1, 2, 5, 4}, "DBQ4", 1}, {{2, 3, 6, 5}, "DBQ4", 1}}, {"1 1 2. 2. 0. 1."},
                      {{1, {1, 4}, 0.0}, {1, {3, 6}, 10.0}}, ""),
                 {{2, 5.0}, {5, 5.0}},
                 ""});
    r.push_back({"25 SBT3",
                 data(strip, 2,
                      {{{1, 2, 5}, "SBT3", 1}, {{1, 5, 4}, "SBT3", 1}, {{2, 3, 6}, "SBT3", 1}, {{2, 6, 5}, "SBT3", 1}},
                      {"2 1 1.E-5 1.E-5 0."}, {{1, {1, 4}, 0.0}, {1, {3, 6}, 10.0}}, ""),
                 {{2, 5.0}, {5, 5.0}},
                 ""});
    const std::string beam3d = "0. " + real(kE) + " 0.3 " + real(kA);
    const Nodes along_x{{0, 0, 0}, {2, 0, 0}};
    const std::vector<Item> clamp6{{1, {1}, 0.0}, {2, {1}, 0.0}, {3, {1}, 0.0},
                                   {4, {1}, 0.0}, {5, {1}, 0.0}, {6, {1}, 0.0}};
    const double g = kE / 2.6;
    r.push_back({"4 PT2",
                 data(along_x, 3, {{{1, 2}, "PT2", 1}},
                      {"1\n" + beam3d + " 0. 0. 0.02 0.01 0.01 0. 0. 0. 0. 0. 1. 0."}, clamp6,
                      sol({{1, {2}, kF}, {2, {2}, 1.0}, {4, {2}, 1.0}})),
                 {{7, kF * 2 / (kE * kA)}, {8, 8.0 / (3 * kE * 0.01)}, {10, 2.0 / (g * 0.02)}, {12, 4.0 / (2 * kE * 0.01)}},
                 ""});
    // Four fibres of 0.125 at (+-0.1, +-0.1): area 0.5, inertia 0.005.
    std::string fibres;
    for (double y : {0.1, -0.1})
        for (double z : {0.1, -0.1}) fibres += "0.125 " + real(y) + " " + real(z) + " 1\n";
    r.push_back({"4 PT2 multifibre",
                 data(along_x, 3, {{{1, 2}, "PT2", 1}},
                      {"5\n4\n1\n1\n0. " + real(kE) + " 0.3\n0. 0. 0.02\n" + fibres + "0 1 0"}, clamp6,
                      sol({{1, {2}, kF}, {2, {2}, 1.0}})),
                 {{7, kF * 2 / (kE * kA)}, {8, 8.0 / (3 * kE * 0.005)}},
                 ""});
    std::vector<Item> clamp7 = clamp6;
    clamp7.push_back({7, {1}, 0.0});
    r.push_back({"14 PP2",
                 data(along_x, 3, {{{1, 2}, "PP2", 1}},
                      {"5 5\n4\n1\n1\n0. " + real(kE) + " 0.3\n0. 0. 0. 1. 0. 0. 0. 0.02\n" + fibres}, clamp7,
                      sol({{1, {2}, kF}, {2, {2}, 1.0}})),
                 {{8, kF * 2 / (kE * kA)}, {9, 8.0 / (3 * kE * 0.005)}},
                 ""});
    // A unit square plate 0.1 thick in its plane, pulled along x by 1 over
    // its edge: sigma = 10, u = 1e-3 along, -3e-4 across.
    const std::vector<Item> plate_held{{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2, 3, 4}, 0.0},
                                       {4, {1, 2, 3, 4}, 0.0}, {5, {1, 2, 3, 4}, 0.0}, {6, {1, 2, 3, 4}, 0.0}};
    const std::string plate_pull = sol({{1, {2, 3}, 0.5}});
    const std::vector<Expect> plate{{7, 1e-3}, {13, 1e-3}, {14, -3e-4}, {20, -3e-4}};
    r.push_back({"5 COQ4",
                 data(square, 3, {{{1, 2, 3, 4}, "COQ4", 1}}, {"1 22 4\n0. " + real(kE) + " 0.3 0.1 0.1 0.1 0.1"},
                      plate_held, plate_pull),
                 plate, ""});
    r.push_back({"5 COQ4 multilayer",
                 data(square, 3, {{{1, 2, 3, 4}, "COQ4", 1}},
                      {"2 22 4\n2 1\n1\n0. " + real(kE) + " 0.3\n1 1\n0.05 0.05\n-0.025 0.025"}, plate_held,
                      plate_pull),
                 plate, ""});
    r.push_back({"15 CMQ4",
                 data(square, 3, {{{1, 2, 3, 4}, "CMQ4", 1}},
                      {"2 3 22 4 2 1\n1\n0. " + real(kE) + " 0.3\n1 1\n0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05\n"
                       "0.05 0.05\n-0.025 0.025"},
                      plate_held, plate_pull),
                 plate, ""});
    // Two bars in series whose facing nodes a relation ties (penalty 1e12):
    // the end moves by F 2 L / (E A).
    r.push_back({"9 RL2",
                 data({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 2,
                      {{{1, 2}, "BB2", 1}, {{3, 4}, "BB2", 1}, {{2, 3}, "RL2", 2}},
                      {"1 " + real(kE) + " " + real(kA), "1 1  1. -1.  1.E12"},
                      {{1, {1}, 0.0}, {2, {1, 2, 3, 4}, 0.0}}, sol({{1, {4}, kF}})),
                 {{7, kF * 2 / (kE * kA)}},
                 "", 1e-7});
    r.push_back({"99 RM2",
                 data({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 2,
                      {{{1, 2}, "BB2", 1}, {{3, 4}, "BB2", 1}, {{2, 3}, "RM2", 2}},
                      {"1 " + real(kE) + " " + real(kA), "1\n1 1  1. -1.  1.E12"},
                      {{1, {1}, 0.0}, {2, {1, 2, 3, 4}, 0.0}}, sol({{1, {4}, kF}})),
                 {{7, kF * 2 / (kE * kA)}},
                 "", 1e-7});
    // A spring of 2000 along x and 500 along y given as its matrix.
    r.push_back({"10 SP2R",
                 data(unit_bar, 2, {{{1, 2}, "SP2R", 1}}, {"0 2000. 0. 500. -2000. 0. 2000. 0. -500. 0. 500."},
                      {{1, {1}, 0.0}, {2, {1}, 0.0}}, sol({{1, {2}, kF}, {2, {2}, -4.0}})),
                 {{3, kF / 2000.0}, {4, -4.0 / 500.0}},
                 ""});
    // A ring r in [1, 2] stretched along its axis by 1e-3 (harmonic 0):
    // u_r = -nu 1e-3 r.
    const Nodes ring{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1.5, 0, 0}, {2, 0.5, 0}, {1.5, 1, 0}, {1, 0.5, 0}};
    const std::vector<int> all8{1, 2, 3, 4, 5, 6, 7, 8};
    r.push_back({"11 AXQ8",
                 data(ring, 2, {{all8, "AXQ8", 1}}, {"1 0 1 0.0 2.0E5 0.3"},
                      {{2, {1, 2, 5}, 0.0}, {2, {3, 4, 7}, 1e-3}, {3, all8, 0.0}}, ""),
                 {{4, -6e-4}, {17, 5e-4}, {22, -3e-4}, {7, -6e-4}},
                 ""});
    // A plane-strain square stretched along x by 1e-3: u_y = -nu / (1 - nu) 1e-3 y.
    const Nodes square8{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}};
    r.push_back({"12 RBQ8",
                 data(square8, 2, {{all8, "RBQ8", 1}}, {"1 1 0. 2.0E5 0.3"},
                      {{1, {1, 4, 8}, 0.0}, {1, {2, 3, 6}, 1e-3}, {2, {1}, 0.0}}, ""),
                 {{6, -0.3 / 0.7 * 1e-3}, {13, 5e-4}, {14, -0.3 / 0.7 * 1e-3}},
                 ""});
    // Conduction k = 1 over a unit cell, 20 on one side, exchange h = 1 to
    // the air at 0 on the other: the far side at 10.
    r.push_back({"23 EB2",
                 data(square, 2, {{{1, 2, 3, 4}, "DBQ4", 1}, {{2, 3}, "EB2", 2}}, {"1 1 1. 1. 0. 1.", "1 1 1."},
                      {{1, {1, 4}, 20.0}}, "CHAR\n1\nECH\n1 2 0.\n"),
                 {{2, 10.0}, {3, 10.0}},
                 ""});
    r.push_back({"24 ETQ4",
                 data(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "DTH8", 1}, {{2, 3, 7, 6}, "ETQ4", 2}},
                      {"1 1. 1. 1. 0. 0. 0. 1.", "1 1."}, {{1, {1, 4, 5, 8}, 20.0}}, "CHAR\n1\nECH\n1 2 0.\n"),
                 {{2, 10.0}, {3, 10.0}, {6, 10.0}, {7, 10.0}},
                 ""});
    Nodes bar_of_cubes;
    for (int i = 0; i <= 2; ++i)
        for (auto [y, z] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}})
            bar_of_cubes.push_back({double(i), double(y), double(z)});
    // Corner k (0..3 around the x axis) of section i is node 4 i + k + 1.
    auto brick = [](int i) {
        return std::vector<int>{4 * i + 1, 4 * i + 5, 4 * i + 6, 4 * i + 2, 4 * i + 4, 4 * i + 8, 4 * i + 7, 4 * i + 3};
    };
    r.push_back({"22 DTH8",
                 data(bar_of_cubes, 3, {{brick(0), "DTH8", 1}, {brick(1), "DTH8", 1}}, {"1 2. 2. 2. 0. 0. 0. 1."},
                      {{1, {1, 2, 3, 4}, 0.0}, {1, {9, 10, 11, 12}, 10.0}}, ""),
                 {{5, 5.0}, {6, 5.0}, {7, 5.0}, {8, 5.0}},
                 ""});
    // Two cells with their own nodes at x = 1, each node tied to its
    // partner by a penalty of 1000 (2000 over the unit width): the
    // resistances 1, 1 / 2000 and 1 in series.
    const Nodes apart{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
    const double t2 = 10.0 / 2.0005;
    r.push_back({"27 CDQ4",
                 data(apart, 2, {{{1, 2, 3, 4}, "DBQ4", 1}, {{5, 6, 7, 8}, "DBQ4", 1}, {{2, 3, 8, 5}, "CDQ4", 2}},
                      {"1 1 1. 1. 0. 1.", "1 1.E3"}, {{1, {1, 4}, 0.0}, {1, {6, 7}, 10.0}}, ""),
                 {{2, t2}, {3, t2}, {5, t2 * 1.0005}, {8, t2 * 1.0005}},
                 ""});
    // A friction bar, beam and tip (slip the last degree of freedom of
    // their nodes, the others held): no friction, the slip of the pulled
    // end F L / (E A); the tip alone F / k.
    const std::vector<Item> slip_held{{1, {1, 2}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2}, 0.0}, {4, {2}, 0.0}};
    r.push_back({"435 KRB2",
                 data(line2, 2, {{{1, 2}, "KRB2", 1}}, {"1 5000. 1.\n1 0."}, slip_held, sol({{4, {1}, kF}})),
                 {{4, kF * 2 / 5000.0}},
                 ""});
    r.push_back({"437 KWB2",
                 data(line2, 2, {{{1, 2}, "KWB2", 1}}, {"1 0. 5000. 0. 1. 0. 1. 0.\n1 0."}, slip_held,
                      sol({{4, {1}, kF}})),
                 {{4, kF * 2 / 5000.0}},
                 ""});
    r.push_back({"436 KPP1",
                 data({{0, 0, 0}}, 2, {{{1}, "KPP1", 1}}, {"1 1000."}, {{1, {1}, 0.0}, {2, {1}, 0.0}, {3, {1}, 0.0}},
                      sol({{4, {1}, kF}})),
                 {{4, kF / 1000.0}},
                 ""});
    // Refused: interfaces need the contact modules.
    r.push_back({"6 FDQ6",
                 data({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {0, 0.5, 0}, {1, 0.5, 0}, {0, 1, 0}, {0.5, 1, 0}, {1, 1, 0},
                       {0, 1, 0}, {0.5, 1, 0}, {1, 1, 0}, {0, 1.5, 0}, {1, 1.5, 0}, {0, 2, 0}, {0.5, 2, 0}, {1, 2, 0}},
                      2,
                      {{{1, 3, 8, 6, 2, 5, 7, 4}, "MBQ8", 1},
                       {{9, 11, 16, 14, 10, 13, 15, 12}, "MBQ8", 1},
                       {{6, 8, 11, 9, 7, 10}, "FDQ6", 2}},
                      {"1 1 0.0 3.0E4 0.0", "2 1 1 1.5E-2 10. 5. 30. 0."}, {{1, {1, 2, 3}, 0.0}, {2, {1, 2, 3}, 0.0}},
                      sol({{2, {15, 16}, -20.0}})),
                 {},
                 "module LINE does not compute interface elements"});
    // Consolidation, the coupling off: the soil as a solid and steady
    // seepage between heads 4 and 10.  Two plane-strain cells (E 1000,
    // nu 0.3) stacked, pulled by sigma_xx = 0.1: eps_xx = (1 - nu^2) 1e-4,
    // eps_yy = -nu (1 + nu) 1e-4; the middle head 7.
    const Nodes column{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    r.push_back({"41 CBQ4",
                 data(column, 2, {{{1, 2, 4, 3}, "CBQ4", 1}, {{3, 4, 6, 5}, "CBQ4", 1}},
                      {"1 1 0. 1000. 0.3 10. 0.3 0. 1.E-5 1.E-5 0."},
                      {{1, {1, 3, 5}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2}, 4.0}, {3, {5, 6}, 10.0}},
                      sol({{1, {2, 6}, 0.05}, {1, {4}, 0.1}})),
                 {{4, 9.1e-5}, {10, 9.1e-5}, {17, -7.8e-5}, {11, -3.9e-5}, {9, 7.0}, {12, 7.0}},
                 ""});
    // The bar of two cubes (E 1000, nu 0.3) pulled by sigma = 100, heads 0
    // and 10 at its ends.
    r.push_back({"42 CTH8",
                 data(bar_of_cubes, 3, {{brick(0), "CTH8", 1}, {brick(1), "CTH8", 1}},
                      {"1 0. 1000. 0.3 10. 0.3 0. 1.E-5 1.E-5 1.E-5 0. 0. 0."},
                      {{1, {1, 2, 3, 4}, 0.0}, {2, {1, 4, 5, 8, 9, 12}, 0.0}, {3, {1, 2, 5, 6, 9, 10}, 0.0},
                       {4, {1, 2, 3, 4}, 0.0}, {4, {9, 10, 11, 12}, 10.0}},
                      sol({{1, {9, 10, 11, 12}, 25.0}})),
                 {{33, 0.2}, {21, 0.1}, {22, -0.03}, {27, -0.03}, {20, 5.0}},
                 ""});
    // Refused: the damage families take their integrity from DMGE.
    r.push_back({"61 GBQ4",
                 data(square, 2, {{{1, 2, 3, 4}, "GBQ4", 1}}, {"1 1 2.5 30000. 0.2 1. 2. 0.5 3. 0.1 0.2"},
                      {{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2, 3, 4}, 1.0}}, sol({{1, {2, 3}, 50.0}})),
                 {},
                 "\"GBQ4\" not expected (LINE)"});
    // Refused: the damage families take their integrity from DMGE.
    r.push_back({"62 GTH8",
                 data(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "GTH8", 1}}, {"1 2.5 30000. 0.2 1. 2. 3. 0.4 0.5 0.6 7. 0.1 0.2"},
                      {{1, {1, 4, 5, 8}, 0.0}, {2, {1, 2, 5, 6}, 0.0}, {3, {1, 2, 3, 4}, 0.0}, {4, {1, 2, 3, 4, 5, 6, 7, 8}, 1.0}},
                      sol({{1, {2, 3, 6, 7}, 25.0}})),
                 {},
                 "\"GTH8\" not expected (LINE)"});
    // Thermo-poro-mechanics with the pressures and temperatures held at 0:
    // the drained solid (E 1e7, nu 0.25) pulled by sigma = 100, in plane
    // strain and in 3D.
    const std::string porous = "2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 ";
    r.push_back({"45 OBQ4",
                 data(square, 2, {{{1, 2, 3, 4}, "OBQ4", 1}}, {"1 1 " + porous + "0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20."},
                      {{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2, 3, 4}, 0.0}, {4, {1, 2, 3, 4}, 0.0}},
                      sol({{1, {2, 3}, 50.0}})),
                 {{5, 0.9375e-5}, {9, 0.9375e-5}, {10, -0.3125e-5}, {14, -0.3125e-5}},
                 ""});
    r.push_back({"46 OTH8",
                 data(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "OTH8", 1}},
                      {"1 " + porous + "1.E-9 0. 0. 0. 1. 2.E6 2. 2. 2. 0. 0. 0. 200. 1.E-4 20."},
                      {{1, {1, 4, 5, 8}, 0.0}, {2, {1, 2, 5, 6}, 0.0}, {3, {1, 2, 3, 4}, 0.0},
                       {4, {1, 2, 3, 4, 5, 6, 7, 8}, 0.0}, {5, {1, 2, 3, 4, 5, 6, 7, 8}, 0.0}},
                      sol({{1, {2, 3, 6, 7}, 25.0}})),
                 {{31, 1e-5}, {17, -2.5e-6}, {38, -2.5e-6}},
                 ""});
    // Refused: the multiphase reinforced soil leaves its element results to
    // the non-linear modules.
    r.push_back({"431 KBQ4",
                 data(strip, 2, {{{1, 2, 5, 4}, "KBQ4", 1}, {{2, 3, 6, 5}, "KBQ4", 1}},
                      {"1 1 2. 1000. .3\n1 0.01 0.\n1 1.E-4 2.E5\n1 30."},
                      {{1, {1, 4}, 0.0}, {1, {3, 6}, 2e-3}, {2, {1}, 0.0}, {3, {1, 4}, 0.0}, {3, {3, 6}, 2e-3}}, ""),
                 {},
                 "\"KBQ4\" not expected (LINE)"});
    r.push_back({"432 KTH8",
                 data(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "KTH8", 1}},
                      {"1 0. 1000. .3\n2 0.01 1. 1. 0. 0. 90.\n1 1.E-4 2.E5\n1 30."},
                      {{1, {1, 4, 5, 8}, 0.0}, {2, {1, 2, 5, 6}, 0.0}, {3, {1, 2, 3, 4}, 0.0}}, ""),
                 {},
                 "\"KTH8\" not expected (LINE)"});
    // A plate on a Winkler foundation of 250 under 5 a unit area, given as
    // its four corner forces: it settles by 5 / 250 as a whole.
    r.push_back({"13 BRQ4",
                 data(square, 3, {{{1, 2, 3, 4}, "COQ4", 1}, {{1, 2, 3, 4}, "BRQ4", 2}},
                      {"1 22 4\n0. " + real(kE) + " 0.3 0.1 0.1 0.1 0.1", "3 250. 0."},
                      {{1, {1, 2, 3, 4}, 0.0}, {2, {1, 2, 3, 4}, 0.0}, {6, {1, 2, 3, 4}, 0.0}},
                      sol({{3, {1, 2, 3, 4}, 1.25}})),
                 {{3, 0.02}, {9, 0.02}, {15, 0.02}, {21, 0.02}},
                 ""});
    // A spring of one degree of freedom a node alone, k = 1000: u = F / k.
    r.push_back({"10 SP1R",
                 data(unit_bar, 2, {{{1, 2}, "SP1R", 1}}, {"0 1000. -1000. 1000."}, {{1, {1}, 0.0}},
                      sol({{1, {2}, kF}})),
                 {{2, kF / 1000.0}},
                 ""});
    // Refused: the boundary elements are EQUA's.
    const std::string no_condition = "COND\n1\nIMP\n0\nIMPR\n2 2\n";
    r.push_back({"31 FB3S",
                 "EXEC\nCOOR\n1 0\n6 2\n0. 0.\n1. 0.\n1. 1.\n0.5 0.\n1. 0.5\n0. 1.\nELEM\n1 0\n3 2\n1 4 7 9\n"
                 "1 2 4 2 3 5 3 6\nFB3S FB3S FB2S\n1 1 2\ncavite\n1 2 3 1\n 1.0 1.0E3 0.25\npotentiel\n21 1 1.5\n" +
                     no_condition,
                 {},
                 "\"FB3S   3\" not expected (LINE)"});
    r.push_back({"32 FTQ4",
                 "EXEC\nCOOR\n1 0\n5 3\n0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\n0.5 0.5 1.\nELEM\n1 0\n4 2\n1 5 8 11 14\n"
                 "1 2 3 4 1 2 5 2 3 5 3 4 5\nFTQ4 FTT3 FTT3M FTT3\n1 1 1 2\ncavite\n2\n 1.0 1.0E3 0.3\n"
                 "onde\n12 2.0 1.0E3 0.25\n" +
                     no_condition,
                 {},
                 "\"FTQ4   3\" not expected (LINE)"});
    r.push_back({"33 FS2K",
                 "EXEC\nCOOR\n1 0\n3 2\n0. 0.\n1. 0.\n2. 0.\nELEM\n1 0\n2 2\n1 3 4\n1 2 3\nFS2K FS1F\n1 2\nmatrice\n"
                 " 0 2\n 1. 2. 3.\n 4. 5. 6. 7. 8. 9. 10.\n 1 2 1.\n 1 2\nsource\n31 1 1.2 340.\n 2 2.5 0.\n" +
                     no_condition,
                 {},
                 "\"FS2K\" not expected (LINE)"});
    // Two plane-strain blocks (E 2e5, nu 0.3) on each other, joined by a
    // joint of normal and tangential stiffness 1e5, under sigma_yy = -100:
    // each block shortens by (1 - nu^2) 100 / E and widens by
    // nu (1 + nu) 100 / E, the joint closes by 100 / 1e5 without slip.
    const double shorten = 0.91 * 100 / 2.0e5;
    r.push_back({"16 EJQ4",
                 data({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 2,
                      {{{1, 2, 3, 4}, "MBQ4", 1}, {{5, 6, 7, 8}, "MBQ4", 1}, {{4, 3, 6, 5}, "EJQ4", 2}},
                      {"1 1 0.0 2.0E5 0.3", "101 1 0 1.E5 1.E5"}, {{1, {1}, 0.0}, {2, {1, 2}, 0.0}},
                      sol({{2, {7, 8}, -50.0}})),
                 {{8, -shorten}, {10, -shorten - 1e-3}, {16, -2 * shorten - 1e-3}, {11, 0.39 * 100 / 2.0e5}},
                 ""});
    // Refused: the multiphase porous and finite-volume elements are computed
    // by their own modules.
    r.push_back({"47 ABQ4",
                 data(square, 2, {{{1, 2, 3, 4}, "ABQ4", 1}},
                      {"1 1 1 2000. 1.E7 .25 1000. .3 1.6666667E-8 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0."},
                      {{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2, 3, 4}, 0.0}, {4, {1, 2, 3, 4}, 0.0}},
                      sol({{1, {2, 3}, 50.0}})),
                 {},
                 "\"ABQ4   4\" not expected (LINE)"});
    const Nodes square9{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0},
                        {0.5, 0.5, 0}};
    const std::vector<int> every9{1, 2, 3, 4, 5, 6, 7, 8, 9};
    r.push_back({"51 VBT6",
                 data(square9, 2, {{{1, 2, 3, 5, 6, 9}, "VBT6", 1}, {{1, 3, 4, 9, 7, 8}, "VBT6", 1}},
                      {"51 1 0. 1.E7 .25 1000. 1.2E-5 1.E-3 1.8E-5 9.81 0.3 1.E-12 0. 1.E-12 1.E5 0."},
                      {{1, {1, 4, 8}, 0.0}, {2, {1, 2, 5}, 0.0}, {3, every9, 0.0}, {4, every9, 0.0}},
                      sol({{1, {2, 3}, 100.0 / 6}, {1, {6}, 200.0 / 3}})),
                 {},
                 "\"VBT6\" not expected (LINE)"});
    // Refused: the interaction lines and faces of the reinforced soil take
    // their stiffness from the points' state of the non-linear modules.
    r.push_back({"433 KLB2",
                 data(line2, 2, {{{1, 2}, "KLB2", 1}}, {"1\n1 0.\n1 30."},
                      {{1, {1, 2}, 0.0}, {2, {1, 2}, 0.0}, {3, {1}, 0.0}}, sol({{3, {2}, kF}})),
                 {},
                 "\"KLB2\" not expected (LINE)"});
    r.push_back({"434 KSQ4",
                 data(square, 3, {{{1, 2, 3, 4}, "KSQ4", 1}}, {"1 0. 90.\n2 30. 100."},
                      {{1, {1, 2, 3, 4}, 0.0}, {2, {1, 2, 3, 4}, 0.0}, {3, {1, 2, 3, 4}, 0.0}}, ""),
                 {},
                 "\"KSQ4\" not expected (LINE)"});
    return r;
}

void PrintTo(const Row &row, std::ostream *os) { *os << row.family; }

class LineFamilies : public ::testing::TestWithParam<Row> {};

TEST_P(LineFamilies, OneRunWithTheAnswerByHand) {
    const Row &row = GetParam();
    const Study study = run_voran(row.data + kLine);
    if (!row.refusal.empty()) {
        EXPECT_EQ(study.exit_status, 1) << study.screen;
        const std::string said = study.screen + study.read("etude_calc.list");
        EXPECT_NE(said.find(row.refusal), std::string::npos) << said;
    } else {
        ASSERT_EQ(study.exit_status, 0) << study.screen;
    }
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    for (const Expect &e : row.values) {
        ASSERT_LE(e.at, u.size()) << row.family;
        EXPECT_NEAR(u[e.at - 1], e.value, row.tolerance * std::fabs(e.value)) << row.family << " value " << e.at;
    }
    keep_on_failure(study);
}

// "Family10_SP2R" for the row "10 SP2R".
std::string case_name(const Row &row) {
    std::string name = row.family;
    for (char &c : name)
        if (c == ' ') c = '_';
    return "Family" + name;
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LineFamilies, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row> &info) { return case_name(info.param); });


// The reactions of plane consolidation nodes (u, v, head): the two forces
// and, at the prescribed heads, the flow of the steady seepage, under the
// title of what they hold.  The column of the row "41 CBQ4": sigma_xx = 0.1
// on its side of height 2 against the held nodes 1, 3 and 5; heads 4 and
// 10 at its ends, permeability 1e-5 over the length 2: a flow 3e-5 through
// the unit width, half at each end node, in at the top, out at the bottom.
TEST(LineReactions, OfConsolidationNodesAreForcesAndFlows) {
    const Nodes column{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    const Study study =
        run_voran(data(column, 2, {{{1, 2, 4, 3}, "CBQ4", 1}, {{3, 4, 6, 5}, "CBQ4", 1}},
                       {"1 1 0. 1000. 0.3 10. 0.3 0. 1.E-5 1.E-5 0."},
                       {{1, {1, 3, 5}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2}, 4.0}, {3, {5, 6}, 10.0}},
                       sol({{1, {2, 6}, 0.05}, {1, {4}, 0.1}})) +
                  kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_FALSE(f.sets.empty());
    EXPECT_EQ(f.sets.front().find("NodesByList", 0, "2D Reactions with moment"), nullptr);
    const Rsv4Block *r = f.sets.front().find("NodesByList", 0, "2D Reactions with flow");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nodes, (std::vector<int>{1, 2, 3, 5, 6}));
    ASSERT_GE(r->values.size(), 15u);
    double fx = 0.0, fy = 0.0;
    std::vector<double> flow;
    for (size_t i = 0; i < 5; ++i) {
        fx += r->values[3 * i];
        fy += r->values[3 * i + 1];
        flow.push_back(r->values[3 * i + 2]);
    }
    EXPECT_NEAR(fx, -0.2, 1e-6);
    EXPECT_NEAR(fy, 0.0, 1e-6);
    const double half = 1.5e-5;
    EXPECT_NEAR(std::fabs(flow[0]), half, 1e-4 * half);
    EXPECT_NEAR(flow[1], flow[0], 1e-4 * half);
    EXPECT_NEAR(flow[2], 0.0, 1e-4 * half);
    EXPECT_NEAR(flow[3], -flow[0], 1e-4 * half);
    EXPECT_NEAR(flow[4], -flow[0], 1e-4 * half);
    keep_on_failure(study);
}

// The reactions of 3D consolidation nodes (u, v, w, head): the three forces
// and, at the prescribed heads, the flow of the steady seepage, as in the
// plane.  The bar of two cubes of the row "42 CTH8": sigma_xx = 100 on its
// unit section against the held nodes 1 to 4; heads 0 and 10 at its ends,
// permeability 1e-5 over the length 2: a flow 5e-5 through the section, a
// quarter at each end node, the end x = 0 against the end x = 2.  Node 7
// holds nothing.
TEST(LineReactions, OfThreeDimensionalConsolidationNodesAreForcesAndFlows) {
    const std::vector<Row> all = rows();
    const auto row = std::find_if(all.begin(), all.end(), [](const Row &r) { return r.family == std::string("42 CTH8"); });
    ASSERT_NE(row, all.end());
    const Study study = run_voran(row->data + kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_FALSE(f.sets.empty());
    EXPECT_EQ(f.sets.front().find("NodesByList", 0, "3D Reactions"), nullptr);
    const Rsv4Block *r = f.sets.front().find("NodesByList", 0, "3D Reactions with flow");
    ASSERT_NE(r, nullptr);
    const std::vector<int> nodes{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12};
    ASSERT_EQ(r->nodes, nodes);
    ASSERT_GE(r->values.size(), 4 * nodes.size());
    double fx = 0.0, fy = 0.0, fz = 0.0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        fx += r->values[4 * i];
        fy += r->values[4 * i + 1];
        fz += r->values[4 * i + 2];
    }
    EXPECT_NEAR(fx, -100.0, 1e-4);
    EXPECT_NEAR(fy, 0.0, 1e-4);
    EXPECT_NEAR(fz, 0.0, 1e-4);
    const double quarter = 1.25e-5;
    const auto flow = [&](size_t i) { return double(r->values[4 * i + 3]); };
    EXPECT_NEAR(std::fabs(flow(0)), quarter, 1e-4 * quarter);
    for (size_t i : {1, 2, 3}) EXPECT_NEAR(flow(i), flow(0), 1e-4 * quarter) << nodes[i];
    for (size_t i : {4, 5, 6}) EXPECT_NEAR(flow(i), 0.0, 1e-4 * quarter) << nodes[i];
    for (size_t i : {7, 8, 9, 10}) EXPECT_NEAR(flow(i), -flow(0), 1e-4 * quarter) << nodes[i];
    keep_on_failure(study);
}

// ------------------------------------- the other modules of the same models

// VEVU and LINH share LINE's element passes and post-processing: without
// a refusal the boundary, multiphase porous and finite-volume groups
// aborted, the damage groups gave NaN displacements (VEVU) or a zero pivot
// (LINH), the reinforced-soil groups stopped with a word on the error unit
// only or ended with NaN values.  LINH also asks for a combined matrix that
// the consolidation and thermo-poro-mechanical families do not have.  DUVU
// aborted on the boundary and porous groups and ended normally with no
// displacement under the loads of a finite-volume group.  Each refuses such
// a group at its start, naming its type and the module.
struct ModuleRun {
    const char *module;
    std::string records; // the module's keyword and records
};

struct RefusalCase {
    ModuleRun run;
    Row row;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.run.module << " " << c.row.family; }

// The type as the refusal quotes it: that of LINE's refusal, else the
// row's type name.
std::string quoted_type(const Row &row) {
    if (row.refusal.empty()) return std::string(row.family).substr(std::string(row.family).find(' ') + 1);
    return row.refusal.substr(1, row.refusal.find('"', 1) - 1);
}

std::vector<RefusalCase> refusal_cases(const ModuleRun &run, const std::vector<int> &families) {
    std::vector<RefusalCase> c;
    for (const Row &row : rows())
        for (int f : families)
            if (std::stoi(row.family) == f) c.push_back({run, row});
    return c;
}

class ModuleRefusesFamily : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ModuleRefusesFamily, AtItsStart) {
    const RefusalCase &c = GetParam();
    const Study study = run_voran(c.row.data + c.run.records + "STOP\n");
    const std::string said = study.screen + study.read("etude_calc.list");
    EXPECT_EQ(study.exit_status, 1) << said;
    const std::string refusal = "\"" + quoted_type(c.row) + "\" not expected (" + c.run.module + ")";
    EXPECT_NE(study.screen.find(refusal), std::string::npos) << said;
    keep_on_failure(study);
}

const std::vector<int> kWithoutLinearResults{31, 32, 33, 47, 51, 61, 62, 431, 432, 433, 434};

std::vector<int> with(std::vector<int> families, const std::vector<int> &more) {
    families.insert(families.end(), more.begin(), more.end());
    return families;
}

std::string refusal_name(const ::testing::TestParamInfo<RefusalCase> &info) { return case_name(info.param.row); }

INSTANTIATE_TEST_SUITE_P(Vevu, ModuleRefusesFamily,
                         ::testing::ValuesIn(refusal_cases({"VEVU", "VEVU\n1\n1.E-10\n"}, kWithoutLinearResults)),
                         refusal_name);
INSTANTIATE_TEST_SUITE_P(Linh, ModuleRefusesFamily,
                         ::testing::ValuesIn(refusal_cases({"LINH", "LINH\n1\n0.\n"},
                                                           with(kWithoutLinearResults, {41, 42, 45, 46}))),
                         refusal_name);
INSTANTIATE_TEST_SUITE_P(Duvu, ModuleRefusesFamily,
                         ::testing::ValuesIn(refusal_cases({"DUVU", "DUVU\n1\n1 20 1.E-6\n1\n1.\n"},
                                                           {31, 32, 33, 46, 47, 51})),
                         refusal_name);

} // namespace
} // namespace voran::whole
