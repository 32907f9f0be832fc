/*
 * Builds and fills the compressed rows of a symmetric matrix, strict lower triangle only, with the
 * diagonal kept apart. confi1 counts the entries, confi2 repeats the same neighbour scan to write
 * the row pointers and column numbers, and askmor adds element matrices into that pattern. The
 * count from confi1 must be passed to confi2, which also uses it to choose the preconditioner
 * heading it prints.
 */
#include "solvers/compressed_row.hpp"

#include "fe/mesh_queries.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbers.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr int32_t knoeud_limit = 1000; // neighbour nodes with the sentinel
constexpr int32_t kdelib_limit = 5000; // equations of the neighbour nodes

// The neighbour scan of node n: the sorted distinct nodes of its elements
// (itself included), then the equations of those nodes in node and
// degree-of-freedom order.  Fixed local tables, as the limits say; a node
// is listed once, when `listed` holds the scan's stamp for it.
struct NeighbourScan {
    // Both tables are used from index 1.
    int32_t knoeud[knoeud_limit + 1];
    int32_t kdelib[kdelib_limit + 1];
    int32_t nnodes = 0; // listed nodes, sentinel excluded
    int32_t neqs = 0;
    std::vector<int32_t> listed;
    int32_t stamp = 0;

    void run(const char *routine, int32_t n, int32_t nnt, FView<int32_t> knte, FView<int32_t> kpnte,
             FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> kdlnc, FView<int32_t> kneq) {
        // Fresh marks are 0 and the stamp is at least 1 at each comparison, so the marks need no
        // clearing between nodes.
        if (listed.size() < static_cast<std::size_t>(nnt) + 1) listed.assign(static_cast<std::size_t>(nnt) + 1, 0);
        ++stamp;
        int32_t count = 1; // entries with the sentinel
        for (int32_t k = kpni(n); k <= kpni(n + 1) - 1; ++k) {
            const int32_t e = kni(k);
            for (int32_t q = kpnte(e); q <= kpnte(e + 1) - 1; ++q) {
                const int32_t m = knte(q);
                if (m == 0 || listed[static_cast<std::size_t>(m)] == stamp) continue;
                listed[static_cast<std::size_t>(m)] = stamp;
                // The test leaves room for the sentinel: at most 999 nodes fit, with the sentinel
                // in entry 1000.
                if (count + 1 > knoeud_limit) ertblo(routine, "KNOEUD", count + 1, knoeud_limit);
                knoeud[count++] = m;
            }
        }
        std::sort(knoeud + 1, knoeud + count);
        // nnt + 1 is larger than any node number, so the list stays sorted.
        knoeud[count] = nnt + 1;
        nnodes = count - 1;
        neqs = 0;
        for (int32_t i = 1; i <= nnodes; ++i) {
            const int32_t m = knoeud[i];
            for (int32_t d = kdlnc(m) + 1; d <= kdlnc(m + 1); ++d) {
                if (kneq(d) < 1) continue;
                if (neqs + 1 > kdelib_limit) ertblo(routine, "KDELIB", neqs + 1, kdelib_limit);
                kdelib[++neqs] = kneq(d);
            }
        }
    }
};

} // namespace

// For each equation, counts the scanned equations ahead of the first one that is not smaller. That
// is the full count of smaller ones when numbers increase with node and degree of freedom: for 1,
// 2, 5, 6 and t = 5 it is 2.
void confi1(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kni, FArray<int32_t> &kpni,
            FArray<int32_t> &kpgre, FView<int32_t> kdlnc, FView<int32_t> kneq, int64_t &nnz) {
    const int32_t nnt = codl.nnt;
    const int32_t nelt = elem.nelt;
    iknteg(knte, kpnte, kni.view(), kpni.view(), kpgre, nnt, nelt, 0);
    NeighbourScan scan;
    nnz = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        scan.run("CONFI1", n, nnt, knte.view(), kpnte.view(), kni.view(), kpni.view(), kdlnc, kneq);
        for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d) {
            const int32_t t = kneq(d);
            if (t < 1) continue;
            int32_t below = 0;
            while (below < scan.neqs && scan.kdelib[below + 1] < t) ++below;
            nnz += below;
        }
    }
}

// On entry ptr still holds the profile pointers and nnz the count from confi1; both are read
// before being replaced by the compressed ones.
void confi2(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kni, FView<int32_t> kpni,
            FView<int32_t> /*kpgre*/, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int64_t> ptr,
            FView<int32_t> col, int64_t &nnz) {
    const int32_t nnt = codl.nnt;
    const int32_t neq = reso.neq;
    const int32_t listing = esexe.listing_unit;

    fwrite(listing, "(65('-'))");
    aftitr("METHORECOM", 2, 1, " ");
    afflbl(1);
    // R = profile length over compressed length, plus one.  With no coupled
    // pair the ratio has no meaning: the profile length itself is taken.
    const int64_t profile = ptr(neq + 1) - 1;
    // Integer division: a profile of 700 over 100 entries gives 8 and selects PRECOCHOLI below,
    // while 500 over 100 gives 6 and selects PRECODIAGO.
    const int64_t r = nnz > 0 ? profile / nnz + 1 : profile + 1;
    std::string text(12, ' ');
    int32_t l = 0;
    nori(static_cast<int32_t>(r > 2147483647 ? 2147483647 : r), 12, text, l);
    fwrite(listing, "(10X,'Grad./Sol0 = 1/',A)", text.substr(0, static_cast<std::size_t>(l)));
    aftitr(r > 6 ? "PRECOCHOLI" : "PRECODIAGO", 11, 1, " ");

    NeighbourScan scan;
    int64_t c = 1;
    int32_t t_last = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        scan.run("CONFI2", n, nnt, knte, kpnte, kni, kpni, kdlnc, kneq);
        for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d) {
            const int32_t t = kneq(d);
            if (t < 1) continue;
            // Rows are laid down in the order they are met, so ptr describes them properly only if
            // equation numbers rise one by one along the nodes.
            ptr(t) = c;
            // The same stopping test as in confi1, so that the entries written match the number
            // counted.
            for (int32_t i = 1; i <= scan.neqs && scan.kdelib[i] < t; ++i) {
                col(c) = scan.kdelib[i];
                ++c;
            }
            t_last = t;
        }
    }
    // Closes the last row. Without any equation t_last is 0, ptr(1) becomes 1 and nnz 0.
    ptr(t_last + 1) = c;
    nnz = c - 1;
}

// Numbers below 1 in loce are skipped. Pairs with s > r are left to their mirror image, so a
// coupling of two different equations is added once, in the row of the larger.
void askmor(int32_t ndle, FView<int32_t> loce, FView<int64_t> ptr, FView<int32_t> col, FView<double> ke,
            FView<double> voff, FView<double> vdiag) {
    for (int32_t i = 1; i <= ndle; ++i) {
        const int32_t r = loce(i);
        if (r < 1) continue;
        for (int32_t j = 1; j <= ndle; ++j) {
            const int32_t s = loce(j);
            if (s < 1 || s > r) continue;
            const int64_t a = i < j ? i : j;
            const int64_t b = i < j ? j : i;
            // ke holds the upper triangle packed by columns, so the smaller index comes second in
            // the formula: i = 3, j = 2 gives 3 * 2 / 2 + 2 = 5.
            const double k = ke(b * (b - 1) / 2 + a);
            if (s == r) {
                vdiag(r) += k;
            } else {
                int64_t p = ptr(r);
                while (col(p) != s) ++p;
                voff(p) += k;
            }
        }
    }
}

} // namespace voran
