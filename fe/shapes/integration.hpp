// Integration rules of the element shapes, the integration-point work
// blocks filled from them, and the integration-data work file that holds
// one block per element type for an analysis module.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Points and weights in reference coordinates of the rule of a plane or
// line shape (arrays of at least 12) or of a solid shape (at least 27).
// ICOD 11 asks for the reduced rule of the shapes that have one.  A shape
// of neither table stops through errtyp("CPINT1"/"CPINT2", ..., 2, 1).
void cpint1(FView<int32_t> kn, int32_t &npi, FView<double> w, FView<double> xi, FView<double> eta, int32_t icod,
            std::string_view type);
void cpint2(FView<int32_t> kn, int32_t &npi, FView<double> w, FView<double> xi, FView<double> eta,
            FView<double> zeta, int32_t icod, std::string_view type);

// Lengths of the areas of a work block: 1 weights (NPI), 2 shape functions
// (NPI INEL), 3 derivatives (NDIM NPI INEL), 3b mapping derivatives of the
// infinite elements (as 3), 4 derivative products, 5 shape-function
// products (INEL (INEL + 1) / 2).
int64_t derivative_products_length(int32_t ndim, int32_t inel);
int64_t work_block_length(int32_t ndim, int32_t inel, int32_t npi, bool infinite);
// The largest work block of the element types of group g (NDIM reference
// coordinates, the full rule of each shape, the infinite types "..I" with
// their mapping derivatives), and at least `least`: what an element of the
// group may write into the integration record.
int64_t group_work_block_length(const GroupReaderCall &c, int32_t ndim, int64_t least);

// Fill areas 2 to 5 (3b too for the infinite elements) from the weights
// (area 1) and the point coordinates.  Areas 4 and 5 are cleared first
// over their lengths.
void int1(FView<int32_t> kn, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdd,
          FView<double> vnn, FView<double> xi, FView<double> eta, int32_t inel, int32_t npi, std::string_view type);
void int222(FView<int32_t> kn, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdd,
            FView<double> vnn, FView<double> xi, FView<double> eta, FView<double> zeta, int32_t inel, int32_t npi,
            std::string_view type);
void int1i(FView<int32_t> kn, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdm,
           FView<double> vdd, FView<double> vnn, FView<double> xi, FView<double> eta, FView<int32_t> kprop,
           int32_t inel, int32_t npi, std::string_view type);
void int2i(FView<int32_t> kn, FView<int32_t> kprop, FView<double> w, FView<double> vn, FView<double> vdn,
           FView<double> vdm, FView<double> vdd, FView<double> vnn, FView<double> xi, FView<double> eta,
           FView<double> zeta, int32_t inel, int32_t npi, std::string_view type);

// Nodal initial stresses (xx, yy, xy, zz per node) to the points of the
// element's plane rule (option nolint word 1), point after point, over the
// start of the same array.
void sigini(FView<int32_t> kn, FView<double> sig, FView<double> unused, FView<double> vn, FView<double> vdn,
            int32_t inel, std::string_view type);

// The element routine that fills a work block: libele in a run; a test may
// pass a routine of its own with the same contract.
using ElementRoutine = void (*)(ElementCall &);

// Whether the reduced rule (ICOD 11) leaves a solid of this type modes of no
// energy: the 2 x 2 rule of the 8-node quadrilaterals (MBQ8, RBQ8) leaves
// one, the 2 x 2 x 2 rule of the 20-node bricks (MTH20) six.  The other
// reduced rules (the triangles T6 and T10, the tetrahedron T10) keep every
// deformation of their shape stiff; the other shapes have one rule.
bool reduced_rule_leaves_free_modes(std::string_view type);

// Builds the integration-data file on `unit` and the table kinte (2 words
// per element: first record, NPI) for the option code icod, or for the code
// of the element's group in `group_codes` when it is given (NGRPE codes).
// Elements share the block of the first earlier element of the same type
// name and code (and, for the infinite types and the surface elements of
// family 13, the same word 1 of their group: the decay code, the kind).
void integr(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FView<double> vint, FView<int32_t> kinte, int32_t unit, int32_t lrec,
            int32_t nrec_block, int32_t icod, ElementRoutine routine = nullptr, FView<int32_t> group_codes = {});
// Whether the integration block of an element of this type is computed for
// the element (transition elements: it depends on which of their mid-side or
// edge nodes they have) rather than shared by the record of its type.
bool transition_type(std::string_view type);
// Fetches the block of element ie into vint (npi = 0: none, vint unchanged),
// reading the file only when the block in vint is another one (the last
// read put the block of this unit and record into this vint).
void levint(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            int32_t ie, FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, FView<double> vint, int32_t lrec,
            int32_t &npi, ElementRoutine routine = nullptr);
// levint holds no block any more (integr forgets it too, as it writes the
// file): its next fetch reads.
void forget_integration_block();
// The same without the shared one-block cache.
void levintpar(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
               int32_t ie, FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, FView<double> vint,
               int32_t lrec, int32_t &npi, ElementRoutine routine = nullptr);

} // namespace voran
