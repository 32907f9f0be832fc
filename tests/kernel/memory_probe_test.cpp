#include "kernel/memory_probe.hpp"

#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "tests/support/sandbox.hpp"

namespace voran {
namespace {

int64_t largest_block = 0;
bool reserve_up_to_limit(int64_t bytes) { return bytes <= largest_block; }

class MemoryProbe : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("FR");
        set_reserve_trial(&reserve_up_to_limit);
    }
    void TearDown() override {
        set_reserve_trial(nullptr);
        Sandbox::TearDown();
    }
};

TEST_F(MemoryProbe, MarginAndFloorAreWrittenBack) {
    largest_block = int64_t(1) << 40;
    int32_t result = 0;
    int64_t obtained = -1;
    int64_t size = 100000;
    verswa(size, result, obtained, 1);
    EXPECT_EQ(size, 105000);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(obtained, -1);
    size = 1000;
    verswa(size, result, obtained, 2);
    EXPECT_EQ(size, 25000);
    EXPECT_NE(screen().find("\n   ALLOCATION EN MODE PREDEFINI :     105000 Ko"), std::string::npos) << screen();
}

TEST_F(MemoryProbe, SmallerSizeInStepsOf40000Kilobytes) {
    largest_block = int64_t(160000) * 1024;
    int32_t result = 0;
    int64_t obtained = 0;
    int64_t size = 200000;
    laswap(size, result, obtained, 1);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(obtained, 160000);
    EXPECT_EQ(screen(), "");

    // An exact multiple of the step whose trials all fail reaches zero words,
    // which can always be had.
    largest_block = 0;
    size = 80000;
    laswap(size, result, obtained, 1);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(obtained, 0);
}

TEST_F(MemoryProbe, MachineFullStops) {
    largest_block = -1;
    int32_t result = 0;
    int64_t obtained = 0;
    int64_t size = 30000;
    try {
        laswap(size, result, obtained, 1);
        FAIL() << "no stop";
    } catch (const RunStop &stop) {
        EXPECT_EQ(stop.exit_status, 1);
    }
    EXPECT_NE(screen().find("MACHINE PLEINE"), std::string::npos);
    EXPECT_NE(screen().find("SWAP DISPONIBLE < 10 Mo"), std::string::npos);
}

} // namespace
} // namespace voran
