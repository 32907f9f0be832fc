// Components of a vector given in global axes along the transverse local
// axes of a 2-node beam (cable data of the prestress load).
#include "model/char.hpp"

#include "families/plane_beam.hpp"
#include "kernel/stop.hpp"

#include <cmath>

namespace voran {

void calgpc(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t ie, const FArray<double> &vcorg,
            FView<double> material, FView<double> section, int32_t ndim, double gx, double gy, double gz,
            double &t1, double &t2) {
    const int32_t n1 = knte(kpnte(ie)), n2 = knte(kpnte(ie) + 1);
    if (ndim == 2) {
        FArray<double> vcore(4);
        for (int32_t c = 1; c <= 2; ++c) {
            vcore(c) = vcorg(int64_t(n1 - 1) * 2 + c);
            vcore(2 + c) = vcorg(int64_t(n2 - 1) * 2 + c);
        }
        // Axis (c, s) from node 1 towards node 2: t1 = gx s - gy c.
        const PlaneBeam beam = parpp(vcore.view(), section, material);
        t1 = gx * beam.s - gy * beam.c;
        t2 = 0.0;
        return;
    }
    double a[3] = {};
    double len = 0.0;
    for (int32_t c = 0; c < ndim; ++c) {
        a[c] = vcorg(int64_t(n2 - 1) * ndim + c + 1) - vcorg(int64_t(n1 - 1) * ndim + c + 1);
        len += a[c] * a[c];
    }
    len = std::sqrt(len);
    for (double &x : a) x /= len;
    // Axis 2: the reference vector without its axial part, normalised;
    // axis 3 = axis 1 x axis 2.
    double v[3] = {section(11), section(12), section(13)};
    const double along = v[0] * a[0] + v[1] * a[1] + v[2] * a[2];
    for (int32_t c = 0; c < 3; ++c) v[c] -= along * a[c];
    const double vn = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (vn < 1e-5)
        stop_at_once({" CALAX3 : vecteur de reference parallele a l'axe de la poutre",
                      " CALAX3 : reference vector parallel to the beam axis"});
    for (double &x : v) x /= vn;
    const double w[3] = {a[1] * v[2] - a[2] * v[1], a[2] * v[0] - a[0] * v[2], a[0] * v[1] - a[1] * v[0]};
    t1 = gx * w[0] + gy * w[1] + gz * w[2];
    t2 = gx * v[0] + gy * v[1] + gz * v[2];
}

} // namespace voran
