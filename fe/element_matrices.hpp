// Element matrices of continuum elements: stiffness from the material tensor
// blocks, consistent and lumped mass, conductivity-type matrices and the
// geometric (initial-stress) stiffness.
//
// Element matrices are full NDLE x NDLE arrays by columns in component-major
// order: row (i - 1) INEL + m is component i of node m.  The routines that
// build a displacement matrix rewrite the node-major equation-number table
// kloce into the same order, once per element computation.
//
// Integration-point work block areas (passed separately): 1 weights, 2 shape
// functions, 3 reference derivatives (NDIM per node, node by node, point by
// point), 3b mapping derivatives of infinite elements, 4 derivative products
// (pair (n, m), m <= n, at NDIM^2 (n (n - 1) / 2 + m - 1), entry
// (x - 1) NDIM + y = sum_p w dN_n/dxi_x dN_m/dxi_y), 5 shape-function products.
//
// Material tensor blocks: per point NDIM^2 blocks of NDIM x NDIM reals, block
// (i, j) at ((i - 1) NDIM + (j - 1)) NDIM^2, C(i,a,j,b) at (b - 1) NDIM + a;
// the blocks of point p start (p - 1) S further (S the material stride, 0 for
// one tensor at every point).
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Working limits of the fixed local storage.
inline constexpr int32_t kMaxElementNodes = 27;
inline constexpr int32_t kMaxElementDofs = 81;

// Stiffness of a plane or 3D element: K(i,m; j,n) = int dN_m/dX_a C(i,a,j,b)
// dN_n/dX_b dV.  idist 0 with stride 0 uses the derivative products (one
// Jacobian); otherwise point by point.  asse word 1: 0 upper triangle, 1 full.
// kloce is made component-major unless rgdt word 1 is 24, 41 or 624.
void rigiso(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vdn,
            FView<double> vdd, FView<double> tensor, int32_t idist, int32_t ndle, int32_t ndim, int32_t stride,
            int32_t inel, int32_t npi, const Asse &asse_rec, const Rgdt &rgdt_rec);
// Stiffness of an infinite element: Jacobian from the mapping derivatives
// vdm, field derivatives vdn; always point by point, upper triangle only.
// vdd and idist are not read.
void rigisi(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vdn,
            FView<double> vdm, FView<double> vdd, FView<double> tensor, int32_t idist, int32_t ndle, int32_t ndim,
            int32_t stride, int32_t inel, int32_t npi, const Rgdt &rgdt_rec);

// The local-table overflow stop (message 801) when INEL > 27 or
// NDIM x INEL > 81.
void element_limits(std::string_view routine, int32_t ndim, int32_t inel);
// Rewrites the first ncomp x inel entries of kloce from node-major to
// component-major order and sets entries ncomp inel + 1 .. ndle to 0.
void kloce_component_major(FView<int32_t> kloce, int32_t ncomp, int32_t inel, int32_t ndle);

// Consistent mass int rho N^T N dV repeated on the ncomp diagonal blocks (the
// capacity matrix for ncomp 1), lumped when record condsm is not 0; leaves
// the element mass (sum of one node block) in record calmas.  iaxi 1 adds
// 2 pi r.  The dimension given to jac is codl word 1.
void masiso(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> vnn, FView<double> rho, int32_t idist, int32_t ndle, int32_t ncomp,
            int32_t stride, int32_t iaxi, int32_t inel, int32_t npi);
// The same for the dimension ndim, the element mass into `mass`: no record
// written, the lumping flag of condsm read.
void masiso_in(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
               FView<double> vdn, FView<double> vnn, FView<double> rho, int32_t idist, int32_t ndle, int32_t ncomp,
               int32_t stride, int32_t iaxi, int32_t inel, int32_t npi, int32_t ndim, double &mass);

// int (grad N)^T k grad N dV of a one-dof-per-node element (k NDIM x NDIM per
// point by columns at stride S); both triangles of the INEL x INEL part.
void kiso(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vdn, FView<double> vdd,
          FView<double> cond, int32_t idist, int32_t inel, int32_t ndle, int32_t npi, int32_t ndim, int32_t stride);
// Axisymmetric form (NDIM 2, factor 2 pi r, always point by point).
void kaxi(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
          FView<double> vdd, FView<double> cond, int32_t idist, int32_t inel, int32_t ndle, int32_t npi,
          int32_t stride);
// Infinite elements: Jacobian from the mapping derivatives vdm.
void kisoi(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vdn, FView<double> vdm,
           FView<double> vdd, FView<double> cond, int32_t ndle, int32_t ndim, int32_t stride, int32_t inel,
           int32_t npi);

// Convection matrix of the nodal velocities (NDIM per node, node by node):
// K(i, j) = - int (v . grad N_i) N_j dV over the NNEL x NNEL block of the
// cleared NDLE x NDLE matrix; kcvaxi weights dV by 2 pi r (NDIM 2).
void kcviso(FView<double> vke, FView<double> velocity, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim);
void kcvaxi(FView<double> vke, FView<double> velocity, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim);
// Tangent term of a conductivity that depends on the unknown: K(i, j) =
// int (grad N_i . D grad u) N_j dV, D the derivative tensor of point p at
// (p - 1) ldk (ldk 0: one tensor), u the nodal field; ktaxi in axisymmetry.
void ktiso(FView<double> vke, FView<double> field, FView<double> vcore, FView<double> w, FView<double> vn,
           FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim,
           int32_t ldk);
void ktaxi(FView<double> vke, FView<double> field, FView<double> vcore, FView<double> w, FView<double> vn,
           FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ldk);

// The node block of the geometric stiffness, hn (inel x inel, added to):
// int dN_I/dX_a G(a,b) dN_J/dX_b dV with G = sign sigma at the points (ng
// entries of the stress matrix from ncs stored components per point),
// dV scaled by factor (a thickness) and by 2 pi r in axisymmetry, where hh
// (inel x inel, added to) gets the hoop term int N_I N_J sign sigma_hh / r^2.
void geometric_node_blocks(FView<double> hn, FView<double> hh, FView<double> vcore, FView<double> w,
                           FView<double> vn, FView<double> vdn, FView<double> sig, int32_t ndim, int32_t ng,
                           int32_t ncs, int32_t inel, int32_t npi, double sign, double factor, bool axisymmetric);
// Geometric stiffness from the stresses at the points (ncs per point, plane
// xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz); G = -sigma.  Upper triangle of
// each diagonal block; kloce made component-major.
void ksigma(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> sig, int32_t ndle, int32_t ndim, int32_t ng, int32_t ncs, int32_t inel,
            int32_t npi);
// Axisymmetric elements have no geometric stiffness: message 605.
[[noreturn]] void ksigax(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w,
                         FView<double> vn, FView<double> vdn, FView<double> sig, int32_t ndle, int32_t n1, int32_t n2,
                         int32_t inel, int32_t npi);

// Consolidation blocks.  ricomp: S (lds x lds, cleared) = int c N N^T with
// c = P(b)^2 P(b+1) P(b+2), b = 1 + (p - 1) stride (2 pi r when iaxi is 1).
void ricomp(FView<double> s, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> vnn, FView<double> pc, int32_t idist, int32_t inel, int32_t lds, int32_t npi, int32_t ndim,
            int32_t stride, int32_t iaxi);
// ricoup: C (ld ldc, INEL rows, ncols cleared) = int coef N_h dN_i/dx_k
// (hoop term in axisymmetry); ihydro 1 also writes into f (NDIM + 1 per
// node) the forces of a pore pressure equal to minus the elevation.
void ricoup(FView<double> c, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> unused6, FView<double> unused7, double coef, FView<double> unused9, int32_t inel,
            int32_t ldc, int32_t npi, int32_t ndim, int32_t unused14, int32_t iaxi, int32_t ncols, FView<double> f,
            int32_t ihydro);
// rigndr: K = A^T A (INEL x INEL), A (nm x INEL work) +1 at the two corners
// and -2 at each mid-side node; a zero coefficient gives K = 0.
void rigndr(std::string_view type, double coef, FView<double> k, FView<double> a, int32_t inel, int32_t nm);

// Mass of the whole structure: the sum of the element masses that the
// family routines leave in record calmas under ICOD 3 (4 when codl word 3 is
// 1); with MEXE < 0 one listing line per element.  `routine` replaces libele
// (tests).
void masse(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
           FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
           FArray<int32_t> &kneq, FView<int32_t> kinte, const Fint &fint_rec, FView<int32_t> kloce,
           FView<double> vcore, FView<double> vke, FView<double> vint, double &total,
           ElementRoutine routine = nullptr);

} // namespace voran
