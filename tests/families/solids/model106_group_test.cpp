// Groups of material model 106 (concrete under impact) in the solid
// families: what the record leaves in KPROP and VPROP (the counts of its
// pieces, the converted viscosity moduli, the thickness), what it consumes
// of the data file, the printout with the converted criterion, and the
// refusals of the reader.
#include "families/solids/solid_groups.hpp"
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

class Model106Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Model106Groups() : GroupWork(2) {}

    // Two elements of group 1 of family 1 (MBQ4) or 2 (MTH8), the data file
    // holding `records` then a line NEXT; the exit status of the reading
    // (-1 when the reader returns).  KPROP(2) starts at 77 in 3D.
    int read(int32_t family, const std::string &records, int32_t mexe = 0) {
        codl.ndim = family + 1;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, family == 1 ? "MBQ4    " : "MTH8    ");
        kprop(2) = 77;
        esexe.mexe = mexe;
        data(records + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { family == 1 ? prel01(c) : prel02(c); });
    }
};

// Criterion 11 alone: NCT 4, one line is enough.
TEST_F(Model106Groups, PlaneStrainVonMisesOnOneLine) {
    ASSERT_EQ(read(1, "106 1 11 0 0 2.4 3e4 0.2 5."), -1);
    const int32_t want[] = {106, 1, 11, 0, 0};
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(kprop(k), want[k - 1]) << k;
    EXPECT_EQ(vprop(4), 5.0);
    EXPECT_EQ(vprop(5), -1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(listing().find("BETON EN DYNAMIQUE"), std::string::npos) << "printing off";
}

// 48 + 51 + 62: NCT 18, viscosity at 13..16 (converted), damage at 17..18;
// the reals run over several lines; a 3D group reads no INAT and keeps
// KPROP(2).
TEST_F(Model106Groups, SolidWithEveryPieceOverSeveralLines) {
    ASSERT_EQ(read(2, "106 48 51 62\n2.4 3e4 0.2\n30 3 34.5 0 0 0 0.3 1 150\n2e4 4e4 0.1 3\n5e3 40"), -1)
        << screen() << listing();
    EXPECT_EQ(kprop(1), 106);
    EXPECT_EQ(kprop(2), 77);
    EXPECT_EQ(kprop(3), 48);
    EXPECT_EQ(kprop(4), 51);
    EXPECT_EQ(kprop(5), 62);
    EXPECT_DOUBLE_EQ(vprop(13), 4e4);
    EXPECT_DOUBLE_EQ(vprop(14), 2e6);
    EXPECT_EQ(vprop(15), 0.1);
    EXPECT_EQ(vprop(16), 3.0);
    EXPECT_EQ(vprop(17), 5e3);
    EXPECT_EQ(vprop(18), 40.0);
    EXPECT_EQ(vprop(19), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    // Criterion 48 is printed (and converted) with printing off; MEXE comes
    // back to the group reader's value.
    EXPECT_NE(listing().find("* * BETON EN DYNAMIQUE * *"), std::string::npos) << listing();
    EXPECT_EQ(esexe.mexe, 0);
}

// Plane stress reads the thickness; criterion 47 is converted by its printer.
TEST_F(Model106Groups, PlaneStressWillamWarnkePrintsTheConvertedBlock) {
    ASSERT_EQ(read(1, "106 3 47 51 61 2.4 3e4 0.2 30 3 34.5 0 0 0 2e4 4e4 0.1 3 5e3 40\n0.25"), -1)
        << screen() << listing();
    EXPECT_EQ(vprop(elem.ncm + 1), 0.25);
    EXPECT_NEAR(vprop(4), 1.303694, 1e-6);
    EXPECT_NEAR(vprop(5), 0.757772, 1e-6);
    EXPECT_NEAR(vprop(6), 3.285714, 1e-6);
    EXPECT_DOUBLE_EQ(vprop(10), 4e4);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    for (const char *line : {"          * * BETON EN DYNAMIQUE * *\n\n\n                         Caracteristiques "
                             "Elastiques\n\n\n\n\n"
                             "               Masse volumique...........................(PV)= 2.40000E+00\n"
                             "               Module d YOUNG.........................(YOUNG)= 3.00000E+04\n"
                             "               Coefficient de POISSON.................(POISS)= 2.00000E-01\n\n",
                             "               Rigidite  (Kappa)...............................= 0.40000E+05\n"
                             "               Viscosite (Eta).................................= 0.20000E+07\n",
                             "                    LOI D'ENDOMMAGEMENT EXPONENTIEL\n"})
        EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
}

struct Refusal {
    const char *name;
    int32_t family;
    const char *record;
    const char *text;
    const char *status;
};

class Model106Refusals : public Model106Groups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Model106Refusals, StopWithTheirText) {
    const Refusal &r = GetParam();
    EXPECT_EQ(read(r.family, r.record), 1) << r.record;
    EXPECT_NE((screen() + listing()).find(r.text), std::string::npos) << screen() << listing();
    EXPECT_EQ(status_file(), r.status) << r.name;
}

const Refusal kRefusals[] = {
    {"DruckerPragerCode", 1, "106 1 13 0 0 2.4 3e4 0.2 1 2",
     "                 Le modele materiel numero  13\n                n'est pas disponible dans RODO", " 9999\n"},
    {"UnknownDamage", 2, "106 11 0 57 2.4 3e4 0.2 1 2",
     "                 Le modele materiel numero  57\n                n'est pas disponible dans RODO", " 9999\n"},
    {"CriterionWithoutScheme", 1, "106 1 39 0 0 2.4 3e4 0.2 1 2 3 4 5 6 7",
     "                         LE SCHEMA N EST PAS DEFINI POUR CE CRITERE", " 9999\n"},
    {"SlowViscousModulus", 2, "106 11 51 0 2.4 3e4 0.2 5 4e4 4e4 0.1 3",
     "-Erreur de donnees viscosite le module dynamique est trop faible", " 9999\n"},
    // The damaged modulus (E0 - Eult) exp(-Kappa CROU) + Eult must stay
    // above 0: the explicit correctors divide by it (a modulus that
    // underflows to 0 gave NaN stresses).
    {"NoAsymptoticModulus", 1, "106 1 11 0 61 2.4 3e4 0.2 10. 0. 1e3", "EULT = 0.00000E+00", " 1001\n"},
    {"NegativeAsymptoticModulus", 2, "106 11 0 62 2.4 3e4 0.2 10. -5. 40.", "EULT = -5.00000E+00", " 1001\n"},
    {"GrowingDamagedModulus", 2, "106 11 0 61 2.4 3e4 0.2 10. 5e3 -40.", "KAPPA = -4.00000E+01", " 1001\n"},
    {"ValuesMissing", 1, "106 1 11 0 0 2.4 3e4", "KPROP(1..5),VPROP(1..NCT)", " 1000\n"},
    {"ThicknessMissing", 1, "106 3 11 0 0 2.4 3e4 0.2 5\nNEXT", "EPAISSEUR", " 1000\n"},
};

INSTANTIATE_TEST_SUITE_P(Model106, Model106Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran
