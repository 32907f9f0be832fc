// Mandel's problem for the consolidation modules (CSLI, VUDI): a quarter of
// a plane-strain sample 2a wide and 2b high (a = b = 1 m) between rigid,
// frictionless, impervious plates under a constant total force, drained at
// its free sides; incompressible grains and water.  Soil E = 1000 kPa,
// nu = 0.3, gamma_w = 10, k such that a^2 / c = 9000 s (c = k M / gamma_w,
// M the oedometric modulus); the plate carries q = 10 kPa on the half-width,
// so that p0 = q (1 + nu_u) / 3 = 5 kPa.
//
// The plate: a slip layer 0.02 thick (orthotropic model 2: E2 1e7 across
// it, E1 1 and G 0.1 along it, no water) under a layer 0.5 thick with E =
// 1e7 and no water, their heads held at 0 off the sample; every group of
// CBQ8, CBQ4 or CBT3.
// The sample's axis x = 0 and base y = 0 are planes of symmetry.
//
// Closed form (Abousleiman et al. 1996, B = 1, nu_u = 1/2): with
// tan(alpha_i) = (1 - nu) / (nu_u - nu) alpha_i,
//   p(x, t) = 2 p0 sum sin(alpha_i) / (alpha_i - sin cos) (cos(alpha_i x / a)
//             - cos(alpha_i)) exp(-alpha_i^2 c t / a^2),
//   u_y(b, t) / b = -q (1 - nu) / (2 G) + q (1 - nu_u) / G sum sin cos /
//                   (alpha_i - sin cos) exp(-alpha_i^2 c t / a^2).
#pragma once

#include "box_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

struct MandelSample {
    static constexpr double kE = 1000.0, kNu = 0.3, kWater = 10.0, kLoad = 10.0;
    static constexpr double kSlip = 0.02, kPlate = 0.5;
    int n;      // n cells across the quarter's width
    int rows;   // and rows of cells over its height
    std::string shape; // "Q8", or the linear "Q4", "T3" (each cell cut along its diagonal)
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;
    std::vector<int> groups;

    static double oedometric() { return kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu)); }
    static double coefficient() { return 1.0 / 9000.0; }
    static double permeability() { return kWater * coefficient() / oedometric(); }
    static double p0() { return kLoad * 1.5 / 3.0; }

    explicit MandelSample(int cells_a_side = 4, int cell_rows = 0, std::string cell_shape = "Q8")
        : n(cells_a_side), rows(cell_rows > 0 ? cell_rows : cells_a_side), shape(std::move(cell_shape)) {
        const auto row = [&](double y0, double y1, int group) {
            for (int i = 0; i < n; ++i) {
                const double x0 = double(i) / n, x1 = double(i + 1) / n, xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
                const int a = add_point(nodes, {x0, y0, 0}), b = add_point(nodes, {x1, y0, 0}),
                          c = add_point(nodes, {x1, y1, 0}), d = add_point(nodes, {x0, y1, 0});
                if (shape == "T3") {
                    cells.push_back({a, b, c});
                    cells.push_back({a, c, d});
                    groups.insert(groups.end(), 2, group);
                    continue;
                }
                if (shape == "Q4")
                    cells.push_back({a, b, c, d});
                else
                    cells.push_back({a, b, c, d, add_point(nodes, {xm, y0, 0}), add_point(nodes, {x1, ym, 0}),
                                     add_point(nodes, {xm, y1, 0}), add_point(nodes, {x0, ym, 0})});
                groups.push_back(group);
            }
        };
        for (int j = 0; j < rows; ++j) row(double(j) / rows, double(j + 1) / rows, 1);
        row(1.0, 1.0 + kSlip, 2);
        row(1.0 + kSlip, 1.0 + kSlip + kPlate, 3);
    }

    std::vector<int> where(bool (*on)(const Point &)) const {
        std::vector<int> out;
        for (size_t k = 0; k < nodes.size(); ++k)
            if (on(nodes[k])) out.push_back(int(k) + 1);
        return out;
    }
    // The sample's nodes on the axis of symmetry y = 0, by increasing x.
    std::vector<int> axis_row() const {
        std::vector<int> row = where([](const Point &p) { return p[1] == 0.0; });
        std::sort(row.begin(), row.end(), [&](int a, int b) { return nodes[size_t(a - 1)][0] < nodes[size_t(b - 1)][0]; });
        return row;
    }
    std::vector<int> sample_top() const {
        return where([](const Point &p) { return std::fabs(p[1] - 1.0) < 1e-12; });
    }
    int centre() const { return axis_row().front(); }
    // The sample's nodes are numbered first, 1 to this.
    int sample_nodes() const {
        int last = 0;
        for (size_t e = 0; e < cells.size(); ++e)
            if (groups[e] == 1)
                for (int k : cells[e]) last = std::max(last, k);
        return last;
    }
    int node_at(double x, double y) const {
        for (size_t k = 0; k < nodes.size(); ++k)
            if (std::fabs(nodes[k][0] - x) + std::fabs(nodes[k][1] - y) < 1e-12) return int(k) + 1;
        return 0;
    }

    static std::string numbers(const std::vector<std::string> &v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i) s += v[i] + ((i + 1) % 8 == 0 || i + 1 == v.size() ? "\n" : " ");
        return s;
    }
    static std::string list(const std::vector<int> &v) {
        std::vector<std::string> s;
        for (int k : v) s.push_back(std::to_string(k));
        return std::to_string(v.size()) + '\n' + numbers(s);
    }
    static std::string zeros(size_t count) { return numbers(std::vector<std::string>(count, "0.")); }

    // The data file, `module` after the model.
    std::string data(const std::string &module) const {
        std::ostringstream d;
        d.precision(17);
        d << "EXEC\nCOOR\n1 0\n" << nodes.size() << " 2\n";
        for (const Point &p : nodes) d << p[0] << ' ' << p[1] << '\n';
        d << "ELEM\n1 0\n" << cells.size() << " 3\n";
        std::vector<std::string> starts{"1"}, types, group;
        size_t next = 1;
        for (const auto &c : cells) starts.push_back(std::to_string(next += c.size()));
        for (size_t e = 0; e < cells.size(); ++e) {
            types.push_back("CB" + shape);
            group.push_back(std::to_string(groups[e]));
        }
        d << numbers(starts);
        for (const auto &c : cells) {
            for (int k : c) d << k << ' ';
            d << '\n';
        }
        d << numbers(types) << numbers(group);
        d << "soil\n1 1 0. " << kE << ' ' << kNu << ' ' << kWater << " 0.3 0. " << permeability() << ' '
          << permeability() << " 0.\n";
        d << "slip\n2 1 0. 1. 1.E7 0. 0. 0.1 0. 0. 0.3 0. 0. 0. 0.\n";
        d << "plate\n1 1 0. 1.E7 0. 0. 0.3 0. 0. 0. 0.\n";
        const auto axis = where([](const Point &p) { return p[0] == 0.0; });
        const auto base = axis_row();
        auto heads = where([](const Point &p) { return std::fabs(p[0] - 1.0) < 1e-12 && p[1] <= 1.0 + 1e-12; });
        for (int k : where([](const Point &p) { return p[1] > 1.0 + 1e-12; })) heads.push_back(k);
        d << "COND\n2\nIMP\n2\n" << list(axis) << "1\n" << zeros(axis.size()) << "2\n" << list(base) << "2\n"
          << zeros(base.size()) << "2\n" << list(heads) << "3\n" << zeros(heads.size()) << "0\n";
        // Consistent forces of q on the plate's top edges: 1/6, 4/6, 1/6
        // (1/2, 1/2 on the linear edges).
        const double top = 1.0 + kSlip + kPlate;
        std::vector<int> loaded;
        std::vector<double> force(nodes.size() + 1, 0.0);
        for (int i = 0; i < n; ++i) {
            const double x0 = double(i) / n, x1 = double(i + 1) / n;
            const bool linear = shape != "Q8";
            for (auto [x, w] : {std::pair{x0, linear ? 0.5 : 1.0 / 6}, {x1, linear ? 0.5 : 1.0 / 6},
                                {(x0 + x1) / 2, linear ? 0.0 : 4.0 / 6}})
                if (w > 0.0) force[size_t(node_at(x, top))] -= kLoad * (x1 - x0) * w;
        }
        std::vector<std::string> values;
        for (size_t k = 1; k < force.size(); ++k)
            if (force[k] != 0.0) {
                loaded.push_back(int(k));
                std::ostringstream v;
                v.precision(17);
                v << force[k];
                values.push_back(v.str());
            }
        d << "CHAR\n1\nSOL\n0\n2\n" << list(loaded) << "2\n" << numbers(values) << "0\n" << module << "STOP\n";
        return d.str();
    }
};

// The closed form of Mandel's problem for the sample above.
struct MandelSolution {
    std::vector<double> alpha;

    MandelSolution() {
        const double k = (1 - MandelSample::kNu) / (0.5 - MandelSample::kNu);
        // One root in each (i pi, i pi + pi/2) past the first, where
        // tan(alpha) - k alpha changes sign; k > 1 puts one in (0, pi/2).
        for (int i = 0; i < 400; ++i) {
            double lo = i * M_PI + (i == 0 ? 1e-9 : 1e-12), hi = i * M_PI + M_PI / 2 - 1e-12;
            for (int it = 0; it < 200; ++it) {
                const double m = (lo + hi) / 2;
                (std::tan(m) - k * m > 0 ? hi : lo) = m;
            }
            alpha.push_back((lo + hi) / 2);
        }
    }
    double pressure(double x, double t) const {
        double s = 0.0;
        for (double a : alpha)
            s += std::sin(a) / (a - std::sin(a) * std::cos(a)) * (std::cos(a * x) - std::cos(a)) *
                 std::exp(-a * a * MandelSample::coefficient() * t);
        return 2 * MandelSample::p0() * s;
    }
    double settlement(double t) const {
        const double g = MandelSample::kE / (2 * (1 + MandelSample::kNu)), q = MandelSample::kLoad;
        double s = 0.0;
        for (double a : alpha)
            s += std::sin(a) * std::cos(a) / (a - std::sin(a) * std::cos(a)) *
                 std::exp(-a * a * MandelSample::coefficient() * t);
        return q * (1 - MandelSample::kNu) / (2 * g) - q * 0.5 / g * s;
    }
};

} // namespace voran::whole
