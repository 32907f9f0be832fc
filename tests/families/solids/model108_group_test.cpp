// Groups of material model 108 (probabilistic concrete) in family 1: the
// reals its record holds for each variant and strength law, the thickness
// record of plane stress, the printout, and the records it refuses.
#include "families/solids/solid_groups.hpp"
#include "fe/family_routines.hpp"

#include "laws/concrete/probabilistic_concrete.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

class Model108Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Model108Groups() : GroupWork(2) {}

    // Two MBT6 elements of group 1, the data file holding `records` then a
    // line NEXT; the exit status of the reading (-1 when it returns).
    int read(const std::string &records, int32_t mexe = 1) {
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, "MBT6    ");
        esexe.mexe = mexe;
        data(records + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { prel01(c); });
    }
};

struct Layout {
    const char *record;
    int32_t nct;
    int32_t first_coupling; // 0: none
};

class Model108Layouts : public Model108Groups, public ::testing::WithParamInterface<Layout> {};

// Reals 1 to NCT are the record's, 10 k but Poisson's ratio 0.3 in the
// third (continued over lines as needed), nothing
// is read past them, and the coupling values start where the strength law
// puts them.
TEST_P(Model108Layouts, NctAndCouplingPlace) {
    const Layout &l = GetParam();
    ASSERT_EQ(read(l.record), -1) << screen();
    EXPECT_EQ(kprop(1), 108);
    EXPECT_EQ(nct108(kprop.view()), l.nct);
    for (int32_t k = 1; k <= l.nct; ++k) EXPECT_EQ(vprop(k), k == 3 ? 0.3 : 10.0 * k) << k;
    EXPECT_EQ(vprop(l.nct + 1), -1.0);
    if (l.first_coupling > 0) {
        EXPECT_EQ(coupling_start108(kprop.view()), l.first_coupling);
        EXPECT_EQ(coupling108(kprop.view(), vprop.view(), 1), 10.0 * l.first_coupling);
    }
    if (kprop(5) == 2) {
        EXPECT_EQ(alp0_108(kprop.view(), vprop.view()), 10.0 * (l.first_coupling + 2));
    }
    EXPECT_EQ(next_data_line(), "NEXT");
}

INSTANTIATE_TEST_SUITE_P(
    Variants, Model108Layouts,
    ::testing::Values(Layout{"108 1 1 0 1 10 20 0.3 40 50 60", 6, 0},
                      Layout{"108 1 1 2 2 10 20 0.3 40 50 60 70 80\n90 100 110", 11, 9},
                      Layout{"108 1 0 1 2 10 20 0.3 40 50 60 70 80 90", 9, 7},
                      Layout{"108 1 1 2 3 10 20 0.3 40 50 60 70 80 90 100", 10, 9},
                      Layout{"108 1 1 0 7 10 20 0.3 40 50 60", 6, 0}));

// Plane stress: the thickness is the next record and lands in VPROP(NCM+1);
// the printout gives the probabilistic title, the six values, the thickness
// and the coupling values of variant 2 (the label line of ALP0 first).
TEST_F(Model108Groups, PlaneStressThicknessAndPrintout) {
    ASSERT_EQ(read("108 3 1 2 2 2.4 33000. 0.2 0.02 40. 0.5 3.5 0.35 1e-5 2e-4 0.3\n0.2"), -1) << screen();
    EXPECT_EQ(vprop(elem.ncm + 1), 0.2);
    EXPECT_EQ(vprop(12), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    const char *lines[] = {
        "          * * COUPLAGE DEVO - PROB * *\n      \n      \n",
        "               Module d YOUNG Val. Moy. ..............(YOUNG)= 0.33000E+05\n",
        "               Coefficient de POISSON.................(POISS)= 0.20000E+00\n"
        "               Masse volumique...........................(PV)= 0.24000E+01\n"
        "               Diametre du Grain.......................(DIAM)= 0.20000E-01\n"
        "               Resistance a la Compression.............(RECO)= 0.40000E+02\n"
        "               Coefficient Multiplicatif pour Rt.......(COMU)= 0.50000E+00\n"
        "               Resistance a la Traction Moyenne........(RTM )= 0.35000E+01\n"
        "               Ecart Type  pour Rt....................(ECART)= 0.35000E+00\n"
        "               Epaisseur.................................(EP)= 2.00000E-01\n      \n"
        "               Coefficient Thermique....................(CoTh)= 0.10000E-04\n"
        "               Coefficient Chimique.....................(CoCh)= 0.20000E-03\n"
        "               Seuil a partir du quel le materiau a une Rt.....\n"
        "               .........................................(ALP0)= 0.30000E+00\n"};
    for (const char *line : lines) EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
    EXPECT_NE(l.find("PROBABILISTIC"), std::string::npos) << l;
}

// Variant 1 prints its heading and nothing after COMU (plane strain);
// variant 3 its two coefficients then a blank line; variant 7 no heading.
TEST_F(Model108Groups, VariantHeadings) {
    ASSERT_EQ(read("108 1 1 0 1 2.4 33000. 0.2 0.02 40. 0.5"), -1);
    std::string l = listing();
    EXPECT_NE(l.find("          * * ELASTICITE LINEAIRE - ELEMENTS PROBABILISTES * *\n      \n      \n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("(COMU)= 0.50000E+00\n"), std::string::npos);
    EXPECT_EQ(l.find("Coefficient Thermique"), std::string::npos);
    EXPECT_EQ(l.find("Epaisseur"), std::string::npos);

    ASSERT_EQ(read("108 1 1 0 3 2.4 33000. 0.2 0.02 40. 0.5 7. 8."), -1);
    l = listing();
    EXPECT_NE(l.find("          * * COUPLAGE HEXO - PROB * *\n"), std::string::npos) << l;
    EXPECT_NE(l.find("               Coefficient xxxxxxxxx....................(xxxx)= 0.70000E+01\n"
                     "               Coefficient xxxxxxxxx....................(xxxx)= 0.80000E+01\n      \n"),
              std::string::npos)
        << l;

    const std::size_t before = listing().size();
    ASSERT_EQ(read("108 1 1 0 7 2.4 33000. 0.2 0.02 40. 0.5"), -1);
    l = listing().substr(before);
    EXPECT_EQ(l.find("* * "), std::string::npos) << l;
    EXPECT_NE(l.find("(YOUNG)= 0.33000E+05"), std::string::npos) << l;
}

// NCT above 20 (no variant of the table reaches it): two blank lines, the
// message line and a plain stop without text.
TEST_F(Model108Groups, NctAbove20StopsWithTheListingMessage) {
    EXPECT_EQ(exit_status_of([] { check_nct108(20); }), -1);
    EXPECT_EQ(exit_status_of([] { check_nct108(21); }), 1);
    EXPECT_NE(listing().find("-Nombre de Caracteristique Total depasse le maximum Autorise !!\n"), std::string::npos)
        << listing();
    EXPECT_EQ(status_file(), " 9999\n");
    EXPECT_EQ(errors(), "");
}

// A variant outside the coupling table is refused before it indexes it.
TEST_F(Model108Groups, VariantOutsideTheTableIsRefused) {
    for (const char *variant : {"0", "11", "-2"}) {
        EXPECT_EQ(read(std::string("108 1 1 0 ") + variant + " 2.4 33000. 0.2 0.02 40. 0.5"), 1) << variant;
        EXPECT_EQ(status_file(), " 1001\n") << variant;
        EXPECT_NE(screen().find("LEC108"), std::string::npos) << screen();
    }
}

TEST_F(Model108Groups, RecordBeyondTheGroupSlotsIsRefused) {
    const int32_t ncm = elem.ncm, nprel = elem.nprel;
    elem.ncm = 8;
    EXPECT_EQ(read("108 1 1 2 2 2.4 33000. 0.2 0.02 40. 0.5 3.5 0.35 1. 2. 3."), 1);
    EXPECT_EQ(status_file(), "  309\n");
    elem.ncm = ncm;
    elem.nprel = 0;
    EXPECT_EQ(read("108 3 1 0 1 2.4 33000. 0.2 0.02 40. 0.5\n0.2"), 1);
    EXPECT_EQ(status_file(), "  310\n");
    elem.nprel = nprel;
}

// A record cut short ends in the read-error stop with the record's label.
TEST_F(Model108Groups, EndOfFileInTheRealsStopsThroughArrlec) {
    codl.ndim = 2;
    kprop.fill(0);
    two_elements(1, "MBT6    ");
    esexe.mexe = 0;
    data("108 1 1 2 1 2.4 33000. 0.2\n");
    GroupReaderCall c = reader_call(1);
    EXPECT_EQ(exit_status_of([&] { prel01(c); }), 1);
    EXPECT_EQ(status_file(), " 1000\n");
    EXPECT_NE(listing().find("KPROP(1..5),VPROP(1..NCT)"), std::string::npos) << listing();
}

} // namespace
} // namespace voran
