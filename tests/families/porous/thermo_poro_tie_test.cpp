// Mid-side tie of the coupled families: the folded vector and the tied
// matrix P^T K P + K_big t t^T against the substitution written out (K_big
// the largest diagonal term with its sign), the linear shapes left as they
// are and the shapes without a table refused.
#include "families/porous/thermo_poro.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

TEST(MidSideTie, QuadrilateralVectorFoldsOntoTheCorners) {
    codl.ndim = 2;
    FArray<double> f(32);
    for (int32_t n = 1; n <= 8; ++n) {
        f(4 * (n - 1) + 1) = 10.0 + n; // u_x
        f(4 * (n - 1) + 2) = 20.0 + n; // u_y
    }
    f(4 * 4 + 3) = 2.0; // p at node 5
    f(4 * 6 + 4) = 4.0; // T at node 7
    fnd(f.view(), 8, "OBQ8    ");
    const double p[8] = {1, 1, 0, 0, 0, 0, 0, 0}, t[8] = {0, 0, 2, 2, 0, 0, 0, 0};
    for (int32_t n = 1; n <= 8; ++n) {
        EXPECT_EQ(f(4 * (n - 1) + 1), 10.0 + n);
        EXPECT_EQ(f(4 * (n - 1) + 2), 20.0 + n);
        EXPECT_EQ(f(4 * (n - 1) + 3), p[n - 1]) << n;
        EXPECT_EQ(f(4 * (n - 1) + 4), t[n - 1]) << n;
    }
    // T6: each mid-side value goes to its own two corners only.
    FArray<double> g(24);
    for (int32_t n = 4; n <= 6; ++n) g(4 * (n - 1) + 3) = n;
    fnd(g.view(), 6, "OBT63   ");
    EXPECT_EQ(g(3), 0.5 * 4 + 0.5 * 6);
    EXPECT_EQ(g(7), 0.5 * 4 + 0.5 * 5);
    EXPECT_EQ(g(11), 0.5 * 5 + 0.5 * 6);
    for (int32_t n = 4; n <= 6; ++n) EXPECT_EQ(g(4 * (n - 1) + 3), 0.0);
}

struct TieCase {
    const char *type;
    int32_t ndim, nnel;
    std::vector<std::vector<int32_t>> edges; // mid-side node, corners
};

// P maps the reduced unknowns (corners and displacements) to all of them:
// x_k = (x_c1 + x_c2)/2 on the tied kinds.
TEST(MidSideTie, MatrixIsTheSubstitutionPlusTheTieOfFreeMidSideNodes) {
    const TieCase cases[] = {
        {"OBT6    ", 2, 6, {{4, 1, 2}, {5, 2, 3}, {6, 3, 1}}},
        {"OBQ8    ", 2, 8, {{5, 1, 2}, {6, 2, 3}, {7, 3, 4}, {8, 4, 1}}},
        {"OTT10   ", 3, 10, {{5, 1, 2}, {6, 2, 3}, {7, 3, 1}, {8, 4, 1}, {9, 4, 2}, {10, 4, 3}}},
        {"OTP15   ", 3, 15,
         {{7, 1, 2}, {8, 2, 3}, {9, 3, 1}, {10, 4, 1}, {11, 5, 2}, {12, 6, 3}, {13, 4, 5}, {14, 5, 6}, {15, 6, 4}}},
        {"OTH20   ", 3, 20,
         {{9, 1, 2}, {10, 2, 3}, {11, 3, 4}, {12, 4, 1}, {13, 1, 5}, {14, 2, 6}, {15, 3, 7}, {16, 4, 8}, {17, 5, 6},
          {18, 6, 7}, {19, 7, 8}, {20, 8, 5}}},
    };
    // A positive and a negative matrix (the capacity blocks of the families
    // are negative): the tie takes the sign of the block.
    for (const double sign : {1.0, -1.0})
    for (const TieCase &c : cases) {
        SCOPED_TRACE(sign);
        codl.ndim = c.ndim;
        const int32_t nnel = c.nnel, ndle = (c.ndim + 2) * nnel;
        FArray<double> k(static_cast<int64_t>(ndle) * ndle);
        for (int32_t j = 1; j <= ndle; ++j)
            for (int32_t i = 1; i <= j; ++i)
                k(i + ndle * (j - 1)) = k(j + ndle * (i - 1)) =
                    sign * (std::cos(0.7 * i + 1.3 * j) + (i == j ? ndle : 0.0));
        FArray<int32_t> loc(ndle);
        for (int32_t i = 1; i <= ndle; ++i) loc(i) = i;
        // The pressure of the first mid-side node is prescribed.
        const int32_t first_mid = c.edges[0][0];
        loc(c.ndim * nnel + first_mid) = -1;

        std::vector<double> p(static_cast<std::size_t>(ndle) * ndle, 0.0);
        auto pp = [&](int32_t i, int32_t j) -> double & { return p[static_cast<std::size_t>(i - 1 + ndle * (j - 1))]; };
        for (int32_t i = 1; i <= ndle; ++i) pp(i, i) = 1.0;
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t r = c.ndim * nnel + kind * nnel;
            for (const auto &e : c.edges) {
                pp(r + e[0], r + e[0]) = 0.0;
                pp(r + e[0], r + e[1]) = 0.5;
                pp(r + e[0], r + e[2]) = 0.5;
            }
        }
        std::vector<double> want(static_cast<std::size_t>(ndle) * ndle, 0.0);
        for (int32_t i = 1; i <= ndle; ++i)
            for (int32_t j = 1; j <= ndle; ++j) {
                double s = 0.0;
                for (int32_t a = 1; a <= ndle; ++a)
                    for (int32_t b = 1; b <= ndle; ++b) s += pp(a, i) * k(a + ndle * (b - 1)) * pp(b, j);
                want[static_cast<std::size_t>(i - 1 + ndle * (j - 1))] = s;
            }
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t r = c.ndim * nnel + kind * nnel;
            double big = 0.0;
            for (int32_t n = 1; n <= nnel; ++n)
                big = std::max(big, std::abs(want[static_cast<std::size_t>(r + n - 1 + ndle * (r + n - 1))]));
            big *= sign;
            for (const auto &e : c.edges) {
                if (loc(r + e[0]) <= 0) continue;
                std::vector<double> t(static_cast<std::size_t>(nnel + 1), 0.0);
                t[static_cast<std::size_t>(e[0])] = -1.0;
                t[static_cast<std::size_t>(e[1])] = 0.5;
                t[static_cast<std::size_t>(e[2])] = 0.5;
                for (int32_t a = 1; a <= nnel; ++a)
                    for (int32_t b = 1; b <= nnel; ++b)
                        want[static_cast<std::size_t>(r + a - 1 + ndle * (r + b - 1))] +=
                            big * t[static_cast<std::size_t>(a)] * t[static_cast<std::size_t>(b)];
            }
        }
        FArray<double> before = k;
        rignd(loc.view(), k.view(), ndle, nnel, c.type);
        for (int32_t j = 1; j <= ndle; ++j)
            for (int32_t i = 1; i <= ndle; ++i) {
                const int64_t at = i + static_cast<int64_t>(ndle) * (j - 1);
                EXPECT_NEAR(k(at), want[static_cast<std::size_t>(at - 1)], 1e-11) << c.type << " " << i << " " << j;
                // The displacement block stays as it was.
                if (i <= c.ndim * nnel && j <= c.ndim * nnel) {
                    EXPECT_EQ(k(at), before(at));
                }
            }
        // The prescribed mid-side pressure keeps a zero row and column.
        const int32_t row = c.ndim * nnel + first_mid;
        for (int32_t j = 1; j <= ndle; ++j) EXPECT_EQ(k(row + static_cast<int64_t>(ndle) * (j - 1)), 0.0);
    }
}

// An instantaneous step ties every type: the linear shapes have no mid-side
// node and are left as they are.
TEST(MidSideTie, LinearShapesAreLeftAsTheyAre) {
    struct Case {
        const char *type;
        int32_t ndim, nnel;
    };
    for (const Case &c : {Case{"OBQ4    ", 2, 4}, Case{"OBT3    ", 2, 3}, Case{"OTH8    ", 3, 8},
                          Case{"OTT4    ", 3, 4}, Case{"OTP6    ", 3, 6}}) {
        codl.ndim = c.ndim;
        const int32_t ndle = (c.ndim + 2) * c.nnel;
        FArray<double> k(static_cast<int64_t>(ndle) * ndle), f(ndle);
        for (int64_t i = 1; i <= k.size(); ++i) k(i) = std::sin(1.0 * i);
        for (int32_t i = 1; i <= ndle; ++i) f(i) = i;
        FArray<double> k0 = k, f0 = f;
        FArray<int32_t> loc(ndle);
        for (int32_t i = 1; i <= ndle; ++i) loc(i) = i;
        rignd(loc.view(), k.view(), ndle, c.nnel, c.type);
        fnd(f.view(), c.nnel, c.type);
        for (int64_t i = 1; i <= k.size(); ++i) EXPECT_EQ(k(i), k0(i)) << c.type;
        for (int32_t i = 1; i <= ndle; ++i) EXPECT_EQ(f(i), f0(i)) << c.type;
    }
}

class MidSideTieStop : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        voran::testing::Sandbox::SetUp();
        esexe.listing_unit = 6;
    }
};

TEST_F(MidSideTieStop, QuadraticShapesWithoutATableStop) {
    codl.ndim = 2;
    FArray<double> k(36 * 36), f(36);
    FArray<int32_t> loc(36);
    EXPECT_EQ(voran::testing::exit_status_of([&] { rignd(loc.view(), k.view(), 36, 9, "OBQ9    "); }), 1);
    EXPECT_NE(screen().find("          Le type d element OBQ9     n est pas prevu (RIGND)"), std::string::npos)
        << screen();
    EXPECT_NE(screen().find("          *** ARRET DU PROGRAMME ***"), std::string::npos);
    EXPECT_NE(errors().find("STOP (RIGND)"), std::string::npos) << errors();
    codl.ndim = 3;
    EXPECT_EQ(voran::testing::exit_status_of([&] { fnd(f.view(), 27, "OTH27   "); }), 1);
    EXPECT_NE(screen().find("n est pas prevu (FND)"), std::string::npos);
}

} // namespace
} // namespace voran
