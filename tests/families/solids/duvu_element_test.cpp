// The element-level passes of DUVU on one element of the solid families
// (MBQ4 in plane strain, plane stress and axisymmetry, MTH8): the internal
// forces of a uniform stress against their hand-computed nodal values, the
// return of a shear beyond yield to the criterion, what each pass mode
// keeps of the state, the start stress of the mixed method, the residual of
// each method, and the refusals.
#include "families/solids/duvu_element.hpp"

#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 30000.0, kNu = 0.25, kThickness = 0.4;

// A rectangle (or box) element: its type, problem kind (0 in 3D), origin
// and sides.
struct Shape {
    const char *name;
    const char *type;
    int32_t ndim, nnel, inat;
};
const Shape kPlaneStrain{"PlaneStrain", "MBQ4", 2, 4, 1};
const Shape kPlaneStress{"PlaneStress", "MBQ4", 2, 4, 3};
const Shape kAxisymmetric{"Axisymmetric", "MBQ4", 2, 4, 2};
const Shape kSolid{"Solid", "MTH8", 3, 8, 0};
const Shape kShapes[] = {kPlaneStrain, kPlaneStress, kAxisymmetric, kSolid};

constexpr double kOrigin[3] = {1.0, 0.5, 0.3}, kSide[3] = {2.0, 1.5, 1.0};
// Corners of the reference square and cube, in node order.
constexpr int32_t kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

class DuvuElement : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    DuvuElement() : ElementWork(27, 81) {}
    ElementCall c;
    Shape shape = kPlaneStrain;
    int32_t ncs = 4;

    // The element with material model imod and its parameters from
    // VPROP(4); its integration data; the records of a DUVU pass.
    void element(const Shape &s, int32_t imod, std::vector<double> parameters = {}) {
        shape = s;
        ncs = s.ndim == 2 ? 4 : 6;
        codl.ndim = s.ndim;
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = s.inat;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        for (std::size_t k = 0; k < parameters.size(); ++k) vprop(4 + int64_t(k)) = parameters[k];
        vprop(elem.ncm + 1) = kThickness;
        for (int32_t k = 1; k <= s.nnel; ++k) {
            nodes(k) = k;
            for (int32_t d = 1; d <= s.ndim; ++d) {
                vcore(s.ndim * (k - 1) + d) = kOrigin[d - 1] + kSide[d - 1] * kCorner[k - 1][d - 1];
                kloce(s.ndim * (k - 1) + d) = s.ndim * (k - 1) + d;
            }
        }
        asse.nsym = 1;
        asse.ndle = s.ndim * s.nnel;
        c = element_call(1, s.nnel, s.ndim * s.nnel, s.type);
        run(1);
        cont.nsig = ncs * c.npi;
        plas.npg = pint.npg_max = c.npi;
        tvplas.nvar = 4;
        pinl.value = 2 * cont.nsig + 4 * c.npi;
        plas.imet = 1;
        plas.niter = 10;
        bfgs.iter = bfgs.incr = 1;
        vpts.fill(0.0);
        vlong.fill(0.0);
        vdle.fill(0.0);
    }

    void run(int32_t icod) {
        c.icod = icod;
        if (codl.ndim == 2)
            elem01(c);
        else
            elem02(c);
    }

    // vdle := the displacements of the strain field: u_i = sum_j g[i][j] x_j.
    void displacement_field(const double g[3][3]) {
        for (int32_t k = 1; k <= c.inel; ++k)
            for (int32_t i = 1; i <= shape.ndim; ++i) {
                double u = 0.0;
                for (int32_t j = 1; j <= shape.ndim; ++j) u += g[i - 1][j - 1] * vcore(shape.ndim * (k - 1) + j);
                vdle(shape.ndim * (k - 1) + i) = u;
            }
    }

    // A shear gamma in the x-y plane (tensor shear gamma / 2).
    void pure_shear(double gamma) {
        const double g[3][3] = {{0, gamma / 2, 0}, {gamma / 2, 0, 0}, {0, 0, 0}};
        displacement_field(g);
    }

    Tensor point_stress(int32_t ip) {
        Tensor t;
        rvcone((ip - 1) * ncs, vpts.view(), t, shape.ndim, 1);
        return t;
    }
};

double sqrt_j2(const Tensor &s) {
    const double p = (s(1, 1) + s(2, 2) + s(3, 3)) / 3.0;
    double j2 = 0.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            const double d = s(i, j) - (i == j ? p : 0.0);
            j2 += d * d / 2.0;
        }
    return std::sqrt(j2);
}

// The nodal forces of a uniform stress s (xx, yy, xy, zz in 2D; xx, yy, zz,
// xy, yz, xz in 3D) on the rectangle or box of the fixture: the tractions
// of its faces shared out to their nodes, in axisymmetry the integrals of
// the bilinear shape functions against 2 pi r with the hoop term.
std::vector<double> nodal_forces(const Shape &s, const std::vector<double> &st) {
    std::vector<double> f;
    const double a = kSide[0], b = kSide[1], cz = kSide[2];
    for (int32_t k = 0; k < s.nnel; ++k) {
        const double sx = kCorner[k][0] ? 1.0 : -1.0, sy = kCorner[k][1] ? 1.0 : -1.0, sz = kCorner[k][2] ? 1.0 : -1.0;
        if (s.ndim == 3) {
            f.push_back((sx * st[0] * b * cz + sy * st[3] * a * cz + sz * st[5] * a * b) / 4.0);
            f.push_back((sx * st[3] * b * cz + sy * st[1] * a * cz + sz * st[4] * a * b) / 4.0);
            f.push_back((sx * st[5] * b * cz + sy * st[4] * a * cz + sz * st[2] * a * b) / 4.0);
        } else if (s.inat != 2) {
            const double t = s.inat == 3 ? kThickness : 1.0;
            f.push_back(t * (sx * st[0] * b / 2.0 + sy * st[2] * a / 2.0));
            f.push_back(t * (sx * st[2] * b / 2.0 + sy * st[1] * a / 2.0));
        } else {
            // R(r) of the node: (r2 - r)/L or (r - r1)/L; Z(z) likewise.
            const double r1 = kOrigin[0], r2 = r1 + a, h = b;
            const double dr_r = sx * (r2 * r2 - r1 * r1) / (2.0 * a); // int R' r dr
            const double r_r = kCorner[k][0] ? (r2 * r2 * r2 / 3.0 - r1 * r2 * r2 / 2.0 + r1 * r1 * r1 / 6.0) / a
                                              : (r2 * r1 * r1 * -0.5 + r1 * r1 * r1 / 3.0 + r2 * r2 * r2 / 6.0) / a;
            const double z_dz = h / 2.0, dz_dz = sy, r_dr = a / 2.0; // int Z dz, int Z' dz, int R dr
            const double two_pi = 2.0 * std::numbers::pi;
            f.push_back(two_pi * (st[0] * dr_r * z_dz + st[2] * r_r * dz_dz + st[3] * r_dr * z_dz));
            f.push_back(two_pi * (st[2] * dr_r * z_dz + st[1] * r_r * dz_dz));
        }
    }
    return f;
}

TEST_F(DuvuElement, Option50GivesTheInternalForcesOfTheStresses) {
    for (const Shape &s : kShapes) {
        SCOPED_TRACE(s.name);
        element(s, 11, {1e6});
        const std::vector<double> st = s.ndim == 2 ? std::vector<double>{12.0, -7.0, 3.5, 2.0}
                                                   : std::vector<double>{12.0, -7.0, 5.0, 3.5, -2.5, 1.5};
        for (int32_t i = 1; i <= cont.nsig; ++i) vpts(i) = st[std::size_t((i - 1) % ncs)];
        vfe.fill(99.0);
        run(50);
        const std::vector<double> want = nodal_forces(s, st);
        for (int32_t i = 1; i <= c.idle; ++i)
            EXPECT_NEAR(vfe(i), want[std::size_t(i - 1)], 1e-11 * 50.0) << "degree of freedom " << i;
        // No update: the stresses and the state are as they were.
        for (int32_t i = 1; i <= cont.nsig; ++i) EXPECT_EQ(vpts(i), st[std::size_t((i - 1) % ncs)]);
        for (int32_t i = 1; i <= pinl.value; ++i) EXPECT_EQ(vlong(i), 0.0);
    }
}

// A local frame at node 2: the element vector comes back in that frame.
TEST_F(DuvuElement, ForcesGoToTheNodesFrames) {
    element(kPlaneStrain, 11, {1e6});
    const std::vector<double> st{12.0, -7.0, 3.5, 2.0};
    for (int32_t i = 1; i <= cont.nsig; ++i) vpts(i) = st[std::size_t((i - 1) % 4)];
    const double angle = 0.4;
    c.nrep = 1;
    krep(1) = 2;
    vrep(1) = angle;
    run(50);
    const std::vector<double> global = nodal_forces(kPlaneStrain, st);
    const double fx = global[2], fy = global[3];
    EXPECT_NEAR(vfe(3), std::cos(angle) * fx + std::sin(angle) * fy, 1e-10);
    EXPECT_NEAR(vfe(4), -std::sin(angle) * fx + std::cos(angle) * fy, 1e-10);
    EXPECT_NEAR(vfe(1), global[0], 1e-10);
}

TEST_F(DuvuElement, ShearBeyondYieldReturnsToTheVonMisesSurface) {
    const double k = 10.0;
    for (const Shape &s : kShapes) {
        SCOPED_TRACE(s.name);
        element(s, 11, {k});
        pure_shear(0.01); // an elastic shear stress of 120, twelve times K
        run(75);
        for (int32_t ip = 1; ip <= c.npi; ++ip) EXPECT_NEAR(sqrt_j2(point_stress(ip)), k, 1e-10 * k) << ip;
    }
}

TEST_F(DuvuElement, ShearBeyondYieldReturnsToTheMohrCoulombSurface) {
    const double cohesion = 10.0;
    for (const Shape &s : {kPlaneStrain, kAxisymmetric, kSolid}) {
        SCOPED_TRACE(s.name);
        element(s, 10, {cohesion, 30.0, 30.0});
        pure_shear(0.01);
        run(75);
        for (int32_t ip = 1; ip <= c.npi; ++ip) {
            Tensor df, dg, epsp;
            double f = 0.0, pa = 0.0, dlam = 0.0, pb = 0.0;
            criter(point_stress(ip), epsp, df, dg, vprop.view(), f, pa, dlam, pb, kprop.view(), s.ndim, 0);
            EXPECT_NEAR(f, 0.0, 1e-10) << ip;
            EXPECT_GT(sqrt_j2(point_stress(ip)), 1.0); // the point did not return to the apex
        }
    }
}

// Under the methods above 100 the residual passes evaluate the whole
// increment and keep nothing: the state is the same bit for bit, the
// stresses move.  Under the others the state moves with them.
TEST_F(DuvuElement, MethodsAbove100KeepTheStateOfTheResidualPasses) {
    for (const Shape &s : kShapes) {
        SCOPED_TRACE(s.name);
        for (int32_t imet : {101, 1}) {
            element(s, 11, {10.0});
            plas.imet = imet;
            for (int32_t i = 1; i <= static_cast<int32_t>(vlong.size()); ++i) vlong(i) = 0.001 * i;
            for (int32_t i = 1; i <= cont.nsig; ++i) vpts(i) = vlong(i); // the stored stresses, inside the criterion
            const std::vector<double> before(vlong.data(), vlong.data() + vlong.size());
            pure_shear(0.01);
            run(51);
            const bool same = std::memcmp(before.data(), vlong.data(), before.size() * sizeof(double)) == 0;
            EXPECT_EQ(same, imet == 101);
            // In plane stress one pass of the correction (outside the
            // tangent method) leaves the out-of-plane fix's small error.
            const double tolerance = s.inat == 3 ? 1e-5 : 1e-9;
            for (int32_t ip = 1; ip <= c.npi; ++ip) EXPECT_NEAR(sqrt_j2(point_stress(ip)), 10.0, tolerance) << ip;
            double norm = 0.0;
            for (int32_t i = 1; i <= c.idle; ++i) norm += vfe(i) * vfe(i);
            EXPECT_GT(norm, 1.0); // the forces of the plastic correction
        }
    }
}

// Under the mixed method 3 the law starts from the current stresses, under
// the others from the stored ones; a zero increment shows which.
TEST_F(DuvuElement, MixedMethodStartsFromTheCurrentStresses) {
    for (const Shape &s : kShapes) {
        SCOPED_TRACE(s.name);
        for (int32_t imet : {3, 1}) {
            element(s, 11, {1e6});
            plas.imet = imet;
            for (int32_t i = 1; i <= cont.nsig; ++i) {
                vpts(i) = 5.0 + i;      // current
                vlong(i) = -20.0 + i;   // stored
            }
            run(75);
            for (int32_t i = 1; i <= cont.nsig; ++i) {
                const double start = imet == 3 ? 5.0 + i : -20.0 + i;
                EXPECT_EQ(vpts(i), start) << imet << " " << i;
                EXPECT_EQ(vlong(i), start) << imet << " " << i;
            }
        }
    }
}

// The residual of an elastic element: nothing under the initial-stress
// method (the element stayed linear), its internal forces K u under the
// tangent method (K from the element's own stiffness option 6).
TEST_F(DuvuElement, ElasticElementResidualByMethod) {
    const double g[3][3] = {{1e-3, 4e-4, -2e-4}, {-3e-4, -5e-4, 1e-4}, {2e-4, 3e-4, 6e-4}};
    for (const Shape &s : kShapes) {
        SCOPED_TRACE(s.name);
        element(s, 1);
        displacement_field(g);
        const std::vector<double> u(vdle.data(), vdle.data() + c.idle);
        run(6); // vfe = K u by components (all x, then y, then z)
        const int32_t n = s.nnel;
        std::vector<double> ku(std::size_t(c.idle));
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t d = 1; d <= s.ndim; ++d) ku[std::size_t(s.ndim * (k - 1) + d - 1)] = vfe((d - 1) * n + k);
        double scale = 0.0;
        for (double v : ku) scale = std::max(scale, std::fabs(v));

        for (int32_t imet : {1, 2}) {
            element(s, 1);
            plas.imet = imet;
            for (int32_t i = 1; i <= c.idle; ++i) vdle(i) = u[std::size_t(i - 1)];
            run(imet == 1 ? 51 : 52);
            for (int32_t i = 1; i <= c.idle; ++i)
                EXPECT_NEAR(vfe(i), imet == 1 ? 0.0 : ku[std::size_t(i - 1)], 1e-11 * scale) << imet << " " << i;
        }
    }
}

// Option 54 updates the stresses and gives no vector.
TEST_F(DuvuElement, Option54OnlyUpdates) {
    element(kPlaneStrain, 11, {10.0});
    pure_shear(0.01);
    vfe.fill(5.0);
    run(54);
    for (int32_t i = 1; i <= c.idle; ++i) EXPECT_EQ(vfe(i), 0.0);
    EXPECT_NEAR(sqrt_j2(point_stress(1)), 10.0, 1e-9);
}

// Models without an update (procedure 9) leave stresses and state as they
// come; under the mixed method their start stress is the current one.
TEST_F(DuvuElement, ModelsWithoutUpdateKeepTheirPoints) {
    for (int32_t imet : {1, 3}) {
        element(kPlaneStrain, 61);
        plas.imet = imet;
        for (int32_t i = 1; i <= cont.nsig; ++i) {
            vpts(i) = 3.0 * i;
            vlong(i) = -1.0 * i;
        }
        pure_shear(0.01);
        int32_t nonlinear = 0;
        const VintParts v = vint_parts(vint.view(), 2, 4, c.npi, false);
        FArray<double> total(8);
        total.fill(0.0);
        ctmcnl(vcore.view(), vpts.view(), vlong.view(), vdle.view(), total.view(), v.w, v.vn, v.vdn,
               vprop.view(), kprop.view(), 2, 1, 4, c.npi, 75, imet, nonlinear);
        EXPECT_EQ(nonlinear, 1);
        for (int32_t i = 1; i <= cont.nsig; ++i) {
            EXPECT_EQ(vpts(i), 3.0 * i);
            EXPECT_EQ(vlong(i), imet == 3 ? 3.0 * i : -1.0 * i);
        }
    }
}

// The start stresses that the passes store (block 1 of the state), by hand:
// the tangent pass (74) takes the current stresses as they are, whatever
// the method and whatever block 1 held (the initial pass of a module, or
// the pass at the start of an increment); option 75 stores the stresses it
// reaches, for the elastic models too.  A shear gamma adds G gamma to xy.
TEST_F(DuvuElement, StartStressesOfTheTangentAndStoringPasses) {
    struct Case {
        const char *what;
        int32_t imod, imet, icod;
        double stored; // block 1 on entry, times the current stresses
        double gamma;  // the shear of the pass
    };
    const Case cases[] = {
        {"initial pass above 100", 11, 101, 74, 0.0, 0.0},
        {"initial pass, mixed method", 11, 3, 74, 0.0, 0.0},
        {"initial pass, initial-stress method", 11, 1, 74, 0.0, 0.0},
        {"increment pass above 100", 11, 101, 74, 1.0, 0.0},
        {"increment pass, tangent method", 11, 2, 74, 1.0, 0.0},
        {"storing pass above 100, elastic model", 1, 101, 75, 1.0, 2e-4},
        {"storing pass above 100, Von Mises", 11, 101, 75, 1.0, 2e-4},
    };
    const double g = kE / (2 * (1 + kNu));
    for (const Shape &s : {kPlaneStrain, kSolid})
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(s.name) + ": " + k.what);
            element(s, k.imod, {1e6});
            plas.imet = k.imet;
            const int32_t ncs = s.ndim == 2 ? 4 : 6, xy = s.ndim == 2 ? 3 : 4;
            std::vector<double> start(static_cast<std::size_t>(cont.nsig));
            for (int32_t i = 1; i <= cont.nsig; ++i) {
                start[std::size_t(i - 1)] = -10.0 - i;
                vpts(i) = start[std::size_t(i - 1)];
                vlong(i) = k.stored * vpts(i);
            }
            pure_shear(k.gamma);
            run(k.icod);
            for (int32_t i = 1; i <= cont.nsig; ++i) {
                const double want = start[std::size_t(i - 1)] + ((i - 1) % ncs + 1 == xy ? g * k.gamma : 0.0);
                EXPECT_NEAR(vpts(i), want, 1e-9) << "stress " << i;
                EXPECT_NEAR(vlong(i), want, 1e-9) << "start stress " << i;
            }
        }
}

// Under the tangent method option 71 only stores the start stresses: the
// element gives no stress increment (its stresses come from the residual
// pass), so the pass that adds the increments to the element stresses
// leaves them as they are, also for an element that the residual passes
// leave out (a group without stiffness).
TEST_F(DuvuElement, TangentMethodStressPassAddsNothing) {
    for (const Shape &s : {kPlaneStrain, kSolid}) {
        SCOPED_TRACE(s.name);
        element(s, 11, {1e6});
        plas.imet = 2;
        for (int32_t i = 1; i <= cont.nsig; ++i) vpts(i) = -10.0 - i;
        pure_shear(1e-3);
        run(71);
        for (int32_t i = 1; i <= cont.nsig; ++i) {
            EXPECT_EQ(vlong(i), -10.0 - i) << i;
            EXPECT_EQ(vpts(i), 0.0) << i;
        }
    }
}

// Model 28 keeps a kinematic state of its own at every point: the
// initial pass sets each point's threshold from its own stress, the mean
// pressure of a compression of 100 ip along x.
TEST_F(DuvuElement, KinematicStateBelongsToEachPoint) {
    element(kPlaneStrain, 28, {0.5, 0.0, 1.0, 0.0, 0.5, 0.2, 0.3, 1.0, 1.0, 1.0, 1.0, 30.0, 30.0});
    for (int32_t ip = 1; ip <= c.npi; ++ip) vpts((ip - 1) * 4 + 1) = -100.0 * ip;
    run(74);
    for (int32_t ip = 1; ip <= c.npi; ++ip)
        EXPECT_NEAR(vlong(kinematic_state_offset() + (ip - 1) * kKinematicWords + 23), 100.0 * ip / 3.0, 1e-12)
            << ip;
}

TEST_F(DuvuElement, MaterialModelsOutsideTheTableAreRefused) {
    for (int32_t imod : {0, 101, 150}) {
        element(kPlaneStrain, imod);
        EXPECT_EQ(exit_status_of([&] { run(75); }), 1) << imod;
        EXPECT_EQ(status_file(), " 1001\n");
        EXPECT_NE(listing().find("IMOD = " + std::to_string(imod)), std::string::npos) << listing();
    }
}

// ----------------------------------------------------- reinforced soil

// The inclusions' save holds every point of the element, 30 here: the pass
// saves every point and takes their reinforcement directions without
// writing past the save; only four points have integration data, so the
// soil's pass stops at the first point without (its Jacobian is 0).
TEST_F(DuvuElement, InclusionSaveHoldsEveryPoint) {
    element(kPlaneStrain, 43, {0.0, 0.0, 0.0, 1.0});
    c.npi = 30;
    plas.npg = 30;
    cont.nsig = 4 * 30;
    pinl.value = 2 * cont.nsig + 4 * 30;
    FArray<double> total(8);
    total.fill(0.0);
    c.icod = 51;
    EXPECT_EQ(exit_status_of([&] { rsmcnl(c, vfe.view(), total.view(), 2, 1); }), 1);
    EXPECT_NE(screen().find("STOP in JAC"), std::string::npos) << screen();
}

TEST(InclusionStress, AlongTheFamilysDirection) {
    FArray<double> sig(6), ren(7);
    ren.fill(0.0);
    // In 2D a family at 90 degrees only loads yy.
    sig.fill(1.0);
    ren(2) = 90.0;
    inclusion_stress(sig.view(), ren.view(), 1, 8.0, 2);
    EXPECT_NEAR(sig(1), 1.0, 1e-14);
    EXPECT_NEAR(sig(2), 9.0, 1e-14);
    EXPECT_NEAR(sig(3), 1.0, 1e-14);
    EXPECT_EQ(sig(4), 1.0);
    // In 3D family 2 along (cos 30 cos 45, sin 30 cos 45, sin 45).
    sig.fill(0.0);
    ren(5) = 30.0;
    ren(6) = 45.0;
    inclusion_stress(sig.view(), ren.view(), 2, 4.0, 3);
    const double n[3] = {std::cos(std::numbers::pi / 6) * std::sqrt(0.5), 0.5 * std::sqrt(0.5), std::sqrt(0.5)};
    const double want[6] = {n[0] * n[0], n[1] * n[1], n[2] * n[2], n[0] * n[1], n[1] * n[2], n[0] * n[2]};
    for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(sig(k), 4.0 * want[k - 1], 1e-14) << k;
}

class Reinforcement : public testing::ModelSandbox {};

TEST_F(Reinforcement, SaveAndRefusal) {
    cont.nsig = 8;
    FArray<double> sig(8), saved(4), vcore(8), vprop(10), vn(8), vnoli(24);
    FArray<int32_t> kprop(50);
    kprop(1) = 43;
    for (int32_t i = 1; i <= 24; ++i) vnoli(i) = i;
    // No family of inclusions: nothing is saved.
    saved.fill(-1.0);
    correnf(sig.view(), saved.view(), vcore.view(), kprop.view(), vprop.view(), vn.view(), vnoli.view(), 2, 4, 8, 2, 2,
            1, 1);
    EXPECT_EQ(saved(1), -1.0);
    // One family: S2 and S4 of the two points (words 2c + P + i, 2c + 3P + i).
    vprop(7) = 1.0;
    correnf(sig.view(), saved.view(), vcore.view(), kprop.view(), vprop.view(), vn.view(), vnoli.view(), 2, 4, 8, 2, 2,
            1, 1);
    EXPECT_EQ(saved(1), 19.0);
    EXPECT_EQ(saved(2), 23.0);
    EXPECT_EQ(saved(3), 20.0);
    EXPECT_EQ(saved(4), 24.0);
    EXPECT_EQ(exit_status_of([&] {
                  correnf(sig.view(), saved.view(), vcore.view(), kprop.view(), vprop.view(), vn.view(), vnoli.view(),
                          2, 4, 8, 2, 2, 1, 3);
              }),
              1);
    EXPECT_NE(screen().find("VALEUR DE IOPT NON PREVUE DANS CORRENF 3"), std::string::npos) << screen();
}

// ------------------------------------------- swelling and imposed strains

// The isotropic elastic matrix of E and nu over xx, yy, zz, xy, yz, xz.
FArray<double> isotropic(double e, double nu) {
    FArray<double> d(36);
    d.fill(0.0);
    const double lambda = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) d(i + 6 * (j - 1)) = lambda + (i == j ? 2 * mu : 0.0);
    for (int32_t i = 4; i <= 6; ++i) d(i + 6 * (i - 1)) = mu;
    return d;
}

FArray<double> parameters(std::vector<double> p) {
    FArray<double> a(100);
    a.fill(0.0);
    for (std::size_t k = 0; k < p.size(); ++k) a(1 + int64_t(k)) = p[k];
    return a;
}

class Swelling : public testing::ModelSandbox {};

TEST_F(Swelling, ConstantSwellingOverTwoIncrements) {
    // Law 2, p2 = 10, no depth gradient, N = 2: each step relieves 5 on
    // every normal component; the swelling stress is 10.
    FArray<double> p = parameters({2, 10, 0, 0}), d = isotropic(kE, kNu);
    Tensor sig0, t;
    sig0(1, 1) = -3.0;
    sig0(1, 2) = sig0(2, 1) = 2.0;
    double y1 = 0.0, y2 = 0.0;
    ASSERT_TRUE(swelling_point(2, p.view(), d.view(), 7.0, 1, 1, sig0, t, y1, y2));
    EXPECT_EQ(sig0(1, 1), -8.0);
    EXPECT_EQ(sig0(2, 2), -5.0);
    EXPECT_EQ(sig0(3, 3), -5.0);
    EXPECT_EQ(sig0(1, 2), 2.0);
    EXPECT_EQ(t(1, 1), 10.0);
    EXPECT_EQ(t(1, 2), 0.0);
    // Beyond its N increments, and law 1 after the first iteration, the law
    // does nothing.
    Tensor before = sig0;
    EXPECT_FALSE(swelling_point(2, p.view(), d.view(), 7.0, 3, 1, sig0, t, y1, y2));
    EXPECT_FALSE(swelling_point(1, p.view(), d.view(), 7.0, 1, 2, sig0, t, y1, y2));
    EXPECT_EQ(sig0.v, before.v);
}

TEST_F(Swelling, LogarithmicLaw) {
    FArray<double> d = isotropic(kE, kNu);
    // Mean pressure 200 above P0 = 100: no equilibrium swelling, so the
    // accumulated swelling 0.002 goes back by r Y1, without halving.
    FArray<double> p = parameters({100.0, 1.0, 0.01, 0.5});
    Tensor sig0, t;
    for (int32_t i = 1; i <= 3; ++i) sig0(i, i) = -200.0;
    double y1 = 0.002, y2 = 0.0;
    ASSERT_TRUE(swelling_point(11, p.view(), d.view(), 0.0, 1, 1, sig0, t, y1, y2));
    EXPECT_NEAR(y1, 0.001, 1e-15);
    EXPECT_EQ(y2, 200.0);
    const double bulk3 = kE / (1 - 2 * kNu); // 3 K: D : (d I) = 3 K d I
    EXPECT_NEAR(t(1, 1), bulk3 * -0.001, 1e-9);
    EXPECT_NEAR(sig0(1, 1), -200.0 + bulk3 * 0.001, 1e-9);

    // Below P0 the swelling grows toward k ln(P0 / P), its restrained
    // stress raising the pressure; the step is halved until it stays within
    // the equilibrium swelling of the pressure it leads to.
    for (int32_t i = 1; i <= 3; ++i) sig0(i, i) = -10.0;
    y1 = 0.0;
    ASSERT_TRUE(swelling_point(11, p.view(), d.view(), 0.0, 1, 1, sig0, t, y1, y2));
    const double pressure = 10.0 + bulk3 * y1;
    EXPECT_NEAR(sig0(1, 1), -pressure, 1e-9);
    EXPECT_EQ(y2, 10.0);
    EXPECT_GT(y1, 0.0);
    EXPECT_LE(y1, 0.01 * std::log(100.0 / pressure) + 1e-15);
    EXPECT_LT(y1, 0.5 * 0.01 * std::log(10.0)); // halved at least once
    EXPECT_GT(2.0 * y1, 0.01 * std::log(100.0 / (10.0 + bulk3 * 2.0 * y1))); // and no more than needed
    // No rate: nothing moves.
    FArray<double> still = parameters({100.0, 1.0, 0.01, 0.0});
    const double kept = y1;
    ASSERT_TRUE(swelling_point(11, still.view(), d.view(), 0.0, 1, 1, sig0, t, y1, y2));
    EXPECT_EQ(y1, kept);
    EXPECT_EQ(t.v, Tensor{}.v);
}

TEST_F(Swelling, ImposedStrains) {
    Tensor e;
    FArray<double> p = parameters({1, 0.03});
    ASSERT_TRUE(imposed_strain(21, p.view(), 0, 0, 0, 2, 1, e));
    EXPECT_NEAR(e(1, 1), 0.01, 1e-17);
    EXPECT_NEAR(e(3, 3), 0.01, 1e-17);
    EXPECT_FALSE(imposed_strain(21, p.view(), 0, 0, 0, 2, 2, e)); // N = 1 below the increment
    // 22 in 2D: xx, yy, xy, zz.
    p = parameters({1, 1, 2, 3, 4});
    ASSERT_TRUE(imposed_strain(22, p.view(), 0, 0, 0, 2, 1, e));
    EXPECT_EQ(e(1, 1), 1.0);
    EXPECT_EQ(e(2, 2), 2.0);
    EXPECT_EQ(e(1, 2), 3.0);
    EXPECT_EQ(e(2, 1), 3.0);
    EXPECT_EQ(e(3, 3), 4.0);
    // 31 in 2D: inside the disc of centre (1, 1) and radius 2 only.
    p = parameters({1, 1, 2, 3, 4, 1, 1, 2});
    ASSERT_TRUE(imposed_strain(31, p.view(), 2, 2, 0, 2, 1, e));
    EXPECT_EQ(e(1, 1), 1.0);
    ASSERT_TRUE(imposed_strain(31, p.view(), 3, 1, 0, 2, 1, e)); // on the circle
    EXPECT_EQ(e.v, Tensor{}.v);
    // 31 in 3D: a cylinder along z through the origin, radius 1, s in
    // [0, 5]; E divided by p17 = 2.
    p = parameters({1, 2, 4, 6, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 5, 2});
    ASSERT_TRUE(imposed_strain(31, p.view(), 0.5, 0, 1, 3, 1, e));
    EXPECT_EQ(e(1, 1), 1.0);
    EXPECT_EQ(e(3, 3), 3.0);
    ASSERT_TRUE(imposed_strain(31, p.view(), 1, 0, 1, 3, 1, e)); // on the surface
    EXPECT_EQ(e.v, Tensor{}.v);
    ASSERT_TRUE(imposed_strain(31, p.view(), 0, 0, 6, 3, 1, e)); // past its end
    EXPECT_EQ(e.v, Tensor{}.v);
}

TEST_F(Swelling, UnknownLawsAreRefused) {
    FArray<double> p = parameters({1}), d = isotropic(kE, kNu);
    Tensor sig0, t, e;
    double y1 = 0.0, y2 = 0.0;
    EXPECT_EQ(exit_status_of([&] { swelling_point(7, p.view(), d.view(), 0, 1, 1, sig0, t, y1, y2); }), 1);
    EXPECT_NE(listing().find("IGONF = 7"), std::string::npos) << listing();
    EXPECT_EQ(exit_status_of([&] { imposed_strain(23, p.view(), 0, 0, 0, 2, 1, e); }), 1);
    EXPECT_NE(listing().find("IDEFI = 23"), std::string::npos) << listing();
    EXPECT_EQ(status_file(), " 1001\n");
}

// The swelling and imposed-strain residuals of an element: zero for a group
// without the block, and under option 50 (the internal forces of rsmcnl
// already hold the swelling of the current stresses); a toolbox group with
// a block reaches the toolbox's matrix and block parameters.
TEST_F(DuvuElement, PartialResidualsOfTheToolbox) {
    element(kPlaneStrain, 11, {1e6});
    FArray<double> out(8);
    for (int32_t i = 1; i <= cont.nsig; ++i) vpts(i) = 4.0;
    out.fill(3.0);
    rsgonf(c, out.view(), 2, 1);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(out(i), 0.0);
    kprop(1) = 10000;
    kprop(18) = 2;
    kprop(19) = 21;
    c.icod = 50;
    out.fill(3.0);
    rsgonf(c, out.view(), 2, 1);
    rsdefi(c, out.view(), 2, 1);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(out(i), 0.0);
    // The point's elastic matrix, then the block's parameters, which this
    // group without a layout cannot give.
    c.icod = 51;
    EXPECT_EQ(exit_status_of([&] { rsgonf(c, out.view(), 2, 1); }), 1);
    EXPECT_NE(screen().find("STOP in PAR000, IERRVQ = 1104"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
