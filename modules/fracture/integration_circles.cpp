// Circular integration contours of the Rice integral around a crack tip.
// The circles of a tip have the radii R1, R1 + DR, ..., kept clear of the
// other tips; a circle becomes the polygon that starts where it crosses
// the first lip (the boundary chain that leaves the tip), turns around the
// tip counter-clockwise in the crack frame and ends where it crosses the
// second lip.  The lips are found by walking the ordered boundary pairs
// (first node, second node) away from the tip.
#include "modules/fracture/fracture.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

double node_x(FView<double> vcorg, int32_t n) { return vcorg(2 * int64_t{n} - 1); }
double node_y(FView<double> vcorg, int32_t n) { return vcorg(2 * int64_t{n}); }

} // namespace

void boundary_pairs(FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, FView<int32_t> kpgre,
                    FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> kliai, int32_t &npair) {
    int32_t nl = 0;
    cliais(knte, kpnte, ktype, kpgre, kni, kpni, kliai, codl.nnt, elem.nelt, nl, elem.ngrpe, 1);
    // Pair k takes at most words 4k - 3 to 4k: it never overwrites a link
    // record not yet read (record r starts at word 5r - 4).
    npair = 0;
    for (int32_t r = 1; r <= nl; ++r) {
        const int64_t base = int64_t{5} * (r - 1);
        if (kliai(base + 5) != 2) continue;
        const int32_t a = kliai(base + 1), b = kliai(base + 2), m = kliai(base + 3);
        auto put = [&](int32_t p, int32_t q) {
            ++npair;
            kliai(2 * int64_t{npair} - 1) = p;
            kliai(2 * int64_t{npair}) = q;
        };
        if (m == 0) {
            put(a, b);
        } else {
            put(a, m);
            put(m, b);
        }
    }
    orliai(kliai, npair);
}

void vcont(FView<double> vcorg, int32_t i, int32_t &ncir, double &r1, double dr) {
    const int32_t t = fonfis.nofon(i);
    const double h = fonfis.hfon(i), tx = node_x(vcorg, t), ty = node_y(vcorg, t);
    // The clearance between the disc of radius h around this tip and those
    // around the others.
    double m = 1e35;
    for (int32_t j = 1; j <= fonfis.nfon; ++j) {
        if (j == i) continue;
        const int32_t tj = fonfis.nofon(j);
        const double d = std::hypot(tx - node_x(vcorg, tj), ty - node_y(vcorg, tj));
        m = std::min(m, d - h - fonfis.hfon(j));
    }
    if (h >= r1) r1 = 1.1 * h;
    if (ncir != 1 && (ncir - 1) * dr + r1 > m + h) ncir = static_cast<int32_t>((m + h - r1) / dr) + 1;
}

void rechex(FView<double> vcorg, FView<int32_t> pairs, double r, double tx, double ty, int32_t npair, int32_t ia,
            int32_t ib, int32_t start, int32_t &inner, int32_t &outer) {
    auto end = [&](int32_t which, int32_t k) { return pairs(2 * int64_t{k - 1} + which); };
    int32_t n = end(ib, start), j = start, steps = 1;
    while (steps < npair - 1) {
        int32_t next = 0;
        for (int32_t k = 1; k <= npair; ++k) {
            if (end(ia, k) == n) {
                next = k;
                break;
            }
        }
        // An open chain: the walk would otherwise read past the boundary.
        if (next == 0)
            stop_with_text("RECHEX : NOEUD " + std::to_string(n) + " SANS ARETE DE BORD SUIVANTE");
        j = next;
        ++steps;
        n = end(ib, j);
        if (std::hypot(node_x(vcorg, n) - tx, node_y(vcorg, n) - ty) >= r) break;
    }
    outer = n;
    inner = end(ia, j);
}

void rechin(FView<double> vcorg, double tx, double ty, double r, int32_t a, int32_t b, double &x, double &y) {
    const double ax = node_x(vcorg, a), ay = node_y(vcorg, a), bx = node_x(vcorg, b), by = node_y(vcorg, b);
    if (std::fabs(std::hypot(ax - tx, ay - ty) - r) / r <= 1e-6) {
        x = ax, y = ay;
        return;
    }
    if (std::fabs(std::hypot(bx - tx, by - ty) - r) / r <= 1e-6) {
        x = bx, y = by;
        return;
    }
    // |A + t (B - A) - T|^2 = R^2
    const double ex = bx - ax, ey = by - ay, fx = ax - tx, fy = ay - ty;
    const double qa = ex * ex + ey * ey, qb = 2.0 * (fx * ex + fy * ey), qc = fx * fx + fy * fy - r * r;
    const double delta = qb * qb - 4.0 * qa * qc;
    if (delta < 0.0 || qa == 0.0) stop_with_text("DELTA < 0 OU A=0 RECHIN ");
    const double t1 = (std::sqrt(delta) - qb) / (2.0 * qa), t2 = (-qb - std::sqrt(delta)) / (2.0 * qa);
    const double p1x = ax + t1 * ex, p1y = ay + t1 * ey, p2x = ax + t2 * ex, p2y = ay + t2 * ey;
    const double p = (p1x - ax) * (p1x - bx);
    bool first = p < 0.0;
    if (p == 0.0) {
        const double q = (p1y - ay) * (p1y - by);
        if (q == 0.0) stop_with_text("ANOMALIE RECHIN");
        first = q < 0.0;
    }
    x = first ? p1x : p2x;
    y = first ? p1y : p2y;
}

void concir(FView<double> points, double &c, double &s, double r, int32_t nseg, int32_t npair, FView<int32_t> pairs,
            FView<double> vcorg, int32_t i) {
    const int32_t t = fonfis.nofon(i);
    const double tx = node_x(vcorg, t), ty = node_y(vcorg, t);
    int32_t i1 = 0, i2 = 0;
    for (int32_t k = 1; k <= npair; ++k) {
        if (pairs(2 * int64_t{k} - 1) == t) i1 = k;
        if (pairs(2 * int64_t{k}) == t) i2 = k;
    }
    // Without an edge leaving and an edge reaching the tip there are no lips
    // to close the circle on.
    if (i1 == 0 || i2 == 0)
        stop_with_text("FISSURE " + std::to_string(i) + " : POINTE " + std::to_string(t) +
                       " ABSENTE DES ARETES DE BORD S.P. CONCIR");
    int32_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    rechex(vcorg, pairs, r, tx, ty, npair, 1, 2, i1, a1, b1);
    rechex(vcorg, pairs, r, tx, ty, npair, 2, 1, i2, a2, b2);
    double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    rechin(vcorg, tx, ty, r, a1, b1, p1x, p1y);
    rechin(vcorg, tx, ty, r, a2, b2, p2x, p2y);

    // From the middle of the outer pair to the middle of the inner pair.
    const double dx = 0.5 * (node_x(vcorg, a1) + node_x(vcorg, a2)) - 0.5 * (node_x(vcorg, b1) + node_x(vcorg, b2));
    const double dy = 0.5 * (node_y(vcorg, a1) + node_y(vcorg, a2)) - 0.5 * (node_y(vcorg, b1) + node_y(vcorg, b2));
    const double d = std::hypot(dx, dy);
    if (d == 0.0) stop_with_text("XR EST NUL CONCIR");
    c = dx / d;
    s = dy / d;

    for (int32_t k = 1; k < nseg; ++k) {
        const double theta = (-180.0 + k * 360.0 / nseg) * kDegree;
        const double lx = r * std::cos(theta), ly = r * std::sin(theta);
        points(2 * int64_t{k} + 1) = tx + c * lx - s * ly;
        points(2 * int64_t{k} + 2) = ty + s * lx + c * ly;
    }
    points(1) = p1x;
    points(2) = p1y;
    const int64_t last = nseg < 0 ? 0 : nseg;
    points(2 * last + 1) = p2x;
    points(2 * last + 2) = p2y;

    if (esexe.mexe > 2) {
        const int32_t unit = esexe.listing_unit;
        fwrite(unit, "(//,1X,'COORDONNEES REPERE GLOBAL  ',/)");
        for (int32_t k = 1; k <= last + 1; ++k)
            fwrite(unit,
                   "(1X,'EXTREMITE N0               ',I3,/,1X,'ABSCISSE     ',E12.4,/,1X,'ORDONNEE     ',E12.4,/)",
                   k, points(2 * int64_t{k} - 1), points(2 * int64_t{k}));
    }
}

} // namespace voran
