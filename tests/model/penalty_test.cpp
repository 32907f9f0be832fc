#include "model/penalty.hpp"

#include "model/cond.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <vector>

namespace voran {
namespace {

struct Set {
    std::vector<int32_t> eq;
    std::vector<double> values;
};

class Penalty : public testing::FeFixture {
  protected:
    static constexpr int32_t kConditions = 30, kSaved = 31;
    FArray<double> diag, rhs, vdimp = FArray<double>(10);
    FArray<int32_t> krepn = FArray<int32_t>(4), ktrav = FArray<int32_t>(10);
    FArray<double> vrepv = FArray<double>(8);
    // Two steps (columns 1 and 2) for up to three sets.
    FArray<int32_t> kcond = FArray<int32_t>(6);
    FArray<double> vcond = FArray<double>(6);
    int32_t flag = -7;

    void SetUp() override {
        FeFixture::SetUp();
        codl.ndim = 2;
        reso.neq = 5;
        diag = FArray<double>{1, 2, 3, 4, 5};
        rhs = FArray<double>(5);
        IoOpenSpec spec;
        spec.form = IoForm::Unformatted;
        spec.name = "conditions.bin";
        ASSERT_EQ(io_open(kConditions, spec), IO_OK);
        spec.name = "diagonal.bin";
        ASSERT_EQ(io_open(kSaved, spec), IO_OK);
        fcond.unit = kConditions;
        penal.p = 1e10;
    }
    void write_sets(const std::vector<Set> &sets) {
        for (const auto &s : sets) {
            BigEndianWriter w;
            w.put_i4(int32_t(s.eq.size()));
            w.put_i4(0);
            w.put_i4(1); // one frame node, read only to move on
            io_write_record(kConditions, w.bytes());
            w.clear();
            for (int32_t k : s.eq) w.put_i4(k);
            io_write_record(kConditions, w.bytes());
            w.clear();
            for (double v : s.values) w.put_r8(v);
            io_write_record(kConditions, w.bytes());
            w.clear();
            w.put_i4(9);
            io_write_record(kConditions, w.bytes());
            w.clear();
            w.put_r8(0.5);
            io_write_record(kConditions, w.bytes());
        }
        condt.nset = int32_t(sets.size());
    }
    void write_saved(const std::vector<double> &d, const std::vector<double> &r) {
        for (const auto *v : {&d, &r}) {
            BigEndianWriter w;
            for (double x : *v) w.put_r8(x);
            io_write_record(kSaved, w.bytes());
        }
    }
    // kcond(s, step) and vcond(s, step) with LD = 3.
    void activity(int32_t s, int32_t step, int32_t k, double m) {
        kcond(s + 3 * (step - 1)) = k;
        vcond(s + 3 * (step - 1)) = m;
    }
    void call(int32_t iopt, int32_t istep = 1, double t0 = 0, double t1 = 1, double t = 0) {
        penald(diag.view(), kSaved, rhs.view(), kcond.view(), vcond.view(), krepn.view(), vrepv.view(), ktrav.view(),
               vdimp.view(), 3, istep, t0, t1, t, iopt, flag);
    }
};

TEST_F(Penalty, CoefficientFromTheMeanDecimalExponent) {
    struct Case {
        std::vector<double> d;
        double p;
    } cases[] = {
        {{2e4, 2e4, 2e4}, 1e12},                       // mean 4.301
        {{-3.1622776601683795e-3, 3.1622776601683795e-3}, 1e6}, // mean -2.5, truncated toward zero
        {{1e6, 0.0}, 1e11},                            // a zero counts in NEQ only
    };
    for (const auto &c : cases) {
        reso.neq = int32_t(c.d.size());
        diag = FArray<double>(reso.neq);
        for (int i = 0; i < reso.neq; ++i) diag(i + 1) = c.d[i];
        penald(diag.view(), 0, rhs.view(), kcond.view(), vcond.view(), krepn.view(), vrepv.view(), ktrav.view(),
               vdimp.view(), 3, 1, 0, 0, 0, 3, flag);
        EXPECT_EQ(penal.p, c.p);
        EXPECT_EQ(flag, 0);
    }
    EXPECT_NE(screen().find("Penalty coefficient"), std::string::npos) << screen();
}

TEST_F(Penalty, NoEquationGivesAFiniteCoefficient) {
    reso.neq = 0;
    write_saved({}, {});
    call(3);
    EXPECT_EQ(penal.p, 1e8);
}

TEST_F(Penalty, CoefficientFromTheSavedDiagonal) {
    write_saved({1e3, 1e3, 1e3, 1e3, 1e3}, {0, 0, 0, 0, 0});
    call(3);
    EXPECT_EQ(penal.p, 1e11);
    EXPECT_EQ(diag(1), 1e3);
}

TEST_F(Penalty, NoConditionSet) {
    condt.nset = 0;
    for (int32_t opt : {0, 5, 6, 1, 2, 4, 41, 42}) {
        flag = -7;
        call(opt);
        EXPECT_EQ(flag, (opt == 0 || opt == 5 || opt == 6) ? 1 : 0) << opt;
    }
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(diag(i), i);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(rhs(i), 0.0);
    // An option outside the table leaves even the flag.
    flag = -7;
    call(7);
    EXPECT_EQ(flag, -7);
}

TEST_F(Penalty, ActiveSetsPenaliseTheSavedDiagonal) {
    // Set 1 active, set 2 flagged 2 (inactive), set 3 active and prescribing
    // equation 2 again: the later set wins.
    write_sets({{{2, 4}, {1.5, -2.0}}, {{1}, {9.0}}, {{2}, {7.0}}});
    write_saved({10, 20, 30, 40, 50}, {0, 0, 0, 0, 0});
    activity(1, 2, 1, 2.0);
    activity(2, 2, 2, 1.0);
    activity(3, 2, 1, 0.5);
    call(0);
    EXPECT_EQ(flag, 1);
    const double p = 1e10;
    EXPECT_EQ(diag(1), 10.0);
    EXPECT_EQ(diag(2), p);
    EXPECT_EQ(diag(3), 30.0);
    EXPECT_EQ(diag(4), p);
    EXPECT_EQ(rhs(1), 0.0);
    EXPECT_EQ(rhs(2), p * 0.5 * 7.0);
    EXPECT_EQ(rhs(4), p * 2.0 * -2.0);
    EXPECT_EQ(cond.nclt, 1); // the last set read

    // Option 2: the values times the multipliers only.
    call(2);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(rhs(2), 3.5);
    EXPECT_EQ(rhs(4), -4.0);
}

// The sets' frames are read through the model's frame arrays: they are put
// back as they were, so that the passes after the penalties turn the nodes
// of the model's frames, not those of the last set read.
TEST_F(Penalty, TheModelsFramesAreRestored) {
    write_sets({{{2, 4}, {1.5, -2.0}}, {{2}, {7.0}}});
    write_saved({10, 20, 30, 40, 50}, {0, 0, 0, 0, 0});
    activity(1, 2, 1, 1.0);
    activity(2, 2, 1, 1.0);
    for (int32_t i = 1; i <= 4; ++i) krepn(i) = 2 + i;
    for (int32_t i = 1; i <= 8; ++i) vrepv(i) = 10.0 * i;
    cond.nrep = 2;
    for (int32_t iopt : {0, 2, 41}) {
        call(iopt);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(krepn(i), 2 + i) << iopt;
        for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(vrepv(i), 10.0 * i) << iopt;
        EXPECT_EQ(cond.nrep, 2) << iopt;
    }
}

TEST_F(Penalty, SetsThatPrescribeNothingArePassedOver) {
    // The writer keeps an empty set in the file but does not count it: the
    // second counted set is the one after it.
    condt.nset = 0;
    write_condition_set(ConditionSet{1, 1, 0, {2}, {1.5}, {}, {}});
    write_condition_set(ConditionSet{0, 0, 0, {}, {}, {}, {}});
    write_condition_set(ConditionSet{1, 1, 0, {4}, {3.0}, {}, {}});
    ASSERT_EQ(condt.nset, 2);
    activity(1, 2, 1, 2.0);
    activity(2, 2, 1, 10.0);
    call(2);
    EXPECT_EQ(rhs(2), 3.0);
    EXPECT_EQ(rhs(4), 30.0);
}

TEST_F(Penalty, UnchangedActivityKeepsTheDiagonal) {
    write_sets({{{3}, {2.0}}});
    write_saved({10, 20, 30, 40, 50}, {0, 0, 0, 0, 0});
    activity(1, 1, 1, 1.0);
    activity(1, 2, 1, 3.0);
    call(1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(diag(3), 3.0);
    EXPECT_EQ(rhs(3), 3.0 * 1e10 * 2.0);
    activity(1, 1, 0, 1.0);
    call(1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(diag(3), 1e10);
    EXPECT_EQ(diag(1), 10.0);
}

TEST_F(Penalty, MultipliersInterpolatedInTime) {
    write_sets({{{1}, {4.0}}});
    activity(1, 1, 1, 2.0); // previous step, time 1
    activity(1, 2, 1, 6.0); // current step, time 3
    call(42, 1, 1.0, 3.0, 3.0);
    EXPECT_EQ(rhs(1), 6.0 * 4.0);
    call(42, 1, 1.0, 3.0, 1.0);
    EXPECT_EQ(rhs(1), 2.0 * 4.0);
    call(42, 1, 1.0, 3.0, 2.0);
    EXPECT_EQ(rhs(1), 4.0 * 4.0);
    call(41, 1, 1.0, 3.0, 2.0);
    EXPECT_EQ(rhs(1), 4.0 * 4.0 * 1e10);
    // Inactive at the previous step: the current multiplier.
    activity(1, 1, 0, 2.0);
    call(42, 1, 1.0, 3.0, 2.0);
    EXPECT_EQ(rhs(1), 6.0 * 4.0);
}

TEST_F(Penalty, SavedRightHandSideReplacesTheWholeVector) {
    write_sets({{{2}, {99.0}}});
    write_saved({10, 20, 30, 40, 50}, {1, 2, 3, 4, 5});
    activity(1, 2, 1, 1.0);
    rhs.fill(-1.0);
    call(6);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(diag(1), 10.0);
    EXPECT_EQ(diag(2), 1e10);
    EXPECT_EQ(rhs(1), 1.0);
    EXPECT_EQ(rhs(2), 1e10 * 2.0);
    EXPECT_EQ(rhs(5), 5.0);
}

} // namespace
} // namespace voran
