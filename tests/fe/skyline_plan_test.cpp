/*
 * Drives the planning of skyline storage with small column profiles whose blocks can be worked out
 * by hand. A running sum of column heights goes straight to the block splitter, or to a planner
 * that first compares the matrix with the words left. The plan comes back partly in the arguments
 * and partly in the global matrix record, which the report tests fill by hand to check the printed
 * lines. Stops are checked by exit code, screen text and status code.
 */
#include "fe/skyline_plan.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/solvers.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <vector>

namespace voran {
namespace {

class StoragePlan : public testing::FeFixture {
  protected:
    FArray<int32_t> keb = FArray<int32_t>(501), kpb = FArray<int32_t>(500);

    // Each case starts from the skyline in memory without integration-point
    // files, whatever a case before it in the same process set.
    void SetUp() override {
        FeFixture::SetUp();
        types::isolv = 0;
        types::iio = 0;
        matrix = Matrix{};
        fint = Fint{};
        modex = Modex{};
    }

    // Heights leave out the diagonal. kld has one entry more than there are columns: heights 0, 1,
    // 2 give 1, 1, 2, 4, and the last entry less 1 is the number of stored terms.
    static FArray<int64_t> profile(const std::vector<int64_t> &heights) {
        FArray<int64_t> kld(int64_t(heights.size()) + 1);
        kld(1) = 1;
        for (std::size_t j = 0; j < heights.size(); ++j) kld(j + 2) = kld(j + 1) + heights[j];
        return kld;
    }
};

TEST_F(StoragePlan, BlocksOfWholeColumns) {
    // A block takes columns until the next would pass lbloc: in the first case 0 + 1 + 2 = 3, and
    // 3 more would make 6, so block 2 starts at column 4. kpb names the earliest block needed to
    // reduce a block. In the third case column 4 holds only row 3, with nothing above it to
    // reduce, so block 2 needs just itself.
    struct Case {
        std::vector<int64_t> heights;
        int32_t lbloc;
        std::vector<int32_t> keb, kpb;
    } cases[] = {
        {{0, 1, 2, 3, 4}, 5, {1, 4, 5, 6}, {1, 1, 1}},  // block sums 3, 3 and 4
        {{0, 0, 5}, 5, {1, 4}, {1}},                   // a column of exactly LBLOC fits
        {{0, 1, 1, 1, 1, 1}, 2, {1, 4, 6, 7}, {1, 2, 3}}, // a first row r0 in the block before is not needed
        {{}, 5, {1, 1}, {1}},                          // NEQ = 0: one block
    };
    for (const auto &c : cases) {
        FArray<int64_t> kld = profile(c.heights);
        int32_t nbloc = 500;
        eqbloc(kld.view(), c.lbloc, nbloc, int32_t(c.heights.size()), keb.view(), kpb.view());
        ASSERT_EQ(nbloc + 1, int32_t(c.keb.size()));
        for (std::size_t b = 0; b < c.keb.size(); ++b) EXPECT_EQ(keb(b + 1), c.keb[b]) << b;
        for (std::size_t b = 0; b < c.kpb.size(); ++b) EXPECT_EQ(kpb(b + 1), c.kpb[b]) << b;
    }
}

TEST_F(StoragePlan, ColumnTallerThanABlockStops) {
    FArray<int64_t> kld = profile({0, 1, 2, 6});
    int32_t nbloc = 500;
    EXPECT_EQ(stops([&] { eqbloc(kld.view(), 5, nbloc, 4, keb.view(), kpb.view()); }), 1);
    EXPECT_NE(screen().find("STOP in EQBLOC, IERRVQ = 803"), std::string::npos) << screen();
    EXPECT_EQ(status_code(), "803");
}

TEST_F(StoragePlan, TooManyBlocksStops) {
    FArray<int64_t> kld = profile({0, 1, 2, 3, 4});
    int32_t nbloc = 2;
    EXPECT_EQ(stops([&] { eqbloc(kld.view(), 5, nbloc, 5, keb.view(), kpb.view()); }), 1);
    EXPECT_NE(screen().find("STOP in EQBLOC, IERRVQ = 802"), std::string::npos) << screen();
    EXPECT_EQ(status_code(), "802");
}

TEST_F(StoragePlan, InMemoryUpToTheWordsLeft) {
    FArray<int64_t> kld = profile({0, 1, 2, 3, 4});
    reso.neq = 5;
    // The shortest block accepted is hmean^2 / neq, here 9 / 5 = 1 in integers, so blocks of 9
    // terms pass.
    reso.hmean = 3;
    asse.nkg = 10;
    // The words left are matrix_limit - in_use - 1, so 121 leaves 20 and 120 leaves 19.
    alloc.in_use = 100;
    acdir.ndir = 4;
    // NTRI x profile = 20 = words left: in memory.
    alloc.matrix_limit = 121;
    int32_t nbloc = 500;
    gesma1(2, 2, kld.view(), keb.view(), kpb.view(), nbloc);
    EXPECT_EQ(nbloc, 1);
    EXPECT_EQ(matrix.lbloc, 10);
    EXPECT_EQ(keb(2), 6);
    // A block takes 10 / 4 + 1 = 3 records, and nrect multiplies by the blocks: 3 x 1 here, 3 x 2
    // = 6 below.
    EXPECT_EQ(matrix.nrec, 3);
    EXPECT_EQ(matrix.nrect, 3);
    // One word less: blocks of (20 - 1) / 2 = 9 terms.
    alloc.matrix_limit = 120;
    nbloc = 500;
    esdbg.mdbg = 1;
    gesma1(2, 2, kld.view(), keb.view(), kpb.view(), nbloc);
    EXPECT_EQ(matrix.lbloc, 9);
    // Columns 1 to 4 sum to 6 terms; column 5 would make 10, over 9, and opens block 2.
    EXPECT_EQ(nbloc, 2);
    EXPECT_EQ(keb(2), 5);
    EXPECT_EQ(matrix.nrec, 3);
    EXPECT_EQ(matrix.nrect, 6);
    EXPECT_NE(screen().find(" Space used by the matrix"), std::string::npos) << screen();
    EXPECT_NE(screen().find("LBLOC :           9"), std::string::npos) << screen();

    // The multifrontal solver: nothing planned.
    types::isolv = 1;
    matrix.lbloc = -5;
    nbloc = 77;
    gesma1(2, 2, kld.view(), keb.view(), kpb.view(), nbloc);
    EXPECT_EQ(nbloc, 77);
    EXPECT_EQ(matrix.lbloc, -5);
}

TEST_F(StoragePlan, BlocksTooShortStopWithASuggestedPool) {
    FArray<int64_t> kld = profile({0, 1, 2, 3, 4});
    reso.neq = 5;
    reso.hmean = 100; // blocks of at least 100^2 / 5 = 2000 terms wanted
    asse.nkg = 10;
    alloc.in_use = 0;
    // Ten words are left where 20 are needed, and two blocks of 5 terms are far below the 2000
    // wanted. In the message 1995 / 10000 is 0 in integers, and the + 1 rounds it up to one step
    // of 10000 per block.
    alloc.matrix_limit = 11;
    int32_t nbloc = 500;
    EXPECT_EQ(stops([&] { gesma1(2, 2, kld.view(), keb.view(), kpb.view(), nbloc); }), 1);
    // 2 x ((2000 - 5) / 10000 + 1) x 10000 + 11
    EXPECT_NE(screen().find("20011"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in GESMA1, IERRVQ = 300"), std::string::npos) << screen();
    EXPECT_EQ(status_code(), "300");
}

TEST_F(StoragePlan, OlderPlannerStop) {
    FArray<int64_t> kld = profile({0, 1, 2, 3, 4});
    reso.neq = 5;
    reso.hmean = 100;
    asse.nkg = 10;
    alloc.in_use = 0;
    // Ten terms do not fit under a limit of 9. The message gives the increase alone, 2 x 10000,
    // where the other planner adds the limit to it.
    alloc.matrix_limit = 9;
    modex.keyword = "MECR";
    int32_t nbloc = 500;
    EXPECT_EQ(stops([&] { gesmat(1, kld.view(), keb.view(), kpb.view(), nbloc); }), 1);
    EXPECT_NE(screen().find(" **** Espace insuffisant dans VA pour un bon deroulement du calcul **** "),
              std::string::npos);
    EXPECT_NE(screen().find("      ---> augmenter LVA de   20000 environ ..."), std::string::npos) << screen();
    EXPECT_EQ(status_code(), "300");
}

TEST_F(StoragePlan, WorkFileLines) {
    matrix.nrect = 3;
    acdir.ndir = 2375;
    // A fifth argument of 0 takes the record count from nrect; 1 in the next call is the count
    // itself. Unit 0 means no file, so the third call prints nothing in spite of its 5.
    carsto(1, 1, 17, "Matrice K", 0, 1);
    carsto(0, 0, 18, "Mat", 1, 0);
    carsto(0, 0, 0, "Nothing", 5, 0);
    const std::string out = screen();
    // Non-symmetric and complex: 2 x 2 x 3 records of 19000 bytes.
    EXPECT_NE(out.find("               File  17 (Matrice K) ................................ =          12 records"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("               (Disk space :      0.2 megabytes)"), std::string::npos) << out;
    EXPECT_NE(out.find("=           1 record"), std::string::npos) << out;
    EXPECT_EQ(out.find("Nothing"), std::string::npos);
}

TEST_F(StoragePlan, StorageReports) {
    // Skyline in memory, one matrix.
    matrix.nbloc = 1;
    matrix.lbloc = 1234;
    carmat(1, 1, 2, 0, 0, 0, 0, 0, 0, 0);
    std::string out = screen();
    EXPECT_NE(out.find("SOLUTION METHOD : SKYLINE"), std::string::npos) << out;
    EXPECT_NE(out.find("ONE MATRIX IN MEMORY"), std::string::npos) << out;
    EXPECT_NE(out.find("1234"), std::string::npos) << out;
    EXPECT_EQ(out.find("MANAGEMENT OF INTEGRATION POINTS"), std::string::npos) << out;

    // Three matrices in memory.
    std::size_t before = screen().size();
    carmat(3, 3, 2, 0, 0, 0, 0, 0, 0, 0);
    // The captured screen keeps growing, so the text printed before this call is cut off;
    // otherwise an earlier report could satisfy a check.
    out = screen().substr(before);
    EXPECT_NE(out.find("               Storage of 3 matrices in memory"), std::string::npos) << out;
    EXPECT_NE(out.find("3702"), std::string::npos) << out;

    // A non-symmetric matrix in 4 blocks, a factorised file of its own and
    // an integration-data file.
    before = screen().size();
    // More than one block turns the report from memory to block storage. Units 15 and 16 differ,
    // so the factors get a line of their own.
    matrix.nbloc = 4;
    matrix.lbloc = 500;
    matrix.nrect = 4;
    fint.unit = 21;
    fint.nrect = 7;
    carmat(1, 1, 2, 1, 0, 15, 16, 0, 0, 0);
    out = screen().substr(before);
    EXPECT_NE(out.find("BLOCK STORAGE"), std::string::npos) << out;
    EXPECT_NE(out.find("for the upper triangular matrix"), std::string::npos) << out;
    EXPECT_NE(out.find("for the lower triangular matrix"), std::string::npos) << out;
    EXPECT_NE(out.find("File  15 (stiffness matrix K)"), std::string::npos) << out;
    EXPECT_NE(out.find("=           8 records"), std::string::npos) << out; // (1 + 1) x 4
    EXPECT_NE(out.find("File  16 (factorised matrix)"), std::string::npos) << out;
    EXPECT_NE(out.find("MANAGEMENT OF INTEGRATION POINTS"), std::string::npos) << out;
    EXPECT_NE(out.find("File  21 (numerical integration for K)"), std::string::npos) << out;

    // The multifrontal path with factors on files: the record counts of the
    // factor files; record matrix word 4 keeps the last.
    before = screen().size();
    fint = Fint{};
    types::isolv = 1;
    types::iio = 1;
    stofac::mfaci = 25;
    stofac::mfacr = 26;
    // The two counts differ so that nrect = 9 shows the real factors were reported after the
    // integer ones.
    rec_param::nrec_i = 3;
    rec_param::nrec_r = 9;
    carmat(1, 1, 2, 0, 0, 0, 0, 0, 0, 0);
    out = screen().substr(before);
    EXPECT_NE(out.find("SOLUTION METHOD : MULTIFRONTAL"), std::string::npos) << out;
    EXPECT_NE(out.find("File  25 (Integer factors matrix)"), std::string::npos) << out;
    EXPECT_NE(out.find("File  26 (Real factors matrix)"), std::string::npos) << out;
    EXPECT_EQ(matrix.nrect, 9);
}

} // namespace
} // namespace voran
