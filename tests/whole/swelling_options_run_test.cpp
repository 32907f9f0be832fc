// Modules ALKA and RGIB up to their options: the TEST run's title, option
// echo and storage report (skyline, or multifrontal from a MUL line of a
// later module), the iteration defaults, the TMQ head of a transfer file,
// the stops of bad data, two modules in one file, the mode of model 107,
// and the module keyword that ends the options.
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Two plane-strain MBQ4 cells of model 107 (ALKA or RGIB reals), the side
// x = 0 held, x = 2 pulled (one non-zero set) and one load case.
std::string model_2d(bool rgib) {
    // The "1 5 9" record gives where the nodes of each cell start in the flat list below it, then
    // one past its end: cell 1 takes entries 1 to 4, cell 2 entries 5 to 8. The cells share nodes
    // 2 and 3. A further cell needs the counts, these starts, the node list and the type names
    // changed together.
    std::string d = "COOR\n0 0\n6 2\n0 0  1 0  1 1  0 1  2 0  2 1\n"
                    "ELEM\n0 0\n2 1\n1 5 9\n1 2 3 4  2 5 6 3\nMBQ4 MBQ4\n1 1\nconcrete\n";
    // The two forms differ in length: RGIB has five more integers after the common ones and 14
    // reals, where ALKA has 8 reals. The integers and the reals must change together.
    d += rgib ? "107 1 0 0 1 1 1 1 1 1\n1 1\n1. 2. 0.3 4. 5. 6. 7. 8. 9. 10. 11. 12. 13. 14.\n"
              : "107 1 0 0 1\n1 1\n2.4 30000. 0.2 20. 30. 60. 1.E-5 0.004\n";
    // Nodes 1 and 4 lie on x = 0, nodes 5 and 6 on x = 2, so these records depend on the node
    // order in COOR. The single non-zero set and the single load case are what the tests find
    // again as one loading function and one displacement function.
    d += "COND\n1\nNUL\n2\n2 1 4\n1 0\n2\n1 1\n0 1\n0\nIMP\n2\n2 5 6\n1\n0.1 0.1\n0\n"
         "CHAR\n1\nSOL\n0\n2\n2 5 6\n1\n1. 1.\n0\n";
    return d;
}

// One MTH8 cube; `group` is the group's records (empty: an elastic group).
std::string model_3d(const std::string &group) {
    // The group's records come last, so a caller's string must hold whole lines and end with a
    // newline; otherwise the module keyword would join its last record. There are no COND or CHAR
    // records here, unlike in the plane model.
    return "COOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0\n0 0 1  1 0 1  1 1 1  0 1 1\n"
           "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n" +
           (group.empty() ? std::string("1\n2.4 30000. 0.2\n") : group);
}

// The same eight reals as the ALKA form of model_2d, but with one integer fewer on the 107 line,
// so the two headers are not interchangeable.
const std::string kAlka3d = "107 0 0 1\n1 1\n2.4 30000. 0.2 20. 30. 60. 1.E-5 0.004\n";

// A module: keyword, MEXE, NPAS1, then the option lines.
std::string module(const std::string &keyword, int npas1, const std::string &options, int mexe = 0) {
    // Non-empty options must end with a newline. With empty options the next keyword follows NPAS1
    // directly, which is how the tests reach the defaults.
    return keyword + "\n" + std::to_string(mexe) + "\n" + std::to_string(npas1) + "\n" + options;
}

// The head of a temperature transfer file: one framed big-endian record of
// five integers (thermal nodes, 0, time values, stored steps, 0).
std::string transfer_head(int computed, int stored) {
    std::string r;
    // Shifting from the high byte down gives big-endian order whatever the host: 9 becomes 00 00
    // 00 09.
    auto i4 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) r.push_back(char((v >> s) & 0xff));
    };
    // The record length in bytes, 5 integers of 4, stands before and after the data, so the file
    // has 28 bytes. A sixth integer would need 24 in both places. The 8 thermal nodes match the
    // cube of model_3d.
    i4(20);
    for (int v : {8, 0, computed, stored, 0}) i4(uint32_t(v));
    i4(20);
    return r;
}

// The file holds the code as padded text; stoi skips the blanks and stops at the newline. The
// result -1 means that no file was written, and no case here expects that code.
int status_code(const Study &s) { return s.exists("etude_calc.mesg") ? std::stoi(s.read("etude_calc.mesg")) : -1; }

// The first two arguments reappear in the output names, as in etude_calc.list. The TEST record
// that opens the data makes these test runs: the same "E" also accompanies an EXEC run in the SURF
// tests.
const std::vector<std::string> kTest = {"etude", "calc", "E"};

TEST(SwellingOptions, AlkaTestRunEchoesEveryOptionAndTheSkylineStorage) {
    // CFT, LIM and TIM each carry three values because NPAS1 is 3. In NIT the second value is
    // NITER and the third the tolerance. DHY gives IYOU 0 and NYOU 2, followed by two records of
    // two values.
    const std::string options = "CFT\n1. 2. 3.\nLIM\n1. 1.5 2.\nNIT\n3 20 0.01\nSRE\n1 0 1\n0\nTIM\n0. 1. 1.\n"
                                "EFN\n2 0.5 0.5\nINU\n1\n0.25\nDHY\n0 2\n0. 1.\n1. 1.\nITG\n12\nSTK\nsave.stk\n"
                                "STU\nsave.stu\nMUL\n1 0\n";
    // The MUL line inside the module, and not after the header, is its own.
    const Study s = run_voran("TEST\n" + model_2d(false) + module("ALKA", 3, options) + "STOP\n", kTest);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_NE(l.find("( A L K A )"), std::string::npos);
    EXPECT_NE(l.find("Number of control FUNCTIONS of LOADING .............. =           1"), std::string::npos);
    EXPECT_NE(l.find("Number of control FUNCTIONS of DISPLACEMENTS ........ =           1"), std::string::npos);
    EXPECT_NE(l.find("1.50000E+00"), std::string::npos);
    // Integers are matched in a field 12 wide, so the blanks count: ten before 20, but nine before
    // 100 and eleven before 7.
    EXPECT_NE(l.find("(NITER) =          20"), std::string::npos);
    EXPECT_NE(l.find("0.01000"), std::string::npos);
    EXPECT_NE(l.find("SOLUTION METHOD : MULTIFRONTAL"), std::string::npos) << l;
    // An option that took too many or too few records would upset the reading of the next keyword,
    // so the echoes also check the length of each option's data.
    for (const char *k : {"CFT", "LIM", "NIT", "SRE", "TIM", "EFN", "INU", "DHY", "ITG", "STK", "STU", "MUL"})
        EXPECT_NE(s.screen.find(std::string("Reading keyword ") + k), std::string::npos) << k;
    // A bad ICOD1 is reported and reset, not fatal: the exit status above is still 0.
    EXPECT_NE(s.screen.find("mauvaise valeur de ICOD1 :"), std::string::npos);
    EXPECT_NE(s.screen.find("  ---> ICOD1 remis a "), std::string::npos);
}

TEST(SwellingOptions, RgibPrintsItsFixedFormatsAndMulOfALaterModuleChoosesMultifrontal) {
    const std::string options = "CFT\n1. 2. 3.\nLIM\n1. 1. 1.\n";
    // LINE and MUL stand after STOP, yet they decide the storage reported for RGIB. The data are
    // therefore searched beyond the module being run.
    const Study s =
        run_voran("TEST\n" + model_2d(true) + module("RGIB", 3, options) + "STOP\nLINE\nMUL\n4 0\n", kTest);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_NE(l.find("( R G I B )"), std::string::npos);
    EXPECT_NE(l.find("          Donnee de  1 Fonction(s) de Chargement"), std::string::npos);
    EXPECT_NE(l.find("          Donnee de  1 Fonction(s) de Conditions L."), std::string::npos);
    EXPECT_NE(l.find("          FONCTION  NO:   1"), std::string::npos);
    EXPECT_NE(l.find("SOLUTION METHOD : MULTIFRONTAL"), std::string::npos);
    // An empty option list with model 107: the default iterations.
    EXPECT_NE(l.find("(NITER) =         100"), std::string::npos);
    EXPECT_NE(l.find("Relative tolerance on convergence               NITER = 1.00000E-03"), std::string::npos);
}

TEST(SwellingOptions, SkylineWithoutMulAndWithAParLine) {
    // The second tail puts PARD where the RGIB test has LINE and MUL; unlike MUL, it leaves the
    // storage skyline.
    for (const std::string tail : {"STOP\n", "STOP\nPARD\n"}) {
        const Study s = run_voran("TEST\n" + model_3d(kAlka3d) + module("ALKA", 2, "") + tail, kTest);
        ASSERT_EQ(s.exit_status, 0) << tail << s.screen;
        EXPECT_NE(s.read("etude_calc.list").find("SOLUTION METHOD : SKYLINE"), std::string::npos) << tail;
    }
}

TEST(SwellingOptions, NitWithoutModel107PrintsThenFallsBack) {
    // The empty group string selects the elastic cube, which has no model 107.
    const Study s = run_voran("TEST\n" + model_3d("") + module("ALKA", 2, "NIT\n1 7 0.5\n") + "STOP\n", kTest);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_NE(l.find("(NITER) =           7"), std::string::npos);
    // Only the value read is printed; the default of 100 must not appear in the listing.
    EXPECT_EQ(l.find("(NITER) =         100"), std::string::npos);
}

TEST(SwellingOptions, TmqReadsTheHeadOfTheTransferFile) {
    // With M0 = 1 a list KPAS of NPAS1 entries follows the file name. Its entries number the
    // stored steps from 0, so with 3 stored steps 0 1 2 is accepted, while the stop cases below
    // refuse 3, a negative entry and a decreasing list.
    const Study s = run_voran_with("TEST\n" + model_3d(kAlka3d) + module("ALKA", 3, "TMQ\n1\nthermal.prtx\n0 1 2\n") +
                                       "STOP\n",
                                   {{"thermal.prtx", transfer_head(9, 3)}}, kTest);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_NE(l.find("READING TEMPERATURES AND HUMIDITIES COMPUTED BY VIZU\n          ------"), std::string::npos) << l;
    EXPECT_NE(l.find("Number of time steps calculated by VIZU ............. =           9"), std::string::npos);
    EXPECT_NE(l.find("Number of time steps stored by VIZU ..........(NPAS2) =           3"), std::string::npos);
    EXPECT_NE(l.find("Number of time steps required by ALKA ........(NPAS1) =           3"), std::string::npos);
    EXPECT_NE(s.screen.find("Reading keyword TMQ"), std::string::npos);
    keep_on_failure(s);
}

struct StopCase {
    const char *name;
    std::string keyword, options;
    int npas1;
    int code;
    // An empty string is found in any text, so such a case checks the status code alone.
    const char *screen;
};

TEST(SwellingOptions, BadDataStopsTheRun) {
    // With M0 = 0 there is no KPAS list and NPAS1 must equal NPAS2: against 3 stored steps, NPAS1
    // = 4 stops with 418.
    const std::string tmq0 = "TMQ\n0\nthermal.prtx\n";
    // The last case shows that TIM holds step lengths, not times: in 0. 1. 0. the third value
    // itself is the DT of zero, whereas the first value may be 0.
    const std::vector<StopCase> cases = {
        {"M0 0 with NPAS1 not NPAS2", "ALKA", tmq0, 4, 418, "ALKA : NPAS1 =    4"},
        {"KPAS equal to NPAS2", "RGIB", "TMQ\n1\nthermal.prtx\n0 1 3\n", 3, 419, "VIZU : NPAS2 =    3"},
        {"KPAS decreasing", "ALKA", "TMQ\n1\nthermal.prtx\n0 2 1\n", 3, 1001, "KPAS"},
        {"KPAS negative", "ALKA", "TMQ\n1\nthermal.prtx\n-1 0 1\n", 3, 1001, "KPAS"},
        {"M0 2 in ALKA", "ALKA", "TMQ\n2\nthermal.prtx\n", 3, 1001, "M0"},
        {"M0 2 in RGIB", "RGIB", "TMQ\n2\nthermal.prtx\n", 3, 1001, "M0"},
        {"NYOU 21", "ALKA", "DHY\n0 21\n", 3, 805, ""},
        {"IYOU 1", "RGIB", "DHY\n1 1\n0. 1.\n", 3, 9999, "**** IYOU doit etre egal a 0 ****"},
        {"NPAS1 0", "ALKA", "", 0, 1001, "NPAS1"},
        {"NITER negative", "ALKA", "NIT\n1 -1 0.01\n", 3, 1001, "NITER"},
        {"INU M3 2", "RGIB", "INU\n2\n", 3, 1001, "M3"},
        {"ICOUL 11", "RGIB", "PTX\n0 11\n", 3, 1001, "ICOUL"},
        {"HDQ without TMQ", "ALKA", "HDQ\n0\nthermal.prtx\n", 3, 1001, "HDQ"},
        {"INU file too short", "ALKA", "INU\n3\nthermal.prtx\n", 3, 1001, "NDLT"},
        {"INI file too short", "RGIB", "INI\nthermal.prtx\n", 3, 1001, "NDLT"},
        {"unreadable record", "ALKA", "TIM\n0. x 1.\n", 3, 1000, ""},
        {"TIM step of no length", "RGIB", "TIM\n0. 1. 0.\n", 3, 1001,
         "RGIB: list VTIM(J),J=1,NPAS1: value 3, DT = 0.00000E+00, is not positive"},
    };
    // ALKA cases use model 107 with its own reals and RGIB cases the elastic cube, as those reals
    // do not suit RGIB. The 28-byte transfer file is present in each run and also serves as the
    // file that is too short for INU and INI.
    for (const StopCase &c : cases) {
        const Study s = run_voran_with("TEST\n" + model_3d(c.keyword == "ALKA" ? kAlka3d : "") +
                                           module(c.keyword, c.npas1, c.options) + "STOP\n",
                                       {{"thermal.prtx", transfer_head(9, 3)}}, kTest);
        EXPECT_EQ(status_code(s), c.code) << c.name << "\n" << s.screen;
        EXPECT_NE(s.screen.find(c.screen), std::string::npos) << c.name << "\n" << s.screen;
        keep_on_failure(s);
    }
}

TEST(SwellingOptions, ViscosityLawWithoutTimStopsEvenWithTmq) {
    // This is the kAlka3d group with 108 in place of its second 0 and five more reals after the
    // first three. NPAS1 equals the 3 stored steps, so TMQ itself gives no reason to stop.
    const std::string group = "107 0 108 1\n1 1\n2.4 30000. 0.2 1. 1. 1. 1. 1. 20. 30. 60. 1.E-5 0.004\n";
    const Study s = run_voran_with("TEST\n" + model_3d(group) + module("ALKA", 3, "TMQ\n0\nthermal.prtx\n") + "STOP\n",
                                   {{"thermal.prtx", transfer_head(9, 3)}}, kTest);
    EXPECT_EQ(status_code(s), 9999) << s.screen;
    EXPECT_NE(s.screen.find("**** Mot-Cle TIM necessaire     ****"), std::string::npos) << s.screen;
}

// The first keyword line has a non-blank column 5: the module still reads
// the records that follow it.
TEST(SwellingOptions, TwoAlkaModulesEachReadTheirOwnData) {
    // NITER 7 and 9 differ from each other and from the default 100, so each line in the listing
    // can come only from its own module's NIT.
    const Study s = run_voran("TEST\n" + model_3d(kAlka3d) + module("ALKAS", 2, "NIT\n1 7 0.5\n") +
                                  module("ALKA", 3, "NIT\n1 9 0.5\n") + "STOP\n",
                              kTest);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_NE(l.find("(NITER) =           7"), std::string::npos);
    EXPECT_NE(l.find("(NITER) =           9"), std::string::npos);
}

TEST(SwellingOptions, AlkaBeforeRgibWithModel107StopsOnTheMode) {
    const Study s =
        run_voran("TEST\n" + model_3d(kAlka3d.substr(0, 0) + "107 0 0 1 1 1 1 1 1\n1 1\n1. 2. 0.3 4. 5. 6. 7. 8. 9. "
                                                              "10. 11. 12. 13. 14.\n") +
                      module("ALKA", 2, "") + module("RGIB", 2, "") + "STOP\n",
                  kTest);
    // Code 9999 is shared with other stops, such as a missing TIM, so the message must be checked
    // as well.
    EXPECT_EQ(status_code(s), 9999) << s.screen;
    EXPECT_NE(s.screen.find("not for module ALKA"), std::string::npos) << s.screen;
}

TEST(SwellingOptions, LimiAfterTheOptionsIsAModule) {
    // LIMI begins with the letters of the option LIM, so the option reader must tell them apart
    // and hand LIMI back as a module.
    const Study s = run_voran("TEST\n" + model_3d(kAlka3d) + module("ALKA", 2, "TIM\n0. 1.\n") + "LIMI\nSTOP\n", kTest);
    // LIMI is reached as a module and stops on its missing header records.
    EXPECT_EQ(status_code(s), 1000) << s.screen;
    EXPECT_NE(s.screen.find("MODULE : LIMI"), std::string::npos) << s.screen;
    EXPECT_NE(s.screen.find("Reading keyword TIM"), std::string::npos);
}

} // namespace
} // namespace voran::whole
