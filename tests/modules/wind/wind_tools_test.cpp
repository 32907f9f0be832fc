// The wind tools of module ZEZE against known answers: mean speeds of the
// logarithmic profile (calvit), the local frames of the beams (chanrp, with
// the refusal of a section axis along its beam), the modal damping matrix
// (amorgen) and the clearing tools, the row extents of a skyline profile
// (profmat, against its definition), the projection of a non-symmetric
// skyline matrix on the modes (prodmat2, against a dense product), and the
// parabolic interpolation of the aerodynamic coefficients (quadra, interp1);
// the reader of the aerodynamic data with the indicial block of the
// time-domain options.
#include "modules/wind/zeze.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

FArray<double> reals(const std::vector<double> &v) {
    FArray<double> a(static_cast<int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(int64_t(i) + 1) = v[i];
    return a;
}

FArray<int32_t> ints(const std::vector<int32_t> &v) {
    FArray<int32_t> a(static_cast<int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(int64_t(i) + 1) = v[i];
    return a;
}

// ------------------------------------------------------------------ calvit

// Two zones: U10 30 m/s over z0 0.05 m, and 40 m/s over z0 0.3 m.
FArray<double> two_zones() {
    FArray<double> vturb(50);
    vturb.fill(0.0);
    vturb(2) = 30.0;
    vturb(3) = 0.05;
    vturb(27) = 40.0;
    vturb(28) = 0.3;
    return vturb;
}

TEST(Calvit, LogarithmicProfileOfEachZoneAndMeanOfTheBeamEnds) {
    codl.nnt = 6;
    profi.nelp = 3;
    FArray<double> vturb = two_zones();
    FArray<double> velev = reals({1000.0, 50.0, 0.0, -3.0, 0.03, 25.0});
    FArray<int32_t> ktytrb = ints({1, 1, 1, 1, 1, 2});
    FArray<int32_t> knte = ints({1, 2, 2, 3, 5, 6});
    FArray<int32_t> kpnte = ints({1, 3, 5, 7});
    FArray<double> vvtsn(6), vvtsp(3);

    // IOPT 1: each zone's U10 at 10 m; nothing at or below the ground, and
    // nothing below the roughness length.
    calvit(velev.view(), vturb.view(), vvtsn.view(), vvtsp.view(), ktytrb.view(), knte.view(), kpnte.view(), 1, 0.0,
           0.0);
    const double u1000 = 30.0 * std::log(1000.0 / 0.05) / std::log(10.0 / 0.05);
    const double u50 = 30.0 * std::log(50.0 / 0.05) / std::log(10.0 / 0.05);
    const double u25 = 40.0 * std::log(25.0 / 0.3) / std::log(10.0 / 0.3);
    const std::vector<double> nodes = {u1000, u50, 0.0, 0.0, 0.0, u25};
    for (int32_t n = 1; n <= 6; ++n) EXPECT_NEAR(vvtsn(n), nodes[size_t(n - 1)], 1e-12 * u1000) << n;
    EXPECT_NEAR(vvtsp(1), (u1000 + u50) / 2.0, 1e-12 * u1000);
    EXPECT_NEAR(vvtsp(2), u50 / 2.0, 1e-12 * u1000);
    EXPECT_NEAR(vvtsp(3), u25 / 2.0, 1e-12 * u1000);

    // IOPT 0: the trial speed at the reference height, whatever the zone.
    calvit(velev.view(), vturb.view(), vvtsn.view(), vvtsp.view(), ktytrb.view(), knte.view(), kpnte.view(), 0, 45.0,
           1000.0);
    EXPECT_EQ(vvtsn(1), 45.0);
    EXPECT_NEAR(vvtsn(2), 45.0 * std::log(1000.0) / std::log(20000.0), 1e-12);
    EXPECT_NEAR(vvtsn(6), 45.0 * std::log(25.0 / 0.3) / std::log(1000.0 / 0.3), 1e-12);
    EXPECT_EQ(vvtsn(5), 0.0);
}

// ------------------------------------------------------------------ chanrp

class Chanrp : public FeFixture {
  protected:
    static constexpr int32_t kNcm = 4, kNprel = 14;
    FArray<double> vcorg, vprop;
    FArray<int32_t> knte, kpnte, kpgre;
    FArray<std::string> ktype;
    FArray<double> vcosdi;

    // Elements (nodes a, b, group, type); one section axis per group.
    void model(const std::vector<std::vector<double>> &nodes, const std::vector<std::vector<int32_t>> &elements,
               const std::vector<std::string> &types, const std::vector<std::vector<double>> &axes) {
        elem.ncm = kNcm;
        elem.nprel = kNprel;
        vcorg.allocate(3 * int64_t(nodes.size()));
        for (size_t n = 0; n < nodes.size(); ++n)
            for (size_t d = 0; d < 3; ++d) vcorg(3 * int64_t(n) + int64_t(d) + 1) = nodes[n][d];
        const int64_t ne = int64_t(elements.size());
        profi.nelp = int32_t(ne);
        knte.allocate(2 * ne);
        kpnte.allocate(ne + 1);
        kpgre.allocate(ne);
        ktype.allocate(ne);
        for (int64_t e = 1; e <= ne; ++e) {
            const auto &el = elements[size_t(e - 1)];
            kpnte(e) = int32_t(2 * e - 1);
            knte(2 * e - 1) = el[0];
            knte(2 * e) = el[1];
            kpgre(e) = el[2];
            ktype(e) = types[size_t(e - 1)];
        }
        kpnte(ne + 1) = int32_t(2 * ne + 1);
        vprop.allocate((kNcm + kNprel) * int64_t(axes.size()));
        vprop.fill(0.0);
        for (size_t g = 0; g < axes.size(); ++g)
            for (size_t d = 0; d < 3; ++d) vprop((kNcm + kNprel) * int64_t(g) + kNcm + 11 + int64_t(d)) = axes[g][d];
        vcosdi.allocate(9 * ne);
        vcosdi.fill(-7.0);
    }

    int32_t run() {
        return chanrp(knte.view(), kpnte.view(), kpgre.view(), vcorg.view(), vprop.view(), ktype.view(),
                      vcosdi.view());
    }

    void expect_frame(int32_t e, const std::vector<double> &frame) {
        for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(vcosdi(9 * (e - 1) + k), frame[size_t(k - 1)], 1e-15) << e << k;
    }
};

TEST_F(Chanrp, FramesOfTheBeamsFromTheirEndsAndTheSectionAxis) {
    const double r3 = 1.0 / std::sqrt(3.0), r6 = 1.0 / std::sqrt(6.0), r2 = 1.0 / std::sqrt(2.0);
    // A beam along X with its axis along Z; an oblique beam whose axis (Z)
    // is not square to it; then an element of another type.
    model({{0, 0, 0}, {4, 0, 0}, {1, 1, 1}, {3, 3, 3}, {0, 5, 0}}, {{1, 2, 1}, {3, 4, 2}, {1, 5, 1}},
          {"PT2     ", "PT2     ", "PT3     "}, {{0, 0, 1}, {0, 0, 2}});
    EXPECT_EQ(run(), 2);
    expect_frame(1, {1, 0, 0, 0, 0, 1, 0, -1, 0});
    // y = (Z - (x.Z) x) / |..| = (-1, -1, 2) / sqrt 6, z = x cross y = (1, -1, 0) / sqrt 2.
    const std::vector<double> oblique = {r3, r3, r3, -r6, -r6, 2 * r6, r2, -r2, 0};
    expect_frame(2, oblique);
    // The element of another type keeps the frame last computed.
    expect_frame(3, oblique);
}

TEST_F(Chanrp, SectionAxisAlongItsBeamIsRefused) {
    model({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {{1, 2, 1}, {2, 3, 2}}, {"PT2     ", "PT2     "},
          {{1, 0, 0}, {0, 0, -1}});
    EXPECT_EQ(stops([&] { run(); }), 1);
    EXPECT_EQ(status_code(), "1001");
    EXPECT_NE(screen().find("section axis of group 2 is parallel to element 2"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in CHANRP, IERRVQ = 1001"), std::string::npos) << screen();
}

// -------------------------------------------------- modal matrix tools

TEST(ModalTools, AmorgenWritesTheDiagonalOnlyAndTheClearingToolsClearTheirMatrix) {
    FArray<double> c(9);
    c.fill(7.0);
    FArray<double> lambda = reals({4.0, 9.0, 16.0}), xi = reals({0.01, 0.02, 0.05});
    amorgen(c.view(), lambda.view(), xi.view(), 3);
    const std::vector<double> expected = {0.04, 7, 7, 7, 0.12, 7, 7, 7, 0.4};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(c(k), expected[size_t(k - 1)], 1e-15) << k;

    effacer(c.view(), 3);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(c(k), 0.0);
    // A 2 x 3 complex matrix: 12 reals, the next one left.
    FArray<double> z(13);
    z.fill(5.0);
    effacerc(z.view(), 2, 3);
    for (int32_t k = 1; k <= 12; ++k) EXPECT_EQ(z(k), 0.0);
    EXPECT_EQ(z(13), 5.0);
}

// A random skyline profile of n columns: column heights and pointers.
struct Profile {
    int32_t n;
    FArray<int32_t> khj;
    FArray<int64_t> kld;
};

Profile random_profile(int32_t n, std::mt19937 &rng) {
    Profile p{n, FArray<int32_t>(n), FArray<int64_t>(int64_t{n} + 1)};
    p.kld(1) = 1;
    for (int32_t j = 1; j <= n; ++j) {
        p.khj(j) = j == 1 ? 0 : std::uniform_int_distribution<int32_t>(0, j - 1)(rng);
        p.kld(j + 1) = p.kld(j) + p.khj(j);
    }
    return p;
}

// klj by its definition: the largest k in 0..n - i with khj(i + k) >= k.
std::vector<int32_t> reach_by_definition(const Profile &p) {
    std::vector<int32_t> klj(size_t(p.n), 0);
    for (int32_t i = 1; i <= p.n; ++i)
        for (int32_t k = 0; k <= p.n - i; ++k)
            if (p.khj(i + k) >= k) klj[size_t(i - 1)] = k;
    return klj;
}

TEST(ModalTools, ProfmatGivesTheReachOfEachRowInTheUpperProfile) {
    // A diagonal matrix reaches nowhere.
    FArray<int32_t> diagonal = ints({0, 0, 0, 0}), klj(4);
    klj.fill(9);
    profmat(diagonal.view(), klj.view(), 4);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(klj(i), 0);

    // Column 5 reaching row 1 gives rows 1 to 4 their reach even where the
    // columns between are short.
    FArray<int32_t> khj = ints({0, 1, 0, 0, 4, 1}), reach(6);
    profmat(khj.view(), reach.view(), 6);
    const std::vector<int32_t> expected = {4, 3, 2, 1, 1, 0};
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(reach(i), expected[size_t(i - 1)]) << i;

    std::mt19937 rng(83);
    for (int trial = 0; trial < 20; ++trial) {
        Profile p = random_profile(12, rng);
        FArray<int32_t> r(12);
        profmat(p.khj.view(), r.view(), 12);
        const std::vector<int32_t> ref = reach_by_definition(p);
        for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(r(i), ref[size_t(i - 1)]) << trial << " row " << i;
    }
}

TEST(ModalTools, Prodmat2AddsPhiTransposedAPhiOfANonSymmetricSkylineMatrix) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const int32_t n = 9, m = 3;
    Profile p = random_profile(n, rng);
    const int64_t terms = p.kld(n + 1) - 1;
    FArray<double> d(n), s(std::max<int64_t>(terms, 1)), l(std::max<int64_t>(terms, 1));
    for (int32_t i = 1; i <= n; ++i) d(i) = value(rng);
    for (int64_t k = 1; k <= terms; ++k) {
        s(k) = value(rng);
        l(k) = value(rng);
    }
    // The dense matrix: term (i, j) of column j above the diagonal from S,
    // its mirror (j, i) from row j of L.
    std::vector<std::vector<double>> a(size_t(n), std::vector<double>(size_t(n), 0.0));
    for (int32_t j = 1; j <= n; ++j) {
        a[size_t(j - 1)][size_t(j - 1)] = d(j);
        for (int32_t i = j - p.khj(j); i < j; ++i) {
            a[size_t(i - 1)][size_t(j - 1)] = s(p.kld(j + 1) - (j - i));
            a[size_t(j - 1)][size_t(i - 1)] = l(p.kld(j + 1) - (j - i));
        }
    }
    FArray<double> phi(int64_t{n} * m), w(int64_t{n} * m), g(int64_t{m} * m);
    for (int64_t k = 1; k <= phi.size(); ++k) phi(k) = value(rng);
    for (int64_t k = 1; k <= g.size(); ++k) g(k) = 0.5 * double(k);
    FArray<int32_t> klj(n);
    profmat(p.khj.view(), klj.view(), n);
    prodmat2(phi.view(), d.view(), s.view(), l.view(), p.kld.view(), p.khj.view(), g.view(), m, n, w.view(),
             klj.view());
    for (int32_t pm = 1; pm <= m; ++pm)
        for (int32_t q = 1; q <= m; ++q) {
            double ref = 0.5 * double(pm + m * (q - 1));
            for (int32_t i = 1; i <= n; ++i)
                for (int32_t j = 1; j <= n; ++j)
                    ref += phi(i + n * (pm - 1)) * a[size_t(i - 1)][size_t(j - 1)] * phi(j + n * (q - 1));
            EXPECT_NEAR(g(pm + m * (q - 1)), ref, 1e-13) << pm << ' ' << q;
        }
}

// ------------------------------------------------------------- quadra, interp1

TEST(Quadra, ValueAndSlopeOfTheParabolaThroughThreePoints) {
    auto y = [](double x) { return 2.0 - 3.0 * x + 0.5 * x * x; };
    double value = 0.0, slope = 0.0;
    for (double x : {1.3, -1.0, 0.5, 4.0}) {
        quadra(x, -1.0, 0.5, 2.0, y(-1.0), y(0.5), y(2.0), value, slope);
        EXPECT_NEAR(value, y(x), 1e-13) << x;
        EXPECT_NEAR(slope, -3.0 + x, 1e-13) << x;
    }
}

struct InterpCase {
    const char *name;
    std::vector<double> angles, ct;
    double alpha;
    double value, slope; // of Ct; the slope per radian
};

// Ct of a table on parabola c0 + c1 a + c2 a^2 (a in degrees): its value
// and slope per radian at alpha.
constexpr double kDeg = 57.295780181884766;

class Interp1 : public ::testing::TestWithParam<InterpCase> {};

TEST_P(Interp1, CoefficientsOnTheParabolaOfTheWindowThatHoldsTheAngleOrTheNearest) {
    const InterpCase &c = GetParam();
    const int32_t n = int32_t(c.angles.size());
    FArray2<double> table(n, 4);
    for (int32_t k = 1; k <= n; ++k) {
        table(k, 1) = c.angles[size_t(k - 1)];
        table(k, 2) = c.ct[size_t(k - 1)];
        table(k, 3) = 2.0 * c.ct[size_t(k - 1)];
        table(k, 4) = -c.ct[size_t(k - 1)];
    }
    Coefficients out;
    out.value = {9.0, 9.0, 9.0};
    interp1(c.alpha, table, out);
    EXPECT_NEAR(out.value[0], c.value, 1e-12);
    EXPECT_NEAR(out.value[1], 2.0 * c.value, 1e-12);
    EXPECT_NEAR(out.value[2], -c.value, 1e-12);
    EXPECT_NEAR(out.slope[0], c.slope, 1e-11);
    EXPECT_NEAR(out.slope[2], -c.slope, 1e-11);
}

// Ct = 0.8 + 0.001 a^2 on (-10, 0, 10); on (0, 5, 10, 15) the windows
// (0, 5, 10) of p1 and (5, 10, 15) of p2, two parabolas through the points
// at 5 and 10.
double p1(double a) { return 1.0 + 0.1 * a + 0.02 * a * a; }
double p2(double a) { return 2.0 - 0.2 * a + 0.04 * a * a; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Interp1,
    ::testing::Values(
        InterpCase{"TableValueAtTheMiddle", {-10, 0, 10}, {0.9, 0.8, 0.9}, 0.0, 0.8, 0.0},
        InterpCase{"InsideTheWindow", {-10, 0, 10}, {0.9, 0.8, 0.9}, 5.0, 0.825, 0.002 * 5.0 * kDeg},
        InterpCase{"FirstAngleTakesTheFirstWindow", {0, 5, 10, 15}, {p1(0), p1(5), p1(10), p2(15)}, 0.0, 1.0,
                   0.1 * kDeg},
        InterpCase{"LastAngleTakesTheLastWindow", {0, 5, 10, 15}, {p1(0), p1(5), p1(10), p2(15)}, 15.0, p2(15),
                   (-0.2 + 0.08 * 15.0) * kDeg},
        InterpCase{"LaterWindowWins", {0, 5, 10, 15}, {p1(0), p1(5), p1(10), p2(15)}, 7.0, p2(7),
                   (-0.2 + 0.08 * 7.0) * kDeg},
        InterpCase{"BeyondTheTableTheNearestWindow", {0, 5, 10, 15}, {p1(0), p1(5), p1(10), p2(15)}, -3.0, p1(-3),
                   (0.1 - 0.04 * 3.0) * kDeg},
        InterpCase{"FractionalAnglesAreTruncatedInTheWindowTest", {2.5, 5, 10}, {p1(2.5), p1(5), p1(10)}, 2.2,
                   p1(2.2), (0.1 + 0.04 * 2.2) * kDeg},
        InterpCase{"NinetyDegreesGivesZero", {0, 45, 90, 135}, {1, 2, 3, 4}, 90.0, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<InterpCase> &info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- lecaero

class Lecaero : public FeFixture {
  protected:
    static constexpr int32_t kDataUnit = 21;
    void open_data(const std::string &text) {
        write_file("wind.data", text);
        IoOpenSpec spec;
        spec.name = "wind.data";
        ASSERT_EQ(io_open(kDataUnit, spec), IO_OK);
        esexe.data_unit = kDataUnit;
        cjdd.unit = kDataUnit;
    }
};

// The indicial block of TMP and GEN: nine records of six values per group
// in storage order, listed by name; a table may run over two lines, and
// values left on its last line are not read.
TEST_F(Lecaero, IndicialCoefficientsOfTheTimeDomainOptions) {
    profi.ngrpp = 1;
    profi.iaero = 3;
    zeze_m::vlarg.allocate(1);
    zeze_m::vamor.allocate(2);
    std::string data = "ADY\n4\n7.5\nCt\n-10. 0.9\n0. 0.8 10. 0.9\nCn\n-10. 0. 0. 0. 10. 0. 99.\nCm\n"
                       "-10. 0.06 0. 0.05 10. 0.06\nIND\n1\n";
    for (int r = 1; r <= 9; ++r) {
        data += "record\n";
        for (int v = 1; v <= 6; ++v) data += std::to_string(10 * r + v) + ". ";
        data += "\n";
    }
    open_data(data + "AMR\n0.02\n0.03\n");
    lecaero("TMP", 2);

    EXPECT_EQ(zeze_m::vlarg(1), 7.5);
    const std::vector<double> vaero = {-10, 0.9, 0, 0.8, 10, 0.9, -10, 0, 0, 0, 10, 0, -10, 0.06, 0, 0.05, 10, 0.06};
    ASSERT_EQ(zeze_m::vaero.size(), 18);
    for (int32_t k = 1; k <= 18; ++k) EXPECT_EQ(zeze_m::vaero(k), vaero[size_t(k - 1)]) << k;
    ASSERT_EQ(zeze_m::vflut.size(), 54);
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t v = 1; v <= 6; ++v) EXPECT_EQ(zeze_m::vflut(6 * (r - 1) + v), 10.0 * r + v);
    EXPECT_EQ(zeze_m::vamor(1), 0.02);
    EXPECT_EQ(zeze_m::vamor(2), 0.03);
    const std::string listing = screen();
    EXPECT_NE(listing.find("     COEFFICIENTS INDICIELS"), std::string::npos) << listing;
    EXPECT_NE(listing.find("            X0_Np=  11.0000\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("            C4_Nh=  26.0000\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("            C4_Ma=  96.0000\n"), std::string::npos) << listing;
}

} // namespace
} // namespace voran
