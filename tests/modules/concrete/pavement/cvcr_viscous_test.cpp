// The creep integrals of the visco-elastic layers of CVCR against an
// adaptive quadrature of each model's creep function, and the Stirling
// Gamma against the library's.
#include "modules/concrete/pavement/cvcr_viscous.hpp"

#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace voran {
namespace {

// Adaptive Simpson quadrature of f over [a, b].
double simpson(const std::function<double(double)> &f, double a, double b, double fa, double fm, double fb,
               double whole, int depth) {
    // Each level evaluates f only at the two quarter points; the ends and the middle come down
    // from the caller. The two half-interval Simpson sums are then compared with the sum over the
    // whole interval.
    const double m = 0.5 * (a + b), lm = 0.5 * (a + m), rm = 0.5 * (m + b);
    const double flm = f(lm), frm = f(rm);
    const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (b - m) / 6 * (fm + 4 * frm + fb);
    // The tolerance scales with the interval length, so the errors accepted on the pieces add up
    // to a bound for the whole; the 1e-18 keeps tiny pieces from splitting for ever on round-off.
    // The last term is the Richardson correction, which removes the leading error of the two sums.
    if (depth <= 0 || std::abs(left + right - whole) < 1e-15 * (b - a) + 1e-18)
        return left + right + (left + right - whole) / 15;
    // Each half gets its own three samples and its own sum, so nothing is computed twice.
    return simpson(f, a, m, fa, flm, fm, left, depth - 1) + simpson(f, m, b, fm, frm, fb, right, depth - 1);
}
double integral(const std::function<double(double)> &f, double a, double b) {
    const double fa = f(a), fm = f(0.5 * (a + b)), fb = f(b);
    // Sixty halvings at most, which ends the recursion near a point where f has an infinite slope,
    // as a power t^0.2 has at t = 0.
    return simpson(f, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), 60);
}

TEST(CvcrViscous, StirlingGamma) {
    // The step 0.125 is exact in binary, so k = 2 is reached and the arguments run over 2 to 4.
    // The Huet law needs the function at its exponents plus 2.
    for (double k = 0.0; k <= 2.0; k += 0.125)
        EXPECT_NEAR(stirling_gamma(k + 2.0) / std::tgamma(k + 2.0), 1.0, 2e-7) << k;
}

// Compares creep(law, x, u, l) with the quadrature over s from l to u of the creep function at the
// elapsed time (x - s) / speed.
TEST(CvcrViscous, CreepIntegralsAreTheIntegralsOfTheCreepFunctions) {
    const double speed = 10.0;
    FArray<double> props(11);
    struct Case {
        int32_t code;
        std::vector<double> values; // real properties 4 onward
    };
    for (const Case &c : {Case{102, {5400.0, 30.0, 0.2, 0.6, 2.0, -1.0, 0.05, 0.001}}, Case{103, {1000.0, 10.0}},
                          Case{104, {10800.0, 5000.0, 300.0, 40.0}}}) {
        // The models have different numbers of properties; without this, model 103 would keep
        // values of model 102 past its own two.
        props.fill(0.0);
        for (std::size_t k = 0; k < c.values.size(); ++k) props(4 + int64_t(k)) = c.values[k];
        ViscousLaw law = viscous_law(c.code, props, 0, speed);
        // The Huet time at 15 degrees is exp(-1 + 0.75 + 0.225), about 0.975; its three
        // coefficients are the last three values of model 102.
        const double theta = 15.0, tau = std::exp(-1.0 + 0.05 * theta + 0.001 * theta * theta);
        if (c.code == 102) huet_temperature(law, theta);
        // The creep function of time t, the Gamma values those of the law.
        const std::function<double(double)> fn = [&](double t) {
            const auto &v = c.values;
            if (c.code == 102) {
                // Gamma(k + 1) = Gamma(k + 2) / (k + 1). Taking the law's own Gamma values keeps
                // the error of the Stirling formula out of the comparison, which could not hold
                // 1e-9 otherwise.
                const double gk1 = law.gamma_k2 / (v[2] + 1), gh1 = law.gamma_h2 / (v[3] + 1);
                return (1 + v[4] * std::pow(t / tau, v[2]) / gk1 + std::pow(t / tau, v[3]) / gh1) / (v[0] - v[1]);
            }
            // Model 103 starts from zero strain and tends to 1 / v[0]; model 104 adds an immediate
            // strain 1 / v[0] and a steady flow t / v[2] to such a delayed term.
            if (c.code == 103) return (1 - std::exp(-t * v[0] / v[1])) / v[0];
            return 1 / v[0] + t / v[2] + (1 - std::exp(-t * v[1] / v[3])) / v[1];
        };
        // The triples are x, upper bound, lower bound: an interval ending at x, where the elapsed
        // time falls to zero, one wholly behind x, and one starting at the origin.
        for (const auto &[x, u, l] : {std::tuple{2.0, 2.0, 1.5}, std::tuple{3.0, 1.0, 0.25}, std::tuple{0.3, 0.3, 0.0}}) {
            const double want = integral([&](double s) { return fn((x - s) / speed); }, l, u);
            EXPECT_NEAR(creep(law, x, u, l), want, 1e-9 * std::abs(want)) << c.code << " " << x << " " << l;
        }
    }
}

// The speed and temperature record goes back to its start after each test.
class CvcrViscousLine : public testing::ModelSandbox {
  protected:
    void TearDown() override {
        envir = Envir{};
        testing::ModelSandbox::TearDown();
    }
};

// The three models' real properties 3 onward (nu, then the model's).
const std::vector<std::pair<int32_t, std::vector<double>>> kModels = {
    {102, {0.35, 5400.0, 30.0, 0.2, 0.6, 2.0, -1.0, 0.05, 0.001}},
    {103, {0.35, 1000.0, 10.0}},
    {104, {0.35, 10800.0, 5000.0, 300.0, 40.0}}};

TEST_F(CvcrViscousLine, StressRampFromItsStrains) {
    // A constant viscous rate c gives the strains c C(X, X, 0) and the
    // stress D1(nu) (E0 eps + c X).
    envir.speed = 10.0;
    // One uniform temperature, teta(1), with no profile. It has to equal the 15.0 given to
    // huet_temperature below, since the strains are built from that law.
    envir.idteta = 0;
    envir.teta(1) = 15.0;
    const int32_t nlign = 4;
    for (int32_t ndim : {2, 3}) {
        codl.ndim = ndim;
        // Stress components per point, then points per slice: three abscissas times 3 places in 2D
        // or 9 in 3D. In 2D only three of the four components carry a strain; the fourth belongs
        // to the direction out of the plane.
        pdg = ndim == 2 ? Pdg{4, 9} : Pdg{6, 27};
        cont.nsig = pdg.ncomp * pdg.npoints;
        const int32_t places = ndim == 2 ? 3 : 9, nused = ndim == 2 ? 3 : 6;
        const double rates[6] = {-1e-3, -3e-3, 4e-4, -2e-3, 5e-4, -6e-4};
        for (const auto &[code, values] : kModels) {
            FArray<double> props(12), vabsci(3 * nlign), vcombi(18 * nlign);
            props.fill(0.0);
            for (std::size_t k = 0; k < values.size(); ++k) props(3 + int64_t(k)) = values[k];
            // Slices are 0.5 long, with three Gauss abscissas each; the first one of slice 2 is
            // 0.5 + 0.5 * 0.1127 = 0.55635.
            for (int32_t d = 1; d <= nlign; ++d)
                for (int32_t f = 1; f <= 3; ++f)
                    vabsci(3 * (d - 1) + f) = 0.5 * (d - 1) + 0.5 * std::vector<double>{0.1127016653792583, 0.5,
                                                                                        0.8872983346207417}[f - 1];
            ViscousLaw law = viscous_law(code, props, 0, envir.speed);
            if (code == 102) huet_temperature(law, 15.0);
            const int64_t n = int64_t{nlign} * cont.nsig;
            FArray<double> vcoel(n), vdef(n);
            vcoel.fill(0.0);
            vdef.fill(0.0);
            // Zero-based offset of the components at abscissa i and place j, counted by slice,
            // then abscissa, then place. In 2D, i = 5 and j = 2 give slice 2, abscissa 2, hence 36
            // + (3 + 1) * 4 = 52 and components 53 to 56.
            const auto base = [&](int32_t i, int32_t j) {
                const int32_t d = (i - 1) / 3 + 1, f = (i - 1) % 3 + 1;
                return int64_t{d - 1} * cont.nsig + int64_t{(f - 1) * places + j - 1} * pdg.ncomp;
            };
            // The same strain at every place of a section, so the stresses may vary along x only.
            for (int32_t i = 1; i <= 3 * nlign; ++i)
                for (int32_t j = 1; j <= places; ++j)
                    for (int32_t c = 1; c <= nused; ++c)
                        vdef(base(i, j) + c) = rates[c - 1] * creep(law, vabsci(i), vabsci(i), 0.0);
            double dsmax = 0, smax = 0;
            int32_t done = 1;
            ASSERT_EQ(testing::exit_status_of([&] {
                          incvol(vcoel.view(), props, vdef.view(), nlign, dsmax, smax, 1, 0, code, 2, done,
                                 vabsci.view(), vcombi.view());
                      }),
                      -1);
            // values starts at property 3, so values[2] is property 5, the modulus of the spring
            // in parallel of model 102. The other two models have no such spring.
            const double nu = values[0], e0 = code == 102 ? values[2] : 0.0;
            const double g2 = 1 / (1 + nu), lambda = nu / ((1 + nu) * (1 - 2 * nu));
            for (int32_t i = 1; i <= 3 * nlign; ++i) {
                const double x = vabsci(i), cx = creep(law, x, x, 0.0);
                double v[6];
                for (int32_t c = 0; c < nused; ++c) v[c] = rates[c] * (e0 * cx + x);
                // In 2D the third strain is the shear, so it stays out of the trace.
                const double trace = v[0] + v[1] + (ndim == 3 ? v[2] : 0.0);
                std::vector<double> want;
                // Shears take half of g2 because the strains hold the full shear angle. The fourth
                // 2D stress, lambda * trace, is what plane strain needs to keep the thickness
                // fixed.
                if (ndim == 2)
                    want = {g2 * v[0] + lambda * trace, g2 * v[1] + lambda * trace, 0.5 * g2 * v[2], lambda * trace};
                else
                    want = {g2 * v[0] + lambda * trace, g2 * v[1] + lambda * trace, g2 * v[2] + lambda * trace,
                            0.5 * g2 * v[3], 0.5 * g2 * v[4], 0.5 * g2 * v[5]};
                for (int32_t j = 1; j <= places; ++j)
                    for (int32_t k = 0; k < pdg.ncomp; ++k)
                        EXPECT_NEAR(vcoel(base(i, j) + k + 1), want[k], 1e-12 * std::abs(want[k]) + 1e-18)
                            << code << " " << ndim << " " << i << " " << k;
            }
        }
    }
}

TEST_F(CvcrViscousLine, TemperatureProfile) {
    envir.idteta = 1;
    envir.ncteta = 3;
    const double cotez[3] = {0.0, -0.1, -0.3}, teta[3] = {20.0, 15.0, 11.0};
    for (int32_t i = 0; i < 3; ++i) {
        envir.cotez(i + 1) = cotez[i];
        envir.teta(i + 1) = teta[i];
    }
    // A depth of the table gives back its temperature exactly, both ends included.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(layer_temperature(cotez[i]), teta[i]);
    // Halfway between -0.1 (15 degrees) and -0.3 (11 degrees).
    EXPECT_DOUBLE_EQ(layer_temperature(-0.2), 13.0);
    // Below the deepest point there is no extrapolation: the run stops.
    ASSERT_EQ(testing::exit_status_of([] { layer_temperature(-0.35); }), 1);
    EXPECT_EQ(status_file().substr(0, 5), " 9999");
    EXPECT_NE(screen().find("\nLA TEMPERATURE A LA COTE Z=   -0.35000 NE PEUT ETRE CALCULEE CAR CETTE COTE N EST PAS "
                            "ENCADREE PAR DEUX VALEURS DE TEMPERATURE DANS VOTRE FICHIER DE DONNEES.\n"),
              std::string::npos)
        << screen();
}

TEST_F(CvcrViscousLine, GroupChecks) {
    // Group 1 elastic; group 2 visco-elastic, each inadmissible datum in turn.
    testing::set_elements({testing::TestElement{"MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, 1}});
    // Added to a one-based property number, this gives the place of that property of group 2 in
    // vprop.
    const int64_t second = elem.ncm + elem.nprel;
    // Model, property to spoil, its new value, speed; slot 0 spoils nothing. The first case fails
    // on its zero speed alone, and 5400 in property 5 of model 102 equals property 4, whose
    // difference divides the creep function.
    for (const auto &[code, slot, value, speed] :
         std::vector<std::tuple<int32_t, int32_t, double, double>>{{103, 0, 0.0, 0.0},
                                                                   {102, 5, 5400.0, 10.0},
                                                                   {102, 6, -1.0, 10.0},
                                                                   {102, 7, -1.5, 10.0},
                                                                   {103, 5, 0.0, 10.0},
                                                                   {104, 4, -1.0, 10.0},
                                                                   {104, 7, 0.0, 10.0},
                                                                   {104, 0, 0.0, 10.0}}) {
        testing::clear_group_properties(2);
        model::kprop(1) = 1;
        model::kprop(elem.ncg + 1) = code;
        for (const auto &[c, values] : kModels) {
            if (c != code) continue;
            for (std::size_t k = 0; k < values.size(); ++k) model::vprop(second + 3 + int64_t(k)) = values[k];
        }
        // Comes after the copy of the admissible values, which would overwrite it.
        if (slot > 0) model::vprop(second + slot) = value;
        // Only the last case is wholly admissible, so it must return without a stop.
        const bool good = code == 104 && slot == 0;
        ASSERT_EQ(testing::exit_status_of([&] { check_viscous_groups(model::kprop, model::vprop, speed); }),
                  good ? -1 : 1)
            << code << " " << slot;
        if (!good) {
            EXPECT_NE(screen().find("groupe 2 : loi viscoelastique " + std::to_string(code)), std::string::npos);
        }
    }
}

} // namespace
} // namespace voran
