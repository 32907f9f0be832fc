// Material functions of the multiphase porous models of family 47 (models 1,
// 6, 76, 77, 78 and 79): the parameter layout, saturation and relative
// permeability curves, viscosities, phase densities, free enthalpies and
// entropies, conductivity and mobility tensors, coupling coefficients and the
// incremental non-linear elastic update.
//
// Units: SI (Pa, kg/m3, m), absolute temperatures in kelvin.  Phase
// pressures p(1..NPH): model 1 one per fluid; models 6 and 76 the liquid,
// then the partial pressures of vapour and air; models 77 to 79 the liquid,
// then the gas.  Tensors are 3 x 3 by columns; only the leading NDIM x NDIM
// block of a result tensor is non-zero.  Stresses are positive in tension.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// ---- Parameter layout (1-based positions in VPROP) ----------------------
//
// t = NDIM(NDIM + 1)/2 components of a symmetric tensor, stored in diagonal
// order (xx, yy, xy in two dimensions).  Every routine addresses the
// parameters through these functions.
namespace multiphase_layout {

constexpr int32_t tensor_size(int32_t ndim) { return ndim * (ndim + 1) / 2; }
// Place of entry (i, j) of a symmetric m x m array in diagonal order.
constexpr int32_t diagonal_index(int32_t i, int32_t j, int32_t m) {
    const int32_t lo = i < j ? i : j;
    const int32_t d = i < j ? j - i : i - j;
    return d * (2 * m + 1 - d) / 2 + lo;
}
// Number of reals of a model (0: not a family-47 model; model 1 needs NPH).
constexpr int32_t parameter_count(int32_t imod, int32_t nph) {
    switch (imod) {
    case 1: return nph > 0 ? 2 * nph * (nph + 3) + 8 : 0;
    case 6:
    case 76: return 34;
    case 77: return 23;
    case 78: return 26;
    case 79: return 27;
    default: return 0;
    }
}
// Fixed number of phases of a model (model 1: read from the data, 0 here).
constexpr int32_t phase_count(int32_t imod) {
    switch (imod) {
    case 6:
    case 76: return 3;
    case 77:
    case 78:
    case 79: return 2;
    default: return 0;
    }
}
constexpr bool three_fluid(int32_t imod) { return imod == 6 || imod == 76; }
constexpr bool liquid_gas(int32_t imod) { return imod >= 77 && imod <= 79; }
constexpr bool known_model(int32_t imod) { return imod == 1 || three_fluid(imod) || liquid_gas(imod); }

// Common to every model.
constexpr int32_t kDensity = 1, kYoung = 2, kPoisson = 3;

// Model 1, n phases (two-dimensional layout).
namespace m1 {
constexpr int32_t density(int32_t i) { return 3 + i; }
constexpr int32_t porosity(int32_t n, int32_t i) { return 3 + n + i; }
constexpr int32_t biot_modulus(int32_t n, int32_t i, int32_t j) { return 3 + 2 * n + diagonal_index(i, j, n); }
// Place of entry `component` (diagonal order) of the tensor of pair (i, j).
constexpr int32_t permeability(int32_t n, int32_t i, int32_t j, int32_t component) {
    return 3 + 2 * n + n * (n + 1) / 2 + 3 * (diagonal_index(i, j, n) - 1) + component;
}
constexpr int32_t biot(int32_t n, int32_t i) { return 2 * n * n + 4 * n + 3 + i; }
constexpr int32_t heat(int32_t n) { return 2 * n * n + 5 * n + 4; }
// Conductivity / T0: component c at conductivity(n) + c.
constexpr int32_t conductivity(int32_t n) { return 2 * n * n + 5 * n + 4; }
constexpr int32_t latent_deformation(int32_t n) { return 2 * n * n + 5 * n + 8; }
constexpr int32_t latent_pressure(int32_t n, int32_t i) { return 2 * n * n + 5 * n + 8 + i; }
} // namespace m1

// Models 6 and 76 (three fluids).
namespace m6 {
constexpr int32_t density(int32_t i) { return 3 + i; }
constexpr int32_t porosity_liquid(int32_t nph) { return nph + 4; }
constexpr int32_t porosity_gas(int32_t nph) { return nph + 5; }
constexpr int32_t liquid_modulus(int32_t nph) { return nph + 6; }
// Tensors: component c of the liquid's at 9 + c, the mixture's at 9 + t + c,
// the Fick diffusion's at 9 + 2t + c.
constexpr int32_t liquid_permeability(int32_t) { return 9; }
constexpr int32_t mixture_permeability(int32_t t) { return 9 + t; }
constexpr int32_t diffusion(int32_t t) { return 9 + 2 * t; }
constexpr int32_t heat(int32_t t) { return 3 * t + 10; }
constexpr int32_t conductivity(int32_t) { return 19; } // two-dimensional offset
constexpr int32_t latent_deformation(int32_t t) { return 4 * t + 11; }
constexpr int32_t latent_pressure(int32_t t, int32_t i) { return 4 * t + 11 + i; }
constexpr int32_t reference_pressure(int32_t t, int32_t i) { return 4 * t + 14 + i; }
constexpr int32_t reference_temperature(int32_t t) { return 4 * t + 18; }
constexpr int32_t heat_capacity(int32_t t, int32_t i) { return 4 * t + 17 + i; } // i = 2, 3
constexpr int32_t latent_heat(int32_t t) { return 4 * t + 21; }
constexpr int32_t exchange(int32_t t) { return 4 * t + 22; }
} // namespace m6

// Models 77 to 79 (liquid and gas).
namespace m77 {
constexpr int32_t kLiquidDensity = 4, kLiquidPressure = 5, kCompressibility = 6, kGasDensity = 7, kGasPressure = 8,
                  kPorosity = 9;
constexpr int32_t permeability(int32_t) { return 9; } // component c at 9 + c
constexpr int32_t viscosity(int32_t t, int32_t i) { return t + 9 + i; }
constexpr int32_t reference_temperature(int32_t t) { return t + 12; }
constexpr int32_t drained_heat(int32_t t) { return t + 13; }
constexpr int32_t heat_capacity(int32_t t, int32_t i) { return t + 13 + i; }
// The conductivity routine reads the two-dimensional places.
constexpr int32_t kConductivity = 18, kConductivityT0 = 15, kConductivityLast = 21;
constexpr int32_t expansion(int32_t t) { return 2 * t + 16; }
// k-th parameter of the saturation curve (Sl1 of model 77 is the first).
constexpr int32_t curve(int32_t t, int32_t k) { return 2 * t + 16 + k; }
} // namespace m77

} // namespace multiphase_layout

// ---- Saturation, relative permeability, viscosity ----------------------
//
// pc is the capillary pressure (p2 + p3 - p1 for models 6 and 76, p2 - p1
// for 77 to 79).  For a model that is not one of the six the saturation
// routines leave their result as it was and krl, dkrl return 0.
void satur(int32_t imod, FView<double> vprop, double pc, double t, double &s, int32_t ndim, int32_t nph);
void dsatur(int32_t imod, FView<double> vprop, double pc, double t, double &ds, int32_t ndim, int32_t nph);
void d2satu(int32_t imod, FView<double> vprop, double pc, double t, double &d2s, int32_t ndim, int32_t nph);
// Relative permeability of the pair (i, j): only (1, 1) and (2, 2) of
// models 77 to 79 are non-zero.
void krl(double &kr, FView<double> vprop, int32_t imod, double pc, double t, int32_t ndim, int32_t nph, int32_t i,
         int32_t j);
void dkrl(double &dkr, FView<double> vprop, int32_t imod, double pc, double t, int32_t ndim, int32_t nph, int32_t i,
          int32_t j);
// Dynamic viscosity of phase i (models 77 to 79; otherwise a stop).
void visd(int32_t imod, FView<double> vprop, double t, double &mu, int32_t ndim, int32_t nph, int32_t i);
// Capillary integral of model 78 (otherwise a stop).
void sompc(int32_t imod, FView<double> vprop, double pc, double t, double &integral, int32_t ndim);

// ---- Phase properties and transport tensors ----------------------------
void masvol(int32_t imod, FView<double> vprop, double p, double t, double &rho, int32_t ndim, int32_t i);
void enthal(int32_t imod, FView<double> vprop, double p, double t, double &g, int32_t ndim, int32_t i);
void entrop(int32_t imod, FView<double> vprop, double p, double t, double &s, int32_t ndim, int32_t i);
// Conductivity divided by T0; p the phase pressures.
void kcns(Tensor &k, FView<double> vprop, FView<int32_t> kprop, FView<double> p, double t, int32_t ndim);
// Mobility tensor of the phase pair (i, j).
void kns(Tensor &k, FView<double> vprop, FView<int32_t> kprop, FView<double> p, double t, int32_t ndim, int32_t i,
         int32_t j);
// Its derivative in the pressure of phase kk.
void ktns(Tensor &k, FView<double> vprop, FView<int32_t> kprop, FView<double> p, double t, int32_t ndim, int32_t i,
          int32_t j, int32_t kk);

// ---- Coupling coefficients ---------------------------------------------
//
// eps the strain (its trace is used), p the phase pressures, t the absolute
// temperature.  b, db, am3: NPH values; n, dn: NPH x NPH by columns.
void cobins(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, FView<double> b,
            int32_t ndim, int32_t nph);
void cobtns(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, FView<double> db,
            int32_t ndim, int32_t nph, int32_t k);
void mobins(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, FView<double> n,
            int32_t ndim, int32_t nph);
void mobtns(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, FView<double> dn,
            int32_t ndim, int32_t nph, int32_t k);
void chldns(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, double &a0,
            int32_t ndim, int32_t nph);
void chlpns(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, FView<double> am3,
            int32_t ndim, int32_t nph);
void chvns(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, double &c, int32_t ndim,
           int32_t nph);
// Per-phase heat capacity, thermal expansion and compressibility (models 77
// to 79); the fourth argument is not read.
void chmans(int32_t imod, FView<double> vprop, double p, double unused, double &value, int32_t ndim, int32_t i);
void dilans(int32_t imod, FView<double> vprop, double p, double unused, double &value, int32_t ndim, int32_t i);
void incons(int32_t imod, FView<double> vprop, double p, double unused, double &value, int32_t ndim, int32_t i);

// ---- Listing print of the material data (multiphase_print.cpp) ---------
// Mechanical, hydrogeological and thermal blocks of the group (kprop word 1
// IMOD); for models 77 to 79 positions 1 to 22, the curve's parameters
// being printed by the group reader.
void impens(FView<int32_t> kprop, FView<double> vprop, int32_t ndim, int32_t nph);
// Microscopic data of the fluids under the heading "2) LOI DE COMPORTEMENT
// MICROSCOPIQUE".  Selector 1: the three-fluid block (P0l, P0v, P0a, T0,
// Cpv, Cpa, L, Mu) from values(1..8); 2: per fluid i = 1..nfluid the
// compressibility K at values(i), Cp/T0 at values(nfluid + i) and 3*alp at
// values(2 nfluid + i); 3: the two-fluid block (P0f, P0g, T0, Cpg) from
// values(1..4).  Any other selector prints the heading alone.  No
// operation calls it.
void impmic(int32_t selector, FView<double> values, int32_t nfluid);

// ---- Non-linear elastic update -----------------------------------------
//
// From the start state (sig0, p0, ts, eps0, m0, s0) and the end strain,
// pressures and temperature, the end stress, fluid contents and entropy with
// the coefficients of the end state.  code 4: returns without writing.
// NPH <= 3.  Under plane stress (kprop word 2 = 3) the change of eps_zz
// keeps sigma_zz at 0 and enters the contents and the entropy; the end
// porosity takes in the whole strain across the plate, eps0(3, 3) (the
// start's, which the caller keeps) plus that change, returned in zz_strain
// when given.
void mpens1(const Tensor &sig0, FView<double> p0, double ts, Tensor &sig, FView<double> p, double t,
            const Tensor &eps0, FView<double> m0, double s0, const Tensor &eps, FView<double> m, double &s,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t nph, int32_t code,
            double *zz_strain = nullptr);
// Incremental thermo-poroelastic law: dsig, dm, ds from deps, dp, dt.
void calcog(Tensor &dsig, FView<double> dp, double dt, const Tensor &deps, FView<double> dm, double &ds, double e,
            double nu, FView<double> n, FView<double> b, double c, double a0, FView<double> am3, int32_t nph);

} // namespace voran
