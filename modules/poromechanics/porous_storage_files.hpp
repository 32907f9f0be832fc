// The storage files of the poromechanics modules (options STU, STP and STT
// of MPLI, MPNL and MPVF): the final unknowns, node by node, for a later
// module's initial values.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Each of the units that is not 0 is rewound and receives one unformatted
// record of big-endian 8-byte reals gathered node by node n = 1 .. NNT
// through kdlnc (degrees of freedom kdlnc(n) + 1 .. kdlnc(n + 1)):
//   unit_u  the first NDIM degrees of freedom of n, 0 for those the node
//           lacks: NDIM x NNT values;
//   unit_p  the node's last-but-one degree of freedom (its last pressure)
//           when it has at least NDIM + 2, else 0: NNT values;
//   unit_t  the node's last degree of freedom when it has more than NDIM,
//           else 0: NNT values.
// The value of degree of freedom d is u(kneq(d)) when kneq(d) > 0,
// vdimp(-kneq(d)) when kneq(d) < 0, and 0 otherwise.  A failed write stops
// the run in `routine`.
void write_porous_storage_files(FView<double> u, FView<double> vdimp, FView<int32_t> kneq, FView<int32_t> kdlnc,
                                int32_t unit_u, int32_t unit_p, int32_t unit_t, std::string_view routine);

} // namespace voran
