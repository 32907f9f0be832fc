// Groups of material model 105 (hydrating concrete) in the solid families:
// what its records leave in KPROP and VPROP, what they consume of the data
// file, its printout, and the laws it refuses when the group is read.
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

class Model105Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Model105Groups() : GroupWork(2) {}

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
};

// The 2D record: IMOD, INAT, ILOIP, ILOIV, then density, E0, nu, the
// criterion's and the viscous law's parameters, expansion, shrinkage, h0
// and the initial hydration.
TEST_F(Model105Groups, PlaneStrainWithCriterion47) {
    ASSERT_EQ(read(1, "105 1 47 0 2.4 30000. 0.2 30. 3. 33. 0.5 1. 100. 1e-5 2e-4 0.1 0.05"), -1);
    const int32_t want_k[] = {105, 1, 47, 0, 9};
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(kprop(k), want_k[k - 1]) << k;
    EXPECT_EQ(vprop(2), 30000.0);
    EXPECT_EQ(vprop(7), 0.5);
    EXPECT_EQ(vprop(10), 1e-5);
    EXPECT_EQ(vprop(12), 0.1);
    EXPECT_EQ(vprop(13), 0.05);
    EXPECT_EQ(vprop(14), -1.0) << "nothing past NCT + 4";
    EXPECT_EQ(next_data_line(), "NEXT");
    // Criterion 47 prints its group whatever MEXE: the printer also derives
    // its friction parameters.
    EXPECT_NE(listing().find("HARDENING CONCRETE"), std::string::npos) << listing();
    EXPECT_EQ(esexe.mexe, 0) << "the reader restores MEXE";
}

// The reader itself sets MEXE to 2 for criteria 47 and 48.
TEST_F(Model105Groups, Criteria47And48SetMexe2) {
    for (const char *law : {"47", "48"}) {
        const int32_t np = std::string(law) == "47" ? 6 : 9;
        std::string record = std::string("105 1 ") + law + " 0 2.4 30000. 0.2";
        for (int32_t k = 0; k < np + 4; ++k) record += " 0.5";
        data(record + "\n");
        esexe.mexe = 0;
        kprop.fill(0);
        lec105(kprop.view(), vprop.view(), 2, 1);
        EXPECT_EQ(esexe.mexe, 2) << law;
    }
}

// Plane stress: the record is read twice (first its four integers, then in
// full), then one more line, the thickness.
TEST_F(Model105Groups, PlaneStressReadsTheThickness) {
    ASSERT_EQ(read(1, "105 3 0 57 2.4 30000. 0.2 50. 100. 4000. 1e-5 2e-4 0.1 0.05\n0.25", 1), -1);
    const int32_t want_k[] = {105, 3, 0, 57, 6};
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(kprop(k), want_k[k - 1]) << k;
    EXPECT_EQ(vprop(5), 100.0);
    EXPECT_EQ(vprop(10), 0.05);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.25);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    for (const char *label : {"HARDENING CONCRETE", "Volumetric mass", "YOUNG's modulus", "POISSON's ratio",
                              "Thermal expansion coefficient", "Shrinkage coefficient", "Maturity threshold",
                              "Initial hydration degree", "Thickness"})
        EXPECT_NE(l.find(label), std::string::npos) << label << "\n" << l;
}

// 3D: IMOD, ILOIP, ILOIV; KPROP(2) is left alone and no thickness is read.
TEST_F(Model105Groups, ThreeDimensionalLeavesKprop2) {
    ASSERT_EQ(read(2, "105 0 0 2.4 30000. 0.2 1e-5 2e-4 0.1 0.05"), -1);
    EXPECT_EQ(kprop(1), 105);
    EXPECT_EQ(kprop(2), 77);
    EXPECT_EQ(kprop(5), 3);
    EXPECT_EQ(vprop(3), 0.2);
    EXPECT_EQ(vprop(7), 0.05);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(Model105Groups, TooManyParametersStopWithMessage807) {
    EXPECT_EQ(read(1, "105 1 48 48 2.4 30000. 0.2"), 1);
    EXPECT_EQ(status_file(), "  807\n");
    EXPECT_NE(screen().find(" STOP in LEC105, IERRVQ = 807"), std::string::npos) << screen();
}

struct Refusal {
    int32_t family;
    const char *record;
    const char *status;
};

class Model105Refusals : public Model105Groups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Model105Refusals, WhenTheGroupIsRead) {
    const Refusal &r = GetParam();
    EXPECT_EQ(read(r.family, r.record), 1) << r.record;
    EXPECT_EQ(status_file(), r.status) << r.record;
    EXPECT_NE(screen().find(" STOP in LEC105"), std::string::npos) << r.record << "\n" << screen();
}

const Refusal kRefusals[] = {
    // Numbers outside the law table, or without an entry.
    {1, "105 1 121 0 2.4 30000. 0.2", "  504\n"},
    {1, "105 1 -1 0 2.4 30000. 0.2", "  504\n"},
    {1, "105 1 0 500 2.4 30000. 0.2", "  504\n"},
    {1, "105 1 10 0 2.4 30000. 0.2", "  504\n"},
    {1, "105 1 5 0 2.4 30000. 0.2", "  504\n"},
    {2, "105 0 121 2.4 30000. 0.2", "  504\n"},
    // Laws the point integration cannot take.
    {1, "105 1 55 0 2.4 30000. 0.2", " 1001\n"},
    {1, "105 1 59 0 2.4 30000. 0.2", " 1001\n"},
    {1, "105 1 0 47 2.4 30000. 0.2", " 1001\n"},
    {1, "105 1 0 108 2.4 30000. 0.2", " 1001\n"},
    {1, "105 1 47 57 2.4 30000. 0.2", " 1001\n"},
    {1, "105 1 0 59 2.4 30000. 0.2", " 1001\n"},
    {2, "105 48 57 2.4 30000. 0.2", " 1001\n"},
    // A maturity threshold h0 of 1 (the modulus divides by 1 - h0), and
    // elastic constants outside their range.
    {1, "105 1 0 0 2.4 30000. 0.2 1e-5 2e-4 1. 0.05", " 1001\n"},
    {2, "105 0 0 2.4 30000. 0.2 1e-5 2e-4 1.5 0.05", " 1001\n"},
    {2, "105 0 0 2.4 30000. 0.5 1e-5 2e-4 0.1 0.05", " 1001\n"},
    {1, "105 1 0 0 2.4 -3. 0.2 1e-5 2e-4 0.1 0.05", " 1001\n"},
};

INSTANTIATE_TEST_SUITE_P(Model105, Model105Refusals, ::testing::ValuesIn(kRefusals));

} // namespace
} // namespace voran
