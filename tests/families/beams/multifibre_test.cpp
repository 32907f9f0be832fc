// The multifibre beam routines of families 4 and 14 against hand values:
// the parameter counts of the fibre laws, the element frames (pre-rotation,
// an axis along the beam, the frame of the current position), the section
// sums and the torsion factor, the fibre matrices entry by entry, the
// element stiffness against the Euler-Bernoulli beam, against rigid-body
// motions and turned, the geometric stiffness against that of the standard
// beam, the mass, the self weight, the fibre stresses and end forces of the
// three passes, the inclined fibres and the stops of an undefined law.
#include "laws/classical/classical.hpp"
#include "families/beams/multifibre.hpp"

#include "families/beams/space_beam.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::cross;
using testing::dot;
using testing::exit_status_of;
using testing::Frame;
using testing::unit;
using testing::max_abs;

constexpr double kE = 2.0e11, kNu = 0.25, kG = kE / (2 * (1 + kNu)), kRho = 7800.0;

// A multifibre section: its laws and fibres in the group's slots.
struct Section {
    FArray<int32_t> kprop = FArray<int32_t>(40);
    FArray<double> vpe = FArray<double>(80), vpg = FArray<double>(120);
    int32_t offset = 0;
    int64_t next = 9;
    bool prestressed = false;

    explicit Section(int32_t imod = 5, double yc = 0.0, double zc = 0.0, Vec3 axis = {0.0, 1.0, 0.0}) {
        kprop.fill(0);
        vpe.fill(0.0);
        vpg.fill(0.0);
        kprop(1) = imod;
        kprop(2) = 5;
        vpg(1) = yc;
        vpg(2) = zc;
        for (int32_t d = 0; d < 3; ++d) vpg(3 + d) = axis[d];
        vpg(7) = 1.0;
    }
    void law(int32_t model, double rho = kRho, double e = kE, double nu = kNu) {
        const int32_t l = ++kprop(4);
        kprop(2 * l + 3) = model;
        kprop(2 * l + 4) = offset;
        vpe(offset + 1) = rho;
        vpe(offset + 2) = e;
        vpe(offset + 3) = nu;
        offset += kel14(model);
    }
    void fibre(double a, double y, double z, int32_t law = 1) {
        ++kprop(3);
        for (double v : {double(law), a, y, z}) vpg(next++) = v;
    }
    void inclined(double a, double y0, double z0, double yl, double zl, int32_t law) {
        prestressed = true;
        ++kprop(3);
        for (double v : {double(law), a, y0, z0, yl, zl}) vpg(next++) = v;
    }
    FibreGroup group() { return FibreGroup{kprop.view(), vpe.view(), vpg.view(), prestressed}; }
};

// Four fibres of area a at (+-h, +-h), one elastic law.
Section square_section(double a, double h, double yc = 0.0, double zc = 0.0, Vec3 axis = {0.0, 1.0, 0.0}) {
    Section s(5, yc, zc, axis);
    s.law(1);
    for (double y : {h, -h})
        for (double z : {h, -h}) s.fibre(a, y, z);
    return s;
}

// The oblique member: from p0 along (1, 2, 2)/3, its axis vector oblique.
const Vec3 kAxis{1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}, kOblique{0.8, -0.5, 0.9};

FArray<double> member(double l, const Vec3 &axis = kAxis, const Vec3 &p0 = {0.5, -1.0, 2.0}) {
    const Vec3 d = unit(axis);
    FArray<double> x(6);
    for (int32_t c = 0; c < 3; ++c) {
        x(c + 1) = p0[c];
        x(c + 4) = p0[c] + l * d[c];
    }
    return x;
}

// Global values (12) of local ones (u, v, w, rx, ry, rz at node 1 and 2).
FArray<double> global_values(const Frame &f, const std::array<double, 12> &local, int32_t size = 12) {
    FArray<double> u(size);
    u.fill(0.0);
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t c = 0; c < 3; ++c)
            u(3 * t + c + 1) = local[3 * t] * f.x[c] + local[3 * t + 1] * f.y[c] + local[3 * t + 2] * f.z[c];
    return u;
}

// (Lambda^T K Lambda)(i, j) for the frame's rows, per 3 x 3 block of K
// (order n, the first 12 rows turned).
double turned_entry(const FArray<double> &k, int32_t n, const Frame &frame, int32_t i, int32_t j) {
    const int32_t bi = 3 * ((i - 1) / 3), bj = 3 * ((j - 1) / 3), ci = (i - 1) % 3, cj = (j - 1) % 3;
    double v = 0;
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t b = 0; b < 3; ++b) v += frame.row(a)[ci] * k(bi + a + 1 + n * (bj + b)) * frame.row(b)[cj];
    return v;
}

double at(const FArray<double> &k, int32_t n, int32_t i, int32_t j) { return k(i + n * (j - 1)); }

class Multifibre : public testing::ModelSandbox {};

// ------------------------------------------------------------ laws, frames

TEST_F(Multifibre, ParameterCountsOfTheFibreLaws) {
    const std::pair<int32_t, int32_t> counts[] = {{1, 3},   {113, 3}, {2, 7},   {105, 7},  {10, 6},  {8, 9},
                                                  {11, 4},  {42, 5},  {95, 11}, {106, 8},  {27, 23}, {31, 16},
                                                  {34, 17}, {35, 14}, {94, 22}, {76, 10},  {79, 12}, {52, 20},
                                                  {80, 84}, {90, 13}, {89, 30}, {91, 15},  {6, 0},   {0, 0},
                                                  {-1, 0},  {120, 0}, {121, 0}, {1000, 0}};
    for (const auto &[model, count] : counts) EXPECT_EQ(kel14(model), count) << model;
}

// A fibre law stores every real its law reads: the law runs on a view of
// exactly kel14's count (an index past it aborts in this bounds-checked
// build): the normal of model 20 and Hill's seven strengths of 46 (read by
// the criterion), law 2 of model 77, the plastic parts of 92 to 94.
TEST_F(Multifibre, EachFibreLawReadsWhatItStores) {
    Tensor sig, epsp, df, dg;
    sig(1, 1) = -3.0;
    sig(2, 2) = -1.0;
    sig(3, 3) = -2.0;
    for (const int32_t m : {20, 46, 77, 92, 93, 94}) {
        const int32_t n = kel14(m);
        FArray<double> v(n);
        for (int32_t k = 1; k <= n; ++k) v(k) = k == 3 ? 0.3 : k;
        if (m == 20 || m == 46) {
            FArray<int32_t> kp(50);
            kp(1) = m;
            double f = 0.0, pa = 0.0, dlam = 0.0, pb = 0.0;
            criter(sig, epsp, df, dg, v.view(), f, pa, dlam, pb, kp.view(), 3, 1);
        } else if (m == 77) {
            double e = 0.0, nu = 0.0;
            elasnl(sig, v.view(), 77, 1, e, nu);
        } else {
            FArray<double> par(50);
            int32_t icrit = 0;
            convpm(v.view(), par.view(), 50, m, icrit);
            EXPECT_EQ(par(m == 92 ? 9 : 1), m == 92 ? 16.0 : 11.0) << m;
        }
    }
}

TEST_F(Multifibre, FrameTakesThePerpendicularPartOfTheAxisAndThePreRotation) {
    Section s(5, 0.0, 0.0, kOblique);
    FArray<double> x = member(2.0);
    FibreFrame f = basomf(x.view(), s.vpg.view());
    const Frame want(kAxis, kOblique);
    EXPECT_NEAR(f.l, 2.0, 1e-14);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(f.axes.x[c], want.x[c], 1e-15);
        EXPECT_NEAR(f.axes.y[c], want.y[c], 1e-15);
        EXPECT_NEAR(f.axes.z[c], want.z[c], 1e-15);
    }
    // 90 degrees to first order: y = u + 1.5708 z0, z = z0 - 1.5708 u.
    s.vpg(6) = 90.0;
    f = basomf(x.view(), s.vpg.view());
    const double phi = 1.5707963267948966;
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(f.axes.y[c], want.y[c] + phi * want.z[c], 1e-14);
        EXPECT_NEAR(f.axes.z[c], want.z[c] - phi * want.y[c], 1e-14);
    }
    EXPECT_NEAR(std::sqrt(dot(f.axes.y, f.axes.y)), 1.862, 1e-3);
    EXPECT_NEAR(dot(f.axes.y, f.axes.z), 0.0, 1e-14);
}

TEST_F(Multifibre, AnAxisAlongTheBeamStops) {
    Section s(5, 0.0, 0.0, {2.0, 4.0, 4.0});
    FArray<double> x = member(3.0);
    EXPECT_EQ(exit_status_of([&] { basomf(x.view(), s.vpg.view()); }), 1);
    EXPECT_NE(screen().find("          PREMIER AXE D'INERTIE ( 0.20000E+01 0.40000E+01 0.40000E+01) CONFONDU AVEC\n"
                            "          L'AXE DE LA POUTRE DE COORDONNEES : 0.50000E+00-0.10000E+01 0.20000E+01"
                            " 0.15000E+01 0.10000E+01 0.40000E+01\n\n"
                            "          ERREUR D UTILISATION ** ARRET DU PROGRAMME **"),
              std::string::npos)
        << screen();
    EXPECT_NE(listing().find("ERREUR D UTILISATION ** ARRET DU PROGRAMME **"), std::string::npos);
}

// The frame of the current position: the global axes turned by node 1's
// rotation, carried onto the chord.
TEST_F(Multifibre, FrameOfTheCurrentPosition) {
    Section s;
    FArray<double> u(14);
    u.fill(0.0);
    FArray<double> along_x = member(2.0, {1, 0, 0}), along_y = member(2.0, {0, 1, 0});
    FibreFrame f = lgac14(along_x.view(), u.view(), s.vpg.view());
    const Vec3 want_x[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, want_y[3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const Vec3 *got[3] = {&f.axes.x, &f.axes.y, &f.axes.z};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR((*got[r])[c], want_x[r][c], 1e-15);
    f = lgac14(along_y.view(), u.view(), s.vpg.view());
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR((*got[r])[c], want_y[r][c], 1e-15);
    // A rotation 0.3 about the beam's own axis turns y and z by 0.3.
    u(4) = 0.3;
    f = lgac14(along_x.view(), u.view(), s.vpg.view());
    EXPECT_NEAR(f.axes.y[1], std::cos(0.3), 1e-15);
    EXPECT_NEAR(f.axes.y[2], std::sin(0.3), 1e-15);
    EXPECT_NEAR(f.axes.z[1], -std::sin(0.3), 1e-15);
    EXPECT_NEAR(f.axes.z[2], std::cos(0.3), 1e-15);
}

// ------------------------------------------------------------- section

TEST_F(Multifibre, SectionSumsAndTorsionFactor) {
    const double a = 2e-3, h = 0.05;
    Section s = square_section(a, h);
    s.vpg(7) = 0.0;
    SectionSums sums = torsmf(4, s.vpg.view());
    EXPECT_DOUBLE_EQ(sums.area, 4 * a);
    EXPECT_EQ(sums.ay, 0.0);
    EXPECT_EQ(sums.az, 0.0);
    EXPECT_EQ(sums.ayz, 0.0);
    EXPECT_DOUBLE_EQ(sums.iy, 4 * a * h * h);
    EXPECT_DOUBLE_EQ(sums.iz, 4 * a * h * h);
    EXPECT_DOUBLE_EQ(sums.ip, sums.iy + sums.iz);
    // J = 4 Iy Iz / (Iy + Iz) = Ip when Iy = Iz: the factor is 1.
    EXPECT_DOUBLE_EQ(sums.factor, 1.0);
    EXPECT_TRUE(sums.defined);
    // A given J: J / Ip; with a divisor d: J / (Ip d).
    s.vpg(8) = 3e-5;
    EXPECT_DOUBLE_EQ(torsmf(4, s.vpg.view()).factor, 3e-5 / sums.ip);
    s.vpg(7) = 2.0;
    EXPECT_DOUBLE_EQ(torsmf(4, s.vpg.view()).factor, 3e-5 / (sums.ip * 2.0));
    // An unsymmetric section: about the local origin, Ip about (Yc, Zc).
    Section t(5, 0.1, -0.2);
    t.law(1);
    t.fibre(1.0, 0.3, 0.1);
    t.fibre(2.0, -0.2, 0.4);
    t.vpg(7) = 0.0;
    const SectionSums u = section_sums(t.group());
    EXPECT_NEAR(u.yg, (0.3 - 0.4) / 3.0, 1e-15);
    EXPECT_NEAR(u.zg, (0.1 + 0.8) / 3.0, 1e-15);
    EXPECT_NEAR(u.ayz, 0.03 - 0.16, 1e-15);
    EXPECT_NEAR(u.ip, (0.04 + 0.09) + 2.0 * (0.09 + 0.36), 1e-15);
    EXPECT_NEAR(u.factor, 4.0 * u.iy * u.iz / (u.iy + u.iz) / u.ip, 1e-14);
}

TEST_F(Multifibre, TorsionFactorsWithoutAValue) {
    // Fibres at the origin: no estimate of J.
    Section origin(5);
    origin.law(1);
    origin.fibre(1.0, 0.0, 0.0);
    origin.vpg(7) = 0.0;
    EXPECT_FALSE(torsmf(1, origin.vpg.view()).defined);
    // Fibres on the torsion centre, off the origin: Ip = 0, which only a
    // divisor divides by.
    Section centre(5, 0.2, 0.1);
    centre.law(1);
    centre.fibre(1.0, 0.2, 0.1);
    centre.vpg(7) = 0.0;
    const SectionSums free = torsmf(1, centre.vpg.view());
    EXPECT_TRUE(free.defined);
    EXPECT_EQ(free.factor, 1.0);
    centre.vpg(7) = 1.0;
    EXPECT_FALSE(torsmf(1, centre.vpg.view()).defined);
}

// Family 14 steps 6 words over an inclined fibre (law type 20).
TEST_F(Multifibre, InclinedFibresTakeSixWords) {
    Section s(7);
    s.law(1);
    s.law(2);
    s.kprop(7) = kInclinedFibreLaw;
    s.inclined(3.0, 0.1, 0.2, 0.3, 0.4, 2);
    s.fibre(5.0, -0.5, 0.5, 1);
    const std::vector<Fibre> f = s.group().fibres();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_TRUE(f[0].inclined);
    EXPECT_EQ(f[0].yl, 0.3);
    EXPECT_EQ(f[0].zl, 0.4);
    EXPECT_FALSE(f[1].inclined);
    EXPECT_EQ(f[1].start, 15);
    EXPECT_EQ(f[1].area, 5.0);
    EXPECT_EQ(f[1].y0, -0.5);
    s.vpg(7) = 0.0;
    const SectionSums sums = tors14(2, s.kprop.view(), s.vpg.view());
    EXPECT_DOUBLE_EQ(sums.area, 8.0);
    EXPECT_NEAR(sums.ay, 0.3 - 2.5, 1e-15);
    // The frame of an inclined fibre: its direction first, rows orthonormal.
    const InclinedFibre i = inclined_fibre(f[0], 2.0);
    EXPECT_NEAR(i.a, 0.1, 1e-15);
    EXPECT_NEAR(i.b, 0.1, 1e-15);
    EXPECT_NEAR(i.c, 1.0 / std::sqrt(1.02), 1e-15);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t q = 0; q < 3; ++q) {
            double v = 0;
            for (int32_t k = 0; k < 3; ++k) v += i.f[r][k] * i.f[q][k];
            EXPECT_NEAR(v, r == q ? 1.0 : 0.0, 1e-15);
        }
    EXPECT_NEAR(i.f[0][1], 0.1 * i.c, 1e-15);
}

// ------------------------------------------------------------ stiffness

// The telling entries of a straight fibre per unit A / L, E from e at node
// 1 to f at node 2.
TEST_F(Multifibre, StraightFibreEntries) {
    const double l = 2.0, y = 0.3, z = -0.2, yc = 0.1, zc = 0.05, e = 3.0, f = 5.0, g1 = 1.5, g2 = 2.5, kt = 0.8;
    FArray<double> k(144);
    k.fill(0.0);
    rigcmf(k.view(), l, y, z, yc, zc, e, f, g1, g2, kt);
    const double omega = y * zc - z * yc, r2 = (y - yc) * (y - yc) + (z - zc) * (z - zc);
    struct Entry {
        int32_t i, j;
        double value;
    };
    const Entry entries[] = {{1, 1, (e + f) / 2},
                             {2, 2, 6 * (e + f) * y * y / (l * l)},
                             {2, 6, (4 * e + 2 * f) * y * y / l},
                             {2, 12, (2 * e + 4 * f) * y * y / l},
                             {5, 5, (3 * e + f) * z * z},
                             {11, 11, (e + 3 * f) * z * z},
                             {5, 11, (e + f) * z * z},
                             {1, 2, -y * (e - f) / l},
                             {1, 5, e * z},
                             {1, 6, -e * y},
                             {4, 4, 6 * (e + f) * omega * omega / (l * l) + 0.5 * (g1 + g2) * kt * r2}};
    for (const Entry &x : entries) EXPECT_NEAR(at(k, 12, x.i, x.j), x.value, 1e-12 * std::fabs(x.value)) << x.i << " " << x.j;
    // Only the upper triangle is written; the order-14 twin writes the same.
    EXPECT_EQ(at(k, 12, 2, 1), 0.0);
    FArray<double> k14(196);
    k14.fill(0.0);
    rigc14(k14.view(), l, y, z, yc, zc, e, f, g1, g2, kt);
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_EQ(at(k14, 14, i, j), at(k, 12, i, j));
}

// Four fibres at (+-h, +-h) on a member along X: the Euler-Bernoulli beam,
// I = 4 A h^2, and G J / L with J = Ip.
TEST_F(Multifibre, FourFibresMakeTheEulerBernoulliBeam) {
    const double a = 1e-3, h = 0.1, l = 2.5, i = 4 * a * h * h;
    Section s = square_section(a, h);
    FArray<double> x = member(l, {1, 0, 0}), k(144), none(200);
    none.fill(0.0);
    rigmf(s.kprop.view(), none.view(), s.vpe.view(), s.vpg.view(), x.view(), none.view(), k.view(), 2);
    const double ei = kE * i;
    struct Entry {
        int32_t i, j;
        double value;
    };
    const Entry entries[] = {{1, 1, kE * 4 * a / l},       {1, 7, -kE * 4 * a / l},      {2, 2, 12 * ei / (l * l * l)},
                             {2, 6, 6 * ei / (l * l)},      {6, 6, 4 * ei / l},           {6, 12, 2 * ei / l},
                             {3, 3, 12 * ei / (l * l * l)}, {3, 5, -6 * ei / (l * l)},    {5, 5, 4 * ei / l},
                             {4, 4, kG * 2 * i / l},        {4, 10, -kG * 2 * i / l},     {2, 8, -12 * ei / (l * l * l)},
                             {1, 2, 0.0},                   {1, 6, 0.0},                  {4, 2, 0.0}};
    for (const Entry &x : entries)
        EXPECT_NEAR(at(k, 12, x.i, x.j), x.value, 1e-12 * max_abs(k)) << x.i << " " << x.j;
    for (int32_t p = 1; p <= 12; ++p)
        for (int32_t q = 1; q <= 12; ++q) EXPECT_EQ(at(k, 12, p, q), at(k, 12, q, p));
}

// On the oblique member with an eccentric section and torsion centre: no
// force for the rigid-body motions, and the member along X turned.
TEST_F(Multifibre, StiffnessIsInvariant) {
    Section oblique(5, 0.02, -0.03, kOblique), along_x(5, 0.02, -0.03);
    for (Section *s : {&oblique, &along_x}) {
        s->law(1);
        s->law(1, kRho, 0.5 * kE);
        s->fibre(1e-3, 0.1, 0.05, 1);
        s->fibre(2e-3, -0.08, 0.07, 2);
        s->fibre(1.5e-3, 0.03, -0.12, 1);
    }
    const double l = 3.0;
    FArray<double> xo = member(l), xx = member(l, {1, 0, 0}), ko(144), kx(144), none(200);
    none.fill(0.0);
    rigmf(oblique.kprop.view(), none.view(), oblique.vpe.view(), oblique.vpg.view(), xo.view(), none.view(),
          ko.view(), 2);
    rigmf(along_x.kprop.view(), none.view(), along_x.vpe.view(), along_x.vpg.view(), xx.view(), none.view(),
          kx.view(), 2);
    const Frame frame(kAxis, kOblique);
    for (int32_t i = 1; i <= 12; ++i)
        for (int32_t j = 1; j <= 12; ++j)
            EXPECT_NEAR(at(ko, 12, i, j), turned_entry(kx, 12, frame, i, j), 1e-12 * max_abs(kx)) << i << ' ' << j;
    // Rigid motions: translations and small rotations about the origin.
    for (int32_t m = 0; m < 6; ++m) {
        Vec3 t{0, 0, 0};
        t[m % 3] = 1e-3;
        FArray<double> u(12);
        for (int32_t node = 0; node < 2; ++node) {
            const Vec3 p{xo(3 * node + 1), xo(3 * node + 2), xo(3 * node + 3)};
            const Vec3 d = m < 3 ? t : cross(t, p);
            for (int32_t c = 0; c < 3; ++c) {
                u(6 * node + c + 1) = d[c];
                u(6 * node + c + 4) = m < 3 ? 0.0 : t[c];
            }
        }
        for (int32_t i = 1; i <= 12; ++i) {
            double r = 0;
            for (int32_t j = 1; j <= 12; ++j) r += at(ko, 12, i, j) * u(j);
            EXPECT_NEAR(r, 0.0, 1e-12 * max_abs(ko)) << "mode " << m << " row " << i;
        }
    }
}

// Laws 2 to 9 carry no stiffness; a fibre whose law is not in the group
// stops the run.
TEST_F(Multifibre, FibreLawsOfTheStiffness) {
    Section s(5);
    s.law(4);
    s.fibre(1e-3, 0.1, 0.1);
    FArray<double> x = member(2.0), k(144), none(200);
    none.fill(0.0);
    rigmf(s.kprop.view(), none.view(), s.vpe.view(), s.vpg.view(), x.view(), none.view(), k.view(), 2);
    EXPECT_EQ(max_abs(k), 0.0);
    s.vpg(9) = 2.0; // law 2 of a group of one law
    EXPECT_EQ(exit_status_of([&] {
                  rigmf(s.kprop.view(), none.view(), s.vpe.view(), s.vpg.view(), x.view(), none.view(), k.view(), 2);
              }),
              1);
    EXPECT_NE(listing().find("               Le modele materiel numero   0 n est pas defini\n"
                             "                           STOP dans RIGMF\n"),
              std::string::npos)
        << listing();
}

// The geometric stiffness of a fibre per unit A / L, and that of a section
// under a uniform stress: minus that of the standard beam under the same
// axial force.
TEST_F(Multifibre, GeometricStiffness) {
    const double l = 2.0, s1 = 3.0, s2 = 5.0, yc = 0.2, zc = -0.1, s = s1 + s2;
    FArray<double> k(144), stress(12);
    k.fill(0.0);
    stress.fill(0.0);
    stress(7) = s1;
    stress(10) = s2;
    int64_t position = 6;
    kgeomf(k.view(), l, stress.view(), yc, zc, position);
    EXPECT_EQ(position, 12);
    struct Entry {
        int32_t i, j;
        double value;
    };
    const Entry entries[] = {{2, 2, -0.6 * s},
                             {3, 3, -0.6 * s},
                             {2, 8, 0.6 * s},
                             {2, 6, -l * s2 / 10},
                             {2, 12, -l * s1 / 10},
                             {3, 5, l * s2 / 10},
                             {3, 11, l * s1 / 10},
                             {6, 8, l * s2 / 10},
                             {5, 9, -l * s2 / 10},
                             {6, 6, -(s1 + s2 / 3) * l * l / 10},
                             {12, 12, -(s1 / 3 + s2) * l * l / 10},
                             {6, 12, s * l * l / 60},
                             {2, 4, 0.6 * s * zc},
                             {3, 4, -0.6 * s * yc},
                             {4, 4, -0.6 * s * (yc * yc + zc * zc)},
                             {4, 5, yc * l * s2 / 10},
                             {4, 6, zc * l * s2 / 10},
                             {4, 11, yc * l * s1 / 10},
                             {4, 12, zc * l * s1 / 10},
                             {1, 1, 0.0}};
    for (const Entry &x : entries) EXPECT_NEAR(at(k, 12, x.i, x.j), x.value, 1e-13) << x.i << " " << x.j;

    // The section of four fibres under sigma on an oblique member.
    const double a = 1e-3, sigma = 2e6;
    Section sec = square_section(a, 0.1, 0.0, 0.0, kOblique);
    FArray<double> x = member(l), kg(144), ks(144), none(200), fibres(40);
    none.fill(0.0);
    fibres.fill(0.0);
    for (int32_t f = 0; f < 4; ++f) fibres(6 * f + 1) = fibres(6 * f + 4) = sigma;
    rigmf(sec.kprop.view(), none.view(), sec.vpe.view(), sec.vpg.view(), x.view(), fibres.view(), kg.view(), 222);
    FArray<double> vpg(13);
    vpg.fill(0.0);
    vpg(1) = 4 * a;
    for (int32_t d = 0; d < 3; ++d) vpg(11 + d) = kOblique[d];
    ksigpt2(ks.view(), x.view(), 4 * a * sigma, sec.vpe.view(), vpg.view());
    for (int32_t q = 1; q <= 144; ++q) EXPECT_NEAR(kg(q), -ks(q), 1e-12 * max_abs(ks)) << q;
}

// The inclined fibre: along the beam it is a straight fibre without the
// Saint-Venant term; across it, c^3 E A / L on the axial displacements.
TEST_F(Multifibre, InclinedFibreMatrix) {
    const double l = 2.0, y = 0.3, z = -0.2, yc = 0.1, zc = 0.05, e = 3.0, f = 5.0;
    FArray<double> ki(196), ks(196);
    ki.fill(0.0);
    ks.fill(0.0);
    rigl14(ki.view(), l, y, z, y, z, yc, zc, e, f, 0.7);
    rigc14(ks.view(), l, y, z, yc, zc, e, f, 0.0, 0.0, 0.7);
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_NEAR(at(ki, 14, i, j), at(ks, 14, i, j), 1e-12 * max_abs(ks));
    ki.fill(0.0);
    rigl14(ki.view(), l, 0.0, 0.0, 0.4, 0.2, 0.1, 0.0, e, e, 1.0);
    const double c = 1.0 / std::sqrt(1.0 + 0.04 + 0.01);
    EXPECT_NEAR(at(ki, 14, 1, 1), c * c * c * e, 1e-14);
    EXPECT_NEAR(at(ki, 14, 1, 7), -c * c * c * e, 1e-14);
    // The twist lever tau = b (y - Yc) - a (z - Zc) = -0.01 along this
    // fibre: its own terms c^3 E tau^2 on (rx1, rx1), scaled by the factor.
    ks.fill(0.0);
    rigl14(ks.view(), l, 0.0, 0.0, 0.4, 0.2, 0.1, 0.0, e, e, 0.0);
    const double twist = c * c * c * e * 1e-4;
    EXPECT_NEAR(at(ki, 14, 4, 4) - at(ks, 14, 4, 4), twist, 1e-12 * twist);
    EXPECT_NEAR(at(ki, 14, 4, 10) - at(ks, 14, 4, 10), -twist, 1e-12 * twist);
    EXPECT_NEAR(at(ki, 14, 1, 4) - at(ks, 14, 1, 4), 0.0, 1e-12 * twist);
}

// The sliding degrees of freedom that nothing stiffens are held.
TEST_F(Multifibre, SlidingIsHeldInFamily14) {
    Section s(7);
    s.law(1);
    s.fibre(1e-3, 0.1, 0.0);
    FArray<double> x = member(2.0, {1, 0, 0}), k(196), none(200);
    none.fill(0.0);
    rig14(s.kprop.view(), none.view(), s.vpe.view(), s.vpg.view(), x.view(), none.view(), k.view(), 2);
    EXPECT_DOUBLE_EQ(at(k, 14, 13, 13), 1e20);
    EXPECT_DOUBLE_EQ(at(k, 14, 14, 14), 1e20);
    EXPECT_EQ(at(k, 14, 13, 1), 0.0);
    // Model 6 under ICOD 22 takes the frame of the current position: the
    // rotation of node 1 about the beam axis turns the section.
    Section t(6);
    t.law(1);
    t.fibre(1e-3, 0.1, 0.0);
    FArray<double> u(14), kt(196), k0(196);
    u.fill(0.0);
    u(4) = std::acos(0.0);
    rig14(t.kprop.view(), u.view(), t.vpe.view(), t.vpg.view(), x.view(), none.view(), kt.view(), 22);
    rig14(t.kprop.view(), u.view(), t.vpe.view(), t.vpg.view(), x.view(), none.view(), k0.view(), 2);
    // The fibre at y = 0.1 bends the plane of v in the reference frame and
    // that of w once turned by 90 degrees.
    EXPECT_GT(at(k0, 14, 2, 2), 0.0);
    EXPECT_NEAR(at(kt, 14, 3, 3), at(k0, 14, 2, 2), 1e-9 * at(k0, 14, 2, 2));
    EXPECT_NEAR(at(kt, 14, 2, 2), 0.0, 1e-9 * at(k0, 14, 2, 2));
}

// ------------------------------------------------- mass and self weight

TEST_F(Multifibre, MassOfAFibreOnTheTorsionCentre) {
    Section s(5, 0.1, 0.2);
    s.law(1, 2500.0);
    s.fibre(0.04, 0.1, 0.2);
    const double l = 3.0, m = 2500.0 * 0.04 * l;
    FArray<double> x = member(l, {1, 0, 0}), k(144);
    calmas.mass = 0.0;
    maspmf(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), k.view());
    EXPECT_DOUBLE_EQ(calmas.mass, m);
    EXPECT_DOUBLE_EQ(at(k, 12, 1, 1), 0.33333333333 * m);
    EXPECT_DOUBLE_EQ(at(k, 12, 1, 7), 0.166666666666 * m);
    EXPECT_DOUBLE_EQ(at(k, 12, 2, 2), 13 * m / 35);
    EXPECT_DOUBLE_EQ(at(k, 12, 4, 4), 0.0);
    EXPECT_DOUBLE_EQ(at(k, 12, 2, 4), 0.35 * 0.2 * m);
    EXPECT_DOUBLE_EQ(at(k, 12, 3, 10), -0.15 * 0.1 * m);
    EXPECT_DOUBLE_EQ(at(k, 12, 4, 11), -0.1 * m * l / 30);
    EXPECT_DOUBLE_EQ(at(k, 12, 10, 12), -0.2 * m * l / 20);
    EXPECT_DOUBLE_EQ(at(k, 12, 12, 10), at(k, 12, 10, 12));
}

// On the oblique member: m per rigid translation, the mass moment of the
// fibres for a rigid rotation about the beam, each fibre's own density.
TEST_F(Multifibre, MassOfATurnedSection) {
    Section s(5, 0.0, 0.0, kOblique);
    s.law(1, 2000.0);
    s.law(1, 8000.0);
    s.fibre(0.01, 0.1, 0.2, 1);
    s.fibre(0.002, -0.3, 0.05, 2);
    const double l = 2.0, mu = 2000.0 * 0.01 + 8000.0 * 0.002;
    const double j = 2000.0 * 0.01 * 0.05 + 8000.0 * 0.002 * (0.09 + 0.0025);
    FArray<double> x = member(l), k(144);
    maspmf(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), k.view());
    EXPECT_DOUBLE_EQ(calmas.mass, mu * l);
    const Frame frame(kAxis, kOblique);
    for (int32_t d = 0; d < 3; ++d) {
        FArray<double> u(12);
        u.fill(0.0);
        u(d + 1) = u(d + 7) = 1.0;
        double e = 0;
        for (int32_t p = 1; p <= 12; ++p)
            for (int32_t q = 1; q <= 12; ++q) e += u(p) * at(k, 12, p, q) * u(q);
        // 1/3 and 1/6 are the decimal constants 0.33333333333, 0.166666666666.
        EXPECT_NEAR(e, mu * l, 1e-11 * mu * l) << d;
    }
    const FArray<double> twist = global_values(frame, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0});
    double e = 0;
    for (int32_t p = 1; p <= 12; ++p)
        for (int32_t q = 1; q <= 12; ++q) e += twist(p) * at(k, 12, p, q) * twist(q);
    EXPECT_NEAR(e, j * l, 1e-10 * j * l);
    // A fibre whose law is not in the group stops the run.
    s.vpg(9) = 3.0;
    EXPECT_EQ(exit_status_of([&] { maspmf(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), k.view()); }), 1);
    EXPECT_NE(listing().find("               Le modele materiel numero   0 n est pas defini\n"
                             "                             STOP dans MASP4C\n"),
              std::string::npos)
        << listing();
}

// An inclined fibre weighs by its length; its polar terms by its places.
TEST_F(Multifibre, MassOfAnInclinedFibre) {
    Section s(7);
    s.law(1, 1000.0);
    s.kprop(5) = kInclinedFibreLaw;
    s.inclined(0.01, 0.1, 0.0, 0.3, 0.4, 1);
    const double l = 2.0, a = 0.1, b = 0.2, sl = std::sqrt(1 + a * a + b * b), m = 1000.0 * 0.01 * sl;
    FArray<double> x = member(l, {1, 0, 0}), k(196);
    masp14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), k.view());
    EXPECT_NEAR(calmas.mass, m * l, 1e-14 * m * l);
    const double j1 = m * (0.6 * 0.01 + 0.3 * 0.03 + 0.1 * 0.25), j2 = m * (0.1 * 0.01 + 0.3 * 0.03 + 0.6 * 0.25);
    EXPECT_NEAR(at(k, 14, 4, 4), j1 * l * 0.33333333333, 1e-14 * j1);
    EXPECT_NEAR(at(k, 14, 10, 10), j2 * l * 0.33333333333, 1e-14 * j2);
    EXPECT_EQ(at(k, 14, 4, 10), 0.0);
    EXPECT_EQ(at(k, 14, 13, 13), 0.0);
}

TEST_F(Multifibre, SelfWeight) {
    Section s = square_section(2e-3, 0.1, 0.0, 0.0, kOblique);
    const double l = 2.0, at_ = 8e-3;
    FArray<double> x = member(l), f(12), body(3);
    const Frame frame(kAxis, kOblique);
    // Across the member along local y, then along the member.
    for (int32_t d = 0; d < 3; ++d) body(d + 1) = 1e4 * frame.y[d];
    poimf(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), body.view(), f.view());
    const Vec3 end{0, at_ * 1e4 * l / 2, 0}, moment{0, 0, at_ * 1e4 * l * l / 12};
    for (int32_t d = 0; d < 3; ++d) {
        const double force = end[1] * frame.y[d], couple = moment[2] * frame.z[d];
        EXPECT_NEAR(f(d + 1), force, 1e-10);
        EXPECT_NEAR(f(d + 7), force, 1e-10);
        EXPECT_NEAR(f(d + 4), couple, 1e-10);
        EXPECT_NEAR(f(d + 10), -couple, 1e-10);
    }
    for (int32_t d = 0; d < 3; ++d) body(d + 1) = 1e4 * frame.x[d];
    poimf(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), body.view(), f.view());
    for (int32_t d = 0; d < 3; ++d) {
        EXPECT_NEAR(f(d + 1), at_ * 1e4 * l / 2 * frame.x[d], 1e-10);
        EXPECT_NEAR(f(d + 4), 0.0, 1e-10);
        EXPECT_NEAR(f(d + 10), 0.0, 1e-10);
    }
}

// A composite section: the body force handed in is the group's first
// density (that of the first law, as the loads take it) times the
// acceleration; each fibre weighs by its own law's density, as in the mass.
TEST_F(Multifibre, SelfWeightOfACompositeSectionWeighsEachFibreByItsDensity) {
    Section s(5, 0.0, 0.0, kOblique);
    s.law(1, 2000.0);
    s.law(1, 8000.0);
    s.fibre(0.01, 0.1, 0.2, 1);
    s.fibre(0.002, -0.3, 0.05, 2);
    const double l = 2.0, g[3] = {0.0, -10.0, 0.0};
    FArray<double> x = member(l), f(12), body(3);
    for (int32_t d = 0; d < 3; ++d) body(d + 1) = 2000.0 * g[d];
    poimf(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), body.view(), f.view());
    const double weight = (2000.0 * 0.01 + 8000.0 * 0.002) * l;
    for (int32_t d = 0; d < 3; ++d) EXPECT_NEAR(f(d + 1) + f(d + 7), weight * g[d], 1e-10) << d;
}

// An inclined fibre under a weight along the beam: the lever arms of its
// ends turn it into end forces across, and no sliding load.
TEST_F(Multifibre, SelfWeightOfAnInclinedFibre) {
    Section s(7);
    s.law(1);
    s.kprop(5) = kInclinedFibreLaw;
    s.inclined(0.01, 0.1, 0.0, 0.3, 0.0, 1);
    const double l = 2.0, scaled = 0.01 * std::sqrt(1.01), px = 50.0;
    FArray<double> x = member(l, {1, 0, 0}), f(14), body(3);
    f.fill(9.0);
    body(1) = px;
    body(2) = body(3) = 0.0;
    poi14(s.kprop.view(), s.vpe.view(), s.vpg.view(), x.view(), body.view(), f.view());
    const double s0 = scaled * 0.1, sl = scaled * 0.3;
    EXPECT_NEAR(f(1), scaled * px * l / 2, 1e-14);
    EXPECT_NEAR(f(2), px * (s0 + sl) / 2, 1e-14);
    EXPECT_NEAR(f(8), -px * (s0 + sl) / 2, 1e-14);
    EXPECT_NEAR(f(6), (sl - s0) * px * l / 12, 1e-14);
    EXPECT_NEAR(f(12), -(sl - s0) * px * l / 12, 1e-14);
    EXPECT_EQ(f(13), 0.0);
    EXPECT_EQ(f(14), 0.0);
}

// ------------------------------------------------ stresses and end forces

struct Stresses : Multifibre {
    static constexpr double kL = 2.0, kA = 1e-3, kH = 0.1;
    Section s = square_section(kA, kH, 0.0, 0.0, kOblique);
    Frame frame{kAxis, kOblique};
    FArray<double> x = member(kL), record = FArray<double>(60);

    void SetUp() override {
        Multifibre::SetUp();
        record.fill(7.0);
    }
    double fibre(int32_t k, int32_t v) { return record(6 * (k - 1) + v); }
    double force(int32_t node, int32_t q) { return record(24 + 6 * (node - 1) + q); }
};

TEST_F(Stresses, PureStretch) {
    const double delta = 1e-4;
    FArray<double> u = global_values(frame, {0, 0, 0, 0, 0, 0, delta, 0, 0, 0, 0, 0});
    conpmf(s.kprop.view(), u.view(), s.vpe.view(), s.vpg.view(), x.view(), record.view(), 2);
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t v = 1; v <= 6; ++v) EXPECT_NEAR(fibre(k, v), v % 3 == 1 ? kE * delta / kL : 0.0, 1e-3) << k << v;
    for (int32_t node = 1; node <= 2; ++node) {
        EXPECT_NEAR(force(node, 1), 4 * kA * kE * delta / kL, 1e-6);
        for (int32_t q = 2; q <= 6; ++q) EXPECT_NEAR(force(node, q), 0.0, 1e-6);
    }
    EXPECT_EQ(record(37), 7.0);
}

// The torsion shear only in pass 71, with the torsion factor.
TEST_F(Stresses, PureTwist) {
    const double theta = 2e-3, kt = 0.8;
    s.vpg(7) = kt;
    FArray<double> u = global_values(frame, {0, 0, 0, 0, 0, 0, 0, 0, 0, theta, 0, 0});
    contmf(x.view(), s.kprop.view(), s.vpe.view(), s.vpg.view(), u.view(), record.view(), 2);
    const double g2 = kE / (1 + kNu) * kt * theta / (2 * kL);
    const double y[4] = {kH, kH, -kH, -kH}, z[4] = {kH, -kH, kH, -kH};
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t node = 0; node < 2; ++node) {
            EXPECT_NEAR(fibre(k, 3 * node + 1), 0.0, 1e-6);
            EXPECT_NEAR(fibre(k, 3 * node + 2), -g2 * z[k - 1], 1e-6 * g2);
            EXPECT_NEAR(fibre(k, 3 * node + 3), g2 * y[k - 1], 1e-6 * g2);
        }
    EXPECT_EQ(force(1, 1), 7.0); // no end forces in this pass
    conpmf(s.kprop.view(), u.view(), s.vpe.view(), s.vpg.view(), x.view(), record.view(), 2);
    for (int32_t v = 1; v <= 36; ++v) EXPECT_NEAR(record(v), 0.0, 1e-6) << v;
}

// Bending by end moments M about local z (v'' = M / EI): sigma = -E y v''
// at both ends; M3 = M, T2 = 0.  Pass 72 sums the same end forces from the
// stored stresses.
TEST_F(Stresses, BendingAndTheStoredStressPass) {
    const double i = 4 * kA * kH * kH, m = 5e3, curvature = m / (kE * i);
    FArray<double> u = global_values(frame, {0, 0, 0, 0, 0, 0, 0, curvature * kL * kL / 2, 0, 0, 0, curvature * kL});
    conpmf(s.kprop.view(), u.view(), s.vpe.view(), s.vpg.view(), x.view(), record.view(), 2);
    const double y[4] = {kH, kH, -kH, -kH};
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_NEAR(fibre(k, 1), -m * y[k - 1] / i, 1e-6 * m * kH / i) << k;
        EXPECT_NEAR(fibre(k, 4), -m * y[k - 1] / i, 1e-6 * m * kH / i) << k;
    }
    const double want[6] = {0, 0, 0, 0, 0, m};
    for (int32_t node = 1; node <= 2; ++node)
        for (int32_t q = 1; q <= 6; ++q) EXPECT_NEAR(force(node, q), want[q - 1], 1e-6 * m) << node << q;
    std::vector<double> forces(record.data() + 24, record.data() + 36);
    for (int32_t v = 25; v <= 36; ++v) record(v) = 0.0;
    FArray<double> state(200);
    state.fill(0.0);
    cont.nsig = 60;
    contnmf(record.view(), u.view(), x.view(), state.view(), s.vpe.view(), s.kprop.view(), s.vpg.view(), 2);
    for (int32_t v = 25; v <= 36; ++v) EXPECT_NEAR(record(v), forces[size_t(v - 25)], 1e-9 * m) << v;
}

// Pass 72's root sums: one per node, over the fibres of that node only.
TEST_F(Stresses, RootSumsOfTheStoredPassPerNode) {
    const int32_t c = 60;
    cont.nsig = c;
    FArray<double> state(200), u(12);
    state.fill(0.0);
    u.fill(0.0);
    record.fill(0.0);
    double node1 = 0.0, node2 = 0.0;
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t v = 1; v <= 6; ++v) {
            const double value = 0.5 * k + 0.1 * v;
            state(c + 6 * (k - 1) + v) = value;
            const double weight = v % 3 == 1 ? 1.0 : 2.0;
            (v <= 3 ? node1 : node2) += weight * value * value;
        }
    contnmf(record.view(), u.view(), x.view(), state.view(), s.vpe.view(), s.kprop.view(), s.vpg.view(), 2);
    EXPECT_DOUBLE_EQ(state(2 * c + 1), std::sqrt(node1));
    EXPECT_DOUBLE_EQ(state(2 * c + 2), std::sqrt(node2));
}

// The end-force terms of one stored fibre block.
TEST_F(Stresses, EndForceTermsOfAFibre) {
    Section t(5, 0.05, -0.02);
    t.law(1);
    t.fibre(2e-3, 0.3, -0.1);
    FArray<double> stress(12), xx = member(kL, {1, 0, 0});
    const double s1 = 4.0, ty1 = 1.0, tz1 = -2.0, s2 = 6.0, ty2 = 3.0, tz2 = 0.5, a = 2e-3, y = 0.3, z = -0.1;
    stress.fill(0.0);
    for (int32_t v = 1; v <= 6; ++v) stress(6 + v) = std::array<double, 6>{s1, ty1, tz1, s2, ty2, tz2}[size_t(v - 1)];
    const std::array<double, 12> t12 = effomf(8, 6, stress.view(), t.vpg.view(), xx.view());
    const double mx = ((ty1 + ty2) * (z + 0.02) - (tz1 + tz2) * (y - 0.05)) * a / 2;
    const double want[12] = {a * (s1 + s2) / 2, y * a * (s1 - s2) / kL, z * a * (s1 - s2) / kL, mx,
                             -z * s1 * a,       y * s1 * a,             a * (s1 + s2) / 2,      y * a * (s1 - s2) / kL,
                             z * a * (s1 - s2) / kL, mx,                -z * s2 * a,            y * s2 * a};
    for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(t12[k], want[k], 1e-15) << k;
    // A family-14 inclined fibre with the same place at both ends gives the
    // same terms, and its sliding terms A (s1 + s2) / 2.
    Section u(7, 0.05, -0.02);
    u.law(1);
    u.kprop(5) = kInclinedFibreLaw;
    u.inclined(2e-3, 0.3, -0.1, 0.3, -0.1, 1);
    const std::array<double, 14> t14 = effo14(8, 6, u.kprop.view(), stress.view(), u.vpg.view(), xx.view());
    for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(t14[k], want[k], 1e-15) << k;
    EXPECT_NEAR(t14[12], a * (s1 + s2) / 2, 1e-15);
    EXPECT_NEAR(t14[13], a * (s1 + s2) / 2, 1e-15);
}

// An inclined fibre: its strain along itself is c^2 times the beam's axial
// strain, plus the sliding strain (sl2 - sl1) c / L; the end forces take
// its stress back to the element's axes on the area A s, and FP sums its
// sliding terms.
TEST_F(Stresses, InclinedFibreStrain) {
    Section t(7);
    t.law(1);
    t.kprop(5) = kInclinedFibreLaw;
    t.inclined(1e-3, 0.0, 0.0, 0.4, 0.0, 1);
    const double a = 0.2, c = 1.0 / std::sqrt(1 + a * a), area = 1e-3;
    FArray<double> xx = member(kL, {1, 0, 0}), u(14), rec(40);
    u.fill(0.0);
    rec.fill(0.0);
    u(7) = 1e-4;
    conp14(t.kprop.view(), u.view(), t.vpe.view(), t.vpg.view(), xx.view(), rec.view(), 2, 7);
    EXPECT_NEAR(rec(1), kE * c * c * 1e-4 / kL, 1e-6);
    EXPECT_NEAR(rec(4), kE * c * c * 1e-4 / kL, 1e-6);
    u(7) = 0.0;
    u(14) = 5e-5;
    conp14(t.kprop.view(), u.view(), t.vpe.view(), t.vpg.view(), xx.view(), rec.view(), 2, 7);
    const double sigma = kE * 5e-5 * c / kL;
    EXPECT_NEAR(rec(1), sigma, 1e-9 * sigma);
    EXPECT_NEAR(rec(2), 0.0, 1e-9 * sigma);
    EXPECT_NEAR(rec(7), area * c * sigma, 1e-12 * sigma);
    EXPECT_NEAR(rec(8), 0.4 * area * c * sigma / kL, 1e-12 * sigma);
    EXPECT_NEAR(rec(13), -area * sigma, 1e-12 * sigma);
    EXPECT_NEAR(rec(14), area * c * sigma, 1e-12 * sigma);
    EXPECT_NEAR(rec(20), -area * sigma, 1e-12 * sigma);
}

// Second-order terms (family 14, ICOD 721, models 6 and 10): a centred
// fibre under N and a transverse displacement v2 gives the end forces of
// the classical geometric stiffness, T2 = 1.2 N v2 / L and M3 = N v2 / 10 at
// node 1; model 5 gives none.
TEST_F(Stresses, SecondOrderTermsOfFamily14) {
    const double delta = 1e-4, v2 = 1e-3, a = 1e-3, n = kE * a * delta / kL;
    FArray<double> xx = member(kL, {1, 0, 0}), u(14), rec(40);
    u.fill(0.0);
    u(7) = delta;
    u(8) = v2;
    for (int32_t imod : {6, 5}) {
        Section t(imod);
        t.law(1);
        t.fibre(a, 0.0, 0.0);
        rec.fill(0.0);
        conp14(t.kprop.view(), u.view(), t.vpe.view(), t.vpg.view(), xx.view(), rec.view(), 2, 721);
        const double second = imod == 6 ? 1.0 : 0.0;
        EXPECT_NEAR(rec(7), n, 1e-9 * n);
        EXPECT_NEAR(rec(8), second * 1.2 * n * v2 / kL, 1e-9 * n * v2);
        EXPECT_NEAR(rec(12), second * n * v2 / 10, 1e-9 * n * v2);
        EXPECT_NEAR(rec(15), -second * 1.2 * n * v2 / kL, 1e-9 * n * v2);
    }
}

TEST_F(Stresses, UndefinedLawsStopThePasses) {
    s.vpg(9) = 0.0;
    FArray<double> u(12);
    u.fill(0.0);
    struct Pass {
        std::function<void()> run;
        const char *text;
    };
    const Pass passes[] = {
        {[&] { contmf(x.view(), s.kprop.view(), s.vpe.view(), s.vpg.view(), u.view(), record.view(), 2); },
         "               Le modele materiel numero   0 n est pas definit\n                           STOP dans CONTMF"},
        {[&] { conpmf(s.kprop.view(), u.view(), s.vpe.view(), s.vpg.view(), x.view(), record.view(), 2); },
         "               Le modele materiel numero   0 n'est pas defini\n                           STOP dans CONPMF"}};
    for (const Pass &p : passes) {
        const size_t before = screen().size();
        EXPECT_EQ(exit_status_of(p.run), 1);
        EXPECT_NE(screen().find(p.text, before), std::string::npos) << screen();
        EXPECT_NE(listing().find(p.text), std::string::npos);
    }
}

} // namespace
} // namespace voran
