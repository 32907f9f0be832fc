// The mesh check of the moving-load module CVCR.  With visco-elastic layers
// (material models 102 to 104) the module needs a structured mesh: MBQ8 (2D)
// or MTH20 (3D) elements in lines along x, all lines of one length, the
// elements numbered line after line (lines by increasing z, then y; along a
// line by increasing x), each element's node 1 to 2 edge along x and its
// node 2 to 3 (2D) or 1 to 5 (3D) edge along y or z.
//
// Centroids: 3 reals per element, element e from 3 (e - 1) + 1: (x, y, z) in
// 3D, (x, 0, y) in 2D; (0, 0, 0) for elements of other types.  A line is
// the set of elements whose centroid y and z lie within 1e-6
// (|dy| + |dz| < 1e-6) of those of an element of the first column (the
// elements whose centroid x lies within 1e-6 of the smallest one).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// The check, as the CVCR driver calls it after its header records.  When no
// element group has a visco-elastic model, nlign_out = 1 and two lines on the
// screen; otherwise vemacv checks the mesh (or stops the run) and, when its
// line length differs from nlign, a notice with both values goes to the
// standard error and the listing and nlign_out receives the mesh's value;
// when they agree nlign_out is left as it is.  Work: vcg 3 NELT reals, kwork
// 4 NELT integers, ksort 4 (NELT + 1) integers, vx NELT 4-byte reals.
// vprop is not read.
void verifm(const FArray<double> &vcorg, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kpgre, FView<double> vcg,
            const FArray<int32_t> &kprop, const FArray<double> &vprop, FView<int32_t> kwork, FView<int32_t> ksort,
            FView<float> vx, int32_t nlign, int32_t &nlign_out);

// Checks types, lines, numbering, counts and orientation; returns the
// number of elements per line in nl, or stops with message 431 ("VEMACV").
void vemacv(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
            const FArray<std::string> &ktype, FView<double> vcg, FView<int32_t> kwork, FView<int32_t> ksort,
            FView<float> vx, int32_t &nl);

// count: the elements before the first one of a wrong type ("MB" other than
// MBQ8 in 2D, "MT" other than MTH20 in 3D), NELT when none; flag 1 when one
// was found, else 0.
void vertyp(const FArray<std::string> &ktype, int32_t nelt, int32_t ndim, int32_t &count, int32_t &flag);

// The centroids of the MBQ8 and MTH20 elements (the mean of their nodes);
// the other entries are left as they are.
void calgrv(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
            const FArray<std::string> &ktype, int32_t nelt, FView<double> vcg, int32_t ndim);

// The first column: the elements, in increasing number, whose centroid x
// lies within 1e-6 of the smallest centroid x.
void elxmin(FView<double> vcg, int32_t nelt, FView<int32_t> list, int32_t &count);

// The next layer: among the entries of list not yet taken (0 marks a taken
// one), those whose centroid z lies within 1e-6 of their smallest z, in list
// order; they are taken out of list.
void elzmin(FView<double> vcg, FView<int32_t> list, int32_t length, FView<int32_t> layer, int32_t &count);

// The layer entry not yet taken of smallest centroid y (the first in list
// order on ties), taken out of the layer; 0 when none is left.
void elymin(FView<double> vcg, FView<int32_t> layer, int32_t length, int32_t &element);

// The line of `element` by a scan of every element: the elements, in
// increasing number, whose centroid y and z match within 1e-6, with their
// centroid x as 4-byte reals.  Order NELT per line; vemacv uses CentroidLines.
void calign(FView<double> vcg, FView<float> vx, int32_t nelt, int32_t element, FView<int32_t> line, int32_t &count);

// The lines of calign from one ordering of the centroids: the elements are
// grouped by centroid z, then by y (a new group where consecutive sorted
// values are more than 1e-6 apart), each group in increasing element number.
// line() then gives calign's result in the length of the line, and agrees
// with calign for any mesh whose distinct line coordinates are more than
// 2e-6 apart.
class CentroidLines {
  public:
    CentroidLines(FView<double> vcg, int32_t nelt);
    void line(int32_t element, FView<float> vx, FView<int32_t> list, int32_t &count) const;

  private:
    FView<double> vcg_;
    FArray<int32_t> members_; // elements by group, each group by increasing number
    FArray<int32_t> start_;   // group g: members_(start_(g)) to members_(start_(g + 1) - 1)
    FArray<int32_t> group_;   // group of each element
};

// flag 1 when an MBQ8 or MTH20 element is not aligned with the axes (node 1
// to 2 along x; node 2 to 3 along y in 2D, node 1 to 5 along z in 3D, each
// dot product within 1e-10 of 1), else 0.  Coincident nodes stop in vnorm.
void testnu(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
            const FArray<std::string> &ktype, int32_t nelt, int32_t ndim, int32_t &flag);

// v divided by its Euclidean norm; a squared norm of at most 1e-10 (a 4-byte
// constant) stops the run at once with "Longueur nulle dans VNORM".
void vnorm(FView<double> v, int32_t n);

// s = a(1) b(1) + ... + a(n) b(n); 0 for n <= 0.
void prosca(int32_t n, FView<double> a, FView<double> b, double &s);

} // namespace voran
