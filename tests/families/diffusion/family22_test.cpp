// Family 22, the 3D diffusion elements: the group reader (records, sizes,
// kind of unknown, tables, infinite groups, refusals, printed blocks), the
// element routine against the hand-computed matrices of the unit cube and
// the exact energy of a linear field on a curved 20-node element, gradients
// and velocities, sources, the combined matrix, residual and frost options,
// the tangent against central differences of the residual, the evaluators
// of the dispersion, chevron and frost models, infinite elements and the
// result printer.
#include "families/diffusion/family22.hpp"
#include "fe/family_routines.hpp"

#include "modules/diffusion/gels.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// ------------------------------------------------------------ group reader

class Family22Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Family22Groups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 3;
        elem.ncm = 200;
        elem.nprel = 500;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, "DTH8    ");
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
        tcdtnl.value = 0;
    }
    void read(const std::string &text) {
        data(text);
        GroupReaderCall c = reader_call(1);
        prel22(c);
    }
    int stops(const std::string &text) {
        return exit_status_of([&] { read(text); });
    }
};

TEST_F(Family22Groups, ModelValuesFollowIMODOnItsLine) {
    read("1, 2.0, 2.0, 1.0, 0.0, 0.0, 0.0, 1.E6\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    const double expected[8] = {2.0, 2.0, 1.0, 0.0, 0.0, 0.0, 1.0e6, -1.0};
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(vprop(k), expected[k - 1]) << k;
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(tcdtnl.value, 1);
    // Three flux components per point of the 2x2x2 rule.
    EXPECT_EQ(cont.nsig, 24);
    EXPECT_EQ(cont.ncomp, 3);
    EXPECT_EQ(pint.lpint, 6723);
    EXPECT_EQ(pint.npg_max, 8);
    EXPECT_EQ(four.value, 2);
    EXPECT_EQ(listing(), "");
}

TEST_F(Family22Groups, InactiveGroupReadsNothing) {
    kprop(elem.ncg - 1) = 0;
    esexe.mexe = 1;
    tcdtnl.value = 5;
    read("NEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    for (int32_t k = 1; k <= 7; ++k) EXPECT_EQ(vprop(k), 0.0);
    EXPECT_EQ(vprop(8), -1.0);
    EXPECT_EQ(tcdtnl.value, 5);
    EXPECT_EQ(cont.nsig, 24);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    EXPECT_NE(l.find("THREE-DIMENSIONAL FLOW ELEMENTS"), std::string::npos) << l;
    EXPECT_NE(l.find("INACTIVE GROUP"), std::string::npos) << l;
    EXPECT_EQ(l.find("Number of elements"), std::string::npos) << l;
}

TEST_F(Family22Groups, FrostModelFromSoilDataPrintsBothBlocks) {
    esexe.mexe = 1;
    read("8 1000. 4180. 1.5 2.2 334000. 1000. 1600. 0.2\n");
    EXPECT_EQ(kprop(1), 7);
    EXPECT_DOUBLE_EQ(vprop(1), 2937600.0);
    EXPECT_DOUBLE_EQ(vprop(5), 106880000.0);
    const std::string l = listing();
    EXPECT_NE(l.find("(IMOD) =           7"), std::string::npos) << l;
    EXPECT_NE(l.find("calcules a partir des donnees suivantes :"), std::string::npos) << l;
    EXPECT_NE(l.find("       du squelette du materiau .......(CMSQ)= 1.00000E+03"), std::string::npos) << l;
}

// Model 3: seven reals, the count and the triplets; models -3 and -4 need
// the tensor and the values their laws read.
TEST_F(Family22Groups, TriplesAndCountedModels) {
    read("3 1. 1. 1. 0. 0. 0. 1.E-3 2 -1. .5 .2 1. 1.5 .6\nNEXT\n");
    EXPECT_EQ(kprop(3), 2);
    EXPECT_EQ(tcdtnl.value, 3);
    EXPECT_DOUBLE_EQ(vprop(16), 0.5); // chord slope of Kr
    EXPECT_EQ(next_data_line(), "NEXT");
    read("-4 12 1. 1. 1. 0. 0. 0. 1. .3 2. 4000. 1. 1.\nNEXT\n");
    EXPECT_EQ(vprop(12), 1.0);
    EXPECT_EQ(tcdtnl.value, 4);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// Model 44 in 3D: the table from word 15, ending at word 174.
TEST_F(Family22Groups, Model44TabulatesItsCurvesFromWord15) {
    elem.ncm = 169;
    read("44 1. 1. 1. 0. 0. 0. .4 .1 1. 2. .5 1. 2. 1.\n");
    EXPECT_EQ(kprop(3), 32);
    EXPECT_NEAR(vprop(15), -81.0, 1e-12);
    EXPECT_NEAR(vprop(47), 1.0 / 6562.0, 1e-16);
    EXPECT_NEAR(vprop(79), 0.25926, 1e-5);
    EXPECT_EQ(vprop(174), 0.0);
    EXPECT_EQ(vprop(175), -1.0);
    EXPECT_EQ(tcdtnl.value, 2);
}

TEST_F(Family22Groups, TableRoomOfTheGroup) {
    const auto table = [](int32_t n) {
        std::string d = "40 1. 1. 1. 0. 0. 0. .3 " + std::to_string(n) + "\n";
        for (int32_t i = 1; i <= n; ++i) d += std::to_string(i - n) + ". " + std::to_string(0.02 * i) + " .5\n";
        return d + ".01\n";
    };
    read(table(38));
    EXPECT_EQ(kprop(3), 38);
    EXPECT_EQ(vprop(5 * 38 + 9), 0.01);
    EXPECT_EQ(stops(table(39)), 1);
    EXPECT_EQ(status_file(), "  806\n");
    EXPECT_NE(screen().find("the nomber of sets NC must be smaller than 38"), std::string::npos) << screen();
}

using Refusal = testing::GroupRefusal;

class Family22Refusals : public Family22Groups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Family22Refusals, StopWithTheirMessage) {
    const Refusal &r = GetParam();
    EXPECT_EQ(stops(r.data), 1);
    EXPECT_EQ(status_file(), r.status) << screen();
    EXPECT_NE(screen().find(r.text), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Family22, Family22Refusals,
    ::testing::Values(
        Refusal{"Model5", "5 1. 1. 1.\n", " 1001\n", "IMOD = 5 incorrect value"},
        Refusal{"DecayWithoutInfiniteShapes", "112 1. 1. 1. 0. 0. 0. 1.\n", " 1001\n",
                "the 3D infinite elements have only the decay laws 110, 111, 210 and 211"},
        Refusal{"CountBelowTheLawsOfModelMinus3", "-3 6 1. 1. 1. 0. 0. 0.\n", " 1001\n", "N = 6 incorrect value"},
        Refusal{"CountBelowTheLawsOfModelMinus4", "-4 11 1. 1. 1. 0. 0. 0. 1. 1. 1. 1. 1.\n", " 1001\n",
                "N = 11 incorrect value"},
        Refusal{"CountAboveTheGroupsSlots", "-3 201 1.\n", " 1001\n", "N = 201 incorrect value"},
        Refusal{"TableOfOnePoint", "3 1. 1. 1. 0. 0. 0. 1. 1 0. 1. 1.\n", " 1001\n", "N = 1 incorrect value"},
        Refusal{"AbscissaeNotIncreasing", "40 1. 1. 1. 0. 0. 0. .3 2 0. .5 .5 -1. 1. 1. 0.\n", " 1001\n",
                "model 40: the abscissae of the table must increase strictly (point 2)"},
        Refusal{"Model43WithoutReferencePressure", "43 1. 1. 1. 0. 0. 0. .4 .1 1. 2. .5 1. 2. 0.\n", " 1001\n",
                "PO = 0.00000E+00 incorrect value, expected PO > 0"},
        Refusal{"Model1EndOfFile", "1 1. 1.\n", " 1000\n", "IMOD(=1 OU 2) + params"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Family22Groups, Model44RefusedWhenNcmIs168) {
    elem.ncm = 168;
    EXPECT_EQ(stops("44 1. 1. 1. 0. 0. 0. .4 .1 1. 2. .5 1. 2. 1.\n"), 1);
    EXPECT_EQ(status_file(), "  806\n");
    EXPECT_NE(screen().find("the nomber of sets NC must be smaller than 31"), std::string::npos) << screen();
}

TEST_F(Family22Groups, KindOfUnknownIsSetBeforeTheModelIsChecked) {
    EXPECT_EQ(stops("5 1.\n"), 1);
    EXPECT_EQ(tcdtnl.value, 2);
}

// The decay laws of the 3D infinite shapes take the record of model 1 and
// print the infinite block.
TEST_F(Family22Groups, InfiniteGroupsTakeTheRecordOfModel1) {
    esexe.mexe = 1;
    ktype(1) = ktype(2) = "DTIH16  ";
    read("211 1. 2. 3. 0. 0. 0. 5.\nNEXT\n");
    EXPECT_EQ(kprop(1), 211);
    EXPECT_EQ(vprop(7), 5.0);
    EXPECT_EQ(tcdtnl.value, 1);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    EXPECT_NE(l.find("INFINITE ELEMENTS"), std::string::npos) << l;
    EXPECT_NE(l.find("          * *  ECOULEMENT EN MILIEU POREUX - ELEMENTS INFINIS * *\n"
                     "                       DECROISSANCE EN 1/racine(r)"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("Coefficient KZ"), std::string::npos) << l;
}

TEST_F(Family22Groups, FormattedBlocksOfTheModelsGivenByParameters) {
    esexe.mexe = 1;
    read("43 1.E-5 2.E-5 3.E-5 0. 0. 0. .4 .1 1. 2. .5 1. 2. 1.\n");
    std::string l = listing();
    EXPECT_NE(l.find("               Coefficients du tenseur de permeabilite :\n"
                     "                    KX...................................(AKX)= 1.00000E-05\n"
                     "                    KY...................................(AKY)= 2.00000E-05\n"
                     "                    KZ...................................(AKY)= 3.00000E-05\n"),
              std::string::npos)
        << l;
    read("6 1. 1. 1. 0. 0. 0. 2. 1. 5.\n");
    l = listing();
    EXPECT_NE(l.find("          * *  CONVECTION/DIFFUSION  * *\n"), std::string::npos) << l;
    EXPECT_NE(l.find("               Coefficient d'emmagasinement...............(CE)= 0.50000E+01\n"),
              std::string::npos)
        << l;
}

TEST_F(Family22Groups, ElementTableFromMexeTwo) {
    esexe.mexe = 2;
    read("2 1. 1. 1. 0. 0. 0. 1.\n");
    const std::string l = listing();
    EXPECT_NE(l.find("NUMBERING"), std::string::npos) << l;
    EXPECT_EQ(tcdtnl.value, 2);
}

// ---------------------------------------------------------- element routine

// Reference positions of the 20-node hexahedron (the first 8 are the H8).
constexpr double kRef[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1},
                                {1, 1, 1},    {-1, 1, 1},  {0, -1, -1}, {1, 0, -1}, {0, 1, -1},  {-1, 0, -1},
                                {-1, -1, 0},  {1, -1, 0},  {1, 1, 0},   {-1, 1, 0}, {0, -1, 1},  {1, 0, 1},
                                {0, 1, 1},    {-1, 0, 1}};

using Map = std::function<std::array<double, 3>(double, double, double)>;

// The unit cube [0, 1]^3, and a curved element.
std::array<double, 3> unit_cube(double a, double b, double c) { return {(a + 1) / 2, (b + 1) / 2, (c + 1) / 2}; }
std::array<double, 3> curved(double a, double b, double c) {
    return {1.0 + a + 0.1 * b * c + 0.05 * a * a, 2.0 + 1.2 * b + 0.1 * a, 0.8 * c - 0.05 * b * b + 0.1 * a};
}

class Family22Elements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family22Elements() : ElementWork(27, 81) {}
    ElementCall c;
    int32_t nnel = 0;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 3;
        elem.nnel = 27;
        asse.nsym = 1;
        dtnsym.value = 0;
        comat = Comat{};
        vizu = Vizu{};
        verti = Verti{};
        model::kpgre.allocate(2);
        model::kpgre(2) = 3;
        assmie.element = 2;
    }

    void hexahedron(int32_t imod, int32_t n, const Map &map) {
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = 1;
        vprop.fill(0.0);
        nnel = n;
        for (int32_t k = 1; k <= n; ++k) {
            const auto x = map(kRef[k - 1][0], kRef[k - 1][1], kRef[k - 1][2]);
            for (int32_t d = 0; d < 3; ++d) vcore(3 * (k - 1) + d + 1) = x[size_t(d)];
            nodes(k) = k;
            kloce(k) = k;
        }
        vdle.fill(0.0);
        vlong.fill(0.0);
        vpts.fill(0.0);
        c = element_call(2, n, n, n == 8 ? "DTH8" : "DTH20");
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem22(c);
    }
    double k(int32_t i, int32_t j) const { return vke(i + (j - 1) * nnel); }
    double x(int32_t node, int32_t d) const { return vcore(3 * (node - 1) + d); }
    void tensor(std::initializer_list<double> values) {
        int32_t i = 1;
        for (double v : values) vprop(i++) = v;
    }
};

// The unit cube with K = diag(kx, ky, kz): K_ij = sum over the directions
// of k_d s_d m m, s_d = 1 when the nodes share the coordinate d, else -1,
// and m = 1/3 or 1/6 over the two other directions; C_ij = c m m m.
TEST_F(Family22Elements, MatricesOfTheUnitCube) {
    hexahedron(2, 8, unit_cube);
    tensor({2.0, 3.0, 5.0, 0.0, 0.0, 0.0, 7.0});
    const auto same = [&](int32_t i, int32_t j, int32_t d) { return x(i, d) == x(j, d); };
    const auto m = [&](int32_t i, int32_t j, int32_t d) { return same(i, j, d) ? 1.0 / 3.0 : 1.0 / 6.0; };
    const double kd[3] = {2.0, 3.0, 5.0};
    run(2);
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t j = 1; j <= 8; ++j) {
            double e = 0.0;
            for (int32_t d = 1; d <= 3; ++d) {
                const int32_t d1 = d % 3 + 1, d2 = (d + 1) % 3 + 1;
                e += kd[d - 1] * (same(i, j, d) ? 1.0 : -1.0) * m(i, j, d1) * m(i, j, d2);
            }
            EXPECT_NEAR(k(i, j), e, 1e-12) << i << ' ' << j;
        }
    run(4);
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t j = 1; j <= 8; ++j) EXPECT_NEAR(k(i, j), 7.0 * m(i, j, 1) * m(i, j, 2) * m(i, j, 3), 1e-13);
    // Packed upper triangle under a symmetric assembly.
    asse.nsym = 0;
    run(2);
    EXPECT_NEAR(vke(1), (2.0 + 3.0 + 5.0) / 9.0, 1e-12);
    EXPECT_NEAR(vke(2), 2.0 * (-1.0) / 9.0 + (3.0 + 5.0) / 18.0, 1e-12);
}

// On the curved 20-node element a linear field u = g . x has grad u = g
// everywhere: u^T K u = V g^T K g with V from the capacity matrix (c = 1),
// K u = 0 for a uniform field, the gradient g and velocity -K g at every
// node, and a uniform source of density q gives q V.
TEST_F(Family22Elements, LinearFieldOnACurvedElement) {
    hexahedron(1, 20, curved);
    tensor({2.0, 3.0, 4.0, 0.5, 0.3, 0.2, 1.0});
    const double g[3] = {1.5, -0.5, 2.0};
    run(4);
    double volume = 0.0;
    for (int32_t i = 1; i <= 400; ++i) volume += vke(i);
    EXPECT_GT(volume, 1.0);
    const double kg[3] = {2.0 * g[0] + 0.5 * g[1] + 0.2 * g[2], 0.5 * g[0] + 3.0 * g[1] + 0.3 * g[2],
                          0.2 * g[0] + 0.3 * g[1] + 4.0 * g[2]};
    for (int32_t n = 1; n <= 20; ++n) vdle(n) = g[0] * x(n, 1) + g[1] * x(n, 2) + g[2] * x(n, 3);
    run(6);
    double energy = 0.0;
    for (int32_t n = 1; n <= 20; ++n) energy += vdle(n) * vfe(n);
    EXPECT_NEAR(energy, volume * (g[0] * kg[0] + g[1] * kg[1] + g[2] * kg[2]), 1e-11 * energy);
    run(77);
    for (int32_t n = 1; n <= 20; ++n)
        for (int32_t d = 0; d < 3; ++d) {
            EXPECT_NEAR(vpts(3 * (n - 1) + d + 1), g[d], 1e-12) << n;
            EXPECT_NEAR(vlong(3 * (n - 1) + d + 1), -kg[d], 1e-12) << n;
        }
    for (int32_t n = 1; n <= 20; ++n) vlong(n) = 1.0;
    run(66);
    for (int32_t n = 1; n <= 20; ++n) EXPECT_NEAR(vfe(n), 0.0, 1e-12);
    vlong(1) = 3.0;
    run(81);
    double total = 0.0;
    for (int32_t n = 1; n <= 20; ++n) total += vfe(n);
    EXPECT_NEAR(total, 3.0 * volume, 1e-12);
    // Option 11 does nothing.
    vke.fill(5.0);
    run(11);
    EXPECT_EQ(vke(1), 5.0);
}

TEST_F(Family22Elements, CombinedMatrixResidualAndMassBalance) {
    hexahedron(2, 8, unit_cube);
    tensor({1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 3.0});
    comat = Comat{1.0, 0.0};
    run(24);
    std::vector<double> kmat(&vke(1), &vke(1) + 64);
    EXPECT_EQ(vizu.mass_balance, 0.0);
    comat = Comat{0.0, 1.0};
    for (int32_t n = 1; n <= 8; ++n) vdle(n) = n;
    run(24);
    std::vector<double> cmat(&vke(1), &vke(1) + 64);
    double balance = 0.0;
    for (int32_t i = 0; i < 64; ++i) balance += cmat[size_t(i)] * (i % 8 + 1);
    EXPECT_NEAR(vizu.mass_balance, balance, 1e-13);
    // -K va - C vpts / dt.
    for (int32_t n = 1; n <= 8; ++n) {
        vlong(n) = n * n;
        vpts(n) = 1.0;
    }
    comat = Comat{-1.0, -0.5};
    run(625);
    for (int32_t i = 1; i <= 8; ++i) {
        double r = 0.0;
        for (int32_t j = 1; j <= 8; ++j)
            r += -kmat[size_t(i - 1 + 8 * (j - 1))] * j * j - 0.5 * cmat[size_t(i - 1 + 8 * (j - 1))];
        EXPECT_NEAR(vfe(i), r, 1e-13) << i;
    }
    EXPECT_EQ(comat.a, -1.0);
    EXPECT_EQ(comat.b, -0.5);
    // A linear law: 2141 is a K + b C in full storage.
    comat = Comat{2.0, 0.5};
    run(2141);
    for (int32_t i = 0; i < 64; ++i) EXPECT_NEAR(vke(i + 1), 2.0 * kmat[size_t(i)] + 0.5 * cmat[size_t(i)], 1e-13);
}

// Frost: column j times LAMG when node j is below the freezing temperature,
// LAMNG at or above it.
TEST_F(Family22Elements, FrostColumnsCarryTheConductivityOfTheirNodes) {
    hexahedron(7, 8, unit_cube);
    tensor({2.0e6, 1.8e6, 1.5, 2.2, 1.0e8});
    cphy.freezing = 0.0;
    const double t[8] = {-5, 0, 5, 5, 5, 5, 5, 5};
    for (int32_t n = 1; n <= 8; ++n) vdle(n) = t[n - 1];
    comat = Comat{1.0, 0.0};
    run(24);
    std::vector<double> scaled(&vke(1), &vke(1) + 64);
    rgc22(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, 8, 8, c.npi, c.type, 24);
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_DOUBLE_EQ(scaled[size_t(i - 1)], k(i, 1) * 2.2);
        for (int32_t j = 2; j <= 8; ++j) EXPECT_DOUBLE_EQ(scaled[size_t(i - 1 + 8 * (j - 1))], k(i, j) * 1.5);
    }
    EXPECT_NE(scaled[1], scaled[8]); // not symmetric
    asse.nsym = 0;
    EXPECT_EQ(exit_status_of([&] { run(24); }), 1);
    EXPECT_NE(screen().find("ELEM22 - group 3: material model 7 (soil freezing) needs the non-symmetric assembly"),
              std::string::npos)
        << screen();
}

// Model 6: option 624 adds the convection of the velocity (1, 0, 0):
// f^T Kc 1 = -(v . grad f) V = -V for f = x.
// Option 244 of module DTTH in an inert group, on the curved element with a
// full tensor (KX, KY, KZ, KXY, KYZ, KXZ): the option-24 matrix with comat
// = (1, 1/dt) and the residual -K u - C (u - u_n)/dt.
TEST_F(Family22Elements, ThermoHydricStepOfAnInertGroup) {
    hexahedron(1, 20, curved);
    tensor({2.0, 3.0, 4.0, 0.5, 0.3, 0.2, 1.7});
    const double dt = 0.25;
    comat = Comat{1.0, 1.0 / dt};
    run(24);
    const std::vector<double> combined(&vke(1), &vke(1) + 400);
    run(2);
    const std::vector<double> k_matrix(&vke(1), &vke(1) + 400);
    run(4);
    const std::vector<double> c_matrix(&vke(1), &vke(1) + 400);
    rtxo.dt = dt;
    asse.ndle = 20;
    grina.group = 3;
    grina.flags(3) = 0;
    std::vector<double> u(20), un(20);
    for (int32_t i = 1; i <= 20; ++i) {
        u[size_t(i - 1)] = vdle(i) = 1.0 + 0.1 * i;
        un[size_t(i - 1)] = vdle(20 + i) = 1.0 - 0.05 * i;
    }
    run(244);
    for (int32_t i = 1; i <= 400; ++i) EXPECT_NEAR(vke(i), combined[size_t(i - 1)], 1e-12) << i;
    for (int32_t i = 1; i <= 20; ++i) {
        double r = 0.0;
        for (int32_t j = 1; j <= 20; ++j)
            r -= k_matrix[size_t(i - 1 + 20 * (j - 1))] * u[size_t(j - 1)] +
                 c_matrix[size_t(i - 1 + 20 * (j - 1))] * (u[size_t(j - 1)] - un[size_t(j - 1)]) / dt;
        EXPECT_NEAR(vfe(i), r, 1e-11) << i;
    }
}

TEST_F(Family22Elements, ConvectionOnlyAtOption624) {
    hexahedron(6, 8, unit_cube);
    tensor({1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0});
    for (int32_t n = 1; n <= 8; ++n) vlong(3 * n - 2) = 1.0;
    comat = Comat{1.0, 0.0};
    run(24);
    std::vector<double> k24(&vke(1), &vke(1) + 64);
    run(624);
    double ftk1 = 0.0;
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t j = 1; j <= 8; ++j) ftk1 += x(i, 1) * (k(i, j) - k24[size_t(i - 1 + 8 * (j - 1))]);
    EXPECT_NEAR(ftk1, -1.0, 1e-13);
}

class Family22Tangents : public Family22Elements,
                         public ::testing::WithParamInterface<testing::DiffusionTangentCase> {};

TEST_P(Family22Tangents, EqualCentralDifferencesOfTheResidual) {
    const testing::DiffusionTangentCase &t = GetParam();
    hexahedron(t.imod, 20, curved);
    testing::diffusion_law_data(t, 3, kprop.view(), vprop.view());
    std::vector<double> u(20), un(20);
    for (int32_t n = 1; n <= 20; ++n) {
        u[size_t(n - 1)] = t.base + 0.3 * (x(n, 1) - 1.0) - 0.25 * (x(n, 2) - 2.0) + 0.1 * x(n, 3);
        un[size_t(n - 1)] = u[size_t(n - 1)] - 0.1 - 0.01 * n;
    }
    comat = Comat{1.0, 0.5};
    EXPECT_LT(testing::tangent_error(c, elem22, u, un, 1e-6), 1e-6);
}

std::vector<testing::DiffusionTangentCase> plane_cases() {
    std::vector<testing::DiffusionTangentCase> cases;
    for (const auto &t : testing::diffusion_tangent_cases())
        if (t.inat == 1) cases.push_back(t);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Family22, Family22Tangents, ::testing::ValuesIn(plane_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- evaluators

class Family22Fields : public Family22Elements {
  protected:
    std::array<double, 900> tk{};
    int32_t ldk = -5;
    int32_t conductivity(int32_t imod) {
        tk.fill(-1.0);
        ldk = -5;
        calk22(FView<double>(tk.data(), 900), c.nodes, c.vprel, c.vcore, c.vint.at(9), c.vdle, c.vlong, imod, ldk, 0,
               8, 8, 2);
        return ldk;
    }
    void expect_tensor(int32_t p, std::initializer_list<double> values) {
        int32_t i = 0;
        for (double v : values) EXPECT_NEAR(tk[size_t(9 * p + i++)], v, 1e-14) << p << ' ' << i;
    }
};

TEST_F(Family22Fields, ConstantDispersionAndChevronTensors) {
    hexahedron(1, 8, unit_cube);
    tensor({1, 2, 3, 4, 5, 6, 8});
    EXPECT_EQ(conductivity(1), 0);
    expect_tensor(0, {1, 4, 6, 4, 2, 5, 6, 5, 3});
    EXPECT_EQ(conductivity(110), 0);
    expect_tensor(0, {1, 4, 6, 4, 2, 5, 6, 5, 3});
    // A code no evaluator lists leaves the field and LDK.
    EXPECT_EQ(conductivity(88), -5);
    EXPECT_EQ(tk[0], -1.0);
    // Dispersion: v = (1, 0, 0), ALPHA = 2, BETA = 1, K0 = 0.
    vprop.fill(0.0);
    tensor({0, 0, 0, 0, 0, 0, 2, 1, 9});
    for (int32_t n = 1; n <= 8; ++n) vlong(3 * n - 2) = 1.0;
    EXPECT_EQ(conductivity(6), 9);
    for (int32_t p = 0; p < 8; ++p) expect_tensor(p, {2, 0, 0, 0, 1, 0, 0, 0, 1});
    // Zero velocities: K0 exactly.
    vlong.fill(0.0);
    tensor({1, 2, 3, 4, 5, 6});
    conductivity(6);
    expect_tensor(3, {1, 4, 6, 4, 2, 5, 6, 5, 3});
    std::array<double, 100> capacity{};
    int32_t cldk = 0;
    calc22(FView<double>(capacity.data(), 100), c.nodes, c.vprel, c.vcore, c.vint.at(9), c.vdle, c.vlong, 6, cldk, 8,
           8, 2);
    EXPECT_EQ(capacity[0], 9.0);
    EXPECT_EQ(cldk, 0);
}

// Chevrons about the x axis (A = B = C = 0, X0 = 0, CF / D = 1, K0 = 0): at
// P = (5, 0, 2) r = (0, 0, 1), a = r, b = r x n = (0, 1, 0).
TEST_F(Family22Fields, ChevronTensorAtPointsAndNodes) {
    hexahedron(10, 8, [](double a, double b, double c) {
        return std::array<double, 3>{5.0 + 0.1 * a, 0.1 * b, 2.0 + 0.1 * c};
    });
    tensor({0, 0, 0, 0, 0, 0, 7, 3, 3, 0, 0, 0, 0, 0, 0});
    // The element's centre is (5, 0, 2); every node lies in the plane x = 5
    // +- 0.1 and sees its own radial direction.
    std::array<double, 900> nodal{};
    int32_t nldk = 0;
    cakn22(FView<double>(nodal.data(), 900), c.nodes, c.vprel, c.vcore, c.vdle, c.vlong, 10, nldk, 8, 77);
    EXPECT_EQ(nldk, 9);
    for (int32_t n = 1; n <= 8; ++n) {
        const double y = x(n, 2), z = x(n, 3), rho = std::hypot(y, z);
        const double ry = y / rho, rz = z / rho;
        // a = r = (0, ry, rz), b = r x n = (0, rz, -ry): a a^T + b b^T is the
        // identity of the plane across the axis.
        const std::array<double, 9> expected{0, 0, 0, 0, ry * ry + rz * rz, 0, 0, 0, ry * ry + rz * rz};
        for (int32_t i = 0; i < 9; ++i) EXPECT_NEAR(nodal[size_t(9 * (n - 1) + i)], expected[size_t(i)], 1e-14);
    }
    EXPECT_EQ(conductivity(10), 9);
    // A point near (5, 0, 2): diag(0, 1, 1) up to the node spread.
    expect_tensor(0, {0, 0, 0, 0, 1, 0, 0, 0, 1});
    // The capacity of model 10 is CE.
    std::array<double, 100> capacity{};
    int32_t cldk = 0;
    calc22(FView<double>(capacity.data(), 100), c.nodes, c.vprel, c.vcore, c.vint.at(9), c.vdle, c.vlong, 10, cldk,
           8, 8, 2);
    EXPECT_EQ(capacity[0], 7.0);
}

TEST_F(Family22Fields, ChevronOnTheAxisIsFinite) {
    hexahedron(10, 8, unit_cube);
    tensor({1, 1, 1, 0, 0, 0, 7, 3, 3, 0, 0, 0, 0, 0, 30});
    std::array<double, 900> nodal{};
    int32_t nldk = 0;
    cakn22(FView<double>(nodal.data(), 900), c.nodes, c.vprel, c.vcore, c.vdle, c.vlong, 10, nldk, 8, 77);
    // Node 1 lies on the x axis: no radial direction, a = sin C n.
    EXPECT_NEAR(nodal[0], 1.0 + 0.25, 1e-14);
    for (double v : nodal) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Family22Fields, FrostAndHumidityLaws) {
    hexahedron(7, 8, unit_cube);
    tensor({2.0e6, 1.8e6, 1.5, 2.2, 1.0e8});
    std::array<double, 100> capacity{};
    int32_t cldk = 0;
    for (int32_t n = 1; n <= 8; ++n) vdle(n) = -1.0;
    calc22(FView<double>(capacity.data(), 100), c.nodes, c.vprel, c.vcore, c.vint.at(9), c.vdle, c.vlong, 7, cldk, 8,
           8, 24);
    EXPECT_EQ(cldk, 1);
    EXPECT_DOUBLE_EQ(capacity[0], (0.5 * 1.0e8 / 1.1 + 1.8e6) / 2.2);
    vdle.fill(0.0);
    calc22(FView<double>(capacity.data(), 100), c.nodes, c.vprel, c.vcore, c.vint.at(9), c.vdle, c.vlong, 7, cldk, 8,
           8, 24);
    EXPECT_DOUBLE_EQ(capacity[7], (0.5 * 1.0e8 / 0.1 + 2.0e6) / 1.5);
    // Nodal conductivity of the state of each node.
    cphy.freezing = -0.5;
    vdle(2) = -1.0;
    EXPECT_EQ(conductivity(7), 0);
    expect_tensor(0, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    std::array<double, 900> nodal{};
    int32_t nldk = 0;
    cakn22(FView<double>(nodal.data(), 900), c.nodes, c.vprel, c.vcore, c.vdle, c.vlong, 7, nldk, 8, 77);
    EXPECT_EQ(nodal[0], 1.5);
    EXPECT_EQ(nodal[9], 2.2);
    // Model -4 always works at 20 degrees: the humidity conductivity with
    // A = 0.3, B = 2 at u = 0.5 is 0.3 e K0.
    vprop.fill(0.0);
    tensor({1, 1, 1, 0, 0, 0, 1, 0.3, 2.0, 4000.0, 1.0, 1.0});
    for (int32_t n = 1; n <= 8; ++n) vdle(n) = 0.5;
    EXPECT_EQ(conductivity(-4), 9);
    EXPECT_NEAR(tk[0], 0.3 * std::exp(1.0), 1e-14);
    calc22(FView<double>(capacity.data(), 100), c.nodes, c.vprel, c.vcore, c.vint.at(9), c.vdle, c.vlong, -4, cldk,
           8, 8, 24);
    EXPECT_EQ(capacity[0], 1.0);
    EXPECT_EQ(cldk, 0);
}

// ---------------------------------------------------------- infinite

// A DTIH16 on the rays from the origin: the square [-0.5, 0.5]^2 at z = 1
// (level -1) and twice it at z = 2 (level 0).  Its capacity matrix is the
// sum over the points of w det J N N^T with the Jacobian of the mapping,
// which the test forms from the integration data.
TEST_F(Family22Elements, InfiniteCapacityIntegratesWithTheMapping) {
    kprop.fill(0);
    kprop(1) = 110;
    kprop(2) = 1;
    vprop.fill(0.0);
    vprop(1) = vprop(2) = vprop(3) = 1.0;
    vprop(7) = 1.0;
    constexpr double quad[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    nnel = 16;
    for (int32_t k = 1; k <= 16; ++k) {
        const int32_t block = (k - 1) / 4, r = (k - 1) % 4;
        const double scale = block % 2 == 0 ? 1.0 : 2.0;
        const double *p = quad[(block < 2 ? 0 : 4) + r];
        vcore(3 * k - 2) = 0.5 * p[0] * scale;
        vcore(3 * k - 1) = 0.5 * p[1] * scale;
        vcore(3 * k) = scale;
        nodes(k) = k;
        kloce(k) = k;
    }
    c = element_call(2, 16, 16, "DTIH16");
    run(1);
    ASSERT_EQ(c.npi, 27);
    run(4);
    EXPECT_GT(k(1, 1), 0.01);
    const int32_t npi = c.npi;
    const int64_t vn = npi, vdm = npi + int64_t{npi} * 16 + 3 * int64_t{npi} * 16;
    for (int32_t i = 1; i <= 16; ++i)
        for (int32_t j = 1; j <= 16; ++j) {
            double expected = 0.0;
            for (int32_t p = 1; p <= npi; ++p) {
                double jm[3][3] = {};
                for (int32_t kk = 1; kk <= 16; ++kk)
                    for (int32_t a = 0; a < 3; ++a)
                        for (int32_t b = 0; b < 3; ++b)
                            jm[a][b] += vint(vdm + int64_t{p - 1} * 48 + 3 * (kk - 1) + a + 1) * vcore(3 * (kk - 1) + b + 1);
                const double det = jm[0][0] * (jm[1][1] * jm[2][2] - jm[1][2] * jm[2][1]) -
                                   jm[0][1] * (jm[1][0] * jm[2][2] - jm[1][2] * jm[2][0]) +
                                   jm[0][2] * (jm[1][0] * jm[2][1] - jm[1][1] * jm[2][0]);
                expected += vint(p) * det * vint(vn + int64_t{p - 1} * 16 + i) * vint(vn + int64_t{p - 1} * 16 + j);
            }
            EXPECT_NEAR(k(i, j), expected, 1e-12 * std::fabs(expected) + 1e-14) << i << ' ' << j;
        }
    // The conductivity matrix is symmetric and not zero.
    run(2);
    EXPECT_GT(k(1, 1), 0.0);
    EXPECT_NEAR(k(2, 7), k(7, 2), 1e-14);
}

// ------------------------------------------------------------------ printer

class Family22Printer : public testing::ModelSandbox, public testing::PrinterWork {
  protected:
    // Two DTT4 elements of group 1 share nodes 2 to 4.
    Family22Printer() : PrinterWork(2, 4, 5, 12, 3, 1) {}
};

TEST_F(Family22Printer, NodesShowTheMeanOfTheirElements) {
    codl.ndim = 3;
    codl.nnt = 5;
    elem.nelt = 2;
    cont.nsig = 12;
    cont.ncomp = 3;
    const int32_t conn[8] = {1, 2, 3, 4, 2, 3, 4, 5};
    for (int32_t i = 1; i <= 8; ++i) knte(i) = conn[i - 1];
    kpnte(1) = 1;
    kpnte(2) = 5;
    kpnte(3) = 9;
    kpgre(1) = kpgre(2) = 1;
    kimrc.fill(1);
    impr.impcon = 1;
    for (int32_t e = 1; e <= 2; ++e)
        for (int32_t s = 0; s < 4; ++s)
            for (int32_t d = 1; d <= 3; ++d) vsig(12 * (e - 1) + 3 * s + d) = e * d;
    PrinterCall c = printer_call(1, 1);
    impr22(c);
    EXPECT_DOUBLE_EQ(vnod(4), 1.5); // node 2: (1 + 2) / 2
    EXPECT_DOUBLE_EQ(vnod(6), 4.5);
    EXPECT_DOUBLE_EQ(vnod(1), 1.0);
    EXPECT_DOUBLE_EQ(vnod(15), 6.0);
    const std::string l = listing();
    EXPECT_NE(l.find("VELOCITY VALUES AT NODES"), std::string::npos) << l;
    EXPECT_NE(l.find("FAMILY 22"), std::string::npos) << l;
}

} // namespace
} // namespace voran
