// Virtual crack extension at element level: the motion of the nodes of one
// element when the tip advances by Da along (C, S), the derivative Delta K_e
// of its stiffness for that motion (Da times d K_e / d a, integrated on the
// unmoved element by the 3 x 3 Gauss rule), its product with an element
// vector and the assembly of that product by equation number.  Node order:
// six-node triangles corners 1-3, mid-side 4 (1-2), 5 (2-3), 6 (3-1);
// eight-node quadrilaterals corners 1-4, mid-side 5 (1-2), 6 (2-3), 7 (3-4),
// 8 (4-1).
#include "modules/fracture/fracture.hpp"

#include "families/solids/family12.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace voran {

// Gives each node the share w of the tip's advance and writes the displaced coordinates to moved;
// rigder needs both. Coordinates are interleaved x, y by local rank, and kn must hold at least the
// 6 or 8 nodes of the named types.
void travir(FView<double> vcore, FView<int32_t> kn, std::string_view type, int32_t tip,
            const std::array<int32_t, 5> &moving, double c, double s, double da, FView<double> w,
            FView<double> moved) {
    const std::string_view kind = type.substr(0, std::min<std::size_t>(4, type.size()));
    int32_t n = static_cast<int32_t>(kn.size());
    if (kind == "RBT6") {
        n = 6;
        for (int32_t k = 1; k <= 6; ++k) w(k) = 0.0;
        // A quarter point is 3/4 tip plus 1/4 far corner, so with the far corner fixed it must
        // follow by 0.75 to remain one. The two nodes set are those of the sides meeting at the
        // tip corner; an element without the tip keeps zero weights.
        if (kn(1) == tip) w(1) = 1.0, w(4) = w(6) = 0.75;
        else if (kn(2) == tip) w(2) = 1.0, w(4) = w(5) = 0.75;
        else if (kn(3) == tip) w(3) = 1.0, w(5) = w(6) = 0.75;
    } else if (kind == "RBQ8") {
        n = 8;
        for (int32_t k = 1; k <= 8; ++k) w(k) = 0.0;
        static constexpr int32_t kMids[4][2] = {{5, 8}, {5, 6}, {6, 7}, {7, 8}};
        for (int32_t k = 1; k <= 4; ++k)
            if (kn(k) == tip) {
                w(k) = 1.0;
                w(kMids[k - 1][0]) = w(kMids[k - 1][1]) = 0.75;
                break;
            }
    } else if (kind == "MBQ8") {
        n = 8;
        for (int32_t k = 1; k <= 8; ++k) {
            w(k) = 0.0;
            // The first three entries of moving follow the tip fully. The last two take half, as
            // the middle of a side with one moving end does; this test comes second, so 0.5 wins
            // for a node found in both.
            if (kn(k) == moving[0] || kn(k) == moving[1] || kn(k) == moving[2]) w(k) = 1.0;
            if (kn(k) == moving[3] || kn(k) == moving[4]) w(k) = 0.5;
        }
    } else {
        // An element of another type takes no part in the motion.
        for (int32_t k = 1; k <= n; ++k) w(k) = 0.0;
    }
    for (int32_t k = 1; k <= n; ++k) {
        moved(2 * k - 1) = vcore(2 * k - 1) + w(k) * da * c;
        moved(2 * k) = vcore(2 * k) + w(k) * da * s;
    }
}

// Accumulates, for unit thickness, dB'DB + B'D dB + div(v) B'DB over the Gauss points, v being the
// nodal motion interpolated by the shape functions. The work arrays limit n to 10.
void rigder(FView<double> vcore, FView<double> moved, double da, double e, double nu, int32_t n, int32_t inat,
            double c, double s, FView<double> dke, FView<double> w, std::string_view type) {
    if (inat == 2) stop_with_text("AXISYMETRIQUE NON PREVU  S.P RIGDER ");
    const double p = inat == 1 ? 1.0 : 0.0;
    // With p = 1 this is plane strain, otherwise plane stress: for e = 200 and nu = 0.3, d11 is
    // 269.2 or 219.8, and d33 is 76.9 in both. Plane strain excludes nu = 0.5, where the
    // denominator vanishes.
    const double d11 = e * (1.0 - p * nu) / ((1.0 - nu - p * nu) * (1.0 + nu));
    const double d12 = nu * d11 / (1.0 - p * nu), d33 = e / (2.0 * (1.0 + nu));
    const int32_t m = 2 * n;
    for (int64_t k = 1; k <= int64_t{m} * m; ++k) dke(k) = 0.0;
    FArray<double> gx(3), gw(3), vn(10), vdn(20);
    gausst(3, gx.view(), gw.view());
    std::array<double, 10> nx{}, ny{}, mx{}, my{};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            itrp12(gx(i), gx(j), vn.view(), vdn.view(), type);
            const double weight = gw(i) * gw(j);
            // Cartesian gradients of the shape functions by inverting the Jacobian a = dx/dxi, b =
            // dx/deta, cc = dy/dxi, d = dy/deta; it runs on both the unmoved and the moved
            // coordinates.
            auto gradients = [&](FView<double> xy, std::array<double, 10> &gxo, std::array<double, 10> &gyo,
                                 double jac[4]) {
                double a = 0, b = 0, cc = 0, d = 0;
                for (int32_t k = 1; k <= n; ++k) {
                    a += vdn(2 * k - 1) * xy(2 * k - 1);
                    b += vdn(2 * k) * xy(2 * k - 1);
                    cc += vdn(2 * k - 1) * xy(2 * k);
                    d += vdn(2 * k) * xy(2 * k);
                }
                const double det = a * d - b * cc;
                for (int32_t k = 1; k <= n; ++k) {
                    gxo[k - 1] = (d * vdn(2 * k - 1) - cc * vdn(2 * k)) / det;
                    gyo[k - 1] = (-b * vdn(2 * k - 1) + a * vdn(2 * k)) / det;
                }
                jac[0] = a, jac[1] = b, jac[2] = cc, jac[3] = d;
                return det;
            };
            double j0[4], j1[4];
            const double det = gradients(vcore, nx, ny, j0);
            const double det1 = gradients(moved, mx, my, j1);
            double g = 0, h = 0;
            for (int32_t k = 1; k <= n; ++k) {
                g += w(k) * vdn(2 * k - 1);
                h += w(k) * vdn(2 * k);
            }
            // d/dx = (d d/dxi - c d/deta) / det J', d/dy = (-b d/dxi + a d/deta) / det J'.
            const double gxv = (j1[3] * g - j1[2] * h) / det1, gyv = (-j1[1] * g + j1[0] * h) / det1;
            const double vxx = c * da * gxv, vxy = c * da * gyv, vyx = s * da * gxv, vyy = s * da * gyv;
            const double div = vxx + vyy;
            // Columns of B and of its derivative, per degree of freedom.
            std::array<std::array<double, 3>, 20> bb{}, db{};
            for (int32_t k = 1; k <= n; ++k) {
                // The motion stretches the coordinates, so a gradient changes by minus the
                // transposed motion gradient times itself; for a pure vxx = 0.01, dN/dx loses one
                // hundredth of its value.
                const double dnx = -(vxx * mx[k - 1] + vyx * my[k - 1]);
                const double dny = -(vxy * mx[k - 1] + vyy * my[k - 1]);
                bb[2 * k - 2] = {nx[k - 1], 0.0, ny[k - 1]};
                bb[2 * k - 1] = {0.0, ny[k - 1], nx[k - 1]};
                db[2 * k - 2] = {dnx, 0.0, dny};
                db[2 * k - 1] = {0.0, dny, dnx};
            }
            auto dot_d = [&](const std::array<double, 3> &x, const std::array<double, 3> &y) {
                return x[0] * (d11 * y[0] + d12 * y[1]) + x[1] * (d12 * y[0] + d11 * y[1]) + x[2] * d33 * y[2];
            };
            const double f = weight * det;
            // The term in div carries the change of the element's area. The sum is symmetric in a
            // and b, so the full square reads the same by rows or by columns.
            for (int32_t a = 0; a < m; ++a)
                for (int32_t b = 0; b < m; ++b)
                    dke(int64_t{a} * m + b + 1) +=
                        f * (dot_d(db[b], bb[a]) + dot_d(bb[b], db[a]) + div * dot_d(bb[b], bb[a]));
        }
    if (asse.nsym == 0) comp(dke, m);
}

// The product comes back interleaved as in rigder and is regrouped: for n = 6, fe(1) to fe(6) are
// the x components and fe(7) to fe(12) the y ones. f has room for 10 nodes.
void forvir(FView<double> dke, FView<double> ue, FView<double> fe, int32_t method, int32_t n) {
    if (method == 2) stop_with_text("FORVIR : DERIVEE DE RIGIDITE PAR DIFFERENCES NON DISPONIBLE");
    std::array<double, 20> f{};
    multke(dke, ue, FView<double>(f.data(), 2 * int64_t{n}), 2 * n);
    for (int32_t k = 1; k <= n; ++k) {
        fe(k) = f[2 * k - 2];
        fe(n + k) = f[2 * k - 1];
    }
}

// The y half of fe starts at n + 1, so kn must have exactly the node count given to forvir.
// Contributions are added to global, which has to be initialised before the first element.
void assvir(FView<double> fe, FView<double> global, FView<int32_t> kn, FView<int32_t> kdlnc, FView<int32_t> kneq) {
    const int32_t n = static_cast<int32_t>(kn.size());
    for (int32_t k = 1; k <= n; ++k) {
        const int64_t p = kdlnc(kn(k));
        const int32_t qx = kneq(p + 1), qy = kneq(p + 2);
        // A component whose equation number is zero or negative has no place in global and is
        // dropped.
        if (qx > 0) global(qx) += fe(k);
        if (qy > 0) global(qy) += fe(n + k);
    }
}

} // namespace voran
