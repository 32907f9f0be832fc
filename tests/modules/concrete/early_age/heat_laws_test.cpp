// The heat-release laws of hydration against hand values: the heat of a
// quasi-adiabatic interval with losses, the adiabatic test whose table is
// CM times the temperature rise (QAB) or the heats given (ISO), the
// Arrhenius factor of a constant isothermal rate, the entries past a law's
// last point, and the stops of inconsistent test data.
#include "modules/concrete/early_age/heat_laws.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using namespace heat_law;
using testing::exit_status_of;

// Points (TIME, TEMP) of an adiabatic test from 20: QEXO = 0, 20, 30, 35.
const std::string kAdiabaticPoints = "4 0. 20. 20.\n10. 40. 20. 30. 50. 20.\n60. 55. 20.\n";
const std::string kAdiabaticQab = "QAB\n" + kAdiabaticPoints + "0. 0. 1. 1. 0.\n";
// The same heats from an isothermal test at 20.
const std::string kAdiabaticIso = "4\n0. 0.\n10. 20.\n30. 30.\n60. 35.\n20. 1. 0.\n";

class HeatLaw : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        qab = Qab{};
        cqab = Cqab{};
        esdbg = Esdbg{};
    }

    // Reads the data with `reader` (its option line already read).
    int read(const std::string &text, void (*reader)()) {
        data(text);
        return exit_status_of(reader);
    }

    static void expect_adiabatic_table() {
        EXPECT_EQ(cqab.intervals, 3);
        const std::vector<double> q{0.0, 20.0, 30.0, 35.0}, f{2.0, 0.5, 1.0 / 6.0};
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(qexo(i), q[std::size_t(i - 1)], 1e-9) << i;
        for (int32_t k = 1; k <= 3; ++k) EXPECT_NEAR(fqexo(k), f[std::size_t(k - 1)], 1e-9) << k;
        EXPECT_EQ(qab.word(6), 273.0);
    }

    // The value printed on the listing line that holds `text`.
    double printed(const std::string &text) {
        const std::string l = listing();
        const std::size_t at = l.find(text);
        if (at == std::string::npos) return NAN;
        const std::size_t end = l.find('\n', at);
        const std::string line = l.substr(at, end - at);
        return std::stod(line.substr(line.find_last_of(' ', line.find_last_not_of(' ')) + 1));
    }
};

TEST_F(HeatLaw, AdiaAddsTheLossesOfTheSetUp) {
    // PERTB/CCAL (a^2 + ab + b^2) dt / 3 = 0.001 x 300 x 10 / 3 = 1 and
    // PERTA/CCAL (a + b) dt / 2 = 0.01 x 20 x 5 = 1: dQ = CM x 2 = 4.
    qab.word(1) = 0.01;
    qab.word(2) = 0.001;
    qab.word(3) = 1.0;
    qab.word(4) = 2.0;
    cqab.intervals = 1;
    time(1) = 0.0;
    time(2) = 10.0;
    temp(1) = temp(2) = 30.0;
    te(1) = te(2) = 20.0;
    adia();
    EXPECT_DOUBLE_EQ(qexo(1), 0.0);
    EXPECT_NEAR(qexo(2), 4.0, 1e-12);
}

TEST_F(HeatLaw, AdiabaticQabTableIsTheTemperatureRise) {
    ASSERT_EQ(read(kAdiabaticQab.substr(4), esqab), -1);
    expect_adiabatic_table();
    // Nothing past the last interval, for DTTH's mean over the last one.
    EXPECT_EQ(fqexo(4), 0.0);
    EXPECT_NEAR(printed("Ratio of the final to the largest heat rate"), 1.0 / 12.0, 1e-5);
    EXPECT_NEAR(printed("Total heat released"), 35.0, 1e-4);
    EXPECT_NEAR(printed("Maximum adiabatic temperature"), 55.0, 1e-4);
}

TEST_F(HeatLaw, IsothermalHeatsGiveTheSameTable) {
    ASSERT_EQ(read(kAdiabaticIso, esiso), -1);
    expect_adiabatic_table();
    // The test's adiabatic temperatures, and no losses.
    EXPECT_NEAR(temp(4), 55.0, 1e-12);
    EXPECT_EQ(qab.word(1), 0.0);
    EXPECT_EQ(qab.word(2), 0.0);
    EXPECT_EQ(qab.word(3), 1.0);
}

TEST_F(HeatLaw, ConstantIsothermalRateDecreasesUnderTheArrheniusFactor) {
    // Equal heat steps over equal times: the adiabatic sample warms, so the
    // reference rate falls from interval to interval.
    ASSERT_EQ(read("4\n0. 0.\n1. 10.\n2. 20.\n3. 30.\n20. 1. 4000.\n", esiso), -1);
    EXPECT_GT(fqexo(1), fqexo(2));
    EXPECT_GT(fqexo(2), fqexo(3));
    // The rate of the first interval is that of the exact balance, R = the
    // integral of exp(XK / (20 + Q + 273)) dQ from 0 to 10, within the 1 %
    // of the 40 explicit sub-steps of the fit.
    double exact = 0.0;
    for (int i = 0; i < 10000; ++i) exact += std::exp(4000.0 / (293.0 + 10.0 * (i + 0.5) / 10000)) * 1e-3;
    EXPECT_NEAR(fqexo(1) / exact, 1.0, 0.01);
    EXPECT_NEAR(qexo(4), 30.0, 1e-4);
}

TEST_F(HeatLaw, SecondLawLeavesNothingOfTheFirst) {
    ASSERT_EQ(read("6\n0. 0.\n1. 10.\n2. 20.\n3. 30.\n4. 35.\n5. 38.\n20. 1. 0.\n", esiso), -1);
    ASSERT_EQ(read("3 0. 20. 20. 1. 30. 20. 2. 32. 20.\n0. 0. 1. 1. 0.\n", esqab), -1);
    EXPECT_EQ(cqab.intervals, 2);
    EXPECT_NEAR(fqexo(2), 2.0, 1e-9);
    for (int32_t i = 4; i <= 100; ++i) EXPECT_EQ(qexo(i), 0.0) << i;
    for (int32_t i = 3; i <= 100; ++i) EXPECT_EQ(fqexo(i), 0.0) << i;
    EXPECT_EQ(time(4), 0.0);
}

TEST_F(HeatLaw, SinglePointReleasesNoHeat) {
    ASSERT_EQ(read("1 0. 20. 20.\n0. 0. 1. 1. 0.\n", esqab), -1);
    EXPECT_EQ(cqab.intervals, 0);
    EXPECT_EQ(qexo(1), 0.0);
    EXPECT_NEAR(printed("Maximum adiabatic temperature"), 20.0, 1e-6);
}

// The decreasing heat of the second interval: the QEXO table up to it on
// the error output, in "(2E15.5)", then the stop of code 104.
TEST_F(HeatLaw, DecreasingHeatListsTheTableOnTheErrorOutput) {
    std::ostringstream errors;
    io_set_output_stream(0, &errors);
    EXPECT_EQ(read("3 0. 20. 20. 10. 40. 20. 20. 30. 20.\n0. 0. 1. 1. 0.\n", esqab), 1);
    io_set_output_stream(0, nullptr);
    EXPECT_NE(status_file().find("104"), std::string::npos);
    EXPECT_NE(errors.str().find("QEXO function : \n \n    0.00000E+00    0.00000E+00\n    0.10000E+02    0.20000E+02\n"
                                "    0.20000E+02    0.10000E+02\n"),
              std::string::npos)
        << errors.str();
}

// The first debug flag below 0 lists QEXO after adia, then the law.
TEST_F(HeatLaw, DebugFlagListsTheTable) {
    esdbg.mdbg = -1;
    ASSERT_EQ(read(kAdiabaticQab.substr(4), esqab), -1);
    const std::string l = listing();
    EXPECT_NE(l.find("          I,QEXO,         4 3.50000E+01"), std::string::npos) << l;
    EXPECT_NE(l.find("          TEMP,TADIA,QEXO,FQEXO 6.0000E+01 5.5000E+01 3.5000E+01 0.0000E+00"), std::string::npos)
        << l;
}

struct StopCase {
    const char *name;
    bool iso;
    std::string data;
    const char *code;
    const char *line; // on the listing before the stop (empty: none checked)
};

class HeatLawStop : public HeatLaw, public ::testing::WithParamInterface<StopCase> {};

TEST_P(HeatLawStop, StopsWithItsCode) {
    const StopCase &c = GetParam();
    EXPECT_EQ(read(c.data, c.iso ? esiso : esqab), 1);
    EXPECT_NE(status_file().find(c.code), std::string::npos) << status_file();
    if (*c.line != '\0') {
        EXPECT_NE(listing().find(c.line), std::string::npos) << listing();
    }
}

std::string points(int n) {
    std::string d = std::to_string(n);
    for (int i = 1; i <= n; ++i) d += " " + std::to_string(i) + ". " + std::to_string(20 + i) + ". 20.\n";
    return d + "0. 0. 1. 1. 0.\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeatLawStop,
    ::testing::Values(
        StopCase{"QabTooManyPoints", false, points(101), "806", "smaller than"},
        StopCase{"IsoTooManyPoints", true, "101\n", "806", "smaller than"},
        StopCase{"QabDecreasingHeat", false, "3 0. 20. 20. 10. 40. 20. 20. 30. 20.\n0. 0. 1. 1. 0.\n", "104", ""},
        StopCase{"QabFlatSecondInterval", false, "3 0. 20. 20. 10. 40. 20. 20. 40. 20.\n0. 0. 1. 1. 0.\n", "127",
                 "**** QAB, triplet 2  , FQP = 0.  ****"},
        StopCase{"IsoFlatSecondInterval", true, "3\n0. 0.\n10. 20.\n20. 20.\n20. 1. 0.\n", "127",
                 "**** ISO, pair 2  , FQP = 0.  ****"},
        StopCase{"QabTimesNotIncreasing", false, "3 0. 20. 20. 10. 40. 20. 10. 50. 20.\n0. 0. 1. 1. 0.\n", "1001",
                 "TIME(I) = 3"},
        StopCase{"IsoTimesNotIncreasing", true, "2\n5. 0.\n1. 10.\n20. 1. 0.\n", "1001", "TIME(I) = 2"},
        StopCase{"QabNoPoint", false, "0\n", "1001", "NOP1 = 0"},
        StopCase{"IsoNoPoint", true, "-2\n", "1001", "NOP1 = -2"},
        // An Arrhenius factor that underflows: no rate moves the sample.
        StopCase{"QabFitWithoutConvergence", false, "2 0. 20. 20. 10. 40. 20.\n0. 0. 1. 1. 1.E6\n", "127",
                 "FQEXO not converged in 100 passes"},
        StopCase{"QabMissingParameters", false, "2 0. 20. 20. 10. 40. 20.\n", "1000", ""},
        StopCase{"IsoUnreadablePoint", true, "2\n0. 0.\n1. x\n20. 1. 0.\n", "1000", ""},
        // The heat capacities divide the heat balance.
        StopCase{"IsoZeroCapacity", true, "2\n0. 0.\n1. 10.\n20. 0. 0.\n", "1001", "CM = 0.00000E+00"},
        StopCase{"QabZeroCapacity", false, "2 0. 20. 20. 10. 40. 20.\n0. 0. 1. 0. 0.\n", "1001",
                 "CM = 0.00000E+00"},
        StopCase{"QabZeroSetUpCapacity", false, "2 0. 20. 20. 10. 40. 20.\n0. 0. 0. 1. 0.\n", "1001",
                 "CCAL = 0.00000E+00"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
