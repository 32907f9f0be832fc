// The mixed (P2/P1) elements and the second member of module MPLI: the
// eliminations and the mid-side values on a small family-45 mesh, and the
// second member term by term on the spring grid with a recording family.
#include "modules/poromechanics/mpli.hpp"

#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/support/spring_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace voran {
namespace {

// Element 1 OBQ84 on nodes 1..8 (corners 1..4); element 2 OBT63 whose first
// corner is node 6, mid-side of element 1, with corners 6, 9, 10 and
// mid-sides 11 (6-9), 12 (9-10), 13 (10-6); element 3 OBQ8 on nodes 14..21.
class P2P1Mesh : public testing::FeFixture {
  protected:
    static constexpr int32_t kNodes = 21, kDofs = 4 * kNodes;
    FArray<int32_t> flags = FArray<int32_t>(kDofs);
    FArray<double> values = FArray<double>(kDofs);

    void SetUp() override {
        FeFixture::SetUp();
        codl.ndim = 2;
        codl.ndln = 4;
        codl.nnt = kNodes;
        codl.ndlt = kDofs;
        elem.nelt = 3;
        const int32_t conn[] = {1, 2, 3, 4, 5, 6, 7, 8, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
        model::knte.allocate(22);
        for (int32_t k = 1; k <= 22; ++k) model::knte(k) = conn[k - 1];
        model::kpnte = FArray<int32_t>{1, 9, 15, 23};
        model::ktype.allocate(3);
        model::ktype(1) = "OBQ84   ";
        model::ktype(2) = "OBT63   ";
        model::ktype(3) = "OBQ8    ";
        model::kdlnc.allocate(kNodes + 1);
        for (int32_t n = 1; n <= kNodes + 1; ++n) model::kdlnc(n) = 4 * (n - 1);
        flags.fill(0);
        values.fill(0.0);
    }
};

TEST_F(P2P1Mesh, ShapesOfTheMixedTypes) {
    EXPECT_EQ(p2p1_corners("OBQ84   "), 4);
    EXPECT_EQ(p2p1_corners("OBT63   "), 3);
    EXPECT_EQ(p2p1_corners("OBQ8    "), 0);
    EXPECT_EQ(p2p1_corners("OBT6    "), 0);
    codl.ndim = 3;
    EXPECT_EQ(p2p1_corners("OTT104  "), 4);
    EXPECT_EQ(p2p1_corners("OTP156  "), 6);
    EXPECT_EQ(p2p1_corners("OBQ84   "), 0); // a 2D shape in a 3D model
}

TEST_F(P2P1Mesh, EliminatesThePressureAndTemperatureOfTheNonCornerNodes) {
    // A condition set prescribed 7 on the pressure of node 5 and 3 on the
    // x displacement of node 5.
    flags(4 * 4 + 3) = 1, values(4 * 4 + 3) = 7.0;
    flags(4 * 4 + 1) = 1, values(4 * 4 + 1) = 3.0;
    kup2p1(flags.view(), values.view(), model::knte, model::kpnte, model::ktype, model::kdlnc);
    const std::set<int32_t> eliminated = {5, 6, 7, 8, 11, 12, 13};
    for (int32_t n = 1; n <= kNodes; ++n)
        for (int32_t l = 1; l <= 4; ++l) {
            SCOPED_TRACE(::testing::Message() << "node " << n << " dof " << l);
            const int32_t d = 4 * (n - 1) + l;
            const bool expect = (l >= 3 && eliminated.count(n)) || (n == 5 && l == 1);
            EXPECT_EQ(flags(d), expect ? 1 : 0);
        }
    EXPECT_EQ(values(4 * 4 + 3), 0.0);
    EXPECT_EQ(values(4 * 4 + 1), 3.0); // a displacement keeps its condition
}

TEST_F(P2P1Mesh, MidSideNodesTakeTheMeanOfTheirEdge) {
    kup2p1(flags.view(), values.view(), model::knte, model::kpnte, model::ktype, model::kdlnc);
    model::kneq.allocate(kDofs);
    int32_t neq = 0, np = 0;
    for (int32_t d = 1; d <= kDofs; ++d) model::kneq(d) = flags(d) ? -(++np) : ++neq;
    FArray<int32_t> kloce(32);
    FArray<double> vdle(64);
    // Two fields, as the totals and the increments are interpolated alike.
    for (double scale : {1.0, -0.01}) {
        SCOPED_TRACE(scale);
        FArray<double> u(neq), p(np);
        const auto value = [&](int32_t n, int32_t l) { return scale * (10.0 * n + l + 0.5 * n * n); };
        for (int32_t n = 1; n <= kNodes; ++n)
            for (int32_t l = 1; l <= 4; ++l) {
                const int32_t q = model::kneq(4 * (n - 1) + l);
                if (q > 0) u(q) = value(n, l);
                else p(-q) = 99.0;
            }
        inp2p1(model::knte, model::kpnte, model::ktype, model::kdlnc, p.view(), model::kneq, u.view(),
               kloce.view(), vdle.view());
        const auto got = [&](int32_t n, int32_t l) {
            const int32_t q = model::kneq(4 * (n - 1) + l);
            return q > 0 ? u(q) : p(-q);
        };
        for (int32_t l = 3; l <= 4; ++l) {
            SCOPED_TRACE(l);
            EXPECT_DOUBLE_EQ(got(5, l), 0.5 * (value(1, l) + value(2, l)));
            EXPECT_DOUBLE_EQ(got(6, l), 0.5 * (value(2, l) + value(3, l)));
            EXPECT_DOUBLE_EQ(got(7, l), 0.5 * (value(3, l) + value(4, l)));
            EXPECT_DOUBLE_EQ(got(8, l), 0.5 * (value(4, l) + value(1, l)));
            // Node 6 is a corner of element 2 and carries the value of its
            // own edge of element 1.
            const double v6 = 0.5 * (value(2, l) + value(3, l));
            EXPECT_DOUBLE_EQ(got(11, l), 0.5 * (v6 + value(9, l)));
            EXPECT_DOUBLE_EQ(got(12, l), 0.5 * (value(9, l) + value(10, l)));
            EXPECT_DOUBLE_EQ(got(13, l), 0.5 * (value(10, l) + v6));
            for (int32_t n = 14; n <= 21; ++n) EXPECT_EQ(got(n, l), value(n, l));
        }
        // Displacements are never touched.
        for (int32_t n = 1; n <= kNodes; ++n) EXPECT_EQ(got(n, 1), value(n, 1));
    }
}

TEST_F(P2P1Mesh, NumberingWithoutConditionSetsHoldsTheEliminations) {
    condt.nset = 0;
    model::vdimp.deallocate();
    // The model modules leave these tables.
    model::kneq.allocate(1);
    model::kld.allocate(kDofs + 1);
    model::knemm.allocate(6);
    number_coupled_equations(kup2p1);
    // 14 pressures and temperatures of the 7 mid-side nodes are prescribed.
    EXPECT_EQ(reso.neq, kDofs - 14);
    EXPECT_EQ(cond.nclt, 14);
    EXPECT_EQ(cond.nclnz, 0);
    ASSERT_GE(model::vdimp.size(), kDofs);
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(model::vdimp(k), 0.0);
    EXPECT_LT(model::kneq(4 * 4 + 3), 0);
    EXPECT_GT(model::kneq(4 * 4 + 2), 0);
    EXPECT_GT(model::kneq(4 * 13 + 3), 0); // node 14 of the OBQ8
}

// Code 61: 10 e + k; code 88: 0.5 e k; code 2: the springs.  The element
// values must hold the increment field then the total field.
std::vector<double> seen_values;
void recording_family(ElementCall &c) {
    if (c.icod == 61) {
        for (int32_t k = 1; k <= c.idle; ++k) c.vfe(k) = 10.0 * c.ie + k;
        seen_values.assign(&c.vdle(1), &c.vdle(1) + 2 * c.idle);
    } else if (c.icod == 88) {
        for (int32_t k = 1; k <= c.idle; ++k) c.vfe(k) = 0.5 * c.ie * k;
    } else {
        testing::spring_family(c);
    }
}

class SecondMember : public testing::FeFixture {
  protected:
    int32_t nelt = 0, neq = 0;
    FArray<int32_t> kinte, keb = FArray<int32_t>(3), kloce = FArray<int32_t>(4);
    FArray<double> vcore = FArray<double>(4), vke = FArray<double>(16), vfe = FArray<double>(4),
                   vdle = FArray<double>(8), vint = FArray<double>(1), vnoli = FArray<double>(1),
                   none = FArray<double>(1);
    FArray<double> ut, ui, pt, pi, ft, fi, vkgd, vkgs, vkgi, vfg, vtrav;

    void SetUp() override {
        FeFixture::SetUp();
        nelt = testing::build_spring_grid(5, 3, neq);
        kinte.allocate(2 * nelt);
        keb(1) = 1, keb(2) = neq + 1;
        ut.allocate(neq), ui.allocate(neq), ft.allocate(neq), fi.allocate(neq);
        for (int32_t q = 1; q <= neq; ++q) ut(q) = 2.0 * q, ui(q) = 0.5 * q, ft(q) = q, fi(q) = 0.1 * q;
        pt = FArray<double>{1.0, 2.0};
        pi = FArray<double>{0.25, -0.5};
        vkgd.allocate(neq), vkgs.allocate(asse.nkg), vkgi.allocate(asse.nkg);
        vfg.allocate(neq), vtrav.allocate(codl.ndlt);
        cchar.nchar = 0, condt.nset = 0, poids.load_case = 0;
    }
    void run() {
        mbremp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
               kinte.view(), fint, keb.view(), none.view(), 0, ut.view(), pt.view(), ui.view(), pi.view(),
               kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), none.view(),
               vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), ft.view(), fi.view(), vfg.view(), vtrav.view(),
               &recording_family);
    }
    // The assembled vector of element values f(e, k) at the free equations.
    FArray<double> element_sum(double (*f)(int32_t, int32_t)) {
        FArray<double> s(neq);
        s.fill(0.0);
        for (int32_t e = 1; e <= nelt; ++e)
            for (int32_t k = 1; k <= 4; ++k) {
                const int32_t n = model::knte(2 * e - 1 + (k - 1) / 2);
                const int32_t q = model::kneq(model::kdlnc(n) + (k - 1) % 2 + 1);
                if (q > 0) s(q) += f(e, k);
            }
        return s;
    }
};

double code61(int32_t e, int32_t k) { return 10.0 * e + k; }
double code88(int32_t e, int32_t k) { return 0.5 * e * k; }

TEST_F(SecondMember, StartOfStepTermAloneAndTheElementValues) {
    run();
    const FArray<double> s = element_sum(&code61);
    for (int32_t q = 1; q <= neq; ++q) EXPECT_EQ(vfg(q), s(q));
    // Last element (nodes 14, 15): increments, then totals, at its equations.
    ASSERT_EQ(seen_values.size(), 8u);
    for (int32_t k = 1; k <= 4; ++k) {
        const int32_t q = kloce(k);
        ASSERT_GT(q, 0);
        EXPECT_EQ(seen_values[size_t(k - 1)], ui(q));
        EXPECT_EQ(seen_values[size_t(k + 3)], ut(q));
    }
}

TEST_F(SecondMember, LoadsWeightedOverTheSubStep) {
    // NDIM 1 makes the second unknown of every node a flow unknown.
    codl.ndim = 1;
    cchar.nchar = 1;
    poids.load_case = 1;
    pas.dt = 0.2;
    struct Case {
        double theta, eq2; // eq 2: node 2's flow row, F(t) = 2, increment 0.2
    };
    for (const Case &c : {Case{1.0, -0.4}, Case{0.5, -0.38}}) {
        SCOPED_TRACE(c.theta);
        pas.theta = c.theta;
        run();
        const FArray<double> s61 = element_sum(&code61), s88 = element_sum(&code88);
        for (int32_t q = 1; q <= neq; ++q) {
            const double load =
                q % 2 == 1 ? 0.1 * q : -0.2 * (c.theta * q + (1.0 - c.theta) * (q - 0.1 * q));
            EXPECT_NEAR(vfg(q), s61(q) + s88(q) + load, 1e-12) << q;
        }
        EXPECT_NEAR(vfg(2) - s61(2) - s88(2), c.eq2, 1e-12);
        EXPECT_NEAR(vfg(1) - s61(1) - s88(1), 0.1, 1e-12);
    }
}

TEST_F(SecondMember, ForcesOfThePrescribedIncrements) {
    condt.nset = 1;
    asse.nsym = 0;
    for (int32_t nonzero : {2, 0}) {
        SCOPED_TRACE(nonzero);
        cond.nclnz = nonzero;
        run();
        FArray<double> expect = element_sum(&code61);
        if (nonzero) {
            // Springs 1 (to node 2), 2 (to node 6), 3 (to node 7) hold node 1,
            // whose increments are (0.25, -0.5): the other end receives
            // -K21 dv = k B dv, B = n n^T + 0.1 I.
            const int32_t other[3] = {2, 6, 7};
            const double stiffness[3] = {3.0, 3.0, 5.0};
            for (int32_t s = 0; s < 3; ++s) {
                const int32_t m = other[s];
                const double dx = model::vcorg(2 * m - 1) - model::vcorg(1);
                const double dy = model::vcorg(2 * m) - model::vcorg(2);
                const double len = std::hypot(dx, dy), nx = dx / len, ny = dy / len;
                const double k = stiffness[s];
                expect(2 * m - 3) += k * ((nx * nx + 0.1) * 0.25 + nx * ny * -0.5);
                expect(2 * m - 2) += k * (nx * ny * 0.25 + (ny * ny + 0.1) * -0.5);
            }
        }
        for (int32_t q = 1; q <= neq; ++q) EXPECT_NEAR(vfg(q), expect(q), 1e-12) << q;
    }
}

} // namespace
} // namespace voran
