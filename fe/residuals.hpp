// Element loops that turn element vectors into global vectors: residuals and
// internal forces (residu), reactions at the prescribed degrees of freedom
// (reac) and the reactions and contact forces of the non-linear modules
// (reacnl).  `routine` stands for libele (tests pass a family of their own).
#pragma once

#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// G (NEQ) += the element vectors of option icod at the element equations
// (cleared first when accumulate is 0).  Skips an element of type "M..."
// whose group's second real property is 0 and, with phase activation, one
// whose group is not active yet (not in the leaching loop, which sends the
// rows of elements other than relation elements through its row map).  State slices (nval) and the element rows
// of vcoel (nsig) are stored back.  When `at_prescribed` is given (NCLT), the
// element vectors at the prescribed degrees of freedom are added to it at
// their prescribed numbers too (the loads that the reactions subtract).
void residu(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> unused, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, int32_t int_unit, FView<double> vplas, int32_t nval, FView<double> vcoel,
            int32_t nsig, FView<double> u, FView<double> vprescribed, int32_t igather, FView<int32_t> kloce,
            FView<double> vcore, FView<double> vfe, FView<double> vint, FView<double> vcone, FView<double> vdle,
            FView<double> vnoli, FView<double> g, int32_t accumulate, int32_t icod, ElementRoutine routine = nullptr,
            const LeachingLoop *leaching = nullptr, FView<double> at_prescribed = FView<double>());

// RE (NCLT) = K u - F at the prescribed degrees of freedom, from the
// elements that touch one (option 6, or 624 under LINH); printed node by node
// (MEXE > 1) with the resultants per degree of freedom (always).
void reac(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
          FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
          FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
          FView<int32_t> kinte, FView<double> u, FView<double> f, FView<double> vcore, FView<int32_t> kloce,
          FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle, FView<double> re,
          FView<double> vnoli, int32_t lrec, ElementRoutine routine = nullptr);

// Reactions of the non-linear modules with their own option icod; with icum
// 1 (module RODO) also the internal forces FC at the free equations, the
// contact states of the impact nodes (contact, by equation) and the totals
// of record fcmcci; icum comes back as 5 when a contact was lost while
// contact is maintained.  kind: 0 none, 1 contact forces negative, 2 or 3
// positive.
void reacnl(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int32_t> kinte,
            int32_t int_unit, FView<double> vplas, int32_t nval, FView<double> vcoel, int32_t nsig, FView<double> u,
            FView<double> vprescribed, int32_t igather, FView<int32_t> kloce, FView<double> vcore, FView<double> vfe,
            FView<double> vint, FView<double> vcone, FView<double> vdle, FView<double> vnoli, FView<double> re,
            FView<double> fc, FView<int32_t> contact, int32_t &icum, int32_t kind, int32_t icod,
            ElementRoutine routine = nullptr);

} // namespace voran
