// Whole DUVU runs with option EST on elastic plane-strain and solid meshes:
// the "Error estimator ZZ2" datasets read back by tabout vanish under a
// uniform stress (the patch test of MBQ4, MBT3, MBQ8 and MTH8), come one
// per group with the layout of the group's elements, stop on a group of
// another material model, and estimate the error of Lamé's thick cylinder
// with an index that approaches 1 as the mesh is refined; and on three
// uniformly refined meshes of a cantilever and of Kirsch's plate (and, for
// the plane shapes, of the cantilever in plane stress and of Lame's
// cylinder in axisymmetry), under their exact displacements on the
// boundary, the estimate of every element type the estimator takes, 2D and
// 3D, with the module's default rules and with the full ones, tends to the
// exact error, measured independently of the program by a rule of high
// order on the elements' displacements; uniform and geostatic states give
// no error.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 1000.0, kNu = 0.3;

// A model: nodes, elements with their type and group, one material record
// per group, prescribed displacements, the load modules.
struct Model {
    int ndim = 2;
    std::vector<std::array<double, 3>> x;
    std::vector<std::vector<int>> elements;
    std::vector<std::string> types;
    std::vector<int> groups;
    std::vector<std::string> materials = {"1 1 0. " + real(kE) + " " + real(kNu)};
    std::map<std::pair<int, int>, double> prescribed; // (node, rank) -> value
    std::string loads;
    std::string print; // module IMPR before DUVU
    std::string increments = "1 20 1e-8\n1\n1.\n"; // NINCR, NITER, TOL, IMET and the factors

    int node(double a, double b, double c = 0.0) {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs(x[i][0] - a) < 1e-12 && std::abs(x[i][1] - b) < 1e-12 && std::abs(x[i][2] - c) < 1e-12)
                return static_cast<int>(i) + 1;
        x.push_back({a, b, c});
        return static_cast<int>(x.size());
    }
    void add(const std::string &type, std::vector<int> nodes, int group = 1) {
        elements.push_back(std::move(nodes));
        types.push_back(type);
        groups.push_back(group);
    }

    std::string data(const std::string &options = "EST\n1\n") const {
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(x.size()) + " " + std::to_string(ndim) + "\n";
        for (const auto &p : x) s += line_of(std::vector<double>(p.begin(), p.begin() + ndim));
        std::vector<int> pointers{1}, nodes;
        for (const auto &e : elements) {
            nodes.insert(nodes.end(), e.begin(), e.end());
            pointers.push_back(static_cast<int>(nodes.size()) + 1);
        }
        s += "ELEM\n1 0\n" + std::to_string(elements.size()) + " " + std::to_string(materials.size()) + "\n" +
             line_of(pointers) + line_of(nodes) + line_of(types) + line_of(groups);
        for (size_t g = 0; g < materials.size(); ++g) s += "group " + std::to_string(g + 1) + "\n" + materials[g] + "\n";
        s += "COND\n1\nIMP\n";
        for (const auto &[key, v] : prescribed)
            s += "2\n1 " + std::to_string(key.first) + "\n" + std::to_string(key.second) + "\n" + real(v) + "\n";
        return s + "0\n" + loads + print + "DUVU\n1\n" + increments + options + "STOP\n";
    }
};

// The datasets of the results file as tabout writes them: the index lines
// of its screen give each block's first line in the text.
struct Dataset {
    int group = 0, elements = 0, points = 0, components = 0;
    std::vector<double> values;
};

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every "ElementsByGroup" block titled `title`, in file order, of c values
// per point (the count that datasets.dat gives its title).
std::vector<Dataset> datasets(const Study &study, const std::string &title, int c = 1) {
    std::string screen;
    EXPECT_EQ(study.run(tabout_binary(), {"etude", "calc", "rsv4"}, screen), 0) << screen;
    const std::vector<std::string> text = lines_of(study.read("etude_calc.tabo"));
    const std::regex index(R"(repere:\s*(\d+)\s+\d+\s+\w+\s+\d+\s+(\d+)/ElementsByGroup/(.*\S)\s*)");
    std::vector<Dataset> out;
    for (const std::string &line : lines_of(screen)) {
        std::smatch m;
        if (!std::regex_match(line, m, index) || m[3] != title) continue;
        const size_t start = std::stoul(m[1]) - 1;
        std::vector<int> ktab;
        for (size_t l = start; l < start + 5 && l < text.size(); ++l) {
            std::istringstream in(text[l]);
            for (int k; in >> k;) ktab.push_back(k);
        }
        if (ktab.size() < 7) continue;
        Dataset d{ktab[3], ktab[4], ktab[5], ktab[6], {}};
        const size_t n = size_t(d.elements) * size_t(d.points) * size_t(c);
        for (size_t l = start + 19; d.values.size() < n && l < text.size(); ++l) {
            std::istringstream in(text[l]);
            for (double v; d.values.size() < n && in >> v;) d.values.push_back(v);
        }
        EXPECT_EQ(std::stoi(m[2]), d.group);
        out.push_back(d);
    }
    return out;
}

// The energy density of the estimator's norm (no factor one half).
double density(const std::array<double, 4> &s, double e = kE, double nu = kNu) {
    return (s[0] * s[0] + s[1] * s[1] + s[3] * s[3] - 2 * nu * (s[0] * s[1] + s[0] * s[3] + s[1] * s[3]) +
            2 * (1 + nu) * s[2] * s[2]) /
           e;
}

// The linear displacement field of the patch tests and its plane-strain
// stresses xx, yy, xy, zz.
std::array<double, 3> linear_u(const std::array<double, 3> &p) {
    return {1e-3 * p[0] + 2e-4 * p[1] - 1e-4 * p[2], -3e-4 * p[0] + 5e-4 * p[1] + 2e-4 * p[2],
            1e-4 * p[0] - 2e-4 * p[1] + 4e-4 * p[2]};
}
std::array<double, 4> plane_strain_stress() {
    const double exx = 1e-3, eyy = 5e-4, gxy = 2e-4 - 3e-4;
    const double l = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    return {(l + 2 * mu) * exx + l * eyy, l * exx + (l + 2 * mu) * eyy, mu * gxy, l * (exx + eyy)};
}

// Polygon area of the element's corner nodes.
double area(const Model &m, const std::vector<int> &corners) {
    double a = 0.0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto &p = m.x[size_t(corners[i] - 1)], &q = m.x[size_t(corners[(i + 1) % corners.size()] - 1)];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::abs(a) / 2;
}

// A 3 x 3 block over [0, 3]^2 with its inner corners moved; every boundary
// node follows the linear field.
enum class Cell { Q4, T3, Q8 };
Model distorted_block(Cell cell) {
    Model m;
    auto corner = [](int i, int j) {
        double x = i, y = j;
        if (i > 0 && i < 3 && j > 0 && j < 3) x += 0.1 * ((i * 7 + j * 3) % 5 - 2), y += 0.08 * ((i * 3 + j * 5) % 5 - 2);
        return std::array<double, 2>{x, y};
    };
    auto n = [&](std::array<double, 2> p) { return m.node(p[0], p[1]); };
    auto mid = [&](std::array<double, 2> p, std::array<double, 2> q) {
        return m.node((p[0] + q[0]) / 2, (p[1] + q[1]) / 2);
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const auto a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
            if (cell == Cell::Q4) m.add("MBQ4", {n(a), n(b), n(c), n(d)});
            if (cell == Cell::T3) {
                m.add("MBT3", {n(a), n(b), n(c)});
                m.add("MBT3", {n(a), n(c), n(d)});
            }
            if (cell == Cell::Q8)
                m.add("MBQ8", {n(a), n(b), n(c), n(d), mid(a, b), mid(b, c), mid(c, d), mid(d, a)});
        }
    for (size_t k = 0; k < m.x.size(); ++k) {
        const auto &p = m.x[k];
        const bool inner = p[0] > 1e-9 && p[0] < 3 - 1e-9 && p[1] > 1e-9 && p[1] < 3 - 1e-9;
        if (inner) continue;
        const auto u = linear_u(p);
        m.prescribed[{int(k) + 1, 1}] = u[0];
        m.prescribed[{int(k) + 1, 2}] = u[1];
    }
    return m;
}

class EstimatorPatchTest : public ::testing::TestWithParam<Cell> {};

TEST_P(EstimatorPatchTest, UniformStressGivesNoError) {
    const Model m = distorted_block(GetParam());
    const Study study = run_voran(m.data());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Dataset> sets = datasets(study, "2D Error estimator ZZ2");
    ASSERT_EQ(sets.size(), 1u);
    const Dataset &d = sets[0];
    const int nbe = int(m.elements.size()), npt = GetParam() == Cell::Q8 ? 8 : GetParam() == Cell::T3 ? 3 : 4;
    EXPECT_EQ(d.group, 1);
    EXPECT_EQ(d.elements, nbe);
    EXPECT_EQ(d.points, npt);
    EXPECT_EQ(d.components, 1);
    ASSERT_EQ(d.values.size(), size_t(nbe * npt));
    const double w = density(plane_strain_stress());
    for (int e = 0; e < nbe; ++e) {
        const auto &el = m.elements[size_t(e)];
        const std::vector<int> corners(el.begin(), el.begin() + (GetParam() == Cell::T3 ? 3 : 4));
        const double norm = std::sqrt(w * area(m, corners));
        for (int k = 0; k < npt; ++k) EXPECT_LT(std::abs(d.values[size_t(e * npt + k)]), 1e-8 * norm) << e;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Elements, EstimatorPatchTest, ::testing::Values(Cell::Q4, Cell::T3, Cell::Q8),
                         [](const auto &info) {
                             return std::string(info.param == Cell::Q4 ? "MBQ4" : info.param == Cell::T3 ? "MBT3"
                                                                                                        : "MBQ8");
                         });

// A 2 x 2 x 2 block of MTH8 over [0, 2]^3, its centre node moved, under the
// linear field on its boundary.
TEST(EstimatorRun, HexahedraUnderUniformStressGiveNoError) {
    Model m;
    m.ndim = 3;
    m.materials = {"1 0. " + real(kE) + " " + real(kNu)};
    auto n = [&](int i, int j, int k) {
        const bool centre = i == 1 && j == 1 && k == 1;
        return m.node(i + (centre ? 0.1 : 0.0), j - (centre ? 0.07 : 0.0), k + (centre ? 0.05 : 0.0));
    };
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                m.add("MTH8", {n(i, j, k), n(i + 1, j, k), n(i + 1, j + 1, k), n(i, j + 1, k), n(i, j, k + 1),
                               n(i + 1, j, k + 1), n(i + 1, j + 1, k + 1), n(i, j + 1, k + 1)});
    for (size_t q = 0; q < m.x.size(); ++q) {
        const auto &p = m.x[q];
        if (std::abs(p[0] - 1.1) < 1e-12) continue; // the centre node
        const auto u = linear_u(p);
        for (int r = 1; r <= 3; ++r) m.prescribed[{int(q) + 1, r}] = u[size_t(r - 1)];
    }
    const Study study = run_voran(m.data());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Dataset> sets = datasets(study, "3D Error estimator ZZ2");
    ASSERT_EQ(sets.size(), 1u);
    const Dataset &d = sets[0];
    EXPECT_EQ(d.elements, 8);
    EXPECT_EQ(d.points, 8);
    ASSERT_EQ(d.values.size(), 64u);
    // The stresses of the linear field: normal strains 1e-3, 5e-4, 4e-4 and
    // engineering shears xy -1e-4, yz 0, xz 0.
    const double l = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double e1 = 1e-3, e2 = 5e-4, e3 = 4e-4, tr = e1 + e2 + e3;
    const double s1 = l * tr + 2 * mu * e1, s2 = l * tr + 2 * mu * e2, s3 = l * tr + 2 * mu * e3, t = mu * -1e-4;
    const double w = (s1 * s1 + s2 * s2 + s3 * s3 - 2 * kNu * (s1 * s2 + s1 * s3 + s2 * s3) + 2 * (1 + kNu) * t * t) / kE;
    // Each element's volume is 1 up to the move of the centre node, which
    // changes it by less than a quarter.
    const double norm = std::sqrt(w * 0.75);
    for (double v : d.values) EXPECT_LT(std::abs(v), 1e-8 * norm);
    keep_on_failure(study);
}

// The same block of side L and 2 L under a quadratic field scaled with
// it: the stresses at corresponding points are the same, so the element
// estimates, square roots of volume integrals, scale by 2^(3/2).
std::vector<double> hexahedra_under_quadratic_field(double side) {
    Model m;
    m.ndim = 3;
    m.materials = {"1 0. " + real(kE) + " " + real(kNu)};
    const double h = side / 2;
    auto n = [&](int i, int j, int k) {
        const bool centre = i == 1 && j == 1 && k == 1;
        return m.node(h * (i + (centre ? 0.1 : 0.0)), h * (j - (centre ? 0.07 : 0.0)), h * (k + (centre ? 0.05 : 0.0)));
    };
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                m.add("MTH8", {n(i, j, k), n(i + 1, j, k), n(i + 1, j + 1, k), n(i, j + 1, k), n(i, j, k + 1),
                               n(i + 1, j, k + 1), n(i + 1, j + 1, k + 1), n(i, j + 1, k + 1)});
    for (size_t q = 0; q < m.x.size(); ++q) {
        const double x = m.x[q][0] / side, y = m.x[q][1] / side, z = m.x[q][2] / side;
        if (std::abs(x - 0.55) < 1e-12) continue; // the centre node
        const std::array<double, 3> u{1e-3 * x * x, 1e-3 * y * z, -1e-3 * x * y};
        for (int r = 1; r <= 3; ++r) m.prescribed[{int(q) + 1, r}] = side * u[size_t(r - 1)];
    }
    const Study study = run_voran(m.data());
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Dataset> sets = datasets(study, "3D Error estimator ZZ2");
    keep_on_failure(study);
    if (sets.size() != 1 || sets[0].values.size() != 64u) {
        ADD_FAILURE() << study.screen;
        return {};
    }
    std::vector<double> values;
    for (int e = 0; e < 8; ++e) values.push_back(sets[0].values[size_t(8 * e)]);
    return values;
}

TEST(EstimatorRun, HexahedronEstimatesScaleWithTheVolume) {
    const std::vector<double> small = hexahedra_under_quadratic_field(2.0), large = hexahedra_under_quadratic_field(4.0);
    ASSERT_EQ(small.size(), 8u);
    ASSERT_EQ(large.size(), 8u);
    for (size_t e = 0; e < 8; ++e) {
        EXPECT_GT(small[e], 0.0) << e;
        EXPECT_NEAR(large[e] / small[e], std::pow(2.0, 1.5), 1e-3) << e;
    }
}

// A 4 x 2 block of MBQ8 in two groups of 2 x 2 under a boundary load: one
// dataset per group, group 1 first; group 2 mixes two MBT6 with its MBQ8.
Model two_groups() {
    Model m;
    auto n = [&](double a, double b) { return m.node(a, b); };
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            const double x0 = i, y0 = j, x1 = i + 1, y1 = j + 1, xm = i + 0.5, ym = j + 0.5;
            const int g = i < 2 ? 1 : 2;
            if (g == 2 && i == 3 && j == 1) {
                m.add("MBT6", {n(x0, y0), n(x1, y0), n(x1, y1), n(xm, y0), n(x1, ym), n(xm, ym)}, 2);
                m.add("MBT6", {n(x0, y0), n(x1, y1), n(x0, y1), n(xm, ym), n(xm, y1), n(x0, ym)}, 2);
            } else {
                m.add("MBQ8",
                      {n(x0, y0), n(x1, y0), n(x1, y1), n(x0, y1), n(xm, y0), n(x1, ym), n(xm, y1), n(x0, ym)}, g);
            }
        }
    m.materials.push_back("1 1 0. " + real(2 * kE) + " 0.25");
    // Fixed on x = 0, a quadratic shear on x = 4.
    for (size_t k = 0; k < m.x.size(); ++k) {
        const auto &p = m.x[k];
        if (p[0] == 0.0) m.prescribed[{int(k) + 1, 1}] = 0.0, m.prescribed[{int(k) + 1, 2}] = 0.0;
        if (p[0] == 4.0) m.prescribed[{int(k) + 1, 2}] = -1e-3 * p[1] * p[1];
    }
    return m;
}

TEST(EstimatorRun, OneDatasetPerGroupWithTheLayoutOfItsElements) {
    const Model m = two_groups();
    const Study study = run_voran(m.data());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Dataset> sets = datasets(study, "2D Error estimator ZZ2");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].group, 1);
    EXPECT_EQ(sets[1].group, 2);
    EXPECT_EQ(sets[0].elements, 4);
    EXPECT_EQ(sets[1].elements, 5);
    for (const Dataset &d : sets) {
        EXPECT_EQ(d.points, 8);
        EXPECT_EQ(d.components, 1);
        ASSERT_EQ(d.values.size(), size_t(8 * d.elements));
    }
    // Group 2 in element order: three MBQ8, then the two triangles; each
    // element's value at each of its nodes, zeros after a triangle's six.
    const Dataset &g2 = sets[1];
    for (int e = 0; e < 5; ++e) {
        const double v = g2.values[size_t(8 * e)];
        EXPECT_GT(v, 0.0) << e;
        const int own = e < 3 ? 8 : 6;
        for (int k = 0; k < 8; ++k) EXPECT_EQ(g2.values[size_t(8 * e + k)], k < own ? v : 0.0) << e << " " << k;
    }
    keep_on_failure(study);
}

TEST(EstimatorRun, GroupOfAnotherModelStopsAfterTheDatasetsBefore) {
    Model m = two_groups();
    // Group 2 orthotropic elastic (model 2).
    m.materials[1] = "2 1 0. 1000. 1000. 0.3 0.3 400. 0.";
    const Study study = run_voran(m.data());
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.read(".errors").find("STOP ESTIM : type de modele (IMOD) non prevu"), std::string::npos);
    const std::vector<Dataset> sets = datasets(study, "2D Error estimator ZZ2");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].group, 1);
    keep_on_failure(study);
}

// Lamé's thick cylinder a = 1, b = 2 under an inner pressure 1, a quarter
// of MBQ4 (n radial by n circumferential) with its symmetry conditions.
// The exact error is measured as the estimator measures its estimate: at
// the 2 x 2 Gauss points, with |J| and the same density.  The module's
// "2D Stress tensor" dataset holds each element's stresses extrapolated
// to its corners from those points, so interpolating the corner values at
// a point gives back the stress there.
double effectivity(int nr, const StudyFiles &files = {}) {
    const double a = 1.0, b = 2.0, A = 1.0 / 3.0, B = 4.0 / 3.0;
    Model m;
    std::map<std::pair<int, int>, int> id;
    for (int j = 0; j <= nr; ++j)
        for (int i = 0; i <= nr; ++i) {
            const double r = a + (b - a) * i / nr, t = std::numbers::pi / 2 * j / nr;
            const double x = j == nr ? 0.0 : r * std::cos(t), y = j == 0 ? 0.0 : r * std::sin(t);
            id[{i, j}] = m.node(x, y);
        }
    for (int j = 0; j < nr; ++j)
        for (int i = 0; i < nr; ++i)
            m.add("MBQ4", {id[{i, j}], id[{i + 1, j}], id[{i + 1, j + 1}], id[{i, j + 1}]});
    for (int i = 0; i <= nr; ++i) {
        m.prescribed[{id[{i, 0}], 2}] = 0.0;
        m.prescribed[{id[{i, nr}], 1}] = 0.0;
    }
    std::vector<int> faces;
    for (int j = 0; j < nr; ++j) faces.insert(faces.end(), {id[{0, j}], id[{0, j + 1}]});
    m.loads = "CHAR\n1\nPUR\n" + std::to_string(nr) + " 2\n" + line_of(faces) + "1.\n";
    const Study study = run_voran_with(m.data(), files);
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Dataset> est = datasets(study, "2D Error estimator ZZ2");
    const std::vector<Dataset> sig = datasets(study, "2D Stress tensor", 4);
    if (est.size() != 1 || sig.empty()) {
        ADD_FAILURE() << study.screen;
        return 0.0;
    }
    const Dataset &s = sig.back();
    const int ne = nr * nr;
    EXPECT_EQ(s.points, 4);
    if (s.values.size() != size_t(16 * ne) || est[0].values.size() != size_t(4 * ne)) {
        ADD_FAILURE() << "dataset sizes";
        return 0.0;
    }
    const double g = 1.0 / std::sqrt(3.0);
    const double pts[4][2] = {{-g, -g}, {-g, g}, {g, -g}, {g, g}};
    double exact = 0.0, estimate = 0.0;
    for (int e = 0; e < ne; ++e) {
        const auto &el = m.elements[size_t(e)];
        for (int q = 0; q < 4; ++q) {
            const double r0 = pts[q][0], s0 = pts[q][1];
            const double sn[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            double x = 0, y = 0, j11 = 0, j12 = 0, j21 = 0, j22 = 0;
            for (int k = 0; k < 4; ++k) {
                const auto &p = m.x[size_t(el[size_t(k)] - 1)];
                const double nk = (1 + sn[k][0] * r0) * (1 + sn[k][1] * s0) / 4;
                const double dr = sn[k][0] * (1 + sn[k][1] * s0) / 4, ds = sn[k][1] * (1 + sn[k][0] * r0) / 4;
                x += nk * p[0], y += nk * p[1];
                j11 += dr * p[0], j12 += dr * p[1], j21 += ds * p[0], j22 += ds * p[1];
            }
            const double r2 = x * x + y * y, c = x / std::sqrt(r2), sn2 = y / std::sqrt(r2);
            const double sr = A - B / r2, st = A + B / r2;
            const std::array<double, 4> ex{sr * c * c + st * sn2 * sn2, sr * sn2 * sn2 + st * c * c,
                                           (sr - st) * sn2 * c, 2 * kNu * A};
            // The stresses at the point from the element's nodal values.
            std::array<double, 4> diff = ex;
            for (int k = 0; k < 4; ++k) {
                const double nk = (1 + sn[k][0] * r0) * (1 + sn[k][1] * s0) / 4;
                for (int c = 0; c < 4; ++c) diff[size_t(c)] -= nk * s.values[size_t(16 * e + 4 * k + c)];
            }
            exact += density(diff) * std::abs(j11 * j22 - j12 * j21);
        }
        const double v = est[0].values[size_t(4 * e)];
        estimate += v * v;
    }
    keep_on_failure(study);
    return std::sqrt(estimate) / std::sqrt(exact);
}

TEST(EstimatorRun, EffectivityOnLamesCylinderApproachesOne) {
    const double i4 = effectivity(4), i8 = effectivity(8), i16 = effectivity(16);
    std::printf("effectivity indices: 4 x 4 %.4f, 8 x 8 %.4f, 16 x 16 %.4f\n", i4, i8, i16);
    EXPECT_LT(std::abs(i16 - 1.0), std::abs(i4 - 1.0));
    EXPECT_NEAR(i16, 1.0, 0.05);
    for (double i : {i4, i8, i16}) {
        EXPECT_GT(i, 0.5);
        EXPECT_LT(i, 2.0);
    }
}

// A mesh of more elements than the configured pool LWA, which bounds the
// number of elements (16 x 16 = 256 elements, LWA 100 in the sizing file
// DEDIVA): the pool is sized from the mesh and the estimate is that of the
// default sizing.  The run used to stop in ELEM with message 305, as a
// 150 x 150 mesh did under the default LWA of 20000.
TEST(EstimatorRun, MeshBeyondTheConfiguredElementPool) {
    const double sized = effectivity(16, {{"DEDIVA", "20000000 100\n"}}), plain = effectivity(16);
    EXPECT_NEAR(sized, 1.0, 0.05);
    EXPECT_EQ(sized, plain);
}

// ------------------------------------------------ effectivity on three meshes

// A plane field: the displacements (u, v) and the stresses xx, yy, xy, zz
// at a point, of the problem kind inat (1 plane strain, 2 axisymmetry
// about y, x the radius, zz the hoop stress, 3 plane stress).
struct Field {
    const char *name;
    std::function<std::array<double, 2>(double, double)> u;
    std::function<std::array<double, 4>(double, double)> sigma;
    int inat = 1;
};

constexpr double kG = kE / (2 * (1 + kNu)), kKappa = 3 - 4 * kNu;

// The cantilever 0 <= x <= 4, -c <= y <= c (c = 1/2) under its end shear P
// (the beam of a parabolic shear; in plane strain the plane-stress field of
// E' = E / (1 - nu^2), nu' = nu / (1 - nu)).
Field cantilever_field(bool plane_stress = false) {
    const double p = 1.0, c = 0.5, inertia = 2 * c * c * c / 3;
    const double e = plane_stress ? kE : kE / (1 - kNu * kNu), nu = plane_stress ? kNu : kNu / (1 - kNu);
    return {plane_stress ? "PlaneStressCantilever" : "Cantilever",
            [=](double x, double y) {
                return std::array<double, 2>{-p * x * x * y / (2 * e * inertia) - nu * p * y * y * y / (6 * e * inertia) +
                                                 p * y * y * y / (6 * kG * inertia) - p * c * c * y / (2 * kG * inertia),
                                             nu * p * x * y * y / (2 * e * inertia) + p * x * x * x / (6 * e * inertia)};
            },
            [=](double x, double y) {
                const double sxx = -p * x * y / inertia, sxy = -p * (c * c - y * y) / (2 * inertia);
                return std::array<double, 4>{sxx, 0.0, sxy, plane_stress ? 0.0 : kNu * sxx};
            },
            plane_stress ? 3 : 1};
}

// Lame's thick cylinder in axisymmetry, held axially (u_z = 0): u_r = A r +
// B / r, so that e_rr = A - B / r^2, e_tt = A + B / r^2.
Field cylinder_field() {
    const double a = 1e-3, b = 2e-3;
    const double l = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    return {"AxisymmetricCylinder", [=](double r, double) { return std::array<double, 2>{a * r + b / r, 0.0}; },
            [=](double r, double) {
                return std::array<double, 4>{2 * (l + mu) * a - 2 * mu * b / (r * r), 2 * l * a, 0.0,
                                             2 * (l + mu) * a + 2 * mu * b / (r * r)};
            },
            2};
}

// Kirsch's plate: a hole of radius 1 in an infinite plate pulled by S = 1
// along x (plane strain, kappa = 3 - 4 nu).
Field kirsch_field() {
    return {"Kirsch",
            [](double x, double y) {
                const double r = std::hypot(x, y), t = std::atan2(y, x), a = 1.0 / r, f = 1.0 / (8 * kG);
                return std::array<double, 2>{
                    f * (r * (kKappa + 1) * std::cos(t) + 2 * a * ((1 + kKappa) * std::cos(t) + std::cos(3 * t)) -
                         2 * a * a * a * std::cos(3 * t)),
                    f * (r * (kKappa - 3) * std::sin(t) + 2 * a * ((1 - kKappa) * std::sin(t) + std::sin(3 * t)) -
                         2 * a * a * a * std::sin(3 * t))};
            },
            [](double x, double y) {
                const double r = std::hypot(x, y), t = std::atan2(y, x), a2 = 1.0 / (r * r), a4 = a2 * a2;
                const double sxx = 1 - a2 * (1.5 * std::cos(2 * t) + std::cos(4 * t)) + 1.5 * a4 * std::cos(4 * t);
                const double syy = -a2 * (0.5 * std::cos(2 * t) - std::cos(4 * t)) - 1.5 * a4 * std::cos(4 * t);
                const double sxy = -a2 * (0.5 * std::sin(2 * t) + std::sin(4 * t)) + 1.5 * a4 * std::sin(4 * t);
                return std::array<double, 4>{sxx, syy, sxy, kNu * (sxx + syy)};
            }};
}

// The element kinds and their type names.
enum class Kind { T3, Q4, T6, Q8, H8, H20, P6, P15, T4, T10 };
const char *type_of(Kind k) {
    static const char *names[] = {"MBT3", "MBQ4", "MBT6", "MBQ8", "MTH8", "MTH20", "MTP6", "MTP15", "MTT4", "MTT10"};
    return names[int(k)];
}
bool solid(Kind k) { return int(k) >= int(Kind::H8); }
bool quadratic(Kind k) {
    return k == Kind::T6 || k == Kind::Q8 || k == Kind::H20 || k == Kind::P15 || k == Kind::T10;
}
// The edges (corner pairs, 0-based) whose mid-nodes follow the corners.
std::vector<std::array<int, 2>> edges_of(Kind k) {
    switch (k) {
    case Kind::T6: return {{0, 1}, {1, 2}, {2, 0}};
    case Kind::Q8: return {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    case Kind::H20:
        return {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    case Kind::P15: return {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}, {5, 3}};
    case Kind::T10: return {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    default: return {};
    }
}

// The shape functions of a kind at reference point q (quadrilaterals and
// bricks on [-1, 1]^d; triangles and tetrahedra on the area or volume
// coordinates of corners 2.. as q; prisms the triangle's times zeta in
// [-1, 1]), corners first, then the mid-nodes of edges_of.
std::vector<double> shape(Kind k, const std::array<double, 3> &q) {
    const double a = q[0], b = q[1], c = q[2];
    switch (k) {
    case Kind::T3: return {1 - a - b, a, b};
    case Kind::T6: {
        const double l[3] = {1 - a - b, a, b};
        return {l[0] * (2 * l[0] - 1), l[1] * (2 * l[1] - 1), l[2] * (2 * l[2] - 1), 4 * l[0] * l[1], 4 * l[1] * l[2],
                4 * l[2] * l[0]};
    }
    case Kind::T4: return {1 - a - b - c, a, b, c};
    case Kind::T10: {
        const double l[4] = {1 - a - b - c, a, b, c};
        std::vector<double> n;
        for (double v : l) n.push_back(v * (2 * v - 1));
        for (const auto &e : edges_of(k)) n.push_back(4 * l[e[0]] * l[e[1]]);
        return n;
    }
    case Kind::Q4:
    case Kind::Q8:
    case Kind::H8:
    case Kind::H20: {
        const bool d3 = k == Kind::H8 || k == Kind::H20;
        const int corners = d3 ? 8 : 4;
        const double cx[8] = {-1, 1, 1, -1, -1, 1, 1, -1}, cy[8] = {-1, -1, 1, 1, -1, -1, 1, 1},
                     cz[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
        std::vector<double> n;
        const double z = d3 ? c : 0.0;
        for (int i = 0; i < corners; ++i) {
            const double p = (1 + a * cx[i]) * (1 + b * cy[i]) * (d3 ? 1 + z * cz[i] : 1.0) / (d3 ? 8 : 4);
            n.push_back(quadratic(k) ? p * (a * cx[i] + b * cy[i] + (d3 ? z * cz[i] : 0.0) - (d3 ? 2 : 1)) : p);
        }
        for (const auto &e : edges_of(k)) {
            const int i = e[0], j = e[1];
            // The coordinate along the edge is 0 at its mid-node.
            double m = d3 ? 0.25 : 0.5;
            m *= cx[i] == cx[j] ? 1 + a * cx[i] : 1 - a * a;
            m *= cy[i] == cy[j] ? 1 + b * cy[i] : 1 - b * b;
            if (d3) m *= cz[i] == cz[j] ? 1 + z * cz[i] : 1 - z * z;
            n.push_back(m);
        }
        return n;
    }
    case Kind::P6:
    case Kind::P15: {
        const double l[3] = {1 - a - b, a, b};
        std::vector<double> n;
        for (int s = -1; s <= 1; s += 2)
            for (double v : l)
                n.push_back(k == Kind::P6 ? v * (1 + s * c) / 2 : v * (2 * v - 1) * (1 + s * c) / 2 - v * (1 - c * c) / 2);
        if (k == Kind::P15) {
            for (const auto &e : edges_of(k)) {
                const int i = e[0] % 3, j = e[1] % 3;
                if (e[0] < 3 && e[1] < 3) n.push_back(2 * l[i] * l[j] * (1 - c));
                else if (e[0] >= 3 && e[1] >= 3) n.push_back(2 * l[i] * l[j] * (1 + c));
                else n.push_back(l[i] * (1 - c * c));
            }
        }
        return n;
    }
    }
    return {};
}

// The kind of the corners alone (the shape of the element's reference).
Kind corner_kind(Kind k) {
    switch (k) {
    case Kind::T6: return Kind::T3;
    case Kind::Q8: return Kind::Q4;
    case Kind::H20: return Kind::H8;
    case Kind::P15: return Kind::P6;
    case Kind::T10: return Kind::T4;
    default: return k;
    }
}

// A rule of high order on the reference of a kind: points and weights (5
// Gauss points a direction, the simplices by the collapsed cube).
std::vector<std::pair<std::array<double, 3>, double>> high_rule(Kind k) {
    const double g[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                         0.2369268850561891};
    std::vector<std::pair<std::array<double, 3>, double>> out;
    const bool d3 = solid(k);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            for (int l = 0; l < (d3 ? 5 : 1); ++l) {
                const double a = g[i], b = g[j], c = d3 ? g[l] : 0.0, wt = w[i] * w[j] * (d3 ? w[l] : 1.0);
                const double u = (a + 1) / 2, v = (b + 1) / 2, t = (c + 1) / 2;
                switch (corner_kind(k)) {
                case Kind::Q4:
                case Kind::H8: out.push_back({{a, b, c}, wt}); break;
                case Kind::T3: out.push_back({{u, v * (1 - u), 0.0}, wt / 4 * (1 - u)}); break;
                case Kind::P6: out.push_back({{u, v * (1 - u), c}, wt / 4 * (1 - u)}); break;
                case Kind::T4:
                    out.push_back({{u, v * (1 - u), t * (1 - u) * (1 - v)}, wt / 8 * (1 - u) * (1 - u) * (1 - v)});
                    break;
                default: break;
                }
            }
    return out;
}

// A mesh of one kind over the grid of half cells (i, j) of nx x ny cells
// mapped by `at`, two cells thick for the solids (k = 0 to 4 across them,
// z = k t / 2: the patches of the smoothing need vertices inside); nodes
// made when an element needs them.
struct GridMesh {
    Model m;
    Kind kind;
    std::map<std::array<int, 3>, int> id;
    std::vector<std::array<int, 3>> grid; // grid place of node n at n - 1
    std::function<std::array<double, 2>(double, double)> at;
    int nx, ny;
    double t;

    int node(std::array<int, 3> g) {
        const auto f = id.find(g);
        if (f != id.end()) return f->second;
        const auto p = at(double(g[0]) / (2 * nx), double(g[1]) / (2 * ny));
        m.x.push_back({p[0], p[1], t * g[2] / 2});
        grid.push_back(g);
        return id[g] = int(m.x.size());
    }
    std::array<int, 3> mid(int a, int b) const {
        const auto &p = grid[size_t(a - 1)], &q = grid[size_t(b - 1)];
        return {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
    }
    void add(std::vector<std::array<int, 3>> cs) {
        std::vector<int> c;
        for (const auto &g : cs) c.push_back(node(g));
        std::vector<int> nodes = c;
        for (const auto &e : edges_of(kind)) nodes.push_back(node(mid(c[size_t(e[0])], c[size_t(e[1])])));
        m.add(type_of(kind), nodes);
    }

    GridMesh(Kind k, int nx_, int ny_, std::function<std::array<double, 2>(double, double)> map, double thick)
        : kind(k), at(std::move(map)), nx(nx_), ny(ny_), t(thick) {
        m.ndim = solid(k) ? 3 : 2;
        if (solid(k)) m.materials = {"1 0. " + real(kE) + " " + real(kNu)};
        for (int l = 0; l < (solid(k) ? 2 : 1); ++l)
        for (int b = 0; b < ny; ++b)
            for (int a = 0; a < nx; ++a) {
                const int i = 2 * a, j = 2 * b;
                auto p = [&](int di, int dj, int dk = 0) { return std::array<int, 3>{i + di, j + dj, 2 * l + dk}; };
                switch (corner_kind(k)) {
                case Kind::Q4: add({p(0, 0), p(2, 0), p(2, 2), p(0, 2)}); break;
                case Kind::T3:
                    add({p(0, 0), p(2, 0), p(2, 2)});
                    add({p(0, 0), p(2, 2), p(0, 2)});
                    break;
                case Kind::H8: add({p(0, 0), p(2, 0), p(2, 2), p(0, 2), p(0, 0, 2), p(2, 0, 2), p(2, 2, 2), p(0, 2, 2)}); break;
                case Kind::P6:
                    add({p(0, 0), p(2, 0), p(2, 2), p(0, 0, 2), p(2, 0, 2), p(2, 2, 2)});
                    add({p(0, 0), p(2, 2), p(0, 2), p(0, 0, 2), p(2, 2, 2), p(0, 2, 2)});
                    break;
                case Kind::T4: {
                    // The six tetrahedra of the cell around its diagonal
                    // from its corner nearest the mesh's sides to the one
                    // nearest its middle (the cut of the neighbour mirrored
                    // across the middle, so that the faces match): no edge
                    // inside the mesh joins two nodes of its boundary,
                    // where no patch of the smoothing would reach its
                    // mid-node.
                    const bool flip[3] = {2 * a >= nx, 2 * b >= ny, l >= 1};
                    auto corner = [&](std::array<int, 3> o) {
                        for (int r = 0; r < 3; ++r)
                            if (flip[r]) o[size_t(r)] = 2 - o[size_t(r)];
                        return p(o[0], o[1], o[2]);
                    };
                    int axes[3] = {0, 1, 2};
                    do {
                        std::array<int, 3> o{0, 0, 0};
                        std::vector<std::array<int, 3>> cs{corner(o)};
                        for (int s = 0; s < 3; ++s) {
                            o[size_t(axes[s])] = 2;
                            cs.push_back(corner(o));
                        }
                        // Where the corners lie (z from the grid's k).
                        auto x = [&](int n) { return std::array<double, 3>{at(double(cs[n][0]) / (2 * nx), double(cs[n][1]) / (2 * ny))[0], at(double(cs[n][0]) / (2 * nx), double(cs[n][1]) / (2 * ny))[1], t * cs[n][2] / 2}; };
                        const auto x0 = x(0), x1 = x(1), x2 = x(2), x3 = x(3);
                        double d[3][3];
                        for (int r = 0; r < 3; ++r) d[0][r] = x1[r] - x0[r], d[1][r] = x2[r] - x0[r], d[2][r] = x3[r] - x0[r];
                        const double vol = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                                           d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                                           d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
                        if (vol < 0) std::swap(cs[1], cs[2]);
                        add(cs);
                    } while (std::next_permutation(axes, axes + 3));
                    break;
                }
                default: break;
                }
            }
    }
    // Prescribes the exact displacements at the nodes of the boundary in
    // the plane (grid i or j at its ends) and, for the solids, w = 0 at
    // every node (plane strain).
    void prescribe(const Field &f) {
        for (size_t n = 0; n < grid.size(); ++n) {
            const auto &g = grid[n];
            const bool edge = g[0] == 0 || g[0] == 2 * nx || g[1] == 0 || g[1] == 2 * ny;
            if (edge) {
                const auto u = f.u(m.x[n][0], m.x[n][1]);
                m.prescribed[{int(n) + 1, 1}] = u[0];
                m.prescribed[{int(n) + 1, 2}] = u[1];
            }
            if (solid(kind)) m.prescribed[{int(n) + 1, 3}] = 0.0;
        }
    }
};

// The nodal displacements (ndim a node) of the last table of the listing.
std::map<int, std::vector<double>> displacements(const std::string &listing, int ndim) {
    const auto tables = nodal_value_tables(listing, ndim);
    return tables.empty() ? std::map<int, std::vector<double>>{} : tables.back();
}

// The exact energy-norm error (the estimator's density, no factor one
// half) of the displacements u over the mesh, by the rule of high order:
// at each of its points the element's displacement gradient from its
// nodal values (central differences in the reference coordinates, exact
// for its functions), its plane-strain or 3D stresses against the field's.
double exact_error(const GridMesh &g, const Field &f, const std::map<int, std::vector<double>> &u) {
    const Kind k = g.kind;
    const int nd = solid(k) ? 3 : 2;
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    // The functions and their reference derivatives at the rule's points,
    // the same on every element.
    struct Point {
        std::vector<double> n, dn[3];
        double w;
    };
    std::vector<Point> points;
    for (const auto &[q, w] : high_rule(k)) {
        Point p{shape(k, q), {}, w};
        const double h = 1e-4;
        for (int a = 0; a < nd; ++a) {
            std::array<double, 3> qp = q, qm = q;
            qp[size_t(a)] += h;
            qm[size_t(a)] -= h;
            const std::vector<double> np = shape(k, qp), nm = shape(k, qm);
            for (size_t c = 0; c < np.size(); ++c) p.dn[a].push_back((np[c] - nm[c]) / (2 * h));
        }
        points.push_back(std::move(p));
    }
    double total = 0.0;
    for (const std::vector<int> &nodes : g.m.elements) {
        for (const Point &p : points) {
            // The element's own map (isoparametric: mid-side nodes on the
            // curve of a mapped grid) and its displacements.
            double jx[3][3] = {}, ju[3][3] = {}, x[3] = {};
            for (size_t c = 0; c < nodes.size(); ++c) {
                const auto &xc = g.m.x[size_t(nodes[c] - 1)];
                const std::vector<double> &uc = u.at(nodes[c]);
                for (int r = 0; r < 3; ++r) x[r] += p.n[c] * xc[size_t(r)];
                for (int a = 0; a < nd; ++a)
                    for (int r = 0; r < nd; ++r) {
                        jx[r][a] += p.dn[a][c] * xc[size_t(r)];
                        ju[r][a] += p.dn[a][c] * uc[size_t(r)];
                    }
            }
            if (nd == 2) jx[2][2] = 1.0;
            // The inverse of jx by cofactors.
            const double det = jx[0][0] * (jx[1][1] * jx[2][2] - jx[1][2] * jx[2][1]) -
                               jx[0][1] * (jx[1][0] * jx[2][2] - jx[1][2] * jx[2][0]) +
                               jx[0][2] * (jx[1][0] * jx[2][1] - jx[1][1] * jx[2][0]);
            double inv[3][3];
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s) {
                    const int r1 = (s + 1) % 3, r2 = (s + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                    inv[r][s] = (jx[r1][c1] * jx[r2][c2] - jx[r1][c2] * jx[r2][c1]) / det;
                }
            double grad[3][3] = {}; // d u_r / d x_s
            for (int r = 0; r < nd; ++r)
                for (int s = 0; s < nd; ++s)
                    for (int a = 0; a < nd; ++a) grad[r][s] += ju[r][a] * inv[a][s];
            // The third normal strain: w's in 3D, the hoop strain u_r / r in
            // axisymmetry, none in plane strain.
            double ux = 0.0;
            for (size_t c = 0; c < nodes.size(); ++c) ux += p.n[c] * u.at(nodes[c])[0];
            const double exx = grad[0][0], eyy = grad[1][1],
                         ezz = nd == 3 ? grad[2][2] : f.inat == 2 ? ux / x[0] : 0.0, gxy = grad[0][1] + grad[1][0];
            const double tr = exx + eyy + ezz, c = kE / (1 - kNu * kNu);
            const std::array<double, 4> sh =
                f.inat == 3 ? std::array<double, 4>{c * (exx + kNu * eyy), c * (eyy + kNu * exx), mu * gxy, 0.0}
                            : std::array<double, 4>{lambda * tr + 2 * mu * exx, lambda * tr + 2 * mu * eyy, mu * gxy,
                                                    lambda * tr + 2 * mu * ezz};
            const auto se = f.sigma(x[0], x[1]);
            std::array<double, 4> d{};
            for (int c = 0; c < 4; ++c) d[size_t(c)] = se[size_t(c)] - sh[size_t(c)];
            double dens = density(d);
            // The 3D transverse shears of the elements (the field has none).
            if (nd == 3) {
                const double gyz = grad[1][2] + grad[2][1], gxz = grad[0][2] + grad[2][0];
                dens += 2 * (1 + kNu) / kE * mu * mu * (gyz * gyz + gxz * gxz);
            }
            total += dens * p.w * std::fabs(det);
        }
    }
    return std::sqrt(total);
}

struct Problem {
    Field field;
    std::function<std::array<double, 2>(double, double)> map;
    int nx, ny; // the coarsest mesh
};

Problem cantilever(bool plane_stress = false) {
    return {cantilever_field(plane_stress), [](double s, double t) { return std::array<double, 2>{4.0 * s, t - 0.5}; },
            8, 2};
}
// The cylinder 1 <= r <= 2 over a height 1.
Problem cylinder() {
    return {cylinder_field(), [](double s, double t) { return std::array<double, 2>{1.0 + s, t}; }, 4, 4};
}
// A quarter of the plate around its hole: the ring 1 <= r <= 4 over a
// quarter turn, the cells straight-sided between their nodes.
Problem kirsch() {
    return {kirsch_field(),
            [](double s, double t) {
                const double r = 1.0 + 3.0 * s, a = std::numbers::pi / 2 * t;
                return std::array<double, 2>{t == 1.0 ? 0.0 : r * std::cos(a), t == 0.0 ? 0.0 : r * std::sin(a)};
            },
            4, 4};
}

struct EffectivityCase {
    Kind kind;
    bool full_rules; // ITG 1 and ITC 1
};

class Effectivity : public ::testing::TestWithParam<std::tuple<EffectivityCase, int>> {};

// On three meshes, each twice as fine as the one before, the estimate over
// the mesh against the exact error: the index tends to 1 (its distance to 1
// on the finest mesh within 0.1 and below that on the coarsest), the exact
// error falls as the mesh is refined, and so does the estimate.
TEST_P(Effectivity, TendsToOneOnThreeMeshes) {
    const auto &[c, which] = GetParam();
    const Problem problem = which == 0 ? cantilever() : which == 1 ? kirsch() : which == 2 ? cantilever(true) : cylinder();
    std::vector<double> indices, exact, estimated;
    // The linear shapes from meshes twice as fine: their index comes near
    // its limit later.
    const int base = quadratic(c.kind) ? 1 : 2;
    for (int level = 0; level < 3; ++level) {
        const int scale = base << level;
        GridMesh g(c.kind, problem.nx * scale, problem.ny * scale, problem.map, 0.25 / scale);
        g.prescribe(problem.field);
        const int inat = problem.field.inat;
        if (!solid(c.kind))
            g.m.materials = {"1 " + std::to_string(inat) + " 0. " + real(kE) + " " + real(kNu) + (inat == 3 ? " 1." : "")};
        g.m.print = "IMPR\n2 0\n"; // the nodal displacements on the listing
        // The multifrontal solver for the solids, whose profile passes the
        // skyline's room.
        const std::string solver = solid(c.kind) ? "MUL\n1 0\n" : "";
        const Study study = run_voran(g.m.data(solver + (c.full_rules ? "ITG\n1\nITC\n1\nEST\n1\n" : "EST\n1\n")));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto u = displacements(study.read("etude_calc.list"), g.m.ndim);
        ASSERT_EQ(u.size(), g.m.x.size());
        const std::vector<Dataset> est = datasets(study, solid(c.kind) ? "3D Error estimator ZZ2" : "2D Error estimator ZZ2");
        ASSERT_EQ(est.size(), 1u);
        const int npt = est[0].points;
        double sum = 0.0;
        for (size_t e = 0; e < g.m.elements.size(); ++e) {
            const double v = est[0].values[e * size_t(npt)];
            sum += v * v;
        }
        exact.push_back(exact_error(g, problem.field, u));
        estimated.push_back(std::sqrt(sum));
        indices.push_back(estimated.back() / exact.back());
        keep_on_failure(study);
    }
    std::printf("%s %s%s: exact %.4g %.4g %.4g, index %.4f %.4f %.4f\n", problem.field.name, type_of(c.kind),
                c.full_rules ? " (full rules)" : "", exact[0], exact[1], exact[2], indices[0], indices[1], indices[2]);
    EXPECT_LT(exact[2], exact[1]);
    EXPECT_LT(exact[1], exact[0]);
    EXPECT_LT(estimated[2], estimated[1]);
    EXPECT_NEAR(indices[2], 1.0, 0.1);
    EXPECT_LE(std::fabs(indices[2] - 1.0), std::fabs(indices[0] - 1.0) + 0.02);
}

// The fields' displacements and stresses agree: the strains of the
// displacements (central differences; the hoop strain u_r / r in
// axisymmetry) are the compliance of the stresses, zz of plane strain the
// one that leaves no strain.
TEST(EffectivityFields, DisplacementsGiveTheStresses) {
    for (const Field &f : {cantilever_field(), kirsch_field(), cantilever_field(true), cylinder_field()}) {
        for (const auto &[x, y] : {std::pair{1.3, 0.2}, std::pair{2.1, -0.4}, std::pair{0.7, 1.6}}) {
            const double h = 1e-5;
            const auto ux = f.u(x + h, y), uxm = f.u(x - h, y), uy = f.u(x, y + h), uym = f.u(x, y - h);
            const double exx = (ux[0] - uxm[0]) / (2 * h), eyy = (uy[1] - uym[1]) / (2 * h),
                         gxy = (uy[0] - uym[0]) / (2 * h) + (ux[1] - uxm[1]) / (2 * h);
            const auto s = f.sigma(x, y);
            const double want_xx = (s[0] - kNu * (s[1] + s[3])) / kE, want_yy = (s[1] - kNu * (s[0] + s[3])) / kE,
                         want_zz = (s[3] - kNu * (s[0] + s[1])) / kE;
            const double scale = 1e-7 * std::fabs(s[0]) / kE + 1e-12;
            EXPECT_NEAR(exx, want_xx, scale) << f.name;
            EXPECT_NEAR(eyy, want_yy, scale) << f.name;
            EXPECT_NEAR(gxy, s[2] / kG, scale) << f.name;
            // Plane stress: sigma_zz 0 (its strain has no displacement here).
            if (f.inat == 3)
                EXPECT_EQ(s[3], 0.0) << f.name;
            else
                EXPECT_NEAR(f.inat == 2 ? f.u(x, y)[0] / x : 0.0, want_zz, scale) << f.name;
        }
    }
}

std::vector<EffectivityCase> effectivity_cases() {
    std::vector<EffectivityCase> out;
    for (Kind k : {Kind::T3, Kind::Q4, Kind::T6, Kind::Q8, Kind::H8, Kind::H20, Kind::P6, Kind::P15, Kind::T4, Kind::T10}) {
        out.push_back({k, false});
        if (quadratic(k)) out.push_back({k, true});
    }
    return out;
}

// Every case on the cantilever and Kirsch's plate in plane strain, the
// plane shapes also on the cantilever in plane stress and on the cylinder
// in axisymmetry.
std::vector<std::tuple<EffectivityCase, int>> effectivity_runs() {
    std::vector<std::tuple<EffectivityCase, int>> out;
    for (const EffectivityCase &c : effectivity_cases())
        for (int which = 0; which < (solid(c.kind) ? 2 : 4); ++which) out.emplace_back(c, which);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Elements, Effectivity,
                         ::testing::ValuesIn(effectivity_runs()),
                         [](const auto &info) {
                             const EffectivityCase &c = std::get<0>(info.param);
                             const int which = std::get<1>(info.param);
                             const std::string problem = which == 0   ? "Cantilever"
                                                         : which == 1 ? "Kirsch"
                                                         : which == 2 ? "PlaneStressCantilever"
                                                                      : "AxisymmetricCylinder";
                             return std::string(type_of(c.kind)) + (c.full_rules ? "FullRules" : "") + problem;
                         });

// Every element type under a uniform state on a mesh of skewed cells (the
// rules of the module then integrate the element matrices exactly, so that
// the linear plane-strain field on the boundary is the solution): the
// uniform stresses in every element, at every point of the norm's rule
// too, and no error anywhere.
class ConstantState : public ::testing::TestWithParam<EffectivityCase> {};

TEST_P(ConstantState, GivesNoError) {
    const EffectivityCase &c = GetParam();
    const Field uniform{"Uniform",
                        [](double x, double y) {
                            return std::array<double, 2>{1e-3 * x + 2e-4 * y, -3e-4 * x + 5e-4 * y};
                        },
                        [](double, double) { return std::array<double, 4>{}; }};
    GridMesh g(c.kind, 3, 3,
               [](double s, double t) { return std::array<double, 2>{3 * s + 0.6 * t, 3 * t + 0.3 * s}; },
               0.5);
    g.prescribe(uniform);
    const std::string solver = solid(c.kind) ? "MUL\n1 0\n" : "";
    const Study study = run_voran(g.m.data(solver + (c.full_rules ? "ITG\n1\nITC\n1\nEST\n1\n" : "EST\n1\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Dataset> est = datasets(study, solid(c.kind) ? "3D Error estimator ZZ2" : "2D Error estimator ZZ2");
    ASSERT_EQ(est.size(), 1u);
    ASSERT_EQ(est[0].elements, int(g.m.elements.size()));
    // The energy of the uniform state over a cell of the mesh (about 1 x 1,
    // 0.5 thick for the solids).
    const double exx = 1e-3, eyy = 5e-4, gxy = -1e-4;
    const double l = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double w = density({(l + 2 * mu) * exx + l * eyy, l * exx + (l + 2 * mu) * eyy, mu * gxy, l * (exx + eyy)});
    const double norm = std::sqrt(w * (solid(c.kind) ? 0.5 : 1.0));
    for (double v : est[0].values) EXPECT_LT(std::abs(v), 1e-8 * norm);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Elements, ConstantState, ::testing::ValuesIn(effectivity_cases()), [](const auto &info) {
    return std::string(type_of(info.param.kind)) + (info.param.full_rules ? "FullRules" : "");
});

// The plane shapes whose norm's points are not the module's, in
// axisymmetry (u_r = 1e-3 r, u_z = 5e-4 z: ring, hoop and axial strains
// uniform) and in plane stress (the linear field): no error either.
TEST(ConstantState, AxisymmetryAndPlaneStressGiveNoError) {
    for (const Kind kind : {Kind::T6, Kind::Q8})
        for (const int inat : {2, 3}) {
            SCOPED_TRACE(std::string(type_of(kind)) + " kind " + std::to_string(inat));
            const Field linear{"Linear",
                               [inat](double x, double y) {
                                   return inat == 2 ? std::array<double, 2>{1e-3 * x, 5e-4 * y}
                                                    : std::array<double, 2>{1e-3 * x + 2e-4 * y, -3e-4 * x + 5e-4 * y};
                               },
                               [](double, double) { return std::array<double, 4>{}; }};
            GridMesh g(kind, 3, 3, [](double s, double t) { return std::array<double, 2>{1 + 3 * s + 0.6 * t, 3 * t + 0.3 * s}; },
                       0.5);
            g.prescribe(linear);
            g.m.materials = {"1 " + std::to_string(inat) + " 0. " + real(kE) + " " + real(kNu) +
                             (inat == 3 ? " 1." : "")};
            const Study study = run_voran(g.m.data("EST\n1\n"));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<Dataset> est = datasets(study, "2D Error estimator ZZ2");
            ASSERT_EQ(est.size(), 1u);
            double largest = 0.0;
            for (double v : est[0].values) largest = std::max(largest, std::abs(v));
            // Against the energy of stresses of some E 1e-3 over a cell.
            EXPECT_LT(largest, 1e-8 * std::sqrt(kE * 1e-6));
            keep_on_failure(study);
        }
}

// The estimate of the last increment is that of its state, however the
// module reached it: Kirsch's plate of MBQ8 (the default rules, whose norm
// takes the displacements) with its boundary displacements prescribed in
// one increment and in three.
TEST(EffectivityIncrements, TheLastStateGivesTheEstimate) {
    std::vector<std::vector<double>> estimates;
    std::vector<std::map<int, std::vector<double>>> states;
    for (const std::string &increments : {std::string("1 20 1e-8\n1\n1.\n"), std::string("3 20 1e-8\n1\n0.25 0.6 1.\n")}) {
        const Problem problem = kirsch();
        GridMesh g(Kind::Q8, 2 * problem.nx, 2 * problem.ny, problem.map, 0.25);
        g.prescribe(problem.field);
        g.m.print = "IMPR\n2 0\n";
        g.m.increments = increments;
        const Study study = run_voran(g.m.data("EST\n1\n"));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        states.push_back(displacements(study.read("etude_calc.list"), 2));
        const std::vector<Dataset> est = datasets(study, "2D Error estimator ZZ2");
        ASSERT_EQ(est.size(), 1u);
        estimates.push_back(est[0].values);
        keep_on_failure(study);
    }
    ASSERT_EQ(states[0].size(), states[1].size());
    for (const auto &[node, u] : states[0])
        for (size_t d = 0; d < 2; ++d) EXPECT_NEAR(states[1].at(node)[d], u[d], 1e-9) << node;
    ASSERT_EQ(estimates[0].size(), estimates[1].size());
    double largest = 0.0;
    for (double v : estimates[0]) largest = std::max(largest, v);
    ASSERT_GT(largest, 0.0);
    for (size_t k = 0; k < estimates[0].size(); ++k) EXPECT_NEAR(estimates[1][k], estimates[0][k], 1e-5 * largest) << k;
}

// Initial stresses that the module's points hold besides the elastic ones
// of the displacements: a block fixed on its boundary under the geostatic
// stresses of its weight (vertical stress gamma (z - top), the horizontal
// ones half of it), which the weight balances, so that nothing moves.  The
// stresses are those of the state, linear in the depth, which the
// recovery and the norm's points alike take exactly: no error anywhere,
// the norm's points reduced or not.
class InitialStresses : public ::testing::TestWithParam<Kind> {};

TEST_P(InitialStresses, GeostaticStateGivesNoError) {
    const Kind kind = GetParam();
    const double gamma = 20.0, thick = 0.5, top = solid(kind) ? 2 * thick : 3.0;
    GridMesh g(kind, 3, 3, [](double s, double t) { return std::array<double, 2>{3 * s, 3 * t}; }, thick);
    g.prescribe({"Still", [](double, double) { return std::array<double, 2>{}; },
                 [](double, double) { return std::array<double, 4>{}; }});
    g.m.materials = {solid(kind) ? "1 " + real(gamma) + " " + real(kE) + " " + real(kNu)
                                 : "1 1 " + real(gamma) + " " + real(kE) + " " + real(kNu)};
    g.m.loads = "CHAR\n1\nSIG\n0 1\n3\n1\n" + real(top) + " " + real(gamma) + " 0.5 0.5\n0\nPOI\n";
    const std::string solver = solid(kind) ? "MUL\n1 0\n" : "";
    const Study study = run_voran(g.m.data(solver + "EST\n1\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Dataset> est = datasets(study, solid(kind) ? "3D Error estimator ZZ2" : "2D Error estimator ZZ2");
    ASSERT_EQ(est.size(), 1u);
    // The energy of the deepest stresses over a cell.
    const double sv = gamma * top;
    const double norm = std::sqrt(density({0.5 * sv, solid(kind) ? 0.5 * sv : sv, 0.0, solid(kind) ? sv : 0.5 * sv}) *
                                  (solid(kind) ? thick : 1.0));
    ASSERT_GT(norm, 0.0);
    for (double v : est[0].values) EXPECT_LT(std::abs(v), 1e-6 * norm);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Elements, InitialStresses, ::testing::Values(Kind::T6, Kind::Q8, Kind::H20, Kind::T10),
                         [](const auto &info) { return std::string(type_of(info.param)); });

} // namespace
} // namespace voran::whole
