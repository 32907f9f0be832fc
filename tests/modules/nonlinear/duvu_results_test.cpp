// The results of a stored DUVU increment (somcnl) on one MBQ4: the
// displacement of every degree of freedom (free, prescribed, without an
// equation; with the displacements of the restart file added to the last
// two), the sequential results file with its six records and values
// limited to 1e30, the nodal and element blocks of the direct-access
// results file, and a restart file of another model refused.
#include "modules/nonlinear/duvu.hpp"

#include "kernel/fortio/units.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "tests/output/output_fixture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;
using testing::exit_status_of;

float real4_at(const Bytes &b, std::size_t word) {
    const std::size_t p = (word - 1) * 4;
    const uint32_t bits = (uint32_t{b[p]} << 24) | (uint32_t{b[p + 1]} << 16) | (uint32_t{b[p + 2]} << 8) | b[p + 3];
    float f = 0.0f;
    std::memcpy(&f, &bits, 4);
    return f;
}

int32_t int4_at(const Bytes &b) { return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) |
                                                              (uint32_t{b[2]} << 8) | b[3]); }

// Degrees of freedom 1 to 8 of nodes 1 to 4: equations 1, 2 at node 1;
// dof 3 prescribed (number 1), dof 4 without an equation; equations 3, 4 at
// node 3; dof 7 prescribed (number 2), dof 8 equation 5.
class DuvuResults : public testing::OutputSandbox {
  protected:
    static constexpr int32_t kRestart = 20;

    void SetUp() override {
        OutputSandbox::SetUp();
        postpro.ipgmsh = 0;
        mesh(2, 4, {{1, 2, 3, 4}}, {"MBQ4"}, {1}, 1);
        dof_per_node({2, 2, 2, 2});
        cont.nsig = 16;
        plas.nincr = 3;
        cond.nrep = 0;
        frep.read_unit = 0;
        const int32_t k[8] = {1, 2, -1, 0, 3, 4, -2, 5};
        for (int32_t i = 1; i <= 8; ++i) kneq(i) = k[i - 1];
        for (int32_t i = 1; i <= 5; ++i) u(i) = 0.5 * i;
        up(1) = -1.0;
        up(2) = -2.0;
        for (int32_t i = 1; i <= 16; ++i) vsig(i) = 100.0 + i;
        ksre.fill(1);
    }

    void somcnl_of(int32_t incr) {
        FArray<int32_t> knbre(4), kpgre(1), empty_i(1);
        FArray<double> empty_r(1);
        FArray<std::string> types(1);
        FArray<float> tabsp(200);
        somcnl(vsig.view(), u.view(), up.view(), kneq.view(), kpgre.view(), model::kpnte.view(), model::knte.view(),
               knbre.view(), vdlt.view(), empty_i.view(), empty_r.view(), model::kdlnc.view(), ksre.view(),
               model::kprop.view(), empty_r.view(), types.view(), incr, tabsp.view());
    }

    // A restart file whose first record holds the given displacements.
    void restart_file(int32_t ndlt, const std::vector<double> &u0) {
        BigEndianWriter w;
        w.put_i4(ndlt);
        for (double v : u0) w.put_r8(v);
        IoOpenSpec spec;
        spec.name = "stage1.rst";
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(kRestart, spec), IO_OK);
        ASSERT_EQ(io_write_record(kRestart, w.bytes()), IO_OK);
        frep.read_unit = kRestart;
    }

    std::vector<Bytes> sequential_records() {
        io_flush(32);
        return framed_records(read_bytes("s_m.resu"));
    }

    FArray<int32_t> kneq = FArray<int32_t>(8), ksre = FArray<int32_t>(3);
    FArray<double> u = FArray<double>(5), up = FArray<double>(2), vsig = FArray<double>(16),
                   vdlt = FArray<double>(8);
};

TEST_F(DuvuResults, DisplacementsWithoutRestart) {
    somcnl_of(2);
    const double expected[8] = {0.5, 1.0, -1.0, 0.0, 1.5, 2.0, -2.0, 2.5};
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(vdlt(i), expected[i - 1]) << i;
    const auto b = blocks();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].kind, "NodesByGroup");
    EXPECT_EQ(b[0].title, "2D Displacements");
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(b[0].values[static_cast<std::size_t>(i)], float(expected[i])) << i;
    EXPECT_EQ(b[1].kind, "ElementsByGroup");
    EXPECT_EQ(b[1].title, "2D Stress tensor");
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(b[1].values[static_cast<std::size_t>(i)], 101.0f + i) << i;
}

TEST_F(DuvuResults, RestartDisplacementsAddToPrescribedAndEquationLessDofs) {
    restart_file(8, {10, 20, 30, 40, 50, 60, 70, 80});
    somcnl_of(2);
    const double expected[8] = {0.5, 1.0, -1.0 + 30, 40.0, 1.5, 2.0, -2.0 + 70, 2.5};
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(vdlt(i), expected[i - 1]) << i;
    // The file is read from its start at every stored increment.
    somcnl_of(3);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(vdlt(i), expected[i - 1]) << i;
}

TEST_F(DuvuResults, SequentialResultsFileRecords) {
    open_sequential_results();
    fadres.ipresu = 1;
    u(2) = 3e31;
    somcnl_of(1);
    const std::vector<Bytes> r = sequential_records();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(int4_at(r[0]), 3);
    EXPECT_EQ(std::string(r[1].begin(), r[1].end()), "REAL*4    DEPLA" + std::string(25, ' '));
    EXPECT_EQ(int4_at(r[2]), 8);
    ASSERT_EQ(r[3].size(), 32u);
    EXPECT_EQ(real4_at(r[3], 2), 1e30f);
    EXPECT_EQ(real4_at(r[3], 3), -1.0f);
    EXPECT_EQ(std::string(r[4].begin(), r[4].end()), "REAL*4    CONTR" + std::string(25, ' '));
    EXPECT_EQ(int4_at(r[5]), 16);
    ASSERT_EQ(r[6].size(), 64u);
    EXPECT_EQ(real4_at(r[6], 16), 116.0f);
    // The limited value is also the one of the nodal block.
    EXPECT_EQ(blocks()[0].values[1], 1e30f);

    // Later increments write no count.
    somcnl_of(2);
    EXPECT_EQ(sequential_records().size(), 13u);
}

TEST_F(DuvuResults, WithoutTheSequentialFileLargeValuesGoUnchangedToTheBlocks) {
    fadres.ipresu = 0;
    u(2) = 3e31;
    somcnl_of(1);
    EXPECT_EQ(blocks()[0].values[1], 3e31f);
}

TEST_F(DuvuResults, IncrementNotStoredWritesNothing) {
    open_sequential_results();
    fadres.ipresu = 1;
    ksre(1) = 0;
    somcnl_of(1);
    EXPECT_TRUE(sequential_records().empty());
    EXPECT_EQ(fadres.next_rec, 1);
}

TEST_F(DuvuResults, RestartFileOfAnotherModelIsRefused) {
    restart_file(9, std::vector<double>(9, 1.0));
    EXPECT_EQ(exit_status_of([&] { somcnl_of(1); }), 1);
    EXPECT_NE(status_file().find("312"), std::string::npos);
    EXPECT_NE(listing().find("NDLT = 9"), std::string::npos) << listing();
}

TEST_F(DuvuResults, ShortRestartFileIsRefused) {
    restart_file(8, {1, 2, 3});
    EXPECT_EQ(exit_status_of([&] { somcnl_of(1); }), 1);
    EXPECT_NE(status_file().find("400"), std::string::npos);
}

} // namespace
} // namespace voran
