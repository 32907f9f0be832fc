// Direction-dependent toolbox criteria: Coulomb friction on one plane of
// weakness (11, 12, 13, potco, once the dispatcher has built the normal)
// and the Hill-type quadratic forms of the stress in the material's
// anisotropy axes (22, 23, 28, 29: calcp builds the matrix, aniso turns the
// stress, pothil evaluates).
//
// Stresses are 3 x 3 tensors, tension positive, in the units of the data;
// the six components of a symmetric tensor are 11, 22, 33, 12, 23, 13 with
// tensor shears; the Hill matrix P is 6 x 6 by columns in that order.
// Angles of potco in radians; the anisotropy angles in degrees.
#include "laws/toolbox/yield_functions.hpp"

#include "laws/toolbox/toolbox.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

double &at6(FView<double> p, int32_t i, int32_t j) { return p(i + 6 * (j - 1)); }

} // namespace

void potco(double c, double phi, double nx, double ny, double nz, const Tensor &sig, Tensor &df, double &f,
           int32_t mode) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    const std::array<double, 3> n = {nx / len, ny / len, nz / len};
    // Traction t = sig n, normal stress n.t, shear tau = t - sigma_n n.
    std::array<double, 3> t{}, tau{}, m{};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            t[static_cast<std::size_t>(i - 1)] += sig(i, j) * n[static_cast<std::size_t>(j - 1)];
    const double sn = t[0] * n[0] + t[1] * n[1] + t[2] * n[2];
    for (std::size_t i = 0; i < 3; ++i) tau[i] = t[i] - sn * n[i];
    const double tl = std::sqrt(tau[0] * tau[0] + tau[1] * tau[1] + tau[2] * tau[2]);
    if (tl > 1e-10)
        for (std::size_t i = 0; i < 3; ++i) m[i] = tau[i] / tl;
    const double tp = std::tan(phi);
    f = sn * tp + tl - c;
    if (mode == 0) return;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            const std::size_t a = static_cast<std::size_t>(i - 1), b = static_cast<std::size_t>(j - 1);
            df(i, j) = tp * n[a] * n[b] + (m[a] * n[b] + n[a] * m[b]) / 2.0;
        }
}

void calcp(FView<double> p, FView<double> crt, double /*spare*/, int32_t code, double /*x*/, double /*y*/,
           double /*z*/) {
    for (int32_t k = 1; k <= 36; ++k) p(k) = 0.0;
    // The normal block of a pressure-independent Hill form from the
    // squared reciprocal axis strengths a, b, c (in units of the reference).
    auto hill_normals = [&](double a, double b, double c) {
        at6(p, 1, 1) = 2.0 * a / 3.0;
        at6(p, 2, 2) = 2.0 * b / 3.0;
        at6(p, 3, 3) = 2.0 * c / 3.0;
        at6(p, 1, 2) = at6(p, 2, 1) = -(a + b - c) / 3.0;
        at6(p, 1, 3) = at6(p, 3, 1) = -(a - b + c) / 3.0;
        at6(p, 2, 3) = at6(p, 3, 2) = -(b - a + c) / 3.0;
    };
    switch (code) {
    case 22: {
        // SXX, SYY, SZZ, SXY, SYZ, SXZ, SREF.
        const double r = crt(8);
        auto sq = [r](double s) { return (r / s) * (r / s); };
        hill_normals(sq(crt(2)), sq(crt(3)), sq(crt(4)));
        at6(p, 4, 4) = 2.0 / 3.0 * sq(crt(5));
        at6(p, 5, 5) = 2.0 / 3.0 * sq(crt(6));
        at6(p, 6, 6) = 2.0 / 3.0 * sq(crt(7));
        break;
    }
    case 23: {
        // SXX, SYY, SZZ, S45 (uniaxial at 45 degrees in the plane of the
        // first two axes), SYZ, SXZ, SREF: as 22, the in-plane shear term
        // taken from the 45-degree strength, 1.5 P44 = 4 (SREF/S45)^2 - c.
        const double r = crt(8);
        auto sq = [r](double s) { return (r / s) * (r / s); };
        const double c = sq(crt(4));
        hill_normals(sq(crt(2)), sq(crt(3)), c);
        at6(p, 4, 4) = 2.0 / 3.0 * (4.0 * sq(crt(5)) - c);
        at6(p, 5, 5) = 2.0 / 3.0 * sq(crt(6));
        at6(p, 6, 6) = 2.0 / 3.0 * sq(crt(7));
        break;
    }
    case 28: {
        // S11, S22, BETA, S12.
        at6(p, 1, 1) = 2.0 / 3.0 / (crt(2) * crt(2));
        at6(p, 2, 2) = 2.0 / 3.0 / (crt(3) * crt(3));
        at6(p, 1, 2) = at6(p, 2, 1) = 2.0 / 3.0 * crt(4);
        at6(p, 4, 4) = 2.0 / 3.0 / (crt(5) * crt(5));
        break;
    }
    case 29: {
        // S11, S22, S33, BETA, S12, S23, S13.
        at6(p, 1, 1) = 2.0 / 3.0 / (crt(2) * crt(2));
        at6(p, 2, 2) = 2.0 / 3.0 / (crt(3) * crt(3));
        at6(p, 3, 3) = 2.0 / 3.0 / (crt(4) * crt(4));
        at6(p, 1, 2) = at6(p, 2, 1) = 2.0 / 3.0 * crt(5);
        at6(p, 4, 4) = 2.0 / 3.0 / (crt(6) * crt(6));
        at6(p, 5, 5) = 2.0 / 3.0 / (crt(7) * crt(7));
        at6(p, 6, 6) = 2.0 / 3.0 / (crt(8) * crt(8));
        break;
    }
    default: break;
    }
}

void aniso(double &psi, double &teta, double &phi, Tensor &s, FView<double> t) {
    psi *= kDegree;
    teta *= kDegree;
    phi *= kDegree;
    // R: the anisotropy axes in its columns; T the strain transformation
    // into them (rows of R^T).
    double r[9], rt[9];
    passag(psi, teta, phi, FView<double>(r, 9), 1);
    passag(psi, teta, phi, FView<double>(rt, 9), 2);
    anisor(FView<double>(rt, 9), t);
    Tensor turned;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double v = 0.0;
            for (int32_t k = 1; k <= 3; ++k)
                for (int32_t l = 1; l <= 3; ++l) v += r[k - 1 + 3 * (i - 1)] * s(k, l) * r[l - 1 + 3 * (j - 1)];
            turned(i, j) = v;
        }
    s = turned;
}

void pothil(FView<double> p, double sref, double psi, double teta, double phi, int32_t /*code*/, const Tensor &sig,
            Tensor &df, double &f, int32_t mode) {
    Tensor s = sig;
    double a1 = psi, a2 = teta, a3 = phi;
    double t[36];
    aniso(a1, a2, a3, s, FView<double>(t, 36));
    double x[9] = {};
    matvec(FView<double>(x, 9), s, 1);
    std::array<double, 6> px{};
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) px[static_cast<std::size_t>(i - 1)] += at6(p, i, j) * x[j - 1];
    double xpx = 0.0;
    for (std::size_t i = 0; i < 6; ++i) xpx += x[i] * px[i];
    f = 1.5 * xpx - sref * sref;
    if (mode == 0) return;
    // g = 3 P x is dF/dx over the six components of the turned stress, each
    // shear counted once: the tensor gradient in the anisotropy axes holds
    // half of it in each shear half, and turns back as R G R^T.
    Tensor g;
    g(1, 1) = 3.0 * px[0];
    g(2, 2) = 3.0 * px[1];
    g(3, 3) = 3.0 * px[2];
    g(1, 2) = g(2, 1) = 1.5 * px[3];
    g(2, 3) = g(3, 2) = 1.5 * px[4];
    g(1, 3) = g(3, 1) = 1.5 * px[5];
    double r[9];
    passag(a1, a2, a3, FView<double>(r, 9), 1);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double v = 0.0;
            for (int32_t k = 1; k <= 3; ++k)
                for (int32_t l = 1; l <= 3; ++l) v += r[i - 1 + 3 * (k - 1)] * g(k, l) * r[j - 1 + 3 * (l - 1)];
            df(i, j) = v;
        }
}

} // namespace voran
