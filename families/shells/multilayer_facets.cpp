// Stiffness of the flat multilayer facets, 3 nodes (COT3 of model 2) and 4
// nodes (COQ4 of model 2), and the in-plane material matrices of their
// layers.
//
// In the facet's frame a layer of thickness t (interpolated at the point)
// whose mid-surface lies at e from the nodes strains as em + z kappa, so
// that over its thickness
//   K = integral of  Bm^T t D Bm + Bb^T (t^3/12 + e^2 t) D Bb
//                  + Bm^T t e D Bb + Bb^T t e D Bm  dA,
// Bm the membrane and Bb the curvature rows of the standard facets.  The
// non-linear modules (DUVU, TCNL, RODO) keep a layer's stresses at two
// points across it, z = e -+ t / (2 sqrt 3) with half the weight each,
// and sum each point's own t D, z t D and z^2 t D: the same matrix for an
// elastic layer, and each fibre's own tangent for a plastic one.  Each
// layer adds on theta z of every node 1e-4 times the smallest diagonal term
// of its own bending block.
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"
#include "families/solids/solids.hpp"
#include "records/families.hpp"

#include "fe/elasticity.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

// The material matrices hold 9 reals for each of at most 28 points.
constexpr int32_t kMaterialSize = 256;

// The stiffness of one layer of a facet of NC corners in its frame, summed
// point by point from the compact rows (times the point's scale: 2A or
// det J) and the point's material matrix.
template <int NC> struct LayerStiffness {
    static constexpr int nm = 2 * NC, nb = 3 * NC, n = 6 * NC;
    double km[nm * nm] = {}, kb[nb * nb] = {}, kmb[nm * nb] = {}, kbm[nb * nm] = {};

    // weight: w t / scale of the point; z and zz the first and second
    // moments of the point's share of the layer about the nodes, per unit
    // thickness (e and e^2 + t^2/12 for the whole layer at its mid-surface,
    // z and z^2 for a fibre).
    void add(const double *bm, const double *bb, const double d[3][3], double weight, double z, double zz) {
        flat::add_atdb(km, nm, bm, nm, bm, d, weight);
        flat::add_atdb(kb, nb, bb, nb, bb, d, zz * weight);
        flat::add_atdb(kmb, nm, bm, nb, bb, d, z * weight);
        flat::add_atdb(kbm, nb, bb, nm, bm, d, z * weight);
    }

    // Adds the layer to the element matrix k (n x n, row-major): the blocks
    // on u, v (membrane) and w, theta x, theta y (bending), the drilling
    // term, and the lower triangle taken from the upper one (a tangent D
    // need not be symmetric).
    void add_to(double *k) const {
        double l[n * n] = {};
        auto m = [](int i) { return 6 * (i / 2) + i % 2; };
        auto b = [](int i) { return 6 * (i / 3) + 2 + i % 3; };
        for (int i = 0; i < nm; ++i)
            for (int j = 0; j < nm; ++j) l[m(i) * n + m(j)] = km[i * nm + j];
        for (int i = 0; i < nb; ++i)
            for (int j = 0; j < nb; ++j) l[b(i) * n + b(j)] = kb[i * nb + j];
        for (int i = 0; i < nm; ++i)
            for (int j = 0; j < nb; ++j) {
                l[m(i) * n + b(j)] = kmb[i * nb + j];
                l[b(j) * n + m(i)] = kbm[j * nm + i];
            }
        double smallest = std::fabs(kb[0]);
        for (int i = 1; i < nb; ++i) smallest = std::min(smallest, std::fabs(kb[i * nb + i]));
        for (int node = 0; node < NC; ++node) l[(6 * node + 5) * n + 6 * node + 5] = 1e-4 * smallest;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) k[i * n + j] += i <= j ? l[i * n + j] : l[j * n + i];
    }
};

// The 3 x 3 matrix of point p (by columns from 9 (p - 1) + 1 of d).
void point_matrix(const double *d, int32_t p, double out[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = d[9 * (p - 1) + r + 3 * c];
}

// What the element routines share: the layers, their material matrices at
// the points and the element matrix in the facet frame.
struct FacetStiffness {
    FView<double> state, stress, vprel, vprop, zeta;
    FView<int32_t> kprop;
    int32_t npi, icod;
    const char *routine;
    std::array<double, kMaterialSize> d{};
    LayerTables layer;

    FacetStiffness(FView<double> state_, FView<double> stress_, FView<double> zeta_, FView<double> vprel_,
                   FView<double> vprop_, FView<int32_t> kprop_, int32_t npi_, int32_t icod_, const char *routine_)
        : state(state_), stress(stress_), vprel(vprel_), vprop(vprop_), zeta(zeta_), kprop(kprop_), npi(npi_),
          icod(icod_), routine(routine_) {
        // The module check only: the points say how the layers bend.
        int32_t nonlinear = 0;
        cmnoli(nonlinear);
        if (int64_t{9} * npi > kMaterialSize) ertblo(routine, "D", 9 * npi, kMaterialSize);
    }
    int32_t layers() const { return kprop(5); }

    // Layer icou of the element's nne nodes and its material matrices: the
    // tangent of the stored state under option 21 for the laws from 10 on,
    // the elastic matrix otherwise.
    void start_layer(int32_t icou, int32_t nne) {
        layer_of(kprop, vprop, vprel, icou, nne, layer);
        d.fill(0.0);
        const FView<double> dv(d.data(), kMaterialSize);
        if (icod == 21 && layer.law() >= 10)
            caldpmc(stress, layer.k(), layer.vm(), state, dv, layers(), icou, npi, icod);
        else
            caldmc(layer.k(), layer.vm(), dv, npi);
    }
    // The matrix of point p: its own under option 21, that of point 1 else.
    void matrix_at(int32_t p, double out[3][3]) const { point_matrix(d.data(), icod == 21 ? p : 1, out); }
    // Adds point p (weight w / scale, linear functions n) of the current
    // layer to l.
    template <int NC>
    void add_point(LayerStiffness<NC> &l, const double *bm, const double *bb, FView<double> n, int32_t p,
                   double weight) const {
        double dp[3][3];
        matrix_at(p, dp);
        double t = 0.0;
        for (int32_t i = 1; i <= NC; ++i) t += n(NC * (p - 1) + i) * layer.vpe1[size_t(i - 1)];
        const double e = layer.vpe1[size_t(NC)];
        if (zeta.size() > 0) {
            const double z = e + zeta(p) * t / 2.0;
            l.add(bm, bb, dp, weight * t, z, z * z);
        } else {
            l.add(bm, bb, dp, weight * t, e, e * e + t * t / 12.0);
        }
    }
};

} // namespace

bool layer_plane_stress(int32_t imat, FView<double> vpm1, double pi, double d[3][3]) {
    if (imat == 1 || (imat >= 10 && imat <= 100) || imat == 106) {
        flat::plane_stress(vpm1(2), vpm1(3), d);
        return true;
    }
    if (imat != 2) return false;
    // Orthotropic, directions 1 and 2 turned by the angle of direction 1
    // from the local x axis.
    const double e1 = vpm1(2), e2 = vpm1(3), nu12 = vpm1(4), nu21 = vpm1(5), g12 = vpm1(6);
    const double angle = vpm1(9) * pi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double u = 1.0 - nu12 * nu21, p = nu12 * e2, r = nu21 * e1;
    const double c2 = c * c, s2 = s * s, cs = c * s;
    d[0][0] = (c2 * c2 * e1 + (p + r) * c2 * s2 + s2 * s2 * e2) / u + 4.0 * c2 * s2 * g12;
    d[1][1] = (s2 * s2 * e1 + (p + r) * c2 * s2 + c2 * c2 * e2) / u + 4.0 * c2 * s2 * g12;
    d[0][1] = d[1][0] = ((e1 + e2) * c2 * s2 + p * s2 * s2 + r * c2 * c2) / u - 4.0 * c2 * s2 * g12;
    d[0][2] = d[2][0] = (s2 * cs * (p - e2) + c2 * cs * (e1 - r)) / u - 2.0 * cs * (c2 - s2) * g12;
    d[1][2] = d[2][1] = (s2 * cs * (e1 - r) + c2 * cs * (p - e2)) / u + 2.0 * cs * (c2 - s2) * g12;
    d[2][2] = c2 * s2 * (e1 + e2 - p - r) / u + (c2 - s2) * (c2 - s2) * g12;
    return true;
}

bool layer_elasticity(int32_t imat, FView<double> vpm1, double d[3][3]) {
    // The facets turn an orthotropic law with pi rounded to single precision.
    return layer_plane_stress(imat, vpm1, 3.1415927410125732, d);
}

void caldmc(FView<int32_t> kpm1, FView<double> vpm1, FView<double> d, int32_t npi) {
    double m[3][3];
    if (!layer_elasticity(kpm1(1), vpm1, m)) return;
    for (int32_t p = 1; p <= std::max(npi, 1); ++p)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) d(9 * (p - 1) + r + 3 * c + 1) = m[r][c];
}

void caldpmc(FView<double> stress, FView<int32_t> kpm1, FView<double> vpm1, FView<double> state, FView<double> d,
             int32_t ncou, int32_t icou, int32_t npi, int32_t icod) {
    for (int32_t k = 1; k <= kMaterialSize; ++k) d(k) = 0.0;
    const int32_t imat = kpm1(1);
    if (imat < 10) return;
    // The stiffness reads 3 x 3 blocks: the 4 x 4 ones of an axisymmetric
    // problem kind have no place here.
    if (kpm1(2) == 2) ervali("CALDPMC", "I_CP", kpm1(2));
    const int32_t g3 = gescoq.npg_layer, c1 = cont.nsig, per_layer = pint.npg_max / ncou;
    for (int32_t i = 1; i <= npi; ++i) {
        const int32_t at = 6 * ((icou - 1) * g3 + i - 1);
        Tensor sig, epsp;
        rvcone(at, imat == 106 ? stress : state, sig, 2, 1);
        rvcone(at + c1, state, epsp, 2, 1);
        double q[4];
        for (int32_t m = 0; m < 4; ++m) q[m] = state(2 * c1 + i + 4 * per_layer * (icou - 1) + m * per_layer);
        if (imat == 106)
            matrip(i, sig, epsp, q[0], q[1], vpm1, d, kpm1, q[2], q[3]);
        else
            matrep(i, sig, epsp, q[0], q[1], vpm1, d, kpm1, q[2], q[3], icod);
    }
}

void rigtmc3(FView<double> state, FView<double> x, FView<double> stress, FView<double> w, FView<double> n3,
             FView<double> dn6, FView<double> zeta, FView<double> vprel, FView<double> vprop, FView<int32_t> kprop,
             FView<double> k, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep, int32_t icod) {
    FacetStiffness f(state, stress, zeta, vprel, vprop, kprop, npi, icod, "RIGTMC3");
    const flat::Triangle g = flat::triangle(x);
    const double two_a = 2.0 * g.area;
    double bm[3][6];
    flat::cst_rows(g, bm);
    double km[18 * 18] = {};
    for (int32_t icou = 1; icou <= f.layers(); ++icou) {
        f.start_layer(icou, 3);
        LayerStiffness<3> l;
        for (int32_t p = 1; p <= npi; ++p) {
            double bb[3][9];
            flat::bf53(&dn6(12 * (p - 1) + 1), g, bb);
            f.add_point(l, &bm[0][0], &bb[0][0], n3, p, w(p) / two_a);
        }
        l.add_to(km);
    }
    flat::facet_to_global(km, 18, g.t);
    flat::deliver(km, 18, k, nrep, krep, vrep);
}

void rigtmc4(FView<double> state, FView<double> x, FView<double> stress, FView<double> w, FView<double> xi,
             FView<double> eta, FView<double> n4, FView<double> dn4, FView<double> dn8, FView<double> zeta,
             FView<double> vprel, FView<double> vprop, FView<double> k, FView<int32_t> kprop, int32_t npi,
             int32_t nrep, FView<int32_t> krep, FView<double> vrep, int32_t icod) {
    FacetStiffness f(state, stress, zeta, vprel, vprop, kprop, npi, icod, "RIGTMC4");
    const flat::Quad q = flat::quad(x);
    double km[24 * 24] = {};
    for (int32_t icou = 1; icou <= f.layers(); ++icou) {
        f.start_layer(icou, 4);
        LayerStiffness<4> l;
        for (int32_t p = 1; p <= npi; ++p) {
            const flat::QuadPoint jp = flat::quad_point(q.f, xi(p), eta(p));
            double bm[3][8], bb[3][12];
            flat::quad_membrane_rows(q.f, jp, &dn4(8 * (p - 1) + 1), bm);
            flat::bf54(&dn8(16 * (p - 1) + 1), q, jp, bb);
            flat::flush_tiny(&bb[0][0], 36);
            f.add_point(l, &bm[0][0], &bb[0][0], n4, p, w(p) / jp.detj);
        }
        l.add_to(km);
    }
    flat::facet_to_global(km, 24, q.f.t);
    flat::deliver(km, 24, k, nrep, krep, vrep);
}

} // namespace voran
