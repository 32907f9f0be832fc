// The element routine and the group reader of family 6 (interface elements
// FDQ6, FDP12, FDH16): stiffness against hand-computed nodal forces of a
// straight element, its scaling with the reference thickness, the point
// states by law and module (TACT, TCNL, DUVU, PROB), the local stresses and
// the released forces, which must balance the stiffness, the option codes
// refused, and the group records with their printout and refusals.
#include "families/joints/family06.hpp"
#include "fe/family_routines.hpp"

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

using testing::exit_status_of;

constexpr double kCoeri = 2.0e6, kE = 1.0e-3;

class InterfaceElement06 : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    InterfaceElement06() : ElementWork(16, 48) {}

    std::string type;
    int32_t ndim = 2, nnode = 0, npi = 0;
    std::vector<double> coords;

    void SetUp() override {
        ModelSandbox::SetUp();
        modex.keyword = "TACT";
        asse.nsym = 1; // full element matrices
        kprop.fill(0);
        vprop.fill(0.0);
        kprop(1) = 1;
        kprop(2) = 1;
        kprop(3) = 1;
        vprop(1) = kCoeri;
        tact1.word(3) = kE;
    }

    // FDQ6 on the x axis from 0 to `length`, faces coincident, normals (0, 1).
    void fdq6(double length) {
        codl.ndim = ndim = 2;
        type = "FDQ6";
        nnode = 6;
        coords = {0, 0, length, 0, length, 0, 0, 0, length / 2, 0, length / 2, 0};
        tact2.word(1) = 3;
        tact2.word(2) = 12;
        for (int32_t p = 1; p <= 3; ++p) {
            vlong(2 * p - 1) = 0.0;
            vlong(2 * p) = 1.0;
        }
        call(1);
    }

    // FDH16 on the square [0, 2] x [0, 2] at z = 0, normals (0, 0, 1).
    void fdh16() {
        codl.ndim = ndim = 3;
        kprop(2) = 0;
        type = "FDH16";
        nnode = 16;
        const double xy[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
        const int32_t face1[8] = {1, 2, 3, 4, 9, 10, 11, 12};
        coords.assign(48, 0.0);
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t n : {face1[i], face1[i] + 4}) {
                coords[3 * (n - 1)] = xy[i][0];
                coords[3 * (n - 1) + 1] = xy[i][1];
            }
        tact2.word(1) = 9;
        tact2.word(2) = 54;
        for (int32_t p = 1; p <= 9; ++p) {
            vlong(3 * p - 2) = vlong(3 * p - 1) = 0.0;
            vlong(3 * p) = 1.0;
        }
        call(1);
    }

    int32_t ndle() const { return ndim * nnode; }

    // Calls elem06 with option icod, the coordinates as the mesh has them.
    ElementCall call(int32_t icod) {
        for (std::size_t i = 0; i < coords.size(); ++i) vcore(int64_t(i) + 1) = coords[i];
        ElementCall c = element_call(1, nnode, ndle(), type);
        c.npi = npi;
        c.icod = icod;
        elem06(c);
        npi = c.npi;
        return c;
    }

    // The full stiffness matrix for element state value `state`.
    std::vector<double> stiffness(double state = 0.0) {
        vpts(1) = state;
        call(2);
        return std::vector<double>(&vke(1), &vke(1) + ndle() * ndle());
    }

    // K u for the degree-of-freedom values u.
    std::vector<double> times(const std::vector<double> &k, const std::vector<double> &u) const {
        const int32_t n = ndle();
        std::vector<double> f(n, 0.0);
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) f[i] += k[size_t(i + n * j)] * u[size_t(j)];
        return f;
    }

    // Degree-of-freedom values moving face 2 by `jump` (NDIM components).
    std::vector<double> face2_moved(const std::vector<double> &jump) const {
        std::vector<double> u(ndle(), 0.0);
        for (int32_t n = 1; n <= nnode; ++n) {
            const bool upper = ndim == 2 ? (n == 3 || n == 4 || n == 6) : ((n >= 5 && n <= 8) || n >= 13);
            if (upper)
                for (int32_t d = 0; d < ndim; ++d) u[size_t((n - 1) * ndim + d)] = jump[size_t(d)];
        }
        return u;
    }

    void set_states(std::initializer_list<int32_t> states) {
        int32_t k = 0;
        for (int32_t s : states) tact2.word(3 + k++) = s;
    }

    // Face 2 placed at the thickness, as the contact library does before
    // asking for stresses or forces.
    void place_face2() {
        std::vector<double> x = coords;
        coor06(FView<double>(x.data(), int64_t(x.size())), vlong.view(), nodes.view(), kprop(2), ndim, type);
        coords = x;
    }
};

double largest(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST_F(InterfaceElement06, StraightElementCarriesTheLayerStiffness) {
    // A uniform jump d of face 2 over a layer of thickness E: normal stress K
    // d / E, shear stress K / 2 d / E, lumped on the node pairs with the
    // Simpson weights L / 6, 2 L / 3, L / 6.
    const double length = 2.0, d = 1e-6;
    fdq6(length);
    EXPECT_EQ(npi, 3);
    const std::vector<double> k = stiffness(111.0);
    const double share[6] = {length / 6, length / 6, length / 6, length / 6, 2 * length / 3, 2 * length / 3};
    const double face[6] = {-1, -1, 1, 1, -1, 1};
    for (int32_t component = 1; component <= 2; ++component) {
        std::vector<double> jump{0.0, 0.0};
        jump[size_t(component - 1)] = d;
        const std::vector<double> f = times(k, face2_moved(jump));
        const double stress = component == 2 ? kCoeri * d / kE : kCoeri / 2 * d / kE;
        for (int32_t n = 1; n <= 6; ++n) {
            const double want = face[n - 1] * share[n - 1] * stress;
            EXPECT_NEAR(f[size_t(2 * (n - 1) + component - 1)], want, 1e-12 * stress) << component << " node " << n;
            EXPECT_NEAR(f[size_t(2 * (n - 1) + 2 - component)], 0.0, 1e-12 * stress) << component << " node " << n;
        }
    }
    // A rigid translation costs nothing; the matrix is symmetric.
    EXPECT_LT(largest(times(k, std::vector<double>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2})), 1e-12 * largest(k));
    for (int32_t i = 0; i < 12; ++i)
        for (int32_t j = 0; j < 12; ++j) EXPECT_EQ(k[size_t(i + 12 * j)], k[size_t(j + 12 * i)]);
}

TEST_F(InterfaceElement06, DoublingTheThicknessHalvesTheStiffness) {
    // The across-thickness derivatives scale with 1 / E while det J doubles;
    // the in-plane term, of relative size (E / L)^2 = 1e-12 at the model's
    // reference thickness, is all that differs.
    fdq6(1.0);
    tact1.word(3) = 1e-6;
    const std::vector<double> k1 = stiffness(111.0);
    tact1.word(3) = 2e-6;
    const std::vector<double> k2 = stiffness(111.0);
    const double scale = largest(k1);
    for (std::size_t i = 0; i < k1.size(); ++i) EXPECT_NEAR(k2[i], k1[i] / 2, 1e-9 * scale) << i;
}

TEST_F(InterfaceElement06, ThicknessAndRadiusOfThePoints) {
    fdq6(1.0);
    const std::vector<double> u = face2_moved({0.0, 1e-6});
    const std::vector<double> plane = times(stiffness(111.0), u);
    // Plane stress: every force times the thickness EP.
    kprop(2) = 3;
    vprop(elem.ncm + 1) = 0.25;
    const std::vector<double> thin = times(stiffness(111.0), u);
    for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_NEAR(thin[i], 0.25 * plane[i], 1e-12 * largest(plane)) << i;

    // Axisymmetry, the face from r = 1e-9 to r = 1: the first radius is
    // taken on the axis, and the points carry 2 pi r with r = 0, 0.5, 1.
    kprop(2) = 2;
    coords[0] = coords[6] = 1e-9;
    const std::vector<double> ring = times(stiffness(111.0), u);
    const double stress = kCoeri * 1e-6 / kE, pi = 3.141592653589793;
    // Left at 1e-9 the radius would give node 4 about 1e-9 of the stress.
    EXPECT_LT(std::fabs(ring[7]), 1e-12 * stress) << "node 4, on the axis";
    EXPECT_NEAR(ring[11], stress * 2.0 / 3.0 * 2 * pi * 0.5, 1e-12 * stress) << "node 6";
    EXPECT_NEAR(ring[5], stress / 6.0 * 2 * pi * 1.0, 1e-12 * stress) << "node 3";
}

// Axisymmetry, the face from r = 0 to r = 1: the point on the axis stands
// for no part of the ring (its weight above is nil) and nothing holds its
// node pair; its normal stress is that of the interface there, the normal
// jump a + b r^2 of the two other points taken at r = 0, whatever its own
// pair does.  The other points, and every point in plane strain, keep the
// stress of their own pair.
TEST_F(InterfaceElement06, TheAxisPointTakesTheNormalStressOfTheInterfaceThere) {
    fdq6(1.0);
    place_face2();
    const double a = 1e-6, b = 4e-7, axis_pair = 9e-6;
    // Normal jumps of the pairs 1-4 (r = 0), 5-6 (r = 0.5), 2-3 (r = 1).
    std::vector<double> u(12, 0.0);
    u[2 * 3 + 1] = axis_pair;
    u[2 * 5 + 1] = a + b / 4.0;
    u[2 * 2 + 1] = a + b;
    for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
    set_states({1, 1, 1});
    for (const int32_t inat : {2, 1}) {
        kprop(2) = inat;
        call(76);
        const double own = kCoeri * axis_pair / kE;
        EXPECT_NEAR(vpts(2), inat == 2 ? kCoeri * a / kE : own, 1e-9 * own) << inat;
        EXPECT_NEAR(vpts(6), kCoeri * (a + b / 4.0) / kE, 1e-9 * own) << inat;
        EXPECT_NEAR(vpts(10), kCoeri * (a + b) / kE, 1e-9 * own) << inat;
    }
}

TEST_F(InterfaceElement06, StatesSwitchTheStiffnessByLaw) {
    fdq6(1.0);
    const std::vector<double> bonded = stiffness(111.0);
    const std::vector<double> normal_bonded = times(bonded, face2_moved({0.0, 1e-6}));
    // Law 1 in 2D: every point stiff whatever its state.
    EXPECT_EQ(stiffness(35.0), bonded);
    EXPECT_EQ(tact2.word(3), 0);
    EXPECT_EQ(tact2.word(4), 3);
    EXPECT_EQ(tact2.word(5), 5);

    // Law 2: point 1 open carries nothing, points 2 and 3 sliding no shear.
    kprop(1) = 2;
    const std::vector<double> k = stiffness(35.0);
    const std::vector<double> normal = times(k, face2_moved({0.0, 1e-6}));
    EXPECT_NEAR(normal[size_t(2 * 3)], 0.0, 1e-9) << "node 4, the face-2 node of the open point";
    EXPECT_GT(normal[size_t(2 * 5 + 1)], 0.0) << "node 6";
    EXPECT_LT(largest(times(k, face2_moved({1e-6, 0.0}))), 1e-12 * largest(normal));

    // Law 3 (perfect sliding): never any shear.
    kprop(1) = 3;
    const std::vector<double> sliding = stiffness(111.0);
    EXPECT_LT(largest(times(sliding, face2_moved({1e-6, 0.0}))), 1e-12 * largest(normal));
    const std::vector<double> pressed = times(sliding, face2_moved({0.0, 1e-6}));
    for (std::size_t i = 0; i < pressed.size(); ++i) EXPECT_NEAR(pressed[i], normal_bonded[i], 1e-9) << i;

    // DUVU bonds every point, whatever the state value.
    kprop(1) = 2;
    modex.keyword = "DUVU";
    EXPECT_EQ(stiffness(0.0), bonded);
    EXPECT_EQ(tact2.word(3), 1);
    EXPECT_EQ(tact2.word(5), 1);
}

TEST_F(InterfaceElement06, ElementStateValuesDecodeDigitByDigit) {
    fdq6(1.0);
    struct Case {
        double value;
        int32_t s1, s2, s3;
    } cases[] = {{102.0, 1, 0, 2}, {99.9999, 1, 0, 0}, {103.0, 1, 0, 3}, {0.0, 0, 0, 0}, {888.0, 8, 8, 8}};
    for (const Case &t : cases) {
        modex.keyword = t.value == 888.0 ? "TCNL" : "TACT";
        stiffness(t.value);
        EXPECT_EQ(tact2.word(3), t.s1) << t.value;
        EXPECT_EQ(tact2.word(4), t.s2) << t.value;
        EXPECT_EQ(tact2.word(5), t.s3) << t.value;
    }
}

TEST_F(InterfaceElement06, SolidElementOfLaw1OpenEverywhereHasNoStiffness) {
    fdh16();
    EXPECT_EQ(npi, 9);
    EXPECT_EQ(largest(stiffness(0.0)), 0.0);
    // Bonded: the uniform normal jump gives K d / E over the area 4.
    const std::vector<double> k = stiffness(111111111.0);
    const std::vector<double> f = times(k, face2_moved({0.0, 0.0, 1e-6}));
    double total = 0.0;
    for (int32_t n = 1; n <= 16; ++n) total += f[size_t(3 * (n - 1) + 2)] * ((n >= 5 && n <= 8) || n >= 13 ? 1 : 0);
    EXPECT_NEAR(total, 4.0 * kCoeri * 1e-6 / kE, 1e-9 * total);
}

TEST_F(InterfaceElement06, ProbabilisticCrackingSetsItsOwnStates) {
    fdq6(1.0);
    const std::vector<double> bonded = stiffness(111.0);
    kprop(1) = 3;
    const std::vector<double> normal_only = stiffness(111.0);
    kprop(1) = 2;
    modex.keyword = "PROB";

    // No restart file: a group not initially bonded has no stiffness, a
    // bonded one is bonded at every point whatever the states.
    frep.read_unit = 0;
    kprop(3) = 0;
    EXPECT_EQ(largest(stiffness(0.0)), 0.0);
    kprop(3) = 1;
    set_states({0, 0, 0});
    EXPECT_EQ(stiffness(0.0), bonded);

    // Read from a restart file: decoded; sliding points (3) lose the shear.
    frep.read_unit = 30;
    EXPECT_EQ(stiffness(333.0), normal_only);

    // Code 22 takes the caller's states: 1 skipped; -1 and 5 negated, 5
    // without its normal stiffness.
    frep.read_unit = 0;
    set_states({1, 1, 1});
    vpts(1) = 0.0;
    call(22);
    EXPECT_EQ(largest(std::vector<double>(&vke(1), &vke(1) + 144)), 0.0);
    set_states({-1, -1, -1});
    call(22);
    std::vector<double> k(&vke(1), &vke(1) + 144);
    for (std::size_t i = 0; i < k.size(); ++i) EXPECT_EQ(k[i], -bonded[i]) << i;
    set_states({5, 5, 5});
    call(22);
    k.assign(&vke(1), &vke(1) + 144);
    const double scale = largest(bonded);
    for (std::size_t i = 0; i < k.size(); ++i) EXPECT_NEAR(k[i], normal_only[i] - bonded[i], 1e-12 * scale) << i;
}

// An option code or a module the element refuses: the status, where the
// message goes and a text of it.
struct CodeRefusal {
    const char *name, *module;
    int32_t icod;
    const char *status, *where, *text;
};

class InterfaceCodeRefusals : public InterfaceElement06, public ::testing::WithParamInterface<CodeRefusal> {};

TEST_P(InterfaceCodeRefusals, StopTheRun) {
    const CodeRefusal &r = GetParam();
    fdq6(1.0);
    modex.keyword = r.module;
    EXPECT_EQ(exit_status_of([&] { call(r.icod); }), 1);
    EXPECT_EQ(status_file(), r.status);
    const std::string out = std::string(r.where) == "listing" ? listing() : screen();
    EXPECT_NE(out.find(r.text), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Family06, InterfaceCodeRefusals,
    ::testing::Values(
        CodeRefusal{"Code22OutsideProb", "TACT", 22, " 9999\n", "listing", "ERREUR DANS LE CHOIX DE ICOD : 22"},
        CodeRefusal{"UnknownCode", "DUVU", 3, " 9999\n", "listing", "  3\n     SOUS PROGRAMME ELEM06"},
        CodeRefusal{"Code553", "TACT", 553, " 1001\n", "screen", "ICOD = 553"},
        CodeRefusal{"StiffnessUnderLine", "LINE", 2, " 1001\n", "screen",
                    "element 1 (FDQ6): module LINE does not compute interface elements"},
        CodeRefusal{"StressesUnderLinh", "LINH", 76, " 1001\n", "screen",
                    "module LINH does not compute interface elements"},
        CodeRefusal{"ForcesUnderMode", "MODE", 5, " 1001\n", "screen", "module MODE does not compute"}),
    [](const ::testing::TestParamInfo<CodeRefusal> &info) { return std::string(info.param.name); });

TEST_F(InterfaceElement06, WhatAnyModuleMayAsk) {
    // The integration data, nothing for stresses, a zero element vector.
    fdq6(1.0);
    modex.keyword = "LINE";
    EXPECT_EQ(exit_status_of([&] {
                  call(1);
                  call(7);
                  vfe.fill(3.0);
                  call(6);
              }),
              -1);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), 0.0);
    EXPECT_EQ(vfe(13), 3.0);
}

TEST_F(InterfaceElement06, LocalStressesOfThePointsByState) {
    // A joint group has raised cont word 2 to 6: the points still sit 4
    // values apart, and point 3 ends at value 12.
    cont.ncomp = 6;
    fdq6(1.0);
    place_face2();
    const double dt = 2e-6, dn = 1e-6;
    const std::vector<double> u = face2_moved({dt, dn});
    for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
    vpts.fill(99.0);
    set_states({1, 2, 3});
    call(76);
    const double sn = kCoeri * dn / kE, t = kCoeri / 2 * dt / kE;
    const double want[12] = {0, sn, t, 0, 0, 0, 0, 0, 0, sn, 0, 0};
    for (int32_t i = 1; i <= 12; ++i) EXPECT_NEAR(vpts(i), want[i - 1], 1e-12 * sn) << i;
    EXPECT_EQ(vpts(13), 99.0);

    // No stiffness coefficient, no stresses.
    vprop(1) = 0.0;
    call(76);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vpts(i), 0.0) << i;
}

// A Coulomb point with a dilatancy angle psi, sliding in 2D: its normal
// stiffness holds the normal strain less tan(psi) per unit of slip, so that
// sliding forward by s while opening by s tan(psi) (backward: -s, the same
// opening) carries neither force nor normal stress; a sticking point and a
// point without psi keep their elastic normal stress.
TEST_F(InterfaceElement06, ADilatantSlidingPointOpensWithItsSlip) {
    fdq6(1.0);
    kprop(1) = 2;
    const double tanpsi = std::tan(10.0 * std::atan(1.0) / 45.0), s = 1e-6;
    vprop(5) = 10.0 * std::atan(1.0) / 45.0;
    for (const auto &[state, slip] : {std::pair{333.0, s}, std::pair{444.0, -s}, std::pair{555.0, s},
                                      std::pair{666.0, -s}}) {
        const std::vector<double> k = stiffness(state);
        const std::vector<double> bonded = times(stiffness(111.0), face2_moved({0.0, s}));
        EXPECT_LT(largest(times(k, face2_moved({slip, s * tanpsi}))), 1e-12 * largest(bonded)) << state;
    }
    place_face2();
    const std::vector<double> u = face2_moved({s, s * tanpsi});
    for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
    set_states({3, 1, 4});
    call(76);
    EXPECT_NEAR(vpts(2), 0.0, 1e-9 * kCoeri * s / kE) << "sliding forward";
    EXPECT_NEAR(vpts(6), kCoeri * s * tanpsi / kE, 1e-9 * kCoeri * s / kE) << "sticking";
    EXPECT_NEAR(vpts(10), kCoeri * 2.0 * s * tanpsi / kE, 1e-9 * kCoeri * s / kE) << "sliding backward";
    vprop(5) = 0.0;
    call(76);
    EXPECT_NEAR(vpts(2), kCoeri * s * tanpsi / kE, 1e-9 * kCoeri * s / kE) << "without psi";
}

TEST_F(InterfaceElement06, SolidLocalStressesAlongTheFrame) {
    // Normal (0, 0, 1): t1 = x, t2 = y; stresses (0, 0, SN, 0, T2, T1).
    fdh16();
    place_face2();
    const std::vector<double> u = face2_moved({2e-6, -1e-6, 3e-6});
    for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
    set_states({1, 1, 1, 1, 1, 1, 1, 1, 1});
    call(76);
    const double c = kCoeri / kE;
    const double want[6] = {0, 0, c * 3e-6, 0, c / 2 * -1e-6, c / 2 * 2e-6};
    for (int32_t k = 1; k <= 9; ++k)
        for (int32_t i = 1; i <= 6; ++i) EXPECT_NEAR(vpts(6 * (k - 1) + i), want[i - 1], 1e-9 * c * 1e-6) << k << i;
}

TEST_F(InterfaceElement06, ReleasedForcesBalanceTheStiffness) {
    // Every point releasing the stresses of a uniform jump gives back the
    // nodal forces of the stiffness for that jump, in 2D and in 3D.
    for (int32_t dim : {2, 3}) {
        if (dim == 2) {
            fdq6(1.5);
        } else {
            fdh16();
        }
        const int32_t npoints = dim == 2 ? 3 : 9;
        const std::vector<double> jump = dim == 2 ? std::vector<double>{2e-6, -1e-6} : std::vector<double>{2e-6, -1e-6, 3e-6};
        const std::vector<double> u = face2_moved(jump);
        const std::vector<double> k = stiffness(dim == 2 ? 111.0 : 111111111.0);
        const std::vector<double> want = times(k, u);

        place_face2();
        for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
        for (int32_t p = 1; p <= npoints; ++p) tact2.word(2 + p) = -1;
        call(76);
        call(5);
        for (int32_t i = 1; i <= ndle(); ++i) EXPECT_NEAR(vfe(i), want[size_t(i - 1)], 1e-9 * largest(want)) << dim << " " << i;

        // Points bonded or stopping (1, 2, 7, 8) release nothing.
        for (int32_t p = 1; p <= npoints; ++p) tact2.word(2 + p) = p % 2 == 0 ? 7 : 1;
        call(5);
        for (int32_t i = 1; i <= ndle(); ++i) EXPECT_EQ(vfe(i), 0.0);
    }
}

// Under DUVU (method 1) a step of uniform jump (dt, dn): the stress pass
// (71) gives the elastic increment, code 51 returns the stresses to the law
// and gives the forces of what it removed; the state keeps the opening
// after the normals.  KN = COERI / E = 2e9 and KT = 1e9 per unit jump.
struct DuvuStep {
    const char *title;
    int32_t imod;
    double psi;                 // degrees (C = 5, phi = 30 degrees, RT = 10)
    std::vector<double> jumps;  // (dt, dn) of each step in turn
    double t, sn, opening;      // after the last step
};

void PrintTo(const DuvuStep &c, std::ostream *os) { *os << c.title; }

class InterfaceUnderDuvu : public InterfaceElement06, public ::testing::WithParamInterface<DuvuStep> {};

TEST_P(InterfaceUnderDuvu, PointsFollowTheirLaw) {
    const DuvuStep c = GetParam();
    fdq6(1.0);
    modex.keyword = "DUVU";
    plas.imet = 1;
    pinl.value = 24;
    kprop(1) = c.imod;
    vprop(2) = 10.0;
    vprop(3) = 5.0;
    vprop(4) = std::numbers::pi / 6;
    vprop(5) = c.psi * std::numbers::pi / 180;
    for (int32_t i = 7; i <= 24; ++i) vlong(i) = 0.0;
    std::vector<double> stresses(12, 0.0);
    double removed_t = 0.0, removed_n = 0.0;
    for (std::size_t step = 0; step + 1 < c.jumps.size(); step += 2) {
        const std::vector<double> u = face2_moved({c.jumps[step], c.jumps[step + 1]});
        for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
        call(71);
        // The stress pass adds the increments to the stresses.
        for (int32_t i = 1; i <= 12; ++i) vpts(i) += stresses[size_t(i - 1)];
        const double trial_t = vpts(3), trial_n = vpts(2);
        call(51);
        for (int32_t i = 1; i <= 12; ++i) stresses[size_t(i - 1)] = vpts(i);
        removed_t = trial_t - vpts(3);
        removed_n = trial_n - vpts(2);
    }
    const double tol = 1e-9 * 100.0;
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_NEAR(vpts(4 * (k - 1) + 3), c.t, tol) << k;
        EXPECT_NEAR(vpts(4 * (k - 1) + 2), c.sn, tol) << k;
        EXPECT_EQ(vpts(4 * (k - 1) + 1), 0.0);
        EXPECT_NEAR(vlong(6 + 5 * (k - 1) + 1), c.opening, 1e-15) << k;
    }
    // The forces of the removed stresses on face 2 (nodes 3, 4, 6) sum to
    // them over the unit length, face 1 balances them.
    double fx = 0.0, fy = 0.0, f1x = 0.0;
    for (int32_t n : {3, 4, 6}) {
        fx += vfe(2 * n - 1);
        fy += vfe(2 * n);
    }
    for (int32_t n : {1, 2, 5}) f1x += vfe(2 * n - 1);
    EXPECT_NEAR(fx, removed_t, 1e-9 * 100.0);
    EXPECT_NEAR(fy, removed_n, 1e-9 * 100.0);
    EXPECT_NEAR(f1x, -removed_t, 1e-9 * 100.0);
}

const double kLimit = 5.0 + 20.0 * std::tan(std::numbers::pi / 6); // C - SN tan(phi) at SN = -20
// With psi = 10 degrees the return from T = 30 slides by dl = F / (KN tan(phi) tan(psi) + KT).
const double kDl = (30.0 - kLimit) / (2e6 * std::tan(std::numbers::pi / 6) * std::tan(std::numbers::pi / 18) + 1e6);

INSTANTIATE_TEST_SUITE_P(
    Joints, InterfaceUnderDuvu,
    ::testing::Values(DuvuStep{"ElasticBelowTheCriterion", 2, 0.0, {1e-8, -1e-8}, 10.0, -20.0, 0.0},
                      DuvuStep{"SlidesOntoTheCriterion", 2, 0.0, {3e-8, -1e-8}, kLimit, -20.0, 0.0},
                      DuvuStep{"DilatancyPressesTheFaces", 2, 10.0, {3e-8, -1e-8}, 30.0 - 1e6 * kDl,
                               -20.0 - 2e6 * std::tan(std::numbers::pi / 18) * kDl, 0.0},
                      DuvuStep{"OpensPastTheTensileStrength", 2, 0.0, {1e-8, 1.5e-8}, 0.0, 0.0, 1.5e-5},
                      DuvuStep{"ClosesAgainBeyondItsOpening", 2, 0.0, {1e-8, 1.5e-8, 1e-8, -2.5e-8}, 0.0, -20.0,
                               0.0},
                      DuvuStep{"PerfectSlidingHasNoShear", 3, 0.0, {3e-8, -1e-8}, 0.0, -20.0, 0.0},
                      DuvuStep{"AdhesionStaysElasticInTension", 1, 0.0, {3e-8, 1.5e-8}, 30.0, 30.0, 0.0}),
    [](const ::testing::TestParamInfo<DuvuStep> &i) { return std::string(i.param.title); });

TEST_F(InterfaceElement06, UnderDuvuSolidPointsSlideByLaw) {
    // Shears T1 = T2 = 12 under SN = -20 (C = 5, phi = 30 degrees): laws 2
    // and 4 take their norm 16.97 (each shear alone is within the limit,
    // 12 < 16.55) and slide back to 16.55 along the same direction.
    for (const int32_t imod : {2, 4}) {
        fdh16();
        modex.keyword = "DUVU";
        plas.imet = 1;
        pinl.value = 108;
        kprop(1) = imod;
        vprop(2) = 10.0;
        vprop(3) = 5.0;
        vprop(4) = std::numbers::pi / 6;
        vprop(5) = 0.0;
        for (int32_t i = 28; i <= 108; ++i) vlong(i) = 0.0;
        const std::vector<double> u = face2_moved({1.2e-8, 1.2e-8, -1e-8});
        for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
        call(71);
        call(51);
        const double shear = kLimit / std::sqrt(2.0);
        for (int32_t k = 1; k <= 9; ++k) {
            EXPECT_NEAR(vpts(6 * (k - 1) + 3), -20.0, 1e-7) << imod << " " << k;
            EXPECT_NEAR(vpts(6 * (k - 1) + 5), shear, 1e-7) << imod << " " << k;
            EXPECT_NEAR(vpts(6 * (k - 1) + 6), shear, 1e-7) << imod << " " << k;
        }
    }
}

TEST_F(InterfaceElement06, UnderDuvuInitialStressesGoFromTheNodesToThePoints) {
    // Nodal values (xx, yy, xy, zz) along a horizontal FDQ6: the points at
    // x = 0, L/2, L take SN = yy and T = xy there (normal (0, 1), tangent
    // (1, 0)), the rest of the element values cleared.
    fdq6(1.0);
    modex.keyword = "DUVU";
    plas.imet = 1;
    pinl.value = 24;
    cont.nsig = 24;
    const double yy[6] = {-10, -30, -30, -10, -20, -20}, xy[6] = {1, 3, 3, 1, 2, 2};
    for (int32_t n = 1; n <= 6; ++n) {
        vpts(4 * (n - 1) + 1) = 100.0;
        vpts(4 * (n - 1) + 2) = yy[n - 1];
        vpts(4 * (n - 1) + 3) = xy[n - 1];
        vpts(4 * (n - 1) + 4) = 50.0;
    }
    call(73);
    const double want[12] = {0, -10, 1, 0, 0, -20, 2, 0, 0, -30, 3, 0};
    for (int32_t i = 1; i <= 12; ++i) EXPECT_NEAR(vpts(i), want[i - 1], 1e-12) << i;
    for (int32_t i = 13; i <= 24; ++i) EXPECT_EQ(vpts(i), 0.0) << i;
}

TEST_F(InterfaceElement06, ClosingFractionsOfTheOpenPointsOnly) {
    // Face 2 at 0.02 above face 1 comes down by 0.04: the open points close
    // halfway; the bonded point 2 is not looked at.
    fdq6(1.0);
    for (int32_t n : {3, 4, 6}) coords[size_t(2 * (n - 1) + 1)] = 0.02;
    for (int32_t i = 1; i <= 12; ++i) vdle(i) = vlong(i) = 0.0;
    for (int32_t n : {3, 4, 6}) vlong(2 * n) = -0.04;
    tact1.word(1) = 1.0;
    for (int32_t k = 7; k <= 15; ++k) tact1.word(k) = 10.0;
    tact2.word(13) = 7;
    set_states({0, 1, 0});
    call(66);
    EXPECT_NEAR(tact1.word(7), 0.5, 1e-14);
    EXPECT_EQ(tact1.word(8), 10.0);
    EXPECT_NEAR(tact1.word(9), 0.5, 1e-14);
    EXPECT_EQ(tact2.word(13), 3);

    // No open point: only word 13 is cleared.
    set_states({1, 1, 1});
    tact1.word(1) = 1.0;
    tact2.word(13) = 7;
    call(66);
    EXPECT_EQ(tact2.word(13), 0);
    EXPECT_EQ(tact1.word(1), 1.0);
}

// Axisymmetry, the face from r = 0 to r = 1, face 2 at 0.02 above face 1 at
// every pair but the axis one, at 0.05: the axis point closes on the gap of
// the two other points extended to r = 0 as a + b r^2 (0.02), a half of
// the way down, as its normal stress takes them, not on its own pair (two
// fifths of the way); in plane strain on its own pair.
TEST_F(InterfaceElement06, TheAxisPointClosesOnTheGapOfTheInterfaceThere) {
    fdq6(1.0);
    for (int32_t n : {3, 6}) coords[size_t(2 * (n - 1) + 1)] = 0.02;
    coords[size_t(2 * 3 + 1)] = 0.05;
    for (int32_t i = 1; i <= 12; ++i) vdle(i) = vlong(i) = 0.0;
    for (int32_t n : {3, 4, 6}) vlong(2 * n) = -0.04;
    for (const auto &[inat, fraction] : {std::pair{2, 0.5}, std::pair{1, 1.25}}) {
        kprop(2) = inat;
        tact1.word(1) = 1.0;
        for (int32_t k = 7; k <= 15; ++k) tact1.word(k) = 10.0;
        set_states({0, 1, 1});
        call(66);
        EXPECT_NEAR(tact1.word(7), fraction, 1e-12) << inat;
    }
}

// ---------------------------------------------------------------------------
// The group reader.

class InterfaceGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    InterfaceGroups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        angle.pi = 3.141592653589793;
        kprop.fill(0);
        vprop.fill(-1.0);
        esexe.mexe = 1;
        tact2 = Tact2{};
        cont = Cont{};
        pint = Pint{};
    }
    void read(const std::string &type, const std::string &text, bool active = true) {
        two_elements(1, type);
        kprop(elem.ncg - 1) = active ? 1 : 0;
        data(text);
        GroupReaderCall c = reader_call(1);
        prel06(c);
    }
};

TEST_F(InterfaceGroups, FrictionGroupInPlaneStrain) {
    read("FDQ6    ", "2 1 1 1.E6 10. 5. 30. 0.\nNEXT\n");
    EXPECT_EQ(kprop(1), 2);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(kprop(3), 1);
    EXPECT_EQ(vprop(1), 1e6);
    EXPECT_EQ(vprop(3), 5.0);
    EXPECT_EQ(vprop(4), 30.0 * 3.141592653589793 / 180.0);
    EXPECT_EQ(vprop(5), 0.0);
    EXPECT_EQ(vprop(6), -1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(tact2.word(1), 3);
    EXPECT_EQ(tact2.word(2), 12);
    EXPECT_EQ(tact2.word(12), 2);
    EXPECT_EQ(cont.nsig, 12);
    EXPECT_EQ(cont.ncomp, 4);
    EXPECT_EQ(pint.npg_max, 3);
    EXPECT_EQ(pint.lpint, 57);
    const std::string out = listing();
    for (const char *text : {"CONTACT AND INTERFACE ELEMENTS", "PLANE STRAIN", "ELEMENTS INITIALLY IN CONTACT",
                             "MECHANICAL CHARACTERISTICS", "COULOMB FRICTION", "Friction angle", "30.00000",
                             "Cohesion", "Tensile strength"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_LT(out.find("Stiffness coefficient"), out.find("Tensile strength"));
    EXPECT_EQ(out.find("Thickness"), std::string::npos);

    // A second group adds its elements to the count.
    read("FDQ6    ", "1 1 0 5.E5\n");
    EXPECT_EQ(tact2.word(12), 4);
}

TEST_F(InterfaceGroups, ThicknessOfPlaneStressAndOfSolidGroups) {
    read("FDQ6    ", "4 3 2 1.E6 1. 2. 30. 10. 0.8 0.25\n");
    EXPECT_EQ(kprop(2), 3);
    EXPECT_EQ(vprop(6), 0.8);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.25);
    EXPECT_NE(listing().find("Thickness"), std::string::npos);

    // 3D: the thickness is read, the problem kind stored as 0, the sizes
    // those of the hexahedra once a group holds one.
    codl.ndim = 3;
    tact2 = Tact2{};
    read("FDP12   ", "1 3 0 1.E6 0.25\n");
    EXPECT_EQ(kprop(2), 0);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.25);
    EXPECT_EQ(tact2.word(1), 9);
    EXPECT_EQ(tact2.word(2), 54);
    EXPECT_EQ(cont.nsig, 54);
    EXPECT_EQ(cont.ncomp, 6);
    EXPECT_EQ(pint.npg_max, 6);
    EXPECT_EQ(pint.lpint, 294);
    read("FDH16   ", "3 1 1 1.E6 2.\n");
    EXPECT_EQ(pint.npg_max, 9);
    EXPECT_EQ(pint.lpint, 585);
}

TEST_F(InterfaceGroups, InactiveGroupReadsNothing) {
    read("FDQ6    ", "NEXT\n", false);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(3), 1);
    EXPECT_EQ(vprop(1), 0.0);
    EXPECT_EQ(tact2.word(12), 2);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string out = listing();
    EXPECT_NE(out.find("INACTIVE GROUP"), std::string::npos) << out;
    EXPECT_EQ(out.find("MECHANICAL"), std::string::npos) << out;
}

// A group record the reader refuses: the element type, the model's
// dimension, the record, the status and a text of the screen.
struct RecordRefusal {
    const char *name, *type;
    int32_t ndim;
    const char *data, *status, *text;
};

class InterfaceGroupRefusals : public InterfaceGroups, public ::testing::WithParamInterface<RecordRefusal> {};

TEST_P(InterfaceGroupRefusals, StopNamingTheGroup) {
    const RecordRefusal &r = GetParam();
    codl.ndim = r.ndim;
    EXPECT_EQ(exit_status_of([&] { read(r.type, r.data); }), 1);
    EXPECT_EQ(status_file(), r.status);
    EXPECT_NE(screen().find(r.text), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Family06, InterfaceGroupRefusals,
    ::testing::Values(
        RecordRefusal{"NoLaw", "FDQ6    ", 2, "0 1 1 1.E6\n", " 1001\n", "GROUP number 1"},
        RecordRefusal{"LawBeyondTable", "FDQ6    ", 2, "11 1 1 1.E6\n", " 1001\n", "IMOD = 11"},
        RecordRefusal{"NoProblemKindIn2D", "FDQ6    ", 2, "1 0 1 1.E6\n", " 1001\n", "INAT = 0"},
        RecordRefusal{"ProblemKindBeyondTable", "FDH16   ", 3, "1 4 1 1.E6\n", " 1001\n", "INAT = 4"},
        RecordRefusal{"InitialStateBeyondTable", "FDQ6    ", 2, "1 1 3 1.E6\n", " 1001\n", "ITAC = 3"},
        RecordRefusal{"NegativeInitialState", "FDQ6    ", 2, "1 1 -1 1.E6\n", " 1001\n", "ITAC = -1"},
        RecordRefusal{"SolidTypeInA2DModel", "FDH16   ", 2, "1 1 1 1.E6\n", "  601\n", "type \"FDH16\" not expected"},
        RecordRefusal{"PlaneTypeInA3DModel", "FDQ6    ", 3, "1 1 1 1.E6\n", "  601\n", "type \"FDQ6\" not expected"}),
    [](const ::testing::TestParamInfo<RecordRefusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
