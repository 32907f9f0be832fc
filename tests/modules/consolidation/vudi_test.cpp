// VUDI's option reader in-process, on a model of two CBQ8 in two groups:
// what the options leave in the work arrays, the creep record and the
// group properties, the records of the INP and NAP scratch files, and the
// refusal of creep on a model without creep data; the list of the
// degrees of freedom that COND prescribed.
#include "modules/consolidation/vudi.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/text.hpp"
#include "modules/linear/line.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

// Two CBQ8 stacked, y from 0 to 2, element e in group e.
const std::string kModel = R"(COOR
1 0
13 2
0 0  1 0  1 1  0 1  0.5 0  1 0.5  0.5 1  0 0.5
1 2  0 2  1 1.5  0.5 2  0 1.5
ELEM
1 0
2 2
1 9 17
1 2 3 4 5 6 7 8   4 3 9 10 7 11 12 13
CBQ8 CBQ8
1 2
lower soil
1 1 0. 1000. 0. 10. 0.3 0. 1.E-2 1.E-2 0.
upper soil
1 1 0. 2000. 0. 10. 0.3 0. 1.E-2 1.E-2 0.
)";

// The condition tables, the load factors and the water table coefficients are all sized with this
// count, so an option line with one value per step must give three.
constexpr int32_t kNpas1 = 3;

class VudiOptionsRead : public testing::ModuleRun {
  protected:
    VudiOptions options;

    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }

    // The model, then the option lines of a VUDI module read with two
    // condition sets and one load case.
    void read_options(const std::string &lines) {
        // The loop runs the driver of each keyword before VUDI and stops without running VUDI's
        // own, so the option lines are still unread when lecsnl is called directly below.
        open_exec_data(kModel + "VUDI\n" + lines);
        while (next_keyword() && modex.keyword != "VUDI") find_module_driver(modex.keyword)();
        condt.nset = 2;
        cchar.nchar = 1;
        using namespace vudi_m;
        // As the module driver is bypassed, the work arrays must be sized here before the reader
        // stores into them. Their lengths follow codl and elem, which hold the model's sizes only
        // once the loop above has read it.
        for (auto *a : {&vum, &vdum, &vfg}) fresh_array(*a, codl.ndlt);
        fresh_array(vft, kNpas1);
        for (auto *a : {&kcond, &ksre}) fresh_array(*a, 2 * kNpas1);
        fresh_array(vcond, 2 * kNpas1);
        fresh_array(vcondec, kNpas1);
        fresh_array(knelm, elem.nelt);
        fresh_array(pvols, 2 * elem.ngrpe);
        fflu.words.deallocate();
        fflu.words.allocate(5 * elem.ngrpe);
        // Groups that FLU does not list are expected to read as zero, so the table has to start
        // cleared.
        fflu.words.fill(0.0f);
        // A status of -1 means that the reader returned without stopping the run.
        ASSERT_EQ(testing::exit_status_of([this] { lecsnl(kNpas1, 2, options); }), -1) << screen();
    }

    // The records of a scratch file from its start.
    static std::vector<std::vector<unsigned char>> records_of(int32_t unit) {
        std::vector<std::vector<unsigned char>> out;
        // The reader leaves the unit positioned after its last write, so it is rewound before
        // reading; the first status other than IO_OK ends the list.
        io_rewind(unit);
        std::vector<unsigned char> bytes;
        while (io_read_record(unit, bytes) == IO_OK) out.push_back(bytes);
        return out;
    }
};

int32_t int_of(const std::vector<unsigned char> &record) {
    BigEndianReader r(record);
    int32_t v = 0;
    EXPECT_TRUE(r.get_i4(v));
    // The record must hold the integer and nothing more: a longer one would still decode, but
    // fails here.
    EXPECT_EQ(record.size(), 4u);
    return v;
}

std::vector<double> reals_of(const std::vector<unsigned char> &record) {
    BigEndianReader r(record);
    std::vector<double> v(record.size() / 8);
    for (double &x : v) EXPECT_TRUE(r.get_r8(x));
    return v;
}

TEST_F(VudiOptionsRead, GaussPointsOfEveryElement) {
    // A 0 in place of an element count selects the whole mesh, so both elements are listed in
    // order.
    read_options("GAU\n0\ngauss.out\nSTOP\n");
    EXPECT_EQ(options.nbelm, 2);
    EXPECT_EQ(vudi_m::knelm(1), 1);
    EXPECT_EQ(vudi_m::knelm(2), 2);
    EXPECT_EQ(stok.gau, 1);
    EXPECT_EQ(trim(fstok.ficgau()), "gauss.out");
}

TEST_F(VudiOptionsRead, UnitWeightsByGroupTheLaterListingWins) {
    read_options("MNA\n2 2 2\n17. 18.\n20. 21.\n9.81\n");
    EXPECT_EQ(options.mna, 1);
    EXPECT_EQ(options.gamma_w, 9.81);
    // The dry weights of the groups come first, then the saturated ones. Group 2 is listed twice,
    // so 17 and 20 are replaced by 18 and 21 in entries 2 and 4, while group 1 stays at 0.
    const double want[] = {0., 18., 0., 21.};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vudi_m::pvols(i), want[i - 1]) << i;
}

TEST_F(VudiOptionsRead, CreepParametersFollowTheHydraulicData) {
    read_options("FLU\n1 2\n5.\n1.E-3\n0.5\n2.\n100.\n");
    // The creep record is single precision; the copy in vprop is therefore compared with the
    // widened float, since 1.e-3f is not equal to the double 1.e-3.
    const float want[] = {5.f, 1.e-3f, 0.5f, 2.f, 100.f};
    // nreal is the stride from one group to the next in vprop. The creep block starts six places
    // after the water unit weight: with the weight in place 4, group 2 has its creep values at
    // nreal + 10 to nreal + 14.
    const int32_t nreal = elem.ncm + elem.nprel, at = rggw.word(1) + 6;
    EXPECT_EQ(fflu.on, 1);
    for (int32_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(fflu.parameter(k, 1, 2), 0.0f) << k;
        EXPECT_EQ(fflu.parameter(k, 2, 2), want[k - 1]) << k;
        EXPECT_EQ(model::vprop(nreal + at + k - 1), double(want[k - 1])) << k;
    }
}

TEST_F(VudiOptionsRead, CreepOnAModelWithoutCreepDataIsRefused) {
    // read_options cannot serve here: it expects the reader to succeed, and the model number must
    // be changed between reading the model and reading FLU.
    open_exec_data(kModel + "VUDI\nFLU\n1 2\n5.\n1.E-3\n0.5\n2.\n100.\n");
    while (next_keyword() && modex.keyword != "VUDI") find_module_driver(modex.keyword)();
    // The first integer of group 2, its material model number, is replaced by a model that has no
    // creep data.
    model::kprop(elem.ncg + 1) = 5;
    fresh_array(vudi_m::vum, codl.ndlt);
    fflu.words.deallocate();
    fflu.words.allocate(5 * elem.ngrpe);
    EXPECT_EQ(testing::exit_status_of([this] { lecsnl(kNpas1, 1, options); }), 1);
    EXPECT_NE(screen().find("FLU"), std::string::npos) << screen();
}

TEST_F(VudiOptionsRead, ConditionTablesRowPerSet) {
    read_options("LIM\n1 0 1  0 1 1  1. 2. 3.  4. 5. 6.\n");
    const int32_t kcond[2][3] = {{1, 0, 1}, {0, 1, 1}};
    const double vcond[2][3] = {{1., 2., 3.}, {4., 5., 6.}};
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= kNpas1; ++j) {
            // The set index varies fastest: entry 2 is set 2 at step 1 (4.), and entry 3 is set 1
            // at step 2 (2.).
            EXPECT_EQ(vudi_m::kcond(i + (j - 1) * 2), kcond[i - 1][j - 1]) << i << ' ' << j;
            EXPECT_EQ(vudi_m::vcond(i + (j - 1) * 2), vcond[i - 1][j - 1]) << i << ' ' << j;
        }
}

TEST_F(VudiOptionsRead, InitialPressuresByGroupOnTheScratchFile) {
    // In order: mode 1, the uniform switch, the uniform pressure 50, one group, its number, then
    // the profile of that group. Each item becomes a record of its own, in the sequence inpcsnl
    // reads back.
    read_options("INP\n1\n1.\n50.\n1\n2\n2 10. 20. 0. 1.\n");
    EXPECT_EQ(options.inp, 1);
    EXPECT_EQ(options.knum(1), 2);
    const auto r = records_of(fstkch.inp);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(int_of(r[0]), 1);
    EXPECT_EQ(reals_of(r[1]), std::vector<double>{1.});
    EXPECT_EQ(reals_of(r[2]), std::vector<double>{50.});
    EXPECT_EQ(int_of(r[3]), 1);
    EXPECT_EQ(int_of(r[4]), 2);
    // The group number and its four reals share one record without padding, 36 bytes, so they are
    // decoded by hand rather than with int_of or reals_of.
    ASSERT_EQ(r[5].size(), 4u + 4 * 8);
    BigEndianReader g(r[5]);
    int32_t group = 0;
    double v[4] = {};
    g.get_i4(group);
    for (double &x : v) g.get_r8(x);
    EXPECT_EQ(group, 2);
    EXPECT_EQ(v[0], 10.);
    EXPECT_EQ(v[1], 20.);
    EXPECT_EQ(v[3], 1.);
}

TEST_F(VudiOptionsRead, WaterTableOnTheScratchFile) {
    // The repeat form 13*4. gives one initial head per node, as mode 0 needs; mode 2 takes the
    // single head 6. The three coefficients close the data because the first integer is 1.
    read_options("NAP\n1\n0\n13*4.\n2\n6.\n0.5 0.7 1.\n");
    EXPECT_EQ(options.nap, 1);
    const auto r = records_of(fstkch.nap);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(int_of(r[0]), 1);
    EXPECT_EQ(int_of(r[1]), 0);
    EXPECT_EQ(reals_of(r[2]), std::vector<double>(13, 4.));
    EXPECT_EQ(int_of(r[3]), 2);
    EXPECT_EQ(reals_of(r[4]), std::vector<double>{6.});
    const std::vector<double> coefficients{0.5, 0.7, 1.};
    EXPECT_EQ(reals_of(r[5]), coefficients);
    // The coefficients are also kept in vcondec, indexed by step.
    for (int32_t j = 1; j <= kNpas1; ++j) EXPECT_EQ(vudi_m::vcondec(j), coefficients[std::size_t(j - 1)]);
}

// Two TEST-run modules: the creep of the first does not carry into the
// second, whose arrays are its own.
TEST_F(VudiOptionsRead, ASecondModuleStartsWithoutTheCreepOfTheFirst) {
    // These lines are the module's own data ahead of its options. They are needed here because the
    // real driver runs, and both modules share them so that they differ by their options.
    const std::string head = "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\n";
    open_exec_data(kModel + head + "FLU\n1 2\n5.\n1.E-3\n0.5\n2.\n100.\n" + head + "INH\n1\n3.\n");
    typex.value = 0;
    std::vector<int32_t> creep;
    while (next_keyword() && modex.keyword != "STOP") {
        find_module_driver(modex.keyword)();
        // The creep switch is sampled after each VUDI driver returns, so the second entry shows
        // whether the module reset what the first one left on.
        if (modex.keyword == "VUDI") creep.push_back(fflu.on);
    }
    EXPECT_EQ(creep, (std::vector<int32_t>{1, 0}));
    // The driver releases its work arrays at its end.
    EXPECT_FALSE(vudi_m::vum.allocated());
}

TEST(Svkneq, ListsTheDofsWithoutAnEquationInOrder) {
    // Both 0 and -1 count as having no equation. The list has room for the worst case, in which no
    // degree of freedom has one.
    FArray<int32_t> kneq{1, 0, -1, 2, 0}, list(5);
    int32_t count = -1;
    svkneq(kneq.view(), list.view(), 5, count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list(1), 2);
    EXPECT_EQ(list(2), 3);
    EXPECT_EQ(list(3), 5);
    // With no degrees of freedom the count must still be written, replacing the 3 of the previous
    // call.
    svkneq(kneq.view(), list.view(), 0, count);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace voran
