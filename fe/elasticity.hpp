// Elasticity matrices of continuum elements (stress = D strain) and the
// strain transformation between global and material axes.
//
// 2D components xx, yy, xy (engineering shear) and, in axisymmetry, zz (the
// hoop component); D is 3 x 3 for INAT 1 (plane strain) and 3 (plane
// stress), 4 x 4 otherwise.  3D components xx, yy, zz, xy, yz, xz, D 6 x 6.
// All matrices by columns.  Mode 0: the plain D for stress evaluation;
// mode 1: also the material tensor blocks read by rigiso (thickness
// included in plane stress).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Strain transformation from global to material axes: N = 2, 3 x 3 for the
// angle alpha; N = 3, 6 x 6 for the frame m1 = (ca cb, sa cb, sb),
// m2 = (-sa, ca, 0), m3 = (-ca sb, -sa sb, cb).  Another N writes nothing.
void tortho(FView<double> t, double alpha, double beta, int32_t n);
// The transpose of tortho for the same arguments.
void iortho(FView<double> t, double alpha, double beta, int32_t n);
// The 6 x 6 strain transformation to the axes whose direction vectors are
// the rows of the 3 x 3 matrix r (by columns): eps' = T eps.
void strain_transformation(FView<double> t, const double r[3][3]);

// 2D elasticity matrix from IMOD, INAT and the group's real properties.
// d: at least 256 reals (one matrix per point for "MBQF"); blocks: 16 (25 in
// axisymmetry) per matrix; stride: reals between two points' data, 0 for one
// matrix.  `unused` is not read.
void cald1(FView<int32_t> kn, double ep, FView<double> vprop, FView<double> vcore, FView<double> vdn, int32_t inat,
           int32_t imod, int32_t mode, FView<double> d, FView<double> blocks, int32_t &stride, int32_t inel,
           int32_t unused, int32_t npi, std::string_view type, int32_t icod);
// The direction-oriented law of "MBQF" at one point: stiffness E/(1 - nu^2)
// along the direction sum_k dN_k/dxi x_k, E across it, no coupling.
void condf1(FView<double> d, FView<double> vcore, FView<double> vdn, double e, double nu, int32_t inat, int32_t mode,
            double ep, int32_t inel);
// 3D elasticity matrix; d and blocks at least 2200 reals each.
void cald2(FView<int32_t> kn, FView<double> vprop, FView<double> vcore, FView<double> vdn, int32_t imod, int32_t mode,
           FView<double> d, FView<double> blocks, int32_t &stride, int32_t inel, int32_t unused, int32_t npi,
           std::string_view type, int32_t icod);

// Material tensor blocks from a 2D D (3 x 3 with leading dimension ld, 16
// reals; with hoop terms, 4 x 4: 25 reals) and from a 3D D (81 reals).
void blocks_2d(FView<double> d, int32_t ld, bool hoop, FView<double> blocks);
void blocks_3d(FView<double> d, FView<double> blocks);

// CRM correction matrix of module DUVU: one non-zero term D(1,1) = value.
// INAT 2 stops the program at once.
void cali1(double value, int32_t inat, FView<double> d, FView<double> blocks, int32_t &stride, int32_t ndim,
           int32_t npi);
// 1 when the running module integrates multilayer shells non-linearly;
// stops for modules that refuse them (see the source).
void cmnoli(int32_t &flag);

} // namespace voran
