// Compressed-column patterns of a symmetric matrix built from the node
// adjacency, and the addition of one packed element matrix into the module
// matrix (lower triangle, natural order) and the solver's matrix in
// elimination order.
#pragma once

#include "kernel/array.hpp"
#include "records/solvers.hpp"

#include <cstdint>
#include <vector>

namespace voran {

// One pattern: for p = 1..n the column of c = order(p) is written from slot
// `first` on, holding every equation r of the neighbour nodes of c's node
// with position(r) > p (and c itself when with_diagonal is not 0); start(c)
// and count(c) receive its first slot and length, start(n + 1) the slot
// after the last when close is not 0.
void aspicn(int32_t n, int32_t nn, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
            FView<int32_t> kneq, FView<int32_t> order, FView<int32_t> position, FView<int64_t> start,
            FView<int32_t> rows, FView<int32_t> count, int32_t with_diagonal, int32_t close, int64_t first);

// Adds the packed symmetric element matrix vke (entry (i, j), i <= j, at
// i + j(j - 1)/2) into the module matrix kjcn/kicn/vaval and, when
// types::isolv is 1, into the solver's matrix kbjcn/kbicn/knb whose values
// vmat are indexed by kbicn positions.
void askcsc(int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
            FView<double> vaval, FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<double> vmat,
            FView<int32_t> knb, FView<int32_t> kp1, FView<double> vke);

// The places of one column's rows in the module's and the solver's matrix
// (n entries each), for the addition of an element column.
struct CscAccumulators {
    FArray<int64_t> module, solver;
};

// askcsc on the columns c with c % parts == part only, with accumulators of
// the caller's: every term goes to the column of its element column, so
// threads with distinct parts (and accumulators) share one element.  Into
// the module matrix only when `solver` is false.
void askcsc_part(int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
                 FView<double> vaval, FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<double> vmat,
                 FView<int32_t> knb, FView<int32_t> kp1, FView<double> vke, int part, int parts,
                 CscAccumulators &acc, bool solver = true);

// askcsc into the module matrix only.
void askcsc_module(int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
                   FView<double> vaval, FView<double> vke);

// askcsc_module for element e of a pattern assembled again (copy: the
// pattern's record, tab_mul::solver_copy), whose equations are distinct:
// the module places of its packed terms are found at its first addition
// and kept while its equations stay the same (as many places in all as
// the module matrix has entries, eight times at most), so that each entry then
// gains its one term of the element without marking the columns again.
void askcsc_module_kept(int32_t e, int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn,
                        FView<int32_t> kicn, FView<double> vaval, FView<double> vke, tab_mul::SolverCopy &copy);

// The first of element e's module places in copy.places, as
// askcsc_module_kept finds and keeps them; -1 when the element keeps none
// (its equations have changed since, or no room is left for them).
int64_t kept_places(int32_t e, int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn,
                    FView<int32_t> kicn, tab_mul::SolverCopy &copy);

// kept_places in two steps, for a team: reserve_places keeps element e's
// equations and room for its places (zero: none) in element order, on the
// calling thread, and says `fresh` when the places are still to be found;
// find_places_part then finds those of the module columns c with
// c % parts == part (pa: n places of a column, the part's own), so that
// threads of distinct parts find them side by side.
int64_t reserve_places(int32_t e, int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn,
                       tab_mul::SolverCopy &copy, bool &fresh);
void find_places_part(int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
                      uint32_t *places, FArray<int64_t> &pa, int part, int parts);

// Adds the element's terms at their kept module places (places: its first)
// whose module column c (that of the smaller equation of the term) has
// c modulo parts equal to part: the part askcsc_part adds into the module
// matrix, so that threads of distinct parts share one element.
void add_kept_part(int32_t ndle, FView<int32_t> kloce, const uint32_t *places, FView<double> vaval,
                   FView<double> vke, int part, int parts);

// map[s], for the s-th entry of the solver's matrix (its columns 1..n in
// turn, each from kbjcn(c) on, knb(c) entries): the place of the same entry
// in the module matrix.  False when an entry has none there.  On a team
// of `threads`, with the same map.
bool solver_entries_in_module(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<int64_t> kbjcn,
                              FView<int32_t> kbicn, FView<int32_t> knb, std::vector<int64_t> &map,
                              int threads = 1);

// The solver's matrix vmat (by kbicn position) from the module matrix, on
// a team of `threads`.
void gather_solver_entries(int32_t n, FView<int64_t> kbjcn, FView<int32_t> knb, FView<double> vaval,
                           FView<double> vmat, const std::vector<int64_t> &map, int threads = 1);

// The values of the solver's matrix seen by kbicn position q:
// vmat(q) = tab_mul::vbaval(q + tamponr - tamponi).
FView<double> solver_matrix_values();

} // namespace voran
