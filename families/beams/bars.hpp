// Element computations of the bars: family 7 (prefix BB, in the plane, u and
// v per node) and family 8 (prefix BT, in space, u, v and w per node), of 2
// or 3 nodes: the two ends, then the middle node.  A bar carries only a
// normal force N, positive in tension.
//
// Group values: VPE the group's reals from slot 1 (1 the density, 2 Young's
// modulus E, then the law's limits), VPG those from slot NCM + 1 (1 the
// section S); KPROP(1) the law IMOD.  VCORE holds NDIM (record codl)
// coordinates per node; a bar works in its family's dimension DIM (2 or 3),
// a coordinate the model does not have counting as 0.  L is the distance
// from node 1 to node 2 and t the unit vector from node 1 to node 2.
//
// Element arrays: the stress array VPTS holds N at node 1, at node 2 and at
// the middle; the state array VLONG of the non-linear modules 9 values: the
// last corrected forces V (1-3), the accumulated plastic strains (4-6) and
// the state flags (7-9) of the three points.  Matrices are full, NDLE
// square, by columns, both triangles filled; element values go node after
// node, DIM per node.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran {

using BarVector = std::array<double, 3>;

// The chord from node 1 to node 2 in DIM dimensions: d, L and t (t is left
// 0 when L is 0).
struct BarChord {
    BarVector d{}, t{};
    double l = 0.0;
};
BarChord bar_chord(FView<double> vcore, int32_t dim);
// true when the map of a 3-node bar from its reference segment folds: the
// tangent dx/dxi at an end does not point the way it does at the middle
// (it is linear in xi, so then it vanishes somewhere between).
bool bar_folds(FView<double> vcore, int32_t dim);

// The integration block of a bar (21 reals): the weights at 1-3 (W), the
// shape functions at 4-12 (VN) and their derivatives in xi at 13-21 (VDN),
// n values per point.  int7: NNEL Gauss points, n = NNEL; int8b3: 3 points
// and the 3-node functions, n = 3.  Module GDEF reads the block of a
// family-7 bar back for its follower pressure, at the same slots.
inline constexpr int64_t kBarWeights = 1, kBarShapes = 4, kBarDerivatives = 13;
void int7(FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t &npi);
void int8b3(FView<double> w, FView<double> vn, FView<double> vdn, int32_t &npi);
// Shape functions at xi in [-1, 1]: 2 nodes (1 - xi)/2, (1 + xi)/2; 3 nodes
// xi (xi - 1)/2, xi (xi + 1)/2, 1 - xi^2.
void inter7(double xi, FView<double> n, FView<double> dn, int32_t nnel);
void inter8(double xi, FView<double> n, FView<double> dn);
// Strain row of a 3-node bar at a point of derivatives DN: B(a, i) =
// DN(a) x_xi,i / J2 with x_xi = sum DN(a) x_a and J2 = |x_xi|^2.
void calb07(FView<double> vcore, FView<double> dn, FView<double> b, double &j2);
void calb08(FView<double> vcore, FView<double> dn, FView<double> b, double &j2);

// Stiffness, NPI := NNEL.  A 2-node bar and a straight 3-node one (middle
// node within 1e-5 L of the midpoint) in closed form, k = E S / L^3 reduced
// by the tangent rule under IMET 2; a curved 3-node bar integrated over the
// 3 points of the block, E S J w B^T B.
void rigbb(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> w, FView<double> vdn,
           FView<double> k, int32_t ndle, FView<double> vpts, FView<double> vlong, FView<int32_t> kprop, int32_t nnel,
           int32_t &npi, int32_t icod);
void rigbt(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> w, FView<double> vdn,
           FView<double> k, int32_t ndle, FView<double> vpts, FView<double> vlong, FView<int32_t> kprop, int32_t nnel,
           int32_t &npi, int32_t icod);
// Normal forces of the values U into VPTS(1..3): closed forms from the axial
// displacements t . U_i (k2 = E S / L, tangent rule under IMET 2), or E S B U
// at xi = -1, 1, 0 for a curved 3-node bar.
void conbb(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> vpts,
           FView<double> vlong, FView<int32_t> kprop, int32_t nnel, int32_t icod);
void conbt(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> vpts,
           FView<double> vlong, FView<int32_t> kprop, int32_t nnel, int32_t icod);
// Consistent axial mass of m = RO S L (left in record calmas): 2 nodes
// (m / 6) [2, 1; 1, 2], 3 nodes (m / 30) [4, -1, 2; -1, 4, 2; 2, 2, 16],
// each coefficient times t t^T.
void mass07(double ro, FView<double> vpg, FView<double> vcore, FView<double> m, int32_t ndle);
void mass08(double ro, FView<double> vpg, FView<double> vcore, FView<double> m, int32_t ndle);
// Self weight of the body force BODY per unit volume: (S L / 2)(BODY . t) t
// at each end, nothing at the middle node; F has NDLE values.
void poi7(FView<double> f, FView<double> vpg, FView<double> vcore, FView<double> body, int32_t ndle);
void poi8(FView<double> f, FView<double> vpg, FView<double> vcore, FView<double> body, int32_t ndle);
// Follower-force stiffness of a family-7 law-2 bar: f = q1 (VPE(2)) when
// record flam07 is 1, q2 (VPE(3)) when 2, else 0; over the NPI points of the
// block, F_ab = f w (N_a dN_b - dN_a N_b) / 2 goes to K(u_a, v_b) and its
// opposite to K(v_a, u_b).
void rigprs(FView<double> vpe, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> k, int32_t nnel,
            int32_t ndle, int32_t npi);

// Nodal forces of the normal forces VPTS into F, by the first 3 characters
// of TYPE: "BB2"/"BT2" -N2 t and N2 t; "BB3"/"BT3" t (-5 N1 - N2)/6,
// t (N1 + 5 N2)/6 and (2/3) t (N1 - N2); any other type leaves F alone.
void calfint0708(FView<double> vcore, FView<double> f, FView<double> vpts, int32_t ndim,
                 std::string_view type);
// Residual of the non-linear modules: corrects the trial forces VPTS point
// by point by the law (cplabx) and returns in F the nodal forces of the
// corrected forces (IMET 2) or of the excess forces (IMET 1, 3, 12, 13).
void rsbxx(FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> f, const BarVector &prestress,
           FView<double> vpts, FView<double> vlong, FView<int32_t> kprop, int32_t nnel, std::string_view type);
// Correction of point i by the law: VPTS(i) and the state updated, EXCESS(i)
// := trial force - corrected force.
void cplabx(FView<double> vpg, FView<double> vpe, FView<double> vpts, FView<double> vlong, BarVector &excess,
            const BarVector &prestress, FView<int32_t> kprop, int32_t i);
// Tangent rule (IMET 2): at the first iteration laws 4, 7 and 14 clear the
// flags and keep the caller's K and K2; otherwise K := E S / L^3 and K2 :=
// E S / L (L in DIM dimensions), reduced by 0.01 (laws 4 to 7) or 0.1
// (law 14) at the last point of a yielded or broken bar.
void dtangt(FView<double> vcore, FView<double> vpe, FView<double> vpg, FView<int32_t> kprop, FView<double> vlong,
            FView<double> vpts, double &k, double &k2, int32_t nnel, int32_t icod, int32_t dim);

} // namespace voran
