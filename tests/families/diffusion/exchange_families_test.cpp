// The exchange families 23 (edges, EB) and 24 (faces, ET): the group
// readers (records, refusals, printed blocks) and the element routines
// against hand-computed exchange matrices (straight edges and plane faces,
// plane and axisymmetric), the normal-velocity model, the laws and their
// tangent against central differences of the exchange residual.
#include "families/diffusion/exchange_elements.hpp"
#include "fe/family_routines.hpp"

#include "laws/diffusion/diffusion_laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// ------------------------------------------------------------ group readers

class ExchangeGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    ExchangeGroups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, "EB2     ");
        elem.ncm = 200;
        elem.nprel = 500;
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
    }
    // Group 1 read by prel23 (edges) or prel24 (faces).
    void read(const std::string &text, int32_t family = 23) {
        data(text);
        GroupReaderCall c = reader_call(1);
        if (family == 23)
            prel23(c);
        else
            prel24(c);
    }
    int stops(const std::string &text, int32_t family = 23) {
        return exit_status_of([&] { read(text, family); });
    }
};

TEST_F(ExchangeGroups, ConstantCoefficient) {
    kpnte(2) = 3;
    kpnte(3) = 5;
    read("1 2 12.5\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 2);
    EXPECT_EQ(vprop(1), 12.5);
    EXPECT_EQ(vprop(2), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    // Two values per point of the 2-point edge, room for its integration
    // data (2 weights, 4 shape values, 4 derivatives).
    EXPECT_EQ(cont.nsig, 4);
    EXPECT_EQ(cont.ncomp, 2);
    EXPECT_EQ(pint.lpint, 10);
    EXPECT_EQ(listing(), "");
}

// A face record has no INAT; the sizes are those of the plane shapes.
TEST_F(ExchangeGroups, FaceRecordsHaveNoProblemKind) {
    ktype(1) = ktype(2) = "ETQ4    ";
    read("6 8.\n3 2. 2\n0. 1.\n1. 3.\nNEXT\n", 24);
    EXPECT_EQ(kprop(1), 6);
    EXPECT_EQ(kprop(2), 0);
    EXPECT_EQ(vprop(1), 8.0);
    EXPECT_EQ(cont.nsig, 12);
    EXPECT_EQ(cont.ncomp, 3);
    EXPECT_EQ(codl.ndim, 2);
    // Model 3 on a face: IMOD, CE, NC and the pairs.
    read("3 2. 2\n0. 1.\n1. 3.\nNEXT\n", 24);
    EXPECT_EQ(kprop(3), 2);
    const double expected[7] = {2.0, 0.0, 1.0, 1.0, 3.0, 2.0, 2.0};
    for (int32_t k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(vprop(1 + k), expected[k]) << k;
    EXPECT_EQ(next_data_line(), "NEXT");
}

// Model 3: CE, then the abscissae, the relative coefficients and the spline
// slopes (the chords at the ends).
TEST_F(ExchangeGroups, TabulatedModelStoresItsSlopes) {
    read("3 1 4. 3 0. 1. 1. 2. 2. 4.\nNEXT\n");
    EXPECT_EQ(kprop(3), 3);
    const double expected[10] = {4.0, 0.0, 1.0, 2.0, 1.0, 2.0, 4.0, 1.0, 1.5, 2.0};
    for (int32_t k = 0; k < 10; ++k) EXPECT_NEAR(vprop(1 + k), expected[k], 1e-15) << k;
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(ExchangeGroups, CountedModelsKeepTheirValues) {
    read("-4 1 5 1. 2. 0.5 3. 4.\n-3 2 1 7.\nNEXT\n");
    EXPECT_EQ(kprop(1), -4);
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(vprop(k), std::vector<double>({1, 2, 0.5, 3, 4})[size_t(k - 1)]);
    GroupReaderCall c = reader_call(1);
    prel23(c);
    EXPECT_EQ(kprop(1), -3);
    EXPECT_EQ(kprop(2), 2);
    EXPECT_EQ(vprop(1), 7.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(ExchangeGroups, Model88ReadsThreeCoefficients) {
    read("88 1 1. 2. 3.\nNEXT\n");
    EXPECT_EQ(kprop(1), 88);
    EXPECT_EQ(vprop(3), 3.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(ExchangeGroups, InactiveGroupReadsNothing) {
    kprop(elem.ncg - 1) = 0;
    esexe.mexe = 2;
    read("NEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(vprop(1), 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    EXPECT_NE(l.find("TWO-DIMENSIONAL EXCHANGE FLOW ELEMENTS"), std::string::npos) << l;
    EXPECT_NE(l.find("INACTIVE GROUP"), std::string::npos) << l;
    EXPECT_EQ(l.find("Number of elements"), std::string::npos) << l;
}

TEST_F(ExchangeGroups, PrintedBlocks) {
    esexe.mexe = 2;
    read("1 2 12.5\n");
    std::string l = listing();
    for (const char *text : {"GROUP NUMBER : 1", "Number of elements in group ......................... =           2",
                             "AXI-SYMMETRICAL ANALYSIS", "Exchange coefficient ........................(H) =    12.50000",
                             "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
    // Model -3: one value prints no other coefficients, three do.
    read("-3 1 1 7.\n");
    l = listing();
    EXPECT_NE(l.find("    1  VALEUR(S)  LUE(S) (parametres de reference) : "), std::string::npos) << l;
    EXPECT_NE(l.find("               Coefficient d'echange de reference .......(CE)= 7.00000E+00\n"), std::string::npos)
        << l;
    EXPECT_EQ(l.find("Autres coefficients"), std::string::npos) << l;
    read("-3 1 3 7. 8. 9.\n");
    l = listing();
    EXPECT_NE(l.find("Autres coefficients :\n\n                8.00000E+00 9.00000E+00\n"), std::string::npos) << l;
    EXPECT_NE(l.find("dans la fonction   ECHTNL(U,X,Y,Z,VPM)"), std::string::npos) << l;
    read("3 1 4. 2 0. 1. 1. 2.\n");
    l = listing();
    EXPECT_NE(l.find("Number of pairs ............................(NC) =           2"), std::string::npos) << l;
}

using Refusal = testing::GroupRefusal;

class ExchangeRefusals : public ExchangeGroups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ExchangeRefusals, StopWithTheirMessage) {
    const Refusal &r = GetParam();
    EXPECT_EQ(stops(r.data), 1);
    EXPECT_EQ(status_file(), r.status) << screen();
    EXPECT_NE(screen().find(r.text), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Family23, ExchangeRefusals,
    ::testing::Values(Refusal{"Inat0", "1 0 1.\n", " 1001\n", "INAT = 0 incorrect value"},
                      Refusal{"Imod5", "5 1 1.\n", " 1001\n", "IMOD = 5 incorrect value"},
                      Refusal{"ModelMinus4WithFourValues", "-4 1 4 1. 2. 3. 4.\n", " 1001\n", "N = 4 incorrect value"},
                      Refusal{"ModelMinus4WithoutTime", "-4 1 5 1. 2. 3. 4. 0.\n", " 1001\n",
                              "TEMP = 0.00000E+00 incorrect value"},
                      Refusal{"ModelMinus4NamesTheGroup", "-4 1 5 1. 2. 3. 4. 0.\n", " 1001\n",
                              "READING PROPERTIES OF GROUP:       1\n"},
                      Refusal{"ModelMinus3WithoutValue", "-3 1 0\n", " 1001\n", "N = 0 incorrect value"},
                      Refusal{"CountAboveTheGroupsSlots", "-3 1 201 1.\n", " 1001\n", "N = 201 incorrect value"},
                      Refusal{"TableOfOnePoint", "3 1 1. 1 0. 1.\n", " 1001\n", "NC = 1 incorrect value"},
                      Refusal{"AbscissaeNotIncreasing", "3 1 1. 3 0. 1. 2. 1. 2. 1.\n", " 1001\n",
                              "model 3: the abscissae of the table must increase strictly (point 3)"},
                      Refusal{"Model88ReadError", "88 1 1. x 3.\n", " 1000\n", "IMOD(=88),INAT + 3 coeff"},
                      Refusal{"Model1EndOfFile", "1 1\n", " 1000\n", "IMOD(=1/2/6),INAT+1coeff ech"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExchangeGroups, FaceRefusals) {
    ktype(1) = ktype(2) = "ETQ4    ";
    for (const auto &[text, status, message] :
         {std::tuple{"5 1.\n", " 1001\n", "IMOD = 5 incorrect value"},
          std::tuple{"-4 5 1. 2. 3. 4. 0.\n", " 1001\n", "TEMP = 0.00000E+00 incorrect value"},
          std::tuple{"0 1.\n", " 1001\n", "IMOD = 0 incorrect value"},
          std::tuple{"88 1. 2.\n", " 1000\n", "IMOD(=88) + 3 coeff"},
          std::tuple{"3 1. 2 1. 1. 1. 1.\n", " 1001\n", "the abscissae of the table must increase strictly"}}) {
        EXPECT_EQ(stops(text, 24), 1) << text;
        EXPECT_EQ(status_file(), status) << text;
        EXPECT_NE(screen().find(message), std::string::npos) << screen();
    }
}

// 3 NC must stay below NCM: 66 points fit 200 slots, 67 stop with 806 and
// the largest count, before anything of the table is stored.
TEST_F(ExchangeGroups, TableRoomOfTheGroup) {
    const auto table = [](int32_t n) {
        std::string d = "3 1 1. " + std::to_string(n) + "\n";
        for (int32_t i = 1; i <= n; ++i) d += std::to_string(i) + ". 1.\n";
        return d;
    };
    read(table(66));
    EXPECT_EQ(kprop(3), 66);
    vprop.fill(-1.0);
    EXPECT_EQ(stops(table(67)), 1);
    EXPECT_EQ(status_file(), "  806\n");
    EXPECT_NE(screen().find("the nomber of sets NC must be smaller than 66"), std::string::npos) << screen();
    EXPECT_EQ(vprop(2), -1.0);
}

// ------------------------------------------------------------ elements

class ExchangeElements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    ExchangeElements() : ElementWork(10, 30) {}
    ElementCall c;
    int32_t family = 23;

    void SetUp() override {
        ModelSandbox::SetUp();
        elem.nnel = 9;
        asse.nsym = 1;
        dtnsym.value = 0;
        comat = Comat{1.0, 0.0};
        kprop.fill(0);
        vprop.fill(0.0);
        kprop(1) = 1;
        kprop(2) = 1;
        vprop(1) = 1.0;
    }

    // A side of the given type on the points x (2 or 3 coordinates each).
    void side(const char *type, const std::vector<std::vector<double>> &x) {
        family = type[1] == 'B' ? 23 : 24;
        codl.ndim = family == 23 ? 2 : 3;
        const auto n = static_cast<int32_t>(x.size());
        for (int32_t k = 1; k <= n; ++k) {
            nodes(k) = k;
            kloce(k) = k;
            for (int32_t d = 1; d <= codl.ndim; ++d) vcore((k - 1) * codl.ndim + d) = x[size_t(k - 1)][size_t(d - 1)];
        }
        vdle.fill(0.0);
        vlong.fill(0.0);
        vfe.fill(-7.0);
        c = element_call(1, n, n, type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        if (family == 23)
            elem23(c);
        else
            elem24(c);
    }
    double k(int32_t i, int32_t j) const { return vke(i + (j - 1) * c.idle); }
    std::vector<double> matrix() const { return std::vector<double>(&vke(1), &vke(1) + c.idle * c.idle); }
    double sum() const {
        double s = 0.0;
        for (int32_t i = 1; i <= c.idle * c.idle; ++i) s += vke(i);
        return s;
    }
    // The matrix h x, x given by rows, to 1e-12 relative (the Gauss points).
    void expect_matrix(const std::vector<std::vector<double>> &x, double h) const {
        for (int32_t i = 1; i <= c.idle; ++i)
            for (int32_t j = 1; j <= c.idle; ++j)
                EXPECT_NEAR(k(i, j), h * x[size_t(i - 1)][size_t(j - 1)], 1e-12 * std::fabs(h)) << i << ',' << j;
    }
};

// A straight 2-node edge of length 5: h L / 6 [2 1; 1 2], full and packed.
TEST_F(ExchangeElements, TwoNodeEdge) {
    side("EB2", {{0, 0}, {3, 4}});
    EXPECT_EQ(c.npi, 2);
    vprop(1) = 2.0;
    run(2);
    expect_matrix({{2, 1}, {1, 2}}, 2.0 * 5.0 / 6.0);
    asse.nsym = 0;
    run(2);
    EXPECT_NEAR(vke(1), 20.0 / 6.0, 1e-12);
    EXPECT_NEAR(vke(2), 10.0 / 6.0, 1e-12);
    EXPECT_NEAR(vke(3), 20.0 / 6.0, 1e-12);
}

// A straight 3-node edge (ends, then middle) of length 2 with three points:
// the exact quadratic matrix L / 30 [4 -1 2; -1 4 2; 2 2 16].
TEST_F(ExchangeElements, ThreeNodeEdgeTakesThreePoints) {
    side("EB3", {{0, 0}, {0, 2}, {0, 1}});
    EXPECT_EQ(c.npi, 3);
    run(2);
    expect_matrix({{4, -1, 2}, {-1, 4, 2}, {2, 2, 16}}, 2.0 / 30.0);
}

// Axisymmetry: 2 pi r along a radial edge from r = 1 to 2, nothing on the
// axis.
TEST_F(ExchangeElements, AxisymmetricEdges) {
    kprop(2) = 2;
    side("EB2", {{1, 0}, {2, 0}});
    run(2);
    expect_matrix({{5.0 / 12.0, 0.25}, {0.25, 7.0 / 12.0}}, 2.0 * std::numbers::pi);
    side("EB2", {{0, 0}, {0, 3}});
    run(2);
    for (double v : matrix()) EXPECT_EQ(v, 0.0);
}

// Model 6: h times the nodal vector's component along the normal (the
// tangent turned a quarter turn counter-clockwise); a tangent vector gives
// nothing, a reversed one the opposite matrix.
TEST_F(ExchangeElements, NormalVelocityModel) {
    kprop(1) = 6;
    vprop(1) = 3.0;
    side("EB2", {{0, 0}, {2, 0}});
    for (int32_t k = 1; k <= 2; ++k) vlong(2 * k - 1) = 1.5;
    run(2);
    for (double v : matrix()) EXPECT_EQ(v, 0.0);
    for (int32_t k = 1; k <= 2; ++k) {
        vlong(2 * k - 1) = 0.0;
        vlong(2 * k) = 0.5;
    }
    run(2);
    expect_matrix({{2, 1}, {1, 2}}, 3.0 * 0.5 * 2.0 / 6.0);
    for (int32_t k = 1; k <= 2; ++k) vlong(2 * k) = -0.5;
    run(2);
    expect_matrix({{2, 1}, {1, 2}}, -3.0 * 0.5 * 2.0 / 6.0);
    // On a face: along t1 x t2 = +z.
    side("ETQ4", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    for (int32_t k = 1; k <= 4; ++k) vlong(3 * k) = 2.0;
    run(2);
    EXPECT_NEAR(sum(), 3.0 * 2.0, 1e-12);
    for (int32_t k = 1; k <= 4; ++k) vlong(3 * k - 2) = 2.0, vlong(3 * k) = 0.0;
    run(2);
    for (double v : matrix()) EXPECT_NEAR(v, 0.0, 1e-15);
}

// The bilinear unit square: h / 36 [4 2 1 2; ...]; a tilted parallelogram
// and the other plane shapes sum to h times their area, in either node order.
TEST_F(ExchangeElements, Faces) {
    side("ETQ4", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_EQ(c.npi, 4);
    run(2);
    expect_matrix({{4, 2, 1, 2}, {2, 4, 2, 1}, {1, 2, 4, 2}, {2, 1, 2, 4}}, 1.0 / 36.0);
    vprop(1) = 2.5;
    // Edges (1, 2, 0) and (0, 1, 3): area |(6, -3, 1)| = sqrt(46).
    const double area = std::sqrt(46.0);
    side("ETQ4", {{0, 0, 0}, {1, 2, 0}, {1, 3, 3}, {0, 1, 3}});
    run(2);
    EXPECT_NEAR(sum(), 2.5 * area, 1e-12 * area);
    side("ETQ4", {{0, 1, 3}, {1, 3, 3}, {1, 2, 0}, {0, 0, 0}});
    run(2);
    EXPECT_NEAR(sum(), 2.5 * area, 1e-12 * area);
    side("ETQ8", {{0, 0, 0}, {1, 2, 0}, {1, 3, 3}, {0, 1, 3}, {0.5, 1, 0}, {1, 2.5, 1.5}, {0.5, 2, 3}, {0, 0.5, 1.5}});
    EXPECT_EQ(c.npi, 9);
    run(2);
    EXPECT_NEAR(sum(), 2.5 * area, 1e-12 * area);
    // The triangle (0,0,0) (2,0,0) (0,2,0): one point, h A / 9 everywhere.
    side("ETT3", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    EXPECT_EQ(c.npi, 1);
    run(2);
    for (double v : matrix()) EXPECT_NEAR(v, 2.5 * 2.0 / 9.0, 1e-12);
    // The 6-node triangle's rule is exact for its matrix: the corner terms
    // 6 A / 180, the corner-to-corner terms -A / 180.
    side("ETT6", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_EQ(c.npi, 6);
    run(2);
    EXPECT_NEAR(k(1, 1), 2.5 * 2.0 * 6.0 / 180.0, 1e-12);
    EXPECT_NEAR(k(1, 2), -2.5 * 2.0 / 180.0, 1e-12);
    EXPECT_NEAR(sum(), 2.5 * 2.0, 1e-12);
}

// Shapes the rules do not know are refused when their data are set up.
TEST_F(ExchangeElements, SidesOfOtherNodeCountsAreRefused) {
    EXPECT_EQ(exit_status_of([&] { side("EB4", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}); }), 1);
    EXPECT_NE(screen().find("NNEL = 4 incorrect value"), std::string::npos) << screen();
    EXPECT_EQ(exit_status_of([&] { side("ET2", {{0, 0, 0}, {1, 0, 0}}); }), 1);
    EXPECT_NE(screen().find("NNEL = 2 incorrect value"), std::string::npos) << screen();
}

// The combined and residual options scale by comat word 1 (not word 2);
// the products with vdle (624, 2111 on edges) and va (625).
TEST_F(ExchangeElements, CombinedAndResidualOptions) {
    side("EB2", {{0, 0}, {3, 0}});
    comat = Comat{2.0, 7.0};
    vdle(1) = 1.0, vdle(2) = 3.0;
    vlong(1) = -1.0, vlong(2) = 2.0;
    const std::vector<std::vector<double>> m{{2, 1}, {1, 2}};
    for (int32_t icod : {24, 624, 625, 2111}) {
        vfe.fill(0.0);
        run(icod);
        expect_matrix(m, 2.0 * 3.0 / 6.0);
        const double a = icod == 625 ? vlong(1) : vdle(1), b = icod == 625 ? vlong(2) : vdle(2);
        if (icod != 24) {
            EXPECT_NEAR(vfe(1), (2 * a + b), 1e-12) << icod;
            EXPECT_NEAR(vfe(2), (a + 2 * b), 1e-12) << icod;
        }
    }
    // Faces answer neither 2111 nor the leaching tangents.
    side("ETT3", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    vke.fill(-3.0);
    for (int32_t icod : {2111, 2100, 2110, 7, 77}) {
        run(icod);
        EXPECT_EQ(vke(1), -3.0) << icod;
        EXPECT_EQ(vfe(1), -7.0) << icod;
    }
    run(245);
    EXPECT_EQ(vke(6), 0.0);
    EXPECT_EQ(vke(7), -3.0);
    EXPECT_EQ(vfe(3), 0.0);
}

// Model 88 has no matrix outside the thermo-hydric passes; a table of
// relative coefficients 1 is model 1 with H = CE; the tangent of a constant
// coefficient is the combined matrix.
TEST_F(ExchangeElements, ModelsWithoutALawOfTheUnknown) {
    side("EB3", {{0, 0}, {2, 0}, {1, 0}});
    vdle(1) = 0.3, vdle(2) = -0.4, vdle(3) = 0.8;
    comat = Comat{1.5, 0.0};
    run(24);
    const std::vector<double> model1 = matrix();
    run(2141);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_DOUBLE_EQ(vke(i), model1[size_t(i - 1)]);
    kprop(1) = 3;
    kprop(3) = 3;
    const double table[10] = {1.0, -1.0, 0.0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0};
    for (int32_t k = 1; k <= 10; ++k) vprop(k) = table[k - 1];
    run(24);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(vke(i), model1[size_t(i - 1)], 1e-15);
    kprop(1) = 88;
    vfe.fill(-7.0);
    run(624);
    for (double v : matrix()) EXPECT_EQ(v, 0.0);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(vfe(i), 0.0);
}

// Model -3 at a uniform u = 0.5: h = CE / (1 - u) = 2 CE.
TEST_F(ExchangeElements, NonLinearCoefficientAtTheInterpolatedUnknown) {
    kprop(1) = -3;
    vprop(1) = 1.5;
    side("EB2", {{0, 0}, {0, 6}});
    vdle(1) = vdle(2) = 0.5;
    run(2);
    expect_matrix({{2, 1}, {1, 2}}, 3.0 * 6.0 / 6.0);
}

// The tangent a (E + E') is the derivative of the exchange residual
// R(u) = a E(u) (u - ue), with va = (u, ue) in blocks of NNELmax.
struct TangentCase {
    const char *name;
    const char *type;
    int32_t imod;
    std::vector<double> parameters;
};

void PrintTo(const TangentCase &c, std::ostream *os) { *os << c.name; }

class ExchangeTangents : public ExchangeElements, public ::testing::WithParamInterface<TangentCase> {};

TEST_P(ExchangeTangents, EqualCentralDifferencesOfTheResidual) {
    const TangentCase &t = GetParam();
    kprop(1) = t.imod;
    for (size_t k = 0; k < t.parameters.size(); ++k) vprop(1 + int64_t(k)) = t.parameters[k];
    if (t.imod == 3) {
        kprop(3) = 4;
        spline(vprop.at(2), vprop.at(10), vprop.at(6), 3);
    }
    const bool edge = t.type[1] == 'B';
    if (edge)
        side(t.type, {{0, 0}, {1.5, 0.5}, {0.8, 0.3}});
    else
        side(t.type, {{0, 0, 0}, {1, 0.2, 0}, {1.1, 1, 0.3}, {0, 0.9, 0.1}});
    const int32_t n = c.idle;
    const std::vector<double> ue{0.05, -0.1, 0.15, 0.0};
    std::vector<double> u{0.2, 0.45, 0.3, 0.1};
    comat = Comat{1.5, 0.0};
    const auto residual = [&](const std::vector<double> &v) {
        for (int32_t i = 1; i <= n; ++i) vdle(i) = v[size_t(i - 1)];
        run(2);
        std::vector<double> r(size_t(n), 0.0);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) r[size_t(i - 1)] += 1.5 * k(i, j) * (v[size_t(j - 1)] - ue[size_t(j - 1)]);
        return r;
    };
    for (int32_t i = 1; i <= n; ++i) {
        vdle(i) = vlong(i) = u[size_t(i - 1)];
        vlong(elem.nnel + i) = ue[size_t(i - 1)];
    }
    run(2141);
    const std::vector<double> tangent = matrix();
    double largest = 0.0, error = 0.0;
    for (double v : tangent) largest = std::max(largest, std::fabs(v));
    const double h = 1e-6;
    for (int32_t j = 1; j <= n; ++j) {
        std::vector<double> up = u, down = u;
        up[size_t(j - 1)] += h;
        down[size_t(j - 1)] -= h;
        const std::vector<double> rp = residual(up), rm = residual(down);
        for (int32_t i = 1; i <= n; ++i)
            error = std::max(error, std::fabs((rp[size_t(i - 1)] - rm[size_t(i - 1)]) / (2 * h) -
                                              tangent[size_t(i - 1 + (j - 1) * n)]));
    }
    EXPECT_LT(error / largest, 1e-7);
    // The derivative term is there.
    for (int32_t i = 1; i <= n; ++i) vdle(i) = u[size_t(i - 1)];
    run(24);
    double difference = 0.0;
    for (int32_t i = 1; i <= n * n; ++i) difference = std::max(difference, std::fabs(vke(i) - tangent[size_t(i - 1)]));
    EXPECT_GT(difference, 1e-3 * largest);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, ExchangeTangents,
    ::testing::Values(TangentCase{"EdgeModelMinus3", "EB3", -3, {2.0}},
                      TangentCase{"EdgeModelMinus4", "EB3", -4, {1.2, 0.9, 0.3, 2.0, 1.5}},
                      TangentCase{"EdgeModel3", "EB3", 3, {2.0, -1.0, 0.0, 0.5, 1.0, 1.0, 1.5, 1.2, 3.0}},
                      TangentCase{"FaceModelMinus3", "ETQ4", -3, {2.0}},
                      TangentCase{"FaceModel3", "ETQ4", 3, {2.0, -1.0, 0.0, 0.5, 1.0, 1.0, 1.5, 1.2, 3.0}}),
    [](const auto &info) { return std::string(info.param.name); });

// Module DTTH: code 244 the exchange matrix, 544 the residual against the
// ambient value teech.
TEST_F(ExchangeElements, ThermoHydricEdgeOfTheLinearLaw) {
    side("EB2", {{0, 0}, {3, 4}});
    vprop(1) = 2.0;
    run(244);
    expect_matrix({{2, 1}, {1, 2}}, 2.0 * 5.0 / 6.0);
    for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(vfe(i), 0.0);
    // -h (u - u_e) int N_i = -2 x 1 x L / 2 for a uniform excess of 1.
    teech.value = 0.7;
    vdle(1) = vdle(2) = 1.7;
    run(544);
    for (int32_t i = 1; i <= 2; ++i) EXPECT_NEAR(vfe(i), -5.0, 1e-12);
    EXPECT_EQ(sum(), 0.0);
    // Packed after 244 under a symmetric assembly.
    asse.nsym = 0;
    run(244);
    EXPECT_NEAR(vke(1), 20.0 / 6.0, 1e-12);
    EXPECT_NEAR(vke(2), 10.0 / 6.0, 1e-12);
    EXPECT_NEAR(vke(3), 20.0 / 6.0, 1e-12);
}

TEST_F(ExchangeElements, ThermoHydricMoistureExchange) {
    side("EB3", {{0, 0}, {4, 0}, {2, 0}});
    kprop(1) = 88;
    const double a = 2.0, b = 0.9, cc = 0.3, d = (b - cc) * (b - cc);
    vprop(1) = a;
    vprop(2) = b;
    vprop(3) = cc;
    // At saturation the coefficient a (b - u) / d vanishes.
    for (int32_t k = 1; k <= 3; ++k) vdle(k) = b;
    run(244);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(vke(i), 0.0, 1e-14);
    // A uniform u: the consistent matrix of a 3-node edge times a (b - u) / d.
    for (int32_t k = 1; k <= 3; ++k) vdle(k) = 0.5;
    run(244);
    expect_matrix({{4, -1, 2}, {-1, 4, 2}, {2, 2, 16}}, a * (b - 0.5) / d * 4.0 / 30.0);
    // The flux a / (2d) ((b - u_e)^2 - (b - u)^2) over int N_i = L (1, 1, 4) / 6.
    teech.value = 0.2;
    run(544);
    const double flux = a / (2.0 * d) * ((b - 0.2) * (b - 0.2) - (b - 0.5) * (b - 0.5));
    const double weights[3] = {1.0, 1.0, 4.0};
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(vfe(i), -flux * 4.0 * weights[i - 1] / 6.0, 1e-12) << i;
}

// At u = u_e both laws give a zero residual; another code gives nothing.
TEST_F(ExchangeElements, ThermoHydricResidualVanishesAtTheAmbientValue) {
    for (int32_t imod : {1, 88}) {
        side("ETQ4", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 1}});
        kprop(1) = imod;
        vprop(1) = 2.0;
        vprop(2) = 0.9;
        vprop(3) = 0.3;
        teech.value = 0.4;
        for (int32_t k = 1; k <= 4; ++k) vdle(k) = 0.4;
        run(544);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), 0.0, 1e-15) << imod;
        EXPECT_EQ(sum(), 0.0);
    }
}

// The measure of a face is the length of t1 x t2: the same face given in the
// opposite order has the same matrix, its nodes permuted.
TEST_F(ExchangeElements, ThermoHydricFaceInReverseOrder) {
    const std::vector<std::vector<double>> x{{0, 0, 0}, {2, 0, 0}, {2.2, 1, 0.3}, {0, 1, 1}};
    side("ETQ4", x);
    vprop(1) = 1.5;
    run(244);
    const std::vector<double> forward = matrix();
    EXPECT_GT(forward[0], 0.0);
    side("ETQ4", {x[0], x[3], x[2], x[1]});
    run(244);
    const int32_t order[4] = {1, 4, 3, 2};
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j)
            EXPECT_NEAR(k(i, j), forward[size_t(order[i - 1] - 1 + 4 * (order[j - 1] - 1))], 1e-12) << i << j;
}

TEST_F(ExchangeElements, ThermoHydricAxisymmetricEdgeOnTheAxisAddsNothing) {
    side("EB2", {{0, 0}, {0, 3}});
    kprop(2) = 2;
    run(244);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vke(i), 0.0);
    kprop(2) = 1;
    run(244);
    expect_matrix({{2, 1}, {1, 2}}, 3.0 / 6.0);
}

} // namespace
} // namespace voran
