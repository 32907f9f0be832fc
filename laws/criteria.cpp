// The two entry points of the plasticity criteria of the classical models:
// criter (one surface, IMOD 10 to 50) and critsc (two surfaces).  Stress SIG
// and plastic strain EPSP are tensors by columns, tension positive, in the
// data's stress unit; VPROP holds RO, E, nu then the model's parameters.
#include "laws/classical.hpp"

#include "kernel/messages.hpp"
#include "kernel/stop.hpp"

namespace voran {

void criter(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, FView<int32_t> kprop, int32_t ndim, int32_t mode) {
    (void)epsp; // read only by the criteria of models 17, 18, 38, 45, 47, 48, 49
    const int32_t imod = kprop(1);
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    if (imod < 10) ervali("CRITER [1]", "IMOD", imod);
    switch (imod) {
    case 10:
    case 44: crit10(sig, df, dg, vprop, f, dlam, pb, 10, mode); break;
    case 24: crit10(sig, df, dg, vprop, f, dlam, pb, 24, mode); break;
    case 11:
    case 12:
    case 13:
    case 14: crit14(sig, df, dg, vprop, f, pa, dlam, pb, imod, mode); break;
    case 15: crit15(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 17: not_built("CRIT17");
    case 18:
    case 49: not_built("CRIT18");
    case 19: crit19(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 20: crit20(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 21:
    case 22:
    case 23: crit21(sig, df, dg, vprop, f, pa, dlam, pb, kprop, mode); break;
    case 25: crit25(sig, df, dg, vprop, f, pa, dlam, kprop, mode); break;
    case 26: not_built("CRIT26");
    case 27: not_built("CRIT27");
    case 29: not_built("CRIT29");
    case 30: not_built("CRIT30");
    case 34: not_built("CRIT34");
    case 35: not_built("CRIT35");
    case 37: crit37(sig, df, dg, vprop, f, dlam, pb, mode); break;
    case 38: not_built("CRIT38");
    case 39: crit39(sig, df, dg, vprop, f, pa, dlam, pb, kprop, ndim, mode); break;
    case 40: crit40(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 42: crit42(sig, df, dg, vprop, f, dlam, pb, mode); break;
    case 43: crit14(sig, df, dg, vprop, f, pa, dlam, pb, 13, mode); break;
    case 45: not_built("CRIT45");
    case 46: crit46(sig, df, dg, vprop, f, dlam, mode); break;
    case 47: not_built("CRIT47");
    case 48: not_built("CRIT48");
    case 50: crit50(sig, df, dg, vprop, f, dlam, pb, inat, mode); break;
    case 66: return; // no criterion: nothing is written
    default: ervali("CRITER [2]", "IMOD", imod);
    }
    // A NaN F leaves DLAM as the routine wrote it.
    if (f <= 0.0) dlam = 0.0;
}

void critsc(const Tensor &sig, Tensor &epsp, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2,
            double &pa, double &pb, double &dlam1, double &dlam2, double &h1, double &h2, double &pref, double &spare,
            FView<int32_t> kprop, int32_t mode) {
    (void)sig, (void)epsp, (void)df6, (void)dg6, (void)vprop, (void)f1, (void)f2, (void)pa, (void)pb;
    (void)dlam1, (void)dlam2, (void)h1, (void)h2, (void)pref, (void)spare, (void)mode;
    const int32_t imod = kprop(1);
    switch (imod) {
    case 16: not_built("CRIT16");
    case 28: not_built("CRIT28");
    case 31: not_built("CRIT31");
    case 32:
    case 33: not_built("CRIT32");
    default: ervali("CRITSC", "IMOD", imod);
    }
}

} // namespace voran
