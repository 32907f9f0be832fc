// The multilayer shell library: the shells of family 5 whose group is of
// model 2 (COT3, COQ4, COT6, COQ8), computed layer by layer.  A layer has
// its own law, its own thickness (given at the element's nodes) and its own
// eccentricity, the signed distance of its mid-surface from the element's
// reference surface (the nodes) along the normal.
//
// Group integer properties KPROP: 1 IMOD, 2 I_CP (the problem kind of the
// layer laws, 3 in family 5), 3 IMP (stress option), 4 NNMX (node slots of
// a layer), 5 NCOU (layers), 6 NLOI (laws); then two words a law L (5 + 2L
// its type IMAT, 6 + 2L the first word of its parameters in VPROP), or five
// words a law for IMOD 106 (2 + 5L IMAT, 3 + 5L to 5 + 5L the plastic,
// viscous and damage sub-laws, 6 + 5L the first word); then the law of each
// layer.  Group reals VPROP: the laws' parameters (density, Young's modulus,
// Poisson's ratio first); VPREL = VPROP from word NCM + 1: the thickness of
// layer k at node j at (k - 1) NNMX + j, then the NCOU layer thicknesses,
// then the NCOU eccentricities.
//
// The 3- and 4-node shells are flat facets in their own frame (that of
// rep53, or the mean plane of cstcq4): a membrane, a Discrete Kirchhoff
// bending and, in each layer, their coupling through its eccentricity e:
// the strain of a fibre at distance z from the nodes is e + z kappa.  The
// strain-displacement rows are those of the standard facets
// (families/shells/flat_facets.hpp).  Element matrices and vectors leave the
// library in global axes; matrices also turned to the nodal frames and
// packed when the assembly is symmetric.
#pragma once

#include "families/shells/flat_facets.hpp"
#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "model/data_records.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace voran {

// --- Group data, layer data and integration points (multilayer_layers.cpp) -

// A value of a multilayer group's data that its elements cannot use: the
// group (and the layer, when not 0) named on the listing and the screen,
// then the invalid-value stop of the routine.
[[noreturn]] void refuse_in_group(std::string_view routine, int32_t g, int32_t layer, std::string_view parameter,
                                  int32_t value);
// The same for a real value, written "(1P,E12.5)".
[[noreturn]] void refuse_in_group(std::string_view routine, int32_t g, int32_t layer, std::string_view parameter,
                                  double value);
// Reads the record `label` of ncou layers' values, `per_layer` a layer (the
// laws, thicknesses and eccentricities one a layer, the nodal thicknesses
// NNMX a layer), into a.  A record holding values past them (NCOU lower
// than the layers the data describe, whose last values would be dropped)
// is refused as the group is read, naming the group, the layer NCOU + 1
// and NCOU.
void read_layer_record(const GroupReaderCall &c, const RecordPlace &place, std::string_view routine,
                       std::string_view label, FView<int32_t> a, int32_t ncou, int32_t per_layer = 1);
void read_layer_record(const GroupReaderCall &c, const RecordPlace &place, std::string_view routine,
                       std::string_view label, FView<double> a, int32_t ncou, int32_t per_layer = 1);
// The thicknesses t(1..ncou x per_layer) of the layers, per_layer a layer
// (the nodal slots, of which the group's elements use as many as their
// largest node count), must be positive: a thickness of 0 or below is
// refused, naming the group, the layer and the value (as EP).
void check_layer_thicknesses(const GroupReaderCall &c, std::string_view routine, FView<double> t, int32_t ncou,
                             int32_t per_layer = 1);
// Every element of group c.g has at most nnmx nodes (each reads its nodal
// thicknesses from its layer's nnmx).
void check_multilayer_group(const GroupReaderCall &c, std::string_view routine, int32_t nnmx);
// The law numbers of the ncou layers, from integer slot `first`, lie in
// 1..nloi.
void check_layer_laws(const GroupReaderCall &c, std::string_view routine, int32_t first, int32_t ncou, int32_t nloi);
// Raises the model's sizes for multilayer group c.g of ncou layers whose
// elements' type names begin with `prefix`: gescoq, pint words 1 and 3, cont
// words 2 and 1 (the latter for the largest number of layers read so far,
// cont word 1 being shared by every group).
void size_multilayer(const GroupReaderCall &c, std::string_view prefix, bool nonlinear, int32_t ncou, int32_t nnmx);


// Number of real parameters of the layer law of type imat (0: not a law
// that a layer of family 5 may take).
int32_t layer_law_parameters(int32_t imat);

// The law and geometry of one layer, as procnlmc fills them: KPM1 (IMAT,
// I_CP, IMP, NNMX, NCOU, NLOI; for IMOD 106 IMAT, I_CP, the three sub-laws,
// IMP, NNMX, NCOU, NLOI), VPM1 (the law's parameters) and VPE1 (the layer's
// thickness at the element's nne nodes, then its eccentricity in word
// nne + 1 and its thickness in word nne + 2).
struct LayerTables {
    std::array<int32_t, 50> kpm1{};
    std::array<double, 200> vpm1{};
    std::array<double, 20> vpe1{};
    FView<int32_t> k() { return FView<int32_t>(kpm1.data(), 50); }
    FView<double> vm() { return FView<double>(vpm1.data(), 200); }
    FView<double> ve() { return FView<double>(vpe1.data(), 20); }
    int32_t law() const { return kpm1[0]; }
};

// Fills KPM1, VPM1 and VPE1 for layer icou of an element of nne nodes.
// More than 200 parameters or nne + 2 above 20 stop through ertblo.
void procnlmc(FView<int32_t> kprop, FView<double> vprop, FView<double> vprel, FView<int32_t> kpm1,
              FView<double> vpm1, FView<double> vpe1, int32_t icou, int32_t nne);
// The same into t for layer icou.
void layer_of(FView<int32_t> kprop, FView<double> vprop, FView<double> vprel, int32_t icou, int32_t nne,
              LayerTables &t);

// The points of one layer of the shape of characters 3 and 4 of the type
// name, by option code: "T3" 6 Hammer points (codes 1, 12) or 3 (code 11);
// "Q4" 2 x 2 Gauss; "T6" 6 Hammer points times zeta = -1/sqrt 3, +1/sqrt 3,
// "Q8" 2 x 2 x 2 Gauss (xi slowest, zeta fastest), under codes 1, 11 and
// 12 (in every module under any code): a curved layer bends with the
// stresses of its points across it.  Any other shape or code leaves the
// arrays and npi alone.  Calls cmnoli.
void cpintmc(FView<int32_t> kn, FView<int32_t> kprop, FView<double> w, FView<double> xi, FView<double> eta,
             FView<double> zeta, int32_t &npi, int32_t icod, std::string_view type);
// The integration data of the element (the layouts of int5 in
// families/shells/family05.hpp, "T3", "Q4", "T6" and "Q8" taking those of COT3,
// COQ4, COT6 and COQ8) from the points of cpintmc.
void intmc(FView<int32_t> kn, FView<int32_t> kprop, FView<double> vint, int32_t nne, int32_t &npi,
           std::string_view type, int32_t icod);

// --- Layer laws of model 106 (family15_laws.cpp) ---------------------------
// Reads the laws (IMAT and the plastic, viscous and damage sub-laws, then
// their 3 + NP + NV + ND parameters), the law of each layer, the nodal
// thicknesses, the thicknesses and the eccentricities of a family-15 group
// of model 106 into c.kprop and c.vprop (NCOU, NLOI and NNMX from c.kprop).
// Too many parameters stop through msgtvq 309, too many geometric values
// through msgtvq 310, a sub-law that jmcci does not know with its own lines.
void lec156(GroupReaderCall &c);
// Prints those laws and the law of each layer (nothing when MEXE is 0).
void imp156(FView<int32_t> kprop, FView<double> vprop);
// Viscous sub-law 51 of the law whose parameters start at ncpro (np those
// of its plastic sub-law): its first two parameters p1 < p2 become
// 1 / (1/p1 - 1/p2) and 50 times that; p1 >= p2 stops the run.
void parvs15(FView<double> vprop, int32_t iloiv, int32_t np, int32_t ncpro);

// --- Flat multilayer facets (multilayer_facets.cpp) ------------------------

// The plane-stress matrix (xx, yy, xy; engineering shear) of a layer law:
// isotropic from E = VPM1(2) and nu = VPM1(3) for law 1 and the elastic
// part of laws 10 to 100 and 106; orthotropic for law 2 (E1, E2, nu12,
// nu21, G12 in VPM1(2..6), the angle of direction 1 from the local x axis
// in degrees in VPM1(9), turned to radians with the given value of pi).
// False, d untouched, for any other law.
bool layer_plane_stress(int32_t imat, FView<double> vpm1, double pi, double d[3][3]);
// The same for the flat facets (pi rounded to single precision).
bool layer_elasticity(int32_t imat, FView<double> vpm1, double d[3][3]);

// The elastic matrices of a layer at its npi points into d (9 reals by
// columns per point); a law without one leaves d as it is.
void caldmc(FView<int32_t> kpm1, FView<double> vpm1, FView<double> d, int32_t npi);
// The tangent matrices of layer icou of ncou at its npi points from the
// element's stored state (d cleared first; nothing more for a law below
// 10): point i of the layer at 6 ((icou - 1) G3 + i - 1) of the stress
// array (current stresses) and of the state array (stored stresses; the
// plastic strains cont word 1 further), the four stored values of the
// point at 2 C1 + i + 4 P (icou - 1) + m P, m = 0..3, P = pint word 1 div
// ncou.  A problem kind I_CP of 2 is refused (ervali).
void caldpmc(FView<double> stress, FView<int32_t> kpm1, FView<double> vpm1, FView<double> state, FView<double> d,
             int32_t ncou, int32_t icou, int32_t npi, int32_t icod);

// Stiffness of a 3-node (18 unknowns) or 4-node (24 unknowns) multilayer
// facet into k (room for n x n reals): over the layers, membrane t D,
// bending (t^3/12 + e^2 t) D, coupling t e D, and on theta z 1e-4 times the
// smallest bending diagonal term of each layer.  Without zeta each point
// stands for its layer at the layer's mid-surface and the layer's own
// bending t^3/12 comes in closed form; with zeta (the points across the
// layer of the non-linear modules) every point adds its fibre z = e +
// zeta t / 2: t D, z t D and z^2 t D (exact for two Gauss points across).
// D is the tangent of the stored state at each point for option 21 (laws
// from 10 on), else the elastic matrix.  W, N and the derivatives are the
// points' integration data.
void rigtmc3(FView<double> state, FView<double> x, FView<double> stress, FView<double> w, FView<double> n3,
             FView<double> dn6, FView<double> zeta, FView<double> vprel, FView<double> vprop, FView<int32_t> kprop,
             FView<double> k, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep, int32_t icod);
void rigtmc4(FView<double> state, FView<double> x, FView<double> stress, FView<double> w, FView<double> xi,
             FView<double> eta, FView<double> n4, FView<double> dn4, FView<double> dn8, FView<double> zeta,
             FView<double> vprel, FView<double> vprop, FView<double> k, FView<int32_t> kprop, int32_t npi,
             int32_t nrep, FView<int32_t> krep, FView<double> vrep, int32_t icod);

// --- Layer stresses at the nodes (multilayer_stresses.cpp) -----------------
// The result vector sig (cont word 1 values): layer k owns the NVAL = C1 div
// NCOU values from (k - 1) NVAL + 1, cleared, where its points follow each
// other, at the centre for IMP below 20, at each node from 20 on:
//   12, 22      NXX, NYY, NXY, NYZ, NXZ, MXX, MYY, MXY (the layer's forces
//               per unit length, moments about the reference surface)
//   13, 23      upper face S1, S2, angle, SYZ, SXZ; lower face S1, S2, angle
//   14, 24      the 8 stresses, then the 8 forces
//   26 and on   global tensors xx, yy, zz, xy, yz, xz of the upper face, the
//               lower face, N and M (24 values)
//   any other   upper face SXX, SYY, SXY, SYZ, SXZ; lower face SXX, SYY, SXY
// in the facet frame (3 and 4 nodes) or the tangent frame of the reference
// surface at the point (6 and 8 nodes).  A block too short for its records
// stops through ertblo.  u: the element's unknowns in global axes.
void conmc3(FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u, FView<int32_t> kprop,
            FView<double> sig);
void conmc4(FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u, FView<int32_t> kprop,
            FView<double> sig);
void conmc68(FView<int32_t> kn, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u,
             FView<int32_t> kprop, FView<double> sig, int32_t nne);

// The five stresses SXX, SYY, SXY, SYZ, SXZ of a layer (law 1 or 2, else
// ervali "COPMC3"/"COPMC4", "IMOD") at (xi, eta) and zeta across the layer
// of thickness t there, in the facet frame: fibre z = zeta t/2 + e, the
// transverse shears from the gradients of the layer's moments.
void copmc3(const flat::Triangle &g, FView<double> u, double xi, double eta, double zeta, double t, LayerTables &layer,
            double s[5]);
void copmc4(const flat::Quad &q, FView<double> u, double xi, double eta, double zeta, double t, LayerTables &layer,
            double s[5]);
// The same of a curved layer at the point of functions vn and derivatives
// vdn, in the frame e1, e2, e3: S times the nine natural derivatives of
// the displacement.
void copmc68(FView<double> normals, double zeta, LayerTables &layer, FView<double> x, FView<double> vn,
             FView<double> vdn, FView<double> e1, FView<double> e2, FView<double> e3, FView<double> u, double s[5],
             int32_t nne);
// --- Curved layers of 6 and 8 nodes (multilayer_curved.cpp) ---------------

// The material matrices of a curved layer on the nine natural derivatives
// at a point of inverse Jacobian g (entries below 1e-15 set to 0 in g), in
// the frame e1, e2, e3: mode 1 the 9 x 9 m9, any other the 5 x 9 stress
// matrix r59 (families/shells/curved_shells.hpp, natural_matrices), from the
// layer's local elasticity on (11, 22, 12, 23, 31): plane stress (law 1,
// 10 to 100 and 106 isotropic; law 2 orthotropic, G13 and G23 in VPM1(7)
// and VPM1(8)) and transverse shear 5/6 G; zero for any other law.
void condfmc(FView<double> vpm1, FView<int32_t> kpm1, FView<double> g, FView<double> e1, FView<double> e2,
             FView<double> e3, FView<double> m9, FView<double> r59, int32_t mode);
// The natural tangents (81 reals a point, the transpose of M9) of layer
// icou of ncou of a non-linear law at its npi points (zeta across the
// layer), from the stored state (point i at 6 ((icou - 1) G3 + i - 1) of the stress
// array for law 106, of the state array else; the second tensor cont word
// 1 further in the state array; the four values of the point at 2 C1 +
// 4 P (icou - 1) + i + m P, P = pint word 1 div ncou) through the local
// tangent of the layer law.  dmf cleared first (486 reals); nothing more for
// a law below 10; more than 6 points stop through ertblo.
void condpmc(FView<double> stress, FView<double> state, FView<double> x, FView<double> vn, FView<double> vdn,
             FView<double> zeta, FView<int32_t> kn, LayerTables &layer, FView<double> dmf, int32_t ncou,
             int32_t icou, int32_t nne, int32_t npi);
// The 5 x 5 local tangent (by columns, at 25 (point - 1) + 1 of dp) of a
// point of a non-linear layer from its stresses, plastic strains and four
// stored values: matciq for law 106, matcoqmc for the others.
void matcoqmc(int32_t point, const std::array<double, 9> &sig, const std::array<double, 9> &plastic,
              const std::array<double, 4> &q, FView<double> vpm1, FView<double> dp, FView<int32_t> kpm1);
void matciq(int32_t point, const std::array<double, 9> &sig, const std::array<double, 9> &plastic,
            const std::array<double, 4> &q, FView<double> vpm1, FView<double> dp, FView<int32_t> kpm1);
// Stiffness (ndof = 6 nne unknowns) of a curved multilayer shell into k,
// which has room for ndof x ndof: the layers' matrices summed, in global
// axes, turned to the nodal frames and packed when the assembly is
// symmetric.  The tangent of the stored state under option 21 for the laws
// from 10 on (laws 3 to 9 stop there), the elastic matrix for every other
// code.  w, vn, vdn, zeta: the points' integration data, every point at its
// own zeta across its layer.  More than 12 points stop through ertblo.
void rigtmc68(FView<double> stress, FView<double> state, FView<int32_t> kn, FView<double> k, FView<double> x,
              FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprop, FView<double> zeta,
              FView<double> vprel, FView<int32_t> kprop, int32_t ndof, int32_t nne, int32_t npi, int32_t nrep,
              FView<int32_t> krep, FView<double> vrep, int32_t icod);

// --- Geometric stiffness (multilayer_geometric.cpp) -------------------------
// The geometric stiffness (option 222) of a 3-node (18 unknowns) or 4-node
// (24 unknowns) facet from the element's layer stresses (SIG layout, words
// 1 to 3 of each point: sxx, syy, sxy in the facet frame): minus the
// integral over each layer of sxx wx^2 + 2 sxy wx wy + syy wy^2, the slopes
// of w those of the Discrete Kirchhoff rotation fields; in global axes,
// turned to the nodal frames and packed when the assembly is symmetric.
// More layers than the 2880-word table holds stop through ertblo.
void rsigtmc3(FView<double> x, FView<double> w, FView<double> n3, FView<double> n6, FView<double> vprel,
              FView<double> vprop, FView<int32_t> kprop, FView<double> ksig, FView<double> stress, int32_t npi,
              int32_t nrep, FView<int32_t> krep, FView<double> vrep);
void rsigtmc4(FView<double> x, FView<double> w, FView<double> xi, FView<double> eta, FView<double> n4,
              FView<double> n8, FView<double> vprel, FView<double> vprop, FView<double> ksig, FView<int32_t> kprop,
              FView<double> stress, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep);

// The same of a curved 6- or 8-node layered shell (ndof = 6 nne unknowns,
// room for ndof x ndof in ksig): minus the integral over each layer's
// points of the global stress tensor (words 1 to 5 of a point: s11, s22,
// s12, s23, s13 in the point frame) on the global gradient of the third
// displacement component; in global axes, turned to the nodal frames and
// packed when the assembly is symmetric.  cmnoli first.
void rsigtmc68(FView<int32_t> kn, FView<double> ksig, FView<double> x, FView<double> w, FView<double> vn,
               FView<double> vdn, FView<double> vprop, FView<double> zeta, FView<double> vprel, FView<int32_t> kprop,
               FView<double> stress, int32_t ndof, int32_t nne, int32_t npi, int32_t nrep, FView<int32_t> krep,
               FView<double> vrep);
// Option 222 of a multilayer element: the routine of its node count.
void multilayer_geometric_stiffness(ElementCall &c);

// --- Self weight (multilayer_self_weight.cpp) -------------------------------
// Nodal forces and moments (6 a node, global axes) of the body force g
// (three components per unit volume) over the layers: each layer's share
// of its volume, and the moment about the reference surface of a layer off
// it, e (n x F) at each node (n the facet normal, or z (n_j x F) with the
// nodal normals of a curved shell, z = e + zeta t_j/2).
void poitmc3(FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> g,
             FView<int32_t> kprop);
void poitmc4(FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> g,
             FView<int32_t> kprop);
void poitmc68(FView<int32_t> kn, FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x,
              FView<double> g, FView<double> vn, FView<double> vdn, FView<double> zeta, FView<double> w,
              FView<int32_t> kprop, int32_t nne, int32_t npi);

// --- Mass (multilayer_mass.cpp) ---------------------------------------------
// Consistent mass summed over the layers: in a facet's frame, per layer,
// rho t on the translations, rho t e coupling u with theta y and -rho t e v
// with theta x, rho t (t^2/12 + e^2) on theta x and theta y, nothing on
// theta z, then turned to global axes; a curved layer integrated over its
// volume at the stored points.  The element mass left in record calmas;
// the matrix turned to the nodal frames and packed when the assembly is
// symmetric.  w, n3, xi, eta, n4, vn, vdn, zeta: the integration data.
void mastmc3(FView<double> m, FView<double> w, FView<double> n3, FView<double> vprel, FView<double> vprop,
             FView<double> x, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep,
             FView<int32_t> kprop);
void mastmc4(FView<double> m, FView<double> w, FView<double> xi, FView<double> eta, FView<double> n4,
             FView<double> vprel, FView<double> vprop, FView<double> x, int32_t npi, int32_t nrep,
             FView<int32_t> krep, FView<double> vrep, FView<int32_t> kprop);
void mastmc68(FView<double> m, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprel,
              FView<double> vprop, FView<double> x, FView<int32_t> kn, FView<double> zeta, int32_t nne, int32_t npi,
              int32_t nrep, FView<int32_t> krep, FView<double> vrep, FView<int32_t> kprop);
// a K + b M (coefficients of record comat) of a multilayer element into
// vke, which has room for 2 NDLE x NDLE reals: the elastic stiffness in the
// first half, the mass in the second.
void rgmmc(ElementCall &c);

// --- The element side (multilayer_element.cpp) ------------------------------
// What elem05 (model 2) and elem15 share: the library routine of the
// element's node count (3, 4, or 6 and 8), handed the right parts of its
// integration data.  The unknowns of the stress routines in global axes.
void multilayer_stiffness(ElementCall &c, FView<double> k, int32_t icod);
void multilayer_mass(ElementCall &c, FView<double> m);
void multilayer_stresses(ElementCall &c);
void multilayer_self_weight(ElementCall &c);
// A node count other than 3, 4, 6 and 8 (ervali) or an element that cannot
// carry a frame, a normal or a positive Jacobian with its layers' whole
// thickness (message 700) stops the run, naming the routine.
void check_multilayer_geometry(ElementCall &c, std::string_view routine);
// The name of a library routine of the element's node count: the prefix
// followed by 3, 4 or 68.
std::string multilayer_routine(std::string_view prefix, int32_t nnel);

// --- Result printing (multilayer_print.cpp, family05_print.cpp) ------------
// Calls each(e, nodes) for the elements of printer call c's group whose
// print selection is 1, in element order; nodes: the node count of the
// element's type (prefix, then T3, Q4, T6 or Q8), that of the previous
// element for another type name; none is called before a known type.
void for_printed_shells(const PrinterCall &c, std::string_view prefix,
                        const std::function<void(int32_t, int32_t)> &each);
// The layer results of a multilayer group of family 5 (texts from the
// vocabulary): the linear layout while gescoq word 1 is 0, the plastic one
// when it is 1, nothing else.
void imprmc(PrinterCall &c);

} // namespace voran
