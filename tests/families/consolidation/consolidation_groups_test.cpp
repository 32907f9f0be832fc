// Group readers of the consolidation families 41 and 42: the property
// layout of each material-model class, the record running over several
// lines, the sizes and hydraulic slots they leave in the shared records, the
// scales of record cock, inactive groups, the refused models and problem
// kinds, and the printed blocks.
#include "families/consolidation/consolidation.hpp"
#include "fe/family_routines.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/families.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class ConsolidationGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    ConsolidationGroups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        reset();
    }
    void reset() {
        codl.ndim = 2;
        kprop.fill(0);
        rggw = Rggw{};
        vprop.fill(-1.0);
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
        cock = Cock{};
    }
    // Group 1 of two elements of `type`, its records in `text`.
    void read(const std::string &type, const std::string &text) {
        two_elements(1, type);
        data(text);
        GroupReaderCall c = reader_call(1);
        if (type[1] == 'B')
            prel41(c);
        else
            prel42(c);
    }
    int stops(const std::string &type, const std::string &text) {
        return exit_status_of([&] { read(type, text); });
    }
};

TEST_F(ConsolidationGroups, PlaneStrainGroupOverTwoLines) {
    read("CBQ8    ", "1 1 2.0 1000. 0.3\n9.81 0.4 1.E-3 1.E-5 2.E-5 3.E-6\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    const double want[] = {2.0, 1000.0, 0.3, 9.81, 0.4, 1e-3, 1e-5, 2e-5, 3e-6};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(vprop(k), want[k - 1]) << k;
    EXPECT_EQ(vprop(10), -1.0);
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    // Eight values per point of the Q8 rule (9 points).
    EXPECT_EQ(cont.nsig, 72);
    EXPECT_EQ(cont.ncomp, 8);
    EXPECT_EQ(pint.npg_max, 9);
    EXPECT_EQ(pint.lpint, 639);
    for (int32_t m = 1; m <= 125; ++m) EXPECT_EQ(rggw.word(m), m <= 120 ? kel41(m) + 1 : 0) << m;
    EXPECT_EQ(rggw.word(1), 4);
    EXPECT_EQ(rggw.word(126), 0) << "family 41 leaves the 3D half";
    // E and the larger of KY and KXY.
    EXPECT_EQ(cock.emax, 1000.0);
    EXPECT_EQ(cock.kmax, 2e-5);
    EXPECT_EQ(listing(), "");
}

TEST_F(ConsolidationGroups, LayoutsOfTheModelClasses) {
    struct Case {
        const char *record;
        int32_t imod, inat, reals;
        double emax, kmax;
        double thickness; // -1: not read
    };
    const Case cases[] = {
        // Plane stress: the thickness after the reals.
        {"1 3 2. 500. .2 10. .3 0. 4. 5. 6. 0.25\n", 1, 3, 9, 500.0, 6.0, 0.25},
        {"1 2 2. 500. .2 10. .3 0. 4. 5. 6.\n", 1, 2, 9, 500.0, 6.0, -1.0},
        // Orthotropic: E1, E2 raise the modulus, the hydraulic block at 8.
        {"2 1 2. 300. 700. .2 .1 50. 30. 10. .3 0. 4. 5. 6.\n", 2, 1, 13, 700.0, 6.0, -1.0},
        // Model 34: 7 elastic constants, hydraulic block 8..13, 8 plastic
        // parameters 14..21.
        {"34 1 2. 300. 200. .2 .1 50. 30. 10. .3 0. 4. 8. 6. 1. 2. 3. 4. 5. 6. 7. 8.\n", 34, 1, 21, 300.0, 8.0, -1.0},
        // Model 80: the 4 + 4 N reals of its N phases, as the solids read
        // them; the hydraulic block after the 84 of 20 phases.
        {"80 1 2. 500. .2 1. 300. .2 10. 20. 10. .3 0. 4. 5. 6.\n", 80, 1, 90, 500.0, 6.0, -1.0},
    };
    for (const Case &t : cases) {
        reset();
        read("CBQ4    ", std::string(t.record) + "NEXT\n");
        EXPECT_EQ(kprop(1), t.imod) << t.record;
        EXPECT_EQ(kprop(2), t.inat) << t.record;
        EXPECT_NE(vprop(t.reals), -1.0) << t.record;
        EXPECT_EQ(vprop(t.reals + 1), -1.0) << t.record;
        EXPECT_EQ(vprop(elem.ncm + 1), t.thickness) << t.record;
        EXPECT_EQ(cock.emax, t.emax) << t.record;
        EXPECT_EQ(cock.kmax, t.kmax) << t.record;
        EXPECT_EQ(next_data_line(), "NEXT") << t.record;
    }
}

TEST_F(ConsolidationGroups, ThreeDimensionalGroup) {
    codl.ndim = 3;
    read("CTH20   ", "1 2. 1000. .3 10. .3 1.E-3 1.E-5 2.E-5 3.E-5 4.E-6 5.E-6 6.E-6\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    for (int32_t k = 1; k <= 12; ++k) EXPECT_NE(vprop(k), -1.0) << k;
    EXPECT_EQ(vprop(13), -1.0);
    EXPECT_EQ(codl.ndim, 3);
    EXPECT_EQ(cont.nsig, 12 * 27);
    EXPECT_EQ(cont.ncomp, 12);
    EXPECT_EQ(pint.npg_max, 27);
    EXPECT_EQ(pint.lpint, 8910);
    for (int32_t m = 1; m <= 125; ++m) EXPECT_EQ(rggw.word(125 + m), m <= 120 ? kel42(m) + 1 : 0) << m;
    EXPECT_EQ(rggw.word(1), 0) << "family 42 leaves the 2D half";
    // KY and KZ.
    EXPECT_EQ(cock.emax, 1000.0);
    EXPECT_EQ(cock.kmax, 3e-5);
    EXPECT_EQ(next_data_line(), "NEXT");
}

TEST_F(ConsolidationGroups, ScalesOnlyRise) {
    read("CBQ4    ", "1 1 0. 1000. .3 10. .3 0. 1. 2. 0.\n1 1 0. 10. .3 10. .3 0. .1 .2 0.\n");
    GroupReaderCall c = reader_call(1);
    prel41(c);
    EXPECT_EQ(cock.emax, 1000.0);
    EXPECT_EQ(cock.kmax, 2.0);
    // The 3D models 3 to 9 raise neither.
    codl.ndim = 3;
    ktype(1) = ktype(2) = "CTH8    ";
    data("5 0. 5000. .3 1. 2. 3. 4. 10. .3 0. 7. 8. 9. 0. 0. 0.\n");
    prel42(c);
    EXPECT_EQ(kprop(1), 5);
    EXPECT_EQ(cock.emax, 1000.0);
    EXPECT_EQ(cock.kmax, 2.0);
    EXPECT_EQ(vprop(16), 0.0);
}

TEST_F(ConsolidationGroups, InactiveGroups) {
    kprop(elem.ncg - 1) = 0;
    two_elements(1, "CBQ8    ");
    kprop(elem.ncg - 1) = 0;
    data("NEXT\n");
    GroupReaderCall c = reader_call(1);
    esexe.mexe = 1;
    prel41(c);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(vprop(4), 10.0);
    EXPECT_EQ(vprop(3), -1.0) << "no other real touched";
    EXPECT_EQ(cont.nsig, 72);
    EXPECT_EQ(rggw.word(2), 8);
    EXPECT_EQ(cock.emax, 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_NE(listing().find("INACTIVE GROUP"), std::string::npos) << listing();

    codl.ndim = 3;
    ktype(1) = ktype(2) = "CTH8    ";
    vprop.fill(-1.0);
    prel42(c);
    EXPECT_EQ(kprop(1), 1);
    for (int32_t k = 1; k <= 12; ++k) EXPECT_EQ(vprop(k), k == 4 ? 10.0 : 0.0) << k;
    EXPECT_EQ(vprop(13), -1.0);
    EXPECT_EQ(rggw.word(125 + 2), 9);
    EXPECT_EQ(cock.emax, 0.0);
}

struct Refusal {
    const char *name;
    const char *type;
    const char *record;
    const char *code;
};

class ConsolidationRefusals : public ConsolidationGroups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ConsolidationRefusals, StopWithTheirMessage) {
    const Refusal &t = GetParam();
    if (t.type[1] == 'T') codl.ndim = 3;
    EXPECT_EQ(stops(t.type, t.record), 1);
    EXPECT_NE(status_file().find(t.code), std::string::npos) << status_file();
}

INSTANTIATE_TEST_SUITE_P(Records, ConsolidationRefusals,
                         ::testing::Values(
                             // No parameter count and no hydraulic slot: message 504.
                             Refusal{"Model0", "CBQ8    ", "0 1 1. 2. 3.\n", "504"},
                             Refusal{"Model121", "CBQ8    ", "121 1 1. 2. 3.\n", "504"},
                             Refusal{"Model130", "CBQ8    ", "130 1 1. 2. 3.\n", "504"},
                             Refusal{"ModelMinus2", "CBQ8    ", "-2 1 1. 2. 3.\n", "504"},
                             Refusal{"Model125In3d", "CTH20   ", "125 1. 2. 3.\n", "504"},
                             Refusal{"Model9999In3d", "CTH20   ", "9999 1. 2. 3.\n", "504"},
                             // The problem kind indexes the analysis headings: the invalid-value stop.
                             Refusal{"Inat0", "CBQ8    ", "1 0 1. 2. 3.\n", "1001"},
                             Refusal{"Inat4", "CBQ8    ", "1 4 1. 2. 3.\n", "1001"},
                             // A toolbox block opens with its elastic law: message 1106.
                             Refusal{"Toolbox2d", "CBQ8    ", "10000 1\nHYDR\n", "1106"},
                             Refusal{"Toolbox3d", "CTH20   ", "10000\nHYDR\n", "1106"}),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// A model that the solid family of the same dimension holds no record of
// (121 to 125, 46 in 2D, 3, 42 and 50 in 3D), that only its own module
// computes (58, 59, 74) or that the solids read through a reader of their
// own (105 to 108, 119): the group is refused with message 504, and the
// listing names the group and the model.
struct WithoutData {
    const char *name, *type, *record;
    int32_t model;
};

class ConsolidationModelsWithoutData : public ConsolidationGroups,
                                       public ::testing::WithParamInterface<WithoutData> {};

TEST_P(ConsolidationModelsWithoutData, AreRefusedNamingTheGroup) {
    const WithoutData &t = GetParam();
    if (t.type[1] == 'T') codl.ndim = 3;
    EXPECT_EQ(stops(t.type, t.record), 1);
    EXPECT_NE(status_file().find("504"), std::string::npos) << status_file();
    const std::string l = listing();
    const std::size_t at = l.find("READING PROPERTIES OF GROUP:");
    ASSERT_NE(at, std::string::npos) << l;
    EXPECT_EQ(std::stoi(l.substr(at + 28, 12)), 1) << l;
    EXPECT_NE(l.find("The behaviour model " + std::to_string(t.model) + " is not available"), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(
    Models, ConsolidationModelsWithoutData,
    ::testing::Values(WithoutData{"Model121", "CBQ8    ", "121 1 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 121},
                      WithoutData{"Model123", "CBQ8    ", "123 1 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 123},
                      WithoutData{"Model124", "CBQ8    ", "124 1 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 124},
                      WithoutData{"Model125", "CBQ8    ", "125 2 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 125},
                      WithoutData{"Model122In3d", "CTH8    ", "122 0. 1000. .3 10. .3 0. 1. 1. 1. 0. 0. 0.\n", 122},
                      WithoutData{"Model124In3d", "CTH8    ", "124 0. 1000. .3 10. .3 0. 1. 1. 1. 0. 0. 0.\n", 124},
                      WithoutData{"Model125In3d", "CTH8    ", "125 0. 1000. .3 10. .3 0. 1. 1. 1. 0. 0. 0.\n", 125},
                      WithoutData{"Model46", "CBQ8    ", "46 1 10. .3 0. 4. 5. 6.\n", 46},
                      WithoutData{"Model58", "CBQ8    ", "58 1 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 58},
                      WithoutData{"Model74", "CBQ8    ", "74 1 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 74},
                      WithoutData{"Model105", "CBQ8    ", "105 1 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 105},
                      WithoutData{"Model119", "CBQ8    ", "119 1 0. 1000. .3 10. .3 0. 1. 1. 0.\n", 119},
                      WithoutData{"Model3In3d", "CTH8    ", "3 0. 1000. .3 10. .3 0. 1. 1. 1. 0. 0. 0.\n", 3},
                      WithoutData{"Model42In3d", "CTH8    ", "42 0. 1000. .3 10. .3 0. 1. 1. 1. 0. 0. 0.\n", 42},
                      WithoutData{"Model59In3d", "CTH8    ", "59 0. 1000. .3 10. .3 0. 1. 1. 1. 0. 0. 0.\n", 59}),
    [](const ::testing::TestParamInfo<WithoutData> &i) { return std::string(i.param.name); });

TEST_F(ConsolidationGroups, ReadErrorsNameTheirRecord) {
    EXPECT_EQ(stops("CBQ8    ", "1 3 2. 500. .2 10. .3 0. 4. 5. 6.\n"), 1);
    EXPECT_NE(status_file().find("1000"), std::string::npos);
    EXPECT_NE(listing().find("IMOD,INAT=3 + params + epais"), std::string::npos) << listing();
}

TEST_F(ConsolidationGroups, PrintedBlocks) {
    esexe.mexe = 2;
    read("CBQ8    ", "34 3 2. 300. 200. .2 .1 50. 30. 10. .3 0. 4. 8. 6. 1. 2. 3. 4. 5. 6. 7. 8. 0.5\n");
    const std::string l = listing();
    for (const char *text :
         {"TWO-DIMENSIONAL CONSOLIDATION ELEMENTS", "PLANE STRESS ANALYSIS", "PHYSICAL AND MECHANICAL PROPERTIES",
          "ORTHOTROPIC LINEAR ELASTICITY", "ELASTOPLASTICITY", "Thickness", "FLUID PROPERTIES",
          "Volumetric weight of water ...............(GAMW) =    10.00000",
          "Coefficient KXY .....................(AKXY) =     6.00000", "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
}

TEST_F(ConsolidationGroups, PrintedBlocks3d) {
    esexe.mexe = 1;
    codl.ndim = 3;
    read("CTH8    ", "2 2. 300. 200. .2 .1 50. 30. 60. 10. .3 0. 4. 5. 6. 7. 8. 9.\n");
    const std::string l3 = listing();
    for (const char *text : {"THREE-DIMENSIONAL CONSOLIDATION ELEMENTS", "ORTHOTROPIC LINEAR ELASTICITY",
                             "Coefficient KZ .......................(AKZ) =     6.00000",
                             "Coefficient KXZ .....................(AKXZ) =     9.00000"})
        EXPECT_NE(l3.find(text), std::string::npos) << text << "\n" << l3;
    EXPECT_EQ(l3.find("NUMBERING ELEMENTS IN GROUP"), std::string::npos);
}

// A toolbox group of family 41 or 42 prints its whole law through imp000
// (NDIM 2 or 3) right after the properties heading, in place of the
// classical labels, then the fluid block from its HYDR values only when it
// has them (the values from the HYDR slot, KPROP word 16).
TEST_F(ConsolidationGroups, ToolboxGroupsPrintTheirLawAndTheirOwnFluidBlock) {
    struct Case {
        const char *type, *text;
        int32_t ndim;
        std::vector<const char *> fluid; // empty: no fluid block
    };
    const Case cases[] = {
        {"CBQ8    ", "10000 1\nRHO 1.5\nELAS 0 300. .2\nCRT 2 10.\nHYDR 1 9.5 .3 0. 4. 5. 6.\nNEXT\n", 2,
         {"Volumetric weight of water ...............(GAMW) =     9.50000",
          "Coefficient KXY .....................(AKXY) =     6.00000"}},
        {"CBQ8    ", "10000 2\nELAS 0 300. .2\nCRT 4 10. 30.\nNEXT\n", 2, {}},
        {"CTH8    ", "10000\nELAS 2 300. 200. .2 .1 50. 30. 60.\nHYDR 1 9.5 .3 0. 4. 5. 6. 7. 8. 9.\nNEXT\n", 3,
         {"Volumetric weight of water ...............(GAMW) =     9.50000",
          "Coefficient KZ .......................(AKZ) =     6.00000",
          "Coefficient KXZ .....................(AKXZ) =     9.00000"}},
        {"CTH8    ", "10000\nELAS 2 300. 200. .2 .1 50. 30. 60.\nNEXT\n", 3, {}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.text);
        reset();
        esexe.mexe = 1;
        codl.ndim = t.ndim;
        const std::size_t start = listing().size();
        read(t.type, t.text);
        const std::string all = listing(), l = all.substr(start);
        // The law alone, printed again from the stored properties.
        imp000(kprop.view(), vprop.view(), t.ndim);
        const std::string law = listing().substr(all.size());
        ASSERT_GT(law.size(), 100u);
        const std::size_t at = l.find(law);
        ASSERT_NE(at, std::string::npos) << l << "----\n" << law;
        EXPECT_EQ(l.rfind(law), at);
        // Only blank lines between the properties heading and the law.
        const std::string heading = "PHYSICAL AND MECHANICAL PROPERTIES";
        const std::size_t h = l.rfind(heading, at);
        ASSERT_NE(h, std::string::npos) << l;
        const std::string between = l.substr(h + heading.size(), at - h - heading.size());
        EXPECT_EQ(between.find_first_not_of(" -\n"), std::string::npos) << between;
        const std::string after = l.substr(at + law.size());
        if (t.fluid.empty()) {
            EXPECT_EQ(after.find_first_not_of(" \n"), std::string::npos) << after;
        } else {
            EXPECT_NE(after.find("FLUID PROPERTIES"), std::string::npos) << after;
            for (const char *line : t.fluid) EXPECT_NE(after.find(line), std::string::npos) << line << "\n" << after;
        }
    }
}

} // namespace
} // namespace voran
