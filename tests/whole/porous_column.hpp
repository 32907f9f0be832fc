// The Biot-Terzaghi column of the poromechanics whole runs (MPLI, MPNL),
// plane or of 20-node bricks:
// its data file, the stored values read back from the results file and the
// checks against the series solution.
#pragma once

#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {

// Layers of 20-node (or 8-node) bricks of 0.1 x 0.1 m section, 1 m high in
// all, the vertical axis y as in the plane column (the reference t axis
// turned onto y, s onto -z, which keeps the element orientation), for
// family 46.
struct BrickColumn {
    int ndim = 3;
    double layer_height;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;

    explicit BrickColumn(int per = 20, int layers = 10) : layer_height(1.0 / layers) {
        const double w = 0.1, h = layer_height;
        for (int layer = 0; layer < layers; ++layer) {
            std::vector<int> c;
            for (int k = 0; k < per; ++k) {
                const auto &r = kH20[k];
                c.push_back(add_point(nodes, {w * (1 + r[0]) / 2, layer * h + h * (1 + r[2]) / 2, w * (1 - r[1]) / 2}));
            }
            cells.push_back(c);
        }
    }
    double height(int n) const { return nodes[size_t(n - 1)][1]; }
    std::vector<int> top() const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (std::fabs(height(n) - 1.0) < 1e-12) out.push_back(n);
        return out;
    }
    std::vector<int> base() const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (height(n) == 0.0) out.push_back(n);
        return out;
    }
};

inline bool on_side(double v) { return std::fabs(v) < 1e-12 || std::fabs(v - 0.1) < 1e-12; }

// Column 1 m high, 0.1 m wide (a square section of 0.1 m in 3D): E = 10 MPa,
// nu = 0.25, b = 1, M = 60 MPa, k = 1e-9 m2/(Pa s).  So E_oed = 12 MPa, the
// undrained pressure p0 = b M q / (E_oed + b2 M) = 100 kPa under
// q = 120 kPa, and c = k M E_oed / (E_oed + b2 M) = 0.01 m2/s: T_v = t / 100 s.
// One COND: the lateral displacements and T held everywhere, u_y at the
// base, p at the top.  The load 120 kPa on the top as consistent nodal
// forces: 2, 8, 2 kN on the Q8 side (6, 6 on the Q4 side); -1/12 at the corners and 1/3 at the
// mid-sides of q A (A = 0.01 m2) on the H20 face, 1/4 at the corners of the
// H8 face.
template <class M>
std::string column_data(const M &m, const std::string &type, const std::string &modules,
                        const std::string &mode = "EXEC") {
    const bool d3 = m.ndim == 3;
    const size_t per = m.cells.front().size();
    std::ostringstream d;
    d.precision(17);
    d << mode << "\nCOOR\n1 0\n" << m.nodes.size() << ' ' << m.ndim << '\n';
    for (const Point &p : m.nodes) {
        for (int k = 0; k < m.ndim; ++k) d << p[size_t(k)] << ' ';
        d << '\n';
    }
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    // Eight values a line.
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + per * e << (e % 8 == 7 ? '\n' : ' ');
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << type << (e % 8 == 7 ? '\n' : ' ');
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << (e % 8 == 7 ? "1\n" : "1 ");
    if (d3)
        d << "\nsoil\n1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 1.E-9 0. 0. 0. 1. 2.E6 2. 2. 2. 0. 0. 0. 200. "
             "1.E-4 20.\n";
    else
        d << "\nsoil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n";
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    const char *sides = d3 ? "1 0 1 0 1" : "1 0 0 1", *base = d3 ? "1 1 1 0 1" : "1 1 0 1",
               *top = d3 ? "1 0 1 1 1" : "1 0 1 1";
    d << "COND\n1\nNUL\n2\n" << list(all) << '\n' << sides << "\n2\n" << list(m.base()) << '\n' << base << "\n2\n"
      << list(m.top()) << '\n' << top << "\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n" << list(m.top()) << "\n2\n";
    // A mesh that knows its own consistent top forces gives them (along y).
    std::map<int, double> given;
    if constexpr (requires { m.top_forces(1.0); }) given = m.top_forces(1.2e5);
    for (int n : m.top()) {
        const Point &x = m.nodes[size_t(n - 1)];
        if (!given.empty()) {
            d << given[n] << ' ';
            continue;
        }
        const bool corner = on_side(x[0]) && (!d3 || on_side(x[2]));
        if (d3 && per == 8) d << -1200.0 / 4.0 << ' ';
        else if (d3) d << (corner ? 1200.0 / 12.0 : -1200.0 / 3.0) << ' ';
        else if (per == 4) d << -6000.0 << ' ';
        else d << (corner ? -2000.0 : -8000.0) << ' ';
    }
    d << "\n0\n" << modules << "STOP\n";
    return d.str();
}

// The state of one stored time value read back from the results file.
struct Stored {
    float time = 0.0f;
    std::vector<float> u, p, temp; // NDIM per node, 1 per node, 1 per node
    const Rsv4Block *stress = nullptr;
};

inline Stored stored(const Rsv4File &f, int k, int ndim = 2) {
    Stored out;
    const std::string d = ndim == 3 ? "3D " : "2D ";
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != k) continue;
        const Rsv4Block *u = set.find("NodesByGroup", 1, d + "Displacements");
        const Rsv4Block *p = set.find("NodesByGroup", 1, "Pressure");
        const Rsv4Block *t = set.find("NodesByGroup", 1, "Temperature");
        if (u == nullptr || p == nullptr || t == nullptr) return out;
        const auto nnt = std::ptrdiff_t(p->count());
        out.time = set.head.v[0];
        out.u.assign(u->values.begin(), u->values.begin() + ndim * nnt);
        out.p.assign(p->values.begin(), p->values.begin() + nnt);
        out.temp.assign(t->values.begin(), t->values.begin() + nnt);
        out.stress = set.find("ElementsByGroup", 1, d + "Stress tensor");
    }
    return out;
}

// The mean settlement of the top nodes (u_y, the second component).
template <class M> double settlement_mm(const M &m, const Stored &s) {
    double sum = 0.0;
    for (int n : m.top()) sum -= s.u[size_t(m.ndim * (n - 1) + 1)];
    return 1e3 * sum / double(m.top().size());
}

template <class M> double base_pressure_kpa(const M &m, const Stored &s) {
    double sum = 0.0;
    for (int n : m.base()) sum += s.p[size_t(n - 1)];
    return 1e-3 * sum / double(m.base().size());
}

// A node on the vertical edges of the column at the level of a layer joint.
template <class M> bool corner(const M &m, int n) {
    const Point &x = m.nodes[size_t(n - 1)];
    const double layers = x[1] / m.layer_height;
    return on_side(x[0]) && on_side(x[2]) && std::fabs(layers - std::round(layers)) < 1e-9;
}

// The checks of the column at the stored steps: undrained after `undrained`
// (the pressure at the base and at the edges up to `undrained_below`),
// then t = 5, 19.7 and 84.8 s (U = 0.2523, 0.5003, 0.9000 by the series
// solution), and the drained stresses at t = 299.8 s.
template <class M>
void expect_biot_terzaghi(const M &m, const Rsv4File &f, int undrained, const std::array<int, 3> &at, int last,
                          double undrained_below = 0.5) {
    const int ndim = m.ndim;
    const Stored s0 = stored(f, undrained, ndim);
    ASSERT_FALSE(s0.p.empty());
    for (int n = 1; n <= int(m.nodes.size()); ++n)
        if (m.height(n) == 0.0 || (corner(m, n) && m.height(n) <= undrained_below + 1e-9)) {
            EXPECT_NEAR(s0.p[size_t(n - 1)], 1e5, 1e3) << "node " << n;
        }

    const double times[] = {5.0, 19.7, 84.8}, settlements[] = {3.7693, 5.8362, 9.1665},
                 pressures[] = {99.687, 77.774, 15.711};
    for (size_t i = 0; i < 3; ++i) {
        const Stored s = stored(f, at[i], ndim);
        ASSERT_FALSE(s.p.empty()) << at[i];
        EXPECT_NEAR(s.time, times[i], 1e-4);
        EXPECT_NEAR(settlement_mm(m, s), settlements[i], 0.025) << times[i];
        EXPECT_NEAR(base_pressure_kpa(m, s), pressures[i], 0.5) << times[i];
        for (float t : s.temp) EXPECT_EQ(t, 0.0f);
    }

    const Stored end = stored(f, last, ndim);
    ASSERT_NE(end.stress, nullptr);
    EXPECT_NEAR(end.time, 299.8, 1e-3);
    int checked = 0;
    // Components from 0: xx, yy, xy, zz in 2D; xx, yy, zz, xy, yz, xz in 3D;
    // at every node of every element.
    const int ncomp = ndim == 3 ? 6 : 4;
    const std::vector<double> expected =
        ndim == 3 ? std::vector<double>{-4e4, -1.2e5, -4e4, 0.0, 0.0, 0.0} : std::vector<double>{-4e4, -1.2e5, 0.0, -4e4};
    each_value(*end.stress, ncomp, [&](int c, double v, int e, int node) {
        const double x = expected[size_t(c)];
        if (x == 0.0) EXPECT_NEAR(v, 0.0, 1e-3 * 1.2e5) << c << ' ' << e << ' ' << node;
        else EXPECT_NEAR(v, x, 5e-3 * std::fabs(x)) << c << ' ' << e << ' ' << node;
        ++checked;
    });
    EXPECT_EQ(checked, ncomp * int(m.cells.front().size() * m.cells.size()));
}

// Stored steps of the 373-value table: 0, 1 (the undrained step), 51
// (t = 5), 198 (19.7), 329 (84.8) and 372 (299.8).
inline const std::string kTable = "0 0 197*0.1 130*0.5 0.1 43*5";
inline const std::string kStored = "SRE\n1 1 49*0 1 146*0 1 130*0 1 42*0 1\n1\n";
inline const std::string kStorageFiles = "STU\nu.stk\nSTP\np.stk\nSTT\nt.stk\n";

inline std::vector<double> storage_record(const Study &s, const std::string &name) {
    const auto records = records_of(s.read(name));
    EXPECT_EQ(records.size(), 1u) << name;
    return records.size() == 1 ? reals_of(records[0]) : std::vector<double>();
}

} // namespace voran::whole
