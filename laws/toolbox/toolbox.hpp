// Services of the constitutive toolbox (material model 10000) and of the
// classical models:
// - the elastic class of a group and its elastic matrix at a point, with the
//   stiffness builders;
// - the damage kind of a group, the coordinates of an integration point, and
//   the block, parameter and reinforcement-direction queries that the
//   element result writers use;
// - the local values and the axial law of the reinforced-soil families.
//
// Matrices are arrays of 36 reals by columns, in one of four forms:
//   1 plane strain  3 x 4 (xx, yy, xy; column 4 the zz strain), ld 3
//   2 axisymmetry   4 x 4 (xx, yy, xy, zz)
//   3 plane stress  3 x 3 (xx, yy, xy)
//   4 3D (or 2D on request) 6 x 6 (xx, yy, zz, xy, yz, xz)
// Strains carry engineering shears.  Moduli are in the data's stress unit,
// angles in radians here (the data's degrees are converted when read).
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Changes of axes (rotations.cpp).  Matrices by columns, angles in radians;
// a frame's rows are its axes in global components.
// p = Rz(a1) Rx(a2) Rz(a3) (ind 1) or its transpose (ind 2); another ind stops.
void passag(double a1, double a2, double a3, FView<double> p, int32_t ind);
// p = the frame whose second axis has azimuth a and elevation b, its first
// axis horizontal (ind 1), or its transpose (ind 2); another ind stops.
void passa2(double a, double b, FView<double> p, int32_t ind);
// r (36 reals, zeroed first): in 2D by variant, for the rotation t about z,
// 1 Te(t), 2 Te(t)^T, 3 Ts(t), 4 Ts(t)^T (3 x 3), 5 Te(t), 6 Ts(t) (6 x 6);
// in 3D the strain transformation into the frame (c cf, s cf, sf),
// (-s, c, 0), (-c sf, -s sf, cf) of the angles t and f.
void bortho(FView<double> r, double t, double f, int32_t ndim, int32_t variant);
// t (6 x 6): the strain transformation into the frame of the rows of p.
void anisor(FView<double> p, FView<double> t);
// a = c b, all n x n; a distinct from b and c.
void prodmc(FView<double> a, FView<double> b, FView<double> c, int32_t n);

// Damage kind of a group from its integer properties: 0 unless the material
// model (word 1) is 10000; then, by the damage law of word 15, 1 (isotropic)
// for laws 1 to 7, 9 and 10, 2 (orthotropic) for laws 21 to 26, 0 otherwise.
void ciendo(FView<int32_t> kprop, int32_t &kind);

// Coordinates of a point of an element.  ipos >= 0: the shape-function
// values of the point are fn(ipos + 1 .. ipos + nnode), and the point is
// their sum times the node coordinates (NDIM per node in coord); ipos < 0:
// the point is entry -ipos of coord taken as a table of NDIM values per
// point (the (-ipos)-th node for an element's coordinates).  z stays 0 in 2D;
// nnode <= 0 gives the origin.
void calxyz(FView<double> coord, FView<double> fn, int32_t ipos, double &x, double &y, double &z, int32_t ndim,
            int32_t nnode);

// The layout of a toolbox group's data (material model 10000), KPROP words:
//   1 IMOD, 2 INAT, 3 the elastic law NELAS, 4..6 criterion, potential and
//   hardening of mechanism 1, 7..9 mechanism 2, 10..12 mechanism 3, 13 the
//   number of RENF blocks, 14 1 with NDR, 15 the damage law, 16 the VPROP
//   word of the first HYDR value (0 without), 17 the hydraulic code, 18 the
//   swelling code, 19 the imposed-strain code, NCG - 2 the group number.
// VPROP: word 1 the density, then the values block after block in keyword
// order (ELAS, CRT, POT, ECR of each mechanism, RENF, NDR, HYDR, ENDO, GONF,
// DEFI); a RENF block holds its two indicators as reals.

// Reads a group's keyword block into its properties (NDIM 2 or 3; icas the
// problem kind, set to 4 in 3D); raises the tally of `tvplas`, `if431`
// word 2 and, with HYDR, `cock`.  Every data error stops the run.
void lec000(FView<int32_t> kprop, FView<double> vprop, int32_t ndim, int32_t &icas);

// The checks of lec000 (toolbox_data_checks.cpp) on the values just read
// for group `group`: elastic constants outside their physical range and
// values a law divides by or cannot evaluate stop the run naming the group
// and the value (code 1001).  The ELAS reals of code nelas from VPROP(2);
// the NDR reals (KW, porosity) and the reals of a CRT or POT block of
// `code` from VPROP(first); a hardening code under a criterion whose start
// state it has none.
void check_toolbox_elastic(int32_t group, int32_t nelas, int32_t ndim, FView<double> vprop);
void check_toolbox_undrained(int32_t group, FView<double> vprop, int32_t first);
void check_toolbox_function(int32_t group, std::string_view keyword, int32_t code, FView<double> vprop,
                            int32_t first);
void check_toolbox_hardening(int32_t group, std::string_view keyword, int32_t criterion, int32_t code);
// The listing print of a toolbox group.
void imp000(FView<int32_t> kprop, FView<double> vprop, int32_t ndim);
// Codes the group print has no layout for, refused by the reader with the
// print's own lines whatever the listing level: elastic laws 9 and 10 in a
// 2D group outside axisymmetry, reinforcement behaviour codes other than 1
// to 4, geometry codes other than 1 to 4 (3 and 4 in plane strain), swelling
// codes other than 1 to 6 and 11, imposed-strain codes other than 21, 22, 31.
void imp000_check_elastic(int32_t nelas, int32_t ndim, int32_t icas);
void imp000_check_behaviour(int32_t icomp);
void imp000_check_geometry(int32_t igeom, int32_t icas);
void imp000_check_swelling(int32_t igonf);
void imp000_check_strain(int32_t idefi);
// The listing lines of one criterion or potential code (0 to 59) under the
// heading key ("BAOCRITERE" or "BAOPOTENTI"), and of one hardening pair
// icrit:iecr, for a group of dimension NDIM; the law's values are
// VPROP(IPOS+1) on, and IPOS moves past them (by the code's or the pair's
// count).  With MEXE (esexe word 1) 0 nothing is printed and IPOS stays.
void impcrt(FView<int32_t> kprop, FView<double> vprop, int32_t &ipos, int32_t ndim, int32_t icode,
            std::string_view key);
void impecr(FView<int32_t> kprop, FView<double> vprop, int32_t &ipos, int32_t ndim, int32_t icrit, int32_t iecr);

// Count tables of the codes (indexed from 0 by the code; the swelling
// tables from 1): elastic values (1000 for a code that is no law), criterion
// values, hardening values and variables by criterion x 1000 + code (60000
// entries), elastic variables, hydraulic values, damage values and
// variables; NDIM 2 the plane tables, any other the 3D ones.
void inipar(FView<int32_t> nrcel, FView<int32_t> nrcr, FView<int32_t> nrecr, FView<int32_t> nrhel,
            FView<int32_t> nrhecr, FView<int32_t> nprm, FView<int32_t> nrendo, FView<int32_t> nrhend, int32_t ndim);
// Reinforcement tables of indicators 0 to 9: behaviour values, geometry
// values (written for the problem kinds 1, 2 and 4 only) and behaviour
// variables.
void inicas(FView<int32_t> nbehav, FView<int32_t> ngeom, FView<int32_t> nvbehav, int32_t icas);
// Swelling values and variables of codes 1 to 99 (written for the problem
// kinds 1 and 4 only).
void inigon(FView<int32_t> nrcgon, FView<int32_t> nrhgon, int32_t icas);
// The same counts one code at a time.
int32_t tb_elastic_count(int32_t nelas, int32_t ndim);
int32_t tb_elastic_variables(int32_t nelas);
int32_t tb_criterion_count(int32_t code, int32_t ndim);
int32_t tb_hardening_count(int32_t criterion, int32_t code);
int32_t tb_hardening_variables(int32_t criterion, int32_t code);
int32_t tb_hydraulic_count(int32_t code, int32_t ndim);
int32_t tb_damage_count(int32_t iendo);
int32_t tb_damage_variables(int32_t iendo);
int32_t tb_renf_behaviour_count(int32_t indicator);
int32_t tb_renf_behaviour_variables(int32_t indicator);
int32_t tb_renf_geometry_count(int32_t indicator, int32_t icas);
int32_t tb_swelling_count(int32_t code, int32_t icas);
int32_t tb_swelling_variables(int32_t code, int32_t icas);

// The offsets of a toolbox group's internal variables and the positions of
// its blocks in VPROP into `tkbo`, for the group number of KPROP word
// NCG - 2 (1 to 10000, else message 1104); ndim is word 1 of `codl`.
void inikbo(FView<int32_t> kprop, FView<double> vprop, int32_t ndim);
// Internal variables of one block at point ipg of the element's state
// vector: isel 1 elastic law, 2 mechanism ib, 3 RENF block ib, 4 NDR, 5 the
// plastic indicator (variable 0), 6 damage, 8 swelling; irw 0 reads them
// into work (cleared first), 1 writes work back, -1 returns the offset ioff
// only.  Under method 2 every block lies one variable further on.
void var000(FView<int32_t> kprop, FView<double> unused, FView<double> state, int32_t ipg, FView<double> work,
            int32_t isel, int32_t ib, int32_t &ioff, int32_t irw);
// Parameters of block isel of a toolbox group: 1 elastic values; 2 mechanism
// ib (out1 criterion, out2 potential, out3 hardening, each code then values,
// 15 words); 3 RENF block ib (out1 behaviour, out2 geometry, indicator then
// values); 4 KW and porosity; 6 damage law and 19 values; 7 VPROP words 2 to
// 21 into out1 words 21 to 40; 8 swelling; 9 imposed strain.
void par000(FView<int32_t> kprop, FView<double> vprop, FView<double> out1, FView<double> out2, FView<double> out3,
            int32_t isel, int32_t ib);
// The constitutive matrices of one element on the toolbox path: tensor 0
// delivers d in the element-routine layout (12, 16, 9 or 36 reals per point
// by problem kind), tensor 1 ds in the tensor layout (16, 25 or 81 reals, the
// plane-stress values times the thickness geo(1)); nds the stride of the
// delivered array, 0 for one matrix for every point.  Under IMET 2 with
// ICOD 21 or 2 a toolbox group's points get the elastoplastic tangent, its
// correction scaled down by factors 1.05 until the determinant of the
// point's block changes by at most ten.  Arrays too short for npi points
// stop with message 801.
void ed0102(FView<double> geo, FView<double> vprop, FView<double> coord, FView<double> fn, FView<int32_t> kprop,
            FView<double> state, int32_t tensor, FView<double> d, FView<double> ds,
            int32_t &nds, int32_t nnel, int32_t npi, int32_t icod, int32_t imet);
// 1 when the elastic matrix of a group varies from point to point (damage,
// elasticity varying with position or stress, models 25, 84 and 85, a
// reinforcement line with geometry under ICOD 2 or 21), else 0.
void cidec(FView<int32_t> kprop, FView<double> vprop, int32_t icod, int32_t &idec);
// The determinant of the n x n matrix a (by columns, overwritten) by
// elimination without pivot search: rows are exchanged only at a zero pivot.
void dettt(FView<double> a, int32_t n, double &det);

// 1 when a group of model imod takes the toolbox element path in the module
// being executed (model 10000 under DUVU, DYNI, LINC, TCNL and VUDI; any
// model under DUVU after its option PRT), else 0.
void ciass(int32_t imod, int32_t &iflag);
// 1 when a toolbox group's mechanism 1 is integrated by the second point
// procedure (criteria 34, 36, 38, 40 and 41), else 0.
void ciplasinc(FView<int32_t> kprop, int32_t &iflag);
// A toolbox group on the classical path (ciass 0) takes the isotropic matrix
// of VPROP words 2 and 3: refused, naming the group, when its data change
// that matrix (an elastic law other than 0, RENF or NDR blocks, imposed
// strain 31).
void toolbox_classical_check(FView<int32_t> kprop, std::string_view routine);
// A toolbox group whose elastic moduli follow the stress (classes 3 and 8 of
// cielas: NELAS 3 to 7 and 24) keeps them in its points' state, which only
// DUVU's start-of-increment pass writes: refused, naming the group, by the
// modules that never run that pass (DYNI, LINC).
void toolbox_stress_elasticity_check(FView<int32_t> kprop, std::string_view routine);
// The pore pressure of point ipg of a toolbox group with an undrained block
// (NDR), compression positive, from the element's state vector; 0 for any
// other group.  The point's total stress is its effective stress less this
// on the normal components.
double toolbox_pore_pressure(FView<int32_t> kprop, FView<double> state, int32_t ipg);
// The material-matrix path of a solid or reinforced-soil element: true when
// ciass takes the toolbox's element matrices (ed0102), else false (the
// classical matrix), after the check above for a toolbox group.
bool toolbox_element_path(FView<int32_t> kprop, std::string_view routine);
// Direction of one reinforcement at a position: out(1) the in-plane angle,
// out(2) the out-of-plane angle (degrees), out(3) its modulus; nat the
// problem kind (1 to 3, 4 in 3D).
void rnfloc(FView<double> p, FView<double> g, double x, double y, double z, FView<double> out, int32_t nat);
// Reinforcement directions of a group of material model 43 at a point
// (shape-function offset as for calxyz): out(1) the count, out(2..4) the
// angles and modulus of reinforcement 1, out(5..7) those of reinforcement 2.
void calren(FView<double> coords, FView<double> vprop, FView<int32_t> kprop, FView<double> fn, FView<double> out,
            int32_t offset, int32_t ndim, int32_t nnel);
// The constitutive update of a toolbox group at point ipg
// (point_integration.cpp): sig0 the reference stress, sig the stress, t2 the
// plastic strain, updated with the point's internal variables in the element
// state vector `state`; nonlinear set to 1 when the point yields.  measure:
// the element's volume in 3D (the sum of the points' weights times their
// Jacobian determinants); kpass 4 the start of an increment, another value the update;
// iter and incr the iteration and increment counters (words 1 and 2 of
// `bfgs`: pass the record's own word 2, which VUDI's initial time sets to 1).
void cmatnl(Tensor &sig0, Tensor &sig, Tensor &t2, const Tensor &deps, const Tensor &eps, FView<double> vcore,
            FView<double> vn, FView<double> vprop, FView<int32_t> kprop, FView<double> state, double measure,
            int32_t ipg, int32_t nnel, int32_t ndim, int32_t kpass, int32_t icod, int32_t imet, int32_t iter,
            int32_t &incr, int32_t &nonlinear);
// The residual of inclusion line k of a toolbox group (element arrays as the
// residual passes hand them) into `work` (NDLE reals).
void rscast(FView<int32_t> kprop, FView<int32_t> nodes, FView<double> vprop, FView<double> vpree,
            FView<double> vcore, FView<double> vint, FView<double> vcone, FView<double> vnoli, FView<double> work,
            FView<double> vdle, int32_t ndim, int32_t k, int32_t nnel, int32_t ndle, int32_t npg, int32_t nrep,
            FView<int32_t> krep, FView<double> vrep, int32_t icod);
// Elastic class of a group from its integer properties (word 1 IMOD,
// word 3 NELAS of a toolbox group): 0 isotropic, 1 isotropic varying with
// the position, 2 transversely isotropic, 3 isotropic varying with the
// stress, 4 classical models 8 and 9, 5 to 9 the toolbox's oriented and
// anisotropic laws.  Codes outside the table leave `ielas` as given.
void cielas(FView<int32_t> kprop, int32_t &ielas);

// The elastic matrix d (36 reals, cleared first) of the group (properties
// vprop, kprop) at the point (x, y, z), point `point` of the element whose
// internal variables are `state`.  request: 0 or 1 the stiffness in the
// form of the problem (INAT in 2D, 4 in 3D); 2 form 4 even in 2D; 3 the
// compliance; 4 as 0 (form 4 for the masonry laws); 5 form 3.  A classical
// model outside the isotropic and transversely isotropic ones stops; a model
// above 10000 gives a zero matrix.
void el0102(FView<double> vprop, FView<double> d, FView<int32_t> kprop, FView<double> state, int32_t point, double x,
            double y, double z, int32_t request, int32_t ndim);

// Isotropic stiffness in the given form.
void metyp1(double e, double nu, int32_t form, FView<double> d);
// Transversely isotropic stiffness: E1, nu1 in the plane of isotropy, E2
// along the axis, nu2 between axis and plane, G the shear modulus of the
// planes that hold the axis; the frame from theta (2D: the material axis 1,
// the axis of orthotropy being axis 2) or theta and phi (3D: axis 3).
// request 0 fills the zz column of form 1.
void metyp2(double e1, double e2, double nu1, double nu2, double g, double theta, double phi, int32_t form,
            int32_t request, int32_t ndim, FView<double> d);
// Isotropic compliance (6 x 6, into a zeroed array); E <= 0 and nu outside
// (-1, 0.5) stop.
void mstyp1(double e, double nu, FView<double> s);
// Transversely isotropic compliance (6 x 6), the inverse of metyp2's form 4
// for the same constants and frame; another ndim gives zero.
void mstyp2(double e1, double e2, double nu1, double nu2, double g, double theta, double phi, int32_t ndim,
            FView<double> s);
// Orthotropic stiffness: material axes 1, 2, 3 turned by theta about z from
// the global ones (2D) or the rows of the frame p (3D); form 2 stops, and so
// does an unstable set of constants.
void metyp3(double nu12, double nu23, double nu13, double e1, double e2, double e3, double g12, double g23,
            double g13, double theta, FView<double> p, int32_t form, int32_t ndim, FView<double> d);
// Orthotropic compliance (6 x 6) for the same frame; in 2D form 1 its
// plane-strain reduced in-plane terms.
void mstyp3(double e1, double e2, double e3, double nu13, double nu12, double nu23, double g12, double g23,
            double g13, double theta, FView<double> p, int32_t ndim, int32_t form, FView<double> s);
// General anisotropic stiffness from C1 to C21 (the lower triangle of the
// material matrix, column by column) in the frame of theta (2D) or p (3D);
// in 2D axisymmetry and plane stress stop.
void metyp4(FView<double> c, double theta, FView<double> p, int32_t form, int32_t ndim, FView<double> d);
// The general anisotropic laws have no compliance: zeroes s and stops.
[[noreturn]] void mstyp4(FView<double> s);
// Adds the undrained modulus a = KW / n to every term that couples two
// normal components; plane stress (form 3) stops.
void menndr(FView<double> d, double a, int32_t form);
// The stiffness r (36 reals, cleared first) of the group's RENF lines at
// point `point` (x, y, z) of the element whose internal variables are
// `state`, in the given form: the sum of h v v^T over the lines, h the
// homogenised modulus and v the direction of the inclusions; under the
// tangent method (IMET 2) a line at its tensile or compressive limit adds
// nothing.
void merenf(FView<int32_t> kprop, FView<double> vprop, FView<double> state, int32_t point, double x, double y,
            double z, int32_t form, int32_t ndim, FView<double> r);

// The current moduli of a stress-dependent elastic law (NELAS 3 to 7 and 24)
// from the point's stress tensor sig (tension positive): variables(1) E,
// variables(2) nu; for NELAS 24 also (3) the reference and (4) the largest
// deviatoric stress, read and updated.  The constant and position-dependent
// laws leave the variables untouched; another code stops.
void acm000(const Tensor &sig, FView<double> vprop, FView<int32_t> kprop, FView<double> variables);

// The damage service that the elastic laws call (laws/damage/
// damaged_stiffness.cpp); the masonry services zucchinimod and passa3 are in
// laws/damage/damage_laws.hpp.  The stiffness d of a toolbox group with
// damage, in the matrix form `form` (1 to 4), damaged in place from the
// point's damage block: an isotropic law scales it by 1 - d (request 4 by
// 1), the masonry laws apply I - dort in the material axes (not on request
// 4), and the orthotropic laws then turn it by theta (2D) or the frame (3D).
// Values of d or dort outside [-0.9, 1.1] and axisymmetric groups of laws
// 10 and 22 to 26 stop the run.
void meendo(FView<int32_t> kprop, int32_t point, int32_t request, int32_t form, int32_t ndim, FView<double> vprop,
            FView<double> state, FView<double> d, double x, double y, double z, double theta, FView<double> frame);

// Local values of a reinforced-soil group at a point (ioff >= 0: shape-
// function values n(ioff + 1 .. ioff + nnel)) or at node -ioff: the
// inclusion direction from the geometry array geo (azimuth theta and, in 3D,
// elevation phi, in degrees) and, by mode, one value of the law array lawa
// (an ICOMP array for the modes 1, 3, 5, 6, 7, an ICINT array for 2 and 4):
// 0 none, 1 the modulus, 2 the interaction coefficient, 3 the tensile limit,
// 4 the interaction limit, 5 and 6 the rupture strains, 7 the modulus before
// the stiffness loss.
void calrn2(FView<double> geo, FView<double> lawa, FView<double> x, FView<double> n, double &theta, double &phi,
            double &val, int32_t ioff, int32_t inat, int32_t ndim, int32_t mode, int32_t nnel);
// Axial law of an inclusion phase at one point (angles in radians): the
// axial strain cos(theta) cos(phi) eps(1,1) + 2 (sin(theta) cos(phi)
// eps(1,2) + sin(phi) eps(1,3)) of the strain increment eps updates the
// phase stress sr and its plastic strain ep under the law icomp (1 elastic,
// 2 perfectly plastic, 3 brittle, 4 plastic then brittle, 8 to 12 the
// corrosion laws as 4, 101 to 112 the stiffness-loss variants, whose stress
// first follows the modulus change e7 -> e); nt and nc the tensile and
// compressive limits (zeroed for a broken brittle phase), epr and epc the
// largest plastic strains; w5 the rupture state (0 intact, 1 yielded, 2
// broken; 4 and 5 under IMET 1 lowered by 3), w6 the tangent state; r the
// part of the stress change not given by the predictor; iflag set to 1 when
// the law corrected the stress or the modulus changed.
void intrnf(const Tensor &eps, double &sr, double &ep, double &r, double theta, double phi, double e, double e7,
            double &nt, double &nc, double epr, double epc, int32_t icomp, int32_t &w5, int32_t &w6, int32_t &iflag,
            int32_t ndim);
// The update of toolbox reinforcement line `line` at the npi points of an
// element (nodal displacements vdle, shape functions vn and derivatives vdn
// of the points): the axial strain n . eps . n through intrnf, the line's
// state written back; iplas set to 1 when a point was corrected.  When
// plastic_increment holds npi reals, it receives each point's plastic
// strain increment (for law 3 the released stress over the modulus).
void ctcast(FView<double> vcore, FView<double> state, FView<double> vdle, FView<double> vn, FView<double> vdn,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t line, int32_t nnel, int32_t npi,
            int32_t &iplas, FView<double> plastic_increment);
// Options 543 and 544 of a solid element: the inclusions' stresses (the
// toolbox lines' slot 1, model 43's stresses of its families) taken out of
// (543) or put back into (544) the element stresses sig (2 NDIM a point);
// vint the family's work array (weights, shape functions, derivatives).
void rnfelm(FView<int32_t> kprop, FView<double> vprop, FView<double> vcore, FView<double> vint, FView<double> sig,
            FView<double> state, int32_t ndim, int32_t nnel, int32_t npi, int32_t icod);

} // namespace voran
