// The element side of the multilayer shell library, shared by the
// multilayer groups of family 5 (elem05, model 2) and every group of family
// 15 (elem15): the library routine of the element's node count, handed the
// parts of its integration data that intmc laid out (families/shells/family05.hpp,
// int5 layouts, I(p) the data from word p, g the points of a layer):
//   3 nodes   weights I(1), linear N I(g + 1), derivatives of the six-node
//             functions I(10 g + 1)
//   4 nodes   weights I(1), xi I(g + 1), eta I(2 g + 1), bilinear N I(3 g + 1)
//             and derivatives I(7 g + 1), eight-node derivatives I(23 g + 1)
//   6, 8      zeta I(1), weights I(g + 1), N I(2 g + 1), derivatives
//             I((n + 2) g + 1)
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_nonlinear.hpp"

#include "fe/elasticity.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "records/modules.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

struct Layered {
    ElementCall &c;
    const int32_t n, g;
    explicit Layered(ElementCall &call) : c(call), n(call.inel), g(call.npi) {}
    FView<double> i(int64_t words_per_point) const { return c.vint.at(words_per_point * g + 1); }
    FView<double> zeta() const { return c.vint; }
    FView<double> weights() const { return i(1); }
    FView<double> functions() const { return i(2); }
    FView<double> derivatives() const { return i(n + 2); }
};

} // namespace

std::string multilayer_routine(std::string_view prefix, int32_t nnel) {
    return std::string(prefix) + (nnel == 3 ? "3" : nnel == 4 ? "4" : "68");
}

void check_multilayer_geometry(ElementCall &c, std::string_view routine) {
    const int32_t n = c.inel;
    if (n != 3 && n != 4 && n != 6 && n != 8) ervali(routine, "NNEL", n);
    if (n <= 4) {
        if (degenerate_facet(c.vcore, n)) msg700(routine, c.ie);
        return;
    }
    // The whole thickness at each node, about the nodes.
    std::array<double, 9> h{};
    const int32_t slots = c.kprop(4);
    for (int32_t l = 1; l <= c.kprop(5); ++l)
        for (int32_t k = 1; k <= n; ++k) h[size_t(k - 1)] += c.vpree((l - 1) * slots + k);
    if (degenerate_curved_shell(c.vcore, FView<double>(h.data(), n + 1), n)) msg700(routine, c.ie);
}

void multilayer_stiffness(ElementCall &c, FView<double> k, int32_t icod) {
    const Layered e(c);
    int32_t nonlinear = 0;
    cmnoli(nonlinear);
    if (nonlinear == 1 && (e.n == 3 || e.n == 4 || e.n == 6 || e.n == 8)) {
        // The non-linear modules keep the layers' states and integrate
        // their forces at the layers' points (two across each layer): the
        // matrix takes the same points, whatever the element's own data hold.
        LayerPoints p(c.nodes, c.kprop, e.n, c.type);
        // The points integrate their law correction after correction, from
        // the state the last one reached: under the tangent method the first
        // correction of an increment is solved with the layers' elastic
        // matrices.  With the tangent of the plastic state the increment
        // starts from, an increment that unloads a layer held at its limit
        // (no stiffness left along its stress) overshot many times over,
        // the layer yielded back, and the plastic strain of that overshoot
        // stayed: the iterations circled for thousands.  The elastic matrix
        // unloads exactly and falls short of a loading, which the tangents
        // of the later iterations take up.
        if (icod == 21 && plas.imet == 2 && bfgs.iter == 1) icod = 2;
        if (e.n == 3) {
            const FacetData d = p.facets();
            rigtmc3(c.vlong, c.vcore, c.vpts, d.w, d.n, d.dn6, d.zeta, c.vpree, c.vprel, c.kprop, k, d.npi, c.nrep,
                    c.krep, c.vrep, icod);
        } else if (e.n == 4) {
            const FacetData d = p.facets();
            rigtmc4(c.vlong, c.vcore, c.vpts, d.w, d.xi, d.eta, d.n, d.dn4, d.dn8, d.zeta, c.vpree, c.vprel, k,
                    c.kprop, d.npi, c.nrep, c.krep, c.vrep, icod);
        } else {
            rigtmc68(c.vpts, c.vlong, c.nodes, k, c.vcore, p.fw(), p.fn(), p.fdn(), c.vprel, p.fzeta(), c.vpree,
                     c.kprop, c.idle, e.n, p.npi, c.nrep, c.krep, c.vrep, icod);
        }
        return;
    }
    if (e.n == 3)
        rigtmc3(c.vlong, c.vcore, c.vpts, c.vint, e.i(1), e.i(10), FView<double>(), c.vpree, c.vprel, c.kprop, k, e.g,
                c.nrep, c.krep, c.vrep, icod);
    else if (e.n == 4)
        rigtmc4(c.vlong, c.vcore, c.vpts, c.vint, e.i(1), e.i(2), e.i(3), e.i(7), e.i(23), FView<double>(), c.vpree,
                c.vprel, k, c.kprop, e.g, c.nrep, c.krep, c.vrep, icod);
    else if (e.n > 4)
        rigtmc68(c.vpts, c.vlong, c.nodes, k, c.vcore, e.weights(), e.functions(), e.derivatives(), c.vprel,
                 e.zeta(), c.vpree, c.kprop, c.idle, e.n, e.g, c.nrep, c.krep, c.vrep, icod);
}

void multilayer_geometric_stiffness(ElementCall &c) {
    const Layered e(c);
    if (e.n == 3)
        rsigtmc3(c.vcore, c.vint, e.i(1), e.i(4), c.vpree, c.vprel, c.kprop, c.vke, c.vpts, e.g, c.nrep, c.krep,
                 c.vrep);
    else if (e.n == 4)
        rsigtmc4(c.vcore, c.vint, e.i(1), e.i(2), e.i(3), e.i(15), c.vpree, c.vprel, c.vke, c.kprop, c.vpts, e.g,
                 c.nrep, c.krep, c.vrep);
    else if (e.n > 4)
        rsigtmc68(c.nodes, c.vke, c.vcore, e.weights(), e.functions(), e.derivatives(), c.vprel, e.zeta(), c.vpree,
                  c.kprop, c.vpts, c.idle, e.n, e.g, c.nrep, c.krep, c.vrep);
}

void multilayer_mass(ElementCall &c, FView<double> m) {
    const Layered e(c);
    if (e.n == 3)
        mastmc3(m, c.vint, e.i(1), c.vpree, c.vprel, c.vcore, e.g, c.nrep, c.krep, c.vrep, c.kprop);
    else if (e.n == 4)
        mastmc4(m, c.vint, e.i(1), e.i(2), e.i(3), c.vpree, c.vprel, c.vcore, e.g, c.nrep, c.krep, c.vrep, c.kprop);
    else if (e.n == 6 || e.n == 8)
        mastmc68(m, e.weights(), e.functions(), e.derivatives(), c.vpree, c.vprel, c.vcore, c.nodes, e.zeta(), e.n,
                 e.g, c.nrep, c.krep, c.vrep, c.kprop);
}

void multilayer_stresses(ElementCall &c) {
    const int32_t n = c.inel;
    if (n == 3)
        conmc3(c.vprel, c.vpree, c.vcore, c.vdle, c.kprop, c.vpts);
    else if (n == 4)
        conmc4(c.vprel, c.vpree, c.vcore, c.vdle, c.kprop, c.vpts);
    else if (n == 6 || n == 8)
        conmc68(c.nodes, c.vprel, c.vpree, c.vcore, c.vdle, c.kprop, c.vpts, n);
}

void multilayer_self_weight(ElementCall &c) {
    const Layered e(c);
    if (e.n == 3)
        poitmc3(c.vfe, c.vprel, c.vpree, c.vcore, c.vlong, c.kprop);
    else if (e.n == 4)
        poitmc4(c.vfe, c.vprel, c.vpree, c.vcore, c.vlong, c.kprop);
    else if (e.n == 6 || e.n == 8)
        poitmc68(c.nodes, c.vfe, c.vprel, c.vpree, c.vcore, c.vlong, e.functions(), e.derivatives(), e.zeta(),
                 e.weights(), c.kprop, e.n, e.g);
}

} // namespace voran
