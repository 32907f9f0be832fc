// GDEF's tangent (code 22) of the solid families against central finite
// differences of their internal forces at a deformed state (a rotation of
// 50 degrees about the element's middle after a stretch of about 8 % with
// shear and a non-uniform part): the stress pass of the total Lagrangian
// formulation (code 78) from the initial coordinates, or of the large-
// strain one (code 80) from a stressed current state, then the internal-
// force pass (code 50) on the current coordinates; in packed and in full
// storage.  With that tangent Newton's iterations on a loaded element
// converge quadratically.  Elastic material (model 11 far from its yield).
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
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kE = 1000.0, kNu = 0.3, kThickness = 0.7;

struct Shape {
    const char *type;
    int32_t ndim, nnel, inat; // inat: problem kind in 2D
};

using Vector = std::vector<double>; // from 1

class LargeDisplacementTangent : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    LargeDisplacementTangent() : ElementWork(27, 81) {}
    ElementCall c;
    Shape s{};
    int32_t n = 0;
    Vector x0; // the coordinates the stress pass starts from

    // A distorted element of the shape round (2, 0.5, 0.3).
    void element(const Shape &shape) {
        s = shape;
        codl.ndim = s.ndim;
        kprop.fill(0);
        kprop(1) = 11;
        kprop(2) = s.inat;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(4) = 1e12; // the yield stress
        vprop(elem.ncm + 1) = kThickness;
        for (int32_t k = 1; k <= s.nnel; ++k) nodes(k) = k;
        n = s.ndim * s.nnel;
        FArray<double> ref(81);
        ref.fill(0.0);
        if (s.ndim == 2)
            coloc1(nodes.view(), ref.view(), s.type);
        else
            coloc2(nodes.view(), ref.view(), s.type);
        x0.assign(std::size_t(n) + 1, 0.0);
        for (int32_t k = 1; k <= s.nnel; ++k) {
            const double X = ref(s.ndim * (k - 1) + 1), Y = ref(s.ndim * (k - 1) + 2);
            const double Z = s.ndim == 3 ? ref(3 * k) : 0.0;
            x0[std::size_t(s.ndim * (k - 1) + 1)] = 2.0 + 1.1 * X + 0.1 * X * Y + 0.05 * Z;
            x0[std::size_t(s.ndim * (k - 1) + 2)] = 0.5 + 0.8 * Y + 0.1 * X - 0.05 * X * X;
            if (s.ndim == 3) x0[std::size_t(3 * k)] = 0.3 + 0.9 * Z + 0.06 * X * Z;
        }
        cont.nsig = 2 * s.ndim * 27;
        pint.npg_max = 27;
        pinl.value = 1;
        asse.ndle = n;
        gpla.word(2007) = 1;
        gpla.word(3) = 1;
        gpla.word(5) = 0;
        for (int32_t k = 1; k <= 4; ++k) bk2.table(k) = FArray<double>(270);
        for (int32_t p = 0; p < 27; ++p) bk2.table2(p * 10 + 1) = bk2.table2(p * 10 + 5) = bk2.table2(p * 10 + 9) = 1;
        c = element_call(1, s.nnel, n, s.type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        if (s.ndim == 2)
            elem01(c);
        else
            elem02(c);
    }
    // The deformed state: a stretch with shear and a quadratic part, then a
    // rotation by 50 degrees about z through (2, 0.5).
    Vector deformation() const {
        Vector u(std::size_t(n) + 1, 0.0);
        const double t = 50.0 * std::numbers::pi / 180.0, ct = std::cos(t), st = std::sin(t);
        for (int32_t k = 1; k <= s.nnel; ++k) {
            const double X = x0[std::size_t(s.ndim * (k - 1) + 1)], Y = x0[std::size_t(s.ndim * (k - 1) + 2)];
            const double Z = s.ndim == 3 ? x0[std::size_t(3 * k)] : 0.0;
            const double a = 0.08 * X + 0.05 * Y + 0.01 * X * Y + X - 2.0;
            const double b = -0.05 * Y - 0.03 * X + 0.02 * X * X + Y - 0.5;
            u[std::size_t(s.ndim * (k - 1) + 1)] = 2.0 + ct * a - st * b - X;
            u[std::size_t(s.ndim * (k - 1) + 2)] = 0.5 + st * a + ct * b - Y;
            if (s.ndim == 3) u[std::size_t(3 * k)] = 0.04 * Z + 0.02 * X - 0.01 * Y * Z;
        }
        return u;
    }
    // The stress pass `code` of displacement u from the coordinates x0 and
    // the stresses `start`, then the internal forces on x0 + u, node by
    // node; the stresses stay in vpts and the coordinates in vcore.
    Vector forces(int32_t code, const Vector &u, const FArray<double> &start) {
        for (int64_t k = 1; k <= vpts.size(); ++k) vpts(k) = start(k);
        vlong.fill(0.0);
        for (int32_t i = 1; i <= n; ++i) {
            vcore(i) = x0[std::size_t(i)];
            vdle(i) = u[std::size_t(i)];
        }
        run(code);
        EXPECT_EQ(gpla.word(5), 0);
        for (int32_t i = 1; i <= n; ++i) vcore(i) = x0[std::size_t(i)] + u[std::size_t(i)];
        run(50);
        Vector f(std::size_t(n) + 1, 0.0);
        for (int32_t i = 1; i <= n; ++i) f[std::size_t(i)] = vfe(i);
        return f;
    }
    // Code 22 on the coordinates and stresses in vcore and vpts, node by
    // node, from the packed upper triangle (nsym 0) or the full matrix.
    std::vector<double> tangent(int32_t nsym) {
        asse.nsym = nsym;
        for (int32_t i = 1; i <= n; ++i) kloce(i) = i;
        gpla.word(c.ie + 6) = 0;
        run(22);
        std::vector<double> k(std::size_t(n) * n, 0.0);
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) {
                const double v = nsym == 1 ? vke(i + int64_t(j - 1) * n)
                                           : vke(int64_t(std::max(i, j)) * (std::max(i, j) - 1) / 2 + std::min(i, j));
                k[std::size_t(kloce(i) - 1 + (kloce(j) - 1) * n)] = v;
            }
        return k;
    }
};

struct Case {
    Shape shape;
    int32_t kf; // 1 total Lagrangian, 3 large strains
};

class EachFormulation : public LargeDisplacementTangent, public ::testing::WithParamInterface<Case> {};

TEST_P(EachFormulation, TangentIsTheDerivativeOfTheInternalForces) {
    const Case cs = GetParam();
    element(cs.shape);
    gdkf.kf = cs.kf;
    const Vector u = deformation();
    FArray<double> none(vpts.size());
    none.fill(0.0);
    // KF 1: the total displacement u from the initial coordinates.  KF 3:
    // a correction from the current state x0 + u that carries the stresses
    // of u.
    Vector at = u;
    FArray<double> start = none;
    forces(78, u, none);
    if (cs.kf == 3) {
        start = vpts;
        for (int32_t i = 1; i <= n; ++i) x0[std::size_t(i)] += u[std::size_t(i)];
        at.assign(std::size_t(n) + 1, 0.0);
    }
    const int32_t code = cs.kf == 1 ? 78 : 80;
    forces(code, at, start);
    const std::vector<double> packed = tangent(0), full = tangent(1);
    double kmax = 0.0;
    for (double v : full) kmax = std::max(kmax, std::fabs(v));
    const double h = 1e-6;
    double worst_packed = 0.0, worst_full = 0.0;
    for (int32_t j = 1; j <= n; ++j) {
        Vector up = at, um = at;
        up[std::size_t(j)] += h;
        um[std::size_t(j)] -= h;
        const Vector fp = forces(code, up, start), fm = forces(code, um, start);
        for (int32_t i = 1; i <= n; ++i) {
            const double fd = (fp[std::size_t(i)] - fm[std::size_t(i)]) / (2 * h);
            const std::size_t ij = std::size_t(i - 1 + (j - 1) * n);
            worst_packed = std::max(worst_packed, std::fabs(fd - packed[ij]) / kmax);
            worst_full = std::max(worst_full, std::fabs(fd - full[ij]) / kmax);
        }
    }
    EXPECT_LT(worst_packed, 1e-6);
    EXPECT_LT(worst_full, 1e-6);
    gdkf.kf = 0;
}

// Newton's iterations on the element held against its rigid motions, its
// nodes pulled by forces that stretch, shear and turn it: the tangent of each iterate (the deformation
// gradients of its stress pass, code 78) solves for the next; once the
// residual is below 1 % of the load, each one is at most 10 times the
// square of the previous (relative to the load) and the iterations end
// below 1e-10 of the load.
class EachShape : public LargeDisplacementTangent, public ::testing::WithParamInterface<Shape> {};

TEST_P(EachShape, NewtonsIterationsConvergeQuadratically) {
    element(GetParam());
    gdkf.kf = 1;
    // Node 1 held, and the rigid turns: y (and z in 3D) at the node a
    // farthest from it along x; in 3D z at the node b whose z moves most in
    // a turn about the line from node 1 to node a.
    const auto x = [&](int32_t k, int32_t d) { return x0[std::size_t(s.ndim * (k - 1) + d)] - x0[std::size_t(d)]; };
    const auto best = [&](const auto &measure) {
        int32_t at = 2;
        for (int32_t k = 3; k <= s.nnel; ++k)
            if (measure(k) > measure(at)) at = k;
        return at;
    };
    const int32_t a = best([&](int32_t k) { return std::fabs(x(k, 1)); });
    const int32_t b = best([&](int32_t k) { return std::fabs(x(a, 1) * x(k, 2) - x(a, 2) * x(k, 1)); });
    std::vector<char> held(std::size_t(n) + 1, 0);
    for (int32_t d = 1; d <= s.ndim; ++d) held[std::size_t(d)] = 1;
    held[std::size_t(s.ndim * (a - 1) + 2)] = 1;
    if (s.ndim == 3) held[std::size_t(3 * (a - 1) + 3)] = held[std::size_t(3 * (b - 1) + 3)] = 1;
    std::vector<int32_t> free;
    for (int32_t i = 1; i <= n; ++i)
        if (held[std::size_t(i)] == 0) free.push_back(i);
    Vector load(std::size_t(n) + 1, 0.0);
    for (int32_t k = 2; k <= s.nnel; ++k) {
        const double x = x0[std::size_t(s.ndim * (k - 1) + 1)] - 2.0, y = x0[std::size_t(s.ndim * (k - 1) + 2)] - 0.5;
        load[std::size_t(s.ndim * (k - 1) + 1)] = 18.0 * x - 12.0 * y;
        load[std::size_t(s.ndim * (k - 1) + 2)] = 12.0 * x + 9.0 * y;
    }
    double pnorm = 0.0;
    for (int32_t i : free) pnorm += load[std::size_t(i)] * load[std::size_t(i)];
    pnorm = std::sqrt(pnorm);
    FArray<double> none(vpts.size());
    none.fill(0.0);
    Vector u(std::size_t(n) + 1, 0.0);
    std::vector<double> residuals;
    for (int32_t it = 1; it <= 30; ++it) {
        const Vector f = forces(78, u, none);
        const std::size_t m = free.size();
        std::vector<double> r(m);
        double rn = 0.0;
        for (std::size_t a = 0; a < m; ++a) {
            r[a] = load[std::size_t(free[a])] - f[std::size_t(free[a])];
            rn += r[a] * r[a];
        }
        residuals.push_back(std::sqrt(rn) / pnorm);
        if (residuals.back() < 1e-10) break;
        const std::vector<double> k = tangent(0);
        // The reduced system by Gaussian elimination with partial pivoting.
        std::vector<double> a(m * m);
        for (std::size_t q = 0; q < m; ++q)
            for (std::size_t p = 0; p < m; ++p) a[p + q * m] = k[std::size_t(free[p] - 1 + (free[q] - 1) * n)];
        for (std::size_t col = 0; col < m; ++col) {
            std::size_t piv = col;
            for (std::size_t p = col + 1; p < m; ++p)
                if (std::fabs(a[p + col * m]) > std::fabs(a[piv + col * m])) piv = p;
            for (std::size_t q = 0; q < m; ++q) std::swap(a[col + q * m], a[piv + q * m]);
            std::swap(r[col], r[piv]);
            for (std::size_t p = col + 1; p < m; ++p) {
                const double l = a[p + col * m] / a[col + col * m];
                for (std::size_t q = col; q < m; ++q) a[p + q * m] -= l * a[col + q * m];
                r[p] -= l * r[col];
            }
        }
        for (std::size_t col = m; col-- > 0;) {
            for (std::size_t q = col + 1; q < m; ++q) r[col] -= a[col + q * m] * r[q];
            r[col] /= a[col + col * m];
        }
        for (std::size_t p = 0; p < m; ++p) u[std::size_t(free[p])] += r[p];
    }
    ASSERT_LT(residuals.back(), 1e-10) << residuals.size() << " iterations";
    EXPECT_GT(residuals[1], 0.01); // a load well into the non-linear range
    for (std::size_t i = 0; i + 1 < residuals.size(); ++i) {
        if (residuals[i] < 0.01) {
            EXPECT_LE(residuals[i + 1], 10.0 * residuals[i] * residuals[i] + 1e-13) << i;
        }
    }
    gdkf.kf = 0;
}

const char *const kKind[] = {"", "PlaneStrain", "Axisymmetric", "PlaneStress"};

std::string case_name(const ::testing::TestParamInfo<Case> &info) {
    const Case &cs = info.param;
    return std::string(cs.shape.type) + kKind[cs.shape.inat] + "Kf" + std::to_string(cs.kf);
}

std::string shape_name(const ::testing::TestParamInfo<Shape> &info) {
    return std::string(info.param.type) + kKind[info.param.inat];
}

constexpr Shape kShapes[] = {{"MBQ4", 2, 4, 1}, {"MBQ8", 2, 8, 1}, {"MBQ8", 2, 8, 2}, {"MBQ8", 2, 8, 3},
                             {"MBT6", 2, 6, 1}, {"MTH8", 3, 8, 0}, {"MTH20", 3, 20, 0}};

INSTANTIATE_TEST_SUITE_P(Families, EachFormulation,
                         ::testing::Values(Case{kShapes[0], 1}, Case{kShapes[1], 1}, Case{kShapes[2], 1},
                                           Case{kShapes[3], 1}, Case{kShapes[4], 1}, Case{kShapes[5], 1},
                                           Case{kShapes[6], 1}, Case{kShapes[1], 3}, Case{kShapes[2], 3},
                                           Case{kShapes[6], 3}),
                         case_name);

INSTANTIATE_TEST_SUITE_P(Families, EachShape, ::testing::ValuesIn(kShapes), shape_name);

} // namespace
} // namespace voran
