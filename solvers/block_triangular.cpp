/*
 * Prepares the LU factorisation of a non-symmetric matrix in two stages that share stat_fac and
 * the work arrays. init_multi_ns builds the pattern, finds its strongly connected components,
 * orders each one and lays the matrix out in arrow storage; when types::isolv is 2 it fills the
 * PARDISO record instead. With types::ignd equal to 1 the ordering runs on a graph of nodes,
 * expanded to equations afterwards. pre_multi_ns must come second, since it reads the arrow
 * storage and slot starts, and it leaves the link lists followed by the fronts' index lists in the
 * integer work space.
 */
#include "solvers/block_triangular.hpp"

#include "records/solvers.hpp"
#include "solvers/arrow_storage.hpp"
#include "solvers/lu_symbolic.hpp"
#include "solvers/metis_adapter.hpp"
#include "solvers/pattern_graphs.hpp"
#include "solvers/symbolic_analysis.hpp"

#include <algorithm>
#include <utility>

namespace voran {

// Matrix type 11 is PARDISO's real non-symmetric one. The controls are written after the record
// call so that their values are the ones that stand.
void prepare_pardiso(int32_t neq, FView<int32_t> kp, FView<int64_t> kjcn, FView<int32_t> kicn) {
    prepare_pardiso_record(neq, 11, kp, kjcn, kicn);
    auto &d = alter_fac::data_pardiso;
    d.a = {};
    d.x = {};
    struct Word {
        int32_t index, value;
    };
    // iparm(1) = 1 makes PARDISO read the other controls instead of its defaults, and iparm(35) =
    // 0 matches the one-based indices of kjcn and kicn.
    constexpr Word controls[] = {{1, 1},   {2, 3},  {4, 0},  {5, 0},  {6, 0},  {8, 0},  {10, 13}, {11, 1}, {13, 1},
                                 {18, -1}, {19, 0}, {21, 1}, {24, 1}, {27, 0}, {28, 0}, {31, 0},  {35, 0}, {60, 0}};
    for (const Word &w : controls) d.iparm(w.index) = w.value;
}

namespace {

// A node order over the blocks becomes an equation order: every node
// (active node numbers in kqblo) is replaced by its free equations, in
// place from the front of kqblo, the blocks keeping their sequence.
void expand_blocks(int32_t neq, int32_t nna, FView<int32_t> kpbloc, FView<int32_t> kqblo, FView<int32_t> kq1blo,
                   FView<int32_t> kjinb, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> list) {
    const int32_t nb = stat_fac::num_bloc;
    const int32_t shift = neq - nna;
    // The nodes move to the end of kqblo, last one first, so that no entry is overwritten before
    // it is read. With neq = 5 and nna = 2 they go from 1..2 to 4..5; the first node can then
    // write at most up to position 4, its own, which has already been read.
    for (int32_t i = nna; i >= 1; --i) kqblo(i + shift) = kqblo(i);
    for (int32_t b = 1; b <= nb + 1; ++b) kpbloc(b) += shift;
    // Every active node has an equation: the writer never passes the reader.
    int32_t j = 1;
    for (int32_t b = 1; b <= nb; ++b) {
        const int32_t start = j;
        for (int32_t i = kpbloc(b); i < kpbloc(b + 1); ++i) {
            const int32_t node = list(kqblo(i));
            for (int32_t d = kdlnc(node) + 1; d <= kdlnc(node + 1); ++d) {
                const int32_t c = kneq(d);
                // Numbers of zero or less are no equations and get no position.
                if (c <= 0) continue;
                kqblo(j) = c;
                kq1blo(c) = j;
                kjinb(c) = b;
                ++j;
            }
        }
        // Stored only now because the inner loop starts from the old kpbloc(b); kpbloc(b + 1)
        // keeps its shifted value for the next block.
        kpbloc(b) = start;
    }
    kpbloc(nb + 1) = j;
}

} // namespace

// Tarjan's algorithm with an explicit stack, so deep graphs do not exhaust the call stack. visit
// numbers the vertices in order of discovery, low is the smallest number known to be reachable
// among open vertices, and parent = 0 marks a root. The search counts on visit and parent starting
// at zero.
void strongconnect(int32_t n, int64_t /*nz*/, FView<int64_t> colptr, FView<int32_t> rowind, FView<int32_t> blockptr,
                   FView<int32_t> order, int32_t &num_bloc) {
    const int64_t m = n > 0 ? n : 0;
    FArray<int32_t> visit(m), low(m), parent(m), stack(m);
    FArray<int64_t> next(m); // next entry of each vertex to examine
    // low(v) = done once v's component is closed.
    const int32_t done = n + 1;
    blockptr(1) = n + 1;
    int32_t c = 1, f = n + 1, t = 0, top = 0;
    for (int32_t v = 1; v <= n; ++v) {
        if (visit(v) != 0) continue;
        ++t;
        visit(v) = low(v) = t;
        stack(++top) = v;
        next(v) = colptr(v);
        int32_t w = v;
        while (w != 0) {
            bool descended = false;
            for (int64_t q = next(w); q < colptr(w + 1); ++q) {
                const int32_t u = rowind(q);
                if (visit(u) == 0) {
                    // Down to u; w's scan resumes at this entry later.
                    next(w) = q;
                    // The parent link replaces the return address of a recursive call: once u is
                    // finished, the outer loop goes back to w.
                    parent(u) = w;
                    ++t;
                    visit(u) = low(u) = t;
                    stack(++top) = u;
                    next(u) = colptr(u);
                    w = u;
                    descended = true;
                    break;
                }
                // An edge into a closed component must not lower low(w), or two separate
                // components would merge. Entries discovered after w need nothing here; their low
                // reaches w through the parent step below.
                if (visit(u) < visit(w) && low(u) != done) low(w) = std::min(low(w), visit(u));
            }
            if (descended) continue;
            // w is the first discovered vertex of its component, so everything from the top of the
            // stack down to w belongs to it.
            if (low(w) == visit(w)) {
                while (top > 0 && visit(stack(top)) >= visit(w)) {
                    const int32_t x = stack(top--);
                    order(--f) = x;
                    low(x) = done;
                }
                blockptr(++c) = f;
            }
            const int32_t p = parent(w);
            // If w has just been closed, low(w) is n + 1, larger than any open value, and the
            // parent stays unchanged.
            if (p != 0) low(p) = std::min(low(p), low(w));
            w = p;
        }
    }
    num_bloc = c - 1;
    // The starts were recorded from the last block to the first. For edges 1 -> 2, 2 -> 1 and 3 ->
    // 1, component {1, 2} closes first and takes positions 2..3, then 3 takes position 1; blockptr
    // holds 4, 2, 1 and becomes 1, 2, 4.
    std::reverse(&blockptr(1), &blockptr(1) + num_bloc + 1);
}

// strongconnect gives the blocks, perm_mat in graph mode turns each into a symmetric graph
// numbered from 1 within the block, and METIS orders the graphs one by one. The local results are
// then mapped back to vertices.
void block_triangular_order(int32_t n, int64_t nz, FView<int64_t> colptr, FView<int32_t> rowind, FView<double> vals,
                            const FView<int32_t> *weights, FView<int32_t> kpbloc, FView<int32_t> kqblo,
                            FView<int32_t> kq1blo, FView<int32_t> kjinb, FView<int32_t> kj2bin, FView<int32_t> kp,
                            FView<int32_t> kp1, FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn,
                            FView<int64_t> kbjcn, FView<int32_t> kbicn) {
    int32_t &nb = stat_fac::num_bloc;
    strongconnect(n, nz, colptr, rowind, kpbloc, kqblo, nb);
    for (int32_t b = 1; b <= nb; ++b)
        for (int32_t k = kpbloc(b); k < kpbloc(b + 1); ++k) {
            const int32_t v = kqblo(k);
            kq1blo(v) = k;
            kjinb(v) = b;
            kj2bin(k) = k - kpbloc(b) + 1;
        }
    // The symmetrised graph of every block, in ranks within the block.
    perm_mat(n, nz, kq1blo, colptr, rowind, kajsup, kajinf, kaicn, vals, kbjcn, kbicn, kjinb, kj2bin);

    const int64_t m = n > 0 ? n : 0;
    FArray<int32_t> block_weights(weights != nullptr ? m : 0), scratch(m);
    // The graph vertices follow the block order, so the weights are permuted the same way before
    // slices of them are passed on.
    if (weights != nullptr)
        for (int32_t i = 1; i <= n; ++i) block_weights(i) = (*weights)(kqblo(i));
    for (int32_t b = 1; b <= nb; ++b) {
        const int32_t s = kpbloc(b), size = kpbloc(b + 1) - s;
        // Equal pointers mean that no vertex of the block has a neighbour, as is the case for a
        // block of one vertex.
        if (kbjcn(s) != kbjcn(s + size)) {
            // kbjcn(s .. s + size) are positions in the common kbicn.
            if (weights != nullptr)
                METIS_NodeWND(size, kbjcn.at(s), kbicn, block_weights.at(s), 1, options_nodewnd, kp.at(s),
                              scratch.view());
            else
                METIS_NodeND(size, kbjcn.at(s), kbicn, 1, options_nodend, kp.at(s), scratch.view());
        } else {
            // Nothing to order: the block keeps its own order.
            for (int32_t t = 1; t <= size; ++t) kp(s - 1 + t) = t;
        }
        for (int32_t k = s; k < s + size; ++k) {
            // kp(k) is still a rank within the block here. With s = 4 and ranks 2, 3, 1, positions
            // 4..6 receive kqblo(5), kqblo(6) and kqblo(4).
            kp(k) = kqblo(s - 1 + kp(k));
            kp1(kp(k)) = k;
        }
    }
}

// The order of calls matters: the pattern must exist before the blocks are sought, and the
// equation order kp1 and the blocks kjinb must be final before the arrow storage is built.
void init_multi_ns(int32_t neq, int32_t nnt, FView<int32_t> kpbloc, FView<int32_t> kqblo, FView<int32_t> kq1blo,
                   FView<int32_t> kjinb, FView<int32_t> kj2bin, FView<int32_t> kp, FView<int32_t> kp1,
                   FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<int64_t> kajsup,
                   FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vaaval, FView<int64_t> kbjcn,
                   FView<int32_t> kbicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn, FView<int64_t> kpcn,
                   FView<int32_t> kcn, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> kpnte,
                   FView<int32_t> knte, FView<int32_t> kpni, FView<int32_t> kni, const Asse &asse) {
    const int64_t nnz = stat_fac::nnz;
    if (types::isolv == 2) {
        assicn(neq, nnt, kpni, kni, kjcn, kicn, kpcn, kcn, kpnte, knte, kdlnc, kneq, asse);
        prepare_pardiso(neq, kp, kjcn, kicn);
        return;
    }

    // One slot per position, filled by the last perm_mat call. The slots are views into kicn and
    // vaval, so those arrays must not be reordered or reallocated while the slots are in use.
    hors_bloc::coefs_hb.allocate(neq);
    // The graph of the blocks and of the ordering: the active nodes with
    // their weights, or the equations.
    const bool weighted = types::ignd == 1;
    int32_t n = neq, nna = 0;
    const int64_t nodes = weighted ? nnt : 0;
    FArray<int32_t> w(nodes), list(nodes), inv(nodes);
    if (weighted) {
        calc_weight(nnt, nna, kdlnc, kneq, w.view(), list.view(), inv.view());
        assicn_w(neq, nnt, nna, kpni, kni, kjcn, kicn, kpcn, kcn, kpnte, knte, kdlnc, kneq, w.view(), list.view(),
                 inv.view());
        n = nna;
    } else {
        assicn(neq, nnt, kpni, kni, kjcn, kicn, kpcn, kcn, kpnte, knte, kdlnc, kneq, asse);
    }
    const FView<int32_t> weights = w.view();
    block_triangular_order(n, nnz, kjcn, kicn, vaval, weighted ? &weights : nullptr, kpbloc, kqblo, kq1blo, kjinb,
                           kj2bin, kp, kp1, kajsup, kajinf, kaicn, kbjcn, kbicn);
    if (weighted) {
        expand_blocks(neq, nna, kpbloc, kqblo, kq1blo, kjinb, kdlnc, kneq, list.view());
        ucp_perm(neq, nna, kp, kp1, kdlnc, kneq, list.view());
        // kjcn and kicn held the pattern of the nodes for the ordering; the arrow storage needs
        // that of the equations.
        assicn(neq, nnt, kpni, kni, kjcn, kicn, kpcn, kcn, kpnte, knte, kdlnc, kneq, asse);
    }
    // The positions are now those of the elimination order kp1, no longer the block order kq1blo
    // used for the graphs.
    perm_mat(neq, nnz, kp1, kjcn, kicn, kajsup, kajinf, kaicn, vaval, kbjcn, kbicn, kjinb, vaaval, ku0ptn, kl0ptn);
    // ku0ptn(neq + 1) is T + 1, with T the U slot count, so this gives 2T for both triangles: T =
    // 7 gives 2 * 8 - 2 = 14.
    stat_fac::nnz_lu = 2 * ku0ptn(neq + 1) - 2;
}

// Runs the symbolic factorisation, measures the fronts' lists, enlarges kbicn and only then copies
// them. Measuring has to precede copie_bicn, which releases the lists.
void pre_multi_ns(int32_t neq, FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<int64_t> kaptn,
                  FView<int64_t> klptn, FArray<int32_t> &kbicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn,
                  FView<int32_t> knv, FView<int32_t> klupar, FView<int32_t> kluenf, FView<int32_t> kluinf,
                  FView<int32_t> pivot_block) {
    FView<int64_t> info = stat_fac::info.view();
    symbolique(neq, stat_fac::nnz, stat_fac::nnz_lu, kajinf, kajsup, kaicn, ku0ptn, kl0ptn, kbicn, knv, info,
               klupar, kluenf, kluinf, pivot_block);

    // The fronts' lists follow the compacted link lists.  The link-list
    // space (2T, from the symbolic Cholesky count) need not hold them as
    // well: a chain of single-pivot fronts takes about three times as much.
    // The work space grows to its final length before they are copied.
    const int64_t s = kl0ptn(neq + 1);
    // Pivots count twice, once in the column list and once in the row list. With s = 11 and a
    // single front of 2 pivots and two active lists of 3, need is 10 + 4 + 3 + 3 = 20.
    int64_t need = s - 1;
    for (int32_t h = 1; h <= neq; h += knv(h))
        need += 2 * static_cast<int64_t>(knv(h)) + active_list(h, Side::U).size() + active_list(h, Side::L).size();
    const int64_t taille_i = info(4) + info(5);
    FArray<int32_t> space(need + taille_i);
    for (int64_t p = 1; p < s; ++p) space(p) = kbicn(p);
    kbicn = std::move(space);

    // The view is taken after the move, so that it refers to the enlarged array.
    copie_bicn(neq, kaptn, klptn, kbicn.view(), knv, s);
    stat_fac::tamponi = 0;
    stat_fac::tamponr = 0;
    const int64_t used = (s - 1) + (kaptn(neq + 1) - kaptn(1)) + (klptn(neq + 1) - klptn(1));
    stat_fac::taille_i = taille_i;
    stat_fac::totspace_i = used + taille_i;
    stat_fac::taille_r = info(8);
    stat_fac::totspace_r = info(8);
}

// Stepping by knv(h) visits the head of each front only, so knv must be at least 1 there.
void copie_bicn(int32_t neq, FView<int64_t> kaptn, FView<int64_t> klptn, FView<int32_t> kbicn, FView<int32_t> knv,
                int64_t s) {
    int64_t a = s;
    auto copy_lists = [&](FView<int64_t> start, Side side) {
        for (int32_t h = 1; h <= neq; h += knv(h)) {
            start(h) = a;
            for (int32_t i = 0; i < knv(h); ++i) kbicn(a++) = h + i;
            const FView<int32_t> act = active_list(h, side);
            for (int64_t q = 1; q <= act.size(); ++q) kbicn(a++) = act(q);
            auto &r = def_type_symbolique::graphe(h);
            (side == Side::U ? r.col_list : r.row_list).deallocate();
            // Positions inside a front get empty lists. A front at h = 1 with 3 pivots and 2
            // active entries starts at a; start(2), start(3) and the next head's start are all a +
            // 5.
            for (int32_t k = h + 1; k < h + knv(h); ++k) start(k) = a;
        }
        start(neq + 1) = a;
    };
    copy_lists(kaptn, Side::U);
    copy_lists(klptn, Side::L);
    def_type_symbolique::graphe.deallocate();
    // Rebasing after both copies keeps the two sets on one origin: with neq at least 1, kaptn(1)
    // becomes 1 and klptn(1) continues where the column lists end.
    for (int32_t k = 1; k <= neq + 1; ++k) {
        kaptn(k) -= s - 1;
        klptn(k) -= s - 1;
    }
}

} // namespace voran
