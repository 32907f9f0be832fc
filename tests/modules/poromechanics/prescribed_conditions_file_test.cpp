// The prescribed-conditions file read by the poromechanics modules: sets
// with local frames carry two more records that must not be taken for the
// next set, and the values of each set scale with its own function.
#include "modules/poromechanics/prescribed_conditions_file.hpp"

#include "model/cond.hpp"
#include "records/model.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace voran {
namespace {

class PrescribedConditionsFile : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.ndlt = 8;
        condt.nset = 0;
    }
    void set(std::vector<int32_t> dofs, std::vector<double> values, std::vector<int32_t> frames = {}) {
        ConditionSet s;
        s.nclt = int32_t(dofs.size());
        s.dofs = std::move(dofs);
        s.values = std::move(values);
        s.nrep = int32_t(frames.size());
        s.nodes = frames;
        s.angles.assign(frames.size(), 0.5);
        write_condition_set(s);
    }
};

TEST_F(PrescribedConditionsFile, SetsWithLocalFramesAreReadWhole) {
    set({1, 2}, {10.0, 20.0}, {1, 2});
    set({}, {}, {3}); // frames only: not a counted set
    set({5}, {50.0}, {4, 1, 2});
    set({7, 8}, {70.0, 80.0});
    ASSERT_EQ(condt.nset, 3);
    std::vector<std::tuple<int32_t, int32_t, double>> seen;
    read_prescribed_conditions([&](int32_t j, int32_t d, double v) { seen.emplace_back(j, d, v); });
    const std::vector<std::tuple<int32_t, int32_t, double>> expected = {
        {1, 1, 10.0}, {1, 2, 20.0}, {2, 5, 50.0}, {3, 7, 70.0}, {3, 8, 80.0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(PrescribedConditionsFile, ValuesAndIncrementsScaleWithEachSet) {
    set({2, 4}, {1.0, 2.0}, {1});
    set({4, 6}, {10.0, 20.0});
    // Degrees of freedom 2, 4, 6 are prescribed values 1, 2, 3.
    std::vector<int32_t> kneq{1, -1, 2, -2, 3, -3, 4, 5};
    std::vector<double> vdimp(8, -9.0), vdimi(8, -9.0);
    const std::vector<double> now{0.5, 2.0}, before{0.25, 1.0};
    prescribed_values(
        FView<int32_t>(kneq.data(), 8), [&](int32_t j) { return now[size_t(j - 1)]; },
        [&](int32_t j) { return before[size_t(j - 1)]; }, FView<double>(vdimp.data(), 8),
        FView<double>(vdimi.data(), 8));
    EXPECT_EQ(vdimp, (std::vector<double>{0.5, 1.0 + 20.0, 40.0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(vdimi, (std::vector<double>{0.25, 0.5 + 10.0, 20.0, 0, 0, 0, 0, 0}));
}

TEST_F(PrescribedConditionsFile, AFileOfAnotherModelStops) {
    set({9}, {1.0}); // beyond NDLT
    EXPECT_NE(testing::exit_status_of([] { read_prescribed_conditions([](int32_t, int32_t, double) {}); }), -1);
    std::vector<int32_t> kneq(8, 1); // every degree of freedom free
    std::vector<double> vdimp(8);
    codl.ndlt = 9;
    kneq.push_back(1);
    vdimp.push_back(0.0);
    EXPECT_NE(testing::exit_status_of([&] {
                  prescribed_values(
                      FView<int32_t>(kneq.data(), 9), [](int32_t) { return 1.0; }, [](int32_t) { return 0.0; },
                      FView<double>(vdimp.data(), 9), FView<double>());
              }),
              -1);
}

} // namespace
} // namespace voran
