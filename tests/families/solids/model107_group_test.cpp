// Groups of material model 107 (the concrete of the swelling modules) in the
// solid families: what its records leave in KPROP, VPROP and the record
// aar in the modes of ALKA and RGIB, what they consume of the data file, the
// printouts, and the refusals of the readers.
#include "families/solids/solid_groups.hpp"
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <sstream>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

class Model107Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Model107Groups() : GroupWork(2) {}

    // Two elements of group 1 of family 1 (MBQ4) or 2 (MTH8) in the mode
    // `mode` (alkrgi), the data file holding `records` then a line NEXT;
    // the exit status of the reading (-1 when the reader returns).
    // KPROP(2) starts at 77 and the reals at -1.
    int read(int32_t family, int32_t mode, const std::string &records, int32_t mexe = 0) {
        codl.ndim = family + 1;
        kprop.fill(0);
        vprop.fill(-1.0);
        aar = Aar{};
        alkrgi.value = mode;
        two_elements(1, family == 1 ? "MBQ4    " : "MTH8    ");
        kprop(2) = 77;
        esexe.mexe = mexe;
        data(records + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { family == 1 ? prel01(c) : prel02(c); });
    }

    // The value printed on the listing line that holds `label`.
    double printed(const std::string &label) {
        std::istringstream in(listing());
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find(label);
            if (at == std::string::npos) continue;
            const auto eq = line.find('=', at);
            if (eq == std::string::npos) break;
            return std::stod(line.substr(eq + 1));
        }
        ADD_FAILURE() << "no line " << label << "\n" << listing();
        return -999.0;
    }
};

// n reals first, first + 1, ...; from 1, Poisson's ratio (the third) 0.3.
std::string reals(int32_t n, double first = 1.0) {
    std::string s;
    for (int32_t k = 0; k < n; ++k) s += " " + std::to_string(first == 1.0 && k == 2 ? 0.3 : first + k);
    return s;
}

// ALKA, 2D plane strain, no criterion: IDXCH 6, NCT 8, then the reader's
// 0.05 (4-byte) and 1.0.
TEST_F(Model107Groups, AlkaPlaneStrain) {
    ASSERT_EQ(read(1, 1, "107 1 0 0 1\n2 3\n2.4 30000. 0.2 20. 30. 60. 1e-5 0.004"), -1);
    const int32_t want_k[] = {107, 1, 0, 0, 6};
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(kprop(k), want_k[k - 1]) << k;
    EXPECT_EQ(vprop(4), 20.0);
    EXPECT_EQ(vprop(8), 0.004);
    EXPECT_EQ(vprop(9), 0.05000000074505806);
    EXPECT_EQ(vprop(10), 1.0);
    EXPECT_EQ(vprop(11), -1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0) << "no thickness";
    EXPECT_EQ(aar.iaar, 1);
    EXPECT_EQ(aar.loiaff, 1) << "law codes 2 3 are read and kept as 1";
    EXPECT_EQ(aar.loicoe, 1);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(listing().find("CHEMO-MECHANICAL"), std::string::npos) << "MEXE 0 prints nothing";
}

// ALKA, plane stress, criterion 10 (three reals): IDXCH 9, the thickness
// after the reals, and the printout.
TEST_F(Model107Groups, AlkaPlaneStressWithCriterion) {
    ASSERT_EQ(read(1, 1, "107 3 10 0 1\n1 1\n2.4 30000. 0.2 3. 0.5 0.1 20. 30. 60. 1e-5 0.004\n0.25", 1), -1);
    const int32_t want_k[] = {107, 3, 10, 0, 9};
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(kprop(k), want_k[k - 1]) << k;
    EXPECT_EQ(vprop(12), 0.05000000074505806);
    EXPECT_EQ(vprop(13), 1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.25);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_NE(listing().find("CHEMO-MECHANICAL BEHAVIOUR"), std::string::npos) << listing();
    EXPECT_EQ(printed("YOUNG's modulus"), 30000.0);
    EXPECT_EQ(printed("Reference temperature"), 20.0);
    EXPECT_EQ(printed("Characteristic time of the swelling"), 30.0);
    EXPECT_EQ(printed("Latency time of the swelling"), 60.0);
    EXPECT_EQ(printed("Thermal expansion coefficient"), 1e-5);
    EXPECT_EQ(printed("Chemical expansion coefficient"), 0.004);
    EXPECT_EQ(printed("Thickness"), 0.25);
}

// ALKA, 3D: IMOD, ILOIP, ILOIV, IAAR; KPROP(2) left alone.
TEST_F(Model107Groups, AlkaThreeDimensional) {
    ASSERT_EQ(read(2, 1, "107 0 0 1\n1 1\n2.4 30000. 0.2 20. 30. 60. 1e-5 0.004"), -1);
    EXPECT_EQ(kprop(1), 107);
    EXPECT_EQ(kprop(2), 77);
    EXPECT_EQ(kprop(5), 6);
    EXPECT_EQ(vprop(9), 0.05000000074505806);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// The readers set MEXE to 2 for criteria 47 and 48.
TEST_F(Model107Groups, Criteria47And48SetMexe2) {
    for (const int32_t mode : {1, 2}) {
        for (const int32_t law : {47, 48}) {
            const int32_t np = law == 47 ? 6 : 9;
            const std::string head = mode == 1 ? "107 1 " + std::to_string(law) + " 0 1"
                                               : "107 1 " + std::to_string(law) + " 0 1 1 1 1 1 1";
            data(head + "\n1 1\n" + reals(np + 8) + "\n");
            esexe.mexe = 0;
            kprop.fill(0);
            mode == 1 ? lec107(kprop.view(), vprop.view(), 2, 1) : lec107_rgib(kprop.view(), vprop.view(), 2, 1);
            EXPECT_EQ(esexe.mexe, 2) << mode << " " << law;
        }
    }
}

// RGIB, ICHIM 2, IAAR 2, IHUM 2, shrinkage and damage: IDXCH 3 + 5 + 4 = 12,
// 20 reals (the three humidity thresholds in 13 to 15), the two pairs in
// IDXCH + 12 to + 15, 0.05 and 1.0 in 28 and 29.
TEST_F(Model107Groups, RgibAllBlocks) {
    ASSERT_EQ(read(1, 2, "107 1 0 0 2 2 2 1 2 2\n1 1\n" + reals(12) + " 0.13 0.14 0.15" + reals(5, 16.0) +
                             "\n0.5 0.6\n0.3 2."),
              -1);
    const int32_t want_k[] = {107, 1, 0, 0, 12, 2, 2, 1, 2, 2};
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(kprop(k), want_k[k - 1]) << k;
    for (int32_t k = 1; k <= 20; ++k) EXPECT_EQ(vprop(k), k == 3 ? 0.3 : k >= 13 && k <= 15 ? k / 100.0 : k) << k;
    EXPECT_EQ(vprop(21), -1.0);
    EXPECT_EQ(vprop(24), 0.5);
    EXPECT_EQ(vprop(25), 0.6);
    EXPECT_EQ(vprop(26), 0.3);
    EXPECT_EQ(vprop(27), 2.0);
    EXPECT_EQ(vprop(28), 0.05);
    EXPECT_EQ(vprop(29), 1.0);
    EXPECT_EQ(aar.iaar, 2);
    EXPECT_EQ(aar.iendo, 2);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// RGIB in plane stress reads the thickness, as ALKA mode does; in 3D the
// record has no INAT.
TEST_F(Model107Groups, RgibPlaneStressAndThreeDimensional) {
    ASSERT_EQ(read(1, 2, "107 3 0 0 1 1 1 1 0 1\n1 1\n" + reals(8) + "\n0.3", 1), -1);
    EXPECT_EQ(kprop(5), 6);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.3);
    EXPECT_EQ(vprop(22), 0.05);
    EXPECT_EQ(vprop(23), 1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(printed("Thickness"), 0.3);

    ASSERT_EQ(read(2, 2, "107 0 0 1 1 2 1 1 1\n1 1\n" + reals(6) + " 0.7 0.8 0.9" + reals(5, 10.0)), -1);
    const int32_t want_k[] = {107, 77, 0, 0, 6, 1, 2, 1, 1, 1};
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(kprop(k), want_k[k - 1]) << k;
    EXPECT_EQ(vprop(14), 14.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// The rate form of the reaction (ALKA, and RGIB's chemical law 1) steps in
// tenths of TAUC: a TAUC of 0 or below, which left the group without any
// swelling, is refused naming the group and TAUC; the block of three zeros
// (no reaction) is read.
TEST_F(Model107Groups, RateFormRefusesATaucNotPositive) {
    const auto alka = [](const char *block) {
        return std::string("107 1 0 0 1\n1 1\n2.4 30000. 0.2 ") + block + " 1e-5 0.004";
    };
    // RGIB, ICHIM 1, IAAR 1 or 2 (the sulfate block after the three times).
    const auto rgib = [](const char *block, int32_t iaar) {
        return std::string("107 1 0 0 ") + std::to_string(iaar) + " 1 1 1 1 1\n1 1\n2.4 30000. 0.2 " + block +
               (iaar == 2 ? " 65. 12000. 0.03 8.3" : "") + " 1e-5 0.004";
    };
    struct Row {
        int32_t mode;
        std::string record;
        const char *text; // nullptr: read
    };
    const Row rows[] = {{1, alka("20. 0. 60."), " **** TAUC = 0.00000E+00 incorrect value, expected TAUC > 0 ****"},
                        {1, alka("0. -30. 0."), " **** TAUC = -3.00000E+01 incorrect value, expected TAUC > 0 ****"},
                        {1, alka("0. 0. 0."), nullptr},
                        {1, alka("20. 30. 60."), nullptr},
                        {2, rgib("20. 0. 60.", 1), " **** TAUC = 0.00000E+00 incorrect value, expected TAUC > 0 ****"},
                        {2, rgib("20. -1. 60.", 2),
                         " **** TAUC = -1.00000E+00 incorrect value, expected TAUC > 0 ****"},
                        {2, rgib("0. 0. 0.", 1), nullptr},
                        {2, rgib("20. 30. 60.", 2), nullptr}};
    for (const Row &r : rows) {
        if (r.text == nullptr) {
            EXPECT_EQ(read(1, r.mode, r.record), -1) << r.record << screen();
            EXPECT_EQ(next_data_line(), "NEXT") << r.record;
            continue;
        }
        EXPECT_EQ(read(1, r.mode, r.record), 1) << r.record;
        EXPECT_EQ(status_file(), " 1001\n") << r.record;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(r.text), std::string::npos) << r.record << screen();
    }
}

// The RGIB printout shows what was read: ICHIM 2 (the three times, then
// ATT1 and ATT2), IAAR 3 (times and sulfate block), IHUM 2 (the six
// humidity reals, then ALPHA and BETA in IDXCH + 7 and + 8).
TEST_F(Model107Groups, RgibPrintsWhatWasRead) {
    // Slots: 4..8 TEMPO TAUC TAUL ATT1 ATT2, 9..12 sulfate, 13..18 humidity,
    // 19, 20 ALPHA, BETA.
    const std::string values = "2.4 30000. 0.2 20. 30. 60. 5. 10. 65. 12000. 0.03 8.3 0.1 0.2 0.3 1.5 2.5 3.5 "
                               "1e-5 0.004";
    ASSERT_EQ(read(1, 2, "107 1 0 0 3 2 2 1 1 1\n1 1\n" + values, 1), -1);
    EXPECT_EQ(kprop(5), 12);
    EXPECT_NE(listing().find("SWELLING MODEL"), std::string::npos) << listing();
    EXPECT_EQ(printed("Reference temperature"), 20.0);
    EXPECT_EQ(printed("Characteristic time of the swelling"), 30.0);
    EXPECT_EQ(printed("Latency time of the swelling"), 60.0);
    EXPECT_EQ(printed("ATT1 ."), 5.0);
    EXPECT_EQ(printed("ATT2 ."), 10.0);
    EXPECT_EQ(printed("Threshold temperature of the ISR"), 65.0);
    EXPECT_EQ(printed("SALPHA ."), 0.1);
    EXPECT_EQ(printed("SBETA ."), 0.2);
    EXPECT_EQ(printed("SGAMA ."), 0.3);
    EXPECT_EQ(printed("NALPHA ."), 1.5);
    EXPECT_EQ(printed("NBETA ."), 2.5);
    EXPECT_EQ(printed("NGAMA ."), 3.5);
    EXPECT_EQ(printed("Thermal expansion coefficient"), 1e-5);
    EXPECT_EQ(printed("Chemical expansion coefficient"), 0.004);

    // ICHIM 1, IAAR 1, IHUM 1: the layout the labels name.
    const std::size_t before = listing().size();
    ASSERT_EQ(read(1, 2, "107 1 0 0 1 1 1 1 1 1\n1 1\n2.4 30000. 0.2 25. 35. 65. 2e-5 0.003", 1), -1);
    const std::string second = listing().substr(before);
    EXPECT_NE(second.find("Latency time of the swelling ...............(TL) =    65.00000"), std::string::npos)
        << second;
    EXPECT_NE(second.find("Chemical expansion coefficient .........(EPSINF) = 3.00000E-03"), std::string::npos)
        << second;
    EXPECT_EQ(second.find("ATT1"), std::string::npos);
    EXPECT_EQ(second.find("SALPHA"), std::string::npos);
    EXPECT_EQ(second.find("Threshold temperature of the ISR"), std::string::npos);
}

// The largest real counts: ALKA accepts NCT 20 (criterion 10 and law 48),
// RGIB 24 (ICHIM 1, IAAR 2, 10 and 48).
TEST_F(Model107Groups, LargestRealCounts) {
    ASSERT_EQ(read(1, 1, "107 1 10 48 1\n1 1\n" + reals(20)), -1) << screen();
    EXPECT_EQ(kprop(5), 18);
    EXPECT_EQ(vprop(21), 0.05000000074505806);
    EXPECT_EQ(next_data_line(), "NEXT");
    ASSERT_EQ(read(1, 2, "107 1 10 48 2 1 1 1 1 1\n1 1\n" + reals(24)), -1) << screen();
    EXPECT_EQ(kprop(5), 22);
    EXPECT_EQ(vprop(38), 0.05);
    EXPECT_EQ(next_data_line(), "NEXT");
}

struct Refusal {
    const char *name;
    int32_t family, mode;
    const char *record;
    const char *routine;
    const char *screen;  // lines on the screen ("" none of its own)
    const char *listing; // lines on the listing
};

class Model107Refusals : public Model107Groups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Model107Refusals, WhenTheGroupIsRead) {
    const Refusal &r = GetParam();
    EXPECT_EQ(read(r.family, r.mode, r.record), 1) << r.name;
    EXPECT_EQ(status_file(), " 9999\n") << r.name;
    EXPECT_NE(screen().find(std::string(" STOP in ") + r.routine + ", IERRVQ = 9999"), std::string::npos)
        << r.name << "\n"
        << screen();
    EXPECT_NE(screen().find(r.screen), std::string::npos) << r.name << "\n" << screen();
    EXPECT_NE(listing().find(r.listing), std::string::npos) << r.name << "\n" << listing();
}

const char kNotInAlka[] = "                Le modele materiel numero   5\n"
                          "                n'est pas disponible dans le module ALKA\n";

const Refusal kRefusals[] = {
    {"AlkaIaar2", 1, 1, "107 1 0 0 2\n1 1\n" "2.4 30000. 0.2 20. 30. 60. 1e-5 0.004", "LEC107",
     "\n**** IAAR doit etre egal a 1 ****\n     ARRET du programme\n", "**** IAAR doit etre egal a 1 ****"},
    {"AlkaCriterion5", 1, 1, "107 1 5 0 1\n1 1", "LEC107", "", kNotInAlka},
    {"AlkaViscosity5In3D", 2, 1, "107 0 5 1\n1 1", "LEC107", "", kNotInAlka},
    // A model the table does not hold is refused like one of row 3.
    {"AlkaCriterion11", 1, 1, "107 1 11 0 1\n1 1", "LEC107", "", "Le modele materiel numero  11"},
    {"AlkaCriterion121", 1, 1, "107 1 121 0 1\n1 1", "LEC107", "", "Le modele materiel numero 121"},
    // NCT 8 + 9 + 5 = 22 (21 cannot be reached with the table's rows).
    {"AlkaTooManyReals", 1, 1, "107 1 48 108 1\n1 1", "LEC107", "",
     "\n Le nombre total de caracteristiques depasse le maximum autorise !!\n"},
    {"RgibAnisotropy", 1, 2, "107 1 0 0 1 1 1 2 1 1\nNOT A LAW RECORD", "LEC107_RGIB",
     "\n**** Anisotropie NON VALIDEE ****\n     ARRET du programme\n", "**** Anisotropie NON VALIDEE ****"},
    {"RgibIaar4", 2, 2, "107 0 0 4 1 1 1 1 1\n1 1", "LEC107_RGIB",
     "\n**** IAAR doit etre egal a 1, 2 ou 3 ****\n     ARRET du programme\n", "IAAR doit etre egal a 1, 2 ou 3"},
    {"RgibIhum0", 1, 2, "107 1 0 0 1 1 0 1 1 1\n1 1", "LEC107_RGIB",
     "\n**** IHUM doit etre egal a 1 ou 2 ****\n     ARRET du programme\n", "IHUM doit etre egal a 1 ou 2"},
    {"RgibIhum3", 1, 2, "107 1 0 0 1 1 3 1 1 1\n1 1", "LEC107_RGIB", "**** IHUM doit etre egal a 1 ou 2 ****", ""},
    {"RgibIendo0", 1, 2, "107 1 0 0 1 1 1 1 1 0\n1 1", "LEC107_RGIB",
     "\n**** IENDO doit etre egal a 1 ou 2 ****\n     ARRET du programme\n", "IENDO doit etre egal a 1 ou 2"},
    {"RgibIendo3", 2, 2, "107 0 0 1 1 1 1 1 3\n1 1", "LEC107_RGIB", "**** IENDO doit etre egal a 1 ou 2 ****", ""},
    {"RgibChemicalLaw3", 1, 2, "107 1 0 0 1 3 1 1 1 1\n1 1", "LEC107_RGIB", "CODE DE LOI CHIMIQUE INCONNU\n", ""},
    {"RgibCriterion5", 1, 2, "107 1 0 5 1 1 1 1 1 1\n1 1", "LEC107_RGIB", "",
     "                Le modele materiel numero   5\n"
     "                n'est pas disponible dans le module RGIB\n      \n      \n      \n"},
    // NCT 5 + 6 + 9 + 5 = 25: criterion 47, law 48, ICHIM 2.
    {"RgibTooManyReals", 1, 2, "107 1 47 48 1 2 1 1 1 1\n1 1", "LEC107_RGIB", "",
     "Le nombre total de caracteristiques depasse le maximum autorise !!"},
};

INSTANTIATE_TEST_SUITE_P(Model107, Model107Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// Values the kinetics divide by, and room the group has not, are refused
// naming the group and the value: law 2's closed form divides by TAUC and
// by t + ATT2 (t from 0 on) when ATT1 is not 0; the RGIB reader writes up
// to IDXCH + 17, the ALKA reader to NCT + 2.
TEST_F(Model107Groups, ValuesTheKineticsDivideByAndRoomAreChecked) {
    // ICHIM 2, IAAR 1: slots 4..8 TEMPO TAUC TAUL ATT1 ATT2, then 9, 10.
    const auto law2 = [](const char *tauc, const char *att1, const char *att2) {
        return std::string("107 1 0 0 1 2 1 1 1 1\n1 1\n2.4 30000. 0.2 20. ") + tauc + " 60. " + att1 + " " + att2 +
               " 1e-5 0.004";
    };
    struct Row {
        std::string record;
        const char *text;
    };
    const Row rows[] = {{law2("0.", "5.", "10."), " **** TAUC = 0.00000E+00 incorrect value, expected TAUC > 0 ****"},
                        {law2("30.", "5.", "0."), " **** ATT2 = 0.00000E+00 incorrect value, expected ATT2 > 0 ****"},
                        {law2("30.", "5.", "-10."),
                         " **** ATT2 = -1.00000E+01 incorrect value, expected ATT2 > 0 ****"}};
    for (const Row &r : rows) {
        EXPECT_EQ(read(1, 2, r.record), 1) << r.record;
        EXPECT_EQ(status_file(), " 1001\n") << r.record;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(r.text), std::string::npos) << screen();
    }
    // Without attenuation ATT2 may be 0.
    ASSERT_EQ(read(1, 2, law2("30.", "0.", "0.")), -1) << screen();
    EXPECT_EQ(next_data_line(), "NEXT");

    // Room: NCM below the last slot each reader writes.
    const int32_t ncm0 = elem.ncm;
    elem.ncm = 24;
    EXPECT_EQ(read(1, 2, law2("30.", "5.", "10.")), 1);
    EXPECT_EQ(status_file(), "  309\n");
    elem.ncm = 9;
    EXPECT_EQ(read(1, 1, "107 1 0 0 1\n1 1\n2.4 30000. 0.2 20. 30. 60. 1e-5 0.004"), 1);
    EXPECT_EQ(status_file(), "  309\n");
    elem.ncm = ncm0;
}

} // namespace
} // namespace voran
