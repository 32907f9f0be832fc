// Element computations of family 3, the plane beams (prefix PB), 2 or 3
// nodes, (U, V, rotation) per node in global axes; a 3-node element lists
// its ends first and its middle node third.  The rotation is counter-
// clockwise; with v the local transverse displacement, the shear strain is
// dv/dx - rotation and the bending moment M = E I d(rotation)/dx.
//
// Group values: VPE the group's reals from slot 1 (density, E, Poisson's
// ratio, then the model's extra values), VPG those from slot NCM + 1 (A the
// section, Ar the reduced section, I the moment of inertia, e the offset of
// the centroid from the line of the nodes).  VCORE holds x, y per node.
//
// Element result vector (9 values): N, T, M at node 1, at node 2 and at
// the middle of the element, N positive in tension, T = -dM/dx.
// Matrices are full, 3 INEL square, by columns, unless said otherwise.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Geometry of the chord from node 1 to node 2 and the group's constants.
struct PlaneBeam {
    double l = 0.0, l2 = 0.0; // length and its square
    double c = 0.0, s = 0.0;  // direction cosines of the chord
    double e = 0.0, nu = 0.0; // Young's modulus, Poisson's ratio
    double inertia = 0.0;     // I
    double area = 0.0;        // A
    double ar = 0.0;          // Ar
    double ecc = 0.0;         // e
    double g = 0.0;           // shear modulus E / (2 (1 + nu))
};
PlaneBeam parpp(FView<double> vcore, FView<double> vpg, FView<double> vpe);
// Shear parameter phi = 12 E I / (G Ar L^2); 0 without a reduced section when
// `zero_without_ar`.
double shear_parameter(const PlaneBeam &b, bool zero_without_ar);

// Stiffness: rigppg selects the formulation by the node count and IMOD,
// rigpp2 and rigpp3 by IMOD for 2 and 3 nodes.
void rigppg(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t inel, int32_t imod);
void rigpp2(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
void rigpp3(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
// Classical Timoshenko beam, closed form, upper triangle only (IMOD 1, 2, 4).
void rigpp_old(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// The same matrix assembled from the patterns (IMOD 11).
void rigpp_2n_orig(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// Euler-Bernoulli beam (IMOD 12).
void rigpp_2n_batoz(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// Linear interpolation of v and the rotation (IMOD 13 to 16).
void rigpp_2n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
// Exact 3-node Timoshenko element (IMOD 11).
void rigpp_3n_orig(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// 3-node Euler-Bernoulli element, quintic (IMOD 12).
void rigpp_3n_batoz(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k);
// Quadratic interpolation, shear matrix by IMOD (15 to 18).
void rigpp_3n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod);
// Two 2-node elements of model IMOD - 100 joined at the middle node.
void rigpp_3n_combi(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t ndim,
                    int32_t imod);

// a K + b M (a, b from record comat) into k, which holds 2 NDLE^2 values
// (the mass is built in its second half), turned to the nodes' local frames
// and packed.
void rgm03(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod, int32_t inel,
           int32_t ndle, int32_t nrep, FView<int32_t> krep, FView<double> vrep);

// Consistent mass (a 3-node element is two halves); calmas := RO A L.
void maspp(double ro, FView<double> vpg, FView<double> vpe, FView<double> vcore, FView<double> m, int32_t inel);
// Self weight of the body force (gx, gy) per unit volume, 3 INEL values.
void poippg(FView<double> f, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body,
            int32_t inel);
void poipp2(FView<double> f, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body);
// Geometric stiffness of the axial force of U (ksigpp) or of the given
// force (ksigpp2), added to the full 6 x 6 matrix k.
void ksigpp(FView<double> k, FView<double> vcore, FView<double> u, FView<double> vpe, FView<double> vpg);
void ksigpp2(FView<double> k, FView<double> vcore, double n, FView<double> vpe, FView<double> vpg);

// Internal forces into the result vector s, chosen by INEL and IMOD
// (nothing for ICOD 721).
void conppg(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
            int32_t inel, int32_t imod, int32_t icod);
// Classical beam (IMOD 1, 2, 4); the middle values are left 0 while the
// load case carries plane-beam load records (sigz word 2).
void conpp(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s);
void conpp_2n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod);
void conpp_3n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod);
void conpp_3n_combi(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
                    int32_t imod);

} // namespace voran
