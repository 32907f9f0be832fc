// The passes of the non-linear modules on a multilayer shell element, shared
// by elem05 (multilayer groups) and elem15:
//   50 to 54   residual (rsmcmc); 51 to 54 with the second displacement
//              vector, the 6 NNE values after the first pinl words of the
//              element's state
//   71         stresses of the layers' elastic laws at the points
//   73         initial stresses at the points from those at the nodes
//   74         constitutive pass of every layer (pass code 4)
//   91         forces of the element's stored layer stresses
// The element's unknowns and the vectors handed on are turned to global
// axes first where nodes carry a frame; vectors go back in those frames.
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_nonlinear.hpp"
#include "records/families.hpp"

#include "fe/local_frames.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr int32_t kSigausSize = 2880;

} // namespace

void multilayer_residual(ElementCall &c) {
    const int32_t ndof = 6 * c.inel;
    std::array<double, 48> u2{};
    const FView<double> v2(u2.data(), 48);
    if (c.icod != 50)
        for (int32_t i = 1; i <= ndof; ++i) u2[size_t(i - 1)] = c.vlong(pinl.value + i);
    if (c.nrep != 0) {
        tradep(c.vdle, 6, 3, 2, c.nrep, c.krep, c.vrep);
        if (c.icod != 50) tradep(v2, 6, 3, 2, c.nrep, c.krep, c.vrep);
    }
    rsmcmc(c, v2, c.icod);
}

void multilayer_update(ElementCall &c) {
    const int32_t nne = c.inel;
    std::array<double, 48> work{};
    const FView<double> u2(work.data(), 48);
    LayerPoints pts(c.nodes, c.kprop, nne, c.type);
    LayerTables layer;
    const int32_t ncou = c.kprop(5);
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        procnlmc(c.kprop, c.vprel, c.vpree, layer.k(), layer.vm(), layer.ve(), icou, nne);
        LayerUpdate up{c.vpts, c.vlong, c.vdle, u2, c.kprop, layer, ncou, icou, 4, 0,
                       nne == 4 ? " Sous-programme CTMCNL " : " Sous-programme CTMCMC368 "};
        if (nne == 4)
            ctmcmc4(up, c.vcore, pts);
        else if (nne == 3 || nne == 6 || nne == 8)
            ctmcmc368(up, c.nodes, c.vcore, pts, nne);
    }
}

void multilayer_internal_forces(ElementCall &c) {
    const int32_t nne = c.inel, ndof = 6 * nne;
    std::array<double, 48> f{};
    const FView<double> vf(f.data(), 48);
    LayerPoints pts(c.nodes, c.kprop, nne, c.type);
    LayerTables layer;
    for (int32_t icou = 1; icou <= c.kprop(5); ++icou) {
        layer.kpm1.fill(0);
        procnlmc(c.kprop, c.vprel, c.vpree, layer.k(), layer.vm(), layer.ve(), icou, nne);
        layer_force(c, layer, c.vpts, icou, pts, vf);
        if (c.nrep != 0) tradep(vf, 6, 3, 1, c.nrep, c.krep, c.vrep);
        for (int32_t i = 1; i <= ndof; ++i) c.vfe(i) -= f[size_t(i - 1)];
    }
}

void siginimc(FView<int32_t> kn, FView<double> sig, FView<int32_t> kprop, int32_t nne, int32_t &npi,
              std::string_view type) {
    const int32_t ncou = kprop(5), p6 = 6 * gescoq.npg_layer;
    if (int64_t{ncou} * p6 > kSigausSize) ertblo("SIGINIMC", "SIGAUS", ncou * p6, kSigausSize);
    std::array<double, kSigausSize> sigaus{};
    std::array<double, 9> n{};
    std::array<double, 18> dn{};
    // The shape of the element's own functions.
    const std::string_view shape = nne == 3 ? "MBT3    " : nne == 4 ? "MBQ4    " : nne == 6 ? "MBT6    " : "MBQ8    ";
    // Where the four components land among a point's six words: the zz
    // stress is word 4 of a facet point and word 6 of a curved one.
    const int32_t slot[4] = {1, 2, 3, nne > 4 ? 6 : 4};
    // Each layer's stress is the same across it.
    LayerPoints pts(kn, kprop, nne, type);
    npi = pts.npi;
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        const int32_t first = p6 * (icou - 1);
        for (int32_t k = 1; k <= p6; ++k) sigaus[size_t(first + k - 1)] = 0.0;
        for (int32_t i = 1; i <= pts.npi; ++i) {
            inter1(pts.xi[size_t(i - 1)], pts.eta[size_t(i - 1)], kn, FView<double>(n.data(), 9),
                   FView<double>(dn.data(), 18), shape);
            for (int32_t comp = 1; comp <= 4; ++comp) {
                double s = 0.0;
                for (int32_t j = 1; j <= nne; ++j) s += n[size_t(j - 1)] * sig(first + 4 * (j - 1) + comp);
                sigaus[size_t(first + 6 * (i - 1) + slot[comp - 1] - 1)] = s;
            }
        }
        for (int32_t k = 1; k <= p6; ++k) sig(first + k) = sigaus[size_t(first + k - 1)];
    }
}

void multilayer_point_stresses(ElementCall &c) {
    // The stresses as they stand become the stored ones; under methods above
    // 100 (code 710) the stored ones stay those of the start of the step.
    if (c.icod == 71)
        for (int32_t i = 1; i <= cont.nsig; ++i) c.vlong(i) = c.vpts(i);
    if (c.nrep != 0) tradep(c.vdle, 6, 3, 2, c.nrep, c.krep, c.vrep);
    contgmc(c);
}

void multilayer_initial_stresses(ElementCall &c) {
    int32_t npi = c.npi;
    siginimc(c.nodes, c.vpts, c.kprop, c.inel, npi, c.type);
}

} // namespace voran
