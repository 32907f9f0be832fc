// The elastic matrix of toolbox groups (material model 10000) from el0102:
// the laws of the catalogue against the builders' closed forms and against
// hand-computed orientations, the zone factor of imposed strain 31, the
// undrained water term, the refusals and the points where an oriented law
// has no orientation.
#include "laws/toolbox/toolbox.hpp"
#include "laws/damage/damage_laws.hpp"

#include "fe/elasticity.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Matrix = std::array<double, 36>;

constexpr double kDegree = 0.017453292519943295;

// A toolbox group laid out as the reader stores it: VPROP 1 the density,
// then the ELAS values, then the other blocks in keyword order.
struct Group {
    FArray<int32_t> kprop = FArray<int32_t>(50);
    FArray<double> vprop = FArray<double>(120);
    FArray<double> state = FArray<double>(200);
    int32_t ndim;

    Group(int32_t inat, int32_t nelas, const std::vector<double> &elas, int32_t dim,
          const std::vector<double> &after = {}, const std::function<void(FArray<int32_t> &)> &codes = {})
        : ndim(dim) {
        elem.ncg = 50;
        elem.ngrpe = 1;
        kprop(1) = 10000;
        kprop(2) = inat;
        kprop(3) = nelas;
        kprop(48) = 1;
        if (codes) codes(kprop);
        int32_t w = 2;
        for (double v : elas) vprop(w++) = v;
        for (double v : after) vprop(w++) = v;
        inikbo(kprop.view(), vprop.view(), ndim);
    }
    Matrix matrix(int32_t request, double x = 0.0, double y = 0.0, double z = 0.0, int32_t point = 1) {
        Matrix d;
        d.fill(7.0);
        el0102(vprop.view(), FView<double>(d.data(), 36), kprop.view(), state.view(), point, x, y, z, request, ndim);
        return d;
    }
};

Matrix isotropic(double e, double nu, int32_t form) {
    Matrix d{};
    metyp1(e, nu, form, FView<double>(d.data(), 36));
    return d;
}

Matrix transverse(double e1, double e2, double nu1, double nu2, double g, double theta, double phi, int32_t form,
                  int32_t ndim, int32_t request = 0) {
    Matrix d{};
    metyp2(e1, e2, nu1, nu2, g, theta, phi, form, request, ndim, FView<double>(d.data(), 36));
    return d;
}

void expect_matrix(const Matrix &a, const Matrix &b, double tol, const std::string &what) {
    for (size_t k = 0; k < 36; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " entry " << k + 1;
}

class ToolboxElastic : public lawtest::StopTest {
  protected:
    void SetUp() override {
        lawtest::StopTest::SetUp();
        rgdt.icod = 1;
        plas.imet = 0;
        plas.npg = 4;
    }
};

TEST_F(ToolboxElastic, IsotropicLawsInEveryFormAndTheirPositionDependence) {
    const double e = 3.0e4, nu = 0.2;
    // NELAS 0 in the form of the problem, request 2 (form 4) and 5 (form 3).
    for (int32_t inat : {1, 2, 3}) {
        Group g(inat, 0, {e, nu}, 2);
        expect_matrix(g.matrix(1), isotropic(e, nu, inat), 1e-12 * e, "NELAS 0 INAT " + std::to_string(inat));
        expect_matrix(g.matrix(2), isotropic(e, nu, 4), 1e-12 * e, "request 2");
        expect_matrix(g.matrix(5), isotropic(e, nu, 3), 1e-12 * e, "request 5");
    }
    Group space(0, 0, {e, nu}, 3);
    expect_matrix(space.matrix(0), isotropic(e, nu, 4), 1e-12 * e, "3D");
    // NELAS 1 with zero gradients is NELAS 0; with gradients E and nu follow
    // the vertical coordinate (y in 2D, z in 3D).
    Group flat(1, 1, {e, nu, 0.0, 0.0}, 2);
    expect_matrix(flat.matrix(1, 3.0, -4.0), isotropic(e, nu, 1), 1e-12 * e, "NELAS 1 flat");
    Group graded(1, 1, {e, nu, 100.0, 0.01}, 2);
    expect_matrix(graded.matrix(1, 3.0, -4.0, 9.0), isotropic(e - 400.0, nu - 0.04, 1), 1e-12 * e, "NELAS 1 2D");
    Group graded3(0, 1, {e, nu, 100.0, 0.01}, 3);
    expect_matrix(graded3.matrix(0, 3.0, -4.0, 5.0), isotropic(e + 500.0, nu + 0.05, 4), 1e-12 * e, "NELAS 1 3D");
    // NELAS 8: E = E0 + k <h - z>^alpha; alpha = 1 below h gives E0 + k (h - z).
    Group layered(1, 8, {e, 200.0, 10.0, 1.0, nu}, 2);
    expect_matrix(layered.matrix(1, 0.0, 12.0), isotropic(e, nu, 1), 0.0, "NELAS 8 above h");
    expect_matrix(layered.matrix(1, 0.0, 10.0), isotropic(e, nu, 1), 0.0, "NELAS 8 at h");
    expect_matrix(layered.matrix(1, 0.0, 4.0), isotropic(e + 200.0 * 6.0, nu, 1), 1e-12 * e, "NELAS 8 below h");
    Group power(0, 8, {e, 200.0, 10.0, 0.5, nu}, 3);
    expect_matrix(power.matrix(0, 0.0, 0.0, 6.0), isotropic(e + 200.0 * 2.0, nu, 4), 1e-12 * e, "NELAS 8 3D");
}

TEST_F(ToolboxElastic, TransverselyIsotropicLawsTakeTheirAnglesInDegrees) {
    const double e1 = 30.0, e2 = 12.0, nu1 = 0.2, nu2 = 0.15, g = 4.0;
    Group plane(1, 2, {e1, e2, nu1, nu2, g, 30.0}, 2);
    for (int32_t request : {0, 1})
        expect_matrix(plane.matrix(request), transverse(e1, e2, nu1, nu2, g, 30.0 * kDegree, 0.0, 1, 2, request),
                      1e-12 * e1, "NELAS 2 plane strain");
    Group space(0, 2, {e1, e2, nu1, nu2, g, 30.0, -20.0}, 3);
    expect_matrix(space.matrix(0), transverse(e1, e2, nu1, nu2, g, 30.0 * kDegree, -20.0 * kDegree, 4, 3),
                  1e-12 * e1, "NELAS 2 3D");
    // NELAS 10: a rock (E, nu) with fractures of stiffnesses KN, KT every D.
    const double kn = 50.0, kt = 20.0, d = 0.5;
    Group fractured(2, 10, {e1, nu1, kn, kt, d, 15.0}, 2);
    const double f2 = 1.0 / (1.0 / (kn * d) + 1.0 / e1), fg = 1.0 / (2.0 * (1.0 + nu1) / e1 + 1.0 / (kt * d));
    expect_matrix(fractured.matrix(1), transverse(e1, f2, nu1, f2 * nu1 / e1, fg, 15.0 * kDegree, 0.0, 2, 2),
                  1e-12 * e1, "NELAS 10");
    // Very stiff fractures leave the rock: E2 = E1, G = E1 / (2 (1 + nu1)).
    Group stiff(2, 10, {e1, nu1, 1e12, 1e12, 1.0, 15.0}, 2);
    expect_matrix(stiff.matrix(1), isotropic(e1, nu1, 2), 1e-6 * e1, "NELAS 10 stiff fractures");
    // NELAS 24: E2 and nu from the elastic variables, E1 = n E2 and
    // G = m E2 / (2 (1 + nu)).
    Group gilleron(1, 24, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1.5, 0.8, 40.0}, 2);
    std::array<double, 99> w{};
    w[0] = 20.0;
    w[1] = 0.25;
    int32_t ioff = 0;
    var000(gilleron.kprop.view(), FView<double>(), gilleron.state.view(), 3, FView<double>(w.data(), 99), 1, 0, ioff,
           1);
    expect_matrix(gilleron.matrix(0, 0, 0, 0, 3), transverse(30.0, 20.0, 0.25, 0.25, 0.8 * 20.0 / 2.5,
                                                              40.0 * kDegree, 0.0, 1, 2),
                  1e-12 * e1, "NELAS 24");
    // The stress-dependent isotropic laws read E and nu the same way.
    Group cam(1, 3, {100.0, 0.8, 0.02, 50.0}, 2);
    var000(cam.kprop.view(), FView<double>(), cam.state.view(), 2, FView<double>(w.data(), 99), 1, 0, ioff, 1);
    expect_matrix(cam.matrix(1, 0, 0, 0, 2), isotropic(20.0, 0.25, 1), 1e-12 * e1, "NELAS 3");
}

// The gallery of NELAS 9 along z through the origin, P11 = -90 degrees: the
// axis of orthotropy is the radial direction, so the global stiffness along
// the radius is the material axis term C22 = E2 (1 - nu1) / Delta and C11
// across it.
TEST_F(ToolboxElastic, GalleryLawsTurnTheAxisWithThePoint) {
    const double e1 = 30.0, e2 = 12.0, nu1 = 0.2, nu2 = 0.15, g = 4.0;
    const double delta = 1.0 - nu1 - 2.0 * nu2 * nu2 * e1 / e2, o = nu2 * nu2 * e1 / e2;
    const double c22 = e2 * (1.0 - nu1) / delta, c11 = (1.0 - o) * e1 / (delta * (1.0 + nu1));
    Group gallery(0, 9, {e1, e2, nu1, nu2, g, 0.0, 0.0, 0.0, 0.0, 90.0, -90.0}, 3);
    struct Case {
        double x, y, z;
        int radial, across;
    };
    for (const Case &c : {Case{1.0, 0.0, 5.0, 0, 1}, Case{0.0, 2.0, -1.0, 1, 0}, Case{-3.0, 0.0, 0.0, 0, 1}}) {
        const Matrix d = gallery.matrix(0, c.x, c.y, c.z);
        EXPECT_NEAR(d[static_cast<size_t>(7 * c.radial)], c22, 1e-12 * e1) << c.x << " " << c.y;
        EXPECT_NEAR(d[static_cast<size_t>(7 * c.across)], c11, 1e-12 * e1) << c.x << " " << c.y;
        EXPECT_NEAR(d[14], c11, 1e-12 * e1); // zz, along the gallery
    }
    // NELAS 11 in 3D: A = 2, B = 1, LAMBDA = 0.5, spacing 0.3 at the wall,
    // the gallery along z and the transversal axis x through the origin.
    // At (1, 0.5, 1): s = 1, w = 0.5, q = 1/3 and the normal g = (0.5, 3,
    // -2/3) is the axis of orthotropy; the spacing is 0.3 |n_z|.  Along the
    // axis, n^T D (n n^T) n is the axis term E2 (1 - nu1) / Delta.
    const double kn = 50.0, kt = 20.0;
    Group chevrons3(0, 11, {e1, nu1, kn, kt, 2.0, 1.0, 0.5, 0.3, 0, 0, 0, 0.0, 90.0, 0.0, 0.0}, 3);
    const double gl = std::sqrt(0.25 + 9.0 + 4.0 / 9.0), n[3] = {0.5 / gl, 3.0 / gl, -2.0 / 3.0 / gl};
    const double d3 = 0.3 * std::fabs(n[2]);
    const double e2c = 1.0 / (1.0 / (kn * d3) + 1.0 / e1), nu2c = e2c * nu1 / e1;
    const double axis_term = e2c * (1.0 - nu1) / (1.0 - nu1 - 2.0 * nu2c * nu2c * e1 / e2c);
    const Matrix dc = chevrons3.matrix(0, 1.0, 0.5, 1.0);
    const double strain[6] = {n[0] * n[0], n[1] * n[1], n[2] * n[2], 2 * n[0] * n[1], 2 * n[1] * n[2], 2 * n[0] * n[2]};
    double stress[6] = {};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) stress[i] += dc[static_cast<size_t>(i + 6 * j)] * strain[j];
    const double along = stress[0] * n[0] * n[0] + stress[1] * n[1] * n[1] + stress[2] * n[2] * n[2] +
                         2 * (stress[3] * n[0] * n[1] + stress[4] * n[1] * n[2] + stress[5] * n[0] * n[2]);
    EXPECT_NEAR(along, axis_term, 1e-12 * e1);
    // NELAS 11 in axisymmetry: the chevrons' angle at the radius x is
    // atan((B^2 - R^2) tan(alf0) / (B^2 - x^2)), their spacing D0 cos / cos alf0.
    const double d0 = 0.4;
    Group chevrons(2, 11, {e1, nu1, kn, kt, d0, 30.0, 1.0, 0.0}, 2);
    const double theta = std::atan(std::tan(30.0 * kDegree) / 0.75), d = d0 * std::cos(theta) / std::cos(30.0 * kDegree);
    const double f2 = 1.0 / (1.0 / (kn * d) + 1.0 / e1), fg = 1.0 / (2.0 * (1.0 + nu1) / e1 + 1.0 / (kt * d));
    expect_matrix(chevrons.matrix(1, 0.5, 3.0), transverse(e1, f2, nu1, f2 * nu1 / e1, fg, theta, 0.0, 2, 2),
                  1e-12 * e1, "NELAS 11 2D");
}

TEST_F(ToolboxElastic, OrthotropicAndAnisotropicLawsInTheirFrames) {
    // NELAS 14: E1, E2, E3, nu12, nu23, nu13, G12, then theta (2D) or G23,
    // G13 and three Euler angles (3D).
    const std::vector<double> nine = {40.0, 10.0, 8.0, 0.25, 0.3, 0.2, 5.0};
    auto ortho = [&](double theta, const Matrix &frame, int32_t form, int32_t ndim, double g23, double g13) {
        Matrix d{}, p = frame;
        metyp3(0.25, 0.3, 0.2, 40.0, 10.0, 8.0, 5.0, g23, g13, theta, FView<double>(p.data(), 36), form, ndim,
               FView<double>(d.data(), 36));
        return d;
    };
    std::vector<double> plane = nine;
    plane.push_back(30.0);
    for (int32_t inat : {1, 3}) {
        Group g(inat, 14, plane, 2);
        expect_matrix(g.matrix(1), ortho(30.0 * kDegree, {}, inat, 2, 5.0, 5.0), 1e-12 * 40.0, "NELAS 14 2D");
    }
    std::vector<double> space = nine;
    for (double v : {3.0, 4.0, 20.0, -35.0, 70.0}) space.push_back(v);
    Group g3(0, 14, space, 3);
    Matrix frame{};
    passag(20.0 * kDegree, -35.0 * kDegree, 70.0 * kDegree, FView<double>(frame.data(), 36), 2);
    const Matrix d3 = g3.matrix(0);
    expect_matrix(d3, ortho(0.0, frame, 4, 3, 3.0, 4.0), 1e-12 * 40.0, "NELAS 14 3D");
    // The compliance of the same group inverts it.
    const Matrix s3 = g3.matrix(3);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k) sum += s3[static_cast<size_t>(i + 6 * k)] * d3[static_cast<size_t>(k + 6 * j)];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << i + 1 << "," << j + 1;
        }
    // NELAS 18 in 2D: Cxxxx, Cyyyy, Cyyxx, Cxyxx, Cxyyy, Cxyxy, Czzxx, Czzyy,
    // Czzxy, theta; theta = 0 gives column 4 = (Czzxx, Czzyy, 0).
    Group aniso(1, 18, {100.0, 80.0, 30.0, 5.0, -4.0, 25.0, 28.0, 26.0, 3.0, 0.0}, 2);
    const Matrix a = aniso.matrix(1);
    const double expected[12] = {100.0, 30.0, 5.0, 30.0, 80.0, -4.0, 5.0, -4.0, 25.0, 28.0, 26.0, 0.0};
    for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(a[k], expected[k], 1e-12 * 100.0) << k + 1;
    // In 3D: the 21 terms of the lower triangle and three Euler angles.
    std::vector<double> c21;
    for (int j = 1; j <= 6; ++j)
        for (int i = j; i <= 6; ++i) c21.push_back(i == j ? 50.0 + i : 1.0 + 0.5 * i - 0.25 * j);
    std::vector<double> cs = c21;
    for (double v : {10.0, 20.0, 30.0}) cs.push_back(v);
    Group gen(0, 18, cs, 3);
    Matrix ref{}, p{};
    passag(10.0 * kDegree, 20.0 * kDegree, 30.0 * kDegree, FView<double>(p.data(), 36), 2);
    metyp4(FView<double>(c21.data(), 21), 0.0, FView<double>(p.data(), 36), 4, 3, FView<double>(ref.data(), 36));
    expect_matrix(gen.matrix(0), ref, 1e-12 * 60.0, "NELAS 18 3D");
}

TEST_F(ToolboxElastic, ZoneOfImposedStrain31ScalesTheMatrixInsideOnly) {
    const double e = 100.0, nu = 0.25;
    // 2D: Q6, Q7 the centre (1, 1), Q8 the radius 0.5, Q9 the factor 0.
    Group disc(1, 0, {e, nu}, 2, {0, 0, 0, 0, 0, 1.0, 1.0, 0.5, 0.0}, [](auto &k) { k(19) = 31; });
    expect_matrix(disc.matrix(1, 1.2, 1.1), Matrix{}, 0.0, "inside the disc");
    expect_matrix(disc.matrix(1, 1.5, 1.0), isotropic(e, nu, 1), 0.0, "on the circle");
    expect_matrix(disc.matrix(1, 0.0, 0.0), isotropic(e, nu, 1), 0.0, "outside");
    // Another factor scales the form's terms.
    Group scaled(1, 0, {e, nu}, 2, {0, 0, 0, 0, 0, 1.0, 1.0, 0.5, 0.25}, [](auto &k) { k(19) = 31; });
    Matrix quarter = isotropic(e, nu, 1);
    for (double &v : quarter) v *= 0.25;
    expect_matrix(scaled.matrix(1, 1.2, 1.1), quarter, 1e-15 * e, "factor 0.25");
    // 3D: the axis through (0, 0, 0) along z, radius 1 (Q11), up to s = 2
    // (Q16), factor 0 (Q17).
    Group cylinder(0, 0, {e, nu}, 3, {0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0, 2.0, 0.0},
                   [](auto &k) { k(19) = 31; });
    expect_matrix(cylinder.matrix(0, 0.5, 0.3, 1.0), Matrix{}, 0.0, "inside the cylinder");
    expect_matrix(cylinder.matrix(0, 0.5, 0.3, -7.0), Matrix{}, 0.0, "inside, far below");
    expect_matrix(cylinder.matrix(0, 0.5, 0.3, 2.5), isotropic(e, nu, 4), 0.0, "beyond its end");
    expect_matrix(cylinder.matrix(0, 0.6, 0.8, 1.0), isotropic(e, nu, 4), 0.0, "on its surface");
    // Another imposed strain leaves the matrix.
    Group other(1, 0, {e, nu}, 2, {0, 0, 0, 0, 0, 1.0, 1.0, 0.5, 0.0}, [](auto &k) { k(19) = 2; });
    expect_matrix(other.matrix(1, 1.2, 1.1), isotropic(e, nu, 1), 0.0, "DEFI 2");
}

TEST_F(ToolboxElastic, UndrainedWaterAddsToTheNormalTermsUnderTheStiffnessOptions) {
    const double e = 100.0, nu = 0.25, kw = 2.2e3, n = 0.4;
    Group g(1, 0, {e, nu}, 2, {kw, n}, [](auto &k) { k(14) = 1; });
    Matrix drained = isotropic(e, nu, 1), undrained = drained;
    menndr(FView<double>(undrained.data(), 36), kw / n, 1);
    for (int32_t icod : {2, 21}) {
        rgdt.icod = icod;
        expect_matrix(g.matrix(1), undrained, 1e-12 * kw, "ICOD " + std::to_string(icod));
        expect_matrix(g.matrix(2), isotropic(e, nu, 4), 0.0, "request 2");
    }
    for (int32_t icod : {24, 1}) {
        rgdt.icod = icod;
        expect_matrix(g.matrix(1), drained, 0.0, "ICOD " + std::to_string(icod));
    }
}

// The masonry law takes the orthotropic matrix of the homogenised constants
// of its unit cell, in the frame of its angles.
TEST_F(ToolboxElastic, MasonryLawIsTheOrthotropicLawOfItsCellConstants) {
    const std::vector<double> cell = {20000.0, 0.15, 2000.0, 0.2, 0.25, 0.065, 0.01};
    FArray<double> p(20), factors(3), result(20);
    for (std::size_t k = 0; k < cell.size(); ++k) p(static_cast<int64_t>(k) + 2) = cell[k];
    factors.fill(1.0);
    zucchinimod(p.view(), factors.view(), result.view(), 1);
    std::vector<double> constants;
    for (int64_t k = 2; k <= 10; ++k) constants.push_back(result(k));
    for (int32_t ndim : {2, 3}) {
        restart();
        rgdt.icod = 1;
        const std::vector<double> angles = ndim == 2 ? std::vector<double>{30.0} : std::vector<double>{30.0, 20.0, 10.0};
        std::vector<double> masonry = cell, orthotropic(constants.begin(), constants.begin() + (ndim == 2 ? 7 : 9));
        masonry.insert(masonry.end(), angles.begin(), angles.end());
        orthotropic.insert(orthotropic.end(), angles.begin(), angles.end());
        Group m(ndim == 2 ? 1 : 1, 15, masonry, ndim), o(1, 14, orthotropic, ndim);
        const double scale = constants[0];
        expect_matrix(m.matrix(1), o.matrix(1), 1e-12 * scale, "NELAS 15 in " + std::to_string(ndim) + "D");
    }
}

TEST_F(ToolboxElastic, LawsAndBlocksNotBuiltYetStopNamingTheirRoutine) {
    struct Case {
        int32_t nelas, ndim;
        std::vector<double> elas;
        int32_t icod, request;
        std::function<void(FArray<int32_t> &)> codes;
        const char *text;
    };
    const std::vector<double> ten(30, 1.0);
    const Case cases[] = {
        {15, 2, ten, 1, 1, {}, "ZUCCHINIMOD, donnees de maconnerie incorrectes"},
        {18, 3, ten, 1, 3, {}, "SUBROUTINE MSTYP4"},
        {12, 2, {}, 1, 1, {}, " ERREUR DANS PETYP1 : NELAS= 12"},
    };
    for (const Case &c : cases) {
        restart();
        rgdt.icod = c.icod;
        EXPECT_EQ(exit_status_of([&] {
                      Group g(1, c.nelas, c.elas, c.ndim, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, c.codes);
                      g.matrix(c.request);
                  }),
                  1)
            << c.text;
        EXPECT_NE((screen() + errors()).find(c.text), std::string::npos) << c.text << "\n" << screen() << errors();
    }
    // Without reinforcement option (ICOD 1) or under request 2 the RENF
    // lines are not asked.
    for (int32_t icod : {1, 2}) {
        rgdt.icod = icod;
        Group g(1, 0, {100.0, 0.2}, 2, {1.0, 2.0, 3.0, 4.0}, [](auto &k) { k(13) = 1; });
        expect_matrix(g.matrix(icod == 2 ? 2 : 1), isotropic(100.0, 0.2, icod == 2 ? 4 : 1), 0.0, "no RENF");
    }
}

// A RENF line (elastic, K = 100, homogeneous at 30 degrees, FV = 0.5) adds
// h v v^T, h = K FV = 50 and v = (c^2, s^2, c s), to the stiffness of the
// reinforcement options.
TEST_F(ToolboxElastic, ReinforcementLineAddsItsAxialStiffness) {
    const double c = std::cos(30.0 * 0.017453292519943295), s = std::sin(30.0 * 0.017453292519943295);
    const double v[3] = {c * c, s * s, c * s};
    for (int32_t icod : {2, 21, 24}) {
        restart();
        rgdt.icod = icod;
        Group g(1, 0, {100.0, 0.2}, 2, {1.0, 100.0, 1.0, 1.0, 30.0, 0.5}, [](auto &k) { k(13) = 1; });
        Matrix expected = isotropic(100.0, 0.2, 1);
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i) expected[std::size_t(i + 3 * j)] += 50.0 * v[i] * v[j];
        expect_matrix(g.matrix(1), expected, 1e-12 * 100.0, "RENF under option " + std::to_string(icod));
    }
}

// Under the tangent method a yielding line (behaviour 2: K = 100, S, eta;
// at 30 degrees, FV = 0.5, so h = 50 and its limits l = h S / K and l eta)
// adds nothing while its stress s1 stands at a limit; a second, elastic line
// (along x, h = 20) always adds.  A line of zero strength holds no force
// either way and adds nothing at any state; a zero compressive limit alone
// (tension only) is not reached by an unloaded line.
TEST_F(ToolboxElastic, TangentLeavesOutALineAtItsLimitOrOfZeroStrength) {
    const double c = std::cos(30.0 * kDegree), s = std::sin(30.0 * kDegree);
    const double v[3] = {c * c, s * s, c * s};
    struct Case {
        double strength, eta, s1;
        bool adds;
        const char *what;
    };
    const Case cases[] = {
        {4.0, 0.5, 0.0, true, "unloaded"},
        {4.0, 0.5, 1.5, true, "below its tensile limit"},
        {4.0, 0.5, 2.0, false, "at its tensile limit"},
        {4.0, 0.5, -1.0, false, "at its compressive limit"},
        {4.0, 0.0, 0.0, true, "tension only, unloaded"},
        {4.0, 0.0, 2.0, false, "tension only, at its tensile limit"},
        {0.0, 0.5, 0.0, false, "zero strength"},
        {0.0, 0.0, 0.0, false, "zero strength, tension only"},
    };
    for (const Case &k : cases) {
        restart();
        rgdt.icod = 2;
        plas.imet = 2;
        Group g(1, 0, {100.0, 0.2}, 2, {2.0, 100.0, 1.0, k.strength, k.eta, 1.0, 30.0, 0.5, 1.0, 100.0, 1.0, 1.0, 0.0, 0.2},
                [](auto &kp) { kp(13) = 2; });
        double w[99] = {};
        int32_t ioff = 0;
        w[0] = k.s1;
        var000(g.kprop.view(), FView<double>(), g.state.view(), 1, FView<double>(w, 99), 3, 1, ioff, 1);
        Matrix expected = isotropic(100.0, 0.2, 1);
        expected[0] += 20.0;
        if (k.adds)
            for (int32_t j = 0; j < 3; ++j)
                for (int32_t i = 0; i < 3; ++i) expected[std::size_t(i + 3 * j)] += 50.0 * v[i] * v[j];
        const Matrix d = g.matrix(1);
        for (double x : d) ASSERT_TRUE(std::isfinite(x)) << k.what;
        expect_matrix(d, expected, 1e-12 * 100.0, k.what);
    }
}

// Where the oriented laws divide by zero the run stops naming the law and
// the point: NELAS 9 and 10 on the gallery axis, NELAS 11 at s = +-A, at
// q = 0, where its normal is horizontal (no spacing) and (2D) at x = +-B.
TEST_F(ToolboxElastic, OrientedLawsStopWhereTheirOrientationIsUndefined) {
    const std::vector<double> gallery9 = {30.0, 12.0, 0.2, 0.15, 4.0, 1.0, 2.0, 0.0, 0.0, 90.0, -90.0};
    const std::vector<double> gallery10 = {30.0, 0.2, 50.0, 20.0, 0.5, 1.0, 2.0, 0.0, 0.0, 90.0, -90.0};
    // 3D NELAS 11: A = 2, B = 1, the gallery along z through the origin,
    // the transversal axis x.
    const std::vector<double> chevrons3 = {30.0, 0.2, 50.0, 20.0, 2.0, 1.0, 0.5, 0.3, 0, 0, 0, 0.0, 90.0, 0.0, 0.0};
    const std::vector<double> chevrons2 = {30.0, 0.2, 50.0, 20.0, 0.4, 30.0, 1.0, 0.0};
    struct Case {
        int32_t nelas, ndim;
        const std::vector<double> *elas;
        double x, y, z;
        const char *text;
    };
    const Case cases[] = {
        {9, 3, &gallery9, 1.0, 2.0, 7.0, "NELAS=9 : point sur l'axe de la galerie (R = 0)"},
        {10, 3, &gallery10, 1.0, 2.0, -3.0, "NELAS=10 : point on the gallery axis (R = 0)"},
        {11, 3, &chevrons3, 2.0, 0.5, 1.0, "NELAS=11 : S = +-A"},
        {11, 3, &chevrons3, 1.0, 0.0, 1.0, "NELAS=11 : Q = 0"},
        // q = 4 y^2/(4 - x^2) = 1: the normal is horizontal, the spacing of
        // the fractures |nz| D is 0.
        {11, 3, &chevrons3, 0.0, 1.0, 1.0, "NELAS=11 : NZ = 0"},
        {11, 2, &chevrons2, 1.0, 0.5, 0.0, "NELAS=11 : X = +-B"},
    };
    for (const Case &c : cases) {
        restart();
        EXPECT_EQ(exit_status_of([&] {
                      Group g(c.ndim == 3 ? 0 : 2, c.nelas, *c.elas, c.ndim);
                      g.matrix(0, c.x, c.y, c.z);
                  }),
                  1)
            << c.text;
        EXPECT_NE(screen().find(c.text), std::string::npos) << c.text << "\n" << screen();
        EXPECT_NE(screen().find("X,Y,Z ="), std::string::npos) << screen();
    }
    // Away from those points the same laws give finite matrices.
    Group g(0, 11, chevrons3, 3);
    for (double v : g.matrix(0, 1.0, 0.5, 1.0)) EXPECT_TRUE(std::isfinite(v));
    // Axes that are not orthogonal are refused.
    std::vector<double> skew = chevrons3;
    skew[14] = 20.0;
    restart();
    EXPECT_EQ(exit_status_of([&] {
                  Group s(0, 11, skew, 3);
                  s.matrix(0, 1.0, 0.5, 1.0);
              }),
              1);
    EXPECT_NE(screen().find("ERREUR DE DONNEES - NELAS=11 - VECTEURS NON ORTHOGONAUX"), std::string::npos);
}

// metyp1 and the classical matrices of cald1 (2D) and cald2 (3D): the same
// terms, except form 1's column 4 (lambda, lambda, 0).
TEST(Metyp1, EqualsTheClassicalMatricesOfTheSolids) {
    const double e = 210.0, nu = 0.3, lambda = e * nu / ((1 + nu) * (1 - 2 * nu));
    std::vector<double> vprop(40, 0.0), d(2200, 0.0), b(2200, 0.0);
    std::vector<int32_t> kn(27, 0);
    vprop[1] = e;
    vprop[2] = nu;
    int32_t stride = 0;
    for (int32_t inat : {1, 2, 3}) {
        cald1(FView<int32_t>(kn.data(), 27), 1.0, FView<double>(vprop.data(), 40), FView<double>(), FView<double>(),
              inat, 1, 0, FView<double>(d.data(), 2200), FView<double>(b.data(), 2200), stride, 4, 0, 4, "MBQ4    ",
              2);
        Matrix m{};
        metyp1(e, nu, inat, FView<double>(m.data(), 36));
        const int32_t n = inat == 2 ? 16 : 9;
        for (int32_t k = 0; k < n; ++k)
            EXPECT_NEAR(m[static_cast<size_t>(k)], d[static_cast<size_t>(k)], 1e-12 * e) << inat << " " << k + 1;
        if (inat == 1) {
            EXPECT_NEAR(m[9], lambda, 1e-12 * e);
            EXPECT_NEAR(m[10], lambda, 1e-12 * e);
            EXPECT_EQ(m[11], 0.0);
        }
    }
    cald2(FView<int32_t>(kn.data(), 27), FView<double>(vprop.data(), 40), FView<double>(), FView<double>(), 1, 0,
          FView<double>(d.data(), 2200), FView<double>(b.data(), 2200), stride, 8, 0, 8, "MTH8    ", 2);
    Matrix m{};
    metyp1(e, nu, 4, FView<double>(m.data(), 36));
    for (size_t k = 0; k < 36; ++k) EXPECT_NEAR(m[k], d[k], 1e-12 * e) << "3D " << k + 1;
}

} // namespace
} // namespace voran
