// Components of a vector given in global axes along the transverse local
// axes of a 2-node beam (cable data of the prestress load).
#include "model/char.hpp"

#include "families/beams/plane_beam.hpp"
#include "families/beams/space_beam.hpp"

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
    FArray<double> vcore(6);
    for (int32_t c = 1; c <= 3; ++c) {
        vcore(c) = vcorg(int64_t(n1 - 1) * ndim + c);
        vcore(3 + c) = vcorg(int64_t(n2 - 1) * ndim + c);
    }
    // t1 along local axis 3, t2 along local axis 2.
    const SpaceBeam beam = parpt(vcore.view(), section, material);
    Vec3 y = beam.v, z{};
    calax3(beam.x, y, z);
    t1 = gx * z[0] + gy * z[1] + gz * z[2];
    t2 = gx * y[0] + gy * y[1] + gz * y[2];
}

} // namespace voran
