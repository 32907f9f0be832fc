// Loops that add element vectors into global ones (the residuals of the
// non-linear modules, the consolidation products) or that only store each
// element's state and stresses (the state passes of contr) in element ranges
// (fe/element_ranges.hpp): each range localises and computes its elements
// and adds their vectors, the terms of an equation that elements of several
// ranges share kept aside; each element's state and stresses go back to
// their tables.
#pragma once

#include "fe/element_ranges.hpp"
#include "fe/element_vectors.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <functional>

namespace voran {

// What a residual loop over the elements gives the ranges.
struct ResidualLoop {
    // The loop's integration data and work arrays (vpts: the element's
    // stresses, vlong: its state, then what the loop puts after it).
    FView<int32_t> kinte;
    int32_t int_unit = 0;
    FView<int32_t> kloce;
    FView<double> vcore, vdle, vfe, vint, vpts, vlong;
    int64_t vke_size = 0;
    // The group properties (the model's unless given).
    FArray<int32_t> *kprop = nullptr;
    FArray<double> *vprop = nullptr;
    // The element states (nval 0: none) and the stress table, nstress reals
    // an element: the element's row replaced by what its routine leaves in
    // vpts, or added to with it.
    StateSlices states;
    FView<double> stress;
    int32_t nstress = 0;
    bool adds_stresses = false;
    // Whether the element vector is cleared before the routine (the loops
    // that add it) or left as the loop's array holds it.
    bool clears_vector = true;
    int32_t icod = 0;
    ElementRoutine routine = nullptr;
    // The element vectors' terms at free equations (kloce > 0) into free,
    // and at prescribed ones (kloce < 0, by prescribed number) into fixed,
    // where the loop adds them; with fixed_as_free, the terms at prescribed
    // number p go to free(p) with those of equation p.
    FView<double> free, fixed;
    bool to_free = true, to_fixed = false, fixed_as_free = false;
    // Element e computes nothing in this loop.
    std::function<bool(int32_t e)> left_out;
    // Element e may be computed on a worker.
    std::function<bool(int32_t e)> on_workers;
    // Element e's values into w.vdle and into w.vlong after the state, on w
    // localised at e and holding a copy of the loop's arrays.
    std::function<void(RangeWork &w, int32_t e)> values;
    // Element e localised as the loop does it, into the loop's arrays and
    // the records.
    std::function<void(int32_t e)> localise;

    // The integration data and work arrays of a pass that names them as
    // DUVU's and VUDI's passes do (vcone the element's stresses, vnoli its
    // state).
    template <class Pass> void work_arrays_of(const Pass &a) {
        kinte = a.kinte;
        kloce = a.kloce;
        vcore = a.vcore;
        vdle = a.vdle;
        vfe = a.vfe;
        vint = a.vint;
        vpts = a.vcone;
        vlong = a.vnoli;
    }
};

// The loop run in element ranges: false when it is not for ranges (a
// routine of a test, states kept in pages, too few elements, an element
// that stays on the calling thread or whose integration block is computed
// for it), and then nothing is done.  The records and work arrays end as
// the one-thread loop leaves them.
bool residual_in_ranges(const ResidualLoop &loop);

} // namespace voran
