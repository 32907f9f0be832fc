// The one entry through which the analysis modules factorise, solve, refine
// and release, whatever solver their data chose, and the small services on
// the stored sparse matrix.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>

namespace voran {

// The dispatcher: arguments 1 to 14 of resou, then the solver arrays in
// the order kbicn, vbaval, knb, klptn, kaptn, kna, kne, kp, kp1, vrhs, kjcn,
// kicn, VAVAL, knv, kaicn, kajsup, kajinf, vaaval, kluenf, kluinf, klupar,
// ku0ptn, kl0ptn, kpbloc, and the optional unit (0: none).  The sparse LU
// factorisation enlarges kbicn or vbaval (with stat_fac::taille_i or
// taille_r) when its fronts need more room than the analysis gave.
void resoud(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld,
            int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t iunit, int32_t nbloc, int32_t lbloc,
            int32_t nrec, int32_t iopt, const Asse &asse, FArray<int32_t> &kbicn, FArray<double> &vbaval,
            FView<int32_t> knb, FView<int64_t> klptn, FView<int64_t> kaptn, FView<int32_t> kna, FView<int32_t> kne,
            FView<int32_t> kp, FView<int32_t> kp1, FView<double> vrhs, FView<int64_t> kjcn, FView<int32_t> kicn,
            FView<double> vaval, FView<int32_t> knv, FView<int32_t> kaicn, FView<int64_t> kajsup,
            FView<int64_t> kajinf, FView<double> vaaval, FView<int32_t> kluenf, FView<int32_t> kluinf,
            FView<int32_t> klupar, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn, FView<int32_t> kpbloc,
            int32_t unit = 0);

namespace int_sol {

// IOPT 0 factorise, 1 solve (VFG right-hand side in, solution out), 2 refine,
// -1 release.  `unit`, when not 0, is the unit from which the skyline
// factorisation reads the assembled blocks.
void resou(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld,
           int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t iunit, int32_t nbloc, int32_t lbloc,
           int32_t nrec, int32_t iopt, const Asse &asse, FView<double> vaval, int32_t unit = 0);

void setpiv(int32_t value);
void getpiv(int32_t &out);

// POS(i, 1): position of the diagonal of column i in the module matrix
// (0 when absent); POS(i, 2) on the multifrontal path: its position in the
// solver storage (vaaval, or vbaval for a symmetric matrix).
void camapd(FView<int64_t> kjcn, FView<int32_t> kicn, int32_t neq, const Asse &asse, FArray2<int64_t> &pos);
void setdmp(int32_t neq, const Asse &asse, FView<double> d, FArray2<int64_t> &pos);
void getmpm(int32_t neq, const Asse &asse, FView<double> v);
void setmpm(int32_t neq, const Asse &asse, FView<double> v);
// Y := Y + c X over the stored values of a module matrix.
void somcsc(FView<double> y, FView<double> x, double c, int32_t neq);

} // namespace int_sol
} // namespace voran
