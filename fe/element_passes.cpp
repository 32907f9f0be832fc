#include "fe/element_passes.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/thread_counts.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <omp.h>
#include <string_view>
#include <utility>

namespace voran {

namespace {

// Elements per flush and thread: enough to keep the team busy between the
// serial stretches, few enough that the copies stay small.
constexpr int32_t kPerThread = 32;
// A flush gives each thread of its team at least this many elements: a
// team for a handful of elements costs more than it saves.
constexpr int32_t kLeastPerThread = 4;
// Material model of the constitutive toolbox, whose passes run on shared
// records.
constexpr int32_t kToolboxModel = 10000;

template <class T> void copy_into(FArray<T> &to, FView<T> from) {
    if (to.size() != from.size()) to.allocate(from.size());
    for (int64_t i = 1; i <= from.size(); ++i) to(i) = from(i);
}

template <class T> void copy_back(FView<T> to, const FArray<T> &from) {
    for (int64_t i = 1; i <= from.size(); ++i) to(i) = from(i);
}

} // namespace

// The staged inputs (in_...) and the arrays the routine works on; the
// records of the element's localisation for a computation on the calling
// thread.
struct ElementPass::Slot {
    ElementCall call;
    int32_t block = 0;
    FArray<int32_t> in_kloce, kloce, krep;
    FArray<double> vcore, in_vdle, vdle, in_vfe, vfe, in_vpts, vpts, in_vlong, vlong, vrep;
    int32_t element = 0, npg = 0;
    std::string eletyp;
    bool done = false;
};

ElementPass::ElementPass(bool threaded, const WorkArrays &work) : work_(work) {
    threads_ = threaded ? solver_threads() : 1;
    if (threads_ <= 1) return;
    capacity_ = threads_ * kPerThread;
    slots_.take();
    // One element matrix scratch a thread: the passes staged write none.
    scratch_.resize(static_cast<std::size_t>(threads_));
    for (FArray<double> &a : scratch_) a.allocate(std::max<int64_t>(work_.vke.size(), 1));
}

ElementPass::~ElementPass() = default;

bool ElementPass::result_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod, int32_t imet) {
    return !(icod == 71 && imet == 2) && result_on_workers(type, kprop, icod);
}

bool ElementPass::result_on_workers(std::string_view type, FView<int32_t> kprop, int32_t icod) {
    if (icod != 71 && icod != 72 && icod != 712) return false;
    if (kprop.size() < 1 || kprop(1) == kToolboxModel) return false;
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    if (ierr != 0) return false;
    // The consolidation elements' nodal extrapolation of the point stresses
    // and state (the solids' extrapolation, the head gradients): their
    // routine sets plas word 1, cont word 2 (the record length, 8 plane,
    // 12 in space) and cont word 1 (the record length times the points of
    // the largest rule), each only when it changes.
    if (ifam == 41 || ifam == 42) {
        const int32_t record = ifam == 41 ? 8 : 12;
        return icod == 72 && plas.imet == 1 && cont.ncomp == record && cont.nsig == record * pint.npg_max;
    }
    return ifam == 1 || ifam == 2;
}

void ElementPass::stage(const ElementCall &c, int32_t record) {
    Slot &s = slots_.at(staged_++);
    s.call = c;
    s.done = false;
    copy_into(s.in_kloce, work_.kloce);
    copy_into(s.vcore, work_.vcore);
    copy_into(s.in_vdle, work_.vdle);
    copy_into(s.in_vfe, work_.vfe);
    copy_into(s.in_vpts, work_.vpts);
    // The state, when kept, comes from the states on the worker.
    if (s.in_vlong.size() != work_.vlong.size()) s.in_vlong.allocate(work_.vlong.size());
    states_.copy_past_state(work_.vlong, s.in_vlong.view());
    // The arrays the routine works on, sized here: the workers allocate none.
    if (s.kloce.size() != s.in_kloce.size()) s.kloce.allocate(s.in_kloce.size());
    for (auto [to, from] : {std::pair{&s.vdle, &s.in_vdle}, std::pair{&s.vfe, &s.in_vfe},
                            std::pair{&s.vpts, &s.in_vpts}, std::pair{&s.vlong, &s.in_vlong}})
        if (to->size() != from->size()) to->allocate(from->size());
    copy_into(s.krep, crep.positions.view());
    copy_into(s.vrep, crep.angles.view());
    s.element = assmie.element;
    s.npg = pint.npg;
    s.eletyp = eletyp.name;
    // The integration block levint left in vint: shared with the previous
    // staged element when it is the same record of the same type.
    const bool same = record != 0 && !transition_type(c.type) && record == last_record_ && c.type == last_type_ && blocks_used_ > 0;
    if (!same) {
        if (static_cast<int32_t>(blocks_.size()) <= blocks_used_) blocks_.emplace_back();
        std::vector<double> &copy = blocks_[static_cast<std::size_t>(blocks_used_++)];
        copy.resize(static_cast<std::size_t>(std::max<int64_t>(work_.vint.size(), 1)));
        for (int64_t i = 1; i <= work_.vint.size(); ++i) copy[static_cast<std::size_t>(i - 1)] = work_.vint(i);
    }
    s.block = blocks_used_ - 1;
    last_record_ = record;
    last_type_ = c.type;
}

void ElementPass::keep_states_in(const StateSlices &states) {
    if (threads_ > 1 && states.usable(work_.vlong.size())) states_ = states;
}

void ElementPass::compute(Slot &s, FView<double> vke) const {
    // From the staged inputs, whatever an interrupted computation left.
    copy_into(s.kloce, s.in_kloce.view());
    copy_into(s.vdle, s.in_vdle.view());
    copy_into(s.vfe, s.in_vfe.view());
    copy_into(s.vpts, s.in_vpts.view());
    copy_into(s.vlong, s.in_vlong.view());
    if (keeps_states()) states_.read(s.call.ie, s.vlong.view());
    ElementCall c = s.call;
    std::vector<double> &block = const_cast<std::vector<double> &>(blocks_[static_cast<std::size_t>(s.block)]);
    c.vcore = s.vcore.view();
    c.kloce = s.kloce.view();
    c.vdle = s.vdle.view();
    c.vke = vke;
    c.vfe = s.vfe.view();
    c.vint = FView<double>(block.data(), work_.vint.size());
    c.vpts = s.vpts.view();
    c.vlong = s.vlong.view();
    c.krep = s.krep.view();
    c.vrep = s.vrep.view();
    libele(c);
    if (keeps_states()) states_.store(s.call.ie, s.vlong.view());
}

void ElementPass::restore_work(const Slot &s) const {
    copy_back(work_.kloce, s.kloce);
    copy_back(work_.vdle, s.vdle);
    copy_back(work_.vfe, s.vfe);
    copy_back(work_.vpts, s.vpts);
    copy_back(work_.vlong, s.vlong);
}

void ElementPass::flush(const Done &done) {
    if (staged_ == 0) return;

    const int32_t n = staged_;
    const int team = std::min<int>(threads_, (n + kLeastPerThread - 1) / kLeastPerThread);
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (team > 1)
    for (int32_t k = 0; k < n; ++k) {
        Slot &s = slots_.at(k);
        io_refuse_on_this_thread(true);
        try {
            compute(s, scratch_[static_cast<std::size_t>(omp_get_thread_num())].view());
            s.done = true;
        } catch (...) {
            s.done = false;
        }
        io_refuse_on_this_thread(false);
    }
    for (int32_t k = 0; k < n; ++k) {
        Slot &s = slots_.at(k);
        if (!s.done) {
            // On this thread, with the records of the element's localisation
            // as the one-thread loop has them: the stop (if any) happens
            // here.  The loop's own records come back after.
            const int32_t nrepe = crep.nrepe, element = assmie.element, npg = pint.npg;
            const std::string name = eletyp.name;
            const FArray<int32_t> positions = crep.positions;
            const FArray<double> angles = crep.angles;
            crep.nrepe = s.call.nrep;
            copy_back(crep.positions.view(), s.krep);
            copy_back(crep.angles.view(), s.vrep);
            assmie.element = s.element;
            pint.npg = s.npg;
            eletyp.name = s.eletyp;
            compute(s, work_.vke);
            crep.nrepe = nrepe;
            crep.positions = positions;
            crep.angles = angles;
            assmie.element = element;
            pint.npg = npg;
            eletyp.name = name;
        }
        ElementCall c = s.call;
        c.vcore = s.vcore.view();
        c.kloce = s.kloce.view();
        c.vdle = s.vdle.view();
        c.vke = work_.vke;
        c.vfe = s.vfe.view();
        c.vpts = s.vpts.view();
        c.vlong = s.vlong.view();
        c.krep = s.krep.view();
        c.vrep = s.vrep.view();
        // The next element of the loop's own finds the work arrays as the
        // one-thread loop leaves them: with the last staged element's contents.
        if (k == n - 1) restore_work(s);
        done(c);
    }
    staged_ = 0;
    blocks_used_ = 0;
    last_record_ = -1;
}

} // namespace voran
