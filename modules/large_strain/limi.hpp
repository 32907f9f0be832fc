// Module LIMI: collapse load of a rigid-perfectly-plastic structure by a
// power-law regularisation of the dissipation (index XP) solved with an
// augmented Lagrangian (penalty RO): a global solve for the velocity field,
// a local step per element, a multiplier update, and the gauge of the load.
//
// This header holds the module's records and work arrays and its element
// level: the penalty tensor of the solid families (codes 23 and 63), the
// strain rates of an element, element sizes, reactions, self weight, nodal
// strain rates, the local minimisers and support functions of the criteria
// (models 10 Mohr-Coulomb, 11 von Mises, 12 Tresca with a tension cut-off,
// 25 Mohr-Coulomb with a cohesion growing with depth), the local step and
// the gauge.
//
// Strain rates in 2D: xx, yy, xy (tensor shear), zz (0 in plane strain, the
// hoop rate u_r/r in axisymmetry, where r is x); in 3D: xx, yy, zz, xy, yz,
// xz with engineering shears.  Vectors in equation order hold NEQ values.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

// Switches of module LIMI.
struct Limi {
    int32_t icom = 0;                // word 1: ICOM, 1 adds the incompressibility penalty (option COM)
    int32_t nbrct = 0;               // word 2: NBRCT, the number of values of XP
    std::array<int32_t, 33> words{}; // words 3-35: not set by the module
    int32_t iord = 0;                // word 36: IORD of option PLI (not 0: the self weight of calpvv)
    int32_t word37 = 0;              // word 37
};
inline Limi limi;

// Penalty coefficients of the penalty tensor.
struct Bidon {
    double lambda = 0.0; // word 1: the incompressibility penalty of the 2D tensor (with ICOM 1)
    double ro = 0.0;     // word 2: RO, the penalty of the augmented Lagrangian
};
inline Bidon bidon;

namespace limi_m {

// One element's work arrays: strain rates at the points (2 NDIM per point;
// nodal results after calsgm), integration data, coordinates, equation
// numbers, degree-of-freedom values, element vector and matrix.
inline FArray<double> vcone, vint, vcore, vdle, vfe, vke;
inline FArray<int32_t> kloce;
inline FArray<double> detc;  // NELT + 1: element areas or volumes, their sum last
inline FArray2<double> vreac; // NCLT x NCHAR: loads of each case on the prescribed degrees of freedom
inline FArray2<double> vch;   // NEQ x NCHAR: the load vectors in equation order
inline FArray<double> vchyd;  // NNT: the water head of every node (option PLI)
inline FArray<int32_t> jord, jdej; // NGRPE: the load vector of the group's weight, buoyancy switch
inline FArray<double> vdeje;  // NDIM per point: body forces of one element
inline FArray<double> vtrav;  // NDLT: the loads of one load case
inline FArray<double> vui, vpj; // NEQ: velocity field, load vector of the current test
inline FArray<double> vcoel;  // cont word 1 per element: the module's element results
inline FArray<int32_t> kinte2; // 2 per element: the second integration table
inline FArray<double> art;    // 4 (2D: xx, yy, xy, hoop) or 6 (3D) per point: the multipliers
inline FArray<double> f;      // 4 (2D) or 6 (3D) per element: the local variable q
// Arrays of the driver and the search.
inline FArray<int32_t> kinte1;   // 2 per element: the integration table of the matrix (code 1)
inline FArray<int32_t> knbre, keb, kpb;
inline FArray<double> vflim;     // NEQ: the forces of the non-zero prescribed values
inline FArray<double> vnoli, vdim1, vfve, pvolf;
inline FArray<double> vkgd, vkgs, vkgi; // the regularisation matrix (skyline)
inline FArray<double> ctes;      // 100: the exponents XP
inline FArray<double> dif, dif1; // one every 5 iterations made: changes of the gauge and of the functional
inline FArray<float> tabsp;      // the buffer of the results-file blocks

} // namespace limi_m

// ---------------------------------------------------------------------------
// Element operations.

// The penalty tensor C(i, a, j, b) at a + n (b - 1) + n^2 (j - 1) +
// n^3 (i - 1), C = mu (d_ij d_ab + d_ib d_ja) + lambda d_ia d_jb with
// mu = RO / 2; lambda = bidon word 1 with ICOM 1 in 2D, 0 otherwise.  The
// stride 0 means one tensor for every point.  (Declared for the families in
// families/solids/solids.hpp.)
void caldv1(int32_t &stride, FView<double> tensor);
void caldv2(int32_t &stride, FView<double> tensor);

// The strain rates of element e for the velocity field (equation order) at
// the points of the integration table kinte (its data on `unit`), in the
// layout above, through the family at option code `icod` (711) in 2D; with
// INAT 2 the shear is halved to the tensor component.  Also the element's
// integration data, coordinates, localisation and values; det the Jacobian
// determinant at the first point; npi the number of points.
void dfpint(int32_t e, int32_t unit, FView<int32_t> kinte, FView<double> velocity, FView<double> vint,
            FView<double> vcore, FView<int32_t> kloce, FView<double> vfe, FView<double> vdle, FView<double> vcone,
            double &det, int32_t &npi, int32_t icod);
// Axisymmetric elements (a 2D group of INAT 2) integrate over the volume
// 2 pi r dA, their loads as their penalty matrix, and carry the hoop
// component, fourth of the 2D components of the multipliers and of q (the
// 2D layout keeps room for it: 4 components a point and an element, the
// fourth 0 in plane strain and plane stress).
bool limi_axisymmetric(int32_t e);
// The components per point and per element of art and f: 4 in 2D, 6 in 3D.
int32_t limi_components();
// The measure factor of point j (from 1) of element e with its integration
// data vint (npi points) and coordinates vcore (nnel nodes): 2 pi r_j in
// axisymmetry, r_j interpolated with the shape functions; 1 otherwise.
double limi_point_factor(int32_t e, FView<double> vint, FView<double> vcore, int32_t npi, int32_t nnel, int32_t j);
// detc(e) = the sum over the points of e of its weights times its Jacobian
// determinant at the first point (times 2 pi r at each point in
// axisymmetry); detc(NELT + 1) their sum.
void clsurf(int32_t unit, FView<int32_t> kinte, FView<int32_t> kloce, FView<double> vcore, FView<double> vint,
            FView<double> detc);
// Column i of vreac (leading dimension ld): the loads of case i on the
// prescribed degrees of freedom, at row -kneq.
void clreac(FView<double> vtrav, FView<double> vreac, int32_t ld);
// The self weight of every group (unit weight: real word 1), added to load
// vector 1 or 2 as jord says.  vchyd holds the height of water above each
// node (option PLI), whose gradient times GAMW, in the load vector `water`
// of column IORD, already carries the buoyancy of every group: a group with
// jdej not 0 takes its buoyancy with its weight instead (gamma - GAMW where
// the water height at a point is positive), and the same GAMW downwards is
// added to `water` there, so that the buoyancy counts once.
void calpvv(FView<int32_t> kinte, int32_t unit, FView<int32_t> kloce, FView<double> vcore, FView<double> vint,
            FView<double> load1, FView<double> load2, FView<double> water, FView<double> vfe, FView<double> vdeje,
            FView<double> vchyd, FView<int32_t> jord, FView<int32_t> jdej, double gamw);
// The resultant per global direction of the reactions K u - F of the
// velocity field u on the prescribed degrees of freedom (the penalty matrix
// of code 63); accumulator: NCLT reals.
void eqlimi(FView<int32_t> kinte, int32_t unit, FView<double> velocity, FView<double> loads, FView<double> vcore,
            FView<int32_t> kloce, FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle,
            FView<double> accumulator, double &rx, double &ry, double &rz);
// The nodal strain rates (tensor shears) of the velocity field, element by
// element into vcoel (cont word 1 per element).  The groups' model numbers
// read as 1 during the recovery and are given back at the end.
void calsgm(FView<int32_t> kinte, FView<double> velocity, int32_t unit, FView<double> vcore, FView<int32_t> kloce,
            FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vcoel);

// ---------------------------------------------------------------------------
// Criteria.  Result record: 6 reals, words 1-3 the best q, words 4-6 the
// candidate.  sig: the principal values (larger first).  vprop: the group's
// real properties (k = word 4, t = word 5).  Angles in degrees.

void font2(FView<double> res, FView<double> sig, double k, double p, double r, double &value, double &best);
void font2t(FView<double> res, FView<double> sig, double c, double t, double p, double r, double &value,
            double &best);
void font3(FView<double> res, FView<double> sig, double k, double p, double r, double &value, double &best);
void projdr(FView<double> res, double x1, double x2, double x3, double n1, double n2, double n3);
void projpl(FView<double> res, double x1, double x2, double x3);
void projp1(FView<double> res, double n1, double n2, double n3, double x1, double x2, double x3);

void tresdp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p);
void vmisdp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p);
void tr2dtt(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p);
void trescp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p);
void vmiscp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p);
void coulo1(FView<double> sig, FView<double> res, double c, double phi, double r, double p);
// Mohr-Coulomb in plane stress: the plane-stress hexagon (the third
// principal stress 0); phi = 0 gives Tresca's, which trescp takes.
void coulcp(FView<double> sig, FView<double> res, double c, double phi, double r, double p);
void coulo3(FView<double> sig, FView<double> res, double c, double phi, double r, double p);
void tresc3(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p);

// Support functions of a strain-rate tensor (3 x 3 by columns).  aptrt
// writes pi only when `active` is 1.
void apclb(FView<double> d, double c, double phi, double &pi);
// Mohr-Coulomb in plane stress: the support function of the hexagon of
// coulcp at the in-plane principal values of the xx, yy, xy block.
void apclcp(FView<double> d, double c, double phi, double &pi);
void aptrt(FView<double> d, FView<double> vprop, double &pi, int32_t active);
void apmis(FView<double> d, FView<double> vprop, double &pi);

// ---------------------------------------------------------------------------
// Local step and gauge.

// Refuses (status 1001) a group whose criterion and problem kind have no
// local minimiser (in 2D: model 12 with INAT other than 1, model 11 with
// INAT 2; in 3D models 11 and 12; any model but 10, 11, 12 and 25), and a
// Mohr-Coulomb friction angle whose
// tangent is 0 or infinite (model 10 with w5 >= 90, model 25 with w8
// outside (0, 90)).  Every group that holds an element is checked.
void chklimi();
// True when group g passes chklimi.
bool limi_group_admissible(int32_t g);
// Whether group g's criterion flows without change of volume: the cohesive
// Tresca (model 10 with phi <= 0), von Mises (11), Tresca with a tension
// cut-off (12).
bool limi_group_isochoric(int32_t g);

// The local step: q of every element into f from the trial stress of the
// velocity field and the multipliers art.  An axisymmetric element takes
// the hoop component too and the minimiser of the principal triple (the
// in-plane pair and the hoop stress), as the gauge's support function of
// the 3 x 3 rate with its hoop rate.
void dirvip(FView<double> velocity, int32_t unit, FView<int32_t> kinte, double ro, FView<double> art,
            FView<double> detc, double xp, FView<double> f);
// The gauge: HP, the regularised dissipation less the power of the loads
// vpj; GP, the load estimate; pimax, the largest point dissipation; and the
// line of the iteration table.
void jaucom(FView<double> velocity, int32_t unit, FView<int32_t> kinte, FView<double> detc, FView<double> vpj,
            int32_t neq, int32_t iter, double xp, double &hp, double &pimax, double &gp);

// ---------------------------------------------------------------------------
// The module: driver, options, search and global steps.

// The driver bllimi is declared for the module loop in kernel/drivers.hpp.
// The execution: the records after NITERG, the options, then in an EXEC
// run the assembly, the loads and the search on the coefficient of load
// case 1; the final value and the result set "LoadingCase" 1.
void exlimi(int32_t neq, int32_t nclt, int32_t niterg);

// What the option lines return besides words 1 and 36 of limi.
struct LimiOptions {
    double gamw = 0.0;
    int32_t icpu = 1;
    int32_t git = 0;
};
// The option lines COM, PLI, PVV, MUL, CPU and GIT; the line that ends them
// is left for the next reader.  vtrav: at least NNT reals.
void lelimi(FView<double> vcorg, FView<double> vtrav, FView<double> vchyd, FView<int32_t> jord,
            FView<int32_t> jdej, LimiOptions &options);

// The gauge has converged when each of its last three changes between
// evaluations (five iterations apart, dif up to index k) is at most
// kGaugeTolerance of the gauge hp; a gauge of 0 (the functional gp not yet
// negative) when the functional's changes dif1 are so too.
constexpr double kGaugeTolerance = 1e-3;
bool gauge_converged(FView<double> dif, FView<double> dif1, int32_t k, double hp, double gp);

// The gauge is the dissipation of the element variables q, which stands for
// that of the velocity field only where the field's strain rates at the
// points are those of their element's q: the iteration has converged when
// their gap (muvip, mode 1) is at most kRateTolerance.  One q per element
// meets a field whose rates vary within the elements (a slope, a footing, a
// ring) nowhere but at rest: the gap then stays, the field freezes slowly
// and its gauge drifts, and no gauge on the way is a bound of the load.
constexpr double kRateTolerance = 1e-3;

// The verdict after an evaluation at iteration it: 1 stable, -1 unstable,
// 0 go on; at the last iteration of the last exponent, kRatesNotTied when
// the gap of the rates exceeds kRateTolerance (the try cannot be judged),
// else kGaugeNotConverged when the gauge has not converged.  The rules
// judge only a converged iteration.  hp: the gauge, gp: the functional;
// dif and dif1 their changes per five iterations (index it / 5); gap: the
// gap of the rates after the iteration.
constexpr int32_t kGaugeNotConverged = 2;
constexpr int32_t kRatesNotTied = 3;
// `settled`: the iterations' own test (option GIT) found the element
// variables settled, the gauge with them.
int32_t actcha(int32_t it, FView<double> dif, FView<double> dif1, int32_t niterg, int32_t jiter, int32_t last,
               double hp, double gp, double gap, bool settled = false);
// The mean of |v(1..n)|.
double sornor(FView<double> v, int32_t n);

// The moves of the coefficient after a verdict: IRCHAR 1 by the ratio
// REDUCT, IRCHAR 2 by bisection with the step.  The screen and listing
// lines are printed by `move`.
struct LimiSearch {
    int32_t irchar = 0;
    double coef = 0.0, step = 0.0, reduct = 0.0, prec = 0.0, rmin = 0.0, rmax = 0.0;
    int32_t previous = 0; // the previous verdict, 0 before the first
    // The starting point.
    void start();
    // COEF moved after `verdict` (1 or -1); true when the search ends here.
    bool move(int32_t verdict);
    // The final value.
    double final_value() const { return irchar == 1 ? coef / reduct : coef + step; }
};

// The right-hand side of the multipliers: minus the integral of B^T (art -
// RO f) over every element, compressed to the equations into rhs.
void resplp(double ro, FView<double> rhs);
// Mode 1: art += RO (strain rate - f) at every point, and into `gap` the
// gap of the rates: the norm of the strain rates less their element's f
// over that of the larger of the two, integrated over the points (tensor
// components; 0 for a field and variables at rest); mode 2 (ICOM 1): the
// incompressibility measure, the integral of |div u|.
void muvip(FView<double> velocity, double ro, int32_t mode, double &div, double *gap = nullptr);
// The velocities and element values of the final field to the results files.
void solimi(FView<double> velocity, FView<double> vcoel);

} // namespace voran
