// The reinforcement phase of the multiphase elements of families 431 and
// 432: a one-dimensional continuum smeared over the element, whose unknown
// is the reinforcement displacement along the inclusion direction e and
// whose strain is its derivative along e.  It carries the axial force Sr
// (an equivalent stress) of the inclusion behaviour ICOMP: the local update
// at the points (ctcasr), the residual of the residual passes (rscasr) and
// the internal forces from the stored forces (fintcasr).
//
// Inclusion behaviours ICOMP: 1 elastic; 2 elastoplastic; 3 elastic-
// brittle; 4 elastoplastic-brittle; 8, 10, 11, 12 corrosion scenarios; 101
// to 112 the variants with stiffness loss.  COMP word 5 is the ratio of the
// compressive to the tensile limit.
#include "families/consolidation/reinforced_soil.hpp"

#include "fe/continuum_kernels.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

// The behaviours with tensile and compressive limits, whose state (Ep and
// the state words) carries from one call to the next.
bool limited_behaviour(int32_t icomp) {
    switch (icomp) {
    case 2: case 3: case 4: case 8: case 10: case 11: case 12:
    case 102: case 104: case 108: case 110: case 111: case 112: return true;
    default: return false;
    }
}

// The behaviours with a stiffness loss.
bool stiffness_loss(int32_t icomp) {
    switch (icomp) {
    case 101: case 102: case 104: case 108: case 110: case 111: case 112: return true;
    default: return false;
    }
}

// The behaviours that break at a plastic elongation.
bool brittle_behaviour(int32_t icomp) {
    switch (icomp) {
    case 4: case 8: case 10: case 11: case 12: case 104: case 108: case 110: case 111: case 112: return true;
    default: return false;
    }
}

// More point values per element than the point buffer holds stops the run.
void check_point_values(std::string_view routine) {
    if (cont.nsig > kReinforcedSoilPointValues) ertblo(routine, "SIG", cont.nsig, kReinforcedSoilPointValues);
}

} // namespace

void reinforcement_forces(FView<double> f, FView<double> x, FView<double> shp, FView<double> fp,
                          FView<double> theta, FView<double> phi, int32_t ndim, int32_t inat, double thick,
                          int32_t nnel, int32_t ndle, int32_t npg) {
    // The stress of the axial force: 2D (xx, yy, xy, zz) = (f cos THETA, 0,
    // f sin THETA, 0); 3D (xx, yy, zz, xy, yz, xz) = (f e_x, 0, 0, f e_y, 0,
    // f e_z).  Its first column is f e, so that the first component of node
    // a is f (e . grad N_a) in 2D and 3D alike.
    const int32_t stride = 2 * ndim;
    FArray<double> sig(std::max<int64_t>(int64_t{npg} * stride, 1));
    sig.fill(0.0);
    for (int32_t i = 1; i <= npg; ++i) {
        const double t = theta(i) * kDegree, p = phi(i) * kDegree;
        const int64_t at = int64_t(i - 1) * stride;
        if (ndim == 2) {
            sig(at + 1) = fp(i) * std::cos(t);
            sig(at + 3) = fp(i) * std::sin(t);
        } else {
            sig(at + 1) = fp(i) * std::cos(t) * std::cos(p);
            sig(at + 4) = fp(i) * std::sin(t) * std::cos(p);
            sig(at + 6) = fp(i) * std::sin(p);
        }
    }
    const FView<double> w = shp, n = shp.at(npg + 1), dn = shp.at(npg + int64_t{npg} * nnel + 1);
    // Both return minus the integral of B^T sigma.
    if (ndim == 2 && inat == 2)
        sigaxi(f, x, w, n, dn, sig.view(), ndle, ndim, stride, 4, nnel, npg);
    else
        sigiso(f, x, w, n, dn, sig.view(), ndle, ndim, stride, ndim == 2 ? 3 : 6, nnel, npg);
    for (int32_t j = 1; j <= ndle; ++j) f(j) = -(inat == 3 ? f(j) * thick : f(j));
}

void ctcasr(FView<double> x, FView<double> varp, FView<double> dur, FView<double> r, FView<double> n,
            FView<double> dn, FView<double> comp, FView<double> geo, FView<int32_t> kpro, int32_t ndim,
            int32_t istor, int32_t nnel, int32_t npg, int32_t &iflag) {
    if (istor == 4) return;
    const int32_t inat = ndim == 2 ? kpro(2) : 4;
    const int32_t icomp = stored_code(comp(1));
    // The reinforcement displacement as the x component of a nodal field:
    // the strain's xx, xy and xz terms hold its gradient.
    FArray<double> u(std::max<int64_t>(int64_t{ndim} * nnel, 1));
    u.fill(0.0);
    for (int32_t a = 1; a <= nnel; ++a) u(int64_t(a - 1) * ndim + 1) = dur(a);
    for (int32_t i = 1; i <= npg; ++i) {
        Tensor eps;
        caldef(x, u.view(), inat, n, dn, eps, ndim, (i - 1) * nnel, (i - 1) * ndim * nnel, nnel);
        const int64_t s1 = reinforced_soil_slot(1, i), s3 = reinforced_soil_slot(3, i);
        const int64_t s5 = reinforced_soil_slot(5, i), s6 = reinforced_soil_slot(6, i);
        double sr = varp(s3), ep = 0.0;
        int32_t w5 = 0, w6 = 0;
        if (limited_behaviour(icomp)) {
            ep = varp(s1);
            w5 = stored_code(varp(s5));
            w6 = stored_code(varp(s6));
        }

        const int32_t ioff = (i - 1) * nnel;
        double theta = 0.0, phi = 0.0, e_eff = 0.0, t = 0.0, p = 0.0;
        double e7 = 0.0, nt = 0.0, nc = 0.0, epr = 0.0, epc = 0.0;
        calrn2(geo, comp, x, n, theta, phi, e_eff, ioff, inat, ndim, 1, nnel);
        if (stiffness_loss(icomp)) calrn2(geo, comp, x, n, t, p, e7, ioff, inat, ndim, 7, nnel);
        if (limited_behaviour(icomp)) {
            calrn2(geo, comp, x, n, t, p, nt, ioff, inat, ndim, 3, nnel);
            nc = nt * comp(5);
        }
        if (brittle_behaviour(icomp)) {
            calrn2(geo, comp, x, n, t, p, epr, ioff, inat, ndim, 5, nnel);
            calrn2(geo, comp, x, n, t, p, epc, ioff, inat, ndim, 6, nnel);
        }

        double ri = 0.0;
        intrnf(eps, sr, ep, ri, theta * kDegree, phi * kDegree, e_eff, e7, nt, nc, epr, epc, icomp, w5, w6, iflag,
               ndim);
        if (iflag == 1) convk2.value = 1;
        if (istor == 1) {
            r(i) = ri;
            varp(s1) = ep;
            varp(s3) = sr;
            // A rupture is kept for good under every method, so that a broken
            // phase carries nothing again (kept under the initial-stress
            // method alone, a broken phase reloaded under the tangent one); a
            // yield is decided afresh from the force at every call.
            if (w5 == 2) varp(s5) = 2.0;
        }
        varp(s6) = w6;
    }
}

void rscasr(FView<int32_t> kpro, double thick, FView<double> comp, FView<double> geo, FView<double> x,
            FView<double> shp, FView<double> varp, FView<double> f, FView<double> dur, int32_t ndim, int32_t nnel,
            int32_t ndle, int32_t npg, int32_t icod) {
    const int32_t inat = ndim == 2 ? kpro(2) : 4;
    const int32_t istor = plas.imet > 100 ? 0 : 1;
    check_point_values("RSCASR");
    const int32_t room = std::max(npg, 1);
    FArray<double> ep_before(room), r(room);
    ep_before.fill(0.0);
    r.fill(0.0);
    for (int32_t i = 1; i <= npg; ++i) ep_before(i) = varp(reinforced_soil_slot(1, i));
    int32_t ifl = 0;
    const FView<double> n = shp.at(npg + 1), dn = shp.at(npg + int64_t{npg} * nnel + 1);
    ctcasr(x, varp, dur, r.view(), n, dn, comp, geo, kpro, ndim, istor, nnel, npg, ifl);
    if (icod == 54 || (ifl == 0 && plas.imet == 1)) return;

    // The point force: the updated force (tangent method), else the force
    // the point could not carry: minus the residual in 2D, the plastic
    // strain increment times the modulus in 3D.
    FArray<double> fp(room), theta(room), phi(room);
    fp.fill(0.0);
    theta.fill(0.0);
    phi.fill(0.0);
    for (int32_t i = 1; i <= npg; ++i) {
        double e_eff = 0.0;
        calrn2(geo, comp, x, n, theta(i), phi(i), e_eff, (i - 1) * nnel, inat, ndim, 1, nnel);
        if (plas.imet == 2)
            fp(i) = varp(reinforced_soil_slot(3, i));
        else if (ndim == 2)
            fp(i) = -r(i);
        else
            fp(i) = (varp(reinforced_soil_slot(1, i)) - ep_before(i)) * e_eff;
    }
    reinforcement_forces(f, x, shp, fp.view(), theta.view(), phi.view(), ndim, inat, thick, nnel, ndle, npg);
}

void fintcasr(FView<int32_t> kpro, double thick, FView<double> comp, FView<double> geo, FView<double> x,
              FView<double> shp, FView<double> varp, FView<double> f, int32_t ndim, int32_t nnel, int32_t ndle,
              int32_t npg) {
    // The state slots are addressed with the largest point count.
    plas.npg = pint.npg_max;
    check_point_values("FINTCAS");
    const int32_t inat = ndim == 2 ? kpro(2) : 4;
    const int32_t room = std::max(npg, 1);
    FArray<double> fp(room), theta(room), phi(room);
    fp.fill(0.0);
    theta.fill(0.0);
    phi.fill(0.0);
    const FView<double> n = shp.at(npg + 1);
    for (int32_t i = 1; i <= npg; ++i) {
        double e_eff = 0.0;
        calrn2(geo, comp, x, n, theta(i), phi(i), e_eff, (i - 1) * nnel, inat, ndim, 1, nnel);
        fp(i) = varp(reinforced_soil_slot(3, i));
    }
    reinforcement_forces(f, x, shp, fp.view(), theta.view(), phi.view(), ndim, inat, thick, nnel, ndle, npg);
}

} // namespace voran
