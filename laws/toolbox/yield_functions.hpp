// Yield functions and plastic potentials of the toolbox's plastic
// mechanisms: the evaluator of every criterion or potential code, fns000,
// with the three-mechanism passes crt000 and der000 and the two scalar
// measures of a gradient devdes and derdev; the family functions behind it
// and the plane routines of the corner-aware returns.
//
// Conventions of every routine here:
// - Stresses are full 3 x 3 tensors (also in 2D), tension positive; the
//   gradient DF is the tensor dF/dsigma with both shear halves, so that
//   dF = DF : dsigma.  p = -tr(sigma)/3 (compression positive), q = sqrt(3 J2).
// - A block (crt, ecr) is the 15 reals of one CRT, POT or ECR line: word 1
//   the code as a real, the values from word 2 on; varh the mechanism's 99
//   state words.  Angles of a block are in degrees; the family functions
//   take radians unless said otherwise.
// - mode 0 the value only; 1 the value and the gradient; 2 (code 31) the
//   value and the flow direction of the dilatancy rule.
// - inat 1 plane strain, 2 axisymmetry, 3 plane stress, 4 three dimensions.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <array>
#include <cstdint>

namespace voran {

// ---------------------------------------------------------------------------
// Dispatcher (yield_functions.cpp).

// F and, for mode != 0, DF of code int(crt(1)) at the stress sig and the
// point (x, y, z).  On entry F = -1 and DF = 0; code 0 returns so.  Codes
// without a function stop with message 1101.
void fns000(const Tensor &sig, FView<double> crt, FView<double> ecr, FView<double> varh, double &f, Tensor &df,
            double x, double y, double z, int32_t inat, int32_t mode);
// The criteria of the three mechanisms (value only); a mechanism with code 0
// gets -1; fglob the largest value.
void crt000(const Tensor &sig, FView<double> crt1, FView<double> ecr1, FView<double> varh1, double &f1,
            FView<double> crt2, FView<double> ecr2, FView<double> varh2, double &f2, FView<double> crt3,
            FView<double> ecr3, FView<double> varh3, double &f3, double x, double y, double z, int32_t inat,
            double &fglob);
// The gradients of the three mechanisms (a code that is not positive gives
// F = -1 and DF = 0).
void der000(const Tensor &sig, FView<double> pot1, FView<double> ecr1, FView<double> varh1, Tensor &df1, double &f1,
            FView<double> pot2, FView<double> ecr2, FView<double> varh2, Tensor &df2, double &f2, FView<double> pot3,
            FView<double> ecr3, FView<double> varh3, Tensor &df3, double &f3, double x, double y, double z,
            int32_t inat);
// dq = sqrt(2/3 dev(DF):dev(DF)) of the gradient at the origin point; e is
// not read.
void devdes(double &dq, const Tensor &e, const Tensor &sig, FView<double> crt, FView<double> ecr, FView<double> varh,
            double &f, Tensor &df, int32_t inat);
// dv = tr(DF); dq = the deviatoric gradient along the deviatoric direction
// of the strain e, (2/3) dev(e):dev(DF) / sqrt(2/3 dev(e):dev(e)), or the
// magnitude of devdes when that norm is below 1e-10.
void derdev(double &dq, const Tensor &e, double &dv, const Tensor &sig, FView<double> crt, FView<double> ecr,
            FView<double> varh, double &f, Tensor &df, double x, double y, double z, int32_t inat);

// ---------------------------------------------------------------------------
// Criteria on a pair of principal stresses (principal_criteria.cpp):
// codes 1, 3, 4, 14, 15, 32, 33, 51, 52; planes (g, p) of the principal
// stresses sp(1) >= sp(2) >= sp(3) of dersig with their derivatives ds1..ds3.

// The four working values of a block (all set to 0 first); the code chooses
// them; a code outside the table stops.
void parmcd(FView<double> crt, FView<double> varh, double &p1, double &p2, double &p3, double &p4, double x, double y,
            double z, int32_t code);
// F of plane (g, p) and, for mode != 0, DF = cg DSg + cp DSp.
void potmcd(int32_t g, int32_t p, double p1, double p2, double p3, double p4, double spare, Tensor &df,
            const std::array<double, 3> &sp, const Tensor &ds1, const Tensor &ds2, const Tensor &ds3, double &f,
            int32_t code, int32_t mode);
// F of the planes (1, 3) and, when all != 0, (2, 3) and (1, 2) (else 0).
void crtmcd(double p1, double p2, double p3, double p4, const Tensor &sig, double &f13, double &f23, double &f12,
            int32_t code, int32_t all);
// DF of the three planes.
void dermcd(double p1, double p2, double p3, double p4, const Tensor &sig, Tensor &df13, Tensor &df23, Tensor &df12,
            int32_t code);

// The friction mechanism of the hardening-soil model (code 31); angles in
// radians; v1 the plastic shear strain, v2 E50, v3 Eur.  F >= 0.
void poths1(int32_t g, int32_t p, double c, double phi, double psi, double m, double spare, double rf, double eur_ref,
            double e50_ref, double v1, double v2, double v3, const Tensor &sig, Tensor &df,
            const std::array<double, 3> &sp, const Tensor &ds1, const Tensor &ds2, const Tensor &ds3, double &f,
            int32_t mode);
void crths1(double c, double phi, double psi, double m, double pref, double rf, double eur_ref, double e50_ref,
            double v1, double v2, double v3, const Tensor &sig, double &f13, double &f23, double &f12);
void derhs1(double c, double phi, double psi, double m, double pref, double rf, double eur_ref, double e50_ref,
            double v1, double v2, double v3, const Tensor &sig, Tensor &df13, Tensor &df23, Tensor &df12, int32_t mode);

// ---------------------------------------------------------------------------
// Isotropic criteria on the invariants (invariant_functions.cpp).

// Drucker-Prager (von Mises for phi = 0): codes 2, 5, 25, 27.
void potdrp(double k, double phi, const Tensor &sig, Tensor &df, double &f, int32_t mode);
// Modified Cam-Clay (6); pout, qout p and q.
void potccm(double m, double pc, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout, int32_t mode);
// Parabolic (7).
void potpar(double rc, double rt, const Tensor &sig, Tensor &df, double &f, int32_t mode);
// Vermeer volumetric (8), deviatoric mechanism (9) and deviatoric potential
// (10, phicv in degrees).
void potvr1(double a, double b, double p0, double epsc, const Tensor &sig, Tensor &df, double &f, int32_t mode);
void potvr2(double a, const Tensor &sig, Tensor &df, double &f, int32_t mode);
void potvr3(double phicv, const Tensor &sig, Tensor &df, double &f, int32_t mode);
// Egg-shaped Cam-Clay (19).
void potecc(double m, double pc, double dp, double alpha, const Tensor &sig, Tensor &df, double &f, double &pout,
            double &qout, int32_t mode);
// HiSS (24) and modified HiSS (30).
void pothis(double alpha, double gamma, double beta, double n, double r, double pa, int32_t code, const Tensor &sig,
            Tensor &df, double &f, int32_t mode);
void pothi2(double gamma, double m, double pc, double r, double beta, int32_t code, const Tensor &sig, Tensor &df,
            double &f, int32_t mode);
// S-Clay1 (26): pm = varh(1), alpha = varh(2..7).
void potkar(double m, double spare1, double spare2, FView<double> varh, int32_t code, const Tensor &sig, Tensor &df,
            double &f, int32_t mode);

// H1 and H2 criteria and their flow rules (h_criteria.cpp); angles in
// radians except angle of poth1 (degrees).  An r or mc of 1 on entry asks for
// the slope from the angle and the Lode angle, and is replaced by it.
void potdpsh(double pc, double phi0, double r, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout,
             int32_t mode);
void potsh(double phic, double alpha0, double epsd, const Tensor &sig, Tensor &df, double &f, double &pout,
           double &qout, int32_t mode);
void potdpsh1(double pc, double phi0, double r, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout,
              int32_t mode);
void potsh1(double &mc, double phic, double alpha0, double pc, double epsd, const Tensor &sig, Tensor &df, double &f,
            double &pout, double &qout, int32_t mode);
void poth2(double r0, double c, double phi, const Tensor &alpha, const Tensor &sig, Tensor &df, double &f,
           int32_t mode);
void potshh2(double psi, double alpha0, double c, double phi, const Tensor &alpha, double epsd, const Tensor &sig,
             Tensor &df, double &f, int32_t mode);
void potdpsh12(double pc, double m, double r, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout,
               int32_t mode);
void poth1(double pc, double &r, double spare, double angle, const Tensor &sig, Tensor &df, double &f, double &pout,
           double &qout, int32_t mode);

// ---------------------------------------------------------------------------
// Oriented and anisotropic criteria (oriented_criteria.cpp).

// Coulomb friction on the plane of normal (nx, ny, nz); phi in radians.
void potco(double c, double phi, double nx, double ny, double nz, const Tensor &sig, Tensor &df, double &f,
           int32_t mode);
// The Hill matrix (6 x 6 by columns, order 11, 22, 33, 12, 23, 13, acting
// on tensor shears) of codes 22, 23, 28, 29; zero for another code.
void calcp(FView<double> p, FView<double> crt, double spare, int32_t code, double x, double y, double z);
// The angles (degrees, turned into radians in place) give the frame R whose
// columns are the anisotropy axes (passag) and T its strain transformation;
// s becomes R^T s R.
void aniso(double &psi, double &teta, double &phi, Tensor &s, FView<double> t);
// F = 1.5 x^T P x - sref^2, x the stress components in the anisotropy axes.
void pothil(FView<double> p, double sref, double psi, double teta, double phi, int32_t code, const Tensor &sig,
            Tensor &df, double &f, int32_t mode);

// ---------------------------------------------------------------------------
// Lode-angle rounded criteria (rounded_criteria.cpp).

// I1, rho^2 = s:s, c3 = 3 J3 and the Lode angle theta (0 to pi/3; pi/4 at
// rho = 0); for mode != 0 also s, dev(s s) and dtheta/dsigma (0 where
// sin 3 theta = 0: on the meridians and the hydrostatic axis).
void bigoni(const Tensor &sig, double &i1, double &rho2, double &c3, double &theta, Tensor &s, Tensor &dth,
            Tensor &devss, int32_t mode);
// Willam-Warnke shape function of eccentricity e and its forward slope.
void fnrmw(double &r, double &rp, double theta, double e);
// Bigoni-Piccolroaz shape function and its forward slope.
void fngbp(double &g, double &gp, double theta, double beta, double gamma);
// Menetrey-Willam (16) and Bigoni-Piccolroaz (17).
void potmw(double c, double phi, const Tensor &sig, Tensor &df, double &f, int32_t mode);
void potbp(double c, double phi, double gamma, double n, const Tensor &sig, Tensor &df, double &f, int32_t mode);

} // namespace voran
