// The toolbox group reader refuses, when it reads a CRT or POT block, the
// codes no function evaluates, the criteria that could never yield and the
// data that leave a yield function undefined; the same blocks with sound
// data pass.
#include "fe/family_routines.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// Feeds short group data decks to the family 1 and family 2 readers and checks whether reading
// stops or runs to its end. read puts a plain elastic law in front of the blocks and passes them
// to read_law, which sets up the shared model records, queues the deck and calls prel01 or prel02.
// A refused deck must give exit status 1 together with a status file entry and a message, an
// accepted one must give -1. The records are globals, so SetUp resets some of them for each test
// and read_law clears the property arrays for each deck.
class CriterionData : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    CriterionData() : GroupWork(2) {}

    // The base fixture is set up first, then the law records go back to their defaults. This
    // happens once per test, so the decks looped over inside one test share these three records.
    void SetUp() override {
        ModelSandbox::SetUp();
        tvplas = Tvplas{};
        if431 = If431{};
        cock = Cock{};
    }

    // Group 1 of family 1 (plane strain) or 2 (3D) with the given blocks
    // after its elastic law.
    void read(int32_t family, const std::string &blocks) { read_law(family, "ELAS 0 1. 0.3\n" + blocks); }

    // The same with the whole law given.
    void read_law(int32_t family, const std::string &law) {
        // Family 1 is the only value that selects two dimensions; any other number takes the 3D
        // path through prel02.
        codl.ndim = family == 1 ? 2 : 3;
        elem.ngrpe = 1;
        // Cleared for each deck, because a code left by the previous one would let the later check
        // on kprop(4) pass without anything having been read.
        kprop.fill(0);
        vprop.fill(0.0);
        // Element names are padded with blanks to eight characters.
        two_elements(1, family == 1 ? "MBQ4    " : "MTH8    ");
        esexe.mexe = 0;
        // The opening line holds two integers for family 1 and one for family 2. NEXT ends the
        // deck and gives the reader a keyword to stop at.
        data(std::string(family == 1 ? "10000 1\n" : "10000\n") + law + "NEXT\n");
        GroupReaderCall c = reader_call(1);
        if (family == 1)
            prel01(c);
        else
            prel02(c);
    }
};

TEST_F(CriterionData, CodesAndDataThatLeaveAFunctionUndefinedAreRefusedWhenRead) {
    struct Case {
        // status is the code as it stands in the status file, padded to five characters (" 9999",
        // "  513"); text is a fragment of the message.
        const char *name;
        int32_t family;
        const char *blocks;
        const char *status;
        const char *text;
    };
    // Codes 9, 35, 37 and 39 are refused here as criteria only: the sound blocks below use the
    // same codes after POT. Several rows sit next to an accepted twin, which fixes the limit:
    // alpha 0.29 against 0.3, Rf 0 and 1.2 against 1. For code 23 the value 45 reported as S45 is
    // not wrong by itself, since the same data pass once the third strength is 60 instead of 20.
    const Case cases[] = {
        {"Rowe criterion", 1, "CRT 18 30.\n", " 9999", "    la valeur lue (18) est incorrecte pour le mot cle CRT "},
        {"Rowe potential", 1, "CRT 2 10.\nPOT 18 30.\n", " 9999",
         "la valeur lue (18) est incorrecte pour le mot cle POT "},
        {"Code 20", 1, "CRT2 20 1. 2. 3. 4. 5.\n", " 9999", "la valeur lue (20) est incorrecte pour le mot cle CRT2"},
        {"Nova", 1, "CRT 2 10.\nPOT 21 1. 2. 3.\n", " 9999", "la valeur lue (21) est incorrecte pour le mot cle POT "},
        {"Flow rule 35 as criterion", 1, "CRT 35 30. 2.\n", " 9999", "la valeur lue (35) est incorrecte"},
        {"Flow rule 37 as criterion", 2, "CRT3 37 30. 2. 10.\n", " 9999",
         "la valeur lue (37) est incorrecte pour le mot cle CRT3"},
        {"Flow rule 39 as criterion", 1, "CRT 39 20. 2. 5. 30.\n", " 9999", "la valeur lue (39) est incorrecte"},
        {"Vermeer deviatoric criterion", 1, "CRT 9 1.\n", " 9999",
         "la valeur lue ( 9) est incorrecte pour le mot cle CRT "},
        {"Zero normal", 2, "CRT 11 5. 30. 0. 0. 0.\n", " 1001", "CRT NX,NY,NZ = 0.00000E+00"},
        {"Hill zero strength", 1, "CRT 22 40. 50. 60. 20. 0. 30. 50. 30.\n", " 1001", "CRT SYZ"},
        {"Modified Hill zero strength", 2, "CRT 23 40. 50. 60. 0. 25. 30. 50. 30. 0. 0.\n", " 1001", "CRT S45"},
        {"Modified Hill without shear strength", 1, "CRT 23 40. 50. 20. 45. 25. 30. 50. 30.\n", " 1001",
         "CRT S45 = 4.50000E+01"},
        {"Hill-Lourenco zero strength", 1, "CRT 2 10.\nPOT 28 40. 50. 0.1 0. 30.\n", " 1001", "POT S12"},
        {"Hill-Lourenco 3D zero strength", 2, "CRT2 29 40. 50. 0. 0.1 20. 25. 30. 30. 0. 0.\n", " 1001", "CRT2 S33"},
        {"Hoek-Brown small alpha", 1, "CRT 14 50. 1. 10. 0.29\n", " 1001", "CRT ALPHA = 2.90000E-01"},
        {"Hardening soil Rf 0", 1, "CRT 31 10. 30. 5. 0.5 100. 0. 6E4 2E4\n", "  513",
         "Parameter Rf for the Hardening Soil Model"},
        {"Hardening soil Rf above 1", 2, "CRT 31 10. 30. 5. 0.5 100. 1.2 6E4 2E4\n", "  513", "0 < R <= 1"},
    };
    for (const Case &t : cases) {
        EXPECT_EQ(exit_status_of([&] { read(t.family, t.blocks); }), 1) << t.name;
        EXPECT_NE(status_file().find(t.status), std::string::npos) << t.name << ": " << status_file();
        // The text may arrive on either stream, so both are searched together.
        const std::string out = screen() + errors();
        EXPECT_NE(out.find(t.text), std::string::npos) << t.name << "\n" << out;
    }
    // Numbered refusals name the group.
    EXPECT_NE(screen().find("OF GROUP:"), std::string::npos) << screen();
}

// Elastic constants outside their range, and the values that an elastic
// law, a criterion or the undrained term divides by, are refused as the
// group is read, naming the group and the value; so are the hardening
// pairs of the egg-shaped Cam-Clay criterion that its start state has not.
TEST_F(CriterionData, ValuesTheLawsDivideByAreRefusedWhenRead) {
    // law holds the entire deck body, ELAS line included, since the elastic constants are
    // themselves under test.
    struct Case {
        int32_t family;
        const char *law, *text;
    };
    // The message prints the offending quantity, which may be a combination: in the ELAS 5 row the
    // two zeros make c cos(phi) + pref sin(phi) = 0 x 1 + 100 x 0 = 0, so a reference pressure of
    // 100 does not rescue it. For the two ECR rows the printed value is the hardening code itself,
    // 4 or 7, refused in combination with criterion 19.
    const Case cases[] = {
        {1, "ELAS 0 -1. 0.3\n", "ELAS E = -1.00000E+00"},
        {1, "ELAS 0 1. 0.5\n", "ELAS NU = 5.00000E-01"},
        {2, "ELAS 0 1. -1.\n", "ELAS NU = -1.00000E+00"},
        {1, "ELAS 2 10. 4. 0.2 1. 3. 0.\n", "ELAS NU2 = 1.00000E+00"},
        {1, "ELAS 7 100. 0. 0.5 10. 50. 0.3\n", "ELAS PA = 0.00000E+00"},
        {1, "ELAS 5 1.E4 0.2 0. 0. 0.5 100.\n", "ELAS C.COS(PHI)+PREF.SIN(PHI) = 0.00000E+00"},
        {2, "ELAS 10 1000. 0.25 100. 50. 0. 0. 0. 0. 0. 0. 0.\n", "ELAS D = 0.00000E+00"},
        {2, "ELAS 11 1000. 0.25 100. 50. 5. 3. 0. 1. 0. 0. 0. 0. 0. 90. 0.\n", "ELAS LAMBDA = 0.00000E+00"},
        {1, "ELAS 14 10. 20. 30. 0.3 0.3 0.3 -5. 0.\n", "ELAS GBH = -5.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 2 10.\nNDR\n1.E6 0.\n", "NDR POROSITE = 0.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 2 10.\nNDR\n-1.E6 0.4\n", "NDR KW = -1.00000E+06"},
        {1, "ELAS 0 1. 0.3\nCRT 8 1. 2. 0.\n", "CRT P0 = 0.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 13 5. 30. 10. 4. 4.\n", "CRT R = 4.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 22 40. 50. 60. 20. 25. 30. 0. 30.\n", "CRT SREF = 0.00000E+00"},
        {2, "ELAS 0 1. 0.3\nCRT 23 40. 50. 60. 45. 25. 30. 0. 30. 0. 0.\n", "CRT SREF = 0.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 31 10. 30. 5. 0.5 100. 1. 0. 2E4\n", "CRT EUR_REF = 0.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 31 10. 30. 5. 0.5 100. 1. 6E4 0.\n", "CRT E50_REF = 0.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 51 1. 2. 3. 4. 5. 6. 0. 0. 0. 0. 1.\n", "CRT H = 0.00000E+00"},
        {1, "ELAS 0 1. 0.3\nCRT 19 1.2 50. 10. 0.5\nECR 4 0.01 0.02 0.03 800. 600. 400. 200.\n",
         "ECR = 4.00000E+00"},
        {2, "ELAS 0 1. 0.3\nCRT 19 1.2 50. 10. 0.5\nECR 7 1.5 0.2 0.04 0.8\n", "ECR = 7.00000E+00"},
    };
    for (const Case &t : cases) {
        EXPECT_EQ(exit_status_of([&] { read_law(t.family, t.law); }), 1) << t.law;
        // The whole file is compared, so a second status line, or one left from the previous deck,
        // would fail.
        EXPECT_EQ(status_file(), " 1001\n") << t.law;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(std::string(" **** ") + t.text + " incorrect value ****"), std::string::npos)
            << t.law << "\n" << screen();
    }
    // The same laws with values they can take.
    for (const char *law : {"ELAS 0 1. 0.49\n", "ELAS 0 0. 0.3\n", "ELAS 7 100. 1. 0.5 10. 50. 0.3\n",
                            "ELAS 5 1.E4 0.2 10. 30. 0.5 100.\n",
                            "ELAS 2 10. 4. 0.2 0.3 3. 0.\n",
                            "ELAS 0 1. 0.3\nCRT 2 10.\nNDR\n1.E6 0.4\n"}) {
        EXPECT_EQ(exit_status_of([&] { read_law(1, law); }), -1) << law << screen();
        // NEXT must still be waiting: a reader that took too few or too many lines would leave
        // something else here.
        EXPECT_EQ(next_data_line(), "NEXT") << law;
    }
}

TEST_F(CriterionData, SoundBlocksOfTheSameCodesPass) {
    // Each row is the family number as text, then the blocks. Code 11 passes in family 1 with a
    // last value of 0, whereas in family 2 it needs a normal that is not 0, 0, 0.
    const char *const sound[][2] = {
        {"1", "CRT 2 10.\nPOT 35 30. 2.\n"},
        {"2", "CRT 2 10.\nPOT 37 30. 2. 10.\nECR 1 3000.\n"},
        {"1", "CRT 38 1. 5. 30.\nPOT 39 20. 2. 5. 30.\nECR 3 50. 1. 1.\n"},
        {"1", "CRT 2 10.\nPOT 9 1.\n"},
        {"2", "CRT 11 5. 30. 0. 0. 1.\n"},
        {"1", "CRT 11 5. 30. 0.\n"},
        {"1", "CRT 22 40. 50. 60. 20. 25. 30. 50. 30.\n"},
        {"1", "CRT 23 40. 50. 60. 45. 25. 30. 50. 30.\n"},
        {"1", "CRT 28 40. 50. 0. 20. 30.\n"},
        {"1", "CRT 14 50. 1. 10. 0.3\n"},
        {"1", "CRT 31 10. 30. 5. 0.5 100. 1. 6E4 2E4\nECR 1\n"},
    };
    for (const auto &t : sound) {
        EXPECT_EQ(exit_status_of([&] { read(t[0][0] == '1' ? 1 : 2, t[1]); }), -1) << t[1] << screen();
        // read_law zeroed kprop, so a nonzero entry shows that the reader stored something and did
        // not merely pass over the blocks.
        EXPECT_NE(kprop(4), 0) << t[1];
    }
}

} // namespace
} // namespace voran
