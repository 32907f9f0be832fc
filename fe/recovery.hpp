// Recovery of element results: strains and stresses at integration points
// and at nodes, extrapolation of point values to the nodes (with the
// least-squares kernel of the prism fit), gradients and fluxes of scalar
// nodal fields, infinite-element recovery, and the post-processing of a
// module's element table.
//
// Components: 2D xx, yy, xy, zz (zz the hoop component in axisymmetry, x the
// radius); 3D xx, yy, zz, xy, yz, xz; engineering shears.  Elasticity
// matrices per evaluation point at word 1 + (i - 1) s (s the material
// stride, 0 for one matrix), by columns.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// ---- Stresses at integration points (rule of record nolint word 1). ----
// mode 0 strains, other stresses; npi is set from the rule.  contga and
// contg2 overwrite the first 2 INEL (3 INEL) words of vdn.
void contga(FView<int32_t> kn, FView<double> vcore, FView<double> vpts, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t mode, int32_t inel,
            int32_t &npi, std::string_view type);
void contrg(FView<int32_t> kn, FView<double> vcore, FView<double> vpts, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t mode, int32_t inel,
            int32_t &npi, std::string_view type);
void contg2(FView<int32_t> kn, FView<double> vcore, FView<double> vpts, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t mode, int32_t inel,
            int32_t &npi, std::string_view type);

// ---- Stresses computed at nodes. ----
void cont1a(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t inel, std::string_view type);
void cont2(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> u,
           FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t inel, std::string_view type);

// ---- Nodal extrapolation, in place on the point values. ----
// vlong is the element's state as the caller keeps it: the second set of
// point values (models 10 to 100, 106, 10000) is read from word cont(1) + 1
// when the state holds it, the nodal indicator written from word
// 2 cont(1) + 1 when it has room for it; a shorter state holds neither.
void contn1(FView<int32_t> kn, FView<double> vpts, FView<double> vlong, FView<double> unused4, FView<int32_t> kprop,
            FView<double> unused6, FView<double> unused7, FView<double> vcore, int32_t inel, int32_t npi,
            std::string_view type, int32_t icod);
void contn2(FView<int32_t> kn, FView<double> vpts, FView<double> vlong, FView<double> unused4, FView<int32_t> kprop,
            FView<double> vn, FView<double> vdn, int32_t inel, int32_t npi, std::string_view type);
// Point-number tables of the virtual elements spanned by the Gauss points.
inline constexpr int32_t kJq4[4] = {1, 3, 4, 2};
inline constexpr int32_t kJq8[9] = {1, 7, 9, 3, 4, 8, 6, 2, 5};
inline constexpr int32_t kJ8[8] = {1, 5, 7, 3, 2, 6, 8, 4};
inline constexpr int32_t kJ27[27] = {1, 19, 25, 7, 3, 21, 27, 9, 10, 22, 16, 4, 13, 2,
                                     11, 20, 23, 26, 17, 8, 5, 14, 12, 24, 18, 6, 15};

// Least-squares fit in reference coordinates: normal matrix a (nmon x nmon,
// upper triangle, plus a right-hand-side column) factorised by crout.
void mcarr3(FView<double> xi, FView<double> eta, FView<double> zeta, FView<double> a, int32_t npt, int32_t nmon,
            FView<int32_t> ea, FView<int32_t> eb, FView<int32_t> ec, int32_t &ierr);
void cbnod(double xi, double eta, double zeta, int32_t nmon, FView<int32_t> ea, FView<int32_t> eb,
           FView<int32_t> ec, FView<double> values);
void rcarr3(FView<double> xi, FView<double> eta, FView<double> zeta, FView<double> f, FView<double> unused,
            FView<double> vnode, FView<double> a, FView<double> p, FView<double> q, int32_t npt, int32_t nnode,
            int32_t nmon, FView<int32_t> ea, FView<int32_t> eb, FView<int32_t> ec, int32_t &ierr);
// LDL^T of a symmetric matrix in its upper triangle; ierr 1 on a pivot
// below 1e-12 (A(1,1) not tested).  lower solves with those factors.
void crout(FView<double> a, int32_t n, int32_t &ierr);
void lower(FView<double> a, FView<double> b, FView<double> x, int32_t n);

// ---- Gradients of nodal fields. ----
// iopt 0 gradients at the nodes, 1 also fluxes -K grad, 2 (plane) gradients
// at the integration points from the derivative area; other: nothing.
void grad21(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<double> unused,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> k, int32_t stride, int32_t iopt,
            int32_t inel, int32_t npi, std::string_view type);
void grad22(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<double> unused,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> k, int32_t stride, int32_t iopt,
            int32_t inel, int32_t npi, std::string_view type);
// values(k) = field(kn(k)), k = 1..count.
void grelem(FView<int32_t> kn, FView<double> field, FView<double> values, int32_t count);
// Nodal forces of a body force -coefficient x grad(field), group by group,
// added to F (by equation, or by degree of freedom while record ecoul word 1
// is not 0).  Groups whose coefficient is below 1e-10 in magnitude add nothing.
void calgrd(FArray<double> &vcorg, FArray<int32_t> &knte, FView<int32_t> kinte, const struct Fint &fint_rec,
            FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<int32_t> &kdlnc,
            FArray<std::string> &ktype, FArray<int32_t> &kneq, FView<int32_t> kloce, FView<double> vcore,
            FView<double> flux, FView<double> field, FView<double> vint, FView<double> f, FView<double> vfe,
            FView<double> body, FView<double> coefficients);

// ---- Infinite-element recovery (Jacobian from the mapping functions). ----
void contip(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> d, int32_t stride, int32_t inel,
            std::string_view type);
void defip(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<int32_t> kprop, FView<double> u,
           FView<double> vn, FView<double> vdn, FView<double> vdm, int32_t inel, std::string_view type);
void cont2i(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> d, int32_t stride, int32_t inel,
            std::string_view type);
void grad1i(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<int32_t> kprop,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> k, int32_t stride,
            int32_t iopt, int32_t inel, int32_t npi, std::string_view type);
void grad2i(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<int32_t> kprop,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> k, int32_t stride,
            int32_t iopt, int32_t inel, int32_t npi, std::string_view type);

// ---- Post-processing of a module's element table (cont word 1 per element). ----
void sorcmc(FView<double> vsig, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<double> unused);
void sorpmf(FView<double> vsig, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<double> unused);
// Shear components times 0.5 (flag 2) or 2 (other flags), families 1, 2,
// 12; ndim is word 1 of record codl.
void modist(FView<double> vsig, FArray<std::string> &ktype, int32_t nelt, int32_t ncont1, int32_t ncont2,
            int32_t ndim, int32_t flag);
// Clears the results of the elements whose group has no stiffness.
void nulsig(FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop,
            FView<double> vlong, int32_t len2, FView<double> vsig);

} // namespace voran
