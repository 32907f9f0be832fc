// The closed form of model 44 (Mohr-Coulomb with an unloading modulus: E =
// 2e4, nu = 0.25, EUR = 6e4) on a homogeneous block from the all-round
// start -100, on a proportional stress path below the strength that first
// unloads.  The work SIG:EPST of the strain from the start first falls
// (unloading, EUR), then, past t* = -s0:C ds / (ds:C ds) of the path (C the
// compliance), comes back up to the work 0 of the start: virgin loading, E,
// from there on.  With ds the whole stress change, eps = (t*/EUR + (1 -
// t*)/E) E C ds (t* capped at 1).
#pragma once

#include <algorithm>
#include <array>

namespace voran::whole {

// The stress changes of the path: `lateral` on the other axes, `axial` on
// the last one, each minus the value given (pressures, positive inwards).
struct UnloadingPath {
    double lateral, axial;
};

// The strains (lateral, last axis) at the end of the path, in plane strain
// or in the cube.
inline std::array<double, 2> model44_strains(const UnloadingPath &path, bool cube) {
    const double e = 2e4, eur = 6e4, nu = 0.25, s0 = -100;
    const double a = -path.lateral, b = -path.axial; // stress changes
    // Strains (lateral, last axis) at unit modulus.
    const double el = cube ? a - nu * (a + b) : (1 + nu) * ((1 - nu) * a - nu * b);
    const double ea = cube ? b - 2 * nu * a : (1 + nu) * ((1 - nu) * b - nu * a);
    const double lateral_axes = cube ? 2 : 1;
    const double start_work = s0 * (lateral_axes * el + ea), path_work = lateral_axes * a * el + b * ea;
    double t = start_work < 0 ? -start_work / path_work : 0.0;
    t = std::min(t, 1.0);
    const double f = t / eur + (1 - t) / e;
    return {el * f, ea * f};
}

} // namespace voran::whole
