/*
 * Checks the walk through a results file: each entry begins with a header record, whose counts
 * tell how many records follow, and is written as text while the screen shows an index line for
 * it. The tests build synthetic files with RsvWriter, run the program on them, and compare lines,
 * positions and values. Two tests call prrea directly to pin down how reals are cleared and laid
 * out, and the last one checks the format of the index lines. Damaged or unknown entries are
 * covered too, since some are skipped and others end the run.
 */
#include "kernel/fortio/format.hpp"
#include "tests/tabout/tabout_fixture.hpp"


namespace voran::testing {
namespace {

class Walker : public TaboutSandbox {
  protected:
    // Runs tabout on mur_calc.rsv4: its exit status.
    int run() {
        // The answers are fixed, so a test must write its file as "mur_calc.rsv4" and have it
        // closed before calling this.
        type("mur\ncalc\nrsv4\n");
        return tabout::tabout_program();
    }
    std::vector<std::string> text() const { return lines_of(read_file("mur_calc.tabo")); }
    // Screen lines that begin with `prefix`.
    std::vector<std::string> screen_lines(const std::string &prefix) const {
        std::vector<std::string> out;
        for (const std::string &l : lines_of(screen()))
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // The values written for a block of reals (the lines after its header).
    static std::vector<float> values_in(const std::vector<std::string> &lines, std::size_t from, std::size_t count) {
        std::vector<float> out;
        for (std::size_t i = from; i < from + count; ++i) {
            // Reading by blanks works because the values compared here leave at least one blank in
            // their 13 columns. A line index past the end throws from at() and fails the test.
            std::istringstream in(lines.at(i));
            float v;
            while (in >> v) out.push_back(v);
        }
        return out;
    }
};

// The text file is created even though there is no header to write, and the run ends normally with
// the end banner.
TEST_F(Walker, EmptyResultsFileWritesNothing) {
    write_file("mur_calc.rsv4", "");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(exists("mur_calc.tabo"));
    EXPECT_EQ(read_file("mur_calc.tabo"), "");
    EXPECT_TRUE(screen_lines(" ienrg").empty());
    EXPECT_NE(screen().find("SORTIE DE TABOUT"), std::string::npos);
}

TEST_F(Walker, FileHeaderAloneGivesNineteenLines) {
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE", 12);
    }
    EXPECT_EQ(run(), 0);
    const auto lines = text();
    // A header takes 19 lines: 100 integers at 20 per line make 5, 100 reals at 10 per line make
    // 10, and the four texts take one line each. The widths follow: 20 x 6 = 120 and 10 x 13 = 130
    // characters.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0].substr(0, 30), "     1     1     1     2    12");
    EXPECT_EQ(lines[0].size(), 120u);
    EXPECT_EQ(lines[5].size(), 130u);
    EXPECT_EQ(lines[5].substr(0, 13), "  0.00000E+00");
    EXPECT_EQ(lines[15], "File" + std::string(46, ' '));
    EXPECT_EQ(lines[16], "LINE" + std::string(46, ' '));
    // The third text is not copied from the file, where RsvWriter stores a version text.
    EXPECT_EQ(lines[17], "VORAN solver" + std::string(38, ' '));
    EXPECT_EQ(screen_lines(" ienrg").size(), 1u);
    EXPECT_TRUE(screen_lines("repere:").empty());
}

// A whole file as the results output writes it: the index lines point at
// the line of the text file where each block's header begins, and the blocks
// hold their values.
TEST_F(Walker, WholeFileWithIndex) {
    // compds2 needs this file, because the number of values in a block is the number of points
    // times the components of its title.
    install_datasets();
    std::vector<float> disp, stress;
    for (int i = 1; i <= 8; ++i) disp.push_back(0.5f * i);          // 4 nodes x 2
    for (int i = 1; i <= 260; ++i) stress.push_back(100.0f + i);    // 5 el x 13 pts x 4
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
        RsvHeader ch;
        // KTAB(3) counts the records of the entry with its header, here 1 + 1 + 1 = 3. KTAB(4) and
        // KTAB(5) are the numbers of integers and reals that follow.
        ch.k[1] = 2, ch.k[3] = 3, ch.k[4] = 3, ch.k[5] = 2, ch.c[1] = "Characteristics";
        w.header(ch);
        w.ints({1, 2, 3});
        w.reals({2.5f, -1.0e-12f});
        RsvHeader op;
        op.k[1] = 2, op.k[3] = 2, op.k[4] = 2, op.c[1] = "Otherproperties";
        w.header(op);
        w.ints({1, 0});
        w.set_header("LoadingCase", 1);
        w.block("NodesByGroup", "2D Displacements", 1, 4, 0, disp);
        w.block("ElementsByGroup", "2D Stress tensor", 1, 5, 13, stress);
        w.block("AllNodes", "NormPlasticStrain", 0, 4, 0, {1, 2, 3, 4});
        w.node_list("2D Reactions", {2, 4}, {10, 20, 30, 40});
    }
    EXPECT_EQ(run(), 0);
    const auto lines = text();
    // 19 + (19+1+1) + (19+1) + 19 + (19+1) + (19+25+1) + (19+1) + (19+1+1)
    ASSERT_EQ(lines.size(), 19u + 21 + 20 + 19 + 20 + 45 + 20 + 21);

    const auto index = screen_lines("repere:");
    const std::vector<std::string> expected = {
        "repere:    20     2 Characteristics ",
        "repere:    41     5 Otherproperties ",
        "repere:    61     7 LoadingCase    1/",
        "repere:    80     8 LoadingCase    1    1/NodesByGroup/2D Displacements",
        "repere:   100    10 LoadingCase    1    1/ElementsByGroup/2D Stress tensor",
        "repere:   145    13 LoadingCase    1/AllNodes/NormPlasticStrain",
        "repere:   165    15 LoadingCase    1/NodesByList/2D Reactions",
    };
    EXPECT_EQ(index, expected);
    // Each index points at the header's first line: KTAB(1) in its columns 1-6.
    const std::vector<std::pair<int, int>> kinds = {{20, 2}, {41, 2}, {61, 2}, {80, 3}, {100, 3}, {145, 3}, {165, 3}};
    for (auto [line, kind] : kinds) EXPECT_EQ(std::stoi(lines.at(line - 1).substr(0, 6)), kind) << line;

    EXPECT_EQ(lines[38], "       1       2       3");                       // integers of Characteristics
    EXPECT_EQ(lines[39], "  0.25000E+01 -0.10000E-11");                     // reals written as read
    EXPECT_EQ(values_in(lines, 98, 1), disp);
    EXPECT_EQ(values_in(lines, 118, 26), stress);
    EXPECT_EQ(lines[164 + 19], "       2       4");
    EXPECT_EQ(values_in(lines, 165 + 19, 1), (std::vector<float>{10, 20, 30, 40}));
    // The VTAB of a set header uses E12.4.
    EXPECT_EQ(lines[60 + 5].substr(0, 12), "  0.0000E+00");
}

// The small-value clearing of prrea: threshold 1e-8 times the largest
// magnitude, in single precision, values at the threshold included.
TEST_F(Walker, SmallValuesAreClearedAgainstTheLargest) {
    // With a largest magnitude of 1, 1e-9 is cleared and 1e-7 stays. With 2, the threshold is
    // 2e-8, and the value equal to it is cleared. The pair near 1e-35 shows that the test is
    // relative: both are tiny, yet neither is small beside the other.
    struct Case {
        std::vector<float> values;
        std::string line;
    } cases[] = {
        {{1.0f, 1.0e-9f, 1.0e-7f, -1.0e-9f}, "  0.10000E+01  0.00000E+00  0.10000E-06  0.00000E+00"},
        {{0.0f, 0.0f}, "  0.00000E+00  0.00000E+00"},
        {{2.0f, 2.0e-8f, -2.0f}, "  0.20000E+01  0.00000E+00 -0.20000E+01"},
        {{1.0e-35f, -1.0e-36f}, "  0.10000E-34 -0.10000E-35"},
    };
    for (const Case &c : cases) {
        {
            RsvWriter w("data.rsv4");
            w.reals(c.values); // record 1 of the file is the block's data
        }
        // Units 10 and 11 are the ones passed to prrea below, and the record length must equal the
        // 1000 bytes that RsvWriter uses.
        IoOpenSpec in{"data.rsv4", IoAccess::Direct, IoForm::Unformatted, IoStatus::Old, 1000};
        ASSERT_EQ(io_open(10, in), IO_OK);
        ASSERT_EQ(io_open(11, IoOpenSpec{"data.tabo", IoAccess::Sequential, IoForm::Formatted, IoStatus::Replace, 0}),
                  IO_OK);
        int64_t line = 7;
        // The record argument is 0 although the values are in record 1: it names the record before
        // the data. The line counter moves on by the lines written, here from 7 to 8.
        tabout::prrea(0, static_cast<int64_t>(c.values.size()), 250, 10, 11, line);
        io_close(10);
        io_close(11);
        EXPECT_EQ(line, 8);
        EXPECT_EQ(read_file("data.tabo"), c.line + "\n");
    }
}

// Ten values fill a line, so 251 values need 25 + 1 = 26 lines. The 505 values span three records
// of 250, 250 and 5 and give 25 + 25 + 1 = 51 lines. No values at all still give one empty line.
TEST_F(Walker, RecordCountsOfABlock) {
    struct Case {
        int64_t n;
        int64_t lines;
        std::size_t last_line_values;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {250, 25, 10}, {251, 26, 1}, {505, 51, 5}};
    for (const Case &c : cases) {
        std::vector<float> values;
        for (int64_t i = 1; i <= c.n; ++i) values.push_back(static_cast<float>(i));
        {
            RsvWriter w("data.rsv4");
            w.reals(values);
        }
        ASSERT_EQ(io_open(10, IoOpenSpec{"data.rsv4", IoAccess::Direct, IoForm::Unformatted, IoStatus::Old, 1000}),
                  IO_OK);
        ASSERT_EQ(io_open(11, IoOpenSpec{"data.tabo", IoAccess::Sequential, IoForm::Formatted, IoStatus::Replace, 0}),
                  IO_OK);
        int64_t line = 1;
        tabout::prrea(0, c.n, 250, 10, 11, line);
        io_close(10);
        io_close(11);
        const auto lines = lines_of(read_file("data.tabo"));
        EXPECT_EQ(line, 1 + c.lines) << c.n;
        ASSERT_EQ(static_cast<int64_t>(lines.size()), c.lines) << c.n;
        // Each value takes 13 columns, so the length of the last line tells how many values it
        // holds.
        EXPECT_EQ(lines.back().size(), 13 * c.last_line_values) << c.n;
    }
}

// The module name in the file header decides the treatment: for DUVU, TCNL and RODO the second
// real of an Increment, -3.5, is printed as zero, while LINE keeps it.
TEST_F(Walker, IncrementHeadersOfTheNonLinearModulesFlushSmallTimes) {
    struct Case {
        const char *module;
        const char *vtab2;
    } cases[] = {{"DUVU", "  0.0000E+00"}, {"TCNL", "  0.0000E+00"}, {"RODO", "  0.0000E+00"}, {"LINE", " -0.3500E+01"}};
    for (const Case &c : cases) {
        {
            RsvWriter w("mur_calc.rsv4");
            w.file_header(c.module);
            w.set_header("Increment", 3, {0.5f, -3.5f, 5.0e-9f, -2.0f});
        }
        ASSERT_EQ(run(), 0);
        const auto lines = text();
        ASSERT_EQ(lines.size(), 38u) << c.module;
        // Index 24 is 19 lines of file header plus 5 lines of integers. The reals take 12 columns
        // here, so VTAB(2) starts at column index 12 and VTAB(4) at 36.
        EXPECT_EQ(lines[24].substr(12, 12), c.vtab2) << c.module;
        EXPECT_EQ(lines[24].substr(0, 12), "  0.5000E+00") << c.module;
        EXPECT_EQ(lines[24].substr(36, 12), " -0.2000E+01") << c.module; // VTAB(4) is kept
    }
}

// A leading blank or a small first letter makes a set name unknown, and such a header is reported
// but not written. That leaves the file header and two sets, 3 x 19 lines. FrequencyStepReal must
// not be taken for the shorter name it begins with.
TEST_F(Walker, SetNamesAreComparedExactly) {
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("DYNF");
        w.set_header("FrequencyStep", 1);
        w.set_header("FrequencyStepReal", 2);
        w.set_header(" Fourier", 3);
        w.set_header("timestep", 4);
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(text().size(), 19u * 3);
    const auto index = screen_lines("repere:");
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0], "repere:    20     2 FrequencyStep    1/");
    EXPECT_EQ(index[1], "repere:    39     3 FrequencyStepReal    2/");
    EXPECT_EQ(screen_lines(" C(1) non reconnu").size(), 2u);
}

TEST_F(Walker, UnexpectedHeaderKindsAreSkippedRecordByRecord) {
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
        RsvHeader odd;
        // The count of 50 must not be believed for an unknown kind: following it would jump past
        // the LoadingCase in record 4. The walk moves one record at a time instead, which the
        // index line below confirms.
        odd.k[1] = 7, odd.k[3] = 50;
        w.header(odd);
        w.raw(std::vector<unsigned char>(1000, 0)); // KTAB(1) = 0
        w.set_header("LoadingCase", 1);
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(text().size(), 38u);
    const std::string s = screen();
    std::vector<int> reported;
    for (const std::string &l : screen_lines("     En tete non conforme K(1)= "))
        reported.push_back(std::stoi(l.substr(32)));
    EXPECT_EQ(reported, (std::vector<int>{7, 0}));
    EXPECT_EQ(screen_lines("repere:").at(0), "repere:    20     4 LoadingCase    1/");
}

TEST_F(Walker, UnknownBlockKindShowsTheEndBannerAndGoesOn) {
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
        w.set_header("LoadingCase", 1);
        w.block("NodesSomewhere", "2D Displacements", 1, 2, 0, {1, 2, 3, 4});
        w.set_header("LoadingCase", 2);
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(text().size(), 19u * 4);
    const std::string s = screen();
    EXPECT_NE(s.find("     Type de table inconnu C(1)="), std::string::npos);
    EXPECT_NE(s.find(" NodesSomewhere\n"), std::string::npos);
    EXPECT_EQ(screen_lines("repere:").back(), "repere:    58     5 LoadingCase    2/");
}

// KTAB(6) = 0 leaves an element block without points, which stops the run. The block's header is
// already in the text file by then, hence three headers, and unlike the other stops this one shows
// no end banner.
TEST_F(Walker, ElementBlockWithoutPointsStopsWithoutTheEndBanner) {
    install_datasets();
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
        w.set_header("LoadingCase", 1);
        w.block("ElementsByGroup", "2D Stress tensor", 1, 2, 0, {1, 2});
    }
    EXPECT_EQ(run(), tabout::STOP_STATUS);
    EXPECT_EQ(text().size(), 19u * 3);
    EXPECT_EQ(screen_lines(" K(6)=0 : trouve dans fichier").size(), 1u);
    EXPECT_EQ(screen().find("SORTIE DE TABOUT"), std::string::npos);
}

// A record that cannot be read inside prrea: the message, the end banner,
// and the walk goes on with the next header.
TEST_F(Walker, MissingValuesOfABlockAreReported) {
    // The 26 names times 10 nodes ask for 260 values, which need two records, while the block has
    // one.
    write_file("datasets.dat", "[Wide]\nContents=a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z;\n");
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
        w.set_header("LoadingCase", 1);
        w.block("AllNodes", "Wide", 0, 10, 0, std::vector<float>(10, 1.0f)); // 260 values wanted
    }
    EXPECT_EQ(run(), 0);
    EXPECT_NE(screen().find("     MESG = ERREUR LECT TABLE3A "), std::string::npos);
    // Just the three headers are in the text: the ten values that could be read are not written
    // either.
    EXPECT_EQ(text().size(), 19u * 3);
}

// Headers whose counts cannot describe an entry end the run with a message
// instead of looping or running off the file.
TEST_F(Walker, CorruptHeadersEndTheRun) {
    struct Case {
        int32_t k3;
        int32_t k5;
    } cases[] = {{0, 1}, {-3, 1}, {40, 1}, {2147483647, 1}, {2, -4}};
    for (const Case &c : cases) {
        {
            RsvWriter w("mur_calc.rsv4");
            w.file_header("LINE");
            RsvHeader h;
            h.k[1] = 3, h.k[3] = c.k3, h.k[5] = c.k5, h.c[1] = "AllNodes", h.c[2] = "Temperature";
            w.header(h);
            w.reals({1.0f});
        }
        install_datasets();
        EXPECT_EQ(run(), tabout::STOP_STATUS) << c.k3;
        EXPECT_NE(screen().find("MESG = EN_TETE_CORROMPU"), std::string::npos) << c.k3;
    }
}

// Both numbers have six columns up to 999999. From seven digits on, the field widens and keeps a
// blank in front, so the start and the cursor do not run together.
TEST(IndexFormat, WidensPastSixDigits) {
    struct Case {
        int64_t start, cursor;
        std::string line;
    } cases[] = {
        {999999, 12, "repere:999999    12 Increment    3/"},
        {1000000, 12, "repere: 1000000    12 Increment    3/"},
        {5000000000LL, 1234567, "repere: 5000000000 1234567 Increment    3/"},
    };
    for (const Case &c : cases) {
        const std::string fmt = tabout::index_format(c.start, c.cursor, false);
        EXPECT_EQ(fformat1(fmt, c.start, c.cursor, "Increment", 3), c.line) << fmt;
    }
    // With true as the last argument, the format takes a second number, the block kind and the
    // title after the set name. The braces make the first two arguments 64-bit, as in the cases
    // above.
    EXPECT_EQ(fformat1(tabout::index_format(7, 8, true), int64_t{7}, int64_t{8}, "LoadingCase", 1, 2, "NodesByGroup", "T"),
              "repere:     7     8 LoadingCase    1    2/NodesByGroup/T");
}

} // namespace
} // namespace voran::testing
