/*
 * Cuts an element loop into runs of consecutive elements for a team of threads and supplies what a
 * run needs: its own work arrays, integration blocks shared by the team, and marks telling which
 * run adds to a target. Work arrays are sized before an element is localised, and localised before
 * a call is filled, since each step uses the arrays or counts of the one before. An element that
 * throws on a worker is computed again serially, once the whole team has finished.
 */
#include "fe/element_ranges.hpp"

#include "fe/localisation.hpp"
#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_map>

namespace voran {

namespace {

// Mark of a target that several ranges add to. 0 means unmarked and range r marks r + 1, which the
// cap on the range count keeps below this value.
constexpr uint16_t kShared = std::numeric_limits<uint16_t>::max();

// The lists outlive a loop so that their memory is reused; held tells a second, overlapping
// ElementRanges to use its own lists instead.
struct KeptAside {
    std::vector<std::vector<std::pair<int64_t, double>>> lists;
    bool held = false;
};

KeptAside &kept_aside() {
    static KeptAside kept;
    return kept;
}

} // namespace

void RangeWork::size(const Sizes &sizes) {
    loop_ = sizes;
    // A length of 0 still allocates one entry; loop_ keeps the true length, from which give_to
    // decides to pass an empty view. An array already of the right size keeps its old contents.
    const auto sized = [](auto &a, int64_t n) {
        n = std::max<int64_t>(n, 1);
        if (!a.allocated() || a.size() != n) a.allocate(n);
    };
    sized(vcore, sizes.vcore);
    sized(kloce, sizes.kloce);
    sized(vdle, sizes.vdle);
    sized(vfe, sizes.vfe);
    sized(vpts, sizes.vpts);
    sized(vlong, sizes.vlong);
    sized(vke, sizes.vke);
    sized(krep, crep.positions.size());
    sized(vrep, crep.angles.size());
    last = 0;
}

void RangeWork::localise(const MeshArrays &mesh, int32_t e) {
    const int32_t ndim = codl.ndim;
    int32_t prescribed = 0;
    cacore(mesh.knte, mesh.kpnte, e, mesh.vcorg, vcore.view(), ndim, nnel);
    cacrep(mesh.knte, mesh.kpnte, e, mesh.krepn, mesh.vrepv, cond.nrep, ndim, nrepe, krep.view(), vrep.view());
    caloce(mesh.knte, mesh.kpnte, e, mesh.kdlnc, mesh.kneq, kloce.view(), prescribed, mesh.ktype(e), codl.ndln, nnel,
           ndle);
}

void RangeWork::give_to(ElementCall &c, int32_t e, const std::string &type, FView<double> vint, int32_t npi,
                        int32_t icod) {
    const auto own = [](FArray<double> &a, int64_t loop) { return loop > 0 ? a.view() : FView<double>(); };
    c.vcore = vcore.view();
    c.kloce = kloce.view();
    c.vdle = own(vdle, loop_.vdle);
    c.vke = vke.view();
    c.vfe = own(vfe, loop_.vfe);
    c.vpts = own(vpts, loop_.vpts);
    c.vlong = own(vlong, loop_.vlong);
    c.inel = nnel;
    c.idle = ndle;
    c.nrep = nrepe;
    c.krep = krep.view();
    c.vrep = vrep.view();
    c.vint = vint;
    c.ie = e;
    c.type = type;
    c.npi = npi;
    c.icod = icod;
}

// Writes the shared record crep, so it must not run while workers are computing.
void RangeWork::frames_into_records() const {
    crep.nrepe = nrepe;
    for (int64_t i = 1; i <= crep.positions.size(); ++i) crep.positions(i) = krep(i);
    for (int64_t i = 1; i <= crep.angles.size(); ++i) crep.angles(i) = vrep(i);
}

void RangeWork::copy(FArray<double> &to, FView<double> from) {
    for (int64_t i = 1; i <= from.size(); ++i) to(i) = from(i);
}

// Bounded by the destination: a loop array of length 0 takes nothing from its one-entry
// counterpart here.
void RangeWork::copy_back(FView<double> to, const FArray<double> &from) {
    for (int64_t i = 1; i <= to.size(); ++i) to(i) = from(i);
}

bool IntegrationBlocks::read(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
                             FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit,
                             FView<double> vint, int32_t lrec, ElementRoutine routine) {
    const int32_t nelt = elem.nelt;
    blocks_.clear();
    // Entry 0 is unused, as elements count from 1. After a false return the entries are still -1,
    // so no block may be asked for.
    block_of_.assign(static_cast<std::size_t>(nelt) + 1, -1);
    for (int32_t e = 1; e <= nelt; ++e)
        if (transition_type(ktype(e)) || kinte(2 * int64_t(e)) == 0 || kinte(2 * int64_t(e) - 1) == 0) return false;
    // Read afresh: levint keeps no block of an earlier loop for this one.
    typea.name = std::string(8, ' ');
    std::unordered_map<int32_t, int32_t> block_of_record;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t record = kinte(2 * int64_t(e) - 1);
        // Records 5, 5, 9 for elements 1 to 3 give block indices 0, 0, 1, with two reads.
        auto [at, fresh] = block_of_record.emplace(record, static_cast<int32_t>(blocks_.size()));
        if (fresh) {
            int32_t npi = 0;
            levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, unit, vint, lrec, npi, routine);
            blocks_.emplace_back(vint.data(), vint.data() + vint.size());
        }
        block_of_[static_cast<std::size_t>(e)] = at->second;
    }
    // The next levint reads its block: vint holds the last one read here.
    typea.name = std::string(8, ' ');
    return true;
}

void ElementRanges::Marks::mark(int32_t range, int64_t target) {
    const auto mine = static_cast<uint16_t>(range + 1);
    std::atomic_ref<uint16_t> to(owner_[static_cast<std::size_t>(target)]);
    uint16_t seen = to.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop decides again on the current mark. If ranges 0
    // and 2 mark one target, it goes from 0 to 1 or 3, then to kShared, whichever comes first.
    while (seen != mine && seen != kShared &&
           !to.compare_exchange_weak(seen, seen == 0 ? mine : kShared, std::memory_order_relaxed)) {
    }
}

ElementRanges::ElementRanges(int32_t nelt, int threads, int32_t least) : nelt_(nelt) {
    // With 100 elements, least 30 and 8 threads, this gives 3 ranges.
    const int32_t most = least > 0 ? nelt / least : nelt;
    count_ = std::max(0, std::min<int32_t>({threads, most, kShared - 1}));
    team_ = std::max(1, count_);
    KeptAside &kept = kept_aside();
    if (!kept.held) {
        kept.held = holds_kept_ = true;
        aside_ = &kept.lists;
    }
    if (static_cast<int32_t>(aside_->size()) < count_) aside_->resize(static_cast<std::size_t>(count_));
    for (auto &list : *aside_) list.clear();
}

ElementRanges::~ElementRanges() {
    if (holds_kept_) kept_aside().held = false;
}

// The product is formed in 64 bits to avoid overflow. Ten elements in 3 ranges start at 1, 4 and
// 7, and first(3) = 11 is the end of the last.
int32_t ElementRanges::first(int32_t range) const {
    return 1 + static_cast<int32_t>((int64_t(range) * nelt_) / std::max(count_, 1));
}

bool ElementRanges::all_of(const std::function<bool(int32_t range, int32_t element)> &test) const {
    // The reduction gives each thread its own copy, so a failure ends the testing on that thread
    // alone. An exception from test is not caught here and must not occur.
    int all = 1;
#pragma omp parallel for num_threads(team_) schedule(dynamic, 1) reduction(& : all)
    for (int32_t r = 0; r < count_; ++r)
        for (int32_t e = first(r); e < end(r) && all != 0; ++e)
            if (!test(r, e)) all = 0;
    return all != 0;
}

void ElementRanges::run(const std::function<void(int32_t range, int32_t element, bool on_caller)> &element) {
    std::vector<int32_t> stopped(static_cast<std::size_t>(count_), 0);
#pragma omp parallel for num_threads(team_) schedule(dynamic, 1)
    for (int32_t r = 0; r < count_; ++r) {
        io_refuse_on_this_thread(true);
        for (int32_t e = first(r); e < end(r); ++e) {
            try {
                element(r, e, false);
            } catch (...) {
                // Element numbers start at 1, so 0 can stand for a range that ran through. The
                // exception itself is dropped, as it may not leave the parallel region.
                stopped[static_cast<std::size_t>(r)] = e;
                break;
            }
        }
        io_refuse_on_this_thread(false);
    }
    // The element that threw is called a second time, so the callback must not add any terms
    // before it can throw, or they would count twice. An exception here reaches the caller.
    for (int32_t r = 0; r < count_; ++r)
        if (stopped[static_cast<std::size_t>(r)] != 0)
            for (int32_t e = stopped[static_cast<std::size_t>(r)]; e < end(r); ++e) element(r, e, true);
}

} // namespace voran
