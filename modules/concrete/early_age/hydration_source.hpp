// The heat source of cement hydration over one time step of DEVO: node by
// node the heat released advances along the law of records qab and cqab
// (heat_laws.hpp) at the temperature of the current iterate, and the mean
// heat rates are turned into nodal loads through the element families
// (option code 9, the consistent load of a distributed source).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The mean heat rate over a step of length dt from the heat released q at
// its start, with Arrhenius factor e: the law walked in equivalent time e
// dt from q, crossing intervals as needed and stopping at QMAX.  ind, the
// interval pointer of the point (2 for interval 1), follows q.
double fexo(double q, int32_t &ind, double e, double dt);

// From the iterate vuni and the heat released vqm at the start of the
// step: the heat released vqj at its end and the mean rates vcoel (node by
// node; 0 at a node whose kina is not 1), and the source vector vfg (NDLT
// values) assembled from those rates.  Work arrays: those of devo_m.
void charex(FView<double> vuni, FView<double> vqm, FView<double> vqj, FView<double> vcoel, FView<double> vfg,
            FView<int32_t> kina, FView<int32_t> ktexo, double dt);

} // namespace voran
