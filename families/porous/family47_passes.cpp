// Constitutive pass, residual, convection vector and per-phase point
// coefficients of family 47.  Unknowns per node: u_x, u_y, p_1 .. p_NPH, T
// (NDOF = NDIM + NPH + 1); stresses positive in tension, stored xx, yy, xy,
// zz at a point; temperatures absolute.
#include "families/porous/family47.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/local_frames.hpp"
#include "laws/porous/multiphase.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/model.hpp"

#include <array>
#include <vector>

namespace voran {

namespace {

// 2 for the non-linear elastic models 76 to 89, 1 for 10 to 50, else 0.
int32_t model_class(int32_t imod) {
    if (imod >= 76 && imod <= 89) return 2;
    if (imod >= 10 && imod <= 50) return 1;
    return 0;
}

} // namespace

// True for a two-dimensional element with kprop(2) equal to 3, the plane stress case, and a model
// from 76 to 89. ctmpns asks it before it replaces the zz strain by the stored one and before it
// writes that strain back, so both ends of the exchange must follow the same test.
bool family47_keeps_strain_across_plate(FView<int32_t> kprop, int32_t ndim) {
    return ndim == 2 && kprop(2) == 3 && model_class(kprop(1)) == 2;
}

namespace {

// Sizes the fixed point arrays below, which are filled up to kprop(3) without a check, so NPH must
// not exceed it.
constexpr int32_t kMaxPhases = 3;

struct PointValues {
    double p[kMaxPhases] = {0.0, 0.0, 0.0};
    double t = 0.0;
    Tensor eps;
};

// Values at point g from any nodal vector: total values from u, their change from w. Shape
// functions start at (g - 1) * nnel and derivatives at (g - 1) * ndim * nnel. In the plane with
// two phases ndof is 5: the pressures are components 3 and 4 of a node, the temperature component
// 5. Phases above nph keep zero.
PointValues interpolate(FView<double> x, FView<double> v, FView<double> shapes, FView<double> derivatives,
                        FView<int32_t> kprop, int32_t ndim, int32_t nph, int32_t nnel, int32_t g) {
    PointValues r;
    const int32_t ndof = ndim + nph + 1;
    for (int32_t i = 1; i <= nph; ++i) calpar(v, shapes, r.p[i - 1], ndof, ndim + i, (g - 1) * nnel, nnel);
    calpar(v, shapes, r.t, ndof, ndof, (g - 1) * nnel, nnel);
    caldfg(x, v, kprop, shapes, derivatives, r.eps, ndim, ndof, (g - 1) * nnel, (g - 1) * ndim * nnel, nnel);
    return r;
}

} // namespace

// Updates the state of each point. b holds four blocks of cont.nsig words: the first receives the
// new state in modes 1 and 4 only, the second and fourth hold the strain records, the third
// receives the new state in every mode. a is written in every mode but 4. In mode 0 the first two
// blocks stay as they were, so a repeated pass starts again from the same state.
void ctmpns(FView<double> x, FView<double> a, FView<double> b, FView<double> w, FView<double> u, FView<double> shapes,
            FView<double> derivatives, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode,
            int32_t nnel, int32_t npi) {
    const int32_t nph = kprop(3);
    const int32_t ns = 2 * ndim;
    // Words handled per point: stresses, contents, entropy and two carried values. The plane with
    // two phases gives 4 + 2 + 3 = 9; three dimensions with three phases give 12, the full size of
    // the array fourth.
    const int32_t carried = ns + nph + 3;
    const int64_t block = cont.nsig;
    for (int32_t g = 1; g <= npi; ++g) {
        const int64_t off = static_cast<int64_t>(g - 1) * cont.ncomp;
        Tensor sig, sig0;
        double m[kMaxPhases] = {}, m0[kMaxPhases] = {}, s = 0.0, s0 = 0.0;
        rvcone(static_cast<int32_t>(off), a, sig, ndim, 1);
        rvcone(static_cast<int32_t>(off), b, sig0, ndim, 1);
        for (int32_t i = 1; i <= nph; ++i) {
            m[i - 1] = a(off + ns + i);
            m0[i - 1] = b(off + ns + i);
        }
        s = a(off + ns + nph + 1);
        s0 = b(off + ns + nph + 1);
        // Block 4 of the point: at most 6 stresses, 3 contents, entropy and
        // the two carried values.
        std::array<double, 12> fourth{};
        // Read up front because the fourth block is rewritten at the end of the loop. Unless the
        // law changes the zz word, the same values go back.
        for (int32_t k = 1; k <= carried; ++k) fourth[static_cast<std::size_t>(k - 1)] = b(3 * block + off + k);
        const double x1 = b(2 * block + off + ns + nph + 2), x2 = b(2 * block + off + ns + nph + 3);

        // Models of the other classes skip the law: sig, m and s keep what was read from a, and
        // the stores below pass those on.
        if (model_class(kprop(1)) == 2) {
            const PointValues end = interpolate(x, u, shapes, derivatives, kprop, ndim, nph, nnel, g);
            const PointValues change = interpolate(x, w, shapes, derivatives, kprop, ndim, nph, nnel, g);
            double pstart[kMaxPhases] = {};
            // u holds the values at the end of the step and w their change, so the start is the
            // difference: 5 at the end with a change of 2 gives 3.
            for (int32_t i = 0; i < nph; ++i) pstart[i] = end.p[i] - change.p[i];
            Tensor eps0;
            for (int32_t k = 1; k <= 9; ++k) eps0(k) = end.eps(k) - change.eps(k);
            // Under plane stress the zz word of the strain records keeps the
            // strain across the plate since the initial state.
            const bool across_plate = family47_keeps_strain_across_plate(kprop, ndim);
            // The fourth word of a point is zz. It comes from the second block, which mode 0 does
            // not write, so iterations of one step do not add up their strains.
            if (across_plate) eps0(3, 3) = b(block + off + 4);
            double pend[kMaxPhases] = {end.p[0], end.p[1], end.p[2]};
            // Starts from the strain at the start of the step and is handed to the law by address;
            // the value found there afterwards is the one recorded.
            double zz = eps0(3, 3);
            mpens1(sig0, FView<double>(pstart, nph), end.t - change.t, sig, FView<double>(pend, nph), end.t, eps0,
                   FView<double>(m0, nph), s0, end.eps, FView<double>(m, nph), s, vprop, kprop, ndim, nph, mode, &zz);
            // Mode 4 leaves the word as read, so the strain of the preceding pass is what gets
            // copied to the second block.
            if (across_plate && mode != 4) fourth[3] = zz;
        }

        // Writes stresses, contents and entropy at a zero-based block offset. The two words after
        // the entropy are left alone, which is why the first block gets x1 and x2 separately.
        auto store = [&](FView<double> target, int64_t base) {
            rvcone(static_cast<int32_t>(base + off), target, sig, ndim, 2);
            for (int32_t i = 1; i <= nph; ++i) target(base + off + ns + i) = m[i - 1];
            target(base + off + ns + nph + 1) = s;
        };
        if (mode != 4) store(a, 0);
        if (mode == 1 || mode == 4) {
            store(b, 0);
            b(off + ns + nph + 2) = x1;
            b(off + ns + nph + 3) = x2;
            // Moves the strain records into the second block, where the next step finds its
            // starting zz strain.
            for (int32_t k = 1; k <= carried; ++k) b(block + off + k) = fourth[static_cast<std::size_t>(k - 1)];
        }
        store(b, 2 * block);
        for (int32_t k = 1; k <= carried; ++k) b(3 * block + off + k) = fourth[static_cast<std::size_t>(k - 1)];
    }
}

// Runs the constitutive pass, then integrates the change of the point states into the element
// vector. integ packs npi weights, npi * nnel shape values and then the derivatives: with 4 points
// and 4 nodes these start at 1, 5 and 21. A meth.code outside 0 to 3 still runs the pass but
// leaves the change at zero.
void rsmpns(FView<int32_t> kprop, FView<double> vprop, double thick, FView<double> x, FView<double> integ,
            FView<double> a, FView<double> b, FView<double> f, FView<double> w, FView<double> u, int32_t ndim,
            int32_t nnel, int32_t nf, int32_t npi, int32_t nrep, FView<int32_t> irep, FView<double> vrep) {
    const int32_t nph = kprop(3);
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    const int32_t ns = 2 * ndim;
    const int32_t nc = ns + nph + 1;
    const int32_t ndof = ndim + nph + 1;
    const int32_t np = pint.npg_max;
    FView<double> weights = integ;
    FView<double> shapes = integ.at(npi + 1);
    FView<double> derivatives = integ.at(npi + static_cast<int64_t>(npi) * nnel + 1);
    // Code 0 runs the pass in mode 1, which also advances the first two blocks of b; the other
    // codes leave these as they are.
    const int32_t mode = meth.code == 0 ? 1 : 0;
    // Change of the point states, nc values a point.
    std::vector<double> change(static_cast<std::size_t>(np) * nc, 0.0);
    // The change is packed with nc values a point, while state reads the records with their own
    // stride cont.ncomp; the two must not be mixed.
    auto at = [&](int32_t g, int32_t k) -> double & { return change[static_cast<std::size_t>((g - 1) * nc + k - 1)]; };
    auto state = [&](FView<double> v, int32_t g, int32_t k) { return v(static_cast<int64_t>(g - 1) * cont.ncomp + k); };
    if (meth.code == 0 || meth.code == 1) {
        // The old state has to be copied before the pass, which overwrites a in place. Points
        // after npi are not touched by the pass, so their difference comes out as zero.
        for (int32_t g = 1; g <= np; ++g)
            for (int32_t k = 1; k <= nc; ++k) at(g, k) = state(a, g, k);
        ctmpns(x, a, b, w, u, shapes, derivatives, vprop, kprop, ndim, mode, nnel, npi);
        for (int32_t g = 1; g <= np; ++g)
            for (int32_t k = 1; k <= nc; ++k) at(g, k) -= state(a, g, k);
    } else {
        ctmpns(x, a, b, w, u, shapes, derivatives, vprop, kprop, ndim, mode, nnel, npi);
        if (meth.code == 2 || meth.code == 3)
            for (int32_t g = 1; g <= np; ++g)
                for (int32_t k = 1; k <= nc; ++k) at(g, k) = state(a, g, k) - state(b, g, k);
    }

    // Mechanical rows: minus the integral of B^T and the stress change, as
    // the kernels give it; the sign change at the end makes them +int B^T
    // dsigma and the phase and heat rows -int N dm, -int N ds, the signs of
    // the coupled matrix (as the one-fluid pass of families 45 and 46).
    std::vector<double> stress(static_cast<std::size_t>(np) * ns), mech(static_cast<std::size_t>(ndim) * nnel);
    for (int32_t g = 1; g <= np; ++g)
        for (int32_t k = 1; k <= ns; ++k) stress[static_cast<std::size_t>((g - 1) * ns + k - 1)] = at(g, k);
    FView<double> sv(stress.data(), static_cast<int64_t>(stress.size())), mv(mech.data(), ndim * nnel);
    // The axisymmetric kernel is given all four components, since the hoop stress does work there.
    // The plane cases keep the stride of 4 but pass 3 as the component count.
    if (inat == 2)
        sigaxi(mv, x, weights, shapes, derivatives, sv, ndim * nnel, 2, 4, 4, nnel, npi);
    else
        sigiso(mv, x, weights, shapes, derivatives, sv, ndim * nnel, ndim, ns, ndim == 2 ? 3 : 6, nnel, npi);
    for (int32_t k = 1; k <= nf; ++k) f(k) = 0.0;
    for (int32_t j = 1; j <= nnel; ++j)
        for (int32_t d = 1; d <= ndim; ++d) f((j - 1) * ndof + d) = mv((j - 1) * ndim + d);

    // Phase rows and heat row: int N of the change of each content.
    const int32_t iaxi = inat == 2 ? 1 : 0;
    std::vector<double> scalar(static_cast<std::size_t>(np)), fn(static_cast<std::size_t>(nnel));
    FView<double> scv(scalar.data(), np), fv(fn.data(), nnel);
    for (int32_t k = 1; k <= nph + 1; ++k) {
        // Content k sits just after the stresses; k = nph + 1 picks the entropy, which lands in
        // the temperature row. In the plane with two phases that row of node 2 is 5 + 2 + 3 = 10.
        for (int32_t g = 1; g <= np; ++g) scalar[static_cast<std::size_t>(g - 1)] = at(g, ns + k);
        fogiso(fv, x, weights, shapes, derivatives, scv, nnel, nnel, npi, ndim, 1, 1, iaxi);
        for (int32_t j = 1; j <= nnel; ++j) f((j - 1) * ndof + ndim + k) = fv(j);
    }
    if (ndim == 2 && inat == 3)
        for (int32_t k = 1; k <= nf; ++k) f(k) *= thick;
    // Only the displacement rows turn with a node's frame: they are turned
    // in a displacement-only copy, since a node stride of 6 would also turn
    // the rows after them (NPH 3).
    if (nrep > 0) {
        // mv is refilled from f because the values left in it by the kernel lack the thickness
        // factor.
        for (int32_t j = 1; j <= nnel; ++j)
            for (int32_t d = 1; d <= ndim; ++d) mv((j - 1) * ndim + d) = f((j - 1) * ndof + d);
        tradep(mv, ndim, ndim, 1, nrep, irep, vrep);
        for (int32_t j = 1; j <= nnel; ++j)
            for (int32_t d = 1; d <= ndim; ++d) f((j - 1) * ndof + d) = mv((j - 1) * ndim + d);
    }
    for (int32_t k = 1; k <= nf; ++k) f(k) = -f(k);
}

// Integrates N times a scalar formed at each point: g . q of the phase for a phase row, the sum of
// g . h over the phases for the heat row. g is one vector per point, shared by the phases.
void cvmpns(FView<int32_t> kprop, FView<double> x, FView<double> integ, FView<double> f, FView<double> g,
            FView<double> q, FView<double> h, int32_t ndim, int32_t nnel, int32_t npi) {
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    const int32_t nph = kprop(3);
    const int32_t ndof = ndim + nph + 1;
    const int32_t np = pint.npg_max;
    FView<double> weights = integ;
    FView<double> shapes = integ.at(npi + 1);
    FView<double> derivatives = integ.at(npi + static_cast<int64_t>(npi) * nnel + 1);
    const int32_t iaxi = inat == 2 ? 1 : 0;
    std::vector<double> scalar(static_cast<std::size_t>(npi)), fn(static_cast<std::size_t>(nnel));
    FView<double> scv(scalar.data(), npi), fv(fn.data(), nnel);
    // The loop below writes only phase and heat rows, so the displacement rows keep this zero.
    for (int32_t k = 1; k <= nnel * ndof; ++k) f(k) = 0.0;
    // Q and H: component fastest, then the point (stride NDIM), then the
    // phase (stride NDIM NP).
    auto qh = [&](FView<double> v, int32_t d, int32_t p, int32_t i) {
        // With ndim 2 and np 4, component 1 of point 3 in phase 2 is word 8 + 4 + 1 = 13. The
        // phase stride uses npg_max, not npi.
        return v(static_cast<int64_t>(i - 1) * ndim * np + static_cast<int64_t>(p - 1) * ndim + d);
    };
    for (int32_t k = 1; k <= nph + 1; ++k) {
        for (int32_t p = 1; p <= npi; ++p) {
            double sum = 0.0;
            // For a phase row the loop runs once, with i = k; for the heat row it runs from 1 to
            // nph.
            for (int32_t i = (k <= nph ? k : 1); i <= (k <= nph ? k : nph); ++i)
                for (int32_t d = 1; d <= ndim; ++d)
                    sum += g(static_cast<int64_t>(p - 1) * ndim + d) * (k <= nph ? qh(q, d, p, i) : qh(h, d, p, i));
            scalar[static_cast<std::size_t>(p - 1)] = sum;
        }
        fogiso(fv, x, weights, shapes, derivatives, scv, nnel, nnel, npi, ndim, 1, 1, iaxi);
        for (int32_t j = 1; j <= nnel; ++j) f((j - 1) * ndof + ndim + k) = fv(j);
    }
}

namespace {

enum class Coefficient { expansion, capacity, compressibility };

// Temperature and pressure of phase i at point p (2 displacements a node).
void phase_point(FView<double> u, FView<double> shapes, int32_t nph, int32_t i, int32_t p, int32_t nnel, double &t,
                 double &pi) {
    const int32_t ndof = nph + 3;
    calpar(u, shapes, t, ndof, ndof, (p - 1) * nnel, nnel);
    calpar(u, shapes, pi, ndof, 2 + i, (p - 1) * nnel, nnel);
}

// Fills out for phase i and tells through stride how to read it: 0 means the single value out(1)
// serves the whole element, 1 means one value per point.
void coefficient(Coefficient kind, FView<double> out, FView<double> vprop, FView<double> shapes, FView<double> u,
                 FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    const int32_t nph = kprop(3);
    // Set before the early returns, so a model or phase without this coefficient yields a constant
    // zero.
    out(1) = 0.0;
    stride = 0;
    const bool gas_model = multiphase_layout::liquid_gas(imod);
    if (imod != 76 && !gas_model) return;
    if (imod == 76 && i == 1) return;
    // Phase 1 of the liquid-gas models takes constant expansion and compressibility from the
    // properties. Its capacity depends on density and temperature and so goes through the point
    // loop.
    if (gas_model && i == 1 && kind != Coefficient::capacity) {
        out(1) = kind == Coefficient::expansion ? vprop(22) : vprop(6);
        return;
    }
    stride = 1;
    for (int32_t p = 1; p <= npi; ++p) {
        double t = 0.0, pi = 0.0;
        phase_point(u, shapes, nph, i, p, nnel, t, pi);
        switch (kind) {
        // The perfect gas forms 1/T and 1/p; a value that is not positive gives zero instead of a
        // division by zero.
        case Coefficient::expansion: out(p) = t > 0.0 ? 1.0 / t : 0.0; break;
        case Coefficient::compressibility: out(p) = pi > 0.0 ? 1.0 / pi : 0.0; break;
        case Coefficient::capacity: {
            double rho = 0.0;
            masvol(imod, vprop, pi, t, rho, 2, i);
            // Model 76 reads NPH + i + 27 (32 and 33), the others Cpl, Cpg.
            const double cp = imod == 76 ? vprop(nph + i + 27) : vprop(16 + i);
            // Divided by the temperature because the heat row balances entropy: cp 1000, density
            // 1.2 and T 300 give 4.
            out(p) = t > 0.0 ? cp * rho / t : 0.0;
            break;
        }
        }
    }
}

} // namespace

void cacd47(FView<double> out, FView<double> vprop, FView<double> shapes, FView<double> u, FView<int32_t> kprop,
            int32_t &stride, int32_t i, int32_t nnel, int32_t npi) {
    coefficient(Coefficient::expansion, out, vprop, shapes, u, kprop, stride, i, nnel, npi);
}

// Unlike the other two entries, this one returns stride 1 for phase 1 of the liquid-gas models.
void cacc47(FView<double> out, FView<double> vprop, FView<double> shapes, FView<double> u, FView<int32_t> kprop,
            int32_t &stride, int32_t i, int32_t nnel, int32_t npi) {
    coefficient(Coefficient::capacity, out, vprop, shapes, u, kprop, stride, i, nnel, npi);
}

void cacm47(FView<double> out, FView<double> vprop, FView<double> shapes, FView<double> u, FView<int32_t> kprop,
            int32_t &stride, int32_t i, int32_t nnel, int32_t npi) {
    coefficient(Coefficient::compressibility, out, vprop, shapes, u, kprop, stride, i, nnel, npi);
}

} // namespace voran
