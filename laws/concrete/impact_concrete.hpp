// The laws of material model 106, concrete under impact: the parameter
// counts of its pieces (criterion, viscosity law, damage law), the data
// conversions and prints shared by every family that declares the model,
// the return mapping of its criteria, and the damage, viscosity and point
// updates.
//
// Tensors are full 3 x 3 arrays by columns (laws/classical/classical.hpp),
// tension positive, p = trace/3.  The six-vectors and 6 x 6 blocks of the
// return mapping follow the component order 11, 12, 13, 22, 23, 33; a
// derivative "with respect to the stress" there is taken with respect to the
// six independent components, so that a shear component counts both of its
// tensor entries (the tensor gradient weighted by 1, 2, 2, 1, 2, 1).
#pragma once

#include "laws/classical/classical.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// ---------------------------------------------------------------------------
// Data of the model (impact_data.cpp).
//
// KPROP(1) 106, KPROP(2) INAT (2D), KPROP(3) ILOIP the criterion (11, 12,
// 47, 48; 0 none), KPROP(4) ILOIV the viscosity law (0 or 51), KPROP(5)
// ILEND the damage law (0, 61 or 62).  VPROP(1..3) density, Young's modulus,
// Poisson's ratio, then the criterion's, the viscosity law's and the damage
// law's values, jmcci(code) - 3 of each; at most 30 values in all.

// Three plus the number of real values of criterion or sub-law `law`; 0 for
// a code that is no piece of the model (also 0 and codes outside 1..120).
int32_t jmcci(int32_t law);
// Viscosity law 51: turns the two moduli E1 < E2 read at VPROP(np + 4),
// VPROP(np + 5) into the stiffness Kappa = 1/(1/E1 - 1/E2) and the viscosity
// Eta = 50 Kappa; E1 >= E2 stops the run.  Other laws are left as read.
void parvs(FView<double> vprop, int32_t iloiv, int32_t np);
// Prints VPROP(first..last) under the heading of viscosity law 51 or damage
// law 61 or 62; any other law stops the run.
void impnl(int32_t law, int32_t first, int32_t last, FView<double> vprop);
// Refuses, while group igr is read, a criterion ILOIP (10 or more) that the
// return mapping has no scheme for: the criteria of the model are 11 to 14,
// 47 and 48.
void check_impact_criterion(int32_t iloip, int32_t igr);
// Refuses, while group igr is read, the values of damage law ILEND (61, 62)
// at values(1) (Eult) and values(2) (Kappa) under which the damaged modulus
// (E0 - Eult) exp(-Kappa CROU) + Eult can reach 0 (the correctors divide by
// it) or leave every bound: Eult must be positive, Kappa not negative.
// Another ILEND: nothing.
void check_impact_damage(std::string_view routine, int32_t igr, int32_t ilend, FView<double> values);

// ---------------------------------------------------------------------------
// Return mapping of the criteria (impact_criteria.cpp).
//
// rmpcri: the criterion ILOIP = KPROP(3) at the stress SIG.
//   EPSP  plastic strain (MODE 4 only)      DF, DG  gradients (DG = DF)
//   DDG   48 reals: (a, b) at a + 6 (b - 1) the derivative of DG(a) with
//         respect to stress component b; 37..42 the derivative of DG with
//         respect to the hardening value k
//   DKAP  9 reals: 1..6 d(hardening variable)/d(stress), 7 its derivative
//         with respect to DLAM, 8 d(CRIT)/d(viscous strain) (MODE 3), 9
//         d(CRIT)/dk
//   DRES  10 reals: the hardening residual's derivatives (1..6 stress, 7
//         DLAM, 8 viscous strain, 9 k) and, word 10, k in and the residual
//         out (criteria 47, 48)
//   VPROP the group's reals (criteria 47, 48 as converted by their printer)
//   CRIT  criterion value, positive outside    CROU  hardening variable
//   DLAM  scaled multiplier (2G times the plastic multiplier)
//   H     hardening modulus out (MODE 3: the dynamic increase factor in)
//   NDIMF 2 for a 2D caller (INAT = KPROP(2)), else INAT counts as 0
//   MODE  4 initial CROU; 0 CRIT only; 1 CRIT, gradients, H and the direct
//         multiplier with the new CROU; 3 CRIT, gradients, H and the
//         coupling terms; 2 the Newton mode (CROU advanced by DLAM, second
//         derivatives, residual), which criteria 47 and 48 turn into 21
//         near a meridian (DDG(1..36) then by central differences of the
//         flow, which keeps its Lode-angle term) or at J = 0 (no
//         Lode-angle term).
void rmpcri(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap,
            FView<double> dres, FView<double> vprop, double &crit, double &crou, double &dlam, double &h,
            FView<int32_t> kprop, int32_t ndimf, int32_t &mode);
// Von Mises criteria 11 to 14, Willam-Warnke 47 and its modified form 48
// (arguments as rmpcri; inat the problem kind).
void rmpi14(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap, FView<double> dres,
            FView<double> vprop, double &crit, double &crou, double &dlam, double &h, int32_t code, int32_t &mode);
void rmpi47(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap,
            FView<double> dres, FView<double> vprop, double &crit, double &crou, double &dlam, double &h, int32_t inat,
            int32_t &mode);
void rmpi48(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap,
            FView<double> dres, FView<double> vprop, double &crit, double &crou, double &dlam, double &h, int32_t inat,
            int32_t &mode);
// DDG(1..36) of the von Mises gradient s/(2J) at SIG.
void ddr11(const Tensor &sig, FView<double> ddg);
// The Newton terms of criteria 47 and 48 at SIG (after the kernel advanced
// CROU and took k from DRES(10)): DDG, DKAP(1..7, 9), DRES(1..10); ddc the
// second derivatives of dersi2 (zero under MODE 21, where the kernel then
// replaces DDG(1..36) by differences of its flow).  h: the dynamic
// increase factor that DKAP(8) differentiates (criterion 47).
void ddr47(const Tensor &sig, FView<double> ddc, FView<double> ddg, FView<double> dkap, FView<double> dres,
           FView<double> vprop, double k, double crou, double dlam, double h, int32_t mode);
void ddr48(const Tensor &sig, FView<double> ddc, FView<double> ddg, FView<double> dkap, FView<double> dres,
           FView<double> vprop, double k, double crou, double dlam, int32_t mode);
// The second derivatives of the Lode-angle cosine c at SIG, by stress
// components (6 x 6, (a, b) at a + 6 (b - 1)); turns MODE 2 into 21 when
// the angle is outside 2..58 degrees (zero derivatives when sqrt(J2) is
// 1e-10 or less).
void dersi2(const Tensor &sig, FView<double> ddc, int32_t &mode);
// The second derivative r''(c) of the Willam-Warnke function of wilwa2.
void wild2(double a, double e, double c, double &ddr);

// ---------------------------------------------------------------------------
// Damage, viscosity and the implicit update (impact_update.cpp).

// Damage law ILEND (61, 62) at the hardening variable CROU, its Eult and
// Kappa at VPROP(noff + 1), VPROP(noff + 2): the damaged modulus E and nu
// (VPROP(3)); mode 1 also gives DEDX(1..7) = dE/dCROU x DKAP(1..7).  Any
// other law stops the run.
void endir(FView<double> dkap, FView<double> dedx, FView<double> vprop, double &e, double &nu, double crou,
           int32_t ilend, int32_t noff, int32_t mode);
// Viscosity law ILOIV (51) after criterion ILOIP at the stress SIG and the
// viscous strain EV (EV0 at the start of the step), DT from record time_:
//   FV(1)  the viscous criterion seq - (eta/DT + Kv) EV + (eta/DT) EV0
//   VN     9 reals, a tensor: the normal n = sqrt(3) s/(2J) (modes 3, 4),
//          n (EV - EV0) (modes 0, 2)
//   DDV    36 reals (modes 0, 2): d VN(a)/d stress b at a + 6 (b - 1)
//   VW     (modes 0, 2) 1..6 d VN/d EV = n by components; 8 d FV/d EV
//          (modes 1..4; mode 0 gives it in word 7)
//   DIF, VPROPD (20 reals), DKAP(8) = d DIF/d EV (modes 1, 2, 4): the
//          dynamic increase factor and the properties with the strengths
//          of criteria 47 (A0, B0) and 48 (f) scaled by it.
// Any other law stops the run.
void visdir(FView<double> dkap, FView<double> vprop, FView<double> vpropd, const Tensor &sig, FView<double> vn,
            FView<double> ddv, FView<double> vw, FView<double> fv, double ev, double ev0, double &dif, int32_t iloiv,
            int32_t iloip, int32_t mode);
// The projection of a reduced point after each correction, Poisson's ratio
// NU: INAT 3 (plane stress) zz to 0, xx and yy by nu/(1 - nu) zz; INAT 5 (a
// fibre: xx, xy and xz only) yy, zz and yz to 0, xx by nu (yy + zz), as the
// free strains of the dropped components give them.  Other INAT: nothing.
void project(Tensor &s, int32_t inat, double nu);
// The implicit (closest-point) update of one point over the strain
// increment DEPS: SIG0 the stress at the start, SIGT the new stress, EPSP
// the plastic strain, CROU the hardening variable, CROUT its new value,
// VIST the new viscous strain, VISN the one at the start; IUPD = 1 stores
// the new state in SIG0, EPSP, CROU and VISN; IPLAS := 1 on a plastic step.
void retmat(FView<double> vprop, FView<int32_t> kprop, Tensor &sig0, Tensor &sigt, const Tensor &deps, Tensor &epsp,
            double &crou, double &crout, double &vist, double &visn, int32_t ndimf, int32_t iupd, int32_t &iplas);

// ---------------------------------------------------------------------------
// The explicit correctors (impact_correctors.cpp).

// The explicit update of one point over the strain increment DEPS: SIG the
// stress at the start (the trial stress on return), SIGT the corrected
// stress, EPSP the plastic strain, PLAS 1.0 when the point was corrected,
// CROU the hardening variable, EV the viscous strain and EV0 its value at
// the start of the step; MODE 4 the initialisation of CROU.  TOL from
// record pilo2.
void cplasd(Tensor &sig, Tensor &sigt, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &plas, double &crou, double &ev, double &ev0, int32_t ndimf, int32_t mode);

} // namespace voran
