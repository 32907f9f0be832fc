// Integration set-up of the consolidation elements (families 41 and 42, also
// the damage-diffusion families 61 and 62) and the depth-dependent initial
// value of material model 34.
//
// The element's integration block: the weights (NPI), the shape functions
// (NPI x NNODE, point after point), the reference derivatives (NDIM per node,
// point after point), then the reference sums over the points:
//   A  sum w dN_j/dxi_a dN_i/dxi_b   pairs i <= j, NDIM^2 each   NDIM^2 NNODE (NNODE + 1) / 2
//   B  sum w N_i N_j                 j >= i, row by row          NNODE (NNODE + 1) / 2
//   C  sum w N_i dN_j/dxi_a          j, then i, then a           NDIM NNODE^2
// The element matrices take the Jacobian at every point; the sums only
// accompany the point values.
#include "families/consolidation/consolidation.hpp"
#include "families/solids/solids.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <array>

namespace voran {

namespace {

// C of the shape functions and derivatives already in n and dn.
void shape_gradient_sums(FView<double> w, FView<double> n, FView<double> dn, FView<double> c, int32_t ndim,
                         int32_t nnode, int32_t npi) {
    const int64_t size = int64_t(ndim) * nnode * nnode;
    for (int64_t k = 1; k <= size; ++k) c(k) = 0.0;
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t n0 = int64_t(p - 1) * nnode, d0 = int64_t(p - 1) * ndim * nnode;
        for (int32_t j = 1; j <= nnode; ++j)
            for (int32_t i = 1; i <= nnode; ++i)
                for (int32_t a = 1; a <= ndim; ++a)
                    c((int64_t(j - 1) * nnode + (i - 1)) * ndim + a) +=
                        w(p) * n(n0 + i) * dn(d0 + int64_t(j - 1) * ndim + a);
    }
}

} // namespace

void int41(FView<int32_t> kn, FView<double> w, FView<double> n, FView<double> dn, FView<double> a, FView<double> b,
           FView<double> c, FView<double> xi, FView<double> eta, int32_t nnode, int32_t npi, std::string_view type) {
    int1(kn, w, n, dn, a, b, xi, eta, nnode, npi, type);
    shape_gradient_sums(w, n, dn, c, 2, nnode, npi);
}

void int42(FView<int32_t> kn, FView<double> w, FView<double> n, FView<double> dn, FView<double> a, FView<double> b,
           FView<double> c, FView<double> xi, FView<double> eta, FView<double> zeta, int32_t nnode, int32_t npi,
           std::string_view type) {
    int222(kn, w, n, dn, a, b, xi, eta, zeta, nnode, npi, type);
    shape_gradient_sums(w, n, dn, c, 3, nnode, npi);
}

void consolidation_integration(ElementCall &c, int32_t ndim) {
    std::array<double, kConsolidationNodes3d> xi{}, eta{}, zeta{};
    const FView<double> x(xi.data(), xi.size()), y(eta.data(), eta.size()), z(zeta.data(), zeta.size());
    if (ndim == 2)
        cpint1(c.nodes, c.npi, c.vint, x, y, c.icod, c.type);
    else
        cpint2(c.nodes, c.npi, c.vint, x, y, z, c.icod, c.type);
    const VintParts v = vint_parts(c.vint, ndim, c.inel, c.npi, false);
    // The shape-gradient sums follow the shape-function products.
    const FView<double> sums = v.vnn.at(int64_t(c.inel) * (c.inel + 1) / 2 + 1);
    if (ndim == 2)
        int41(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, sums, x, y, c.inel, c.npi, c.type);
    else
        int42(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, sums, x, y, z, c.inel, c.npi, c.type);
}

void inisp0(FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> n, FView<double> dn,
            FView<double> sv, int32_t nnode, int32_t &npi, std::string_view type) {
    // The rule of the plane shapes has at most 12 points; 9 of them are kept.
    constexpr int32_t kRule = 12, kKept = 9;
    std::array<double, kRule> w{}, xi{}, eta{};
    cpint1(kn, npi, FView<double>(w.data(), kRule), FView<double>(xi.data(), kRule), FView<double>(eta.data(), kRule),
           nolint.icod, type);
    if (npi > kKept) npi = kKept;
    const int64_t first = int64_t(pint.npg_max) + 2 * int64_t(cont.nsig);
    if (first + npi > sv.size())
        ertblo("INISP0", "SV", static_cast<int32_t>(first + npi), static_cast<int32_t>(sv.size()));
    for (int32_t i = 1; i <= npi; ++i) {
        inter1(xi[i - 1], eta[i - 1], kn, n, dn, type);
        double y = 0.0;
        for (int32_t k = 1; k <= nnode; ++k) y += n(k) * x(2 * k);
        sv(first + i) = (vprop(22) - y) * vprop(23);
    }
}

} // namespace voran
