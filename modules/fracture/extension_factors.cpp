// Fracture parameters by virtual crack extension: the energy release rate
// G = (-u . Delta K u / 2 + u . Delta f) / Da over the crack-tip elements of
// a tip (Delta f the change of the nodal forces of the loads on its faces),
// and the stress intensity factors from the change of that energy when the
// analytic near-tip field of a unit K1 or K2 is added to u, the extension
// then deforming the ring of quadrilaterals around the (rigid) crack-tip
// elements.  The analytic fields are those of an interface crack between
// the two materials that meet at the tip (classical for one material).
#include "modules/fracture/fracture.hpp"

#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace voran {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kListRoom = 8;

struct Neighbourhood {
    double c = 0.0, s = 0.0;
    FArray<int32_t> lista = FArray<int32_t>(kListRoom), listb = FArray<int32_t>(kListRoom);
    FArray<int32_t> crowna = FArray<int32_t>(18 * kListRoom), crownb = FArray<int32_t>(18 * kListRoom);
    FArray<int32_t> lip1 = FArray<int32_t>(6), lip2 = FArray<int32_t>(6);
    int32_t na = 0, nb = 0;
};

void neighbourhood(const LipArgs &a, int32_t i, Neighbourhood &h) {
    h.crowna.fill(0);
    h.crownb.fill(0);
    calcar(a.vcorg, a.pairs, a.ktype, a.knte, a.kpnte, a.npair, i, h.c, h.s, h.lista.view(), h.listb.view(),
           h.crowna.view(), h.crownb.view(), h.na, h.nb, h.lip1.view(), h.lip2.view(), 1);
}

// One element's nodes, coordinates and displacements.
struct ElementData {
    int32_t n = 0;
    std::array<int32_t, 10> kn{};
    std::array<double, 20> xy{}, ue{};
    FView<int32_t> nodes() { return FView<int32_t>(kn.data(), n); }
    FView<double> coords() { return FView<double>(xy.data(), 2 * int64_t{n}); }
    FView<double> u() { return FView<double>(ue.data(), 2 * int64_t{n}); }
};

void element_data(const LipArgs &a, int32_t e, ElementData &d) {
    d.n = 0;
    for (int64_t k = a.kpnte(e); k < a.kpnte(e + 1) && d.n < 10; ++k) {
        const int32_t node = a.knte(k);
        if (node == 0) continue;
        d.kn[static_cast<std::size_t>(d.n)] = node;
        d.xy[2 * static_cast<std::size_t>(d.n)] = a.vcorg(2 * int64_t{node} - 1);
        d.xy[2 * static_cast<std::size_t>(d.n) + 1] = a.vcorg(2 * int64_t{node});
        double ux = 0, uy = 0;
        depoin(a.solution, a.prescribed, a.kneq, a.kdlnc, node, ux, uy);
        d.ue[2 * static_cast<std::size_t>(d.n)] = ux;
        d.ue[2 * static_cast<std::size_t>(d.n) + 1] = uy;
        ++d.n;
    }
}

// Delta K_e of element e for the motion of travir, and the change of the
// nodal forces of the loaded faces that are its edges (x components first).
void element_derivative(const LipArgs &a, int32_t e, ElementData &d, int32_t tip, const std::array<int32_t, 5> &moving,
                        double c, double s, double da, FView<double> dke, std::array<double, 20> &dfaces) {
    std::array<double, 10> w{};
    std::array<double, 20> moved{};
    travir(d.coords(), d.nodes(), a.ktype(e), tip, moving, c, s, da, FView<double>(w.data(), d.n),
           FView<double>(moved.data(), 2 * int64_t{d.n}));
    dfaces.fill(0.0);
    loaded_face_change(d.nodes(), d.n, d.coords(), FView<double>(w.data(), d.n), c, s, da,
                       FView<double>(dfaces.data(), 2 * int64_t{d.n}));
    const int64_t g = a.kpgre(e);
    const int64_t rstride = int64_t{elem.ncm} + elem.nprel;
    rigder(d.coords(), FView<double>(moved.data(), 2 * int64_t{d.n}), da, a.vprop((g - 1) * rstride + 2),
           a.vprop((g - 1) * rstride + 3), d.n, a.kprop((g - 1) * elem.ncg + 2), c, s, dke,
           FView<double>(w.data(), d.n), a.ktype(e));
}

} // namespace

void calfg(const LipArgs &a, FView<double> work, int32_t i, int32_t tip, double da, int32_t method, int32_t set) {
    if (set != 1) stop_with_text("CALFG : ENSEMBLE D'ELEMENTS " + std::to_string(set) + " NON DISPONIBLE");
    Neighbourhood h;
    neighbourhood(a, i, h);
    FArray<double> dke(400);
    for (int32_t side = 1; side <= 2; ++side) {
        const int32_t count = side == 1 ? h.na : h.nb;
        for (int32_t k = 1; k <= count; ++k) {
            const int32_t e = side == 1 ? h.lista(k) : h.listb(k);
            ElementData d;
            element_data(a, e, d);
            std::array<double, 20> dfaces{};
            element_derivative(a, e, d, tip, {0, 0, 0, 0, 0}, h.c, h.s, da, dke.view(), dfaces);
            std::array<double, 20> fe{};
            forvir(dke.view(), d.u(), FView<double>(fe.data(), 2 * int64_t{d.n}), method, d.n);
            // G = -u . (sum Delta K_e u_e - 2 Delta f) / (2 Da): the face
            // loads that the motion stretches work on the crack's opening.
            for (int32_t k = 0; k < 2 * d.n; ++k) fe[static_cast<std::size_t>(k)] -= 2.0 * dfaces[static_cast<std::size_t>(k)];
            assvir(FView<double>(fe.data(), 2 * int64_t{d.n}), work, d.nodes(), a.kdlnc, a.kneq);
        }
    }
}

void taures(const LipArgs &a, FView<double> work, int32_t i, int32_t tip, double da, int32_t method, int32_t set,
            double &g) {
    for (int32_t q = 1; q <= codl.ndlt; ++q) work(q) = 0.0;
    calfg(a, work, i, tip, da, method, set);
    double sum = 0.0;
    for (int32_t q = 1; q <= reso.neq; ++q) sum += a.solution(q) * work(q);
    g = -sum * 0.5 / da;
}

void dlana(FView<double> vcorg, FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kpgre, FView<int32_t> kn,
           int32_t i, double c, double s, int32_t mat1, int32_t mat2, int32_t side, int32_t mode, int32_t n, double &e,
           FView<double> field) {
    SideMaterial m1, m2;
    side_material(vprop, kprop, kpgre(mat1), "DLANA", m1);
    side_material(vprop, kprop, kpgre(mat2), "DLANA", m2);
    double index = 0.0;
    pair_constants(m1, m2, index, e);
    // Side 1 lies on the clockwise side of the crack: there the field goes
    // as r^(-i index), the index taken side 1 first, so the oscillation
    // below is that of the pair taken side 2 first.  (With +index the two
    // sides would part along the bond and their strains jump there.)
    const double eps = -index;
    const SideMaterial &m = side == 1 ? m1 : m2;
    const int32_t t = fonfis.nofon(i);
    const double xt = vcorg(2 * int64_t{t} - 1), yt = vcorg(2 * int64_t{t});
    const double ep = std::exp(kPi * eps);
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t node = kn(k);
        const double dx = vcorg(2 * int64_t{node} - 1) - xt, dy = vcorg(2 * int64_t{node}) - yt;
        const double r = std::hypot(dx, dy);
        const double cs = (dx * c + dy * s) / r;
        const double theta0 = std::acos(std::min(std::fabs(cs), 1.0));
        double theta = 0.0;
        if (side == 1) theta = cs >= 0.0 ? -theta0 : theta0 - kPi;
        else theta = cs > 0.0 ? theta0 : kPi - theta0;
        const double tt = side == 1 ? std::exp((theta + kPi) * eps) : std::exp((theta - kPi) * eps);
        const double tm = m.kappa * tt - 1.0 / tt, tp = m.kappa * tt + 1.0 / tt;
        const double l = eps * std::log(r), den = eps * eps + 0.25;
        const double p = (0.5 * std::cos(l) + eps * std::sin(l)) / den;
        const double q = (0.5 * std::sin(l) - eps * std::cos(l)) / den;
        const double ch = std::cos(theta / 2), sh = std::sin(theta / 2);
        const double u1 = tm * q * ch - tp * p * sh, u2 = tm * p * ch + tp * q * sh;
        const double phi = l + theta / 2, sg = 2.0 * tt * std::sin(theta);
        const double z = (ep / (ep * ep + 1.0)) * std::sqrt(r / (2.0 * kPi)) / (2.0 * m.mu);
        double vt = 0.0, vn = 0.0;
        if (mode == 1) {
            vt = (sg * std::sin(phi) + u2) * z;
            vn = (-u1 - sg * std::cos(phi)) * z;
        } else {
            vt = (sg * std::cos(phi) - u1) * z;
            vn = (sg * std::sin(phi) - u2) * z;
        }
        field(2 * k - 1) = c * vt - s * vn;
        field(2 * k) = s * vt + c * vn;
    }
}

void kikiig(const LipArgs &a, int32_t i, double da, double cref, int32_t method, double &e, double &g, double &k1,
            double &k2) {
    Neighbourhood h;
    neighbourhood(a, i, h);
    g = k1 = k2 = 0.0;
    if (h.na < 1 || h.nb < 1)
        stop_with_text("FISSURE " + std::to_string(i) + " : PAS D'ELEMENT DE POINTE D'UN COTE S.P. KIKIIG");
    auto crown = [&](int32_t side, int32_t k, int32_t col) {
        return (side == 1 ? h.crowna : h.crownb)(18 * int64_t{k - 1} + 2 * (col - 1) + 1);
    };
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t k = 1; k <= (side == 1 ? h.na : h.nb); ++k)
            if (crown(side, k, 1) == 0)
                stop_with_text("FISSURE " + std::to_string(i) + " : ELEMENT DE POINTE " +
                               std::to_string(side == 1 ? h.lista(k) : h.listb(k)) +
                               " SANS COURONNE DE QUADRILATERES S.P. KIKIIG");
    const int32_t mat1 = crown(1, 1, 1), mat2 = crown(2, 1, 1);
    const double alpha = da;
    // The extraction needs B_m - A, A = u . Delta K u and B_m the same of
    // u + alpha w_m.  Delta K is linear, so B_m - A = alpha (u . Delta K w_m
    // + w_m . Delta K u) + alpha^2 w_m . Delta K w_m, summed here from these
    // products: taken as the difference of B_m and A, it is lost in their
    // round-off once alpha w_m is small against u (a small extension, or a
    // model whose factors are large numbers in its units).
    double sd1 = 0.0, sd2 = 0.0;
    FArray<double> dke(400);
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t k = 1; k <= (side == 1 ? h.na : h.nb); ++k) {
            const int32_t q1 = crown(side, k, 1);
            ElementData d;
            element_data(a, q1, d);
            const std::array<int32_t, 5> moving = {crown(side, k, 7), crown(side, k, 8), crown(side, k, 9),
                                                   crown(side, k, 5), crown(side, k, 6)};
            const int64_t m = 2 * int64_t{d.n};
            std::array<double, 20> w1{}, w2{}, f0{}, f1{}, f2{};
            dlana(a.vcorg, a.vprop, a.kprop, a.kpgre, d.nodes(), i, h.c, h.s, mat1, mat2, side, 1, d.n, e,
                  FView<double>(w1.data(), m));
            dlana(a.vcorg, a.vprop, a.kprop, a.kpgre, d.nodes(), i, h.c, h.s, mat1, mat2, side, 2, d.n, e,
                  FView<double>(w2.data(), m));
            std::array<double, 20> dfaces{};
            element_derivative(a, q1, d, fonfis.nofon(i), moving, h.c, h.s, da, dke.view(), dfaces);
            forvir(dke.view(), d.u(), FView<double>(f0.data(), m), method, d.n);
            forvir(dke.view(), FView<double>(w1.data(), m), FView<double>(f1.data(), m), method, d.n);
            forvir(dke.view(), FView<double>(w2.data(), m), FView<double>(f2.data(), m), method, d.n);
            // The products come x components first; so do the vectors here.
            double uw1 = 0.0, w1u = 0.0, w1w1 = 0.0, uw2 = 0.0, w2u = 0.0, w2w2 = 0.0, w1f = 0.0, w2f = 0.0;
            for (int32_t p = 0; p < d.n; ++p)
                for (int32_t comp = 0; comp < 2; ++comp) {
                    const std::size_t node_order = static_cast<std::size_t>(2 * p + comp);
                    const std::size_t x_first = static_cast<std::size_t>(comp * d.n + p);
                    uw1 += d.ue[node_order] * f1[x_first];
                    w1u += w1[node_order] * f0[x_first];
                    w1w1 += w1[node_order] * f1[x_first];
                    uw2 += d.ue[node_order] * f2[x_first];
                    w2u += w2[node_order] * f0[x_first];
                    w2w2 += w2[node_order] * f2[x_first];
                    w1f += w1[node_order] * dfaces[x_first];
                    w2f += w2[node_order] * dfaces[x_first];
                }
            // The auxiliary fields leave the faces free; the loads on the
            // faces work on them through the change Delta f of their nodal
            // forces, as on u in G: -2 alpha w_m . Delta f.
            sd1 += alpha * (uw1 + w1u) + alpha * alpha * w1w1 - 2.0 * alpha * w1f;
            sd2 += alpha * (uw2 + w2u) + alpha * alpha * w2w2 - 2.0 * alpha * w2f;
        }
    // K_m = (g - (B_m / 2) / alpha) / (2 c e) - c / 2 with g = (A / 2) / alpha.
    k1 = (-(sd1 / 2.0) / alpha) / (2.0 * cref * e) - cref / 2.0;
    if (k1 < 0.0) k1 = 0.0;
    k2 = (-(sd2 / 2.0) / alpha) / (2.0 * cref * e) - cref / 2.0;
    g = (k1 * k1 + k2 * k2) * e;
}

} // namespace voran
