// Whole runs of soil reinforced by smeared linear inclusions: a plane-
// strain column 1 m wide and 2 m high (2 x 4 MBQ4, lateral rollers, soil
// E = 1e4 kPa, nu = 0) under 100 kPa on its top, with vertical inclusions of
// FV K = 1e4 kPa.  The column's stiffness is that of the mixture, E + FV K,
// so the settlement is q H / (E + FV K) = 0.01 m while the inclusions stay
// elastic; the stored stress is the composite's.
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kQ = 100.0, kH = 2.0, kE = 1.0e4;

// Nodes row by row from the base (3 a row), elements counterclockwise.
PlaneModel column(const std::string &material) {
    PlaneModel m;
    m.type = "MBQ4";
    for (int row = 0; row <= 4; ++row)
        for (int col = 0; col <= 2; ++col) m.x.push_back({0.5 * col, 0.5 * row});
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            const int a = row * 3 + col + 1;
            m.elements.push_back({a, a + 1, a + 4, a + 3});
        }
    for (int n = 1; n <= 15; ++n) {
        const int col = (n - 1) % 3;
        if (col != 1) m.held[n].push_back(1);
        if (n <= 3) m.held[n].push_back(2);
    }
    m.material = material;
    // The top faces listed left to right: the pressure acts downwards.
    m.loads = "CHAR\n1\nPUR\n2 2\n13 14 14 15\n1.\n";
    return m;
}

std::string duvu(int imet, int nincr, const std::string &options = "", double tol = 1e-7) {
    std::vector<double> factors;
    for (int i = 1; i <= nincr; ++i) factors.push_back(kQ * i / nincr);
    return "DUVU\n1\n" + std::to_string(nincr) + " 100 " + real(tol) + "\n" + std::to_string(imet) + "\n" +
           line_of(factors) + options;
}

std::string toolbox(const std::string &behaviour) {
    return "10000 1\nRHO 0.\nELAS 0 1.E4 0.\nRENF\n" + behaviour + "\n1 90. 5.E-5";
}

std::string data_of(const PlaneModel &m, const std::string &text) {
    std::string data = m.data(text);
    data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
    return data;
}

// The vertical displacements of the top nodes (13 to 15) and the stresses
// of every point (xx, yy, xy, zz) at the end of a run, from its results
// file.
struct ColumnResults {
    std::vector<double> top, stresses;
};

ColumnResults results_of(const Study &study, const std::string &title = "2D Stress tensor") {
    ColumnResults r;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    if (f.sets.empty()) return r;
    const Rsv4Set &last = f.sets.back();
    if (const Rsv4Block *u = last.find("NodesByGroup", 1, "2D Displacements"))
        for (int n = 13; n <= 15; ++n) r.top.push_back(u->values[size_t(2 * n - 1)]);
    if (const Rsv4Block *s = last.find("ElementsByGroup", 1, title))
        r.stresses.assign(s->values.begin(), s->values.begin() + 8 * 16);
    return r;
}

void expect_uniform(const ColumnResults &r, double settlement, double syy, double tol_u, double tol_s,
                    const std::string &what) {
    ASSERT_EQ(r.top.size(), 3u) << what;
    for (double v : r.top) EXPECT_NEAR(-v, settlement, tol_u) << what;
    ASSERT_EQ(r.stresses.size(), 128u) << what;
    for (size_t p = 0; p < 32; ++p) {
        EXPECT_NEAR(r.stresses[4 * p], 0.0, tol_s) << what << " point " << p;
        EXPECT_NEAR(r.stresses[4 * p + 1], syy, tol_s) << what << " point " << p;
    }
}

// Elastic inclusions (behaviour 1, K = 2e8, FV = 5e-5): the mixture's
// settlement q H / (E + FV K) against q H / E without them; the stored
// stress is the composite's, which the writer splits into the matrix's and
// the inclusions' halves (options CMA and CR1).
TEST(ReinforcedColumn, ElasticLineStiffensTheColumnAsTheMixture) {
    for (int imet : {1, 2}) {
        const Study study = run_voran(data_of(column(toolbox("1 2.E8 1.")), duvu(imet, 1, "CMA\nCR1\n")));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string what = "IMET " + std::to_string(imet);
        expect_uniform(results_of(study), kQ * kH / (kE + 1e4), -kQ, 1e-8, 1e-8, what);
        expect_uniform(results_of(study, "2D Matrix stress tensor"), kQ * kH / (kE + 1e4), -kQ / 2, 1e-8, 1e-6,
                       what + " matrix");
        expect_uniform(results_of(study, "2D First reinforcement stress tensor"), kQ * kH / (kE + 1e4), -kQ / 2,
                       1e-8, 1e-6, what + " inclusions");
        keep_on_failure(study);
    }
    const Study plain = run_voran(data_of(column("10000 1\nRHO 0.\nELAS 0 1.E4 0."), duvu(2, 1)));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    expect_uniform(results_of(plain), kQ * kH / kE, -kQ, 1e-8, 1e-8, "without inclusions");
    keep_on_failure(plain);
}

// Inclusions of capacity FV S = 20 kPa (behaviour 2, eta = 1) yield at
// q = 40 kPa: beyond, the soil carries the rest, so the settlement is
// (q - FV S) H / E.
TEST(ReinforcedColumn, YieldingLineCarriesItsCapacity) {
    for (int imet : {1, 2}) {
        const Study study = run_voran(data_of(column(toolbox("2 2.E8 1. 4.E5 1.")), duvu(imet, 10)));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        const double settlement = (kQ - 20.0) * kH / kE;
        EXPECT_NEAR(settlement, 0.016, 1e-12);
        expect_uniform(results_of(study), settlement, -kQ, 1e-3 * settlement, 1e-3 * kQ, "IMET " + std::to_string(imet));
        keep_on_failure(study);
    }
}

// The same elastic column as a group of model 43 (Drucker-Prager soil of
// cohesion 1e6, one vertical family of K = 2e8 and FV = 5e-5, strength high
// enough to stay elastic).
TEST(ReinforcedColumn, Model43FamilyStiffensTheColumnAsTheMixture) {
    const std::string family = "0. 2.E8 1. 1.E12 1. 90. 0. 5.E-5";
    const std::string group = "43 1 0. 1.E4 0. 1.E6 30. 30. 1.\n" + family + "\n0. 0. 0. 0. 0. 0. 0. 0.";
    for (int imet : {1, 2}) {
        const Study study = run_voran(column(group).data(duvu(imet, 1)));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        expect_uniform(results_of(study), kQ * kH / (kE + 1e4), -kQ, 1e-8, 1e-8, "IMET " + std::to_string(imet));
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
