// Queries on the connectivity and the type names of the model.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Inverse connectivity of all groups (group 0) or of one group: the
// elements of node n are klist(kpoin(n)) .. klist(kpoin(n + 1) - 1), in
// increasing element number; kpoin has NNT + 2 entries (the last is work
// space).
void iknteg(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> klist, FView<int32_t> kpoin,
            FArray<int32_t> &kpgre, int32_t nnt, int32_t nelt, int32_t group);
// The same over all elements of a connectivity given as views.
void iknteg(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> klist, FView<int32_t> kpoin, int32_t nnt,
            int32_t nelt);
// max(0, kpoin(i + 1) - kpoin(i)), i = 1..n.
int32_t noemax(FView<int32_t> kpoin, int32_t n);
// Running number of element ie among the elements of family ifam.
void numpo(int32_t ie, int32_t &number, FArray<std::string> &ktype, int32_t ifam);
// Another mesh is in the model's arrays (its type names read, or another
// mesh put in their place): numpo counts again for it.
void new_mesh_in_force();
// Sets flag to 1 when some of the NELT elements is of a diffusion family
// (21 to 25: diffusion, exchange and seepage elements).
void ifdiff(FArray<std::string> &ktype, int32_t &flag);

} // namespace voran
