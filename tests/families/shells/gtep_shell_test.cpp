// The large-rotation COQ4 director shell on single elements (a flat square
// of side 2 and a warped quadrilateral): nodal frames, directors and their
// derivatives against differences, the resultant law, zero strains under
// rigid motions, the undeformed tangent against the plane-stress membrane
// of family 1 and the closed-form drilling term, the tangent against
// central differences of the element vector, and the stops of family 5.
#include "families/shells/gtep_shell.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Vec = std::array<double, 3>;

constexpr double kE = 1e7, kNu = 0.3, kH = 0.1;
// kEm is E h / (1 - nu^2), about 1.0989e6 here, and scales the membrane resultants; kEb adds the
// factor h^2 / 12, which gives about 915.75 for bending. The two differ by a factor of 1200, so a
// tolerance tied to kEm is coarse for bending terms.
constexpr double kEm = kE * kH / (1 - kNu * kNu), kEb = kEm * kH * kH / 12;
constexpr double kGauss = 0.577350269189626;
// The points follow the corner order of the element: both coordinates negative, then positive xi,
// both positive, positive eta. strains and drilling rely on the same order.
constexpr double kXi[4] = {-kGauss, kGauss, kGauss, -kGauss}, kEta[4] = {-kGauss, -kGauss, kGauss, kGauss};

// Wraps a local array in the view the routines take. The view counts from 1 and owns nothing, so
// the array must outlive it; the non-const reference keeps temporaries and const arrays out.
template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

const std::array<Vec, 4> kSquare{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}};
// The corners do not lie in one plane, so the four corner normals differ and each node gets a
// frame of its own.
const std::array<Vec, 4> kWarped{{{0, 0, 0}, {2.1, 0.1, 0.2}, {1.9, 2.2, -0.1}, {-0.1, 1.8, 0.15}}};

double max_abs(const std::vector<double> &v) {
    // Starting from zero makes an empty vector give 0. The tests use the result as the scale of
    // their relative tolerances.
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// The frame of a director d by columns t1, t2, t3.
std::array<double, 9> frame_of(const Vec &d) {
    std::array<double, 9> t{};
    // ndbase reads the director from the third column, words 7 to 9, and fills the first two from
    // it, so this column has to be set before the call.
    for (int i = 0; i < 3; ++i) t[size_t(6 + i)] = d[size_t(i)];
    ndbase(lv(t));
    return t;
}

// v . d(a, b) by the closed form of the turned director.
double v_dot_d(const std::array<double, 9> &t, const Vec &v, double a, double b) {
    // Turning t3 by the vector a t1 + b t2 gives s b t1 - s a t2 + cos(phi) t3, with phi the
    // length of that vector. The ratio s tends to 1 at phi = 0, where the division must be
    // avoided.
    const double phi = std::sqrt(a * a + b * b), s = phi > 0 ? std::sin(phi) / phi : 1.0;
    double r = 0.0;
    for (int i = 0; i < 3; ++i)
        r += v[size_t(i)] * (s * b * t[size_t(i)] - s * a * t[size_t(3 + i)] + std::cos(phi) * t[size_t(6 + i)]);
    return r;
}

TEST(GtepShellFrames, NdbaseGivesTheFrameOfTheDirector) {
    // The two directors along the z axis have frames known exactly. For the downward one the
    // second column flips too, since (1,0,0) x (0,-1,0) = (0,0,-1) keeps the frame right-handed.
    const std::array<double, 9> up = frame_of({0, 0, 1}), down = frame_of({0, 0, -1});
    const std::array<double, 9> id{1, 0, 0, 0, 1, 0, 0, 0, 1}, flipped{1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(up[size_t(i)], id[size_t(i)]) << i;
        EXPECT_EQ(down[size_t(i)], flipped[size_t(i)]) << i;
    }
    // Any other unit director: an orthonormal right-handed frame.
    const double n = std::sqrt(0.09 + 0.49 + 0.25);
    const std::array<double, 9> t = frame_of({0.3 / n, -0.7 / n, -0.5 / n});
    const auto col = [&](int c, int i) { return t[size_t(3 * c + i)]; };
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double s = 0.0;
            for (int i = 0; i < 3; ++i) s += col(a, i) * col(b, i);
            EXPECT_NEAR(s, a == b ? 1.0 : 0.0, 1e-15) << a << b;
        }
    // The cyclic indices write component i of t1 x t2, which must equal t3; orthonormality alone
    // would also accept a left-handed frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(col(0, (i + 1) % 3) * col(1, (i + 2) % 3) - col(0, (i + 2) % 3) * col(1, (i + 1) % 3), col(2, i),
                    1e-15);
}

TEST(GtepShellFrames, DirectorAndItsDerivativesAreThoseOfTheTurnedDirector) {
    // The global frame, then a tilted one.
    const double n = std::sqrt(0.04 + 0.01 + 0.81);
    for (const Vec &dir : {Vec{0, 0, 1}, Vec{0.2 / n, -0.1 / n, 0.9 / n}}) {
        std::array<double, 9> t = frame_of(dir);
        const Vec v{0.3, -0.7, 0.5};
        // These angles give phi = 0.25, far above the small-angle limits. The second differences
        // use the larger step because they divide by its square, 1e-6, which magnifies rounding
        // far more than the single division by 2s.
        const double a = 0.2, b = -0.15, s = 1e-4, s2 = 1e-3;
        std::array<double, 3> d{};
        std::array<double, 6> dd{};
        // dd holds the derivative of the director by a in its first three words and by b in the
        // last three, as the two comparisons below read it.
        drctr(lv(d), lv(dd), lv(t), a, b);
        EXPECT_NEAR(v[0] * d[0] + v[1] * d[1] + v[2] * d[2], v_dot_d(t, v, a, b), 1e-15);
        const double fa = (v_dot_d(t, v, a + s, b) - v_dot_d(t, v, a - s, b)) / (2 * s);
        const double fb = (v_dot_d(t, v, a, b + s) - v_dot_d(t, v, a, b - s)) / (2 * s);
        EXPECT_NEAR(v[0] * dd[0] + v[1] * dd[1] + v[2] * dd[2], fa, 1e-6);
        EXPECT_NEAR(v[0] * dd[3] + v[1] * dd[4] + v[2] * dd[5], fb, 1e-6);
        // The rotation vector theta = a t1 + b t2 (plus any part along t3).
        Vec th{};
        // The part 0.7 along t3 does not enter v_dot_d, so agreement with the differences shows
        // that geobndg gives the same second derivatives whatever the rotation about the director.
        for (int i = 0; i < 3; ++i) th[size_t(i)] = a * t[size_t(i)] + b * t[size_t(3 + i)] + 0.7 * t[size_t(6 + i)];
        std::array<double, 4> h{};
        // h comes back as the 2 x 2 matrix of second derivatives of v . d: aa, the two equal mixed
        // terms, then bb. The cast only meets the view's pointer type; v is declared const, so
        // geobndg may read it but must not write to it.
        geobndg(lv(h), lv(t), FView<double>(const_cast<double *>(v.data()), 3), a, b, th[0], th[1], th[2]);
        const auto f = [&](double x, double y) { return v_dot_d(t, v, x, y); };
        const double haa = (f(a + s2, b) - 2 * f(a, b) + f(a - s2, b)) / (s2 * s2);
        const double hbb = (f(a, b + s2) - 2 * f(a, b) + f(a, b - s2)) / (s2 * s2);
        const double hab =
            (f(a + s2, b + s2) - f(a + s2, b - s2) - f(a - s2, b + s2) + f(a - s2, b - s2)) / (4 * s2 * s2);
        EXPECT_NEAR(h[0], haa, 1e-6);
        EXPECT_NEAR(h[1], hab, 1e-6);
        EXPECT_EQ(h[1], h[2]);
        EXPECT_NEAR(h[3], hbb, 1e-6);
        // Only the first of the two directions has exactly 1 as its third component. Its frame is
        // the identity, so the value can be pinned as a number, independent of the differences.
        if (dir[2] == 1.0) {
            EXPECT_NEAR(h[0], -0.6121511, 1e-7);
        }
    }
}

TEST(GtepShellFrames, SmallAnglesUseTheLimits) {
    std::array<double, 9> t = frame_of({0, 0, 1});
    // drctr below phi = 1e-6: s = 1, e = 1/3.
    const double a = 3e-7, b = -4e-7, c = std::cos(5e-7), e = 0.3333333333333333;
    std::array<double, 3> d{};
    std::array<double, 6> dd{};
    drctr(lv(d), lv(dd), lv(t), a, b);
    const std::array<double, 3> dw{b, -a, c};
    const std::array<double, 6> ddw{-e * a * b, e * a * a - 1, -a, 1 - e * b * b, e * a * b, -b};
    // The comparison is exact, so the expected expressions must keep their order of operations; an
    // equivalent rewriting could round differently and fail.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d[size_t(i)], dw[size_t(i)]) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dd[size_t(i)], ddw[size_t(i)]) << i;
    EXPECT_EQ(d[0], b); // the t1 component is s b with s = 1: b t1 - a t2
    // geobndg below phi = 1e-3: q = 1/15, s and w from their closed forms.
    const double pa = 3e-4, pb = 4e-4, phi = 5e-4, s = std::sin(phi) / phi, w = (std::cos(phi) - s) / (phi * phi),
                 q = 0.06666666666666667;
    Vec v{0.3, -0.7, 0.5};
    std::array<double, 4> h{};
    geobndg(lv(h), lv(t), FView<double>(v.data(), 3), pa, pb, pa, pb, 0.0);
    // With the identity frame, ee, f and bb are the parts of v along t1, t2 and t3. Here aa = 4e-4
    // * 0.3 + 3e-4 * 0.7 = 3.3e-4. The angle 5e-4 lies between the two limits, so only q is
    // replaced by its limit.
    const double ee = v[0], f = v[1], bb = v[2], aa = pb * ee - pa * f;
    EXPECT_NEAR(h[0], w * aa - pa * pa * w * bb - s * bb + pa * pa * q * aa - 2 * w * f * pa, 1e-15);
    EXPECT_NEAR(h[1], (pa * ee - f * pb) * w + pa * pb * q * aa - pa * pb * w * bb, 1e-15);
    EXPECT_NEAR(h[3], w * aa - pb * pb * w * bb - s * bb + pb * pb * q * aa + 2 * w * ee * pb, 1e-15);
    // Below 1e-6 also s = 1 and w = -1/3.
    geobndg(lv(h), lv(t), FView<double>(v.data(), 3), 0.0, 0.0, 0.0, 0.0, 0.0);
    // With no rotation the second derivative by either angle is minus the part of v along the
    // director, here -0.5, and the mixed term vanishes.
    EXPECT_EQ(h[0], -bb);
    EXPECT_EQ(h[1], 0.0);
    EXPECT_EQ(h[3], -bb);
}

TEST(GtepShellFrames, RotagloPutsTheFrameOrItsTransposeInTheRotationBlock) {
    std::array<double, 9> t{};
    // Nine different values make a matrix unlike its transpose, which a symmetric one would hide.
    // For row 5, column 4, mode 1 must give t(2) = 0.2 and mode 2 must give t(4) = 0.4.
    for (int i = 0; i < 9; ++i) t[size_t(i)] = 0.1 * (i + 1);
    std::array<double, 36> g{};
    for (int mode = 0; mode <= 3; ++mode) {
        // g is reused from mode to mode, so entries left over from mode 2 would show when mode 3
        // expects the identity again.
        rotaglo(lv(g), lv(t), mode);
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 6; ++c) {
                double want = r == c ? 1.0 : 0.0;
                if (r > 3 && c > 3 && (mode == 1 || mode == 2))
                    want = mode == 1 ? t[size_t(r - 4 + 3 * (c - 4))] : t[size_t(c - 4 + 3 * (r - 4))];
                EXPECT_EQ(g[size_t(r - 1 + 6 * (c - 1))], want) << mode << " " << r << " " << c;
            }
    }
}

TEST(GtepShellKinematics, Jac05OnTheFlatSquare) {
    std::array<double, 12> x{};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) x[size_t(3 * k + i)] = kSquare[size_t(k)][size_t(i)];
    std::array<double, 4> dnxi{}, dneta{}, d1{}, d2{}, jinv{};
    for (int p = 0; p < 4; ++p) {
        nq4(kXi[p], kEta[p], lv(dnxi), lv(dneta));
        double da = 0.0;
        jac05(4, lv(dnxi), lv(dneta), lv(x), lv(d1), lv(d2), lv(jinv), da);
        // The square of side 2 is the reference square only shifted, so the Jacobian is the
        // identity: unit area factor at each point, and derivatives in space equal to those in xi
        // and eta.
        EXPECT_NEAR(da, 1.0, 1e-15);
        EXPECT_NEAR(jinv[0], 1.0, 1e-15);
        EXPECT_NEAR(jinv[1], 0.0, 1e-15);
        EXPECT_NEAR(jinv[2], 0.0, 1e-15);
        EXPECT_NEAR(jinv[3], 1.0, 1e-15);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(d1[size_t(k)], dnxi[size_t(k)], 1e-15);
            EXPECT_NEAR(d2[size_t(k)], dneta[size_t(k)], 1e-15);
        }
    }
    // g1 = (1, 0, 0), g2 = (0, 1, 0): n = z, unit area element.
    std::array<double, 3> g1{1, 0, 0}, g2{0, 1, 0}, nn{};
    double len = 0.0;
    norl05(lv(g1), lv(g2), lv(nn), len);
    EXPECT_EQ(len, 1.0);
    EXPECT_EQ(nn[2], 1.0);
}

TEST(GtepShellLaw, ResultantsOfSingleStrains) {
    std::array<double, 8> eps{}, res{};
    std::array<double, 64> dm{};
    // The words match those the fixture writes to vprop: modulus, Poisson ratio and thickness in
    // words 2, 3 and 4.
    std::array<double, 8> prop{0, kE, kNu, kH, 0, 0, 0, 0};
    // Transverse shear is 5/6 of G h with G = E / (2 (1 + nu)), about 3.205e5. In-plane shear and
    // twist instead take (1 - nu) / 2 of kEm and kEb.
    const double es = (5.0 / 6.0) * kE * kH / (2 * (1 + kNu));
    const double sm = kEm * (1 - kNu) / 2, sb = kEb * (1 - kNu) / 2;
    struct Row {
        int strain;
        std::array<double, 8> want; // per unit strain
    };
    for (const Row &r : {Row{1, {kEm, kNu * kEm, 0, 0, 0, 0, 0, 0}}, Row{2, {kNu * kEm, kEm, 0, 0, 0, 0, 0, 0}},
                         Row{3, {0, 0, sm, 0, 0, 0, 0, 0}}, Row{4, {0, 0, 0, kEb, kNu * kEb, 0, 0, 0}},
                         Row{6, {0, 0, 0, 0, 0, sb, 0, 0}}, Row{7, {0, 0, 0, 0, 0, 0, es, 0}},
                         Row{8, {0, 0, 0, 0, 0, 0, 0, es}}}) {
        eps.fill(0.0);
        eps[size_t(r.strain - 1)] = 1e-3;
        // Strains and resultants share one order: three membrane, three bending, two transverse
        // shear. Since a single strain is nonzero, each call reads out one column of the law.
        stepthr05(lv(dm), lv(res), lv(eps), lv(prop));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(res[size_t(i)], 1e-3 * r.want[size_t(i)], 1e-13 * kEm) << r.strain << " " << i;
    }
}

// One COQ4 over the work arrays: initial coordinates, directors after asse
// word 4 values, node values.
class GtepShell : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    // The element needs 48 words in vdle: 24 node values, six per node, followed by six words per
    // node for the directors.
    GtepShell() : ElementWork(8, 48) {}
    // dir keeps the directors that element() wrote to vdle. strains() and drilling() take them
    // from here, so a test that changes vdle directly must not count on those two.
    std::array<Vec, 4> x0{}, dir{};

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 3;
        // With 1 the matrix is the full 24 x 24 one that tangent() copies out; the family 5 test
        // switches to 0 for the packed form.
        asse.nsym = 1;
        asse.ndle = 24;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(4) = kH;
    }
    // The element of corners x, each director the unit normal of the
    // mid-surface at its corner (or the one director given).
    void element(const std::array<Vec, 4> &x, const Vec *one = nullptr) {
        x0 = x;
        // Coordinates are interleaved by node: component i of node k is word 3k + i + 1, so y of
        // the third node is word 8.
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) vcore(3 * k + i + 1) = x[size_t(k)][size_t(i)];
        const double cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            Vec d{};
            if (one) {
                d = *one;
            } else {
                // The tangents g1 and g2 are sums of corner positions weighted by the shape
                // derivatives at that corner, and their cross product is the normal. Its length is
                // divided out, so coincident corners must come with a given director.
                std::array<double, 4> dx{}, dy{};
                nq4(cx[k], cy[k], lv(dx), lv(dy));
                Vec g1{}, g2{};
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 3; ++i) {
                        g1[size_t(i)] += dx[size_t(j)] * x[size_t(j)][size_t(i)];
                        g2[size_t(i)] += dy[size_t(j)] * x[size_t(j)][size_t(i)];
                    }
                d = {g1[1] * g2[2] - g1[2] * g2[1], g1[2] * g2[0] - g1[0] * g2[2], g1[0] * g2[1] - g1[1] * g2[0]};
                const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (double &c : d) c /= l;
            }
            dir[size_t(k)] = d;
            for (int i = 0; i < 6; ++i) vdle(24 + 6 * k + i + 1) = i < 3 ? d[size_t(i)] : 0.0;
        }
        // Only the first 24 words are cleared; the directors just stored behind them have to stay.
        for (int i = 1; i <= 24; ++i) vdle(i) = 0.0;
    }
    void values(const std::vector<double> &q) {
        for (int i = 1; i <= 24; ++i) vdle(i) = q[size_t(i - 1)];
    }
    void tangent(const std::vector<double> &q, std::vector<double> &ke, std::vector<double> &fe) {
        values(q);
        riggtep05(vke.view(), vfe.view(), vcore.view(), vdle.view(), vprop.view(), 4);
        // The results are copied because the next call reuses vke and vfe. Entry (i, j), counted
        // from 0, sits at i + 24 j.
        ke.assign(vke.data(), vke.data() + 576);
        fe.assign(vfe.data(), vfe.data() + 24);
    }
    // The 8 strains at each point (riggtep05's own steps) for the values q.
    std::vector<double> strains(const std::vector<double> &q) {
        // Rebuilds the frames and turned directors first, since the shear terms and the point
        // strains both read them. The result holds 32 numbers, with strain m of point p at 8p + m
        // counted from 0. element() must have run before.
        values(q);
        std::array<double, 36> t{};
        std::array<double, 12> d{};
        std::array<double, 24> dd{};
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < 3; ++i) t[size_t(9 * k + 6 + i)] = dir[size_t(k)][size_t(i)];
            FView<double> tk = lv(t).at(9 * k + 1);
            ndbase(tk);
            // a and b are the parts of the nodal rotation along t1 and t2. The part along t3 is
            // dropped here, which is why turning a node about its own director causes no strain.
            double a = 0, b = 0;
            for (int i = 1; i <= 3; ++i) {
                a += vdle(6 * k + 3 + i) * tk(i);
                b += vdle(6 * k + 3 + i) * tk(3 + i);
            }
            drctr(lv(d).at(3 * k + 1), lv(dd).at(6 * k + 1), tk, a, b);
        }
        double ga, gc, gd, gb;
        // The four shear values belong to the whole element, so they are found once before the
        // loop; steptwo05 then uses them at each point.
        ansgama(4, vcore.view(), vdle.view(), lv(t), lv(d), ga, gc, gd, gb);
        std::vector<double> out;
        for (int p = 0; p < 4; ++p) {
            std::array<double, 4> dnxi{}, dneta{}, d1{}, d2{}, jinv{};
            std::array<double, 3> x1{}, x2{}, y1{}, y2{};
            std::array<double, 8> eps{};
            double da;
            nq4(kXi[p], kEta[p], lv(dnxi), lv(dneta));
            jac05(4, lv(dnxi), lv(dneta), vcore.view(), lv(d1), lv(d2), lv(jinv), da);
            stepone05(4, lv(d1), lv(d2), vcore.view(), vdle.view(), lv(t), lv(d), lv(x1), lv(x2), lv(y1), lv(y2),
                      lv(eps));
            // steptwo05 works on the eps that stepone05 has just filled, adding the shear part
            // from the shared values, so the two calls cannot be swapped.
            steptwo05(kXi[p], kEta[p], lv(jinv), ga, gc, gd, gb, lv(eps));
            out.insert(out.end(), eps.begin(), eps.end());
        }
        return out;
    }
    // A deformed state: |u| <= 0.1, |theta| <= 0.3.
    static std::vector<double> deformed(uint32_t seed) {
        std::mt19937 gen(seed);
        // Each component is limited to the bound over sqrt(3), so the length of the vector of
        // three stays within it: 0.1 / sqrt(3) is about 0.0577 per displacement component.
        std::uniform_real_distribution<double> du(-0.1 / std::sqrt(3.0), 0.1 / std::sqrt(3.0)),
            dt(-0.3 / std::sqrt(3.0), 0.3 / std::sqrt(3.0));
        std::vector<double> q(24);
        for (int i = 0; i < 24; ++i) q[size_t(i)] = (i % 6) < 3 ? du(gen) : dt(gen);
        return q;
    }
    // The drilling part of the tangent: 1e-7 D(4,4) grad N_i . grad N_j
    // integrated, on t3_i t3_j^T.
    std::vector<double> drilling() {
        std::vector<double> k(576, 0.0);
        for (int p = 0; p < 4; ++p) {
            std::array<double, 4> dnxi{}, dneta{}, d1{}, d2{}, jinv{};
            double da;
            nq4(kXi[p], kEta[p], lv(dnxi), lv(dneta));
            jac05(4, lv(dnxi), lv(dneta), vcore.view(), lv(d1), lv(d2), lv(jinv), da);
            // The Gauss weights are 1, so da alone weights each point. The outer product of the
            // two directors fills the 3 x 3 block of rotation rows and columns, which begin at 6i
            // + 3 and 6j + 3.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            k[size_t(6 * i + 3 + r + 24 * (6 * j + 3 + c))] +=
                                da * 1e-7 * kEb * (d1[size_t(i)] * d1[size_t(j)] + d2[size_t(i)] * d2[size_t(j)]) *
                                dir[size_t(i)][size_t(r)] * dir[size_t(j)][size_t(c)];
        }
        return k;
    }
};

TEST_F(GtepShell, ZeroValuesGiveNoStrainsNoForcesAndASymmetricTangent) {
    for (const auto *shape : {&kSquare, &kWarped}) {
        element(*shape);
        const std::vector<double> zero(24, 0.0);
        const std::vector<double> eps = strains(zero);
        // The comparison is exact: initial and current geometry must cancel without any rounding,
        // even on the warped shape.
        for (size_t i = 0; i < eps.size(); ++i) EXPECT_EQ(eps[i], 0.0) << i;
        std::array<double, 9> t = frame_of(dir[1]);
        std::array<double, 3> d{};
        std::array<double, 6> dd{};
        drctr(lv(d), lv(dd), lv(t), 0.0, 0.0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(d[size_t(i)], dir[1][size_t(i)]);
        std::vector<double> ke, fe;
        tangent(zero, ke, fe);
        for (double f : fe) EXPECT_EQ(f, 0.0);
        const double scale = max_abs(ke);
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j) EXPECT_NEAR(ke[size_t(i + 24 * j)], ke[size_t(j + 24 * i)], 1e-12 * scale);
        // And at a deformed state.
        tangent(deformed(5), ke, fe);
        // The deformed state carries stresses, so the stress-dependent part of the tangent has to
        // be symmetric as well; the tolerance is a hundred times wider than at zero.
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j) EXPECT_NEAR(ke[size_t(i + 24 * j)], ke[size_t(j + 24 * i)], 1e-10 * scale);
    }
}

TEST_F(GtepShell, UndeformedFlatSquareHasThePlaneStressMembraneAndTheDrillingTerm) {
    const Vec z{0, 0, 1};
    // Giving z itself, not a computed normal, makes the nodal frames exactly the global axes. The
    // drilling stiffness then falls on the third rotation alone, as the exact zeros at the end
    // require.
    element(kSquare, &z);
    std::vector<double> ke, fe;
    tangent(std::vector<double>(24, 0.0), ke, fe);
    const double scale = max_abs(ke);
    // Family 1, MBQ4 in plane stress of thickness h over the same square.
    codl.ndim = 2;
    // A second set of work arrays keeps the membrane element apart from the shell, whose matrix is
    // already copied into ke. The space dimension is lowered to 2 only after that shell call.
    testing::ElementWork mb(4, 8);
    mb.kprop.fill(0);
    mb.kprop(1) = 1;
    mb.kprop(2) = 3;
    mb.vprop.fill(0.0);
    mb.vprop(2) = kE;
    mb.vprop(3) = kNu;
    // The thickness follows the group's ncm property words here, while the shell calls above read
    // it from word 4.
    mb.vprop(elem.ncm + 1) = kH;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i) mb.vcore(2 * k + i + 1) = kSquare[size_t(k)][size_t(i)];
    for (int k = 1; k <= 4; ++k) mb.nodes(k) = k;
    nolint.icod = 1;
    ElementCall c = mb.element_call(1, 4, 8, "MBQ4");
    c.icod = 1;
    libele(c);
    c.icod = 2;
    // exit_status_of gives -1 when the routine returns and 1 in the tests that expect a stop.
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    // Component order there: all x, then all y.
    for (int i = 0; i < 4; ++i)
        for (int a = 0; a < 2; ++a)
            for (int j = 0; j < 4; ++j)
                for (int b = 0; b < 2; ++b)
                    EXPECT_NEAR(ke[size_t(6 * i + a + 24 * (6 * j + b))],
                                mb.vke(1 + a * 4 + i + 8 * int64_t(b * 4 + j)), 1e-10 * scale)
                        << i << a << j << b;
    // The drilling rows: 1e-7 D(4,4) times the integrated grad N_i . grad N_j,
    // 2/3 on the diagonal, -1/6 between neighbours, -1/3 across.
    const double lap[4][4] = {{4, -1, -2, -1}, {-1, 4, -1, -2}, {-2, -1, 4, -1}, {-1, -2, -1, 4}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The diagonal entries are only about 1e-7 * 915.75 * 2/3 = 6.1e-5, so the tolerance
            // follows their own size; one relative to the membrane stiffness would let almost any
            // value pass.
            EXPECT_NEAR(ke[size_t(6 * i + 5 + 24 * (6 * j + 5))], 1e-7 * kEb * lap[i][j] / 6, 1e-10 * 1e-7 * kEb);
            for (int r = 0; r < 5; ++r) {
                EXPECT_EQ(ke[size_t(6 * i + r + 24 * (6 * j + 5))], 0.0);
                EXPECT_EQ(ke[size_t(6 * i + 5 + 24 * (6 * j + r))], 0.0);
            }
        }
}

TEST_F(GtepShell, RigidMotionsGiveNoStrainsAndNoForces) {
    const Vec z{0, 0, 1};
    element(kSquare, &z);
    std::vector<double> ke, fe;
    // A translation.
    std::vector<double> q(24, 0.0);
    // All four nodes get the same displacement (0.37, 0.16, -0.05).
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) q[size_t(6 * k + i)] = 0.37 - 0.21 * i;
    for (double e : strains(q)) EXPECT_NEAR(e, 0.0, 1e-14);
    tangent(q, ke, fe);
    for (double f : fe) EXPECT_NEAR(f, 0.0, 1e-9);
    // 60 degrees about the in-plane axis (0.6, 0.8, 0): x = R X, theta the
    // axis times the angle, so that d = R D.
    const double ang = M_PI / 3, n[3] = {0.6, 0.8, 0.0}, c = std::cos(ang), s = std::sin(ang);
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Rodrigues' formula: cos I + (1 - cos) n n^T + sin times the cross-product matrix of
            // n. For row 0, column 1 this term is -n[2], and for row 0, column 2 it is n[1].
            const double cross = (i == j) ? 0.0 : ((j == (i + 1) % 3) ? -n[(i + 2) % 3] : n[(i + 1) % 3]);
            r[i][j] = (i == j ? c : 0.0) + (1 - c) * n[i] * n[j] + s * cross;
        }
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            double v = 0.0;
            for (int j = 0; j < 3; ++j) v += r[i][j] * kSquare[size_t(k)][size_t(j)];
            q[size_t(6 * k + i)] = v - kSquare[size_t(k)][size_t(i)];
            q[size_t(6 * k + 3 + i)] = ang * n[i];
        }
    for (double e : strains(q)) EXPECT_NEAR(e, 0.0, 1e-9);
    tangent(q, ke, fe);
    // The sines and cosines leave rounding in the strains, which the membrane stiffness
    // multiplies, so this bound is about 1.1e-3 where the translation allows only 1e-9.
    for (double f : fe) EXPECT_NEAR(f, 0.0, 1e-9 * kEm);
}

TEST_F(GtepShell, RotationAlongTheDirectorMeetsOnlyTheDrillingStiffness) {
    element(kWarped);
    // Every node turned by 0.4 about its own director: nothing strains.
    std::vector<double> q(24, 0.0);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) q[size_t(6 * k + 3 + i)] = 0.4 * dir[size_t(k)][size_t(i)];
    for (double e : strains(q)) EXPECT_NEAR(e, 0.0, 1e-15);
    std::vector<double> ke, fe;
    tangent(q, ke, fe);
    // The drilling stiffness enters the tangent but has no counterpart in the element vector, so
    // even this rotation gives no force.
    for (double f : fe) EXPECT_NEAR(f, 0.0, 1e-9);
    // The tangent on such a rotation of one node is the drilling column.
    tangent(std::vector<double>(24, 0.0), ke, fe);
    const std::vector<double> kd = drilling();
    const double scale = max_abs(ke);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 24; ++i) {
            double got = 0.0, want = 0.0;
            for (int c = 0; c < 3; ++c) {
                // Combining the three rotation columns of node j with its director gives the
                // response to a unit turn about it. The director itself does not move, so bending
                // and shear add nothing and only the drilling matrix is left.
                got += ke[size_t(i + 24 * (6 * j + 3 + c))] * dir[size_t(j)][size_t(c)];
                want += kd[size_t(i + 24 * (6 * j + 3 + c))] * dir[size_t(j)][size_t(c)];
            }
            EXPECT_NEAR(got, want, 1e-12 * scale) << i << " " << j;
        }
}

TEST_F(GtepShell, TangentIsMinusTheDerivativeOfTheElementVector) {
    element(kWarped);
    const std::vector<double> q = deformed(7);
    std::vector<double> ke, fe, kp, fp, km, fm;
    tangent(q, ke, fe);
    const std::vector<double> kd = drilling();
    // The drilling part is taken out because the element vector contains no matching force; the
    // differences below could not reproduce it.
    for (size_t i = 0; i < ke.size(); ++i) ke[i] -= kd[i];
    const double scale = max_abs(ke), h = 1e-5;
    // Makes sure the state is well stressed, so that the stress-dependent terms of the tangent are
    // really put to the test.
    ASSERT_GT(max_abs(fe), 1e3);
    for (int j = 0; j < 24; ++j) {
        std::vector<double> up = q, um = q;
        up[size_t(j)] += h;
        um[size_t(j)] -= h;
        tangent(up, kp, fp);
        tangent(um, km, fm);
        // The element vector has the sign of minus the internal forces, hence the minus before the
        // difference. Each j checks one whole column, and the matrices kp and km are not used.
        for (int i = 0; i < 24; ++i)
            EXPECT_NEAR(ke[size_t(i + 24 * j)], -(fp[size_t(i)] - fm[size_t(i)]) / (2 * h), 1e-5 * scale)
                << "row " << i << " column " << j;
    }
}

// Through the element routine of family 5: the packed matrix, the stops.
TEST_F(GtepShell, FamilyFiveTakesTheNodalThicknessPacksTheTangentAndStopsOnOtherShapes) {
    element(kWarped);
    const std::vector<double> q = deformed(9);
    std::vector<double> ke, fe;
    // The reference is taken with thickness kH and full storage, before the settings below change
    // what the family routine reads.
    tangent(q, ke, fe);
    asse.nsym = 0;
    // A group read by ELEM: its nodal thicknesses after its NCM words (here
    // five) give the thickness, their mean; word 4 is not a thickness.
    elem.ncm = 5;
    vprop(4) = 7.0;
    const double nodal[4] = {0.8 * kH, 1.2 * kH, 0.9 * kH, 1.1 * kH};
    // The four values fill words 6 to 9, right after the five group words. Their mean is (0.8 +
    // 1.2 + 0.9 + 1.1) / 4 = 1 times kH, so the reference still applies, whereas the 7.0 in word 4
    // would give a very different matrix.
    for (int k = 0; k < 4; ++k) vprop(6 + k) = nodal[k];
    ElementCall c = element_call(3, 4, 24, "COQ4");
    c.icod = 246;
    values(q);
    ASSERT_EQ(exit_status_of([&] { elem05(c); }), -1) << screen();
    // p walks the upper triangle column by column: entry (i, j), counted from 0, is word j (j + 1)
    // / 2 + i + 1, so (1, 2) is word 5, and 300 words are checked in all.
    int64_t p = 1;
    for (int j = 0; j < 24; ++j)
        for (int i = 0; i <= j; ++i, ++p)
            EXPECT_NEAR(vke(p), ke[size_t(i + 24 * j)], 1e-12 * (1.0 + std::fabs(ke[size_t(i + 24 * j)]))) << i << " " << j;
    for (int i = 0; i < 24; ++i) EXPECT_NEAR(vfe(i + 1), fe[size_t(i)], 1e-12 * (1.0 + std::fabs(fe[size_t(i)])));

    // Coincident nodes: no mid-surface normal, message 700.
    element({{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}}, &kSquare[0]);
    // The director passed to element() was the zero vector, only to bypass the division by a zero
    // normal. Unit z directors are written here, so that the coincident corners are what causes
    // the stop.
    for (int k = 0; k < 4; ++k) vdle(24 + 6 * k + 3) = 1.0;
    // The message takes its element number from assmie, not from the 3 given to element_call.
    assmie.element = 17;
    c.icod = 546;
    EXPECT_EQ(exit_status_of([&] { elem05(c); }), 1);
    EXPECT_EQ(status_file(), "  700\n");
    EXPECT_NE(screen().find(" >>>>>>>>>>>>>>>>>>>>DET DANS NORL05 EST NUL"), std::string::npos) << screen();
    EXPECT_NE(screen().find("See element number 17"), std::string::npos) << screen();
}

TEST_F(GtepShell, OtherShellsOfFamilyFiveStopNamingTheirType) {
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) vcore(3 * k + i + 1) = kSquare[size_t(k)][size_t(i)];
    ElementCall c = element_call(5, 3, 18, "COT3");
    c.icod = 246;
    EXPECT_EQ(exit_status_of([&] { elem05(c); }), 1);
    EXPECT_EQ(status_file(), " 1001\n");
    // Here the number is the first argument of element_call, and the text must also carry the type
    // name passed with it.
    EXPECT_NE(screen().find("element 5 (COT3): module GTEP computes COQ4 shells only"), std::string::npos)
        << screen();
}

} // namespace
} // namespace voran
