// The global side of the leaching module VIZO: the element increments
// before an iteration (cvdel1), the assembly of its non-symmetric step
// matrix (aslixi) and of its residual (rslixi).  With relation elements of
// family 99 ("RM", between a first node A and a last node B) the rows of
// every other element go through the module's row map kperm: with kperm(B)
// = A the balance of B is added to row A and row B holds the relation's own
// row.  Equation, degree-of-freedom and node numbers coincide in VIZO.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"

#include <cstdint>
#include <string>

namespace voran {

// For every element of a diffusion or exchange family (DB, DT, EB, ET): the
// increments vumk - vum of its nodes into vdelm (NNELmax per element) and,
// unless its group is of model 96 (vdela then holds the velocities), the
// source increments G S(vumk) - G S(vum) of a group with a source table
// into the element's slice of vdela (|stride| per element), 0 otherwise.
// An empty node slot gives 0.
void cvdel1(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FView<double> vdelm,
            FView<double> vdela, FView<double> vum, FView<double> vumk, int32_t stride, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FArray<double> &vprop);

// The step matrix of option rgdt word 1 (the arguments of assem); every
// group is computed, and with `relations` the rows go through kperm.
void aslixi(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> keb,
            FView<double> vdela, int32_t nval, FView<double> vdelm, int32_t nnelmax, FView<double> vumk,
            FView<double> vprescribed, int32_t igather, const Fint &fint_record, int32_t unit, int32_t nbloc,
            int32_t lbloc, int32_t nrec, int32_t mode, FView<int32_t> kloce, FView<double> vcore, FView<double> vke,
            FView<double> vfe, FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vnoli,
            FView<double> vknd, FView<double> vkgs, FView<double> vkgi, FView<double> vfg, FView<int32_t> kperm,
            bool relations, ElementRoutine routine = nullptr);

// The residual of option rgdt word 1 added into vdum (cleared first when
// `clear` is 0), the rows of elements other than relation elements through
// kperm; vnoli and vcone are written back into vdela and vdelm.
void rslixi(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int32_t> kinte,
            int32_t int_unit, FView<double> vdela, int32_t nval, FView<double> vdelm, int32_t nnelmax,
            FView<double> vumk, FView<double> vprescribed, int32_t igather, FView<int32_t> kloce, FView<double> vcore,
            FView<double> vfe, FView<double> vint, FView<double> vcone, FView<double> vdle, FView<double> vnoli,
            FView<double> vdum, FView<int32_t> kperm, int32_t clear, ElementRoutine routine = nullptr);

} // namespace voran
