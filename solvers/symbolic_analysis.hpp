// Analysis stage of the sparse direct solvers: graphs, ordering, tree,
// work-space sizes (init_multi) and the layout of the index structures the
// multifrontal factorisation reads (pre_multi).
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>

namespace voran {

// Both entries work on the arrays of tab_mul (each argument of their
// specified list is the tab_mul array of that name) and on the model's
// connectivity and numbering given here.
void init_multi(int32_t neq, int32_t nnt, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> kpnte,
                FView<int32_t> knte, const Asse &asse);
void pre_multi(int32_t neq, int32_t nnt, FView<int32_t> kdlnc, FView<int32_t> kneq, const Asse &asse);

// The PARDISO record over the pattern kjcn/kicn (column e holding the column
// indices of row e, sorted here): matrix type mtype, handle zeroed, the
// permutation kp set to 0, the right-hand side allocated with NEQ reals.
void prepare_pardiso_record(int32_t neq, int32_t mtype, FView<int32_t> kp, FView<int64_t> kjcn,
                            FView<int32_t> kicn);

// The symmetric analysis: ordering chosen by ignd (1 METIS node-weighted,
// 2 METIS, other approximate minimum degree), post-order, column counts and
// space estimate; on the PARDISO path (isolv 2) the sorted lower pattern and
// the PARDISO record.
void init_multi_sym(int32_t neq, int32_t nnt, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
                    FView<int32_t> kneq, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpni,
                    FView<int32_t> kni, FView<int32_t> kp, FView<int32_t> kp1, FView<int64_t> kjcn,
                    FView<int32_t> kicn, FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int32_t> knb,
                    FView<int32_t> kna, FView<int32_t> kne, FView<int32_t> knv, int32_t &ispace, int32_t &ispacei,
                    int32_t iio, int32_t ignd, const Asse &asse, int32_t isolv);

// Structure B (elimination order, diagonal included) from kbicn(tamponi + 1)
// on, then structure A (lower triangle, natural order) in kjcn/kicn.
void pre_multi_sym(int32_t neq, int32_t nnt, int64_t tamponi, FView<int64_t> kpcn, FView<int32_t> kcn,
                   FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> kp, FView<int32_t> kp1,
                   FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int64_t> kjcn, FView<int32_t> kicn,
                   FView<int32_t> knb);

} // namespace voran
