#include "model/numbering.hpp"

#include "fe/skyline_assembly.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"
#include "records/kernel.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

// Largest profile the skyline storage accepts (its length is a 4-byte word).
constexpr double kProfileLimit = 2.14e9;

// The equation of the first degree of freedom of node n, 0 for an empty
// slot or a node without one.
int32_t node_equation(const FArray<int32_t> &kdlnc, const FArray<int32_t> &kneq, int32_t n) {
    if (n <= 0 || kdlnc(n) + 1 > kdlnc(n + 1)) return 0;
    return kneq(kdlnc(n) + 1);
}

// For each equation number q (of either sign), the equations of the other
// ends of the relations that have q at one end (A its first node, B its
// last): B for q = A when B > 0, A for q = B when A > 0.  Built once, in
// one pass over the elements, as lists by key.
class RelationPartners {
  public:
    RelationPartners(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
                     const FArray<int32_t> &kneq, const FArray<std::string> *ktype) {
        if (ktype == nullptr) return;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (!leaching_relation((*ktype)(e)) || kpnte(e + 1) <= kpnte(e)) continue;
            const int32_t a = node_equation(kdlnc, kneq, knte(kpnte(e)));
            const int32_t b = node_equation(kdlnc, kneq, knte(kpnte(e + 1) - 1));
            if (a != 0 && b > 0) pairs.emplace_back(a, b);
            if (b != 0 && a > 0) pairs.emplace_back(b, a);
        }
        if (pairs.empty()) return;
        lowest_ = highest_ = pairs.front().first;
        for (const auto &[key, partner] : pairs) {
            lowest_ = std::min(lowest_, key);
            highest_ = std::max(highest_, key);
        }
        start_.assign(static_cast<std::size_t>(highest_ - lowest_) + 2, 0);
        for (const auto &pair : pairs) ++start_[static_cast<std::size_t>(pair.first - lowest_) + 1];
        for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
        list_.resize(pairs.size());
        std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
        for (const auto &[key, partner] : pairs) list_[next[static_cast<std::size_t>(key - lowest_)]++] = partner;
    }

    std::span<const int32_t> of(int32_t q) const {
        if (list_.empty() || q < lowest_ || q > highest_) return {};
        const std::size_t k = static_cast<std::size_t>(q - lowest_);
        return std::span<const int32_t>(list_).subspan(start_[k], start_[k + 1] - start_[k]);
    }

  private:
    int32_t lowest_ = 0, highest_ = -1;
    std::vector<std::size_t> start_;
    std::vector<int32_t> list_;
};

} // namespace

void konfig(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            FArray<int32_t> &ku, const FArray<double> &vu, FArray<int32_t> &kneq, FArray<int64_t> &kld,
            FArray<int32_t> &knemm, FArray<int32_t> &kloce, FArray<double> &vdimp, const FArray<std::string> *ktype) {
    const int32_t ndlt = codl.ndlt;
    int32_t neq = 0, nclt = 0, nclnz = 0;
    for (int32_t i = 1; i <= ndlt; ++i) {
        if (ku(i) < 1) {
            ++neq;
            kneq(i) = neq;
        } else {
            // k <= i: the flag of i is read before entry k is overwritten.
            ++nclt;
            const int32_t k = nclt;
            kneq(i) = -k;
            vdimp(k) = vu(i);
            ku(k) = i;
            // Every value that is not zero counts, however small its units
            // make it (a settlement of 1e-11 km is still a settlement).
            if (vu(i) != 0.0) ++nclnz;
        }
    }
    reso.neq = neq;
    set_model_equations(neq);
    cond.nclt = nclt;
    cond.nclz = nclt - nclnz;
    cond.nclnz = nclnz;
    crekld(knte, kpnte, kdlnc, kneq, kld, knemm, kloce, reso, ktype);
}

void crekld(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            const FArray<int32_t> &kneq, FArray<int64_t> &kld, FArray<int32_t> &knemm, FArray<int32_t> &kloce,
            Reso &r, const FArray<std::string> *ktype) {
    const RelationPartners partners(knte, kpnte, kdlnc, kneq, ktype);
    const int32_t ndlt = codl.ndlt;
    const int32_t nelt = elem.nelt;
    const int32_t neq = r.neq;
    for (int64_t j = 1; j <= int64_t{ndlt} + 1; ++j) kld(j) = 0;
    const int64_t room = kloce.allocated() ? kloce.size() : 0;

    int32_t ndle = 0;
    int32_t imin = 0, imax = 0; // carried over from element to element
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t first = kpnte(e), last = kpnte(e + 1) - 1;
        const bool relation = ktype != nullptr && leaching_relation((*ktype)(e));
        // The first positive equation number starts both running values.
        bool found = false;
        for (int32_t s = first; s <= last && !found; ++s) {
            const int32_t n = knte(s);
            if (n <= 0) continue;
            for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d)
                if (kneq(d) > 0) {
                    imin = imax = kneq(d);
                    found = true;
                    break;
                }
        }
        int32_t m = 0;
        for (int32_t s = first; s <= last; ++s) {
            const int32_t n = knte(s);
            if (n <= 0) continue;
            for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d) {
                const int32_t o = kneq(d);
                ++m;
                if (m <= room) kloce(m) = o;
                if (o > 0 && o < imin) imin = o;
                if (!relation)
                    for (const int32_t p : partners.of(o)) imin = std::min(imin, p);
                if (o > imax) imax = o;
            }
        }
        if (m > ndle) ndle = m;
        knemm(2 * e - 1) = imin;
        knemm(2 * e) = imax;
        // Height of column o: distance to the smallest equation of any
        // element holding o.
        for (int32_t s = first; s <= last; ++s) {
            const int32_t n = knte(s);
            if (n <= 0) continue;
            for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d) {
                const int32_t o = kneq(d);
                if (o <= 0) continue;
                if (kld(o + 1) < o - imin) kld(o + 1) = o - imin;
                if (!relation)
                    for (const int32_t p : partners.of(o))
                        if (kld(p + 1) < p - imin) kld(p + 1) = p - imin;
            }
        }
    }

    int64_t hmax = 0;
    double sum = 0.0;
    for (int32_t j = 1; j <= neq; ++j) {
        if (kld(j + 1) > hmax) hmax = kld(j + 1);
        sum += static_cast<double>(kld(j + 1));
    }
    r.hmax = static_cast<int32_t>(hmax);
    // No equation: a mean height of 1 (the sum is 0).
    r.hmean = neq > 0 ? static_cast<int32_t>(std::trunc(sum / neq)) + 1 : 1;

    profil.usable = 1;
    if (sum > kProfileLimit) {
        if (multif.value == 0 && modex.keyword != "SUMO")
            msg311("CREKLD", static_cast<int64_t>(std::trunc(sum / 1000.0)));
        profil.usable = 0;
    }

    // Pointers are formed in every case (kld holds 8-byte positions): the
    // sparse solvers take the column heights as kld(j + 1) - kld(j).
    kld(1) = 1;
    for (int32_t j = 1; j <= neq; ++j) kld(j + 1) += kld(j);
    asse.ndle = ndle;
    if (profil.usable == 0) return;
    asse.nkg = static_cast<int32_t>(kld(int64_t{neq} + 1) - 1);
    const int64_t m = ndle;
    const int64_t nke = asse.nsym == 0 ? m * (m + 1) / 2 : m * m;
    if (asse.nsym == 0 || asse.nsym == 1) asse.nke = static_cast<int32_t>(std::min<int64_t>(nke, INT32_MAX));
}

void kfglix(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            FArray<int32_t> &kcond, const FArray<double> &vcond, FArray<int32_t> &kneq, FArray<int64_t> &kld,
            FArray<int32_t> &knemm, FArray<int32_t> &work, FArray<double> &vdimp, const FArray<std::string> &ktype) {
    konfig(knte, kpnte, kdlnc, kcond, vcond, kneq, kld, knemm, work, vdimp, &ktype);
}

void ckllix(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            const FArray<int32_t> &kneq, FArray<int64_t> &kld, FArray<int32_t> &knemm, FArray<int32_t> &work,
            const FArray<std::string> &ktype, Reso &r) {
    crekld(knte, kpnte, kdlnc, kneq, kld, knemm, work, r, &ktype);
}

void require_skyline_profile(const char *routine) {
    if (profil.usable != 0) return;
    stop_at_once({std::string(" STOP in ") + routine +
                      " : profil de la matrice trop long pour le stockage en ligne de ciel (plus de 2.14E9 termes)",
                  std::string(" STOP in ") + routine +
                      " : matrix profile too long for skyline storage (more than 2.14E9 terms)"},
                 311);
}

} // namespace voran
