// The leaching models 90 and 96 of family 21: their group records, the
// table lookups, and the element options 2100, 2110 and 2111 against the
// element's own conductivity and capacity matrices and against central
// differences of the residual.
#include "families/diffusion/leaching.hpp"

#include "records/families.hpp"
#include "records/modules.hpp"
#include "tests/families/family21_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// ------------------------------------------------------------------ tables

// X = (0, 1, 3), Y = (2, 4, 5): slopes 2 and 0.5.
struct LookupCase {
    double x, value, slope;
};

class LeachingTables : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LeachingTables, ValueAndSlope) {
    std::vector<double> x{0, 1, 3}, y{2, 4, 5}, s{2, 0.5, 0};
    const FView<double> tx(x.data(), 3), ty(y.data(), 3), ts(s.data(), 3);
    const LookupCase &c = GetParam();
    EXPECT_DOUBLE_EQ(fdnls(c.x, 1.5, tx, ty, ts, 3), 1.5 * c.value);
    // ktdnl scales a column by coef T'(u).
    double a[4] = {1, 2, 3, 4};
    double u[2] = {c.x, 1e9};
    ktdnl(FView<double>(a, 4), 2, FView<double>(u, 2), 2.0, tx, ts, 3);
    EXPECT_DOUBLE_EQ(a[0], 2.0 * c.slope);
    EXPECT_DOUBLE_EQ(a[1], 4.0 * c.slope);
    EXPECT_DOUBLE_EQ(a[3], 4.0 * 2.0 * 0.5); // beyond the table: the last slope
}

INSTANTIATE_TEST_SUITE_P(Leaching, LeachingTables,
                         ::testing::Values(LookupCase{-1.0, 2.0, 2.0}, LookupCase{0.0, 2.0, 2.0},
                                           LookupCase{0.5, 3.0, 2.0}, LookupCase{1.0, 4.0, 0.5},
                                           LookupCase{2.0, 4.5, 0.5}, LookupCase{3.0, 5.0, 0.5},
                                           LookupCase{4.0, 5.0, 0.5}));

TEST(LeachingTable, TwoPointsInterpolateOnTheirInterval) {
    std::vector<double> x{0, 2}, y{1, 3}, s{1, 0};
    EXPECT_DOUBLE_EQ(fdnls(0.5, 1.0, FView<double>(x.data(), 2), FView<double>(y.data(), 2),
                           FView<double>(s.data(), 2), 2),
                     1.5);
}

// ----------------------------------------------------------- group records

class LeachingGroups : public testing::Family21Groups {
  protected:
    void SetUp() override {
        Family21Groups::SetUp();
        cfdiff = Cfdiff{};
    }
};

// NC = 3, a porosity table (CDIFF1, CDIFF2 read), no capacity table, a
// source table: the columns, their interval slopes, the last slope slot left.
TEST_F(LeachingGroups, Model90StoresItsTablesAndSlopes) {
    esexe.mexe = 1;
    read("90 1\n3\n1. 2. 0. 1. 1.5 .5\n2 0 1\n.5 1.5\n0 1 3\n.1 .2 .3\n2 4 5\n7 8 9\nNEXT\n");
    EXPECT_EQ(kprop(1), 90);
    EXPECT_EQ(kprop(3), 3);
    EXPECT_EQ(kprop(4), 2);
    EXPECT_EQ(kprop(5), 0);
    EXPECT_EQ(kprop(6), 1);
    EXPECT_EQ(cfdiff.cdiff1, 0.5);
    EXPECT_EQ(cfdiff.cdiff2, 1.5);
    const double expected[] = {1, 2, 0, 1, 1.5, 0.5};
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(vprop(k), expected[k - 1]);
    const auto column = [&](int32_t c, int32_t i) { return vprop(9 + (c - 1) * 3 + i); };
    const auto slope = [&](int32_t c, int32_t i) { return vprop(9 + (c + 3) * 3 + i); };
    EXPECT_EQ(column(1, 3), 3.0);
    EXPECT_EQ(column(2, 2), 0.2);
    EXPECT_EQ(column(3, 1), -1.0); // no capacity table
    EXPECT_DOUBLE_EQ(slope(2, 1), 0.1);
    EXPECT_DOUBLE_EQ(slope(2, 2), 0.05);
    EXPECT_DOUBLE_EQ(slope(4, 1), 2.0);
    EXPECT_DOUBLE_EQ(slope(4, 2), 0.5);
    EXPECT_EQ(slope(4, 3), -1.0);
    EXPECT_DOUBLE_EQ(slope(5, 2), 0.5);
    EXPECT_EQ(slope(3, 1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(tcdtnl.value, 1);
    const std::string l = listing();
    for (const char *line : {"          * * DIFFUSION EN MILIEU POREUX SATURE * *",
                             "               Terme source...............................(G)= 5.00000E-01",
                             "               Parametre 1 de la loi de diffusion........(C1)= 5.00000E-01",
                             "               Calcul avec terme source......................"})
        EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
}

// KPROP(4) = 3: no column 2 and no law parameters; KPROP(6) = 2 reads no
// source table but prints "avec".  Model 96 reads its dispersivities.
TEST_F(LeachingGroups, Model96WithoutSecondColumn) {
    esexe.mexe = 1;
    read("96 2\n2\n1. 1. 0. 1. 1. 0. .3 .1\n3 0 2\n0 1\n5 6\nNEXT\n");
    EXPECT_EQ(vprop(7), 0.3);
    EXPECT_EQ(vprop(8), 0.1);
    EXPECT_EQ(vprop(12), -1.0);
    EXPECT_EQ(vprop(16), 5.0);
    EXPECT_DOUBLE_EQ(vprop(24), 1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    EXPECT_EQ(l.find("Parametre 1"), std::string::npos) << l;
    EXPECT_NE(l.find("othogonale..........................(AKY)= 1.00000E-01"), std::string::npos) << l;
    EXPECT_NE(l.find("Calcul avec terme source"), std::string::npos) << l;
}

using Refusal = testing::GroupRefusal;

class LeachingRefusals : public LeachingGroups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LeachingRefusals, StopWithTheirMessage) {
    const Refusal &r = GetParam();
    EXPECT_EQ(stops(r.data), 1);
    EXPECT_EQ(status_file(), r.status) << screen();
    EXPECT_NE(screen().find(r.text), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Leaching, LeachingRefusals,
    ::testing::Values(
        // NCM = 200: 21 points fit, 22 do not.
        Refusal{"TableTooLarge", "90 1\n22\n", "  806\n", "the nomber of sets NC must be smaller than 21"},
        Refusal{"OnePoint", "90 1\n1\n", " 1001\n", "NC = 1 incorrect value"},
        Refusal{"AbscissaeNotIncreasing", "90 1\n4\n1 1 0 1 1 0\n1 0 0\n0 1 1 2\nx\n", " 9999\n",
                "la premiere ligne de donnees n est pas strictement"},
        Refusal{"Model96AbscissaeNotIncreasing", "96 1\n2\n1 1 0 1 1 0 0 0\n0 0 0\n1 1\n", " 9999\n",
                "la premiere ligne de donnees n'est pas strictement                                          "
                "                        croissante"},
        Refusal{"ReadError", "90 1\n3\n1 1 0 1 1 0\n0 0 x\n", " 1000\n", "IMOD=90: 4 indic. entiers"}),
    [](const auto &info) { return std::string(info.param.name); });

// The table of 21 points fits and the block of the refused abscissae is on
// the listing, the table read before the stop.
TEST_F(LeachingGroups, LargestTableAndTheListingOfARefusedColumn) {
    std::string d = "90 1\n21\n1 1 0 1 1 0\n0 0 0\n";
    for (int32_t i = 1; i <= 21; ++i) d += std::to_string(i) + " ";
    d += "\n";
    for (int32_t i = 1; i <= 21; ++i) d += "1 ";
    read(d + "\nNEXT\n");
    EXPECT_EQ(kprop(3), 21);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(stops("90 1\n4\n1 1 0 1 1 0\n1 0 0\n0 1 1 2\n"), 1);
    EXPECT_EQ(vprop(13), 2.0);
    EXPECT_NE(listing().find("la premiere ligne de donnees n est pas strictement\n\n croissante\n\n"
                             "*** ARRET DU PROGRAMME ***"),
              std::string::npos)
        << listing();
}

// --------------------------------------------------------- element options

class LeachingElements : public testing::Family21Elements {
  protected:
    static constexpr double kInverseDt = 4.0;
    std::vector<double> conductivity, capacity, mass;

    void SetUp() override {
        Family21Elements::SetUp();
        vizo = Vizo{};
        cfdiff = Cfdiff{};
    }
    // Tables of nc points: columns 1 to 5 and the interval slopes of 2 to 5.
    void tables(int32_t nc, const std::vector<std::vector<double>> &columns) {
        kprop(3) = nc;
        for (int32_t c = 1; c <= 5; ++c)
            for (int32_t i = 1; i <= nc; ++i) {
                vprop(9 + (c - 1) * nc + i) = columns[size_t(c - 1)][size_t(i - 1)];
                if (c == 1 || i == nc) continue;
                const std::vector<double> &x = columns[0], &y = columns[size_t(c - 1)];
                vprop(9 + (c + 3) * nc + i) = (y[size_t(i)] - y[size_t(i - 1)]) / (x[size_t(i)] - x[size_t(i - 1)]);
            }
    }
    // The unit square of model 1 with the tensor (2, 3, 0.5) and capacity
    // 3.6: its K, C and plain mass M; then model 90 with the same tensor,
    // capacity, F = 1.5 and the nodal values 1 to 4.
    void constant_square() {
        square(1, 1);
        vprop(1) = 2.0;
        vprop(2) = 3.0;
        vprop(3) = 0.5;
        vprop(4) = 1.0;
        run(4);
        mass = full();
        vprop(4) = 3.6;
        run(2);
        conductivity = full();
        run(4);
        capacity = full();
        kprop(1) = 90;
        vprop(5) = 1.5;
        for (int32_t i = 1; i <= 4; ++i) vdle(i) = i;
        comat = Comat{1.0, kInverseDt};
    }
    std::vector<double> full() const { return std::vector<double>(&vke(1), &vke(1) + 16); }
    static double at(const std::vector<double> &m, int32_t i, int32_t j) { return m[size_t(i - 1 + 4 * (j - 1))]; }
};

// Constant diffusion and capacity, a straight F table of slope s: both
// matrices are F s K + C/dt, and the balance is the sum of C u.
TEST_F(LeachingElements, ConstantLawsGiveTheSameFixedPointAndNewtonMatrices) {
    constant_square();
    tables(2, {{0, 10}, {0, 0}, {0, 0}, {1, 4}, {0, 0}});
    double balance = 0.0;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) balance += at(capacity, j, i) * j;
    for (int32_t icod : {2100, 2110}) {
        vizo.mass_balance = 0.0;
        run(icod);
        for (int32_t i = 1; i <= 4; ++i)
            for (int32_t j = 1; j <= 4; ++j)
                EXPECT_NEAR(k(i, j), 1.5 * 0.3 * at(conductivity, i, j) + kInverseDt * at(capacity, i, j), 1e-12)
                    << icod << ' ' << i << j;
        EXPECT_NEAR(vizo.mass_balance, balance, 1e-12);
    }
}

// A porosity table: D = exp(CDIFF1 p - CDIFF2).
TEST_F(LeachingElements, PorosityDrivenDiffusion) {
    constant_square();
    kprop(4) = 2;
    cfdiff = Cfdiff{2.0, 0.5};
    tables(2, {{0, 10}, {0.2, 0.2}, {0, 0}, {1, 4}, {0, 0}});
    const double d = std::exp(2.0 * 0.2 - 0.5);
    for (int32_t icod : {2100, 2110}) {
        run(icod);
        for (int32_t i = 1; i <= 4; ++i)
            for (int32_t j = 1; j <= 4; ++j)
                EXPECT_NEAR(k(i, j), 1.5 * 0.3 * d * at(conductivity, i, j) + kInverseDt * at(capacity, i, j), 1e-12)
                    << icod;
    }
}

// A source table S of slope t and coefficient G: the matrices add (1/dt) G
// t M, the balance G S(u_i) times the row sums of M, and the residual
// -K phi - (1/dt) (C du + M ds) with the source increments ds of the
// auxiliary vector.
TEST_F(LeachingElements, SourceTermInMatrixBalanceAndResidual) {
    constant_square();
    kprop(6) = 1;
    vprop(6) = 0.7;
    tables(2, {{0, 10}, {0, 0}, {0, 0}, {1, 4}, {2, 7}});
    double balance = 0.0;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j)
            balance += at(capacity, j, i) * j + 0.7 * (2.0 + 0.5 * i) * at(mass, i, j);
    run(2100);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j)
            EXPECT_NEAR(k(i, j),
                        0.45 * at(conductivity, i, j) + kInverseDt * (at(capacity, i, j) + 0.7 * 0.5 * at(mass, i, j)),
                        1e-12);
    EXPECT_NEAR(vizo.mass_balance, balance, 1e-12);
    const double du[4] = {0.1, -0.2, 0.3, 0.05}, ds[4] = {0.4, 0.0, -0.1, 0.2};
    for (int32_t i = 1; i <= 4; ++i) {
        vpts(i) = du[i - 1];
        vlong(i) = ds[i - 1];
    }
    comat = Comat{-1.0, -kInverseDt};
    vizo.mass_balance = 0.0;
    run(2111);
    for (int32_t i = 1; i <= 4; ++i) {
        double r = 0.0;
        for (int32_t j = 1; j <= 4; ++j)
            r -= at(conductivity, i, j) * 1.5 * (1.0 + 0.3 * j) +
                 kInverseDt * (at(capacity, i, j) * du[j - 1] + at(mass, i, j) * ds[j - 1]);
        EXPECT_NEAR(vfe(i), r, 1e-12) << i;
    }
    EXPECT_EQ(vizo.mass_balance, 0.0);
}

// Model 96 without velocity: neither convection nor dispersion.
TEST_F(LeachingElements, Model96AtRestIsModel90) {
    constant_square();
    tables(2, {{0, 10}, {0, 0}, {0, 0}, {1, 4}, {0, 0}});
    vprop(7) = 0.3;
    vprop(8) = 0.1;
    run(2100);
    const std::vector<double> model90 = full();
    kprop(1) = 96;
    vlong.fill(0.0);
    run(2100);
    for (int32_t i = 1; i <= 16; ++i) EXPECT_NEAR(vke(i), model90[size_t(i - 1)], 1e-12);
    // A velocity changes it.
    vlong(1) = 1.0;
    run(2100);
    EXPECT_GT(std::fabs(vke(1) - model90[0]), 1e-3);
}

TEST_F(LeachingElements, GroupOfAnotherModelStopsNamingIt) {
    square(1, 1);
    EXPECT_EQ(exit_status_of([&] { run(2110); }), 1);
    EXPECT_NE(screen().find("RG2110 - group 3: the leaching options need material model 90 or 96"),
              std::string::npos)
        << screen();
}

struct NewtonCase {
    const char *name;
    int32_t imod, inat, diffusion;
};

class LeachingNewton : public LeachingElements, public ::testing::WithParamInterface<NewtonCase> {};

// The Newton matrix of option 2110 (comat = (1, 1/dt)) is minus the
// derivative of the residual of option 2111 (comat = (-1, -1/dt)) with du = u
// - u_n, on a distorted element whose values cross the table's inner point.
TEST_P(LeachingNewton, IsTheDerivativeOfTheResidual) {
    const NewtonCase &nc = GetParam();
    distorted_q8(nc.imod);
    kprop(2) = nc.inat;
    const double props[8] = {2.0, 3.0, 0.4, 1.3, 0.8, 0.0, 0.3, 0.1};
    for (int32_t k = 1; k <= 8; ++k) vprop(k) = props[k - 1];
    kprop(4) = nc.diffusion;
    kprop(5) = 1;
    cfdiff = Cfdiff{1.5, 0.2};
    tables(3, {{-1, 0.5, 3}, {0.1, 0.3, 0.2}, {1, 2, 1.5}, {0.5, 1.0, 2.5}, {0, 0, 0}});
    std::vector<double> u(8), un(8);
    for (int32_t k = 1; k <= 8; ++k) {
        const double x = vcore(2 * k - 1), y = vcore(2 * k);
        u[size_t(k - 1)] = 0.2 + 0.3 * x - 0.25 * y + 0.1 * x * y;
        un[size_t(k - 1)] = u[size_t(k - 1)] - 0.1 * k;
        vlong(2 * k - 1) = 0.5 + 0.1 * k; // velocities of model 96
        vlong(2 * k) = -0.3;
    }
    const auto set = [&](const std::vector<double> &v) {
        for (int32_t k = 1; k <= 8; ++k) {
            vdle(k) = v[size_t(k - 1)];
            vpts(k) = v[size_t(k - 1)] - un[size_t(k - 1)];
        }
    };
    set(u);
    comat = Comat{1.0, kInverseDt};
    run(2110);
    const std::vector<double> newton(&vke(1), &vke(1) + 64);
    comat = Comat{-1.0, -kInverseDt};
    const double h = 1e-6;
    double largest = 0.0, error = 0.0;
    for (double t : newton) largest = std::max(largest, std::fabs(t));
    for (int32_t j = 1; j <= 8; ++j) {
        std::vector<double> up = u, down = u;
        up[size_t(j - 1)] += h;
        down[size_t(j - 1)] -= h;
        set(up);
        run(2111);
        const std::vector<double> rp(&vfe(1), &vfe(1) + 8);
        set(down);
        run(2111);
        for (int32_t i = 1; i <= 8; ++i) {
            const double derivative = (rp[size_t(i - 1)] - vfe(i)) / (2.0 * h);
            error = std::max(error, std::fabs(-derivative - newton[size_t(i - 1 + 8 * (j - 1))]));
        }
    }
    EXPECT_LT(error / largest, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Leaching, LeachingNewton,
                         ::testing::Values(NewtonCase{"PorosityPlane", 90, 1, 2},
                                           NewtonCase{"DiffusionTableAxisymmetric", 90, 2, 1},
                                           NewtonCase{"DispersionPlane", 96, 1, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
