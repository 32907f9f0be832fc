// Skyline assembly of the global matrix, in memory or block by block on the
// matrix-block work file, with the forces of the prescribed values; adding
// element vectors; the right-hand sides of the load cases.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Adds a packed symmetric element matrix into the block holding equations
// first..last (vkgs positioned at the block's first term).
void ask0(int32_t ndle, int32_t first, int32_t last, FView<int32_t> loce, FView<int64_t> kld, FView<double> vke,
          FView<double> vkgs, FView<double> vkgd);
// The same for a full element matrix: k(j, i) to the upper block, k(i, j) to
// the lower one.
void ask1(int32_t ndle, int32_t first, int32_t last, FView<int32_t> loce, FView<int64_t> kld, FView<double> vke,
          FView<double> vkgs, FView<double> vkgd, FView<double> vkgi);
// ask1 for the leaching module: row r of an element other than a relation
// element (type "RM") goes to row kperm(r); columns keep their equations.
void ask2(int32_t ndle, int32_t first, int32_t last, FView<int32_t> loce, FView<int64_t> kld, FView<double> vke,
          FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<int32_t> kperm, std::string_view type);
// Whether an element type is a relation element of the leaching module
// (the name "RM" exactly).
bool leaching_relation(std::string_view type);

// The element loops of the leaching module: every group takes part (no
// activity or phase test) and, when relation elements are present, the
// rows of the other elements go through the row map kperm.
struct LeachingLoop {
    FView<int32_t> kperm;
    bool relations = false;
};

// The assembly of the coupled modules: every group takes part (no activity
// or phase test), a second global vector is gathered into the second half
// of the element unknowns, and the debug prints give element and block
// numbers in five digits.
struct CoupledLoop {
    FView<double> vglobal2, vprescribed2;
};

// Adds an element vector into a global vector (LOCE -k adds to entry k).
void asf(FView<int32_t> loce, FView<double> global, FView<double> vfe, int32_t ndle);

// The global matrix of an analysis module over the elements, by the
// family routines with option code icod.  mode 0 assembles; 1 assembles and
// accumulates into vfg the forces of the non-zero prescribed values; 2
// computes only those forces.  `routine` stands for libele (tests pass a
// family of their own).
void assem(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
           FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
           FView<double> vdimp_forces, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
           FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> keb,
           FView<double> vlong_buffer, int32_t nval, FView<double> velem_table, int32_t m, FView<double> vglobal,
           FView<double> vprescribed, int32_t igather, const Fint &fint_record, int32_t unit, int32_t nbloc,
           int32_t lbloc, int32_t nrec, int32_t mode, FView<int32_t> kloce, FView<double> vcore, FView<double> vke,
           FView<double> vfe, FView<double> vdle, FView<double> vint, FView<double> velem, FView<double> vnoli,
           FView<double> vkgd, FView<double> vkgs, FView<double> vkgi, FView<double> vfg, int32_t icod,
           ElementRoutine routine = nullptr, const LeachingLoop *leaching = nullptr,
           const CoupledLoop *coupled = nullptr);

// Right-hand sides of the NCHAR load cases packed to the equations (NEQ x
// NCHAR), the element initial stresses of the cases added to vsig; iflag 1
// when some case carried stresses.
void calvch(FArray<int32_t> &kneq, int32_t neq, FView<double> work, FView<double> vfg, FView<double> vsig,
            FView<double> vsig_work, int32_t &iflag);
// The load vectors unpacked (NDLT x NCHAR) and the stresses of the last case
// that carried some.
void calvch2(int32_t ndlt, int32_t nchar, FView<double> vectors, FView<double> vsig);
// The next load case of the load-case file on `unit`: its NDLT loads into
// `vector`; the stress record that follows a case carrying initial stresses
// is passed over.
void read_load_vector(int32_t unit, FView<double> vector, int32_t ndlt);

} // namespace voran
