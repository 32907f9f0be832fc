#include "fe/result_batches.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/thread_counts.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <omp.h>

namespace voran {

namespace {

// Elements per flush and thread: each flush waits for the whole team, which
// a loaded machine makes costly, and the slots are small (no matrix).
constexpr int32_t kPerThread = 128;

// The constitutive toolbox's model number: its groups may take the
// toolbox's own paths, which stay on the calling thread.
constexpr int32_t kToolboxModel = 10000;

// The elements whose routine for option icod reads the group and model
// records and writes only its arguments (its vdle turned to the global axes,
// its row vpts, its state slice vlong), each routine checked with all it
// calls.  What stays on the calling thread, and why:
//  - the bars 7 and 8 under IMET 2, whose tangent writes the element state
//    (`dtangt`), and family 7 while cont word 2 is 0 (its routine raises it);
//  - the consolidation families 41 and 42 while plas word 1 is not 1 or,
//    for options 7 and 71, cont word 2 is not the element's record length
//    (8 plane, 12 in space): their routine sets them (only when they
//    change), and the groups of the constitutive toolbox (their matrices
//    set cont word 1);
//  - the Fourier solids 11 of a group that fixes its harmonic (NHAR not 99:
//    the routine puts it into record axis, which the next groups read);
//  - the layered aquifer of family 21 (model 5 keeps each point's
//    conductivity in record aknap);
//  - the user matrices 10 read from a file (a worker may not read a unit);
//  - the multiphase reinforced soil 431 and 432 (their option 7 stops the
//    run), the friction bars 435 and 436 (they put the section into the
//    group's reals, which every element of the group reads);
//  - the porous family 47 under option 712 (which stops the run);
//  - the boundary elements 31 to 33 (module EQUA's own loop; their routines
//    set records rgdt, eletyp, pint and rgny at every call, and 33 reads its
//    matrices from units), the finite-volume elements 51 (module MPVF's own
//    loops), and every other option.
bool result_on_the_team(int32_t ifam, int32_t icod, FView<int32_t> kprop) {
    const int32_t imod = kprop(1);
    // Nothing for these options in the routines of the exchange sides.
    if (ifam == 23 || ifam == 24) return icod == 7 || icod == 712 || icod == 77;
    // Damage with diffusion: the solids' recovery and the diffusion
    // gradients, the velocities into the element's state slice.
    if (ifam == 61 || ifam == 62) return icod == 7 || icod == 712 || icod == 77;
    if (icod == 77) return ifam == 22 || ifam == 25 || (ifam == 21 && imod != 5);
    if (icod == 71 || icod == 72) {
        // MPNL's point results of the thermo-poro-mechanical elements (71:
        // the solids' point stresses and the coupling terms that option 7
        // and the residual passes compute) and their extrapolation to the
        // nodes with the fluxes (72), from the element's own values and
        // state slice.
        if (ifam == 45 || ifam == 46 || ifam == 47) return true;
        // VUDI's point stresses of the consolidation families (71): the
        // point recovery of the porous families and the head gradients of
        // option 7, under option 7's conditions (below).
        if (icod == 72 || (ifam != 41 && ifam != 42)) return false;
    } else if (icod != 7 && icod != 712) {
        return false;
    }
    switch (ifam) {
    // The interfaces, relations, springs, couplings, joints and the
    // interaction elements of the reinforced soil compute nothing for these
    // options (the joints 16 return before they record the element in hand).
    case 6:
    case 9:
    case 16:
    case 18:
    case 27:
    case 99:
    case 433:
    case 434: return true;
    // The user matrices: K U of the group's matrix (kind R), given in the
    // data (word 2, the unit of its file, 0).
    case 10: return kprop.size() >= 2 && kprop(2) == 0;
    // The thermo-poro-mechanical elements: the solids' recovery, the
    // coupling, permeability and conductivity terms of their laws, the
    // fluxes (the gravity terms read records poids and gravi).
    case 45:
    case 46: return true;
    case 47: return icod == 7;
    // The friction beams: the beams' forces from their own values.
    case 437: return true;
    case 1:
    case 2: return imod != kToolboxModel;
    // The crack-tip solids: the 2D solids' material (cald1) and their own
    // nodal stresses (cont12) on the element's values; 712 does nothing.
    case 12: return imod != kToolboxModel;
    // The surface elements compute nothing for these options, the
    // foundation (model 3) neither.
    case 13: return true;
    // Option 712 does nothing in these families' routines.
    case 3:
    case 4:
    case 5:
    case 14:
    case 15: return true;
    case 7: return cont.ncomp >= 1 && plas.imet != 2;
    case 8: return plas.imet != 2;
    // The Fourier solids: cont11 and tradep on the element's own values,
    // the harmonic read from axis; a group that fixes its own harmonic
    // writes it into axis first.
    case 11: return icod == 7 && kprop.size() >= 2 && kprop(2) == 99;
    case 41:
    case 42:
        return imod != kToolboxModel && plas.imet == 1 && (icod == 712 || cont.ncomp == (ifam == 41 ? 8 : 12));
    default: return false;
    }
}

// The first n values (at most those there are) of from into to.
template <class T> void copy_into(FArray<T> &to, FView<T> from, int64_t n) {
    const int64_t m = std::min(n, from.size());
    for (int64_t i = 1; i <= m; ++i) to(i) = from(i);
}

// The records the loop sets for an element and its routine reads: crep,
// assmie word 1, eletyp, rgdt words 2 and 3, pint word 2.
struct LoopRecords {
    int32_t nrepe = 0, element = 0, rg_nnel = 0, rg_ndle = 0, npg = 0;
    FArray<int32_t> positions;
    FArray<double> angles;
    std::string type_name;

    void allocate() {
        positions.allocate(crep.positions.size());
        angles.allocate(crep.angles.size());
    }
    void take() {
        nrepe = crep.nrepe;
        copy_into(positions, crep.positions.view(), crep.positions.size());
        copy_into(angles, crep.angles.view(), crep.angles.size());
        element = assmie.element;
        type_name = eletyp.name;
        rg_nnel = rgdt.nnel;
        rg_ndle = rgdt.ndle;
        npg = pint.npg;
    }
    void put() {
        crep.nrepe = nrepe;
        copy_into(crep.positions, positions.view(), crep.positions.size());
        copy_into(crep.angles, angles.view(), crep.angles.size());
        assmie.element = element;
        eletyp.name = type_name;
        rgdt.nnel = rg_nnel;
        rgdt.ndle = rg_ndle;
        pint.npg = npg;
    }
};

} // namespace

struct ResultBatch::Slot {
    ElementCall call;
    int32_t nnel = 0, ndle = 0, npi = 0, block = 0;
    // The staged inputs, and the arrays the routine works on.
    FArray<double> core_in, dle_in, cone_in, long_in, vcore, vdle, vcone, vlong, vke, vfe;
    FArray<int32_t> loce_in, kloce;
    int32_t tag = 0;
    LoopRecords records; // those the loop set for the element
    bool done = false;
};

ResultBatch::ResultBatch(int32_t icod, bool threaded, int64_t loce_size, int64_t core_size, int64_t dle_size,
                         int64_t int_size, int64_t cone_size, int64_t long_size)
    : icod_(icod), loce_size_(std::max<int64_t>(loce_size, 1)), core_size_(std::max<int64_t>(core_size, 1)),
      dle_size_(std::max<int64_t>(dle_size, 1)), int_size_(std::max<int64_t>(int_size, 1)),
      cone_size_(std::max<int64_t>(cone_size, 1)), long_size_(std::max<int64_t>(long_size, 1)) {
    threads_ = threaded && (icod == 7 || icod == 712 || icod == 77 || icod == 71 || icod == 72) ? solver_threads() : 1;
    if (threads_ <= 1) return;
    capacity_ = threads_ * kPerThread;
    slots_.reserve(static_cast<std::size_t>(capacity_));
}

ResultBatch::~ResultBatch() = default;

bool ResultBatch::accepts(std::string_view type, FView<int32_t> kprop) const {
    if (threads_ <= 1 || kprop.size() < 1) return false;
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    return ierr == 0 && result_on_the_team(ifam, icod_, kprop);
}

void ResultBatch::stage(const ElementCall &c, int32_t nnel, int32_t ndle, int32_t npi, int32_t block,
                        FView<double> vcore, FView<int32_t> kloce, FView<double> vdle, FView<double> vint,
                        FView<double> vcone, FView<double> vlong, int32_t tag) {
    if (static_cast<int32_t>(slots_.size()) <= staged_) {
        auto s = std::make_unique<Slot>();
        for (FArray<double> *a : {&s->core_in, &s->vcore}) a->allocate(core_size_);
        for (FArray<double> *a : {&s->dle_in, &s->vdle}) a->allocate(dle_size_);
        for (FArray<double> *a : {&s->cone_in, &s->vcone}) a->allocate(cone_size_);
        for (FArray<double> *a : {&s->long_in, &s->vlong}) a->allocate(long_size_);
        for (FArray<int32_t> *a : {&s->loce_in, &s->kloce}) a->allocate(loce_size_);
        // Options 7, 712, 77, 71 and 72 read and write no element matrix or
        // vector (but those of family 10, below): one real each, where the
        // loop hands its scratch.
        s->vke.allocate(1);
        s->vfe.allocate(1);
        s->records.allocate();
        slots_.push_back(std::move(s));
    }
    Slot &s = *slots_[static_cast<std::size_t>(staged_++)];
    // The user matrices 10 build the group's matrix in the element-matrix
    // scratch for their K U: the room the loop gives.
    int32_t ifam = 0, ierr = 0;
    family(c.type, ifam, ierr);
    const int64_t ke_room = ifam == 10 ? std::max<int64_t>(1000, int64_t(ndle) * ndle) : 1;
    if (s.vke.size() < ke_room) s.vke.allocate(ke_room);
    s.call = c;
    s.nnel = nnel;
    s.ndle = ndle;
    s.npi = npi;
    s.tag = tag;
    s.done = false;
    copy_into(s.core_in, vcore, core_size_);
    copy_into(s.loce_in, kloce, loce_size_);
    copy_into(s.dle_in, vdle, dle_size_);
    copy_into(s.cone_in, vcone, cone_size_);
    copy_into(s.long_in, vlong, long_size_);
    s.records.take();
    // The block that levint left in vint: shared with the previous staged
    // element when it is the same record of the same type.
    const bool same = block != 0 && block == last_block_ && c.type == last_type_ && blocks_used_ > 0 &&
                      !transition_type(c.type);
    if (!same) {
        if (static_cast<int32_t>(blocks_.size()) <= blocks_used_) blocks_.emplace_back();
        std::vector<double> &copy = blocks_[static_cast<std::size_t>(blocks_used_++)];
        copy.resize(static_cast<std::size_t>(int_size_));
        for (int64_t i = 1; i <= std::min(int_size_, vint.size()); ++i) copy[static_cast<std::size_t>(i - 1)] = vint(i);
#ifdef VORAN_CHECK_BOUNDS
        if (static_cast<int32_t>(pristine_.size()) < blocks_used_) pristine_.emplace_back();
        pristine_[static_cast<std::size_t>(blocks_used_ - 1)] = copy;
#endif
    }
    s.block = blocks_used_ - 1;
    last_block_ = block;
    last_type_ = c.type;
}

void ResultBatch::compute(Slot &s) const {
    // From the staged inputs each time: a worker's attempt that stopped may
    // have changed them.
    copy_into(s.vcore, s.core_in.view(), core_size_);
    copy_into(s.kloce, s.loce_in.view(), loce_size_);
    copy_into(s.vdle, s.dle_in.view(), dle_size_);
    copy_into(s.vcone, s.cone_in.view(), cone_size_);
    copy_into(s.vlong, s.long_in.view(), long_size_);
    s.vfe(1) = 0.0;
    ElementCall c = s.call;
    c.vcore = s.vcore.view();
    c.kloce = s.kloce.view();
    c.vdle = s.vdle.view();
    c.vke = s.vke.view();
    c.vfe = s.vfe.view();
    c.vint = FView<double>(const_cast<double *>(blocks_[static_cast<std::size_t>(s.block)].data()), int_size_);
    c.vpts = s.vcone.view();
    c.vlong = s.vlong.view();
    c.inel = s.nnel;
    c.idle = s.ndle;
    c.npi = s.npi;
    c.nrep = s.records.nrepe;
    c.krep = s.records.positions.view();
    c.vrep = s.records.angles.view();
    c.icod = icod_;
    libele(c);
}

void ResultBatch::flush(const Done &done) {
    if (staged_ == 0) return;
    const int32_t n = staged_;
    // A short run of solids between other elements takes no more threads
    // than it has elements.
    const int team = std::min<int>(threads_, n);
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (n > 1)
    for (int32_t k = 0; k < n; ++k) {
        Slot &s = *slots_[static_cast<std::size_t>(k)];
        io_refuse_on_this_thread(true);
        try {
            compute(s);
            s.done = true;
        } catch (...) {
            s.done = false;
        }
        io_refuse_on_this_thread(false);
    }
#ifdef VORAN_CHECK_BOUNDS
    // The test builds check that no routine wrote a block the slots share.
    for (int32_t b = 0; b < blocks_used_; ++b)
        if (std::memcmp(blocks_[static_cast<std::size_t>(b)].data(), pristine_[static_cast<std::size_t>(b)].data(),
                        blocks_[static_cast<std::size_t>(b)].size() * sizeof(double)) != 0) {
            std::fprintf(stderr, "element result batch: an integration block was written\n");
            std::abort();
        }
#endif
    for (int32_t k = 0; k < n; ++k) {
        Slot &s = *slots_[static_cast<std::size_t>(k)];
        if (!s.done) {
            // On this thread, with the records the loop set for the element:
            // the stop (if any) happens here, and leaves them as one thread
            // does.  The caller's records come back after.
            LoopRecords callers;
            callers.allocate();
            callers.take();
            s.records.put();
            compute(s);
            callers.put();
        }
        const FView<double> vint(const_cast<double *>(blocks_[static_cast<std::size_t>(s.block)].data()), int_size_);
        done(Computed{s.call.ie, s.nnel, s.ndle, s.npi, s.tag, s.call.type, s.vcore.view(), s.vdle.view(), vint,
                      s.vcone.view(), s.vlong.view()});
    }
    staged_ = 0;
    blocks_used_ = 0;
    last_block_ = -1;
}

} // namespace voran
