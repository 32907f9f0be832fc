// The merging of two meshes: mesh B appended to mesh A, every node of B
// that the caller names as a node of A taken as that node, every other one
// appended.  The pieces of a remeshing know which node each of their nodes
// is (the contour points carry the nodes they come from), so nothing is
// found again by its place: the two lips of a slit, which lie on each
// other, stay two.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace voran {

void inicom(FView<int32_t> map, int32_t nna, int32_t nnb) {
    for (int32_t k = 1; k <= nnb; ++k)
        if (map(k) < 0 || map(k) > nna)
            stop_with_text(" NOEUD " + std::to_string(k) + " NOMME " + std::to_string(map(k)) + " HORS DE 1.." +
                           std::to_string(nna) + " S.P. INICOM");
}

void col2d(FView<double> vcorb, FView<int32_t> kpnteb, FView<int32_t> knteb, FView<std::string> ktypeb,
           FView<int32_t> kpgreb, FView<double> vcora, FView<int32_t> kpntea, FView<int32_t> kntea,
           FView<std::string> ktypea, FView<int32_t> kpgrea, FView<int32_t> map, int32_t nnb, int32_t neb,
           int32_t &nna, int32_t &nea, int32_t &ngroups, int32_t ndim, int32_t &code) {
    inicom(map, nna, nnb);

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
