// Element matrices of family 46 (OT: u_x, u_y, u_z, p, T at every node).
//
// The coupled matrix is returned in block order (all u_x, all u_y, all u_z,
// all p, all T, node by node inside each kind):
//
//         u        p                 T
//   u |   K       -Q^T              -A^T
//   p |  -Q       -S - theta dt H    P
//   T |  -A        P                -V - theta dt L
//
// K drained stiffness, Q and A the Biot and thermo-mechanical couplings
// (rigcpl), S = int (1/M) N N, V = int (CE0/T0) N N, P = int 3am N N,
// H and L the permeability and conductivity matrices.  The coefficients are
// constant over the element; the Jacobian flag of drocou lets the library
// integrate a regular element from the reference blocks of int46.
//
// Model 2 (orthotropic): the Biot and thermo-mechanical tensors are
// B1 (I - a a^T) + B2 a a^T and a01 (I - a a^T) + a02 a a^T, a the axis of
// orthotropy that cald2 takes from TETA and PHI (E1 in the plane, E2 along
// the axis), so that an orthotropic group keeps its u-p and u-T couplings.
#include "families/porous/family46.hpp"

#include "families/porous/family45.hpp"
#include "families/solids/solids.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kPi = 3.14159265358979323846;

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }
template <std::size_t N> FView<int32_t> li(std::array<int32_t, N> &a) { return FView<int32_t>(a.data(), N); }

int32_t imod_of(FView<int32_t> kprop) { return kprop(1); }
// The columns of the term table: 1 for IMOD 1 and 10 and above, 2 for the
// orthotropic model, 0 for the models without parameters in this family.
int32_t column(FView<int32_t> kprop) {
    const int32_t m = imod_of(kprop);
    if (m == 1 || m >= 10) return 1;
    if (m == 2) return 2;
    return 0;
}

// A symmetric tensor from its words xx, yy, zz, xy, yz, xz at `first`, by
// columns.
void tensor_from(FView<double> vprop, int32_t first, FView<double> r) {
    const double kx = vprop(first), ky = vprop(first + 1), kz = vprop(first + 2);
    const double kxy = vprop(first + 3), kyz = vprop(first + 4), kxz = vprop(first + 5);
    const double t[9] = {kx, kxy, kxz, kxy, ky, kyz, kxz, kyz, kz};
    for (int32_t k = 1; k <= 9; ++k) r(k) = t[k - 1];
}

void print_heading(std::string_view text) {
    fwrite(esexe.listing_unit, "(////,'" + std::string(text) + "',//)");
}

// A block of count values, column by column, six a line after its label.
void print_block(std::string_view label, FView<double> v, int64_t count) {
    const int32_t out = esexe.listing_unit;
    lwrite(out, std::string(label));
    FItems items;
    for (int64_t i = 1; i <= count; ++i) items.emplace_back(v(i));
    fwrite(out, "(6(3X,E12.5))", items);
}

void to_block_order(FView<int32_t> loc, int32_t nnel) {
    std::array<int32_t, 135> old{};
    for (int32_t k = 1; k <= 5 * nnel; ++k) old[static_cast<std::size_t>(k - 1)] = loc(k);
    for (int32_t j = 1; j <= 5; ++j)
        for (int32_t i = 1; i <= nnel; ++i) loc((j - 1) * nnel + i) = old[static_cast<std::size_t>(5 * (i - 1) + j - 1)];
}

void mirror_upper(FView<double> k, int32_t ndle) {
    for (int32_t j = 1; j <= ndle; ++j)
        for (int32_t i = j + 1; i <= ndle; ++i)
            k(static_cast<int64_t>(j - 1) * ndle + i) = k(static_cast<int64_t>(i - 1) * ndle + j);
}

} // namespace

Vint46 vint46(FView<double> vint, int32_t nnel, int32_t npi) {
    const int64_t g = npi, n = nnel;
    Vint46 v;
    v.w = vint;
    v.n = vint.at(g + 1);
    v.dn = vint.at(g * (n + 1) + 1);
    v.dd = vint.at(g * (4 * n + 1) + 1);
    v.nn = vint.at(g * (4 * n + 1) + 1 + 9 * n * (n + 1) / 2);
    v.nd = vint.at(g * (4 * n + 1) + 1 + 10 * n * (n + 1) / 2);
    return v;
}

void int46(FView<int32_t> kn, FView<int32_t>, FView<double> w, FView<double> n, FView<double> dn, FView<double> a,
           FView<double> b, FView<double> c, FView<double> xi, FView<double> eta, FView<double> zeta, int32_t nnel,
           int32_t npi, std::string_view type) {
    // Shapes, derivatives and blocks A and B as the solid elements hold them.
    int222(kn, w, n, dn, a, b, xi, eta, zeta, nnel, npi, type);
    // Block C: sum over p of w_p N_i dN_k/dxi_a at 3 nnel (k - 1) + 3 (i - 1) + a.
    const int64_t nc = 3 * static_cast<int64_t>(nnel) * nnel;
    for (int64_t k = 1; k <= nc; ++k) c(k) = 0.0;
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t o = static_cast<int64_t>(p - 1) * nnel, od = 3 * o;
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t i = 1; i <= nnel; ++i)
                for (int32_t e = 1; e <= 3; ++e)
                    c(3 * static_cast<int64_t>(nnel) * (k - 1) + 3 * (i - 1) + e) +=
                        w(p) * n(o + i) * dn(od + 3 * (k - 1) + e);
    }
}

void calk46(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double>, FView<double>, FView<double>,
            FView<int32_t> kprop, int32_t &stride) {
    stride = 0;
    const int32_t col = column(kprop);
    if (col == 0) {
        for (int32_t k = 1; k <= 9; ++k) r(k) = 0.0;
        return;
    }
    tensor_from(vprop, col == 1 ? 7 : 12, r);
}

void calt46(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double>, FView<double>, FView<int32_t> kprop,
            int32_t &stride) {
    stride = 0;
    const int32_t col = column(kprop);
    if (col == 0) {
        for (int32_t k = 1; k <= 9; ++k) r(k) = 0.0;
        return;
    }
    tensor_from(vprop, col == 1 ? 15 : 21, r);
}

namespace {
double scalar_term(FView<double> vprop, FView<int32_t> kprop, int32_t w1, int32_t w2) {
    const int32_t col = column(kprop);
    return col == 1 ? vprop(w1) : col == 2 ? vprop(w2) : 0.0;
}
} // namespace

void calv46(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double>, FView<double>, FView<int32_t> kprop,
            int32_t &stride) {
    stride = 0;
    r(1) = scalar_term(vprop, kprop, 14, 20);
}

void caln46(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double>, FView<double>, FView<int32_t> kprop,
            int32_t &stride) {
    stride = 0;
    r(1) = scalar_term(vprop, kprop, 6, 11);
}

void calp46(FView<double> r, FView<int32_t>, FView<double> vprop, FView<int32_t> kprop, int32_t &stride) {
    stride = 0;
    r(1) = scalar_term(vprop, kprop, 22, 29);
}

void orthotropic_tensor(FView<double> vprop, double c1, double c2, FView<double> r) {
    // Material axis 3 of cald2's orthotropic model: m3 = (-ca sb, -sa sb, cb).
    const double al = vprop(7) * kPi / 180.0, be = vprop(8) * kPi / 180.0;
    const double a[3] = {-std::cos(al) * std::sin(be), -std::sin(al) * std::sin(be), std::cos(be)};
    const auto t = [&](int32_t i, int32_t j) { return (i == j ? c1 : 0.0) + (c2 - c1) * a[i] * a[j]; };
    r(1) = t(0, 0);
    r(2) = t(1, 1);
    r(3) = t(2, 2);
    r(4) = t(0, 1);
    r(5) = t(1, 2);
    r(6) = t(0, 2);
}

namespace {
void isotropic_or_axis(FView<double> r, FView<double> vprop, FView<int32_t> kprop, int32_t w1, int32_t w2) {
    for (int32_t k = 1; k <= 6; ++k) r(k) = 0.0;
    const int32_t col = column(kprop);
    if (col == 1) {
        r(1) = r(2) = r(3) = vprop(w1);
    } else if (col == 2) {
        orthotropic_tensor(vprop, vprop(w2), vprop(w2 + 1), r);
    }
}
} // namespace

void calb46(FView<double> r, FView<int32_t>, FView<double> vprop, FView<int32_t> kprop, int32_t &stride) {
    stride = 0;
    isotropic_or_axis(r, vprop, kprop, 13, 18);
}

void cala46(FView<double> r, FView<int32_t>, FView<double> vprop, FView<int32_t> kprop, int32_t &stride) {
    stride = 0;
    isotropic_or_axis(r, vprop, kprop, 21, 27);
}

void cald46(FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> dn, FView<int32_t> kprop,
            int32_t mode, FView<double> d, FView<double> blocks, int32_t &stride, int32_t nnel, int32_t npi,
            std::string_view type, int32_t icod) {
    const int32_t imod = imod_of(kprop);
    if (imod < 1 || imod > 75) return;
    cald2(kn, vprop, x, dn, imod == 2 ? 2 : 1, mode, d, blocks, stride, nnel, 3 * nnel, npi, type, icod);
}

void rk46(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
          FView<int32_t> kn, FView<double> vint, FView<double> state, int32_t ndle, int32_t nnel, int32_t npi,
          int32_t option) {
    std::array<int32_t, 135> copy{};
    for (int32_t k = 1; k <= ndle; ++k) copy[static_cast<std::size_t>(k - 1)] = loc(k);
    for (int64_t k = 1; k <= static_cast<int64_t>(ndle) * ndle; ++k) vke(k) = 0.0;
    const Vint46 v = vint46(vint, nnel, npi);
    int32_t jflag = 0;
    drocou(x, v.dn, 3, jflag, nnel, npi);
    const double f = option == 1 ? pas.dt : -(pas.theta * pas.dt);
    const bool debug = esdbg.mdbg > 13;
    if (debug) print_heading("Sous matrices elementaires de conductions");
    std::array<double, 9> coef{};
    std::array<double, 729> h{};
    for (const bool heat : {false, true}) {
        int32_t stride = 0;
        if (heat)
            calt46(lv(coef), kn, vprop, x, v.w, kprop, stride);
        else
            calk46(lv(coef), kn, vprop, x, v.w, state, kprop, stride);
        h.fill(0.0);
        kiso(lv(h), x, v.w, v.dn, v.dd, lv(coef), jflag, nnel, nnel, npi, 3, stride);
        if (debug) print_block(heat ? "conductivite" : " permeabilite ", lv(h), static_cast<int64_t>(nnel) * nnel);
        const int32_t b = (heat ? 4 : 3) * nnel;
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t i = 1; i <= nnel; ++i)
                vke(static_cast<int64_t>(b + k - 1) * ndle + b + i) = f * h[static_cast<std::size_t>((k - 1) * nnel + i - 1)];
    }
    mirror_upper(vke, ndle);
    to_block_order(loc, nnel);
}

void rig46(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
           FView<int32_t> kn, FView<double> vint, FView<double> state, int32_t nnel, int32_t ndle, int32_t npi,
           std::string_view type) {
    std::array<int32_t, 135> copy{};
    for (int32_t k = 1; k <= ndle; ++k) copy[static_cast<std::size_t>(k - 1)] = loc(k);
    rk46(vke, x, li(copy), kprop, vprop, kn, vint, state, ndle, nnel, npi, 0);
    const Vint46 v = vint46(vint, nnel, npi);
    int32_t jflag = 0;
    drocou(x, v.dn, 3, jflag, nnel, npi);
    const bool debug = esdbg.mdbg > 13;
    if (debug) print_heading("Sous matrices elementaires de comportement");
    const auto at = [&](int32_t i, int32_t j) -> double & { return vke(static_cast<int64_t>(j - 1) * ndle + i); };
    const int32_t nu = 3 * nnel, bp = 3 * nnel, bt = 4 * nnel;

    // Drained stiffness (rigiso rewrites the localisation copy it is given).
    {
        std::vector<double> d(2200, 0.0), blocks(2200, 0.0), kb(static_cast<std::size_t>(nu) * nu, 0.0);
        std::array<int32_t, 135> scratch{};
        for (int32_t k = 1; k <= nu; ++k) scratch[static_cast<std::size_t>(k - 1)] = k;
        int32_t stride = 0;
        cald46(kn, vprop, x, v.dn, kprop, 1, FView<double>(d.data(), 2200), FView<double>(blocks.data(), 2200),
               stride, nnel, npi, type, 2);
        rigiso(FView<double>(kb.data(), static_cast<int64_t>(kb.size())), x, li(scratch), v.w, v.dn, v.dd,
               FView<double>(blocks.data(), 2200), jflag, nu, 3, stride, nnel, npi, asse, rgdt);
        if (debug) print_block(" rigidite", FView<double>(kb.data(), static_cast<int64_t>(kb.size())),
                               static_cast<int64_t>(nu) * nu);
        for (int32_t j = 1; j <= nu; ++j)
            for (int32_t i = 1; i <= nu; ++i) at(i, j) = kb[static_cast<std::size_t>((j - 1) * nu + i - 1)];
    }

    std::array<double, 9> coef{};
    std::array<double, 729> m{};
    std::array<double, 2187> q{};
    const auto capacity = [&](int32_t stride) {
        m.fill(0.0);
        std::array<int32_t, 27> scratch{};
        masiso(lv(m), x, li(scratch), v.w, v.n, v.dn, v.nn, lv(coef), jflag, nnel, 1, stride, 0, nnel, npi);
    };
    const auto mv = [&](int32_t i, int32_t k) { return m[static_cast<std::size_t>((k - 1) * nnel + i - 1)]; };
    const auto qv = [&](int32_t k, int32_t j) { return q[static_cast<std::size_t>((j - 1) * nnel + k - 1)]; };
    const auto coupling = [&](int32_t stride) {
        q.fill(0.0);
        rigcpl(lv(q), x, v.w, v.n, v.dn, v.dd, v.nd, lv(coef), jflag, nnel, npi, 3, stride, 0);
    };
    const int64_t nn = static_cast<int64_t>(nnel) * nnel, nq = static_cast<int64_t>(nu) * nnel;
    int32_t stride = 0;

    coef.fill(0.0);
    caln46(lv(coef), kn, vprop, x, v.w, kprop, stride);
    capacity(stride);
    if (debug) print_block(" compressibilite", lv(m), nn);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 1; i <= nnel; ++i) at(bp + i, bp + k) -= mv(i, k);

    coef.fill(0.0);
    calb46(lv(coef), kn, vprop, kprop, stride);
    coupling(stride);
    if (debug) print_block("couplage hydro-mecanique", lv(q), nq);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= nu; ++j) at(j, bp + k) -= qv(k, j);

    coef.fill(0.0);
    calv46(lv(coef), kn, vprop, x, v.w, kprop, stride);
    capacity(stride);
    if (debug) print_block("chaleur volumique", lv(m), nn);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 1; i <= nnel; ++i) at(bt + i, bt + k) -= mv(i, k);

    coef.fill(0.0);
    cala46(lv(coef), kn, vprop, kprop, stride);
    coupling(stride);
    if (debug) print_block("couplage thermo-mecanique", lv(q), nq);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= nu; ++j) at(j, bt + k) -= qv(k, j);

    coef.fill(0.0);
    calp46(lv(coef), kn, vprop, kprop, stride);
    capacity(stride);
    if (debug) print_block("couplage hydro-thermique", lv(m), nn);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 1; i <= nnel; ++i) at(bp + i, bt + k) += mv(k, i);

    mirror_upper(vke, ndle);
    to_block_order(loc, nnel);
}

} // namespace voran
