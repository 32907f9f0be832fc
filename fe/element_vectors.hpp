// Per-element state vectors (NVAL reals per element, element after
// element) read through pages of LBUF reals.  The store is evlong.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace voran {

// Copies the slice of element ie into `slice`.  A page holds A = LBUF / NVAL
// slices; page P is record P of `unit`, read only when npages > 1.  Element
// 1 always reloads page 1, and so does any element whose page is not the
// one the last read put in this buffer.
void lvlong(int32_t ie, int32_t npages, int32_t nval, FView<double> slice, int32_t lbuf, FView<double> buffer,
            int32_t unit);
// lvlong holds no page any more: its next call reads one.
void forget_state_page();
// A state array that needs more than one page: not provided, stops with
// message 606.
[[noreturn]] void ivlong(int32_t lbuf, int32_t npages, FView<double> vplas, int32_t unit);

// Where element e's slice of nval values lies in pages of lbuf values
// (lbuf >= nval > 0): its page, and its first value less one in the page.
struct SlicePlace {
    int32_t page = 0;
    int64_t offset = 0;
};
SlicePlace slice_place(int32_t e, int32_t nval, int32_t lbuf);

// The element states of one page in memory (every element's slice of nval
// values in `buffer`, lbuf a page), read and stored in the places of lvlong
// and evlong; each slice is its element's own, so that threads may read and
// store the slices of distinct elements side by side.
struct StateSlices {
    FView<double> buffer;
    int32_t nval = 0, lbuf = 0;

    bool usable(int64_t slice_size) const { return nval > 0 && lbuf >= nval && nval <= slice_size; }
    // Element e's slice into slice(1..nval), and back.
    void read(int32_t e, FView<double> slice) const;
    void store(int32_t e, FView<double> slice) const;
    // The values of `from` after the state part (all of them without kept
    // states) into `to`, as large: what a staging copies of a work slice.
    void copy_past_state(FView<double> from, FView<double> to) const;
};

// The slots of a loop that stages elements to compute them side by side,
// kept from one loop to the next: loops run on the calling thread, one
// after another, so the next finds its slots made, their pages mapped.  A
// loop takes them (take) only when it stages; one that does while another
// holds them has slots of its own.
template <class Slot> class KeptSlots {
  public:
    KeptSlots() = default;
    KeptSlots(const KeptSlots &) = delete;
    KeptSlots &operator=(const KeptSlots &) = delete;
    ~KeptSlots() {
        if (holds_) held() = false;
    }
    void take() {
        if (holds_ || held()) return;
        held() = holds_ = true;
        slots_ = &kept();
    }
    // Slot k (from 0), made when the loop stages more than ever before.
    Slot &at(int32_t k) {
        while (static_cast<int32_t>(slots_->size()) <= k) slots_->push_back(std::make_unique<Slot>());
        return *(*slots_)[static_cast<std::size_t>(k)];
    }

  private:
    using List = std::vector<std::unique_ptr<Slot>>;
    static List &kept() {
        static List list;
        return list;
    }
    static bool &held() {
        static bool taken = false;
        return taken;
    }
    List own_;
    List *slots_ = &own_;
    bool holds_ = false;
};

} // namespace voran
