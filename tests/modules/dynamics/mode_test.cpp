// Module MODE in-process: the initial-stress reader relico (the table of the
// fourth record of a restart file, the count of another model refused with
// message 312, a file that ends early with message 400), the eigenmode-file
// reader lecmod (a record of exactly N values; another length stops with
// message 400), and, run on a cantilever of two plane beams, the eigenmode
// file complete on the disk as soon as the module ends, read back with
// lecmod.
#include "modules/dynamics/mode.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/unit_table.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/modules/framed_records.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::framed;

std::vector<unsigned char> reals(int32_t count_word, const std::vector<double> &values, bool with_count = true) {
    BigEndianWriter w;
    if (with_count) w.put_i4(count_word);
    for (double v : values) w.put_r8(v);
    return w.bytes();
}

const std::vector<unsigned char> kSkipped = {'h', 'e', 'a', 'd'};

class ModeFiles : public testing::FeFixture {
  protected:
    static constexpr int32_t kUnit = 20;
    void open_file(const std::string &contents) {
        write_file("file.bin", contents);
        IoOpenSpec spec;
        spec.name = "file.bin";
        spec.form = IoForm::Unformatted;
        ASSERT_EQ(io_open(kUnit, spec), IO_OK);
    }
};

struct RestartCase {
    const char *name;
    std::vector<std::vector<unsigned char>> records;
    const char *status; // "" when the table is read
    const char *shown;  // a line of the stop
    int32_t rule = 0;   // the rule code read after the table
};

// The table followed by the rule code of its points.
std::vector<unsigned char> with_rule(std::vector<unsigned char> table, int32_t rule) {
    BigEndianWriter w;
    w.put_i4(rule);
    table.insert(table.end(), w.bytes().begin(), w.bytes().end());
    return table;
}

class Relico : public ModeFiles, public ::testing::WithParamInterface<RestartCase> {};

// Two elements of three stress values: JCOEL = 6.
TEST_P(Relico, ReadsTheTableOfTheFourthRecordOrStops) {
    const RestartCase &c = GetParam();
    open_file(framed(c.records));
    FArray<double> v(6);
    v.fill(-1.0);
    int64_t jcoel = 0;
    int32_t rule = -1;
    const int status = stops([&] { relico(v.view(), jcoel, rule, 3, 2, kUnit); });
    if (std::string(c.status).empty()) {
        ASSERT_EQ(status, -1) << screen();
        EXPECT_EQ(jcoel, 6);
        EXPECT_EQ(rule, c.rule);
        for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(v(i), 10.0 * i) << i;
        return;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(status_code(), c.status);
    EXPECT_NE(screen().find(c.shown), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Mode, Relico,
    ::testing::Values(
        RestartCase{"TableOfTheModel", {kSkipped, kSkipped, kSkipped, reals(6, {10, 20, 30, 40, 50, 60})}, "", ""},
        RestartCase{"TableAndItsRule",
                    {kSkipped, kSkipped, kSkipped, with_rule(reals(6, {10, 20, 30, 40, 50, 60}), 11)},
                    "",
                    "",
                    11},
        RestartCase{"UnknownRule",
                    {kSkipped, kSkipped, kSkipped, with_rule(reals(6, {10, 20, 30, 40, 50, 60}), 7)},
                    "400",
                    "is not valid or empty"},
        RestartCase{"FewerValues",
                    {kSkipped, kSkipped, kSkipped, reals(4, {10, 20, 30, 40})},
                    "312",
                    "JCOEL1 = 4"},
        RestartCase{"MoreValues",
                    {kSkipped, kSkipped, kSkipped, reals(8, {1, 2, 3, 4, 5, 6, 7, 8})},
                    "312",
                    "Inconsistent structure of restart file"},
        RestartCase{"EndsBeforeTheTable", {kSkipped, kSkipped, kSkipped}, "400", "is not valid or empty"},
        RestartCase{"CountWithoutItsValues",
                    {kSkipped, kSkipped, kSkipped, reals(6, {10, 20, 30})},
                    "400",
                    "is not valid or empty"}),
    [](const auto &info) { return std::string(info.param.name); });

class Lecmod : public ModeFiles {};

// A record of N values is read; a longer one (another model) and a shorter
// one stop, as does the end of the file.
TEST_F(Lecmod, ReadsARecordOfExactlyNValues) {
    open_file(framed({reals(0, {1.5, -2.5, 3.5}, false), reals(0, {1, 2, 3, 4}, false), reals(0, {1, 2}, false)}));
    FArray<double> v(4);
    lecmod(v.view(), 3, kUnit);
    EXPECT_EQ(v(1), 1.5);
    EXPECT_EQ(v(2), -2.5);
    EXPECT_EQ(v(3), 3.5);
    for (int32_t record = 2; record <= 4; ++record) {
        SCOPED_TRACE(record);
        EXPECT_EQ(stops([&] { lecmod(v.view(), 3, kUnit); }), 1);
        EXPECT_EQ(status_code(), "400");
        EXPECT_NE(screen().find("STOP in LECMOD, IERRVQ = 400"), std::string::npos) << screen();
    }
}

// A cantilever of two plane beams (length 4, 0.2 x 0.4 steel section),
// clamped at node 1: 6 equations.
const char *const kCantilever = R"(COOR
1 0
3 2
0 0  2 0  4 0
ELEM
1 0
2 1
1 3 5
1 2  2 3
PB2 PB2
1 1
beams
12 7850. 2.1E11 0.3 0.08 0.0666667 1.0666667E-3 0.
COND
1
IMP
2
1 1
1
0.
2
1 1
2
0.
2
1 1
3
0.
0
)";

class ModeRun : public testing::ModuleRun {};

TEST_F(ModeRun, EigenmodeFileIsCompleteWhenTheModuleEnds) {
    start();
    std::string file;
    run_modules(std::string(kCantilever) + "MODE\n0\n2\n0.\n2\n0\n1e-10\n50\n0\n1\nmodes.bin\n",
                [&](const std::string &keyword) {
                    if (keyword == "MODE") file = read_file("modes.bin");
                });
    ASSERT_EQ(reso.neq, 6);
    // Mass and NVALP, then per mode lambda and two vectors of 6 values.
    ASSERT_EQ(file.size(), (4 + 8 + 4) + (4 + 4 + 4) + 2 * ((4 + 8 + 4) + 2 * (4 + 6 * 8 + 4))) << file.size();

    // A unit outside the unit table, which the run's files hold.
    constexpr int32_t kUnit = 90;
    IoOpenSpec spec;
    spec.name = "modes.bin";
    spec.form = IoForm::Unformatted;
    ASSERT_EQ(io_open(kUnit, spec), IO_OK);
    std::vector<unsigned char> bytes;
    ASSERT_EQ(io_read_record(kUnit, bytes), IO_OK);
    double mass = 0.0;
    BigEndianReader(bytes).get_r8(mass);
    EXPECT_NEAR(mass, 7850.0 * 0.08 * 4.0, 1e-9 * mass);
    ASSERT_EQ(io_read_record(kUnit, bytes), IO_OK);
    int32_t nvalp = 0;
    BigEndianReader(bytes).get_i4(nvalp);
    EXPECT_EQ(nvalp, 2);
    for (int32_t r = 1; r <= 2; ++r) {
        ASSERT_EQ(io_read_record(kUnit, bytes), IO_OK);
        double lambda = 0.0;
        BigEndianReader(bytes).get_r8(lambda);
        FArray<double> phi(6), kphi(6);
        lecmod(phi.view(), 6, kUnit);
        lecmod(kphi.view(), 6, kUnit);
        double dot = 0.0;
        for (int32_t i = 1; i <= 6; ++i) dot += phi(i) * kphi(i);
        EXPECT_NEAR(dot, lambda, 1e-10 * lambda) << r;
    }
    io_close(kUnit);
}

} // namespace
} // namespace voran
