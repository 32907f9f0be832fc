// The numbering check of the joint elements (faces exchanged when the
// normal points the wrong way, the inactive-neighbour flag, the stop of an
// element that no numbering makes consistent) and the contact states that
// the joints write to the results file.
#include "families/joints/family16.hpp"

#include "output/nonlinear_outputs.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/output/output_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class JointNumbering : public testing::OutputSandbox {
  protected:
    static constexpr int32_t nstr = 40;
    FArray<double> states = FArray<double>(4 * nstr);
    FArray<double> vcore = FArray<double>(48);

    // Lower MBQ4 (nodes 1-4) on [0, 2] x [-1, 0], upper MBQ4 (nodes 5-8) on
    // [0, 2] x [0, 1] (or below the joint too), and one EJQ4 on `joint`.
    void model(const std::vector<int32_t> &joint, bool upper_below = false) {
        mesh(2, 8, {{1, 2, 3, 4}, {5, 6, 7, 8}, joint}, {"MBQ4", "MBQ4", "EJQ4"}, {1, 2, 3}, 3);
        const double y = upper_below ? -1.0 : 1.0;
        const double xy[16] = {0, -1, 2, -1, 2, 0, 0, 0, 0, 0, 2, 0, 2, y, 0, y};
        for (int32_t i = 1; i <= 16; ++i) model::vcorg(i) = xy[i - 1];
        states.fill(7.0);
    }
    void check() {
        verf_ej(model::knte, model::kpnte, model::kpgre, model::kprop, model::ktype, model::vcorg, vcore.view(),
                elem.nelt, elem.ncg, states.view(), nstr, 24);
    }
    std::vector<int32_t> joint_nodes() {
        std::vector<int32_t> out;
        for (int32_t k = model::kpnte(3); k < model::kpnte(4); ++k) out.push_back(model::knte(k));
        return out;
    }
};

TEST_F(JointNumbering, ConsistentJointIsLeftAsItIs) {
    model({4, 3, 6, 5});
    check();
    EXPECT_EQ(joint_nodes(), (std::vector<int32_t>{4, 3, 6, 5}));
    EXPECT_EQ(listing().find("renumbering"), std::string::npos) << listing();
    EXPECT_EQ(states(2 * nstr + 4), 0.0);
    EXPECT_EQ(states(4), 7.0); // solids untouched
}

TEST_F(JointNumbering, JointNumberedTheOtherWayHasItsFacesExchanged) {
    model({3, 4, 5, 6});
    check();
    EXPECT_EQ(joint_nodes(), (std::vector<int32_t>{6, 5, 4, 3}));
    EXPECT_NE(listing().find("      mesh non conformity : renumbering element EJQ4 #         3"), std::string::npos)
        << listing();
}

TEST_F(JointNumbering, SolidOfAnInactiveGroupSwitchesTheJointOff) {
    model({4, 3, 6, 5});
    model::kprop(elem.ncg + elem.ncg - 1) = 0; // group 2, the upper solid
    check();
    EXPECT_EQ(states(2 * nstr + 4), -1.0);
}

TEST_F(JointNumbering, JointThatNoNumberingMakesConsistentStops) {
    model({4, 3, 6, 5}, true);
    EXPECT_EQ(exit_status_of([&] { check(); }), 1);
    EXPECT_NE(errors().find("TEST VERIF_EJ 2"), std::string::npos) << errors();
    EXPECT_EQ(joint_nodes(), (std::vector<int32_t>{4, 3, 6, 5})); // renumbered twice
}

TEST_F(JointNumbering, ModelWithoutJointsIsUnchanged) {
    mesh(2, 8, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {"MBQ4", "MBQ4"}, {1, 2}, 2);
    states.fill(7.0);
    check();
    EXPECT_EQ(states(4), 7.0);
    EXPECT_EQ(listing(), "");
}

// ------------------------------------------------------------- states

class JointStates : public testing::OutputSandbox {};

TEST_F(JointStates, OneCodePerElementAndActiveJointGroup) {
    // Group 1 a solid, group 2 three EJQ4 of law 110, group 3 one EJQ4 of
    // perfect sliding, group 4 an inactive joint group, group 5 one EJH8.
    mesh(2, 20, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4},
                 {1, 2, 3, 4, 5, 6, 7, 8}},
         {"MBQ4", "EJQ4", "EJQ4", "EJQ4", "EJQ4", "EJQ4", "EJH8"}, {1, 2, 2, 2, 3, 4, 5}, 5);
    const int32_t ncg = elem.ncg;
    model::kprop(ncg + 1) = 110;
    model::kprop(2 * ncg + 1) = 3;
    model::kprop(3 * ncg + ncg - 1) = 0;
    model::kprop(4 * ncg + 1) = 110;
    cont.nsig = 48;
    const int32_t nstr = 96;
    FArray<double> states(7 * nstr);
    states.fill(0.0);
    const auto etat = [&](int32_t e, int32_t p) -> double & { return states((e - 1) * nstr + 48 + 6 * (p - 1) + 1); };
    etat(3, 2) = 1.0;                   // sliding
    etat(4, 1) = 2.0, etat(4, 2) = 1.0; // open and sliding
    etat(6, 1) = 2.0;                   // inactive group: not written
    etat(7, 4) = 1.0;
    FArray<float> work(100);
    etat_ej(model::ktype.view(), model::kpgre.view(), model::kprop.view(), states.view(), nstr, work.view());
    const auto b = blocks();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].title, "2D State of contact");
    EXPECT_EQ(b[0].k4, 2);
    EXPECT_EQ(b[0].k5, 3);
    EXPECT_EQ(b[0].k6, 3);
    EXPECT_EQ(std::vector<float>(b[0].values.begin(), b[0].values.begin() + 9),
              (std::vector<float>{1, 1, 1, 3, 3, 3, 0, 0, 0}));
    EXPECT_EQ(b[1].k4, 3);
    EXPECT_EQ(std::vector<float>(b[1].values.begin(), b[1].values.begin() + 3), (std::vector<float>{3, 3, 3}));
    EXPECT_EQ(b[2].title, "3D State of contact");
    EXPECT_EQ(b[2].k4, 5);
    EXPECT_EQ(b[2].k6, 9);
    EXPECT_EQ(std::vector<float>(b[2].values.begin(), b[2].values.begin() + 9), std::vector<float>(9, 3.0f));
}

} // namespace
} // namespace voran
