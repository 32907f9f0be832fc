/*
 * Checks what the shared records hold after the start-up calls iosvor and bdatac, after
 * fresh_shared_records, and after a second cmain_api call in the same process. The records are
 * global and outlive a test, so the tests first write odd values into them and then look at what
 * the reset brought back or left alone. One test works on source text instead: it collects the
 * record names from the headers and looks each of them up in the code of the fresh start.
 */
#include "kernel/initial_values.hpp"

#include "kernel/startup.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace voran {
namespace {

// The 9 written first makes the final 0 prove that iosvor itself clears mexe. The 100 slots hold
// at this stage; once bdatac has run as well, the next test finds 500.
TEST(InitialValues, IosvorSetsThePoolCountersBeforeBdatac) {
    esexe.mexe = 9;
    iosvor();
    EXPECT_EQ(alloc.top, 1);
    EXPECT_EQ(alloc.in_use, 1);
    EXPECT_EQ(alloc.peak, 1);
    EXPECT_EQ(alloc.per_word, 2);
    EXPECT_EQ(alloc.locva_slots, 100);
    EXPECT_EQ(esexe.mexe, 0);
}

TEST(InitialValues, RecordsAfterStartUp) {
    // What the machine configuration set stays as it is.
    elem.ncg = 60;
    elem.ncm = 300;
    elem.nprel = 13;
    iosvor();
    bdatac();

    EXPECT_EQ(alloc.top, 1);
    EXPECT_EQ(alloc.in_use, 1);
    EXPECT_EQ(alloc.peak, 1);
    EXPECT_EQ(alloc.per_word, 2);
    EXPECT_EQ(alloc.locva_slots, 500);
    EXPECT_EQ(elem.nnel, 27);
    EXPECT_EQ(elem.ncg, 60);
    EXPECT_EQ(elem.ncm, 300);
    EXPECT_EQ(elem.nprel, 13);

    ASSERT_EQ(locva.slot.size(), 500);
    // ASSERT ends the test at the first wrong slot, which avoids up to 500 repeats of one failure.
    // Indices of these arrays start at 1.
    for (int32_t i = 1; i <= 500; ++i) ASSERT_EQ(locva.slot(i), 1) << "slot " << i;
    ASSERT_EQ(imodac.flag.size(), 1000);
    for (int32_t i = 1; i <= 1000; ++i) ASSERT_EQ(imodac.flag(i), 1) << "model " << i;

    EXPECT_EQ(fadres.values_per_rec, 250);
    EXPECT_EQ(types::isolv, 0);
    EXPECT_EQ(datexe.text, std::string(30, ' '));
    EXPECT_EQ(angle.pi, 3.141592653589793);
    EXPECT_EQ(iterlo.tol, 0.01);
    EXPECT_EQ(iterlo.pil, 0);
    EXPECT_EQ(lvec.lbuf, 100000000);
    EXPECT_EQ(lvec.npage, 1);
    EXPECT_EQ(tact1.word(4), 0.0);
    EXPECT_EQ(tact1.word(5), 1.0e-6);
    EXPECT_EQ(tact1.word(6), 1.0e-4);
    EXPECT_EQ(tact2.word(12), 0);
    EXPECT_EQ(tolmul.factor, 20.0);
}

TEST(InitialValues, BdatacResetsTheFlagsItOwns) {
    // Values a record cannot hold at start: bdatac must bring them back.
    asse.nsym = cchar.nchar = condt.nset = condt.nclt_max = 5;
    cont.nsig = cont.ncomp = impr.impsol = impr.impcon = 5;
    pint.npg_max = pint.lpint = plas.npg = 5;
    types::isolv = 2;
    datexe.text = std::string(30, 'x');
    corgt = {1, 1};
    dtnsym.value = dynii.damping = ecoul.value = flam07.value = forma.value = 1;
    gescoq = {1, 2, 3, 4};
    gespou.value = linh.value = 1;
    sigz = {1, 9};
    tact2.word(12) = 3;
    // iosvor is not called here, so the zeros and blanks below come from bdatac alone.
    bdatac();
    for (int32_t v : {asse.nsym, cchar.nchar, condt.nset, condt.nclt_max, cont.nsig, cont.ncomp, impr.impsol,
                      impr.impcon, pint.npg_max, pint.lpint, plas.npg, types::isolv, corgt.coupled, corgt.phase,
                      dtnsym.value, dynii.damping, ecoul.value, flam07.value, forma.value, gescoq.nonlinear,
                      gescoq.sizing, gescoq.npg_layer, gescoq.nnode, gespou.value, linh.value, sigz.initial_stress,
                      sigz.ltable, tact2.word(12)})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(datexe.text, std::string(30, ' '));
}

// The fresh start gives every record its start value and the model's
// tables back; the unit layer's records stay as the unit layer has them.
TEST(InitialValues, FreshRecordsAreTheStartValues) {
    elem.ncg = 3;
    types::isolv = 2;
    murta.words(1) = 1;
    codl.nnt = 7;
    model::vcorg.allocate(4);
    model::kpnte.allocate(3);
    tab_mul::kicn.allocate(5);
    cfic.set_slot(20, "QDA");
    fresh_shared_records();
    // Comparing with a newly constructed record keeps this test valid when a default value in the
    // header changes.
    EXPECT_EQ(elem.ncg, Elem{}.ncg);
    EXPECT_EQ(types::isolv, 0);
    EXPECT_EQ(murta.words(1), Murta{}.words(1));
    EXPECT_EQ(codl.nnt, Codl{}.nnt);
    EXPECT_FALSE(model::vcorg.allocated());
    EXPECT_FALSE(model::kpnte.allocated());
    EXPECT_FALSE(tab_mul::kicn.allocated());
    EXPECT_EQ(cfic.slot(20), "QDA");
    // The fresh start leaves cfic alone, so the name put in slot 20 has to be removed by hand or
    // it would stay for later tests.
    cfic = Cfic{};
}

// Every record instance declared in records/ is named by the fresh start
// (the unit layer's two aside): a record added there is added here too.
TEST(InitialValues, FreshStartNamesEveryRecord) {
    // The sources are read at run time, so the tree above the test data directory must be present.
    const std::filesystem::path top = std::filesystem::path(VORAN_TEST_DATA) / "..";
    const auto text = [](const std::filesystem::path &p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string fresh = text(top / "kernel" / "fresh_records.cpp");
    // Group 1 takes the names declared on one line. The type part is lazy on purpose: for "inline
    // Foo a, b;" it stops at "Foo" and leaves "a, b", while a greedy match would swallow "Foo a,"
    // and lose a.
    const std::regex instance(R"(^\s*inline\s+(?!constexpr)[\w:<>, ]+?\s+(\w+(?:\s*,\s*\w+)*)\s*(=[^;]*)?;)");
    int32_t seen = 0;
    for (const auto &entry : std::filesystem::directory_iterator(top / "records")) {
        if (entry.path().extension() != ".hpp") continue;
        std::istringstream lines(text(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            // A parenthesis without an equals sign is taken for a function and skipped; with one,
            // it may belong to an initialiser, so the pattern decides.
            if (line.find('(') != std::string::npos && line.find('=') == std::string::npos) continue;
            if (!std::regex_search(line, m, instance)) continue;
            std::istringstream names(std::regex_replace(m[1].str(), std::regex(","), " "));
            for (std::string name; names >> name;) {
                if (name == "cfic" || name == "messg") continue;
                ++seen;
                // The name must follow a blank, a colon or the start of the text. This admits
                // "model::vcorg = " but keeps a longer name that merely ends in the same letters
                // from counting.
                EXPECT_TRUE(std::regex_search(fresh, std::regex("(^|[ :])" + name + " = ")))
                    << name << " of " << entry.path().filename();
            }
        }
    }
    // Guards against an empty success: a wrong path or a pattern that no longer matches would
    // leave the loop with nothing to check.
    EXPECT_GT(seen, 300);
}

// A second run in the process (the entry called again) starts as the first
// did: COOR builds its tables again, the records that the first run and
// what came after it left are back at their start values.
class RunsInOneProcess : public testing::Sandbox {};

TEST_F(RunsInOneProcess, ASecondRunStartsAsTheFirst) {
    write_file("s_m.data", "EXEC\nCOOR\n1 0\n2 2\n0. 0. 1. 0.\nSTOP\n");
    ASSERT_EQ(testing::exit_status_of([] { cmain_api("s", "m"); }), -1) << screen();
    EXPECT_EQ(codl.nnt, 2);
    // These writes stand for leftovers of the first run. The second study has three nodes in place
    // of two, so a stale table would also show in nnt.
    elem.ncg = 3;
    asse.nsym = 1;
    write_file("s_m.data", "EXEC\nCOOR\n1 0\n3 2\n0. 0. 1. 0. 2. 0.\nSTOP\n");
    EXPECT_EQ(testing::exit_status_of([] { cmain_api("s", "m"); }), -1) << screen();
    EXPECT_EQ(screen().find("may appear only once"), std::string::npos) << screen();
    EXPECT_EQ(codl.nnt, 3);
    EXPECT_EQ(elem.ncg, Elem{}.ncg);
    EXPECT_EQ(asse.nsym, 0);
}

} // namespace
} // namespace voran
