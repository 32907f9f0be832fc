// Element computations of the solid families 1 (2D) and 2 (3D) that the
// element routines elem01 and elem02 call, and that other families reuse on
// the same shapes.
//
// 2D vectors per node or point: xx, yy, xy, zz (axisymmetry: rr, zz, rz,
// tt); 3D: xx, yy, zz, xy, yz, xz.  Strains at the nodes carry the tensor
// shear (half the engineering shear), strains at the points the engineering
// shear.  Element matrices are full NDLE x NDLE by columns in component
// order (all x DOFs, then y, then z) before packing.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Parts of an element's integration block vint (1-based positions): the
// weights, the shape functions, the reference derivatives, the mapping
// derivatives of an infinite element, the derivative products and the
// shape-function products.
struct VintParts {
    FView<double> w, vn, vdn, vdm, vdd, vnn;
};
VintParts vint_parts(FView<double> vint, int32_t ndim, int32_t nnel, int32_t npg, bool infinite);

// --- Penalty tensor of module LIMI (codes 23 and 63), defined with the
// module in modules/large_strain/limi_elements.cpp: the tensor C(i, a, j, b)
// of 16 (2D) or 81 (3D) reals, one for every point (stride 0).
void caldv1(int32_t &stride, FView<double> tensor);
void caldv2(int32_t &stride, FView<double> tensor);

// --- Local frames (solid_element.cpp) ------------------------------------
// Refuses (refuse_group_value, status 1001) the first active solid group
// (families 1 and 2) of which an element holds a node with a local frame:
// for the modules whose solid element routines do no frame turn (MCCB,
// GTEP).  The value named is that node.
void refuse_framed_solid_groups(std::string_view routine);

// --- 2D (solids_2d.cpp) ---------------------------------------------------
void defo1a(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vn,
            FView<double> vdn, int32_t nnel, std::string_view type);
void defo1p(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vn,
            FView<double> vdn, int32_t nnel, std::string_view type);
void cont1p(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> vdle,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t nnel, std::string_view type);
void rgm01(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> kn, FView<double> vprop, FView<double> vpree,
           FView<double> vcore, FView<double> vke, FView<double> vint, double a, double b, FView<double> vnoli,
           FView<double> vcone, const Asse &asse_rec, int32_t nnel, int32_t npg, int32_t nfr, FView<int32_t> krep,
           FView<double> vrep, int32_t icod, std::string_view type);
// Internal forces of the stresses at the points, int B^T sigma (turned to
// the nodes' local frames).
void calfint0102(FView<int32_t> kprop, FView<double> vpree, FView<double> vcore, FView<double> vint,
                 FView<double> vcone, FView<double> vfe, int32_t ndim, int32_t nnel, int32_t ndle, int32_t npg,
                 int32_t nfr, FView<int32_t> krep, FView<double> vrep);
// The stiffness dispatcher of the concrete-in-fire law (option code 221,
// fire_solids.cpp): plane strain, axisymmetry (ndim 2, INAT 1 or 2) or 3D;
// other 2D problem kinds get nothing.
void rig12x(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
            FView<double> vprop, FView<double> vint, int32_t ndim, int32_t nnel, int32_t ndle, int32_t npg);
void contq9(FView<double> vpts, FView<double> out1, FView<double> out2, FView<int32_t> kn, int32_t n);

// --- 3D (solids_3d.cpp) ---------------------------------------------------
void rgm02(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> kn, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, double a, double b, FView<double> vnoli, FView<double> vcone,
           int32_t nnel, int32_t npg, int32_t nfr, FView<int32_t> krep, FView<double> vrep, int32_t ndle,
           int32_t icod, std::string_view type);
void sigin2(FView<int32_t> kn, FView<double> sig, FView<int32_t> kprop, FView<double> vn, FView<double> vdn,
            int32_t nnel, std::string_view type);
void defo2(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vn,
           FView<double> vdn, int32_t nnel, std::string_view type);
void defo2i(FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vdn, int32_t nnel,
            int32_t npg);

// --- Non-linear material matrices (solids_nonlinear.cpp) -------------------
// Mode 0: plain matrices (3 x 3, 4 x 4 or 6 x 6 by point) in d; mode 1: the
// expanded material blocks that rigiso takes in blocks.  stride 0: one
// matrix for every point.
// start: the element's state as its increment started (increment_start_state),
// from which a plastic point of procedure 0 takes the tangent of its step.
void caldp1(FView<int32_t> kn, FView<double> vpree, FView<double> vprop, FView<double> vcore, FView<double> vn,
            FView<double> vdn, FView<int32_t> kprop, FView<double> vnoli, FView<double> vcone, int32_t mode,
            FView<double> d, FView<double> blocks, int32_t &stride, int32_t nnel, int32_t ndle, int32_t npg,
            std::string_view type, int32_t icod, FView<double> start = FView<double>());
void caldp2(FView<int32_t> kn, FView<double> vprop, FView<double> vcore, FView<double> vn, FView<double> vdn,
            FView<int32_t> kprop, FView<double> vnoli, FView<double> vcone, int32_t mode, FView<double> d,
            FView<double> blocks, int32_t &stride, int32_t nnel, int32_t ndle, int32_t npg, std::string_view type,
            int32_t icod, FView<double> start = FView<double>());
// Under DUVU's tangent method the state element ie started its increment
// from, when its points integrate again from it; empty otherwise.
FView<double> increment_start_state(int32_t ie);
// The 2D tangent of point i of the classical non-linear laws (law number
// kprop word 1, problem kind word 2) from its stress and plastic-strain
// tensors and its four stored values: 3 x 3 by columns over (xx, yy, xy)
// at d from 9 (i - 1) + 1, or 4 x 4 over (xx, yy, xy, zz) from 16 (i - 1) +
// 1 when the problem kind is 2 (axisymmetry).  For model 43 under option
// 21, ren (the point's inclusion directions from calren) adds the stiffness
// of the families at neither of their limits.
void matrep(int32_t i, const Tensor &sig, const Tensor &epsp, double q1, double q2, FView<double> vprop,
            FView<double> d, FView<int32_t> kprop, double q3, double q4, int32_t icod,
            FView<double> ren = FView<double>());

// --- Result tables (solids_print.cpp) --------------------------------------
// The plasticity indicator of every node of group g's elements: 1 when the
// state value of the node's slot (2 cont word 1 + j for slot j of the
// element's nval state values, paged in w) is not 0, kept at 1 once set;
// all 0 without state vectors (nval 0).  kplas: NNT entries.  More than
// 3000 state values stop (message 801 naming `routine`).
void plastic_indicators(FView<double> w, int32_t nval, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
                        const FArray<int32_t> &kpgre, FView<int32_t> kplas, int32_t g, std::string_view routine);
// 3D nodal stresses of group g with each node's plasticity indicator (the
// counterpart of implas): ncomp values per node in vnod, the flagged nodes
// printed; w the page buffer of the state vectors of nval values.
void impla2(FView<double> vnod, FView<double> w, int32_t nval, FView<int32_t> flags, const FArray<int32_t> &knte,
            const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre, FView<int32_t> kplas, int32_t g,
            int32_t ncomp);

// Refusal of the options that infinite elements (MBI, MTI) do not provide:
// message 410 with ICOD.
void notinf(int32_t icod, std::string_view type);

} // namespace voran
