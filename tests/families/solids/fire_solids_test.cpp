// The solids under the concrete-in-fire law through the element routines of
// families 1 and 2 (option codes 221 and 772): the elastic case against the
// family's own stiffness, the tangents against central differences of the
// internal forces (the 10- and 15-node triangles too), free thermal
// expansion, a linear strain field recovered at the nodes through the Gauss
// points of Q8 and MTH20, the sizes of the result vectors and the hoop
// strain on the axis.
#include "families/solids/fire_solids.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

struct ElCase {
    const char *type;
    int32_t nnel, ndim, inat;
};

std::string padded(const char *t) {
    std::string s(t);
    s.resize(8, ' ');
    return s;
}

std::string case_name(const ::testing::TestParamInfo<ElCase> &i) {
    return std::string(i.param.type) + (i.param.inat == 2 ? "_axi" : "");
}

constexpr double kAlpha = 1e-5;

class FireElement : public testing::ModelSandbox,
                    public testing::ElementWork,
                    public ::testing::WithParamInterface<ElCase> {
  protected:
    FireElement() : ElementWork(27, 81) {}

    ElCase e{};
    int32_t ndle = 0;
    std::vector<double> x0;

    // The reference element on the unit square or cube, moved off the axis
    // in axisymmetry, distorted when asked.
    void set_up(const ElCase &c, bool distort, double offset = 1.0) {
        e = c;
        ndle = e.ndim * e.nnel;
        codl.ndim = e.ndim;
        asse.nsym = 1;
        asse.ndle = ndle;
        nolint.icod = 1;
        unit_element(padded(e.type), e.nnel, e.ndim, e.inat == 2 ? offset : 0.0);
        if (distort) {
            std::mt19937 gen(7);
            std::uniform_real_distribution<double> d(-0.02, 0.02); // small enough for MBT15
            for (int32_t i = 1; i <= ndle; ++i) vcore(i) += d(gen);
        }
        x0.assign(vcore.data(), vcore.data() + ndle);
        for (int32_t i = 1; i <= ndle; ++i) kloce(i) = i;
    }
    // Material words: density, fc or E, nu, alpha.
    void law(int32_t code, double fc_or_e, double nu) {
        kprop.fill(0);
        kprop(1) = code;
        kprop(2) = e.ndim == 2 ? e.inat : 0;
        vprop.fill(0.0);
        vprop(1) = 2400.0;
        vprop(2) = fc_or_e;
        vprop(3) = nu;
        vprop(4) = kAlpha;
    }
    void temperatures(double t) {
        for (int32_t i = 1; i <= ndle; ++i) vdle(ndle + i) = 0.0;
        for (int32_t k = 1; k <= e.nnel; ++k) vdle(ndle + e.ndim * k) = t;
    }
    ElementCall call(int32_t icod) {
        ElementCall c = element_call(1, e.nnel, ndle, padded(e.type));
        c.icod = 1;
        libele(c);
        c.icod = icod;
        return c;
    }
    void tangent(const std::vector<double> &u, std::vector<double> &ke, std::vector<double> &fe) {
        for (int32_t i = 1; i <= ndle; ++i) vdle(i) = u[i - 1];
        ElementCall c = call(221);
        ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
        ke.assign(vke.data(), vke.data() + int64_t{ndle} * ndle);
        fe.assign(vfe.data(), vfe.data() + ndle);
    }
    // u = H X + a perturbation of the nodes; the diagonal of H about `stretch`.
    std::vector<double> field(double stretch, uint32_t seed) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> d(-0.001, 0.001);
        double h[3][3];
        for (int32_t a = 0; a < 3; ++a)
            for (int32_t b = 0; b < 3; ++b) h[a][b] = d(gen) + (a == b ? stretch : 0.0);
        if (e.inat == 2) h[0][1] = 0.0; // u_r even in z does not matter; keep r > 0
        std::vector<double> u(ndle);
        for (int32_t k = 0; k < e.nnel; ++k)
            for (int32_t a = 0; a < e.ndim; ++a) {
                double v = 0.3 * d(gen);
                for (int32_t b = 0; b < e.ndim; ++b) v += h[a][b] * x0[e.ndim * k + b];
                u[e.ndim * k + a] = v;
            }
        return u;
    }
};

double max_abs(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

class FireElastic : public FireElement {};

// Law 7 at 20 degrees and no displacement: no force, and the family's own
// elastic stiffness of the element (component order there, node order here).
TEST_P(FireElastic, Law7AtRestIsTheFamilysElasticStiffness) {
    set_up(GetParam(), true);
    law(7, 30000.0, 0.2);
    temperatures(20.0);
    std::vector<double> ke, fe;
    tangent(std::vector<double>(ndle, 0.0), ke, fe);
    kprop(1) = 1;
    ElementCall c = call(2);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    const double scale = max_abs(ke);
    ASSERT_GT(scale, 0.0);
    for (double f : fe) EXPECT_NEAR(f, 0.0, 1e-12 * 30000.0); // sum N_k T_k is 20 to rounding
    const auto cm = [&](int32_t p) { return (p % e.ndim) * e.nnel + p / e.ndim + 1; };
    for (int32_t p = 0; p < ndle; ++p)
        for (int32_t q = 0; q < ndle; ++q)
            EXPECT_NEAR(ke[p + ndle * q], vke(cm(p) + int64_t{ndle} * (cm(q) - 1)), 1e-10 * scale)
                << e.type << " " << p << " " << q;
}

INSTANTIATE_TEST_SUITE_P(Solids, FireElastic,
                         ::testing::Values(ElCase{"MBQ4", 4, 2, 1}, ElCase{"MBQ8", 8, 2, 1}, ElCase{"MBQ8", 8, 2, 2},
                                           ElCase{"MBQ4", 4, 2, 2}, ElCase{"MTH8", 8, 3, 0},
                                           ElCase{"MTH20", 20, 3, 0}),
                         case_name);

// With a local frame at node 2 the element routine turns the nodal values
// to the global axes and the matrix and vector back: under law 7 at 20
// degrees the vector is the family's elastic matrix, in the same frames,
// times the local displacements.
TEST_P(FireElastic, LocalFramesTurnTheValuesTheMatrixAndTheVector) {
    set_up(GetParam(), true);
    law(7, 30000.0, 0.2);
    temperatures(20.0);
    std::vector<double> u(ndle);
    for (int32_t i = 0; i < ndle; ++i) u[i] = 0.001 * std::cos(1.7 * i);
    const auto framed = [&](ElementCall &c) {
        c.nrep = 1;
        c.krep(1) = 2;
        c.vrep(1) = 0.6;
        c.vrep(2) = -0.4;
    };
    for (int32_t i = 1; i <= ndle; ++i) vdle(i) = u[i - 1];
    ElementCall c = call(221);
    framed(c);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    const std::vector<double> ke(vke.data(), vke.data() + int64_t{ndle} * ndle), fe(vfe.data(), vfe.data() + ndle);
    kprop(1) = 1;
    ElementCall c2 = call(2);
    framed(c2);
    ASSERT_EQ(exit_status_of([&] { libele(c2); }), -1) << screen();
    const auto cm = [&](int32_t p) { return (p % e.ndim) * e.nnel + p / e.ndim + 1; };
    const double scale = max_abs(ke);
    for (int32_t p = 0; p < ndle; ++p) {
        double f = 0.0;
        for (int32_t q = 0; q < ndle; ++q) {
            const double k = vke(cm(p) + int64_t{ndle} * (cm(q) - 1));
            EXPECT_NEAR(ke[p + ndle * q], k, 1e-10 * scale) << e.type << " " << p << " " << q;
            f += k * u[q];
        }
        EXPECT_NEAR(fe[p], f, 1e-10 * scale * 0.001) << e.type << " " << p;
    }
}

class FireTangent : public FireElement {};

// Law 6 at 500 degrees: the tangent is the derivative of the internal
// forces, on the rising branch (stretch 0.004: |ev| about 0.002) and on the
// falling one (no stretch: |ev| about 0.014).
TEST_P(FireTangent, TangentIsTheCentralDifferenceOfTheInternalForces) {
    set_up(GetParam(), true);
    bfeu.icasil = 1;
    law(6, 30.0, 0.2);
    temperatures(500.0);
    for (double stretch : {0.004, 0.0}) {
        const std::vector<double> u = field(stretch, 5);
        std::vector<double> ke, fe, kp, fp, km, fm;
        tangent(u, ke, fe);
        const double scale = max_abs(ke);
        ASSERT_GT(scale, 0.0);
        ASSERT_GT(max_abs(fe), 0.0);
        const double h = 1e-7;
        for (int32_t j = 0; j < ndle; ++j) {
            std::vector<double> up = u, um = u;
            up[j] += h;
            um[j] -= h;
            tangent(up, kp, fp);
            tangent(um, km, fm);
            for (int32_t i = 0; i < ndle; ++i)
                EXPECT_NEAR(ke[i + ndle * j], (fp[i] - fm[i]) / (2 * h), 1e-6 * scale)
                    << e.type << " stretch " << stretch << " row " << i << " column " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Solids, FireTangent,
                         ::testing::Values(ElCase{"MBQ4", 4, 2, 1}, ElCase{"MBQ8", 8, 2, 1}, ElCase{"MBT3", 3, 2, 1},
                                           ElCase{"MBT6", 6, 2, 1}, ElCase{"MBT10", 10, 2, 1},
                                           ElCase{"MBT15", 15, 2, 1}, ElCase{"MBQ4", 4, 2, 2},
                                           ElCase{"MBQ8", 8, 2, 2}, ElCase{"MBT15", 15, 2, 2},
                                           ElCase{"MTH8", 8, 3, 0}, ElCase{"MTH20", 20, 3, 0},
                                           ElCase{"MTT10", 10, 3, 0}),
                         case_name);

class FireStresses : public FireElement {
  protected:
    // Result values written by code 772 (vpts filled with NaN first).
    int32_t written() {
        int32_t n = 0;
        for (int32_t i = 1; i <= vpts.size(); ++i)
            if (!std::isnan(vpts(i))) n = i;
        return n;
    }
    void results(const std::vector<double> &u) {
        for (int32_t i = 1; i <= vpts.size(); ++i) vpts(i) = std::numeric_limits<double>::quiet_NaN();
        for (int32_t i = 1; i <= ndle; ++i) vdle(i) = u[i - 1];
        ElementCall c = call(772);
        ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    }
};

TEST_F(FireStresses, FreeExpansionLeavesNoStress) {
    // MTH20 (through its Gauss points) under laws 1, 6 and 7 at 400 degrees.
    set_up({"MTH20", 20, 3, 0}, true);
    const double eth = kAlpha * 380.0;
    std::vector<double> u(ndle);
    for (int32_t i = 0; i < ndle; ++i) u[i] = eth * x0[i];
    for (int32_t code : {1, 6, 7}) {
        law(code, code == 6 ? 30.0 : 30000.0, 0.2);
        temperatures(400.0);
        results(u);
        EXPECT_EQ(written(), 240);
        for (int32_t k = 0; k < 20; ++k)
            for (int32_t c = 1; c <= 12; ++c)
                EXPECT_NEAR(vpts(12 * k + c), c <= 6 ? 0.0 : c <= 9 ? eth : 0.0, c <= 6 ? 1e-9 : 1e-14)
                    << code << " node " << k + 1 << " " << c;
    }
    // A plane-strain MBQ8: free in its plane, restrained along z.
    set_up({"MBQ8", 8, 2, 1}, true);
    law(7, 30000.0, 0.2);
    temperatures(400.0);
    u.assign(ndle, 0.0);
    for (int32_t i = 0; i < ndle; ++i) u[i] = 1.2 * eth * x0[i];
    results(u);
    EXPECT_EQ(written(), 64);
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(vpts(8 * k + 1), 0.0, 1e-9) << k;
        EXPECT_NEAR(vpts(8 * k + 2), 0.0, 1e-9) << k;
        EXPECT_NEAR(vpts(8 * k + 3), 0.0, 1e-9) << k;
        EXPECT_NEAR(vpts(8 * k + 4), -30000.0 * eth, 1e-9) << k;
        EXPECT_NEAR(vpts(8 * k + 5), 1.2 * eth, 1e-15) << k;
        EXPECT_EQ(vpts(8 * k + 8), 0.0) << k;
    }
}

// u_x = a x^2 (and so on): strains linear in the coordinates, which the
// Gauss points of Q8 and MTH20 give back at every node.
TEST_F(FireStresses, GaussPointsGiveALinearFieldBackAtTheNodes) {
    const double a = 0.002, b = -0.001, c3 = 0.0015;
    for (const ElCase &el : {ElCase{"MBQ8", 8, 2, 1}, ElCase{"MBQ8", 8, 2, 2}, ElCase{"MTH20", 20, 3, 0}}) {
        set_up(el, false, 1.0);
        law(7, 30000.0, 0.25);
        temperatures(20.0);
        std::vector<double> u(ndle);
        for (int32_t k = 0; k < e.nnel; ++k) {
            const double *x = &x0[e.ndim * k];
            u[e.ndim * k] = a * x[0] * x[0] + 0.001 * x[1];
            u[e.ndim * k + 1] = b * x[1] * x[1];
            if (e.ndim == 3) u[e.ndim * k + 2] = c3 * x[2] * x[2];
        }
        results(u);
        ASSERT_EQ(written(), e.ndim == 2 ? 64 : 240) << e.type;
        const double g2 = 30000.0 / 1.25, l = 30000.0 * 0.25 / (1.25 * 0.5);
        const int32_t nv = e.ndim == 2 ? 8 : 12;
        for (int32_t k = 0; k < e.nnel; ++k) {
            const double *x = &x0[e.ndim * k];
            const double exx = 2 * a * x[0], eyy = 2 * b * x[1], gxy = 0.001;
            // The axisymmetric hoop strain comes from the interpolated u_r
            // and r at the points (not linear): only the plane parts here.
            if (e.inat == 2) {
                EXPECT_NEAR(vpts(nv * k + 5), exx, 1e-12) << k;
                EXPECT_NEAR(vpts(nv * k + 6), eyy, 1e-12) << k;
                EXPECT_NEAR(vpts(nv * k + 7), 0.5 * gxy, 1e-12) << k;
                continue;
            }
            const double ezz = e.ndim == 3 ? 2 * c3 * x[2] : 0.0, ev = exx + eyy + ezz;
            const double sxx = l * ev + g2 * exx, syy = l * ev + g2 * eyy, szz = l * ev + g2 * ezz;
            if (e.ndim == 2) {
                const double expect[8] = {sxx, syy, 0.5 * g2 * gxy, szz, exx, eyy, 0.5 * gxy, 0.0};
                for (int32_t q = 0; q < 8; ++q) EXPECT_NEAR(vpts(8 * k + q + 1), expect[q], 1e-9) << k << " " << q;
            } else {
                const double expect[12] = {sxx, syy, szz, 0.5 * g2 * gxy, 0.0, 0.0, exx, eyy, ezz, 0.5 * gxy, 0, 0};
                for (int32_t q = 0; q < 12; ++q)
                    EXPECT_NEAR(vpts(12 * k + q + 1), expect[q], 1e-9) << k << " " << q;
            }
        }
    }
}

TEST_F(FireStresses, ResultSizesAndTheAxis) {
    // The axisymmetric triangle: one entry, at its centroid.
    set_up({"MBT3", 3, 2, 2}, false, 1.0);
    law(7, 30000.0, 0.2);
    temperatures(20.0);
    std::vector<double> u(ndle, 0.0);
    for (int32_t k = 0; k < 3; ++k) u[2 * k] = 0.001 * (k + 1);
    results(u);
    EXPECT_EQ(written(), 8);
    const double r = (x0[0] + x0[2] + x0[4]) / 3.0;
    EXPECT_NEAR(vpts(8), 0.002 / r, 1e-15);
    // A quadrilateral touching the axis, evaluated at its nodes: there the
    // hoop strain is the radial strain and the shear strain is 0.
    set_up({"MBQ4", 4, 2, 2}, false, 0.0);
    law(7, 30000.0, 0.2);
    temperatures(20.0);
    u.assign(ndle, 0.0);
    for (int32_t k = 0; k < 4; ++k) {
        const double x = x0[2 * k], y = x0[2 * k + 1];
        u[2 * k] = 0.003 * x + 0.002 * x * y;
        u[2 * k + 1] = 0.001 * x;
    }
    results(u);
    EXPECT_EQ(written(), 32);
    int32_t on_axis = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const double x = x0[2 * k];
        if (std::fabs(x) < 1e-10) {
            ++on_axis;
            EXPECT_EQ(vpts(8 * k + 8), vpts(8 * k + 5)) << k;
            EXPECT_EQ(vpts(8 * k + 7), 0.0) << k;
            EXPECT_EQ(vpts(8 * k + 3), 0.0) << k;
        } else {
            EXPECT_NEAR(vpts(8 * k + 8), u[2 * k] / x, 1e-15) << k;
        }
    }
    EXPECT_EQ(on_axis, 2);
    // A plane-stress group gets nothing from either code.
    set_up({"MBQ4", 4, 2, 3}, false);
    law(7, 30000.0, 0.2);
    temperatures(20.0);
    for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 5.0;
    ElementCall c = call(221);
    libele(c);
    for (int32_t i = 1; i <= ndle; ++i) EXPECT_EQ(vfe(i), 5.0);
    results(std::vector<double>(ndle, 0.001));
    EXPECT_EQ(written(), 0);
}

} // namespace
} // namespace voran
