// Services of the porous-media constitutive laws used by other subsystems.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <array>
#include <string_view>

#include <cstdint>

namespace voran {

// Real parameters of porous material model imod in family 45 (kel45) and
// family 46 (kel46); 0 for a model without parameters or outside 1..100.
int32_t kel45(int32_t imod);
int32_t kel46(int32_t imod);

// ---- Element library of the coupled families (porous_element_library.cpp)
//
// Integration data: shape values N(i, p) at (p - 1) nnel + i, reference
// derivatives ndim per node, nnel nodes per point; coordinates ndim per
// node; point matrices ndim x ndim by columns.

// Nodal vector of point vectors over a full-dimension element: clears the nf
// values of f, then adds w(i) det J c_i N_a(i) fp((i - 1) stride + k) to
// component k of node a (ncomp per node); c_i is 1 for iaxi 0, the radius
// r_i for another flag, times 2 pi for iaxi 1.
void fogiso(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> fp,
            int32_t nnel, int32_t nf, int32_t npg, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi);
// f(i) = integral of grad N_i . (K v) with v interpolated from nodal vectors
// (ldv apart, 0: one vector) (fovdar) or given at the points (fogdar).
void fovdar(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> v,
            FView<double> k, int32_t ndim, int32_t ldv, int32_t ldk, int32_t iaxi, int32_t nnel, int32_t npi);
void fogdar(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> v,
            FView<double> k, int32_t ndim, int32_t ldv, int32_t ldk, int32_t iaxi, int32_t nnel, int32_t npi);
// Q_p = K_p^T G_p at count1 (mode 1) or count2 (mode 2) points; another
// mode leaves q.
void flufv(FView<double> q, FView<double> g, FView<double> k, int32_t ndim, int32_t ldg, int32_t ldk, int32_t mode,
           int32_t count1, int32_t count2);
// 1 for the mixed types (pressure and temperature on the corners): names
// whose characters 2 to 5 are BT63 or BQ84, or 2 to 6 TT104 or TP156.
int32_t ilin(std::string_view type);
// Value iv of the nodal vector (stride s) interpolated at the point whose
// shape values start after ip.
void calpar(FView<double> values, FView<double> shapes, double &result, int32_t s, int32_t iv, int32_t ip,
            int32_t mn);
// Small strain at a point from the first d values of every node (stride s);
// shape values after ip, reference derivatives after id.  In 2D, INAT
// (kprop word 2) = 2 adds the hoop strain u_r/r.
void caldfg(FView<double> x, FView<double> u, FView<int32_t> kprop, FView<double> shapes, FView<double> derivatives,
            Tensor &eps, int32_t d, int32_t s, int32_t ip, int32_t id, int32_t mn);
// The same strain at node `node` of the element of type `type`.
void caldfn(FView<int32_t> kn, FView<double> x, FView<double> u, FView<int32_t> kprop, Tensor &eps, int32_t d,
            int32_t s, int32_t node, int32_t mn, std::string_view type);
// f = K u restricted to two consecutive diagonal blocks: multk1 rows
// b0 nb + 1 .. (b0 + 1) nb and the next nb; multk2 a first block of np nb
// rows after b0 nb, then nb rows.  K full (asse word 1 = 1) or packed (0).
void multk1(FView<double> k, FView<double> u, FView<double> f, int32_t b0, int32_t nb, int32_t n);
void multk2(FView<double> k, FView<double> u, FView<double> f, int32_t b0, int32_t np, int32_t nb, int32_t n);

// ---- Saturated porous material data (saturated_porous.cpp) --------------
//
// Parameters of a saturated group, d = 2 (family 45) or 3 (family 46), with
// e = d(d + 1)/2 tensor components: 1 density, 2 E, 3 nu, 4 fluid density,
// 5 porosity, 6 1/M, 7 .. e + 6 permeability (diagonal order), e + 7 Biot
// b, e + 8 CE0/T0, e + 9 .. 2e + 8 conductivity / T0, 2e + 9 a0,
// 2e + 10 3am; the plastic models then their criterion's reals and beta
// at the model's count n.

// Listing print of the mechanical, hydraulic and thermal blocks; code 1
// isotropic, 2 orthotropic (model 2); first criterion position 0 when no
// criterion block follows, else the block is impcrp(kprop, first, n).
void impoel(int32_t code, FView<double> vprop, int32_t d, int32_t first, int32_t n, FView<int32_t> kprop);
// Criterion block of a plastic model (KPROP(1)): its reals first .. n - 1,
// then beta at n.
void impcrp(FView<int32_t> kprop, int32_t first, int32_t n, FView<double> vprop);
// Criterion and viscosity block of the viscoplastic models 60 to 74:
// criterion reals first .. n - 3, 1/ETHA at n - 2, exponent at n - 1, beta
// at n.  Prints nothing for another model.
void impovi(FView<int32_t> kprop, int32_t first, int32_t n, FView<double> vprop);
// Parameters first .. last of the non-linearity type imnl (family 45).
void imponl(int32_t imnl, int32_t first, int32_t last, FView<double> vprop);
// The two characteristic diffusion times of the coupled flow and heat
// problem and their coupling coefficients (code 1 only).
void imptem(int32_t code, FView<double> vprop, int32_t d);
// Classical criterion that the viscoplastic model imod extends: imod - 50
// for 60 to 74, else imod.
int32_t convim(int32_t imod);
// Sufficient conditions of thermodynamic stability (code 1; code 2, the
// orthotropic model, is not checked) of element group `group`, read by
// `routine`: the first that fails prints its notice and stops the run; an
// elastic constant out of its range is then refused naming the group and
// the value (refuse_group_value).
void testab(int32_t code, FView<double> vprop, int32_t d, int32_t group, std::string_view routine);

struct PoroelasticCoefficients {
    double young = 0.0, poisson = 0.0, inverse_biot_modulus = 0.0, biot = 0.0, heat = 0.0, thermal_stress = 0.0,
           latent_heat = 0.0;
};
PoroelasticCoefficients campel(FView<double> vprop, int32_t d);
// Principal values of the symmetric tensor t = (xx, yy, zz, xy, yz, xz),
// written over t(1..3), largest first.
void diago3(FView<double> t);

// ---- Saturated material functions (saturated_functions.cpp) ------------
//
// One integration point of a family-45 (d = 2) or family-46 (d = 3) group:
// vprop the group's reals in the stored layout above, kprop its integers
// (word 1 IMOD; the non-linearity type IMNL in word 3 when d = 2, word 2
// otherwise).  eps is the total strain tensor, p the pore pressure, theta
// the temperature degree of freedom, sig the stress tensor from which the
// effective mean pressure p' = -tr(sig)/3 - b p is taken.  Stresses are
// positive in tension; temperatures in degrees Celsius.  The reals of type
// IMNL follow the model's count n (model 20 of family 45: n + 2, past the
// normal and beta that its reader stores).  A case a routine does not
// provide stops the run with a short text naming it.

// Position after which the reals of the non-linearity type start.
int32_t porous_nl_base(FView<int32_t> kprop, int32_t d);
// The non-linearity type IMNL of the group.
int32_t porous_nl_type(FView<int32_t> kprop, int32_t d);

void cobinl(double &b, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
            int32_t d);
void mobinl(double &inverse_m, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
            int32_t d);
// Plane stress (sigma_zz = 0) of an elastic point law: the strain across
// the plate, (eps_xx + eps_yy)/2 - (sig_xx + sig_yy)/(2 two_mu), that of an
// isotropic skeleton of shear modulus two_mu/2 loaded from a stress-free
// state, whatever its pore pressure and temperature (the porosity of model
// 77's 1/M takes it in).
double plane_stress_strain_zz(const Tensor &eps, const Tensor &sig, double two_mu);
void eladnl(double &e, double &nu, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p,
            double theta, const Tensor &sig, int32_t d);
// C(i, j, k, l) = lambda d_ij d_kl + G (d_ik d_jl + d_il d_jk), held as the
// 9 x 9 matrix over tensor positions.
void ciso(double e, double nu, Mat9 &c);
void cijkl(Mat9 &c, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
           const Tensor &sig, int32_t d);
// Elastoplastic tangent C - (C:N_G)(N_F:C)/(H + N_F:C:N_G).
void ctijkl(Mat9 &c, const Tensor &nf, const Tensor &ng, double h, FView<double> vprop, FView<int32_t> kprop,
            const Tensor &eps, double p, double theta, const Tensor &sig, int32_t d);
void chldnl(double &a0, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
            const Tensor &sig, int32_t d);
void chlpnl(double &am3, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
            int32_t d);
// hardening: the point's hardening pair; model 43 reads its first word.
void chvnl(double &c, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
           const Tensor &sig, FView<double> hardening, int32_t d);
void ktnl(Tensor &k, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
          int32_t d);
void masvo1(FView<int32_t> kprop, FView<double> vprop, double &rho, int32_t d);
void tabs(double &t, FView<int32_t> kprop, double temperature);
// Stiffness of a plane of normal `direction`: a nn(x)nn(x)nn(x)nn +
// b (W1(x)W1 + W2(x)W2), Wm = nn(x)tm + tm(x)nn.
void cortho(double a, double b, const std::array<double, 3> &direction, Mat9 &c);

// ---- Permeability of the one-fluid models (porous_permeability.cpp) ----

// k: permeability tensor at the point; epsp the plastic strain tensor, mp
// the plastic fluid mass (plastic porosity).
void knl(Tensor &k, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
         const Tensor &epsp, double mp, int32_t d);
// Saturation curve of model 77 and its slope at the suction s; another
// model leaves the result as it was.
void satur1(double &s_l, FView<double> vprop, int32_t imod, double s);
void dsatu1(double &ds, FView<double> vprop, int32_t imod, double s);
// Relative permeability of the liquid (phase 1) or the gas (phase 2).
void krls(double &kr, FView<double> vprop, int32_t imod, double s, int32_t phase);
// Permeability increments along the principal plastic directions; the law's
// reals are at n + 1 onward.
void kpl(std::array<double, 3> &dk, FView<double> vprop, const std::array<double, 3> &principal, double phi, int32_t n,
         int32_t imnl);
// Principal values (decreasing) and unit principal vectors (columns) of a
// symmetric tensor.
void dirp3(const Tensor &t, std::array<double, 3> &values, Mat3 &vectors);

// ---- Porous plasticity criteria (porous_criteria.cpp) ------------------
//
// Hardening pair h = (h1, h2) of the point, plastic multiplier Lambda scaled
// by 2G: the plastic strain increment is Lambda N_G/(2G).  Modes: 0 evaluate,
// 1 evaluate and return, 4 initialise h.

struct PorousFlow {
    Tensor nf;            // gradient of the yield function
    double beta_nf = 0.0; // beta tr N_F
    double zero = 0.0;
    Tensor ng;            // flow direction
    double beta_ng = 0.0; // beta tr N_G: fluid-mass flow
    double entropy = 0.0; // entropy flow (model 43)
    double f = -1.0;      // yield function, -1 when no criterion applies
    double lambda = 0.0;  // plastic multiplier times 2G
    double hmod = 0.0;    // hardening modulus of the criteria that give one
};

// sig: the total stress; sig_p the stress of the effective pressure of the
// drained moduli (model 43); epsp the plastic strain (classical criteria).
// Mode kCriterionReturn (the start of a return) is mode 1 but for the
// classical criteria, which take it as criter does.
void critmp(const Tensor &sig, FView<double> h, const Tensor &epsp, PorousFlow &out, FView<double> vprop,
            const Tensor &sig_p, const Tensor &eps, double p, double theta, FView<int32_t> kprop, int32_t d,
            int32_t mode);
// Weight beta of the pore pressure in the effective stress of the criterion.
void cobeta(double &beta, FView<double> vprop, FView<int32_t> kprop, int32_t d);
// Criterion vector (100 words): density, E, nu, then the criterion's reals.
void trmcmp(FView<int32_t> kprop, FView<double> vprop, FView<double> c, int32_t d);

// The criteria of the porous models on the effective stress sig and the
// criterion vector c; hmod, the hardening modulus of the Cam-Clay returns
// at the state reached (mode 1), beside N_F:C:N_G in the tangent.
void critcc(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            double &hmod, int32_t mode);
void crit43(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            double &hmod, double theta, int32_t mode);
void crit64(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            int32_t imod, double dt, int32_t mode);
void crit68(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            double dt, int32_t mode);


// ---- Point update of the one-fluid models (porous_point_update.cpp) -----
//
// From the reference state (subscript r) to the current iterate: stress
// sig (in: the current stress, out: the new one), fluid mass m, entropy s,
// plastic strain, plastic fluid mass and entropy, hardening pair h and
// cumulation pair z (word 1 the cumulated plastic volumetric strain, word 2
// the final yield value).  The coefficients are taken with the new eps, p,
// theta and the stress sig holds on entry.  Mode 4 initialises h from sig.

// Plastic update with the isotropic trial and a correction by 2G, lambda;
// under plane stress (d 2, INAT 3) with the out-of-plane strain change that
// leaves sigma_zz at 0 after the correction.
void mppla1(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &epsp_r, double mp_r, double sp_r, const Tensor &eps, double &m,
            double &s, Tensor &epsp, double &mp, double &sp, FView<double> vprop, FView<int32_t> kprop,
            FView<double> h_r, FView<double> z_r, FView<double> h, FView<double> z, int32_t d, int32_t mode);
// Second plastic update: trial and correction with the full tensor C, the
// plastic increments Lambda N_G without the 2G scaling.  No model selects it.
void mppla2(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &epsp_r, double mp_r, double sp_r, const Tensor &eps, double &m,
            double &s, Tensor &epsp, double &mp, double &sp, FView<double> vprop, FView<int32_t> kprop,
            FView<double> h_r, FView<double> z_r, FView<double> h, FView<double> z, int32_t d, int32_t mode);
// Model 44: sig, m, s and h hold the current iterate on entry; deps_c,
// dp_c, dtheta_c the correction it applies.  The predictor uses the
// elastoplastic tangent past the first iteration (bfgs word 1 > 1) when the
// previous iterate was plastic, else the elastic tensor.  Under plane
// stress the out-of-plane strain of the correction leaves sigma_zz at 0.
void mppl44(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &epsp_r, double mp_r, double sp_r, const Tensor &eps, double &m,
            double &s, Tensor &epsp, double &mp, double &sp, FView<double> vprop, FView<int32_t> kprop,
            FView<double> h_r, FView<double> z_r, FView<double> h, FView<double> z, const Tensor &deps_c,
            double dp_c, double dtheta_c, int32_t d, int32_t mode);
// Non-linear elastic update (model 77): the elastic trial alone; under plane
// stress (d 2, INAT 3) with the out-of-plane strain change that keeps
// sigma_zz at 0, returned in zz_change when given: the porosity takes in the
// whole out-of-plane strain, eps_r(3, 3) (the reference's, which the caller
// keeps) plus that change.
void mpenl1(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &eps, double &m, double &s, FView<double> vprop, FView<int32_t> kprop,
            int32_t d, int32_t mode, double *zz_change = nullptr);

// ---- Tangent stiffness blocks (porous_tangent_blocks.cpp) ---------------
//
// Gradient-form tangent T at a point (stride apart, 0: one set): block
// (a, b) of the displacement components holds T_ab(k, l) = d(stress a k) /
// d(du_b/dx_l) at ((a - 1) ndim + b - 1) ndim^2 + (k - 1) + ndim (l - 1) + 1;
// in axisymmetry 17 .. 20 the hoop row T(hoop, g), 21 .. 24 the hoop column
// T(g, hoop) for g = du_r/dr, du_r/dz, du_z/dr, du_z/dz, and 25 T(hoop,
// hoop).  K (ld x ld by columns) is in component order; T need not be
// symmetric and both triangles are computed.  kloce is made component-major
// unless code is 24 or 624.

// K = sum_p w_p det J_p grad N_r . T_ab . grad N_c (plane or 3D).
void rigis1(FView<double> k, FView<double> x, FView<int32_t> kloce, FView<double> w, FView<double> dn,
            FView<double> unused, FView<double> t, int32_t flag, int32_t nnel, int32_t ld, int32_t npi, int32_t ndim,
            int32_t stride, int32_t code);
// Axisymmetric K = sum_p 2 pi r_p w_p det J_p B^T T B with the hoop strain
// u_r/r; nodes on the axis lose their radial row and column.
void rigax1(FView<double> k, FView<double> x, FView<int32_t> kloce, FView<double> w, FView<double> n,
            FView<double> dn, FView<double> unused, FView<double> t, int32_t flag, int32_t nnel, int32_t ld,
            int32_t npi, int32_t stride, int32_t code);
// K(i, k) = sum_p m_p (v_p . grad N_i) N_k, m_p = w_p det J_p (times 2 pi r_p
// when iaxi is 1); only the leading nnel x nnel part is non-zero.
void ktiso1(FView<double> k, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> v,
            int32_t nnel, int32_t ld, int32_t npi, int32_t ndim, int32_t stride, int32_t iaxi);

} // namespace voran
