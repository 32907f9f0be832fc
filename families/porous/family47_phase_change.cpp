// Liquid-vapour exchange of the three-fluid models 6 and 76 of family 47:
// the kinetic coefficient mu at a point, the exchange rates stored in the
// element state at the constitutive pass and the element vector of the
// volume and heat rates they give.
//
// The exchange moves mass from the phase of higher free enthalpy to the
// other: w_1 += mu (g_1 - g_2), w_2 += mu (g_2 - g_1).  Pressures in Pa,
// absolute temperatures in K.
#include "families/porous/family47.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "laws/porous/multiphase.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kMaxPhases = 3;

// Phase-change switch of the models: on for 6 and 76.
int32_t phase_change(int32_t imod) { return imod == 6 || imod == 76 ? 1 : 0; }

int64_t slot(int32_t g, int32_t k, int32_t nph) {
    return 3 * static_cast<int64_t>(cont.nsig) + static_cast<int64_t>(g - 1) * cont.ncomp + cont.ncomp - nph + k;
}

// Pressures and temperature of point g from the nodal vector v.
void point_values(FView<double> v, FView<double> shapes, int32_t g, int32_t ndim, int32_t nph, int32_t nnel,
                  std::array<double, kMaxPhases> &p, double &t) {
    const int32_t ld = ndim + nph + 1;
    const int32_t ip = (g - 1) * nnel;
    for (int32_t i = 1; i <= nph; ++i) calpar(v, shapes, p[static_cast<std::size_t>(i - 1)], ld, ndim + i, ip, nnel);
    calpar(v, shapes, t, ld, ld, ip, nnel);
}

} // namespace

void chphas(FView<double> p, FView<double>, double t, const Tensor &eps, FView<double> w, FView<double> vprop,
            FView<int32_t> kprop, int32_t ndim, int32_t nph) {
    const int32_t imod = kprop(1);
    if (imod != 6 && imod != 76) {
        for (int32_t k = 1; k <= nph; ++k) w(k) = 0.0;
        return;
    }
    double rho1 = 0.0, rho2 = 0.0, g1 = 0.0, g2 = 0.0;
    masvol(imod, vprop, p(1), t, rho1, ndim, 1);
    masvol(imod, vprop, p(2), t, rho2, ndim, 2);
    enthal(imod, vprop, p(1), t, g1, ndim, 1);
    enthal(imod, vprop, p(2), t, g2, ndim, 2);
    std::array<double, kMaxPhases * kMaxPhases> nm{};
    mobins(imod, vprop, eps, p, t, FView<double>(nm.data(), kMaxPhases * kMaxPhases), ndim, nph);
    auto n = [&](int32_t i, int32_t j) { return nm[static_cast<std::size_t>(i - 1 + nph * (j - 1))]; };
    const double a = rho1 * (rho1 * n(1, 1) - rho2 * n(2, 1));
    const double b = rho2 * (rho2 * n(2, 2) - rho1 * n(1, 2));
    const double i1 = 1.0 / (rho1 * rho1), i2 = 1.0 / (rho2 * rho2);
    const double c = (i1 - i2) / (i1 + i2);
    double mu = 0.25 * (a + b - c * (b - a));
    if (vprop(multiphase_layout::m6::exchange(multiphase_layout::tensor_size(ndim))) < 1e-20) mu = 0.0;
    w(1) += (g1 - g2) * mu;
    w(2) += (g2 - g1) * mu;
    fwrite(esexe.listing_unit, "(10X,'Coefficient mu...........=',E12.5)", mu);
}

void chmpns(FView<double> x, FView<double> s, FView<double> vb, FView<double> va, FView<double> shapes,
            FView<double> derivatives, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode,
            int32_t nnel, int32_t npi) {
    // Only the constitutive pass computes the rates; the other modes leave
    // the stored rates of the last pass for the residual.
    if (mode != 4) return;
    const int32_t nph = std::min(kprop(3), kMaxPhases);
    const int32_t ld = ndim + nph + 1;
    for (int32_t g = 1; g <= npi; ++g) {
        // The rates of this pass, not added to those of an earlier one.
        std::array<double, kMaxPhases> w{}, p{}, p2{};
        double t = 0.0, t2 = 0.0;
        Tensor eps;
        caldfg(x, va, kprop, shapes, derivatives, eps, ndim, ld, (g - 1) * nnel, (g - 1) * ndim * nnel, nnel);
        point_values(va, shapes, g, ndim, nph, nnel, p, t);
        point_values(vb, shapes, g, ndim, nph, nnel, p2, t2);
        switch (phase_change(kprop(1))) {
        case 0: break;
        case 1:
            chphas(FView<double>(p.data(), nph), FView<double>(p2.data(), nph), t, eps, FView<double>(w.data(), nph),
                   vprop, kprop, ndim, nph);
            break;
        default: stop_with_text("(CHMPNS)");
        }
        for (int32_t k = 1; k <= nph; ++k) s(slot(g, k, nph)) = w[static_cast<std::size_t>(k - 1)];
    }
}

void rcmpns(FView<int32_t> kprop, FView<double> vprop, FView<double> x, FView<double> ib, FView<double> s,
            FView<double> r, FView<double> vb, FView<double> va, int32_t ndim, int32_t nnel, int32_t nr, int32_t npi) {
    for (int32_t k = 1; k <= nr; ++k) r(k) = 0.0;
    const int32_t imod = kprop(1);
    const int32_t nph = std::min(kprop(3), kMaxPhases);
    const int32_t ld = ndim + nph + 1;
    FView<double> weights = ib;
    FView<double> shapes = ib.at(npi + 1);
    FView<double> derivatives = ib.at(npi + static_cast<int64_t>(npi) * nnel + 1);
    chmpns(x, s, vb, va, shapes, derivatives, vprop, kprop, ndim, 0, nnel, npi);
    std::vector<double> q(static_cast<std::size_t>(npi) * kMaxPhases), h(static_cast<std::size_t>(npi));
    for (int32_t g = 1; g <= npi; ++g) {
        std::array<double, kMaxPhases> p{};
        double t = 0.0, heat = 0.0;
        point_values(va, shapes, g, ndim, nph, nnel, p, t);
        for (int32_t k = 1; k <= nph; ++k) {
            double rho = 0.0, entropy = 0.0;
            masvol(imod, vprop, p[static_cast<std::size_t>(k - 1)], t, rho, ndim, k);
            entrop(imod, vprop, p[static_cast<std::size_t>(k - 1)], t, entropy, ndim, k);
            const double m = s(slot(g, k, nph));
            q[static_cast<std::size_t>((k - 1) * npi + g - 1)] = m / rho;
            heat -= m * entropy;
        }
        h[static_cast<std::size_t>(g - 1)] = heat;
    }
    const int32_t iaxi = ndim == 2 && kprop(2) == 2 ? 1 : 0;
    std::vector<double> f(static_cast<std::size_t>(nnel));
    FView<double> fv(f.data(), nnel);
    for (int32_t k = 1; k <= nph + 1; ++k) {
        FView<double> values = k <= nph ? FView<double>(q.data() + static_cast<std::ptrdiff_t>((k - 1) * npi), npi)
                                        : FView<double>(h.data(), npi);
        fogiso(fv, x, weights, shapes, derivatives, values, nnel, nnel, npi, ndim, 1, 1, iaxi);
        // Phase rows after the displacements, the heat row last.
        const int32_t row = k <= nph ? ndim + k : ld;
        for (int32_t j = 1; j <= nnel; ++j) r((j - 1) * ld + row) = fv(j);
    }
}

} // namespace voran
