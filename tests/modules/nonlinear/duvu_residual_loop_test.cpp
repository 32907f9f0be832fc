// The residual assembly loop of DUVU and the residual evaluations of the
// iterations on a distorted patch of MBQ8 elements in a linear field: the
// internal forces cancel at the free inner nodes and give the traction
// resultants on the free outline; the elements the loop leaves out; the
// residual of every method after an exact solution; the loop's own
// bookkeeping on an element of 30 nodes.
#include "modules/nonlinear/duvu.hpp"

#include "fe/family_dispatch.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/duvu_patch.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

class ResidualLoop : public testing::DuvuPatch {
  protected:
    // The traction resultants of the uniform stresses on the free outline
    // (a quadratic edge of length L gives L/6 of its traction to each end
    // and 2L/3 to its middle), by equation.
    std::vector<double> traction_resultants() {
        std::vector<double> f(std::size_t(neq) + 1, 0.0);
        for (const Edge &edge : edges) {
            const auto &p = x[std::size_t(edge.n1 - 1)], &q = x[std::size_t(edge.n2 - 1)];
            const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
            const double t[2] = {sigma[0] * edge.nx + sigma[2] * edge.ny, sigma[2] * edge.nx + sigma[1] * edge.ny};
            for (const auto &[node, share] : {std::pair{edge.n1, 1.0 / 6}, {edge.mid, 2.0 / 3}, {edge.n2, 1.0 / 6}})
                for (int32_t d = 1; d <= 2; ++d)
                    if (equation(node, d) > 0) f[std::size_t(equation(node, d))] += share * length * t[d - 1];
        }
        return f;
    }
    double largest(FView<double> v) {
        double m = 0.0;
        for (int32_t i = 1; i <= neq; ++i) m = std::max(m, std::fabs(v(i)));
        return m;
    }
    // Sentinel values in the stresses and the state of element e.
    void mark(int32_t e) {
        for (int32_t i = 1; i <= c; ++i) stress(e, i) = 7.0 + i;
        for (int32_t i = 1; i <= pinl.value; ++i) state(e, i) = -3.0 - i;
    }
    bool marked(int32_t e) {
        for (int32_t i = 1; i <= c; ++i)
            if (stress(e, i) != 7.0 + i) return false;
        for (int32_t i = 1; i <= pinl.value; ++i)
            if (state(e, i) != -3.0 - i) return false;
        return true;
    }
    bool untouched_nodes(int32_t e, FView<double> v) {
        for (int32_t node : nodes_of(e))
            for (int32_t d = 1; d <= 2; ++d)
                if (equation(node, d) > 0 && v(equation(node, d)) != 0.0) return false;
        return true;
    }
};

// The internal forces (option 52) of the linear field: zero at the free
// inner nodes, the traction resultants on the free outline, nothing at the
// prescribed left edge; the stresses of the field in every element.
TEST_F(ResidualLoop, PatchInALinearFieldIsInEquilibrium) {
    read_model(false);
    plas.imet = 2;
    FArray<double> u = field_vector(), vres(neq);
    Rgdt codes;
    codes.icod = 52;
    rsvres(a, u.view(), u.view(), vres.view(), 0, codes);

    const std::vector<double> f = traction_resultants();
    const double scale = largest(vres.view());
    ASSERT_GT(scale, 1.0);
    int32_t inner = 0, edge = 0;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const bool patch = std::any_of(elements.begin(), elements.begin() + 16, [&](const auto &e) {
            return std::find(e.begin(), e.end(), n) != e.end();
        });
        if (!patch) continue;
        for (int32_t d = 1; d <= 2; ++d) {
            const int32_t q = equation(n, d);
            if (q <= 0) {
                EXPECT_TRUE(left[std::size_t(n - 1)]) << n;
                continue;
            }
            (outline[std::size_t(n - 1)] ? edge : inner) += 1;
            EXPECT_NEAR(vres(q), f[std::size_t(q)], 1e-10 * scale) << "node " << n << " direction " << d;
        }
    }
    EXPECT_EQ(inner, 2 * 33); // the 9 inner corners and 24 inner mid-sides
    EXPECT_EQ(edge, 2 * 23);  // the outline less the 9 nodes of its left edge
    for (int32_t e = 1; e <= 16; ++e)
        for (int32_t i = 1; i <= c; ++i) EXPECT_NEAR(stress(e, i), sigma[std::size_t((i - 1) % 4)], 1e-10) << e;
    EXPECT_EQ(codes.nnel, 4); // the last element's counts
    EXPECT_EQ(codes.ndle, 8);
    EXPECT_EQ(assmie.element, elem.nelt);
}

// A group without stiffness and a group whose phase has not come are left
// out: no forces at their nodes, their stresses and states as they were.
// Once the phase has come its element takes part.
TEST_F(ResidualLoop, ElementsLeftOutKeepTheirState) {
    read_model(false);
    plas.imet = 2;
    murta.words(1) = 1;
    murta.words(4) = 2; // group 3 from increment 2
    FArray<double> u = field_vector(), vres(neq);
    for (int32_t e : {17, 18, 19}) mark(e);
    Rgdt codes;
    codes.icod = 52;
    rsvres(a, u.view(), u.view(), vres.view(), 0, codes);
    EXPECT_TRUE(marked(17));
    EXPECT_TRUE(marked(18));
    EXPECT_TRUE(untouched_nodes(17, vres.view()));
    EXPECT_TRUE(untouched_nodes(18, vres.view()));
    EXPECT_FALSE(marked(19));
    EXPECT_FALSE(untouched_nodes(19, vres.view()));

    bfgs.incr = 2;
    rsvres(a, u.view(), u.view(), vres.view(), 0, codes);
    EXPECT_TRUE(marked(17));
    EXPECT_FALSE(marked(18));
    EXPECT_FALSE(untouched_nodes(18, vres.view()));
}

// Which elements the loop hands to their family, seen by a stand-in
// family: material model 25 is never left out.
std::vector<int32_t> visited;
void noting_family(ElementCall &c) {
    if (c.icod == 1 || c.icod == 11 || c.icod == 12) {
        libele(c);
        return;
    }
    visited.push_back(c.ie);
}

TEST_F(ResidualLoop, ModelTwentyFiveIsNeverLeftOut) {
    read_model(false);
    a.routine = noting_family;
    FArray<double> u = field_vector(), vres(neq);
    Rgdt codes;
    codes.icod = 51;
    const int64_t reals = elem.ncm + elem.nprel;
    const struct {
        int32_t imod;
        double young;
        int32_t phase;
        bool visits;
    } cases[] = {{1, 0.0, 0, false}, {25, 0.0, 0, true}, {1, 1300.0, 5, false}, {25, 1300.0, 5, true},
                 {1, 1300.0, 1, true}};
    for (const auto &k : cases) {
        model::kprop(2 * elem.ncg + 1) = k.imod; // group 3
        model::vprop(2 * reals + 2) = k.young;
        murta.words(1) = k.phase > 0 ? 1 : 0;
        murta.words(4) = k.phase;
        visited.clear();
        rsvres(a, u.view(), u.view(), vres.view(), 0, codes);
        EXPECT_EQ(std::count(visited.begin(), visited.end(), 18), k.visits ? 1 : 0)
            << k.imod << " " << k.young << " " << k.phase;
        EXPECT_EQ(std::count(visited.begin(), visited.end(), 17), 0); // group 2 has no stiffness
    }
}

// ------------------------------------------------------ residual by method

class MethodResidual : public ResidualLoop {
  protected:
    FArray<double> vui, vuj, vut, vpt, vinit, vres, vui1, vfi1, vui2, vup, vtrav;
    FArray<int32_t> kj;
    IterationVectors v;

    void vectors() {
        for (auto *w : {&vui, &vuj, &vut, &vpt, &vinit, &vres, &vui1, &vfi1, &vui2, &vup, &vtrav}) {
            w->allocate(neq);
            w->fill(0.0);
        }
        kj.allocate(neq);
        kj.fill(0);
        v = IterationVectors{vui.view(), vuj.view(), vut.view(), vpt.view(), vinit.view(), vres.view(), vui1.view(),
                             vfi1.view(), vui2.view(), vup.view(), vtrav.view(), kj.view()};
    }

    // A fresh start: no stresses, no states, no displacements.
    void at_rest() {
        std::fill(vcoel.data(), vcoel.data() + vcoel.size(), 0.0);
        std::fill(vplas.data(), vplas.data() + vplas.size(), 0.0);
        vectors();
    }
    void expect_zero_inside(FView<double> r) {
        for (int32_t q = 1; q <= neq; ++q) EXPECT_NEAR(r(q), 0.0, 1e-10 * sigma[1]) << q;
    }
};

// The whole outline prescribed to the linear field: the field is the exact
// solution, and the first correction from rest is the field itself.  Every
// method then finds no out-of-balance force, moves the displacements by the
// correction and leaves the field's stresses in the elements.
TEST_F(MethodResidual, ExactSolutionLeavesNoResidual) {
    read_model(true);
    const FArray<double> u = field_vector(1.0, false);
    for (int32_t imet : {1, 2, 3, 11, 12, 13, 101}) {
        SCOPED_TRACE(imet);
        plas.imet = imet;
        at_rest();
        for (int32_t q = 1; q <= neq; ++q) vui(q) = u(q);
        vres.fill(1.0);
        Rgdt codes;
        calresmcnl(plas, bfgs, noli, 0, cond.nclnz, neq, codes, a, v);
        expect_zero_inside(vres.view());
        for (int32_t q = 1; q <= neq; ++q) {
            EXPECT_EQ(vut(q), u(q));
            EXPECT_EQ(vuj(q), u(q));
        }
        for (int32_t e = 1; e <= 16; ++e)
            for (int32_t i = 1; i <= c; ++i)
                EXPECT_NEAR(stress(e, i), sigma[std::size_t((i - 1) % 4)], 1e-10) << e << " " << i;
        if (imet >= 11 && imet <= 13) {
            expect_zero_inside(vui2.view()); // the internal forces of option 50
            EXPECT_EQ(vui1(1), u(1));        // the accelerator keeps the correction
        }
    }
}

// The tangent method's residual: the total load less the internal forces,
// with the forces of the initial stresses unless the load increment is
// zero and no prescribed value moves.
TEST_F(MethodResidual, TangentMethodResidual) {
    read_model(true);
    plas.imet = 2;
    const FArray<double> u = field_vector(1.0, false);
    for (int32_t icharnul : {0, 1})
        for (int32_t nclnz : {0, 1}) {
            at_rest();
            for (int32_t q = 1; q <= neq; ++q) {
                vui(q) = u(q);
                vpt(q) = 2.0 * q;
                vinit(q) = 0.5;
            }
            Rgdt codes;
            calresmcnl(plas, bfgs, noli, icharnul, nclnz, neq, codes, a, v);
            const double initial = icharnul == 1 && nclnz == 0 ? 0.0 : 0.5;
            for (int32_t q = 1; q <= neq; ++q)
                EXPECT_NEAR(vres(q), 2.0 * q + initial, 1e-10 * sigma[1]) << icharnul << nclnz << " " << q;
        }
}

// After the iterations of the methods above 100, option 75 stores the
// states and adds no force to the residual; the accelerated methods also
// keep the forces of option 50 and their previous value.
TEST_F(MethodResidual, ResidualAfterTheIterations) {
    read_model(true);
    patch_material(11, {1e6});
    const FArray<double> u = field_vector(1.0, false);
    plas.imet = 101;
    at_rest();
    for (int32_t q = 1; q <= neq; ++q) {
        vuj(q) = u(q);
        vres(q) = 3.0;
    }
    Rgdt codes;
    codes.icod = 75;
    calres(a, v, neq, codes);
    for (int32_t q = 1; q <= neq; ++q) EXPECT_EQ(vres(q), 3.0);
    for (int32_t e = 1; e <= 16; ++e) EXPECT_NEAR(state(e, 1), sigma[0], 1e-10) << e; // the stored start stress

    plas.imet = 12;
    at_rest();
    for (int32_t q = 1; q <= neq; ++q) {
        vui(q) = u(q);
        vui2(q) = 5.0;
    }
    codes.icod = 51;
    calres(a, v, neq, codes);
    EXPECT_EQ(codes.icod, 50);
    for (int32_t q = 1; q <= neq; ++q) EXPECT_EQ(vup(q), 5.0);
    expect_zero_inside(vui2.view());
    expect_zero_inside(vres.view());
}

// The rule of the model-11 groups in the initial pass: they do not get it.
// The methods whose stress pass restarts the points from the current
// stresses lose nothing: initial stresses taken beyond the criterion give
// the same stresses and residual with and without a pass.  A hardening
// model (12) needs it for its initial strength.
TEST_F(MethodResidual, ModelElevenNeedsNoInitialPass) {
    read_model(true);
    const FArray<double> u = field_vector(0.5, false);
    const auto run = [&](int32_t imod, int32_t imet, bool pass) {
        patch_material(imod, {8.0, 10.0});
        plas.imet = imet;
        at_rest();
        for (int32_t e = 1; e <= 16; ++e)
            for (int32_t i = 3; i <= c; i += 4) stress(e, i) = 6.0; // an initial shear
        Rgdt codes;
        if (pass) {
            codes.icod = 74;
            FArray<double> none(neq);
            none.fill(0.0);
            rsvres(a, none.view(), none.view(), vres.view(), 0, codes);
        }
        for (int32_t q = 1; q <= neq; ++q) vui(q) = u(q);
        calresmcnl(plas, bfgs, noli, 0, cond.nclnz, neq, codes, a, v);
        return std::pair{std::vector<double>(vres.data(), vres.data() + neq),
                         std::vector<double>(vcoel.data(), vcoel.data() + 16 * c)};
    };
    EXPECT_FALSE(gets_initial_pass("MBQ8", 11));
    for (int32_t imet : {1, 2, 11}) {
        SCOPED_TRACE(imet);
        const auto without = run(11, imet, false), with = run(11, imet, true);
        EXPECT_EQ(without.first, with.first);
        EXPECT_EQ(without.second, with.second);
        // The points went back to the criterion.
        EXPECT_NE(without.second[2], 6.0 + sigma[2] / 2);
    }
    EXPECT_TRUE(gets_initial_pass("MBQ8", 12));
    EXPECT_NE(run(12, 1, false).second, run(12, 1, true).second);
}

// ----------------------------------------------- the loop's bookkeeping

// One relation element of 30 nodes in 3D (90 degrees of freedom, more than
// the 27 nodes of a solid) and a stand-in family that reads what the loop
// hands it: its values of the correction, its total displacements after
// the first `pinl` words of its state vector, its state and stresses; it
// returns a vector and changes its state and stresses.
std::vector<double> seen_total, seen_state, seen_values;
void relation_family(ElementCall &c) {
    seen_total.assign(&c.vlong(pinl.value + 1), &c.vlong(pinl.value + 1) + 90);
    seen_state.assign(&c.vlong(1), &c.vlong(1) + pinl.value);
    seen_values.assign(&c.vdle(1), &c.vdle(1) + c.idle);
    for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = 10.0 * i;
    c.vlong(1) += 1.0;
    c.vpts(2) = 42.0;
}

class LoopBookkeeping : public testing::OutputSandbox {};

TEST_F(LoopBookkeeping, LargeRelationElement) {
    constexpr int32_t nodes = 30, ndof = 90;
    codl.ndim = codl.ndln = 3;
    codl.nnt = nodes;
    codl.ndlt = ndof;
    elem.ngrpe = elem.nelt = 1;
    elem.nnel = nodes;
    asse.ndle = ndof;
    cont.nsig = 2;
    pinl.value = 3;
    lvec.npage = 1;
    lvec.lbuf = 3;
    cond.nrep = 0;
    model::vcorg.allocate(3 * nodes);
    model::vcorg.fill(0.0);
    model::knte.allocate(nodes);
    for (int32_t n = 1; n <= nodes; ++n) model::knte(n) = n;
    model::kpnte = FArray<int32_t>{1, nodes + 1};
    model::ktype = FArray<std::string>{"RL30    "};
    model::kpgre = FArray<int32_t>{1};
    model::kprop.allocate(elem.ncg);
    model::kprop(1) = 1;
    model::kprop(elem.ncg - 1) = 1;
    model::vprop.allocate(elem.ncm + elem.nprel);
    model::kdlnc.allocate(nodes + 1);
    for (int32_t n = 1; n <= nodes + 1; ++n) model::kdlnc(n) = 3 * (n - 1);
    // Every fifth degree of freedom prescribed.
    model::kneq.allocate(ndof);
    int32_t free = 0, prescribed = 0;
    for (int32_t d = 1; d <= ndof; ++d) model::kneq(d) = d % 5 == 0 ? -(++prescribed) : ++free;
    reso.neq = free;
    model::krepn.allocate(1);
    model::vrepv.allocate(1);

    FArray<int32_t> kinte(2), kloce(ndof);
    kinte.fill(0);
    FArray<double> vplas{1.0, 2.0, 3.0}, vcoel{4.0, 5.0}, vdim1(prescribed), vcore(3 * nodes), vfe(ndof),
        vint(1), vcone(2), vdle(ndof), vnoli(3 + ndof), correction(free), vut(free), vres(free);
    for (int32_t p = 1; p <= prescribed; ++p) vdim1(p) = -1.0 * p;
    for (int32_t q = 1; q <= free; ++q) {
        correction(q) = 0.5 * q;
        vut(q) = 100.0 + q;
        vres(q) = 1.0;
    }
    ElementPassArrays a{kinte.view(), 0,           vplas.view(), vcoel.view(), vdim1.view(), kloce.view(),
                        vcore.view(), vfe.view(),   vint.view(),  vcone.view(), vdle.view(),  vnoli.view(),
                        relation_family, {},           {},           {},           {},           {},
                        {}};
    Rgdt codes;
    codes.icod = 52;
    rsvres(a, correction.view(), vut.view(), vres.view(), 1, codes);

    ASSERT_EQ(seen_total.size(), 90u);
    for (int32_t d = 1; d <= ndof; ++d) {
        const int32_t q = model::kneq(d);
        const double value = q > 0 ? correction(q) : vdim1(-q), total = q > 0 ? vut(q) : vdim1(-q);
        EXPECT_EQ(seen_values[std::size_t(d - 1)], value) << d;
        EXPECT_EQ(seen_total[std::size_t(d - 1)], total) << d;
        // Added to what vres held, at the free equations only.
        if (q > 0) {
            EXPECT_EQ(vres(q), 1.0 + 10.0 * d) << d;
        }
    }
    EXPECT_EQ(seen_state, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(vplas(1), 2.0); // the state and the stresses stored back
    EXPECT_EQ(vcoel(2), 42.0);
    EXPECT_EQ(codes.nnel, nodes);
    EXPECT_EQ(codes.ndle, ndof);
}

// A state buffer with no room for the total displacements is refused.
TEST_F(LoopBookkeeping, ShortStateBufferIsRefused) {
    codl.ndim = 2;
    elem.nelt = 1;
    elem.nnel = 8;
    asse.ndle = 16;
    pinl.value = 10;
    FArray<double> vnoli(20), vres(1);
    ElementPassArrays a;
    a.vnoli = vnoli.view();
    Rgdt codes;
    EXPECT_EQ(testing::exit_status_of([&] { rsvres(a, vres.view(), vres.view(), vres.view(), 1, codes); }), 1);
    EXPECT_NE(listing().find("VNOLI"), std::string::npos) << listing();
}

// ----------------------------------------------------------- stiffness rule

struct RuleCase {
    const char *name;
    int32_t incr, it, iact, tibrex, tangent, damage, ejoin1, ejoin2, imet, per_increment, nclnz;
    int32_t icod, irig, iflim, tangent_after;
};

TEST(StiffnessRule, DecisionTable) {
    const RuleCase cases[] = {
        // name                              incr it act tib tan dam ej1 ej2 imet per ncl   icod rig flim tan'
        {"initial stress, first solution", 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0, 0},
        {"initial stress, later iteration", 1, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 21, 0, 0, 0},
        {"initial stress, next increment", 3, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 21, 0, 0, 0},
        {"tangent asked at the first solution", 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 21, 1, 0, 1},
        {"tangent request served", 1, 2, 0, 0, 1, 0, 0, 0, 1, 0, 0, 21, 0, 0, 0},
        {"reinforcement at the first solution", 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 21, 1, 0, 0},
        {"stiffness of every increment", 2, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 21, 1, 0, 0},
        {"... not at its later iterations", 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 21, 0, 0, 0},
        {"damage evolves", 2, 3, 0, 0, 0, 1, 0, 0, 1, 2, 0, 21, 1, 0, 0},
        {"damage without the request", 2, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 21, 0, 0, 0},
        {"joints changed", 2, 3, 0, 0, 0, 0, 1, 1, 1, 0, 0, 21, 1, 0, 0},
        {"one joint word", 2, 3, 0, 0, 0, 0, 1, 0, 1, 0, 0, 21, 0, 0, 0},
        {"a group becomes active", 4, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 21, 1, 0, 0},
        {"prescribed values, first iteration", 2, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 2, 1, 1, 0},
        {"prescribed values, later iteration", 2, 2, 0, 0, 0, 0, 0, 0, 1, 0, 1, 21, 0, 0, 0},
        {"tangent method, first solution", 1, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 1, 0, 0},
        {"tangent method, later iteration", 1, 2, 0, 0, 0, 0, 0, 0, 2, 0, 0, 21, 1, 0, 0},
        {"tangent method, next increment", 2, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 21, 1, 0, 0},
        {"tangent method, prescribed values, increment 1", 1, 1, 0, 0, 0, 0, 0, 0, 2, 0, 3, 2, 1, 1, 0},
        {"tangent method, prescribed values, increment 2", 2, 1, 0, 0, 0, 0, 0, 0, 2, 0, 3, 2, 1, 1, 0},
        {"tangent method, prescribed values, iteration 2", 2, 2, 0, 0, 0, 0, 0, 0, 2, 0, 3, 21, 1, 0, 0},
        {"mixed, first solution", 1, 1, 0, 0, 1, 0, 0, 0, 3, 0, 0, 2, 1, 0, 1},
        {"mixed, first solution, reinforcement", 1, 1, 0, 1, 0, 0, 0, 0, 3, 0, 0, 21, 1, 0, 0},
        {"mixed, later iteration", 2, 2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 0, 0, 0},
        {"mixed, stiffness of every increment", 2, 1, 0, 0, 0, 0, 0, 0, 3, 1, 0, 2, 1, 0, 0},
        {"mixed, prescribed values", 2, 1, 0, 0, 0, 0, 0, 0, 3, 0, 2, 2, 0, 1, 0},
        {"accelerated, first solution", 1, 1, 0, 0, 0, 0, 0, 0, 12, 0, 0, 2, 1, 0, 0},
        {"whole increment, later iteration", 1, 4, 0, 0, 0, 0, 0, 0, 101, 0, 0, 21, 0, 0, 0},
    };
    for (const RuleCase &r : cases) {
        int32_t tangent = r.tangent, icod = -1, irig = -1, iflim = -1;
        calrig(r.incr, r.it, r.iact, r.tibrex, tangent, r.damage, r.ejoin1, r.ejoin2, r.imet, r.per_increment, r.nclnz,
               icod, irig, iflim);
        EXPECT_EQ(icod, r.icod) << r.name;
        EXPECT_EQ(irig, r.irig) << r.name;
        EXPECT_EQ(iflim, r.iflim) << r.name;
        EXPECT_EQ(tangent, r.tangent_after) << r.name;
    }
}

// ------------------------------------------------------ accelerator flags

// Four quadrilaterals in a row on ten nodes (two degrees of freedom each,
// node 1 prescribed) and a fifth element on nodes 8 and 9, of each kind in
// turn: the kinds the accelerator leaves alone flag those two nodes only.
TEST(AcceleratorFlags, NodesOfStructuralElements) {
    const struct {
        const char *type;
        bool flags;
    } kinds[] = {{"BB2     ", true}, {"PB2     ", true}, {"KRB2    ", true}, {"EJ2     ", true},
                 {"KBQ4    ", false}, {"MBQ4    ", false}};
    for (const auto &kind : kinds) {
        FArray<int32_t> knte{1, 2, 7, 6, 2, 3, 8, 7, 3, 4, 9, 8, 4, 5, 10, 9, 8, 9};
        FArray<int32_t> kpnte{1, 5, 9, 13, 17, 19};
        FArray<int32_t> kpgre{1, 1, 1, 1, 2};
        FArray<std::string> ktype{"MBQ4    ", "MBQ4    ", "MBQ4    ", "MBQ4    ", kind.type};
        FArray<int32_t> kdlnc(11), kneq(20), kj(18);
        for (int32_t n = 1; n <= 11; ++n) kdlnc(n) = 2 * (n - 1);
        for (int32_t d = 1; d <= 20; ++d) kneq(d) = d <= 2 ? -d : d - 2;
        kj.fill(7);
        calckj(knte, kpnte, kpgre, ktype, kdlnc, kneq, kj.view(), 10, 5, 18);
        for (int32_t n = 1; n <= 10; ++n)
            for (int32_t d = 1; d <= 2; ++d) {
                const int32_t q = kneq(kdlnc(n) + d);
                if (q <= 0) continue;
                const bool on_bar = n == 8 || n == 9;
                EXPECT_EQ(kj(q), kind.flags && on_bar ? 1 : 0) << kind.type << " node " << n;
            }
    }
}

} // namespace
} // namespace voran
