// Self weight of the multilayer shells: the body force g (per unit volume,
// global axes) of every layer shared among the nodes, and the moment about
// the reference surface of a layer off it.  The densities of the laws do
// not enter: g is the weight per unit volume of the load case.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"

#include <array>

namespace voran {

namespace {

using Vec = std::array<double, 3>;

Vec cross(const Vec &a, const Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The layer vector fl of a flat facet of nc corners whose forces are
// already in place: each corner's moment e (n x F).
void facet_moments(FView<double> fl, int nc, const Vec &n, double e) {
    for (int i = 0; i < nc; ++i) {
        const Vec force{fl(6 * i + 1), fl(6 * i + 2), fl(6 * i + 3)};
        const Vec m = cross(n, force);
        for (int c = 0; c < 3; ++c) fl(6 * i + 4 + c) = e * m[size_t(c)];
    }
}

// Sums the layer vectors that `layer_vector` builds (6 nne values each)
// into f.
template <class LayerVector>
void over_layers(FView<double> f, FView<double> vprop, FView<double> vprel, FView<int32_t> kprop, int32_t nne,
                 LayerVector layer_vector) {
    const int32_t n = 6 * nne;
    for (int32_t i = 1; i <= n; ++i) f(i) = 0.0;
    LayerTables layer;
    std::array<double, 48> fl{};
    for (int32_t icou = 1; icou <= kprop(5); ++icou) {
        layer_of(kprop, vprop, vprel, icou, nne, layer);
        fl.fill(0.0);
        layer_vector(layer, FView<double>(fl.data(), n));
        for (int32_t i = 1; i <= n; ++i) f(i) += fl[size_t(i - 1)];
    }
}

} // namespace

void poitmc3(FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> g,
             FView<int32_t> kprop) {
    const flat::Triangle tri = flat::triangle(x);
    const Vec n{tri.t[2], tri.t[5], tri.t[8]};
    over_layers(f, vprop, vprel, kprop, 3, [&](LayerTables &layer, FView<double> fl) {
        poi53(fl, layer.ve(), x, g);
        facet_moments(fl, 3, n, layer.vpe1[3]);
    });
}

void poitmc4(FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> g,
             FView<int32_t> kprop) {
    QuadFrame q;
    cstcq4(x, q);
    over_layers(f, vprop, vprel, kprop, 4, [&](LayerTables &layer, FView<double> fl) {
        poi54(fl, layer.ve(), x, g);
        facet_moments(fl, 4, q.e3, layer.vpe1[4]);
    });
}

void poitmc68(FView<int32_t> kn, FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x,
              FView<double> g, FView<double> vn, FView<double> vdn, FView<double> zeta, FView<double> w,
              FView<int32_t> kprop, int32_t nne, int32_t npi) {
    curved::Nodes nodes(kn, x, nne);
    const Vec gv{g(1), g(2), g(3)};
    over_layers(f, vprop, vprel, kprop, nne, [&](LayerTables &layer, FView<double> fl) {
        const double e = layer.vpe1[size_t(nne)];
        for (int32_t p = 1; p <= npi; ++p) {
            const FView<double> np = vn.at(int64_t(p - 1) * nne + 1), dnp = vdn.at(int64_t(p - 1) * 2 * nne + 1);
            std::array<double, 9> jinv{}, unused{};
            double detj = 0.0;
            const FView<double> frame(unused.data(), 3);
            jacmc(x, np, dnp, layer.ve(), zeta(p), nodes.normals(), FView<double>(jinv.data(), 9), detj, frame, frame,
                  frame, 0, nne);
            const double volume = detj * w(p);
            for (int32_t j = 1; j <= nne; ++j) {
                const double share = np(j) * volume;
                const double z = e + zeta(p) * layer.vpe1[size_t(j - 1)] / 2.0;
                const Vec nj{nodes.v[size_t(3 * j - 3)], nodes.v[size_t(3 * j - 2)], nodes.v[size_t(3 * j - 1)]};
                const Vec m = cross(nj, gv);
                for (int c = 0; c < 3; ++c) {
                    fl(6 * (j - 1) + 1 + c) += share * gv[size_t(c)];
                    fl(6 * (j - 1) + 4 + c) += z * share * m[size_t(c)];
                }
            }
        }
    });
}

} // namespace voran
