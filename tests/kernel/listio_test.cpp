#include "kernel/fortio/listio.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "tests/support/sandbox.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

std::vector<std::string> oracle_lines(const char *name) {
    std::ifstream in(std::string(VORAN_TEST_DATA) + "/kernel/fortran/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string hex(float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(std::bit_cast<uint32_t>(v)));
    return buf;
}

std::string hex(double v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return buf;
}

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

class ListIo : public testing::Sandbox {
  protected:
    void open_file(int unit, const std::string &name, IoStatus status) {
        IoOpenSpec spec;
        spec.name = name;
        spec.status = status;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }
    // A data file on unit 20 holding `contents`.
    void data(const std::string &contents) {
        write_file("data.txt", contents);
        open_file(20, "data.txt", IoStatus::Old);
    }
};

// ---------------------------------------------------------------------------
// Output

// Items of one write, as list_output.f90 describes them: i4:v, i8:v, r4:bits,
// r8:bits, l:T|F, t:text ('~' for a blank).
FItems parse_items(const std::string &descriptor) {
    FItems items;
    std::istringstream words(descriptor);
    for (std::string word; words >> word;) {
        const std::size_t colon = word.find(':');
        const std::string kind = word.substr(0, colon);
        std::string value = word.substr(colon + 1);
        if (kind == "i4")
            items.emplace_back(static_cast<int32_t>(std::stol(value)));
        else if (kind == "i8")
            items.emplace_back(static_cast<int64_t>(std::stoll(value)));
        else if (kind == "r4")
            items.emplace_back(std::bit_cast<float>(static_cast<uint32_t>(std::stoul(value, nullptr, 16))));
        else if (kind == "r8")
            items.emplace_back(std::bit_cast<double>(static_cast<uint64_t>(std::stoull(value, nullptr, 16))));
        else if (kind == "l")
            items.emplace_back(value == "T");
        else {
            for (char &c : value)
                if (c == '~') c = ' ';
            items.emplace_back(value);
        }
    }
    return items;
}

// Every write of the oracle (integers, texts, logicals, reals on both sides of
// the F/E switch, specials, random bit patterns and decimals, long records)
// gives the same single record.
TEST(ListOutput, MatchesTheFortranOracle) {
    const std::vector<std::string> lines = oracle_lines("list_output.expected");
    ASSERT_GT(lines.size(), 300u);
    for (std::size_t n = 0; n + 1 < lines.size(); n += 2) {
        ASSERT_EQ(lines[n].substr(0, 1), "#") << "line " << n + 1;
        EXPECT_EQ(list_records(parse_items(lines[n].substr(1))), std::vector<std::string>{lines[n + 1]})
            << "line " << n + 2 << ": " << lines[n];
    }
}

TEST_F(ListIo, LwriteWritesOneRecordPerCall) {
    open_file(21, "out.txt", IoStatus::Replace);
    EXPECT_EQ(lwrite(21, "  LVA = ", int32_t{5}, " LWA = ", int64_t{7}), IO_OK);
    EXPECT_EQ(lwrite(21), IO_OK);
    EXPECT_EQ(lwrite(21, 0.5), IO_OK);
    io_close(21);
    EXPECT_EQ(read_file("out.txt"), "   LVA = " + std::string(11, ' ') + "5  LWA = " + std::string(20, ' ') +
                                        "7\n\n  0.50000000000000000     \n");

    EXPECT_EQ(lwrite(6, "SPENTA: pivot nul"), IO_OK);
    EXPECT_EQ(screen(), " SPENTA: pivot nul\n");
    EXPECT_GT(lwrite(33, 1), 0);
}

// ---------------------------------------------------------------------------
// Input

// Runs one case of list_input.cases and describes the result as
// list_input.f90 does.
std::string run_oracle_case(const std::string &targets) {
    int32_t i[3] = {777, 777, 777};
    int64_t k[3] = {777, 777, 777};
    float r[3] = {777, 777, 777};
    double d[3] = {777, 777, 777};
    bool l[3] = {true, true, true};
    std::string c[3] = {"init  ", "init  ", "init  "};
    int st = 0;
    if (targets == "i3")
        st = lread(20, i[0], i[1], i[2]);
    else if (targets == "k3")
        st = lread(20, k[0], k[1], k[2]);
    else if (targets == "r3")
        st = lread(20, r[0], r[1], r[2]);
    else if (targets == "d3")
        st = lread(20, d[0], d[1], d[2]);
    else if (targets == "l3")
        st = lread(20, l[0], l[1], l[2]);
    else if (targets == "c3")
        st = lread(20, c[0], c[1], c[2]);
    else if (targets == "c1")
        st = lread(20, c[0]);
    else if (targets == "idc")
        st = lread(20, i[0], d[0], c[0]);
    else if (targets == "cil")
        st = lread(20, c[0], i[0], l[0]);
    else if (targets == "none")
        st = lread(20);
    else if (targets == "i1i1") {
        st = lread(20, i[0]);
        if (st == 0) st = lread(20, i[1]);
    } else
        return "unknown targets " + targets;

    std::string out = targets + " " + std::to_string(st > 0 ? 1 : st);
    auto put = [&out](const std::string &s) { out += " " + s; };
    if (targets == "i3" || targets == "i1i1")
        for (int32_t v : i) put(std::to_string(v));
    if (targets == "k3")
        for (int64_t v : k) put(std::to_string(v));
    if (targets == "r3")
        for (float v : r) put(hex(v));
    if (targets == "d3")
        for (double v : d) put(hex(v));
    if (targets == "l3")
        for (bool v : l) put(v ? "T" : "F");
    if (targets == "c3")
        for (const std::string &v : c) put("[" + v + "]");
    if (targets == "c1") put("[" + c[0] + "]");
    if (targets == "idc") out += " " + std::to_string(i[0]) + " " + hex(d[0]) + " [" + c[0] + "]";
    if (targets == "cil") out += " [" + c[0] + "] " + std::to_string(i[0]) + (l[0] ? " T" : " F");
    if (st <= 0) {
        std::string next;
        if (io_read_line(20, next) != IO_OK) next = "<eof>";
        out += " next=[" + rtrim(next) + "]";
    }
    return out;
}

// Separators, null values, repeats, slash, end of file, integers, reals,
// logicals and texts, each read from a file as the Fortran oracle read it:
// status, values, and the record the next read would see.
TEST_F(ListIo, ReadsAsTheFortranOracle) {
    const std::vector<std::string> cases = oracle_lines("list_input.cases");
    const std::vector<std::string> expected = oracle_lines("list_input.expected");
    ASSERT_GT(cases.size(), 200u);
    std::size_t n = 0;
    for (std::size_t line = 0; line < cases.size(); ++line) {
        if (cases[line].empty() || cases[line][0] == '!') continue;
        std::istringstream head(cases[line]);
        std::string targets;
        std::size_t nrecords = 0;
        head >> targets >> nrecords;
        std::string contents;
        for (std::size_t r = 0; r < nrecords; ++r) contents += rtrim(cases[++line]) + "\n";
        data(contents);
        ASSERT_LT(n, expected.size());
        EXPECT_EQ(run_oracle_case(targets), expected[n]) << "case at line " << line - nrecords + 1;
        io_close(20);
        ++n;
    }
    EXPECT_EQ(n, expected.size());
}

// Where the rule of list-directed input and gfortran 12 part, the rule is
// kept: a slash that opens a record ends the read; a record end does not
// turn a following comma into a separator when no value came before it; a
// semicolon is no separator.
TEST_F(ListIo, RecordStartsAndSemicolonsFollowTheRule) {
    struct Case {
        const char *records;
        int status; // IO_ERROR stands for any positive status
        int32_t a, b, c;
    } cases[] = {
        {"1 2\n/ 3\n", IO_OK, 1, 2, 777},
        {"1\n/\n2 3\n", IO_OK, 1, 777, 777},
        {"\n,9\n", IO_EOF, 777, 9, 777},
        {"23\n,\n,\n51\n", IO_OK, 23, 777, 51},
        {"8\n99\n,\n,\n", IO_OK, 8, 99, 777},
        {"1;2;3\n", IO_ERROR, 777, 777, 777},
    };
    for (const Case &t : cases) {
        data(t.records);
        int32_t a = 777, b = 777, c = 777;
        const int st = lread(20, a, b, c);
        if (t.status == IO_ERROR)
            EXPECT_GT(st, 0) << t.records;
        else
            EXPECT_EQ(st, t.status) << t.records;
        EXPECT_EQ(a, t.a) << t.records;
        EXPECT_EQ(b, t.b) << t.records;
        EXPECT_EQ(c, t.c) << t.records;
        io_close(20);
    }
}

// One record read from a text: an integer, an 8-byte real and a 4-character
// text.
TEST(ListReadText, ReadsOneRecord) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        int status; // IO_ERROR stands for any positive status
        int32_t i;
        double d;
        const char *s;
    } cases[] = {
        {"5 2.5 abcd", IO_OK, 5, 2.5, "abcd"},
        {"5 2.5 abcdefg", IO_OK, 5, 2.5, "abcd"}, // cut to the target's width
        {"5 2.5 ab", IO_OK, 5, 2.5, "ab  "},      // blank-padded
        {"5,,'x y'", IO_OK, 5, 9.0, "x y "},
        {"5", IO_EOF, 5, 9.0, "init"}, // values read so far are kept
        {"", IO_EOF, 7, 9.0, "init"},
        {"/", IO_OK, 7, 9.0, "init"},
        {"5 2.5 'ab", IO_OK, 5, 2.5, "ab  "}, // the end closes an open quote
        {"2*4 z", IO_OK, 4, 4.0, "z   "},     // a repeated value serves targets of any type
        {"5 -0 x", IO_OK, 5, -0.0, "x   "},
        {"5 1e99999999999999999999 x", IO_OK, 5, inf, "x   "},
        {"5 -1e-99999999999999999999 x", IO_OK, 5, -0.0, "x   "},
        {"5 1D+3 x", IO_OK, 5, 1000.0, "x   "},
        {"5 0." + std::string(1000, '0') + "1e1010 x", IO_OK, 5, 1e9, "x   "},
        {"5 1" + std::string(400, '0') + "e-400 x", IO_OK, 5, 1.0, "x   "},
        {"5 1" + std::string(400, '0') + " x", IO_OK, 5, inf, "x   "},
        {"12345678901234567890123 1 x", IO_ERROR, 7, 9.0, "init"},
        {"5 1.5.5 x", IO_ERROR, 5, 9.0, "init"},
        {"5 'x' y", IO_ERROR, 5, 9.0, "init"}, // a quoted value for a real
    };
    for (const Case &t : cases) {
        int32_t i = 7;
        double d = 9.0;
        std::string s = "init";
        const int st = lread_text(t.text, i, d, s);
        const std::string what = t.text.substr(0, 40);
        if (t.status == IO_ERROR)
            EXPECT_GT(st, 0) << what;
        else
            EXPECT_EQ(st, t.status) << what;
        EXPECT_EQ(i, t.i) << what;
        EXPECT_EQ(bits(d), bits(t.d)) << what;
        EXPECT_EQ(s, t.s) << what;
    }
}

TEST(ListReadText, LogicalEndsAtSlashAndTextOfNoWidthStaysEmpty) {
    bool a = false, b = false;
    EXPECT_EQ(lread_text("T4/ F", a, b), IO_OK);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);

    std::string none;
    int32_t n = 0;
    EXPECT_EQ(lread_text("abc 3", none, n), IO_OK);
    EXPECT_EQ(none, "");
    EXPECT_EQ(n, 3);

    int64_t big = 0;
    EXPECT_GT(lread_text(std::string(40, '9'), big), 0);
    EXPECT_EQ(big, 0);
}

// Stepping back one record lets the next read see the last record read again.
// A count read first sizes the rest of the same read, over several lines;
// the next read starts on the record after the list.
TEST_F(ListIo, CountedReadTakesItsListInTheSameRead) {
    data("2 3\n 7 8 9, 10\n11 12\nNEXT\n");
    std::vector<int32_t> v(8, 0);
    const int st = lread_each_counted(
        20, [&] { return 2 + int64_t{v[0]} * v[1]; }, [&](int64_t i) { return FRef(v[size_t(i - 1)]); });
    EXPECT_EQ(st, IO_OK);
    EXPECT_EQ(v, std::vector<int32_t>({2, 3, 7, 8, 9, 10, 11, 12}));
    std::string line;
    ASSERT_EQ(io_read_line(20, line), IO_OK);
    EXPECT_EQ(line, "NEXT");
}

// A unit of user input refuses a real that is an infinity or a NaN, or
// overflows its kind on reading, whatever reads it (list-directed, formatted,
// or a line of it read as text); the target keeps its value and the same
// values read elsewhere stay as the list reader gives them.
TEST_F(ListIo, AUnitOfUserInputRefusesRealsThatAreNotFinite) {
    struct Case {
        const char *text;
        bool single;
    };
    for (const Case c : {Case{"1e309", false}, Case{"-1E99999", false}, Case{"inf", false}, Case{"NaN", false},
                         Case{"1e39", true}}) {
        SCOPED_TRACE(c.text);
        data(std::string("2 ") + c.text + "\n" + c.text + "\n");
        io_refuse_non_finite_reals(20);
        int32_t n = 0;
        double d = 7.0;
        float f = 7.0f;
        const int st = c.single ? lread(20, n, f) : lread(20, n, d);
        EXPECT_EQ(st, IO_ERROR);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(d, 7.0);
        EXPECT_EQ(f, 7.0f);
        EXPECT_EQ(c.single ? fread(20, "(E12.0)", f) : fread(20, "(E12.0)", d), IO_ERROR);
        EXPECT_EQ(d, 7.0);
        EXPECT_EQ(f, 7.0f);
        EXPECT_EQ(c.single ? lread_input_text(c.text, f) : lread_input_text(c.text, d), IO_ERROR);
        EXPECT_EQ(d, 7.0);
        EXPECT_EQ(f, 7.0f);
        io_close(20);
        // An unmarked unit and an internal read take it as it comes.
        data(std::string(c.text) + "\n");
        EXPECT_EQ(c.single ? lread(20, f) : lread(20, d), IO_OK);
        EXPECT_FALSE(c.single ? std::isfinite(f) : std::isfinite(d));
        EXPECT_EQ(c.single ? lread_text(c.text, f) : lread_text(c.text, d), IO_OK);
        io_close(20);
        d = 7.0;
        f = 7.0f;
    }
    // Finite values, the largest among them, are read as before.
    data("2 1.7976931348623157e308 -3.4e38\n");
    io_refuse_non_finite_reals(20);
    int32_t n = 0;
    double d = 0.0;
    float f = 0.0f;
    EXPECT_EQ(lread(20, n, d, f), IO_OK);
    EXPECT_EQ(d, 1.7976931348623157e308);
    EXPECT_EQ(f, -3.4e38f);
}

TEST_F(ListIo, BackspaceRereadsTheLastRecordRead) {
    data("3 1.5\n7 8\n9\n");
    int32_t imod = 0, x = 0, y = 0;
    double v = 0.0;
    EXPECT_EQ(lread(20, imod), IO_OK);
    EXPECT_EQ(io_backspace(20), IO_OK);
    EXPECT_EQ(lread(20, imod, v, x), IO_OK); // runs over into the second record
    EXPECT_EQ(imod, 3);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(io_backspace(20), IO_OK);
    EXPECT_EQ(lread(20, x, y), IO_OK);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST_F(ListIo, ReadsTheKeyboardAndReportsAUnitNotOpen) {
    type("4,\n5\n");
    int32_t a = 0, b = 0;
    EXPECT_EQ(lread(5, a, b), IO_OK);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(lread(5, a), IO_EOF);
    EXPECT_GT(lread(33, a), 0);
}

} // namespace
} // namespace voran
