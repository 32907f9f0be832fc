// Fixture of the family-32 tests: closed surfaces of FT faces (cubes of
// "T3" or "Q4" faces, a sphere of "T3" faces), each node a kernel point
// with one singular point, and the boundary system assembled face by face
// through elem32 as module EQUA's assembly would: VCORE with the face's
// nodes, the kernel point and its averaged normal, KLOCE with the ranks.
#pragma once

#include "boundary/boundary_elements.hpp"
#include "fe/family_routines.hpp"
#include "records/boundary.hpp"
#include "records/model.hpp"
#include "tests/boundary/kernel_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::testing {

struct FaceMesh {
    std::vector<Vec3> x;                  // node coordinates
    std::vector<std::vector<int32_t>> faces; // face nodes (0-based), counter-clockwise seen from outside
    int32_t nnel() const { return static_cast<int32_t>(faces.front().size()); }
    // The same surface with every face turned over (the body becomes a cavity).
    FaceMesh reversed() const {
        FaceMesh m = *this;
        for (auto &f : m.faces) std::reverse(f.begin() + 1, f.end());
        return m;
    }
};

// The cube [-h, h]^3 with k x k squares per side, as "Q4" faces or each
// square cut into two "T3" faces; normals out of the cube.
inline FaceMesh cube(double h, int32_t k, bool triangles) {
    FaceMesh m;
    std::map<std::array<int32_t, 3>, int32_t> index;
    const auto node = [&](std::array<int32_t, 3> g) {
        const auto found = index.find(g);
        if (found != index.end()) return found->second;
        const int32_t n = static_cast<int32_t>(m.x.size());
        m.x.push_back({-h + 2.0 * h * g[0] / k, -h + 2.0 * h * g[1] / k, -h + 2.0 * h * g[2] / k});
        index.emplace(g, n);
        return n;
    };
    // Each side: the fixed axis a at 0 or k, the two others (b, c) with
    // b x c along the outward normal.
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t side = 0; side < 2; ++side) {
            int32_t b = (a + 1) % 3, c = (a + 2) % 3;
            if (side == 0) std::swap(b, c);
            for (int32_t i = 0; i < k; ++i)
                for (int32_t j = 0; j < k; ++j) {
                    std::array<int32_t, 4> q;
                    const int32_t di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
                    for (int32_t v = 0; v < 4; ++v) {
                        std::array<int32_t, 3> g{};
                        g[a] = side * k;
                        g[b] = i + di[v];
                        g[c] = j + dj[v];
                        q[v] = node(g);
                    }
                    if (triangles) {
                        m.faces.push_back({q[0], q[1], q[2]});
                        m.faces.push_back({q[0], q[2], q[3]});
                    } else {
                        m.faces.push_back({q[0], q[1], q[2], q[3]});
                    }
                }
        }
    return m;
}

// The unit sphere: the octahedron refined n times (each triangle into
// four), the nodes pushed out onto the sphere.
inline FaceMesh sphere(int32_t n) {
    FaceMesh m;
    m.x = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    m.faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int32_t r = 0; r < n; ++r) {
        std::map<std::pair<int32_t, int32_t>, int32_t> middle;
        const auto mid = [&](int32_t a, int32_t b) {
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end()) return found->second;
            Vec3 p;
            for (int32_t c = 0; c < 3; ++c) p[c] = (m.x[a][c] + m.x[b][c]) / 2.0;
            const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            for (double &v : p) v /= l;
            const int32_t i = static_cast<int32_t>(m.x.size());
            m.x.push_back(p);
            middle.emplace(key, i);
            return i;
        };
        std::vector<std::vector<int32_t>> finer;
        for (const auto &f : m.faces) {
            const int32_t a = f[0], b = f[1], c = f[2], ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            finer.push_back({a, ab, ca});
            finer.push_back({ab, b, bc});
            finer.push_back({ca, bc, c});
            finer.push_back({ab, bc, ca});
        }
        m.faces = finer;
    }
    return m;
}

// The assembled first matrix H on the nodal unknowns and second matrix G on
// the face slots (3 per face node), 3 rows per kernel point.
struct FaceSystem {
    int32_t rows = 0, slots = 0;
    std::vector<double> h, g;
    double &H(int32_t r, int32_t c) { return h[static_cast<std::size_t>(r) * rows + c]; }
    double &G(int32_t r, int32_t c) { return g[static_cast<std::size_t>(r) * slots + c]; }
};

class FaceSandbox : public KernelSandbox {
  protected:
    std::string type = "FTT3   3";
    FArray<double> vint = FArray<double>(148), vcore = FArray<double>(36), vdle = FArray<double>(24);
    FArray<double> vke = FArray<double>(2 * 36), vfe = FArray<double>(3);
    FArray<int32_t> kloce = FArray<int32_t>(2 * 12 + 4);
    int32_t npg = 0;

    void SetUp() override {
        KernelSandbox::SetUp();
        elem.nnel = 4;
        codl.ndim = 3;
    }
    // Kernel type 2 with E and nu, unit force components.
    void elastic(double e, double nu) {
        kprop(1) = 2;
        material(e, nu);
        for (int32_t k = 1; k <= 3; ++k) force(k) = 1.0;
    }
    static std::string type_of(int32_t nnel) { return nnel == 3 ? "FTT3   3" : "FTQ4   3"; }

    ElementCall call(int32_t icod, int32_t nnel) {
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
        c.idle = 3 * nnel;
        c.type = type;
        c.npi = npg;
        c.icod = icod;
        c.ie = 1;
        return c;
    }
    // ICOD 1 as the integration-data writer calls it: no coordinates.
    void set_up_integration(int32_t nnel) {
        type = type_of(nnel);
        vint.fill(0.0);
        ElementCall c = call(1, nnel);
        c.vcore = FView<double>();
        elem32(c);
        npg = c.npi;
    }
    void place_face(const FaceMesh &m, int32_t e) {
        const auto &f = m.faces[e];
        for (std::size_t k = 0; k < f.size(); ++k)
            for (int32_t c = 0; c < 3; ++c) vcore(3 * static_cast<int32_t>(k) + c + 1) = m.x[f[k]][c];
    }
    // The unit normal of face e at its local node q (ICOD 3).
    Vec3 face_normal(const FaceMesh &m, int32_t e, int32_t q) {
        place_face(m, e);
        kloce(1) = q;
        ElementCall c = call(3, m.nnel());
        elem32(c);
        return {vdle(1), vdle(2), vdle(3)};
    }
    std::vector<Vec3> node_normals(const FaceMesh &m) {
        std::vector<Vec3> sum(m.x.size(), {0.0, 0.0, 0.0});
        for (int32_t e = 0; e < static_cast<int32_t>(m.faces.size()); ++e)
            for (int32_t q = 1; q <= m.nnel(); ++q) {
                const Vec3 v = face_normal(m, e, q);
                for (int32_t c = 0; c < 3; ++c) sum[m.faces[e][q - 1]][c] += v[c];
            }
        for (auto &v : sum) {
            const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (double &c : v) c /= l;
        }
        return sum;
    }
    // The kernel point at p with the normal n: one singular point.
    void kernel_point(const Vec3 &p, const Vec3 &n) {
        const int32_t s = 3 * elem.nnel;
        for (int32_t c = 1; c <= 3; ++c) {
            vcore(s + c) = p[c - 1];
            vcore(s + 3 * noya.nnny + c) = n[c - 1];
        }
    }
    // The two matrices of face e for the kernel point at node p (p < 0: a
    // point off the surface).
    void face_matrices(const FaceMesh &m, int32_t e, int32_t p) {
        place_face(m, e);
        const int32_t nn = m.nnel();
        for (int32_t k = 1; k <= nn; ++k) kloce(2 * 3 * nn + k) = m.faces[e][k - 1] == p ? 1 : 0;
        vke.fill(0.0);
        rgny.nps = 1;
        rgny.ndly = 3;
        ElementCall c = call(2, nn);
        elem32(c);
    }
    FaceSystem assemble(const FaceMesh &m) {
        set_up_integration(m.nnel());
        const auto normals = node_normals(m);
        const int32_t nn = m.nnel(), ndle = 3 * nn;
        FaceSystem s;
        s.rows = 3 * static_cast<int32_t>(m.x.size());
        s.slots = static_cast<int32_t>(m.faces.size()) * ndle;
        s.h.assign(static_cast<std::size_t>(s.rows) * s.rows, 0.0);
        s.g.assign(static_cast<std::size_t>(s.rows) * s.slots, 0.0);
        for (int32_t p = 0; p < static_cast<int32_t>(m.x.size()); ++p) {
            kernel_point(m.x[p], normals[p]);
            for (int32_t e = 0; e < static_cast<int32_t>(m.faces.size()); ++e) {
                face_matrices(m, e, p);
                for (int32_t kd = 1; kd <= 3; ++kd)
                    for (int32_t k = 0; k < nn; ++k)
                        for (int32_t j = 1; j <= 3; ++j) {
                            const int32_t col = (kd - 1) * ndle + 3 * k + j;
                            s.H(3 * p + kd - 1, 3 * m.faces[e][k] + j - 1) += vke(col);
                            s.G(3 * p + kd - 1, e * ndle + 3 * k + j - 1) += vke(3 * ndle + col);
                        }
            }
        }
        return s;
    }
    // The value at the point p off the surface from the nodal values u (3
    // per node) and the slot values t (3 per face node): the sum over the
    // faces of ICOD 6.
    Vec3 interior_value(const FaceMesh &m, const Vec3 &p, const std::vector<double> &u, const std::vector<double> &t) {
        kernel_point(p, {0.0, 0.0, 0.0});
        Vec3 v = {0.0, 0.0, 0.0};
        const int32_t nn = m.nnel(), ndle = 3 * nn;
        rgny.nps = 1;
        rgny.ndly = 3;
        for (int32_t e = 0; e < static_cast<int32_t>(m.faces.size()); ++e) {
            place_face(m, e);
            for (int32_t k = 1; k <= nn; ++k) kloce(2 * ndle + k) = 0;
            for (int32_t k = 0; k < nn; ++k)
                for (int32_t j = 1; j <= 3; ++j) {
                    vdle(3 * k + j) = u[3 * m.faces[e][k] + j - 1];
                    vdle(ndle + 3 * k + j) = t[e * ndle + 3 * k + j - 1];
                }
            vfe.fill(0.0);
            ElementCall c = call(6, nn);
            elem32(c);
            for (int32_t j = 0; j < 3; ++j) v[j] += vfe(j + 1);
        }
        return v;
    }
};

} // namespace voran::testing
