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

namespace voran {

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

// Offset of a block of a group's internal variables (isel 3 a reinforcement
// block ib, 4 the undrained block) and, with irw 0 or 1, the reading or
// writing of its values at point ipg of the element's state vector; irw -1
// returns the offset only.
void var000(FView<int32_t> kprop, FView<double> unused, FView<double> state, int32_t ipg, FView<double> work,
            int32_t isel, int32_t ib, int32_t &ioff, int32_t irw);
// The offsets of a toolbox group's internal variables in the integration-
// point state vector, from the blocks the group declares.
void inikbo(FView<int32_t> kprop, FView<double> vprop);
// Parameters of block isel (3: reinforcement block ib) of a toolbox group.
void par000(FView<int32_t> kprop, FView<double> vprop, FView<double> out1, FView<double> out2, FView<double> out3,
            int32_t isel, int32_t ib);
// Direction of one reinforcement at a position: out(1) the in-plane angle,
// out(2) the out-of-plane angle (degrees), out(3) its modulus; nat the
// problem kind (1 to 3, 4 in 3D).
void rnfloc(FView<double> p, FView<double> g, double x, double y, double z, FView<double> out, int32_t nat);
// Reinforcement directions of a group of material model 43 at a point
// (shape-function offset as for calxyz): out(1) the count, out(2..4) the
// angles and modulus of reinforcement 1, out(5..7) those of reinforcement 2.
void calren(FView<double> coords, FView<double> vprop, FView<int32_t> kprop, FView<double> fn, FView<double> out,
            int32_t offset, int32_t ndim, int32_t nnel);
// The constitutive update of a toolbox group at point ipg: sig0, sig and t2
// updated (with the point's internal variables in the element state vector
// `state`), nonlinear set to 1 when the point's response is non-linear.
// measure: the element's number of points times the Jacobian determinant
// at its first point; kpass and icod as the pass that calls it.
void cmatnl(Tensor &sig0, Tensor &sig, Tensor &t2, const Tensor &deps, const Tensor &eps, FView<double> vcore,
            FView<double> vn, FView<double> vprop, FView<int32_t> kprop, FView<double> state, double measure,
            int32_t ipg, int32_t nnel, int32_t ndim, int32_t kpass, int32_t icod, int32_t imet, int32_t iter,
            int32_t incr, int32_t &nonlinear);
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
// Axial law of the reinforcement phase at one point (angles in radians):
// updates the axial force sr, the plastic strain ep and the state words w5
// and w6 from the strain increment eps, returns the local residual r and
// raises iflag when the point yields, breaks or changes stiffness.
void intrnf(const Tensor &eps, double &sr, double &ep, double &r, double theta, double phi, double e, double e7,
            double nt, double nc, double epr, double epc, int32_t icomp, int32_t &w5, int32_t &w6, int32_t &iflag,
            int32_t ndim);

} // namespace voran
