// The shell result pass: after the general result loop, the shell families
// ("CO" shells of family 5, "CM" multilayer shells of family 15) compute
// their result vectors, recognising the pass by a mark (+25) on an integer
// property of their group, and the results are rearranged layer by layer.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Where the shells' results are computed: on the calling thread, or side by
// side on the solver threads (fe/result_batches.hpp) and stored in element
// order, as one thread stores them (the pass of the linear modules after
// their solve).
enum class ShellResults { OnThisThread, OnTheTeam };

// res: cont word 1 values per element.  store: 0 replace, 1 add, other
// nothing.  Under DUVU, RODO and TCNL the "CM" shells and the "CO" shells of
// material model 2 keep the results of their module and are passed over.
void comoco(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kint, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> ve,
            FView<double> vnoli, FView<double> res, FView<double> unused, int32_t store, const Rgdt &rgdt_rec,
            ElementRoutine routine = nullptr, ShellResults where = ShellResults::OnThisThread);

} // namespace voran
