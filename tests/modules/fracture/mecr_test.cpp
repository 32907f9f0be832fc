// Module MECR: the element-pool check, the storage plan that fits the
// matrix buffer, the crack options (defaults, FAC, RIC, LOI, the refused
// fatigue constants, the end of the file), the scan of COND and CHAR into
// one scratch file per option kind (generated sets, every block kept, a
// later COND replacing an earlier one, the refusals), and the records left
// for the modules after MECR.
#include "fe/skyline_plan.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"
#include "records/fe.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/modules/module_run.hpp"

#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace voran {
namespace {

// Base of the fixtures in this file: start() runs once the ModuleRun part is set up, so a test
// body begins with the run already started and only has to fill the records its own call reads.
class Mecr : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
};

// ---------------------------------------------------------------------------

struct PoolCase {
    // Number of elements of the model and words of the pool. The test sets nelm to twice nelt, so
    // the pool must hold 3 x 2 x nelt words: 3000 for 500 elements, 2400 for 400.
    int32_t nelt, lwa;
    bool passes;
    // The size the message proposes, with the leading blanks of its six-character field; empty
    // when the check passes and prints nothing.
    const char *advice;
};

class MecrPool : public Mecr, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(MecrPool, ElementPoolHoldsThreeMeshesOfTwiceTheModel) {
    const PoolCase c = GetParam();
    limtab.nelm = 2 * c.nelt;
    alloc.lwa = c.lwa;
    // exit_status_of gives -1 when the call returns normally, so -1 means that the check let the
    // run go on and 1 that it stopped it.
    const int status = testing::exit_status_of([] { check_element_pool(); });
    if (c.passes) {
        EXPECT_EQ(status, -1);
        EXPECT_EQ(screen().find("KTYPER"), std::string::npos);
        return;
    }
    EXPECT_EQ(status, 1);
    const std::string lines = std::string("\n Manque d'espace pour KTYPER :\n Porter LWA a ") + c.advice +
                              " dans DEDIVA\n\n";
    EXPECT_NE(screen().find(lines), std::string::npos) << screen();
    // The listing and the message file are read back from disk, so what is still buffered has to
    // be written first.
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.list").find(lines), std::string::npos);
    EXPECT_NE(read_file("etude_calc.mesg").find("9999"), std::string::npos);
}

// The first two cases sit on either side of the limit: 3000 words are just enough for 500
// elements, 2999 are one short. The size advised lies above the need itself: 4000 for a need of
// 3000, 3000 for a need of 2400.
INSTANTIATE_TEST_SUITE_P(Cases, MecrPool,
                         ::testing::Values(PoolCase{500, 3000, true, ""}, PoolCase{500, 2999, false, "  4000"},
                                           PoolCase{400, 2000, false, "  3000"}));

// ---------------------------------------------------------------------------

// Ten equations of column heights 0, 1, ..., 9: 45 terms.
FArray<int64_t> triangle_profile() {
    // Pointers have one entry more than the equations, so that kld(j + 1) - kld(j) is the height
    // of column j for the last column too. The values run 1, 1, 2, 4, 7, 11, 16, 22, 29, 37, 46,
    // and 46 - 1 gives the 45 terms. The function also sets the sizes in reso and asse, so it must
    // be called before the plan is made.
    FArray<int64_t> kld(11);
    kld(1) = 1;
    for (int32_t j = 1; j <= 10; ++j) kld(j + 1) = kld(j) + (j - 1);
    reso.neq = 10;
    reso.hmean = 5;
    asse.nkg = 45;
    return kld;
}

TEST_F(Mecr, AProfileThatFitsStaysInOneBlock) {
    FArray<int64_t> kld = triangle_profile();
    // keb takes one entry more than kpb because block b covers equations keb(b) to keb(b + 1) - 1,
    // and the last block needs a closing entry.
    mecr_m::keb.allocate(501);
    mecr_m::kpb.allocate(500);
    alloc.matrix_limit = 1000;
    alloc.in_use = 0;
    // The second argument is the buffer length in terms; 45 is exactly the profile, the smallest
    // buffer that still allows a single block of this matrix.
    plan_mecr_matrix(kld.view(), 45);
    EXPECT_EQ(matrix.nbloc, 1);
    EXPECT_EQ(matrix.lbloc, 45);
    EXPECT_EQ(mecr_m::keb(1), 1);
    // The closing entry is the number of equations plus one: 10 + 1.
    EXPECT_EQ(mecr_m::keb(2), 11);
}

TEST_F(Mecr, AProfileLongerThanTheBufferIsSplitIntoBlocksThatFit) {
    // The pool would take the whole profile in one block, but the buffer
    // planned for the module holds only 30 terms: blocks of at most 15.
    FArray<int64_t> kld = triangle_profile();
    mecr_m::keb.allocate(501);
    mecr_m::kpb.allocate(500);
    alloc.matrix_limit = 1000;
    alloc.in_use = 0;
    plan_mecr_matrix(kld.view(), 30);
    // An assertion that ends the test, since the checks after it would say nothing about splitting
    // if there were one block.
    ASSERT_GT(matrix.nbloc, 1);
    EXPECT_EQ(matrix.lbloc, 15);
    EXPECT_EQ(mecr_m::keb(1), 1);
    EXPECT_EQ(mecr_m::keb(matrix.nbloc + 1), 11);
    // The length of a block is the difference of the column pointers at its two ends. Columns 1 to
    // 6, for instance, hold kld(7) - kld(1) = 16 - 1 = 15 terms, which just fits; column 7 with
    // its 6 terms would no longer go in.
    for (int32_t b = 1; b <= matrix.nbloc; ++b)
        EXPECT_LE(kld(mecr_m::keb(b + 1)) - kld(mecr_m::keb(b)), 15) << "block " << b;
}

// ---------------------------------------------------------------------------

struct OptionCase {
    const char *name;
    const char *data;
    // Expected values after reading: ric, irc, fac and ifc are words 2, 3, 5 and 6 of parfis, and
    // ipil is expected in both ipil1 and ipil2.
    int32_t ric, irc, fac, ifc, ipil, idev, iloi, icrit, nrem;
    double coef;
};

class MecrOptions : public Mecr, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(MecrOptions, CrackOptionsSetTheirRecords) {
    const OptionCase c = GetParam();
    fonfis.nfon = 2;
    fonfis.hfon(1) = 0.3;
    fonfis.hfon(2) = 0.6;
    // NREM starts at 1 so that a change shows: the cases without LOI must leave it at 1, while LOI
    // replaces it by its second number, 0 or 4 here.
    activ.nrem() = 1;
    open_data(c.data);
    read_crack_options();
    EXPECT_EQ(parfis.word(2), c.ric);
    EXPECT_EQ(parfis.word(3), c.irc);
    EXPECT_EQ(parfis.word(5), c.fac);
    EXPECT_EQ(parfis.word(6), c.ifc);
    EXPECT_EQ(prog1.ipil1(), c.ipil);
    EXPECT_EQ(prog1.ipil2(), c.ipil);
    EXPECT_EQ(prog1.idev(), c.idev);
    EXPECT_EQ(prog1.iloi(), c.iloi);
    EXPECT_EQ(prog1.icrit(), c.icrit);
    EXPECT_EQ(activ.nrem(), c.nrem);
    EXPECT_EQ(prog6.coef, c.coef);
    // The line that ended the list is the next keyword.
    std::string word(4, ' ');
    ASSERT_EQ(fread(esexe.data_unit, "(A4)", word), IO_OK);
    EXPECT_EQ(word, "LINE");
}

// Columns follow OptionCase. FAC with -3 gives ifc 0 and leaves ipil at 2, while FAC with 1 gives
// ifc 1 and ipil 1; its keyword is also indented, to show that leading blanks are accepted. Two
// RIC options leave ric at 2 and irc at the last value read, 4. In DevCrtLoi2, CRT sets icrit to
// -1 and the 1.2 after LOI replaces the default coef of 1.5.
const OptionCase kOptions[] = {
    {"Defaults", "LINE\n", 0, 0, 0, 2, 2, 0, 0, 0, 1, 1.5},
    {"FacNegative", "FAC\n-3\nLINE\n", 0, 0, 1, 0, 2, 0, 0, 0, 1, 1.5},
    {"FacOne", "  FAC\n1\nLINE\n", 0, 0, 1, 1, 1, 0, 0, 0, 1, 1.5},
    {"RicTwice", "RIC\n1\nRIC\n4\nLINE\n", 2, 4, 0, 2, 2, 0, 0, 0, 1, 1.5},
    {"DevCrtLoi2", "DEV\n2\nCRT\n0.5 3.0\nLOI\n2 0\n1.2\nLINE\n", 0, 0, 0, 2, 2, 2, 2, -1, 0, 1.2},
    {"Loi1", "LOI\n1 4\n2.5\n3.0 1.0E-10\nLINE\n", 0, 0, 0, 2, 2, 0, 1, 0, 4, 2.5},
};

// The last argument names each test after its case, so the names in the table must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, MecrOptions, ::testing::ValuesIn(kOptions),
                         [](const ::testing::TestParamInfo<OptionCase> &i) { return std::string(i.param.name); });

struct LawRefusalCase {
    const char *name;
    const char *data;
    // Text that must appear on the screen: the name of the refused parameter, in two cases with
    // its value as printed.
    const char *parameter;
};

class MecrLawRefusals : public Mecr, public ::testing::WithParamInterface<LawRefusalCase> {};

// The fatigue law needs a positive exponent and coefficient; law 2 (in the
// Rice integral) has no record of its constants and would advance no tip,
// so a run that propagates (NREM 1 or more) cannot take it.
TEST_P(MecrLawRefusals, ALawItsDataCannotDriveIsRefusedWhenRead) {
    const LawRefusalCase c = GetParam();
    fonfis.nfon = 1;
    open_data(c.data);
    EXPECT_EQ(testing::exit_status_of([] { read_crack_options(); }), 1);
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.mesg").find("1001"), std::string::npos);
    EXPECT_NE(screen().find(c.parameter), std::string::npos) << screen();
}

// The constants are read exponent first, then coefficient. The last case asks for law 2 with NREM
// 3; the same law with NREM 0 is accepted in kOptions.
const LawRefusalCase kLawRefusals[] = {
    {"ExponentZero", "LOI\n1 2\n1.5\n0.0 1.0E-3\nLINE\n", "ZEXPO = 0.00000E+00"},
    {"CoefficientNegative", "LOI\n1 2\n1.5\n2.0 -1.0E-3\nLINE\n", "ZCOEF = -1.00000E-03"},
    {"CoefficientZero", "LOI\n1 2\n1.5\n2.0 0.0\nLINE\n", "ZCOEF"},
    {"LawInTheRiceIntegral", "LOI\n2 3\n1.2\nLINE\n", "ILOI"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MecrLawRefusals, ::testing::ValuesIn(kLawRefusals),
                         [](const ::testing::TestParamInfo<LawRefusalCase> &i) { return std::string(i.param.name); });

TEST_F(Mecr, RicSetsTheContourRadiiOfEveryCrack) {
    fonfis.nfon = 2;
    fonfis.hfon(1) = 0.3;
    fonfis.hfon(2) = 0.6;
    open_data("RIC\n1\nLOI\n1 2\n1.0\n3.5 2.0E-3\nLINE\n");
    read_crack_options();
    // Both radii are proportional to hfon: for 0.3 they are 0.5 and 0.09, for 0.6 they are 1.0 and
    // 0.18. In donfis and trsfis the values of one quantity lie side by side, crack after crack,
    // and the next quantity checked starts 11 words further on.
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(donfis.word(4 + i), 3);
        EXPECT_EQ(donfis.word(15 + i), 72);
        EXPECT_DOUBLE_EQ(trsfis.word(i), 1.6666666666666667 * fonfis.hfon(i));
        EXPECT_DOUBLE_EQ(trsfis.word(11 + i), 0.3 * fonfis.hfon(i));
    }
    EXPECT_EQ(prog2.zexpo(), 3.5);
    EXPECT_EQ(prog2.zcoef(), 2.0e-3);
}

TEST_F(Mecr, OptionsEndingTheFileGiveNoLineBack) {
    fonfis.nfon = 1;
    open_data("DEV\n1\n");
    read_crack_options();
    EXPECT_EQ(prog1.idev(), 1);
    std::string word(4, ' ');
    // DEV and its value are the whole file, so there is no ending line to hand back and the next
    // read must fail instead of finding an option again.
    EXPECT_NE(fread(esexe.data_unit, "(A4)", word), IO_OK);
}

// ---------------------------------------------------------------------------

// Twelve nodes at x = node number, y = 10 x node number; NDLT 24.
class MecrScan : public Mecr {
  protected:
    void SetUp() override {
        Mecr::SetUp();
        codl.ndim = 2;
        codl.nnt = 12;
        codl.ndln = 2;
        codl.ndlt = 24;
        // Coordinates are stored in pairs, x of node n at 2n - 1 and y at 2n. Because x equals the
        // node number, a record of points tells which nodes were chosen, and y = 10 x shows that
        // the pairs were not mixed up.
        model::vcorg.allocate(24);
        for (int32_t n = 1; n <= 12; ++n) {
            model::vcorg(2 * n - 1) = n;
            model::vcorg(2 * n) = 10.0 * n;
        }
        // Work arrays that read_mecr_data needs, allocated here because the tests call it
        // directly: 12 words for one value per node, 24 for one per degree of freedom.
        mecr_m::kncl.allocate(12);
        mecr_m::xcl.allocate(24);
        mecr_m::vcl.allocate(24);
        mecr_m::knfp.allocate(24);
        fonfis.nfon = 1;
    }
    void TearDown() override {
        // The module arrays are global, so they are released before the base fixture closes, or
        // the next test would find them still allocated.
        mecr_m::release_all();
        Mecr::TearDown();
    }

    // Scans `data` up to its MECR line from the start of the file.
    void scan(const std::string &data) {
        // The loop looks for the MECR line and notes the position just after it; read_mecr_data
        // receives that position as the end of the part to scan. The blocks before MECR are passed
        // over here as plain four-character words, and end stays 0 if no MECR line is found.
        open_data(data);
        std::string word(4, ' ');
        int64_t end = 0;
        while (fread(esexe.data_unit, "(A4)", word) == IO_OK)
            if (word == "MECR") {
                io_tell(esexe.data_unit, end);
                break;
            }
        read_mecr_data(-1, end);
    }

    // Reads a scratch file record by record. next() refills the same buffer at each call, so a
    // record has to be decoded before the next one is asked for.
    struct Reader {
        int32_t unit;
        std::vector<unsigned char> bytes;
        BigEndianReader next() {
            bytes.clear();
            EXPECT_EQ(io_read_record(unit, bytes), IO_OK);
            return BigEndianReader(bytes);
        }
    };
    // First integer of a record; whatever follows it in the record is ignored.
    static int32_t i4(BigEndianReader r) {
        int32_t v = 0;
        EXPECT_TRUE(r.get_i4(v));
        return v;
    }
    // A record of a count and that many points; the x of each point.
    static std::vector<double> points(BigEndianReader r) {
        int32_t n = 0;
        EXPECT_TRUE(r.get_i4(n));
        std::vector<double> x;
        for (int32_t k = 0; k < n; ++k) {
            double a = 0.0, b = 0.0;
            EXPECT_TRUE(r.get_r8(a));
            EXPECT_TRUE(r.get_r8(b));
            EXPECT_EQ(b, 10.0 * a);
            x.push_back(a);
        }
        return x;
    }
};

TEST_F(MecrScan, GenerationWithANegativeStepAndEveryNulBlockKept) {
    // The line after NUL or IMP tells how nodes are given: 1 for first, last and step, 2 for a
    // count and a list. Here 10 2 -4 generates 10, 6, 2. IMP gives values for nodes 3 and 7, and a
    // second NUL block follows it, so both NUL blocks must end up in the same file although
    // another kind came between them.
    scan("TEST\nCOND\n0\nNUL\n1\n10 2 -4\n1 1\n0\nIMP\n2\n2 3 7\n2\n0.5 -0.25\n0\nNUL\n2\n1 12\n0 1\n0\n"
         "MECR\n0\n1 2 3\n");
    // A unit of 0 means that no file was opened for the kind. The test stops here if one is
    // missing, since the readers below need a real unit.
    ASSERT_NE(mecr_m::files.nul, 0);
    ASSERT_NE(mecr_m::files.imp, 0);
    EXPECT_EQ(mecr_m::files.rep, 0);
    EXPECT_EQ(mecr_m::files.sol, 0);
    EXPECT_EQ(prog7.nrl0(1, 1), 1);
    EXPECT_EQ(prog7.nrl0(3, 1), 3);
    Reader nul{mecr_m::files.nul, {}};
    // The scan leaves the unit where its last record was written, so it is rewound before reading.
    io_rewind(nul.unit);
    // A NUL block is three records: how the nodes were given (1 or 2), the points, and the two
    // direction flags. The 0 that ended the first NUL in the data is not in the file: the second
    // block follows directly, and a single 0 closes the whole file.
    EXPECT_EQ(i4(nul.next()), 1);
    EXPECT_EQ(points(nul.next()), (std::vector<double>{10, 6, 2}));
    {
        BigEndianReader r = nul.next();
        int32_t a = 0, b = 0;
        r.get_i4(a);
        r.get_i4(b);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 1);
    }
    EXPECT_EQ(i4(nul.next()), 2);
    EXPECT_EQ(points(nul.next()), (std::vector<double>{12}));
    nul.next();
    EXPECT_EQ(i4(nul.next()), 0);
    Reader imp{mecr_m::files.imp, {}};
    io_rewind(imp.unit);
    // An IMP block has four records: how the nodes were given, the points, the direction, and one
    // value per point, in the order of the points.
    EXPECT_EQ(i4(imp.next()), 2);
    EXPECT_EQ(points(imp.next()), (std::vector<double>{3, 7}));
    EXPECT_EQ(i4(imp.next()), 2);
    BigEndianReader v = imp.next();
    double v1 = 0.0, v2 = 0.0;
    v.get_r8(v1);
    v.get_r8(v2);
    EXPECT_EQ(v1, 0.5);
    EXPECT_EQ(v2, -0.25);
    EXPECT_EQ(i4(imp.next()), 0);
}

TEST_F(MecrScan, ALaterCondReplacesAndEveryCharAddsUp) {
    // Two COND and two CHAR blocks are mixed. The first COND holds NUL and the last holds IMP, so
    // the NUL file must be gone; the SOL and PUR of the first CHAR must survive beside the PNU and
    // PUR of the second.
    scan("TEST\nCOND\n0\nNUL\n1\n1 3 1\n1 1\n0\nCHAR\n0\nSOL\n0\n2\n1 4\n1\n2.0\n0\nPUR\n1 3\n1 2 3\n5.0\n"
         "CHAR\n0\nPNU\n1 2\n4 5\n1.0 2.0\nPUR\n2 2\n6 7 8 9\n-1.0\nCOND\n0\nIMP\n2\n1 5\n1\n1.0\n0\nCUR\n"
         "MECR\n0\n1 2 3\n");
    EXPECT_EQ(mecr_m::files.nul, 0);
    EXPECT_NE(mecr_m::files.imp, 0);
    EXPECT_NE(mecr_m::files.sol, 0);
    EXPECT_EQ(mecr_m::files.npur, 2);
    EXPECT_EQ(mecr_m::files.npnu, 1);
    EXPECT_EQ(mecr_m::files.ncur, 0);
    Reader pur{mecr_m::files.pur, {}};
    io_rewind(pur.unit);
    // A pressure load is three records: faces and nodes per face, the points, and the value. The
    // second load has 2 faces of 2 nodes, hence 4 points. Its point record has no leading count,
    // so it cannot be read with points(), and the number of points comes from the expected list.
    for (const auto &[faces, nodes, x, value] :
         std::vector<std::tuple<int32_t, int32_t, std::vector<double>, double>>{{1, 3, {1, 2, 3}, 5.0},
                                                                                {2, 2, {6, 7, 8, 9}, -1.0}}) {
        BigEndianReader head = pur.next();
        int32_t a = 0, b = 0;
        head.get_i4(a);
        head.get_i4(b);
        EXPECT_EQ(a, faces);
        EXPECT_EQ(b, nodes);
        BigEndianReader xy = pur.next();
        for (double want : x) {
            double px = 0.0, py = 0.0;
            xy.get_r8(px);
            xy.get_r8(py);
            EXPECT_EQ(px, want);
        }
        BigEndianReader v = pur.next();
        double got = 0.0;
        v.get_r8(got);
        EXPECT_EQ(got, value);
    }
    // The CUR line after the last COND is no option of COND: the scan
    // passed over it to the MECR records.
    EXPECT_EQ(prog7.nrl0(2, 1), 2);
}

struct RefusalCase {
    const char *name;
    const char *block;
    // Name that the refusal must print: a data item for wrong values, or the option itself when
    // MECR does not take it.
    const char *parameter;
};

class MecrRefusals : public MecrScan, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MecrRefusals, DataMecrCannotCarryIsRefusedWhenRead) {
    const RefusalCase c = GetParam();
    // The block is placed between the TEST and MECR lines, and the stop must come from scanning
    // it.
    const int status = testing::exit_status_of([&] { scan(std::string("TEST\n") + c.block + "MECR\n0\n1 2 3\n"); });
    EXPECT_EQ(status, 1);
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.mesg").find("1001"), std::string::npos);
    EXPECT_NE(screen().find(c.parameter), std::string::npos) << screen();
}

// From 10, a step of 4 never comes down to 2, and a step of 0 never advances. Node 13 is one past
// the twelve of the fixture. 13 faces of 2 nodes ask for 26 node numbers, where the fixture gives
// knfp 24 words.
const RefusalCase kRefusals[] = {
    {"StepNotReachingTheEnd", "COND\n0\nNUL\n1\n10 2 4\n1 1\n0\n", "IPAS"},
    {"StepZero", "COND\n0\nNUL\n1\n2 10 0\n1 1\n0\n", "IPAS"},
    {"NodeOutsideTheModel", "COND\n0\nIMP\n2\n2 3 13\n1\n0. 0.\n0\n", "NOEUD"},
    {"FaceOfFourNodes", "CHAR\n0\nPUR\n1 4\n1 2 3 4\n1.0\n", "NNF"},
    {"TooManyFaceNodes", "CHAR\n0\nPNU\n13 2\n", "KCFP(2)"},
    {"Ddl", "COND\n0\nDDL\n1 0 0\n", "DDL"},
    {"SelfWeight", "CHAR\n0\nPOI\n", "POI"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MecrRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------

TEST_F(Mecr, MaxfisKeepsTheLastValuesAndTheSmallestFactors) {
    fonfis.nfon = 2;
    // Rows 3 to 6 keep a running minimum in their second column, so they start from a very large
    // value that the first call is bound to replace.
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t b = 3; b <= 6; ++b) maxfis.value(b, i, 2) = static_cast<double>(1.0e30f);
    const double first[2][6] = {{1, 2, 30, 40, 50, 60}, {7, 8, -3, 4, 5, 6}};
    const double second[2][6] = {{11, 12, 20, 45, 55, 10}, {17, 18, -1, 2, 9, 6}};
    for (const auto *values : {first, second}) {
        // Columns of carfis that feed rows 1 to 6 of maxfis, in that order.
        const int32_t quantity[6] = {1, 2, 14, 15, 16, 17};
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t q = 0; q < 6; ++q) carfis.value(i, quantity[q]) = values[i - 1][q];
        keep_fracture_parameters();
    }
    // For crack 1, row 4 receives 40 then 45: the last value is 45 and the smallest stays 40. For
    // crack 2, row 3 receives -3 then -1 and keeps -3, which shows that the comparison is signed
    // and not on magnitudes.
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(maxfis.value(1, i, 1), second[i - 1][0]);
        EXPECT_EQ(maxfis.value(2, i, 1), second[i - 1][1]);
        for (int32_t b = 3; b <= 6; ++b) {
            EXPECT_EQ(maxfis.value(b, i, 1), second[i - 1][b - 1]);
            EXPECT_EQ(maxfis.value(b, i, 2), std::min(first[i - 1][b - 1], second[i - 1][b - 1]));
        }
    }
    EXPECT_EQ(maxfis.value(3, 3, 2), 0.0); // no third crack
}

// A TEST run of the plate with its two crack tips, COND and CHAR before
// MECR: after MECR the conditions and loads count as consumed, its arrays
// and files are gone and the words in use are those before it; the plan was
// one block for 1.5 times the profile.
TEST_F(Mecr, ATestRunLeavesTheRecordsForTheModulesAfterIt) {
    const testing::CrackedPlate plate = testing::cracked_plate(0.0);
    const int32_t n = plate.right_ring[4];
    std::string data = "TEST\n" + testing::fracture_model_data(plate.mesh);
    data += "COND\n0\nNUL\n2\n1 " + std::to_string(n) + "\n1 1\n0\n";
    data += "CHAR\n0\nSOL\n0\n2\n1 " + std::to_string(n) + "\n1\n1.0\n0\n";
    // The six numbers after MECR go three to a crack, so the 6 in fourth place is the first one of
    // crack 2, checked at the end as nrl0(1, 2). RIC is the one crack option, and LINE ends the
    // list.
    data += "MECR\n0\n1 0 0 6 0 0\nRIC\n1\nLINE\n1\n0 0\nSTOP\n";
    open_data(data);
    std::string run_word(8, ' ');
    int32_t length = 0;
    rlig("data", run_word, length);
    typex.value = 0;
    alloc.matrix_limit = 10000000;
    int32_t before = -1;
    bool seen = false;
    // A small copy of the main loop: read a keyword, skip blank lines, run the driver it names. It
    // leaves on LINE before calling that driver, so the records are seen just as MECR left them.
    // The words in use are noted immediately before MECR runs, to compare with those after it.
    for (;;) {
        modex.keyword = std::string(4, ' ');
        if (fread(esexe.data_unit, "(A4)", modex.keyword) != IO_OK) break;
        if (modex.keyword == "    ") continue;
        if (modex.keyword == "MECR") before = alloc.in_use;
        if (modex.keyword == "LINE") break;
        find_module_driver(modex.keyword)();
        if (modex.keyword == "MECR") seen = true;
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(fonfis.nfon, 2);
    EXPECT_EQ(cchar.nchar, 0);
    EXPECT_EQ(condt.nset, 0);
    EXPECT_EQ(alloc.in_use, before);
    EXPECT_EQ(matrix.nbloc, 1);
    // Whole-number division, so an odd nkg gives a length rounded down, as in 3 x 45 / 2 = 67.
    EXPECT_EQ(matrix.lbloc, 3 * asse.nkg / 2);
    EXPECT_EQ(frigi.unit2, 0);
    EXPECT_FALSE(mecr_m::vkgs.allocated());
    EXPECT_EQ(mecr_m::files.nul, 0);
    EXPECT_EQ(parfis.word(2), 1);
    EXPECT_EQ(prog7.nrl0(1, 2), 6);
}

// ---------------------------------------------------------------------------

TEST_F(Mecr, IncrementBannerOnListingAndScreen) {
    print_increment_banner(7);
    io_flush_all();
    const std::string dash = " " + std::string(110, '-');
    // The leading 1 is the Fortran page-eject character of the listing; the screen text has none.
    // The number takes four characters, so Increment n0   7 is 16 characters long, like the rule
    // under it.
    EXPECT_NE(read_file("etude_calc.list")
                  .find("1\n\n" + dash + "\n\n" + std::string(30, ' ') +
                        "I N C R E M E N T   D E   C H A R G E   NO  :   7\n\n" + dash + "\n\n\n\n\n\n"),
              std::string::npos);
    EXPECT_NE(screen().find("\n" + std::string(30, ' ') + "Increment n0   7\n" + std::string(30, ' ') +
                            std::string(16, '-') + "\n\n"),
              std::string::npos)
        << screen();
}

TEST_F(Mecr, StoragePlanReportOfOneBlockAndOfSeveral) {
    matrix.lbloc = 1234;
    matrix.nbloc = 1;
    print_storage_plan();
    // The second report goes to the same listing with several blocks, which brings in the file
    // sizes; the first has one block and must say instead that the matrix is wholly in memory.
    matrix.nbloc = 3;
    matrix.nrect = 250;
    frigi.unit2 = 21;
    fint.unit = 22;
    fint.nrect = 4;
    acdir.ndir = 1000;
    acdir.iclb = 4;
    alloc.per_word = 2;
    print_storage_plan();
    io_flush_all();
    const std::string list = read_file("etude_calc.list");
    const std::string head = "\n\n     INDICATIONS SUR LA GESTION DE LA MATRICE DE RIGIDITE\n     " + std::string(52, '-') +
                             "\n\n          Longueur d'un bloc de RG (en MOTS) ................:     1234\n"
                             "          Nombre de blocs de RG .............................:        ";
    EXPECT_NE(list.find(head + "1\n\n          La matrice de rigidite est entierement en memoire\n\n\n"),
              std::string::npos)
        << list;
    // 1000 x 4 x 2 bytes x 250 records = 2 megabytes.
    EXPECT_NE(list.find(head + "3\n\n\n          Fichier  21 (matrice de rigidite) .................:      250"
                               " enregistrements\n          (occupation disque :    2.000 mega-octets)\n\n"
                               "          Fichier  22 (integration numerique) ...............:        4"
                               " enregistrements\n\n\n"),
              std::string::npos)
        << list;
}

TEST_F(Mecr, StepTimesUnderOneLabelOrTwo) {
    print_step_time("Temps CPU pour l'assemblage                 :");
    // With two labels, the first stands alone on its line and the time follows the second. Both
    // lines are indented by seven blanks, so the ten that open the second label become seventeen
    // on the screen.
    print_step_time("Temps CPU pour le calcul des deformations    ", "          et des contraintes aux noeuds     :");
    // The times are whatever the clock gives: F10.1 fields.
    const std::regex one("       Temps CPU pour l'assemblage                 : [ 0-9]{7}[0-9]\\.[0-9] secondes\n");
    const std::regex two("       Temps CPU pour le calcul des deformations    \n"
                         "                 et des contraintes aux noeuds     : [ 0-9]{7}[0-9]\\.[0-9] secondes\n");
    EXPECT_TRUE(std::regex_search(screen(), one)) << screen();
    EXPECT_TRUE(std::regex_search(screen(), two)) << screen();
}

// ---------------------------------------------------------------------------

struct SelectionCase {
    const char *name;
    int32_t impsol, impcon;
    bool remeshed;
    std::vector<int32_t> nodes, elements; // expected flags, NNT 6 and NELT 4
};

class MecrSelection : public Mecr, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(MecrSelection, PrintSelectionsOfTheCurrentMesh) {
    const SelectionCase c = GetParam();
    // IMPR's selection on an initial mesh of 3 nodes and 2 elements; the
    // current mesh has 6 and 4.
    model::kimso = FArray<int32_t>{0, 1, 0};
    model::kimrc = FArray<int32_t>{1, 0};
    impr.impsol = c.impsol;
    impr.impcon = c.impcon;
    codl.nnt = c.remeshed ? 6 : 3;
    elem.nelt = c.remeshed ? 4 : 2;
    mecr_m::kimsos.allocate(6);
    // 7 is neither of the flags 0 and 1, so an entry still holding 7 was not written. InitialMesh
    // relies on it: nodes 4 to 6 and elements 3 and 4 lie beyond the initial mesh and must keep
    // it.
    mecr_m::kimsos.fill(7);
    mecr_m::kimrcs.allocate(4);
    mecr_m::kimrcs.fill(7);
    current_print_selection(c.remeshed);
    for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(mecr_m::kimsos(n), c.nodes[n - 1]) << "node " << n;
    for (int32_t e = 1; e <= 4; ++e) EXPECT_EQ(mecr_m::kimrcs(e), c.elements[e - 1]) << "element " << e;
    mecr_m::kimsos.deallocate();
    mecr_m::kimrcs.deallocate();
}

// On the initial mesh the flags of IMPR are copied. After remeshing they no longer match the nodes
// and elements, so a selection of 1 gives zeros throughout, as 0 does, and 2 gives ones
// throughout. RemeshedSelection mixes the two to show that impsol governs the nodes and impcon the
// elements.
const SelectionCase kSelections[] = {
    {"InitialMesh", 1, 1, false, {0, 1, 0, 7, 7, 7}, {1, 0, 7, 7}},
    {"RemeshedAll", 2, 2, true, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1}},
    {"RemeshedSelection", 1, 2, true, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1}},
    {"RemeshedNothing", 0, 1, true, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MecrSelection, ::testing::ValuesIn(kSelections),
                         [](const ::testing::TestParamInfo<SelectionCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran
