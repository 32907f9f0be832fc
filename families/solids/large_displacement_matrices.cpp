// Element matrices of the solid families under GDEF: the geometric
// (initial-stress) stiffness ksigis of codes 22 and 223.  Stresses per
// point: 2D xx, yy, xy, zz (zz the hoop stress in axisymmetry); 3D xx, yy,
// zz, xy, yz, xz; Cauchy, tension positive.
#include "families/solids/large_displacement.hpp"

#include "fe/element_matrices.hpp"
#include "kernel/messages.hpp"

#include <array>

namespace voran {

namespace {
constexpr int32_t kMaxNodes = 27, kMaxDof = 81;
}

void ksigis(FView<double> k, FView<double> x, FView<double> wt, FView<double> vn, FView<double> dn, FView<double> sig,
            int32_t ndof, int32_t ndim, int32_t ns, int32_t str, int32_t n, int32_t npg, int32_t inat,
            double thickness) {
    if (n > kMaxNodes) ertblo("KSIGIS", "HN", n, kMaxNodes);
    if (ndof > kMaxDof) ertblo("KSIGIS", "KG", ndof, kMaxDof);
    std::array<double, kMaxNodes * kMaxNodes> hn{}, hh{};
    const bool axisymmetric = ndim == 2 && inat == 2;
    const double factor = ndim == 2 && inat == 3 ? thickness : 1.0;
    geometric_node_blocks(FView<double>(hn.data(), hn.size()), FView<double>(hh.data(), hh.size()), x, wt, vn, dn,
                          sig, ndim, ns, str, n, npg, 1.0, factor, axisymmetric);
    for (int32_t d = 1; d <= ndim; ++d)
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= j; ++i) {
                const std::size_t ij = std::size_t((i - 1) + (j - 1) * n);
                const int64_t r = int64_t(d - 1) * n + i, c = int64_t(d - 1) * n + j;
                k(r + (c - 1) * ndof) += hn[ij] + (d == 1 && axisymmetric ? hh[ij] : 0.0);
            }
}

} // namespace voran
