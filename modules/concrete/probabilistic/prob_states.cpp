// The states of the interface points of module PROB and their transition
// tests: the initial codes (finita), the crack budgets of the solids when
// fibres are modelled (voisin), the re-closing of open points (fpenet), the
// opening (fdecol) and the sliding (ffrott).
//
// Codes: 0 open, 1 in contact, 2 re-closed (computed as 1 until the end of
// the increment), 3 and 4 sliding with a shear stress >= 0 and < 0, 5 and 6
// starting to slide in this iteration, -s a point of code s asked to open.
// Stresses of a point (2D): component 2 the normal stress SN (tension
// positive), component 3 the shear stress T.  Sliding criterion
//   F = KFRT tan(phi) SN + |T| - C.
#include "modules/concrete/probabilistic/prob.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"

#include "families/joints/interface_contact.hpp"
#include "fe/localisation.hpp"
#include "kernel/fortio/listio.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

using prob_walk::budget_check;
using prob_walk::for_each_interface;
using prob_walk::group_kprop;
using prob_walk::group_vprop;
using prob_walk::Offsets;

namespace {
constexpr double kSoft = 1e-10;
} // namespace

void finita(FArray<double> &vcorg, FArray<int32_t> &kpnte, FArray<int32_t> &knte, FArray<std::string> &ktype,
            FView<int32_t> kpgre, FView<int32_t> ktac, FView<int32_t> kprop) {
    const int32_t npc = tact2.word(1);
    const int64_t n = int64_t{npc} * tact2.word(12);
    for_each_interface(ktype.view(), [&](int32_t ie, const Offsets &o) {
        const FView<int32_t> kp = group_kprop(kprop, kpgre(ie));
        const int32_t itac = kp(3);
        const int32_t code = itac == 1 && kp(1) == 3 ? 3 : itac;
        for (int32_t p = 1; p <= npc; ++p) ktac(o.point + p) = code;
        if (itac == 1) aplat(knte.at(kpnte(ie)), ktype, vcorg, codl, ie);
    });
    for (int64_t k = 1; k <= n; ++k) ktac(n + k) = ktac(k);
}

void voisin(FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpnig, FView<int32_t> knig,
            FView<std::string> ktype, FView<int32_t> kvois) {
    for (int32_t i = 1; i <= elem.nelt; ++i) kvois(i) = 0;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        if (ktype(i).compare(0, 4, "MBT6") != 0) continue;
        for (int32_t j = 4; j <= 6; ++j) {
            const int32_t n = knte(kpnte(i) + j - 1);
            for (int32_t l = kpnig(n); l < kpnig(n + 1); ++l) {
                const int32_t h = knig(l);
                if (h == 0 || h == i) continue;
                if (ktype(h).compare(0, 2, "FD") == 0)
                    kvois(i) += 1;
                else if (ktype(h).compare(0, 2, "MB") == 0)
                    kvois(i) += 10;
            }
        }
        if (kvois(i) != 0) kvois(i) -= 1;
    }
}

void fpenet(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FView<int32_t> kpgre,
            FView<int32_t> kinte, FView<double> vprop, FView<int32_t> ktac, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FView<int32_t> kloce, FView<double> vut, FView<double> vui, FView<double> vdle,
            FView<double> vdimp, FView<double> vpte, int32_t &ipen) {
    const int32_t ndim = codl.ndim, npc = tact2.word(1);
    typea.name = std::string(8, ' ');
    tact2.word(13) = 0;
    ipen = 0;
    for_each_interface(ktype.view(), [&](int32_t ie, const Offsets &o) {
        // A soft interface is passed over; its blocks are still stepped
        // over, so that the next element reads its own states.
        if (group_vprop(vprop, kpgre(ie))(1) < kSoft) return;
        const int32_t npi = interface_point_count(kinte, ie, ktype(ie), "FPENET");
        if (npi < 1) return;
        bool open = false;
        for (int32_t p = 1; p <= npi; ++p) {
            tact2.word(2 + p) = ktac(o.point + p);
            open = open || ktac(o.point + p) == 0;
        }
        if (!open) return;
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        caloce(knte, kpnte, ie, kdlnc, kneq, kloce, prescribed, ktype(ie), codl.ndln, nnel, ndle);
        for (int32_t j = 1; j <= ndle; ++j) {
            const int32_t e = kloce(j);
            vdle(j) = e > 0 ? vut(e) + vui(e) : e < 0 ? vdimp(-e) : 0.0;
        }
        if (ndim != 2) return;
        const FView<double> normals = vpte.at(int64_t{ie - 1} * ndim * npc + 1);
        for (int32_t p = 1; p <= std::min(npi, 3); ++p) {
            const double vun = prob_walk::normal_opening(vdle, normals, p);
            if (vun < -1e-10 && ktac(o.point + p) == 0) {
                ipen = 1;
                ktac(o.point + p) = 2;
                lwrite(esexe.listing_unit, ie, p, " VUN", vun, " EPTAC", tact1.word(3));
            }
        }
    });
}

void fdecol(FView<int32_t> kpgre, FView<std::string> ktype, FView<int32_t> kinte, FView<int32_t> kprop,
            FView<double> vpr01, FView<double> vsig, FView<double> dvsig, FView<int32_t> ktac, FView<int32_t>,
            FView<int32_t>, int32_t iedec, int32_t &idec, FView<double> vprop, FView<int32_t> kmail,
            FView<int32_t> kvois) {
    const int32_t ndim = codl.ndim, stride = 2 * ndim;
    const bool fibres = tacf.nfibr1 > 0;
    for_each_interface(ktype, [&](int32_t ie, const Offsets &o) {
        const int32_t g = kpgre(ie);
        if (group_kprop(kprop, g)(1) == 1 || group_vprop(vprop, g)(1) < kSoft) return;
        const double rt = vpr01(2 * g - 1);
        const int32_t npi = interface_point_count(kinte, ie, ktype(ie), "FDECOL");
        if (std::fabs(rt) <= 1e-10) {
            // A cracked element re-opens wherever its normal stress passes Rt.
            for (int32_t p = 1; p <= npi; ++p) {
                int32_t &s = ktac(o.point + p);
                if (s == 0 || s == 2) continue;
                const int64_t at = o.stress + int64_t{p - 1} * stride + ndim;
                if (!(vsig(at) + dvsig(at) > rt)) continue;
                if (p == 2 && fibres && !budget_check(kmail, kvois, ie)) continue;
                idec = 1;
                s = -s;
            }
            return;
        }
        if (ie != iedec) return;
        if (fibres && !budget_check(kmail, kvois, ie)) {
            vpr01(2 * g - 1) = 1e20;
            vpr01(2 * g) = 1e20;
            return;
        }
        // The chosen element opens at all its points, compressed ones
        // included, and keeps no strength.
        idec = 1;
        for (int32_t p = 1; p <= npi; ++p) {
            int32_t &s = ktac(o.point + p);
            if (s != 0 && s != 2) s = -s;
        }
        vpr01(2 * g - 1) = 0.0;
        vpr01(2 * g) = 0.0;
    });
}

void ffrott(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> vprop,
            FView<double> vpr01, FView<int32_t> kinte, FView<int32_t> ktac, FView<double> vsig, FView<double> vcrit,
            int32_t &igli, int32_t &iass, int32_t iegli, FView<int32_t> kmail, FView<int32_t> kvois,
            FView<int32_t> kacb, FView<int32_t> kfrt) {
    const int64_t n = int64_t{tact2.word(1)} * tact2.word(12);
    const bool fibres = tacf.nfibr1 > 0;
    for (int64_t k = 1; k <= n; ++k) vcrit(k) = -10.0;
    for_each_interface(ktype, [&](int32_t ie, const Offsets &o) {
        const int32_t g = kpgre(ie);
        const FView<double> vp = group_vprop(vprop, g);
        // Soft interfaces are passed over, their blocks stepped over.
        if (vp(1) < kSoft || group_kprop(kprop, g)(1) != 2) return;
        const double c = vpr01(2 * g), tanphi = std::tan(vp(4));
        const int32_t f = kfrt(ie), npi = interface_point_count(kinte, ie, ktype(ie), "FFROTT");
        for (int32_t p = 1; p <= npi; ++p) {
            int32_t &s = ktac(o.point + p);
            if (s != 1 && s != 3 && s != 4) continue;
            // The 2D block: four values a point.
            const double sn = vsig(o.stress + int64_t{p - 1} * 4 + 2), tau = vsig(o.stress + int64_t{p - 1} * 4 + 3);
            const double crit = f * tanphi * sn + std::fabs(tau) - c;
            const int64_t k = o.point + p;
            if (s == 3 || s == 4) {
                // A sliding point keeps sliding and follows the sign of T.
                vcrit(k) = crit;
                if (p == 2 && fibres && !budget_check(kmail, kvois, ie)) continue;
                igli = 1;
                s = tau >= 0.0 ? 3 : 4;
                continue;
            }
            // The middle point of an intact element not chosen is not tested.
            if (kacb(ie) != 1 && c > 0.0 && ie != iegli && p == 2) continue;
            vcrit(k) = crit;
            if (!(crit > 0.0)) continue;
            if (p == 2 && fibres && !budget_check(kmail, kvois, ie)) {
                if (kacb(ie) == 0) {
                    vpr01(2 * g - 1) = 1e20;
                    vpr01(2 * g) = 1e20;
                }
                continue;
            }
            igli = 1;
            iass = 1;
            s = tau >= 0.0 ? 5 : 6;
            if (kacb(ie) == 0 && p == 2) {
                vpr01(2 * g - 1) = 0.0;
                vpr01(2 * g) = 0.0;
            }
        }
    });
}

} // namespace voran
