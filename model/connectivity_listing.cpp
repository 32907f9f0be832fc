/*
 * Prints rows of element numbers followed by their node numbers on the listing unit. Nodes of
 * element e are taken from knte between the offsets kpnte(e) and kpnte(e + 1), so kpnte needs an
 * entry past the last element. Line and 3D rows are picked by scanning kpgre for the group, while
 * 2D rows follow a list the caller supplies. Formats are built to match the node counts, and each
 * item list must keep the order of its format: element first, then nodes.
 */
#include "model/connectivity_listing.hpp"

#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>

namespace voran {

namespace {

void add_nodes(FItems &items, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e) {
    for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) items.emplace_back(knte(s));
}

int32_t node_count(const FArray<int32_t> &kpnte, int32_t e) { return kpnte(e + 1) - kpnte(e); }

} // namespace

void numl23(int32_t g, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre) {
    const int32_t nelt = elem.nelt;
    int32_t e = 1;
    // Hands out the group's elements in ascending order, moving e past each one; 0 can mean "none
    // left" because numbering starts at 1.
    auto next = [&]() {
        while (e <= nelt && kpgre(e) != g) ++e;
        return e <= nelt ? e++ : 0;
    };
    for (;;) {
        int32_t row[3] = {next(), 0, 0};
        if (row[0] == 0) return;
        row[1] = next();
        if (row[1] != 0) row[2] = next();
        // Blocks of 48 columns: 4X, I6, 4X, the nodes in I7, blanks to the
        // width (13X after three nodes, 20X after two); the last block of a
        // line is not padded.
        std::string fmt = "(";
        FItems items;
        for (int k = 0; k < 3 && row[k] != 0; ++k) {
            const int32_t n = node_count(kpnte, row[k]);
            if (k > 0) fmt += ",";
            fmt += "4X,I6,4X";
            if (n > 0) fmt += "," + std::to_string(n) + "I7";
            const int32_t pad = 48 - 14 - 7 * n;
            // Testing k == 2 first keeps row[k + 1] inside the array.
            const bool last = k == 2 || row[k + 1] == 0;
            if (!last && pad > 0) fmt += "," + std::to_string(pad) + "X";
            items.emplace_back(row[k]);
            add_nodes(items, knte, kpnte, row[k]);
        }
        fmt += ")";
        fwrite_items(esexe.listing_unit, fmt, items);
    }
}

void numv2d(int32_t nel, const FArray<int32_t> &list, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte) {
    auto listed = [&](int32_t e) {
        const int32_t n = node_count(kpnte, e);
        return n == 3 || n == 4 || n == 6 || n == 8 || n == 9;
    };
    // Position in the list, not element number, of the final printed element: it must close its
    // line even when it stands alone. With three printable elements, the second closes the first
    // line and the third closes its own.
    int32_t last = 0;
    for (int32_t i = 1; i <= nel; ++i)
        if (listed(list(i))) last = i;
    bool open = false;
    for (int32_t i = 1; i <= nel; ++i) {
        const int32_t e = list(i);
        if (!listed(e)) continue;
        const int32_t n = node_count(kpnte, e);
        FItems items{e};
        add_nodes(items, knte, kpnte, e);
        const std::string nodes = std::to_string(n) + "I7";
        if (open || i == last) {
            fwrite_items(esexe.listing_unit, "(4X,I6,'    '," + nodes + ")", items);
            open = false;
        } else {
            // Pads the element to 80 columns, one blank, and keeps the line
            // open for the next one.
            const int32_t pad = 80 - 14 - 7 * n;
            // The padding stays positive because listed() admits at most 9 nodes: 80 - 14 - 63 =
            // 3.
            items.emplace_back(std::string(" "));
            fwrite_items(esexe.listing_unit, "(4X,I6,'    '," + nodes + "," + std::to_string(pad) + "X,A1,$)", items);
            open = true;
        }
    }
}

void numv3d(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre, int32_t nelt,
            int32_t g) {
    for (int32_t e = 1; e <= nelt; ++e) {
        if (kpgre(e) != g) continue;
        FItems items{e};
        add_nodes(items, knte, kpnte, e);
        // A 27-node element puts 21 nodes on the first line and 6 below, aligned under the first
        // node column.
        fwrite_items(esexe.listing_unit, "(4X,I6,4X,21I7,/,14X,6I7)", items);
    }
}

} // namespace voran
