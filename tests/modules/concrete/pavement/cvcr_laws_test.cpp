// The layer laws of CVCR on hand-filled point arrays: the elastic layer
// against Hooke's law in plane strain and in 3D, the law switch walking full
// lines with the group of each line's first element, its stops, and the
// secant moduli and invariants of option SOR (an oedometric point gives back
// E and nu, a pure shear point q/p = 0, an unloaded point 1e15).
#include "modules/concrete/pavement/cvcr_laws.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::TestElement;

// Oedometric values, E = 50, nu = 0.35: M = E (1 - nu) / ((1 + nu)(1 - 2 nu)),
// lambda = E nu / ((1 + nu)(1 - 2 nu)), G = E / (2 (1 + nu)).
constexpr double kE = 50.0, kNu = 0.35;
constexpr double kLambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu));
constexpr double kG = kE / (2 * (1 + kNu));

class CvcrLaws : public testing::ModelSandbox {
  protected:
    FArray<double> vcoel, vcoini, vdef, vabsci = FArray<double>(6), vcombi = FArray<double>(36);
    double dsmax = -1.0, smax = -1.0;

    // nelt elements of the given types and groups; groups of the given
    // models with E and nu as real properties 2 and 3.  Blocks of `nsig`
    // values per element (more than the 9 or 27 points need).
    void build(int32_t ndim, const std::vector<TestElement> &elements, const std::vector<int32_t> &models,
               const std::vector<double> &young, int32_t nsig) {
        codl.ndim = ndim;
        pdg = ndim == 2 ? Pdg{4, 9} : Pdg{6, 27};
        testing::set_elements(elements);
        testing::clear_group_properties(static_cast<int32_t>(models.size()));
        for (std::size_t g = 0; g < models.size(); ++g) {
            model::kprop(int64_t(g) * elem.ncg + 1) = models[g];
            model::vprop(int64_t(g) * (elem.ncm + elem.nprel) + 2) = young[g];
            model::vprop(int64_t(g) * (elem.ncm + elem.nprel) + 3) = kNu;
        }
        cont.nsig = nsig;
        const int64_t n = int64_t{elem.nelt} * nsig;
        vcoel = FArray<double>(n);
        vcoel.fill(0.0);
        vcoini = FArray<double>(2 * n);
        vcoini.fill(0.0);
        vdef = FArray<double>(n);
        vdef.fill(0.0);
    }
    int64_t at(int32_t e, int32_t p, int32_t k) const {
        return int64_t{e - 1} * cont.nsig + int64_t{p - 1} * pdg.ncomp + k;
    }
    void set_point(FArray<double> &a, int32_t e, int32_t p, const std::vector<double> &values, int64_t shift = 0) {
        for (std::size_t k = 0; k < values.size(); ++k) a(shift + at(e, p, int32_t(k) + 1)) = values[k];
    }
    int switch_laws(int32_t nlign, int32_t iter) {
        return exit_status_of([&] {
            aiguil(vcoel.view(), vcoini.view(), model::kpgre, model::kprop, model::vprop, model::ktype, vdef.view(),
                   nlign, dsmax, smax, vabsci.view(), vcombi.view(), iter);
        });
    }
};

std::vector<TestElement> quads(const std::vector<int32_t> &groups, const std::string &type = "MBQ8") {
    std::vector<TestElement> out;
    for (int32_t g : groups) out.push_back(TestElement{type, {1, 2, 3, 4, 5, 6, 7, 8}, g});
    return out;
}

TEST_F(CvcrLaws, ElasticLayerIsHookesLawPlusTheInitialStress) {
    // Lines of 2: elements 1-2 (group 1, E = 50), 3-4 (line of group 2,
    // E = 100, element 4 of group 3 follows its line), element 5 on no
    // full line.
    build(2, quads({1, 1, 2, 3, 1}), {1, 1, 7}, {kE, 2 * kE, 0.0}, 40);
    // Every point: eps_yy = -0.01, gamma_xy = 0.004; an initial stress; a
    // previous stress.
    for (int32_t e = 1; e <= 5; ++e)
        for (int32_t p = 1; p <= 9; ++p) {
            set_point(vdef, e, p, {0.0, -0.01, 0.004, 0.0});
            set_point(vcoini, e, p, {-1.0, -2.0, 0.5, -1.0});
            set_point(vcoel, e, p, {-1.0, -2.5, 0.5, -1.0});
        }
    ASSERT_EQ(switch_laws(2, 1), -1);
    for (int32_t e = 1; e <= 4; ++e) {
        const double f = e <= 2 ? 1.0 : 2.0; // E scales lambda and G
        const double l = f * kLambda, g = f * kG;
        for (int32_t p = 1; p <= 9; ++p) {
            EXPECT_NEAR(vcoel(at(e, p, 1)), -1.0 - 0.01 * l, 1e-12) << e << " " << p;
            EXPECT_NEAR(vcoel(at(e, p, 2)), -2.0 - 0.01 * (l + 2 * g), 1e-12);
            EXPECT_NEAR(vcoel(at(e, p, 3)), 0.5 + 0.004 * g, 1e-12);
            EXPECT_NEAR(vcoel(at(e, p, 4)), -1.0 - 0.01 * l, 1e-12);
        }
    }
    // Element 5 and the spare words after each block are not touched.
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vcoel(at(5, 1, k)), k == 2 ? -2.5 : (k == 3 ? 0.5 : -1.0));
    EXPECT_EQ(vcoel(at(1, 9, 4) + 1), 0.0);
    // The largest norms are those of the line of E = 100:
    // sqrt(xx^2 + yy^2 + zz^2 + 2 xy^2).
    const double l = 2 * kLambda, g = 2 * kG;
    const double s[4] = {-1.0 - 0.01 * l, -2.0 - 0.01 * (l + 2 * g), 0.5 + 0.004 * g, -1.0 - 0.01 * l};
    const double d[4] = {s[0] + 1.0, s[1] + 2.5, s[2] - 0.5, s[3] + 1.0};
    EXPECT_NEAR(smax, std::sqrt(s[0] * s[0] + s[1] * s[1] + s[3] * s[3] + 2 * s[2] * s[2]), 1e-12);
    EXPECT_NEAR(dsmax, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[3] * d[3] + 2 * d[2] * d[2]), 1e-12);
}

TEST_F(CvcrLaws, ElasticLayerIn3D) {
    build(3, {TestElement{"MTH20", std::vector<int32_t>(20, 1), 1}}, {1}, {kE}, 170);
    for (int32_t p = 1; p <= 27; ++p) set_point(vdef, 1, p, {0.001, 0.002, -0.003, 0.0004, 0.0005, 0.0006});
    ASSERT_EQ(switch_laws(1, 2), -1);
    const double trace = 0.0;
    for (int32_t p = 1; p <= 27; ++p) {
        EXPECT_NEAR(vcoel(at(1, p, 1)), 2 * kG * 0.001 + kLambda * trace, 1e-12);
        EXPECT_NEAR(vcoel(at(1, p, 3)), -2 * kG * 0.003, 1e-12);
        EXPECT_NEAR(vcoel(at(1, p, 6)), kG * 0.0006, 1e-12);
    }
}

TEST_F(CvcrLaws, IterationZeroLeavesElasticLayers) {
    build(2, quads({1, 1}), {1}, {kE}, 36);
    for (int32_t p = 1; p <= 9; ++p) set_point(vdef, 1, p, {0.0, -0.01, 0.0, 0.0});
    ASSERT_EQ(switch_laws(2, 0), -1);
    for (int64_t i = 1; i <= vcoel.size(); ++i) EXPECT_EQ(vcoel(i), 0.0);
    EXPECT_EQ(smax, 0.0);
    EXPECT_EQ(dsmax, 0.0);
}

TEST_F(CvcrLaws, UnknownLawCodeStopsInSolidsAndIsSkippedElsewhere) {
    // An interface group of model 7 is skipped...
    build(2, {TestElement{"FDQ6", {1, 2, 3, 4, 5, 6}, 1}}, {7}, {0.0}, 36);
    ASSERT_EQ(switch_laws(1, 1), -1);
    // ...a solid group of model 7 stops the run.
    build(2, quads({1}), {7}, {0.0}, 36);
    ASSERT_EQ(switch_laws(1, 1), 1);
    EXPECT_EQ(status_file().substr(0, 5), " 9999");
    for (const char *line : {"VOTRE JEU DE DONNEES CONTIENT UN CODE DE LOI DE ",
                             "COMPORTEMENT POUR LES ELEMENTS DE VOLUME NON RECONNU",
                             "PAR CE MODULE. LES SEULS CODES AUTORISES SONT :", "1, 83, 102, 103 ET 104. (cf NOTICE)"}) {
        EXPECT_NE(screen().find(std::string(line) + "\n"), std::string::npos) << line;
        EXPECT_NE(listing().find(line), std::string::npos) << line;
    }
}

// The oedometric point under sigma_v = -0.662 of E = 50, nu = 0.35.
constexpr double kSv = -0.662, kSh = kSv * kNu / (1 - kNu);
constexpr double kEpsV = kSv * (1 + kNu) * (1 - 2 * kNu) / (kE * (1 - kNu));

TEST_F(CvcrLaws, SecantModuliAndInvariants) {
    // Lines of 1: 1 granular (83) oedometric, 2 elastic (1, E = 5400)
    // oedometric, 3 of model 7, 4 visco-elastic (102) unloaded, 5 granular in
    // pure shear.  The stress change counts from the second half of vcoini.
    build(2, quads({1, 2, 3, 4, 1}), {83, 1, 7, 102}, {kE, 5400.0, 0.0, 0.0}, 36);
    const int64_t half = int64_t{elem.nelt} * cont.nsig;
    for (int32_t p = 1; p <= 9; ++p) {
        for (int32_t e : {1, 2, 3}) {
            set_point(vdef, e, p, {0.0, kEpsV, 0.0, 0.0});
            set_point(vcoel, e, p, {kSh + 0.1, kSv + 0.1, 0.0, kSh + 0.1});
            set_point(vcoini, e, p, {0.1, 0.1, 0.0, 0.1}, half);
        }
        set_point(vcoel, 4, p, {0.3, 0.3, 0.0, 0.3});
        set_point(vcoini, 4, p, {0.3, 0.3, 0.0, 0.3}, half);
        set_point(vdef, 5, p, {0.0, 0.0, 0.002, 0.0});
        set_point(vcoel, 5, p, {0.0, 0.0, 0.05, 0.0});
    }
    enupq(vcoel.view(), vcoini.view(), model::kpgre, model::kprop, model::vprop, vdef.view(), 1);

    const double p = (kSv + 2 * kSh) / 3, q = kSh - kSv;
    const double eps_q = 2 * std::fabs(kEpsV) / 3;
    struct Expected {
        double second[3], first[4];
    };
    const Expected oedometric{{p, q, q / p}, {kE, kNu, kEpsV, eps_q}};
    const std::vector<Expected> expected = {
        oedometric,
        {{p, q, q / p}, {5400.0, kNu, kEpsV, eps_q}},
        {{p, q, q / p}, {0.0, 0.0, kEpsV, eps_q}},
        {{0.0, 0.0, 0.0}, {1e15, 1e15, 0.0, 0.0}},
        // Pure shear: p = 0, K = 0, G = 0.05 / 0.002 = 25: E = 0, nu = -1;
        // q = sqrt(3) 0.05, eps_q = sqrt(4/3) 0.001.
        {{0.0, std::sqrt(3.0) * 0.05, 0.0}, {0.0, -1.0, 0.0, std::sqrt(4.0 / 3.0) * 0.001}},
    };
    for (int32_t e = 1; e <= 5; ++e)
        for (int32_t pt = 1; pt <= 9; ++pt) {
            const Expected &x = expected[std::size_t(e - 1)];
            for (int32_t k = 1; k <= 4; ++k) {
                const double second = k <= 3 ? x.second[k - 1] : 0.0;
                EXPECT_NEAR(vcoini(half + at(e, pt, k)), second, 1e-9 * std::max(1.0, std::fabs(second)))
                    << e << " " << k;
                EXPECT_NEAR(vcoini(at(e, pt, k)), x.first[k - 1], 1e-9 * std::max(1.0, std::fabs(x.first[k - 1])))
                    << e << " " << k;
            }
        }
    // The values of the reference column: p = -0.4583077, q = 0.3055385,
    // q/p = -0.6666667.
    EXPECT_NEAR(vcoini(half + at(1, 1, 1)), -0.4583077, 5e-8);
    EXPECT_NEAR(vcoini(half + at(1, 1, 2)), 0.3055385, 5e-8);
    EXPECT_NEAR(vcoini(half + at(1, 1, 3)), -0.6666667, 5e-8);
}

} // namespace
} // namespace voran
