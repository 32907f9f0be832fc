// Helpers of the beam tests: the largest entry of a matrix, an entry of a
// matrix in other axes, a 3-node element's matrix assembled by hand from
// its two halves, vectors and the local axes of a member, and the groups of
// beams that the group-reader tests read.
#pragma once

#include "families/beams/space_beam.hpp"
#include "kernel/array.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/families/family_test_support.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace voran::testing {

inline double dot(const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec3 unit(Vec3 a) {
    const double n = std::sqrt(dot(a, a));
    for (double &c : a) c /= n;
    return a;
}

// Local axes (rows x, y, z) of a member along `axis` with reference `ref`,
// worked out here independently of the code under test.
struct Frame {
    Vec3 x, y, z;
    Frame(const Vec3 &axis, const Vec3 &ref) : x(unit(axis)) {
        Vec3 v = ref;
        const double h = dot(x, v);
        for (std::size_t d = 0; d < 3; ++d) v[d] -= h * x[d];
        y = unit(v);
        z = cross(x, y);
    }
    const Vec3 &row(int32_t i) const { return i == 0 ? x : i == 1 ? y : z; }
};

// Group 1 of three beams, two 2-node ones (nodes 1-2, 2-3) and a 3-node one
// (1, 3, 2), and group 2 of one 2-node beam (3-4), of the types `prefix`
// and their node count, on the nodes at `coordinates` (ndim per node): the
// group active, its integers 0 and its reals -1.
inline void three_beams_and_one(GroupWork &w, const std::string &prefix, int32_t ndim,
                                std::initializer_list<double> coordinates) {
    codl.ndim = ndim;
    model::vcorg = FArray<double>(coordinates);
    elem.nelt = 4;
    const int32_t nodes[] = {1, 2, 2, 3, 1, 3, 2, 3, 4};
    w.knte = FArray<int32_t>(9);
    for (int32_t k = 1; k <= 9; ++k) w.knte(k) = nodes[k - 1];
    const int32_t first[] = {1, 3, 5, 8, 10};
    for (int32_t k = 1; k <= 5; ++k) w.kpnte(k) = first[k - 1];
    for (int32_t e = 1; e <= 4; ++e) {
        w.ktype(e) = prefix + (e == 3 ? "3     " : "2     ");
        w.kpgre(e) = e == 4 ? 2 : 1;
    }
    w.kprop.fill(0);
    w.vprop.fill(-1.0);
    w.kprop(elem.ncg - 1) = 1;
}

inline double max_abs(const FArray<double> &a) {
    double m = 0;
    for (int64_t i = 1; i <= a.size(); ++i) m = std::max(m, std::fabs(a(i)));
    return m;
}

// ti^T K tj for the n x n matrix K by columns.
inline double congruent_entry(const FArray<double> &k, int32_t n, const std::vector<double> &ti,
                              const std::vector<double> &tj) {
    double v = 0;
    for (int32_t p = 1; p <= n; ++p)
        for (int32_t q = 1; q <= n; ++q) v += ti[size_t(p - 1)] * k(p + n * (q - 1)) * tj[size_t(q - 1)];
    return v;
}

// The matrix of a 3-node element (w degrees of freedom per node) made of
// the matrices of its halves from node 1 to node 3 and from node 3 to
// node 2, assembled by hand.
inline FArray<double> two_halves(const FArray<double> &a, const FArray<double> &b, int32_t w) {
    const int32_t n = 3 * w, h = 2 * w;
    FArray<double> k(int64_t{n} * n);
    k.fill(0.0);
    // Places of the halves' degrees of freedom in the element.
    auto in_a = [&](int32_t i) { return i <= w ? i : 2 * w + i - w; };
    auto in_b = [&](int32_t i) { return i <= w ? 2 * w + i : i; };
    for (int32_t i = 1; i <= h; ++i)
        for (int32_t j = 1; j <= h; ++j) {
            k(in_a(i) + n * (in_a(j) - 1)) += a(i + h * (j - 1));
            k(in_b(i) + n * (in_b(j) - 1)) += b(i + h * (j - 1));
        }
    return k;
}

} // namespace voran::testing
