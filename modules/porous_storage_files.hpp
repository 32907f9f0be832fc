// The storage files of the last step of the poromechanics modules (options
// STU, STP and STT): one unformatted record of 8-byte reals each, without a
// count, node by node as model::kdlnc numbers the degrees of freedom.
#pragma once

#include "kernel/array.hpp"

#include <string_view>

namespace voran {

// Rewinds and writes the files of fstk words 1 to 3 (0: not asked) from the
// values of every degree of freedom (NDLT, degree-of-freedom order):
//   STU: NNT x NDIM values, the displacements of each node;
//   STP: NNT values, the last pressure (last-but-one unknown) of each node
//        with at least NDIM + 2 unknowns;
//   STT: NNT values, the temperature (last unknown) of each node with more
//        than its displacements.
// A node without the unknown gives 0.  `routine` is named by a write error.
void write_porous_storage_files(FView<double> dof_values, std::string_view routine);

} // namespace voran
