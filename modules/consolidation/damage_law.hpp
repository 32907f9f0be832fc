// Damage law of module DMGE: the source term of the integrity equation of
// one element.  Strains at a point are (exx, eyy, gxy, ett): engineering
// shear gxy = dux/dy + duy/dx, hoop strain ett in axisymmetry (0 otherwise);
// tensor components (xx, yy, xy) carry the tensor shear exy = gxy / 2.
// Energies are in the stress unit of the group's Young's modulus.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

// The element vector of the damage force (NDIM + 1 entries per node, only
// the integrity entries k (NDIM + 1) non-zero):
//   vfe(k) = -DT/2 int N_k ((1 - g) Y+ - Wt - h) dV
// with g = (1 - phi) / (1 - Mt phi), h = c (1 - phi) / phi (0 when c <
// 1e-8), Y+ the positive strain energy of the displacements; dV carries
// 2 pi r in axisymmetry (INAT 2).  kprop: IMOD, INAT; vprop: slot 2 E, 3 nu,
// 8 Wt, 9 Mt, 10 c.  vint: the NPG weights, the shape functions (nn per
// point), the reference derivatives (NDIM per node, point by point).  A
// model other than 1, or a 3D model, stops the run.
void dmgfte(FView<int32_t> kprop, FView<double> vprop, FView<double> weights, FView<double> shape,
            FView<double> derivatives, FView<double> vcore, FView<double> vdle, FView<double> vfe, double dt,
            int32_t nn, int32_t ndle, int32_t npg);

// The first NDIM of every NDIM + 1 element values, node by node.
void dmgtra(FView<double> vdle, FView<double> displacements, int32_t nn);

// Y+(i), the positive strain energy at each of the npg points:
//   Y+ = (2 mu (e+xx^2 + e+yy^2 + 2 e+xy^2 + <ett>+^2) + lambda <tr e>+^2) / 2
// e+ the positive part of the in-plane strain, <x>+ = (|x| + x) / 2;
// lame = (lambda, 2 mu).
void dmgeng(FView<double> vcore, FView<double> displacements, std::array<double, 2> lame, FView<double> shape,
            FView<double> derivatives, FView<double> energies, int32_t nn, int32_t npg, int32_t inat);

// A 2D strain (exx, eyy, gxy) split into positive and negative parts (each
// as exx, eyy, exy), with its principal values and angle (e1, e2, theta)
// and the positive and negative principal values.
struct StrainSplit {
    std::array<double, 3> positive{}, negative{}, principal{};
    std::array<double, 2> positive_principal{}, negative_principal{};
};
StrainSplit cndivo(const std::array<double, 3> &strain);

// Principal values e1 >= e2 and the angle of e1 from the x axis of (exx,
// eyy, gxy); theta = 0 when the two differ by less than 1% of |e1|.
std::array<double, 3> dgengd(const std::array<double, 3> &strain);

// The x-y tensor components of principal values (p1, p2) at angle theta.
std::array<double, 3> retg(const std::array<double, 2> &p, double theta);

// At one point: phi = sum N_k phi_k (phi_k value NDIM + 1 of node k), g and h
// of dmgfte.
struct DamageMeasure {
    double phi = 0.0, g = 0.0, h = 0.0;
};
DamageMeasure dmgmod(FView<double> vdle, FView<double> n, double mt, double c, int32_t nn);

} // namespace voran
