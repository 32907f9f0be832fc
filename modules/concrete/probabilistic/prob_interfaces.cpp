// Interface elements of module PROB (type names FD...): their current
// strengths from the hydration of their two solid neighbours (calvpr, with
// the element mean alpele), their stiffness from the neighbours' moduli
// (calyng, with the element modulus yngele) and the search for the interface
// whose criterion is exceeded most (dangm).
//
// Strengths of young concrete: with a the mean hydration degree of the two
// neighbours and a0 the threshold ALP0 of the first neighbour's pilot,
//   f = (a - a0) / (1 - a0) when a > a0, else 0 (the interface is inactive),
// and the current strength and cohesion are f times the drawn ones.
// Criteria at the second contact point (SN normal, ST shear stress):
//   tension  F = SN + dSN - Rt
//   sliding  F = tan(phi) SN KFRT + |ST| - C
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/stop.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "laws/concrete/probabilistic_concrete.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

bool is_interface(const std::string &type) { return type.compare(0, 2, "FD") == 0; }

FView<int32_t> group_kprop(FView<int32_t> kprop, int32_t g) { return kprop.at(int64_t{g - 1} * elem.ncg + 1); }
FView<double> group_vprop(FView<double> vprop, int32_t g) {
    return vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
}

} // namespace

void alpele(FView<int32_t> knte, FView<int32_t> kpnte, FView<double> field, int32_t ie, double &result) {
    double s = 0.0;
    for (int32_t j = kpnte(ie); j < kpnte(ie + 1); ++j) s += field(knte(j));
    result = s / (kpnte(ie + 1) - kpnte(ie));
}

void calvpr(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> kmail, FView<int32_t> kpilot, FView<double> vpr00, FView<double> vpr01,
            FView<double> valph, FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kfd,
            FView<int32_t> kactif, int32_t mode) {
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        if (!is_interface(ktype(i))) continue;
        const int32_t g = kpgre(i);
        vpr01(2 * g - 1) = vpr00(2 * g - 1);
        vpr01(2 * g) = vpr00(2 * g);
        kactif(i) = 1;
        const int32_t m1 = kmail(2 * i - 1), m2 = kmail(2 * i);
        if ((mode == 1 && kfd(i) == 1) || m1 == 0 || m2 == 0) continue;
        double a1 = 0.0, a2 = 0.0;
        alpele(knte, kpnte, valph, m1, a1);
        alpele(knte, kpnte, valph, m2, a2);
        const double a = (a1 + a2) / 2.0;
        // The threshold of the first neighbour's pilot; an interface whose
        // pilot is not coupled with DEVO has none (0), never the threshold
        // of the interface before it.
        const int32_t p = kpilot(kpgre(m1));
        const FView<int32_t> kp = group_kprop(kprop, p);
        const double a0 = kp(5) == 2 ? alp0_108(kp, group_vprop(vprop, p)) : 0.0;
        double f = 0.0;
        if (a0 < a) {
            const double w = a0 / (1.0 - a0);
            f = (1.0 + w) * a - w;
        } else {
            kactif(i) = 0;
        }
        vpr01(2 * g - 1) = f * vpr00(2 * g - 1);
        vpr01(2 * g) = f * vpr00(2 * g);
    }
}

void yngele(FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kpgre, FView<int32_t>, FView<int32_t> kinte,
            FView<double> valpg, int32_t, FView<int32_t>, FView<double>, int32_t ie, double &modulus, int32_t mode) {
    if (mode != 0) stop_with_text("YNGELE : MODE " + std::to_string(mode) + " NON PREVU");
    const int32_t g = kpgre(ie);
    const FView<int32_t> kp = group_kprop(kprop, g);
    const FView<double> vp = group_vprop(vprop, g);
    // Of model 108 only the DEVO variant ages: the others have no threshold,
    // and their points no hydration degree.  A neighbour of another model
    // ages as its own elastic matrix does, from the threshold of its own
    // ageing block (for 108, ALP0 after RTM and ECART when KPROP(4) is 2).
    const int32_t nc = unaged108(kp) ? 0 : ageing_block(kp);
    if (nc == 0) {
        modulus = vp(2);
        return;
    }
    const double e = vp(2), alp0 = vp(nc + 3);
    const int32_t n = kinte(2 * ie);
    // The mean over no point would be 0 / 0.
    if (n < 1)
        stop_with_text("YNGELE : ELEMENT " + std::to_string(ie) + " SANS POINT D'INTEGRATION (" + std::to_string(n) +
                       ")");
    const int64_t first = int64_t{ie - 1} * pint.npg_max;
    double sum = 0.0;
    for (int32_t k = 1; k <= n; ++k) sum += e * fyoung(e, valpg(first + k), alp0);
    modulus = sum / n;
}

void calyng(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kmail, FView<int32_t> kpilot,
            FView<int32_t> kprop, FView<double> vprop, FView<int32_t> kinte, FView<double> valpg, int32_t nhyd,
            FView<int32_t> khyd, FView<double> vhyd, int32_t mode, const ElementModulus &modulus) {
    // Only the mean (0) and the smallest (1) point modulus exist; any other
    // mode would give every interface a zero stiffness.
    if (mode != 0 && mode != 1) stop_with_text("CALYNG : MODE " + std::to_string(mode) + " NON PREVU");
    auto element_modulus = [&](int32_t ie) {
        if (modulus) return modulus(ie, mode);
        double e = 0.0;
        yngele(vprop, kprop, kpgre, kpilot, kinte, valpg, nhyd, khyd, vhyd, ie, e, mode);
        return e;
    };
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        if (!is_interface(ktype(i))) continue;
        const int32_t m1 = kmail(2 * i - 1), m2 = kmail(2 * i);
        if (m1 == 0 || m2 == 0) continue;
        const int32_t g = kpgre(i);
        const double e1 = element_modulus(m1), e2 = element_modulus(m2);
        group_vprop(vprop, g)(1) = group_kprop(kprop, g)(1) == 1 ? std::max(e1, e2) : std::min(e1, e2);
    }
}

void dangm(FView<int32_t> kpgre, FView<std::string> ktype, FView<int32_t> kprop, FView<int32_t> ktac,
           FView<double> vpr01, FView<double> vsig, FView<double> dvsig, FView<double> vprop, FView<int32_t> kfrt,
           int32_t &result, int32_t mode) {
    const int32_t ndim = codl.ndim, npc = tact2.word(1), nsc = tact2.word(2);
    result = 0;
    double best = 0.0;
    // Every interface owns one stress block (nsc values) and one state
    // block (npc values), stiff or not: s and p are the offsets of the
    // current element's blocks.
    int64_t s = -int64_t{nsc}, p = -int64_t{npc};
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        if (!is_interface(ktype(i))) continue;
        s += nsc;
        p += npc;
        const int32_t g = kpgre(i);
        const FView<int32_t> kp = group_kprop(kprop, g);
        const FView<double> vp = group_vprop(vprop, g);
        if (vp(1) < 1e-10) continue;
        const double rt = vpr01(2 * g - 1);
        if (rt < 1e-10 || kp(1) == 1 || ktac(p + 2) != 1) continue;
        const double sn = vsig(s + 3 * ndim), st = vsig(s + 3 * ndim + 1);
        double f = 0.0;
        if (mode == 1) {
            f = sn + dvsig(s + 3 * ndim) - rt;
        } else if (mode == 2) {
            f = std::tan(vp(4)) * sn * kfrt(i) + std::fabs(st) - vpr01(2 * g);
        } else {
            continue;
        }
        if (f > best) {
            best = f;
            result = i;
        }
    }
}

} // namespace voran
