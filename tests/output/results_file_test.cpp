/*
 * Checks the direct-access results file by writing it through the output routines and decoding the
 * raw records, then checks the routines that scan, search and read it back. A file starts with
 * headfi, goes on with a ResultsHeader prepared by inihead and written by headen, and then takes
 * value blocks; fadres.next_rec carries the position from one call to the next. The property
 * tables must exist before a file header is written. Cases that share one test reset the record
 * number, truncate the file or write a new file header, so that record numbers can be stated
 * outright.
 */
#include "output/results_file.hpp"

#include "tests/output/output_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Rec = std::vector<unsigned char>;

class ResultsFile : public testing::OutputSandbox {};

// Also true when byte is at or past the end of rec: a last record filled with 250 values is
// checked from byte 1000 and passes.
bool zero_from(const Rec &rec, std::size_t byte) {
    for (std::size_t i = byte; i < rec.size(); ++i)
        if (rec[i] != 0) return false;
    return true;
}

std::string pad(std::string_view s, std::size_t n) {
    // resize cuts as well as pads, so the result has exactly n characters, as the fixed-width
    // texts of the file do.
    std::string t(s);
    t.resize(n, ' ');
    return t;
}

TEST_F(ResultsFile, ThreeGroupsPlaceThePropertyRecordsAndTheFirstSet) {
    codl.ndim = 2;
    codl.nnt = 7;
    codl.ndlt = 14;
    elem.nelt = 9;
    property_tables(3);
    write_file_header();
    // Record 1 is the file header. The characteristics take 2 to 12: a header, 1 record for 150
    // integers and 9 for 2100 reals (2100 / 250 = 8.4). The other properties take 13 and 14, which
    // leaves 15 free.
    EXPECT_EQ(fadres.next_rec, 15);

    const Rec r1 = record(1);
    // After the leading three words come ndim, nnt, nelt, ngrpe, ndlt and the steady flag, in that
    // order.
    const std::vector<int32_t> k = {1, 1, 1, 2, 7, 9, 3, 14, 0};
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(int_at(r1, i), k[static_cast<std::size_t>(i - 1)]) << "KTAB " << i;
    EXPECT_EQ(ctab(r1, 1), pad("File", 50));
    EXPECT_EQ(ctab(r1, 2), pad("LINE", 50));
    EXPECT_EQ(ctab(r1, 4), pad(pad("s", 20) + " " + pad("m", 20), 50));

    const Rec r2 = record(2);
    EXPECT_EQ(int_at(r2, 1), 2);
    EXPECT_EQ(int_at(r2, 3), 11);
    EXPECT_EQ(int_at(r2, 4), 150);
    EXPECT_EQ(int_at(r2, 5), 2100);
    EXPECT_EQ(ctab(r2, 1), pad("Characteristics", 50));
    const Rec ints = record(3);
    EXPECT_EQ(int_at(ints, 1), 1);
    EXPECT_EQ(int_at(ints, 150), 150);
    EXPECT_TRUE(zero_from(ints, 600));
    EXPECT_EQ(real_at(record(4), 1), 0.5f);
    const Rec last_reals = record(12); // values 2001 to 2100
    // Eight full records hold reals 1 to 2000, so word 100 here is real 2100, worth 0.5 * 2100 =
    // 1050. The padding starts after 100 values, at byte 400.
    EXPECT_EQ(real_at(last_reals, 100), 1050.0f);
    EXPECT_TRUE(zero_from(last_reals, 400));

    const Rec r13 = record(13);
    EXPECT_EQ(ctab(r13, 1), pad("Otherproperties", 50));
    EXPECT_EQ(int_at(r13, 3), 2);
    EXPECT_EQ(int_at(r13, 4), 6);
    const Rec slots = record(14);
    // These are the last two of the 50 integers of each group; since entry i holds i, group 2
    // shows 99 and 100.
    const std::vector<int32_t> expected = {49, 50, 99, 100, 149, 150};
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(int_at(slots, i), expected[static_cast<std::size_t>(i - 1)]);

    ResultsHeader h;
    inihead(h);
    headen(h, 1, "LoadingCase", 1);
    const Rec r15 = record(15);
    EXPECT_EQ(int_at(r15, 1), 2);
    EXPECT_EQ(int_at(r15, 4), 1);
    EXPECT_EQ(ctab(r15, 1), pad("LoadingCase", 50));
    EXPECT_EQ(fadres.next_rec, 16);
}

TEST_F(ResultsFile, NoGroupsStillWriteEmptyRecords) {
    property_tables(0);
    write_file_header();
    // An empty part still takes one zero record: header, integers and reals make 3 records (2 to
    // 4), and the other properties take 5 and 6.
    EXPECT_EQ(int_at(record(2), 3), 3);
    EXPECT_EQ(int_at(record(5), 3), 2);
    EXPECT_EQ(fadres.next_rec, 7);
    EXPECT_TRUE(zero_from(record(3), 0));
    EXPECT_TRUE(zero_from(record(6), 0));
}

TEST_F(ResultsFile, PartsAreCutIntoRecordsOf250Values) {
    struct Case {
        int32_t n, records, values_in_last;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{250, 1, 250}, Case{251, 2, 1}, Case{640, 3, 140}}) {
        SCOPED_TRACE(c.n);
        // Emptying the file first makes records_in_file() count this case alone and keeps values
        // of a longer case out of the padding check.
        io_truncate_direct(30, 0);
        FArray<float> v(std::max(c.n, 1));
        for (int32_t i = 1; i <= c.n; ++i) v(i) = static_cast<float>(i);
        int32_t next = 0;
        ecrrea(30, 1, v.view(), c.n, 250, next);
        // ecrrea hands back the record after its last one. For 640 values from record 1 that is 4:
        // two full records and one of 140 values.
        EXPECT_EQ(next, 1 + c.records);
        EXPECT_EQ(records_in_file(), c.records);
        const Rec last = record(c.records);
        if (c.values_in_last > 0) {
            EXPECT_EQ(real_at(last, c.values_in_last), static_cast<float>(c.n));
        }
        EXPECT_TRUE(zero_from(last, static_cast<std::size_t>(c.values_in_last) * 4));
    }
}

TEST_F(ResultsFile, FileHeaderTexts) {
    struct Case {
        std::string keyword;
        int32_t steady;
        std::string ctab2;
    };
    // The text is 46 characters wide in both builds of this test: 8 blanks and the 11 characters
    // of "RECHERCHE  " take the place of the 19 blanks used further down, so the closing date
    // stays in the same columns.
    nompr.text = std::string("VORAN ") + "Version " + "4.2.1" + std::string(8, ' ') + "RECHERCHE  " + "17/12/26";
    datexe.text = pad("17 Dec 2026", 30);
    // The keyword fills four characters before the separating blank, which is why "MOD" is
    // followed by two blanks and "DTLI" by one.
    for (const Case &c : {Case{"DTLI", 1, "DTLI SteadyState"}, Case{"DTLI", 0, "DTLI"}, Case{"MOD", 0, "MOD"},
                          Case{"MOD", 1, "MOD  SteadyState"}}) {
        SCOPED_TRACE(c.keyword);
        property_tables(1);
        write_file_header(c.keyword, c.steady);
        const Rec r1 = record(1);
        EXPECT_EQ(ctab(r1, 2), pad(c.ctab2, 50));
        EXPECT_EQ(ctab(r1, 3), pad("VORAN  4.2.1 " + pad("17 Dec 2026", 30), 50));
    }
    // A release build carries no date.
    nompr.text = std::string("VORAN ") + "Version " + "4.2.1" + std::string(19, ' ') + "17/12/26";
    // datexe still holds its date from above, so leaving it out depends on the program text and
    // not on an empty date.
    write_file_header();
    EXPECT_EQ(ctab(record(1), 3), pad("VORAN  4.2.1", 50));
}

TEST_F(ResultsFile, AModuleNeverLeavesStaleRecordsOfALongerFile) {
    property_tables(1);
    write_file_header();
    ResultsHeader h;
    inihead(h);
    headen(h, 1, "LoadingCase", 1);
    FArray<float> v(2000);
    ecrebg(v.view(), 2000, 1, 100, 4, 1, "2D Stress tensor");
    // The properties of one group end at record 8. The set header is record 9 and the block takes
    // 10 to 18 (a header and 2000 / 250 = 8 records), so the long file has 18 records.
    const int32_t long_end = fadres.next_rec - 1;
    // The next module writes less.
    write_file_header("DUVU");
    inihead(h);
    headen(h, 1, "Increment", 1);
    EXPECT_LT(fadres.next_rec - 1, long_end);
    // The new file stops at the set header, record 9. Without the old tail being cut, the file
    // would still have 18 records and readers going by its length would meet old blocks.
    EXPECT_EQ(records_in_file(), fadres.next_rec - 1);
}

TEST_F(ResultsFile, ResultSetHeaderTypes) {
    struct Case {
        std::string type;
        int32_t number, ktab3;
        bool keeps_ctab2;
    };
    property_tables(1);
    write_file_header();
    // "TimeFunctions" announces its values in the record count: 600 of them need 3 records, plus
    // the header makes 4. headen writes the header alone, so next_rec still moves by 1 and the
    // caller writes the values.
    for (const Case &c : {Case{"LoadingCase", 3, 1, true}, Case{"Increment", 2, 1, false},
                          Case{"TimeStep" + std::string(10, ' '), 5, 1, false}, Case{"TimeFunctions", 600, 4, false},
                          Case{"FrequencyStepImaginary", 7, 1, false}, Case{"BucklingLoad", 1, 1, false}}) {
        SCOPED_TRACE(c.type);
        ResultsHeader h;
        inihead(h);
        // Shows what headen leaves of the caller's header: the second text survives for
        // "LoadingCase" but is blanked for the other types here, the third is blanked in every
        // case, and the spare integer and real go through unchanged.
        h.ctab(2) = pad("case title", 50);
        h.ctab(3) = pad("stale", 50);
        h.ktab(5) = 42;
        h.vtab(1) = 2.5f;
        const int32_t at = fadres.next_rec;
        headen(h, 1, c.type, c.number);
        EXPECT_EQ(fadres.next_rec, at + 1);
        EXPECT_EQ(postpro.step, c.number);
        EXPECT_EQ(postpro.set_type, pad(c.type, 50));
        const Rec r = record(at);
        EXPECT_EQ(int_at(r, 3), c.ktab3);
        EXPECT_EQ(int_at(r, 4), c.number);
        EXPECT_EQ(int_at(r, 5), 42);
        EXPECT_EQ(real_at(r, 101), 2.5f);
        EXPECT_EQ(ctab(r, 1), pad(c.type, 50));
        EXPECT_EQ(ctab(r, 2), c.keeps_ctab2 ? pad("case title", 50) : pad("", 50));
        EXPECT_EQ(ctab(r, 3), pad("", 50));
    }
}

TEST_F(ResultsFile, UnknownSetTypeStopsBeforeWriting) {
    // The first is the beginning of accepted types and the second differs from one in case;
    // neither is enough, as names must match in full apart from trailing blanks.
    for (const std::string type : {"FrequencyStep", "timestep"}) {
        SCOPED_TRACE(type);
        fadres.next_rec = 1;
        ResultsHeader h;
        EXPECT_EQ(exit_status_of([&] { headen(h, 1, type, 4); }), 1);
        EXPECT_NE(errors().find("Cas non prevu dans HEADEN"), std::string::npos);
        // The step number is stored before the type is checked, so it has changed even though no
        // record was written.
        EXPECT_EQ(postpro.step, 4);
        EXPECT_EQ(records_in_file(), 0);
    }
}

TEST_F(ResultsFile, SmallValueFlush) {
    FArray<float> v(5);
    v(1) = 1.0f;
    v(2) = 1.0e-9f;
    v(3) = -1.0e-8f; // at the threshold: flushed
    v(4) = 2.0e-8f;
    v(5) = -0.5f;
    // The largest magnitude is 1, and values up to 1e-8 in magnitude become zero whatever their
    // sign, while 2e-8 stays.
    gepsil(v.view(), 5);
    EXPECT_EQ(v(2), 0.0f);
    EXPECT_EQ(v(3), 0.0f);
    EXPECT_EQ(v(4), 2.0e-8f);
    EXPECT_EQ(v(5), -0.5f);
    // All tiny values: the floor 1e-30 keeps them.
    FArray<float> tiny(2);
    tiny(1) = 1.0e-20f;
    tiny(2) = -3.0e-25f;
    // The limit follows the size of the array: 1e-20 stays here, although the far larger 1e-9 was
    // cleared next to 1.0 above.
    gepsil(tiny.view(), 2);
    EXPECT_EQ(tiny(1), 1.0e-20f);
    EXPECT_EQ(tiny(2), -3.0e-25f);
}

TEST_F(ResultsFile, TextCopyOnlyWhenAskedAndItFlushesTheCallersValues) {
    for (const int32_t iverfc : {0, 1, 2, 3}) {
        SCOPED_TRACE(iverfc);
        fadres.iverfc = iverfc;
        // Sends each pass back to records 1 and 2, so record(2) below is the value record just
        // written. The text copy is not rewound, hence the comparison with its earlier size.
        fadres.next_rec = 1;
        FArray<float> v(2);
        v(1) = 1.0f;
        v(2) = 1.0e-9f;
        const std::size_t before = copy_text().size();
        ecrnbg(v.view(), 2, 1, 2, "Temperature");
        const bool copy = iverfc == 1 || iverfc == 3;
        // Values 1 and 3 turn the copy on. The small-value flush then works in the caller's own
        // array, so code that reuses v after the call gets 0 instead of 1e-9.
        EXPECT_EQ(v(2), copy ? 0.0f : 1.0e-9f);
        EXPECT_EQ(copy_text().size() > before, copy);
        // The binary record keeps the value as given.
        EXPECT_EQ(real_at(record(2), 2), 1.0e-9f);
    }
}

TEST_F(ResultsFile, TextCopyOfTheFileHeaderHidesTheVersion) {
    fadres.iverfc = 1;
    property_tables(0);
    write_file_header();
    const std::string text = copy_text();
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t q = text.find('\n', p);
        lines.push_back(text.substr(p, q - p));
        p = q + 1;
    }
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(lines[0].substr(0, 18), "     1     1     1");
    EXPECT_EQ(lines[5], "  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  "
                        "0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
    EXPECT_EQ(lines[15], pad("File", 50));
    // The third text, which carries the version in the binary header, is a fixed wording in the
    // copy.
    EXPECT_EQ(lines[17], pad("VORAN solver", 50));
}

TEST_F(ResultsFile, CopyOfANonLinearIncrementHeaderClearsSmallTimes) {
    fadres.iverfc = 1;
    modex.keyword = "DUVU";
    ResultsHeader h;
    inihead(h);
    h.vtab(1) = 0.25f;
    h.vtab(2) = -0.5f;
    h.vtab(4) = -0.5f;
    headen(h, 1, "Increment", 3);
    // The copy changes the caller's header: the negative second time becomes 0, while the same
    // -0.5 in the fourth place is kept.
    EXPECT_EQ(h.vtab(1), 0.25f);
    EXPECT_EQ(h.vtab(2), 0.0f);
    EXPECT_EQ(h.vtab(4), -0.5f);
    EXPECT_EQ(real_at(record(1), 102), -0.5f); // the binary record was written first
    EXPECT_NE(copy_text().find("  0.2500E+00  0.0000E+00  0.0000E+00 -0.5000E+00"), std::string::npos);
}

TEST_F(ResultsFile, BlockLayouts) {
    struct Case {
        std::string kind;
        int32_t n, m, ktab3, k4, k5, k6, k7, first_value_record;
    };
    // The count in ktab3 includes the header. "NodesByList" has 1 header, 1 node-list record and 8
    // records for 1800 values, 10 together, so its values start at record 3; the other kinds start
    // at record 2. An empty block still has one zero record, giving 2.
    const std::vector<Case> cases = {
        {"NodesByList", 1800, 3, 10, 0, 3, 0, 0, 3},   {"ElementsByGroup", 640, 0, 4, 2, 40, 4, 1, 2},
        {"ElementsByGroup", 0, 0, 2, 2, 0, 4, 1, 2},   {"NodesByGroup", 12, 0, 2, 5, 12, 0, 0, 2},
        {"AllNodes", 251, 0, 3, 0, 251, 0, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.n));
        io_truncate_direct(30, 0);
        fadres.next_rec = 1;
        FArray<float> v(std::max(c.n, 1));
        for (int32_t i = 1; i <= c.n; ++i) v(i) = static_cast<float>(i);
        FArray<int32_t> nodes(3);
        nodes(1) = 7;
        nodes(2) = 3;
        nodes(3) = 9;
        if (c.kind == "NodesByList") ecrnli(v.view(), c.n, nodes.view(), c.m, "2D Reactions");
        if (c.kind == "ElementsByGroup") ecrebg(v.view(), c.n, 2, c.k5, 4, 1, "2D Stress tensor");
        if (c.kind == "NodesByGroup") ecrnbg(v.view(), c.n, 5, 12, "Temperature");
        if (c.kind == "AllNodes") ecrano(v.view(), c.n, 251, 1);
        EXPECT_EQ(fadres.next_rec, 1 + c.ktab3);
        EXPECT_EQ(records_in_file(), c.ktab3);
        const Rec h = record(1);
        EXPECT_EQ(int_at(h, 1), 3);
        EXPECT_EQ(int_at(h, 2), 1);
        EXPECT_EQ(int_at(h, 3), c.ktab3);
        EXPECT_EQ(int_at(h, 4), c.k4);
        EXPECT_EQ(int_at(h, 5), c.k5);
        EXPECT_EQ(int_at(h, 6), c.k6);
        EXPECT_EQ(int_at(h, 7), c.k7);
        EXPECT_EQ(ctab(h, 1), pad(c.kind, 50));
        if (c.n > 0) {
            EXPECT_EQ(real_at(record(c.first_value_record), 1), 1.0f);
        }
        const Rec last = record(c.ktab3);
        // Number of values in the last record: 640 gives 140, 1800 gives 50 and 251 gives 1.
        // Everything after them must be zero.
        const int32_t in_last = c.n == 0 ? 0 : (c.n - 1) % 250 + 1;
        EXPECT_TRUE(zero_from(last, static_cast<std::size_t>(in_last) * 4));
    }
    // The node list of "NodesByList" fills its own record.
    io_truncate_direct(30, 0);
    fadres.next_rec = 1;
    FArray<float> v(1800);
    FArray<int32_t> nodes(3);
    nodes(1) = 7;
    nodes(2) = 3;
    nodes(3) = 9;
    ecrnli(v.view(), 1800, nodes.view(), 3, "2D Reactions");
    const Rec list = record(2);
    // The list is written as integers in the caller's order, 7, 3, 9, without sorting; three of
    // them end at byte 12.
    EXPECT_EQ(int_at(list, 1), 7);
    EXPECT_EQ(int_at(list, 3), 9);
    EXPECT_TRUE(zero_from(list, 12));
    EXPECT_EQ(ctab(record(1), 2), pad("2D Reactions", 50));
}

TEST_F(ResultsFile, AllNodesTitles) {
    EXPECT_EQ(typds_allnodes(1), pad("NormPlasticStrain", 50));
    EXPECT_EQ(typds_allnodes(2), pad("Excess Pore Pressure", 50));
    // Code 7 still returns a placeholder title, whereas code 11 below ends the run with status 1
    // when a block is written.
    EXPECT_EQ(typds_allnodes(7), pad(std::string(15, ' ') + "a completer", 50));
    FArray<float> v(1);
    EXPECT_EQ(exit_status_of([&] { ecrano(v.view(), 1, 1, 11); }), 1);
}

// One module's file: header, properties of one group, one load case with a
// nodal and an element block.
void write_one_case_file() {
    // Needs property_tables(1) beforehand. The work array is a temporary that lives until headfi
    // returns, and its 700 values match the reals of one group.
    headfi(1, "LINE", model::kprop.view(), model::vprop.view(), FArray<float>(700).view(), 0);
    ResultsHeader h;
    inihead(h);
    headen(h, 1, "LoadingCase", 1);
    FArray<float> v(4);
    ecrnbg(v.view(), 4, 1, 2, "2D Displacements");
    ecrebg(v.view(), 4, 1, 1, 1, 1, "2D Stress tensor");
}

TEST_F(ResultsFile, VerificationScanListsEveryHeader) {
    property_tables(1);
    fadres.iverfc = 2;
    write_one_case_file();
    // The screen text accumulates, so the scan is taken from this point on.
    const std::size_t mark = screen().size();
    verlec();
    const std::string scan = screen().substr(mark);
    auto line = [](std::string_view label, int32_t rec, std::string_view text) {
        std::string l = std::string(10, ' ') + std::string(label) + " enreg. No" + fformat1("(I5)", rec) + "   " +
                        std::string(text);
        return l + "\n";
    };
    // The first word of a header picks the label (1 file, 2 entity, 3 table), and its record count
    // leads to the next header. Files and tables are listed by their second text, entities by
    // their first. With one group the headers stand at 1, 2, 7, 9, 10 and 12.
    const std::string expected = "      \n"
                                 " VERIFICATION .rsv4 par balayage des en-tetes :\n"
                                 "      \n" +
                                 line("   FICHIER      ", 1, "LINE") + line("     ENTITE     ", 2, "Characteristics") +
                                 line("     ENTITE     ", 7, "Otherproperties") +
                                 line("     ENTITE     ", 9, "LoadingCase") +
                                 line("       TABLE    ", 10, "2D Displacements") +
                                 line("       TABLE    ", 12, "2D Stress tensor") + "      \n" +
                                 " FIN du fichier,     13 enregistrements lus\n" + "      \n";
    EXPECT_EQ(scan, expected);
    // The scan moves next_rec: the last block ends at record 13 and the writers had left 14, but
    // afterwards it is 13.
    EXPECT_EQ(fadres.next_rec, 13);
    EXPECT_NE(listing().find("FIN du fichier"), std::string::npos);

    // IVERFC 1: nothing.
    fadres.iverfc = 1;
    const std::size_t mark2 = screen().size();
    verlec();
    EXPECT_EQ(screen().size(), mark2);
}

TEST_F(ResultsFile, FindingASet) {
    property_tables(1);
    write_file_header("DTLI");
    ResultsHeader h;
    inihead(h);
    headen(h, 1, "TimeFunctions", 3);
    FArray<float> times(3);
    int32_t next = 0;
    ecrrea(30, fadres.next_rec, times.view(), 3, 250, next);
    // ecrrea works on the record number it is given and does not touch next_rec. Without this line
    // the first time step would overwrite the values of the time functions.
    fadres.next_rec = next;
    std::vector<int32_t> at;
    for (int32_t step = 1; step <= 5; ++step) {
        at.push_back(fadres.next_rec);
        inihead(h);
        headen(h, 1, "TimeStep", step);
        FArray<float> v(300);
        // 300 values take 2 records, so a step has 4 with its two headers and the steps start at
        // 11, 15, 19, 23 and 27.
        ecrnbg(v.view(), 300, 1, 300, "Temperature");
    }
    inihead(h);
    headen(h, 1, "FrequencyStepReal", 9);

    std::string keyword = "    ";
    int32_t number = 0, record = 0, last = 0, count = 0, mode = 0;
    // Mode 0 looks for the last set. The time functions and the closing frequency set are passed
    // over, so it gives step 5 at record 27 with a count of 5, while last is the end of the file,
    // record 31.
    lecdfr(30, keyword, number, record, last, count, mode);
    EXPECT_EQ(keyword, "DTLI");
    EXPECT_EQ(number, 5);
    EXPECT_EQ(record, at[4]);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(last, fadres.next_rec - 1);

    // Mode -1 from the record of step 2: found at once, mode becomes 1.
    number = 2;
    record = at[1];
    mode = -1;
    // Marker values: the direct search from a given record must leave last and keyword alone.
    last = -7;
    keyword = "xxxx";
    lecdfr(30, keyword, number, record, last, count, mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(record, at[1]);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(last, -7);
    EXPECT_EQ(keyword, "xxxx");

    // A frequency step is never found.
    number = 9;
    mode = 1;
    // Set 9 does exist as "FrequencyStepReal", yet the search does not match it and ends the run
    // with 417 in the status file.
    EXPECT_EQ(exit_status_of([&] { lecdfr(30, keyword, number, record, last, count, mode); }), 1);
    EXPECT_NE(status_file().find("417"), std::string::npos);
}

TEST_F(ResultsFile, AFileWithoutSetsIsNotValid) {
    property_tables(1);
    write_file_header();
    std::string keyword = "    ";
    int32_t number = 0, record = 0, last = 0, count = 0, mode = 0;
    EXPECT_EQ(exit_status_of([&] { lecdfr(30, keyword, number, record, last, count, mode); }), 1);
    // A file that has a header and properties but no set gives code 400, distinct from the 417 of
    // a set that is not found.
    EXPECT_NE(status_file().find("400"), std::string::npos);
}

TEST_F(ResultsFile, ReadingValuesBack) {
    FArray<float> v(600);
    for (int32_t i = 1; i <= 600; ++i) v(i) = 0.25f * static_cast<float>(i);
    int32_t next = 0;
    // Starting at record 4, the 600 values take records 4 to 6 and next becomes 7; reading must
    // end on the same number.
    ecrrea(30, 4, v.view(), 600, 250, next);
    FArray<float> back(600);
    int32_t after = 0;
    lecrea(30, 4, back.view(), 600, 250, after);
    EXPECT_EQ(after, next);
    for (int32_t i = 1; i <= 600; ++i) ASSERT_EQ(back(i), v(i)) << i;
    FArray<float> first(10);
    lectsp(first.view(), 10, 5, 30);
    // Record 5 is the second of the three, so its first word is value 251.
    EXPECT_EQ(first(1), v(251));
}

TEST_F(ResultsFile, ScattersOfGroupBlocks) {
    // Elements 1, 4, 5 in group 2; h = 2 points x 1 component; stride 3.
    elem.nelt = 5;
    FArray<int32_t> kpgre(5);
    const int32_t groups[5] = {2, 1, 1, 2, 2};
    for (int32_t e = 1; e <= 5; ++e) kpgre(e) = groups[e - 1];
    FArray<float> block(6);
    for (int32_t i = 1; i <= 6; ++i) block(i) = static_cast<float>(i);
    FArray<double> values(15);
    values.fill(-1.0);
    // The block is packed, two values per element of the group, while element e starts at (e - 1)
    // * 3 + 1 in the full array. Elements 1, 4 and 5 therefore fill places 1, 10 and 13 onwards,
    // and the third place of each keeps its -1.
    ranebg(block.view(), values.view(), kpgre.view(), 3, 2, 1, 3, 2);
    const double expected[15] = {1, 2, -1, -1, -1, -1, -1, -1, -1, 3, 4, -1, 5, 6, -1};
    for (int32_t i = 1; i <= 15; ++i) EXPECT_EQ(values(i), expected[i - 1]) << i;
    // A block of two elements fills the group's first two only.
    values.fill(-1.0);
    ranebg(block.view(), values.view(), kpgre.view(), 2, 2, 1, 3, 2);
    const double first_two[15] = {1, 2, -1, -1, -1, -1, -1, -1, -1, 3, 4, -1, -1, -1, -1};
    for (int32_t i = 1; i <= 15; ++i) EXPECT_EQ(values(i), first_two[i - 1]) << i;

    // Group 1 of two elements on nodes 7, 3 and 9, 3 (and an empty slot).
    FArray<int32_t> knte(6), kpnte(3), kp(2), work(10);
    const int32_t conn[6] = {7, 3, 0, 9, 3, 0};
    for (int32_t i = 1; i <= 6; ++i) knte(i) = conn[i - 1];
    kpnte(1) = 1;
    kpnte(2) = 4;
    kpnte(3) = 7;
    kp(1) = 1;
    kp(2) = 1;
    FArray<float> nodal_block(3);
    nodal_block(1) = 10.0f;
    nodal_block(2) = 20.0f;
    nodal_block(3) = 30.0f;
    FArray<double> nodal(10);
    nodal.fill(0.5);
    int32_t count = 0;
    // The nodes of the group are gathered once each in ascending order, zeros skipped: 7, 3, 9, 3
    // becomes 3, 7, 9 in work. Value k of the block goes to the k-th of them, so 10 lands on node
    // 3, and nodes outside the group keep 0.5.
    rannbg(nodal_block.view(), nodal.view(), knte.view(), kpnte.view(), kp.view(), work.view(), count, 2, 10, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(work(1), 3);
    EXPECT_EQ(work(2), 7);
    EXPECT_EQ(work(3), 9);
    EXPECT_EQ(nodal(3), 10.0);
    EXPECT_EQ(nodal(7), 20.0);
    EXPECT_EQ(nodal(9), 30.0);
    EXPECT_EQ(nodal(1), 0.5);
}

} // namespace
} // namespace voran
