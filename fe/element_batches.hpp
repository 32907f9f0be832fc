// Element matrices computed side by side on threads and handed back in
// element order: the stiffness (option 2) of the families whose routine for
// it writes no shared record, and the matrices of the solids 1 and 2 that
// read their element's state and point values (options 2, 21 and 213 of
// the non-linear modules).
//
// The assembly loops stage each such element where they would call its
// routine: its coordinates, equation numbers, local frames and integration
// block are copied, since the next elements overwrite the work arrays; so
// are its values, state slice and point values (and its element vector),
// and the state slice goes back to the loop's buffer in element order (or,
// with the states kept in memory, is read and stored by the worker).  A
// flush computes the staged matrices on the solver_threads() team (each on
// buffers of its own; these routines write no shared record) and then gives
// them to the caller one by one in element order (or has the team add them,
// each thread its own columns), so that every sum of the assembly runs in
// the order of the one-thread loop.  An element whose
// routine would stop (or touch a unit) is redone on the calling thread when
// its turn comes, where it stops as it does on one thread.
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

class ElementBatch {
  public:
    // The work arrays of the loop that the element routine may read or
    // write besides its matrix: values (vdle), vector (vfe), point values
    // (vpts) and state slice (vlong); empty views when the loop has none.
    struct ElementData {
        FView<double> vdle, vfe, vpts, vlong;
        // The loop gathers values, state or point values for each element.
        bool state = false;
    };

    // icod: the loop's option code; threaded: false keeps every element on
    // the one-thread path (the caller's other conditions: no element routine
    // of its own, no matrix printing, no coupled or mapped loop).
    // The sizes are those of the loop's work arrays.
    ElementBatch(int32_t icod, bool threaded, int64_t ke_size, int64_t loce_size, int64_t core_size,
                 int64_t int_size, const ElementData &data);
    ~ElementBatch();

    bool active() const { return threads_ > 1; }
    // An element that the batch computes (type and group integers): see
    // docs/architecture.md for the families and why the others stay on the
    // calling thread.
    bool accepts(std::string_view type, FView<int32_t> kprop) const;
    // The same for a loop of option icod whose elements read values, state
    // or point values (state), whoever computes them on workers.
    static bool computes_on_workers(std::string_view type, FView<int32_t> kprop, int32_t icod, bool state);

    // Copies element e's call (the group's and node views, which stay valid)
    // and the work arrays' element data; `block` identifies the integration
    // block in vint (the work-file record; 0 when computed for the element).
    void stage(const ElementCall &c, int32_t nnel, int32_t ndle, int32_t npi, int64_t lke, int32_t block,
               FView<double> vcore, FView<int32_t> kloce, FView<double> vint);
    bool full() const { return staged_ >= capacity_; }
    bool empty() const { return staged_ == 0; }

    // The element states in memory, which the loop would store after each
    // element (vlong its first nval values): from here on a staged element's
    // worker reads its slice and stores it back after the routine, and the
    // loop neither gathers a staged element's state nor stores it.  It says
    // slice_read() when it reads another element's slice into vlong while
    // elements are staged; otherwise the flush leaves the last staged one's
    // slice there, as its routine left it.
    void keep_states_in(const StateSlices &states);
    bool keeps_states() const { return states_.nval > 0; }
    void slice_read() { slice_read_ = true; }

    // Computes the staged matrices, then calls done(e, ndle, kloce, vke) for
    // each in element order, its state slice first put back in the loop's
    // buffer.  With `share`, the team then calls
    // share(e, ndle, kloce, vke, part, parts) for each in element order,
    // every thread with its own part: an addition whose parts write distinct
    // terms (columns of the matrix) thus gives every term its elements' terms
    // in element order.  An element redone on the calling thread first has
    // the elements before it shared, so a stop leaves what one thread leaves.
    using Done = std::function<void(int32_t e, int32_t ndle, FView<int32_t> kloce, FView<double> vke)>;
    using Share =
        std::function<void(int32_t e, int32_t ndle, FView<int32_t> kloce, FView<double> vke, int part, int parts)>;
    void flush(const Done &done, const Share &share = nullptr);
    // From a `done` of a flush with `share`: the team adds the elements
    // handed to done before this one now, before any later one.
    void share_handed();

  private:
    struct Slot;
    void compute(Slot &s) const;

    int32_t icod_;
    int threads_ = 1;
    int64_t ke_size_, loce_size_, core_size_, int_size_;
    ElementData data_;
    int32_t capacity_ = 0, staged_ = 0;
    StateSlices states_;
    bool slice_read_ = false;
    // The flush's sharing: its addition, the first slot not yet added and
    // the slot being handed to done.
    const Share *share_ = nullptr;
    int32_t shared_to_ = 0, handing_ = 0;
    void share_up_to(int32_t to);
    // The slots, sized again only when a batch's arrays differ.
    KeptSlots<Slot> slots_;
    // The slot's arrays sized for this batch.
    void size_slot(Slot &s) const;
    // Integration blocks of the batch: consecutive elements of one block
    // share its copy.
    std::vector<std::vector<double>> blocks_;
    int32_t blocks_used_ = 0;
    std::string last_type_;
    int32_t last_block_ = -1;
};

} // namespace voran
