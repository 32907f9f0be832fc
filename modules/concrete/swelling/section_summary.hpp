// The plane-section summary of a 2D plane-strain section (option EFN of the
// early-age and swelling modules): the out-of-plane strain of the section is
// eps0 + kappa1 (y - YC) + kappa2 (x - XC), kept free of resultant normal
// force and moments.
#pragma once

#include "kernel/array.hpp"
#include "records/fe.hpp"

#include <cstdint>
#include <string>

namespace voran {

// mode 1: stores the point coordinates in vycg (y at NPI (e - 1) + p, x at
// NPI (e - 1 + NELT) + p, NPI = word 1 of pint) and computes the centre of
// the section (YC for IEPT 1 or 2, XC for IEPT 1 or 3), printed on the
// listing.  mode 2: solves for the increment (eps0, kappa1, kappa2) that
// cancels the resultants of the zz stress increments dsig, adds it to record
// sefn and its elastic stresses to sigt, and puts them in dsig.  IEPT 2 or 4
// hold kappa2 at 0, 3 or 4 kappa1.  valpg: the hydration degree per point;
// sigt, dsig: 4 components (xx, yy, xy, zz) per point, nc per element; vint,
// kinte, fint_rec: the integration data; vcore: work for the element's
// coordinates.  A singular section stops the run (message 101).
void efn(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
         FArray<std::string> &ktype, FArray<int32_t> &kprop, FArray<double> &vprop, FView<double> valpg,
         FView<double> sigt, FView<double> dsig, FView<double> vint, FView<int32_t> kinte, FView<double> vcore,
         FView<double> vycg, int32_t nc, const Fint &fint_rec, double &yc, double &xc, int32_t iept, int32_t mode);

} // namespace voran
