// Element matrices of family 47 (AB: u_x, u_y, p_1 .. p_NPH, T at every
// node).
//
// The matrix is returned in component order (all u_x, all u_y, p_1 of every
// node, ..., T of every node), with c = -theta dt (flag 0) or +dt (flag 1):
//
//             u          p_i                 T
//   u   |     K         -C_i^T              -C_T^T
//   p_j |    -C_j        c H_ji - S_ji       M_PT,j
//   T   |    -C_T        M_PT^T              c H_T - M_T
//
// Flag 1 keeps only the c H blocks.  K drained stiffness, C_j and C_T the
// Biot and thermo-mechanical couplings (rigcpl), S_ji = int N_ji N N, H
// the permeability and conductivity matrices, M_T = int (CE0/T0) N N,
// M_PT,j = int 3am_j N N.
//
// Under plane stress the drained elasticity carries the group's thickness;
// every other block is scaled by it here, so that the coupled matrix is
// that of a slab of that thickness whatever the thickness.  In axisymmetry
// the radial row and column of a node on the axis are cleared in every
// block, as the stiffness routine does for K: such a node has no radial
// unknown.
#include "families/porous/family45.hpp"
#include "families/porous/family47.hpp"
#include "families/porous/thermo_poro.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_matrices.hpp"
#include "fe/family_dispatch.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kMaxNodes = 9;
constexpr int32_t kMaxUnknowns = 54;

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }
template <std::size_t N> FView<int32_t> li(std::array<int32_t, N> &a) { return FView<int32_t>(a.data(), N); }

// A debug block: its title line, then its values column by column.
void print_block(const FItems &title, FView<double> v, int64_t count) {
    const int32_t out = esexe.listing_unit;
    lwrite_items(out, title);
    FItems items;
    for (int64_t i = 1; i <= count; ++i) items.emplace_back(v(i));
    fwrite_items(out, "(1X,6E12.4)", items);
}

// Radial row and column of the nodes on the axis, in every block.
void clear_axis(FView<double> k, FView<double> x, int32_t nnel, int32_t ndle) {
    const double axis = static_cast<double>(1.0e-10f);
    for (int32_t i = 1; i <= nnel; ++i) {
        if (x(2 * i - 1) > axis) continue;
        for (int32_t j = 1; j <= ndle; ++j) {
            k(static_cast<int64_t>(j - 1) * ndle + i) = 0.0;
            k(static_cast<int64_t>(i - 1) * ndle + j) = 0.0;
        }
    }
}

bool tie_due(std::string_view type) { return pas.dt < 1e-20 || ilin(type) == 1; }

// The element's integration data and the library calls of its blocks.
struct Blocks {
    FView<double> x;
    FView<int32_t> kprop;
    Vint45 v;
    int32_t nnel, npg, inat, iaxi;

    // int grad N^T k grad N of a 2 x 2 tensor (stride 0: one for all points).
    void conduction(FView<double> h, FView<double> coef, int32_t stride) const {
        for (int64_t k = 1; k <= static_cast<int64_t>(nnel) * nnel; ++k) h(k) = 0.0;
        if (inat == 2)
            kaxi(h, x, v.w, v.n, v.dn, v.dd, coef, 1, nnel, nnel, npg, stride);
        else
            kiso(h, x, v.w, v.dn, v.dd, coef, 1, nnel, nnel, npg, 2, stride);
    }
    // int c N N of a scalar.
    void capacity(FView<double> m, FView<double> coef, int32_t stride) const {
        for (int64_t k = 1; k <= static_cast<int64_t>(nnel) * nnel; ++k) m(k) = 0.0;
        std::array<int32_t, kMaxNodes> scratch{};
        masiso(m, x, li(scratch), v.w, v.n, v.dn, v.nn, coef, 1, nnel, 1, stride, iaxi, nnel, npg);
    }
    // C(k, m) = int N_k s : grad_m u, nnel x 2 nnel.
    void coupling(FView<double> c, FView<double> coef, int32_t stride) const {
        rigcpl(c, x, v.w, v.n, v.dn, v.dd, v.nd, coef, 1, nnel, npg, 2, stride, iaxi);
    }
};

} // namespace

void rig47(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vprel, FView<int32_t> kne, FView<double> vint, FView<double> values, FView<double> vle,
           int32_t nnel, int32_t ndle, int32_t npg, std::string_view type, int32_t flag, int32_t icod) {
    const int32_t nph = kprop(3);
    if (nph > 3) stop_with_text("(RIG47)");
    for (int64_t k = 1; k <= static_cast<int64_t>(ndle) * ndle; ++k) vke(k) = 0.0;
    // The entering equation numbers, and a copy for the library routines,
    // which reorder what they receive.
    std::array<int32_t, kMaxUnknowns> entering{}, copy{};
    for (int32_t k = 1; k <= ndle; ++k) {
        entering[static_cast<std::size_t>(k - 1)] = kloce(k);
        copy[static_cast<std::size_t>(k - 1)] = kloce(k);
    }

    const bool debug = esdbg.mdbg > 13;
    if (debug) fwrite(esexe.listing_unit, "(////,'Sous matrices elementaires',//)");
    const int32_t inat = kprop(2);
    const double thick = inat == 3 ? vprel(1) : 1.0;
    const double c = (flag == 1 ? pas.dt : -(pas.theta * pas.dt)) * thick;
    const Blocks b{vcore, kprop, vint45(vint, nnel, npg), nnel, npg, inat, inat == 2 ? 1 : 0};
    const auto at = [&](int32_t i, int32_t j) -> double & { return vke(static_cast<int64_t>(j - 1) * ndle + i); };
    const int32_t nu = 2 * nnel;
    const auto pblock = [&](int32_t j) { return 2 * nnel + (j - 1) * nnel; }; // offset of p_j
    const int32_t tb = nnel * (nph + 2);                                        // offset of T

    std::array<double, 256> coef{};
    std::array<double, kMaxNodes * kMaxNodes> m{};
    std::array<double, 2 * kMaxNodes * kMaxNodes> q{};
    const int64_t nn = static_cast<int64_t>(nnel) * nnel;
    int32_t stride = 0;

    // Drained stiffness (its upper triangle; the lower one is mirrored at
    // the end).
    if (flag == 0) {
        std::array<double, 400> d{};
        std::array<double, 25 * 27> d2{};
        std::array<double, 2 * kMaxNodes * 2 * kMaxNodes> kb{};
        cald47(kne, vprel(1), vprop, vcore, b.v.dn, 0, kprop, 1, lv(d), lv(d2), stride, nnel, ndle, npg, type, icod);
        Rgdt op = rgdt;
        op.icod = icod;
        if (inat == 2)
            rigaxi(lv(kb), vcore, li(copy), b.v.w, b.v.n, b.v.dn, b.v.dd, lv(d2), 1, nu, stride, nnel, npg, asse, 0);
        else
            rigiso(lv(kb), vcore, li(copy), b.v.w, b.v.dn, b.v.dd, lv(d2), 1, nu, 2, stride, nnel, npg, asse, op);
        if (debug) print_block({std::string("rigidite")}, lv(kb), static_cast<int64_t>(nu) * nu);
        for (int32_t j = 1; j <= nu; ++j)
            for (int32_t i = 1; i <= j; ++i) at(i, j) = kb[static_cast<std::size_t>((j - 1) * nu + i - 1)];
    }

    // Permeability and compressibility of the phase pairs j <= i.
    for (int32_t j = 1; j <= nph; ++j)
        for (int32_t i = j; i <= nph; ++i) {
            coef.fill(0.0);
            calk47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, values, vle, kprop, stride, j, i, nnel, npg);
            b.conduction(lv(m), lv(coef), stride);
            if (debug) print_block({std::string("permeabilite "), j, i}, lv(m), nn);
            for (int32_t s = 1; s <= nnel; ++s)
                for (int32_t r = 1; r <= nnel; ++r)
                    at(pblock(j) + r, pblock(i) + s) = c * m[static_cast<std::size_t>((s - 1) * nnel + r - 1)];
        }
    if (flag == 0)
        for (int32_t j = 1; j <= nph; ++j)
            for (int32_t i = j; i <= nph; ++i) {
                coef.fill(0.0);
                caln47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, values, kprop, stride, j, i, nnel, npg);
                b.capacity(lv(m), lv(coef), stride);
                if (debug) print_block({std::string("compressibilite "), j, i}, lv(m), nn);
                for (int32_t s = 1; s <= nnel; ++s)
                    for (int32_t r = 1; r <= nnel; ++r)
                        at(pblock(j) + r, pblock(i) + s) -= thick * m[static_cast<std::size_t>((s - 1) * nnel + r - 1)];
            }

    // Hydro-mechanical coupling of each phase.
    if (flag == 0)
        for (int32_t j = 1; j <= nph; ++j) {
            coef.fill(0.0);
            calb47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, values, kprop, stride, j, nnel, npg);
            b.coupling(lv(q), lv(coef), stride);
            if (debug) print_block({std::string("couplage hydro-mecanique "), j}, lv(q), nn * 2);
            for (int32_t k = 1; k <= nnel; ++k)
                for (int32_t mm = 1; mm <= nu; ++mm)
                    at(mm, pblock(j) + k) = -thick * q[static_cast<std::size_t>((mm - 1) * nnel + k - 1)];
        }

    // Conductivity.
    coef.fill(0.0);
    calt47(lv(coef), vprop, kprop, vcore, b.v.n, b.v.dn, values, stride, nnel, npg);
    b.conduction(lv(m), lv(coef), stride);
    if (debug) print_block({std::string("conductivite")}, lv(m), nn);
    for (int32_t s = 1; s <= nnel; ++s)
        for (int32_t r = 1; r <= nnel; ++r)
            at(tb + r, tb + s) = c * m[static_cast<std::size_t>((s - 1) * nnel + r - 1)];

    if (flag == 0) {
        coef.fill(0.0);
        calv47(lv(coef), vprop, kprop, vcore, b.v.n, b.v.dn, values, stride, nnel, npg);
        b.capacity(lv(m), lv(coef), stride);
        if (debug) print_block({std::string("chaleur volumique")}, lv(m), nn);
        for (int32_t s = 1; s <= nnel; ++s)
            for (int32_t r = 1; r <= nnel; ++r)
                at(tb + r, tb + s) -= thick * m[static_cast<std::size_t>((s - 1) * nnel + r - 1)];

        coef.fill(0.0);
        cala47(lv(coef), vprop, kprop, vcore, b.v.n, b.v.dn, values, stride, nnel, npg);
        b.coupling(lv(q), lv(coef), stride);
        if (debug) print_block({std::string("couplage thermo-mecanique")}, lv(q), nn * 2);
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t mm = 1; mm <= nu; ++mm)
                at(mm, tb + k) = -thick * q[static_cast<std::size_t>((mm - 1) * nnel + k - 1)];

        for (int32_t j = 1; j <= nph; ++j) {
            coef.fill(0.0);
            calp47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, values, kprop, stride, j, nnel, npg);
            b.capacity(lv(m), lv(coef), stride);
            if (debug) print_block({std::string("couplage hydro-thermique "), j}, lv(m), nn);
            for (int32_t s = 1; s <= nnel; ++s)
                for (int32_t r = 1; r <= nnel; ++r)
                    at(pblock(j) + r, tb + s) = thick * m[static_cast<std::size_t>((s - 1) * nnel + r - 1)];
        }
    }

    for (int32_t s = 1; s <= ndle; ++s)
        for (int32_t r = s + 1; r <= ndle; ++r) at(r, s) = at(s, r);
    if (inat == 2) clear_axis(vke, vcore, nnel, ndle);

    // Equation numbers from node order into component order.
    const int32_t ndn = nph + 3;
    for (int32_t f = 1; f <= ndn; ++f)
        for (int32_t n = 1; n <= nnel; ++n)
            kloce((f - 1) * nnel + n) = entering[static_cast<std::size_t>((n - 1) * ndn + f - 1)];

    if (tie_due(type)) rignd(kloce, vke, ndle, nnel, type);
}

void rgt47(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vprel, FView<int32_t> kne, FView<double> vint, FView<double> vdle, FView<double> vle,
           int32_t ndle, int32_t nnel, int32_t npg, std::string_view type, int32_t icod) {
    rig47(vke, vcore, kloce, kprop, vprop, vprel, kne, vint, vdle, vle, nnel, ndle, npg, type, 0, icod);
    const bool debug = esdbg.mdbg > 13;
    if (debug) fwrite(esexe.listing_unit, "(////,'Sous matrices elementaires tangentes',//)");
    const int32_t nph = kprop(3), inat = kprop(2);
    const double thick = inat == 3 ? vprel(1) : 1.0;
    const double c = -(pas.theta * pas.dt) * thick;
    const Blocks b{vcore, kprop, vint45(vint, nnel, npg), nnel, npg, inat, inat == 2 ? 1 : 0};
    const auto at = [&](int32_t i, int32_t j) -> double & { return vke(static_cast<int64_t>(j - 1) * ndle + i); };
    const int32_t nu = 2 * nnel;
    const auto pblock = [&](int32_t j) { return 2 * nnel + (j - 1) * nnel; };
    const int64_t nn = static_cast<int64_t>(nnel) * nnel;

    std::array<double, 256> coef{};
    std::array<double, kMaxNodes * kMaxNodes> m{};
    std::array<double, 2 * kMaxNodes * kMaxNodes> q{};
    int32_t stride = 0;
    const auto mat = [&](int32_t r, int32_t s) { return m[static_cast<std::size_t>((s - 1) * nnel + r - 1)]; };

    // Mobility derivatives: K_ij,k grad P_j.
    for (int32_t i = 1; i <= nph; ++i)
        for (int32_t k = 1; k <= nph; ++k) {
            coef.fill(0.0);
            clkt47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, vdle, vle, kprop, stride, i, k, nnel, ndle, npg);
            for (int64_t t = 1; t <= nn; ++t) m[static_cast<std::size_t>(t - 1)] = 0.0;
            ktiso1(lv(m), vcore, b.v.w, b.v.n, b.v.dn, lv(coef), nnel, nnel, npg, 2, stride, b.iaxi);
            if (debug)
                print_block({std::string("permeabilite Kij,k*grad(Pj) i="), i, std::string(" k="), k}, lv(m), nn);
            for (int32_t s = 1; s <= nnel; ++s)
                for (int32_t r = 1; r <= nnel; ++r) at(pblock(i) + r, pblock(k) + s) += c * mat(r, s);
        }

    for (int32_t i = 1; i <= nph; ++i) {
        // N_ij,e P_j: on the (p_i, u) side only.
        coef.fill(0.0);
        clnd47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, vdle, kprop, stride, i, nnel, ndle, npg);
        b.coupling(lv(q), lv(coef), stride);
        if (debug)
            print_block({std::string("couplage hydro-mecanique Nij,e*Pj i="), i, std::string(" e=def")}, lv(q),
                        2 * nn);
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t mm = 1; mm <= nu; ++mm)
                at(pblock(i) + k, mm) -= thick * q[static_cast<std::size_t>((mm - 1) * nnel + k - 1)];
        // N_ij,k P_j.
        for (int32_t k = 1; k <= nph; ++k) {
            coef.fill(0.0);
            clnt47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, vdle, kprop, stride, i, k, nnel, ndle, npg);
            b.capacity(lv(m), lv(coef), stride);
            if (debug) print_block({std::string("compressibilite Nij,k*Pj i="), i, std::string(" k="), k}, lv(m), nn);
            for (int32_t s = 1; s <= nnel; ++s)
                for (int32_t r = 1; r <= nnel; ++r) at(pblock(i) + r, pblock(k) + s) -= thick * mat(r, s);
        }
    }

    for (int32_t k = 1; k <= nph; ++k) {
        // B_i,k P_i: on the (u, p_k) side only.
        coef.fill(0.0);
        clbt47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, vdle, kprop, stride, k, nnel, npg);
        b.coupling(lv(q), lv(coef), stride);
        if (debug) print_block({std::string("couplage hydro-mecanique Bi,k*Pi k="), k}, lv(q), 2 * nn);
        for (int32_t n = 1; n <= nnel; ++n)
            for (int32_t mm = 1; mm <= nu; ++mm)
                at(mm, pblock(k) + n) -= thick * q[static_cast<std::size_t>((mm - 1) * nnel + n - 1)];
        // B_i,k : DEF.
        for (int32_t i = 1; i <= nph; ++i) {
            coef.fill(0.0);
            clbe47(lv(coef), vle, vprop, vcore, b.v.n, b.v.dn, vdle, kprop, stride, i, k, nnel, npg);
            b.capacity(lv(m), lv(coef), stride);
            if (debug) print_block({std::string("compressibilite Bi,k:DEF i="), i, std::string(" k="), k}, lv(m), nn);
            for (int32_t s = 1; s <= nnel; ++s)
                for (int32_t r = 1; r <= nnel; ++r) at(pblock(i) + r, pblock(k) + s) -= thick * mat(r, s);
        }
    }

    if (inat == 2) clear_axis(vke, vcore, nnel, ndle);
    if (tie_due(type)) rignd(kloce, vke, ndle, nnel, type);
}

namespace {

struct Side {
    int32_t node, c1, c2;
};

// Mid-side nodes and the corners of their sides (T6, Q8; T10, P15).
std::vector<Side> sides_of(std::string_view type) {
    std::string name(type);
    name.resize(8, ' ');
    const std::string code = trim(name.substr(2, codl.ndim == 2 ? 2 : 3));
    if (codl.ndim == 2) {
        if (code == "T6") return {{4, 1, 2}, {5, 2, 3}, {6, 3, 1}};
        if (code == "Q8") return {{5, 1, 2}, {6, 2, 3}, {7, 3, 4}, {8, 4, 1}};
    } else {
        if (code == "T10") return {{5, 1, 2}, {6, 2, 3}, {7, 3, 1}, {8, 4, 1}, {9, 4, 2}, {10, 4, 3}};
        if (code == "P15")
            return {{7, 1, 2},   {8, 2, 3},   {9, 3, 1},   {10, 4, 1}, {11, 5, 2},
                    {12, 6, 3},  {13, 4, 5},  {14, 5, 6},  {15, 6, 4}};
    }
    return {};
}

} // namespace

void rigndi(FView<double> a, int32_t k, int32_t ndle, int32_t nnel, std::string_view type) {
    const std::vector<Side> sides = sides_of(type);
    if (sides.empty()) {
        const std::string name = std::string(type).substr(0, std::min<std::size_t>(8, type.size()));
        fwrite(esexe.listing_unit,
               "(//,10X,'Le type d element ',A,' n est pas prevu (RIGNDI)',//,10X,'*** ARRET DU PROGRAMME ***')", name);
        stop_with_text("(RIGNDI)");
    }
    // An index outside the node's unknowns would address another unknown's
    // rows, or none.
    if (k < 1 || k > jddl(type)) stop_with_text("(RIGNDI)");
    const int32_t r = (k - 1) * nnel;
    const auto at = [&](int32_t i, int32_t j) -> double & { return a(i + static_cast<int64_t>(ndle) * (j - 1)); };
    for (const Side &e : sides) {
        if (e.node > nnel) continue;
        for (int32_t i = 1; i <= ndle; ++i) {
            const double half = 0.5 * at(i, r + e.node);
            at(i, r + e.c1) += half;
            at(i, r + e.c2) += half;
            at(i, r + e.node) = 0.0;
        }
        for (int32_t j = 1; j <= ndle; ++j) {
            const double half = 0.5 * at(r + e.node, j);
            at(r + e.c1, j) += half;
            at(r + e.c2, j) += half;
            at(r + e.node, j) = 0.0;
        }
    }
}

void fndi(FView<double> v, int32_t k, int32_t mode, int32_t nnel, std::string_view type) {
    const int32_t n = jddl(type);
    if (k > n) stop_with_text("(FNDI)");
    const std::vector<Side> sides = sides_of(type);
    if (sides.empty()) {
        const std::string name = std::string(type).substr(0, std::min<std::size_t>(8, type.size()));
        fwrite(esexe.listing_unit,
               "(//,10X,'Le type d element ',A,' n est pas prevu (FNDI)',//,10X,'*** ARRET DU PROGRAMME ***')", name);
        stop_with_text("(FNDI)");
    }
    const auto at = [&](int32_t node) -> double & {
        return mode == 1 ? v(static_cast<int64_t>(k - 1) * nnel + node) : v(static_cast<int64_t>(node - 1) * n + k);
    };
    for (const Side &e : sides) {
        if (e.node > nnel) continue;
        const double half = 0.5 * at(e.node);
        at(e.c1) += half;
        at(e.c2) += half;
        at(e.node) = 0.0;
    }
}

} // namespace voran
