// The solids of module MCCB through the element routines of families 1 and
// 2 (codes 245 and 745): a homogeneous strain gives the consistent loads of
// its uniform stress on the faces (rigid motions adding nothing), the
// elastic tangent is the standard elastic stiffness, the tangent is the
// derivative of the element vector for elastic, creeping and plastic
// points, the output stresses after an accepted increment are the law's,
// a uniform stress is reproduced at every node of every shape and the
// MTH20 corners reproduce a linear field; with the stops and the untouched
// plane-stress group.
#include "families/solids/mccb_solids.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "laws/concrete/mccb_concrete.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 30000.0, kNu = 0.2;
constexpr double kTwoPi = 6.283185307179586;

struct ElCase {
    const char *type;
    int32_t nnel, ndim, inat, rule; // rule: integration option 1 (full) or 11 (reduced)
};

std::string padded(const char *t) {
    std::string s(t);
    s.resize(8, ' ');
    return s;
}

std::string case_name(const ElCase &e) {
    return std::string(e.type) + (e.inat == 2 ? "_axi" : "") + (e.rule == 11 ? "_reduced" : "");
}

double max_abs(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// The isotropic elastic stress of the strain tensor eps.
void hooke(const double eps[3][3], double sig[3][3]) {
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double tr = eps[0][0] + eps[1][1] + eps[2][2];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) sig[a][b] = 2 * mu * eps[a][b] + (a == b ? lam * tr : 0.0);
}

class MccbSolid : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    MccbSolid() : ElementWork(27, 81) { vdle = FArray<double>(3 * 81); }

    ElCase e{};
    int32_t ndle = 0, npg = 0;
    std::vector<double> x0;

    void SetUp() override {
        ModelSandbox::SetUp();
        visela = Visela{};
        tempini = 20.0;
    }

    // The element of case k on the unit square or cube (moved by x_shift
    // along x), scaled by (sx, sy, sz), distorted by `distortion`.
    void element(const ElCase &k, double distortion = 0.0, double x_shift = 0.0,
                 std::array<double, 3> scale = {1.0, 1.0, 1.0}) {
        e = k;
        ndle = e.ndim * e.nnel;
        codl.ndim = e.ndim;
        asse.nsym = 1;
        asse.ndle = ndle;
        nolint.icod = e.rule;
        unit_element(padded(e.type), e.nnel, e.ndim, x_shift);
        for (int32_t n = 0; n < e.nnel; ++n)
            for (int32_t a = 0; a < e.ndim; ++a) vcore(e.ndim * n + a + 1) *= scale[static_cast<std::size_t>(a)];
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> d(-distortion, distortion);
        for (int32_t i = 1; i <= ndle; ++i) vcore(i) += d(gen);
        x0.assign(static_cast<std::size_t>(ndle), 0.0);
        for (int32_t i = 1; i <= ndle; ++i) x0[static_cast<std::size_t>(i - 1)] = vcore(i);
        vdle.fill(0.0);
        vlong.fill(0.0);
        elastic58();
        ElementCall c = call(e.rule);
        libele(c);
        npg = c.npi;
    }
    // Model 58 that stays elastic: no creep, no expansion, a high strength.
    void elastic58(int32_t nk = 0) {
        kprop.fill(0);
        kprop(1) = 58;
        kprop(elem.ncg - 1) = 1;
        if (e.ndim == 2) {
            kprop(2) = e.inat;
            kprop(3) = nk;
        } else {
            kprop(2) = nk;
        }
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(4) = 30.0;  // tau_c0
        vprop(5) = 60.0;  // tau_L0
        vprop(11) = 0.1;  // xi_s
        vprop(20) = 1e9;  // ft
        vprop(21) = -1e10; // fc
        vprop(23) = 1.0;  // k1
        vprop(24) = 10.0; // tau1
    }
    void model59(double sy, double h) {
        kprop.fill(0);
        kprop(1) = 59;
        kprop(elem.ncg - 1) = 1;
        if (e.ndim == 2) kprop(2) = e.inat;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(4) = sy;
        vprop(5) = h;
    }
    ElementCall call(int32_t icod) {
        ElementCall c = element_call(1, e.nnel, ndle, padded(e.type));
        c.npi = npg;
        c.icod = icod;
        return c;
    }
    void displacements(const std::vector<double> &u) {
        for (int32_t i = 1; i <= ndle; ++i) vdle(i) = u[static_cast<std::size_t>(i - 1)];
    }
    // K and R at the displacements u, the states untouched.
    void tangent(const std::vector<double> &u, std::vector<double> &k, std::vector<double> &r) {
        displacements(u);
        ElementCall c = call(245);
        ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
        k.assign(vke.data(), vke.data() + int64_t{ndle} * ndle);
        r.assign(vfe.data(), vfe.data() + ndle);
    }
    // u = H x + t + w x (an infinitesimal rotation w about z, and in 3D
    // about x too), node by node.
    std::vector<double> affine(const double h[3][3], bool rigid) const {
        std::vector<double> u(static_cast<std::size_t>(ndle));
        for (int32_t n = 0; n < e.nnel; ++n) {
            const double *xn = &x0[static_cast<std::size_t>(e.ndim * n)];
            for (int32_t a = 0; a < e.ndim; ++a) {
                double v = 0.0;
                for (int32_t b = 0; b < e.ndim; ++b) v += h[a][b] * xn[b];
                if (rigid && e.inat == 2) v += a == 1 ? 0.3 : 0.0;
                if (rigid && e.inat != 2) {
                    v += 0.3 + 0.1 * a;
                    if (a == 0) v -= 2e-3 * xn[1];
                    if (a == 1) v += 2e-3 * xn[0] - (e.ndim == 3 ? 1e-3 * xn[2] : 0.0);
                    if (a == 2) v += 1e-3 * xn[1];
                }
                u[static_cast<std::size_t>(e.ndim * n + a)] = v;
            }
        }
        return u;
    }
    // Minus the consistent nodal loads of the traction sig n on the faces of
    // an axis-aligned box element (corner nodes first, mid-side ones after).
    std::vector<double> minus_face_loads(const double sig[3][3]) const {
        std::vector<double> r(static_cast<std::size_t>(ndle), 0.0);
        const int32_t corners = e.ndim == 2 ? 4 : 8;
        const bool quadratic = e.nnel > corners;
        for (int32_t d = 0; d < e.ndim; ++d) {
            double lo = 1e300, hi = -1e300;
            for (int32_t n = 0; n < e.nnel; ++n) {
                lo = std::min(lo, x0[static_cast<std::size_t>(e.ndim * n + d)]);
                hi = std::max(hi, x0[static_cast<std::size_t>(e.ndim * n + d)]);
            }
            for (int32_t side = 0; side < 2; ++side) {
                const double at = side == 0 ? lo : hi, sign = side == 0 ? -1.0 : 1.0;
                std::vector<int32_t> on;
                for (int32_t n = 0; n < e.nnel; ++n)
                    if (std::fabs(x0[static_cast<std::size_t>(e.ndim * n + d)] - at) < 1e-12 * (hi - lo)) on.push_back(n);
                // Face size (and its radii in axisymmetry).
                double area = 1.0, rmin = 1e300, rmax = -1e300;
                for (int32_t b = 0; b < e.ndim; ++b) {
                    if (b == d) continue;
                    double l = 1e300, h = -1e300;
                    for (int32_t n : on) {
                        l = std::min(l, x0[static_cast<std::size_t>(e.ndim * n + b)]);
                        h = std::max(h, x0[static_cast<std::size_t>(e.ndim * n + b)]);
                    }
                    area *= h - l;
                    if (b == 0) {
                        rmin = l;
                        rmax = h;
                    }
                }
                for (int32_t n : on) {
                    double w = 0.0;
                    if (e.inat == 2) {
                        const double rn = x0[static_cast<std::size_t>(2 * n)];
                        // Linear edge: 2 pi L (2 r_n + r_other) / 6 along r,
                        // 2 pi r L / 2 at constant r.
                        w = d == 0 ? kTwoPi * rn * area / 2.0
                                   : kTwoPi * area * (2.0 * rn + (rn == rmin ? rmax : rmin)) / 6.0;
                    } else if (e.ndim == 2) {
                        w = !quadratic ? area / 2.0 : n < corners ? area / 6.0 : 2.0 * area / 3.0;
                    } else {
                        w = !quadratic ? area / 4.0 : n < corners ? -area / 12.0 : area / 3.0;
                    }
                    for (int32_t a = 0; a < e.ndim; ++a) r[static_cast<std::size_t>(e.ndim * n + a)] -= w * sig[a][d] * sign;
                }
            }
        }
        return r;
    }
};

class MccbFaces : public MccbSolid, public ::testing::WithParamInterface<ElCase> {};

// A homogeneous strain (plus a rigid motion) has a uniform stress in
// equilibrium: R is minus the consistent loads of sig n on the faces.
TEST_P(MccbFaces, HomogeneousStrainGivesTheConsistentLoadsOfItsStress) {
    const ElCase k = GetParam();
    // The last axisymmetric case is a sliver along the axis, its points at
    // r < 1e-10: the hoop strain there is the radial one.
    const bool on_axis = k.inat == 2 && std::string(k.type) == "MBQ4" && k.rule == 11;
    element(ElCase{k.type, k.nnel, k.ndim, k.inat, 1}, 0.0, k.inat == 2 && !on_axis ? 0.5 : 0.0,
            on_axis ? std::array<double, 3>{1e-10, 1.0, 1.0} : std::array<double, 3>{1.0, 1.2, 0.8});
    double h[3][3] = {{4e-4, 1e-4, -2e-4}, {-3e-4, -5e-4, 1e-4}, {2e-4, 3e-4, 6e-4}};
    if (e.ndim == 2) h[0][2] = h[1][2] = h[2][0] = h[2][1] = h[2][2] = 0.0;
    if (e.inat == 2) h[0][1] = h[1][0] = 0.0; // no shear: a uniform stress is then in equilibrium
    double eps[3][3] = {}, sig[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) eps[a][b] = (h[a][b] + h[b][a]) / 2.0;
    if (e.inat == 2) eps[2][2] = h[0][0];
    hooke(eps, sig);
    std::vector<double> kk, r;
    tangent(affine(h, true), kk, r);
    const std::vector<double> want = minus_face_loads(sig);
    const double scale = max_abs(want);
    ASSERT_GT(scale, 0.0);
    for (int32_t i = 0; i < ndle; ++i) EXPECT_NEAR(r[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-9 * scale) << i;
    if (!on_axis) return;
    // On the axis only the axial-axial term of each node-pair block stays.
    for (int32_t i = 0; i < ndle; ++i)
        for (int32_t j = 0; j < ndle; ++j)
            if (i % 2 == 0 || j % 2 == 0) {
                EXPECT_EQ(kk[static_cast<std::size_t>(i + ndle * j)], 0.0) << i << " " << j;
            }
    EXPECT_GT(max_abs(kk), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, MccbFaces,
                         ::testing::Values(ElCase{"MBQ4", 4, 2, 1, 1}, ElCase{"MBQ4", 4, 2, 2, 1},
                                           ElCase{"MBQ4", 4, 2, 2, 11}, ElCase{"MBQ8", 8, 2, 1, 1},
                                           ElCase{"MTH8", 8, 3, 1, 1}, ElCase{"MTH20", 20, 3, 1, 1}),
                         [](const ::testing::TestParamInfo<ElCase> &i) {
                             return case_name(i.param) + (i.param.rule == 11 ? "_on_axis" : "");
                         });

class MccbTangent : public MccbSolid, public ::testing::WithParamInterface<ElCase> {};

// Without creep or plasticity the tangent is the elastic stiffness of the
// same element (family code 2, model 1 of the same E and nu).
TEST_P(MccbTangent, ElasticTangentIsTheStandardStiffness) {
    const ElCase k = GetParam();
    element(k, 0.06, k.inat == 2 ? 0.4 : 0.0);
    std::vector<double> kk, r;
    tangent(std::vector<double>(static_cast<std::size_t>(ndle), 0.0), kk, r);
    for (double f : r) EXPECT_NEAR(f, 0.0, 1e-12 * kE); // F = I to rounding
    kprop(1) = 1;
    vprop.fill(0.0);
    vprop(2) = kE;
    vprop(3) = kNu;
    ElementCall c = call(2);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    // The elastic matrix comes in component order (all x, then all y, ...).
    const auto cm = [&](int32_t p) { return (p % e.ndim) * e.nnel + p / e.ndim + 1; };
    const double scale = max_abs(kk);
    for (int32_t p = 0; p < ndle; ++p)
        for (int32_t q = 0; q < ndle; ++q)
            EXPECT_NEAR(kk[static_cast<std::size_t>(p + ndle * q)], vke(cm(p) + int64_t{ndle} * (cm(q) - 1)), 1e-10 * scale)
                << p << " " << q;
}

// K is minus the derivative of R (central differences) for elastic points,
// points with one Kelvin unit (and an expansion under way), and points of
// model 59 beyond the yield stress.
TEST_P(MccbTangent, TangentIsMinusTheDerivativeOfTheElementVector) {
    const ElCase k = GetParam();
    for (int32_t law = 0; law < 3; ++law) {
        SCOPED_TRACE(law == 0 ? "elastic" : law == 1 ? "one Kelvin unit" : "model 59 plastic");
        element(k, 0.06, k.inat == 2 ? 0.4 : 0.0);
        const int64_t m = asse.ndle;
        if (law == 1) {
            elastic58(1);
            vprop(15) = 1e-5; // alpha_T
            vprop(17) = 0.002; // eps_inf
            visela.dt = 1.0;
            for (int32_t n = 0; n < e.nnel; ++n) {
                vdle(m + e.ndim * n + 1) = 5.0 + n;        // temperature change
                vdle(m + e.ndim * n + 2) = 0.9;            // hydration
                vdle(2 * m + e.ndim * n + 2) = 0.5;        // initial hydration
            }
            for (int32_t g = 0; g < npg; ++g)
                for (int32_t j = 4; j <= 9; ++j) vlong(60 * g + j) = 1e-5 * (j - 6); // old Kelvin strains
        }
        if (law == 2) model59(2.0, 1500.0);
        const double h[3][3] = {{6e-4, 2e-4, -1e-4}, {-1e-4, -4e-4, 3e-4}, {2e-4, 1e-4, 5e-4}};
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> p(-1e-5, 1e-5);
        std::vector<double> u = affine(h, false);
        for (double &v : u) v += p(gen);
        std::vector<double> kk, r, kp, rp, km, rm;
        tangent(u, kk, r);
        const double scale = max_abs(kk);
        ASSERT_GT(scale, 0.0);
        if (law == 2) { // every point yields
            for (int32_t g = 0; g < npg; ++g) EXPECT_GT(vlong(60 * g + 37), 0.0) << g;
        }
        const double step = 1e-7;
        for (int32_t j = 0; j < ndle; ++j) {
            std::vector<double> up = u, um = u;
            up[static_cast<std::size_t>(j)] += step;
            um[static_cast<std::size_t>(j)] -= step;
            tangent(up, kp, rp);
            tangent(um, km, rm);
            for (int32_t i = 0; i < ndle; ++i)
                EXPECT_NEAR(kk[static_cast<std::size_t>(i + ndle * j)],
                            -(rp[static_cast<std::size_t>(i)] - rm[static_cast<std::size_t>(i)]) / (2 * step), 1e-6 * scale)
                    << "row " << i << " column " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Solids, MccbTangent,
                         ::testing::Values(ElCase{"MBQ4", 4, 2, 1, 1}, ElCase{"MBQ4", 4, 2, 2, 1},
                                           ElCase{"MBQ8", 8, 2, 1, 1}, ElCase{"MBT6", 6, 2, 2, 1},
                                           ElCase{"MTH8", 8, 3, 1, 1}, ElCase{"MTT10", 10, 3, 1, 1}),
                         [](const ::testing::TestParamInfo<ElCase> &i) { return case_name(i.param); });

class MccbStresses : public MccbSolid, public ::testing::WithParamInterface<ElCase> {};

// Node n's values in the element's results: 2D at 8 (n - 1), 3D at 12 (n - 1).
double node_value(const FArray<double> &vpts, int32_t ndim, int32_t n, int32_t i) {
    return vpts((ndim == 2 ? 8 : 12) * (n - 1) + i);
}

TEST_P(MccbStresses, UniformStressAtEveryNode) {
    element(GetParam(), 0.05);
    double h[3][3] = {{4e-4, 1e-4, -2e-4}, {-3e-4, -5e-4, 1e-4}, {2e-4, 3e-4, 6e-4}};
    if (e.ndim == 2) h[0][2] = h[1][2] = h[2][0] = h[2][1] = h[2][2] = 0.0;
    double eps[3][3] = {}, sig[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) eps[a][b] = (h[a][b] + h[b][a]) / 2.0;
    hooke(eps, sig);
    displacements(affine(h, true));
    vpts.fill(-1.0);
    ElementCall c = call(745);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    const std::vector<double> want = e.ndim == 2 ? std::vector<double>{sig[0][0], sig[1][1], sig[0][1], sig[2][2]}
                                                 : std::vector<double>{sig[0][0], sig[1][1], sig[2][2],
                                                                       sig[0][1], sig[0][2], sig[1][2]};
    for (int32_t n = 1; n <= e.nnel; ++n)
        for (int32_t i = 1; i <= static_cast<int32_t>(want.size()); ++i)
            EXPECT_NEAR(node_value(vpts, e.ndim, n, i), want[static_cast<std::size_t>(i - 1)], 1e-9 * kE * 1e-3)
                << "node " << n << " component " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MccbStresses,
    ::testing::Values(ElCase{"MBQ4", 4, 2, 1, 1}, ElCase{"MBQ8", 8, 2, 1, 1}, ElCase{"MBQ9", 9, 2, 1, 1},
                      ElCase{"MBT3", 3, 2, 1, 1}, ElCase{"MBT6", 6, 2, 1, 1}, ElCase{"MTH8", 8, 3, 1, 1},
                      ElCase{"MTH20", 20, 3, 1, 1}, ElCase{"MTH20", 20, 3, 1, 11}, ElCase{"MTP15", 15, 3, 1, 1},
                      ElCase{"MTT4", 4, 3, 1, 1}, ElCase{"MTT10", 10, 3, 1, 1}),
    [](const ::testing::TestParamInfo<ElCase> &i) { return case_name(i.param); });

class MccbElement : public MccbSolid {};

// MTH20 at 2 x 2 x 2 points: a strain linear in x, y, z gives point stresses
// that the trilinear corner extrapolation reproduces exactly at the
// corners; each mid-side node is the mean of its two corners.
TEST_F(MccbElement, TwentyNodeCornersReproduceALinearStressField) {
    element(ElCase{"MTH20", 20, 3, 1, 11});
    ASSERT_EQ(npg, 8);
    // u = quadratic: eps_xx = a x, eps_yy = b y, eps_zz = c z, eps_xy = d z.
    const double a = 4e-4, b = -3e-4, cc = 5e-4, d = 2e-4;
    std::vector<double> u(static_cast<std::size_t>(ndle));
    for (int32_t n = 0; n < 20; ++n) {
        const double x = x0[3 * n], y = x0[3 * n + 1], z = x0[3 * n + 2];
        u[3 * n] = a * x * x / 2 + d * y * z;
        u[3 * n + 1] = b * y * y / 2 + d * x * z;
        u[3 * n + 2] = cc * z * z / 2 - d * x * y;
    }
    displacements(u);
    ElementCall c = call(745);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    static constexpr int32_t ends[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                            {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
    double spread = 0.0;
    for (int32_t n = 1; n <= 8; ++n) {
        const double x = x0[3 * (n - 1)], y = x0[3 * (n - 1) + 1], z = x0[3 * (n - 1) + 2];
        double eps[3][3] = {{a * x, d * z, 0}, {d * z, b * y, 0}, {0, 0, cc * z}}, sig[3][3];
        hooke(eps, sig);
        const double want[6] = {sig[0][0], sig[1][1], sig[2][2], sig[0][1], sig[0][2], sig[1][2]};
        for (int32_t i = 1; i <= 6; ++i) {
            EXPECT_NEAR(node_value(vpts, 3, n, i), want[i - 1], 1e-9 * kE * 1e-3) << "corner " << n << " " << i;
            spread = std::max(spread, std::fabs(want[i - 1] - node_value(vpts, 3, 1, i)));
        }
    }
    EXPECT_GT(spread, 1.0);
    for (int32_t m = 0; m < 12; ++m)
        for (int32_t i = 1; i <= 6; ++i)
            EXPECT_NEAR(node_value(vpts, 3, 9 + m, i),
                        0.5 * (node_value(vpts, 3, ends[m][0], i) + node_value(vpts, 3, ends[m][1], i)), 1e-9);
}

// After an accepted increment (words 31..60 copied onto 1..30) the output
// stresses are those the law returned at the last iteration: model 58 with
// creep, expansion and damage, and model 59 beyond yield.
TEST_F(MccbElement, OutputStressesAfterAnAcceptedIncrementAreTheLaws) {
    for (int32_t law = 0; law < 2; ++law) {
        SCOPED_TRACE(law == 0 ? "model 58" : "model 59");
        element(ElCase{"MBQ4", 4, 2, 1, 1});
        const int64_t m = asse.ndle;
        if (law == 0) {
            elastic58(1);
            vprop(15) = 1e-5;  // alpha_T
            vprop(16) = 1e-4;  // k_xi
            vprop(17) = 0.002; // eps_inf
            vprop(18) = 0.0;   // chi_d
            vprop(19) = 500.0; // k_d
            visela.dt = 50.0;
            for (int32_t n = 0; n < 4; ++n) {
                vdle(m + 2 * n + 1) = 8.0;
                vdle(m + 2 * n + 2) = 0.9;
                vdle(2 * m + 2 * n + 2) = 0.6;
            }
        } else {
            model59(2.0, 1500.0);
        }
        const double h[3][3] = {{6e-4, 2e-4, 0}, {-1e-4, -4e-4, 0}, {0, 0, 0}};
        displacements(affine(h, false));
        const FArray<double> start = vlong;
        ElementCall c = call(245);
        ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
        // The law at each point, from the same start state.
        std::vector<std::array<double, 3>> law_sig;
        for (int32_t g = 1; g <= npg; ++g) {
            FArray<double> v = start, f(4), d(9), s(3);
            f(1) = 1 + h[0][0];
            f(2) = h[1][0];
            f(3) = h[0][1];
            f(4) = 1 + h[1][1];
            s.fill(0.0);
            stp2mccb(d.view(), s.view(), g, f.view(), law == 0 ? 8.0 : 0.0, law == 0 ? 0.9 : 0.0,
                     law == 0 ? 0.6 : 0.0, 0.0, vprop.view(), v.view(), 3, kprop(1), kprop(3));
            law_sig.push_back({s(1), s(2), s(3)});
            EXPECT_GT(std::fabs(s(1)), 0.1);
        }
        for (int32_t g = 0; g < npg; ++g)
            for (int32_t j = 1; j <= 30; ++j) vlong(60 * g + j) = vlong(60 * g + 30 + j);
        if (law == 0) {
            EXPECT_GT(vlong(3), 0.0); // damaged
        }
        c = call(745);
        ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
        for (int32_t n = 1; n <= 4; ++n)
            for (int32_t i = 1; i <= 3; ++i)
                EXPECT_NEAR(node_value(vpts, 2, n, i), law_sig[0][static_cast<std::size_t>(i - 1)], 1e-10 * kE * 1e-3)
                    << n << " " << i;
    }
}

// A plane-stress group leaves K and R as they were; a 3D element with a
// local frame ends the run at once after its matrix.
TEST_F(MccbElement, PlaneStressIsLeftAloneAndA3DFrameStops) {
    element(ElCase{"MBQ4", 4, 2, 3, 1});
    vke.fill(7.0);
    vfe.fill(7.0);
    ElementCall c = call(245);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    for (int32_t i = 1; i <= 64; ++i) EXPECT_EQ(vke(i), 7.0);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(vfe(i), 7.0);
    element(ElCase{"MTH8", 8, 3, 1, 1});
    c = call(545);
    c.nrep = 1;
    krep(1) = 2;
    EXPECT_EQ(exit_status_of([&] { libele(c); }), 1);
    EXPECT_NE(vke(1), 0.0); // the matrix was built first
}

// The extrapolators multiply each of the four components by the matrix.
TEST(MccbExtrapolators, MultiplyEachComponent) {
    FArray<double> b4(16), b8(64), sp(32), sn(32);
    for (int32_t i = 1; i <= 16; ++i) b4(i) = 0.1 * i;
    for (int32_t i = 1; i <= 64; ++i) b8(i) = 0.01 * i - 0.2;
    for (int32_t i = 1; i <= 32; ++i) sp(i) = std::sin(1.0 * i);
    for (int32_t points : {4, 8}) {
        sn.fill(0.0);
        if (points == 4)
            sortq44(sp.view(), sn.view(), b4.view());
        else
            sortq88(sp.view(), sn.view(), b8.view());
        const FArray<double> &b = points == 4 ? b4 : b8;
        for (int32_t i = 1; i <= points; ++i)
            for (int32_t c = 1; c <= 4; ++c) {
                double s = 0.0;
                for (int32_t g = 1; g <= points; ++g) s += b(i + points * (g - 1)) * sp(4 * (g - 1) + c);
                EXPECT_NEAR(sn(4 * (i - 1) + c), s, 1e-14) << points << " " << i << " " << c;
            }
    }
}

} // namespace
} // namespace voran
