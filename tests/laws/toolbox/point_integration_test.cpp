// The toolbox's update of a point for DUVU: the mechanism sets the reader
// takes, then one element (MTH8 unit cube, MBQ4) driven on homogeneous
// strain paths through the element passes 74 and 75, its state kept as
// DUVU keeps it, against the classical models 10 and 11 and closed forms
// (hardening von Mises in shear, Cam-Clay in isotropic and isochoric
// compression), the returns' edge cases, and the plastic correction of the
// elastoplastic tangent against the derivative of the return.
#include "fe/family_routines.hpp"
#include "families/solids/duvu_element.hpp"
#include "families/solids/solids.hpp"
#include "laws/damage/damage_laws.hpp"
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/plasticity.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "laws/toolbox/yield_functions.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

Tensor diag(double a, double b, double c) {
    Tensor t;
    t(1, 1) = a;
    t(2, 2) = b;
    t(3, 3) = c;
    return t;
}

struct Shape {
    const char *type;
    int32_t ndim, nnel, inat;
};
const Shape kCube{"MTH8", 3, 8, 0};
const Shape kAxisymmetric{"MBQ4", 2, 4, 2};
const Shape kPlaneStress{"MBQ4", 2, 4, 3};

// The stresses and plastic strain of point 1 after each step.
struct Record {
    std::vector<Tensor> stress, strain;
};

class ToolboxPoint : public testing::ModelSandbox {
  protected:
    testing::GroupWork g{2};
    testing::ElementWork w{27, 81};
    ElementCall c;
    Shape shape = kCube;
    int32_t ncs = 6;

    void SetUp() override {
        ModelSandbox::SetUp();
        tvplas = Tvplas{};
        if431 = If431{};
        cock = Cock{};
        plas = Plas{};
        fsec = Fsec{};
        dynir = Dynir{};
        iterlo = Iterlo{};
        iterlo.tol = 0.01;
        modex.keyword = "DUVU";
    }

    // The element of shape s: its integration data and the records of a
    // DUVU pass; the group's properties already in w.
    void element(const Shape &s, int32_t nvar) {
        shape = s;
        ncs = s.ndim == 2 ? 4 : 6;
        codl.ndim = s.ndim;
        w.unit_element(s.type, s.nnel, s.ndim);
        for (int32_t k = 1; k <= s.ndim * s.nnel; ++k) w.kloce(k) = k;
        asse.nsym = 1;
        asse.ndle = s.ndim * s.nnel;
        c = w.element_call(1, s.nnel, s.ndim * s.nnel, s.type);
        run(1);
        cont.nsig = ncs * c.npi;
        plas.npg = pint.npg_max = c.npi;
        pinl.value = 2 * cont.nsig + nvar * c.npi;
        bfgs.iter = bfgs.incr = 0;
        w.vpts.fill(0.0);
        w.vlong.fill(0.0);
        w.vdle.fill(0.0);
    }

    // A toolbox group of shape s read from its keyword lines.
    void toolbox(const Shape &s, const std::string &blocks, int32_t imet) {
        codl.ndim = s.ndim;
        elem.ngrpe = 1;
        g.kprop.fill(0);
        g.vprop.fill(0.0);
        g.two_elements(1, std::string(s.type) + std::string(8 - std::string(s.type).size(), ' '));
        esexe.mexe = 0;
        data((s.ndim == 2 ? "10000 " + std::to_string(s.inat) + (s.inat == 3 ? " 1.\n" : "\n") : std::string("10000\n")) +
             blocks + "NEXT\n");
        GroupReaderCall rc = g.reader_call(1);
        if (s.ndim == 2)
            prel01(rc);
        else
            prel02(rc);
        inikbo(g.kprop.view(), g.vprop.view(), s.ndim);
        for (int32_t k = 1; k <= 50; ++k) w.kprop(k) = g.kprop(k);
        for (int32_t k = 1; k <= 700; ++k) w.vprop(k) = g.vprop(k);
        plas.imet = imet;
        element(s, tvplas.nvar);
    }

    // A classical group of model imod with E, nu and its parameters.
    void classical(const Shape &s, int32_t imod, double e, double nu, std::vector<double> p, int32_t imet) {
        w.kprop.fill(0);
        w.kprop(1) = imod;
        w.kprop(2) = s.inat;
        w.vprop.fill(0.0);
        w.vprop(2) = e;
        w.vprop(3) = nu;
        for (std::size_t k = 0; k < p.size(); ++k) w.vprop(4 + int64_t(k)) = p[k];
        plas.imet = imet;
        plas.niter = 10;
        element(s, 4);
    }

    void run(int32_t icod) {
        c.icod = icod;
        if (codl.ndim == 2)
            elem01(c);
        else
            elem02(c);
    }

    // vdle := the displacements u_i = sum_j e_ij x_j of the strain e.
    void displacements(const Tensor &e) {
        for (int32_t k = 1; k <= c.inel; ++k)
            for (int32_t i = 1; i <= shape.ndim; ++i) {
                double u = 0.0;
                for (int32_t j = 1; j <= shape.ndim; ++j) u += e(i, j) * w.vcore(shape.ndim * (k - 1) + j);
                w.vdle(shape.ndim * (k - 1) + i) = u;
            }
    }

    // One increment as DUVU makes it: the start-of-increment pass, then
    // (under IMET <= 100 the start stresses taken from the current ones,
    // as option 71 does) the storing pass of the increment.
    void increment(const Tensor &de) {
        ++bfgs.incr;
        bfgs.iter = 1;
        w.vdle.fill(0.0);
        run(74);
        if (plas.imet <= 100)
            for (int32_t i = 1; i <= cont.nsig; ++i) w.vlong(i) = w.vpts(i);
        displacements(de);
        run(75);
    }

    Tensor stress(int32_t ip = 1) {
        Tensor t;
        rvcone((ip - 1) * ncs, w.vpts.view(), t, shape.ndim, 1);
        return t;
    }
    Tensor plastic(int32_t ip = 1) {
        Tensor t;
        rvcone(cont.nsig + (ip - 1) * ncs, w.vlong.view(), t, shape.ndim, 1);
        return t;
    }
    // Variable k of block isel (sub-index ib) of point ip.
    double variable(int32_t isel, int32_t ib, int32_t k, int32_t ip = 1) {
        std::array<double, 99> v{};
        int32_t ioff = 0;
        var000(w.kprop.view(), FView<double>(), w.vlong.view(), ip, FView<double>(v.data(), 99), isel, ib, ioff, 0);
        return v[static_cast<std::size_t>(k - 1)];
    }

    // The path: legs of (increment, count).
    Record path(const std::vector<std::pair<Tensor, int32_t>> &legs) {
        Record r;
        for (const auto &[de, n] : legs)
            for (int32_t i = 0; i < n; ++i) {
                increment(de);
                r.stress.push_back(stress());
                r.strain.push_back(plastic());
            }
        return r;
    }
};

double norm(const Tensor &t) {
    double s = 0.0;
    for (int32_t k = 1; k <= 9; ++k) s += t(k) * t(k);
    return std::sqrt(s);
}

void expect_same(const Record &a, const Record &b, double rel) {
    ASSERT_EQ(a.stress.size(), b.stress.size());
    for (std::size_t i = 0; i < a.stress.size(); ++i) {
        const double ss = std::max(norm(a.stress[i]), 1e-300), se = std::max(norm(a.strain[i]), 1e-300);
        for (int32_t k = 1; k <= 9; ++k) {
            EXPECT_NEAR(b.stress[i](k), a.stress[i](k), rel * ss) << "step " << i + 1 << " stress " << k;
            EXPECT_NEAR(b.strain[i](k), a.strain[i](k), rel * se + 1e-300) << "step " << i + 1 << " strain " << k;
        }
    }
}

std::array<double, 3> principal(const Tensor &t) {
    std::array<double, 3> v{};
    Tensor d1, d2, d3;
    dersig(t, v, d1, d2, d3, 0);
    return v;
}

// ------------------------------------------------------------ the reader

TEST_F(ToolboxPoint, MechanismSetsThatNoReturnIntegratesAreRefusedWhenRead) {
    struct Case {
        const char *name, *blocks, *text;
    };
    const Case refused[] = {
        {"third mechanism", "CRT 2 10.\nCRT2 6 1.2 50.\nCRT3 2 20.\n", "la valeur lue ( 2) est incorrecte pour le mot cle CRT3"},
        {"second beside H1", "CRT 34 5. 30.\nECR 1 0.5 0.01\nCRT2 2 10.\n", "la valeur lue ( 2) est incorrecte pour le mot cle CRT2"},
        {"pair outside the table", "CRT 2 10.\nCRT2 5 10. 30.\n", "la valeur lue ( 5) est incorrecte pour le mot cle CRT2"},
        {"egg alone", "CRT 19 1.2 50. 10. 0.3\n", "la valeur lue (19) est incorrecte pour le mot cle CRT "},
        {"Vermeer's flow rule alone", "CRT 10 30. 1.\n", "la valeur lue (10) est incorrecte pour le mot cle CRT "},
        {"Mohr-Coulomb with a von Mises flow", "CRT 4 10. 30.\nPOT 2 10.\n", "la valeur lue ( 2) est incorrecte pour le mot cle POT "},
        {"hardening soil with a flow", "CRT 31 10. 30. 5. 0.5 100. 0.9 6E4 2E4\nPOT 32 10. 30. 5.\nECR 1\n",
         "la valeur lue (32) est incorrecte pour le mot cle POT "},
        {"mechanism beside damage", "CRT 2 10.\nENDO 1 1.E-4 1. 0.5\n", "la valeur lue ( 1) est incorrecte pour le mot cle ENDO"},
    };
    for (const Case &t : refused) {
        EXPECT_EQ(exit_status_of([&] { toolbox(kCube, std::string("ELAS 0 1.E5 0.3\n") + t.blocks, 1); }), 1) << t.name;
        EXPECT_NE(screen().find(t.text), std::string::npos) << t.name << "\n" << screen();
    }
    const char *accepted[] = {
        "CRT 4 10. 30.\nPOT 4 10. 10.\n", "CRT 33 10. 30.\nPOT 32 10. 30. 5.\nECR 1 0.01\n", "CRT 2 10.\nCRT2 6 1.2 50.\n",
        "CRT 6 1.2 50.\nECR 1 0.2 0.05 1.\nCRT2 5 10. 30.\n", "CRT 41 5. 0.9 1.2\nECR 1 0.01 35.\n", "ENDO 1 1.E-4 1. 0.5\n",
    };
    for (const char *t : accepted)
        EXPECT_EQ(exit_status_of([&] { toolbox(kCube, std::string("ELAS 0 1.E5 0.3\n") + t, 1); }), -1) << t << screen();
}

// ------------------------------------------------ against the classical models

TEST_F(ToolboxPoint, VonMisesFollowsModel11) {
    const double e = 1e5, nu = 0.3, k = 10.0, s = 4e-5;
    Tensor shear;
    shear(1, 2) = shear(2, 1) = s;
    const std::vector<std::pair<Tensor, int32_t>> legs = {
        {diag(s, 0, -s), 8}, {diag(s, s, -2 * s), 6}, {diag(-2 * s, s, s), 6}, {shear, 6}, {diag(s, s, s), 3}};
    for (const Shape &sh : {kCube, kAxisymmetric})
        for (int32_t imet : {1, 101}) {
            SCOPED_TRACE(std::string(sh.type) + " " + std::to_string(imet));
            classical(sh, 11, e, nu, {k}, imet);
            const Record want = path(legs);
            toolbox(sh, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", imet);
            const Record got = path(legs);
            expect_same(want, got, 1e-9);
            EXPECT_GT(norm(got.strain.back()), 1e-5); // the path yields
        }
}

TEST_F(ToolboxPoint, MohrCoulombFollowsModel10OnTheFaceTheEdgesAndTheApex) {
    const double s = 2e-5;
    // The main face, the edge s2 = s3 of a compression, the edge s1 = s2 of
    // an extension, then volumetric tension up to the apex.
    const std::vector<std::pair<Tensor, int32_t>> legs = {
        {diag(s, 0, -s), 8}, {diag(2 * s, -s, -s), 6}, {diag(0, 3 * s, -s), 10}, {diag(5 * s, 5 * s, 5 * s), 8}};
    for (int32_t imet : {1, 101}) {
        SCOPED_TRACE(imet);
        classical(kCube, 10, 1e5, 0.3, {10.0, 30.0, 10.0}, imet);
        const Record want = path(legs);
        toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 4 10. 30.\nPOT 4 10. 10.\n", imet);
        const Record got = path(legs);
        expect_same(want, got, 1e-9);
        // The legs reach both edges and the apex.
        const auto p2 = principal(got.stress[13]), p3 = principal(got.stress[20]);
        EXPECT_NEAR(p2[1], p2[2], 1e-9 * std::abs(p2[2]));
        EXPECT_NEAR(p3[0], p3[1], 1e-9 * std::abs(p3[0]));
        const double apex = 10.0 / std::tan(30.0 * 0.017453292519943295);
        EXPECT_NEAR(apex, 17.3205, 1e-4);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(got.stress.back()(i, j), i == j ? apex : 0.0, 1e-9 * apex);
    }
}

// ---------------------------------------------------------- closed forms

// Von Mises with linear hardening, k = K0 + P1/3 l, in simple shear:
// tau = (K0 + P1 gamma/3)/(1 + P1/(3G)) past first yield; the radial return
// from the trial stress is exact in one step of any size, so that one, seven
// and five hundred increments to ten times the yield strain all follow it.
TEST_F(ToolboxPoint, HardeningVonMisesInSimpleShear) {
    const double e = 1e5, nu = 0.3, k = 100.0, p1 = 3e4, gm = e / (2 * (1 + nu)), gy = k / gm;
    for (int32_t n : {1, 7, 500}) {
        SCOPED_TRACE(n);
        toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 100.\nECR 1 3.E4\n", 101);
        Tensor de;
        de(1, 2) = de(2, 1) = 10.0 * gy / n / 2.0;
        for (int32_t i = 1; i <= n; ++i) {
            increment(de);
            const double gamma = 10.0 * gy * i / n;
            const double want = gamma <= gy ? gm * gamma : (k + p1 * gamma / 3.0) / (1.0 + p1 / (3.0 * gm));
            EXPECT_NEAR(stress()(1, 2), want, 1e-10 * want) << i;
            // The hardening variable is the yield value of sqrt(J2) reached.
            if (gamma > gy) {
                EXPECT_NEAR(variable(2, 1, 1), want, 1e-10 * want) << i;
            }
        }
        EXPECT_NEAR(stress()(1, 2), 285.71, 0.01);
    }
}

// Modified Cam-Clay: isotropic compression to ev = 0.1 follows
// ev = p/K + (lambda - kappa)/(1 + e0) ln(p/pc0) from zero stress; an
// isochoric path from 100 all round ends on the critical state line.
TEST_F(ToolboxPoint, CamClayIsotropicAndIsochoricCompression) {
    const std::string group = "ELAS 0 1.E4 0.25\nCRT 6 1.2 100.\nECR 1 0.2 0.05 1.\n";
    const double kb = 1e4 / (3 * (1 - 2 * 0.25)), m = 1.2, r = 0.15 / 2.0;
    toolbox(kCube, group, 101);
    for (int32_t i = 0; i < 100; ++i) increment(diag(-1e-3 / 3, -1e-3 / 3, -1e-3 / 3));
    double p = 200.0; // the root by Newton
    for (int32_t it = 0; it < 50; ++it) p -= (p / kb + r * std::log(p / 100.0) - 0.1) / (1.0 / kb + r / p);
    EXPECT_NEAR(p, 236.43, 0.01);
    EXPECT_NEAR(-stress()(1, 1), p, 1e-3 * p);

    toolbox(kCube, group, 101);
    const double e100 = -100.0 / (3.0 * kb);
    increment(diag(e100, e100, e100));
    EXPECT_NEAR(-stress()(1, 1), 100.0, 1e-9);
    for (int32_t i = 0; i < 400; ++i) {
        increment(diag(-0.2 / 400, 0.1 / 400, 0.1 / 400));
        const Tensor t = stress();
        const double pp = -(t(1, 1) + t(2, 2) + t(3, 3)) / 3.0, q = std::abs(t(1, 1) - t(2, 2));
        const double pc = 100.0 * std::exp(-(pp - 100.0) / (kb * r));
        if (i > 0) {
            EXPECT_NEAR(q, m * std::sqrt(pp * (pc - pp)), 0.01 * q) << i;
        }
        if (i == 399) {
            EXPECT_NEAR(pp, 54.74, 0.001 * 54.74);
            EXPECT_NEAR(q / pp, m, 0.01 * m);
        }
    }
}

// Under the tangent method a point integrates each increment's strain from
// its start: one large strain increment on Cam-Clay from the isotropic start
// on the surface ends where the same straight strain path taken in a
// thousand small increments ends (the law along that path), where one
// return over the whole increment lands far off.
TEST_F(ToolboxPoint, CamClayLargeIncrementUnderTheTangentMethodFollowsTheLaw) {
    const std::string group = "ELAS 0 6000. 0.3\nCRT 6 1. 100.\nECR 1 0.2 0.04 1.\n";
    const double e100 = -100.0 / (3.0 * 5000.0);
    const Tensor de = diag(-0.08, 0.02, 0.02);
    const auto end_of = [&](int32_t n) {
        toolbox(kCube, group, 2);
        increment(diag(e100, e100, e100));
        for (int32_t i = 0; i < n; ++i) increment(diag(de(1, 1) / n, de(2, 2) / n, de(3, 3) / n));
        return stress();
    };
    const Tensor fine = end_of(1000), one = end_of(1);
    const double p = -(fine(1, 1) + fine(2, 2) + fine(3, 3)) / 3.0, q = fine(2, 2) - fine(1, 1);
    EXPECT_GT(q, 0.5 * p); // well past first yield
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(one(k), fine(k), 1e-3 * p) << k;
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// ------------------------------------------------------------ the returns

// The isotropic stiffness (6 x 6, engineering shears).
std::array<double, 36> stiffness(double e, double nu, double sign = 1.0) {
    std::array<double, 36> d{};
    metyp1(e, nu, 4, FView<double>(d.data(), 36));
    for (double &v : d) v *= sign;
    return d;
}

double criterion(const Tensor &sig, Mechanisms &m, int32_t k = 1) {
    double f = 0.0;
    Tensor df;
    fns000(sig, m.c(k), m.h(k), m.v(k), f, df, 0, 0, 0, 4, 0);
    return f;
}

class Returns : public ToolboxPoint {
  protected:
    // The blocks and start state of the group's mechanisms at the stress s.
    Mechanisms mechanisms(const Tensor &s) {
        Mechanisms m;
        for (int32_t k = 1; k <= 3; ++k) {
            par000(w.kprop.view(), w.vprop.view(), m.c(k), m.p(k), m.h(k), 2, k);
            if (m.code(k) != 0) inp000(s, Tensor{}, w.vprop.view(), w.kprop.view(), 0, 0, 0, m.v(k), 3, k, 4);
        }
        return m;
    }
};

// A small plastic step from a stress on the surface leaves F of the order
// of the step squared: the state update follows the modulus that the
// multiplier assumed.  s(t) = p0 I + t S is put on the surface first (the
// state started at s(t0)); the trial stress is s + h D S', h of 1e-9 and
// 0.5e-9 of t (times a scale where F0 would be round-off).
TEST_F(Returns, HardeningLawsAgreeWithTheirStateUpdates) {
    struct Case {
        const char *blocks;
        double p0;
        Tensor dir, step;
        double t0 = 0.0, scale = 1.0;
    };
    Tensor dev = diag(1, 0, -1), sh = diag(0.5, -1.0, 0.5);
    dev(1, 2) = dev(2, 1) = 0.3;
    Tensor mix = sh; // turns the deviator: sh alone is normal to it
    for (int32_t k = 1; k <= 9; ++k) mix(k) += dev(k);
    const Case cases[] = {
        {"CRT 2 10.\nECR 1 3.E4\n", 0.0, dev, dev},
        {"CRT 2 10.\nECR 3 20. 0.5\n", 0.0, dev, dev},
        {"CRT 5 10. 30.\nECR 2 0.01 0.5\n", -20.0, dev, dev},
        {"CRT 6 1.2 100.\nECR 1 0.2 0.05 1.\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 6 1.2 100.\nECR 4 0.01 0.02 0.03 5000. 4000. 3000. 2000.\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 6 1.2 100.\nECR 5 0.01 0.02 0.03 5000. 4000. 3000. 2000.\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 27 10. 20.\nECR 1 3000. 20.\n", -10.0, dev, mix},
        {"CRT 2 10.\nECR 2 20. 0.5\n", 0.0, dev, dev},
        {"CRT 5 10. 30.\nECR 3 0.5 0.2 0.01\n", -20.0, dev, dev},
        {"CRT 5 10. 30.\nECR 4 1000. 0.3 0.1 0.001 0.003\n", -20.0, dev, dev},
        {"CRT 6 1.2 100.\nECR 2 0.2 0.05 1. 0.3\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 6 1.2 100.\nECR 3 0.2 0.05 1. 0.3\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 6 1.2 100.\nECR 6 100. 0. 0.2 0.05 1.\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 25 10.\nECR 1 3000. 20.\n", 0.0, dev, mix},
        {"CRT 30 0.05 2.2 50. 10. 0.4\nECR 1 25.\n", -30.0, dev, diag(-1, -1, -2)},
        {"CRT 30 0.05 2.2 50. 10. 0.4\nECR 3 25. 1000. 10.\n", -30.0, dev, diag(-1, -1, -2)},
        {"CRT 34 5. 30.\nPOT 35 25. 1.\nECR 1 0.5 0.01\n", -50.0, dev, mix},
        {"CRT 34 5. 30.\nPOT 35 25. 1.\nECR 3 0.5 0.01\n", -50.0, dev, mix},
        {"CRT 36 5. 30.\nPOT 35 25. 1.\nECR 1 0.5 0.01\n", -50.0, dev, mix},
        {"CRT 41 5. 0.9 1.2\nPOT 37 30. 2. 10.\nECR 1 0.01 35.\n", -50.0, dev, mix},
        {"CRT 5 10. 30.\nECR 1 200.\n", -20.0, dev, dev},
        {"CRT 26 1.1 100. 0.6\nECR 1 0.2 0.05 1. 40.\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 41 5. 0.9 1.2\nPOT 37 30. 2. 10.\nECR 3 0.01 35.\n", -50.0, dev, mix},
        {"CRT 26 1.1 100. 0.6\nECR 1 0.2 0.05 1. 40.\n", -30.0, dev, mix},
        {"CRT 24 0.06 0.5 2.4 5. 0.01 100.\nECR 1 30.\n", -30.0, dev, dev},
        {"CRT 24 0.06 0.5 2.4 5. 0.01 100.\nECR 2 30. 20.\n", -30.0, dev, dev},
        {"CRT 6 1.2 100.\nECR 7 1.5 0.2 0.05 1.\n", -80.0, dev, diag(-1, -1, -2)},
        {"CRT 40 5. 30.\nPOT 35 25. 1.\nECR 3 0.01\n", -50.0, dev, mix, 20.0},
        // The direction tensor turns with the Lode angle of Sl off +-1.
        {"CRT 38 1. 5. 30.\nPOT 39 25. 1. 5. 30.\nECR 3 50. 1. 1.\n", -50.0, dev, mix},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.blocks);
        toolbox(kCube, std::string("ELAS 0 1.E5 0.3\n") + t.blocks, 1);
        auto d = stiffness(1e5, 0.3);
        std::array<double, 36> compliance{};
        mstyp1(1e5, 0.3, FView<double>(compliance.data(), 36));
        const Tensor base = diag(t.p0, t.p0, t.p0);
        // Bisection on t for F(p0 I + t S) = 0.
        double lo = 0.0, hi = 1.0;
        const auto at = [&](double x) {
            Tensor s = base;
            for (int32_t k = 1; k <= 9; ++k) s(k) += x * t.dir(k);
            return s;
        };
        Mechanisms m0 = mechanisms(at(t.t0));
        while (criterion(at(hi), m0) < 0.0) hi *= 2.0;
        for (int32_t i = 0; i < 200; ++i) (criterion(at((lo + hi) / 2), m0) < 0.0 ? lo : hi) = (lo + hi) / 2;
        const Tensor on = at(lo);
        double after[2];
        for (int32_t j = 0; j < 2; ++j) {
            Mechanisms m = m0;
            const double h = (j == 0 ? 1e-9 : 0.5e-9) * t.scale * std::abs(lo);
            Tensor trial = on, e, dsig;
            prod6(dsig, FView<double>(d.data(), 36), t.step);
            for (int32_t k = 1; k <= 9; ++k) trial(k) += h * dsig(k);
            const ReturnPoint pt{0, 0, 0, 4, 0, 1, 75};
            const double f0 = criterion(trial, m);
            if (!(f0 > 0.0)) {
                ADD_FAILURE() << "the trial stress is not outside";
                after[0] = after[1] = 0.0;
                break;
            }
            if (m.code(1) >= 34)
                prj000h(trial, FView<double>(d.data(), 36), FView<double>(compliance.data(), 36), e, Tensor{}, m, pt);
            else
                prj000(trial, FView<double>(d.data(), 36), e, Tensor{}, m, pt);
            after[j] = std::abs(criterion(trial, m)) / f0;
        }
        EXPECT_LT(after[0], 1e-3);
        EXPECT_LT(after[1], 0.6 * after[0] + 1e-10); // F/F0 falls with the step (or is round-off)
    }
}

// H1 on the far side of its surface (a negative multiplier): nothing moves.
TEST_F(Returns, NegativeMultiplierOfTheH1CriteriaLeavesThePointAsItIs) {
    for (int32_t code : {34, 36}) {
        Mechanisms m;
        m.crt[0] = {double(code), 5.0, 30.0};
        m.pot[0] = {35.0, 25.0, 1.0};
        m.ecr[0] = {1.0, 0.5, 0.01};
        m.varh[0][0] = 0.001;
        const Mechanisms before = m;
        // A stiffness of the wrong sign makes N : D G negative.
        auto d = stiffness(1e5, 0.3, -1.0);
        Tensor s = diag(20, -30, -80), e = diag(1e-4, 0, 0);
        const Tensor s0 = s, e0 = e;
        ASSERT_GT(criterion(s, m), 0.0);
        prj000h(s, FView<double>(d.data(), 36), FView<double>(d.data(), 36), e, e0, m, ReturnPoint{0, 0, 0, 4, 0, 1, 75});
        EXPECT_EQ(s.v, s0.v) << code;
        EXPECT_EQ(e.v, e0.v) << code;
        EXPECT_EQ(m.varh, before.varh) << code;
    }
}

// Mohr-Coulomb with friction hardening: the mobilised friction follows the
// plastic volumetric strain of the return.
TEST_F(Returns, FrictionHardeningFollowsThePlasticVolumetricStrain) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 33 10. 30.\nPOT 4 10. 10.\nECR 1 0.002\n", 1);
    Mechanisms m = mechanisms(diag(-10, -10, -10));
    const double s0 = m.varh[0][1], sphi = std::sin(30.0 * 0.017453292519943295);
    auto d = stiffness(1e5, 0.3);
    double previous = s0;
    Tensor e;
    for (int32_t i = 1; i <= 3; ++i) {
        Tensor s = diag(40, -10, -60);
        const Tensor e0 = e;
        prj000(s, FView<double>(d.data(), 36), e, e0, m, ReturnPoint{0, 0, 0, 4, 0, 1, 75});
        const double ev = (e(1, 1) + e(2, 2) + e(3, 3)) - (e0(1, 1) + e0(2, 2) + e0(3, 3));
        EXPECT_GT(ev, 0.0);
        const double total = (e(1, 1) + e(2, 2) + e(3, 3));
        EXPECT_NEAR(m.varh[0][2], total, 1e-15);
        EXPECT_NEAR(m.varh[0][1], m.varh[0][0] + (sphi - m.varh[0][0]) * (1 - std::exp(-total / 0.002)), 1e-14);
        EXPECT_GT(m.varh[0][1], previous);
        previous = m.varh[0][1];
    }
}

// The stress R diag(s1, s2, s3) R' with R a turn of 30 degrees about z.
Tensor turned(double s1, double s2, double s3) {
    const double c = std::cos(0.5235987755982988), s = std::sin(0.5235987755982988);
    Tensor t;
    t(1, 1) = c * c * s1 + s * s * s2;
    t(2, 2) = s * s * s1 + c * c * s2;
    t(1, 2) = t(2, 1) = c * s * (s1 - s2);
    t(3, 3) = s3;
    return t;
}

// Mohr-Coulomb (c = 10, phi = 30 in kPa, times `unit`) and its potential.
Mechanisms mohr_coulomb(int32_t code, double unit, double psi) {
    Mechanisms m;
    if (code == 15)
        m.crt[0] = {15.0, 10.0 * unit, 0.0, 30.0, 0.0};
    else
        m.crt[0] = {4.0, 10.0 * unit, 30.0};
    if (psi >= 0.0) m.pot[0] = {4.0, 10.0 * unit, psi};
    return m;
}

// A trial just outside the face, by a deviator of eps times its size, goes
// back to the face at once, whatever the units (kPa, Pa, GPa) and however
// close it is; one beyond the apex goes to the apex, one beyond an edge to
// the edge.
TEST_F(Returns, MohrCoulombTrialOnTheFaceReturnsToTheFaceInAnyUnits) {
    const double phi = 30.0 * 0.017453292519943295, sphi = std::sin(phi);
    for (double unit : {1.0, 1e3, 1e-6})
        for (int32_t code : {4, 15})
            for (double psi : {-1.0, 10.0, 30.0})
                for (double eps : {1e-13, 1e-11, 1e-9, 1e-6}) {
                    SCOPED_TRACE(::testing::Message() << "unit " << unit << " code " << code << " psi " << psi
                                                    << " eps " << eps);
                    Mechanisms m = mohr_coulomb(code, unit, psi);
                    auto d = stiffness(2e4 * unit, 0.3);
                    // On the face: s3 = -100, s2 = -60, s1 from F = 0.
                    const double c = 10.0 * unit, s3 = -100.0 * unit, s2 = -60.0 * unit;
                    const double s1 = (s3 * (1 - sphi) + 2 * c * std::cos(phi)) / (1 + sphi);
                    const Tensor on = turned(s1, s2, s3);
                    Tensor trial = turned(s1 + eps * 100.0 * unit, s2, s3 - eps * 100.0 * unit);
                    ASSERT_GT(criterion(trial, m), 0.0);
                    Tensor e;
                    Tensor s = trial;
                    prj000(s, FView<double>(d.data(), 36), e, Tensor{}, m, ReturnPoint{0, 0, 0, 4, 0, 1, 75});
                    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(s(k), on(k), 10 * eps * 100.0 * unit + 1e-12 * 100.0 * unit) << k;
                    EXPECT_LT(std::abs(criterion(s, m)), 1e-12 * 100.0 * unit);
                }
    // Beyond the apex a = c / tan phi (and with a plastic volume change a
    // deviator that stays under the cone of the apex), and beyond the edge
    // s2 = s3 of a compression.
    for (double unit : {1.0, 1e3, 1e-6}) {
        SCOPED_TRACE(unit);
        Mechanisms m = mohr_coulomb(4, unit, -1.0);
        auto d = stiffness(2e4 * unit, 0.3);
        const double apex = 10.0 * unit / std::tan(phi);
        Tensor s = turned(30.0 * unit, 25.0 * unit, 20.0 * unit), e;
        prj000(s, FView<double>(d.data(), 36), e, Tensor{}, m, ReturnPoint{0, 0, 0, 4, 0, 1, 75});
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(s(i, j), i == j ? apex : 0.0, 1e-9 * apex) << i << j;
        Mechanisms edge = mohr_coulomb(4, unit, -1.0);
        s = turned(20.0 * unit, -100.0 * unit, -101.0 * unit);
        prj000(s, FView<double>(d.data(), 36), e, Tensor{}, edge, ReturnPoint{0, 0, 0, 4, 0, 1, 75});
        const auto p = principal(s);
        EXPECT_NEAR(p[1], p[2], 1e-9 * std::abs(p[2]));
        EXPECT_LT(std::abs(criterion(s, edge)), 1e-9 * 100.0 * unit);
    }
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// ------------------------------------------------------- the point passes

TEST_F(ToolboxPoint, PlaneStressKeepsTheOutOfPlaneStressAtZero) {
    toolbox(kPlaneStress, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 1);
    Tensor de = diag(2e-4, -1e-4, 0);
    de(1, 2) = de(2, 1) = 1.5e-4;
    for (int32_t i = 0; i < 4; ++i) {
        increment(de);
        EXPECT_EQ(stress()(3, 3), 0.0) << i;
    }
    EXPECT_GT(norm(plastic()), 1e-6);
}

// The pore pressure of an undrained group falls by (KW/n) dev per call.
TEST_F(ToolboxPoint, UndrainedPorePressureFollowsTheVolumetricStrain) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\nNDR\n2.2E6 0.3\n", 1);
    const double a = 2.2e6 / 0.3;
    increment(diag(1e-6, 1e-6, 1e-6)); // elastic
    EXPECT_NEAR(variable(4, 0, 1), -a * 3e-6, 1e-9 * a * 3e-6);
    increment(diag(4e-4, -1e-4, -2e-4)); // plastic
    EXPECT_GT(norm(plastic()), 1e-6);
    EXPECT_NEAR(variable(4, 0, 1), -a * (3e-6 + 1e-4), 1e-9 * a * 1e-4);
}

// Under the tangent method the start-of-increment pass of the first
// iteration clears the plastic indicator, a yielding update sets it.
TEST_F(ToolboxPoint, TangentMethodIndicator) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 2);
    increment(diag(2e-4, 0, -2e-4));
    EXPECT_EQ(variable(5, 0, 1), 1.0);
    ++bfgs.incr;
    run(74);
    EXPECT_EQ(variable(5, 0, 1), 0.0);
    displacements(diag(-1e-4, 0, 1e-4)); // unloading: elastic
    for (int32_t i = 1; i <= cont.nsig; ++i) w.vlong(i) = w.vpts(i);
    run(75);
    EXPECT_EQ(variable(5, 0, 1), 0.0);
}

// A trial on the surface to the rounding of its criterion (shear strain
// k/G (1 + 1e-14)) is elastic: no plastic strain, the indicator stays 0, so
// the points of one state brought exactly to first yield keep one tangent;
// a trial beyond it by more (1 + 1e-9) yields.
TEST_F(ToolboxPoint, TrialOnTheSurfaceToRoundOffIsElastic) {
    const double g = 1e5 / 2.6, k = 10.0;
    for (double over : {1e-14, 1e-9}) {
        SCOPED_TRACE(over);
        toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\nECR 1 3.E4\n", 2);
        Tensor de;
        de(1, 2) = de(2, 1) = k / g * (1 + over) / 2;
        increment(de);
        const bool yields = over > 1e-12;
        EXPECT_EQ(variable(5, 0, 1), yields ? 1.0 : 0.0);
        EXPECT_EQ(norm(plastic()) > 0.0, yields);
        EXPECT_NEAR(stress()(1, 2), k, 1e-8 * k);
    }
}

// Under the methods above 100 only the storing pass (75) moves the plastic
// strain; the other passes return it as the step found it.
TEST_F(ToolboxPoint, MethodsAbove100MoveThePlasticStrainInTheStoringPassOnly) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 101);
    const VintParts v = vint_parts(w.vint.view(), 3, 8, c.npi, false);
    for (int32_t icod : {51, 75}) {
        Tensor sig0, sig, e = diag(1e-5, -1e-5, 0), eps;
        const Tensor e0 = e;
        int32_t flag = 0, incr = 2;
        cmatnl(sig0, sig, e, diag(3e-4, 0, -3e-4), eps, w.vcore.view(), v.vn, w.vprop.view(), w.kprop.view(),
               w.vlong.view(), 1.0, 1, 8, 3, icod == 75 ? 1 : 0, icod, 101, 1, incr, flag);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(e.v == e0.v, icod != 75) << icod;
        double s = 0.0;
        Tensor d;
        deviat(d, sig);
        procon(s, d, d, 1);
        EXPECT_NEAR(std::sqrt(s / 2.0), 10.0, 1e-9) << icod;
    }
    // Nor do the other passes move the hardening state: each iteration of
    // an increment starts from the state the increment found.
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\nECR 1 3.E4\n", 101);
    std::array<double, 99> k0{};
    k0[0] = 10.0;
    int32_t ioff = 0;
    var000(w.kprop.view(), FView<double>(), w.vlong.view(), 1, FView<double>(k0.data(), 99), 2, 1, ioff, 1);
    for (int32_t icod : {51, 51, 75}) {
        Tensor sig0, sig, e, eps;
        int32_t flag = 0, incr = 2;
        cmatnl(sig0, sig, e, diag(3e-4, 0, -3e-4), eps, w.vcore.view(), v.vn, w.vprop.view(), w.kprop.view(),
               w.vlong.view(), 1.0, 1, 8, 3, icod == 75 ? 1 : 0, icod, 101, 1, incr, flag);
        EXPECT_EQ(flag, 1);
        if (icod == 51) {
            EXPECT_EQ(variable(2, 1, 1), 10.0);
        } else {
            EXPECT_GT(variable(2, 1, 1), 10.0);
        }
    }
}

// VUDI starts the mechanisms at its initial time only, whatever a DUVU run
// left in the increment counter.
TEST_F(ToolboxPoint, VudiStartsTheMechanismsAtTheInitialTimeOnly) {
    const auto all_points = [&](const Tensor &s) {
        for (int32_t ip = 1; ip <= c.npi; ++ip) rvcone((ip - 1) * ncs, w.vpts.view(), const_cast<Tensor &>(s), 3, 2);
    };
    toolbox(kCube, "ELAS 0 30000. 0.2\nCRT 6 1.2 50.\nECR 1 0.2 0.04 0.8\n", 1);
    modex.keyword = "VUDI";
    dynir.t0 = dynir.time = 0.0;
    bfgs.incr = 11; // as a DUVU of ten increments leaves it
    all_points(diag(-40, -40, -100));
    run(74);
    EXPECT_NEAR(variable(2, 1, 1), 3600.0 / (1.44 * 60) + 60, 1e-12);
    // A later step at another stress keeps it.
    dynir.time = 1.0;
    all_points(diag(-40, -40, -200));
    run(74);
    EXPECT_NEAR(variable(2, 1, 1), 3600.0 / (1.44 * 60) + 60, 1e-12);

    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 33 10. 30.\nECR 1 0.002\n", 1);
    modex.keyword = "VUDI";
    dynir.time = 0.0;
    bfgs.incr = 0;
    all_points(diag(-10, -10, -10));
    run(74);
    EXPECT_EQ(bfgs.incr, 1);
    // A state moved by the first step stays for the second.
    std::array<double, 99> s{};
    int32_t ioff = 0;
    var000(w.kprop.view(), FView<double>(), w.vlong.view(), 1, FView<double>(s.data(), 99), 2, 1, ioff, 0);
    s[1] = 0.45;
    s[2] = 0.01;
    var000(w.kprop.view(), FView<double>(), w.vlong.view(), 1, FView<double>(s.data(), 99), 2, 1, ioff, 1);
    dynir.time = 1.0;
    run(74);
    EXPECT_EQ(variable(2, 1, 2), 0.45);
    EXPECT_EQ(variable(2, 1, 3), 0.01);
}

// A local loop that never meets its tolerance stops after 100 passes,
// naming the point.
// The second procedure (H1 criteria) makes ten sub-steps, the reference
// stress the prediction of the last: one tenth of the elastic increment
// beyond a stress returned to the surface.
TEST_F(ToolboxPoint, H1ProcedureTakesTenSubsteps) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 34 5. 30.\nPOT 35 25. 1.\n", 1);
    const Tensor e1 = diag(-2e-4, -2e-4, -2e-4);
    increment(e1);
    const Tensor start = stress();
    Tensor de = diag(1e-3, 0, -1e-3), dsig;
    de(1, 2) = de(2, 1) = 3e-4;
    auto d = stiffness(1e5, 0.3);
    prod6(dsig, FView<double>(d.data(), 36), de);
    increment(de);
    Tensor reference;
    rvcone(0, w.vlong.view(), reference, 3, 1);
    Mechanisms m;
    par000(w.kprop.view(), w.vprop.view(), m.c(1), m.p(1), m.h(1), 2, 1);
    Tensor trial = start, ninth = reference, eighth = reference;
    for (int32_t k = 1; k <= 9; ++k) {
        trial(k) += dsig(k);
        ninth(k) -= dsig(k) / 10;
        eighth(k) -= dsig(k) / 9;
    }
    const double f_trial = criterion(trial, m);
    ASSERT_GT(f_trial, 0.0);
    EXPECT_LT(std::abs(criterion(ninth, m)), 1e-3 * f_trial);
    EXPECT_GT(std::abs(criterion(eighth, m)), 1e-2 * f_trial);
    EXPECT_LT(std::abs(criterion(stress(), m)), 1e-3 * f_trial);
}

// Plane stress takes the isotropic classes only: a transversely isotropic
// group stops at its first yielding point.
TEST_F(ToolboxPoint, PlaneStressStopsAnAnisotropicGroupThatYields) {
    toolbox(kPlaneStress, "ELAS 2 1.E5 4.E4 0.25 0.2 1.5E4 0.\nCRT 2 10.\n", 1);
    increment(diag(1e-5, 0, 0)); // elastic
    EXPECT_EQ(exit_status_of([&] { increment(diag(1e-3, -1e-3, 0)); }), 1);
    EXPECT_NE(errors().find("PB CONT. PLANES + ELAST ANISOTROPE"), std::string::npos) << errors();
}

// The local loop (option PIL) ends once every criterion is within the
// rounding of 0, even under a tolerance on the first pass's criterion that
// can never be met: a stress beyond the apex of the cone (c = 0) returned to
// the apex.  Before, such a point ran its hundred passes and stopped the run
// ("BOUCLE LOCALE DE PLASTICITE NON CONVERGEE APRES 100 PASSES", the stop
// still there for a return that never settles).
TEST_F(ToolboxPoint, LocalLoopEndsOnTheSurfaceWhateverItsTolerance) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 3 30.\n", 1);
    iterlo.pil = 1;
    iterlo.tol = -1.0;
    EXPECT_EQ(exit_status_of([&] { increment(diag(1e-4, 1e-4, 1e-4)); }), -1) << screen();
    // The trial: 1e5/(1 - 2 0.3) 1e-4 = 25 all round; the apex: 0.
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(stress()(k), 0.0, 1e-12 * 25.0) << k;
    // With the tolerance of DUVU the loop ends.
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 1);
    iterlo.pil = 1;
    iterlo.tol = 1e-3;
    EXPECT_EQ(exit_status_of([&] { increment(diag(3e-4, 0, -3e-4)); }), -1);
}

// ------------------------------------------------------- the damage route

// Toolbox groups with an ENDO block: the point update through cmatnl
// (endom1), the initialisation pass (ine000, csurf) and the damaged
// stiffness (meendo through el0102), against the laws' closed forms.
class ToolboxDamage : public ToolboxPoint {
  protected:
    using Matrix = std::array<double, 36>;
    double damage(int32_t k, int32_t ip = 1) { return variable(6, 0, k, ip); }
    void set_damage(int32_t k, double v, int32_t ip = 1) {
        std::array<double, 99> b{};
        int32_t ioff = 0;
        var000(w.kprop.view(), FView<double>(), w.vlong.view(), ip, FView<double>(b.data(), 99), 6, 0, ioff, 0);
        b[std::size_t(k - 1)] = v;
        var000(w.kprop.view(), FView<double>(), w.vlong.view(), ip, FView<double>(b.data(), 99), 6, 0, ioff, 1);
    }
    Matrix matrix(int32_t request, int32_t ip = 1) {
        Matrix d{};
        el0102(w.vprop.view(), FView<double>(d.data(), 36), w.kprop.view(), w.vlong.view(), ip, 0.5, 0.5, 0.5,
               request, shape.ndim);
        return d;
    }
};

constexpr double kE = 30000.0, kNu = 0.2;
// Lame's constants of kE, kNu.
constexpr double kLambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), kMu = kE / (2 * (1 + kNu));

// Law 1 (Mazars, exponential): d = 1 - (1 - At) e0/e - At exp(Bt (e0 - e)).
double mazars(double e) { return 1.0 - 0.2 * 1e-4 / e - 0.8 * std::exp(1e4 * (1e-4 - e)); }

// Uniaxial strain along x (the cube, its faces held) and along the axis of
// an axisymmetric element: the equivalent strain is the strain, and the
// stress along it is (1 - d)(lambda + 2 mu) e.
TEST_F(ToolboxDamage, Law1UnderUniaxialStrainFollowsTheClosedForm) {
    for (const Shape &s : {kCube, kAxisymmetric}) {
        SCOPED_TRACE(s.inat);
        toolbox(s, "ELAS 0 30000. 0.2\nENDO 1 1.E-4 0.8 1.E4\n", 1);
        const int32_t a = s.ndim == 3 ? 1 : 2, l = 3 - a; // the strained axis, a lateral one
        Tensor de;
        de(a, a) = 1e-5;
        for (int32_t i = 1; i <= 50; ++i) {
            damd.value = 0;
            increment(de);
            const double e = 1e-5 * i, d = e <= 1e-4 ? 0.0 : mazars(e);
            for (int32_t ip : {1, 4}) {
                EXPECT_NEAR(damage(1, ip), d, 1e-6) << i;
                EXPECT_NEAR(stress(ip)(a, a), (1 - d) * (kLambda + 2 * kMu) * e, 1e-3 * (1 - d) * 3.4e4 * e) << i;
                EXPECT_NEAR(stress(ip)(l, l), (1 - d) * kLambda * e, 1e-3 * (1 - d) * kLambda * e) << i;
            }
            EXPECT_EQ(damd.value, e > 1e-4 ? 1 : 0) << i;
        }
        EXPECT_NEAR(damage(1), 0.945347, 1e-6);
        // The stiffness of the point is the damaged one.
        Matrix undamaged{};
        metyp1(kE, kNu, 4, FView<double>(undamaged.data(), 36));
        const Matrix d2 = matrix(2);
        for (int32_t k = 0; k < 36; ++k)
            EXPECT_NEAR(d2[std::size_t(k)], (1 - damage(1)) * undamaged[std::size_t(k)], 1e-9 * kE) << k;
    }
}

// damd after an increment: law 1 sets it only when the damage grew, law 7
// also when the update finds a positive damage that does not grow (a
// criterion above 0 but under the growth gate).
TEST_F(ToolboxDamage, DamageFlagAfterGrowthAndAfterAStepThatDoesNotGrow) {
    struct Case {
        const char *endo;
        double onset, tiny;
        int32_t after_tiny;
    };
    const Case cases[] = {{"ENDO 1 1.E-4 0.8 1.E4\n", 1e-4, 1e-9, 0},
                          {"ENDO 7 3. 4.5E-4 30.\n", 3.0 / std::sqrt(kE * (kLambda + 2 * kMu)), 1e-11, 1}};
    for (const Case &t : cases) {
        SCOPED_TRACE(t.endo);
        toolbox(kCube, std::string("ELAS 0 30000. 0.2\n") + t.endo, 1);
        const auto step = [&](double de) {
            damd.value = 0;
            increment(diag(de, 0.0, 0.0));
            return damd.value;
        };
        EXPECT_EQ(step(0.9 * t.onset), 0);
        EXPECT_EQ(step(0.6 * t.onset), 1);
        const double d = damage(1);
        EXPECT_GT(d, 0.0);
        EXPECT_EQ(step(t.tiny), t.after_tiny);
        EXPECT_EQ(damage(1), d);
        EXPECT_EQ(step(-0.5 * t.onset), 0);
        EXPECT_EQ(damage(1), d);
    }
}

// The local loop of the damage (option PIL): a criterion above 0 but under
// the growth tolerance of the law changes nothing, and the loop ends; so
// does a tolerance that can never be met once a pass changes nothing.  A
// state that never settles stops after 100 passes naming the point.
TEST_F(ToolboxDamage, LocalLoopEndsWhenAPassChangesNothingAndStopsAfter100) {
    toolbox(kCube, "ELAS 0 30000. 0.2\nENDO 1 1.E-4 0.8 1.E4\n", 1);
    iterlo.pil = 1;
    EXPECT_EQ(exit_status_of([&] { increment(diag(1e-4 + 5e-9, 0.0, 0.0)); }), -1);
    EXPECT_EQ(damage(1), 0.0);
    iterlo.tol = -1.0;
    EXPECT_EQ(exit_status_of([&] { increment(diag(1e-4, 0.0, 0.0)); }), -1);
    EXPECT_NEAR(damage(1), mazars(2e-4 + 5e-9), 1e-6);
    // A word the law never reads holds a value that compares unequal to
    // itself: every pass looks like a change.
    for (int32_t ip = 1; ip <= c.npi; ++ip) set_damage(4, std::nan(""), ip);
    EXPECT_EQ(exit_status_of([&] { increment(diag(1e-4, 0.0, 0.0)); }), 1);
    EXPECT_NE(screen().find("BOUCLE LOCALE D'ENDOMMAGEMENT NON CONVERGEE APRES 100 PASSES"), std::string::npos)
        << screen();
    EXPECT_NE(screen().find("GROUPE 1 POINT D'INTEGRATION 1"), std::string::npos);
}

// A law-6 point at full damage gets no criterion from its law: it reports 0,
// whatever the point before it found, and keeps the trial stress.
TEST_F(ToolboxDamage, FullyDamagedLaw6PointReportsNoCriterion) {
    toolbox(kCube, "ELAS 0 30000. 0.2\nENDO 6 1.E-4 0.8 1.E4 1.2 1.E3\n", 1);
    const Tensor de = diag(3e-4, 0.0, 0.0);
    Rgdt op{75, 8, 0};
    Plas method = plas;
    const auto update = [&](int32_t ip, Tensor &sig, int32_t &grown) {
        Matrix d = matrix(2, ip);
        Tensor sig0;
        endom1(sig0, sig, de, de, w.vprop.view(), w.kprop.view(), FView<double>(d.data(), 36), w.vlong.view(), 0.5,
               0.5, 0.5, ip, 3, op, method, grown);
        return d;
    };
    Tensor sig;
    int32_t grown = 0;
    update(1, sig, grown);
    EXPECT_EQ(grown, 1);
    EXPECT_GT(damage(1, 1), 0.0);
    set_damage(1, 0.9999, 2);
    grown = 0;
    const Matrix d = update(2, sig, grown);
    EXPECT_EQ(grown, 0);
    EXPECT_EQ(damage(1, 2), 0.9999);
    Tensor trial;
    prod6(trial, FView<double>(const_cast<double *>(d.data()), 36), de);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_DOUBLE_EQ(sig(k), trial(k)) << k;
}

// The start stress of the step: under IMET <= 100 it receives the new
// (damaged) stress, above 100 only under ICOD 75.  In plane stress the
// out-of-plane stress of the result is 0, and a point below its threshold
// returns the elastic trial stress with its damage untouched.
TEST_F(ToolboxDamage, StartStressByMethodAndPlaneStressResult) {
    struct Case {
        int32_t imet, icod;
        bool updated;
    };
    const Case cases[] = {{1, 74, true}, {1, 75, true}, {101, 74, false}, {101, 75, true}};
    for (const Case &t : cases) {
        SCOPED_TRACE(std::to_string(t.imet) + " " + std::to_string(t.icod));
        toolbox(kPlaneStress, "ELAS 0 30000. 0.2\nENDO 1 1.E-4 0.8 1.E4\n", 1);
        run(74);
        Rgdt op{t.icod, 4, 0};
        Plas method = plas;
        method.imet = t.imet;
        const auto update = [&](const Tensor &de, Tensor &start, Tensor &sig, int32_t &grown) {
            Matrix d = matrix(2);
            endom1(start, sig, de, de, w.vprop.view(), w.kprop.view(), FView<double>(d.data(), 36), w.vlong.view(),
                   0.5, 0.5, 0.5, 1, 2, op, method, grown);
        };
        // Below the threshold: the trial stress, the damage untouched.
        Tensor start, sig;
        int32_t grown = 0;
        update(diag(5e-5, -1e-5, 0.0), start, sig, grown);
        EXPECT_EQ(grown, 0);
        EXPECT_EQ(damage(1), 0.0);
        const double c = kE / (1 - kNu * kNu);
        EXPECT_NEAR(sig(1, 1), c * (5e-5 - kNu * 1e-5), 1e-9 * kE);
        EXPECT_EQ(sig(3, 3), 0.0);
        // Beyond it: the damaged stress.
        Tensor start2 = start, sig2;
        update(diag(2e-4, -4e-5, 0.0), start2, sig2, grown);
        EXPECT_EQ(grown, 1);
        EXPECT_GT(damage(1), 0.0);
        EXPECT_EQ(sig2(3, 3), 0.0);
        EXPECT_LT(sig2(1, 1), c * (2.5e-4 - kNu * 5e-5));
        for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(start2(k), t.updated ? sig2(k) : start(k)) << k;
    }
}

// The initialisation pass: the bounds of the stored damage, the start
// thresholds and the element measure (the area of the corners in 2D, the
// caller's volume in 3D), only under pass 4.
TEST_F(ToolboxDamage, InitialisationBoundsTheDamageAndStartsTheThresholds) {
    struct Case {
        const char *endo;
        int32_t ndim, pass;
        std::vector<std::pair<int32_t, double>> before, after;
    };
    // A trapezoid of area 4 (h = 2) in 2D, a volume of 8 in 3D (h = 2 to
    // within the single-precision exponent 1/3).
    const double r0 = 3.0 / std::sqrt(kE), h3 = std::pow(8.0, 0.3333333432674408);
    const Case cases[] = {
        {"ENDO 1 1.E-4 0.8 1.E4\n", 2, 4, {{1, 1.5}}, {{1, 0.9999600052833557}, {2, 1e-4}}},
        {"ENDO 1 1.E-4 0.8 1.E4\n", 2, 1, {{1, 1.5}}, {{1, 1.5}, {2, 0.0}}},
        {"ENDO 2 1.E-4 4.5E-4 3.\n", 2, 4, {{1, -0.5}, {2, 2e-4}}, {{1, 0.0}, {2, 2e-4}, {3, 2.0 * 3.0 / 4.5e-4}}},
        {"ENDO 2 1.E-4 4.5E-4 3.\n", 3, 4, {}, {{3, h3 * 3.0 / 4.5e-4}}},
        {"ENDO 2 1.E-4 4.5E-4 3.\n", 2, 4, {{3, 7.0}}, {{3, 7.0}}},
        {"ENDO 6 1.E-4 0.8 1.E4 1.2 1.E3\n", 2, 4, {{2, 2.0}, {3, -1.0}}, {{2, 1.0}, {3, 0.0}, {4, 1e-4}, {5, 4.0}}},
        {"ENDO 7 3. 4.5E-4 30.\n", 2, 4, {{1, 1.2}}, {{1, 1.0}, {2, r0}, {3, 4.0}}},
        {"ENDO 7 3. 4.5E-4 30.\n", 3, 4, {{2, 2 * r0}}, {{2, 2 * r0}, {3, 8.0}}},
    };
    const double corners[8] = {0, 0, 2, 0, 2, 1, 0, 3};
    for (const Case &t : cases) {
        SCOPED_TRACE(std::string(t.endo) + " NDIM " + std::to_string(t.ndim) + " pass " + std::to_string(t.pass));
        toolbox(t.ndim == 2 ? kPlaneStress : kCube, std::string("ELAS 0 30000. 0.2\n") + t.endo, 1);
        std::array<double, 99> v{};
        for (const auto &[k, x] : t.before) v[std::size_t(k - 1)] = x;
        std::array<double, 24> coords{};
        for (int32_t k = 0; k < 8; ++k) coords[std::size_t(k)] = corners[k];
        const Tensor none;
        ine000(none, none, none, FView<double>(coords.data(), 24), w.vprop.view(), w.kprop.view(),
               FView<double>(v.data(), 99), t.ndim, t.ndim == 2 ? 4 : 8, t.pass, 8.0);
        for (const auto &[k, x] : t.after) EXPECT_NEAR(v[std::size_t(k - 1)], x, 1e-12 * std::fabs(x)) << "word " << k;
    }
    // The area of triangles and quadrilaterals; another node count stops.
    double area = 0.0;
    csurf(1, 4, 2, FView<double>(const_cast<double *>(corners), 8), area);
    EXPECT_DOUBLE_EQ(area, 4.0);
    csurf(1, 6, 2, FView<double>(const_cast<double *>(corners), 8), area);
    EXPECT_DOUBLE_EQ(area, 1.0);
    EXPECT_EQ(exit_status_of([&] { csurf(7, 5, 2, FView<double>(const_cast<double *>(corners), 8), area); }), 1);
    EXPECT_NE(screen().find("ELEMENT NON PREVU IENDO="), std::string::npos) << screen();
    EXPECT_NE(screen().find("NDIM"), std::string::npos);
}

// The damaged stiffness: request 4 the undamaged matrix, an isotropic d of
// 0.5 halves every term in every form, d outside [-0.9, 1.1] stops.
TEST_F(ToolboxDamage, IsotropicDamageScalesTheStiffness) {
    for (const Shape &s : {kCube, kAxisymmetric, kPlaneStress, Shape{"MBQ4", 2, 4, 1}}) {
        SCOPED_TRACE(s.inat);
        toolbox(s, "ELAS 0 30000. 0.2\nENDO 1 1.E-4 0.8 1.E4\n", 1);
        set_damage(1, 0.5);
        for (int32_t request : {1, 2, 4, 5}) {
            Matrix undamaged{};
            const int32_t form = request == 5 ? 3 : s.ndim == 3 || request == 2 ? 4 : s.inat;
            metyp1(kE, kNu, form, FView<double>(undamaged.data(), 36));
            const Matrix d = matrix(request);
            const double f = request == 4 ? 1.0 : 0.5;
            for (int32_t k = 0; k < 36; ++k) EXPECT_NEAR(d[std::size_t(k)], f * undamaged[std::size_t(k)], 1e-12 * kE);
        }
    }
    // The bounds are single-precision values: 1.1 passes, -0.9 does not.
    for (double v : {1.1, -0.89}) {
        set_damage(1, v);
        EXPECT_EQ(exit_status_of([&] { matrix(1); }), -1) << v;
    }
    set_damage(1, 1.2);
    EXPECT_EQ(exit_status_of([&] { matrix(1); }), 1);
    EXPECT_NE(screen().find("D="), std::string::npos);
    EXPECT_NE((screen() + errors()).find("Valeur de D incorrecte"), std::string::npos) << screen() << errors();
}

// Masonry law 22 (elastic law 15, TETA = 0) in plane stress, pulled across
// its bed joints (the strain yy): the bed joints damage first, the bricks
// stay undamaged below their strength, and the stress is the secant matrix
// of the unit cell with the stored retention factors 1 - d applied to the
// strain.  The bed joints' damage keeps growing along the whole path to
// 2e-4 (the strain along them, zero but for the rounding of the plane-stress
// elastic strain, never turns them to their shear measure) and ends where a
// single step to 2e-4 puts it.
TEST_F(ToolboxDamage, MasonryPulledAcrossItsBedJointsTakesTheSecantStiffnessOfTheCell) {
    toolbox(kPlaneStress, "ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 0.\n"
                          "ENDO 22 2. 0.08 0.2 0.01 0.5 0.05 0.3 0.02 10. 5.\n", 1);
    std::array<double, 40> p{};
    for (int32_t k = 21; k <= 27; ++k) p[std::size_t(k - 1)] = w.vprop(k - 19);
    int32_t first_bed = 0, first_head = 0;
    double last = 0.0;
    for (int32_t i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        increment(diag(0.0, 1e-5, 0.0));
        EXPECT_GE(damage(20), last);
        if (i > 7) {
            EXPECT_GT(damage(20), last) << "the bed joints' damage grows";
        }
        last = damage(20);
        const double bed = damage(20), head = damage(21), brick = damage(22);
        if (bed > 0.0 && first_bed == 0) first_bed = i;
        if (head > 0.0 && first_head == 0) first_head = i;
        EXPECT_EQ(brick, 0.0);
        std::array<double, 3> factors{1.0 - bed, 1.0 - head, 1.0 - brick};
        std::array<double, 20> cell{}, out{};
        zucchinimod(FView<double>(p.data(), 40), FView<double>(factors.data(), 3), FView<double>(cell.data(), 20), 2);
        Matrix secant{};
        elasmat(FView<double>(cell.data(), 20), FView<double>(secant.data(), 36), 3, 2, FView<double>(out.data(), 20),
                0.0, 0.0, 0.0, 5, 0, 1);
        const double e = 1e-5 * i;
        EXPECT_NEAR(stress()(1, 1), secant[3] * e, 1e-8 * secant[4] * e);
        EXPECT_NEAR(stress()(2, 2), secant[4] * e, 1e-8 * secant[4] * e);
        EXPECT_NEAR(stress()(1, 2), secant[5] * e, 1e-8 * secant[4] * e);
        EXPECT_EQ(stress()(3, 3), 0.0);
    }
    EXPECT_GT(first_bed, 0);
    EXPECT_GT(first_head, first_bed);
    toolbox(kPlaneStress, "ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 0.\n"
                          "ENDO 22 2. 0.08 0.2 0.01 0.5 0.05 0.3 0.02 10. 5.\n", 1);
    increment(diag(0.0, 2e-4, 0.0));
    EXPECT_NEAR(last, damage(20), 1e-5);
}


// Masonry (elastic law 15) in plane stress without a damage law: the stress
// of a step is the law's 3D matrix with its zz row condensed,
// D_ij - D_i3 D_3j / D_33, times the strain; the same group with damage law
// 22 below its thresholds gives it through the unit cell, and at TETA = 0 a
// cube of the law (angles 0) strained in the plane with its zz stress free
// gives the same in-plane stresses.
TEST_F(ToolboxDamage, PlaneStressOrthotropicElasticityCondensesTheOutOfPlaneRow) {
    Tensor de = diag(2e-8, 1e-7, 0.0);
    de(1, 2) = de(2, 1) = 3e-8;
    const auto at = [](const Matrix &d, int32_t i, int32_t j) { return d[std::size_t(j - 1 + 6 * (i - 1))]; };
    for (const char *theta : {"0.", "30."}) {
        SCOPED_TRACE(theta);
        const std::string elas = std::string("ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. ") + theta + "\n";
        toolbox(kPlaneStress, elas, 1);
        increment(de);
        const Tensor plain = stress();
        const Matrix d = matrix(2);
        const int32_t rows[3] = {1, 2, 4};
        const double strain[3] = {de(1, 1), de(2, 2), 2.0 * de(1, 2)};
        double expected[3] = {};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                expected[i] += (at(d, rows[i], rows[j]) - at(d, rows[i], 3) * at(d, 3, rows[j]) / at(d, 3, 3)) *
                               strain[j];
        const double tol = 1e-9 * std::abs(expected[1]);
        EXPECT_NEAR(plain(1, 1), expected[0], tol);
        EXPECT_NEAR(plain(2, 2), expected[1], tol);
        EXPECT_NEAR(plain(1, 2), expected[2], tol);
        EXPECT_EQ(plain(3, 3), 0.0);

        toolbox(kPlaneStress, elas + "ENDO 22 2. 0.08 0.2 0.01 0.5 0.05 0.3 0.02 10. 5.\n", 1);
        increment(de);
        EXPECT_EQ(damage(20), 0.0);
        for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(stress()(k), plain(k), tol) << k;

        if (std::string(theta) != "0.") continue;
        toolbox(kCube, "ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 0. 0. 0.\n", 1);
        const Matrix c = matrix(2);
        Tensor free = de;
        free(3, 3) = -(at(c, 3, 1) * de(1, 1) + at(c, 3, 2) * de(2, 2) + at(c, 3, 4) * 2.0 * de(1, 2)) / at(c, 3, 3);
        increment(free);
        EXPECT_NEAR(stress()(3, 3), 0.0, tol);
        EXPECT_NEAR(stress()(1, 1), plain(1, 1), tol);
        EXPECT_NEAR(stress()(2, 2), plain(2, 2), tol);
        EXPECT_NEAR(stress()(1, 2), plain(1, 2), tol);
    }
}

// The condensation of an isotropic group's matrix is its old lateral ratio
// D(1,2)/D(1,1), to the last bit, and the point's stress agrees with it.
TEST_F(ToolboxDamage, PlaneStressIsotropicElasticityKeepsTheLateralRatio) {
    toolbox(kPlaneStress, "ELAS 0 1.E5 0.3\n", 1);
    Tensor de = diag(2e-4, -1e-4, 0.0);
    de(1, 2) = de(2, 1) = 1.5e-4;
    increment(de);
    Matrix d = matrix(2);
    Tensor condensed, expected;
    prod6(condensed, FView<double>(d.data(), 36), de);
    expected = condensed;
    plane_stress_condense(condensed, FView<double>(d.data(), 36));
    const double r = d[1] / d[0];
    expected(1, 1) -= r * expected(3, 3);
    expected(2, 2) -= r * expected(3, 3);
    expected(3, 3) = 0.0;
    for (int32_t k = 1; k <= 9; ++k) {
        EXPECT_EQ(condensed(k), expected(k)) << k;
        EXPECT_NEAR(stress()(k), expected(k), 1e-12 * 1e5 * 2e-4) << k;
    }
}

// The spatial masonry laws take the axes of the masonry damage.  Elastic
// law 17 at (0.5, 0.5, 0.5) on the first semi-axis of its vault (axis x,
// the ellipse of semi-axes 4 and 2 around (0, -3.5, 0.5)) has the axes
// (e_y, e_z, e_x) of law 15 at the fixed angles (90, 90, 0): the same
// matrix.  Law 15 at (30, 20, 10) with damage 22, one step pulled along
// its turned y axis: the point's stress is its stiffness, damaged by the
// operators the step stored, times the strain (the secant of the cell).
TEST_F(ToolboxDamage, SpatialMasonryTakesTheAxesOfItsDamage) {
    toolbox(kCube, "ELAS 17 10000. 0.15 2000. 0.2 210. 55. 10. 0. -3.5 0.5 4. 2. 0. 0. 0.\n", 1);
    const Matrix elliptic = matrix(2);
    toolbox(kCube, "ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 90. 90. 0.\n", 1);
    const Matrix fixed = matrix(2);
    for (int32_t k = 0; k < 36; ++k) EXPECT_NEAR(elliptic[std::size_t(k)], fixed[std::size_t(k)], 1e-9 * 1e4) << k + 1;

    toolbox(kCube, "ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 30. 20. 10.\n"
                   "ENDO 22 2. 0.08 0.2 0.01 0.5 0.05 0.3 0.02 10. 5.\n", 1);
    const double d = 3.141592653589793 / 180;
    const double c1 = std::cos(30 * d), s1 = std::sin(30 * d), c2 = std::cos(20 * d), s2 = std::sin(20 * d);
    const double c3 = std::cos(10 * d), s3 = std::sin(10 * d);
    const double h[3] = {-c1 * s3 - s1 * c2 * c3, c1 * c2 * c3 - s1 * s3, s2 * c3};
    Tensor eps;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) eps(i, j) = 2e-4 * h[i - 1] * h[j - 1];
    increment(eps);
    ASSERT_GT(damage(20), 0.0);
    const Matrix secant = matrix(2);
    const double e6[6] = {eps(1, 1), eps(2, 2), eps(3, 3), 2 * eps(1, 2), 2 * eps(2, 3), 2 * eps(1, 3)};
    const int32_t row[6] = {1, 2, 3, 1, 2, 1}, col[6] = {1, 2, 3, 2, 3, 3};
    for (int32_t a = 0; a < 6; ++a) {
        double v = 0.0;
        for (int32_t b = 0; b < 6; ++b) v += secant[std::size_t(a + 6 * b)] * e6[b];
        EXPECT_NEAR(stress()(row[a], col[a]), v, 1e-9) << a + 1;
    }
}

// The oriented laws with damage: a zero damage operator leaves the masonry
// matrix as built and turned into the model's axes (the matrix of the same
// group without damage), in every form; the operator I - dort multiplies
// it in the material axes; an isotropic damage scales a turned orthotropic
// matrix; a dort term outside [-0.9, 1.1] stops; an axisymmetric masonry
// group is refused.
TEST_F(ToolboxDamage, OrientedMatricesWithDamageAreTurnedOnce) {
    const std::string law = "ENDO 22 2. 0.08 0.2 0.01 0.5 0.05 0.3 0.02 10. 5.\n";
    const Shape plane_strain{"MBQ4", 2, 4, 1};
    for (const Shape &s : {kPlaneStress, plane_strain, kCube}) {
        SCOPED_TRACE(s.inat);
        const std::string angles = s.ndim == 2 ? " 30." : " 30. 20. 10.";
        const std::string masonry = "ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10." + angles + "\n";
        const std::vector<int32_t> requests = {1, 2, 4, 5};
        std::vector<Matrix> undamaged;
        toolbox(s, masonry, 1);
        for (int32_t r : requests) undamaged.push_back(matrix(r));
        toolbox(s, masonry + law, 1);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const Matrix d = matrix(requests[i]);
            for (int32_t k = 0; k < 36; ++k)
                EXPECT_NEAR(d[std::size_t(k)], undamaged[i][std::size_t(k)], 1e-9 * 1e4)
                    << "request " << requests[i] << " word " << k + 1;
        }
        // dort = 0.5 on the diagonal halves the stiffness; request 4 keeps it.
        for (int32_t k : {34, 38, 42, 43, 44, 45, 80, 83, 84}) set_damage(k, 0.5);
        const Matrix half = matrix(2), full = matrix(4);
        for (int32_t k = 0; k < 36; ++k) {
            EXPECT_NEAR(half[std::size_t(k)], 0.5 * undamaged[1][std::size_t(k)], 1e-9 * 1e4) << k + 1;
            EXPECT_NEAR(full[std::size_t(k)], undamaged[2][std::size_t(k)], 1e-9 * 1e4) << k + 1;
        }
        if (s.ndim == 2) {
            const Matrix plane = matrix(5);
            for (int32_t k = 0; k < 9; ++k)
                EXPECT_NEAR(plane[std::size_t(k)], 0.5 * undamaged[3][std::size_t(k)], 1e-9 * 1e4) << k + 1;
        }
        // An isotropic damage on an orthotropic law.
        const std::string ortho = s.ndim == 2 ? "ELAS 14 9000. 3000. 3000. 0.2 0.25 0.2 1500. 30.\n"
                                              : "ELAS 14 9000. 3000. 3000. 0.2 0.25 0.2 1500. 1200. 1400. 30. 20. 10.\n";
        toolbox(s, ortho, 1);
        const Matrix turned = matrix(2);
        toolbox(s, ortho + "ENDO 1 1.E-4 0.8 1.E4\n", 1);
        set_damage(1, 0.5);
        const Matrix scaled = matrix(2);
        for (int32_t k = 0; k < 36; ++k) EXPECT_NEAR(scaled[std::size_t(k)], 0.5 * turned[std::size_t(k)], 1e-9 * 1e4);
    }
    // A term outside [-0.9, 1.1] stops.
    toolbox(kPlaneStress, "ELAS 15 10000. 0.15 2000. 0.2 210. 55. 10. 0.\n" + law, 1);
    set_damage(38, 1.2);
    EXPECT_EQ(exit_status_of([&] { matrix(2); }), 1);
    EXPECT_NE((screen() + errors()).find("VALEUR DE DORT INCORRECTE"), std::string::npos);
    EXPECT_NE(screen().find("DORT(I,J)="), std::string::npos);
    toolbox(kAxisymmetric, "ELAS 0 30000. 0.2\n" + law, 1);
    EXPECT_EQ(exit_status_of([&] { matrix(1); }), 1);
    EXPECT_NE((screen() + errors()).find("CALCUL AXI NON PREVU POUR IENDO=22,24,25,26"), std::string::npos)
        << screen() << errors();
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// Under the methods up to 100 the reference stress comes back as the trial
// stress of a single sub-step, and as the final stress after the seven
// sub-steps of the hardening-soil mechanism.
TEST_F(ToolboxPoint, ReferenceStressAfterOneOrSevenSubsteps) {
    struct Case {
        const char *blocks;
        bool final_stress;
    };
    const Case cases[] = {{"CRT 2 10.\n", false}, {"CRT 31 10. 30. 5. 0.5 100. 0.9 6E4 2E4\nECR 1\n", true}};
    for (const Case &t : cases) {
        SCOPED_TRACE(t.blocks);
        toolbox(kCube, std::string("ELAS 0 1.E5 0.3\n") + t.blocks, 1);
        increment(diag(-2e-4, -2e-4, -2e-4));
        increment(diag(1e-4, 1e-4, -8e-4));
        EXPECT_GT(norm(plastic()), 1e-7);
        Tensor reference;
        rvcone(0, w.vlong.view(), reference, 3, 1);
        EXPECT_EQ(reference.v == stress().v, t.final_stress);
    }
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// After the first increment only the load-increase search of DUVU starts
// the mechanisms again; its mode means nothing to the other modules.
TEST_F(ToolboxPoint, LoadIncreaseSearchStartsTheMechanismsInDuvuOnly) {
    for (const char *module : {"DUVU", "TCNL"}) {
        toolbox(kCube, "ELAS 0 30000. 0.2\nCRT 6 1.2 50.\nECR 1 0.2 0.04 0.8\n", 1);
        modex.keyword = module;
        fsec.mode = 2;
        bfgs.incr = 3;
        for (int32_t ip = 1; ip <= c.npi; ++ip) {
            Tensor s = diag(-40, -40, -100);
            rvcone((ip - 1) * ncs, w.vpts.view(), s, 3, 2);
        }
        run(74);
        EXPECT_NEAR(variable(2, 1, 1), std::string(module) == "DUVU" ? 3600.0 / (1.44 * 60) + 60 : 0.0, 1e-12)
            << module;
    }
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// ------------------------------------------------- the elastoplastic tangent

class Tangent : public Returns {
  protected:
    std::array<double, 36> p{};

    // P of ep0102 at the stress s, the group's mechanism 1 state m stored
    // at point 1 of the state vector.
    void correction(const Tensor &s, Mechanisms &m, const std::array<double, 36> &d, double q = 1.0) {
        int32_t ioff = 0;
        var000(w.kprop.view(), FView<double>(), w.vlong.view(), 1, m.v(1), 2, 1, ioff, 1);
        p.fill(7.0);
        std::array<double, 36> dd = d;
        ep0102(s, Tensor{}, w.vprop.view(), FView<double>(dd.data(), 36), FView<double>(p.data(), 36), w.kprop.view(),
               q, w.vlong.view(), 1, 0, 0, 0);
    }

    // A stress p0 I + t S on the surface, just outside (bisection on t).
    Tensor on_surface(const Tensor &base, const Tensor &dir, Mechanisms &m, double outside = 1e-12) {
        double lo = 0.0, hi = 1.0;
        const auto at = [&](double x) {
            Tensor s = base;
            for (int32_t k = 1; k <= 9; ++k) s(k) += x * dir(k);
            return s;
        };
        while (criterion(at(hi), m) < 0.0) hi *= 2.0;
        for (int32_t i = 0; i < 200; ++i) (criterion(at((lo + hi) / 2), m) < 0.0 ? lo : hi) = (lo + hi) / 2;
        return at(hi * (1 + outside)); // F > 0: F = 0 exactly gives no correction
    }
};

// The strain tensor of unit component j (engineering shears) times h.
Tensor unit_strain(int32_t j, double h) {
    static constexpr int32_t r[6] = {1, 2, 3, 1, 2, 1}, c[6] = {1, 2, 3, 2, 3, 3};
    Tensor e;
    const double v = j <= 3 ? h : h / 2;
    e(r[j - 1], c[j - 1]) = v;
    e(c[j - 1], r[j - 1]) = v;
    return e;
}

double six(const Tensor &t, int32_t k) {
    static constexpr int32_t r[6] = {1, 2, 3, 1, 2, 1}, c[6] = {1, 2, 3, 2, 3, 3};
    return t(r[k - 1], c[k - 1]);
}

// D - P is the derivative of the one-step return at a stress on the surface:
// the returns of trial stresses s + D (e0 ± h e_j), e0 a loading step a
// millionth of the elastic range, by central differences.
TEST_F(Tangent, ElasticMinusCorrectionIsTheDerivativeOfTheReturn) {
    struct Case {
        const char *blocks;
        double p0;
        Tensor dir, step;
    };
    Tensor dev = diag(1, 0, -1), face = diag(0.6, -0.2, -1.0);
    dev(1, 2) = dev(2, 1) = 0.3;
    const Case cases[] = {
        {"CRT 2 10.\n", 0.0, dev, dev},
        // With hardening: the law's modulus in the denominator.
        {"CRT 2 10.\nECR 1 3.E4\n", 0.0, dev, dev},
        {"CRT 5 10. 30.\nECR 1 -2000.\n", -20.0, dev, dev},
        {"CRT 6 1.2 100.\nECR 1 0.2 0.05 1.\n", -60.0, dev, diag(-1, -1, -2)},
        {"CRT 4 10. 30.\n", -20.0, face, face},
        {"CRT 25 10.\nECR 1 3000. 20.\n", 0.0, dev, dev},
        // Started at p0 I: Rf of the surface stress is not the stored one.
        {"CRT 41 5. 0.9 1.2\nPOT 37 30. 2. 10.\nECR 3 0.01 35.\n", -50.0, dev, dev},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.blocks);
        toolbox(kCube, std::string("ELAS 0 1.E5 0.3\n") + t.blocks, 2);
        const auto d = stiffness(1e5, 0.3);
        std::array<double, 36> compliance{};
        mstyp1(1e5, 0.3, FView<double>(compliance.data(), 36));
        const Tensor base = diag(t.p0, t.p0, t.p0);
        Mechanisms m0 = mechanisms(base);
        const Tensor on = on_surface(base, t.dir, m0);
        ASSERT_GE(criterion(on, m0), 0.0);
        Mechanisms mp = m0;
        correction(on, mp, d);
        // The loading step: D e0 of norm 1e-6 of the stress.
        Tensor dsig;
        prod6(dsig, FView<double>(const_cast<double *>(d.data()), 36), t.step);
        const double t0 = 1e-6 * norm(on) / norm(dsig), h = 1e-3 * t0;
        const auto returned = [&](const Tensor &de) {
            Mechanisms m = m0;
            Tensor s = on, e, ds;
            prod6(ds, FView<double>(const_cast<double *>(d.data()), 36), de);
            for (int32_t k = 1; k <= 9; ++k) s(k) += ds(k);
            // The passes of the point's local loop, until F is round-off.
            const double f0 = criterion(s, m);
            for (int32_t pass = 0; pass < 60 && criterion(s, m) > 1e-9 * f0; ++pass) {
                const Tensor e0 = e;
                const ReturnPoint pt{0, 0, 0, 4, 0, 2, 2};
                if (m.code(1) >= 34)
                    prj000h(s, FView<double>(const_cast<double *>(d.data()), 36),
                            FView<double>(compliance.data(), 36), e, e0, m, pt);
                else
                    prj000(s, FView<double>(const_cast<double *>(d.data()), 36), e, e0, m, pt);
            }
            return s;
        };
        double worst = 0.0, dmax = 0.0, pmax = 0.0;
        for (int32_t j = 1; j <= 6; ++j) {
            Tensor plus = unit_strain(j, h), minus = unit_strain(j, -h);
            for (int32_t k = 1; k <= 9; ++k) {
                plus(k) += t0 * t.step(k);
                minus(k) += t0 * t.step(k);
            }
            const Tensor sp = returned(plus), sm = returned(minus);
            for (int32_t i = 1; i <= 6; ++i) {
                const std::size_t ij = std::size_t(i - 1 + 6 * (j - 1));
                const double fd = (six(sp, i) - six(sm, i)) / (2 * h);
                worst = std::max(worst, std::abs(fd - (d[ij] - p[ij])));
                dmax = std::max(dmax, std::abs(d[ij]));
                pmax = std::max(pmax, std::abs(p[ij]));
            }
        }
        EXPECT_LT(worst, 1e-5 * dmax);
        EXPECT_GT(pmax, 1e-2 * dmax); // a real correction
    }
}

// No correction: an elastic point (Q = 0), a stress inside the criterion, a
// mechanism without criterion.
TEST_F(Tangent, NoCorrectionOffTheSurface) {
    const auto d = stiffness(1e5, 0.3);
    Tensor dev = diag(1, 0, -1);
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 2);
    Mechanisms m = mechanisms(Tensor{});
    const Tensor on = on_surface(Tensor{}, dev, m);
    correction(on, m, d, 0.0);
    for (double v : p) EXPECT_EQ(v, 0.0);
    correction(diag(0.5, 0, -0.5), m, d);
    for (double v : p) EXPECT_EQ(v, 0.0);
    toolbox(kCube, "ELAS 0 1.E5 0.3\n", 2);
    Mechanisms none = mechanisms(Tensor{});
    correction(diag(100, 0, -100), none, d);
    for (double v : p) EXPECT_EQ(v, 0.0);
}

// An associated flow gives a symmetric P, a non-associated one pairs the
// potential's image with the rows: P = (D B)(D A)^T / (A:D:B) in 3D.
TEST_F(Tangent, RowsCarryThePotentialColumnsTheCriterion) {
    const auto d = stiffness(1e5, 0.3);
    const Tensor s = diag(30, -20, -60);
    for (const char *blocks : {"CRT 4 10. 30.\n", "CRT 4 10. 30.\nPOT 4 10. 10.\n"}) {
        SCOPED_TRACE(blocks);
        toolbox(kCube, std::string("ELAS 0 1.E5 0.3\n") + blocks, 2);
        Mechanisms m = mechanisms(s);
        const Tensor on = on_surface(diag(-20, -20, -20), diag(0.6, -0.2, -1.0), m);
        correction(on, m, d);
        // The gradients from the principal stresses: MC 1-3 plane.
        const double phi = 30.0 * 0.017453292519943295;
        const double psi = std::string(blocks).find("POT") != std::string::npos ? 10.0 * 0.017453292519943295 : phi;
        const auto grad = [](double a) { return diag((1 + std::sin(a)) / 2, 0, -(1 - std::sin(a)) / 2); };
        Tensor da, db;
        prod6(da, FView<double>(const_cast<double *>(d.data()), 36), grad(phi));
        prod6(db, FView<double>(const_cast<double *>(d.data()), 36), grad(psi));
        const double v = contract(grad(phi), db);
        for (int32_t j = 1; j <= 6; ++j)
            for (int32_t i = 1; i <= 6; ++i) {
                const double expected = six(db, i) * six(da, j) / v;
                EXPECT_NEAR(p[std::size_t(i - 1 + 6 * (j - 1))], expected, 1e-12 * 1e5) << i << " " << j;
            }
    }
}

// A hardening law's modulus H enters the denominator A:D:B + H, whatever
// the criterion: von Mises 2:1 (H = P1/3) and 25:1 (H = 2/3 C A:A).
TEST_F(Tangent, HardeningModulusOfTheDenominator) {
    const auto d = stiffness(1e5, 0.3);
    const Tensor dir = diag(1, 0, -1);
    std::array<double, 36> perfect{};
    for (const char *blocks : {"CRT 2 10.\n", "CRT 2 10.\nECR 1 3.E4\n", "CRT 25 10.\nECR 1 3000. 20.\n"}) {
        SCOPED_TRACE(blocks);
        toolbox(kCube, std::string("ELAS 0 1.E5 0.3\n") + blocks, 2);
        Mechanisms m = mechanisms(Tensor{});
        const Tensor on = on_surface(Tensor{}, dir, m, 1e-6);
        correction(on, m, d);
        if (perfect[0] == 0.0) perfect = p;
        // A = dev(s) / (2 sqrt(J2)): A:D:A = G, the 25:1 modulus 2/3 C / 2.
        const std::string b = blocks;
        const double g = 1e5 / 2.6;
        const double h = b.find("25") != std::string::npos ? 1000.0 : b.find("ECR") != std::string::npos ? 1e4 : 0.0;
        for (std::size_t k = 0; k < 36; ++k) EXPECT_NEAR(p[k], perfect[k] * g / (g + h), 1e-12 * 1e5) << k;
    }
}

// The 2D layouts: plane strain rows (11, 22, 12) by columns (11, 22, 12, 33),
// axisymmetry (11, 22, 12, 33) both ways, plane stress the condensed
// tangent: D(r, r) - P = the 3D tangent with the out-of-plane stress kept 0
// (its term needs F above 1e-10; so does an F of a hair give none).
TEST_F(Tangent, TwoDimensionalLayouts) {
    const auto d = stiffness(1e5, 0.3);
    Tensor dir = diag(1, -1, 0);
    dir(1, 2) = dir(2, 1) = 0.4;
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 2);
    Mechanisms m3 = mechanisms(Tensor{});
    const Tensor on = on_surface(Tensor{}, dir, m3, 1e-6);
    correction(on, m3, d);
    const std::array<double, 36> p6 = p;
    const auto P6 = [&](int32_t i, int32_t j) { return p6[std::size_t(i - 1 + 6 * (j - 1))]; };
    const auto D = [&](int32_t i, int32_t j) { return d[std::size_t(i - 1 + 6 * (j - 1))]; };
    const Shape plane_strain{"MBQ4", 2, 4, 1};
    const int32_t o[4] = {1, 2, 4, 3};
    for (const Shape &sh : {plane_strain, kAxisymmetric, kPlaneStress}) {
        SCOPED_TRACE(sh.inat);
        toolbox(sh, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 2);
        Mechanisms m = mechanisms(Tensor{});
        correction(on, m, d);
        if (sh.inat == 1)
            for (int32_t j = 0; j < 4; ++j)
                for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(p[std::size_t(i + 3 * j)], P6(o[i], o[j])) << i << j;
        else if (sh.inat == 2)
            for (int32_t j = 0; j < 4; ++j)
                for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(p[std::size_t(i + 4 * j)], P6(o[i], o[j])) << i << j;
        else
            for (int32_t j = 0; j < 3; ++j)
                for (int32_t i = 0; i < 3; ++i) {
                    const auto T = [&](int32_t a, int32_t b) { return D(a, b) - P6(a, b); };
                    const double condensed = T(o[i], o[j]) - T(o[i], 3) * T(3, o[j]) / T(3, 3);
                    EXPECT_NEAR(D(o[i], o[j]) - p[std::size_t(i + 3 * j)], condensed, 1e-10 * 1e5) << i << j;
                }
        for (std::size_t k = sh.inat == 1 ? 12 : sh.inat == 2 ? 16 : 9; k < 36; ++k) EXPECT_EQ(p[k], 0.0);
    }
    toolbox(kPlaneStress, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 2);
    Mechanisms m = mechanisms(Tensor{});
    correction(on_surface(Tensor{}, dir, m), m, d);
    EXPECT_NEAR(p[0], P6(1, 1), 1e-12 * 1e5);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// ------------------------------------------------- the element matrices

TEST(Dettt, DeterminantsAndZeroPivots) {
    struct Case {
        int32_t n;
        std::vector<double> a; // by columns
        double det;
    };
    const Case cases[] = {
        {0, {}, 1.0},
        {1, {-3.5}, -3.5},
        {3, {2, 1, 0, 1, 3, 1, 0, 1, 4}, 18.0},      // 2(12 - 1) - 1(4 - 0)
        {3, {0, 0, 0, 1, 2, 3, 4, 5, 7}, 0.0},       // first column zero
        {2, {0, 1, 1, 0}, -1.0},                     // one exchange
        {3, {0, 0, 1, 0, 1, 0, 1, 0, 0}, -1.0},      // anti-diagonal: one exchange
        {3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, 1.0},       // cyclic: two exchanges
    };
    for (const Case &t : cases) {
        std::vector<double> a = t.a;
        a.resize(9);
        double det = 99.0;
        dettt(FView<double>(a.data(), 9), t.n, det);
        EXPECT_DOUBLE_EQ(det, t.det) << t.n;
    }
}

class ElementMatrices : public Tangent {
  protected:
    std::vector<double> d = std::vector<double>(2200, 9.0), ds = std::vector<double>(2200, 9.0);
    std::vector<double> coord = std::vector<double>(81, 0.0), fn = std::vector<double>(27 * 27, 0.0);
    int32_t nds = -1;

    void matrices(int32_t tensor, int32_t icod, int32_t imet, double thickness = 1.0, int32_t npi = 0) {
        std::array<double, 1> geo{thickness};
        ed0102(FView<double>(geo.data(), 1), w.vprop.view(), FView<double>(coord.data(), 81),
               FView<double>(fn.data(), int64_t(fn.size())), w.kprop.view(), w.vlong.view(), tensor,
               FView<double>(d.data(), 2200), FView<double>(ds.data(), 2200), nds, shape.nnel, npi ? npi : c.npi,
               icod, imet);
    }
    // Point p's reference stress s and plastic indicator q in the state.
    void point(int32_t p, Tensor s, double q) {
        rvcone((p - 1) * ncs, w.vlong.view(), s, shape.ndim, 2);
        std::array<double, 99> v{};
        v[0] = q;
        int32_t ioff = 0;
        var000(w.kprop.view(), FView<double>(), w.vlong.view(), p, FView<double>(v.data(), 99), 5, 0, ioff, 1);
    }
};

// The isotropic tensor C_rikl = l d_ri d_kl + G (d_rk d_il + d_rl d_ik) of an
// ELAS 0 group: one matrix for the element under IMET 1, both layouts.
TEST_F(ElementMatrices, ConstantElasticityGivesOneMatrixInBothLayouts) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 1);
    const auto de = stiffness(1e5, 0.3);
    matrices(0, 2, 1);
    EXPECT_EQ(nds, 0);
    for (std::size_t k = 0; k < 36; ++k) EXPECT_NEAR(d[k], de[k], 1e-12 * 1e5) << k;
    for (std::size_t k = 36; k < 2200; ++k) ASSERT_EQ(d[k], 0.0) << k;
    matrices(1, 2, 1);
    EXPECT_EQ(nds, 0);
    const double g = 1e5 / 2.6, l = 1e5 * 0.3 / (1.3 * 0.4);
    const auto delta = [](int32_t a, int32_t b) { return a == b ? 1.0 : 0.0; };
    for (int32_t r = 1; r <= 3; ++r)
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t k = 1; k <= 3; ++k)
                for (int32_t m = 1; m <= 3; ++m) {
                    const double c4 = l * delta(r, i) * delta(k, m) + g * (delta(r, k) * delta(i, m) + delta(r, m) * delta(i, k));
                    EXPECT_NEAR(ds[std::size_t(i - 1 + 3 * (3 * (k - 1) + m - 1) + 27 * (r - 1))], c4, 1e-12 * 1e5);
                }
    // IMET 2 outside the stiffness passes: no tangent, one matrix.
    matrices(0, 7, 2);
    EXPECT_EQ(nds, 0);
}

// Elasticity varying with the position: one matrix per point at the point's
// coordinates (here z = 2 at every point: E = E0 + 2 dE/dz).
TEST_F(ElementMatrices, PositionDependentElasticityGivesOneMatrixPerPoint) {
    toolbox(kCube, "ELAS 1 1.E5 0.3 1.E3 0.\nCRT 2 10.\n", 1);
    for (int32_t k = 0; k < 8; ++k) coord[std::size_t(3 * k + 2)] = 2.0;
    std::fill(fn.begin(), fn.end(), 1.0 / 8);
    const auto de = stiffness(1.02e5, 0.3);
    matrices(0, 2, 1);
    EXPECT_EQ(nds, 36);
    for (int32_t ip = 1; ip <= c.npi; ++ip)
        for (std::size_t k = 0; k < 36; ++k) ASSERT_NEAR(d[std::size_t(ip - 1) * 36 + k], de[k], 1e-12 * 1e5) << ip;
    matrices(1, 2, 1);
    EXPECT_EQ(nds, 81);
}

// Plane stress: the tensor layout carries the thickness; 2D layouts.
TEST_F(ElementMatrices, PlaneStressTensorLayoutCarriesTheThickness) {
    toolbox(kPlaneStress, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 1);
    matrices(1, 2, 1, 0.25);
    EXPECT_EQ(nds, 0);
    const double a = 1e5 / (1 - 0.09), g = 1e5 / 2.6;
    // Components 11, 12, 21, 22 by rows (r, i) and columns b.
    const double expected[16] = {a, 0, 0, 0.3 * a, 0, g, g, 0, 0, g, g, 0, 0.3 * a, 0, 0, a};
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t b = 1; b <= 4; ++b)
                EXPECT_NEAR(ds[std::size_t(i - 1 + 2 * (b - 1) + 8 * (r - 1))],
                            0.25 * expected[(2 * (r - 1) + i - 1) * 4 + b - 1], 1e-12 * 1e5)
                    << r << i << b;
    toolbox(kAxisymmetric, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 1);
    matrices(1, 2, 1, 0.25);
    const double c11 = 1e5 * 0.7 / (1.3 * 0.4);
    EXPECT_NEAR(ds[0], c11, 1e-12 * 1e5); // no thickness
    EXPECT_NEAR(ds[24], c11, 1e-12 * 1e5); // hoop-hoop
    EXPECT_NEAR(ds[16], c11 * 0.3 / 0.7, 1e-12 * 1e5); // hoop row, 11
}

// A perfectly plastic 3D point: D - P is singular, det(D - f P) = (1 - f)
// det D, so the first factor 1.05^-k with 1/(1 - f) <= 10 is k = 3.  An
// elastic point keeps D.
TEST_F(ElementMatrices, TangentBoundedByTheDeterminant) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 2);
    const auto de = stiffness(1e5, 0.3);
    Mechanisms m = mechanisms(Tensor{});
    const Tensor on = on_surface(Tensor{}, diag(1, 0, -1), m, 1e-6);
    correction(on, m, de);
    const std::array<double, 36> p1 = p;
    for (int32_t ip = 1; ip <= c.npi; ++ip) point(ip, ip == 2 ? Tensor{} : on, ip == 3 ? 0.0 : 1.0);
    matrices(0, 21, 2);
    EXPECT_EQ(nds, 36);
    const double s = 1.0499999523162842, f = 1.0 / s / s / s;
    for (int32_t ip = 1; ip <= c.npi; ++ip)
        for (std::size_t k = 0; k < 36; ++k) {
            const double expected = ip == 1 || ip > 3 ? de[k] - f * p1[k] : de[k];
            ASSERT_NEAR(d[std::size_t(ip - 1) * 36 + k], expected, 1e-12 * 1e5) << ip << " " << k;
        }
    std::vector<double> a(d.begin(), d.begin() + 36);
    std::array<double, 36> e = de;
    double det1 = 0.0, det0 = 0.0;
    dettt(FView<double>(a.data(), 36), 6, det1);
    dettt(FView<double>(e.data(), 36), 6, det0);
    EXPECT_NEAR(det1 / det0, 1 - f, 1e-9);
    // The tensor layout of the tangents, point by point.
    matrices(1, 21, 2);
    EXPECT_EQ(nds, 81);
    EXPECT_NEAR(ds[81], de[0], 1e-12 * 1e5); // point 2 elastic: C_1111
}

// A group of another model on the toolbox path keeps its elastic matrix
// under the tangent method.
TEST_F(ElementMatrices, OtherModelsKeepTheElasticMatrix) {
    classical(kCube, 1, 1e5, 0.3, {}, 2);
    const auto de = stiffness(1e5, 0.3);
    matrices(0, 21, 2);
    EXPECT_EQ(nds, 36);
    for (int32_t ip = 1; ip <= c.npi; ++ip)
        for (std::size_t k = 0; k < 36; ++k) ASSERT_NEAR(d[std::size_t(ip - 1) * 36 + k], de[k], 1e-12 * 1e5);
}

// More points than the arrays hold stop the run.
TEST_F(ElementMatrices, TooManyPointsForTheArraysStop) {
    toolbox(kCube, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", 1);
    EXPECT_EQ(exit_status_of([&] { matrices(1, 2, 1, 1.0, 28); }), 1);
    EXPECT_EQ(status_file(), "  801\n");
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// The element stiffness of an ELAS 0 toolbox group is that of model 1 with
// the same E and nu, elastic (option 2) and, at points still elastic, the
// tangent of IMET 2 (option 21).
// ELAS 2 (transversely isotropic, theta = 0) gives the stiffness of model 2
// with the same moduli: plane strain, axisymmetry and 3D.
TEST_F(ToolboxPoint, Elas2StiffnessIsThatOfModel2) {
    const Shape shapes[] = {{"MBQ8", 2, 8, 1}, {"MBQ8", 2, 8, 2}, {"MTH20", 3, 20, 0}};
    for (const Shape &s : shapes) {
        SCOPED_TRACE(std::string(s.type) + " " + std::to_string(s.inat));
        toolbox(s, std::string("ELAS 2 1.E5 4.E4 0.25 0.2 1.5E4 0.") + (s.ndim == 3 ? " 0." : "") + "\n", 1);
        run(2);
        const int64_t n = int64_t{c.idle} * c.idle;
        std::vector<double> k(std::size_t(n), 0.0);
        for (int64_t i = 1; i <= n; ++i) k[std::size_t(i - 1)] = w.vke(i);
        classical(s, 2, 1e5, 4e4, {0.25, 0.2, 1.5e4, 0.0, 0.0}, 1);
        run(2);
        double kmax = 0.0, worst = 0.0;
        for (int64_t i = 1; i <= n; ++i) {
            kmax = std::max(kmax, std::abs(w.vke(i)));
            worst = std::max(worst, std::abs(w.vke(i) - k[std::size_t(i - 1)]));
        }
        EXPECT_GT(kmax, 1e4);
        EXPECT_LT(worst, 1e-12 * kmax);
    }
}

// ELAS 2 in plane stress (MBQ8 on the unit square, thickness 0.5): the
// plane-stress matrix is the inverse of the in-plane compliance of the
// material axes, [1/E1, -nu2/E2, 0; -nu2/E2, 1/E2, 0; 0, 0, 1/G], axis 1 at
// the angle theta from x.  A homogeneous strain e (engineering shear) gives
// u_a K u_b = t e_a . C e_b exactly, C turned into the global axes (the
// matrix comes back with the equation numbers of its rows in kloce).
TEST_F(ToolboxPoint, Elas2InPlaneStressIsThePlaneStressOrthotropicElasticity) {
    const double e1 = 1e5, e2 = 4e4, nu2 = 0.2, g = 1.5e4, t = 0.5;
    for (double theta : {0.0, 30.0}) {
        SCOPED_TRACE(theta);
        toolbox({"MBQ8", 2, 8, 3}, "ELAS 2 1.E5 4.E4 0.25 0.2 1.5E4 " + std::to_string(theta) + "\n", 1);
        w.vprop(elem.ncm + 1) = t;
        for (int32_t k = 1; k <= c.idle; ++k) w.kloce(k) = k;
        run(2);
        const int32_t n = c.idle;
        // The material stiffness: the inverse of the compliance.
        const double s11 = 1 / e1, s22 = 1 / e2, s12 = -nu2 / e2, det = s11 * s22 - s12 * s12;
        const double cm[3][3] = {{s22 / det, -s12 / det, 0}, {-s12 / det, s11 / det, 0}, {0, 0, g}};
        // Global engineering strain -> material engineering strain.
        const double a = theta * 3.141592653589793 / 180.0, co = std::cos(a), si = std::sin(a);
        const double tr[3][3] = {{co * co, si * si, co * si}, {si * si, co * co, -co * si},
                                 {-2 * co * si, 2 * co * si, co * co - si * si}};
        double cg[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) cg[i][j] += tr[k][i] * cm[k][l] * tr[l][j];
        // u of the modes xx, yy and the engineering shear xy, node by node.
        const auto mode = [&](int m) {
            std::vector<double> u(std::size_t(n), 0.0);
            for (int32_t k = 1; k <= 8; ++k) {
                const double x = w.vcore(2 * k - 1), y = w.vcore(2 * k);
                u[std::size_t(2 * k - 2)] = m == 0 ? x : m == 2 ? 0.5 * y : 0.0;
                u[std::size_t(2 * k - 1)] = m == 1 ? y : m == 2 ? 0.5 * x : 0.0;
            }
            return u;
        };
        for (int ma = 0; ma < 3; ++ma)
            for (int mb = 0; mb < 3; ++mb) {
                const std::vector<double> ua = mode(ma), ub = mode(mb);
                double form = 0.0;
                for (int32_t j = 1; j <= n; ++j)
                    for (int32_t i = 1; i <= n; ++i)
                        form += ua[std::size_t(w.kloce(i) - 1)] * w.vke(i + int64_t{n} * (j - 1)) *
                                ub[std::size_t(w.kloce(j) - 1)];
                EXPECT_NEAR(form, t * cg[ma][mb], 1e-12 * e1) << ma << " " << mb;
            }
    }
}

TEST_F(ToolboxPoint, Elas0StiffnessIsThatOfModel1) {
    const Shape shapes[] = {{"MBQ8", 2, 8, 1}, {"MBQ8", 2, 8, 2}, {"MBQ8", 2, 8, 3}, {"MTH20", 3, 20, 0}};
    for (const Shape &s : shapes) {
        SCOPED_TRACE(std::string(s.type) + " " + std::to_string(s.inat));
        for (int32_t icod : {2, 21}) {
            toolbox(s, "ELAS 0 1.E5 0.3\nCRT 2 10.\n", icod == 21 ? 2 : 1);
            run(icod);
            const int64_t n = int64_t{c.idle} * c.idle;
            std::vector<double> k(std::size_t(n), 0.0);
            for (int64_t i = 1; i <= n; ++i) k[std::size_t(i - 1)] = w.vke(i);
            const double t = s.inat == 3 ? c.vpree(1) : 0.0;
            classical(s, 1, 1e5, 0.3, {}, 1);
            if (s.inat == 3) w.vprop(elem.ncm + 1) = t;
            run(2);
            double kmax = 0.0, worst = 0.0;
            for (int64_t i = 1; i <= n; ++i) {
                kmax = std::max(kmax, std::abs(w.vke(i)));
                worst = std::max(worst, std::abs(w.vke(i) - k[std::size_t(i - 1)]));
            }
            EXPECT_GT(kmax, 1e3);
            EXPECT_LT(worst, 1e-12 * kmax) << icod;
        }
    }
}

} // namespace
} // namespace voran
