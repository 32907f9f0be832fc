// The linear visco-elastic models of module VISC and their element pass.
//
// Stress and strain vectors a point: NCS = 2 NDIM components, 2D xx, yy,
// xy, zz; 3D xx, yy, zz, xy, yz, xz (tensor shears).  Units: those of the
// group data (moduli and stresses alike; viscosities in modulus x time, in
// the time unit of the step lengths).
//
// Model 51 (Zener): the spring E, nu of the group in series with one Kelvin
// unit E1, eta (VPROP 5, 6).  Model 52: the spring E, nu in series with n
// Kelvin units Ek, etak (VPROP 2k + 3, 2k + 4, n = VPROP(4) + 0.001 cut to
// an integer, at most 20).  Under a stress S held over a step of length dt
// a unit of modulus Ek and time constant tau_k = eta_k / Ek goes from
// e_k to
//   e_k' = a e_k + (s / Ek) (1 - a),   a = exp(-dt / tau_k),
//   s = (1 + nu) S - nu tr(S) I  (the strain S gives under a unit modulus),
// exact for a constant S.  The viscous strain is the sum of the units; it
// acts on the structure as an imposed strain.
#include "families/solids/visco_elastic.hpp"

#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <vector>

namespace voran {

namespace {

// The number of Kelvin units of a model-52 group.
int32_t kelvin_units(FView<double> vprop) { return static_cast<int32_t>(vprop(4) + 0.001); }

// More units than a point holds would run past its table.
bool too_many_units(int32_t n) { return n < 0 || n > kKelvinUnits; }

// e := a e + (s / modulus) (1 - a) over the nine components of a unit.
void relax(double *e, const Tensor &s, double modulus, double viscosity, double dt) {
    const double a = std::exp(-dt / (viscosity / modulus));
    for (int32_t k = 1; k <= 9; ++k) e[k - 1] = a * e[k - 1] + (s(k) / modulus) * (1.0 - a);
}

// Kelvin strains are kept row by row ((1,1), (1,2), (1,3), (2,1), ...).
int32_t row_major(int32_t i, int32_t j) { return 3 * (i - 1) + j; }

} // namespace

int64_t visc_base_state_length() {
    return 2 * (int64_t{cont.nsig} + 2 * int64_t{plas.npg} + 45 * int64_t{pint.npg_max});
}

void defvis(FView<double> kelvin, const Tensor &stress, Tensor &ev, FView<double> vprop, int32_t imod, double dt) {
    const double nu = vprop(3);
    const double trace = stress(1, 1) + stress(2, 2) + stress(3, 3);
    Tensor s;
    for (int32_t k = 1; k <= 9; ++k) s(k) = (1.0 + nu) * stress(k);
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= nu * trace;

    if (imod == 51) {
        relax(ev.v.data(), s, vprop(5), vprop(6), dt);
    } else if (imod == 52) {
        const int32_t n = kelvin_units(vprop);
        if (too_many_units(n)) ervali("DEFVIS", "N", n);
        ev = Tensor{};
        for (int32_t k = 1; k <= n; ++k) {
            // The unit's tensor in column order for the update, back to rows.
            Tensor unit;
            const int64_t base = int64_t(k - 1) * 9;
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) unit(i, j) = kelvin(base + row_major(i, j));
            relax(unit.v.data(), s, vprop(2 * k + 3), vprop(2 * k + 4), dt);
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) {
                    kelvin(base + row_major(i, j)) = unit(i, j);
                    ev(i, j) += unit(i, j);
                }
        }
    } else if (imod == 53) {
        ervali("DEFVIS", "IMOD", imod);
    }
}

void corvis(FView<double> vcone, FView<double> state, FView<double> vprop, FView<int32_t> kprop, int32_t ndim,
            int32_t npg) {
    const int32_t imod = kprop(1);
    if (imod >= 60) ervali("CORVIS", "IMOD", imod);
    const int32_t ncs = 2 * ndim, nsig = cont.nsig;
    const int32_t inat = ndim == 3 ? 0 : kprop(2);
    const double e = vprop(2), nu = vprop(3), dt = visco.word(1);
    std::vector<double> no_kelvin(kKelvinWords, 0.0);
    for (int32_t i = 1; i <= npg; ++i) {
        const int32_t o = ncs * (i - 1);
        Tensor current, initial, ev, d;
        rvcone(o, vcone, current, ndim, 1);
        rvcone(o, state, initial, ndim, 1);
        rvcone(nsig + o, state, ev, ndim, 1);
        // The Kelvin strains of model 52 lie in the element's own state.
        FView<double> kelvin = imod == 52
                                   ? state.at(kelvin_offset() + int64_t(i - 1) * kKelvinWords + 1)
                                   : FView<double>(no_kelvin.data(), kKelvinWords);

        calcon(d, ev, e, nu, vprop, 10, inat, 1);
        Tensor s;
        for (int32_t k = 1; k <= 9; ++k) s(k) = current(k) - d(k) - initial(k);
        defvis(kelvin, s, ev, vprop, imod, dt);
        calcon(d, ev, e, nu, vprop, 10, inat, 1);
        if (imod == 1) d = Tensor{};

        rvcone(o, vcone, s, ndim, 2);
        rvcone(o, state, d, ndim, 2);
        rvcone(nsig + o, state, ev, ndim, 2);
    }
}

void rsvisc(ElementCall &c, int32_t ndim) {
    const int32_t nsig = cont.nsig, nnel = c.inel, ndle = c.idle, npg = c.npi;
    const int32_t inat = ndim == 2 ? c.kprop(2) : 0;
    std::vector<double> initial(std::size_t(std::max(nsig, 0)));
    for (int32_t i = 1; i <= nsig; ++i) initial[std::size_t(i - 1)] = c.vlong(i);

    corvis(c.vpts, c.vlong, c.vprel, c.kprop, ndim, npg);

    // vfe = -int B^T D(ev) (sigiso's sign), the stresses of the new viscous
    // strains being in block 1 of the state.
    for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
    const VintParts v = vint_parts(c.vint, ndim, nnel, npg, false);
    if (ndim == 2 && inat != 1 && inat != 3)
        sigaxi(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vlong, ndle, 2, 4, 4, nnel, npg);
    else
        sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vlong, ndle, ndim, 2 * ndim, 2 * ndim, nnel, npg);
    if (ndim == 2 && inat == 3)
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) *= c.vpree(1);
    if (c.nrep != 0) tradep(c.vfe, ndim, ndim, 1, c.nrep, c.krep, c.vrep);
    // The pseudo-force int B^T D ev loads the structure as an imposed strain.
    for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = -c.vfe(i);

    // Block 1 keeps the initial stresses; the element's stresses of the
    // step are D (eps - ev) + sigma0.
    for (int32_t i = 1; i <= nsig; ++i) {
        c.vlong(i) = initial[std::size_t(i - 1)];
        c.vpts(i) += initial[std::size_t(i - 1)];
    }
}

void impvis(int32_t imod, FView<double> vprop) {
    const int lu = esexe.listing_unit;
    if (imod == 51) {
        fwrite(lu, "(/)");
        aftitr("KEVGTZENER", 26, 1, " ");
        fwrite(lu, "(/)");
        afvalr("ELASTINSTA", vprop(4), 50, 16);
        afvalr("ELASTDIFFE", vprop(5), 50, 16);
        afvalr("COEFVISCOS", vprop(6), 50, 16);
    } else if (imod == 52) {
        const int32_t n = kelvin_units(vprop);
        // The group reads 44 reals: the spring's four and 20 units.
        if (too_many_units(n)) {
            print_message(" *** VISC : le modele 52 compte au plus 20 elements de Kelvin");
            print_message(" *** VISC : material model 52 holds at most 20 Kelvin elements");
            ervali("IMPVIS", "N", n);
        }
        fwrite(lu, "(/)");
        aftitr("SERIEKELVI", 26, 1, " ");
        fwrite(lu, "(/)");
        afvalr("ELASTINSTA", vprop(2), 50, 16);
        afvali("NOMBKELVIN", n, 50, 16);
        for (int32_t k = 1; k <= n; ++k) {
            aftich("MODLKELVIN", 26, "-", k);
            afvalr("MODELASTIC", vprop(2 * k + 3), 50, 16);
            afvalr("CFVISCOSIT", vprop(2 * k + 4), 50, 16);
        }
    } else if (imod == 53) {
        ervali("IMPVIS", "IMOD", imod);
    }
}

} // namespace voran
