// The toolbox group reader refuses, when it reads a group, the hardening
// pairs that no law or no update takes, the mechanisms whose surface needs a
// hardening law, the flow rules that read state words their law does not
// set, and the values that leave a law undefined; sound pairs pass with the
// state words of their start values.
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

class HardeningData : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    HardeningData() : GroupWork(2) {}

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

TEST_F(HardeningData, PairsMechanismsAndValuesALawCannotTakeAreRefusedWhenRead) {
    struct Case {
        const char *name;
        int32_t family;
        const char *blocks;
        const char *status;
        const char *text;
    };
    const Case cases[] = {
        // Pairs without a law, or whose law and update disagree.
        {"4:1", 1, "CRT 4 10. 30.\nECR 1 0.5\n", " 9999", "la valeur lue ( 1) est incorrecte pour le mot cle ECR "},
        {"4:2", 2, "CRT2 4 10. 30.\nECR2 2 0.5\n", " 9999", "la valeur lue ( 2) est incorrecte pour le mot cle ECR2"},
        {"30:2", 1, "CRT 30 0.05 2.2 50. 10. 0.4\nECR 2 25. 1.\n", " 9999", "la valeur lue ( 2) est incorrecte"},
        {"27:3", 1, "CRT 27 20. 25.\nECR 3 500. 20.\n", " 9999", "la valeur lue ( 3) est incorrecte"},
        {"25:2", 1, "CRT 25 20.\nECR 2\n", " 9999", "la valeur lue ( 2) est incorrecte"},
        {"40:1", 1, "CRT 40 5. 30.\nECR 1\n", " 9999", "la valeur lue ( 1) est incorrecte"},
        {"40:2", 2, "CRT3 40 5. 30.\nECR3 2\n", " 9999", "la valeur lue ( 2) est incorrecte pour le mot cle ECR3"},
        {"2:4", 1, "CRT 2 10.\nECR 4\n", " 9999", "la valeur lue ( 4) est incorrecte"},
        // Surfaces that live in the hardening state need a law.
        {"30 alone", 1, "CRT 30 0.05 2.2 50. 10. 0.4\n", " 9999", "la valeur lue ( 0) est incorrecte pour le mot cle ECR "},
        {"31 alone", 1, "CRT 31 10. 30. 5. 0.5 100. 1. 6E4 2E4\n", " 9999", "la valeur lue ( 0) est incorrecte"},
        {"33:0", 1, "CRT 33 5. 30.\nECR 0\n", " 9999", "la valeur lue ( 0) est incorrecte"},
        {"38 alone", 1, "CRT2 38 1. 5. 30.\n", " 9999", "la valeur lue ( 0) est incorrecte pour le mot cle ECR2"},
        {"40 alone", 1, "CRT 40 5. 30.\n", " 9999", "la valeur lue ( 0) est incorrecte"},
        {"41 alone", 2, "CRT3 41 5. 0.9 1.2\n", " 9999", "la valeur lue ( 0) est incorrecte pour le mot cle ECR3"},
        // Flow rules that read state words the law does not set.
        {"37 under 2:2", 1, "CRT 2 10.\nPOT 37 30. 2. 10.\nECR 2 60. 0.4\n", " 9999",
         "la valeur lue (37) est incorrecte pour le mot cle POT "},
        {"37 under 34:3", 1, "CRT 34 5. 30.\nPOT 37 30. 2. 10.\nECR 3 0.5 0.01\n", " 9999",
         "la valeur lue (37) est incorrecte"},
        {"39 under 2", 1, "CRT 2 10.\nPOT 39 20. 2. 5. 30.\n", " 9999", "la valeur lue (39) est incorrecte"},
        // Values that leave a law undefined.
        {"5:4 with 2 hmax above c epsm", 1, "CRT 5 10. 30.\nECR 4 1000. 0.3 0.1 0.0005 0.003\n", " 1001",
         "ECR HMAX = 3.00000E-01"},
        {"5:4 with 2 hmax = c epsm", 1, "CRT 5 10. 30.\nECR 4 1000. 0.3 0.1 0.0006 0.003\n", " 1001",
         "CONDITION A RESPECTER : 2 HMAX < C EPSM"},
        {"5:3 fmax = fres", 1, "CRT 5 10. 30.\nECR 3 0.5 0.5 0.01\n", " 1001", "ECR FRES = 5.00000E-01"},
        {"5:3 xmax 0", 2, "CRT 5 10. 30.\nECR 3 0.5 0.2 0.\n", " 1001", "ECR XMAX = 0.00000E+00"},
        {"2:1 k 0", 1, "CRT 2 0.\nECR 1 3000.\n", " 1001", "CRT K = 0.00000E+00"},
        {"30 pc0 0", 1, "CRT 30 0.05 2.2 0. 10. 0.4\nECR 1 25.\n", " 1001", "CRT PC0 = 0.00000E+00"},
        {"33 A 0", 1, "CRT 33 5. 30.\nECR 1 0.\n", " 1001", "ECR A = 0.00000E+00"},
        // The egg-shaped criterion's start state knows 19:0 to 19:2 only.
        {"19:7", 1, "CRT 19 1.2 50. 10. 0.3\nECR 7 1.5 0.2 0.04 0.8\nCRT2 2 1.E9\n", " 1001", "ECR = 7.00000E+00"},
    };
    for (const Case &t : cases) {
        EXPECT_EQ(exit_status_of([&] { read(t.family, t.blocks); }), 1) << t.name;
        EXPECT_NE(status_file().find(t.status), std::string::npos) << t.name << ": " << status_file();
        const std::string out = screen() + errors();
        EXPECT_NE(out.find(t.text), std::string::npos) << t.name << "\n" << out;
    }
    EXPECT_NE(screen().find("VERIFIER LA COHERENCE DES DONNEES : ICRIT=5/IECR=4"), std::string::npos);
}

TEST_F(HardeningData, SoundPairsPassAndKeepTheirStartValues) {
    struct Case {
        const char *blocks;
        int32_t tally; // the plastic indicator and the mechanism's variables
    };
    const Case sound[] = {
        {"CRT 5 10. 30.\nECR 4 1000. 0.3 0.1 0.001 0.003\n", 2},
        {"CRT 2 10.\nPOT 37 30. 2. 10.\nECR 1 3000.\n", 2},
        {"CRT 41 5. 0.9 1.2\nPOT 37 30. 2. 10.\nECR 3 0.01 35.\n", 6},
        {"CRT 38 1. 5. 30.\nPOT 39 20. 2. 5. 30.\nECR 3 50. 1. 1.\n", 8},
        {"CRT 19 1.2 50. 10. 0.3\nECR 1 0.2 0.04 0.8\nCRT2 2 1.E9\n", 2},
        // Without hardening pc, alpha and pm keep a state word; S-Clay1 its
        // anisotropy too.  The egg-shaped criterion is integrated beside a
        // second mechanism only.
        {"CRT 6 1.2 50.\n", 2},
        {"CRT 6 1.2 50.\nECR 0\n", 2},
        {"CRT 19 1.2 50. 10. 0.3\nCRT2 2 1.E9\n", 2},
        {"CRT 24 0.06 0.5 2.4 5. 0. 100.\n", 2},
        {"CRT 26 1.1 30. 0.6\n", 8},
        {"CRT 2 10.\nCRT2 6 1.2 50.\n", 2},
    };
    for (const Case &t : sound) {
        tvplas = Tvplas{};
        EXPECT_EQ(exit_status_of([&] { read(1, t.blocks); }), -1) << t.blocks << screen();
        EXPECT_EQ(tvplas.nvar, t.tally) << t.blocks;
    }
}

} // namespace
} // namespace voran
