// Model 106 on the solids of families 1 and 2 in module RODO: the point
// update `ctmcci` and the element internal-force increment `rsmcci`.
#include "families/solids/impact_solids.hpp"

#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>

namespace voran {

namespace {

// Each point's stored stresses, plastic strains and four scalars go with its strain increment
// through the material law and back into the element's arrays. The element routine then integrates
// the stress change since the start of the increment into nodal forces, so it must update the
// points first.
constexpr int32_t kBufferWords = 5000;

} // namespace

void ctmcci(FView<double> x, FView<double> vcone, FView<double> vnoli, FView<double> u1, FView<double> u2,
            FView<double> vn, FView<double> vdn, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode,
            int32_t nnel, int32_t npi) {
    const int32_t nstr = ndim == 2 ? 4 : 6, c1 = cont.nsig, nmax = plas.npg;
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    const bool explicit_scheme = exp_.explicit_scheme != 0;
    for (int32_t i = 1; i <= npi; ++i) {
        // Offsets count from 0: in 2D with 4 nodes, point 2 has o = 4, on = 4 and odn = 8.
        const int32_t o = (i - 1) * nstr, on = (i - 1) * nnel, odn = (i - 1) * ndim * nnel;
        // The scalars are spaced by nmax, not npi, so their places do not depend on this element's
        // point count: with c1 = 32 and nmax = 8, point 3 uses words 67, 75, 83 and 91.
        const int32_t s1 = 2 * c1 + i, s2 = s1 + nmax, s3 = s2 + nmax, s4 = s3 + nmax;
        if (explicit_scheme && mode == 1) {
            // End of a converged increment: its stresses become the start.
            for (int32_t k = 1; k <= nstr; ++k) vnoli(o + k) = vcone(o + k);
            vnoli(s4) = vnoli(s3);
            continue;
        }
        Tensor sig, fresh, epsp, eps;
        // The explicit scheme advances the current stresses by the correction u2. The implicit one
        // restarts from the stored start stresses with the whole increment u1, so the stresses of
        // earlier iterations do not add up.
        rvcone(o, explicit_scheme ? vcone : vnoli, sig, ndim, 1);
        caldef(x, explicit_scheme ? u2 : u1, inat, vn, vdn, eps, ndim, on, odn, nnel);
        rvcone(c1 + o, vnoli, epsp, ndim, 1);
        double q1 = vnoli(s1), q2 = vnoli(s2), q3 = vnoli(s3), q4 = vnoli(s4);
        if (!explicit_scheme && mode == 4) {
            // The initial hardening variable of the criterion (the yield
            // value K of criterion 12), as the explicit start sets it: at the
            // start of the increment and as the latest value.
            Tensor df, dg;
            std::array<double, 48> ddg{};
            std::array<double, 9> dkap{};
            std::array<double, 10> dres{};
            double crit = 0.0, dlam = 0.0, h = 0.0;
            int32_t m = 4;
            // For a criterion below 10, q1 keeps its stored value and is simply copied to the
            // second scalar.
            if (kprop(3) >= 10)
                rmpcri(sig, epsp, df, dg, FView<double>(ddg.data(), 48), FView<double>(dkap.data(), 9),
                       FView<double>(dres.data(), 10), vprop, crit, q1, dlam, h, kprop, ndim, m);
            vnoli(s1) = q1;
            vnoli(s2) = q1;
            continue;
        }
        if (explicit_scheme) {
            cplasd(sig, fresh, epsp, eps, vprop, kprop, q1, q2, q3, q4, ndim, mode);
        } else {
            int32_t plastic = 0;
            retmat(vprop, kprop, sig, fresh, eps, epsp, q1, q2, q3, q4, ndim, mode, plastic);
            rvcone(o, vnoli, sig, ndim, 2);
        }
        // An explicit update leaves the start stresses in vnoli alone; they move only at the
        // closing call with mode 1.
        rvcone(o, vcone, fresh, ndim, 2);
        rvcone(c1 + o, vnoli, epsp, ndim, 2);
        vnoli(s1) = q1;
        vnoli(s2) = q2;
        vnoli(s3) = q3;
        vnoli(s4) = q4;
    }
}

void rsmcci(ElementCall &c, int32_t ndim) {
    const int32_t c1 = cont.nsig, n = c.idle, nnel = c.inel, npi = c.npi;
    // Checked before the loop below writes c1 words into the fixed buffer; exactly 5000 still
    // fits.
    if (c1 > kBufferWords) ertblo("RSMCCI", "VCONT", c1, kBufferWords);
    std::array<double, kBufferWords> buffer{};
    const FView<double> vsig(buffer.data(), kBufferWords);
    const int32_t inat = ndim == 2 ? c.kprop(2) : 0;
    const VintParts v = vint_parts(c.vint, ndim, nnel, npi, false);
    // The second half of vdle starts at word n + 1, so n = 16 passes word 17 as u2.
    ctmcci(c.vcore, c.vpts, c.vlong, c.vdle, c.vdle.at(int64_t{n} + 1), v.vn, v.vdn, c.vprel, c.kprop, ndim,
           c.icod == 520 ? 1 : 0, nnel, npi);
    for (int32_t k = 1; k <= c1; ++k) vsig(k) = c.vpts(k) - c.vlong(k);
    if (ndim == 3) {
        sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, vsig, n, 3, 6, 6, nnel, npi);
    } else if (inat == 1 || inat == 3) {
        // Four stresses are stored per point, but the plane cases integrate three: zz does no work
        // through in-plane displacements.
        sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, vsig, n, 2, 4, 3, nnel, npi);
        // Plane stress alone scales by the thickness; plane strain is taken per unit thickness.
        if (inat == 3)
            for (int32_t i = 1; i <= n; ++i) c.vfe(i) *= c.vpree(1);
    } else {
        sigaxi(c.vfe, c.vcore, v.w, v.vn, v.vdn, vsig, n, 2, 4, 4, nnel, npi);
    }
    if (c.nrep != 0) tradep(c.vfe, ndim, ndim, 1, c.nrep, c.krep, c.vrep);
    for (int32_t i = 1; i <= n; ++i) c.vfe(i) = -c.vfe(i);
}

} // namespace voran
