// A single integration point followed along a strain path through the
// Gauss-point procedures, for the law tests: each step hands the procedure
// of the model the point's converged stresses (as SIG0 and SIG), the strain
// increment, the total strain at the end of the step (EPST) and the point's
// stored state, and keeps what the procedure returns.
#pragma once

#include "laws/classical/gauss_point.hpp"
#include "records/laws.hpp"
#include "tests/laws/law_testing.hpp"

#include <cmath>
#include <cstdint>
#include <functional>

namespace voran::lawtest {

struct PointPath {
    int32_t imod;
    FArray<double> vprop;
    FArray<int32_t> kprop;
    int32_t ndim;
    Plas plas;
    Rgdt rgdt{75, 0, 0};
    Tensor stress, strain, epsp; // converged stress, total strain, stored second tensor
    double hv1 = 0.0, hv2 = 0.0, hv3 = 0.0, hv4 = 0.0;
    Ecl1 kinematic;
    FArray<double> ren = FArray<double>(7);
    int32_t iplas = 0;

    PointPath(int32_t model, FArray<double> properties, int32_t dimension = 3, int32_t inat = 0)
        : imod(model), vprop(std::move(properties)), kprop(kprops(model, inat)), ndim(dimension) {}

    GaussPoint point(const Tensor &deps) {
        GaussPoint p;
        p.sig0 = stress;
        p.sig = stress;
        p.epsp = epsp;
        p.deps = deps;
        p.epst = law_sum(strain, deps);
        p.hv1 = hv1;
        p.hv2 = hv2;
        p.hv3 = hv3;
        p.hv4 = hv4;
        for (int32_t i = 1; i <= 7; ++i) p.ren(i) = ren(i);
        p.kinematic = kinematic.word.view();
        return p;
    }

    void run(GaussPoint &p, int32_t iopt) {
        integrate_point(procedure_code(imod), p, vprop.view(), kprop.view(), ndim, iopt, rgdt, plas, iplas);
    }

    void keep(const GaussPoint &p) {
        stress = p.sig;
        epsp = p.epsp;
        hv1 = p.hv1;
        hv2 = p.hv2;
        hv3 = p.hv3;
        hv4 = p.hv4;
    }

    // The tangent pass at the current stress: the criterion's state set.
    void initialise() {
        GaussPoint p = point(Tensor{});
        run(p, 4);
        keep(p);
    }

    // One step; returns the point as the procedure left it.
    GaussPoint step(const Tensor &deps) {
        GaussPoint p = point(deps);
        run(p, 1);
        keep(p);
        strain = law_sum(strain, deps);
        return p;
    }

    // The stresses one step would give, the point's state left as it is.
    Tensor trial(const Tensor &deps) const {
        PointPath copy = *this;
        GaussPoint p = copy.point(deps);
        copy.run(p, 0);
        return p.sig;
    }

    static Tensor law_sum(const Tensor &a, const Tensor &b) {
        Tensor r;
        for (int32_t k = 1; k <= 9; ++k) r(k) = a(k) + b(k);
        return r;
    }
};

// A triaxial step: axial strain de along x, the lateral stresses held at
// -confinement by the lateral strain increment (equal along y and z), found
// by secants.
inline GaussPoint triaxial_step(PointPath &path, double de, double confinement) {
    const auto lateral = [&](double e) { return path.trial(sym(de, e, e))(2, 2) + confinement; };
    double e0 = 0.0, r0 = lateral(e0), e1 = -0.3 * de, r1 = lateral(e1);
    for (int it = 0; it < 60 && std::abs(r1) > 1e-14 * confinement && r1 != r0; ++it) {
        const double e2 = e1 - r1 * (e1 - e0) / (r1 - r0);
        e0 = e1;
        r0 = r1;
        e1 = e2;
        r1 = lateral(e1);
    }
    return path.step(sym(de, e1, e1));
}

} // namespace voran::lawtest
