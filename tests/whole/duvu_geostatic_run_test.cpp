// Whole DUVU runs that start from a geostatic state: a two-layer column with
// its self weight and K0 initial stresses (load type SIG, option 3) stays
// where it is, its stresses are the weight of the soil above and K0 times
// it at every node, and a surface load then adds the oedometric increment;
// in plane strain and in 3D, under load control (also above 100), arc
// length and the strength-reduction search; the geostatic first stage of an
// excavation converges at once under methods 1, 2, 11 to 13, arc length and
// above 100 in kN and kPa as in N and Pa, and the excavation goes the same
// way in both; a footing under a prescribed settlement as well, on weighty
// and on weightless ground; the accelerated methods iterate through a
// growing ratio.
#include "box_mesh.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
                                           Variant{"SolidInitialStress", 3, 1}, Variant{"SolidTangent", 3, 2},
                                           Variant{"PlaneWholeIncrement", 2, 101}, Variant{"SolidWholeIncrement", 3, 101}),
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

// ------------------------------------------------------ a staged excavation

// Ground 10 m wide and 5 m deep (MBQ8 cells of 1 m, rollers at its sides,
// fixed at its base) with a pit 2 m wide and 2 m deep at its top left,
// Mohr-Coulomb soil (unit weight 20, E 2e4, nu 0.3, c 6, phi 30, psi 0 in
// kN and kPa, `unit` times these in N and Pa).  Case 1 is the ground before
// the excavation: its weight, its K0 field (SIG option 3, K0 0.5) and, on
// the pit's wall and floor, the pressure of the ground still in the pit,
// which balances it; case 2 takes that pressure away.
struct Pit {
    double unit;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;

    explicit Pit(double u) : unit(u) {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 10; ++i) {
                const double x = i, y = j;
                if (x < 2 && y >= 3) continue;
                const auto at = [&](double a, double b) { return add_point(nodes, {a, b, 0}); };
                cells.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1), at(x + 0.5, y),
                                 at(x + 1, y + 0.5), at(x + 0.5, y + 1), at(x, y + 0.5)});
            }
    }
    const Point &p(int n) const { return nodes[size_t(n - 1)]; }
    double gamma() const { return 20.0 * unit; }

    // The pit's faces, each listed so that its pressure pushes into the
    // ground, with the pressure of the ground inside times `sign`: the wall
    // K0 gamma depth (one value per face node), the floor gamma 2.
    std::string pit_pressures(double sign) const {
        std::ostringstream wall, values, floor;
        int nwall = 0, nfloor = 0;
        for (const auto &c : cells) {
            if (p(c[0])[0] == 2.0 && p(c[0])[1] >= 3.0) {
                wall << c[0] << ' ' << c[3] << ' ' << c[7] << '\n';
                for (int k : {c[0], c[3], c[7]}) values << real(sign * 0.5 * gamma() * (5.0 - p(k)[1])) << ' ';
                values << '\n';
                ++nwall;
            }
            if (p(c[3])[1] == 3.0 && p(c[3])[0] < 2.0) floor << c[3] << ' ' << c[2] << ' ' << c[6] << '\n', ++nfloor;
        }
        return "PNU\n" + std::to_string(nwall) + " 3\n" + wall.str() + values.str() + "PUR\n" +
               std::to_string(nfloor) + " 3\n" + floor.str() + real(sign * gamma() * 2.0) + "\n";
    }

    std::string data(int imet) const {
        std::ostringstream d;
        d << "EXEC\nCOOR\n1 0\n" << nodes.size() << " 2\n";
        for (const Point &q : nodes) d << real(q[0]) << ' ' << real(q[1]) << '\n';
        d << "ELEM\n1 0\n" << cells.size() << " 1\n";
        for (size_t e = 0; e <= cells.size(); ++e) d << 1 + 8 * e << '\n';
        for (const auto &c : cells) d << ints(c);
        for (size_t e = 0; e < cells.size(); ++e) d << "MBQ8\n";
        for (size_t e = 0; e < cells.size(); ++e) d << "1\n";
        d << "ground\n10 1 " << real(gamma()) << ' ' << real(2e4 * unit) << " 0.3 " << real(6.0 * unit)
          << " 30. 0.\n";
        std::vector<std::pair<int, int>> held;
        for (int n = 1; n <= int(nodes.size()); ++n) {
            if (p(n)[1] == 0.0) held.insert(held.end(), {{n, 1}, {n, 2}});
            else if (p(n)[0] == 0.0 || p(n)[0] == 10.0) held.push_back({n, 1});
        }
        d << supports(held) << "CHAR\n1\nSIG\n0 1\n3\n1\n5. " << real(gamma()) << " 0.5 0.5\n0\nPOI\n"
          << pit_pressures(1.0) << "CHAR\n1\n" << pit_pressures(-1.0) << "IMPR\n2 2\n";
        // The geostatic stage alone, then the excavation in three steps.
        d << "DUVU\n1\n4 200 1.E-5\n" << imet << "\n1 1 1 1 0 0.5 0.75 1\nSTOP\n";
        return d.str();
    }
};

// Every stored value of a block (stresses, displacements), set after set.
std::vector<double> stored_values(const Rsv4File &f, const std::string &title) {
    std::vector<double> out;
    for (const Rsv4Set *s : increments(f))
        for (const Rsv4Block &b : s->blocks)
            if (b.title() == title) out.insert(out.end(), b.values.begin(), b.values.end());
    return out;
}

class DuvuExcavation : public ::testing::TestWithParam<int> {};

TEST_P(DuvuExcavation, GeostaticStageConvergesAtOnceInAnyUnits) {
    const int imet = GetParam();
    std::vector<double> stresses[2], displacements[2];
    std::vector<int> first_iterations;
    for (int run = 0; run < 2; ++run) {
        const Pit pit(run == 0 ? 1.0 : 1000.0);
        SCOPED_TRACE(pit.unit);
        const Study study = run_voran(pit.data(imet));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<int> iterations = summary_iterations(study.read("etude_calc.list"));
        ASSERT_EQ(iterations.size(), 4u);
        EXPECT_EQ(iterations[0], 1);
        if (run == 0) first_iterations = iterations;
        EXPECT_EQ(iterations, first_iterations) << "the same iterations in both units";
        // The ground yields at the foot of the wall in the last step.
        if (imet != 2) {
            EXPECT_GT(iterations[3], 1);
        }
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        const std::vector<const Rsv4Set *> sets = increments(f);
        ASSERT_EQ(sets.size(), 4u);
        // The geostatic stage: the K0 field at every node of every element.
        const Rsv4Block *stress = sets[0]->find("ElementsByGroup", 1, "2D Stress tensor");
        ASSERT_NE(stress, nullptr);
        each_value(*stress, 4, [&](int c, double v, int e, int k) {
            const double depth = 5.0 - pit.p(pit.cells[size_t(e - 1)][size_t(k - 1)])[1];
            const double want[4] = {-0.5 * pit.gamma() * depth, -pit.gamma() * depth, 0.0, -0.5 * pit.gamma() * depth};
            EXPECT_NEAR(v, want[c], 1e-5 * pit.gamma() * 5.0) << "element " << e << " node " << k << " component " << c;
        });
        stresses[run] = stored_values(f, "2D Stress tensor");
        displacements[run] = stored_values(f, "2D Displacements");
        keep_on_failure(study);
    }
    // The same run in both units: stresses 1000 times larger, the same
    // displacements (to the 4-byte reals of the results file).
    ASSERT_EQ(stresses[1].size(), stresses[0].size());
    ASSERT_EQ(displacements[1].size(), displacements[0].size());
    ASSERT_FALSE(displacements[0].empty());
    double umax = 0.0;
    for (double u : displacements[0]) umax = std::max(umax, std::fabs(u));
    ASSERT_GT(umax, 0.0);
    for (size_t i = 0; i < stresses[0].size(); ++i)
        EXPECT_NEAR(stresses[1][i], 1000.0 * stresses[0][i], 1e-5 * 1000.0 * 100.0) << i;
    for (size_t i = 0; i < displacements[0].size(); ++i)
        EXPECT_NEAR(displacements[1][i], displacements[0][i], 1e-5 * umax) << i;
}

INSTANTIATE_TEST_SUITE_P(Methods, DuvuExcavation, ::testing::Values(1, 2, 11, 12, 13, 21, 101),
                         [](const auto &info) { return "Imet" + std::to_string(info.param); });

// The ground of Pit without its pit, its geostatic state as the first
// increment (weightless ground: nothing), then a footing 1 m wide at its
// top left pressed down by a prescribed settlement of 0.03 m in three
// increments (non-zero prescribed values without load).
struct SettledFooting {
    double unit;
    bool weight = true;
    double cohesion = 6.0; // in kPa
    int steps = 3;         // of the settlement
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;
    SettledFooting(double u, bool w) : unit(u), weight(w) {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 10; ++i) {
                const double x = i, y = j;
                const auto at = [&](double a, double b) { return add_point(nodes, {a, b, 0}); };
                cells.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1), at(x + 0.5, y),
                                 at(x + 1, y + 0.5), at(x + 0.5, y + 1), at(x, y + 0.5)});
            }
    }
    const Point &p(int n) const { return nodes[size_t(n - 1)]; }
    std::string data(int imet) const {
        std::ostringstream d;
        const double gamma = 20.0 * unit;
        d << "EXEC\nCOOR\n1 0\n" << nodes.size() << " 2\n";
        for (const Point &q : nodes) d << real(q[0]) << ' ' << real(q[1]) << '\n';
        d << "ELEM\n1 0\n" << cells.size() << " 1\n";
        for (size_t e = 0; e <= cells.size(); ++e) d << 1 + 8 * e << '\n';
        for (const auto &c : cells) d << ints(c);
        for (size_t e = 0; e < cells.size(); ++e) d << "MBQ8\n";
        for (size_t e = 0; e < cells.size(); ++e) d << "1\n";
        d << "ground\n10 1 " << real(weight ? gamma : 0.0) << ' ' << real(2e4 * unit) << " 0.3 " << real(cohesion * unit)
          << " 30. 0.\n";
        d << "COND\n1\nIMP\n";
        for (int n = 1; n <= int(nodes.size()); ++n) {
            if (p(n)[1] == 0.0) d << "2\n1 " << n << "\n1\n0.\n2\n1 " << n << "\n2\n0.\n";
            else if (p(n)[0] == 0.0 || p(n)[0] == 10.0) d << "2\n1 " << n << "\n1\n0.\n";
            if (p(n)[1] == 5.0 && p(n)[0] <= 1.0) d << "2\n1 " << n << "\n2\n-0.03\n";
        }
        d << "0\n";
        if (weight) d << "CHAR\n1\nSIG\n0 1\n3\n1\n5. " << real(gamma) << " 0.5 0.5\n0\nPOI\n";
        // The weight in every increment; the settlement in equal steps.
        d << "IMPR\n2 2\nDUVU\n1\n" << steps + 1 << " 400 1.E-5\n" << imet << "\n";
        for (int k = 0; weight && k <= steps; ++k) d << "1 ";
        if (weight) d << '\n';
        d.precision(15);
        for (int k = 0; k <= steps; ++k) d << (k == steps ? 1.0 : double(k) / steps) << (k == steps ? "\n" : " ");
        d << "STOP\n";
        return d.str();
    }
};

struct Footed {
    int imet;
    bool weight;
};

// The settlement's end of the footing that yields under method `imet`
// against the initial-stress method's, with the settlement in 3 and in 12
// steps: the largest gap of the displacements.
std::vector<double> gaps_to_the_initial_stress_method(int imet, bool weight) {
    std::vector<double> gap;
    for (int steps : {3, 12}) {
        SCOPED_TRACE(steps);
        std::vector<double> displacements[2];
        const int methods[2] = {1, imet};
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(methods[run]);
            SettledFooting footing(1.0, weight);
            footing.steps = steps;
            const Study study = run_voran(footing.data(methods[run]));
            EXPECT_EQ(study.exit_status, 0) << study.screen;
            if (study.exit_status != 0) return {};
            displacements[run] = stored_values(read_rsv4(study.read("etude_calc.rsv4")), "2D Displacements");
            keep_on_failure(study);
        }
        EXPECT_EQ(displacements[1].size(), displacements[0].size());
        if (displacements[1].size() != displacements[0].size()) return {};
        const size_t per_set = displacements[0].size() / size_t(steps + 1);
        double g = 0.0;
        for (size_t i = displacements[0].size() - per_set; i < displacements[0].size(); ++i)
            g = std::max(g, std::fabs(displacements[1][i] - displacements[0][i]));
        gap.push_back(g);
    }
    return gap;
}


class DuvuSettledFooting : public ::testing::TestWithParam<Footed> {};

// In N and Pa as in kN and kPa: the same iterations, stresses 1000 times
// larger and the same displacements.
TEST_P(DuvuSettledFooting, GoesAsInOtherUnits) {
    const Footed c = GetParam();
    std::vector<double> stresses[2], displacements[2];
    std::vector<int> iterations[2];
    for (int run = 0; run < 2; ++run) {
        const SettledFooting footing(run == 0 ? 1.0 : 1000.0, c.weight);
        SCOPED_TRACE(footing.unit);
        const Study study = run_voran(footing.data(c.imet));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        iterations[run] = summary_iterations(study.read("etude_calc.list"));
        ASSERT_EQ(iterations[run].size(), 4u);
        EXPECT_EQ(iterations[run][0], 1);
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        stresses[run] = stored_values(f, "2D Stress tensor");
        displacements[run] = stored_values(f, "2D Displacements");
        keep_on_failure(study);
    }
    EXPECT_EQ(iterations[1], iterations[0]);
    ASSERT_EQ(stresses[1].size(), stresses[0].size());
    ASSERT_EQ(displacements[1].size(), displacements[0].size());
    for (size_t i = 0; i < stresses[0].size(); ++i)
        EXPECT_NEAR(stresses[1][i], 1000.0 * stresses[0][i], 1e-5 * 1000.0 * 100.0) << i;
    for (size_t i = 0; i < displacements[0].size(); ++i)
        EXPECT_NEAR(displacements[1][i], displacements[0][i], 1e-5 * 0.03) << i;
}

INSTANTIATE_TEST_SUITE_P(Methods, DuvuSettledFooting,
                         ::testing::Values(Footed{1, true}, Footed{11, true}, Footed{21, true}, Footed{1, false},
                                           Footed{101, false}, Footed{101, true}),
                         [](const auto &info) {
                             return "Imet" + std::to_string(info.param.imet) + (info.param.weight ? "" : "Weightless");
                         });

// The accelerated methods on the footing that yields: where the
// initial-stress method needs many iterations they need more than two (at
// the second every ratio has grown from the zeros of the first, which is
// no convergence), and they reach its answer as the increments shrink.
class DuvuFootingAccelerated : public ::testing::TestWithParam<Footed> {};

TEST_P(DuvuFootingAccelerated, IterateThroughAGrowingRatio) {
    const Footed c = GetParam();
    std::vector<int> iterations[2];
    const int methods[2] = {1, c.imet};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(methods[run]);
        const SettledFooting footing(1.0, c.weight);
        const Study study = run_voran(footing.data(methods[run]));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        iterations[run] = summary_iterations(study.read("etude_calc.list"));
        ASSERT_EQ(iterations[run].size(), 4u);
        keep_on_failure(study);
    }
    ASSERT_GT(iterations[0][3], 5) << "the last increments yield";
    for (size_t i = 1; i < 4; ++i) {
        if (iterations[0][i] > 2) {
            EXPECT_GT(iterations[1][i], 5) << "increment " << i + 1;
        }
    }
    // The two integrate the plastic flow of an increment along different
    // paths: they meet as the increments shrink.
    const std::vector<double> gap = gaps_to_the_initial_stress_method(c.imet, c.weight);
    ASSERT_EQ(gap.size(), 2u);
    EXPECT_LT(gap[1], 0.75 * gap[0]);
    EXPECT_LT(gap[1], 0.01 * 0.03) << "within 1 % of the settlement in 12 steps";
}

INSTANTIATE_TEST_SUITE_P(Methods, DuvuFootingAccelerated,
                         ::testing::Values(Footed{12, true}, Footed{13, true}, Footed{12, false}, Footed{13, false}),
                         [](const auto &info) {
                             return "Imet" + std::to_string(info.param.imet) + (info.param.weight ? "" : "Weightless");
                         });

// Above 100 the residual of the whole increment starts from the stresses
// of the increment's start (the geostatic ones in the first) and takes the
// whole increment's prescribed values at every iteration: on weighty
// ground kept elastic the footing's settlement gives the answer of the
// initial-stress method (of the linear problem, whatever the method); on
// ground that yields every increment converges, moves the stresses and
// meets that method's answer as the increments shrink.
TEST(DuvuFootingWholeIncrement, StartsFromTheGeostaticStateWithItsSettlement) {
    for (double cohesion : {1.0e4, 6.0}) {
        SCOPED_TRACE(cohesion);
        std::vector<double> stresses[2], displacements[2];
        const int methods[2] = {1, 101};
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(methods[run]);
            SettledFooting footing(1.0, true);
            footing.cohesion = cohesion;
            const Study study = run_voran(footing.data(methods[run]));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<int> iterations = summary_iterations(study.read("etude_calc.list"));
            ASSERT_EQ(iterations.size(), 4u);
            EXPECT_EQ(iterations[0], 1) << "the geostatic increment is in balance";
            const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
            stresses[run] = stored_values(f, "2D Stress tensor");
            displacements[run] = stored_values(f, "2D Displacements");
            keep_on_failure(study);
        }
        ASSERT_EQ(stresses[1].size(), stresses[0].size());
        ASSERT_EQ(displacements[1].size(), displacements[0].size());
        const size_t per_set = stresses[0].size() / 4;
        double smax = 0.0, moved = 0.0;
        for (double v : stresses[0]) smax = std::max(smax, std::fabs(v));
        for (size_t i = 0; i < per_set; ++i) moved = std::max(moved, std::fabs(stresses[1][3 * per_set + i] - stresses[1][i]));
        EXPECT_GT(moved, 0.1 * smax) << "the settlement moves the stresses";
        if (cohesion < 100.0) {
            // The methods meet as the increments shrink.
            const std::vector<double> gap = gaps_to_the_initial_stress_method(101, true);
            ASSERT_EQ(gap.size(), 2u);
            EXPECT_LT(gap[1], 0.75 * gap[0]);
            EXPECT_LT(gap[1], 0.01 * 0.03) << "within 1 % of the settlement in 12 steps";
            continue;
        }
        for (size_t i = 0; i < stresses[0].size(); ++i) EXPECT_NEAR(stresses[1][i], stresses[0][i], 1e-4 * smax) << i;
        for (size_t i = 0; i < displacements[0].size(); ++i)
            EXPECT_NEAR(displacements[1][i], displacements[0][i], 1e-5 * 0.03) << i;
    }
}

} // namespace
} // namespace voran::whole
