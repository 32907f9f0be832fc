// The time-stepping data shared by the transient diffusion modules: the
// option blocks read from a data file (load functions, condition-set
// functions, storage choices, the kinds of initial state with their
// refusals, the line left for the module loop), the load vector at a time
// point read past the element stresses of a flagged load case, and the
// print options of MEXE.
#include "modules/diffusion/transient_steps.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

//   4 ---- 5 ---- 6      element 1 (group 1): 1 2 5 4
//   |      |      |      element 2 (group 2): 2 3 6 and an empty slot
//   1 ---- 2 ---- 3      group 3 has no element
class StepData : public testing::ModelSandbox {
  protected:
    static constexpr int32_t kNpas1 = 3;
    FArray<double> vtemp = FArray<double>(kNpas1), vum = FArray<double>(6), vfg = FArray<double>(6), vft, vcond;
    FArray<int32_t> ksre = FArray<int32_t>(kNpas1), ktrav = FArray<int32_t>(6), kcond;
    StepTables tables;
    StepOptions options;
    const StepReader reader{"DTLI", "EXDTLI", false};

    void SetUp() override {
        ModelSandbox::SetUp();
        typex.value = 1;
        codl = Codl{2, 6, 1, 6};
        elem.nelt = 2;
        elem.ngrpe = 3;
        cont.nsig = 8;
        model::kpnte = FArray<int32_t>{1, 5, 9};
        model::knte = FArray<int32_t>{1, 2, 5, 4, 2, 3, 6, 0};
        model::kpgre = FArray<int32_t>{1, 2};
        model::kdlnc = FArray<int32_t>{0, 1, 2, 3, 4, 5, 6};
        condt.nset = 2;
        cchar.nchar = 2;
        tables.npas1 = kNpas1;
        tables.nchar = cchar.nchar;
        tables.ncset = condition_set_rows();
        vft = FArray<double>(int64_t{kNpas1} * tables.nchar);
        vft.fill(1.0);
        kcond = FArray<int32_t>(int64_t{kNpas1} * tables.ncset);
        vcond = FArray<double>(int64_t{kNpas1} * tables.ncset);
        ksre.fill(1);
        tables.vtemp = vtemp.view();
        tables.vft = vft.view();
        tables.kcond = kcond.view();
        tables.vcond = vcond.view();
        tables.ksre = ksre.view();
        set_condition_defaults(tables);
    }

    int read(const std::string &blocks) {
        data(blocks);
        return exit_status_of([&] { read_option_blocks(reader, tables, options, vum.view(), vfg.view(), ktrav.view()); });
    }

    std::vector<double> state() const {
        std::vector<double> v;
        for (int32_t i = 1; i <= 6; ++i) v.push_back(vum(i));
        return v;
    }
};

TEST_F(StepData, BlocksFillTheTablesAndLeaveTheNextModule) {
    ASSERT_EQ(read("CFT\n1 2 3\n9 9 9\nCFT\n1. 2. 3.\n4. 5.\n6.\n"
                   "LIM\n1 0 1 1. 2. 3.\n0 1 1 4. 5. 6.\nSRE\n1 0 1\n2\nLINE\n"),
              -1);
    // The second CFT block replaces the first; one read over three lines.
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(vft(i), double(i)) << i;
    // KCOND(K, J) and VCOND(K, J), set after set.
    const std::vector<int32_t> flags{1, 0, 0, 1, 1, 1};
    const std::vector<double> multipliers{1, 4, 2, 5, 3, 6};
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(kcond(i), flags[size_t(i - 1)]) << i;
        EXPECT_EQ(vcond(i), multipliers[size_t(i - 1)]) << i;
    }
    EXPECT_EQ(ksre(1), 1);
    EXPECT_EQ(ksre(2), 0);
    // A positive ISRC stores every element value.
    EXPECT_EQ(options.isrc, 8);
    EXPECT_EQ(next_data_line(), "LINE");
}

TEST_F(StepData, NoBlockKeepsTheDefaults) {
    ASSERT_EQ(read("STOP\n"), -1);
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(kcond(i), 1);
        EXPECT_EQ(vcond(i), 1.0);
        EXPECT_EQ(vft(i), 1.0);
    }
    EXPECT_EQ(options.iperm, 0);
    EXPECT_EQ(options.isrc, 0);
    EXPECT_EQ(options.storage_unit, 0);
    EXPECT_EQ(next_data_line(), "STOP");
}

TEST_F(StepData, InitialStates) {
    struct Case {
        const char *name;
        std::string data;
        std::vector<double> state;
        int32_t iperm;
    };
    const std::vector<Case> cases = {
        {"values", "INI\n0\n0\n1 2 3 4 5 6\n", {1, 2, 3, 4, 5, 6}, 0},
        {"uniform", "INI\n-1\n1\n7.5\n", {7.5, 7.5, 7.5, 7.5, 7.5, 7.5}, -1},
        // Node 2 belongs to both groups: the group listed last sets it; the
        // empty slot of element 2 is passed over.
        {"groups", "INI\n0\n2\n2 1 10. 2 20.\n", {10, 20, 20, 10, 10, 20}, 0},
        {"groups reversed", "INI\n0\n2\n2 2 20.\n1 10.\n", {10, 10, 20, 10, 10, 20}, 0},
        {"steady start", "INI\n0\n1\n3.\nINI\n1\n", {0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case &c : cases) {
        vum.fill(-1.0);
        options = StepOptions{};
        ASSERT_EQ(read(c.data + "STOP\n"), -1) << c.name << listing();
        EXPECT_EQ(state(), c.state) << c.name;
        EXPECT_EQ(options.iperm, c.iperm) << c.name;
    }
    EXPECT_NE(listing().find("Initialisation in STEADY STATE regime"), std::string::npos);
}

// Node 3 carries no unknown (NDLT = 5): the group values go to the first
// unknown of each node, node 3 is passed over.
TEST_F(StepData, GroupValuesGoToTheUnknownOfEachNode) {
    codl.ndlt = 5;
    model::kdlnc = FArray<int32_t>{0, 1, 2, 2, 3, 4, 5};
    vum.fill(-1.0);
    ASSERT_EQ(read("INI\n0\n2\n2 1 10. 2 20.\nSTOP\n"), -1) << listing();
    EXPECT_EQ(state(), (std::vector<double>{10, 20, 10, 10, 20, -1}));
}

TEST_F(StepData, InitialStateFromAFile) {
    IoOpenSpec spec;
    spec.name = "start.bin";
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(30, spec), IO_OK);
    BigEndianWriter w;
    for (int32_t i = 1; i <= 6; ++i) w.put_r8(0.5 * i);
    ASSERT_EQ(io_write_record(30, w.bytes()), IO_OK);
    io_close(30);
    ASSERT_EQ(read("INI\n0\n3\nstart.bin\nSTOP\n"), -1) << listing();
    EXPECT_EQ(state(), (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3}));

    // A record of fewer or more than NDLT values (another model) stops the
    // run with message 400 naming the file.
    for (int32_t n : {1, 7}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(io_open(30, spec), IO_OK);
        w.clear();
        for (int32_t i = 1; i <= n; ++i) w.put_r8(1.0);
        ASSERT_EQ(io_write_record(30, w.bytes()), IO_OK);
        io_close(30);
        EXPECT_EQ(read("INI\n0\n3\nstart.bin\n"), 1);
        EXPECT_NE(status_file().find("400"), std::string::npos) << status_file();
        EXPECT_NE(listing().find("The restart file start.bin is not valid or empty"), std::string::npos) << listing();
        EXPECT_NE(listing().find("its record 1 holds " + std::to_string(n) + " values, this model has NDLT = 6"),
                  std::string::npos)
            << listing();
    }
}

TEST_F(StepData, BadInitialStatesAreRefused) {
    struct Case {
        const char *name;
        std::string data;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"kind", "INI\n0\n4\n", "M2 = 4"},
        {"more pairs than room", "INI\n0\n2\n7 1 1. 1 1. 1 1. 1 1. 1 1. 1 1. 1 1.\n", "NG = 7"},
        {"negative count", "INI\n0\n2\n-1\n", "NG = -1"},
        {"group without element", "INI\n0\n2\n1 3 5.\n", "KTRAV(I) = 3"},
        {"unknown group", "INI\n0\n2\n2 1 5. 9 5.\n", "KTRAV(I) = 9"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read(c.data), 1) << c.name;
        EXPECT_NE(status_file().find("1001"), std::string::npos) << c.name;
        EXPECT_NE(listing().find(c.message), std::string::npos) << c.name << listing();
    }
}

TEST_F(StepData, ReadErrorsNameTheOptionAndTheRecord) {
    EXPECT_EQ(read("SRE\n1 1 1\nall\n"), 1);
    EXPECT_NE(status_file().find("1000"), std::string::npos);
    EXPECT_NE(listing().find("OPTION: SRE"), std::string::npos);
    EXPECT_NE(listing().find("ISRC"), std::string::npos) << listing();
}

// Case 1 carries the initial-stress flag, so its record is followed by one
// of element stresses, which the load vector passes over.
TEST_F(StepData, LoadVectorPassesOverTheStressesOfAFlaggedCase) {
    IoOpenSpec scratch;
    scratch.form = IoForm::Unformatted;
    scratch.status = IoStatus::Scratch;
    ASSERT_EQ(io_open(24, scratch), IO_OK);
    fchar.unit_vectors = 24;
    const auto write_case = [](double base, int32_t flag) {
        BigEndianWriter w;
        for (int32_t i = 1; i <= 6; ++i) w.put_r8(base * i);
        w.put_i4(flag);
        ASSERT_EQ(io_write_record(24, w.bytes()), IO_OK);
    };
    write_case(1.0, 1);
    BigEndianWriter stresses;
    for (int32_t i = 1; i <= 16; ++i) stresses.put_r8(-99.0);
    ASSERT_EQ(io_write_record(24, stresses.bytes()), IO_OK);
    write_case(100.0, 0);
    // VFT(J, 1) = J, VFT(J, 2) = 10 J.
    for (int32_t j = 1; j <= kNpas1; ++j) {
        vft(j) = j;
        vft(kNpas1 + j) = 10.0 * j;
    }
    FArray<double> vfm(6);
    for (int32_t j : {3, 1}) {
        load_vector("EXDTLI", tables, j, vfm.view(), vfg.view());
        for (int32_t i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(vfm(i), j * i + 10.0 * j * 100.0 * i) << j << ' ' << i;
    }
    cchar.nchar = 0;
    tables.nchar = 0;
    load_vector("EXDTLI", tables, 1, vfm.view(), vfg.view());
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(vfm(i), 0.0);
}

TEST(StepPrints, DigitsOfMexeAndTheFlagsOfImpr) {
    struct Case {
        int32_t mexe, impsol, impcon;
        bool tables, nodal, gradients, fluxes;
    };
    for (const Case &c : {Case{31, 1, 1, true, true, true, true}, Case{15, 0, 1, true, false, true, true},
                          Case{14, 1, 0, false, true, false, false}, Case{9, 2, 2, true, false, false, true},
                          Case{0, 2, 2, false, false, false, false}}) {
        impr.impsol = c.impsol;
        impr.impcon = c.impcon;
        const StepPrints p = step_prints(c.mexe);
        EXPECT_EQ(p.tables, c.tables) << c.mexe;
        EXPECT_EQ(p.nodal, c.nodal) << c.mexe;
        EXPECT_EQ(p.gradients, c.gradients) << c.mexe;
        EXPECT_EQ(p.fluxes, c.fluxes) << c.mexe;
    }
}

} // namespace
} // namespace voran
