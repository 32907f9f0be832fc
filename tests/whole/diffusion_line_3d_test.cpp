// Steady diffusion through module LINE on family-22 meshes, against known
// answers: seepage down a two-layer soil column (DTH20, Darcy), radial
// conduction through a 30-degree sector of a cylinder wall (DTH20), and
// radial conduction outside a sphere of temperature 1 (an octant: DTH20 to
// r = 2, infinite elements DTIH16 of the 1/r decay beyond), T = 1/r.
// Full-precision potentials come from the CHO file.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using Point = std::array<double, 3>;
// A map of the parametric cube [0, 1]^3 into space.
using Map = std::function<Point(double, double, double)>;

// Reference positions of the 20-node hexahedron: corners, then the edge
// nodes.
constexpr double kH20[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1},
                                {1, 1, 1},    {-1, 1, 1},  {0, -1, -1}, {1, 0, -1}, {0, 1, -1},  {-1, 0, -1},
                                {-1, -1, 0},  {1, -1, 0},  {1, 1, 0},   {-1, 1, 0}, {0, -1, 1},  {1, 0, 1},
                                {0, 1, 1},    {-1, 0, 1}};
// In-plane positions of the 8 nodes of a face (corners, then mid-sides).
constexpr double kQ8[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};

double dot(const Point &a, const Point &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point minus(const Point &a, const Point &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point &a, const Point &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Nodes shared by position; elements oriented so that their Jacobian is
// positive.
struct Mesh {
    std::vector<Point> nodes;
    std::map<std::array<long long, 3>, int> at;
    std::vector<MeshElement> elements;

    int add(const Point &x) {
        std::array<long long, 3> key{};
        for (int d = 0; d < 3; ++d) key[size_t(d)] = std::llround(x[size_t(d)] * 1e8);
        const auto [it, fresh] = at.emplace(key, int(nodes.size()) + 1);
        if (fresh) nodes.push_back(x);
        return it->second;
    }

    // nx x ny x nz 20-node hexahedra over the parametric cube.
    void block(int nx, int ny, int nz, const Map &map, int group) {
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const auto position = [&](double xi, double eta, double zeta, double flip) {
                        return map((i + (1 + flip * xi) / 2) / nx, (j + (1 + eta) / 2) / ny, (k + (1 + zeta) / 2) / nz);
                    };
                    // Corners 1, 2, 4, 5 must make a right-handed frame.
                    const Point o = position(-1, -1, -1, 1);
                    const double turn = dot(cross(minus(position(1, -1, -1, 1), o), minus(position(-1, 1, -1, 1), o)),
                                            minus(position(-1, -1, 1, 1), o));
                    const double flip = turn > 0 ? 1.0 : -1.0;
                    MeshElement e{{}, "DTH20", group};
                    for (const auto &r : kH20) e.nodes.push_back(add(position(r[0], r[1], r[2], flip)));
                    elements.push_back(e);
                }
    }

    // Infinite elements on the face w = 1 of the parametric square grid of
    // map (nx x ny cells): level -1 on the face, level 0 at twice the
    // distance from the origin, the pole.
    void infinite_layer(int nx, int ny, const std::function<Point(double, double)> &face, int group) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const auto position = [&](double xi, double eta, double flip) {
                    return face((i + (1 + flip * xi) / 2) / nx, (j + (1 + eta) / 2) / ny);
                };
                const Point o = position(-1, -1, 1);
                const double turn =
                    dot(cross(minus(position(1, -1, 1), o), minus(position(-1, 1, 1), o)), o); // outwards: o itself
                const double flip = turn > 0 ? 1.0 : -1.0;
                MeshElement e{{}, "DTIH16", group};
                for (int block = 0; block < 4; ++block)
                    for (int r = 0; r < 4; ++r) {
                        const double *q = kQ8[(block < 2 ? 0 : 4) + r];
                        Point x = position(q[0], q[1], flip);
                        if (block % 2 == 1)
                            for (double &c : x) c *= 2.0;
                        e.nodes.push_back(add(x));
                    }
                elements.push_back(e);
            }
    }

    std::vector<int> nodes_where(const std::function<bool(const Point &)> &on) const {
        std::vector<int> out;
        for (size_t k = 0; k < nodes.size(); ++k)
            if (on(nodes[k])) out.push_back(int(k) + 1);
        return out;
    }
};

std::string model_data(const Mesh &m, const std::vector<std::string> &group_records, const Prescribed &prescribed) {
    return model_records(m.nodes, 3, m.elements, group_records, prescribed);
}

const std::string &kLine = kLineWithPotentials;

// ------------------------------------------------------------ soil column

// The column of the 2D case in 3D: k1 = 1e-5 over 2 m (top, y from 3 to 5)
// on k2 = 1e-6 over 3 m, heads 10 at the top and 4 at the base: q = 6 /
// (2/k1 + 3/k2) = 1.875e-6 downwards, h(3) = 9.625.
TEST(DiffusionLine3d, SeepageDownATwoLayerColumn) {
    Mesh m;
    const Map column = [](double s, double t, double w) { return Point{s, 3.0 * t, w}; };
    const Map top = [](double s, double t, double w) { return Point{s, 3.0 + 2.0 * t, w}; };
    m.block(2, 6, 1, column, 2);
    m.block(2, 4, 1, top, 1);
    const auto upper = m.nodes_where([](const Point &x) { return std::fabs(x[1] - 5.0) < 1e-12; });
    const auto base = m.nodes_where([](const Point &x) { return std::fabs(x[1]) < 1e-12; });
    const Study study = run_voran("EXEC\n" +
                                  model_data(m, {"2 1.E-5 1.E-5 1.E-5 0. 0. 0. 1.E-3", "2 1.E-6 1.E-6 1.E-6 0. 0. 0. 1.E-3"},
                                             {{upper, 10.0}, {base, 4.0}}) +
                                  kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(h.size(), m.nodes.size());
    const double q = 1.875e-6;
    for (size_t k = 0; k < m.nodes.size(); ++k) {
        const double y = m.nodes[k][1];
        const double exact = y <= 3.0 ? 4.0 + q * y / 1e-6 : 9.625 + q * (y - 3.0) / 1e-5;
        EXPECT_NEAR(h[k], exact, 1e-9 * exact) << "y = " << y;
    }
    // Every node of every element carries the Darcy velocity (0, -q, 0) and
    // the gradient of its layer (4-byte reals in the results file).
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.sets.size(), 1u);
    for (int g : {1, 2}) {
        const Rsv4Block *grad = file.sets[0].find("ElementsByGroup", g, "3D Hydraulic Head gradients");
        const Rsv4Block *vel = file.sets[0].find("ElementsByGroup", g, "3D Hydraulic Head velocities");
        ASSERT_NE(grad, nullptr) << g;
        ASSERT_NE(vel, nullptr) << g;
        const int values = vel->count() * 20 * 3;
        ASSERT_GE(int(vel->values.size()), values);
        const double gy = g == 1 ? q / 1e-5 : q / 1e-6;
        for (int i = 0; i < values; i += 3) {
            EXPECT_NEAR(vel->values[size_t(i)], 0.0, 1e-15);
            EXPECT_NEAR(vel->values[size_t(i + 1)], -q, 2e-7 * q) << g << ' ' << i;
            EXPECT_NEAR(vel->values[size_t(i + 2)], 0.0, 1e-15);
            EXPECT_NEAR(grad->values[size_t(i + 1)], gy, 2e-7 * gy) << g << ' ' << i;
        }
    }
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("THREE-DIMENSIONAL FLOW ELEMENTS"), std::string::npos);
    EXPECT_NE(listing.find("GRADIENT VALUES AT NODES"), std::string::npos);
    keep_on_failure(study);
}

// ------------------------------------------------------------ cylinder wall

// A 30-degree sector of the wall of the 2D case, r from 1 (T = 100) to 2
// (T = 0), its radial faces insulated: T(r) = 100 (1 - ln r / ln 2).
TEST(DiffusionLine3d, RadialConductionThroughASectorOfACylinderWall) {
    Mesh m;
    const double sector = std::numbers::pi / 6.0;
    m.block(8, 2, 1, [&](double s, double t, double w) {
        const double r = 1.0 + s, theta = sector * t;
        return Point{r * std::cos(theta), r * std::sin(theta), 0.25 * w};
    }, 1);
    const auto radius = [](const Point &x) { return std::hypot(x[0], x[1]); };
    const auto inner = m.nodes_where([&](const Point &x) { return std::fabs(radius(x) - 1.0) < 1e-9; });
    const auto outer = m.nodes_where([&](const Point &x) { return std::fabs(radius(x) - 2.0) < 1e-9; });
    const Study study =
        run_voran("EXEC\n" + model_data(m, {"1 1. 1. 1. 0. 0. 0. 1."}, {{inner, 100.0}, {outer, 0.0}}) + kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), m.nodes.size());
    int at_middle = 0;
    for (size_t k = 0; k < m.nodes.size(); ++k) {
        const double r = radius(m.nodes[k]);
        EXPECT_NEAR(t[k], 100.0 * (1.0 - std::log(r) / std::log(2.0)), 0.05) << "r = " << r;
        if (std::fabs(r - 1.5) < 1e-9) {
            EXPECT_NEAR(t[k], 41.504, 0.05);
            ++at_middle;
        }
    }
    EXPECT_GT(at_middle, 0);
    keep_on_failure(study);
}

// ------------------------------------------------------------------ sphere

// T = 1 on the sphere r = 1; 20-node elements to r = 2, infinite elements
// of the 1/r decay beyond: T = 1/r, so T(2) = 0.5 and T(4) = 0.25 on the
// second level of the infinite elements.  The octant's three plane faces
// are planes of symmetry (insulated).
TEST(DiffusionLine3d, ConductionOutsideASphereTakesTheDecayOfTheInfiniteElements) {
    Mesh m;
    // Three patches of the octant's surface, each where one coordinate is
    // the largest: the directions (1, s, t), (t, 1, s), (s, t, 1).
    const std::array<std::function<Point(double, double)>, 3> patches = {
        [](double s, double t) { return Point{1.0, s, t}; }, [](double s, double t) { return Point{t, 1.0, s}; },
        [](double s, double t) { return Point{s, t, 1.0}; }};
    const auto on_sphere = [](const Point &d, double r) {
        const double n = std::sqrt(dot(d, d));
        return Point{r * d[0] / n, r * d[1] / n, r * d[2] / n};
    };
    for (const auto &patch : patches) {
        m.block(2, 2, 2, [&](double s, double t, double w) { return on_sphere(patch(s, t), 1.0 + w); }, 1);
        m.infinite_layer(2, 2, [&](double s, double t) { return on_sphere(patch(s, t), 2.0); }, 2);
    }
    const auto radius = [](const Point &x) { return std::sqrt(dot(x, x)); };
    const auto surface = m.nodes_where([&](const Point &x) { return std::fabs(radius(x) - 1.0) < 1e-9; });
    const Study study = run_voran("EXEC\n" +
                                  model_data(m, {"1 1. 1. 1. 0. 0. 0. 1.", "110 1. 1. 1. 0. 0. 0. 1."},
                                             {{surface, 1.0}}) +
                                  kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), m.nodes.size());
    int at_two = 0, at_four = 0;
    for (size_t k = 0; k < m.nodes.size(); ++k) {
        const double r = radius(m.nodes[k]);
        if (std::fabs(r - 2.0) < 1e-9) {
            EXPECT_NEAR(t[k], 0.5, 0.01) << k;
            ++at_two;
        } else if (std::fabs(r - 4.0) < 1e-9) {
            EXPECT_NEAR(t[k], 0.25, 0.01) << k;
            ++at_four;
        } else if (r > 1.0 + 1e-9) {
            EXPECT_NEAR(t[k], 1.0 / r, 0.01) << "r = " << r;
        }
    }
    // 49 nodes on each sphere: three patches of 21 sharing three curves of
    // five nodes that meet at one node.
    EXPECT_EQ(at_two, 49);
    EXPECT_EQ(at_four, 49);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("INFINITE ELEMENTS"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
