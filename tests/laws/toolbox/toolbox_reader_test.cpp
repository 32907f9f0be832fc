// The toolbox group reader lec000 through the group readers of families 1,
// 2, 41 and 42: the KPROP codes, the VPROP layout, NCT, the tally of
// internal variables and the records it raises, checked against layouts
// written by hand; then the layout table of inikbo for the same groups and
// the refusals of the reader.
#include "fe/family_routines.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// A plane-strain group with every keyword a group can hold together (two
// mechanisms, no third one, and ENDO 0: the damage route takes no
// mechanism); the value of every VPROP word is its own number (the two RENF
// indicator words and Poisson's ratio, 0.3 in word 3, excepted).
const char *const kEveryKeyword = "10000 1\n"
                                  "RHO 1.\n"
                                  "ELAS 0 2. 0.3\n"
                                  "CRT 6 4. 5.\n"
                                  "POT 6 6. 7.\n"
                                  "ECR 2 8. 9. 10. 11.\n"
                                  "CRT2 5 12. 13.\n"
                                  "POT2 5 14. 15.\n"
                                  "ECR2 3 16. 17. 18.\n"
                                  "RENF\n"
                                  "1 20. 21.\n"
                                  "1 23. 24.\n"
                                  "RENF\n"
                                  "3 26. 27. 28. 29.\n"
                                  "2 31. 32. 33.\n"
                                  "NDR\n"
                                  "34. 35.\n"
                                  "HYDR 1 36. 37. 38. 39. 40. 41.\n"
                                  "ENDO 0\n"
                                  "GONF 11 42. 43. 44. 45.\n"
                                  "DEFI 21 46. 47.\n"
                                  "NEXT\n";

class ToolboxReader : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    ToolboxReader() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        tvplas = Tvplas{};
        if431 = If431{};
        cock = Cock{};
        plas = Plas{};
        modex.keyword = "DUVU";
    }

    // Group 1 of two elements of `type`; words the reader leaves are 0
    // (integers) and -1 (reals).
    void read(int32_t family, const std::string &type, const std::string &text) {
        codl.ndim = family == 1 || family == 41 ? 2 : 3;
        elem.ngrpe = 1;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, type);
        esexe.mexe = 0;
        data(text);
        GroupReaderCall c = reader_call(1);
        if (family == 1)
            prel01(c);
        else if (family == 2)
            prel02(c);
        else if (family == 41)
            prel41(c);
        else
            prel42(c);
    }

    int32_t position(int32_t k) { return tkbo.entry(kTkboHalf + k); }
    int32_t offset(int32_t k) { return tkbo.entry(k); }
};

TEST_F(ToolboxReader, AGroupOfOnlyAnElasticLaw) {
    read(1, "MBQ4    ", "10000 1\nELAS 0 30000. 0.2\nNEXT\n");
    EXPECT_EQ(kprop(1), 10000);
    EXPECT_EQ(kprop(2), 1);
    for (int32_t k = 3; k <= 19; ++k) EXPECT_EQ(kprop(k), 0) << k;
    EXPECT_EQ(kprop(elem.ncg - 2), 1); // the group number, for the messages
    EXPECT_EQ(kprop(elem.ncg - 1), 1); // the activity flag is kept
    EXPECT_EQ(vprop(1), 0.0);
    EXPECT_EQ(vprop(2), 30000.0);
    EXPECT_EQ(vprop(3), 0.2);
    EXPECT_EQ(vprop(4), 0.0);              // cleared up to NCM
    EXPECT_EQ(vprop(elem.ncm + 1), -1.0); // beyond NCM left alone
    EXPECT_EQ(if431.count, 3);
    EXPECT_EQ(tvplas.nvar, 1); // the plastic indicator of method 2
    EXPECT_EQ(cock.emax, 0.0);  // no HYDR
    EXPECT_EQ(next_data_line(), "NEXT");

    inikbo(kprop.view(), vprop.view(), 2);
    const int32_t p[] = {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3};
    for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(position(k), p[k - 1]) << "position " << k;
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(offset(k), 0) << "offset " << k;
}

TEST_F(ToolboxReader, EveryKeywordInPlaneStrain) {
    cock.emax = 1.0;
    read(1, "MBQ8    ", kEveryKeyword);
    const int32_t codes[] = {0, 6, 6, 2, 5, 5, 3, 0, 0, 0, 2, 1, 0, 36, 1, 11, 21};
    for (int32_t k = 3; k <= 19; ++k) EXPECT_EQ(kprop(k), codes[k - 3]) << "KPROP " << k;
    for (int32_t w = 1; w <= 47; ++w) {
        // Poisson's ratio 0.3 in word 3.
        const double expected =
            w == 3 ? 0.3 : w == 19 ? 1.0 : w == 22 ? 1.0 : w == 25 ? 3.0 : w == 30 ? 2.0 : double(w);
        EXPECT_EQ(vprop(w), expected) << "VPROP " << w;
    }
    EXPECT_EQ(vprop(48), 0.0);
    EXPECT_EQ(if431.count, 47);
    // 1 indicator + ECR 1 + ECR2 1 + RENF 2 + 3 + NDR 1 + GONF 2.
    EXPECT_EQ(tvplas.nvar, 11);
    EXPECT_EQ(cock.emax, 2.0);  // VPROP 2, raised by HYDR
    EXPECT_EQ(cock.kmax, 40.0); // the 4th and 5th HYDR values, 39 and 40
    EXPECT_EQ(next_data_line(), "NEXT");

    inikbo(kprop.view(), vprop.view(), 2);
    const int32_t p[] = {1, 3, 5, 7, 11, 13, 15, 18, 18, 18, 2, 18, 21, 24, 29, 33, 41, 41, 45, 47};
    for (int32_t k = 1; k <= 20; ++k) EXPECT_EQ(position(k), p[k - 1]) << "position " << k;
    const int32_t o[] = {0, 0, 1, 2, 2, 2, 4, 7, 8, 8, 10};
    for (int32_t k = 1; k <= 11; ++k) EXPECT_EQ(offset(k), o[k - 1]) << "offset " << k;
}

TEST_F(ToolboxReader, BlocksOfEveryKeywordThroughPar000) {
    read(1, "MBQ8    ", kEveryKeyword);
    inikbo(kprop.view(), vprop.view(), 2);
    FArray<double> a(100), b(100), c(100);
    const auto fill = [&] {
        a.fill(-7.0);
        b.fill(-7.0);
        c.fill(-7.0);
    };
    struct Expect {
        FArray<double> *out;
        std::vector<double> words; // words 1 ..; the next word then checked
        double next;
    };
    const auto check = [&](int32_t isel, int32_t ib, const std::vector<Expect> &rows) {
        fill();
        par000(kprop.view(), vprop.view(), a.view(), b.view(), c.view(), isel, ib);
        for (const Expect &e : rows) {
            for (size_t k = 0; k < e.words.size(); ++k)
                EXPECT_EQ((*e.out)(int64_t(k) + 1), e.words[k]) << "isel " << isel << " ib " << ib << " word " << k + 1;
            EXPECT_EQ((*e.out)(int64_t(e.words.size()) + 1), e.next) << "isel " << isel << " ib " << ib;
        }
    };
    check(1, 0, {{&a, {2, 0.3}, -7}});
    check(2, 1, {{&a, {6, 4, 5}, 0}, {&b, {6, 6, 7}, 0}, {&c, {2, 8, 9, 10, 11}, 0}});
    check(2, 2, {{&a, {5, 12, 13}, 0}, {&b, {5, 14, 15}, 0}, {&c, {3, 16, 17, 18}, 0}});
    check(2, 3, {{&a, {0}, 0}, {&b, {0}, 0}, {&c, {0}, 0}});
    check(3, 1, {{&a, {1, 20, 21}, 0}, {&b, {1, 23, 24}, 0}, {&c, {0}, 0}});
    check(3, 2, {{&a, {3, 26, 27, 28, 29}, 0}, {&b, {2, 31, 32, 33}, 0}});
    check(4, 0, {{&a, {34, 35}, -7}}); // the HYDR values that follow are not NDR's
    check(6, 0, {{&a, {0}, 0}});
    check(8, 0, {{&a, {42, 43, 44, 45}, -7}});
    check(9, 0, {{&a, {46, 47}, -7}});
    check(5, 0, {{&a, {-7}, -7}, {&b, {-7}, -7}});
    fill();
    par000(kprop.view(), vprop.view(), a.view(), b.view(), c.view(), 7, 0);
    EXPECT_EQ(a(20), -7.0);
    for (int32_t k = 21; k <= 40; ++k) EXPECT_EQ(a(k), vprop(k - 19)) << k;
    EXPECT_EQ(a(41), -7.0);
}

TEST_F(ToolboxReader, Par000EdgeCases) {
    struct Case {
        const char *name;
        const char *block;
        int32_t isel, ib;
        std::vector<double> a, b, c; // expected first words; the rest checked 0 (isel 2, 3, 6) or -7
    };
    const Case cases[] = {
        // A mechanism without CRT: all zero whatever POT and ECR hold.
        {"NoCriterion", "ELAS 0 1. 0.2\nPOT 6 1. 2.\nECR 1\n", 2, 1, {0}, {0}, {0}},
        // POT 0: the potential all zero, the hardening still filled.
        {"Potential0", "ELAS 0 1. 0.2\nCRT 2 3.\nPOT 0\nECR 2 4. 5.\n", 2, 1, {2, 3}, {0}, {2, 4, 5}},
        // Mechanism 2's blocks, its hardening last.
        {"Mechanism2", "ELAS 0 1. 0.2\nCRT 5 1. 2.\nCRT2 6 3. 4.\nECR2 1 5. 6. 7.\n", 2, 2, {6, 3, 4}, {0}, {1, 5, 6, 7}},
        // No RENF: the three arrays cleared.
        {"NoRenf", "ELAS 0 1. 0.2\n", 3, 1, {0}, {0}, {0}},
        // Damage of 5 values, then zeros; no damage: all zero.
        {"Damage5", "ELAS 0 1. 0.2\nENDO 6 3. 4. 5. 6. 7.\n", 6, 0, {6, 3, 4, 5, 6, 7}, {}, {}},
        {"NoDamage", "ELAS 0 1. 0.2\n", 6, 0, {0}, {}, {}},
        // HYDR before ENDO and GONF: their own values.
        {"HydrThenEndo", "ELAS 0 1. 0.2\nHYDR 1 3. 4. 5. 6. 7. 8.\nENDO 2 9. 10. 11.\n", 6, 0, {2, 9, 10, 11}, {}, {}},
        {"HydrThenGonf", "ELAS 0 1. 0.2\nHYDR 1 3. 4. 5. 6. 7. 8.\nGONF 2 9. 10. 11. 12.\n", 8, 0, {9, 10, 11, 12}, {}, {}},
        {"HydrThenDefi", "ELAS 0 1. 0.2\nNDR\n3. 4.\nHYDR 1 5. 6. 7. 8. 9. 10.\nDEFI 21 11. 12.\n", 9, 0, {11, 12},
         {}, {}},
    };
    for (const Case &t : cases) {
        read(1, "MBQ4    ", std::string("10000 1\n") + t.block + "NEXT\n");
        inikbo(kprop.view(), vprop.view(), 2);
        FArray<double> a(100), b(100), c(100);
        a.fill(-7.0);
        b.fill(-7.0);
        c.fill(-7.0);
        par000(kprop.view(), vprop.view(), a.view(), b.view(), c.view(), t.isel, t.ib);
        const int64_t cleared = t.isel == 2 ? 15 : t.isel == 3 ? 10 : t.isel == 6 ? 20 : 0;
        for (int64_t k = 1; k <= 20; ++k) {
            const auto want = [&](const std::vector<double> &v, bool written) {
                if (k <= int64_t(v.size())) return v[size_t(k - 1)];
                return written && k <= cleared ? 0.0 : -7.0;
            };
            EXPECT_EQ(a(k), want(t.a, true)) << t.name << " out1 " << k;
            EXPECT_EQ(b(k), want(t.b, t.isel == 2 || t.isel == 3)) << t.name << " out2 " << k;
            EXPECT_EQ(c(k), want(t.c, t.isel == 2 || t.isel == 3)) << t.name << " out3 " << k;
        }
        // Selector 4 without NDR leaves its array alone.
        a.fill(-7.0);
        par000(kprop.view(), vprop.view(), a.view(), b.view(), c.view(), 4, 0);
        if (kprop(14) == 0) {
            EXPECT_EQ(a(1), -7.0) << t.name;
        }
    }
}

// The state vector as DUVU sizes it: NPG x NVAR + 2 NSIG words, NVAR the
// model's largest tally; its words numbered.
struct State {
    FArray<double> v;
    explicit State(int64_t n) : v(n) {
        for (int64_t i = 1; i <= n; ++i) v(i) = double(i);
    }
};

TEST_F(ToolboxReader, Var000PlacesEveryBlockAndShiftsThemUnderMethod2) {
    read(1, "MBQ8    ", kEveryKeyword);
    inikbo(kprop.view(), vprop.view(), 2);
    cont.nsig = 10;
    plas.npg = 4;
    const int64_t base = 2 * cont.nsig;
    State s(int64_t{plas.npg} * tvplas.nvar + base); // bounds-checked view
    FArray<double> work(99);
    struct Row {
        int32_t isel, ib, offset, count;
    };
    // Offsets 0 elastic (none), 0 mech 1, 1 mech 2, 2 mech 3 (none), 2 and 4
    // RENF (2 and 3), 7 NDR, 8 ENDO (none), 8 GONF (2).
    const Row rows[] = {{1, 0, 0, 0}, {2, 1, 0, 1}, {2, 2, 1, 1}, {2, 3, 2, 0}, {3, 1, 2, 2},
                        {3, 2, 4, 3}, {4, 0, 7, 1}, {6, 0, 8, 0}, {8, 0, 8, 2}, {5, 0, 0, 1}};
    for (int32_t imet : {1, 2}) {
        plas.imet = imet;
        for (const Row &r : rows) {
            const int32_t shift = imet == 2 && r.isel != 5 ? 1 : 0;
            for (int32_t ipg : {1, 4}) {
                int32_t ioff = -5;
                var000(kprop.view(), FView<double>(), s.v.view(), ipg, work.view(), r.isel, r.ib, ioff, 0);
                EXPECT_EQ(ioff, r.offset + shift) << r.isel << " " << r.ib << " imet " << imet;
                for (int32_t i = 1; i <= r.count; ++i)
                    EXPECT_EQ(work(i), double(base + ipg + plas.npg * (r.offset + shift + i - 1)))
                        << r.isel << " " << r.ib << " imet " << imet << " var " << i;
                EXPECT_EQ(work(r.count + 1), 0.0);
                // Writing every block back at the last point stays in the vector.
                var000(kprop.view(), FView<double>(), s.v.view(), ipg, work.view(), r.isel, r.ib, ioff, 1);
            }
        }
    }
    // Offset only: neither the state nor the work array is touched.
    work.fill(-3.0);
    const double before = s.v(base + 1 + plas.npg * 4);
    int32_t ioff = 0;
    var000(kprop.view(), FView<double>(), s.v.view(), 1, work.view(), 3, 2, ioff, -1);
    EXPECT_EQ(ioff, 5);
    EXPECT_EQ(work(1), -3.0);
    EXPECT_EQ(s.v(base + 1 + plas.npg * 4), before);
    // An unknown selector moves nothing and adds the shift of method 2.
    ioff = 10;
    var000(kprop.view(), FView<double>(), s.v.view(), 1, work.view(), 7, 0, ioff, -1);
    EXPECT_EQ(ioff, 11);
}

TEST_F(ToolboxReader, TheLastVariableOfTheLargestTallyFitsTheElementState) {
    read(1, "MBQ8    ", kEveryKeyword);
    inikbo(kprop.view(), vprop.view(), 2);
    cont.nsig = 36;
    plas.npg = 9;
    plas.imet = 2;
    // pinl as DUVU sets it; the view is bounds-checked.
    FArray<double> state(int64_t{plas.npg} * tvplas.nvar + 2 * cont.nsig);
    FArray<double> work(99);
    work.fill(1.0);
    int32_t ioff = 0;
    var000(kprop.view(), FView<double>(), state.view(), plas.npg, work.view(), 8, 0, ioff, 1);
    EXPECT_EQ(ioff, 9);
    EXPECT_EQ(state(state.size()), 1.0); // variable 11 of the last point is the last word
}

TEST_F(ToolboxReader, GroupsOfTheOtherKindsAndFamilies) {
    struct Case {
        const char *name;
        int32_t family;
        const char *type, *text;
        std::vector<int32_t> kprop; // words 3 to 19
        std::vector<double> vprop;  // words 1 ..
        int32_t nct, tally;
        double kmax;
    };
    const Case cases[] = {
        // Axisymmetry: RENF geometry of the axisymmetric table.
        {"Axisymmetric", 1, "MBQ4    ", "10000 2\nELAS 0 1. 0.2\nRENF\n2 3. 4. 5. 6.\n3 7. 8.\nNEXT\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 0.2, 2, 3, 4, 5, 6, 3, 7, 8}, 11, 3, 0},
        // Plane stress: the thickness after NCM, a tab in a keyword line.
        {"PlaneStress", 1, "MBQ4    ", "10000 3 0.5\n\tRHO 2.\nELAS 0 1. 0.2\nCRT\t2 3.\nNEXT\n",
         {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0.2, 3}, 4, 1, 0},
        // Family 2: ELAS 2 of 7 values in 3D, over two lines; criteria 19
        // and 5 read their 3D counts.
        {"Space", 2, "MTH8    ", "10000\nELAS 2 1. 2. 0.3 0.4\n 5. 6. 7.\n"
         "CRT 19 8. 9. 10. 11.\nCRT2 5 12. 13.\nNEXT\n",
         {2, 19, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 0.3, 0.4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 14, 2,
         0}, // pc of criterion 19 without hardening is kept in the state
        // Family 41 with HYDR and ENDO: cock from the HYDR values only; law
        // 2 keeps 11 variables (its 3 words, then the effective stress).
        {"Consolidation2d", 41, "CBQ8    ", "10000 1\nELAS 0 100. 0.2\n"
         "HYDR 1 3. 4. 5. 6. 7. 8.\nENDO 2 9. 10. 11.\nNEXT\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 1, 0, 0}, {0, 100, 0.2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 12, 7},
        // Family 41 without HYDR: cock untouched (the values after the
        // hydraulic slot 0 are those of the criterion).
        {"Consolidation2dNoHydr", 41, "CBQ8    ", "10000 1\nELAS 0 100. 0.2\nCRT 5 30. 40.\nNEXT\n",
         {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 100, 0.2, 30, 40}, 5, 1, 0},
        // Family 42, HYDR of 9 values.
        {"Consolidation3d", 42, "CTH8    ", "10000\nELAS 0 100. 0.2\nHYDR 1 3. 4. 5. 6. 7. 8. 9. 10. 11.\nNEXT\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0}, {0, 100, 0.2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 1, 7},
    };
    for (const Case &t : cases) {
        tvplas = Tvplas{};
        cock = Cock{};
        read(t.family, t.type, t.text);
        for (int32_t k = 3; k <= 19; ++k) EXPECT_EQ(kprop(k), t.kprop[size_t(k - 3)]) << t.name << " KPROP " << k;
        for (size_t w = 0; w < t.vprop.size(); ++w)
            EXPECT_EQ(vprop(int64_t(w) + 1), t.vprop[w]) << t.name << " VPROP " << w + 1;
        EXPECT_EQ(if431.count, t.nct) << t.name;
        EXPECT_EQ(tvplas.nvar, t.tally) << t.name;
        EXPECT_EQ(cock.kmax, t.kmax) << t.name;
        EXPECT_EQ(cock.emax, t.kmax > 0 ? 100.0 : 0.0) << t.name;
        if (t.family == 1 && kprop(2) == 3) {
            EXPECT_EQ(vprop(elem.ncm + 1), 0.5) << t.name;
        }
        EXPECT_EQ(next_data_line(), "NEXT") << t.name;
    }
}

TEST_F(ToolboxReader, TheRecordsAfterTheBlockBelongToTheGroupReader) {
    struct Case {
        const char *name, *text;
        int32_t nct;
    };
    const Case cases[] = {
        // A RHO line after ELAS ends the block.
        {"RhoAfterElas", "10000 1\nELAS 0 1. 0.2\nRHO 3.\nNEXT\n", 3},
        // POT after ECR of the same mechanism ends the block.
        {"PotAfterEcr", "10000 1\nELAS 0 1. 0.2\nCRT 2 3.\nECR 1 4.\nPOT 2 5.\nNEXT\n", 5},
        // ECR without CRT: the code alone.
        {"EcrWithoutCrt", "10000 1\nELAS 0 1. 0.2\nECR 3\nNEXT\n", 3},
        // DEFI ends the block even if keyword lines follow.
        {"DefiEnds", "10000 1\nELAS 0 1. 0.2\nDEFI 21 3. 4.\nGONF 21 5. 6.\nNEXT\n", 5},
    };
    for (const Case &t : cases) {
        read(1, "MBQ4    ", t.text);
        EXPECT_EQ(if431.count, t.nct) << t.name;
        std::string line = next_data_line();
        if (std::string(t.name) == "RhoAfterElas") {
            EXPECT_EQ(line, "RHO 3.") << t.name;
        }
        if (std::string(t.name) == "PotAfterEcr") {
            EXPECT_EQ(line, "POT 2 5.") << t.name;
        }
        if (std::string(t.name) == "DefiEnds") {
            EXPECT_EQ(line, "GONF 21 5. 6.") << t.name;
        }
        if (std::string(t.name) == "EcrWithoutCrt") {
            EXPECT_EQ(line, "NEXT") << t.name;
        }
    }
    // The next group, a classical one, is read where the block ended.
    read(1, "MBQ4    ", "10000 1\nELAS 0 1. 0.2\nCRT 2 3.\n1 1 2.5 30000. 0.2\nNEXT\n");
    kprop.fill(0);
    kprop(elem.ncg - 1) = 1;
    GroupReaderCall c = reader_call(1);
    prel01(c);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(vprop(2), 30000.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// Refusals: the text and status of the stop; nothing written past the
// group's NCM words.
TEST_F(ToolboxReader, RefusalsStopWithTheirTextAndStatus) {
    struct Case {
        const char *name;
        int32_t family;
        const char *text;
        int32_t ncm, ncg;
        const char *status; // the status file
        const char *where;  // the error output or the screen holds it
    };
    const std::string renf11 = "RENF\n4 1. 2. 3. 4. 5. 6.\n2 1. 2. 3.\n"; // 11 words
    std::string big = "10000 1\nELAS 19 1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12. 13. 14.\n";
    for (int i = 0; i < 12; ++i) big += renf11; // NCT 147
    const std::string nct151 = big + "NDR\n1. 2.\nGONF 21 1. 2.\n";
    const std::string renf_block = "RENF\n1 1. 2.\n1 1. 2.\n";
    std::string three_renf = "10000 1\nELAS 0 1. 0.2\n";
    for (int i = 0; i < 4; ++i) three_renf += renf_block;
    const Case cases[] = {
        {"RenfPlaneStress", 1, "10000 3 0.5\nELAS 0 1. 0.2\nRENF\n1 1. 2.\n1 1. 2.\n", 200, 50, " 9999",
         "DONNEES INCOMPATIBLES : RENF+INAT=3"},
        {"GonfAxisymmetric", 1, "10000 2\nELAS 0 1. 0.2\nGONF 1\n", 200, 50, " 9999",
         "DONNEES INCOMPATIBLES : GONF+INAT=2"},
        {"DefiPlaneStress", 1, "10000 3 0.5\nELAS 0 1. 0.2\nDEFI 2\n", 200, 50, " 9999",
         "DONNEES INCOMPATIBLES : DEFI+INAT=3"},
        {"DefiAxisymmetric41", 41, "10000 2\nELAS 0 1. 0.2\nDEFI 31\n", 200, 50, " 9999",
         "DONNEES INCOMPATIBLES : DEFI+INAT=2"},
        {"HydrPlaneStress", 41, "10000 3\nELAS 0 1. 0.2\nHYDR 1 1. 2. 3. 4. 5. 6.\n", 200, 50, " 9999",
         "DONNEES INCOMPATIBLES : HYDR+INAT=3"},
        {"Endo8", 1, "10000 1\nELAS 0 1. 0.2\nENDO 8\n", 200, 50, " 9999",
         "    la valeur lue ( 8) est incorrecte pour le mot cle ENDO"},
        {"Endo15", 2, "10000\nELAS 0 1. 0.2\nENDO 15\n", 200, 50, " 9999", "SUBROUTINE LEC000"},
        {"Endo27", 1, "10000 1\nELAS 0 1. 0.2\nENDO 27\n", 200, 50, " 9999", "SUBROUTINE LEC000"},
        {"Endo23", 1, "10000 1\nELAS 0 1. 0.2\nENDO 23 1. 2. 3. 4. 5.\n", 200, 50, " 9999", "IENDO 23 : A COMPLETER"},
        // "CRT2" needs no blank, "CRT" one: "CRT2" alone is mechanism 2
        // without a mechanism 1, which no return integrates.
        {"Crt2Alone", 1, "10000 1\nELAS 0 1. 0.2\nCRT2 2 3.\nNEXT\n", 200, 50, " 9999",
         "    la valeur lue ( 2) est incorrecte pour le mot cle CRT2"},
        {"Criterion60", 1, "10000 1\nELAS 0 1. 0.2\nCRT 60\n", 200, 50, " 9999",
         "    la valeur lue (60) est incorrecte pour le mot cle CRT "},
        {"RenfIndicator", 1, "10000 1\nELAS 0 1. 0.2\nRENF\n12 1.\n", 200, 50, " 9999", "mot-cle : RENF"},
        // Codes the group print has no layout for, refused whatever the
        // listing level with the print's lines.
        {"Elas9PlaneStrain", 1, "10000 1\nELAS 9 1. 2. 3. 4. 5. 6.\n", 200, 50, " 9999", "STOP ROUTINE IMP000"},
        {"Elas10PlaneStress41", 41, "10000 3\nELAS 10 1. 2. 3. 4. 5. 6.\n", 200, 50, " 9999", "STOP ROUTINE IMP000"},
        {"RenfBehaviour5", 1, "10000 1\nELAS 0 1. 0.2\nRENF\n5 1.\n", 200, 50, " 9999",
         " arret impression de donnees dans IMP000 / TIBREX\n type de comportement renforcement inconnu ICOMP=           5"},
        {"RenfDivergentPlane", 1, "10000 1\nELAS 0 1. 0.2\nRENF\n1 1. 2.\n3\n", 200, 50, " 9999",
         " donnees incorrectes:renforcement divergent + def plane"},
        {"RenfGeometry5Axi", 1, "10000 2\nELAS 0 1. 0.2\nRENF\n1 1. 2.\n5\n", 200, 50, " 9999",
         " arret impression de donnees dans IMP000 / TIBREX\n type de geometrie renforcement inconnu"},
        {"Gonf21", 1, "10000 1\nELAS 0 1. 0.2\nGONF 21 1. 2.\n", 200, 50, " 9999",
         " MODELE DE GONFLEMENT NON PREVU IGONF=          21"},
        {"Defi2", 2, "10000\nELAS 0 1. 0.2\nDEFI 2 1. 2. 3. 4.\n", 200, 50, " 9999",
         " IMP000 : MODELE DE DEFORMATION INTERNE NON PREVU IDEFI=           2"},
        {"NoElas", 1, "10000 1\nCRT 2 1.\n", 200, 50, " 1106", "keyword ELAS was not found - group # 1 ****"},
        {"Nct151", 1, nct151.c_str(), 200, 50, " 1105", "Characteristics - group # 1 ****"},
        {"NcmSmall", 1,
         "10000 1\nELAS 0 1. 0.2\nCRT 51 1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11.\n"
         "POT 51 1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11.\n",
         20, 50, " 1105", "NCT is too large"},
        {"NcgSmall", 1, "10000 1\nELAS 0 1. 0.2\n", 200, 21, "  308", "308"},
        {"TooManyRenf", 1, three_renf.c_str(), 200, 22, "  308", "308"},
    };
    const int32_t ncm0 = elem.ncm, ncg0 = elem.ncg;
    for (const Case &t : cases) {
        elem.ncm = t.ncm;
        elem.ncg = t.ncg;
        kprop.fill(0);
        codl.ndim = t.family == 2 ? 3 : 2;
        EXPECT_EQ(exit_status_of([&] {
                      read(t.family, t.family == 2 ? "MTH8    " : t.family == 41 ? "CBQ8    " : "MBQ4    ", t.text);
                  }),
                  1)
            << t.name;
        EXPECT_NE(status_file().find(t.status), std::string::npos) << t.name << ": " << status_file();
        const std::string out = screen() + errors();
        EXPECT_NE(out.find(t.where), std::string::npos) << t.name << "\n" << out;
        // Nothing past the group's real slots (the next group's words).
        for (int64_t w = t.ncm + 2; w <= vprop.size(); ++w) ASSERT_EQ(vprop(w), -1.0) << t.name << " VPROP " << w;
        for (int64_t w = t.ncg + 1; w <= kprop.size(); ++w) ASSERT_EQ(kprop(w), 0) << t.name << " KPROP " << w;
    }
    elem.ncm = ncm0;
    elem.ncg = ncg0;
    // 150 words pass.
    read(1, "MBQ4    ", big + "ENDO 1 1. 2. 3.\nNEXT\n");
    EXPECT_EQ(if431.count, 150);
}

TEST(Ciass, ToolboxPathByModuleAndOptionPrt) {
    struct Case {
        const char *module;
        int32_t imod, prt, flag;
    };
    const Case cases[] = {
        // Option PRT asks for the toolbox path under DUVU only; a later
        // module does not inherit it.
        {"DUVU", 10000, 0, 1}, {"DUVU", 10000, 1, 1}, {"DUVU", 1, 0, 0},     {"DUVU", 1, 1, 1},
        {"TCNL", 10000, 0, 1}, {"TCNL", 10000, 1, 1}, {"TCNL", 1, 0, 0},     {"TCNL", 1, 1, 0},
        {"DYNI", 10000, 0, 1}, {"DYNI", 10000, 1, 1}, {"DYNI", 1, 0, 0},     {"DYNI", 1, 1, 0},
        {"LINC", 10000, 0, 1}, {"LINC", 10000, 1, 1}, {"LINC", 1, 0, 0},     {"LINC", 1, 1, 0},
        {"VUDI", 10000, 0, 1}, {"VUDI", 10000, 1, 1}, {"VUDI", 1, 0, 0},     {"VUDI", 1, 1, 0},
        {"LINE", 10000, 0, 0}, {"LINE", 10000, 1, 0}, {"LINE", 1, 0, 0},     {"LINE", 1, 1, 0},
    };
    for (const Case &c : cases) {
        modex.keyword = c.module;
        proto.prt = c.prt;
        int32_t flag = -1;
        ciass(c.imod, flag);
        EXPECT_EQ(flag, c.flag) << c.module << " " << c.imod << " prt " << c.prt;
    }
}

TEST(Ciplasinc, SecondProcedureForTheMobilisedFrictionCriteriaOfMechanism1) {
    struct Case {
        int32_t imod, crt1, crt2, flag;
    };
    const Case cases[] = {{10000, 34, 0, 1}, {10000, 36, 0, 1}, {10000, 38, 0, 1}, {10000, 40, 0, 1},
                          {10000, 41, 0, 1}, {10000, 35, 0, 0}, {10000, 0, 34, 0}, {43, 34, 0, 0}};
    for (const Case &c : cases) {
        FArray<int32_t> kprop(50);
        kprop.fill(0);
        kprop(1) = c.imod;
        kprop(4) = c.crt1;
        kprop(7) = c.crt2;
        int32_t flag = -1;
        ciplasinc(kprop.view(), flag);
        EXPECT_EQ(flag, c.flag) << c.imod << " " << c.crt1 << " " << c.crt2;
    }
}

TEST(Inikbo, GroupIndexOutsideTheTableStopsWith1104) {
    for (int32_t g : {0, -3, 10001}) {
        FArray<int32_t> kprop(50);
        FArray<double> vprop(700), a(100);
        kprop.fill(0);
        kprop(1) = 10000;
        kprop(48) = g;
        elem.ngrpe = 1;
        EXPECT_EQ(exit_status_of([&] { inikbo(kprop.view(), vprop.view(), 2); }), 1) << g;
        EXPECT_EQ(exit_status_of([&] { par000(kprop.view(), vprop.view(), a.view(), a.view(), a.view(), 1, 0); }), 1)
            << g;
        int32_t ioff = 0;
        EXPECT_EQ(exit_status_of([&] {
                      var000(kprop.view(), FView<double>(), a.view(), 1, a.view(), 1, 0, ioff, -1);
                  }),
                  1)
            << g;
    }
}

TEST(Inipar, CountTablesOfTheCodes) {
    FArray<int32_t> ncel(0, 59), ncr(0, 59), necr(0, 59999), nhel(0, 59), nhecr(0, 59999), nprm(0, 59), nendo(0, 59),
        nhend(0, 59);
    for (int32_t ndim : {2, 3}) {
        inipar(ncel.view(), ncr.view(), necr.view(), nhel.view(), nhecr.view(), nprm.view(), nendo.view(), nhend.view(),
               ndim);
        EXPECT_EQ(ncel(0), 2);
        EXPECT_EQ(ncel(2), ndim == 2 ? 6 : 7);
        EXPECT_EQ(ncel(12), 1000); // not an elastic law
        EXPECT_EQ(ncel(59), 1000);
        EXPECT_EQ(ncr(51), ndim == 2 ? 11 : 13);
        EXPECT_EQ(ncr(19), 4); // the plane count in 3D too
        EXPECT_EQ(ncr(32), 3);
        EXPECT_EQ(ncr(18), ndim == 2 ? 1 : 0);
        EXPECT_EQ(necr(6004), 7);
        EXPECT_EQ(nhecr(6004), 2);
        EXPECT_EQ(necr(8001), 0);
        EXPECT_EQ(nhecr(8001), 1);
        EXPECT_EQ(necr(7001), 0);
        EXPECT_EQ(nhel(23), 5);
        EXPECT_EQ(nprm(1), ndim == 2 ? 6 : 9);
        EXPECT_EQ(nendo(22), 10);
        EXPECT_EQ(nhend(21), 90);
    }
    FArray<int32_t> b(0, 9), g(0, 9), v(0, 9), sc(99), sv(99);
    g.fill(-1);
    inicas(b.view(), g.view(), v.view(), 3);
    EXPECT_EQ(b(4), 6);
    EXPECT_EQ(v(7), 1);
    EXPECT_EQ(g(1), -1); // plane stress: not written
    inicas(b.view(), g.view(), v.view(), 4);
    EXPECT_EQ(g(3), 7);
    sc.fill(-1);
    inigon(sc.view(), sv.view(), 2);
    EXPECT_EQ(sc(1), -1); // axisymmetry: not written
    inigon(sc.view(), sv.view(), 4);
    EXPECT_EQ(sc(31), 17);
    EXPECT_EQ(sv(11), 2);
}


// The element path of a toolbox group: under LINE the classical matrix of
// VPROP words 2 and 3, refused naming the group when the data change it;
// under DUVU the toolbox's own matrices.
class ElementPath : public testing::ModelSandbox {};

TEST_F(ElementPath, ClassicalMatrixOnlyForAnElas0GroupWithoutInclusionsWaterOrZoneFactor) {
    struct Case {
        const char *name;
        int32_t word, value;
        const char *refusal; // empty: accepted
    };
    const Case cases[] = {{"Elas0", 3, 0, ""},
                          {"Elas2", 3, 2, " **** ELAS = 2.00000E+00 incorrect value ****"},
                          {"Renf", 13, 1, " **** RENF = 1.00000E+00 incorrect value ****"},
                          {"Ndr", 14, 1, " **** NDR = 1.00000E+00 incorrect value ****"},
                          {"Defi31", 19, 31, " **** DEFI = 3.10000E+01 incorrect value ****"},
                          {"Defi2", 19, 2, ""},          {"Endo1", 15, 1, ""}};
    for (const Case &c : cases) {
        FArray<int32_t> kprop(50);
        kprop.fill(0);
        kprop(1) = 10000;
        kprop(2) = 1;
        kprop(48) = 7;
        kprop(c.word) = c.value;
        modex.keyword = "LINE";
        proto.prt = 1; // left by an earlier DUVU
        const std::size_t mark = screen().size();
        const int status = exit_status_of([&] { toolbox_element_path(kprop.view(), "ELEM01"); });
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(status, -1) << c.name;
            continue;
        }
        EXPECT_EQ(status, 1) << c.name;
        const std::string out = screen().substr(mark);
        EXPECT_NE(out.find("GROUP:       7"), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.refusal), std::string::npos) << c.name << "\n" << out;
    }
    FArray<int32_t> kprop(50);
    kprop.fill(0);
    kprop(1) = 10000;
    kprop(48) = 7;
    modex.keyword = "DUVU";
    EXPECT_TRUE(toolbox_element_path(kprop.view(), "ELEM01"));
}

} // namespace
} // namespace voran
