// Corrections of the interface displacements of module PROB at the end of
// an increment: the two faces of an inactive interface move together where
// one face is at rest (cordep), and two nodes that started at the same
// place, are not joined by an interface and of which one has entered the
// six-node triangle of the other are pulled together (corpnt), with the
// searches elemsf, tstcnt and the point-in-polygon test ficpf.
//
// An FDQ6 pairs its face nodes as 1-4, 5-6, 2-3.  The meshes of the module
// are 2D with two degrees of freedom per node, node after node (2n - 1, 2n).
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/localisation.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

bool starts_with2(const std::string &type, const char *prefix) { return type.compare(0, 2, prefix) == 0; }

constexpr int32_t kPairs[3][2] = {{1, 4}, {5, 6}, {2, 3}};

} // namespace

void cordep(FView<double>, FView<double> vincr, FArray<double> &vdimp, FArray<int32_t> &kneq,
            FView<std::string> ktype, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kdlnc,
            FView<int32_t> kactif, FView<int32_t> kloce, FView<double> vdle) {
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!starts_with2(ktype(ie), "FD") || kactif(ie) == 1) continue;
        int32_t iprescribed = 0, nnel = 0, ndle = 0;
        caloce(knte, kpnte, ie, kdlnc, kneq, kloce, iprescribed, ktype(ie), codl.ndln, nnel, ndle);
        dlelem(kloce, vincr, vdimp.view(), vdle, ndle);
        for (const auto &pair : kPairs) {
            const int64_t a = 2 * int64_t{pair[0]} - 1, b = 2 * int64_t{pair[1]} - 1;
            const double ua = vdle(a), va = vdle(a + 1), ub = vdle(b), vb = vdle(b + 1);
            if (std::fabs(ub - ua) + std::fabs(vb - va) <= 1e-10) continue;
            if (std::fabs(ua) + std::fabs(va) < 1e-10) {
                vdle(a) = ub;
                vdle(a + 1) = vb;
            } else if (std::fabs(ub) + std::fabs(vb) < 1e-10) {
                vdle(b) = ua;
                vdle(b + 1) = va;
            }
        }
        for (int32_t k = 1; k <= ndle; ++k)
            if (kloce(k) > 0) vincr(kloce(k)) = vdle(k);
    }
}

void elemsf(int32_t node, FView<std::string> ktype, FView<int32_t> kpnte, FView<int32_t> knte, int32_t &result,
            const char *prefix) {
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!starts_with2(ktype(ie), prefix)) continue;
        for (int32_t j = kpnte(ie); j < kpnte(ie + 1); ++j)
            if (knte(j) == node) {
                result = ie;
                return;
            }
    }
}

void tstcnt(int32_t node1, int32_t node2, FView<std::string> ktype, FView<int32_t> kpnte, FView<int32_t> knte,
            int32_t &result) {
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!starts_with2(ktype(ie), "FD")) continue;
        bool has1 = false, has2 = false;
        for (int32_t j = kpnte(ie); j < kpnte(ie + 1); ++j) {
            has1 = has1 || knte(j) == node1;
            has2 = has2 || knte(j) == node2;
        }
        if (has1 && has2) {
            result = 1;
            return;
        }
    }
}

void ficpf(double x, double y, FView<double> polygon, FView<int32_t> flags, int32_t n, int32_t &result) {
    constexpr double tol = 1e-10;
    result = 0;
    for (int32_t i = 1; i <= n; ++i) flags(i) = 0;
    auto px = [&](int32_t i) { return polygon(2 * int64_t{i} - 1); };
    auto py = [&](int32_t i) { return polygon(2 * int64_t{i}); };
    // On the outline (an edge or a vertex, within tol): outside.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t j = i % n + 1;
        const double x1 = px(i), y1 = py(i), x2 = px(j), y2 = py(j);
        if (std::fabs(y2 - y1) > tol) {
            if (y < std::min(y1, y2) - tol || y > std::max(y1, y2) + tol) continue;
            const double xe = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
            if (std::fabs(xe - x) <= tol) return;
        } else if (std::fabs(y - y1) <= tol && x >= std::min(x1, x2) - tol && x <= std::max(x1, x2) + tol) {
            return;
        }
    }
    // Crossings of the ray towards increasing x, an end at the ray's height
    // counted with the points above it: a vertex where the outline passes
    // through the ray counts once, one where it turns back twice or not at
    // all, and a horizontal run once when the outline passes through it.
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t j = i % n + 1;
        const double x1 = px(i), y1 = py(i), x2 = px(j), y2 = py(j);
        if ((y1 >= y) == (y2 >= y)) continue;
        const double xe = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
        if (xe > x + tol) {
            ++count;
            flags(i) = 1;
        }
    }
    result = count % 2;
}

void corpnt(FView<double> vcorg, FView<double> vutc, FView<double> vtrav, FView<double> vdim2, FView<int32_t> kneq,
            FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    for (int32_t d = 1; d <= codl.ndlt; ++d) {
        const int32_t q = kneq(d);
        vtrav(d) = q > 0 ? vutc(q) : q < 0 ? vdim2(-q) : 0.0;
    }
    // The elements of each node in element order.
    std::vector<std::vector<int32_t>> elements(static_cast<std::size_t>(nnt) + 1);
    for (int32_t ie = 1; ie <= nelt; ++ie)
        for (int32_t j = kpnte(ie); j < kpnte(ie + 1); ++j) {
            const int32_t n = knte(j);
            if (n <= 0 || n > nnt) continue;
            auto &of = elements[static_cast<std::size_t>(n)];
            if (of.empty() || of.back() != ie) of.push_back(ie);
        }
    auto first_of = [&](int32_t n, const char *prefix) {
        for (int32_t ie : elements[static_cast<std::size_t>(n)])
            if (starts_with2(ktype(ie), prefix)) return ie;
        return 0;
    };
    auto joined = [&](int32_t j, int32_t o) {
        for (int32_t ie : elements[static_cast<std::size_t>(j)]) {
            if (!starts_with2(ktype(ie), "FD")) continue;
            for (int32_t m = kpnte(ie); m < kpnte(ie + 1); ++m)
                if (knte(m) == o) return true;
        }
        return false;
    };
    // Coincident initial positions through cells of the tolerance's size:
    // two nodes within 1e-6 lie in neighbouring cells.
    constexpr double tol = 1e-6;
    std::map<std::pair<int64_t, int64_t>, std::vector<int32_t>> cells;
    auto cell_of = [&](int32_t n) {
        return std::pair<int64_t, int64_t>(static_cast<int64_t>(std::floor(vcorg(2 * n - 1) / tol)),
                                           static_cast<int64_t>(std::floor(vcorg(2 * n) / tol)));
    };
    for (int32_t n = 1; n <= nnt; ++n) cells[cell_of(n)].push_back(n);
    FArray<double> outline(12);
    FArray<int32_t> flags(6);
    std::vector<int32_t> near;
    for (int32_t j = 1; j <= nnt; ++j) {
        if (first_of(j, "FD") == 0) continue;
        const int32_t ms = first_of(j, "MB");
        if (ms == 0 || kpnte(ms + 1) - kpnte(ms) != 6) continue;
        near.clear();
        const auto [cx, cy] = cell_of(j);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells.find({cx + dx, cy + dy});
                if (it == cells.end()) continue;
                for (int32_t o : it->second)
                    if (o != j && std::hypot(vcorg(2 * o - 1) - vcorg(2 * j - 1), vcorg(2 * o) - vcorg(2 * j)) <= tol)
                        near.push_back(o);
            }
        std::sort(near.begin(), near.end());
        auto build_outline = [&] {
            constexpr int32_t order[6] = {1, 4, 2, 5, 3, 6};
            for (int32_t k = 0; k < 6; ++k) {
                const int32_t n = knte(kpnte(ms) + order[k] - 1);
                outline(2 * k + 1) = vcorg(2 * n - 1) + vtrav(2 * n - 1);
                outline(2 * k + 2) = vcorg(2 * n) + vtrav(2 * n);
            }
        };
        build_outline();
        for (int32_t o : near) {
            if (joined(j, o)) continue;
            int32_t inside = 0;
            ficpf(vcorg(2 * o - 1) + vtrav(2 * o - 1), vcorg(2 * o) + vtrav(2 * o), outline.view(), flags.view(), 6,
                  inside);
            if (inside != 1) continue;
            if (std::fabs(vtrav(2 * j - 1) - vtrav(2 * o - 1)) + std::fabs(vtrav(2 * j) - vtrav(2 * o)) <= tol) continue;
            for (int32_t c = 1; c >= 0; --c) {
                const double m = 0.5 * (vtrav(2 * j - c) + vtrav(2 * o - c));
                vtrav(2 * j - c) = m;
                vtrav(2 * o - c) = m;
            }
            build_outline();
        }
    }
    for (int32_t d = 1; d <= codl.ndlt; ++d)
        if (kneq(d) > 0) vutc(kneq(d)) = vtrav(d);
}

} // namespace voran
