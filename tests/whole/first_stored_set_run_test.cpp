// The first stored set (time step 0, t = T0) of the time-stepping modules
// holds the prescribed values of their first condition set, under the
// default functions of the sets (1 at every time): a diffusion strip of
// DBQ4 cells whose faces are held at 100 and 40 (DTLI, VIZU, DTTH, GELS,
// VIZO, RARA, DEVO), a consolidation column whose top head is held at 2
// (CSLI, VUDI), a poromechanics column whose top pressure is held at 50 kPa
// and whose top is settled by 1 mm (MPLI, MPNL: OBQ8, OBQ84, ABQ8, OTH20;
// T0 0 and 10, without and with CFT, steps and instants), the damage
// square whose displacements are held at 0.01 x (DMGE) and a square pulled
// up by 0.005 (DYNI).
#include "diffusion_data.hpp"
#include "porous_column.hpp"
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Nodes held at `value` in component `component` (from 1) of the nodal
// block `title` of group 1 ("": its first), `per_node` values a node.
struct Held {
    std::string title;
    int per_node;
    std::vector<int> nodes;
    int component;
    double value;
};

struct FirstSetCase {
    std::string name, data;
    std::vector<Held> held;
};

// ------------------------------------------------------------ diffusion

const RectangleMesh kStrip = strip(1.0, 4);

std::vector<MeshElement> strip_cells() {
    std::vector<MeshElement> out;
    for (const auto &c : kStrip.cells) out.push_back({c, kStrip.type, 1});
    return out;
}

std::string strip_model(const std::string &group) {
    return model_records(kStrip.coordinates(), 2, strip_cells(), {group},
                         {{face(kStrip, 0.0), 100.0}, {face(kStrip, 1.0), 40.0}});
}

const std::vector<Held> kStripHeld = {{"", 1, face(kStrip, 0.0), 1, 100.0}, {"", 1, face(kStrip, 1.0), 1, 40.0}};

const std::string kLinearConduction = "1 1 1. 1. 0. 1.";

std::vector<FirstSetCase> diffusion_cases() {
    const std::string steps = "3\n0. 0.01 0.01\n";
    return {
        {"DTLI", strip_model(kLinearConduction) + "DTLI\n0\n" + steps, kStripHeld},
        {"VIZU", strip_model(kLinearConduction) + "VIZU\n0\nP\n5 1.E-6\n0\n" + steps, kStripHeld},
        // DTTH's condition sets act only through the changes of their
        // multipliers from one time point to the next: its held nodes start
        // from the initial state (INI), which the first set holds.
        {"DTTH", strip_model(kLinearConduction) + "DTTH\n0 1.E-6\n" + steps + "INI\n1\n20.\n",
         {{"", 1, face(kStrip, 0.0), 1, 20.0}, {"", 1, face(kStrip, 1.0), 1, 20.0}}},
        {"GELS", strip_model("7 1 2.E6 2.E6 1.5 1.5 0.") + "GELS\n0\n3\n0. 3600. 3600.\n", kStripHeld},
        {"VIZO",
         strip_model("90 1\n2\n1. 1. 0. 1. 1. 0.\n0 0 0\n0. 200.\n0. 200.") + "VIZO\n0\nP\n10 1.E-8\n0\n0.5\n0\n" +
             steps,
         kStripHeld},
        {"RARA", strip_model("4 1 1. 1. 0. 0.3 1. 1. 1. 1. 0. 1. 1.") + "RARA\n0\n0. 1. 0.\nP H\n30 1.E-8\n" + steps,
         kStripHeld},
        {"DEVO",
         strip_model(kLinearConduction) + "DEVO\n0\n5 0.\n" + steps +
             "QAB\n4 0. 20. 20. 10. 40. 20.\n30. 50. 20. 60. 55. 20.\n0. 0. 1. 1. 0.\n",
         kStripHeld},
    };
}

// ------------------------------------------------------- consolidation

// The soil column of soil_column.hpp: displacements held laterally and at
// the base, the top head at 2.
std::string consolidation_data(const std::string &module) {
    const Column m(2);
    std::ostringstream d;
    d << "EXEC\n" << mesh_data(m);
    const auto above = m.where([](double z) { return z > 0.0; });
    d << "COND\n2\nNUL\n2\n" << list(above) << '\n' << mask(2, 1) << "\n2\n" << list(m.base()) << '\n' << mask(2, 2)
      << "\n0\nIMP\n2\n" << list(m.top()) << "\n3\n";
    for (size_t k = 0; k < m.top().size(); ++k) d << "2. ";
    d << "\n0\n" << module << "STOP\n";
    return d.str();
}

std::vector<FirstSetCase> consolidation_cases() {
    const Column m(2);
    return {
        {"CSLI", consolidation_data("CSLI\n0\n0. 0. 0.\n3\n0. 0.01 0.01\n"), {{"Hydraulic Head", 1, m.top(), 1, 2.0}}},
        {"VUDI", consolidation_data("VUDI\n0\n10 1.E-6\n3\n0. 0.01 0.01\n"), {{"Hydraulic Head", 1, m.top(), 1, 2.0}}},
    };
}

// -------------------------------------------------------- poromechanics

// The column of porous_column.hpp with its top pressure held at 50 kPa and
// its top settled by 1 mm.
template <class M = Column> std::string porous_data(const std::string &type, const std::string &module, const M &m = M(2)) {
    const bool d3 = m.ndim == 3;
    std::string d = column_data(m, type, module);
    const std::string top = list(m.top()) + (d3 ? "\n1 0 1 1 1\n0\n" : "\n1 0 1 1\n0\n");
    const size_t at = d.find(top);
    if (at == std::string::npos) return d;
    std::string values, settlements;
    for (size_t k = 0; k < m.top().size(); ++k) {
        values += "5.E4 ";
        settlements += "-1.E-3 ";
    }
    d.replace(at, top.size(),
              list(m.top()) + (d3 ? "\n1 0 1 0 1" : "\n1 0 0 1") + "\n0\nIMP\n2\n" + list(m.top()) +
                  (d3 ? "\n4\n" : "\n3\n") + values + "\n2\n" + list(m.top()) +
                  "\n2\n" + settlements + "\n0\n");
    return d;
}

// The same column of family 47 (ABQ8, one phase: u_x, u_y, p, T a node in
// one nodal block).
std::string multiphase_data(const std::string &module) {
    std::string d = porous_data("ABQ8", module);
    const std::string record = "1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.";
    const size_t at = d.find(record);
    if (at != std::string::npos)
        d.replace(at, record.size(), "1 1 1 2000. 1.E7 .25 1000. .3 1.6666667E-8 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0.");
    return d;
}

std::vector<FirstSetCase> porous_cases() {
    const Column m(2);
    const BrickColumn b;
    const std::vector<Held> plane = {{"Pressure", 1, m.top(), 1, 5e4}, {"2D Displacements", 2, m.top(), 2, -1e-3}};
    const std::vector<Held> brick = {{"Pressure", 1, b.top(), 1, 5e4}, {"3D Displacements", 3, b.top(), 2, -1e-3}};
    const std::vector<Held> multiphase = {{"2D Displacements", 4, m.top(), 3, 5e4},
                                          {"2D Displacements", 4, m.top(), 2, -1e-3}};
    const std::string mpli = "MPLI\n0\n", mpnl = "MPNL\n0\n10 1.E-6\n1\n", base = "3\n0 0.1 0.1\n";
    std::vector<FirstSetCase> out;
    // The time lists: T0 0 or 10, steps or instants (TEM), without and with CFT.
    for (const std::string times : {"3\n0 0.1 0.1\n", "3\n10. 0.1 0.1\n", "3\n5. 5.1 5.2\nTEM\n"})
        for (const std::string cft : {"", "CFT\n0 1 1\n"}) {
            const std::string name = " " + times.substr(2, times.find('\n', 2) - 2) + (cft.empty() ? "" : " CFT");
            out.push_back({"MPLI" + name, porous_data("OBQ8", mpli + times + cft), plane});
            out.push_back({"MPNL" + name, porous_data("OBQ8", mpnl + times + cft), plane});
        }
    out.push_back({"MPLI OBQ84", porous_data("OBQ84", mpli + base), plane});
    out.push_back({"MPNL OBQ84", porous_data("OBQ84", mpnl + base), plane});
    out.push_back({"MPLI OTH20", porous_data("OTH20", mpli + base, b), brick});
    out.push_back({"MPLI ABQ8", multiphase_data(mpli + base), multiphase});
    out.push_back({"MPNL ABQ8", multiphase_data(mpnl + base), multiphase});
    return out;
}

// ---------------------------------------------------------------- DMGE

// The damage square of dmge_run_test.cpp: every displacement held at
// (0.01 x, 0), nodes (i, j) at (0.5 i, 0.5 j), numbered 1 + i + 3 j.
FirstSetCase damage_case() {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n9 2\n";
    for (int n = 1; n <= 9; ++n) d << 0.5 * ((n - 1) % 3) << ' ' << 0.5 * ((n - 1) / 3) << '\n';
    d << "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4\n2 3 6 5\n4 5 8 7\n5 6 9 8\nGBQ4 GBQ4 GBQ4 GBQ4\n1 1 1 1\nsquare\n"
      << "1 1 0. 1000. 0.25 1. 1. 0. 1. 0.02 0.\n"
      << "COND\n1\nIMP\n2\n9 1 2 3 4 5 6 7 8 9\n1\n";
    std::vector<Held> held;
    for (int n = 1; n <= 9; ++n) {
        const double x = 0.5 * ((n - 1) % 3);
        d << 0.01 * x << ' ';
        held.push_back({"2D Displacements", 2, {n}, 1, 0.01 * x});
    }
    d << "\n0\nDMGE\n0\n0. 0. 0.\n3\n0. 1. 1.\nSTOP\n";
    return {"DMGE", d.str(), held};
}

// ---------------------------------------------------------------- DYNI

// A unit square of one MBQ4 (plane strain, density 1) held at its base,
// its top pulled up by 0.005.
FirstSetCase dynamics_case() {
    const std::string d = "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n1. 0.\n1. 1.\n0. 1.\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\n"
                          "square\n1 1 1. 1000. 0.3\nCOND\n1\nNUL\n2\n2 1 2\n1 1\n0\nIMP\n2\n2 3 4\n2\n0.005 0.005\n"
                          "0\nDYNI\n0 0\n3\n0. 0.05\nSTOP\n";
    return {"DYNI", d, {{"2D Displacements", 2, {3, 4}, 2, 0.005}, {"2D Displacements", 2, {1, 2}, 2, 0.0}}};
}

// The values of the first nodal block of group 1 (or the one titled) in
// the set of time step 0.
std::vector<float> first_set(const Rsv4File &f, const std::string &title) {
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "TimeStep" && s.number() == 0) {
            const Rsv4Block *b = s.find("NodesByGroup", 1, title);
            if (b != nullptr) return b->values;
        }
    return {};
}

void expect_first_set(const FirstSetCase &c) {
    SCOPED_TRACE(c.name);
    const std::string data = c.data.substr(0, 4) == "EXEC" ? c.data : "EXEC\n" + c.data + "STOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    for (const Held &h : c.held) {
        const std::vector<float> v = first_set(f, h.title);
        ASSERT_FALSE(v.empty()) << h.title;
        for (int n : h.nodes) {
            const size_t at = size_t(h.per_node * (n - 1) + h.component - 1);
            ASSERT_LT(at, v.size());
            EXPECT_NEAR(v[at], h.value, 1e-6 * std::max(1.0, std::fabs(h.value))) << h.title << " node " << n;
        }
    }
    keep_on_failure(s);
}

TEST(FirstStoredSet, DiffusionModulesHoldThePrescribedValues) {
    for (const FirstSetCase &c : diffusion_cases()) expect_first_set(c);
}

TEST(FirstStoredSet, ConsolidationModulesHoldThePrescribedValues) {
    for (const FirstSetCase &c : consolidation_cases()) expect_first_set(c);
}

TEST(FirstStoredSet, PoromechanicsModulesHoldThePrescribedValues) {
    for (const FirstSetCase &c : porous_cases()) expect_first_set(c);
}

TEST(FirstStoredSet, DamageModuleHoldsThePrescribedValues) { expect_first_set(damage_case()); }

TEST(FirstStoredSet, DynamicsModuleHoldsThePrescribedValues) { expect_first_set(dynamics_case()); }

} // namespace
} // namespace voran::whole
