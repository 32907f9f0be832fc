// Element loops computed in ranges of consecutive elements, each range on
// one thread from the localisation of its elements to their additions: the
// loops whose every element can be computed on a worker (its routine writes
// no shared record) and whose sums must come out as on one thread.
//
// A target (an entry of a matrix, an equation of a vector) that the elements
// of one range alone add to is added by that range, in element order.  The
// terms of a target that elements of several ranges add to are kept aside,
// each range's in element order, and added after the ranges, range after
// range.  Every target thus receives its terms in the order of the
// one-thread loop, whatever the number of ranges.  An element that stops
// (or touches a unit) on its worker ends its range's work there: the range
// goes on from that element on the calling thread, where a stop happens as
// on one thread.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace voran {

// The mesh arrays that an element's localisation reads.
struct MeshArrays {
    const FArray<int32_t> &knte, &kpnte;
    const FArray<double> &vcorg;
    const FArray<int32_t> &krepn;
    const FArray<double> &vrepv;
    const FArray<int32_t> &kdlnc, &kneq;
    const FArray<std::string> &ktype;
};

// A range's own work arrays, as large as the loop's, and the localisation
// of its element in them.
struct RangeWork {
    // The sizes of the loop's work arrays (0: the loop has none).
    struct Sizes {
        int64_t vcore = 0, kloce = 0, vdle = 0, vfe = 0, vpts = 0, vlong = 0, vke = 0;
    };
    FArray<double> vcore, vdle, vfe, vpts, vlong, vke, vrep;
    FArray<int32_t> kloce, krep;
    int32_t nrepe = 0, nnel = 0, ndle = 0;
    int32_t last = 0; // the last element computed (0: none)

    void size(const Sizes &sizes);
    // Element e's coordinates, frames and equation numbers (nnel, ndle).
    void localise(const MeshArrays &mesh, int32_t e);
    // c, element e of `type` with npi points on block vint under option
    // icod, on these arrays (none where the loop has none), with the
    // element's node and degree-of-freedom counts and frames.
    void give_to(ElementCall &c, int32_t e, const std::string &type, FView<double> vint, int32_t npi, int32_t icod);
    // The element's frames into record crep, where the calling thread's
    // routine finds them.
    void frames_into_records() const;
    // The loop's array `from` into `to`, as large or larger.
    static void copy(FArray<double> &to, FView<double> from);
    static void copy_back(FView<double> to, const FArray<double> &from);

  private:
    Sizes loop_;
};

// The integration blocks of a loop's elements, each read once on the
// calling thread (levint into the loop's vint) for the workers to share.
// false from read: an element whose block is computed for it (transition
// elements) or that has none, which the ranges cannot take.
class IntegrationBlocks {
  public:
    bool read(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
              FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, FView<double> vint, int32_t lrec,
              ElementRoutine routine);
    FView<double> of(int32_t element) {
        std::vector<double> &b = blocks_[static_cast<std::size_t>(block_of_[static_cast<std::size_t>(element)])];
        return FView<double>(b.data(), static_cast<int64_t>(b.size()));
    }
    int32_t points(FView<int32_t> kinte, int32_t element) const { return kinte(2 * int64_t(element)); }

  private:
    std::vector<std::vector<double>> blocks_;
    std::vector<int32_t> block_of_;
};

class ElementRanges {
  public:
    // Which range adds each target: marked by the ranges side by side, a
    // target ends with the mark of the one range whose elements give it
    // terms, or shared.
    class Marks {
      public:
        void reset(int64_t targets) { owner_.assign(static_cast<std::size_t>(targets) + 1, 0); }
        // From any thread.
        void mark(int32_t range, int64_t target);
        bool owned_by(int32_t range, int64_t target) const {
            return owner_[static_cast<std::size_t>(target)] == range + 1;
        }

      private:
        std::vector<uint16_t> owner_;
    };

    // Ranges over elements 1..nelt, as many as the team's threads, of at
    // least `least` elements each: count() below 2 means the loop is not
    // worth cutting.
    ElementRanges(int32_t nelt, int threads, int32_t least);
    ElementRanges(const ElementRanges &) = delete;
    ElementRanges &operator=(const ElementRanges &) = delete;
    ~ElementRanges();

    int32_t count() const { return count_; }
    int32_t first(int32_t range) const;
    int32_t end(int32_t range) const { return first(range + 1); }

    // Whether test(range, element) holds for every element, tested side by
    // side (a range stops at its first failure).
    bool all_of(const std::function<bool(int32_t range, int32_t element)> &test) const;

    // element(range, e, on_caller) for the elements of every range in
    // element order, the ranges side by side on the team (on_caller false)
    // and, for a range whose element threw on its worker, from that element
    // on on the calling thread (on_caller true).
    void run(const std::function<void(int32_t range, int32_t element, bool on_caller)> &element);

    // A term of a target shared with other ranges, from range's own thread.
    void keep_aside(int32_t range, int64_t target, double term) {
        (*aside_)[static_cast<std::size_t>(range)].emplace_back(target, term);
    }
    // The terms kept aside added into `to`, range after range.
    void add_aside(FView<double> to) const {
        add_aside([to](int64_t target, double term) { to(target) += term; });
    }
    // add(target, term) for the terms kept aside, range after range.
    template <class Add> void add_aside(Add &&add) const {
        for (int32_t r = 0; r < count_; ++r)
            for (const auto &[target, term] : (*aside_)[static_cast<std::size_t>(r)]) add(target, term);
    }

  private:
    int32_t nelt_ = 0, count_ = 0;
    int team_ = 1;
    // The terms kept aside by range: the lists kept from one loop to the
    // next (loops run one after another on the calling thread), or lists of
    // its own for a loop that runs while another holds them.
    using Aside = std::vector<std::vector<std::pair<int64_t, double>>>;
    Aside own_;
    Aside *aside_ = &own_;
    bool holds_kept_ = false;
};

} // namespace voran
