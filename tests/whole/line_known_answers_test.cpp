// Whole runs of module LINE on meshes generated here, checked against known
// answers: patch tests on distorted meshes of the solid element shapes
// (prescribed linear fields and uniform surface forces), self weight of
// quadratic elements, two groups in series, a plane cantilever against
// Timoshenko beam theory, a thick cylinder against Lamé's solution, a 3D
// cantilever against beam theory, the balance of the reactions with the
// applied loads, and springs of one degree of freedom a node.  Results are read back from the listing and the results
// file, so the comparisons allow for the digits each of them holds.
#include "results_reader.hpp"
#include "solid_meshes.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Smallest corner Jacobian determinant of the elements, a guard that the
// generated distortion left every element valid.
double smallest_corner_volume(const Mesh &m) {
    double least = 1e300;
    for (const auto &e : m.elements) {
        const auto &n = e.nodes;
        auto p = [&](int k) { return m.at(n[static_cast<size_t>(k)]); };
        if (m.ndim == 2) {
            const int nc = e.type.substr(2, 1) == "T" ? 3 : 4;
            for (int k = 0; k < nc; ++k)
                least = std::min(least, cross2(sub(p((k + 1) % nc), p(k)), sub(p((k + nc - 1) % nc), p(k))));
        } else if (e.type.substr(2, 1) == "T") {
            least = std::min(least, det3(sub(p(1), p(0)), sub(p(2), p(0)), sub(p(3), p(0))));
        } else if (e.type.substr(2, 1) == "P") {
            for (int lvl : {0, 3})
                least = std::min(least, det3(sub(p(lvl), p(lvl + 2)), sub(p(lvl + 1), p(lvl + 2)), sub(p(5), p(2))));
        } else {
            const int nb[8][3] = {{1, 3, 4}, {2, 0, 5}, {3, 1, 6}, {0, 2, 7},
                                  {7, 5, 0}, {4, 6, 1}, {5, 7, 2}, {6, 4, 3}};
            for (int k = 0; k < 8; ++k)
                least = std::min(least, det3(sub(p(nb[k][0]), p(k)), sub(p(nb[k][1]), p(k)), sub(p(nb[k][2]), p(k))));
        }
    }
    return least;
}

// ------------------------------------------------------------ data file

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.16E", v);
    return b;
}

template <class T, class F> std::string lines_of(const std::vector<T> &v, int per_line, F fmt) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += fmt(v[i]);
        s += (i + 1) % static_cast<size_t>(per_line) == 0 || i + 1 == v.size() ? "\n" : " ";
    }
    if (v.empty()) s = "\n";
    return s;
}

std::string ints(const std::vector<int> &v) {
    return lines_of(v, 10, [](int n) { return std::to_string(n); });
}
std::string reals(const std::vector<double> &v) { return lines_of(v, 3, real); }

// COOR and ELEM; `materials` holds the model record of each group.
std::string model_data(const Mesh &m, const std::vector<std::string> &materials) {
    std::string s = "COOR\n1 0\n" + std::to_string(m.nnt()) + " " + std::to_string(m.ndim) + "\n";
    for (const auto &p : m.x) {
        std::vector<double> c(p.begin(), p.begin() + m.ndim);
        s += reals(c);
    }
    std::vector<int> pnte{1}, nte, groups;
    std::vector<std::string> types;
    for (const auto &e : m.elements) {
        nte.insert(nte.end(), e.nodes.begin(), e.nodes.end());
        pnte.push_back(static_cast<int>(nte.size()) + 1);
        types.push_back(e.type);
        groups.push_back(e.group);
    }
    s += "ELEM\n1 0\n" + std::to_string(m.elements.size()) + " " + std::to_string(materials.size()) + "\n" +
         ints(pnte) + ints(nte);
    s += lines_of(types, 8, [](const std::string &t) { return t; });
    s += ints(groups);
    for (size_t g = 0; g < materials.size(); ++g)
        s += "solid group " + std::to_string(g + 1) + "\n" + materials[g] + "\n";
    return s;
}
std::string model_data(const Mesh &m, const std::string &material) {
    return model_data(m, std::vector<std::string>{material});
}

// The groups of an IMP or SOL block: one explicit node list per rank, with
// the rank and the value of each listed node, then the closing 0.
std::string groups_by_rank(const std::map<int, std::map<int, double>> &values, int ndln) {
    std::string out;
    for (int rank = 1; rank <= ndln; ++rank) {
        std::vector<int> list{0};
        std::vector<double> vals;
        for (const auto &[n, r] : values)
            if (auto it = r.find(rank); it != r.end()) {
                list.push_back(n);
                vals.push_back(it->second);
            }
        if (vals.empty()) continue;
        list[0] = static_cast<int>(vals.size());
        out += "2\n" + ints(list) + std::to_string(rank) + "\n" + reals(vals);
    }
    return out + "0\n";
}

// Prescribed values: node -> rank -> value, all written as IMP groups.
struct Supports {
    std::map<int, std::map<int, double>> values;
    void set(int node, int rank, double v) { values[node][rank] = v; }
};

// Local frames of nodes: the angles in degrees of each frame (one in 2D,
// two in 3D) and the frame of each node.
struct Frames {
    std::vector<std::array<double, 2>> angles;
    std::map<int, int> of_node;
};

std::string cond_data(const Supports &s, int ndln, const Frames &frames = {}) {
    std::string out = "COND\n1\n";
    if (!frames.of_node.empty()) {
        std::vector<int> nodes, index;
        for (const auto &[n, f] : frames.of_node) {
            nodes.push_back(n);
            index.push_back(f);
        }
        std::vector<double> angles;
        for (const auto &a : frames.angles) angles.push_back(a[0]);
        if (ndln == 3)
            for (const auto &a : frames.angles) angles.push_back(a[1]);
        out += "REP\n" + std::to_string(nodes.size()) + "\n" + ints(nodes) + std::to_string(frames.angles.size()) +
               "\n" + reals(angles) + ints(index);
    }
    return out + "IMP\n" + groups_by_rank(s.values, ndln);
}

// Nodal forces: node -> rank -> value.
std::string sol_data(const std::map<int, std::map<int, double>> &forces, int ndln) {
    return "SOL\n0\n" + groups_by_rank(forces, ndln);
}

const char *const kLineRun = "IMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";

// Runs the study and reads its single load case from the listing.
ListingCase run_case(const std::string &data, int ndln, Study &study) {
    study = run_voran(data);
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = read_listing_cases(study.read("etude_calc.list"), ndln);
    EXPECT_EQ(cases.size(), 1u);
    return cases.empty() ? ListingCase{} : cases.front();
}

// --------------------------------------------------------- elasticity

struct Elastic {
    double e, nu;
    double lambda() const { return e * nu / ((1 + nu) * (1 - 2 * nu)); }
    double mu() const { return e / (2 * (1 + nu)); }
};

// The results file of a one-group run whose exact solution is a linear
// displacement field with a uniform stress: the nodal block must hold the
// field and the element block the stress (at every value point of every
// element) to the 4-byte precision of the file.  Returns the file for
// further checks.
Rsv4File expect_uniform_results_file(const Study &study, const Mesh &m, const std::function<Vec3(const Vec3 &)> &field,
                                     const std::vector<double> &stress) {
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "LINE");
    EXPECT_EQ(f.file.ktab(5), m.nnt());
    EXPECT_EQ(f.file.ktab(6), static_cast<int>(m.elements.size()));
    if (f.sets.size() != 1u) {
        ADD_FAILURE() << "result sets: " << f.sets.size();
        return f;
    }
    const Rsv4Set &set = f.sets.front();
    EXPECT_EQ(set.type(), "LoadingCase");
    EXPECT_EQ(set.number(), 1);
    EXPECT_EQ(set.head.c[1], "Cas de chargement n0 1");
    const std::string dim = m.ndim == 3 ? "3D" : "2D";
    const Rsv4Block *nodal = set.find("NodesByGroup", 1, dim + " Displacements");
    const Rsv4Block *element = set.find("ElementsByGroup", 1);
    if (nodal == nullptr || element == nullptr) {
        ADD_FAILURE() << "nodal or element block missing";
        return f;
    }
    double umax = 0;
    for (int n = 1; n <= m.nnt(); ++n)
        for (double v : field(m.at(n))) umax = std::max(umax, std::fabs(v));
    EXPECT_EQ(nodal->count(), m.nnt()); // every node is in the group, in increasing order
    for (int n = 1; n <= std::min(nodal->count(), m.nnt()); ++n) {
        const Vec3 u = field(m.at(n));
        for (int d = 0; d < m.ndim; ++d)
            EXPECT_NEAR(nodal->values[static_cast<size_t>((n - 1) * m.ndim + d)], u[d], 1e-6 * umax)
                << "node " << n << " component " << d + 1;
    }
    EXPECT_EQ(element->count(), static_cast<int>(m.elements.size()));
    const int points = element->head.ktab(6);
    EXPECT_GT(points, 0);
    const size_t comps = stress.size();
    double smax = 0;
    for (double v : stress) smax = std::max(smax, std::fabs(v));
    const size_t n = static_cast<size_t>(element->count()) * static_cast<size_t>(points) * comps;
    if (n > element->values.size()) {
        ADD_FAILURE() << "element block too short";
        return f;
    }
    for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR(element->values[i], stress[i % comps], 1e-6 * smax)
            << "element " << i / (comps * points) + 1 << " point " << (i / comps) % points + 1 << " component "
            << i % comps + 1;
    return f;
}

// Sums per component of the reactions stored with the first result set.
std::vector<double> stored_reaction_sums(const Rsv4File &f, int ndim) {
    std::vector<double> sums(static_cast<size_t>(ndim), 0.0);
    if (f.sets.empty()) return sums;
    const Rsv4Block *b = f.sets.front().find("NodesByList", 0, ndim == 3 ? "3D Reactions" : "2D Reactions");
    if (b == nullptr) {
        ADD_FAILURE() << "no reactions block";
        return sums;
    }
    EXPECT_EQ(static_cast<int>(b->nodes.size()), b->count());
    for (size_t i = 0; i < b->nodes.size() * static_cast<size_t>(ndim); ++i)
        sums[i % static_cast<size_t>(ndim)] += b->values[i];
    return sums;
}

// ----------------------------------------------------------- patch tests

struct PatchCase {
    const char *type;
    int inat; // 1 plane strain, 2 axisymmetry, 3 plane stress; 0 in 3D
};

std::string patch_name(const ::testing::TestParamInfo<PatchCase> &info) {
    const char *kind[] = {"Solid", "PlaneStrain", "Axisymmetric", "PlaneStress"};
    return std::string(info.param.type) + kind[info.param.inat];
}

class LinePatchTest : public ::testing::TestWithParam<PatchCase> {};

// Every boundary node takes the displacement of a linear field (in
// axisymmetry u_r = a r, u_z = c z + d: a constant stress in equilibrium
// needs equal radial and hoop stresses and no shear); the interior nodes of
// a distorted mesh must follow the same field and every node print the same
// constant stress.
TEST_P(LinePatchTest, DistortedMeshReproducesAConstantStress) {
    const PatchCase pc = GetParam();
    const Elastic mat{2.0e5, 0.3};
    Mesh m;
    m.ndim = pc.inat == 0 ? 3 : 2;
    // In axisymmetry the block reaches the axis: its nodes there print the
    // limits of the hoop strain and stress.
    const Vec3 lo{0.0, 0.0, 0.0}, hi{3.0, 2.0, 2.5};
    if (m.ndim == 2)
        fill_2d(m, make_grid(m, lo, hi, 3, 3, 0, 0.45), pc.type);
    else
        fill_3d(m, make_grid(m, lo, hi, 3, 3, 3, 0.3), pc.type);
    ASSERT_GT(smallest_corner_volume(m), 0.0);

    // Displacement gradient G (u_i = u0_i + G_ij x_j).
    const double g[3][3] = {{1.0e-3, 0.4e-3, -0.3e-3}, {-0.2e-3, -0.5e-3, 0.6e-3}, {0.35e-3, -0.45e-3, 0.8e-3}};
    const Vec3 u0{2.0e-3, -1.0e-3, 0.5e-3};
    auto field = [&](const Vec3 &p) {
        Vec3 u{};
        if (pc.inat == 2) {
            u[0] = g[0][0] * p[0];
            u[1] = u0[1] + g[1][1] * p[1];
            return u;
        }
        for (int i = 0; i < m.ndim; ++i) {
            u[i] = u0[i];
            for (int j = 0; j < m.ndim; ++j) u[i] += g[i][j] * p[j];
        }
        return u;
    };
    auto on_boundary = [&](const Vec3 &p) {
        for (int d = 0; d < m.ndim; ++d)
            if (std::fabs(p[d] - lo[d]) < 1e-12 || std::fabs(p[d] - hi[d]) < 1e-12) return true;
        return false;
    };
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n)
        if (on_boundary(m.at(n))) {
            const Vec3 u = field(m.at(n));
            for (int d = 0; d < m.ndim; ++d) sup.set(n, d + 1, u[d]);
        }

    // The constant stress of the field, in the printed order.
    std::vector<double> expected;
    const double la = mat.lambda(), mu = mat.mu();
    if (m.ndim == 3) {
        double eps[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) eps[i][j] = 0.5 * (g[i][j] + g[j][i]);
        const double tr = eps[0][0] + eps[1][1] + eps[2][2];
        auto s = [&](int i, int j) { return (i == j ? la * tr : 0.0) + 2 * mu * eps[i][j]; };
        expected = {s(0, 0), s(1, 1), s(2, 2), s(0, 1), s(1, 2), s(0, 2)};
    } else if (pc.inat == 2) {
        const double err = g[0][0], ett = g[0][0], ezz = g[1][1], grz = 0.0;
        const double tr = err + ett + ezz;
        expected = {la * tr + 2 * mu * err, la * tr + 2 * mu * ezz, mu * grz, la * tr + 2 * mu * ett};
    } else {
        const double exx = g[0][0], eyy = g[1][1], gxy = g[0][1] + g[1][0];
        if (pc.inat == 1) {
            expected = {la * (exx + eyy) + 2 * mu * exx, la * (exx + eyy) + 2 * mu * eyy, mu * gxy, la * (exx + eyy)};
        } else {
            const double c = mat.e / (1 - mat.nu * mat.nu);
            expected = {c * (exx + mat.nu * eyy), c * (eyy + mat.nu * exx), mu * gxy, 0.0};
        }
    }

    std::string material = m.ndim == 3 ? "1 0.0 2.0E5 0.3" : "1 " + std::to_string(pc.inat) + " 0.0 2.0E5 0.3";
    if (pc.inat == 3) material += " 0.5";
    const std::string data = "EXEC\n" + model_data(m, material) + cond_data(sup, m.ndim) + kLineRun;
    Study study;
    const ListingCase c = run_case(data, m.ndim, study);

    // Nodal solution: 7 significant digits are printed.
    ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
    double umax = 0;
    for (int n = 1; n <= m.nnt(); ++n)
        for (double v : field(m.at(n))) umax = std::max(umax, std::fabs(v));
    for (const auto &[n, u] : c.displacements) {
        const Vec3 ex = field(m.at(n));
        for (int d = 0; d < m.ndim; ++d)
            EXPECT_NEAR(u[static_cast<size_t>(d)], ex[d], 1e-6 * umax) << "node " << n << " component " << d + 1;
    }

    // Nodal stresses: 5 significant digits in 2D, 6 in 3D.
    const double digits = m.ndim == 3 ? 5e-6 : 5e-5;
    const double smax = std::fabs(*std::max_element(expected.begin(), expected.end(),
                                                    [](double a, double b) { return std::fabs(a) < std::fabs(b); }));
    ASSERT_EQ(c.group_stresses.size(), 1u);
    EXPECT_EQ(static_cast<int>(c.group_stresses[0].size()), m.nnt());
    for (const auto &[n, s] : c.group_stresses[0]) {
        ASSERT_EQ(s.size(), expected.size());
        for (size_t k = 0; k < s.size(); ++k)
            EXPECT_NEAR(s[k], expected[k], digits * std::fabs(expected[k]) + 1e-7 * smax)
                << "node " << n << " component " << k + 1;
    }

    // Principal stresses of the in-plane tensor and the direction of S1.
    if (m.ndim == 2) {
        const double centre = (expected[0] + expected[1]) / 2;
        const double radius = std::hypot((expected[0] - expected[1]) / 2, expected[2]);
        const double angle = 0.5 * std::atan2(2 * expected[2], expected[0] - expected[1]) * 180 / std::numbers::pi;
        ASSERT_EQ(c.group_principal.size(), 1u);
        EXPECT_EQ(c.group_principal[0].size(), c.group_stresses[0].size());
        for (const auto &[n, s] : c.group_principal[0]) {
            EXPECT_NEAR(s[0], centre + radius, digits * smax) << "node " << n;
            EXPECT_NEAR(s[1], centre - radius, digits * smax) << "node " << n;
            const double turn = std::remainder(s[2] - angle, 180.0);
            EXPECT_NEAR(turn, 0.0, 0.02) << "node " << n << " angle " << s[2];
        }
    }

    // No load: the reactions balance among themselves (not the radial ones
    // of an axisymmetric model, which the hoop stresses balance).
    ASSERT_EQ(static_cast<int>(c.reaction_sums.size()), m.ndim);
    const Rsv4File file = expect_uniform_results_file(study, m, field, expected);
    const std::vector<double> stored = stored_reaction_sums(file, m.ndim);
    for (int d = pc.inat == 2 ? 1 : 0; d < m.ndim; ++d) {
        const auto &s = c.reaction_sums[static_cast<size_t>(d)];
        const double scale = std::max(std::fabs(s[0]), std::fabs(s[1]));
        EXPECT_NEAR(s[2], 0.0, 1e-5 * scale) << "component " << d + 1;
        EXPECT_NEAR(stored[static_cast<size_t>(d)], 0.0, 1e-5 * scale) << "component " << d + 1;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(SolidShapes, LinePatchTest,
                         ::testing::Values(PatchCase{"MBQ4", 1}, PatchCase{"MBQ8", 1}, PatchCase{"MBT3", 1},
                                           PatchCase{"MBT6", 1}, PatchCase{"MBQ9", 1}, PatchCase{"MBT10", 1},
                                           PatchCase{"MBQ4", 2}, PatchCase{"MBQ8", 2}, PatchCase{"MBT3", 2},
                                           PatchCase{"MBT6", 2}, PatchCase{"MBQ9", 2}, PatchCase{"MBT10", 2},
                                           PatchCase{"MBQ4", 3}, PatchCase{"MBQ8", 3}, PatchCase{"MBT3", 3},
                                           PatchCase{"MBT6", 3}, PatchCase{"MBQ9", 3}, PatchCase{"MBT10", 3},
                                           PatchCase{"MTH8", 0}, PatchCase{"MTH20", 0}, PatchCase{"MTT4", 0},
                                           PatchCase{"MTT10", 0}, PatchCase{"MTP6", 0}, PatchCase{"MTP15", 0}),
                         patch_name);

// Load line FOS: the same force vector on every node of the given faces.
std::string surface_force(const std::vector<std::vector<int>> &faces, const Vec3 &force, int ndim) {
    size_t nnfac = 0;
    for (const auto &f : faces) nnfac = std::max(nnfac, f.size());
    std::vector<int> slots;
    std::vector<double> values;
    for (const auto &f : faces)
        for (size_t k = 0; k < nnfac; ++k) {
            slots.push_back(k < f.size() ? f[k] : 0);
            for (int d = 0; d < ndim; ++d) values.push_back(force[d]);
        }
    return "FOS\n" + std::to_string(faces.size()) + " " + std::to_string(nnfac) + "\n" + ints(slots) + reals(values);
}

class LineDiffusionShapeTest : public ::testing::TestWithParam<const char *> {};

// Steady diffusion (DB, family 21) and seepage (SB, family 25) on the plane
// shapes of most points and nodes, a distorted square held at 0 on its left
// edge and 10 on its right one: every node takes 10 x.
TEST_P(LineDiffusionShapeTest, LargestShapesCarryTheLinearField) {
    const std::string type = GetParam();
    Mesh m;
    const Vec3 lo{0.0, 0.0, 0.0}, hi{1.0, 1.0, 0.0};
    fill_2d(m, make_grid(m, lo, hi, 2, 2, 0, 0.4), type);
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n) {
        if (std::fabs(m.at(n)[0] - lo[0]) < 1e-12) sup.set(n, 1, 0.0);
        if (std::fabs(m.at(n)[0] - hi[0]) < 1e-12) sup.set(n, 1, 10.0);
    }
    // Seepage of model 1, which every shape of the family computes.
    const std::string record = type.substr(0, 2) == "DB" ? "1 1 2. 2. 0. 1." : "1 1 1.E-5 1.E-5 0.";
    const std::string data = "EXEC\n" + model_data(m, record) + cond_data(sup, 1) + kLineRun;
    Study study;
    const ListingCase c = run_case(data, 1, study);
    ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
    // Six digits are printed.
    for (const auto &[n, u] : c.displacements) EXPECT_NEAR(u[0], 10.0 * m.at(n)[0], 5e-5) << "node " << n;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(DiffusionShapes, LineDiffusionShapeTest,
                         ::testing::Values("DBT15", "DBQ9", "SBT15", "SBT10", "SBQ9"),
                         [](const auto &info) { return std::string(info.param); });

struct GmshTriangle {
    const char *type;
    int gmsh_type, nodes;
};

class LineGmshTriangleTest : public ::testing::TestWithParam<GmshTriangle> {};

// The plane triangles of degree 3 and 4 with the Gmsh output on: a run that
// ends well, its elements in the file as triangles of 10 or 15 nodes
// (corners, the nodes of each side from its first corner, the inner ones).
TEST_P(LineGmshTriangleTest, HighOrderTrianglesReachTheGmshFile) {
    const GmshTriangle t = GetParam();
    Mesh m;
    const Vec3 lo{0.0, 0.0, 0.0}, hi{2.0, 1.0, 0.0};
    fill_2d(m, make_grid(m, lo, hi, 1, 1, 0, 0.0), t.type);
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n)
        if (std::fabs(m.at(n)[0]) < 1e-12) {
            sup.set(n, 1, 0.0);
            sup.set(n, 2, 0.0);
        } else if (std::fabs(m.at(n)[0] - hi[0]) < 1e-12) {
            sup.set(n, 1, 1.0e-3);
        }
    const std::string data = "EXEC\nEXPO\n1\nGEFI\n0 2\n" + model_data(m, "1 1 0.0 2.0E5 0.3") + cond_data(sup, 2) + kLineRun;
    Study study;
    run_case(data, 2, study);
    EXPECT_EQ(study.read("etude_calc.mesg"), "    0\n");
    const std::string msh = study.read("etude_calc.msh");
    const size_t from = msh.find("$Elements"), to = msh.find("$EndElements");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::istringstream rows(msh.substr(from, to - from));
    std::string line;
    std::getline(rows, line);
    std::getline(rows, line);
    ASSERT_EQ(std::stoi(line), static_cast<int>(m.elements.size()));
    for (const Element &e : m.elements) {
        std::getline(rows, line);
        std::istringstream row(line);
        std::vector<int> v;
        for (int x; row >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), 5u + static_cast<size_t>(t.nodes)) << line;
        EXPECT_EQ(v[1], t.gmsh_type) << line;
        // Each side's nodes lie on it from its first corner on, evenly.
        const int order = t.nodes == 10 ? 3 : 4;
        for (int side = 0; side < 3; ++side) {
            const Vec3 &a = m.at(v[5 + side]), &b = m.at(v[5 + (side + 1) % 3]);
            for (int k = 1; k < order; ++k) {
                const Vec3 &q = m.at(v[static_cast<size_t>(8 + side * (order - 1) + k - 1)]);
                for (int d = 0; d < 2; ++d)
                    EXPECT_NEAR(q[d], a[d] + (b[d] - a[d]) * k / order, 1e-12) << line << " side " << side;
            }
        }
        std::vector<int> sorted(v.begin() + 5, v.end()), own = e.nodes;
        std::sort(sorted.begin(), sorted.end());
        std::sort(own.begin(), own.end());
        EXPECT_EQ(sorted, own) << line;
    }
    EXPECT_NE(msh.find("$ElementNodeData"), std::string::npos);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(SolidShapes, LineGmshTriangleTest,
                         ::testing::Values(GmshTriangle{"MBT10", 21, 10}, GmshTriangle{"MBT15", 23, 15}),
                         [](const auto &info) { return std::string(info.param.type); });

class LineOrientedPatchTest : public ::testing::TestWithParam<PatchCase> {};

// MTH16 and MTP12 carry their own oriented law: plane stress in the plane
// of their first two reference directions, in a frame that is orthonormal
// only where these directions are orthogonal (rectangular cells, triangles
// with the right angle at their third node).  On such a block of flat layers
// a membrane field u_x, u_y linear in x and y with u_z = 0 must give every
// node the plane-stress state of that strain, with no stress along z.
TEST_P(LineOrientedPatchTest, FlatLayersReproduceAConstantMembraneStress) {
    const PatchCase pc = GetParam();
    const Elastic mat{2.0e5, 0.3};
    Mesh m;
    m.ndim = 3;
    const Vec3 lo{0.0, 0.0, 0.0}, hi{3.0, 2.0, 0.6};
    fill_3d(m, make_grid(m, lo, hi, 3, 3, 2, 0.0), pc.type);
    ASSERT_GT(smallest_corner_volume(m), 0.0);
    const double g[2][2] = {{1.0e-3, 0.4e-3}, {-0.2e-3, -0.5e-3}};
    auto field = [&](const Vec3 &p) {
        return Vec3{1e-3 + g[0][0] * p[0] + g[0][1] * p[1], -2e-3 + g[1][0] * p[0] + g[1][1] * p[1], 0.0};
    };
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n) {
        const Vec3 &p = m.at(n);
        bool edge = false;
        for (int d = 0; d < 3; ++d) edge = edge || std::fabs(p[d] - lo[d]) < 1e-12 || std::fabs(p[d] - hi[d]) < 1e-12;
        if (!edge) continue;
        const Vec3 u = field(p);
        for (int d = 0; d < 3; ++d) sup.set(n, d + 1, u[d]);
    }
    const double c = mat.e / (1 - mat.nu * mat.nu);
    const double exx = g[0][0], eyy = g[1][1], gxy = g[0][1] + g[1][0];
    const std::vector<double> expected{
        c * (exx + mat.nu * eyy), c * (eyy + mat.nu * exx), 0.0, mat.mu() * gxy, 0.0, 0.0};
    Study study;
    const ListingCase r =
        run_case("EXEC\n" + model_data(m, "1 0.0 2.0E5 0.3") + cond_data(sup, 3) + kLineRun, 3, study);
    double umax = 0;
    for (int n = 1; n <= m.nnt(); ++n)
        for (double v : field(m.at(n))) umax = std::max(umax, std::fabs(v));
    ASSERT_EQ(static_cast<int>(r.displacements.size()), m.nnt());
    for (const auto &[n, u] : r.displacements) {
        const Vec3 ex = field(m.at(n));
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(u[static_cast<size_t>(d)], ex[d], 1e-6 * umax) << "node " << n << " component " << d + 1;
    }
    ASSERT_EQ(r.group_stresses.size(), 1u);
    EXPECT_EQ(static_cast<int>(r.group_stresses[0].size()), m.nnt());
    const double smax = std::fabs(expected[0]) + std::fabs(expected[1]);
    for (const auto &[n, st] : r.group_stresses[0])
        for (size_t k = 0; k < st.size(); ++k)
            EXPECT_NEAR(st[k], expected[k], 5e-6 * std::fabs(expected[k]) + 1e-7 * smax)
                << "node " << n << " component " << k + 1;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(SolidShapes, LineOrientedPatchTest,
                         ::testing::Values(PatchCase{"MTH16", 0}, PatchCase{"MTP12", 0}), patch_name);

class LineFramePatchTest : public ::testing::TestWithParam<PatchCase> {};

// The patch test with the boundary nodes in local frames (two frames, turned
// about Z, and in 3D also about the turned y axis): their prescribed values
// are the local components of the linear field.  The interior nodes and the
// stresses are those of the field; the listing prints the frame nodes'
// values in their frames, the results file in global components; the
// global sums of the reactions vanish.
TEST_P(LineFramePatchTest, BoundaryNodesInLocalFramesKeepTheConstantStress) {
    const PatchCase pc = GetParam();
    const Elastic mat{2.0e5, 0.3};
    Mesh m;
    m.ndim = pc.inat == 0 ? 3 : 2;
    const Vec3 lo{0.0, 0.0, 0.0}, hi{3.0, 2.0, 2.5};
    if (m.ndim == 2)
        fill_2d(m, make_grid(m, lo, hi, 3, 3, 0, 0.45), pc.type);
    else
        fill_3d(m, make_grid(m, lo, hi, 2, 2, 2, 0.3), pc.type);
    ASSERT_GT(smallest_corner_volume(m), 0.0);
    const double g[3][3] = {{1.0e-3, 0.4e-3, -0.3e-3}, {-0.2e-3, -0.5e-3, 0.6e-3}, {0.35e-3, -0.45e-3, 0.8e-3}};
    auto field = [&](const Vec3 &p) {
        Vec3 u{};
        for (int i = 0; i < m.ndim; ++i)
            for (int j = 0; j < m.ndim; ++j) u[i] += g[i][j] * p[j];
        return u;
    };
    // Local axes of a frame turned by a1 about Z, then by a2 about the
    // turned y axis; a vector's local components are its projections.
    Frames frames;
    frames.angles = {{30.0, 20.0}, {-50.0, -35.0}};
    auto local = [&](const Vec3 &u, int f) {
        const double deg = std::numbers::pi / 180;
        const double a1 = frames.angles[static_cast<size_t>(f - 1)][0] * deg;
        const double a2 = m.ndim == 3 ? frames.angles[static_cast<size_t>(f - 1)][1] * deg : 0.0;
        const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
        const Vec3 ax[3] = {{c1 * c2, s1 * c2, -s2}, {-s1, c1, 0.0}, {c1 * s2, s1 * s2, c2}};
        Vec3 v{};
        for (int i = 0; i < m.ndim; ++i)
            for (int k = 0; k < m.ndim; ++k) v[i] += ax[i][k] * u[k];
        return v;
    };
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n) {
        const Vec3 &p = m.at(n);
        bool outside = false;
        for (int d = 0; d < m.ndim; ++d)
            outside = outside || std::fabs(p[d] - lo[d]) < 1e-12 || std::fabs(p[d] - hi[d]) < 1e-12;
        if (!outside) continue;
        const int f = std::fabs(p[0] - lo[0]) < 1e-12 || std::fabs(p[0] - hi[0]) < 1e-12 ? 1 : 2;
        frames.of_node[n] = f;
        const Vec3 u = local(field(p), f);
        for (int d = 0; d < m.ndim; ++d) sup.set(n, d + 1, u[d]);
    }
    std::vector<double> expected;
    const double la = mat.lambda(), mu = mat.mu();
    if (m.ndim == 3) {
        auto eps = [&](int i, int j) { return 0.5 * (g[i][j] + g[j][i]); };
        const double tr = eps(0, 0) + eps(1, 1) + eps(2, 2);
        auto sig = [&](int i, int j) { return (i == j ? la * tr : 0.0) + 2 * mu * eps(i, j); };
        expected = {sig(0, 0), sig(1, 1), sig(2, 2), sig(0, 1), sig(1, 2), sig(0, 2)};
    } else {
        const double exx = g[0][0], eyy = g[1][1], gxy = g[0][1] + g[1][0];
        expected = {la * (exx + eyy) + 2 * mu * exx, la * (exx + eyy) + 2 * mu * eyy, mu * gxy, la * (exx + eyy)};
    }
    const std::string material = m.ndim == 3 ? "1 0.0 2.0E5 0.3" : "1 1 0.0 2.0E5 0.3";
    Study study;
    const ListingCase c =
        run_case("EXEC\n" + model_data(m, material) + cond_data(sup, m.ndim, frames) + kLineRun, m.ndim, study);

    double umax = 0;
    for (int n = 1; n <= m.nnt(); ++n)
        for (double v : field(m.at(n))) umax = std::max(umax, std::fabs(v));
    ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
    for (const auto &[n, u] : c.displacements) {
        const auto f = frames.of_node.find(n);
        const Vec3 ex = f == frames.of_node.end() ? field(m.at(n)) : local(field(m.at(n)), f->second);
        for (int d = 0; d < m.ndim; ++d)
            EXPECT_NEAR(u[static_cast<size_t>(d)], ex[d], 1e-6 * umax) << "node " << n << " component " << d + 1;
    }
    const double digits = m.ndim == 3 ? 5e-6 : 5e-5;
    double smax = 0;
    for (double v : expected) smax = std::max(smax, std::fabs(v));
    ASSERT_EQ(c.group_stresses.size(), 1u);
    EXPECT_EQ(static_cast<int>(c.group_stresses[0].size()), m.nnt());
    for (const auto &[n, st] : c.group_stresses[0])
        for (size_t k = 0; k < st.size(); ++k)
            EXPECT_NEAR(st[k], expected[k], digits * std::fabs(expected[k]) + 1e-7 * smax)
                << "node " << n << " component " << k + 1;
    // Every supported node is a frame node: all of them carry the mark.
    EXPECT_EQ(c.reactions.size(), frames.of_node.size());
    const Rsv4File file = expect_uniform_results_file(study, m, field, expected);
    const std::vector<double> stored = stored_reaction_sums(file, m.ndim);
    ASSERT_EQ(static_cast<int>(c.reaction_sums.size()), m.ndim);
    for (int d = 0; d < m.ndim; ++d) {
        const auto &r = c.reaction_sums[static_cast<size_t>(d)];
        const double scale = std::max(std::fabs(r[0]), std::fabs(r[1]));
        EXPECT_GT(scale, 0.0);
        EXPECT_NEAR(r[2], 0.0, 1e-5 * scale) << "component " << d + 1;
        EXPECT_NEAR(stored[static_cast<size_t>(d)], 0.0, 1e-5 * scale) << "component " << d + 1;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(SolidShapes, LineFramePatchTest,
                         ::testing::Values(PatchCase{"MBQ8", 1}, PatchCase{"MBT3", 1}, PatchCase{"MTH8", 0},
                                           PatchCase{"MTH20", 0}),
                         patch_name);

class LineLoadedPatchTest : public ::testing::TestWithParam<PatchCase> {};

// A distorted block on rollers at its three (two in 2D) lower faces,
// loaded by uniform surface forces on the upper faces: the stress is
// uniform and equal to the applied tractions, the displacement linear, and
// the reactions balance the loads.
TEST_P(LineLoadedPatchTest, SurfaceForcesGiveTheUniformStressTheyApply) {
    const PatchCase pc = GetParam();
    const double e = 2.0e5, nu = 0.3;
    Mesh m;
    m.ndim = pc.inat == 0 ? 3 : 2;
    const Vec3 lo{0.0, 0.0, 0.0}, hi{3.0, 2.0, 2.5};
    if (m.ndim == 2)
        fill_2d(m, make_grid(m, lo, hi, 3, 3, 0, 0.45), pc.type);
    else
        fill_3d(m, make_grid(m, lo, hi, 3, 3, 3, 0.3), pc.type);
    ASSERT_GT(smallest_corner_volume(m), 0.0);
    const Vec3 traction{120.0, -45.0, 70.0};

    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n)
        for (int d = 0; d < m.ndim; ++d)
            if (std::fabs(m.at(n)[d] - lo[d]) < 1e-12) sup.set(n, d + 1, 0.0);
    std::string loads = "CHAR\n1\n";
    for (int d = 0; d < m.ndim; ++d) {
        Vec3 f{};
        f[d] = traction[d];
        const auto faces = faces_on(m, d, hi[d]);
        ASSERT_FALSE(faces.empty());
        loads += surface_force(faces, f, m.ndim);
    }
    const std::string material = m.ndim == 3 ? "1 0.0 2.0E5 0.3" : "1 1 0.0 2.0E5 0.3";
    Study study;
    const ListingCase c =
        run_case("EXEC\n" + model_data(m, material) + cond_data(sup, m.ndim) + loads + kLineRun, m.ndim, study);

    // Stresses and strains of the uniform state.
    std::vector<double> stress;
    Vec3 strain{};
    if (m.ndim == 3) {
        stress = {traction[0], traction[1], traction[2], 0.0, 0.0, 0.0};
        for (int d = 0; d < 3; ++d)
            strain[d] = (traction[d] - nu * (traction[0] + traction[1] + traction[2] - traction[d])) / e;
    } else {
        stress = {traction[0], traction[1], 0.0, nu * (traction[0] + traction[1])};
        strain[0] = (1 + nu) / e * ((1 - nu) * traction[0] - nu * traction[1]);
        strain[1] = (1 + nu) / e * ((1 - nu) * traction[1] - nu * traction[0]);
    }
    double umax = 0;
    for (int d = 0; d < m.ndim; ++d) umax = std::max(umax, std::fabs(strain[d] * hi[d]));
    ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
    for (const auto &[n, u] : c.displacements)
        for (int d = 0; d < m.ndim; ++d)
            EXPECT_NEAR(u[static_cast<size_t>(d)], strain[d] * m.at(n)[d], 2e-6 * umax)
                << "node " << n << " component " << d + 1;
    const double digits = m.ndim == 3 ? 5e-6 : 5e-5;
    ASSERT_EQ(c.group_stresses.size(), 1u);
    EXPECT_EQ(static_cast<int>(c.group_stresses[0].size()), m.nnt());
    for (const auto &[n, s] : c.group_stresses[0])
        for (size_t k = 0; k < s.size(); ++k)
            EXPECT_NEAR(s[k], stress[k], digits * std::fabs(stress[k]) + 1e-6 * std::fabs(traction[0]))
                << "node " << n << " component " << k + 1;

    // The results file holds the same state.
    const Rsv4File file = expect_uniform_results_file(
        study, m,
        [&](const Vec3 &p) {
            return Vec3{strain[0] * p[0], strain[1] * p[1], strain[2] * p[2]};
        },
        stress);
    const std::vector<double> stored = stored_reaction_sums(file, m.ndim);

    // Each roller face carries the resultant of the opposite face's load.
    ASSERT_EQ(static_cast<int>(c.reaction_sums.size()), m.ndim);
    for (int d = 0; d < m.ndim; ++d) {
        double area = 1.0;
        for (int k = 0; k < m.ndim; ++k)
            if (k != d) area *= hi[k] - lo[k];
        const double resultant = traction[d] * area;
        EXPECT_NEAR(c.reaction_sums[static_cast<size_t>(d)][2], -resultant, 1e-5 * std::fabs(resultant))
            << "component " << d + 1;
        EXPECT_NEAR(stored[static_cast<size_t>(d)], -resultant, 1e-5 * std::fabs(resultant)) << "component " << d + 1;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(SolidShapes, LineLoadedPatchTest,
                         ::testing::Values(PatchCase{"MBQ4", 1}, PatchCase{"MBQ8", 1}, PatchCase{"MBT3", 1},
                                           PatchCase{"MBT6", 1}, PatchCase{"MTH8", 0}, PatchCase{"MTH20", 0},
                                           PatchCase{"MTT10", 0}, PatchCase{"MTP6", 0}),
                         patch_name);

// A bar of two groups in series, quadrilaterals MBQ8 of modulus E1 then
// triangles MBT6 of modulus E2 (Poisson's ratio 0, plane strain), pulled by
// a traction T at its end: both groups print the uniform stress T, the
// displacement grows by T/E1 then T/E2 per unit length, and the rollers
// carry the load.
TEST(LineTwoGroups, BarOfTwoMaterialsInSeriesCarriesAUniformStress) {
    const double e1 = 2.0e5, e2 = 5.0e4, t = 80.0, len = 4.0, height = 1.0;
    Mesh m;
    const Grid g = make_grid(m, {0.0, 0.0, 0.0}, {len, height, 0.0}, 4, 2, 0, 0.0);
    fill_2d(m, g, "MBQ8");
    // The right half becomes triangles of group 2.
    std::vector<Element> quads;
    quads.swap(m.elements);
    for (auto &q : quads)
        if (m.at(q.nodes[0])[0] < len / 2 - 1e-9) m.elements.push_back(q);
    for (int j = 0; j < g.ny; ++j)
        for (int i = g.nx / 2; i < g.nx; ++i) {
            const int a = g(i, j), b = g(i + 1, j), c = g(i + 1, j + 1), d = g(i, j + 1);
            for (auto tr : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}})
                m.elements.push_back(
                    {"MBT6", {tr[0], tr[1], tr[2], m.mid(tr[0], tr[1]), m.mid(tr[1], tr[2]), m.mid(tr[2], tr[0])}, 2});
        }
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n) {
        if (std::fabs(m.at(n)[0]) < 1e-12) sup.set(n, 1, 0.0);
        if (std::fabs(m.at(n)[1]) < 1e-12) sup.set(n, 2, 0.0);
    }
    const std::string load = surface_force(faces_on(m, 0, len), {t, 0.0, 0.0}, 2);
    const std::string data = "EXEC\n" +
                             model_data(m, {"1 1 0.0 " + real(e1) + " 0.0", "1 1 0.0 " + real(e2) + " 0.0"}) +
                             cond_data(sup, 2) + "CHAR\n1\n" + load + kLineRun;
    Study study;
    const ListingCase c = run_case(data, 2, study);

    auto ux = [&](double x) { return x <= len / 2 ? t * x / e1 : t * (len / 2) / e1 + t * (x - len / 2) / e2; };
    ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
    for (const auto &[n, u] : c.displacements) {
        EXPECT_NEAR(u[0], ux(m.at(n)[0]), 1e-6 * ux(len)) << "node " << n;
        EXPECT_NEAR(u[1], 0.0, 1e-6 * ux(len)) << "node " << n;
    }
    ASSERT_EQ(c.group_stresses.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_FALSE(c.group_stresses[k].empty());
        for (const auto &[n, s] : c.group_stresses[k]) {
            // Nodes of the group's elements only, left half for group 1.
            EXPECT_EQ(m.at(n)[0] <= len / 2 + 1e-9, k == 0 || std::fabs(m.at(n)[0] - len / 2) < 1e-9) << n;
            EXPECT_NEAR(s[0], t, 5e-5 * t) << "group " << k + 1 << " node " << n;
            for (size_t j = 1; j < 4; ++j) EXPECT_NEAR(s[j], 0.0, 1e-6 * t) << "group " << k + 1 << " node " << n;
        }
    }
    ASSERT_EQ(c.reaction_sums.size(), 2u);
    EXPECT_NEAR(c.reaction_sums[0][2], -t * height, 1e-5 * t * height);
    EXPECT_NEAR(c.reaction_sums[1][2], 0.0, 1e-5 * t * height);
    keep_on_failure(study);
}

class LineSelfWeightTest : public ::testing::TestWithParam<PatchCase> {};

// A block of quadratic elements on rollers at its base and sides under its
// own weight w (load POI): the vertical stress grows linearly with depth,
// s_v = -w (H - y), the lateral ones are a fixed fraction of it, the
// vertical displacement is -(w / M) (H y - y^2 / 2) with M the constrained
// modulus, and the base carries the weight (of the thickness t in plane
// stress, of the solid of revolution in axisymmetry).  Quadratic elements
// hold this state exactly (triangles and tetrahedra also on a distorted
// mesh).
TEST_P(LineSelfWeightTest, QuadraticElementsCarryTheirWeightExactly) {
    const PatchCase pc = GetParam();
    const Elastic mat{2.0e5, 0.3};
    const double w = 20.0, thick = 0.5;
    Mesh m;
    m.ndim = pc.inat == 0 ? 3 : 2;
    const int v = m.ndim - 1; // the vertical axis
    const Vec3 lo{0.0, 0.0, 0.0}, hi{2.0, m.ndim == 2 ? 3.0 : 2.5, 3.0};
    const bool affine = std::string(pc.type).substr(2, 1) == "T";
    const double distort = affine ? 0.3 : 0.0;
    if (m.ndim == 2)
        fill_2d(m, make_grid(m, lo, hi, 2, 4, 0, distort), pc.type);
    else
        fill_3d(m, make_grid(m, lo, hi, 2, 2, 3, distort), pc.type);
    ASSERT_GT(smallest_corner_volume(m), 0.0);
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n)
        for (int d = 0; d < m.ndim; ++d)
            if (std::fabs(m.at(n)[d] - lo[d]) < 1e-12 || (d != v && std::fabs(m.at(n)[d] - hi[d]) < 1e-12))
                sup.set(n, d + 1, 0.0);
    std::string material =
        m.ndim == 3 ? "1 " + real(w) + " 2.0E5 0.3" : "1 " + std::to_string(pc.inat) + " " + real(w) + " 2.0E5 0.3";
    if (pc.inat == 3) material += " " + real(thick);
    Study study;
    const ListingCase c = run_case(
        "EXEC\n" + model_data(m, material) + cond_data(sup, m.ndim) + "CHAR\n1\nPOI\n" + kLineRun, m.ndim, study);

    // Constrained modulus and lateral stress ratio; plane stress has no
    // stress along z and the in-plane lateral stress nu s_v.
    const double nu = mat.nu;
    const double modulus = pc.inat == 3 ? mat.e / (1 - nu * nu) : mat.lambda() + 2 * mat.mu();
    const double side = pc.inat == 3 ? nu : mat.lambda() / modulus, out_of_plane = pc.inat == 3 ? 0.0 : side;
    const double height = hi[v];
    auto uv = [&](double y) { return -w / modulus * (height * y - y * y / 2); };
    ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
    for (const auto &[n, u] : c.displacements) {
        for (int d = 0; d < m.ndim; ++d) {
            const double ex = d == v ? uv(m.at(n)[v]) : 0.0;
            EXPECT_NEAR(u[static_cast<size_t>(d)], ex, 1e-6 * std::fabs(uv(height)))
                << "node " << n << " component " << d + 1;
        }
    }
    const double smax = w * height, digits = m.ndim == 3 ? 5e-6 : 5e-5;
    ASSERT_EQ(c.group_stresses.size(), 1u);
    EXPECT_EQ(static_cast<int>(c.group_stresses[0].size()), m.nnt());
    for (const auto &[n, s] : c.group_stresses[0]) {
        const double sv = -w * (height - m.at(n)[v]);
        // Printed order: 2D xx, yy, xy, zz (rr, zz, rz, tt); 3D xx, yy, zz,
        // xy, yz, xz.
        const std::vector<double> ex = m.ndim == 2 ? std::vector<double>{side * sv, sv, 0.0, out_of_plane * sv}
                                                   : std::vector<double>{side * sv, side * sv, sv, 0.0, 0.0, 0.0};
        for (size_t k = 0; k < s.size(); ++k)
            EXPECT_NEAR(s[k], ex[k], digits * smax) << "node " << n << " component " << k + 1;
    }
    double weight = w;
    if (pc.inat == 2)
        weight *= std::numbers::pi * (hi[0] * hi[0] - lo[0] * lo[0]) * (hi[1] - lo[1]);
    else
        for (int d = 0; d < m.ndim; ++d) weight *= hi[d] - lo[d];
    if (pc.inat == 3) weight *= thick;
    ASSERT_EQ(static_cast<int>(c.reaction_sums.size()), m.ndim);
    // The radial reactions of a solid of revolution do not add up to zero.
    for (int d = pc.inat == 2 ? 1 : 0; d < m.ndim; ++d) {
        const auto &r = c.reaction_sums[static_cast<size_t>(d)];
        EXPECT_NEAR(r[2], d == v ? weight : 0.0, 1e-5 * weight) << "component " << d + 1;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(SolidShapes, LineSelfWeightTest,
                         ::testing::Values(PatchCase{"MBQ8", 1}, PatchCase{"MBT6", 1}, PatchCase{"MBQ8", 2},
                                           PatchCase{"MBT6", 2}, PatchCase{"MBQ8", 3}, PatchCase{"MBT6", 3},
                                           PatchCase{"MTH20", 0}, PatchCase{"MTT10", 0}),
                         patch_name);

// ------------------------------------------------------ plane cantilever

// Node of the mesh at p (a structured mesh without distortion).
int node_at(const Mesh &m, const Vec3 &p) {
    for (int n = 1; n <= m.nnt(); ++n) {
        const Vec3 &q = m.at(n);
        if (std::fabs(q[0] - p[0]) < 1e-9 && std::fabs(q[1] - p[1]) < 1e-9 && std::fabs(q[2] - p[2]) < 1e-9) return n;
    }
    return 0;
}

// A plane-stress cantilever of MBQ8 (length 5, depth 1, thickness 0.5)
// under a parabolic shear of resultant P at its free end, given as
// consistent nodal forces (load case 1) and as a non-uniform shear face
// load CNU (load case 2).  The built-in end takes the displacements of the
// elasticity solution of this problem (bending with shear warping), so that
// the support itself adds no local stiffening; the tip deflection is then
// the Timoshenko beam value, bending plus shear deflection, and the
// reactions carry the load.
TEST(LineCantilever, PlaneStressQuadraticElementsMatchTimoshenkoBeamTheory) {
    const double len = 5.0, depth = 1.0, thick = 0.5, e = 2.0e5, nu = 0.3, p = 100.0;
    Mesh m;
    const Grid g = make_grid(m, {0.0, -depth / 2, 0.0}, {len, depth / 2, 0.0}, 10, 4, 0, 0.0);
    fill_2d(m, g, "MBQ8");
    const double inertia = depth * depth * depth / 12; // per unit thickness
    const double q = p / thick;                        // load per unit thickness
    auto exact = [&](double x, double y) {
        const double ux = q * y / (6 * e * inertia) * ((6 * len - 3 * x) * x + (2 + nu) * (y * y - depth * depth / 4));
        const double uy = -q / (6 * e * inertia) *
                          (3 * nu * y * y * (len - x) + (4 + 5 * nu) * depth * depth * x / 4 + (3 * len - x) * x * x);
        return std::array<double, 2>{ux, uy};
    };
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n)
        if (std::fabs(m.at(n)[0]) < 1e-12) {
            const auto u = exact(0.0, m.at(n)[1]);
            sup.set(n, 1, u[0]);
            sup.set(n, 2, u[1]);
        }
    // The end shear as a force per unit length of the end edge (the whole
    // thickness): -P/(2I) (D^2/4 - y^2), of resultant -P.
    auto shear_flow = [&](double y) { return -p / (2 * inertia) * (depth * depth / 4 - y * y); };
    // Case 1: its consistent nodal forces on each three-node end edge
    // (3 Gauss points integrate them exactly).  Case 2: the same shear as
    // face load CNU, with its values at the edge nodes (end, end, middle).
    std::map<int, std::map<int, double>> forces;
    std::vector<int> edges;
    std::vector<double> values;
    for (int j = 0; j < g.ny; ++j) {
        const int a = g(g.nx, j), b = g(g.nx, j + 1), c = m.mid(a, b);
        const double ya = m.at(a)[1], yb = m.at(b)[1];
        const double gp[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, gw[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
        for (int k = 0; k < 3; ++k) {
            const double s = gp[k], y = (ya + yb) / 2 + s * (yb - ya) / 2;
            const double w = gw[k] * (yb - ya) / 2 * shear_flow(y);
            forces[a][2] += s * (s - 1) / 2 * w;
            forces[b][2] += s * (s + 1) / 2 * w;
            forces[c][2] += (1 - s * s) * w;
        }
        // Running upwards along the edge, a positive shear points up.
        edges.insert(edges.end(), {a, b, c});
        values.insert(values.end(), {shear_flow(ya), shear_flow(yb), shear_flow((ya + yb) / 2)});
    }
    const std::string cnu = "CNU\n" + std::to_string(g.ny) + " 3\n" + ints(edges) + reals(values);
    const std::string data = "EXEC\n" + model_data(m, "1 3 0.0 2.0E5 0.3 0.5") + cond_data(sup, 2) + "CHAR\n1\n" +
                             sol_data(forces, 2) + "CHAR\n1\n" + cnu + kLineRun;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 2);
    ASSERT_EQ(cases.size(), 2u);

    const int tip = node_at(m, {len, 0.0, 0.0});
    ASSERT_GT(tip, 0);
    const double i_t = thick * depth * depth * depth / 12, area = thick * depth, shear = e / (2 * (1 + nu));
    const double bending = p * len * len * len / (3 * e * i_t);
    const double timoshenko = bending + p * len / (5.0 / 6.0 * shear * area);
    for (const ListingCase &c : cases) {
        ASSERT_TRUE(c.displacements.count(tip));
        const double deflection = -c.displacements.at(tip)[1];
        EXPECT_NEAR(deflection, timoshenko, 0.01 * timoshenko) << "case " << c.number;
        // Without its shear part the beam value is more than 1 % off: the
        // test sees the shear deflection.
        EXPECT_GT(std::fabs(deflection - bending), 0.02 * timoshenko) << "case " << c.number;
        // The elements converge on the elasticity solution itself.
        EXPECT_NEAR(deflection, -exact(len, 0.0)[1], 5e-4 * timoshenko) << "case " << c.number;

        // Mid-span stresses of the elasticity solution (q = P / t, the load
        // per unit thickness): the bending stress q (L - x) y / I at the top
        // fibre; on the axis the shear -q/(2I) (D^2/4 - y^2) as the corners
        // receive it, extrapolated from the 2 x 2 Gauss points of elements
        // of depth h: -q/(2I) (D^2/4 + h^2/6).
        ASSERT_EQ(c.group_stresses.size(), 1u);
        const int top = node_at(m, {len / 2, depth / 2, 0.0}), axis = node_at(m, {len / 2, 0.0, 0.0});
        ASSERT_TRUE(c.group_stresses[0].count(top) && c.group_stresses[0].count(axis));
        const double h = depth / g.ny;
        const double bending_stress = q * (len / 2) * (depth / 2) / inertia;
        const double shear_stress = -q / (2 * inertia) * (depth * depth / 4 + h * h / 6);
        EXPECT_NEAR(c.group_stresses[0].at(top)[0], bending_stress, 0.002 * bending_stress) << "case " << c.number;
        EXPECT_NEAR(c.group_stresses[0].at(axis)[2], shear_stress, 0.002 * std::fabs(shear_stress))
            << "case " << c.number;

        // The vertical reactions carry P; the horizontal ones form a couple.
        ASSERT_EQ(c.reaction_sums.size(), 2u);
        EXPECT_NEAR(c.reaction_sums[0][2], 0.0, 1e-5 * std::fabs(c.reaction_sums[0][0])) << "case " << c.number;
        EXPECT_NEAR(c.reaction_sums[1][2], p, 1e-5 * p) << "case " << c.number;
    }
    // The face load integrates to the same nodal forces: the two cases agree
    // to the printed digits everywhere.
    for (const auto &[n, u] : cases[0].displacements)
        for (size_t d = 0; d < 2; ++d)
            EXPECT_NEAR(cases[1].displacements.at(n)[d], u[d], 1e-6 * timoshenko) << "node " << n;
    keep_on_failure(study);
}

// ------------------------------------------------------- thick cylinder

// A thick cylinder (radii 1 and 2) under internal pressure, as an
// axisymmetric slice of MBQ8 held at both faces in z (plane strain); the
// pressure is a face load on the inner edge, p in a first load case and
// 2.5 p in a second.  Lamé's radial displacement is
// u(r) = (1 + nu) p a^2 / (E (b^2 - a^2)) ((1 - 2 nu) r + b^2 / r).
TEST(LineThickCylinder, AxisymmetricQuadraticElementsMatchLame) {
    const double a = 1.0, b = 2.0, h = 0.25, e = 2.0e5, nu = 0.3;
    const double pressures[2] = {10.0, 25.0};
    Mesh m;
    const Grid g = make_grid(m, {a, 0.0, 0.0}, {b, h, 0.0}, 8, 1, 0, 0.0);
    fill_2d(m, g, "MBQ8");
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n) sup.set(n, 2, 0.0);
    const int bottom = g(0, 0), top = g(0, 1), middle = m.mid(bottom, top);
    std::string data = "EXEC\n" + model_data(m, "1 2 0.0 2.0E5 0.3") + cond_data(sup, 2);
    for (double p : pressures) data += "CHAR\n1\nPUR\n1 3\n" + ints({bottom, top, middle}) + real(p) + "\n";
    data += kLineRun;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 2);
    ASSERT_EQ(cases.size(), 2u);

    for (size_t k = 0; k < 2; ++k) {
        const double p = pressures[k];
        const ListingCase &c = cases[k];
        EXPECT_EQ(c.number, static_cast<int>(k + 1));
        auto lame = [&](double r) {
            return (1 + nu) * p * a * a / (e * (b * b - a * a)) * ((1 - 2 * nu) * r + b * b / r);
        };
        ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
        for (const auto &[n, u] : c.displacements) {
            const double r = m.at(n)[0];
            EXPECT_NEAR(u[0], lame(r), 5e-3 * lame(r)) << "case " << k + 1 << " node " << n << " at r = " << r;
        }
        // Hoop stress at the bore: p (b^2 + a^2) / (b^2 - a^2).
        ASSERT_EQ(c.group_stresses.size(), 1u);
        const double hoop = p * (b * b + a * a) / (b * b - a * a);
        EXPECT_NEAR(c.group_stresses[0].at(bottom)[3], hoop, 0.01 * hoop) << "case " << k + 1;
        // The axial reactions of the two faces cancel.
        ASSERT_EQ(c.reaction_sums.size(), 2u);
        EXPECT_NEAR(c.reaction_sums[1][2], 0.0, 1e-5 * std::fabs(c.reaction_sums[1][0])) << "case " << k + 1;
    }
    keep_on_failure(study);
}

// ------------------------------------------------------ 3D cantilever

// A square cantilever of MTH20 (length 10, section 1 x 1) built in at x = 0
// and loaded at its free end by a uniform downward surface force of
// resultant P (face load FOS on the four end faces); the tip deflection is
// that of Timoshenko beam theory, P L^3 / (3 E I) + P L / (k G A).
TEST(LineCantilever, SolidQuadraticHexahedraMatchBeamTheory) {
    const double len = 10.0, e = 2.0e5, nu = 0.3, p = 50.0;
    Mesh m;
    m.ndim = 3;
    const Grid g = make_grid(m, {0.0, 0.0, 0.0}, {len, 1.0, 1.0}, 10, 2, 2, 0.0);
    fill_3d(m, g, "MTH20");
    Supports sup;
    for (int n = 1; n <= m.nnt(); ++n)
        if (std::fabs(m.at(n)[0]) < 1e-12)
            for (int d = 1; d <= 3; ++d) sup.set(n, d, 0.0);
    std::vector<int> faces;
    std::vector<double> values;
    for (int k = 0; k < g.nz; ++k)
        for (int j = 0; j < g.ny; ++j) {
            const int c1 = g(g.nx, j, k), c2 = g(g.nx, j + 1, k), c3 = g(g.nx, j + 1, k + 1), c4 = g(g.nx, j, k + 1);
            for (int n : {c1, c2, c3, c4, m.mid(c1, c2), m.mid(c2, c3), m.mid(c3, c4), m.mid(c4, c1)}) {
                faces.push_back(n);
                values.insert(values.end(), {0.0, 0.0, -p});
            }
        }
    const std::string load = "FOS\n4 8\n" + ints(faces) + reals(values);
    const std::string data =
        "EXEC\n" + model_data(m, "1 0.0 2.0E5 0.3") + cond_data(sup, 3) + "CHAR\n1\n" + load + kLineRun;
    Study study;
    const ListingCase c = run_case(data, 3, study);

    const int tip = node_at(m, {len, 0.5, 0.5});
    ASSERT_GT(tip, 0);
    ASSERT_TRUE(c.displacements.count(tip));
    const double deflection = -c.displacements.at(tip)[2];
    const double inertia = 1.0 / 12, area = 1.0, shear = e / (2 * (1 + nu));
    const double beam = p * len * len * len / (3 * e * inertia) + p * len / (5.0 / 6.0 * shear * area);
    EXPECT_NEAR(deflection, beam, 0.02 * beam);
    // Bending stress at mid-span on the upper face: P (L - x) (h / 2) / I.
    ASSERT_EQ(c.group_stresses.size(), 1u);
    const int upper = node_at(m, {len / 2, 0.5, 1.0});
    ASSERT_TRUE(c.group_stresses[0].count(upper));
    const double bending_stress = p * (len / 2) * 0.5 / inertia;
    EXPECT_NEAR(c.group_stresses[0].at(upper)[0], bending_stress, 0.02 * bending_stress);
    // Reactions: the vertical ones carry P, the others cancel.
    ASSERT_EQ(c.reaction_sums.size(), 3u);
    EXPECT_NEAR(c.reaction_sums[0][2], 0.0, 1e-5 * std::fabs(c.reaction_sums[0][0]));
    EXPECT_NEAR(c.reaction_sums[1][2], 0.0, 1e-5 * std::max(1.0, std::fabs(c.reaction_sums[1][0])));
    EXPECT_NEAR(c.reaction_sums[2][2], p, 1e-5 * p);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// A plane-stress strip of material model 119 under an end force: LINE
// takes the total stiffness E_M + E_F of the group.
TEST(LineFibreConcrete, PlaneStressStripStretchesWithTheTotalStiffness) {
    const double len = 10.0, depth = 1.0, thick = 0.2, force = 2.0, e = 40000.0 + 5000.0, nu = 0.2;
    Mesh m;
    const Grid g = make_grid(m, {0.0, 0.0, 0.0}, {len, depth, 0.0}, 10, 1, 0, 0.0);
    fill_2d(m, g, "MBQ4");
    Supports sup;
    std::map<int, std::map<int, double>> forces;
    for (int n = 1; n <= m.nnt(); ++n) {
        const Vec3 &p = m.at(n);
        if (std::fabs(p[0]) < 1e-12) sup.set(n, 1, 0.0);
        if (std::fabs(p[0]) < 1e-12 && std::fabs(p[1]) < 1e-12) sup.set(n, 2, 0.0);
        if (std::fabs(p[0] - len) < 1e-12) forces[n][1] = force / 2;
    }
    const std::string material =
        "119 3 2500 0.2 40000 5000 10000 5 2 100 115 200 300 1e-5 2e-4 0.2 0.1 1e-5 3e-4\n" + real(thick);
    const std::string data =
        "EXEC\n" + model_data(m, material) + cond_data(sup, 2) + "CHAR\n1\n" + sol_data(forces, 2) + kLineRun;
    Study study;
    const ListingCase c = run_case(data, 2, study);
    const double strain = force / (e * depth * thick);
    const int tip = node_at(m, {len, depth, 0.0});
    ASSERT_TRUE(c.displacements.count(tip)) << study.screen;
    EXPECT_NEAR(c.displacements.at(tip)[0], 2.22222e-3, 1e-6 * 2.22222e-3);
    EXPECT_NEAR(c.displacements.at(tip)[1], -4.44444e-5, 1e-6 * 2.22222e-3);
    for (const auto &[n, u] : c.displacements) {
        const Vec3 &p = m.at(n);
        EXPECT_NEAR(u[0], strain * p[0], 1e-6 * strain * len) << "node " << n;
        EXPECT_NEAR(u[1], -nu * strain * p[1], 1e-6 * strain * len) << "node " << n;
    }
    keep_on_failure(study);
}

// Springs of one degree of freedom a node (SP1R, stiffness k) in series
// between nodes 1, 2 and 3 of a 2D mesh, node 1 held, a force F at node 3:
// the run ends with the reaction -F at node 1 in a block of one value a
// node.
TEST(LineSprings, OneDegreeOfFreedomANodeGivesItsReactions) {
    const double k = 250.0, f = 10.0;
    const std::string data = "EXEC\nCOOR\n1 0\n3 2\n0. 0.\n1. 0.\n2. 0.\nELEM\n1 0\n2 1\n1 3 5\n1 2 2 3\n"
                             "SP1R SP1R\n1 1\nsprings\n0 " +
                             real(k) + " " + real(-k) + " " + real(k) +
                             "\nCOND\n1\nNUL\n1\n1 1 1\n1\n0\nCHAR\n1\nSOL\n0\n2\n1 3\n1\n" + real(f) +
                             "\n0\nIMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    ASSERT_FALSE(file.sets.empty());
    const Rsv4Block *r = file.sets.front().find("NodesByList", 0, "1D Reactions");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nodes.size(), 1u);
    EXPECT_EQ(r->nodes[0], 1);
    EXPECT_NEAR(r->values.at(0), -f, 1e-6 * f);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("PARAMETER"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
