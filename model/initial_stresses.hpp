// Load type SIG: element initial stresses.  sigcha reads a SIG line and has
// one of its options fill the element stress array of the line,
// char_m::vcong: NELT x cont word 1 values, element i owning the slot that
// begins at (i - 1) cont(1) + 1.  The stress points of an element are its
// nodes, one per non-zero connectivity entry in connectivity order; their
// point vectors lie back to back from the start of the element's slot.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace voran {

// Components of a solid element's point vector: 2D min(cont word 2, 4) in
// the order xx, yy, xy, zz; 3D min(cont word 2, 6) in the order xx, yy, zz,
// xy, yz, xz; cont word 2 for another NDIM.
int32_t solid_point_components();

// Writes the point vectors of element ie into its slot of sig: for each
// stress point (node n) vector(n, v) fills v[0 .. nv - 1].  Writing stops at
// the end of the element's slot: a vector never spills into the next one.
// With empty_slots, an empty connectivity slot is a point too (n = 0).
template <class F>
void write_point_vectors(FView<double> sig, int32_t ie, int32_t nv, F &&vector, bool empty_slots = false) {
    const int64_t slot = cont.nsig, first = int64_t(ie - 1) * slot;
    std::vector<double> v(static_cast<std::size_t>(nv > 0 ? nv : 0));
    int64_t used = 0;
    for (int32_t s = model::kpnte(ie); s < model::kpnte(ie + 1); ++s) {
        const int32_t n = model::knte(s);
        if (n == 0 && !empty_slots) continue;
        std::fill(v.begin(), v.end(), 0.0);
        vector(n, v);
        for (int32_t k = 0; k < nv; ++k) {
            if (used == slot) return;
            sig(first + ++used) = v[static_cast<std::size_t>(k)];
        }
    }
}

// The framed title of an option (when MEXE > 0): two blank lines, then
// the text of `key` from column 26, style 3.
void print_option_title(std::string_view key);

// One value per element group on the listing: the label of `key`, then the
// values five per line ("(A,1P,5E12.4)", then "(55X,1P,5E12.4)").
void print_group_coefficients(std::string_view key, FArray<double> &values);

// The options of load type SIG.  Each reads its own records and fills
// char_m::vcong (cleared by sigcha before the call).
void sigop1(); // 1: a constant stress tensor in listed groups
void sigop2(); // 2: thermal stresses, one dilatation coefficient per group
void sigop5(); // 5: axisymmetric stresses, hoop stress A / r^B
void sigp20(); // 20: thermal stresses, listed coefficients, moduli of a restart file
void sigp21(); // 21: shells, a temperature linear through the thickness
void sigp22(); // 22: shells, a contraction strain
void sigop4(); // 4: the pore-pressure change between two states of heads

// The first record of a sequential binary file of nodal values (temperature
// and head files): NNT 8-byte reals into values.  false when the record
// cannot be read or holds fewer values.
bool read_nodal_record(int32_t unit, FView<double> values);

} // namespace voran
