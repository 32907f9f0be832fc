// Element result loops: every element's results (stresses, internal
// variables) from a solution under an option code, kept per element in the
// table vcoel (NSIG = cont word 1 values per element).  `routine` stands for
// libele (tests pass a family of their own).
//
// Storage modes of contr and contrs:
//   0  the element's row = its new values
//   1  the row += its new values (plane beams under LINE first corrected by
//      the auxiliary element-load table)
//   2  massive elements "MB"/"MT" ("KB"/"KT" too in contrs): the row as stored
//      holds K values a node, interpolated to the points with the nodal
//      weights of vint, plus the new values; other types as mode 0
//   other: nothing is stored
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

void contr(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
           FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
           FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
           FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
           FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
           FView<double> vnoli, FView<double> vcoel, FView<double> aux, int32_t mode, int32_t icod,
           ElementRoutine routine = nullptr);
// contr with the caller's element matrix vke.
void contrs(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
            FView<double> vnoli, FView<double> vcoel, FView<double> aux, FView<double> vke, int32_t mode,
            int32_t icod, ElementRoutine routine = nullptr);
// The non-linear result writer's loop: always replaces; passes over the
// beam, bar, interface, joint and shell types ("PB", "PT", "BB", "BT", "FD",
// "EJ", "CO").  Leaves records assmie, eletyp, rgdt and pint alone.
void extvnl(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
            FView<double> vnoli, FView<double> vcoel, FView<double> unused, int32_t icod,
            ElementRoutine routine = nullptr);
// The threaded forms: contr and contrs with the nodal stresses and strains
// (options 7 and 712) of the solid families 1 and 2 computed side by side on
// the solver_threads() team (fe/result_batches.hpp) and stored in element
// order, so that every row is the one-thread row bit for bit.  The modules
// call them where that holds: the family's own routine, no state vectors.
void contrpar(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
              FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
              FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
              FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
              FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
              FView<double> vnoli, FView<double> vcoel, FView<double> aux, int32_t mode, int32_t icod,
              ElementRoutine routine = nullptr);
void contrspar(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
               FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
               FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
               FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
               FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint,
               FView<double> vcone, FView<double> vnoli, FView<double> vcoel, FView<double> aux, FView<double> vke,
               int32_t mode, int32_t icod, ElementRoutine routine = nullptr);

} // namespace voran
