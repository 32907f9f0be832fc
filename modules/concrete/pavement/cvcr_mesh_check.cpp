// The mesh check of module CVCR: verifm and the routines of vemacv.
#include "modules/concrete/pavement/cvcr_mesh_check.hpp"

#include "fe/sorting_random.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>

namespace voran {
namespace {

// An absolute distance in the units of the coordinates, not scaled to the size of the mesh.
// Centroids closer than this count as being at the same x, in the same layer or on the same line.
constexpr double kTolerance = 1e-6;

// Three values are kept per element in 2D as well, where calgrv puts y in the third and zero in
// the second. The third is thus the layer coordinate in both cases.
double centroid(FView<double> vcg, int32_t e, int32_t k) { return vcg(3 * int64_t{e - 1} + k); }

// Types whose centroid and orientation are checked.
bool checked_type(const std::string &type) {
    // The blank after MBQ8 is part of the comparison, so a longer name that starts with MBQ8 does
    // not match.
    const std::string head = sub(type, 1, 5);
    return head == "MBQ8 " || head == "MTH20";
}

// The title of a vocabulary key from column 2 on the screen and the listing.
void screen_and_listing(std::string_view key) {
    aftitr(key, 2, -1, " ");
    aftitr(key, 2, 1, " ");
}

// The numbered message of an unsuitable mesh.
[[noreturn]] void unsuitable_mesh() { msgerr("VEMACV", 431, 1, 9999); }

// Node coordinates of node n (NDIM reals).
double coordinate(const FArray<double> &vcorg, int32_t n, int32_t i, int32_t ndim) {
    return vcorg(int64_t{n - 1} * ndim + i);
}

} // namespace

// The geometry is examined only if some group has a visco-elastic law. The line length found by
// vemacv then prevails over the one in the data. A mesh that vemacv rejects does not come back
// here.
void verifm(const FArray<double> &vcorg, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, const FArray<int32_t> & /*kpgre*/, FView<double> vcg,
            const FArray<int32_t> &kprop, const FArray<double> & /*vprop*/, FView<int32_t> kwork,
            FView<int32_t> ksort, FView<float> vx, int32_t nlign, int32_t &nlign_out) {
    bool viscoelastic = false;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t imod = kprop(int64_t{g - 1} * elem.ncg + 1);
        if (imod >= 102 && imod <= 104) viscoelastic = true;
    }
    if (!viscoelastic) {
        // Without visco-elastic groups each element becomes a line of its own, and vcg and the
        // work arrays stay unfilled.
        nlign_out = 1;
        wlig("e", " **** Absence de modele visco-elastique ****");
        wlig("e", " **** ---> on ne teste pas la geometrie ****");
        return;
    }

    int32_t nl = 0;
    vemacv(vcorg, kpnte, knte, ktype, vcg, kwork, ksort, vx, nl);
    // When data and geometry agree nlign_out is not written, so the caller must have given it a
    // value beforehand.
    if (nl == nlign) return;

    fwrite(0, "(1X,83('*'))");
    aftitr("CVCRVRMSG6", 2, -1, " ");
    fwrite(0, "()");
    lwrite(0, std::string("     NLIGN (data) = "), nlign);
    lwrite(0, std::string("     NLIGN (geom) = "), nl);
    lwrite(0, std::string(" --> NLIGN = "), nl);
    fwrite(0, "(1X,83('*'))");
    fwrite(0, "()");

    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "()");
    fwrite(lu, "(10X,83('*'))");
    aftitr("CVCRVRMSG6", 11, 1, " ");
    fwrite(lu, "()");
    lwrite(lu, std::string("                     NLIGN (data) = "), nlign);
    lwrite(lu, std::string("                     NLIGN (geom) = "), nl);
    lwrite(lu, std::string("                 --> NLIGN = "), nl);
    fwrite(lu, "(10X,83('*'))");
    fwrite(lu, "()");
    nlign_out = nl;
}

// Takes the elements with the smallest x as line starts, walks them layer by layer in z and then
// in y, and gathers the line through each. The elements must turn out to be numbered along x
// first, then by y, then by z, with lines of equal length. nl is set only if all checks pass.
void vemacv(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
            const FArray<std::string> &ktype, FView<double> vcg, FView<int32_t> kwork, FView<int32_t> ksort,
            FView<float> vx, int32_t &nl) {
    const int32_t nelt = elem.nelt;
    const int32_t ndim = codl.ndim;
    // kwork: first column, current layer, current line, order numbers.
    FView<int32_t> first = kwork.at(1);
    // kwork is cut into four columns of nelt values, so it must hold at least 4 nelt; ksort
    // likewise needs 4 (nelt + 1).
    FView<int32_t> layer = kwork.at(int64_t{nelt} + 1);
    FView<int32_t> line = kwork.at(2 * int64_t{nelt} + 1);
    FView<int32_t> order = kwork.at(3 * int64_t{nelt} + 1);
    // ksort: the ranks and the three work vectors of tricrs.
    const int64_t stride = int64_t{nelt} + 1;
    FView<int32_t> rank = ksort.at(1);
    FView<int32_t> w1 = ksort.at(stride + 1);
    FView<int32_t> w2 = ksort.at(2 * stride + 1);
    FView<int32_t> w3 = ksort.at(3 * stride + 1);

    int32_t type_count = 0, type_flag = 0;
    vertyp(ktype, nelt, ndim, type_count, type_flag);
    // The centroids must be ready before elxmin and the CentroidLines object, which both work from
    // vcg.
    calgrv(vcorg, kpnte, knte, ktype, nelt, vcg, ndim);

    int32_t nfirst = 0;
    elxmin(vcg, nelt, first, nfirst);
    // An element that no line reaches keeps 0, which can never equal its number, so it shows up as
    // a numbering fault.
    for (int32_t e = 1; e <= nelt; ++e) order(e) = 0;

    // Layers come in order of increasing z: with the first column sorted by
    // z, each layer is the run of entries within the tolerance of the first
    // one left, which elzmin takes in list order once the run is put back in
    // element order.  Lines come from one ordering of all the centroids.
    FArray<int32_t> byz(std::max(nfirst, 1));
    // A copy is sorted, and elzmin then zeroes entries of that copy, so the list in kwork stays
    // whole.
    for (int32_t i = 1; i <= nfirst; ++i) byz(i) = first(i);
    auto zof = [&](int32_t e) { return centroid(vcg, e, 3); };
    std::sort(byz.data(), byz.data() + nfirst, [&](int32_t a, int32_t b) { return zof(a) != zof(b) ? zof(a) < zof(b) : a < b; });
    const CentroidLines lines(vcg, nelt);

    int32_t taken = 0, nlines = 0, length = 0;
    // Each pass takes at least the entry with the lowest z left, so the loop ends.
    while (taken < nfirst) {
        const int32_t from = taken + 1;
        int32_t to = from;
        while (to < nfirst && std::fabs(zof(byz(to + 1)) - zof(byz(from))) < kTolerance) ++to;
        std::sort(byz.data() + (from - 1), byz.data() + to);
        int32_t nlayer = 0;
        // The run already holds just one layer, so elzmin takes all of it and taken moves to the
        // end of the run.
        elzmin(vcg, byz.at(from), to - from + 1, layer, nlayer);
        taken += nlayer;
        for (int32_t k = 1; k <= nlayer; ++k) {
            int32_t e0 = 0;
            // Each call removes the element with the lowest y from layer, so nlayer calls give the
            // lines of the layer in order of y.
            elymin(vcg, layer, nlayer, e0);
            int32_t count = 0;
            lines.line(e0, vx, line, count);
            ++nlines;
            // The first line sets the length, and a later one that differs stops at once, because
            // the order numbers below assume equal lengths.
            if (nlines > 1 && count != length) {
                screen_and_listing("CVCRVRMSG1");
                unsuitable_mesh();
            }
            length = count;
            tricrs(vx, count, rank, w1, w2, w3);
            // In lines of 5 elements, the element of rank 2 on the third line gets 2 * 5 + 2 = 12.
            for (int32_t i = 1; i <= count; ++i) order(line(i)) = (nlines - 1) * length + rank(i);
        }
    }

    bool numbering_fault = false;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (order(e) != e) {
            numbering_fault = true;
            break;
        }
    }
    // The stop for this fault waits until the count and orientation checks have run, so that their
    // messages are printed too.
    if (numbering_fault) screen_and_listing("CVCRVRMSG2");

    // vertyp lowers type_count when it meets an unsuitable type, so such an element shows up here
    // as a mismatch. The product is formed in 64 bits to avoid overflow.
    const bool count_fault = int64_t{nlines} * length != type_count;
    if (count_fault) screen_and_listing("CVCRVRMSG3");

    int32_t orientation = 0;
    testnu(vcorg, kpnte, knte, ktype, nelt, ndim, orientation);
    if (orientation != 0) {
        screen_and_listing("CVCRVRMSG4");
        unsuitable_mesh();
    }
    if (count_fault || numbering_fault) unsuitable_mesh();
    nl = length;
}

void vertyp(const FArray<std::string> &ktype, int32_t nelt, int32_t ndim, int32_t &count, int32_t &flag) {
    // nelt stands if no type is wrong. If the third element is the first wrong one, count becomes
    // 2 and flag 1.
    count = nelt;
    flag = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string name(trim_right(ktype(e)));
        const std::string family = sub(ktype(e), 1, 2);
        // Only names starting with MB in 2D or MT in 3D are judged; elements of other kinds pass
        // and are counted.
        const bool wrong = (ndim == 2 && family == "MB" && name != "MBQ8") ||
                           (ndim == 3 && family == "MT" && name != "MTH20");
        if (wrong) {
            count = e - 1;
            flag = 1;
            return;
        }
    }
}

void calgrv(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
            const FArray<std::string> &ktype, int32_t nelt, FView<double> vcg, int32_t ndim) {
    for (int32_t e = 1; e <= nelt; ++e) {
        // Elements of other types are passed over and their places in vcg keep whatever the caller
        // left there.
        if (!checked_type(ktype(e))) continue;
        double sum[3] = {0.0, 0.0, 0.0};
        int32_t nodes = 0;
        // The nodes of e run up to the start of the next element, so kpnte needs nelt + 1 entries.
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) {
            const int32_t n = knte(p);
            // Entries that are not positive name no node and must not enter the sum or the
            // divisor.
            if (n <= 0) continue;
            ++nodes;
            for (int32_t i = 1; i <= ndim; ++i) sum[i - 1] += coordinate(vcorg, n, i, ndim);
        }
        if (nodes == 0) continue;
        const int64_t base = 3 * int64_t{e - 1};
        // The plain mean of all listed nodes, which is enough to place elements relative to one
        // another.
        vcg(base + 1) = sum[0] / nodes;
        if (ndim == 3) {
            vcg(base + 2) = sum[1] / nodes;
            vcg(base + 3) = sum[2] / nodes;
        } else {
            vcg(base + 2) = 0.0;
            // In 2D the vertical coordinate y goes to the third place, so that the layer search in
            // z works unchanged.
            vcg(base + 3) = sum[1] / nodes;
        }
    }
}

void elxmin(FView<double> vcg, int32_t nelt, FView<int32_t> list, int32_t &count) {
    count = 0;
    if (nelt <= 0) return;
    // The minimum is settled in a first pass; comparing with a running minimum would let in
    // elements that a later, smaller x rules out.
    double xmin = centroid(vcg, 1, 1);
    for (int32_t e = 2; e <= nelt; ++e) xmin = std::min(xmin, centroid(vcg, e, 1));
    for (int32_t e = 1; e <= nelt; ++e)
        if (std::fabs(centroid(vcg, e, 1) - xmin) < kTolerance) list(++count) = e;
}

void elzmin(FView<double> vcg, FView<int32_t> list, int32_t length, FView<int32_t> layer, int32_t &count) {
    count = 0;
    // Tells whether zmin holds a real value yet; starting from 0 alone would be wrong when all z
    // are positive.
    bool any = false;
    double zmin = 0.0;
    for (int32_t i = 1; i <= length; ++i) {
        if (list(i) == 0) continue;
        const double z = centroid(vcg, list(i), 3);
        if (!any || z < zmin) zmin = z;
        any = true;
    }
    if (!any) return;
    for (int32_t i = 1; i <= length; ++i) {
        if (list(i) == 0) continue;
        if (std::fabs(centroid(vcg, list(i), 3) - zmin) < kTolerance) {
            layer(++count) = list(i);
            // Zero marks an entry as taken, so a further call on the same list finds the next
            // layer. Once all entries are zero the count returned is 0.
            list(i) = 0;
        }
    }
}

void elymin(FView<double> vcg, FView<int32_t> layer, int32_t length, int32_t &element) {
    element = 0;
    int32_t at = 0;
    double ymin = 0.0;
    for (int32_t i = 1; i <= length; ++i) {
        if (layer(i) == 0) continue;
        const double y = centroid(vcg, layer(i), 2);
        // The strict comparison leaves equal y to the entry that comes first in the list.
        if (at == 0 || y < ymin) {
            ymin = y;
            at = i;
        }
    }
    if (at == 0) return;
    element = layer(at);
    // The entry is struck out so that the next call returns the next y; with nothing left, element
    // is 0.
    layer(at) = 0;
}

void calign(FView<double> vcg, FView<float> vx, int32_t nelt, int32_t element, FView<int32_t> line, int32_t &count) {
    count = 0;
    const double y0 = centroid(vcg, element, 2), z0 = centroid(vcg, element, 3);
    for (int32_t e = 1; e <= nelt; ++e) {
        // The two distances are added, so offsets of 0.6e-6 in both y and z already put an element
        // off the line.
        if (std::fabs(centroid(vcg, e, 2) - y0) + std::fabs(centroid(vcg, e, 3) - z0) < kTolerance) {
            line(++count) = e;
            // Single precision loses small differences at large x: near 100000 neighbouring floats
            // are about 0.008 apart, and closer centroids may get the same value.
            vx(count) = static_cast<float>(centroid(vcg, e, 1));
        }
    }
}

// Sorts the centroids once so that line() looks through a single group instead of the whole mesh.
// Elements are grouped by z, then by y within each z group. Two elements on the same line by the
// distance test always share a group.
CentroidLines::CentroidLines(FView<double> vcg, int32_t nelt)
    : vcg_(vcg), members_(std::max(nelt, 1)), start_(std::max(nelt, 1) + 1), group_(std::max(nelt, 1)) {
    if (nelt <= 0) {
        // Even an empty mesh gets a first group, with equal start and end, so it holds no members.
        start_(1) = 1;
        start_(2) = 1;
        return;
    }
    int32_t *m = members_.data();
    for (int32_t e = 1; e <= nelt; ++e) m[e - 1] = e;
    auto y = [&](int32_t e) { return centroid(vcg, e, 2); };
    auto z = [&](int32_t e) { return centroid(vcg, e, 3); };

    // Groups of z: a new one where sorted values jump by more than the
    // tolerance.
    std::sort(m, m + nelt, [&](int32_t a, int32_t b) { return z(a) != z(b) ? z(a) < z(b) : a < b; });
    // Grouping goes by the gap to the neighbour, so values can chain: 0, 0.8e-6 and 1.6e-6 form
    // one group though its ends are further apart than the tolerance. line() therefore tests the
    // distance again.
    int32_t g = 1;
    group_(m[0]) = g;
    for (int32_t k = 1; k < nelt; ++k) {
        if (z(m[k]) - z(m[k - 1]) > kTolerance) ++g;
        group_(m[k]) = g;
    }
    // Groups of y inside each group of z.
    std::sort(m, m + nelt, [&](int32_t a, int32_t b) {
        if (group_(a) != group_(b)) return group_(a) < group_(b);
        return y(a) != y(b) ? y(a) < y(b) : a < b;
    });
    // group_ is overwritten with the final numbers as the loop advances, so the z group of the
    // previous member has to be remembered apart.
    int32_t zgroup = group_(m[0]);
    g = 1;
    group_(m[0]) = g;
    for (int32_t k = 1; k < nelt; ++k) {
        // Must be read before group_(m[k]) receives its new number below.
        const int32_t zk = group_(m[k]);
        if (zk != zgroup || y(m[k]) - y(m[k - 1]) > kTolerance) ++g;
        zgroup = zk;
        group_(m[k]) = g;
    }
    // Each line in increasing element number, as the scan finds it.
    std::sort(m, m + nelt, [&](int32_t a, int32_t b) { return group_(a) != group_(b) ? group_(a) < group_(b) : a < b; });
    start_.fill(nelt + 1);
    // Going downwards, the last write for a group is its lowest position, which is its start.
    for (int32_t k = nelt; k >= 1; --k) start_(group_(m[k - 1])) = k;
    // Groups are numbered 1..g without gaps; start_(g + 1) = nelt + 1.
}

void CentroidLines::line(int32_t element, FView<float> vx, FView<int32_t> list, int32_t &count) const {
    count = 0;
    const double y0 = centroid(vcg_, element, 2), z0 = centroid(vcg_, element, 3);
    const int32_t g = group_(element);
    for (int32_t k = start_(g); k < start_(g + 1); ++k) {
        const int32_t e = members_(k);
        // The scan's own test, so that a group never holds more than the line.
        if (std::fabs(centroid(vcg_, e, 2) - y0) + std::fabs(centroid(vcg_, e, 3) - z0) < kTolerance) {
            list(++count) = e;
            vx(count) = static_cast<float>(centroid(vcg_, e, 1));
        }
    }
}

void testnu(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
            const FArray<std::string> &ktype, int32_t nelt, int32_t ndim, int32_t &flag) {
    // The flag becomes 1 if any checked element has its first edge off +x, or its second direction
    // off +y in 2D or +z in 3D.
    flag = 0;
    FArray<double> v(3), axis(3);
    auto along = [&](int32_t from, int32_t to, int32_t direction) {
        for (int32_t i = 1; i <= ndim; ++i)
            v(i) = coordinate(vcorg, to, i, ndim) - coordinate(vcorg, from, i, ndim);
        // A zero-length edge stops the run in vnorm before any direction is compared.
        vnorm(v.view(), ndim);
        for (int32_t i = 1; i <= ndim; ++i) axis(i) = i == direction ? 1.0 : 0.0;
        double s = 0.0;
        prosca(ndim, v.view(), axis.view(), s);
        // The dot product of unit vectors is 1 only for the same sense, so an edge pointing
        // backwards fails too. The bound allows an angle of about 1.4e-5 radian.
        return std::fabs(s - 1.0) <= 1e-10;
    };
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!checked_type(ktype(e))) continue;
        const int32_t p = kpnte(e);
        const int32_t n1 = knte(p), n2 = knte(p + 1);
        bool aligned = along(n1, n2, 1);
        if (ndim == 2) {
            // along stands before the && so that it is called even if the first edge has failed,
            // and a zero length is still caught.
            aligned = along(n2, knte(p + 2), 2) && aligned;
        } else {
            aligned = along(n1, knte(p + 4), 3) && aligned;
        }
        if (!aligned) flag = 1;
    }
}

void vnorm(FView<double> v, int32_t n) {
    double s = 0.0;
    prosca(n, v, v, s);
    // s is the squared length, so the bound refuses vectors shorter than about 1e-5, not 1e-10.
    if (s <= static_cast<double>(1.0e-10f)) stop_at_once({"Longueur nulle dans VNORM"});
    const double norm = std::sqrt(s);
    for (int32_t i = 1; i <= n; ++i) v(i) /= norm;
}

void prosca(int32_t n, FView<double> a, FView<double> b, double &s) {
    // The sum starts afresh on each call, and n below 1 gives 0.
    s = 0.0;
    for (int32_t i = 1; i <= n; ++i) s += a(i) * b(i);
}

} // namespace voran
