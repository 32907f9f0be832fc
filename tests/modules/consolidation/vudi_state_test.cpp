// VUDI's initial pore pressures, water table, imposed heads and the dry or
// saturated weight of its elements, on a small column of three elements.
#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "modules/consolidation/vudi.hpp"
#include "modules/consolidation/vudi_state.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

using namespace vudi_m;

// Nodes 1 to 4 at elevations 0, 1, 2, 3; elements 1 (nodes 1 2) and 2
// (2 3) of group 1, element 3 (3 4) of group 2; both groups of model 1
// with gamma_w 10.  Every head starts at 7.
class SmallColumn : public testing::ModelSandbox {
  protected:
    static constexpr int32_t kNnmax = 9;
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.nnt = 4;
        codl.ndlt = 12;
        elem.nelt = 3;
        elem.ngrpe = 2;
        elem.ncg = 20;
        elem.ncm = 10;
        elem.nprel = 0;
        model::knte = {1, 2, 2, 3, 3, 4};
        model::kpnte = {1, 3, 5, 7};
        model::kdlnc = {0, 3, 6, 9, 12};
        model::vcorg = {0, 0, 0, 1, 0, 2, 0, 3};
        model::kpgre = {1, 1, 2};
        model::kprop.allocate(40);
        model::kprop.fill(0);
        model::kprop(1) = 1;
        model::kprop(21) = 1;
        model::vprop.allocate(20);
        model::vprop.fill(0.0);
        rggw.word(1) = 4;
        model::vprop(4) = 10.0;
        model::vprop(14) = 10.0;
        vum.deallocate();
        vum.allocate(12);
        for (int32_t n = 1; n <= 4; ++n) vum(3 * n) = 7.0;
        vpresz.deallocate();
        vpresz.allocate(3 * kNnmax);
        vpresz.fill(-1.0);
        kimperm.deallocate();
        kimperm.allocate(4);
        kimperm.fill(0);
        vcondec.deallocate();
        vcondec.allocate(3);
        pvols.deallocate();
        pvols.allocate(4);
        knum.allocate(2);
        knum.fill(0);
    }
    void TearDown() override {
        vudi_m::release_all();
        fstkch = Fstkch{};
        ModelSandbox::TearDown();
    }
    // Records of a scratch file as the option reader writes them.
    void record(int32_t unit, const std::vector<int32_t> &ints, const std::vector<double> &reals = {}) {
        BigEndianWriter w;
        for (int32_t v : ints) w.put_i4(v);
        for (double v : reals) w.put_r8(v);
        ASSERT_EQ(io_write_record(unit, w.bytes()), IO_OK);
    }
    void layers(int32_t unit, const std::vector<std::vector<double>> &rows) {
        BigEndianWriter w;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            w.put_i4(int32_t(i) + 1);
            for (double v : rows[i]) w.put_r8(v);
        }
        ASSERT_EQ(io_write_record(unit, w.bytes()), IO_OK);
    }
    int32_t scratch(int32_t &unit) {
        fictrv(2, unit);
        return unit;
    }
    double head(int32_t n) { return vum(3 * n); }
    double slot(int32_t e, int32_t k) { return vpresz(int64_t(e - 1) * kNnmax + k); }
    FArray<int32_t> knum;
};

// Mode 1, PRESSB 100 at YMIN 0 and PRESSH 0 at YMAX 10, gamma_w 10:
// hydrostatic, head 10 on the nodes of group 1; node 4 (group 2 only)
// keeps its head.
TEST_F(SmallColumn, PressureProfileOfAGroupIsHydrostatic) {
    const int32_t u = scratch(fstkch.inp);
    record(u, {1});
    record(u, {}, {0.5});
    record(u, {}, {3.0});
    record(u, {1});
    record(u, {1});
    BigEndianWriter w;
    w.put_i4(1);
    for (double v : {100.0, 0.0, 0.0, 10.0}) w.put_r8(v);
    ASSERT_EQ(io_write_record(u, w.bytes()), IO_OK);
    inpcsnl(knum.view(), kNnmax);
    for (int32_t n = 1; n <= 3; ++n) EXPECT_DOUBLE_EQ(head(n), 10.0) << n;
    EXPECT_EQ(head(4), 7.0);
    EXPECT_EQ(knum(1), 1);
    // The uniform switch is 0.5, not 1: the slots keep their values.
    EXPECT_EQ(slot(1, 1), -1.0);
    EXPECT_EQ(fstkch.inp, 0);
}

// Mode 2: layer 1 from 0 to 2.5 with p 20, layer 2 from 1 to 5 with p 30.
// Node 1 lies on a bound of layer 1 and outside layer 2, node 2 on a bound
// of layer 2: each is changed only by a layer it is strictly inside; where
// they overlap the later layer wins.
TEST_F(SmallColumn, PressureLayersTheLaterWinsAndBoundsKeepTheirHeads) {
    const int32_t u = scratch(fstkch.inp);
    record(u, {2});
    record(u, {}, {1.0});
    record(u, {}, {-4.0});
    record(u, {2});
    record(u, {1, 2});
    layers(u, {{20.0, 20.0, 0.0, 2.5}, {30.0, 30.0, 1.0, 5.0}});
    inpcsnl(knum.view(), kNnmax);
    EXPECT_EQ(head(1), 7.0);
    EXPECT_DOUBLE_EQ(head(2), 3.0);
    EXPECT_DOUBLE_EQ(head(3), 5.0);
    EXPECT_DOUBLE_EQ(head(4), 6.0);
    EXPECT_EQ(slot(1, 1), -4.0); // the uniform pressure, kept on the bound
    EXPECT_EQ(slot(1, 2), 20.0);
    EXPECT_EQ(slot(2, 2), 30.0);
    EXPECT_EQ(slot(3, 2), 30.0);
    EXPECT_EQ(slot(1, 3), -4.0); // beyond the element's nodes
}

// Mode 3 on group 2: node 4 takes its elevation and is held; node 3, shared
// with group 1, keeps its head and slots.
TEST_F(SmallColumn, ZeroPressureGroupsLeaveSharedNodes) {
    const int32_t u = scratch(fstkch.inp);
    record(u, {3});
    record(u, {1});
    record(u, {2});
    inpcsnl(knum.view(), kNnmax);
    EXPECT_EQ(head(4), 3.0);
    EXPECT_EQ(head(3), 7.0);
    EXPECT_EQ(kimperm(4), 1);
    EXPECT_EQ(kimperm(3), 0);
    EXPECT_EQ(slot(3, 2), 0.0);
    EXPECT_EQ(slot(3, 1), -1.0);
    EXPECT_EQ(knum(1), 2);
}

// Modes 1 and 2 divide by the group's unit weight of water: none, or a
// model without its position, stops the run.
TEST_F(SmallColumn, PressureProfileOfAGroupWithoutWaterWeightStops) {
    for (const int32_t variant : {0, 1}) {
        if (variant == 0) model::vprop(4) = 0.0;
        else model::kprop(1) = 10001;
        const int32_t u = scratch(fstkch.inp);
        record(u, {1});
        record(u, {}, {0.0});
        record(u, {}, {0.0});
        record(u, {1});
        record(u, {1});
        layers(u, {{100.0, 0.0, 0.0, 10.0}});
        EXPECT_THROW(inpcsnl(knum.view(), kNnmax), RunStop);
        fstkch.inp = 0;
        model::vprop(4) = 10.0;
        model::kprop(1) = 1;
    }
}

// NAP M0 = 0, M1 = 2 (HNAP1 = 2.5), M2 = 2 (HNAP2 = 1.5): every head
// starts at HNAP2; a node at or above the final table whose initial table
// differs gets |H1 - H0| gamma_w, one below it (H1 - y) gamma_w.
TEST_F(SmallColumn, WaterTablesOfConstantHeads) {
    const int32_t u = scratch(fstkch.nap);
    record(u, {0});
    record(u, {2});
    record(u, {}, {2.5});
    record(u, {2});
    record(u, {}, {1.5});
    WaterTable w;
    w.h0 = FArray<double>(4);
    w.h1 = FArray<double>(4);
    napcsnl(w, 3, kNnmax);
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(head(n), 1.5) << n;
    EXPECT_EQ(w.head_mode, 0);
    EXPECT_DOUBLE_EQ(slot(1, 1), 15.0);
    EXPECT_DOUBLE_EQ(slot(1, 2), 5.0);
    EXPECT_DOUBLE_EQ(slot(3, 2), 10.0);
    EXPECT_EQ(slot(1, 3), -1.0);
    EXPECT_EQ(fstkch.nap, 0);
}

// M0 = 1: the heads start on H0 and step k imposes (1 - c) H0 + c H1 with
// c = vcondec(k).
TEST_F(SmallColumn, InterpolatedWaterTable) {
    const int32_t u = scratch(fstkch.nap);
    record(u, {1});
    record(u, {0});
    record(u, {}, {4.0, 4.0, 4.0, 4.0});
    record(u, {2});
    record(u, {}, {2.0});
    record(u, {}, {0.0, 0.25, 1.0});
    WaterTable w;
    w.h0 = FArray<double>(4);
    w.h1 = FArray<double>(4);
    napcsnl(w, 3, kNnmax);
    EXPECT_EQ(w.head_mode, 1);
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(head(n), 4.0) << n;
    FArray<double> vumt(12);
    vumt.fill(9.0);
    for (int32_t k = 1; k <= 3; ++k) {
        imposed_heads(w, k, vumt.view());
        const double c = vcondec(k);
        for (int32_t n = 1; n <= 4; ++n) {
            EXPECT_DOUBLE_EQ(vumt(3 * n), (1.0 - c) * 4.0 + c * 2.0) << k << ' ' << n;
            EXPECT_EQ(vumt(3 * n - 1), 0.0);
        }
    }
}

// Heads 1.5 everywhere: node 1 and 2 below, 3 and 4 above.  Element 2 has
// exactly half of its nodes above: dry.  Group 2, listed by no MNA record,
// weighs nothing either way.
TEST_F(SmallColumn, HalfDryElementsAreDryAndUnlistedGroupsWeighNothing) {
    pvols(1) = 16.0; // dry, group 1
    pvols(3) = 20.0; // saturated, group 1
    FArray<double> h(12), body(6);
    h.fill(1.5);
    body.fill(5.0);
    poinl_weights(h.view(), 10.0, body.view());
    EXPECT_EQ(body(1), 0.0);
    EXPECT_EQ(body(2), -20.0); // nodes 1 and 2 below
    EXPECT_EQ(body(4), -16.0); // node 3 of 2 above
    EXPECT_EQ(body(6), 0.0);
}


// The restart file of the small column: cont word 1 = 2, pinl = 2 (6 state
// words in all), written and read back whole, in one page or in pages of
// 4 words of the element-data work file.
class RestartFile : public SmallColumn {
  protected:
    void SetUp() override {
        SmallColumn::SetUp();
        cont.nsig = 2;
        pinl.value = 2;
        for (auto *a : {&vinit, &vres, &vcoel, &vpress, &vplas}) a->deallocate();
        vinit.allocate(6);
        vres.allocate(12);
        vcoel.allocate(6);
        vpress.allocate(3 * kNnmax);
        vplas.allocate(6);
        loads.allocate(12);
        fill(1.0);
        lvec.lbuf = 100000000;
        lvec.npage = 1;
    }
    void TearDown() override {
        lvec = Lvec{};
        frep = Frep{};
        fvec = Fvec{};
        SmallColumn::TearDown();
    }
    // Value i of array a is a + 0.01 i (a = 1 to 8 in the file's order).
    void fill(double scale) {
        FArray<double> *arrays[] = {&vum, &vinit, &vres, &loads, &vpress, &vpresz, &vcoel};
        for (int a = 0; a < 7; ++a)
            for (int64_t i = 1; i <= arrays[a]->size(); ++i) (*arrays[a])(i) = scale * (a + 1 + 0.01 * double(i));
        for (int64_t i = 1; i <= vplas.size(); ++i) vplas(i) = scale * (8 + 0.01 * double(i));
    }
    void write_then_rewind() {
        dynir.time = 2.5;
        fictrv(2, frep.write_unit);
        rpcsnl(2, 0, loads.view(), kNnmax);
        frep.read_unit = frep.write_unit;
        io_rewind(frep.read_unit);
        fill(0.0);
        dynir.time = 0.0;
    }
    FArray<double> loads;
};

TEST_F(RestartFile, InOnePageEveryArrayComesBack) {
    write_then_rewind();
    rpcsnl(1, 0, loads.view(), kNnmax);
    EXPECT_EQ(dynir.time, 2.5);
    EXPECT_DOUBLE_EQ(vum(3), 1.03);
    EXPECT_DOUBLE_EQ(vinit(6), 2.06);
    EXPECT_DOUBLE_EQ(vres(12), 3.12);
    EXPECT_DOUBLE_EQ(loads(1), 4.01);
    EXPECT_DOUBLE_EQ(vpress(27), 5.27);
    EXPECT_DOUBLE_EQ(vpresz(2), 6.02);
    EXPECT_DOUBLE_EQ(vcoel(5), 7.05);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(vplas(i), 8 + 0.01 * i) << i;
    EXPECT_NE(listing().find("LECTURE POUR REPRISE SUR LE FICHIER NUMERO :"), std::string::npos);
}

// NDP: the displacements go to 0, the heads stay.
TEST_F(RestartFile, NdpClearsTheDisplacementsOnly) {
    write_then_rewind();
    rpcsnl(1, 1, loads.view(), kNnmax);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(vum(3 * n - 2), 0.0);
        EXPECT_EQ(vum(3 * n - 1), 0.0);
        EXPECT_DOUBLE_EQ(vum(3 * n), 1.0 + 0.03 * n);
    }
}

TEST_F(RestartFile, InPagesOfTheWorkFile) {
    lvec.lbuf = 4;
    lvec.npage = 2;
    fictrv(3, fvec.unit);
    FArray<double> page(4);
    for (int32_t p = 1; p <= 2; ++p) {
        for (int32_t i = 1; i <= 4; ++i) page(i) = 10 * p + i;
        ecrit(fvec.unit, p, page.view(), 4);
    }
    write_then_rewind();
    for (int32_t p = 1; p <= 2; ++p) {
        page.fill(0.0);
        ecrit(fvec.unit, p, page.view(), 4);
    }
    rpcsnl(1, 0, loads.view(), kNnmax);
    for (int32_t p = 1; p <= 2; ++p) {
        lectur(fvec.unit, p, page.view(), 4);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(page(i), 10 * p + i) << p << ' ' << i;
    }
}

// A file of another model, or one cut short, stops with 400 and leaves the
// arrays as they were.
TEST_F(RestartFile, AFileThatDoesNotFitStopsBeforeStoring) {
    for (const int variant : {0, 1, 2}) {
        write_then_rewind();
        if (variant == 0) {
            codl.ndlt = 9; // fewer degrees of freedom than the file's
        } else if (variant == 1) {
            pinl.value = 1; // a shorter state
        } else {
            // The same file without its last record.
            std::vector<std::vector<unsigned char>> records;
            for (std::vector<unsigned char> b; io_read_record(frep.read_unit, b) == IO_OK;) records.push_back(b);
            io_rewind(frep.read_unit);
            int32_t cut = 0;
            fictrv(2, cut);
            for (std::size_t i = 0; i + 1 < records.size(); ++i) ASSERT_EQ(io_write_record(cut, records[i]), IO_OK);
            io_rewind(cut);
            frep.read_unit = cut;
        }
        EXPECT_THROW(rpcsnl(1, 0, loads.view(), kNnmax), RunStop) << variant;
        EXPECT_EQ(vum(3), 0.0) << variant;
        EXPECT_EQ(dynir.time, 0.0) << variant;
        EXPECT_NE(listing().find(" STOP in RPCSNL"), std::string::npos) << variant;
        codl.ndlt = 12;
        pinl.value = 2;
        frep = Frep{};
    }
}

} // namespace
} // namespace voran
