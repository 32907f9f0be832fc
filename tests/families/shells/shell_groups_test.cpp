// Group reader and result printer of family 5: what the records of standard,
// inactive and multilayer groups leave in KPROP, VPROP and the shared
// maxima, their refusals, and the tables of the stress options.
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class ShellGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    ShellGroups() : GroupWork(2) {}

    // Two elements of group 1; a triangle takes the first three of its
    // four node slots.  The default slot counts (700 reals in all).
    void mesh(const char *type) {
        codl.ndim = 3;
        elem.ncm = 200;
        elem.nprel = 500;
        gescoq = Gescoq{};
        cont = Cont{};
        pint = Pint{};
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, type);
        if (std::string(type).compare(0, 4, "COT3") == 0) {
            kpnte(2) = 4;
            kpnte(3) = 7;
        }
        esexe.mexe = 0;
    }
    void read() {
        GroupReaderCall c = reader_call(1);
        prel05(c);
    }
    void read15() {
        GroupReaderCall c = reader_call(1);
        prel15(c);
    }
    // A stop of the reader: its exit status and the status file.
    void expect_stop(const std::string &code, bool family15 = false) {
        EXPECT_EQ(exit_status_of([&] { family15 ? read15() : read(); }), 1);
        EXPECT_EQ(status_file(), code);
    }
};

TEST_F(ShellGroups, StandardGroupReadsItsMaterialAndNodalThicknesses) {
    mesh("COQ4    ");
    data("1 22 4\n2.5 30000.\n0.2 0.1 0.1\n0.12 0.12\nNEXT\n");
    read();
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 22);
    EXPECT_EQ(kprop(3), 4);
    EXPECT_EQ(vprop(1), 2.5);
    EXPECT_EQ(vprop(2), 30000.0);
    EXPECT_EQ(vprop(3), 0.2);
    EXPECT_EQ(vprop(4), -1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.1);
    EXPECT_EQ(vprop(elem.ncm + 4), 0.12);
    EXPECT_EQ(vprop(elem.ncm + 5), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(cont.ncomp, 24);
    EXPECT_EQ(cont.nsig, 96);
    EXPECT_EQ(pint.lpint, 468);
    EXPECT_EQ(gescoq.nnode, 0);
    EXPECT_EQ(listing(), "");
}

TEST_F(ShellGroups, CreepModelReadsTheInitialModulusToo) {
    mesh("COT3    ");
    data("3 11 3\n2.5 15000. 0.2 30000. 0.1 0.2 0.3\nNEXT\n");
    esexe.mexe = 1;
    read();
    EXPECT_EQ(kprop(1), 3);
    EXPECT_EQ(vprop(4), 30000.0);
    EXPECT_EQ(vprop(elem.ncm + 3), 0.3);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string out = listing();
    EXPECT_NE(out.find("LINEAR ELASTICITY WITH MODULUS REDUCTION (CREEP)"), std::string::npos) << out;
    EXPECT_NE(out.find("YOUNG's modulus after creep"), std::string::npos) << out;
    EXPECT_NE(out.find("Initial YOUNG's modulus"), std::string::npos) << out;
    EXPECT_NE(out.find("Thicknesses at nodes 1.00E-01 2.00E-01 3.00E-01"), std::string::npos) << out;
}

TEST_F(ShellGroups, InactiveGroupReadsNothing) {
    mesh("COQ4    ");
    kprop(elem.ncg - 1) = 0;
    data("NEXT\n");
    esexe.mexe = 1;
    read();
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 11);
    EXPECT_GE(kprop(3), 4);
    EXPECT_EQ(vprop(1), 0.0);
    EXPECT_EQ(vprop(3), 0.0);
    for (int32_t j = 1; j <= 8; ++j) EXPECT_EQ(vprop(elem.ncm + j), 1.0);
    EXPECT_EQ(vprop(elem.ncm + 9), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string out = listing();
    EXPECT_NE(out.find("(SHELL ELEMENTS)"), std::string::npos) << out;
    EXPECT_NE(out.find("INACTIVE GROUP"), std::string::npos) << out;
    EXPECT_EQ(out.find("MECHANICAL"), std::string::npos) << out;

    // An inactive group with fewer real slots than its eight thicknesses.
    mesh("COQ4    ");
    kprop(elem.ncg - 1) = 0;
    elem.nprel = 5;
    read();
    EXPECT_EQ(vprop(elem.ncm + 5), 1.0);
}

TEST_F(ShellGroups, MultilayerGroupPacksItsLawsAndLayers) {
    mesh("COT6    ");
    // 2 layers, 2 laws: law 1 elastic (3 values), law 2 of type 13 (6
    // values); layer 1 takes law 2, layer 2 law 1.
    data("2 21 6\n2 2\n1\n2.5 30000. 0.2\n13\n2.4 25000. 0.25 1. 2. 3.\n2 1\n0.05 0.15\n-0.05 0.05\nNEXT\n");
    esexe.mexe = 1;
    read();
    EXPECT_EQ(kprop(1), 2);
    EXPECT_EQ(kprop(2), 3);
    EXPECT_EQ(kprop(3), 21);
    EXPECT_EQ(kprop(4), 6);
    EXPECT_EQ(kprop(5), 2);
    EXPECT_EQ(kprop(6), 2);
    EXPECT_EQ(kprop(7), 1);
    EXPECT_EQ(kprop(8), 1);
    EXPECT_EQ(kprop(9), 13);
    EXPECT_EQ(kprop(10), 4);
    EXPECT_EQ(kprop(11), 2);
    EXPECT_EQ(kprop(12), 1);
    EXPECT_EQ(vprop(3), 0.2);
    EXPECT_EQ(vprop(4), 2.4);
    EXPECT_EQ(vprop(9), 3.0);
    EXPECT_EQ(vprop(10), -1.0);
    const int32_t ncm = elem.ncm;
    for (int32_t j = 1; j <= 6; ++j) {
        EXPECT_EQ(vprop(ncm + j), 0.05);
        EXPECT_EQ(vprop(ncm + 6 + j), 0.15);
    }
    EXPECT_EQ(vprop(ncm + 13), 0.05);
    EXPECT_EQ(vprop(ncm + 14), 0.15);
    EXPECT_EQ(vprop(ncm + 15), -0.05);
    EXPECT_EQ(vprop(ncm + 16), 0.05);
    EXPECT_EQ(next_data_line(), "NEXT");
    // A plastic law: the shared sizes of the plastic layout.
    EXPECT_EQ(gescoq.nonlinear, 1);
    EXPECT_EQ(gescoq.npg_layer, 12);
    EXPECT_EQ(gescoq.nnode, 6);
    EXPECT_EQ(gescoq.sizing, 12);
    EXPECT_EQ(cont.nsig, 12 * 2 * 6 + 24 * 6 + 1);
    EXPECT_EQ(rgdt.nnel, 6);
    const std::string out = listing();
    EXPECT_NE(out.find("(MULTILAYER SHELL ELEMENTS)"), std::string::npos) << out;
    EXPECT_NE(out.find("ELASTOPLASTIC BEHAVIOUR"), std::string::npos) << out;
}

// Each layer of a group with a plastic law also holds 24 values at each of
// its NNELG nodes (the global records of the results file), more than the
// plastic layout asks for beyond two layers.
TEST_F(ShellGroups, PlasticMultilayerGroupHoldsTheStressRecordsOfEveryLayer) {
    mesh("COQ4    ");
    data("2 24 4\n5 1\n11\n2.5 30000. 0.2 10.\n1 1 1 1 1\n0.1 0.1 0.1 0.1 0.1\n-0.2 -0.1 0 0.1 0.2\n");
    read();
    EXPECT_EQ(gescoq.nonlinear, 1);
    EXPECT_EQ(cont.nsig, 24 * 5 * 4);
}

TEST_F(ShellGroups, ElasticMultilayerGroupKeepsTheLinearLayout) {
    mesh("COQ4    ");
    data("2 11 4\n3 1\n1\n2.5 30000. 0.2\n1 1 1\n0.1 0.1 0.1\n0 0 0\n");
    read();
    EXPECT_EQ(gescoq.nonlinear, 0);
    EXPECT_EQ(gescoq.nnode, 4);
    // Each layer holds 8 points: the 4 in-plane points twice, at the two
    // points across it that the non-linear modules integrate.
    EXPECT_EQ(gescoq.sizing, 8);
    EXPECT_EQ(gescoq.npg_layer, 8);
    EXPECT_EQ(pint.npg_max, 24);
    EXPECT_EQ(cont.nsig, 24 * 3 * 4); // the larger of 12 NCOU w4 + 24 w4 + 1 and 24 NCOU w4
}

TEST_F(ShellGroups, RefusedGroupsStopWithTheirMessages) {
    struct Row {
        const char *what, *type, *records, *status;
        int32_t ncm, nprel;
    };
    const Row rows[] = {
        {"a model other than 1, 2 and 3", "COQ4    ", "4 11 4\n", "  504\n", 200, 500},
        {"model 74", "COQ4    ", "74 11 4\n1. 2. 3. 4.\n", "  504\n", 200, 500},
        {"a law type outside the table", "COQ4    ", "2 11 4\n1 1\n2\n", "  504\n", 200, 500},
        {"more slots than NCG", "COQ4    ", "2 11 4\n10 8\n", "  308\n", 200, 500},
        {"more law values than NCM", "COQ4    ", "2 11 4\n2 2\n48\n1 2 0.3 4 5 6 7 8 9 10 11 12\n48\n", "  309\n",
         20, 500},
        {"layers beyond NPREL", "COQ4    ", "2 11 4\n3 1\n1\n2.5 3. 0.2\n1 1 1\n", "  310\n", 200, 17},
        {"more thicknesses than NPREL", "COQ4    ", "1 11 4\n", "  310\n", 200, 3},
        {"fewer nodes than the elements'", "COQ4    ", "1 11 3\n", " 1001\n", 200, 500},
        {"a layer law outside 1 to NLOI", "COQ4    ", "2 11 4\n2 1\n1\n2.5 3. 0.2\n1 2\n", " 1001\n", 200, 500},
        {"no layer", "COQ4    ", "2 11 4\n0 0\n", " 1001\n", 200, 500},
        {"a negative layer count", "COQ4    ", "2 11 4\n-2 -3\n", " 1001\n", 200, 500},
        {"no law", "COQ4    ", "2 11 4\n2 0\n", " 1001\n", 200, 500},
        {"a layer of no thickness", "COQ4    ", "2 11 4\n2 1\n1\n2.5 3. 0.2\n1 1\n0.1 0.\n0 0\n", " 1001\n", 200, 500},
        {"a layer count one lower than the records", "COQ4    ", "2 11 4\n2 1\n1\n2.5 3. 0.2\n1 1 1\n", " 1001\n", 200,
         500},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        mesh(r.type);
        elem.ncm = r.ncm;
        elem.nprel = r.nprel;
        data(r.records);
        expect_stop(r.status);
    }
    EXPECT_NE(screen().find("GROUP NUMBER 1 , LAYER 2 ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("ILOI = 2 incorrect value"), std::string::npos) << screen();
    EXPECT_NE(screen().find("NNELG = 3 incorrect value"), std::string::npos) << screen();
    EXPECT_NE(screen().find("NCOU = -2 incorrect value"), std::string::npos) << screen();
    EXPECT_NE(screen().find("NLOI = 0 incorrect value"), std::string::npos) << screen();
    EXPECT_NE(screen().find("EP = 0.00000E+00 incorrect value"), std::string::npos) << screen();
    EXPECT_NE(screen().find("GROUP NUMBER 1 , LAYER 3 ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("NCOU = 2 incorrect value"), std::string::npos) << screen();
}

TEST_F(ShellGroups, MoreLawsThanLayersStopAtOnce) {
    mesh("COQ4    ");
    data("2 11 4\n2 3\n");
    EXPECT_EQ(exit_status_of([&] { read(); }), 1);
    EXPECT_NE(listing().find(std::string(45, ' ') + "NLOIS > NCOUCHES, CAS IMPOSSIBLE"), std::string::npos)
        << listing();
    // The screen names the group and the count (it said nothing).
    EXPECT_NE(screen().find("GROUP NUMBER 1"), std::string::npos) << screen();
    EXPECT_NE(screen().find("NLOI = 3 incorrect value"), std::string::npos) << screen();
}

TEST_F(ShellGroups, ReadErrorsNameTheRecord) {
    mesh("COQ4    ");
    data("1 11 4\n2.5 x\n");
    expect_stop(" 1000\n");
    EXPECT_NE(screen().find("param comportement (IMOD=1)"), std::string::npos) << screen();
}

// ------------------------------------------------------ family 15 groups

// Laws packed from real slot 1 (law 2 of type 13 in slots 4 to 9), the
// layers' laws, nodal thicknesses layer by layer, thicknesses and
// eccentricities; a law of type 13 makes the group non-linear.
TEST_F(ShellGroups, Family15GroupReadsItsLawsAndLayers) {
    mesh("CMQ4    ");
    esexe.mexe = 2;
    data("2 3 22 4 3 2\n1\n2.5 30000. 0.2\n13\n2.4 20000. 0.25 10. 20. 30.\n1 2 1\n"
         "0.1 0.2 0.3 0.4 1.1 1.2 1.3 1.4 2.1 2.2 2.3 2.4\n0.01 0.02 0.03\n-0.5 0. 0.5\nNEXT\n");
    read15();
    const std::vector<int32_t> head{2, 3, 22, 4, 3, 2, 1, 1, 13, 4, 1, 2, 1};
    for (size_t k = 0; k < head.size(); ++k) EXPECT_EQ(kprop(int32_t(k + 1)), head[k]) << k + 1;
    EXPECT_EQ(vprop(4), 2.4);
    EXPECT_EQ(vprop(9), 30.0);
    EXPECT_EQ(vprop(elem.ncm + 5), 1.1);
    EXPECT_EQ(vprop(elem.ncm + 12), 2.4);
    EXPECT_EQ(vprop(elem.ncm + 13), 0.01);
    EXPECT_EQ(vprop(elem.ncm + 18), 0.5);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(gescoq.nonlinear, 1);
    EXPECT_EQ(gescoq.nnode, 4);
    EXPECT_EQ(gescoq.npg_layer, 8);
    EXPECT_EQ(pint.npg_max, 24);
    EXPECT_EQ(cont.ncomp, 6);
    EXPECT_EQ(cont.nsig, 24 * 3 * 4);
    EXPECT_EQ(pint.lpint, 468);
    const std::string out = listing();
    EXPECT_NE(out.find("\n" + std::string(45, ' ') + "* * ELASTICITE LINEAIRE * *\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(25, ' ') + "GROUPE :  1" + std::string(47, ' ') + "(ELEMENTS DE COQUE MULTICOUCHES)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("NOMBRE TOTAL DE COUCHES.......................(NCOU)=    3"), std::string::npos) << out;
    EXPECT_NE(out.find("* * ELASTOPLASTICITE EN PETITES DEFORMATIONS * *"), std::string::npos) << out;
    EXPECT_NE(out.find("Epaisseurs aux noeuds des elements..............= 0.11000E+01 0.12000E+01 0.13000E+01 "
                       "0.14000E+01"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("excentricite de cette couche....................=-0.50000E+00"), std::string::npos) << out;
    EXPECT_NE(out.find("NUMEROTATION DES ELEMENTS DU GROUPE"), std::string::npos) << out;
    EXPECT_NE(out.find("\n          1        1      2      3      4" + std::string(30, ' ') + std::string(10, ' ') +
                       "      2        5      6      7      8"),
              std::string::npos)
        << out;
}

// IMOD 2 with laws of type 1 only is linear: CMT6 elements of 2 layers and
// NNMX 6 size cont word 1 to the larger of 12x2x6 + 24x6 + 1 and 24x2x6.
TEST_F(ShellGroups, Family15LinearGroupSizes) {
    mesh("CMT6    ");
    data("2 3 21 6 2 1\n1\n2.5 30000. 0.2\n1 1\n0.1 0.1 0.1 0.1 0.1 0.1 0.2 0.2 0.2 0.2 0.2 0.2\n0.1 0.2\n0 0\n");
    read15();
    EXPECT_EQ(gescoq.nonlinear, 0);
    EXPECT_EQ(gescoq.sizing, 12);
    EXPECT_EQ(gescoq.npg_layer, 12);
    EXPECT_EQ(gescoq.nnode, 6);
    EXPECT_EQ(pint.npg_max, 24);
    EXPECT_EQ(cont.ncomp, 24);
    EXPECT_EQ(cont.nsig, 289);
    EXPECT_EQ(listing(), "\n" + std::string(45, ' ') + "* * ELASTICITE LINEAIRE * *\n");
}

TEST_F(ShellGroups, Family15RefusedGroupsStop) {
    struct Row {
        const char *what, *records, *status;
        int32_t ncg;
    };
    const Row rows[] = {
        {"a model without a meaning here", "5 3 22 4 1 1\n", " 9999\n", 50},
        {"an orthotropic law", "2 3 22 4 1 1\n2\n", " 9999\n", 50},
        {"fewer node slots than the elements'", "2 3 22 3 1 1\n", " 1001\n", 50},
        {"a layer law outside 1 to NLOI", "2 3 22 4 2 1\n1\n2.5 3. 0.2\n1 2\n", " 1001\n", 50},
        {"no layer", "2 3 22 4 0 0\n", " 1001\n", 50},
        {"problem kind 2", "2 2 22 4 1 1\n", " 1001\n", 50},
        {"more slots than NCG", "2 3 22 4 10 8\n", "  308\n", 50},
        {"a negative nodal thickness", "2 3 22 4 1 1\n1\n2.5 3. 0.2\n1\n0.1 0.1 -0.1 0.1\n", " 1001\n", 50},
        {"a layer count one lower than the records", "2 3 22 4 1 1\n1\n2.5 3. 0.2\n1 1\n", " 1001\n", 50},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        mesh("CMQ4    ");
        elem.ncg = r.ncg;
        data(r.records);
        expect_stop(r.status, true);
    }
    EXPECT_NE(screen().find("**** Le modele materiel numero   5 n'est pas ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("**** Le modele materiel numero   2 n'est pas ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("GROUP NUMBER 1 , LAYER 2 ****"), std::string::npos) << screen();

    mesh("CMQ4    ");
    data("2 3 22 4 1 2\n");
    EXPECT_EQ(exit_status_of([&] { read15(); }), 1);
    EXPECT_NE(listing().find(std::string(45, ' ') + "NLOIS>NCOUCHES,CAS IMPOSSIBLE"), std::string::npos) << listing();

    // A concrete law whose criterion has no integration scheme.
    mesh("CMQ4    ");
    data("106 3 22 4 1 1\n106 39 0 0\n");
    EXPECT_EQ(exit_status_of([&] { read15(); }), 1);
    EXPECT_NE(screen().find("LE SCHEMA N EST PAS DEFINI POUR CE CRITERE"), std::string::npos) << screen();

    // A concrete law whose damaged modulus may vanish (Eult = 0).
    mesh("CMQ4    ");
    data("106 3 22 4 1 1\n106 11 0 61\n2.4 30000. 0.2 5. 0. 1e3\n");
    expect_stop(" 1001\n", true);
    EXPECT_NE(screen().find("EULT = 0.00000E+00"), std::string::npos) << screen();
}

// Model 106: laws without sub-laws take their three elastic constants each
// (NCT = 3, the second law from real slot 4), five integer slots a law,
// then the layers' laws, thicknesses and eccentricities; the laws and the
// layer assignment printed.
TEST_F(ShellGroups, Family15ConcreteGroupReadsItsLaws) {
    mesh("CMQ4    ");
    esexe.mexe = 1;
    data("106 3 22 4 2 2\n106 0 0 0\n2.4 30000. 0.2\n106 0 0 0\n2.5 20000. 0.25\n2 1\n"
         "0.1 0.1 0.1 0.1 0.2 0.2 0.2 0.2\n0.1 0.2\n-0.05 0.1\nNEXT\n");
    read15();
    const std::vector<int32_t> head{106, 3, 22, 4, 2, 2, 106, 0, 0, 0, 1, 106, 0, 0, 0, 4, 2, 1};
    for (size_t k = 0; k < head.size(); ++k) EXPECT_EQ(kprop(int32_t(k + 1)), head[k]) << k + 1;
    const std::vector<double> laws{2.4, 30000.0, 0.2, 2.5, 20000.0, 0.25};
    for (size_t k = 0; k < laws.size(); ++k) EXPECT_EQ(vprop(int32_t(k + 1)), laws[k]) << k + 1;
    EXPECT_EQ(vprop(elem.ncm + 5), 0.2);
    EXPECT_EQ(vprop(elem.ncm + 10), 0.2);
    EXPECT_EQ(vprop(elem.ncm + 11), -0.05);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(gescoq.nonlinear, 1);
    const std::string out = listing();
    for (const std::string &line :
         {std::string(10, ' ') + "* * BETON EN DYNAMIQUE * *\n",
          std::string(25, ' ') + "Caracteristiques Elastiques\n",
          std::string(15, ' ') + "Module d YOUNG.........................(YOUNG)= 3.00000E+04\n",
          std::string(15, ' ') + "Coefficient de POISSON.................(POISS)= 2.50000E-01\n",
          std::string(5, ' ') + "AFFECTATION DES LOIS POUR CHAQUE COUCHE DE LA COQUE\n",
          std::string(15, ' ') + "Couche numero 1.......Loi correspondante numero 2\n",
          std::string(15, ' ') + "Couche numero 2.......Loi correspondante numero 1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    // Three layers of eight node slots need 3 x 8 + 6 = 30 geometric words.
    mesh("CMQ4    ");
    elem.nprel = 29;
    data("106 3 22 8 3 1\n106 0 0 0\n2.4 30000. 0.2\n1 1 1\n");
    expect_stop("  310\n", true);
}

// A law with every sub-law: von Mises 11 (one value), viscosity 51 (its
// moduli converted), damage 62, NCT = 10; the sub-laws printed with their
// own headings.
TEST_F(ShellGroups, Family15ConcreteLawWithItsSubLaws) {
    mesh("CMQ4    ");
    esexe.mexe = 1;
    data("106 3 22 4 1 1\n106 11 51 62\n2.4 30000. 0.2 5. 2e4 4e4 0.1 3. 5e3 40.\n1\n"
         "0.1 0.1 0.1 0.1\n0.1\n0.\nNEXT\n");
    read15();
    const std::vector<int32_t> head{106, 3, 22, 4, 1, 1, 106, 11, 51, 62, 1, 1};
    for (size_t k = 0; k < head.size(); ++k) EXPECT_EQ(kprop(int32_t(k + 1)), head[k]) << k + 1;
    const std::vector<double> laws{2.4, 30000.0, 0.2, 5.0, 4e4, 2e6, 0.1, 3.0, 5e3, 40.0};
    for (size_t k = 0; k < laws.size(); ++k) EXPECT_DOUBLE_EQ(vprop(int32_t(k + 1)), laws[k]) << k + 1;
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string out = listing();
    for (const std::string &line :
         {std::string(25, ' ') + "MODELE BETON AVEC ECROUISSAGE VISQUEUX\n",
          std::string(15, ' ') + "Viscosite (Eta).................................= 0.20000E+07\n",
          std::string(20, ' ') + "LOI D'ENDOMMAGEMENT EXPONENTIEL" + std::string(25, ' ') + "( si Trace(Ep) > 0 )",
          std::string(15, ' ') + "Coefficient de l exponentielle (Kappa).........= 0.40000E+02\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// The viscous sub-law 51: its first two parameters p1 < p2 become
// 1 / (1/p1 - 1/p2) and 50 times that; equal values stop; another viscous
// law is left alone.
TEST_F(ShellGroups, ViscousParametersOfTheConcreteLaws) {
    FArray<double> v(12);
    v.fill(0.0);
    v(6) = 1.0; // NCPRO 2, NP 1: the first viscous parameters in words 6 and 7
    v(7) = 2.0;
    parvs15(v.view(), 52, 1, 2);
    EXPECT_EQ(v(6), 1.0);
    parvs15(v.view(), 51, 1, 2);
    EXPECT_EQ(v(6), 2.0);
    EXPECT_EQ(v(7), 100.0);
    v(6) = v(7) = 3.0;
    EXPECT_EQ(exit_status_of([&] { parvs15(v.view(), 51, 1, 2); }), 1);
    EXPECT_NE(screen().find("-Erreur de donnees viscosite le module dynamique est trop faible"), std::string::npos)
        << screen();
}

// ------------------------------------------------------------- printer

class ShellPrinter : public ShellGroups {
  protected:
    FArray<double> vsig;
    FArray<int32_t> kimrc;

    // Elements 1 and 2 of group 1 (type `type` of nnel nodes), element 3
    // of group 2; value v of element e is 1000 e + v.
    void results(const char *type, int32_t nnel, int32_t imp) {
        elem.nelt = 3;
        elem.ncg = 50;
        knte.allocate(3 * nnel);
        kpnte.allocate(4);
        kpgre.allocate(3);
        ktype.allocate(3);
        kimrc.allocate(3);
        for (int32_t i = 1; i <= 3 * nnel; ++i) knte(i) = 100 + i;
        for (int32_t e = 1; e <= 4; ++e) kpnte(e) = (e - 1) * nnel + 1;
        kpgre(1) = kpgre(2) = 1;
        kpgre(3) = 2;
        for (int32_t e = 1; e <= 3; ++e) {
            ktype(e) = type;
            kimrc(e) = 1;
        }
        cont.nsig = 24 * nnel;
        vsig.allocate(3 * cont.nsig);
        for (int32_t e = 1; e <= 3; ++e)
            for (int32_t v = 1; v <= cont.nsig; ++v) vsig((e - 1) * cont.nsig + v) = 1000.0 * e + v;
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = imp;
        esexe.mexe = 1;
    }
    std::string print() {
        PrinterCall c = printer_call(1, vsig, kimrc);
        impr05(c);
        return listing();
    }
};

TEST_F(ShellPrinter, CentreStresses) {
    results("COQ4    ", 4, 11);
    kimrc(2) = 0;
    const std::string out = print();
    EXPECT_NE(out.find("               STRESS VALUES AT THE ELEMENT CENTRES\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    ELEMENT    SIGMA XX    SIGMA YY    SIGMA XY       SIGMA YZ    SIGMA XZ       SIGMA XX    "
                       "SIGMA YY    SIGMA XY\n    ------- \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("UPPER FACE"), std::string::npos);
    EXPECT_NE(out.find("LOWER FACE"), std::string::npos);
    EXPECT_NE(out.find("\n           1    1.0010E+03  1.0020E+03  1.0030E+03     1.0040E+03  1.0050E+03     1.0060E+03  "
                       "1.0070E+03  1.0080E+03\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("\n           2 "), std::string::npos) << "element 2 is not selected";
    EXPECT_EQ(out.find("\n           3 "), std::string::npos) << "element 3 is of group 2";
}

TEST_F(ShellPrinter, CentrePrincipalStresses) {
    results("COT3    ", 3, 13);
    const std::string out = print();
    EXPECT_NE(out.find("PRINCIPAL STRESS VALUES AT THE ELEMENT CENTRES"), std::string::npos) << out;
    EXPECT_NE(out.find("    ELEMENT     SIGMA 1     SIGMA 2    ANG           SIGMA YZ    SIGMA XZ         SIGMA 1     "
                       "SIGMA 2    ANG   \n"),
              std::string::npos)
        << out;
    // The angles in F7.2, after the stresses without a blank.
    EXPECT_NE(out.find("\n           2    2.0010E+03  2.0020E+032003.00        2.0040E+03  2.0050E+03       2.0060E+03  "
                       "2.0070E+032008.00\n"),
              std::string::npos)
        << out;
}

TEST_F(ShellPrinter, CentreStressesThenGeneralisedStresses) {
    results("COQ4    ", 4, 14);
    const std::string out = print();
    const auto second = out.find("GENERALISED FORCE VALUES AT THE ELEMENT CENTRES");
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(out.find("STRESS VALUES AT THE ELEMENT CENTRES"), second);
    EXPECT_NE(out.find("    ELEMENT       NXX         NYY         NXY            NYZ         NXZ            MXX         "
                       "MYY         MXY\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n           1    1.0090E+03  1.0100E+03  1.0110E+03     1.0120E+03  1.0130E+03     1.0140E+03  "
                       "1.0150E+03  1.0160E+03\n",
                       second),
              std::string::npos)
        << out;
}

TEST_F(ShellPrinter, NodalGeneralisedStresses) {
    results("COQ4    ", 4, 22);
    const std::string out = print();
    EXPECT_NE(out.find("GENERALISED FORCE VALUES AT THE ELEMENT NODES"), std::string::npos) << out;
    EXPECT_NE(out.find("   ELEMENT   NODE        NXX         NYY         NXY         NYZ       NXZ         MXX         "
                       "MYY         MXY\n   ------- \n"),
              std::string::npos)
        << out;
    // Node 3 of element 2 (its node 107): values 17 to 24.
    EXPECT_NE(out.find("\n          2      107     2.0170E+03  2.0180E+03  2.0190E+03   2.02E+03  2.02E+03   2.0220E+03  "
                       "2.0230E+03  2.0240E+03\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("UPPER FACE"), std::string::npos);
}

// IMP 24 on 8-node elements: 8 lines per element in each table, 16 values
// per node.
TEST_F(ShellPrinter, NodalStressesAndGeneralisedStressesOfEightNodeShells) {
    results("COQ8    ", 8, 24);
    const std::string out = print();
    const auto second = out.find("GENERALISED FORCE VALUES AT THE ELEMENT NODES");
    ASSERT_NE(second, std::string::npos) << out;
    int first_lines = 0, second_lines = 0;
    for (size_t p = out.find("\n          1    "); p != std::string::npos; p = out.find("\n          1    ", p + 1))
        ++(p < second ? first_lines : second_lines);
    EXPECT_EQ(first_lines, 8);
    EXPECT_EQ(second_lines, 8);
    // Node 8 of element 1 (node 108): stresses from value 113, forces from 121.
    EXPECT_NE(out.find("\n          1      108     1.1130E+03"), std::string::npos) << out;
    EXPECT_NE(out.find("\n          1      108     1.1210E+03", second), std::string::npos) << out;
}

// A linear multilayer group prints every layer, its values C div NCOU
// apart; the plastic layout the first and the last layer's global stresses
// at the nodes and the generalised forces.  Family 5 takes its texts from
// the vocabulary, family 15 its French literals.
TEST_F(ShellPrinter, MultilayerLayouts) {
    struct Row {
        const char *type, *layer_title;
        bool family15;
    };
    for (const Row &r : {Row{"COQ4    ", "LAYER number", false}, Row{"CMQ4    ", "COUCHE NUMERO:", true}}) {
        SCOPED_TRACE(r.type);
        results(r.type, 4, 21);
        kprop(1) = 2;
        kprop(3) = 21;
        kprop(5) = 3;
        cont.nsig = 100; // layers 33 values apart, value 100 of no layer
        vsig.allocate(3 * cont.nsig);
        for (int32_t e = 1; e <= 3; ++e)
            for (int32_t v = 1; v <= cont.nsig; ++v) vsig((e - 1) * cont.nsig + v) = 1000.0 * e + v;
        auto run_printer = [&] {
            PrinterCall c = printer_call(1, vsig, kimrc);
            if (r.family15)
                impr15(c);
            else
                impr05(c);
            return listing();
        };
        gescoq.nonlinear = 0;
        std::string out = run_printer();
        int layers = 0;
        for (size_t p = out.find(r.layer_title); p != std::string::npos; p = out.find(r.layer_title, p + 1)) ++layers;
        EXPECT_EQ(layers, 3) << out;
        // Layer 2, element 1, node 2 (node 102): values 33 + 8 + 1 on.
        const std::string node2 =
            r.family15 ? "\n           1      102   0.1042E+04" : "\n          1      102     1.0420E+03";
        EXPECT_NE(out.find(node2), std::string::npos) << out;

        // The plastic layout: layers 1 and 3, 24 values a node.
        gescoq.nonlinear = 1;
        out = run_printer().substr(out.size());
        layers = 0;
        for (size_t p = out.find(r.layer_title); p != std::string::npos; p = out.find(r.layer_title, p + 1)) ++layers;
        EXPECT_EQ(layers, 2) << out;
        EXPECT_EQ(out.find(std::string(r.layer_title) + (r.family15 ? "  2" : " 2\n")), std::string::npos) << out;
        // Node 2 of element 1: the last layer's values 24 + 7 on, then the
        // forces 24 + 13 on.
        const std::string last =
            r.family15 ? "\n           1      102   0.1031E+04" : "\n            1      102        1.0310E+03";
        const std::string forces =
            r.family15 ? "\n           1      102   0.1037E+04" : "\n            1      102        1.0370E+03";
        EXPECT_NE(out.find(last), std::string::npos) << out;
        EXPECT_NE(out.find(forces), std::string::npos) << out;
    }
}

// IMP 24 on CMQ4: 16 values a node, the generalised stresses 8 further on.
TEST_F(ShellPrinter, Family15NodalStressesAndForces) {
    results("CMQ4    ", 4, 24);
    kprop(1) = 2;
    kprop(3) = 24;
    kprop(5) = 1;
    PrinterCall c = printer_call(1, vsig, kimrc);
    impr15(c);
    const std::string out = listing();
    const auto second = out.find("VALEUR DES CONTRAINTES GENERALISEES");
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.find("\n           1      102   0.1017E+04"), std::string::npos) << out;
    EXPECT_LT(out.find("\n           1      102   0.1017E+04"), second) << out;
    EXPECT_NE(out.find("\n           1      102   0.1025E+04", second), std::string::npos) << out;
    EXPECT_NE(out.find("  ELEMENT  NOEUD     SIGMA XX   SIGMA YY   SIGMA XY"), std::string::npos) << out;
}

} // namespace
} // namespace voran
