// The remeshed meshes that a growth run of MECR stores (REMnn_mail.resu),
// read back, and the checks that make them a sound mesh of the plate.
#pragma once

#include "kernel/array.hpp"
#include "kernel/fortio/units.hpp"
#include "modules/fracture/mecr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::testing {

// A mesh read back from a stored file.
struct StoredMesh {
    std::string name = std::string(5, ' ');
    int32_t nnt = 0, ndim = 0, nelt = 0, ngrpe = 0, status = -1;
    FArray<double> xy;
    FArray<int32_t> kpnte, knte, kpgre;
    FArray<std::string> ktype;
    double x(int32_t n) const { return xy(2 * n - 1); }
    double y(int32_t n) const { return xy(2 * n); }
};

inline StoredMesh read_stored(const std::string &file) {
    StoredMesh s;
    constexpr int32_t nnm = 20000, nelm = 10000;
    s.xy.allocate(2 * nnm);
    s.kpnte.allocate(nelm + 1);
    s.knte.allocate(8 * nelm);
    s.kpgre.allocate(nelm);
    s.ktype.allocate(nelm);
    IoOpenSpec spec;
    spec.name = file;
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Old;
    if (io_open(190, spec, nullptr) != IO_OK) return s;
    esbase(s.name, s.nnt, s.ndim, s.xy.view(), s.nelt, s.ngrpe, s.kpnte.view(), s.knte.view(), s.ktype.view(),
           s.kpgre.view(), 190, nnm, nelm, 2, s.status);
    io_close(190);
    return s;
}

// The checks of a remeshed mesh: every element of positive area with its
// mid-side nodes shared by both elements of an edge, each edge in one or
// two elements, each edge of one element on the plate's edge or on a lip
// (both ends where the predicates say), every node in an element.
inline void expect_sound_mesh(const StoredMesh &s, const std::function<bool(double, double)> &on_edge_at,
                              const std::function<bool(double, double)> &on_lip_at, const std::string &what) {
    std::vector<int32_t> used(static_cast<std::size_t>(s.nnt) + 1, 0);
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges; // corners -> mid nodes
    int32_t bad_area = 0;
    for (int32_t e = 1; e <= s.nelt; ++e) {
        const int32_t first = s.kpnte(e), n = s.kpnte(e + 1) - first;
        const int32_t nc = s.ktype(e).substr(2, 2) == "Q8" ? 4 : 3;
        ASSERT_EQ(n, 2 * nc) << what << " element " << e;
        double area = 0.0;
        for (int32_t k = 0; k < nc; ++k) {
            const int32_t p = s.knte(first + k), q = s.knte(first + (k + 1) % nc);
            area += s.x(p) * s.y(q) - s.x(q) * s.y(p);
            edges[std::minmax(p, q)].push_back(s.knte(first + nc + k));
        }
        if (!(area > 0.0)) ++bad_area;
        for (int32_t k = 0; k < n; ++k) used[static_cast<std::size_t>(s.knte(first + k))] = 1;
    }
    EXPECT_EQ(bad_area, 0) << what;
    int32_t unused = 0, crowded = 0, split = 0, loose = 0;
    for (int32_t k = 1; k <= s.nnt; ++k) unused += used[static_cast<std::size_t>(k)] == 0;
    for (const auto &[key, mids] : edges) {
        if (mids.size() > 2) ++crowded;
        if (mids.size() == 2 && mids[0] != mids[1]) ++split;
        if (mids.size() != 1) continue;
        auto on_edge = [&](int32_t n) { return on_edge_at(s.x(n), s.y(n)); };
        auto on_lip = [&](int32_t n) { return on_lip_at(s.x(n), s.y(n)); };
        const auto [p, q] = key;
        if (!(on_edge(p) && on_edge(q)) && !(on_lip(p) && on_lip(q))) ++loose;
    }
    EXPECT_EQ(unused, 0) << what;
    EXPECT_EQ(crowded, 0) << what;
    EXPECT_EQ(split, 0) << what;
    EXPECT_EQ(loose, 0) << what;
}

// The tip nodes of a mesh (the first node of its RBT6) and its counts of
// RBT6 and MBQ8.
struct Tally {
    std::vector<int32_t> tips;
    int32_t rbt6 = 0, mbq8 = 0;
};
inline Tally tally(const StoredMesh &s) {
    Tally t;
    for (int32_t e = 1; e <= s.nelt; ++e) {
        if (s.ktype(e) == "MBQ8    ") ++t.mbq8;
        if (s.ktype(e) != "RBT6    ") continue;
        ++t.rbt6;
        const int32_t tip = s.knte(s.kpnte(e));
        if (std::find(t.tips.begin(), t.tips.end(), tip) == t.tips.end()) t.tips.push_back(tip);
    }
    return t;
}

} // namespace voran::testing
