// The concrete-in-dynamics layers (model 106) of family 15 in the impact
// module, option codes 510 and 520: each layer's points are updated by the
// law of model 106, then the layer's stress change since the last closed
// step is integrated into the element vector:
//   F = sum over the layers of the integral of B^T (sigma - sigma_stored).
// Record exp word 1 chooses the scheme: 1 explicit (the current stresses
// corrected by the strain of the second displacement vector U2 through
// cplasd; code 520 makes the current stresses the stored ones without any
// law call), 0 implicit (from the stored stresses with the strain of U
// through retmat, which under code 520 also closes the step).
// Stress array: the current stresses in the layout of the layer pass
// (6 words a point, G3 points a layer); state array: the stored stresses,
// then the plastic strains (cont word 1 further), then four internal
// variables a point (variable k of point p of layer J at 2 C1 + 4 C (J - 1)
// + (k - 1) C + p, C = pint word 1 div NCOU).  Plane order (xx, yy, xy, zz)
// on the facets, shell order (xx, yy, xy, yz, xz, zz) on curved layers.
#include "families/shells/curved_shells.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_nonlinear.hpp"
#include "families/shells/shell_frames.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/local_frames.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr int32_t kSigWords = 2880;

// The laws whose update retmat is told to watch (its work flag set first).
bool watched_law(int32_t imat) {
    switch (imat) {
    case 16: case 28: case 31: case 32: case 33: case 36: case 44: case 51: case 52: case 53: case 60: case 61:
    case 156: case 157: case 158: return true;
    default: return imat >= 76 && imat <= 100;
    }
}

// One layer's update at its points; strain(p, v, e): the strain tensor of
// point p from the displacement vector v.
struct ImpactLayer {
    FView<double> stress, state, u, u2;
    LayerTables &layer;
    int32_t ncou, icou, flag520;
    bool shell;

    void read(FView<double> a, int32_t at, Tensor &t) const {
        if (shell)
            rvcoq(at, a, FView<double>(t.v.data(), 9), 1);
        else
            rvcone(at, a, t, 2, 1);
    }
    void store(FView<double> a, int32_t at, Tensor &t) const {
        if (shell)
            rvcoq(at, a, FView<double>(t.v.data(), 9), 2);
        else
            rvcone(at, a, t, 2, 2);
    }
    template <class Strain> void point(int32_t p, const Strain &strain) {
        const int32_t o = 6 * ((icou - 1) * gescoq.npg_layer + p - 1), c1 = cont.nsig;
        const int32_t per_layer = ncou > 0 ? pint.npg_max / ncou : 0;
        auto variable = [&](int32_t k) { return 2 * c1 + 4 * per_layer * (icou - 1) + (k - 1) * per_layer + p; };
        const bool explicit_scheme = exp_.explicit_scheme == 1;
        if (explicit_scheme && flag520 == 1) {
            for (int32_t w = 1; w <= 6; ++w) state(o + w) = stress(o + w);
            state(variable(4)) = state(variable(3));
            return;
        }
        Tensor entry, fresh, plastic, eps;
        read(explicit_scheme ? stress : state, o, entry);
        strain(p, explicit_scheme ? u2 : u, eps);
        read(state, o + c1, plastic);
        double v1 = state(variable(1)), v2 = state(variable(2)), v3 = state(variable(3)), v4 = state(variable(4));
        if (explicit_scheme) {
            cplasd(entry, fresh, plastic, eps, layer.vm(), layer.k(), v1, v2, v3, v4, 2, flag520);
        } else {
            int32_t work = watched_law(layer.law()) ? 1 : 0;
            retmat(layer.vm(), layer.k(), entry, fresh, eps, plastic, v1, v2, v3, v4, 2, flag520, work);
        }
        store(stress, o, fresh);
        if (!explicit_scheme) store(state, o, entry);
        store(state, o + c1, plastic);
        state(variable(1)) = v1;
        state(variable(2)) = v2;
        state(variable(3)) = v3;
        state(variable(4)) = v4;
    }
};

} // namespace

void ctmcci154(FView<double> x, ImpactLayerArgs a, LayerPoints &pts) {
    ImpactLayer l{a.stress, a.state, a.u, a.u2, a.layer, a.ncou, a.icou, a.flag520, false};
    const flat::Quad q = flat::quad(x);
    const FacetData d = pts.facets();
    jeje.imat = a.layer.law();
    for (jeje.point = 1; jeje.point <= d.npi; ++jeje.point)
        l.point(jeje.point, [&](int32_t p, FView<double> v, Tensor &e) {
            caldefmc4(v, d.fibre(p, 4, a.layer.vpe1), q, d.xi(p), d.eta(p), &d.dn4(8 * (p - 1) + 1),
                      &d.dn8(16 * (p - 1) + 1), e);
        });
}

void ctmcci15(FView<int32_t> kn, FView<double> x, ImpactLayerArgs a, LayerPoints &pts, int32_t nne) {
    ImpactLayer l{a.stress, a.state, a.u, a.u2, a.layer, a.ncou, a.icou, a.flag520, nne != 3};
    if (nne == 3) {
        const flat::Triangle g = flat::triangle(x);
        const FacetData d = pts.facets();
        for (int32_t p = 1; p <= d.npi; ++p)
            l.point(p, [&](int32_t pp, FView<double> v, Tensor &e) {
                caldefmc3(v, d.fibre(pp, 3, a.layer.vpe1), g, &d.dn6(12 * (pp - 1) + 1), e);
            });
        return;
    }
    if (nne != 6 && nne != 8) return;
    curved::Nodes nodes(kn, x, nne);
    for (int32_t p = 1; p <= pts.npi; ++p)
        l.point(p, [&](int32_t pp, FView<double> v, Tensor &e) {
            caldefmc68(v, x, pts.fn().at(int64_t(pp - 1) * nne + 1), pts.fdn().at(int64_t(pp - 1) * 2 * nne + 1),
                       pts.fzeta()(pp), a.layer, nodes.normals(), nne, e);
        });
}

void rsmcci15(ElementCall &c, FView<double> u2, int32_t icod) {
    const int32_t nne = c.inel, ndof = 6 * nne;
    for (int32_t i = 1; i <= ndof; ++i) c.vfe(i) = 0.0;
    // The updates are those of model 106: a group of another model holds
    // classical layer data that its laws cannot take.
    if (c.kprop(1) != 106) {
        const int32_t g =
            model::kpgre.allocated() && c.ie >= 1 && c.ie <= model::kpgre.size() ? model::kpgre(c.ie) : 0;
        stop_at_once({" ", " ICOD=510-520 non prevu pour le groupe " + std::to_string(g) + " de modele " +
                               std::to_string(c.kprop(1)),
                      " des elements de coque multicouches de la famille 15 (modele 106 seul)", " "});
    }
    const int32_t ncou = c.kprop(5), g3 = gescoq.npg_layer;
    const int64_t words = int64_t{ncou} * 6 * g3;
    if (words > kSigWords) ertblo("RSMCCI15", "SIG", static_cast<int32_t>(std::min<int64_t>(words, INT32_MAX)), kSigWords);
    std::array<double, kSigWords> sig{};
    const FView<double> vsig(sig.data(), kSigWords);
    LayerPoints pts(c.nodes, c.kprop, nne, c.type);
    LayerTables layer;
    std::array<double, 48> f{};
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        layer.kpm1.fill(0);
        const int32_t from = 6 * g3 * (icou - 1);
        for (int32_t w = 1; w <= 6 * g3; ++w) sig[size_t(from + w - 1)] = 0.0;
        layer_of(c.kprop, c.vprel, c.vpree, icou, nne, layer);
        ImpactLayerArgs a{c.vpts, c.vlong, c.vdle, u2, layer, ncou, icou, icod == 520 ? 1 : 0};
        if (nne == 4)
            ctmcci154(c.vcore, a, pts);
        else
            ctmcci15(c.nodes, c.vcore, a, pts, nne);
        for (int32_t w = from + 1; w <= from + 6 * g3; ++w) {
            if (std::fabs(c.vpts(w)) < 1e-15) c.vpts(w) = 0.0;
            vsig(w) = c.vpts(w) - c.vlong(w);
        }
        const FView<double> vf(f.data(), 48);
        layer_force(c, layer, vsig, icou, pts, vf);
        if (c.nrep != 0) tradep(vf, 6, 3, 1, c.nrep, c.krep, c.vrep);
        for (int32_t i = 1; i <= ndof; ++i) c.vfe(i) -= vf(i);
    }
    for (int32_t i = 1; i <= ndof; ++i)
        if (std::fabs(c.vfe(i)) < 1e-15) c.vfe(i) = 0.0;
}

} // namespace voran
