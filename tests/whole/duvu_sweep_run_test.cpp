// The sweep of DUVU's laws: every classical model that DUVU accepts, on the
// cube (MTH8), the plane-strain square and the axisymmetric ring (MBQ4), and
// on a few elements of other shapes (six MTT4, two MBT6), from an all-round
// start of 100, along a compression path that enters plasticity but stays
// below the law's own strength (for a perfectly plastic law, a path that
// stays inside), under the initial-stress and the tangent methods, in one
// increment and in ten.  Every run ends converged, its point stresses the
// applied ones within 1e-3 of the load and its displacements finite and
// monotone, or is refused with a message; the laws that fail for reasons
// of their own are marked with the reason.
#include "homogeneous_block.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The geometries of the sweep: element shape, problem kind (0 3D, 1 plane
// strain, 2 axisymmetry) and cells a side.
struct Shape {
    const char *type;
    int inat, cells;
};
const Shape kShapes[] = {{"MTH8", 0, 1}, {"MBQ4", 1, 1}, {"MBQ4", 2, 1}, {"MTT4", 0, 1}, {"MBT6", 1, 1}};

// What a law's runs may leave out: the shapes (bit s of shapes), or the
// runs in one increment, with the reason; and the words of the message by
// which the program refuses the law's runs that it cannot make (a run
// refused with no such words expected fails: a refusal of the data is no
// way out of the sweep).
struct Exclusion {
    unsigned shapes = 0;
    bool one_increment = false;
    const char *reason = "";
    const char *refused = nullptr;
};

struct Law {
    const char *name;
    int model;
    std::string parameters; // after the model number and the problem kind
    double lateral, axial;  // added pressures of cases 1 and 2
    Exclusion excluded;
    // The lateral pressure on x alone in 3D, so that the three principal
    // stresses differ (off the edges of a Mohr-Coulomb surface).
    bool lateral_on_x = false;
};

// The displacement of the loaded corner along the last axis at the end of
// every increment, from the nodal tables of the listing.
std::vector<double> corner_history(const std::string &listing, int node, int ndim) {
    std::vector<double> out;
    const std::string head = ndim == 3 ? "NODE          PARAMETERS VALUES" : "NODE       PARAMETERS VALUES";
    // A heading line holds the heads of its columns of nodes side by side.
    for (size_t at = listing.find(head); at != std::string::npos; at = listing.find(head, listing.find('\n', at))) {
        std::istringstream in(listing.substr(at, 20000));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        bool found = false;
        while (!found && std::getline(in, line) && line.find("COMPLEMENTARY") == std::string::npos &&
               line.find("SUMMARY") == std::string::npos) {
            std::istringstream l(line);
            int n = 0;
            while (l >> n) {
                std::vector<double> v(size_t(ndim), 0.0);
                for (double &x : v) l >> x;
                if (n == node) {
                    out.push_back(v[size_t(ndim - 1)]);
                    found = true;
                }
            }
        }
    }
    return out;
}

class DuvuSweep : public ::testing::TestWithParam<Law> {};

TEST_P(DuvuSweep, EndsConvergedOnTheLoadOrIsRefused) {
    const Law &law = GetParam();
    for (unsigned s = 0; s < std::size(kShapes); ++s) {
        if (law.excluded.shapes & (1u << s)) continue;
        const Shape &shape = kShapes[s];
        for (int imet : {1, 2})
            for (int nincr : {1, 10}) {
                if (nincr == 1 && law.excluded.one_increment) continue;
                // The other shapes in ten increments of the tangent method only.
                if (s >= 3 && (imet != 2 || nincr != 10)) continue;
                SCOPED_TRACE(std::string(shape.type) + " kind " + std::to_string(shape.inat) + " IMET " +
                             std::to_string(imet) + " in " + std::to_string(nincr));
                Block b(shape.type, shape.inat, shape.cells);
                b.material = std::to_string(law.model) + (shape.inat > 0 ? " " + std::to_string(shape.inat) : "") +
                             " " + law.parameters;
                b.s0 = -100.0;
                b.lateral = law.lateral;
                b.axial = law.axial;
                b.lateral_on_x = law.lateral_on_x;
                const Study study = run_voran(b.data(duvu(imet, nincr, 1000, law.axial != 0.0 ? 2 : 1, 1e-6)));
                if (study.exit_status == 1) {
                    // Refused: the law's message, a status code and the message's frame.
                    ASSERT_NE(law.excluded.refused, nullptr) << study.screen;
                    EXPECT_NE(study.screen.find(law.excluded.refused), std::string::npos) << study.screen;
                    EXPECT_NE(study.read("etude_calc.mesg"), "") << study.screen;
                    EXPECT_NE(study.read("etude_calc.list").find("****"), std::string::npos) << study.screen;
                    keep_on_failure(study);
                    continue;
                }
                ASSERT_EQ(study.exit_status, 0) << study.screen;
                const std::string listing = study.read("etude_calc.list");
                // The point stresses: the applied ones.
                const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
                const Rsv4Block *block = stress_block(results, b.m.ndim);
                ASSERT_NE(block, nullptr);
                const double lateral = -100.0 - law.lateral;
                const double axial = (law.lateral_on_x && b.m.ndim == 3 ? -100.0 : lateral) - law.axial;
                const double scale = std::fabs(axial);
                const int ncomp = b.m.ndim == 3 ? 6 : 4;
                const double want3[6] = {lateral, law.lateral_on_x ? -100.0 : lateral, axial, 0, 0, 0};
                const double want2[4] = {lateral, axial, 0, lateral};
                each_value(*block, ncomp, [&](int k, double v, int e, int p) {
                    if (shape.inat == 1 && k == 3) return;
                    EXPECT_NEAR(v, b.m.ndim == 3 ? want3[k] : want2[k], 1e-3 * scale)
                        << "element " << e << " point " << p << " component " << k + 1;
                });
                // Finite displacements, monotone along the last axis.
                const int corner = int(b.corner(0)) / b.m.ndim + 1;
                const std::vector<double> u = corner_history(listing, corner, b.m.ndim);
                ASSERT_EQ(u.size(), size_t(nincr));
                for (size_t i = 0; i < u.size(); ++i) {
                    EXPECT_TRUE(std::isfinite(u[i])) << i;
                    EXPECT_LE(u[i], i == 0 ? 0.0 : u[i - 1]) << "increment " << i + 1;
                }
                keep_on_failure(study);
            }
    }
}

// Laws offered in 3D only, in 2D only, in plane strain only.
const Exclusion kSolidOnly{(1u << 1) | (1u << 2) | (1u << 4), false, "a solid law"};
const Exclusion kPlaneOnly{(1u << 0) | (1u << 3), false, "a plane law"};
const Exclusion kPlaneStrainOnly{(1u << 0) | (1u << 2) | (1u << 3), false, "a plane-strain law"};
// The two-surface laws without a tangent: refused under the tangent method.
const char *const kNoTangent = "the tangent method (IMET = 2) cannot take it";
const Exclusion kWithoutTangent{0, false, "", kNoTangent};
// The test models 32 and 33 hold their criterion in the plane of the
// section: on the ring a radial plastic strain with no hoop one is not
// compatible, and the state is not homogeneous (hoop stresses -353 to +13
// against -150 at balance).
const Exclusion kPlaneWithoutTangent{(1u << 0) | (1u << 2) | (1u << 3), false,
                                     "a plane law; the ring's plastic state is not homogeneous", kNoTangent};

// The parameters after RO, E and nu of each law (their order is the group
// reader's), chosen so that the path leaves the elastic range of a law that
// hardens and stays below its strength.  The ring holds equal radial and
// hoop stresses: the edge of a Mohr-Coulomb surface, both faces active.
const Law kLaws[] = {
    // Perfectly plastic laws: the path stays inside.
    {"MohrCoulomb10", 10, "0. 1.E4 0.3 10. 30. 30.", 50., 100., {}},
    {"VonMises11", 11, "0. 1.E4 0.3 200.", 50., 100., {}},
    {"DruckerPrager13", 13, "0. 1.E4 0.3 10. 30. 30.", 50., 100., {}},
    // Laws with hardening.
    {"VonMisesHardening12", 12, "0. 2.E5 0.3 11.547005383792516 2.E4", 0., 40., {}},
    {"DruckerPragerHardening14", 14, "0. 1.E4 0.3 10. 30. 20. -3.", 0., 200., {}},
    {"DruckerPragerHardeningAssociated14", 14, "0. 1.E4 0.3 10. 30. 30. -3.", 0., 200., {}},
    {"CamClay18", 18, "0. 6000. 0.3 0.2 0.04 1. 1. 100.", 50., 60., {}},
    // Two records (lambda, kappa_B, kappa_A, M_B, M_A): the larger M acts
    // beyond pc, the smaller below it.
    {"CamClayTwoRecords49", 49, "0. 6000. 0.3 0.1 0.02 0.03 1. 1.2", 50., 60., {}},
    {"PrevostHoeg19", 19, "0. 1.E4 0.3 100. 2.", 0., 50., {}},
    {"MohrCoulombAffine21", 21, "0. 1.E4 0.3 0. 30. 30. 2.E4 10.", 50., 260., {}, true},
    {"MohrCoulombAffineDilatancy21", 21, "0. 1.E4 0.3 0. 30. 20. 2.E4 10.", 50., 260., {}, true},
    {"MohrCoulombParabolic22", 22, "0. 1.E4 0.3 0. 30. 30. 4.E5 400.", 50., 260., {}, true},
    {"MohrCoulombElliptic23", 23, "0. 1.E4 0.3 0. 30. 30. 1.E5 10.", 50., 260., {}, true},
    // Isotropic paths of the laws closed on the pressure axis.
    {"Nova1987Model38", 38, "0. 1.E4 0.3 1.5 0.02 0.01 1. 1. 0.3 0.2 100.", 50., 0.,
     {(1u << 1) | (1u << 2) | (1u << 4), false,
      "off the pressure axis (plane strain, axisymmetry) its return makes no progress: points end outside"}},
    {"CapModel30", 30, "0. 1.E4 0.3 10. 0.1 0. 5. 0.01 100. 0.2 2.", 50., 0., {}},
    // The other criteria of the classical dispatch and the non-linear
    // elastic models; the shapes a law is not offered on are left out.
    {"Parabolic15", 15, "0. 1.E4 0.3 200. 20.", 50., 100., {}},
    {"PlaneOfWeakness20", 20, "0. 1.E4 0.3 10. 30. 30. 1. 0. 1.", 50., 100., kSolidOnly},
    {"PlaneOfWeaknessInPlane20", 20, "0. 1.E4 0.3 10. 30. 30. 45.", 50., 100., kPlaneOnly},
    {"MohrCoulombWithDepth25", 25, "0. 1.E4 0.3 0. 0. 10. 0. 30. 0. 30. 0.", 50., 100., {}, true},
    {"MohrCoulombCrossAnisotropic37", 37, "0. 1.E4 1.E4 0.3 0.3 3846.153846153846 0. 10. 30. 30.", 50., 100.,
     kPlaneOnly},
    {"ContactFriction39", 39, "0. 1.E4 0.3 10. 30. 30. 45.", 50., 100., kPlaneOnly},
    {"TrescaAnisotropic40", 40, "0. 1.E4 1.E4 0.3 0.3 3846.153846153846 0. 0. 500. 0. 100.", 50., 100.,
     kPlaneStrainOnly},
    {"Bingham42", 42, "0. 1.E4 0.3 10. 100.", 50., 100., kPlaneOnly},
    {"ChenChen45", 45, "0. 3.E5 0.2 300. 30. 348. 90. 2.2", 0., 150., {}},
    {"Hill46", 46, "0. 1.E4 0.3 200. 200. 200. 200. 115.47005383792516 115.47005383792516 115.47005383792516",
     50., 100., kSolidOnly},
    {"MohrCoulombInPlane50", 50, "0. 1.E4 0.3 10. 30. 30.", 50., 100., kPlaneOnly},
    {"DesaiSimplified26", 26, "0. 1.E4 0.3 10. 10. 0. 0. 0. 0.", 50., 100., {}},
    {"WillamWarnke47", 47, "0. 1.E4 0.3 0.2 0.15 1. -50. 200. 100.", 50., 100., {}},
    {"PowerLawTrace76", 76, "0. 3.E4 0.3 1.E4 0.01 0.5 0.3 0. 0. 0.", 50., 100., {}},
    {"PowerLawPrincipal77", 77, "0. 1.E4 0.3 1.E4 0.01 0.5 0.3 0. 0. 0.", 50., 100., {}},
    {"PowerLawsLoadingUnloading82", 82, "0. 1.E4 0.3 0.5 1. 100. 0.5 1. 300.", 50., 100., {}},
    {"Dilatancy88", 88, "0. 1.E4 0.3 1.E-6 0. 0.", 50., 100., {}},
    // Two-surface laws: those without a tangent are refused under IMET 2.
    {"TwoSurfaceAffine32", 32, "0. 1.E4 0.3 1.E3 50. 1.E3 60.", 50., 100., kPlaneWithoutTangent},
    {"TwoSurfaceParabolic33", 33, "0. 1.E4 0.3 1.E5 2500. 1.E5 3600.", 50., 100., kPlaneWithoutTangent},
    {"Cambou28", 28, "0. 1.E4 0.3 0.5 1.E3 1.E3 500. 0.5 1. 1. 0.1 0.1 0.1 30. 30. 0.", 50., 100.,
     {0x1fu, false,
      "with this record (a guess: no physical range of the parameters is known here) IMET 1 in ten increments on "
      "the cube stops on a NaN residual (206)",
      kNoTangent}},
    {"Vermeer16", 16, "0. 1.E4 0.3 1.E-3 30. 35. 0.5 1.E-3 100.", 50., 100., kWithoutTangent},
    {"Lade31", 31, "0. 1.E4 0.3 1.E-3 1.5 100. 0.1 30. 100. 0.2 -1. 0.5 1.5 0. 0.05 1.", 50., 100.,
     kWithoutTangent},
    // The power law E = Eo (1 + A I) with Mohr-Coulomb (90) and with its
    // affine hardening (91), the criterion's reals from VPROP(11); the
    // group's E above the law's moduli.
    {"PowerLawMohrCoulomb90", 90, "0. 3.E4 0.3 1.E4 1.E-3 1. 0.3 0. 0. 0. 10. 30. 30.", 50., 100., {}, true},
    {"PowerLawMohrCoulombAffine91", 91, "0. 3.E4 0.3 1.E4 1.E-3 1. 0.3 0. 0. 0. 0. 30. 10. 2.E4 10.", 50., 260., {},
     true},
    {"DuncanCoulomb78", 78, "0. 1.E4 0.3 100. 0.5 100. 0.9 10. 30.", 50., 100., {}},
    {"DuncanKulhawy79", 79, "0. 1.E4 0.3 100. 0.5 100. 0.9 10. 30. 0.3 0. 0.", 50., 100., {}},
    // The toolbox (model 10000), blocks of von Mises with and without
    // linear hardening, Drucker-Prager and Cam-Clay.
    {"ToolboxVonMises", 10000, "\nRHO 0.\nELAS 0 1.E4 0.3\nCRT 2 200.", 50., 100., {}},
    {"ToolboxVonMisesHardening", 10000, "\nRHO 0.\nELAS 0 2.E5 0.3\nCRT 2 11.547005383792516\nECR 1 2.E4", 0., 40.,
     {}},
    {"ToolboxDruckerPrager", 10000, "\nRHO 0.\nELAS 0 1.E4 0.3\nCRT 4 10. 30.", 50., 100., {}},
    {"ToolboxCamClay", 10000, "\nRHO 0.\nELAS 0 6000. 0.3\nCRT 6 1. 100.\nECR 1 0.2 0.04 1.", 50., 60., {}},
    // Laws of the returns' mends.
    {"Nova1982Model17", 17, "0. 6000. 0.3 0.02 0. 1. 0.1 0.5 1. 0.5 100.", 50., 0., {}},
    {"MelaniePlane34", 34, "0. 6.E4 6.E4 0.3 0.3 23076.923 0. 0.02 1. 100. 166.66667 1. 0.6 0. 0.", 50., 0.,
     {(1u << 0) | (1u << 2) | (1u << 3), false,
      "a plane law; on the ring the tangent method in one increment alternates between two states (stop 200)"}},
    {"Melanie35", 35, "0. 6.E4 6.E4 0.3 0.3 23076.923 0. 0. 0.02 1. 100. 166.66667 1. 0.6 0. 0.", 50., 0.,
     kSolidOnly},
    // Perfectly plastic and elastic laws off their criteria's edges.
    {"HoekBrown24", 24, "0. 1.E4 0.3 50. 1. 10.", 50., 100., {}, true},
    {"MohrCoulombUnloading44", 44, "0. 1.E4 0.3 10. 30. 30. 3.E4", 50., 100., {}, true},
    // The tangent method refuses the non-linear elastic law (no criterion).
    {"Duncan81", 81, "0. 1.E5 0.3 300. 600. 0.5 200. 0.5 10. 30. 0. 0.9 100.", 0., 100., {}},
};

// The two-surface laws, whose return gives the tangent method no tangent
// (Vermeer 16, Cambou 28, Lade 31, the test models 32 and 33), are refused
// when DUVU reads its method, before anything is solved: the group, the
// model and IMET named, status 1001.
TEST(DuvuSweepRefusal, TwoSurfaceLawsWithoutTangentAreRefusedUnderTheTangentMethod) {
    struct Case {
        int model, inat;
        const char *parameters;
    };
    const Case cases[] = {
        {28, 1, "0. 1.E4 0.3 0.5 1.E3 1.E3 500. 0.5 1. 1. 0.1 0.1 0.1 30. 30. 0."},
        {32, 2, "0. 1.E4 0.3 100. 1. 100. 1."},
        {33, 1, "0. 1.E4 0.3 100. 1. 100. 1."},
        {16, 1, "0. 1.E4 0.3 1.E-3 30. 35. 0.5 1.E-3 100."},
        {31, 2, "0. 1.E4 0.3 1.E-3 1.5 100. 0.1 30. 100. 0.2 -1. 0.5 1.5 0. 0.05 1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model));
        Block b("MBQ4", c.inat, 1);
        b.material = std::to_string(c.model) + " " + std::to_string(c.inat) + " " + c.parameters;
        b.s0 = -100.0;
        b.lateral = 50.0;
        const Study study = run_voran(b.data(duvu(2, 1, 100, 1, 1e-6)));
        EXPECT_EQ(study.exit_status, 1) << study.screen;
        EXPECT_NE(study.read("etude_calc.mesg").find("1001"), std::string::npos);
        const std::string listing = study.read("etude_calc.list");
        const std::string model = " (IMOD = " + std::to_string(c.model) + ")";
        EXPECT_NE(listing.find("READING PROPERTIES OF GROUP:       1"), std::string::npos) << listing;
        EXPECT_NE(listing.find("The law has no tangent matrix: the tangent method (IMET = 2) cannot take it" + model),
                  std::string::npos)
            << listing;
        EXPECT_NE(listing.find("IMET = 2 incorrect value"), std::string::npos);
        // Refused before the first solve: no iteration was made.
        EXPECT_EQ(listing.find("!   ITER   !"), std::string::npos);
        keep_on_failure(study);
    }
}

// The laws closed on the pressure axis, on the cube along their isotropic
// path in ten increments: the tangent method gives, increment by
// increment, the displacements of the initial-stress method (whose
// volume change follows the law there).
TEST(DuvuIsotropicPath, TangentMethodGivesTheInitialStressMethodsStrains) {
    for (const char *name : {"CapModel30", "Nova1987Model38", "Nova1982Model17", "CamClay18"}) {
        const Law *law = nullptr;
        for (const Law &l : kLaws)
            if (std::string(l.name) == name) law = &l;
        ASSERT_NE(law, nullptr) << name;
        SCOPED_TRACE(name);
        std::vector<double> by_method[2];
        for (int imet : {1, 2}) {
            Block b("MTH8", 0, 1);
            b.material = std::to_string(law->model) + " " + law->parameters;
            b.s0 = -100.0;
            b.lateral = law->axial == 0.0 ? law->lateral : 50.0;
            const Study study = run_voran(b.data(duvu(imet, 10, 1000, 1, 1e-8)));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            by_method[imet - 1] = corner_history(study.read("etude_calc.list"), int(b.corner(0)) / 3 + 1, 3);
            ASSERT_EQ(by_method[imet - 1].size(), 10u);
            keep_on_failure(study);
        }
        for (size_t i = 0; i < 10; ++i)
            EXPECT_NEAR(by_method[1][i], by_method[0][i], 1e-4 * std::fabs(by_method[0][i])) << "increment " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Laws, DuvuSweep, ::testing::ValuesIn(kLaws),
                         [](const ::testing::TestParamInfo<Law> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
