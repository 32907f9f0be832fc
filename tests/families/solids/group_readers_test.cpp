// Group readers of the solid families: what a group's data records leave in
// KPROP and VPROP, what they consume of the data file, and their refusals.
#include "fe/family_routines.hpp"
#include "laws/classical/classical.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class SolidGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    SolidGroups() : GroupWork(2) {}

    // Words the reader leaves are 0 (integers) and -1 (reals).
    void mesh(const char *type, int32_t ndim) {
        codl.ndim = ndim;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, type);
        esexe.mexe = 0;
    }

    void read(int32_t family) {
        GroupReaderCall c = reader_call(1);
        if (family == 1)
            prel01(c);
        else
            prel02(c);
    }
};

TEST_F(SolidGroups, PlaneStressReadsTheThicknessAfterTheParameters) {
    mesh("MBQ4    ", 2);
    data("1 3 2.5 30000. 0.2 0.5\nNEXT\n");
    read(1);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 3);
    EXPECT_EQ(vprop(1), 2.5);
    EXPECT_EQ(vprop(2), 30000.0);
    EXPECT_EQ(vprop(3), 0.2);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.5);
    EXPECT_EQ(if431.count, 3);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(SolidGroups, PlaneStrainLeavesTheRestOfTheRecordAndSizesTheResults) {
    mesh("MBQ8    ", 2);
    data("1 1 2.5 30000. 0.2 0.5\nNEXT\n");
    read(1);
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(cont.nsig, 4 * 9); // 8 nodes, 9 points of the Q8 rule
    EXPECT_EQ(cont.ncomp, 4);
    EXPECT_EQ(pint.lpint, 1152);
    EXPECT_EQ(listing(), ""); // MEXE 0
}

TEST_F(SolidGroups, ParametersMayRunOverSeveralRecords) {
    mesh("MBQ4    ", 2);
    data("11 1\n2.5 30000.\n0.2 100.\nNEXT\n");
    read(1);
    EXPECT_EQ(vprop(4), 100.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(SolidGroups, Model80CountsItsRealsFromTheFourth) {
    mesh("MBQ4    ", 2);
    // Poisson's ratios (the group's, then each phase's second real) of 0.3.
    std::string rec = "80 1 1. 2. 0.3 2.7";
    for (int32_t k = 5; k <= 12; ++k) rec += k % 4 == 2 ? std::string(" 0.3") : " " + std::to_string(k) + ".";
    data(rec + " 99.\nNEXT\n");
    read(1);
    EXPECT_EQ(if431.count, 84);
    EXPECT_EQ(vprop(12), 12.0);
    EXPECT_EQ(vprop(13), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(SolidGroups, Model58ReadsItsPairsFromTheNextRecord) {
    mesh("MBQ4    ", 2);
    std::string values;
    for (int32_t k = 1; k <= 28; ++k) values += (k == 3 ? "0.2" : k == 11 ? "0.1" : std::to_string(k) + ".") + " ";
    data("58 1 3\n" + values + "\nNEXT\n");
    read(1);
    EXPECT_EQ(kprop(3), 3);
    EXPECT_EQ(vprop(28), 28.0);
    EXPECT_EQ(vprop(29), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// Model 58 divides by ft, 1 + nu, 1 - 2 nu, 1 - xi_s, tau_c and the times of
// the Kelvin units it uses: such values are refused as the group is read.
TEST_F(SolidGroups, Model58RefusesTheValuesItDividesBy) {
    struct Row {
        int32_t position;
        double value;
        int32_t nk;
        const char *status, *line;
    };
    const Row rows[] = {
        {20, 0.0, 0, "  120\n", "The tensile strength must be positive"},
        {20, -2.0, 0, "  120\n", "The tensile strength must be positive"},
        {3, 0.5, 0, "  108\n", "Poisson's ratio cannot exceed 0.5"},
        {3, -1.0, 0, "  108\n", "Poisson's ratio cannot exceed 0.5"},
        {11, 1.0, 0, " 1001\n", " **** XIS = 1.00000E+00 incorrect value ****"},
        {4, 0.0, 0, " 1001\n", " **** TAUC = 0.00000E+00 incorrect value ****"},
        {26, 0.0, 2, " 1001\n", " **** TAU2 = 0.00000E+00 incorrect value ****"},
    };
    for (int32_t family : {1, 2}) {
        for (const Row &r : rows) {
            std::vector<double> v(22 + 2 * r.nk, 1.0);
            v[2] = 0.2;
            v[10] = 0.1;
            v[r.position - 1] = r.value;
            std::string values;
            for (double x : v) values += std::to_string(x) + " ";
            mesh(family == 1 ? "MBQ4    " : "MTH8    ", family + 1);
            data(std::string(family == 1 ? "58 1 " : "58 ") + std::to_string(r.nk) + "\n" + values + "\n");
            EXPECT_EQ(exit_status_of([&] { read(family); }), 1) << family << " " << r.position;
            EXPECT_EQ(status_file(), r.status) << family << " " << r.position;
            EXPECT_NE(screen().find(r.line), std::string::npos) << screen();
        }
        // A unit beyond the three that the law uses is not checked, nor a
        // unit when the count leaves out creep.
        std::string values;
        for (int32_t k = 1; k <= 30; ++k) values += (k == 3 ? "0.2" : k == 11 ? "0.1" : k == 30 ? "0." : "1.") + std::string(" ");
        mesh(family == 1 ? "MBQ4    " : "MTH8    ", family + 1);
        data(std::string(family == 1 ? "58 1 4\n" : "58 4\n") + values + "\nNEXT\n");
        read(family);
        EXPECT_EQ(next_data_line(), "NEXT");
    }
}

TEST_F(SolidGroups, Model20StoresTheNormalOfItsPlane) {
    struct Row {
        const char *angle;
        double nx, ny;
    };
    for (const Row &r : {Row{"0.", 0.0, 1.0}, Row{"90.", -1.0, std::cos(M_PI / 2.0)}}) {
        mesh("MBQ4    ", 2);
        data(std::string("20 1 2.5 30000. 0.2 10. 30. 0. ") + r.angle + "\n");
        read(1);
        EXPECT_EQ(vprop(7), r.nx) << r.angle;
        if (r.nx == 0.0) {
            EXPECT_FALSE(std::signbit(vprop(7))) << "no negative zero";
        }
        EXPECT_EQ(vprop(8), r.ny) << r.angle;
        EXPECT_EQ(vprop(9), 0.0) << r.angle;
        EXPECT_EQ(if431.count, 7);
    }
}

TEST_F(SolidGroups, RefusedModelsStopWithMessage504) {
    struct Row {
        int32_t family;
        const char *record;
    };
    const Row rows[] = {{1, "46 1 1. 2. 3."}, {1, "0 1"},     {1, "-3 1"},  {1, "121 1"}, {1, "120 1"},
                        {2, "3 1. 2. 3."},    {2, "108 1."}, {2, "98 1."}, {2, "0"}};
    for (const Row &r : rows) {
        mesh(r.family == 1 ? "MBQ4    " : "MTH8    ", r.family + 1);
        data(std::string(r.record) + "\n");
        EXPECT_EQ(exit_status_of([&] { read(r.family); }), 1) << r.record;
        EXPECT_EQ(status_file(), "  504\n") << r.record;
    }
}

// Model 45 divides by the difference of its compressive strengths fcp and
// fci: equal strengths are refused as the group is read, naming the group
// and FCI.
TEST_F(SolidGroups, Model45RefusesEqualCompressiveStrengths) {
    for (int32_t family : {1, 2}) {
        mesh(family == 1 ? "MBQ4    " : "MTH8    ", family + 1);
        data(std::string(family == 1 ? "45 1" : "45") + " 2.5 30000. 0.2 30. 3. 35. 30. 0.002\n");
        EXPECT_EQ(exit_status_of([&] { read(family); }), 1) << family;
        EXPECT_EQ(status_file(), " 1001\n") << family;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(" **** FCI = 3.00000E+01 incorrect value ****"), std::string::npos) << screen();
        EXPECT_NE(screen().find(family == 1 ? " STOP in PREL01, IERRVQ = 1001" : " STOP in PREL02, IERRVQ = 1001"),
                  std::string::npos)
            << screen();
        // Different strengths are read.
        mesh(family == 1 ? "MBQ4    " : "MTH8    ", family + 1);
        data(std::string(family == 1 ? "45 1" : "45") + " 2.5 30000. 0.2 30. 3. 35. 20. 0.002\nNEXT\n");
        read(family);
        EXPECT_EQ(vprop(7), 20.0);
        EXPECT_EQ(next_data_line(), "NEXT");
    }
}

// Model 49 divides by lambda - kappa and by M of each of its two records:
// a kappa not below lambda and a zero M are refused as the group is read,
// naming the group and the real (a model-18 record, lambda 0.2, kappa 0.04,
// M 1, e0 1, pc0 100, gives the second record kappa 1 and M 100).
TEST_F(SolidGroups, Model49RefusesRecordsItDividesBy) {
    struct Case {
        const char *reals, *message;
    };
    const Case cases[] = {{"0.2 0.04 1. 1. 100.", " **** VPROP(6) = 1.00000E+00 incorrect value ****"},
                          {"0.2 0.2 0.04 1. 1.", " **** VPROP(5) = 2.00000E-01 incorrect value ****"},
                          {"0.2 0.04 0.04 1. 0.", " **** VPROP(8) = 0.00000E+00 incorrect value ****"}};
    for (int32_t family : {1, 2})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.reals);
            mesh(family == 1 ? "MBQ4    " : "MTH8    ", family + 1);
            data(std::string(family == 1 ? "49 1" : "49") + " 0. 6000. 0.3 " + c.reals + "\n");
            EXPECT_EQ(exit_status_of([&] { read(family); }), 1) << family;
            EXPECT_EQ(status_file(), " 1001\n") << family;
            EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
            EXPECT_NE(screen().find(c.message), std::string::npos) << screen();
        }
    mesh("MTH8    ", 3);
    data("49 0. 6000. 0.3 0.1 0.02 0.05 1.2 1.\nNEXT\n");
    read(2);
    EXPECT_EQ(vprop(8), 1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// Model 74: a zero fibre direction means no fibre; with a fibre stiffness
// k1 it is refused as the group is read, naming the group.
TEST_F(SolidGroups, Model74RefusesAZeroFibreDirectionWithAFibreStiffness) {
    for (int32_t family : {1, 2}) {
        const std::string head = family == 1 ? "74 1" : "74", zeros = family == 1 ? " 0. 0." : " 0. 0. 0.";
        mesh(family == 1 ? "MBQ4    " : "MTH8    ", family + 1);
        data(head + " 1. 1000. 300. 0.2 0.5 50." + zeros + "\n");
        EXPECT_EQ(exit_status_of([&] { read(family); }), 1) << family;
        EXPECT_EQ(status_file(), " 1001\n") << family;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(family == 1 ? " **** A0X,A0Y = 0.00000E+00 incorrect value ****"
                                            : " **** A0X,A0Y,A0Z = 0.00000E+00 incorrect value ****"),
                  std::string::npos)
            << screen();
        // Without a fibre stiffness the zero direction is read; a direction
        // along z alone is one in 3D.
        mesh(family == 1 ? "MBQ4    " : "MTH8    ", family + 1);
        data(head + " 1. 1000. 300. 0.2 0.5 0." + zeros + "\nNEXT\n");
        read(family);
        EXPECT_EQ(vprop(6), 0.0);
        EXPECT_EQ(next_data_line(), "NEXT");
    }
    mesh("MTH8    ", 3);
    data("74 1. 1000. 300. 0.2 0.5 50. 0. 0. 1.\nNEXT\n");
    read(2);
    EXPECT_EQ(vprop(9), 1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// Melanie's plane law (34) holds the stresses of a plane element, its 3D
// law (35) those of a solid: each is refused on the other family as the
// group is read, naming the group and the model.
TEST_F(SolidGroups, MelanieLawsOfTheOtherDimensionAreRefused) {
    const std::string plane = " 0. 6.E4 6.E4 0.3 0.3 23076.923 0. 0.02 1. 100. 166.66667 1. 0.6 0. 0.";
    const std::string solid = " 0. 6.E4 6.E4 0.3 0.3 23076.923 0. 0. 0.02 1. 100. 166.66667 1. 0.6 0. 0.";
    struct Row {
        int32_t family;
        std::string record;
        int32_t model;
    };
    for (const Row &r : {Row{2, "34" + plane, 34}, Row{1, "35 1" + solid, 35}}) {
        mesh(r.family == 1 ? "MBQ4    " : "MTH8    ", r.family + 1);
        data(r.record + "\n");
        EXPECT_EQ(exit_status_of([&] { read(r.family); }), 1) << r.record;
        EXPECT_EQ(status_file(), " 1001\n") << r.record;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find("IMOD = " + std::to_string(r.model)), std::string::npos) << screen();
    }
    for (const Row &r : {Row{1, "34 1" + plane, 34}, Row{2, "35" + solid, 35}}) {
        mesh(r.family == 1 ? "MBQ4    " : "MTH8    ", r.family + 1);
        data(r.record + "\nNEXT\n");
        read(r.family);
        EXPECT_EQ(kprop(1), r.model);
        EXPECT_EQ(next_data_line(), "NEXT");
    }
}

TEST_F(SolidGroups, ViscoElasticModelsOutsidePlaneStrainStopWith411) {
    mesh("MBQ4    ", 2);
    data("102 1 1. 2. 0.3 4. 5. 6. 7. 8. 9. 10. 11.\n");
    read(1);
    EXPECT_EQ(kprop(1), 102);
    mesh("MBQ4    ", 2);
    data("102 2 1. 2. 0.3 4. 5. 6. 7. 8. 9. 10. 11.\n");
    EXPECT_EQ(exit_status_of([&] { read(1); }), 1);
    EXPECT_EQ(status_file(), "  411\n");
}

TEST_F(SolidGroups, AProblemKindOutsideOneToThreeIsADataError) {
    for (const char *rec : {"1 0 1. 2. 0.3", "1 4 1. 2. 0.3"}) {
        mesh("MBQ4    ", 2);
        data(std::string(rec) + "\n");
        EXPECT_EQ(exit_status_of([&] { read(1); }), 1) << rec;
        EXPECT_NE(status_file(), "  504\n");
    }
}

TEST_F(SolidGroups, InactiveGroupReadsNothing) {
    mesh("MBQ4    ", 2);
    kprop(elem.ncg - 1) = 0;
    kprop(2) = 7;
    data("NEXT\n");
    esexe.mexe = 1;
    read(1);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 0);
    EXPECT_EQ(vprop(2), 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string out = listing();
    EXPECT_NE(out.find("INACTIVE GROUP"), std::string::npos) << out;
    EXPECT_EQ(out.find("MECHANICAL CHARACTERISTICS"), std::string::npos) << out;
}

TEST_F(SolidGroups, PrintedGroupShowsItsKindModelAndConnectivity) {
    mesh("MBQ4    ", 2);
    data("1 3 2.5 30000. 0.2 0.5\n");
    esexe.mexe = 2;
    read(1);
    EXPECT_EQ(esexe.mexe, 2);
    const std::string out = listing();
    for (const char *text : {"TWO-DIMENSIONAL MECHANICAL ELEMENTS", "PLANE STRESS ANALYSIS",
                             "MECHANICAL CHARACTERISTICS", "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_NE(out.find("3.00000E+04"), std::string::npos) << out;
}

TEST_F(SolidGroups, Family2ReadsImodAloneAndShiftsTheOrthotropyAngle) {
    for (int32_t mexe : {0, 1}) {
        mesh("MTH8    ", 3);
        kprop(2) = 5;
        esexe.mexe = mexe;
        data("2 1. 2. 3. 0.1 0.2 4. 30. 90.\nNEXT\n");
        read(2);
        EXPECT_EQ(kprop(1), 2);
        EXPECT_EQ(kprop(2), 5) << "family 2 has no problem kind";
        EXPECT_EQ(vprop(7), 30.0);
        EXPECT_EQ(vprop(8), 0.0) << mexe;
        EXPECT_EQ(next_data_line(), "NEXT");
        EXPECT_EQ(cont.ncomp, 6);
        EXPECT_EQ(pint.lpint, 6723);
        if (mexe == 1) {
            const std::string out = listing();
            EXPECT_NE(out.find("THREE-DIMENSIONAL MECHANICAL ELEMENTS"), std::string::npos) << out;
            EXPECT_NE(out.find("90.0000"), std::string::npos) << out;
        }
    }
}

TEST_F(SolidGroups, Family2Model80ReadsItsTableCount) {
    mesh("MTH8    ", 3);
    esexe.mexe = 0;
    // Four phases; the Poisson's ratios (the group's, each phase's second
    // real) of 0.3.
    std::string rec = "80";
    for (int32_t k = 1; k <= 84; ++k) rec += k == 3 || k % 4 == 2 ? std::string(" 0.3") : " " + std::to_string(k) + ".";
    data(rec + "\nNEXT\n");
    read(2);
    EXPECT_EQ(vprop(84), 84.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(SolidGroups, Family2PrintsACriterionModelAndItsConnectivity) {
    mesh("MTH8    ", 3);
    esexe.mexe = 2;
    data("11 0. 2.0E5 0.3 250.\n");
    read(2);
    EXPECT_EQ(vprop(4), 250.0);
    const std::string out = listing();
    for (const char *text : {"ELASTOPLASTIC BEHAVIOUR", "2.50000E+02", "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_EQ(out.find("ANALYSIS"), std::string::npos) << "no problem kind in 3D\n" << out;
}

TEST_F(SolidGroups, Family2AcceptsModel46WhichFamily1Refuses) {
    mesh("MTH8    ", 3);
    // Density, E, nu, then SBARRE and the six strengths of Hill's criterion.
    data("46 1. 2.E5 0.3 4. 5. 6. 7. 8. 9. 10.\nNEXT\n");
    read(2);
    EXPECT_EQ(kprop(1), 46);
    EXPECT_EQ(if431.count, 10);
    EXPECT_EQ(vprop(10), 10.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// The record of model imod with n reals: density 1, E 2e5, nu 0.3, then
// the reals k (k = 4 .. n) unless `value` gives another.
std::string model_record(int32_t family, int32_t imod, int32_t n,
                         const std::function<std::string(int32_t)> &value = {}) {
    std::string rec = std::to_string(imod) + (family == 1 ? " 1" : "");
    for (int32_t k = 1; k <= n; ++k) {
        std::string v = value ? value(k) : std::string();
        if (v.empty()) v = k == 1 ? "1." : k == 2 ? "2.E5" : k == 3 ? "0.3" : std::to_string(k) + ".";
        rec += " " + v;
    }
    return rec;
}

// Each law reads only what its group stores: the reader takes as many reals
// as the law reads, and the law runs on a view of exactly the stored reals
// (an index past them aborts in this bounds-checked build).
TEST_F(SolidGroups, EachLawReadsWhatItsGroupStores) {
    Tensor sig, epsp, df, dg;
    sig(1, 1) = -3.0;
    sig(2, 2) = -1.0;
    sig(3, 3) = -2.0;
    sig(1, 2) = sig(2, 1) = 0.5;
    auto criterion = [&](int32_t imod, int32_t ndim) {
        return [&, imod, ndim](FView<double> v) {
            FArray<int32_t> kp(50);
            kp(1) = imod;
            kp(2) = 1;
            double f = 0.0, pa = 0.0, dlam = 0.0, pb = 0.0;
            criter(sig, epsp, df, dg, v, f, pa, dlam, pb, kp.view(), ndim, 1);
        };
    };
    auto plastic_part = [](int32_t imod) {
        return [imod](FView<double> v) {
            FArray<double> par(50);
            int32_t icrit = 0;
            convpm(v, par.view(), 50, imod, icrit);
        };
    };
    struct Row {
        int32_t family, imod, needed;
        std::function<void(FView<double>)> law;
    };
    const Row rows[] = {
        {2, 25, 11, criterion(25, 3)},
        {2, 46, 10, criterion(46, 3)},
        {1, 77, 9, [&](FView<double> v) { double e = 0, nu = 0; elasnl(sig, v, 77, 1, e, nu); }},
        {2, 77, 9, [&](FView<double> v) { double e = 0, nu = 0; elasnl(sig, v, 77, 0, e, nu); }},
        {1, 92, 16, plastic_part(92)},
        {2, 92, 16, plastic_part(92)},
        {1, 93, 17, plastic_part(93)},
        {2, 93, 17, plastic_part(93)},
        {1, 94, 22, plastic_part(94)},
        {2, 94, 22, plastic_part(94)},
    };
    for (const Row &r : rows) {
        mesh(r.family == 1 ? "MBQ4    " : "MTH8    ", r.family + 1);
        data(model_record(r.family, r.imod, r.needed) + "\nNEXT\n");
        read(r.family);
        EXPECT_EQ(vprop(r.needed), static_cast<double>(r.needed)) << r.family << " " << r.imod;
        EXPECT_EQ(next_data_line(), "NEXT") << r.family << " " << r.imod;
        ASSERT_GE(if431.count, r.needed) << r.family << " " << r.imod;
        r.law(FView<double>(vprop.data(), if431.count));
    }
}

// Values that a classical law divides by, or cannot raise to its power, are
// refused as the group is read, naming the group and the value.
TEST_F(SolidGroups, ClassicalDataThatGiveNoValueAreRefused) {
    struct Row {
        int32_t family, imod, n, position;
        const char *value, *text;
    };
    const Row rows[] = {
        // Vermeer's elasticity: the exponent 1 - P7 below 0.
        {1, 96, 9, 7, "1.5", " **** VPROP(7) = 1.50000E+00 incorrect value ****"},
        {2, 96, 9, 7, "1.5", " **** VPROP(7) = 1.50000E+00 incorrect value ****"},
        {1, 96, 9, 4, "0.", " **** VPROP(4) = 0.00000E+00 incorrect value ****"},
        // Transversely isotropic: E1 4, E2 1, nu2 0.5 gives 1 - nu2^2 E1/E2 = 0.
        {1, 2, 7, 5, "0.5", " **** NU2 = 5.00000E-01 incorrect value ****"},
        {2, 2, 8, 5, "0.5", " **** NU2 = 5.00000E-01 incorrect value ****"},
    };
    for (const Row &r : rows) {
        for (int32_t inat : {1, 3}) {
            if (r.family == 2 && inat == 3) continue;
            mesh(r.family == 1 ? "MBQ4    " : "MTH8    ", r.family + 1);
            std::string rec = model_record(r.family, r.imod, r.n, [&](int32_t k) -> std::string {
                if (k == r.position) return r.value;
                if (r.imod == 2) return k == 2 ? "4." : k == 3 ? "1." : k == 4 ? "0.2" : k == 6 ? "1." : "";
                return "";
            });
            if (r.family == 1) rec.replace(rec.find(' ') + 1, 1, std::to_string(inat));
            data(rec + (inat == 3 ? " 0.1" : "") + "\n");
            EXPECT_EQ(exit_status_of([&] { read(r.family); }), 1) << r.imod << " " << r.position;
            EXPECT_EQ(status_file(), " 1001\n") << r.imod << " " << r.position;
            EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
            EXPECT_NE(screen().find(r.text), std::string::npos) << screen();
        }
    }
    // Admissible values are read.
    mesh("MBQ4    ", 2);
    data(model_record(1, 96, 9, [](int32_t k) { return k == 7 ? std::string("0.5") : std::string(); }) + "\nNEXT\n");
    read(1);
    EXPECT_EQ(vprop(7), 0.5);
    mesh("MBQ4    ", 2);
    data("2 3 1. 4. 1. 0.2 0.3 1. 30. 0.1\nNEXT\n");
    read(1);
    EXPECT_EQ(vprop(5), 0.3);
    EXPECT_EQ(next_data_line(), "NEXT");
}

} // namespace
} // namespace voran
