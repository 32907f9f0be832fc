// The secant iterations of CVCR on linear layers.  The oedometric column
// (lateral displacements held, base fixed, a pressure q on top) settles by
// q times the sum of h / M over the layers, M = E (1 - nu) / ((1 + nu)
// (1 - 2 nu)), at the second iteration, in plane strain and in 3D; its
// sequential results hold the stresses, the strains and with SOR the secant
// moduli and the invariants; the multifrontal factors on work files give
// the same settlement and are closed at the end.  Two layers under a
// circular load deflect as the layered-elastic solution; initial stresses
// in equilibrium stay; a tolerance not met gives the notice and the
// results; a divergence stops.
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/support/pavement_column.hpp"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;

std::vector<Bytes> framed(const Bytes &b) {
    std::vector<Bytes> out;
    std::size_t p = 0;
    auto int4 = [&](std::size_t at) {
        return std::size_t((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
                           b[at + 3]);
    };
    while (p + 8 <= b.size()) {
        const std::size_t n = int4(p);
        if (p + 8 + n > b.size()) break;
        out.emplace_back(b.begin() + std::ptrdiff_t(p + 4), b.begin() + std::ptrdiff_t(p + 4 + n));
        p += n + 8;
    }
    return out;
}

template <class T> T value_at(const Bytes &b, std::size_t k) {
    constexpr std::size_t w = sizeof(T);
    std::array<unsigned char, w> be{};
    for (std::size_t i = 0; i < w; ++i) be[i] = b[k * w + w - 1 - i];
    T v{};
    std::memcpy(&v, be.data(), w);
    return v;
}

int32_t int_of(const Bytes &b) {
    return int32_t((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
}

std::string text_of(const Bytes &b) { return std::string(b.begin(), b.end()); }

// From the top: 0.08 m of E = 5400, 0.30 m of 400, 1.00 m of 50 (two rows of
// 0.5 m).
const std::vector<double> kHeights{0.5, 0.5, 0.30, 0.08}, kYoung{50.0, 50.0, 400.0, 5400.0};
constexpr double kQ = 0.662;

double oedometer_settlement() {
    const double m_factor = (1 - 0.35) / ((1 + 0.35) * (1 - 0.7));
    return kQ * (0.08 / 5400 + 0.30 / 400 + 1.0 / 50) / m_factor;
}

class CvcrColumn : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
    int run(const std::string &data) {
        return testing::exit_status_of([&] {
            open_exec_data(data);
            while (next_keyword() && modex.keyword != "STOP") find_module_driver(modex.keyword)();
        });
    }
    std::string listing() {
        io_flush(esexe.listing_unit);
        return read_file("etude_calc.list");
    }
    // The framed records of a sequential file of the run.
    std::vector<Bytes> records(const std::string &name) {
        for (int32_t u = 15; u <= 39; ++u)
            if (io_is_open(u)) io_flush(u);
        return framed(read_bytes(name));
    }
    // Rows of the iteration table on the screen: iteration and maxU.
    std::vector<std::pair<int, double>> rows() {
        std::vector<std::pair<int, double>> out;
        std::istringstream in(screen());
        for (std::string line; std::getline(in, line);) {
            // "(6X,I5,12X,D13.6,9X,D13.6,/,23X,...)": the first of the two lines.
            if (line.size() < 24 || line.substr(0, 6) != "      " || line.substr(6, 5) == "     " ||
                line.find('D') == std::string::npos)
                continue;
            std::istringstream l(line);
            int iter = 0;
            std::string maxu;
            if (!(l >> iter >> maxu)) continue;
            for (char &c : maxu)
                if (c == 'D') c = 'E';
            out.emplace_back(iter, std::stod(maxu));
        }
        return out;
    }
    // The accumulated solution of the state file, equation order.
    std::vector<double> stored_solution() {
        const auto r = records("etude_calc_memincr");
        EXPECT_EQ(r.size(), 2u);
        if (r.size() != 2) return {};
        EXPECT_EQ(r[0].size(), std::size_t(codl.ndlt) * 8);
        EXPECT_EQ(r[1].size(), std::size_t(codl.ndlt) * 8);
        std::vector<double> u;
        for (int32_t i = 0; i < reso.neq; ++i) u.push_back(value_at<double>(r[0], std::size_t(i)));
        return u;
    }
};

class CvcrOedometer : public CvcrColumn, public ::testing::WithParamInterface<int> {};

TEST_P(CvcrOedometer, SettlesAtTheSecondIterationAndStoresTheFourSets) {
    const int ndim = GetParam();
    const testing::PavementModel m = testing::oedometer_column(ndim, kHeights, kYoung, kQ);
    ASSERT_EQ(run("GEFI\n1 0\n" + m.text + "CVCR\n4\n20.\n10 1.E-6\n0 0 -1\nSOR\n"), -1) << screen();
    const double settlement = oedometer_settlement();
    EXPECT_NEAR(settlement, 8.565007e-3, 1e-9);
    const auto table = rows();
    ASSERT_EQ(table.size(), 2u) << screen();
    EXPECT_EQ(table[1].first, 2);
    // "0.856501D-02": six digits.
    EXPECT_NEAR(table[1].second, settlement, 1e-6 * settlement);
    EXPECT_EQ(screen().find(message_text("CVCRVRMSG7")), std::string::npos);

    // The state at the start of iteration 2, named from the study and the
    // model: the settlement of the first solution.
    EXPECT_FALSE(exists("memincr"));
    EXPECT_NE(listing().find("etude_calc_memincr"), std::string::npos);
    double top = 0.0;
    for (double v : stored_solution()) top = std::max(top, std::fabs(v));
    EXPECT_NEAR(top, settlement, 1e-9 * settlement);

    // The last 25 records of the sequential results file: the set count,
    // then per set the nodal vector and the element values.
    const auto r = records("etude_calc.resu");
    ASSERT_GE(r.size(), 25u);
    const std::size_t base = r.size() - 25;
    EXPECT_EQ(int_of(r[base]), 4);
    const int32_t ncomp = ndim == 2 ? 4 : 6, nnel = ndim == 2 ? 8 : 20;
    const int32_t c1 = cont.nsig, nelt = elem.nelt;
    EXPECT_EQ(c1, ndim == 2 ? 36 : 162);
    for (int set = 0; set < 4; ++set) {
        const std::size_t k = base + 1 + 6 * std::size_t(set);
        EXPECT_EQ(text_of(r[k]), "REAL*4    DEPLA                         ");
        EXPECT_EQ(int_of(r[k + 1]), codl.ndlt);
        EXPECT_EQ(r[k + 2].size(), 4 * std::size_t(codl.ndlt));
        EXPECT_EQ(text_of(r[k + 3]), "REAL*4    CONTR                         ");
        EXPECT_EQ(int_of(r[k + 4]), c1 * nelt);
        ASSERT_EQ(r[k + 5].size(), 4 * std::size_t(c1) * nelt);
    }
    // Every nodal vector: the settlement on top, at the vertical degree of
    // freedom of every top node.
    const Bytes &u = r[base + 3];
    for (int n : m.top) {
        const int32_t d = model::kdlnc(n) + ndim;
        EXPECT_NEAR(value_at<float>(u, std::size_t(d - 1)), -settlement, 1e-6 * settlement) << n;
    }
    // Per element and node: set 1 the oedometric stresses, set 3 E, nu of
    // the layer, set 4 p, q, q/p.
    const double syy = -kQ, sxx = 0.35 / 0.65 * syy;
    const int32_t vertical = ndim == 2 ? 2 : 3, lateral = ndim == 2 ? 4 : 2;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int row = (e - 1) / 4;
        for (int32_t node = 0; node < nnel; ++node) {
            const std::size_t at = std::size_t(e - 1) * c1 + std::size_t(node) * ncomp;
            auto set = [&](int s, int comp) {
                return double(value_at<float>(r[base + 6 + 6 * std::size_t(s - 1)], at + std::size_t(comp - 1)));
            };
            EXPECT_NEAR(set(1, vertical), syy, 1e-5) << e;
            EXPECT_NEAR(set(1, 1), sxx, 1e-5) << e;
            EXPECT_NEAR(set(1, lateral), sxx, 1e-5) << e;
            EXPECT_NEAR(set(3, 1), kYoung[std::size_t(row)], 1e-4 * kYoung[std::size_t(row)]) << e;
            EXPECT_NEAR(set(3, 2), 0.35, 1e-6) << e;
            EXPECT_NEAR(set(4, 1), -0.4583077, 2e-6) << e;
            EXPECT_NEAR(set(4, 2), 0.3055385, 2e-6) << e;
            EXPECT_NEAR(set(4, 3), -0.6666667, 2e-6) << e;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cvcr, CvcrOedometer, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 2 ? std::string("PlaneStrainMbq8") : std::string("Mth20");
                         });

TEST_F(CvcrColumn, MultifrontalFactorsOnFilesGiveTheSettlementAndAreClosed) {
    const testing::PavementModel m = testing::oedometer_column(2, kHeights, kYoung, kQ);
    ASSERT_EQ(run(m.text + "CVCR\n4\n20.\n10 1.E-6\n0 0 -1\nMUL\n1 1\n"), -1) << screen();
    EXPECT_EQ(types::isolv, 1);
    EXPECT_EQ(rows().size(), 2u);
    double top = 0.0;
    for (double v : stored_solution()) top = std::max(top, std::fabs(v));
    EXPECT_NEAR(top, oedometer_settlement(), 1e-9 * oedometer_settlement());
    EXPECT_EQ(stofac::mfacr, 0);
    EXPECT_EQ(stofac::mfaci, 0);
}

TEST_F(CvcrColumn, TwoLayersUnderACircularLoadDeflectAsTheLayeredSolution) {
    // a = 0.15, q = 0.662; 0.15 m of E = 500 over E = 50 to 0.75 m.
    const testing::PavementModel m = testing::two_layers_under_a_wheel(0.15, kQ, 0.15, 500.0, 0.75, 50.0, 1.5);
    ASSERT_EQ(run(m.text + "CVCR\n1\n20.\n10 1.E-6\n0 0 -1\n"), -1) << screen();
    ASSERT_EQ(rows().size(), 2u);
    const std::vector<double> u = stored_solution();
    const int32_t eq = model::kneq(model::kdlnc(m.top_centre) + 2);
    ASSERT_GT(eq, 0);
    const double expected = 0.5594134 * kQ * 0.15 / 50.0;
    EXPECT_NEAR(expected, 1.110995e-3, 1e-9);
    EXPECT_NEAR(-u[std::size_t(eq - 1)], expected, 0.01 * expected);
}

TEST_F(CvcrColumn, InitialStressesInEquilibriumStayAndIterationTwoConverges) {
    // sigma_xx = sigma_zz = -10 in every layer, no load: the lateral rollers
    // carry it.
    const std::string sig = "CHAR\n1\nSIG\n0 0\n1\n4 1 2 3 4 -10. 0. 0. -10.\n";
    const testing::PavementModel m = testing::oedometer_column(2, kHeights, kYoung, kQ, sig);
    ASSERT_EQ(run("GEFI\n1 0\n" + m.text + "CVCR\n4\n20.\n10 1.E-6\n0 0 0\n"), -1) << screen();
    const auto table = rows();
    ASSERT_EQ(table.size(), 2u) << screen();
    EXPECT_LT(table[1].second, 1e-12);
    const auto r = records("etude_calc.resu");
    ASSERT_GE(r.size(), 13u);
    const std::size_t base = r.size() - 13;
    EXPECT_EQ(int_of(r[base]), 2);
    const Bytes &stresses = r[base + 6];
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t node = 0; node < 8; ++node) {
            const std::size_t at = std::size_t(e - 1) * cont.nsig + std::size_t(node) * 4;
            const double expected[4] = {-10.0, 0.0, 0.0, -10.0};
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(value_at<float>(stresses, at + std::size_t(c)), expected[c], 1e-9) << e;
        }
}

TEST_F(CvcrColumn, ToleranceNotMetWithinNiteraPrintsTheNoticeStoresTheResultsAndStops) {
    // TOL = 0: the corrections after the first never fall to 0 x maxU.
    const testing::PavementModel m = testing::oedometer_column(2, kHeights, kYoung, kQ);
    ASSERT_EQ(run("GEFI\n1 0\n" + m.text + "CVCR\n4\n20.\n3 0.\n0 0 0\n"), 2) << screen();
    EXPECT_EQ(read_file("etude_calc.mesg").substr(0, 5), "  200");
    EXPECT_EQ(rows().size(), 3u) << screen();
    const std::string stars = "     " + std::string(70, '*');
    const std::string notice = stars + "\n     " + message_text("CVCRVRMSG7") + "\n" + stars + "\n";
    EXPECT_NE(screen().find(notice), std::string::npos) << screen();
    EXPECT_NE(listing().find(notice), std::string::npos);
    const auto r = records("etude_calc.resu");
    ASSERT_GE(r.size(), 13u);
    EXPECT_EQ(int_of(r[r.size() - 13]), 2);
}

TEST_F(CvcrColumn, DivergenceStops) {
    // E = 1e-3 everywhere: the first correction is far above 100.
    const testing::PavementModel m = testing::oedometer_column(2, kHeights, {1e-3, 1e-3, 1e-3, 1e-3}, kQ);
    EXPECT_EQ(run(m.text + "CVCR\n4\n20.\n10 1.E-6\n0 0 0\n"), 1);
    EXPECT_EQ(read_file("etude_calc.mesg").substr(0, 5), " 9999");
    const std::string line = "VOTRE CALCUL DIVERGE. LES MODULES FORFAITAIRES QUE VOUS AVEZ CHOISIS DANS LES COUCHES "
                             "VISCOELASTIQUES OU ELASTIQUES NON LINEAIRES SONT SANS DOUTE TROP FAIBLES.";
    EXPECT_NE(screen().find(line + "\n"), std::string::npos) << screen();
    EXPECT_NE(read_file("etude_calc.list").find(line), std::string::npos);
}

} // namespace
} // namespace voran
