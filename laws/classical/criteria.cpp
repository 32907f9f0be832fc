// The two entry points of the plasticity criteria of the classical models:
// criter (one surface, IMOD 10 to 50) and critsc (two surfaces).  Stress SIG
// and plastic strain EPSP are tensors by columns, tension positive, in the
// data's stress unit; VPROP holds RO, E, nu then the model's parameters.
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/messages.hpp"

namespace voran {

// Routes a stress point to the yield criterion its model number KPROP(1) names, and gathers the
// results through reference arguments. For one surface, criter runs criterion_pass and then clears
// the multiplier of a point that is not outside; callers that need the negative multiplier call
// criterion_pass directly. criterion_hardening supplies the modulus for the tangent, and expects
// the PB left by an earlier mode-1 call at the same stress. critsc is the separate route for two
// surfaces, with 6 x 6 gradient matrices and no clearing of multipliers. Nothing is kept between
// calls: the state travels in PA, PB and the other arguments.
void criterion_pass(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
                    double &pa, double &dlam, double &pb, FView<int32_t> kprop, int32_t ndim, int32_t mode) {
    const int32_t imod = kprop(1);
    // KPROP(2) counts only in 2D; in any other dimension the criteria that take INAT receive 0.
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    // Without this test a number below 10 would fall to the default branch and be reported under
    // the other label, [2].
    if (imod < 10) ervali("CRITER [1]", "IMOD", imod);
    // Only Nova 1982 has a return of its own.
    if (mode == kCriterionReturn && imod != 17) mode = 1;
    switch (imod) {
    case 10:
    // Model 44 shares the surface of model 10, so the literal 10 is passed instead of IMOD; model
    // 43 likewise runs crit14 as 13.
    case 44: crit10(sig, df, dg, vprop, f, dlam, pb, 10, mode); break;
    case 24: crit10(sig, df, dg, vprop, f, dlam, pb, 24, mode); break;
    case 11:
    case 12:
    case 13:
    case 14: crit14(sig, df, dg, vprop, f, pa, dlam, pb, imod, mode); break;
    case 15: crit15(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 17: crit17(sig, epsp, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 18:
    case 49: crit18(sig, epsp, df, dg, vprop, f, pa, dlam, pb, imod, mode); break;
    case 19: crit19(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 20: crit20(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 21:
    case 22:
    case 23: crit21(sig, df, dg, vprop, f, pa, dlam, pb, kprop, mode); break;
    case 25: crit25(sig, df, dg, vprop, f, pa, dlam, kprop, mode); break;
    case 26: crit26(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 27: crit27(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 29: crit29(sig, df, dg, vprop, f, pa, dlam, pb, inat, mode); break;
    case 30: crit30(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 34: crit34(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 35: crit35(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 37: crit37(sig, df, dg, vprop, f, dlam, pb, mode); break;
    case 38: crit38(sig, epsp, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 39: crit39(sig, df, dg, vprop, f, pa, dlam, pb, kprop, ndim, mode); break;
    case 40: crit40(sig, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 42: crit42(sig, df, dg, vprop, f, dlam, pb, mode); break;
    case 43: crit14(sig, df, dg, vprop, f, pa, dlam, pb, 13, mode); break;
    case 45: crit45(sig, epsp, df, dg, vprop, f, pa, dlam, pb, inat, mode); break;
    case 46: crit46(sig, df, dg, vprop, f, dlam, mode); break;
    case 47: crit47(sig, epsp, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 48: crit48(sig, epsp, df, dg, vprop, f, pa, dlam, pb, mode); break;
    case 50: crit50(sig, df, dg, vprop, f, dlam, pb, inat, mode); break;
    // F and DLAM keep the caller's values here, which is why criter tests for 66 before it trusts
    // F.
    case 66: return; // no criterion: nothing is written
    default: ervali("CRITER [2]", "IMOD", imod);
    }
}

// Only DLAM is reset, for F = 0 as well: F = -2 with DLAM = -0.5 gives DLAM = 0, while F = 3
// leaves DLAM alone. PA and PB stay as the pass left them.
void criter(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, FView<int32_t> kprop, int32_t ndim, int32_t mode) {
    criterion_pass(sig, epsp, df, dg, vprop, f, pa, dlam, pb, kprop, ndim, mode);
    // A NaN F leaves DLAM as the routine wrote it; model 66 writes nothing.
    if (kprop(1) != 66 && f <= 0.0) dlam = 0.0;
}

// PA and PB are taken by value, so a criterion evaluated here cannot move the point's stored
// state.
double criterion_hardening(const Tensor &sig, const Tensor &epsp, FView<double> vprop, double pa, double pb,
                           double pb_written, FView<int32_t> kprop, int32_t ndim) {
    switch (kprop(1)) {
    case 17: {
        // Mode 8 hands the modulus back in DLAM.
        Tensor df, dg;
        double f = 0.0, dlam = 0.0;
        criter(sig, epsp, df, dg, vprop, f, pa, dlam, pb, kprop, ndim, 8);
        return dlam;
    }
    case 18:
    case 49: return crit18_hardening(sig, vprop, pa); // PB holds the reference pressure
    // Models 25 and 46 are given no PB by criterion_pass, so for them this is whatever the caller
    // passed in.
    default: return pb_written;
    }
}

// PREF reaches model 16 only and KINEMATIC model 28 only; the view is handed on unread, so it may
// be empty for the others. Models 32 and 33 share a routine and are told apart by IMOD.
void critsc(const Tensor &sig, const Tensor &epsp, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1,
            double &f2, double &pa, double &pb, double &dlam1, double &dlam2, double &h1, double &h2, double &pref,
            double &spare, FView<int32_t> kprop, int32_t mode, FView<double> kinematic) {
    (void)epsp, (void)spare; // read by no two-surface criterion
    const int32_t imod = kprop(1);
    switch (imod) {
    case 16: crit16(sig, df6, dg6, vprop, f1, f2, pa, pb, dlam1, dlam2, h1, h2, pref, mode); break;
    case 28: crit28(sig, df6, dg6, vprop, f1, f2, pa, pb, dlam1, dlam2, h1, h2, kinematic, mode); break;
    case 31: crit31(sig, df6, dg6, vprop, f1, f2, pa, pb, dlam1, dlam2, h1, h2, mode); break;
    case 32:
    case 33: crit32(sig, df6, dg6, vprop, f1, f2, pa, pb, dlam1, dlam2, h1, h2, imod, mode); break;
    default: ervali("CRITSC", "IMOD", imod);
    }
}

// The reasons are printed in list order ahead of the refusal, so that they stand above it; an
// empty list leaves just the blank line.
void refuse_with_reason(std::string_view routine, std::initializer_list<std::string_view> lines,
                        std::string_view name, double value) {
    print_empty_line();
    for (std::string_view line : lines) print_message(line);
    refuse_real_value(routine, name, value);
}

} // namespace voran
