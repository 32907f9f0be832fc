// Whole runs of module LIMI against known limit loads: a unit square of
// 2 x 2 MBQ4 compressed between smooth plates (the exact limit pressure is
// 2c), in plane strain with the cohesive criterion 10 (c = 1, phi = 0); the
// search by bisection and by ratio, the multifrontal path, the refusals of
// the records, a TEST run and two modules in one data file; confined blocks
// of every criterion; and the problems whose collapse its elements cannot
// follow (a thick cylinder and ring, a vertical cut, strip footings), which
// it says it cannot judge, against the strength-reduction and load-factor
// searches of DUVU on the same meshes.
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "slope_model.hpp"
#include "strip_footing.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>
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
std::string limi(const std::string &search, const std::string &options = "", int niterg = 300,
                 const std::string &ro = "1.") {
    return "LIMI\n1\n" + std::to_string(niterg) + "\n" + ro + " 20\n1 1.5\n" + search + "\n1\n" + options;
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

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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

// A second LIMI module finds the rollers and the load case the first
// found: the same search, the same verdicts and the same 2 C.
TEST(LimiSquare, ASecondModuleSearchesTheSameModel) {
    const Study s = run_voran(square(limi(kBisection) + limi(kBisection)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::string> one{"2.2 U", "1.6 S", "1.9 S", "2.05 U", "1.975 S"};
    std::vector<std::string> both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(verdicts(s.screen), both);
    const std::string listing = s.read("etude_calc.list");
    EXPECT_EQ(count(listing, "Valeur finale du coeff. de reduction ..:"), 2);
    EXPECT_NEAR(final_value(listing), 2.03125, 1e-9);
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

// The results of the last try (COEF 1, judged stable): the regularised
// flow of the square is uniform, u = a (x, -y), where the power balance
// 2 (2a)^(XP - 1) = COEF gives a = (COEF / 2)^2 / 2 = 0.125; its nodal
// strain rates (a, -a, 0, 0) are the element values.  The sequential file
// holds the try number, DEPLA, CONTR and DEF_PLA, the direct-access file
// the same velocities and element values in "LoadingCase" 1.
TEST(LimiSquare, ResultsOfTheLastTry) {
    std::string data = square(limi("1 0.8 0.5"));
    data.insert(data.find("LIMI\n"), "GEFI\n1 0\n");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const double a = 0.125;
    const double x[] = {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1}, y[] = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    std::vector<double> velocity, rates;
    for (int n = 0; n < 9; ++n) velocity.insert(velocity.end(), {a * x[n], -a * y[n]});
    for (int k = 0; k < 16; ++k) rates.insert(rates.end(), {a, -a, 0.0, 0.0});
    const std::vector<std::string> seq = records_of(s.read("etude_calc.resu"));
    size_t at = 0;
    while (at < seq.size() && seq[at] != header("DEPLA")) ++at;
    ASSERT_EQ(seq.size(), at + 9) << "the try number, DEPLA, CONTR and DEF_PLA close the file";
    EXPECT_EQ(seq[at - 1], be32(1));
    EXPECT_EQ(seq[at + 1], be32(18));
    EXPECT_EQ(seq[at + 3], header("CONTR"));
    EXPECT_EQ(seq[at + 4], be32(64));
    EXPECT_EQ(seq[at + 6], header("DEF_PLA"));
    EXPECT_EQ(seq[at + 7], be32(9));
    EXPECT_EQ(seq[at + 8], reals4(std::vector<double>(9, 0.0)));
    const auto floats = [](const std::string &r) {
        std::vector<float> v;
        for (size_t k = 0; k + 4 <= r.size(); k += 4) {
            uint32_t w = 0;
            for (size_t b = 0; b < 4; ++b) w = (w << 8) | uint8_t(r[k + b]);
            v.push_back(std::bit_cast<float>(w));
        }
        return v;
    };
    const auto expect_values = [](const std::vector<float> &got, const std::vector<double> &want, const char *what) {
        ASSERT_GE(got.size(), want.size()) << what;
        for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << what << " " << k;
    };
    expect_values(floats(seq[at + 2]), velocity, "DEPLA");
    expect_values(floats(seq[at + 5]), rates, "CONTR");
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Rsv4Set *set = nullptr;
    for (const Rsv4Set &r : f.sets)
        if (r.type() == "LoadingCase" && r.number() == 1) set = &r;
    ASSERT_NE(set, nullptr);
    const Rsv4Block *nodal = set->find("NodesByGroup", 1), *element = set->find("ElementsByGroup", 1);
    ASSERT_NE(nodal, nullptr);
    ASSERT_NE(element, nullptr);
    expect_values(nodal->values, velocity, "NodesByGroup");
    expect_values(element->values, rates, "ElementsByGroup");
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

// NBRCT 0: no try is iterated, the final value is that of the starting
// point (COEF 2.2 and step 0.6 of the bisection on [1, 3.4]).
TEST(LimiSquare, NoExponentMakesNoIteration) {
    const Study s = run_voran(square("LIMI\n1\n300\n1. 20\n0\n" + kBisection + "\n1\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_TRUE(verdicts(s.screen).empty()) << s.screen;
    EXPECT_NEAR(final_value(s.read("etude_calc.list")), 2.8, 1e-9);
    EXPECT_NE(s.screen.find("Nombre total de resolutions : 1\n"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// The square's own weight as the load multiplied by COEF (unit weight 1,
// no pressure on top): the uniform flow u = a (x, -y) balances 2c a
// against (COEF b1 + b2) a / 2 for the net downward body forces b1 of load
// case 1 and b2 of load case 2, so COEF b1 + b2 = 4c.  The weight of
// option PVV equals that of a POI load case.  Under water (H0 = 2 over the
// whole square) the block weighs gamma' = 1 - GAMW once: through the
// gradient of the water heights of option PLI (JDEJ 0), or through its
// weight (JDEJ 1), whichever load case receives the water; a level table
// of M0 = 2 is the same water as M0 = 1.
TEST(LimiSquare, SelfWeightOfOptionPvvAndTheWaterOfOptionPli) {
    struct Case {
        const char *name, *load, *options;
        double limit;
    };
    const std::string none = "CHAR\n1\nPUR\n2 2\n7 8 8 9\n0.\n";
    const std::vector<Case> cases = {
        {"POI load case", "CHAR\n1\nPOI\n", "", 4.0},
        {"PVV weight", none.c_str(), "PLI\n1 1\n-1. 0.\nPVV\n1\n0\n", 4.0},
        {"PVV weight and water", none.c_str(), "PLI\n1 1\n2. 0.5\nPVV\n1\n0\n", 4.0 / 0.5},
        {"PVV buoyant weight and water", none.c_str(), "PLI\n1 1\n2. 0.25\nPVV\n1\n1\n", 4.0 / 0.75},
        {"PVV buoyant weight, water in case 2", none.c_str(), "PLI\n2 1\n2. 0.25\nPVV\n1\n1\n", 4.0 / 0.75},
        {"PVV weight, water in case 2", none.c_str(), "PLI\n2 1\n2. 0.25\nPVV\n1\n0\n", 4.0 + 0.25},
        {"PVV weight and a level table", none.c_str(), "PLI\n1 2\n2. 0. 0.25\nPVV\n1\n0\n", 4.0 / 0.75},
    };
    std::vector<double> finals;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = square(limi("2 1. 13. 0.02", c.options));
        const auto change = [&data](const std::string &from, const std::string &to) {
            data.replace(data.find(from), from.size(), to);
        };
        change("10 1 0. 1000.", "10 1 1. 1000.");
        change("CHAR\n1\nPUR\n2 2\n7 8 8 9\n1.\n", c.load);
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        finals.push_back(final_value(s.read("etude_calc.list")));
        EXPECT_NEAR(finals.back(), c.limit, 0.02 * c.limit) << s.screen;
        keep_on_failure(s);
    }
    EXPECT_EQ(finals[0], finals[1]);
}

// The same square in axisymmetry, a cylinder of radius 1 on the axis under
// its own weight and water: the isochoric flow u = a (r/2, -y) dissipates
// 2c a per unit volume against the net downward body force times a/2, so
// again COEF b = 4c.  The water's gradient load (JDEJ 0) and the buoyant
// weight (JDEJ 1) are measured over the volume, 2 pi r as the weight.
TEST(LimiSquare, AxisymmetricSelfWeightAndTheWaterOfOptionPli) {
    struct Case {
        const char *name, *options;
        double limit;
    };
    const std::vector<Case> cases = {
        {"PVV weight", "PLI\n1 1\n-1. 0.\nPVV\n1\n0\n", 4.0},
        {"PVV weight and water", "PLI\n1 1\n2. 0.5\nPVV\n1\n0\n", 4.0 / 0.5},
        {"PVV buoyant weight and water", "PLI\n1 1\n2. 0.25\nPVV\n1\n1\n", 4.0 / 0.75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = square(limi("2 1. 13. 0.02", c.options));
        const auto change = [&data](const std::string &from, const std::string &to) {
            data.replace(data.find(from), from.size(), to);
        };
        change("10 1 0. 1000.", "10 2 1. 1000.");
        change("CHAR\n1\nPUR\n2 2\n7 8 8 9\n1.\n", "CHAR\n1\nPUR\n2 2\n7 8 8 9\n0.\n");
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_NEAR(final_value(s.read("etude_calc.list")), c.limit, 0.02 * c.limit) << s.screen;
        keep_on_failure(s);
    }
}

// A confined block: the square pressed on top by COEF times the pressure
// `top` (load case 1) and on its side x = 1 by a fixed pressure `side`
// (load case 2), between smooth rollers.  Its limit is the closed form of
// each criterion: in plane strain Tresca and von Mises (k = c) give p + 2c,
// Mohr-Coulomb K_p p + 2c sqrt(K_p) with K_p = (1 + sin phi)/(1 - sin
// phi); in plane stress (sigma_zz = 0 the largest stress) Mohr-Coulomb
// gives its compressive strength 2c sqrt(K_p) whatever the side pressure.
// c, both pressures and RO scaled by 10, 10 and 100 give the same limit.
struct Block {
    const char *name, *material;
    double c, side, xp, limit;
};

std::string confined_block(const Block &b, double scale) {
    std::string data = square("LIMI\n1\n300\n" + std::to_string(scale * scale) + " 20\n1 " + std::to_string(b.xp) +
                              "\n2 0.5 9. 0.01\n1\n");
    const auto change = [&data](const std::string &from, const std::string &to) {
        data.replace(data.find(from), from.size(), to);
    };
    char material[128];
    std::snprintf(material, sizeof material, b.material, scale * b.c);
    change("10 1 0. 1000. 0.3 1. 0. 0.", material);
    char loads[160];
    std::snprintf(loads, sizeof loads, "CHAR\n1\nPUR\n2 2\n7 8 8 9\n%.17g\nCHAR\n1\nPUR\n2 2\n9 6 6 3\n%.17g\n", scale,
                  scale * b.side);
    change("CHAR\n1\nPUR\n2 2\n7 8 8 9\n1.\n", loads);
    return data;
}

TEST(LimiBlock, ClosedFormLimitsOfTheCriteriaForEveryIndexScaleFree) {
    const double kp = 3.0, root = std::sqrt(3.0); // phi = 30 degrees
    const std::vector<Block> blocks = {
        {"Tresca XP 1.5", "10 1 0. 1000. 0.3 %.17g 0. 0.", 1, 0.5, 1.5, 2.5},
        {"Tresca XP 2", "10 1 0. 1000. 0.3 %.17g 0. 0.", 1, 0.5, 2.0, 2.5},
        {"von Mises XP 1.5", "11 1 0. 1000. 0.3 %.17g 0. 0.", 1, 0.5, 1.5, 2.5},
        {"von Mises XP 2", "11 1 0. 1000. 0.3 %.17g 0. 0.", 1, 0.5, 2.0, 2.5},
        {"Mohr-Coulomb XP 1.5", "10 1 0. 1000. 0.3 %.17g 30. 0.", 1, 0.5, 1.5, kp * 0.5 + 2 * root},
        {"Mohr-Coulomb XP 2", "10 1 0. 1000. 0.3 %.17g 30. 0.", 1, 0.5, 2.0, kp * 0.5 + 2 * root},
        {"Mohr-Coulomb plane stress", "10 3 0. 1000. 0.3 %.17g 30. 0. 1.", 1, 0.5, 1.5, 2 * root},
    };
    for (const Block &b : blocks) {
        SCOPED_TRACE(b.name);
        const Study s = run_voran(confined_block(b, 1.0));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const double value = final_value(s.read("etude_calc.list"));
        EXPECT_NEAR(value, b.limit, 0.03 * b.limit) << s.screen;
        keep_on_failure(s);
        if (std::string(b.name).find("XP 1.5") == std::string::npos) continue;
        const Study scaled = run_voran(confined_block(b, 10.0));
        ASSERT_EQ(scaled.exit_status, 0) << scaled.screen;
        EXPECT_NEAR(final_value(scaled.read("etude_calc.list")), value, 1e-6 * value) << scaled.screen;
        keep_on_failure(scaled);
    }
}

// Mohr-Coulomb's continuation beyond its cone follows the group's own
// strength: c and the pressures in units a thousand times larger or
// smaller (RO by the square) give the limit of c = 1, and the closed form.
TEST(LimiBlock, MohrCoulombLimitInAnyUnitOfStress) {
    const Block b = {"Mohr-Coulomb XP 1.5", "10 1 0. 1000. 0.3 %.17g 30. 0.", 1, 0.5, 1.5, 3.0 * 0.5 + 2 * std::sqrt(3.0)};
    const Study s = run_voran(confined_block(b, 1.0));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const double value = final_value(s.read("etude_calc.list"));
    EXPECT_NEAR(value, b.limit, 0.03 * b.limit) << s.screen;
    for (const double scale : {1e3, 1e-3}) {
        SCOPED_TRACE(scale);
        const Study scaled = run_voran(confined_block(b, scale));
        ASSERT_EQ(scaled.exit_status, 0) << scaled.screen;
        EXPECT_NEAR(final_value(scaled.read("etude_calc.list")), value, 1e-6 * value) << scaled.screen;
        keep_on_failure(scaled);
    }
}

// The confined block in axisymmetry, a cylinder of radius 1 and height 1
// on the axis (x = r): the triaxial test, the side pressure on r = 1 and
// the axial one on top.  With sigma_rr = sigma_tt = -p the limit of the
// axial pressure is that of the plane block, p + 2c (Tresca) and K_p p +
// 2c sqrt(K_p) (Mohr-Coulomb), the hoop rate of the mechanism (u_r / r =
// du_r/dr) taken by the local step as by the gauge; also with c, the
// pressures and RO scaled by 10, 10 and 100.
TEST(LimiBlock, AxisymmetricTriaxialLimitsOfTheCriteria) {
    const double kp = 3.0, root = std::sqrt(3.0); // phi = 30 degrees
    const std::vector<Block> blocks = {
        {"Tresca XP 1.5", "10 2 0. 1000. 0.3 %.17g 0. 0.", 1, 0.5, 1.5, 2.5},
        {"Mohr-Coulomb XP 1.5", "10 2 0. 1000. 0.3 %.17g 30. 0.", 1, 0.5, 1.5, kp * 0.5 + 2 * root},
        {"Mohr-Coulomb XP 2", "10 2 0. 1000. 0.3 %.17g 30. 0.", 1, 0.5, 2.0, kp * 0.5 + 2 * root},
    };
    for (const Block &b : blocks) {
        SCOPED_TRACE(b.name);
        const Study s = run_voran(confined_block(b, 1.0));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const double value = final_value(s.read("etude_calc.list"));
        EXPECT_NEAR(value, b.limit, 0.03 * b.limit) << s.screen;
        keep_on_failure(s);
        if (std::string(b.name) != "Mohr-Coulomb XP 1.5") continue;
        const Study scaled = run_voran(confined_block(b, 10.0));
        ASSERT_EQ(scaled.exit_status, 0) << scaled.screen;
        EXPECT_NEAR(final_value(scaled.read("etude_calc.list")), value, 1e-6 * value) << scaled.screen;
        keep_on_failure(scaled);
    }
}

// The confined block in 3D, one MTH8 cube on its symmetry planes: the
// side pressure on x = 1 and y = 1, COEF times a unit pressure on top; the
// limits of the plane block, p + 2c (Tresca) and K_p p + 2c sqrt(K_p)
// (Mohr-Coulomb).
TEST(LimiBlock, SpatialLimitsOfTheCriteria) {
    const double kp = 3.0, root = std::sqrt(3.0); // phi = 30 degrees
    const struct {
        const char *name, *material;
        double limit;
    } cases[] = {
        {"Tresca", "10 0. 1000. 0.3 1. 0. 0.", 2.5},
        {"Mohr-Coulomb", "10 0. 1000. 0.3 1. 30. 0.", kp * 0.5 + 2 * root},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlaneModel m;
        m.ndim = 3;
        m.type = "MTH8";
        m.x = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        m.elements = {{1, 2, 3, 4, 5, 6, 7, 8}};
        m.material = c.material;
        for (int n = 1; n <= 8; ++n)
            for (int d = 0; d < 3; ++d)
                if (m.x[size_t(n - 1)][size_t(d)] == 0.0) m.held[n].push_back(d + 1);
        m.loads = "CHAR\n1\nPUR\n1 4\n5 8 7 6\n1.\nCHAR\n1\nPUR\n2 4\n2 6 7 3  3 7 8 4\n0.5\n";
        const Study s = run_voran(m.data(limi("2 0.5 9. 0.01")));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_NEAR(final_value(s.read("etude_calc.list")), c.limit, 0.03 * c.limit) << s.screen;
        keep_on_failure(s);
    }
}

// The tries of the listing: the coefficient, its verdict and the last
// gauge of its iteration table.
struct Try {
    double coef = 0.0, gauge = 0.0;
    bool stable = false;
};

std::vector<Try> tries(const std::string &listing) {
    std::vector<Try> out;
    std::istringstream in(listing);
    double gauge = 0.0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        int it = 0;
        double functional = 0.0, g = 0.0, xp = 0.0;
        std::string rest;
        if (row >> it >> functional >> g >> xp && !(row >> rest)) gauge = g;
        const size_t arrow = line.find("->");
        if (line.find("valeur testee :") == std::string::npos || arrow == std::string::npos) continue;
        std::istringstream v(line.substr(line.find(':') + 1));
        Try t;
        std::string word;
        v >> t.coef >> word;
        t.stable = word == "stable";
        t.gauge = gauge;
        out.push_back(t);
    }
    return out;
}

// LIMI judges a try only once the strain rates of its velocity field are
// those of their elements' variables, to 1e-3 of their norm.  One variable
// per element meets no field whose rates vary within its elements but rest:
// on a thick cylinder, a ring, a slope or a footing the gap of the rates
// stays (the share of the field's rates that varies within its elements),
// the multipliers grow, the field slowly freezes and its gauge drifts with
// the iterations and with RO (the Tresca ring below at 1.4: 0.98 after 250
// iterations, 0.62 after 6000, 0.18 after 6000 with RO 10), so that no
// gauge on the way bounds the load, from above or below.  The run says that
// LIMI cannot judge the coefficient, with the gap, and stops as a
// non-convergence (for Tresca groups with the note on isochoric collapse).
void expect_cannot_judge(const Study &s, double coef, bool isochoric) {
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    const std::string listing = s.read("etude_calc.list");
    const std::string key = "LIMI cannot judge the coefficient";
    const size_t at = listing.find(key);
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_NEAR(std::stod(listing.substr(at + key.size(), 14)), coef, 1e-5);
    const std::string apart = "stand apart from their elements' variables by";
    const size_t gap = listing.find(apart, at);
    ASSERT_NE(gap, std::string::npos) << listing;
    EXPECT_GT(std::stod(listing.substr(gap + apart.size(), 11)), 1e-3);
    EXPECT_NE(listing.find("follows no collapse but one whose rates are uniform over each element", gap),
              std::string::npos);
    EXPECT_EQ(count(listing, "isochoric collapse (Tresca, von Mises) that is not uniform cannot be judged"),
              isochoric ? 2 : 0);
    // No verdict and no final value.
    EXPECT_TRUE(tries(listing).empty()) << s.screen;
    EXPECT_TRUE(std::isnan(final_value(listing)));
}

// A thick cylinder a = 1, b = 2 in axisymmetry, a row of 16 MBQ4 along r
// with the axial velocity held (plane strain along the axis), under a unit
// pressure on its bore.  Tresca's limit is 2c ln(b/a), the mechanism u_r ~
// 1/r; Mohr-Coulomb's (tension positive, N sigma_tt - sigma_rr <= 2c
// sqrt(N), N = (1 + sin phi)/(1 - sin phi)) c cot(phi) ((b/a)^((N - 1)/N) -
// 1), the mechanism u_r ~ r^(-1/N) whose hoop rate dilates the wall.  The
// hoop rate u_r / r varies within every element: the rates stay 2 % apart
// from their variables, and the gauges once judged at the 300th iteration
// (the limits from above within 6 %) were those of a field on its way.
TEST(LimiCylinder, TheThickCylinderCannotBeJudged) {
    const int n = 16;
    const struct {
        const char *name, *material;
        bool isochoric;
    } cases[] = {
        {"Tresca", "10 2 0. 1000. 0.3 1. 0. 0.", true},
        {"Mohr-Coulomb", "10 2 0. 1000. 0.3 1. 30. 0.", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream d;
        d.precision(17);
        d << "EXEC\nCOOR\n1 0\n" << 2 * (n + 1) << " 2\n";
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i <= n; ++i) d << 1.0 + double(i) / n << ' ' << row / double(n) << '\n';
        std::vector<int> pnte, nte;
        for (int k = 1; k <= n; ++k) {
            pnte.push_back(4 * (k - 1) + 1);
            nte.insert(nte.end(), {k, k + 1, n + 2 + k, n + 1 + k});
        }
        pnte.push_back(4 * n + 1);
        d << "ELEM\n1 0\n" << n << " 1\n" << ints(pnte) << ints(nte);
        for (int k = 0; k < n; ++k) d << "MBQ4\n";
        std::vector<int> all{2 * (n + 1)};
        for (int i = 1; i <= 2 * (n + 1); ++i) all.push_back(i);
        d << ints(std::vector<int>(size_t(n), 1)) << "tube\n" << c.material << "\nCOND\n1\nIMP\n2\n"
          << ints(all) << "2\n";
        for (int i = 1; i <= 2 * (n + 1); ++i) d << "0.\n";
        d << "0\nCHAR\n1\nPUR\n1 2\n1 " << n + 2 << "\n1.\nIMPR\n2 2\n" << limi("2 0.5 3. 0.005") << "STOP\n";
        const Study s = run_voran(d.str());
        expect_cannot_judge(s, 1.75, c.isochoric);
        keep_on_failure(s);
    }
}

// A quarter of a thick ring of 8 x 8 MBQ8 under a unit internal pressure,
// in plane strain, the same mechanisms (3.6 % of the rates apart from
// their variables, whatever RO).
TEST(LimiRing, TheThickRingCannotBeJudged) {
    const struct {
        const char *name, *material, *search;
        double first;
        bool isochoric;
    } cases[] = {
        {"Tresca", "10 1 0. 1000. 0.3 1. 0. 0.", "2 1. 2. 0.01", 1.5, true},
        {"Mohr-Coulomb", "10 1 0. 1000. 0.3 1. 30. 0.", "2 0.5 2. 0.01", 1.25, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ring ring(1.0, 2.0, 8, 8);
        ring.m.material = c.material;
        const Study s = run_voran(ring.m.data(limi(c.search)));
        expect_cannot_judge(s, c.first, c.isochoric);
        keep_on_failure(s);
    }
}

// A strip footing of half width 1 on a half model 10 x 5 of MBQ8 graded
// towards it, smooth (its face under load case 1, a unit pressure), held on
// the symmetry line, the far side and the base: the 126 cells of
// graded_smooth_footing, or 102 finer under the footing.
PlaneModel footing_mesh(bool second, const std::string &material) {
    if (!second) return graded_smooth_footing(material);
    return strip_footing({0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 6, 10},
                         {0, -0.125, -0.25, -0.5, -1, -2, -5}, material, false);
}

// A vertical cut of height 10 in undrained clay (unit weight 20, c = 80,
// its weight load case 1) on the meshes of the slope runs, 60 or 72 MBQ8.
PlaneModel cut_mesh(bool second) {
    return slope_model(90.0, 15.0, second ? uniform(12) : kCutColumns, uniform(6), "10 1 20. 1.E5 0.45 80. 0. 0.");
}

// The DUVU run of the same model that gives the reference factor: FSR on
// the cut's weight, FSC on the footing's load (the factor on load case 1,
// as LIMI's coefficient is), under the tangent method.
std::string reference_module(const std::string &search) { return "DUVU\n1\n1 50 1.E-3\n2\n1.\n" + search; }

double safety_factor(const std::string &listing) {
    const std::string key = "Safety factor =";
    const size_t at = listing.rfind(key);
    return at == std::string::npos ? NAN : std::stod(listing.substr(at + key.size(), 12));
}

struct Unjudged {
    const char *name;
    PlaneModel model;
    std::string limi, reference;
    double first;     // the first coefficient LIMI tries
    double low, high; // where the reference factor lies
    bool isochoric;
};

void PrintTo(const Unjudged &c, std::ostream *os) { *os << c.name; }

// The vertical cut (gamma H / c at collapse between 3.772 and 3.786, the
// factor between 1.509 and 1.514; FSR on these meshes 1.65) was judged
// unstable at 1.5 and 1.375 and given 1.367 (RO 1: 62 % of the rates apart
// from their variables; the gauge at 1.5, 1.116, was that of rates the
// field does not have); the footing in Tresca clay (c = 1, Prandtl's 2 +
// pi = 5.142; FSC 5.2) stopped on a gauge that did not converge, and the
// one in Mohr-Coulomb soil (phi = 20 degrees, N_c = 14.83; FSC 14.2) was
// judged stable at 20 and 25 before it stopped so.  Every verdict LIMI
// gives must agree with the reference; here it gives none, and says that
// it cannot judge.
std::vector<Unjudged> unjudged_cases() {
    const std::string fsr = reference_module("FSR\n0 1.4 1.8 0.01\n");
    const std::string tresca = "10 1 0. 1.E4 0.3 1. 0. 0.", coulomb = "10 1 0. 1.E4 0.3 1. 20. 20.";
    const std::string fsc_tresca = reference_module("FSC\n0 1 4. 6.5 0.1\n");
    const std::string fsc_coulomb = reference_module("FSC\n0 1 11. 17. 0.2\n");
    const double nc = 14.83;
    return {
        {"VerticalCut", cut_mesh(false), limi("2 1. 2. 0.01"), fsr, 1.5, 1.509, 1.7, true},
        {"VerticalCutRo100", cut_mesh(false), limi("2 1. 2. 0.01", "", 300, "100."), fsr, 1.5, 1.509, 1.7, true},
        {"VerticalCutSecondMesh", cut_mesh(true), limi("2 1. 2. 0.01"), fsr, 1.5, 1.509, 1.7, true},
        {"TrescaFooting", footing_mesh(false, tresca), limi("2 1. 9. 0.02"), fsc_tresca, 5.0, 5.0, 5.4, true},
        {"TrescaFootingSecondMesh", footing_mesh(true, tresca), limi("2 1. 9. 0.02"), fsc_tresca, 5.0, 5.0, 5.4,
         true},
        {"MohrCoulombFooting", footing_mesh(false, coulomb), limi("2 10. 30. 0.2", "", 1000), fsc_coulomb, 20.0,
         0.94 * nc, 1.03 * nc, false},
        {"MohrCoulombFootingNarrowInterval", footing_mesh(false, coulomb), limi("2 12. 18. 0.1", "", 1000),
         fsc_coulomb, 15.0, 0.94 * nc, 1.03 * nc, false},
        {"MohrCoulombFootingSecondMesh", footing_mesh(true, coulomb), limi("2 10. 30. 0.2", "", 1000), fsc_coulomb,
         20.0, 0.94 * nc, 1.03 * nc, false},
    };
}

class LimiUnjudged : public ::testing::TestWithParam<Unjudged> {};

TEST_P(LimiUnjudged, EveryVerdictAgreesWithTheReferenceAndTheRunSaysItCannotJudge) {
    const Unjudged &c = GetParam();
    const Study reference = run_voran(c.model.data(c.reference));
    ASSERT_EQ(reference.exit_status, 0) << reference.screen;
    const double factor = safety_factor(reference.read("etude_calc.list"));
    EXPECT_GE(factor, c.low);
    EXPECT_LE(factor, c.high);
    const Study s = run_voran(c.model.data(c.limi));
    for (const Try &t : tries(s.read("etude_calc.list")))
        EXPECT_EQ(t.stable, t.coef < factor) << t.coef << (t.stable ? " stable" : " unstable") << " against " << factor;
    expect_cannot_judge(s, c.first, c.isochoric);
    keep_on_failure(reference);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(CutsAndFootings, LimiUnjudged, ::testing::ValuesIn(unjudged_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

struct Refusal {
    const char *name;
    std::string data;
    const char *status;
    const char *table = ""; // the table named by a size stop
};

class LimiRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(LimiRefusals, StopWithTheirStatus) {
    const Study s = run_voran(GetParam().data);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), GetParam().status) << s.screen;
    EXPECT_NE((s.screen + s.read("etude_calc.list")).find(GetParam().table), std::string::npos) << s.screen;
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Records, LimiRefusals,
    ::testing::Values(Refusal{"Irchar3", square(limi("3 1. 3.4 0.02")), " 1001\n"},
                      Refusal{"Prec0", square(limi("2 1. 3.4 0.")), " 1001\n"},
                      Refusal{"Nbrct101", square("LIMI\n1\n300\n1. 20\n101 1.5\n2 1. 3.4 0.02\n1\n"), "  801\n", "CTES"},
                      Refusal{"NitergNegative", square(limi(kBisection, "", -1)), " 1001\n"},
                      Refusal{"Ro0", square("LIMI\n1\n300\n0. 20\n1 1.5\n2 1. 3.4 0.02\n1\n"), " 1001\n"},
                      Refusal{"Xp1", square("LIMI\n1\n300\n1. 20\n1 1.\n2 1. 3.4 0.02\n1\n"), " 1001\n"},
                      Refusal{"GitAbove1000", square(limi(kBisection, "GIT\n", 1001)), "  801\n", "TDXNOR"}),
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

// A DUVU whose option ACT brings group 2 (element 1, whose only node of its
// own is held) in at increment 3, which it never reaches: LIMI after it
// computes every group, as alone.
TEST(LimiModules, AfterAPhasedDuvu) {
    std::string model = square("");
    const auto change = [&model](const std::string &from, const std::string &to) {
        model.replace(model.find(from), from.size(), to);
    };
    change("ELEM\n1 0\n4 1\n", "ELEM\n1 0\n4 2\n");
    change("1 1 1 1\nsoil\n", "2 1 1 1\nsoil\n");
    const std::string soil = "10 1 0. 1000. 0.3 1. 0. 0.\n";
    model.insert(model.find(soil) + soil.size(), "soil2\n" + soil);
    model.resize(model.size() - 5); // STOP
    const Study alone = run_voran(model + limi(kBisection) + "STOP\n");
    const Study after = run_voran(model + "DUVU\n1\n1 20 1.E-5\n1\n0.5\nACT\n1 3\n" + limi(kBisection) + "STOP\n");
    for (const Study *s : {&alone, &after}) ASSERT_EQ(s->exit_status, 0) << s->screen;
    EXPECT_NE(after.screen.find("calling module DUVU"), std::string::npos) << after.screen;
    EXPECT_FALSE(verdicts(alone.screen).empty()) << alone.screen;
    EXPECT_EQ(verdicts(after.screen), verdicts(alone.screen)) << after.screen;
    EXPECT_EQ(final_value(after.read("etude_calc.list")), final_value(alone.read("etude_calc.list")));
    for (const Study *s : {&alone, &after}) keep_on_failure(*s);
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
