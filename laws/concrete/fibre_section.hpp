// The out-of-plane strain field of a 2D section of a long member under
// option EFN of the early-age mechanics: a mean strain plus two curvatures
// about the section's centre, fixed by the balance of the axial force and
// the two bending moments with the moduli of each point at its own
// hydration (model 119: the aged matrix modulus plus the fibre modulus).
#pragma once

#include "kernel/array.hpp"
#include "records/fe.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <string>

namespace voran {

// The early-age module's arrays that the section field reads and writes.
// Per point k of element e, index (e - 1) NPIMAX + k (NPIMAX = word 1 of
// pint): valpg the hydration degree, vycg y (and x at NELT NPIMAX + the
// index); vcoel and vdcth blocks of nc reals per element (word 1 of cont), 4
// per point (xx, yy, xy, zz); vplas the element state vectors, np reals per
// element (word 1 of pinl); vcore, vint, kinte the element coordinates and
// integration data.
struct SectionArrays {
    FView<double> valpg, vycg, vcoel, vdcth, vplas, vcore, vint;
    FView<int32_t> kinte;
    int32_t nc = 0, np = 0;
};

// mode 1: the centre (yc for bending mode iept 1 or 2, xc for 1 or 3) and
// the point coordinates, the centre printed; a section of zero area prints
// nothing and keeps the centre.  Any other mode: solves for the increments
// (d_eps0, d_kx, d_ky) that balance dn, dmx, dmy with the zz stress
// increments of vdcth, adds them to record sefn, adds the point stress
// increments (xx, yy, zz) to vdcth and to the stresses of vcoel, and writes
// the out-of-plane strain increment into each point's slot of vplas.  iept 2 or 4 hold d_ky at 0,
// 3 or 4 d_kx.  A singular section stops (message 101).
void newefn(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
            FArray<std::string> &ktype, FArray<int32_t> &kprop, FArray<double> &vprop, const SectionArrays &v,
            const Fint &fint_rec, double &yc, double &xc, double dn, double dmx, double dmy, int32_t iept,
            int32_t mode);

// Increments of the imposed section forces: t has p rows (steps) and 3
// columns (N, Mx, My) by columns; mode 0 gives zeros, mode 1 row q + 1
// minus row q, any other mode leaves out as it was.
// The plane-section increment of a section: K (11, 12, 13, 22, 23, 33) and R
// with the bending modes IEPT 2 to 4 holding their curvatures, solved, added
// to record sefn and returned (mean strain and the two curvatures).  A section without stiffness for a free parameter
// stops with message 101 naming `routine`.
std::array<double, 3> solve_section_increment(std::array<double, 6> k, std::array<double, 3> r, int32_t iept,
                                              std::string_view routine);

void calvnmi(FView<double> t, FView<double> out, int32_t p, int32_t q, int32_t mode);

} // namespace voran
