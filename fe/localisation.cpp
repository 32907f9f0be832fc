/*
 * Gathers an element's data from the global arrays: equation numbers, values, coordinates and
 * nodal frames. The routines that walk an element's slots skip zero nodes, so a node's position
 * counts the nodes kept. The table of caloce drives dlelem through the sign of its entries. The
 * two wrappers cacoreold and dlelemold keep their counts in the shared record rgdt.
 */
#include "fe/localisation.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"

namespace voran {

void caloce(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<int32_t> &kdlnc,
            const FArray<int32_t> &kneq, FView<int32_t> loce, int32_t &iprescribed, std::string_view type,
            int32_t ndln, int32_t &nnel, int32_t &ndle) {
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    if (ierr == 1) errtyp("CALOCE", type, 1, 1);
    nnel = 0;
    ndle = 0;
    iprescribed = 0;
    int32_t nd = jddl(type);
    // A type for which jddl gives 0 takes its number of degrees of freedom per node from ndln.
    const bool relation = nd == 0;
    if (relation) nd = ndln;
    for (int32_t k = kpnte(e); k <= kpnte(e + 1) - 1; ++k) {
        const int32_t n = knte(k);
        if (n == 0) continue;
        ++nnel;
        // Past the node's own degrees of freedom (a relation element's
        // NDLN prefixes on a node of fewer) there is no equation: the next
        // node's would be coupled, and the last node's read past kneq.
        const int32_t own = relation && n + 1 <= kdlnc.upper() ? kdlnc(n + 1) - kdlnc(n) : nd;
        for (int32_t j = 1; j <= nd; ++j) {
            // With offsets 10 and 13 for this node and the next, and ndln 6, a relation element
            // reads kneq(11) to kneq(13) and stores three zeros, so each node still fills nd
            // places.
            const int32_t q = j <= own ? kneq(kdlnc(n) + j) : 0;
            if (q < 0) iprescribed = 1;
            loce(++ndle) = q;
        }
    }
}

void dlelem(FView<int32_t> loce, FView<double> global, FView<double> prescribed, FView<double> values, int32_t ndle) {
    for (int32_t i = 1; i <= ndle; ++i) {
        const int32_t q = loce(i);
        // Entries 5, -2 and 0 give global(5), prescribed(2) and 0.
        values(i) = q > 0 ? global(q) : q < 0 ? prescribed(-q) : 0.0;
    }
}

void cacore(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<double> &vcorg,
            FView<double> coords, int32_t ndim, int32_t &nnel) {
    nnel = 0;
    int64_t out = 0;
    for (int32_t k = kpnte(e); k <= kpnte(e + 1) - 1; ++k) {
        const int32_t n = knte(k);
        if (n == 0) continue;
        ++nnel;
        for (int32_t i = 1; i <= ndim; ++i) coords(++out) = vcorg(int64_t(n - 1) * ndim + i);
    }
}

void cacrep(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<int32_t> &krepn,
            const FArray<double> &vrepv, int32_t nrep, int32_t ndim, int32_t &nrepe, FView<int32_t> positions,
            FView<double> angles) {
    nrepe = 0;
    if (nrep == 0) return;
    int32_t p = 0;
    for (int32_t k = kpnte(e); k <= kpnte(e + 1) - 1; ++k) {
        const int32_t n = knte(k);
        if (n == 0) continue;
        // p counts kept nodes, not slots: in slots 7, 0, 9 node 9 has position 2, matching the
        // order in caloce and cacore.
        ++p;
        // Every entry of the frame list that names the node gives a frame.
        for (int32_t j = 1; j <= nrep; ++j) {
            if (krepn(j) != n) continue;
            ++nrepe;
            positions(nrepe) = p;
            if (ndim == 3) {
                angles(2 * nrepe - 1) = vrepv(2 * j - 1);
                angles(2 * nrepe) = vrepv(2 * j);
            } else {
                angles(nrepe) = vrepv(j);
            }
        }
    }
}

void cacoreold(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<double> &vcorg,
               FView<double> coords) {
    rgdt.nnel = 0;
    cacore(knte, kpnte, e, vcorg, coords, codl.ndim, rgdt.nnel);
}

// rgdt.ndle must already hold the length of loce.
void dlelemold(FView<int32_t> loce, FView<double> global, FView<double> prescribed, FView<double> values) {
    dlelem(loce, global, prescribed, values, rgdt.ndle);
}

// Unlike caloce, this lists global degree-of-freedom numbers, not equations, so prescribed ones
// are not marked. A type for which jddl gives 0 leaves the table empty and ndle at 0.
void caloch(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t ie, const FArray<int32_t> &kdlnc,
            FView<int32_t> kloce, std::string_view type, int32_t &ndle) {
    ndle = 0;
    const int32_t a = jddl(type);
    for (int32_t s = kpnte(ie); s <= kpnte(ie + 1) - 1; ++s) {
        const int32_t n = knte(s);
        if (n == 0) continue;
        for (int32_t k = 1; k <= a; ++k) kloce(ndle + k) = kdlnc(n) + k;
        ndle += a;
    }
}

} // namespace voran
