// The services of the consolidation and damage modules: the penalty
// coefficient of the three twins and the prescribed values, the element
// force vectors, the nodal norm of the plastic strains, the check of the
// degree-of-freedom layout and the end of the option lines.
#include "modules/consolidation/consolidation.hpp"

#include "kernel/fortio/units.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

template <class T> FView<T> view(std::vector<T> &v) { return FView<T>(v.data(), int64_t(v.size())); }

// ------------------------------------------------------------ penalty

enum class Twin { Csli, Vudi, Dmge };

class ConsolidationPenalty : public testing::ModelSandbox {
  protected:
    static constexpr int32_t kDiagonal = 30;
    std::vector<double> diag, u, r, vmult{1.0, 1.0};
    std::vector<int32_t> kprev{1, 1}, kcur{1, 1};
    int32_t ifact = -1;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        IoOpenSpec spec;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Scratch;
        ASSERT_EQ(io_open(kDiagonal, spec), IO_OK);
        penal.p = 1e10;
    }
    // The diagonal of n equations, saved on the diagonal file too.
    void diagonal(const std::vector<double> &d) {
        diag = d;
        reso.neq = int32_t(d.size());
        u.assign(d.size(), 0.0);
        r.assign(d.size(), 0.0);
        io_rewind(kDiagonal);
        BigEndianWriter w;
        for (double x : d) w.put_r8(x);
        ASSERT_EQ(io_write_record(kDiagonal, w.bytes()), IO_OK);
    }
    void set(std::vector<int32_t> dofs, std::vector<double> values) {
        ConditionSet s;
        s.nclt = int32_t(dofs.size());
        s.dofs = std::move(dofs);
        s.values = std::move(values);
        write_condition_set(s);
    }
    void call(Twin t, int32_t mode, double scale = 1.0, int32_t iunit = kDiagonal) {
        switch (t) {
        case Twin::Csli:
            pecsli(view(diag), iunit, view(u), view(r), view(vmult), view(kprev), view(kcur), mode, ifact, scale);
            break;
        case Twin::Vudi:
            pecsnl(view(diag), iunit, view(u), view(r), view(vmult), view(kprev), view(kcur), mode, ifact, scale);
            break;
        case Twin::Dmge:
            pndmge(view(diag), iunit, view(u), view(r), view(vmult), view(kprev), view(kcur), mode, ifact);
            break;
        }
    }
};

TEST_F(ConsolidationPenalty, CoefficientOfEachTwin) {
    set({1}, {0.0});
    struct Case {
        const char *what;
        std::vector<double> d;
        double csli, vudi, dmge;
    } cases[] = {
        {"all 1e6", {1e6, 1e6, 1e6}, 1e16, 1e16, 1e21},
        // Mean exponent -3.7: truncated toward zero.
        {"mean -3.7", {std::pow(10.0, -3.7), std::pow(10.0, -3.7)}, 1e7, 1e7, 1e12},
        // DMGE: trunc(5.8) / 2 = 2.
        {"mean 2.9", {std::pow(10.0, 2.9), std::pow(10.0, 2.9)}, 1e12, 1e12, 1e17},
        // VUDI's never passes 1e18.
        {"huge", {1e30, 1.0}, 1e25, 1e18, 1e30},
        // No non-zero term: the exponent's constant alone.
        {"zero", {0.0, 0.0}, 1e10, 1e10, 1e15},
    };
    for (const Case &c : cases) {
        diagonal(c.d);
        for (auto [t, want] : {std::pair{Twin::Csli, c.csli}, {Twin::Vudi, c.vudi}, {Twin::Dmge, c.dmge}}) {
            penal.p = -1.0;
            call(t, 3, 1.0, 0);
            EXPECT_EQ(penal.p, want) << c.what << " twin " << int(t);
            EXPECT_EQ(ifact, 0);
        }
    }
    // CSLI and VUDI print the coefficient; DMGE only under MEXE >= 2.
    const std::string l = listing();
    int printed = 0;
    for (size_t at = l.find("Penalty coefficient"); at != std::string::npos; at = l.find("Penalty coefficient", at + 1))
        ++printed;
    EXPECT_EQ(printed, 2 * 5);
}

TEST_F(ConsolidationPenalty, NoConditionSetTouchesNothing) {
    diagonal({4.0, 5.0, 6.0});
    penal.p = 7.0;
    u = {1.0, 2.0, 3.0};
    for (int32_t mode : {0, 1, 2, 3, 4}) {
        call(Twin::Csli, mode, 2.0);
        EXPECT_EQ(ifact, mode == 0 ? 1 : 0) << mode;
    }
    EXPECT_EQ(penal.p, 7.0);
    EXPECT_EQ(diag, (std::vector<double>{4.0, 5.0, 6.0}));
    EXPECT_EQ(u, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(r, (std::vector<double>{0.0, 0.0, 0.0}));
}

// VUDI's held heads (equations 3 and 6 of two nodes, NDIM = 2) without any
// condition set: the coefficient is computed and printed, the heads are
// imposed as a set's would be (scaled), and a reused matrix is left alone.
TEST_F(ConsolidationPenalty, HeldDofsWithoutConditionSets) {
    diagonal({1e6, 1e6, 1e6, 1e6, 1e6, 1e6});
    const HeldDofs held{{3, 6}, {0.5, 1.5}};
    u = {0.0, 0.0, 0.25, 0.0, 0.0, 1.5};
    penal.p = -1.0;
    pecsnl(view(diag), kDiagonal, view(u), view(r), view(vmult), view(kprev), view(kcur), 3, ifact, 5.0, held);
    EXPECT_EQ(penal.p, 1e16);
    EXPECT_NE(listing().find("Penalty coefficient"), std::string::npos);
    const double p = penal.p;
    diag = {9, 9, 9, 9, 9, 9};
    pecsnl(view(diag), kDiagonal, view(u), view(r), view(vmult), view(kprev), view(kcur), 0, ifact, 5.0, held);
    EXPECT_EQ(ifact, 1);
    EXPECT_EQ(diag, (std::vector<double>{1e6, 1e6, p, 1e6, 1e6, p}));
    EXPECT_EQ(r, (std::vector<double>{0.0, 0.0, 0.25 * p / 5.0, 0.0, 0.0, 0.0}));
    diag = {9, 9, 9, 9, 9, 9};
    pecsnl(view(diag), kDiagonal, view(u), view(r), view(vmult), view(kprev), view(kcur), 1, ifact, 5.0, held);
    EXPECT_EQ(ifact, 0);
    EXPECT_EQ(diag, (std::vector<double>{9, 9, 9, 9, 9, 9}));
    pecsnl(view(diag), kDiagonal, view(u), view(r), view(vmult), view(kprev), view(kcur), 2, ifact, 5.0, held);
    EXPECT_EQ(u, (std::vector<double>{0.0, 0.0, 0.5, 0.0, 0.0, 1.5}));
}

// Two nodes of NDIM = 2: equations 3 and 6 are heads.
TEST_F(ConsolidationPenalty, ScaledHeadsAndTheFactoriseFlag) {
    diagonal({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
    set({3, 4}, {100.0, 2.0});
    set({6}, {7.0});
    vmult = {1.0, 0.5};
    u = {0.0, 0.0, 40.0, 1.0, 0.0, 0.0};
    const double p = penal.p;

    // Operation 0: the diagonal restored from the file, then penalised.
    diag = {9, 9, 9, 9, 9, 9};
    call(Twin::Csli, 0, 5.0);
    EXPECT_EQ(ifact, 1);
    EXPECT_EQ(diag, (std::vector<double>{1.0, 2.0, p, p, 5.0, p}));
    EXPECT_DOUBLE_EQ(r[2], 60.0 * p / 5.0);
    EXPECT_DOUBLE_EQ(r[3], (2.0 - 1.0) * p);
    EXPECT_DOUBLE_EQ(r[5], 3.5 * p / 5.0);

    // Operation 1 with the same activity: only the right-hand side.
    r.assign(6, 0.0);
    diag = {9, 9, 9, 9, 9, 9};
    call(Twin::Csli, 1, 5.0);
    EXPECT_EQ(ifact, 0);
    EXPECT_EQ(diag, (std::vector<double>{9, 9, 9, 9, 9, 9}));
    EXPECT_DOUBLE_EQ(r[2], 60.0 * p / 5.0);
    // The second set switched off: the diagonal again, without its term.
    kcur = {1, 0};
    r.assign(6, 0.0);
    call(Twin::Csli, 1, 5.0);
    EXPECT_EQ(ifact, 1);
    EXPECT_EQ(diag, (std::vector<double>{1.0, 2.0, p, p, 5.0, 6.0}));
    EXPECT_EQ(r[5], 0.0);

    // Operations 2 and 4 into the solution.
    kcur = {1, 1};
    call(Twin::Csli, 2, 5.0);
    EXPECT_EQ(u[2], 100.0);
    EXPECT_EQ(u[5], 3.5);
    call(Twin::Csli, 4, 5.0);
    EXPECT_DOUBLE_EQ(u[2], 100.0 * p / 5.0);
    EXPECT_DOUBLE_EQ(u[3], 2.0 * p);
    // The counts of the last set read are left in record cond.
    EXPECT_EQ(cond.nclt, 1);

    // DMGE: no head scale, the full value in operation 0, no restore
    // without a diagonal file.
    u = {0.0, 0.0, 40.0, 1.0, 0.0, 0.0};
    diag = {9, 9, 9, 9, 9, 9};
    call(Twin::Dmge, 0, 1.0, 0);
    EXPECT_EQ(diag, (std::vector<double>{9, 9, p, p, 9, p}));
    EXPECT_DOUBLE_EQ(r[2], 100.0 * p);
    call(Twin::Dmge, 1, 1.0, 0);
    EXPECT_DOUBLE_EQ(r[2], 60.0 * p);
}

// ------------------------------------------------------------ mulns

// A family that returns 10 e + k at entry k of element e.
void numbered_vector(ElementCall &c) {
    for (int32_t k = 1; k <= c.idle; ++k) c.vfe(k) = 10.0 * c.ie + k;
}

class ConsolidationForces : public testing::ModelSandbox {
  protected:
    FArray<int32_t> kinte = FArray<int32_t>(4), kloce = FArray<int32_t>(12);
    FArray<double> vcore = FArray<double>(8), vke = FArray<double>(144), vfe = FArray<double>(12),
                   vint = FArray<double>(1), vdle = FArray<double>(12), vnoli = FArray<double>(1),
                   u = FArray<double>(18), f = FArray<double>(18);

    // Two CBQ4 cells side by side (nodes 1-6), groups 1 and 2.
    void SetUp() override {
        ModelSandbox::SetUp();
        codl = Codl{2, 6, 3, 18};
        testing::set_elements({{"CBQ4", {1, 2, 5, 4}, 1}, {"CBQ4", {2, 3, 6, 5}, 2}});
        testing::clear_group_properties(2);
        model::vcorg.allocate(12);
        model::vcorg.fill(0.0);
        model::kdlnc.allocate(7);
        for (int32_t n = 1; n <= 7; ++n) model::kdlnc(n) = 3 * (n - 1);
        model::kneq.allocate(18);
        for (int32_t d = 1; d <= 18; ++d) model::kneq(d) = d;
        model::vdimp.allocate(1);
        reso.neq = 18;
        kinte.fill(0);
    }
    void group_model(int32_t g, int32_t imod) { model::kprop(int64_t(g - 1) * elem.ncg + 1) = imod; }
    void run(int32_t icod) {
        f.fill(-1.0);
        mulns(kinte.view(), u.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(),
              f.view(), vnoli.view(), icod, numbered_vector);
    }
};

TEST_F(ConsolidationForces, SumsTheElementVectorsAtTheirEquations) {
    group_model(1, 1);
    group_model(2, 1);
    run(61);
    // Node 2 (equations 4-6) and node 5 (13-15) are shared.
    EXPECT_EQ(f(1), 11.0);
    EXPECT_EQ(f(4), 14.0 + 21.0);
    EXPECT_EQ(f(7), 24.0);
    EXPECT_EQ(f(13), 17.0 + 30.0);
    EXPECT_EQ(f(10), 20.0);
}

TEST_F(ConsolidationForces, CorrectionPassTakesTheGroupsOfModel3Only) {
    group_model(1, 1);
    group_model(2, 1);
    run(62);
    for (int32_t i = 1; i <= 18; ++i) EXPECT_EQ(f(i), 0.0) << i;
    group_model(2, 3);
    run(62);
    EXPECT_EQ(f(1), 0.0);
    EXPECT_EQ(f(4), 21.0);
    EXPECT_EQ(f(7), 24.0);
}

// ------------------------------------------------------------ plastic norm

TEST_F(ConsolidationForces, PlasticNormIsTheMeanOverTheCountedSlots) {
    // Four slots of 2 NDIM = 4 components (xx, yy, xy, zz; the tensor holds
    // xy twice) per element; element 1 holds nodes 1 2 5 4, element 2 nodes
    // 2 3 6 5.
    std::vector<double> strains(32, 0.0);
    const auto at = [&](int e, int slot, int k) -> double & { return strains[size_t((e - 1) * 16 + (slot - 1) * 4 + k - 1)]; };
    at(1, 1, 1) = 3.0;   // node 1: s = 9
    at(1, 2, 1) = 1e-11; // node 2: s = 1e-22, not counted
    at(2, 2, 3) = 2.0;   // node 3: s = 8
    at(1, 3, 4) = 1.0;   // node 5: s = 1 and s = 9
    at(2, 4, 2) = -3.0;
    std::vector<double> norms(6, -1.0);
    plastic_strain_norms(view(strains), 16, view(norms));
    const double want[6] = {3.0, 0.0, std::sqrt(8.0), 0.0, 2.0, 0.0};
    for (size_t n = 0; n < 6; ++n) EXPECT_DOUBLE_EQ(norms[n], want[n]) << n + 1;
}

// ------------------------------------------------------------ layout

TEST_F(ConsolidationForces, RefusesANodeOfAnotherDofCount) {
    check_consolidation_dofs("TEST");
    // Node 6 without degrees of freedom is accepted.
    model::kdlnc(7) = model::kdlnc(6);
    check_consolidation_dofs("TEST");
    // Node 3 with two.
    model::kdlnc(4) = model::kdlnc(3) + 2;
    EXPECT_EQ(exit_status_of([] { check_consolidation_dofs("TEST"); }), 1);
    EXPECT_NE(listing().find("Node 3 carries 2 degrees of freedom instead of 3"), std::string::npos) << listing();
    EXPECT_NE(status_file().find("1001"), std::string::npos);
}

// ------------------------------------------------------------ option lines

TEST_F(ConsolidationForces, OptionLinesEndAtAModuleKeywordOrStop) {
    data("\n   \nLIM\nINC\nLIMI\nNAPP\n  LIMI\nSTOP\n");
    std::string text;
    ASSERT_TRUE(next_option_line(text));
    EXPECT_EQ(text.substr(0, 4), "LIM ");
    ASSERT_TRUE(next_option_line(text));
    EXPECT_EQ(text.substr(0, 3), "INC");
    // LIMI is left for the module loop.
    EXPECT_FALSE(next_option_line(text));
    EXPECT_EQ(next_data_line(), "LIMI");
    EXPECT_FALSE(next_option_line(text));
    EXPECT_EQ(next_data_line(), "NAPP");
    // The module loop reads "  LI": not a keyword, so an option line.
    ASSERT_TRUE(next_option_line(text));
    EXPECT_EQ(text.substr(0, 4), "LIMI");
    EXPECT_FALSE(next_option_line(text));
    EXPECT_EQ(next_data_line(), "STOP");
    EXPECT_FALSE(next_option_line(text));
}

} // namespace
} // namespace voran
