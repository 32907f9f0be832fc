#include "fe/element_batches.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/thread_counts.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cstring>

#include <omp.h>

namespace voran {

namespace {

// Elements per flush and thread: enough to keep the team busy between the
// serial stretches, few enough that the copies stay small.
constexpr int32_t kPerThread = 32;

// The group model of the constitutive toolbox, whose element matrices
// change record cont while they run (consolidation) or go through the
// toolbox's own passes.
constexpr int32_t kToolboxModel = 10000;

// The stiffness (option 2) of a family whose routine for it reads the
// records and writes only its arguments of the slot (docs/architecture.md
// lists the families left out and why).
bool stiffness_on_the_team(int32_t ifam, FView<int32_t> kprop) {
    const int32_t imod = kprop(1);
    switch (ifam) {
    case 1:
    case 2: return choc.value != 1 && repmb.flag != 1;
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 14:
    case 15:
    case 22:
    case 23:
    case 24:
    case 25:
    case 45:
    case 46:
    case 47: return true;
    // The layered aquifer keeps each point's storage in record aknap.
    case 21: return imod != 5;
    case 41:
    case 42: return imod != kToolboxModel;
    // The relations and springs; the joints of family 10 but those whose
    // matrix is read from a file.
    case 9:
    case 18:
    case 27:
    case 99: return true;
    case 10: return kprop(2) == 0;
    // The crack-tip solids: the 2D solids' material and stiffness routines.
    case 12: return choc.value != 1 && repmb.flag != 1;
    // The membranes and follower-pressure surfaces compute nothing, the
    // foundation (model 3) the plane conduction element's matrix through no
    // record.
    case 13: return true;
    // Not here: the boundary elements 31 to 33 and the finite-volume 51 run
    // in their modules' own loops (they set records at every call, 51 a
    // warning flag), the crack-tip 12 under element states is not checked.
    default: return false;
    }
}

// Neither the shock mass, the CRM correction nor DUVU's option PRT (which
// sends every group to the toolbox) takes the group elsewhere.
bool solid_options_allow_the_team() {
    if (choc.value == 1 || repmb.flag == 1) return false;
    return !(modex.keyword == "DUVU" && proto.prt != 0);
}

// The elastic model 1 and the classical criteria 10 to 50 but model 43's
// inclusions, whose point tangents read the state and write only the
// element's matrices: the solids' law, and the matrix law of the
// multiphase reinforced soil.
bool classical_law_on_the_team(FView<int32_t> kprop) {
    const int32_t imod = kprop(1);
    return solid_options_allow_the_team() && (imod == 1 || (imod >= 10 && imod <= 50 && imod != 43));
}

// The matrices of a solid that read the element's state and point values
// (the elastic matrix, the tangent of options 21 and 213): the elastic
// models 1 and 2 (orthotropic), the classical criteria 10 to 50, the
// swelling model 98 and the impact concrete 106, whose point tangents read
// the state and write only the element's matrices.  The toolbox (its
// model, or DUVU's option PRT that sends every group to it), model 43's
// inclusions and the other models (hydrating, non-linear elastic) stay on
// the calling thread (docs/architecture.md says why).
bool state_matrix_on_the_team(int32_t ifam, int32_t icod, FView<int32_t> kprop) {
    if (ifam != 1 && ifam != 2) return false;
    if (icod != 2 && icod != 21 && icod != 213) return false;
    const int32_t imod = kprop(1);
    return classical_law_on_the_team(kprop) ||
           (solid_options_allow_the_team() && (imod == 2 || imod == 98 || imod == 106));
}

// The reinforced soil under the modules with element states (LINE refuses
// it, the stress option of the multiphase elements stops a run): the
// interaction elements 433 and 434 (options 2, 21 and 213: the points'
// interaction from their state codes) and the multiphase elements 431 and
// 432 (2 and 21: the solids' routines of the matrix law, the reinforcement
// and the interaction; 213 stops the run) of the elastic model and the
// classical criteria, as for the solids; none writes a record.
bool reinforced_soil_on_the_team(int32_t ifam, int32_t icod, FView<int32_t> kprop) {
    if (ifam == 433 || ifam == 434) return icod == 2 || icod == 21 || icod == 213;
    return (icod == 2 || icod == 21) && classical_law_on_the_team(kprop);
}

// A record that a family's routine sets at every call and that its
// element would still change: that element goes to the calling thread,
// which makes the write in its turn; the routine writes the record only
// when it changes, so that the next ones leave it alone on the workers.
bool changes_a_record(int32_t ifam) {
    if (ifam == 7) return cont.ncomp < 1;
    if (ifam == 41 || ifam == 42) return plas.imet != 1;
    return false;
}

void copy_into(FArray<double> &to, FView<double> from) {
    for (int64_t i = 1; i <= from.size(); ++i) to(i) = from(i);
}

} // namespace

struct ElementBatch::Slot {
    ElementCall call;
    int32_t nnel = 0, ndle = 0, npi = 0, block = 0, nrep = 0;
    int64_t lke = 0;
    FArray<double> vcore, vke, vrep, vdle, vfe, vpts, vlong;
    FArray<int32_t> kloce, krep;
    // The staged inputs that the routine may change, kept by the worker
    // for the redo of an element that stops.
    FArray<double> dle0, fe0, pts0, long0;
    FArray<int32_t> kloce0;
    bool done = false;
};

ElementBatch::ElementBatch(int32_t icod, bool threaded, int64_t ke_size, int64_t loce_size, int64_t core_size,
                           int64_t int_size, const ElementData &data)
    : icod_(icod), ke_size_(std::max<int64_t>(ke_size, 1)), loce_size_(std::max<int64_t>(loce_size, 1)),
      core_size_(std::max<int64_t>(core_size, 1)), int_size_(std::max<int64_t>(int_size, 1)), data_(data) {
    const bool option = icod == 2 || (data.state && (icod == 21 || icod == 213));
    threads_ = threaded && option ? solver_threads() : 1;
    if (threads_ <= 1) return;
    capacity_ = threads_ * kPerThread;
    slots_.take();
}

ElementBatch::~ElementBatch() = default;

void ElementBatch::size_slot(Slot &s) const {
    const auto sized = [](auto &a, int64_t n) {
        if (!a.allocated() || a.size() != n) a.allocate(n);
    };
    sized(s.vcore, core_size_);
    sized(s.vke, ke_size_);
    sized(s.kloce, loce_size_);
    sized(s.krep, crep.positions.size());
    sized(s.vrep, crep.angles.size());
    sized(s.vdle, std::max<int64_t>(data_.vdle.size(), 1));
    sized(s.vfe, std::max<int64_t>(data_.vfe.size(), 1));
    sized(s.vpts, std::max<int64_t>(data_.vpts.size(), 1));
    sized(s.vlong, std::max<int64_t>(data_.vlong.size(), 1));
    sized(s.kloce0, s.kloce.size());
    sized(s.dle0, s.vdle.size());
    sized(s.fe0, s.vfe.size());
    sized(s.pts0, s.vpts.size());
    sized(s.long0, s.vlong.size());
}

bool ElementBatch::accepts(std::string_view type, FView<int32_t> kprop) const {
    return threads_ > 1 && computes_on_workers(type, kprop, icod_, data_.state);
}

bool ElementBatch::computes_on_workers(std::string_view type, FView<int32_t> kprop, int32_t icod, bool state) {
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    if (ierr != 0 || changes_a_record(ifam)) return false;
    if (ifam >= 431 && ifam <= 434) return state && reinforced_soil_on_the_team(ifam, icod, kprop);
    if (state) return state_matrix_on_the_team(ifam, icod, kprop);
    return icod == 2 && stiffness_on_the_team(ifam, kprop);
}

void ElementBatch::stage(const ElementCall &c, int32_t nnel, int32_t ndle, int32_t npi, int64_t lke, int32_t block,
                         FView<double> vcore, FView<int32_t> kloce, FView<double> vint) {
    Slot &s = slots_.at(staged_++);
    size_slot(s);
    s.call = c;
    s.nnel = nnel;
    s.ndle = ndle;
    s.npi = npi;
    s.lke = lke;
    s.done = false;
    for (int64_t i = 1; i <= core_size_; ++i) s.vcore(i) = vcore(i);
    for (int64_t i = 1; i <= loce_size_; ++i) s.kloce(i) = kloce(i);
    s.nrep = crep.nrepe;
    for (int64_t i = 1; i <= crep.positions.size(); ++i) s.krep(i) = crep.positions(i);
    for (int64_t i = 1; i <= crep.angles.size(); ++i) s.vrep(i) = crep.angles(i);
    copy_into(s.vdle, data_.vdle);
    copy_into(s.vfe, data_.vfe);
    copy_into(s.vpts, data_.vpts);
    // The state, when kept, comes from the states on the worker.
    states_.copy_past_state(data_.vlong, s.vlong.view());
    // The block that levint left in vint: shared with the previous staged
    // element when it is the same record of the same type.
    const bool same = block != 0 && block == last_block_ && c.type == last_type_ && blocks_used_ > 0 &&
                      !transition_type(c.type);
    if (!same) {
        if (static_cast<int32_t>(blocks_.size()) <= blocks_used_) blocks_.emplace_back();
        std::vector<double> &copy = blocks_[static_cast<std::size_t>(blocks_used_++)];
        copy.resize(static_cast<std::size_t>(int_size_));
        for (int64_t i = 1; i <= int_size_; ++i) copy[static_cast<std::size_t>(i - 1)] = vint(i);
    }
    s.block = blocks_used_ - 1;
    last_block_ = block;
    last_type_ = c.type;
}

void ElementBatch::keep_states_in(const StateSlices &states) {
    if (threads_ > 1 && states.usable(data_.vlong.size())) states_ = states;
}

void ElementBatch::compute(Slot &s) const {
    ElementCall &c = s.call;
    c.vcore = s.vcore.view();
    c.kloce = s.kloce.view();
    c.vke = s.vke.view();
    c.vint = FView<double>(const_cast<double *>(blocks_[static_cast<std::size_t>(s.block)].data()), int_size_);
    // The loop's arrays that the element routine may read or write, each
    // as large as the loop's (none where the loop has none).
    const auto own = [](FArray<double> &a, FView<double> loop) { return loop.size() > 0 ? a.view() : FView<double>(); };
    c.vdle = own(s.vdle, data_.vdle);
    c.vfe = own(s.vfe, data_.vfe);
    c.vpts = own(s.vpts, data_.vpts);
    c.vlong = own(s.vlong, data_.vlong);
    c.inel = s.nnel;
    c.idle = s.ndle;
    c.npi = s.npi;
    c.nrep = s.nrep;
    c.krep = s.krep.view();
    c.vrep = s.vrep.view();
    c.icod = icod_;
    libele(c);
}

void ElementBatch::share_up_to(int32_t to) {
    // Slots shared_to_..to - 1, handed to done already, added by the team.
    if (share_ == nullptr || !*share_ || to <= shared_to_) return;
    const int32_t from = shared_to_;
#pragma omp parallel num_threads(threads_)
    {
        const int part = omp_get_thread_num(), parts = omp_get_num_threads();
        for (int32_t k = from; k < to; ++k) {
            Slot &s = slots_.at(k);
            (*share_)(s.call.ie, s.call.idle, s.kloce.view(), s.vke.view(), part, parts);
        }
    }
    shared_to_ = to;
}

void ElementBatch::share_handed() { share_up_to(handing_); }

void ElementBatch::flush(const Done &done, const Share &share) {
    if (staged_ == 0) return;
    const int32_t n = staged_;
    share_ = &share;
    shared_to_ = 0;
#pragma omp parallel for num_threads(threads_) schedule(dynamic, 1) if (n > 1)
    for (int32_t k = 0; k < n; ++k) {
        Slot &s = slots_.at(k);
        io_refuse_on_this_thread(true);
        const ElementCall staged = s.call;
        // The element's equation numbers, values, vector, point values and
        // state as staged, which the routine may change before it stops.
        const auto keep = [](auto &to, const auto &from) {
            for (int64_t i = 1; i <= from.size(); ++i) to(i) = from(i);
        };
        try {
            if (keeps_states()) states_.read(s.call.ie, s.vlong.view());
            keep(s.kloce0, s.kloce);
            keep(s.dle0, s.vdle);
            keep(s.fe0, s.vfe);
            keep(s.pts0, s.vpts);
            keep(s.long0, s.vlong);
            // Cleared by the worker: the slot's matrix lies in the cache of
            // the thread that added it last, and clearing it on the calling
            // thread would fetch it back line by line, serially.
            for (int64_t i = 1; i <= s.lke; ++i) s.vke(i) = 0.0;
            try {
                compute(s);
                if (keeps_states()) states_.store(s.call.ie, s.vlong.view());
                s.done = true;
            } catch (...) {
                // Back to the staged inputs for the redo.
                keep(s.kloce, s.kloce0);
                keep(s.vdle, s.dle0);
                keep(s.vfe, s.fe0);
                keep(s.vpts, s.pts0);
                keep(s.vlong, s.long0);
                throw;
            }
        } catch (...) {
            s.call = staged;
            for (int64_t i = 1; i <= s.lke; ++i) s.vke(i) = 0.0;
            s.done = false;
        }
        io_refuse_on_this_thread(false);
    }
    // The loop may have read the next element's slice already (the buffer
    // no longer holds the last staged one's): it comes back after the
    // staged elements have stored theirs (with the states kept, it simply
    // stays).  Otherwise the buffer ends with the last staged element's
    // slice as its routine left it.
    FArray<double> next_slice;
    bool next_read = keeps_states() && slice_read_;
    if (data_.vlong.size() > 0 && !keeps_states()) {
        const Slot &last = slots_.at(n - 1);
        for (int64_t i = 1; i <= data_.vlong.size() && !next_read; ++i)
            next_read = std::memcmp(&data_.vlong(i), &last.long0(i), sizeof(double)) != 0;
        if (next_read) {
            next_slice.allocate(data_.vlong.size());
            copy_into(next_slice, data_.vlong);
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        Slot &s = slots_.at(k);
        if (!s.done) {
            share_up_to(k);
            // On this thread, with the element's local frames in crep and its
            // number in assmie as the one-thread loop has them: the stop (if
            // any) happens here.  The caller's crep and assmie come back after.
            const int32_t nrepe = crep.nrepe, element = assmie.element;
            FArray<int32_t> positions = crep.positions;
            FArray<double> angles = crep.angles;
            crep.nrepe = s.nrep;
            for (int64_t i = 1; i <= crep.positions.size(); ++i) crep.positions(i) = s.krep(i);
            for (int64_t i = 1; i <= crep.angles.size(); ++i) crep.angles(i) = s.vrep(i);
            assmie.element = s.call.ie;
            compute(s);
            if (keeps_states()) states_.store(s.call.ie, s.vlong.view());
            crep.nrepe = nrepe;
            crep.positions = positions;
            crep.angles = angles;
            assmie.element = element;
        }
        // The state slice as the routine left it, where the loop stores it
        // (with the states kept, where the loop finds the last one).
        if (!keeps_states() || (k == n - 1 && !next_read))
            for (int64_t i = 1; i <= data_.vlong.size(); ++i) data_.vlong(i) = s.vlong(i);
        handing_ = k;
        done(s.call.ie, s.call.idle, s.kloce.view(), s.vke.view());
    }
    share_up_to(n);
    share_ = nullptr;
    if (next_read && !keeps_states())
        for (int64_t i = 1; i <= data_.vlong.size(); ++i) data_.vlong(i) = next_slice(i);
    staged_ = 0;
    slice_read_ = false;
    blocks_used_ = 0;
    last_block_ = -1;
}

} // namespace voran
