// Fixture of the family-31 tests: closed boundaries of FB elements (circles
// and squares meshed by "3S" elements), each node a kernel point with one
// singular point, and the boundary system assembled element by element
// through elem31 as module EQUA's assembly would: VCORE with the element's
// nodes, the kernel point and its averaged normal, KLOCE with the ranks.
#pragma once

#include "boundary/boundary_elements.hpp"
#include "fe/family_routines.hpp"
#include "records/boundary.hpp"
#include "records/model.hpp"
#include "tests/boundary/kernel_fixture.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran::testing {

struct Mesh {
    std::vector<std::array<double, 2>> x;      // node coordinates
    std::vector<std::array<int32_t, 3>> nodes; // element nodes: end, end, middle (0-based)
};

// A circle of radius r about (cx, cy) meshed by n "3S" elements, numbered
// clockwise (cw) or counter-clockwise, nodes appended after those of mesh m.
inline void add_circle(Mesh &m, int32_t n, double r, bool cw, double cx = 0.0, double cy = 0.0) {
    const int32_t base = static_cast<int32_t>(m.x.size());
    const double sign = cw ? -1.0 : 1.0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = sign * 2.0 * kPi * i / n;
        m.x.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    for (int32_t i = 0; i < n; ++i) {
        const double a = sign * 2.0 * kPi * (i + 0.5) / n;
        m.x.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    for (int32_t i = 0; i < n; ++i) m.nodes.push_back({base + i, base + (i + 1) % n, base + n + i});
}

// The square [-h, h]^2 with k "3S" elements per side, numbered clockwise.
inline Mesh square_cw(double h, int32_t k) {
    Mesh m;
    // Corners clockwise from (-h, -h): up the left side, along the top, ...
    const double cx[4] = {-h, -h, h, h}, cy[4] = {-h, h, h, -h};
    std::vector<std::array<double, 2>> ends;
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t i = 0; i < k; ++i) {
            const double t = static_cast<double>(i) / k;
            ends.push_back({cx[s] + t * (cx[(s + 1) % 4] - cx[s]), cy[s] + t * (cy[(s + 1) % 4] - cy[s])});
        }
    const int32_t n = static_cast<int32_t>(ends.size());
    m.x = ends;
    for (int32_t i = 0; i < n; ++i) {
        const auto &a = ends[i], &b = ends[(i + 1) % n];
        m.x.push_back({(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0});
        m.nodes.push_back({i, (i + 1) % n, n + i});
    }
    return m;
}

class BoundarySandbox : public KernelSandbox {
  protected:
    std::string type = "FB3S   1";
    FArray<double> vint = FArray<double>(73), vcore = FArray<double>(22), vdle = FArray<double>(18);
    FArray<double> vke = FArray<double>(2 * 36), vfe = FArray<double>(3);
    FArray<int32_t> kloce = FArray<int32_t>(2 * 9 + 3);
    int32_t npg = 0;

    void SetUp() override {
        KernelSandbox::SetUp();
        elem.nnel = 3;
    }

    // The element call of a "3S" element (or 2S) with the fixture's blocks.
    ElementCall call(int32_t icod, int32_t nnel, int32_t ndof) {
        ElementCall c;
        c.kprop = kprop.view();
        c.vprel = vprop.view();
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = vke.view();
        c.vfe = vfe.view();
        c.vint = vint.view();
        c.inel = nnel;
        c.idle = nnel * ndof;
        c.type = type;
        c.npi = npg;
        c.icod = icod;
        c.ie = 1;
        return c;
    }
    void set_up_integration(int32_t nnel) {
        vint.fill(0.0);
        // As the integration-data writer calls it: no coordinates.
        ElementCall c = call(1, nnel, 1);
        c.vcore = FView<double>();
        elem31(c);
        npg = c.npi;
    }
    void place_element(const Mesh &m, int32_t e) {
        for (int32_t k = 0; k < 3; ++k) {
            vcore(2 * k + 1) = m.x[m.nodes[e][k]][0];
            vcore(2 * k + 2) = m.x[m.nodes[e][k]][1];
        }
    }
    // The unit normal of element e at its local node q (ICOD 3).
    std::array<double, 2> element_normal(const Mesh &m, int32_t e, int32_t q) {
        place_element(m, e);
        kloce(1) = q;
        ElementCall c = call(3, 3, 1);
        elem31(c);
        return {vdle(1), vdle(2)};
    }
    // The averaged unit normals at the nodes, as the assembly computes them.
    std::vector<std::array<double, 2>> node_normals(const Mesh &m) {
        std::vector<std::array<double, 2>> sum(m.x.size(), {0.0, 0.0});
        for (int32_t e = 0; e < static_cast<int32_t>(m.nodes.size()); ++e)
            for (int32_t q = 1; q <= 3; ++q) {
                const auto v = element_normal(m, e, q);
                sum[m.nodes[e][q - 1]][0] += v[0];
                sum[m.nodes[e][q - 1]][1] += v[1];
            }
        for (auto &v : sum) {
            const double l = std::hypot(v[0], v[1]);
            v = {v[0] / l, v[1] / l};
        }
        return sum;
    }
    // The kernel point at (a, b) with the normal n: one singular point.
    void kernel_point(double a, double b, std::array<double, 2> n) {
        const int32_t s = 2 * elem.nnel;
        vcore(s + 1) = a;
        vcore(s + 2) = b;
        vcore(s + 2 * noya.nnny + 1) = n[0];
        vcore(s + 2 * noya.nnny + 2) = n[1];
    }
    // The two boundary matrices of element e for the kernel point at node p
    // (p < 0: a point off the boundary), ndof components.
    void element_matrices(const Mesh &m, int32_t e, int32_t p, int32_t ndof, int32_t icod = 2) {
        place_element(m, e);
        for (int32_t k = 1; k <= 3; ++k) kloce(2 * 3 * ndof + k) = (m.nodes[e][k - 1] == p) ? 1 : 0;
        vke.fill(0.0);
        rgny.nps = 1;
        rgny.ndly = ndof;
        ElementCall c = call(icod, 3, ndof);
        elem31(c);
    }
};

} // namespace voran::testing
