// The distribution prints of module PROB: the statistics lines and the
// histogram of imyr1 (running totals, class of the mean, bars cut at 120
// characters, lower bounds in E10.3), a pilot without elements, and the
// sections of impfib.
#include "modules/concrete/probabilistic/prob.hpp"

#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

class ProbPrints : public testing::ModelSandbox {
  protected:
    // One group per value, each with one element, all of pilot 1; property
    // 2 of 3 per group holds the value.
    void imyr1_of(const std::vector<double> &values, int32_t pilot = 1) {
        const auto n = static_cast<int32_t>(values.size());
        FArray<double> v(3 * int64_t{n});
        FArray<int32_t> kpgret(n), kpilot(n);
        for (int32_t g = 1; g <= n; ++g) {
            v(3 * (g - 1) + 2) = values[static_cast<size_t>(g - 1)];
            kpgret(g) = g;
            kpilot(g) = 1;
        }
        imyr1(v.view(), n, kpgret.view(), n, pilot, kpilot.view(), 3, 2);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(listing());
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // The histogram lines (those with a '!' in column 16).
    std::vector<std::string> histogram() {
        std::vector<std::string> out;
        for (const auto &l : lines())
            if (l.size() >= 16 && l[15] == '!') out.push_back(l);
        return out;
    }
};

// Values 1 to 101: mean 51, step 1, one value per class, running totals
// 1 to 101, the mean's class 51 drawn with "-".
TEST_F(ProbPrints, OneValuePerClass) {
    std::vector<double> v;
    for (int k = 1; k <= 101; ++k) v.push_back(k);
    imyr1_of(v);
    const auto all = lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], "   MOYENNE            MINIMUM             MAXIMUM");
    EXPECT_NE(all[1].find("51.0000000"), std::string::npos) << all[1];
    const auto h = histogram();
    ASSERT_EQ(h.size(), 101u);
    for (int j = 1; j <= 101; ++j) {
        const std::string &l = h[static_cast<size_t>(j - 1)];
        EXPECT_EQ(std::stoi(l.substr(0, 4)), j) << l;
        EXPECT_EQ(l.substr(16), j == 51 ? "-" : "*") << l;
    }
    EXPECT_EQ(h[0].substr(4, 11), "  0.100E+01");
    EXPECT_EQ(h[100].substr(4, 11), "  0.101E+03");
}

// 150 values in one class give a bar of 120 characters; a lower bound of
// 31234 is written " 0.312E+05".
TEST_F(ProbPrints, BarsAndBounds) {
    std::vector<double> v(150, 31234.0);
    v.push_back(31334.0);
    imyr1_of(v);
    const auto h = histogram();
    ASSERT_EQ(h.size(), 101u);
    EXPECT_EQ(h[0].substr(0, 16), " 150  0.312E+05!");
    EXPECT_EQ(h[0].size(), 16u + 120u);
    EXPECT_EQ(h[0].substr(16), std::string(120, '-'));
    EXPECT_EQ(h[100].substr(0, 4), " 151");
    EXPECT_EQ(h[100].substr(16), "*");
    EXPECT_EQ(h[50].substr(16), "");
}

// Equal values: the statistics and no histogram; a pilot with no element:
// zeros, no histogram.
TEST_F(ProbPrints, NoSpreadAndNoValue) {
    imyr1_of({7.0, 7.0, 7.0});
    EXPECT_TRUE(histogram().empty());
    EXPECT_NE(listing().find("7.0000000"), std::string::npos);
    const std::size_t before = lines().size();
    imyr1_of({7.0, 8.0}, 5);
    const auto all = lines();
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_EQ(all[before + 1].find("NaN"), std::string::npos) << all[before + 1];
    EXPECT_NE(all[before + 1].find("0.0000000"), std::string::npos) << all[before + 1];
    EXPECT_TRUE(histogram().empty());
}

// impfib under IANISF 3: a U set of equal efficiencies prints its heading
// and statistics and ends there; under IANISF 1 one set over the
// interface elements, solids left out.
TEST_F(ProbPrints, FibreSections) {
    const int32_t nelt = 5;
    FArray<double> dfibr(nelt), pfibr(3 * nelt);
    FArray<std::string> ktype(nelt);
    for (int32_t e = 1; e <= nelt; ++e) {
        ktype(e) = e == 1 ? "MBT6    " : "FDQ6    ";
        dfibr(e) = e <= 3 ? 1.0 : 0.5 + e * 0.1;
        pfibr(3 * (e - 1) + (e <= 3 ? 1 : 3)) = e <= 3 ? 1.0 : 0.5;
    }
    anif.ianisf = 3;
    impfib(dfibr.view(), pfibr.view(), nelt, ktype.view(), 101);
    std::string l = listing();
    EXPECT_NE(l.find("U MOYENNE"), std::string::npos) << l;
    EXPECT_EQ(l.find("V MOYENNE"), std::string::npos) << l;
    EXPECT_EQ(l.find("TETA"), std::string::npos) << l;

    anif.ianisf = 1;
    dfibr(1) = 100.0;
    impfib(dfibr.view(), pfibr.view(), nelt, ktype.view(), 101);
    const auto h = histogram();
    ASSERT_EQ(h.size(), 101u);
    EXPECT_EQ(h[100].substr(0, 4), "   4");
    anif = Anif{};
}

} // namespace
} // namespace voran
