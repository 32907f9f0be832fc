// Stress intensity factors from lip displacements set by hand: a tip with
// two lips of six nodes, one crack-tip element on each side, the lip nodes
// displaced by the near-tip jump of given factors (homogeneous and
// interface cracks, level and inclined), and the special jumps and stops.
#include "modules/fracture/fracture.hpp"

#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::FractureArrays;
using testing::FractureMesh;

constexpr double kPi = 3.14159265358979323846;

// Tip node 1 at (tx, ty), the crack pointing at angle phi; lip 1 (nodes 2
// to 7, clockwise side) and lip 2 (nodes 8 to 13) on the crack line at
// distances r_k behind the tip; a crack-tip triangle of group 1 below and
// one of group 2 above.  All degrees of freedom free, equation = DOF.
class LipFactors : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        place(0.0, 0.0, 0.0);
    }
    void place(double tx, double ty, double phi) {
        m = FractureMesh();
        c = std::cos(phi);
        s = std::sin(phi);
        auto at = [&](double lx, double ly) { return m.node(tx + c * lx - s * ly, ty + s * lx + c * ly); };
        at(0, 0);
        for (int32_t k = 1; k <= 6; ++k) at(-r[k - 1], 0);
        for (int32_t k = 1; k <= 6; ++k) at(-r[k - 1], 0);
        const int32_t below = at(0.2, -0.4), above = at(0.2, 0.4);
        m.t6("RBT6", 1, 2, below, 1);
        m.t6("RBT6", 1, above, 8, 2);
        pairs = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 8, 1, 9, 8, 10, 9, 11, 10, 12, 11, 13, 12};
        fonfis.nfon = 1;
        fonfis.nofon(1) = 1;
        const int32_t nnt = m.nnt();
        kdlnc = FArray<int32_t>(nnt + 1);
        kneq = FArray<int32_t>(2 * nnt);
        u = FArray<double>(2 * nnt);
        u.fill(0.0);
        prescribed = FArray<double>(2 * nnt);
        prescribed.fill(0.0);
        for (int32_t n = 1; n <= nnt + 1; ++n) kdlnc(n) = 2 * (n - 1);
        for (int32_t q = 1; q <= 2 * nnt; ++q) kneq(q) = q;
        material(1, 210000.0, 0.3, 1);
        material(2, 210000.0, 0.3, 1);
    }
    void material(int32_t g, double e, double nu, int32_t inat) {
        vprop = vprop.size() ? vprop : FArray<double>(2 * (int64_t{elem.ncm} + elem.nprel));
        kprop = kprop.size() ? kprop : FArray<int32_t>(2 * int64_t{elem.ncg});
        vprop((g - 1) * (int64_t{elem.ncm} + elem.nprel) + 2) = e;
        vprop((g - 1) * (int64_t{elem.ncm} + elem.nprel) + 3) = nu;
        kprop((g - 1) * int64_t{elem.ncg} + 2) = inat;
    }
    // Lip 2 node k moves by half the jump (d_t, d_n) in the crack frame,
    // lip 1 node k by minus half.
    void jump(int32_t k, double dt, double dn) {
        const double dx = c * dt - s * dn, dy = s * dt + c * dn;
        u(2 * (1 + k) - 1) = -0.5 * dx;
        u(2 * (1 + k)) = -0.5 * dy;
        u(2 * (7 + k) - 1) = 0.5 * dx;
        u(2 * (7 + k)) = 0.5 * dy;
    }
    // The jumps of the near-tip field of K1 + i K2 between two materials:
    // with side 1 on the clockwise side the field goes as r^(i w), w = -eps
    // (the index of the pair taken side 2 first).
    void field(double k1, double k2, const SideMaterial &m1, const SideMaterial &m2) {
        double w = 0, e = 0;
        pair_constants(m2, m1, w, e);
        const double h = (m1.kappa + 1) / (2 * m1.mu) + (m2.kappa + 1) / (2 * m2.mu);
        for (int32_t k = 1; k <= 4; ++k) {
            const std::complex<double> d = h * std::complex<double>(k1, k2) / std::complex<double>(1.0, 2 * w) *
                                           std::exp(std::complex<double>(0.0, w * std::log(r[k - 1]))) *
                                           std::sqrt(r[k - 1] / (2 * kPi)) / std::cosh(kPi * w);
            jump(k, d.imag(), d.real());
        }
    }
    void run(double &e, double &g, double &k1, double &k2) {
        FractureArrays a(m);
        const LipArgs args = arguments(a);
        kikiil(args, 1, e, g, k1, k2);
    }
    int32_t closed_flag() {
        FractureArrays a(m);
        int32_t closed = -5;
        precal(arguments(a), 1, closed);
        return closed;
    }
    LipArgs arguments(FractureArrays &a) {
        LipArgs args;
        args.vcorg = a.vcorg.view();
        args.solution = u.view();
        args.prescribed = prescribed.view();
        args.vprop = vprop.view();
        args.kdlnc = kdlnc.view();
        args.kneq = kneq.view();
        args.pairs = FView<int32_t>(pairs.data(), static_cast<int64_t>(pairs.size()));
        args.ktype = a.ktype.view();
        args.knte = a.knte.view();
        args.kpnte = a.kpnte.view();
        args.kpgre = a.kpgre.view();
        args.kprop = kprop.view();
        args.npair = static_cast<int32_t>(pairs.size() / 2);
        return args;
    }
    SideMaterial side(int32_t g) {
        SideMaterial sm;
        side_material(vprop.view(), kprop.view(), g, "TEST", sm);
        return sm;
    }

    FractureMesh m;
    double r[6] = {0.1, 0.4, 0.9, 1.6, 2.5, 3.6};
    double c = 1, s = 0;
    std::vector<int32_t> pairs;
    FArray<int32_t> kdlnc, kneq, kprop;
    FArray<double> u, prescribed, vprop;
};

TEST_F(LipFactors, HomogeneousFieldsGiveTheirFactorsOnLevelAndInclinedCracks) {
    struct Case {
        double k1, k2, tx, ty, phi;
        int32_t inat;
    };
    const Case cases[] = {{1, 0, 0, 0, 0, 1},     {0, 1, 0, 0, 0, 1},         {1, 0.5, 0, 0, 0, 1},
                          {1, 0.5, 5, 3, kPi / 6, 1}, {2, -0.7, -4, 7, 2.5, 1}, {1, 0.5, 5, 3, kPi / 6, 3}};
    for (const Case &k : cases) {
        place(k.tx, k.ty, k.phi);
        material(1, 210000.0, 0.3, k.inat);
        material(2, 210000.0, 0.3, k.inat);
        field(k.k1, k.k2, side(1), side(2));
        double e = 0, g = 0, k1 = 0, k2 = 0;
        run(e, g, k1, k2);
        const double eprime = k.inat == 1 ? 210000.0 / (1 - 0.09) : 210000.0;
        EXPECT_NEAR(e, 1 / eprime, 1e-20);
        EXPECT_NEAR(k1, k.k1, 1e-10) << k.phi;
        EXPECT_NEAR(k2, k.k2, 1e-10) << k.phi;
        EXPECT_NEAR(g, (k.k1 * k.k1 + k.k2 * k.k2) / eprime, 1e-15);
    }
}

TEST_F(LipFactors, AnInterfaceFieldGivesItsFactors) {
    material(1, 2100000.0, 0.3, 1); // side 1 ten times stiffer
    const SideMaterial m1 = side(1), m2 = side(2);
    double eps = 0, e0 = 0;
    pair_constants(m1, m2, eps, e0);
    EXPECT_NEAR(eps, -0.07581, 5e-6);
    EXPECT_NEAR(e0 * 210000.0, 0.4731, 5e-5);
    field(1.0, 0.5, m1, m2);
    double e = 0, g = 0, k1 = 0, k2 = 0;
    run(e, g, k1, k2);
    EXPECT_NEAR(k1, 1.0, 1e-10);
    EXPECT_NEAR(k2, 0.5, 1e-10);
    EXPECT_NEAR(g, e0 * 1.25, 1e-15);
}

TEST_F(LipFactors, SlidingAndOverlappingJumps) {
    // Pure sliding: K1 0, K2 of the sign of the sliding.
    for (int32_t k = 1; k <= 4; ++k) jump(k, -1e-3 * std::sqrt(r[k - 1]), 0.0);
    double e = 0, g = 0, k1 = 9, k2 = 0;
    run(e, g, k1, k2);
    EXPECT_EQ(k1, 0.0);
    EXPECT_LT(k2, 0.0);
    // Lips overlapping under pure opening: the phase is 0, K1 positive.
    for (int32_t k = 1; k <= 4; ++k) jump(k, 0.0, -1e-3 * std::sqrt(r[k - 1]));
    run(e, g, k1, k2);
    EXPECT_GT(k1, 0.0);
    EXPECT_EQ(k2, 0.0);
    // Overlapping with sliding: the first pair interpenetrates.
    for (int32_t k = 1; k <= 4; ++k) jump(k, 1e-3 * std::sqrt(r[k - 1]), -1e-3 * std::sqrt(r[k - 1]));
    EXPECT_EQ(exit_status_of([&] { run(e, g, k1, k2); }), 1);
    EXPECT_NE(errors().find(" XK1 NEGATIF  INTERPENETRATION "), std::string::npos) << errors();
}

TEST_F(LipFactors, AxisymmetryStopsBeforeAnyJumpIsRead) {
    material(2, 210000.0, 0.3, 2); // and every lip closed
    double e = 0, g = 0, k1 = 0, k2 = 0;
    EXPECT_EQ(exit_status_of([&] { run(e, g, k1, k2); }), 1);
    EXPECT_NE(errors().find(" AXISYMETRIQUE NON DISPONIBLE S.P. KIKIIL"), std::string::npos) << errors();
    EXPECT_EQ(errors().find("ANOMALIE"), std::string::npos) << errors();
}

TEST_F(LipFactors, AClosedPairStopsAndEquallyFarPairsStop) {
    field(1.0, 0.0, side(1), side(2));
    jump(1, 0.0, 0.0);
    double e = 0, g = 0, k1 = 0, k2 = 0;
    EXPECT_EQ(exit_status_of([&] { run(e, g, k1, k2); }), 1);
    EXPECT_NE(errors().find("ANOMALIE DEPLACEMENT S.P.KIKIIL "), std::string::npos) << errors();
    r[1] = r[0];
    place(0, 0, 0);
    field(1.0, 0.0, side(1), side(2));
    EXPECT_EQ(exit_status_of([&] { run(e, g, k1, k2); }), 1);
    EXPECT_NE(errors().find("FISSURE 1 : PAIRES DE LEVRES EQUIDISTANTES"), std::string::npos) << errors();
}

// A pair counts as closed when its jump is at most 1e-6 of the largest
// displacement component of the first four pairs, whatever the units.
TEST_F(LipFactors, TheClosedLipCheck) {
    for (const double units : {1.0, 1e-3, 1e4}) {
        field(1.0, 0.0, side(1), side(2));
        for (int64_t q = 1; q <= u.size(); ++q) u(q) *= units;
        EXPECT_EQ(closed_flag(), -5) << units; // untouched
        double largest = 0.0;
        for (int32_t k = 1; k <= 4; ++k)
            for (const int32_t n : {1 + k, 7 + k})
                largest = std::max({largest, std::fabs(u(2 * n - 1)), std::fabs(u(2 * n))});
        jump(3, 0.0, 2e-6 * largest);
        EXPECT_EQ(closed_flag(), -5) << units;
        jump(3, 0.0, 0.5e-6 * largest);
        EXPECT_EQ(closed_flag(), 1) << units;
    }
    // A prescribed lip node: its value comes from the prescribed values.
    field(1.0, 0.0, side(1), side(2));
    prescribed(4) = u(2 * 8);
    kneq(2 * 8) = -4;
    u(2 * 8) = 0.0;
    double e = 0, g = 0, k1 = 0, k2 = 0;
    run(e, g, k1, k2);
    EXPECT_NEAR(k1, 1.0, 1e-10);
}

} // namespace
} // namespace voran
