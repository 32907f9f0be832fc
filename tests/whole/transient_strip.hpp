// Strips of DBQ4 cells for the transient diffusion runs (conduction k = 1,
// capacity 1): the mesh, its faces and condition sets, and the nodal values
// a run prints and stores at a time step, checked against known answers.
#pragma once

#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {

inline const std::string kConduction = "1 1 1. 1. 0. 1.";

// A strip [0, length] x [0, 0.05] of n DBQ4 cells.
inline RectangleMesh strip(double length, int n) { return RectangleMesh(0.0, length, n, 0.0, 0.05, 1, false); }

inline std::vector<int> face(const RectangleMesh &m, double x) {
    return m.nodes_where([x](const Node &p) { return std::fabs(p.x - x) < 1e-12; });
}

// The node at (x, 0).
inline int node_at(const RectangleMesh &m, double x) {
    const auto list = m.nodes_where([x](const Node &p) { return std::fabs(p.x - x) < 1e-9 && p.y == 0.0; });
    return list.empty() ? 0 : list.front();
}

// One COND module: the given faces held at their values (one condition set).
inline std::string condition_set(const Prescribed &prescribed) {
    std::ostringstream d;
    d << "COND\n1\nIMP\n";
    for (const auto &[list, value] : prescribed) {
        d << "2\n" << list.size() << '\n';
        for (int n : list) d << n << ' ';
        d << "\n1\n";
        for (size_t k = 0; k < list.size(); ++k) d << real(value) << ' ';
        d << '\n';
    }
    d << "0\n";
    return d.str();
}

inline std::string model(const RectangleMesh &m, const std::vector<Prescribed> &sets) {
    std::string d = mesh_records(m.coordinates(), 2, m.elements(), {kConduction});
    for (const Prescribed &s : sets) d += condition_set(s);
    return d;
}

// SRE storing the given time points (step numbers) only.
inline std::string stored(int npas1, const std::vector<int> &steps) {
    std::string d = "SRE\n";
    for (int j = 0; j < npas1; ++j) d += std::find(steps.begin(), steps.end(), j) != steps.end() ? "1 " : "0 ";
    return d + "\n0\n";
}

// The nodal values printed after the heading of time step `step`.
inline std::map<int, double> printed_values(const std::string &listing, int step) {
    const std::string heading = "S T E P   N U M B E R " + std::to_string(step) + ")";
    std::map<int, double> out;
    const size_t at = listing.find(heading);
    if (at == std::string::npos) return out;
    const size_t end = listing.find("R E S U L T", at);
    const std::string part = listing.substr(at + heading.size(), end == std::string::npos ? end : end - at);
    // Table lines: pairs of a node number and its value.
    std::istringstream lines(part);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int node = 0;
        std::string value;
        while (words >> node >> value && value.find('E') != std::string::npos) out[node] = std::stod(value);
    }
    return out;
}

// The nodal values of the stored time point `step` (one group, in node order).
inline std::vector<float> stored_values(const Rsv4File &f, int step) {
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "TimeStep" && s.number() == step) {
            const Rsv4Block *b = s.find("NodesByGroup", 1);
            if (b != nullptr) return b->values;
        }
    return {};
}

// The values printed and stored at each (step, x) are within `tolerance` of
// the answer.
struct Expected {
    int step;
    double x, value;
};

inline void check_answers(const Study &study, const RectangleMesh &m, const std::vector<Expected> &expected,
                          double tolerance = 0.5) {
    const std::string listing = study.read("etude_calc.list");
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    for (const Expected &e : expected) {
        const int n = node_at(m, e.x);
        ASSERT_GT(n, 0) << e.x;
        const auto printed = printed_values(listing, e.step);
        ASSERT_TRUE(printed.count(n)) << "step " << e.step;
        EXPECT_NEAR(printed.at(n), e.value, tolerance) << "step " << e.step << " x " << e.x;
        const std::vector<float> values = stored_values(file, e.step);
        ASSERT_GE(values.size(), m.nodes.size()) << "step " << e.step;
        EXPECT_NEAR(values[size_t(n - 1)], e.value, tolerance) << "step " << e.step << " x " << e.x;
    }
}

} // namespace voran::whole
