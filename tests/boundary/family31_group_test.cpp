// Family 31: the group reader prel31 (the degrees per node in the type
// names, the sizes, the print) and the stops of the family.
#include "tests/boundary/boundary_mesh.hpp"

#include "boundary/boundary_elements.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran::testing {
namespace {

// Builds small 2D models in memory, feeds one group record to prel31, and checks what it stores,
// what it prints and which input it refuses. model() lays out the element tables and the node
// coordinates, a test may then spoil some coordinates, and read() hands the tables to the reader
// as group 1; the order matters because the reader checks the geometry as it reads. Results come
// back through the fixture's own arrays, the records cont and pint, and the listing. Refusals run
// inside stop_of or exit_status_of, which give the test the status and texts to compare. The last
// tests call elem31 and impnoy directly.
class Family31Group : public BoundarySandbox {
  protected:
    // knte holds the node numbers of the elements end to end, and kpnte the 1-based start of each
    // element's part, with one entry more than there are elements. kpgre gives the group of each
    // element. gkprop and gvprop receive the integers and reals of the record.
    FArray<int32_t> knte, kpnte, kpgre, ktrav, gkprop = FArray<int32_t>(50);
    FArray<std::string> ktype;
    FArray<double> gvprop = FArray<double>(700);

    // Elements of group 1 (types given), then one element of group 2; node
    // k of element e is 10 e + k, at distinct coordinates.
    void model(const std::vector<std::string> &types, const std::vector<int32_t> &counts = {}) {
        // The extra element belongs to group 2, so a reader that touches more than its own group
        // shows up in the tests.
        const int32_t n = static_cast<int32_t>(types.size()) + 1;
        elem.nelt = n;
        ktype.allocate(n);
        kpgre.allocate(n);
        kpnte.allocate(n + 1);
        ktrav.allocate(n);
        std::vector<int32_t> list;
        kpnte(1) = 1;
        for (int32_t e = 1; e <= n; ++e) {
            ktype(e) = e < n ? types[e - 1] : std::string("FB2S    ");
            kpgre(e) = e < n ? 1 : 2;
            // Without counts the node count follows characters 3 and 4 of the type name: "FB2SM
            // " has "2S" and gets 2 nodes, "FB3S    " gets 3. A given count overrides this, which
            // is how a mismatch between name and connectivity is produced; the group 2 element
            // keeps its own count.
            const int32_t nodes = e < n && !counts.empty() ? counts[e - 1] : ktype(e).substr(2, 2) == "2S" ? 2 : 3;
            for (int32_t k = 1; k <= nodes; ++k) list.push_back(10 * e + k);
            kpnte(e + 1) = kpnte(e) + nodes;
        }
        knte.allocate(static_cast<int64_t>(list.size()));
        for (std::size_t k = 0; k < list.size(); ++k) knte(static_cast<int64_t>(k) + 1) = list[k];
        codl.ndim = 2;
        // Room for nodes 1 to 10 (n + 1), two coordinates each. The highest number in use is 10 n
        // + 3, so the gaps in the numbering are covered too.
        model::vcorg.allocate(2 * 10 * (n + 1));
        for (int64_t k = 1; k <= model::vcorg.size(); ++k) model::vcorg(k) = 0.1 * k;
        // The middle node of a "3S" (local node 3) between its ends.
        for (int32_t e = 1; e <= n; ++e) {
            // The linear fill puts all nodes on one line, with node 3 beyond node 2, a shape the
            // reader refuses. For element 1 the ends are (2.1, 2.2) and (2.3, 2.4), so node 13
            // moves to (2.21, 2.29), slightly off the chord. For a 2-node element this changes a
            // node it does not use.
            const int32_t m = 10 * e + 3;
            model::vcorg(2 * m - 1) = (model::vcorg(2 * m - 5) + model::vcorg(2 * m - 3)) / 2 + 0.01;
            model::vcorg(2 * m) = (model::vcorg(2 * m - 4) + model::vcorg(2 * m - 2)) / 2 - 0.01;
        }
    }
    void read(const std::string &record, int32_t mexe = 1) {
        data(record);
        // MEXE sets the amount of print: 0 gives none, 1 the group and its properties, 2 the node
        // numbering as well.
        esexe.mexe = mexe;
        GroupReaderCall c;
        c.g = 1;
        // The tables go in by address, so the type names that the reader completes are visible in
        // ktype after the call.
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kprop = gkprop.view();
        c.vprop = gvprop.view();
        c.ktrav = &ktrav;
        prel31(c);
    }
};

// A group record with the kernel type, the problem kind and the degrees per node expected from it.
struct GroupCase {
    const char *record;
    int32_t imod, inat, g;
};

TEST_F(Family31Group, DegreesPerNodeInTheTypeNames) {
    // The degrees depend on both integers: kernel type 1 gives 3 with INAT 2 but 1 with INAT 4,
    // and type 11 gives 2 with INAT 3.
    const GroupCase cases[] = {{"1 2 3 1 1.0 1.0E3 0.25\n", 1, 2, 3}, {"21 1 1.5\n", 21, 1, 1},
                               {"1 4 1.0 2.0 0.3\n", 1, 4, 1},        {"11 3 1.0 2.0 0.3\n", 11, 3, 2},
                               {"31 1\n 1.2 340.\n", 31, 1, 1}};
    for (const GroupCase &k : cases) {
        model({"FB3S    ", "FB2SM   "});
        // Cleared before each read, so that sizes left by the previous case cannot satisfy the
        // checks below.
        cont = Cont{};
        pint = Pint{};
        read(k.record, 0);
        EXPECT_EQ(gkprop(1), k.imod) << k.record;
        EXPECT_EQ(gkprop(2), k.inat);
        EXPECT_EQ(ktype(1), "FB3S   " + std::to_string(k.g));
        EXPECT_EQ(ktype(2), "FB2SM  " + std::to_string(k.g));
        EXPECT_EQ(ktype(3), "FB2S    "); // another group
        EXPECT_EQ(cont.nsig, 6 * k.g);
        EXPECT_EQ(cont.ncomp, 2 * k.g);
        // The size of the 3-node shape with 4 points, although the group also has a 2-node
        // element: 4 weights + 12 shape functions + 12 derivatives + 36 linearised functions + 9
        // node derivatives = 73.
        EXPECT_EQ(pint.lpint, 73);
        EXPECT_EQ(pint.npg_max, 4);
    }
    // The axisymmetric record: mode 3, cosine; the reals after the four integers.
    model({"FB3S    "});
    read("1 2 3 1 1.0 1.0E3 0.25\n", 0);
    EXPECT_EQ(gkprop(3), 3);
    EXPECT_EQ(gkprop(4), 1);
    EXPECT_EQ(gvprop(2), 1000.0);
    EXPECT_EQ(gvprop(3), 0.25);
    EXPECT_EQ(listing(), ""); // MEXE 0 prints nothing
}

TEST_F(Family31Group, PrintOfAnAxisymmetricGroup) {
    model({"FB3S    ", "FB3S    "});
    // The reals stand on a second line here and on the same line in the previous test; both forms
    // must be read.
    read("1 2 3 1\n 1.0 1.0E3 0.25\n", 1);
    const std::string l = listing();
    EXPECT_NE(l.find("\n\n\n                              GROUPE D ELEMENTS N0 :  1  ( ELEMENTS BIDIMENSIONNELS "
                     "D'EQUATIONS INTEGRALES )\n                            " +
                     std::string(82, '-') + "\n"),
              std::string::npos)
        << l;
    // Two elements, not three: the one of group 2 is left out of the count.
    EXPECT_NE(l.find("          Nombre d elements du groupe.......................=      2\n"
                     "          Type de modele de noyau lie aux elements .........=      1\n"),
              std::string::npos);
    EXPECT_NE(l.find("\n          CALCUL EN PROBLEME AXISYMETRIQUE\n"), std::string::npos);
    EXPECT_NE(l.find("\n               Numero du mode de decomposition en cosinus....=   3\n"), std::string::npos);
    EXPECT_NE(l.find("          * * ELASTICITE LINEAIRE ISOTROPE * *\n\n"
                     "               Masse volumique...........................(RO)= 0.10000E+01\n"
                     "               Module d YOUNG.........................(YOUNG)= 0.10000E+04\n"),
              std::string::npos);
    EXPECT_NE(l.find("(POISS)= 0.25\n"), std::string::npos);
    EXPECT_EQ(l.find("NUMEROTATION"), std::string::npos); // MEXE 1: no numbering
}

TEST_F(Family31Group, NumberingThreePerLine) {
    model(std::vector<std::string>(7, "FB3S    "));
    read("21 1 1.0\n", 2);
    const std::string l = listing();
    // The expected text of one element: its number on 7 characters, 5 blanks, then 6 characters
    // per node.
    const auto column = [&](int32_t e, int32_t nodes) {
        std::string s = fformat1("(I7)", e) + std::string(5, ' ');
        for (int32_t k = 1; k <= nodes; ++k) s += fformat1("(I6)", 10 * e + k);
        return s;
    };
    const std::string gap3(18, ' ');
    // Seven elements fill lines of 3, 3 and 1. The last line ends right after its nodes, with no
    // trailing gap.
    EXPECT_NE(l.find("\n    " + column(1, 3) + gap3 + column(2, 3) + gap3 + column(3, 3) + "\n    " + column(4, 3) +
                     gap3 + column(5, 3) + gap3 + column(6, 3) + "\n    " + column(7, 3) + "\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("   NUMERO             NUMEROTATION               NUMERO"), std::string::npos);

    // A 2-node element keeps the next column where a 3-node one puts it.
    model({"FB2S    ", "FB3S    "});
    read("21 1 1.0\n", 2);
    // Both layouts advance 48 characters: 7 + 5 + 12 + 24 for two nodes, 7 + 5 + 18 + 18 for
    // three.
    EXPECT_NE(listing().find("\n    " + column(1, 2) + std::string(24, ' ') + column(2, 3) + "\n"), std::string::npos);
}

struct StopCase {
    const char *name, *record, *listing, *errors;
};

TEST_F(Family31Group, RefusedGroups) {
    // Records with INAT 2 carry two more integers, the mode and the decomposition flag, before the
    // reals. Kernel types 21 and 11 are accepted with other problem kinds above, so there it is
    // the combination that is refused.
    const StopCase cases[] = {
        {"3D kernel", "17 1 1. 2. 3. 4. 5. 6. 7.\n", "Le modele numero  17               n est pas disponible", ""},
        {"3D elastostatics", "2 1 1. 2. 0.3\n", "Le modele numero   2", ""},
        {"type beyond the tables", "200 1 1.\n", "Le modele numero 200", ""},
        {"negative type", "-3 1 1.\n", "Le modele numero  -3", ""},
        {"axisymmetric Laplace", "21 2 0 1 1.\n", "pour le type de probleme INAT =  2",
         "VALEUR DE INAT NON PREVUE (PREL31)"},
        {"axisymmetric acoustics", "32 2 0 1 1. 2. 3. 4. 5.\n", "pour le type de probleme INAT =  2",
         "VALEUR DE INAT NON PREVUE (PREL31)"},
        {"axisymmetric elastodynamics", "11 2 0 1 1. 2. 0.3\n", "pour le type de probleme INAT =  2",
         "VALEUR DE INAT NON PREVUE (PREL31)"},
        {"anti-plane Laplace", "21 4 1.\n", "pour le type de probleme INAT =  4", "VALEUR DE INAT NON PREVUE (PREL31)"},
        {"problem kind beyond the titles", "1 5 1. 2. 0.3\n", "pour le type de probleme INAT =  5",
         "VALEUR DE INAT NON PREVUE (PREL31)"},
        {"decomposition flag 0 at MEXE 0", "1 2 3 0 1. 2. 0.3\n", "Le mode de decomposition doit etre egal a +1 ou -1",
         ""},
        {"negative mode", "1 2 -1 1 1. 2. 0.3\n", "VALEUR DE L'HARMONIQUE NON PREVUE , N = -1", ""},
    };
    for (const StopCase &k : cases) {
        model({"FB3S    "});
        const Stop s = stop_of([&] { read(k.record, 0); });
        expect_stop(s);
        EXPECT_NE(s.listing.find(k.listing), std::string::npos) << k.name << "\n" << s.listing;
        EXPECT_NE(s.errors.find(k.errors), std::string::npos) << k.name << "\n" << s.errors;
    }
}

TEST_F(Family31Group, UnreadableRecordGoesToTheReadErrorStop) {
    model({"FB3S    "});
    // The record ends after three integers, where type 1 with INAT 2 needs four and then three
    // reals. The error must end the run with status 1, leave code 1000 in the status file and name
    // the list being read in the listing.
    const int status = exit_status_of([&] { read("1 2 3\n", 0); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(status_file(), " 1000\n");
    EXPECT_NE(listing().find("KPROP(1..IK),(VPROP(1..NC)"), std::string::npos);
}

TEST_F(Family31Group, ZeroLengthElementRefusedWhenRead) {
    model({"FB3S    ", "FB3S    "});
    // Element 2's end nodes 21 and 22 at one point.
    model::vcorg(2 * 21 + 1) = model::vcorg(2 * 20 + 1);
    // Node n has its coordinates at 2 (n - 1) + 1 and + 2, so positions 43 and 44 of node 22 take
    // the values at 41 and 42 of node 21. Element 1 stays regular, which makes the number 2 in the
    // message significant.
    model::vcorg(2 * 21 + 2) = model::vcorg(2 * 20 + 2);
    const Stop s = stop_of([&] { read("21 1 1.0\n", 0); });
    expect_stop(s);
    EXPECT_NE(s.listing.find("ELEMENT DE LONGUEUR NULLE : NOEUDS EXTREMES CONFONDUS , ELEMENT =      2"),
              std::string::npos)
        << s.listing;
}

// An element whose node count is not its shape's: its blocks would be laid
// out for another element.
TEST_F(Family31Group, NodeCountOfAnotherShapeRefusedWhenRead) {
    struct Case {
        std::vector<std::string> types;
        std::vector<int32_t> counts;
        const char *listing;
    } cases[] = {{{"FB3S    ", "FB3S    "}, {3, 2}, "ELEMENT      2 DE TYPE FB3S   1 :  2 NOEUDS AU LIEU DE  3"},
                 {{"FB2S    "}, {3}, "ELEMENT      1 DE TYPE FB2S   1 :  3 NOEUDS AU LIEU DE  2"}};
    for (const Case &k : cases) {
        // Each shape gets the other's node count. The expected messages show the type name with
        // its degree digit already in place.
        model(k.types, k.counts);
        const Stop s = stop_of([&] { read("21 1 1.0\n", 0); });
        EXPECT_EQ(s.status, 1);
        EXPECT_NE(s.listing.find(k.listing), std::string::npos) << s.listing;
        EXPECT_NE(s.listing.find("NNEL"), std::string::npos) << s.listing;
    }
}

// A "3S" whose middle node lies a quarter of the chord from an end (the
// tangent at that end is zero) or beyond an end (the element folds back and
// its tangent vanishes inside): refused when read, and at the integration
// data from the element's coordinates.
TEST_F(Family31Group, VanishingTangentRefusedWhenRead) {
    const std::string text = "ELEMENT 3S DONT LA TANGENTE S ANNULE : NOEUD MILIEU AU QUART DE LA CORDE OU AU-DELA , "
                             "ELEMENT =      2\n     SOUS PROGRAMME ";
    // With the middle node at the fraction a of the chord, the tangent is proportional to x + 1/2
    // - 2 a x and vanishes at x = 1 / (4 a - 2). That gives x = -1 and 1, the ends, for 0.25 and
    // 0.75, and x = -0.25 and 0.25, inside the element, for -0.5 and 1.5.
    for (const double at : {0.25, 0.75, -0.5, 1.5}) {
        model({"FB3S    ", "FB3S    "});
        // Element 2: nodes 21 and 22 the ends, 23 the middle at `at` of the chord.
        for (int32_t c = 1; c <= 2; ++c)
            model::vcorg(2 * 22 + c) = (1 - at) * model::vcorg(2 * 20 + c) + at * model::vcorg(2 * 21 + c);
        const Stop s = stop_of([&] { read("21 1 1.0\n", 0); });
        expect_stop(s);
        EXPECT_NE(s.listing.find(text + "PREL31"), std::string::npos) << at << s.listing;
    }
    // Slightly off the quarter point: accepted.
    model({"FB3S    ", "FB3S    "});
    // At 0.26 the zero lies at x = 1 / (4 * 0.26 - 2), about -1.04, just outside the element, so
    // this read must return normally.
    for (int32_t c = 1; c <= 2; ++c)
        model::vcorg(2 * 22 + c) = 0.74 * model::vcorg(2 * 20 + c) + 0.26 * model::vcorg(2 * 21 + c);
    model::vcorg(2 * 22 + 2) += 0.001;
    read("21 1 1.0\n", 0);
    type = "FB3S   1";
    // The ends at 0 and 2 with the middle node at 0.5 put it exactly at a quarter of the chord.
    // elem31 must find this from vcore, independently of the coordinates that prel31 has just
    // accepted.
    const double x[6] = {0.0, 0.0, 2.0, 0.0, 0.5, 0.0};
    for (int32_t k = 1; k <= 6; ++k) vcore(k) = x[k - 1];
    const Stop s = stop_of([&] {
        ElementCall c = call(1, 3, 1);
        // The same element number as above, so that the shared message text also fits the stop in
        // elem31.
        c.ie = 2;
        elem31(c);
    });
    expect_stop(s);
    EXPECT_NE(s.listing.find(text + "ELEM31"), std::string::npos) << s.listing;
}

TEST_F(Family31Group, StopsOfTheElementRoutine) {
    struct Case {
        const char *name;
        std::string type;
        int32_t icod;
        const char *listing;
    };
    const Case cases[] = {
        {"ICOD 7", "FB3S   1", 7, "\n\n     VALEUR DE ICOD NON ENCORE PREVUE , ICOD =  7\n     SOUS PROGRAMME ELEM31\n"},
        {"ICOD 11", "FB3S   1", 11, "VALEUR DE ICOD NON ENCORE PREVUE , ICOD = 11"},
        {"shape 4S", "FB4S   1", 1, "\n\n\n               * * * MAUVAIS TYPE D ELEMENT (INTE31) * * *\n"},
        {"zero length", "FB3S   1", 1, "ELEMENT DE LONGUEUR NULLE : NOEUDS EXTREMES CONFONDUS , ELEMENT =      1"},
    };
    // The coincident ends are set up for all the cases, so the ICOD and shape cases must still
    // report their own message rather than the zero length.
    for (const Case &k : cases) {
        type = k.type;
        vcore.fill(0.0);
        vcore(5) = 1.0; // the middle node apart from the two coincident ends
        const Stop s = stop_of([&] {
            ElementCall c = call(k.icod, 3, 1);
            elem31(c);
        });
        expect_stop(s);
        EXPECT_NE(s.listing.find(k.listing), std::string::npos) << k.name << "\n" << s.listing;
    }
}

TEST_F(Family31Group, KernelPrintOfAnUnknownTypeStops) {
    // impnoy is called without the reader before it, so the kernel type reaches it unchecked and
    // its own refusal is what stops the run, with a text in the listing and another among the
    // errors.
    gkprop(1) = 5;
    const Stop s = stop_of([&] { impnoy(gkprop.view(), gvprop.view()); });
    expect_stop(s);
    EXPECT_NE(s.listing.find("\n\n               Le modele    5 n'est pas prevu : ERREUR PROBABLE\n"), std::string::npos);
    EXPECT_NE(s.errors.find(" ERREUR DE DONNEES ( IMPNOY )"), std::string::npos);
}

} // namespace
} // namespace voran::testing
