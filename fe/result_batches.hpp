// The element results of a linear solve computed side by side on threads and
// handed back in element order: the nodal stresses and strains (options 7
// and 712) of the solids, the forces of the beams and bars, the stresses of
// the shells, and the gradients and velocities of the diffusion elements
// (option 77), MPNL's point results (71) and their nodal values (72) of the
// porous elements; those of the Fourier, porous and damage elements, and the
// joints, relations and springs that compute nothing for these options
// (result_on_the_team in result_batches.cpp says which and why).
//
// An element result loop stages each such element where it would call its
// routine: its coordinates, equation numbers, values, local frames, row of
// results and integration block are copied, with the records that the loop
// set for it (element number, type name, sizes), since the next elements
// overwrite them.  A flush computes the staged elements on the
// solver_threads() team, each in its own slot (these routines read the group
// and model records and write none), then gives them to the caller one by
// one in element order, who stores them as the one-thread loop does.  An
// element whose routine would stop (or touch a unit) is redone on the calling
// thread in its turn, with its records put back, where it stops as on one
// thread.  The element's state slice (the velocities of option 77), which
// `lvlong` gave the loop, goes into the slot too and comes back with the
// results, for the caller to store in element order.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

class ResultBatch {
  public:
    // icod: the loop's option code; threaded: false keeps every element on
    // the one-thread path (the caller's conditions: the family's own
    // routine, the state slices in memory).  The sizes are those of the
    // loop's work arrays (vcone: the row of results, vlong: the state slice).
    ResultBatch(int32_t icod, bool threaded, int64_t loce_size, int64_t core_size, int64_t dle_size,
                int64_t int_size, int64_t cone_size, int64_t long_size);
    ~ResultBatch();

    bool active() const { return threads_ > 1; }
    // An element that the batch computes: one whose family's routine for the
    // loop's option writes no shared record (result_on_the_team).
    bool accepts(std::string_view type, FView<int32_t> kprop) const;

    // Copies element e's call (the group's and node views, which stay valid),
    // the work arrays' element data and the records the loop set for it
    // (crep, assmie, eletyp, rgdt words 2 and 3, pint word 2); `block`
    // identifies the integration block in vint (the work-file record); `tag`
    // is the caller's, handed back with the results.
    void stage(const ElementCall &c, int32_t nnel, int32_t ndle, int32_t npi, int32_t block, FView<double> vcore,
               FView<int32_t> kloce, FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vlong,
               int32_t tag);
    bool full() const { return staged_ >= capacity_; }
    bool empty() const { return staged_ == 0; }

    // What the caller stores of a computed element: its arrays after the
    // routine, as the one-thread loop has them in its work arrays.
    struct Computed {
        int32_t e, nnel, ndle, npi, tag;
        const std::string &type;
        FView<double> vcore, vdle, vint, vcone, vlong;
    };
    using Done = std::function<void(const Computed &)>;
    // Computes the staged elements, then calls done for each in element order.
    void flush(const Done &done);

  private:
    struct Slot;
    void compute(Slot &s) const;

    int32_t icod_;
    int threads_ = 1;
    int64_t loce_size_, core_size_, dle_size_, int_size_, cone_size_, long_size_;
    int32_t capacity_ = 0, staged_ = 0;
    std::vector<std::unique_ptr<Slot>> slots_;
    // Integration blocks of the batch: consecutive elements of one block
    // share its copy.
    std::vector<std::vector<double>> blocks_;
    std::vector<std::vector<double>> pristine_; // their copies as staged (test builds)
    int32_t blocks_used_ = 0;
    std::string last_type_;
    int32_t last_block_ = -1;
};

} // namespace voran
