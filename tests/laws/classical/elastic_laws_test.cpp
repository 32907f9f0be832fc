// Elastic classes and matrices shared by the toolbox and the classical
// models: the builders against the formulas of isotropic elasticity and the
// compliance of a transversely isotropic solid, el0102's forms and moduli by
// model, and prod6.
#include "laws/toolbox/toolbox.hpp"

#include "laws/classical/classical.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using lawtest::kprops;
using lawtest::props;
using testing::exit_status_of;

using Matrix = std::array<double, 36>;

// Every builder wrapper here zeroes all 36 entries first, so entries past the block a form fills
// stay comparable as zeros. Storage is by columns with a leading dimension that follows the form:
// 3 for forms 1 and 3, 4 for form 2, 6 for form 4.
Matrix isotropic(double e, double nu, int32_t form) {
    Matrix d{};
    metyp1(e, nu, form, FView<double>(d.data(), 36));
    return d;
}

// Angles are passed to metyp2 in radians, unlike the degrees that el0102 reads from the properties
// of model 2. The default request 0 keeps the zz column of form 1.
Matrix transverse(double e1, double e2, double nu1, double nu2, double g, double theta, double phi, int32_t form,
                  int32_t ndim, int32_t request = 0) {
    Matrix d{};
    metyp2(e1, e2, nu1, nu2, g, theta, phi, form, request, ndim, FView<double>(d.data(), 36));
    return d;
}

TEST(Metyp1, EveryFormHoldsTheIsotropicLaw) {
    const double e = 200.0, nu = 0.25;
    // Lame's constants: with E = 200 and nu = 0.25, l = 50 / (1.25 x 0.5) = 80, g = 200 / 2.5 = 80
    // and m = 80 + 160 = 240.
    const double l = e * nu / ((1 + nu) * (1 - 2 * nu)), g = e / (2 * (1 + nu)), m = l + 2 * g;
    // By columns; form 1 is 3 x 4 with leading dimension 3.
    const Matrix form1{m, l, 0, l, m, 0, 0, 0, g, l, l, 0};
    const Matrix form2{m, l, 0, l, l, m, 0, l, 0, 0, g, 0, l, l, 0, m};
    // In plane stress p = 200 / 0.9375 = 213.33, and the shear term p (1 - nu) / 2 = 80 equals g,
    // as it must for the same solid.
    const double p = e / (1 - nu * nu);
    const Matrix form3{p, p * nu, 0, p * nu, p, 0, 0, 0, p * (1 - nu) / 2};
    Matrix form4{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) form4[static_cast<size_t>(i + 6 * j)] = i == j ? m : l;
    // The shear terms sit on the diagonal at 0-based entries 21, 28 and 35. They are g and not 2 g
    // because the strains carry engineering shears.
    for (int i = 3; i < 6; ++i) form4[static_cast<size_t>(i + 6 * i)] = g;
    const Matrix *expected[4] = {&form1, &form2, &form3, &form4};
    for (int32_t form = 1; form <= 4; ++form) {
        const Matrix d = isotropic(e, nu, form);
        // The whole array is compared, so a form that writes outside its own block fails here too,
        // not only one with a wrong coefficient.
        for (int k = 0; k < 36; ++k)
            EXPECT_NEAR(d[static_cast<size_t>(k)], (*expected[form - 1])[static_cast<size_t>(k)], 1e-12 * e)
                << "form " << form << " entry " << k + 1;
    }
    // A zero modulus gives the zero matrix without a stop.
    for (double v : isotropic(0.0, 0.3, 4)) EXPECT_EQ(v, 0.0);
}

TEST(Metyp2, IsotropicConstantsGiveTheIsotropicMatrixInEveryFormAndFrame) {
    // This g ties the shear modulus to E and nu, which makes the material isotropic. Only then
    // must the matrix be the same for every theta and phi below.
    const double e = 70.0, nu = 0.3, g = e / (2 * (1 + nu));
    for (double theta : {0.0, 0.4, 1.9})
        for (double phi : {0.0, -0.7}) {
            for (int32_t form = 1; form <= 4; ++form) {
                const Matrix a = transverse(e, e, nu, nu, g, theta, phi, form, 2);
                const Matrix b = isotropic(e, nu, form);
                for (int k = 0; k < 36; ++k)
                    EXPECT_NEAR(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)], 1e-12 * e)
                        << "2D form " << form << " theta " << theta << " entry " << k + 1;
            }
            // The space frame is checked for form 4 alone; the other forms are plane ones and run
            // with ndim = 2.
            const Matrix a = transverse(e, e, nu, nu, g, theta, phi, 4, 3);
            const Matrix b = isotropic(e, nu, 4);
            for (int k = 0; k < 36; ++k) EXPECT_NEAR(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)], 1e-12 * e);
        }
    // Form 1 with another request: no zz column.
    const Matrix a = transverse(e, e, nu, nu, g, 0.4, 0.0, 1, 2, 1);
    // Entries 9 to 11 are column 4 of the 3 x 4 matrix. Under the default request 0 the loop above
    // finds l, l, 0 there, so the zeros come from request 1.
    for (int k = 9; k < 12; ++k) EXPECT_EQ(a[static_cast<size_t>(k)], 0.0);
}

// Engineering strains (xx, yy, zz, xy, yz, xz) of the strain tensor
// sum_k e_k a_k a_k^T + gamma (a_2 a_3^T + a_3 a_2^T) / 2.
std::array<double, 6> strains(const double a[3][3], const double e[3], double gamma23) {
    double t[3][3] = {};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[i][j] += e[k] * a[k][i] * a[k][j];
    // The engineering shear is split into two equal halves to keep the tensor symmetric. With a_2
    // along y and a_3 along z, t[1][2] = t[2][1] = gamma / 2, and the doubling on return gives
    // gamma back.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] += gamma23 / 2 * (a[1][i] * a[2][j] + a[2][i] * a[1][j]);
    return {t[0][0], t[1][1], t[2][2], 2 * t[0][1], 2 * t[1][2], 2 * t[0][2]};
}

// Plain product of a column-major 6 x 6 matrix, entry (i, j) at i + 6 j, with engineering strains.
// The result holds the stress components themselves, without a factor 2 on the shears.
std::array<double, 6> times(const Matrix &d, const std::array<double, 6> &eps) {
    std::array<double, 6> s{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) s[static_cast<size_t>(i)] += d[static_cast<size_t>(i + 6 * j)] * eps[static_cast<size_t>(j)];
    return s;
}

// The test goes from the known answer backwards: it writes the strains that a simple stress causes
// under the compliance, turns them to global axes, applies the stiffness and expects that stress
// again. Three such loadings use E1, E2, nu1, nu2 and G.
TEST(Metyp2, SpaceMatrixGivesTheStrainsOfTheTransverselyIsotropicCompliance) {
    const double e1 = 30.0, e2 = 12.0, nu1 = 0.2, nu2 = 0.15, g = 4.0, s = 2.5;
    const double theta = 0.6, phi = -0.35;
    const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    // Material axes: a1, a2 in the plane of isotropy, a3 the axis.
    const double a[3][3] = {{st, -ct, 0}, {ct * cp, st * cp, sp}, {-ct * sp, -st * sp, cp}};
    // At theta = phi = 0 the rows of a are -y, x and z, so in space the axis of isotropy starts
    // along z. In the plane forms it starts along y instead.
    const Matrix d = transverse(e1, e2, nu1, nu2, g, theta, phi, 4, 3);
    // sigma is a full tensor, so the lambda picks its six components in the order xx, yy, zz, xy,
    // yz, xz that the matrix uses.
    auto expect_stress = [&](const std::array<double, 6> &eps, const double sigma[3][3], const char *what) {
        const std::array<double, 6> r = times(d, eps);
        const double expected[6] = {sigma[0][0], sigma[1][1], sigma[2][2], sigma[0][1], sigma[1][2], sigma[0][2]};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(r[static_cast<size_t>(k)], expected[k], 1e-12) << what << " " << k + 1;
    };
    // For p == q a single dyad is written, since adding the swapped one would double the stress.
    // For p != q both are needed for a symmetric tensor whose shear is v. All nine entries are
    // overwritten, so sigma can be reused.
    auto outer = [&](int p, int q, double v, double out[3][3]) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out[i][j] = v * (a[p][i] * a[q][j] + (p == q ? 0.0 : a[q][i] * a[p][j]));
    };
    double sigma[3][3];
    // Uniaxial stress along the axis: s / E2 along it, -nu2 s / E2 across.
    const double along_axis[3] = {-nu2 * s / e2, -nu2 * s / e2, s / e2};
    outer(2, 2, s, sigma);
    expect_stress(strains(a, along_axis, 0.0), sigma, "along the axis");
    // Uniaxial stress along a2, in the plane of isotropy.
    const double in_plane[3] = {-nu1 * s / e1, s / e1, -nu2 * s / e2};
    // The strain along the axis is -nu2 s / E2 = -0.15 x 2.5 / 12 = -0.03125, the same ratio as
    // for the load along the axis with the roles exchanged. The symmetry of the compliance
    // requires this; nu2 / E1 would break it.
    outer(1, 1, s, sigma);
    expect_stress(strains(a, in_plane, 0.0), sigma, "in the plane");
    // Shear of a plane that holds the axis: gamma = tau / G.
    const double none[3] = {0, 0, 0};
    outer(1, 2, s, sigma);
    // gamma = 2.5 / 4 = 0.625 is the full engineering shear. strains() does the halving, so it
    // must not be halved here.
    expect_stress(strains(a, none, s / g), sigma, "shear");
}

TEST(Metyp2, PlaneFormsTurnTheAxisWithTheAngle) {
    // theta = 90 degrees: material axis 1 along y, the axis (axis 2) along
    // -x.  Uniaxial stress along x: eps_xx = s / E2, eps_yy = eps_zz =
    // -nu2 s / E2.
    const double e1 = 30.0, e2 = 12.0, nu1 = 0.2, nu2 = 0.15, g = 4.0, s = 3.0, half_pi = 1.5707963267948966;
    const Matrix d4 = transverse(e1, e2, nu1, nu2, g, half_pi, 0.0, 4, 2);
    // With s = 3 the strains are 3 / 12 = 0.25 along x and -0.15 x 0.25 = -0.0375 along y and z. A
    // stiffness that left the axis along y would not return a pure xx stress.
    const std::array<double, 6> r = times(d4, {s / e2, -nu2 * s / e2, -nu2 * s / e2, 0, 0, 0});
    const double expected[6] = {s, 0, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(r[static_cast<size_t>(k)], expected[k], 1e-12) << k + 1;
    // The axisymmetric 4 x 4 (xx, yy, xy, zz) is the same law.
    const Matrix d2 = transverse(e1, e2, nu1, nu2, g, half_pi, 0.0, 2, 2);
    // Form 2 keeps xy third and zz fourth, while form 4 has zz third and xy fourth. So entry (4,
    // 1) of d2, the zz-xx coupling, is compared with entry (3, 1) of d4.
    const int map[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(d2[static_cast<size_t>(i + 4 * j)], d4[static_cast<size_t>(map[i] + 6 * map[j])], 1e-12)
                << i + 1 << "," << j + 1;
    // Plane stress: eps_xx = s / E2, eps_yy = -nu2 s / E2.
    const Matrix d3 = transverse(e1, e2, nu1, nu2, g, half_pi, 0.0, 3, 2);
    const double exx = s / e2, eyy = -nu2 * s / e2;
    // By columns of three, entries 0 and 3 are the xx row and entries 1 and 4 the yy row. The
    // shear strain is zero, so the third column is not needed. The free lateral contraction must
    // leave no yy stress.
    EXPECT_NEAR(d3[0] * exx + d3[3] * eyy, s, 1e-12);
    EXPECT_NEAR(d3[1] * exx + d3[4] * eyy, 0.0, 1e-12);
}

// The fixture adds nothing to Sandbox; it groups the tests that read back screen() or errors()
// after a stop.
class ElasticStops : public testing::Sandbox {};

TEST_F(ElasticStops, BuildersRefuseTheirData) {
    struct Case {
        std::function<void()> run;
        const char *text;
    };
    // The values -1 and 0.5 of the Poisson ratio are themselves refused, while for Young's modulus
    // the refusal starts below zero.
    const Case cases[] = {
        {[] { isotropic(-1.0, 0.2, 4); }, "STOP METYP1 : YOUNG < 0"},
        {[] { isotropic(10.0, -1.0, 4); }, "STOP METYP1 : POISS <= -1"},
        {[] { isotropic(10.0, 0.5, 4); }, "STOP METYP1 : POISS >= 0.5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(exit_status_of(c.run), 1);
        EXPECT_NE(errors().find(c.text), std::string::npos) << errors();
    }
    // nu2 at its bound sqrt((1 - nu1) E2 / 2 E1): Delta = 0.
    const double nu2 = std::sqrt(0.5 * (1 - 0.2) * 12.0 / 30.0);
    // The bound is sqrt(0.5 x 0.8 x 12 / 30) = sqrt(0.16) = 0.4, and reaching it is enough to
    // stop. The message goes to the screen and names EL0102, although metyp2 is called directly.
    EXPECT_EQ(exit_status_of([&] { transverse(30, 12, 0.2, nu2, 4, 0, 0, 4, 3); }), 1);
    EXPECT_NE(screen().find("STOP in EL0102, IERRVQ = 102"), std::string::npos) << screen();
}

TEST(Cielas, ClassesOfClassicalModelsAndToolboxLaws) {
    struct Row {
        int32_t imod, nelas, ielas;
    };
    // Below model 10000 the rows leave NELAS at 0 and the model number gives the class. At 10000
    // NELAS decides: 8 gives class 1 and 19 gives class 9, while 12 gives -1.
    const Row rows[] = {{1, 0, 0},      {13, 0, 0},     {24, 0, 0},     {25, 0, 1},     {2, 0, 2},
                        {40, 0, 2},     {85, 0, 3},     {8, 0, 4},      {9, 0, 4},      {3, 0, -1},
                        {47, 0, -1},    {10000, 0, 0},  {10000, 8, 1},  {10000, 2, 2},  {10000, 5, 3},
                        {10000, 11, 5}, {10000, 15, 6}, {10000, 16, 7}, {10000, 24, 8}, {10000, 19, 9},
                        {10000, 12, -1}};
    for (const Row &r : rows) {
        auto kp = kprops(r.imod);
        // NELAS is the third integer property and has to be set before cielas reads the view.
        kp(3) = r.nelas;
        int32_t ielas = -1;
        cielas(kp.view(), ielas);
        EXPECT_EQ(ielas, r.ielas) << r.imod << " " << r.nelas;
    }
}

TEST(El0102, ClassicalModelsInTheFormOfTheProblem) {
    const double e = 210.0, nu = 0.3;
    // From position 2 on: E, nu, then the slopes of E and nu along the vertical. The slopes matter
    // only to model 25; model 1 must ignore them.
    auto vp = props({1.0, e, nu, 5.0, 0.01});
    auto kp = kprops(1, 1);
    FArray<double> state(1);
    Matrix d{};
    FView<double> dv(d.data(), 36);
    auto expect = [&](const Matrix &want, const char *what) {
        for (int k = 0; k < 36; ++k) EXPECT_NEAR(d[static_cast<size_t>(k)], want[static_cast<size_t>(k)], 1e-10) << what << " " << k + 1;
    };
    // The buffer starts full of nines, so the call has to clear the entries that form 1 does not
    // use as well as write its twelve.
    d.fill(9.0);
    el0102(vp.view(), dv, kp.view(), state.view(), 1, 0, 0, 0, 1, 2);
    expect(isotropic(e, nu, 1), "plane strain");
    // The last two arguments are the request and the dimension. Requests 2 and 5 override the
    // plane-strain form in 2D. The buffer is not refilled between calls, so going from the 6 x 6
    // form to the 3 x 3 one also requires old entries to be cleared.
    el0102(vp.view(), dv, kp.view(), state.view(), 1, 0, 0, 0, 2, 2);
    expect(isotropic(e, nu, 4), "request 2");
    el0102(vp.view(), dv, kp.view(), state.view(), 1, 0, 0, 0, 5, 2);
    expect(isotropic(e, nu, 3), "request 5");
    el0102(vp.view(), dv, kp.view(), state.view(), 1, 0, 0, 0, 0, 3);
    expect(isotropic(e, nu, 4), "space");
    // Model 25: E and nu affine in the vertical coordinate (y in 2D, z in 3D).
    kp(1) = 25;
    // The three coordinates differ so that a wrong choice shows: y = 2 gives E = 220 and nu =
    // 0.32, z = 7 gives E = 245 and nu = 0.37, and x = 9 would give 255 and 0.39.
    el0102(vp.view(), dv, kp.view(), state.view(), 1, 9.0, 2.0, 7.0, 1, 2);
    expect(isotropic(e + 2.0 * 5.0, nu + 2.0 * 0.01, 1), "model 25 in 2D");
    el0102(vp.view(), dv, kp.view(), state.view(), 1, 9.0, 2.0, 7.0, 1, 3);
    expect(isotropic(e + 7.0 * 5.0, nu + 7.0 * 0.01, 4), "model 25 in 3D");
    // Model 2: transversely isotropic, angles in degrees.
    kp(1) = 2;
    // Model 2 reads E1, E2, nu1, nu2, G and then the two angles, from position 2 on. The expected
    // matrix below converts the angles to radians itself.
    auto vt = props({1.0, 30.0, 12.0, 0.2, 0.15, 4.0, 30.0, -20.0});
    el0102(vt.view(), dv, kp.view(), state.view(), 1, 0, 0, 0, 0, 3);
    const double degree = 0.017453292519943295;
    expect(transverse(30.0, 12.0, 0.2, 0.15, 4.0, 30.0 * degree, -20.0 * degree, 4, 3), "model 2");
    // Above the toolbox: no moduli, a zero matrix.
    kp(1) = 10001;
    // The buffer still holds the matrix of model 2, so zeros here mean that el0102 cleared it.
    el0102(vp.view(), dv, kp.view(), state.view(), 1, 0, 0, 0, 1, 3);
    expect(Matrix{}, "model 10001");
}

// Model 3 is one that the class table above maps to -1. Asking el0102 for its moduli must end the
// run with status 1 and print the model number after the message.
TEST_F(ElasticStops, ModelsWithoutClassicalModuliStop) {
    auto vp = props({1.0, 210.0, 0.3});
    FArray<double> state(1);
    Matrix d{};
    auto run = [&](int32_t imod, int32_t request) {
        return exit_status_of([&] {
            auto kp = kprops(imod, 1);
            el0102(vp.view(), FView<double>(d.data(), 36), kp.view(), state.view(), 1, 0, 0, 0, request, 3);
        });
    };
    EXPECT_EQ(run(3, 1), 1);
    EXPECT_NE(screen().find(" VALEUR DE IMOD NON CONFORME DANS PETYP0 3"), std::string::npos) << screen();
}

// The compliance times the stiffness of the same constants and frame is the
// 6 x 6 identity; el0102's request 3 gives the compliance.
TEST(Mstyp, ComplianceInvertsTheStiffness) {
    const double degree = 0.017453292519943295;
    // Forms the product S D entry by entry, both matrices column-major 6 x 6. Stiffness and
    // compliance both work on engineering shears, so the shear terms are 1/G against G and no
    // factor 2 enters the product.
    auto expect_inverse = [](const Matrix &s, const Matrix &d, const char *what) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 6; ++k) sum += s[static_cast<size_t>(i + 6 * k)] * d[static_cast<size_t>(k + 6 * j)];
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << what << " " << i + 1 << j + 1;
            }
    };
    Matrix s{};
    mstyp1(210.0, 0.3, FView<double>(s.data(), 36));
    // These three entries fix the convention before the inverse test uses it: 1/E on the diagonal,
    // -nu/E off it, and at entry 21, the xy diagonal term, 1/G = 2 (1 + nu) / E = 2.6 / 210.
    EXPECT_DOUBLE_EQ(s[0], 1.0 / 210.0);
    EXPECT_DOUBLE_EQ(s[1], -0.3 / 210.0);
    EXPECT_DOUBLE_EQ(s[21], 2.6 / 210.0);
    expect_inverse(s, isotropic(210.0, 0.3, 4), "isotropic");
    struct Case {
        int32_t ndim;
        double theta, phi;
    };
    // Angles are in degrees here. Both dimensions start from the unturned frame, so a failure in
    // the turned cases alone points to the rotation and not to the constants.
    for (const Case &c : {Case{2, 0.0, 0.0}, Case{2, 30.0, 0.0}, Case{2, -125.0, 0.0}, Case{3, 0.0, 0.0},
                          Case{3, 30.0, -20.0}, Case{3, 200.0, 75.0}}) {
        // Refilled for each case: mstyp2 must write the zeros of the compliance too, or the nines
        // would spoil the product.
        s.fill(9.0);
        mstyp2(30.0, 12.0, 0.2, 0.15, 4.0, c.theta * degree, c.phi * degree, c.ndim, FView<double>(s.data(), 36));
        expect_inverse(s, transverse(30.0, 12.0, 0.2, 0.15, 4.0, c.theta * degree, c.phi * degree, 4, c.ndim),
                       c.ndim == 2 ? "transverse 2D" : "transverse 3D");
    }
    // Through el0102: model 1 (E, nu in VPROP 2, 3) under request 3.
    auto vp = props({1.0, 210.0, 0.3});
    auto kp = kprops(1, 1);
    FArray<double> state(1);
    Matrix d{};
    d.fill(5.0);
    // The problem is a 2D one, yet request 3 returns the full 6 x 6 compliance. The comparison is
    // exact over all 36 entries, so the fives must be gone and the values must be those of mstyp1.
    el0102(vp.view(), FView<double>(d.data(), 36), kp.view(), state.view(), 1, 0, 0, 0, 3, 2);
    Matrix expected{};
    mstyp1(210.0, 0.3, FView<double>(expected.data(), 36));
    for (int k = 0; k < 36; ++k) EXPECT_EQ(d[static_cast<size_t>(k)], expected[static_cast<size_t>(k)]) << k + 1;
}

// The compliance divides by E, so E = 0 is refused here, unlike in metyp1 where it gives a zero
// stiffness.
TEST_F(ElasticStops, IsotropicComplianceRefusesItsBounds) {
    struct Case {
        double e, nu;
        const char *text;
    };
    for (const Case &c : {Case{0.0, 0.3, "MSTYP1 : YOUNG <= 0"}, Case{10.0, -1.0, "MSTYP1 : POISS <= -1"},
                          Case{10.0, 0.5, "MSTYP1 : POISS >= 0.5"}}) {
        Matrix s{};
        EXPECT_EQ(exit_status_of([&] { mstyp1(c.e, c.nu, FView<double>(s.data(), 36)); }), 1) << c.text;
        // Both outputs are searched, so the test requires the message but not the channel it is
        // written to.
        EXPECT_NE((screen() + errors()).find(c.text), std::string::npos) << c.text;
    }
    // The stiffness of E = 0 is the zero matrix, no stop.
    EXPECT_EQ(isotropic(0.0, 0.3, 4), Matrix{});
}

TEST(Prod6, AppliesTheColumnsOfTheMatrixToEngineeringStrains) {
    Matrix id{};
    // Steps of 7 walk the diagonal of a 6 x 6 matrix stored by columns: 0, 7, 14, up to 35.
    for (int i = 0; i < 6; ++i) id[static_cast<size_t>(7 * i)] = 1.0;
    // The arguments of sym come in the order xx, yy, zz, xy, yz, xz, as the results show: with the
    // identity matrix the tensor shears 4, 5 and 6 come out as 8, 10 and 12.
    Tensor e = lawtest::sym(1, 2, 3, 4, 5, 6), c;
    prod6(c, FView<double>(id.data(), 36), e);
    EXPECT_EQ(c(1, 1), 1.0);
    EXPECT_EQ(c(3, 3), 3.0);
    EXPECT_EQ(c(1, 2), 8.0); // the engineering shear is not halved back
    EXPECT_EQ(c(2, 1), 8.0);
    EXPECT_EQ(c(2, 3), 10.0);
    EXPECT_EQ(c(1, 3), 12.0);
    // Component k is sum_j D(j, k) e_j: a matrix with one term D(2, 1).
    Matrix one{};
    // Entry 1 is row 2, column 1. prod6 sums down a column, so the term multiplies e_yy = 2 and
    // lands in xx as 1. times() would put it in yy instead; the two agree only for symmetric
    // matrices. c is reused, so its old yy value 2 must also be overwritten.
    one[1] = 0.5;
    prod6(c, FView<double>(one.data(), 36), e);
    EXPECT_EQ(c(1, 1), 1.0); // 0.5 x e_yy
    EXPECT_EQ(c(2, 2), 0.0);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// Orthotropic constants used below: E1, E2, E3, nu12, nu23, nu13, G12, G23, G13.
struct Ortho {
    // The objects are filled by position, so this order matters. The ratios follow the rule that
    // the 1-2 coupling of the compliance is -nu12 / E1, as the plane-stress formula below uses it.
    double e1, e2, e3, nu12, nu23, nu13, g12, g23, g13;
};

// metyp3 takes the Poisson ratios before the moduli, and the form before the dimension. The frame
// is passed by value because the view needs writable storage, which also lets callers give a
// temporary.
Matrix orthotropic(const Ortho &o, double theta, Matrix frame, int32_t form, int32_t ndim) {
    Matrix d{};
    metyp3(o.nu12, o.nu23, o.nu13, o.e1, o.e2, o.e3, o.g12, o.g23, o.g13, theta, FView<double>(frame.data(), 36),
           form, ndim, FView<double>(d.data(), 36));
    return d;
}

// The argument order differs from metyp3: moduli first, then nu13, nu12, nu23, and the dimension
// before the form. All of them are plain numbers, so the compiler would not catch a swap.
Matrix orthotropic_compliance(const Ortho &o, double theta, Matrix frame, int32_t form, int32_t ndim) {
    Matrix s{};
    mstyp3(o.e1, o.e2, o.e3, o.nu13, o.nu12, o.nu23, o.g12, o.g23, o.g13, theta, FView<double>(frame.data(), 36),
           ndim, form, FView<double>(s.data(), 36));
    return s;
}

// The first nine entries that passag fills are read by turned() as a column-major 3 x 3 rotation;
// metyp3, mstyp3 and metyp4 receive the whole array.
Matrix frame_of(double a1, double a2, double a3) {
    Matrix p{};
    passag(a1, a2, a3, FView<double>(p.data(), 36), 2);
    return p;
}

TEST(Metyp3, IsotropicConstantsGiveTheIsotropicMatrix) {
    const double e = 210.0, nu = 0.3, g = e / (2.0 * (1.0 + nu));
    const Ortho iso{e, e, e, nu, nu, nu, g, g, g};
    for (double theta : {0.0, 0.7, -2.1}) {
        // Form 2 is left out because metyp3 stops on it, as OrthotropicStiffnessRefusals checks.
        for (int32_t form : {1, 3, 4}) {
            const Matrix d = orthotropic(iso, theta, Matrix{}, form, 2), ref = isotropic(e, nu, form);
            for (int k = 0; k < 36; ++k)
                EXPECT_NEAR(d[static_cast<size_t>(k)], ref[static_cast<size_t>(k)], 1e-12 * e)
                    << "form " << form << " theta " << theta << " entry " << k + 1;
        }
        // In 3D the frame carries the rotation and theta stays 0; in the plane calls above it is
        // the reverse, with a zero frame and theta set.
        const Matrix d = orthotropic(iso, 0.0, frame_of(theta, 0.4, -1.3), 4, 3), ref = isotropic(e, nu, 4);
        for (int k = 0; k < 36; ++k)
            EXPECT_NEAR(d[static_cast<size_t>(k)], ref[static_cast<size_t>(k)], 1e-12 * e) << "3D entry " << k + 1;
    }
}

// Plane stress turned by 30 degrees: the inverse's (1,1) term is 1/Ex =
// c^4/E1 + (1/G12 - 2 nu12/E1) c^2 s^2 + s^4/E2.
TEST(Metyp3, PlaneStressTurnedGivesTheRotatedModulus) {
    const Ortho o{40.0, 10.0, 8.0, 0.25, 0.3, 0.2, 5.0, 3.0, 4.0};
    const double t = 30.0 * 0.017453292519943295, c = std::cos(t), s = std::sin(t);
    const Matrix d = orthotropic(o, t, Matrix{}, 3, 2);
    // The (1,1) term of the inverse of the 3 x 3 block by cofactors.
    auto m = [&](int i, int j) { return d[static_cast<size_t>(i - 1 + 3 * (j - 1))]; };
    // The determinant is expanded along the first row. The inverse is needed because 1/Ex is the
    // xx strain under an xx stress alone, a term of the compliance and not of the stiffness.
    const double det = m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) -
                       m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
                       m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
    const double inv11 = (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) / det;
    // At 30 degrees c^4 = 0.5625, c^2 s^2 = 0.1875 and s^4 = 0.0625, so the sum is 0.0140625 +
    // 0.1875 x 0.1875 + 0.00625 = 0.05546875, an apparent modulus of about 18.03 between E2 = 10
    // and E1 = 40.
    const double expected = std::pow(c, 4) / o.e1 + (1.0 / o.g12 - 2.0 * o.nu12 / o.e1) * c * c * s * s +
                            std::pow(s, 4) / o.e2;
    EXPECT_NEAR(inv11, expected, 1e-12 * expected);
}

TEST(Metyp3, ComplianceInvertsTheStiffness) {
    const Ortho o{40.0, 10.0, 8.0, 0.25, 0.3, 0.2, 5.0, 3.0, 4.0};
    // Multiplies a compact stiffness by the matching rows and columns of the 6 x 6 compliance. In
    // form 1 the identity requires the compliance to include the condition of zero zz strain; the
    // plain 3D terms would invert the plane-stress stiffness instead.
    auto expect_inverse = [](const Matrix &s, const Matrix &d, const std::vector<int> &rows, int ld, const char *what) {
        // rows: the positions of the stiffness's components in the 6 x 6 compliance.
        const int n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double sum = 0.0;
                // rows is 1-based and addresses s, while k addresses d directly with its own
                // leading dimension. With {1, 2, 4} and k = 2, column 4 of the compliance meets
                // the third row of d, both xy. The fourth column of form 1 is never read.
                for (int k = 0; k < n; ++k)
                    sum += s[static_cast<size_t>(rows[i] - 1 + 6 * (rows[k] - 1))] *
                           d[static_cast<size_t>(k + ld * j)];
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << what << " " << i + 1 << j + 1;
            }
    };
    const double t = 0.6;
    expect_inverse(orthotropic_compliance(o, t, Matrix{}, 4, 2), orthotropic(o, t, Matrix{}, 4, 2),
                   {1, 2, 3, 4, 5, 6}, 6, "2D form 4");
    // Form 1: the plane-strain in-plane stiffness (xx, yy, xy) against the
    // compliance's rows and columns 1, 2 and 4.
    expect_inverse(orthotropic_compliance(o, t, Matrix{}, 1, 2), orthotropic(o, t, Matrix{}, 1, 2), {1, 2, 4}, 3,
                   "2D form 1");
    const Matrix p = frame_of(0.3, -1.1, 2.2);
    expect_inverse(orthotropic_compliance(o, 0.0, p, 4, 3), orthotropic(o, 0.0, p, 4, 3), {1, 2, 3, 4, 5, 6}, 6,
                   "3D");
}

TEST_F(ElasticStops, OrthotropicStiffnessRefusals) {
    const Ortho o{40.0, 10.0, 8.0, 0.25, 0.3, 0.2, 5.0, 3.0, 4.0};
    EXPECT_EQ(exit_status_of([&] { orthotropic(o, 0.0, Matrix{}, 2, 2); }), 1);
    EXPECT_NE((screen() + errors()).find("CALCUL AXISYMETRIQUE NON PREVU POUR NELAS=14, 15, 16 et 17"),
              std::string::npos);
    // nu12 = nu23 = nu13 = 0.6 with equal moduli: Delta = 1 - 3(0.36) - 2(0.216) < 0.
    const Ortho unstable{10.0, 10.0, 10.0, 0.6, 0.6, 0.6, 5.0, 5.0, 5.0};
    // With these values Delta = 1 - 1.08 - 0.432 = -0.512. The stop must print the coefficients as
    // well as its code, so both texts are looked for.
    EXPECT_EQ(exit_status_of([&] { orthotropic(unstable, 0.0, Matrix{}, 4, 2); }), 1);
    EXPECT_NE(screen().find("COEF"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in METYP3, IERRVQ = 1108"), std::string::npos) << screen();
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// Packs each column from its diagonal down: column 1 fills c[0] to c[5], column 2 c[6] to c[10],
// column 3 c[11] to c[14], and C(4,4) is c[15]. The upper triangle is not read, so the matrix
// given must be symmetric.
std::array<double, 21> lower_triangle(const Matrix &c6) {
    std::array<double, 21> c{};
    int k = 0;
    for (int j = 0; j < 6; ++j)
        for (int i = j; i < 6; ++i) c[static_cast<size_t>(k++)] = c6[static_cast<size_t>(i + 6 * j)];
    return c;
}

// The constants and the frame are copies for the same reason as in orthotropic(): the views need
// writable storage.
Matrix anisotropic(std::array<double, 21> c, double theta, Matrix frame, int32_t form, int32_t ndim) {
    Matrix d{};
    metyp4(FView<double>(c.data(), 21), theta, FView<double>(frame.data(), 36), form, ndim,
           FView<double>(d.data(), 36));
    return d;
}

// A symmetric positive material matrix with every coupling present.
Matrix full_material() {
    // Diagonal terms run from 50 to 65 and the others from 1.5 to 5.5. In the last row the others
    // add up to 22.5 against 65, and the other rows are dominated likewise, which with symmetry
    // makes the matrix positive definite.
    Matrix c{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) c[static_cast<size_t>(i + 6 * j)] = i == j ? 50.0 + 3.0 * i : 1.0 + 0.5 * (i + j);
    return c;
}

// The symmetric tensor of a vector (shears divided by `shear`), turned as
// R X R^T (R by rows from the 3 x 3 column-major r), back to a vector.
std::array<double, 6> turned(const Matrix &r, const std::array<double, 6> &v, double shear, bool transpose) {
    // With transpose set the accessor swaps its indices, so the same loops form R^T X R, which
    // undoes the turn when R is a rotation.
    auto R = [&](int i, int j) { return transpose ? r[static_cast<size_t>(j + 3 * i)] : r[static_cast<size_t>(i + 3 * j)]; };
    // Pass shear = 2 for strains, so that an engineering shear of 0.8e-3 enters the tensor as
    // 0.4e-3, and shear = 1 for stresses. The return line multiplies by the same factor.
    const double x[3][3] = {{v[0], v[3] / shear, v[5] / shear}, {v[3] / shear, v[1], v[4] / shear},
                            {v[5] / shear, v[4] / shear, v[2]}};
    double y[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) y[i][j] += R(i, k) * x[k][l] * R(j, l);
    return {y[0][0], y[1][1], y[2][2], shear * y[0][1], shear * y[1][2], shear * y[0][2]};
}

TEST(Metyp4, GeneralAnisotropicMatrixInTheGlobalAxes) {
    const Matrix c6 = full_material();
    const auto c = lower_triangle(c6);
    // 3D: D e = P^T (C (P e P^T)) P, the rotation formed on tensors here.
    const Matrix p = frame_of(0.3, -1.1, 2.2);
    const Matrix d = anisotropic(c, 0.0, p, 4, 3);
    // No component is zero, so each of the 36 terms of d takes part in the comparison.
    const std::array<double, 6> e = {1e-3, -2e-3, 0.5e-3, 0.8e-3, -0.3e-3, 1.1e-3};
    const auto local = turned(p, e, 2.0, false);
    std::array<double, 6> sig_local{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) sig_local[static_cast<size_t>(i)] += c6[static_cast<size_t>(i + 6 * j)] * local[static_cast<size_t>(j)];
    // Stresses go back to the global axes with the transposed rotation and without the factor 2
    // that the strains needed on the way in.
    const auto sig = turned(p, sig_local, 1.0, true);
    for (int i = 0; i < 6; ++i) {
        double de = 0.0;
        for (int j = 0; j < 6; ++j) de += d[static_cast<size_t>(i + 6 * j)] * e[static_cast<size_t>(j)];
        // The tolerance scales with the size of the stresses, a modulus of about 60 times a strain
        // of about 3e-3.
        EXPECT_NEAR(de, sig[static_cast<size_t>(i)], 1e-12 * 60.0 * 3e-3) << "component " << i + 1;
    }
    // Form 1 at theta = 0: the in-plane block and column 4 = (C3, C8, 0).
    const Matrix d1 = anisotropic(c, 0.0, Matrix{}, 1, 2);
    // Picks the rows and columns xx, yy, xy from the packed constants: c[3] is C(4,1), c[6] is
    // C(2,2), c[8] is C(4,2) and c[15] is C(4,4). At theta = 0 no rounding is accepted, hence the
    // exact comparison.
    const double block[9] = {c[0], c[1], c[3], c[1], c[6], c[8], c[3], c[8], c[15]};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(d1[static_cast<size_t>(k)], block[k]) << k + 1;
    EXPECT_EQ(d1[9], c[2]);
    EXPECT_EQ(d1[10], c[7]);
    EXPECT_EQ(d1[11], 0.0);
    // Isotropic constants give metyp1 in forms 1 and 4 at any angle.
    const auto iso = lower_triangle(isotropic(210.0, 0.3, 4));
    // Only these two forms are run, since metyp4 stops on forms 2 and 3.
    for (int32_t form : {1, 4}) {
        const Matrix a = anisotropic(iso, 0.9, Matrix{}, form, 2), ref = isotropic(210.0, 0.3, form);
        for (int k = 0; k < 36; ++k) EXPECT_NEAR(a[static_cast<size_t>(k)], ref[static_cast<size_t>(k)], 1e-12 * 210.0) << form << " " << k + 1;
    }
}

TEST(Menndr, AddsTheUndrainedModulusToTheNormalCouplings) {
    struct Case {
        int32_t form;
        std::vector<int> changed; // 1-based positions
    };
    // The positions are the rows of normal stresses in the columns of normal strains. In form 2,
    // zz is fourth, so column 1 gives 1, 2, 4 and column 4 gives 13, 14, 16. Form 1 has no zz row,
    // so its last column gives only 10 and 11.
    for (const Case &t : {Case{1, {1, 2, 4, 5, 10, 11}}, Case{2, {1, 2, 4, 5, 6, 8, 13, 14, 16}},
                          Case{4, {1, 2, 3, 7, 8, 9, 13, 14, 15}}}) {
        Matrix d{};
        // Each entry holds its own index, so the values all differ and an addition in the wrong
        // place cannot go unnoticed. Small whole numbers also keep the sums exact.
        for (int k = 0; k < 36; ++k) d[static_cast<size_t>(k)] = k;
        const Matrix before = d;
        menndr(FView<double>(d.data(), 36), 0.0, t.form);
        EXPECT_EQ(d, before) << "a = 0, form " << t.form;
        // The modulus is added to what the matrix already holds, so a second call with a nonzero
        // value would add it again.
        menndr(FView<double>(d.data(), 36), 7.0, t.form);
        for (int k = 1; k <= 36; ++k) {
            const bool hit = std::find(t.changed.begin(), t.changed.end(), k) != t.changed.end();
            EXPECT_EQ(d[static_cast<size_t>(k - 1)], before[static_cast<size_t>(k - 1)] + (hit ? 7.0 : 0.0))
                << "form " << t.form << " entry " << k;
        }
    }
}

TEST_F(ElasticStops, AnisotropicAndUndrainedRefusals) {
    const auto c = lower_triangle(full_material());
    struct Case {
        int32_t form;
        const char *text;
    };
    for (const Case &t : {Case{2, "CALCUL AXISYMETRIQUE NON PREVU POUR NELAS=18/19"},
                          Case{3, "CONTRAINTE PLANE NON PREVUE POUR NELAS=18/19"}}) {
        EXPECT_EQ(exit_status_of([&] { anisotropic(c, 0.0, Matrix{}, t.form, 2); }), 1);
        EXPECT_NE((screen() + errors()).find(t.text), std::string::npos) << t.text;
    }
    Matrix s{};
    // Filled with threes so that the zero matrix expected after the stop proves that mstyp4 clears
    // its result first. The check also relies on exit_status_of running the call on the test's own
    // memory.
    s.fill(3.0);
    EXPECT_EQ(exit_status_of([&] { mstyp4(FView<double>(s.data(), 36)); }), 1);
    EXPECT_EQ(s, Matrix{});
    EXPECT_NE((screen() + errors()).find("SUBROUTINE MSTYP4 - matrice de souplesse non implementee pour NELAS=9"),
              std::string::npos);
    // Plane stress has no undrained form: menndr stops on form 3, and the message names EL0102 as
    // the place.
    EXPECT_EQ(exit_status_of([&] { menndr(FView<double>(s.data(), 36), 1.0, 3); }), 1);
    EXPECT_NE(screen().find("STOP in EL0102, IERRVQ = 1103"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
