// The models of the whole non-linear runs on a thick cylinder: a plane
// model of quadrilaterals written as a data file, and the quarter ring of
// MBQ8 under inner pressure with Lame's elastic answer.
#pragma once

#include "data_text.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

// A plane model of quadrilaterals: node coordinates, connectivity, one
// element type and one material record.
struct PlaneModel {
    int ndim = 2;
    std::vector<std::vector<double>> x;
    std::vector<std::vector<int>> elements;
    std::string type;
    std::string material;
    std::map<int, std::vector<int>> held; // node -> ranks held at 0
    std::map<int, double> settled;        // node -> its prescribed rank-2 value
    std::string loads;                    // the CHAR modules
    bool gmsh = false;                    // the Gmsh file switched on (EXPO)

    std::string data(const std::string &duvu) const {
        std::string s = std::string("EXEC\n") + (gmsh ? "EXPO\n1\n" : "") + "COOR\n1 0\n" +
                        std::to_string(x.size()) + " " + std::to_string(ndim) + "\n";
        for (const auto &p : x) s += line_of(p);
        std::vector<int> pointers{1}, nodes;
        for (const auto &e : elements) {
            nodes.insert(nodes.end(), e.begin(), e.end());
            pointers.push_back(static_cast<int>(nodes.size()) + 1);
        }
        s += "ELEM\n1 0\n" + std::to_string(elements.size()) + " 1\n" + line_of(pointers) + line_of(nodes);
        s += line_of(std::vector<std::string>(elements.size(), type));
        s += line_of(std::vector<int>(elements.size(), 1));
        s += "soil\n" + material + "\nCOND\n1\nIMP\n";
        for (int rank = 1; rank <= ndim; ++rank) {
            std::vector<int> list;
            for (const auto &[n, ranks] : held)
                for (int r : ranks)
                    if (r == rank) list.push_back(n);
            if (list.empty()) continue;
            list.insert(list.begin(), static_cast<int>(list.size()));
            s += "2\n" + line_of(list) + std::to_string(rank) + "\n" +
                 line_of(std::vector<double>(list.size() - 1, 0.0));
        }
        if (!settled.empty()) {
            std::vector<int> list{static_cast<int>(settled.size())};
            std::vector<double> values;
            for (const auto &[n, v] : settled) {
                list.push_back(n);
                values.push_back(v);
            }
            s += "2\n" + line_of(list) + "2\n" + line_of(values);
        }
        return s + "0\n" + loads + "IMPR\n2 2\n" + duvu + "STOP\n";
    }
};

// A quarter ring a <= r <= b of MBQ8 in plane strain (nr x nt cells, the
// radii in geometric progression, mid-side nodes on the arcs), held
// normally on its two straight edges, a unit pressure on the inner arc.
struct Ring {
    double a = 1.0, b = 3.0, e = 1.0e5, nu = 0.3, k = 100.0;
    int nr = 6, nt = 4;
    PlaneModel m;
    std::map<std::pair<long, long>, int> index;

    int node(double r, double t) {
        const std::pair<long, long> key{std::lround(r * 1e9), std::lround(t * 1e9)};
        if (auto it = index.find(key); it != index.end()) return it->second;
        const double x = std::fabs(std::cos(t)) < 1e-14 ? 0.0 : r * std::cos(t);
        const double y = std::fabs(std::sin(t)) < 1e-14 ? 0.0 : r * std::sin(t);
        m.x.push_back({x, y});
        const int n = static_cast<int>(m.x.size());
        index.emplace(key, n);
        if (x == 0.0) m.held[n].push_back(1);
        if (y == 0.0) m.held[n].push_back(2);
        return n;
    }

    Ring() { build(); }
    // Radii a and b, nr x nt cells.
    Ring(double inner, double outer, int cells_r, int cells_t) : a(inner), b(outer), nr(cells_r), nt(cells_t) {
        build();
    }

    void build() {
        m.type = "MBQ8";
        m.material = "11 1 0.0 " + real(e) + " " + real(nu) + " " + real(k);
        std::vector<double> rs, ts;
        for (int i = 0; i <= nr; ++i) rs.push_back(a * std::pow(b / a, double(i) / nr));
        for (int j = 0; j <= nt; ++j) ts.push_back(std::numbers::pi / 2 * j / nt);
        std::vector<int> faces;
        for (int j = 0; j < nt; ++j)
            for (int i = 0; i < nr; ++i) {
                const double r0 = rs[size_t(i)], r1 = rs[size_t(i + 1)], t0 = ts[size_t(j)], t1 = ts[size_t(j + 1)];
                const double rm = (r0 + r1) / 2, tm = (t0 + t1) / 2;
                m.elements.push_back({node(r0, t0), node(r1, t0), node(r1, t1), node(r0, t1), node(rm, t0),
                                      node(r1, tm), node(rm, t1), node(r0, tm)});
            }
        // The inner arc counter-clockwise: the pressure acts outwards.
        for (int j = 0; j < nt; ++j) {
            const double t0 = ts[size_t(j)], t1 = ts[size_t(j + 1)];
            faces.insert(faces.end(), {node(a, t0), node(a, t1), node(a, (t0 + t1) / 2)});
        }
        m.loads = "CHAR\n1\nPUR\n" + std::to_string(nt) + " 3\n" + line_of(faces) + "1.\n";
    }
    double limit_pressure() const { return 2 * k * std::log(b / a); }
    // Lamé's radial displacement at the bore in plane strain.
    double lame_bore(double p) const {
        return (1 + nu) * p * a * a / (e * (b * b - a * a)) * ((1 - 2 * nu) * a + b * b / a);
    }
};

} // namespace voran::whole
