// Shell models for the whole runs of family 5: a mesh of one shell kind
// written as a data file (nodes, one standard group per stress option,
// fixed degrees of freedom, loads and modules), and the readers of the
// listing's displacements and nodal generalised forces.
#pragma once

#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {

using Vec3 = std::array<double, 3>;

inline constexpr double kYoung = 1000.0, kNu = 0.3;

template <class T> std::string lines_of(const std::vector<T> &v, int per_line) {
    std::ostringstream s;
    s.precision(17);
    for (size_t i = 0; i < v.size(); ++i)
        s << v[i] << ((i + 1) % size_t(per_line) == 0 || i + 1 == v.size() ? "\n" : " ");
    return s.str();
}

// A group of surface elements of family 13 (BRT3, BRQ4, BRT6 or BRQ8 by the
// node count of the cells) on the model's nodes, with its group record
// (IMOD and the values of its kind).
struct SurfaceGroup {
    std::vector<std::vector<int>> cells;
    std::string record;
};

// A law of a multilayer group: its type and parameters (density, Young's
// modulus, Poisson's ratio, then those of its criterion).
struct LayerLaw {
    int type = 1;
    std::vector<double> values;
};
// A layer: its law (from 1), thickness and eccentricity.
struct Layer {
    int law = 1;
    double thickness = 0.0, eccentricity = 0.0;
};

// A model of shells of one kind (COT3, COQ4, COT6 or COQ8 by the node
// count of the cells), one group per stress option: standard, or
// multilayer (model 2) when layers are given; then groups of surface
// elements.
struct ShellModel {
    std::vector<Vec3> x;                 // node n at x[n - 1]
    std::vector<std::vector<int>> cells; // element nodes
    std::vector<int> group;              // group of each element (1 when empty)
    std::vector<int> imp{22};            // stress option of each group
    double rho = 1.0, thickness = 0.1, young = kYoung, nu = kNu;
    std::vector<LayerLaw> laws;         // of a multilayer group
    std::vector<Layer> layers;          // of a multilayer group
    std::map<int, std::vector<Layer>> group_layers; // layers of the groups that have their own
    bool family15 = false;              // multilayer group of family 15 (CM types)
    int icp = 3;                        // I_CP of a family-15 group
    int element_print = 2;              // IMPCON of module IMPR
    std::map<int, std::set<int>> fixed; // node -> ranks held at 0
    std::vector<SurfaceGroup> surfaces;

    int node_count() const { return static_cast<int>(x.size()); }
    static std::string shape_of(size_t nodes) {
        return nodes == 3 ? "T3" : nodes == 4 ? "Q4" : nodes == 6 ? "T6" : "Q8";
    }
    std::string type_of(size_t nodes) const { return (family15 ? "CM" : "CO") + shape_of(nodes); }
    std::string data(const std::string &loads, const std::string &modules, const std::string &head = "") const {
        std::ostringstream d;
        d.precision(17);
        d << "EXEC\n" << head << "COOR\n1 0\n" << x.size() << " 3\n";
        for (const Vec3 &p : x) d << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        std::vector<int> pnte{1}, nte, groups;
        std::vector<std::string> types;
        auto add = [&](const std::vector<int> &cell, const std::string &type, int g) {
            nte.insert(nte.end(), cell.begin(), cell.end());
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types.push_back(type);
            groups.push_back(g);
        };
        for (size_t e = 0; e < cells.size(); ++e) add(cells[e], type_of(cells[e].size()), group.empty() ? 1 : group[e]);
        for (size_t s = 0; s < surfaces.size(); ++s)
            for (const auto &cell : surfaces[s].cells)
                add(cell, "BR" + shape_of(cell.size()), static_cast<int>(imp.size() + s + 1));
        d << "ELEM\n1 0\n"
          << types.size() << ' ' << imp.size() + surfaces.size() << '\n'
          << lines_of(pnte, 10) << lines_of(nte, 12) << lines_of(types, 8) << lines_of(groups, 10);
        for (size_t g = 0; g < imp.size(); ++g) {
            size_t nn = cells.front().size();
            for (size_t e = 0; e < cells.size() && !group.empty(); ++e)
                if (group[e] == int(g + 1)) {
                    nn = cells[e].size();
                    break;
                }
            const auto own = group_layers.find(int(g + 1));
            const std::vector<Layer> &layers = own == group_layers.end() ? this->layers : own->second;
            if (!layers.empty()) {
                d << "layers " << g + 1 << '\n';
                if (family15)
                    d << "2 " << icp << ' ' << imp[g] << ' ' << nn << ' ' << layers.size() << ' ' << laws.size() << '\n';
                else
                    d << "2 " << imp[g] << ' ' << nn << '\n' << layers.size() << ' ' << laws.size() << '\n';
                for (const LayerLaw &l : laws) d << l.type << '\n' << lines_of(l.values, 12);
                std::vector<int> law;
                std::vector<double> t, e, nodal;
                for (const Layer &l : layers) {
                    law.push_back(l.law);
                    t.push_back(l.thickness);
                    e.push_back(l.eccentricity);
                    nodal.insert(nodal.end(), nn, l.thickness);
                }
                d << lines_of(law, 12);
                if (family15) d << lines_of(nodal, 12);
                d << lines_of(t, 12) << lines_of(e, 12);
                continue;
            }
            d << "shells " << g + 1 << '\n' << "1 " << imp[g] << ' ' << nn << '\n' << rho << ' ' << young << ' ' << nu;
            for (size_t k = 0; k < nn; ++k) d << ' ' << thickness;
            d << '\n';
        }
        for (size_t s = 0; s < surfaces.size(); ++s)
            d << "surface " << imp.size() + s + 1 << '\n' << surfaces[s].record << '\n';
        d << "COND\n1\nIMP\n";
        for (int rank = 1; rank <= 6; ++rank) {
            std::vector<int> list;
            for (const auto &[node, ranks] : fixed)
                if (ranks.count(rank)) list.push_back(node);
            if (list.empty()) continue;
            list.insert(list.begin(), static_cast<int>(list.size()));
            d << "2\n" << lines_of(list, 10) << rank << '\n' << lines_of(std::vector<int>(list.size() - 1, 0), 20);
        }
        d << "0\n" << loads << "IMPR\n2 " << element_print << '\n' << modules << "STOP\n";
        return d.str();
    }
    // A uniform pressure on every element (along the normal of its node order).
    std::string pressure(double p) const {
        std::ostringstream d;
        d.precision(17);
        const size_t nn = cells.front().size();
        d << "CHAR\n1\nPUR\n" << cells.size() << ' ' << nn << '\n';
        std::vector<int> all;
        for (const auto &c : cells) all.insert(all.end(), c.begin(), c.end());
        d << lines_of(all, 12) << p << '\n';
        return d.str();
    }
};

// Navier's plate: a square a x a of n x n cells (quadrilaterals, or two
// triangles each), simply supported: w = 0 on the edges and the rotation
// about the edge normal held; the in-plane motion of the edges held too
// (it does not couple with the bending of a flat plate).
inline ShellModel navier_plate(int n, const std::string &type, int imp = 22) {
    ShellModel m;
    m.imp = {imp};
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.x.push_back({double(i) / n, double(j) / n, 0.0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            if (type == "COQ4")
                m.cells.push_back({a, b, c, d});
            else if ((i + j) % 2 == 0)
                m.cells.insert(m.cells.end(), {{a, b, c}, {a, c, d}});
            else
                m.cells.insert(m.cells.end(), {{a, b, d}, {b, c, d}});
        }
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool xedge = i == 0 || i == n, yedge = j == 0 || j == n;
            if (!xedge && !yedge) continue;
            auto &f = m.fixed[id(i, j)];
            f.insert({1, 2, 3});
            if (xedge) f.insert(4); // rotation about x, the normal of an edge x = const
            if (yedge) f.insert(5);
        }
    return m;
}

// A strip length x 1 of family-15 shells of `nodes` nodes (quadrilaterals,
// or each cell cut into two triangles) of the given layers, on the grid of
// half cells (i, j), i = 0..2 cells along x, j = 0..2 across.  At x = 0: u
// and the rotation about y held at every node, w at the corners, v at
// (0, 0) only, so that the strip contracts and curves across freely.
struct LayerStrip {
    ShellModel m;
    std::map<std::pair<int, int>, int> id;
    double length;
    int cells;

    int node(int i, int j) {
        const auto at = id.find({i, j});
        if (at != id.end()) return at->second;
        m.x.push_back({length * i / (2 * cells), 0.5 * j, 0.0});
        return id[{i, j}] = m.node_count();
    }
    LayerStrip(int nodes, const std::vector<LayerLaw> &laws, const std::vector<Layer> &layers, double length_ = 10.0,
               int cells_ = 4)
        : length(length_), cells(cells_) {
        m.family15 = true;
        m.laws = laws;
        m.layers = layers;
        m.element_print = 0;
        for (int c = 0; c < cells; ++c) {
            const int i = 2 * c;
            auto n = [&](int di, int dj) { return node(i + di, dj); };
            if (nodes == 4) m.cells.push_back({n(0, 0), n(2, 0), n(2, 2), n(0, 2)});
            if (nodes == 8) m.cells.push_back({n(0, 0), n(2, 0), n(2, 2), n(0, 2), n(1, 0), n(2, 1), n(1, 2), n(0, 1)});
            if (nodes == 3) {
                m.cells.push_back({n(0, 0), n(2, 0), n(2, 2)});
                m.cells.push_back({n(0, 0), n(2, 2), n(0, 2)});
            }
            if (nodes == 6) {
                m.cells.push_back({n(0, 0), n(2, 0), n(2, 2), n(1, 0), n(2, 1), n(1, 1)});
                m.cells.push_back({n(0, 0), n(2, 2), n(0, 2), n(1, 1), n(1, 2), n(0, 1)});
            }
        }
        for (const auto &[ij, k] : id) {
            if (ij.first != 0) continue;
            m.fixed[k].insert({1, 5});
            if (ij.second != 1) m.fixed[k].insert(3);
            if (ij.second == 0) m.fixed[k].insert(2);
        }
    }
    // The node at the corner y = 0 of the end x = L.
    int tip() const { return id.at({2 * cells, 0}); }
    // A force (rank 1) or moment about y (rank 5) of 1 per unit width on
    // the end x = L: the edge's consistent nodal shares.
    std::string end_load(int rank) const {
        std::vector<int> nodes;
        std::vector<double> shares;
        const bool quadratic = id.count({2 * cells, 1}) != 0;
        for (int j = 0; j <= 2; ++j) {
            const auto at = id.find({2 * cells, j});
            if (at == id.end()) continue;
            nodes.push_back(at->second);
            shares.push_back(quadratic ? (j == 1 ? 2.0 / 3.0 : 1.0 / 6.0) : 0.5);
        }
        std::ostringstream d;
        d.precision(17);
        d << "CHAR\n1\nSOL\n0\n2\n" << nodes.size();
        for (int k : nodes) d << ' ' << k;
        d << '\n' << rank << '\n';
        for (double v : shares) d << v << ' ';
        d << "\n0\n";
        return d.str();
    }
};

inline const std::string kLine = "LINE\n1\n0 0\n";

// The lines (element, node and eight values) of the listing's nodal table
// whose title follows `from`, in the order printed.
struct TableRow {
    int element = 0, node = 0;
    std::array<double, 8> v{};
};
inline std::vector<TableRow> nodal_table(const std::string &listing, const std::string &title, size_t from = 0) {
    std::vector<TableRow> out;
    const size_t start = listing.find(title, from);
    if (start == std::string::npos) return out;
    std::istringstream in(listing.substr(start));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::vector<std::string> t;
        for (std::string s; w >> s;) t.push_back(s);
        if (t.size() != 10) {
            if (!out.empty() && !t.empty()) break;
            continue;
        }
        TableRow r;
        try {
            r.element = std::stoi(t[0]);
            r.node = std::stoi(t[1]);
            for (int k = 0; k < 8; ++k) r.v[size_t(k)] = std::stod(t[size_t(k + 2)]);
        } catch (...) {
            continue;
        }
        out.push_back(r);
    }
    return out;
}

// The generalised-force lines (NXX ... MXY) of a listing's nodal table, by
// node, in the order printed.
inline std::map<int, std::vector<std::array<double, 8>>> nodal_forces(const std::string &listing) {
    std::map<int, std::vector<std::array<double, 8>>> out;
    for (const TableRow &r : nodal_table(listing, "GENERALISED FORCE VALUES AT THE ELEMENT NODES"))
        out[r.node].push_back(r.v);
    return out;
}

// The tables of nodal values of the listing (one an increment): node ->
// its six values.
inline std::vector<std::map<int, std::vector<double>>> nodal_tables(const std::string &listing) {
    return nodal_value_tables(listing, 6);
}

inline ListingCase single_case(const Study &study) {
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 6);
    EXPECT_EQ(cases.size(), 1u);
    return cases.empty() ? ListingCase{} : cases.front();
}

inline double w_at(const ListingCase &c, int node) {
    const auto it = c.displacements.find(node);
    return it == c.displacements.end() || it->second.size() < 3 ? std::nan("") : it->second[2];
}

// ----------------------------------------------------------- curved shells

// A structured mesh of n1 x n2 cells over the surface (s, t) in [0, 1]^2 ->
// point: eight-node quadrilaterals, or each cell cut along its diagonal into
// two six-node triangles.  Nodes on the grid of half cells (i, j), i in
// 0..2 n1, j in 0..2 n2; the quadrilaterals leave out the cell centres.
struct CurvedMesh {
    ShellModel m;
    std::map<std::pair<int, int>, int> node; // grid position -> node number

    CurvedMesh(int n1, int n2, bool triangles, const std::function<Vec3(double, double)> &at) {
        for (int j = 0; j <= 2 * n2; ++j)
            for (int i = 0; i <= 2 * n1; ++i) {
                if (!triangles && i % 2 == 1 && j % 2 == 1) continue;
                m.x.push_back(at(double(i) / (2 * n1), double(j) / (2 * n2)));
                node[{i, j}] = m.node_count();
            }
        for (int b = 0; b < n2; ++b)
            for (int a = 0; a < n1; ++a) {
                const int i = 2 * a, j = 2 * b;
                auto n = [&](int di, int dj) { return node.at({i + di, j + dj}); };
                if (triangles) {
                    m.cells.push_back({n(0, 0), n(2, 0), n(2, 2), n(1, 0), n(2, 1), n(1, 1)});
                    m.cells.push_back({n(0, 0), n(2, 2), n(0, 2), n(1, 1), n(1, 2), n(0, 1)});
                } else {
                    m.cells.push_back({n(0, 0), n(2, 0), n(2, 2), n(0, 2), n(1, 0), n(2, 1), n(1, 2), n(0, 1)});
                }
            }
    }
    // The nodes of the grid line i = const (side `along_i` false) or j = const.
    std::vector<int> line(bool fixed_i, int k) const {
        std::vector<int> out;
        for (const auto &[ij, id] : node)
            if ((fixed_i ? ij.first : ij.second) == k) out.push_back(id);
        return out;
    }
    void hold(const std::vector<int> &nodes, std::initializer_list<int> ranks) {
        for (int n : nodes) m.fixed[n].insert(ranks);
    }
};

// A cylindrical roof of radius 25 and length 50 on end diaphragms, opening
// 40 degrees on each side of its crown, thickness 0.25, E = 4.32e8, nu = 0,
// loaded by its own weight of 90 per unit area.  A quarter (x from the
// diaphragm to mid-span, the angle from the crown to the free edge): the
// vertical displacement at the middle of the free edge is 0.3024 downwards.
inline CurvedMesh scordelis_lo(int n) {
    const double radius = 25.0, half_length = 25.0, opening = 40.0 * std::numbers::pi / 180.0;
    CurvedMesh g(n, n, false, [&](double s, double t) {
        const double a = opening * t;
        return Vec3{half_length * s, radius * std::sin(a), radius * std::cos(a)};
    });
    g.m.thickness = 0.25;
    g.m.young = 4.32e8;
    g.m.nu = 0.0;
    g.m.rho = 90.0 / 0.25;
    g.hold(g.line(true, 0), {2, 3});        // diaphragm
    g.hold(g.line(true, 2 * n), {1, 5, 6}); // mid-span symmetry
    g.hold(g.line(false, 0), {2, 4, 6});    // crown symmetry
    return g;
}

} // namespace voran::whole
