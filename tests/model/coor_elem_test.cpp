#include "fe/mesh_queries.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/mesh_file.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/elem.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

class CoorElem : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        etumo.set_study("study");
        etumo.set_model("model");
    }
    bool has(const std::string &text) { return listing().find(text) != std::string::npos; }
};

TEST_F(CoorElem, CoordinatesFromTheDataFilePrintedThreeNodesToALine) {
    data("2 0\n4 2\n0 0  1.5 0\n 1.5 2 0 2\nELEM\n");
    blcoor();
    EXPECT_EQ(codl.nnt, 4);
    EXPECT_EQ(codl.ndim, 2);
    EXPECT_EQ(datafo.value, 0);
    EXPECT_DOUBLE_EQ(model::vcorg(7), 0.0);
    EXPECT_DOUBLE_EQ(model::vcorg(8), 2.0);
    EXPECT_EQ(next_data_line(), "ELEM");
    const std::string l = listing();
    EXPECT_NE(l.find("COORDINATE DEFINITION"), std::string::npos) << l;
    EXPECT_NE(l.find("(NNT) =           4\n"), std::string::npos);
    const std::string col = "        NODE         X            Y   ";
    EXPECT_NE(l.find(col + col + col + "\n"), std::string::npos) << l;
    EXPECT_NE(l.find("           1       0.0000       0.0000           2       1.5000       0.0000"
                     "           3       1.5000       2.0000\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("\n           4       0.0000       2.0000\n"), std::string::npos);
}

TEST_F(CoorElem, TableFormByDimensionAndMagnitude) {
    struct Row {
        const char *data;
        const char *line;
    };
    const Row rows[] = {
        {"2 0\n2 1\n999999.4 -1\n", "           1  999999.4000           2      -1.0000\n"},
        {"2 0\n2 1\n999999.5 -1\n", "           1   1.0000E+06           2  -1.0000E+00\n"},
        {"2 0\n2 3\n1 2 3 4 5 6\n",
         "           1       1.0000       2.0000       3.0000           2       4.0000       5.0000       6.0000\n"},
    };
    for (const Row &r : rows) {
        model::vcorg.deallocate();
        data(r.data);
        blcoor();
        EXPECT_NE(listing().find(r.line), std::string::npos) << listing();
    }
}

TEST_F(CoorElem, PrintLevelOneGivesTheCountsOnly) {
    data("3 0\n1 2\n0 0\n");
    blcoor();
    EXPECT_TRUE(has("(NDIM)"));
    EXPECT_FALSE(has("NODE"));
}

TEST_F(CoorElem, LetterInACoordinateRecordStopsWithTheReadErrorReport) {
    data("0 0\n2 2\n0 0\n1 x\nELEM\n");
    EXPECT_EQ(exit_status_of([] { blcoor(); }), 1);
    EXPECT_NE(screen().find("      MODULE : COOR"), std::string::npos) << screen();
    EXPECT_NE(screen().find("UNRECOGNIZED PARAMETER(S): TABLEAU DES COORD DES NOEUDS"), std::string::npos);
    EXPECT_NE(screen().find("       >>>>1 x"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), " 1000\n");
}

TEST_F(CoorElem, OutOfRangeSwitchesStop) {
    for (const char *text : {"0 2\n", "0 0\n3 4\n"}) {
        model::vcorg.deallocate();
        data(text);
        EXPECT_EQ(exit_status_of([] { blcoor(); }), 1) << text;
        EXPECT_EQ(status_file(), " 1001\n");
    }
    EXPECT_NE(screen().find("M1 ="), std::string::npos);
    EXPECT_NE(screen().find("NDIM ="), std::string::npos);
}

// Three SD2 elements (family 28, which reads nothing for its groups) over
// five nodes; group 2 is inactive.
const char *kElemData = "1 0\n3 2\n1 3 5 7\n1 2 2 3 4 5\nSD2 SD2\nSD2\n1 1 2\n"
                        "first group\n"
                        "second group                            I 7\n"
                        "COND\n";

void read_nodes() {
    codl.ndim = 2;
    codl.nnt = 5;
    datafo.value = 0;
    model::vcorg.allocate(10);
    model::vcorg.fill(0.0);
}

TEST_F(CoorElem, ElementsGroupsAndDegreesOfFreedom) {
    read_nodes();
    data(kElemData);
    blelem();
    EXPECT_EQ(elem.nelt, 3);
    EXPECT_EQ(elem.ngrpe, 2);
    EXPECT_EQ(elem.nnel, 2);
    EXPECT_EQ(elem.ntypes, 1);
    EXPECT_EQ(codl.ndln, 1);
    EXPECT_EQ(codl.ndlt, 5);
    EXPECT_EQ(loknte.value, 6);
    EXPECT_EQ(model::kprop(elem.ncg - 1), 1);
    EXPECT_EQ(model::kprop(elem.ncg), 1);
    EXPECT_EQ(model::kprop(2 * elem.ncg - 1), 0);
    EXPECT_EQ(model::kprop(2 * elem.ncg), 7);
    // Nodes 4 and 5 belong only to the inactive group.
    for (int32_t d = 1; d <= 5; ++d) EXPECT_EQ(model::kdlei(d), d >= 4 ? 1 : 0) << d;
    EXPECT_EQ(reso.neq, 5);
    EXPECT_EQ(model::kneq(5), 5);
    EXPECT_EQ(asse.ndle, 2);
    EXPECT_EQ(next_data_line(), "COND");
    const std::string l = listing();
    EXPECT_NE(l.find("ELEMENT DEFINITION"), std::string::npos);
    EXPECT_NE(l.find("(NELT) =           3\n"), std::string::npos);
    EXPECT_NE(l.find(std::string(23, ' ') + std::string(84, '-') + "\n"), std::string::npos);
    EXPECT_NE(l.find("second group\n"), std::string::npos) << l; // columns 41-80 blanked
}

// A reinforced-soil group adds its six variables to every integration
// point's, and its nodes carry the reinforcement displacement.
TEST_F(CoorElem, ReinforcedSoilGroupAddsItsPointVariables) {
    read_nodes();
    tvplas.nvar = 0;
    data("0 0\n1 1\n1 5\n1 2 3 4\nKBQ4\n1\ng\n1 1 0. 1000. .3\n1 0.01 0.\n1 1e-4 2e5\n1 30.\nCOND\n");
    blelem();
    EXPECT_EQ(tvplas.nvar, 4 + 6);
    EXPECT_EQ(codl.ndln, 3);
    EXPECT_EQ(asse.ndle, 12);
    EXPECT_EQ(model::vprop(1), 3.0);
    EXPECT_EQ(model::vprop(2), 3.0);
    EXPECT_EQ(model::vprop(3), 3.0);
    EXPECT_EQ(next_data_line(), "COND");
}

TEST_F(CoorElem, TypeNamesOnePerLineOrFourToALine) {
    read_nodes();
    data("0 0\n4 1\n1 2 3 4 5\n1 2 3 4\nSD2 SD3\nSD4 SD2345678910\n1 1 1 1\ng\n");
    blelem();
    const char *names[] = {"SD2     ", "SD3     ", "SD4     ", "SD234567"};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(model::ktype(i), names[i - 1]);
    EXPECT_EQ(elem.ntypes, 4);
}

// The running numbers within a family follow the type names read last,
// also when they are read again into the same array (another mesh in the
// same storage): nothing counted for the earlier names is reused.
TEST_F(CoorElem, RunningNumbersWithinAFamilyFollowTheTypeNamesReadLast) {
    elem.nelt = 4;
    model::ktype.allocate(4);
    data("MBQ4 RL2 MBQ4 MBT3\nRL2 RL2 RL2 MBQ4\n");
    lectyp(model::ktype, 4);
    int32_t n = 0;
    numpo(4, n, model::ktype, 1);
    EXPECT_EQ(n, 3);
    lectyp(model::ktype, 4);
    numpo(4, n, model::ktype, 1);
    EXPECT_EQ(n, 1);
    numpo(4, n, model::ktype, 9);
    EXPECT_EQ(n, 4);
}

TEST_F(CoorElem, DataChecksStopTheRun) {
    struct Row {
        const char *data;
        const char *status;
        const char *text;
    };
    const Row rows[] = {
        {"0 1\n", " 1001\n", "M1 ="},                                                    // mesh source mismatch
        {"0 0\n3 3\n1 2 3 4\n1 2 3\nSD2 SD2 SD2\n1 3 3\n", "  603\n", "there is no group"}, // group 2 missing
        {"0 0\n1 1\n1 3\n1 6\nSD2\n1\n", "  604\n", "larger than NNT"},                  // node NNT + 1
        {"0 0\n1 1\n1 3\n1 -2\nSD2\n1\n", "  604\n", "larger than NNT"},                 // negative node
        {"0 0\n1 1\n1 3\n1 2\nSD2\n4\n", " 1001\n", "KPGRE ="},                          // group above NGRPE
        {"0 0\n2 1\n1 3 2\n1 2\nSD2 SD2\n1 1\n", " 1001\n", "KPNTE ="},                  // decreasing pointers
        {"0 0\n1 1\n1 2\n1\nXX2\n1\n", "  600\n", "Element type \"XX2\""},                // unknown prefix
        {"0 0\n2 1\n1 2 3\n1 2\nSD2\n", " 1001\n", "NTX ="},                             // short type list
        {"0 0\n2 1\n1 2 x\n", " 1000\n", "POINTEUR DE NUMEROT. PNUMEL"},                  // bad pointer record
    };
    for (const Row &r : rows) {
        model::kpnte.deallocate();
        model::kdlei.deallocate();
        read_nodes();
        data(r.data);
        EXPECT_EQ(exit_status_of([] { blelem(); }), 1) << r.data;
        EXPECT_EQ(status_file(), r.status) << r.data;
        EXPECT_NE(screen().find(r.text), std::string::npos) << r.data << screen();
    }
}

// The pool LWA that bounds the number of elements is sized from the mesh:
// a mesh of more elements than the configured LWA is read, and LWA becomes
// its element count (it used to stop with message 305).  A count that the
// rest of the data cannot hold still stops with message 305.
TEST_F(CoorElem, ElementCountSizesLwa) {
    alloc.lwa = 2;
    read_nodes();
    data("0 0\n2 1\n1 2 3\n1 2\nSD2 SD2\n1 1\ng\n");
    EXPECT_EQ(exit_status_of([] { blelem(); }), -1);
    EXPECT_EQ(alloc.lwa, 2);
    model::kpnte.deallocate();
    model::kdlei.deallocate();
    alloc.lwa = 1;
    data("0 0\n2 1\n1 2 3\n1 2\nSD2 SD2\n1 1\ng\n");
    EXPECT_EQ(exit_status_of([] { blelem(); }), -1);
    EXPECT_EQ(alloc.lwa, 2);
    model::kpnte.deallocate();
    model::kdlei.deallocate();
    data("0 0\n2000 1\n1 2 3\n");
    EXPECT_EQ(exit_status_of([] { blelem(); }), 1);
    EXPECT_EQ(status_file().substr(0, 5), "  305");
}

TEST_F(CoorElem, GroupOfAFamilyNotBuiltStopsNamingTheType) {
    read_nodes();
    data("0 0\n1 1\n1 4\n1 2 3\nNBT3\n1\ng\n");
    EXPECT_EQ(exit_status_of([] { blelem(); }), 1);
    EXPECT_NE(screen().find("Element family 43 unknown"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), "  602\n");
}

// The control zone (columns 41 to 80) as stored files write it: its first
// non-blank character A or I, alone or followed by the group integer.  Any
// other text there is part of the title and controls nothing.
TEST_F(CoorElem, GroupTitleDecoding) {
    struct Row {
        int32_t column;
        const char *mark;
        int32_t active, integer, control; // control: the letter's column, 0 for none
    };
    const Row rows[] = {
        {45, "i3", 0, 3, 45},
        {50, "A", 1, 1, 50},
        {41, "A 12", 1, 12, 41},
        {44, "I   7", 0, 7, 44},
        {80, "I", 0, 1, 80},
        {30, "I", 1, 1, 0},            // before the zone
        {0, "", 1, 1, 0},              // no control
        {41, "IN SITU", 1, 1, 0},      // a word of the title
        {43, "FRICTION ANGLE I", 1, 1, 0},
        {41, "I 2.5", 1, 1, 0},        // not an integer
        {41, "I 7 layers", 1, 1, 0},   // more text after the integer
        {36, "LINING", 1, 1, 0},       // a word across column 41
    };
    for (const Row &r : rows) {
        std::string title(80, ' ');
        title.replace(0, 5, "TITLE");
        if (r.column > 0) title.replace(static_cast<std::size_t>(r.column - 1), std::string(r.mark).size(), r.mark);
        const std::string given = title;
        int32_t active = -1, integer = -1, control = -1;
        decoti(title, active, integer, control);
        EXPECT_EQ(active, r.active) << r.column << r.mark;
        EXPECT_EQ(integer, r.integer) << r.column << r.mark;
        EXPECT_EQ(control, r.control) << r.column << r.mark;
        // A control is blanked from the title; any other text stays in it.
        if (r.control > 0)
            EXPECT_EQ(title, given.substr(0, 40) + std::string(40, ' ')) << r.column << r.mark;
        else
            EXPECT_EQ(title, given) << r.column << r.mark;
    }
}

// The listing says of every group whether it is active and, when the title
// set it, from which column; a title that runs past column 40 is printed
// whole and leaves its group active.
TEST_F(CoorElem, GroupSummarySaysWhichGroupsAreActiveAndWhy) {
    read_nodes();
    data("1 0\n3 3\n1 3 5 7\n1 2 2 3 4 5\nSD2 SD2 SD2\n1 2 3\n"
         "first group\n"
         "second group                            I 7\n"
         "third group: lining with in situ stresses, friction angle 30\n"
         "COND\n");
    blelem();
    EXPECT_EQ(model::kprop(elem.ncg - 1), 1);
    EXPECT_EQ(model::kprop(2 * elem.ncg - 1), 0);
    EXPECT_EQ(model::kprop(2 * elem.ncg), 7);
    EXPECT_EQ(model::kprop(3 * elem.ncg - 1), 1);
    EXPECT_EQ(model::kprop(3 * elem.ncg), 1);
    EXPECT_EQ(next_data_line(), "COND");
    const std::string l = listing();
    EXPECT_NE(l.find("third group: lining with in situ stresses, friction angle 30\n"), std::string::npos) << l;
    EXPECT_NE(l.find("Activity of the groups (control in columns 41 to 80 of the title):\n"), std::string::npos)
        << l;
    EXPECT_NE(l.find("\n             Group       1 : active\n"), std::string::npos) << l;
    EXPECT_NE(l.find("\n             Group       2 : inactive, control I in column 41, group integer 7\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("\n             Group       3 : active\n"), std::string::npos) << l;
}

// Without a print level the listing gets no summary.
TEST_F(CoorElem, GroupSummaryFollowsThePrintLevel) {
    read_nodes();
    data(std::string("0") + (kElemData + 1));
    blelem();
    EXPECT_EQ(listing().find("Activity of the groups"), std::string::npos) << listing();
}

TEST_F(CoorElem, MeshFileWrittenThenReadBackGivesTheSameModel) {
    read_nodes();
    for (int32_t i = 1; i <= 10; ++i) model::vcorg(i) = 0.1 * i;
    data(kElemData);
    blelem();
    macrit();
    ASSERT_EQ(cmail2.state(), "DONE");
    const FArray<double> x = model::vcorg;
    const FArray<int32_t> knte = model::knte, kpnte = model::kpnte, kpgre = model::kpgre;
    const FArray<std::string> ktype = model::ktype;
    for (auto *a : {&model::knte, &model::kpnte, &model::kpgre, &model::kdlnc, &model::kdlei, &model::kneq,
                    &model::knemm, &model::kimso, &model::kimrc, &model::kprop})
        a->deallocate();
    model::vcorg.deallocate();
    model::kld.deallocate();
    model::ktype.deallocate();
    model::vprop.deallocate();
    codl = Codl{};
    elem.nelt = elem.ngrpe = 0;

    data("0 1\n0 1\nfirst group\nsecond group                            I 7\n");
    blcoor();
    EXPECT_EQ(codl.nnt, 5);
    EXPECT_EQ(codl.ndim, 2);
    for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(model::vcorg(i), x(i));
    blelem();
    EXPECT_EQ(cmail1.unit, 0);
    ASSERT_EQ(model::knte.size(), knte.size());
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(model::knte(k), knte(k));
    for (int32_t e = 1; e <= 3; ++e) {
        EXPECT_EQ(model::kpgre(e), kpgre(e));
        EXPECT_EQ(model::ktype(e), ktype(e));
    }
    EXPECT_EQ(model::kpnte(4), kpnte(4));
    EXPECT_EQ(codl.ndlt, 5);
}

TEST_F(CoorElem, MeshFileWhoseCountsExceedItsSizeIsRefusedBeforeAllocating) {
    read_nodes();
    data(kElemData);
    blelem();
    macrit();
    std::string name(80, ' ');
    finom("mail", name);
    name = trim(name);
    std::vector<unsigned char> bytes = read_bytes(name);
    // The counts record follows the head (250 bytes) and the keyword (4),
    // each framed by two 4-byte lengths: NNT is at byte 274, big-endian.
    ASSERT_GT(bytes.size(), 282u);
    ASSERT_EQ(bytes[277], 5); // NNT = 5
    const uint32_t nnt = 1000000; // 2 x 1e6 coordinates: far more than the file holds
    for (int k = 0; k < 4; ++k) bytes[274 + k] = static_cast<unsigned char>(nnt >> (24 - 8 * k));
    write_file(name, std::string(bytes.begin(), bytes.end()));
    model::vcorg.deallocate();
    data("0 1\n");
    EXPECT_EQ(exit_status_of([] { blcoor(); }), 1);
    EXPECT_EQ(status_file(), "  400\n");
    EXPECT_FALSE(model::vcorg.allocated());
}

// ELEM sizes its tables from the element counts and the last pointer of the
// mesh file: a file too short for the records they imply is refused before
// the tables are allocated, as COOR refuses its node counts.
TEST_F(CoorElem, MeshFileWhoseElementCountsExceedItsSizeIsRefusedBeforeAllocating) {
    read_nodes();
    data(kElemData);
    blelem();
    macrit();
    std::string name(80, ' ');
    finom("mail", name);
    name = trim(name);
    const std::vector<unsigned char> written = read_bytes(name);
    // Records: head (250 bytes), "COOR", NNT and NDIM, 10 coordinates,
    // "ELEM", NELT and NGRPE, then the 4 pointers; each framed by two 4-byte
    // lengths.  NELT is at byte 390, the last pointer at byte 418.
    ASSERT_GT(written.size(), 422u);
    ASSERT_EQ(written[393], 3); // NELT = 3
    ASSERT_EQ(written[421], 7); // KPNTE(4) = 7
    struct Row {
        std::size_t at;
        uint32_t value;
    };
    const Row rows[] = {{390, 900}, {418, 2000000000u}};
    for (const Row &r : rows) {
        std::vector<unsigned char> bytes = written;
        for (int k = 0; k < 4; ++k) bytes[r.at + k] = static_cast<unsigned char>(r.value >> (24 - 8 * k));
        write_file(name, std::string(bytes.begin(), bytes.end()));
        for (auto *a : {&model::knte, &model::kpnte, &model::kpgre, &model::kdlnc, &model::kdlei, &model::kneq,
                        &model::knemm, &model::kimso, &model::kimrc, &model::kprop})
            a->deallocate();
        model::vcorg.deallocate();
        model::kld.deallocate();
        model::ktype.deallocate();
        model::vprop.deallocate();
        data("0 1\n0 1\nfirst group\nsecond group\n");
        blcoor();
        EXPECT_EQ(exit_status_of([] { blelem(); }), 1) << r.at;
        EXPECT_EQ(status_file(), "  400\n") << r.at;
        EXPECT_FALSE(model::knte.allocated()) << r.at;
        if (r.at == 390) {
            EXPECT_FALSE(model::kpnte.allocated());
        }
        ficclo(cmail1.unit);
    }
}

// A mesh file of elements without a connectivity (NELT > 0 and the last
// pointer 1) holds no mesh: its empty connectivity record would be taken
// for the type names and every record after it shifted.  It is refused
// naming the file and the counts, before any table is sized from them.
TEST_F(CoorElem, MeshFileOfElementsWithoutConnectivityIsRefused) {
    read_nodes();
    data(kElemData);
    blelem();
    for (int32_t e = 1; e <= 4; ++e) model::kpnte(e) = 1;
    model::knte.allocate(0);
    macrit();
    for (auto *a : {&model::knte, &model::kpnte, &model::kpgre, &model::kdlnc, &model::kdlei, &model::kneq,
                    &model::knemm, &model::kimso, &model::kimrc, &model::kprop})
        a->deallocate();
    model::vcorg.deallocate();
    model::kld.deallocate();
    model::ktype.deallocate();
    model::vprop.deallocate();
    std::string name(80, ' ');
    finom("mail", name);
    name = trim(name);
    data("0 1\n0 1\nfirst group\nsecond group\n");
    blcoor();
    EXPECT_EQ(exit_status_of([] { blelem(); }), 1);
    EXPECT_EQ(status_file(), "  400\n");
    EXPECT_NE(screen().find(" **** mesh file: NELT = 3 elements and a connectivity of L = 0 nodes ****"),
              std::string::npos)
        << screen();
    EXPECT_NE(screen().find(name), std::string::npos) << screen();
    EXPECT_FALSE(model::knte.allocated());
    EXPECT_FALSE(model::ktype.allocated());
}

// A coordinate of the mesh file that is an infinity or a NaN is refused
// naming the module and the file, as in the data file (status 1000).
TEST_F(CoorElem, MeshFileWithACoordinateThatIsNotFiniteIsRefused) {
    read_nodes();
    data(kElemData);
    blelem();
    macrit();
    std::string name(80, ' ');
    finom("mail", name);
    name = trim(name);
    std::vector<unsigned char> bytes = read_bytes(name);
    // The coordinates follow the counts record (ending at byte 286) and
    // their record's length: the third one (x of node 2) at byte 306.
    ASSERT_GT(bytes.size(), 314u);
    const uint64_t nan = 0x7FF8000000000000ULL;
    for (int k = 0; k < 8; ++k) bytes[306 + k] = static_cast<unsigned char>(nan >> (56 - 8 * k));
    write_file(name, std::string(bytes.begin(), bytes.end()));
    model::vcorg.deallocate();
    modex.keyword = "COOR";
    data("0 1\n");
    EXPECT_EQ(exit_status_of([] { blcoor(); }), 1);
    EXPECT_EQ(status_file(), " 1000\n");
    EXPECT_NE(screen().find(" **** Module COOR: file " + name +
                            " holds a real that is not a finite number (an infinity or a NaN) ****"),
              std::string::npos)
        << screen();
}

TEST_F(CoorElem, OldMeshFileIsRefusedAndAnotherStudyWarned) {
    read_nodes();
    data(kElemData);
    blelem();
    macrit();
    std::string name(80, ' ');
    finom("mail", name);
    name = trim(name);
    std::vector<unsigned char> bytes = read_bytes(name);
    ASSERT_GT(bytes.size(), 40u);
    // Study name "other" instead of "study".
    for (int k = 0; k < 5; ++k) bytes[4 + k] = static_cast<unsigned char>("other"[k]);
    std::string text(bytes.begin(), bytes.end());
    write_file(name, text);
    model::vcorg.deallocate();
    data("0 1\n");
    blcoor();
    EXPECT_NE(screen().find("      Le nom lu dans le fichier de maillage    (other)"), std::string::npos) << screen();
    ficclo(cmail1.unit);

    text[4 + 10 + 19] = '2'; // column 20 of T1: major version 2
    write_file(name, text);
    model::vcorg.deallocate();
    data("0 1\n");
    EXPECT_EQ(exit_status_of([] { blcoor(); }), 1);
    EXPECT_EQ(status_file(), "  401\n");
}

} // namespace
} // namespace voran
