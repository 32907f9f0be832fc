// The spring grid of tests/support/spring_grid.hpp prepared for the sparse
// assembly loops: its model sources and the element work arrays (two nodes
// of two degrees of freedom, no integration data).
#pragma once

#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/model_arrays.hpp"
#include "solvers/sparse_assembly.hpp"
#include "tests/support/spring_grid.hpp"

namespace voran::testing {

struct SpringGridAssembly {
    FArray<int32_t> kinte, kloce = FArray<int32_t>(4);
    FArray<double> vcore = FArray<double>(4), vke = FArray<double>(16), vfe = FArray<double>(4),
                   vdle = FArray<double>(4), vint = FArray<double>(1), velem = FArray<double>(1),
                   vnoli = FArray<double>(1), none = FArray<double>(1);

    explicit SpringGridAssembly(int32_t nelt) : kinte(2 * nelt) {}

    // The model's arrays, with `routine` computing the element matrices.
    AssemblyModel sources(ElementRoutine routine = &spring_family) {
        AssemblyModel m = whole_model_sources(kinte.view(), none.view());
        m.routine = routine;
        return m;
    }

    AssemblyWork work() {
        return {kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), velem.view(), vnoli.view()};
    }
};

} // namespace voran::testing
