// Element matrices of family 45 (OB: u_x, u_y, p, T at every node).
//
// The coupled matrix is returned in block order (all u_x, all u_y, all p,
// all T, node by node inside each kind):
//
//         u        p                 T
//   u |   K       -Q^T              -A^T
//   p |  -Q       -S - theta dt H    P
//   T |  -A        P                -V - theta dt L
//
// K drained stiffness, Q and A the Biot and thermo-mechanical couplings
// (rigcpl), S = int c N N, V = int (CE0/T0) N N, P = int 3am N N,
// H and L the permeability and conductivity matrices.
//
// Under plane stress the drained elasticity carries the thickness; every
// other block is scaled by it here so that the coupled matrix is that of a
// slab of the group's thickness.  In axisymmetry the radial row and column
// of a node on the axis are cleared in every block, as the stiffness
// routine does for K: a node there has no radial unknown.
#include "families/porous/family45.hpp"

#include "families/porous/thermo_poro.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_matrices.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/fortio/format.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

// Turns a radius into the length of the full circle, so axisymmetric integrals in rigcpl cover the
// whole ring and not one radian.
constexpr double kTwoPi = 6.283185307179586;

// The view spans the capacity N of the array, not the part an element with fewer nodes fills, and
// it refers to the caller's array, which must outlive it.
template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }
template <std::size_t N> FView<int32_t> li(std::array<int32_t, N> &a) { return FView<int32_t>(a.data(), N); }

// A block of n x m values, column by column, six a line after its label.
void print_block(std::string_view label, FView<double> v, int64_t count) {
    // Values come out in storage order, so a matrix is listed column after column with no break
    // where a new column starts.
    const int32_t out = esexe.listing_unit;
    fwrite(out, "(1X,A)", std::string(label));
    FItems items;
    for (int64_t i = 1; i <= count; ++i) items.emplace_back(v(i));
    fwrite(out, "(1X,6E12.4)", items);
}

// Unknowns arrive node by node, four per node, and leave kind by kind. With nnel = 3, loc(7) (j =
// 3, i = 1) takes old[2], the pressure of node 1. The copy is needed because the permutation
// overwrites entries still to be read. Applying it twice to the same vector scrambles it; 36
// entries allow nine nodes at most.
void to_block_order(FView<int32_t> loc, int32_t nnel) {
    std::array<int32_t, 36> old{};
    for (int32_t k = 1; k <= 4 * nnel; ++k) old[k - 1] = loc(k);
    for (int32_t j = 1; j <= 4; ++j)
        for (int32_t i = 1; i <= nnel; ++i) loc((j - 1) * nnel + i) = old[4 * (i - 1) + j - 1];
}

// Copies K(j, i) into K(i, j) for i > j in column-major storage, so whatever stood below the
// diagonal is lost. Callers need to fill only the blocks on and above the diagonal, but an
// unsymmetric matrix must not pass through here.
void mirror_upper(FView<double> k, int32_t ndle) {
    for (int32_t j = 1; j <= ndle; ++j)
        for (int32_t i = j + 1; i <= ndle; ++i)
            k(static_cast<int64_t>(j - 1) * ndle + i) = k(static_cast<int64_t>(i - 1) * ndle + j);
}

// Radial row and column of the nodes on the axis, in every block.
void clear_axis(FView<double> k, FView<double> x, int32_t nnel, int32_t ndle) {
    // The limit is the single-precision neighbour of 1e-10 widened to double, so it differs
    // slightly from the double literal.
    const double axis = static_cast<double>(1.0e-10f);
    // Node number and radial unknown share the index i only because the matrix is already in block
    // order, where the u_x unknowns fill positions 1 to nnel. On a node-by-node matrix this would
    // clear the wrong rows.
    for (int32_t i = 1; i <= nnel; ++i) {
        if (x(2 * i - 1) > axis) continue;
        for (int32_t j = 1; j <= ndle; ++j) {
            k(static_cast<int64_t>(j - 1) * ndle + i) = 0.0;
            k(static_cast<int64_t>(i - 1) * ndle + j) = 0.0;
        }
    }
}

} // namespace

// Only offsets are computed; nothing is copied. With n = 8 and g = 9 the areas start at 1, 10, 82,
// 226, 370 and 406. The first three hold one set per point, while the sizes of the last three
// depend on n alone. The two-dimensional layout is built in: dn takes 2 n values per point.
Vint45 vint45(FView<double> vint, int32_t nnel, int32_t npi) {
    const int64_t g = npi, n = nnel;
    Vint45 v;
    v.w = vint;
    v.n = vint.at(g + 1);
    v.dn = vint.at(g * (n + 1) + 1);
    v.dd = vint.at(g * (3 * n + 1) + 1);
    v.nn = vint.at(g * (3 * n + 1) + 1 + 2 * n * (n + 1));
    v.nd = vint.at(g * (3 * n + 1) + 1 + 5 * n * (n + 1) / 2);
    return v;
}

// At each point the physical derivatives G are formed, multiplied by the tensor to give H = S G,
// and then spread over the rows by N_i. The two unnamed views and the unnamed integer are accepted
// but have no effect on the result.
void rigcpl(FView<double> c, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double>,
            FView<double>, FView<double> s, int32_t, int32_t nnel, int32_t npi, int32_t ndim, int32_t stride,
            int32_t iaxi) {
    // The result is overwritten, not accumulated, so callers can reuse one array for several
    // couplings without clearing it.
    for (int64_t k = 1; k <= static_cast<int64_t>(nnel) * ndim * nnel; ++k) c(k) = 0.0;
    std::array<double, 9> jinv{};
    std::array<double, 81> g{}, h{};
    for (int32_t p = 1; p <= npi; ++p) {
        const FView<double> np = n.at(static_cast<int64_t>(p - 1) * nnel + 1);
        const FView<double> dnp = dn.at(static_cast<int64_t>(p - 1) * ndim * nnel + 1);
        double det = 0.0;
        jac(lv(jinv), dnp, x, det, 1, ndim, nnel);
        double m = w(p) * det, r = 0.0;
        // The radius is interpolated from the first coordinate of the nodes, and the weight
        // becomes that of a full ring: r = 0.5 multiplies m by about 3.1416. Otherwise r stays 0
        // and m is the plain weight times det.
        if (iaxi == 1) {
            for (int32_t i = 1; i <= nnel; ++i) r += np(i) * x(static_cast<int64_t>(i - 1) * ndim + 1);
            m *= r * kTwoPi;
        }
        // G(e, k) = m dN_k/dx_e.
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t e = 1; e <= ndim; ++e) {
                // Chain rule: jinv is read column by column as (e, a), so the sum over the
                // reference directions a gives dN_k/dx_e.
                double v = 0.0;
                for (int32_t a = 1; a <= ndim; ++a)
                    v += jinv[static_cast<std::size_t>((a - 1) * ndim + e - 1)] * dnp((k - 1) * ndim + a);
                // The integration weight enters here once; H inherits it, so the final
                // accumulation must not apply m again.
                g[static_cast<std::size_t>((k - 1) * ndim + e - 1)] = m * v;
            }
        // With stride 0 every point reads the same tensor at the start of s. With stride 4, point
        // 3 has o = 8 and reads s(9) onwards.
        const int64_t o = stride == 0 ? 0 : static_cast<int64_t>(p - 1) * stride;
        std::array<double, 9> sp{};
        const auto S = [&](int32_t a, int32_t b) -> double & { return sp[static_cast<std::size_t>((b - 1) * ndim + a - 1)]; };
        // The tensor is unpacked into a full symmetric matrix. In two dimensions the order is 11,
        // 22, 12, and the fourth value is kept for the hoop term; in three it is 11, 22, 33, 12,
        // 23, 13.
        if (ndim == 2) {
            S(1, 1) = s(o + 1);
            S(2, 2) = s(o + 2);
            S(1, 2) = S(2, 1) = s(o + 3);
        } else {
            S(1, 1) = s(o + 1);
            S(2, 2) = s(o + 2);
            S(3, 3) = s(o + 3);
            S(1, 2) = S(2, 1) = s(o + 4);
            S(2, 3) = S(3, 2) = s(o + 5);
            S(1, 3) = S(3, 1) = s(o + 6);
        }
        // The test on r avoids dividing by zero. Since m already contains r, the radius cancels in
        // f and the hoop term stays bounded near the axis.
        if (iaxi == 1 && r != 0.0) {
            // Hoop strain u_r / r of the radial displacements.
            const double f = m * s(o + 4) / r;
            // Only columns 1 to nnel, those of the radial displacements, receive this term; it
            // adds to what the gradient part puts in the same columns.
            for (int32_t k = 1; k <= nnel; ++k)
                for (int32_t i = 1; i <= nnel; ++i) c(static_cast<int64_t>(k - 1) * nnel + i) += f * np(k) * np(i);
        }
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t d = 1; d <= ndim; ++d) {
                double v = 0.0;
                for (int32_t e = 1; e <= ndim; ++e) v += S(d, e) * g[static_cast<std::size_t>((k - 1) * ndim + e - 1)];
                h[static_cast<std::size_t>((k - 1) * ndim + d - 1)] = v;
            }
        for (int32_t d = 1; d <= ndim; ++d)
            for (int32_t k = 1; k <= nnel; ++k) {
                const double hv = h[static_cast<std::size_t>((k - 1) * ndim + d - 1)];
                // Columns run over all nodes for direction 1, then over all nodes for direction 2,
                // which matches the block order of the element matrix. With nnel = 8, d = 2 and k
                // = 3 this is column 11.
                const int64_t col = static_cast<int64_t>(d - 1) * nnel + k;
                for (int32_t i = 1; i <= nnel; ++i) c((col - 1) * nnel + i) += np(i) * hv;
            }
    }
}

// Clears the whole matrix and fills only the p-p and T-T diagonal blocks, leaving every row and
// column of the displacements at zero. rig45 relies on both facts when it adds its own blocks. The
// location vector passed in is reordered in place.
void rk45(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
          FView<double> vpree, FView<int32_t> kn, FView<double> vint, FView<double> u, FView<double> state, int32_t nnel,
          int32_t ndle, int32_t npi, int32_t option) {
    for (int64_t k = 1; k <= static_cast<int64_t>(ndle) * ndle; ++k) vke(k) = 0.0;
    const int32_t inat = kprop(2);
    // Option 1 gives a positive factor, any other value the implicit one: dt = 10 and theta = 0.5
    // give 10 or -5.
    double f = option == 1 ? pas.dt : -(pas.theta * pas.dt);
    // Under plane stress the thickness goes into the factor, so both blocks are scaled together,
    // while the debug listing shows them before the factor.
    if (inat == 3) f *= vpree(1);
    const Vint45 v = vint45(vint, nnel, npi);
    const bool debug = esdbg.mdbg > 13;
    if (debug) fwrite(esexe.listing_unit, "(////,'Sous matrices elementaires de conductions',//)");
    std::array<double, 100> coef{};
    std::array<double, 81> h{};
    const auto conduction = [&](bool heat) {
        int32_t flag = 0;
        coef.fill(0.0);
        if (heat)
            calt45(lv(coef), kn, vprop, x, v.n, v.dn, u, kprop, flag, nnel, npi);
        else
            calk45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
        // If inat is none of 1, 2 and 3, no integration routine runs and the block remains zero.
        h.fill(0.0);
        if (inat == 1 || inat == 3)
            kiso(lv(h), x, v.w, v.dn, v.dd, lv(coef), 1, nnel, nnel, npi, 2, flag);
        else if (inat == 2)
            kaxi(lv(h), x, v.w, v.n, v.dn, v.dd, lv(coef), 1, nnel, nnel, npi, flag);
        if (debug) print_block(heat ? "conductivite" : "permeabilite", lv(h), static_cast<int64_t>(nnel) * nnel);
        // First row and column of the block, less one. With nnel = 8 the pressures occupy 17 to 24
        // and the temperatures 25 to 32.
        const int32_t b = heat ? 3 * nnel : 2 * nnel;
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t i = 1; i <= nnel; ++i)
                vke(static_cast<int64_t>(b + k - 1) * ndle + b + i) = f * h[static_cast<std::size_t>((k - 1) * nnel + i - 1)];
    };
    conduction(false);
    conduction(true);
    mirror_upper(vke, ndle);
    to_block_order(loc, nnel);
}

// rk45 runs first because it clears the matrix and leaves -theta dt H and -theta dt L in the
// diagonal blocks; storage terms are then subtracted from them. Couplings are written above the
// diagonal only, and one final mirror completes the matrix, so the drained block returned here is
// symmetric by construction.
void rig45(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vpree, FView<int32_t> kn, FView<double> vint, FView<double> u, FView<double> state,
           int32_t nnel, int32_t ndle, int32_t npi, std::string_view type) {
    // rk45 reorders the vector it is given. Handing it a copy leaves loc in node order until the
    // single reordering at the end; passing loc itself would permute it twice.
    std::array<int32_t, 36> copy{};
    for (int32_t k = 1; k <= ndle; ++k) copy[static_cast<std::size_t>(k - 1)] = loc(k);
    rk45(vke, x, li(copy), kprop, vprop, vpree, kn, vint, u, state, nnel, ndle, npi, 0);
    const int32_t inat = kprop(2), iaxi = inat == 2 ? 1 : 0;
    const double thick = inat == 3 ? vpree(1) : 1.0;
    const Vint45 v = vint45(vint, nnel, npi);
    const bool debug = esdbg.mdbg > 13;
    if (debug) fwrite(esexe.listing_unit, "(////,'Sous matrices elementaires de comportement',//)");
    const auto at = [&](int32_t i, int32_t j) -> double & { return vke(static_cast<int64_t>(j - 1) * ndle + i); };
    const int32_t nu = 2 * nnel, bp = 2 * nnel, bt = 3 * nnel;

    // Drained stiffness.
    {
        std::array<double, 256> dm{};
        std::array<double, 400> d2{};
        std::array<double, 324> kb{};
        int32_t flag = 0;
        cald45(kn, vpree(1), vprop, x, v.n, v.dn, u, state, kprop, 1, lv(dm), lv(d2), flag, nnel, npi, type);
        if (inat == 1 || inat == 3)
            rigiso(lv(kb), x, li(copy), v.w, v.dn, v.dd, lv(d2), 1, nu, 2, flag, nnel, npi, asse, rgdt);
        else if (inat == 2)
            rigaxi(lv(kb), x, li(copy), v.w, v.n, v.dn, v.dd, lv(d2), 1, nu, flag, nnel, npi, asse, 0);
        if (debug) print_block("rigidite", lv(kb), static_cast<int64_t>(nu) * nu);
        // No thickness factor is applied, unlike in the other blocks: cald45 receives vpree(1) and
        // the elasticity already carries it, so scaling again would count it twice.
        for (int32_t j = 1; j <= nu; ++j)
            for (int32_t i = 1; i <= nu; ++i) at(i, j) = kb[static_cast<std::size_t>((j - 1) * nu + i - 1)];
    }

    std::array<double, 100> coef{};
    std::array<double, 81> m{};
    std::array<double, 162> q{};
    // int c N_i N_k of a scalar coefficient.
    const auto capacity = [&](int32_t flag) {
        // The array is shared by the three scalar blocks and is cleared before each integration.
        // The routine gets a scratch location vector, so neither loc nor copy is exposed to it.
        m.fill(0.0);
        std::array<int32_t, 9> scratch{};
        masiso(lv(m), x, li(scratch), v.w, v.n, v.dn, v.nn, lv(coef), 1, nnel, 1, flag, iaxi, nnel, npi);
    };
    // Both accessors apply the thickness on reading, which is why the listed blocks are still
    // unscaled. mv takes row then column of a nodal matrix; qv takes the scalar node k first and
    // the displacement j second.
    const auto mv = [&](int32_t i, int32_t k) { return thick * m[static_cast<std::size_t>((k - 1) * nnel + i - 1)]; };
    const auto qv = [&](int32_t k, int32_t j) { return thick * q[static_cast<std::size_t>((j - 1) * nnel + k - 1)]; };
    // The flag left by the preceding coefficient routine serves as the stride between point
    // tensors in rigcpl, so each coefficient call must come directly before its own integration.
    const auto coupling = [&](int32_t flag) {
        rigcpl(lv(q), x, v.w, v.n, v.dn, v.dd, v.nd, lv(coef), 1, nnel, npi, 2, flag, iaxi);
    };
    int32_t flag = 0;

    coef.fill(0.0);
    caln45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
    capacity(flag);
    if (debug) print_block("compressibilite", lv(m), static_cast<int64_t>(nnel) * nnel);
    // Subtracting keeps the permeability part that rk45 has already stored here; a plain
    // assignment would drop it.
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 1; i <= nnel; ++i) at(bp + i, bp + k) -= mv(i, k);

    coef.fill(0.0);
    calb45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
    coupling(flag);
    if (debug) print_block("couplage hydro-mecanique", lv(q), static_cast<int64_t>(nu) * nnel);
    // Q is stored with pressure rows, so it goes in transposed: displacement j is the row,
    // pressure k the column. With nnel = 8, j = 11 is u_y of node 3 and its pressure columns start
    // at 17. The p-u block below the diagonal is left to mirror_upper.
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= nu; ++j) at(j, bp + k) -= qv(k, j);

    coef.fill(0.0);
    calv45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
    capacity(flag);
    if (debug) print_block("chaleur volumique", lv(m), static_cast<int64_t>(nnel) * nnel);
    // The heat capacity joins the conductivity part already in this block, in the same way as for
    // the pressures.
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 1; i <= nnel; ++i) at(bt + i, bt + k) -= mv(i, k);

    coef.fill(0.0);
    cala45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
    coupling(flag);
    if (debug) print_block("couplage thermo-mecanique", lv(q), static_cast<int64_t>(nu) * nnel);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= nu; ++j) at(j, bt + k) -= qv(k, j);

    coef.fill(0.0);
    calp45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
    capacity(flag);
    if (debug) print_block("couplage hydro-thermique", lv(m), static_cast<int64_t>(nnel) * nnel);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 1; i <= nnel; ++i) at(bp + i, bt + k) += mv(k, i);

    // This has to follow the last block written. It creates -Q, -A and the lower P block from
    // their transposes, and replaces the lower half of the drained stiffness by its upper half.
    mirror_upper(vke, ndle);
    if (inat == 2) clear_axis(vke, x, nnel, ndle);
    to_block_order(loc, nnel);
}

} // namespace voran

namespace voran {

// The tangent builds its blocks in the order of the coupled equations and
// lists each one, when asked, as the library routine returns it (before the
// sign and the time factor).  The drained block comes from the law's
// tangent in gradient form and is not symmetrised.
void rgt45(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vpree, FView<int32_t> kn, FView<double> vint, FView<double> u, FView<double> state,
           int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t option) {
    // Unlike rig45, this does not build on rk45 and never mirrors, because mirroring would destroy
    // the unsymmetric drained block. Each coupling is therefore written on both sides of the
    // diagonal explicitly.
    for (int64_t k = 1; k <= static_cast<int64_t>(ndle) * ndle; ++k) vke(k) = 0.0;
    std::array<int32_t, 36> copy{};
    for (int32_t k = 1; k <= ndle; ++k) copy[static_cast<std::size_t>(k - 1)] = loc(k);
    const int32_t inat = kprop(2), iaxi = inat == 2 ? 1 : 0;
    const bool full = option == 0;
    // Plane stress: every block is that of a slab of the group's thickness.
    const double thick = inat == 3 ? vpree(1) : 1.0;
    // The full matrix (option 0) takes the -theta dt branch. The thickness is folded in here, so
    // conduction must not go through mv, which would apply it again.
    const double f = (option == 1 ? pas.dt : -(pas.theta * pas.dt)) * thick;
    const Vint45 v = vint45(vint, nnel, npi);
    const bool debug = esdbg.mdbg > 13;
    if (debug) fwrite(esexe.listing_unit, "(////,'Sous matrices elementaires',//)");
    const auto at = [&](int32_t i, int32_t j) -> double & { return vke(static_cast<int64_t>(j - 1) * ndle + i); };
    const int32_t nu = 2 * nnel, bp = 2 * nnel, bt = 3 * nnel;
    const int64_t nn = static_cast<int64_t>(nnel) * nnel;

    std::array<double, 100> coef{};
    std::array<double, 81> m{};
    std::array<double, 162> q{};
    int32_t flag = 0;
    // Permeability or conductivity, times f, into the diagonal block at b.
    const auto conduction = [&](bool heat) {
        // The flag is captured by reference and shared with capacity and coupling, so it is reset
        // here to keep a value from an earlier block out of this one.
        flag = 0;
        coef.fill(0.0);
        if (heat)
            calt45(lv(coef), kn, vprop, x, v.n, v.dn, u, kprop, flag, nnel, npi);
        else
            calk45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
        m.fill(0.0);
        if (inat == 1 || inat == 3)
            kiso(lv(m), x, v.w, v.dn, v.dd, lv(coef), 1, nnel, nnel, npi, 2, flag);
        else if (inat == 2)
            kaxi(lv(m), x, v.w, v.n, v.dn, v.dd, lv(coef), 1, nnel, nnel, npi, flag);
        if (debug) print_block(heat ? "conductivite" : "permeabilite", lv(m), nn);
        const int32_t b = heat ? bt : bp;
        // The block is assigned, not accumulated. Each conduction call must therefore come before
        // the storage term is subtracted from the same block, or that term would be lost.
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t i = 1; i <= nnel; ++i)
                at(b + i, b + k) = f * m[static_cast<std::size_t>((k - 1) * nnel + i - 1)];
    };
    // int c N_i N_k of a scalar coefficient, and the coupling of a tensor.
    const auto capacity = [&]() {
        m.fill(0.0);
        std::array<int32_t, 9> scratch{};
        masiso(lv(m), x, li(scratch), v.w, v.n, v.dn, v.nn, lv(coef), 1, nnel, 1, flag, iaxi, nnel, npi);
    };
    const auto coupling = [&]() { rigcpl(lv(q), x, v.w, v.n, v.dn, v.dd, v.nd, lv(coef), 1, nnel, npi, 2, flag, iaxi); };
    const auto mv = [&](int32_t i, int32_t k) { return thick * m[static_cast<std::size_t>((k - 1) * nnel + i - 1)]; };
    const auto qv = [&](int32_t k, int32_t j) { return thick * q[static_cast<std::size_t>((j - 1) * nnel + k - 1)]; };

    if (full) {
        std::array<double, 256> dm{};
        std::array<double, 400> d2{};
        std::array<double, 324> kb{};
        // Takes the place in the argument list where the linear stiffness routines receive the
        // reference integrals v.dd. It holds a single value, so it cannot stand in for those
        // integrals.
        std::array<double, 1> unused{};
        flag = 0;
        cldp45(kn, vpree(1), vprop, x, v.n, v.dn, u, state, kprop, 1, lv(dm), lv(d2), flag, nnel, ndle, npi, type);
        if (inat == 1 || inat == 3)
            rigis1(lv(kb), x, li(copy), v.w, v.dn, lv(unused), lv(d2), 1, nnel, nu, npi, 2, flag, 0);
        else if (inat == 2)
            rigax1(lv(kb), x, li(copy), v.w, v.n, v.dn, lv(unused), lv(d2), 1, nnel, nu, npi, flag, 0);
        if (debug) print_block("rigidite", lv(kb), static_cast<int64_t>(nu) * nu);
        // The elasticity of the linear laws carries the thickness already;
        // the point tangent of the non-linear ones does not.
        const int32_t imod = kprop(1);
        // With a plane-stress thickness of 0.2, imod = 10 scales the block by 0.2, while imod = 5
        // with kprop(3) = 0 leaves it alone. Outside plane stress thick is 1 and the choice
        // changes nothing. A new non-linear law outside these ranges would lose its thickness.
        const bool point_tangent = (imod >= 10 && imod <= 75) || (kprop(3) >= 21 && kprop(3) <= 25);
        const double t = point_tangent ? thick : 1.0;
        // Both triangles are copied as integrated, which preserves the lack of symmetry of the
        // law's tangent.
        for (int32_t j = 1; j <= nu; ++j)
            for (int32_t i = 1; i <= nu; ++i) at(i, j) = t * kb[static_cast<std::size_t>((j - 1) * nu + i - 1)];
    }

    conduction(false);
    if (full) {
        coef.fill(0.0);
        caln45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
        capacity();
        if (debug) print_block("compressibilite", lv(m), nn);
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t i = 1; i <= nnel; ++i) at(bp + i, bp + k) -= mv(i, k);

        coef.fill(0.0);
        calb45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
        coupling();
        if (debug) print_block("couplage hydro-mecanique", lv(q), static_cast<int64_t>(nu) * nnel);
        // One value goes to the u-p position and to its transpose. Assignment is enough since
        // nothing else contributes to these blocks.
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t j = 1; j <= nu; ++j) at(j, bp + k) = at(bp + k, j) = -qv(k, j);
    }

    conduction(true);
    if (full) {
        coef.fill(0.0);
        calv45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
        capacity();
        if (debug) print_block("chaleur volumique", lv(m), nn);
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t i = 1; i <= nnel; ++i) at(bt + i, bt + k) -= mv(i, k);

        coef.fill(0.0);
        cala45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
        coupling();
        if (debug) print_block("couplage thermo-mecanique", lv(q), static_cast<int64_t>(nu) * nnel);
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t j = 1; j <= nu; ++j) at(j, bt + k) = at(bt + k, j) = -qv(k, j);

        coef.fill(0.0);
        calp45(lv(coef), kn, vprop, x, v.n, v.dn, u, state, kprop, flag, nnel, npi);
        capacity();
        if (debug) print_block("couplage hydro-thermique", lv(m), nn);
        // The positive sign differs from the other couplings. P enters the p-T block and its
        // transpose together, again because no mirror follows.
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t i = 1; i <= nnel; ++i) at(bp + i, bt + k) = at(bt + k, bp + i) = mv(k, i);
    }

    // Runs for every option, after all blocks are in place and before any folding, while rows 1 to
    // nnel still match the nodes one for one.
    if (inat == 2) clear_axis(vke, x, nnel, ndle);
    to_block_order(loc, nnel);
    // A vanishing time step forces the folding whatever the element type; ilin is then not
    // consulted. rignd comes last so that the matrix and loc it receives are both in block order.
    if (pas.dt < 1e-20 || ilin(type) == 1) rignd(loc, vke, ndle, nnel, type);
}

} // namespace voran
