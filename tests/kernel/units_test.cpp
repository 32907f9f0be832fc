/*
 * Drives the numbered-unit input and output layer on real files in a sandbox directory and checks
 * both the status codes and the bytes left on disk. Most tests open unit U through the fixture,
 * move its position by reads, writes, backspaces, rewinds or seeks, and compare what comes back.
 * Position is state kept by the unit between calls, so the order of calls inside a test is part of
 * what it checks. Files are compared after the close, when pending output has been written. The
 * record encoder and decoder, the formatted writers that stop the run and the standard units are
 * covered too.
 */
#include "kernel/fortio/units.hpp"

#include "kernel/array.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"

#include "tests/support/sandbox.hpp"

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;

class Units : public testing::Sandbox {
  protected:
    // The number also stands as text in the stop test, in "unit 21 (ro.txt)" and in the call
    // wlig("21", ...), so a change here must be made there as well. U + 1 serves as a unit that
    // stays closed.
    static constexpr int U = 21;

    // The ASSERT returns from this helper only. After a failed open the test body goes on, and its
    // later checks fail too.
    void open(const std::string &name, IoForm form, IoStatus status = IoStatus::Unknown,
              IoAccess access = IoAccess::Sequential, int64_t recl = 0) {
        IoOpenSpec spec;
        spec.name = name;
        spec.form = form;
        spec.status = status;
        spec.access = access;
        spec.recl = recl;
        std::string error;
        ASSERT_EQ(io_open(U, spec, &error), IO_OK) << error;
    }
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
    // After a failed read the test continues with whatever the line then holds.
    std::string read_line() {
        std::string line;
        EXPECT_EQ(io_read_line(U, line), IO_OK);
        return line;
    }
    // Drops the text and gives the status alone, for reads that are expected to meet the end of
    // the file.
    int read_status() {
        std::string line;
        return io_read_line(U, line);
    }
    Bytes read_record() {
        Bytes bytes;
        EXPECT_EQ(io_read_record(U, bytes), IO_OK);
        return bytes;
    }
    static Bytes bytes_of(const std::string &s) { return Bytes(s.begin(), s.end()); }
    std::size_t entries() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir())) ++n;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Unformatted sequential files

TEST_F(Units, UnformattedRecordIsFramedByBigEndianLengths) {
    open("mesh.resu", IoForm::Unformatted, IoStatus::Replace);
    ASSERT_EQ(io_write_record(U, bytes_of("COOR")), IO_OK);
    io_close(U);
    // A record is its length in four bytes, its contents, then the same length again: 4 + 4 + 4 =
    // 12 bytes here.
    EXPECT_EQ(read_bytes("mesh.resu"), (Bytes{0, 0, 0, 4, 'C', 'O', 'O', 'R', 0, 0, 0, 4}));
}

TEST_F(Units, UnformattedRecordsReadBackWholeWithRewindAndBackspace) {
    open("seq.bin", IoForm::Unformatted);
    // The long record passes the size of the write buffer and of the read cache.
    const std::vector<Bytes> records = {bytes_of("first"), Bytes{}, Bytes(1500000, 7), bytes_of("last")};
    for (const auto &r : records) ASSERT_EQ(io_write_record(U, r), IO_OK);

    ASSERT_EQ(io_rewind(U), IO_OK);
    // The empty second record must come back as IO_OK with no bytes, distinct from the end of the
    // file, which has its own status below.
    for (const auto &r : records) EXPECT_EQ(read_record(), r);
    Bytes b;
    EXPECT_EQ(io_read_record(U, b), IO_EOF);

    // Past the end: the first backspace comes back to the end, the next ones
    // step over whole records.
    ASSERT_EQ(io_backspace(U), IO_OK);
    EXPECT_EQ(io_read_record(U, b), IO_EOF);
    // The read just above met the end again, so the first of these three backspaces returns to the
    // end, the second steps over "last" and the third over the long record. The next read
    // therefore gives records[2].
    ASSERT_EQ(io_backspace(U), IO_OK);
    ASSERT_EQ(io_backspace(U), IO_OK);
    ASSERT_EQ(io_backspace(U), IO_OK);
    EXPECT_EQ(read_record(), records[2]);
    EXPECT_EQ(read_record(), records[3]);

    ASSERT_EQ(io_rewind(U), IO_OK);
    ASSERT_EQ(io_backspace(U), IO_OK); // at the start: nothing to step over
    EXPECT_EQ(read_record(), records[0]);
}

TEST_F(Units, UnformattedWriteAfterReadCutsTheFile) {
    open("seq.bin", IoForm::Unformatted);
    for (const char *r : {"AAAA", "BBBB", "CCCC"}) ASSERT_EQ(io_write_record(U, bytes_of(r)), IO_OK);
    ASSERT_EQ(io_rewind(U), IO_OK);
    read_record();
    // The position is after "AAAA", so the new record takes the place of "BBBB" and drops "CCCC"
    // as well. The file shrinks from three records of 12 bytes to 12 + 10 = 22 bytes.
    ASSERT_EQ(io_write_record(U, bytes_of("XY")), IO_OK);
    io_close(U);
    EXPECT_EQ(read_bytes("seq.bin"),
              (Bytes{0, 0, 0, 4, 'A', 'A', 'A', 'A', 0, 0, 0, 4, 0, 0, 0, 2, 'X', 'Y', 0, 0, 0, 2}));
}

TEST_F(Units, BrokenUnformattedRecordsAreReported) {
    struct Case {
        const char *what;
        Bytes file;
    };
    // The first case announces 100 bytes where two follow, and the third has two of the four
    // length bytes. In the last one both lengths agree, so a comparison of the two cannot find it:
    // 0x80000001 read as a signed 32-bit number is negative.
    const std::vector<Case> cases = {
        {"length runs past the end", {0, 0, 0, 100, 'a', 'b'}},
        {"trailing length differs", {0, 0, 0, 1, 'a', 0, 0, 0, 2}},
        {"cut inside the length", {0, 0}},
        {"sign bit set", {0x80, 0, 0, 1, 'a', 0x80, 0, 0, 1}},
    };
    for (const auto &c : cases) {
        // The string is built from iterators because the contents hold zero bytes, at which a C
        // string would end.
        write_file("bad.bin", std::string(c.file.begin(), c.file.end()));
        open("bad.bin", IoForm::Unformatted, IoStatus::Old);
        Bytes b;
        EXPECT_EQ(io_read_record(U, b), IO_BAD_RECORD) << c.what;
        io_close(U);
    }
}

TEST_F(Units, LongestRecordOfASequentialBinaryFile) {
    // For sequential access the record length is an upper limit, not a fixed size. It counts the
    // contents alone: the record of 8 bytes passes although its two length fields bring it to 16
    // bytes in the file.
    open("limited.bin", IoForm::Unformatted, IoStatus::Replace, IoAccess::Sequential, 8);
    EXPECT_EQ(io_write_record(U, Bytes(8, 1)), IO_OK);
    EXPECT_EQ(io_write_record(U, Bytes(9, 1)), IO_ERROR);
}

TEST_F(Units, BigEndianWriterAndReader) {
    BigEndianWriter w;
    w.put_i4(-2);
    w.put_i8(1);
    w.put_r4(1.0f);
    w.put_r8(-2.0);
    // The second argument is the field width. "AB" in 4 is filled with blanks on the right, and
    // "CDEF" in 2 is cut to "CD".
    w.put_text("AB", 4);
    w.put_text("CDEF", 2);
    EXPECT_EQ(w.bytes(), (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 1, 0x3F, 0x80, 0, 0,
                                0xC0, 0, 0, 0, 0, 0, 0, 0, 'A', 'B', ' ', ' ', 'C', 'D'}));

    BigEndianReader r(w.bytes());
    int32_t i4 = 0;
    int64_t i8 = 0;
    float r4 = 0;
    double r8 = 0;
    std::string t;
    // The bytes carry no type marks, so the getters must follow the order of the puts. These five
    // take 4 + 8 + 4 + 8 + 4 = 28 of the 30 bytes and leave "CD".
    ASSERT_TRUE(r.get_i4(i4) && r.get_i8(i8) && r.get_r4(r4) && r.get_r8(r8) && r.get_text(t, 4));
    EXPECT_EQ(i4, -2);
    EXPECT_EQ(i8, 1);
    EXPECT_EQ(r4, 1.0f);
    EXPECT_EQ(r8, -2.0);
    EXPECT_EQ(t, "AB  ");
    EXPECT_EQ(r.remaining(), 2u);
    // Two bytes remain and four are needed: the getter fails and i4 keeps its earlier value, as
    // the next line checks.
    EXPECT_FALSE(r.get_i4(i4));
    EXPECT_EQ(i4, -2);

    // Every byte in its place.
    w.clear();
    w.put_i8(0x0102030405060708);
    w.put_i4(0x090A0B0C);
    EXPECT_EQ(w.bytes(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // Reals one by one or together: the same bytes.
    FArray<double> values{-2.0, 0.1, 1.0e300};
    BigEndianWriter one, all;
    // FArray counts from 1, hence the loop from 1 to 3.
    for (int64_t i = 1; i <= 3; ++i) one.put_r8(values(i));
    all.put_r8s(values, 3);
    EXPECT_EQ(all.bytes(), one.bytes());
}

// A reader of a record read from a unit that refuses non-finite reals (a
// user's file) refuses an infinity or a NaN where it decodes it: the
// handler hears of the unit, the getter fails and leaves the value as it
// was.  A finite value, a unit without the check and a reader that names no
// unit read every value.
int g_refused_unit = 0;
// The handler returns to its caller, so the test can go on and look at what the getter did. It
// reports through a global because it is a plain function with no fixture at hand; 0 stands for
// "not called", which is distinct from U.
void note_refused_unit(int unit) { g_refused_unit = unit; }

TEST_F(Units, ReaderOfAUserFileRefusesNonFiniteReals) {
    open("state.bin", IoForm::Unformatted, IoStatus::Replace);
    // The record is 32 bytes: three reals of 8 bytes, then two of 4. Finite values stand first and
    // last, so the test also shows that decoding still works after the refusals.
    const Bytes bytes = [] {
        BigEndianWriter w;
        w.put_r8(1.0e308);
        w.put_r8(std::numeric_limits<double>::quiet_NaN());
        w.put_r8(-std::numeric_limits<double>::infinity());
        w.put_r4(std::numeric_limits<float>::infinity());
        w.put_r4(2.5f);
        return w.bytes();
    }();
    set_non_finite_real_handler(&note_refused_unit);
    // The order false, true matters: the check is switched on for the open unit in the second pass
    // and nothing here switches it off again.
    for (const bool checked : {false, true}) {
        if (checked) io_refuse_non_finite_reals(U);
        g_refused_unit = 0;
        BigEndianReader r(bytes, U);
        double a = 0.0, b = 7.0, c = 7.0;
        float d = 7.0f, e = 0.0f;
        EXPECT_TRUE(r.get_r8(a));
        EXPECT_EQ(a, 1.0e308);
        EXPECT_EQ(r.get_r8(b), !checked);
        EXPECT_EQ(g_refused_unit, checked ? U : 0);
        if (checked) {
            EXPECT_EQ(b, 7.0);
            EXPECT_EQ(r.remaining(), bytes.size() - 8); // the value is still there
            // A refused real is not consumed, so a second get_r8 would meet the same NaN. Reading
            // its 8 bytes as an integer, which has no such check, moves the reader to the next
            // value.
            int64_t skip = 0;
            ASSERT_TRUE(r.get_i8(skip));
        }
        EXPECT_EQ(r.get_r8(c), !checked);
        if (checked) {
            EXPECT_EQ(c, 7.0);
            int64_t skip = 0;
            ASSERT_TRUE(r.get_i8(skip));
        }
        EXPECT_EQ(r.get_r4(d), !checked);
        if (checked) {
            EXPECT_EQ(d, 7.0f);
            // The refused infinity here is a 4-byte real, so a 4-byte integer steps over it.
            int32_t skip = 0;
            ASSERT_TRUE(r.get_i4(skip));
        }
        EXPECT_TRUE(r.get_r4(e));
        EXPECT_EQ(e, 2.5f);
        double unnamed = 0.0;
        // This reader names no unit, so its second read accepts the NaN even in the pass where U
        // has the check on.
        BigEndianReader any(bytes);
        any.get_r8(unnamed);
        EXPECT_TRUE(any.get_r8(unnamed));
    }
    install_fortio_stop();
}

// ---------------------------------------------------------------------------
// Direct access

TEST_F(Units, DirectAccessRecordsAreFixedLengthAndPadded) {
    open("work.bin", IoForm::Unformatted, IoStatus::Unknown, IoAccess::Direct, 8);
    EXPECT_EQ(io_record_length(U), 8);
    const Bytes full = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes shortrec = {9, 9, 9};
    // Record 2 is written before record 1 exists. It starts at byte (2 - 1) * 8 = 8, and the five
    // bytes after its three nines must be zeros.
    ASSERT_EQ(io_write_direct(U, 2, shortrec.data(), shortrec.size()), IO_OK);
    ASSERT_EQ(io_write_direct(U, 1, full.data(), full.size()), IO_OK);

    Bytes got(8, 0xEE);
    ASSERT_EQ(io_read_direct(U, 1, got.data(), 8), IO_OK);
    EXPECT_EQ(got, full);
    ASSERT_EQ(io_read_direct(U, 2, got.data(), 3), IO_OK); // the start of a record
    // Only three bytes were asked for. The remaining five are left over in the buffer from the
    // read of record 1.
    EXPECT_EQ(got, (Bytes{9, 9, 9, 4, 5, 6, 7, 8}));
    // The refusals differ. Record 3 would start at byte 16, the end of the file, so it gives
    // IO_EOF. Number 0 is a bad record because counting starts at 1. Nine bytes do not fit a
    // record of 8 and give IO_ERROR. With INT64_MAX the byte offset would overflow, and that is
    // reported as a bad record.
    EXPECT_EQ(io_read_direct(U, 3, got.data(), 8), IO_EOF);
    EXPECT_EQ(io_read_direct(U, 0, got.data(), 8), IO_BAD_RECORD);
    EXPECT_EQ(io_write_direct(U, 1, got.data(), 9), IO_ERROR);
    EXPECT_EQ(io_write_direct(U, INT64_MAX, got.data(), 8), IO_BAD_RECORD);
    io_close(U);
    EXPECT_EQ(read_bytes("work.bin"), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 0, 0, 0, 0, 0}));
}

TEST_F(Units, DirectAccessNeedsARecordLength) {
    IoOpenSpec spec;
    spec.name = "work.bin";
    spec.access = IoAccess::Direct;
    spec.form = IoForm::Unformatted;
    // No record length is set in the spec. The refused open must also leave the unit closed.
    EXPECT_GT(io_open(U, spec), 0);
    EXPECT_FALSE(io_is_open(U));
}

// ---------------------------------------------------------------------------
// Formatted sequential files

TEST_F(Units, FormattedBackspaceAndRewind) {
    write_file("data", "one\ntwo\nthree\n");
    open("data", IoForm::Formatted, IoStatus::Old);
    EXPECT_EQ(read_line(), "one");
    EXPECT_EQ(read_line(), "two");
    ASSERT_EQ(io_backspace(U), IO_OK);
    EXPECT_EQ(read_line(), "two");
    EXPECT_EQ(read_line(), "three");
    EXPECT_EQ(read_status(), IO_EOF);
    EXPECT_EQ(read_status(), IO_EOF);

    // A backspace after the end of the file gives the end again, so that a
    // reader that put back "the next line" leaves the end for its caller.
    ASSERT_EQ(io_backspace(U), IO_OK);
    EXPECT_EQ(read_status(), IO_EOF);
    // The read above met the end once more, so the first backspace undoes that and only the second
    // steps over "three".
    ASSERT_EQ(io_backspace(U), IO_OK);
    ASSERT_EQ(io_backspace(U), IO_OK);
    EXPECT_EQ(read_line(), "three");

    ASSERT_EQ(io_rewind(U), IO_OK);
    EXPECT_EQ(read_line(), "one");
    ASSERT_EQ(io_backspace(U), IO_OK);
    ASSERT_EQ(io_backspace(U), IO_OK); // at the start: stays there
    EXPECT_EQ(read_line(), "one");
    io_close(U);
    EXPECT_EQ(read_file("data"), "one\ntwo\nthree\n");
}

TEST_F(Units, ReaderComesBackToAPlaceItTook) {
    write_file("data", "one\n\ntwo\nthree\n");
    open("data", IoForm::Formatted, IoStatus::Old);
    EXPECT_EQ(read_line(), "one");
    int64_t place = -1;
    ASSERT_EQ(io_tell(U, place), IO_OK);
    // A place is a byte offset from the start of the file: "one" and its LF take 4 bytes, and the
    // empty line starts there.
    EXPECT_EQ(place, 4);
    // Read to the end and past it, then come back.
    while (read_status() == IO_OK) {
    }
    ASSERT_EQ(io_seek(U, place), IO_OK);
    EXPECT_EQ(read_line(), "");
    EXPECT_EQ(read_line(), "two");

    // The place after the end of the file is the end.
    while (read_status() == IO_OK) {
    }
    int64_t end = -1;
    ASSERT_EQ(io_tell(U, end), IO_OK);
    // The whole file is 4 + 1 + 4 + 6 = 15 bytes. The failed read at the end adds nothing to the
    // place.
    EXPECT_EQ(end, 15);
    ASSERT_EQ(io_seek(U, place), IO_OK);
    ASSERT_EQ(io_seek(U, end), IO_OK);
    EXPECT_EQ(read_status(), IO_EOF);

    // A place beyond the end is refused and the unit stays where it was.
    ASSERT_EQ(io_seek(U, place), IO_OK);
    EXPECT_EQ(io_seek(U, end + 1), IO_ERROR);
    EXPECT_EQ(io_seek(U, -1), IO_ERROR);
    EXPECT_EQ(read_line(), "");
    io_close(U);
    // A closed unit and an unsuitable one are told apart: unit 6 is connected but cannot be moved,
    // so it gives IO_ERROR.
    EXPECT_EQ(io_tell(U, place), IO_NOT_OPEN);
    EXPECT_EQ(io_seek(6, 0), IO_ERROR);
}

TEST_F(Units, PlaceOfAnUnformattedRecordAndOfAWrite) {
    open("seq.bin", IoForm::Unformatted);
    ASSERT_EQ(io_write_record(U, bytes_of("first")), IO_OK);
    int64_t place = -1;
    // A place taken while writing counts the record written.
    ASSERT_EQ(io_tell(U, place), IO_OK);
    // Five bytes of text between two lengths of four make 13, the offset where the next record
    // will start.
    EXPECT_EQ(place, 13);
    ASSERT_EQ(io_write_record(U, bytes_of("second")), IO_OK);
    // The seek goes straight from writing to reading, with no rewind or close between, and the
    // record written just before must already be found.
    ASSERT_EQ(io_seek(U, place), IO_OK);
    EXPECT_EQ(read_record(), bytes_of("second"));
}

TEST_F(Units, FormattedRecordEnds) {
    struct Case {
        const char *what;
        std::string file;
        std::vector<std::string> lines;
    };
    // An empty file holds no record, while a lone LF makes one empty record. A last line counts
    // without its LF. A CR is dropped only where it stands right before the LF.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"one empty line", "\n", {""}},
        {"last line without its LF", "ab\ncd", {"ab", "cd"}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR inside a line", "a\rb\n", {"a\rb"}},
        {"line longer than a read chunk", std::string(200000, 'x') + "\nz\n", {std::string(200000, 'x'), "z"}},
    };
    for (const auto &c : cases) {
        write_file("data", c.file);
        open("data", IoForm::Formatted, IoStatus::Old);
        std::vector<std::string> got;
        std::string line;
        while (io_read_line(U, line) == IO_OK) got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.what;
        // Step back over the last record and read it again.
        if (!c.lines.empty()) {
            // The loop ended on a read at the end of the file, so the first backspace undoes that
            // read and the second steps over the last record. For "ab\ncd" it must find the start
            // of "cd" although no LF closes that line.
            ASSERT_EQ(io_backspace(U), IO_OK);
            ASSERT_EQ(io_backspace(U), IO_OK);
            EXPECT_EQ(read_line(), c.lines.back()) << c.what;
        }
        io_close(U);
    }
}

TEST_F(Units, WriteInTheMiddleMakesTheLastRecord) {
    struct Case {
        const char *what;
        int reads;      // records read before the write
        int backspaces; // then stepped back over
        const char *result;
    };
    // A write drops whatever follows the current position. Two reads and one backspace leave the
    // unit after "one", so "two" and "three" go. Four reads meet the end; the one backspace then
    // only returns to the end, and nothing is lost.
    const std::vector<Case> cases = {
        {"write at the start", 0, 0, "NEW\n"},
        {"write after a read", 1, 0, "one\nNEW\n"},
        {"write after a backspace", 2, 1, "one\nNEW\n"},
        {"write at the end", 3, 0, "one\ntwo\nthree\nNEW\n"},
        {"write after the end of file and a backspace", 4, 1, "one\ntwo\nthree\nNEW\n"},
    };
    for (const auto &c : cases) {
        write_file("f.txt", "one\ntwo\nthree\n");
        open("f.txt", IoForm::Formatted);
        std::string line;
        // The status is left unchecked because the fourth read of the fifth case is meant to meet
        // the end.
        for (int i = 0; i < c.reads; ++i) io_read_line(U, line);
        for (int i = 0; i < c.backspaces; ++i) ASSERT_EQ(io_backspace(U), IO_OK);
        ASSERT_EQ(io_write_line(U, "NEW"), IO_OK);
        EXPECT_EQ(read_status(), IO_EOF) << c.what; // the file ends after the record written
        io_close(U);
        EXPECT_EQ(read_file("f.txt"), c.result) << c.what;
    }
}

TEST_F(Units, UnknownStatusKeepsContentsUntilAWrite) {
    write_file("old.list", "old contents\n");
    open("old.list", IoForm::Formatted);
    io_close(U);
    EXPECT_EQ(read_file("old.list"), "old contents\n");

    // The unit starts at the beginning of the file, so its first write replaces all the old
    // contents and does not add to them.
    open("old.list", IoForm::Formatted);
    ASSERT_EQ(io_write_line(U, "new"), IO_OK);
    io_close(U);
    EXPECT_EQ(read_file("old.list"), "new\n");
}

TEST_F(Units, WrittenLinesReadBackAfterRewind) {
    // Enough lines to pass through several buffer flushes.
    open("big.list", IoForm::Formatted, IoStatus::Replace);
    const int n = 200000;
    for (int i = 1; i <= n; ++i) ASSERT_EQ(io_write_line(U, "line " + std::to_string(i)), IO_OK);
    ASSERT_EQ(io_rewind(U), IO_OK);
    int count = 0;
    std::string line;
    // Once a line is out of order, the && in the loop no longer evaluates ++count. After a failure
    // count is then the number of the first wrong line, not the number of lines.
    bool in_order = true;
    while (io_read_line(U, line) == IO_OK) in_order = in_order && line == "line " + std::to_string(++count);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(count, n);
    ASSERT_EQ(io_backspace(U), IO_OK);
    ASSERT_EQ(io_backspace(U), IO_OK);
    EXPECT_EQ(read_line(), "line " + std::to_string(n));
}

TEST_F(Units, NonAdvancingWritesContinueTheRecord) {
    open("p.txt", IoForm::Formatted, IoStatus::Replace);
    ASSERT_EQ(io_write_line(U, "ab", false), IO_OK);
    ASSERT_EQ(io_write_line(U, "cd"), IO_OK);
    // The advancing write before this one closed the record "abcd", so "xy" begins a new one,
    // which only the close ends.
    ASSERT_EQ(io_write_line(U, "xy", false), IO_OK);
    io_close(U); // ends the open record
    EXPECT_EQ(read_file("p.txt"), "abcd\nxy\n");
}

TEST_F(Units, AppendAccessStartsAtTheEnd) {
    write_file("a.txt", "a\n");
    // The same open with sequential access would start at the beginning, and the write would then
    // drop "a".
    open("a.txt", IoForm::Formatted, IoStatus::Unknown, IoAccess::Append);
    ASSERT_EQ(io_write_line(U, "b"), IO_OK);
    io_close(U);
    EXPECT_EQ(read_file("a.txt"), "a\nb\n");
}

TEST_F(Units, CreatedByRun) {
    struct Case {
        const char *what;
        bool exists_before;
        IoStatus status;
        IoAccess access;
        int reads; // -1: no write
        bool expected;
    };
    // Contents count as the run's own when it creates or replaces the file or cuts away old lines.
    // With one read the write leaves "one" and "x" and drops "two", hence true. Appending keeps
    // both old lines, hence false.
    const std::vector<Case> cases = {
        {"missing file created", false, IoStatus::Unknown, IoAccess::Sequential, -1, true},
        {"existing file only read", true, IoStatus::Unknown, IoAccess::Sequential, -1, false},
        {"existing file, Old", true, IoStatus::Old, IoAccess::Sequential, -1, false},
        {"existing file replaced", true, IoStatus::Replace, IoAccess::Sequential, -1, true},
        {"existing file rewritten from its start", true, IoStatus::Unknown, IoAccess::Sequential, 0, true},
        {"existing file cut after its first line", true, IoStatus::Unknown, IoAccess::Sequential, 1, true},
        {"existing file extended at its end", true, IoStatus::Unknown, IoAccess::Append, 0, false},
        {"scratch file", false, IoStatus::Scratch, IoAccess::Sequential, -1, true},
    };
    for (const auto &c : cases) {
        // The same name serves every case, so the file of the case before must go or "missing"
        // would not hold. Removing a file that does not exist is no error.
        std::filesystem::remove(dir() / "f.txt");
        if (c.exists_before) write_file("f.txt", "one\ntwo\n");
        open("f.txt", IoForm::Formatted, c.status, c.access);
        std::string line;
        for (int i = 0; i < c.reads; ++i) io_read_line(U, line);
        if (c.reads >= 0) {
            ASSERT_EQ(io_write_line(U, "x"), IO_OK);
        }
        EXPECT_EQ(io_created_by_run(U), c.expected) << c.what;
        io_close(U);
    }
}

// ---------------------------------------------------------------------------
// Opening, closing, scratch files

TEST_F(Units, OpenRefusals) {
    open("f.txt", IoForm::Formatted);
    IoOpenSpec spec;
    spec.name = "g.txt";
    std::string error;
    EXPECT_EQ(io_open(U, spec, &error), IO_ERROR) << "unit already open";
    EXPECT_FALSE(error.empty());
    // The refused second open must leave the first connection as it was.
    EXPECT_EQ(io_file_name(U), "f.txt");
    for (int standard : {0, 5, 6}) EXPECT_EQ(io_open(standard, spec), IO_ERROR) << standard;

    // Gives the loop a name that exists but is a directory, not a file.
    std::filesystem::create_directory(dir() / "sub");
    struct Case {
        const char *name;
        IoStatus status;
    };
    for (const Case &c : {Case{"missing.txt", IoStatus::Old}, Case{"nodir/f.txt", IoStatus::Unknown},
                          Case{"sub", IoStatus::Unknown}, Case{"", IoStatus::Unknown}}) {
        spec.name = c.name;
        spec.status = c.status;
        // Without this the message of the case before would satisfy the check that follows.
        error.clear();
        EXPECT_EQ(io_open(U + 1, spec, &error), IO_ERROR) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(io_is_open(U + 1)) << c.name;
    }
    EXPECT_FALSE(exists("missing.txt"));
}

// Also as root, whom the system would let write: the unit layer keeps to the
// permissions the file's owner set.
TEST_F(Units, ReadOnlyFileIsReadButNotWritten) {
    write_file("ro.txt", "one\n");
    // Replaces all the permission bits, leaving read access for the owner alone. The open still
    // succeeds; the refusal comes at the write.
    std::filesystem::permissions(dir() / "ro.txt", std::filesystem::perms::owner_read);
    open("ro.txt", IoForm::Formatted);
    EXPECT_EQ(read_line(), "one");
    EXPECT_EQ(io_write_line(U, "two"), IO_ERROR);
    io_close(U);
    EXPECT_EQ(read_file("ro.txt"), "one\n");
}

// The writers above the unit layer turn a record that cannot be written into
// a stop of the run with its message, never a silently shorter file.
TEST_F(Units, FormattedWriteThatFailsStopsTheRun) {
    write_file("ro.txt", "one\n");
    std::filesystem::permissions(dir() / "ro.txt", std::filesystem::perms::owner_read);
    open("ro.txt", IoForm::Formatted);
    // The formatted, the list-directed and the line writer each go through exit_status_of, which
    // hands the stop back as a status, so one test can try them in turn.
    EXPECT_EQ(testing::exit_status_of([] { fwrite(U, "(A)", "two"); }), 1);
    EXPECT_NE(screen().find("STOP : cannot write on unit 21 (ro.txt)"), std::string::npos) << screen();
    EXPECT_EQ(testing::exit_status_of([] { lwrite(U, 2); }), 1);
    EXPECT_EQ(testing::exit_status_of([] { wlig("21", "three"); }), 1);
    // Malformed formats end the same way once the program has installed it.
    EXPECT_EQ(testing::exit_status_of([] { fwrite(6, "(I5", 1); }), 1);
    EXPECT_EQ(read_file("ro.txt"), "one\n");
}

TEST_F(Units, CloseWithDeletion) {
    open("gone.txt", IoForm::Formatted);
    io_write_line(U, "x");
    io_close(U, true);
    EXPECT_FALSE(exists("gone.txt"));
    EXPECT_FALSE(io_is_open(U));
    io_close(U); // not open: nothing happens
}

TEST_F(Units, ScratchFileLeavesNothingBehind) {
    // A scratch file needs no name. Its directory entry is gone while the unit is still open, yet
    // the data stays readable through the open file until the close.
    open("", IoForm::Unformatted, IoStatus::Scratch);
    EXPECT_EQ(entries(), 0u); // unlinked at once
    EXPECT_EQ(io_file_name(U), "");
    ASSERT_EQ(io_write_record(U, bytes_of("abc")), IO_OK);
    ASSERT_EQ(io_rewind(U), IO_OK);
    EXPECT_EQ(read_record(), bytes_of("abc"));
    io_close(U);
    EXPECT_EQ(entries(), 0u);
}

TEST_F(Units, WrongKindOfTransferIsAnError) {
    open("f.txt", IoForm::Formatted);
    Bytes b;
    // The record is empty, so its size cannot be the reason for the refusal: it is the formatted
    // connection that does not match.
    EXPECT_EQ(io_write_record(U, b), IO_ERROR);
    EXPECT_EQ(io_read_record(U, b), IO_ERROR);
    EXPECT_EQ(io_write_direct(U, 1, b.data(), 0), IO_ERROR);
    std::string line;
    EXPECT_EQ(io_read_line(U + 1, line), IO_NOT_OPEN);
    EXPECT_EQ(io_write_line(U + 1, "x"), IO_NOT_OPEN);
    EXPECT_EQ(io_rewind(U + 1), IO_NOT_OPEN);
}

// ---------------------------------------------------------------------------
// Standard units

TEST_F(Units, StandardStreams) {
    EXPECT_TRUE(io_is_open(0) && io_is_open(5) && io_is_open(6));
    ASSERT_EQ(io_write_line(6, "Name ? ", false), IO_OK);
    ASSERT_EQ(io_write_line(6, "etude"), IO_OK);
    ASSERT_EQ(io_write_line(0, "warning"), IO_OK);
    EXPECT_EQ(screen(), "Name ? etude\n");
    EXPECT_EQ(errors(), "warning\n");

    // These are three records: the first ends in CR LF, the second is empty and the last has no LF
    // at all.
    type("calc\r\n\nlast");
    std::string line;
    ASSERT_EQ(io_read_line(5, line), IO_OK);
    EXPECT_EQ(line, "calc");
    ASSERT_EQ(io_read_line(5, line), IO_OK);
    EXPECT_EQ(line, "");
    ASSERT_EQ(io_read_line(5, line), IO_OK);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(io_read_line(5, line), IO_EOF);
    EXPECT_EQ(io_read_line(5, line), IO_EOF);

    // Units 5 and 6 each work in one direction. The wrong one gives IO_ERROR and not IO_NOT_OPEN,
    // since the units are connected.
    EXPECT_EQ(io_write_line(5, "x"), IO_ERROR);
    EXPECT_EQ(io_read_line(6, line), IO_ERROR);
    io_close(6); // the screen stays connected
    EXPECT_EQ(io_write_line(6, "more"), IO_OK);
    EXPECT_EQ(screen(), "Name ? etude\nmore\n");
}

} // namespace
} // namespace voran
