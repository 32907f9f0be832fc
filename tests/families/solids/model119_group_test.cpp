// Groups of material model 119 (young fibre-reinforced concrete) in the
// solid families: the stored words its record leaves in KPROP and VPROP,
// what it consumes of the data file, its printout, and the values it
// refuses when the group is read.
#include "families/solids/solid_groups.hpp"
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// rho, nu, E_M, E_F, H, f_Mt, f_MtCR, f_Mc, f_Mb, f_Ft, f_Fc, then the
// dilatation block: ALPHA, R, ALP0, HYD, alphaF, betaF.
const std::string kValues = "2500 0.2 40000 5000 10000 5 2 100 115 200 300 1e-5 2e-4 0.2 0.1 1e-5 3e-4";

class Model119Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Model119Groups() : GroupWork(2) {}

    // Two elements of group 1 of family 1 (MBQ4) or 2 (MTH8), the data file
    // holding `records` then a line NEXT; the exit status of the reading
    // (-1 when the reader returns).  KPROP(2) starts at 77.
    int read(int32_t family, const std::string &records, int32_t mexe = 0) {
        codl.ndim = family + 1;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, family == 1 ? "MBQ4    " : "MTH8    ");
        kprop(2) = 77;
        esexe.mexe = mexe;
        data(records + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { family == 1 ? prel01(c) : prel02(c); });
    }

    void expect_stored_words() {
        const double want[] = {2500, 45000, 0.2, 5000, 40000, 2979.99149, 2234.99361, 5, 2, 100,
                               115,  200,   300, 1e-5, 2e-4, 0.2,        0.1,        1e-5, 3e-4};
        for (int32_t k = 1; k <= 19; ++k) EXPECT_NEAR(vprop(k), want[k - 1], 1e-6 * want[k - 1]) << "word " << k;
        EXPECT_EQ(vprop(20), -1.0) << "nothing past the dilatation block";
        EXPECT_EQ(kprop(1), 119);
        EXPECT_EQ(kprop(5), 13);
    }
};

// 3D: IMOD and the 17 values; KPROP(2) is left alone, no thickness.
TEST_F(Model119Groups, ThreeDimensionalStoredWordsAndPrintout) {
    ASSERT_EQ(read(2, "119 " + kValues, 1), -1);
    expect_stored_words();
    EXPECT_EQ(kprop(2), 77);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    for (const char *label :
         {"MECHANICAL CHARACTERISTICS", "* *  H P 2 C  * *", "Stiffness Characteristics",
          "               Total Stiffness.........................(E)= 4.50000E+04",
          "Deviotoric Coupling Modulus............(Md)=", "Strength Characteristics",
          "               Fiber : Comp. Str.................(sigmaFc)= 3.00000E+02", "Dilatation Characteristics",
          "               Fiber: chemical dilatation coefficient.(betaF)= 3.00000E-04"})
        EXPECT_NE(l.find(label), std::string::npos) << label << "\n" << l;
    EXPECT_EQ(l.find("Epaisseur"), std::string::npos);
}

// Plane stress: the record is read twice, then the thickness line.
TEST_F(Model119Groups, PlaneStressReadsTheThickness) {
    ASSERT_EQ(read(1, "119 3 " + kValues + "\n0.25", 1), -1);
    expect_stored_words();
    EXPECT_EQ(kprop(2), 3);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.25);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_NE(listing().find("               Epaisseur.................................(EP)= 2.50000E-01"),
              std::string::npos)
        << listing();
}

// Plane strain reads no thickness; MEXE 0 prints nothing.
TEST_F(Model119Groups, PlaneStrainReadsNoThickness) {
    ASSERT_EQ(read(1, "119 1 " + kValues), -1);
    expect_stored_words();
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(listing().find("H P 2 C"), std::string::npos);
}

// A record of zeros is kept as read: nothing derived, nothing refused.
TEST_F(Model119Groups, ZeroRecordIsKept) {
    std::string zeros;
    for (int32_t k = 0; k < 17; ++k) zeros += " 0";
    ASSERT_EQ(read(2, "119" + zeros), -1);
    for (int32_t k = 1; k <= 19; ++k) EXPECT_EQ(vprop(k), 0.0) << k;
    EXPECT_EQ(kprop(5), 13);
}

TEST_F(Model119Groups, ShortRecordStopsWithItsLabel) {
    EXPECT_EQ(read(2, "119 2500 0.2 40000"), 1);
    EXPECT_EQ(status_file(), " 1000\n");
    EXPECT_NE(screen().find("IMOD,VPROP(1..NCT)"), std::string::npos) << screen();
}

struct Refusal {
    int32_t family;
    const char *record;
    const char *parameter;
};

class Model119Refusals : public Model119Groups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Model119Refusals, WhenTheGroupIsRead) {
    const Refusal &r = GetParam();
    EXPECT_EQ(read(r.family, r.record), 1) << r.record;
    EXPECT_EQ(status_file(), " 1001\n") << r.record;
    const std::string s = screen();
    EXPECT_NE(s.find("LEC119"), std::string::npos) << r.record << "\n" << s;
    EXPECT_NE(s.find(r.parameter), std::string::npos) << r.record << "\n" << s;
    EXPECT_NE(s.find("      1"), std::string::npos) << "the group\n" << s;
}

const Refusal kRefusals[] = {
    {2, "119 2500 0.5 40000 5000 10000 5 2 100 115 200 300 0 0 0.2 0 0 0", "P0"},
    {2, "119 2500 -1 40000 5000 10000 5 2 100 115 200 300 0 0 0.2 0 0 0", "P0"},
    {2, "119 2500 0.2 0 5000 10000 5 2 100 115 200 300 0 0 0.2 0 0 0", "CM"},
    {2, "119 2500 0.2 40000 -1 10000 5 2 100 115 200 300 0 0 0.2 0 0 0", "CF"},
    {2, "119 2500 0.2 40000 5000 10000 0 2 100 115 200 300 0 0 0.2 0 0 0", "sigmaMt"},
    {2, "119 2500 0.2 40000 5000 10000 5 -2 100 115 200 300 0 0 0.2 0 0 0", "sigmaMtCR"},
    {2, "119 2500 0.2 40000 5000 10000 5 2 0 115 200 300 0 0 0.2 0 0 0", "sigmaMc"},
    {2, "119 2500 0.2 40000 5000 10000 5 2 100 50 200 300 0 0 0.2 0 0 0", "sigmaMb"},
    {1, "119 1 2500 0.2 40000 5000 10000 5 2 100 115 0 300 0 0 0.2 0 0 0", "sigmaFt"},
    {1, "119 2 2500 0.2 40000 5000 10000 5 2 100 115 200 -300 0 0 0.2 0 0 0", "sigmaFc"},
};

INSTANTIATE_TEST_SUITE_P(Model119, Model119Refusals, ::testing::ValuesIn(kRefusals));

// A problem kind without an elastic matrix.
TEST_F(Model119Groups, ProblemKindOutsideOneToThreeIsRefused) {
    EXPECT_EQ(read(1, "119 4 " + kValues), 1);
    EXPECT_EQ(status_file(), " 1001\n");
    EXPECT_NE(screen().find("INAT"), std::string::npos) << screen();
}

// The reader itself refuses it too, for a caller that has not checked it.
TEST_F(Model119Groups, ReaderRefusesTheProblemKind) {
    codl.ndim = 2;
    data("119 0 " + kValues + "\n");
    EXPECT_EQ(exit_status_of([&] { lec119(kprop.view(), vprop.view(), 2, 4); }), 1);
    EXPECT_NE(screen().find("LEC119"), std::string::npos) << screen();
    EXPECT_NE(screen().find("INAT"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
