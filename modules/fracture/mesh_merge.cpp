// The merging of two meshes by their coincident nodes: mesh B appended to
// mesh A, every node of B that lies on a node of A taken as that node.  The
// tolerance stays below a hundredth of the smallest lip opening, so the two
// lips of a crack are never joined.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace voran {

void minmax(FView<double> vcor, int32_t n, double &xmin, double &xmax, double &ymin, double &ymax) {
    xmin = ymin = 1e30;
    xmax = ymax = -1e30;
    for (int32_t k = 1; k <= n; ++k) {
        xmin = std::min(xmin, vcor(2 * k - 1));
        xmax = std::max(xmax, vcor(2 * k - 1));
        ymin = std::min(ymin, vcor(2 * k));
        ymax = std::max(ymax, vcor(2 * k));
    }
}

// The nodes of A sorted by x; each node of B looks only at the band of A
// within tolm of its x, and keeps the highest-numbered node that matches in
// every coordinate: the same node as a scan of all of A, in n log n.
void inicom(FView<double> vcora, FView<double> vcorb, FView<int32_t> map, double tolm, int32_t nna, int32_t nnb,
            int32_t ndim) {
    auto xa = [&](int32_t n) { return vcora(int64_t{ndim} * (n - 1) + 1); };
    std::vector<int32_t> order(static_cast<std::size_t>(std::max(nna, 0)));
    std::iota(order.begin(), order.end(), 1);
    std::sort(order.begin(), order.end(), [&](int32_t p, int32_t q) { return xa(p) < xa(q) || (xa(p) == xa(q) && p < q); });
    for (int32_t k = 1; k <= nnb; ++k) {
        const double xb = vcorb(int64_t{ndim} * (k - 1) + 1);
        auto it = std::lower_bound(order.begin(), order.end(), xb - tolm,
                                   [&](int32_t n, double x) { return xa(n) < x; });
        int32_t found = 0;
        for (; it != order.end() && xa(*it) <= xb + tolm; ++it) {
            const int32_t n = *it;
            if (n <= found) continue;
            bool near = std::abs(xb - xa(n)) <= tolm;
            for (int32_t c = 2; c <= std::min(ndim, 3) && near; ++c)
                near = std::abs(vcorb(int64_t{ndim} * (k - 1) + c) - vcora(int64_t{ndim} * (n - 1) + c)) <= tolm;
            if (near) found = n;
        }
        map(k) = found;
    }
}

void col2d(FView<double> vcorb, FView<int32_t> kpnteb, FView<int32_t> knteb, FView<std::string> ktypeb,
           FView<int32_t> kpgreb, FView<double> vcora, FView<int32_t> kpntea, FView<int32_t> kntea,
           FView<std::string> ktypea, FView<int32_t> kpgrea, FView<int32_t> map, int32_t nnb, int32_t neb,
           int32_t &nna, int32_t &nea, int32_t &ngroups, int32_t ndim, int32_t &code) {
    double gmin = 1e35;
    for (int32_t i = 1; i <= fonfis.nfon; ++i) gmin = std::min(gmin, capf.opening(i));
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    minmax(vcora, nna, xmin, xmax, ymin, ymax);
    const double tolm = std::min(1e-4 * std::max(xmax - xmin, ymax - ymin), gmin / 100.0);
    inicom(vcora, vcorb, map, tolm, nna, nnb, ndim);

    for (int32_t k = 1; k <= nnb; ++k) {
        if (map(k) != 0) continue;
        if (nna + 1 > limtab.nnm) stop_with_text(" DEPASSEMENT NNT > NNM S.P. COL2D");
        ++nna;
        for (int32_t c = 1; c <= ndim; ++c)
            vcora(int64_t{ndim} * (nna - 1) + c) = vcorb(int64_t{ndim} * (k - 1) + c);
        map(k) = nna;
    }

    if (nea + neb > limtab.nelm) stop_with_text(" DEPASSEMENT NELT > NELM S.P. COL2D ");
    const int32_t end = kpntea(nea + 1) - 1;
    for (int32_t p = 1; p < kpnteb(neb + 1); ++p) kntea(end + p) = map(knteb(p));
    for (int32_t j = 1; j <= neb + 1; ++j) kpntea(nea + j) = end + kpnteb(j);
    for (int32_t j = 1; j <= neb; ++j) {
        kpgrea(nea + j) = kpgreb(j);
        ktypea(nea + j) = ktypeb(j);
    }
    nea += neb;
    FArray<int32_t> work(std::max(nea, 1));
    calngr(kpgrea, work.view(), nea, ngroups);
    code = 0;
}

} // namespace voran
