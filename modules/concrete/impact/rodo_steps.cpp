// The pieces of RODO's increment loop that depend on its counters only:
// the Newmark constants of a time step, the choice of the stiffness by
// method and iteration, the dynamic update of a converged increment and
// the stop test.
#include "modules/concrete/impact/rodo.hpp"

namespace voran {

RodoNewmark rodo_newmark(double dt) {
    RodoNewmark n;
    n.a0 = 1.0 / (0.25 * dt * dt);
    n.a1 = 0.5 / (0.25 * dt);
    n.a2 = 1.0 / (0.25 * dt);
    n.a3 = 1.0;
    n.a4 = 1.0;
    n.a5 = 0.5 * dt * 0.0;
    n.a6 = 0.5 * dt;
    n.a7 = 0.5 * dt;
    return n;
}

RodoMatrixChoice rodo_matrix_choice(int32_t imet, int32_t it, int32_t lastit, int32_t isrt, int32_t nclnz) {
    RodoMatrixChoice c;
    switch (imet) {
    case 1: c.assemble = it == 1 ? lastit > 1 && isrt != 0 : it >= 3 && isrt != 0; break;
    case 2: c.assemble = it == 1 ? lastit > 1 : it <= 100; break;
    case 4: c.assemble = it == 1; break;
    case 5: c.assemble = it <= 100; break;
    default: c.assemble = it == 1 ? lastit > 1 : it >= 3; break;
    }
    c.icod = it == 1 && lastit > 1 && imet != 4 && imet != 5 ? 2 : 21;
    c.prescribed_forces = nclnz != 0 && it == 1 && (imet == 4 || imet == 5) ? 1 : 0;
    return c;
}

void rodo_dynamic_update(const RodoNewmark &n, int32_t neq, int32_t nclt, bool prescribed) {
    using namespace rodo_m;
    for (int32_t i = 1; i <= neq; ++i) {
        vtrav1(i) = n.a0 * vui(i) - n.a2 * vtv(i) - n.a3 * vta(i);
        vtv(i) += n.a6 * vta(i) + n.a7 * vtrav1(i);
        vta(i) = vtrav1(i);
    }
    if (!prescribed) return;
    for (int32_t p = 1; p <= nclt; ++p) {
        vdvt(p) += n.a6 * vdat(p) + n.a7 * (vdat(p) + vdai(p));
        vdat(p) += vdai(p);
    }
}

bool rodo_increment_stops(int32_t converged, bool single_pass) { return !single_pass && converged == 0; }

} // namespace voran
