#include "kernel/lineio.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

namespace voran {
namespace {

class LineIo : public testing::Sandbox {
  protected:
    void open_text(int unit, const std::string &name, IoStatus status = IoStatus::Unknown) {
        IoOpenSpec spec;
        spec.name = name;
        spec.status = status;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }
};

TEST_F(LineIo, FinuNamesUnitsByFirstLetterOrNumber) {
    esexe.listing_unit = 17;
    cjdd.unit = 0;
    struct Case {
        const char *word;
        int32_t unit;
    } cases[] = {{"e", 6}, {"ecran", 6}, {"l", 17}, {"d", 0}, {"data", 0}, {"23", 23}, {"L", 0}, {"x1", 0}, {"", 0}};
    for (const auto &c : cases) {
        int32_t unit = -1;
        finu(c.word, unit);
        EXPECT_EQ(unit, c.unit) << c.word;
    }
    cjdd.unit = 21;
    int32_t unit = 0;
    finu("data", unit);
    EXPECT_EQ(unit, 21);
}

TEST_F(LineIo, WligPadsToSixColumnsAndKeepsLeadingBlanks) {
    esexe.listing_unit = 6; // listing on the screen: "l+e" writes once
    wlig("l+e", "ABC");
    wlig("e", "   ");
    wlig("e", "   X");
    wlig("+ l ++ e +", "long line of text   ");
    EXPECT_EQ(screen(), "ABC   \n      \n   X  \nlong line of text\n");
}

TEST_F(LineIo, WligWritesOnEachUnitButNotTwiceInARow) {
    open_text(17, "listing.txt");
    esexe.listing_unit = 17;
    wlig("l+e", "ABC");
    wlig("l+l+e+l", "Z");
    io_close(17);
    EXPECT_EQ(read_file("listing.txt"), "ABC   \nZ     \nZ     \n");
    EXPECT_EQ(screen(), "ABC   \nZ     \n");
}

TEST_F(LineIo, WligIntoBlankDestinationCopiesTheText) {
    std::string dest(8, ' ');
    wlig(dest, "HELLO");
    EXPECT_EQ(dest, "HELLO   ");
    EXPECT_EQ(screen(), "");
}

TEST_F(LineIo, WligIntoTooShortBlankDestinationStops) {
    std::string dest(3, ' ');
    EXPECT_THROW(wlig(dest, "HELLO"), RunStop);
}

TEST_F(LineIo, RligSkipsBlankRecordsAndLeftAdjusts) {
    write_file("study.data", "\n   \n   COOR  1 \n" + std::string(200, 'a') + "\nnext\n");
    open_text(20, "study.data", IoStatus::Old);
    cjdd.unit = 20;
    std::string text(80, ' ');
    int32_t length = -1;
    rlig("data", text, length);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(text, "COOR  1" + std::string(73, ' '));

    std::string wide(200, ' ');
    rlig("data", wide, length);
    EXPECT_EQ(length, 128);
    EXPECT_EQ(wide, std::string(128, 'a') + std::string(72, ' '));
    rlig("data", text, length);
    EXPECT_EQ(length, 4);
    rlig("data", text, length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(text, std::string(80, ' '));
}

TEST_F(LineIo, RligReadsASourceThatNamesNoSingleUnitAsText) {
    std::string text(10, ' ');
    int32_t length = 0;
    rlig("l e", text, length);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(text, "l e       ");
    rlig("xyz", text, length);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(text, "xyz       ");
    rlig("   ", text, length);
    EXPECT_EQ(length, 0);
}

} // namespace
} // namespace voran
