// Infinite elements: stiffness and conductivity from the mapping Jacobian,
// and the nodal recovery routines.
#include "fe/element_matrices.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {
namespace {

// Holds one six-node infinite element and the work arrays its tests share. After SetUp the
// weights, shape functions and derivatives at the npi integration points are ready for the matrix
// and gradient routines.
class InfiniteRecovery : public testing::FeFixture {
  protected:
    const std::string type = "MBIQ6   ";
    const int32_t inel = 6;
    std::vector<int32_t> kn = std::vector<int32_t>(27, 0), kprop = std::vector<int32_t>(50, 0);
    std::vector<double> vcore = std::vector<double>(54, 0.0);
    std::vector<double> w = std::vector<double>(12), vn = std::vector<double>(200), vdn = std::vector<double>(400),
                        vdm = std::vector<double>(400), vdd = std::vector<double>(400), vnn = std::vector<double>(50);
    int32_t npi = 0;

    // The view points at the vector's own storage, so results land in the vector; it must not be
    // resized while a view is in use.
    FView<double> v(std::vector<double> &x) { return FView<double>(x.data(), int64_t(x.size())); }
    FView<int32_t> vi(std::vector<int32_t> &x) { return FView<int32_t>(x.data(), int64_t(x.size())); }

    // The order matters: coloc1 supplies the reference coordinates from which vcore is built, and
    // cpint1 sets npi and the points that int1i then evaluates at.
    void SetUp() override {
        FeFixture::SetUp();
        for (int32_t k = 0; k < inel; ++k) kn[k] = k + 1;
        kprop[0] = 110;
        kprop[1] = 1;
        std::vector<double> ref(54, 0.0);
        coloc1(vi(kn), v(ref), type);
        for (int32_t k = 0; k < inel; ++k) {
            // An affine image of the reference nodes: (1, 1) goes to (3.2, 1.4). The 0.1 term
            // shears the element, so a mix-up of x and y derivatives would not cancel out.
            vcore[2 * k] = 2.0 + 1.1 * ref[2 * k] + 0.1 * ref[2 * k + 1];
            vcore[2 * k + 1] = 0.5 + 0.9 * ref[2 * k + 1];
        }
        std::vector<double> xi(12), eta(12);
        cpint1(vi(kn), npi, v(w), v(xi), v(eta), 1, type);
        int1i(vi(kn), v(w), v(vn), v(vdn), v(vdm), v(vdd), v(vnn), v(xi), v(eta), vi(kprop), inel, npi, type);
    }
};

TEST_F(InfiniteRecovery, StiffnessBlockMatchesConductivity) {
    // Material blocks with only C(1,a,1,b) = k(a,b): block (1,1) of the
    // stiffness is the conductivity matrix with k, the rest is zero.
    const std::vector<double> k = {2.0, 0.3, 0.3, 1.0};
    std::vector<double> blocks(16, 0.0);
    for (int32_t q = 0; q < 4; ++q) blocks[q] = k[q];
    const int32_t ndle = 2 * inel;
    std::vector<double> kk(size_t(ndle) * ndle), cc(size_t(inel) * inel);
    std::vector<int32_t> kloce(ndle);
    for (int32_t q = 0; q < ndle; ++q) kloce[q] = q + 1;
    Rgdt r;
    r.icod = 2;
    // v() takes a non-const vector, hence this copy of the constant k.
    std::vector<double> kv = k;
    rigisi(v(kk), v(vcore), vi(kloce), v(w), v(vdn), v(vdm), v(vdd), v(blocks), 1, ndle, 2, 0, inel, npi, r);
    kisoi(v(cc), v(vcore), v(w), v(vdn), v(vdm), v(vdd), v(kv), inel, 2, 0, inel, npi);
    double scale = 0.0;
    for (double x : cc) scale = std::max(scale, std::fabs(x));
    // If the conductivity came out all zero, the comparison below could pass on two empty
    // matrices.
    ASSERT_GT(scale, 0.0);
    // Only the upper triangle is compared, column by column. The stiffness has 12 rows and the
    // conductivity 6, so the same pair has different offsets: row 1, column 2 is kk[25] but
    // cc[13], all counted from 0.
    for (int32_t c = 0; c < ndle; ++c)
        for (int32_t rr = 0; rr <= c; ++rr) {
            const double got = kk[rr + size_t(c) * ndle];
            const double want = (rr < inel && c < inel) ? cc[rr + size_t(c) * inel] : 0.0;
            EXPECT_NEAR(got, want, 1e-12 * scale) << rr << "," << c;
        }
    // kloce went in as 1, 2, 3 and so on; its second entry comes back as 3. rigisi therefore
    // rewrites the table, and a caller must refill it before relying on the old numbering.
    EXPECT_EQ(kloce[1], 3);
}

// Each node has four values: xx, yy, xy and the out-of-plane one. The stresses must equal d times
// the strains that defip gives for the same displacements, which ties the two routines together.
TEST_F(InfiniteRecovery, NodalStrainsAndStressesAgree) {
    std::vector<double> u(12);
    for (int32_t q = 0; q < 12; ++q) u[q] = 0.01 * (q % 3 + 1) * (q % 2 ? 1.0 : -0.5);
    // The 9.0 fill proves that the fourth strain is written as zero and not skipped.
    std::vector<double> eps(24, 9.0), sig(24, 9.0), d = {1.2, 0.4, 0, 0.4, 1.2, 0, 0, 0, 0.4};
    std::vector<double> wn(27), wd(54), wm(54);
    defip(vi(kn), v(vcore), v(eps), vi(kprop), v(u), v(wn), v(wd), v(wm), inel, type);
    contip(vi(kn), v(vcore), v(sig), vi(kprop), v(u), v(wn), v(wd), v(wm), v(d), 0, inel, type);
    for (int32_t i = 0; i < inel; ++i) {
        const double *e = &eps[4 * i];
        EXPECT_EQ(e[3], 0.0);
        EXPECT_NEAR(sig[4 * i], 1.2 * e[0] + 0.4 * e[1], 1e-14);
        EXPECT_NEAR(sig[4 * i + 1], 0.4 * e[0] + 1.2 * e[1], 1e-14);
        EXPECT_NEAR(sig[4 * i + 2], 0.4 * e[2], 1e-14);
        EXPECT_NEAR(sig[4 * i + 3], 0.4 * (e[0] + e[1]), 1e-14); // plane strain
    }
    // With option 3 the same displacements must leave no out-of-plane stress, where option 1 gave
    // 0.4 (xx + yy).
    kprop[1] = 3;
    contip(vi(kn), v(vcore), v(sig), vi(kprop), v(u), v(wn), v(wd), v(wm), v(d), 0, inel, type);
    for (int32_t i = 0; i < inel; ++i) EXPECT_EQ(sig[4 * i + 3], 0.0);
}

TEST_F(InfiniteRecovery, GradientsUseTheSameJacobianAsStrains) {
    // phi = the x displacement of a field: grad1i at the nodes equals
    // (eps_xx, du/dy) from defip with v = 0.
    std::vector<double> phi(6), u(12, 0.0);
    // phi goes into the x displacements too, while the y ones stay 0, so the shear strain reduces
    // to du/dy. The values 0, 0.08, 0.12, 0.12, 0.08, 0 are not linear in the node number.
    for (int32_t k = 0; k < inel; ++k) phi[k] = u[2 * k] = 0.1 * k - 0.02 * k * k;
    std::vector<double> eps(24), grad(12), flux(12), k = {1, 0, 0, 1};
    std::vector<double> wn(27), wd(54), wm(54);
    defip(vi(kn), v(vcore), v(eps), vi(kprop), v(u), v(wn), v(wd), v(wm), inel, type);
    grad1i(vi(kn), v(vcore), v(grad), v(flux), vi(kprop), v(phi), v(wn), v(wd), v(wm), v(k), 0, 1, inel, npi, type);
    for (int32_t i = 0; i < inel; ++i) {
        EXPECT_NEAR(grad[2 * i], eps[4 * i], 1e-14);
        EXPECT_NEAR(grad[2 * i + 1], eps[4 * i + 2], 1e-14);
        // The conductivity is the identity, so the flux is the gradient with its sign reversed.
        EXPECT_NEAR(flux[2 * i], -grad[2 * i], 1e-15);
    }
}

} // namespace
} // namespace voran
