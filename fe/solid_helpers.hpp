// Helpers of the solid element families used by the element library: the
// anisotropy predicate, the oriented 3D law of "MTH16"/"MTP12", and the
// extrapolation of integration-point values to the nodes, one routine per
// element shape.  (Built with the element library's recovery routines; the
// solid-family code owns and extends them.)
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// ianis = 1 when IMOD is 0, 2, 34, 36, 37 or 40 (anisotropic elasticity), else 0.
void deanis(int32_t imod, int32_t &ianis);

// Oriented law at one point: frame from the tangents sum dN/dxi x_k and
// sum dN/deta x_k (derivatives 3 per node), plane stress in the tangent
// plane, normal stiffness E in mode 1 and 0 in mode 0, transverse shears
// 5/6 mu; turned to global axes.  d: 36 reals by columns.
void condf2(FView<double> vdn, FView<double> vcore, FView<double> vprop, int32_t mode, FView<double> d, int32_t inel);

// Each adds the nodal values (NC, or 6, per node) to `out` unless said otherwise.
// Quadrilaterals Q4, Q8, Q9: the point grid seen as a Q4 or Q9 element.
void sortq8(FView<double> v, int32_t nc, FView<double> out, FView<int32_t> jq8, FView<int32_t> jq4,
            FView<int32_t> kn, int32_t npg, std::string_view type);
// Six-node triangles: 7 points nearest point, 6 points fixed matrix
// (overwrites out); other counts leave out as it is.
void sortt6(FView<double> v, int32_t nc, FView<double> out, int32_t npg);
// Ten- and fifteen-node triangles: least-squares quadratic fit (overwrites out).
// sort10 fits the points of the rule the values come from: npi 12 (full
// rule) or 7 (reduced rule, also taken for any other count); the form
// without npi reads 7 points.
void sort10(FView<double> v, int32_t nc, FView<double> out, FView<double> xy, std::string_view type);
void sort10(FView<double> v, int32_t nc, FView<double> out, FView<double> xy, std::string_view type, int32_t npi);
void sort15(FView<double> v, int32_t nc, FView<double> out, FView<double> xy, std::string_view type);
// Least-squares fit in the plane of NM <= 10 monomials over NP points,
// evaluated at the NE points p (x, y interleaved) into c.
void mcarre(FView<double> x, FView<double> y, FView<double> v, FView<double> p, FView<double> c, FView<double> a,
            int32_t np, int32_t ne, int32_t nm, int32_t &ierr);
// Hexahedra (6 components): the point grid seen as an H8 or H27 element.
void sorthx(FView<double> v, FView<double> out, FView<int32_t> j8, FView<int32_t> j27, FView<int32_t> kn,
            FView<double> sf, FView<double> dsf, int32_t nn, int32_t npg);
// Prisms (6 components): least-squares fit in reference coordinates
// (overwrites out); npg is set to the point count of the full rule.
void spenta(FView<double> v, FView<double> out, FView<int32_t> kn, FView<double> w4, FView<double> w5,
            FView<double> w6, int32_t &npg, std::string_view type);
// Ten-node tetrahedra (6 components): linear field through four points.
void stetra(FView<double> v, FView<double> out, FView<int32_t> kn, FView<double> w4, FView<double> w5, int32_t nn,
            int32_t npg);

// Node values = a times the point values, component by component
// (overwrites out): sortq4 4 components at 4 points (a 4 x 4), sorth8 6
// components at 8 points (a 8 x 8).
void sortq4(FView<double> v, FView<double> out, FView<double> a);
void sorth8(FView<double> v, FView<double> out, FView<double> a);

} // namespace voran
