// Element loops of the sparse storages: the compressed-column assembly of
// the multifrontal and PARDISO paths (asscsc, assemo, with askcsc_ns for a
// non-symmetric element matrix) and VEVU's row-compressed assembly (assmsr).
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>

namespace voran {

// The model and per-element sources shared by the loops (arguments 3 to 24
// of asscsc).  `routine` stands for libele when not null (tests).
struct AssemblyModel {
    FArray<double> *vcorg = nullptr;
    FArray<int32_t> *knte = nullptr, *kpnte = nullptr;
    FArray<std::string> *ktype = nullptr;
    FArray<int32_t> *kpgre = nullptr, *kprop = nullptr;
    FArray<double> *vprop = nullptr;
    FArray<int32_t> *kdlnc = nullptr;
    FView<double> vdimp;
    FArray<int32_t> *krepn = nullptr;
    FArray<double> *vrepv = nullptr;
    FArray<int32_t> *kneq = nullptr, *knemm = nullptr;
    FView<int32_t> kinte;      // 16: per-element integration table
    FView<double> vlong;       // 17: buffer of the paged per-element vector
    int32_t nval = 0;          // 18: its slice length (above 0: fetched)
    FView<double> vblock;      // 19: per-element block array
    int32_t nblk = 0;          // 20: its block length (above 0: copied)
    FView<double> vglobal;     // 21: values by equation
    FView<double> vprescribed; // 22: prescribed values
    int32_t igather = 0;       // 23: above 0 the element's values are gathered
    const Fint *fint = nullptr; // 24
    ElementRoutine routine = nullptr;
};

// Element work arrays (arguments 26 and 29 to 35 of asscsc).
struct AssemblyWork {
    FView<int32_t> loce;
    FView<double> vcore, vke, vfe, vdle, vint, vblk, vslice;
};

namespace int_sol {
// FLAG 0 matrix only, 1 matrix and prescribed-value forces into vflim, 2
// those forces only.  The matrix goes into the module matrix kjcn/kicn/vaval
// and, unless on the PARDISO path, into the solver's storage.
void asscsc(const Rgdt &rgdt, const Asse &asse, const AssemblyModel &m, int32_t flag, AssemblyWork &w,
            FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> vflim);
} // namespace int_sol

// The element loop of asscsc: vmat the solver's values (symmetric: seen
// through kbicn positions; non-symmetric: vaaval), pat1/pat2 its pattern
// (kbjcn/kbicn or kajinf/kaicn).
void assemo(const Rgdt &rgdt, const AssemblyModel &m, int32_t flag, AssemblyWork &w, FView<int64_t> kjcn,
            FView<int32_t> kicn, FView<double> vaval, FView<double> vmat, FView<double> vflim, FView<int64_t> kajsup,
            FView<int64_t> pat1, FView<int32_t> pat2, FView<int32_t> knb, FView<int32_t> kp1);

// Adds a full element matrix KE (NDLE x NDLE by columns) into the module
// matrix (column e holds column e of A, or row e on the PARDISO path) and,
// on the multifrontal path, into the arrows of the permuted matrix.
void askcsc_ns(int32_t neq, int32_t ndle, FView<int32_t> loce, FView<double> ke, FView<int64_t> kjcn,
               FView<int32_t> kicn, FView<double> vaval, FView<int64_t> kajsup, FView<int64_t> kajinf,
               FView<int32_t> kaicn, FView<double> vaaval, FView<int32_t> kp1);

// VEVU's assembly into the row-compressed storage (PTR, COL, VDIAG, VOFF);
// VOFF is not cleared here.
void assmsr(int32_t icod, const AssemblyModel &m, int32_t flag, AssemblyWork &w, FView<int64_t> ptr,
            FView<int32_t> col, FView<double> vdiag, FView<double> voff, FView<double> vflim);

} // namespace voran
