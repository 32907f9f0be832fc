// Module SSTR: the stiffness of a sub-structure condensed onto retained
// degrees of freedom, Kc = Kff - Kfi Kii^-1 Kif, and the condensed load
// vector fc = ff - Kfi Kii^-1 fi, written to two sequential binary files.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Work arrays of module SSTR, allocated by the driver after the numbering
// and released when the module ends.
namespace sstr_m {
inline FArray<int32_t> kinte, kloce, keb, kpb;
inline FArray<double> vfg, vcore, vke, vfe, vdle, vflim, vint, vkgd, vkgs, vkgi, vtrav;
void release_all();
} // namespace sstr_m

void blsstr();

// Reads the retained-degree-of-freedom records and renumbers the equations:
// the internal ones 1 to NEQI in degree-of-freedom order, the retained ones
// NEQI + 1 to NEQ in the order read (record sstr); the skyline pointers are
// rebuilt for the new numbering.
void exsst1();

// Assembles, eliminates the internal equations and writes the condensed
// matrix and right-hand side (units esexe words 4 and 5, names for the
// screen lines).
void exsst2(const std::string &matrix_name, const std::string &rhs_name);

// A vector from degree-of-freedom order to equation order: for i = 1 to n
// with kneq(i) > 0, entry i of `in` goes to entry kneq(i) of `work`; the c
// entries so placed then go to out(1 .. c), the entries of `out` beyond c
// keeping their values.  `out` and `in` may be the same array.
void condeq(FView<double> out, FView<double> in, FView<double> work, FView<int32_t> kneq, int32_t n);

// The internal equations of a matrix stored in blocks: block b (1 to count),
// equations keb(b) to keb(b + 1) - 1, from record block_record(b, nrec) of
// `unit`, lbloc terms; the retained equations form the block after them,
// held in the second half of vkgs.
struct InternalBlocks {
    int32_t unit, count, lbloc, nrec;
    FView<int32_t> keb;
};

// The condensation of a symmetric skyline matrix (vkgd the diagonal, vkgs
// the upper profile at the positions of kld: the whole profile in memory, or
// with `blocks` one internal block then the retained block) whose first
// neqi equations are already factorised as U^T D U: the retained equations
// neqi + 1 to neq then hold Kff - Kfi Kii^-1 Kif and f(neqi + 1 .. neq)
// holds ff - Kfi Kii^-1 fi.
void condense_retained(FView<double> vkgs, FView<double> vkgd, FView<double> f, FView<int64_t> kld, int32_t neq,
                       int32_t neqi, const InternalBlocks *blocks = nullptr);

// The condensed matrix packed by columns of its upper triangle (for column c
// the rows 1 to c, the diagonal last), ndlf (ndlf + 1) / 2 values; terms
// outside the profile are 0.
void pack_condensed(FView<double> vkgs, FView<double> vkgd, FView<int64_t> kld, int32_t neq, int32_t neqi,
                    FView<double> packed, const InternalBlocks *blocks = nullptr);

// Cuts a partition of NB >= 2 blocks (keb, kpb, nbloc) before equation
// neqi + 1 when the retained equations begin inside its last block, so that
// they form the last block; a partition whose last block already begins
// there stays.  When they begin in an earlier block and their columns (of
// the profile kld) fit in one block of lbloc terms, the boundary is moved
// to neqi + 1 and the blocks after it merged into one.  Returns the number
// of blocks the retained equations span (1 when they form the last block).
int32_t split_before_retained(FView<int32_t> keb, FView<int32_t> kpb, int32_t &nbloc, int32_t neqi,
                              FView<int64_t> kld, int32_t lbloc);

} // namespace voran
