// The second member of an MPLI sub-step (mbremp) on two unit-square OBQ4
// elements of family 45, against hand values: the start-of-step flows
// dt H p0 and dt L T0 (code 61), the self-weight of the step (code 88), the
// loads weighted over the sub-step and the forces of the prescribed
// pressure increments, for theta = 1 and 0.5; none of the latter when no
// prescribed value is non-zero (cond word 3 = 0).
#include "modules/poromechanics/mpli.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/run_files.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

// Nodes 1 (0, 0), 2 (1, 0), 3 (1, 1), 4 (0, 1), 5 (2, 0), 6 (2, 1);
// elements 1-2-3-4 and 2-5-6-3.  u_x, u_y held at node 1, u_x at node 4
// (value 0); p at nodes 5 and 6 prescribed to 7 (two non-zero values).
// Model 1 in plane strain: E 1e7, nu 0.25, rho 2000, rho_f 1000,
// M 5e7, k 1e-3, b 0.8, CE0 2930, k_T 586 (both divided by T0 + 273 = 293
// when read), a0 200, 3am 1e-4.
const std::string kSquares = R"(COOR
1 0
6 2
0 0
1 0
1 1
0 1
2 0
2 1
ELEM
1 0
2 1
1 5 9
1 2 3 4
2 5 6 3
OBQ4 OBQ4
1 1
soil
1 1 2000. 1.E7 .25 1000. .3 5.E7 1.E-3 1.E-3 0. .8 2930. 586. 586. 0. 200. 1.E-4 20.
COND
1
NUL
2
1 1
1 1 0 0
2
1 4
1 0 0 0
0
IMP
2
2 5 6
3
7. 7.
0
)";

constexpr double kRho = 2000.0, kRhoF = 1000.0, kInvM = 1.0 / 5e7, kPerm = 1e-3, kB = 0.8, kCond = 2.0,
                 kAm3 = 1e-4;

// One-dimensional integrals of the linear shapes on [0, 1]: of N_a N_b and
// of N_a N_b' (a, b the node coordinates 0 or 1).
double mass1(double a, double b) { return a == b ? 1.0 / 3.0 : 1.0 / 6.0; }
double slope(double a) { return a > 0.5 ? 1.0 : -1.0; }

struct Local {
    double x, y;
};

// Unit-square integrals between local nodes i and k: m = int N_i N_k,
// h = int grad N_i . grad N_k, and the coupling int N_k dN_i/dx_d.
double m_of(const Local &i, const Local &k) { return mass1(i.x, k.x) * mass1(i.y, k.y); }
double h_of(const Local &i, const Local &k) {
    return slope(i.x) * slope(k.x) * mass1(i.y, k.y) + slope(i.y) * slope(k.y) * mass1(i.x, k.x);
}
double q_of(const Local &i, const Local &k, int d) {
    return d == 1 ? 0.5 * slope(i.x) * mass1(i.y, k.y) : 0.5 * slope(i.y) * mass1(i.x, k.x);
}

class SecondMemberOfFamily45 : public testing::ModuleRun {
  protected:
    int32_t neq = 0;
    FArray<int32_t> kloce, kinte, keb;
    FArray<double> vcore, vke, vfe, vdle, vint, vcone, vnoli, vkgd, vkgs, vkgi, vtrav;
    FArray<double> ut, ui, pt, pi, vpt, vpi, vfg;
    const std::vector<std::vector<int32_t>> elements{{1, 2, 3, 4}, {2, 5, 6, 3}};
    const std::array<double, 2> x0{0.0, 1.0};

    void SetUp() override {
        ModuleRun::SetUp();
        start();
        run_modules(kSquares, [](const std::string &) {});
        number_coupled_equations(kup2p1);
        neq = reso.neq;
        const int64_t m = asse.ndle, nelt = elem.nelt;
        const auto fresh = [](FArray<double> &a, int64_t n) {
            a.allocate(std::max<int64_t>(n, 1));
            a.fill(0.0);
        };
        kloce.allocate(m);
        kinte.allocate(2 * nelt);
        keb.allocate(3);
        keb(1) = 1;
        keb(2) = neq + 1;
        fresh(vcore, int64_t{elem.nnel} * codl.ndim);
        fresh(vke, 2 * m * m);
        fresh(vfe, m);
        fresh(vdle, 2 * m);
        fresh(vint, pint.lpint);
        fresh(vcone, cont.nsig);
        fresh(vnoli, 1);
        fresh(vkgd, neq);
        fresh(vkgs, 1);
        fresh(vkgi, 1);
        fresh(vtrav, codl.ndlt);
        for (FArray<double> *a : {&ut, &ui, &vpt, &vpi, &vfg}) fresh(*a, neq);
        fresh(pt, model::vdimp.size());
        fresh(pi, model::vdimp.size());
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, 1);
        asse.nsym = 0;
        pas.dt = 0.5;
        // The state: totals and increments of every unknown, by equation or
        // by prescribed number; the held displacements do not move.
        for (int32_t n = 1; n <= codl.nnt; ++n)
            for (int32_t j = 1; j <= 4; ++j) {
                const int32_t e = model::kneq(model::kdlnc(n) + j);
                const double inc = e < 0 && j <= 2 ? 0.0 : increment(n, j);
                if (e > 0) ut(e) = total(n, j), ui(e) = inc;
                if (e < 0) pt(-e) = total(n, j), pi(-e) = inc;
            }
        for (int32_t e = 1; e <= neq; ++e) vpt(e) = 3.0 * e, vpi(e) = 0.5 * e;
        cchar.nchar = 1;
        poids.load_case = 1;
        gravi.g[0] = 0.0;
        gravi.g[1] = -10.0;
        gravi.factor = 0.8;
        gravi.increment = 0.2;
    }

    static double total(int32_t n, int32_t j) { return j <= 2 ? 1e-3 * (n + j) : 100.0 * j + 7.0 * n + n * n; }
    static double increment(int32_t n, int32_t j) { return j <= 2 ? 1e-4 * n : j + 0.5 * n; }

    void run() {
        mbremp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm, kinte.view(),
               fint, keb.view(), vnoli.view(), 0, ut.view(), pt.view(), ui.view(), pi.view(), kloce.view(),
               vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(),
               vkgd.view(), vkgs.view(), vkgi.view(), vpt.view(), vpi.view(), vfg.view(), vtrav.view());
    }

    int32_t equation(int32_t n, int32_t j) const { return model::kneq(model::kdlnc(n) + j); }
    // Value at the start of the step and prescribed increment of (n, j).
    double start_value(int32_t n, int32_t j) const {
        const int32_t e = equation(n, j);
        return e > 0 ? ut(e) - ui(e) : pt(-e) - pi(-e);
    }
    double prescribed_increment(int32_t n, int32_t j) const {
        const int32_t e = equation(n, j);
        return e < 0 ? pi(-e) : 0.0;
    }
    Local local(int32_t el, int32_t n) const {
        const double *c = &model::vcorg(2 * n - 1);
        return {c[0] - x0[size_t(el)], c[1]};
    }

    // The second member by hand, by equation; `forces` adds those of the
    // prescribed pressure increments.
    std::vector<double> by_hand(double theta, bool forces) const {
        const double dt = pas.dt;
        std::vector<double> f(size_t(neq) + 1, 0.0);
        const auto add = [&](int32_t n, int32_t j, double v) {
            const int32_t e = equation(n, j);
            if (e > 0) f[size_t(e)] += v;
        };
        const double dw = -dt * kRhoF * (gravi.factor - (1.0 - theta) * gravi.increment);
        for (size_t el = 0; el < elements.size(); ++el)
            for (int32_t a : elements[el]) {
                const Local la = local(int32_t(el), a);
                // Self weight: rho g5 g int N_a, and int grad N_a . k dw g.
                add(a, 2, kRho * gravi.increment * gravi.g[1] * 0.25);
                add(a, 3, kPerm * dw * gravi.g[1] * 0.5 * slope(la.y));
                for (int32_t k : elements[el]) {
                    const Local lk = local(int32_t(el), k);
                    // Code 61: dt H p0, dt L T0.
                    add(a, 3, dt * kPerm * h_of(la, lk) * start_value(k, 3));
                    add(a, 4, dt * kCond * h_of(la, lk) * start_value(k, 4));
                    if (!forces) continue;
                    // Minus the matrix columns of the prescribed pressures
                    // times their increments: -Q^T, -(S + theta dt H), P.
                    const double dp = prescribed_increment(k, 3);
                    for (int32_t d = 1; d <= 2; ++d) add(a, d, kB * q_of(la, lk, d) * dp);
                    add(a, 3, (kInvM * m_of(la, lk) + theta * dt * kPerm * h_of(la, lk)) * dp);
                    add(a, 4, -kAm3 * m_of(la, lk) * dp);
                }
            }
        // The loads: the increment in the displacement rows, the weighted
        // flow elsewhere.
        for (int32_t n = 1; n <= codl.nnt; ++n)
            for (int32_t j = 1; j <= 4; ++j) {
                const int32_t e = equation(n, j);
                if (e <= 0) continue;
                f[size_t(e)] += j <= 2 ? vpi(e) : -dt * (theta * vpt(e) + (1.0 - theta) * (vpt(e) - vpi(e)));
            }
        return f;
    }

    void expect_by_hand(double theta, bool forces) {
        const std::vector<double> want = by_hand(theta, forces);
        double size = 0.0;
        for (int32_t e = 1; e <= neq; ++e) size = std::max(size, std::fabs(want[size_t(e)]));
        for (int32_t e = 1; e <= neq; ++e) EXPECT_NEAR(vfg(e), want[size_t(e)], 1e-12 * size) << e;
    }
};

TEST_F(SecondMemberOfFamily45, TheModelAsNumbered) {
    // 24 unknowns less 3 held displacements and 2 prescribed pressures.
    EXPECT_EQ(codl.ndlt, 24);
    EXPECT_EQ(neq, 19);
    EXPECT_EQ(cond.nclnz, 2);
    EXPECT_LT(equation(5, 3), 0);
    EXPECT_LT(equation(4, 1), 0);
    EXPECT_GT(equation(4, 2), 0);
    EXPECT_EQ(pi(-equation(5, 3)), 5.5);
    EXPECT_EQ(pi(-equation(6, 3)), 6.0);
}

TEST_F(SecondMemberOfFamily45, TermByTermForBothWeights) {
    for (const double theta : {1.0, 0.5}) {
        SCOPED_TRACE(theta);
        pas.theta = theta;
        run();
        expect_by_hand(theta, true);
    }
}

// A few values written out: p row of node 1 (element 1 alone, start
// pressures 308, 318, 330, 344 at nodes 1 to 4, less 3.5, 4, 4.5, 5):
// dt k (2/3 p1 - 1/6 p2 - 1/3 p3 - 1/6 p4) + the weight term
// k dw g (-1/2) + the load -dt (theta F + (1 - theta) (F - dF)).
TEST_F(SecondMemberOfFamily45, ThePressureRowOfTheFirstNode) {
    pas.theta = 0.5;
    run();
    const double p1 = 304.5, p2 = 314.0, p3 = 325.5, p4 = 339.0;
    const double flow = 0.5 * 1e-3 * (2.0 / 3.0 * p1 - p2 / 6.0 - p3 / 3.0 - p4 / 6.0);
    const double weight = 1e-3 * (-0.5 * 1000.0 * (0.8 - 0.5 * 0.2)) * -10.0 * -0.5;
    const int32_t e = equation(1, 3);
    ASSERT_EQ(e, 1);
    const double load = -0.5 * (0.5 * 3.0 + 0.5 * (3.0 - 0.5));
    EXPECT_NEAR(vfg(e), flow + weight + load, 1e-15);
    EXPECT_NEAR(flow, -0.0071666666666666667, 1e-15);
    EXPECT_NEAR(weight, -1.75, 1e-15);
}

// Without a non-zero prescribed value the forces of the increments are
// not formed, whatever the increments hold.
TEST_F(SecondMemberOfFamily45, NoForcesWhenNoPrescribedValueIsNonZero) {
    cond.nclnz = 0;
    for (const double theta : {1.0, 0.5}) {
        SCOPED_TRACE(theta);
        pas.theta = theta;
        run();
        expect_by_hand(theta, false);
    }
}

} // namespace
} // namespace voran
