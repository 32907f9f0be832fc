/*
 * Runs the management modules on small data texts and checks what they leave behind: records in
 * the results file, lines in the listing, switches in the shared records, and the position of the
 * data reader. The fixture opens the results file on unit 24 before each test. Many tests end
 * their data with a line such as NEXT and read it back, which shows that the module consumed
 * exactly its own lines. Bad input is expected to stop the run with status 1 and a message.
 */
#include "kernel/drivers.hpp"
#include "output/function_curves.hpp"
#include "records/model.hpp"
#include "records/output.hpp"
#include "tests/model/model_fixture.hpp"

#include <cstring>
#include <limits>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

class Management : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        // The base set-up runs first, as the lines below already write to shared records and open
        // a file.
        ModelSandbox::SetUp();
        IoOpenSpec resu;
        resu.name = "study.resu";
        resu.form = IoForm::Unformatted;
        resu.status = IoStatus::Replace;
        ASSERT_EQ(io_open(24, resu), IO_OK);
        fresu.unit = 24;
        // This name comes back in the title record, which begins with FONCmodel.
        etumo.set_model("model");
    }
    std::vector<unsigned char> results() {
        // The bytes are read back through the file name, not the unit, so records still held in
        // the unit's buffer have to be written out first.
        io_flush(24);
        return read_bytes("study.resu");
    }
    bool listed(const std::string &text) { return listing().find(text) != std::string::npos; }
};

// Byte count of each framed record of a sequential file.
std::vector<uint32_t> record_sizes(const std::vector<unsigned char> &b) {
    // A record is a 4-byte big-endian length, the payload, and a second 4-byte length, hence the
    // step of 8 + n: a first record of 84 bytes puts the next one at offset 92.
    std::vector<uint32_t> sizes;
    std::size_t p = 0;
    while (p + 4 <= b.size()) {
        const uint32_t n = (uint32_t{b[p]} << 24) | (uint32_t{b[p + 1]} << 16) | (uint32_t{b[p + 2]} << 8) | b[p + 3];
        sizes.push_back(n);
        p += 8 + n;
    }
    return sizes;
}

TEST_F(Management, FunctionCurveRecords) {
    data("0\nDUVU TEMPS_LONG_LABEL DEPL\n3\n0 1\n2\n0 10 20\nNEXT\n");
    blfonc();
    EXPECT_EQ(next_data_line(), "NEXT");
    const auto b = results();
    // After the title come the names (4 + 10 + 10 = 24 bytes), the point count (4), then abscissas
    // and ordinates, 3 points of 4 bytes each. The names' payload starts at 92 + 4 = 96, and the
    // long label is cut to ten characters.
    EXPECT_EQ(record_sizes(b), (std::vector<uint32_t>{84, 24, 4, 12, 12}));
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 13), "FONCmodel");
    EXPECT_EQ(std::string(b.begin() + 96, b.begin() + 120), "DUVUTEMPS_LONGDEPL      ");
    // 0.1 is stored as the nearest 4-byte real.
    data("0\nM A O\n1\n0.1\n0.1\n");
    blfonc();
    const auto c = results();
    float v = 0.0f;
    // The last record holds one 4-byte value followed by its closing length, so the value occupies
    // the bytes from size - 8 to size - 5.
    uint32_t bits = (uint32_t{c[c.size() - 8]} << 24) | (uint32_t{c[c.size() - 7]} << 16) |
                    (uint32_t{c[c.size() - 6]} << 8) | c[c.size() - 5];
    std::memcpy(&v, &bits, 4);
    EXPECT_EQ(v, 0.1f);
    EXPECT_TRUE(listed(" TRACE DE FONCTION\n " + std::string(17, '=') + "\n"));
}

TEST_F(Management, EmptyOrNegativeCurvesWriteNothing) {
    data("0\nM A O\n0\nNEXT\n");
    blfonc();
    EXPECT_EQ(next_data_line(), "NEXT");
    // A negative count skips as many lines as its absolute value, here two, so the reader still
    // ends up at NEXT.
    data("0\nM A O\n-2\nskipped\nskipped\nNEXT\n");
    blfonc();
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_TRUE(results().empty());
}

TEST_F(Management, LetterForTheCurveLength) {
    data("0\nM A O\nx\n");
    EXPECT_EQ(exit_status_of([] { blfonc(); }), 1);
    EXPECT_NE(screen().find("UNRECOGNIZED PARAMETER(S): N: NB DE POINTS DE LA COURBE"), std::string::npos);
    EXPECT_NE(screen().find("      >>>>x"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), " 1000\n");
}

// A curve read from a file connected to unit M1 is a user's file: a value
// that is an infinity or a NaN is refused naming the module and the file,
// as in the data file, before anything is stored.
TEST_F(Management, CurveFileWithANonFiniteValueIsRefused) {
    IoOpenSpec curve;
    curve.name = "curve.bin";
    curve.form = IoForm::Unformatted;
    curve.status = IoStatus::Replace;
    ASSERT_EQ(io_open(30, curve), IO_OK);
    BigEndianWriter w;
    // Clearing the writer after each write keeps the values of one record out of the next.
    const auto record = [&] {
        ASSERT_EQ(io_write_record(30, w.bytes()), IO_OK);
        w.clear();
    };
    w.put_text("DUVU", 4);
    w.put_text("TEMPS", 10);
    w.put_text("DEPL", 10);
    record();
    w.put_i4(2);
    record();
    w.put_r8(0.0);
    w.put_r8(1.0);
    record();
    // The NaN is the very last value of the file, so the empty results file at the end shows that
    // the whole curve is checked before the title record is written.
    w.put_r8(5.0);
    w.put_r8(std::numeric_limits<double>::quiet_NaN());
    record();
    // Without the rewind, the module would start reading after the last record just written.
    io_rewind(30);
    modex.keyword = "FONC";
    data("30\n");
    EXPECT_EQ(exit_status_of([] { blfonc(); }), 1);
    EXPECT_EQ(status_file(), " 1000\n");
    EXPECT_NE(screen().find(" **** Module FONC: file curve.bin holds a real that is not a finite number "
                            "(an infinity or a NaN) ****"),
              std::string::npos)
        << screen();
    EXPECT_TRUE(results().empty());
}

TEST_F(Management, CommentsUpToABlankLine) {
    data("  first line\nsecond\nthird\n\nNEXT\n");
    // Each line is listed behind one added blank, so the two leading blanks of the first become
    // three. The blank line that ends the text is consumed too.
    blcomt();
    EXPECT_TRUE(listed("PRINTING COMMENTS"));
    EXPECT_TRUE(listed("\n   first line\n second\n third\n")) << listing();
    EXPECT_EQ(next_data_line(), "NEXT");
}

// A comment is only copied to the listing: a line longer than a record is
// copied whole, neither cut nor refused.
TEST_F(Management, LongCommentLinesAreCopiedWhole) {
    // 10 + 130 + 8 = 148 characters.
    const std::string comment = "a comment " + std::string(130, '-') + " its end";
    data(comment + "\n\nNEXT\n");
    blcomt();
    EXPECT_TRUE(listed("\n " + comment + "\n")) << listing();
    EXPECT_EQ(next_data_line(), "NEXT");
    data("EXEC\nILIG\n" + comment + "\n");
    blilig();
    EXPECT_TRUE(listed("\n          " + comment + "\n")) << listing();
}

TEST_F(Management, DebugSwitches) {
    alloc.matrix_limit = 1000;
    alloc.lva = 5000;
    data("3 1\nNEXT\n");
    blddbg();
    EXPECT_EQ(esdbg.mdbg, 3);
    EXPECT_EQ(esdbg.idbg, 1);
    EXPECT_EQ(next_data_line(), "NEXT");
    // With a second value of 2, a memory limit follows. 2000 is above the current 1000, so
    // matrix_limit stays and lva comes down from 5000 to 1000; the 400 further on does lower the
    // limit.
    data("3 2\n2000\n");
    blddbg();
    EXPECT_EQ(alloc.matrix_limit, 1000);
    EXPECT_EQ(alloc.lva, 1000);
    data("3 2\n400\n");
    blddbg();
    // Switching debugging off clears both switches but leaves the lowered limit at 400.
    blfdbg();
    EXPECT_EQ(esdbg.mdbg, 0);
    EXPECT_EQ(esdbg.idbg, 0);
    EXPECT_EQ(alloc.matrix_limit, 400);
}

TEST_F(Management, ResultsFileSwitches) {
    // 3 is kept as given, while 7 and -1 both end up as 0.
    for (const auto &[text, iverfc] : {std::pair{"1 3\n", 3}, std::pair{"1 7\n", 0}, std::pair{"0 -1\n", 0}}) {
        data(text);
        blgefi();
        EXPECT_EQ(fadres.iverfc, iverfc) << text;
    }
    data("1\n");
    EXPECT_EQ(exit_status_of([] { blgefi(); }), 1);
    EXPECT_NE(screen().find("END OF FILE WAS REACHED PREMATURELY IPRESU,IVERFC"), std::string::npos) << screen();
}

TEST_F(Management, DataListingResumesAfterTheIligLine) {
    typex.value = 1;
    data("EXEC\nILIG\nCOMT\nhello\n");
    // These two reads take EXEC and ILIG. blilig then lists the file from its first line and puts
    // the reader back just after ILIG.
    next_data_line();
    next_data_line();
    blilig();
    EXPECT_TRUE(listed("          EXEC\n          ILIG\n          COMT\n          hello\n")) << listing();
    EXPECT_EQ(next_data_line(), "COMT");
    // Placed lower in the file, ILIG is not met again.
    data("TEST\nCOMT\nx\n\nILIG\nSTOP\n");
    // Five reads pass TEST, COMT, x, the blank line and ILIG, so the blank line counts as one.
    for (int i = 0; i < 5; ++i) next_data_line();
    blilig();
    EXPECT_EQ(next_data_line(), "STOP");
}

TEST_F(Management, OptionLine) {
    tvplas.nvar = 4;
    data("NVL\n9\nNEXT\n");
    blopti();
    EXPECT_EQ(tvplas.nvar, 9);
    EXPECT_TRUE(listed("VARIABLE NVARL MISE A"));
    EXPECT_NE(screen().find("VARIABLE NVARL MISE A"), std::string::npos);
    EXPECT_EQ(next_data_line(), "NEXT");
    data("COOR\n1 0\n");
    blopti(); // the next keyword is taken as an option and ignored
    EXPECT_EQ(next_data_line(), "1 0");
    data("NVL\nx\n");
    EXPECT_EQ(exit_status_of([] { blopti(); }), 1);
    EXPECT_NE(screen().find("PARAMETERS OF OPTION: NVL"), std::string::npos);
}

} // namespace
} // namespace voran
