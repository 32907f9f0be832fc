// Whole runs of module CVCR on the oedometric column of linear layers: the
// direct-access results of the load case, the stored factors (ISG, then
// IRG) and the state file (IRCA -1, then 1) giving the same results, and
// the files of another mesh refused.
#include "results_reader.hpp"
#include "study.hpp"
#include "tests/support/pavement_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

const std::vector<double> kHeights{0.5, 0.5, 0.30, 0.08}, kYoung{50.0, 50.0, 400.0, 5400.0};
constexpr double kQ = 0.662;

// The first value of the iteration row `iter` on the screen (maxU).
double max_u_of_row(const std::string &screen, int iter) {
    const std::string key = "      " + std::string(5 - std::to_string(iter).size(), ' ') + std::to_string(iter) +
                            std::string(12, ' ');
    const std::size_t at = screen.find(key);
    if (at == std::string::npos) return -1.0;
    std::string v = screen.substr(at + key.size(), 13);
    for (char &c : v)
        if (c == 'D') c = 'E';
    return std::stod(v);
}

// The iteration row `iter` without its number: maxU, maxdU, then SMAX and
// DSMAX on the next line.
std::string row_values(const std::string &screen, int iter) {
    const std::string key = "      " + std::string(5 - std::to_string(iter).size(), ' ') + std::to_string(iter) +
                            std::string(12, ' ');
    const std::size_t at = screen.find(key);
    if (at == std::string::npos) return {};
    const std::size_t second = screen.find('\n', at) + 1;
    return screen.substr(at + 11, screen.find('\n', second) - at - 11);
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(CvcrRun, StoredFactorsAndStateFileGiveTheSameResults) {
    const testing::PavementModel m = testing::oedometer_column(2, kHeights, kYoung, kQ);
    const std::string head = "EXEC\nGEFI\n1 0\n" + m.text + "CVCR\n4\n20.\n10 1.E-6\n";
    const double m_factor = (1 - 0.35) / ((1 + 0.35) * (1 - 0.7));
    const double settlement = kQ * (0.08 / 5400 + 0.30 / 400 + 1.0 / 50) / m_factor;

    // Factors stored, state written at every iteration.
    const Study a = run_voran(head + "0 1 -1\npave.seq\npave.dir\nSTOP\n");
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    EXPECT_EQ(count(a.screen, "CPU time for assembly"), 1);
    ASSERT_TRUE(a.exists("pave.seq") && a.exists("pave.dir") && a.exists("etude_calc_memincr"));
    // The load case: one set, the displacements of every group, then the
    // stresses (set 1) and the strains (set 2).
    const Rsv4File f = read_rsv4(a.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "CVCR");
    ASSERT_EQ(f.sets.size(), 1u);
    EXPECT_EQ(f.sets[0].type(), "LoadingCase");
    EXPECT_EQ(f.sets[0].number(), 1);
    std::vector<std::string> order;
    for (const Rsv4Block &b : f.sets[0].blocks) order.push_back(b.title());
    const std::vector<std::string> expected{"2D Displacements", "2D Displacements", "2D Displacements",
                                            "2D Displacements", "2D Stress tensor", "2D Stress tensor",
                                            "2D Stress tensor", "2D Stress tensor", "2D Strain tensor",
                                            "2D Strain tensor", "2D Strain tensor", "2D Strain tensor",
                                            "2D Strain tensor"};
    ASSERT_GE(order.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(order[k], expected[k]) << k;
    // The strains are tensor strains: eps_yy = -q / M in the bottom layer,
    // no shear.
    const Rsv4Block *strain = f.sets[0].find("ElementsByGroup", 1, "2D Strain tensor");
    ASSERT_NE(strain, nullptr);
    const double m50 = 50.0 * m_factor;
    each_value(*strain, 4, [&](int c, double v, int e, int p) {
        const double expected = c == 1 ? -kQ / m50 : 0.0; // c from 0: yy
        EXPECT_NEAR(v, expected, 1e-6 * kQ / m50) << c << " " << e << " " << p;
    });

    // Factors read back: no assembly, the same states and results bit for
    // bit.
    const StudyFiles factors{{"pave.seq", a.read("pave.seq")}, {"pave.dir", a.read("pave.dir")}};
    const Study b = run_voran_with(head + "1 0 -1\npave.seq\npave.dir\nSTOP\n", factors);
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    EXPECT_EQ(count(b.screen, "CPU time for assembly"), 0);
    EXPECT_EQ(b.read("etude_calc_memincr"), a.read("etude_calc_memincr"));
    const auto ra = records_of(a.read("etude_calc.resu")), rb = records_of(b.read("etude_calc.resu"));
    EXPECT_EQ(ra, rb);

    // The state read back: the first iteration goes on from the stored one;
    // one more iteration follows (at least two are made), whose correction
    // is below the 4-byte precision of the results.
    const Study c = run_voran_with(head + "0 0 1\nSTOP\n", {{"etude_calc_memincr", a.read("etude_calc_memincr")}});
    ASSERT_EQ(c.exit_status, 0) << c.screen;
    EXPECT_NEAR(max_u_of_row(c.screen, 1), settlement, 1e-6 * settlement) << c.screen;
    // Its first iteration is the stored run's second, to the printed digit:
    // maxU, maxdU and SMAX (DSMAX counts from zero stresses, which the state
    // file does not hold).
    const std::string stored = row_values(a.screen, 2), resumed = row_values(c.screen, 1);
    ASSERT_GT(stored.size(), 84u);
    EXPECT_EQ(resumed.substr(0, 84), stored.substr(0, 84));
    EXPECT_NEAR(max_u_of_row(c.screen, 2), settlement, 1e-6 * settlement);
    const auto rc = records_of(c.read("etude_calc.resu"));
    ASSERT_EQ(rc.size(), ra.size());
    const std::vector<float> ua = [&] {
        std::vector<float> v;
        const std::string &r = ra[ra.size() - 10];
        for (std::size_t k = 0; k + 4 <= r.size(); k += 4) {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) bits = bits << 8 | uint8_t(r[k + std::size_t(i)]);
            float x;
            std::memcpy(&x, &bits, 4);
            v.push_back(x);
        }
        return v;
    }();
    // Record 4 of set 1: the nodal vector, the same to 4-byte precision.
    const std::string &uc = rc[rc.size() - 10];
    ASSERT_EQ(uc.size(), 4 * ua.size());
    for (std::size_t k = 0; k < ua.size(); ++k) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | uint8_t(uc[4 * k + std::size_t(i)]);
        float x;
        std::memcpy(&x, &bits, 4);
        EXPECT_NEAR(x, ua[k], 1e-6 * settlement) << k;
    }

    // Another mesh (one row less) refuses both files before reading them.
    const testing::PavementModel other = testing::oedometer_column(2, {1.0, 0.30, 0.08}, {50., 400., 5400.}, kQ);
    const std::string other_head = "EXEC\n" + other.text + "CVCR\n4\n20.\n10 1.E-6\n";
    const Study d = run_voran_with(other_head + "1 0 0\npave.seq\npave.dir\nSTOP\n", factors);
    EXPECT_EQ(d.exit_status, 1);
    EXPECT_EQ(d.read("etude_calc.mesg").substr(0, 5), " 1001") << d.screen;
    const Study e =
        run_voran_with(other_head + "0 0 1\nSTOP\n", {{"etude_calc_memincr", a.read("etude_calc_memincr")}});
    EXPECT_EQ(e.exit_status, 1);
    EXPECT_EQ(e.read("etude_calc.mesg").substr(0, 5), " 1001") << e.screen;
    EXPECT_NE(e.screen.find("etude_calc_memincr"), std::string::npos) << e.screen;
    for (const Study *s : {&a, &b, &c, &d, &e}) keep_on_failure(*s);
}

} // namespace
} // namespace voran::whole
