// The 6-node seepage triangle SBT6 cut by the free surface: where the
// surface crosses it (surf25, perm25) and its conductivity matrix over the
// wetted and dry parts in closed form (krig25).
//
// Local numbering: corners 1, 2, 3; mid-side nodes 4 (edge 1-2), 5 (2-3), 6
// (3-1).  With the barycentric coordinates L_k, grad L_k = (b_k, c_k) / 2A:
//   b1 = y2 - y3, b2 = y3 - y1, b3 = y1 - y2, c1 = x3 - x2, c2 = x1 - x3,
//   c3 = x2 - x1, A = |b2 c3 - b3 c2| / 2,
// and the matrix is
//   K(i, j) = 1/(4A) sum_r sum_(k,l) (g_k . K_r g_l) W_r[dN_i/dL_k dN_j/dL_l],
// g_k = (b_k, c_k), W_r[P] the integral of P over part r divided by A.  The
// products are quadratic in the L_k, so the rule of the three edge
// mid-points of a triangle (its area times their mean) integrates them
// exactly over each triangle of a part.
#include "families/diffusion/family25.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// New node i takes old node kFrom[corner](i), so that the lone corner is
// node 1 and the corners keep their cyclic order, each mid-side node
// staying between its two corners.
constexpr std::array<int32_t, 6> kFromCorner2{2, 3, 1, 5, 6, 4};
constexpr std::array<int32_t, 6> kFromCorner3{3, 1, 2, 6, 4, 5};

template <class T> void renumber(FView<T> a, int32_t corner, int32_t per_node) {
    if (corner != 2 && corner != 3) return;
    const std::array<int32_t, 6> &from = corner == 2 ? kFromCorner2 : kFromCorner3;
    std::array<T, 12> old{};
    for (int32_t k = 1; k <= 6 * per_node; ++k) old[static_cast<std::size_t>(k - 1)] = a(k);
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t c = 1; c <= per_node; ++c)
            a(int64_t{i - 1} * per_node + c) =
                old[static_cast<std::size_t>((from[static_cast<std::size_t>(i - 1)] - 1) * per_node + c - 1)];
}

// A section of the element from node 1: the pressure heads at node 1 (a),
// at its far end (f) and at its middle (m).
struct Section {
    double a, f, m;
};

// What the search of the sections' zeros found last, for the diagnostic
// print: the square root of the discriminant (or the discriminant when
// negative) and the two roots (0 until some were computed).
struct SectionRoots {
    double delta = 0.0, s1 = 0.0, s2 = 0.0;
};

bool on_section(double s) { return s >= 1.0e-7 && s <= 0.9999999; }

// The zero of the quadratic through the section's three values, as the
// fraction s of the section from its far end: q(s) = f + (4m - 3f - a) s +
// 2 (f - 2m + a) s^2.  False when the section has no single zero on it
// (complex roots, both roots on it or neither).
bool locate(const Section &s, double &position, SectionRoots &r) {
    r.delta = (4.0 * s.m - s.a - s.f) * (4.0 * s.m - s.a - s.f) - 4.0 * s.a * s.f;
    if (r.delta < 0.0) return false;
    r.delta = std::sqrt(r.delta);
    double d = 4.0 * (s.f - 2.0 * s.m + s.a);
    if (d <= 1.0e-7) d = 1.0e-7;
    const double b = 3.0 * s.f - 4.0 * s.m + s.a;
    r.s1 = (b + r.delta) / d;
    r.s2 = (b - r.delta) / d;
    const double d1 = std::fabs(r.s1 - 0.5), d2 = std::fabs(r.s2 - 0.5);
    if (std::min(d1, d2) > 0.4999999 || std::max(d1, d2) < 0.5000001) return false;
    if (on_section(r.s1))
        position = r.s1;
    else if (on_section(r.s2))
        position = r.s2;
    return true;
}

void print_failed_section(const SectionRoots &r, FView<double> vcore, FView<int32_t> kloce,
                          const std::array<Section, 3> &sections) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(///,10X,'Calculs incorrects dans le sous-programme SURF25',////,10X,'DELTA=',/,10X,'ALPHA1,ALPHA2=',/,"
               "10X,'VCORE,KLOCE=',/,10X,'PRESS1=',/,10X,'ALPHA,BETA,GAMA=')");
    lwrite(lu, r.delta);
    lwrite(lu, r.s1, r.s2);
    FItems element;
    for (int32_t k = 1; k <= 12; ++k) element.emplace_back(vcore(k));
    for (int32_t k = 1; k <= 6; ++k) element.emplace_back(kloce(k));
    lwrite_items(lu, element);
    FItems press;
    for (const Section &s : sections)
        for (double v : {s.a, s.f, s.m}) press.emplace_back(v);
    lwrite_items(lu, press);
}

} // namespace

void perm25(FView<double> a, int32_t corner, int32_t one_value) { renumber(a, corner, one_value == 1 ? 1 : 2); }
void perm25(FView<int32_t> a, int32_t corner, int32_t one_value) { renumber(a, corner, one_value == 1 ? 1 : 2); }

void surf25(FView<double> vdle, FView<double> vcore, FView<int32_t> kloce, FreeSurfacePositions &positions,
            int32_t &corner, int32_t &wet) {
    std::array<double, 6> p{};
    for (int32_t k = 1; k <= 6; ++k) p[static_cast<std::size_t>(k - 1)] = node_pressure_head(vdle, vcore, k);
    for (int32_t k = 0; k < 3; ++k) p[static_cast<std::size_t>(k)] = away_from_zero(p[static_cast<std::size_t>(k)]);
    const bool w1 = p[0] > 0.0, w2 = p[1] > 0.0, w3 = p[2] > 0.0;
    corner = 1;
    wet = 1;
    if (w1 == w2 && w2 == w3) {
        const double position = w1 ? 1.0 : 0.0;
        positions = {position, position, position};
        return;
    }
    // The lone corner: its sign differs from the other two.
    corner = w2 == w3 ? 1 : (w1 == w3 ? 2 : 3);
    const bool lone_wet = corner == 1 ? w1 : (corner == 2 ? w2 : w3);
    wet = lone_wet ? 0 : 1;
    perm25(vdle, corner, 1);
    perm25(kloce, corner, 1);
    perm25(vcore, corner, 0);
    perm25(FView<double>(p.data(), 6), corner, 1);

    const double pm = (-p[1] - p[2] + 4.0 * (p[3] + p[5]) + 2.0 * p[4]) / 8.0;
    const std::array<Section, 3> sections{{{p[0], p[1], p[3]}, {p[0], p[2], p[5]}, {p[0], p[4], pm}}};
    std::array<double *, 3> targets{&positions.alpha, &positions.beta, &positions.gama};
    SectionRoots roots;
    for (std::size_t k = 0; k < 3; ++k) {
        if (locate(sections[k], *targets[k], roots)) continue;
        if (esexe.mexe < 0) print_failed_section(roots, vcore, kloce, sections);
        // The zeros of the linear interpolation along the straight edges.
        positions.alpha = p[1] / (p[1] - p[0]);
        positions.beta = p[2] / (p[2] - p[0]);
        positions.gama = (positions.alpha + positions.beta) / 2.0;
        if (esexe.mexe < 0) lwrite(esexe.listing_unit, positions.alpha, positions.beta, positions.gama);
        return;
    }
}

namespace {

struct PlaneTensor {
    double kx, ky, kxy;
};

using Barycentric = std::array<double, 3>;

// dN_i/dL_k of the quadratic triangle at L.
std::array<std::array<double, 3>, 6> shape_derivatives(const Barycentric &l) {
    return {{{4.0 * l[0] - 1.0, 0.0, 0.0},
             {0.0, 4.0 * l[1] - 1.0, 0.0},
             {0.0, 0.0, 4.0 * l[2] - 1.0},
             {4.0 * l[1], 4.0 * l[0], 0.0},
             {0.0, 4.0 * l[2], 4.0 * l[1]},
             {4.0 * l[2], 0.0, 4.0 * l[0]}}};
}

// A triangle of a part, by the barycentric coordinates of its vertices.
using SubTriangle = std::array<Barycentric, 3>;

double area_fraction(const SubTriangle &t) {
    const auto &[p, q, r] = t;
    return std::fabs(p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0]) +
                     p[2] * (q[0] * r[1] - q[1] * r[0]));
}

} // namespace

void krig25(FView<double> vke, FView<double> vcore, const FreeSurfacePositions &positions, FView<double> vprop,
            int32_t wet) {
    const PlaneTensor saturated{vprop(1), vprop(2), vprop(3)}, reduced{vprop(4), vprop(5), vprop(6)};
    const PlaneTensor &whole = wet == 1 ? saturated : reduced, &other = wet == 1 ? reduced : saturated;
    const std::array<PlaneTensor, 2> parts{
        {whole, {other.kx - whole.kx, other.ky - whole.ky, other.kxy - whole.kxy}}};

    const double x1 = vcore(1), y1 = vcore(2), x2 = vcore(3), y2 = vcore(4), x3 = vcore(5), y3 = vcore(6);
    const std::array<double, 3> b{y2 - y3, y3 - y1, y1 - y2}, c{x3 - x2, x1 - x3, x2 - x1};
    const double area = std::fabs(b[1] * c[2] - b[2] * c[1]) / 2.0;
    if (area < 1.0e-10)
        for (int32_t k = 1; k <= 42; ++k) lwrite(esexe.listing_unit, std::string("KRIG25 : SURFAC ="), area);

    // Part 2: the triangles (node 1, Z12, Zm) and (node 1, Zm, Z13).
    const double al = positions.alpha, be = positions.beta, ga = positions.gama;
    const Barycentric n1{1.0, 0.0, 0.0}, z12{al, 1.0 - al, 0.0}, z13{be, 0.0, 1.0 - be},
        zm{ga, (1.0 - ga) / 2.0, (1.0 - ga) / 2.0};
    const std::array<std::vector<SubTriangle>, 2> triangles{
        {{{n1, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}, {{n1, z12, zm}, {n1, zm, z13}}}};

    std::array<double, 21> k{};
    for (std::size_t r = 0; r < 2; ++r) {
        const PlaneTensor &t = parts[r];
        std::array<std::array<double, 3>, 3> g{};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                g[i][j] = t.kx * b[i] * b[j] + t.kxy * (b[i] * c[j] + c[i] * b[j]) + t.ky * c[i] * c[j];
        for (const SubTriangle &s : triangles[r]) {
            const double weight = area_fraction(s) / 3.0;
            for (int32_t e = 0; e < 3; ++e) {
                const Barycentric &p = s[static_cast<std::size_t>(e)], &q = s[static_cast<std::size_t>((e + 1) % 3)];
                const auto d = shape_derivatives({(p[0] + q[0]) / 2.0, (p[1] + q[1]) / 2.0, (p[2] + q[2]) / 2.0});
                // g d_j for each node j, then its products with d_i.
                std::array<std::array<double, 3>, 6> gd{};
                for (int32_t j = 0; j < 6; ++j)
                    for (int32_t m = 0; m < 3; ++m)
                        for (int32_t l = 0; l < 3; ++l) gd[j][m] += g[m][l] * d[j][l];
                int32_t packed = 0;
                for (int32_t j = 0; j < 6; ++j)
                    for (int32_t i = 0; i <= j; ++i, ++packed) {
                        double sum = 0.0;
                        for (int32_t m = 0; m < 3; ++m) sum += d[i][m] * gd[j][m];
                        k[static_cast<std::size_t>(packed)] += weight * sum;
                    }
            }
        }
    }
    for (int32_t e = 1; e <= 21; ++e) vke(e) = k[static_cast<std::size_t>(e - 1)] / (4.0 * area);
}

} // namespace voran
