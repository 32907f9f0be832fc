// Geometric helpers of family 47 at the points of a two-dimensional
// element: a nodal scalar times a point coefficient, the contraction of a
// four-component coefficient with the strain of a nodal vector field, the
// gradient of a nodal scalar, and the group's elastic matrix.  Coordinates
// x, y (r, z in axisymmetry), two per node.
#include "families/porous/family47.hpp"

#include "fe/elasticity.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"

#include <vector>

namespace voran {

namespace {

// Point arrays of a plane rule: cpint1 fills up to 12 points (the 10- and
// 15-node triangles).
constexpr int32_t kPlanePoints = 12;

// Runs cpint1 once at construction, so a caller takes the point count and the reference
// coordinates from the same object. Slots past npi stay zero. The arrays are fixed at
// kPlanePoints, so a rule with more points needs that constant raised first.
struct Rule {
    double w[kPlanePoints] = {}, xi[kPlanePoints] = {}, eta[kPlanePoints] = {};
    int32_t npi = 0;
    Rule(FView<int32_t> nodes, std::string_view name) {
        cpint1(nodes, npi, FView<double>(w, kPlanePoints), FView<double>(xi, kPlanePoints),
               FView<double>(eta, kPlanePoints), nolint.icod, name);
    }
};

} // namespace

// Interpolates phi with the shape values of each point, then scales. The rule sets npi, so out
// must have room for its point count. nw and dnw are overwritten at each point and return holding
// the values of the last one.
void mapr47(FView<int32_t> nodes, FView<double> out, FView<double>, FView<double> phi, FView<double> nw,
            FView<double> dnw, FView<double> c, int32_t lc, int32_t nnel, int32_t &npi, std::string_view name) {
    const Rule rule(nodes, name);
    npi = rule.npi;
    for (int32_t i = 1; i <= npi; ++i) {
        inter1(rule.xi[i - 1], rule.eta[i - 1], nodes, nw, dnw, name);
        double s = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) s += nw(k) * phi(k);
        // With lc = 0 the index stays at 1 and one coefficient serves the element; with lc = 4,
        // point 3 reads c(9).
        out(i) = c(1 + static_cast<int64_t>(i - 1) * lc) * s;
    }
}

// v holds two displacement values per node, without the pressures and temperature that the
// family's full nodal vector carries.
void made47(FView<int32_t> nodes, FView<double> x, FView<double> out, FView<int32_t> kprop, FView<double> v,
            FView<double> nw, FView<double> dnw, FView<double> c, int32_t lc, int32_t nnel, int32_t &npi,
            std::string_view name) {
    const int32_t inat = kprop(2);
    const Rule rule(nodes, name);
    npi = rule.npi;
    for (int32_t i = 1; i <= npi; ++i) {
        inter1(rule.xi[i - 1], rule.eta[i - 1], nodes, nw, dnw, name);
        double jinv[4] = {}, det = 0.0;
        jac(FView<double>(jinv, 4), dnw, x, det, 1, 2, nnel);
        // jinv is stored by columns, so j(1, 2) reads jinv[2].
        auto j = [&](int32_t m, int32_t n) { return jinv[(n - 1) * 2 + m - 1]; };
        // g(c, r): reference derivative c of component r.
        double g[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t cc = 1; cc <= 2; ++cc)
                for (int32_t r = 1; r <= 2; ++r) g[cc - 1][r - 1] += dnw((k - 1) * 2 + cc) * v((k - 1) * 2 + r);
        double e[4];
        e[0] = j(1, 1) * g[0][0] + j(1, 2) * g[1][0];
        e[1] = j(2, 1) * g[0][1] + j(2, 2) * g[1][1];
        // The full sum du_x/dy + du_y/dx, without a factor one half, so the third coefficient must
        // be conjugate to the engineering shear.
        e[2] = j(2, 1) * g[0][0] + j(2, 2) * g[1][0] + j(1, 1) * g[0][1] + j(1, 2) * g[1][1];
        e[3] = 0.0;
        if (inat == 2) {
            double vr = 0.0, r = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) {
                vr += nw(k) * v((k - 1) * 2 + 1);
                r += nw(k) * x((k - 1) * 2 + 1);
            }
            // Hoop strain u_r / r, both interpolated at the point, which must lie off the axis.
            // Halfway between nodes at r = 1 and 3 with u_r = 0.1 and 0.3 it is 0.2 / 2 = 0.1.
            e[3] = vr / r;
        }
        double s = 0.0;
        // Four coefficients are read per point whatever the problem kind; outside axisymmetry the
        // fourth meets a zero strain.
        for (int32_t m = 1; m <= 4; ++m) s += c(static_cast<int64_t>(i - 1) * lc + m) * e[m - 1];
        out(i) = s;
    }
}

void grad47(FView<int32_t> nodes, FView<double> x, FView<double> out, FView<int32_t>, FView<double> phi,
            FView<double> np, FView<double> dnp, FView<double> c, int32_t lc, int32_t mode, int32_t nnel, int32_t npi,
            std::string_view name) {
    if (mode != 1 && mode != 2) return;
    // In mode 1 npi is ignored, and both out and a strided c are indexed by node.
    const int32_t count = mode == 1 ? nnel : npi;
    std::vector<double> coords, shapes, derivatives;
    // Mode 1 evaluates the derivatives at the nodes' own reference coordinates and does not read
    // dnp. The shape values are kept only because inter1 fills both arrays.
    if (mode == 1) {
        coords.assign(static_cast<std::size_t>(2 * nnel), 0.0);
        shapes.assign(static_cast<std::size_t>(nnel) * nnel, 0.0);
        derivatives.assign(static_cast<std::size_t>(2 * nnel) * nnel, 0.0);
        coloc1(nodes, FView<double>(coords.data(), 2 * nnel), name);
        for (int32_t a = 1; a <= nnel; ++a)
            inter1(coords[static_cast<std::size_t>(2 * a - 2)], coords[static_cast<std::size_t>(2 * a - 1)], nodes,
                   FView<double>(shapes.data() + static_cast<std::size_t>(a - 1) * nnel, nnel),
                   FView<double>(derivatives.data() + static_cast<std::size_t>(a - 1) * 2 * nnel, 2 * nnel), name);
    }
    for (int32_t i = 1; i <= count; ++i) {
        // Each point owns 2 nnel derivatives: with six nodes, point 3 starts at dnp word 25.
        FView<double> dn = mode == 1 ? FView<double>(derivatives.data() + static_cast<std::size_t>(i - 1) * 2 * nnel,
                                                     2 * nnel)
                                     : dnp.at(static_cast<int64_t>(i - 1) * 2 * nnel + 1);
        double jinv[4] = {}, det = 0.0;
        jac(FView<double>(jinv, 4), dn, x, det, 1, 2, nnel);
        double grad[2] = {0.0, 0.0};
        // jinv[m - 1] and jinv[2 + m - 1] are row m of the inverse Jacobian, in the same column
        // storage as in made47.
        for (int32_t a = 1; a <= nnel; ++a)
            for (int32_t m = 1; m <= 2; ++m)
                grad[m - 1] += (jinv[m - 1] * dn((a - 1) * 2 + 1) + jinv[2 + m - 1] * dn((a - 1) * 2 + 2)) * phi(a);
        const double f = c(1 + static_cast<int64_t>(i - 1) * lc);
        out(2 * i - 1) = f * grad[0];
        out(2 * i) = f * grad[1];
    }
    (void)np;
}

void cald47(FView<int32_t> kn, double ep, FView<double> vprop, FView<double> vcore, FView<double> vdn, int32_t,
            FView<int32_t> kprop, int32_t mode, FView<double> d, FView<double> blocks, int32_t &stride, int32_t inel,
            int32_t unused13, int32_t npi, std::string_view type, int32_t icod) {
    const int32_t imod = kprop(1);
    // For other models blocks and stride also keep their entry values, so the caller must
    // initialise them; rig47 enters with zeroed matrices and stride 0.
    if ((imod >= 1 && imod <= 6) || (imod >= 76 && imod <= 89))
        cald1(kn, ep, vprop, vcore, vdn, kprop(2), 1, mode, d, blocks, stride, inel, unused13, npi, type, icod);
}

} // namespace voran
