// Stiffness of the curved multilayer shells of 6 and 8 nodes (COT6 and COQ8
// of model 2, CMT6 and CMQ8): every layer is a degenerated solid of its own,
// x = sum N_k [X_k + (zeta t_k/2 + e) V_k] with its nodal thicknesses t_k and
// its eccentricity e, integrated over its volume:
//   K = sum over layers and points  w det J  D^T M9 D,
// D the nine natural derivatives of the displacement (calvlmc) and M9 the
// layer's local plane-stress elasticity (transverse shear 5/6 G) turned onto
// them (condfmc).  Every point is taken at its own zeta across its layer:
// in DUVU, TCNL and RODO the points where the residual integrates the layer
// and its state is kept (LayerPoints), so that each fibre bends with its
// own tangent.  Each layer adds its own drilling term
// 1e-8 min t_k^3 E_d V_k V_k^T on the rotations.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"
#include "records/families.hpp"

#include "fe/dense_products.hpp"
#include "fe/elasticity.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace voran {

namespace {

constexpr double kShearFactor = 0.8333333333333334;
// The natural tangents of the layer's points, 81 reals a point.
constexpr int32_t kDmfSize = 972;
// condpmc's own limits: 12 points of 81 and of 25 reals (the full set of a
// six-node layer, which the non-linear modules integrate).
constexpr int32_t kGmatSize = 972, kDpSize = 300;

// The local elasticity C of a curved layer on (11, 22, 12, 23, 31): plane
// stress and transverse shear; zero for a law without one.
void layer_local_elasticity(FView<int32_t> kpm1, FView<double> vpm1, double c[5][5]) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) c[i][j] = 0.0;
    const int32_t imat = kpm1(1);
    double q[3][3];
    if (!layer_plane_stress(imat, vpm1, std::numbers::pi, q)) return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = q[i][j];
    if (imat == 2) {
        const double g13 = vpm1(7), g23 = vpm1(8), angle = vpm1(9) * std::numbers::pi / 180.0;
        const double cs = std::cos(angle), sn = std::sin(angle);
        c[3][3] = kShearFactor * (g13 * cs * cs + g23 * sn * sn);
        c[4][4] = kShearFactor * (g13 * sn * sn + g23 * cs * cs);
        c[3][4] = c[4][3] = kShearFactor * cs * sn * (g13 - g23);
    } else {
        c[3][3] = c[4][4] = kShearFactor * vpm1(2) / (2.0 * (1.0 + vpm1(3)));
    }
}

// E_d of the layer's drilling term: the bending modulus E / (12 (1 - nu^2)),
// for an orthotropic law the smaller of its two directions.
double drilling_modulus(FView<int32_t> kpm1, FView<double> vpm1) {
    const int32_t imat = kpm1(1);
    if (imat == 1 || (imat >= 10 && imat <= 100) || imat == 106) return vpm1(2) / (12.0 * (1.0 - vpm1(3) * vpm1(3)));
    if (imat == 2)
        return std::min(vpm1(2) / (12.0 * (1.0 - vpm1(4) * vpm1(4))), vpm1(3) / (12.0 * (1.0 - vpm1(5) * vpm1(5))));
    return 0.0;
}

// The stiffness of one layer (full ndof x ndof by columns, global axes,
// turned to the nodal frames, drilling term added) into l.
void rigcepmc68(FView<int32_t> kn, FView<double> l, FView<double> x, FView<double> w, FView<double> vn,
                FView<double> vdn, FView<double> zeta, LayerTables &layer, FView<double> dmf, int32_t ndof,
                int32_t nne, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep, int32_t icod) {
    const int64_t terms = int64_t{ndof} * ndof;
    for (int64_t i = 1; i <= terms; ++i) l(i) = 0.0;
    curved::Nodes nodes(kn, x, nne);
    const int32_t imat = layer.law();
    const bool tangent = icod == 21 && imat >= 10;
    if (icod == 21 && imat != 1 && imat != 2 && !tangent) stop_at_once({" KCG(1) non prevu dans RIGCEPMC68"});
    std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
    std::array<double, 81> m9{};
    std::array<double, 9 * 48> d{};
    const FView<double> vd(d.data(), int64_t(d.size()));
    auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
    for (int32_t p = 1; p <= npi; ++p) {
        const FView<double> pn = vn.at(int64_t(p - 1) * nne + 1), pdn = vdn.at(int64_t(p - 1) * 2 * nne + 1);
        const double z = zeta(p);
        double detj = 0.0;
        jacmc(x, pn, pdn, layer.ve(), z, nodes.normals(), FView<double>(jinv.data(), 9), detj, v3(e1), v3(e2), v3(e3),
              1, nne);
        m9.fill(0.0);
        if (tangent) {
            // dmf holds the transpose of the point's M9.
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 9; ++c) m9[size_t(r + 9 * c)] = dmf(81 * (p - 1) + c + 9 * r + 1);
        } else {
            condfmc(layer.vm(), layer.k(), FView<double>(jinv.data(), 9), v3(e1), v3(e2), v3(e3),
                    FView<double>(m9.data(), 81), FView<double>(), 1);
        }
        const double scale = detj * w(p);
        for (double &v : m9) v *= scale;
        d.fill(0.0);
        calvlmc(pn, pdn, z, layer.ve(), nodes.normals(), nne, vd);
        procbc(l, FView<double>(m9.data(), 81), vd, ndof, 9, 3);
    }
    double thinnest = 0.0;
    for (int32_t j = 1; j <= nne; ++j) {
        const double t3 = std::pow(layer.vpe1[size_t(j - 1)], 3);
        thinnest = j == 1 ? t3 : std::min(thinnest, t3);
    }
    const double drilling = 1e-8 * thinnest * drilling_modulus(layer.k(), layer.vm());
    curved::complete_lower(l, ndof);
    charep(l, ndof, 6, 1, 3, nrep, krep, vrep);
    // The drilling term goes in global components, after the turn.
    rigoz_full(drilling, nodes.normals(), nne, l);
}

} // namespace

void condfmc(FView<double> vpm1, FView<int32_t> kpm1, FView<double> g, FView<double> e1, FView<double> e2,
             FView<double> e3, FView<double> m9, FView<double> r59, int32_t mode) {
    double c[5][5];
    layer_local_elasticity(kpm1, vpm1, c);
    curved::natural_matrices(c, g, e1, e2, e3, m9, r59, mode == 1);
}

void condpmc(FView<double> stress, FView<double> state, FView<double> x, FView<double> vn, FView<double> vdn,
             FView<double> zeta, FView<int32_t> kn, LayerTables &layer, FView<double> dmf, int32_t ncou,
             int32_t icou, int32_t nne, int32_t npi) {
    for (int32_t k = 1; k <= kGmatSize; ++k) dmf(k) = 0.0;
    const int32_t imat = layer.law();
    if (imat < 10) return;
    if (81 * npi > kGmatSize) ertblo("CONDPMC", "GMAT", 81 * npi, kGmatSize);
    if (25 * npi > kDpSize) ertblo("CONDPMC", "DP", 25 * npi, kDpSize);
    const int32_t g3 = gescoq.npg_layer, c1 = cont.nsig, per_layer = pint.npg_max / ncou;
    std::array<double, kDpSize> dp{};
    curved::Nodes nodes(kn, x, nne);
    for (int32_t i = 1; i <= npi; ++i) {
        const int32_t at = 6 * ((icou - 1) * g3 + i - 1);
        std::array<double, 9> sig{}, plastic{};
        rvcoq(at, imat == 106 ? stress : state, FView<double>(sig.data(), 9), 1);
        rvcoq(at + c1, state, FView<double>(plastic.data(), 9), 1);
        std::array<double, 4> q{};
        for (int32_t m = 0; m < 4; ++m)
            q[size_t(m)] = state(2 * c1 + per_layer * 4 * (icou - 1) + i + m * per_layer);
        const FView<double> vdp(dp.data(), kDpSize);
        if (imat == 106)
            matciq(i, sig, plastic, q, layer.vm(), vdp, layer.k());
        else
            matcoqmc(i, sig, plastic, q, layer.vm(), vdp, layer.k());

        std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
        auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
        double detj = 0.0;
        jacmc(x, vn.at(int64_t(i - 1) * nne + 1), vdn.at(int64_t(i - 1) * 2 * nne + 1), layer.ve(), zeta(i),
              nodes.normals(), FView<double>(jinv.data(), 9), detj, v3(e1), v3(e2), v3(e3), 1, nne);
        // The tangent C of the point is stored by columns; C^T goes through
        // the chain, so that dmf holds the transpose of the point's M9.
        double ct[5][5];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) ct[r][c] = dp[size_t(25 * (i - 1) + c + 5 * r)];
        std::array<double, 81> m9{};
        curved::natural_matrices(ct, FView<double>(jinv.data(), 9), v3(e1), v3(e2), v3(e3),
                                 FView<double>(m9.data(), 81), FView<double>(), true);
        for (int32_t k = 0; k < 81; ++k) dmf(81 * (i - 1) + k + 1) = std::fabs(m9[size_t(k)]) < 1e-15 ? 0.0 : m9[size_t(k)];
    }
}

void rigtmc68(FView<double> stress, FView<double> state, FView<int32_t> kn, FView<double> k, FView<double> x,
              FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprop, FView<double> zeta,
              FView<double> vprel, FView<int32_t> kprop, int32_t ndof, int32_t nne, int32_t npi, int32_t nrep,
              FView<int32_t> krep, FView<double> vrep, int32_t icod) {
    const int64_t terms = int64_t{ndof} * ndof;
    for (int64_t i = 1; i <= terms; ++i) k(i) = 0.0;
    if (81 * npi > kDmfSize) ertblo("RIGTMC68", "DMF", 81 * npi, kDmfSize);
    // The module check only: every point is taken where it stands.
    int32_t nonlinear = 0;
    cmnoli(nonlinear);
    if (nne != 6 && nne != 8) return;
    std::array<double, kDmfSize> dmf{};
    std::array<double, 48 * 48> l{};
    const FView<double> vl(l.data(), int64_t(l.size()));
    LayerTables layer;
    for (int32_t icou = 1; icou <= kprop(5); ++icou) {
        layer_of(kprop, vprop, vprel, icou, nne, layer);
        if (icod == 21)
            condpmc(stress, state, x, vn, vdn, zeta, kn, layer, FView<double>(dmf.data(), kDmfSize), kprop(5), icou,
                    nne, npi);
        rigcepmc68(kn, vl, x, w, vn, vdn, zeta, layer, FView<double>(dmf.data(), kDmfSize), ndof, nne, npi, nrep, krep,
                   vrep, icod);
        for (int64_t i = 1; i <= terms; ++i) k(i) += vl(i);
    }
    curved::pack(k, ndof);
}

} // namespace voran
