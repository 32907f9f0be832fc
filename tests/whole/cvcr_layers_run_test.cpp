// Whole runs of module CVCR with the non-linear layer laws: the oedometric
// column (q = 0.2 on top; from the top 0.08 m of E = 5400, 0.30 m of E =
// 400, 1.00 m of E = 50, nu = 0.35) with its middle layer granular (the
// isotropic variant, Gamma = 1000, and the Boyce law with Gamma = 1) or its
// top layer visco-elastic in an elastic limit (models 102 and 104), in
// plane strain and in 3D; the Kelvin-Voigt line under a constant strain
// rate; the temperature profile of option TET read at the depths of the
// integration points.  Known answers: the oedometric response of each law
// (the vertical stress is -q in every layer), the elastic settlement, and
// the stress of a Kelvin-Voigt solid, E eps + eta d(eps)/dt.
#include "results_reader.hpp"
#include "study.hpp"
#include "tests/support/pavement_column.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

const std::vector<double> kHeights{0.5, 0.5, 0.30, 0.08}, kYoung{50.0, 50.0, 400.0, 5400.0};
constexpr double kQ = 0.2;
// The oedometric modulus over E for nu = 0.35.
const double kMFactor = (1 - 0.35) / ((1 + 0.35) * (1 - 0.7));

// The 4-byte big-endian reals of a sequential record.
std::vector<float> floats_of(const std::string &r) {
    std::vector<float> v;
    for (std::size_t k = 0; k + 4 <= r.size(); k += 4) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | uint8_t(r[k + std::size_t(i)]);
        float x;
        std::memcpy(&x, &bits, 4);
        v.push_back(x);
    }
    return v;
}

struct ColumnRun {
    Study study;
    std::vector<double> u;                  // the stored solution (equation order)
    std::vector<std::vector<float>> values; // per result set, its element values
};

// Runs the column with option SOR, the state stored at every iteration.
ColumnRun run_column(const testing::PavementModel &m, const std::string &options = "") {
    ColumnRun r;
    r.study = run_voran("EXEC\nGEFI\n1 0\n" + m.text + "CVCR\n4\n20.\n100 1.E-11\n0 0 -1\nSOR\n" + options + "STOP\n");
    if (r.study.exit_status != 0) return r;
    const auto state = records_of(r.study.read("etude_calc_memincr"));
    if (state.size() == 2) r.u = reals_of(state[0]);
    const auto seq = records_of(r.study.read("etude_calc.resu"));
    if (seq.size() >= 25)
        for (std::size_t set = 0; set < 4; ++set) r.values.push_back(floats_of(seq[seq.size() - 25 + 6 + 6 * set]));
    return r;
}

// The vertical displacement of level l of the column (0 the base).
double level_u(const testing::PavementModel &m, const ColumnRun &r, int l) {
    if (l == 0) return 0.0;
    const int eq = m.levels[std::size_t(l)] - m.base_count;
    return r.u.at(std::size_t(eq - 1));
}

// Component c (from 1) at node k (from 0) of element e (from 1) of a set.
double set_value(const ColumnRun &r, int set, int ndim, int e, int node, int c) {
    const int ncomp = ndim == 2 ? 4 : 6, c1 = ndim == 2 ? 36 : 162;
    return r.values.at(std::size_t(set - 1)).at(std::size_t((e - 1) * c1 + node * ncomp + c - 1));
}

// Oedometric strain (compression positive) of a law whose vertical stress
// grows as the strain to the power 1/n: vertical(e) gives -sigma_v.
template <class F> double oedometric_strain(F vertical, double n, double q) {
    const double e1 = 1e-3;
    return e1 * std::pow(q / vertical(e1), n);
}

// The isotropic variant (Gamma = 1000): E = Ka w^(1 - n), w = Ka eps /
// (3 (1 - 2 nu) Pa)^(1/n), then linear elasticity of E and nu.
double isotropic_young(double ka, double nu, double pa, double n, double e) {
    const double w = std::pow(ka * e / (3 * (1 - 2 * nu) * pa), 1 / n);
    return ka * std::pow(w, 1 - n);
}

// The Boyce law with Gamma = 1 under the strain (0, -e, 0): eps_v = -e,
// eps_q = 2e/3, h = eps_v / (eps_q (1 - n)); p = Pa [3 Ga eps_q / ((h +
// sqrt(1/beta + h^2)) Pa)]^(1/n), 2G = 2 Ga (p / Pa)^(1 - n); sigma =
// 2G (e_ii - eps_v / 3) - p.
struct Stresses {
    double vertical, lateral;
};
Stresses boyce_oedometric(double ka, double ga, double pa, double n, double e) {
    const double beta = (1 - n) * ka / (6 * ga), eq = 2 * e / 3, h = -e / (eq * (1 - n));
    const double p = pa * std::pow(3 * ga * eq / ((h + std::sqrt(1 / beta + h * h)) * pa), 1 / n);
    const double g2 = 2 * ga * std::pow(p / pa, 1 - n);
    return {g2 * (-e + e / 3) - p, g2 * (e / 3) - p};
}

class CvcrLayers : public ::testing::TestWithParam<int> {};

TEST_P(CvcrLayers, IsotropicGranularLayerFollowsItsOedometricResponse) {
    const int ndim = GetParam();
    // Ka = 100, nu = 0.3, Pa = 0.1, Pc = 0, n = 0.5, Gamma = 1000; the
    // group's E = 200 and nu = 0.3 give the stiffness.
    const std::map<int, std::string> layer{
        {2, testing::model_record(ndim, 83, {0.0, 200.0, 0.3, 100.0, 0.3, 0.1, 0.0, 0.5, 1000.0})}};
    const testing::PavementModel m = testing::oedometer_column(ndim, kHeights, kYoung, kQ, "", layer, true);
    const ColumnRun r = run_column(m);
    ASSERT_EQ(r.study.exit_status, 0) << r.study.screen;
    ASSERT_FALSE(r.u.empty());
    ASSERT_EQ(r.values.size(), 4u);
    const double nu = 0.3, mf = (1 - nu) / ((1 + nu) * (1 - 2 * nu));
    const double strain =
        oedometric_strain([&](double e) { return mf * isotropic_young(100, nu, 0.1, 0.5, e) * e; }, 0.5, kQ);
    EXPECT_NEAR(strain, 1.335237e-3, 1e-9);
    const double settlement = kQ * (1.0 / 50 + 0.08 / 5400) / kMFactor + 0.30 * strain;
    EXPECT_NEAR(settlement, 2.894725e-3, 1e-9);
    EXPECT_NEAR((level_u(m, r, 2) - level_u(m, r, 3)) / 0.30, strain, 1e-7 * strain);
    EXPECT_NEAR(-level_u(m, r, 4), settlement, 1e-7 * settlement);
    // Set 3: the secant E and nu; set 4: q/p of the oedometric stress
    // (lateral nu / (1 - nu) of the vertical one).
    const double young = isotropic_young(100, nu, 0.1, 0.5, strain);
    EXPECT_NEAR(young, 111.2697, 1e-4);
    const double ratio = -3 * (1 - 2 * nu) / (1 + nu); // q / p
    EXPECT_NEAR(ratio, -0.9230769, 1e-7);
    const int nnel = ndim == 2 ? 8 : 20, vertical = ndim == 2 ? 2 : 3;
    for (int e = 9; e <= 12; ++e)
        for (int node = 0; node < nnel; ++node) {
            EXPECT_NEAR(set_value(r, 1, ndim, e, node, vertical), -kQ, 1e-6) << e;
            EXPECT_NEAR(set_value(r, 3, ndim, e, node, 1), young, 2e-6 * young) << e;
            EXPECT_NEAR(set_value(r, 3, ndim, e, node, 2), nu, 1e-6) << e;
            EXPECT_NEAR(set_value(r, 4, ndim, e, node, 3), ratio, 1e-6) << e;
        }
    keep_on_failure(r.study);
}

TEST_P(CvcrLayers, BoyceGranularLayerFollowsItsOedometricResponse) {
    const int ndim = GetParam();
    // Ka = 50, Ga = 40, Pa = 0.1, Pc = 0, n = 0.4, Gamma = 1.
    const std::map<int, std::string> layer{
        {2, testing::model_record(ndim, 83, {0.0, 200.0, 0.3, 50.0, 40.0, 0.1, 0.0, 0.4, 1.0})}};
    const testing::PavementModel m = testing::oedometer_column(ndim, kHeights, kYoung, kQ, "", layer, true);
    const ColumnRun r = run_column(m);
    ASSERT_EQ(r.study.exit_status, 0) << r.study.screen;
    ASSERT_FALSE(r.u.empty());
    ASSERT_EQ(r.values.size(), 4u);
    const double strain =
        oedometric_strain([](double e) { return -boyce_oedometric(50, 40, 0.1, 0.4, e).vertical; }, 0.4, kQ);
    EXPECT_NEAR(strain, 1.644146e-3, 1e-9);
    const Stresses s = boyce_oedometric(50, 40, 0.1, 0.4, strain);
    EXPECT_NEAR(s.vertical, -kQ, 1e-12);
    EXPECT_NEAR(s.lateral, -0.0621670, 1e-7);
    EXPECT_NEAR((level_u(m, r, 2) - level_u(m, r, 3)) / 0.30, strain, 1e-7 * strain);
    const double settlement = kQ * (1.0 / 50 + 0.08 / 5400) / kMFactor + 0.30 * strain;
    EXPECT_NEAR(-level_u(m, r, 4), settlement, 1e-7 * settlement);
    const int nnel = ndim == 2 ? 8 : 20;
    const std::vector<int> lateral = ndim == 2 ? std::vector<int>{1, 4} : std::vector<int>{1, 2};
    for (int e = 9; e <= 12; ++e)
        for (int node = 0; node < nnel; ++node) {
            EXPECT_NEAR(set_value(r, 1, ndim, e, node, ndim == 2 ? 2 : 3), -kQ, 1e-6) << e;
            for (int c : lateral) EXPECT_NEAR(set_value(r, 1, ndim, e, node, c), s.lateral, 1e-6) << e;
        }
    keep_on_failure(r.study);
}

// The top layer visco-elastic, flat-rate E = 4000 for the stiffness, in an
// elastic limit of 5400: the settlement and the secant modulus are those
// of the elastic column.
TEST_P(CvcrLayers, ViscoElasticTopLayersInTheirElasticLimitsSettleAsTheElasticColumn) {
    const int ndim = GetParam();
    const double settlement = kQ * (0.08 / 5400 + 0.30 / 400 + 1.0 / 50) / kMFactor;
    EXPECT_NEAR(settlement, 2.587615e-3, 1e-9);
    // Model 102: E_inf = 5400, E0 = 20, k = 0.2, h = 0.6, delta = 2,
    // ln tau = 300 (A1 = A2 = 0, the temperature 0): the creep terms
    // vanish.  Model 104: E1 = E2 = 10800, eta1 = 1e30, E2 / (SPEED eta2) =
    // 1e12: 1 / (1 / E1 + 1 / E2) = 5400.
    const std::vector<std::vector<double>> models{
        {102, 0.0, 4000.0, 0.35, 5400.0, 20.0, 0.2, 0.6, 2.0, 300.0, 0.0, 0.0},
        {104, 0.0, 4000.0, 0.35, 10800.0, 10800.0, 1e30, 10800.0 / (20.0 * 1e12)}};
    for (const auto &model : models) {
        const std::vector<double> params(model.begin() + 1, model.end());
        const std::map<int, std::string> layer{{3, testing::model_record(ndim, int(model[0]), params)}};
        const testing::PavementModel m = testing::oedometer_column(ndim, kHeights, kYoung, kQ, "", layer, true);
        const ColumnRun r = run_column(m);
        ASSERT_EQ(r.study.exit_status, 0) << r.study.screen;
        ASSERT_FALSE(r.u.empty());
        ASSERT_EQ(r.values.size(), 4u);
        EXPECT_NEAR(-level_u(m, r, 4), settlement, 1e-8) << model[0];
        EXPECT_NEAR((level_u(m, r, 3) - level_u(m, r, 4)) / 0.08, kQ / (5400 * kMFactor), 1e-7 * kQ / 5400) << model[0];
        for (int e = 13; e <= 16; ++e)
            for (int node = 0; node < (ndim == 2 ? 8 : 20); ++node) {
                EXPECT_NEAR(set_value(r, 3, ndim, e, node, 1), 5400.0, 5400.0 * 2e-6) << model[0] << " " << e;
                EXPECT_NEAR(set_value(r, 3, ndim, e, node, 2), 0.35, 1e-6) << model[0] << " " << e;
            }
        keep_on_failure(r.study);
    }
}

INSTANTIATE_TEST_SUITE_P(Cvcr, CvcrLayers, ::testing::Values(2, 3), [](const ::testing::TestParamInfo<int> &info) {
    return info.param == 2 ? std::string("PlaneStrainMbq8") : std::string("Mth20");
});

// Model 102 in two rows of 0.04 m on top, A0 = 0 and A1 = -10 (ln tau =
// -10 theta): the profile of option TET makes the upper row hot (theta =
// 30, the creep terms unbounded: the modulus at zero frequency E0 = 1000)
// and the lower row cold (theta = -30: E_inf = 5400), the change between
// the depths of their integration points.  Each row strains as the
// elastic layer of its modulus; a profile that does not reach the lowest
// integration points of the lower row stops at the depth of the first.
TEST(CvcrTemperatureProfile, DepthsOfTheIntegrationPointsTakeTheirTemperature) {
    const std::vector<double> heights{0.5, 0.5, 0.30, 0.04, 0.04}, young{50, 50, 400, 1, 1};
    // The same law in both rows, each with a flat-rate E near its limit.
    const auto record = [](double flat) {
        return testing::model_record(2, 102, {0.0, flat, 0.35, 5400.0, 1000.0, 0.2, 0.6, 2.0, 0.0, -10.0, 0.0});
    };
    const testing::PavementModel m =
        testing::oedometer_column(2, heights, young, kQ, "", {{3, record(5000.0)}, {4, record(1100.0)}});
    // Points of the lower row at 1.30 + 0.04 (0.1127, 0.5, 0.8873), of the
    // upper row 0.04 higher.
    const ColumnRun r = run_column(m, "TET\n1\n4\n1.38 30. 1.342 30. 1.338 -30. 1.30 -30.\n");
    ASSERT_EQ(r.study.exit_status, 0) << r.study.screen;
    ASSERT_FALSE(r.u.empty());
    const double lower = kQ / (5400 * kMFactor), upper = kQ / (1000 * kMFactor);
    EXPECT_NEAR((level_u(m, r, 3) - level_u(m, r, 4)) / 0.04, lower, 1e-7 * lower);
    EXPECT_NEAR((level_u(m, r, 4) - level_u(m, r, 5)) / 0.04, upper, 1e-7 * upper);
    const double settlement = kQ * (0.04 / 5400 + 0.04 / 1000 + 0.30 / 400 + 1.0 / 50) / kMFactor;
    EXPECT_NEAR(-level_u(m, r, 5), settlement, 1e-7 * settlement);
    keep_on_failure(r.study);

    // The profile from 1.31 down: the lowest point of the first line's
    // first element, 1.30 + 0.04 x 0.1127017, is outside.
    const Study s =
        run_voran("EXEC\n" + m.text + "CVCR\n4\n20.\n100 1.E-11\n0 0 0\nTET\n1\n2\n1.38 30. 1.31 -30.\nSTOP\n");
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), " 9999") << s.screen;
    EXPECT_NE(s.screen.find("LA TEMPERATURE A LA COTE Z=    1.30451 NE PEUT ETRE CALCULEE CAR CETTE COTE N EST PAS "
                            "ENCADREE PAR DEUX VALEURS DE TEMPERATURE DANS VOTRE FICHIER DE DONNEES."),
              std::string::npos)
        << s.screen;
    keep_on_failure(s);
}

// One line of 40 MBQ8 (x from 0 to 20, height 1), model 103 with E = 1000,
// eta = 10, nu = 0, SPEED = 10; every u_x prescribed to beta x^2 / 2 (eps_xx
// = beta x, beta = 1e-3), u_y held at the origin only.  The strain at a
// place grows at the rate beta SPEED as the load passes: past the start
// (x >= 5, 500 relaxation lengths eta SPEED / E), sigma_xx = E beta x + eta
// beta SPEED, the other components 0.
// The iterations of the granular column cut short by NITERA: the notice on
// the listing, the last iteration's results written, and the run ends with
// the non-convergence status (200, exit 2); with the iterations it needs the
// same column ends normally.
TEST(CvcrIterations, EndedByNiteraStopWithTheNonConvergenceStatus) {
    const std::map<int, std::string> layer{
        {2, testing::model_record(2, 83, {0.0, 200.0, 0.3, 100.0, 0.3, 0.1, 0.0, 0.5, 1000.0})}};
    const testing::PavementModel m = testing::oedometer_column(2, kHeights, kYoung, kQ, "", layer, true);
    for (const int nitera : {3, 6}) {
        SCOPED_TRACE(nitera);
        const Study s = run_voran("EXEC\nGEFI\n1 0\n" + m.text + "CVCR\n4\n20.\n" + std::to_string(nitera) +
                                  " 1.E-11\n0 0 -1\nSOR\nSTOP\n");
        EXPECT_EQ(s.exit_status, 2) << s.screen;
        EXPECT_EQ(std::atoi(s.read("etude_calc.mesg").c_str()), 200);
        EXPECT_NE(s.read("etude_calc.list").find("results not converged"), std::string::npos);
        EXPECT_FALSE(records_of(s.read("etude_calc.resu")).empty());
        keep_on_failure(s);
    }
    const Study enough = run_voran("EXEC\nGEFI\n1 0\n" + m.text + "CVCR\n4\n20.\n100 1.E-11\n0 0 -1\nSOR\nSTOP\n");
    EXPECT_EQ(enough.exit_status, 0) << enough.screen;
    EXPECT_EQ(enough.read("etude_calc.list").find("results not converged"), std::string::npos);
    keep_on_failure(enough);
}

TEST(CvcrKelvinVoigtLine, StressesOfAConstantStrainRate) {
    const double beta = 1e-3, young = 1000, eta = 10, speed = 10;
    const testing::PavementModel m =
        testing::strained_line(40, 0.5, testing::model_record(2, 103, {0.0, 800.0, 0.0, young, eta}), beta);
    const Study s = run_voran("EXEC\nGEFI\n1 0\n" + m.text + "CVCR\n40\n10.\n20 1.E-10\n0 0 0\nSTOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    // The mesh check finds the line of 40 given.
    EXPECT_EQ(s.screen.find("NLIGN (geom)"), std::string::npos) << s.screen;
    const auto seq = records_of(s.read("etude_calc.resu"));
    ASSERT_GE(seq.size(), 13u);
    const std::vector<float> stress = floats_of(seq[seq.size() - 13 + 6]);
    ASSERT_EQ(stress.size(), 40u * 36u);
    int checked = 0;
    for (int e = 11; e <= 40; ++e)
        for (int node = 0; node < 8; ++node) {
            const double x = 0.5 * (e - 1) + 0.25 * testing::kMbq8[node][0];
            const std::size_t at = std::size_t(e - 1) * 36 + std::size_t(node) * 4;
            const double expected = young * beta * x + eta * beta * speed;
            EXPECT_NEAR(stress[at], expected, 1e-7 * expected) << e << " " << node;
            for (int c = 1; c < 4; ++c) EXPECT_NEAR(stress[at + std::size_t(c)], 0.0, 1e-9) << e << " " << c;
            ++checked;
        }
    EXPECT_EQ(checked, 240);
    keep_on_failure(s);
}

// A Kelvin-Voigt bar (model 103, E = eta = 1000, nu = 0) of 40 MBQ8 of 0.1
// along the direction of travel, held at x = 0 (u_y held everywhere) and
// pulled by 2.5 at x = 4: the first run's flat-rate modulus of 2e4 is
// below the steepest slope of the law along its line at SPEED 1, the
// modulus a point gives its own strain, dX / C(X, X, X - dX) (2 eta SPEED /
// dX for dX much below the relaxation length eta SPEED / E, here at the
// first point, dX = 0.0113): its fixed-stiffness iterations do not
// contract, and the run stops with the non-convergence status naming the
// group and that modulus.  With the modulus it names the same bar
// converges, to the fixed point that a modulus of 5e4 reaches too: the
// iterations' answer does not depend on their modulus.
std::string kelvin_voigt_bar(double modulus, int nitera) {
    const int nx = 40;
    std::vector<double> xs;
    for (int i = 0; i <= nx; ++i) xs.push_back(0.1 * i);
    const testing::QuadraticGrid g(2, xs, {}, {0.0, 1.0});
    std::string text = g.coor_elem({1.0}, 1, {{0, testing::model_record(2, 103, {0.0, modulus, 0.0, 1000.0, 1000.0})}});
    std::vector<int> held, all;
    for (int k = 0; k <= 2; ++k) held.push_back(g.number.at({0, 0, k}));
    for (int n = 1; n <= int(g.coords.size()); ++n) all.push_back(n);
    text += "COND\n0\nNUL\n2\n" + testing::node_list(held) + "\n1 0\n2\n" + testing::node_list(all) + "\n0 1\n0\n";
    const std::vector<int> end{g.number.at({2 * nx, 0, 0}), g.number.at({2 * nx, 0, 1}), g.number.at({2 * nx, 0, 2})};
    std::ostringstream c;
    c.precision(17);
    c << "CHAR\n1\nSOL\n0\n2\n" << testing::node_list(end) << "\n1\n" << 2.5 / 6 << ' ' << 10.0 / 6 << ' ' << 2.5 / 6
      << "\n0\n";
    return "EXEC\nGEFI\n1 0\n" + text + c.str() + "CVCR\n" + std::to_string(nx) + "\n1.\n" + std::to_string(nitera) +
           " 1.E-9\n0 0 -1\nSTOP\n";
}

TEST(CvcrKelvinVoigtBar, AModulusBelowTheLawsSteepestSlopeStopsNamingTheModulusItNeeds) {
    // The steepest slope of the law along the line, from the creep integral
    // of the Kelvin-Voigt solid: C(x, x, x - dX) = (dX - a (1 - exp(-dX / a))) / E.
    const double young = 1000.0, a = 1000.0 * 1.0 / young;
    const double xi[3] = {0.1127016653792583, 0.5, 0.8872983346207417};
    double steepest = 0.0, before = 0.0;
    for (int e = 0; e < 40; ++e)
        for (double f : xi) {
            const double x = 0.1 * (e + f), dx = x - before;
            steepest = std::max(steepest, dx * young / (dx - a * (1.0 - std::exp(-dx / a))));
            before = x;
        }
    const Study s = run_voran(kelvin_voigt_bar(2e4, 100));
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(std::atoi(s.read("etude_calc.mesg").c_str()), 200);
    const std::string listing = s.read("etude_calc.list");
    const size_t at = listing.find("the fixed-stiffness iterations contract with a modulus of at least");
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_NE(listing.find("CVCR: group    1, law 103: flat-rate modulus  2.0000E+04"), std::string::npos);
    const double named = std::atof(listing.substr(at + 67, 14).c_str());
    EXPECT_NEAR(named, steepest, 1e-4 * steepest);
    keep_on_failure(s);

    const auto end_displacement = [](const Study &run) {
        const auto state = records_of(run.read("etude_calc_memincr"));
        return state.size() == 2 ? reals_of(state[0]) : std::vector<double>{};
    };
    const Study with_it = run_voran(kelvin_voigt_bar(named, 5000));
    ASSERT_EQ(with_it.exit_status, 0) << with_it.screen;
    EXPECT_EQ(with_it.read("etude_calc.list").find("flat-rate modulus"), std::string::npos);
    const Study other = run_voran(kelvin_voigt_bar(5e4, 5000));
    ASSERT_EQ(other.exit_status, 0) << other.screen;
    const std::vector<double> u = end_displacement(with_it), v = end_displacement(other);
    ASSERT_EQ(u.size(), v.size());
    ASSERT_FALSE(u.empty());
    double largest = 0.0;
    for (double x : v) largest = std::max(largest, std::fabs(x));
    EXPECT_GT(largest, 7e-3);
    for (size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(u[i], v[i], 1e-6 * largest) << i;
    keep_on_failure(with_it);
    keep_on_failure(other);
}

} // namespace
} // namespace voran::whole
