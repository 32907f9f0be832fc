// Whole DUVU runs on one element of a toolbox group with a damage law
// (linear isotropic elasticity, displacements imposed by increments)
// against the laws' closed forms: Oliver's law in plane stress and on a
// 20-node cube (the softening curve, the dissipated energy Gf/h, unloading
// along the secant, the same curve in other units), Mazars' law under
// uniaxial strain on a cube and an axisymmetric element (the stress and the
// damage written by option ECM, under IMET 1 and 2).
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

// One element of one toolbox group (ELEM at M = 0), conditions node by
// node: a zero value holds the degree of freedom, another is multiplied by
// the factor of the increment.
struct OneElement {
    int ndim = 2;
    std::string type;
    std::vector<std::array<double, 3>> x;
    std::string material;
    std::vector<std::tuple<int, int, double>> conditions; // node, rank, value
    std::string loads;                                     // module CHAR, when given

    std::string data(const std::string &duvu) const {
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(x.size()) + " " + std::to_string(ndim) + "\n";
        for (const auto &p : x) s += line_of(std::vector<double>(p.begin(), p.begin() + ndim));
        std::vector<int> nodes;
        for (size_t n = 1; n <= x.size(); ++n) nodes.push_back(int(n));
        s += "ELEM\n0 0\n1 1\n1 " + std::to_string(x.size() + 1) + "\n" + ints(nodes) + type + "\n1\ngroup\n" +
             material + "COND\n1\nIMP\n";
        for (const auto &[n, rank, v] : conditions)
            s += "2\n1 " + std::to_string(n) + "\n" + std::to_string(rank) + "\n" + real(v) + "\n";
        return s + "0\n" + loads + "IMPR\n2 2\n" + duvu + "STOP\n";
    }
    // The nodes whose coordinate c (0, 1, 2) is v.
    std::vector<int> face(int c, double v) const {
        std::vector<int> out;
        for (size_t n = 0; n < x.size(); ++n)
            if (std::fabs(x[n][size_t(c)] - v) < 1e-12) out.push_back(int(n) + 1);
        return out;
    }
    void hold(int c, double v, int rank, double value = 0.0) {
        for (int n : face(c, v)) conditions.emplace_back(n, rank, value);
    }
};

// The unit square MBQ4 (shifted by x0 along x).
OneElement square(double x0 = 0.0) {
    OneElement e;
    e.type = "MBQ4";
    e.x = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0 + 1, 1, 0}, {x0, 1, 0}};
    return e;
}

// The unit cube MTH8 or MTH20 (corners, then the mid-points of the edges).
OneElement cube(const std::string &type) {
    OneElement e;
    e.ndim = 3;
    e.type = type;
    e.x = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    if (type == "MTH20") {
        const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                  {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
        const auto corners = e.x;
        for (const auto &g : edges) {
            std::array<double, 3> m{};
            for (int k = 0; k < 3; ++k) m[size_t(k)] = (corners[size_t(g[0])][size_t(k)] + corners[size_t(g[1])][size_t(k)]) / 2;
            e.x.push_back(m);
        }
    }
    return e;
}

std::string duvu(const std::vector<double> &factors, int imet, const std::string &options = "") {
    return "DUVU\n1\n" + std::to_string(factors.size()) + " 50 1.E-6\n" + std::to_string(imet) + "\n" +
           line_of(factors) + options;
}

// Component c of the stress at point 1 of the element, increment by
// increment.
std::vector<double> stresses(const Study &study, int ndim, int c) {
    std::vector<double> out;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    for (const Rsv4Set &s : f.sets) {
        if (s.type() != "Increment") continue;
        const Rsv4Block *b = s.find("ElementsByGroup", 1, ndim == 3 ? "3D Stress tensor" : "2D Stress tensor");
        if (b == nullptr) continue;
        double v = std::nan("");
        each_value(*b, ndim == 3 ? 6 : 4, [&](int k, double x, int, int p) {
            if (k == c && p == 1) v = x;
        });
        out.push_back(v);
    }
    return out;
}

// Every value of the damage written at the nodes of the last increment.
std::vector<double> nodal_damage(const Study &study) {
    std::vector<double> out;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    if (f.sets.empty()) return out;
    const Rsv4Block *b = f.sets.back().find("ElementsByGroup", 1, "Isotropic damage variable");
    if (b == nullptr) return out;
    each_value(*b, 1, [&](int, double x, int, int) { out.push_back(x); });
    return out;
}

// Oliver's law with ft = 3, E = 30000, Gf = 4.5e-4 and h = 1: A = 1 and,
// beyond e0 = ft/E, s = ft exp(A (1 - E e/ft)); the area under the curve is
// Gf/h.
constexpr double kFt = 3.0, kE = 30000.0, kGf = 4.5e-4, kE0 = kFt / kE;
double softening(double e, double scale) {
    return e <= kE0 ? kE * scale * e : kFt * scale * std::exp(1.0 - e / kE0);
}

std::string oliver(const std::string &head, double scale) {
    return head + "RHO 0.\nELAS 0 " + real(kE * scale) + " 0.2\nENDO 7 " + real(kFt * scale) + " " +
           real(kGf * scale) + " " + real(30.0 * kFt * scale) + "\n";
}

// The unit square in plane stress (thickness 1) pulled along x.
OneElement pulled_square(double scale) {
    OneElement e = square();
    e.material = oliver("10000 3 1.\n", scale);
    e.hold(0, 0.0, 1);
    e.hold(1, 0.0, 2);
    e.hold(0, 1.0, 1, 1.0);
    return e;
}

// The trapezoidal sum of s de over the path.
double dissipated(const std::vector<double> &s, const std::vector<double> &e) {
    double w = 0.0;
    for (size_t i = 0; i < s.size(); ++i) w += (s[i] + (i ? s[i - 1] : 0.0)) / 2 * (e[i] - (i ? e[i - 1] : 0.0));
    return w;
}

TEST(ToolboxDamageRun, OliverSofteningOfAPlaneStressSquareInTwoUnitSystems) {
    std::vector<double> strains;
    for (int i = 1; i <= 200; ++i) strains.push_back(20 * kE0 * i / 200);
    for (double scale : {1.0, 1e6}) {
        SCOPED_TRACE(scale);
        const Study study = run_voran(pulled_square(scale).data(duvu(strains, 1)));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<double> s = stresses(study, 2, 0);
        ASSERT_EQ(s.size(), strains.size());
        for (size_t i = 0; i < s.size(); ++i)
            EXPECT_NEAR(s[i], softening(strains[i], scale), 0.01 * softening(strains[i], scale)) << i + 1;
        EXPECT_NEAR(dissipated(s, strains), kGf * scale, 0.01 * kGf * scale);
        keep_on_failure(study);
    }
}

TEST(ToolboxDamageRun, OliverUnloadingFollowsTheSecant) {
    std::vector<double> strains;
    for (int i = 1; i <= 30; ++i) strains.push_back(3 * kE0 * i / 30);
    for (int i = 1; i <= 6; ++i) strains.push_back(3 * kE0 * (6 - i) / 6);
    const Study study = run_voran(pulled_square(1.0).data(duvu(strains, 1)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> s = stresses(study, 2, 0);
    ASSERT_EQ(s.size(), strains.size());
    const double secant = softening(3 * kE0, 1.0) / (3 * kE0);
    for (size_t i = 30; i < s.size(); ++i) EXPECT_NEAR(s[i], secant * strains[i], 1e-3 * kFt) << i + 1;
    // Down to the rounding of the law's stress ratio (1e-5 at every update).
    EXPECT_NEAR(s.back(), 0.0, 1e-4 * softening(3 * kE0, 1.0));
    keep_on_failure(study);
}

// The 20-node cube has 27 points of total weight 8: its element size is its
// volume, h = 1, and the energy is Gf/h.
TEST(ToolboxDamageRun, OliverOnA20NodeCubeDissipatesGfOverItsSize) {
    OneElement e = cube("MTH20");
    e.material = oliver("10000\n", 1.0);
    e.hold(0, 0.0, 1);
    e.hold(1, 0.0, 2);
    e.hold(2, 0.0, 3);
    e.hold(0, 1.0, 1, 1.0);
    std::vector<double> strains;
    for (int i = 1; i <= 200; ++i) strains.push_back(20 * kE0 * i / 200);
    const Study study = run_voran(e.data(duvu(strains, 1)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> s = stresses(study, 3, 0);
    ASSERT_EQ(s.size(), strains.size());
    EXPECT_NEAR(dissipated(s, strains), kGf, 0.01 * kGf);
    keep_on_failure(study);
}

// A tetrahedron's one point has the weight 1/6: its element size is its
// volume (h = (1/6)^(1/3), not 1), whatever the count of its points.  Every
// node follows the field of uniaxial stress along x.
TEST(ToolboxDamageRun, OliverOnATetrahedronDissipatesGfOverTheCubeRootOfItsVolume) {
    OneElement e;
    e.ndim = 3;
    e.type = "MTT4";
    e.x = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    e.material = oliver("10000\n", 1.0);
    for (int n = 1; n <= 4; ++n) {
        const auto &p = e.x[size_t(n - 1)];
        e.conditions.emplace_back(n, 1, p[0]);
        e.conditions.emplace_back(n, 2, -0.2 * p[1]);
        e.conditions.emplace_back(n, 3, -0.2 * p[2]);
    }
    std::vector<double> strains;
    for (int i = 1; i <= 300; ++i) strains.push_back(30 * kE0 * i / 300);
    const Study study = run_voran(e.data(duvu(strains, 1)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> s = stresses(study, 3, 0);
    ASSERT_EQ(s.size(), strains.size());
    const double h = std::pow(1.0 / 6.0, 0.3333333432674408);
    EXPECT_NEAR(dissipated(s, strains), kGf / h, 0.01 * kGf / h);
    keep_on_failure(study);
}

// Mazars' law 1 (e0 = 1e-4, At = 0.8, Bt = 1e4) under uniaxial strain:
// s = (1 - d)(lambda + 2 mu) e with d = 0.605696 at 2 e0 and 0.945347 at
// 5 e0; the damage of option ECM at the nodes is d, also when the elastic
// law keeps its moduli as the first variables of the point (NELAS 5 with
// the exponent 0: constant moduli) and under IMET 2 (which DUVU turns
// into IMET 1 for a damaged group).
TEST(ToolboxDamageRun, MazarsUnderUniaxialStrainOnACubeAndAnAxisymmetricElement) {
    const double lambda = 30000.0 * 0.2 / (1.2 * 0.6), mu = 30000.0 / 2.4;
    const std::string linear = "ELAS 0 30000. 0.2\n", variables = "ELAS 5 30000. 0.2 1. 0. 0. 1.\n";
    struct Case {
        const char *name;
        int imet;
        bool axisymmetric;
        std::string elas;
    };
    for (const Case &t : {Case{"cube IMET 1", 1, false, linear}, Case{"cube IMET 2", 2, false, linear},
                          Case{"cube NELAS 5", 1, false, variables}, Case{"axisymmetric IMET 1", 1, true, linear}}) {
        SCOPED_TRACE(t.name);
        const std::string law = "RHO 0.\n" + t.elas + "ENDO 1 1.E-4 0.8 1.E4\n";
        OneElement e;
        if (t.axisymmetric) {
            e = square(1.0);
            e.material = "10000 2\n" + law;
            e.hold(1, 0.0, 2);
            e.hold(1, 1.0, 2, 1.0);
            for (int n = 1; n <= 4; ++n) e.conditions.emplace_back(n, 1, 0.0);
        } else {
            e = cube("MTH8");
            e.material = "10000\n" + law;
            e.hold(0, 0.0, 1);
            e.hold(0, 1.0, 1, 1.0);
            for (int n = 1; n <= 8; ++n)
                for (int rank : {2, 3}) e.conditions.emplace_back(n, rank, 0.0);
        }
        for (double at : {2e-4, 5e-4}) {
            std::vector<double> strains;
            for (int i = 1; i <= int(std::lround(at / 1e-5)); ++i) strains.push_back(1e-5 * i);
            const Study study = run_voran(e.data(duvu(strains, t.imet, "ECM\n")));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const double d = at == 2e-4 ? 0.605696 : 0.945347;
            const std::vector<double> s = stresses(study, e.ndim, t.axisymmetric ? 1 : 0);
            ASSERT_EQ(s.size(), strains.size());
            const double want = (1 - d) * (lambda + 2 * mu) * at;
            EXPECT_NEAR(s.back(), want, 1e-3 * want);
            const std::vector<double> nodal = nodal_damage(study);
            ASSERT_FALSE(nodal.empty()) << study.read("etude_calc.list");
            for (double v : nodal) EXPECT_NEAR(v, d, 1e-6);
            keep_on_failure(study);
        }
    }
}

// Every isotropic damage law on the unit cube whose nodes follow the field
// of uniaxial stress along x (E = 30000, nu = 0.2: the lateral strains are
// -nu times the axial one), in tension and in compression: the stress
// s = (1 - d) E e and the damage d of the law's closed form in the
// equivalent measure of that state, the same after 40 increments as after
// one.  Mazars' laws take the positive (tension) or negative (compression)
// principal strains, sqrt2 nu |e| on the lateral ones; Oliver's law the
// energy norm sqrt(E) |e|, times ft/fc in compression; Faria's law damages
// in tension only.  The cube's size measure is h = 1.  Law 3 takes the
// total strain of the displacements, prescribed ones included.
constexpr double kNuCube = 0.2;
struct IsotropicLaw {
    const char *endo;
    double tension, compression; // the final axial strains
    double (*damage)(double e);  // d at the axial strain e
    bool compression_damages = true;
};

double mazars_t(double eq, double a, double b) {
    return eq <= 1e-4 ? 0.0 : 1 - (1 - a) * 1e-4 / eq - a * std::exp(b * (1e-4 - eq));
}
double regularised(double eq, double b) { return eq <= 1e-4 ? 0.0 : 1 - 1e-4 / eq * std::exp(-(eq - 1e-4) * b); }
double lateral(double e) { return std::sqrt(2.0) * kNuCube * std::fabs(e); }
double oliver_d(double tau, double ft, double gf) {
    const double r0 = ft / std::sqrt(kE), a = 1.0 / (gf * kE / (ft * ft) - 0.5);
    return tau <= r0 ? 0.0 : 1 - r0 / tau * std::exp(a * (1 - tau / r0));
}

const IsotropicLaw kIsotropicLaws[] = {
    {"ENDO 1 1.E-4 0.8 1.E4", 3e-4, -1e-3, [](double e) { return mazars_t(e > 0 ? e : lateral(e), 0.8, 1e4); }},
    {"ENDO 2 1.E-4 3.E-4 3.", 3e-4, -1e-3, [](double e) { return regularised(e > 0 ? e : lateral(e), 1e4); }},
    {"ENDO 3 1.E-4 3000. 3.", 5e-4, -1.5e-3,
     [](double e) {
         const double eq = e > 0 ? e : lateral(e);
         return std::clamp(1 - (1e-3 - eq) / (1e-3 - 1e-4), 0.0, 0.999);
     }},
    {"ENDO 4 1.E-4 1.2 1.E3", 3.6e-3, -1e-3, [](double e) { return mazars_t(e < 0 ? -e : lateral(e), 1.2, 1e3); }},
    {"ENDO 5 1.E-4 3.E-3 30.", 6e-4, -3e-4, [](double e) { return regularised(e < 0 ? -e : lateral(e), 1e4); }},
    {"ENDO 6 1.E-4 0.8 1.E4 1.2 1.E3", 3e-4, -1.5e-3,
     [](double e) { return e > 0 ? mazars_t(e, 0.8, 1e4) : mazars_t(lateral(e), 1.2, 1e3); }},
    {"ENDO 7 3. 4.5E-4 30.", 4e-4, -3e-3,
     [](double e) { return oliver_d(std::sqrt(kE) * std::fabs(e) * (e > 0 ? 1.0 : 0.1), 3.0, 4.5e-4); }},
    {"ENDO 9 1.E-4 1.E4 1. 1.2 1.E3", 3e-4, -1.5e-3,
     [](double e) { return e > 0 ? regularised(e, 1e4) : mazars_t(lateral(e), 1.2, 1e3); }},
    {"ENDO 10 3. 30. 1.2 1.E3 4.5E-4", 4e-4, -3e-3,
     [](double e) { return e > 0 ? oliver_d(std::sqrt(kE) * e, 3.0, 4.5e-4) : 0.0; }, false},
};

TEST(ToolboxDamageRun, IsotropicLawsGiveTheirClosedFormInOneStepAndInMany) {
    for (const IsotropicLaw &law : kIsotropicLaws)
        for (const double at : {law.tension, law.compression}) {
            const double d = law.damage(at), want = (1 - d) * kE * at;
            if (at > 0 || law.compression_damages) {
                ASSERT_GT(d, 0.05) << law.endo << " at " << at;
            }
            for (const int steps : {1, 40}) {
                SCOPED_TRACE(std::string(law.endo) + " at " + std::to_string(at) + " in " + std::to_string(steps));
                OneElement e = cube("MTH8");
                e.material = "10000\nRHO 0.\nELAS 0 30000. 0.2\n" + std::string(law.endo) + "\n";
                for (int n = 1; n <= 8; ++n) {
                    const auto &p = e.x[size_t(n - 1)];
                    e.conditions.emplace_back(n, 1, at * p[0]);
                    e.conditions.emplace_back(n, 2, -kNuCube * at * p[1]);
                    e.conditions.emplace_back(n, 3, -kNuCube * at * p[2]);
                }
                std::vector<double> factors;
                for (int i = 1; i <= steps; ++i) factors.push_back(double(i) / steps);
                const Study study = run_voran(e.data(duvu(factors, 1, "ECM\n")));
                ASSERT_EQ(study.exit_status, 0) << study.screen;
                const std::vector<double> s = stresses(study, 3, 0);
                ASSERT_EQ(s.size(), factors.size());
                EXPECT_NEAR(s.back(), want, 1e-3 * std::fabs(want) + 1e-6 * kE * std::fabs(at));
                for (int c : {1, 2}) EXPECT_NEAR(stresses(study, 3, c).back(), 0.0, 1e-6 * kE * std::fabs(at));
                const std::vector<double> nodal = nodal_damage(study);
                ASSERT_FALSE(nodal.empty());
                for (double v : nodal) EXPECT_NEAR(v, d, 1e-4);
                keep_on_failure(study);
            }
        }
}

// Masonry law 21 (Oliver's law on the means of bricks and mortar) on a cube
// of the masonry elastic law (bricks 210 x 55 with joints of 10, bed joints
// along x) whose nodes follow a field of uniaxial strain across the bed
// joints, pulled and pushed (its compressive strengths damage it too).  The
// strain grows monotonically along one direction, so the damaged state does
// not depend on the path: the stress after 40 increments is that of one,
// softened by the damage.  The first of the 40 increments stays below the
// threshold: its stress is that of the same group without damage.
TEST(ToolboxDamageRun, MasonryOliverLawGivesTheSameStateInOneStepAndInMany) {
    const std::string endo = "ENDO 21 2. 0.08 0.2 0.01 10. 5.\n";
    const auto run = [](const std::string &law, double at, int steps) {
        OneElement e = cube("MTH8");
        e.material = "10000\nRHO 0.\nELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 0. 0. 0.\n" + law;
        for (size_t n = 1; n <= e.x.size(); ++n)
            for (int rank = 1; rank <= 3; ++rank)
                e.conditions.emplace_back(int(n), rank, rank == 2 ? at * e.x[n - 1][1] : 0.0);
        std::vector<double> factors;
        for (int i = 1; i <= steps; ++i) factors.push_back(double(i) / steps);
        const Study study = run_voran(e.data(duvu(factors, 1)));
        EXPECT_EQ(study.exit_status, 0) << study.screen;
        std::vector<std::vector<double>> out; // component by component, increment by increment
        for (int c = 0; c < 6; ++c) {
            out.push_back(stresses(study, 3, c));
            EXPECT_EQ(out.back().size(), factors.size()) << c + 1;
        }
        keep_on_failure(study);
        return out;
    };
    for (const double at : {1e-3, -1e-2}) {
        SCOPED_TRACE(at);
        const auto one = run(endo, at, 1), many = run(endo, at, 40), elastic = run("", at / 40, 1);
        const double scale = 40 * std::fabs(elastic[1].back());
        ASSERT_GT(scale, 0.0);
        for (size_t c = 0; c < 6; ++c) {
            ASSERT_EQ(one[c].size(), 1u);
            ASSERT_EQ(many[c].size(), 40u);
            ASSERT_EQ(elastic[c].size(), 1u);
            EXPECT_NEAR(many[c].back(), one[c].back(), 1e-4 * scale) << "component " << c + 1;
            EXPECT_NEAR(many[c].front(), elastic[c].back(), 1e-9 * scale) << "component " << c + 1;
        }
        EXPECT_LT(std::fabs(one[1].back()), 0.95 * scale) << "the damage softens the stress";
    }
}

// The cell laws 22 (largest stress and shear of the joints), 26 (energy
// norm) and 24 (strains) on the same cube and strains, and on the square in
// plane stress: their components' damages depend on one another through
// the cell, yet the strain grows monotonically along one direction, so
// after 40 increments the damaged stress is that of one.
TEST(ToolboxDamageRun, MasonryCellLawsGiveTheSameStateInOneStepAndInMany) {
    struct Law {
        const char *endo;
        double at;
    };
    const Law laws[] = {{"ENDO 22 2. 0.08 0.2 0.01 0.5 0.05 0.3 0.02 10. 5.\n", 2e-4},
                        {"ENDO 26 2. 0.08 0.2 0.01 20. 5.\n", 4e-4},
                        {"ENDO 26 2. 0.08 0.2 0.01 20. 5.\n", -1e-2},
                        {"ENDO 24 2. 0.08 0.2 0.01 2.E-4 5.E-5 1.2 1500. 1.2 1500.\n", 4e-4}};
    // The cube, and the plane-stress square, each node held on the field.
    const auto run = [](bool plane, const std::string &law, double at, int steps) {
        OneElement e = plane ? square() : cube("MTH8");
        e.material = std::string(plane ? "10000 3 1." : "10000") +
                     "\nRHO 0.\nELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 0. 0. 0.\n" + law;
        for (size_t n = 1; n <= e.x.size(); ++n)
            for (int rank = 1; rank <= e.ndim; ++rank)
                e.conditions.emplace_back(int(n), rank, rank == 2 ? at * e.x[n - 1][1] : 0.0);
        std::vector<double> factors;
        for (int i = 1; i <= steps; ++i) factors.push_back(double(i) / steps);
        const Study study = run_voran(e.data(duvu(factors, 1)));
        EXPECT_EQ(study.exit_status, 0) << study.screen;
        std::vector<double> out;
        for (int c = 0; c < (e.ndim == 3 ? 6 : 4); ++c) {
            const std::vector<double> s = stresses(study, e.ndim, c);
            EXPECT_EQ(s.size(), factors.size()) << c + 1;
            out.push_back(s.empty() ? 0.0 : s.back());
        }
        keep_on_failure(study);
        return out;
    };
    for (const bool plane : {false, true})
        for (const Law &law : laws) {
            SCOPED_TRACE(std::string(law.endo) + " at " + std::to_string(law.at) + (plane ? " plane" : " cube"));
            const auto one = run(plane, law.endo, law.at, 1), many = run(plane, law.endo, law.at, 40),
                       elastic = run(plane, "", law.at, 1);
            const double scale = std::fabs(elastic[1]);
            ASSERT_GT(scale, 0.0);
            for (size_t c = 0; c < one.size(); ++c)
                EXPECT_NEAR(many[c], one[c], 1e-3 * std::fabs(one[1])) << "component " << c + 1;
            EXPECT_LT(std::fabs(one[1]), 0.95 * scale) << "the damage softens the stress";
        }
}

// Law 3 (total strain) on the cube pulled along x with its lateral faces
// free (each face held only in its normal): the free degrees of freedom
// take several iterations, at each of which the prescribed ones keep the
// value they reached.  Uniaxial stress: lateral strains -nu e, the stress
// of the closed form, in one step and in forty, in tension and compression.
TEST(ToolboxDamageRun, TotalStrainLawWithFreeFacesInOneStepAndInMany) {
    const IsotropicLaw &law = kIsotropicLaws[2];
    ASSERT_EQ(std::string(law.endo).substr(0, 6), "ENDO 3");
    for (const double at : {law.tension, law.compression}) {
        const double d = law.damage(at), want = (1 - d) * kE * at;
        ASSERT_GT(d, 0.05) << at;
        for (const int steps : {1, 40}) {
            SCOPED_TRACE(std::to_string(at) + " in " + std::to_string(steps));
            OneElement e = cube("MTH8");
            e.material = "10000\nRHO 0.\nELAS 0 30000. 0.2\n" + std::string(law.endo) + "\n";
            e.hold(0, 0.0, 1);
            e.hold(1, 0.0, 2);
            e.hold(2, 0.0, 3);
            e.hold(0, 1.0, 1, at);
            std::vector<double> factors;
            for (int i = 1; i <= steps; ++i) factors.push_back(double(i) / steps);
            const Study study = run_voran(e.data(duvu(factors, 1, "ECM\n")));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<double> s = stresses(study, 3, 0);
            ASSERT_EQ(s.size(), factors.size());
            EXPECT_NEAR(s.back(), want, 1e-3 * std::fabs(want));
            const std::vector<double> nodal = nodal_damage(study);
            ASSERT_FALSE(nodal.empty());
            for (double v : nodal) EXPECT_NEAR(v, d, 1e-4);
            keep_on_failure(study);
        }
    }
}

// Under load control the converged state balances the load: the unit cube
// (each face of the origin held in its normal) pulled by a force of 8 on
// its face x = 1, under the initial-stress method in one increment and in
// four.  The axial stress is the force over the area, 8, and the strain e
// the root of (1 - d(e)) E e = 8 below the peak: Mazars' law 1 with e0 =
// 1e-4, At = 0.8, Bt = 1e3 (d = 1 - 0.2 e0/e - 0.8 exp(1e3 (e0 - e)),
// hardening up to 1e-3): e = 4.2804e-4, d = 0.37701; law 3 of the total
// strain (d = 1 - (1e-3 - e)/(1e-3 - 1e-4)): e = 4e-4, d = 1/3.
TEST(ToolboxDamageRun, DamagedCubeUnderAForceBalancesIt) {
    struct Law {
        const char *endo;
        double (*damage)(double e);
    };
    for (const Law &law : {Law{"ENDO 1 1.E-4 0.8 1.E3",
                               [](double e) { return 1 - 0.2e-4 / e - 0.8 * std::exp(1e3 * (1e-4 - e)); }},
                           Law{"ENDO 3 1.E-4 3000. 3.", [](double e) { return 1 - (1e-3 - e) / (1e-3 - 1e-4); }}}) {
        double lo = 1e-4, hi = 5e-4;
        for (int k = 0; k < 200; ++k) {
            const double mid = (lo + hi) / 2;
            ((1 - law.damage(mid)) * kE * mid < 8.0 ? lo : hi) = mid;
        }
        const double d = law.damage(lo);
        for (const int steps : {1, 4}) {
            SCOPED_TRACE(std::string(law.endo) + " in " + std::to_string(steps));
            OneElement e = cube("MTH8");
            e.material = "10000\nRHO 0.\nELAS 0 30000. 0.2\n" + std::string(law.endo) + "\n";
            e.hold(0, 0.0, 1);
            e.hold(1, 0.0, 2);
            e.hold(2, 0.0, 3);
            e.loads = "CHAR\n1\nSOL\n0\n2\n4 2 3 6 7\n1\n2. 2. 2. 2.\n0\n";
            std::vector<double> factors;
            for (int i = 1; i <= steps; ++i) factors.push_back(double(i) / steps);
            const Study study = run_voran(e.data(duvu(factors, 1, "ECM\n")));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<double> s = stresses(study, 3, 0);
            ASSERT_EQ(s.size(), factors.size());
            EXPECT_NEAR(s.back(), 8.0, 1e-5 * 8.0);
            for (int c : {1, 2}) EXPECT_NEAR(stresses(study, 3, c).back(), 0.0, 1e-6 * 8.0);
            const std::vector<double> nodal = nodal_damage(study);
            ASSERT_FALSE(nodal.empty());
            for (double v : nodal) EXPECT_NEAR(v, d, 1e-4);
            keep_on_failure(study);
        }
    }
}

// Past the peak of law 2 (e0 = 1e-4, its softening bounded by the largest
// damage the law keeps) the force of 5 is carried by the damaged moduli: in
// four increments, whose damage grows in each, the converged stress is the
// force over the area as in one.
TEST(ToolboxDamageRun, SoftenedCubeUnderAForceBalancesIt) {
    for (const int steps : {1, 4}) {
        SCOPED_TRACE(steps);
        OneElement e = cube("MTH8");
        e.material = "10000\nRHO 0.\nELAS 0 30000. 0.2\nENDO 2 1.E-4 3.E-4 3.\n";
        e.hold(0, 0.0, 1);
        e.hold(1, 0.0, 2);
        e.hold(2, 0.0, 3);
        e.loads = "CHAR\n1\nSOL\n0\n2\n4 2 3 6 7\n1\n1.25 1.25 1.25 1.25\n0\n";
        std::vector<double> factors;
        for (int i = 1; i <= steps; ++i) factors.push_back(double(i) / steps);
        const Study study = run_voran(e.data(duvu(factors, 1)));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<double> s = stresses(study, 3, 0);
        ASSERT_EQ(s.size(), factors.size());
        for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], 5.0 * factors[i], 1e-5 * 5.0) << i + 1;
        keep_on_failure(study);
    }
}

// An axisymmetric group of a masonry damage law is refused by its damaged
// stiffness, the first matrix the run asks of it.
TEST(ToolboxDamageRun, AxisymmetricMasonryDamageIsRefused) {
    OneElement e = square(1.0);
    e.material = "10000 2\nRHO 0.\nELAS 0 30000. 0.2\nENDO 22 2. 0.08 0.2 0.01 0.5 0.05 0.3 0.02 10. 5.\n";
    e.hold(1, 0.0, 2);
    e.hold(1, 1.0, 2, 1.0);
    const Study study = run_voran(e.data(duvu({1e-5, 2e-5}, 1)));
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.read(".errors").find("CALCUL AXI NON PREVU POUR IENDO=22,24,25,26"), std::string::npos)
        << study.screen << study.read(".errors");
    EXPECT_EQ(study.read("etude_calc.mesg"), " 9999\n");
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
