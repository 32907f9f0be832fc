// Elastic stiffness and compliance builders: the matrix of an isotropic,
// transversely isotropic, orthotropic or general anisotropic law, written in
// the global axes in the form the caller asks for (the compliance 6 x 6),
// the undrained water term and the stiffness of the reinforcement lines
// (laws/toolbox/toolbox.hpp).  Stress and strain order xx, yy, xy, zz (2D) or xx,
// yy, zz, xy, yz, xz (3D), engineering shear strains, moduli in the data's
// stress unit, angles in radians.
#include "laws/toolbox/toolbox.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <initializer_list>
#include <string>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

// D := L D R for 6 x 6 column-major matrices.
void sandwich_six(FView<double> d, double left[36], double right[36]) {
    double work[36], local[36];
    for (int32_t k = 1; k <= 36; ++k) local[k - 1] = d(k);
    prodmc(FView<double>(work, 36), FView<double>(right, 36), FView<double>(local, 36), 6); // D R
    prodmc(d, FView<double>(work, 36), FView<double>(left, 36), 6);                         // L D R
}

// b := a^T (6 x 6).
void transpose_six(const double a[36], double b[36]) {
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = 0; j < 6; ++j) b[i + 6 * j] = a[j + 6 * i];
}

// d (6 x 6) := Ts(-theta) d Te(theta) in 2D, T^T d T with T = anisor(p) in 3D.
void turn_six(FView<double> d, double theta, FView<double> p, int32_t ndim) {
    double left[36], right[36];
    if (ndim == 2) {
        bortho(FView<double>(left, 36), -theta, 0.0, 2, 6);
        bortho(FView<double>(right, 36), theta, 0.0, 2, 5);
    } else {
        anisor(p, FView<double>(right, 36));
        transpose_six(right, left);
    }
    sandwich_six(d, left, right);
}

// b (3 x 3) := Ts(-theta) b Te(theta).
void turn_plane(double b[9], double theta) {
    double left[36], right[36], work[9];
    bortho(FView<double>(left, 36), -theta, 0.0, 2, 3);
    bortho(FView<double>(right, 36), theta, 0.0, 2, 1);
    prodmc(FView<double>(work, 9), FView<double>(right, 9), FView<double>(b, 9), 3);
    prodmc(FView<double>(b, 9), FView<double>(work, 9), FView<double>(left, 9), 3);
}

} // namespace

void metyp1(double e, double nu, int32_t form, FView<double> d) {
    if (e < 0.0) stop_with_text("METYP1 : YOUNG < 0");
    if (nu <= -1.0) stop_with_text("METYP1 : POISS <= -1");
    if (nu >= 0.5) stop_with_text("METYP1 : POISS >= 0.5");
    auto at = [&](int32_t i, int32_t j, int32_t ld) -> double & { return d(i + ld * (j - 1)); };
    // The plane-strain block (ld 3), with the zz column when asked.
    auto plane = [&](double ee, double v, bool zz_column) {
        const double lambda = ee * v / ((1.0 + v) * (1.0 - 2.0 * v)), g = ee / (2.0 * (1.0 + v));
        at(1, 1, 3) = at(2, 2, 3) = lambda + 2.0 * g;
        at(1, 2, 3) = at(2, 1, 3) = lambda;
        at(3, 3, 3) = g;
        if (zz_column) at(1, 4, 3) = at(2, 4, 3) = lambda;
    };
    const double lambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu)), g = e / (2.0 * (1.0 + nu));
    switch (form) {
    case 1: plane(e, nu, true); break;
    case 2:
        for (int32_t i : {1, 2, 4})
            for (int32_t j : {1, 2, 4}) at(i, j, 4) = i == j ? lambda + 2.0 * g : lambda;
        at(3, 3, 4) = g;
        break;
    case 3:
        // E' = E (1 + 2 nu) / (1 + nu)^2 and nu' = nu / (1 + nu) in the
        // plane-strain formulas give E / (1 - nu^2) [[1, nu, 0], [nu, 1, 0],
        // [0, 0, (1 - nu) / 2]].
        plane(e * (1.0 + 2.0 * nu) / ((1.0 + nu) * (1.0 + nu)), nu / (1.0 + nu), false);
        break;
    case 4:
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) at(i, j, 6) = i == j ? lambda + 2.0 * g : lambda;
        for (int32_t i = 4; i <= 6; ++i) at(i, i, 6) = g;
        break;
    default: break;
    }
}

void metyp2(double e1, double e2, double nu1, double nu2, double g, double theta, double phi, int32_t form,
            int32_t request, int32_t ndim, FView<double> d) {
    if (e1 < 1e-20 && e2 < 1e-20) return;
    const double delta = 1.0 - nu1 - 2.0 * nu2 * nu2 * e1 / e2;
    if (delta < 1e-4) msgerr("EL0102", 102, 1, 9999);
    const double o = nu2 * nu2 * e1 / e2, a = e1 / (delta * (1.0 + nu1));
    const double c11 = (1.0 - o) * a, c13 = (nu1 + o) * a, c12 = e1 * nu2 / delta, c22 = e2 * (1.0 - nu1) / delta;
    const double gp = e1 / (2.0 * (1.0 + nu1));
    auto at = [&](int32_t i, int32_t j, int32_t ld) -> double & { return d(i + ld * (j - 1)); };
    auto six = [&](int32_t i, int32_t j, double v) { at(i, j, 6) = at(j, i, 6) = v; };

    if (ndim == 3) {
        // Axes 1 and 2 span the plane of isotropy, axis 3 is the axis.
        six(1, 1, c11);
        six(2, 2, c11);
        six(1, 2, c13);
        six(1, 3, c12);
        six(2, 3, c12);
        six(3, 3, c22);
        six(4, 4, gp);
        six(5, 5, g);
        six(6, 6, g);
        double p[9];
        passa2(theta, phi, FView<double>(p, 9), 1);
        turn_six(d, theta, FView<double>(p, 9), 3);
        return;
    }
    if (ndim != 2) return;
    // 2D: material axis 1 and z in the plane of isotropy, axis 2 the axis.
    const double c = std::cos(theta), s = std::sin(theta);
    if (form == 4) {
        six(1, 1, c11);
        six(3, 3, c11);
        six(2, 2, c22);
        six(1, 2, c12);
        six(2, 3, c12);
        six(1, 3, c13);
        six(4, 4, g);
        six(5, 5, g);
        six(6, 6, gp);
        turn_six(d, theta, FView<double>(), 2);
        return;
    }
    if (form < 1 || form > 3) return;
    double b[9] = {c11, c12, 0.0, c12, c22, 0.0, 0.0, 0.0, g};
    if (form == 3) {
        const double v = 1.0 / (1.0 - o);
        b[0] = v * e1;
        b[1] = b[3] = v * nu2 * e1;
        b[4] = v * e2;
    }
    turn_plane(b, theta);
    const int32_t ld = form == 2 ? 4 : 3;
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 3; ++i) at(i, j, ld) = b[(i - 1) + 3 * (j - 1)];
    // Couplings of the in-plane components with the out-of-plane strain.
    const double zx = c13 * c * c + c12 * s * s, zy = c13 * s * s + c12 * c * c, zs = (c13 - c12) * c * s;
    if (form == 1 && request == 0) {
        at(1, 4, 3) = zx;
        at(2, 4, 3) = zy;
        at(3, 4, 3) = zs;
    } else if (form == 2) {
        at(1, 4, 4) = at(4, 1, 4) = zx;
        at(2, 4, 4) = at(4, 2, 4) = zy;
        at(3, 4, 4) = at(4, 3, 4) = zs;
        at(4, 4, 4) = c11;
    }
}

// S (6 x 6): 1/E on the normal diagonal, -nu/E between two normal
// components, 2 (1 + nu)/E on the shear diagonal.
void mstyp1(double e, double nu, FView<double> s) {
    if (e <= 0.0) stop_with_text("MSTYP1 : YOUNG <= 0");
    if (nu <= -1.0) stop_with_text("MSTYP1 : POISS <= -1");
    if (nu >= 0.5) stop_with_text("MSTYP1 : POISS >= 0.5");
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) s(i + 6 * (j - 1)) = i == j ? 1.0 / e : -nu / e;
    for (int32_t i = 4; i <= 6; ++i) s(i + 6 * (i - 1)) = 2.0 * (1.0 + nu) / e;
}

// The inverse of metyp2's form 4 for the same frame.  The stiffness in the
// global axes is Te^T D Te, so the compliance is Te^-1 S Te^-T: in 2D
// Te(-theta) S Ts(theta); in 3D T S T^T with T the strain transformation of
// the transposed frame.
void mstyp2(double e1, double e2, double nu1, double nu2, double g, double theta, double phi, int32_t ndim,
            FView<double> s) {
    for (int32_t k = 1; k <= 36; ++k) s(k) = 0.0;
    if (ndim != 2 && ndim != 3) return;
    auto six = [&](int32_t i, int32_t j, double v) { s(i + 6 * (j - 1)) = s(j + 6 * (i - 1)) = v; };
    if (ndim == 2) {
        // Axis of orthotropy: material axis 2.
        six(1, 1, 1.0 / e1);
        six(3, 3, 1.0 / e1);
        six(2, 2, 1.0 / e2);
        six(1, 2, -nu2 / e2);
        six(2, 3, -nu2 / e2);
        six(1, 3, -nu1 / e1);
        six(4, 4, 1.0 / g);
        six(5, 5, 1.0 / g);
        six(6, 6, 2.0 * (1.0 + nu1) / e1);
    } else {
        six(1, 1, 1.0 / e1);
        six(2, 2, 1.0 / e1);
        six(3, 3, 1.0 / e2);
        six(1, 2, -nu1 / e1);
        six(1, 3, -nu2 / e2);
        six(2, 3, -nu2 / e2);
        six(4, 4, 2.0 * (1.0 + nu1) / e1);
        six(5, 5, 1.0 / g);
        six(6, 6, 1.0 / g);
    }
    double left[36], right[36];
    if (ndim == 2) {
        bortho(FView<double>(left, 36), -theta, 0.0, 2, 5);
        bortho(FView<double>(right, 36), theta, 0.0, 2, 6);
    } else {
        double p[9];
        passa2(theta, phi, FView<double>(p, 9), 2);
        anisor(FView<double>(p, 9), FView<double>(left, 36));
        transpose_six(left, right);
    }
    sandwich_six(s, left, right);
}

void metyp3(double nu12, double nu23, double nu13, double e1, double e2, double e3, double g12, double g23,
            double g13, double theta, FView<double> p, int32_t form, int32_t ndim, FView<double> d) {
    const double nu21 = nu12 * e2 / e1, nu31 = nu13 * e3 / e1, nu32 = nu23 * e3 / e2;
    const double delta = 1.0 - nu12 * nu21 - nu23 * nu32 - nu13 * nu31 - 2.0 * nu12 * nu23 * nu31;
    if (delta < 1e-4) {
        lwrite(6, std::string("COEF"), delta);
        msgerr("METYP3", 1108, 1, 9999);
    }
    if (form == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR NELAS=14, 15, 16 et 17");
    double c[6][6] = {};
    c[0][0] = (1.0 - nu32 * nu23) * e1 / delta;
    c[1][0] = (nu21 + nu31 * nu23) * e1 / delta;
    c[2][0] = (nu31 + nu21 * nu32) * e1 / delta;
    c[0][1] = (nu12 + nu32 * nu13) * e2 / delta;
    c[1][1] = (1.0 - nu31 * nu13) * e2 / delta;
    c[2][1] = (nu32 + nu31 * nu12) * e2 / delta;
    c[0][2] = (nu13 + nu12 * nu23) * e3 / delta;
    c[1][2] = (nu23 + nu13 * nu21) * e3 / delta;
    c[2][2] = (1.0 - nu12 * nu21) * e3 / delta;
    c[3][3] = g12;
    c[4][4] = g23;
    c[5][5] = g13;
    auto at = [&](int32_t i, int32_t j, int32_t ld) -> double & { return d(i + ld * (j - 1)); };
    if (ndim == 3 || form == 4) {
        for (int32_t i = 1; i <= 6; ++i)
            for (int32_t j = 1; j <= 6; ++j) at(i, j, 6) = c[i - 1][j - 1];
        turn_six(d, theta, p, ndim);
        return;
    }
    if (form != 1 && form != 3) return;
    double b[9] = {c[0][0], c[1][0], 0.0, c[0][1], c[1][1], 0.0, 0.0, 0.0, g12};
    if (form == 3) {
        const double w = 1.0 - nu21 * nu12;
        b[0] = e1 / w;
        b[1] = b[3] = nu21 * e1 / w;
        b[4] = e2 / w;
    }
    turn_plane(b, theta);
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 3; ++i) at(i, j, 3) = b[(i - 1) + 3 * (j - 1)];
    if (form == 1) {
        const double co = std::cos(theta), si = std::sin(theta);
        const double c13 = (nu12 * nu23 + nu13) * e3 / delta, c23 = (nu13 * nu21 + nu23) * e3 / delta;
        at(1, 4, 3) = c13 * co * co + c23 * si * si;
        at(2, 4, 3) = c13 * si * si + c23 * co * co;
        at(3, 4, 3) = (c13 - c23) * co * si;
    }
}

void mstyp3(double e1, double e2, double e3, double nu13, double nu12, double nu23, double g12, double g23,
            double g13, double theta, FView<double> p, int32_t ndim, int32_t form, FView<double> s) {
    for (int32_t k = 1; k <= 36; ++k) s(k) = 0.0;
    auto six = [&](int32_t i, int32_t j, double v) { s(i + 6 * (j - 1)) = s(j + 6 * (i - 1)) = v; };
    if (ndim == 2 && form == 1) {
        // The plane-strain reduced terms: S_ij - S_i3 S_j3 / S_33.
        six(1, 1, (1.0 - nu13 * nu13 * e3 / e1) / e1);
        six(1, 2, -(nu13 * nu23 * e3 / e2 + nu12) / e1);
        six(2, 2, (1.0 - nu23 * nu23 * e3 / e2) / e2);
        six(4, 4, 1.0 / g12);
    } else {
        six(1, 1, 1.0 / e1);
        six(2, 2, 1.0 / e2);
        six(3, 3, 1.0 / e3);
        six(1, 2, -nu12 / e1);
        six(1, 3, -nu13 / e1);
        six(2, 3, -nu23 / e2);
        six(4, 4, 1.0 / g12);
        six(5, 5, 1.0 / g23);
        six(6, 6, 1.0 / g13);
    }
    // The stiffness is Te^T D Te, so S := Te^-1 S Te^-T: in 2D Te(-theta) S
    // Ts(theta); in 3D T S T^T with T of the transposed frame.
    double left[36], right[36];
    if (ndim == 2) {
        bortho(FView<double>(left, 36), -theta, 0.0, 2, 5);
        bortho(FView<double>(right, 36), theta, 0.0, 2, 6);
    } else {
        double pt[9];
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) pt[(i - 1) + 3 * (j - 1)] = p(j + 3 * (i - 1));
        anisor(FView<double>(pt, 9), FView<double>(left, 36));
        transpose_six(left, right);
    }
    sandwich_six(s, left, right);
}

void metyp4(FView<double> c, double theta, FView<double> p, int32_t form, int32_t ndim, FView<double> d) {
    if (ndim == 2 && form == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR NELAS=18/19");
    if (ndim == 2 && form == 3) stop_with_text("CONTRAINTE PLANE NON PREVUE POUR NELAS=18/19");
    auto at = [&](int32_t i, int32_t j, int32_t ld) -> double & { return d(i + ld * (j - 1)); };
    if (ndim == 3 || form == 4) {
        // C1 to C21: the lower triangle column by column.
        int32_t k = 1;
        for (int32_t j = 1; j <= 6; ++j)
            for (int32_t i = j; i <= 6; ++i, ++k) at(i, j, 6) = at(j, i, 6) = c(k);
        turn_six(d, theta, p, ndim);
        return;
    }
    if (form != 1) return;
    double b[9] = {c(1), c(2), c(4), c(2), c(7), c(9), c(4), c(9), c(16)};
    turn_plane(b, theta);
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 3; ++i) at(i, j, 3) = b[(i - 1) + 3 * (j - 1)];
    const double co = std::cos(theta), si = std::sin(theta);
    at(1, 4, 3) = c(3) * co * co + c(8) * si * si;
    at(2, 4, 3) = c(3) * si * si + c(8) * co * co;
    at(3, 4, 3) = (c(3) - c(8)) * co * si;
}

void mstyp4(FView<double> s) {
    for (int32_t k = 1; k <= 36; ++k) s(k) = 0.0;
    stop_with_text("SUBROUTINE MSTYP4 - matrice de souplesse non implementee pour NELAS=9");
}

void menndr(FView<double> d, double a, int32_t form) {
    auto add = [&](std::initializer_list<int32_t> rows, std::initializer_list<int32_t> cols, int32_t ld) {
        for (int32_t i : rows)
            for (int32_t j : cols) d(i + ld * (j - 1)) += a;
    };
    switch (form) {
    case 1:
        add({1, 2}, {1, 2}, 3);
        add({1, 2}, {4}, 3);
        break;
    case 2: add({1, 2, 4}, {1, 2, 4}, 4); break;
    case 3: msgerr("EL0102", 1103, 1, 9999);
    case 4: add({1, 2, 3}, {1, 2, 3}, 6); break;
    default: break;
    }
}

void merenf(FView<int32_t> kprop, FView<double> vprop, FView<double> state, int32_t point, double x, double y,
            double z, int32_t form, int32_t ndim, FView<double> r) {
    for (int32_t k = 1; k <= 36; ++k) r(k) = 0.0;
    const int32_t nat = ndim == 3 ? 4 : kprop(2);
    for (int32_t i = 1; i <= kprop(13); ++i) {
        // Behaviour list: ICOMP, K, ..., S, eta; geometry list: indicator,
        // values.
        double b[40] = {}, g[40] = {}, unused[40] = {};
        par000(kprop, vprop, FView<double>(b, 40), FView<double>(g, 40), FView<double>(unused, 40), 3, i);
        double local[3] = {};
        rnfloc(FView<double>(b, 40), FView<double>(g, 40), x, y, z, FView<double>(local, 3), nat);
        const double theta = local[0] * kDegree, phi = local[1] * kDegree, h = local[2];
        const int32_t icomp = static_cast<int32_t>(b[0]);
        if (plas.imet == 2 && icomp > 1) {
            // Under the tangent method a line at its tensile limit l = h S / K
            // or at its compressive limit l eta has no stiffness.  A line of
            // zero strength (or zero modulus) holds no force either way, so it
            // has none at any state; a zero compressive limit alone (a line
            // that works in tension only) is never taken as reached.
            double w[99] = {};
            int32_t ioff = 0;
            var000(kprop, FView<double>(), state, point, FView<double>(w, 99), 3, i, ioff, 0);
            if (icomp <= 5) {
                const double l = b[1] != 0.0 ? h * b[3] / b[1] : 0.0, t = l * b[4];
                if (l == 0.0) continue;
                if (std::fabs(w[0] / l - 1.0) < 1e-8 || (t != 0.0 && std::fabs(w[0] / t + 1.0) < 1e-8)) continue;
            }
        }
        const double c = std::cos(theta), s = std::sin(theta);
        if (form == 1 || form == 2 || form == 3) {
            const double v[3] = {c * c, s * s, c * s};
            const int32_t ld = form == 2 ? 4 : 3;
            for (int32_t j = 1; j <= 3; ++j)
                for (int32_t k = 1; k <= 3; ++k) r(k + ld * (j - 1)) += h * v[k - 1] * v[j - 1];
        } else if (form == 4) {
            const double n[3] = {c * std::cos(phi), s * std::cos(phi), std::sin(phi)};
            const double v[6] = {n[0] * n[0], n[1] * n[1], n[2] * n[2], n[0] * n[1], n[1] * n[2], n[0] * n[2]};
            for (int32_t j = 1; j <= 6; ++j)
                for (int32_t k = 1; k <= 6; ++k) r(k + 6 * (j - 1)) += h * v[k - 1] * v[j - 1];
        }
    }
}

} // namespace voran
