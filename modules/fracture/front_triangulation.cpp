// The filling of a closed contour with six-node triangles: interior points
// seeded on horizontal scan lines, an advancing front that closes one front
// segment at a time with the best apex among the front nodes and the free
// points, a smoothing of the seeded points and the mid-side nodes.
#include "modules/fracture/fracture.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace voran {

namespace {

double px(FView<double> xy, int32_t n) { return xy(2 * int64_t{n} - 1); }
double py(FView<double> xy, int32_t n) { return xy(2 * int64_t{n}); }

// Twice the signed area of (p1, p2, p3).
double area2(FView<double> xy, int32_t p1, int32_t p2, int32_t p3) {
    return (px(xy, p2) - px(xy, p1)) * (py(xy, p3) - py(xy, p1)) -
           (px(xy, p3) - px(xy, p1)) * (py(xy, p2) - py(xy, p1));
}

double dist2(FView<double> xy, int32_t p, int32_t q) {
    const double dx = px(xy, q) - px(xy, p), dy = py(xy, q) - py(xy, p);
    return dx * dx + dy * dy;
}

constexpr int32_t kCrossings = 100; // per scan line
constexpr double kPi = 3.14159265358979323846;

} // namespace

void semis(int32_t nseg, FView<int32_t> seg, FView<double> xy, int32_t nnm, int32_t npts, int32_t &npti,
           int32_t &ierr) {
    ierr = 0;
    npti = 0;
    if (nseg <= 0) return;
    double ymin = std::numeric_limits<double>::infinity(), ymax = -ymin, sum = 0.0;
    for (int32_t k = 1; k <= nseg; ++k) {
        const int32_t p1 = seg(2 * k - 1), p2 = seg(2 * k);
        ymin = std::min(ymin, py(xy, p1));
        ymax = std::max(ymax, py(xy, p1));
        sum += std::sqrt(dist2(xy, p1, p2));
    }
    const double delta = ymax - ymin, l = sum / nseg;
    // A contour with a point at no finite place, or of no length, has no
    // interior to seed (a crack grown by fracture parameters that are not
    // numbers): the run stops rather than count its lines.
    if (!(std::isfinite(delta) && std::isfinite(l) && l > 0.0))
        stop_with_text(" ARRET DANS SEMIS CONTOUR SANS LONGUEUR FINIE ");
    // More lines or points than the mesh can hold end at its capacity below.
    const double lines = delta / l - 0.5;
    const int32_t nl = lines < nnm ? static_cast<int32_t>(lines) : nnm + 1;
    std::vector<double> cross;
    for (int32_t j = 1; j <= nl; ++j) {
        const double y = ymin + j * delta / (nl + 1);
        cross.clear();
        for (int32_t k = 1; k <= nseg; ++k) {
            const int32_t p1 = seg(2 * k - 1), p2 = seg(2 * k);
            const double x1 = px(xy, p1), y1 = py(xy, p1), x2 = px(xy, p2), y2 = py(xy, p2);
            const double prod = (y1 - y) * (y2 - y);
            if (!(prod < 0.0 || (prod == 0.0 && (y1 < y || y2 < y)))) continue;
            if (static_cast<int32_t>(cross.size()) == kCrossings)
                stop_with_text(" ARRET DANS SEMIS GEOMETRIE TROP SINGULIERE ");
            cross.push_back(x1 + (y - y1) * (x2 - x1) / (y2 - y1));
        }
        std::sort(cross.begin(), cross.end());
        for (std::size_t s = 0; s + 1 < cross.size(); s += 2) {
            const double xa = cross[s], xb = cross[s + 1];
            const double points = (xb - xa) / l - 0.5;
            const int32_t m = points < nnm ? static_cast<int32_t>(points) : nnm + 1;
            for (int32_t p = 1; p <= m; ++p) {
                const double x = xa + p * (xb - xa) / (m + 1);
                // The nearest segment by the sum of the squared distances to
                // its ends; a later segment wins a tie.  Every segment is
                // looked at, however far the candidate is from all of them.
                double best = std::numeric_limits<double>::infinity();
                int32_t near = 0;
                for (int32_t k = 1; k <= nseg; ++k) {
                    const int32_t p1 = seg(2 * k - 1), p2 = seg(2 * k);
                    const double d1x = px(xy, p1) - x, d1y = py(xy, p1) - y, d2x = px(xy, p2) - x,
                                 d2y = py(xy, p2) - y;
                    const double ds = d1x * d1x + d1y * d1y + d2x * d2x + d2y * d2y;
                    if (ds <= best) {
                        best = ds;
                        near = k;
                    }
                }
                const int32_t p1 = seg(2 * near - 1), p2 = seg(2 * near);
                const double x1 = px(xy, p1), y1 = py(xy, p1), x2 = px(xy, p2), y2 = py(xy, p2);
                const double s2 = dist2(xy, p1, p2);
                if (!(2.5 * s2 <= best || 0.5 * s2 <= (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1))) continue;
                if (npts + npti + 1 > nnm)
                    stop_with_text(" DEPASSEMENT NNT > NNM S.P. SEMIS : " + std::to_string(nnm) + " NOEUDS AU PLUS");
                ++npti;
                xy(2 * int64_t{npts + npti} - 1) = x;
                xy(2 * int64_t{npts + npti}) = y;
            }
        }
    }
}

int32_t icpf(double x, double y, FView<double> poly, int32_t n) {
    constexpr double tol = 1e-10;
    bool inside = false;
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t q = k % n + 1;
        const double x1 = poly(2 * k - 1), y1 = poly(2 * k), x2 = poly(2 * q - 1), y2 = poly(2 * q);
        // On the boundary: outside.
        const double ex = x2 - x1, ey = y2 - y1, len2 = ex * ex + ey * ey;
        const double t = len2 > 0.0 ? std::clamp(((x - x1) * ex + (y - y1) * ey) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(x1 + t * ex - x, y1 + t * ey - y) <= tol) return 0;
        // A vertex on the ray belongs to the edge above it, so the ray
        // passing through a vertex counts once and touching one counts twice
        // or not at all; a horizontal edge never crosses.
        if ((y1 > y) == (y2 > y)) continue;
        if (x1 + (y - y1) * ex / ey > x) inside = !inside;
    }
    return inside ? 1 : 0;
}

void compa(FView<double> xy, int32_t u, int32_t v, int32_t c, double suv, FrontCandidate &best) {
    const double xc = px(xy, c), yc = py(xy, c);
    const double du = (xc - px(xy, u)) + (yc - py(xy, u)), dv = (xc - px(xy, v)) + (yc - py(xy, v));
    const double a = dist2(xy, u, c) - 1e-5 * du * du, e = dist2(xy, v, c) - 1e-5 * dv * dv;
    const double q = area2(xy, u, v, c) / (a + suv + e);
    auto take = [&] { best = {c, xc, yc, q, a, e}; };
    if (best.node == 0) return take();
    if (a + e >= best.a + best.e && q <= best.q) return;
    if (a + e < best.a + best.e && q > best.q) return take();
    const int32_t b = best.node;
    const double h = dist2(xy, b, c);
    const double q1 = area2(xy, b, c, u) / (h + a + best.a), q2 = area2(xy, c, b, v) / (e + h + best.e);
    if (std::max(q1, q2) * best.q >= -std::min(q1, q2) * q) return;
    take();
}

void triang(int32_t &nf, FView<int32_t> front, FView<double> xy, int32_t &nfree, FView<int32_t> free, int32_t &ntri,
            FView<int32_t> tri, int32_t &ierr, int32_t ncol, int32_t nelm) {
    ierr = 0;
    ntri = 0;
    const int32_t room = static_cast<int32_t>(front.size() / 2);
    auto fu = [&](int32_t k) -> int32_t & { return front(2 * int64_t{k} - 1); };
    auto fv = [&](int32_t k) -> int32_t & { return front(2 * int64_t{k}); };
    auto remove = [&](int32_t k) {
        for (int32_t j = k; j < nf; ++j) {
            fu(j) = fu(j + 1);
            fv(j) = fv(j + 1);
        }
        --nf;
    };
    auto append = [&](int32_t a, int32_t b) {
        if (nf + 1 > room)
            stop_with_text(" DEPASSEMENT DU FRONT S.P. TRIANG : " + std::to_string(room) + " SEGMENTS AU PLUS");
        ++nf;
        fu(nf) = a;
        fv(nf) = b;
    };
    // The region still to fill lies at front node c = fu(k) between its
    // outgoing segment k and the first incoming segment met turning
    // counter-clockwise from it: the apex c is taken only when the triangle
    // on (u, v) opens into that wedge.  This tells a node from its twin at
    // the same place (the two lips of a slit) and from a node across a
    // narrow gap, both of which the geometry of the triangle alone takes
    // alike.
    auto opens_into = [&](int32_t k, int32_t u, int32_t v) {
        const int32_t c = fu(k);
        const double cx = px(xy, c), cy = py(xy, c);
        auto turn = [&](double ax, double ay, double bx, double by, bool closed) {
            double t = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
            if (t < 0.0 || (closed && t == 0.0)) t += 2.0 * kPi;
            return t;
        };
        const double ox = px(xy, fv(k)) - cx, oy = py(xy, fv(k)) - cy;
        double wedge = -1.0;
        for (int32_t j = 1; j <= nf; ++j) {
            if (fv(j) != c) continue;
            const double w = turn(ox, oy, px(xy, fu(j)) - cx, py(xy, fu(j)) - cy, true);
            if (wedge < 0.0 || w < wedge) wedge = w;
        }
        if (wedge < 0.0) return true;
        const double dx = 0.5 * (px(xy, u) + px(xy, v)) - cx, dy = 0.5 * (py(xy, u) + py(xy, v)) - cy;
        const double t = turn(ox, oy, dx, dy, false);
        return t > 0.0 && t < wedge;
    };
    while (nf > 0) {
        const int32_t u = fu(nf), v = fv(nf);
        const double suv = dist2(xy, u, v);
        FrontCandidate best;
        for (int32_t k = 1; k < nf; ++k) {
            const int32_t c = fu(k);
            if (!(area2(xy, u, v, c) > 1e-5 * suv)) continue;
            FrontCandidate trial = best;
            compa(xy, u, v, c, suv, trial);
            if (trial.node == c && best.node != c && !opens_into(k, u, v)) continue;
            best = trial;
        }
        // The free points are no front nodes: the last one taken is the apex
        // when nothing replaced it.
        int32_t free_pos = 0;
        for (int32_t k = 1; k <= nfree; ++k) {
            const int32_t c = free(k);
            if (area2(xy, u, v, c) < 0.0) continue;
            compa(xy, u, v, c, suv, best);
            if (best.node == c) free_pos = k;
        }
        const int32_t l = best.node;
        const bool free_point = free_pos != 0 && free(free_pos) == l;
        if (l == 0) {
            ierr = 1;
            return;
        }
        if (ntri + 1 > nelm)
            stop_with_text(" DEPASSEMENT NTRI > NELM S.P. TRIANG : " + std::to_string(nelm) + " ELEMENTS AU PLUS");
        ++ntri;
        tri(int64_t{ncol} * (ntri - 1) + 1) = u;
        tri(int64_t{ncol} * (ntri - 1) + 2) = v;
        tri(int64_t{ncol} * (ntri - 1) + 3) = l;

        if (free_point) {
            for (int32_t k = free_pos; k < nfree; ++k) free(k) = free(k + 1);
            --nfree;
            fv(nf) = l;
            append(l, v);
            continue;
        }
        // The apex is a front node: close or open the edges (u, l), (l, v).
        int32_t back = 0;
        for (int32_t k = 1; k < nf && back == 0; ++k) {
            if (fu(k) == u && fv(k) == l) {
                ierr = 2;
                return;
            }
            if (fu(k) == l && fv(k) == u) back = k;
        }
        if (back != 0) {
            remove(nf);
            remove(back);
        } else {
            fv(nf) = l;
        }
        int32_t across = 0;
        for (int32_t k = 1; k <= nf && across == 0; ++k) {
            if (fu(k) == l && fv(k) == v) {
                ierr = 3;
                return;
            }
            if (fu(k) == v && fv(k) == l) across = k;
        }
        if (across != 0) remove(across);
        else append(l, v);
    }
}

void itere(FView<int32_t> tri, int32_t ntri, FView<int32_t> list, int32_t n, FView<double> xy, int32_t npass,
           int32_t ncol) {
    // The triangles of each listed point, in increasing order (the corners
    // do not move from one pass to the next).
    int32_t top = 0;
    for (int32_t k = 1; k <= n; ++k) top = std::max(top, list(k));
    std::vector<int32_t> slot(static_cast<std::size_t>(top) + 1, -1);
    for (int32_t k = 1; k <= n; ++k) slot[static_cast<std::size_t>(list(k))] = k;
    std::vector<std::vector<int32_t>> around(static_cast<std::size_t>(n) + 1);
    for (int32_t t = 1; t <= ntri; ++t)
        for (int32_t c = 1; c <= 3; ++c) {
            const int32_t node = tri(int64_t{ncol} * (t - 1) + c);
            if (node >= 1 && node <= top && slot[static_cast<std::size_t>(node)] > 0)
                around[static_cast<std::size_t>(slot[static_cast<std::size_t>(node)])].push_back(t);
        }
    for (int32_t pass = 1; pass <= npass; ++pass)
        for (int32_t k = 1; k <= n; ++k) {
            const auto &ts = around[static_cast<std::size_t>(k)];
            if (ts.empty()) continue; // a point of no triangle stays where it is
            const int32_t p = list(k);
            double sx = 0.0, sy = 0.0;
            for (const int32_t t : ts) {
                for (int32_t c = 1; c <= 3; ++c) {
                    const int32_t node = tri(int64_t{ncol} * (t - 1) + c);
                    sx += px(xy, node);
                    sy += py(xy, node);
                }
                sx -= px(xy, p);
                sy -= py(xy, p);
            }
            const double count = 2.0 * static_cast<double>(ts.size());
            xy(2 * int64_t{p} - 1) = sx / count;
            xy(2 * int64_t{p}) = sy / count;
        }
}

void cpmidc(FView<int32_t> tri, int32_t ntri, FView<double> xy, int32_t npts, int32_t &npti, int32_t ncol,
            int32_t nnm) {
    // Every directed edge (a, b, triangle, edge), sorted: the first later
    // triangle holding the opposite edge is found by a binary search.
    struct Edge {
        int32_t a, b, t, k;
    };
    std::vector<Edge> edges;
    edges.reserve(3 * static_cast<std::size_t>(std::max(ntri, 0)));
    auto corner = [&](int32_t t, int32_t c) { return tri(int64_t{ncol} * (t - 1) + c); };
    for (int32_t t = 1; t <= ntri; ++t)
        for (int32_t k = 1; k <= 3; ++k) edges.push_back({corner(t, k), corner(t, k % 3 + 1), t, k});
    auto before = [](const Edge &p, const Edge &q) {
        return p.a != q.a ? p.a < q.a : p.b != q.b ? p.b < q.b : p.t != q.t ? p.t < q.t : p.k < q.k;
    };
    std::sort(edges.begin(), edges.end(), before);
    for (int32_t i = 1; i <= ntri; ++i)
        for (int32_t k = 1; k <= 3; ++k) {
            if (tri(int64_t{ncol} * (i - 1) + 3 + k) != 0) continue;
            ++npti;
            const int32_t p = npts + npti;
            if (p > nnm) stop_with_text(" DEPASSEMENT NNT > NNM S.P. CPMIDC");
            const int32_t a = corner(i, k), b = corner(i, k % 3 + 1);
            xy(2 * int64_t{p} - 1) = 0.5 * (px(xy, a) + px(xy, b));
            xy(2 * int64_t{p}) = 0.5 * (py(xy, a) + py(xy, b));
            tri(int64_t{ncol} * (i - 1) + 3 + k) = p;
            const auto it = std::lower_bound(edges.begin(), edges.end(), Edge{b, a, i + 1, 0}, before);
            if (it != edges.end() && it->a == b && it->b == a)
                tri(int64_t{ncol} * (it->t - 1) + 3 + it->k) = p;
        }
}

void drop_free_points(FView<int32_t> free, int32_t nfree, FView<int32_t> tri, int32_t ntri, FView<double> xy,
                      int32_t npts, int32_t &npti, int32_t ncol) {
    if (nfree <= 0) return;
    std::vector<int32_t> renum(static_cast<std::size_t>(npti) + 1, 0);
    for (int32_t k = 1; k <= nfree; ++k)
        if (free(k) > npts && free(k) <= npts + npti) renum[static_cast<std::size_t>(free(k) - npts)] = -1;
    int32_t kept = 0;
    for (int32_t s = 1; s <= npti; ++s) {
        if (renum[static_cast<std::size_t>(s)] < 0) continue;
        ++kept;
        renum[static_cast<std::size_t>(s)] = npts + kept;
        xy(2 * int64_t{npts + kept} - 1) = xy(2 * int64_t{npts + s} - 1);
        xy(2 * int64_t{npts + kept}) = xy(2 * int64_t{npts + s});
    }
    for (int32_t t = 1; t <= ntri; ++t)
        for (int32_t c = 1; c <= 3; ++c) {
            int32_t &node = tri(int64_t{ncol} * (t - 1) + c);
            if (node > npts && node <= npts + npti) node = renum[static_cast<std::size_t>(node - npts)];
        }
    npti = kept;
}

void saihun(int32_t npts, int32_t ncont, FView<int32_t> seg, FView<double> xy, int32_t, int32_t nnm, int32_t nelm,
            int32_t npass, FView<int32_t> free, int32_t &npti, int32_t &ntri, FView<int32_t> tri, int32_t &ierr,
            int32_t ncol, FView<std::string> ktype) {
    semis(ncont, seg, xy, nnm, npts, npti, ierr);
    int32_t nfree = npti;
    for (int32_t k = 1; k <= npti; ++k) free(k) = npts + k;
    // The front never holds more than the contour and one segment per seeded
    // point.
    int32_t nf = ncont;
    std::vector<int32_t> front(2 * static_cast<std::size_t>(ncont + npti) + 2);
    for (int32_t k = 1; k <= 2 * ncont; ++k) front[static_cast<std::size_t>(k - 1)] = seg(k);
    triang(nf, FView<int32_t>(front.data(), static_cast<int64_t>(front.size())), xy, nfree, free, ntri, tri, ierr,
           ncol, nelm);
    if (ierr != 0 || npass <= 0) return;
    // A seeded point that no triangle took is no node of the mesh.
    drop_free_points(free, nfree, tri, ntri, xy, npts, npti, ncol);
    for (int32_t k = 1; k <= npti; ++k) free(k) = npts + k;
    itere(tri, ntri, free, npti, xy, npass, ncol);
    cpmidc(tri, ntri, xy, npts, npti, ncol, nnm);
    for (int32_t t = 1; t <= ntri; ++t) ktype(t) = "MBT6    ";
}

} // namespace voran
