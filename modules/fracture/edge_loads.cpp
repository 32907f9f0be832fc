// Edge loads on the fracture model: the equivalent nodal forces of a load
// distributed along an element edge of 2 or 3 nodes.  With t the derivative
// of the edge position along the edge parameter, kinds 1 and 2 act along
// (t_y, -t_x)/|t| (the normal on the right of the edge direction), kinds 3
// and 4 along t/|t|; the intensity is interpolated from the nodes.
//   f(c, j) = sum_g N_j |t| w_g (2 pi r) sum_k N_k q(c, k)
#include "modules/fracture/fracture.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace voran {

void prs2d(FView<double> f, FView<double> vcore, FView<double> w, FView<double> n, FView<double> dn,
           FView<double> p, int32_t npg, int32_t nne, int32_t kind, int32_t iaxi, int32_t ndim) {
    // The nodal intensities are held for three nodes at most.
    if (nne > 3) stop_with_text("PRS2D : ARETE DE " + std::to_string(nne) + " NOEUDS, 3 AU PLUS");
    for (int32_t k = 1; k <= nne; ++k)
        for (int32_t c = 1; c <= ndim; ++c) f(int64_t{ndim} * (k - 1) + c) = 0.0;
    const double factor = iaxi == 1 ? 2.0 * M_PI : 1.0;
    const bool normal = kind == 1 || kind == 2;
    double q[2][3] = {};
    for (int32_t g = 1; g <= npg; ++g) {
        auto shape = [&](int32_t k) { return n(int64_t{nne} * (g - 1) + k); };
        auto slope = [&](int32_t k) { return dn(int64_t{nne} * (g - 1) + k); };
        double r = 1.0, tx = 0.0, ty = 0.0;
        if (iaxi == 1) {
            r = 0.0;
            for (int32_t k = 1; k <= nne; ++k) r += shape(k) * vcore(2 * int64_t{k} - 1);
        }
        for (int32_t k = 1; k <= nne; ++k) {
            tx += slope(k) * vcore(2 * int64_t{k} - 1);
            ty += slope(k) * vcore(2 * int64_t{k});
        }
        const double length = std::sqrt(tx * tx + ty * ty);
        if (!(length > 0.0))
            stop_with_text("PRS2D : TANGENTE NULLE AU POINT " + std::to_string(g) + " (ARETE DE LONGUEUR NULLE)");
        for (int32_t k = 1; k <= nne; ++k) {
            const double pk = p(2 * int64_t{k} - 1);
            q[0][k - 1] = normal ? pk * ty / length : pk * tx / length;
            q[1][k - 1] = normal ? -pk * tx / length : pk * ty / length;
        }
        const double weight = length * w(g) * factor * r;
        for (int32_t c = 1; c <= ndim; ++c) {
            double traction = 0.0;
            if (c <= 2)
                for (int32_t k = 1; k <= nne; ++k) traction += shape(k) * q[c - 1][k - 1];
            for (int32_t j = 1; j <= nne; ++j) f(int64_t{ndim} * (j - 1) + c) += shape(j) * weight * traction;
        }
    }
}

} // namespace voran
