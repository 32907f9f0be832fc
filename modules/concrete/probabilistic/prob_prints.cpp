// Distribution prints of module PROB: for a drawn property, its mean,
// minimum and maximum, then a histogram of classes of equal width, one line
// per class: the running total of the values, the lower bound of the class
// and one character per value (a minus sign in the class of the mean, a star
// elsewhere, at most 120).
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <vector>

namespace voran {

namespace {

// Class bounds b(1) = vmin, b(j + 1) = b(j) + h, each from the one before,
// and the class of a value: b(j) <= v < b(j + 1), 0 for none.
struct Classes {
    std::vector<double> bound; // bound[j - 1] = b(j), nc + 1 of them
    std::vector<int32_t> count;

    Classes(double vmin, double h, int32_t nc) : bound(static_cast<std::size_t>(nc) + 1), count(nc, 0) {
        bound[0] = vmin;
        for (std::size_t j = 1; j < bound.size(); ++j) bound[j] = bound[j - 1] + h;
    }
    int32_t of(double v) const {
        // The last bound not above v; its class holds v when it is a class.
        const auto it = std::upper_bound(bound.begin(), bound.end(), v);
        if (it == bound.begin()) return 0;
        const auto j = static_cast<int32_t>(it - bound.begin());
        return j <= static_cast<int32_t>(count.size()) ? j : 0;
    }
    void add(double v) {
        const int32_t j = of(v);
        if (j > 0) ++count[static_cast<std::size_t>(j - 1)];
    }
    void print(double mean) const {
        const int lu = esexe.listing_unit;
        const int32_t mean_class = of(mean);
        int32_t total = 0;
        for (std::size_t j = 0; j < count.size(); ++j) {
            total += count[j];
            FItems items{total, bound[j]};
            const char *mark = static_cast<int32_t>(j) + 1 == mean_class ? "-" : "*";
            for (int32_t c = 0; c < std::min(count[j], 120); ++c) items.emplace_back(mark);
            fwrite_items(lu, "(I4,1X,E10.3,'!',120A)", items);
        }
    }
};

void statistics(std::string_view heading, double mean, double vmin, double vmax) {
    const int lu = esexe.listing_unit;
    lwrite(lu, std::string(heading));
    lwrite(lu, mean, vmin, vmax);
}

bool interface(const std::string &type) { return type.compare(0, 2, "FD") == 0; }

} // namespace

void imyr1(FView<double> v, int32_t ngext, FView<int32_t> kpgret, int32_t nelt, int32_t p, FView<int32_t> kpilot,
           int32_t l, int32_t k) {
    auto value = [&](int32_t g) { return v(int64_t{g - 1} * l + k); };
    double sum = 0.0;
    int32_t n = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = kpgret(e);
        if (kpilot(g) != p) continue;
        sum += value(g);
        ++n;
    }
    const char *heading = "  MOYENNE            MINIMUM             MAXIMUM";
    // A pilot without elements has no mean: zeros, no histogram.
    if (n == 0) return statistics(heading, 0.0, 0.0, 0.0);
    const double mean = sum / n;
    double vmin = mean, vmax = mean;
    for (int32_t g = 1; g <= ngext; ++g) {
        if (kpilot(g) != p) continue;
        vmin = std::min(vmin, value(g));
        vmax = std::max(vmax, value(g));
    }
    statistics(heading, mean, vmin, vmax);
    const double h = (vmax - vmin) / 100.0;
    if (h < 1e-8) return;
    Classes classes(vmin, h, 101);
    for (int32_t g = 1; g <= ngext; ++g)
        if (kpilot(g) == p) classes.add(value(g));
    classes.print(mean);
}

void impfib(FView<double> dfibr, FView<double> pfibr, int32_t nelt, FView<std::string> ktype, int32_t nc) {
    // Sets: 0 all interface elements (IANISF 1), else 1 U, 2 V, 3 TETA.
    const bool one_set = anif.ianisf == 1;
    auto set_of = [&](int32_t e) {
        if (one_set) return 0;
        if (pfibr(int64_t{e - 1} * 3 + 1) == 1.0) return 1;
        if (pfibr(int64_t{e - 1} * 3 + 2) == 1.0) return 2;
        return 3;
    };
    double sum[4] = {}, vmin[4] = {}, vmax[4] = {};
    int32_t n[4] = {};
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!interface(ktype(e))) continue;
        const int32_t s = set_of(e);
        sum[s] += dfibr(e);
        ++n[s];
    }
    for (int32_t s = 0; s < 4; ++s) {
        // An empty set has no mean: zeros, and no histogram.
        sum[s] = n[s] > 0 ? sum[s] / n[s] : 0.0;
        vmin[s] = vmax[s] = sum[s];
    }
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!interface(ktype(e))) continue;
        const int32_t s = set_of(e);
        vmin[s] = std::min(vmin[s], dfibr(e));
        vmax[s] = std::max(vmax[s], dfibr(e));
    }
    const char *headings[4] = {"  MOYENNE            MINIMUM             MAXIMUM",
                               "U MOYENNE            MINIMUM             MAXIMUM",
                               "V MOYENNE            MINIMUM             MAXIMUM",
                               "TETA MOYENNE          MINIMUM           MAXIMUM"};
    for (int32_t s = one_set ? 0 : 1; s <= (one_set ? 0 : 3); ++s) {
        statistics(headings[s], sum[s], vmin[s], vmax[s]);
        const double h = (vmax[s] - vmin[s]) / (nc - 1);
        // A set without spread ends the prints.
        if (h < 1e-6) return;
        Classes classes(vmin[s], h, nc);
        for (int32_t e = 1; e <= nelt; ++e)
            if (interface(ktype(e)) && set_of(e) == s) classes.add(dfibr(e));
        classes.print(sum[s]);
    }
}

} // namespace voran
