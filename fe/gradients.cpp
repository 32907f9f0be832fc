// Gradients and fluxes of a scalar nodal field: grad21 (plane), grad22 (3D).
//   g = J^-1 (dN/dxi) phi;  flux q = -K g  (K per point at stride s).
#include "fe/recovery.hpp"

#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>

#include <array>

namespace voran {

namespace {

// Gradient at one evaluation point from the reference derivatives vdn.
void point_gradient(double *g, FView<double> vdn, FView<double> vcore, FView<double> phi, int32_t ndim,
                    int32_t inel) {
    // jac supplies the inverse Jacobian; its determinant is not used here. vdn holds ndim
    // derivatives per node, so in the plane node 3 has entries 5 and 6.
    std::array<double, 9> vinv{};
    double det = 0.0;
    jac(FView<double>(vinv.data(), 9), vdn, vcore, det, 1, ndim, inel);
    double gref[3] = {0, 0, 0};
    for (int32_t k = 1; k <= inel; ++k)
        for (int32_t a = 0; a < ndim; ++a) gref[a] += vdn((k - 1) * ndim + a + 1) * phi(k);
    for (int32_t j = 0; j < ndim; ++j) {
        double s = 0.0;
        // vinv is stored by columns: entry (j, a) is at j + a * ndim.
        for (int32_t a = 0; a < ndim; ++a) s += vinv[j + a * ndim] * gref[a];
        g[j] = s;
    }
}

// Writes the gradient of point i for any iopt, but reads k and writes flux only when iopt is 1. A
// caller with another iopt may therefore pass an empty k, as calgrd does.
void store(FView<double> grad, FView<double> flux, FView<double> k, int32_t stride, int32_t iopt, int32_t ndim,
           int32_t i, const double *g) {
    for (int32_t j = 0; j < ndim; ++j) grad(int64_t(ndim) * (i - 1) + j + 1) = g[j];
    if (iopt != 1) return;
    const FView<double> ki = k.at(int64_t(i - 1) * stride + 1);
    for (int32_t r = 0; r < ndim; ++r) {
        double s = 0.0;
        // Unlike vinv, the matrix is read by rows. With a stride of 4, that of point 2 starts at
        // k(5).
        for (int32_t c = 0; c < ndim; ++c) s += ki(r * ndim + c + 1) * g[c];
        flux(int64_t(ndim) * (i - 1) + r + 1) = -s;
    }
}

} // namespace

// With iopt 0 or 1 the points are the element's nodes, and vn and vdn are work areas overwritten
// at each one. With iopt 2 they are the npi integration points, and vdn must already hold the
// derivatives of all of them. Any other iopt returns with nothing written.
void grad21(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<double> /*unused*/,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> k, int32_t stride, int32_t iopt,
            int32_t inel, int32_t npi, std::string_view type) {
    if (iopt < 0 || iopt > 2) return;
    element_limits("GRAD21", 2, inel);
    std::array<double, 54> pos{};
    const int32_t npts = iopt == 2 ? npi : inel;
    if (iopt != 2) coloc1(kn, FView<double>(pos.data(), pos.size()), type);
    for (int32_t i = 1; i <= npts; ++i) {
        FView<double> d = vdn;
        // Each point has a block of 2 * inel derivatives: with 4 nodes, point 3 starts at 17.
        if (iopt == 2)
            d = vdn.at(int64_t(2) * inel * (i - 1) + 1);
        else
            inter1(pos[2 * (i - 1)], pos[2 * (i - 1) + 1], kn, vn, vdn, type);
        double g[3];
        point_gradient(g, d, vcore, phi, 2, inel);
        store(grad, flux, k, stride, iopt, 2, i, g);
    }
}

// Evaluates at the nodes only, so iopt 2, which grad21 accepts, returns here with grad untouched.
void grad22(FView<int32_t> kn, FView<double> vcore, FView<double> grad, FView<double> flux, FView<double> /*unused*/,
            FView<double> phi, FView<double> vn, FView<double> vdn, FView<double> k, int32_t stride, int32_t iopt,
            int32_t inel, int32_t /*npi*/, std::string_view type) {
    if (iopt != 0 && iopt != 1) return;
    element_limits("GRAD22", 3, inel);
    std::array<double, 81> pos{};
    coloc2(kn, FView<double>(pos.data(), pos.size()), type);
    for (int32_t i = 1; i <= inel; ++i) {
        inter2(pos[3 * (i - 1)], pos[3 * (i - 1) + 1], pos[3 * (i - 1) + 2], kn, vn, vdn, type);
        double g[3];
        point_gradient(g, vdn, vcore, phi, 3, inel);
        store(grad, flux, k, stride, iopt, 3, i, g);
    }
}

// Gathers by node number: if kn starts with 7, 3, values starts with field(7), field(3).
void grelem(FView<int32_t> kn, FView<double> field, FView<double> values, int32_t count) {
    for (int32_t k = 1; k <= count; ++k) values(k) = field(kn(k));
}

} // namespace voran

namespace voran {

// Adds to f the nodal forces of a body force equal to -coefficient times the gradient of field.
// Each element goes through coordinates, equation numbers, integration data, nodal gradients,
// foviso and assembly, in that order, because each step uses sizes or arrays set before it. The
// element work arrays are reused from one element to the next, while f is added to and not cleared
// here.
void calgrd(FArray<double> &vcorg, FArray<int32_t> &knte, FView<int32_t> kinte, const Fint &fint_rec,
            FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<int32_t> &kdlnc,
            FArray<std::string> &ktype, FArray<int32_t> &kneq, FView<int32_t> kloce, FView<double> vcore,
            FView<double> flux, FView<double> field, FView<double> vint, FView<double> f, FView<double> vfe,
            FView<double> body, FView<double> coefficients) {
    typea.name = std::string(8, ' ');
    const int32_t ndim = codl.ndim;
    // Separate vn and vdn keep the nodal evaluations from overwriting the shape functions held in
    // vint, which foviso still needs. The sizes allow 27 nodes in three dimensions.
    std::array<double, 27> values{}, vn{};
    std::array<double, 81> grad{}, vdn{};
    FView<double> unused;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = kpgre(e);
        const double coef = coefficients(g);
        // Groups with a negligible coefficient are skipped before any element work is done.
        if (std::fabs(coef) < 1e-10) continue;
        assmie.element = e;
        const std::string &type = ktype(e);
        int32_t inel = 0, ndle = 0, iprescribed = 0, nnel = 0;
        cacore(knte, kpnte, e, vcorg, vcore, ndim, inel);
        if (ecoul.value != 0)
            caloch(knte, kpnte, e, kdlnc, kloce, type, ndle);
        else
            caloce(knte, kpnte, e, kdlnc, kneq, kloce, iprescribed, type, codl.ndln, nnel, ndle);
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint_rec.unit, vint, pint.lpint, npi);
        // Needs inel from cacore.
        grelem(knte.at(kpnte(e)), field, FView<double>(values.data(), 27), inel);
        int32_t ifam = 0, ierr = 0;
        family(type, ifam, ierr);
        if (ierr != 0) errtyp("CALGRD", type, 1, 1);
        const FView<int32_t> kn = knte.at(kpnte(e));
        if (ndim == 2)
            grad21(kn, vcore, FView<double>(grad.data(), 81), flux, unused, FView<double>(values.data(), 27),
                   FView<double>(vn.data(), 27), FView<double>(vdn.data(), 81), unused, 0, 0, inel, npi, type);
        else if (ndim == 3)
            grad22(kn, vcore, FView<double>(grad.data(), 81), flux, unused, FView<double>(values.data(), 27),
                   FView<double>(vn.data(), 27), FView<double>(vdn.data(), 81), unused, 0, 0, inel, npi, type);
        // One vector per node, ndim values each: a coefficient of 10 and a gradient component of
        // 0.2 give -2.
        for (int32_t q = 1; q <= ndim * inel; ++q) body(q) = -coef * grad[q - 1];
        // An axisymmetric group (INAT 2) takes its forces over the volume,
        // 2 pi r, as its weight and its stiffness do.
        const bool axisymmetric = ndim == 2 && kprop(int64_t(g - 1) * elem.ncg + 2) == 2;
        // Areas 2 and 3 of the work block: shape functions, then derivatives.
        const int64_t p2 = 1 + npi;
        // With 4 points and 8 nodes, area 1 takes 4 reals, area 2 starts at 5 and area 3 at 5 + 32
        // = 37. npi must be the count levint returned for this element.
        const int64_t p3 = p2 + int64_t(npi) * inel;
        foviso(vfe, vcore, vint, vint.at(p2), vint.at(p3), body, ndle, ndim, ndim, ndim, axisymmetric ? 1 : 0, inel, npi);
        for (int32_t q = 1; q <= ndle; ++q)
            if (kloce(q) > 0) f(kloce(q)) += vfe(q);
    }
}

} // namespace voran
