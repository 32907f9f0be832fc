// Element computations of family 4, the 3D beams (prefix PT), 2 or 3 nodes,
// (U, V, W, rotations about X, Y, Z) per node in global axes; a 3-node
// element lists its ends first and its middle node third.
//
// Local axes: x from node 1 to node 2; y the group's reference vector less
// its component along x, normalised; z = x cross y.  Local measures of a
// node are the projections of its displacement and of its rotation vector
// on x, y, z.  In the plane of axis 2 the displacement v along y pairs with
// the rotation r3 about z (I3, Ar2), in the plane of axis 3 the displacement
// w along z with -r2 (I2, Ar3): without shear strain r3 = dv/dx, -r2 = dw/dx.
//
// Group values: VPE the group's reals from slot 1 (density, E, Poisson's
// ratio), VPG those from slot NCM + 1: A, Ar2, Ar3, J, I2, I3, yg, zg (the
// axis of the centres of gravity in local axes 2, 3), yt, zt (the axis of
// the torsion centres), then the reference vector.  VCORE holds x, y, z per
// node.
//
// Element result vector (18 values): N, T2, T3, M1, M2, M3 at node 1, at
// node 2 and at the middle; N positive in tension, M2 = E I2 dr2/dx,
// M3 = E I3 dr3/dx, T2 = -dM3/dx, T3 = dM2/dx, M1 the torque.
// Matrices are full, 6 INEL square, by columns.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

using Vec3 = std::array<double, 3>;

// Geometry of the chord from node 1 to node 2 and the group's constants.
struct SpaceBeam {
    double l = 0.0, l2 = 0.0; // length and its square
    Vec3 x{};                 // unit vector from node 1 to node 2
    Vec3 v{};                 // reference vector as stored (VPG 11 to 13)
    double e = 0.0, nu = 0.0; // Young's modulus, Poisson's ratio
    double area = 0.0, ar2 = 0.0, ar3 = 0.0, j = 0.0, i2 = 0.0, i3 = 0.0;
    double yg = 0.0, zg = 0.0, yt = 0.0, zt = 0.0;
    double g = 0.0; // shear modulus E / (2 (1 + nu))
};
SpaceBeam parpt(FView<double> vcore, FView<double> vpg, FView<double> vpe);

// y := v less its component along x, normalised, and z = x cross y for the
// unit axis x; false (v holding the projected vector) when that is shorter
// than 1e-5, a reference vector along the beam.
bool orthonormalise(const Vec3 &x, Vec3 &v, Vec3 &z);

// Axis y (v in: the reference vector, out: the unit axis) and z = x cross y
// for the unit axis x.  A reference vector along the beam stops the run.
void calax3(const Vec3 &x, Vec3 &v, Vec3 &z);

struct BeamAxes {
    Vec3 x, y, z;
};
// The element's local axes through calax3.
BeamAxes local_axes(const SpaceBeam &b);
// The same; a reference vector along the beam stops the run with the given
// vector and the coordinates of the end nodes in the message.
BeamAxes local_axes(const SpaceBeam &b, FView<double> vcore);

// A plane of bending: the displacement along `along` paired with the
// rotation about `about` (their derivative without shear strain), the
// inertia, the reduced section (and its name) and the centroid offset of
// that plane.
struct BendingPlane {
    Vec3 along, about;
    double inertia, ar;
    const char *ar_name;
    double offset;
};
// The plane of axis 2 (v along y, r3 about z, I3, Ar2, yg) and that of
// axis 3 (w along z, -r2, I2, Ar3, zg).
std::array<BendingPlane, 2> bending_planes(const SpaceBeam &b, const BeamAxes &axes);

// Shear parameter phi = 12 E I / (G Ar L^2) of a plane; 0 when its reduced
// section is not above `least`.
double shear_parameter(const SpaceBeam &b, const BendingPlane &p, double least);
// The same for the factors of IMOD 14, which divide by it: a reduced
// section not above 0 stops the run.
double model14_shear_parameter(const SpaceBeam &b, const BendingPlane &p);

// K (n x n) := T^T K T, T = diag(R, ..., R, 1, ...) with R the rows x, y, z
// on the n / 3 leading triples: a matrix in local components turned to
// global axes (the degrees of freedom past the triples left as they are).
void turn_to_global(FView<double> k, int32_t n, const BeamAxes &axes);
// Components along x, y, z of the global vector of `first`, `first` + 1,
// `first` + 2 of a.
Vec3 local_components(FView<double> a, int64_t first, const BeamAxes &axes);

// Consistent mass (a 3-node element is two halves, node 1 to node 3 and
// node 3 to node 2); calmas := RO A L of the chord.
void maspt(double ro, FView<double> vpg, FView<double> vcore, FView<double> m, int32_t inel);
// Self weight of the body force (3 values per unit volume), 6 INEL values.
void poi4(FView<double> f, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body,
          int32_t inel);
// Geometric stiffness (12 x 12, overwritten) of the axial force of U
// (ksigpt) or of the given force n (ksigpt2).
void ksigpt(FView<double> k, FView<double> vcore, FView<double> u, FView<double> vpe, FView<double> vpg);
void ksigpt2(FView<double> k, FView<double> vcore, double n, FView<double> vpe, FView<double> vpg);

// Stiffness: rigptg selects the formulation by the node count and IMOD,
// rigpt2 and rigpt3 by IMOD for 2 and 3 nodes.
void rigptg(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t inel, int32_t imod);
void rigpt2(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
void rigpt3(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
// Classical Timoshenko beam with eccentric centroid and torsion centre, in
// closed form (IMOD 1, 2, 11).
void rigpt(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// Euler-Bernoulli beam (IMOD 12).
void rigpt_2n_batoz(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// Linear interpolation of the displacements and rotations (IMOD 13 to 16).
void rigpt_2n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
// Exact 3-node Timoshenko element (IMOD 11).
void rigpt_3n_orig(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// Quadratic interpolation, shear pattern by IMOD (15 to 18).
void rigpt_3n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
// Two 2-node elements of model IMOD - 100 joined at the middle node; ndim
// := 3.
void rigpt_3n_combi(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t &ndim,
                    int32_t imod);

// a K + b M (a, b from record comat) into k, which holds 2 (6 INEL)^2
// values (the mass is built in its second half), turned to the nodes'
// local frames and packed.
void rgm04(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod, int32_t inel,
           int32_t nrep, FView<int32_t> krep, FView<double> vrep);

// Internal forces into the result vector s, chosen by INEL and IMOD
// (nothing for ICOD 721, nor for ICOD 72 with IMOD 5).
void conptg(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
            int32_t inel, int32_t imod, int32_t icod);
// Classical beam (IMOD 1, 2); u is left in local components, with the
// transverse displacements of the torsion-centre axis in place of uy, uz.
void conpt(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s);
void conpt_2n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod);
void conpt_3n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod);
void conpt_3n_combi(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
                    int32_t imod);

} // namespace voran
