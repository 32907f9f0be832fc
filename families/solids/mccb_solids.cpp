// Solid elements of module MCCB: tangent and internal forces (rigmccb and
// its three forms), output stresses at the nodes (contmccb1, contmccb2) and
// the matrix extrapolators sortq88, sortq44.  Component orders and the
// gathered blocks: see mccb_solids.hpp.
#include "families/solids/mccb_solids.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shape_algebra.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/mccb_concrete.hpp"
#include "records/model.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

using shape_algebra::name_is;
using shape_algebra::shape_code_is;

// The circumference factor that turns an axisymmetric point weight into the volume of the full
// revolution, so 2D axisymmetric forces and tangent are for the whole ring and not per radian.
constexpr double kTwoPi = 6.283185307179586;
// Node capacity of the stack arrays below. Entry points compare nno with their own capacity before
// any of these arrays is filled; raising it also raises the 6 * kMaxNodes = 162 slots that hold
// the point stresses.
constexpr int32_t kMaxNodes = 27;

// Gives a local array the one-based view the numerical routines take. The view points into the
// array, so what a callee writes lands in the caller's local.
template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

// The cast drops const only because FView<int32_t> has no read-only form here. The tables passed
// through it are shared constants, so a callee must only read them.
FView<int32_t> table(const int32_t *t, int32_t n) { return FView<int32_t>(const_cast<int32_t *>(t), n); }


// The fields of the gathered blocks at one point: T and xi (block 2), q and
// xi0 (block 3), slots 1 and 2 of each node.
struct PointFields {
    // The zero defaults matter: point_fields accumulates into these members.
    double t = 0.0, xi = 0.0, q = 0.0, xi0 = 0.0;
};

PointFields point_fields(FView<double> ue, FView<double> n, int32_t ndim, int32_t nno) {
    // The gathered vector ue is three blocks laid end to end, each asse.ndle long, which is the
    // stride to use here even if the element has fewer degrees of freedom. Inside a block each
    // node owns ndim slots, so in 3D the third slot of blocks 2 and 3 is passed over. Example:
    // ndim = 3, node 2 gives s = 3, so T is read at m + 5 - 1 = m + 4 and xi at m + 5.
    const int64_t m = asse.ndle;
    PointFields p;
    for (int32_t i = 1; i <= nno; ++i) {
        const int64_t s = int64_t{ndim} * (i - 1);
        p.t += n(i) * ue(m + s + 1);
        p.xi += n(i) * ue(m + s + 2);
        p.q += n(i) * ue(2 * m + s + 1);
        p.xi0 += n(i) * ue(2 * m + s + 2);
    }
    return p;
}

// Radius and radial displacement of an axisymmetric point.
void radius(FView<double> x, FView<double> ue, FView<double> n, int32_t nno, double &r, double &u) {
    r = 0.0;
    u = 0.0;
    for (int32_t i = 1; i <= nno; ++i) {
        // Coordinates and displacements are interleaved by node with the radial one first, hence
        // stride 2 and offset 1. Node 3 reads entry 5 of both.
        r += n(i) * x(2 * (i - 1) + 1);
        u += n(i) * ue(2 * (i - 1) + 1);
    }
}

// B of node I: nstr rows, ndim columns, from the global derivatives gx and
// the shape value ni (axisymmetry: the hoop row ni / r).
void b_of_node(double b[6][3], const double *gx, double ni, double r, int32_t kind) {
    // All six rows are cleared even in 2D, so the assignments below need to set the nonzero terms
    // only.
    for (int32_t a = 0; a < 6; ++a) b[a][0] = b[a][1] = b[a][2] = 0.0;
    // The shear rows run xy, xz, yz, which is not the xy, yz, xz order of the large-displacement
    // files. D and the stresses coming from stp2mccb must follow the same order, since they are
    // multiplied with these rows by index. Each shear row sums both cross derivatives, so it
    // yields the engineering shear strain.
    if (kind == 3) {
        b[0][0] = gx[0];
        b[1][1] = gx[1];
        b[2][2] = gx[2];
        b[3][0] = gx[1];
        b[3][1] = gx[0];
        b[4][0] = gx[2];
        b[4][2] = gx[0];
        b[5][1] = gx[2];
        b[5][2] = gx[1];
        return;
    }
    b[0][0] = gx[0];
    b[1][1] = gx[1];
    b[2][0] = gx[1];
    b[2][1] = gx[0];
    // The hoop strain is u / r, so only the radial column is filled. It is the one term that uses
    // r, which stays 0 for the other kinds.
    if (kind == 2) b[3][0] = ni / r;
}

// The element loop of the three forms: kind 1 plane strain, 2 axisymmetry,
// 3 3D.
void tangent_and_forces(FView<double> k, FView<double> res, FView<double> vprop, FView<double> x, FView<double> ue,
                        FView<double> weights, FView<double> shapes, FView<double> derivs, FView<double> v,
                        int32_t nno, int32_t npg, int32_t imod, int32_t nk, int32_t kind) {
    // Plane strain works with 3 stress rows, axisymmetry with 4 (hoop last), 3D with 6. These
    // sizes also fix the layout of d and the order n of the matrix.
    const int32_t ndim = kind == 3 ? 3 : 2, nstr = kind == 1 ? 3 : kind == 2 ? 4 : 6, n = ndim * nno;
    // The element matrix and vector are cleared here and then summed over the points, so whatever
    // the caller left in them is lost.
    for (int64_t i = 1; i <= int64_t{n} * n; ++i) k(i) = 0.0;
    for (int32_t i = 1; i <= n; ++i) res(i) = 0.0;
    std::array<double, 3 * kMaxNodes> dndx{};
    std::array<double, 9> f{}, jinv{};
    std::array<double, 6> sig{};
    std::array<double, 36> d{};
    for (int32_t g = 1; g <= npg; ++g) {
        // Tables are stored point after point. For an 8-node 2D element, point 2 starts at entry
        // 17 of derivs and entry 9 of shapes.
        FView<double> dn = derivs.at(1 + int64_t(g - 1) * ndim * nno), sh = shapes.at(1 + int64_t(g - 1) * nno);
        double detj = 0.0;
        // The inverse Jacobian has to be ready before stp1mccb, which takes it to work on the
        // global derivatives dndx and on f.
        jac(lv(jinv), dn, x, detj, 1, ndim, nno);
        double w = weights(g) * detj, r = 0.0;
        stp1mccb(lv(dndx), lv(f), ue, dn, lv(jinv), x, ndim, nno);
        const PointFields p = point_fields(ue, sh, ndim, nno);
        // sig is both input and output of stp2mccb. It is cleared at each point so that nothing of
        // the previous point's stress is passed in; in axisymmetry slots 1 and 2 then carry the
        // radial displacement and the radius, and after the call the array holds the stresses that
        // are integrated below.
        sig.fill(0.0);
        if (kind == 2) {
            double u = 0.0;
            radius(x, ue, sh, nno, r, u);
            // Example: at r = 2 the plane weight is multiplied by about 12.566.
            w *= r * kTwoPi;
            sig[0] = u;
            sig[1] = r;
        }
        stp2mccb(lv(d), lv(sig), g, lv(f), p.t, p.xi, p.xi0, p.q, vprop, v, nstr, imod, nk);
        // On the axis only the axial-axial term of each node-pair block is
        // kept (the others involve the hoop row).
        const bool on_axis = kind == 2 && r < 1e-10;
        for (int32_t jn = 1; jn <= nno; ++jn) {
            double bj[6][3];
            b_of_node(bj, &dndx[static_cast<std::size_t>(ndim * (jn - 1))], sh(jn), r, kind);
            // D B_J, formed once per column node.
            double db[6][3] = {};
            // d is stored by columns with nstr rows, so the term (p6, q) sits at p6 + nstr * q. A
            // plane strain D is therefore packed 3 x 3 at the start of the 36 slots.
            for (int32_t p6 = 0; p6 < nstr; ++p6)
                for (int32_t b = 0; b < ndim; ++b)
                    for (int32_t q = 0; q < nstr; ++q) db[p6][b] += d[static_cast<std::size_t>(p6 + nstr * q)] * bj[q][b];
            // Every node pair is formed, with no mirroring of one triangle, so a D that is not
            // symmetric gives a correct full matrix.
            for (int32_t in = 1; in <= nno; ++in) {
                double bi[6][3];
                b_of_node(bi, &dndx[static_cast<std::size_t>(ndim * (in - 1))], sh(in), r, kind);
                for (int32_t a = 0; a < ndim; ++a)
                    for (int32_t b = 0; b < ndim; ++b) {
                        // a and b count from 0, so the term kept is (1, 1). Column 1 of B has no
                        // hoop entry, which keeps the division by a vanishing r out of the matrix.
                        if (on_axis && !(a == 1 && b == 1)) continue;
                        double s = 0.0;
                        for (int32_t p6 = 0; p6 < nstr; ++p6) s += bi[p6][a] * db[p6][b];
                        // Storage is by columns. Example with n = 16 in 2D: in = 3, a = 1, jn = 2,
                        // b = 0 is row 6 of column 3, entry 6 + 16 * 2 = 38.
                        k(ndim * (in - 1) + a + 1 + int64_t{n} * (ndim * (jn - 1) + b)) += w * s;
                    }
            }
            // The forces reuse the B of the column node, once per node and outside the inner node
            // loop. They enter with a minus sign: res is the negative of the integral of B^T sig.
            for (int32_t b = 0; b < ndim; ++b) {
                double s = 0.0;
                for (int32_t p6 = 0; p6 < nstr; ++p6) s += bj[p6][b] * sig[static_cast<std::size_t>(p6)];
                res(ndim * (jn - 1) + b + 1) -= w * s;
            }
        }
    }
}

// The output stresses of every point into sp (nc per point), with the
// collocation matrix a(g, i) = N_i(point g) over the first `side` points
// when asked.
void point_stresses(std::array<double, 6 * kMaxNodes> &sp, FView<double> x, FView<int32_t> kprop,
                    FView<double> vprop, FView<double> ue, FView<double> shapes, FView<double> derivs,
                    FView<double> v, int32_t nno, int32_t npg, int32_t ndim, int32_t side, std::array<double, 64> *a) {
    // The property slots shift with the dimension: in 2D slot 2 is the kind and slot 3 is nk, in
    // 3D slot 2 is nk. rigmccb reads them the same way, so both must change together. In 3D
    // hkstrss receives kind 0, not the 3 used by tangent_and_forces.
    const int32_t imod = kprop(1), kind = ndim == 2 ? kprop(2) : 0, nk = ndim == 2 ? kprop(3) : kprop(2);
    // Four components per point in 2D for plane strain too, unlike the 3 rows of the tangent; the
    // nodal routines rely on this stride.
    const int32_t nc = ndim == 2 ? 4 : 6;
    if (int64_t{nc} * npg > 6 * kMaxNodes) ertblo(ndim == 2 ? "CONTMCCB1" : "CONTMCCB2", "SIG", nc * npg, 6 * kMaxNodes);
    sp.fill(0.0);
    std::array<double, 3 * kMaxNodes> dndx{};
    std::array<double, 9> f{}, jinv{};
    for (int32_t g = 1; g <= npg; ++g) {
        FView<double> dn = derivs.at(1 + int64_t(g - 1) * ndim * nno), sh = shapes.at(1 + int64_t(g - 1) * nno);
        double detj = 0.0;
        jac(lv(jinv), dn, x, detj, 1, ndim, nno);
        stp1mccb(lv(dndx), lv(f), ue, dn, lv(jinv), x, ndim, nno);
        const PointFields p = point_fields(ue, sh, ndim, nno);
        // The matrix is packed with side as its leading dimension, so a 4-node element fills the
        // first 16 slots contiguously. Points beyond side still get their stresses but add no row.
        if (a != nullptr && g <= side)
            for (int32_t i = 1; i <= side && i <= nno; ++i)
                (*a)[static_cast<std::size_t>((g - 1) + side * (i - 1))] = sh(i);
        // s looks directly into sp, so hkstrss writes the result in place. As in the tangent,
        // slots 1 and 2 first carry the radial displacement and radius in axisymmetry.
        FView<double> s(&sp[static_cast<std::size_t>(nc * (g - 1))], nc);
        if (ndim == 2 && kind == 2) {
            double r = 0.0, u = 0.0;
            radius(x, ue, sh, nno, r, u);
            s(1) = u;
            s(2) = r;
        }
        hkstrss(s, g, lv(f), vprop, v, p.t, p.xi, p.xi0, p.q, ndim, kind, imod, nk);
    }
}

// Nodal value i is the sum over points g of b(i, g) times the point value, component by component.
// For the nodal values to interpolate back to the point stresses, b must be the inverse of the
// collocation matrix. sn must not overlap sp, which is read again for each node.
void sort_by_matrix(FView<double> sp, FView<double> sn, FView<double> b, int32_t points) {
    for (int32_t i = 1; i <= points; ++i)
        for (int32_t c = 1; c <= 4; ++c) {
            double s = 0.0;
            for (int32_t g = 1; g <= points; ++g) s += b(i + int64_t{points} * (g - 1)) * sp(4 * (g - 1) + c);
            sn(4 * (i - 1) + c) = s;
        }
}

} // namespace

void sortq88(FView<double> sp, FView<double> sn, FView<double> b) { sort_by_matrix(sp, sn, b, 8); }

void sortq44(FView<double> sp, FView<double> sn, FView<double> b) { sort_by_matrix(sp, sn, b, 4); }

void rigmccb3d(FView<double> k, FView<double> r, FView<double> /*vprel*/, FView<double> vprop, FView<double> x,
               FView<double> ue, FView<double> weights, FView<double> shapes, FView<double> derivs, FView<double> v,
               int32_t /*ndle*/, int32_t nno, int32_t npg, int32_t imod, int32_t nk) {
    tangent_and_forces(k, r, vprop, x, ue, weights, shapes, derivs, v, nno, npg, imod, nk, 3);
}

void rigmccb2a(FView<double> k, FView<double> r, FView<double> /*vprel*/, FView<double> vprop, FView<double> x,
               FView<double> ue, FView<double> weights, FView<double> shapes, FView<double> derivs, FView<double> v,
               int32_t /*ndle*/, int32_t nno, int32_t npg, int32_t imod, int32_t nk) {
    tangent_and_forces(k, r, vprop, x, ue, weights, shapes, derivs, v, nno, npg, imod, nk, 2);
}

void rigmccb2p(FView<double> k, FView<double> r, FView<double> /*vprel*/, FView<double> vprop, FView<double> x,
               FView<double> ue, FView<double> weights, FView<double> shapes, FView<double> derivs, FView<double> v,
               int32_t /*ndle*/, int32_t nno, int32_t npg, int32_t imod, int32_t nk) {
    tangent_and_forces(k, r, vprop, x, ue, weights, shapes, derivs, v, nno, npg, imod, nk, 1);
}

void rigmccb(FView<double> k, FView<double> r, FView<double> x, FView<double> ue, FView<int32_t> kprop,
             FView<double> vprop, FView<double> vprel, FView<double> wint, int32_t ndle, FView<double> v,
             int32_t ndim, int32_t nno, int32_t npg) {
    if (nno > kMaxNodes) ertblo("RIGMCCB", "DNDX", ndim * nno, ndim * kMaxNodes);
    // wint packs the weights, then the shape values, then the derivatives. With 9 points, 8 nodes:
    // weights from 1, shapes from 10, derivatives from 1 + 9 + 72 = 82.
    FView<double> w = wint.at(1), sh = wint.at(1 + int64_t{npg}), dn = wint.at(1 + int64_t{npg} + int64_t{npg} * nno);
    const int32_t imod = kprop(1);
    if (ndim == 2) {
        const int32_t inat = kprop(2), nk = kprop(3);
        // Only kinds 1 and 2 have a form here; for another value neither call is made and k and r
        // keep what they held.
        if (inat == 1) rigmccb2p(k, r, vprel, vprop, x, ue, w, sh, dn, v, ndle, nno, npg, imod, nk);
        if (inat == 2) rigmccb2a(k, r, vprel, vprop, x, ue, w, sh, dn, v, ndle, nno, npg, imod, nk);
    } else if (ndim == 3) {
        rigmccb3d(k, r, vprel, vprop, x, ue, w, sh, dn, v, ndle, nno, npg, imod, kprop(2));
    }
}

void contmccb1(FView<int32_t> nodes, FView<double> x, FView<double> sign, FView<int32_t> kprop, FView<double> vprop,
               FView<double> /*vprel*/, FView<double> ue, FView<double> /*weights*/, FView<double> shapes,
               FView<double> derivs, FView<double> v, int32_t /*ndle*/, int32_t nno, int32_t npg,
               std::string_view type) {
    // The limit of 9 nodes matches the 36 slots of out, at 4 components per node.
    if (nno > 9) ertblo("CONTMCCB1", "SIGN", 4 * nno, 36);
    std::array<double, 6 * kMaxNodes> sp{};
    std::array<double, 64> a{};
    const bool q4 = shape_code_is(type, "Q4"), q8 = shape_code_is(type, "Q8");
    const int32_t side = q4 ? 4 : 8;
    // Only Q4 and Q8 extrapolate by a collocation matrix; the other shapes pass null and it is not
    // built.
    point_stresses(sp, x, kprop, vprop, ue, shapes, derivs, v, nno, npg, 2, side, q4 || q8 ? &a : nullptr);
    std::array<double, 36> out{};
    if (shape_code_is(type, "Q9")) {
        sortq8(lv(sp), 4, lv(out), table(kJq8, 9), table(kJq4, 4), nodes, npg, type);
    } else if (q4) {
        // The matrix is replaced in place before use, so the order of the two calls matters.
        inverk22(FView<double>(a.data(), 16), 4);
        sortq44(lv(sp), lv(out), FView<double>(a.data(), 16));
    } else if (q8) {
        // Points 1 to 8 only: a ninth point does not enter.
        inverk22(lv(a), 8);
        sortq88(lv(sp), lv(out), lv(a));
    } else if (shape_code_is(type, "T3")) {
        // Each node copies one point without extrapolation: node 1 takes point 2, node 2 point 3,
        // node 3 point 1. The table is tied to the order of the integration points.
        static constexpr int32_t from[3] = {2, 3, 1};
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t c = 1; c <= 4; ++c)
                out[static_cast<std::size_t>(4 * (i - 1) + c - 1)] = sp[static_cast<std::size_t>(4 * (from[i - 1] - 1) + c - 1)];
    } else if (shape_code_is(type, "T6")) {
        sortt6(lv(sp), 4, lv(out), npg);
    }
    // out starts at zero, so a type that matches no branch returns zero stresses.
    for (int32_t i = 1; i <= 4 * nno; ++i) sign(i) = out[static_cast<std::size_t>(i - 1)];
}

void contmccb2(FView<int32_t> nodes, FView<double> x, FView<double> sign, FView<int32_t> kprop, FView<double> vprop,
               FView<double> /*vprel*/, FView<double> ue, FView<double> /*weights*/, FView<double> shapes,
               FView<double> derivs, FView<double> v, int32_t /*ndle*/, int32_t nno, int32_t npg,
               std::string_view type) {
    if (nno > kMaxNodes) ertblo("CONTMCCB2", "SIGN", 6 * nno, 6 * kMaxNodes);
    std::array<double, 6 * kMaxNodes> sp{}, out{};
    std::array<double, 64> a{};
    const bool h8 = shape_code_is(type, "H8");
    point_stresses(sp, x, kprop, vprop, ue, shapes, derivs, v, nno, npg, 3, 8, h8 ? &a : nullptr);
    // This test on the full name comes ahead of the shape codes, so it wins for 8 points; with
    // another number of points the type goes on to the tests below.
    if (name_is(type, "MTH20") && npg == 8) {
        // Corner i from the 8 points of the 2 x 2 x 2 grid, with a^(3-k) b^k
        // where k counts the coordinates in which corner i and the point lie
        // on opposite sides of the centre; the point nearest grid corner j is
        // point kJ8(j) (the rule runs zeta fastest).  Each mid-side node is
        // the mean of its two corners.
        static constexpr double coef[4] = {2.549038105676658, -0.6830127018922193, 0.1830127018922193,
                                           -0.049038105676658006};
        // Entries are k + 1, the index into coef counted from 1. Each row holds one 1, three 2s,
        // three 3s and one 4, so the weights sum to 2.549 - 3 * 0.683 + 3 * 0.183 - 0.049 = 1 and
        // a uniform stress is reproduced.
        static constexpr int32_t ia[8][8] = {{1, 2, 3, 2, 2, 3, 4, 3}, {2, 1, 2, 3, 3, 2, 3, 4},
                                             {3, 2, 1, 2, 4, 3, 2, 3}, {2, 3, 2, 1, 3, 4, 3, 2},
                                             {2, 3, 4, 3, 1, 2, 3, 2}, {3, 2, 3, 4, 2, 1, 2, 3},
                                             {4, 3, 2, 3, 3, 2, 1, 2}, {3, 4, 3, 2, 2, 3, 2, 1}};
        // Corner pairs of nodes 9 to 20 in order, with the edges joining the two faces in the
        // middle: e = 4 is node 13, between corners 1 and 5.
        static constexpr int32_t numil[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                                 {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t c = 0; c < 6; ++c) {
                double s = 0.0;
                for (int32_t j = 0; j < 8; ++j)
                    s += coef[ia[i][j] - 1] * sp[static_cast<std::size_t>(6 * (kJ8[j] - 1) + c)];
                out[static_cast<std::size_t>(6 * i + c)] = s;
            }
        // Runs after the corner loop because it reads the corner values already stored in out.
        for (int32_t e = 0; e < 12; ++e)
            for (int32_t c = 0; c < 6; ++c)
                out[static_cast<std::size_t>(6 * (8 + e) + c)] =
                    0.5 * (out[static_cast<std::size_t>(6 * (numil[e][0] - 1) + c)] +
                           out[static_cast<std::size_t>(6 * (numil[e][1] - 1) + c)]);
    } else if (h8) {
        inverk22(lv(a), 8);
        sorth8(lv(sp), lv(out), lv(a));
    } else if (shape_code_is(type, "H20") || shape_code_is(type, "H27")) {
        std::array<double, kMaxNodes> sf{};
        std::array<double, 3 * kMaxNodes> dsf{};
        sorthx(lv(sp), lv(out), table(kJ8, 8), table(kJ27, 27), nodes, lv(sf), lv(dsf), nno, npg);
    } else if (shape_code_is(type, "P6") || shape_code_is(type, "P12") || shape_code_is(type, "P15") || shape_code_is(type, "P18")) {
        int32_t np = npg;
        spenta(lv(sp), lv(out), nodes, FView<double>(), FView<double>(), FView<double>(), np, type);
    } else if (shape_code_is(type, "T4")) {
        // All four nodes take the stress of point 1: sp is indexed by component alone, so further
        // points would not enter.
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t c = 0; c < 6; ++c) out[static_cast<std::size_t>(6 * i + c)] = sp[static_cast<std::size_t>(c)];
    } else if (shape_code_is(type, "T10")) {
        stetra(lv(sp), lv(out), nodes, FView<double>(), FView<double>(), nno, npg);
    }
    for (int32_t i = 1; i <= 6 * nno; ++i) sign(i) = out[static_cast<std::size_t>(i - 1)];
}

} // namespace voran
