// Point terms of family 47: the parameter positions read by the selectors of
// model 1, the phase-change factor of models 6 and 76 by hand, the tangent
// terms of models 77 to 79 against central differences in the pressures on
// a 4 x 4 square (twice the reference size, so that a gradient taken without
// the Jacobian would be off by two), the upstream node of model 77 and the
// Darcy velocity of linear and hydrostatic pressure fields.
#include "families/porous/family47.hpp"

#include "families/porous/thermo_poro.hpp"
#include "fe/elasticity.hpp"
#include "fe/shapes/integration.hpp"
#include "laws/porous/multiphase.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

// Each check builds four inputs: a parameter vector, a short control vector, a Quad carrying the
// shape functions at its points, and nodal unknowns sampled from functions of (x, y). These go to
// a selector of the family. Its output is compared with numbers worked out by hand, with the law
// called directly at the interpolated values, or with differences of that law. The integer that
// comes back with an output is its stride: 0 means one value or block for the element, otherwise
// it is the number of values per point. Tangent terms also read a second nodal vector stored right
// behind the first. Some routines take settings from global records, so these must be set before
// the call.
constexpr double kT0 = 293.0;
// The shape name is padded with blanks to eight characters, like the other type strings handed to
// the routines.
const char *const kType = "ABQ4    ";

// Parameter positions count from 1 while the list counts from 0, so v[0] lands at position 1. The
// list must not be longer than size, because the loop runs over the whole list without a check.
FArray<double> props(const std::vector<double> &v, int64_t size = 60) {
    FArray<double> a(size);
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i + 1)) = v[i];
    return a;
}

// Models 77 to 79 (liquid 1000 kg/m3, gas 1.2 kg/m3 at 1e5 Pa), then the
// curve from position 23: Sl1 (77); Sr, Pb, lambda, Sl1 (78); Pr, n, A, B,
// Sl1 (79).
FArray<double> liquid_gas(int32_t imod, double compressibility = 5e-10) {
    // These 22 values are common to the three models, so the appended curve starts at position 23.
    // E = 2.6 sits at 2 and nu = 0.3 at 3. Adding or dropping a value here would shift the curve
    // and each position after the change.
    std::vector<double> v = {2000, 2.6, 0.3, 1000, 1e5, compressibility, 1.2, 1e5, 0.3, 2e-18, 1e-18, 5e-19, 1e-3,
                             1.8e-5, kT0, 2e6, 4180, 1000, 2.0, 1.5, 0.0, 2e-4};
    const std::vector<double> curve = imod == 77   ? std::vector<double>{0.95}
                                      : imod == 78 ? std::vector<double>{0.1, 1e4, 2.0, 0.95}
                                                   : std::vector<double>{1e4, 1.8, 0.5, 2.0, 0.95};
    // For model 78 this puts 0.1, 1e4, 2.0 and 0.95 at positions 23 to 26.
    v.insert(v.end(), curve.begin(), curve.end());
    return props(v);
}

// Models 6 and 76: liquid, vapour and air.
FArray<double> three_fluid(double ce0 = 1e4, double latent = 2.45e6, double mu = 1e-3) {
    // The list has exactly 34 entries, so mu ends up at position 34, ce0 at 19 and latent at 33.
    // The coefficients 0.7 at 23 and 0.1, 0.2, 0.3 at 24 to 26 are the a0 and 3am_k that the tests
    // below expect back.
    return props({2000, 2.6, 0.3, 1000, 0.6, 1.2, 0.2, 0.1, 0.03, 1e-18, 1e-18, 0.0, 2e-18, 2e-18, 0.0, 1e-5, 1e-5,
                  0.0, ce0, 2.0, 2.0, 0.5, 0.7, 0.1, 0.2, 0.3, 1e5, 2300, 1e5, kT0, 1900, 1000, latent, mu});
}

// The arguments come in another order than the stored words: inat is the last argument but goes to
// position 2, and the phase count to position 3. The default of 1 is plane strain; 2 is
// axisymmetric and 3 plane stress.
FArray<int32_t> kprop(int32_t imod, int32_t nph, int32_t inat = 1) {
    FArray<int32_t> k(3);
    k(1) = imod;
    k(2) = inat;
    k(3) = nph;
    return k;
}

// A 2 x 2 rule on a quadrilateral of type ABQ4.
struct Quad {
    FArray<int32_t> kn = FArray<int32_t>(9);
    FArray<double> x, w = FArray<double>(12), xi = FArray<double>(12), eta = FArray<double>(12);
    // Sized for 4 points by 4 nodes: 16 shape values, and 32 derivatives with two per node and
    // point.
    FArray<double> n = FArray<double>(16), dn = FArray<double>(32), a = FArray<double>(40), b = FArray<double>(10),
                   c = FArray<double>(32);
    int32_t npi = 0;
    explicit Quad(std::vector<double> coords) : x(props(coords, 8)) {
        // A global setting that has to be in place before the integration routines run. Building a
        // Quad therefore changes shared state, and the tests that call mapr47 without a Quad set
        // it themselves.
        nolint.icod = 1;
        // This call must come first: it delivers npi and the point coordinates xi and eta, from
        // which int45 then computes the shape functions n and their derivatives dn.
        cpint1(kn.view(), npi, w.view(), xi.view(), eta.view(), 1, kType);
        int45(kn.view(), w.view(), n.view(), dn.view(), a.view(), b.view(), c.view(), xi.view(), eta.view(), 4, npi,
              kType);
    }
    // Value of a nodal field at point g.
    double at(const std::function<double(double, double)> &f, int32_t g) {
        double s = 0.0;
        // Shape values are stored point by point, four nodes each, so point 2 reads n(5) to n(8).
        // The field is sampled at the nodes and interpolated, which is exact for a linear field on
        // this element. The loop index a hides the member array a.
        for (int32_t a = 1; a <= 4; ++a) s += n((g - 1) * 4 + a) * f(x(2 * a - 1), x(2 * a));
        return s;
    }
};

// The sides are 4 long against 2 for the reference square, so physical gradients are half the
// reference ones and a missing Jacobian shows up.
Quad square() { return Quad({0, 0, 4, 0, 4, 4, 0, 4}); }

// Nodal unknowns u_x, u_y, p_1 .. p_nph, T of the fields given as functions
// of (x, y); two vectors one after the other when u2 is given.
using Field = std::function<double(double, double)>;
FArray<double> unknowns(Quad &q, int32_t nph, const std::vector<Field> &f) {
    // One node has two displacements, nph pressures and a temperature. With two phases that is 5,
    // so p_k is unknown 2 + k and T is unknown 5.
    const int32_t ld = nph + 3;
    FArray<double> u(2 * 4 * ld + 8);
    // Room for both vectors is reserved even when only the first one is filled, so set_second can
    // write later without resizing. Two phases give 2 * 4 * 5 + 8 = 48 entries.
    for (int32_t a = 1; a <= 4; ++a)
        for (int32_t d = 1; d <= ld; ++d) u((a - 1) * ld + d) = f[static_cast<std::size_t>(d - 1)](q.x(2 * a - 1), q.x(2 * a));
    // Only the first vector has been written here; f must hold ld functions, in the order of the
    // unknowns.
    return u;
}
// Writes behind the first vector, from position 4 ld + 1: 21 for two phases, 25 for three. The
// phase count must be the one u was built with, otherwise the values land in the wrong unknowns.
void set_second(FArray<double> &u, Quad &q, int32_t nph, const std::vector<Field> &f) {
    const int32_t ld = nph + 3;
    for (int32_t a = 1; a <= 4; ++a)
        for (int32_t d = 1; d <= ld; ++d)
            u(4 * ld + (a - 1) * ld + d) = f[static_cast<std::size_t>(d - 1)](q.x(2 * a - 1), q.x(2 * a));
}
Field constant(double c) {
    // The value is captured by copy, because the returned function outlives this call.
    return [c](double, double) { return c; };
}

// The base class supplies the captured error text that the tests of unknown models search.
class Family47Terms : public voran::testing::Sandbox {};

// ---- Selectors of model 1 -------------------------------------------------

// vprop(k) = k: every output is the position it was read from.
TEST_F(Family47Terms, ModelOneReadsItsPositions) {
    FArray<double> v(100);
    for (int32_t k = 1; k <= 100; ++k) v(k) = k;
    FArray<int32_t> kp = kprop(1, 2);
    Quad q = square();
    // Model 1 takes its terms straight from the parameters, so these pressures do not show up in
    // the expected numbers.
    FArray<double> u = unknowns(q, 2, {constant(0), constant(0), constant(1), constant(2), constant(kT0)});
    FArray<double> out(40);
    int32_t s = -1;
    FView<double> none;
    caln47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 2, 4, 4);
    EXPECT_EQ(out(1), 10.0);
    // s started at -1, so the 0 proves that the selector set the stride itself: one value serves
    // the whole element.
    EXPECT_EQ(s, 0);
    caln47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 2, 2, 4, 4);
    EXPECT_EQ(out(1), 9.0);
    // n = 2: heat at 22, conductivity 23 to 25, a0 at 26, 3am_k at 26 + k,
    // b_k at 19 + k, the pair (1, 2) from 3 + 4 + 3 + 3 * 2 = 16.
    calv47(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
    EXPECT_EQ(out(1), 22.0);
    EXPECT_EQ(s, 0);
    s = -1;
    calt47(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
    // The 2 x 2 block comes back as (1,1), (2,1), (1,2), (2,2), while the parameters hold xx, yy,
    // xy. Positions 23, 24, 25 therefore appear as 23, 25, 25, 24.
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({23, 25, 25, 24}));
    EXPECT_EQ(s, 0);
    s = -1;
    calp47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 2, 4, 4);
    EXPECT_EQ(out(1), 28.0);
    EXPECT_EQ(s, 0);
    s = -1;
    calb47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 4, 4);
    // The components are xx, yy, xy, zz: the coupling is isotropic, so the shear slot is 0 and b_1
    // from position 20 fills the other three.
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({20, 20, 0, 20}));
    EXPECT_EQ(s, 0);
    s = -1;
    cala47(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({26, 26, 0, 26}));
    EXPECT_EQ(s, 0);
    s = -1;
    calk47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), none, kp.view(), s, 2, 1, 4, 4);
    // The pair (1, 2) has its xx, yy and xy values at 17, 18 and 19, just after the offset 16, in
    // the same block order as the conductivity.
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({17, 19, 19, 18}));
    EXPECT_EQ(s, 0);

    // Under plane stress (E 1000, nu 0.25: lambda + 2 mu = 1200, 2 mu = 800)
    // the out-of-plane strain is condensed out: b_k and a0 are scaled by 2/3
    // with no zz term, N_kl gains b_k b_l/1200, the heat a0^2/1200 and 3am_k
    // loses a0 b_k/1200.  Plane strain reads the positions as they are.
    {
        // Positions 2 and 3 are E and nu, which the vprop(k) = k pattern would leave at 2 and 3.
        // Condensing needs a usable elastic law, hence the temporary values; the terms read above
        // sit at other positions and keep their numbers.
        v(2) = 1000.0;
        v(3) = 0.25;
        FArray<int32_t> ps = kprop(1, 2, 3);
        caln47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), ps.view(), s, 1, 2, 4, 4);
        // With b_1 = 20 and b_2 = 21 this is 10 + 420/1200 = 10.35.
        EXPECT_DOUBLE_EQ(out(1), 10.0 + 20.0 * 21.0 / 1200);
        caln47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), ps.view(), s, 2, 2, 4, 4);
        EXPECT_DOUBLE_EQ(out(1), 9.0 + 21.0 * 21.0 / 1200);
        calv47(out.view(), v.view(), ps.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
        // The square of a0 = 26 gives 22 + 676/1200, about 22.563.
        EXPECT_DOUBLE_EQ(out(1), 22.0 + 26.0 * 26.0 / 1200);
        calp47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), ps.view(), s, 2, 4, 4);
        // The coupling loses where the storage gains: 28 - 546/1200 = 27.545 for phase 2.
        EXPECT_DOUBLE_EQ(out(1), 28.0 - 26.0 * 21.0 / 1200);
        calb47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), ps.view(), s, 1, 4, 4);
        const double b[4] = {40.0 / 3, 40.0 / 3, 0, 0}, a[4] = {52.0 / 3, 52.0 / 3, 0, 0};
        for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(out(k), b[k - 1], 1e-12) << "b " << k;
        cala47(out.view(), v.view(), ps.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
        for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(out(k), a[k - 1], 1e-12) << "a " << k;
        // Asking again with the plane strain control vector, on the same E and nu, shows that the
        // scaling depends on INAT alone and not on the changed parameters.
        calb47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 4, 4);
        EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({20, 20, 0, 20}));
        // Puts back the pattern in which each position holds its own number, for the calls that
        // follow.
        v(2) = 2.0;
        v(3) = 3.0;
        s = -1;
    }

    // The derivative terms of model 1 vanish, one value for the element.
    for (int32_t k = 1; k <= 8; ++k) out(k) = 7.0;
    // Checks the first count outputs, then refills out with 7 and s with -1. Each selector thus
    // has to write its zeros and its stride itself and cannot pass on what the previous call left.
    auto check_zero = [&](int32_t count, const std::string &name) {
        EXPECT_EQ(s, 0) << name;
        for (int32_t k = 1; k <= count; ++k) EXPECT_EQ(out(k), 0.0) << name << " " << k;
        for (int32_t k = 1; k <= 8; ++k) out(k) = 7.0;
        s = -1;
    };
    // The 20 is the offset of the second nodal vector, 4 nodes times 5 unknowns.
    clnt47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 2, 4, 20, 4);
    check_zero(1, "clnt47");
    clnd47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 4, 20, 4);
    check_zero(4, "clnd47");
    clkt47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), none, kp.view(), s, 1, 2, 4, 20,
           4);
    check_zero(2, "clkt47");
    clbt47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 4, 4);
    check_zero(4, "clbt47");
    clbe47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 2, 4, 4);
    check_zero(1, "clbe47");
}

TEST_F(Family47Terms, UnknownModelStopsOrGivesZeros) {
    FArray<double> v(100), out(16);
    // Number 5 is a model that these selectors do not handle. The heat and conductivity selectors
    // stop the program for it, while the two coupling and mobility selectors below return zeros
    // with stride 0.
    FArray<int32_t> kp = kprop(5, 2);
    Quad q = square();
    FArray<double> u = unknowns(q, 2, {constant(0), constant(0), constant(1), constant(2), constant(kT0)});
    int32_t s = -1;
    // The stop ends the run with a status, so the call is wrapped to read that status, which must
    // be 1, and the test can go on.
    EXPECT_EQ(voran::testing::exit_status_of([&] {
                  calv47(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
              }),
              1);
    EXPECT_NE(errors().find("STOP MODELE INCONNU (CALV47)"), std::string::npos) << errors();
    EXPECT_EQ(voran::testing::exit_status_of([&] {
                  calt47(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
              }),
              1);
    EXPECT_NE(errors().find("STOP MODELE INCONNU (CALT47)"), std::string::npos) << errors();
    // Filled with 3 first, so that the zeros checked below must have been written by the call.
    for (int32_t k = 1; k <= 4; ++k) out(k) = 3.0;
    cala47(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
    EXPECT_EQ(s, 0);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(out(k), 0.0);
    for (int32_t k = 1; k <= 4; ++k) out(k) = 3.0;
    calk47(out.view(), FView<double>(), v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), FView<double>(),
           kp.view(), s, 1, 1, 4, 4);
    EXPECT_EQ(s, 0);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(out(k), 0.0);
}


// ---- Plane stress of the point-wise models ---------------------------------

// E 2.6, nu 0.3: lambda + 2 mu = 3.5, 2 mu = 2.  Under plane stress (INAT
// 3) each point's b_k (the saturation at its pressures) and a0 condense
// eps_zz out: b_k and a0 times 2/3.5 with no zz term, N_ij + b_i b_j/3.5,
// C + a0^2/3.5, 3am_k - a0 b_k/3.5; the tangent's strain and pressure
// terms of the Biot coupling times 2/3.5, and the pair's storage tangent
// gains (b_i B_k + G_i b_k + G_i B_k)/3.5 (B_k the pressure term of the
// stress, G_i the strain term of the storage).  Model 78 (a0 from its
// capillary integral) on a pressure field varying over the square, and
// model 6 (S = PORL/(PORL + PORG) = 2/3, a0 = 0.7).
TEST_F(Family47Terms, PlaneStressCondensesEachPoint) {
    Quad q = square();
    // zz is the out-of-plane stiffness lambda + 2 mu = 1.5 + 2, and r = 2/3.5, about 0.571, is the
    // factor that condensing leaves on the in-plane terms.
    const double zz = 3.5, r = 2.0 / 3.5;
    struct Case {
        int32_t imod, nph;
        FArray<double> v;
        FArray<double> u;
    };
    // The pressures vary from point to point, so the saturation of model 78 does too, and a value
    // taken at the wrong point would fail.
    FArray<double> u78 = unknowns(q, 2, {[](double x, double) { return 1e-4 * x; }, constant(0),
                                         [](double x, double y) { return 1e5 + 500 * x + 300 * y; },
                                         [](double x, double y) { return 1.2e5 + 800 * x + 100 * y; },
                                         constant(kT0 + 3)});
    // The second vector holds uniform pressures of 70 and -40 and no displacement, which is enough
    // to make the storage tangent terms non-zero.
    set_second(u78, q, 2, {constant(0), constant(0), constant(70), constant(-40), constant(0)});
    FArray<double> u6 = unknowns(q, 3, {constant(0), constant(0), constant(2e5), constant(3000), constant(1e5),
                                        constant(300)});
    set_second(u6, q, 3, {constant(0), constant(0), constant(70), constant(-40), constant(20), constant(0)});
    // Model 6 runs with Mu = 0, so no phase change term is mixed in and the differences below come
    // from plane stress alone.
    Case cases[] = {{78, 2, liquid_gas(78), u78}, {6, 3, three_fluid(1e4, 2.45e6, 0.0), u6}};
    FView<double> none;
    for (Case &t : cases) {
        SCOPED_TRACE(t.imod);
        FArray<int32_t> strain = kprop(t.imod, t.nph), plane = kprop(t.imod, t.nph, 3);
        FArray<double> a(64), c(64);
        // Strides of the plane stress and the plane strain runs. They can differ, because
        // condensing may turn one value for the element into one per point.
        int32_t sa = -1, sc = -1;
        // Each point's b and a0.
        std::vector<std::vector<double>> b(5, std::vector<double>(3, 0.0));
        std::vector<double> a0(5, 0.0);
        for (int32_t g = 1; g <= 4; ++g) {
            FArray<double> pg(3), bg(3);
            // Point pressures come from the nodal unknowns themselves. The inner function finds
            // the node by comparing coordinates exactly, which works because Quad::at passes the
            // very values stored in q.x.
            for (int32_t k = 1; k <= t.nph; ++k) pg(k) = q.at([&](double x, double y) {
                for (int32_t n = 1; n <= 4; ++n)
                    if (q.x(2 * n - 1) == x && q.x(2 * n) == y) return t.u((n - 1) * (t.nph + 3) + 2 + k);
                return 0.0;
            }, g);
            // The temperature is uniform in both cases, so node 1's value holds at each point.
            const double tg = t.u(t.nph + 3);
            // The laws are called directly, with an empty strain, to get the uncondensed b_k and
            // a0 of the point. Everything expected further down is built from these.
            cobins(t.imod, t.v.view(), Tensor(), pg.view(), tg, bg.view(), 2, t.nph);
            chldns(t.imod, t.v.view(), Tensor(), pg.view(), tg, a0[size_t(g)], 2, t.nph);
            for (int32_t k = 1; k <= t.nph; ++k) b[size_t(g)][size_t(k - 1)] = bg(k);
        }
        // Guards the test: with a0 = 0 the corrections of the heat and of 3am_k would vanish and
        // prove nothing.
        EXPECT_NE(a0[1], 0.0);
        if (t.imod == 78) {
            // The saturation of model 78 must really differ between points 1 and 3, otherwise the
            // check of values per point would be empty.
            EXPECT_NE(b[1][0], b[3][0]);
        }
        // Checks one point's four components: xx and yy hold the scaled value, xy and zz are
        // exactly 0. The tiny 1e-300 keeps the tolerance positive when the value itself is 0.
        const auto vec = [&](FArray<double> &o, int32_t g, double value) {
            const int64_t base = static_cast<int64_t>(g - 1) * 4;
            EXPECT_NEAR(o(base + 1), value * r, 1e-12 * std::abs(value) + 1e-300) << g;
            EXPECT_NEAR(o(base + 2), value * r, 1e-12 * std::abs(value) + 1e-300) << g;
            EXPECT_EQ(o(base + 3), 0.0) << g;
            EXPECT_EQ(o(base + 4), 0.0) << g;
        };
        for (int32_t k = 1; k <= t.nph; ++k) {
            calb47(a.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), plane.view(), sa, k, 4,
                   4);
            // Four components for each point, for model 6 as well, although its b_k is the same
            // everywhere.
            EXPECT_EQ(sa, 4);
            for (int32_t g = 1; g <= 4; ++g) vec(a, g, b[size_t(g)][size_t(k - 1)]);
            calp47(a.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), plane.view(), sa, k, 4,
                   4);
            calp47(c.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), strain.view(), sc, k,
                   4, 4);
            EXPECT_EQ(sa, 1);
            // The plane strain result may be a single value for the element, and then point g
            // compares with c(1). The plane stress result is read per point, as the stride of 1
            // above demands.
            for (int32_t g = 1; g <= 4; ++g)
                EXPECT_NEAR(a(g), c(sc == 0 ? 1 : g) - a0[size_t(g)] * b[size_t(g)][size_t(k - 1)] / zz, 1e-12) << g;
            for (int32_t j = 1; j <= t.nph; ++j) {
                caln47(a.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), plane.view(), sa,
                       k, j, 4, 4);
                caln47(c.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), strain.view(), sc,
                       k, j, 4, 4);
                // Both runs give one storage value per point, and b_k b_j is symmetric, so the
                // pairs (k, j) and (j, k) gain the same amount.
                for (int32_t g = 1; g <= 4; ++g)
                    EXPECT_NEAR(a(g), c(g) + b[size_t(g)][size_t(k - 1)] * b[size_t(g)][size_t(j - 1)] / zz,
                                1e-9 * std::abs(c(g)) + 1e-15)
                        << k << j << g;
            }
        }
        cala47(a.view(), t.v.view(), plane.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), sa, 4, 4);
        for (int32_t g = 1; g <= (sa == 0 ? 1 : 4); ++g) vec(a, g, a0[size_t(g)]);
        calv47(a.view(), t.v.view(), plane.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), sa, 4, 4);
        calv47(c.view(), t.v.view(), strain.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), sc, 4, 4);
        EXPECT_EQ(sa, sc);
        // For model 6 this is 1e4 + 0.7 * 0.7/3.5 = 10000.14. The tolerance of about 1e-5 is far
        // below the gain of 0.14, so a missing correction would be seen.
        for (int32_t g = 1; g <= (sa == 0 ? 1 : 4); ++g)
            EXPECT_NEAR(a(g), c(g) + a0[size_t(g)] * a0[size_t(g)] / zz, 1e-9 * std::abs(c(g))) << g;

        // Tangent terms.
        const int32_t off = 4 * (t.nph + 3);
        // The second vector starts behind 4 (nph + 3) unknowns, so off is 20 for model 78 and 24
        // for model 6.
        for (int32_t k = 1; k <= t.nph; ++k) {
            clbt47(a.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), plane.view(), sa, k, 4,
                   4);
            clbt47(c.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), strain.view(), sc, k,
                   4, 4);
            // Here the tangent is compared with the plane strain tangent times 2/3.5, not with a
            // value built from the law.
            for (int32_t g = 1; g <= 4; ++g) vec(a, g, c((g - 1) * 4 + 1));
            clnd47(a.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), plane.view(), sa, k, 4,
                   off, 4);
            clnd47(c.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), strain.view(), sc, k,
                   4, off, 4);
            // When sc is 0 the index stays at 1, so a single plane strain vector serves each point
            // compared.
            for (int32_t g = 1; g <= (sa == 0 ? 1 : 4); ++g) vec(a, g, c((g - 1) * sc + 1));
        }
        for (int32_t i = 1; i <= t.nph; ++i)
            for (int32_t k = 1; k <= t.nph; ++k) {
                // beta receives the pressure term of the stress for phase k and gamma the strain
                // term of the storage for phase i. Both are taken from the plane strain run, since
                // the expected gain is written in uncondensed terms.
                FArray<double> beta(64), gamma(64), ia(64), ic(64);
                int32_t sb = 0, sg = 0;
                clbt47(beta.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), strain.view(),
                       sb, k, 4, 4);
                clnd47(gamma.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), strain.view(),
                       sg, i, 4, off, 4);
                clnt47(ia.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), plane.view(), sa,
                       i, k, 4, off, 4);
                clnt47(ic.view(), none, t.v.view(), q.x.view(), q.n.view(), q.dn.view(), t.u.view(), strain.view(), sc,
                       i, k, 4, off, 4);
                for (int32_t g = 1; g <= 4; ++g) {
                    const double bi = b[size_t(g)][size_t(i - 1)], bk = b[size_t(g)][size_t(k - 1)];
                    const double bb = beta((g - 1) * 4 + 1), gg = sg == 0 ? gamma(1) : gamma((g - 1) * 4 + 1);
                    // Models 6 and 76: the pair's storage tangent is the storage itself.
                    const double plain = t.imod == 6 ? ic(g) + bi * bk / zz : ic(g);
                    // The tolerance also counts the size of a product, so that near cancellation
                    // in ia does not make it too tight.
                    EXPECT_NEAR(ia(g), plain + (bi * bb + gg * bk + gg * bb) / zz,
                                1e-9 * (std::abs(ia(g)) + std::abs(bi * bb / zz)) + 1e-18)
                        << i << k << g;
                }
            }
    }

    // Handed the element's states, the storage's porosity takes in the
    // strain across the plate that the point's update keeps in the zz word
    // of its latest strain record (block 4), 1.5e-4 here, so N_11 = -(phi +
    // eps_v) dS/dpc loses 1.5e-4 dS/dpc; the latest stresses (block 3, of
    // initial stresses here) do not enter it.
    const Cont saved = cont;
    // The state layout is read from this global record: 12 words a point and 48 for a block of 4
    // points. The record was saved just above and is put back after the two calls, so only they
    // see these sizes.
    cont.ncomp = 12;
    cont.nsig = 4 * 12;
    // Four blocks of 48 words. Point g's row starts at (g - 1) * 12 within a block, so the zz
    // strain of point 1 is at 3 * 48 + 4 = 148 and that of point 2 at 160.
    FArray<double> state(4 * cont.nsig);
    for (int32_t g = 1; g <= 4; ++g) {
        state(2 * cont.nsig + (g - 1) * 12 + 1) = -50.0;
        state(2 * cont.nsig + (g - 1) * 12 + 2) = -80.0;
        state(3 * cont.nsig + (g - 1) * 12 + 4) = 1.5e-4;
    }
    FArray<double> v = liquid_gas(78), with(16), without(16);
    FArray<int32_t> plane = kprop(78, 2, 3);
    int32_t sw = -1;
    // The same call is made with and without the states, so everything else cancels in the
    // difference and only the effect of the zz strain is left.
    caln47(with.view(), state.view(), v.view(), q.x.view(), q.n.view(), q.dn.view(), u78.view(), plane.view(), sw, 1,
           1, 4, 4);
    caln47(without.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u78.view(), plane.view(), sw, 1, 1,
           4, 4);
    cont = saved;
    for (int32_t g = 1; g <= 4; ++g) {
        const double p1 = q.at([](double x, double y) { return 1e5 + 500 * x + 300 * y; }, g);
        const double p2 = q.at([](double x, double y) { return 1.2e5 + 800 * x + 100 * y; }, g);
        double ds = 0.0;
        // The slope is taken at the point's own capillary pressure p2 - p1, which is 2e4 + 300 x -
        // 200 y for these fields.
        dsatur(78, v.view(), p2 - p1, kT0 + 3, ds, 2, 2);
        ASSERT_NE(ds, 0.0);
        // The tolerance is relative to the small expected change, not to the storage itself.
        EXPECT_NEAR(with(g) - without(g), -1.5e-4 * ds, 1e-6 * std::abs(1.5e-4 * ds)) << g;
    }
}

// ---- Phase change of models 6 and 76 ----------------------------------------

// Pressures p1, p2 = 3000, p3 = 1e5 and T = 300 at every node.
struct ThreeFluid {
    // q is declared before u, because u is initialised from it.
    Quad q = square();
    FArray<double> u;
    explicit ThreeFluid(double p2 = 3000.0, double t = 300.0)
        : u(unknowns(q, 3, {constant(0), constant(0), constant(2e5), constant(p2), constant(1e5), constant(t)})) {}
};

TEST_F(Family47Terms, PhaseChangeFactorByHand) {
    // s = 0.1 / 2300 + 0.03; CE0/T0 = 1e4 > s and L > 0: l = 1e4 T0 / L.
    const double s = 0.1 / 2300.0 + 0.03;
    // l is 1e4 * 293/2.45e6, about 1.196, so the factor is close to 1195.9.
    EXPECT_NEAR(phase_change_factor(three_fluid().view()), 1e6 * 1e-3 * 1e4 * kT0 / 2.45e6, 1e-9);
    // CE0/T0 below s, or L = 0: l = R^2 s with R = 1000.
    EXPECT_NEAR(phase_change_factor(three_fluid(0.01).view()), 1e6 * 1e-3 * 1e6 * s, 1e-3);
    // With L = 0 the first formula would divide by zero, so the other branch is needed: s is about
    // 0.03004 and the factor about 3.004e7.
    EXPECT_NEAR(phase_change_factor(three_fluid(1e4, 0.0).view()), 1e6 * 1e-3 * 1e6 * s, 1e-3);
}

TEST_F(Family47Terms, PhaseChangeTermsPerPoint) {
    for (int32_t imod : {6, 76}) {
        FArray<double> v = three_fluid();
        FArray<int32_t> kp = kprop(imod, 3);
        ThreeFluid f;
        // The factor for the default parameters, about 1195.9, as worked out in the preceding
        // test.
        const double e = 1e6 * 1e-3 * 1e4 * kT0 / 2.45e6;
        // s1 = 0; s2 of the vapour at (3000, 300); rho1 = 1000, rho2 ideal gas.
        const double s2 = -(2300.0 / (0.6 * kT0)) * std::log(3000.0 / 2300.0) + 1900.0 * std::log(300.0 / kT0) +
                          2.45e6 / kT0;
        // The ideal gas density is scaled from its reference state: 0.6 * (3000/2300) * (293/300),
        // about 0.764.
        const double rho1 = 1000.0, rho2 = 0.6 * 3000.0 / 2300.0 * kT0 / 300.0;
        FArray<double> out(16);
        int32_t nval = -1;
        FView<double> none;
        calv47(out.view(), v.view(), kp.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), nval, 4, 4);
        // Per point and not per element, because the entropy and the density depend on the local
        // pressure and temperature.
        EXPECT_EQ(nval, 1);
        // s2 is about 8403, so the added term is near 8.44e10 and dwarfs the 1e4. The ratio is
        // compared with 1, since an absolute tolerance would mean little at this size.
        for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(out(g) / (1e4 + e * s2 * s2), 1.0, 1e-12) << imod;
        calp47(out.view(), none, v.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), kp.view(), nval, 1,
               4, 4);
        EXPECT_EQ(nval, 1);
        // Phase 1 has zero entropy, so the difference s1 - s2 is negative and the coefficient
        // grows: 0.1 + 1195.9 * 8403/1000, about 10050.
        for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(out(g), 0.1 - e * (0.0 - s2) / rho1, 1e-9) << imod;
        calp47(out.view(), none, v.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), kp.view(), nval, 2,
               4, 4);
        for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(out(g) / (0.2 - e * s2 / rho2), 1.0, 1e-12) << imod;
        calp47(out.view(), none, v.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), kp.view(), nval, 3,
               4, 4);
        // The air takes no part in the phase change, so phase 3 keeps its constant 0.3, given once
        // for the element.
        EXPECT_EQ(nval, 0);
        EXPECT_EQ(out(1), 0.3);

        // Storage: N_ij of the law plus e / ((s_a rho_a)(s_b rho_b)).
        FArray<double> plain(16);
        int32_t ps = -1;
        const std::pair<int32_t, int32_t> pairs[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 3}};
        for (auto [i, j] : pairs) {
            calnns(plain.view(), v.view(), kp.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), 2, ps, i,
                   j, 4, 4);
            caln47(out.view(), none, v.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), kp.view(), nval,
                   i, j, 4, 4);
            EXPECT_EQ(nval, 1);
            // The sign of the liquid is carried by its density, so the added term is positive for
            // (1,1) and (2,2) and negative for (1,2) and (2,1). For (1,1) it is 1195.9/1e6, about
            // 1.2e-3.
            const double rho[3] = {-rho1, rho2, 0.0};
            // The test on i and j keeps phase 3 out of the division, as its entry in rho is 0.
            const double term = i <= 2 && j <= 2 ? e / (rho[i - 1] * rho[j - 1]) : 0.0;
            for (int32_t g = 1; g <= 4; ++g)
                EXPECT_NEAR(out(g), plain(g) + term, 1e-12 * std::abs(plain(g) + term)) << i << j;
        }
    }
}

// Equal entropies (vapour at P0v and T0 with L = 0) give the constants per
// point (a small Mu, since e multiplies the rounding of the interpolated
// pressure in the entropy); Mu = 0 gives the constants once for the element.
TEST_F(Family47Terms, PhaseChangeVanishes) {
    FArray<int32_t> kp = kprop(6, 3);
    // At P0v and T0 both logarithms of the vapour entropy are 0, and L = 0 below removes the last
    // term, so both entropies are equal.
    ThreeFluid f(2300.0, kT0);
    FArray<double> out(16);
    int32_t nval = -1;
    FView<double> none;
    // Mu is small but not 0, so the selector still takes the path that evaluates each point.
    FArray<double> same = three_fluid(1e4, 0.0, 1e-9);
    calv47(out.view(), same.view(), kp.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), nval, 4, 4);
    EXPECT_EQ(nval, 1);
    for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(out(g), 1e4, 1e-9);
    for (int32_t k : {1, 2}) {
        calp47(out.view(), none, same.view(), f.q.x.view(), f.q.n.view(), f.q.dn.view(), f.u.view(), kp.view(), nval,
               k, 4, 4);
        for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(out(g), 0.1 * k, 1e-9);
    }
    // Here the latent heat is back and the entropies differ; only Mu = 0 switches the phase change
    // off, and the stride falls to 0.
    FArray<double> still = three_fluid(1e4, 2.45e6, 0.0);
    ThreeFluid h;
    calv47(out.view(), still.view(), kp.view(), h.q.x.view(), h.q.n.view(), h.q.dn.view(), h.u.view(), nval, 4, 4);
    EXPECT_EQ(nval, 0);
    EXPECT_EQ(out(1), 1e4);
    calp47(out.view(), none, still.view(), h.q.x.view(), h.q.n.view(), h.q.dn.view(), h.u.view(), kp.view(), nval, 2,
           4, 4);
    EXPECT_EQ(nval, 0);
    EXPECT_EQ(out(1), 0.2);
    // The pairs (1, 2) and (2, 1) of models 6 and 76 carry no mobility.
    for (int32_t k = 1; k <= 4; ++k) out(k) = 5.0;
    // out was filled with 5 first, so the four zeros of the block must come from this call.
    calk47(out.view(), none, still.view(), h.q.x.view(), h.q.n.view(), h.q.dn.view(), h.u.view(), none, kp.view(),
           nval, 1, 2, 4, 4);
    EXPECT_EQ(nval, 0);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(out(k), 0.0);
}

// ---- Tangent terms of models 77 to 79 against central differences ----------

// Unknowns of the square: u_x = 1e-3 x, u_y = -4e-4 y, p1 and p2 linear
// with pc = p2 - p1 = 2e4 at the centre, T = T0; the second vector carries
// other linear pressures.
struct Tangent {
    Quad q = square();
    FArray<double> u;
    Tangent() : u(unknowns(q, 2, base())) {
        set_second(u, q, 2,
                   {constant(0), constant(0), [](double x, double y) { return 3.0 + 2.0 * x - y; },
                    [](double x, double y) { return -1.0 + 0.5 * x + 1.5 * y; }, constant(0)});
    }
    // Under plane strain the displacements give a uniform volume strain of 1e-3 - 4e-4 = 6e-4,
    // which scales the term checked through clbe47.
    static std::vector<Field> base() {
        return {[](double x, double) { return 1e-3 * x; }, [](double, double y) { return -4e-4 * y; },
                [](double x, double y) { return 1e5 + 100.0 * x + 50.0 * y; },
                [](double x, double y) { return 1.2e5 + 300.0 * x - 20.0 * y; }, constant(kT0)};
    }
    // The same unknowns with p_k shifted by h at every node.
    FArray<double> shifted(int32_t k, double h) {
        FArray<double> v = u;
        // Shifting each node by the same h raises the pressure at a point by exactly h and leaves
        // its gradient as it was, because the shape functions sum to 1. The difference quotient
        // therefore sees only the law's dependence on p_k.
        for (int32_t a = 1; a <= 4; ++a) v((a - 1) * 5 + 2 + k) += h;
        return v;
    }
};

// The arguments of a law at one point: strain, phase pressures and temperature.
struct PointLaw {
    Tensor eps;
    double p[3] = {0, 0, 0}, t = 0;
};
PointLaw point_of(Tangent &c, FArray<double> &u, FArray<int32_t> &kp, int32_t g) {
    PointLaw r;
    // Unknown 2 + i of 5 is pressure i. The offset (g - 1) * 4 selects the shape values of point
    // g, and the strain call below needs (g - 1) * 8 as well for the derivatives.
    for (int32_t i = 1; i <= 2; ++i) calpar(u.view(), c.q.n.view(), r.p[i - 1], 5, 2 + i, (g - 1) * 4, 4);
    calpar(u.view(), c.q.n.view(), r.t, 5, 5, (g - 1) * 4, 4);
    caldfg(c.q.x.view(), u.view(), kp.view(), c.q.n.view(), c.q.dn.view(), r.eps, 2, 5, (g - 1) * 4, (g - 1) * 8, 4);
    return r;
}

TEST_F(Family47Terms, TangentTermsMatchCentralDifferences) {
    // A step of 0.1 on pressures near 1e5: small against the curve, yet large enough for the
    // differences to keep the five digits asked for below.
    const double h = 1e-6 * 1e5;
    FView<double> none;
    for (int32_t imod : {77, 78, 79}) {
        FArray<double> v = liquid_gas(imod);
        FArray<int32_t> kp = kprop(imod, 2);
        Tangent c;
        FArray<double> out(16);
        int32_t s = -1;
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t k = 1; k <= 2; ++k) {
                FArray<double> up = c.shifted(k, h), down = c.shifted(k, -h);
                for (int32_t g = 1; g <= 4; ++g) {
                    const PointLaw pu = point_of(c, up, kp, g), pd = point_of(c, down, kp, g);
                    const PointLaw p0 = point_of(c, c.u, kp, g);
                    double p2[2];
                    // The view starts at position 21, the second vector. Its pressures are the
                    // ones that multiply the derivatives.
                    calpar(c.u.view().at(21), c.q.n.view(), p2[0], 5, 3, (g - 1) * 4, 4);
                    calpar(c.u.view().at(21), c.q.n.view(), p2[1], 5, 4, (g - 1) * 4, 4);
                    // Results of the laws at the raised, lowered and unshifted pressures. The
                    // storage matrix is stored by rows of two, so N_ij is at (i - 1) * 2 + j - 1,
                    // counted from 0.
                    double nu[9] = {}, nd[9] = {}, bu[3] = {}, bd[3] = {}, b0[3] = {};
                    mobins(imod, v.view(), pu.eps, FView<double>(const_cast<double *>(pu.p), 3), pu.t,
                           FView<double>(nu, 9), 2, 2);
                    mobins(imod, v.view(), pd.eps, FView<double>(const_cast<double *>(pd.p), 3), pd.t,
                           FView<double>(nd, 9), 2, 2);
                    cobins(imod, v.view(), pu.eps, FView<double>(const_cast<double *>(pu.p), 3), pu.t,
                           FView<double>(bu, 3), 2, 2);
                    cobins(imod, v.view(), pd.eps, FView<double>(const_cast<double *>(pd.p), 3), pd.t,
                           FView<double>(bd, 3), 2, 2);
                    cobins(imod, v.view(), p0.eps, FView<double>(const_cast<double *>(p0.p), 3), p0.t,
                           FView<double>(b0, 3), 2, 2);
                    const double trace = p0.eps(1, 1) + p0.eps(2, 2) + p0.eps(3, 3);
                    auto near = [](double got, double want, const std::string &what) {
                        EXPECT_NEAR(got, want, 1e-5 * std::abs(want) + 1e-30) << what;
                    };
                    const std::string tag =
                        std::to_string(imod) + " i" + std::to_string(i) + " k" + std::to_string(k) + " g" +
                        std::to_string(g);

                    double fd = 0.0;
                    // Row i of the storage is applied to the second pressures, which are not
                    // shifted. Only the coefficients change between the two states.
                    for (int32_t j = 1; j <= 2; ++j) fd += (nu[(i - 1) * 2 + j - 1] - nd[(i - 1) * 2 + j - 1]) * p2[j - 1];
                    clnt47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(),
                           kp.view(), s, i, k, 4, 20, 4);
                    EXPECT_EQ(s, 1);
                    near(out(g), fd / (2 * h), "clnt47 " + tag);

                    clbe47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(),
                           kp.view(), s, i, k, 4, 4);
                    EXPECT_EQ(s, 1);
                    // The storage by strain is b_i times the volume strain. That strain does not
                    // depend on the pressures, so it stands outside the difference.
                    near(out(g), trace * (bu[i - 1] - bd[i - 1]) / (2 * h), "clbe47 " + tag);

                    // This term depends on k only, so it is checked once for each k and not
                    // repeated for the second i.
                    if (i == 1) {
                        const double sum_up = bu[0] * pu.p[0] + bu[1] * pu.p[1];
                        const double sum_down = bd[0] * pd.p[0] + bd[1] * pd.p[1];
                        clbt47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(),
                               kp.view(), s, k, 4, 4);
                        EXPECT_EQ(s, 4);
                        // The difference of the sum of b_j p_j also contains b_k itself, by the
                        // product rule. Taking b_k off leaves the sum of p_j db_j/dp_k, which is
                        // what the routine returns.
                        const double want = (sum_up - sum_down) / (2 * h) - b0[k - 1];
                        for (int32_t m : {1, 2, 4}) near(out(4 * (g - 1) + m), want, "clbt47 " + tag);
                        EXPECT_EQ(out(4 * (g - 1) + 3), 0.0);
                    }

                    // Mobility: gradients of the second pressures (2, -1)
                    // and (0.5, 1.5) in physical coordinates.
                    const double grad[2][2] = {{2.0, -1.0}, {0.5, 1.5}};
                    double kfd[2] = {0.0, 0.0};
                    // Both phases contribute to the flux of phase i, so the tensors for j = 1 and
                    // j = 2 are differenced and applied to their own gradients.
                    for (int32_t j = 1; j <= 2; ++j) {
                        Tensor ku, kd;
                        kns(ku, v.view(), kp.view(), FView<double>(const_cast<double *>(pu.p), 3), pu.t, 2, i, j);
                        kns(kd, v.view(), kp.view(), FView<double>(const_cast<double *>(pd.p), 3), pd.t, 2, i, j);
                        for (int32_t e = 1; e <= 2; ++e)
                            for (int32_t d = 1; d <= 2; ++d)
                                kfd[e - 1] += (ku(e, d) - kd(e, d)) / (2 * h) * grad[j - 1][d - 1];
                    }
                    clkt47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(), none,
                           kp.view(), s, i, k, 4, 20, 4);
                    EXPECT_EQ(s, 2);
                    // The tolerance uses both components, so a component close to 0 is judged
                    // against the size of the whole vector.
                    for (int32_t e = 1; e <= 2; ++e)
                        EXPECT_NEAR(out(2 * (g - 1) + e), kfd[e - 1], 1e-5 * (std::abs(kfd[0]) + std::abs(kfd[1])))
                            << "clkt47 " << tag;
                }
            }
    }
}

// clnd47 against its hand value; a second vector of zeros gives zeros.
TEST_F(Family47Terms, HydroMechanicalStorageTerm) {
    FArray<double> v = liquid_gas(78);
    FArray<int32_t> kp = kprop(78, 2);
    Tangent c;
    FArray<double> out(16), q(4);
    int32_t s = -1, qs = -1;
    FView<double> none;
    for (int32_t i = 1; i <= 2; ++i) {
        clnd47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(), kp.view(), s, i, 4,
               20, 4);
        EXPECT_EQ(s, 4);
        // cacm47 supplies the factor q that multiplies b_i. It comes once for the element or once
        // per point, which the test on qs below sorts out.
        cacm47(q.view(), v.view(), c.q.n.view(), c.u.view(), kp.view(), qs, i, 4, 4);
        for (int32_t g = 1; g <= 4; ++g) {
            const PointLaw p = point_of(c, c.u, kp, g);
            double p2[2], b[3] = {}, want = 0.0;
            calpar(c.u.view().at(21), c.q.n.view(), p2[0], 5, 3, (g - 1) * 4, 4);
            calpar(c.u.view().at(21), c.q.n.view(), p2[1], 5, 4, (g - 1) * 4, 4);
            cobins(78, v.view(), p.eps, FView<double>(const_cast<double *>(p.p), 3), p.t, FView<double>(b, 3), 2, 2);
            for (int32_t k = 1; k <= 2; ++k) {
                double db[3] = {};
                cobtns(78, v.view(), p.eps, FView<double>(const_cast<double *>(p.p), 3), p.t, FView<double>(db, 3), 2,
                       2, k);
                // Each phase contributes db_i/dp_k, and phase i itself adds b_i q on top, all
                // weighted by the second pressures.
                want += (db[i - 1] + (k == i ? b[i - 1] * q(qs == 0 ? 1 : g) : 0.0)) * p2[k - 1];
            }
            for (int32_t m : {1, 2, 4}) EXPECT_NEAR(out(4 * (g - 1) + m), want, 1e-12 * std::abs(want));
            EXPECT_EQ(out(4 * (g - 1) + 3), 0.0);
        }
    }
    // A zero second vector.
    for (int64_t k = 21; k <= 40; ++k) c.u(k) = 0.0;
    for (int32_t k = 1; k <= 2; ++k) {
        clnt47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(), kp.view(), s, 1, k,
               4, 20, 4);
        for (int32_t g = 1; g <= 4; ++g) EXPECT_EQ(out(g), 0.0);
        clnd47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(), kp.view(), s, k, 4,
               20, 4);
        for (int32_t g = 1; g <= 16; ++g) EXPECT_EQ(out(g), 0.0);
        clkt47(out.view(), none, v.view(), c.q.x.view(), c.q.n.view(), c.q.dn.view(), c.u.view(), none, kp.view(), s,
               1, k, 4, 20, 4);
        for (int32_t g = 1; g <= 8; ++g) EXPECT_EQ(out(g), 0.0);
    }
}

// ---- Upstream mobility of model 77 ------------------------------------------

// The square turned half a turn: node 1 at (4, 4), node 2 at (0, 4), node 3
// at (0, 0), node 4 at (4, 0).
Quad turned() { return Quad({4, 4, 0, 4, 0, 0, 4, 0}); }

// The expected mobility of pair (1, 1), evaluated at one node's own pressures and temperature
// without interpolation. Node a's values sit at 5 (a - 1) + 3, 5 (a - 1) + 4 and 5 a.
Tensor tensor_at_node(FArray<double> &v, FArray<int32_t> &kp, FArray<double> &u, int32_t a) {
    double p[3] = {u((a - 1) * 5 + 3), u((a - 1) * 5 + 4), 0.0};
    Tensor k;
    kns(k, v.view(), kp.view(), FView<double>(p, 3), u(a * 5), 2, 1, 1);
    return k;
}

TEST_F(Family47Terms, UpstreamNodeOfTheMeanGradient) {
    FArray<double> v = liquid_gas(77);
    FArray<int32_t> kp = kprop(77, 2);
    Quad q = turned();
    // The gas pressure differs at each node: 1.36e5, 1.32e5, 1.2e5 and 1.24e5 for nodes 1 to 4.
    // The capillary pressure, and with it the mobility, therefore tells which node was used.
    const Field gas = [](double x, double y) { return 1.2e5 + 1000.0 * x + 3000.0 * y; };
    struct Case {
        const char *name;
        Field p1;
        int32_t node;
    };
    // A uniform p1 keeps node 1; p1 falling along x flows towards +x, so the
    // upstream node is one of smallest x, the earlier of 2 and 3.
    const Case cases[] = {{"uniform", constant(1e5), 1},
                          {"falling along x", [](double x, double) { return 1e5 - 100.0 * x; }, 2}};
    for (const Case &c : cases) {
        FArray<double> u = unknowns(q, 2, {constant(0), constant(0), c.p1, gas, constant(kT0)});
        FArray<double> out(16);
        calkdc(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), 2, 1, 1, 4, 4);
        const Tensor want = tensor_at_node(v, kp, u, c.node);
        // The nearest wrong choice: node 3 ties with node 2 at x = 0, and node 2 follows node 1.
        // The assertion below makes sure that the two tensors can be told apart.
        const Tensor other = tensor_at_node(v, kp, u, c.node == 1 ? 2 : 3);
        ASSERT_GT(std::abs(want(1, 1) - other(1, 1)), 1e-6 * std::abs(want(1, 1))) << c.name;
        // Column by column, the order in which the routine stores its 2 x 2 block.
        const double block[4] = {want(1, 1), want(2, 1), want(1, 2), want(2, 2)};
        for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(out(k), block[k - 1], 1e-12 * std::abs(want(1, 1))) << c.name;
        int32_t nval = -1;
        for (int32_t k = 1; k <= 16; ++k) out(k) = 9.0;
        // The general selector must deliver the same upstream block for model 77, written once
        // with stride 0. The 9 left in out(5) shows that no block for a second point follows.
        calk47(out.view(), FView<double>(), v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), FView<double>(),
               kp.view(), nval, 1, 1, 4, 4);
        EXPECT_EQ(nval, 0);
        for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(out(k), block[k - 1], 1e-12 * std::abs(want(1, 1))) << c.name;
        EXPECT_EQ(out(5), 9.0) << "one block for the element";
    }
    // Unequal pairs of models 77 to 79 carry nothing.
    FArray<double> u = unknowns(q, 2, {constant(0), constant(0), constant(1e5), gas, constant(kT0)});
    for (int32_t imod : {77, 78, 79}) {
        FArray<double> w = liquid_gas(imod), out(16);
        FArray<int32_t> km = kprop(imod, 2);
        int32_t nval = -1;
        // The liquid and gas fields of the last call are kept; only the pair (2, 1) and the model
        // change.
        calk47(out.view(), FView<double>(), w.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), FView<double>(),
               km.view(), nval, 2, 1, 4, 4);
        EXPECT_EQ(nval, 0);
        for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(out(k), 0.0);
    }
}

// ---- Darcy velocity -----------------------------------------------------------

struct Velocity {
    // q stands first because the constructor builds u from its coordinates. w holds two components
    // for each of four nodes or points.
    Quad q = square();
    FArray<double> v, u, w = FArray<double>(8);
    FArray<int32_t> kp;
    Velocity(int32_t imod, double compressibility, const Field &p1, const Field &p2)
        : v(liquid_gas(imod, compressibility)), u(unknowns(q, 2, {constant(0), constant(0), p1, p2, constant(kT0)})),
          kp(kprop(imod, 2)) {}
    void run(int32_t ia, int32_t mode) {
        // ia is the phase and mode picks where the velocity is given. Modes 1 and 2 write four
        // vectors into w, and mode 3 leaves it as it was.
        vfil47(q.kn.view(), q.x.view(), kp.view(), v.view(), u.view(), w.view(), q.n.view(), q.dn.view(),
               FView<double>(), ia, mode, 4, q.npi, kType);
    }
};

TEST_F(Family47Terms, DarcyVelocityVanishesAtRestAndWhenHydrostatic) {
    Velocity still(78, 5e-10, constant(1e5), constant(1.2e5));
    for (int32_t ia : {1, 2})
        for (int32_t mode : {1, 2}) {
            still.run(ia, mode);
            for (int32_t k = 1; k <= 8; ++k) EXPECT_NEAR(still.w(k), 0.0, 1e-25) << ia << " " << mode;
        }
    // Liquid of constant density 1000 under g = (0, -9.81): p1 = p0 - rho g y.
    poids.load_case = 1;
    // The global gravity record is read during the call, so the load case, the vector and the
    // factor are set before run.
    gravi.g[1] = -9.81;
    gravi.factor = 1.0;
    // The slope is 1000 * 9.81 = 9810 for a liquid without compressibility. p2 has the same slope,
    // so the capillary pressure stays at 2e4 and the mobility is uniform. Only phase 1 is run, as
    // the light gas is not in balance with this gradient.
    Velocity head(78, 0.0, [](double, double y) { return 2e5 - 9810.0 * y; },
                  [](double, double y) { return 2.2e5 - 9810.0 * y; });
    for (int32_t mode : {1, 2}) {
        head.run(1, mode);
        for (int32_t k = 1; k <= 8; ++k) EXPECT_NEAR(head.w(k), 0.0, 1e-22) << mode;
    }
    // Without the self weight the same field flows upwards.
    poids.load_case = 0;
    head.run(1, 2);
    // The pressure falls with height, so with the weight switched off the velocity is -K grad p
    // and its y component, the second entry, is positive.
    EXPECT_GT(head.w(2), 0.0);
}

// p1 and p2 with the same gradient (100, 50): a constant capillary pressure,
// so each phase moves by -(kr K / mu) grad p with one tensor everywhere.
TEST_F(Family47Terms, DarcyVelocityOfALinearField) {
    Velocity flow(78, 5e-10, [](double x, double y) { return 1e5 + 100.0 * x + 50.0 * y; },
                  [](double x, double y) { return 1.2e5 + 100.0 * x + 50.0 * y; });
    for (int32_t ia : {1, 2}) {
        // The values at the origin are enough, since the capillary pressure is 2e4 everywhere in
        // this field.
        double p[3] = {1e5, 1.2e5, 0.0};
        Tensor k;
        kns(k, flow.v.view(), flow.kp.view(), FView<double>(p, 3), kT0, 2, ia, ia);
        // The full tensor is applied, so the xy entry matters: the x velocity also takes a share
        // of the 50 along y.
        const double want[2] = {-(k(1, 1) * 100.0 + k(1, 2) * 50.0), -(k(2, 1) * 100.0 + k(2, 2) * 50.0)};
        ASSERT_NE(want[0], 0.0);
        for (int32_t mode : {1, 2}) {
            flow.run(ia, mode);
            for (int32_t m = 1; m <= 4; ++m)
                for (int32_t d = 1; d <= 2; ++d)
                    EXPECT_NEAR(flow.w(2 * (m - 1) + d), want[d - 1], 1e-9 * std::abs(want[0]))
                        << ia << " " << mode << " " << m;
        }
    }
    for (int32_t k = 1; k <= 8; ++k) flow.w(k) = 4.0;
    // Mode 3 must not touch w, so the 4s written just before have to survive.
    flow.run(1, 3);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(flow.w(k), 4.0);
}

TEST_F(Family47Terms, ConvergenceEstimateIsZero) {
    FArray<double> r(5);
    for (int32_t k = 1; k <= 5; ++k) r(k) = 1.0;
    // Told to treat 4 entries, the routine sets just these to 0; the fifth keeps its 1 and shows
    // that the count is respected.
    conv47(r.view(), 4);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(r(k), 0.0);
    EXPECT_EQ(r(5), 1.0);
}

// ---- Geometric helpers ----------------------------------------------------------

TEST_F(Family47Terms, PointValueAndStrainContraction) {
    nolint.icod = 1;
    FArray<int32_t> kn(20);
    FArray<double> out(16), nw(16), dnw(32), phi(4), c(64);
    for (int32_t k = 1; k <= 4; ++k) phi(k) = 1.0;
    // With stride 0 only c(1) is read, for each point. phi is 1 at the nodes and interpolates to
    // 1, so the result is the coefficient itself.
    c(1) = 2.5;
    int32_t npi = 0;
    mapr47(kn.view(), out.view(), FView<double>(), phi.view(), nw.view(), dnw.view(), c.view(), 0, 4, npi, kType);
    ASSERT_EQ(npi, 4);
    for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(out(g), 2.5, 1e-14);

    // V = (a x, 0) on a square away from the axis.
    const double a = 0.003;
    // x starts at 1, so the radius is positive at each point; the axisymmetric case divides the
    // radial displacement by it.
    FArray<double> x = props({1, 0, 5, 0, 5, 4, 1, 4}, 8), v(8);
    for (int32_t k = 1; k <= 4; ++k) v(2 * k - 1) = a * x(2 * k - 1);
    struct Case {
        int32_t inat;
        double c4, want;
    };
    // In the axisymmetric case the hoop strain a x/x = a joins the radial one, giving 0.006 for a
    // = 0.003. Under plane stress the fourth coefficient is also 1, but the expected value stays
    // at a, so that component adds nothing.
    for (const Case &t : {Case{1, 0.0, a}, Case{2, 1.0, 2.0 * a}, Case{3, 1.0, a}}) {
        FArray<int32_t> kp = kprop(78, 2, t.inat);
        // The same (1, 1, 0, c4) at every point, stride 4.
        for (int32_t g = 0; g < 4; ++g) {
            c(4 * g + 1) = 1.0;
            c(4 * g + 2) = 1.0;
            c(4 * g + 3) = 0.0;
            c(4 * g + 4) = t.c4;
        }
        made47(kn.view(), x.view(), out.view(), kp.view(), v.view(), nw.view(), dnw.view(), c.view(), 4, 4, npi,
               kType);
        ASSERT_EQ(npi, 4);
        for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(out(g), t.want, 1e-15) << t.inat;
    }
}

// A 10-node triangle has a rule of 12 points: all of them come back.
TEST_F(Family47Terms, PointValuesOfARuleOfTwelvePoints) {
    nolint.icod = 1;
    FArray<int32_t> kn(20);
    // The buffers are larger than 12 points need, so out(13) can keep its -1 and show that nothing
    // is written past the last point.
    FArray<double> out(20), nw(20), dnw(40), phi(10), c(1);
    for (int32_t k = 1; k <= 10; ++k) phi(k) = 1.0;
    for (int32_t k = 1; k <= 20; ++k) out(k) = -1.0;
    c(1) = 3.0;
    int32_t npi = 0;
    mapr47(kn.view(), out.view(), FView<double>(), phi.view(), nw.view(), dnw.view(), c.view(), 0, 10, npi,
           "ABT10   ");
    ASSERT_EQ(npi, 12);
    for (int32_t g = 1; g <= 12; ++g) EXPECT_NEAR(out(g), 3.0, 1e-13) << g;
    EXPECT_EQ(out(13), -1.0);
}

// phi = b x + c y on a skewed quadrilateral: (f b, f c) at every node and
// point; mode 3 leaves the result alone.
TEST_F(Family47Terms, GradientOfALinearField) {
    // On a skewed shape the Jacobian varies from place to place, yet the gradient of a linear
    // field must still come out constant.
    Quad q({0, 0, 2, 0, 2.2, 1, -0.1, 1.3});
    FArray<double> phi(4), out(8), c(4);
    for (int32_t k = 1; k <= 4; ++k) {
        phi(k) = 1.5 * q.x(2 * k - 1) - 0.5 * q.x(2 * k);
        // A different factor for each node or point, so a swapped index shows: entry 3 must be 6 *
        // (1.5, -0.5) = (9, -3).
        c(k) = 2.0 * k;
    }
    FArray<int32_t> none(3);
    for (int32_t mode : {1, 2}) {
        grad47(q.kn.view(), q.x.view(), out.view(), none.view(), phi.view(), q.n.view(), q.dn.view(), c.view(), 1,
               mode, 4, 4, kType);
        for (int32_t i = 1; i <= 4; ++i) {
            EXPECT_NEAR(out(2 * i - 1), 2.0 * i * 1.5, 1e-12) << mode;
            EXPECT_NEAR(out(2 * i), 2.0 * i * -0.5, 1e-12) << mode;
        }
    }
    for (int32_t k = 1; k <= 8; ++k) out(k) = 7.0;
    grad47(q.kn.view(), q.x.view(), out.view(), none.view(), phi.view(), q.n.view(), q.dn.view(), c.view(), 1, 3, 4,
           4, kType);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(out(k), 7.0);
}

// Models outside 1 to 6 and 76 to 89 leave the matrix as the caller set it;
// model 78 gives the matrix of cald1 for the group's INAT and model 1.
TEST_F(Family47Terms, ElasticMatrixOfTheGroup) {
    Quad q = square();
    FArray<double> v = liquid_gas(78), d(256), blocks(64), want(256), wblocks(64);
    int32_t stride = -1, wstride = -1;
    // Number 50 lies between the two accepted ranges, so d keeps its 5s and the stride its -1.
    FArray<int32_t> other = kprop(50, 2);
    for (int32_t k = 1; k <= 256; ++k) d(k) = 5.0;
    cald47(q.kn.view(), 1.0, v.view(), q.x.view(), q.dn.view(), 0, other.view(), 0, d.view(), blocks.view(), stride,
           4, 0, 4, kType, 1);
    for (int32_t k = 1; k <= 256; ++k) EXPECT_EQ(d(k), 5.0);
    EXPECT_EQ(stride, -1);
    FArray<int32_t> kp = kprop(78, 2, 1);
    cald47(q.kn.view(), 1.0, v.view(), q.x.view(), q.dn.view(), 0, kp.view(), 0, d.view(), blocks.view(), stride, 4,
           0, 4, kType, 1);
    // The reference call passes INAT 1 and model 1 directly, where cald47 works them out from the
    // group's control vector.
    cald1(q.kn.view(), 1.0, v.view(), q.x.view(), q.dn.view(), 1, 1, 0, want.view(), wblocks.view(), wstride, 4, 0, 4,
          kType, 1);
    EXPECT_EQ(stride, wstride);
    // The first 16 entries are one 4 x 4 matrix.
    for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(d(k), want(k)) << k;
    // Plane strain, E = 2.6 and nu = 0.3: D11 = E (1 - nu) / ((1 + nu)(1 - 2 nu)) = 3.5.
    EXPECT_NEAR(d(1), 3.5, 1e-12);
}

// The tangent of the upwinded tensor: at every point the derivative of the
// mobilities taken at the upstream node's unknowns, applied to the exact
// gradients of linear pressure fields of the second vector.
TEST_F(Family47Terms, UpwindedMobilityDerivativeAtTheUpstreamNode) {
    FArray<double> v = liquid_gas(77);
    FArray<int32_t> kp = kprop(77, 2);
    Quad q = turned();
    const Field gas = [](double x, double y) { return 1.2e5 + 1000.0 * x + 3000.0 * y; };
    struct Case {
        const char *name;
        Field p1;
        int32_t node;
    };
    const Case cases[] = {{"uniform", constant(1e5), 1},
                          {"falling along x", [](double x, double) { return 1e5 - 100.0 * x; }, 2}};
    // Second vector: P2_1 = 10 x + 20 y, P2_2 = -5 x + 7 y.
    const double grad[2][2] = {{10.0, 20.0}, {-5.0, 7.0}};
    for (const Case &c : cases)
        for (int32_t k = 1; k <= 2; ++k) {
            FArray<double> u = unknowns(q, 2, {constant(0), constant(0), c.p1, gas, constant(kT0)});
            for (int32_t a = 1; a <= 4; ++a) {
                const double x = q.x(2 * a - 1), y = q.x(2 * a);
                // Offset 20 is the start of the second vector; its pressures are linear, so their
                // gradients are the same at each point and equal to the rows of grad.
                u(20 + (a - 1) * 5 + 3) = grad[0][0] * x + grad[0][1] * y;
                u(20 + (a - 1) * 5 + 4) = grad[1][0] * x + grad[1][1] * y;
            }
            const int32_t up = c.node;
            // The law is evaluated at the first vector's values of the upstream node, not at
            // values interpolated to the point.
            double p[3] = {u((up - 1) * 5 + 3), u((up - 1) * 5 + 4), 0.0};
            double want[2] = {0.0, 0.0};
            for (int32_t j = 1; j <= 2; ++j) {
                Tensor dk;
                // Derivative of the mobility of pair (1, j) with respect to p_k, applied to the
                // gradient of phase j and summed over both phases.
                ktns(dk, v.view(), kp.view(), FView<double>(p, 3), u(up * 5), 2, 1, j, k);
                for (int32_t e = 1; e <= 2; ++e)
                    for (int32_t d = 1; d <= 2; ++d) want[e - 1] += dk(e, d) * grad[j - 1][d - 1];
            }
            ASSERT_NE(want[0], 0.0) << c.name;
            FArray<double> out(16);
            int32_t stride = -1;
            clktdc(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), 2, stride, 1, k, 4,
                   20, 4);
            EXPECT_EQ(stride, 2);
            for (int32_t g = 1; g <= 4; ++g)
                for (int32_t e = 1; e <= 2; ++e)
                    EXPECT_NEAR(out((g - 1) * 2 + e), want[e - 1], 1e-9 * std::abs(want[e - 1]) + 1e-30)
                        << c.name << " k=" << k << " point " << g;
        }
}

} // namespace
} // namespace voran
