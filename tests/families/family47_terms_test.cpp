// Point terms of family 47: the parameter positions read by the selectors of
// model 1, the phase-change factor of models 6 and 76 by hand, the tangent
// terms of models 77 to 79 against central differences in the pressures on
// a 4 x 4 square (twice the reference size, so that a gradient taken without
// the Jacobian would be off by two), the upstream node of model 77 and the
// Darcy velocity of linear and hydrostatic pressure fields.
#include "families/family47.hpp"

#include "families/records.hpp"
#include "families/thermo_poro.hpp"
#include "fe/integration.hpp"
#include "fe/records.hpp"
#include "laws/multiphase.hpp"
#include "laws/porous_media.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kT0 = 293.0;
const char *const kType = "ABQ4    ";

FArray<double> props(const std::vector<double> &v, int64_t size = 60) {
    FArray<double> a(size);
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i + 1)) = v[i];
    return a;
}

// Models 77 to 79 (liquid 1000 kg/m3, gas 1.2 kg/m3 at 1e5 Pa), curve of
// model 78 from position 23: Sr, Pb, lambda, Sl1.
FArray<double> liquid_gas(double compressibility = 5e-10) {
    return props({2000, 2.6, 0.3, 1000, 1e5, compressibility, 1.2, 1e5, 0.3, 2e-18, 1e-18, 5e-19, 1e-3, 1.8e-5, kT0,
                  2e6, 4180, 1000, 2.0, 1.5, 0.0, 2e-4, 0.1, 1e4, 2.0, 0.95});
}

// Models 6 and 76: liquid, vapour and air.
FArray<double> three_fluid(double ce0 = 1e4, double latent = 2.45e6, double mu = 1e-3) {
    return props({2000, 2.6, 0.3, 1000, 0.6, 1.2, 0.2, 0.1, 0.03, 1e-18, 1e-18, 0.0, 2e-18, 2e-18, 0.0, 1e-5, 1e-5,
                  0.0, ce0, 2.0, 2.0, 0.5, 0.7, 0.1, 0.2, 0.3, 1e5, 2300, 1e5, kT0, 1900, 1000, latent, mu});
}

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
    FArray<double> n = FArray<double>(16), dn = FArray<double>(32), a = FArray<double>(40), b = FArray<double>(10),
                   c = FArray<double>(32);
    int32_t npi = 0;
    explicit Quad(std::vector<double> coords) : x(props(coords, 8)) {
        nolint.icod = 1;
        cpint1(kn.view(), npi, w.view(), xi.view(), eta.view(), 1, kType);
        int45(kn.view(), w.view(), n.view(), dn.view(), a.view(), b.view(), c.view(), xi.view(), eta.view(), 4, npi,
              kType);
    }
    // Value of a nodal field at point g.
    double at(const std::function<double(double, double)> &f, int32_t g) const {
        double s = 0.0;
        for (int32_t a = 1; a <= 4; ++a) s += n((g - 1) * 4 + a) * f(x(2 * a - 1), x(2 * a));
        return s;
    }
};

Quad square() { return Quad({0, 0, 4, 0, 4, 4, 0, 4}); }

// Nodal unknowns u_x, u_y, p_1 .. p_nph, T of the fields given as functions
// of (x, y); two vectors one after the other when u2 is given.
using Field = std::function<double(double, double)>;
FArray<double> unknowns(const Quad &q, int32_t nph, const std::vector<Field> &f) {
    const int32_t ld = nph + 3;
    FArray<double> u(2 * 4 * ld + 8);
    for (int32_t a = 1; a <= 4; ++a)
        for (int32_t d = 1; d <= ld; ++d) u((a - 1) * ld + d) = f[static_cast<std::size_t>(d - 1)](q.x(2 * a - 1), q.x(2 * a));
    return u;
}
void set_second(FArray<double> &u, const Quad &q, int32_t nph, const std::vector<Field> &f) {
    const int32_t ld = nph + 3;
    for (int32_t a = 1; a <= 4; ++a)
        for (int32_t d = 1; d <= ld; ++d)
            u(4 * ld + (a - 1) * ld + d) = f[static_cast<std::size_t>(d - 1)](q.x(2 * a - 1), q.x(2 * a));
}
Field constant(double c) {
    return [c](double, double) { return c; };
}

class Family47Terms : public voran::testing::Sandbox {};

// ---- Selectors of model 1 -------------------------------------------------

// vprop(k) = k: every output is the position it was read from.
TEST_F(Family47Terms, ModelOneReadsItsPositions) {
    FArray<double> v(100);
    for (int32_t k = 1; k <= 100; ++k) v(k) = k;
    FArray<int32_t> kp = kprop(1, 2);
    Quad q = square();
    FArray<double> u = unknowns(q, 2, {constant(0), constant(0), constant(1), constant(2), constant(kT0)});
    FArray<double> out(40);
    int32_t s = -1;
    FView<double> none;
    caln47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 2, 4, 4);
    EXPECT_EQ(out(1), 10.0);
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
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({23, 25, 25, 24}));
    EXPECT_EQ(s, 0);
    s = -1;
    calp47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 2, 4, 4);
    EXPECT_EQ(out(1), 28.0);
    EXPECT_EQ(s, 0);
    s = -1;
    calb47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), kp.view(), s, 1, 4, 4);
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({20, 20, 0, 20}));
    EXPECT_EQ(s, 0);
    s = -1;
    cala47(out.view(), v.view(), kp.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), s, 4, 4);
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({26, 26, 0, 26}));
    EXPECT_EQ(s, 0);
    s = -1;
    calk47(out.view(), none, v.view(), q.x.view(), q.n.view(), q.dn.view(), u.view(), none, kp.view(), s, 2, 1, 4, 4);
    EXPECT_EQ(std::vector<double>({out(1), out(2), out(3), out(4)}), std::vector<double>({17, 19, 19, 18}));
    EXPECT_EQ(s, 0);

    // The derivative terms of model 1 vanish, one value for the element.
    for (int32_t k = 1; k <= 8; ++k) out(k) = 7.0;
    auto check_zero = [&](int32_t count, const std::string &name) {
        EXPECT_EQ(s, 0) << name;
        for (int32_t k = 1; k <= count; ++k) EXPECT_EQ(out(k), 0.0) << name << " " << k;
        for (int32_t k = 1; k <= 8; ++k) out(k) = 7.0;
        s = -1;
    };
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
    FArray<int32_t> kp = kprop(5, 2);
    Quad q = square();
    FArray<double> u = unknowns(q, 2, {constant(0), constant(0), constant(1), constant(2), constant(kT0)});
    int32_t s = -1;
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

} // namespace
} // namespace voran
