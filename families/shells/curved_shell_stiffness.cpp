// Stiffness of the curved shells "COT6" and "COQ8": degenerated-solid
// shells integrated over their volume at the stored points (six Hammer
// points times two through the thickness for COT6, the reduced 2 x 2 x 2
// Gauss rule for COQ8): K = sum w det J B^T C B, B the nine natural
// derivatives of the displacement (calvl) and C the lamina elasticity turned
// onto them (condf5).  The rotation about a nodal normal has no stiffness of
// its own in this kinematics: a drilling term 1e-8 times the smallest
// bending rigidity E h^3 / (12 (1 - nu^2)) of the element keeps it from
// being singular.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace voran {

namespace curved {

PlanePoint::PlanePoint(double xi, double eta, FView<int32_t> kn, int32_t nodes) {
    inter1(xi, eta, kn, vn(), vdn(), plane_shape(nodes));
}

void complete_lower(FView<double> k, int32_t m) {
    for (int64_t j = 1; j <= m; ++j)
        for (int64_t i = 1; i < j; ++i) k(j + (i - 1) * m) = k(i + (j - 1) * m);
}

void pack(FView<double> k, int32_t m) {
    if (asse.nsym == 0) comp(k, m);
}

} // namespace curved

namespace curved {

void natural_matrices(const double d[5][5], FView<double> jinv, FView<double> e1, FView<double> e2, FView<double> e3,
                      FView<double> c, FView<double> s, bool material) {
    for (int i = 1; i <= 9; ++i)
        if (std::fabs(jinv(i)) < 1e-15) jinv(i) = 0.0;
    // T: global engineering strains (xx, yy, zz, xy, yz, zx) to local ones.
    const double l[3] = {e1(1), e1(2), e1(3)}, m[3] = {e2(1), e2(2), e2(3)}, q[3] = {e3(1), e3(2), e3(3)};
    auto normal_row = [](const double *a, double *row) {
        for (int i = 0; i < 3; ++i) row[i] = a[i] * a[i];
        for (int i = 0; i < 3; ++i) row[3 + i] = a[i] * a[(i + 1) % 3];
    };
    auto shear_row = [](const double *a, const double *b, double *row) {
        for (int i = 0; i < 3; ++i) row[i] = 2.0 * a[i] * b[i];
        for (int i = 0; i < 3; ++i) row[3 + i] = a[i] * b[(i + 1) % 3] + a[(i + 1) % 3] * b[i];
    };
    double t[5][6];
    normal_row(l, t[0]);
    normal_row(m, t[1]);
    shear_row(l, m, t[2]);
    shear_row(m, q, t[3]);
    shear_row(q, l, t[4]);

    // T H: the Cartesian gradient (component a along direction j at 3a + j)
    // to local strains; strain xx is du/dx, xy is du/dy + dv/dx, and so on.
    static constexpr int kStrainOf[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};
    // Q = T H L: (L) the Cartesian gradient of each component is J^-1 times
    // its natural one, J^-1(j, i) at jinv(3 (i - 1) + j).
    double qm[5][9];
    for (int r = 0; r < 5; ++r)
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i < 3; ++i) {
                double v = 0.0;
                for (int j = 0; j < 3; ++j) v += t[r][kStrainOf[a][j]] * jinv(3 * i + j + 1);
                qm[r][3 * a + i] = v;
            }
    double dq[5][9];
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 9; ++col) {
            double v = 0.0;
            for (int k = 0; k < 5; ++k) v += d[r][k] * qm[k][col];
            dq[r][col] = v;
        }
    if (material) {
        for (int col = 0; col < 9; ++col)
            for (int row = 0; row < 9; ++row) {
                double v = 0.0;
                for (int k = 0; k < 5; ++k) v += qm[k][row] * dq[k][col];
                c(9 * col + row + 1) = v;
            }
    } else {
        for (int col = 0; col < 9; ++col)
            for (int row = 0; row < 5; ++row) s(5 * col + row + 1) = dq[row][col];
    }
}

} // namespace curved

void condf5(FView<double> vprel, FView<double> jinv, FView<double> e1, FView<double> e2, FView<double> e3,
            FView<double> c, FView<double> s, int32_t mode) {
    if (mode != 0 && mode != 1) return;
    const double e = vprel(2), nu = vprel(3);
    const double plane = e / (1.0 - nu * nu), g = e / (2.0 * (1.0 + nu));
    // D on (11, 22, 12, 23, 31).
    double d[5][5] = {};
    d[0][0] = d[1][1] = plane;
    d[0][1] = d[1][0] = nu * plane;
    d[2][2] = g;
    d[3][3] = d[4][4] = 0.8333333333333334 * g;
    curved::natural_matrices(d, jinv, e1, e2, e3, c, s, mode == 1);
}

void rigcep(FView<int32_t> kn, FView<double> k, FView<double> x, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> vprel, FView<double> zeta, FView<double> h, int32_t ndle, int32_t n, int32_t npi,
            int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int64_t terms = int64_t{ndle} * ndle;
    for (int64_t i = 1; i <= terms; ++i) k(i) = 0.0;
    curved::Nodes nodes(kn, x, n);
    std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
    std::array<double, 81> c{};
    std::array<double, 9 * 48> b{};
    const FView<double> vb(b.data(), int64_t(b.size()));
    for (int32_t p = 1; p <= npi; ++p) {
        const FView<double> pn = vn.at(int64_t(p - 1) * n + 1), pdn = vdn.at(int64_t(p - 1) * 2 * n + 1);
        double detj = 0.0;
        jacmc(x, pn, pdn, h, zeta(p), nodes.normals(), FView<double>(jinv.data(), 9), detj, FView<double>(e1.data(), 3),
              FView<double>(e2.data(), 3), FView<double>(e3.data(), 3), 1, n);
        condf5(vprel, FView<double>(jinv.data(), 9), FView<double>(e1.data(), 3), FView<double>(e2.data(), 3),
               FView<double>(e3.data(), 3), FView<double>(c.data(), 81), FView<double>(), 1);
        for (double &v : c) v *= detj * w(p);
        std::fill(b.begin(), b.end(), 0.0);
        calvl(pn, pdn, zeta(p), h, nodes.normals(), n, vb);
        procbc(k, FView<double>(c.data(), 81), vb, ndle, 9, 3);
    }
    double thinnest = h(1);
    for (int32_t i = 2; i <= n; ++i) thinnest = std::min(thinnest, h(i));
    const double drilling = 1e-8 * vprel(2) * thinnest * thinnest * thinnest / (12.0 * (1.0 - vprel(3) * vprel(3)));
    curved::complete_lower(k, ndle);
    charep(k, ndle, 6, 1, 3, nrep, krep, vrep);
    // The drilling term goes in global components, after the turn.
    rigoz_full(drilling, nodes.normals(), n, k);
    curved::pack(k, ndle);
}

bool degenerate_curved_shell(FView<double> x, FView<double> h, int32_t n) {
    if (n != 6 && n != 8) return false;
    std::array<int32_t, 8> none{};
    const FView<int32_t> kn(none.data(), 8);
    curved::Nodes nodes(kn, x, n);
    for (int32_t k = 0; k < n; ++k) {
        const double *v = &nodes.v[size_t(3 * k)];
        if (!(std::fabs(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) - 1.0) < 1e-6)) return true;
    }
    // det J of a sound element is about (size/2)^2 t/2.
    double extent = 0.0, thickest = 0.0;
    for (int32_t a = 1; a <= n; ++a) {
        thickest = std::max(thickest, std::fabs(h(a)));
        for (int32_t b = a + 1; b <= n; ++b) {
            double d2 = 0.0;
            for (int i = 1; i <= 3; ++i)
                d2 += (x(3 * (a - 1) + i) - x(3 * (b - 1) + i)) * (x(3 * (a - 1) + i) - x(3 * (b - 1) + i));
            extent = std::max(extent, std::sqrt(d2));
        }
    }
    const double limit = 1e-10 * extent * extent * thickest;

    // The points of the stiffness and mass rules, the centre, the nodes and
    // (COQ8) the points of the centre shear, on both faces and inside.
    const std::string_view type = n == 6 ? "COT6    " : "COQ8    ";
    std::array<double, 18> w{}, xi{}, eta{}, zeta{};
    std::array<double, 64> pxi{}, peta{};
    int32_t count = 0, npi = 0;
    auto add = [&](double a, double b) {
        pxi[size_t(count)] = a;
        peta[size_t(count++)] = b;
    };
    const auto fv = [](std::array<double, 18> &a) { return FView<double>(a.data(), 18); };
    cpint5(type, fv(w), fv(xi), fv(eta), fv(zeta), npi);
    for (int32_t p = 0; p < npi; ++p) add(xi[size_t(p)], eta[size_t(p)]);
    cpint5m(type, fv(w), fv(xi), fv(eta), fv(zeta));
    for (int32_t p = 0; p < (n == 6 ? 12 : 18); ++p) add(xi[size_t(p)], eta[size_t(p)]);
    add(n == 6 ? 1.0 / 3.0 : 0.0, n == 6 ? 1.0 / 3.0 : 0.0);
    for (int32_t k = 0; k < n; ++k) add(nodes.xi[size_t(k)], nodes.eta[size_t(k)]);
    const double g = curved::kGauss;
    if (n == 8)
        for (double a : {-g, g})
            for (double b : {-g, g}) add(a, b);

    std::array<double, 9> jinv{}, unused{};
    for (int32_t p = 0; p < count; ++p) {
        curved::PlanePoint pt(pxi[size_t(p)], peta[size_t(p)], kn, n);
        for (double z : {-1.0, -g, 0.0, g, 1.0}) {
            double detj = 0.0;
            jacmc(x, pt.vn(), pt.vdn(), h, z, nodes.normals(), FView<double>(jinv.data(), 9), detj,
                  FView<double>(unused.data(), 3), FView<double>(unused.data(), 3), FView<double>(unused.data(), 3), 0,
                  n);
            if (!(detj > limit)) return true;
        }
    }
    return false;
}

} // namespace voran
