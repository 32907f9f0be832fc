// Kernel type 21: steady isotropic diffusion in the plane, the fundamental
// solution of the Laplace equation.
//
//   ICAL   computes
//   1      flux kernel -F dr/dn / (2 pi r), the normal as given
//   2      potential kernel -F ln r / (2 pi k), k the conductivity vprop(1)
//   3      free term theta / (2 pi) of the sector, times the strength of the
//          singular point at the node
//
// One source strength per singular point, f(i) = vprop(noya6 + i); one value
// in out.  Only the plane problems (INAT 1 and 3) are provided.
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "kernel/stop.hpp"
#include "records/boundary.hpp"

namespace voran {

using namespace kernel_parts;

void depy21(FView<double> xs, FView<double> x, FView<double> out, double k, FView<double> f, int32_t nps,
            FView<int32_t> is) {
    out(1) = 0.0;
    for (int32_t i = 1; i <= nps; ++i) out(1) += laplace_potential(xs.at(2 * i - 1), x, k, f(i), is(i));
}

void cony21(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, FView<double> f, int32_t nps,
            FView<int32_t> is) {
    out(1) = 0.0;
    for (int32_t i = 1; i <= nps; ++i) out(1) += laplace_flux(xs.at(2 * i - 1), x, vn, f(i), is(i));
}

void cij21(FView<double> a, FView<double> b, FView<double> cf) { cf(1) = sector(a, b).theta / two_pi; }

void noya21(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double>, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is) {
    check_point_count("NOYA21");
    const int32_t ical = rgny.ical, inat = kprop(2);
    if (ical >= 1 && ical <= 3 && inat != 1 && inat != 3) stop_with_text(" VALEUR DE INAT NON PREVUE (NOYA)");
    FView<double> f = vprop.at(noya.noya6 + 1);
    switch (ical) {
    case 1:
        cony21(xs, x, vn, out, f, rgny.nps, is);
        return;
    case 2:
        depy21(xs, x, out, vprop(1), f, rgny.nps, is);
        return;
    case 3: {
        double c = 0.0;
        cij21(vn.at(1), vn.at(3), FView<double>(&c, 1));
        out(1) = vprop(noya.noya6 + free_term_point(is, rgny.nps)) * c;
        return;
    }
    default:
        ical_stop(ical, "NOYA21");
    }
}

} // namespace voran
