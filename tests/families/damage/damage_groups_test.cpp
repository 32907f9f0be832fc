// Group readers of the damage-with-diffusion families 61 and 62: the
// property layout of each model, the record over several lines, the sizes
// they leave in the shared records, record cock left alone, the print from
// properties already read, the refused types, models and problem kinds, and
// the read errors naming their record.
#include "families/damage/damage_diffusion.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// The readers report through the shared records rather than through a return value, so a test sets
// records, calls read() and looks at the same records afterwards. A test that reads more than once
// has to call reset() in between.
class DamageGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    DamageGroups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        reset();
    }
    // The -1 fill marks the slots a reader leaves alone, which is how the tests find where a
    // property layout ends. It works because no record below holds -1 as a value. The different
    // numbers in cock show any change to its members in the same way.
    void reset() {
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(-1.0);
        ktrav.fill(-1);
        esexe.mexe = 0;
        esexe.more(5) = 0;
        cont = Cont{};
        pint = Pint{};
        cock = Cock{1.0, 2.0, 3.0};
    }
    // Group 1 of two elements of `type`, its records in `text`.
    void read(const std::string &type, const std::string &text) {
        two_elements(1, type);
        data(text);
        GroupReaderCall c = reader_call(1);
        // The second letter of the type picks the reader: B, as in GBQ8, goes to prel61 and
        // anything else, as in GTH8, to prel62.
        if (type[1] == 'B')
            prel61(c);
        else
            prel62(c);
    }
    // For reads that are expected to end the program. The exit status is 1 for the refusals and
    // the read errors alike, so the callers also look for the cause in the status file or the
    // listing.
    int stops(const std::string &type, const std::string &text) {
        return exit_status_of([&] { read(type, text); });
    }
};

TEST_F(DamageGroups, PlaneStrainGroupOverTwoLines) {
    // Model 1 and problem kind 1 go to kprop, then nine reals are taken across the line end, three
    // from the first line and six from the second. NEXT checks that the reader stops exactly
    // there.
    read("GBQ8    ", "1 1 2.5 30000. 0.2\n1. 2. 0.5 3. 0.1 0.2\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    const double want[] = {2.5, 30000.0, 0.2, 1.0, 2.0, 0.5, 3.0, 0.1, 0.2};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(vprop(k), want[k - 1]) << k;
    EXPECT_EQ(vprop(10), -1.0);
    // Problem kind 1 has no thickness to read, so slot NCM + 1 keeps its mark.
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    // Eight values per point of the Q8 rule (9 points).
    EXPECT_EQ(cont.nsig, 72);
    // ncomp is the count per point and nsig the total per element, so 8 * 9 = 72 ties the three
    // sizes together.
    EXPECT_EQ(cont.ncomp, 8);
    EXPECT_EQ(pint.npg_max, 9);
    EXPECT_EQ(pint.lpint, 639);
    EXPECT_EQ(cock.emax, 1.0);
    EXPECT_EQ(cock.kmax, 2.0);
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(ktrav(1), -1) << "no print, no work list";
}

TEST_F(DamageGroups, LayoutsOfTheModels) {
    // reals is the count of reals and also the last slot they fill. The first case puts nine reals
    // in slots 1 to 9, leaves slot 10 at -1 and has 0.25 in slot NCM + 1.
    struct Case {
        const char *type, *record;
        int32_t imod, inat, reals;
        double thickness; // -1: not read
    };
    const Case cases[] = {
        // Plane stress: the thickness after the reals, in slot NCM + 1.
        {"GBQ4    ", "1 3 2.5 30000. .2 1. 2. .5 3. .1 .2 0.25\n", 1, 3, 9, 0.25},
        {"GBQ4    ", "2 2 1. 2. 3. 0.2 0.3 6. 7. 8. 9. 1. 11. 12. 13.\n", 2, 2, 13, -1.0},
        {"GBQ4    ", "3 1 1. 2. 0.3 4. 5. 1. 7. 8. 9.\n", 3, 1, 9, -1.0},
        // Models without reals: their integers (and the thickness) only.
        {"GBQ4    ", "5 1\n", 5, 1, 0, -1.0},
        {"GBQ4    ", "10 3 0.5\n", 10, 3, 0, 0.5},
        {"GTH8    ", "1 1. 2. 0.3 4. 5. 6. 1. 1. 1. 10. 11. 12.\n", 1, 0, 12, -1.0},
        {"GTH8    ", "2 1. 2. 3. 0.2 0.3 6. 7. 8. 9. 10. 11. 1. 1. 1. 15. 16. 17.\n", 2, 0, 17, -1.0},
        {"GTH8    ", "11 1. 2. 0.3 4. 5. 6. 1. 1. 1. 10. 11. 12. 13.\n", 11, 0, 13, -1.0},
        {"GTH8    ", "35\n", 35, 0, 0, -1.0},
    };
    for (const Case &t : cases) {
        // Without a new fill the values of a longer record would survive into the next case: model
        // 2 fills 13 slots, and slot 10 would still hold its 1 when model 3 fills only nine.
        reset();
        read(t.type, std::string(t.record) + "NEXT\n");
        EXPECT_EQ(kprop(1), t.imod) << t.record;
        // Records of family 62 carry no problem kind, so kprop(2) is compared for the B types
        // only.
        if (t.type[1] == 'B') {
            EXPECT_EQ(kprop(2), t.inat) << t.record;
        }
        // A model without reals has no last slot to test; the check after this one then covers
        // slot 1.
        if (t.reals > 0) {
            EXPECT_NE(vprop(t.reals), -1.0) << t.record;
        }
        EXPECT_EQ(vprop(t.reals + 1), -1.0) << t.record;
        EXPECT_EQ(vprop(elem.ncm + 1), t.thickness) << t.record;
        EXPECT_EQ(next_data_line(), "NEXT") << t.record;
    }
}

TEST_F(DamageGroups, ThreeDimensionalGroupSizesAndScales) {
    // reset() leaves ndim at 2, so the 3 expected below is set during this read.
    read("GTH20   ", "11 1. 2. 0.3 4. 5. 6. 1. 1. 1. 10. 11. 12. 13.\n");
    EXPECT_EQ(codl.ndim, 3);
    EXPECT_EQ(cont.nsig, 12 * 27);
    EXPECT_EQ(cont.ncomp, 12);
    EXPECT_EQ(pint.npg_max, 27);
    EXPECT_EQ(pint.lpint, 8910);
    // The slots of KYZ and KXZ are no consolidation scales.
    EXPECT_EQ(cock.emax, 1.0);
    EXPECT_EQ(cock.kmax, 2.0);
    EXPECT_EQ(cock.scale, 3.0);
}

TEST_F(DamageGroups, SizesOnlyRise) {
    // The sizes start above what this group needs. A reader that stored its own size instead of
    // keeping the larger one would lower them.
    cont = Cont{500, 20};
    pint = Pint{30, 0, 9000};
    read("GBQ4    ", "1 1 1. 2. 0.3 4. 5. 1. 7. 8. 9.\n");
    EXPECT_EQ(cont.nsig, 500);
    EXPECT_EQ(cont.ncomp, 20);
    EXPECT_EQ(pint.npg_max, 30);
    EXPECT_EQ(pint.lpint, 9000);
}

TEST_F(DamageGroups, PropertiesAlreadyThereArePrinted) {
    kprop(1) = 1;
    kprop(2) = 3;
    // Slot k holds k, so a printed value tells its slot: Young's 2 comes from slot 2 and Mt's 9
    // from slot 9, while the thickness 0.75 comes from slot NCM + 1.
    for (int32_t k = 1; k <= 9; ++k) vprop(k) = k;
    vprop(elem.ncm + 1) = 0.75;
    // With these flags the reader prints without reading, so kprop and vprop must be filled before
    // the call.
    esexe.more(5) = 1;
    esexe.mexe = 1;
    read("GBQ4    ", "NEXT\n");
    EXPECT_EQ(next_data_line(), "NEXT") << "nothing read";
    const std::string l = listing();
    for (const char *text : {"CALCUL EN CONTRAINTE PLANE", "(YOUNG)= 0.20000E+01", "(EP)= 0.75000E+00",
                             "(Mt)= 0.90000E+01", "Nombre d elements du groupe........................=      2"})
        EXPECT_NE(l.find(text), std::string::npos) << text << '\n' << l;
    EXPECT_EQ(l.find("NUMEROTATION"), std::string::npos) << "numbering only with MEXE 2";
}

// name becomes part of the test name, so it has to be unique in the list and made of letters and
// digits. code is the message number searched for in the status file.
struct Refusal {
    const char *name;
    const char *type;
    const char *record;
    const char *code;
};

class DamageRefusals : public DamageGroups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DamageRefusals, StopWithTheirMessage) {
    const Refusal &t = GetParam();
    EXPECT_EQ(stops(t.type, t.record), 1);
    EXPECT_NE(status_file().find(t.code), std::string::npos) << status_file();
}

// The triangles carry the full nine reals of model 1, which leaves the type as the cause of the
// stop. Model 11 is refused for a B type although GTH8 accepts it. The Inat records hold three
// reals where model 1 needs nine, yet end in 1001 and not in read error 1000: the kind is checked
// before the reals are read.
INSTANTIATE_TEST_SUITE_P(
    Records, DamageRefusals,
    ::testing::Values(
        // The element's work arrays hold nine nodes.
        Refusal{"Triangle10", "GBT10   ", "1 1 1. 2. 3. 4. 5. 6. 7. 8. 9.\n", "601"},
        Refusal{"Triangle15", "GBT15   ", "1 1 1. 2. 3. 4. 5. 6. 7. 8. 9.\n", "601"},
        // Models outside the tables: message 504.
        Refusal{"Model0", "GBQ4    ", "0 1\n", "504"}, Refusal{"Model11", "GBQ4    ", "11 1\n", "504"},
        Refusal{"Model0In3d", "GTH8    ", "0\n", "504"}, Refusal{"Model101In3d", "GTH8    ", "101\n", "504"},
        // The problem kind names the analysis: the invalid-value stop.
        Refusal{"Inat0", "GBQ4    ", "1 0 1. 2. 3.\n", "1001"}, Refusal{"Inat4", "GBQ4    ", "1 4 1. 2. 3.\n", "1001"}),
    [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// label is the text by which the listing names the read that failed.
struct ReadError {
    const char *name, *type, *record, *label;
};

class DamageReadErrors : public DamageGroups, public ::testing::WithParamInterface<ReadError> {};

TEST_P(DamageReadErrors, NameTheirRecord) {
    const ReadError &t = GetParam();
    EXPECT_EQ(stops(t.type, t.record), 1);
    EXPECT_NE(status_file().find("1000"), std::string::npos) << status_file();
    EXPECT_NE(listing().find(t.label), std::string::npos) << listing();
}

// The label follows how far the reader got. Empty data fails on the integers, the x on the third
// real, and nine reals with problem kind 3 on the thickness that should come next. In 3D, two
// reals are too few for the twelve of model 1.
INSTANTIATE_TEST_SUITE_P(
    Records, DamageReadErrors,
    ::testing::Values(ReadError{"Integers", "GBQ4    ", "", "IMOD,INAT"},
                      ReadError{"Params", "GBQ4    ", "1 1 1. 2. x\n", "IMOD,INAT + params"},
                      ReadError{"Thickness", "GBQ4    ", "1 3 1. 2. 3. 4. 5. 6. 7. 8. 9.\n",
                                "IMOD,INAT + params + epaiss"},
                      ReadError{"Model3d", "GTH8    ", "", "IMOD"},
                      ReadError{"Params3d", "GTH8    ", "1 1. 2.\n", "IMOD + parametres"}),
    [](const ::testing::TestParamInfo<ReadError> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran
