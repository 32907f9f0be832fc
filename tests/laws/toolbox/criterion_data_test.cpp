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

class CriterionData : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    CriterionData() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        tvplas = Tvplas{};
        if431 = If431{};
        cock = Cock{};
    }

    // Group 1 of family 1 (plane strain) or 2 (3D) with the given blocks
    // after its elastic law.
    void read(int32_t family, const std::string &blocks) {
        codl.ndim = family == 1 ? 2 : 3;
        elem.ngrpe = 1;
        kprop.fill(0);
        vprop.fill(0.0);
        two_elements(1, family == 1 ? "MBQ4    " : "MTH8    ");
        esexe.mexe = 0;
        data(std::string(family == 1 ? "10000 1\n" : "10000\n") + "ELAS 0 1. 0.3\n" + blocks + "NEXT\n");
        GroupReaderCall c = reader_call(1);
        if (family == 1)
            prel01(c);
        else
            prel02(c);
    }
};

TEST_F(CriterionData, CodesAndDataThatLeaveAFunctionUndefinedAreRefusedWhenRead) {
    struct Case {
        const char *name;
        int32_t family;
        const char *blocks;
        const char *status;
        const char *text;
    };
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
        const std::string out = screen() + errors();
        EXPECT_NE(out.find(t.text), std::string::npos) << t.name << "\n" << out;
    }
    // Numbered refusals name the group.
    EXPECT_NE(screen().find("OF GROUP:"), std::string::npos) << screen();
}

TEST_F(CriterionData, SoundBlocksOfTheSameCodesPass) {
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
        EXPECT_NE(kprop(4), 0) << t[1];
    }
}

} // namespace
} // namespace voran
