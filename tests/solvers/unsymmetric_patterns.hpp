// Non-symmetric patterns for the tests of the non-symmetric analysis, the
// whole analysis of one pattern as the multifrontal set-up runs it
// (block-triangular order, arrow storage, symbolic LU and front lists), and
// independent references: strongly connected components by reachability and
// a dense symbolic LU of the permuted pattern.
#pragma once

#include "kernel/array.hpp"
#include "records/solvers.hpp"
#include "solvers/arrow_storage.hpp"
#include "solvers/block_triangular.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace voran::testing {

// Entries (row, column), 1-based; the diagonal is always included, as in the
// patterns built from the mesh.
struct Pattern {
    int32_t n = 0;
    std::set<std::pair<int32_t, int32_t>> entries;

    explicit Pattern(int32_t size) : n(size) {
        for (int32_t i = 1; i <= n; ++i) entries.insert({i, i});
    }
    void add(int32_t r, int32_t c) { entries.insert({r, c}); }
    void add_both(int32_t a, int32_t b) {
        add(a, b);
        add(b, a);
    }
    // Column c holds the rows of its entries, in increasing row order.
    void compressed(FArray<int64_t> &colptr, FArray<int32_t> &rowind) const {
        std::vector<std::vector<int32_t>> cols(static_cast<std::size_t>(n) + 1);
        for (auto [r, c] : entries) cols[static_cast<std::size_t>(c)].push_back(r);
        colptr.allocate(n + 1);
        rowind.allocate(std::max<int64_t>(static_cast<int64_t>(entries.size()), 1));
        int64_t q = 1;
        for (int32_t c = 1; c <= n; ++c) {
            colptr(c) = q;
            for (int32_t r : cols[static_cast<std::size_t>(c)]) rowind(q++) = r;
        }
        colptr(n + 1) = q;
    }
};

inline Pattern diagonal_pattern(int32_t n) { return Pattern(n); }

inline Pattern tridiagonal_pattern(int32_t n) {
    Pattern p(n);
    for (int32_t i = 1; i < n; ++i) p.add_both(i, i + 1);
    return p;
}

// Full last row and column.
inline Pattern arrow_pattern(int32_t n) {
    Pattern p(n);
    for (int32_t i = 1; i < n; ++i) p.add_both(i, n);
    return p;
}

inline Pattern dense_pattern(int32_t n) {
    Pattern p(n);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) p.add(i, j);
    return p;
}

// Nine-point (2D) or 27-point (3D) couplings of an nx x ny (x nz) grid of
// points, one equation each.
inline Pattern grid_pattern(int32_t nx, int32_t ny, int32_t nz = 1) {
    Pattern p(nx * ny * nz);
    auto id = [&](int32_t i, int32_t j, int32_t k) { return 1 + i + nx * (j + ny * k); };
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i)
                for (int32_t dk = -1; dk <= 1; ++dk)
                    for (int32_t dj = -1; dj <= 1; ++dj)
                        for (int32_t di = -1; di <= 1; ++di) {
                            const int32_t a = i + di, b = j + dj, c = k + dk;
                            if (a < 0 || a >= nx || b < 0 || b >= ny || c < 0 || c >= nz) continue;
                            p.add(id(a, b, c), id(i, j, k));
                        }
    return p;
}

// Each off-diagonal entry present with the given probability, independently
// of its transpose.
inline Pattern random_pattern(int32_t n, double density, unsigned seed) {
    Pattern p(n);
    std::mt19937 gen(seed);
    std::bernoulli_distribution take(density);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
            if (i != j && take(gen)) p.add(i, j);
    return p;
}

// The analysis of one pattern with the arrays of the multifrontal set-up
// (extents as init_solveur gives them).
struct NsAnalysis {
    int32_t n = 0;
    int64_t nz = 0;
    FArray<int64_t> colptr, kajsup, kajinf, kbjcn, ku0ptn, kl0ptn, kaptn, klptn;
    FArray<int32_t> rowind, kaicn, kbicn, kpbloc, kqblo, kq1blo, kjinb, kj2bin, kp, kp1, knv, klupar, kluenf, kluinf;
    FArray<double> vals, vaaval;

    explicit NsAnalysis(const Pattern &p) : n(p.n) {
        p.compressed(colptr, rowind);
        nz = colptr(n + 1) - 1;
        const int64_t m = std::max<int64_t>(n, 1);
        vals.allocate(rowind.size());
        for (int64_t q = 1; q <= vals.size(); ++q) vals(q) = static_cast<double>(q);
        for (FArray<int64_t> *a : {&kajsup, &kajinf, &kbjcn, &ku0ptn, &kl0ptn, &kaptn, &klptn}) a->allocate(n + 1);
        for (FArray<int32_t> *a : {&kqblo, &kq1blo, &kjinb, &kj2bin, &kp, &kp1, &knv, &klupar, &kluenf}) a->allocate(m);
        kpbloc.allocate(n + 1);
        kluinf.allocate(n + 1);
        kaicn.allocate(std::max<int64_t>(nz, 1));
        vaaval.allocate(std::max<int64_t>(nz, 1));
        kbicn.allocate(3 * (nz - n)); // 3 NZ0, NZ0 the off-diagonal count
    }

    // Matrix values value(row, column) in place of the numbering of the
    // entries; before run().
    template <class Value> void set_values(Value value) {
        for (int32_t c = 1; c <= n; ++c)
            for (int64_t q = colptr(c); q < colptr(c + 1); ++q) vals(q) = value(rowind(q), c);
    }

    // The order of the blocks and the arrow storage (init_multi_ns without
    // the mesh), then the symbolic LU and the front lists (pre_multi_ns).
    void run() {
        order();
        pre_multi_ns(n, kajsup.view(), kajinf.view(), kaicn.view(), kaptn.view(), klptn.view(), kbicn, ku0ptn.view(),
                     kl0ptn.view(), knv.view(), klupar.view(), kluenf.view(), kluinf.view(), pivot_block.view());
    }

    // The first part of run(): the inputs of the symbolic LU.
    FArray<int32_t> pivot_block;
    void order() {
        stat_fac::nnz = nz;
        hors_bloc::coefs_hb.allocate(n);
        block_triangular_order(n, nz, colptr.view(), rowind.view(), vals.view(), nullptr, kpbloc.view(), kqblo.view(),
                               kq1blo.view(), kjinb.view(), kj2bin.view(), kp.view(), kp1.view(), kajsup.view(),
                               kajinf.view(), kaicn.view(), kbjcn.view(), kbicn.view());
        perm_mat(n, nz, kp1.view(), colptr.view(), rowind.view(), kajsup.view(), kajinf.view(), kaicn.view(),
                 vals.view(), kbjcn.view(), kbicn.view(), kjinb.view(), vaaval.view(), ku0ptn.view(), kl0ptn.view());
        stat_fac::nnz_lu = 2 * ku0ptn(n + 1) - 2;
        kbicn.allocate(stat_fac::nnz_lu);
        pivot_block.allocate(std::max<int64_t>(n, 1));
        for (int32_t k = 1; k <= n; ++k) pivot_block(k) = kjinb(kp(k));
    }

    // The column (U) or row (L) list of the front of head h, as laid out
    // after the link lists.
    std::vector<int32_t> front_list(int32_t h, bool columns) {
        const int64_t s = kl0ptn(n + 1) - 1;
        FArray<int64_t> &ptr = columns ? kaptn : klptn;
        std::vector<int32_t> out;
        for (int64_t q = ptr(h); q < ptr(h + 1); ++q) out.push_back(kbicn(s + q));
        return out;
    }
};

// Vertices reachable from v along the edges column w -> rows of its entries.
inline std::vector<std::vector<bool>> reachability(const Pattern &p) {
    const auto n = static_cast<std::size_t>(p.n);
    std::vector<std::vector<int32_t>> out(n + 1);
    for (auto [r, c] : p.entries) out[static_cast<std::size_t>(c)].push_back(r);
    std::vector<std::vector<bool>> reach(n + 1, std::vector<bool>(n + 1, false));
    for (std::size_t v = 1; v <= n; ++v) {
        std::vector<int32_t> todo{static_cast<int32_t>(v)};
        reach[v][v] = true;
        while (!todo.empty()) {
            const auto w = static_cast<std::size_t>(todo.back());
            todo.pop_back();
            for (int32_t u : out[w])
                if (!reach[v][static_cast<std::size_t>(u)]) {
                    reach[v][static_cast<std::size_t>(u)] = true;
                    todo.push_back(u);
                }
        }
    }
    return reach;
}

// Structurally non-zero entries of L and U of the pattern permuted by pos
// (entry (r, c) at (pos(r), pos(c))), pivots on the diagonal in order.
inline std::vector<std::vector<bool>> dense_symbolic_lu(const Pattern &p, FView<int32_t> pos) {
    const auto n = static_cast<std::size_t>(p.n);
    std::vector<std::vector<bool>> a(n + 1, std::vector<bool>(n + 1, false));
    for (auto [r, c] : p.entries) a[static_cast<std::size_t>(pos(r))][static_cast<std::size_t>(pos(c))] = true;
    for (std::size_t k = 1; k <= n; ++k)
        for (std::size_t i = k + 1; i <= n; ++i) {
            if (!a[i][k]) continue;
            for (std::size_t j = k + 1; j <= n; ++j)
                if (a[k][j]) a[i][j] = true;
        }
    return a;
}

} // namespace voran::testing
