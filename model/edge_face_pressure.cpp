// Consistent nodal forces of a distributed load on one loaded face: an edge
// of a plane or axisymmetric model, or a face of a 3D model.  Node i of the
// face receives the integral over the face of N_i times the load, the load
// being interpolated between the face nodes with the same functions.
//
// Face value table P and face force vector VFE: LD values per face node
// (value k of node i at (i - 1) LD + k).  P value 1 is a pressure or shear
// intensity, values 1..NDIM force components, value 4 a flux, value 5 a
// secondary flux.
#include "model/char.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/families.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voran {

// Gives the integration points and weights of a face from its shape code and returns their number
// in npg, so xi, eta and w must hold up to 9 values. Edge codes use a one-dimensional Gauss rule,
// quadrilaterals the product of two such rules, triangles their own points.
void cpintp(FView<double> w, FView<double> xi, FView<double> eta, int32_t code, int32_t &npg) {
    double p[6] = {}, q[6] = {};
    // The views start at p[1] and q[1], so the rule's 1-based entries are read back below with the
    // same indices; index 0 stays unused.
    FView<double> pv(p + 1, 5), qv(q + 1, 5);
    auto product = [&](int32_t n) {
        gausst(n, pv, qv);
        npg = 0;
        // eta varies fastest: with n = 2, points 1 and 2 share the first xi.
        for (int32_t a = 1; a <= n; ++a)
            for (int32_t b = 1; b <= n; ++b) {
                ++npg;
                xi(npg) = p[a];
                eta(npg) = p[b];
                w(npg) = q[a] * q[b];
            }
    };
    switch (code) {
    case 2: case 32: case 33: case 34: {
        // Code 2 takes 2 points; codes 32, 33 and 34 take 3, 4 and 5, the most that p and q hold.
        const int32_t n = code == 2 ? 2 : code - 29;
        gausst(n, pv, qv);
        for (int32_t i = 1; i <= n; ++i) {
            xi(i) = p[i];
            eta(i) = 0.0;
            w(i) = q[i];
        }
        npg = n;
        return;
    }
    case 3:
        // One point at the centroid, weighted by the area 1/2 of the reference triangle.
        xi(1) = 1.0 / 3.0;
        eta(1) = 1.0 / 3.0;
        w(1) = 0.5;
        npg = 1;
        return;
    case 6:
        hammer(6, xi, eta, w);
        npg = 6;
        return;
    case 4: product(2); return;
    case 8: case 9: case 99: product(3); return;
    default: ervali("CPINTP", "N", code);
    }
}

// Evaluates the shape functions and their derivatives at the npg points of cpintp, in the packed
// layout that the pres routines index. For an 8-node face, point 2 starts at 9 in vni and at 17 in
// vdni.
void intp(FView<double> vni, FView<double> vdni, FView<double> xi, FView<double> eta, FView<int32_t> face,
          int32_t npg, int32_t nnf, int32_t nmax) {
    // Edges carry one derivative per node, faces two: the block of point ip
    // starts after (ip - 1) NNF (NDIM - 1) values; the width follows from the
    // shape code kept after the node slots.
    const int32_t code = face(nmax + 1);
    const int32_t nd = (code == 2 || (code >= 32 && code <= 34)) ? 1 : 2;
    for (int32_t ip = 1; ip <= npg; ++ip)
        interp(xi(ip), eta(ip), vni.at(int64_t(ip - 1) * nnf + 1), vdni.at(int64_t(ip - 1) * nnf * nd + 1), face,
               nmax);
}

namespace {

[[noreturn]] void inat43_refused() {
    stop_at_once({" ECHEC INAT=43 PRES2D"});
}

// A face of zero length or area (a node listed twice, coincident nodes) has
// no normal: the loads divide by its length, so it is refused.
void check_measure(std::string_view routine, double measure) {
    // Negated rather than written as measure <= 0, so that a NaN length or area is caught too.
    if (!(measure > 0.0)) msgerr(routine, 701, 1, 9999);
}

} // namespace

// Integrates the load over an edge of a 2D model, with a factor 2 pi r when iaxi is 1. inat
// chooses how the face values become load components, and nddl where a flux is stored.
void pres2d(FView<double> vfe, FView<double> coord, FView<double> w, FView<double> vni, FView<double> vdni,
            FView<double> p, int32_t npg, int32_t nnf, int32_t inat, int32_t iaxi, int32_t nddl, int32_t ld) {
    // l[k][j] is load component k at face node j, indexed from 1, hence at most 10 components and
    // 10 nodes. Rows that inat does not set stay zero and add nothing.
    double l[11][11] = {};
    for (int32_t i = 1; i <= nnf; ++i)
        for (int32_t k = 1; k <= ld; ++k) vfe(int64_t(i - 1) * ld + k) = 0.0;
    const double f = iaxi == 1 ? 2.0 * std::numbers::pi : 1.0;
    double r = 1.0;
    int32_t nc = 0;
    auto pv = [&](int32_t k, int32_t j) { return p(int64_t(j - 1) * ld + k); };
    for (int32_t ip = 1; ip <= npg; ++ip) {
        const int64_t b = int64_t(ip - 1) * nnf;
        if (iaxi == 1) {
            r = 0.0;
            for (int32_t i = 1; i <= nnf; ++i) r += vni(b + i) * coord(2 * (i - 1) + 1);
        }
        // (tx, ty) is the derivative of position along the edge; its length jac turns the
        // reference weight into a real length.
        double tx = 0.0, ty = 0.0;
        for (int32_t i = 1; i <= nnf; ++i) {
            tx += vdni(b + i) * coord(2 * (i - 1) + 1);
            ty += vdni(b + i) * coord(2 * (i - 1) + 2);
        }
        const double jac = std::sqrt(tx * tx + ty * ty);
        check_measure("PRES2D", jac);
        for (int32_t j = 1; j <= nnf; ++j) {
            switch (inat) {
            case 1: case 2: case 21:
                // The load acts along (ty, -tx), to the right of the direction in which the nodes
                // run. For a 2-node edge from (0,0) to (2,0) under 10, tx = 1 and jac = 1: the
                // load is (0, -10) and each node receives -10 in y.
                l[1][j] = ty * pv(1, j) / jac;
                l[2][j] = -tx * pv(1, j) / jac;
                break;
            case 3: case 4:
                // Same intensity, directed along the tangent from the first node towards the last.
                l[1][j] = tx * pv(1, j) / jac;
                l[2][j] = ty * pv(1, j) / jac;
                break;
            case 8: case 9:
                l[nddl == 1 ? 1 : 3][j] = pv(4, j);
                break;
            case 43:
                if (nddl != 1) inat43_refused();
                l[3][j] = pv(1, j);
                break;
            case 81: case 91:
                l[nddl == 1 ? 1 : 4][j] = pv(5, j);
                break;
            default:
                l[1][j] = pv(1, j);
                l[2][j] = pv(2, j);
            }
        }
        // Keeps enough components for the rows filled above: row 3 of INAT 43 would be dropped if
        // nddl = 1 alone set the count. The cap by ld stops a node's values from spilling into the
        // next node's.
        nc = std::max({2, nddl, inat == 43 ? 3 : 0, nc});
        nc = std::min(nc, std::min(ld, 10));
        // N_j interpolates the nodal loads at the point and N_i shares the result among the nodes.
        for (int32_t i = 1; i <= nnf; ++i)
            for (int32_t j = 1; j <= nnf; ++j)
                for (int32_t k = 1; k <= nc; ++k)
                    vfe(int64_t(i - 1) * ld + k) += vni(b + i) * vni(b + j) * l[k][j] * jac * w(ip) * f * r;
    }
}

// Counterpart of pres2d for loads expanded in harmonics around the axis: the radius always enters,
// and three components are integrated.
void pres2a(FView<double> vfe, FView<double> coord, FView<double> w, FView<double> vni, FView<double> vdni,
            FView<double> p, int32_t npg, int32_t nnf, int32_t inat, int32_t ld) {
    double l[11][11] = {};
    for (int32_t i = 1; i <= nnf; ++i)
        for (int32_t k = 1; k <= ld; ++k) {
            vfe(int64_t(i - 1) * ld + k) = 0.0;
            // Starts from the table values as force components; pressure and shear overwrite rows
            // 1 and 2 only, so value 3 is still applied with them.
            if (k <= 10) l[k][i] = p(int64_t(i - 1) * ld + k);
        }
    // The squared cosine or sine of a harmonic integrates to pi around the circle, a constant to 2
    // pi.
    const double f = (axis.harmonic < 1 || axis.harmonic == 99) ? 2.0 * std::numbers::pi : std::numbers::pi;
    for (int32_t ip = 1; ip <= npg; ++ip) {
        const int64_t b = int64_t(ip - 1) * nnf;
        double r = 0.0, tx = 0.0, ty = 0.0;
        for (int32_t i = 1; i <= nnf; ++i) {
            r += vni(b + i) * coord(2 * (i - 1) + 1);
            tx += vdni(b + i) * coord(2 * (i - 1) + 1);
            ty += vdni(b + i) * coord(2 * (i - 1) + 2);
        }
        const double jac = std::sqrt(tx * tx + ty * ty);
        check_measure("PRES2A", jac);
        for (int32_t j = 1; j <= nnf; ++j) {
            const double pj = p(int64_t(j - 1) * ld + 1);
            if (inat == 1 || inat == 2 || inat == 21) {
                l[1][j] = ty * pj / jac;
                l[2][j] = -tx * pj / jac;
            } else if (inat == 3 || inat == 4) {
                l[1][j] = tx * pj / jac;
                l[2][j] = ty * pj / jac;
            }
        }
        for (int32_t i = 1; i <= nnf; ++i)
            for (int32_t j = 1; j <= nnf; ++j)
                for (int32_t k = 1; k <= std::min(3, ld); ++k)
                    vfe(int64_t(i - 1) * ld + k) += vni(b + i) * vni(b + j) * l[k][j] * r * jac * w(ip) * f;
    }
}

// Surface version of pres2d. The scalar loads sit one row further, in 4 and 5, because three force
// components come first.
void pres3d(FView<double> vfe, FView<double> coord, FView<double> w, FView<double> vni, FView<double> vdni,
            FView<double> p, int32_t npg, int32_t nnf, int32_t inat, int32_t nddl, int32_t ld) {
    double l[11][11] = {};
    for (int32_t i = 1; i <= nnf; ++i)
        for (int32_t k = 1; k <= ld; ++k) vfe(int64_t(i - 1) * ld + k) = 0.0;
    int32_t nc = 0;
    auto pv = [&](int32_t k, int32_t j) { return p(int64_t(j - 1) * ld + k); };
    for (int32_t ip = 1; ip <= npg; ++ip) {
        const int64_t b = int64_t(ip - 1) * nnf;
        const int64_t db = int64_t(ip - 1) * nnf * 2;
        // Tangents along xi and eta; vdni holds the two derivatives of a node side by side.
        double t1[3] = {}, t2[3] = {};
        for (int32_t i = 1; i <= nnf; ++i)
            for (int32_t c = 0; c < 3; ++c) {
                const double x = coord(3 * (i - 1) + c + 1);
                t1[c] += vdni(db + 2 * (i - 1) + 1) * x;
                t2[c] += vdni(db + 2 * (i - 1) + 2) * x;
            }
        // The cross product gives both the normal and, by its length s, the area per unit of
        // reference area. Reversing the node order reverses the normal, and with it the pressure.
        const double n[3] = {t1[1] * t2[2] - t1[2] * t2[1], t1[2] * t2[0] - t1[0] * t2[2],
                             t1[0] * t2[1] - t1[1] * t2[0]};
        const double s = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        check_measure("PRES3D", s);
        for (int32_t j = 1; j <= nnf; ++j) {
            if (inat <= 6 || inat == 21) {
                // A 2 x 2 square in the xy plane, numbered anticlockwise seen from +z, has n = (0,
                // 0, 1) and s = 1: a pressure of 10 pushes towards +z, 40 in total.
                for (int32_t c = 0; c < 3; ++c) l[c + 1][j] = pv(1, j) * n[c] / s;
            } else if (inat == 8 || inat == 9) {
                l[nddl == 1 ? 1 : 4][j] = pv(4, j);
            } else if (inat == 43) {
                if (nddl != 1) inat43_refused();
                l[4][j] = pv(1, j);
            } else if (inat == 81 || inat == 91) {
                l[nddl == 1 ? 1 : 5][j] = pv(5, j);
            } else {
                for (int32_t c = 1; c <= 3; ++c) l[c][j] = pv(c, j);
            }
        }
        // As in pres2d, INAT 43 needs its row, here 4, counted although nddl is 1.
        nc = std::max({3, nddl, inat == 43 ? 4 : 0, nc});
        nc = std::min(nc, std::min(ld, 10));
        for (int32_t i = 1; i <= nnf; ++i)
            for (int32_t j = 1; j <= nnf; ++j)
                for (int32_t k = 1; k <= nc; ++k)
                    vfe(int64_t(i - 1) * ld + k) += vni(b + i) * vni(b + j) * l[k][j] * s * w(ip);
    }
}

} // namespace voran
