// The element passes of the non-linear modules (the constitutive, residual
// and result passes over the elements) computed side by side on threads,
// and handed back in element order.
//
// The loop does its own steps for every element on the calling thread, in
// element order (localisation, the gather of the element's values, state
// slice and stresses into the work arrays), then stages the element: its
// call and the contents of the work arrays are copied into a slot, since the
// next elements overwrite them.  A flush computes the staged elements on the
// solver_threads() team, each on its slot (the caller stages only elements
// whose routine writes no shared record), then hands each slot to the
// caller in element order: the additions into the global vectors and the
// stores of the states and stresses run in the order of the one-thread loop.
// An element whose routine stops (or touches a unit) on a worker is computed
// again on the calling thread in its turn, from its staged inputs, with the
// records of its localisation put back, where it stops as on one thread.
#pragma once

#include "fe/element_vectors.hpp"
#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

class ElementPass {
  public:
    // The loop's work arrays, whose whole contents a slot copies.
    struct WorkArrays {
        FView<int32_t> kloce;
        FView<double> vcore, vdle, vke, vfe, vint, vpts, vlong;
    };

    // threaded: false keeps every element on the one-thread path (the
    // caller's conditions: the family's own routine, the state in memory).
    ElementPass(bool threaded, const WorkArrays &work);
    ~ElementPass();

    bool active() const { return threads_ > 1; }

    // Whether the result pass of option code icod (the stresses of the
    // increment 71, the nodal extrapolation 72, the nodal strains 712) of an
    // element of type `type` (group properties kprop) writes no shared
    // record: the solids of families 1 and 2 but the toolbox groups, whose
    // routines for these codes read the group, model and method records and
    // write only their arguments, and the consolidation families 41 and 42
    // for code 72 once their routine has set the records it sets.  Not
    // code 71 under the tangent method
    // (imet 2), where the routine only moves the stresses: a copy into a
    // slot costs more.
    static bool result_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod, int32_t imet);
    // The same whatever the method: whether the routine may run on a worker
    // (the element ranges take code 71 under the tangent method too, having
    // no slot to copy).
    static bool result_on_workers(std::string_view type, FView<int32_t> kprop, int32_t icod);
    bool full() const { return staged_ >= capacity_; }

    // Copies element c (a call set up as call_element sets it, on the work
    // arrays) and the work arrays; `record` is its integration record
    // (kinte), which consecutive elements of one type share (0: a block
    // computed for the element).
    void stage(const ElementCall &c, int32_t record);

    // The element states in memory: from here on the computation of a
    // staged element reads its slice into the first nval values of its vlong
    // and stores it back after the routine, on its worker.  The loop then
    // neither gathers a staged element's state into the work arrays nor
    // stores it.
    void keep_states_in(const StateSlices &states);
    bool keeps_states() const { return states_.nval > 0; }

    // Computes the staged elements, then calls done(c) for each in element
    // order, c on the slot's arrays after the element's routine.
    using Done = std::function<void(const ElementCall &c)>;
    void flush(const Done &done);

  private:
    struct Slot;
    void compute(Slot &s, FView<double> vke) const;
    // The slot's arrays back into the work arrays, which thus end as the
    // one-thread loop leaves them.
    void restore_work(const Slot &s) const;

    int threads_ = 1;
    WorkArrays work_;
    StateSlices states_;
    int32_t capacity_ = 0, staged_ = 0;
    // The slots: a pass that stages then allocates nothing.
    KeptSlots<Slot> slots_;
    std::vector<FArray<double>> scratch_;
    std::vector<std::vector<double>> blocks_;
    int32_t blocks_used_ = 0, last_record_ = -1;
    std::string last_type_;
};

} // namespace voran
