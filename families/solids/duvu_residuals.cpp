// The residual passes of module DUVU on one solid element (option codes 50
// to 54): rsmcnl integrates B-transpose times the stress quantity of the
// method after the constitutive pass; rsgonf and rsdefi the swelling and
// imposed-strain stresses of a toolbox group (ctgonf, ctdefi).  The element
// vector comes back in the nodes' frames, node by node.
//
//   stress quantity integrated, by method IMET
//   2        the updated stresses (the internal forces)
//   3        the stored start stresses less the updated ones
//   others   the stresses at entry less the updated ones (the out-of-
//            balance forces); 1 and 3 give nothing for an element that
//            stayed linear
#include "families/solids/duvu_element.hpp"

#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/local_frames.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cstdint>

namespace voran {

namespace {

constexpr int32_t kToolbox = 10000;

// The inclusions of material model 43 when it declares one or two families.
bool has_inclusions(const ElementCall &c) {
    return c.kprop(1) == 43 && (c.vprel(7) == 1.0 || c.vprel(7) == 2.0);
}

// out := the integral of B-transpose times vsig (NCS values a point) over
// the element, times the thickness in plane stress, in the nodes' frames.
void integrate(const ElementCall &c, FView<double> out, FView<double> vsig, int32_t ndim) {
    const VintParts v = vint_parts(c.vint, ndim, c.inel, c.npi, false);
    const int32_t inat = ndim == 2 ? c.kprop(2) : 0;
    if (ndim == 3) {
        sigiso(out, c.vcore, v.w, v.vn, v.vdn, vsig, c.idle, 3, 6, 6, c.inel, c.npi);
    } else if (inat == 1 || inat == 3) {
        sigiso(out, c.vcore, v.w, v.vn, v.vdn, vsig, c.idle, 2, 4, 4, c.inel, c.npi);
        if (inat == 3)
            for (int32_t i = 1; i <= c.idle; ++i) out(i) *= c.vpree(1);
    } else {
        sigaxi(out, c.vcore, v.w, v.vn, v.vdn, vsig, c.idle, 2, 4, 4, c.inel, c.npi);
    }
    if (c.nrep != 0) tradep(out, ndim, ndim, 1, c.nrep, c.krep, c.vrep);
    // sigiso and sigaxi give minus the integral.
    for (int32_t i = 1; i <= c.idle; ++i) out(i) = -out(i);
}

FArray<double> copy(FView<double> v, int64_t n) {
    FArray<double> a(n);
    for (int64_t i = 1; i <= n; ++i) a(i) = v(i);
    return a;
}

void clear(FView<double> out, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) out(i) = 0.0;
}

// Whether the swelling (code of integer property 18) or imposed-strain
// (property 19) residual runs at this iteration of this increment.
bool swelling_runs(const ElementCall &c) {
    const int32_t code = c.kprop(18);
    if (c.kprop(1) != kToolbox || code == 0) return false;
    if (code >= 1 && code <= 6) return bfgs.iter <= 1 && bfgs.incr <= 1;
    if (code == 11) return bfgs.incr <= 1;
    return true; // ctgonf refuses the code
}

bool imposed_strain_runs(const ElementCall &c) {
    return c.kprop(1) == kToolbox && c.kprop(19) != 0 && bfgs.iter <= 1 && bfgs.incr <= 1;
}

// rsgonf and rsdefi: when the block runs (and not under option 50, whose
// current stresses, integrated by rsmcnl, already hold the stresses of the
// earlier steps), `update` writes the stress of the step into vsig; option
// 54 stops there, the others integrate it as the method takes it.
template <class Update>
void partial_residual(const ElementCall &c, FView<double> out, int32_t ndim, int32_t imet, bool runs,
                      const Update &update) {
    clear(out, c.idle);
    if (!runs || c.icod == 50) return;
    const int64_t n = cont.nsig;
    FArray<double> vsig = copy(c.vpts, n);
    update(vint_parts(c.vint, ndim, c.inel, c.npi, false).vn, vsig.view());
    if (c.icod == 54) return;
    if (imet == 2 || imet == 3) {
        for (int64_t i = 1; i <= n; ++i) {
            const double start = c.vlong(i);
            vsig(i) = imet == 2 ? start : c.vpts(i) - start;
            c.vpts(i) = start;
        }
    }
    integrate(c, out, vsig.view(), ndim);
}

// The internal forces of the tangent method take the total stresses: the
// points of a toolbox group with an undrained block keep their effective
// stresses, and their pore pressure (which the matrix's water term KW/n
// stands for under the other methods, whose residual is the correction's
// out-of-balance alone) comes off the normal components.
void undrained_total_stresses(const ElementCall &c, FView<double> vsig, int32_t ndim) {
    if (c.kprop(1) != kToolbox || c.kprop(14) != 1) return;
    const int32_t ncs = ndim == 3 ? 6 : 4;
    const int32_t normal[2][3] = {{1, 2, 4}, {1, 2, 3}};
    for (int32_t ip = 1; ip <= c.npi; ++ip) {
        const double p = toolbox_pore_pressure(c.kprop, c.vlong, ip);
        for (int32_t k : normal[ndim == 3 ? 1 : 0]) vsig(int64_t(ip - 1) * ncs + k) -= p;
    }
}

} // namespace

FArray<double> duvu_total_displacements(const ElementCall &c, int32_t ndim) {
    FArray<double> total(int64_t{c.inel} * ndim);
    for (int64_t i = 1; i <= total.size(); ++i) total(i) = c.vlong(pinl.value + i);
    if (c.nrep != 0) tradep(total.view(), ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    return total;
}

void rsmcnl(const ElementCall &c, FView<double> out, FView<double> total, int32_t ndim, int32_t imet) {
    const int32_t kpass = imet <= 100 ? 1 : 0;
    const int64_t n = cont.nsig;
    FArray<double> vsig = copy(c.vpts, n);
    clear(out, c.idle);
    const VintParts v = vint_parts(c.vint, ndim, c.inel, c.npi, false);
    const bool inclusions = has_inclusions(c);
    FArray<double> saved(inclusions ? 2 * int64_t{std::max(c.npi, 0)} : 0);
    if (inclusions)
        correnf(vsig.view(), saved.view(), c.vcore, c.kprop, c.vprel, v.vn, c.vlong, c.npi, c.inel, cont.nsig,
                plas.npg, ndim, imet, 1);
    if (c.icod != 50) {
        int32_t nonlinear = 0;
        ctmcnl(c.vcore, c.vpts, c.vlong, c.vdle, total, v.w, v.vn, v.vdn, c.vprel, c.kprop, ndim, kpass, c.inel, c.npi,
               c.icod, imet, nonlinear);
        if (c.icod == 54) return;
        if (nonlinear == 0 && (imet == 1 || imet == 3)) return;
        for (int64_t i = 1; i <= n; ++i) {
            if (imet == 2) {
                vsig(i) = c.vpts(i);
            } else if (imet == 3) {
                vsig(i) = c.vlong(i) - c.vpts(i);
                c.vlong(i) = c.vpts(i);
            } else {
                vsig(i) -= c.vpts(i);
            }
        }
        if (imet == 2) undrained_total_stresses(c, vsig.view(), ndim);
        if (inclusions)
            correnf(vsig.view(), saved.view(), c.vcore, c.kprop, c.vprel, v.vn, c.vlong, c.npi, c.inel, cont.nsig,
                    plas.npg, ndim, imet, 2);
    }
    integrate(c, out, vsig.view(), ndim);
}

void rsgonf(const ElementCall &c, FView<double> out, int32_t ndim, int32_t imet) {
    partial_residual(c, out, ndim, imet, swelling_runs(c), [&](FView<double> vn, FView<double> vsig) {
        ctgonf(c.vcore, c.vpts, c.vlong, vsig, vn, c.vprel, c.kprop, ndim, c.inel, c.npi, imet, bfgs.incr, bfgs.iter);
    });
}

void rsdefi(const ElementCall &c, FView<double> out, int32_t ndim, int32_t imet) {
    partial_residual(c, out, ndim, imet, imposed_strain_runs(c), [&](FView<double> vn, FView<double> vsig) {
        ctdefi(c.vcore, c.vpts, c.vlong, vsig, vn, c.vprel, c.kprop, ndim, c.inel, c.npi, imet, bfgs.incr);
    });
}

} // namespace voran
