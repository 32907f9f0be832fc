// The damage kind of a toolbox group and the coordinates of an integration
// point.
#include "laws/toolbox/toolbox.hpp"

namespace voran {

void ciendo(FView<int32_t> kprop, int32_t &kind) {
    kind = 0;
    if (kprop(1) != 10000) return;
    const int32_t law = kprop(15);
    if ((law >= 1 && law <= 7) || law == 9 || law == 10) kind = 1;
    else if (law >= 21 && law <= 26) kind = 2;
}

void calxyz(FView<double> coord, FView<double> fn, int32_t ipos, double &x, double &y, double &z, int32_t ndim,
            int32_t nnode) {
    x = y = z = 0.0;
    if (ipos < 0) {
        const int64_t m = -int64_t{ipos} * ndim;
        x = coord(m - ndim + 1);
        y = coord(m - ndim + 2);
        if (ndim == 3) z = coord(m);
        return;
    }
    for (int32_t j = 1; j <= nnode; ++j) {
        const double f = fn(int64_t{ipos} + j);
        const int64_t at = int64_t{ndim} * (j - 1);
        x += f * coord(at + 1);
        y += f * coord(at + 2);
        if (ndim == 3) z += f * coord(at + 3);
    }
}

} // namespace voran
