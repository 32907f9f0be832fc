// Degrees of freedom and conditions of the current model: the DOF pointers
// of 2-DOF elements, and the frames, zero conditions and imposed values
// found again by node coordinates from scratch files written here.
#include "modules/fracture/fracture.hpp"

#include "kernel/fortio/units.hpp"
#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::FractureArrays;
using testing::FractureMesh;

TEST(CurrentDegreesOfFreedom, TwoPerNodeUsed) {
    // Two MBT6 sharing a side (9 nodes) and a node of no element.
    FractureMesh m;
    const int32_t a = m.node(0, 0), b = m.node(1, 0), c = m.node(0, 1), d = m.node(1, 1);
    m.t6("MBT6", a, b, c, 1);
    m.node(5, 5);
    m.t6("RBT6", b, d, c, 1);
    FractureArrays arrays(m);
    elem.nnel = 0;
    codl.ndln = 7;
    FArray<int32_t> kdlnc(codl.nnt + 1);
    kdlnc.fill(-3);
    conkdl(arrays.kpnte.view(), arrays.knte.view(), kdlnc.view(), arrays.ktype.view());
    EXPECT_EQ(codl.ndim, 2);
    EXPECT_EQ(codl.ndln, 2);
    EXPECT_EQ(codl.ndlt, 2 * 9);
    EXPECT_EQ(elem.nnel, 6);
    std::vector<int32_t> expected = {0};
    for (int32_t n = 1; n <= codl.nnt; ++n) expected.push_back(expected.back() + (n == 8 ? 0 : 2));
    EXPECT_EQ(std::vector<int32_t>(kdlnc.data(), kdlnc.data() + codl.nnt + 1), expected);
}

// The current model: nodes 1 (0,0), 2 (1,0), 3 and 4 both at (2,0) (two lip
// nodes), 5 (3,0) without degrees of freedom; two DOF per node otherwise.
class CurrentConditions : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        const double xy[] = {0, 0, 1, 0, 2, 0, 2, 0, 3, 0};
        vcorg.allocate(10);
        for (int32_t k = 1; k <= 10; ++k) vcorg(k) = xy[k - 1];
        kdlnc = FArray<int32_t>{0, 2, 4, 6, 8, 8};
        vtcl.allocate(8);
        ktcl.allocate(8);
        xcl.allocate(10);
        vcl.allocate(5);
        kncl.allocate(5);
        krepn.allocate(5);
        IoOpenSpec scratch;
        scratch.form = IoForm::Unformatted;
        scratch.status = IoStatus::Scratch;
        ASSERT_EQ(io_open(30, scratch), IO_OK);
    }
    void ints(std::vector<int32_t> v) {
        BigEndianWriter w;
        for (int32_t x : v) w.put_i4(x);
        io_write_record(30, w.bytes());
    }
    void points(const std::vector<double> &xy) {
        BigEndianWriter w;
        w.put_i4(static_cast<int32_t>(xy.size() / 2));
        for (double x : xy) w.put_r8(x);
        io_write_record(30, w.bytes());
    }
    void reals(const std::vector<double> &v) {
        BigEndianWriter w;
        for (double x : v) w.put_r8(x);
        io_write_record(30, w.bytes());
    }
    void apply(int32_t kind) {
        excl1(vcorg.view(), vtcl.view(), ktcl.view(), xcl.view(), vcl.view(), kncl.view(), kdlnc.view(), 5, 30, 0,
              kind);
    }
    FArray<double> vcorg, vtcl, xcl, vcl;
    FArray<int32_t> kdlnc, ktcl, kncl, krepn;
};

TEST_F(CurrentConditions, FramesGoToTheHigherOfCoincidentNodes) {
    points({2.0, 0.0, 1.0 + 4e-7, 0.0});
    krepn.fill(-1);
    exchrp(vcorg.view(), krepn.view(), xcl.view(), 5, 30, 0);
    EXPECT_EQ(krepn(1), 4);
    EXPECT_EQ(krepn(2), 2);
    EXPECT_EQ(krepn(3), -1);
}

TEST_F(CurrentConditions, MatchingFollowsTheSizeOfTheModel) {
    // The same model and points in units from 1e-7 to 1e6 times these: the
    // same nodes, the lip pair included, whatever the unit of length.
    const double xy[] = {0, 0, 1, 0, 2, 0, 2, 0, 3, 0};
    for (const double s : {1e-7, 1e-3, 1.0, 1e3, 1e6}) {
        for (int32_t k = 1; k <= 10; ++k) vcorg(k) = s * xy[k - 1];
        io_rewind(30);
        points({2.0 * s, 0.0, s * (1.0 + 4e-7), 0.0, 0.0, 0.0, s * 3.0, s * 1e-6});
        krepn.fill(-1);
        ASSERT_EQ(exit_status_of([&] { exchrp(vcorg.view(), krepn.view(), xcl.view(), 5, 30, 0); }), -1) << s;
        EXPECT_EQ(std::vector<int32_t>(krepn.data(), krepn.data() + 5), (std::vector<int32_t>{4, 2, 1, 5, -1})) << s;
    }
}

TEST_F(CurrentConditions, NoFrameChangesNothing) {
    points({});
    krepn.fill(-1);
    exchrp(vcorg.view(), krepn.view(), xcl.view(), 5, 30, 0);
    EXPECT_EQ(krepn(1), -1);
}

TEST_F(CurrentConditions, AFramePointOfNoNodeStops) {
    points({1.5, 0.0});
    EXPECT_EQ(exit_status_of([&] { exchrp(vcorg.view(), krepn.view(), xcl.view(), 5, 30, 0); }), 1);
    EXPECT_EQ(errors(), "STOP   KREPN=0  S.P.EXCHRP \n");
}

TEST_F(CurrentConditions, ZeroConditionsAndImposedValues) {
    // Zero conditions: nodes 1 and (2, 0) on the first DOF; node 2 and the
    // node without DOF on both.
    ints({1});
    points({0.0, 0.0, 2.0, 0.0});
    ints({1, 0});
    ints({7});
    points({1.0, 0.0, 3.0, 0.0});
    ints({1, 1});
    ints({0});
    vtcl.fill(9.0);
    apply(0);
    EXPECT_EQ(std::vector<int32_t>(ktcl.data(), ktcl.data() + 8), (std::vector<int32_t>{1, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(std::vector<double>(vtcl.data(), vtcl.data() + 8), (std::vector<double>{0, 9, 0, 0, 9, 9, 0, 9}));

    // Imposed values on the second DOF of nodes 1 and 4; an empty group.
    io_rewind(30);
    ints({1});
    points({0.0, 0.0, 2.0, 0.0});
    ints({2});
    reals({0.5, -1.5});
    ints({1});
    points({});
    ints({1});
    reals({});
    ints({0});
    ktcl.fill(0);
    vtcl.fill(0.0);
    apply(1);
    EXPECT_EQ(std::vector<int32_t>(ktcl.data(), ktcl.data() + 8), (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(vtcl(2), 0.5);
    EXPECT_EQ(vtcl(8), -1.5);
}

TEST_F(CurrentConditions, AConditionPointOfNoNodeStops) {
    ints({1});
    points({0.0, 0.0, 0.5, 0.5});
    ints({1, 1});
    ints({0});
    EXPECT_EQ(exit_status_of([&] { apply(0); }), 1);
    EXPECT_EQ(errors(), "STOP   KNCL=0 S.P.EXCL1 \n");
}

TEST_F(CurrentConditions, AnImposedDegreeOfFreedomBeyondTheNodesStops) {
    ints({1});
    points({1.0, 0.0});
    ints({3});
    reals({1.0});
    ints({0});
    EXPECT_EQ(exit_status_of([&] { apply(1); }), 1);
    EXPECT_EQ(errors(), "STOP   IDLI=3 HORS DE 1..2 AU NOEUD 2 S.P.EXCL1 \n");
}

TEST_F(CurrentConditions, NodalForcesAddUpOnTheHigherOfCoincidentNodes) {
    // Two groups on the second DOF: 1.5 at 1e-6 from (2, 0), node 4 (the
    // higher of nodes 3 and 4 there), and 1 at node 1; then -0.5 more at
    // node 4.
    ints({1});
    points({2.0, 1e-6, 0.0, 0.0});
    ints({2});
    reals({1.5, 1.0});
    ints({3});
    points({2.0, 0.0});
    ints({2});
    reals({-0.5});
    ints({0});
    FArray<double> vfg(8);
    vfg.fill(0.25);
    exchpo(vcorg.view(), vfg.view(), xcl.view(), vcl.view(), kncl.view(), kdlnc.view(), 5, 30, 0);
    EXPECT_EQ(std::vector<double>(vfg.data(), vfg.data() + 8),
              (std::vector<double>{0.25, 1.25, 0.25, 0.25, 0.25, 0.25, 0.25, 1.25}));
}

TEST_F(CurrentConditions, ANodalForceOfNoNodeStops) {
    ints({1});
    points({1.0 + 1e-5, 0.0});
    ints({1});
    reals({1.0});
    ints({0});
    FArray<double> vfg(8);
    EXPECT_EQ(exit_status_of([&] {
                  exchpo(vcorg.view(), vfg.view(), xcl.view(), vcl.view(), kncl.view(), kdlnc.view(), 5, 30, 0);
              }),
              1);
    EXPECT_EQ(errors(), "STOP   KNCL NUL S.P. EXCHPO\n");
}

// Two MBQ8 of side 2 x 1 on either side of a slit along y = 0 whose two
// lips have coincident nodes: the lower element (nodes 1 to 8) runs the
// slit from (2, 0) to (0, 0), the upper one (nodes 9 on) from (0, 0) to
// (2, 0).  A pressure of 3 on one face of length 2 gives the consistent
// forces 1, 1 at its ends and 4 at its middle, across the slit only.
TEST_F(CurrentConditions, AFaceLoadGoesToTheLipItWasGivenOn) {
    FractureMesh m;
    const int32_t a = m.node(0, -1), b = m.node(2, -1), c = m.node(2, 0), d = m.node(0, 0);
    m.q8("MBQ8", a, b, c, d, 1);
    const int32_t e = m.node(0, 0), f = m.node(2, 0), g = m.node(2, 1), h = m.node(0, 1);
    m.q8("MBQ8", e, f, g, h, 1);
    FractureArrays arrays(m);
    const int32_t nnt = m.nnt();
    FArray<int32_t> dofs(nnt + 1), kloce(6), knfp(8);
    for (int32_t n = 1; n <= nnt + 1; ++n) dofs(n) = 2 * (n - 1);
    FArray<double> vfg(2 * nnt), vint(100), vcore(20), vfe(20), values(4), points(12);
    const FaceLoadArgs args{arrays.vcorg.view(), arrays.kpnte.view(), arrays.knte.view(), arrays.ktype.view(),
                            dofs.view(), vfg.view(), values.view(), points.view(), vint.view(), vcore.view(),
                            vfe.view(), kloce.view(), knfp.view()};
    struct Case {
        std::vector<double> face; // ends, then the middle
        int32_t ends[2], middle;
    } cases[] = {{{2, 0, 0, 0, 1, 0}, {c, d}, 7}, {{0, 0, 2, 0, 1, 0}, {e, f}, 13}, {{2, 1e-6, 0, 0, 1, 0}, {c, d}, 7}};
    for (const Case &k : cases) {
        io_rewind(30);
        ints({1, 3});
        reals(k.face);
        reals({3.0});
        vfg.fill(0.0);
        exchrg(args, nnt, 30, 2, 1, 1, 0);
        EXPECT_EQ(forep.nfac, 1);
        EXPECT_EQ(knfp(4), 32);
        double total = 0.0;
        for (int32_t n = 1; n <= nnt; ++n) {
            const double want = n == k.ends[0] || n == k.ends[1] ? 1.0 : n == k.middle ? 4.0 : 0.0;
            EXPECT_NEAR(std::fabs(vfg(2 * n)), want, 1e-12) << n;
            EXPECT_NEAR(vfg(2 * n - 1), 0.0, 1e-12) << n;
            total += vfg(2 * n);
        }
        EXPECT_NEAR(std::fabs(total), 6.0, 1e-12);
    }
    // Values per point (kind 2) on two faces of two nodes, the bottom edge
    // of length 2 (values 1, 2) and the right one of length 1 (3, 4): end
    // forces L (2 p1 + p2) / 6 and L (p1 + 2 p2) / 6.
    io_rewind(30);
    ints({2, 2});
    reals({0, -1, 2, -1, 2, -1, 2, 0});
    reals({1, 2, 3, 4});
    vfg.fill(0.0);
    exchrg(args, nnt, 30, 2, 0, 2, 0);
    EXPECT_EQ(forep.nvf, 4);
    EXPECT_EQ(knfp(3), 2);
    EXPECT_NEAR(std::fabs(vfg(2 * a)), 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(std::fabs(vfg(2 * b)), 5.0 / 3.0, 1e-12);
    EXPECT_NEAR(std::fabs(vfg(2 * b - 1)), 10.0 / 6.0, 1e-12);
    EXPECT_NEAR(std::fabs(vfg(2 * c - 1)), 11.0 / 6.0, 1e-12);
    EXPECT_NEAR(vfg(2 * c), 0.0, 1e-12);

    // Points of nodes on no common edge.
    io_rewind(30);
    ints({1, 3});
    reals({0, -1, 2, 0, 1, 0});
    reals({3.0});
    EXPECT_EQ(exit_status_of([&] { exchrg(args, nnt, 30, 2, 1, 1, 0); }), 1);
    EXPECT_EQ(errors(), "STOP   KNFP NUL S.P.EXCHRG\n");
}

} // namespace
} // namespace voran
