// Spline slopes and the tabulated laws of the diffusion families: slopes of
// known curves, tables of a cubic (which the Hermite interpolation holds
// exactly) against the cubic and its derivatives, the ends of the tables,
// the Kirchhoff transform against Simpson integrals of the Kr cubic (exact
// for cubics) and its inverse, and the stops of the law state and of a
// negative permeability.
#include "laws/diffusion/diffusion_laws.hpp"

#include "records/fe.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <functional>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

FView<double> view(std::vector<double> &v) { return FView<double>(v.data(), int64_t(v.size())); }

// ------------------------------------------------------------------ spline

TEST(Spline, ParabolaWithExactEndSlopesHasTheExactMiddleSlope) {
    std::vector<double> x{0, 1, 2}, y{0, 1, 4}, d{0, -9, 4};
    spline(view(x), view(d), view(y), -2);
    EXPECT_DOUBLE_EQ(d[0], 0.0);
    EXPECT_DOUBLE_EQ(d[1], 2.0);
    EXPECT_DOUBLE_EQ(d[2], 4.0);
}

TEST(Spline, StraightLineHasItsSlopeEverywhere) {
    // More points than a fixed work table of 100 intervals would hold.
    const int n = 150;
    std::vector<double> x(n), y(n), d(n, 0.0);
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = i * i * 0.01 + i;
        y[size_t(i)] = 3.0 - 0.5 * x[size_t(i)];
    }
    spline(view(x), view(d), view(y), n - 1);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(d[size_t(i)], -0.5, 1e-12) << i;
}

TEST(Spline, OneIntervalTakesTheChordWhateverTheSign) {
    for (int32_t count : {1, -1}) {
        std::vector<double> x{1, 3}, y{2, 6}, d{7, 7};
        spline(view(x), view(d), view(y), count);
        EXPECT_DOUBLE_EQ(d[0], 2.0);
        EXPECT_DOUBLE_EQ(d[1], 2.0);
    }
}

TEST(Spline, ThreePointsWithChordEndsSolveTheirOneRow) {
    std::vector<double> x{0, 1, 3}, y{1, 2, 8}, d(3, 0.0);
    spline(view(x), view(d), view(y), 2);
    const double h1 = 1, h2 = 2, s1 = 1, s2 = 3;
    EXPECT_DOUBLE_EQ(d[0], s1);
    EXPECT_DOUBLE_EQ(d[2], s2);
    EXPECT_NEAR(d[1], (3 * s1 / h1 + 3 * s2 / h2 - s1 / h1 - s2 / h2) / (2 * (1 / h1 + 1 / h2)), 1e-14);
}

// ------------------------------------------------------------ the laws

// f(u) = u^3 - 2u + 6 (positive over the table), tabulated at five
// irregular points with its exact slopes; f' and f'' = 6u.
double f(double u) { return u * u * u - 2.0 * u + 6.0; }
double fp(double u) { return 3.0 * u * u - 2.0; }

class TabulatedLaws : public testing::ModelSandbox {
  protected:
    // vprop: the 2D base tensor (2, 3, 0.5), then a five-column table of nc
    // points from word 10 and the Kirchhoff potentials after it.
    std::vector<double> vprop = std::vector<double>(80, 0.0);
    std::array<double, 9> t{};
    int32_t nc = 5;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        verti = Verti{0.0, 0.0, 0.0};
        vprop[0] = 2.0;
        vprop[1] = 3.0;
        vprop[2] = 0.5;
    }
    FView<double> v() { return view(vprop); }
    FView<double> column(int c) { return v().at(10 + int64_t(c - 1) * nc); }
    FView<double> tensor() {
        t.fill(-7.0);
        return FView<double>(t.data(), 9);
    }
    // Column 1 the abscissae, 2 and 3 two curves, 4 and 5 their slopes.
    void table(const std::vector<double> &x, const std::function<double(double)> &c2,
               const std::function<double(double)> &s2, const std::function<double(double)> &c3,
               const std::function<double(double)> &s3) {
        nc = int32_t(x.size());
        for (int32_t i = 1; i <= nc; ++i) {
            const double xi = x[size_t(i - 1)];
            column(1)(i) = xi;
            column(2)(i) = c2(xi);
            column(3)(i) = c3(xi);
            column(4)(i) = s2(xi);
            column(5)(i) = s3(xi);
        }
    }
    void cubic_table() { table({-2.0, -1.2, 0.0, 0.7, 2.0}, f, fp, fp, [](double u) { return 6.0 * u; }); }
};

TEST_F(TabulatedLaws, ModelThreeFollowsTheTabulatedCubic) {
    cubic_table();
    for (double u : {-2.0, -1.7, -1.2, -0.3, 0.0, 0.25, 1.4, 2.0}) {
        aknls(u, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 3);
        EXPECT_NEAR(t[0], 2.0 * f(u), 1e-12) << u;
        EXPECT_NEAR(t[1], 0.5 * f(u), 1e-12) << u;
        EXPECT_NEAR(t[3], 3.0 * f(u), 1e-12) << u;
        atknls(u, 0, 0, 0, tensor(), v(), column(1), nc, 3);
        EXPECT_NEAR(t[0], 2.0 * fp(u), 1e-12) << u;
        EXPECT_NEAR(cnls(u, 0, 0, 0, 4.0, column(1), column(3), column(5), nc, 3), 4.0 * fp(u), 1e-12) << u;
        EXPECT_NEAR(ctnls(u, 0, 0, 0, 4.0, column(1), nc, 3), 4.0 * 6.0 * u, 1e-12) << u;
        EXPECT_NEAR(echnls(u, 0, 0, 0, 0.5, column(1), column(2), column(4), nc, 99), 0.5 * f(u), 1e-12) << u;
        EXPECT_NEAR(ectnls(u, 0, 0, 0, 0.5, column(1), nc, 99), 0.5 * fp(u), 1e-12) << u;
    }
    // A value at a table point is the tabulated value.
    EXPECT_EQ(cnls(0.7, 0, 0, 0, 1.0, column(1), column(3), column(5), nc, 1), fp(0.7));
    // Outside the table: the end values and no slope.
    EXPECT_EQ(cnls(-2.5, 0, 0, 0, 2.0, column(1), column(3), column(5), nc, 1), 2.0 * fp(-2.0));
    EXPECT_EQ(ctnls(-2.5, 0, 0, 0, 2.0, column(1), nc, 1), 0.0);
    EXPECT_EQ(cnls(2.5, 0, 0, 0, 2.0, column(1), column(3), column(5), nc, 1), 2.0 * fp(2.0));
    EXPECT_EQ(ctnls(2.5, 0, 0, 0, 2.0, column(1), nc, 1), 0.0);
}

TEST_F(TabulatedLaws, DerivativesUseTheCubicOfTheirOwnPoint) {
    cubic_table();
    cnls(-1.5, 0, 0, 0, 1.0, column(1), column(3), column(5), nc, 1);
    cnls(1.5, 0, 0, 0, 1.0, column(1), column(3), column(5), nc, 2);
    EXPECT_NEAR(ctnls(-1.5, 0, 0, 0, 1.0, column(1), nc, 1), -9.0, 1e-12);
    EXPECT_NEAR(ctnls(1.5, 0, 0, 0, 1.0, column(1), nc, 2), 9.0, 1e-12);
}

TEST_F(TabulatedLaws, AThreeDimensionalTensorScalesItsSixComponents) {
    codl.ndim = 3;
    cubic_table();
    for (int k = 0; k < 6; ++k) vprop[size_t(k)] = k + 1.0;
    aknls(0.25, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 1);
    const std::array<double, 9> base{1, 4, 6, 4, 2, 5, 6, 5, 3};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(t[size_t(k)], base[size_t(k)] * f(0.25), 1e-12) << k;
}

// Unsaturated table against the pressure head h = u - y (vertical y): Kr
// the cubic f, the water content the cubic f as well.
TEST_F(TabulatedLaws, UnsaturatedTableOnThePressureHead) {
    cubic_table();
    verti = Verti{0.0, 1.0, 0.0};
    const double y = 0.5;
    for (int32_t icod : {2, 77}) {
        for (double h : {-2.0, -1.9, -0.6, 0.3, 1.8, 2.0}) {
            const double u = h + y;
            aknsts(u, 0, y, 0, tensor(), v(), column(1), column(2), column(4), nc, 4, 0, icod);
            EXPECT_NEAR(t[3], 3.0 * f(h), 1e-12) << h;
            atnsts(u, 0, y, 0, tensor(), v(), column(1), nc, 4, 0);
            EXPECT_NEAR(t[3], 3.0 * fp(h), 1e-12) << h;
            EXPECT_NEAR(cnsts(u, 0, y, 0, 0.4, column(1), column(2), column(4), nc, 4, 0, icod), 0.4 * fp(h), 1e-12);
            EXPECT_NEAR(ctnsts(u, 0, y, 0, 0.4, column(1), nc, 4, 0), 0.4 * 6.0 * h, 1e-12);
            EXPECT_NEAR(ctsts(u, 0, y, 0, 0.4, column(1), column(2), column(4), nc, 4, 0), 0.4 * f(h), 1e-12);
        }
    }
    // Below the table: Kr of the first point, the capacity the slope of the
    // next-to-last point, no derivatives, the first water content.
    const double below = -3.0 + y;
    aknsts(below, 0, y, 0, tensor(), v(), column(1), column(2), column(4), nc, 4, 0, 2);
    EXPECT_EQ(t[0], 2.0 * f(-2.0));
    atnsts(below, 0, y, 0, tensor(), v(), column(1), nc, 4, 0);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(cnsts(below, 0, y, 0, 0.4, column(1), column(2), column(4), nc, 4, 0, 2), 0.4 * fp(0.7));
    EXPECT_EQ(ctnsts(below, 0, y, 0, 0.4, column(1), nc, 4, 0), 0.0);
    EXPECT_EQ(ctsts(below, 0, y, 0, 0.4, column(1), column(2), column(4), nc, 4, 0), 0.4 * f(-2.0));
    // Above it the water content grows with the head, slope C0 E(NC).
    aknsts(3.0 + y, 0, y, 0, tensor(), v(), column(1), column(2), column(4), nc, 4, 0, 77);
    EXPECT_DOUBLE_EQ(ctsts(3.0 + y, 0, y, 0, 0.4, column(1), column(2), column(4), nc, 4, 0),
                     0.4 * (1.0 + 3.0 * fp(2.0)));
}

TEST_F(TabulatedLaws, NegativePermeabilityStops) {
    cubic_table();
    for (int32_t i = 1; i <= nc; ++i) column(2)(i) -= 10.0;
    EXPECT_EQ(exit_status_of([&] {
                  aknsts(1.2, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 1, 0, 2);
              }),
              1);
    EXPECT_EQ(status_file(), "  450\n");
    EXPECT_NE(screen().find("Negative value of relative permeability detected"), std::string::npos) << screen();
    EXPECT_NE(listing().find(" (Kr=-"), std::string::npos) << listing();
}

TEST_F(TabulatedLaws, PointsBeyondTheLawStateStopWithMessage801) {
    cubic_table();
    const int32_t beyond = kDiffusionPoints + 1;
    EXPECT_EQ(exit_status_of([&] { cnls(0.1, 0, 0, 0, 1.0, column(1), column(3), column(5), nc, beyond); }), 1);
    EXPECT_EQ(status_file(), "  801\n");
    EXPECT_NE(screen().find("DTNLS"), std::string::npos) << screen();
}

// ------------------------------------------------------------- Kirchhoff

class Kirchhoff : public TabulatedLaws {
  protected:
    // Kr at four heads up to 0, slopes by the spline, and the potentials
    // phi(j) = phi(j + 1) - integral of the Hermite cubic over the interval,
    // D (y1 + y2) / 2 + D^2 (d1 - d2) / 12, from phi(NC) = X(NC) = 0.
    void SetUp() override {
        TabulatedLaws::SetUp();
        nc = 4;
        const double x[4] = {-3.0, -2.0, -1.0, 0.0}, kr[4] = {0.1, 0.3, 0.6, 1.0};
        for (int32_t i = 1; i <= 4; ++i) {
            column(1)(i) = x[i - 1];
            column(2)(i) = kr[i - 1];
            column(3)(i) = 0.1 * i;
        }
        spline(column(1), column(4), column(2), 3);
        spline(column(1), column(5), column(3), 3);
        FView<double> phi = column(6);
        phi(4) = 0.0;
        for (int32_t j = 3; j >= 1; --j) {
            const double d = column(1)(j + 1) - column(1)(j);
            phi(j) = phi(j + 1) - (d * (column(2)(j) + column(2)(j + 1)) / 2.0 +
                                   d * d * (column(4)(j) - column(4)(j + 1)) / 12.0);
        }
    }
    double kr_at(double h) {
        aknsts(h, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 1, 0, 2);
        return t[0] / 2.0;
    }
};

TEST_F(Kirchhoff, ForwardIsTheIntegralOfKrAndTheInverseGivesTheHeadBack) {
    verti = Verti{0.0, 1.0, 0.0};
    const double y = 2.0;
    // -2 is a table point: the inverse converges to the end of an interval.
    for (double h : {-2.95, -2.5, -2.0, -1.3, -1.0, -0.4, -0.01}) {
        double head = h + y, phi = 0.0;
        int32_t index = -1;
        kirlhu(head, phi, 0, y, 0, v(), nc, index, 0);
        const int32_t j = h < -2.0 ? 1 : h < -1.0 ? 2 : 3;
        EXPECT_EQ(index, j) << h;
        // Simpson's rule is exact for the cubic of the interval.
        const double xj = column(1)(j);
        const double simpson = (h - xj) / 6.0 * (kr_at(xj) + 4.0 * kr_at((xj + h) / 2.0) + kr_at(h));
        EXPECT_NEAR(phi, column(6)(j) + simpson, 1e-13) << h;
        double back = 0.0;
        kirlhu(back, phi, 0, y, 0, v(), nc, index, 1);
        EXPECT_NEAR(back, h + y, 1e-10) << h;
        EXPECT_EQ(index, j);
    }
    // Outside the table.
    double head = -4.0 + y, phi = 0.0;
    int32_t index = -1;
    kirlhu(head, phi, 0, y, 0, v(), nc, index, 0);
    EXPECT_EQ(phi, column(6)(1));
    head = 0.7 + y;
    kirlhu(head, phi, 0, y, 0, v(), nc, index, 0);
    EXPECT_DOUBLE_EQ(phi, 0.7);
    phi = 0.25;
    kirlhu(head, phi, 0, y, 0, v(), nc, index, 1);
    EXPECT_EQ(head, 0.25 + y);
    EXPECT_EQ(index, nc);
    phi = column(6)(1) - 1.0;
    kirlhu(head, phi, 0, y, 0, v(), nc, index, 3);
    EXPECT_EQ(head, -3.0);
    EXPECT_EQ(index, 0);
}

TEST_F(Kirchhoff, ConductivityOfThePotentialIsK0ExceptForTheResidual) {
    double head = -1.6, phi = 0.0;
    int32_t index = 0;
    kirlhu(head, phi, 0, 0, 0, v(), nc, index, 2);
    const double kr = kr_at(-1.6);
    aknsts(phi, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 1, 1, 2);
    EXPECT_DOUBLE_EQ(t[0], 2.0);
    EXPECT_DOUBLE_EQ(t[3], 3.0);
    aknsts(phi, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 1, 1, 626);
    EXPECT_NEAR(t[0], 2.0 * kr, 1e-12);
    EXPECT_NEAR(t[3], 3.0 * kr, 1e-12);
    // dKr/dphi = (dKr/dh) / Kr.
    aknsts(-1.6, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 2, 0, 2);
    atnsts(-1.6, 0, 0, 0, tensor(), v(), column(1), nc, 2, 0);
    const double dkr = t[0] / 2.0;
    aknsts(phi, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 1, 1, 2);
    atnsts(phi, 0, 0, 0, tensor(), v(), column(1), nc, 1, 1);
    EXPECT_NEAR(t[0], 2.0 * dkr / kr, 1e-9);
    // Above the table: no derivative, and the state's dKr/dh is 0.
    aknsts(0.5, 0, 0, 0, tensor(), v(), column(1), column(2), column(4), nc, 1, 1, 2);
    dtnls.points(1).dkr = 9.0;
    atnsts(0.5, 0, 0, 0, tensor(), v(), column(1), nc, 1, 1);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(dtnls.points(1).dkr, 0.0);
}

} // namespace
} // namespace voran
