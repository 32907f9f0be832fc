// Element routines of the solid families on distorted elements: patch tests
// (a linear displacement field gives its constant strain and stress at every
// node), rigid-body modes of the stiffness, option routing and refusals.
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// With these values both Lamé constants are 12000 (7500 / 0.625 and 30000 / 2.5), so expected
// stresses can be checked by hand.
constexpr double kE = 30000.0, kNu = 0.25, kThick = 0.5;
// The linear displacement field u = a + B x (its gradient B).
constexpr double kB2[2][2] = {{1.0e-3, 4.0e-4}, {-2.0e-4, -5.0e-4}};
// The yz shears 3e-4 and -3e-4 cancel, so the engineering strains in the order xx, yy, zz, xy, yz,
// xz are 1e-3, -5e-4, 6e-4, 2e-4, 0 and 3e-4.
constexpr double kB3[3][3] = {{1.0e-3, 4.0e-4, 2.0e-4}, {-2.0e-4, -5.0e-4, 3.0e-4}, {1.0e-4, -3.0e-4, 6.0e-4}};

// The element's data live in global records and in the work arrays, so the order of calls matters:
// element() first, then changes to properties or stresses, then run(). element() leaves vdle,
// vpts, vke, vfe and vlong as the previous case left them.
class SolidElements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    // The arrays are sized for the largest shape used below, MTH27, with 27 nodes and three
    // displacements at each.
    SolidElements() : ElementWork(27, 81) {}
    // Kept between runs: run() changes its option code, and the tests read the node, freedom and
    // point counts from it.
    ElementCall c;

    // Resets the properties and numbering, places the nodes, and ends with option 1. A test that
    // wants another thickness, yield stress or storage form must set it after this call, or it is
    // overwritten.
    void element(const char *type, int32_t nnel, int32_t ndim, int32_t imod, int32_t inat) {
        // Set before anything is run, because run() chooses the element routine by the dimension
        // and not by the type name.
        codl.ndim = ndim;
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = inat;
        vprop.fill(0.0);
        vprop(1) = 2.5;
        vprop(2) = kE;
        vprop(3) = kNu;
        // These two entries change meaning with the model. Model 66 reads them as its own
        // coefficients of K and M; for model 11 the first is the yield stress, which that test
        // replaces.
        vprop(4) = 0.01;
        vprop(5) = 0.02;
        // The thickness sits just behind the ncm material entries. It matters to the plane-stress
        // cases.
        vprop(elem.ncm + 1) = kThick;
        for (int32_t k = 1; k <= nnel; ++k) nodes(k) = k;
        // Freedoms start in node order (x1, y1, x2, y2, ...). Option 2 rewrites this table in
        // component order, so it has to be rebuilt before a case that expects node order.
        for (int32_t k = 1; k <= ndim * nnel; ++k) kloce(k) = k;
        // Distorted, curved-edged element: a smooth non-linear map of the
        // reference coordinates.
        FArray<double> ref(3 * 27);
        ref.fill(0.0);
        if (ndim == 2)
            coloc1(nodes.view(), ref.view(), type);
        else
            coloc2(nodes.view(), ref.view(), type);
        for (int32_t k = 1; k <= nnel; ++k) {
            const double X = ref(ndim * (k - 1) + 1), Y = ref(ndim * (k - 1) + 2);
            const double Z = ndim == 3 ? ref(3 * k) : 0.0;
            // For |X|, |Y| <= 1 and Z = 0 this stays above 1.8, so the same element can serve as
            // an axisymmetric one with a positive radius. The reference point (1, 1) goes to
            // (4.27, 2.94).
            vcore(ndim * (k - 1) + 1) = 3.0 + 1.1 * X + 0.12 * X * Y + 0.05 * Y * Y + 0.05 * Z;
            vcore(ndim * (k - 1) + 2) = 2.0 + 0.9 * Y + 0.1 * X - 0.06 * X * X + 0.04 * Z * X;
            if (ndim == 3) vcore(3 * k) = -1.0 + Z + 0.07 * X * Z + 0.05 * Y;
        }
        // A non-zero word asks for the full matrix, which the tests index as vke(i + (j - 1) * n).
        // Tests of the packed triangle set it to 0 after this call.
        asse.nsym = 1;
        asse.ndle = ndim * nnel;
        c = element_call(1, nnel, ndim * nnel, type);
        // The integration rule must be in place before the stiffness, stress or force options; the
        // point count c.npi is read after it.
        run(1);
    }

    void run(int32_t icod) {
        c.icod = icod;
        if (codl.ndim == 2)
            elem01(c);
        else
            elem02(c);
    }

    // Writes the field at the nodes in node order, so element() must have placed them. Coordinates
    // and displacements share the same shape functions, so a linear field is represented exactly
    // however distorted the element is. Call it again before each option that needs the field,
    // since option 6 regroups vdle in place.
    void linear_field(int32_t ndim) {
        for (int32_t k = 1; k <= c.inel; ++k)
            for (int32_t i = 0; i < ndim; ++i) {
                // The constant part is a rigid translation and must not show in any strain. At a
                // plane node (4.27, 2.94) the x displacement is 0.01 + 0.00427 + 0.001176 =
                // 0.015446.
                double u = 0.01 * (i + 1);
                for (int32_t j = 0; j < ndim; ++j)
                    u += (ndim == 2 ? kB2[i][j] : kB3[i][j]) * vcore(ndim * (k - 1) + j + 1);
                vdle(ndim * (k - 1) + i + 1) = u;
            }
    }
};

struct Shape2 {
    const char *type;
    int32_t nnel;
};
constexpr Shape2 kPlaneShapes[] = {{"MBT3", 3}, {"MBQ4", 4}, {"MBT6", 6}, {"MBQ8", 8}};

// The tolerance is relative for values above 1 and absolute below: a stress of 30 is held to 3e-9,
// while a strain of 1e-3 is held to 1e-10, about seven digits.
void expect_rel(double got, double want, const std::string &what) {
    EXPECT_NEAR(got, want, 1e-10 * std::max(1.0, std::fabs(want)) + 1e-16) << what;
}

TEST_F(SolidElements, PlaneNodalStressesReproduceAConstantState) {
    const double exx = kB2[0][0], eyy = kB2[1][1], gxy = kB2[0][1] + kB2[1][0];
    // INAT 1 is plane strain and 3 plane stress. The axisymmetric case 2 is left out because this
    // field has a hoop strain u_r / r that varies over the element.
    for (int32_t inat : {1, 3})
        for (const Shape2 &s : kPlaneShapes) {
            element(s.type, s.nnel, 2, 1, inat);
            linear_field(2);
            run(7);
            const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
            double sxx, syy, szz;
            if (inat == 1) {
                // Plane strain: 36000 * 1e-3 - 12000 * 5e-4 gives sxx = 30; likewise syy = -6 and
                // szz = 6.
                sxx = (lam + 2 * mu) * exx + lam * eyy;
                syy = lam * exx + (lam + 2 * mu) * eyy;
                szz = lam * (exx + eyy);
            } else {
                // Plane stress: the factor is 32000, so sxx = 32000 * 8.75e-4 = 28 and syy = -8,
                // with no stress through the thickness.
                sxx = kE / (1 - kNu * kNu) * (exx + kNu * eyy);
                syy = kE / (1 - kNu * kNu) * (eyy + kNu * exx);
                szz = 0.0;
            }
            for (int32_t k = 1; k <= s.nnel; ++k) {
                const std::string at = std::string(s.type) + " INAT " + std::to_string(inat) + " node " +
                                       std::to_string(k);
                expect_rel(vpts(4 * k - 3), sxx, at + " xx");
                expect_rel(vpts(4 * k - 2), syy, at + " yy");
                // Four values are stored per node in the order xx, yy, xy, zz. The shear is 12000
                // * 2e-4 = 2.4 in both plane states.
                expect_rel(vpts(4 * k - 1), mu * gxy, at + " xy");
                expect_rel(vpts(4 * k), szz, at + " zz");
            }
        }
}

TEST_F(SolidElements, PlaneNodalStrainsCarryTheTensorShear) {
    for (const Shape2 &s : kPlaneShapes) {
        element(s.type, s.nnel, 2, 1, 1);
        linear_field(2);
        run(712);
        for (int32_t k = 1; k <= s.nnel; ++k) {
            expect_rel(vpts(4 * k - 3), kB2[0][0], s.type);
            expect_rel(vpts(4 * k - 2), kB2[1][1], s.type);
            // Nodal strains hold half the engineering shear: (4e-4 - 2e-4) / 2 = 1e-4. Stress
            // options work from the whole angle, so the two must not be mixed.
            expect_rel(vpts(4 * k - 1), (kB2[0][1] + kB2[1][0]) / 2, s.type);
            EXPECT_EQ(vpts(4 * k), 0.0);
        }
    }
}

TEST_F(SolidElements, AxisymmetricStrainsOfAUniformExpansion) {
    // u_r = a r, u_z = b z: e_rr = e_tt = a, e_zz = b, no shear.
    const double a = 2e-3, b = -1e-3;
    for (const Shape2 &s : kPlaneShapes) {
        element(s.type, s.nnel, 2, 1, 2);
        for (int32_t k = 1; k <= s.nnel; ++k) {
            // The radial displacement has no constant part: a constant c would add a hoop strain c
            // / r that varies with the radius.
            vdle(2 * k - 1) = a * vcore(2 * k - 1);
            vdle(2 * k) = b * vcore(2 * k);
        }
        run(712);
        for (int32_t k = 1; k <= s.nnel; ++k) {
            expect_rel(vpts(4 * k - 3), a, s.type);
            expect_rel(vpts(4 * k - 2), b, s.type);
            // The shear is a sum of terms that cancel, so rounding may leave a trace and the bound
            // is absolute.
            EXPECT_NEAR(vpts(4 * k - 1), 0.0, 1e-14) << s.type;
            // In the axisymmetric state the fourth component carries the hoop strain, which equals
            // the radial strain for u_r = a r.
            expect_rel(vpts(4 * k), a, s.type);
        }
    }
}

TEST_F(SolidElements, AxisymmetricNodeOnTheAxisTakesTheRadialStrain) {
    element("MBQ4", 4, 2, 1, 2);
    vcore(1) = 0.0; // node 1 on the axis
    vcore(7) = 0.0; // node 4 on the axis
    for (int32_t k = 1; k <= 4; ++k) {
        // The z term keeps u_r non-zero on the axis, so u_r / r there would divide a non-zero
        // number by zero. The routine has to take another path for such a node.
        vdle(2 * k - 1) = 1e-3 * vcore(2 * k - 1) + 2e-4 * vcore(2 * k);
        vdle(2 * k) = 0.0;
    }
    run(712);
    EXPECT_DOUBLE_EQ(vpts(4), vpts(1));
    // The field has du_r/dz = 2e-4, which would give a tensor shear of 1e-4. A node on the axis
    // reports exactly zero instead.
    EXPECT_EQ(vpts(3), 0.0);
}

TEST_F(SolidElements, StiffnessIsSymmetricAndFreeUnderRigidMotion) {
    for (int32_t inat : {1, 3})
        for (const Shape2 &s : kPlaneShapes) {
            element(s.type, s.nnel, 2, 1, inat);
            run(2);
            const int32_t n = c.idle;
            // Component order: x DOFs of the nodes, then y.
            for (int32_t mode = 0; mode < 3; ++mode) {
                FArray<double> u(n);
                for (int32_t k = 1; k <= s.nnel; ++k) {
                    const double x = vcore(2 * k - 1), y = vcore(2 * k);
                    // The third mode is the small rotation (-y, x). It is linear in the
                    // coordinates, so even curved elements must give no force under it.
                    u(k) = mode == 0 ? 1.0 : mode == 1 ? 0.0 : -y;
                    u(s.nnel + k) = mode == 0 ? 0.0 : mode == 1 ? 1.0 : x;
                }
                for (int32_t i = 1; i <= n; ++i) {
                    double f = 0.0, scale = 0.0;
                    for (int32_t j = 1; j <= n; ++j) {
                        f += vke(i + (j - 1) * n) * u(j);
                        // Rounding is judged against the sum of the absolute terms of the row,
                        // because the force is what remains after large terms cancel.
                        scale += std::fabs(vke(i + (j - 1) * n));
                    }
                    EXPECT_NEAR(f, 0.0, 1e-11 * scale) << s.type << " mode " << mode;
                }
            }
            for (int32_t i = 1; i <= n; ++i)
                for (int32_t j = 1; j < i; ++j)
                    EXPECT_NEAR(vke(i + (j - 1) * n), vke(j + (i - 1) * n), 1e-9 * std::fabs(vke(i + (i - 1) * n)));
            // The second entry is now the x freedom of node 2, number 3 in node order. The
            // assembly relies on this table matching the order of the matrix rows.
            EXPECT_EQ(kloce(2), 3) << "kloce in component order";
        }
}

TEST_F(SolidElements, ThicknessScalesThePlaneStressStiffness) {
    element("MBQ4", 4, 2, 1, 3);
    run(2);
    const double k11 = vke(1);
    element("MBQ4", 4, 2, 1, 3);
    // Must follow element(), which puts kThick back.
    vprop(elem.ncm + 1) = 2 * kThick;
    run(2);
    EXPECT_NEAR(vke(1), 2 * k11, 1e-12 * std::fabs(k11));
}

// The geometric stiffness of a plane-stress element under given stresses
// carries the thickness as its elastic stiffness does, so that the buckling
// factor of a plate under a stress does not depend on its thickness.
TEST_F(SolidElements, ThicknessScalesThePlaneStressGeometricStiffness) {
    // Returns copies of both matrices for thickness t, because the second option overwrites vke.
    auto matrices = [&](double t) {
        element("MBQ8", 8, 2, 1, 3);
        vprop(elem.ncm + 1) = t;
        run(2);
        std::vector<double> k(vke.data(), vke.data() + 256);
        // The same stress at nine points: xx = -10, yy = -4, and 1.5 for both xy and zz.
        for (int32_t i = 1; i <= 9 * 4; ++i) vpts(i) = i % 4 == 1 ? -10.0 : (i % 4 == 2 ? -4.0 : 1.5);
        // Option 2 has left the table in component order; node order is put back before the
        // geometric stiffness is asked for.
        for (int32_t i = 1; i <= 16; ++i) kloce(i) = i;
        run(222);
        // The geometric stiffness is read as a packed triangle of 16 * 17 / 2 = 136 terms,
        // although the elastic one above is full with 256.
        std::vector<double> g(vke.data(), vke.data() + 136);
        return std::pair{k, g};
    };
    const auto [k1, g1] = matrices(1.0);
    const auto [k2, g2] = matrices(2.0);
    double scale = 0.0;
    for (double v : g1) scale = std::max(scale, std::fabs(v));
    // Without this a matrix of zeros would pass the doubling check below.
    ASSERT_GT(scale, 0.0);
    for (std::size_t q = 0; q < 256; ++q) EXPECT_NEAR(k2[q], 2.0 * k1[q], 1e-12 * std::fabs(k1[0])) << q;
    for (std::size_t q = 0; q < 136; ++q) EXPECT_NEAR(g2[q], 2.0 * g1[q], 1e-12 * scale) << q;
}

TEST_F(SolidElements, OptionSixReturnsKTimesTheRegroupedField) {
    element("MBQ4", 4, 2, 1, 1);
    linear_field(2);
    // The option overwrites vdle with the component-ordered field, so the node-ordered one is
    // saved: afterwards vdle(2) holds the old vdle(3), the x displacement of node 2.
    FArray<double> before(8);
    for (int32_t i = 1; i <= 8; ++i) before(i) = vdle(i);
    run(6);
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(vdle(k), before(2 * k - 1));
        EXPECT_EQ(vdle(4 + k), before(2 * k));
    }
    for (int32_t i = 1; i <= 8; ++i) {
        double f = 0.0;
        // Option 6 also leaves its matrix in vke, full here, so the product can be formed again
        // from what it returned.
        for (int32_t j = 1; j <= 8; ++j) f += vke(i + (j - 1) * 8) * vdle(j);
        EXPECT_NEAR(vfe(i), f, 1e-12 * std::fabs(vke(1)));
    }
    // A constant stress state: the nodal forces balance.
    double fx = 0.0, fy = 0.0;
    for (int32_t k = 1; k <= 4; ++k) {
        fx += vfe(k);
        fy += vfe(4 + k);
    }
    EXPECT_NEAR(fx, 0.0, 1e-10 * std::fabs(vke(1)));
    EXPECT_NEAR(fy, 0.0, 1e-10 * std::fabs(vke(1)));
}

TEST_F(SolidElements, DampingMatrixIsZeroExceptForModel66) {
    element("MBQ4", 4, 2, 1, 1);
    // A value other than zero shows that the option writes the zeros itself, over two 8 x 8
    // blocks.
    vke.fill(7.0);
    run(41);
    for (int32_t i = 1; i <= 2 * 8 * 8; ++i) ASSERT_EQ(vke(i), 0.0);
    element("MBQ4", 4, 2, 66, 1);
    // For model 66 the option also reports the two coefficients through comat; the -1 values prove
    // that they were written.
    comat.a = comat.b = -1.0;
    run(41);
    EXPECT_EQ(comat.a, 0.01);
    EXPECT_EQ(comat.b, 0.02);
}

TEST_F(SolidElements, CombinedMatrixIsTheStiffnessForAOneBZero) {
    element("MBQ8", 8, 2, 1, 1);
    asse.nsym = 0;
    run(2);
    // With asse word 1 at zero the 16 x 16 matrix is a packed triangle of 136 terms. It is copied
    // because option 24 builds its result in the same array.
    FArray<double> k(16 * 17 / 2);
    for (int32_t i = 1; i <= 16 * 17 / 2; ++i) k(i) = vke(i);
    element("MBQ8", 8, 2, 1, 1);
    asse.nsym = 0;
    comat.a = 1.0;
    comat.b = 0.0;
    run(24);
    for (int32_t i = 1; i <= 16 * 17 / 2; ++i) EXPECT_NEAR(vke(i), k(i), 1e-12 * std::fabs(k(1))) << i;
}

TEST_F(SolidElements, Model66CombinedMatrixTakesItsOwnCoefficientsOnlyForAPositiveSign) {
    // A module at zero pulsation asks for K - 0 M: b = -0.0 is negative in
    // sign, so the element gives the stiffness, not its own Rayleigh
    // combination 0.01 K + 0.02 M; b = +0.0 is not negative and does.
    element("MBQ8", 8, 2, 66, 1);
    asse.nsym = 0;
    run(2);
    FArray<double> k(16 * 17 / 2);
    for (int32_t i = 1; i <= 16 * 17 / 2; ++i) k(i) = vke(i);
    auto combined = [&](double b) {
        element("MBQ8", 8, 2, 66, 1);
        asse.nsym = 0;
        comat.a = 1.0;
        comat.b = b;
        run(24);
        EXPECT_EQ(comat.b, b); // the module's coefficients stay as they were
        // -0.0 and +0.0 compare equal, so the check above cannot tell whether the sign survived;
        // signbit can.
        EXPECT_EQ(std::signbit(comat.b), std::signbit(b));
    };
    combined(-0.0);
    for (int32_t i = 1; i <= 16 * 17 / 2; ++i) EXPECT_NEAR(vke(i), k(i), 1e-12 * std::fabs(k(1))) << i;
    combined(0.0);
    // Here the model's own combination applies, and its stiffness part is a hundredth of K, so the
    // first term must fall far below that of the plain stiffness.
    EXPECT_LT(std::fabs(vke(1)), 0.5 * std::fabs(k(1)));
}

// Option 624 (a K + b M, then K U) and option 6 build the matrix as asse
// word 1 says the product reads it: packed for a symmetric assembly, full
// for a non-symmetric one (with or without record dtnsym).
TEST_F(SolidElements, ProductsWithTheFieldReadTheMatrixAsItIsStored) {
    element("MBQ4", 4, 2, 1, 1); // non-symmetric assembly: the full matrix
    run(2);
    FArray<double> k(64);
    for (int32_t i = 1; i <= 64; ++i) k(i) = vke(i);
    linear_field(2);
    double u[8];
    for (int32_t n = 1; n <= 4; ++n) {
        // Node order to component order: node 1 fills u[0] and u[4], node 4 fills u[3] and u[7].
        u[n - 1] = vdle(2 * n - 1);
        u[3 + n] = vdle(2 * n);
    }
    double f[8] = {};
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t j = 1; j <= 8; ++j) f[i - 1] += k(i + (j - 1) * 8) * u[j - 1];
    struct Setting {
        int32_t nsym, full;
    };
    // The same product is expected from the packed matrix and from the full one with dtnsym off
    // and on. Reading one storage form as the other would give different forces.
    for (const Setting s : {Setting{0, 0}, Setting{1, 0}, Setting{1, 1}})
        for (int32_t icod : {624, 6}) {
            SCOPED_TRACE(::testing::Message() << "asse word 1 " << s.nsym << ", dtnsym " << s.full << ", " << icod);
            element("MBQ4", 4, 2, 1, 1);
            // Set after element(), which asks for the full matrix.
            asse.nsym = s.nsym;
            dtnsym.value = s.full;
            // With a = 1 and b = 0 the matrix of option 624 is K itself, so both options share the
            // reference product f.
            comat.a = 1.0;
            comat.b = 0.0;
            linear_field(2);
            run(icod);
            // Put back before the next case, since element() does not reset this record.
            dtnsym.value = 0;
            for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(vfe(i), f[i - 1], 1e-12 * std::fabs(k(1))) << i;
        }
}

TEST_F(SolidElements, InfiniteElementsRefuseTheMass) {
    codl.ndim = 2;
    // The call is filled by hand with just the fields needed to reach the refusal; there is no
    // geometry and no option 1 run. The mass option must end the program with status 1 and leave
    // code 410 in the status file.
    ElementCall call;
    call.type = "MBI4    ";
    call.icod = 3;
    call.kprop = kprop.view();
    call.vint = vint.view();
    call.inel = 4;
    call.idle = 8;
    call.npi = 4;
    EXPECT_EQ(exit_status_of([&] { elem01(call); }), 1);
    EXPECT_EQ(status_file(), "  410\n");
}

TEST_F(SolidElements, UnknownOptionCodesWriteNothing) {
    element("MBQ4", 4, 2, 1, 1);
    // Marker values: an option that cleared or partly built its result before rejecting the code
    // would change them.
    vke.fill(3.0);
    vfe.fill(3.0);
    run(9999);
    EXPECT_EQ(vke(1), 3.0);
    EXPECT_EQ(vfe(1), 3.0);
}

struct Shape3 {
    const char *type;
    int32_t nnel;
};
constexpr Shape3 kSolidShapes[] = {{"MTH8", 8}, {"MTH20", 20}, {"MTT10", 10}, {"MTP6", 6}};

TEST_F(SolidElements, SolidStrainsAtNodesAndPointsOfALinearField) {
    for (const Shape3 &s : kSolidShapes) {
        element(s.type, s.nnel, 3, 1, 0);
        linear_field(3);
        const double e[6] = {kB3[0][0], kB3[1][1], kB3[2][2], kB3[0][1] + kB3[1][0], kB3[1][2] + kB3[2][1],
                             kB3[0][2] + kB3[2][0]};
        // The field is kept so that the second option starts from the same node-ordered
        // displacements whatever the first one does to vdle.
        FArray<double> saved(3 * 27);
        for (int32_t i = 1; i <= 3 * s.nnel; ++i) saved(i) = vdle(i);
        run(712);
        for (int32_t k = 1; k <= s.nnel; ++k)
            for (int32_t j = 0; j < 6; ++j)
                expect_rel(vpts(6 * (k - 1) + j + 1), j < 3 ? e[j] : e[j] / 2, std::string(s.type) + " node");
        for (int32_t i = 1; i <= 3 * s.nnel; ++i) vdle(i) = saved(i);
        run(711);
        for (int32_t p = 1; p <= c.npi; ++p)
            for (int32_t j = 0; j < 6; ++j) expect_rel(vpts(6 * (p - 1) + j + 1), e[j], std::string(s.type) + " point");
    }
}

TEST_F(SolidElements, SolidStiffnessIsFreeUnderTranslation) {
    for (const Shape3 &s : kSolidShapes) {
        element(s.type, s.nnel, 3, 1, 0);
        run(2);
        const int32_t n = c.idle;
        for (int32_t dir = 0; dir < 3; ++dir)
            for (int32_t i = 1; i <= n; ++i) {
                double f = 0.0;
                // Adds the columns of one component over the nodes, which is K times a unit
                // translation. In component order, direction dir starts at column dir * nnel + 1.
                for (int32_t k = 1; k <= s.nnel; ++k) f += vke(i + (dir * s.nnel + k - 1) * n);
                EXPECT_NEAR(f, 0.0, 1e-10 * std::fabs(vke(i + (i - 1) * n))) << s.type;
            }
    }
}

TEST_F(SolidElements, SolidInitialStressesAreInterpolatedToThePoints) {
    element("MTH8", 8, 3, 1, 0);
    for (int32_t k = 1; k <= 8; ++k)
        for (int32_t j = 1; j <= 6; ++j) vpts(6 * (k - 1) + j) = 10.0 * j;
    run(73);
    for (int32_t p = 1; p <= 8; ++p)
        for (int32_t j = 1; j <= 6; ++j) EXPECT_NEAR(vpts(6 * (p - 1) + j), 10.0 * j, 1e-12);
}

TEST_F(SolidElements, SolidNodalAndPointStressesReproduceAConstantState) {
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double e[6] = {kB3[0][0], kB3[1][1], kB3[2][2], kB3[0][1] + kB3[1][0], kB3[1][2] + kB3[2][1],
                         kB3[0][2] + kB3[2][0]};
    const double tr = e[0] + e[1] + e[2];
    // The trace is 1.1e-3, so lam * tr = 13.2 and the stresses are 37.2, 1.2, 27.6, 2.4, 0 and
    // 3.6.
    const double s[6] = {lam * tr + 2 * mu * e[0], lam * tr + 2 * mu * e[1], lam * tr + 2 * mu * e[2],
                         mu * e[3],                mu * e[4],                mu * e[5]};
    for (const Shape3 &sh : kSolidShapes) {
        element(sh.type, sh.nnel, 3, 1, 0);
        linear_field(3);
        FArray<double> saved(81);
        for (int32_t i = 1; i <= 3 * sh.nnel; ++i) saved(i) = vdle(i);
        run(7);
        for (int32_t k = 1; k <= sh.nnel; ++k)
            for (int32_t j = 0; j < 6; ++j) expect_rel(vpts(6 * (k - 1) + j + 1), s[j], std::string(sh.type) + " node");
        for (int32_t i = 1; i <= 3 * sh.nnel; ++i) vdle(i) = saved(i);
        run(710);
        for (int32_t p = 1; p <= c.npi; ++p)
            for (int32_t j = 0; j < 6; ++j) expect_rel(vpts(6 * (p - 1) + j + 1), s[j], std::string(sh.type) + " point");
    }
}

TEST_F(SolidElements, PlanePointStressesAndTheirBalancedInternalForces) {
    for (int32_t inat : {1, 2, 3})
        for (const Shape2 &s : kPlaneShapes) {
            element(s.type, s.nnel, 2, 1, inat);
            if (inat == 2)
                for (int32_t k = 1; k <= s.nnel; ++k) {
                    // For the axisymmetric case a radius-proportional expansion makes the hoop
                    // strain constant too, so the stress is still the same at every point.
                    vdle(2 * k - 1) = 1e-3 * vcore(2 * k - 1);
                    vdle(2 * k) = -5e-4 * vcore(2 * k);
                }
            else
                linear_field(2);
            run(710);
            const double sxx = vpts(1), syy = vpts(2);
            if (inat != 2) {
                const double exx = kB2[0][0], eyy = kB2[1][1];
                const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
                const double want = inat == 1 ? (lam + 2 * mu) * exx + lam * eyy : kE / (1 - kNu * kNu) * (exx + kNu * eyy);
                expect_rel(sxx, want, std::string(s.type) + " point xx");
            }
            // The first point serves as reference for the others, which also covers the
            // axisymmetric case that has no closed form here.
            for (int32_t p = 2; p <= c.npi; ++p) {
                expect_rel(vpts(4 * p - 3), sxx, s.type);
                expect_rel(vpts(4 * p - 2), syy, s.type);
            }
            // A uniform stress in a plane element: the internal forces balance.
            vfe.fill(0.0);
            // Uses the stresses that option 710 has just left in vpts, so nothing may overwrite
            // them in between.
            run(553);
            // The hoop stress pulls on the radial freedoms, so the radial forces of an
            // axisymmetric element need not sum to zero.
            if (inat == 2) continue;
            double fx = 0.0, fy = 0.0, scale = 0.0;
            for (int32_t k = 1; k <= s.nnel; ++k) {
                fx += vfe(2 * k - 1);
                fy += vfe(2 * k);
                scale += std::fabs(vfe(2 * k - 1)) + std::fabs(vfe(2 * k));
            }
            // Forces that are all zero would balance too; this rules them out.
            EXPECT_GT(scale, 0.0);
            EXPECT_NEAR(fx, 0.0, 1e-12 * scale) << s.type;
            EXPECT_NEAR(fy, 0.0, 1e-12 * scale) << s.type;
        }
}

TEST_F(SolidElements, InternalForcesAreTheIntegralOfBTransposeSigma) {
    // A unit square of MBQ4 under sigma_xx = 1: the internal forces
    // int B^T sigma are -1/2 on the left nodes and +1/2 on the right nodes
    // (the nodal forces that the stress exerts, the opposite of the forces
    // of an initial stress).
    element("MBQ4", 4, 2, 1, 1);
    // Corners counter-clockwise from the origin: nodes 1 and 4 on the left side, 2 and 3 on the
    // right.
    const double sq[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int32_t i = 1; i <= 8; ++i) vcore(i) = sq[i - 1];
    // Option 1 is repeated because the nodes have moved since element() ran it.
    run(1);
    for (int32_t p = 1; p <= c.npi; ++p) {
        vpts(4 * p - 3) = 1.0;
        vpts(4 * p - 2) = vpts(4 * p - 1) = vpts(4 * p) = 0.0;
    }
    run(553);
    // Unit stress on a side of unit length gives a force of 1, shared equally by its two nodes. In
    // node order the x forces are entries 1, 3, 5 and 7.
    EXPECT_NEAR(vfe(1), -0.5, 1e-14);
    EXPECT_NEAR(vfe(3), 0.5, 1e-14);
    EXPECT_NEAR(vfe(5), 0.5, 1e-14);
    EXPECT_NEAR(vfe(7), -0.5, 1e-14);
}

TEST_F(SolidElements, ElasticTangentOfAnElastoplasticGroupIsTheElasticStiffness) {
    for (int32_t inat : {1, 2, 3}) {
        element("MBQ8", 8, 2, 11, inat);
        // Replaces the 0.01 that element() stores in this entry, a limit the material would reach
        // almost at once.
        vprop(4) = 1e9; // von Mises yield stress never reached
        run(2);
        FArray<double> k(16 * 16);
        for (int32_t i = 1; i <= 256; ++i) k(i) = vke(i);
        element("MBQ8", 8, 2, 11, inat);
        vprop(4) = 1e9;
        // The state arrays are laid out for nine points with four stresses each. These sizes and
        // the zeroed history must be set before the tangent option reads the state.
        cont.nsig = 4 * 9;
        pint.npg_max = 9;
        vlong.fill(0.0);
        run(21);
        for (int32_t i = 1; i <= 256; ++i) EXPECT_NEAR(vke(i), k(i), 1e-10 * std::fabs(k(1))) << inat << " " << i;
    }
}

TEST_F(SolidElements, AxisymmetricStiffnessIsFreeUnderAxialTranslation) {
    for (const Shape2 &s : kPlaneShapes) {
        element(s.type, s.nnel, 2, 1, 2);
        run(2);
        const int32_t n = c.idle;
        for (int32_t i = 1; i <= n; ++i) {
            double f = 0.0;
            // Columns nnel + 1 to 2 nnel are the axial freedoms. The radial ones are not tested,
            // because a uniform radial displacement stretches the hoops and is no rigid motion.
            for (int32_t k = 1; k <= s.nnel; ++k) f += vke(i + (s.nnel + k - 1) * n);
            EXPECT_NEAR(f, 0.0, 1e-10 * std::fabs(vke(i + (i - 1) * n))) << s.type;
        }
    }
}


// The modes of no energy of a stiffness (n x n, full) beyond the rigid ones:
// its rank by Gauss elimination with full pivoting, a pivot below 1e-9 of
// the largest diagonal term counted as zero.
int32_t free_modes(FView<double> k, int32_t n, int32_t rigid) {
    // A row-major working copy: the elimination destroys its matrix, and vke stays as the element
    // left it.
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    double scale = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) a[std::size_t(i) * n + j] = k(i + 1 + int64_t{j} * n);
        // Taken from the diagonal before elimination, so the threshold for a zero pivot does not
        // drift as the rows change.
        scale = std::max(scale, std::fabs(a[std::size_t(i) * n + i]));
    }
    std::vector<int32_t> rows(n), cols(n);
    for (int32_t i = 0; i < n; ++i) rows[i] = cols[i] = i;
    int32_t rank = 0;
    for (; rank < n; ++rank) {
        int32_t pr = rank, pc = rank;
        double best = 0.0;
        for (int32_t i = rank; i < n; ++i)
            for (int32_t j = rank; j < n; ++j)
                if (std::fabs(a[std::size_t(i) * n + j]) > best) best = std::fabs(a[std::size_t(i) * n + j]), pr = i, pc = j;
        // Nothing significant is left, so the rank is the number of pivots found so far. With <= a
        // matrix of zeros stops here too (0 <= 0), before any division by a zero pivot.
        if (best <= 1e-9 * scale) break;
        for (int32_t j = 0; j < n; ++j) std::swap(a[std::size_t(rank) * n + j], a[std::size_t(pr) * n + j]);
        // Exchanging whole rows and columns leaves the rank unchanged, so the permutation need not
        // be undone.
        for (int32_t i = 0; i < n; ++i) std::swap(a[std::size_t(i) * n + rank], a[std::size_t(i) * n + pc]);
        for (int32_t i = rank + 1; i < n; ++i) {
            const double f = a[std::size_t(i) * n + rank] / a[std::size_t(rank) * n + rank];
            for (int32_t j = rank; j < n; ++j) a[std::size_t(i) * n + j] -= f * a[std::size_t(rank) * n + j];
        }
    }
    // For MBQ8 under the reduced rule: 16 freedoms, rank 12 and 3 rigid modes leave 1. A negative
    // result would mean that a rigid motion meets stiffness.
    return n - rank - rigid;
}

// The reduced rule (code 11) of the 8-node quadrilateral leaves it one mode
// of no energy, that of the 20-node brick six; the other shapes' rules keep
// every deformation stiff, the full rule (code 1) every shape's.  The
// contact modules give the full rule to the shapes that need it.
TEST_F(SolidElements, TheReducedRuleLeavesModesOfNoEnergyToTheQuadraticQuadrilateralAndBrickOnly) {
    struct Case {
        const char *type;
        int32_t nnel, ndim, reduced_free;
    };
    for (const Case &s : {Case{"MBQ4", 4, 2, 0}, Case{"MBT6", 6, 2, 0}, Case{"MBQ8", 8, 2, 1}, Case{"MBQ9", 9, 2, 0},
                          Case{"MTH8", 8, 3, 0}, Case{"MTT10", 10, 3, 0}, Case{"MTP15", 15, 3, 0},
                          Case{"MTH20", 20, 3, 6}, Case{"MTH27", 27, 3, 0}}) {
        for (const int32_t rule : {1, 11}) {
            element(s.type, s.nnel, s.ndim, 1, 1);
            // Replaces the rule that element() has set up with option 1; the stiffness that
            // follows is integrated with the last rule chosen.
            run(rule);
            run(2);
            EXPECT_EQ(free_modes(vke.view(), c.idle, s.ndim == 2 ? 3 : 6), rule == 11 ? s.reduced_free : 0)
                << s.type << " rule " << rule;
        }
        // Ties the lookup by name to the count measured above: a shape added to one must agree
        // with the other.
        EXPECT_EQ(reduced_rule_leaves_free_modes(s.type), s.reduced_free > 0) << s.type;
    }
    // The crack-tip quadrilateral has the rule of MBQ8; shells and the other
    // families keep theirs.
    EXPECT_TRUE(reduced_rule_leaves_free_modes("RBQ8    "));
    // These names share letters with MBQ8 or MTH20, at the start or at the end, so a match on part
    // of the name would wrongly accept them.
    for (const char *type : {"COQ8", "CMQ8", "MBQ84", "CTH20", "AXQ8"}) EXPECT_FALSE(reduced_rule_leaves_free_modes(type)) << type;
}

} // namespace
} // namespace voran
