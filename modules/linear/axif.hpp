// Module AXIF: linear axisymmetric solid (element family 11) under loads that
// vary around the axis.  Each load case's angular function G(theta) is
// developed in a Fourier series; one skyline system is solved per harmonic n
// and parity p (0 for n = 0, 1 symmetric, -1 antisymmetric), the prescribed
// values entering the axisymmetric part (n = 0) only; the harmonic
// solutions go to a sequential file (records n, p, U(1..NEQ)), are written as
// "Fourier" result sets and are recombined on meridian planes.
#pragma once

#include "kernel/array.hpp"

#include <complex>
#include <cstdint>

namespace voran {

// Work arrays of module AXIF (a first set for the decomposition and the
// harmonic solves, a second for the recombination), released when the module
// ends.
namespace axif_m {
inline FArray<double> vkgs, vkgi, vkgd, vfg, vcore, vke, vfe, vdle, vint, vflim, vft, vca, vcb, vtrav, vu, vcont,
    vcoel, vcoel1, vcone;
inline FArray<int32_t> keb, kpb, kloce, kinte, ktrav, tabsp;
inline FArray<float> vsrav;
inline FArray<std::complex<float>> vcrav;
void release_all();
void allocate_first_phase(int32_t nh, int32_t nchar);
void allocate_second_phase();
} // namespace axif_m

void blaxif();
void exaxif();
void excaxi(FView<double> vfg, FView<double> vu, FView<double> vcoel, FView<double> vcoel1, FView<double> angles,
            int32_t irep);
// The nodal and element blocks of every group for the "Fourier" set just
// opened; u is the harmonic solution in equation order, `prescribed` the
// values of its prescribed degrees of freedom.
void sofour(FView<double> u, FView<double> prescribed, FView<double> vcoel1, FView<double> vtrav);
// Records of one plane on the sequential results file (when fadres word 1 is 1).
void soaxif(FView<double> vfg, FView<double> vcoel, FView<double> vtrav, int32_t plane, double angle);

// Pieces of the decomposition and the recombination, on their own.
namespace axif {

// NTETA is a power of two from 2 to 256 and at least 2 NH.
bool nteta_valid(int32_t nteta, int32_t nh);

// Factors on components 1, 2 and 3 of a node for the harmonic part (n, p)
// of a load case with coefficients a = A(n), b = B(n).
void part_factors(int32_t n, int32_t p, double a, double b, double w[3]);

// Coefficients A(0..nh-1), B(0..nh-1) of nteta samples over 2 pi from 0,
// into a(1..nh), b(1..nh); the samples (single precision, in s) are left
// transformed: X0, X(N/2), Re X1, Im X1, ...
void sampled_coefficients(FView<float> s, FView<std::complex<float>> work, int32_t nteta, FView<double> a,
                          FView<double> b, int32_t nh);

// The angle whose cosine multiplies components 1 and 2 of the part (n, p) on
// the plane at alpha degrees (its sine multiplies component 3).
double plane_angle(int32_t n, int32_t p, double alpha);

// Adds the harmonic solution u (equation order) of the part (n, p) to the
// plane displacements v (equation order) at the plane angle alpha (degrees).
void add_displacements(FView<double> v, FView<double> u, FView<int32_t> kneq, int32_t ndlt, int32_t neq, int32_t n,
                       int32_t p, double alpha);

// Adds the element results r of one element (nodes values of nsig
// components each, stride `stride` between nodes) to the plane results e:
// components 1 to 4 by cos, 5 and 6 by sin of the plane angle, further
// components not at all.  n = 0 adds nothing here: the caller adds the
// whole row of the axisymmetric part as it stands.
void add_element_results(FView<double> e, FView<double> r, int32_t nodes, int32_t stride, int32_t n, int32_t p,
                         double alpha);

} // namespace axif

} // namespace voran
