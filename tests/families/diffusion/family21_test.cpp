// Family 21, the 2D diffusion elements: the group reader (records, sizes,
// kind of unknown, refusals, printed blocks), the element routine against
// hand-computed matrices of the unit square (conductivity, capacity, the
// combined matrix and the residual options), the evaluators by law code,
// gradients and velocities of a linear field, source vectors, infinite
// elements, the frost law and the result printer.
#include "families/diffusion/family21.hpp"
#include "fe/family_routines.hpp"

#include "laws/diffusion/diffusion_laws.hpp"
#include "modules/diffusion/gels.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family21_fixture.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::Family21Elements;
using testing::Family21Groups;

std::size_t count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// ------------------------------------------------------------ group reader


TEST_F(Family21Groups, ModelValuesMayStandOnTheFirstRecordsLine) {
    read("2, 1, 1.E-5, 1.E-5, 0, 1.E-3\nNEXT\n");
    EXPECT_EQ(kprop(1), 2);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(vprop(1), 1e-5);
    EXPECT_EQ(vprop(2), 1e-5);
    EXPECT_EQ(vprop(3), 0.0);
    EXPECT_EQ(vprop(4), 1e-3);
    EXPECT_EQ(vprop(5), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(tcdtnl.value, 2);
    // Two result values per point of the Q8 rule (9 points).
    EXPECT_EQ(cont.nsig, 18);
    EXPECT_EQ(cont.ncomp, 2);
    EXPECT_EQ(pint.lpint, 477);
    EXPECT_EQ(pint.npg_max, 9);
    EXPECT_EQ(four.value, 2);
    EXPECT_EQ(listing(), "");
}

// The quartic triangle's integration data (12 points, 15 nodes) need more
// than the 477 words that the other shapes fit in.
TEST_F(Family21Groups, IntegrationRoomFitsTheGroupsShapes) {
    ktype(1) = ktype(2) = "DBT15   ";
    read("1 1 1. 1. 0. 1.\n");
    EXPECT_EQ(pint.lpint, 12 * (1 + 15 * 3) + 4 * 120 + 120);
    EXPECT_EQ(cont.nsig, 30);
}

TEST_F(Family21Groups, SoilDataBecomeTheFrostModel) {
    read("8 2\n1000. 4180. 1.5 2.2 334000. 1000. 1600. 0.2\nNEXT\n");
    EXPECT_EQ(kprop(1), 7);
    EXPECT_DOUBLE_EQ(vprop(1), 2937600.0);
    EXPECT_DOUBLE_EQ(vprop(2), 2213289.6);
    EXPECT_DOUBLE_EQ(vprop(3), 1.5);
    EXPECT_DOUBLE_EQ(vprop(4), 2.2);
    EXPECT_DOUBLE_EQ(vprop(5), 106880000.0);
    EXPECT_EQ(vprop(6), 1000.0);
    EXPECT_EQ(vprop(8), 0.2);
    EXPECT_EQ(tcdtnl.value, 1);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(Family21Groups, InactiveGroupReadsNothing) {
    kprop(elem.ncg - 1) = 0;
    esexe.mexe = 1;
    tcdtnl.value = 5;
    read("NEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vprop(k), 0.0);
    EXPECT_EQ(tcdtnl.value, 5);
    EXPECT_EQ(cont.nsig, 18);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_NE(listing().find("INACTIVE GROUP"), std::string::npos) << listing();
}

TEST_F(Family21Groups, LastActiveGroupDecidesTheKindOfUnknown) {
    read("2 1 1. 1. 0. 1.\n1 1 1. 1. 0. 1.\n");
    EXPECT_EQ(tcdtnl.value, 2);
    GroupReaderCall c = reader_call(1);
    prel21(c);
    EXPECT_EQ(tcdtnl.value, 1);
}

using Refusal = testing::GroupRefusal;

class Family21Refusals : public Family21Groups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Family21Refusals, StopWithTheirMessage) {
    const Refusal &r = GetParam();
    EXPECT_EQ(stops(r.data), 1);
    EXPECT_EQ(status_file(), r.status) << screen();
    EXPECT_NE(screen().find(r.text), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Family21, Family21Refusals,
    ::testing::Values(
        Refusal{"Inat3", "9 3 1. 1. 0. 1.\n", " 1001\n", "INAT = 3 incorrect value"},
        Refusal{"Imod9", "9 1 1. 1. 0. 1.\n", " 1001\n", "IMOD = 9 incorrect value"},
        Refusal{"CountBelowTheLawsOfModelMinus3", "-3 1 3 1. 1. 0.\n", " 1001\n", "N = 3 incorrect value"},
        Refusal{"CountBelowTheLawsOfModelMinus4", "-4 1 8 1. 1. 0. 1. 1. 1. 1. 1.\n", " 1001\n",
                "N = 8 incorrect value"},
        Refusal{"CountAboveTheGroupsSlots", "-3 1 201 1. 1. 0. 1.\n", " 1001\n", "N = 201 incorrect value"},
        Refusal{"WaterDensityZero", "8 1 1000. 4180. 1.5 2.2 334000. 0. 1600. 0.2\n", " 1001\n",
                "ROE = 0.00000E+00 incorrect value, expected ROE > 0"},
        Refusal{"AllWater", "8 1 1000. 4180. 1.5 2.2 334000. 1000. 2000. 0.5\n", " 1001\n",
                "WEAU*GAMD/ROE = 1.00000E+00 incorrect value, expected 0 <= WEAU*GAMD/ROE < 1"},
        Refusal{"Model4WithoutReferencePressure", "4 1 1. 1. 0. .3 1. 2. 1. 2. 0. 0. 0.\n", " 1001\n",
                "PO = 0.00000E+00 incorrect value, expected PO > 0"},
        Refusal{"Model43WithoutReferencePressure", "43 1 1. 1. 0. .4 .1 1. 2. .5 1. 2. 0.\n", " 1001\n",
                "PO = 0.00000E+00 incorrect value, expected PO > 0"},
        Refusal{"Model88ReadError", "88 1 1. x 0. 1.\n", " 1000\n", "IMOD,INAT+conduct(3)+emmg(1)"},
        Refusal{"Model1EndOfFile", "1 1 1. 1.\n", " 1000\n", "IMOD,INAT+conduct(3)+emmg(1)"},
        Refusal{"Model10InAPlaneProblem", "10 1 1. 1. 0. 1. 1. 1. 30.\n", " 9999\n",
                "le modele choisi (IMOD=10) n'est disponible que pour des problemes axisymetriques"},
        Refusal{"TableOfOnePoint", "3 1 1. 1. 0. 1. 1 0. 1. 1.\n", " 1001\n", "N = 1 incorrect value"},
        Refusal{"AbscissaeNotIncreasing", "3 1 1. 1. 0. 1. 3 0. 1. 1. 2. 1. 1. 2. 1. 1.\n", " 1001\n",
                "model 3: the abscissae of the table must increase strictly (point 3)"},
        Refusal{"EqualAbscissae", "40 1 1. 1. 0. .3 2 -1. .5 .5 -1. 1. 1. 0.\n", " 1001\n",
                "model 40: the abscissae of the table must increase strictly (point 2)"},
        Refusal{"Model44WithoutExponent", "44 1 1. 1. 0. .4 .1 1. 2. .5 1. 0. 1.\n", " 9999\n",
                "Controler la valeur de l exposant n pour la saturation"},
        Refusal{"Model44WithoutSaturatedContent", "44 1 1. 1. 0. 0. .1 1. 2. .5 1. 2. 1.\n", " 1001\n",
                "THETAS = 0.00000E+00 incorrect value"},
        Refusal{"Model44WithoutAlpha", "44 1 1. 1. 0. .4 .1 0. 2. .5 1. 2. 1.\n", " 1001\n",
                "ALPHA = 0.00000E+00 incorrect value"},
        Refusal{"Model44WithoutA", "44 1 1. 1. 0. .4 .1 1. 2. .5 0. 2. 1.\n", " 1001\n",
                "A = 0.00000E+00 incorrect value"},
        // X raises (100^(1/n) - 1)/alpha to 1/m.
        Refusal{"Model44WithoutM", "44 1 1. 1. 0. .4 .1 1. 2. 0. 1. 2. 1.\n", " 1001\n",
                "M = 0.00000E+00 incorrect value"},
        Refusal{"Model44WithoutN", "44 1 1. 1. 0. .4 .1 1. 0. .5 1. 2. 1.\n", " 1001\n",
                "N (VAN GENUCHTEN) = 0.00000E+00 incorrect value"}),
    [](const auto &info) { return std::string(info.param.name); });

// A refused parameter of model 44 names the group it belongs to.
TEST_F(Family21Groups, Model44RefusalNamesTheGroup) {
    EXPECT_EQ(stops("44 1 1. 1. 0. .4 .1 1. 2. .5 0. 2. 1.\n"), 1);
    EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in PREL21, IERRVQ = 1001"), std::string::npos) << screen();
}

// Model 3 by triplets: the columns from word 10, the chord slopes of a
// single interval, the count in KPROP(3); the next line untouched.
TEST_F(Family21Groups, TripletsOfModel3) {
    read("3 1 1. 2. 0. 1.E-3 2\n-1. .5 .2\n1. 1.5 .6\nNEXT\n");
    EXPECT_EQ(kprop(1), 3);
    EXPECT_EQ(kprop(3), 2);
    EXPECT_EQ(tcdtnl.value, 3);
    const double expected[10] = {-1.0, 1.0, 0.5, 1.5, 0.2, 0.6, 0.5, 0.5, 0.2, 0.2};
    for (int32_t k = 0; k < 10; ++k) EXPECT_DOUBLE_EQ(vprop(10 + k), expected[k]) << k;
    EXPECT_EQ(vprop(20), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// Model 40: flat ends of Kr, a flat start of the water content and its last
// slope as read; the middle slopes of the spline.
TEST_F(Family21Groups, TripletsOfModel40KeepTheSlopeReadForTheLastPoint) {
    read("40 1 1.E-5 1.E-5 0. .3 3 -10. .1 .5 -5. .5 .8 0. 1. 1. .02\nNEXT\n");
    EXPECT_EQ(kprop(3), 3);
    EXPECT_EQ(kprop(4), 0);
    EXPECT_EQ(vprop(9), 0.0);
    EXPECT_EQ(tcdtnl.value, 2);
    // Kr slopes 19-21, water-content slopes 22-24.
    EXPECT_EQ(vprop(19), 0.0);
    EXPECT_NEAR(vprop(20), 0.108 / 0.8, 1e-15);
    EXPECT_EQ(vprop(21), 0.0);
    EXPECT_EQ(vprop(22), 0.0);
    EXPECT_NEAR(vprop(23), 0.056 / 0.8, 1e-15);
    EXPECT_EQ(vprop(24), 0.02);
    EXPECT_EQ(next_data_line(), "NEXT");
    // Two points: one interval takes the chord whatever was read.
    read("40 1 1.E-5 1.E-5 0. .3 2 -10. .1 .5 0. 1. 1. .02\n");
    EXPECT_DOUBLE_EQ(vprop(16), 0.09);
    EXPECT_DOUBLE_EQ(vprop(17), 0.09);
    EXPECT_DOUBLE_EQ(vprop(18), 0.05);
    EXPECT_DOUBLE_EQ(vprop(19), 0.05);
}

// With NCM = 200 a table of 38 points fits (5 N + 9 = 199 words), 39 do not.
TEST_F(Family21Groups, TableRoomOfTheGroup) {
    const auto table = [](int32_t n) {
        std::string d = "3 1 1. 1. 0. 1. " + std::to_string(n) + "\n";
        for (int32_t i = 1; i <= n; ++i) d += std::to_string(i) + ". 1. 1.\n";
        return d + "NEXT\n";
    };
    ASSERT_EQ(elem.ncm, 200);
    read(table(38));
    EXPECT_EQ(kprop(3), 38);
    EXPECT_EQ(vprop(9 + 5 * 38), 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    vprop.fill(-1.0);
    EXPECT_EQ(stops(table(39)), 1);
    EXPECT_EQ(status_file(), "  806\n");
    EXPECT_NE(screen().find("the nomber of sets NC must be smaller than 38"), std::string::npos) << screen();
    // Nothing of the table was stored.
    EXPECT_EQ(vprop(10), -1.0);
}

// Model 44: the van Genuchten and Gardner curves on 32 points from word 12.
TEST_F(Family21Groups, Model44TabulatesItsCurves) {
    esexe.mexe = 1;
    read("44 1 1. 1. 0. .4 .1 1. 2. .5 1. 2. 1.\nNEXT\n");
    EXPECT_EQ(kprop(3), 32);
    EXPECT_EQ(kprop(4), 0);
    EXPECT_EQ(tcdtnl.value, 2);
    // X = max(10, 81): psi(1) = -81, Kr = 1/6562, w = (0.3/sqrt(6562) + 0.1)/0.4.
    EXPECT_NEAR(vprop(12), -81.0, 1e-12);
    EXPECT_NEAR(vprop(44), 1.0 / 6562.0, 1e-16);
    EXPECT_NEAR(vprop(44), 1.5239e-4, 1e-8);
    EXPECT_NEAR(vprop(76), (0.3 / std::sqrt(6562.0) + 0.1) / 0.4, 1e-15);
    EXPECT_NEAR(vprop(76), 0.25926, 1e-5);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(vprop(42 + 32 * c), c == 0 ? 0.0 : 1.0, 1e-15) << c; // point 31
        EXPECT_EQ(vprop(43 + 32 * c), 1.0) << c;                         // point 32
    }
    // Zero slopes at both ends of both curves, the spline inside.
    for (int32_t w : {108, 139, 140, 171}) EXPECT_EQ(vprop(w), 0.0) << w;
    EXPECT_GT(vprop(120), 0.0);
    EXPECT_EQ(vprop(172), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    EXPECT_NE(l.find(" Courbes caracterisees par 32 triplets :\n            Psi              Kr"), std::string::npos)
        << l;
    EXPECT_NE(l.find("\n       -0.81000000E+02   0.15239256E-03   0.25925855E+00\n"), std::string::npos) << l;
}

TEST_F(Family21Groups, Model44NeedsMoreThan168RealSlots) {
    elem.ncm = 169;
    read("44 1 1. 1. 0. .4 .1 1. 2. .5 1. 2. 1.\n");
    EXPECT_EQ(kprop(3), 32);
    elem.ncm = 168;
    EXPECT_EQ(stops("44 1 1. 1. 0. .4 .1 1. 2. .5 1. 2. 1.\n"), 1);
    EXPECT_EQ(status_file(), "  806\n");
    EXPECT_NE(screen().find("the nomber of sets NC must be smaller than 31"), std::string::npos) << screen();
}

// The table ends at word 171: a group of 169 + 1 real slots cannot hold it.
TEST_F(Family21Groups, Model44RefusedWhenItsTablePassesTheGroupsSlots) {
    elem.ncm = 169;
    elem.nprel = 1;
    vprop.fill(-1.0);
    EXPECT_EQ(stops("44 1 1. 1. 0. .4 .1 1. 2. .5 1. 2. 1.\n"), 1);
    EXPECT_EQ(status_file(), "  310\n");
    EXPECT_EQ(vprop(12), -1.0);
}

TEST_F(Family21Groups, TriplesModelsPrintTheirCount) {
    esexe.mexe = 1;
    read("3 2 1. 2. 0. 1.E-3 2\n-1. .5 .2\n1. 1.5 .6\n");
    const std::string l = listing();
    for (const char *text : {"NON-LINEAR MODEL", "Components of the reference permeability matrix",
                             "Relative diffusivity Kr and storage coefficient", "Relative Cr are defined by sets of three"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
    EXPECT_NE(l.find("Number of sets of three .....................(N) =           2"), std::string::npos) << l;
}

TEST_F(Family21Groups, KindOfUnknownIsSetBeforeTheModelIsChecked) {
    tcdtnl.value = 3;
    EXPECT_EQ(stops("9 1\n"), 1);
    EXPECT_EQ(tcdtnl.value, 1);
}

TEST_F(Family21Groups, ModelMinus4KeepsItsCountedValues) {
    esexe.mexe = 1;
    read("-4 1 9 1. 2. 0.5 3. 0.2 0.1 4000. 2. 5.\nNEXT\n");
    EXPECT_EQ(kprop(1), -4);
    EXPECT_EQ(vprop(9), 5.0);
    EXPECT_EQ(vprop(10), -1.0);
    EXPECT_EQ(tcdtnl.value, 4);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    for (const char *label : {"(AKX)", "(AKY)", "(AKXY)", "Activation energy", "(TEMP)"})
        EXPECT_NE(l.find(label), std::string::npos) << label << "\n" << l;
}

// -3 with five values: the block of four, then a second block that stops
// at the KY line, whose label is still written.
TEST_F(Family21Groups, NonLinearModelPrintsItsValuesFourToABlock) {
    esexe.mexe = 1;
    read("-3 1 5 1. 2. 0.5 3. 7.\n");
    const std::string l = listing();
    EXPECT_NE(l.find("    5  VALEUR(S)  LUE(S) (parametres de reference) : "), std::string::npos) << l;
    EXPECT_EQ(count(l, "Coefficients du tenseur de diffusivite de reference :"), 2u) << l;
    EXPECT_NE(l.find("               Coefficient d'emmagasinement de ref. .....(CE)= 3.00000E+00\n\n\n"
                     "               Coefficients du tenseur de diffusivite de reference :\n"
                     "                    KX..................................(AKX)= 7.00000E+00\n"
                     "                    KY..................................(AKY)=\n"
                     "               La diffusivite relative Kr"),
              std::string::npos)
        << l;
}

TEST_F(Family21Groups, FrostModelFromSoilDataPrintsBothBlocks) {
    esexe.mexe = 1;
    read("8 2 1000. 4180. 1.5 2.2 334000. 1000. 1600. 0.2\n");
    const std::string l = listing();
    EXPECT_NE(l.find("(IMOD) =           7"), std::string::npos) << l;
    EXPECT_NE(l.find("       du materiau non-gele ..........(CCVNG)= 2.93760E+06"), std::string::npos) << l;
    EXPECT_NE(l.find("calcules a partir des donnees suivantes :"), std::string::npos);
    EXPECT_NE(l.find("       du squelette du materiau .......(CMSQ)= 1.00000E+03"), std::string::npos) << l;
    EXPECT_NE(l.find("   Teneur en eau du materiau ..........(WEAU)= 2.00000E-01"), std::string::npos) << l;
}

TEST_F(Family21Groups, InfiniteGroupsNameTheirDecay) {
    esexe.mexe = 1;
    for (const auto &[imod, heading] : {std::pair{112, "* *  THERMIQUE - ELEMENTS INFINIS * *"},
                                        std::pair{212, "* *  ECOULEMENT EN MILIEU POREUX - ELEMENTS INFINIS * *"}}) {
        read(std::to_string(imod) + " 1 1. 1. 0. 1.\n");
        const std::string l = listing();
        EXPECT_NE(l.find("          " + std::string(heading) + "\n                       DECROISSANCE EN 1/r**2"),
                  std::string::npos)
            << l;
        EXPECT_EQ(tcdtnl.value, 1);
    }
}

TEST_F(Family21Groups, ElementTableFromMexeTwo) {
    esexe.mexe = 2;
    read("1 2 1. 1. 0. 1.\n");
    const std::string l = listing();
    EXPECT_NE(l.find("AXI-SYMMETRICAL ANALYSIS"), std::string::npos) << l;
    EXPECT_NE(l.find("NUMBERING"), std::string::npos) << l;
}

// ---------------------------------------------------------- element routine


// Conductivity matrices of the unit square, kx and ky parts.
constexpr double kKx[4][4] = {{2, -2, -1, 1}, {-2, 2, 1, -1}, {-1, 1, 2, -2}, {1, -1, -2, 2}};
constexpr double kKy[4][4] = {{2, 1, -1, -2}, {1, 2, -2, -1}, {-1, -2, 2, 1}, {-2, -1, 1, 2}};
constexpr double kMass[4][4] = {{4, 2, 1, 2}, {2, 4, 2, 1}, {1, 2, 4, 2}, {2, 1, 2, 4}};

TEST_F(Family21Elements, ConductivityOfTheUnitSquareFullAndPacked) {
    square(2, 1);
    vprop(1) = 2.0;
    vprop(2) = 3.0;
    run(2);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j)
            EXPECT_NEAR(k(i, j), (2.0 * kKx[i - 1][j - 1] + 3.0 * kKy[i - 1][j - 1]) / 6.0, 1e-12) << i << j;
    asse.nsym = 0;
    run(2);
    int32_t p = 0;
    for (int32_t j = 1; j <= 4; ++j)
        for (int32_t i = 1; i <= j; ++i)
            EXPECT_NEAR(vke(++p), (2.0 * kKx[i - 1][j - 1] + 3.0 * kKy[i - 1][j - 1]) / 6.0, 1e-12) << i << j;
}

TEST_F(Family21Elements, ConductivityTimesAUniformFieldIsZero) {
    distorted_q8(1);
    vprop(1) = 2.0;
    vprop(2) = 3.0;
    vprop(3) = 0.4;
    for (int32_t i = 1; i <= 8; ++i) vdle(i) = 1.0;
    run(6);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(vfe(i), 0.0, 1e-12);
}

TEST_F(Family21Elements, CapacityOfTheUnitSquare) {
    square(1, 1);
    vprop(4) = 3.6;
    run(4);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) EXPECT_NEAR(k(i, j), 0.1 * kMass[i - 1][j - 1], 1e-12);
}

TEST_F(Family21Elements, CombinedMatrixAndMassBalance) {
    square(2, 1);
    vprop(1) = vprop(2) = 1.0;
    vprop(4) = 3.6;
    for (int32_t i = 1; i <= 4; ++i) vdle(i) = i;
    comat = Comat{2.0, 0.5};
    run(24);
    double balance = 0.0;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) {
            EXPECT_NEAR(k(i, j), 2.0 * (kKx[i - 1][j - 1] + kKy[i - 1][j - 1]) / 6.0 + 0.5 * 0.1 * kMass[i - 1][j - 1],
                        1e-12);
            balance += 0.1 * kMass[i - 1][j - 1] * j;
        }
    EXPECT_NEAR(vizu.mass_balance, balance, 1e-12);
    // Without capacity coefficient the balance is not touched.
    comat = Comat{1.0, 0.0};
    run(24);
    EXPECT_NEAR(vizu.mass_balance, balance, 1e-12);
    EXPECT_NEAR(k(1, 1), 4.0 / 6.0, 1e-12);
}

TEST_F(Family21Elements, ResidualOptionsRestoreComat) {
    square(2, 1);
    vprop(1) = vprop(2) = 1.0;
    vprop(4) = 3.6;
    for (int32_t i = 1; i <= 4; ++i) vlong(i) = i * i;
    // (0, 0): both halves zero and the matrix untouched.
    vke.fill(5.0);
    comat = Comat{0.0, 0.0};
    run(625);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(vfe(i), 0.0);
    EXPECT_EQ(vke(1), 5.0);
    // (-1, 0): -K va, comat back as it was.
    comat = Comat{-1.0, 0.0};
    run(625);
    for (int32_t i = 1; i <= 4; ++i) {
        double r = 0.0;
        for (int32_t j = 1; j <= 4; ++j) r -= (kKx[i - 1][j - 1] + kKy[i - 1][j - 1]) / 6.0 * j * j;
        EXPECT_NEAR(vfe(i), r, 1e-12);
        EXPECT_EQ(vfe(4 + i), 0.0);
    }
    EXPECT_EQ(comat.a, -1.0);
    EXPECT_EQ(comat.b, 0.0);
    // (-1, -2): adds -2 C vpts.
    for (int32_t i = 1; i <= 4; ++i) vpts(i) = 1.0;
    comat = Comat{-1.0, -2.0};
    run(626);
    for (int32_t i = 1; i <= 4; ++i) {
        double r = 0.0;
        for (int32_t j = 1; j <= 4; ++j)
            r += -(kKx[i - 1][j - 1] + kKy[i - 1][j - 1]) / 6.0 * j * j - 2.0 * 0.1 * kMass[i - 1][j - 1];
        EXPECT_NEAR(vfe(i), r, 1e-12);
    }
    EXPECT_EQ(comat.b, -2.0);
}

TEST_F(Family21Elements, OptionsItDoesNotProvideLeaveTheArrays) {
    square(1, 1);
    vke.fill(5.0);
    vfe.fill(6.0);
    for (int32_t icod : {12, 3, 8}) {
        run(icod);
        EXPECT_EQ(vke(1), 5.0);
        EXPECT_EQ(vfe(1), 6.0);
    }
}

// A linear field T = 1 + 2x - 3y on the distorted Q8: its gradient at every
// node and the velocity -K grad T.
TEST_F(Family21Elements, GradientsAndVelocitiesOfALinearField) {
    distorted_q8(2);
    vprop(1) = 2.0;
    vprop(2) = 3.0;
    vprop(3) = 0.5;
    for (int32_t k = 1; k <= 8; ++k) vdle(k) = 1.0 + 2.0 * vcore(2 * k - 1) - 3.0 * vcore(2 * k);
    run(77);
    for (int32_t k = 1; k <= 8; ++k) {
        EXPECT_NEAR(vpts(2 * k - 1), 2.0, 1e-12) << k;
        EXPECT_NEAR(vpts(2 * k), -3.0, 1e-12) << k;
        EXPECT_NEAR(vlong(2 * k - 1), -(2.0 * 2.0 + 0.5 * -3.0), 1e-12) << k;
        EXPECT_NEAR(vlong(2 * k), -(0.5 * 2.0 + 3.0 * -3.0), 1e-12) << k;
    }
    // The integration data are kept for the next element of the type.
    std::vector<double> before(vint.view().size());
    for (int64_t i = 1; i <= 500; ++i) before[size_t(i)] = vint(i);
    run(7);
    for (int64_t i = 1; i <= 500; ++i) EXPECT_EQ(vint(i), before[size_t(i)]);
}

TEST_F(Family21Elements, UniformSourceGivesTheAreaTimesTheDensity) {
    distorted_q8(1);
    // The area of the curved Q8 from its capacity matrix of unit density.
    vprop(4) = 1.0;
    run(4);
    double area = 0.0;
    for (int32_t i = 1; i <= 64; ++i) area += vke(i);
    vlong(1) = 16.0;
    run(81);
    std::array<double, 8> uniform{};
    double total = 0.0;
    for (int32_t i = 1; i <= 8; ++i) total += uniform[size_t(i - 1)] = vfe(i);
    EXPECT_NEAR(total, 16.0 * area, 1e-12);
    // Nodal densities of 16 everywhere give the same vector.
    for (int32_t i = 1; i <= 8; ++i) vdle(i) = 16.0;
    run(9);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(vfe(i), uniform[size_t(i - 1)], 1e-12);
}

TEST_F(Family21Elements, AxisymmetricCapacityWeighsTheRadius) {
    // The unit square from r = 1 to 2: the capacity sums to 2 pi c r_mean.
    square(1, 2);
    vprop(4) = 1.0;
    run(4);
    double total = 0.0;
    for (int32_t i = 1; i <= 16; ++i) total += vke(i);
    EXPECT_NEAR(total, 2.0 * M_PI * 1.5, 1e-12);
}

// The frost law: column j scaled by the conductivity of node j's state.
TEST_F(Family21Elements, FrostColumnsCarryTheConductivityOfTheirNodes) {
    square(7, 1);
    const double props[5] = {2.0e6, 1.8e6, 1.5, 2.2, 1.0e8};
    for (int32_t k = 1; k <= 5; ++k) vprop(k) = props[k - 1];
    cphy.freezing = 0.0;
    for (int32_t i = 1; i <= 4; ++i) vdle(i) = 3.0 + i;
    comat = Comat{1.0, 1.0};
    run(24);
    std::array<double, 16> scaled{};
    for (int32_t i = 1; i <= 16; ++i) scaled[size_t(i - 1)] = vke(i);
    // rgc21 alone, then every column times LAMNG.
    rgc21(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, 4, 4, c.npi, c.type, 24);
    for (int32_t i = 1; i <= 16; ++i) EXPECT_DOUBLE_EQ(scaled[size_t(i - 1)], vke(i) * 1.5);
    // Unfrozen at T = 0: the capacity of the unfrozen state over LAMNG.
    std::array<double, 100> cap{};
    int32_t ldk = 0;
    vdle.fill(0.0);
    calc21(FView<double>(cap.data(), 100), c.nodes, c.vprel, c.vcore, c.vint.at(5), c.vdle, c.vlong, 1, 7, ldk, 4,
           c.npi, 24);
    EXPECT_EQ(ldk, 1);
    EXPECT_DOUBLE_EQ(cap[0], (0.5 * 1.0e8 / 0.1 + 2.0e6) / 1.5);
}

TEST_F(Family21Elements, FrostModelUnderASymmetricAssemblyStopsNamingTheGroup) {
    square(7, 1);
    vprop(3) = 1.5;
    vprop(4) = 2.2;
    asse.nsym = 0;
    for (int32_t icod : {2, 24}) {
        EXPECT_EQ(exit_status_of([&] { run(icod); }), 1);
        EXPECT_NE(screen().find("ELEM21 - group 3: material model 7 (soil freezing) needs the non-symmetric assembly"),
                  std::string::npos)
            << screen();
    }
}

TEST_F(Family21Elements, AquiferWithoutLayersStopsNamingTheGroup) {
    square(5, 1);
    nappe.nl = 0;
    EXPECT_EQ(exit_status_of([&] { run(2); }), 1);
    EXPECT_NE(screen().find("CALK21 - group 3: material model 5 (aquifer) needs the layers of module NAPP"),
              std::string::npos)
        << screen();
}

// Model 6: option 624 adds the convection of the nodal velocities (here
// (1, 0) on the unit square: f^T Kc 1 = -(v . grad f) = -1 for f = x),
// option 24 does not.
TEST_F(Family21Elements, ConvectionOnlyAtOption624) {
    square(6, 1);
    vprop(1) = vprop(2) = 1.0;
    for (int32_t k = 1; k <= 4; ++k) vlong(2 * k - 1) = 1.0;
    comat = Comat{1.0, 0.0};
    run(24);
    std::array<double, 16> k24{};
    for (int32_t i = 1; i <= 16; ++i) k24[size_t(i - 1)] = vke(i);
    run(624);
    double ftk1 = 0.0;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) ftk1 += vcore(2 * i - 1) * (k(i, j) - k24[size_t(i - 1 + 4 * (j - 1))]);
    EXPECT_NEAR(ftk1, -1.0, 1e-12);
    // Without the module's velocities there is no convection.
    c.vlong = vlong.at(2000);
    run(624);
    for (int32_t i = 1; i <= 16; ++i) EXPECT_DOUBLE_EQ(vke(i), k24[size_t(i - 1)]);
}

// ------------------------------------------------------------------ tangent

// A linear law: option 2141 is the combined matrix a K + b C, full, with the
// same mass balance; option 2140 is a K alone and leaves the balance.
TEST_F(Family21Elements, TangentOfALinearLawIsTheCombinedMatrix) {
    distorted_q8(2);
    vprop(1) = 2.0;
    vprop(2) = 3.0;
    vprop(3) = 0.5;
    vprop(4) = 1.5;
    for (int32_t k = 1; k <= 8; ++k) {
        vdle(k) = vlong(k) = 0.5 * k;
        vpts(k) = 0.1 * k;
    }
    comat = Comat{2.0, 0.25};
    run(24);
    std::vector<double> combined(&vke(1), &vke(1) + 64);
    const double balance = vizu.mass_balance;
    vizu.mass_balance = 0.0;
    run(2141);
    for (int32_t i = 1; i <= 64; ++i) EXPECT_NEAR(vke(i), combined[size_t(i - 1)], 1e-13) << i;
    EXPECT_NEAR(vizu.mass_balance, balance, 1e-13);
    run(2140);
    comat = Comat{2.0, 0.0};
    run(24);
    std::vector<double> conductivity(&vke(1), &vke(1) + 64);
    comat = Comat{2.0, 0.25};
    run(2140);
    for (int32_t i = 1; i <= 64; ++i) EXPECT_NEAR(vke(i), conductivity[size_t(i - 1)], 1e-13) << i;
    EXPECT_NEAR(vizu.mass_balance, balance, 1e-13);
}

class Family21Tangents : public Family21Elements,
                         public ::testing::WithParamInterface<testing::DiffusionTangentCase> {};

TEST_P(Family21Tangents, EqualCentralDifferencesOfTheResidual) {
    const testing::DiffusionTangentCase &t = GetParam();
    distorted_q8(t.imod);
    testing::diffusion_law_data(t, 2, kprop.view(), vprop.view());
    if (t.inat == 2)
        for (int32_t k = 1; k <= 8; ++k) vcore(2 * k - 1) += 1.0;
    verti = Verti{0.0, 0.0, 0.0};
    std::vector<double> u(8), un(8);
    for (int32_t k = 1; k <= 8; ++k) {
        const double x = vcore(2 * k - 1), y = vcore(2 * k);
        u[size_t(k - 1)] = t.base + 0.3 * x - 0.25 * y + 0.1 * x * y;
        un[size_t(k - 1)] = u[size_t(k - 1)] - 0.1 - 0.03 * k;
    }
    comat = Comat{1.0, 0.5};
    EXPECT_LT(testing::tangent_error(c, elem21, u, un, 1e-6), 1e-6);
    // The matrix is not symmetric.
    c.icod = 2141;
    elem21(c);
    EXPECT_GT(std::fabs(k(1, 2) - k(2, 1)), 1e-6 * std::fabs(k(1, 2)));
}

INSTANTIATE_TEST_SUITE_P(Family21, Family21Tangents, ::testing::ValuesIn(testing::diffusion_tangent_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- evaluators

TEST_F(Family21Elements, EvaluatorsByLawCode) {
    square(1, 1);
    std::array<double, 400> tk{};
    const FView<double> t(tk.data(), 400);
    const auto evaluate = [&](int32_t imod) {
        tk.fill(-1.0);
        int32_t ldk = -5;
        calk21(t, c.nodes, c.vprel, c.vcore, c.vint.at(5), c.vdle, c.vlong, 1, imod, ldk, 4, 4, 2);
        return ldk;
    };
    vprop(1) = 2.0;
    vprop(2) = 3.0;
    vprop(3) = 0.5;
    // Chevron fractures at 90 degrees add V5/V6 to Kyy.
    vprop(5) = 4.0;
    vprop(6) = 2.0;
    vprop(7) = 90.0;
    EXPECT_EQ(evaluate(10), 0);
    EXPECT_NEAR(tk[0], 2.0, 1e-15);
    EXPECT_NEAR(tk[1], 0.5, 1e-15);
    EXPECT_NEAR(tk[3], 5.0, 1e-15);
    // Its nodal tensor is the same.
    std::array<double, 400> nodal{};
    int32_t ldk = -5;
    cakn21(FView<double>(nodal.data(), 400), c.nodes, c.vprel, c.vcore, c.vdle, c.vlong, 10, ldk, 4, 77);
    EXPECT_EQ(ldk, 0);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(nodal[size_t(i)], tk[size_t(i)]);
    // Convection with no velocity: the diffusion tensor exactly, per point.
    vprop(4) = 7.0;
    vprop(5) = 9.0;
    EXPECT_EQ(evaluate(6), 4);
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(tk[size_t(4 * p)], 2.0);
        EXPECT_EQ(tk[size_t(4 * p + 1)], 0.5);
        EXPECT_EQ(tk[size_t(4 * p + 3)], 3.0);
    }
    // A code no evaluator lists leaves the field and LDK.
    EXPECT_EQ(evaluate(88), -5);
    EXPECT_EQ(tk[0], -1.0);
    // Infinite groups carry the tensor of models 1 and 2.
    for (int32_t imod : {110, 213}) {
        EXPECT_EQ(evaluate(imod), 0);
        EXPECT_EQ(tk[0], 2.0);
        EXPECT_EQ(tk[3], 3.0);
    }
}

// The tabulated models take their table size from KPROP(3) through LDK: the
// layer count of an aquifer group in record nappe stays as it is.
TEST_F(Family21Elements, TabulatedLawsLeaveTheLayerCountAlone) {
    square(3, 1);
    testing::diffusion_law_data(testing::diffusion_tangent_cases()[0], 2, kprop.view(), vprop.view());
    // Kr = 1 + u / 2, which the spline holds exactly.
    for (int32_t i = 1; i <= 5; ++i) vprop(14 + i) = 1.0 + 0.5 * vprop(9 + i);
    spline(vprop.at(10), vprop.at(25), vprop.at(15), 4);
    nappe.nl = 3;
    for (int32_t k = 1; k <= 4; ++k) vdle(k) = 0.5;
    std::array<double, 400> tk{};
    int32_t ldk = 5;
    calk21(FView<double>(tk.data(), 400), c.nodes, c.vprel, c.vcore, c.vint.at(5), c.vdle, c.vlong, 1, 3, ldk, 4, 4, 2);
    EXPECT_EQ(ldk, 4);
    EXPECT_EQ(nappe.nl, 3);
    for (int32_t p = 0; p < 4; ++p) EXPECT_NEAR(tk[size_t(4 * p)], 2.0 * 1.25, 1e-14) << p;
    ldk = 5;
    cakn21(FView<double>(tk.data(), 400), c.nodes, c.vprel, c.vcore, c.vdle, c.vlong, 3, ldk, 4, 77);
    EXPECT_EQ(nappe.nl, 3);
    EXPECT_NEAR(tk[3], 3.0 * 1.25, 1e-14);
}

// The capacity of model 40 finds its own interval: evaluated alone (a = 0)
// after another element's conductivity it is the capacity of its own field.
TEST_F(Family21Elements, TabulatedCapacityTakesTheIntervalOfItsOwnField) {
    square(40, 1);
    testing::diffusion_law_data(testing::diffusion_tangent_cases()[2], 2, kprop.view(), vprop.view());
    std::array<double, 400> tk{};
    std::array<double, 100> alone{}, after{};
    const auto capacity = [&](std::array<double, 100> &out) {
        int32_t ldk = 5;
        calc21(FView<double>(out.data(), 100), c.nodes, c.vprel, c.vcore, c.vint.at(5), c.vdle, c.vlong, 1, 40, ldk,
               4, 4, 24);
    };
    const auto conductivity = [&] {
        int32_t ldk = 5;
        calk21(FView<double>(tk.data(), 400), c.nodes, c.vprel, c.vcore, c.vint.at(5), c.vdle, c.vlong, 1, 40, ldk, 4,
               4, 24);
    };
    for (int32_t k = 1; k <= 4; ++k) vdle(k) = -3.5;
    conductivity();
    for (int32_t k = 1; k <= 4; ++k) vdle(k) = -1.5 + 0.1 * k;
    capacity(alone);
    conductivity();
    capacity(after);
    for (size_t p = 0; p < 4; ++p) EXPECT_EQ(alone[p], after[p]) << p;
    EXPECT_GT(alone[0], 0.0);
}

TEST_F(Family21Elements, InfiniteElementMatrixIsItsConductivityTimesTheUnitTensorMatrix) {
    // A DBIQ6 strip: corners (0,0), (1,0) at level -1, (0,1), (1,1) at level
    // 0, mid-sides (0.5, 0) and (0.5, 1); the decay 1/r.
    kprop.fill(0);
    kprop(1) = 110;
    kprop(2) = 1;
    const double xy[12] = {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0, 0.5, 1};
    for (int32_t k = 1; k <= 12; ++k) vcore(k) = xy[k - 1];
    vprop.fill(0.0);
    setup("DBIQ6", 6);
    vprop(1) = vprop(2) = 1.0;
    run(2);
    std::array<double, 36> unit{};
    double largest = 0.0;
    for (int32_t i = 1; i <= 36; ++i) {
        unit[size_t(i - 1)] = vke(i);
        largest = std::max(largest, std::fabs(vke(i)));
    }
    EXPECT_GT(largest, 0.1);
    vprop(1) = vprop(2) = 2.5;
    vprop(4) = 1.0;
    run(2);
    for (int32_t i = 1; i <= 36; ++i) EXPECT_NEAR(vke(i), 2.5 * unit[size_t(i - 1)], 1e-12);
    // The capacity is not zero either.
    run(4);
    EXPECT_GT(vke(1), 0.0);
    // Axisymmetric infinite elements have no conductivity matrix.
    kprop(2) = 2;
    EXPECT_EQ(exit_status_of([&] { run(2); }), 1);
    EXPECT_NE(screen().find("LE PROBLEME INFINI AXI N'EST PAS ENCORE IMPLEMENTE"), std::string::npos);
}

TEST(FrostCapacity, LatentHeatSpreadAroundZero) {
    std::array<double, 2> cap{2.0e6, 1.8e6}, lambda{1.5, 2.2};
    const FView<double> c(cap.data(), 2), l(lambda.data(), 2);
    EXPECT_DOUBLE_EQ(capcal(1, 0.0, 1.0e8, c, l), 2.0e6 + 5.0 * 1.0e8);
    EXPECT_DOUBLE_EQ(capcal(1, -0.0001, 1.0e8, c, l), 1.8e6 + 0.5 * 1.0e8 / 0.1001);
    EXPECT_DOUBLE_EQ(capcal(2, -0.0001, 1.0e8, c, l), (1.8e6 + 0.5 * 1.0e8 / 0.1001) / 2.2);
}

// ------------------------------------------------------------------ printer

class Family21Printer : public testing::ModelSandbox, public testing::PrinterWork {
  protected:
    // Three DBT3 elements of group 1 share node 3; node 5 is in group 2 only.
    Family21Printer() : PrinterWork(4, 3, 6, 6, 2, 1) {}

    PrinterCall call(int32_t velocities) {
        codl.nnt = 6;
        elem.nelt = 4;
        cont.nsig = 6;
        cont.ncomp = 2;
        const int32_t conn[12] = {1, 2, 3, 2, 4, 3, 4, 6, 3, 5, 6, 4};
        for (int32_t i = 1; i <= 12; ++i) knte(i) = conn[i - 1];
        for (int32_t e = 1; e <= 5; ++e) kpnte(e) = 3 * e - 2;
        kpgre(1) = kpgre(2) = kpgre(3) = 1;
        kpgre(4) = 2;
        kimrc.fill(1);
        kprop.fill(0);
        kprop(1) = 1;
        // Element e gives (e, -e) at every node.
        for (int32_t e = 1; e <= 4; ++e)
            for (int32_t s = 0; s < 3; ++s) {
                vsig(6 * (e - 1) + 2 * s + 1) = e;
                vsig(6 * (e - 1) + 2 * s + 2) = -e;
            }
        impr.impcon = 1;
        return printer_call(1, velocities);
    }
};

TEST_F(Family21Printer, NodesShowTheMeanOfTheirElements) {
    PrinterCall c = call(0);
    impr21(c);
    EXPECT_DOUBLE_EQ(vnod(5), 2.0); // node 3: elements 1, 2 and 3
    EXPECT_DOUBLE_EQ(vnod(6), -2.0);
    EXPECT_EQ(kcount(5), 0); // node 5 is outside the group
    const std::string l = listing();
    EXPECT_NE(l.find("GRADIENT VALUES AT NODES"), std::string::npos) << l;
    EXPECT_NE(l.find("FAMILY 21"), std::string::npos) << l;
    c = call(1);
    kprop(1) = 210;
    impr21(c);
    const std::string v = listing();
    EXPECT_NE(v.find("VELOCITY VALUES AT NODES"), std::string::npos) << v;
    EXPECT_NE(v.find("INFINITE ELEMENTS"), std::string::npos) << v;
}

} // namespace
} // namespace voran
