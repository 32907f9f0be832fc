// The remeshing around the crack tips that moved.  About each tip the mesh
// has three layers: the rosette (eight quarter-point RBT6 in two rings of
// MBQ8), a transition zone of MBT6 and the rest, never touched.  For every
// crack that moved, exrema builds a new rosette at the new tip, selects the
// transition triangles about the old and the new rosette, closes their kept
// boundary with the new lips and the new rosette's outer arc, fills that
// contour with new triangles (in a frame where the crack runs along +y, so
// that the seeding lines cross it), and merges rosette, triangles and the
// kept part of the mesh by the nodes they share, each contour point
// carrying the node it comes from (so that the two lips of a slit, which
// lie on each other, stay apart).  prerem prepares the crack state before,
// posrem commits it after the renumbering.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;

// NSTAT(I,k) of the crack-state words.
int32_t nstat_of(int32_t i, int32_t k) { return nstat.word(11 * (k - 1) + i); }

// The lip reference node k (1 or 2) of crack i; 0 when the data gave none.
int32_t &reference_node(int32_t i, int32_t k) { return cntfis.reference(2211 + 2 * (i - 1) + k); }

double distance(FView<double> vcorg, int32_t a, int32_t b) {
    return std::hypot(vcorg(2 * int64_t{a} - 1) - vcorg(2 * int64_t{b} - 1), vcorg(2 * int64_t{a}) - vcorg(2 * int64_t{b}));
}

// The direction in which tip i moved, measured from its displacement d
// against the old direction A0 and the point straight ahead of the old
// rosette.  A tip that did not move keeps its direction (its displacement
// gives no direction: 0/0).
double measured_direction(int32_t i) {
    const double a0 = capf.angle(i), c0 = std::cos(a0 * kPi / 180.0), s0 = std::sin(a0 * kPi / 180.0);
    const double dx = cnpf.xypf(i, 1) - capf.xypf(i, 1), dy = cnpf.xypf(i, 2) - capf.xypf(i, 2);
    const double moved = std::hypot(dx, dy);
    if (moved == 0.0) return a0;
    const double px = capf.point(i, 5, 1) - capf.xypf(i, 1), py = capf.point(i, 5, 2) - capf.xypf(i, 2);
    const double k = std::fabs((px * dx + py * dy) / (moved * capf.length(i)));
    double alpha = std::acos(std::min(k, 1.0));
    const double u = c0 * dx + s0 * dy, v = c0 * dy - s0 * dx;
    if (u >= 0.0 && v < 0.0) {
        alpha = -alpha;
    } else if (u <= 0.0) {
        if (v > 0.0) alpha = kPi - alpha;
        else if (v < 0.0) alpha = alpha - kPi;
    }
    return a0 + alpha * 180.0 / kPi;
}

template <class T> void copy_values(FView<T> from, FView<T> to, int64_t n) {
    for (int64_t k = 1; k <= n; ++k) to(k) = from(k);
}

// The text of a failed triangulation.
[[noreturn]] void triangulation_failed(int32_t ierr) {
    if (ierr == 1) stop_with_text("SEMIS  GEOMETRIE TROP SINGULIERE    ");
    if (ierr == 2) stop_with_text("SEMIS  DEPASSEMENT DE LA TAILLE MAX ");
    stop_with_text("TRIANG DEPASSEMENT DE LA TAILLE MAX ");
}

// The remeshing of crack i on the current mesh.
void remesh_crack(int32_t i, const RemeshMeshes &m, const RemeshWork &w) {
    const int32_t nnm = limtab.nnm, nelm = limtab.nelm;
    const RemeshMesh &local = m.local, &scratch = m.scratch, &current = m.current;

    // The new rosette's outer points, geometry only.
    {
        FArray<double> xycr(18);
        int32_t nn = 0, ne = 0;
        fistri(local.vcorg, local.knte, local.kpnte, local.ktype, local.kpgre, xycr.view(), nn, ne, i, 0);
        for (int32_t p = 1; p <= 9; ++p)
            for (int32_t c = 1; c <= 2; ++c) cnpf.point(i, p, c) = xycr(2 * (p - 1) + c);
    }
    if (nstat_of(i, 6) != nstat_of(i, 7)) stop_with_text("INTERFACE");

    // In the frame of the new direction turned by -90 degrees about the old
    // tip, the crack runs along +y.
    const double theta = (cnpf.angle(i) - 90.0) * kDegree, c = std::cos(theta), s = std::sin(theta);
    const double x0 = capf.xypf(i, 1), y0 = capf.xypf(i, 2);

    // The node of the current mesh that each contour point is (0: a point
    // of its own).
    const int64_t room = csta.value / 2;
    std::vector<int32_t> contour_nodes(static_cast<std::size_t>(std::max<int64_t>(room, 1)));
    int32_t nsel = 0, ncont = 0, npts = 0, npti = 0, ntri = 0, ierr = 0;
    for (int32_t attempt = 1; attempt <= 2; ++attempt) {
        const double fmarg = attempt == 1 ? 1.0 : 1e35;
        casele(current.vcorg, current.kpnte, current.knte, current.kpgre, current.ktype, w.kliai, w.kpni, w.kni,
               w.list2, w.list1, nsel, ncont, i, fmarg);
        for (int64_t k = 1; k <= csta.value; ++k) w.vcsta(k) = 0.0;
        cpfrt(current.vcorg, w.vcsta, w.list2, i, ncont, FView<int32_t>(contour_nodes.data(), room));
        for (int32_t k = 1; k <= ncont; ++k) {
            const double x = w.vcsta(2 * int64_t{k} - 1) - x0, y = w.vcsta(2 * int64_t{k}) - y0;
            scratch.vcorg(2 * int64_t{k} - 1) = c * x + s * y;
            scratch.vcorg(2 * int64_t{k}) = c * y - s * x;
        }
        for (int32_t k = 1; k <= ncont; ++k) {
            w.list2(2 * int64_t{k} - 1) = k;
            w.list2(2 * int64_t{k}) = k == ncont ? 1 : k + 1;
        }
        npts = ncont;
        for (int64_t k = 1; k <= 6 * int64_t{nelm}; ++k) scratch.knte(k) = 0;
        npti = ntri = 0;
        saihun(npts, ncont, w.list2, scratch.vcorg, 6, nnm, nelm, 2, w.list3, npti, ntri, scratch.knte, ierr, 6,
               scratch.ktype);
        if (remesh_trial.failing_attempts >= attempt) ierr = remesh_trial.code;
        if (ierr == 0) break;
    }
    if (ierr != 0) triangulation_failed(ierr);

    // The new triangles, back in the global frame.
    const int32_t nns = npts + npti;
    for (int32_t t = 1; t <= ntri + 1; ++t) scratch.kpnte(t) = 6 * (t - 1) + 1;
    for (int32_t t = 1; t <= ntri; ++t) scratch.kpgre(t) = nstat_of(i, 6);
    for (int32_t k = 1; k <= nns; ++k) {
        const double x = scratch.vcorg(2 * int64_t{k} - 1), y = scratch.vcorg(2 * int64_t{k});
        scratch.vcorg(2 * int64_t{k} - 1) = c * x - s * y + x0;
        scratch.vcorg(2 * int64_t{k}) = s * x + c * y + y0;
    }

    // What each node of the new triangles is: contour points 1 to 9 and the
    // mid-side nodes of the contour between them are the new rosette's
    // outer nodes; the other contour points, and the mid-side nodes of
    // contour segments between two of them, are nodes of the current mesh
    // (the mid-side node of that edge in the triangle removed there), or
    // nodes of their own.
    std::vector<int32_t> of_rosette(static_cast<std::size_t>(nns) + 1, 0), of_current(of_rosette);
    {
        constexpr int32_t kOuter[9] = {5, 4, 9, 3, 8, 2, 7, 1, 6}, kOuterMid[8] = {79, 78, 77, 76, 75, 74, 73, 72};
        for (int32_t k = 1; k <= 9; ++k) of_rosette[static_cast<std::size_t>(k)] = kOuter[k - 1];
        for (int32_t k = 10; k <= npts; ++k)
            of_current[static_cast<std::size_t>(k)] = contour_nodes[static_cast<std::size_t>(k - 1)];
        std::map<std::pair<int32_t, int32_t>, int32_t> removed_mid;
        for (int32_t k = 1; k <= nsel; ++k) {
            const int32_t e = w.list1(k), p = current.kpnte(e);
            if (current.kpnte(e + 1) - p != 6) continue;
            for (int32_t side = 0; side < 3; ++side)
                removed_mid[std::minmax(current.knte(p + side), current.knte(p + (side + 1) % 3))] =
                    current.knte(p + 3 + side);
        }
        for (int32_t t = 1; t <= ntri; ++t)
            for (int32_t side = 1; side <= 3; ++side) {
                const int32_t a = scratch.knte(6 * (t - 1) + side), b = scratch.knte(6 * (t - 1) + side % 3 + 1);
                if (a > npts || b != a % npts + 1) continue; // not a contour segment
                const auto mid = static_cast<std::size_t>(scratch.knte(6 * (t - 1) + 3 + side));
                if (a <= 8) of_rosette[mid] = kOuterMid[a - 1];
                const int32_t na = of_current[static_cast<std::size_t>(a)], nb = of_current[static_cast<std::size_t>(b)];
                if (na == 0 || nb == 0) continue;
                const auto it = removed_mid.find(std::minmax(na, nb));
                if (it != removed_mid.end()) of_current[mid] = it->second;
            }
    }

    // The whole new rosette, then the new triangles merged into it.
    FArray<double> xycr(18);
    int32_t nnl = 0, nel = 0, ngroups = 0, code = 0;
    fistri(local.vcorg, local.knte, local.kpnte, local.ktype, local.kpgre, xycr.view(), nnl, nel, i, 1);
    for (int32_t k = 1; k <= nns; ++k) w.list3(k) = of_rosette[static_cast<std::size_t>(k)];
    col2d(scratch.vcorg, scratch.kpnte, scratch.knte, scratch.ktype, scratch.kpgre, local.vcorg, local.kpnte,
          local.knte, local.ktype, local.kpgre, w.list3, nns, ntri, nnl, nel, ngroups, 2, code);
    std::vector<int32_t> local_of_current(static_cast<std::size_t>(nnl) + 1, 0);
    for (int32_t k = 1; k <= nns; ++k)
        if (of_rosette[static_cast<std::size_t>(k)] == 0)
            local_of_current[static_cast<std::size_t>(w.list3(k))] = of_current[static_cast<std::size_t>(k)];

    // The kept part: every element but the selected triangles and the old
    // rosette, extracted into the scratch mesh.
    const int32_t nelt = elem.nelt, nnt = codl.nnt;
    for (int32_t e = 1; e <= nelt; ++e) w.list3(e) = 0;
    for (int32_t k = 1; k <= nsel; ++k) w.list3(w.list1(k)) = 1;
    int32_t nkept = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = current.kpgre(e);
        const bool rosette = g == nstat_of(i, 2) || g == nstat_of(i, 3) || g == nstat_of(i, 4) || g == nstat_of(i, 5);
        if (w.list3(e) == 0 && !rosette) w.list2(++nkept) = e;
    }
    int32_t nns_kept = 0, nes_kept = 0;
    msjtab(current.vcorg, current.kpnte, current.knte, current.kpgre, current.ktype, scratch.vcorg, scratch.kpnte,
           scratch.knte, scratch.kpgre, scratch.ktype, w.list2, w.list1, w.list3, nnt, nelt, nns_kept, nes_kept,
           ngroups, 2, nkept);
    // The nodes of the new triangles that are kept nodes (list3: the new
    // number of each old node, 0 for a node not kept).
    for (int32_t j = 1; j <= nnl; ++j) {
        const int32_t n = local_of_current[static_cast<std::size_t>(j)];
        w.list1(j) = n > 0 ? w.list3(n) : 0;
    }
    col2d(local.vcorg, local.kpnte, local.knte, local.ktype, local.kpgre, scratch.vcorg, scratch.kpnte,
          scratch.knte, scratch.ktype, scratch.kpgre, w.list1, nnl, nel, nns_kept, nes_kept, ngroups, 2, code);

    // The scratch mesh becomes the current mesh.
    copy_values(scratch.vcorg, current.vcorg, 2 * int64_t{nns_kept});
    copy_values(scratch.kpnte, current.kpnte, int64_t{nes_kept} + 1);
    copy_values(scratch.knte, current.knte, int64_t{scratch.kpnte(nes_kept + 1)} - 1);
    copy_values(scratch.kpgre, current.kpgre, nes_kept);
    copy_values(scratch.ktype, current.ktype, nes_kept);
    codl.nnt = nns_kept;
    elem.nelt = nes_kept;

    // The cracks found again on it.
    calfon(current.vcorg, current.knte, current.kpnte, current.ktype, current.kpgre);
    for (int32_t j = 1; j <= fonfis.nfon; ++j)
        extmot(current.kpnte, current.knte, current.ktype, current.kpgre, w.kpni, w.kni, w.kliai, w.list1, j,
               w.list2);
}

} // namespace

void prerem(const RemeshMesh &current, FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai,
            FView<int32_t> list1) {
    const int32_t nfon = fonfis.nfon;
    for (int32_t i = 1; i <= nfon; ++i) {
        cnpf.angle(i) = measured_direction(i);
        for (int32_t k = 1; k <= 2; ++k) {
            const int32_t n = reference_node(i, k);
            const bool given = n > 0 && n <= codl.nnt;
            for (int32_t c = 1; c <= 2; ++c) xntfis.xy(c, i, k) = given ? current.vcorg(2 * int64_t{n - 1} + c) : 0.0;
        }
    }
    const bool first = activ.incr() == 1;
    if (!first) {
        calfon(current.vcorg, current.knte, current.kpnte, current.ktype, current.kpgre);
        for (int32_t i = 1; i <= fonfis.nfon; ++i)
            extnoe(current.kpnte, current.knte, current.ktype, current.kpgre, kpni, kni, kliai, list1, i);
    }
    // 0.7 x the longest edge of the transition triangles, and at the first
    // remeshing their shortest edge.
    for (int32_t i = 1; i <= fonfis.nfon; ++i) {
        double &longest = epsi.word(i), &shortest = epsi.word(11 + i);
        longest = -1e35;
        if (first) shortest = 1e35;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (current.kpgre(e) != nstat_of(i, 7)) continue;
            const int32_t p = current.kpnte(e);
            const int32_t a = current.knte(p), b = current.knte(p + 1), c = current.knte(p + 2);
            for (const double d : {distance(current.vcorg, a, b), distance(current.vcorg, b, c),
                                   distance(current.vcorg, c, a)}) {
                longest = std::max(longest, d);
                if (first) shortest = std::min(shortest, d);
            }
        }
        longest *= 0.7;
    }
}

void exrema(const RemeshMeshes &meshes, const RemeshWork &work) {
    const int32_t nfon = fonfis.nfon;
    for (int32_t i = 1; i <= nfon; ++i)
        if (activ.moved(i) == 1) remesh_crack(i, meshes, work);
}

void posrem(const RemeshMesh &current, FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai,
            FView<int32_t> list2) {
    calfon(current.vcorg, current.knte, current.kpnte, current.ktype, current.kpgre);
    const int32_t nnt = codl.nnt;
    for (int32_t i = 1; i <= fonfis.nfon; ++i) {
        extnoe(current.kpnte, current.knte, current.ktype, current.kpgre, kpni, kni, kliai, list2, i);
        for (int32_t c = 1; c <= 2; ++c) capf.xypf(i, c) = cnpf.xypf(i, c);
        capf.length(i) = cnpf.rayr(i);
        capf.angle(i) = cnpf.angle(i);
        for (int32_t p = 1; p <= 9; ++p)
            for (int32_t c = 1; c <= 2; ++c) capf.point(i, p, c) = cnpf.point(i, p, c);
        // The reference nodes at their saved places; the distance is taken
        // relative to the crack's element size, so that the units do not
        // matter.  A reference whose node the remeshing removed is none
        // (0) rather than the old number, which now names another node.
        const double near = 1e-6 * fonfis.hfon(i);
        for (int32_t k = 1; k <= 2; ++k) {
            if (reference_node(i, k) <= 0) continue;
            int32_t found = 0;
            for (int32_t n = 1; n <= nnt; ++n) {
                const double dx = current.vcorg(2 * int64_t{n} - 1) - xntfis.xy(1, i, k);
                const double dy = current.vcorg(2 * int64_t{n}) - xntfis.xy(2, i, k);
                if (std::hypot(dx, dy) <= near) found = n;
            }
            reference_node(i, k) = found;
        }
    }
}

} // namespace voran
