// Patch tests on distorted meshes of the solid families: several distorted
// elements sharing nodes, assembled through the element dispatch (libele)
// into a skyline matrix and solved by the Crout solver, with the boundary
// nodes held at the values of a linear displacement field.  The interior
// nodes must take the same field and every element the constant stress of
// that field, at its integration points and at its nodes.
//
//   2D: the five-quadrilateral patch (the quadrilaterals cut into ten
//   triangles for T3 and T6), offset from the axis so that it serves in
//   axisymmetry.
//   3D: a 3 x 3 x 3 block of cells with every grid node moved, as 27
//   hexahedra, 162 tetrahedra or 54 prisms.
//   The inner edges of the quadratic elements are curved.
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/skyline_assembly.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

constexpr double kE = 30000.0, kNu = 0.25, kThick = 0.5, kTol = 1e-10;

enum class Kind { PlaneStrain = 1, Axisymmetric = 2, PlaneStress = 3, Solid = 0 };

struct PatchCase {
    const char *type;
    Kind kind;
};

std::string case_name(const ::testing::TestParamInfo<PatchCase> &info) {
    const char *kind[] = {"Solid", "PlaneStrain", "Axisymmetric", "PlaneStress"};
    return std::string(info.param.type) + kind[static_cast<int>(info.param.kind)];
}

// A mesh: coordinates per node, elements as lists of node numbers in the
// element's local order, and the nodes on the patch's outer boundary.
struct Mesh {
    int32_t ndim = 2;
    std::vector<std::array<double, 3>> xyz;
    std::vector<std::vector<int32_t>> elements;
    std::vector<bool> boundary;
};

// Corner layout of an element type and the corners each of its nodes
// stands between (one corner for a corner node, two for an edge node),
// found from the reference coordinates of the nodes.
struct Topology {
    int32_t nnel = 0, ncorner = 0;
    std::vector<std::pair<int32_t, int32_t>> between; // local node -> corners (1-based; second 0 for a corner)
};

Topology topology(const std::string &type, int32_t ndim, int32_t nnel, int32_t ncorner) {
    Topology t;
    t.nnel = nnel;
    t.ncorner = ncorner;
    FArray<int32_t> kn(27);
    for (int32_t k = 1; k <= 27; ++k) kn(k) = k;
    FArray<double> ref(81);
    ref.fill(0.0);
    if (ndim == 2)
        coloc1(kn.view(), ref.view(), type);
    else
        coloc2(kn.view(), ref.view(), type);
    const auto r = [&](int32_t k, int32_t d) { return ref(ndim * (k - 1) + d); };
    for (int32_t k = 1; k <= nnel; ++k) {
        if (k <= ncorner) {
            t.between.emplace_back(k, 0);
            continue;
        }
        std::pair<int32_t, int32_t> found{0, 0};
        int32_t count = 0;
        for (int32_t a = 1; a <= ncorner; ++a)
            for (int32_t b = a + 1; b <= ncorner; ++b) {
                bool mid = true;
                for (int32_t d = 1; d <= ndim; ++d) mid = mid && std::fabs(r(a, d) + r(b, d) - 2.0 * r(k, d)) < 1e-12;
                if (mid) {
                    found = {a, b};
                    ++count;
                }
            }
        EXPECT_EQ(count, 1) << type << " node " << k << " is not the middle of one edge";
        t.between.push_back(found);
    }
    return t;
}

// Builds the mesh of elements of `topo` from the corner mesh: edge nodes are
// shared through their two corners and sit at the middle of the edge, moved
// off it (a curved edge) unless both corners lie on the outer boundary.
Mesh with_edge_nodes(const Mesh &corners, const std::vector<std::vector<int32_t>> &corner_elements,
                     const Topology &topo, double bow) {
    Mesh m = corners;
    m.elements.clear();
    std::map<std::pair<int32_t, int32_t>, int32_t> edge_node;
    for (const auto &ce : corner_elements) {
        std::vector<int32_t> el;
        for (const auto &[a, b] : topo.between) {
            if (b == 0) {
                el.push_back(ce[a - 1]);
                continue;
            }
            const int32_t p = std::min(ce[a - 1], ce[b - 1]), q = std::max(ce[a - 1], ce[b - 1]);
            auto it = edge_node.find({p, q});
            if (it == edge_node.end()) {
                const auto &xp = corners.xyz[p - 1], &xq = corners.xyz[q - 1];
                std::array<double, 3> x{};
                for (int32_t d = 0; d < 3; ++d) x[d] = 0.5 * (xp[d] + xq[d]);
                const bool on_boundary = corners.boundary[p - 1] && corners.boundary[q - 1];
                if (!on_boundary) {
                    // Off the chord p -> q by bow times the edge vector turned
                    // (a quarter turn in the plane, a cyclic shift in space);
                    // the same from both sides since the edge is keyed by p < q.
                    const double d[3] = {xq[0] - xp[0], xq[1] - xp[1], xq[2] - xp[2]};
                    x[0] -= bow * d[1];
                    x[1] += bow * (m.ndim == 2 ? d[0] : d[2]);
                    if (m.ndim == 3) x[2] += bow * d[0];
                }
                m.xyz.push_back(x);
                m.boundary.push_back(on_boundary);
                it = edge_node.emplace(std::make_pair(p, q), static_cast<int32_t>(m.xyz.size())).first;
            }
            el.push_back(it->second);
        }
        m.elements.push_back(el);
    }
    return m;
}

// The five-quadrilateral patch, moved 1.0 from the axis: corners 1 to 4
// outside, 5 to 8 inside.
Mesh quad_patch() {
    Mesh m;
    m.ndim = 2;
    const double xy[8][2] = {{0.0, 0.0}, {2.4, 0.0}, {2.4, 1.2}, {0.0, 1.2},
                             {0.4, 0.2}, {1.8, 0.3}, {1.6, 0.8}, {0.8, 0.8}};
    for (int32_t k = 0; k < 8; ++k) {
        m.xyz.push_back({1.0 + xy[k][0], xy[k][1], 0.0});
        m.boundary.push_back(k < 4);
    }
    m.elements = {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}, {5, 6, 7, 8}};
    return m;
}

constexpr int32_t kCells = 3;

// The block of kCells^3 cells: grid node (i, j, k), i, j, k = 0..kCells,
// every node moved by up to a tenth of a cell.
Mesh block_grid() {
    Mesh m;
    m.ndim = 3;
    const double h[3] = {0.5, 0.4, 0.6};
    for (int32_t k = 0; k <= kCells; ++k)
        for (int32_t j = 0; j <= kCells; ++j)
            for (int32_t i = 0; i <= kCells; ++i) {
                const double s = 1.3 * i + 2.1 * j + 0.7 * k + 0.5;
                m.xyz.push_back({h[0] * (i + 0.1 * std::sin(s)), h[1] * (j + 0.1 * std::cos(1.7 * s)),
                                 h[2] * (k + 0.1 * std::sin(2.3 * s + 1.0))});
                m.boundary.push_back(i == 0 || i == kCells || j == 0 || j == kCells || k == 0 || k == kCells);
            }
    return m;
}

int32_t grid_node(int32_t i, int32_t j, int32_t k) { return 1 + i + (kCells + 1) * (j + (kCells + 1) * k); }

double signed_volume(const Mesh &m, const std::vector<int32_t> &c) {
    double a[3][3];
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t d = 0; d < 3; ++d) a[r][d] = m.xyz[c[r + 1] - 1][d] - m.xyz[c[0] - 1][d];
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Corner lists of the cells of the block for hexahedra, tetrahedra (six per
// cell around its main diagonal) or prisms (two per cell, the xy faces cut
// along the same diagonal everywhere).
std::vector<std::vector<int32_t>> block_cells(const Mesh &m, const std::string &shape) {
    std::vector<std::vector<int32_t>> out;
    for (int32_t ck = 0; ck < kCells; ++ck)
        for (int32_t cj = 0; cj < kCells; ++cj)
            for (int32_t ci = 0; ci < kCells; ++ci) {
                const auto g = [&](int32_t a, int32_t b, int32_t c) { return grid_node(ci + a, cj + b, ck + c); };
                if (shape == "H") {
                    out.push_back({g(0, 0, 0), g(1, 0, 0), g(1, 1, 0), g(0, 1, 0), g(0, 0, 1), g(1, 0, 1),
                                   g(1, 1, 1), g(0, 1, 1)});
                } else if (shape == "P") {
                    // Reference triangle (1, 0), (0, 1), (0, 0): counter-clockwise.
                    out.push_back({g(1, 0, 0), g(1, 1, 0), g(0, 0, 0), g(1, 0, 1), g(1, 1, 1), g(0, 0, 1)});
                    out.push_back({g(1, 1, 0), g(0, 1, 0), g(0, 0, 0), g(1, 1, 1), g(0, 1, 1), g(0, 0, 1)});
                } else {
                    int32_t perm[3] = {0, 1, 2};
                    do {
                        int32_t p[3] = {0, 0, 0};
                        std::vector<int32_t> t{g(0, 0, 0)};
                        for (int32_t s = 0; s < 3; ++s) {
                            p[perm[s]] = 1;
                            t.push_back(g(p[0], p[1], p[2]));
                        }
                        if (signed_volume(m, t) < 0.0) std::swap(t[2], t[3]);
                        out.push_back(t);
                    } while (std::next_permutation(perm, perm + 3));
                }
            }
    return out;
}

struct Shape {
    int32_t ndim, nnel, ncorner;
};

Shape shape_of(const std::string &type) {
    if (type == "MBT3") return {2, 3, 3};
    if (type == "MBT6") return {2, 6, 3};
    if (type == "MBQ4") return {2, 4, 4};
    if (type == "MBQ8") return {2, 8, 4};
    if (type == "MTH8") return {3, 8, 8};
    if (type == "MTH20") return {3, 20, 8};
    if (type == "MTT10") return {3, 10, 4};
    return {3, 6, 6}; // MTP6
}

Mesh patch_mesh(const std::string &type) {
    const Shape s = shape_of(type);
    const Topology topo = topology(type, s.ndim, s.nnel, s.ncorner);
    if (s.ndim == 2) {
        Mesh quads = quad_patch();
        std::vector<std::vector<int32_t>> corners = quads.elements;
        if (s.ncorner == 3) {
            corners.clear();
            for (const auto &q : quads.elements) {
                // Reference corners (1, 0), (0, 1), (0, 0): counter-clockwise.
                corners.push_back({q[0], q[1], q[2]});
                corners.push_back({q[0], q[2], q[3]});
            }
        }
        return with_edge_nodes(quads, corners, topo, 0.02);
    }
    const Mesh grid = block_grid();
    const std::string shape = type.substr(2, 1);
    return with_edge_nodes(grid, block_cells(grid, shape), topo, 0.03);
}

// The linear field and its stress: u = u0 + B x in plane strain, plane
// stress and 3D; u_r = a r, u_z = w0 + d z in axisymmetry (a constant
// stress with sigma_rr = sigma_tt and no shear, the one the axisymmetric
// equilibrium admits without body forces).
struct Field {
    double u0[3] = {0.01, -0.02, 0.015};
    double b[3][3] = {{1.0e-3, 4.0e-4, 2.0e-4}, {-2.0e-4, -5.0e-4, 3.0e-4}, {1.0e-4, -3.0e-4, 6.0e-4}};
    Kind kind;

    explicit Field(Kind k) : kind(k) {
        if (kind == Kind::Axisymmetric) {
            u0[0] = 0.0;
            b[0][1] = b[1][0] = 0.0;
        }
    }

    double u(const std::array<double, 3> &x, int32_t i, int32_t ndim) const {
        double v = u0[i];
        for (int32_t j = 0; j < ndim; ++j) v += b[i][j] * x[j];
        return v;
    }

    // Stress components in the order of the element vectors: xx, yy, xy, zz
    // (2D; rr, zz, rz, tt in axisymmetry) or xx, yy, zz, xy, yz, xz.
    std::vector<double> stress() const {
        const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
        if (kind == Kind::Solid) {
            const double e[6] = {b[0][0], b[1][1], b[2][2], b[0][1] + b[1][0], b[1][2] + b[2][1], b[0][2] + b[2][0]};
            const double tr = e[0] + e[1] + e[2];
            return {lam * tr + 2 * mu * e[0], lam * tr + 2 * mu * e[1], lam * tr + 2 * mu * e[2],
                    mu * e[3],                mu * e[4],                mu * e[5]};
        }
        const double exx = b[0][0], eyy = b[1][1], gxy = b[0][1] + b[1][0];
        if (kind == Kind::PlaneStress) {
            const double c = kE / (1 - kNu * kNu);
            return {c * (exx + kNu * eyy), c * (eyy + kNu * exx), mu * gxy, 0.0};
        }
        const double ett = kind == Kind::Axisymmetric ? exx : 0.0, tr = exx + eyy + ett;
        return {lam * tr + 2 * mu * exx, lam * tr + 2 * mu * eyy, mu * gxy, lam * tr + 2 * mu * ett};
    }
};

class PatchMeshes : public testing::ModelSandbox,
                    public testing::ElementWork,
                    public ::testing::WithParamInterface<PatchCase> {
  protected:
    PatchMeshes() : ElementWork(27, 81) {}

    void check_patch();

    // Calls the element routine of element e of the mesh with option icod;
    // kloce holds `loce` in the element's node order on entry.
    void call(const Mesh &m, const std::string &type, int32_t e, const std::vector<int32_t> &loce, int32_t icod,
              int32_t &npi) {
        const std::vector<int32_t> &el = m.elements[e - 1];
        const int32_t nnel = static_cast<int32_t>(el.size()), ndim = m.ndim;
        for (int32_t k = 1; k <= nnel; ++k) {
            nodes(k) = el[k - 1];
            for (int32_t d = 1; d <= ndim; ++d) {
                vcore(ndim * (k - 1) + d) = m.xyz[el[k - 1] - 1][d - 1];
                kloce(ndim * (k - 1) + d) = loce[ndim * (el[k - 1] - 1) + d - 1];
            }
        }
        ElementCall c = element_call(e, nnel, ndim * nnel, type);
        c.npi = npi;
        c.icod = 1;
        libele(c);
        npi = c.npi;
        if (icod == 1) return;
        c.icod = icod;
        libele(c);
    }
};

TEST_P(PatchMeshes, ReproduceTheConstantStressOfALinearField) {
    // A stop of an element routine is reported with what it printed.
    EXPECT_EQ(testing::exit_status_of([&] { check_patch(); }), -1) << screen() << listing();
}

void PatchMeshes::check_patch() {
    const std::string type = GetParam().type;
    const Kind kind = GetParam().kind;
    const Mesh m = patch_mesh(type);
    const int32_t ndim = m.ndim, nnt = static_cast<int32_t>(m.xyz.size());
    const int32_t nel = static_cast<int32_t>(m.elements.size());
    const Field field(kind);

    codl.ndim = ndim;
    asse.nsym = 0;
    asse.ndle = ndim * static_cast<int32_t>(m.elements[0].size());
    kprop.fill(0);
    kprop(1) = 1;
    kprop(2) = kind == Kind::Solid ? 0 : static_cast<int32_t>(kind);
    vprop.fill(0.0);
    vprop(1) = 2.5;
    vprop(2) = kE;
    vprop(3) = kNu;
    vprop(elem.ncm + 1) = kThick;

    // Equations of the interior nodes; the boundary values are prescribed
    // (LOCE -k refers to entry k of vdimp).
    std::vector<int32_t> loce(ndim * nnt);
    FArray<double> vdimp(ndim * nnt);
    int32_t neq = 0, nimp = 0, interior = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        interior += m.boundary[n - 1] ? 0 : 1;
        for (int32_t d = 1; d <= ndim; ++d) {
            if (m.boundary[n - 1]) {
                vdimp(++nimp) = field.u(m.xyz[n - 1], d - 1, ndim);
                loce[ndim * (n - 1) + d - 1] = -nimp;
            } else {
                loce[ndim * (n - 1) + d - 1] = ++neq;
            }
        }
    }
    ASSERT_GT(interior, 0);

    std::vector<std::vector<int32_t>> equations;
    for (const auto &el : m.elements) {
        equations.emplace_back();
        for (int32_t n : el)
            for (int32_t d = 1; d <= ndim; ++d) equations.back().push_back(loce[ndim * (n - 1) + d - 1]);
    }
    testing::SkylineSystem sys(neq, equations);

    int32_t npi = 0;
    for (int32_t e = 1; e <= nel; ++e) {
        call(m, type, e, loce, 2, npi);
        // The element permutes kloce with its matrix; the prescribed values
        // go to the right-hand side with the same numbering.
        ask0(asse.ndle, 1, neq, kloce.view(), sys.kld.view(), vke.view(), sys.vkgs.view(), sys.vkgd.view());
        modfg(asse.ndle, 0, kloce.view(), vdimp.view(), vke.view(), sys.vfg.view());
    }
    sys.solve(1);

    // Interior nodes take the linear field.
    std::vector<double> u(ndim * nnt);
    double uscale = 0.0;
    for (int32_t n = 1; n <= nnt; ++n)
        for (int32_t d = 1; d <= ndim; ++d) {
            const double exact = field.u(m.xyz[n - 1], d - 1, ndim);
            const int32_t q = loce[ndim * (n - 1) + d - 1];
            u[ndim * (n - 1) + d - 1] = q > 0 ? sys.vfg(q) : exact;
            uscale = std::max(uscale, std::fabs(exact));
        }
    for (int32_t n = 1; n <= nnt; ++n)
        for (int32_t d = 1; d <= ndim; ++d)
            EXPECT_NEAR(u[ndim * (n - 1) + d - 1], field.u(m.xyz[n - 1], d - 1, ndim), kTol * uscale)
                << type << " node " << n << " component " << d;

    // Every element carries the field's stress at its points and its nodes.
    const std::vector<double> sigma = field.stress();
    const int32_t ncomp = static_cast<int32_t>(sigma.size());
    double sscale = 0.0;
    for (double s : sigma) sscale = std::max(sscale, std::fabs(s));
    const auto element_values = [&](int32_t e) {
        const auto &el = m.elements[e - 1];
        for (std::size_t k = 0; k < el.size(); ++k)
            for (int32_t d = 0; d < ndim; ++d) vdle(ndim * static_cast<int32_t>(k) + d + 1) = u[ndim * (el[k] - 1) + d];
    };
    for (int32_t e = 1; e <= nel; ++e) {
        const int32_t nnel = static_cast<int32_t>(m.elements[e - 1].size());
        element_values(e);
        call(m, type, e, loce, 710, npi);
        ASSERT_GT(npi, 0);
        for (int32_t p = 1; p <= npi; ++p)
            for (int32_t j = 1; j <= ncomp; ++j)
                EXPECT_NEAR(vpts(ncomp * (p - 1) + j), sigma[j - 1], kTol * sscale)
                    << type << " element " << e << " point " << p << " component " << j;
        element_values(e);
        call(m, type, e, loce, 7, npi);
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t j = 1; j <= ncomp; ++j)
                EXPECT_NEAR(vpts(ncomp * (k - 1) + j), sigma[j - 1], kTol * sscale)
                    << type << " element " << e << " node " << k << " component " << j;
    }
}

constexpr PatchCase kCases[] = {
    {"MBT3", Kind::PlaneStrain},  {"MBT3", Kind::PlaneStress},  {"MBT3", Kind::Axisymmetric},
    {"MBQ4", Kind::PlaneStrain},  {"MBQ4", Kind::PlaneStress},  {"MBQ4", Kind::Axisymmetric},
    {"MBQ8", Kind::PlaneStrain},  {"MBQ8", Kind::PlaneStress},  {"MBQ8", Kind::Axisymmetric},
    {"MBT6", Kind::PlaneStrain},  {"MBT6", Kind::PlaneStress},  {"MBT6", Kind::Axisymmetric},
    {"MTH8", Kind::Solid},        {"MTH20", Kind::Solid},       {"MTT10", Kind::Solid},
    {"MTP6", Kind::Solid},
};

INSTANTIATE_TEST_SUITE_P(DistortedMeshes, PatchMeshes, ::testing::ValuesIn(kCases), case_name);

} // namespace
} // namespace voran
