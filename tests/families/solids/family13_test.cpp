// Family 13, the surface elements BR...: the group reader (records by kind,
// sizes, refusals, the printed group and its numbering table), the results
// heading, the integration data of the three kinds, and the
// Winkler-Pasternak foundation against hand-computed matrices (consistent
// spring matrix summing to K times the horizontal area, Pasternak rows
// summing to 0, the horizontal projection of an inclined element, the
// combined and reaction options, nodal frames), with every shared record
// and group slot given back as it was.
#include "fe/family_routines.hpp"

#include "fe/local_frames.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// ------------------------------------------------------------ group reader

class Family13Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Family13Groups() : GroupWork(3) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 3;
        elem.ncm = 200;
        elem.nprel = 500;
        cont = Cont{};
        pint = Pint{};
        kprop.fill(0);
        vprop.fill(-1.0);
        // Elements 1 (nodes 1-4) and 2 (nodes 5-8) of group 1, element 3
        // (nodes 9-11) of group 2.
        elem.nelt = 3;
        knte.allocate(11);
        for (int32_t i = 1; i <= 11; ++i) knte(i) = i;
        kpnte(1) = 1;
        kpnte(2) = 5;
        kpnte(3) = 9;
        kpnte(4) = 12;
        kpgre(1) = kpgre(2) = 1;
        kpgre(3) = 2;
        ktype(1) = ktype(2) = "BRQ4    ";
        ktype(3) = "BRT3    ";
        kprop(elem.ncg - 1) = 1;
        esexe.mexe = 0;
    }
    void read(const std::string &text, int32_t g = 1) {
        data(text);
        GroupReaderCall c = reader_call(g);
        prel13(c);
    }
    int stops(const std::string &text, int32_t g = 1) {
        return exit_status_of([&] { read(text, g); });
    }
};

struct KindCase {
    const char *name;
    const char *record;
    std::vector<double> slots; // real slots 1 to 3
    double thickness;          // real slot NCM + 1
};

class Family13Kinds : public Family13Groups, public ::testing::WithParamInterface<KindCase> {};

TEST_P(Family13Kinds, RecordFillsTheKindsSlotsAndRaisesTheSizes) {
    const KindCase &k = GetParam();
    read(std::string(k.record) + "\nNEXT\n");
    EXPECT_EQ(kprop(1), std::atoi(k.record));
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(vprop(i), k.slots[size_t(i - 1)]) << "slot " << i;
    EXPECT_EQ(vprop(4), -1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), k.thickness);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(pint.npg_max, 477);
    EXPECT_EQ(pint.lpint, 180 * 3 + 192);
    EXPECT_EQ(cont.nsig, 45);
    EXPECT_EQ(cont.ncomp, 3);
    EXPECT_EQ(listing(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Family13, Family13Kinds,
    ::testing::Values(KindCase{"Membrane", "1 2.5 3.E4 0.2 0.15", {2.5, 3e4, 0.2}, 0.15},
                      // The first value after IMOD 2 goes to slot 2; slot 1 is 0.
                      KindCase{"FollowerPressure", "2 7.5 -12.", {0.0, 7.5, -12.0}, -1.0},
                      KindCase{"Foundation", "3, 4.E4, 150.", {4e4, 150.0, -1.0}, -1.0},
                      // The values may follow on further lines.
                      KindCase{"FoundationOverTwoLines", "3\n4.E4 150.", {4e4, 150.0, -1.0}, -1.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Family13Groups, SizesAreOnlyRaised) {
    pint.npg_max = 600;
    pint.lpint = 900;
    cont.nsig = 96;
    cont.ncomp = 24;
    read("3 1. 0.\n");
    EXPECT_EQ(pint.npg_max, 600);
    EXPECT_EQ(pint.lpint, 900);
    EXPECT_EQ(cont.nsig, 96);
    EXPECT_EQ(cont.ncomp, 24);
}

// Another model number would leave its record to the next group's reader.
TEST_F(Family13Groups, ModelOutsideTheThreeKindsIsRefused) {
    for (const char *record : {"4 1. 2.\n", "0\n", "-3 1.\n"}) {
        EXPECT_EQ(stops(record), 1) << record;
        EXPECT_EQ(status_file(), " 1001\n") << record;
        EXPECT_NE(screen().find("IMOD"), std::string::npos) << record;
    }
}

TEST_F(Family13Groups, ElementOfMoreThanNineNodesIsRefusedBeforeReading) {
    knte.allocate(19);
    for (int32_t i = 1; i <= 19; ++i) knte(i) = i;
    kpnte(4) = 20;
    ktype(3) = "BRT10   ";
    EXPECT_EQ(stops("3 1. 0.\n", 2), 1);
    EXPECT_EQ(status_file(), " 1001\n");
    EXPECT_NE(listing().find("group 2, type BRT10: the elements of family 13 have at most 9 nodes"),
              std::string::npos)
        << listing();
    EXPECT_NE(listing().find("groupe 2, type BRT10 :"), std::string::npos);
}

TEST_F(Family13Groups, UnreadableRecordsStopThroughTheReadErrorStop) {
    struct Case {
        const char *data, *label;
    };
    for (const Case &k : {Case{"x 1. 2.\n", "IMOD"}, Case{"3 1. y\n", "IMOD + parametres"}, Case{"", "IMOD"},
                          Case{"1 2.5 3.E4\n", "IMOD + parametres"}}) {
        EXPECT_EQ(stops(k.data), 1) << k.data;
        EXPECT_EQ(status_file(), " 1000\n") << k.data;
        EXPECT_NE(listing().find(k.label), std::string::npos) << k.data << listing();
    }
}

TEST_F(Family13Groups, PrintsTheFrenchLinesOfEachKind) {
    struct Case {
        const char *record;
        std::vector<const char *> lines;
    };
    const std::vector<Case> cases = {
        {"1 2.5 3.E4 0.2 0.15",
         {"          * * ELASTICITE LINEAIRE * *",
          "               Module de YOUNG ............................= 0.30000E+05",
          "               Coefficient de POISSON .....................= 0.20000E+00",
          "               Masse volumique ............................= 0.25000E+01",
          "     CARACTERISTIQUES GEOMETRIQUES",
          "               Epaisseur des elements .....................= 0.15000E+00"}},
        {"2 7.5 -12.", {"               Force de pression suiveuse .................=-0.12000E+02"}},
        {"3 4.E4 150.",
         {"          * * Modele de Pasternak * *",
          "               Coefficient K (Winkler).....................= 0.40000E+05",
          "               Coefficient G (Pasternak)...................= 0.15000E+03"}}};
    esexe.mexe = 1;
    for (const Case &k : cases) {
        const size_t from = listing().size();
        read(std::string(k.record) + "\n");
        const std::string text = listing().substr(from);
        EXPECT_NE(text.find("                         GROUPE NO :  1           (ELEMENTS DE MEMBRANE "
                            "TRIDIMENSIONNELS)\n                       " +
                            std::string(84, '-') + "\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("          Nombre d elements du groupe........................=      2\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("     CARACTERISTIQUES PHYSIQUES\n     ---------------------------\n"), std::string::npos);
        for (const char *line : k.lines) EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
        EXPECT_EQ(text.find("NUMEROTATION"), std::string::npos) << text;
        EXPECT_EQ(ktrav(1), 1);
        EXPECT_EQ(ktrav(2), 2);
    }
}

TEST_F(Family13Groups, NothingIsPrintedWithoutTheIndicator) {
    esexe.mexe = 0;
    read("3 4.E4 150.\n");
    EXPECT_EQ(listing(), "");
}

// Lines of the listing (trailing blanks removed) from the numbering heading.
std::vector<std::string> numbering_lines(const std::string &listing) {
    std::vector<std::string> out;
    std::istringstream in(listing.substr(listing.find("NUMEROTATION DES ELEMENTS DU GROUPE")));
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::string field(int32_t v) {
    std::string s = std::to_string(v);
    return std::string(7 - s.size(), ' ') + s;
}

TEST_F(Family13Groups, NumberingTablePrintsTwoElementsALineAndEndsWithAnOddOne) {
    // Group 1 of three elements: two quadrilaterals and a triangle.
    kpgre(3) = 1;
    esexe.mexe = 2;
    read("3 4.E4 150.\n");
    const std::vector<std::string> lines = numbering_lines(listing());
    ASSERT_EQ(lines.size(), 6u) << listing();
    EXPECT_EQ(lines[1], "     -----------------------------------");
    EXPECT_EQ(lines[2], "   NUMERO       NUMEROTATION" + std::string(42, ' ') + "NUMERO       NUMEROTATION");
    EXPECT_EQ(lines[3], "   ------  " + std::string(59, ' ') + "------");
    // 4X, I7, 2X, 4 nodes in 4I7, 30X, 10X, then the second element.
    const std::string first = "    " + field(1) + "  " + field(1) + field(2) + field(3) + field(4);
    const std::string second = field(2) + "  " + field(5) + field(6) + field(7) + field(8);
    EXPECT_EQ(lines[4], first + std::string(40, ' ') + second);
    // The last line: the triangle alone.
    EXPECT_EQ(lines[5], "    " + field(3) + "  " + field(9) + field(10) + field(11));
}

// A node count outside the table of fields (here 7 slots) takes that many
// I7 in the width of eight: the second element keeps its place.
TEST_F(Family13Groups, NumberingLineOfAnotherNodeCountKeepsTheSecondElementInPlace) {
    knte.allocate(11);
    for (int32_t i = 1; i <= 11; ++i) knte(i) = 20 + i;
    kpnte(2) = 8;
    kpnte(3) = 12;
    kpnte(4) = 12;
    ktype(1) = "BRQ8    ";
    elem.nelt = 2;
    esexe.mexe = 2;
    read("3 4.E4 150.\n");
    const std::vector<std::string> lines = numbering_lines(listing());
    ASSERT_EQ(lines.size(), 5u) << listing();
    std::string first = "    " + field(1) + "  ";
    for (int32_t n = 21; n <= 27; ++n) first += field(n);
    const std::string second = field(2) + "  " + field(28) + field(29) + field(30) + field(31);
    EXPECT_EQ(lines[4], first + std::string(17 + 10, ' ') + second);
}

TEST_F(Family13Groups, ResultsHeadingNamesTheGroup) {
    FArray<double> vsig(1);
    FArray<int32_t> kimrc(3);
    PrinterCall c = printer_call(2, vsig, kimrc);
    impr13(c);
    EXPECT_NE(listing().find("     RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU GROUPE :  2 (FAMILLE 13 : "
                             "ELEMENTS DE MEMBRANES 3D.)\n     " +
                             std::string(97, '-') + "\n"),
              std::string::npos)
        << listing();
}

// --------------------------------------------------------- element routine

class Family13Elements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family13Elements() : ElementWork(9, 27) {}
    ElementCall c;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 3;
        asse.nsym = 1;
        dtnsym.value = 0;
        condsm.icondm = 0;
        comat = Comat{};
        model::kpgre.allocate(1);
        model::kpgre(1) = 1;
        assmie.element = 1;
    }

    // An element of kind imod with the nodes at xyz (x, y, z per node).
    void element(int32_t imod, const char *type, const std::vector<double> &xyz, double k = 0.0, double g = 0.0) {
        const int32_t n = static_cast<int32_t>(xyz.size() / 3);
        kprop.fill(0);
        kprop(1) = imod;
        vprop.fill(0.0);
        vprop(1) = k;
        vprop(2) = g;
        for (int32_t i = 1; i <= 3 * n; ++i) {
            vcore(i) = xyz[size_t(i - 1)];
            kloce(i) = i;
        }
        for (int32_t i = 1; i <= n; ++i) nodes(i) = 10 + i;
        vdle.fill(0.0);
        c = element_call(1, n, 3 * n, type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem13(c);
    }
    double k(int32_t i, int32_t j) const { return vke(i + (j - 1) * c.idle); }
    // The w-w entry of nodes i and j.
    double kw(int32_t i, int32_t j) const { return k(3 * i, 3 * j); }
    // Every entry outside the w rows and columns is 0.
    void expect_only_w_terms() const {
        for (int32_t j = 1; j <= c.idle; ++j)
            for (int32_t i = 1; i <= c.idle; ++i)
                if (i % 3 != 0 || j % 3 != 0) {
                    EXPECT_EQ(k(i, j), 0.0) << i << ", " << j;
                }
    }
    double sum_w() const {
        double s = 0.0;
        for (int32_t i = 1; i <= c.inel; ++i)
            for (int32_t j = 1; j <= c.inel; ++j) s += kw(i, j);
        return s;
    }
};

// A 2 x 1.5 rectangle at height 4.
const std::vector<double> kRectangle = {0, 0, 4, 2, 0, 4, 2, 1.5, 4, 0, 1.5, 4};

// Winkler springs: K times the consistent matrix of the bilinear rectangle,
// A / 36 (4 2 1 2 / 2 4 2 1 / 1 2 4 2 / 2 1 2 4), summing to K A.
TEST_F(Family13Elements, WinklerSpringsAreTheConsistentMatrixOfTheArea) {
    element(3, "BRQ4", kRectangle, 50.0, 0.0);
    EXPECT_EQ(c.npi, 4);
    run(2);
    constexpr double kMass[4][4] = {{4, 2, 1, 2}, {2, 4, 2, 1}, {1, 2, 4, 2}, {2, 1, 2, 4}};
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j)
            EXPECT_NEAR(kw(i, j), 50.0 * 3.0 / 36.0 * kMass[i - 1][j - 1], 1e-12) << i << ", " << j;
    EXPECT_NEAR(sum_w(), 50.0 * 3.0, 1e-11);
    expect_only_w_terms();
}

// The Pasternak layer of the unit square: G (2/3 on the diagonal, -1/6 along
// an edge, -1/3 across); a uniform w costs nothing.
TEST_F(Family13Elements, PasternakLayerIsTheLaplacianOfTheSurface) {
    element(3, "BRQ4", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0.0, 6.0);
    run(2);
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_NEAR(kw(i, i), 6.0 * 2.0 / 3.0, 1e-12);
        EXPECT_NEAR(kw(i, i % 4 + 1), -6.0 / 6.0, 1e-12);
        EXPECT_NEAR(kw(i, (i + 1) % 4 + 1), -6.0 / 3.0, 1e-12);
    }
    expect_only_w_terms();
}

// Every plane shape of the family: the springs sum to K times the area, each
// w row of the Pasternak layer to 0.
struct ShapeCase {
    const char *type;
    std::vector<double> xy; // node coordinates in the plane
    double area;
};

class Family13Shapes : public Family13Elements, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Family13Shapes, SpringsSumToTheAreaAndTheLayerRowsToZero) {
    const ShapeCase &s = GetParam();
    std::vector<double> xyz;
    for (size_t i = 0; i < s.xy.size(); i += 2) xyz.insert(xyz.end(), {s.xy[i], s.xy[i + 1], -1.0});
    element(3, s.type, xyz, 20.0, 0.0);
    run(2);
    EXPECT_NEAR(sum_w(), 20.0 * s.area, 1e-10 * 20.0 * s.area);
    element(3, s.type, xyz, 0.0, 7.0);
    run(22);
    for (int32_t i = 1; i <= c.inel; ++i) {
        double row = 0.0, diagonal = kw(i, i);
        for (int32_t j = 1; j <= c.inel; ++j) row += kw(i, j);
        EXPECT_NEAR(row, 0.0, 1e-12 * 7.0) << "row " << i;
        EXPECT_GT(diagonal, 0.0);
    }
    expect_only_w_terms();
}

INSTANTIATE_TEST_SUITE_P(
    Family13, Family13Shapes,
    ::testing::Values(ShapeCase{"BRT3", {2, 0, 0, 2, 0, 0}, 2.0},
                      ShapeCase{"BRT6", {2, 0, 0, 2, 0, 0, 1, 1, 0, 1, 1, 0}, 2.0},
                      ShapeCase{"BRQ4", {0, 0, 3, 0, 3.5, 2, 0.5, 2}, 6.0},
                      ShapeCase{"BRQ8", {-1.5, -1, 1.5, -1, 1.5, 1, -1.5, 1, 0, -1, 1.5, 0, 0, 1, -1.5, 0}, 6.0},
                      ShapeCase{"BRQ9",
                                {-1.5, -1, 1.5, -1, 1.5, 1, -1.5, 1, 0, -1, 1.5, 0, 0, 1, -1.5, 0, 0, 0},
                                6.0}),
    [](const auto &info) { return std::string(info.param.type); });

// An element rising along y: its springs act on the horizontal projection
// (the unit square), and its u and v stay free.
TEST_F(Family13Elements, InclinedElementUsesItsHorizontalProjection) {
    element(3, "BRQ4", {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1}, 30.0, 0.0);
    run(2);
    EXPECT_NEAR(sum_w(), 30.0, 1e-12);
    expect_only_w_terms();
}

// Stiffness, reactions and combined matrices from the same K_e; a packed
// matrix is the upper triangle of the full one.
TEST_F(Family13Elements, CombinedAndReactionOptionsUseTheSameMatrix) {
    element(3, "BRQ4", kRectangle, 50.0, 4.0);
    run(2);
    const std::vector<double> full(&vke(1), &vke(1) + 144);
    for (int32_t i = 1; i <= 12; ++i) vdle(i) = 0.1 * i - 0.3 * (i % 3);
    comat = Comat{0.75, -9.0}; // b would weigh a mass: a foundation has none
    const auto expect_scaled = [&](double scale, const char *what) {
        for (int32_t k = 1; k <= 144; ++k) EXPECT_NEAR(vke(k), scale * full[size_t(k - 1)], 1e-12) << what << k;
    };
    const auto expect_product = [&](double scale, const char *what) {
        for (int32_t i = 1; i <= 12; ++i) {
            double f = 0.0;
            for (int32_t j = 1; j <= 12; ++j) f += full[size_t(i - 1 + 12 * (j - 1))] * vdle(j);
            EXPECT_NEAR(vfe(i), scale * f, 1e-11) << what << i;
        }
    };
    run(24);
    expect_scaled(0.75, "24: ");
    run(6);
    expect_scaled(1.0, "6: ");
    expect_product(1.0, "6: ");
    run(624);
    expect_scaled(0.75, "624: ");
    expect_product(0.75, "624: ");

    asse.nsym = 0;
    run(6);
    int32_t p = 0;
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_NEAR(vke(++p), full[size_t(i - 1 + 12 * (j - 1))], 1e-12);
    expect_product(1.0, "6 packed: ");
}

// The foundation pass presents the element as a plane conduction element for
// one call: the shared records it sets for that call, the group's slots and
// the degree-of-freedom count come back as they were.
TEST_F(Family13Elements, FoundationPassGivesBackTheRecordsAndSlotsItFound) {
    element(3, "BRQ4", kRectangle, 50.0, 4.0);
    for (int32_t i = 3; i <= 50; ++i) kprop(i) = i;
    kprop(2) = 17;
    vprop(3) = -8.0;
    vprop(4) = 2.5;
    const std::vector<int32_t> integers(&kprop(1), &kprop(1) + 50);
    const std::vector<double> reals(&vprop(1), &vprop(1) + 700);
    for (int32_t icod : {2, 22, 6, 24, 624}) {
        for (int32_t nsym : {0, 1}) {
            codl.ndim = 3;
            asse.nsym = nsym;
            comat = Comat{0.3, -2.0};
            calmas.mass = 7.0;
            vizu.mass_balance = 5.0;
            run(icod);
            EXPECT_EQ(comat.a, 0.3) << icod;
            EXPECT_EQ(comat.b, -2.0) << icod;
            EXPECT_EQ(codl.ndim, 3) << icod;
            EXPECT_EQ(asse.nsym, nsym) << icod;
            EXPECT_EQ(calmas.mass, 7.0) << icod;
            EXPECT_EQ(vizu.mass_balance, 5.0) << icod;
            EXPECT_EQ(c.idle, 12) << icod;
            EXPECT_EQ(std::vector<int32_t>(&kprop(1), &kprop(1) + 50), integers) << icod;
            EXPECT_EQ(std::vector<double>(&vprop(1), &vprop(1) + 700), reals) << icod;
        }
    }
}

// A node with a local frame takes the matrix in its frame: K_l = T^T K T,
// checked on a vector through the turns of element vectors.
TEST_F(Family13Elements, NodalFramesTurnTheMatrix) {
    element(3, "BRQ4", kRectangle, 50.0, 4.0);
    run(2);
    const std::vector<double> global(&vke(1), &vke(1) + 144);
    c.nrep = 2;
    krep(1) = 2;
    krep(2) = 4;
    const double angles[4] = {0.4, 0.9, -1.1, 0.3};
    for (int32_t i = 1; i <= 4; ++i) vrep(i) = angles[i - 1];
    run(2);
    FArray<double> u(12), f(12);
    for (int32_t i = 1; i <= 12; ++i) u(i) = std::sin(1.0 + i);
    // Local values to global axes, K, back to the frames.
    FArray<double> ug(12);
    for (int32_t i = 1; i <= 12; ++i) ug(i) = u(i);
    tradep(ug.view(), 3, 3, 2, c.nrep, c.krep, c.vrep);
    for (int32_t i = 1; i <= 12; ++i) {
        f(i) = 0.0;
        for (int32_t j = 1; j <= 12; ++j) f(i) += global[size_t(i - 1 + 12 * (j - 1))] * ug(j);
    }
    tradep(f.view(), 3, 3, 1, c.nrep, c.krep, c.vrep);
    for (int32_t i = 1; i <= 12; ++i) {
        double local = 0.0;
        for (int32_t j = 1; j <= 12; ++j) local += k(i, j) * u(j);
        EXPECT_NEAR(local, f(i), 1e-10) << i;
    }
}

// Membranes and follower-pressure surfaces take the face rule of the loads:
// weights, then the shape functions and their two derivatives per point.
TEST_F(Family13Elements, MembraneAndFollowerPressureTakeTheFaceRule) {
    struct Case {
        int32_t imod;
        const char *type;
        std::vector<double> xyz;
        int32_t npi;
        double weights;
    };
    const std::vector<Case> cases = {{1, "BRQ4", kRectangle, 4, 4.0},
                                     {2, "BRT3", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, 0.5},
                                     {2, "BRT6", {0, 0, 0, 1, 0, 0, 0, 1, 0, .5, 0, 0, .5, .5, 0, 0, .5, 0}, 6, 0.5},
                                     {1, "BRQ8", std::vector<double>(24, 0.0), 9, 4.0}};
    for (const Case &k : cases) {
        forep.nnfac = 99;
        element(k.imod, k.type, k.xyz);
        const int32_t n = c.inel;
        EXPECT_EQ(c.npi, k.npi) << k.type;
        EXPECT_EQ(forep.nnfac, n) << k.type;
        double w = 0.0;
        for (int32_t p = 1; p <= c.npi; ++p) {
            w += vint(p);
            double sum = 0.0, d1 = 0.0, d2 = 0.0;
            for (int32_t i = 1; i <= n; ++i) {
                sum += vint(c.npi + (p - 1) * n + i);
                d1 += vint(c.npi * (n + 1) + (p - 1) * 2 * n + 2 * i - 1);
                d2 += vint(c.npi * (n + 1) + (p - 1) * 2 * n + 2 * i);
            }
            EXPECT_NEAR(sum, 1.0, 1e-12) << k.type;
            EXPECT_NEAR(d1, 0.0, 1e-12) << k.type;
            EXPECT_NEAR(d2, 0.0, 1e-12) << k.type;
        }
        EXPECT_NEAR(w, k.weights, 1e-12) << k.type;
        // No stiffness, mass or reaction of these kinds: the matrix stays as given.
        for (int32_t icod : {2, 3, 6, 24}) {
            vke.fill(-3.0);
            vfe.fill(-4.0);
            run(icod);
            EXPECT_EQ(vke(1), -3.0) << icod;
            EXPECT_EQ(vke(c.idle * c.idle), -3.0) << icod;
            EXPECT_EQ(vfe(1), -4.0) << icod;
        }
    }
}

// The one-point rule of the triangle face sits at its centroid.
TEST_F(Family13Elements, TriangleFacePointIsTheCentroid) {
    element(2, "BRT3", {0, 0, 0, 1, 0, 0, 0, 1, 0});
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(vint(1 + i), 1.0 / 3.0, 1e-12);
}

TEST_F(Family13Elements, FoundationTakesThePlaneRuleAndHasNoMass) {
    element(3, "BRT6", {0, 0, 0, 1, 0, 0, 0, 1, 0, .5, 0, 0, .5, .5, 0, 0, .5, 0}, 10.0, 1.0);
    EXPECT_EQ(c.npi, 7);
    element(3, "BRQ8", {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0}, 10.0, 1.0);
    EXPECT_EQ(c.npi, 9);
    run(11);
    EXPECT_EQ(c.npi, 4);
    vke.fill(-3.0);
    run(3);
    EXPECT_EQ(vke(1), -3.0);
}

// A group of another model number has no computation in any pass.
TEST_F(Family13Elements, OtherModelDoesNothing) {
    element(3, "BRQ4", kRectangle, 1.0, 1.0);
    kprop(1) = 5;
    c.npi = 0;
    vke.fill(-3.0);
    for (int32_t icod : {1, 2, 6, 24}) {
        run(icod);
        EXPECT_EQ(c.npi, 0);
        EXPECT_EQ(vke(1), -3.0);
    }
}

} // namespace
} // namespace voran
