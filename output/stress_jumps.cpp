// Stress-jump check of option ERR: at each node every element that carries
// it gives its own stresses there; the relative jump of a component over
// those values is (smax - smin)/|r|, r = smin unless it is 0, then smax;
// none when all values are 0 or |r| <= 1e-6.  The nodes where a jump
// passes the tolerance are listed on the listing.
#include "fe/mesh_queries.hpp"
#include "kernel/fortio/format.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cmath>
#include <vector>

namespace voran {

void extrem(FView<double> values, double &smallest, double &largest, int32_t n) {
    smallest = largest = values(1);
    for (int32_t i = 1; i <= n; ++i) {
        const double v = values(i);
        if (v < smallest)
            smallest = v;
        else if (v > largest)
            largest = v;
    }
}

void calerr(FView<double> stresses, double tolsau, int32_t merr) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim, ncmp = 2 * ndim, c = cont.nsig;
    // The elements of each node (as many as the mesh gives it).
    FArray<int32_t> kpni(int64_t{nnt} + 2), kni(std::max<int64_t>(model::kpnte(elem.nelt + 1) - 1, 1));
    iknteg(model::knte, model::kpnte, kni.view(), kpni.view(), model::kpgre, nnt, elem.nelt, 0);
    FArray2<double> jumps(ncmp, std::max(nnt, 1));
    jumps.fill(0.0);
    std::vector<int32_t> listed;
    std::vector<double> values;
    for (int32_t n = 1; n <= nnt; ++n) {
        const int32_t m = kpni(n + 1) - kpni(n);
        values.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(ncmp), 0.0);
        for (int32_t i = 0; i < m; ++i) {
            const int32_t e = kni(kpni(n) + i);
            // The node's first place in the element's connectivity.
            int32_t u = 1;
            while (model::knte(model::kpnte(e) + u - 1) != n) ++u;
            for (int32_t k = 1; k <= ncmp && int64_t(u - 1) * ncmp + k <= c; ++k)
                values[std::size_t(k - 1) * std::size_t(m) + std::size_t(i)] =
                    stresses(int64_t(e - 1) * c + int64_t(u - 1) * ncmp + k);
        }
        bool over = false;
        for (int32_t k = 1; k <= ncmp && m > 0; ++k) {
            double smin = 0, smax = 0;
            extrem(FView<double>(values.data() + std::size_t(k - 1) * std::size_t(m), m), smin, smax, m);
            if (smin == 0.0 && smax == 0.0) continue;
            const double r = smin != 0.0 ? smin : smax;
            if (std::fabs(r) <= 1e-6) continue;
            jumps(k, n) = (smax - smin) / std::fabs(r);
            over = over || jumps(k, n) > tolsau;
        }
        if (over) listed.push_back(n);
    }

    const int32_t lu = esexe.listing_unit;
    if (listed.empty()) {
        fwrite(lu, "(//////,15X,'LES SAUTS DE CONTRAINTES SONT ADMISSIBLES ','SUR L ENSEMBLE DU MAILLAGE')");
        return;
    }
    fwrite(lu, "(//////,20X,'LES SAUTS DE CONTRAINTES NE SONT PAS ADMISSIBLES ','AUX NOEUDS SUIVANTS :',////)");
    FItems nodes;
    for (int32_t n : listed) nodes.push_back(n);
    fwrite_items(lu, "(10(5X,I6))", nodes);
    if (merr != 2) return;
    const bool d3 = ndim == 3;
    fwrite(lu, d3 ? "(/////,10X,'NOEUD',20X,'SAUT DE CONTRAINTES Sxx, Syy, Szz, Sxy, Syz, Sxz')"
                  : "(/////,10X,'NOEUD',20X,'SAUT DE CONTRAINTES Sxx, Syy, Sxy, Szz')");
    for (int32_t n : listed) {
        FItems row{n};
        for (int32_t k = 1; k <= ncmp; ++k) row.push_back(jumps(k, n));
        fwrite_items(lu, d3 ? "(10X,I6,6(5X,E12.5))" : "(10X,I6,4(5X,E12.5))", row);
    }
}

} // namespace voran
