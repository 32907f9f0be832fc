// Element routines of the reinforced-soil families 431 to 434 against known
// answers, with homogeneous inclusions (IGEOM 1), elastic behaviours (ICOMP
// 1, ICINT 1) and IMET 1, so that one reinforcement matrix and one
// interaction matrix serve every point:
//   - unit square KBQ4: the forces K U of a uniform stretch of the soil and
//     the reinforcement, and of a uniform slip (plane strain, plane stress,
//     axisymmetry with the inclusions along z);
//   - unit cube KTH8 with vertical inclusions stretched along z;
//   - KLB2 of length 2: cI (L/6)[2 1; 1 2] (x) v v^T, v = (e, -1);
//   - the component order of the equation numbers, the integration set-up,
//     the body forces, the point stresses and the refused option codes.
#include "families/consolidation/reinforced_soil_groups.hpp"
#include "fe/family_routines.hpp"

#include "laws/classical/classical.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kPi = 3.141592653589793;
constexpr double kE = 1000.0, kNu = 0.25, kFv = 0.01, kEr = 2.0e5, kCi = 30.0, kStrain = 1e-3;

class MultiphaseElements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    MultiphaseElements() : ElementWork(27, 108) {}
    ElementCall c;
    int32_t ndim = 2, nno = 0, ndle = 0;

    // The group's reals: NM 3 (density 0, E, nu), the geometry block
    // (IGEOM 1 and its values), ICOMP 1 (area 1, kEr), ICINT 1 (cI).
    void group(int32_t inat, const std::vector<double> &geometry, double ci = kCi, double thickness = 1.0) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = inat;
        vprop.fill(0.0);
        std::vector<double> slots{3, double(geometry.size()), 3, 0.0, kE, kNu};
        slots.insert(slots.end(), geometry.begin(), geometry.end());
        slots.insert(slots.end(), {1.0, 1.0, kEr, 1.0, ci});
        for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
        vprop(elem.ncm + 4) = thickness;
    }

    // The element of `type` on the unit square or cube moved by x0 along x,
    // its integration data set up.
    void element(const std::string &type, int32_t nnode, int32_t dim, double x0 = 0.0) {
        ndim = dim;
        nno = nnode;
        ndle = (dim + 1) * nnode;
        codl.ndim = dim;
        unit_element(type, nno, dim, x0);
        asse.nsym = 1;
        plas.imet = 1;
        modex.keyword = "LINE";
        c = element_call(1, nno, ndle, type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        rgdt.icod = icod;
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
        if (c.type.compare(0, 2, "KL") == 0 || c.type.compare(0, 2, "KS") == 0)
            elm43p(c);
        else
            elm43x(c);
    }
    double x(int32_t n, int32_t d) const { return vcore(ndim * (n - 1) + d); }
    // K U by option 6 for the DOF values u(node, component), node order in;
    // the element vector comes back in component order.
    template <class F> void k_times(F u) {
        for (int32_t n = 1; n <= nno; ++n)
            for (int32_t k = 1; k <= ndim + 1; ++k) vdle((n - 1) * (ndim + 1) + k) = u(n, k);
        run(6);
    }
    double force(int32_t n, int32_t k) const { return vfe((k - 1) * nno + n); }
};

double plane_strain_modulus() { return kE * (1.0 - kNu) / ((1.0 + kNu) * (1.0 - 2.0 * kNu)); }
double plane_strain_lambda() { return kE * kNu / ((1.0 + kNu) * (1.0 - 2.0 * kNu)); }
// Half a face's share: a node of the face x = 1 gets +1/2, of x = 0 -1/2.
double face_share(double coordinate) { return coordinate > 0.5 ? 0.5 : -0.5; }

TEST_F(MultiphaseElements, StretchOfSoilAndReinforcementGivesTheirStressesAndNoInteraction) {
    group(1, {1.0, kFv, 0.0});
    element("KBQ4", 4, 2);
    k_times([&](int32_t n, int32_t k) { return k == 2 ? 0.0 : kStrain * x(n, 1); });
    const double sxx = plane_strain_modulus() * kStrain, syy = plane_strain_lambda() * kStrain;
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_NEAR(force(n, 1), sxx * face_share(x(n, 1)), 1e-9) << n;
        EXPECT_NEAR(force(n, 2), syy * face_share(x(n, 2)), 1e-9) << n;
        EXPECT_NEAR(force(n, 3), kFv * kEr * kStrain * face_share(x(n, 1)), 1e-9) << n;
    }
    // The equation numbers come back in component order: all x, all y,
    // then the reinforcement DOFs.
    for (int32_t n = 1; n <= 4; ++n)
        for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(kloce((k - 1) * 4 + n), (n - 1) * 3 + k);
}

// The matrix phase of a toolbox group (elastic law 0) under DUVU, whose
// group path takes the toolbox's matrices: the stretch of the model-1 group.
TEST_F(MultiphaseElements, ToolboxMatrixPhaseGivesTheStretchOfTheElasticGroup) {
    testing::GroupWork g(2);
    g.kprop.fill(0);
    codl.ndim = 2;
    esexe.mexe = 0;
    g.two_elements(1, "KBQ4    ");
    tvplas = Tvplas{};
    if431 = If431{31, 77};
    data("10000 1\nELAS 0 1000. 0.25\n1 0.01 0.\n1 1. 2e5\n1 30.\nNEXT\n");
    GroupReaderCall rc = g.reader_call(1);
    ASSERT_EQ(exit_status_of([&] { prl43x(rc); }), -1) << screen() << listing();
    ASSERT_EQ(g.kprop(1), 10000);
    kprop.fill(0);
    vprop.fill(0.0);
    for (int32_t k = 1; k <= 50; ++k) kprop(k) = g.kprop(k);
    for (int32_t k = 1; k <= 700; ++k) vprop(k) = g.vprop(k);
    element("KBQ4", 4, 2);
    modex.keyword = "DUVU";
    ASSERT_EQ(exit_status_of([&] { k_times([&](int32_t n, int32_t k) { return k == 2 ? 0.0 : kStrain * x(n, 1); }); }), -1)
        << screen();
    const double sxx = plane_strain_modulus() * kStrain, syy = plane_strain_lambda() * kStrain;
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_NEAR(force(n, 1), sxx * face_share(x(n, 1)), 1e-9) << n;
        EXPECT_NEAR(force(n, 2), syy * face_share(x(n, 2)), 1e-9) << n;
        EXPECT_NEAR(force(n, 3), kFv * kEr * kStrain * face_share(x(n, 1)), 1e-9) << n;
    }
}

// The matrix phase of a von Mises toolbox group under the tangent method
// (IMET 2, option 21): the toolbox's matrices of the points, taken as the
// element takes them (the law's reals from word 4 of the group, the
// thickness area from NCM + 4, the element's state), are at a point past the
// surface with its plastic indicator set the elastic matrix less f P,
// P = 2G m m^T with m the unit deviator n of the point's reference stress in
// the element layout (engineering shear columns), f = 1.05^-3 (single
// precision) since det(D - f P) = (1 - f) det D for a deviator with no
// out-of-plane part; an elastic point keeps D.  (The whole element under
// IMET 2 also needs the reinforcement directions of calrn2, still a
// placeholder.)
TEST_F(MultiphaseElements, ToolboxTangentUnderImet2IsTheElasticMatrixLessTheScaledCorrection) {
    struct Case {
        const char *type, *data;
        int32_t nnode, dim, elastic_point;
    };
    const Case cases[] = {
        {"KBQ4", "10000 1\nELAS 0 1000. 0.25\nCRT 2 1.\n1 0.01 0.\n1 1. 2e5\n1 30.\nNEXT\n", 4, 2, 2},
        {"KTH8", "10000\nELAS 0 1000. 0.25\nCRT 2 1.\n1 0.01 0. 90.\n1 1. 2e5\n1 30.\nNEXT\n", 8, 3, 3},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.type);
        testing::GroupWork g(2);
        g.kprop.fill(0);
        g.vprop.fill(0.0);
        codl.ndim = t.dim;
        esexe.mexe = 0;
        g.two_elements(1, std::string(t.type) + "    ");
        tvplas = Tvplas{};
        if431 = If431{31, 77};
        data(t.data);
        GroupReaderCall rc = g.reader_call(1);
        ASSERT_EQ(exit_status_of([&] { prl43x(rc); }), -1) << screen() << listing();
        ASSERT_EQ(g.kprop(1), 10000);
        kprop.fill(0);
        vprop.fill(0.0);
        for (int32_t k = 1; k <= 50; ++k) kprop(k) = g.kprop(k);
        for (int32_t k = 1; k <= 700; ++k) vprop(k) = g.vprop(k);
        kprop(elem.ncg - 2) = 1;
        const FView<double> law = vprop.view().at(4), area = vprop.view().at(elem.ncm + 4);
        inikbo(kprop.view(), law, t.dim);
        element(t.type, t.nnode, t.dim);
        modex.keyword = "DUVU";
        ASSERT_TRUE(toolbox_element_path(kprop.view(), "ELM43X"));
        const int32_t ncs = 2 * t.dim, npg = c.npi;
        cont.nsig = ncs * npg;
        plas.npg = pint.npg_max = npg;
        plas.imet = 2;
        vlong.fill(0.0);
        // The reference stress: a deviator with no zz part (and in 3D a shear
        // out of the plane), far past the surface of k = 1.
        Tensor s;
        s(1, 1) = 60.0;
        s(2, 2) = -60.0;
        s(1, 2) = s(2, 1) = 30.0;
        if (t.dim == 3) s(2, 3) = s(3, 2) = 20.0;
        for (int32_t p = 1; p <= npg; ++p) {
            Tensor sp = s;
            rvcone((p - 1) * ncs, vlong.view(), sp, t.dim, 2);
            std::array<double, 99> v{};
            v[0] = p == t.elastic_point ? 0.0 : 1.0;
            int32_t ioff = 0;
            var000(kprop.view(), FView<double>(), vlong.view(), p, FView<double>(v.data(), 99), 5, 0, ioff, 1);
        }
        std::vector<double> d(2200, 9.0), ds(2200, 9.0), fn(27 * 27, 0.0);
        int32_t nds = -1;
        ed0102(area, law, vcore.view(), FView<double>(fn.data(), int64_t(fn.size())), kprop.view(), vlong.view(), 0,
               FView<double>(d.data(), 2200), FView<double>(ds.data(), 2200), nds, t.nnode, npg, 21, 2);
        // The element layout: 2D rows 11, 22, 12 by columns 11, 22, 12, 33;
        // 3D 11, 22, 33, 12, 23, 13 both ways.
        const int32_t rows = t.dim == 2 ? 3 : 6, cols = t.dim == 2 ? 4 : 6;
        ASSERT_EQ(nds, rows * cols);
        const std::vector<std::pair<int32_t, int32_t>> at =
            t.dim == 2 ? std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {1, 2}, {3, 3}}
                       : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}, {1, 3}};
        double norm2 = 0.0;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) norm2 += s(i, j) * s(i, j);
        const double g2 = 2.0 * kE / (2.0 * (1.0 + kNu)), lambda = plane_strain_lambda();
        const double f = std::pow(1.0499999523162842, -3.0);
        for (int32_t p = 1; p <= npg; ++p)
            for (int32_t j = 0; j < cols; ++j)
                for (int32_t i = 0; i < rows; ++i) {
                    const auto [ri, rj] = at[std::size_t(i)];
                    const auto [ci, cj] = at[std::size_t(j)];
                    const bool normal_r = ri == rj, normal_c = ci == cj;
                    double elastic = 0.0;
                    if (normal_r && normal_c) elastic = lambda + (ri == ci ? g2 : 0.0);
                    if (!normal_r && i == j) elastic = g2 / 2;
                    const double correction =
                        p == t.elastic_point ? 0.0 : g2 * s(ri, rj) * s(ci, cj) / norm2;
                    EXPECT_NEAR(d[std::size_t((p - 1) * rows * cols + i + rows * j)], elastic - f * correction,
                                1e-12 * kE)
                        << "point " << p << " row " << i + 1 << " column " << j + 1;
                }
    }
}

TEST_F(MultiphaseElements, UniformSlipLoadsEveryNodeWithAQuarterOfTheInteraction) {
    // Packed (symmetric assembly) and full matrices give the same product.
    for (int32_t nsym : {0, 1}) {
        group(1, {1.0, kFv, 0.0});
        element("KBQ4", 4, 2);
        asse.nsym = nsym;
        const double delta = 0.02;
        k_times([&](int32_t, int32_t k) { return k == 3 ? delta : 0.0; });
        for (int32_t n = 1; n <= 4; ++n) {
            EXPECT_NEAR(force(n, 1), -kCi * delta / 4.0, 1e-12) << n << " " << nsym;
            EXPECT_NEAR(force(n, 2), 0.0, 1e-12) << n << " " << nsym;
            EXPECT_NEAR(force(n, 3), kCi * delta / 4.0, 1e-12) << n << " " << nsym;
        }
    }
}

// In plane stress every part of the stiffness is that of the thickness.
TEST_F(MultiphaseElements, PlaneStressThicknessScalesEveryPart) {
    const auto forces = [&](double thickness) {
        group(3, {1.0, kFv, 30.0}, kCi, thickness);
        element("KBQ4", 4, 2);
        k_times([&](int32_t n, int32_t k) { return 1e-3 * (k + 2.0 * n + x(n, 1) * x(n, 2)); });
        std::vector<double> f;
        for (int32_t i = 1; i <= ndle; ++i) f.push_back(vfe(i));
        return f;
    };
    const std::vector<double> one = forces(1.0), two = forces(2.0);
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_NEAR(two[i], 2.0 * one[i], 1e-12 * (1.0 + std::abs(one[i])));
    double largest = 0.0;
    for (double v : one) largest = std::max(largest, std::abs(v));
    EXPECT_GT(largest, 1e-6);
}

// Axisymmetry: the inclusions run along z whatever the angle given; with no
// interaction the reinforcement forces of r = eps z on the ring r in [1, 2]
// are +-c eps times the integrals of 2 pi r N over the faces z = 1 and 0:
// 4 pi / 3 at the inner nodes, 5 pi / 3 at the outer ones.
TEST_F(MultiphaseElements, AxisymmetricInclusionsRunAlongZ) {
    group(2, {1.0, kFv}, 0.0);
    element("KBQ4", 4, 2, 1.0);
    k_times([&](int32_t n, int32_t k) { return k == 3 ? kStrain * x(n, 2) : 0.0; });
    for (int32_t n = 1; n <= 4; ++n) {
        const double ring = x(n, 1) < 1.5 ? 4.0 * kPi / 3.0 : 5.0 * kPi / 3.0;
        EXPECT_NEAR(force(n, 3), kFv * kEr * kStrain * ring * 2.0 * face_share(x(n, 2)), 1e-9) << n;
    }
}

// Vertical inclusions in a unit cube stretched along z with the soil: the
// reinforcement forces are +-FV E eps / 4 on the top and bottom nodes, the
// soil's z forces +-(lambda + 2 mu) eps / 4.
TEST_F(MultiphaseElements, VerticalInclusionsOfACube) {
    group(4, {1.0, kFv, 0.0, 90.0});
    element("KTH8", 8, 3);
    k_times([&](int32_t n, int32_t k) { return k == 3 || k == 4 ? kStrain * x(n, 3) : 0.0; });
    for (int32_t n = 1; n <= 8; ++n) {
        const double side = face_share(x(n, 3)) / 2.0;
        EXPECT_NEAR(force(n, 4), kFv * kEr * kStrain * side, 1e-9) << n;
        EXPECT_NEAR(force(n, 3), plane_strain_modulus() * kStrain * side, 1e-9) << n;
    }
}

TEST_F(MultiphaseElements, LineElementOfLengthTwo) {
    kprop.fill(0);
    kprop(2) = 1;
    vprop.fill(0.0);
    const double angle = 30.0;
    const std::vector<double> slots{0, 3, 0, 1.0, 0.0, angle, 1.0, kCi};
    for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
    codl.ndim = ndim = 2;
    nno = 2;
    ndle = 6;
    nodes(1) = 1;
    nodes(2) = 2;
    vcore(1) = 0.0;
    vcore(2) = 0.0;
    vcore(3) = 2.0;
    vcore(4) = 0.0;
    asse.nsym = 1;
    plas.imet = 1;
    c = element_call(1, 2, 0, "KLB2");
    run(1);
    EXPECT_EQ(c.npi, 2);
    EXPECT_EQ(c.idle, 6);
    run(2);
    const double v[3] = {std::cos(angle * kPi / 180.0), std::sin(angle * kPi / 180.0), -1.0};
    const double m[2][2] = {{2.0 / 3.0, 1.0 / 3.0}, {1.0 / 3.0, 2.0 / 3.0}};
    for (int32_t cj = 1; cj <= 3; ++cj)
        for (int32_t j = 1; j <= 2; ++j)
            for (int32_t ci = 1; ci <= 3; ++ci)
                for (int32_t i = 1; i <= 2; ++i)
                    EXPECT_NEAR(vke((ci - 1) * 2 + i + ((cj - 1) * 2 + j - 1) * 6),
                                kCi * m[i - 1][j - 1] * v[ci - 1] * v[cj - 1], 1e-12);
    for (int32_t n = 1; n <= 2; ++n)
        for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(kloce((k - 1) * 2 + n), (n - 1) * 3 + k);
}

// The line elements take the reduced rule of KLB3 under 11, and leave the
// options they do not answer without touching the element arrays.
TEST_F(MultiphaseElements, LineElementRulesAndIgnoredOptions) {
    kprop.fill(0);
    kprop(2) = 1;
    vprop.fill(0.0);
    const std::vector<double> slots{0, 3, 0, 1.0, 0.0, 0.0, 1.0, kCi};
    for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
    codl.ndim = ndim = 2;
    nno = 3;
    ndle = 9;
    for (int32_t k = 1; k <= 6; ++k) vcore(k) = k;
    c = element_call(1, 3, 0, "KLB3");
    run(1);
    EXPECT_EQ(c.npi, 3);
    run(11);
    EXPECT_EQ(c.npi, 2);
    for (int32_t icod : {7, 8, 9}) {
        for (int32_t i = 1; i <= 9; ++i) vfe(i) = 5.0;
        c.idle = 0;
        run(icod);
        EXPECT_EQ(c.idle, 9);
        for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vfe(i), 5.0) << icod;
    }
}

TEST_F(MultiphaseElements, ReducedRuleRequestGivesTheFullRule) {
    group(1, {1.0, kFv, 0.0});
    element("KBQ8", 8, 2);
    const int32_t full = c.npi;
    std::vector<double> block;
    for (int32_t i = 1; i <= 400; ++i) block.push_back(vint(i));
    nolint.icod = 7;
    run(11);
    EXPECT_EQ(c.npi, full);
    EXPECT_EQ(full, 9);
    EXPECT_EQ(nolint.icod, 7);
    for (int32_t i = 1; i <= 400; ++i) EXPECT_EQ(vint(i), block[std::size_t(i - 1)]) << i;
}

TEST_F(MultiphaseElements, BodyForcesLeaveTheReinforcementUnloaded) {
    group(1, {1.0, kFv, 0.0});
    element("KBQ4", 4, 2);
    vlong(1) = 0.0;
    vlong(2) = -20.0;
    for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 99.0;
    run(8);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_NEAR(vfe((n - 1) * 3 + 1), 0.0, 1e-12);
        EXPECT_NEAR(vfe((n - 1) * 3 + 2), -5.0, 1e-12);
        EXPECT_EQ(vfe((n - 1) * 3 + 3), 0.0);
    }
}

// The point stresses are those of the matrix displacements alone; the width
// of the element tables is left to the groups.
TEST_F(MultiphaseElements, PointStressesOfTheMatrixDisplacements) {
    group(1, {1.0, kFv, 0.0});
    element("KBQ4", 4, 2);
    pint.npg_max = 4;
    cont.nsig = 64;
    for (int32_t n = 1; n <= 4; ++n) {
        vdle((n - 1) * 3 + 1) = kStrain * x(n, 1);
        vdle((n - 1) * 3 + 2) = 0.0;
        vdle((n - 1) * 3 + 3) = 123.0;
    }
    for (int32_t i = 1; i <= 16; ++i) vpts(i) = 7.0;
    run(71);
    EXPECT_EQ(cont.nsig, 64);
    for (int32_t i = 1; i <= 16; ++i) EXPECT_EQ(vlong(i), 7.0);
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_NEAR(vpts((p - 1) * 4 + 1), plane_strain_modulus() * kStrain, 1e-9) << p;
        EXPECT_NEAR(vpts((p - 1) * 4 + 2), plane_strain_lambda() * kStrain, 1e-9) << p;
        EXPECT_NEAR(vpts((p - 1) * 4 + 3), 0.0, 1e-9) << p;
    }
}

// The internal forces run the matrix law, then the reinforcement law with
// its local values: at rest the element is in balance.
TEST_F(MultiphaseElements, InternalForcesReachTheReinforcementLaw) {
    group(1, {1.0, kFv, 0.0});
    element("KBQ4", 4, 2);
    pint.npg_max = plas.npg = 4;
    cont.nsig = 16;
    tvplas.nvar = 10;
    pinl.value = 100;
    for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 99.0;
    EXPECT_EQ(exit_status_of([&] { run(51); }), -1) << screen();
    for (int32_t i = 1; i <= ndle; ++i) EXPECT_EQ(vfe(i), 0.0) << i;
}

// The point matrices lose three orders of magnitude while the point yields
// or is broken: the interaction under IMET 2 by variable 6 (3, 4, 5), under
// IMET 1 by variable 5 (3, 4, 5); the reinforcement under IMET 2 by
// variable 6 (1, 2, 4, 5), under IMET 1 by variable 5 (1, 2, 5).
TEST(ReinforcedSoilPointMatrices, CoefficientsOfYieldedPoints) {
    struct Row {
        int32_t imet, v5, v6;
        bool interaction, reinforcement;
    };
    const Row rows[] = {{2, 0, 3, true, false}, {2, 0, 1, false, true}, {2, 0, 5, true, true},
                        {2, 5, 0, false, false}, {1, 5, 0, true, true}, {1, 4, 0, true, false},
                        {1, 1, 0, false, true}, {1, 0, 4, false, false}, {3, 5, 5, false, false}};
    for (const Row &r : rows) {
        plas.imet = r.imet;
        std::vector<double> t(16), blocks(16);
        double ci = 30.0, cr = 2000.0;
        mti43x(FView<double>(t.data(), 16), 30.0, 0.0, ci, 2, r.v6, r.v5);
        mtr43x(FView<double>(blocks.data(), 16), 30.0, 0.0, cr, 1, r.v5, r.v6);
        EXPECT_DOUBLE_EQ(ci, r.interaction ? 0.03 : 30.0) << r.imet << " " << r.v5 << " " << r.v6;
        EXPECT_DOUBLE_EQ(cr, r.reinforcement ? 2.0 : 2000.0) << r.imet << " " << r.v5 << " " << r.v6;
        // T = c v v^T with v = (cos 30, sin 30, -1); the reinforcement block
        // of the x displacement c e e^T.
        const double e[3] = {std::cos(kPi / 6.0), std::sin(kPi / 6.0), -1.0};
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(t[std::size_t(i + 3 * j)], ci * e[i] * e[j], 1e-12);
        for (int32_t j = 0; j < 2; ++j)
            for (int32_t i = 0; i < 2; ++i) EXPECT_NEAR(blocks[std::size_t(i + 2 * j)], cr * e[i] * e[j], 1e-9);
    }
}

struct RefusedCode {
    int32_t icod;
};

class RefusedCodes : public MultiphaseElements, public ::testing::WithParamInterface<RefusedCode> {};

TEST_P(RefusedCodes, StopNamingTheCode) {
    group(1, {1.0, kFv, 0.0});
    element("KBQ4", 4, 2);
    EXPECT_EQ(exit_status_of([&] { run(GetParam().icod); }), 1);
    const std::string text = "VALEUR DE ICOD NON PREVUE (ELM43x): " + std::to_string(GetParam().icod);
    EXPECT_NE(screen().find(text), std::string::npos) << screen();
    EXPECT_NE(listing().find(text), std::string::npos) << listing();
}

INSTANTIATE_TEST_SUITE_P(MultiphaseElements, RefusedCodes,
                         ::testing::Values(RefusedCode{3}, RefusedCode{12}, RefusedCode{24}));

TEST_F(MultiphaseElements, OptionSevenStops) {
    group(1, {1.0, kFv, 0.0});
    element("KBQ4", 4, 2);
    EXPECT_EQ(exit_status_of([&] { run(7); }), 1);
}

} // namespace
} // namespace voran
