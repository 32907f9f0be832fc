// Large-strain element library of the solids under material model 74:
// tangent stiffness and internal forces (riggtep), nodal Cauchy stresses
// (contgtep1, contgtep2).
#include "families/solids/gtep_solids.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shape_algebra.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/messages.hpp"
#include "laws/large_strain/hencky.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

using shape_algebra::name_is;
using shape_algebra::shape_code_is;

constexpr double kTwoPi = 6.283185307179586;

// The view points into the caller's array, so a callee's results land there directly; it must not
// outlive the array.
template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

// The cast drops const just to fit the view type. The tables passed here are constants, so a
// callee may read through the view but must not write through it.
FView<int32_t> table(const int32_t *t, int32_t n) { return FView<int32_t>(const_cast<int32_t *>(t), n); }


// The parts of the integration block: weights, shape values, derivatives.
struct Block {
    // Three windows into the one buffer vint; they own nothing and share its lifetime.
    FView<double> w, vn, vdn;
};

// The parts lie end to end: npg weights, npg x nnel shape values, then the derivatives. With 8
// nodes and 4 points, w starts at 1, vn at 1 + 4 = 5 and vdn at 1 + 4 + 32 = 37.
Block block_of(FView<double> vint, int32_t nnel, int32_t npg) {
    return Block{vint.at(1), vint.at(1 + int64_t{npg}), vint.at(1 + int64_t{npg} + int64_t{npg} * nnel)};
}

// The element loop shared by the three forms: kind 1 plane strain, 2
// axisymmetry, 3 3D.
void tangent_and_forces(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, int32_t imod,
                        FView<double> vprop, FView<double> vint, int32_t nnel, int32_t npg, int32_t kind) {
    // Plane strain carries three stresses and no zz, since zz does no work there; axisymmetry adds
    // the hoop stress as a fourth.
    const int32_t ndim = kind == 3 ? 3 : 2, nsig = kind == 1 ? 3 : kind == 2 ? 4 : 6, ndle = ndim * nnel;
    // Both results are summed point by point below, so they have to start from zero.
    for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) ke(i) = 0.0;
    for (int32_t i = 1; i <= ndle; ++i) fe(i) = 0.0;
    const Block b = block_of(vint, nnel, npg);
    // Three slots per node for up to 27 nodes. The stride stays 3 in 2D as well, which is why
    // gradx is indexed with 3 * (k - 1) throughout.
    std::array<double, 81> gradx{};
    std::array<double, 9> f{}, j0inv{};
    std::array<double, 6> s{};
    std::array<double, 36> d{};
    for (int32_t g = 1; g <= npg; ++g) {
        // Each point's data follow those of the previous one. For point 3 of an 8-node 2D element,
        // dn starts at 1 + 2 * 16 = 33 and n at 1 + 2 * 8 = 17.
        FView<double> dn = b.vdn.at(1 + int64_t(g - 1) * ndim * nnel), n = b.vn.at(1 + int64_t(g - 1) * nnel);
        double detj = 0.0;
        jac(lv(j0inv), dn, x, detj, 1, ndim, nnel);
        // detj comes from the initial coordinates, so wt measures initial volume although gradx
        // holds spatial gradients. No factor detf is applied in this routine.
        double wt = b.w(g) * detj, detf = 0.0, r = 0.0;
        if (ndim == 2)
            stp1gtep2d(lv(gradx), lv(f), u, dn, lv(j0inv), x, nnel, detf);
        else
            stp1gtep3d(lv(gradx), lv(f), u, dn, lv(j0inv), x, nnel, detf);
        s.fill(0.0);
        // In axisymmetry the in-plane F says nothing about the hoop direction. The radial
        // displacement and initial radius therefore travel to the law in the first two slots of s,
        // which must be set after the fill and before stp2gtep; the stresses then replace them.
        if (kind == 2) {
            double r0 = 0.0, ur = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) {
                r0 += n(k) * x(2 * (k - 1) + 1);
                ur += n(k) * u(2 * (k - 1) + 1);
            }
            // The volume of the full turn uses the initial radius, like detj, while the hoop
            // strain terms use the current one. With r0 = 2 and ur = 0.1, wt is multiplied by 4 pi
            // and r becomes 2.1.
            wt *= r0 * kTwoPi;
            r = r0 + ur;
            s[0] = ur;
            s[1] = r0;
        }
        double j = detf;
        stp2gtep(lv(d), lv(s), lv(f), j, vprop, nsig, imod, g);
        // The stress tensor of the geometric term (in-plane in 2D).
        double t[3][3] = {};
        if (ndim == 2) {
            // The hoop stress s[3] has no place in the in-plane tensor; its geometric part is
            // added separately to the radial terms of ke.
            t[0][0] = s[0];
            t[1][1] = s[1];
            t[0][1] = t[1][0] = s[2];
        } else {
            t[0][0] = s[0];
            t[1][1] = s[1];
            t[2][2] = s[2];
            // The shears come as xy, xz, yz. Rows 3 to 5 of bmat follow the same order, so the two
            // must change together.
            t[0][1] = t[1][0] = s[3];
            t[0][2] = t[2][0] = s[4];
            t[1][2] = t[2][1] = s[5];
        }
        // B of node k: nsig rows, ndim columns.
        const auto bmat = [&](int32_t k, double bk[6][3]) {
            // gk is the spatial gradient of node k, so the rows below give strains in the current
            // configuration, with engineering shears (both cross terms, no half).
            const double *gk = &gradx[3 * (k - 1)];
            for (int32_t a = 0; a < 6; ++a) bk[a][0] = bk[a][1] = bk[a][2] = 0.0;
            if (ndim == 2) {
                bk[0][0] = gk[0];
                bk[1][1] = gk[1];
                bk[2][0] = gk[1];
                bk[2][1] = gk[0];
                // A radial displacement stretches the hoop by N / r, with r the current radius;
                // the axial displacement does not enter this row.
                if (kind == 2) bk[3][0] = n(k) / r;
            } else {
                bk[0][0] = gk[0];
                bk[1][1] = gk[1];
                bk[2][2] = gk[2];
                bk[3][0] = gk[1];
                bk[3][1] = gk[0];
                bk[4][0] = gk[2];
                bk[4][2] = gk[0];
                bk[5][1] = gk[2];
                bk[5][2] = gk[1];
            }
        };
        for (int32_t k = 1; k <= nnel; ++k) {
            double bk[6][3];
            bmat(k, bk);
            // D B_k^T is formed once per row node.
            double db[6][3] = {};
            // d is read as d(q, p) by columns, with q belonging to the row node, so the product
            // below is B_k^T D B_i even if d is not symmetric. Forming it here leaves nsig
            // products per matrix term inside the node loop instead of nsig squared.
            for (int32_t p = 0; p < nsig; ++p)
                for (int32_t a = 0; a < ndim; ++a)
                    for (int32_t q = 0; q < nsig; ++q) db[p][a] += d[q + nsig * p] * bk[q][a];
            for (int32_t i = 1; i <= nnel; ++i) {
                double bi[6][3];
                bmat(i, bi);
                // The geometric stiffness of a node pair is one scalar, grad N_k . t . grad N_i.
                // It acts equally in each direction and does not couple them, hence its use for a
                // == c alone.
                double geo = 0.0;
                for (int32_t a = 0; a < ndim; ++a)
                    for (int32_t c = 0; c < ndim; ++c) geo += gradx[3 * (k - 1) + a] * t[a][c] * gradx[3 * (i - 1) + c];
                for (int32_t a = 0; a < ndim; ++a)
                    for (int32_t c = 0; c < ndim; ++c) {
                        double v = a == c ? geo : 0.0;
                        for (int32_t p = 0; p < nsig; ++p) v += db[p][a] * bi[p][c];
                        // The hoop counterpart of geo: the second variation of the hoop strain
                        // involves the radial displacements of both nodes, so just the
                        // radial-radial term receives it.
                        if (kind == 2 && a == 0 && c == 0) v += n(k) * n(i) * s[3] / (r * r);
                        // Row index first, with ndle as the leading dimension. Each ordered pair
                        // (k, i) is computed, so both triangles are filled without assuming
                        // symmetry.
                        ke(ndim * (k - 1) + a + 1, ndim * (i - 1) + c + 1, ndle) += wt * v;
                    }
            }
            // Uses the same B and s as the stiffness, so that matrix and forces describe the same
            // state at this point.
            for (int32_t a = 0; a < ndim; ++a) {
                double v = 0.0;
                for (int32_t p = 0; p < nsig; ++p) v += bk[p][a] * s[p];
                fe(ndim * (k - 1) + a + 1) -= wt * v;
            }
        }
    }
}

} // namespace

// Works in three steps: derivatives with respect to the initial coordinates, then F from the
// current positions x + u, then spatial gradients through the inverse transpose of F. The
// stiffness and the stress recovery both go through it. detf must not be zero, because the
// gradients are divided by it.
void stp1gtep2d(FView<double> gradx, FView<double> f, FView<double> u, FView<double> dn, FView<double> j0inv,
                FView<double> x, int32_t nnel, double &detf) {
    // gx holds 2 values for each of 9 nodes, so the size is checked before anything is written to
    // it.
    if (nnel > 9) ertblo("STP1GTEP2D", "DNX", 2 * nnel, 18);
    std::array<double, 18> gx{};
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t a = 1; a <= 2; ++a) {
            // Chain rule: the inverse Jacobian turns the reference derivatives into derivatives by
            // the initial coordinates.
            double v = 0.0;
            for (int32_t bb = 1; bb <= 2; ++bb) v += j0inv(a, bb, 2) * dn(2 * (k - 1) + bb);
            gx[2 * (k - 1) + a - 1] = v;
        }
    for (int32_t a = 1; a <= 2; ++a)
        for (int32_t bb = 1; bb <= 2; ++bb) {
            // F(a, bb) is the derivative of current position a by initial coordinate bb. Zero
            // displacements give the identity, and a uniform stretch u_x = 0.1 x gives F(1, 1) =
            // 1.1.
            double v = 0.0;
            for (int32_t k = 1; k <= nnel; ++k)
                v += (x(2 * (k - 1) + a) + u(2 * (k - 1) + a)) * gx[2 * (k - 1) + bb - 1];
            f(a, bb, 2) = v;
        }
    detf = f(1, 1, 2) * f(2, 2, 2) - f(1, 2, 2) * f(2, 1, 2);
    for (int32_t k = 1; k <= nnel; ++k) {
        const double nx = gx[2 * (k - 1)], ny = gx[2 * (k - 1) + 1];
        // The 2 x 2 inverse transpose written out. For F = diag(1.25, 1), detf is 1.25, so nx
        // becomes 0.8 nx and ny stays unchanged.
        gradx(3 * (k - 1) + 1) = (f(2, 2, 2) * nx - f(2, 1, 2) * ny) / detf;
        gradx(3 * (k - 1) + 2) = (f(1, 1, 2) * ny - f(1, 2, 2) * nx) / detf;
        // The unused third slot keeps the layout of three values per node shared with 3D.
        gradx(3 * (k - 1) + 3) = 0.0;
    }
}

// Same steps as the 2D form, for up to 27 nodes, with F inverted numerically instead of in closed
// form.
void stp1gtep3d(FView<double> gradx, FView<double> f, FView<double> u, FView<double> dn, FView<double> j0inv,
                FView<double> x, int32_t nnel, double &detf) {
    if (nnel > 27) ertblo("STP1GTEP3D", "DNX", 3 * nnel, 81);
    std::array<double, 81> gx{};
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t a = 1; a <= 3; ++a) {
            double v = 0.0;
            for (int32_t bb = 1; bb <= 3; ++bb) v += j0inv(a, bb, 3) * dn(3 * (k - 1) + bb);
            gx[3 * (k - 1) + a - 1] = v;
        }
    for (int32_t a = 1; a <= 3; ++a)
        for (int32_t bb = 1; bb <= 3; ++bb) {
            double v = 0.0;
            for (int32_t k = 1; k <= nnel; ++k)
                v += (x(3 * (k - 1) + a) + u(3 * (k - 1) + a)) * gx[3 * (k - 1) + bb - 1];
            f(a, bb, 3) = v;
        }
    detf = f(1, 1, 3) * (f(2, 2, 3) * f(3, 3, 3) - f(3, 2, 3) * f(2, 3, 3)) -
           f(1, 2, 3) * (f(2, 1, 3) * f(3, 3, 3) - f(3, 1, 3) * f(2, 3, 3)) +
           f(1, 3, 3) * (f(2, 1, 3) * f(3, 2, 3) - f(3, 1, 3) * f(2, 2, 3));
    std::array<double, 9> finv{};
    // inverk22 works in place, so it gets a copy and the caller still receives F itself.
    for (int32_t i = 1; i <= 9; ++i) finv[i - 1] = f(i);
    inverk22(lv(finv), 3);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t a = 1; a <= 3; ++a) {
            double v = 0.0;
            // The index reads finv(bb, a), the transpose: a gradient transforms with the inverse
            // transpose of F, and swapping the indices would be wrong as soon as F is not
            // symmetric.
            for (int32_t bb = 1; bb <= 3; ++bb) v += finv[(bb - 1) + 3 * (a - 1)] * gx[3 * (k - 1) + bb - 1];
            gradx(3 * (k - 1) + a) = v;
        }
}

void riggtep2d(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, int32_t imod,
               FView<double> vprop, FView<double> vint, int32_t nnel, int32_t npg) {
    tangent_and_forces(ke, fe, x, u, imod, vprop, vint, nnel, npg, 1);
}

void riggtep2a(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, int32_t imod,
               FView<double> vprop, FView<double> vint, int32_t nnel, int32_t npg) {
    tangent_and_forces(ke, fe, x, u, imod, vprop, vint, nnel, npg, 2);
}

void riggtep3d(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, int32_t imod,
               FView<double> vprop, FView<double> vint, int32_t nnel, int32_t npg) {
    tangent_and_forces(ke, fe, x, u, imod, vprop, vint, nnel, npg, 3);
}

void check_gtep_group(int32_t group, FView<int32_t> kprop, int32_t ndim) {
    if (kprop(1) != 74) refuse_group_value("GTEP", group, "IMOD", kprop(1));
    // kprop(2) selects the problem kind in 2D alone, so a 3D group passes whatever it holds.
    if (ndim == 2 && kprop(2) != 1 && kprop(2) != 2) refuse_group_value("GTEP", group, "INAT", kprop(2));
}

void riggtep(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, FView<int32_t> kprop,
             FView<double> vprop, FView<double> vint, int32_t ndim, int32_t nnel, int32_t npg) {
    const int32_t imod = kprop(1), inat = kprop(2);
    assert_(imod == 74 && (ndim == 3 || (ndim == 2 && (inat == 1 || inat == 2))),
            "RIGGTEP : groupe hors du modele 74 en deformation plane, axisymetrie ou 3D");
    // The three conditions exclude one another, so at most one form runs.
    if (ndim == 2 && inat == 1) riggtep2d(ke, fe, x, u, imod, vprop, vint, nnel, npg);
    if (ndim == 2 && inat == 2) riggtep2a(ke, fe, x, u, imod, vprop, vint, nnel, npg);
    if (ndim == 3) riggtep3d(ke, fe, x, u, imod, vprop, vint, nnel, npg);
}

namespace {

// Point stresses sp (nc per point) of one element; m (npg x nnel) the
// shape values at the points when asked.
void point_stresses(std::array<double, 162> &sp, FView<double> x, FView<int32_t> kprop, FView<double> vprop,
                    FView<double> u, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npg, int32_t ndim,
                    std::array<double, 64> *m) {
    // Four stresses per point in 2D, plane strain included, because zz is wanted as output
    // although the stiffness does without it.
    const int32_t imod = kprop(1), inat = kprop(2), nc = ndim == 2 ? 4 : 6;
    // The buffer holds 27 points of 6 stresses in 3D, or 40 points of 4 in 2D.
    if (nc * npg > 162) ertblo(ndim == 2 ? "CONTGTEP1" : "CONTGTEP2", "VSIG", nc * npg, 162);
    sp.fill(0.0);
    std::array<double, 81> gradx{};
    std::array<double, 9> f{}, j0inv{};
    for (int32_t g = 1; g <= npg; ++g) {
        FView<double> dn = vdn.at(1 + int64_t(g - 1) * ndim * nnel), n = vn.at(1 + int64_t(g - 1) * nnel);
        double detj = 0.0, detf = 0.0;
        jac(lv(j0inv), dn, x, detj, 1, ndim, nnel);
        if (ndim == 2)
            stp1gtep2d(lv(gradx), lv(f), u, dn, lv(j0inv), x, nnel, detf);
        else
            stp1gtep3d(lv(gradx), lv(f), u, dn, lv(j0inv), x, nnel, detf);
        // m is square, stored by columns with the point as row and the node as column: in 3D,
        // point 2 and node 3 go to 1 + 8 * 2 = 17. It maps nodal values to point values, so its
        // inverse, taken by the callers, extrapolates from the points to the nodes.
        const int32_t side = ndim == 2 ? 4 : 8;
        if (m != nullptr && g <= side)
            for (int32_t k = 1; k <= side && k <= nnel; ++k) (*m)[(g - 1) + side * (k - 1)] = n(k);
        // s is a window into sp, so the law writes this point's stresses straight into their final
        // place.
        FView<double> s(&sp[nc * (g - 1)], nc);
        // Same convention as in the stiffness loop: the law finds the radial displacement and the
        // initial radius in the first two stress slots.
        if (ndim == 2 && inat == 2) {
            double ur = 0.0, r0 = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) {
                ur += n(k) * u(2 * (k - 1) + 1);
                r0 += n(k) * x(2 * (k - 1) + 1);
            }
            s(1) = ur;
            s(2) = r0;
        }
        if (imod != 74) {
            for (int32_t c = 1; c <= nc; ++c) s(c) = 0.0;
            continue;
        }
        double j = detf;
        expstrs(s, lv(f), j, vprop, ndim, ndim == 2 ? inat : 1, imod, g);
        // expstrs delivers stresses multiplied by the volume ratio, and dividing gives Cauchy
        // stresses. The divisor is j, the variable handed to the law, and not detf, which covers
        // just the in-plane part in axisymmetry.
        for (int32_t c = 1; c <= nc; ++c) s(c) /= j;
    }
}

} // namespace

void contgtep1(FView<int32_t> kn, FView<double> x, FView<double> out, FView<int32_t> kprop, FView<double> vprop,
               FView<double> u, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npg,
               std::string_view type) {
    std::array<double, 162> sp{};
    std::array<double, 64> m{};
    const bool q4 = shape_code_is(type, "Q4");
    point_stresses(sp, x, kprop, vprop, u, vn, vdn, nnel, npg, 2, q4 ? &m : nullptr);
    std::array<double, 36> nodes{};
    if (q4) {
        // Needs one point per node, four in all, so that m is completely filled and can be
        // inverted.
        inverk22(lv(m), 4);
        sortq4(lv(sp), lv(nodes), lv(m));
    } else if (shape_code_is(type, "Q8") || shape_code_is(type, "Q9")) {
        // Q8: the bilinear extrapolation of the 2 x 2 points at the corners,
        // each mid-side node the mean of its two corners.
        sortq8(lv(sp), 4, lv(nodes), table(kJq8, 9), table(kJq4, 4), kn, npg, type);
    } else if (shape_code_is(type, "T3")) {
        // Each node copies one point without extrapolation: node 1 takes point 2, node 2 point 3,
        // node 3 point 1. The table depends on the numbering of the integration points and must
        // follow it.
        static constexpr int32_t nearest[3] = {2, 3, 1};
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t c = 1; c <= 4; ++c) nodes[4 * (k - 1) + c - 1] = sp[4 * (nearest[k - 1] - 1) + c - 1];
    } else if (shape_code_is(type, "T6")) {
        sortt6(lv(sp), 4, lv(nodes), npg);
    }
    // The second bound is the size of nodes, 9 nodes of 4 values. A type that matched no branch
    // gets zeros.
    for (int32_t i = 1; i <= 4 * nnel && i <= 36; ++i) out(i) = nodes[i - 1];
}

void contgtep2(FView<int32_t> kn, FView<double> x, FView<double> out, FView<int32_t> kprop, FView<double> vprop,
               FView<double> u, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npg,
               std::string_view type) {
    std::array<double, 162> sp{}, nodes{};
    std::array<double, 64> m{};
    const bool h8 = shape_code_is(type, "H8");
    point_stresses(sp, x, kprop, vprop, u, vn, vdn, nnel, npg, 3, h8 ? &m : nullptr);
    if (h8) {
        // As for the Q4, this takes as many points as nodes, here eight.
        inverk22(lv(m), 8);
        sorth8(lv(sp), lv(nodes), lv(m));
    } else if (shape_code_is(type, "H20") || shape_code_is(type, "H27")) {
        std::array<double, 27> sf{};
        std::array<double, 81> dsf{};
        sorthx(lv(sp), lv(nodes), table(kJ8, 8), table(kJ27, 27), kn, lv(sf), lv(dsf), nnel, npg);
    } else if (shape_code_is(type, "P6") || shape_code_is(type, "P12") || shape_code_is(type, "P15") || shape_code_is(type, "P18")) {
        int32_t np = npg;
        spenta(lv(sp), lv(nodes), kn, FView<double>(), FView<double>(), FView<double>(), np, type);
    } else if (shape_code_is(type, "T4")) {
        // The gradients of a linear tetrahedron are constant, so F is uniform and the first
        // point's stresses serve all four nodes.
        for (int32_t k = 1; k <= 4; ++k)
            for (int32_t c = 1; c <= 6; ++c) nodes[6 * (k - 1) + c - 1] = sp[c - 1];
    } else if (shape_code_is(type, "T10")) {
        stetra(lv(sp), lv(nodes), kn, FView<double>(), FView<double>(), nnel, npg);
    }
    // This test stands outside the chain because the shape code of MTH20 is H20: the branch above
    // has already run, and its result is replaced here. With another number of points that result
    // stands.
    if (name_is(type, "MTH20") && npg == 8) {
        // The corners from the 2 x 2 x 2 points (grid corner j holds point
        // kJ8(j)) with the trilinear extrapolation coefficients; each
        // mid-edge node the mean of its two corners.
        static constexpr double coef[4] = {2.549038105676658, -0.6830127018922193, 0.1830127018922193,
                                           -0.049038105676658006};
        // The class is one plus the number of edges between the two corners: corners 1 and 2 give
        // 2, the opposite corners 1 and 7 give 4. Each row has one, three, three and one entries
        // of classes 1 to 4, and the coefficients so weighted sum to 1, so a uniform stress is
        // reproduced exactly.
        static constexpr int32_t cls[8][8] = {{1, 2, 3, 2, 2, 3, 4, 3}, {2, 1, 2, 3, 3, 2, 3, 4},
                                              {3, 2, 1, 2, 4, 3, 2, 3}, {2, 3, 2, 1, 3, 4, 3, 2},
                                              {2, 3, 4, 3, 1, 2, 3, 2}, {3, 2, 3, 4, 2, 1, 2, 3},
                                              {4, 3, 2, 3, 3, 2, 1, 2}, {3, 4, 3, 2, 2, 3, 2, 1}};
        // The corner values are accumulated below, so the earlier result must be cleared first.
        nodes.fill(0.0);
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t jj = 0; jj < 8; ++jj)
                for (int32_t c = 0; c < 6; ++c)
                    nodes[6 * i + c] += coef[cls[i][jj] - 1] * sp[6 * (kJ8[jj] - 1) + c];
        // Entry e gives node 9 + e: entry 0 makes node 9 from corners 1 and 2, entry 4 makes node
        // 13 from corners 1 and 5. The corners must be complete before this loop reads them.
        static constexpr int32_t ends[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                                {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
        for (int32_t e = 0; e < 12; ++e)
            for (int32_t c = 0; c < 6; ++c)
                nodes[6 * (8 + e) + c] = 0.5 * (nodes[6 * (ends[e][0] - 1) + c] + nodes[6 * (ends[e][1] - 1) + c]);
    }
    // Limited to the 27 nodes of 6 values that the buffer holds; a 20-node element copies 120.
    for (int32_t i = 1; i <= 6 * nnel && i <= 162; ++i) out(i) = nodes[i - 1];
}

} // namespace voran
