// The spring grid of tests/support/spring_grid.hpp prepared for the sparse
// assembly loops: its model sources and the element work arrays (two nodes
// of two degrees of freedom, no integration data).
#pragma once

#include "fe/records.hpp"
#include "model/model.hpp"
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
        AssemblyModel m;
        m.vcorg = &model::vcorg;
        m.knte = &model::knte;
        m.kpnte = &model::kpnte;
        m.ktype = &model::ktype;
        m.kpgre = &model::kpgre;
        m.kprop = &model::kprop;
        m.vprop = &model::vprop;
        m.kdlnc = &model::kdlnc;
        m.vdimp = model::vdimp.view();
        m.krepn = &model::krepn;
        m.vrepv = &model::vrepv;
        m.kneq = &model::kneq;
        m.knemm = &model::knemm;
        m.kinte = kinte.view();
        m.vlong = none.view();
        m.vblock = none.view();
        m.vglobal = none.view();
        m.vprescribed = none.view();
        m.fint = &fint;
        m.routine = routine;
        return m;
    }

    AssemblyWork work() {
        AssemblyWork w;
        w.loce = kloce.view();
        w.vcore = vcore.view();
        w.vke = vke.view();
        w.vfe = vfe.view();
        w.vdle = vdle.view();
        w.vint = vint.view();
        w.vblk = velem.view();
        w.vslice = vnoli.view();
        return w;
    }
};

} // namespace voran::testing
