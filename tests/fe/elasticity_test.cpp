/*
 * Checks the elastic matrices that cald1 (2D) and cald2 (3D) build against closed-form values. The
 * fixture owns the outputs that the calls share: d takes the matrix, b its
 * derivative-by-derivative blocks, and stride the step from one matrix to the next, 0 when one
 * serves the whole element. Most tests go through run1 or run2 with a property list and then read
 * d through D() or b by index. Each call overwrites these buffers, so a result needed for a later
 * comparison is copied first. The remaining tests call tortho, iortho, cali1 and cmnoli directly;
 * cmnoli depends on the globals gescoq and modex.
 */
#include "fe/elasticity.hpp"

#include "fe/solid_helpers.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "tests/fe/element_test_support.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

class Elasticity : public testing::FeFixture {
  protected:
    std::vector<double> d = std::vector<double>(2200, 0.0);
    // Prefilled with -1, a value the expected blocks do not contain, so a test can tell a written
    // zero from an entry that was left alone.
    std::vector<double> b = std::vector<double>(2200, -1.0);
    std::vector<int32_t> kn = std::vector<int32_t>(27, 0);
    // Starts at an impossible value, so a later check for 0, 9 or 36 proves that the call has set
    // it.
    int32_t stride = -5;

    FView<double> vd() { return FView<double>(d.data(), 2200); }
    FView<double> vb() { return FView<double>(b.data(), 2200); }

    // Pads the properties to 40 reals, so an omitted angle or layer count reads as zero. The
    // coordinate and derivative views are empty, so laws that take their axes from the geometry
    // must call cald1 directly.
    void run1(std::vector<double> vprop, int32_t inat, int32_t imod, int32_t mode, double ep = 1.0,
              int32_t icod = 2) {
        vprop.resize(40, 0.0);
        cald1(FView<int32_t>(kn.data(), 27), ep, FView<double>(vprop.data(), 40), FView<double>(), FView<double>(),
              inat, imod, mode, vd(), vb(), stride, 4, 0, 4, "MBQ4    ", icod);
    }
    void run2(std::vector<double> vprop, int32_t imod, int32_t mode, int32_t icod = 2) {
        vprop.resize(40, 0.0);
        cald2(FView<int32_t>(kn.data(), 27), FView<double>(vprop.data(), 40), FView<double>(), FView<double>(), imod,
              mode, vd(), vb(), stride, 8, 0, 8, "MTH8    ", icod);
    }
    // One-based access to a column-major matrix. The leading dimension ld must match the law: 3 in
    // plane, 4 in axisymmetry, 6 in 3D. For example D(1, 4, 4) reads d[12].
    double D(int32_t p, int32_t q, int32_t ld) const { return d[(p - 1) + (q - 1) * ld]; }
};

TEST_F(Elasticity, IsotropicPlaneMatrices) {
    struct Row {
        int32_t inat, mode;
        double ep, d11, d12, d33;
    };
    // E = 1, nu = 0.25: plane strain 1.2/0.4/0.4; plane stress 16/15, 4/15, 0.4,
    // halved in mode 1 by a thickness 0.5 and not in mode 0.
    const Row rows[] = {{1, 0, 0.5, 1.2, 0.4, 0.4},
                        {3, 0, 0.5, 16.0 / 15.0, 4.0 / 15.0, 0.4},
                        {3, 1, 0.5, 8.0 / 15.0, 2.0 / 15.0, 0.2}};
    for (const Row &r : rows) {
        // The trace number packs both cases: 31 is INAT 3 in mode 1, where the thickness 0.5 turns
        // 16/15 into 8/15.
        SCOPED_TRACE(r.inat * 10 + r.mode);
        run1({0.0, 1.0, 0.25}, r.inat, 1, r.mode, r.ep);
        EXPECT_NEAR(D(1, 1, 3), r.d11, 1e-15);
        EXPECT_NEAR(D(2, 2, 3), r.d11, 1e-15);
        EXPECT_NEAR(D(1, 2, 3), r.d12, 1e-15);
        EXPECT_NEAR(D(2, 1, 3), r.d12, 1e-15);
        EXPECT_NEAR(D(3, 3, 3), r.d33, 1e-15);
        EXPECT_EQ(D(1, 3, 3), 0.0);
        EXPECT_EQ(stride, 0);
    }
}

TEST_F(Elasticity, PlaneStrainTensorBlocks) {
    run1({0.0, 1.0, 0.25}, 1, 1, 1);
    const double lam = 0.4, mu = 0.4;
    // (u,u) = [l+2m, 0; 0, m], (u,v) = [0, l; m, 0], (v,u) its transpose,
    // (v,v) = [m, 0; 0, l+2m]; rows a, columns b, a fastest.
    const double expect[16] = {lam + 2 * mu, 0, 0, mu, 0, mu, lam, 0, 0, lam, mu, 0, mu, 0, 0, lam + 2 * mu};
    for (int32_t k = 0; k < 16; ++k) EXPECT_NEAR(b[k], expect[k], 1e-15) << k;
    // The real just after the four 2 x 2 blocks keeps its prefill, so the plane law does not run
    // on into it.
    EXPECT_EQ(b[16], -1.0);
    // Real 2 is D31 and real 7 is D12.
    std::vector<double> m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<double> out(16);
    // The matrix is deliberately unsymmetric: D31 = 3 differs from D13 = 7, and D12 = 4 from D21 =
    // 2, so a transposed block would show.
    blocks_2d(FView<double>(m.data(), 9), 3, false, FView<double>(out.data(), 16));
    EXPECT_EQ(out[1], 3.0); // D31
    EXPECT_EQ(out[6], 4.0); // D12
}

TEST_F(Elasticity, AxisymmetricIsotropicMatrix) {
    run1({0.0, 1.0, 0.25}, 2, 1, 1);
    EXPECT_NEAR(D(4, 4, 4), 1.2, 1e-15);
    EXPECT_NEAR(D(1, 4, 4), 0.4, 1e-15);
    EXPECT_NEAR(D(2, 4, 4), 0.4, 1e-15);
    EXPECT_EQ(D(3, 4, 4), 0.0);
    EXPECT_NEAR(b[24], 1.2, 1e-15); // D44 is real 25
    // D41 comes right after the sixteen reals that the plane blocks occupy.
    EXPECT_NEAR(b[16], 0.4, 1e-15); // D41
}

TEST_F(Elasticity, TransverselyIsotropicPlaneStrainAndRotation) {
    // E1 = 2, E2 = 1, P1 = 0.2, P2 = 0.1, G2 = 0.3.
    const double e1 = 2, e2 = 1, p1 = 0.2, p2 = 0.1, g2 = 0.3;
    // With these numbers k = 0.02 and delta = 0.76, so D11 = 1.96 / 0.912, about 2.149, and D22 =
    // 0.8 / 0.76, about 1.053. The two differ clearly, which the rotation check below relies on.
    const double k = p2 * p2 * e1 / e2, delta = 1 - p1 - 2 * k;
    run1({0.0, e1, e2, p1, p2, g2, 0.0}, 1, 2, 0);
    EXPECT_NEAR(D(1, 1, 3), (1 - k) * e1 / (delta * (1 + p1)), 1e-14);
    EXPECT_NEAR(D(1, 2, 3), e1 * p2 / delta, 1e-14);
    EXPECT_NEAR(D(2, 2, 3), e2 * (1 - p1) / delta, 1e-14);
    EXPECT_NEAR(D(3, 3, 3), g2, 1e-14);
    // Kept because the rotated runs write over d.
    const std::vector<double> d0(d.begin(), d.begin() + 9);
    for (int32_t mode = 0; mode <= 1; ++mode) {
        run1({0.0, e1, e2, p1, p2, g2, 90.0}, 1, 2, mode);
        // A quarter turn exchanges axes 1 and 2: D11 takes the old D22 (d0[4]) and D22 the old D11
        // (d0[0]), while D12 stays. The shear couplings are compared with a tolerance because the
        // cosine of 90 degrees is not exactly zero in floating point.
        EXPECT_NEAR(D(1, 1, 3), d0[4], 1e-14);
        EXPECT_NEAR(D(2, 2, 3), d0[0], 1e-14);
        EXPECT_NEAR(D(1, 2, 3), d0[3], 1e-14);
        EXPECT_NEAR(D(1, 3, 3), 0.0, 1e-14);
        EXPECT_NEAR(D(2, 3, 3), 0.0, 1e-14);
    }
}

TEST_F(Elasticity, IorthoIsTheTransposeOfTortho) {
    std::vector<double> t(36), ti(36);
    for (int32_t n : {2, 3}) {
        tortho(FView<double>(t.data(), 36), 0.3, 0.7, n);
        iortho(FView<double>(ti.data(), 36), 0.3, 0.7, n);
        // The matrix is 3 x 3 in plane and 6 x 6 in 3D, packed with that leading dimension at the
        // start of the 36 reals.
        const int32_t m = n == 2 ? 3 : 6;
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j) EXPECT_EQ(ti[i + j * m], t[j + i * m]);
    }
    // tortho N = 2 rows (c2, s2, cs), (s2, c2, -cs), (-2cs, 2cs, c2 - s2).
    tortho(FView<double>(t.data(), 36), 0.4, 0.0, 2);
    const double c = std::cos(0.4), s = std::sin(0.4);
    // Column-major 3 x 3: index 6 is row 1, column 3; index 2 is row 3, column 1; index 7 is row
    // 2, column 3. The factor 2 sits in the last row only, so a transposed result would fail.
    EXPECT_DOUBLE_EQ(t[6], c * s);
    EXPECT_DOUBLE_EQ(t[2], -2 * c * s);
    EXPECT_DOUBLE_EQ(t[7], -c * s);
}

TEST_F(Elasticity, TransverselyIsotropicZeroModuliAndInadmissibleSet) {
    // With both moduli zero the ratio E1/E2 would be 0/0; the expected result is a zero matrix,
    // not NaN, even with a rotation of 30 degrees.
    run1({0.0, 0.0, 0.0, 0.3, 0.1, 0.3, 30.0}, 1, 2, 0);
    for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(d[k], 0.0);
    // P2 = 0: stop exactly when P1 > 0.9999.
    run1({0.0, 1.0, 1.0, 0.9999 - 1e-9, 0.0, 0.3, 0.0}, 1, 2, 0);
    // With P2 = 0, delta reduces to 1 - P1. The run above leaves it just over 1e-4 and is
    // accepted; here it is 5e-5 and the run must stop with status 102.
    EXPECT_EQ(stops([&] { run1({0.0, 1.0, 1.0, 0.99995, 0.0, 0.3, 0.0}, 1, 2, 0); }), 1);
    EXPECT_EQ(status_code(), "102");
}

TEST_F(Elasticity, ReinforcedSoilLayers) {
    // One layer of product a = 2 x 3 = 6 at 0 degrees adds a to D11 in plane strain.
    std::vector<double> vp(20, 0.0);
    vp[1] = 1.0;
    vp[2] = 0.25;
    vp[6] = 1.0;  // NLAY
    vp[8] = 2.0;  // offset 1 of layer 1 (slot 9)
    vp[14] = 3.0; // offset 7 (slot 15)
    run1(vp, 1, 43, 0, 1.0, 2);
    EXPECT_NEAR(D(1, 1, 3), 1.2 + 6.0, 1e-14);
    EXPECT_NEAR(D(2, 2, 3), 1.2, 1e-14);
    run1(vp, 1, 43, 0, 1.0, 8); // other ICOD: no layer
    EXPECT_NEAR(D(1, 1, 3), 1.2, 1e-14);
    // Axisymmetric: ICOD 2 adds a to D22 (vertical layers), ICOD 7 nothing.
    run1(vp, 2, 43, 0, 1.0, 2);
    EXPECT_NEAR(D(2, 2, 4), 1.2 + 6.0, 1e-12);
    EXPECT_NEAR(D(1, 1, 4), 1.2, 1e-12);
    run1(vp, 2, 43, 0, 1.0, 7);
    EXPECT_NEAR(D(2, 2, 4), 1.2, 1e-14);
}

TEST_F(Elasticity, ComplianceFormRefusedInAxisymmetry) {
    // Isotropic compliance (E = 1, nu = 0.25) in plane strain gives the
    // isotropic matrix back.
    const double s11 = 1.0, s12 = -0.25, s44 = 2.5 / 2.0;
    // The six normal compliances are the upper triangle of a 3 x 3 matrix taken row by row,
    // followed by the shear term and the angle.
    run1({0.0, s11, s12, s12, s11, s12, s11, s44, 0.0}, 1, 8, 0);
    EXPECT_NEAR(D(1, 1, 3), 1.2, 1e-14);
    EXPECT_NEAR(D(1, 2, 3), 0.4, 1e-14);
    EXPECT_NEAR(D(3, 3, 3), 0.4, 1e-14);
    EXPECT_EQ(stops([&] { run1({0.0, s11, s12, s12, s11, s12, s11, s44}, 2, 9, 0); }), 1);
    EXPECT_EQ(status_code(), "1001");
}

TEST_F(Elasticity, UncoveredModelsGiveZero) {
    for (int32_t imod : {3, 6, 7}) {
        run1({0.0, 1.0, 0.25}, 1, imod, 1);
        for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(d[k], 0.0);
        EXPECT_EQ(b[0], -1.0); // blocks untouched
        EXPECT_EQ(stride, 0);
    }
}

TEST_F(Elasticity, DirectionOrientedLawPerNode) {
    // "MBQF" in mode 0 gives one matrix per node and stride 9; an element
    // whose xi direction is x gives stiffness E/(1 - nu^2) along x, E along y.
    std::vector<double> vprop = {0.0, 1.0, 0.25};
    std::vector<double> vcore = {-1, -1, 0, -1, 1, -1, 1, 1, 0, 1, -1, 1}; // six-node QF
    std::vector<double> dn(64, 0.0);
    // One-based node numbers in natural order, matching the order of the coordinates.
    for (int32_t k = 0; k < 6; ++k) kn[k] = k + 1;
    cald1(FView<int32_t>(kn.data(), 27), 1.0, FView<double>(vprop.data(), 3), FView<double>(vcore.data(), 12),
          FView<double>(dn.data(), 64), 1, 1, 0, vd(), vb(), stride, 6, 0, 4, "MBQF    ", 2);
    // Nine reals per node, a full 3 x 3 matrix, so node p starts at d[9 * p].
    EXPECT_EQ(stride, 9);
    for (int32_t p = 0; p < 6; ++p) {
        EXPECT_NEAR(d[9 * p + 0], 1.0 / (1 - 0.0625), 1e-12) << p;
        EXPECT_NEAR(d[9 * p + 4], 1.0, 1e-12) << p;
        EXPECT_NEAR(d[9 * p + 1], 0.0, 1e-12) << p;
    }
}

TEST_F(Elasticity, Isotropic3D) {
    run2({0.0, 1.0, 0.25}, 1, 0);
    EXPECT_NEAR(D(1, 1, 6), 1.2, 1e-15);
    EXPECT_NEAR(D(1, 2, 6), 0.4, 1e-15);
    EXPECT_NEAR(D(4, 4, 6), 0.4, 1e-15);
    EXPECT_EQ(stride, 0);
    run2({0.0, 1.0, 0.25}, 1, 1);
    // The 81 reals are nine 3 x 3 blocks. Reals 1, 41 and 81 are the first, middle and last
    // entries of the (u,u), (v,v) and (w,w) blocks, which hold D11, D22 and D33.
    for (int32_t r : {1, 41, 81}) EXPECT_NEAR(b[r - 1], 1.2, 1e-15) << r;
    EXPECT_NEAR(b[12], 0.4, 1e-15);
    EXPECT_NEAR(b[4], 0.4, 1e-15);
    // The mode 0 run left 1.2 in d, so these zeros show that mode 1 clears the matrix here and
    // delivers the blocks alone.
    for (int32_t k = 0; k < 36; ++k) EXPECT_EQ(d[k], 0.0);
    int32_t nonzero = 0;
    for (int32_t k = 0; k < 81; ++k) nonzero += b[k] != 0.0;
    // Three diagonal blocks with 3 terms each and six coupling blocks with 2 each: 9 + 12 = 21.
    EXPECT_EQ(nonzero, 21);
    // IMOD 34 is isotropic in 3D.
    run2({0.0, 1.0, 0.25}, 34, 0);
    EXPECT_NEAR(D(1, 1, 6), 1.2, 1e-15);
}

TEST_F(Elasticity, TransverselyIsotropic3DRotation) {
    const std::vector<double> base = {0.0, 2.0, 1.0, 0.2, 0.1, 0.3};
    run2(base, 2, 0);
    const std::vector<double> d0(d.begin(), d.begin() + 36);
    const double k = 0.1 * 0.1 * 2.0, delta = 1 - 0.2 - 2 * k;
    EXPECT_NEAR(d0[0], (1 - k) * 2.0 / (delta * 1.2), 1e-14);
    // Index 14 is D33, along the symmetry axis z, and index 21 is D44, the in-plane shear E1 /
    // (2(1 + P1)).
    EXPECT_NEAR(d0[14], 0.8 / delta, 1e-14);
    EXPECT_NEAR(d0[21], 2.0 / 2.4, 1e-14);
    auto tiny = base;
    tiny.push_back(1e-9);
    run2(tiny, 2, 0);
    // Exact equality: an angle of 1e-9 degrees must not even introduce rounding noise.
    for (int32_t q = 0; q < 36; ++q) EXPECT_EQ(d[q], d0[q]);
    // alpha = 90: axes 1 and 2 swap (same in-plane law), D unchanged.
    auto a90 = base;
    a90.push_back(90.0);
    for (int32_t mode = 0; mode <= 1; ++mode) {
        run2(a90, 2, mode);
        for (int32_t q = 0; q < 36; ++q) EXPECT_NEAR(d[q], d0[q], 1e-14) << q;
    }
    // beta = 90: the symmetry axis turns to x.
    auto b90 = base;
    // Alpha comes before beta in the property list, so a zero has to fill its slot.
    b90.push_back(0.0);
    b90.push_back(90.0);
    run2(b90, 2, 0);
    EXPECT_NEAR(D(1, 1, 6), d0[14], 1e-13);
    EXPECT_NEAR(D(3, 3, 6), d0[0], 1e-13);
}

TEST_F(Elasticity, ReinforcedSoil3DLayerAlongZ) {
    std::vector<double> vp(30, 0.0);
    vp[1] = 1.0;
    vp[2] = 0.25;
    vp[6] = 1.0;   // NLAY
    vp[8] = 2.0;   // slot 9
    vp[18] = 2.5;  // slot 19
    vp[15] = 0.0;  // alpha (slot 16)
    vp[16] = 90.0; // beta (slot 17)
    // The layer product is 2 x 2.5 = 5, and beta = 90 points it along z, so only D33 is expected
    // to grow, in the matrix and in the last real of the blocks.
    run2(vp, 43, 1, 2);
    EXPECT_NEAR(D(3, 3, 6), 1.2 + 5.0, 1e-12);
    EXPECT_NEAR(D(1, 1, 6), 1.2, 1e-12);
    EXPECT_NEAR(b[80], 1.2 + 5.0, 1e-12);
}

TEST_F(Elasticity, CrmMatrix) {
    std::vector<double> d36(36, 1.0);
    cali1(2.5, 1, FView<double>(d36.data(), 36), vb(), stride, 3, 8);
    EXPECT_EQ(stride, 0);
    EXPECT_EQ(d36[0], 2.5);
    // 648 = 8 x 81: each group of 81 holds the coefficient in its first real. The other zeros must
    // have been written, since b started at -1.
    for (int32_t k = 0; k < 648; ++k) EXPECT_EQ(b[k], k % 81 == 0 ? 2.5 : 0.0) << k;
    EXPECT_EQ(stops([&] { cali1(1.0, 2, FView<double>(d36.data(), 36), vb(), stride, 2, 4); }), 1);
}

TEST_F(Elasticity, MultilayerShellModuleCheck) {
    int32_t flag = 7;
    // Global state, reset so that the test starts without a shell group.
    gescoq = Gescoq{};
    modex.keyword = "VUDI";
    cmnoli(flag); // no shell group: nothing
    EXPECT_EQ(flag, 7);
    gescoq.nnode = 4;
    // DUVU comes first and raises the flag, so the 0 expected after LINE shows a real reset.
    for (const char *key : {"DUVU", "LINE", "LINH", "CHAR"}) {
        modex.keyword = key;
        cmnoli(flag);
        EXPECT_EQ(flag, std::string(key) == "DUVU" ? 1 : 0);
    }
    gescoq.nonlinear = 1;
    modex.keyword = "CHAR";
    cmnoli(flag);
    EXPECT_EQ(flag, 0);
    modex.keyword = "LINE";
    EXPECT_EQ(stops([&] { cmnoli(flag); }), 1);
    EXPECT_NE(screen().find(" Module LINE : Comportement NON LINEAIRE INTERDIT"), std::string::npos);
    modex.keyword = "LINH";
    EXPECT_EQ(stops([&] { cmnoli(flag); }), 1);
    EXPECT_NE(screen().find(" Module LINH : Comportement NON LINEAIRE INTERDIT"), std::string::npos);
    // This keyword passed without effect when there was no shell group; with one it must stop.
    modex.keyword = "VUDI";
    EXPECT_EQ(stops([&] { cmnoli(flag); }), 1);
    EXPECT_NE(screen().find(" Module VUDI : Elements de COQUE multicouches NON PREVUS"), std::string::npos);
}

TEST_F(Elasticity, OrientedLawOfTheSixteenNodeHexahedron) {
    // "MTH16" in mode 0: one 6 x 6 matrix per node, stride 36.  On a cube
    // aligned with the axes the frame is (x, y, z): plane stress in (x, y),
    // no normal stiffness, transverse shears 5/6 mu.
    testing::TestElement e = testing::make_element({"MTH16   ", 3, 16, 8.0});
    // Replaces the mapped nodes by the reference ones, giving an axis-aligned cube of side 2.
    for (int32_t k = 0; k < 16; ++k)
        for (int32_t i = 0; i < 3; ++i) e.vcore[3 * k + i] = e.ref[3 * k + i];
    std::vector<double> vprop = {0.0, 1.0, 0.25}, dn(81);
    cald2(e.nodes(), FView<double>(vprop.data(), 3), e.v(e.vcore), FView<double>(dn.data(), 81), 1, 0, vd(), vb(),
          stride, 16, 0, e.npi, "MTH16   ", 2);
    EXPECT_EQ(stride, 36);
    const double mu = 1.0 / 2.5;
    for (int32_t n = 0; n < 16; ++n) {
        const double *m = &d[36 * n];
        EXPECT_NEAR(m[0], 1.0 / (1.0 - 0.0625), 1e-12) << n;
        EXPECT_NEAR(m[1], 0.25 / (1.0 - 0.0625), 1e-12) << n;
        EXPECT_NEAR(m[14], 0.0, 1e-12) << n;
        EXPECT_NEAR(m[21], mu, 1e-12) << n;
        // D55 carries the shear factor: 5/6 x 0.4 = 0.3333, while the in-plane shear D44 keeps the
        // full 0.4.
        EXPECT_NEAR(m[28], 0.8333333333333334 * mu, 1e-12) << n;
    }
}

} // namespace
} // namespace voran
