// The rows of the tables, tested in this order on the 8-character type
// name; the first match decides:
//    1  characters 1-2  PB PT PM              7  characters 3-4  Q8 QF QT
//    2  characters 1-3  BB2 BT2 FB2 EB2       8  characters 3-5  H20
//    3  characters 3-4  T3 Q4 T4 H8 P6        9  characters 3-4  HT
//    4  characters 1-3  BB3 BT3 FB3 EB3      10  characters 3-5  P15
//    5  characters 3-4  T6 Q9                11  characters 1-4  FDQ6
//    6  characters 3-5  T10 H27 P18          12  characters 1-2  RL SP FS (no table)
// Vertices come first in every node list except QT's, whose nodes run
// around the contour, vertex and mid-side node alternately.
#include "estimator/element_tables.hpp"

#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/element_faces.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace voran {

namespace {

enum class Shape {
    Segment2, Segment3, T3, Q4, T4, H8, P6, T6, Q9, T10, H27, P18, Q8, QT, H20, HT, P15, FDQ6, Undescribed, Unknown
};

bool any_of(const std::string &s, std::initializer_list<const char *> codes) {
    for (const char *c : codes)
        if (s == c) return true;
    return false;
}

// The ten-node tetrahedron's lists do not describe a ten-node triangle (nor
// has such a triangle a base of ten terms in two variables): in a plane
// mesh the code T10 is outside the tables.
Shape shape_of(std::string_view type, int32_t ndim) {
    const std::string name = fixed(type, 8);
    const std::string c12 = sub(name, 1, 2), c13 = sub(name, 1, 3), c14 = sub(name, 1, 4);
    const std::string c34 = sub(name, 3, 4), c35 = sub(name, 3, 5);
    if (any_of(c12, {"PB", "PT", "PM"}) || any_of(c13, {"BB2", "BT2", "FB2", "EB2"})) return Shape::Segment2;
    if (c34 == "T3") return Shape::T3;
    if (c34 == "Q4") return Shape::Q4;
    if (c34 == "T4") return Shape::T4;
    if (c34 == "H8") return Shape::H8;
    if (c34 == "P6") return Shape::P6;
    if (any_of(c13, {"BB3", "BT3", "FB3", "EB3"})) return Shape::Segment3;
    if (c34 == "T6") return Shape::T6;
    if (c34 == "Q9") return Shape::Q9;
    if (c35 == "T10") return ndim == 2 ? Shape::Unknown : Shape::T10;
    if (c35 == "H27") return Shape::H27;
    if (c35 == "P18") return Shape::P18;
    if (any_of(c34, {"Q8", "QF"})) return Shape::Q8;
    if (c34 == "QT") return Shape::QT;
    if (c35 == "H20") return Shape::H20;
    if (c34 == "HT") return Shape::HT;
    if (c35 == "P15") return Shape::P15;
    if (c14 == "FDQ6") return Shape::FDQ6;
    if (any_of(c12, {"RL", "SP", "FS"})) return Shape::Undescribed;
    return Shape::Unknown;
}

using Edges = std::vector<std::vector<int32_t>>;

std::vector<int32_t> vertices_of(Shape s) {
    switch (s) {
    case Shape::Segment2:
    case Shape::Segment3: return {1, 2};
    case Shape::T3:
    case Shape::T6: return {1, 2, 3};
    case Shape::Q4:
    case Shape::Q8:
    case Shape::Q9:
    case Shape::T4:
    case Shape::T10:
    case Shape::FDQ6: return {1, 2, 3, 4};
    case Shape::QT: return {1, 3, 5, 7};
    case Shape::P6:
    case Shape::P15:
    case Shape::P18: return {1, 2, 3, 4, 5, 6};
    case Shape::H8:
    case Shape::H20:
    case Shape::HT:
    case Shape::H27: return {1, 2, 3, 4, 5, 6, 7, 8};
    default: return {};
    }
}

Edges edges_of(Shape s) {
    switch (s) {
    case Shape::Segment2: return {{1, 2}};
    case Shape::Segment3: return {{1, 2, 3}};
    case Shape::T3: return {{1, 2}, {2, 3}, {3, 1}};
    case Shape::Q4: return {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
    case Shape::T4: return {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    case Shape::H8:
        return {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6}, {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
    case Shape::P6: return {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 5}, {3, 6}, {4, 5}, {5, 6}, {6, 4}};
    case Shape::T6: return {{1, 2, 4}, {2, 3, 5}, {3, 1, 6}};
    case Shape::Q8:
    case Shape::Q9: return {{1, 2, 5}, {2, 3, 6}, {3, 4, 7}, {4, 1, 8}};
    case Shape::QT: return {{1, 2, 3}, {3, 4, 5}, {5, 6, 7}, {7, 8, 1}};
    case Shape::T10: return {{1, 2, 5}, {2, 3, 6}, {3, 1, 7}, {1, 4, 8}, {2, 4, 9}, {3, 4, 10}};
    case Shape::P15:
        return {{1, 2, 7},   {2, 3, 8},   {3, 1, 9},   {1, 4, 10}, {2, 5, 11},
                {3, 6, 12}, {4, 5, 13}, {5, 6, 14}, {6, 4, 15}};
    case Shape::P18:
        return {{1, 2, 7},   {2, 3, 8},   {3, 1, 9},   {1, 4, 10}, {2, 5, 12},
                {3, 6, 14}, {4, 5, 16}, {5, 6, 17}, {6, 4, 18}};
    case Shape::H20:
    case Shape::HT:
        return {{1, 2, 9},   {2, 3, 10},  {3, 4, 11},  {4, 1, 12},  {1, 5, 13},  {2, 6, 14},
                {3, 7, 15}, {4, 8, 16}, {5, 6, 17}, {6, 7, 18}, {7, 8, 19}, {8, 5, 20}};
    case Shape::H27:
        return {{1, 2, 9},   {2, 3, 10},  {3, 4, 11},  {4, 1, 12},  {1, 5, 14},  {2, 6, 16},
                {3, 7, 18}, {4, 8, 20}, {5, 6, 23}, {6, 7, 24}, {7, 8, 25}, {8, 5, 26}};
    case Shape::FDQ6: return {{1, 2, 5}, {2, 3}, {3, 4, 6}, {4, 1}};
    default: return {};
    }
}

// The caller's array, enlarged (keeping its entries) when it is too short
// for the answer.
void make_room(FArray<int32_t> &a, int64_t n) {
    if (a.allocated() && a.lower() == 1 && a.size() >= n) return;
    FArray<int32_t> larger(n);
    if (a.allocated())
        for (int64_t i = a.lower(); i <= a.upper() && i <= n; ++i)
            if (i >= 1) larger(i) = a(i);
    a = std::move(larger);
}

} // namespace

void sommel(std::string_view type, int32_t ndim, FArray<int32_t> &sommets, int32_t &count, int32_t /*capacite*/,
            int32_t &described) {
    described = 1;
    const Shape s = shape_of(type, ndim);
    if (s == Shape::Unknown) stop_with_text("SOMMEL : type d element non prevu");
    if (s == Shape::Undescribed) {
        described = 0;
        return;
    }
    const std::vector<int32_t> v = vertices_of(s);
    count = static_cast<int32_t>(v.size());
    make_room(sommets, count);
    for (int32_t i = 1; i <= count; ++i) sommets(i) = v[static_cast<std::size_t>(i - 1)];
}

void aretel(std::string_view type, int32_t ndim, FArray<int32_t> &noeuds, FArray<int32_t> &pointeurs,
            int32_t &count, int32_t /*capacite_aretes*/, int32_t /*capacite_noeuds*/, int32_t &described) {
    described = 1;
    const Shape s = shape_of(type, ndim);
    if (s == Shape::Unknown) stop_with_text("ARETEL : type d element non prevu");
    if (s == Shape::Undescribed) {
        described = 0;
        return;
    }
    const Edges edges = edges_of(s);
    count = static_cast<int32_t>(edges.size());
    int32_t total = 0;
    for (const auto &e : edges) total += static_cast<int32_t>(e.size());
    make_room(pointeurs, count + 1);
    make_room(noeuds, total);
    pointeurs(1) = 1;
    int32_t p = 1;
    for (int32_t a = 1; a <= count; ++a) {
        for (int32_t node : edges[static_cast<std::size_t>(a - 1)]) noeuds(p++) = node;
        pointeurs(a + 1) = p;
    }
}

void facel(std::string_view type, int32_t nn, FArray<int32_t> &noeuds, FArray<int32_t> &pointeurs, int32_t &count) {
    FArray<int32_t> local(std::max(nn, 1));
    for (int32_t k = 1; k <= nn; ++k) local(k) = k;
    ElementFaceTable table;
    facloc(type, local.view(), nn, count, table);
    pointeurs.allocate(int64_t{count} + 1);
    pointeurs(1) = 1;
    for (int32_t f = 1; f <= count; ++f) pointeurs(f + 1) = pointeurs(f) + table.count[static_cast<size_t>(f - 1)];
    noeuds.allocate(std::max(pointeurs(count + 1) - 1, 0));
    for (int32_t f = 1; f <= count; ++f)
        for (int32_t q = 1; q <= table.count[static_cast<size_t>(f - 1)]; ++q)
            noeuds(pointeurs(f) + q - 1) = table.nodes[static_cast<size_t>(f - 1)][static_cast<size_t>(q - 1)];
}

} // namespace voran
