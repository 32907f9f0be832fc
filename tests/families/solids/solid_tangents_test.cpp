// The tangent stiffness (code 21) of the solids of Von Mises material
// (model 11, no hardening) on distorted MTH20 and MBQ8 elements: with
// every point elastic it is the elastic stiffness (code 2; MBQ8 in plane
// strain, axisymmetry and plane stress); with some points beyond the yield
// surface (plane strain in 2D) it is the sum over the points of w det B^T
// D B, computed here from the shape derivatives, with D the elastic matrix
// at the elastic points and D_e - 2 mu s s^T / (s : s) (s the stress
// deviator) at the plastic ones.
#include "fe/family_routines.hpp"

#include "families/solids/solids.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kE = 30000.0, kNu = 0.25, kYield = 20.0;
constexpr double kLambda = kE * kNu / ((1.0 + kNu) * (1.0 - 2.0 * kNu)), kMu = kE / (2.0 * (1.0 + kNu));

struct Shape {
    const char *type;
    int32_t ndim, nnel, inat = 1; // problem kind in 2D
};

class SolidTangentStiffness : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    SolidTangentStiffness() : ElementWork(27, 81) {}
    ElementCall c;
    Shape s{};
    int32_t n = 0;

    // The element, curved and distorted, or (straight) the reference
    // element scaled and moved; model 11.
    void element(const Shape &shape, bool straight) {
        s = shape;
        codl.ndim = s.ndim;
        kprop.fill(0);
        kprop(1) = 11;
        kprop(2) = s.inat;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(4) = kYield;
        for (int32_t k = 1; k <= s.nnel; ++k) nodes(k) = k;
        n = s.ndim * s.nnel;
        FArray<double> ref(81);
        ref.fill(0.0);
        if (s.ndim == 2)
            coloc1(nodes.view(), ref.view(), s.type);
        else
            coloc2(nodes.view(), ref.view(), s.type);
        for (int32_t k = 1; k <= s.nnel; ++k) {
            const int32_t d = s.ndim;
            const double X = ref(d * (k - 1) + 1), Y = ref(d * (k - 1) + 2), Z = d == 3 ? ref(d * k) : 0.0;
            const double bend = straight ? 0.0 : 1.0;
            vcore(d * (k - 1) + 1) = 3.0 + 1.1 * X + bend * (0.12 * X * Y + 0.05 * Y * Y + 0.05 * Z);
            vcore(d * (k - 1) + 2) = 2.0 + 0.9 * Y + bend * (0.1 * X - 0.06 * X * X + 0.04 * Z * X);
            if (d == 3) vcore(d * k) = -1.0 + Z + bend * (0.07 * X * Z + 0.05 * Y);
        }
        asse.nsym = 1;
        asse.ndle = n;
        c = element_call(1, s.nnel, n, s.type);
        c.vpree(1) = 1.0;
        run(1);
        cont.nsig = ncomp() * c.npi;
        pint.npg_max = c.npi;
        plas.imet = 2;
        vlong.fill(0.0);
    }
    int32_t ncomp() const { return s.ndim == 2 ? 4 : 6; }
    void run(int32_t icod) {
        for (int32_t k = 1; k <= n; ++k) kloce(k) = k;
        c.icod = icod;
        if (s.ndim == 2)
            elem01(c);
        else
            elem02(c);
    }
    // The full matrix (asse.nsym 1) or its packed upper triangle (0), by
    // the node-major degrees of freedom of kloce.
    std::vector<double> matrix() const {
        std::vector<double> m(std::size_t(n) * n, 0.0);
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= (asse.nsym == 0 ? j : n); ++i) {
                const double v = asse.nsym == 0 ? vke(int64_t(j) * (j - 1) / 2 + i) : vke(i + int64_t(j - 1) * n);
                const int32_t a = kloce(i), b = kloce(j);
                m[std::size_t(std::min(a, b) - 1 + (std::max(a, b) - 1) * n)] = v;
                if (asse.nsym != 0) m[std::size_t(a - 1 + (b - 1) * n)] = v;
            }
        return m;
    }
    // A deviatoric stress at point p of size |s| = 1.5 k sqrt(2) (sqrt(J2) =
    // 1.5 k: beyond the surface) when plastic, else 0; stored in the state.
    void stress(int32_t p, bool plastic) {
        const int32_t nc = ncomp();
        for (int32_t k = 1; k <= nc; ++k) vlong(nc * (p - 1) + k) = 0.0;
        if (!plastic) return;
        // xx, yy, zz and the shears, the normals summing to 0.
        const double a = std::sin(0.9 * p), b = std::cos(1.3 * p);
        double v[6] = {a, b, -a - b, 0.5 * std::sin(0.4 * p), 0.3 * std::cos(0.7 * p), -0.2 * a};
        if (s.ndim == 2) v[4] = v[5] = 0.0;
        double j2 = 0.5 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + v[3] * v[3] + v[4] * v[4] + v[5] * v[5];
        const double f = 1.5 * kYield / std::sqrt(j2);
        for (double &x : v) x *= f;
        if (s.ndim == 2) {
            const double plane[4] = {v[0], v[1], v[3], v[2]}; // xx, yy, xy, zz
            for (int32_t k = 1; k <= 4; ++k) vlong(4 * (p - 1) + k) = plane[k - 1];
        } else {
            for (int32_t k = 1; k <= 6; ++k) vlong(6 * (p - 1) + k) = v[k - 1];
        }
    }

    // sum_p w det B^T D_p B by node-major degrees of freedom; B over the
    // engineering strains (xx, yy, xy in 2D; xx, yy, zz, xy, yz, xz in 3D).
    std::vector<double> reference(const std::vector<bool> &plastic) const {
        const int32_t d = s.ndim, nn = s.nnel, ns = d == 2 ? 3 : 6;
        const VintParts v = vint_parts(c.vint, d, nn, c.npi, false);
        std::vector<double> k(std::size_t(n) * n, 0.0);
        for (int32_t p = 1; p <= c.npi; ++p) {
            double j[3][3] = {};
            for (int32_t m = 1; m <= nn; ++m)
                for (int32_t a = 0; a < d; ++a)
                    for (int32_t b = 0; b < d; ++b)
                        j[a][b] +=
                            v.vdn(int64_t(p - 1) * d * nn + int64_t(m - 1) * d + a + 1) * vcore(d * (m - 1) + b + 1);
            double inv[3][3] = {}, det = 0.0;
            if (d == 2) {
                det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
                inv[0][0] = j[1][1] / det, inv[0][1] = -j[0][1] / det;
                inv[1][0] = -j[1][0] / det, inv[1][1] = j[0][0] / det;
            } else {
                for (int32_t a = 0; a < 3; ++a)
                    det += j[0][a] * (j[1][(a + 1) % 3] * j[2][(a + 2) % 3] - j[1][(a + 2) % 3] * j[2][(a + 1) % 3]);
                for (int32_t a = 0; a < 3; ++a)
                    for (int32_t b = 0; b < 3; ++b)
                        inv[a][b] = (j[(b + 1) % 3][(a + 1) % 3] * j[(b + 2) % 3][(a + 2) % 3] -
                                     j[(b + 1) % 3][(a + 2) % 3] * j[(b + 2) % 3][(a + 1) % 3]) /
                                    det;
            }
            // g[m][x] = dN_m / dx_x.
            std::vector<std::array<double, 3>> g(static_cast<std::size_t>(nn));
            for (int32_t m = 1; m <= nn; ++m)
                for (int32_t x = 0; x < d; ++x) {
                    double sum = 0.0;
                    for (int32_t a = 0; a < d; ++a)
                        sum += inv[x][a] * v.vdn(int64_t(p - 1) * d * nn + int64_t(m - 1) * d + a + 1);
                    g[std::size_t(m - 1)][std::size_t(x)] = sum;
                }
            std::vector<double> bm(std::size_t(ns) * n, 0.0); // B(r, dof) by rows
            const auto B = [&](int32_t r, int32_t dof) -> double & { return bm[std::size_t(r) * n + dof - 1]; };
            for (int32_t m = 1; m <= nn; ++m) {
                const auto &gm = g[std::size_t(m - 1)];
                const int32_t u = d * (m - 1) + 1;
                B(0, u) = gm[0], B(1, u + 1) = gm[1];
                B(d == 2 ? 2 : 3, u) = gm[1], B(d == 2 ? 2 : 3, u + 1) = gm[0];
                if (d == 3) {
                    B(2, u + 2) = gm[2];
                    B(4, u + 1) = gm[2], B(4, u + 2) = gm[1];
                    B(5, u) = gm[2], B(5, u + 2) = gm[0];
                }
            }
            // D over the strains of B.
            double dm[6][6] = {};
            const int32_t normals = d == 2 ? 2 : 3;
            for (int32_t a = 0; a < normals; ++a)
                for (int32_t b = 0; b < normals; ++b) dm[a][b] = a == b ? kLambda + 2.0 * kMu : kLambda;
            for (int32_t a = normals; a < ns; ++a) dm[a][a] = kMu;
            if (plastic[std::size_t(p - 1)]) {
                // The deviator's tensor components over the strains of B
                // (the stress is deviatoric already); s : s over all nine.
                double sv[6] = {}, ss = 0.0;
                const int32_t nc = ncomp();
                if (d == 2) {
                    const double *st = &vlong(nc * (p - 1) + 1);
                    sv[0] = st[0], sv[1] = st[1], sv[2] = st[2];
                    ss = st[0] * st[0] + st[1] * st[1] + st[3] * st[3] + 2.0 * st[2] * st[2];
                } else {
                    for (int32_t a = 0; a < 6; ++a) sv[a] = vlong(6 * (p - 1) + a + 1);
                    ss = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2] +
                         2.0 * (sv[3] * sv[3] + sv[4] * sv[4] + sv[5] * sv[5]);
                }
                for (int32_t a = 0; a < ns; ++a)
                    for (int32_t b = 0; b < ns; ++b) dm[a][b] -= 2.0 * kMu * sv[a] * sv[b] / ss;
            }
            const double f = v.w(p) * det;
            for (int32_t r = 0; r < ns; ++r)
                for (int32_t q = 0; q < ns; ++q) {
                    const double dq = f * dm[r][q];
                    if (dq == 0.0) continue;
                    for (int32_t a = 1; a <= n; ++a) {
                        const double br = B(r, a) * dq;
                        if (br == 0.0) continue;
                        for (int32_t b = 1; b <= n; ++b) k[std::size_t(a - 1 + (b - 1) * n)] += br * B(q, b);
                    }
                }
        }
        return k;
    }
};

const Shape kShapes[] = {{"MTH20", 3, 20}, {"MBQ8", 2, 8}};
// With the plane stress and axisymmetric MBQ8 too.
const Shape kElasticShapes[] = {{"MTH20", 3, 20}, {"MBQ8", 2, 8, 1}, {"MBQ8", 2, 8, 2}, {"MBQ8", 2, 8, 3}};

double largest(const std::vector<double> &m) {
    double x = 0.0;
    for (double v : m) x = std::max(x, std::fabs(v));
    return x;
}

TEST_F(SolidTangentStiffness, AtAnElasticStateTheTangentIsTheElasticStiffness) {
    for (const Shape &shape : kElasticShapes)
        for (bool straight : {false, true})
            for (int32_t nsym : {1, 0}) {
                SCOPED_TRACE(std::string(shape.type) + " kind " + std::to_string(shape.inat) +
                             (straight ? " straight" : " curved") + (nsym == 0 ? " symmetric" : " full"));
                element(shape, straight);
                asse.nsym = nsym;
                run(2);
                const std::vector<double> k2 = matrix();
                // Stresses inside the surface at every point.
                for (int32_t p = 1; p <= c.npi; ++p) {
                    stress(p, true);
                    for (int32_t k = 1; k <= ncomp(); ++k) vlong(ncomp() * (p - 1) + k) *= 0.5;
                }
                run(21);
                const std::vector<double> k21 = matrix();
                const double scale = largest(k2);
                ASSERT_GT(scale, 0.0);
                for (std::size_t k = 0; k < k2.size(); ++k) ASSERT_NEAR(k21[k], k2[k], 1e-12 * scale) << k;
            }
}

TEST_F(SolidTangentStiffness, AtAPlasticStateTheTangentIsTheSumOfBtDB) {
    for (const Shape &shape : kShapes)
        for (int32_t nsym : {1, 0})
            for (int32_t pattern : {1, 2}) {
                SCOPED_TRACE(std::string(shape.type) + (nsym == 0 ? " symmetric" : " full") + " pattern " +
                             std::to_string(pattern));
                element(shape, false);
                asse.nsym = nsym;
                // Pattern 1: every third point plastic, the first elastic;
                // pattern 2: every point plastic.
                std::vector<bool> plastic(std::size_t(c.npi));
                for (int32_t p = 1; p <= c.npi; ++p) {
                    plastic[std::size_t(p - 1)] = pattern == 2 || p % 3 == 0;
                    stress(p, plastic[std::size_t(p - 1)]);
                }
                run(21);
                const std::vector<double> k21 = matrix();
                std::vector<double> ref = reference(plastic);
                const double scale = largest(ref);
                for (int32_t j = 1; j <= n; ++j)
                    for (int32_t i = 1; i <= (nsym == 0 ? j : n); ++i) {
                        const std::size_t at = std::size_t(i - 1 + (j - 1) * n);
                        ASSERT_NEAR(k21[at], ref[at], 1e-12 * scale) << i << " " << j;
                    }
            }
}

} // namespace
} // namespace voran
