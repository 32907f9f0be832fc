// Module DECO's pieces on their own: the projected update of a contact
// force, the ordering of the final forces, the relative normal displacement
// and the contact forces as nodal loads, the step XRO and the Uzawa
// iterations on small hand-solved systems factorised in skyline storage, and
// the record of the contact-force file (options STK and INI).
#include "modules/linear/deco.hpp"

#include "fe/crout.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/vocabulary.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace voran {
namespace {

// ---------------------------------------------------------------------------
// The projected update lambda <- P(lambda - rho (d - threshold)).

struct UpdateCase {
    const char *name;
    double lambda, d, lower, upper, rho, expected;
};

class DecoUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(DecoUpdate, ProjectsOntoTheActiveThreshold) {
    const UpdateCase &c = GetParam();
    EXPECT_DOUBLE_EQ(deco::updated_force(c.lambda, c.d, c.lower, c.upper, c.rho), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Deco, DecoUpdate,
    ::testing::Values(
        // Pressed element: a = lambda - rho (d - lower).
        UpdateCase{"PressedStaysPressed", 2.0, -0.5, 0.0, 1.0, 2.0, 3.0},
        UpdateCase{"PressedOpensToZero", 2.0, 1.5, 0.0, 1.0, 2.0, 0.0},
        // Pulled element: b = lambda - rho (d - upper).
        UpdateCase{"PulledStaysPulled", -1.0, 1.5, 0.0, 1.0, 2.0, -2.0},
        UpdateCase{"PulledReleasedToZero", -1.0, 0.0, 0.0, 1.0, 2.0, 0.0},
        // Free element: closes below the lower threshold, pulls above the
        // upper one, stays free between them.
        UpdateCase{"FreeCloses", 0.0, -0.25, 0.0, 1.0, 4.0, 1.0},
        UpdateCase{"FreeStretchedPulls", 0.0, 1.25, 0.0, 1.0, 4.0, -1.0},
        UpdateCase{"FreeInsideStaysFree", 0.0, 0.5, 0.0, 1.0, 4.0, 0.0},
        UpdateCase{"FreeAtLowerThreshold", 0.0, 0.1, 0.1, 1.0, 4.0, 0.0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Ordering of the final forces.

TEST(DecoOrder, AscendingWithEqualForcesInElementOrder) {
    const int32_t nc = 6;
    FArray<int32_t> kc(4 * nc);
    kc.fill(0);
    FArray<double> vreac{3.0, -1.0, 3.0, 0.0, -1.0, 0.0, 0, 0, 0, 0, 0, 0};
    deco::order_forces(kc.view(), vreac.view(), nc);
    const std::vector<int32_t> expected{2, 5, 4, 6, 1, 3};
    for (int32_t p = 1; p <= nc; ++p) EXPECT_EQ(kc(2 * nc + p), expected[p - 1]) << "position " << p;
    // The node and element-number parts of the table are left alone.
    for (int32_t i = 1; i <= 2 * nc; ++i) EXPECT_EQ(kc(i), 0);
    for (int32_t i = 3 * nc + 1; i <= 4 * nc; ++i) EXPECT_EQ(kc(i), 0);
}

// ---------------------------------------------------------------------------
// A small plane model: node 1 has its x prescribed to 0.5 and y free, node 2
// both free, node 3 without equations.

class DecoNodes : public ::testing::Test {
  protected:
    void SetUp() override {
        codl.ndim = 2;
        codl.ndlt = 6;
        codl.nnt = 3;
        model::kdlnc = FArray<int32_t>{0, 2, 4, 6};
        model::kneq = FArray<int32_t>{-1, 1, 2, 3, 0, 0};
        model::vdimp = FArray<double>{0.5};
    }
    void TearDown() override {
        model::kdlnc.deallocate();
        model::kneq.deallocate();
        model::vdimp.deallocate();
    }
};

TEST_F(DecoNodes, RelativeNormalDisplacementOfTwoNodesAndOfABase) {
    // Element 1 joins nodes 1 and 2 along (0.6, 0.8); element 2 ties node 2
    // to the base along (0, 1); element 3 joins node 3 to node 1.
    FArray<int32_t> kc{1, 2, 2, 2, 3, 1, 0, 0, 0, 0, 0, 0};
    FArray<double> vuni{0.6, 0.8, 0.0, 1.0, 1.0, 0.0};
    FArray<double> u{-2.0, 1.0, 3.0};
    double d = 0.0, m = 0.0;
    // n.V1 = 0.6 x 0.5 + 0.8 x (-2) = -1.3; n.V2 = 0.6 + 2.4 = 3.0.
    xndeco(model::kdlnc.view(), model::kneq.view(), u.view(), kc.view(), vuni.view(), 1, d, m);
    EXPECT_DOUBLE_EQ(d, 3.0 - (-1.3));
    EXPECT_DOUBLE_EQ(m, 3.0);
    xndeco(model::kdlnc.view(), model::kneq.view(), u.view(), kc.view(), vuni.view(), 2, d, m);
    EXPECT_DOUBLE_EQ(d, 3.0);
    EXPECT_DOUBLE_EQ(m, 3.0);
    // N1 = 3 reads zeros; V2 = node 1: x = 0.5 prescribed.
    xndeco(model::kdlnc.view(), model::kneq.view(), u.view(), kc.view(), vuni.view(), 3, d, m);
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_DOUBLE_EQ(m, 0.5);
}

TEST_F(DecoNodes, ContactForcesActOnBothNodesOrOnTheBaseNodeOnly) {
    FArray<int32_t> kc{1, 2, 2, 2, 0, 0, 0, 0};
    FArray<double> vuni{0.6, 0.8, 0.0, 1.0};
    FArray<double> vreac{10.0, -4.0, 0.0, 0.0};
    FArray<double> f{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    rfdeco(model::kdlnc.view(), f.view(), vreac.view(), vuni.view(), kc.view(), 2);
    const std::vector<double> expected{1.0 - 6.0, 1.0 - 8.0, 1.0 + 6.0, 1.0 + 8.0 - 4.0, 1.0, 1.0};
    for (int32_t i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(f(i), expected[i - 1]) << "dof " << i;
}

// ---------------------------------------------------------------------------
// Uzawa iterations on hand-solved systems.  Each node has its x prescribed
// to 0 and its y free; the lift-off elements tie nodes to the base with the
// normal (0, 1).  The matrix is factorised in skyline storage in memory.

class DecoSystem : public voran::testing::Sandbox {
  protected:
    // K (by rows, symmetric, full profile), the y loads, the thresholds of
    // one lift-off element per node.
    void set_up(const std::vector<std::vector<double>> &k, const std::vector<double> &fy,
                const std::vector<std::pair<double, double>> &thresholds) {
        const int32_t n = static_cast<int32_t>(k.size());
        nc_ = static_cast<int32_t>(thresholds.size());
        codl.ndim = 2;
        codl.nnt = n;
        codl.ndlt = 2 * n;
        reso.neq = n;
        cond.nclt = n;
        model::kdlnc.allocate(n + 1);
        model::kneq.allocate(2 * n);
        model::vdimp.allocate(n);
        model::vdimp.fill(0.0);
        for (int32_t i = 1; i <= n + 1; ++i) model::kdlnc(i) = 2 * (i - 1);
        for (int32_t i = 1; i <= n; ++i) {
            model::kneq(2 * i - 1) = -i;
            model::kneq(2 * i) = i;
        }
        // Full columns: column j holds rows 1..j-1.
        model::kld.allocate(n + 1);
        model::kld(1) = 1;
        for (int32_t j = 1; j <= n; ++j) model::kld(j + 1) = model::kld(j) + (j - 1);
        const int32_t nkg = static_cast<int32_t>(model::kld(n + 1) - 1);
        using namespace deco_m;
        vkgs.allocate(std::max(nkg, 1));
        vkgd.allocate(n);
        for (int32_t j = 1; j <= n; ++j) {
            vkgd(j) = k[j - 1][j - 1];
            // Column j, rows j-1 down to 1, stored from the top of the column.
            for (int32_t i = 1; i < j; ++i) vkgs(model::kld(j + 1) - (j - i)) = k[i - 1][j - 1];
        }
        keb = FArray<int32_t>{1, n + 1};
        kpb = FArray<int32_t>{1};
        matrix.nbloc = 1;
        matrix.lbloc = std::max(nkg, 1);
        matrix.nrec = 1;
        frigi.unit2 = 0;
        FArray<double> none(n);
        int32_t ipiv = 0;
        sol0(vkgs.view(), vkgd.view(), none.view(), model::kld.view(), n, keb.view(), kpb.view(), 0, 0, 1,
             matrix.lbloc, 1, 0, ipiv);

        vfg.allocate(2 * n);
        vfg.fill(0.0);
        for (int32_t i = 1; i <= n; ++i) vfg(2 * i) = fy[i - 1];
        vtrav.allocate(4 * n);
        vtrav.fill(0.0);
        kc.allocate(4 * std::max(nc_, 1));
        kc.fill(0);
        vuni.allocate(2 * std::max(nc_, 1));
        vseuil.allocate(2 * std::max(nc_, 1));
        vreac.allocate(2 * std::max(nc_, 1));
        vreac.fill(0.0);
        for (int32_t l = 1; l <= nc_; ++l) {
            kc(2 * l - 1) = l;
            kc(2 * l) = l;
            kc(3 * nc_ + l) = 100 + l;
            vuni(2 * l - 1) = 0.0;
            vuni(2 * l) = 1.0;
            vseuil(2 * l - 1) = thresholds[l - 1].first;
            vseuil(2 * l) = thresholds[l - 1].second;
        }
        esexe.mexe = 0;
    }

    // Starts the iterations from the forces in vreac.
    void iterate(double xro, int32_t nitera, double tol) {
        using namespace deco_m;
        for (int32_t i = 1; i <= codl.ndlt; ++i) vtrav(i) = vfg(i);
        rfdeco(model::kdlnc.view(), vtrav.view(), vreac.view(), vuni.view(), kc.view(), nc_);
        deco::iterate(xro, nitera, tol, nc_, iterations_, dvmax_);
    }

    void TearDown() override {
        deco_m::release_all();
        for (auto *a : {&model::kdlnc, &model::kneq}) a->deallocate();
        model::vdimp.deallocate();
        model::kld.deallocate();
        Sandbox::TearDown();
    }

    int32_t nc_ = 0;
    int32_t iterations_ = 0;
    double dvmax_ = 0.0;
};

constexpr double kFar = 1.0e30;

// Two nodes joined by a spring of stiffness 1, each on a spring of 1 to the
// ground: K = [[2, -1], [-1, 2]].  Node 1 pushed down by 3, node 2 pulled up
// by 3: free, u = (-1, 1).  With node 1 on the base (u1 = 0): u2 = 1.5, and
// the base carries lambda1 = 1.5.
TEST_F(DecoSystem, TiltingPairClosesOneSideAndLeavesTheOtherFree) {
    set_up({{2, -1}, {-1, 2}}, {-3.0, 3.0}, {{0.0, kFar}, {0.0, kFar}});
    iterate(1.0, 200, 1e-13);
    using deco_m::vreac, deco_m::vtrav;
    EXPECT_NEAR(vreac(1), 1.5, 1e-12);
    EXPECT_EQ(vreac(2), 0.0);
    EXPECT_NEAR(vtrav(1), 0.0, 1e-12);
    EXPECT_NEAR(vtrav(2), 1.5, 1e-12);
    EXPECT_LT(dvmax_, 1e-13);
    EXPECT_LT(iterations_, 200);
}

// The same pair with node 2 allowed to rise by 0.5 only: u = (0, 0.5),
// lambda2 = -2 (holding it down) and lambda1 = 2.5.
TEST_F(DecoSystem, UpperThresholdHoldsTheLiftedSide) {
    set_up({{2, -1}, {-1, 2}}, {-3.0, 3.0}, {{0.0, kFar}, {0.0, 0.5}});
    iterate(1.0, 500, 1e-13);
    using deco_m::vreac, deco_m::vtrav;
    EXPECT_NEAR(vreac(1), 2.5, 1e-11);
    EXPECT_NEAR(vreac(2), -2.0, 1e-11);
    EXPECT_NEAR(vtrav(1), 0.0, 1e-11);
    EXPECT_NEAR(vtrav(2), 0.5, 1e-11);
}

// A gap: node 1 may sink by 0.25 before it bears (lower threshold -0.25):
// u1 = -0.25, u2 = (3 - 0.25) / 2 = 1.375, lambda1 = 2 u1 - u2 + 3 = 1.125.
TEST_F(DecoSystem, LowerThresholdIsAGapThatClosesFirst) {
    set_up({{2, -1}, {-1, 2}}, {-3.0, 3.0}, {{-0.25, kFar}, {0.0, kFar}});
    iterate(1.0, 500, 1e-13);
    EXPECT_NEAR(deco_m::vreac(1), 1.125, 1e-11);
    EXPECT_NEAR(deco_m::vtrav(1), -0.25, 1e-11);
    EXPECT_NEAR(deco_m::vtrav(2), 1.375, 1e-11);
}

// Without lift-off elements the loop makes one substitution: the free
// solution, DVMAX 0.
TEST_F(DecoSystem, NoLiftOffElementSolvesOnce) {
    set_up({{2, -1}, {-1, 2}}, {-3.0, 3.0}, {});
    iterate(1.0, 50, 1e-6);
    EXPECT_EQ(iterations_, 1);
    EXPECT_EQ(dvmax_, 0.0);
    EXPECT_NEAR(deco_m::vtrav(1), -1.0, 1e-14);
    EXPECT_NEAR(deco_m::vtrav(2), 1.0, 1e-14);
}

// NITERA below 2 acts as 2; a zero tolerance runs to NITERA.
TEST_F(DecoSystem, IterationCountBounds) {
    struct Case {
        int32_t nitera;
        double tol;
        int32_t expected;
    };
    for (const Case c : {Case{0, 1.0, 2}, Case{1, 1.0, 2}, Case{2, 0.0, 2}, Case{7, 0.0, 7}, Case{7, -1.0, 7}}) {
        set_up({{2, -1}, {-1, 2}}, {-3.0, 3.0}, {{0.0, kFar}, {0.0, kFar}});
        iterate(0.1, c.nitera, c.tol);
        EXPECT_EQ(iterations_, c.expected) << "NITERA " << c.nitera << " TOL " << c.tol;
        deco_m::release_all();
        model::kdlnc.deallocate();
        model::kneq.deallocate();
        model::vdimp.deallocate();
        model::kld.deallocate();
    }
}

// One node on a spring k = 2 pushed down by 10 onto the base.  XRO from the
// free solution: d(u) = -5; forces equal to it give d(w) = -2.5; XRO = 2,
// initial force -XRO d = 10, which is the exact force: the second
// substitution changes nothing.
TEST_F(DecoSystem, ComputedStepGivesTheInitialForces) {
    set_up({{2}}, {-10.0}, {{0.0, kFar}});
    using namespace deco_m;
    esexe.listing_unit = 6;
    double xro = 0.0;
    xrodec(vtrav.view(), vuni.view(), vfg.view(), vkgd.view(), vkgs.view(), model::kld.view(), model::kdlnc.view(),
           model::kneq.view(), keb.view(), kc.view(), vreac.view(), xro, nc_, 0);
    EXPECT_DOUBLE_EQ(xro, 2.0);
    EXPECT_DOUBLE_EQ(vreac(1), 10.0);
    EXPECT_NE(screen().find("          Valeur du coefficient XRO ....:  0.20000E+01"), std::string::npos)
        << screen();
    iterate(xro, 50, 1e-12);
    EXPECT_EQ(iterations_, 2);
    EXPECT_EQ(dvmax_, 0.0);
    EXPECT_EQ(vreac(1), 10.0);
}

// A given step starts from zero forces, or from those of the INI file.
TEST_F(DecoSystem, GivenStepStartsFromZeroOrFromTheFileForces) {
    set_up({{2}}, {-10.0}, {{0.0, kFar}});
    using namespace deco_m;
    esexe.listing_unit = 6;
    esexe.mexe = 1;
    double xro = 1.5;
    xrodec(vtrav.view(), vuni.view(), vfg.view(), vkgd.view(), vkgs.view(), model::kld.view(), model::kdlnc.view(),
           model::kneq.view(), keb.view(), kc.view(), vreac.view(), xro, nc_, 0);
    EXPECT_EQ(xro, 1.5);
    EXPECT_EQ(vreac(1), 0.0);
    vreac(2) = 7.0;
    xrodec(vtrav.view(), vuni.view(), vfg.view(), vkgd.view(), vkgs.view(), model::kld.view(), model::kdlnc.view(),
           model::kneq.view(), keb.view(), kc.view(), vreac.view(), xro, nc_, 1);
    EXPECT_EQ(vreac(1), 7.0);
    // MEXE 1 lists the initial forces, four pairs to a line.
    EXPECT_NE(screen().find("          REACTIONS\n          ---------\n\n     1    0.70000E+01\n"),
              std::string::npos)
        << screen();
}

// ---------------------------------------------------------------------------
// The contact-force file: one record of NC 8-byte big-endian reals.

class DecoForceFile : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
    }
    int open(const std::string &name) {
        IoOpenSpec spec;
        spec.name = (dir() / name).string();
        spec.form = IoForm::Unformatted;
        EXPECT_EQ(io_open(30, spec), IO_OK);
        return 30;
    }
};

TEST_F(DecoForceFile, StoredForcesAreReadBackAsInitialForces) {
    FArray<double> vreac{1.5, -2.25, 0.0, 0.0, 0.0, 0.0};
    write_file("forces", "");
    deco::write_forces(open("forces"), vreac.view(), 3);
    io_close(30);
    const std::vector<unsigned char> bytes = read_bytes("forces");
    // Length 24 before and after, big-endian; 1.5 = 0x3FF8000000000000.
    ASSERT_EQ(bytes.size(), 4u + 24u + 4u);
    EXPECT_EQ(bytes[3], 24);
    EXPECT_EQ(bytes[4], 0x3F);
    EXPECT_EQ(bytes[5], 0xF8);
    EXPECT_EQ(bytes[31], 24);

    FArray<double> back(6);
    back.fill(9.0);
    EXPECT_TRUE(deco::read_forces(open("forces"), back.view(), 3));
    io_close(30);
    EXPECT_EQ(back(1), 9.0);
    EXPECT_EQ(back(4), 1.5);
    EXPECT_EQ(back(5), -2.25);
    EXPECT_EQ(back(6), 0.0);
}

// An empty file gives no initial forces; a record of another model (fewer
// or more forces than this model's NC) stops the run naming the file.
TEST_F(DecoForceFile, EmptyFileIsIgnoredAndAnotherModelsRecordStops) {
    write_file("empty", "");
    FArray<double> back(4);
    back.fill(0.0);
    EXPECT_FALSE(deco::read_forces(open("empty"), back.view(), 2));
    io_close(30);

    for (const auto &[name, nc] : {std::pair{"short", 1}, std::pair{"long", 3}}) {
        SCOPED_TRACE(name);
        FArray<double> forces(2 * nc);
        forces.fill(4.0);
        deco::write_forces(open(name), forces.view(), nc);
        io_close(30);
        const int unit = open(name);
        EXPECT_EQ(voran::testing::exit_status_of([&] { deco::read_forces(unit, back.view(), 2); }), 1);
        io_close(30);
        EXPECT_NE(screen().find("/" + std::string(name) + " is not valid or empty"), std::string::npos)
            << screen();
        EXPECT_NE(screen().find("holds " + std::to_string(nc) + " values"), std::string::npos) << screen();
    }
}

TEST(DecoTypes, LiftOffTypesAreRecognisedByTheirLetters) {
    EXPECT_TRUE(is_liftoff_type("SP2D    "));
    EXPECT_TRUE(is_liftoff_type("SP3D    "));
    EXPECT_TRUE(is_liftoff_type("SPxD"));
    EXPECT_FALSE(is_liftoff_type("SP2R    "));
    EXPECT_FALSE(is_liftoff_type("MBQ4    "));
    EXPECT_FALSE(is_liftoff_type("SP2"));
}

} // namespace
} // namespace voran
