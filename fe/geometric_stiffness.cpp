// Geometric (initial-stress) stiffness of plane, axisymmetric and 3D continuum elements:
//   Ksig(i,m; j,n) = delta_ij int dN_m/dX_a G(a,b) dN_n/dX_b dV,
// the same node block on every component's diagonal block; G = -sigma for
// ksigma, +sigma for GDEF's ksigis (families/solids), one kernel for both.
#include "fe/element_matrices.hpp"

#include "fe/dense_products.hpp"
#include "fe/dense_solvers.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/messages.hpp"

#include <array>
#include <numbers>

namespace voran {

namespace {

// Stress component numbers of G by columns: NDIM 2 the first four, NDIM 3 the last nine.
constexpr std::array<int32_t, 13> kStressIndex = {1, 3, 3, 2, 1, 4, 6, 4, 2, 5, 6, 5, 3};
constexpr int32_t kMaxPoints = 27;

} // namespace

void geometric_node_blocks(FView<double> hn, FView<double> hh, FView<double> vcore, FView<double> w,
                           FView<double> vn, FView<double> vdn, FView<double> sig, int32_t ndim, int32_t ng,
                           int32_t ncs, int32_t inel, int32_t npi, double sign, double factor, bool axisymmetric) {
    element_limits("KSIGMA", ndim, inel);
    if (ng > 9) ervali("KSIGMA", "NG", ng);
    if (int64_t(npi) * ng > kMaxPoints * 9) ertblo("KSIGMA", "G", npi * ng, kMaxPoints * 9);
    std::array<double, kMaxPoints * 9> g{};
    std::array<double, 3 * kMaxElementNodes> dg{};
    std::array<double, 9> vinv{};
    const int32_t first = ndim == 3 ? 4 : 0;
    for (int32_t p = 1; p <= npi; ++p)
        for (int32_t k = 1; k <= ng; ++k)
            g[(p - 1) * ng + k - 1] = sign * sig(int64_t(p - 1) * ncs + kStressIndex[first + k - 1]);
    const int64_t per_point = int64_t(ndim) * inel;
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        const FView<double> d = vdn.at((p - 1) * per_point + 1);
        jac(FView<double>(vinv.data(), 9), d, vcore, det, 1, ndim, inel);
        double c = w(p) * det * factor;
        double r = 0.0;
        if (axisymmetric) { // dV = 2 pi r dA
            for (int32_t k = 1; k <= inel; ++k) r += vn(int64_t(p - 1) * inel + k) * vcore(int64_t(k - 1) * ndim + 1);
            c *= 2.0 * std::numbers::pi * r;
        }
        FView<double> gp(g.data() + (p - 1) * ng, ng);
        for (int32_t k = 1; k <= ng; ++k) gp(k) *= c;
        probc(FView<double>(dg.data(), dg.size()), FView<double>(vinv.data(), 9), d, ndim, ndim, inel);
        procbc(hn, gp, FView<double>(dg.data(), dg.size()), inel, ndim, 3);
        if (axisymmetric) { // hoop term N_I N_J sigma_hh / r^2 of the radial block
            const double s = c * sign * sig(int64_t(p - 1) * ncs + 4) / (r * r);
            for (int32_t j = 1; j <= inel; ++j)
                for (int32_t i = 1; i <= inel; ++i)
                    hh(i + int64_t(j - 1) * inel) +=
                        s * vn(int64_t(p - 1) * inel + i) * vn(int64_t(p - 1) * inel + j);
        }
    }
}

void ksigma(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> sig, int32_t ndle, int32_t ndim, int32_t ng, int32_t ncs, int32_t inel,
            int32_t npi) {
    for (int64_t k = 1; k <= int64_t(ndle) * ndle; ++k) vke(k) = 0.0;
    std::array<double, kMaxElementNodes * kMaxElementNodes> wm{};
    geometric_node_blocks(FView<double>(wm.data(), wm.size()), FView<double>(), vcore, w, vn, vdn, sig, ndim, ng, ncs,
                          inel, npi, -1.0, 1.0, false);
    const auto K = [&](int64_t r, int64_t c) -> double & { return vke(r + (c - 1) * ndle); };
    for (int32_t i = 1; i <= ndim; ++i)
        for (int32_t n = 1; n <= inel; ++n)
            for (int32_t m = 1; m <= n; ++m) K((i - 1) * inel + m, (i - 1) * inel + n) = wm[(m - 1) + (n - 1) * inel];
    if (ndim != 1) kloce_component_major(kloce, ndim, inel, ndle);
}

void ksigax(FView<double>, FView<double>, FView<int32_t>, FView<double>, FView<double>, FView<double>, FView<double>,
            int32_t, int32_t, int32_t, int32_t, int32_t) {
    msgerr("KSIGAX", 605, 1, 9999);
}

} // namespace voran
