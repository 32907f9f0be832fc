// Module VUDI, element side: the residual and constitutive update of the
// consolidation elements.  Point stresses come in the element's own layout
// (2 NSIG values a point: NSIG stresses, then gradients and velocities) and
// are packed NSIG a point for the constitutive pass of DUVU (ctmcnl), which
// finds the internal variables after NPTMAX NSIG stresses and the points'
// variables (variable-major) after them.
#include "families/consolidation/vudi_element.hpp"

#include "families/consolidation/consolidation.hpp"
#include "families/consolidation/creep_correction.hpp"
#include "families/solids/duvu_element.hpp"
#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>

namespace voran {

namespace {

constexpr int32_t kToolbox = 10000;

// The creep model 124 of the 2D groups (its 21 reals: the plane law's and
// the creep block's); the creep models are no classical models of the solids.
constexpr int32_t kCreepReals2d = 21;

// The non-linear elastic models (76 to 100), whose procedures leave no
// elastic prediction in the state they return, and model 44, whose
// prediction takes the unloading modulus where the matrix and the
// iteration's stresses take the group's elasticity: their stresses out of
// balance are those of the group's elasticity less the law's.
bool out_of_balance_from_group_elasticity(int32_t imod) { return (imod >= 76 && imod <= 100) || imod == 44; }

template <std::size_t N> FView<double> view(std::array<double, N> &a) { return FView<double>(a.data(), N); }

} // namespace

void trsvpm(int32_t imod, int32_t inat, double thickness, FView<double> vprop, FView<double> p, int32_t ndimf) {
    if (imod == kToolbox) {
        for (int32_t i = 1; i <= 100; ++i) p(i) = vprop(i);
        return;
    }
    if (imod == 124 || imod == 125) {
        const int32_t k = imod == 124 && ndimf == 2 ? kCreepReals2d : 0;
        for (int32_t i = 1; i <= 100; ++i) p(i) = i <= k ? vprop(i) : 0.0;
        return;
    }
    solid_parameters(ndimf, imod, inat, thickness, vprop, p);
}

void relax_creep(FView<int32_t> kprop, FView<double> p, FView<double> s, int32_t nsig, int32_t npi) {
    // The creep law reads a point's stresses from a record of 2 NSIG values.
    std::array<double, 2 * kRscsnlStresses> wide{};
    std::array<double, kRscsnlStresses> dsig{};
    for (int32_t q = 1; q <= npi; ++q)
        for (int32_t i = 1; i <= nsig; ++i) wide[std::size_t((q - 1) * 2 * nsig + i - 1)] = s((q - 1) * nsig + i);
    if (!creep_corrections(kprop, p, view(wide), npi, view(dsig))) return;
    for (int32_t k = 1; k <= npi * nsig; ++k) s(k) -= dsig[std::size_t(k - 1)];
}

int32_t vudi_point_variables() { return std::max(tvplas.nvar, 4); }

int32_t vudi_kinematic_words() {
    return kinematic_state_needed(model::kprop.view(), elem.ngrpe) ? kKinematicWords : 0;
}

void check_rscsnl_capacity(int32_t ndim) {
    const int32_t nsig = ndim == 2 ? 4 : 6, npt = pint.npg_max;
    if (npt * nsig > kRscsnlStresses) ertblo("RSCSNL", "S0", npt * nsig, kRscsnlStresses);
    const int64_t state = 2 * int64_t{npt} * nsig + int64_t{vudi_point_variables() + vudi_kinematic_words()} * npt;
    if (state > kRscsnlState) ertblo("RSCSNL", "PK", int32_t(std::min<int64_t>(state, INT32_MAX)), kRscsnlState);
    if (pint.lpint > kRscsnlRecord) ertblo("RSCSNL", "VINT", pint.lpint, kRscsnlRecord);
}

bool vudi_pass_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod) {
    if (icod != 50 && icod != 51) return false;
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    if (ierr != 0 || (ifam != 41 && ifam != 42)) return false;
    const int32_t ndimf = ifam == 41 ? 2 : 3, imod = kprop(1);
    // The family's routine and rscsnl write plas word 1 and cont word 1
    // only when they differ from these values.
    if (plas.imet != 1 || cont.nsig != 2 * (ndimf == 2 ? 4 : 6) * pint.npg_max) return false;
    if (imod == 124 || imod == 125) return false; // the creep law
    return ctmcnl_on_team(imod, ndimf == 2 ? kprop(2) : 0, ndimf, 1);
}

void rscsnl(ElementCall &c, int32_t ndimf) {
    const int32_t icod = c.icod, imod = c.kprop(1), inat = ndimf == 2 ? c.kprop(2) : 0;
    const int32_t nsig = ndimf == 2 ? 4 : 6, npt = pint.npg_max, nnel = c.inel, npi = c.npi;
    const int32_t slot = 2 * nsig, c1 = slot * npt;
    if (npt * nsig > kRscsnlStresses) ertblo("RSCSNL", "S0", npt * nsig, kRscsnlStresses);
    // The points' internal variables, variable-major after the two stress
    // tables: the classical laws' four scalars, the toolbox's variables.
    const int32_t nvar = vudi_point_variables();
    // Model 28 keeps the kinematic state of its points after them.
    const int32_t kinematic = imod == 28 ? kKinematicWords * npt : 0;
    if (2 * npt * nsig + nvar * npt + kinematic > kRscsnlState)
        ertblo("RSCSNL", "PK", 2 * npt * nsig + nvar * npt + kinematic, kRscsnlState);
    if (nnel * ndimf > 81) ertblo("RSCSNL", "U", nnel * ndimf, 81);

    // Gathered: start stresses, the packed state, the displacements.
    std::array<double, kRscsnlStresses> s0{}, sf{};
    std::array<double, kRscsnlState> pk{};
    std::array<double, 81> u{}, total{}, f{};
    const int32_t ns = npt * nsig;
    for (int32_t p = 1; p <= npt; ++p)
        for (int32_t i = 1; i <= nsig; ++i) {
            const std::size_t w = std::size_t((p - 1) * nsig + i - 1);
            s0[w] = sf[w] = pk[w] = c.vpts(int64_t(p - 1) * slot + i);
            pk[std::size_t(ns) + w] = c.vlong(c1 + int64_t(p - 1) * slot + i);
        }
    for (int32_t k = 1; k <= nvar * npt + kinematic; ++k) pk[std::size_t(2 * ns + k - 1)] = c.vlong(2 * int64_t(c1) + k);
    for (int32_t n = 1; n <= nnel; ++n)
        for (int32_t d = 1; d <= ndimf; ++d)
            u[std::size_t((n - 1) * ndimf + d - 1)] = c.vdle(int64_t(n - 1) * (ndimf + 1) + d);
    // Option 51's vdle holds the total displacements after the increment.
    for (int32_t n = 1; n <= nnel; ++n)
        for (int32_t d = 1; d <= ndimf; ++d)
            total[std::size_t((n - 1) * ndimf + d - 1)] =
                icod == 51 ? c.vdle(c.idle + int64_t(n - 1) * (ndimf + 1) + d) : u[std::size_t((n - 1) * ndimf + d - 1)];
    const VintParts v = vint_parts(c.vint, ndimf, nnel, npi, false);

    if (icod != 50) {
        std::array<double, 100> p{};
        trsvpm(imod, inat, ndimf == 2 && inat == 3 ? c.vpree(1) : 0.0, c.vprel, view(p), ndimf);
        const int32_t mode = icod == 74 ? 4 : 1;
        // The initialisation adds the law's stored start stresses to the
        // given ones: handed both, it would double the element's stresses
        // at every matrix rebuild.
        if (icod == 74)
            for (int32_t k = 0; k < ns; ++k) pk[std::size_t(k)] = 0.0;
        int32_t nonlinear = 0;
        if (ctmcnl_on_team(imod, inat, ndimf, 1)) {
            // The packed layout given, not written into `cont`: such an
            // element may run on a worker thread.
            ctmcnl_in_layout(c.vcore, view(s0), view(pk), view(u), view(total), v.w, v.vn, v.vdn, view(p), c.kprop, ndimf,
                             mode, nnel, npi, icod, 1, nonlinear, ns);
        } else {
            cont.nsig = ns;
            ctmcnl(c.vcore, view(s0), view(pk), view(u), view(total), v.w, v.vn, v.vdn, view(p), c.kprop, ndimf, mode,
                   nnel, npi, icod, 1, nonlinear);
        }
        if (cont.nsig != 2 * ns) cont.nsig = 2 * ns;
        // s0 now holds the stresses the law returned, pk its elastic
        // prediction.  The step's creep relaxes the returned stresses once,
        // at its first iteration: their difference to pk then carries the
        // creep forces, and the relaxed stresses are what is stored.
        if ((imod == 124 || imod == 125) && icod == 51 && toto.iter == 1)
            relax_creep(c.kprop, view(p), view(s0), nsig, npi);
        if (icod == 51 && out_of_balance_from_group_elasticity(imod)) {
            // The stresses out of balance are those the iteration's solution
            // made (the start stresses and option 71's stresses of the
            // increment, the elasticity of the group's matrix) less the
            // law's.
            std::array<double, kRscsnlStresses> increment{};
            consolidation_increment_stresses(c, ndimf, view(increment));
            for (int32_t k = 0; k < npi * nsig; ++k)
                sf[std::size_t(k)] += increment[std::size_t(k)] - s0[std::size_t(k)];
            for (int32_t k = npi * nsig; k < ns; ++k) sf[std::size_t(k)] = 0.0;
        } else if (icod == 51) {
            for (int32_t k = 0; k < ns; ++k) sf[std::size_t(k)] = pk[std::size_t(k)] - s0[std::size_t(k)];
        }
    }

    // The forces of the element stresses (option 50) are those of the
    // total stresses: the points of a toolbox group with an undrained block
    // (NDR) keep their effective stresses, and their pore pressure, in the
    // state, comes off the normal components.  (Integrated over the
    // effective stresses alone, every step carried the pore pressure's
    // forces out of balance into the next: a block loaded in ten steps
    // drained, eps_x -1.43e-3 for -5e-4 all round.)
    if (icod == 50 && imod == kToolbox && c.kprop(14) == 1) {
        const int32_t normal[2][3] = {{1, 2, 4}, {1, 2, 3}};
        for (int32_t q = 1; q <= npi; ++q) {
            const double pressure = toolbox_pore_pressure(c.kprop, view(pk), q);
            for (int32_t k : normal[ndimf == 3 ? 1 : 0]) sf[std::size_t((q - 1) * nsig + k - 1)] -= pressure;
        }
    }

    if (icod != 74) {
        const int32_t ndle = ndimf * nnel;
        if (ndimf == 3)
            sigiso(view(f), c.vcore, v.w, v.vn, v.vdn, view(sf), ndle, 3, 6, 6, nnel, npi);
        else if (inat == 1 || inat == 3)
            sigiso(view(f), c.vcore, v.w, v.vn, v.vdn, view(sf), ndle, 2, 4, 3, nnel, npi);
        else
            sigaxi(view(f), c.vcore, v.w, v.vn, v.vdn, view(sf), ndle, 2, 4, 4, nnel, npi);
        if (ndimf == 2 && inat == 3)
            for (int32_t i = 0; i < ndle; ++i) f[std::size_t(i)] *= c.vpree(1);
        for (int32_t n = 1; n <= nnel; ++n)
            for (int32_t d = 1; d <= ndimf; ++d)
                c.vfe(int64_t(n - 1) * (ndimf + 1) + d) = f[std::size_t((n - 1) * ndimf + d - 1)];
        if (c.nrep != 0) tradep(c.vfe, ndimf + 1, ndimf, 1, c.nrep, c.krep, c.vrep);
        // sigiso and sigaxi give minus the integral.
        for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = -c.vfe(i);
    }

    // Written back in the element's layout (option 50: the given stresses
    // into the first block).
    const int32_t c1now = cont.nsig;
    for (int32_t p = 1; p <= npt; ++p)
        for (int32_t i = 1; i <= nsig; ++i) {
            const std::size_t w = std::size_t((p - 1) * nsig + i - 1);
            c.vpts(int64_t(p - 1) * slot + i) = s0[w];
            c.vlong(int64_t(p - 1) * slot + i) = icod == 50 ? s0[w] : pk[w];
            c.vlong(c1now + int64_t(p - 1) * slot + i) = pk[std::size_t(ns) + w];
        }
    for (int32_t k = 1; k <= nvar * npt + kinematic; ++k)
        c.vlong(2 * int64_t(c1now) + k) = pk[std::size_t(2 * ns + k - 1)];
}

} // namespace voran
