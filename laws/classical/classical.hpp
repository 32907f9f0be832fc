// The classical constitutive models at one point: tensor algebra, elastic
// matrices, the plasticity criteria of models 10 to 50, plastic multipliers
// and corrections, the helpers of the non-linear modules and the printing of
// the models' characteristics.
//
// Conventions shared by every routine here:
// - A tensor of dimension 3 is 9 reals by columns: position i + 3(j - 1)
//   holds component (i, j), so positions 1 to 9 are 11, 21, 31, 12, 22, 32,
//   13, 23, 33.  All nine components are stored, also for symmetric tensors;
//   tension is positive; in 2D the zz position carries the out-of-plane value.
// - Stress and strain vectors: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz.
//   Their shear entries hold the tensor components (no factor 2).
// - A fourth-order tensor is a 9 x 9 matrix by columns over tensor positions.
// - Units are those of the data: stresses and moduli in one consistent unit,
//   angles of VPROP in degrees.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran {

// A second-order tensor of dimension 3: t(k) is position k (1 to 9), t(i, j)
// component (i, j).
struct Tensor {
    std::array<double, 9> v{};
    double &operator()(int32_t k) {
        VORAN_BOUNDS("Tensor", k, 1, 9);
        return v[static_cast<std::size_t>(k - 1)];
    }
    double operator()(int32_t k) const {
        VORAN_BOUNDS("Tensor", k, 1, 9);
        return v[static_cast<std::size_t>(k - 1)];
    }
    double &operator()(int32_t i, int32_t j) { return (*this)(i + 3 * (j - 1)); }
    double operator()(int32_t i, int32_t j) const { return (*this)(i + 3 * (j - 1)); }
};

// A small square matrix of order N by columns, 1-based.
template <int N> struct SquareMatrix {
    std::array<double, static_cast<std::size_t>(N * N)> v{};
    double &operator()(int32_t i, int32_t j) {
        VORAN_BOUNDS("SquareMatrix row", i, 1, N);
        VORAN_BOUNDS("SquareMatrix column", j, 1, N);
        return v[static_cast<std::size_t>((i - 1) + N * (j - 1))];
    }
    double operator()(int32_t i, int32_t j) const {
        VORAN_BOUNDS("SquareMatrix row", i, 1, N);
        VORAN_BOUNDS("SquareMatrix column", j, 1, N);
        return v[static_cast<std::size_t>((i - 1) + N * (j - 1))];
    }
};
using Mat3 = SquareMatrix<3>;
using Mat6 = SquareMatrix<6>;
using Mat9 = SquareMatrix<9>; // fourth-order tensor over tensor positions

// ---------------------------------------------------------------------------
// Group data (model_data_checks.cpp).

// The n reals VPROP of classical model imod of element group `group`, as a
// solid family's reader stored them (problem kind inat in 2D): elastic
// constants outside their physical range, and values that a law of the
// model divides by or cannot raise to its power, stop the run naming the
// group and the value (code 1001).
void check_classical_data(std::string_view routine, int32_t group, int32_t imod, int32_t inat, int32_t ndim,
                          FView<double> vprop, int32_t n);
// The transversely isotropic constants E1, E2, nu1, nu2, G2 of VPROP(2) to
// VPROP(6), refused the same way unless both moduli are 0 (a group
// without stiffness).
void check_transversely_isotropic(std::string_view routine, int32_t group, int32_t inat, int32_t ndim,
                                  FView<double> vprop);

// ---------------------------------------------------------------------------
// Stress invariants (invariants.cpp).

// q = sqrt(J2), p = mean, i2 = second invariant of s, i3 = det s; only the
// diagonal and the upper triangle of s are read.
void invari(double &q, double &p, double &i2, double &i3, const Tensor &s);

// ---------------------------------------------------------------------------
// Tensor, vector and invariant algebra (tensor_algebra.cpp).

// direction 1: the vector at array(offset + 1) on -> tensor; otherwise
// tensor -> vector.  dimension 2: 4 entries, any other value: 6.
void rvcone(int32_t offset, FView<double> array, Tensor &t, int32_t dimension, int32_t direction);
// 2D conversion with the 4-vector at the start: direction 1 tensor -> vector.
void rvcont(Tensor &t, FView<double> v, int32_t direction);
// Principal values sorted by the Lode angle, and (flag != 0) their derivatives.
void dersig(const Tensor &t, std::array<double, 3> &values, Tensor &d1, Tensor &d2, Tensor &d3, int32_t flag);
// Principal values when direction 3 is principal, and their derivatives.
void drsigp(const Tensor &t, std::array<double, 3> &values, Tensor &d1, Tensor &d2, Tensor &d3, int32_t flag);
// Largest and smallest principal values in values[0] and values[2].
void princi(const Tensor &t, std::array<double, 3> &values, int32_t mode);
// Gradients of sqrt(J2), of tr(T^2)/2 and of tr(T^3)/3.
void derive(Tensor &d1, Tensor &d2, Tensor &d3, const Tensor &t);
void invaro(double &mean, double &norm, double &determinant, const Tensor &t);
void invar2(const Tensor &a, const Tensor &b, std::array<double, 6> &out);
double detm(const Tensor &t);
void invers(Tensor &t, double &determinant, int32_t &singular);
void produt(Tensor &c, const Tensor &a, const Tensor &b);
void abat(const Tensor &a, const Tensor &b, Tensor &c, double s);
void fintft(const Tensor &f, double t, Tensor &result);
// m(i + n(j - 1)) = u(i) v(j), i, j = 1..n.
void provec(FView<double> m, FView<double> u, FView<double> v, int32_t n);
void matdef(Tensor &c, const Mat9 &p, const Tensor &b);
// X:Y over the nine components.
double contract(const Tensor &x, const Tensor &y);
// The Euclidean norm of a tensor's nine positions.
void rnorme(const Tensor &t, double &norm);
// c = D e: D a 6 x 6 matrix by columns (36 reals, order xx, yy, zz, xy, yz,
// xz), e the strain tensor taken with engineering shears; component k of
// the result is sum_j D(j, k) e_j (D e for a symmetric D), placed in c as a
// symmetric tensor.
void prod6(Tensor &c, FView<double> d, const Tensor &e);
// Plane stress on the stress s of prod6 with the 3D matrix d: the zz strain
// that brings the zz stress to 0 (de_zz = -s_zz / D(3,3)) taken into the
// other components through the law's own zz coupling, exact for any
// elasticity.
void plane_stress_condense(Tensor &s, FView<double> d);
// Conversions between a tensor and its component vector.  mode 0: v holds
// the nine components by rows (11, 12, 13, 21, ..., 33); mode 1: the six of a
// symmetric tensor (11, 22, 33, 12, 23, 13).  Another mode changes nothing.
// The tensor-to-vector direction takes a tensor argument, which keeps it
// apart from the matrix-vector product of fe/strain_operators.hpp.
void vecmat(Tensor &t, FView<double> v, int32_t mode);
void matvec(FView<double> v, const Tensor &t, int32_t mode);
// s = A:B.  mode 1 (symmetric, upper triangle read): the diagonal products
// plus twice the shear products; mode 0: tr(A B); another mode: 0.
void procon(double &s, const Tensor &a, const Tensor &b, int32_t mode);
// dev = s - tr(s)/3 I; dev and s must be distinct.
void deviat(Tensor &dev, const Tensor &s);

// ---------------------------------------------------------------------------
// Elastic matrices (elastic_matrices.cpp).

void calcon(Tensor &sig, Tensor &eps, double e, double nu, FView<double> vprop, int32_t imod, int32_t inat,
            int32_t iflag);
void dortho(FView<double> vprop, Mat6 &d);
void eaniso(FView<double> vprop, Mat3 &d);
void eanis3(FView<double> vprop, Mat6 &d);
void elasti(FView<double> vprop, const Tensor &eps, Tensor &sig, double &trace, double &lambda, double &mu);
void elacof(FView<int32_t> kprop, FView<double> vprop, Tensor &epse, const Tensor &epsp, double &a, double &b,
            double &c);
void mtelas(double e, double nu, Mat9 &m, int32_t iflag);
void defdef(const Tensor &a, const Tensor &b, Mat9 &m, double coef, int32_t iacc);
// Inverse of (A + u v^T) from ainv (n x n by columns); w is work space.
void sherma(FView<double> u, FView<double> v, FView<double> ainv, FView<double> w, FView<double> r, int32_t n);

// ---------------------------------------------------------------------------
// Plasticity criteria (criteria.cpp, mohr_coulomb.cpp,
// von_mises_drucker_prager.cpp, critical_state.cpp, invariant_criteria.cpp,
// two_surface.cpp).  Arguments as criter.

void criter(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, FView<int32_t> kprop, int32_t ndim, int32_t mode);
// The mode of criter that starts a return from a prediction SIG outside
// the surface: as mode 1, with DG and DLAM the flow and the multiplier of
// the law's own return to its surface where it has one (Nova 1982: the
// flow of the stress returned to, on its branch or at their junction; DF
// stays the gradient at SIG), mode 1's everywhere else.
constexpr int32_t kCriterionReturn = 11;
// criter without the clearing of the multiplier at a point inside its
// surface (F <= 0): there DLAM = F r < 0, and the state values moved by it,
// a pass back toward the surface of a return that went past it.
void criterion_pass(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
                    double &pa, double &dlam, double &pb, FView<int32_t> kprop, int32_t ndim, int32_t mode);
// The hardening modulus H of a single-surface criterion at a point: the term
// of its multiplier lambda = F / (DF:C:DG + H), -dF/dkappa dkappa/dlambda of
// the law, which the elastoplastic tangent D - (D DG)(D DF)^T / (DF:D:DG + H)
// takes.  pa and pb: the point's state values before the call; pb_written:
// the PB that a mode-1 call at sig wrote (the modulus, for the models that
// write it there).
double criterion_hardening(const Tensor &sig, const Tensor &epsp, FView<double> vprop, double pa, double pb,
                           double pb_written, FView<int32_t> kprop, int32_t ndim);
// kinematic: the 27 words of record ecl1 that belong to the point (read and
// written by model 28 only; an empty view for the other models).
void critsc(const Tensor &sig, const Tensor &epsp, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1,
            double &f2, double &pa, double &pb, double &dlam1, double &dlam2, double &h1, double &h2, double &pref,
            double &spare, FView<int32_t> kprop, int32_t mode, FView<double> kinematic);

void crit10(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t model, int32_t mode);
void crit21(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, FView<int32_t> kprop, int32_t mode);
// Whether SIG lies on an edge of the in-plane construction of models 21 to
// 23, two of sa, sb and (but under plane strain) szz equal to within the
// rounding of the three normal stresses; there DF and DG are the mean of
// the two faces' gradients and h the modulus of the multiplier at kappa =
// PA, as crit21 writes it in PB.
bool crit21_edge(const Tensor &sig, FView<double> vprop, double pa, FView<int32_t> kprop, Tensor &df, Tensor &dg,
                 double &h);
void crit25(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            FView<int32_t> kprop, int32_t mode);
void crit50(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t inat, int32_t mode);
void crit37(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t mode);
// Plane Mohr-Coulomb of model word 10 (c, phi, psi at VPROP(4) to VPROP(6))
// or 37 (at VPROP(8) to VPROP(10)); for word 10 a return that crosses into a neighbouring
// face is moved to the corner or the apex (no dispatcher selects it).
void crit1z(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t model, int32_t inat, int32_t mode);
// Hoek-Brown in stress form (sigma_c, s, m, dilatancy angle at VPROP(4) to
// VPROP(7)) with the return point in DG (no dispatcher selects it).
void crit24d(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
             int32_t mode);

void crit14(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t imod, int32_t mode);
void crit13(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit15(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit19(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit20(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit39(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, FView<int32_t> kprop, int32_t ndim, int32_t mode);
void crit40(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit42(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t mode);
void crit46(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, int32_t mode);
// Von Mises on the stress shifted by P(5) EPSP (no dispatcher selects it).
void crit49(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &dlam, double &pb, int32_t mode);

// Critical-state and cap models (critical_state.cpp).
// Modified Cam-Clay's hardening modulus at SIG on the surface of
// preconsolidation pressure pc: mc M^2 p pc M^2 (2p - pc), mc = (1 + e0) /
// (lambda - kappa).
double crit18_hardening(const Tensor &sig, FView<double> vprop, double pc);
void crit18(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, int32_t imod, int32_t mode);
void crit17(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, int32_t mode);
void crit38(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, int32_t mode);
void crit34(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit35(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit30(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);

// Criteria on invariants and the Lode angle (invariant_criteria.cpp).
void crit26(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit27(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode);
void crit29(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t inat, int32_t mode);
void crit45(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &pa, double &dlam, double &pb, int32_t inat, int32_t mode);
void crit47(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &pa, double &dlam, double &pb, int32_t mode);
void crit48(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &pa, double &dlam, double &pb, int32_t mode);
// Willam-Warnke elliptic interpolation between the tensile (rhot, c = 1) and
// compressive (rhoc, c = 1/2) meridians: r(c) and dr/dc.
void wilwa2(double rhoc, double rhot, double c, double &r, double &dr);

// Two-surface criteria (two_surface.cpp).  Arguments as critsc.
void crit16(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, double &pref, int32_t mode);
void crit28(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, FView<double> kinematic, int32_t mode);
void crit31(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, int32_t mode);
void crit32(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, int32_t imod, int32_t mode);
// The rock model's hydrostatic and deviatoric surfaces (parameters at
// VPROP(10) to VPROP(21)); rounds entries of SIG of magnitude 1e-10 or less
// to 0 (no dispatcher selects it).
void cr3636(Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa, double &pb,
            double &dlam1, double &dlam2, double &h1, double &h2, int32_t mode);
// Unloading test: trial := SIG + C:DEPS; flags(1) := 1 for unloading by the
// selector VPROP(4) (1: SIG:DEPS < 0; 2: mean stress up and sqrt(J2) down),
// else 0; flags(2..9) := 0.  count 2 hands INAT (KPROP(2)) to the elastic
// law (no dispatcher selects it).
void critdc(const Tensor &sig, Tensor &trial, FView<double> flags, const Tensor &deps, FView<double> vprop,
            FView<int32_t> kprop, int32_t count, int32_t mode);

// ---------------------------------------------------------------------------
// Plastic multipliers and plastic correction (plastic_correction.cpp).

void lambda(const Tensor &df, const Tensor &dg, FView<double> vprop, double &r, double h);
void lambdp(const Tensor &df, const Tensor &dg, FView<double> vprop, double &r, double h);
void lamdam(const Tensor &df, const Tensor &dg, FView<double> vprop, double h, double num, double &dlam);
void lamb3m(const Tensor &df, const Tensor &dg, FView<double> vprop, double h, double num, double &dlam);
void lambd1(const Mat6 &df6, const Mat6 &dg6, FView<double> vprop, double f1, double f2, double &dl1, double &dl2,
            double h1, double h2);
void lambn1(const Tensor &deps, const Tensor &df, const Tensor &dg, double h, double &dlam, const Mat9 &d);
void lambn2(const Mat6 &df6, const Mat6 &dg6, double f1, double f2, double &dl1, double &dl2, double h1, double h2,
            const Mat9 &d, const Tensor &deps);
void corpla(Tensor &sig, const Tensor &dg, FView<double> vprop, double &lam, double z, int32_t imod);
void plasn1(Tensor &dsigp, const Tensor &sig, const Tensor &epsp, const Tensor &deps, Tensor &df, Tensor &dg,
            const Mat9 &d, FView<double> vprop, double &dlam, double &pa, double &pb, FView<int32_t> kprop,
            int32_t ndim);
void plasn2(Tensor &dsigp, const Tensor &sig, Tensor &epsp, const Tensor &deps, Mat6 &df6, Mat6 &dg6, const Mat9 &d,
            FView<double> vprop, double &dl1, double &dl2, double &pa, double &pb, double &pref, double &spare,
            FView<int32_t> kprop);
void convpm(FView<double> vprop, FView<double> par, int32_t n, int32_t imod, int32_t &icrit);
void inecl2(const Tensor &sig, FView<double> c, double &pa, Tensor &x, FView<double> vprop);

// ---------------------------------------------------------------------------
// Non-linear elastic models 76 to 100 (nonlinear_elastic.cpp).  The loading
// state IDECHA is word 3 of record noli (0 virgin loading, 1 unloading, 2
// reloading).

// E and NU at SIG for models 76 to 79 and 82; any other model leaves them.
void elasnl(const Tensor &sig, FView<double> vprop, int32_t imod, int32_t inat, double &e, double &nu);
// E and NU of the Duncan laws (81, 82) at SIG, from the point's previous
// moduli nuprev and eprev.
void duncan(const Tensor &sig, FView<double> vprop, double &e, double &nu, double nuprev, double eprev, int32_t imod,
            int32_t inat);
// Model 88: EPSP accumulates DEPS; SIG0 := C:EPSP, SIG := SIG0 - (beta/3) C:I.
void dilate(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            int32_t ndim, int32_t iopt);
// Model 80: F, the threshold value of phase j at SIG + INC; in mode 2 with
// F > 0, SIG moves by the fraction s of INC to the threshold and INC becomes
// the rest of the increment with the moduli of phase j.
void seuils(Tensor &inc, Tensor &sig, const Tensor &deps, FView<int32_t> kprop, FView<double> vprop, double &f,
            int32_t j, double &s, int32_t ndim, int32_t mode);
// Loading test of the Duncan laws: indic 1 for unloading; h1 the reference
// level of the unloading, h2 sqrt(J2) of SIG.  It decides only where the
// point starts from the converged state of the last increment (`fresh`: the
// first iteration, or every iteration of a method that integrates each from
// that state); elsewhere it only clears INVERS, the state of the increment
// standing.
void tescha(const Tensor &sig, const Tensor &deps, double &h1, double &h2, int32_t &indic, int32_t &invers,
            bool fresh);
// Loading test of model 44 on W = SIG:EPST: mode 0 before the step, mode 1
// after it; state and wmax are the point's history values.
void tstcha(const Tensor &sig, const Tensor &deps, const Tensor &epst, double &state, double &wmax, int32_t &idecha,
            int32_t mode, int32_t element, int32_t point);

// ---------------------------------------------------------------------------
// Tangent matrices (tangent_matrices.cpp).

// Non-linear elastic tangent (9 x 9) of models 90 to 96 at SIG; E and NU
// set for 90 to 94.  Any other model gives a zero matrix.
void matrnl(const Tensor &sig, FView<double> vprop, Mat9 &vmat, int32_t imod, int32_t inat, double &e, double &nu);
// Swelling model 98: tangent, stress increment DSIG = VMAT DEPS, the
// denominator of the swelling term and act (1 active, 0 inactive).
void mtgonf(const Tensor &sig, Tensor &dsig, const Tensor &deps, FView<double> vprop, Mat9 &vmat, double &den,
            double &act);
// Consistent tangent of model 106, 2D: the nd x nd matrix (nd 4 for INAT 2,
// else 3) of point ipg from d((ipg - 1) nd^2 + 1), engineering shears.
void matrip(int32_t ipg, const Tensor &sig, Tensor &eps, double &dk, double k, FView<double> vprop, FView<double> d,
            FView<int32_t> kprop, double t1, double t2);
// The same in 3D: one 6 x 6 matrix by columns over xx, yy, zz, xy, yz, xz.
void matip3(const Tensor &sig, Tensor &eps, double &dk, double k, FView<double> vprop, FView<double> d6,
            FView<int32_t> kprop, double t1, double t2);
// The elastoplastic part of the tangent of model 106: De - (C:DG)(C:DF)/S,
// S = DF:C:DG + h, with C isotropic of 2G and lambda; nd 3 (xx, yy, xy),
// 4 (xx, yy, xy, zz) or 6 (xx, yy, zz, xy, yz, xz); d by columns, De in,
// the tangent out.
void elastoplastic_tangent(FView<double> d, int32_t nd, double two_g, double lame, const Tensor &df, const Tensor &dg,
                           double h);

// ---------------------------------------------------------------------------
// Helpers of the non-linear modules (nonlinear_helpers.cpp).

void iniarc(FView<double> u, FView<double> v, int32_t n, double &out1, double &out2, double x, int32_t mode);
void calpha(FView<double> v1, FView<double> v2, FView<double> v3, FView<double> v4, FView<double> a, int32_t n,
            double p, int32_t it, int32_t flag, double &alpha, int32_t mode);
void clamda(FView<double> v1, FView<double> v2, FView<double> v3, FView<double> v4, FView<double> a,
            FView<double> b, FView<double> c, FView<double> e, FView<double> f, double &alpha, double &out, double r,
            double arc, int32_t n, int32_t isw, double &lambda_, FView<double> g, int32_t it, int32_t &ierr);
// Accelerated correction of the equilibrium iterations by the method IMET
// (plas.imet): A the newest correction (in) and the combined one (out), B the
// previous, C the one before; V1 to V4 the caller's vectors, WK a work vector,
// MASK non-zero on fixed entries (methods 12 and 13).
void caldfp(FView<double> a, FView<double> b, FView<double> c, FView<double> v1, FView<double> v2,
            FView<double> v3, FView<double> v4, FView<double> wk, int32_t n, FView<int32_t> mask);
void accelr(FView<double> u1, FView<double> u2, FView<double> u3, FView<double> a4, FView<double> a5,
            FView<double> a6, FView<double> a7, FView<double> src, int32_t n, FView<int32_t> flags);
// x, u: NDIM values per node; nsh, dnsh: the point's shape functions and
// their local derivatives (NDIM per node) from the given offsets on.
void caldef(FView<double> x, FView<double> u, int32_t iaxi, FView<double> nsh, FView<double> dnsh, Tensor &eps,
            int32_t ndim, int32_t nsh_offset, int32_t dnsh_offset, int32_t nnode);
void caldim(FView<double> x, FView<double> vprop, FView<int32_t> kprop, FView<double> nsh, int32_t nsh_offset,
            double &z, int32_t ndim, int32_t nnode);
void calf1(const Tensor &sig, Tensor &s, double &mp, double &q, double &f, double alpha, double k);
void tplane(FView<double> vprop, double &e, double &nu, int32_t inat, int32_t imod, double z);
void cbeta(FView<double> u, FView<double> du, FView<double> r, FView<double> s, FView<double> t, int32_t n);
// Arc-length load increment with a secant term, bounded by record gdpla (no
// dispatcher selects it).  ui: previous correction in, new correction out;
// up: displacement under P; uj: displacement increment of the step so far;
// res := amdat P + q - f2; bb := the displacement per unit of lamda; du: the
// previous increment that chooses between the two roots; count > 50 turns a
// missing root into failed = 1.
void glamd1(FView<double> ui, FView<double> up, FView<double> uj, FView<double> p, double amdat, FView<double> q,
            FView<double> f0, FView<double> f1, FView<double> f2, FView<double> res, double alpha, double &beta,
            double ratio, double arc, int32_t n, FView<double> ur, int32_t iter, FView<double> du, FView<double> bb,
            double &lamda, int32_t count, int32_t &failed);

// ---------------------------------------------------------------------------
// Printing of the classical models (print_classical.cpp).

void impcri(int32_t imod, int32_t ideb, int32_t nprop, FView<double> vprop);
void impnli(int32_t imod, int32_t nprop, FView<double> vprop);
void wilpa3(FView<double> vprop, int32_t ideb);
void wilpa4(FView<double> vprop, int32_t ideb);
void afgren(FView<double> vprop, int32_t ideb);

} // namespace voran
