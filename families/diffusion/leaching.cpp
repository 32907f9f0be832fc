// Element options of the leaching models 90 and 96 of family 21 (module
// VIZO) and the table helpers behind them.
//
//   ICOD   routine  computes (a, b = comat)
//   2100   rg2100   fixed-point step matrix a (K + V) diag(F F'(u))
//                   + b [C(u) + M diag(G S'(u))]
//   2110   rg2110   Newton step matrix: adds a T (tangent of D(u)) and
//                   b int C'(u) du N N
//   2111   rg2111   residual a (K + V) phi(u) + b [C(u) du + M ds]
#include "families/diffusion/leaching.hpp"

#include "families/diffusion/diffusion_element.hpp"
#include "families/diffusion/diffusion_models.hpp"
#include "families/solids/solids.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "records/families.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

int32_t LeachingTable::interval(double u) const {
    int32_t j = nc / 2;
    while (x(j) <= u) ++j;
    --j;
    while (x(j) > u) --j;
    return j;
}

double LeachingTable::value(double u) const {
    if (u <= x(1)) return y(1);
    if (u >= x(nc)) return y(nc);
    const int32_t j = interval(u);
    return y(j) + (u - x(j)) * s(j);
}

double LeachingTable::slope(double u) const {
    if (u <= x(1)) return s(1);
    if (u >= x(nc)) return s(nc - 1);
    return s(interval(u));
}

LeachingTable leaching_column(FView<double> vprop, int32_t nc, int32_t c) {
    return LeachingTable{vprop.at(10), vprop.at(10 + int64_t{c - 1} * nc), vprop.at(10 + int64_t{c + 3} * nc), nc};
}

double fdnls(double x, double coef, FView<double> tx, FView<double> ty, FView<double> ts, int32_t nc) {
    return coef * LeachingTable{tx, ty, ts, nc}.value(x);
}

void ktdnl(FView<double> a, int32_t n, FView<double> u, double coef, FView<double> tx, FView<double> ts,
           int32_t nc) {
    const LeachingTable t{tx, FView<double>(), ts, nc};
    for (int32_t j = 1; j <= n; ++j) {
        const double f = coef * t.slope(u(j));
        for (int32_t i = 1; i <= n; ++i) a(i + int64_t{j - 1} * n) *= f;
    }
}

namespace {

// phi_k = VPROP(5) F(u_k) at the nnel nodes.
std::vector<double> diffusion_function(FView<double> u, int32_t n, FView<double> vprop, int32_t nc) {
    const LeachingTable f = leaching_column(vprop, nc, 4);
    std::vector<double> phi(static_cast<std::size_t>(std::max(n, 1)), 0.0);
    for (int32_t k = 1; k <= n; ++k) phi[static_cast<std::size_t>(k - 1)] = vprop(5) * f.value(u(k));
    return phi;
}

FView<double> view(std::vector<double> &v) { return FView<double>(v.data(), static_cast<int64_t>(v.size())); }

// f += a v, a full n x n by columns (the leaching matrices are never
// packed, whatever the assembly).
void add_product(FView<double> a, FView<double> v, FView<double> f, int32_t n) {
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) f(i) += a(i + int64_t{j - 1} * n) * v(j);
}

} // namespace

void multkef(FView<double> a, FView<double> u, FView<double> f, int32_t n, FView<double> vprop, int32_t nc) {
    if (n <= 0) return;
    std::vector<double> phi = diffusion_function(u, n, vprop, nc);
    for (int32_t i = 1; i <= n; ++i) f(i) = 0.0;
    add_product(a, view(phi), f, n);
}

void ktfiso(FView<double> t, FView<double> u, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim,
            int32_t ldk, FView<double> vprop, int32_t nc) {
    std::vector<double> phi = diffusion_function(u, nnel, vprop, nc);
    ktiso(t, view(phi), vcore, w, vn, vdn, dtensor, nnel, ndle, npi, ndim, ldk);
}

void ktfaxi(FView<double> t, FView<double> u, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t /*ndim*/,
            int32_t ldk, FView<double> vprop, int32_t nc) {
    std::vector<double> phi = diffusion_function(u, nnel, vprop, nc);
    ktaxi(t, view(phi), vcore, w, vn, vdn, dtensor, nnel, ndle, npi, ldk);
}

namespace {

// The single-precision thresholds of the velocity norm and of a tangent
// entry.
constexpr double kSmallVelocity = static_cast<double>(1.0e-20f);
constexpr double kSmallTangent = static_cast<double>(1.0e-14f);

// The value sum_k N_k(p) v(k) of nodal values v at point p.
double at_point(FView<double> vn, FView<double> v, int32_t nnel, int32_t p) {
    double s = 0.0;
    for (int32_t k = 1; k <= nnel; ++k) s += vn(int64_t{p - 1} * nnel + k) * v(k);
    return s;
}

// Diffusion tensors (xx, xy, yx, yy) at the points: cald21 for the values,
// cldt21 for their derivatives; ldk 0 one tensor, 4 one per point.
void cald21(FView<double> tensors, FView<double> vprop, int32_t nc, FView<double> vn, FView<double> u, int32_t kind,
            int32_t &ldk, int32_t imod, FView<double> aux, int32_t nnel, int32_t npi) {
    const double d0[4] = {vprop(1), vprop(3), vprop(3), vprop(2)};
    if (kind == 0 && imod != 96) {
        for (int32_t a = 1; a <= 4; ++a) tensors(a) = d0[a - 1];
        ldk = 0;
        return;
    }
    ldk = 4;
    const LeachingTable t = leaching_column(vprop, nc, 2);
    for (int32_t p = 1; p <= npi; ++p) {
        double d = 1.0;
        if (kind != 0) {
            d = t.value(at_point(vn, u, nnel, p));
            if (kind != 1) d = std::exp(d * cfdiff.cdiff1 - cfdiff.cdiff2);
        }
        for (int32_t a = 1; a <= 4; ++a) tensors(4 * int64_t{p - 1} + a) = d * d0[a - 1];
    }
    if (imod != 96) return;
    // Hydrodynamic dispersion along (aL) and across (aT) the velocity.
    const double al = vprop(7), at = vprop(8);
    for (int32_t p = 1; p <= npi; ++p) {
        double vx = 0.0, vy = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            const double n = vn(int64_t{p - 1} * nnel + k);
            vx += n * aux(2 * int64_t{k} - 1);
            vy += n * aux(2 * int64_t{k});
        }
        const double norm = std::sqrt(vx * vx + vy * vy);
        double nx = 0.0, ny = 0.0;
        if (norm > kSmallVelocity) {
            nx = vx / norm;
            ny = vy / norm;
        }
        const int64_t o = 4 * int64_t{p - 1};
        tensors(o + 1) += ((al - at) * nx * nx + at) * norm;
        tensors(o + 2) += (al - at) * nx * ny * norm;
        tensors(o + 3) += (al - at) * nx * ny * norm;
        tensors(o + 4) += ((al - at) * ny * ny + at) * norm;
    }
}

void cldt21(FView<double> tensors, FView<double> vprop, int32_t nc, FView<double> vn, FView<double> u, int32_t kind,
            int32_t &ldk, int32_t nnel, int32_t npi) {
    const double d0[4] = {vprop(1), vprop(3), vprop(3), vprop(2)};
    const LeachingTable t = leaching_column(vprop, nc, 2);
    ldk = 4;
    for (int32_t p = 1; p <= npi; ++p) {
        const double up = at_point(vn, u, nnel, p);
        double f = t.slope(up);
        if (kind != 1) f *= std::exp(t.value(up) * cfdiff.cdiff1 - cfdiff.cdiff2) * cfdiff.cdiff1;
        for (int32_t a = 1; a <= 4; ++a) tensors(4 * int64_t{p - 1} + a) = f * d0[a - 1];
    }
}

// Capacities at the points (calca21; ldk 0 one value, 1 one per point) and
// the capacity derivative times the increment (clcat21, ldk 1).
void calca21(FView<double> values, FView<double> vprop, int32_t nc, FView<double> vn, FView<double> u, int32_t kind,
             int32_t &ldk, int32_t nnel, int32_t npi) {
    if (kind == 0) {
        values(1) = vprop(4);
        ldk = 0;
        return;
    }
    ldk = 1;
    const LeachingTable t = leaching_column(vprop, nc, 3);
    for (int32_t p = 1; p <= npi; ++p) values(p) = vprop(4) * t.value(at_point(vn, u, nnel, p));
}

void clcat21(FView<double> values, FView<double> vprop, int32_t nc, FView<double> vn, FView<double> u,
             FView<double> du, int32_t &ldk, int32_t nnel, int32_t npi) {
    ldk = 1;
    const LeachingTable t = leaching_column(vprop, nc, 3);
    for (int32_t p = 1; p <= npi; ++p)
        values(p) = vprop(4) * t.slope(at_point(vn, u, nnel, p)) * at_point(vn, du, nnel, p);
}

// One element of a leaching option with its point fields.
struct LeachingElement {
    FView<int32_t> kprop, kloce;
    FView<double> vprop, vcore, vke, u, aux;
    int32_t nnel, npi, ndle, imod, inat, nc;
    VintParts v;
    int32_t idist = 1;
    std::vector<double> tensor_values, point_values;

    LeachingElement(const char *routine, FView<int32_t> kprop_, FView<int32_t> kloce_, FView<double> vprop_,
                    FView<double> vcore_, FView<double> vke_, FView<double> vint, FView<double> u_,
                    FView<double> aux_, int32_t nnel_, int32_t npi_, int32_t ndle_)
        : kprop(kprop_), kloce(kloce_), vprop(vprop_), vcore(vcore_), vke(vke_), u(u_), aux(aux_), nnel(nnel_),
          npi(npi_), ndle(ndle_), imod(kprop_(1)), inat(kprop_(2)), nc(kprop_(3)),
          v(vint_parts(vint, 2, nnel_, npi_, false)),
          tensor_values(4 * static_cast<std::size_t>(std::max(npi_, 1)), 0.0),
          point_values(static_cast<std::size_t>(std::max(npi_, 1)), 0.0) {
        if (imod != 90 && imod != 96)
            refuse_diffusion_group(routine, "les options de lixiviation demandent le modele 90 ou 96",
                                   "the leaching options need material model 90 or 96");
        for (int64_t k = 1; k <= 2 * size(); ++k) vke(k) = 0.0;
        drocou(vcore, v.vdn, 2, idist, nnel, npi);
    }

    int64_t size() const { return int64_t{ndle} * ndle; }
    FView<double> second() const { return vke.at(size() + 1); }
    FView<double> tensors() { return view(tensor_values); }
    FView<double> points() { return view(point_values); }
    int32_t axisymmetric() const { return inat == 2 ? 1 : 0; }

    // K of the tensors of cald21 into the first block, and V of model 96
    // into the second.
    void diffusion() {
        int32_t ldk = 0;
        cald21(tensors(), vprop, nc, v.vn, u, kprop(4), ldk, imod, aux, nnel, npi);
        if (inat == 2)
            kaxi(vke, vcore, v.w, v.vn, v.vdn, v.vdd, tensors(), idist, nnel, ndle, npi, ldk);
        else if (inat == 1)
            kiso(vke, vcore, v.w, v.vdn, v.vdd, tensors(), idist, nnel, ndle, npi, 2, ldk);
        if (imod != 96) return;
        if (inat == 2)
            kcvaxi(second(), aux, vcore, v.w, v.vn, v.vdn, nnel, ndle, npi, 2);
        else if (inat == 1)
            kcviso(second(), aux, vcore, v.w, v.vn, v.vdn, nnel, ndle, npi, 2);
    }
    // int c N N^T dV of point values c (ldk 0: one value) into m.
    void mass(FView<double> m, FView<double> c, int32_t ldk) const {
        masiso(m, vcore, kloce, v.w, v.vn, v.vdn, v.vnn, c, idist, ndle, 1, ldk, axisymmetric(), nnel, npi);
    }
    // The capacity matrix C(u) into the second block.
    void capacity() {
        int32_t ldk = 0;
        calca21(points(), vprop, nc, v.vn, u, kprop(5), ldk, nnel, npi);
        mass(second(), points(), ldk);
    }
    // The plain mass matrix times c into the second block.
    void plain_mass(double c) {
        double one = c;
        mass(second(), FView<double>(&one, 1), 0);
    }
    // first += coef x second.
    void add_second(double coef) const {
        const FView<double> s = second();
        for (int64_t k = 1; k <= size(); ++k) vke(k) += coef * s(k);
    }

    // Fixed-point first term: (K + V) diag(F F'(u)).
    void scaled_diffusion() {
        diffusion();
        if (imod == 96) add_second(1.0);
        const LeachingTable f = leaching_column(vprop, nc, 4);
        ktdnl(vke, ndle, u, vprop(5), f.x, f.s, nc);
    }
    // b C(u) added, with its mass balance.
    void add_capacity() {
        capacity();
        add_second(comat.b);
        vizo.mass_balance += capacity_sum(second(), u, ndle);
    }
    // With a source table: b M diag(G S'(u)), and G S(u_i) times row i of
    // M to the balance.
    void add_source() {
        if (kprop(6) != 1) return;
        plain_mass(1.0);
        const LeachingTable s = leaching_column(vprop, nc, 5);
        const FView<double> m = second();
        for (int32_t i = 1; i <= ndle; ++i) {
            double row = 0.0;
            for (int32_t k = 1; k <= ndle; ++k) row += m(i + int64_t{k - 1} * ndle);
            vizo.mass_balance += vprop(6) * s.value(u(i)) * row;
        }
        ktdnl(m, ndle, u, vprop(6), s.x, s.s, nc);
        add_second(comat.b);
    }
};

} // namespace

void rg2100(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
            FView<double> vint, FView<double> u, FView<double> aux, int32_t nnel, int32_t npi, int32_t ndle) {
    LeachingElement e("RG2100", kprop, kloce, vprop, vcore, vke, vint, u, aux, nnel, npi, ndle);
    e.scaled_diffusion();
    for (int64_t k = 1; k <= e.size(); ++k) vke(k) *= comat.a;
    e.add_capacity();
    e.add_source();
}

void rg2110(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
            FView<double> vint, FView<double> u, FView<double> du, FView<double> aux, int32_t nnel, int32_t npi,
            int32_t ndle) {
    LeachingElement e("RG2110", kprop, kloce, vprop, vcore, vke, vint, u, aux, nnel, npi, ndle);
    e.scaled_diffusion();
    const int64_t g = e.size();
    if (kprop(4) != 0) {
        int32_t ldk = 0;
        cldt21(e.tensors(), vprop, e.nc, e.v.vn, u, kprop(4), ldk, nnel, npi);
        const FView<double> t = e.second();
        if (e.inat == 2)
            ktfaxi(t, u, vcore, e.v.w, e.v.vn, e.v.vdn, e.tensors(), nnel, ndle, npi, 2, ldk, vprop, e.nc);
        else
            ktfiso(t, u, vcore, e.v.w, e.v.vn, e.v.vdn, e.tensors(), nnel, ndle, npi, 2, ldk, vprop, e.nc);
        // Tangent entries below the single-precision floor are dropped.
        for (int64_t k = 1; k <= g; ++k) vke(k) = comat.a * (vke(k) + (std::fabs(t(k)) < kSmallTangent ? 0.0 : t(k)));
    } else {
        for (int64_t k = 1; k <= g; ++k) vke(k) *= comat.a;
    }
    e.add_capacity();
    if (kprop(5) == 1) {
        int32_t ldk = 1;
        clcat21(e.points(), vprop, e.nc, e.v.vn, u, du, ldk, nnel, npi);
        e.mass(e.second(), e.points(), ldk);
        e.add_second(comat.b);
    }
    e.add_source();
}

void rg2111(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
            FView<double> vint, FView<double> u, FView<double> du, FView<double> vfe, FView<double> aux,
            int32_t nnel, int32_t npi, int32_t ndle) {
    LeachingElement e("RG2111", kprop, kloce, vprop, vcore, vke, vint, u, aux, nnel, npi, ndle);
    e.diffusion();
    const int64_t g = e.size();
    for (int64_t k = 1; k <= g; ++k) vke(k) *= comat.a;
    if (e.imod == 96) e.add_second(comat.a);
    multkef(vke, u, vfe, ndle, vprop, e.nc);
    e.capacity();
    const FView<double> c = e.second();
    for (int64_t k = 1; k <= g; ++k) c(k) *= comat.b;
    add_product(c, du, vfe, ndle);
    if (kprop(6) == 1) {
        // b M ds, ds the source increments of the auxiliary vector.
        e.plain_mass(comat.b);
        add_product(e.second(), aux, vfe, ndle);
    }
}

} // namespace voran
