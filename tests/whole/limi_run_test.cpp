// Whole runs of module LIMI against known limit loads: a unit square of
// 2 x 2 MBQ4 compressed between smooth plates (the exact limit pressure is
// 2c), in plane strain with the cohesive criterion 10 (c = 1, phi = 0); the
// search by bisection and by ratio, the multifrontal path, the refusals of
// the records, a TEST run and two modules in one data file.
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The square: rollers on x = 0 and y = 0, load case 1 a unit pressure on
// y = 1; `modules` follow the model.
std::string square(const std::string &modules, const std::string &mode = "EXEC") {
    return mode + "\nCOOR\n1 0\n9 2\n0. 0.\n0.5 0.\n1. 0.\n0. 0.5\n0.5 0.5\n1. 0.5\n0. 1.\n0.5 1.\n1. 1.\n"
                  "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8\nMBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\n"
                  "soil\n10 1 0. 1000. 0.3 1. 0. 0.\n"
                  "COND\n1\nIMP\n2\n3 1 4 7\n1\n0. 0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n0\n"
                  "CHAR\n1\nPUR\n2 2\n7 8 8 9\n1.\nIMPR\n2 2\n" +
           modules + "STOP\n";
}

// A LIMI module: MEXE 1, NITERG, RO 1 and JITER 20, one exponent 1.5, the
// search record, NIT1 1, then the option lines.
std::string limi(const std::string &search, const std::string &options = "", int niterg = 300) {
    return "LIMI\n1\n" + std::to_string(niterg) + "\n1. 20\n1 1.5\n" + search + "\n1\n" + options;
}

const std::string kBisection = "2 1. 3.4 0.02";

// The coefficients tested with their verdicts, from the screen.
std::vector<std::string> verdicts(const std::string &screen) {
    std::vector<std::string> out;
    std::istringstream in(screen);
    std::string line;
    while (std::getline(in, line)) {
        const size_t arrow = line.find("->");
        if (line.find("valeur testee :") == std::string::npos || arrow == std::string::npos) continue;
        std::istringstream l(line.substr(line.find(':') + 1));
        double coef = 0.0;
        std::string word;
        l >> coef >> word;
        std::ostringstream v;
        v << coef << (word == "stable" ? " S" : " U");
        out.push_back(v.str());
    }
    return out;
}

double final_value(const std::string &text) {
    const std::string key = "Valeur finale du coeff. de reduction ..:";
    const size_t at = text.rfind(key);
    if (at == std::string::npos) return NAN;
    return std::stod(text.substr(at + key.size(), 14));
}

TEST(LimiSquare, BisectionFindsTwoC) {
    const Study s = run_voran(square(limi(kBisection)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(verdicts(s.screen), (std::vector<std::string>{"2.2 U", "1.6 S", "1.9 S", "2.05 U", "1.975 S"}));
    const std::string listing = s.read("etude_calc.list");
    EXPECT_NEAR(final_value(listing), 2.03125, 1e-9);
    EXPECT_NEAR(final_value(s.screen), 2.0, 0.05);
    EXPECT_EQ(listing.find("ATTENTION intervalle"), std::string::npos);
    // The result set of the final field.
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    int sets = 0;
    for (const Rsv4Set &set : f.sets)
        if (set.type() == "LoadingCase" && set.number() == 1) ++sets;
    EXPECT_EQ(sets, 1);
    keep_on_failure(s);
}

// At COEF = 1 a uniform field: the gauge tends to COEF / 2.
TEST(LimiSquare, GaugeOfTheUniformFieldIsHalfTheCoefficient) {
    const Study s = run_voran(square(limi("1 0.8 0.5")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    std::istringstream in(listing);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        int it = 0;
        double functional = 0.0, gauge = 0.0, xp = 0.0;
        if (!(l >> it >> functional >> gauge >> xp) || xp != 1.5 || it < 20) continue;
        EXPECT_NEAR(gauge, 0.5, 0.005) << line;
        ++rows;
    }
    EXPECT_GT(rows, 3) << listing;
    EXPECT_EQ(verdicts(s.screen), (std::vector<std::string>{"1 S"}));
    keep_on_failure(s);
}

TEST(LimiSquare, MultifrontalPathGivesTheSameSearch) {
    const Study s = run_voran(square(limi(kBisection, "MUL\n1 0\n")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(verdicts(s.screen), (std::vector<std::string>{"2.2 U", "1.6 S", "1.9 S", "2.05 U", "1.975 S"}));
    EXPECT_NEAR(final_value(s.read("etude_calc.list")), 2.03125, 1e-9);
    keep_on_failure(s);
}

TEST(LimiSquare, AWarningWhenTheValueIsNearTheEndOfTheInterval) {
    const Study s = run_voran(square(limi("2 1. 2. 0.02")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_NE(s.read("etude_calc.list").find("ATTENTION intervalle de recherche facteur de securite trop petit"),
              std::string::npos);
    keep_on_failure(s);
}

// A quarter of a thick ring under a unit internal pressure: the limit
// pressure is 2c ln(b/a), approached from above.
TEST(LimiRing, LimitPressureOfTheThickRing) {
    Ring ring(1.0, 2.0, 8, 8);
    ring.m.material = "10 1 0. 1000. 0.3 1. 0. 0.";
    const Study s = run_voran(ring.m.data(limi("2 1. 2. 0.01")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const double exact = 2.0 * std::log(2.0);
    // Element-wise constant strain rates give a value from above.
    const double value = final_value(s.read("etude_calc.list"));
    EXPECT_GT(value, exact) << s.screen;
    EXPECT_LT(value, 1.05 * exact) << s.screen;
    keep_on_failure(s);
}

struct Refusal {
    const char *name;
    std::string data;
    const char *status;
};

class LimiRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(LimiRefusals, StopWithTheirStatus) {
    const Study s = run_voran(GetParam().data);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), GetParam().status) << s.screen;
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Records, LimiRefusals,
    ::testing::Values(Refusal{"Irchar3", square(limi("3 1. 3.4 0.02")), " 1001\n"},
                      Refusal{"Prec0", square(limi("2 1. 3.4 0.")), " 1001\n"},
                      Refusal{"Nbrct101", square("LIMI\n1\n300\n1. 20\n101 1.5\n2 1. 3.4 0.02\n1\n"), "  801\n"},
                      Refusal{"NitergNegative", square(limi(kBisection, "", -1)), " 1001\n"},
                      Refusal{"Ro0", square("LIMI\n1\n300\n0. 20\n1 1.5\n2 1. 3.4 0.02\n1\n"), " 1001\n"},
                      Refusal{"Xp1", square("LIMI\n1\n300\n1. 20\n1 1.\n2 1. 3.4 0.02\n1\n"), " 1001\n"},
                      Refusal{"GitAbove1000", square(limi(kBisection, "GIT\n", 1001)), "  801\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A heads file of option PLI with fewer values than nodes.
TEST(LimiOptions, AShortHeadsFileStopsWithMessage312) {
    std::string record;
    const auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
    };
    std::string payload;
    for (int k = 0; k < 4; ++k) {
        const double h = 2.0;
        uint64_t bits = 0;
        std::memcpy(&bits, &h, 8);
        for (int b = 7; b >= 0; --b) payload += char((bits >> (8 * b)) & 255);
    }
    record = be32(uint32_t(payload.size())) + payload + be32(uint32_t(payload.size()));
    const Study s = run_voran_with(square(limi(kBisection, "PLI\n1 3\nheads.bin\n9.81\n")), {{"heads.bin", record}});
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  312\n") << s.screen;
    EXPECT_NE(s.screen.find("heads.bin"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// A non-associated DUVU (a non-symmetric matrix under IMET 2) before LIMI
// leaves LIMI's search as it is alone.
TEST(LimiModules, AfterANonSymmetricDuvu) {
    std::string data = square("DUVU\n1\n1 20 1.E-5\n2\n0.5\n" + limi(kBisection));
    const std::string soil = "10 1 0. 1000. 0.3 1. 0. 0.";
    data.replace(data.find(soil), soil.size(), "10 1 0. 1000. 0.3 1. 0. 5.");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(verdicts(s.screen), (std::vector<std::string>{"2.2 U", "1.6 S", "1.9 S", "2.05 U", "1.975 S"}));
    EXPECT_NEAR(final_value(s.read("etude_calc.list")), 2.03125, 1e-9);
    keep_on_failure(s);
}

// The fifth real property of every group of model 1 follows the options,
// also in a TEST run.
TEST(LimiModules, TestRunReadsTheGroupProperties) {
    std::string data = square(limi(kBisection, "CPU\n1\n") + "0.25\nIMPR\n2 2\n", "TEST");
    const std::string soil = "10 1 0. 1000. 0.3 1. 0. 0.";
    data.replace(data.find(soil), soil.size(), "1 1 0. 1000. 0.3");
    const Study s = run_voran(data);
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_NE(s.screen.find("calling module IMPR", s.screen.find("calling module LIMI")), std::string::npos)
        << s.screen;
    keep_on_failure(s);
}

// A TEST run reads the whole module and reaches the next one; then two
// LIMI modules of one data file each run.
TEST(LimiModules, TestRunReachesTheNextModule) {
    const Study s = run_voran(square(limi(kBisection, "CPU\n0\nGIT\n") + "IMPR\n2 2\n", "TEST"));
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_NE(s.screen.find("calling module IMPR", s.screen.find("calling module LIMI")), std::string::npos)
        << s.screen;
    EXPECT_NE(s.screen.find("calling module STOP"), std::string::npos) << s.screen;
    EXPECT_EQ(s.read("etude_calc.list").find("Valeur finale"), std::string::npos);
    keep_on_failure(s);
}

TEST(LimiModules, TwoModulesEachRun) {
    const std::string loads = "COND\n1\nIMP\n2\n3 1 4 7\n1\n0. 0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n0\nCHAR\n1\nPUR\n2 2\n7 8 8 9\n1.\n";
    const Study s = run_voran(square(limi(kBisection) + loads + limi(kBisection)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    std::vector<double> finals;
    const std::string key = "Valeur finale du coeff. de reduction ..:";
    for (size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1))
        finals.push_back(std::stod(listing.substr(at + key.size(), 14)));
    EXPECT_EQ(finals, (std::vector<double>{2.03125, 2.03125})) << s.screen;
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
