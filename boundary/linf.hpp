// Sub-module LINF of module EQUA (the static solution) and the routines it
// shares with sub-module DYNF.  The driver bllinf is declared in
// boundary/equa.hpp.
#pragma once

#include "boundary/equa_assembly.hpp"

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The prescribed values of the condition files: the sets of COND (with
// their frame records) on the primal unknowns, then the sets of CHAF on
// the secondary unknowns, marked by calkeq in modes 1 and 2 into kneq and
// kdeq, their values into vdimp (primal ones from 1, secondary ones from
// NDLT + 1); records cond and chaf words 1 to 3.  A degree of freedom
// prescribed in several sets keeps the value of the last.  A file shorter
// than its set count, or a set prescribing an unknown outside the model,
// stops the run (invalid value, under LINF).  The work arrays hold at least
// the larger of NDLT and NDDT entries.
void conlim(FView<int32_t> flags, FView<double> values, FView<int32_t> number_buffer, FView<double> value_buffer,
            FView<int32_t> kneq, FView<int32_t> kdeq, FView<double> vdimp);

// The mean secondary solution at the nodes of the elements selected for
// printing (model::kimrc), averaged over the boundary elements' positions
// at each node, on the listing when record impr word 1 asks for the nodal
// solution.  work: NNT integers.
void prsold(FView<double> vdimp, FView<double> solution, FView<int32_t> work);

// The primal value of every degree of freedom (vdepl, on the global axes)
// and the secondary values element by element (vdual), written to the
// sequential results file when IPRESU is 1: the number of CHAF sets (case
// 1 only), then the tables "DEPLA" and "CONTR" as 4-byte reals.
void solinf(FView<double> solution, FView<double> vdimp, FView<double> vdual, FView<double> vdepl, int32_t icase);

// The execution of LINF (nothing in a TEST run): results-file head,
// integration data, assembly, factorisation and solution, interior points,
// prints, results records.
void exlinf(EquaWork &w, FArray<double> &vdual, FArray<int32_t> &ktrav, FArray<double> &vdepl);

} // namespace voran
