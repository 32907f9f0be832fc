// Element family 51, the terms of module MPVF on the six-node triangle VBT6:
// plane-strain mechanics by finite elements, water and gas balances of the
// three vertex volumes by finite volumes.
//
//   ICOD    computes
//   -51     elms51: the Newton matrix d r / d x (NDLE x NDLE, column-major,
//           non-symmetric) and the vector -r of the element residual r
//   -52     elea51: the initial hydrostatic state of the vertices
//   7       elct51: stresses and water and gas fluxes at the six nodes
//
// Unknowns of node k in the element vector: 4k-3 ux, 4k-2 uy, 4k-1 the
// water saturation S, 4k the water pressure p (S and p carry equations at
// the vertices 1 to 3 only).  The gas pressure is p + s(S), s the suction
// of the group's retention table.  Units are those of the data; gravity
// acts along -y.
//
// Parameters VPROP(1..14): bulk density, E, nu, rho_w, c_g (gas density
// per unit gas pressure), mu_w, mu_g, g, porosity n, kxx, kxy, kyy, p_ref
// (water pressure at the water table), y of the water table.
//
// The saturation block of the group (c.vlong): Smin, Smax, then the tables
// kw, kg, suction v (decreasing) and I (integral of 1 - S over the suction)
// at the NPSAT + 1 saturations Smin + i dS.
#include "families/porous/family51.hpp"

#include "fe/family_routines.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"

#include <array>
#include <cmath>
#include <algorithm>
#include <string>

namespace voran {

namespace {

constexpr int32_t kNodes = 6;

// 1-based small arrays of the element.
template <int N> using Vec = std::array<double, N + 1>;
using Mat6 = std::array<std::array<double, kNodes + 1>, kNodes + 1>;
using Mat63 = std::array<std::array<double, 4>, kNodes + 1>;
using Mat3 = std::array<std::array<double, 4>, 4>;

int32_t pos_ux(int32_t k) { return 4 * k - 3; }
int32_t pos_uy(int32_t k) { return 4 * k - 2; }
int32_t pos_s(int32_t k) { return 4 * k - 1; }
int32_t pos_p(int32_t k) { return 4 * k; }

// The group's retention and permeability tables.
struct Tables {
    FView<double> block;
    int32_t n = 0; // NPSAT
    double smin = 0.0, smax = 0.0, ds = 0.0;
    double kw(int32_t i) const { return block(3 + i); }
    double kg(int32_t i) const { return block(n + 4 + i); }
    double v(int32_t i) const { return block(2 * n + 5 + i); }
    double integral(int32_t i) const { return block(3 * n + 6 + i); }
};

Tables tables_of(const ElementCall &c) {
    Tables t;
    t.block = c.vlong;
    t.n = inpsat.npsat;
    t.smin = c.vlong(1);
    t.smax = c.vlong(2);
    t.ds = (t.smax - t.smin) / t.n;
    return t;
}

// Saturation and integral at suction s (table interpolation in s); j the
// interval holding s, 0 outside the table.
void lookup(const Tables &tb, double s, double &sat, double &integ, int32_t &j) {
    j = 0;
    if (s > tb.v(0)) {
        sat = tb.smin;
        integ = tb.integral(0);
        return;
    }
    if (s <= tb.v(tb.n)) {
        sat = tb.smax;
        integ = tb.integral(tb.n);
        return;
    }
    // The retention search needs one interval: NPSAT >= 1 is checked when
    // the module header is read.
    if (tb.n < 1) stop_at_once({});
    for (j = tb.n; j >= 1; --j)
        if (s <= tb.v(j - 1)) break;
    const double dv = tb.v(j) - tb.v(j - 1);
    const double t = (s - tb.v(j - 1)) / dv;
    sat = tb.smin + (j - 1 + t) * tb.ds;
    integ = tb.integral(j - 1) + dv * t * (1.0 - sat + t * tb.ds / 2.0);
}

// Position of saturation S on the uniform saturation grid: interval m
// (end intervals extrapolated) and fraction t.
void grid_position(const Tables &tb, double sat, int32_t &m, double &t) {
    const double b = (sat - tb.smin) / tb.ds;
    // Truncation toward zero; below the table and above it the end
    // intervals extend.
    m = b < 0.0 ? 0 : b >= tb.n ? tb.n - 1 : static_cast<int32_t>(b);
    t = b - m;
}

// Vertex state of one element vector.
struct VertexState {
    Vec<3> p{}, sat{}, s{}, ds{}, e{}, integ{};
    Vec<kNodes> ux{}, uy{};
};

// elev51
VertexState vertex_state(const Tables &tb, FView<double> vec, int32_t nnel, int32_t nsom) {
    VertexState st;
    for (int32_t k = 1; k <= nnel; ++k) {
        st.ux[k] = vec(pos_ux(k));
        st.uy[k] = vec(pos_uy(k));
    }
    for (int32_t k = 1; k <= nsom; ++k) {
        const double sat = vec(pos_s(k));
        st.p[k] = vec(pos_p(k));
        st.sat[k] = sat;
        int32_t m = 0;
        double t = 0.0;
        grid_position(tb, sat, m, t);
        const double dv = tb.v(m + 1) - tb.v(m);
        st.s[k] = tb.v(m) + dv * t;
        st.ds[k] = dv / tb.ds;
        st.e[k] = st.ds[k] * (1.0 - sat);
        st.integ[k] = tb.integral(m) + st.ds[k] * (t * tb.ds) * (t * tb.ds / 2.0 + 1.0 - sat);
    }
    return st;
}

// The element's geometry, parameters and initial state (elin51).
struct Element {
    int32_t nnel = 0, nsom = 0;
    double rho = 0, young = 0, nu = 0, rhow = 0, cg = 0, muw = 0, mug = 0, g = 0, poro = 0, kxx = 0, kxy = 0,
           kyy = 0, pref = 0, ywt = 0, rhog_ref = 0;
    Vec<3> x{}, y{}, b{}, c{}, beta{}, gamma{}, vol{};
    double area = 0.0;
    Vec<3> sat_init{}, p_init{}, pi_init{};
};

Element elin51(const ElementCall &c, const Tables &tb) {
    rcstes = Rcstes{};
    Element el;
    el.nnel = std::min(c.inel, kNodes);
    el.nsom = c.inel / 2;
    const FView<double> &pr = c.vprel;
    el.rho = pr(1);
    el.young = pr(2);
    el.nu = pr(3);
    el.rhow = pr(4);
    el.cg = pr(5);
    el.muw = pr(6);
    el.mug = pr(7);
    el.g = pr(8);
    el.poro = pr(9);
    el.kxx = pr(10);
    el.kxy = pr(11);
    el.kyy = pr(12);
    el.pref = pr(13);
    el.ywt = pr(14);
    el.rhog_ref = el.cg * el.pref;
    for (int32_t k = 1; k <= 3; ++k) {
        el.x[k] = c.vcore(2 * k - 1);
        el.y[k] = c.vcore(2 * k);
    }
    for (int32_t i = 1; i <= 3; ++i) {
        const int32_t j = i % 3 + 1, k = j % 3 + 1;
        el.b[i] = el.y[j] - el.y[k];
        el.c[i] = el.x[k] - el.x[j];
    }
    el.area = (el.b[2] * el.c[3] - el.b[3] * el.c[2]) / 2.0;
    for (int32_t i = 1; i <= 3; ++i) {
        el.vol[i] = el.area / 3.0;
        el.beta[i] = el.b[i] / (2.0 * el.area);
        el.gamma[i] = el.c[i] / (2.0 * el.area);
    }
    // Hydrostatic water below and above the table: above it the water
    // pressure keeps falling with height and the gas stands at its own
    // hydrostatic pressure p_ref - rho_g g h, so a column left alone stays
    // at rest (a zero water pressure there would drive both fluids).
    for (int32_t k = 1; k <= el.nsom && k <= 3; ++k) {
        const double h = el.y[k] - el.ywt;
        double integ = 0.0;
        if (h <= 0.0) {
            el.sat_init[k] = 1.0;
        } else {
            const double sh = (el.rhow - el.rhog_ref) * el.g * h;
            int32_t j = 0;
            lookup(tb, sh, el.sat_init[k], integ, j);
        }
        el.p_init[k] = el.pref - el.rhow * el.g * h;
        el.pi_init[k] = el.p_init[k] + integ;
    }
    return el;
}

// Derivatives of the six quadratic shape functions at area coordinates L.
void shape_derivatives(const Element &el, const Vec<3> &l, Vec<kNodes> &dx, Vec<kNodes> &dy) {
    static constexpr int32_t ends[4][2] = {{1, 2}, {2, 3}, {3, 1}, {0, 0}};
    for (int32_t i = 1; i <= 3; ++i) {
        dx[i] = (4.0 * l[i] - 1.0) * el.beta[i];
        dy[i] = (4.0 * l[i] - 1.0) * el.gamma[i];
    }
    for (int32_t m = 0; m < 3; ++m) {
        const int32_t a = ends[m][0], b = ends[m][1];
        dx[4 + m] = 4.0 * (l[a] * el.beta[b] + l[b] * el.beta[a]);
        dy[4 + m] = 4.0 * (l[a] * el.gamma[b] + l[b] * el.gamma[a]);
    }
}

// elri51: transmissibilities, the exact integrals of the derivative
// products (the edge-midpoint rule integrates quadratics exactly) and the
// couplings of the node displacements with the vertex volumes.
struct Matrices {
    Mat3 t{};
    Mat6 xx{}, xy{}, yy{};
    Mat63 cx{}, cy{};
};

Matrices elri51(const Element &el) {
    Matrices m;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            m.t[i][j] = -(el.kxx * el.b[i] * el.b[j] + el.kxy * (el.b[i] * el.c[j] + el.c[i] * el.b[j]) +
                          el.kyy * el.c[i] * el.c[j]) /
                        (4.0 * el.area);
    static constexpr double mid[3][3] = {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}};
    for (const auto &q : mid) {
        const Vec<3> l{0.0, q[0], q[1], q[2]};
        Vec<kNodes> dx{}, dy{};
        shape_derivatives(el, l, dx, dy);
        const double w = el.area / 3.0;
        for (int32_t r = 1; r <= kNodes; ++r)
            for (int32_t t = 1; t <= kNodes; ++t) {
                m.xx[r][t] += w * dx[r] * dx[t];
                m.xy[r][t] += w * dx[r] * dy[t];
                m.yy[r][t] += w * dy[r] * dy[t];
            }
    }
    const double a = el.area / 3.0;
    const auto fill = [a](Mat63 &cm, const Vec<3> &d) {
        cm[1] = {0.0, d[1] * a, 0.0, 0.0};
        cm[2] = {0.0, 0.0, d[2] * a, 0.0};
        cm[3] = {0.0, 0.0, 0.0, d[3] * a};
        cm[4] = {0.0, (d[1] + 2 * d[2]) * a, (2 * d[1] + d[2]) * a, (d[1] + d[2]) * a};
        cm[5] = {0.0, (d[2] + d[3]) * a, (d[2] + 2 * d[3]) * a, (2 * d[2] + d[3]) * a};
        cm[6] = {0.0, (d[1] + 2 * d[3]) * a, (d[1] + d[3]) * a, (2 * d[1] + d[3]) * a};
    };
    fill(m.cx, el.beta);
    fill(m.cy, el.gamma);
    return m;
}

struct Mobilities {
    Vec<3> lw{}, dlw{}, lg{}, dlg{};
};

// elfu51 (from the start of the sub-step, constant over the iterations) and
// eliu51 (relative permeabilities at the current saturation).
Mobilities mobilities(const Element &el, const Tables &tb, const VertexState &s0, const VertexState &s1,
                      bool current) {
    Mobilities mb;
    for (int32_t k = 1; k <= el.nsom && k <= 3; ++k) {
        int32_t m = 0;
        double t = 0.0;
        grid_position(tb, current ? s1.sat[k] : s0.sat[k], m, t);
        // Outside Smin..Smax the end segments extend: a relative
        // permeability is held in [0, 1], where it no longer varies.
        const double kw_line = tb.kw(m) + (tb.kw(m + 1) - tb.kw(m)) * t;
        const double kg_line = tb.kg(m) + (tb.kg(m + 1) - tb.kg(m)) * t;
        const double kw = std::clamp(kw_line, 0.0, 1.0), kg = std::clamp(kg_line, 0.0, 1.0);
        const double gas = (s0.p[k] + s0.s[k]) * el.cg / el.mug;
        mb.lw[k] = kw * el.rhow / el.muw;
        mb.lg[k] = kg * gas;
        if (current) {
            mb.dlw[k] = kw != kw_line ? 0.0 : (tb.kw(m + 1) - tb.kw(m)) / tb.ds * el.rhow / el.muw;
            mb.dlg[k] = kg != kg_line ? 0.0 : (tb.kg(m + 1) - tb.kg(m)) / tb.ds * gas;
        }
    }
    return mb;
}

// The element matrix and vector, 1-based, column-major.
struct Out {
    FView<double> ke, fe;
    int32_t ndle = 0;
    double &k(int32_t i, int32_t j) { return ke(i + int64_t{ndle} * (j - 1)); }
    double &f(int32_t i) { return fe(i); }
    void clear_row(int32_t i) {
        for (int32_t j = 1; j <= ndle; ++j) k(i, j) = rcstes.zero;
    }
};

// elam51
void elam51(const Element &el, const Matrices &m, const VertexState &s1, Out &o) {
    const double mu = el.young / (2.0 * (1.0 + el.nu));
    const double lambda = mu / (1.0 - 2.0 * el.nu) - mu;
    const double l2m = mu / (1.0 - 2.0 * el.nu) + mu;
    for (int32_t r = el.nsom + 1; r <= el.nnel; ++r) o.f(pos_uy(r)) -= el.rho * el.g * el.area / el.nsom;
    for (int32_t r = 1; r <= el.nnel; ++r)
        for (int32_t t = 1; t <= el.nnel; ++t) {
            const double kxx = l2m * m.xx[r][t] + mu * m.yy[r][t];
            const double kxy = lambda * m.xy[r][t] + mu * m.xy[t][r];
            const double kyx = lambda * m.xy[t][r] + mu * m.xy[r][t];
            const double kyy = l2m * m.yy[r][t] + mu * m.xx[r][t];
            o.k(pos_ux(r), pos_ux(t)) += kxx;
            o.k(pos_ux(r), pos_uy(t)) += kxy;
            o.k(pos_uy(r), pos_ux(t)) += kyx;
            o.k(pos_uy(r), pos_uy(t)) += kyy;
            o.f(pos_ux(r)) -= kxx * s1.ux[t] + kxy * s1.uy[t];
            o.f(pos_uy(r)) -= kyx * s1.ux[t] + kyy * s1.uy[t];
        }
    for (int32_t r = 1; r <= el.nnel; ++r)
        for (int32_t k = 1; k <= el.nsom; ++k) {
            const double pi1 = s1.p[k] + s1.integ[k];
            o.k(pos_ux(r), pos_p(k)) -= m.cx[r][k];
            o.k(pos_ux(r), pos_s(k)) -= s1.e[k] * m.cx[r][k];
            o.f(pos_ux(r)) += m.cx[r][k] * (pi1 - el.pi_init[k]);
            o.k(pos_uy(r), pos_p(k)) -= m.cy[r][k];
            o.k(pos_uy(r), pos_s(k)) -= s1.e[k] * m.cy[r][k];
            o.f(pos_uy(r)) += m.cy[r][k] * (pi1 - el.pi_init[k]);
        }
}

// A flux F from vertex l into vertex k on the rows rk and rl: its value and
// its derivative dF/dx for one unknown x at a time.
struct Flux {
    Out &o;
    int32_t rk, rl;
    void value(double f) {
        o.f(rk) += f;
        o.f(rl) -= f;
    }
    void derivative(int32_t col, double d) {
        o.k(rk, col) -= d;
        o.k(rl, col) += d;
    }
};

// elac51: balances, fluxes, prescribed-flow codes and the IMECAN 3
// constraint.
void elac51(const Element &el, const Tables &tb, const Matrices &m, const VertexState &s1, const VertexState &s0,
            const Mobilities &mb, FView<double> vec3, Out &o) {
    const double dt = pas.dt;
    const int32_t iimpl = method.iimpl;
    for (int32_t k = 1; k <= el.nsom; ++k) {
        double dv1 = 0.0, dv0 = 0.0;
        for (int32_t r = 1; r <= el.nnel; ++r) {
            dv1 += m.cx[r][k] * s1.ux[r] + m.cy[r][k] * s1.uy[r];
            dv0 += m.cx[r][k] * s0.ux[r] + m.cy[r][k] * s0.uy[r];
        }
        const double phi1 = (el.poro * el.vol[k] + dv1) / dt, phi0 = (el.poro * el.vol[k] + dv0) / dt;
        const int32_t sk = pos_s(k), pk = pos_p(k);

        // Water mass.
        o.f(pk) -= el.rhow * (phi1 * s1.sat[k] - phi0 * s0.sat[k]);
        o.k(pk, sk) += el.rhow * phi1;
        for (int32_t r = 1; r <= el.nnel; ++r) {
            o.k(pk, pos_ux(r)) += el.rhow * s1.sat[k] * m.cx[r][k] / dt;
            o.k(pk, pos_uy(r)) += el.rhow * s1.sat[k] * m.cy[r][k] / dt;
        }

        // Gas mass, rho_g = c_g (p + s).
        const double rg1 = el.cg * (s1.p[k] + s1.s[k]), rg0 = el.cg * (s0.p[k] + s0.s[k]);
        o.f(sk) -= phi1 * (1.0 - s1.sat[k]) * rg1 - phi0 * (1.0 - s0.sat[k]) * rg0;
        o.k(sk, sk) += (el.cg * s1.e[k] - rg1) * phi1;
        o.k(sk, pk) += el.cg * (1.0 - s1.sat[k]) * phi1;
        for (int32_t r = 1; r <= el.nnel; ++r) {
            o.k(sk, pos_ux(r)) += (1.0 - s1.sat[k]) * rg1 * m.cx[r][k] / dt;
            o.k(sk, pos_uy(r)) += (1.0 - s1.sat[k]) * rg1 * m.cy[r][k] / dt;
        }

        if (iimpl < 0 || iimpl > 3) continue;
        for (int32_t l = k + 1; l <= el.nsom; ++l) {
            const double tau = m.t[k][l], dy = el.y[l] - el.y[k];
            const int32_t sl = pos_s(l), pl = pos_p(l);
            const auto upwind = [&](double dpsi) { return tau * dpsi > 0.0 ? l : k; };

            // Water.
            {
                Flux fl{o, pk, pl};
                const double dpsi = s1.p[l] - s1.p[k] + el.rhow * el.g * dy;
                const int32_t up = upwind(dpsi);
                fl.value(tau * mb.lw[up] * dpsi);
                fl.derivative(pk, -tau * mb.lw[up]);
                fl.derivative(pl, tau * mb.lw[up]);
                if (iimpl == 2 || iimpl == 3) fl.derivative(pos_s(up), tau * dpsi * mb.dlw[up]);
            }

            // Gas.
            Flux fl{o, sk, sl};
            double dpsi = s1.p[l] - s1.p[k] + el.rhog_ref * el.g * dy;
            if (iimpl == 0) dpsi += s0.s[l] - s0.s[k];
            if (iimpl == 3) dpsi += s1.s[l] - s1.s[k];
            // IIMPL 1 and 2 write the capillary part of the gas flux apart;
            // both parts take the mobility of the vertex upwind of the whole
            // gas potential (with the suctions of the start of the sub-step
            // for 1, the current ones for 2), as IIMPL 0 and 3 do, so that
            // gas at rest has no flux.
            const double whole = iimpl == 1   ? dpsi + s0.s[l] - s0.s[k]
                                 : iimpl == 2 ? dpsi + s1.s[l] - s1.s[k]
                                              : dpsi;
            const int32_t up = upwind(whole);
            const double lg = mb.lg[up];
            fl.value(tau * lg * dpsi);
            fl.derivative(pk, -tau * lg);
            fl.derivative(pl, tau * lg);
            if (iimpl == 1) {
                // The suctions of the start of the sub-step moved along the
                // slope of the table at each vertex: s0 + s'(S0) (S1 - S0).
                // (One slope for both vertices, s'(S0) (S1_l - S1_k), differs
                // from s0_l - s0_k between two intervals of the table.)
                const double mk = tau * lg * s0.ds[k], ml = tau * lg * s0.ds[l];
                fl.value(tau * lg * (s0.s[l] - s0.s[k]) + ml * (s1.sat[l] - s0.sat[l]) -
                         mk * (s1.sat[k] - s0.sat[k]));
                fl.derivative(sk, -mk);
                fl.derivative(sl, ml);
            } else if (iimpl == 2) {
                fl.derivative(pos_s(up), tau * dpsi * mb.dlg[up]);
                const double dsuc = s1.s[l] - s1.s[k];
                fl.value(tau * lg * dsuc);
                fl.derivative(sk, -s1.ds[k] * tau * lg);
                fl.derivative(sl, s1.ds[l] * tau * lg);
                fl.derivative(pos_s(up), tau * dsuc * mb.dlg[up]);
            } else if (iimpl == 3) {
                fl.derivative(pos_s(up), tau * dpsi * mb.dlg[up]);
                fl.derivative(sk, -s1.ds[k] * tau * lg);
                fl.derivative(sl, s1.ds[l] * tau * lg);
            }
        }
    }

    // Prescribed pressures.  Inflows (codes 3 and 4) belong to the vertex,
    // not to each element holding it: module MPVF adds them once per vertex
    // when it assembles.
    for (int32_t l = 1; l <= el.nsom; ++l) {
        const double code = vec3(pos_s(l)), q = vec3(pos_p(l));
        const int32_t sl = pos_s(l), pl = pos_p(l);
        if (code > 0.5 && code < 1.5) {
            o.clear_row(sl);
            o.f(sl) = q - s1.p[l] - s1.s[l];
            o.k(sl, pl) = rcstes.one;
            o.k(sl, sl) = s1.ds[l];
        } else if (code > 1.5 && code < 2.5) {
            o.clear_row(pl);
            o.f(pl) = q - s1.p[l];
            o.k(pl, pl) = rcstes.one;
        }
    }

    // Gas held at 100000: the saturation follows the retention curve.
    if (method.imecan == 3)
        for (int32_t mv = 1; mv <= el.nsom; ++mv) {
            const int32_t sm = pos_s(mv);
            o.clear_row(sm);
            const double star = 100000.0 - s1.p[mv];
            double sat = 0.0, integ = 0.0;
            int32_t j = 0;
            lookup(tb, star, sat, integ, j);
            o.f(sm) = sat - s1.sat[mv];
            o.k(sm, sm) = rcstes.one;
            if (j > 0) o.k(sm, pos_p(mv)) = tb.ds / (tb.v(j) - tb.v(j - 1));
        }
}

// An obtuse angle at a vertex gives the two others a negative
// transmissibility (k cot / 2 of the angle facing their edge): water would
// flow up the potential between them.  It is taken as 0, with a warning
// once in the run naming the first such element.
bool obtuse_warned = false;

void clip_negative_transmissibilities(Matrices &m, int32_t element) {
    for (int32_t k = 1; k <= 3; ++k)
        for (int32_t l = 1; l <= 3; ++l) {
            if (k == l || m.t[k][l] >= 0.0) continue;
            m.t[k][l] = 0.0;
            if (obtuse_warned) continue;
            obtuse_warned = true;
            print_message(" **** ATTENTION : element " + std::to_string(element) +
                          " a un angle obtus : transmissibilite negative prise nulle (et pour tout autre) ****");
            print_message(" **** WARNING: element " + std::to_string(element) +
                          " has an obtuse angle: its negative transmissibility is taken as 0 (and any other's) ****");
        }
}

} // namespace

namespace {

void element_terms(ElementCall &c) {
    const Tables tb = tables_of(c);
    const Element el = elin51(c, tb);
    const int32_t ndle = c.idle;
    const VertexState s1 = vertex_state(tb, c.vdle, el.nnel, el.nsom);
    const VertexState s0 = vertex_state(tb, c.vdle.at(int64_t{ndle} + 1), el.nnel, el.nsom);
    Matrices m = elri51(el);
    clip_negative_transmissibilities(m, c.ie);
    const Mobilities mb = mobilities(el, tb, s0, s1, method.iimpl == 2);
    Out o{c.vke, c.vfe, ndle};
    for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) c.vke(i) = rcstes.zero;
    for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = rcstes.zero;
    elam51(el, m, s1, o);
    elac51(el, tb, m, s1, s0, mb, c.vdle.at(2 * int64_t{ndle} + 1), o);
}

// The terms take the signed area with the vertices counter-clockwise.  A
// triangle numbered clockwise is computed with vertices 2 and 3 swapped
// (nodes 1 3 2 6 5 4): its coordinates, its three element vectors (the
// unknowns, the start of the sub-step, the loads with their code rows) are
// read in that order and its matrix and vector written back in the
// element's own.
constexpr std::array<int32_t, kNodes + 1> kFlip{0, 1, 3, 2, 6, 5, 4};

bool clockwise(const ElementCall &c) {
    const auto x = [&](int32_t k) { return c.vcore(2 * k - 1); };
    const auto y = [&](int32_t k) { return c.vcore(2 * k); };
    return (x(2) - x(1)) * (y(3) - y(1)) - (x(3) - x(1)) * (y(2) - y(1)) < 0.0;
}

} // namespace

void elms51(ElementCall &c) {
    if (c.inel != kNodes || !clockwise(c)) return element_terms(c);
    const int32_t ndle = c.idle, per = ndle / kNodes;
    // Position of entry i of the flipped numbering in the element's own.
    const auto own = [&](int32_t i) { return per * (kFlip[size_t((i - 1) / per + 1)] - 1) + (i - 1) % per + 1; };
    FArray<double> xy(2 * kNodes), vectors(3 * int64_t{ndle}), ke(int64_t{ndle} * ndle), fe(ndle);
    for (int32_t k = 1; k <= kNodes; ++k)
        for (int32_t d = 1; d <= 2; ++d) xy(2 * (k - 1) + d) = c.vcore(2 * (kFlip[size_t(k)] - 1) + d);
    for (int32_t v = 0; v < 3; ++v)
        for (int32_t i = 1; i <= ndle; ++i) vectors(int64_t{v} * ndle + i) = c.vdle(int64_t{v} * ndle + own(i));
    ElementCall f = c;
    f.vcore = xy.view();
    f.vdle = vectors.view();
    f.vke = ke.view();
    f.vfe = fe.view();
    element_terms(f);
    for (int32_t j = 1; j <= ndle; ++j) {
        c.vfe(own(j)) = fe(j);
        for (int32_t i = 1; i <= ndle; ++i) c.vke(own(i) + int64_t{ndle} * (own(j) - 1)) = ke(i + int64_t{ndle} * (j - 1));
    }
}

// elct51: the element's results at its six nodes, eight values a node:
// the stress xx, yy, xy, zz, the water mass flux x, y and the gas mass flux
// x, y of the state in vector 1.
//
// The stress is the one the mechanics of the element balances: the plane-
// strain elastic stress of the strain of the quadratic displacements less
// the change of the equivalent pore pressure pi = p + I(S) from its initial
// hydrostatic value, on xx, yy and zz (the coupling of the displacements with
// the vertex volumes is that of a pressure acting on every direction).  At a
// vertex pi is the vertex's own; at a mid-side node the mean of its side's.
//
// The flux of a phase is one value for the triangle, Darcy's law of its
// two-point fluxes: their transmissibilities are those of the potential
// interpolated linearly, whose gradient is (1/3) sum over the vertex pairs
// of (grad L_k - grad L_l)(psi_k - psi_l); each pair carries the mobility
// its flux takes, that of its upwind vertex, so the flux is
// -(1/3) K sum lambda_up (grad L_k - grad L_l)(psi_k - psi_l).  It is
// -lambda K grad(psi) where the mobility is uniform, and 0 where no pair
// flows.  Potentials, mobilities (relative permeabilities held in [0, 1])
// and upwind vertices are those of the terms, at the current state, the
// suctions included.  No gas flux where the gas balance is not solved
// (IMECAN 3), no flux at all for a scheme outside 0 to 3.
void elct51(ElementCall &c) {
    const Tables tb = tables_of(c);
    const Element el = elin51(c, tb);
    const VertexState st = vertex_state(tb, c.vdle, el.nnel, el.nsom);
    constexpr int32_t kValues = 8;
    for (int32_t i = 1; i <= kValues * el.nnel; ++i) c.vpts(i) = 0.0;
    if (el.nsom != 3) return;
    const double mu = el.young / (2.0 * (1.0 + el.nu));
    const double lambda = mu / (1.0 - 2.0 * el.nu) - mu;
    const double l2m = mu / (1.0 - 2.0 * el.nu) + mu;

    const Matrices m = elri51(el);
    const Mobilities mb = mobilities(el, tb, st, st, false);
    const auto darcy = [&](const Vec<3> &psi, const Vec<3> &lam, double &qx, double &qy) {
        double gx = 0.0, gy = 0.0;
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t l = k + 1; l <= 3; ++l) {
                const double tau = std::max(m.t[k][l], 0.0), dpsi = psi[l] - psi[k];
                const int32_t up = tau * dpsi > 0.0 ? l : k;
                gx += lam[up] * (el.beta[k] - el.beta[l]) * (psi[k] - psi[l]);
                gy += lam[up] * (el.gamma[k] - el.gamma[l]) * (psi[k] - psi[l]);
            }
        // 0 - x: no negative zero where nothing flows.
        qx = 0.0 - (el.kxx * gx + el.kxy * gy) / 3.0;
        qy = 0.0 - (el.kxy * gx + el.kyy * gy) / 3.0;
    };
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    const bool flows = method.iimpl >= 0 && method.iimpl <= 3;
    Vec<3> psiw{}, psig{}, dpi{};
    for (int32_t k = 1; k <= 3; ++k) {
        psiw[k] = st.p[k] + el.rhow * el.g * el.y[k];
        psig[k] = st.p[k] + st.s[k] + el.rhog_ref * el.g * el.y[k];
        dpi[k] = st.p[k] + st.integ[k] - el.pi_init[k];
    }
    if (flows) darcy(psiw, mb.lw, q[0], q[1]);
    if (flows && method.imecan != 3) darcy(psig, mb.lg, q[2], q[3]);

    // Area coordinates of the nodes.
    static constexpr double at[kNodes][3] = {{1, 0, 0},     {0, 1, 0},     {0, 0, 1},
                                             {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
    for (int32_t r = 1; r <= el.nnel; ++r) {
        const Vec<3> l{0.0, at[r - 1][0], at[r - 1][1], at[r - 1][2]};
        Vec<kNodes> dx{}, dy{};
        shape_derivatives(el, l, dx, dy);
        double exx = 0.0, eyy = 0.0, gxy = 0.0;
        for (int32_t t = 1; t <= el.nnel; ++t) {
            exx += dx[t] * st.ux[t];
            eyy += dy[t] * st.uy[t];
            gxy += dy[t] * st.ux[t] + dx[t] * st.uy[t];
        }
        const double p = l[1] * dpi[1] + l[2] * dpi[2] + l[3] * dpi[3];
        const double v[kValues] = {l2m * exx + lambda * eyy - p, lambda * exx + l2m * eyy - p, mu * gxy,
                                   lambda * (exx + eyy) - p,     q[0], q[1], q[2], q[3]};
        for (int32_t j = 0; j < kValues; ++j) c.vpts(kValues * (r - 1) + j + 1) = v[j];
    }
}

void elea51(ElementCall &c) {
    const Tables tb = tables_of(c);
    const Element el = elin51(c, tb);
    for (int32_t k = 1; k <= el.nsom && k <= 3; ++k) {
        c.vfe(pos_ux(k)) = 0.0;
        c.vfe(pos_uy(k)) = 0.0;
        c.vfe(pos_s(k)) = el.sat_init[k];
        c.vfe(pos_p(k)) = el.p_init[k];
    }
    for (int32_t k = el.nsom + 1; k <= el.nnel; ++k) {
        c.vfe(pos_ux(k)) = 0.0;
        c.vfe(pos_uy(k)) = 0.0;
    }
}

} // namespace voran
