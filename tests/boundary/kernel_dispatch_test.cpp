// The kernel dispatch and the contract every static kernel family keeps:
// types, options, singular-point counts and the free-term rule.
#include "tests/boundary/kernel_fixture.hpp"

#include <limits>

namespace voran {
namespace {

using testing::KernelSandbox;

class KernelDispatch : public KernelSandbox {};

TEST_F(KernelDispatch, TypesOutsideTheTableStopWithTheirNumber) {
    const struct {
        int32_t type;
        const char *printed;
    } cases[] = {{0, "  0"},   {-3, " -3"},  {3, "  3"},   {10, " 10"}, {13, " 13"},
                 {15, " 15"},  {18, " 18"},  {20, " 20"},  {22, " 22"}, {30, " 30"},
                 {35, " 35"},  {99, " 99"},  {1000, "***"}, {std::numeric_limits<int32_t>::min(), "***"}};
    for (const auto &c : cases) {
        group(c.type);
        const Stop s = stop_of([&] { call(2, 1, 2, 1); });
        expect_stop(s);
        EXPECT_EQ(s.listing, std::string("\n\n\n     La famille") + c.printed + " n'est pas disponible\n") << c.type;
        EXPECT_EQ(s.errors, "STOP  ERREUR D'UTILISATION (LIBNOY)\n") << c.type;
    }
}

TEST_F(KernelDispatch, FrequencyTypesReachTheirFamilyRoutines) {
    // The acoustic and elastodynamic types reach noya31, noya11 and noya12,
    // which name themselves for an unknown ICAL.
    for (int32_t type : {31, 32, 33, 34, 11, 16, 12, 17}) {
        group(type);
        const Stop s = stop_of([&] { call(5, 1, 1, 1); });
        expect_stop(s);
        EXPECT_EQ(s.listing, std::string("\n\n     VALEUR DE ICAL NON ENCORE PREVUE , ICAL =  5\n     SOUS PROGRAMME ") +
                                 (type > 30 ? "NOYA31" : type == 12 || type == 17 ? "NOYA12" : "NOYA11") + "\n")
            << type;
    }
}

TEST_F(KernelDispatch, StaticTypesRefuseEveryOtherOption) {
    const struct {
        int32_t type;
        const char *routine;
    } families[] = {{1, "NOYA01"}, {2, "NOYA02"}, {21, "NOYA21"}};
    material(1.0, 0.25);
    for (const auto &f : families) {
        for (int32_t ical : {11, 21, 31, 4, 41, 0, -1}) {
            // The axisymmetric harmonics and plane stress go the same way.
            for (int32_t inat : {1, 2, 3}) {
                group(f.type, inat);
                const Stop s = stop_of([&] { call(ical, 1, 2, 1); });
                expect_stop(s);
                EXPECT_EQ(s.listing, "\n\n     VALEUR DE ICAL NON ENCORE PREVUE , ICAL =" + fformat1("(I3)", ical) +
                                         "\n     SOUS PROGRAMME " + f.routine + "\n")
                    << f.type << " " << ical;
                EXPECT_EQ(s.errors, "") << f.type << " " << ical;
            }
        }
    }
}

TEST_F(KernelDispatch, AKernelWithoutSingularPointsGivesZero) {
    material(1.0, 0.25);
    vprop(1) = 2.0;
    field(0.3, 0.4, 0.5);
    normal(0.6, 0.8);
    const struct {
        int32_t type, inat, ndly;
    } cases[] = {{1, 1, 2}, {1, 3, 2}, {1, 2, 3}, {2, 1, 3}, {21, 1, 1}};
    for (const auto &c : cases) {
        group(c.type, c.inat, 1);
        for (int32_t ical : {1, 2})
            for (int32_t kdly = 1; kdly <= c.ndly; ++kdly) {
                out.fill(7.0);
                call(ical, 0, c.ndly, kdly);
                for (int32_t j = 1; j <= (c.type == 21 ? 1 : c.ndly); ++j)
                    EXPECT_EQ(out(j), 0.0) << c.type << " " << ical << " " << kdly;
            }
    }
}

// The caller's blocks XS, XS2 and IS hold noya word 3 points: a kernel with
// more is refused by name before any block is read.
TEST_F(KernelDispatch, MoreSingularPointsThanTheBlocksHoldStop) {
    const struct {
        int32_t type, inat;
        const char *routine;
    } cases[] = {{1, 1, "NOYA01"}, {1, 2, "NOYA01"}, {2, 1, "NOYA02"}, {21, 1, "NOYA21"}};
    material(1.0, 0.25);
    vprop(1) = 1.0;
    for (const auto &c : cases) {
        group(c.type, c.inat);
        for (int32_t ical : {1, 2, 3}) {
            const Stop s = stop_of([&] { call(ical, 5, 2, 1); });
            expect_stop(s);
            EXPECT_EQ(s.listing, std::string("\n\n     NOMBRE DE POINTS SINGULIERS NPS =  5 SUPERIEUR A NNNY =  4\n"
                                             "     SOUS PROGRAMME ") +
                                     c.routine + "\n")
                << c.type << " " << ical;
        }
    }
    // The family routine refuses it when called directly too.
    group(1);
    rgny = Rgny{2, 5, 2, 1};
    const Stop s = stop_of([&] {
        noya01(kprop.view(), vprop.view(), xs.view(), xs2.view(), x.view(), vn.view(), out.view(), is.view());
    });
    expect_stop(s);
    EXPECT_NE(s.listing.find("SOUS PROGRAMME NOYA01"), std::string::npos);
}

// The free term of the node times the force component of the singular point
// that the caller marks: the first non-zero IS, point NPS + 1 when none is.
TEST_F(KernelDispatch, TheFreeTermTakesTheForceOfTheMarkedPoint) {
    material(1.0, 0.25);
    // A smooth boundary: the plane free term is delta / 2.
    vn(1) = 0.0, vn(2) = 1.0, vn(3) = 0.0, vn(4) = -1.0;
    for (int32_t k = 1; k <= 10; ++k) force(k) = 10.0 * k;
    const struct {
        std::array<int32_t, 4> marks;
        int32_t nps, point;
    } cases[] = {{{0, 0, 1, 0}, 4, 3}, {{0, 0, 0, 0}, 4, 5}, {{0, 0, 0, 0}, 2, 3}, {{2, 0, 0, 0}, 4, 1},
                 {{0, -1, 0, 0}, 3, 2}, {{0, 0, 0, 0}, 0, 1}, {{0, 0, 0, 0}, -1, 1}};
    for (const auto &c : cases) {
        for (int32_t i = 1; i <= 4; ++i) is(i) = c.marks[static_cast<std::size_t>(i - 1)];
        group(1);
        for (int32_t kdly = 1; kdly <= 2; ++kdly) {
            call(3, c.nps, 2, kdly);
            const double w = force(kdly + 2 * (c.point - 1));
            EXPECT_NEAR(out(kdly), w / 2.0, 1e-12) << c.nps << " " << kdly;
            EXPECT_NEAR(out(3 - kdly), 0.0, 1e-12);
        }
        // The Laplace kernel: one strength per point.
        group(21);
        call(3, c.nps, 1, 1);
        EXPECT_NEAR(out(1), force(c.point) / 2.0, 1e-12) << c.nps;
    }
    // The stride is NDLY, and a component the plane free term does not
    // define is 0.
    is.fill(0);
    is(2) = 1;
    group(1);
    out.fill(7.0);
    call(3, 2, 3, 2);
    EXPECT_NEAR(out(1), 0.0, 1e-12);
    EXPECT_NEAR(out(2), force(2 + 3) / 2.0, 1e-12);
    EXPECT_EQ(out(3), 0.0);
    // No equation range: OUT is left as it is.
    out.fill(7.0);
    call(3, 2, 0, 1);
    EXPECT_EQ(result(), (testing::Vec3{7.0, 7.0, 7.0}));
}

TEST_F(KernelDispatch, NoKernelReadsTheNormalsOfTheSingularPoints) {
    material(1.0, 0.25);
    vprop(1) = 1.0;
    force(1) = 1.0, force(2) = 2.0, force(3) = 3.0;
    point3(1, 0.1, 0.2, 0.3);
    field(0.7, -0.4, 0.9);
    normal(0.6, 0.0, 0.8);
    const struct {
        int32_t type, inat, ndly;
    } cases[] = {{1, 1, 2}, {1, 2, 3}, {2, 1, 3}, {21, 1, 1}};
    for (const auto &c : cases) {
        group(c.type, c.inat);
        for (int32_t ical : {1, 2}) {
            xs2.fill(0.0);
            call(ical, 1, c.ndly, 1);
            const testing::Vec3 clean = result();
            xs2.fill(std::numeric_limits<double>::quiet_NaN());
            call(ical, 1, c.ndly, 1);
            EXPECT_EQ(result(), clean) << c.type << " " << ical;
        }
    }
}

} // namespace
} // namespace voran
