// LIMI's penalty tensor and the penalty matrix of the solid families
// (codes 23 and 63) on unit elements: the tensor's entries, rigid-body
// modes, and u^T K u = RO |D(u)|^2 + lambda (div u)^2 over the unit area.
#include "modules/large_strain/limi.hpp"

#include "fe/family_routines.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace voran {
namespace {

// Expected entries follow RO/2 (d_ij d_kl + d_ik d_jl) + lambda d_il d_jk, where d is the
// Kronecker delta and one subscript runs fastest. With RO = 2 the shear entries are 1 and the
// diagonal ones 2.
TEST(LimiPenaltyTensor, Entries) {
    bidon.ro = 2.0;
    FArray<double> t(16);
    // Starts at -1 so that the 0 expected below has to be written by the call.
    int32_t stride = -1;
    for (int32_t icom : {0, 1})
        for (double lambda : {0.0, 3.0}) {
            limi.icom = icom;
            bidon.lambda = lambda;
            caldv1(stride, t.view());
            EXPECT_EQ(stride, 0);
            // Lambda counts only under ICOM 1: with lambda 3, position 1 is 2 + 3 = 5 and position
            // 7, subscripts (1,2,2,1), is 3; under ICOM 0 they are 2 and 0.
            const double l = icom == 1 ? lambda : 0.0;
            const double want[16] = {2 + l, 0, 0, 1, 0, 1, l, 0, 0, l, 1, 0, 1, 0, 0, 2 + l};
            for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(t(k), want[k - 1]) << "ICOM " << icom << " position " << k;
        }
    // 3D: the incompressibility switch is not read.
    FArray<double> t3(81);
    // The loop leaves ICOM at 1 and lambda at 3, so a 3D routine that read them would give 5 at
    // position 1 instead of 2.
    caldv2(stride, t3.view());
    EXPECT_EQ(stride, 0);
    const std::set<int32_t> two{1, 41, 81}, one{5, 9, 11, 21, 31, 37, 45, 51, 61, 71, 73, 77};
    for (int32_t k = 1; k <= 81; ++k)
        EXPECT_EQ(t3(k), two.count(k) ? 2.0 : one.count(k) ? 1.0 : 0.0) << "position " << k;
}

class LimiPenaltyMatrix : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    LimiPenaltyMatrix() : ElementWork(27, 81) {}
    ElementCall c;
    int32_t n = 0, dim = 0;

    // Must precede any run(): it sets the dimension that selects the routine, the records and the
    // call c, which later runs reuse with only the code changed.
    void element(const char *type, int32_t nnel, int32_t ndim) {
        n = nnel;
        dim = ndim;
        codl.ndim = ndim;
        kprop.fill(0);
        kprop(1) = 11;
        kprop(2) = 1;
        vprop.fill(0.0);
        unit_element(type, nnel, ndim);
        for (int32_t k = 1; k <= ndim * nnel; ++k) kloce(k) = k;
        asse.nsym = 1;
        asse.ndle = ndim * nnel;
        bidon.ro = 2.0;
        c = element_call(1, nnel, ndim * nnel, type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        if (dim == 2)
            elem01(c);
        else
            elem02(c);
    }
    // Node-major values of the field f(x) into vdle.
    template <class F> std::vector<double> field(F f) {
        std::vector<double> u(static_cast<std::size_t>(dim * n));
        for (int32_t k = 1; k <= n; ++k) {
            // f receives the first two coordinates, in 3D too, and must return at least dim
            // values.
            const std::vector<double> v = f(vcore(dim * (k - 1) + 1), vcore(dim * (k - 1) + 2));
            for (int32_t i = 1; i <= dim; ++i) u[static_cast<std::size_t>(dim * (k - 1) + i - 1)] = v[std::size_t(i - 1)];
        }
        return u;
    }
    // K u, the matrix rows in component-major order.
    std::vector<double> k_times(const std::vector<double> &u) {
        // The matrix is read as full m by m storage, column after column, with columns
        // component-major while u is node-major. For MBQ4 (m = 8), component 2 of node 2 is u[3]
        // but column 5 from zero, so its entries start after 5 x 8 = 40 others.
        const int32_t m = dim * n;
        std::vector<double> r(static_cast<std::size_t>(m), 0.0);
        for (int32_t row = 1; row <= m; ++row)
            for (int32_t k = 1; k <= n; ++k)
                for (int32_t j = 1; j <= dim; ++j)
                    r[std::size_t(row - 1)] += vke(row + int64_t((j - 1) * n + k - 1) * m) * u[std::size_t(dim * (k - 1) + j - 1)];
        return r;
    }
    // No factor 1/2 is applied. The product is component-major, so each term pairs two different
    // indices: u[3] with r[5] in the example above.
    double energy(const std::vector<double> &u) {
        const std::vector<double> r = k_times(u);
        double e = 0.0;
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t i = 1; i <= dim; ++i)
                e += u[std::size_t(dim * (k - 1) + i - 1)] * r[std::size_t((i - 1) * n + k - 1)];
        return e;
    }
};

TEST_F(LimiPenaltyMatrix, RigidModesAndEnergyOfTheUnitSquare) {
    limi.icom = 0;
    element("MBQ4", 4, 2);
    run(23);
    using V = std::vector<double>;
    for (const V &u : {field([](double, double) { return V{1, 0}; }), field([](double, double) { return V{0, 1}; }),
                       field([](double x, double y) { return V{-y, x}; })})
        for (double r : k_times(u)) EXPECT_NEAR(r, 0.0, 1e-12);
    const V stretch = field([](double x, double) { return V{x, 0}; });
    // u = (x, 0) has D11 = 1 as its only strain, hence RO x 1 = 2 over the unit area.
    EXPECT_NEAR(energy(stretch), 2.0, 2e-12);
    limi.icom = 1;
    bidon.lambda = 3.0;
    // The matrix must be formed again to take in the new ICOM and lambda; div u = 1 then adds 3,
    // giving 5.
    run(23);
    EXPECT_NEAR(energy(stretch), 5.0, 5e-12);
    // Code 63: the same matrix, then K u of vdle.
    const V shear = field([](double x, double y) { return V{0.3 * y + x * y, -0.2 * x}; });
    // vdle is filled node-major, whereas vfe is compared below in the component-major order of the
    // rows.
    for (std::size_t i = 0; i < shear.size(); ++i) vdle(int64_t(i) + 1) = shear[i];
    run(63);
    const V r = k_times(shear);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(vfe(i), r[std::size_t(i - 1)], 1e-12) << i;
    limi.icom = 0;
    bidon.lambda = 0.0;
}

TEST_F(LimiPenaltyMatrix, EnergyOfTheUnitCube) {
    element("MTH8", 8, 3);
    run(23);
    std::vector<double> u(24, 0.0);
    // Only the x components are set, to the node's x, so D11 = 1 and the unit volume gives RO = 2,
    // with no lambda term in 3D.
    for (int32_t k = 1; k <= 8; ++k) u[std::size_t(3 * (k - 1))] = vcore(3 * (k - 1) + 1);
    EXPECT_NEAR(energy(u), 2.0, 2e-12);
}

} // namespace
} // namespace voran
