// A small model for assembly tests: an nx x ny grid of nodes with two degrees
// of freedom each, joined by horizontal, vertical and diagonal two-node
// springs "SP2" of two groups; node 1 prescribed with the non-zero values
// 0.25 and -0.5 (equations -1, -2).  The test family below gives the springs
// their matrices.
#pragma once

#include "fe/family_routines.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace voran::testing {

// Springs of stiffness vprel(1) along their axis n: Ke = k [B -B; -B B],
// B = n n^T + 0.1 I, plus a skew part s [0 1; -1 0] (s = vprel(2)) for a
// non-symmetric assembly; packed or full as record asse asks.
inline void spring_family(ElementCall &c) {
    const double k = c.vprel(1), s = asse.nsym == 1 ? c.vprel(2) : 0.0;
    const double dx = c.vcore(3) - c.vcore(1), dy = c.vcore(4) - c.vcore(2);
    const double len = std::hypot(dx, dy), nx = dx / len, ny = dy / len;
    const double b[2][2] = {{nx * nx + 0.1, nx * ny + s}, {nx * ny - s, ny * ny + 0.1}};
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i) {
            const double sign = ((i <= 2) == (j <= 2)) ? 1.0 : -1.0;
            const double v = k * sign * b[(i - 1) % 2][(j - 1) % 2];
            if (asse.nsym == 1)
                c.vke((j - 1) * 4 + i) = v;
            else if (i <= j)
                c.vke(j * (j - 1) / 2 + i) = v;
        }
}

// Fills the model arrays and records of the grid, its equation numbers,
// element equation ranges and skyline profile; returns the number of
// elements and sets neq.
inline int32_t build_spring_grid(int32_t nx, int32_t ny, int32_t &neq) {
    codl.ndim = 2;
    codl.ndln = 2;
    codl.nnt = nx * ny;
    elem.ncg = 4;
    elem.ncm = 2;
    elem.nprel = 1;
    std::vector<std::pair<int, int>> pairs;
    auto node = [&](int i, int j) { return (j - 1) * nx + i; };
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            if (i < nx) pairs.push_back({node(i, j), node(i + 1, j)});
            if (j < ny) pairs.push_back({node(i, j), node(i, j + 1)});
            if (i < nx && j < ny) pairs.push_back({node(i, j), node(i + 1, j + 1)});
        }
    const int32_t nelt = int32_t(pairs.size());
    elem.nelt = nelt;
    elem.nnel = 2;
    model::vcorg.allocate(2 * codl.nnt);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            model::vcorg(2 * node(i, j) - 1) = i + 0.1 * j * j;
            model::vcorg(2 * node(i, j)) = j + 0.05 * i;
        }
    model::knte.allocate(2 * nelt);
    model::kpnte.allocate(nelt + 1);
    model::ktype.allocate(nelt);
    model::kpgre.allocate(nelt);
    for (int e = 1; e <= nelt; ++e) {
        model::knte(2 * e - 1) = pairs[e - 1].first;
        model::knte(2 * e) = pairs[e - 1].second;
        model::kpnte(e) = 2 * e - 1;
        model::ktype(e) = "SP2     ";
        model::kpgre(e) = e % 3 == 0 ? 2 : 1;
    }
    model::kpnte(nelt + 1) = 2 * nelt + 1;
    elem.ngrpe = 2;
    model::kprop.allocate(2 * elem.ncg);
    model::kprop(elem.ncg - 1) = 1;            // group 1 active
    model::kprop(elem.ncg + elem.ncg - 1) = 1; // group 2 active
    model::vprop.allocate(2 * (elem.ncm + elem.nprel));
    model::vprop(1) = 3.0, model::vprop(2) = 0.4;
    model::vprop(4) = 5.0, model::vprop(5) = -0.3;
    model::kdlnc.allocate(codl.nnt + 1);
    for (int n = 1; n <= codl.nnt + 1; ++n) model::kdlnc(n) = 2 * (n - 1);
    codl.ndlt = 2 * codl.nnt;
    model::kneq.allocate(codl.ndlt);
    model::kneq(1) = -1, model::kneq(2) = -2;
    for (int i = 3; i <= codl.ndlt; ++i) model::kneq(i) = i - 2;
    neq = codl.ndlt - 2;
    reso.neq = neq;
    model::vdimp = FArray<double>{0.25, -0.5};
    cond.nclnz = 2;
    cond.nrep = 0;
    // Profile and element equation ranges from the element equations.
    model::knemm.allocate(2 * nelt);
    std::vector<int32_t> top(neq + 1);
    for (int q = 1; q <= neq; ++q) top[q] = q;
    for (int e = 1; e <= nelt; ++e) {
        int32_t qmin = neq + 1, qmax = 0;
        for (int k = 0; k < 2; ++k)
            for (int d = 1; d <= 2; ++d) {
                const int32_t q = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
                if (q > 0) qmin = std::min(qmin, q), qmax = std::max(qmax, q);
            }
        model::knemm(2 * e - 1) = qmin;
        model::knemm(2 * e) = qmax;
        for (int k = 0; k < 2; ++k)
            for (int d = 1; d <= 2; ++d) {
                const int32_t q = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
                if (q > 0) top[q] = std::min(top[q], qmin);
            }
    }
    model::kld.allocate(neq + 1);
    model::kld(1) = 1;
    for (int q = 1; q <= neq; ++q) model::kld(q + 1) = model::kld(q) + (q - top[q]);
    asse.nkg = int32_t(model::kld(neq + 1) - 1);
    pint.lpint = 0;
    return nelt;
}

} // namespace voran::testing
