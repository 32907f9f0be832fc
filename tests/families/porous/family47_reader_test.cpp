// Group reader of family 47 (AB): the records read for each model, the
// unknown count written into the type names, the shared size records, the
// plane-stress thickness and the refused models and problem kinds.
#include "families/porous/family47.hpp"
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

// n reals 1., 2., ... separated by blanks, but 0.3 at `poisson` (the rank
// that lands on Poisson's ratio, VPROP(3)).
std::string reals(int32_t n, int32_t poisson = 3) {
    std::string s;
    for (int32_t k = 1; k <= n; ++k) s += k == poisson ? std::string(" 0.3") : " " + std::to_string(k) + ".";
    return s;
}

class Family47Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Family47Groups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        reset();
    }
    void reset() {
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(-1.0);
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
        vnli = Vnli{};
        meth.code = 3;
        poids.load_case = 7;
    }
    void read(const std::string &text, int32_t g = 1, const std::string &type = "ABQ4    ") {
        two_elements(g, type);
        data(text);
        GroupReaderCall c = reader_call(g);
        prel47(c);
    }
};

TEST_F(Family47Groups, RecordsOfEachModel) {
    struct Case {
        std::string head;
        int32_t reals, nph;
        char digit;
    };
    const Case cases[] = {{"1 1 1", 16, 1, '4'}, {"1 2 2", 28, 2, '5'}, {"6 1", 34, 3, '6'},
                          {"76 1", 34, 3, '6'},  {"77 2", 23, 2, '5'},  {"78 1", 26, 2, '5'},
                          {"79 1", 27, 2, '5'}};
    for (const Case &t : cases) {
        reset();
        // The parameters run over two lines; one more value is left unread.
        read(t.head + reals(t.reals / 2) + "\n" + reals(t.reals).substr(reals(t.reals / 2).size()) + " 99.\nNEXT\n");
        EXPECT_EQ(kprop(3), t.nph) << t.head;
        EXPECT_EQ(vprop(1), 1.0) << t.head;
        EXPECT_EQ(vprop(t.reals), static_cast<double>(t.reals)) << t.head;
        EXPECT_EQ(vprop(t.reals + 1), -1.0) << t.head;
        EXPECT_EQ(ktype(1), std::string("ABQ4   ") + t.digit) << t.head;
        EXPECT_EQ(ktype(2), std::string("ABQ4   ") + t.digit);
        EXPECT_EQ(next_data_line(), "NEXT");
        // Four points of the Q4 rule, 3 NPH + 6 values each.
        const int32_t ncomp = 3 * t.nph + 6;
        EXPECT_EQ(cont.ncomp, ncomp);
        EXPECT_EQ(cont.nsig, 4 * ncomp);
        EXPECT_EQ(pint.npg_max, 4);
        EXPECT_EQ(pint.lpint, 639);
        EXPECT_EQ(vnli.per_point, 4 * ncomp);
        EXPECT_EQ(vnli.per_element, 16 * ncomp);
        EXPECT_EQ(meth.code, 0);
        EXPECT_EQ(poids.load_case, 0);
        EXPECT_EQ(listing(), "");
    }
}

TEST_F(Family47Groups, Model78TakesAThirdIntegerAsItsFirstReal) {
    read("78 1 5" + reals(25, 2) + "\n");
    EXPECT_EQ(kprop(1), 78);
    EXPECT_EQ(kprop(3), 2);
    EXPECT_EQ(vprop(1), 5.0);
    EXPECT_EQ(vprop(26), 25.0);
}

// Model 78's upper continuation starts at Sl1 below 1 and its joint
// divides by Sl1 - Sr: Sl1 not above Sr is refused naming the group; Sl1 of
// 1 (no continuation) and above Sr are read.
TEST_F(Family47Groups, Model78RefusesAContinuationBelowTheResidualSaturation) {
    for (const char *sl1 : {"0.3", "0.2"}) {
        reset();
        EXPECT_EQ(exit_status_of([&] { read("78 1" + reals(22) + " 0.3 1.E4 2. " + sl1 + "\n"); }), 1) << sl1;
        EXPECT_EQ(status_file(), " 1001\n");
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(" **** SL1 = "), std::string::npos) << screen();
    }
    for (const char *sl1 : {"0.95", "1."}) {
        reset();
        read("78 1" + reals(22) + " 0.3 1.E4 2. " + sl1 + "\nNEXT\n");
        EXPECT_EQ(vprop(26), std::stod(sl1));
        EXPECT_EQ(next_data_line(), "NEXT");
    }
}

TEST_F(Family47Groups, PlaneStressReadsTheThicknessAfterTheParameters) {
    read("1 3 1" + reals(16) + " 0.2\n");
    EXPECT_EQ(kprop(2), 3);
    EXPECT_EQ(vprop(16), 16.0);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.2);
    EXPECT_EQ(vprop(17), -1.0);
}

TEST_F(Family47Groups, LaterGroupsOnlyRaiseTheRecords) {
    cont.nsig = 500;
    cont.ncomp = 20;
    pint.npg_max = 9;
    pint.lpint = 8910;
    vnli.per_point = 100;
    read("1 1 1" + reals(16) + "\n", 2);
    EXPECT_EQ(cont.ncomp, 20);
    EXPECT_EQ(cont.nsig, 500);
    EXPECT_EQ(pint.npg_max, 9);
    EXPECT_EQ(pint.lpint, 8910);
    EXPECT_EQ(vnli.per_point, 100);
    EXPECT_EQ(vnli.per_element, 900);
    EXPECT_EQ(meth.code, 3);

    // A group of another family may have left cont word 1 below the point
    // sets of the largest rule.
    reset();
    cont.nsig = 10;
    pint.npg_max = 9;
    read("1 1 1" + reals(16) + "\n", 2);
    EXPECT_EQ(cont.nsig, 9 * 9);
}

TEST_F(Family47Groups, PropertiesInPlaceAreNotRead) {
    esexe.more(5) = 1;
    kprop(1) = 77;
    kprop(2) = 1;
    kprop(3) = 2;
    read("NEXT\n");
    EXPECT_EQ(ktype(1), "ABQ4   5");
    EXPECT_EQ(next_data_line(), "NEXT");
    esexe.more(5) = 0;
}

TEST_F(Family47Groups, RefusedModelsAndProblemKinds) {
    struct Case {
        std::string record, stop;
    };
    const Case cases[] = {{"2 1" + reals(16), "STOP (PREL47)"},       {"1 1 0" + reals(16), "STOP (PREL47)"},
                          {"1 1 4" + reals(16), "STOP (PREL47)"},     {"101 1" + reals(16), "STOP (PREL47)"},
                          {"1 4 1" + reals(16), "INAT"},              {"1 0 1" + reals(16), "INAT"},
                          {"1 1 1 2000. x", "KPROP(1..NK),VPROP(1..NC)"}};
    for (const Case &t : cases) {
        const std::size_t before = errors().size();
        EXPECT_EQ(exit_status_of([&] { read(t.record + "\n"); }), 1) << t.record;
        const bool shown = errors().find(t.stop, before) != std::string::npos ||
                           (screen() + listing()).find(t.stop) != std::string::npos;
        EXPECT_TRUE(shown)
            << t.record << "\n" << errors() << screen();
    }
}

// Every model of the family reads plane stress, its thickness after the
// parameters, whether its properties are read or already in place.
TEST_F(Family47Groups, PlaneStressForEveryModel) {
    struct Case {
        std::string head;
        int32_t reals, nph;
    };
    const Case cases[] = {{"6 3", 34, 3}, {"76 3", 34, 3}, {"77 3", 23, 2}, {"78 3", 26, 2}, {"79 3", 27, 2}};
    for (const Case &t : cases) {
        reset();
        read(t.head + reals(t.reals) + " 0.2\nNEXT\n", 2);
        EXPECT_EQ(kprop(2), 3) << t.head;
        EXPECT_EQ(kprop(3), t.nph) << t.head;
        EXPECT_EQ(vprop(t.reals), static_cast<double>(t.reals)) << t.head;
        EXPECT_EQ(vprop(elem.ncm + 1), 0.2) << t.head;
        EXPECT_EQ(next_data_line(), "NEXT") << t.head;
    }
    reset();
    esexe.more(5) = 1;
    kprop(1) = 77;
    kprop(2) = 3;
    kprop(3) = 2;
    read("NEXT\n");
    EXPECT_EQ(ktype(1), "ABQ4   5");
    EXPECT_EQ(next_data_line(), "NEXT");
    esexe.more(5) = 0;
}

} // namespace
} // namespace voran
