// Family 51 (VB): the group reader's split of the model number, its
// parameter counts and sizes, run in-process through ELEM; the dispatch of
// the element routine and its integration data.
#include "families/porous/family51.hpp"

#include "fe/family_routines.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace voran {
namespace {

// Parameter k is k, Poisson's ratio (3), the porosity (9) and the
// permeability kxy (11) aside.
constexpr const char *kParams = "1. 2. 0.3 4. 5. 6. 7. 8. 0.9 10. 1.1 12. 13. 14.";

class Family51Groups : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
    // Six groups of one VBT6 each, read by ELEM with print index m.
    void read(int m) {
        std::string conn;
        for (int e = 0; e < 6; ++e) conn += "1 2 3 5 6 7\n";
        const std::string head = "COOR\n2 0\n9 2\n0 0  1 0  1 1  0 1\n0.5 0  1 0.5  0.5 0.5  0.5 1  0 0.5\nELEM\n" +
                                 std::to_string(m) + " 0\n6 6\n1 7 13 19 25 31 37\n" + conn +
                                 "VBT6 VBT6 VBT6 VBT6 VBT6 VBT6\n1 2 3 4 5 6\n";
        const std::string p = kParams;
        const std::string groups = "g1\n51 1 " + p + " 15.\ng2\n51 3 " + p + " 0.25\ng3\n512 1 " + p +
                                   " 15. 16. 17. 18.\ng4\n513 1 " + p + " 15. 16. 17.\ng5\n517 1 " + p +
                                   " 15.\ng6\n101 1 " + p + " 15. 16. 17. 18. 19. 20. 21. 22. 23.\n";
        run_modules(head + groups, [](const std::string &) {});
    }
    int32_t kp(int32_t g, int32_t k) const { return model::kprop(int64_t(g - 1) * elem.ncg + k); }
    double vp(int32_t g, int32_t k) const { return model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + k); }
};

TEST_F(Family51Groups, ModelNumbersAndParameterCounts) {
    read(1);
    struct Row {
        int32_t imod, inat, digit, nc;
    };
    // 51: 14; 512: 14 + 3; 513: 14 + 2; 517: 14 + 0; 101: model 10, 20 + 2.
    const std::array<Row, 6> rows{{{51, 1, 0, 14}, {51, 3, 0, 14}, {51, 1, 2, 17}, {51, 1, 3, 16}, {51, 1, 7, 14},
                                   {10, 1, 1, 22}}};
    for (int32_t g = 1; g <= 6; ++g) {
        SCOPED_TRACE(g);
        const Row &r = rows[size_t(g - 1)];
        EXPECT_EQ(kp(g, 1), r.imod);
        EXPECT_EQ(kp(g, 2), r.inat);
        EXPECT_EQ(kp(g, 3), r.digit);
        EXPECT_EQ(vp(g, 1), 1.0);
        EXPECT_EQ(vp(g, r.nc), double(r.nc)); // the last parameter read
        EXPECT_EQ(vp(g, r.nc + 1), 0.0);      // the next value of the line is not taken
    }
    EXPECT_EQ(vp(2, elem.ncm + 1), 0.25); // the thickness in plane stress
    EXPECT_GE(cont.ncomp, 8);
    EXPECT_GE(cont.nsig, 8 * 7); // eight components at the seven points of a T6
    EXPECT_GE(pint.lpint, 639);
    EXPECT_GE(pint.npg_max, 7);
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.list").find("GROUPE D ELEMENTS N0 :  6"), std::string::npos);
}

TEST_F(Family51Groups, NothingPrintedWithoutThePrintIndex) {
    read(0);
    EXPECT_EQ(kp(3, 3), 2);
    io_flush_all();
    EXPECT_EQ(read_file("etude_calc.list").find("GROUPE D ELEMENTS"), std::string::npos);
}

// With word 5 of esexe set the group is taken as it stands: nothing is
// read (the data file is at its end) and the print shows what KPROP holds.
TEST_F(Family51Groups, GroupTakenAsItStands) {
    read(0);
    FArray<int32_t> ktrav(6);
    ktrav.fill(0);
    GroupReaderCall c;
    c.g = 6;
    c.knte = &model::knte;
    c.kpnte = &model::kpnte;
    c.ktype = &model::ktype;
    c.kpgre = &model::kpgre;
    c.kprop = model::kprop.at(int64_t(5) * elem.ncg + 1);
    c.vprop = model::vprop.at(int64_t(5) * (elem.ncm + elem.nprel) + 1);
    c.ktrav = &ktrav;
    esexe.more(5) = 1;
    esexe.mexe = 1;
    prel51(c);
    EXPECT_EQ(kp(6, 1), 10);
    EXPECT_EQ(kp(6, 3), 1);
    EXPECT_EQ(ktrav(1), 6);
    io_flush_all();
    const std::string list = read_file("etude_calc.list");
    EXPECT_NE(list.find("TYPE DE MODELE MATERIEL............................=     10"), std::string::npos);
    EXPECT_NE(list.find("\n          1        1      2      3      5      6      7\n"), std::string::npos);
}

TEST(Family51Counts, Tables) {
    EXPECT_EQ(kel51(1), 18);
    EXPECT_EQ(kel51(27), 37);
    EXPECT_EQ(kel51(36), 30);
    EXPECT_EQ(kel51(51), 14);
    EXPECT_EQ(kel51(75), 23);
    EXPECT_EQ(kel51(100), 0);
    EXPECT_EQ(kel51(3), 0);
    EXPECT_EQ(kperm(2), 3);
    EXPECT_EQ(kperm(6), 2);
    EXPECT_EQ(kperm(7), 0);
}

TEST(Family51Element, CodesWithoutAComputationLeaveTheArrays) {
    std::array<double, 4> ke{1, 2, 3, 4}, fe{5, 6, 7, 8};
    for (int32_t icod : {2, 3, 24}) {
        ElementCall c;
        c.vke = FView<double>(ke.data(), 4);
        c.vfe = FView<double>(fe.data(), 4);
        c.icod = icod;
        elem51(c);
        EXPECT_EQ(ke[2], 3.0);
        EXPECT_EQ(fe[3], 8.0);
    }
}

TEST(Family51Element, IntegrationDataOfTheTriangle) {
    codl.ndim = 2;
    std::array<int32_t, 6> nodes{1, 2, 3, 4, 5, 6};
    std::array<double, 639> vint{};
    ElementCall c;
    c.nodes = FView<int32_t>(nodes.data(), 6);
    c.vint = FView<double>(vint.data(), vint.size());
    c.inel = 6;
    c.type = "VBT6    ";
    c.icod = 1;
    elem51(c);
    ASSERT_EQ(c.npi, 7);
    double weights = 0.0, shape_sum = 0.0;
    for (int k = 0; k < 7; ++k) weights += vint[size_t(k)];
    for (int k = 0; k < 6; ++k) shape_sum += vint[size_t(7 + k)]; // shape functions at point 1
    EXPECT_NEAR(weights, 0.5, 1e-12); // area of the reference triangle
    EXPECT_NEAR(shape_sum, 1.0, 1e-12);
}

} // namespace
} // namespace voran
