/*
 * Checks the printed table of nodal values and the pivot report as text, and the unformatted
 * results file byte by byte. The routines take much of their input from global records such as
 * codl, impr, elem and reso, so the fixtures fill these before each call. Screen tests flush the
 * units, then filter the captured text down to the lines they compare. File tests write through
 * unit 22, close it, and compare its bytes with records assembled by hand.
 */
#include "fe/nodal_print.hpp"

#include "kernel/fortio/units.hpp"
#include "output/function_curves.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// The lines of the screen after the last heading underline, trailing blanks
// removed.
std::vector<std::string> lines_of(const std::string &text) {
    // Empty lines are kept, so an index into the result matches the line's place in the text; the
    // pivot test counts on this to find what a call has added.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> data_lines(const std::string &text) {
    std::vector<std::string> out;
    // A data line has a digit and no letter other than E, which is left out of the set because
    // exponents such as 5.00000E-01 contain it. Headings drop out through their other letters.
    for (const auto &l : lines_of(text))
        if (l.find_first_of("0123456789") != std::string::npos &&
            l.find_first_of("ABCDFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string::npos)
            out.push_back(l);
    return out;
}

class NodalPrint : public testing::FeFixture {
  protected:
    // work receives from prsol the numbers of the selected nodes, packed from the front; it needs
    // room for all nodes.
    std::vector<int32_t> kdlnc, kneq, kimso, work;
    std::vector<double> vdimp, u;

    // Builds a model from the number of degrees of freedom of each node. The pointers are running
    // sums: {2, 2, 2} gives kdlnc = {0, 2, 4, 6}, so node 2 owns numbers 3 and 4. Tests that need
    // other equations, values or selections change the arrays after this call, which resets them.
    void mesh(std::vector<int32_t> dofs_per_node, int32_t ndln) {
        const int32_t nnt = static_cast<int32_t>(dofs_per_node.size());
        codl.nnt = nnt;
        codl.ndln = ndln;
        kdlnc.assign(1, 0);
        for (int32_t d : dofs_per_node) kdlnc.push_back(kdlnc.back() + d);
        codl.ndlt = kdlnc.back();
        kneq.resize(codl.ndlt);
        for (int32_t j = 0; j < codl.ndlt; ++j) kneq[j] = j + 1;
        u.assign(codl.ndlt, 0.0);
        // Each value reveals its own number: a printed 2.5 can only be degree of freedom 5.
        for (int32_t j = 0; j < codl.ndlt; ++j) u[j] = 0.5 * (j + 1);
        vdimp.assign(4, 0.0);
        kimso.assign(nnt, 1);
        work.assign(nnt, 0);
        impr.impsol = 1;
    }
    void print() {
        prsol(FView<int32_t>(kdlnc.data(), kdlnc.size()), FView<double>(vdimp.data(), vdimp.size()),
              FView<int32_t>(kneq.data(), kneq.size()), FView<double>(u.data(), u.size()),
              FView<int32_t>(kimso.data(), kimso.size()), FView<int32_t>(work.data(), work.size()));
        // Text still held in a unit's buffer would be absent from screen(), so the units are
        // flushed before a test looks at it.
        io_flush_all();
    }
};

TEST_F(NodalPrint, SwitchOffPrintsNothing) {
    mesh({1, 1}, 1);
    impr.impsol = 0;
    print();
    EXPECT_EQ(screen(), "");
}

TEST_F(NodalPrint, OneValuePerNodeThreeNodesPerLine) {
    mesh({1, 1, 1, 1, 1}, 1);
    // Deselects node 3. The remaining nodes 1, 2, 4, 5 fill one line of three and a second line
    // with node 5 alone.
    kimso[2] = 0;
    print();
    // Only the first four entries are compared, as four nodes are selected.
    EXPECT_EQ(std::vector<int32_t>(work.begin(), work.begin() + 4), (std::vector<int32_t>{1, 2, 4, 5}));
    const auto lines = data_lines(screen());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "          1    5.00000E-01              2    1.00000E+00              4    2.00000E+00");
    EXPECT_EQ(lines[1], "          5    2.50000E+00");
}

TEST_F(NodalPrint, PrescribedUnnumberedAndInactiveDegreesOfFreedom) {
    mesh({2, 2, 2}, 2);
    u[0] = 1.23456749;  // rounded to 4 bytes before printing: 1.234568
    // A positive entry is an equation in u, a negative one points into vdimp, and 0 gives 0. Node
    // 1 thus shows u(1) and vdimp(2): the same number, but only the one from u passes through 4
    // bytes, hence 1.234568 beside 1.234567.
    kneq = {1, -2, 0, 2, 3, 4};
    vdimp = {0.0, 1.23456749, 0.0, 0.0};
    model::kdlei.allocate(6);
    model::kdlei.fill(0);
    // Degree of freedom 4 has equation 2, whose value is 1.0, but the non-zero mark makes it print
    // as 0.
    model::kdlei(4) = 1;
    print();
    const auto lines = data_lines(screen());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "           1     1.234568E+000    1.234567E+000                 2     0.000000E+000    "
                        "0.000000E+000");
    EXPECT_EQ(lines[1], "           3     1.500000E+000    2.000000E+000");
}

TEST_F(NodalPrint, MixedLayoutOneNodePerLineSevenValuesALine) {
    mesh({2, 8}, 8);
    kdlnc = {0, 2, 10};
    codl.ndln = 8;
    print();
    const auto lines = data_lines(screen());
    ASSERT_EQ(lines.size(), 3u);
    // Nodes of unequal size get a line each. Node 2 owns the values 1.5 to 5.0, eight in all, so
    // seven follow its number and the eighth stands alone on a continuation line.
    EXPECT_EQ(lines[0], "           1     5.000000E-001    1.000000E+000");
    EXPECT_EQ(lines[1].substr(0, 33), "           2     1.500000E+000   ");
    EXPECT_EQ(lines[2], " 5.000000E+000");
}

TEST_F(NodalPrint, NoSelectedNodePrintsTheHeadingOnly) {
    mesh({1, 1}, 1);
    kimso = {0, 0};
    print();
    EXPECT_NE(screen(), "");
    EXPECT_TRUE(data_lines(screen()).empty());
}

TEST_F(NodalPrint, PivotReport) {
    struct Row {
        std::vector<double> pivots;
        int32_t mexe;
        std::vector<std::string> tail;
    };
    const std::string b15(15, ' '), b29(29, ' ');
    // The minimum is sought twice, by magnitude and by signed value: among 2, -4, 0.5 these are
    // equation 3 and equation 2. The determinant is split into a number and a power of ten: 1e6 *
    // 1e6 * 1e-25 = 1e-13 appears as 1.0D-03 and -10. Without pivots the starting values 1.0D+38
    // and equation 0 remain.
    const Row rows[] = {
        {{2.0, -4.0, 0.5},
         0,
         {b15 + "PIVOT MINIMUM VALEUR ABSOLUE=  5.00000D-01 EQUATION:3",
          b29 + "VALEUR ALGEBRIQUE= -4.00000D+00 EQUATION:2", b29 + "DETERMINANT= -4.00000D+00 *10**0"}},
        {{1e6, 1e6, 1e-25},
         0,
         {b15 + "PIVOT MINIMUM VALEUR ABSOLUE=  1.00000D-25 EQUATION:3",
          b29 + "VALEUR ALGEBRIQUE=  1.00000D-25 EQUATION:3", b29 + "DETERMINANT=  1.00000D-03 *10**-10"}},
        // A zero pivot ends the scaling instead of looping.
        {{3.0, 0.0, 2.0},
         2,
         {b15 + "PIVOT MINIMUM VALEUR ABSOLUE=  0.00000D+00 EQUATION:2",
          b29 + "VALEUR ALGEBRIQUE=  0.00000D+00 EQUATION:2", b29 + "DETERMINANT=  0.00000D+00 *10**0"}},
        {{},
         0,
         {b15 + "PIVOT MINIMUM VALEUR ABSOLUE=  1.00000D+38 EQUATION:0",
          b29 + "VALEUR ALGEBRIQUE=  1.00000D+38 EQUATION:0", b29 + "DETERMINANT=  1.00000D+00 *10**0"}},
    };
    for (const Row &row : rows) {
        // The screen accumulates over the rows of the table, so the lines already there are
        // counted first.
        const std::size_t before = lines_of(screen()).size();
        std::vector<double> p = row.pivots;
        reso.neq = static_cast<int32_t>(p.size());
        esexe.mexe = row.mexe;
        // Added after neq is set, so it is no pivot; it keeps the array non-empty for the row
        // without pivots. Counted in neq, this zero would become the minimum.
        p.push_back(0.0);
        prpvts(FView<double>(p.data(), p.size()));
        io_flush_all();
        const auto all = lines_of(screen());
        ASSERT_GE(all.size(), before + 3);
        EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()), row.tail);
        // The list of pivots itself is expected only for mexe above 1, here the row with the zero
        // pivot.
        if (row.mexe > 1) {
            EXPECT_EQ(all[before + 2], "          PIVOTS DE LA MATRICE GLOBALE");
            EXPECT_EQ(all[before + 4], "      3.00000E+00 0.00000E+00 2.00000E+00");
        }
    }
}

// Expected bytes of an unformatted record.
struct Rec {
    std::vector<unsigned char> b;
    // Appends the four bytes with the highest first: 2 becomes 0, 0, 0, 2. The unsigned cast keeps
    // the shift well defined for negative values.
    Rec &i4(int32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>((static_cast<uint32_t>(v) >> s) & 255));
        return *this;
    }
    Rec &r4(float v) {
        uint32_t u;
        // Copies the bit pattern, so the comparison is exact and also covers infinity.
        std::memcpy(&u, &v, 4);
        return i4(static_cast<int32_t>(u));
    }
    Rec &text(const std::string &t, std::size_t w) {
        // Pads with blanks or cuts to exactly w characters: "AB" in a width of 5 becomes "AB" and
        // three blanks.
        std::string s = (t + std::string(w, ' ')).substr(0, w);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// Frames each record with its byte count, once before and once after the data. A record holding
// one integer therefore takes 4 + 4 + 4 = 12 bytes.
std::vector<unsigned char> file_of(const std::vector<Rec> &recs) {
    std::vector<unsigned char> out;
    for (const Rec &r : recs) {
        Rec len;
        len.i4(static_cast<int32_t>(r.b.size()));
        out.insert(out.end(), len.b.begin(), len.b.end());
        out.insert(out.end(), r.b.begin(), r.b.end());
        out.insert(out.end(), len.b.begin(), len.b.end());
    }
    return out;
}

class ResultsHead : public testing::FeFixture {
  protected:
    std::vector<int32_t> kprop{7, 8}, kdlnc{0, 2, 4};
    std::vector<double> vprop{2.5};

    void SetUp() override {
        // The base set-up comes first, so that the file is opened and the records are filled on
        // top of the state it leaves.
        FeFixture::SetUp();
        IoOpenSpec spec;
        spec.name = "AB_MODELLONG.resu";
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(22, spec), IO_OK);
        fresu.unit = 22;
        fadres.ipresu = 1;
        etumo.set_study("AB");
        // Longer than the five characters the head record keeps: the file name carries it in full,
        // the record only "MODEL".
        etumo.set_model("MODELLONG");
        datexe.text = "17/12/2026" + std::string(20, ' ');
        codl = Codl{2, 2, 2, 4};
        elem.nelt = 1;
        elem.ngrpe = 1;
        elem.ncg = 2;
        elem.ncm = 1;
        elem.nprel = 0;
        cont.nsig = 3;
    }
    // Closes the unit before reading, so that buffered records are on disk. Nothing can be written
    // to the unit afterwards, so a test calls this last.
    std::vector<unsigned char> written() {
        io_close(22);
        return read_bytes("AB_MODELLONG.resu");
    }
    void head() {
        sores1("LINE", FView<int32_t>(kprop.data(), 2), FView<double>(vprop.data(), 1), FView<int32_t>(kdlnc.data(), 3));
    }
};

TEST_F(ResultsHead, ModelHeadRecordsWithTheDatedTitle) {
    //           program  version (32, phase word at 22..32)          date
    nompr.text = "VORAN " + std::string("1.0   build 5        RECHERCHE  ") + "20261217";
    head();
    const std::string title =
        "VORAN xxx1.0   build 5        RECHERCHE  20261217 17/12/2026" + std::string(20, ' ');
    // Rec::text would silently pad or cut a title of the wrong length, so the length is checked
    // beforehand.
    ASSERT_EQ(title.size(), 80u);
    const std::vector<Rec> recs = {
        Rec().text(title, 80).text("LINE", 4).text("AB", 5).text("MODEL", 5),
        Rec().text("", 80),
        Rec().i4(2).i4(2).i4(4).i4(1).i4(1).i4(3),
        Rec().i4(2).i4(1).i4(0),
        Rec().text("INT*4", 10).text("KPROP", 30),
        Rec().i4(2),
        Rec().i4(7).i4(8),
        Rec().text("REAL*4", 10).text("VPROP", 30),
        Rec().i4(1),
        Rec().r4(2.5f),
        Rec().text("INT*4", 10).text("KDLNC", 30),
        Rec().i4(3),
        Rec().i4(0).i4(2).i4(4),
    };
    EXPECT_EQ(written(), file_of(recs));
}

TEST_F(ResultsHead, EmptyTableAndUndatedTitleAndSelectionBlock) {
    // With PRODUCTION as the phase word the title ends in 30 blanks, where RECHERCHE brings in the
    // text of datexe.
    nompr.text = "VORAN " + std::string("1.0   build 5        PRODUCTION ") + "20261217";
    // An empty table still writes its name and a count of 0, but no record of values: KDLNC
    // follows directly.
    elem.ncm = 0;
    head();
    std::vector<int32_t> flags{1, 0, 3};
    // Adds three records after the head: the number of flags, the flags, and then the first
    // argument, 2.
    sores2(2, FView<int32_t>(flags.data(), 3));
    const std::string title = "VORAN xxx1.0   build 5        PRODUCTION 20261217 " + std::string(30, ' ');
    const std::vector<Rec> recs = {
        Rec().text(title, 80).text("LINE", 4).text("AB", 5).text("MODEL", 5),
        Rec().text("", 80),
        Rec().i4(2).i4(2).i4(4).i4(1).i4(1).i4(3),
        Rec().i4(2).i4(0).i4(0),
        Rec().text("INT*4", 10).text("KPROP", 30),
        Rec().i4(2),
        Rec().i4(7).i4(8),
        Rec().text("REAL*4", 10).text("VPROP", 30),
        Rec().i4(0),
        Rec().text("INT*4", 10).text("KDLNC", 30),
        Rec().i4(3),
        Rec().i4(0).i4(2).i4(4),
        Rec().i4(3),
        Rec().i4(1).i4(0).i4(3),
        Rec().i4(2),
    };
    EXPECT_EQ(written(), file_of(recs));
}

// SetUp has already created the file, so it exists but must stay empty.
TEST_F(ResultsHead, SwitchOffWritesNothing) {
    fadres.ipresu = 0;
    head();
    std::vector<int32_t> flags{1};
    sores2(0, FView<int32_t>(flags.data(), 1));
    EXPECT_TRUE(written().empty());
}

TEST_F(ResultsHead, RealTablesFlushTinyValuesAndSaturate) {
    // 1e-38 is below the smallest normal 4-byte real, about 1.18e-38, and is expected as 0; 1e39
    // exceeds the largest, about 3.4e38, and becomes infinity.
    std::vector<double> v{1e-38, -2.0, 1e39};
    resu_real_table("DEPLA", FView<double>(v.data(), 3), 3, true);
    const std::vector<Rec> recs = {Rec().text("REAL*4", 10).text("DEPLA", 30), Rec().i4(3),
                                   Rec().r4(0.0f).r4(-2.0f).r4(std::numeric_limits<float>::infinity())};
    EXPECT_EQ(written(), file_of(recs));
}

// A record of the results file that cannot be written (here a file the
// unit can only read, as a full disk refuses it) stops the run with the
// write-error message, rather than ending normally with a shorter file.
TEST_F(ResultsHead, AFailedWriteStopsTheRun) {
    // SetUp has left unit 22 open on the ordinary results file; it is released here to be
    // connected to the read-only one.
    io_close(22);
    write_file("full.resu", "");
    std::filesystem::permissions(dir() / "full.resu", std::filesystem::perms::owner_read);
    IoOpenSpec spec;
    spec.name = "full.resu";
    spec.form = IoForm::Unformatted;
    // Old connects the existing file as it is, so the open succeeds and the refusal comes only
    // with the first write.
    spec.status = IoStatus::Old;
    ASSERT_EQ(io_open(22, spec), IO_OK);
    std::vector<double> v{1.0, 2.0};
    EXPECT_EQ(stops([&] { resu_real_table("DEPLA", FView<double>(v.data(), 2), 2); }), 1);
    EXPECT_NE(screen().find("STOP : cannot write on unit 22 (full.resu)"), std::string::npos) << screen();
    // The curve writer uses the same unit and has to stop in the same way.
    EXPECT_EQ(stops([&] { sofonc("LINE", "TEMPS", "DEPL", 2, FArray<double>{0.0, 1.0}, FArray<double>{0.0, 1.0}); }),
              1);
    io_close(22);
    EXPECT_EQ(read_file("full.resu"), "");
}

} // namespace
} // namespace voran
