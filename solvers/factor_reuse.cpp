#include "solvers/factor_reuse.hpp"

#include "solvers/dense_tiles.hpp"
#include "solvers/elimination_tree.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace voran {

namespace {

template <class T> bool same_values(const std::vector<T> &kept, FView<T> a, int64_t count) {
    return static_cast<int64_t>(kept.size()) == count &&
           (count == 0 || std::memcmp(kept.data(), a.data() + (1 - a.lower()), sizeof(T) * kept.size()) == 0);
}

} // namespace

FactorReuse &factor_reuse() {
    static FactorReuse reuse;
    return reuse;
}

bool FactorReuse::same_tree(int32_t n, int32_t nphase, FView<int32_t> kp, FView<int32_t> kne, FView<int32_t> kna,
                            FView<int32_t> knb) const {
    return n_ > 0 && n == n_ && nphase == nphase_ && same_values(kp_, kp, n) && same_values(knb_, knb, n) &&
           same_values(kne_, kne, nphase) && same_values(kna_, kna, nphase);
}

void FactorReuse::forget() { *this = FactorReuse(); }

void FactorReuse::begin(int32_t n, int32_t nphase, FView<int32_t> kp, FView<int32_t> kne, FView<int32_t> kna,
                        FView<int32_t> knb, FView<int32_t> kbicn, FView<double> vbaval, int64_t icur, int64_t rcur,
                        int threads) {
    active_ = false;
    fronts_taken_back_ = 0;
    if (!same_tree(n, nphase, kp, kne, kna, knb)) {
        forget();
        AssemblyTree tree;
        if (n < 1 || nphase < 1 || !assembly_tree(kna, nphase, tree)) return;
        const auto size = static_cast<std::size_t>(nphase) + 2;
        parent_.assign(size, 0);
        for (int32_t k = 1; k <= nphase; ++k)
            for (const int32_t child : tree.children[k]) parent_[child] = k;
        first_ = tree.first;
        orig_off_.assign(size, 0);
        int32_t pos = 0;
        for (int32_t k = 1; k <= nphase; ++k) {
            int64_t count = 0;
            for (int32_t q = std::abs(kne(k)); q > 0 && pos < n; --q) count += knb(kp(++pos));
            orig_off_[k + 1] = orig_off_[k] + count;
        }
        if (pos != n) return;
        n_ = n;
        nphase_ = nphase;
        kp_.assign(kp.data() + (1 - kp.lower()), kp.data() + (1 - kp.lower()) + n);
        knb_.assign(knb.data() + (1 - knb.lower()), knb.data() + (1 - knb.lower()) + n);
        kne_.assign(kne.data() + (1 - kne.lower()), kne.data() + (1 - kne.lower()) + nphase);
        kna_.assign(kna.data() + (1 - kna.lower()), kna.data() + (1 - kna.lower()) + nphase);
    }
    ++runs_;
    if (runs_ == 1 || !fits_) return;

    const auto size = static_cast<std::size_t>(nphase) + 2;
    const int64_t total = orig_off_[static_cast<std::size_t>(nphase) + 1];
    const int32_t *oi = kbicn.data() + (icur - kbicn.lower());
    const double *orv = vbaval.data() + (rcur - vbaval.lower());
    clean_.assign(size, 0);
    inside_.assign(size, 0);
    keep_block_.assign(size, 0);
    taken_back_.assign(size, 0);
    back_end_.assign(size, 0);
    fronts_.resize(size);
    active_ = true;
    if (!records_kept_) {
        // Nothing to compare with yet: the records of this run are kept,
        // and the blocks of the roots (a matrix that does not change) and
        // of the hedge.
        orig_i_.assign(oi, oi + total);
        orig_r_.assign(orv, orv + total);
        for (int32_t k = 1; k <= nphase; ++k) keep_block_[k] = parent_[k] == 0 || hedge_[k];
        return;
    }

    // Clean fronts: their own entries as in the last run (bit for bit), and
    // clean children, which come before their parent.  Each front compares
    // and keeps its own entries: on the team when they are many.
    const int team = product_team(double(total), threads);
#pragma omp parallel for num_threads(team) schedule(dynamic, 64) if (team > 1)
    for (int32_t k = 1; k <= nphase; ++k) {
        const int64_t b = orig_off_[k], e = orig_off_[k + 1];
        const auto bytes_i = static_cast<std::size_t>(e - b) * sizeof(int32_t);
        const auto bytes_r = static_cast<std::size_t>(e - b) * sizeof(double);
        const bool same = std::memcmp(oi + b, orig_i_.data() + b, bytes_i) == 0 &&
                          std::memcmp(orv + b, orig_r_.data() + b, bytes_r) == 0;
        clean_[k] = same;
        if (!same) {
            std::memcpy(orig_i_.data() + b, oi + b, bytes_i);
            std::memcpy(orig_r_.data() + b, orv + b, bytes_r);
        }
    }
    for (int32_t k = 1; k <= nphase; ++k)
        if (!clean_[k] && parent_[k] != 0) clean_[parent_[k]] = 0;

    // The largest clean subtrees whose root's block is kept; a subtree is
    // the range first..root of the post-order, nested in its ancestors'.
    int32_t covered_from = nphase + 1;
    for (int32_t r = nphase; r >= 1; --r) {
        Front &f = fronts_[static_cast<std::size_t>(r)];
        if (!clean_[r]) {
            f.has_block = false;
            std::vector<int32_t>().swap(f.block_ints);
            std::vector<double>().swap(f.block_reals);
            continue;
        }
        if (r >= covered_from) continue;
        if (f.has_block) {
            back_end_[first_[r]] = r;
            for (int32_t k = first_[r]; k <= r; ++k) inside_[k] = 1;
            covered_from = first_[r];
        }
    }
    // A root's block is empty: kept whatever its subtree did.
    for (int32_t k = 1; k <= nphase; ++k)
        keep_block_[k] = parent_[k] == 0 ||
                         (!fronts_[k].has_block && (hedge_[k] || (clean_[k] && !clean_[parent_[k]])));
}

void FactorReuse::choose_hedge(FView<int32_t> kbicn, FView<int64_t> klptn, FView<int64_t> kaptn) {
    const int32_t nphase = nphase_;
    const auto size = static_cast<std::size_t>(nphase) + 2;
    hedge_.assign(size, 0);
    // Each front's cost (sum over its pivots of the rows left squared) and
    // block, from its records: npe, then the rows of its factor.
    std::vector<double> cost(size, 0.0), block(size, 0.0);
    for (int32_t k = 1; k <= nphase; ++k) {
        const int64_t lp = klptn(k);
        if (klptn(k + 1) - lp < 2) continue;
        const double npe = kbicn(lp), rows = kbicn(lp + 1), ncb = rows - npe;
        for (double q = 0.0; q < npe; q += 1.0) cost[k] += (rows - q) * (rows - q);
        block[k] = ncb * (ncb + 1.0) / 2.0;
    }
    for (int32_t k = 1; k <= nphase; ++k)
        if (parent_[k] != 0) cost[parent_[k]] += cost[k];
    std::vector<int32_t> order;
    for (int32_t k = 1; k <= nphase; ++k)
        if (parent_[k] != 0 && block[k] > 0.0) order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return cost[a] * block[b] > cost[b] * block[a]; });
    double room = 0.25 * double(kaptn(nphase + 1) - 1);
    for (const int32_t k : order) {
        if (block[k] > room) break;
        room -= block[k];
        hedge_[k] = 1;
    }
}

void FactorReuse::keep_block(int32_t k, const int32_t *ints, const double *reals) {
    Front &f = fronts_[static_cast<std::size_t>(k)];
    const int64_t m = ints[0];
    f.block_ints.assign(ints, ints + m + 1);
    f.block_reals.assign(reals, reals + m * (m + 1) / 2);
    f.has_block = true;
}

void FactorReuse::mark_taken_back(int32_t k0, int32_t k1) {
    for (int32_t k = k0; k <= k1; ++k) taken_back_[k] = 1;
}

void FactorReuse::finish(FView<int32_t> kp, FView<int32_t> kbicn, FView<double> vbaval, FView<int64_t> klptn,
                         FView<int64_t> kaptn, int threads) {
    if (n_ == 0) return;
    const int32_t nphase = nphase_;
    if (runs_ == 1) {
        // The pieces kept from the second run on: records, original
        // entries and a few blocks, within half of the free memory now.
        const int64_t reals = kaptn(nphase + 1) - 1, ints = klptn(nphase + 1) - 1;
        const int64_t orig = orig_off_[static_cast<std::size_t>(nphase) + 1];
        const double bytes = 8.0 * reals + 4.0 * ints + 12.0 * orig + 128.0 * nphase;
        const double free_bytes = double(sysconf(_SC_AVPHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
        fits_ = bytes <= 0.5 * free_bytes;
        if (fits_) choose_hedge(kbicn, klptn, kaptn);
        return;
    }
    if (!active_) return;
    std::vector<int32_t> fnode(static_cast<std::size_t>(nphase) + 1, 1);
    for (int32_t k = 1; k < nphase; ++k) fnode[k + 1] = fnode[k] + std::abs(kne_[static_cast<std::size_t>(k) - 1]);
    double block_reals = 0.0, record_reals = 0.0;
    int32_t back = 0;
    // The fronts whose entries changed keep their new records (a clean
    // front computed again keeps the ones it has), sized side by side, then
    // copied on the team by pieces: the few large ones would otherwise fall
    // to one thread.
    auto changed = [this](int32_t k) { return !taken_back_[k] && !clean_[k]; };
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1) if (threads > 1)
    for (int32_t k = 1; k <= nphase; ++k) {
        if (!changed(k)) continue;
        Front &f = fronts_[static_cast<std::size_t>(k)];
        f.ints.resize(static_cast<std::size_t>(klptn(k + 1) - klptn(k)));
        f.reals.resize(static_cast<std::size_t>(kaptn(k + 1) - kaptn(k)));
    }
    std::vector<CopyRange> copies;
    for (int32_t k = 1; k <= nphase; ++k) {
        if (!changed(k)) continue;
        Front &f = fronts_[static_cast<std::size_t>(k)];
        copies.push_back({f.ints.data(), kbicn.data() + (klptn(k) - kbicn.lower()), f.ints.size() * sizeof(int32_t)});
        copies.push_back(
            {f.reals.data(), vbaval.data() + (kaptn(k) - vbaval.lower()), f.reals.size() * sizeof(double)});
    }
    copy_on_team(threads, copies);
    // Sums of whole numbers: the same on any team.
#pragma omp parallel for num_threads(threads) schedule(dynamic, 16) reduction(+ : block_reals, record_reals, back) \
    if (threads > 1)
    for (int32_t k = 1; k <= nphase; ++k) {
        Front &f = fronts_[static_cast<std::size_t>(k)];
        back += taken_back_[k];
        if (changed(k)) {
            f.null_pivots.clear();
            const int32_t p0 = fnode[k], p1 = p0 + std::abs(kne_[static_cast<std::size_t>(k) - 1]);
            for (int32_t p = p0; p < p1; ++p)
                if (kp(p) < 0) f.null_pivots.push_back(-kp(p));
        }
        record_reals += double(f.reals.size());
        block_reals += double(f.block_reals.size());
    }
    fronts_taken_back_ = back;
    // Blocks of fronts that have left the border of the clean part are
    // dropped once all the blocks outweigh half the records.
    if (block_reals > 0.5 * record_reals)
        for (int32_t k = 1; k <= nphase; ++k) {
            Front &f = fronts_[static_cast<std::size_t>(k)];
            if (f.has_block && !hedge_[k] && clean_[parent_[k]]) {
                f.has_block = false;
                std::vector<int32_t>().swap(f.block_ints);
                std::vector<double>().swap(f.block_reals);
            }
        }
    records_kept_ = true;
    active_ = false;
}

} // namespace voran
