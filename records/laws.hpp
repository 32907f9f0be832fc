// Shared records of the constitutive models.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

// Room of the point fields of one diffusion element: the tensors and
// capacities of its integration points (or nodes), and the law state of the
// tabulated laws.  No element type has more points or nodes.
inline constexpr int32_t kDiffusionPoints = 100;

// State of the tabulated laws at one point (or node) of the element being
// computed, written by a value law for the derivative laws called next: the
// Hermite cubic last used (a(0..3), highest power first), the point's local
// coordinate s in its interval and the interval length delta (negative when
// the interval is taken from its upper end), Kr, dKr/dh and dtheta/dh of the
// Kirchhoff formulation, and the interval index found.
struct TabulatedPoint {
    std::array<double, 4> a{};
    double s = 0.0, delta = 0.0;
    double kr = 0.0, dkr = 0.0, dtheta = 0.0;
    int32_t interval = 0;
};
struct Dtnls {
    FArray<TabulatedPoint> points = FArray<TabulatedPoint>(kDiffusionPoints);
};
inline Dtnls dtnls;

// Availability flag of each material model number 1 to 1000.
struct Imodac {
    FArray<int32_t> flag = FArray<int32_t>(1000); // words 1-1000 (all 1 once start-up has run)
};
inline Imodac imodac;


// 1 once a damage law has seen its damage evolve at a point; the non-linear
// modules clear it at the start of every increment and rebuild the stiffness
// when it is set.
struct Damd {
    int32_t value = 0; // word 1
};
inline Damd damd;

// State shared by the Gauss-point procedures of the classical models.
struct Noli {
    int32_t initial_stress = 0; // word 1: 1 when the load case carries initial stresses
    int32_t nsub = 10;          // word 2: NSUB, sub-steps of a strain increment (10 at start)
    int32_t idecha = 0;         // word 3: IDECHA, loading state of the last point (0 virgin, 1 unloading, 2 reloading)
};
inline Noli noli;

// The plastic returns of the classical criteria that ended outside their
// surface (beyond the local tolerance after the passes allowed) since the
// caller last cleared the count, and the largest ratio F / F0 among them
// (F0 the criterion at the elastic prediction).  Written under a lock by
// the points of a threaded pass.
struct ReturnsOutside {
    int32_t points = 0;
    double worst = 0.0;
};
inline ReturnsOutside returns_outside;

// Debug context of the tangent and multiplier routines.
struct Provis {
    int32_t element = 0; // word 1: element number
    int32_t one = 0;     // word 2: 1
    int32_t substep = 0; // word 3: sub-step of procedure 4
};
inline Provis provis;

// Kinematic hardening state of model 28 at one integration point: words 1-9
// the back stress X, 10-18 the last deviatoric plastic strain increment,
// 19-27 the group C (19 the radius R, 23 the threshold Q).  The state belongs
// to the point: the caller keeps one copy per point and hands its 27 words
// to critsc, so that no point inherits another's back stress.
struct Ecl1 {
    FArray<double> word = FArray<double>(27); // words 1-27
};

// The moving frame of the extra options of the 3D solids: the speed c of
// the material along the global x axis and the flag of the moving-frame
// terms, which the element routine of codes 201 and 202 sets on every call.
// No module writes the speed, so those terms stay zero.
struct Mobile {
    double speed = 0.0; // word 1
    int32_t flag = 0;   // word 2
};
inline Mobile mobile;

// Layout table of the constitutive toolbox (material model 10000): two
// halves of KBMAX words, the offsets of each block's internal variables in a
// point's state (words 1 to KBMAX) and the positions of each block's values
// in the group's real properties (words KBMAX + 1 to 2 KBMAX).  Group g owns
// NCG words of each half from (g - 1) NCG + 1; a module rewrites them before
// it integrates the group.  The storage comes zeroed from calloc, so the 8 MB
// cost nothing until a group is laid out; it is taken at the first entry
// asked for, in a run, never when the program loads (a refused allocation
// there would be a stop before main).
inline constexpr int32_t kTkboHalf = 1000000; // KBMAX
struct Tkbo {
    FArray<int32_t> word; // words 1 to 2 KBMAX
    int32_t &entry(int64_t k) {
        if (!word.allocated()) word.allocate(2 * int64_t{kTkboHalf});
        return word(k);
    }
};
inline Tkbo tkbo;

} // namespace voran
