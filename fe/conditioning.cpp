/*
 * Scales a skyline matrix K to S K S, S being diagonal, so that its non-zero diagonal terms all
 * reach the same magnitude. The factors come from the diagonal first, then the off-diagonal blocks
 * are scaled one by one, in memory for a single block and through the work files for several. The
 * factors stay in vck, since a solution y of the scaled system gives x = S y.
 */
#include "fe/conditioning.hpp"

#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

void print_values(FView<double> v, int64_t n) {
    FItems items;
    items.reserve(static_cast<std::size_t>(n));
    for (int64_t i = 1; i <= n; ++i) items.emplace_back(v(i));
    fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
}

void print_block(const char *heading, int32_t b, FView<double> v, int32_t lbloc) {
    fwrite(esexe.listing_unit, std::string("(//,10X,'") + heading + "',I7,' APRES CONDITIONNEMENT',/)", b);
    print_values(v, lbloc);
}

// Scales with nsym: 0 the upper triangle only; non-zero reads and writes the
// lower part too; 1 scales it.
void condition(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vck, FView<int64_t> kld,
               int32_t neq, FView<int32_t> keb, int32_t unit_in, int32_t unit_out, int32_t nbloc, int32_t lbloc,
               int32_t nrec, int32_t nsym) {
    double dmax = 0.0;
    for (int32_t i = 1; i <= neq; ++i) dmax = std::max(dmax, std::fabs(vkgd(i)));
    for (int32_t i = 1; i <= neq; ++i) {
        vck(i) = 1.0;
        // Diagonal 4, 1, 0 gives dmax 4 and factors 1, 2, 1, so the scaled diagonal is 4, 4, 0. A
        // zero term keeps factor 1, which avoids a division by zero, and a negative one keeps its
        // sign.
        if (std::fabs(vkgd(i)) > 0.0) vck(i) = std::sqrt(dmax / std::fabs(vkgd(i)));
        vkgd(i) = vkgd(i) * vck(i) * vck(i);
    }
    // Upper and lower blocks alternate when nsym is non-zero: with nrec 3, block 2 has its upper
    // part at record 7 and its lower at 10; without a lower part it starts at 4.
    auto upper_rec = [&](int32_t b) { return nsym != 0 ? (b - 1) * 2 * nrec + 1 : (b - 1) * nrec + 1; };
    auto lower_rec = [&](int32_t b) { return (b - 1) * 2 * nrec + nrec + 1; };
    for (int32_t b = 1; b <= nbloc; ++b) {
        if (nbloc >= 2) {
            lectur(unit_in, upper_rec(b), vkgs, lbloc);
            if (nsym != 0) lectur(unit_in, lower_rec(b), vkgi, lbloc);
        }
        // kld counts over the whole matrix; o shifts it so that the block's first entry is at 1.
        const int64_t o = kld(keb(b)) - 1;
        for (int32_t ik = keb(b); ik <= keb(b + 1) - 1; ++ik) {
            const int64_t h = kld(ik + 1) - kld(ik);
            for (int64_t k = 0; k < h; ++k) {
                const int64_t p = kld(ik) - o + k;
                // Column ik holds the h rows just above the diagonal: ik 5 with h 3 covers rows 2,
                // 3, 4.
                const int32_t j = static_cast<int32_t>(ik - h + k);
                vkgs(p) = vkgs(p) * vck(j) * vck(ik);
                if (nsym == 1) vkgi(p) = vkgi(p) * vck(j) * vck(ik);
            }
        }
        if (nbloc > 1) {
            ecrit(unit_out, upper_rec(b), vkgs, lbloc);
            if (nsym != 0) ecrit(unit_out, lower_rec(b), vkgi, lbloc);
        }
        if (esdbg.mdbg > 11) {
            print_block("BLOC DU TRIANGLE SUPERIEUR DE KG N0:", b, vkgs, lbloc);
            if (nsym != 0) print_block("BLOC DU TRIANGLE INFERIEUR DE KG N0:", b, vkgi, lbloc);
        }
    }
    if (esdbg.mdbg > 10) {
        fwrite(esexe.listing_unit, "(//,10X,'DIAGONALE DE KG APRES CONDITIONNEMENT',/)");
        print_values(vkgd, neq);
    }
}

} // namespace

void condit(FView<double> vkgs, FView<double> vkgd, FView<double> vck, FView<int64_t> kld, int32_t neq,
            FView<int32_t> keb, int32_t unit_in, int32_t unit_out, int32_t nbloc, int32_t lbloc, int32_t nrec) {
    // The empty lower view is never accessed, because nsym is 0.
    condition(vkgs, FView<double>(), vkgd, vck, kld, neq, keb, unit_in, unit_out, nbloc, lbloc, nrec, 0);
}

void condi1(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vck, FView<int64_t> kld,
            int32_t neq, FView<int32_t> keb, int32_t unit_in, int32_t unit_out, int32_t nbloc, int32_t lbloc,
            int32_t nrec) {
    condition(vkgs, vkgi, vkgd, vck, kld, neq, keb, unit_in, unit_out, nbloc, lbloc, nrec, asse.nsym);
}

} // namespace voran
