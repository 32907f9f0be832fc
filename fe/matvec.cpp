// Skyline and compressed-column matrix-vector products.  Each column J of
// the symmetric skyline matrix gives both its row (R(J) = D(J) V(J) +
// column . V) and its column (R(I) += V(J) K(I, J) above the diagonal), so
// one pass over the blocks suffices.
#include "fe/matvec.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/workfiles.hpp"

namespace voran {

// Multiplies an assembled matrix by a vector. multi and multicsc clear r first, while multip adds
// to it, so a caller going block by block clears r once beforehand. v and r must not overlap,
// because r is written while v is still being read.
void multi(FView<double> vkgs, FView<double> vkgd, FView<int64_t> kld, FView<double> v, FView<double> r,
           FView<int32_t> keb, int32_t neq, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrb) {
    for (int32_t i = 1; i <= neq; ++i) r(i) = 0.0;
    for (int32_t ib = 1; ib <= nbloc; ++ib) {
        int32_t first = 1, last = neq;
        if (nbloc != 1) {
            // Each block overwrites the one before it in vkgs. With nrb = 4, block 3 starts at
            // record 9.
            lectur(unit, 1 + (ib - 1) * nrb, vkgs, lbloc);
            first = keb(ib);
            last = keb(ib + 1) - 1;
        }
        // kld counts over the whole matrix but vkgs starts at the current block, hence the shift.
        // If kld(5) = 8 and kld(6) = 11, column 5 holds rows 2 to 4, at position 1 when the block
        // starts there.
        const int64_t base = kld(first);
        for (int32_t j = first; j <= last; ++j) {
            double s = vkgd(j) * v(j);
            const int64_t h = kld(j + 1) - kld(j);
            if (h > 0) {
                const int64_t p = kld(j) - base + 1;
                const int64_t i0 = j - h;
                s += scaldp(vkgs.at(p), v.at(i0), h);
                const double vj = v(j);
                for (int64_t k = 0; k < h; ++k) r(i0 + k) += vj * vkgs(p + k);
            }
            r(j) += s;
        }
    }
}

void multicsc(int32_t neq, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> v,
              FView<double> r) {
    for (int32_t i = 1; i <= neq; ++i) r(i) = 0.0;
    for (int32_t j = 1; j <= neq; ++j)
        for (int64_t k = kjcn(j); k < kjcn(j + 1); ++k) {
            const int32_t i = kicn(k);
            const double a = vaval(k);
            r(i) += a * v(j);
            // The diagonal is stored once and must count once.
            if (i != j) r(j) += a * v(i);
        }
}

void multip(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld, FView<double> v,
            FView<double> r, int32_t /*unused*/, int32_t nsym, int32_t j1, int32_t j2) {
    const int64_t base = kld(j1);
    for (int32_t j = j1; j <= j2; ++j) {
        double s = vkgd(j) * v(j);
        const int64_t h = kld(j + 1) - kld(j);
        if (h > 0) {
            const int64_t p = kld(j) - base + 1;
            const int64_t i0 = j - h;
            // The row product takes the lower triangle when nsym is 1; the column update below
            // uses the upper one in both cases.
            s += scaldp(nsym == 1 ? vkgi.at(p) : vkgs.at(p), v.at(i0), h);
            const double vj = v(j);
            for (int64_t k = 0; k < h; ++k) r(i0 + k) += vj * vkgs(p + k);
        }
        r(j) += s;
    }
}

} // namespace voran
