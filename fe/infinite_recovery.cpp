// Recovery at the nodes of infinite elements: the Jacobian comes from the
// derivatives of the mapping functions (vdm), the unknowns are
// differentiated with those of the field functions (vdn).
#include "fe/recovery.hpp"

#include "fe/element_matrices.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/strain_operators.hpp"

#include <array>

namespace voran {

using namespace strain_ops;

namespace {

// Strains at node i of a plane (ndim 2) or 3D infinite element.
void node_strains(double *eps, int32_t ndim, int32_t i, const std::array<double, 81> &pos, FView<int32_t> kn,
                  FView<double> vcore, FView<int32_t> kprop, FView<double> u, FView<double> vn, FView<double> vdn,
                  FView<double> vdm, int32_t inel, std::string_view type) {
    // vn, vdn and vdm are work arrays refilled for this node, so the call must come before jac and
    // reference_gradient read them. pos holds ndim coordinates per node: node 3 reads pos[4] and
    // pos[5] in the plane, pos[6] to pos[8] in 3D.
    if (ndim == 2)
        intr1i(pos[2 * (i - 1)], pos[2 * (i - 1) + 1], kn, vn, vdn, vdm, kprop, type);
    else
        intr2i(pos[3 * (i - 1)], pos[3 * (i - 1) + 1], pos[3 * (i - 1) + 2], kn, vn, vdn, vdm, kprop, type);
    std::array<double, 9> vinv{};
    double det = 0.0;
    jac(FView<double>(vinv.data(), 9), vdm, vcore, det, 1, ndim, inel);
    double gr[3][3];
    reference_gradient(gr, vdn, u, ndim, inel);
    strains(eps, vinv.data(), gr, ndim);
}

// Reference coordinates of the element's nodes, packed ndim per node. The 81 words have room for
// 27 nodes in 3D or 40 in the plane.
std::array<double, 81> node_positions(FView<int32_t> kn, int32_t ndim, int32_t inel, std::string_view type) {
    element_limits(ndim == 2 ? "INF2D" : "INF3D", ndim, inel);
    std::array<double, 81> pos{};
    if (ndim == 2)
        coloc1(kn, FView<double>(pos.data(), pos.size()), type);
    else
        coloc2(kn, FView<double>(pos.data(), pos.size()), type);
    return pos;
}

} // namespace

// Stresses at the nodes of a plane element, each from the strains there and the node's own 3 x 3
// matrix. sig takes four words per node, three from the product and one out of plane: node 2 fills
// sig(5) to sig(8).
void contip(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> d, int32_t stride, int32_t inel,
            std::string_view type) {
    const auto pos = node_positions(kn, 2, inel, type);
    for (int32_t i = 1; i <= inel; ++i) {
        double eps[3];
        node_strains(eps, 2, i, pos, kn, vcore, kprop, u, vn, vdn, vdm, inel, type);
        // The matrices lie stride words apart: a stride of 9 puts that of node 3 at word 19, and a
        // stride of 0 makes all nodes share the first.
        const FView<double> di = d.at(int64_t(i - 1) * stride + 1);
        double s[3];
        matvec(s, di, eps, 3);
        for (int32_t c = 0; c < 3; ++c) sig(4 * (i - 1) + c + 1) = s[c];
        // The 3 x 3 product has no out-of-plane row. di(2) is the term coupling the two direct
        // strains, and in isotropic plane strain that term times their sum is the stress normal to
        // the plane.
        sig(4 * i) = kprop(2) == 1 ? (eps[0] + eps[1]) * di(2) : 0.0;
    }
}

// Same strains as in contip without the material matrix, in the same layout of four words per
// node, the fourth being zero.
void defip(FView<int32_t> kn, FView<double> vcore, FView<double> eps_out, FView<int32_t> kprop, FView<double> u,
           FView<double> vn, FView<double> vdn, FView<double> vdm, int32_t inel, std::string_view type) {
    const auto pos = node_positions(kn, 2, inel, type);
    for (int32_t i = 1; i <= inel; ++i) {
        double eps[3];
        node_strains(eps, 2, i, pos, kn, vcore, kprop, u, vn, vdn, vdm, inel, type);
        for (int32_t c = 0; c < 3; ++c) eps_out(4 * (i - 1) + c + 1) = eps[c];
        eps_out(4 * i) = 0.0;
    }
}

// The 3D counterpart of contip: six strains, a 6 x 6 matrix per node and six words per node in
// sig, with no component added afterwards.
void cont2i(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> d, int32_t stride, int32_t inel,
            std::string_view type) {
    const auto pos = node_positions(kn, 3, inel, type);
    for (int32_t i = 1; i <= inel; ++i) {
        double eps[6], s[6];
        node_strains(eps, 3, i, pos, kn, vcore, kprop, u, vn, vdn, vdm, inel, type);
        matvec(s, d.at(int64_t(i - 1) * stride + 1), eps, 6);
        for (int32_t c = 0; c < 6; ++c) sig(6 * (i - 1) + c + 1) = s[c];
    }
}

namespace {

// Gradient of the scalar field phi. iopt 0 gives it at the nodes, 1 adds the flux there, and 2
// gives the gradient at the integration points, in the plane only; any other request returns with
// grad and flux untouched.
void infinite_gradients(int32_t ndim, FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux,
                        FView<int32_t> kprop, FView<double> phi, FView<double> vn, FView<double> vdn,
                        FView<double> vdm, FView<double> k, int32_t stride, int32_t iopt, int32_t inel, int32_t npi,
                        std::string_view type) {
    const bool at_points = ndim == 2 && iopt == 2;
    if (iopt != 0 && iopt != 1 && !at_points) return;
    const auto pos = node_positions(kn, ndim, inel, type);
    const int32_t npts = at_points ? npi : inel;
    for (int32_t i = 1; i <= npts; ++i) {
        FView<double> dn = vdn, dm = vdm;
        if (at_points) {
            // At integration points the caller supplies the derivatives already tabulated, ndim x
            // inel words per point: with 8 nodes in the plane, point 2 starts at word 17. At nodes
            // they are computed on the spot and overwrite the start of the arrays.
            dn = vdn.at(int64_t(ndim) * inel * (i - 1) + 1);
            dm = vdm.at(int64_t(ndim) * inel * (i - 1) + 1);
        } else if (ndim == 2) {
            intr1i(pos[2 * (i - 1)], pos[2 * (i - 1) + 1], kn, vn, vdn, vdm, kprop, type);
        } else {
            intr2i(pos[3 * (i - 1)], pos[3 * (i - 1) + 1], pos[3 * (i - 1) + 2], kn, vn, vdn, vdm, kprop, type);
        }
        std::array<double, 9> vinv{};
        double det = 0.0;
        jac(FView<double>(vinv.data(), 9), dm, vcore, det, 1, ndim, inel);
        double gref[3] = {0, 0, 0}, g[3] = {0, 0, 0};
        for (int32_t n = 1; n <= inel; ++n)
            for (int32_t a = 0; a < ndim; ++a) gref[a] += dn((n - 1) * ndim + a + 1) * phi(n);
        // Turns the reference derivatives into global ones. vinv is read by columns, so in the
        // plane g[0] = vinv[0] gref[0] + vinv[2] gref[1].
        for (int32_t j = 0; j < ndim; ++j)
            for (int32_t a = 0; a < ndim; ++a) g[j] += vinv[j + a * ndim] * gref[a];
        for (int32_t j = 0; j < ndim; ++j) grad(int64_t(ndim) * (i - 1) + j + 1) = g[j];
        if (iopt == 1) {
            const FView<double> ki = k.at(int64_t(i - 1) * stride + 1);
            for (int32_t r = 0; r < ndim; ++r) {
                double s = 0.0;
                // The matrix is read by rows, unlike vinv: in the plane, words 3 and 4 are its
                // second row.
                for (int32_t c = 0; c < ndim; ++c) s += ki(r * ndim + c + 1) * g[c];
                // The minus sign makes the flux run down the gradient.
                flux(int64_t(ndim) * (i - 1) + r + 1) = -s;
            }
        }
    }
}

} // namespace

void grad1i(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<int32_t> kprop,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> k, int32_t stride,
            int32_t iopt, int32_t inel, int32_t npi, std::string_view type) {
    infinite_gradients(2, kn, vcore, grad, flux, kprop, phi, vn, vdn, vdm, k, stride, iopt, inel, npi, type);
}

void grad2i(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<int32_t> kprop,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> vdm, FView<double> k, int32_t stride,
            int32_t iopt, int32_t inel, int32_t /*npi*/, std::string_view type) {
    // npi is passed as 0 because in 3D the integration point option returns before the count is
    // read.
    infinite_gradients(3, kn, vcore, grad, flux, kprop, phi, vn, vdn, vdm, k, stride, iopt, inel, 0, type);
}

} // namespace voran
