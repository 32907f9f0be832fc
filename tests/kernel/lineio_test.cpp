/*
 * Exercises the line layer above the numbered units: finu turns a word into a unit number, wlig
 * writes a line to one or more units or into a text, and rlig reads the next line that is not
 * blank. The stricter readers rlig_words and read_line_within stop the run when text lies beyond
 * the columns they read. The unit numbers come from the shared records esexe and cjdd, so tests
 * set these before calling.
 */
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
        // Starting from -1 shows that finu writes 0 for a word it does not know, such as "L" or
        // "x1".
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
    // Short lines are filled to 6 columns, so "   X" becomes "   X  "; a longer line loses its
    // trailing blanks.
    EXPECT_EQ(screen(), "ABC   \n      \n   X  \nlong line of text\n");
}

TEST_F(LineIo, WligWritesOnEachUnitButNotTwiceInARow) {
    open_text(17, "listing.txt");
    esexe.listing_unit = 17;
    wlig("l+e", "ABC");
    // The units in order are 17, 17, 6, 17. The second is dropped because it repeats its
    // neighbour, the last is written because the screen came between: two Z lines in the listing,
    // one on the screen.
    wlig("l+l+e+l", "Z");
    io_close(17);
    EXPECT_EQ(read_file("listing.txt"), "ABC   \nZ     \nZ     \n");
    EXPECT_EQ(screen(), "ABC   \nZ     \n");
}

// A blank text names no unit, so it serves as the destination and is filled to its own width of 8.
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
    // The two blank records are skipped and the outer blanks removed, so "   COOR  1 " gives 7
    // characters with the inner blanks kept.
    write_file("study.data", "\n   \n   COOR  1 \n" + std::string(200, 'a') + "\nnext\n");
    open_text(20, "study.data", IoStatus::Old);
    cjdd.unit = 20;
    std::string text(80, ' ');
    int32_t length = -1;
    rlig("data", text, length);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(text, "COOR  1" + std::string(73, ' '));

    // With room for 200, the cut at 128 can come only from the reader. After "next", the end of
    // the file gives length 0 and a blank text.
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

// For a reader of every word of a record, a data line whose text runs past
// the 128 columns that rlig reads is refused, naming the module, the file
// and the line, rather than cut; one whose text ends in column 128 is read.
TEST_F(LineIo, RligWordsRefusesARecordWhoseTextRunsPastColumn128) {
    write_file("study.data", std::string(128, 'a') + std::string(72, ' ') + "\n");
    open_text(20, "study.data", IoStatus::Old);
    cjdd.unit = 20;
    std::string wide(200, ' ');
    int32_t n = 0;
    rlig_words("data", wide, n);
    EXPECT_EQ(n, 128);

    // The second record has only 119 letters, but they end in column 129: the limit counts columns
    // of the record, before the text is moved left.
    const std::string cases[] = {std::string(200, 'a'), std::string(10, ' ') + std::string(119, 'b')};
    for (const std::string &record : cases) {
        write_file("study.data", "COOR\n\n" + record + "\nnext\n");
        if (io_is_open(20)) io_close(20);
        open_text(20, "study.data", IoStatus::Old);
        cjdd.unit = 20;
        modex.keyword = "ELEM";
        std::string text(128, ' ');
        int32_t length = 0;
        rlig_words("data", text, length);
        // The screen text accumulates over both cases, so only what this call added is examined.
        const std::size_t before = screen().size();
        EXPECT_EQ(testing::exit_status_of([&] { rlig_words("data", text, length); }), 1);
        const std::string shown = screen().substr(before);
        EXPECT_NE(shown.find(" **** Module ELEM: line 3 of file study.data has text past column 128, which would "
                             "not be read ****"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("past column 128 : " + std::string(record.size() - 128, record.back())),
                  std::string::npos)
            << shown;
    }
    // The keyword is shared; left as ELEM, it would put a module name into the message that the
    // next test expects without one.
    modex.keyword = "    ";
}

// The same check for a reader of another record length; before any module
// runs the message names the file and the line only.
TEST_F(LineIo, ReadLineWithinAcceptsTheColumnsReadAndRefusesMore) {
    // Blanks beyond column 80 are accepted and stay in the record, as the second line shows; one
    // letter in column 81 is refused.
    write_file("conf.txt", std::string(80, 'k') + "\n" + std::string(80, 'k') + "   \n" + std::string(81, 'k') + "\n");
    open_text(20, "conf.txt", IoStatus::Old);
    std::string record;
    EXPECT_EQ(read_line_within(20, record, 80), IO_OK);
    EXPECT_EQ(read_line_within(20, record, 80), IO_OK);
    EXPECT_EQ(record, std::string(80, 'k') + "   ");
    EXPECT_EQ(testing::exit_status_of([&] { read_line_within(20, record, 80); }), 1);
    EXPECT_NE(screen().find(" **** line 3 of file conf.txt has text past column 80, which would not be read ****"),
              std::string::npos)
        << screen();
}

// "l e" holds two unit letters without naming one unit, so the source itself becomes the text
// read, padded to the target's width.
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
