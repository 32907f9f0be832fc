// The rupture criterion: the threshold of option CRT, the resistance curve
// through its interpolating polynomial (worked by hand: the curve (0, 1),
// (1, 3), (2, 4) is p = 1 + 2.5x - 0.5x^2), the empty curve, the side files,
// and the small solver with its zero pivots.
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "tests/modules/module_run.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

class Rupture : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
    void curve(const std::vector<std::pair<double, double>> &points) {
        prog1.icrit() = 0;
        prog3.np = static_cast<int32_t>(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            prog4.x(static_cast<int64_t>(i + 1)) = points[i].first;
            prog4.y(static_cast<int64_t>(i + 1)) = points[i].second;
        }
    }
    // irupt and xcr after the criterion, from irupt 0 and xcr -7.
    std::pair<int32_t, double> judge(double k1, double k2 = 0.0) {
        int32_t irupt = 0;
        double xcr = -7.0;
        crtfis(1, irupt, xcr, k1, k2);
        return {irupt, xcr};
    }
    std::string listing() {
        io_flush_all();
        return read_file("etude_calc.list");
    }
    std::vector<std::vector<double>> rows(const std::string &name) const {
        std::istringstream in(read_file(name));
        std::vector<std::vector<double>> out;
        for (std::string l; std::getline(in, l);) {
            std::istringstream w(l);
            out.emplace_back();
            for (double v; w >> v;) out.back().push_back(v);
        }
        return out;
    }
};

TEST_F(Rupture, ThresholdOnTheEquivalentFactor) {
    prog1.icrit() = -1;
    prog2.zpena() = 1.0;
    prog2.g0() = 5.0;
    // sqrt(3^2 + 4^2) = 5 = G0 is a rupture.
    EXPECT_EQ(judge(3.0, 4.0), std::make_pair(1, -7.0));
    EXPECT_NE(listing().find("          R U P T U R E  "), std::string::npos);
    prog2.zpena() = 0.5;
    const std::size_t before = listing().size();
    EXPECT_EQ(judge(3.0, 4.0), std::make_pair(0, -7.0));
    EXPECT_EQ(listing().size(), before);
}

TEST_F(Rupture, TheCurveIsReachedWhereItStillRises) {
    curve({{0, 1}, {1, 3}, {2, 4}});
    // K_eq = sqrt(1.5^2 + 2^2) = 2.5, F = (-1.5, 0.5, 1.5): XCR = 0.75,
    // where p' = 2.5 - 0.75 = 1.75 > 0.
    prog2.zpena() = 1.0;
    const auto [irupt, xcr] = judge(1.5, 2.0);
    EXPECT_EQ(irupt, 0);
    EXPECT_NEAR(xcr, 0.75, 1e-14);
    // Above the top of the curve, at or below its start.
    EXPECT_EQ(judge(4.5).first, 1);
    EXPECT_EQ(judge(4.0).first, 1);
    EXPECT_EQ(judge(1.0), std::make_pair(-1, -7.0));
    EXPECT_EQ(judge(0.5).first, -1);
}

TEST_F(Rupture, TheCurveBreaksWhereItNoLongerRises) {
    // p = 2.875x - 0.4375x^2 through (0, 0), (2, 4), (4, 4.5); K_eq = 4.4
    // is reached at 3.6, past the top of p at 3.29: p' = -0.275.
    curve({{0, 0}, {2, 4}, {4, 4.5}});
    const auto [irupt, xcr] = judge(4.4);
    EXPECT_EQ(irupt, 1);
    EXPECT_NEAR(xcr, 3.6, 1e-13);
}

TEST_F(Rupture, EmptyAndOnePointCurves) {
    curve({});
    EXPECT_EQ(judge(0.0).first, -1);
    EXPECT_EQ(judge(1e-3).first, 1);
    curve({{1, 2}});
    EXPECT_EQ(judge(2.0).first, -1);
    EXPECT_EQ(judge(2.5).first, 1);
}

TEST_F(Rupture, EqualDifferencesTakeTheFirstPoint) {
    // Two ordinates one unit of the last place below K_eq = 1e-150: their
    // differences are equal and their product underflows to 0, so the
    // crossing is found between them; it is taken at their first abscissa
    // instead of 0/0.  There p' = -0.5: a rupture.
    const double k = 1e-150, keq = std::sqrt(k * k), y = std::nextafter(keq, 0.0);
    curve({{0, y}, {1, y}, {2, 1}});
    const auto [irupt, xcr] = judge(k);
    EXPECT_EQ(xcr, 0.0);
    EXPECT_EQ(irupt, 1);
}

TEST_F(Rupture, AVerboseRunWritesTheCurve) {
    curve({{0, 1}, {1, 3}, {2, 4}});
    esexe.mexe = 2;
    judge(2.5);
    EXPECT_FALSE(exists("CRIT1.DATA"));
    EXPECT_FALSE(exists("CRIT2.DATA"));
    esexe.mexe = 3;
    judge(0.5); // below the curve: no file
    EXPECT_FALSE(exists("CRIT1.DATA"));
    judge(2.5);
    const std::vector<std::vector<double>> expected1 = {{0, -1.5}, {1, 0.5}, {2, 1.5}};
    const std::vector<std::vector<double>> expected2 = {{0, 1, 2.5}, {1, 3, 1.5}, {2, 4, 0.5}};
    const auto crit1 = rows("CRIT1.DATA"), crit2 = rows("CRIT2.DATA");
    ASSERT_EQ(crit1.size(), 3u);
    ASSERT_EQ(crit2.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(crit1[i][j], expected1[i][j], 1e-14);
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(crit2[i][j], expected2[i][j], 1e-13);
    }
}

TEST_F(Rupture, SolverAndItsZeroPivots) {
    FArray2<double> a(100, 100);
    FArray<double> b(100);
    auto set = [&](const std::vector<std::vector<double>> &m, const std::vector<double> &r) {
        a.fill(0.0);
        for (std::size_t i = 0; i < m.size(); ++i) {
            b(static_cast<int64_t>(i + 1)) = r[i];
            for (std::size_t j = 0; j < m.size(); ++j)
                a(static_cast<int64_t>(i + 1), static_cast<int64_t>(j + 1)) = m[i][j];
        }
    };
    set({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, {4, 10, 14});
    recpol(3, a, b.view());
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(b(i), i, 1e-14);

    set({{0, 1}, {1, 0}}, {1, 1});
    EXPECT_EQ(testing::exit_status_of([&] { recpol(2, a, b.view()); }), 1);
    EXPECT_EQ(errors(), "STOP  PIVOT NUL \n");
}

TEST_F(Rupture, ASingularLastPivotStopsToo) {
    // Two points of one abscissa: the fit's last pivot is 0.
    curve({{1, 0}, {1, 5}});
    EXPECT_EQ(testing::exit_status_of([&] { judge(2.0); }), 1);
    EXPECT_EQ(errors(), "STOP  PIVOT NUL \n");
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.mesg").find("9999"), std::string::npos);
}

} // namespace
} // namespace voran
