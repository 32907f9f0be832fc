// Result storage of MPNL (sompnl): the step table and records 1 to 7 of a
// stored step on the sequential results file, the element results left out
// when ISRC = 0, and the storage files of STU, STP and STT at the last step
// (one value per node, 0 for a node without the unknown).  The initial
// element states (inmpnl): what each element routine is given and where
// its state goes, in one record and in pages.
#include "modules/poromechanics/mpnl.hpp"

#include "fe/family_routines.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "modules/poromechanics/porous_storage_files.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/support/spring_grid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes r8s(const std::vector<double> &values) {
    BigEndianWriter w;
    for (double v : values) w.put_r8(v);
    return w.bytes();
}

class MpnlResults : public testing::FeFixture {
  protected:
    static constexpr int32_t kResu = 21, kStu = 22, kStp = 23, kStt = 24, kPages = 25;

    void open(int32_t unit, const std::string &name) {
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }
    std::vector<Bytes> records(int32_t unit, const std::string &name) {
        io_close(unit);
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        EXPECT_EQ(io_open(unit, spec), IO_OK);
        std::vector<Bytes> out;
        Bytes b;
        while (io_read_record(unit, b) == IO_OK) out.push_back(b);
        io_close(unit);
        return out;
    }

    // Three nodes: node 1 (u, v, p, T), node 2 (u, v, p1, p2, T), node 3
    // (u, v); dof d has equation d except dof 2 (prescribed, value -7) and
    // dof 11 (no equation).  The value of equation q is 1.5 q.
    void three_nodes() {
        codl.ndim = 2;
        codl.nnt = 3;
        codl.ndlt = 11;
        model::kdlnc = FArray<int32_t>{0, 4, 9, 11};
        model::kneq = FArray<int32_t>{1, -1, 3, 4, 5, 6, 7, 8, 9, 10, 0};
        model::vdimp = FArray<double>{-7.0};
        fresh(mpnl_m::vut, 11);
        for (int32_t q = 1; q <= 11; ++q) mpnl_m::vut(q) = 1.5 * q;
    }
    static void fresh(FArray<double> &a, int64_t n) {
        a.deallocate();
        a.allocate(n);
        a.fill(0.0);
    }
};

TEST_F(MpnlResults, StorageFilesHoldOneValuePerNode) {
    three_nodes();
    // Every degree of freedom its own equation, holding its number.
    FArray<double> u{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    FArray<int32_t> kneq{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    open(kStu, "u.stk");
    open(kStp, "p.stk");
    open(kStt, "t.stk");
    write_porous_storage_files(u.view(), model::vdimp.view(), kneq.view(), model::kdlnc.view(), kStu, kStp, kStt,
                               "TEST");
    EXPECT_EQ(records(kStu, "u.stk"), std::vector<Bytes>{r8s({1, 2, 5, 6, 10, 11})});
    // Node 1's only pressure, node 2's last one, 0 for node 3.
    EXPECT_EQ(records(kStp, "p.stk"), std::vector<Bytes>{r8s({3, 8, 0})});
    EXPECT_EQ(records(kStt, "t.stk"), std::vector<Bytes>{r8s({4, 9, 0})});
}

// NPAS = 1: step 0 and step 1 stored; one element of c1 = 2 results; no
// element group, so that only the sequential file is written.
class MpnlStepStorage : public MpnlResults {
  protected:
    void SetUp() override {
        MpnlResults::SetUp();
        three_nodes();
        elem.nelt = 1;
        elem.ngrpe = 0;
        model::kpgre = FArray<int32_t>{1};
        model::knte = FArray<int32_t>{1, 2};
        model::kpnte = FArray<int32_t>{1, 3};
        model::ktype = FArray<std::string>{"SP2     "};
        cont.nsig = 2;
        cond.nrep = 0;
        mpli.npas = 1;
        mpnl_m::ksre = FArray<int32_t>{1, 1};
        mpnl_m::ktrav.deallocate();
        mpnl_m::ktrav.allocate(11);
        mpnl_m::tabsp.deallocate();
        mpnl_m::tabsp.allocate(10011);
        fresh(mpnl_m::vfg, 11);
        fresh(mpnl_m::vtrav, 22);
        for (int32_t i = 1; i <= 4; ++i) mpnl_m::vtrav(i) = 0.25 * i;
        open(kResu, "results.resu");
        fresu.unit = kResu;
        fadres.ipresu = 1;
        fstk = Fstk{};
    }
    static Bytes label(const std::string &name) {
        BigEndianWriter w;
        w.put_text("REAL*4", 10);
        w.put_text(name, 30);
        return w.bytes();
    }
    static Bytes i4(int32_t v) {
        BigEndianWriter w;
        w.put_i4(v);
        return w.bytes();
    }
    static Bytes r4s(const std::vector<float> &values) {
        BigEndianWriter w;
        for (float v : values) w.put_r4(v);
        return w.bytes();
    }
};

TEST_F(MpnlStepStorage, StepTableThenRecordsOneToSeven) {
    sompnl(1, 0.5, 0);
    const std::vector<Bytes> r = records(kResu, "results.resu");
    ASSERT_EQ(r.size(), 3u + 7u);
    EXPECT_EQ(r[0], i4(2));
    BigEndianWriter flags;
    flags.put_i4(1);
    flags.put_i4(1);
    EXPECT_EQ(r[1], flags.bytes());
    EXPECT_EQ(r[2], i4(2));
    EXPECT_EQ(r[3], r4s({0.5f}));
    EXPECT_EQ(r[4], label("DEPLA & PRESS & TEMP"));
    EXPECT_EQ(r[5], i4(11));
    EXPECT_EQ(r[6], r4s({1.5f, -7.0f, 4.5f, 6.0f, 7.5f, 9.0f, 10.5f, 12.0f, 13.5f, 15.0f, 0.0f}));
    EXPECT_EQ(r[7], label("CONTR & V. FL. & V. CH."));
    EXPECT_EQ(r[8], i4(4));
    EXPECT_EQ(r[9], r4s({0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(MpnlStepStorage, NoElementResultsWithoutIsrcAndStorageFilesAtTheLastStep) {
    open(kStp, "p.stk");
    fstk.heads = kStp;
    mpnl_m::ksre(2) = 0; // step 1 not stored: the storage files are still written
    sompnl(0, 0.5, 0);
    EXPECT_EQ(records(kStp, "p.stk").size(), 0u);
    open(kStp, "p.stk");
    sompnl(0, 1.0, 1);
    const std::vector<Bytes> r = records(kResu, "results.resu");
    ASSERT_EQ(r.size(), 3u + 6u);
    EXPECT_EQ(r[8], i4(0));
    EXPECT_EQ(records(kStp, "p.stk"), std::vector<Bytes>{r8s({4.5, 12.0, 0.0})});
}

// The element routine of the test: code 74 gives the state (100 e, the
// element's first current value, its second initial result).
std::vector<std::string> problems;
void state_family(ElementCall &c) {
    if (c.icod != 74) problems.push_back("code " + std::to_string(c.icod));
    for (int32_t k = 1; k <= c.idle; ++k)
        if (c.vdle(k) != 0.0) problems.push_back("increment not 0 at " + std::to_string(c.ie));
    for (int32_t k = 1; k <= 3; ++k)
        if (c.vlong(k) != 0.0) problems.push_back("state not cleared at " + std::to_string(c.ie));
    c.vlong(1) = 100.0 * c.ie;
    c.vlong(2) = c.vdle(c.idle + 1);
    c.vlong(3) = c.vpts(2);
}

class MpnlInitialStates : public MpnlResults {
  protected:
    int32_t nelt = 0, neq = 0;
    void SetUp() override {
        MpnlResults::SetUp();
        problems.clear();
        nelt = testing::build_spring_grid(3, 2, neq);
        cont.nsig = 2;
        vnli.per_element = 3;
        pint.lpint = 1;
        rgdt.icod = 74;
        using namespace mpnl_m;
        kloce.deallocate();
        kloce.allocate(4);
        kinte2.deallocate();
        kinte2.allocate(2 * nelt);
        kinte2.fill(0);
        for (FArray<double> *a : {&vcore, &vke, &vfe}) fresh(*a, 16);
        fresh(vdle, 12);
        fresh(vint, 1);
        fresh(vcone, 2);
        fresh(vnoli, 3);
        fresh(vut, neq);
        for (int32_t q = 1; q <= neq; ++q) vut(q) = 3.0 * q;
        fresh(vcoel, 2 * int64_t(nelt));
        for (int32_t i = 1; i <= 2 * nelt; ++i) vcoel(i) = 0.5 * i;
        fresh(vnl1, 3 * int64_t(nelt));
    }
    // The state that element e must get: its first node's first value.
    double first_value(int32_t e) const {
        const int32_t q = model::kneq(model::kdlnc(model::knte(2 * e - 1)) + 1);
        return q > 0 ? mpnl_m::vut(q) : model::vdimp(-q);
    }
};

TEST_F(MpnlInitialStates, OneRecordOfStates) {
    lvec.lbuf = 100000000;
    lvec.npage = 1;
    inmpnl(&state_family);
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (int32_t e = 1; e <= nelt; ++e) {
        EXPECT_EQ(mpnl_m::vnl1(3 * e - 2), 100.0 * e);
        EXPECT_EQ(mpnl_m::vnl1(3 * e - 1), first_value(e)) << e;
        EXPECT_EQ(mpnl_m::vnl1(3 * e), 0.5 * (2 * e)) << e;
    }
}

TEST_F(MpnlInitialStates, PagedStatesGoToTheirPages) {
    // Two elements a page.
    open_work(kPages, "pages.bin");
    fvec.unit = kPages;
    lvec.lbuf = 6;
    lvec.npage = (nelt + 1) / 2;
    inmpnl(&state_family);
    EXPECT_TRUE(problems.empty()) << problems.front();
    FArray<double> page(6);
    for (int32_t p = 1; p <= lvec.npage; ++p) {
        lectur(kPages, p, page.view(), 6);
        for (int32_t slot = 1; slot <= 2; ++slot) {
            const int32_t e = 2 * (p - 1) + slot;
            if (e > nelt) break;
            EXPECT_EQ(page(3 * slot - 2), 100.0 * e);
            EXPECT_EQ(page(3 * slot - 1), first_value(e));
            EXPECT_EQ(page(3 * slot), 0.5 * (2 * e));
        }
    }
}

} // namespace
} // namespace voran
