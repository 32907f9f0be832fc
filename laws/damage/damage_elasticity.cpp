// Elastic matrices of the damage laws and the masonry model (elasmat): the
// isotropic compliance and stiffness, and the orthotropic stiffness from
// nine engineering constants turned from the material axes to the model's;
// and the dense inverse of the toolbox's return projections.
//
// Matrices are 36 reals by columns: 6 x 6 in the order xx, yy, zz, xy, yz, xz
// (shear rows on engineering strains); the isotropic stiffness in
// axisymmetry is 4 x 4 (xx, yy, xy, zz); the orthotropic plane matrices are
// 3 x 3 (xx, yy, xy).  Moduli in the data's stress unit, angles in degrees.
#include "laws/damage/damage_laws.hpp"

#include "fe/dense_products.hpp"
#include "fe/dense_solvers.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double deg = 3.141592653589793 / 180.0;
constexpr double dlim1 = 1e-4; // stability limit of the orthotropic constants

double &at(FView<double> c, int32_t i, int32_t j, int32_t n) { return c(i + n * (j - 1)); }

// C := B(-t) C B(t) with the bortho variants vm (at -t) and vp (at t), order n.
void turn_plane(FView<double> c, double t, int32_t n, int32_t vm, int32_t vp) {
    double left[36], right[36], tmp[36], out[36];
    FView<double> l(left, 36), r(right, 36), w(tmp, 36), o(out, 36);
    bortho(l, -t, 0.0, 2, vm);
    bortho(r, t, 0.0, 2, vp);
    double cc[36] = {};
    for (int32_t k = 1; k <= n * n; ++k) cc[k - 1] = c(k);
    FView<double> cv(cc, 36);
    prodmc(w, r, cv, n); // C B(t)
    prodmc(o, w, l, n);  // B(-t) C B(t)
    for (int32_t k = 1; k <= n * n; ++k) c(k) = out[k - 1];
}

[[noreturn]] void frame_kind_refused(int32_t option, int32_t rotation, int32_t ig, double x, double y, double z) {
    lwrite(6, std::string("XG,YG,ZG"), x, y, z);
    lwrite(6, std::string("IE,IR,IG"), option, rotation, ig);
    stop_with_text("sous programme ELASMAT, type de repere IG non prevu pour la rotation");
}

} // namespace

void inverse(FView<double> a, FView<double> b, int32_t n) {
    if (n < 1) return;
    const int64_t nn = int64_t(n) * n;
    for (int64_t k = 1; k <= nn; ++k) b(k) = a(k);
    // Row pivoting: a zero row or a zero pivot stops in lu_factor.
    lu_invers(b, n);
    for (int64_t k = 1; k <= nn; ++k)
        if (!std::isfinite(b(k))) stop_with_text("INVERSE : matrice singuliere");
}

void elasmat(FView<double> v, FView<double> c, int32_t kind, int32_t ndim, FView<double> x, double px, double py,
             double pz, int32_t option, int32_t rotation, int32_t ig) {
    for (int32_t k = 1; k <= 36; ++k) c(k) = 0.0;
    if (option == 3) {
        const double e = v(2), nu = v(3);
        const double a = 1.0 / e, b = -nu / e, g = 2.0 * (1.0 + nu) / e;
        if (kind == 4) {
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) at(c, i, j, 6) = i == j ? a : b;
            for (int32_t i = 4; i <= 6; ++i) at(c, i, i, 6) = g;
        } else if (kind == 1) {
            at(c, 1, 1, 6) = at(c, 2, 2, 6) = (1.0 - nu * nu) / e;
            at(c, 1, 2, 6) = at(c, 2, 1, 6) = -nu * (1.0 + nu) / e;
            at(c, 4, 4, 6) = g;
        } else if (kind == 3) {
            at(c, 1, 1, 6) = at(c, 2, 2, 6) = a;
            at(c, 1, 2, 6) = at(c, 2, 1, 6) = b;
            at(c, 4, 4, 6) = g;
        }
        return;
    }
    if (option == 4) {
        double e = v(2), nu = v(3);
        if (kind == 3) {
            // Plane stress: the plane-strain formulas with E*, nu*.
            e = e * (1.0 + 2.0 * nu) / ((1.0 + nu) * (1.0 + nu));
            nu = nu / (1.0 + nu);
        }
        const double lambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
        const double mu = e / (2.0 * (1.0 + nu));
        if (kind == 1 || kind == 3) {
            at(c, 1, 1, 6) = at(c, 2, 2, 6) = lambda + 2.0 * mu;
            at(c, 1, 2, 6) = at(c, 2, 1, 6) = lambda;
            at(c, 4, 4, 6) = mu;
        } else if (kind == 2) {
            // 4 x 4: xx, yy, xy, zz.
            static constexpr int32_t normal[3] = {1, 2, 4};
            for (int32_t i : normal)
                for (int32_t j : normal) at(c, i, j, 4) = i == j ? lambda + 2.0 * mu : lambda;
            at(c, 3, 3, 4) = mu;
        } else if (kind == 4) {
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) at(c, i, j, 6) = i == j ? lambda + 2.0 * mu : lambda;
            for (int32_t i = 4; i <= 6; ++i) at(c, i, i, 6) = mu;
        }
        return;
    }
    if (option != 5) return;

    const double e1 = v(2), e2 = v(3), e3 = v(4), nu12 = v(5), nu23 = v(6), nu13 = v(7), g12 = v(8);
    const double g23 = ndim == 2 ? g12 : v(9), g13 = ndim == 2 ? g12 : v(10);
    const double nu31 = e3 * nu13 / e1, nu21 = nu12 * e2 / e1, nu32 = e3 * nu23 / e2;
    const double delta = 1.0 - 2.0 * nu23 * nu31 * nu12 - nu23 * nu32 - nu13 * nu31 - nu12 * nu21;
    if (delta < dlim1) {
        lwrite(6, std::string("YB,YH,YN   "), e1, e2, e3);
        lwrite(6, std::string("GBN,GBH,GHN"), g13, g12, g23);
        lwrite(6, std::string("PBN,PBH,PHN"), nu13, nu12, nu23);
        lwrite(6, std::string("PNB,PHB,PNH"), nu31, nu21, nu32);
        lwrite(6, std::string("XG,YG,ZG"), px, py, pz);
        lwrite(6, std::string("DELTA="), delta, std::string(" >"), std::string(" DLIM="), dlim1);
        lwrite(6, std::string("IE,IR,IG"), option, rotation, ig);
        stop_with_text("sous programme ELASMAT, Elasticite orthotrope : condition de stabilite non verifiee");
    }
    const bool spatial = kind == 4 || ndim == 3;
    if (kind == 2 && !spatial) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR NELAS=14, 15, 16 et 17");
    if (kind == 1 && !spatial) {
        at(c, 1, 1, 3) = (1.0 - nu23 * nu32) * e1 / delta;
        at(c, 1, 2, 3) = at(c, 2, 1, 3) = (nu23 * nu31 + nu21) * e1 / delta;
        at(c, 2, 2, 3) = (1.0 - nu13 * nu31) * e2 / delta;
        at(c, 3, 3, 3) = g12;
        x(1) = (nu12 * nu23 + nu13) * e3 / delta;
        x(2) = (nu13 * nu21 + nu23) * e3 / delta;
    } else if (kind == 3 && !spatial) {
        const double q = 1.0 - nu12 * nu21;
        at(c, 1, 1, 3) = e1 / q;
        at(c, 1, 2, 3) = at(c, 2, 1, 3) = nu21 * e1 / q;
        at(c, 2, 2, 3) = e2 / q;
        at(c, 3, 3, 3) = g12;
    } else if (spatial) {
        at(c, 1, 1, 6) = (1.0 - nu23 * nu32) * e1 / delta;
        at(c, 2, 1, 6) = (nu23 * nu31 + nu21) * e1 / delta;
        at(c, 3, 1, 6) = (nu21 * nu32 + nu31) * e1 / delta;
        at(c, 1, 2, 6) = (nu13 * nu32 + nu12) * e2 / delta;
        at(c, 2, 2, 6) = (1.0 - nu13 * nu31) * e2 / delta;
        at(c, 3, 2, 6) = (nu31 * nu12 + nu32) * e2 / delta;
        at(c, 1, 3, 6) = (nu12 * nu23 + nu13) * e3 / delta;
        at(c, 2, 3, 6) = (nu13 * nu21 + nu23) * e3 / delta;
        at(c, 3, 3, 6) = (1.0 - nu12 * nu21) * e3 / delta;
        at(c, 4, 4, 6) = g12;
        at(c, 5, 5, 6) = g23;
        at(c, 6, 6, 6) = g13;
    } else {
        return; // no layout for this kind
    }
    if (rotation != 2) return;

    // Orientation data V(11) to V(18).
    double data[20] = {};
    for (int32_t k = 1; k <= 8; ++k) data[k - 1] = v(10 + k);
    FView<double> dv(data, 20);
    double r[9] = {};
    FView<double> rv(r, 9);
    double theta = 0.0;
    if (ig == 1) {
        if (ndim == 2)
            theta = v(11) * deg;
        else
            passag(v(11) * deg, v(12) * deg, v(13) * deg, rv, 2);
    } else if (ig == 2) {
        passa3(dv, px, py, pz, ndim, theta, rv);
        // passa3's axes are its columns; anisor takes them as rows.
        if (ndim == 3) {
            const double c[9] = {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]};
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < 3; ++j) r[i + 3 * j] = c[j + 3 * i];
        }
    } else {
        frame_kind_refused(option, rotation, ig, px, py, pz);
    }
    if (ndim == 2) {
        if (kind == 4) {
            turn_plane(c, theta, 6, 6, 5);
        } else {
            turn_plane(c, theta, 3, 3, 1);
            if (kind == 1) {
                const double co = std::cos(theta), si = std::sin(theta);
                c(10) = x(1) * co * co + x(2) * si * si;
                c(11) = x(1) * si * si + x(2) * co * co;
                c(12) = (x(1) - x(2)) * co * si;
            }
        }
        return;
    }
    double t[36], out[36];
    FView<double> tv(t, 36), ov(out, 36);
    anisor(rv, tv);
    procbc(ov, c, tv, 6, 6, 4); // T^T C T
    for (int32_t k = 1; k <= 36; ++k) c(k) = out[k - 1];
}

} // namespace voran
