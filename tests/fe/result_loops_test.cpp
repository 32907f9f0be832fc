/*
 * Runs the element result loops over a model of two elements and checks the rows, states and
 * shared records they leave. The family routine sets a row's first value to 100 times the element
 * number plus the option code and adds 1 to the second, so a row shows which element ran and from
 * what start. Much of the input sits in shared records such as cont, elem and modex, which a test
 * must set before it calls a loop. The shell fixture extends the general one with nodes of six
 * degrees of freedom.
 */
#include "fe/result_loops.hpp"
#include "fe/shell_result_loop.hpp"

#include "records/families.hpp"
#include "tests/fe/element_loops_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

using testing::g_calls;
using testing::loop_family;

class ResultLoops : public testing::LoopModel {
  protected:
    std::vector<double> u{0.1, -0.2, 0.3};
    FArray<double> vplas = FArray<double>(2), vcoel = FArray<double>(8), aux = FArray<double>(18);

    void SetUp() override {
        LoopModel::SetUp();
        cont.nsig = 4;
        for (int i = 1; i <= 8; ++i) vcoel(i) = i;
        vplas.fill(0.0);
    }
    // The views are taken at the call, so a test may reallocate vcoel, vcone or u first. Code 7
    // shows up as 107 and 207.
    void run_contr(int32_t mode, int32_t nval = 1) {
        contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(),
              FView<double>(u.data(), int64_t(u.size())), vplas.view(), nval, 0, kloce.view(), vcore.view(), vdle.view(),
              vint.view(), vcone.view(), vnoli.view(), vcoel.view(), aux.view(), mode, 7, loop_family);
    }
    std::vector<double> rows() { return std::vector<double>(vcoel.data(), vcoel.data() + 8); }
};

TEST_F(ResultLoops, StorageModes) {
    struct Row {
        int32_t mode;
        std::vector<double> rows;
    };
    // Mode 0 keeps what the family leaves: (1, 2, 3, 4) becomes (107, 3, 3, 4). Mode 1 adds the
    // old row to that: 1 + 107 = 108, 2 + 3 = 5, 3 + 3 = 6, 4 + 4 = 8. Mode 5 leaves the rows as
    // they were.
    const Row table[] = {
        {0, {107, 3, 3, 4, 207, 7, 7, 8}},
        {1, {108, 5, 6, 8, 212, 13, 14, 16}},
        {2, {107, 3, 3, 4, 207, 7, 7, 8}}, // types neither "MB" nor "MT": the values alone
        {5, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Row &r : table) {
        for (int i = 1; i <= 8; ++i) vcoel(i) = i;
        vplas.fill(0.0);
        run_contr(r.mode);
        EXPECT_EQ(rows(), r.rows) << r.mode;
        EXPECT_EQ(vplas(1), 1.0); // the state is stored back in every mode
        EXPECT_EQ(vplas(2), 1.0);
    }
    // The element counter ends one past the last of the two elements.
    EXPECT_EQ(assmie.element, 3);
    EXPECT_EQ(eletyp.name, "SP2     ");
    EXPECT_EQ(rgdt.nnel, 2);
    EXPECT_EQ(rgdt.ndle, 4);
}

TEST_F(ResultLoops, InactiveAndLaterGroupsKeepTheirRows) {
    model::kprop(7) = 0; // group 2 inactive
    run_contr(0);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1}));
    EXPECT_EQ(rows(), (std::vector<double>{107, 3, 3, 4, 5, 6, 7, 8}));
    model::kprop(7) = 1;
    // With the increment at 2, these words make the loop pass over element 1, whose group is still
    // active in kprop.
    murta.words(1) = 1;
    murta.words(2) = 3;
    bfgs.incr = 2;
    g_calls.clear();
    run_contr(1);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{2}));
    EXPECT_EQ(vplas(1), 1.0); // element 1 passed over: its state is unchanged
}

TEST_F(ResultLoops, NoResultValuesOrNoElements) {
    cont.nsig = 0;
    run_contr(0);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(rows(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(vplas(1), 1.0);
    elem.nelt = 0;
    assmie.element = 9;
    run_contr(0);
    // The counter is set even with no element to handle: 9 becomes 0 + 1.
    EXPECT_EQ(assmie.element, 1);
}

TEST_F(ResultLoops, InterpolatingModeOverflowStops) {
    cont.nsig = 3841;
    vcoel.allocate(2 * 3841);
    vcone.allocate(3841);
    EXPECT_EQ(stops([&] { run_contr(2); }), 1);
    EXPECT_EQ(status_code(), "801");
}

TEST_F(ResultLoops, ExtvnlReplacesAndPassesOverStructuralTypes) {
    model::ktype(2) = "EJ2     ";
    assmie.element = 42;
    extvnl(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(),
           FView<double>(u.data(), 3), vplas.view(), 0, 0, kloce.view(), vcore.view(), vdle.view(), vint.view(),
           vcone.view(), vnoli.view(), vcoel.view(), none.view(), 72, loop_family);
    // The EJ2 element is passed over and keeps 5 to 8. Element 1 gets 100 + 72 without its old
    // first value.
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1}));
    EXPECT_EQ(rows(), (std::vector<double>{172, 3, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(assmie.element, 42);
}

TEST_F(ResultLoops, ParallelFormsGiveTheSerialResults) {
    contrpar(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(),
             FView<double>(u.data(), 3), vplas.view(), 1, 0, kloce.view(), vcore.view(), vdle.view(), vint.view(),
             vcone.view(), vnoli.view(), vcoel.view(), aux.view(), 0, 7, loop_family);
    EXPECT_EQ(rows(), (std::vector<double>{107, 3, 3, 4, 207, 7, 7, 8}));
    contrspar(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(),
              FView<double>(u.data(), 3), vplas.view(), 1, 0, kloce.view(), vcore.view(), vdle.view(), vint.view(),
              vcone.view(), vnoli.view(), vcoel.view(), aux.view(), vke.view(), 1, 77, loop_family);
    // Mode 1 starts from the rows contrpar just stored. Under code 77 the family turns (107, 3, 3,
    // 4) into (177, 4, 3, 4), and adding the old row gives (284, 7, 6, 8).
    EXPECT_EQ(rows(), (std::vector<double>{284, 7, 6, 8, 484, 15, 14, 16}));
}

TEST_F(ResultLoops, InterpolatingModeForMassiveElements) {
    // Element 1 ("MB", two points): the row holds 4 values a node, taken to
    // the points with the nodal weights that follow the point weights in vint.
    model::ktype(1) = "MBQ2    ";
    cont.nsig = 8;
    vcoel.allocate(16);
    for (int i = 1; i <= 16; ++i) vcoel(i) = i;
    kinte = FArray<int32_t>{0, 2, 0, 0};
    vint = FArray<double>{1.0, 1.0, 0.75, 0.25, 0.25, 0.75};
    run_contr(2, 0);
    // The old row holds 1 to 4 for node 1 and 5 to 8 for node 2. Its first value is 0.75 * 1 +
    // 0.25 * 5 = 2 at point 1, giving 107 + 2 = 109, and 0.25 * 1 + 0.75 * 5 = 4 at point 2,
    // giving 5 + 4 = 9. Element 2 is not "MB", so no old values are added.
    EXPECT_EQ(std::vector<double>(vcoel.data(), vcoel.data() + 16),
              (std::vector<double>{109, 6, 7, 9, 9, 11, 13, 15, 207, 11, 11, 12, 13, 14, 15, 16}));
}

TEST_F(ResultLoops, PlaneBeamsUnderLineAreCorrectedByTheirLoadTable) {
    // Two plane beams of three degrees of freedom a node.
    codl = Codl{2, 3, 3, 9};
    model::kdlnc = FArray<int32_t>{0, 3, 6, 9};
    model::kneq.allocate(9);
    for (int i = 1; i <= 9; ++i) model::kneq(i) = i;
    reso.neq = 9;
    u.assign(9, 0.0);
    model::ktype(1) = "PB2     ";
    model::ktype(2) = "PB2     ";
    cont.nsig = 9;
    vcoel.allocate(18);
    vcoel.fill(0.0);
    vcone.allocate(9);
    // Nine table values a beam: element 2 gets zeros, so its row shows the derived values 7 to 9
    // without any load.
    for (int k = 1; k <= 9; ++k) aux(k) = k;
    for (int k = 10; k <= 18; ++k) aux(k) = 0.0;
    modex.keyword = "LINE";
    sigz.ltable = 18;
    run_contr(1, 0);
    // B = (107, 1, 0, ...) less A = (1..9), length 1; then B = (207, 1, 0, ...), A = 0, length 2.
    EXPECT_EQ(std::vector<double>(vcoel.data(), vcoel.data() + 18),
              (std::vector<double>{106, -1, -3, -4, -5, -6, 51, -9, -11.5, 207, 1, 0, 0, 0, 0, 103.5, 1, -1}));
    vcoel.fill(0.0);
    sigz.ltable = 0; // no load table: stored uncorrected
    run_contr(1, 0);
    // Uncorrected, value 7 stays 0. With the table it was the mean of values 1 and 4: (106 - 4) /
    // 2 = 51.
    EXPECT_EQ(vcoel(1), 107.0);
    EXPECT_EQ(vcoel(7), 0.0);
}

// Shells: nodes of six degrees of freedom, all free.
class ShellLoop : public ResultLoops {
  protected:
    std::vector<int32_t> seen_marks;
    static inline ShellLoop *self = nullptr;

    static void shell_family(ElementCall &c) {
        // Records words 2 and 3 of the group's properties as they stand during the call, since the
        // loop leaves no trace of its marks: 25 in word 3 gives 25, 25 in word 2 gives 2500.
        self->seen_marks.push_back(c.kprop(2) * 100 + c.kprop(3));
        loop_family(c);
    }
    void SetUp() override {
        ResultLoops::SetUp();
        self = this;
        gescoq = Gescoq{}; // no multilayer nodes: the rearranged row is the layer count alone
        codl = Codl{2, 3, 6, 18};
        model::kdlnc = FArray<int32_t>{0, 6, 12, 18};
        model::kneq.allocate(18);
        for (int i = 1; i <= 18; ++i) model::kneq(i) = i;
        reso.neq = 18;
        u.assign(18, 0.0);
        model::ktype(1) = "CM3     "; // group 1: multilayer shells, one layer
        model::ktype(2) = "CO3     "; // group 2: shells of material model 1
        elem.ncg = 6;
        model::kprop.allocate(12);
        model::kprop.fill(0);
        // With NCG at 6, word NCG - 1 is word 5, so this single 1 is both the active mark and the
        // layer count. Group 2 starts at word 7.
        model::kprop(5) = 1;  // group 1 active (word NCG - 1) and its layer count (word 5)
        model::kprop(11) = 1; // group 2 active
        model::kprop(7) = 1;  // group 2 material model 1
    }
    void run(int32_t store) {
        Rgdt r;
        r.icod = 7;
        comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(),
               FView<double>(u.data(), 18), vplas.view(), 0, 0, kloce.view(), vcore.view(), vdle.view(), vint.view(),
               vcone.view(), vnoli.view(), vcoel.view(), none.view(), store, r, shell_family);
    }
};

TEST_F(ShellLoop, LinearModuleRecomputesEveryShellAndRearranges) {
    modex.keyword = "LINE";
    // The family sees 25 in property words that are 0 here; the copy shows that the model's words
    // are the same after the run.
    const std::vector<int32_t> before(model::kprop.data(), model::kprop.data() + 12);
    run(0);
    EXPECT_EQ(seen_marks, (std::vector<int32_t>{25, 2500})); // CM: word 3; CO of model 1: word 2
    EXPECT_EQ(std::vector<int32_t>(model::kprop.data(), model::kprop.data() + 12), before);
    // Element 1 ("CM", one layer) rearranged: the layer count first.
    EXPECT_EQ(rows(), (std::vector<double>{1, 0, 0, 0, 207, 7, 7, 8}));
}

TEST_F(ShellLoop, OwnShellResultsAreKeptAndLaterShellsStillComputed) {
    modex.keyword = "DUVU";
    run(1);
    // The CM element is not computed under this keyword, and its row is not even rearranged. The
    // loop still goes on to the CO element, where store 1 adds the old row: 5 + 207 = 212.
    EXPECT_EQ(g_calls, (std::vector<int32_t>{2}));
    EXPECT_EQ(rows(), (std::vector<double>{1, 2, 3, 4, 212, 13, 14, 16}));
}

TEST_F(ShellLoop, ModelWithoutShellsIsLeftAlone) {
    model::ktype(1) = "SP6     ";
    model::ktype(2) = "SP6     ";
    typea.name = "XXXXXXXX";
    run(0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(rows(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(typea.name, std::string(8, ' '));
}

} // namespace
} // namespace voran
