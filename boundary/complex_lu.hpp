// The complex unsymmetric skyline system of sub-module DYNF: the complex
// matrix built block by block from its real and imaginary parts (calmac),
// and its L D U factorisation and solution (csol1), in memory or paged by
// blocks on a work file.
//
// Complex values are two reals, the real part first.  Skyline profile of
// model::kld: column j holds rows j - h(j) .. j - 1, h(j) = kld(j+1) - kld(j),
// at positions kld(j) .. kld(j+1) - 1; the upper array holds term (r, j) at
// that position, the lower array term (j, r).  After the factorisation the
// lower array holds L (unit diagonal not stored), the diagonal D and the
// upper array D U.
//
// Blocks (record matrix): keb(b) is the first equation of block b (keb(NBLOC
// + 1) = NEQ + 1), kpb(b) the first block that the columns of block b reach.
// Position p of block b is local place p - (kld(keb(b)) - 1).  With several
// blocks the upper and lower arrays hold two areas of LBLOC complex terms:
// area 1 the block being processed, area 2 a block it is coupled to.
//
// Files: the real and imaginary parts hold block i's upper part from record
// 1 + 2 (i - 1) NREC and its lower part from 1 + (2i - 1) NREC, LBLOC reals
// each; the complex file (only with several blocks) the same with 2 LBLOC
// reals from records 1 + (i - 1) 2 NREC2 and 1 + (i - 1) 2 NREC2 + NREC2,
// NREC2 = 2 NREC.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The complex upper part into vkgs and the lower part into vkgi (LBLOC
// complex terms each) from the real-part file unit_re and the imaginary-part
// file unit_im; w is a read buffer of LBLOC reals.  With several blocks each
// complex block is written to unit_z; with one block it stays in vkgs, vkgi.
void calmac(FView<double> vkgs, FView<double> vkgi, FView<double> w, int32_t nbloc, int32_t lbloc, int32_t nrec,
            int32_t unit_re, int32_t unit_im, int32_t unit_z);

// ifac = 1: factorisation of the complex system, and forward reduction of
// vfg (NEQ complex values) when isol = 1; isol = 1: backward substitution,
// vfg then holds the solution.  Blocks are read from unit_in and written to
// and re-read from unit_out.  A pivot whose real and imaginary parts both
// vanish (equation 1 is tested in every call) is written on the listing and
// stops the run at once.
void csol1(FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<double> vfg, FView<int64_t> kld,
           int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t unit_in, int32_t unit_out, int32_t nbloc,
           int32_t lbloc, int32_t nrec2, int32_t ifac, int32_t isol);

} // namespace voran
