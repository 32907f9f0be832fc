// Whole DUVU runs that start from a geostatic state: a two-layer column with
// its self weight and K0 initial stresses (load type SIG, option 3) stays
// where it is, its stresses are the weight of the soil above and K0 times
// it at every node, and a surface load then adds the oedometric increment;
// in plane strain and in 3D, under load control, arc length and the
// strength-reduction search.
#include "box_mesh.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 1.0e4, kNu = 0.25, kQ = 10.0;

// A column of 2 x 4 cells in plane strain (1 x 1 x 4 in 3D), 4 high, on
// rollers at its sides and fixed at its base: group 1 (below 2) of unit
// weight 20 and K0 0.5, group 2 of 18 and 0.6; Mohr-Coulomb soil with a
// cohesion that keeps it elastic.  Case 1 the geostatic state, case 2 a
// pressure kQ on the top.
struct GeostaticColumn {
    int ndim;
    BoxMesh mesh;
    explicit GeostaticColumn(int dim)
        : ndim(dim),
          mesh(dim == 2 ? BoxMesh({2.0, 4.0, 0.0}, {2, 4, 1}, 2, [](const Point &p) { return p[1] < 2 ? 1 : 2; })
                        : BoxMesh({1.0, 1.0, 4.0}, {1, 1, 4}, 3, [](const Point &p) { return p[2] < 2 ? 1 : 2; })) {}
    double height(int n) const { return mesh.nodes[size_t(n - 1)][size_t(ndim - 1)]; }

    std::string data(const std::string &material_tail, const std::string &duvu) const {
        const std::string head = ndim == 2 ? "10 1 " : "10 ";
        std::vector<std::pair<int, int>> held;
        const double width = ndim == 2 ? 2.0 : 1.0;
        for (int n = 1; n <= mesh.nnt(); ++n) {
            const Point &p = mesh.nodes[size_t(n - 1)];
            if (height(n) == 0.0) {
                for (int k = 1; k <= ndim; ++k) held.push_back({n, k});
                continue;
            }
            for (int k = 1; k < ndim; ++k)
                if (p[size_t(k - 1)] == 0.0 || p[size_t(k - 1)] == width) held.push_back({n, k});
        }
        std::ostringstream faces;
        int nfaces = 0;
        for (const auto &c : mesh.cells) {
            if (ndim == 2 && height(c[2]) == 4.0) {
                faces << c[3] << ' ' << c[2] << ' ' << c[6] << ' ';
                ++nfaces;
            } else if (ndim == 3 && height(c[4]) == 4.0) {
                faces << c[4] << ' ' << c[7] << ' ' << c[6] << ' ' << c[5] << ' ';
                ++nfaces;
            }
        }
        const std::string geostatic = "SIG\n0 1\n3\n2\n2. 20. 0.5 0.5 4. 18. 0.6 0.6\n0\n";
        return "EXEC\n" +
               model_data(mesh, {head + "20. 1.E4 0.25 " + material_tail, head + "18. 1.E4 0.25 " + material_tail}) +
               supports(held) + "CHAR\n1\n" + geostatic + "POI\nCHAR\n1\nPUR\n" + std::to_string(nfaces) + " " +
               (ndim == 2 ? "3" : "4") + "\n" + faces.str() + "\n" + real(kQ) + "\nIMPR\n2 2\n" + duvu + "STOP\n";
    }

    // The stresses of every node of every element in a stored increment:
    // the K0 field plus `load` times the oedometric increment of kQ.
    void expect_stresses(const Rsv4Set &set, double load) const {
        const int ncomp = ndim == 2 ? 4 : 6;
        const double dv = -load * kQ, dh = dv * kNu / (1 - kNu);
        for (int g = 1; g <= 2; ++g) {
            const Rsv4Block *s = set.find("ElementsByGroup", g, ndim == 2 ? "2D Stress tensor" : "3D Stress tensor");
            ASSERT_NE(s, nullptr) << "group " << g;
            ASSERT_EQ(s->head.ktab(6), 8) << "values at the nodes";
            std::vector<int> elements;
            for (size_t e = 0; e < mesh.groups.size(); ++e)
                if (mesh.groups[e] == g) elements.push_back(int(e));
            each_value(*s, ncomp, [&](int c, double v, int e, int p) {
                const int node = mesh.cells[size_t(elements[size_t(e - 1)])][size_t(p - 1)];
                const double z = height(node);
                const double sv = -(g == 1 ? 20.0 * (2.0 - z) + 36.0 : 18.0 * (4.0 - z));
                const double k0 = g == 1 ? 0.5 : 0.6;
                double want = 0.0;
                if (ndim == 2) {
                    const double w[4] = {k0 * sv + dh, sv + dv, 0.0, k0 * sv + dh};
                    want = w[c];
                } else {
                    const double w[6] = {k0 * sv + dh, k0 * sv + dh, sv + dv, 0.0, 0.0, 0.0};
                    want = w[c];
                }
                EXPECT_NEAR(v, want, 2e-3) << "set " << set.number() << " group " << g << " element " << e
                                           << " node " << node << " component " << c + 1;
            });
        }
    }

    // The vertical displacements of a stored increment: the oedometric
    // settlement of `load` times kQ, z load kQ / M below the top.
    void expect_displacements(const Rsv4Set &set, double load) const {
        const double m = kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu));
        for (int g = 1; g <= 2; ++g) {
            const Rsv4Block *u = set.find("NodesByGroup", g, ndim == 2 ? "2D Displacements" : "3D Displacements");
            ASSERT_NE(u, nullptr) << "group " << g;
            // The group's nodes in increasing order.
            std::set<int> nodes;
            for (size_t e = 0; e < mesh.cells.size(); ++e)
                if (mesh.groups[e] == g) nodes.insert(mesh.cells[e].begin(), mesh.cells[e].end());
            ASSERT_EQ(u->count(), int(nodes.size()));
            int rank = 0;
            for (int n : nodes) {
                for (int k = 1; k <= ndim; ++k) {
                    const double want = k == ndim ? -load * kQ * height(n) / m : 0.0;
                    EXPECT_NEAR(u->values[size_t(rank * ndim + k - 1)], want, 1e-7)
                        << "set " << set.number() << " node " << n << " rank " << k;
                }
                ++rank;
            }
        }
    }
};

std::string duvu(int imet, const std::vector<double> &factors, const std::string &options = "") {
    std::ostringstream s;
    s.precision(17);
    s << "DUVU\n1\n" << factors.size() / 2 << " 50 1.E-8\n" << imet << "\n";
    for (double f : factors) s << f << ' ';
    s << '\n' << options;
    return s.str();
}

std::vector<const Rsv4Set *> increments(const Rsv4File &f) {
    std::vector<const Rsv4Set *> out;
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "Increment") out.push_back(&s);
    return out;
}

struct Variant {
    const char *name;
    int ndim, imet;
};

class DuvuGeostatic : public ::testing::TestWithParam<Variant> {};

// The geostatic case alone, then one and two times the surface load.
TEST_P(DuvuGeostatic, StaysInPlaceWithTheK0FieldThenTakesTheOedometricIncrements) {
    const Variant v = GetParam();
    const GeostaticColumn c(v.ndim);
    const Study study = run_voran(c.data("1000. 30. 30.", duvu(v.imet, {1, 1, 1, 0, 1, 2})));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    const std::vector<const Rsv4Set *> sets = increments(f);
    ASSERT_EQ(sets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        c.expect_displacements(*sets[size_t(i)], i);
        c.expect_stresses(*sets[size_t(i)], i);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Runs, DuvuGeostatic,
                         ::testing::Values(Variant{"PlaneInitialStress", 2, 1}, Variant{"PlaneTangent", 2, 2},
                                           Variant{"SolidInitialStress", 3, 1}, Variant{"SolidTangent", 3, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// Arc length: the geostatic case and the surface load together in the first
// increment, twice the load in the second.
TEST(DuvuGeostaticArcLength, ReachesTheK0FieldPlusTheOedometricIncrement) {
    const GeostaticColumn c(2);
    const Study study = run_voran(c.data("1000. 30. 30.", duvu(21, {1, 1, 1, 2})));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    const std::vector<const Rsv4Set *> sets = increments(f);
    ASSERT_EQ(sets.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        c.expect_displacements(*sets[size_t(i)], i + 1);
        c.expect_stresses(*sets[size_t(i)], i + 1);
    }
    keep_on_failure(study);
}

// The strength-reduction search restarts every step from the geostatic
// state: with strengths that stay far from failure over the whole interval
// every step converges, and the stored last step holds the K0 field plus
// the surface load.
TEST(DuvuGeostaticSafetyFactor, EveryStepRestartsFromTheK0Field) {
    const GeostaticColumn c(2);
    const Study study = run_voran(c.data("1000. 30. 30.", duvu(1, {1, 1}, "FSR\n0 1. 1.2 0.05\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    const std::vector<const Rsv4Set *> sets = increments(f);
    ASSERT_EQ(sets.size(), 1u);
    c.expect_displacements(*sets[0], 1);
    c.expect_stresses(*sets[0], 1);
    EXPECT_EQ(count(study.read("etude_calc.list"), "--> non convergence"), 0);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
