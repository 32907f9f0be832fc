// Mass of the multilayer shells and their combined matrix a K + b M.
//
// A fibre of a layer at z = e + zeta t/2 from the reference surface moves
// by u + z theta y, v - z theta x, w in the frame of a flat facet, so that
// over the layer's thickness t
//   M = integral of rho N_i N_j [ t (uu + vv + ww) + t e (u theta y - v theta x)
//                                + t (t^2/12 + e^2) (theta x theta x + theta y theta y) ] dA,
// nothing on theta z.  A curved layer of 6 or 8 nodes is integrated over its
// volume at the stored points: rho w det J H^T H, H the displacement of the
// point (calvnmc).
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"
#include "families/shells/flat_facets.hpp"
#include "families/shells/multilayer.hpp"

#include "fe/local_frames.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

namespace {

// The mass of one layer of a facet of NC corners in its frame, added to m
// (6 NC x 6 NC, row-major), from the area factor of each point (2A w or
// det J w) and the functions N (NC a point).
template <int NC>
void facet_layer_mass(const double *area, FView<double> vn, int32_t npi, LayerTables &layer, double *m) {
    constexpr int n = 6 * NC;
    const double rho = layer.vpm1[0], e = layer.vpe1[size_t(NC)];
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t at = int64_t(p - 1) * NC;
        double t = 0.0;
        for (int i = 1; i <= NC; ++i) t += vn(at + i) * layer.vpe1[size_t(i - 1)];
        const double mp = rho * t * area[p - 1], rotary = mp * (t * t / 12.0 + e * e);
        for (int i = 0; i < NC; ++i)
            for (int j = 0; j < NC; ++j) {
                const double nn = vn(at + i + 1) * vn(at + j + 1), q = mp * nn;
                double *row[6];
                for (int r = 0; r < 6; ++r) row[r] = m + (6 * i + r) * n + 6 * j;
                for (int c = 0; c < 3; ++c) row[c][c] += q;
                row[0][4] += e * q;
                row[4][0] += e * q;
                row[1][3] -= e * q;
                row[3][1] -= e * q;
                row[3][3] += rotary * nn;
                row[4][4] += rotary * nn;
            }
    }
}

// The element mass of a facet: its layers, global axes, calmas, then the
// nodal frames and packing.
template <int NC>
void facet_mass(const double *area, FView<double> vn, FView<double> vprel, FView<double> vprop, FView<int32_t> kprop,
                int32_t npi, const std::array<double, 9> &t, FView<double> mass, int32_t nrep, FView<int32_t> krep,
                FView<double> vrep) {
    constexpr int n = 6 * NC;
    double m[n * n] = {};
    LayerTables layer;
    for (int32_t icou = 1; icou <= kprop(5); ++icou) {
        layer_of(kprop, vprop, vprel, icou, NC, layer);
        facet_layer_mass<NC>(area, vn, npi, layer, m);
    }
    flat::deliver_mass(m, NC, t, mass, nrep, krep, vrep);
}

} // namespace

void mastmc3(FView<double> m, FView<double> w, FView<double> n3, FView<double> vprel, FView<double> vprop,
             FView<double> x, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep,
             FView<int32_t> kprop) {
    const flat::Triangle g = flat::triangle(x);
    double area[6] = {};
    for (int32_t p = 1; p <= npi; ++p) area[p - 1] = 2.0 * g.area * w(p);
    facet_mass<3>(area, n3, vprel, vprop, kprop, npi, g.t, m, nrep, krep, vrep);
}

void mastmc4(FView<double> m, FView<double> w, FView<double> xi, FView<double> eta, FView<double> n4,
             FView<double> vprel, FView<double> vprop, FView<double> x, int32_t npi, int32_t nrep,
             FView<int32_t> krep, FView<double> vrep, FView<int32_t> kprop) {
    QuadFrame f;
    cstcq4(x, f);
    double area[4] = {};
    for (int32_t p = 1; p <= npi; ++p) area[p - 1] = flat::quad_point(f, xi(p), eta(p)).detj * w(p);
    facet_mass<4>(area, n4, vprel, vprop, kprop, npi, f.t, m, nrep, krep, vrep);
}

void mastmc68(FView<double> m, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprel,
              FView<double> vprop, FView<double> x, FView<int32_t> kn, FView<double> zeta, int32_t nne, int32_t npi,
              int32_t nrep, FView<int32_t> krep, FView<double> vrep, FView<int32_t> kprop) {
    const int32_t ndof = 6 * nne;
    const int64_t terms = int64_t{ndof} * ndof;
    for (int64_t i = 1; i <= terms; ++i) m(i) = 0.0;
    curved::Nodes nodes(kn, x, nne);
    std::array<double, 3 * 48> h{};
    const FView<double> vh(h.data(), int64_t(h.size()));
    std::array<double, 9> jinv{}, unused{};
    const FView<double> frame(unused.data(), 3);
    LayerTables layer;
    for (int32_t icou = 1; icou <= kprop(5); ++icou) {
        layer_of(kprop, vprop, vprel, icou, nne, layer);
        const double rho = layer.vpm1[0];
        for (int32_t p = 1; p <= npi; ++p) {
            const FView<double> pn = vn.at(int64_t(p - 1) * nne + 1), pdn = vdn.at(int64_t(p - 1) * 2 * nne + 1);
            double detj = 0.0;
            jacmc(x, pn, pdn, layer.ve(), zeta(p), nodes.normals(), FView<double>(jinv.data(), 9), detj, frame, frame,
                  frame, 0, nne);
            h.fill(0.0);
            calvnmc(pn, zeta(p), layer.ve(), nodes.normals(), nne, vh);
            curved::add_point_mass(m, ndof, vh, rho * w(p) * detj);
        }
    }
    curved::complete_lower(m, ndof);
    calmas.mass = curved::translation_mass(m, nne);
    charep(m, ndof, 6, 1, 3, nrep, krep, vrep);
    curved::pack(m, ndof);
}

void rgmmc(ElementCall &c) {
    const int64_t n2 = int64_t{c.idle} * c.idle;
    multilayer_stiffness(c, c.vke, 24);
    multilayer_mass(c, c.vke.at(n2 + 1));
    for (int64_t i = 1; i <= n2; ++i) c.vke(i) = comat.a * c.vke(i) + comat.b * c.vke(n2 + i);
}

} // namespace voran
