// The Biot-Terzaghi column of the poromechanics whole runs (MPLI, MPNL):
// its data file, the stored values read back from the results file and the
// checks against the series solution.
#pragma once

#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {

// Column 1 m high, 0.1 m wide, plane strain: E = 10 MPa, nu = 0.25, b = 1,
// M = 60 MPa, k = 1e-9 m2/(Pa s).  So E_oed = 12 MPa, the undrained
// pressure p0 = b M q / (E_oed + b2 M) = 100 kPa under q = 120 kPa, and
// c = k M E_oed / (E_oed + b2 M) = 0.01 m2/s: T_v = t / 100 s.  One COND:
// u_x and T held everywhere, u_y at the base, p at the top; the load
// 120 kPa on the top as the nodal forces 2, 8, 2 kN.
inline std::string column_data(const Column &m, const std::string &type, const std::string &modules,
                        const std::string &mode = "EXEC") {
    std::ostringstream d;
    d.precision(17);
    d << mode << "\nCOOR\n1 0\n" << m.nodes.size() << " 2\n";
    for (const Point &p : m.nodes) d << p[0] << ' ' << p[1] << '\n';
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + 8 * e << ' ';
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << type << ' ';
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << "1 ";
    d << "\nsoil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n";
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    d << "COND\n1\nNUL\n2\n" << list(all) << "\n1 0 0 1\n2\n" << list(m.base()) << "\n1 1 0 1\n2\n" << list(m.top())
      << "\n1 0 1 1\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n" << list(m.top()) << "\n2\n";
    for (int n : m.top()) {
        const double x = m.nodes[size_t(n - 1)][0];
        d << (std::fabs(x) < 1e-12 || std::fabs(x - 0.1) < 1e-12 ? -2000.0 : -8000.0) << ' ';
    }
    d << "\n0\n" << modules << "STOP\n";
    return d.str();
}


// The state of one stored time value read back from the results file.
struct Stored {
    float time = 0.0f;
    std::vector<float> u, p, temp; // 2 per node, 1 per node, 1 per node
    const Rsv4Block *stress = nullptr;
};

inline Stored stored(const Rsv4File &f, int k) {
    Stored out;
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != k) continue;
        const Rsv4Block *u = set.find("NodesByGroup", 1, "2D Displacements");
        const Rsv4Block *p = set.find("NodesByGroup", 1, "Pressure");
        const Rsv4Block *t = set.find("NodesByGroup", 1, "Temperature");
        if (u == nullptr || p == nullptr || t == nullptr) return out;
        const auto nnt = std::ptrdiff_t(p->count());
        out.time = set.head.v[0];
        out.u.assign(u->values.begin(), u->values.begin() + 2 * nnt);
        out.p.assign(p->values.begin(), p->values.begin() + nnt);
        out.temp.assign(t->values.begin(), t->values.begin() + nnt);
        out.stress = set.find("ElementsByGroup", 1, "2D Stress tensor");
    }
    return out;
}

inline double settlement_mm(const Column &m, const Stored &s) {
    double sum = 0.0;
    for (int n : m.top()) sum -= s.u[size_t(2 * n - 1)];
    return 1e3 * sum / double(m.top().size());
}

inline double base_pressure_kpa(const Column &m, const Stored &s) {
    double sum = 0.0;
    for (int n : m.base()) sum += s.p[size_t(n - 1)];
    return 1e-3 * sum / double(m.base().size());
}

inline bool corner(const Column &m, int n) {
    const Point &x = m.nodes[size_t(n - 1)];
    const double layers = x[1] / m.layer_height;
    return (std::fabs(x[0]) < 1e-12 || std::fabs(x[0] - 0.1) < 1e-12) &&
           std::fabs(layers - std::round(layers)) < 1e-9;
}

// The checks of the column at the stored steps: undrained after `undrained`,
// then t = 5, 19.7 and 84.8 s (U = 0.2523, 0.5003, 0.9000 by the series
// solution), and the drained stresses at t = 299.8 s.
inline void expect_biot_terzaghi(const Column &m, const Rsv4File &f, int undrained, const std::array<int, 3> &at,
                          int last) {
    const Stored s0 = stored(f, undrained);
    ASSERT_FALSE(s0.p.empty());
    for (int n = 1; n <= int(m.nodes.size()); ++n)
        if (m.height(n) == 0.0 || (corner(m, n) && m.height(n) <= 0.5)) {
            EXPECT_NEAR(s0.p[size_t(n - 1)], 1e5, 1e3) << "node " << n;
        }

    const double times[] = {5.0, 19.7, 84.8}, settlements[] = {3.7693, 5.8362, 9.1665},
                 pressures[] = {99.687, 77.774, 15.711};
    for (size_t i = 0; i < 3; ++i) {
        const Stored s = stored(f, at[i]);
        ASSERT_FALSE(s.p.empty()) << at[i];
        EXPECT_NEAR(s.time, times[i], 1e-4);
        EXPECT_NEAR(settlement_mm(m, s), settlements[i], 0.025) << times[i];
        EXPECT_NEAR(base_pressure_kpa(m, s), pressures[i], 0.5) << times[i];
        for (float t : s.temp) EXPECT_EQ(t, 0.0f);
    }

    const Stored end = stored(f, last);
    ASSERT_NE(end.stress, nullptr);
    EXPECT_NEAR(end.time, 299.8, 1e-3);
    int checked = 0;
    // Components xx, yy, xy, zz (from 0) at the 8 nodes of each element.
    each_value(*end.stress, 4, [&](int c, double v, int e, int node) {
        const double expected[] = {-4e4, -1.2e5, 0.0, -4e4};
        if (c == 2) EXPECT_NEAR(v, 0.0, 1e-3 * 1.2e5) << e << ' ' << node;
        else EXPECT_NEAR(v, expected[c], 5e-3 * std::fabs(expected[c])) << c << ' ' << e << ' ' << node;
        ++checked;
    });
    EXPECT_EQ(checked, 4 * 8 * 10);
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
