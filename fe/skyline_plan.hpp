// Skyline storage plan: whether the global matrices fit in the pool or go to
// blocks of whole columns on a work file (record `matrix`, block tables keb
// and kpb), and the storage reports of the module drivers.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Plans ntri triangles with ndiv block buffers; nbloc holds the caller's
// maximum on entry, the number of blocks on return (record `matrix` word 2).
void gesma1(int32_t ntri, int32_t ndiv, FView<int64_t> kld, FView<int32_t> keb, FView<int32_t> kpb, int32_t &nbloc);
// The older planner of modules DMGE, LINF, MECR and PROB.
void gesmat(int32_t ntri, FView<int64_t> kld, FView<int32_t> keb, FView<int32_t> kpb, int32_t &nbloc);
// Cuts the columns 1..neq into blocks of at most lbloc terms.
void eqbloc(FView<int64_t> kld, int32_t lbloc, int32_t &nbloc, int32_t neq, FView<int32_t> keb, FView<int32_t> kpb);

// One report line for a work file (nothing when unit is 0); mode 1 computes
// the record count from record `matrix` and prints the disk usage too.
void carsto(int32_t nsym, int32_t complex_flag, int32_t unit, std::string_view name, int64_t count, int32_t mode);

// The storage and solver report of a module driver.
void carmat(int32_t ntri, int32_t nmat, int32_t ndiv, int32_t nsym, int32_t complex_flag, int32_t unit_blocks,
            int32_t unit_factors, int32_t unit_second, int32_t unit_mass, int32_t unit_damping);

} // namespace voran
