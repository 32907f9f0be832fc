// The assembly of module BFEU (concrete in fire) and what the time loop does
// with it in every iteration: the element tangents and internal forces
// (option code 221) assembled into the non-symmetric skyline matrix and the
// internal-force vector, the prescribed displacements moved to the
// right-hand side, the convergence test of an iteration, and the element
// result pass (code 772) after a converged step.
//
// BFEU numbers every degree of freedom as an equation of its own (equation
// n is degree of freedom n) and assembles non-symmetric matrices (record
// asse word 1 = 1): the diagonal in vkgd, the upper triangle by columns in
// vkgs and the lower one by rows in vkgi with the pointers kld, in NBLOC
// blocks of at most L terms (block i holds equations keb(i) to keb(i+1) - 1).
// With NBLOC above 1 vkgs and vkgi hold two blocks (2 L terms) and block i
// lives on the block file: its upper part from record 1 + 2 R (i - 1), its
// lower part R records further.
//
// The module itself (driver, options, time loop, results): bfeu.hpp.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Every element's tangent matrix and internal forces with option code icod
// (221): the matrix into vkgd, vkgs, vkgi (and the block file), the vectors
// into vfgg (NEQ), each element's vector once even when the element is
// computed in two passes (flags in ktrav, NELT).  vum: the displacements,
// vther: the temperatures (slot NDIM of each node), both by degree of
// freedom; vimposed: the prescribed values the gather takes for negative
// equation numbers.  The element vector is cleared before each element, so
// that an element whose family does not answer icod adds nothing.
// `routine` stands for libele (tests pass a family of their own).
void assemb(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int64_t> kld,
            FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> keb, FView<double> vum,
            FView<double> vimposed, FView<double> vther, const Fint &fint_record, int32_t unit, int32_t nbloc,
            int32_t lbloc, int32_t nrec, FView<int32_t> kloce, FView<double> vcore, FView<double> vke,
            FView<double> vfe, FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vnoli,
            FView<double> vkgd, FView<double> vkgs, FView<double> vkgi, FView<double> vfgg, FView<int32_t> ktrav,
            int32_t icod, ElementRoutine routine = nullptr);

// The prescribed displacements of every condition set (re-read from the
// conditions file for each block): column e of a prescribed equation moves
// to the right-hand side vfg times its value and `factor` (1 in the first
// iteration of a step, 0 after) and is cleared, its row stays, its diagonal
// becomes -1.  ktrav and vdimp keep the last set's numbers and values,
// record cond words 1, 3, 4 its NCLT, NCLNZ, NREP.
void exdimp(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld, FView<double> vfg,
            FView<int32_t> ktrav, FView<double> vdimp, FView<int32_t> keb, int32_t unit, int32_t nbloc, int32_t lbloc,
            int32_t nrec, double factor);

// Convergence of an iteration: the work of the increment on the residual
// (NDLT terms) against the reference; flag 1 not converged, 0 converged.
// The first iteration of a step (bfgs word 1 = 1) never converges (ratio 0).
void testmeca(FView<double> vdu, FView<double> vres, double reference, double &ratio, double tol, int32_t &flag,
              const Bfgs &bfgs_record);

// The element result pass with option code icod (772): each element's
// result vector (vcone, cleared first) into its 2 x cont(1) values of vcoel.
void contrend(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
              FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
              FView<double> vimposed, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
              FView<int32_t> kinte, FView<double> vum, FView<double> vther, const Fint &fint_record,
              FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vnoli,
              FView<double> vcone, FView<double> vcoel, int32_t icod, ElementRoutine routine = nullptr);

} // namespace voran
