// The stress release of the interface points of module PROB after their
// transition tests (fmodi6) and the bridging stress of the fibres (polym).
// Every correction of a point's stresses becomes nodal forces (code 5 of
// the interface element) added to the out-of-balance vector vres.
//
// Stresses of a point (2D): component 2 the normal stress SN (tension
// positive), component 3 the shear stress T.  The openings w are normal
// relative displacements of the faces (positive apart).
//   opening    the whole stress block released (without fibres)
//   fibres     SN brought to the fibre stress sf(w); below the largest
//              opening wm reached earlier, in the same state, the point
//              unloads linearly: SN = (w / wm) sf(wm), nothing released
//   sliding    l = F a / (K tan(phi) tan(psi) + K / 2) (a = 0.5 in 2D),
//              dSN = K l tan(psi), dT = l K / 2 (sign of the code), or the
//              whole T when SN tan(phi) > C after dSN
// Fibre law of list A of length N: t(w) = 0 for w > A(N-2), else the
// polynomial A(1) + A(2) x + ... + A(N-4) x^(N-5), x = max(w, A(N-3)).
#include "modules/concrete/probabilistic/prob.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"

#include "families/joints/family06.hpp"
#include "families/joints/interface_contact.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

using prob_walk::for_each_interface;
using prob_walk::group_kprop;
using prob_walk::group_vprop;
using prob_walk::Offsets;

namespace {

// List k of the fibre law at opening w.
double fibre_list(FView<double> a, int32_t n, double w) {
    if (w > a(n - 2)) return 0.0;
    const double x = std::max(w, a(n - 3));
    double v = a(1), power = 1.0;
    for (int32_t i = 2; i <= n - 4; ++i) {
        power *= x;
        v += a(i) * power;
    }
    return v;
}

constexpr double kHalfRoot2 = 0.7071067811865476;
// The factor of the sliding return by NDIM.
constexpr double kFactor[3] = {1.0, 0.5, 0.5};

} // namespace

void polym(int32_t ianisf, int32_t nfibr1, int32_t nfibr2, int32_t nfibr3, double d, double w, double &sf,
           FView<double> ai1, FView<double> ai2, FView<double> ai3, double p1, double p2, double p3, double c) {
    switch (ianisf) {
    case 1: sf = d * fibre_list(ai1, nfibr1, w); return;
    case 2:
        if (w > ai1(nfibr1 - 2)) {
            sf = 0.0;
            return;
        }
        sf = d * std::sqrt(std::pow(p1 * fibre_list(ai1, nfibr1, w), 2) + std::pow(p2 * fibre_list(ai2, nfibr2, w), 2));
        return;
    case 3:
        // The orientation of the crack chooses between lists 1 and 2.
        if (c >= kHalfRoot2) {
            sf = w > ai1(nfibr1 - 2) ? 0.0 : d * (p1 * fibre_list(ai1, nfibr1, w) + p3 * fibre_list(ai3, nfibr3, w));
        } else {
            sf = w > ai2(nfibr2 - 2) ? 0.0 : d * (p2 * fibre_list(ai2, nfibr2, w) + p3 * fibre_list(ai3, nfibr3, w));
        }
        return;
    default:
        // The law has no other orientation mode: no stress is made up.
        stop_with_text("POLYM : IANISF = " + std::to_string(ianisf) + " NON PREVU");
    }
}

void fmodi6(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<int32_t> kinte, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<int32_t> ktac,
            FArray<int32_t> &kprop, FArray<double> &vprop, FView<double> vint, FView<int32_t> kloce,
            FArray<double> &vcorg, FView<double> vcore, FView<double> vpte, FView<double> vcone, FView<double> vres,
            FView<double> vfe, FView<double> vsig, FView<double> vcrit, FView<double> vut, FView<double> vdim2,
            FView<double> vdle, FView<double> vdvn, FView<double> vpr01, FView<double> vsni, int32_t idec,
            int32_t igli, FArray<int32_t> &krepn, FArray<double> &vrepv, FView<int32_t> settled,
            FView<double> dfibr, FView<double> pfibr) {
    const int32_t ndim = codl.ndim, npc = tact2.word(1), nsc = tact2.word(2), stride = 2 * ndim;
    const int64_t nsettle = int64_t{npc} * tact2.word(12);
    const int32_t nfibr1 = tacf.nfibr1;
    typea.name = std::string(8, ' ');
    tact3.point = 0;
    rgdt.icod = 5;
    for_each_interface(ktype.view(), [&](int32_t ie, const Offsets &o) {
        const int32_t g = kpgre(ie);
        const int32_t npi = interface_point_count(kinte, ie, ktype(ie), "FMODI6");
        bool concerned = nfibr1 != 0;
        for (int32_t p = 1; p <= npi; ++p) {
            const int32_t s = ktac(o.point + p);
            tact2.word(2 + p) = s;
            concerned = concerned || s < 0 || (s >= 3 && s <= 6);
        }
        if (!concerned) return;
        const FView<int32_t> kp = group_kprop(kprop.view(), g);
        const FView<double> vp = group_vprop(vprop.view(), g);
        int32_t n_int = 0, nnel = 0, ndle = 0, prescribed = 0;
        levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, fint.unit, vint, pint.lpint, n_int);
        cacore(knte, kpnte, ie, vcorg, vcore, ndim, nnel);
        cacrep(knte, kpnte, ie, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(knte, kpnte, ie, kdlnc, kneq, kloce, prescribed, ktype(ie), codl.ndln, nnel, ndle);
        const FView<double> normals = vpte.at(int64_t{ie - 1} * ndim * npc + 1);
        coor06(vcore, normals, knte.at(kpnte(ie)), kp(2), ndim, ktype(ie));
        for (int32_t i = 1; i <= nsc; ++i) vcone(i) = 0.0;
        const auto stress = [&](int32_t p, int32_t c) -> double & {
            return vsig(o.stress + int64_t{p - 1} * stride + c);
        };
        const auto correction = [&](int32_t p, int32_t c) -> double & { return vcone(int64_t{p - 1} * stride + c); };

        // Opening: the stresses of the points asked to open are released;
        // with fibres they stay for the fibre update.
        if (idec == 1) {
            for (int32_t p = 1; p <= npi; ++p) {
                if (tact2.word(2 + p) >= 0) continue;
                for (int32_t c = 1; c <= stride; ++c) {
                    correction(p, c) = std::fabs(stress(p, c)) < 1e-20 ? 0.0 : stress(p, c);
                    if (nfibr1 == 0) stress(p, c) = 0.0;
                }
            }
        }

        // Fibre bridging of the open points and of those opening from contact.
        if (nfibr1 != 0) {
            dlelem(kloce, vut, vdim2, vdle, ndle);
            const double eptac = tact1.word(3);
            // |first component of the normal of the middle point|.
            const double c_mid = std::fabs(normals(ndim + 1));
            const auto fibre_stress = [&](double w) {
                double sf = 0.0;
                polym(anif.ianisf, tacf.nfibr1, tacf.nfibr2, tacf.nfibr3, dfibr(ie), w, sf, tacf.ai.at(1),
                      tacf.ai.at(101), tacf.ai.at(201), pfibr(3 * int64_t{ie} - 2), pfibr(3 * int64_t{ie} - 1),
                      pfibr(3 * int64_t{ie}), c_mid);
                return sf;
            };
            for (int32_t p = 1; p <= npi; ++p) {
                const int32_t code = tact2.word(2 + p);
                if (code != 0 && code != -1) continue;
                const int64_t k = o.point + p;
                double &sn = stress(p, 2);
                const double w = prob_walk::normal_opening(vdle, normals, p);
                double sf = 0.0;
                if (!(w < -eptac)) {
                    const double wm = vdvn(nsettle + k);
                    if (w < wm && wm > 1e-20 && code == settled(k)) {
                        // Unloading towards the origin: nothing released.
                        sn = w / wm * fibre_stress(wm);
                        correction(p, 2) = 0.0;
                        continue;
                    }
                    sf = fibre_stress(w);
                    if (code == -1 && sn < sf) sn = sf;
                }
                if (esexe.mexe == 2)
                    fwrite(esexe.listing_unit,
                           "(1X,'IE=',I4,' IP=',I3,' JTAC=',I3,' VUN=',E12.5,' VSIG=',E12.5,' RESIG=',E12.5)", ie,
                           p, code, w, sn, sf);
                vdvn(k) = w;
                vsni(k) = sn;
                const double d = sn - sf;
                if (std::fabs(d) > 1e-6) {
                    tact2.word(2 + p) = -9;
                    correction(p, 2) = d;
                    sn = sf;
                }
            }
        }

        // Mohr-Coulomb return of the sliding points, with dilatancy.
        if (igli == 1) {
            const double k_n = vp(1), c = vpr01(2 * g), tanphi = std::tan(vp(4)), tanpsi = std::tan(vp(5));
            const double a = kFactor[ndim - 1] / (k_n * tanphi * tanpsi + k_n / 2.0);
            for (int32_t p = 1; p <= npi; ++p) {
                const int32_t code = tact2.word(2 + p);
                const double crit = vcrit(o.point + p);
                if (code < 3 || code > 6 || !(crit >= 0.0)) continue;
                const double lambda = crit * a, dsn = k_n * lambda * tanpsi;
                double &sn = stress(p, 2), &tau = stress(p, 3);
                correction(p, 2) = dsn;
                sn -= dsn;
                if (sn * tanphi - c <= 0.0) {
                    double dtau = lambda * k_n / 2.0;
                    if (code == 4 || code == 6) dtau = -dtau;
                    correction(p, 3) = dtau;
                    tau -= dtau;
                } else {
                    correction(p, 3) = tau;
                    tau = 0.0;
                }
            }
        }

        // Nodal forces of the corrections.
        ElementCall call = group_element_call(knte, kpnte, kprop, vprop, ie, g);
        call.vcore = vcore;
        call.kloce = kloce;
        call.vdle = vdle;
        call.vfe = vfe;
        call.vint = vint;
        call.vpts = vcone;
        call.vlong = normals;
        call_element(call, elem06, ie, nnel, ndle, ktype(ie), npi, 5);
        for (int32_t j = 1; j <= ndle; ++j)
            if (kloce(j) > 0) vres(kloce(j)) += vfe(j);
    });
}

} // namespace voran
