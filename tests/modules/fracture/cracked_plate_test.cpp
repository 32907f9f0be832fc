// The cracked plate: a 100 x 300 plate with a central crack 2a = 20 at 0
// and at 30 degrees, each tip meshed with the fracture module's rosette
// inside a ring of MBT6, written as a data file and read by COOR and ELEM.
// On the model read: the two tips and their element size, the
// neighbourhood of each tip (direction, crack-tip elements on each side,
// lip nodes, crowns) and the outline of a marked rosette.
#include "modules/fracture/fracture.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::CrackedPlate;

class CrackedPlateModel : public testing::ModuleRun, public ::testing::WithParamInterface<double> {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        plate = testing::cracked_plate(GetParam());
        run_modules(testing::fracture_model_data(plate.mesh), [](const std::string &) {});
    }
    // The pair list of the boundary of the elements marked -1.
    int32_t boundary(FArray<int32_t> &marks) {
        borli.value = 16 * elem.nelt;
        kliai.allocate(5 * int64_t{borli.value});
        kni.allocate(model::kpnte(elem.nelt + 1));
        kpni.allocate(codl.nnt + 1);
        int32_t npair = 0;
        calbor(model::knte.view(), model::kpnte.view(), model::ktype.view(), marks.view(), kni.view(), kpni.view(),
               kliai.view(), -1, npair);
        return npair;
    }
    int32_t pair_first(int32_t k) { return kliai(2 * k - 1); }
    int32_t pair_second(int32_t k) { return kliai(2 * k); }
    void find_tips() { calfon(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::ktype.view(), model::kpgre.view()); }

    CrackedPlate plate;
    FArray<int32_t> kliai, kni, kpni;
};

TEST_P(CrackedPlateModel, TheMeshIsReadWholeAndEveryElementIsConvex) {
    const testing::FractureMesh &m = plate.mesh;
    ASSERT_EQ(codl.nnt, m.nnt());
    ASSERT_EQ(elem.nelt, static_cast<int32_t>(m.elements.size()));
    EXPECT_EQ(elem.ngrpe, 11);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        EXPECT_EQ(model::vcorg(2 * n - 1), m.x(n));
        EXPECT_EQ(model::vcorg(2 * n), m.y(n));
    }
    // Corners counter-clockwise and every corner convex; the plate's area.
    double area = 0.0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t nc = model::ktype(e).substr(2, 2) == "Q8" ? 4 : 3;
        const int64_t p = model::kpnte(e);
        for (int32_t c = 0; c < nc; ++c) {
            const int32_t a = model::knte(p + c), b = model::knte(p + (c + 1) % nc), d = model::knte(p + (c + 2) % nc);
            const double cross = (m.x(b) - m.x(a)) * (m.y(d) - m.y(b)) - (m.y(b) - m.y(a)) * (m.x(d) - m.x(b));
            EXPECT_GT(cross, 0.0) << "element " << e << " corner " << c + 1;
            area += 0.5 * (m.x(a) * m.y(b) - m.x(b) * m.y(a));
        }
    }
    // Less the slit: parallel lips 2a - 2r long, and the rosettes' lips
    // opening from the tips to g at r.
    const double r = CrackedPlate::kR, g = CrackedPlate::kG;
    const double slit = g * (2 * CrackedPlate::kA - 2 * r) + 2 * (g * r / 2);
    EXPECT_NEAR(area, 100.0 * 300.0 - slit, 1e-9);
}

TEST_P(CrackedPlateModel, TwoTipsWithTheirElementSize) {
    find_tips();
    ASSERT_EQ(fonfis.nfon, 2);
    EXPECT_EQ(fonfis.nofon(1), plate.right.ids[10]);
    EXPECT_EQ(fonfis.nofon(2), plate.left.ids[10]);
    // The longest side of the crack-tip elements: tip to the first lip node.
    const double h = std::hypot(0.3 * CrackedPlate::kR, 0.15 * CrackedPlate::kG);
    EXPECT_NEAR(fonfis.hfon(1), h, 1e-12);
    EXPECT_NEAR(fonfis.hfon(2), h, 1e-12);
}

TEST_P(CrackedPlateModel, TheNeighbourhoodOfEachTip) {
    find_tips();
    FArray<int32_t> marks(elem.nelt);
    marks.fill(-1);
    const int32_t npair = boundary(marks);
    const double phi = GetParam() * 0.017453292519943295;
    for (int32_t i = 1; i <= 2; ++i) {
        const testing::Rosette &ro = i == 1 ? plate.right : plate.left;
        FArray<int32_t> lista(8), listb(8), crowna(8 * 18), crownb(8 * 18), lip1(6), lip2(6);
        double cosine = 0, sine = 0;
        int32_t na = 0, nb = 0;
        calcar(model::vcorg.view(), kliai.view(), model::ktype.view(), model::knte.view(), model::kpnte.view(), npair,
               i, cosine, sine, lista.view(), listb.view(), crowna.view(), crownb.view(), na, nb, lip1.view(),
               lip2.view(), 1);
        const double sign = i == 1 ? 1.0 : -1.0;
        EXPECT_NEAR(cosine, sign * std::cos(phi), 1e-12) << i;
        EXPECT_NEAR(sine, sign * std::sin(phi), 1e-12) << i;
        // Lip 1 runs along the right lip of the tip, lip 2 along its left.
        const auto &ring = i == 1 ? plate.right_ring : plate.left_ring;
        const std::vector<int32_t> right_lip =
            i == 1 ? std::vector<int32_t>{plate.lower_lip[4], plate.lower_lip[3]}
                   : std::vector<int32_t>{plate.upper_lip[0], plate.upper_lip[1]};
        const std::vector<int32_t> left_lip =
            i == 1 ? std::vector<int32_t>{plate.upper_lip[4], plate.upper_lip[3]}
                   : std::vector<int32_t>{plate.lower_lip[0], plate.lower_lip[1]};
        const std::vector<int32_t> lip1_expected = {ro.ids[11], ro.ids[20], ro.ids[6], ring[0], right_lip[0],
                                                    right_lip[1]};
        const std::vector<int32_t> lip2_expected = {ro.ids[19], ro.ids[28], ro.ids[5], ring[8], left_lip[0],
                                                    left_lip[1]};
        EXPECT_EQ(std::vector<int32_t>(lip1.data(), lip1.data() + 6), lip1_expected) << i;
        EXPECT_EQ(std::vector<int32_t>(lip2.data(), lip2.data() + 6), lip2_expected) << i;
        // Right half (rosette elements 17 to 20) in list A, left half in B;
        // each crown: Q1 the inner quadrilateral k, Q2 the outer one 8 + k.
        ASSERT_EQ(na, 4);
        ASSERT_EQ(nb, 4);
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t k = 1; k <= 4; ++k) {
                const int32_t q = 4 * side + k;
                const int32_t tri = ro.elements[static_cast<std::size_t>(16 + q)];
                EXPECT_EQ((side == 0 ? lista : listb)(k), tri);
                auto node = [&](int32_t e, int32_t pos) { return ro.ids[static_cast<std::size_t>(testing::kRosetteElements[e - 1][pos - 1])]; };
                const int32_t q1 = q, q2 = 8 + q, t = 16 + q;
                const int32_t row1[9] = {ro.elements[static_cast<std::size_t>(q1)], node(q1, 2), node(q1, 3), node(q1, 6),
                                         node(q1, 5), node(q1, 7), node(t, 3), node(t, 2), node(t, 5)};
                const int32_t row2[9] = {ro.elements[static_cast<std::size_t>(q2)], node(q1, 2), node(q1, 3), node(q1, 6),
                                         node(q2, 5), node(q2, 7), node(q2, 2), node(q2, 3), node(q2, 6)};
                const FArray<int32_t> &crown = side == 0 ? crowna : crownb;
                for (int32_t c = 1; c <= 9; ++c) {
                    EXPECT_EQ(crown(18 * (k - 1) + 2 * (c - 1) + 1), row1[c - 1]) << i << " " << q << " column " << c;
                    EXPECT_EQ(crown(18 * (k - 1) + 2 * (c - 1) + 2), row2[c - 1]) << i << " " << q << " column " << c;
                }
            }
    }
}

TEST_P(CrackedPlateModel, TheOutlineOfAMarkedRosette) {
    FArray<int32_t> marks(elem.nelt);
    marks.fill(0);
    for (int32_t k = 1; k <= 24; ++k) marks(plate.right.elements[static_cast<std::size_t>(k)]) = -1;
    const int32_t npair = boundary(marks);
    const int32_t rank[14] = {10, 11, 20, 6, 1, 7, 2, 8, 3, 9, 4, 5, 28, 19};
    ASSERT_EQ(npair, 14);
    int32_t s = -1;
    for (int32_t k = 0; k < 14; ++k)
        if (plate.right.ids[static_cast<std::size_t>(rank[k])] == pair_first(1)) s = k;
    ASSERT_GE(s, 0);
    for (int32_t k = 1; k <= 14; ++k) {
        EXPECT_EQ(pair_first(k), plate.right.ids[static_cast<std::size_t>(rank[(s + k - 1) % 14])]) << k;
        EXPECT_EQ(pair_second(k), plate.right.ids[static_cast<std::size_t>(rank[(s + k) % 14])]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, CrackedPlateModel, ::testing::Values(0.0, 30.0),
                         [](const ::testing::TestParamInfo<double> &info) {
                             return info.param == 0.0 ? std::string("Level") : std::string("At30Degrees");
                         });

} // namespace
} // namespace voran
