// Thermo-hydric element matrices of module DTTH: conduction with the
// hydration heat of the cement, tabulated non-linear conduction and moisture
// diffusion in concrete (families 21 and 22), and the heat and moisture
// exchange of the edges and faces of families 23 and 24.
#include "families/diffusion/thermo_hydric.hpp"

#include "families/diffusion/diffusion_models.hpp"
#include "families/diffusion/exchange_elements.hpp"
#include "fe/shapes/jacobian.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The model inputs of one element and its outputs.
struct StepElement {
    FView<double> vke, vfe, vprop, vcore, vdle, w, vn, vdn;
    int32_t nnel, npi, ndim, inat;

    // Block b (0 current iterate, 1 start of step, 2 temperature of model
    // 88) of the element values at node k.
    double value(int32_t block, int32_t k) const { return vdle(int64_t{block} * asse.ndle + k); }
};

// What the models see at integration point p.
struct StepPoint {
    int32_t p = 0;
    double dv = 0.0;                    // w det J (x 2 pi r in axisymmetry)
    double u = 0.0, un = 0.0, theta = 0.0; // current, start of step, third block
    double x = 0.0, y = 0.0, z = 0.0;   // coordinates
    FView<double> n;                    // shape functions of the point
    std::array<double, 3 * kThermoHydricNodes> b{}; // global derivatives, ndim per node
    std::array<double, 3> g{};          // gradient of the current iterate

    double bd(int32_t d, int32_t k, int32_t ndim) const { return b[static_cast<std::size_t>((k - 1) * ndim + d - 1)]; }
};

// Calls add(point) at every integration point of the element.
template <class Add> void for_each_point(const StepElement &e, Add add) {
    const int32_t ndim = e.ndim, nnel = e.nnel;
    std::array<double, 9> inv{};
    const FView<double> vinv(inv.data(), inv.size());
    for (int32_t p = 1; p <= e.npi; ++p) {
        StepPoint s;
        s.p = p;
        s.n = e.vn.at(int64_t{p - 1} * nnel + 1);
        const FView<double> dn = e.vdn.at(int64_t{p - 1} * ndim * nnel + 1);
        double r = 1.0, f = 1.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            const int64_t c = int64_t{k - 1} * ndim;
            s.x += s.n(k) * e.vcore(c + 1);
            s.y += s.n(k) * e.vcore(c + 2);
            if (ndim == 3) s.z += s.n(k) * e.vcore(c + 3);
        }
        if (ndim == 2 && e.inat == 2) {
            r = s.x;
            f = kTwoPi;
        }
        double det = 0.0;
        jac(vinv, dn, e.vcore, det, 1, ndim, nnel);
        s.dv = e.w(p) * det * f * r;
        stp1dtth(FView<double>(s.b.data(), s.b.size()), dn, vinv, ndim, nnel);
        for (int32_t k = 1; k <= nnel; ++k) {
            s.u += s.n(k) * e.value(0, k);
            s.un += s.n(k) * e.value(1, k);
            s.theta += s.n(k) * e.value(2, k);
            for (int32_t d = 1; d <= ndim; ++d)
                s.g[static_cast<std::size_t>(d - 1)] += e.value(0, k) * s.bd(d, k, ndim);
        }
        add(s);
    }
}

// A conductivity tensor, full ndim x ndim by columns.
using Tensor = std::array<double, 9>;

// b(., i) . (K v), v a vector of ndim components.
double flux_product(const StepPoint &s, int32_t i, const Tensor &k, const double *v, int32_t ndim) {
    double sum = 0.0;
    for (int32_t a = 1; a <= ndim; ++a)
        for (int32_t c = 1; c <= ndim; ++c)
            sum += s.bd(a, i, ndim) * k[static_cast<std::size_t>((c - 1) * ndim + a - 1)] * v[c - 1];
    return sum;
}

// M(i, j) += [mass N_i N_j + b_i . K b_j] dV and F(i) += [source N_i - b_i .
// K g - capacity_rate N_i] dV: the implicit-Euler conduction step at one
// point.
void add_conduction(const StepElement &e, const StepPoint &s, const Tensor &k, double mass, double source,
                    double capacity_rate) {
    const int32_t n = e.nnel, ndim = e.ndim;
    std::array<double, 3> bj{};
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t d = 1; d <= ndim; ++d) bj[static_cast<std::size_t>(d - 1)] = s.bd(d, j, ndim);
        for (int32_t i = 1; i <= n; ++i)
            e.vke(i + int64_t{j - 1} * n) += (mass * s.n(i) * s.n(j) + flux_product(s, i, k, bj.data(), ndim)) * s.dv;
    }
    for (int32_t i = 1; i <= n; ++i)
        e.vfe(i) += (source * s.n(i) - flux_product(s, i, k, s.g.data(), ndim) - s.n(i) * capacity_rate) * s.dv;
}

// The symmetric tensor of model 1: 2D KX, KY, KXY; 3D KX, KY, KZ, KXY, KYZ,
// KXZ.
Tensor constant_tensor(FView<double> v, int32_t ndim) {
    if (ndim == 2) return {v(1), v(3), v(3), v(2)};
    return {v(1), v(4), v(6), v(4), v(2), v(5), v(6), v(5), v(3)};
}

void conduction(const StepElement &e, FView<double> state) {
    const Tensor k = constant_tensor(e.vprop, e.ndim);
    const double c = e.vprop(e.ndim == 2 ? 4 : 7);
    const double dt = rtxo.dt;
    // Without a heat law (no QAB) no group hydrates; its offset is then 0
    // and the Arrhenius factor at 0 degrees would be 0 / 0.
    const bool hydrating = cqab.intervals > 0 && grina.hydrating(grina.group);
    for_each_point(e, [&](const StepPoint &s) {
        double q = 0.0, dq = 0.0;
        const double qn = state(2 * int64_t{s.p} - 1);
        if (hydrating) {
            const double t = s.u + qab.offset();
            q = hydration_rate(qn) * std::exp(-qab.activation() / t);
            dq = qab.activation() * q / (t * t);
        }
        state(2 * int64_t{s.p}) = qn + dt * q;
        add_conduction(e, s, k, c / dt - dq, q, c * (s.u - s.un) / dt);
    });
}

void nonlinear_conduction(const StepElement &e, int32_t n) {
    const double dt = rtxo.dt;
    for_each_point(e, [&](const StepPoint &s) {
        LawPoint p;
        p.u = s.u;
        p.x = s.x;
        p.y = s.y;
        p.z = s.z;
        p.i = s.p;
        Tensor k{};
        conductivity_law(3, p, FView<double>(k.data(), k.size()), e.vprop, n, 244);
        // The slope of C reuses the interval that the capacity law keeps for
        // the point: value first.
        const double c = capacity_law(3, p, e.vprop, n, 244);
        const double dc = capacity_derivative(3, p, e.vprop, n);
        const double rate = (s.u - s.un) / dt;
        add_conduction(e, s, k, dc * rate + c / dt, 0.0, c * rate);
    });
}

void moisture(const StepElement &e) {
    const double a = e.vprop(1), b = e.vprop(2), q = e.vprop(3), t0 = e.vprop(4) + 273.0;
    const double dt = rtxo.dt;
    const int32_t n = e.nnel, ndim = e.ndim;
    for_each_point(e, [&](const StepPoint &s) {
        if (prtmss.ppm == 1) prtmss.mass += s.dv * s.u;
        const double t = s.theta + 273.0;
        const double d = a * std::exp(b * s.un) * (t / t0) * std::exp(-q * (1.0 / t - 1.0 / t0));
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) {
                double bb = 0.0;
                for (int32_t c = 1; c <= ndim; ++c) bb += s.bd(c, i, ndim) * s.bd(c, j, ndim);
                e.vke(i + int64_t{j - 1} * n) += (s.n(i) * s.n(j) / dt + d * bb) * s.dv;
            }
        for (int32_t i = 1; i <= n; ++i) {
            double bg = 0.0;
            for (int32_t c = 1; c <= ndim; ++c) bg += s.bd(c, i, ndim) * s.g[static_cast<std::size_t>(c - 1)];
            e.vfe(i) -= (s.n(i) * (s.u - s.un) / dt + d * bg) * s.dv;
        }
    });
}

StepElement step_element(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore,
                         FView<double> vdle, FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel,
                         int32_t npi, int32_t ndim, int32_t inat) {
    return StepElement{vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, ndim, inat};
}

} // namespace

double hydration_rate(double q) {
    const int32_t nq = cqab.intervals;
    int32_t k = 0;
    for (int32_t j = 1; j <= nq; ++j)
        if (qab.qexo(j) <= q && q <= qab.qexo(j + 1)) k = j;
    // Past the last point the cement has released all its heat; below the
    // first the first interval's rate holds.
    if (k == 0 && nq >= 1 && q > qab.qexo(nq + 1)) return 0.0;
    if (k == 0) k = 1;
    return 0.5 * qab.fqexo(k) + 0.5 * qab.fqexo(k + 1);
}

void stp1dtth(FView<double> b, FView<double> dn, FView<double> inv, int32_t ndim, int32_t nnel) {
    if (ndim != 2 && ndim != 3) return;
    for (int32_t k = 1; k <= nnel; ++k) {
        const int64_t c = int64_t{k - 1} * ndim;
        for (int32_t i = 1; i <= ndim; ++i) {
            double sum = 0.0;
            for (int32_t j = 1; j <= ndim; ++j) sum += inv(i + int64_t{j - 1} * ndim) * dn(c + j);
            b(c + i) = sum;
        }
    }
}

void rig21(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
           FView<double> w, FView<double> vn, FView<double> vdn, FView<double> state, int32_t nnel, int32_t npi,
           int32_t inat) {
    conduction(step_element(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, 2, inat), state);
}

void rig22(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
           FView<double> w, FView<double> vn, FView<double> vdn, FView<double> state, int32_t nnel, int32_t npi) {
    conduction(step_element(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, 3, 1), state);
}

void rignl21(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
             FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi, int32_t inat,
             int32_t n) {
    nonlinear_conduction(step_element(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, 2, inat), n);
}

void rignl22(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
             FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi, int32_t n) {
    nonlinear_conduction(step_element(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, 3, 1), n);
}

void righ21(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi, int32_t inat) {
    moisture(step_element(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, 2, inat));
}

void righ22(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi) {
    moisture(step_element(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, 3, 1));
}

void rig2x(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
           FView<double> vprop, FView<double> /*vpree*/, FView<double> vint, int32_t ndle, FView<double> state,
           int32_t ndim, int32_t nnel, int32_t npi) {
    for (int64_t k = 1; k <= int64_t{ndle} * ndle; ++k) vke(k) = 0.0;
    for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
    if (ndim != 2 && ndim != 3) return;
    const FView<double> w = vint, vn = vint.at(int64_t{npi} + 1), vdn = vint.at(int64_t{npi} * (nnel + 1) + 1);
    const int32_t imod = kprop(1), inat = kprop(2);
    const bool plane = ndim == 2;
    switch (imod) {
    case 1:
        if (plane)
            rig21(vke, vfe, vprop, vcore, vdle, w, vn, vdn, state, nnel, npi, inat);
        else
            rig22(vke, vfe, vprop, vcore, vdle, w, vn, vdn, state, nnel, npi);
        return;
    case 3:
        if (plane)
            rignl21(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, inat, kprop(3));
        else
            rignl22(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, kprop(3));
        return;
    case 88:
        if (plane)
            righ21(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi, inat);
        else
            righ22(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, npi);
        return;
    default: return;
    }
}

// ------------------------------------------------------------------ exchange

namespace {

// One exchange side: its integration data and the measure of its points.
struct ExchangeSide {
    FView<double> vke, vfe, vprop, vcore, vdle, w, vn, vdn;
    int32_t ndle, nnel, npi, inat;
    bool face;

    double measure(int32_t p) const {
        if (face) return face_point(vcore, vdn, nnel, p).jac * w(p);
        return edge_point(vcore, vn, vdn, nnel, p, inat == 2 ? 1 : 0).measure * w(p);
    }
    double value(int32_t p) const {
        double u = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) u += vn(int64_t{p - 1} * nnel + k) * vdle(k);
        return u;
    }
    double shape(int32_t i, int32_t p) const { return vn(int64_t{p - 1} * nnel + i); }

    // M(i, j) += slope(u) N_i N_j dl (244) or F(i) -= flux(u) N_i dl (544)
    // over the points.
    template <class Slope, class Flux> void add(int32_t icod, Slope slope, Flux flux) const {
        if (icod != 244 && icod != 544) return;
        for (int32_t p = 1; p <= npi; ++p) {
            const double dl = measure(p), u = value(p);
            if (icod == 244) {
                const double h = slope(u) * dl;
                for (int32_t j = 1; j <= nnel; ++j)
                    for (int32_t i = 1; i <= nnel; ++i) vke(i + int64_t{j - 1} * ndle) += h * shape(i, p) * shape(j, p);
            } else {
                const double f = flux(u) * dl;
                for (int32_t i = 1; i <= nnel; ++i) vfe(i) -= f * shape(i, p);
            }
        }
    }
};

// Linear exchange h (u - u_e).
void linear_exchange(const ExchangeSide &s, int32_t icod) {
    const double h = s.vprop(1), ue = teech.value;
    s.add(icod, [&](double) { return h; }, [&](double u) { return h * (u - ue); });
}

// Moisture exchange: beta(u) = a (b - u) / d, d = (b - c)^2, and the flux
// int_{u_e}^{u} beta = -(u - u_e) a (u - 2b + u_e) / (2d).
void moisture_exchange(const ExchangeSide &s, int32_t icod) {
    const double a = s.vprop(1), b = s.vprop(2), c = s.vprop(3), ue = teech.value;
    const double d = (b - c) * (b - c);
    s.add(icod, [&](double u) { return a / d * (b - u); },
          [&](double u) { return -(u - ue) * a * 0.5 * (u - 2.0 * b + ue) / d; });
}

ExchangeSide exchange_side(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle,
                           FView<int32_t> kprop, FView<double> vprop, FView<double> vint, int32_t ndle, int32_t nnel,
                           int32_t npi, bool face) {
    for (int64_t k = 1; k <= int64_t{ndle} * ndle; ++k) vke(k) = 0.0;
    for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
    return ExchangeSide{vke, vfe, vprop, vcore, vdle, vint, vint.at(int64_t{npi} + 1),
                        vint.at(int64_t{npi} * (nnel + 1) + 1), ndle, nnel, npi, face ? 1 : kprop(2), face};
}

// The exchange of an edge (rig23, righ23) or a face (rig24, righ24): model
// 88 the moisture law, any other the linear law.
void exchange_step(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle,
                   FView<int32_t> kprop, FView<double> vprop, FView<double> vint, int32_t ndle, int32_t nnel,
                   int32_t npi, int32_t icod, bool face) {
    const ExchangeSide s = exchange_side(vke, vfe, vcore, vdle, kprop, vprop, vint, ndle, nnel, npi, face);
    if (kprop(1) == 88)
        moisture_exchange(s, icod);
    else
        linear_exchange(s, icod);
}

} // namespace

void rig2xx(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
            FView<double> vprop, FView<double> vint, int32_t ndle, int32_t nnel, int32_t npi, int32_t icod) {
    exchange_step(vke, vfe, vcore, vdle, kprop, vprop, vint, ndle, nnel, npi, icod, false);
}

void rig24x(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
            FView<double> vprop, FView<double> vint, int32_t ndle, int32_t nnel, int32_t npi, int32_t icod) {
    exchange_step(vke, vfe, vcore, vdle, kprop, vprop, vint, ndle, nnel, npi, icod, true);
}

} // namespace voran
