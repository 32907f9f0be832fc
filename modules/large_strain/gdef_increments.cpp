// Module GDEF, the work of the increments: the load-factor steps glam12 and
// glam34 of the arc-length control, the results of a converged increment
// (sogdef) and the increment and iteration loop with the end of the module.
#include "fe/crout.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "modules/large_strain/gdef.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

// Finds the load-factor step l and the next displacement correction, for an increment held to a
// squared length arc. The total displacement change is written d + l w and the out-of-balance load
// g + l vp, so the constraint ratio\*\|d + l w\|^2 + \|g + l vp\|^2 = arc is a quadratic in l. On
// failure beta, lamda, vui and the load vectors keep their values, but vres and vbb have already
// been overwritten.
void glam12(FView<double> vui, FView<double> vup, FView<double> vuj, FView<double> vp, FView<double> vpt,
            FView<double> vf0, FView<double> vfi1, FView<double> vfi2, FView<double> vres, double alpha,
            double &beta, double ratio, double arc, int32_t neq, double amdat, FView<double> vv, int32_t iter,
            FView<double> vut, FView<double> vbb, FArray2<double> &vch, double &lamda, double residu,
            int32_t &failed) {
    failed = 0;
    const double lam = amdat, a = alpha;
    for (int32_t i = 1; i <= neq; ++i) vres(i) = lam * vp(i) + vpt(i) - vfi2(i);
    double b = 0.0, c = 0.0, e = 0.0;
    // vui still holds the previous correction here, which gives the secant terms b and c. On the
    // first iteration there is none, so b, c and e stay zero and vuj drops out of d.
    if (iter > 1) {
        double t = 0.0, sb = 0.0, sbf = 0.0, sc = 0.0, scf = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            const double df = vfi1(i) - vfi2(i);
            t += vui(i) * df;
            sb += vui(i) * vp(i);
            sbf += vup(i) * df;
            sc += vui(i) * (lam * vp(i) + vpt(i) - vfi1(i));
            scf += vv(i) * df;
        }
        // A correction that did no work on the internal forces gives no
        // secant terms: the step is the plain arc-length step.
        if (t != 0.0) {
            b = (sb - a * sbf) / t;
            c = (sc - a * scf) / t;
        }
        e = 1.0;
    }
    double a1 = 0.0, b1 = 0.0, c1 = 0.0;
    for (int32_t i = 1; i <= neq; ++i) {
        const double w = b * vui(i) + a * vup(i);
        vbb(i) = w;
        const double d = e * vuj(i) + c * vui(i) + a * vv(i);
        const double g = lam * vp(i) + vpt(i) - vf0(i);
        a1 += ratio * w * w + vp(i) * vp(i);
        b1 += ratio * d * w + vp(i) * g;
        c1 += ratio * d * d + g * g;
    }
    // arc is subtracted without squaring because it is compared with sums of squares.
    c1 -= arc;
    double l = 0.0;
    // The equation is a1 l^2 + 2 b1 l + c1 = 0, hence no factors 2 or 4 in the discriminant.
    // Without a real root, l stays 0 and the iteration goes on with beta = c / a, unless residu
    // exceeds 50.
    if (b1 * b1 >= a1 * c1) {
        const double r = std::sqrt(b1 * b1 - a1 * c1);
        const double l1 = (r - b1) / a1, l2 = (-b1 - r) / a1;
        double s1 = 0.0, s2 = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            s1 += vut(i) * l1 * vbb(i);
            s2 += vut(i) * l2 * vbb(i);
        }
        // Keeps the root whose displacement part l w has the larger product with vut, so the step
        // follows the displacement already reached.
        l = s2 > s1 ? l2 : l1;
    } else if (residu > 50.0) {
        failed = 1;
        return;
    }
    // beta is tied to l, since (b l + c) vui is the share of the previous correction used in w and
    // d. Words 5 and 4 of gdpla bound it; once it is clamped, the step no longer meets the arc
    // constraint exactly.
    double bt = (b * l + c) / a;
    if (bt > gdpla.word(4)) bt = gdpla.word(4);
    if (bt < gdpla.word(5)) bt = gdpla.word(5);
    // A step that is not a number never reaches the load factor.
    if (!std::isfinite(l) || !std::isfinite(bt)) {
        failed = 1;
        return;
    }
    beta = bt;
    const double qmax = gdpla.word(3), pmax = gdpla.word(2);
    // The step is cut to land on qmax, where column 2 of vch moves from the proportional load vp
    // to the constant load vpt. With qmax = 2, vp = 5, vch = 3 and vpt = 0, the load is 10 before
    // and 2 x 2 + 6 = 10 after. Word 6 makes the transfer happen once; a second pass would
    // subtract the column again.
    if (lam + l >= qmax && gdpla.word(6) != 1.0 && cchar.nchar >= 2) {
        l = qmax - lam;
        for (int32_t i = 1; i <= neq; ++i) {
            vpt(i) = qmax * vch(i, 2);
            vp(i) -= vch(i, 2);
        }
        gdpla.word(6) = 1.0;
    }
    if (lam + l >= pmax) l = pmax - lam;
    lamda = l;
    for (int32_t i = 1; i <= neq; ++i) vui(i) = a * (beta * vui(i) + vv(i) + lamda * vup(i));
}

// Same constraint as glam12 but without secant terms: the correction is a (l vup + vv), and a
// missing real root is a failure whatever the residual. lamda and vui are set only on success.
void glam34(FView<double> vinit, FView<double> vui, FView<double> vup, FView<double> vuj, FView<double> vp,
            FView<double> vpt, FView<double> vf0, double alpha, double ratio, double arc, int32_t neq, double amdat,
            FView<double> vv, int32_t iter, FView<double> vut, FView<double> vbb, double &lamda, int32_t &failed) {
    failed = 0;
    const double lam = amdat, a = alpha, pmax = gdpla.word(2);
    for (int32_t i = 1; i <= neq; ++i) vbb(i) = a * vup(i);
    double a1 = 0.0;
    for (int32_t i = 1; i <= neq; ++i) a1 += ratio * vbb(i) * vbb(i) + vp(i) * vp(i);
    double l = 0.0;
    if (iter <= 1) {
        // With no earlier correction the constraint reduces to a1 l^2 = arc. The root is positive,
        // and turns negative when the step would oppose the displacement gained since vinit.
        l = std::sqrt(arc / a1);
        double s = 0.0;
        for (int32_t i = 1; i <= neq; ++i) s += (vut(i) - vinit(i)) * l * a * vup(i);
        if (s < 0.0) l = -l;
    } else {
        double b1 = 0.0, c1 = 0.0, y = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            const double d = a * vv(i) + vuj(i);
            const double g = lam * vp(i) - (vf0(i) - vpt(i));
            b1 += ratio * a * vup(i) * d + vp(i) * g;
            c1 += ratio * d * d + g * g;
            y += g * vp(i) + (vut(i) - vinit(i) + vuj(i)) * ratio * a * vup(i);
        }
        c1 -= arc;
        if (b1 * b1 < a1 * c1) {
            failed = 1;
            return;
        }
        const double r = std::sqrt(b1 * b1 - a1 * c1);
        const double r1 = (r - b1) / a1, r2 = (-b1 - r) / a1;
        // r1 is the larger root as a1 is positive. For a1 = 1, b1 = -1, c1 = -3, r is 2 and the
        // roots are 3 and -1: a negative y takes -1, otherwise 3.
        l = y < 0.0 ? std::min(r1, r2) : std::max(r1, r2);
    }
    // Catches a zero a1 as well as NaN terms, which pass the discriminant test because comparisons
    // with NaN are false.
    if (!std::isfinite(l)) {
        failed = 1;
        return;
    }
    if (lam + l >= pmax) l = pmax - lam;
    lamda = l;
    if (iter <= 1)
        for (int32_t i = 1; i <= neq; ++i) vui(i) = a * lamda * vup(i);
    else
        for (int32_t i = 1; i <= neq; ++i) vui(i) = a * (lamda * vup(i) + vv(i));
}

// Writes the results of an increment from vut, vplas and the group routines. vdep, knbre and tabsp
// are work arrays used for several results in turn, so each must be written or consumed before the
// next one overwrites it.
void sogdef(int32_t incr) {
    using namespace gdef_m;
    const bool sequential = fadres.ipresu == 1;
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt, nelt = elem.nelt, ncont = cont.nsig;
    // Comes before the ksre test so that the increment count is written even when the first
    // increment itself is not kept.
    if (incr < 2 && sequential) resu_int_record(plas.nincr);
    if (incr >= 1 && incr <= ksre.size() && ksre(incr) == 0) return;
    for (int32_t i = 1; i <= ndlt; ++i) {
        // The sign of kneq selects the source: 5 reads vut(5), -3 reads the imposed value
        // vdimp(3), and 0 gives a zero displacement.
        const int32_t k = model::kneq(i);
        vdep(i) = k > 0 ? vut(k) : k < 0 ? model::vdimp(-k) : 0.0;
    }
    if (cond.nrep != 0) trafor(vdep.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (sequential) {
        for (int32_t i = 1; i <= ndlt; ++i) vdep(i) = std::clamp(vdep(i), -1e30, 1e30);
        resu_real_table("DEPLA", vdep.view(), ndlt);
    }
    pargrp(vdep.view(), tabsp.view(), knbre.view(), 0, 1);
    siggrp(vtrav.view(), tabsp.view(), 1);
    if (sequential) resu_real_table("CONTR", vtrav.view(), ncont * nelt);
    constexpr int32_t kSlice = 10000;
    if (pinl.value > kSlice) ertblo("SOGDEF", "VE", pinl.value, kSlice);
    FArray<double> ve(kSlice);
    // The displacements are no longer needed, so vdep and knbre now become the nodal sum and the
    // number of contributions.
    for (int32_t n = 1; n <= nnt; ++n) {
        vdep(n) = 0.0;
        knbre(n) = 0;
    }
    const double threshold = static_cast<double>(1.0e-20f);
    for (int32_t e = 1; e <= nelt; ++e) {
        if (pinl.value > 0) lvlong(e, lvec.npage, pinl.value, ve.view(), lvec.lbuf, vplas.view(), fvec.unit);
        for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
            const int32_t node = model::knte(p), j = p - model::kpnte(e) + 1;
            if (node == 0 || 2 * ncont + j > kSlice) continue;
            // The nodal values follow the first 2 x ncont entries of the element state, in the
            // order of the element's nodes: with ncont = 4, the third node reads ve(11). A zero
            // node is skipped but still takes up its rank.
            const double v = ve(2 * ncont + j);
            // Values under the threshold are left out of the count too, so 0.02, 0.04 and 0
            // average to 0.03, not 0.02.
            if (v < threshold) continue;
            vdep(node) += v;
            knbre(node) += 1;
        }
    }
    for (int32_t n = 1; n <= nnt; ++n)
        if (knbre(n) != 0) vdep(n) /= knbre(n);
    if (sequential) resu_real_table("DEF_PLA", vdep.view(), nnt);
    for (int32_t n = 1; n <= nnt; ++n) tabsp(n) = static_cast<float>(vdep(n));
    ecrano(tabsp.view(), nnt, nnt, 1);
}

} // namespace voran
