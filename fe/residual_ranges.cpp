/*
 * Computes the elements of a loop in ranges on the solver threads and adds their vectors into the
 * loop's global ones. A first pass computes nothing: it refuses the loop if one element cannot run
 * on a worker, and marks the targets that each range touches. In the second pass a range works in
 * its own copies of the element arrays; terms whose target it owns are added directly, the others
 * are kept aside and added after the pass. States and stresses go back by element. Finally the
 * caller's arrays receive the data of the last computed element.
 */
#include "fe/residual_ranges.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "kernel/thread_counts.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <vector>

namespace voran {

namespace {

constexpr int32_t kLeastPerRange = 64;

MeshArrays mesh() {
    return {model::knte, model::kpnte, model::vcorg, model::krepn, model::vrepv, model::kdlnc, model::kneq,
            model::ktype};
}

class ResidualRanges {
  public:
    explicit ResidualRanges(const ResidualLoop &loop)
        : loop_(loop), kprop_(loop.kprop != nullptr ? *loop.kprop : model::kprop),
          vprop_(loop.vprop != nullptr ? *loop.vprop : model::vprop), free_size_(loop.free.size()),
          ranges_(elem.nelt, solver_threads(), kLeastPerRange) {}

    // The refusals all come before the first element is computed or added, so that on false the
    // caller can still run the whole loop itself.
    bool run() {
        if (ranges_.count() < 2 || loop_.routine != nullptr || lvec.npage > 1) return false;
        if (loop_.states.nval > 0 && !loop_.states.usable(loop_.vlong.size())) return false;
        work_.resize(static_cast<std::size_t>(ranges_.count()));
        for (RangeWork &r : work_)
            r.size({loop_.vcore.size(), loop_.kloce.size(), loop_.vdle.size(), loop_.vfe.size(), loop_.vpts.size(),
                    loop_.vlong.size(), loop_.vke_size});
        // Both vectors share one numbering, free first and fixed after it, so that one set of
        // marks covers them.
        marks_.reset(free_size_ + (loop_.to_fixed ? loop_.fixed.size() : 0));
        if (!ranges_.all_of([&](int32_t r, int32_t e) { return in_ranges(r, e); })) return false;
        if (!blocks_.read(model::knte, model::kpnte, model::ktype, model::kpgre, kprop_, loop_.kinte,
                          loop_.int_unit, loop_.vint, pint.lpint, loop_.routine))
            return false;
        ranges_.run([&](int32_t r, int32_t e, bool on_caller) { element(r, e, on_caller); });
        ranges_.add_aside([&](int64_t target, double term) {
            if (target <= free_size_)
                loop_.free(target) += term;
            else
                loop_.fixed(target - free_size_) += term;
        });
        leave_as_one_thread();
        return true;
    }

  private:
    // The target of the term at place q of an element's equations (0: a
    // term the loop does not add): the places of free, then those of fixed.
    int64_t target(int32_t q) const {
        // With 100 places in free, equation 7 gives 7 and prescribed number 3 (q = -3) gives 103,
        // or 3 under fixed_as_free. Places count from 1, which leaves 0 to mean no target.
        if (q > 0) return loop_.to_free ? q : 0;
        if (q < 0 && loop_.fixed_as_free) return loop_.to_free ? -int64_t(q) : 0;
        if (q < 0) return loop_.to_fixed ? free_size_ - int64_t(q) : 0;
        return 0;
    }

    // Element e is computed on workers (or left out), its targets marked for
    // its range.
    bool in_ranges(int32_t range, int32_t e) {
        // Tested first: an element that would have to stay on the calling thread does not refuse
        // the loop when it is left out anyway.
        if (loop_.left_out(e)) return true;
        if (!loop_.on_workers(e)) return false;
        // A loop that adds no vector (a state pass) has nothing to mark.
        if (!loop_.to_free && !loop_.to_fixed) return true;
        RangeWork &r = work_[static_cast<std::size_t>(range)];
        // The same localisation as in element(), so that the targets marked here are those the
        // second pass adds to.
        r.localise(mesh(), e);
        for (int32_t i = 1; i <= r.ndle; ++i)
            if (const int64_t t = target(r.kloce(i)); t > 0) marks_.mark(range, t);
        return true;
    }

    void element(int32_t range, int32_t e, bool on_caller) {
        if (loop_.left_out(e)) return;
        RangeWork &r = work_[static_cast<std::size_t>(range)];
        const int32_t nstress = loop_.nstress;
        r.localise(mesh(), e);
        if (on_caller) loop_.localise(e);
        // The element's values, state and stresses over the loop's work
        // arrays, as a staged element finds them.
        RangeWork::copy(r.vdle, loop_.vdle);
        loop_.states.copy_past_state(loop_.vlong, r.vlong.view());
        // Runs after the copies of vdle and vlong, which would otherwise overwrite what it sets.
        loop_.values(r, e);
        if (loop_.states.nval > 0) loop_.states.read(e, r.vlong.view());
        RangeWork::copy(r.vpts, loop_.vpts);
        // Row e follows e - 1 full rows: with nstress 4, element 3 has words 9 to 12.
        for (int32_t i = 1; i <= nstress; ++i) r.vpts(i) = loop_.stress(int64_t(e - 1) * nstress + i);
        RangeWork::copy(r.vfe, loop_.vfe);
        if (loop_.clears_vector)
            for (int32_t i = 1; i <= r.ndle; ++i) r.vfe(i) = 0.0;
        ElementCall c = group_element_call(model::knte, model::kpnte, kprop_, vprop_, e, model::kpgre(e));
        r.give_to(c, e, model::ktype(e), blocks_.of(e), blocks_.points(loop_.kinte, e), loop_.icod);
        libele(c);
        if (loop_.states.nval > 0) loop_.states.store(e, r.vlong.view());
        for (int32_t i = 1; i <= c.idle; ++i) {
            const int64_t t = target(r.kloce(i));
            if (t == 0) continue;
            // Two ranges must not add to one word at the same time, so a term whose target is not
            // owned here waits for add_aside.
            if (!marks_.owned_by(range, t))
                ranges_.keep_aside(range, t, r.vfe(i));
            else if (t <= free_size_)
                loop_.free(t) += r.vfe(i);
            else
                loop_.fixed(t - free_size_) += r.vfe(i);
        }
        for (int32_t i = 1; i <= nstress; ++i) {
            double &row = loop_.stress(int64_t(e - 1) * nstress + i);
            row = loop_.adds_stresses ? row + r.vpts(i) : r.vpts(i);
        }
        r.last = e;
    }

    // The records of the last element's localisation and the work arrays
    // with the last element computed, as the one-thread loop leaves them.
    void leave_as_one_thread() {
        loop_.localise(elem.nelt);
        for (int32_t range = ranges_.count() - 1; range >= 0; --range) {
            const RangeWork &r = work_[static_cast<std::size_t>(range)];
            if (r.last == 0) continue;
            // If the mesh's last element was left out, the localisation above has already set
            // kloce for it, and the range's copy, which belongs to an earlier element, must not
            // replace it.
            if (r.last == elem.nelt)
                for (int64_t i = 1; i <= loop_.kloce.size(); ++i) loop_.kloce(i) = r.kloce(i);
            RangeWork::copy_back(loop_.vdle, r.vdle);
            RangeWork::copy_back(loop_.vfe, r.vfe);
            RangeWork::copy_back(loop_.vpts, r.vpts);
            RangeWork::copy_back(loop_.vlong, r.vlong);
            return;
        }
    }

    const ResidualLoop &loop_;
    FArray<int32_t> &kprop_;
    FArray<double> &vprop_;
    const int64_t free_size_;
    ElementRanges ranges_;
    ElementRanges::Marks marks_;
    IntegrationBlocks blocks_;
    std::vector<RangeWork> work_;
};

} // namespace

bool residual_in_ranges(const ResidualLoop &loop) { return ResidualRanges(loop).run(); }

} // namespace voran
