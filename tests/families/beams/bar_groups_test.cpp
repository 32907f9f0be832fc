// The group readers of the bars, prel07 and prel08: each law's record into
// its slots and its print, inactive groups, the friction-bar path, the
// refusals (laws outside the table, law-14 strains, read errors) and the
// result printers.
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Group 1: two 2-node bars (nodes 1-2, 2-3); group 2 a third one.
class BarGroup : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    BarGroup() : GroupWork(3) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        elem.nelt = 3;
        knte = FArray<int32_t>{1, 2, 2, 3, 3, 4};
        // The nodes of element e stand in knte from place kpnte(e) to place kpnte(e + 1) - 1:
        // element 2 takes places 3 and 4, nodes 2 and 3. The last value, 7, closes element 3.
        kpnte = FArray<int32_t>{1, 3, 5, 7};
        kpgre = FArray<int32_t>{1, 1, 2};
        kprop.fill(0);
        // Integer slot NCG - 1 tells whether the group is active. With 0 here the reader leaves
        // the law's record unread, as the inactive-group test shows.
        kprop(elem.ncg - 1) = 1;
        vprop.fill(-1.0);
        esexe.mexe = 1;
        // The readers take the friction-bar path when if431.value is 1, so the record is cleared
        // here and again in TearDown to keep one test's choice out of the next.
        if431 = If431{};
        cont = Cont{};
        pint = Pint{};
    }
    void TearDown() override {
        if431 = If431{};
        ModelSandbox::TearDown();
    }

    // Reads group 1 of family 7 or 8 from `record`; the exit status (-1
    // when the reader returns).
    int read(int32_t family, const std::string &record) {
        // One fixture serves both families, so the types are rewritten at each call. The names are
        // padded with blanks to eight characters.
        for (int32_t e = 1; e <= 3; ++e) ktype(e) = family == 7 ? "BB2     " : "BT2     ";
        // The -1 marks slots that the reader must not touch. Slots 1 to 7 and the section's slot
        // go back to 0 below, so a slot the law has no value for reads 0, while a write past the
        // expected slots replaces a -1.
        vprop.fill(-1.0);
        // The reader finds its slots zeroed, as ELEM leaves them.
        for (int32_t k = 1; k <= 7; ++k) vprop(k) = 0.0;
        vprop(elem.ncm + 1) = 0.0;
        // The NEXT line shows where reading stopped: if it is the next data line afterwards, the
        // reader took the whole record, continuation lines included, and nothing more.
        data(record + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { family == 7 ? prel07(c) : prel08(c); });
    }
};

// One accepted record and what it must leave behind. Slot 1 takes the density and slot 2 the first
// value of the law; the section is kept apart in slot NCM + 1, and the printed texts are looked
// for as fragments of the listing.
struct LawCase {
    const char *name;
    int32_t family;
    const char *record;
    std::vector<double> slots; // slots 1 to 7
    double section;
    std::vector<const char *> printed;
};

class BarLawRecords : public BarGroup, public ::testing::WithParamInterface<LawCase> {};

TEST_P(BarLawRecords, FillTheSlotsAndPrintTheLaw) {
    const LawCase &k = GetParam();
    ASSERT_EQ(read(k.family, k.record), -1) << screen();
    // stoi stops at the first character that is no digit, so the expected law is the number the
    // record opens with: "2, 7850." gives 2.
    EXPECT_EQ(kprop(1), std::stoi(k.record));
    for (int32_t s = 1; s <= 7; ++s) EXPECT_EQ(vprop(s), k.slots[size_t(s - 1)]) << k.name << " slot " << s;
    // The slots next to the expected ones still hold their marker, so the reader wrote neither
    // past slot 7 nor past the section.
    EXPECT_EQ(vprop(8), -1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), k.section);
    EXPECT_EQ(vprop(elem.ncm + 2), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(cont.nsig, 9);
    EXPECT_EQ(pint.lpint, 21);
    const std::string l = listing();
    for (const char *text : k.printed) EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
    // The model has three elements, but the third belongs to group 2, so the count printed for
    // group 1 is 2.
    EXPECT_NE(l.find("Number of elements in group ......................... =           2"), std::string::npos) << l;
    EXPECT_EQ(l.find("NUMBERING"), std::string::npos);
}

// The order of a record is not always the order of the slots. Law 59 is read as a, S, b, c: from
// "59 1. 0.02 2. 3." the values 1, 2 and 3 go to slots 2 to 4 and 0.02 becomes the section.
// Elasticity with density is law 3 in family 7 but law 2 in family 8, where law 2 of family 7 is
// the follower force. That force has no section, so its section slot keeps the 0 it started with.
const LawCase kLawCases[] = {
    {"Elastic", 7, "1 2.1E11 0.01", {0, 2.1e11, 0, 0, 0, 0, 0}, 0.01,
     {"TWO-DIMENSIONAL BAR ELEMENTS", "LINEAR ELASTICITY", "(YOUNG) = 2.10000E+11", "(A) =     0.01000"}},
    {"FollowerForce", 7, "2 3. 4.", {0, 3, 4, 0, 0, 0, 0}, 0, {"FOLLOWER FORCE", "    4.00000"}},
    // A follower force of either sign: q1 is no modulus.
    {"FollowerForceInwards", 7, "2 -3. -4.", {0, -3, -4, 0, 0, 0, 0}, 0, {"FOLLOWER FORCE", "   -4.00000"}},
    {"ElasticWithDensity", 7, "3 7850. 2.1E11 0.01", {7850, 2.1e11, 0, 0, 0, 0, 0}, 0.01,
     {"(RO) = 7.85000E+03", "LINEAR ELASTICITY"}},
    {"ElasticWithDensityInSpace", 8, "2, 7850., 2.1E11,\n 0.01", {7850, 2.1e11, 0, 0, 0, 0, 0}, 0.01,
     {"THREE-DIMENSIONAL BAR ELEMENTS", "(RO) = 7.85000E+03", "(A) =     0.01000"}},
    {"Elastoplastic", 7, "4 100. 10. 5. 1.", {0, 100, 10, 5, 0, 0, 0}, 1,
     {"ELASTOPLASTICITY", "(FMAX) =    10.00000", "(FMIN) =     5.00000"}},
    {"Brittle", 8, "5 100. 10. 5. 1.", {0, 100, 10, 5, 0, 0, 0}, 1, {"ELASTIC-BRITTLE", "(FMAX) ="}},
    {"PlasticBrittle", 7, "6 100. 10. 5. 0.03 0.04 1.", {0, 100, 10, 5, 0.03, 0.04, 0}, 1,
     {"ELASTIC-PLASTIC-BRITTLE", "(EPMAX) =     0.03000", "(EPMIN) =     0.04000"}},
    {"LossOfStiffness", 8, "7 100. 10. 5. 50. 1.", {0, 100, 10, 5, 50, 0, 0}, 1,
     {"ELASTOPLASTIC WITH LOSS OF STIFFNESS", "(EREF) =    50.00000"}},
    {"Bilinear", 7, "14 100. 10. 0.1 0.3 0.05 0.2 1.", {0, 100, 10, 0.1, 0.3, 0.05, 0.2}, 1,
     {"BILINEAR ELASTIC, PERFECTLY PLASTIC", "(E2) =    10.00000", "(ETS) =     0.10000", "(ECL) =     0.20000"}},
    {"BilinearEqualStrains", 7, "14 100. 10. 0.1 0.1 0.05 0.05 1.", {0, 100, 10, 0.1, 0.1, 0.05, 0.05}, 1,
     {"BILINEAR"}},
    {"YoungConcrete", 8, "59 1. 0.02 2. 3.", {0, 1, 2, 3, 0, 0, 0}, 0.02, {"(A) =     0.02000"}},
};

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Bars, BarLawRecords, ::testing::ValuesIn(kLawCases),
                         [](const ::testing::TestParamInfo<LawCase> &i) { return std::string(i.param.name); });

// The first value, 3, is stored in slot 2 but must not show in the listing, and a law without a
// section prints no geometrical block.
TEST_F(BarGroup, FollowerForcePrintsItsSecondValueOnly) {
    ASSERT_EQ(read(7, "2 3. 4."), -1);
    const std::string l = listing();
    EXPECT_EQ(l.find("GEOMETRICAL"), std::string::npos) << l;
    EXPECT_EQ(l.find("LINEAR ELASTICITY"), std::string::npos);
    EXPECT_EQ(l.find("3.00000"), std::string::npos);
}

TEST_F(BarGroup, YoungConcreteLawPrintsNoLawBlock) {
    ASSERT_EQ(read(8, "59 1. 0.02 2. 3."), -1);
    const std::string l = listing();
    EXPECT_EQ(l.find("YOUNG"), std::string::npos) << l;
    EXPECT_NE(l.find("GEOMETRICAL"), std::string::npos);
}

TEST_F(BarGroup, AnInactiveGroupReadsNothing) {
    for (int32_t family : {7, 8}) {
        kprop(elem.ncg - 1) = 0;
        ASSERT_EQ(read(family, "4 100. 10. 5. 1."), -1);
        // The law number becomes 1, not the 4 of the record, which is still the next data line:
        // the reader sets this value without reading.
        EXPECT_EQ(kprop(1), 1);
        EXPECT_EQ(vprop(1), 0.0);
        EXPECT_EQ(vprop(2), 0.0);
        EXPECT_EQ(next_data_line(), "4 100. 10. 5. 1.");
        const std::string l = listing();
        EXPECT_NE(l.find("INACTIVE GROUP"), std::string::npos);
        EXPECT_EQ(l.find("MECHANICAL"), std::string::npos);
    }
}

TEST_F(BarGroup, WithoutPrintingTheSlotsAreTheSame) {
    // Level 0 silences the listing only; the slots and cont.nsig must come out as they do when
    // printing is on.
    esexe.mexe = 0;
    ASSERT_EQ(read(7, "6 100. 10. 5. 0.03 0.04 1."), -1);
    EXPECT_EQ(vprop(6), 0.04);
    EXPECT_EQ(vprop(elem.ncm + 1), 1.0);
    EXPECT_EQ(cont.nsig, 9);
    EXPECT_EQ(listing(), "");
}

TEST_F(BarGroup, TheNumberingIsPrintedFromMexeTwo) {
    esexe.mexe = 2;
    ASSERT_EQ(read(8, "1 100. 1."), -1);
    const std::string l = listing();
    EXPECT_NE(l.find("NUMBERING ELEMENTS IN GROUP"), std::string::npos) << l;
    // Element 2 appears with its nodes 2 and 3. The row of element 3 must be absent, since that
    // element is in group 2.
    EXPECT_NE(l.find("     2          2      3"), std::string::npos) << l;
    EXPECT_EQ(l.find("     3          3      4"), std::string::npos) << l;
}

// Law 14 with Ets > Etl or Ecs > Ecl: family 7 stops, family 8 warns.
TEST_F(BarGroup, InconsistentBilinearStrains) {
    // The strains come in the order Ets, Etl, Ecs, Ecl. This record has the tension pair reversed,
    // 0.3 before 0.1; the one for family 8 below has the compression pair reversed, 0.2 before
    // 0.05.
    EXPECT_EQ(read(7, "14 100. 10. 0.3 0.1 0.05 0.2 1."), 1);
    EXPECT_NE(screen().find("Inconsistent data in PREL07 / IMOD= 14-15 / group no : 1"), std::string::npos)
        << screen();
    EXPECT_EQ(status_file(), "  435\n");
    EXPECT_EQ(read(8, "14 100. 10. 0.1 0.3 0.2 0.05 1."), -1);
    // The warning goes to the screen and to the listing, and reading carries on: the section is
    // stored and the record is used up.
    for (const std::string &text : {screen(), listing()})
        EXPECT_NE(text.find("Inconsistent data in PREL08 / IMOD= 14 / group no : 1"), std::string::npos) << text;
    EXPECT_EQ(vprop(elem.ncm + 1), 1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

struct Refused {
    const char *name;
    int32_t family;
    const char *record;
    int32_t imod;
};

class BarLawRefused : public BarGroup, public ::testing::WithParamInterface<Refused> {};

// A law outside the family's table stops with message 438 and the law.
TEST_P(BarLawRefused, StopsWithMessage438) {
    const Refused &k = GetParam();
    EXPECT_EQ(read(k.family, k.record), 1);
    EXPECT_NE(screen().find("UNEXPECTED CONSTITUTIVE MODEL IMOD= " + std::to_string(k.imod)), std::string::npos)
        << screen();
    EXPECT_NE(screen().find(k.family == 7 ? "STOP in PREL07" : "STOP in PREL08"), std::string::npos);
    EXPECT_EQ(status_file(), "  438\n");
}

// The refused numbers lie around the accepted ones: 8 follows 7, 13 and 15 enclose 14, and 60
// follows 59. Law 3 is refused in family 8 although family 7 accepts it.
const Refused kRefused[] = {
    {"Zero", 7, "0 100. 1.", 0},          {"Negative", 8, "-3 100. 1.", -3},
    {"Eight", 7, "8 100. 1.", 8},         {"Thirteen", 8, "13 100. 1.", 13},
    {"Fifteen", 7, "15 100. 1.", 15},     {"Fifteen3D", 8, "15 100. 1.", 15},
    {"Sixty", 8, "60 100. 1.", 60},       {"ThreeInSpace", 8, "3 7850. 2.1E11 0.01", 3},
};

INSTANTIATE_TEST_SUITE_P(Bars, BarLawRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused> &i) { return std::string(i.param.name); });

// A failed read stops through arrlec naming the record of the law.
TEST_F(BarGroup, AFailedReadNamesTheRecord) {
    struct Case {
        int32_t family;
        const char *record, *label;
    };
    // The label tells which read failed. A letter in place of the law number gives IMOD alone; a
    // letter among the values gives the full list of that law's record, because the law is known
    // by then.
    for (const Case &k : {Case{7, "x 1. 2.", "IMOD"}, Case{7, "4 100. 10. x 1.", "IMOD, E, Fmax, Fmin, S"},
                          Case{8, "59 1. x 2. 3.", "IMOD, a, S, b, c"},
                          Case{8, "14 100. 10. 0.1 0.3 0.05 z 1.", "IMOD,E1,E2,eps1/2/3/4,S"}}) {
        EXPECT_EQ(read(k.family, k.record), 1) << k.record;
        EXPECT_NE(screen().find(k.label), std::string::npos) << k.label << "\n" << screen();
        EXPECT_EQ(status_file(), " 1000\n");
    }
    // A record short of values at the end of the file.
    for (int32_t e = 1; e <= 3; ++e) ktype(e) = "BB2     ";
    // Law 7 needs five values after its number and finds three. The data are given directly, not
    // through read(), whose NEXT line would follow the record and keep the file from ending there.
    data("7 100. 10. 5.");
    GroupReaderCall c = reader_call(1);
    EXPECT_EQ(exit_status_of([&] { prel07(c); }), 1);
    EXPECT_NE(screen().find("IMOD,E, Fmax, Fmin, Eold, S"), std::string::npos) << screen();
}

// A friction-bar group hands its reals from slot 4 on: a law-14 bar fills
// the group's slots 4 to 10 and its section lands in the group's slot NCM;
// the count of the law's values comes back in if431 word 2.
TEST_F(BarGroup, FrictionBarsReadTheirBarPart) {
    for (int32_t family : {7, 8})
        for (int32_t mexe : {0, 2}) {
            esexe.mexe = mexe;
            for (int32_t e = 1; e <= 3; ++e) ktype(e) = family == 7 ? "KB2     " : "KT2     ";
            vprop.fill(0.0);
            if431.value = 1;
            data("14 100. 10. 0.1 0.3 0.05 0.2 2.5\nNEXT\n");
            GroupReaderCall c = reader_call(1);
            // The reader's slot 1 is now the group's slot 4, so its slot 2 (E) is the group's slot
            // 5 and its slot 7 the group's slot 10.
            c.vprop = vprop.at(4);
            const int32_t ncm = elem.ncm;
            ASSERT_EQ(exit_status_of([&] { family == 7 ? prel07(c) : prel08(c); }), -1);
            EXPECT_EQ(vprop(5), 100.0);
            EXPECT_EQ(vprop(10), 0.2);
            EXPECT_EQ(vprop(ncm), 2.5);
            EXPECT_EQ(vprop(ncm + 1), 0.0);
            // From the shifted start, the usual section slot NCM + 1 would be the group's slot NCM
            // + 4. It must stay 0, as must the group's own slot NCM + 1, and elem.ncm must have
            // its value back on return.
            EXPECT_EQ(vprop(ncm + 4), 0.0);
            EXPECT_EQ(elem.ncm, ncm);
            EXPECT_EQ(if431.count, 7);
        }
    const std::string l = listing();
    EXPECT_NE(l.find("FRICTION BAR ELEMENTS"), std::string::npos) << l;
    // The last reads ran at level 2, at which a plain bar group prints its numbering; a
    // friction-bar group does not.
    EXPECT_EQ(l.find("NUMBERING"), std::string::npos);
    struct Count {
        const char *record;
        int32_t count;
    };
    // The count takes in the section: law 1 gives 2 for E and S, and law 14 above gives 7 for six
    // values and S. The follower force reports 0 although its record has two values.
    for (const Count &k : {Count{"1 100. 1.", 2}, Count{"2 3. 4.", 0}, Count{"3 1. 100. 1.", 3},
                           Count{"6 1. 2. 3. 4. 5. 1.", 6}, Count{"59 1. 0.02 2. 3.", 4}}) {
        if431.value = 1;
        data(std::string(k.record) + "\n");
        GroupReaderCall c = reader_call(1);
        c.vprop = vprop.at(4);
        ASSERT_EQ(exit_status_of([&] { prel07(c); }), -1) << k.record;
        EXPECT_EQ(if431.count, k.count) << k.record;
    }
}

// ------------------------------------------------------------- printers

// The three normal forces of each printed element, two elements a line.
TEST_F(BarGroup, PrintersShowTheNormalForces) {
    FArray<double> vsig(27);
    // Each value tells its own place. With nine values per element, element 2 starts at place 10
    // and prints 1000, 1100 and 1200, and element 3 starts at place 19 and prints 1900 to 2100.
    for (int32_t i = 1; i <= 27; ++i) vsig(i) = 100.0 * i;
    FArray<int32_t> kimrc{1, 1, 1};
    // No reader runs in this test, so the number of values per element is set by hand.
    cont.nsig = 9;
    // All three elements are put in group 1, so that the listing has one full line of two elements
    // and a last line with a single one.
    kpgre = FArray<int32_t>{1, 1, 1};
    for (int32_t family : {7, 8}) {
        PrinterCall c = printer_call(1, vsig, kimrc);
        family == 7 ? impr07(c) : impr08(c);
    }
    const std::string l = listing();
    EXPECT_NE(l.find("(FAMILY 7 : TWO-DIMENSIONAL BAR ELEMENTS)"), std::string::npos) << l;
    EXPECT_NE(l.find("(FAMILY 8 : THREE-DIMENSIONAL BAR ELEMENTS)"), std::string::npos) << l;
    EXPECT_NE(l.find("         1      1.000E+02   2.000E+02   3.000E+02                2      1.000E+03   1.100E+03"
                     "   1.200E+03"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("         3      1.900E+03   2.000E+03   2.100E+03"), std::string::npos) << l;
}

} // namespace
} // namespace voran
