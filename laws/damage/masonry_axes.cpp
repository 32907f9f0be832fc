// Masonry axes in the model: x along the bed joints, y across them in the
// plane of the wall, z normal to the wall, the axes B, H, N of the masonry
// constants, in this order in 2D and 3D alike.  Frame kind 1 has fixed
// angles: TETA from Ox to x in 2D; in 3D x, y, z are the columns of
// Rz(PSI) Rx(TETA) Rz(PHI), as the toolbox's orthotropic elastic laws take
// their material axes (zero angles: the model's axes).  Frame kind 2
// follows an ellipse (arches and vaults): the bed-joint direction at a
// point is the normal of the ellipse through the point of the ellipse
// nearest to it, found by one gradient step; in 3D y is the ellipse's
// tangent and z the vault's axis.
//
// Angles of the data in degrees; coordinates in the model's length unit.
// A 3 x 3 frame is stored by columns, its columns the frame's axes (x, y,
// z) in the model's components; a tensor A becomes R^T A R in frame
// components.  (The toolbox's rotations take frames by rows: their callers
// transpose.)
#include "laws/damage/damage_laws.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double deg = pi / 180.0;

// The normal angle of the ellipse u^2/A^2 + v^2/B^2 = 1 at the point of (u,
// v) moved onto it by one gradient step.
double ellipse_normal(double u, double v, double a, double b) {
    const double a2 = a * a, b2 = b * b;
    const double f = u * u / a2 + v * v / b2 - 1.0;
    const double lambda = f / (4.0 * u * u / (a2 * a2) + 4.0 * v * v / (b2 * b2));
    const double up = (1.0 - 2.0 * lambda / a2) * u;
    const double vp = (1.0 - 2.0 * lambda / b2) * v;
    if (up == 0.0) return pi / 2.0;
    if (vp == 0.0) return 0.0;
    double phi = std::atan(a2 * vp / (b2 * up));
    if (up < 0.0) phi += pi;
    return phi;
}

void plane_rotation(double alpha, double r[9]) {
    const double c = std::cos(alpha), s = std::sin(alpha);
    // Columns (c, s, 0), (-s, c, 0), (0, 0, 1).
    const double m[9] = {c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0};
    for (int k = 0; k < 9; ++k) r[k] = m[k];
}

} // namespace

void passa3(FView<double> data, double x, double y, double z, int32_t ndim, double &angle, FView<double> r) {
    if (ndim == 2) {
        const double beta = data(5) * deg;
        const double dx = x - data(1), dy = y - data(2);
        const double u = dx * std::cos(beta) + dy * std::sin(beta);
        const double v = dy * std::cos(beta) - dx * std::sin(beta);
        angle = ellipse_normal(u, v, data(3), data(4)) + beta;
        data(20) = angle;
        return;
    }
    if (ndim != 3) return;
    const double g = data(6) * deg, o = data(7) * deg, b = data(8) * deg;
    const double cg = std::cos(g), sg = std::sin(g), co = std::cos(o), so = std::sin(o);
    const double cb = std::cos(b), sb = std::sin(b);
    const double q1[3] = {cg * co, sg * co, -so};
    const double q2[3] = {cg * so * sb - sg * cb, cg * cb + sg * so * sb, co * sb};
    const double q3[3] = {sg * sb + cg * so * cb, sg * so * cb - cg * sb, co * cb};
    const double d[3] = {x - data(1), y - data(2), z - data(3)};
    const double u = q2[0] * d[0] + q2[1] * d[1] + q2[2] * d[2];
    const double v = q3[0] * d[0] + q3[1] * d[1] + q3[2] * d[2];
    const double phi = ellipse_normal(u, v, data(4), data(5));
    const double c = std::cos(phi), s = std::sin(phi);
    for (int32_t i = 1; i <= 3; ++i) {
        r(i) = c * q2[i - 1] + s * q3[i - 1];     // along the bed joints: the ellipse normal
        r(i + 3) = c * q3[i - 1] - s * q2[i - 1]; // across them: its tangent
        r(i + 6) = q1[i - 1];                     // normal to the wall: the vault's axis
    }
    data(20) = phi;
}

void transform(FView<double> data, int32_t ndim, double x, double y, double z, const Tensor &a, Tensor &b,
               int32_t frame_kind) {
    double r[9] = {};
    FView<double> rv(r, 9);
    if (frame_kind == 1) {
        if (ndim == 2)
            plane_rotation(data(1) * deg, r);
        else
            passag(data(1) * deg, data(2) * deg, data(3) * deg, rv, 1);
    } else if (frame_kind == 2) {
        double alpha = 0.0;
        passa3(data, x, y, z, ndim, alpha, rv);
        if (ndim == 2) plane_rotation(alpha, r);
    } else {
        lwrite(6, std::string("XG,YG,ZG"), x, y, z);
        lwrite(6, std::string("IG"), frame_kind);
        stop_with_text("sous programme TRANSFORM, type de repere IG non prevu");
    }
    // B = (R^T A) R.
    double rt[9], am[9], w[9], out[9];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) rt[i + 3 * j] = r[j + 3 * i];
    for (int32_t k = 0; k < 9; ++k) am[k] = a.v[static_cast<std::size_t>(k)];
    matprod(FView<double>(w, 9), FView<double>(rt, 9), FView<double>(am, 9), 3);
    matprod(FView<double>(out, 9), FView<double>(w, 9), rv, 3);
    for (int32_t k = 0; k < 9; ++k) b.v[static_cast<std::size_t>(k)] = out[k];
}

} // namespace voran
