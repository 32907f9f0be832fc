// Whole DUVU runs with option EST on elastic plane-strain and solid meshes:
// the "Error estimator ZZ2" datasets read back by tabout vanish under a
// uniform stress (the patch test of MBQ4, MBT3, MBQ8 and MTH8), come one
// per group with the layout of the group's elements, stop on a group of
// another material model, and estimate the error of Lamé's thick cylinder
// with an index that approaches 1 as the mesh is refined.
#include "data_text.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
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
        return s + "0\n" + loads + "DUVU\n1\n1 20 1e-8\n1\n1.\n" + options + "STOP\n";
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

} // namespace
} // namespace voran::whole
