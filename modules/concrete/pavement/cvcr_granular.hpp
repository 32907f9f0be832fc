// The non-linear elastic law of the granular layers of CVCR (material model
// 83): the anisotropic Boyce form and, with Gamma = 1000, an isotropic law
// whose Young's modulus grows with the mean pressure.
//
// Inside the law a point's stress or strain is held in the order xx, yy, zz,
// xy (2D) or xx, yy, zz, xy, yz, xz (3D) with tensor shear strains; the
// vertical direction is y in 2D and z in 3D.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The parameters of a granular group: real properties 4 to 9 (Ka, Ga, Pa,
// Pc, n, Gamma) and beta = (1 - n) Ka / (6 Ga).  With Gamma = 1000, Ka is
// the Young's modulus at the pressure Pa and Ga the Poisson's ratio.
struct GranularLaw {
    double ka = 0.0, ga = 0.0, pa = 0.0, pc = 0.0, n = 0.0, gamma = 0.0, beta = 0.0;
    int32_t ndim = 2;
};

// Stress s from strain e (Boyce form, Gamma != 1000) and strain e from
// stress s (its inverse); sigtet and tetini are the isotropic variant.
// Arrays in the law order, 4 (2D) or 6 (3D) values.  Inadmissible states
// are CVCR stops.
void sigboy(const GranularLaw &law, const double *e, double *s);
void boyini(const GranularLaw &law, const double *s, double *e);
void sigtet(const GranularLaw &law, const double *e, double *s);
void tetini(const GranularLaw &law, const double *s, double *e);

// One line of nlign elements from `first` of a granular group (real
// properties at `offset`): at iter 0 Pc leaves the initial stresses; at
// iter 1 the initial strain (the law inverted on the initial stress) takes
// the place of the initial stress in the first half of vcoini; at every
// iter >= 1 the stress of the total strain, Pc added back, goes to vcoel.
// Stored order of the point arrays as in cvcr_laws.hpp.
void enlboy(FView<double> vcoel, FView<double> vcoini, const FArray<double> &vprop, FView<double> vdef,
            int32_t nlign, double &dsmax, double &smax, int32_t first, int64_t offset, int32_t iter);

// The granular groups' data checks of the module start: Boyce groups
// (Gamma != 1000) whose Ka and Ga have opposite signs are refused (the
// law would take the root of a negative number).
void check_granular_groups(const FArray<int32_t> &kprop, const FArray<double> &vprop);

} // namespace voran
