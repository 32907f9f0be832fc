// Post-processing of a module's element table (record cont word 1 values
// per element, element after element): rearrangement of multilayer shell
// and multifibre beam results, scaling of the shear components of the
// solid families, and clearing of the results of groups without stiffness.
#include "fe/recovery.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "kernel/messages.hpp"
#include "records/families.hpp"
#include "records/model.hpp"

#include <array>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kVeLimit = 5000;

// Words of a group lie together, elem.ncg per group, both counted from 1: with ncg = 20, word 5 of
// group 3 is kprop(45). The 64-bit product keeps large tables from overflowing the index.
int32_t group_word(const FArray<int32_t> &kprop, int32_t g, int32_t word) {
    return kprop(int64_t(g - 1) * elem.ncg + word);
}

// compare clamps the length to the string's end, so a type name shorter than the prefix gives
// false rather than an exception.
bool starts_with(const std::string &s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

} // namespace

// Rebuilds each multilayer record in a scratch copy, then writes it back over the same n1 values.
// The new layout is 24 values per node, the layer count, then 12 values per node and layer, so n1
// must reach 24 nc + 1 + 12 nc nl. With nc = 4 and nl = 3, the count sits at 97 and the layers
// fill 98 to 241.
void sorcmc(FView<double> vsig, FArray<int32_t> & /*knte*/, FArray<int32_t> & /*kpnte*/, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<double> /*unused*/) {
    const int32_t n1 = cont.nsig;
    if (n1 > kVeLimit) ertblo("SORCMC", "VE", n1, kVeLimit);
    const int32_t nc = gescoq.nnode;
    // One extra slot lets the scratch record be indexed from 1; slot 0 is not copied back.
    std::vector<double> wv(size_t(n1 > 0 ? n1 : 0) + 1);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &t = ktype(e);
        const int32_t g = kpgre(e);
        if (!((starts_with(t, "CO") && group_word(kprop, g, 1) == 2) || starts_with(t, "CM"))) continue;
        const int32_t nl = group_word(kprop, g, 5);
        // Also keeps the division by nl below from dividing by zero.
        if (nl < 1) continue;
        const int32_t p = n1 / nl;
        const int64_t base = int64_t(e - 1) * n1;
        const auto old = [&](int32_t l, int32_t k, int32_t v) {
            return vsig(base + int64_t(l - 1) * p + 24 * (k - 1) + v);
        };
        // The scratch record is reused between elements, so without this a tail not written here
        // would carry the previous element's values.
        std::fill(wv.begin(), wv.end(), 0.0);
        const auto W = [&](int64_t i) -> double & {
            VORAN_BOUNDS("SORCMC W", i, 1, n1);
            return wv[size_t(i)];
        };
        // Values 1-6 come from the first layer, 7-12 from the last, and 13-24 are summed over the
        // layers.
        for (int32_t k = 1; k <= nc; ++k) {
            for (int32_t v = 1; v <= 6; ++v) W(24 * (k - 1) + v) = old(1, k, v);
            for (int32_t v = 7; v <= 12; ++v) W(24 * (k - 1) + v) = old(nl, k, v);
            for (int32_t v = 13; v <= 24; ++v) {
                double s = 0.0;
                for (int32_t l = 1; l <= nl; ++l) s += old(l, k, v);
                W(24 * (k - 1) + v) = s;
            }
        }
        W(24 * nc + 1) = nl;
        for (int32_t l = 1; l <= nl; ++l)
            for (int32_t k = 1; k <= nc; ++k)
                for (int32_t v = 1; v <= 12; ++v)
                    W(24 * nc + 1 + int64_t(l - 1) * 12 * nc + 12 * (k - 1) + v) = old(l, k, v);
        for (int32_t i = 1; i <= n1; ++i) vsig(base + i) = wv[size_t(i)];
    }
}

// Same scratch-and-write-back scheme as sorcmc, for multifibre beams: a 20-value head, the fibre
// count at 21, then six values per fibre.
void sorpmf(FView<double> vsig, FArray<int32_t> & /*knte*/, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<double> /*unused*/) {
    const int32_t n1 = cont.nsig;
    if (n1 > kVeLimit) ertblo("SORPMF", "VE", n1, kVeLimit);
    std::vector<double> wv(size_t(n1 > 0 ? n1 : 0) + 1);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &t = ktype(e);
        const int32_t g = kpgre(e);
        const bool pt2 = starts_with(t, "PT2") && group_word(kprop, g, 1) == 5;
        const bool pp2 = starts_with(t, "PP2");
        if (!pt2 && !pp2) continue;
        const int32_t nf = group_word(kprop, g, 3);
        // Node count from consecutive start positions, so kpnte needs an entry after the last
        // element.
        const int32_t n = kpnte(e + 1) - kpnte(e);
        // Distance between the two six-value end groups, which follow the 3 n nf fibre values.
        // With n = 2 and nf = 10, the first group is V(61..66); the second is V(67..72), or
        // V(68..73) for PP2.
        const int32_t o = pp2 ? 7 : 6;
        const int64_t s = int64_t(3) * n * nf;
        const int64_t base = int64_t(e - 1) * n1;
        const auto V = [&](int64_t i) { return vsig(base + i); };
        std::fill(wv.begin(), wv.end(), 0.0);
        const auto W = [&](int64_t i) -> double & {
            VORAN_BOUNDS("SORPMF W", i, 1, n1);
            return wv[size_t(i)];
        };
        W(1) = 0.0;
        W(2) = 1.0;
        for (int32_t k = 1; k <= 6; ++k) {
            W(2 + k) = V(s + k);
            W(8 + k) = V(s + o + k);
        }
        // Must follow the loop above, as it averages the two end groups just stored.
        for (int32_t k = 1; k <= 6; ++k) W(14 + k) = (W(2 + k) + W(8 + k)) / 2.0;
        W(21) = nf;
        for (int64_t k = 1; k <= int64_t(6) * nf; ++k) W(21 + k) = V(k);
        for (int32_t i = 1; i <= n1; ++i) vsig(base + i) = wv[size_t(i)];
    }
}

void modist(FView<double> vsig, FArray<std::string> &ktype, int32_t nelt, int32_t ncont1, int32_t ncont2,
            int32_t ndim, int32_t flag) {
    if (ncont2 < 1) return;
    // The two factors are inverses, so a call with flag 2 undoes one with another flag.
    const double factor = flag == 2 ? 0.5 : 2.0;
    const int32_t np = ncont1 / ncont2;
    for (int32_t e = 1; e <= nelt; ++e) {
        int32_t ifam = 0, ierr = 0;
        family(ktype(e), ifam, ierr);
        if (ifam != 1 && ifam != 2 && ifam != 12) continue;
        for (int32_t p = 1; p <= np; ++p) {
            // Start of point p in element e: with ncont1 = 24 and ncont2 = 6, point 2 of element 3
            // starts after value 54.
            const int64_t b = int64_t(e - 1) * ncont1 + int64_t(p - 1) * ncont2;
            if (ndim == 2) {
                vsig(b + 3) *= factor;
            } else if (ndim == 3) {
                vsig(b + 4) *= factor;
                vsig(b + 5) *= factor;
                vsig(b + 6) *= factor;
            }
        }
    }
}

void nulsig(FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop,
            FView<double> vlong, int32_t len2, FView<double> vsig) {
    const int32_t n1 = cont.nsig;
    const int64_t nrg = int64_t(elem.ncm) + elem.nprel;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = kpgre(e);
        int32_t found = 0;
        double young = eleyng(g, ktype(e), vprop, found);
        // For these groups the sum of properties 2 and 4 replaces the modulus from eleyng, and
        // found is forced so that the test below applies.
        if (group_word(kprop, g, 1) == 25) {
            young = vprop(int64_t(g - 1) * nrg + 2) + vprop(int64_t(g - 1) * nrg + 4);
            found = 1;
        }
        // Results are kept when no modulus was found; a negative modulus counts as no stiffness.
        if (found != 1 || young >= 1e-10) continue;
        for (int32_t i = 1; i <= n1; ++i) vsig(int64_t(e - 1) * n1 + i) = 0.0;
        if (len2 > 0 && !starts_with(ktype(e), "FD"))
            for (int32_t i = 1; i <= len2; ++i) vlong(int64_t(e - 1) * len2 + i) = 0.0;
    }
}

} // namespace voran
