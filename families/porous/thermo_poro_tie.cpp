// Mid-side tie of the coupled families 45, 46 and 47: on the mixed types,
// and on every type during a step shorter than 1e-20, the pressures and the
// temperature of a mid-side node follow the mean of the two corners of its
// edge.  rignd imposes the tie on an element matrix in block order (all of
// each kind, node by node), fnd folds an element vector in node order.  The
// shapes: T6 and Q8 in 2D; T10, P15 and H20 in 3D.  The
// tied components of a node are those after its NDIM displacements.
#include "families/porous/thermo_poro.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

struct Edge {
    int32_t node, c1, c2;
};

struct Shape {
    bool linear = false;  // no mid-side node: nothing to tie
    int32_t corners = 0;  // 0: a shape the table lacks
    std::vector<Edge> edges;
};

// The shape code after the two-letter prefix: two characters in 2D, three
// in 3D.
Shape shape_of(std::string_view type) {
    std::string name(type);
    name.resize(8, ' ');
    const std::string code = trim(name.substr(2, codl.ndim == 2 ? 2 : 3));
    Shape s;
    if (codl.ndim == 2) {
        if (code == "T3" || code == "Q4") s.linear = true;
        if (code == "T6") s = {false, 3, {{4, 1, 2}, {5, 2, 3}, {6, 3, 1}}};
        if (code == "Q8") s = {false, 4, {{5, 1, 2}, {6, 2, 3}, {7, 3, 4}, {8, 4, 1}}};
    } else {
        if (code == "T4" || code == "P6" || code == "H8") s.linear = true;
        if (code == "T10") s = {false, 4, {{5, 1, 2}, {6, 2, 3}, {7, 3, 1}, {8, 4, 1}, {9, 4, 2}, {10, 4, 3}}};
        if (code == "P15")
            s = {false, 6, {{7, 1, 2}, {8, 2, 3}, {9, 3, 1}, {10, 4, 1}, {11, 5, 2}, {12, 6, 3}, {13, 4, 5},
                            {14, 5, 6}, {15, 6, 4}}};
        // The 20-node brick is tied like the other quadratic shapes, so that
        // an undrained step (dt below 1e-20) of its pressures is linear as on
        // the Q8 face it extends; its twelve mid-edge nodes in element order.
        if (code == "H20")
            s = {false, 8, {{9, 1, 2},   {10, 2, 3},  {11, 3, 4},  {12, 4, 1},  {13, 1, 5},  {14, 2, 6},
                            {15, 3, 7},  {16, 4, 8},  {17, 5, 6},  {18, 6, 7},  {19, 7, 8},  {20, 8, 5}}};
    }
    return s;
}

[[noreturn]] void unknown_shape(std::string_view type, const char *routine) {
    const std::string name = std::string(type).substr(0, std::min<std::size_t>(8, type.size()));
    fwrite(esexe.listing_unit,
           std::string("(//,10X,'Le type d element ',A,' n est pas prevu (") + routine +
               ")',/,/,10X,'*** ARRET DU PROGRAMME ***')",
           name);
    stop_with_text(std::string("(") + routine + ")");
}

} // namespace

void fnd(FView<double> f, int32_t nnel, std::string_view type) {
    const Shape s = shape_of(type);
    if (s.linear) return;
    if (s.corners == 0) unknown_shape(type, "FND");
    if (nnel <= s.corners) return;
    const int32_t ndln = jddl(type);
    for (int32_t c = codl.ndim + 1; c <= ndln; ++c)
        for (const Edge &e : s.edges) {
            if (e.node > nnel) continue;
            const double half = 0.5 * f(ndln * (e.node - 1) + c);
            f(ndln * (e.c1 - 1) + c) += half;
            f(ndln * (e.c2 - 1) + c) += half;
            f(ndln * (e.node - 1) + c) = 0.0;
        }
}

void rignd(FView<int32_t> loc, FView<double> k, int32_t ndle, int32_t nnel, std::string_view type) {
    const Shape s = shape_of(type);
    if (s.linear) return;
    if (s.corners == 0) unknown_shape(type, "RIGND");
    std::vector<Edge> edges;
    for (const Edge &e : s.edges)
        if (e.node <= nnel) edges.push_back(e);

    // Tie rows t_k over the element's nodes.
    std::vector<std::vector<double>> ties;
    for (const Edge &e : edges) {
        std::vector<double> t(static_cast<std::size_t>(nnel), 0.0);
        t[static_cast<std::size_t>(e.node - 1)] = -1.0;
        t[static_cast<std::size_t>(e.c1 - 1)] = 0.5;
        t[static_cast<std::size_t>(e.c2 - 1)] = 0.5;
        ties.push_back(std::move(t));
    }
    if (esdbg.mdbg >= 14) {
        lwrite(esexe.listing_unit, std::string("linearisation"));
        FItems items;
        for (auto &t : ties)
            for (double &v : t) items.emplace_back(v);
        fwrite_items(esexe.listing_unit, "(1X,6E12.4)", items);
    }

    auto at = [&](int32_t i, int32_t j) -> double & { return k(i + static_cast<int64_t>(ndle) * (j - 1)); };
    const int32_t kinds = jddl(type) - codl.ndim;
    for (int32_t c = 1; c <= kinds; ++c) {
        const int32_t r = codl.ndim * nnel + (c - 1) * nnel;
        // P^T K P for x_k = (x_c1 + x_c2)/2: columns, then rows.
        for (int32_t i = 1; i <= ndle; ++i)
            for (const Edge &e : edges) {
                const double half = 0.5 * at(i, r + e.node);
                at(i, r + e.c1) += half;
                at(i, r + e.c2) += half;
                at(i, r + e.node) = 0.0;
            }
        for (int32_t j = 1; j <= ndle; ++j)
            for (const Edge &e : edges) {
                const double half = 0.5 * at(r + e.node, j);
                at(r + e.c1, j) += half;
                at(r + e.c2, j) += half;
                at(r + e.node, j) = 0.0;
            }
    }
    for (int32_t c = 1; c <= kinds; ++c) {
        const int32_t r = codl.ndim * nnel + (c - 1) * nnel;
        // K_big: the diagonal term of largest magnitude, with its sign.  The
        // capacity and flow blocks of the coupled families are negative; a
        // tie of the opposite sign would make the block indefinite, and the
        // corner diagonals (three ties each on a brick) nearly vanish in the
        // factorisation without pivoting, which then loses the pressures.
        double big = 0.0;
        for (int32_t n = 1; n <= nnel; ++n)
            if (std::abs(at(r + n, r + n)) > std::abs(big)) big = at(r + n, r + n);
        // A free mid-side equation gets back a stiffness that ties it to
        // its corners; a prescribed one keeps its zero row and column.
        for (std::size_t m = 0; m < edges.size(); ++m) {
            if (loc(r + edges[m].node) <= 0) continue;
            const std::vector<double> &t = ties[m];
            for (int32_t a = 1; a <= nnel; ++a)
                for (int32_t b = 1; b <= nnel; ++b)
                    at(r + a, r + b) += big * t[static_cast<std::size_t>(a - 1)] * t[static_cast<std::size_t>(b - 1)];
        }
    }
}

} // namespace voran
