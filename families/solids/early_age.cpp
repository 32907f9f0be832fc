// The element passes of the early-age mechanics on the solids of families
// 1 and 2 (layout of the state vector in early_age.hpp).
//
//   code   pass
//   513    constitutive update of the points (unless record nefn word 2 is
//          1), then vfe = the internal forces int B^T sigma (times the
//          thickness in plane stress), in the nodes' frames
//   514    end-of-step constitutive pass (pass code 5), no element vector
//   515    creep relaxation of model 55: sigma -= D (epsv(t + dt) - epsv(t))
//
// Point routines by the law selector J = table(ILOIP) + table(ILOIV) of
// ctmexo: 0 elastic, 1 plasticity (cpmexo), 2 visco-elasticity 57
// (cveexo), 4 visco-plasticity 59 with a criterion (cvpexo); model 119
// goes to its own element pass cteahc.
#include "families/solids/early_age.hpp"

#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/fibre_concrete.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>

namespace voran {

namespace {

// The routine-selection table of the point loop: criteria 10, 47 and 48
// count 1, the viscous laws 57 and 59 count 2 and 3.
int32_t law_selector(int32_t k) {
    switch (k) {
    case 10:
    case 47:
    case 48: return 1;
    case 57: return 2;
    case 59: return 3;
    default: return 0;
    }
}

int32_t components(int32_t ndimc) { return 2 * ndimc; }

struct PointState {
    Tensor sig, s1, s3, s5;
    double q1 = 0.0, kappa = 0.0, temp = 0.0, hyd = 0.0;
};

void read_point(PointState &s, FView<double> sige, FView<double> vstate, int32_t ndimc, int32_t p) {
    const int32_t m = components(ndimc);
    rvcone(static_cast<int32_t>((p - 1) * m), sige, s.sig, ndimc, 1);
    rvcone(static_cast<int32_t>(early_age_block(ndimc, 0, p)), vstate, s.s1, ndimc, 1);
    rvcone(static_cast<int32_t>(early_age_block(ndimc, 1, p)), vstate, s.s3, ndimc, 1);
    rvcone(static_cast<int32_t>(early_age_block(ndimc, 2, p)), vstate, s.s5, ndimc, 1);
    s.q1 = vstate(early_age_scalar(ndimc, 0, p));
    s.kappa = vstate(early_age_scalar(ndimc, 1, p));
    s.temp = vstate(early_age_scalar(ndimc, 2, p));
    s.hyd = vstate(early_age_scalar(ndimc, 3, p));
}

void write_point(PointState &s, FView<double> sige, FView<double> vstate, int32_t ndimc, int32_t p, bool with_s5) {
    const int32_t m = components(ndimc);
    rvcone(static_cast<int32_t>((p - 1) * m), sige, s.sig, ndimc, 2);
    rvcone(static_cast<int32_t>(early_age_block(ndimc, 0, p)), vstate, s.s1, ndimc, 2);
    rvcone(static_cast<int32_t>(early_age_block(ndimc, 1, p)), vstate, s.s3, ndimc, 2);
    if (with_s5) rvcone(static_cast<int32_t>(early_age_block(ndimc, 2, p)), vstate, s.s5, ndimc, 2);
    vstate(early_age_scalar(ndimc, 0, p)) = s.q1;
    vstate(early_age_scalar(ndimc, 1, p)) = s.kappa;
    vstate(early_age_scalar(ndimc, 2, p)) = s.temp;
    vstate(early_age_scalar(ndimc, 3, p)) = s.hyd;
}

} // namespace

int64_t early_age_scalar(int32_t ndimc, int32_t k, int32_t p) {
    const int64_t m = components(ndimc), npi = pint.npg_max;
    return 4 * m * npi + k * npi + p;
}

int64_t early_age_block(int32_t ndimc, int32_t b, int32_t p) {
    const int64_t m = components(ndimc), npi = pint.npg_max;
    return b * m * npi + (p - 1) * m;
}

void rsmexo(ElementCall &c, int32_t ndimc) {
    const int32_t icode = c.icod;
    const int32_t iopt = icode == 514 ? 5 : 0;
    const int32_t nno = c.inel, npg = c.npi, ndle = c.idle;
    const VintParts v = vint_parts(c.vint, ndimc, nno, npg, false);
    if (nefn.forces_only != 1) {
        ctmexo(c.vcore, c.vpts, c.vlong, c.vdle, v.vn, v.vdn, c.vprel, c.kprop, ndimc, iopt, nno, npg);
        if (icode == 514) return;
    }
    const int32_t inat = ndimc == 2 ? c.kprop(2) : 0;
    if (ndimc == 3) {
        sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 3, 6, 6, nno, npg);
    } else if (inat == 1 || inat == 3) {
        sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 2, 4, 3, nno, npg);
        if (inat == 3)
            for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) *= c.vpree(1);
    } else {
        sigaxi(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 2, 4, 4, nno, npg);
    }
    if (c.nrep != 0) tradep(c.vfe, ndimc, ndimc, 1, c.nrep, c.krep, c.vrep);
    // sigiso and sigaxi give minus the integral.
    for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = -c.vfe(i);
}

void ctmexo(FView<double> vcore, FView<double> sige, FView<double> vstate, FView<double> vdle, FView<double> dn1,
            FView<double> dn2, FView<double> vprop, FView<int32_t> kprop, int32_t ndimc, int32_t iopt, int32_t nno,
            int32_t npg) {
    const int32_t imod = kprop(1);
    if (imod == 119) {
        if (iopt == 5) return;
        cteahc(vcore, sige, vstate, vdle, dn1, dn2, vprop, kprop, ndimc, iopt, nno, npg);
        return;
    }
    const int32_t j = law_selector(kprop(3)) + law_selector(kprop(4));
    const int32_t inat = ndimc == 2 ? kprop(2) : 0;
    const int32_t nct = kprop(5);
    int32_t off_n = 0, off_dn = 0;
    for (int32_t p = 1; p <= npg; ++p) {
        PointState s;
        read_point(s, sige, vstate, ndimc, p);
        Tensor deps;
        caldef(vcore, vdle, inat, dn1, dn2, deps, ndimc, off_n, off_dn, nno);
        double z = 0.0;
        caldim(vcore, vprop, kprop, dn1, off_n, z, ndimc, nno);
        int32_t ipla = 0;
        switch (j) {
        case 0:
            if (iopt == 5)
                s.sig = Tensor{};
            else
                s.s1 = s.sig;
            break;
        case 1:
            // The swelling modules carry the hydration degree of the group's
            // data, not the one the nodes give.
            if (aar.iaar != 0) {
                if (alkrgi.value == 1) s.hyd = vprop(nct + 4);
                if (alkrgi.value == 2) s.hyd = vprop(nct + 17);
            }
            cpmexo(s.s1, s.sig, s.s3, deps, vprop, kprop, s.q1, s.kappa, s.temp, s.hyd, ndimc, iopt, ipla);
            break;
        case 2:
            cveexo(s.s1, s.sig, s.s3, deps, s.s5, vprop, kprop, s.q1, s.kappa, s.temp, s.hyd, ndimc, iopt, ipla);
            break;
        case 4:
            cvpexo(s.s1, s.sig, s.s3, deps, vprop, kprop, s.q1, s.kappa, s.temp, s.hyd, ndimc, iopt, ipla);
            break;
        default: ervali("CTMEXO", "KM", j);
        }
        write_point(s, sige, vstate, ndimc, p, iopt == 5);
        off_n += nno;
        off_dn += nno * ndimc;
    }
}

void rsvsmx(FView<int32_t> kprop, FView<double> vprop, FView<double> sige, FView<double> vstate, int32_t ndimc,
            int32_t npg) {
    if (kprop(1) != 55) return;
    const int32_t inat = ndimc == 2 ? kprop(2) : 0;
    for (int32_t p = 1; p <= npg; ++p) {
        PointState s;
        read_point(s, sige, vstate, ndimc, p);
        const double e = fyoung(vprop(2), s.hyd, vprop(8)) * vprop(2);
        const double nu = vprop(3);
        const Tensor old = s.s5;
        dfvsmx(s.sig, s.s5, vprop, e, nu, dynir.dt);
        Tensor depsv, dsig;
        for (int32_t k = 1; k <= 9; ++k) depsv(k) = s.s5(k) - old(k);
        calcon(dsig, depsv, e, nu, vprop, 10, inat, 1);
        for (int32_t k = 1; k <= 9; ++k) s.sig(k) -= dsig(k);
        write_point(s, sige, vstate, ndimc, p, true);
    }
}

void dfvsmx(const Tensor &sig, Tensor &epsv, FView<double> vprop, double e, double nu, double dt) {
    // A point below the hydration threshold has no stiffness and no flow.
    if (e == 0.0) return;
    const double ev = e / vprop(4);
    const double w = std::exp(-dt / vprop(5));
    const double tr = sig(1, 1) + sig(2, 2) + sig(3, 3);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t k = 1; k <= 3; ++k) {
            const double delta = i == k ? 1.0 : 0.0;
            epsv(i, k) = w * epsv(i, k) + (1.0 - w) * ((1.0 + nu) * sig(i, k) - nu * tr * delta) / ev;
        }
}

} // namespace voran
