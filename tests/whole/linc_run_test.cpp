// Whole runs of module LINC (damped harmonic response by one complex
// solution) on a single degree of freedom: a spring k = 100 from the fixed
// node 1 to node 2 carrying a mass m = 1 and a unit force, damped by c = 0.2
// (Rayleigh AMK = 0.002, or a damping element): U = 1 / (k - w^2 m + i w c).
#include "axial_bar.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "sdof_model.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace voran::whole {
namespace {

// The amplitude of node 2 printed under a part's title (real or imaginary).
double node2_amplitude(const std::string &listing, const std::string &title, std::size_t from = 0) {
    const auto at = listing.find(title, from);
    if (at == std::string::npos) return std::nan("");
    static const std::regex value(R"(\s2\s+(-?[0-9.]+E[-+][0-9]+))");
    std::smatch m;
    const std::string rest = listing.substr(at);
    return std::regex_search(rest, m, value) ? std::stod(m[1]) : std::nan("");
}

class LincSdof : public ::testing::TestWithParam<SdofCase> {};

TEST_P(LincSdof, AmplitudeIsTheInverseOfTheComplexStiffness) {
    const SdofCase &p = GetParam();
    const Study study = run_voran(sdof_data(p.omg, p.amk, 0.0, p.damper));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("ANALYSIS OF A LINEAR PROBLEM IN COMPLEX VARIABLES"), std::string::npos) << listing;
    const std::complex<double> u =
        1.0 / std::complex<double>(kStiffness - p.omg * p.omg * kMass, p.omg * kDamping);
    // Five decimals printed.
    const double tol = 1e-5 * std::abs(u);
    EXPECT_NEAR(node2_amplitude(listing, "real part of amplitudes"), u.real(), tol) << listing;
    EXPECT_NEAR(node2_amplitude(listing, "imaginary part of amplitudes"), u.imag(), tol) << listing;

    // Two result sets at the load's frequency, step 1 each.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 2u);
    EXPECT_EQ(f.sets[0].type(), "FrequencyStepReal");
    EXPECT_EQ(f.sets[1].type(), "FrequencyStepImaginary");
    for (const auto &set : f.sets) {
        EXPECT_EQ(set.number(), 1);
        EXPECT_FLOAT_EQ(set.head.v[0], static_cast<float>(p.omg / 6.283185307179586));
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Linc, LincSdof,
                         ::testing::ValuesIn(kSdofCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Without damping at the natural frequency Z is singular: the run stops
// with the pivot message instead of printing non-finite amplitudes.
TEST(LincRun, UndampedResonanceStopsWithThePivotMessage) {
    const Study study = run_voran(sdof_data(10.0, 0.0, 0.0, false));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.screen.find("STOP in CSOL0, IERRVQ = 100"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("=            1\n"), std::string::npos) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  100\n");
    keep_on_failure(study);
}

// A TEST run prints the data and computes nothing; two modules at two
// frequencies write four sets, each pair at its own frequency, and their
// own amplitudes.
TEST(LincRun, TestRunPrintsTheDataAndASecondModuleRunsAtItsOwnFrequency) {
    std::string data = sdof_data(5.0, 0.002, 0.001, false);
    data.replace(0, 4, "TEST");
    Study study = run_voran(data, {"etude", "calc", "T"});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("Angular frequency of the load"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Rayleigh coefficient on STIFFNESS"), std::string::npos);
    EXPECT_NE(listing.find("Rayleigh coefficient on MASS"), std::string::npos);
    EXPECT_EQ(listing.find("real part of amplitudes"), std::string::npos);
    keep_on_failure(study);

    data = sdof_data(5.0, 0.002, 0.0, false);
    data.insert(data.find("STOP\n"), "LINC\n10.0\n0.002 0.0\n");
    study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_EQ(f.sets.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.sets[i].type(), i % 2 == 0 ? "FrequencyStepReal" : "FrequencyStepImaginary");
        EXPECT_EQ(f.sets[i].number(), 1);
        EXPECT_FLOAT_EQ(f.sets[i].head.v[0], static_cast<float>((i < 2 ? 5.0 : 10.0) / 6.283185307179586));
    }
    listing = study.read("etude_calc.list");
    const auto second = listing.find("ANALYSIS OF A LINEAR PROBLEM IN COMPLEX VARIABLES",
                                     listing.find("ANALYSIS OF A LINEAR PROBLEM IN COMPLEX VARIABLES") + 1);
    EXPECT_NEAR(node2_amplitude(listing, "imaginary part of amplitudes"), -1.77746e-4, 1e-9);
    EXPECT_NEAR(node2_amplitude(listing, "imaginary part of amplitudes", second), -0.5, 1e-5);
    keep_on_failure(study);
}

// The two printed values of a node (axial and transverse) under a part's
// title.
std::pair<double, double> node_values(const std::string &listing, const std::string &title, int node) {
    const auto at = listing.find(title);
    if (at == std::string::npos) return {std::nan(""), std::nan("")};
    const std::string number = R"((-?[0-9.]+E[-+][0-9]+))";
    const std::regex pair("\\s" + std::to_string(node) + "\\s+" + number + "\\s+" + number);
    std::smatch m;
    const std::string rest = listing.substr(at, listing.find("part of stresses", at) - at);
    if (!std::regex_search(rest, m, pair)) return {std::nan(""), std::nan("")};
    return {std::stod(m[1]), std::stod(m[2])};
}

// The load case of the bar model with zero forces.
std::string without_forces(std::string loads) {
    const auto values = loads.rfind("\n1\n") + 3;
    const auto end = loads.find('\n', values);
    std::string zeros;
    for (int s = 0; s < 2; ++s) zeros += "0.0 ";
    return loads.replace(values, end - values, zeros);
}

// Clamped-free bar without damping at OMG = c / L (k L = 1): the tip
// amplitude is F L tan(1) / (E A).  Load case 1 gives the real part, load
// case 2 alone the imaginary part; a matrix in blocks gives the printed
// amplitudes of the matrix in memory.
TEST(LincRun, ClampedFreeBarMatchesTheAxialWaveInEitherPartAndInBlocks) {
    const Bar b{"MBQ4", 40};
    const std::string model = bar_model(b);
    const auto char_at = model.find("CHAR\n");
    const std::string loads = model.substr(char_at);
    const double omg = std::sqrt(kYoung / kRho) / kLength;
    const std::string linc = "IMPR\n2 2\nLINC\n" + std::to_string(omg) + "\n0.0 0.0\nSTOP\n";
    const double tip = kForce * kLength * std::tan(1.0) / (kYoung * b.area());
    const int tip_node = b.node(b.n, 0);

    for (int part = 1; part <= 2; ++part) {
        SCOPED_TRACE(part);
        const std::string data =
            "EXEC\n" + (part == 1 ? model : model.substr(0, char_at) + without_forces(loads) + loads) + linc;
        Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string in_memory = study.read("etude_calc.list");
        const auto re = node_values(in_memory, "real part of amplitudes", tip_node);
        const auto im = node_values(in_memory, "imaginary part of amplitudes", tip_node);
        EXPECT_NEAR(part == 1 ? re.first : im.first, tip, 2e-3 * tip) << in_memory;
        EXPECT_NEAR(part == 1 ? im.first : re.first, 0.0, 1e-12);

        std::ofstream(study.dir / "DEDIVA") << "8000 20000\n";
        study.screen.clear();
        ASSERT_EQ(study.run(voran_binary(), {"etude", "calc", "E"}, study.screen), 0) << study.screen;
        const std::string blocked = study.read("etude_calc.list");
        EXPECT_NE(blocked.find("BLOCK STORAGE"), std::string::npos) << blocked;
        for (const char *title : {"real part of amplitudes", "imaginary part of amplitudes"})
            for (int i = 0; i <= b.n; i += 5)
                EXPECT_EQ(node_values(blocked, title, b.node(i, 1)), node_values(in_memory, title, b.node(i, 1)))
                    << title << " " << i;
        keep_on_failure(study);
    }
}

// A second condition set gives the imaginary parts of the prescribed
// values: u1 = 0.5 i at node 1 moves node 2 by
//   U2 = (F + k (1 + i OMG AMK) u1) / (k - OMG^2 m + i OMG c).
// A second set on other degrees of freedom is refused.
TEST(LincRun, SecondConditionSetIsTheImaginaryPartOfThePrescribedValues) {
    const double omg = 5.0, amk = 0.002, u1 = 0.5;
    std::string data = sdof_data(omg, amk, 0.0, false);
    data.insert(data.find("CHAR"), "COND\n1\nIMP\n2\n1 1\n1\n0.5\n0\n");
    Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    using cplx = std::complex<double>;
    const cplx u = (1.0 + kStiffness * cplx(1.0, omg * amk) * cplx(0.0, u1)) /
                   cplx(kStiffness - omg * omg * kMass, omg * amk * kStiffness);
    EXPECT_NEAR(node2_amplitude(listing, "real part of amplitudes"), u.real(), 1e-5 * std::abs(u)) << listing;
    EXPECT_NEAR(node2_amplitude(listing, "imaginary part of amplitudes"), u.imag(), 1e-5 * std::abs(u));
    keep_on_failure(study);

    data = sdof_data(omg, amk, 0.0, false);
    data.insert(data.find("CHAR"), "COND\n1\nIMP\n2\n1 2\n1\n0.5\n0\n");
    study = run_voran(data);
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.screen.find("condition set 2 (imaginary parts) must prescribe the same degrees of freedom"),
              std::string::npos)
        << study.screen;
    EXPECT_NE(study.screen.find("STOP in EXLINC, IERRVQ = 1001"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

// Every block of `set` against the first block of the same kind and group
// in `reference` (the titles name the part), value by value (4-byte reals).
void expect_same_blocks(const Rsv4Set &set, const Rsv4Set &reference) {
    ASSERT_FALSE(set.blocks.empty());
    for (const Rsv4Block &b : set.blocks) {
        const Rsv4Block *r = reference.find(b.kind(), b.group());
        ASSERT_NE(r, nullptr) << b.kind() << " " << b.title();
        SCOPED_TRACE(b.title() + " / " + r->title());
        ASSERT_EQ(b.values.size(), r->values.size());
        for (std::size_t i = 0; i < b.values.size(); ++i)
            EXPECT_NEAR(b.values[i], r->values[i], 1e-6 * (std::abs(r->values[i]) + 1e-6)) << i;
    }
}

// Without damping LINC solves LINH's system: its real set holds LINH's
// amplitudes and stresses and its imaginary set zeros; at OMG = 0 it holds
// LINE's static solution.
TEST(LincRun, UndampedGivesLinhAndZeroFrequencyGivesLine) {
    const Bar b{"MBQ4", 10};
    const std::string model = "EXEC\n" + bar_model(b) + "IMPR\n2 2\n";
    const double omg = 0.8 * std::sqrt(kYoung / kRho) / kLength;
    const struct {
        std::string reference, linc;
    } pairs[] = {{"LINH\n1\n" + std::to_string(omg) + "\n", "LINC\n" + std::to_string(omg) + "\n0.0 0.0\n"},
                 {"LINE\n1\n0 0\n", "LINC\n0.0\n0.0 0.0\n"}};
    for (const auto &p : pairs) {
        SCOPED_TRACE(p.reference);
        const Study reference = run_voran(model + p.reference + "STOP\n");
        const Study linc = run_voran(model + p.linc + "STOP\n");
        ASSERT_EQ(reference.exit_status, 0) << reference.screen;
        ASSERT_EQ(linc.exit_status, 0) << linc.screen;
        const Rsv4File want = read_rsv4(reference.read("etude_calc.rsv4"));
        const Rsv4File got = read_rsv4(linc.read("etude_calc.rsv4"));
        ASSERT_TRUE(want.ok && got.ok);
        ASSERT_EQ(want.sets.size(), 1u);
        ASSERT_EQ(got.sets.size(), 2u);
        expect_same_blocks(got.sets[0], want.sets[0]);
        for (const Rsv4Block &block : got.sets[1].blocks)
            for (float v : block.values) EXPECT_EQ(v, 0.0f) << block.title();
        keep_on_failure(reference);
        keep_on_failure(linc);
    }
}

// With IPRESU = 1 the module writes to the sequential results file the
// number of result cases (2), then per part the nodal block and the element
// block, and nothing after them.
TEST(LincRun, SequentialResultsFileHoldsBothParts) {
    const double omg = 5.0, amk = 0.002;
    std::string data = sdof_data(omg, amk, 0.0, false);
    data.insert(data.find("COOR"), "GEFI\n1 0\n");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::complex<double> u = 1.0 / std::complex<double>(kStiffness - omg * omg * kMass, omg * amk * kStiffness);

    const std::string bytes = study.read("etude_calc.resu");
    const auto part = [](double value) {
        return framed(header("DEPLA | TEMPE | CH_H")) + framed(be32(2)) + framed(reals4({0.0, value})) +
               framed(header("CONTR | GRAD"));
    };
    const std::string first = framed(be32(2)) + part(u.real());
    const auto at = bytes.find(first);
    ASSERT_NE(at, std::string::npos);
    // The element block: its count n, then n 4-byte reals when n > 0.
    const auto element_block_size = [&](std::size_t from) {
        uint32_t n = 0;
        for (std::size_t k = from + 4; k < from + 8; ++k) n = (n << 8) | uint8_t(bytes.at(k));
        return framed(be32(n)).size() + (n > 0 ? 4 * std::size_t{n} + 8 : 0);
    };
    const std::size_t second_at = at + first.size() + element_block_size(at + first.size());
    const std::string second = part(u.imag());
    ASSERT_EQ(bytes.substr(second_at, second.size()), second);
    EXPECT_EQ(bytes.substr(at + first.size(), 8), bytes.substr(second_at + second.size(), 8));
    EXPECT_EQ(second_at + second.size() + element_block_size(second_at + second.size()), bytes.size());
    keep_on_failure(study);
}

// The module reports two result cases but leaves the model its own load
// cases: a LINE after LINC on the bar solves its one case, u(L) = F L / EA.
TEST(LincRun, LineAfterwardsSolvesTheModelsOwnLoadCases) {
    const Bar b{"MBQ4", 10};
    const Study study =
        run_voran("EXEC\n" + bar_model(b) + "IMPR\n2 2\nLINC\n5.0\n0.002 0.0\nLINE\n1\n0 0\nSTOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 2);
    ASSERT_EQ(cases.size(), 1u);
    const auto tip = cases[0].displacements.find(b.node(b.n, 0));
    ASSERT_NE(tip, cases[0].displacements.end());
    EXPECT_NEAR(tip->second.at(0), kForce * kLength / (kYoung * b.area()), 1e-6);
    keep_on_failure(study);
}

// The bar written as an ELAS 0 toolbox group gives the amplitudes of model
// 1 at every node; a group of moduli that follow the stress (NELAS 3) is
// refused by name, its state never written in LINC.
TEST(LincRun, ToolboxElas0GroupGivesTheAmplitudesOfModel1) {
    const Bar b{"MBQ4", 10};
    std::string model = bar_model(b);
    model.replace(model.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n"); // no group print
    const std::string model1 = "bar\n1 1 1 100 0.0\n";
    ASSERT_NE(model.find(model1), std::string::npos) << model;
    const std::string linc = "IMPR\n2 2\nLINC\n5.0\n0.002 0.001\nSTOP\n";
    std::string listing[2];
    for (int run = 0; run < 2; ++run) {
        std::string m = model;
        if (run == 1) m.replace(m.find(model1), model1.size(), "bar\n10000 1\nRHO 1.\nELAS 0 100. 0.\n");
        const Study study = run_voran("EXEC\n" + m + linc);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        listing[run] = study.read("etude_calc.list");
        keep_on_failure(study);
    }
    for (const char *title : {"real part of amplitudes", "imaginary part of amplitudes"})
        for (int i = 0; i <= b.n; ++i) {
            const auto v = node_values(listing[0], title, b.node(i, 1));
            EXPECT_EQ(node_values(listing[1], title, b.node(i, 1)), v) << title << " " << i;
            if (i == b.n) {
                EXPECT_NE(v.first, 0.0) << title;
            }
        }

    std::string m = model;
    m.replace(m.find(model1), model1.size(), "bar\n10000 1\nRHO 1.\nELAS 3 100. 0. 1. 1.\n");
    const Study refused = run_voran("EXEC\n" + m + linc);
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.screen.find("STOP in BLLINC"), std::string::npos) << refused.screen;
    EXPECT_NE(refused.screen.find("ELAS"), std::string::npos) << refused.screen;
    keep_on_failure(refused);
}

} // namespace
} // namespace voran::whole
