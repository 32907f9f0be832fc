// Geometric (initial-stress) stiffness of the multilayer shells, option
// 222 of module FLAM, from the layers' stored stresses (the SIG layout: 6
// words a point, G3 points a layer).  Each point adds minus its weighted
// quadratic form of the in-plane stresses on the slopes of the transverse
// displacement:
//   K_sig = - sum over layers and points  c G^T [[sxx, sxy], [sxy, syy]] G,
// so that compression stiffens nothing and softens the buckling mode.
//   3, 4 nodes   G (2 x 3 NC) = -(Hx; Hy), the Discrete Kirchhoff rotation
//                fields at the point (their minus is the slope of w), on
//                the corners' w, theta x, theta y in the facet frame;
//                c = W h 2A (triangle) or W h det J (quadrilateral); the
//                layers' sum turned once to global axes.
//   6, 8 nodes   G = the gradient in global axes of the third displacement
//                component of the layer's kinematics (rows 7 to 9 of the
//                nine gradients) for the nodes' components in their
//                tangent frames (the normal displacement at the nodes), the
//                stresses turned from the point frame to a global tensor;
//                c = W det J over the layer's points.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"
#include "families/shells/flat_facets.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/shell_frames.hpp"
#include "records/families.hpp"

#include "fe/elasticity.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace voran {

namespace {

constexpr int32_t kSigmaSize = 1440;

// The copy of the element's layer stresses (the caller's array is never
// written) after checking that the layers fit the table.
struct Sigma {
    std::array<double, kSigmaSize> s{};
    int32_t g3 = 0;
    Sigma(int32_t ncou, const char *routine) : g3(gescoq.npg_layer) {
        const int64_t words = int64_t{ncou} * 6 * g3;
        if (words > kSigmaSize) ertblo(routine, "SIGMA", static_cast<int32_t>(std::min<int64_t>(words, INT32_MAX)),
                                       kSigmaSize);
    }
    void copy_layer(FView<double> stress, int32_t icou) {
        const int32_t from = 6 * g3 * (icou - 1);
        for (int32_t i = 1; i <= 6 * g3; ++i) s[size_t(from + i - 1)] = stress(from + i);
    }
    // Word w (1..6) of point p of layer icou.
    double at(int32_t icou, int32_t p, int32_t w) const { return s[size_t(6 * g3 * (icou - 1) + 6 * (p - 1) + w - 1)]; }
};

// kb (3 NC x 3 NC, row-major) += G^T S G for the point's slope matrix
// g = -(hx; hy) and S = -c [[sxx, sxy], [sxy, syy]].
template <int NC> void add_point(double *kb, const double *f, const flat::Sides<NC> &sides, double c, double sxx,
                                 double syy, double sxy) {
    constexpr int n = 3 * NC;
    double hx[n], hy[n];
    flat::dk_fields<NC>(f, sides, hx, hy);
    double gx[n], gy[n];
    for (int j = 0; j < n; ++j) {
        gx[j] = -hx[j];
        gy[j] = -hy[j];
    }
    const double s11 = -c * sxx, s22 = -c * syy, s12 = -c * sxy;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            kb[i * n + j] += gx[i] * (s11 * gx[j] + s12 * gy[j]) + gy[i] * (s12 * gx[j] + s22 * gy[j]);
}

// The bending block of a facet into the layer sum k (6 NC x 6 NC): corner
// i's w, theta x, theta y are rows 6 i + 2 to 6 i + 4.
template <int NC> void put_bending(double *k, const double *kb) {
    constexpr int n = 6 * NC, nb = 3 * NC;
    for (int i = 0; i < nb; ++i)
        for (int j = 0; j < nb; ++j) k[(6 * (i / 3) + 2 + i % 3) * n + 6 * (j / 3) + 2 + j % 3] += kb[i * nb + j];
}

} // namespace

void rsigtmc3(FView<double> x, FView<double> w, FView<double> n3, FView<double> n6, FView<double> vprel,
              FView<double> vprop, FView<int32_t> kprop, FView<double> ksig, FView<double> stress, int32_t npi,
              int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int32_t ncou = kprop(5);
    Sigma sigma(ncou, "RSIGTMC3");
    const flat::Triangle g = flat::triangle(x);
    double k[18 * 18] = {};
    LayerTables layer;
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        sigma.copy_layer(stress, icou);
        layer_of(kprop, vprop, vprel, icou, 3, layer);
        double kb[9 * 9] = {};
        for (int32_t p = 1; p <= npi; ++p) {
            double h = 0.0;
            for (int32_t m = 1; m <= 3; ++m) h += n3(3 * (p - 1) + m) * layer.vpe1[size_t(m - 1)];
            add_point<3>(kb, &n6(6 * (p - 1) + 1), g.sides, 2.0 * g.area * w(p) * h, sigma.at(icou, p, 1),
                         sigma.at(icou, p, 2), sigma.at(icou, p, 3));
        }
        put_bending<3>(k, kb);
    }
    flat::facet_to_global(k, 18, g.t);
    flat::deliver(k, 18, ksig, nrep, krep, vrep);
}

void rsigtmc4(FView<double> x, FView<double> w, FView<double> xi, FView<double> eta, FView<double> n4,
              FView<double> n8, FView<double> vprel, FView<double> vprop, FView<double> ksig, FView<int32_t> kprop,
              FView<double> stress, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int32_t ncou = kprop(5);
    Sigma sigma(ncou, "RSIGTMC4");
    const flat::Quad q = flat::quad(x);
    double k[24 * 24] = {};
    LayerTables layer;
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        sigma.copy_layer(stress, icou);
        layer_of(kprop, vprop, vprel, icou, 4, layer);
        double kb[12 * 12] = {};
        for (int32_t p = 1; p <= npi; ++p) {
            double h = 0.0;
            for (int32_t m = 1; m <= 4; ++m) h += n4(4 * (p - 1) + m) * layer.vpe1[size_t(m - 1)];
            const double detj = flat::quad_point(q.f, xi(p), eta(p)).detj;
            add_point<4>(kb, &n8(8 * (p - 1) + 1), q.sides, w(p) * h * detj, sigma.at(icou, p, 1),
                         sigma.at(icou, p, 2), sigma.at(icou, p, 3));
        }
        put_bending<4>(k, kb);
    }
    flat::facet_to_global(k, 24, q.f.t);
    flat::deliver(k, 24, ksig, nrep, krep, vrep);
}

void rsigtmc68(FView<int32_t> kn, FView<double> ksig, FView<double> x, FView<double> w, FView<double> vn,
               FView<double> vdn, FView<double> vprop, FView<double> zeta, FView<double> vprel, FView<int32_t> kprop,
               FView<double> stress, int32_t ndof, int32_t nne, int32_t npi, int32_t nrep, FView<int32_t> krep,
               FView<double> vrep) {
    int32_t nonlinear = 0;
    cmnoli(nonlinear);
    const int64_t terms = int64_t{ndof} * ndof;
    for (int64_t i = 1; i <= terms; ++i) ksig(i) = 0.0;
    const int32_t ncou = kprop(5);
    Sigma sigma(ncou, "RSIGTMC68");
    if (nne != 6 && nne != 8) return;
    curved::Nodes nodes(kn, x, nne);
    // The tangent frame of the mid-surface at each node (rows e1, e2, e3):
    // the matrix acts on the nodes' components in these frames, so that
    // the third component of a node is its displacement along the normal.
    static constexpr double kQ8[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    static constexpr double kT6[6][2] = {{1, 0}, {0, 1}, {0, 0}, {0.5, 0.5}, {0, 0.5}, {0.5, 0}};
    std::array<std::array<double, 9>, 8> frame{};
    for (int32_t m = 0; m < nne; ++m) {
        const double *at = nne == 8 ? kQ8[m] : kT6[m];
        curved::PlanePoint np(at[0], at[1], kn, nne);
        std::array<double, 3> f1{}, f2{}, f3{};
        reploc(FView<double>(f1.data(), 3), FView<double>(f2.data(), 3), FView<double>(f3.data(), 3), x,
               FView<double>(), np.vdn(), nne);
        for (int j = 0; j < 3; ++j) {
            frame[size_t(m)][size_t(3 * j)] = f1[size_t(j)];
            frame[size_t(m)][size_t(3 * j + 1)] = f2[size_t(j)];
            frame[size_t(m)][size_t(3 * j + 2)] = f3[size_t(j)];
        }
    }
    LayerTables layer;
    std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
    std::array<double, 9 * 48> d{};
    auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        sigma.copy_layer(stress, icou);
        layer_of(kprop, vprop, vprel, icou, nne, layer);
        for (int32_t p = 1; p <= npi; ++p) {
            const FView<double> pn = vn.at(int64_t(p - 1) * nne + 1), pdn = vdn.at(int64_t(p - 1) * 2 * nne + 1);
            double detj = 0.0;
            jacmc(x, pn, pdn, layer.ve(), zeta(p), nodes.normals(), FView<double>(jinv.data(), 9), detj, v3(e1),
                  v3(e2), v3(e3), 1, nne);
            for (double &v : jinv)
                if (std::fabs(v) < 1e-15) v = 0.0;
            // The gradient of the third displacement component in global
            // axes: rows 7 to 9 of the natural gradients turned by J^-1.
            d.fill(0.0);
            calvlmc(pn, pdn, zeta(p), layer.ve(), nodes.normals(), nne, FView<double>(d.data(), int64_t(d.size())));
            std::array<double, 3 * 48> grad{}, gw{};
            for (int32_t c = 0; c < ndof; ++c)
                for (int r = 0; r < 3; ++r) {
                    double s = 0.0;
                    for (int k = 0; k < 3; ++k) s += jinv[size_t(r + 3 * k)] * d[size_t(9 * c + 6 + k)];
                    grad[size_t(3 * c + r)] = s;
                }
            // Times the nodal frames: column j of a triple = sum over i of
            // column i times component j of e_i.
            for (int32_t c = 0; c < ndof; ++c) {
                const int32_t triple = c - c % 3, j = c % 3;
                const std::array<double, 9> &t = frame[size_t(c / 6)];
                for (int r = 0; r < 3; ++r) {
                    double s = 0.0;
                    for (int i = 0; i < 3; ++i) s += grad[size_t(3 * (triple + i) + r)] * t[size_t(i + 3 * j)];
                    gw[size_t(3 * c + r)] = s;
                }
            }
            // The point's stresses (point frame) as a global tensor.
            const double s11 = sigma.at(icou, p, 1), s22 = sigma.at(icou, p, 2), s12 = sigma.at(icou, p, 3),
                         s23 = sigma.at(icou, p, 4), s13 = sigma.at(icou, p, 5);
            double sg[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    sg[i][j] = s11 * e1[size_t(i)] * e1[size_t(j)] + s22 * e2[size_t(i)] * e2[size_t(j)] +
                               s12 * (e1[size_t(i)] * e2[size_t(j)] + e2[size_t(i)] * e1[size_t(j)]) +
                               s23 * (e2[size_t(i)] * e3[size_t(j)] + e3[size_t(i)] * e2[size_t(j)]) +
                               s13 * (e3[size_t(i)] * e1[size_t(j)] + e1[size_t(i)] * e3[size_t(j)]);
            const double c = -w(p) * detj;
            for (int32_t b = 0; b < ndof; ++b) {
                double t[3];
                for (int i = 0; i < 3; ++i)
                    t[i] = c * (sg[i][0] * gw[size_t(3 * b)] + sg[i][1] * gw[size_t(3 * b + 1)] +
                                sg[i][2] * gw[size_t(3 * b + 2)]);
                for (int32_t a = 0; a < ndof; ++a)
                    ksig(int64_t(b) * ndof + a + 1) += gw[size_t(3 * a)] * t[0] + gw[size_t(3 * a + 1)] * t[1] +
                                                         gw[size_t(3 * a + 2)] * t[2];
            }
        }
    }
    charep(ksig, ndof, 6, 1, 3, nrep, krep, vrep);
    curved::pack(ksig, ndof);
}

} // namespace voran
