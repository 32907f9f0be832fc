// The multifibre beams in the non-linear modules against hand values: the
// fibre strains at the end sections (axial, bending, an inclined fibre that
// runs straight), the packing of the fibre tensors, the fibre forces of the
// tables (and the residual of elastic fibre stresses against K u), what each
// residual code does to the vector and the state, a fibre capped at its
// uniaxial yield stress, the procedure flags and stops, the buffer limit,
// the viscosity conversion, the explicit copy of the impact update and a
// fibre of the impact concrete model on the uniaxial von Mises path.
#include "families/beams/multifibre.hpp"

#include "laws/concrete/impact_concrete.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::Frame;

constexpr double kE = 3.0e4, kNu = 0.2;

// A section in the group's slots: laws and fibres (family 14 layout).
struct Section {
    FArray<int32_t> kprop = FArray<int32_t>(50);
    FArray<double> vpe = FArray<double>(200), vpg = FArray<double>(3000);
    int32_t offset = 0;
    int64_t next = 9;

    explicit Section(int32_t imod = 5) {
        kprop.fill(0);
        vpe.fill(0.0);
        vpg.fill(0.0);
        kprop(1) = imod;
        kprop(2) = 5;
        vpg(3) = 0.3;
        vpg(4) = 0.9;
        vpg(5) = -0.2;
        vpg(7) = 1.0;
    }
    void law(int32_t model, double e = kE, double nu = kNu, std::vector<double> more = {}) {
        const int32_t l = ++kprop(4);
        kprop(2 * l + 3) = model;
        kprop(2 * l + 4) = offset;
        vpe(offset + 2) = e;
        vpe(offset + 3) = nu;
        for (std::size_t k = 0; k < more.size(); ++k) vpe(offset + 4 + int64_t(k)) = more[k];
        offset += kel14(model);
    }
    int64_t fibre(double a, double y, double z, int32_t law = 1) {
        ++kprop(3);
        const int64_t start = next;
        for (double v : {double(law), a, y, z}) vpg(next++) = v;
        return start;
    }
    int64_t inclined(double a, double y0, double z0, double yl, double zl, int32_t law) {
        ++kprop(3);
        const int64_t start = next;
        for (double v : {double(law), a, y0, z0, yl, zl}) vpg(next++) = v;
        return start;
    }
};

// The oblique member of length 2.5 and its frame.
constexpr double kL = 2.5;
const Vec3 kAxis{1.0, 2.0, 2.0};

FArray<double> member() {
    FArray<double> x(6);
    const double n = 3.0;
    const double p0[3] = {0.5, -1.0, 2.0};
    for (int32_t c = 0; c < 3; ++c) {
        x(c + 1) = p0[c];
        x(c + 4) = p0[c] + kL * kAxis[std::size_t(c)] / n;
    }
    return x;
}

Frame frame() { return Frame(kAxis, {0.3, 0.9, -0.2}); }

// Global values (n of them) of local ones: four triples, then the rest.
FArray<double> global_values(const std::vector<double> &local, int32_t n) {
    const Frame f = frame();
    FArray<double> u(n);
    u.fill(0.0);
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t c = 0; c < 3; ++c)
            u(3 * t + c + 1) = local[std::size_t(3 * t)] * f.x[std::size_t(c)] +
                               local[std::size_t(3 * t + 1)] * f.y[std::size_t(c)] +
                               local[std::size_t(3 * t + 2)] * f.z[std::size_t(c)];
    for (int32_t k = 13; k <= n; ++k) u(k) = local[std::size_t(k - 1)];
    return u;
}

class MultifibreNonlinear : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        plas = Plas{};
        matini = Matini{};
        exp_ = Exp{};
        jeje = Jeje{};
    }
    void TearDown() override {
        plas = Plas{};
        cont = Cont{};
        ModelSandbox::TearDown();
    }
};

// ------------------------------------------------------------------ strains

TEST_F(MultifibreNonlinear, FibreStrainsAtTheEndSections) {
    Section s;
    s.law(1);
    s.law(20);
    const int64_t centre = s.fibre(1.0, 0.0, 0.0), high = s.fibre(1.0, 0.2, -0.1),
                  tendon = s.inclined(1.0, 0.2, -0.1, 0.2, -0.1, 2);
    FArray<double> x = member();
    // Stretch only: (u2 - u1) / L at both ends.
    std::vector<double> local(14, 0.0);
    local[0] = 1e-3;
    local[6] = 4e-3;
    FArray<double> u = global_values(local, 14);
    for (int32_t j : {1, 2})
        EXPECT_NEAR(caldef14(x.view(), u.view(), s.kprop.view(), s.vpg.view(), centre, j)(1, 1), 3e-3 / kL, 1e-15);
    // Equal end rotations about z: 6 y theta / L, then -6 y theta / L.
    const double theta = 2e-3;
    local.assign(14, 0.0);
    local[5] = local[11] = theta;
    u = global_values(local, 14);
    EXPECT_NEAR(caldef14(x.view(), u.view(), s.kprop.view(), s.vpg.view(), high, 1)(1, 1), 6 * 0.2 * theta / kL, 1e-15);
    EXPECT_NEAR(caldef14(x.view(), u.view(), s.kprop.view(), s.vpg.view(), high, 2)(1, 1), -6 * 0.2 * theta / kL,
                1e-15);
    EXPECT_NEAR(caldefmf(x.view(), u.view(), s.kprop.view(), s.vpg.view(), high, 2)(1, 1), -6 * 0.2 * theta / kL,
                1e-15);
    // A tendon running straight: the beam's strain plus (s2 - s1) / L, the
    // beam's torsion shear.  The twist (rx2 - rx1) / L about the centre
    // (Yc, Zc) = (0, 0) with the factor 1 of the section gives the shears
    // -z twist / 2 and y twist / 2 at both ends, the stiffness's torsion.
    local = {1e-4, 2e-4, -1e-4, 3e-4, 5e-4, -2e-4, 6e-4, -1e-4, 2e-4, 1e-4, -3e-4, 4e-4, 1e-3, 3e-3};
    u = global_values(local, 14);
    const double twist = (1e-4 - 3e-4) / kL;
    for (int32_t j : {1, 2}) {
        const Tensor beam = caldef14(x.view(), u.view(), s.kprop.view(), s.vpg.view(), high, j);
        const Tensor t = caldef14(x.view(), u.view(), s.kprop.view(), s.vpg.view(), tendon, j);
        EXPECT_NEAR(t(1, 1), beam(1, 1) + 2e-3 / kL, 1e-15) << j;
        EXPECT_NEAR(beam(1, 2), 0.1 * twist / 2.0, 1e-15) << j;
        EXPECT_NEAR(beam(1, 3), 0.2 * twist / 2.0, 1e-15) << j;
        EXPECT_EQ(beam(2, 1), beam(1, 2));
        EXPECT_EQ(beam(3, 1), beam(1, 3));
        EXPECT_NEAR(t(1, 2), beam(1, 2), 1e-15) << j;
        EXPECT_NEAR(t(1, 3), beam(1, 3), 1e-15) << j;
    }
}

TEST_F(MultifibreNonlinear, FibreTensorsArePackedFromTheirFirstRow) {
    FArray<double> v(6);
    for (int32_t k = 1; k <= 6; ++k) v(k) = k;
    Tensor t;
    rvpou(3, v.view(), t, 1);
    EXPECT_EQ(t(1, 1), 4.0);
    EXPECT_EQ(t(2, 1), 5.0);
    EXPECT_EQ(t(1, 2), 5.0);
    EXPECT_EQ(t(3, 1), 6.0);
    EXPECT_EQ(t(2, 2), 0.0);
    t(1, 2) = 7.0; // a tensor that lost its symmetry packs the mean
    rvpou(0, v.view(), t, 2);
    EXPECT_EQ(v(1), 4.0);
    EXPECT_EQ(v(2), 6.0);
    EXPECT_EQ(v(3), 6.0);
}

// ------------------------------------------------------------------- forces

TEST_F(MultifibreNonlinear, ForcesOfOneFibre) {
    FArray<double> st(6), f(12), g(12), d(12);
    st.fill(0.0);
    d.fill(0.0);
    // Equal axial stresses at the centre: -sigma A and sigma A only.
    st(1) = st(4) = 5.0;
    vfec14(5, 0.0, 0.0, 0.0, 0.0, 2.0, kL, d.view(), st.view(), 0, f.view());
    for (int32_t k = 1; k <= 12; ++k) EXPECT_EQ(f(k), k == 1 ? -10.0 : k == 7 ? 10.0 : 0.0) << k;
    // Models 6 and 10 add nothing at zero displacements; an inclined fibre
    // that runs straight gives the table of the straight one.
    const double words[6] = {3.0, 0.4, -0.7, -2.0, 0.1, 0.3};
    for (int32_t k = 1; k <= 6; ++k) st(k) = words[k - 1];
    vfec14(5, 0.2, -0.1, 0.05, 0.02, 2.0, kL, d.view(), st.view(), 0, f.view());
    vfec14(6, 0.2, -0.1, 0.05, 0.02, 2.0, kL, d.view(), st.view(), 0, g.view());
    for (int32_t k = 1; k <= 12; ++k) EXPECT_EQ(f(k), g(k)) << k;
    const std::array<std::array<double, 3>, 3> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    vfel14(0.2, -0.1, 0.2, -0.1, 0.05, 0.02, 2.0, kL, identity, st.view(), 0, g.view());
    for (int32_t k = 1; k <= 12; ++k) EXPECT_NEAR(f(k), g(k), 1e-14) << k;
    // By hand: entry 2 = (s1 - s2) y A / L, entry 6 = y s1 A, entry 12 = -y s2 A.
    EXPECT_NEAR(f(2), 5.0 * 0.2 * 2.0 / kL, 1e-14);
    EXPECT_NEAR(f(6), 0.2 * 3.0 * 2.0, 1e-14);
    EXPECT_NEAR(f(12), 0.2 * 2.0 * 2.0, 1e-14);
    EXPECT_NEAR(f(4), ((0.4 + 0.1) * (-0.12) - (-0.7 + 0.3) * 0.15) * 1.0, 1e-14);
}

// The residual of option 50 on the elastic stresses of u (with the shear of
// torsion) is the internal force K u, in node order.
TEST_F(MultifibreNonlinear, ResidualOfElasticStressesIsTheStiffnessTimesTheValues) {
    for (bool prestressed : {false, true}) {
        Section s;
        s.law(1);
        s.fibre(0.01, 0.1, 0.05);
        s.fibre(0.02, -0.1, 0.05);
        s.fibre(0.01, 0.1, -0.05);
        s.fibre(0.02, -0.12, -0.05);
        const int32_t n = prestressed ? 14 : 12;
        cont.nsig = 6 * 4 + 21;
        FArray<double> x = member(), k(n * n), s0(200), state(400), f(n), u2(n);
        s0.fill(0.0);
        state.fill(0.0);
        u2.fill(0.0);
        const std::vector<double> local{1e-4, 2e-4, -1e-4, 3e-4, 5e-4, -2e-4, 6e-4, -1e-4, 2e-4, 1e-4, -3e-4, 4e-4,
                                        0.0, 0.0};
        FArray<double> u = global_values(local, n);
        if (prestressed) {
            rig14(s.kprop.view(), u.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), k.view(), 2);
            cont14(x.view(), s.kprop.view(), s.vpe.view(), s.vpg.view(), u.view(), s0.view(), 2);
            rsmc14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), state.view(), f.view(), u.view(),
                   u2.view(), 2, 50);
        } else {
            rigmf(s.kprop.view(), u.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), k.view(), 2);
            contmf(x.view(), s.kprop.view(), s.vpe.view(), s.vpg.view(), u.view(), s0.view(), 2);
            rsmcmf(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), state.view(), f.view(), u.view(),
                   u2.view(), 2, 0, {}, {}, 50);
        }
        double size = 0.0;
        std::vector<double> ku(std::size_t(n), 0.0);
        for (int32_t i = 1; i <= 12; ++i)
            for (int32_t j = 1; j <= 12; ++j) ku[std::size_t(i - 1)] += k(i + n * (j - 1)) * u(j);
        for (double v : ku) size = std::max(size, std::fabs(v));
        // Node order of family 14: node 2's values from position 8.
        for (int32_t i = 1; i <= 12; ++i) {
            const int32_t at = prestressed && i > 6 ? i + 1 : i;
            EXPECT_NEAR(f(at), ku[std::size_t(i - 1)], 1e-9 * size) << prestressed << " " << i;
        }
        if (prestressed) {
            EXPECT_EQ(f(7), 0.0);
            EXPECT_EQ(f(14), 0.0);
        }
    }
}

// ------------------------------------------------------ residual codes

struct ResidualRun {
    Section s;
    FArray<double> x = member(), s0 = FArray<double>(200), state = FArray<double>(400), f = FArray<double>(14),
                   u = FArray<double>(14), u2 = FArray<double>(14);
    ResidualRun(int32_t model, std::vector<double> more = {}, double nu = kNu) {
        s.law(model, kE, nu, std::move(more));
        s.fibre(0.01, 0.1, 0.05);
        s.fibre(0.02, -0.1, 0.05);
        cont.nsig = 6 * 2 + 21;
        s0.fill(0.0);
        state.fill(0.0);
        f.fill(0.0);
        u2.fill(0.0);
        u = global_values({1e-3, 2e-4, -1e-4, 3e-4, 5e-4, -2e-4, 4e-3, -1e-4, 2e-4, 1e-4, -3e-4, 4e-4, 0, 0}, 14);
    }
    void run(int32_t icod) {
        rsmc14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), state.view(), f.view(), u.view(),
               u2.view(), 2, icod);
    }
    double norm() const {
        double m = 0.0;
        for (int32_t k = 1; k <= 14; ++k) m = std::max(m, std::fabs(f(k)));
        return m;
    }
};

TEST_F(MultifibreNonlinear, WhatEachResidualCodeDoes) {
    plas.imet = 1;
    // 50: the forces of the stress record as it stands, the state kept.
    ResidualRun a(1);
    a.s0(1) = a.s0(4) = 7.0;
    a.run(50);
    EXPECT_NEAR(a.f(1), -7.0 * 0.01 * frame().x[0], 1e-15);
    EXPECT_NEAR(a.f(8), 7.0 * 0.01 * frame().x[0], 1e-15);
    for (int32_t k = 1; k <= 400; ++k) EXPECT_EQ(a.state(k), 0.0);
    // 54: every fibre updated (the elastic stress of the strain of u),
    // nothing added.
    ResidualRun b(1, {}, 0.0);
    b.run(54);
    EXPECT_EQ(b.norm(), 0.0);
    const Tensor e = caldef14(b.x.view(), b.u.view(), b.s.kprop.view(), b.s.vpg.view(), 9, 1);
    EXPECT_NE(e(1, 1), 0.0);
    EXPECT_NEAR(b.s0(1), kE * e(1, 1), 1e-9 * std::fabs(kE * e(1, 1)));
    EXPECT_NEAR(b.state(1), b.s0(1), 1e-12);
    // 51 under the initial-stress method with fibres that stay elastic
    // (procedure 0): nothing.
    ResidualRun c(1);
    c.run(51);
    EXPECT_EQ(c.norm(), 0.0);
    // The same under the tangent method: the forces of the updated stresses.
    plas.imet = 2;
    ResidualRun d(1);
    d.run(51);
    EXPECT_GT(d.norm(), 0.0);
}

// A Von Mises fibre (sigma_y = sqrt(3) K, nu = 0, indicator 5) stretched
// past yield: one pass takes the uniaxial prediction back radially in the
// deviatoric plane and drops the lateral stresses, sigma_e / 3 + 2 sigma_y
// / 3; the residual is the force of the stress taken off.  Passes from the
// corrected stress, as the iterations of the module make them (the state
// reset to the stress record, no further strain), bring it to sigma_y.
TEST_F(MultifibreNonlinear, AStretchedFibreGoesBackToItsYieldStress) {
    plas.imet = 1;
    const double k = 10.0, sy = std::sqrt(3.0) * k;
    ResidualRun r(11, {k}, 0.0);
    r.u = global_values({0, 0, 0, 0, 0, 0, 2e-3, 0, 0, 0, 0, 0, 0, 0}, 14);
    const double eps = 2e-3 / kL, elastic = kE * eps;
    ASSERT_GT(elastic, sy);
    // The stress record holds the elastic prediction, the state the start.
    for (int32_t w : {1, 4, 7, 10}) r.s0(w) = elastic;
    r.run(51);
    const double once = elastic / 3.0 + 2.0 * sy / 3.0;
    for (int32_t w : {1, 4, 7, 10}) EXPECT_NEAR(r.s0(w), once, 1e-9 * sy) << w;
    const Frame fr = frame();
    const double taken = (elastic - once) * 0.03;
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(r.f(c + 1), -taken * fr.x[std::size_t(c)], 1e-9 * taken);
        EXPECT_NEAR(r.f(c + 8), taken * fr.x[std::size_t(c)], 1e-9 * taken);
    }
    r.u.fill(0.0);
    for (int32_t pass = 0; pass < 40; ++pass) {
        for (int32_t w = 1; w <= 12; ++w) r.state(w) = r.s0(w);
        r.run(51);
    }
    for (int32_t w : {1, 4, 7, 10}) EXPECT_NEAR(r.s0(w), sy, 1e-6 * sy) << w;
}

TEST_F(MultifibreNonlinear, ProcedureFlagsAndLawsWithoutProcedure) {
    struct Case {
        int32_t model;
        int32_t flag;
    };
    for (const Case &c : {Case{80, 1}, Case{76, 1}, Case{20, 0}, Case{1, 0}}) {
        ResidualRun r(c.model);
        r.u.fill(0.0);
        int32_t flag = 0;
        EXPECT_EQ(exit_status_of([&] {
                      ctmc14(r.x.view(), r.s0.view(), r.state.view(), r.u.view(), r.u2.view(), r.s.kprop.view(),
                             r.s.vpe.view(), r.s.vpg.view(), 9, 1, 0, 2, flag, 51);
                  }),
                  -1)
            << c.model << screen();
        EXPECT_EQ(flag, c.flag) << c.model;
    }
    for (int32_t model : {44, 61, 94}) {
        for (bool prestressed : {true, false}) {
            ResidualRun r(model);
            const size_t before = screen().size();
            int32_t flag = 0;
            EXPECT_EQ(exit_status_of([&] {
                          if (prestressed)
                              ctmc14(r.x.view(), r.s0.view(), r.state.view(), r.u.view(), r.u2.view(),
                                     r.s.kprop.view(), r.s.vpe.view(), r.s.vpg.view(), 9, 1, 0, 2, flag, 51);
                          else
                              ctmcmf(r.x.view(), r.s0.view(), r.state.view(), r.u.view(), r.u2.view(),
                                     r.s.kprop.view(), r.s.vpe.view(), r.s.vpg.view(), 9, 1, 0, 2, 51, flag);
                      }),
                      1)
                << model;
            const std::string text = prestressed ? " Sous-programme CTMC14 " : " Sous-programme CTMCNL ";
            EXPECT_NE(screen().substr(before).find(text), std::string::npos) << model << screen();
        }
    }
}

TEST_F(MultifibreNonlinear, FourHundredFibresFitTheBufferAndOneMoreStops) {
    for (int32_t nfib : {400, 401}) {
        Section s;
        s.law(1);
        for (int32_t i = 0; i < nfib; ++i) s.fibre(1e-4, 0.001 * i, 0.0);
        cont.nsig = 6 * nfib + 21;
        FArray<double> x = member(), s0(cont.nsig), state(3 * int64_t{cont.nsig}), f(14), u(14), u2(14);
        s0.fill(1.0);
        state.fill(0.0);
        u.fill(0.0);
        u2.fill(0.0);
        const int status = exit_status_of([&] {
            rsmc14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), state.view(), f.view(), u.view(),
                   u2.view(), 2, 50);
        });
        EXPECT_EQ(status, nfib == 400 ? -1 : 1) << nfib;
        if (nfib == 400) {
            EXPECT_NEAR(f(8), 400 * 1e-4 * frame().x[0], 1e-12);
        }
    }
    EXPECT_NE(status_file().find("801"), std::string::npos);
}

// -------------------------------------------------------- impact laws

TEST_F(MultifibreNonlinear, ViscosityOfLaw51IsConverted) {
    FArray<double> v(20);
    v.fill(0.0);
    // Offset 2, four criterion parameters: PV1, PV2 at 2 + 4 + 4 = 10, 11.
    v(10) = 1.0;
    v(11) = 2.0;
    parvs14(v.view(), 51, 4, 2);
    EXPECT_DOUBLE_EQ(v(10), 2.0);
    EXPECT_DOUBLE_EQ(v(11), 100.0);
    v(10) = v(11) = 3.0;
    parvs14(v.view(), 61, 4, 2); // another law: untouched
    EXPECT_EQ(v(10), 3.0);
    EXPECT_EQ(exit_status_of([&] { parvs14(v.view(), 51, 4, 2); }), 1);
    EXPECT_NE(listing().find("Erreur de donnees viscosite le module dynamique est trop faible"), std::string::npos);
    EXPECT_NE(screen().find("Erreur de donnees viscosite"), std::string::npos);
}

// Explicit scheme, mode 1: the stress record copied to the state, the
// fourth internal variable takes the third's value; no law is called.
TEST_F(MultifibreNonlinear, ExplicitImpactPassOfModeOneCopiesTheStresses) {
    Section s(106);
    s.kprop(4) = 1;
    s.kprop(6) = 11; // ILOIP
    s.fibre(0.01, 0.1, 0.0);
    cont.nsig = 6 + 21;
    FArray<double> x = member(), s0(100), state(200), f(14), u(14), u2(14);
    for (int32_t k = 1; k <= 100; ++k) s0(k) = k;
    state.fill(0.0);
    u.fill(0.0);
    u2.fill(0.0);
    for (int32_t j = 1; j <= 2; ++j) state(2 * 27 + j + 2 * 2) = 10.0 * j; // variable 3 of point j
    ASSERT_NE(exp_.explicit_scheme, 0);
    rsmcci14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), state.view(), f.view(), u.view(),
             u2.view(), 2, 520);
    for (int32_t w = 1; w <= 6; ++w) EXPECT_EQ(state(w), s0(w)) << w;
    for (int32_t j = 1; j <= 2; ++j) EXPECT_EQ(state(2 * 27 + j + 2 * 3), 10.0 * j) << j;
    EXPECT_EQ(jeje.point, 3);
    // S0 - S is 0 for every word: no force.
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(f(k), 0.0) << k;
}

// The implicit scheme gathers the law's values by the counts of its pieces
// and calls the point update: from rest with no displacement the fibre
// stays unstressed and the element vector is zero.
TEST_F(MultifibreNonlinear, ImplicitImpactPassRunsThePointUpdate) {
    Section s(106);
    s.kprop(4) = 1;
    s.kprop(6) = 11;
    s.fibre(0.01, 0.1, 0.0);
    cont.nsig = 6 + 21;
    FArray<double> x = member(), s0(100), state(200), f(14), u(14), u2(14);
    s0.fill(0.0);
    state.fill(0.0);
    u.fill(0.0);
    u2.fill(0.0);
    f.fill(7.0);
    exp_.explicit_scheme = 0;
    EXPECT_EQ(exit_status_of([&] {
                  rsmcci14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(), state.view(), f.view(),
                           u.view(), u2.view(), 2, 510);
              }),
              -1)
        << screen() << errors();
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(f(k), 0.0) << k;
}

// A fibre of model 106 (E = 30000, nu = 0.2, von Mises K = 10, H12 = 3000)
// stretched by 240 equal steps of the end section's axial displacement to
// the strain 1.2e-3, code 510 then 520 at every step as the impact module
// runs them: sigma = E eps up to sqrt(3) K, then flat (criterion 11) or
// (sqrt(3) K + H12 eps) / (1 + H12 / E) (criterion 12).  The explicit
// scheme meets the law as the point does: within 1e-6 for criterion 11,
// 2e-3 for criterion 12 (its closed-form return is first order in the
// step).  The implicit scheme meets it within 1e-6 on both branches, its
// local solve converging on every plastic step (no cap on the screen).
TEST_F(MultifibreNonlinear, ImpactFibreFollowsTheUniaxialVonMisesLaw) {
    const double k = 10.0, h12 = 3000.0, root3k = std::sqrt(3.0) * k, total = 1.2e-3;
    const int steps = 240;
    for (int32_t criterion : {11, 12})
        for (int32_t scheme : {0, 1}) {
            Section s(106);
            s.kprop(4) = 1;
            s.kprop(6) = criterion; // ILOIP, no viscosity or damage, offset 0
            const double values[] = {2.4, kE, kNu, k, h12};
            for (int32_t w = 1; w <= 5; ++w) s.vpe(w) = values[w - 1];
            s.fibre(0.01, 0.1, 0.0);
            cont.nsig = 6 + 21;
            FArray<double> x = member(), s0(100), state(200), f(14);
            s0.fill(0.0);
            state.fill(0.0);
            // The yield value of criterion 12 starts at K (the initial
            // pass); the implicit update holds it in variable 1, the
            // explicit one in variable 2.
            for (int32_t j = 1; j <= 2; ++j) state(2 * 27 + j + 2 * scheme) = k;
            const FArray<double> du = global_values({0, 0, 0, 0, 0, 0, total * kL / steps, 0, 0, 0, 0, 0, 0, 0}, 14);
            FArray<double> u = du, u2 = du;
            exp_.explicit_scheme = scheme;
            const std::size_t before = screen().size();
            for (int step = 1; step <= steps; ++step) {
                for (int32_t icod : {510, 520})
                    ASSERT_EQ(exit_status_of([&] {
                                  rsmcci14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), s0.view(),
                                           state.view(), f.view(), u.view(), u2.view(), 2, icod);
                              }),
                              -1)
                        << screen() << errors();
                const double eps = total * step / steps;
                const bool plastic = kE * eps > root3k;
                double want = std::min(kE * eps, root3k);
                if (criterion == 12 && plastic) want = (root3k + h12 * eps) / (1 + h12 / kE);
                double tol = criterion == 12 && scheme == 1 ? 2e-3 : 1e-6;
                for (int32_t w : {1, 4}) {
                    ASSERT_NEAR(s0(w), want, tol * want) << criterion << " scheme " << scheme << " step " << step;
                    EXPECT_EQ(state(w), s0(w));
                    EXPECT_EQ(s0(w + 1), 0.0);
                    EXPECT_EQ(s0(w + 2), 0.0);
                }
            }
            EXPECT_EQ(screen().find("100 iterations effectuees", before), std::string::npos) << scheme;
        }
}

} // namespace
} // namespace voran
