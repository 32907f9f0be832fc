// Load type PNC: a uniform pressure over rectangular footprints lying on the
// horizontal plane z = ZREF of a mesh of 20-node hexahedra.  Each footprint
// is cut by every element face on the plane; the eight quadratic face
// functions are integrated over the common polygon (a fan of triangles from
// its centre) and the vertical forces go to degree of freedom 3n of node n.
#include "model/char.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cmath>
#include <numbers>

namespace voran {

namespace {

// Inside test (border included) of M against the quadrilateral Q1..Q4.
bool inside(const PlanePoint q[5], const PlanePoint &m) {
    const double c12 = (q[1].y - q[0].y) * (m.x - q[0].x) - (q[1].x - q[0].x) * (m.y - q[0].y);
    const double c43 = (m.x - q[3].x) * (q[2].y - q[3].y) - (m.y - q[3].y) * (q[2].x - q[3].x);
    const double c14 = (m.x - q[0].x) * (q[3].y - q[0].y) - (m.y - q[0].y) * (q[3].x - q[0].x);
    const double c23 = (m.x - q[1].x) * (q[2].y - q[1].y) - (m.y - q[1].y) * (q[2].x - q[1].x);
    return c12 * c43 <= 1e-10 && c14 * c23 <= 1e-10;
}

// The 8-node serendipity functions of the face at (xi, eta).
void face_functions(double xi, double eta, double n[8]) {
    static const double xk[4] = {-1, 1, 1, -1}, ek[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
        n[k] = 0.25 * (1 + xi * xk[k]) * (1 + eta * ek[k]) * (xi * xk[k] + eta * ek[k] - 1);
    n[4] = 0.5 * (1 - xi * xi) * (1 - eta);
    n[5] = 0.5 * (1 + xi) * (1 - eta * eta);
    n[6] = 0.5 * (1 - xi * xi) * (1 + eta);
    n[7] = 0.5 * (1 - xi) * (1 - eta * eta);
}

double cross(const PlanePoint &o, const PlanePoint &a, const PlanePoint &b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

[[noreturn]] void refuse_footprints(MessageLine line) {
    print_empty_line();
    print_message(line << " ****");
    gsterr("PNCCHA", 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

// The footprints load the faces of 20-node hexahedra (eight nodes on the
// plane z = ZREF) and nothing else: a 2D model, an element of another type
// with a face on the plane that no loaded face covers (three nodes or more
// on the plane, one of them on no loaded face), or a plane that holds no
// such face, would take the load without a word and give no force.  The
// element's own nodes are compared with ZREF exactly, as the load does.
void check_footprint_faces(double zref) {
    const int32_t nelt = elem.nelt;
    const auto refuse_element = [](int32_t e) {
        refuse_footprints(MessageLine(" **** PNC: " + message_text("PNCHEXA20N"))
                          << " " + std::to_string(e) + " (" + trim(model::ktype(e)) + ")");
    };
    if (codl.ndim != 3) {
        if (nelt >= 1) refuse_element(1);
        return;
    }
    const auto on_plane = [&](int32_t n) { return n != 0 && model::vcorg(3 * int64_t(n - 1) + 3) == zref; };
    std::vector<char> loaded(static_cast<std::size_t>(codl.nnt) + 1, 0);
    int32_t faces = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t first = model::kpnte(e);
        if (model::kpnte(e + 1) - first != 20) continue;
        int32_t found = 0;
        for (int32_t s = first; s < first + 20; ++s) found += on_plane(model::knte(s)) ? 1 : 0;
        if (found != 8) continue;
        ++faces;
        for (int32_t s = first; s < first + 20; ++s)
            if (on_plane(model::knte(s))) loaded[static_cast<std::size_t>(model::knte(s))] = 1;
    }
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t first = model::kpnte(e), last = model::kpnte(e + 1);
        if (last - first == 20) continue;
        int32_t found = 0;
        bool uncovered = false;
        for (int32_t s = first; s < last; ++s) {
            const int32_t n = model::knte(s);
            if (!on_plane(n)) continue;
            ++found;
            uncovered = uncovered || loaded[static_cast<std::size_t>(n)] == 0;
        }
        if (found >= 3 && uncovered) refuse_element(e);
    }
    if (faces == 0)
        refuse_footprints(MessageLine(" **** PNC: " + message_text("PNCSANSFAC"))
                          << " " + trim(fformat1("(1P,E23.15)", zref)));
}

} // namespace

void scoorchar(double x, double y, double theta, double a, double b, PlanePoint r[5]) {
    const double c = std::cos(theta), s = std::sin(theta);
    const double ha = a / 2, hb = b / 2;
    r[0] = {x + ha * c - hb * s, y + ha * s + hb * c};
    r[1] = {x - ha * c - hb * s, y - ha * s + hb * c};
    r[2] = {x - ha * c + hb * s, y - ha * s - hb * c};
    r[3] = {x + ha * c + hb * s, y + ha * s - hb * c};
    r[4] = r[0];
}

void scoornod(const int32_t k[8], const FArray<double> &vcorg, PlanePoint q[5], int32_t kq[8]) {
    for (int i = 0; i < 8; ++i) kq[i] = k[i];
    auto point = [&](int32_t n) { return PlanePoint{vcorg(3 * int64_t(n - 1) + 1), vcorg(3 * int64_t(n - 1) + 2)}; };
    for (int i = 0; i < 4; ++i) q[i] = point(k[i]);
    auto dist = [](const PlanePoint &a, const PlanePoint &b) { return std::hypot(a.x - b.x, a.y - b.y); };
    if (dist(q[2], q[0]) < dist(q[2], q[1])) {
        kq[2] = k[3];
        kq[3] = k[2];
        kq[5] = k[6];
        kq[6] = k[7];
        kq[7] = k[5];
        std::swap(q[2], q[3]);
    }
    q[4] = q[0];
}

void scoorinter(const PlanePoint q[5], const PlanePoint r[5], std::vector<PlanePoint> &p) {
    p.clear();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double dxr = r[j + 1].x - r[j].x, dyr = r[j + 1].y - r[j].y;
            const double dxq = q[i + 1].x - q[i].x, dyq = q[i + 1].y - q[i].y;
            const double den = dyr * dxq - dxr * dyq;
            if (std::fabs(den) <= 1e-10) continue;
            if (cross(r[j], r[j + 1], q[i]) * cross(r[j], r[j + 1], q[i + 1]) >= 0) continue;
            if (cross(q[i], q[i + 1], r[j]) * cross(q[i], q[i + 1], r[j + 1]) >= 0) continue;
            // R_j + t (R_j+1 - R_j) on the line of Q_i Q_i+1.
            const double t = cross(q[i], q[i + 1], r[j]) / (cross(q[i], q[i + 1], r[j]) - cross(q[i], q[i + 1], r[j + 1]));
            p.push_back({r[j].x + t * dxr, r[j].y + t * dyr});
        }
}

void scoorcoin(const PlanePoint q[5], const PlanePoint r[5], std::vector<PlanePoint> &p) {
    p.clear();
    for (int j = 0; j < 4; ++j)
        if (inside(q, r[j])) p.push_back(r[j]);
}

void scoornodchar(const PlanePoint q[5], const PlanePoint r[5], std::vector<PlanePoint> &pin,
                  std::vector<PlanePoint> &pout) {
    pin.clear();
    pout.clear();
    for (int i = 0; i < 4; ++i) (inside(r, q[i]) ? pin : pout).push_back(q[i]);
}

void transfolocale(const PlanePoint q[5], double x, double y, double &xi, double &eta) {
    const double x2 = q[1].x, y2 = q[1].y, x3 = q[2].x, y3 = q[2].y, x4 = q[3].x, y4 = q[3].y;
    const double d = x4 * (y2 - y3) + x2 * (y3 - y4) + x3 * (y4 - y2);
    xi = ((x4 - 2 * x) * (y2 - y3) + x3 * (y2 + y4 - 2 * y) - x2 * (y3 + y4 - 2 * y)) / d;
    eta = -((x3 - x4) * (y2 + y4 - 2 * y) - (x4 + x2 - 2 * x) * (y3 - y4)) / d;
}

void sangle(double dx, double dy, double &alpha) {
    if (dx * dx + dy * dy < 1e-10) {
        alpha = 100.0;
    } else if (dx == 0.0) {
        alpha = dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    } else {
        alpha = std::atan(dy / dx);
        if (dx < 0) alpha += std::numbers::pi;
    }
}

void sdinteg(double xi1, double eta1, double xi2, double eta2, double xi3, double eta3, double s[8]) {
    // The 7-point triangle rule is exact to degree 5; the functions are cubic.
    double u[8] = {}, v[8] = {}, w[8] = {};
    hammer(7, FView<double>(u + 1, 7), FView<double>(v + 1, 7), FView<double>(w + 1, 7));
    for (int m = 0; m < 8; ++m) s[m] = 0.0;
    for (int k = 1; k <= 7; ++k) {
        const double xi = xi1 + u[k] * (xi2 - xi1) + v[k] * (xi3 - xi1);
        const double eta = eta1 + u[k] * (eta2 - eta1) + v[k] * (eta3 - eta1);
        double n[8];
        face_functions(xi, eta, n);
        for (int m = 0; m < 8; ++m) s[m] += w[k] * n[m];
    }
}

void pnccha() {
    const RecordPlace place{"CHAR", "PNC "};
    double zref = 0, pres = 0, a = 0, b = 0;
    int32_t ncol = 0, nlig = 0;
    read_values(place, "ZREF,PRES,A,B,NCOL,NLIG", zref, pres, a, b, ncol, nlig);
    // The footprint table holds 50 rows of 50 values; a row of no footprint
    // would be read as an empty line, the next data line.
    check_count_range("PNC", "PNCCHA", "NLIG", nlig, between(0, 50));
    check_count_range("PNC", "PNCCHA", "NCOL", ncol, between(nlig > 0 ? 1 : 0, 16));
    FArray2<double> table(50, 50);
    for (int32_t j = 1; j <= nlig; ++j) {
        FArray<double> row(std::max(3 * ncol, 1));
        read_array(place, "X,Y,THETA (NCOL EMPREINTES)", row.view(), 3 * ncol);
        for (int32_t c = 1; c <= 3 * ncol; ++c) table(j, c) = row(c);
    }
    if (nlig >= 1) check_footprint_faces(zref);
    if (codl.ndim != 3) return;
    std::vector<PlanePoint> cross_pts, corners_in, face_in, face_out;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t first = model::kpnte(e);
        if (model::kpnte(e + 1) - first != 20) continue;
        int32_t k[8];
        int32_t found = 0;
        for (int32_t s = first; s < first + 20; ++s) {
            const int32_t n = model::knte(s);
            if (n == 0 || model::vcorg(3 * int64_t(n - 1) + 3) != zref) continue;
            if (found < 8) k[found] = n;
            ++found;
        }
        // Only a complete face (eight nodes on the plane) is loaded.
        if (found != 8) continue;
        for (int32_t j = 1; j <= nlig; ++j)
            for (int32_t f = 1; f <= ncol; ++f) {
                PlanePoint r[5], q[5];
                int32_t kq[8];
                scoorchar(table(j, 3 * f - 2), table(j, 3 * f - 1), table(j, 3 * f), a, b, r);
                scoornod(k, model::vcorg, q, kq);
                scoorinter(q, r, cross_pts);
                scoorcoin(q, r, corners_in);
                scoornodchar(q, r, face_in, face_out);
                std::vector<PlanePoint> pts;
                for (const auto *list : {&corners_in, &face_in, &cross_pts})
                    for (const auto &p : *list) {
                        PlanePoint l;
                        transfolocale(q, p.x, p.y, l.x, l.y);
                        pts.push_back(l);
                    }
                const std::size_t np = pts.size();
                if (np == 0) continue;
                PlanePoint g;
                for (const auto &p : pts) {
                    g.x += p.x / double(np);
                    g.y += p.y / double(np);
                }
                std::vector<double> ang(np);
                bool degenerate = false;
                for (std::size_t i = 0; i < np; ++i) {
                    sangle(pts[i].x - g.x, pts[i].y - g.y, ang[i]);
                    if (std::fabs(ang[i] - 100.0) < 1e-10) degenerate = true;
                }
                if (degenerate) continue;
                std::vector<char> taken(np, 0);
                std::vector<PlanePoint> poly;
                double last = 0.0;
                for (std::size_t pass = 0; pass < np; ++pass) {
                    std::size_t best = np;
                    for (std::size_t i = 0; i < np; ++i)
                        if (!taken[i] && (best == np || ang[i] <= ang[best])) best = i;
                    taken[best] = 1;
                    if (!poly.empty() && std::fabs(ang[best] - last) <= 1e-10) continue;
                    poly.push_back(pts[best]);
                    last = ang[best];
                }
                poly.push_back(poly.front());
                const double fa = q[1].x * (q[2].y - q[3].y) + q[2].x * (q[3].y - q[1].y) + q[3].x * (q[1].y - q[2].y);
                for (std::size_t t = 0; t + 1 < poly.size(); ++t) {
                    double s[8];
                    const PlanePoint &p1 = poly[t], &p2 = poly[t + 1];
                    sdinteg(g.x, g.y, p1.x, p1.y, p2.x, p2.y, s);
                    const double w =
                        std::fabs((p1.x - g.x) * (p2.y - g.y) - (p2.x - g.x) * (p1.y - g.y)) * fa * 0.25 * pres;
                    for (int m = 0; m < 8; ++m) {
                        const int64_t q3 = 3 * int64_t(kq[m]);
                        if (q3 > codl.ndlt) ervali("PNCCHA", "NOEUD", kq[m]);
                        char_m::vfg(q3) += w * s[m];
                    }
                }
            }
    }
}

} // namespace voran
