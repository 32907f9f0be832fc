// Module TACT: linear elastic structures whose parts touch through interface
// elements of family 6, by load increments split into contact sub-steps
// with iterations on the interface states.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

// Work arrays of module TACT, allocated by the driver and released at the
// module's end.
namespace tact_m {
inline FArray<double> vpj, vres, vcore, vke, vdle, vdim1, vint, vkgd, vkgd1, vcont, vcone, vcoel, vut, vui, vtrav,
    vch, vft, vcond, vfe, vflim, vnlg, vpte, valph, vsig, vnoli, vcrit, vdut, vutac, vuitac, vkgs;
inline FArray<int32_t> kloce, kinte, keb, kpb, kcond, ktrav, ktac;
inline FArray<float> tabsp;
void release_all();
} // namespace tact_m

// One line of a contact convergence table.
struct ConvergenceLine {
    int32_t niterg = 0, niterf = 0, numsi = 0, substep = 0, iter = 0, iconv = 0;
    double ratio1 = 0.0, ratio2 = 0.0, ratio3 = 0.0;
    std::array<int32_t, 4> counts{}; // points of codes 1, 0, 3, 4
};

// The codes shown of an iteration, copy 2 of ktac, and their counts
// (codes 1, 0, 3, 4) over the points of the interface elements (kinte their
// point counts); a bonded point of law 3 slides.  In 2D a point shows its
// settled code of copy 1 (a pending code leaves the code shown as it was):
// the friction test judges a 2D point on its elastic trial stress, so that
// a sliding point that stopped, or a stopping candidate of the last
// increment that sticks, sticks below its limit and shows it.  In 3D a
// sliding point returned onto its criterion may stop by round-off, and
// keeps showing its slide until it slides on or opens.
std::array<int32_t, 4> count_states(FView<int32_t> ktac, FView<int32_t> kinte);

void imptac(int32_t nincr, int32_t niterm, double tol, int32_t iauto, int32_t knp, int32_t knd, int32_t knf,
            double dalph, FView<double> vft);
void imconv(int32_t iauto, const ConvergenceLine &line);
// The interface table: relative displacements, stresses (block 1 of vsig),
// settled codes (copy 2 of ktac) and friction criterion of every point.
void prtact(FView<int32_t> ktac, FView<double> vsig, FView<double> vutac, FView<double> normals, int32_t stride,
            FView<int32_t> kloce, FView<double> vdle);

// The TACT restart file: mode 2 writes the state, mode 1 reads it (ndp 1:
// without the displacements); the element stresses read are left in the
// first NCE x NELT values of vtrav and the element state values rebuilt in
// vnlg.  Every count is compared with the model before a value is stored.
void rptact(int32_t mode, int32_t ndp);
// The result set of an increment: displacements, element stresses and the
// settled state codes.
void sotact(int32_t nincr, int32_t incr);

void bltact();
void extact(int32_t nincr, int32_t niterm, int32_t ncond, double tol);

} // namespace voran
