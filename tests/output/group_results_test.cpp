/*
 * Checks how nodal and element results are divided into titled datasets and written out one block
 * per element group. Some tests call the planning and lookup routines directly and compare them
 * with tables of expected ranges and titles. The others build a small mesh, fill the result array
 * with values that reveal their own index, run pargrp, taregr or siggrp, and read the output back
 * through blocks(). Input reaches these routines largely through global state (codl, cont, modex,
 * elem, model::kprop), so the mesh comes first, then the flags and sizes, then the writer. Putting
 * fadres.next_rec back to 1 between writers makes the next result start again at the first record.
 */
#include "output/group_results.hpp"

#include "output/gmsh.hpp"
#include "tests/output/output_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Rec = std::vector<unsigned char>;

// Gives s a fixed width of n: a shorter string is filled with blanks, a longer one is cut. Plan
// titles and type names are compared or passed at full width, so an unpadded literal would not be
// equal to a plan title.
std::string pad(std::string_view s, std::size_t n) {
    std::string t(s);
    t.resize(n, ' ');
    return t;
}

class GroupResults : public testing::OutputSandbox {
  protected:
    void SetUp() override {
        OutputSandbox::SetUp();
        // These two are globals, not fixture members, so a value left by an earlier test would
        // carry over. They are reset after the base set-up has run.
        gmsh_mesh_written = false;
        postpro.ipgmsh = 0;
    }
};

TEST_F(GroupResults, PointsAndComponentsOfTypeNames) {
    struct Case {
        std::string type;
        int32_t ndim, points, components;
    };
    // The same kind of element is looked up under a given NDIM, and unsupported names must give
    // zeros instead of stopping. Near misses matter: "SP1T" has one component but "SP T" has none,
    // and FDQ6 gives 0 and 0 in both dimensions.
    for (const Case &c : {Case{"MBQ8", 2, 8, 4}, Case{"MTH20", 3, 20, 6}, Case{"COQ4", 3, 4, 24},
                          Case{"EJQ6", 2, 3, 4}, Case{"EJH16", 3, 8, 4}, Case{"FDQ6", 2, 0, 0}, Case{"FDQ6", 3, 0, 0},
                          Case{"PB2", 2, 1, 9}, Case{"PB3", 2, 1, 9}, Case{"KRB2", 2, 1, 3}, Case{"SP1T", 2, 0, 1},
                          Case{"SP T", 2, 0, 0}, Case{"MTP15", 3, 15, 6}, Case{"MBT3", 3, 3, 4},
                          Case{"BR4", 3, 0, 0}, Case{"RB6", 2, 0, 0}, Case{"VBT6", 2, 6, 8}}) {
        SCOPED_TRACE(c.type + " NDIM " + std::to_string(c.ndim));
        codl.ndim = c.ndim;
        EXPECT_EQ(nbrdse(c.type), c.points);
        EXPECT_EQ(nbrcnd(c.type), c.components);
    }
    // A group mixing 6- and 8-node quadrilaterals.
    codl.ndim = 2;
    FArray<std::string> types(3);
    types(1) = pad("MBT6", 8);
    types(2) = pad("MBQ8", 8);
    types(3) = pad("MBT3", 8);
    FArray<int32_t> groups(3);
    groups(1) = groups(2) = 1;
    groups(3) = 2;
    int32_t n = 0, p = 0, s = 0;
    // Group 1 holds two elements, and the 8 points and 4 components expected are those of MBQ8 in
    // the table above, although an MBT6 comes first in the group.
    signel(types.view(), groups.view(), 3, n, p, s, 1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(p, 8);
    EXPECT_EQ(s, 4);
    // No element belongs to group 3. The three outputs still hold 2, 8 and 4 from the previous
    // call, so signel has to clear them itself.
    signel(types.view(), groups.view(), 3, n, p, s, 3);
    EXPECT_EQ(n + p + s, 0);
}

TEST_F(GroupResults, ElementDatasetPlans) {
    struct Case {
        int32_t ifam, components, kind, ndim, imod;
        std::string key;
        // First component, last component and title of each dataset, with components counted from
        // 1. A last component of 0 appears where the plan gives no fixed end, as for beam fibres
        // that start at 22.
        std::vector<std::tuple<int32_t, int32_t, std::string>> datasets;
    };
    // Rows are chosen so that one input changes at a time. Family 45 with 8 components gives three
    // datasets for kind 1 but one for kind 2, and family 5 under EQUA changes its title between
    // NDIM 2 and 3.
    const std::vector<Case> cases = {
        {45, 8, 1, 2, 1, "LINE",
         {{1, 4, "2D Stress tensor"}, {5, 6, "2D Pressure velocities"}, {7, 8, "2D Temperature velocities"}}},
        {45, 8, 2, 2, 1, "LINE", {{1, 4, "2D Total strain tensor"}}},
        {51, 8, 1, 2, 51, "MPVF", {{1, 4, "2D Stress tensor"}, {5, 6, "2D Water flux"}, {7, 8, "2D Gas flux"}}},
        {4, 18, 1, 3, 5, "LINE", {{1, 20, "3D Beam Force results"}, {22, 0, "3D Beam Fibers results"}}},
        {1, 6, 1, 3, 1, "EQUA", {{1, 6, "3D Pressure velocities"}}},
        {1, 6, 1, 3, 1, "LINC", {{1, 6, "3D Real part of stress tensor"}}},
        {1, 4, 2, 2, 1, "LINC", {{1, 4, "2D Imaginary part of stress tensor"}}},
        {5, 24, 1, 3, 1, "LINC", {{1, 24, "Shell Stress tensor"}}},
        {5, 24, 1, 2, 1, "EQUA", {{1, 24, "2D Real part of stress tensor"}}},
        {5, 24, 1, 3, 1, "EQUA", {{1, 24, "3D Pressure velocities"}}},
        {22, 3, 1, 3, 5, "LINE", {{1, 3, "3D Hydraulic Head gradients"}}},
        {21, 2, 2, 3, 6, "LINE", {{1, 2, "2D Concentration velocities"}}},
        {21, 2, 1, 2, 99, "LINE", {{1, 2, "2D Stress tensor"}}},
        // The unsaturated flow laws of RARA: head gradients and velocities.
        {21, 2, 1, 2, 41, "RARA", {{1, 2, "2D Hydraulic Head gradients"}}},
        {22, 3, 2, 3, 42, "RARA", {{1, 3, "3D Hydraulic Head velocities"}}},
        {3, 9, 1, 3, 1, "LINE", {{1, 9, "2D Beam Force results"}}},
        {16, 4, 1, 3, 1, "LINE", {{1, 4, "3D Stresses in joint elements"}}},
        {15, 24, 1, 3, 1, "LINE", {{1, 24, "Shell Stress tensor"}, {0, 0, "3D Shell Layer results"}}},
        {62, 12, 1, 3, 1, "LINE",
         {{1, 6, "3D Stress tensor"}, {7, 9, "3D Damage coefficient gradients"}, {10, 12, "3D Damage coefficient flux"}}},
        {1, 4, 11, 2, 10000, "DUVU", {{1, 4, "Isotropic damage variable"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.ifam) + " kind " + std::to_string(c.kind) + " " + c.key);
        // A new plan for each row, so no range or title from the previous row can satisfy the
        // checks.
        DatasetPlan plan;
        prexrc(c.ifam, c.components, plan, c.kind, c.ndim, c.imod, c.key);
        // Must stop the test on a mismatch, because the loop below uses plan.count to index
        // c.datasets.
        ASSERT_EQ(plan.count, static_cast<int32_t>(c.datasets.size()));
        for (int32_t d = 0; d < plan.count; ++d) {
            const auto &[first, last, title] = c.datasets[static_cast<std::size_t>(d)];
            EXPECT_EQ(plan.first[d], first);
            EXPECT_EQ(plan.last[d], last);
            EXPECT_EQ(plan.title[d], pad(title, 50));
        }
    }
}

TEST_F(GroupResults, NodalDatasetPlans) {
    struct Case {
        int32_t ifam, dofs, kind, ndim, imod, part;
        std::string key;
        // Ranges count the unknowns of one node from 1 and may leave gaps: family 435 with 7
        // unknowns reports 1 to 3 and 7, and nothing for 4 to 6.
        std::vector<std::tuple<int32_t, int32_t, std::string>> datasets;
    };
    const std::vector<Case> cases = {
        {1, 2, 1, 2, 1, 0, "LINE", {{1, 2, "2D Displacements"}}},
        {1, 2, 3, 2, 1, 0, "DYNI", {{1, 2, "2D Accelerations"}}},
        {3, 3, 3, 2, 1, 0, "DYNI", {{1, 3, "2D Displacements with rotation parameter"}}},
        {5, 6, 1, 3, 1, 1, "LINC", {{1, 6, "3D Real part of displacements"}}},
        {27, 1, 1, 2, 1, 0, "DTNh", {{1, 1, "Potential"}}},
        {45, 4, 1, 2, 1, 0, "LINE", {{1, 2, "2D Displacements"}, {3, 3, "Pressure"}, {4, 4, "Temperature"}}},
        {435, 7, 1, 3, 1, 0, "LINE", {{1, 3, "3D Displacements"}, {7, 7, "Friction Bar Relative Displacement"}}},
        {21, 1, 1, 2, 4, 0, "LINE", {{1, 1, "Hydraulic Head"}}},
        {21, 1, 1, 2, 41, 0, "RARA", {{1, 1, "Hydraulic Head"}}},
        {22, 1, 1, 3, 42, 0, "RARA", {{1, 1, "Hydraulic Head"}}},
        {14, 7, 1, 3, 1, 0, "LINE", {{1, 6, "3D Displacements with rotation parameters"}}},
        {2, 6, 1, 3, 1, 2, "EQUA", {{1, 3, "3D Imaginary part of displacements"}}},
        // DTTH: temperatures of the conduction models, water contents of
        // the moisture law.
        {21, 1, 1, 2, 1, 0, "DTTH", {{1, 1, "Temperature"}}},
        {21, 1, 1, 2, 3, 0, "DTTH", {{1, 1, "Temperature"}}},
        {21, 1, 1, 2, 88, 0, "DTTH", {{1, 1, "Water content"}}},
        {22, 1, 1, 3, 88, 0, "DTTH", {{1, 1, "Water content"}}},
        // The frequency sweep, nodes of one unknown (boundary nodes and
        // interior points): the acoustic pressure; of two, the displacements.
        {31, 1, 1, 2, 0, 0, "DYNF", {{1, 1, "Pressure"}}},
        {31, 1, 1, 2, 0, 1, "EQUA", {{1, 1, "Real part of pressure"}}},
        {31, 1, 1, 2, 0, 2, "DYNF", {{1, 1, "Imaginary part of pressure"}}},
        {31, 1, 1, 2, 0, 3, "DYNF", {{1, 1, "Sound pressure level"}}},
        {21, 1, 1, 2, 1, 0, "DYNF", {{1, 1, "Pressure"}}},
        {31, 2, 1, 2, 0, 0, "DYNF", {{1, 2, "2D Displacements"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.ifam) + " " + c.key);
        DatasetPlan plan;
        // The last argument selects the part of a complex result: in the rows above, 1 gives the
        // real part, 2 the imaginary part and 3 the sound pressure level, while 0 gives the plain
        // title.
        prexpp(c.ifam, c.dofs, plan, c.kind, c.ndim, c.imod, c.key, c.part);
        ASSERT_EQ(plan.count, static_cast<int32_t>(c.datasets.size()));
        for (int32_t d = 0; d < plan.count; ++d) {
            const auto &[first, last, title] = c.datasets[static_cast<std::size_t>(d)];
            EXPECT_EQ(plan.first[d], first);
            EXPECT_EQ(plan.last[d], last);
            EXPECT_EQ(plan.title[d], pad(title, 50));
        }
    }
}

TEST_F(GroupResults, NodalBlocksOfActiveGroups) {
    // Group 1: MBQ4 (4 1 2 3 -> nodes listed 1 2 3 4), group 2: MBT3 sharing
    // nodes 2 and 3, group 3 inactive, group 4: an interface group with no
    // nodal-results family... (family 6 has them: use relations, family 9).
    mesh(2, 6, {{4, 1, 2, 3}, {2, 5, 3}, {5, 6, 3}, {5, 6}}, {"MBQ4", "MBT3", "MBT3", "RL2"}, {1, 2, 3, 4}, 4);
    // kprop holds elem.ncg entries per group, counted from 1. Skipping two groups and adding ncg -
    // 1 reaches the next-to-last entry of group 3, its activity flag.
    model::kprop(2 * elem.ncg + elem.ncg - 1) = 0;
    dof_per_node({2, 2, 2, 2, 2, 2});
    FArray<double> dof(12);
    // With two unknowns per node, node n owns entries 2n-1 and 2n. Node 5 therefore holds 9.5 and
    // 10.5, which identifies the node behind each written value.
    for (int32_t i = 1; i <= 12; ++i) dof(i) = 0.5 + i;
    FArray<float> buffer(100);
    FArray<int32_t> list(6);
    pargrp(dof.view(), buffer.view(), list.view(), 0, 1);
    const auto b = blocks();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].kind, "NodesByGroup");
    EXPECT_EQ(b[0].title, "2D Displacements");
    EXPECT_EQ(b[0].k4, 1);
    EXPECT_EQ(b[0].k5, 4);
    // Four nodes of two values make eight; the ninth is read as well to show that the block is
    // filled with zeros after them.
    const std::vector<float> g1(b[0].values.begin(), b[0].values.begin() + 9);
    EXPECT_EQ(g1, (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 0.0f}));
    EXPECT_EQ(b[1].k4, 2);
    EXPECT_EQ(b[1].k5, 3);
    // The element lists its nodes as 2, 5, 3, but the block has them in ascending order 2, 3, 5,
    // hence entries 3 to 6 and then 9 and 10.
    const std::vector<float> g2(b[1].values.begin(), b[1].values.begin() + 6);
    EXPECT_EQ(g2, (std::vector<float>{3.5f, 4.5f, 5.5f, 6.5f, 9.5f, 10.5f}));

    // taregr ignores the activity flag and rounds scale x scalar.
    fadres.next_rec = 1;
    FArray<double> scalars(6);
    for (int32_t i = 1; i <= 6; ++i) scalars(i) = 0.1 * i;
    taregr(scalars.view(), buffer.view(), list.view(), 2.0, 3);
    // Three blocks now, since the inactive group 3 is written too; group 4 still produces none.
    const auto t = blocks();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2].title, "Water content");
    EXPECT_EQ(t[2].k4, 3);
    // Group 3 uses nodes 5, 6 and 3, so its first value belongs to node 3, whose scalar is 0.1 x
    // 3. The product is formed in double and narrowed to float once.
    EXPECT_EQ(t[2].values[0], static_cast<float>(2.0 * 0.3));
    // A last argument of 7 is not accepted: the run ends with status 1 and 1001 appears in the
    // status file.
    EXPECT_EQ(exit_status_of([&] { taregr(scalars.view(), buffer.view(), list.view(), 1.0, 7); }), 1);
    EXPECT_NE(status_file().find("1001"), std::string::npos);
}

TEST_F(GroupResults, VizuNamesTheUnknownAndRestoresTheKeyword) {
    mesh(2, 3, {{1, 2}, {2, 3}}, {"CDL2", "CDL2"}, {1, 1}, 1);
    dof_per_node({1, 1, 1});
    modex.keyword = "VIZU";
    // With keyword VIZU and this value at 4, the title must be "Potential", the one the nodal plan
    // table gives for DTNh.
    tcdtnl.value = 4;
    FArray<double> dof(3);
    dof(1) = 1.0;
    dof(2) = 2.0;
    dof(3) = 3.0;
    FArray<float> buffer(10);
    FArray<int32_t> list(3);
    pargrp(dof.view(), buffer.view(), list.view(), 0, 1);
    const auto b = blocks();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].title, "Potential");
    // Node 2 is shared by both elements but counted once.
    EXPECT_EQ(b[0].k5, 3);
    EXPECT_EQ(modex.keyword, "VIZU");
}

TEST_F(GroupResults, ElementBlocksByKindOfElement) {
    // Group 1: two MBQ4 (4 points x 4); group 2: a PB2 beam (9 values);
    // group 3: an EJQ4 joint (2 points, 4 values apart); group 4 inactive.
    mesh(2, 8, {{1, 2, 3, 4}, {2, 5, 6, 3}, {7, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}},
         {"MBQ4", "MBQ4", "PB2", "EJQ4", "MBQ4"}, {1, 1, 2, 3, 4}, 4);
    model::kprop(3 * elem.ncg + elem.ncg - 1) = 0;
    // Every element gets 16 slots in sig whatever its type, so element e starts at 16(e-1)+1: the
    // beam, element 3, at 33 and the joint, element 4, at 49.
    cont.nsig = 16;
    FArray<double> sig(5 * 16);
    for (int32_t i = 1; i <= 80; ++i) sig(i) = i;
    FArray<float> buffer(200);
    siggrp(sig.view(), buffer.view(), 1);
    const auto b = blocks();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].title, "2D Stress tensor");
    EXPECT_EQ(b[0].k5, 2);
    EXPECT_EQ(b[0].k6, 4);
    EXPECT_EQ(b[0].values[16], 17.0f); // element 2, point 1
    EXPECT_EQ(b[1].title, "2D Beam Force results");
    const std::vector<float> beam(b[1].values.begin(), b[1].values.begin() + 12);
    // The nine beam values, 33 to 41, are preceded by a 0 and a 1 and followed by a zero. They do
    // not start at the head of the block.
    EXPECT_EQ(beam, (std::vector<float>{0, 1, 33, 34, 35, 36, 37, 38, 39, 40, 41, 0}));
    EXPECT_EQ(b[2].title, "2D Stresses in joint elements");
    EXPECT_EQ(b[2].k6, 2);
    const std::vector<float> joint(b[2].values.begin(), b[2].values.begin() + 8);
    EXPECT_EQ(joint, (std::vector<float>{49, 50, 51, 52, 53, 54, 55, 56}));

    // Kind 4 (matrix stresses) only for IMOD 43 or 10000; kind 10 one component.
    fadres.next_rec = 1;
    siggrp(sig.view(), buffer.view(), 4);
    // An unmoved record counter shows that nothing was written, not even an empty block.
    EXPECT_EQ(fadres.next_rec, 1);
    // Entry 1 of kprop is the IMOD of group 1. Only that group changes, so a single block is
    // expected.
    model::kprop(1) = 43;
    siggrp(sig.view(), buffer.view(), 4);
    EXPECT_EQ(blocks().size(), 1u);
    fadres.next_rec = 1;
    // Puts the ordinary law back before kind 10 is tried.
    model::kprop(1) = 1;
    siggrp(sig.view(), buffer.view(), 10);
    const auto e = blocks();
    EXPECT_EQ(e[0].title, "2D Error estimator ZZ2");
    EXPECT_EQ(e[0].values[1], 2.0f); // point stride 1

    // L = 0: nothing at all.
    fadres.next_rec = 1;
    cont.nsig = 0;
    siggrp(sig.view(), buffer.view(), 1);
    EXPECT_EQ(fadres.next_rec, 1);
}

TEST_F(GroupResults, MultifibreAndMultilayerBlocks) {
    // A multifibre beam group (PT2, IMOD 5) with 10 fibres, L = 81.
    mesh(3, 4, {{1, 2}, {3, 4}}, {"PT2", "PT2"}, {1, 1}, 1);
    model::kprop(1) = 5;
    cont.nsig = 81;
    FArray<double> sig(162);
    for (int32_t i = 1; i <= 162; ++i) sig(i) = i;
    // Value 21 of each element precedes the fibre values. Element 2 gets 10 there, in line with
    // the 20 points expected below, two per fibre; element 1 keeps 21 from the fill.
    sig(81 + 21) = 10.0;
    FArray<float> buffer(200);
    siggrp(sig.view(), buffer.view(), 1);
    auto b = blocks();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].title, "3D Beam Force results");
    EXPECT_EQ(b[0].k6, 1);
    // Each element contributes 20 force values, so position 20 is the first value of element 2,
    // sig(82).
    EXPECT_EQ(b[0].values[20], 82.0f);
    EXPECT_EQ(b[1].title, "3D Beam Fibers results");
    EXPECT_EQ(b[1].k6, 20);
    EXPECT_EQ(b[1].values[0], 22.0f);
    // Ten fibres take 60 values per element (81 - 21), so position 60 is value 22 of element 2,
    // sig(103).
    EXPECT_EQ(b[1].values[60], 81.0f + 22.0f);

    // A multilayer shell group of 4 points and 3 layers: 96 and 144 values.
    fadres.next_rec = 1;
    mesh(3, 4, {{1, 2, 3, 4}}, {"CMQ4"}, {1}, 1);
    // Layout of one element: 4 points of 24 values (1 to 96), the layer count at 97, then 144
    // layer values from 98 to 241.
    cont.nsig = 24 * 4 + 1 + 144;
    FArray<double> shell(cont.nsig);
    for (int32_t i = 1; i <= cont.nsig; ++i) shell(i) = i;
    shell(97) = 3.0;
    // Smaller than the least normal float, about 1.18e-38. It must come out as exactly 0 below,
    // where a plain cast could leave a denormal.
    shell(98) = 1.0e-38;
    siggrp(shell.view(), buffer.view(), 1);
    b = blocks();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].title, "Shell Stress tensor");
    EXPECT_EQ(b[0].k6, 4);
    EXPECT_EQ(b[1].title, "3D Shell Layer results");
    // Four points times three layers, which leaves 144 / 12 = 12 values for each.
    EXPECT_EQ(b[1].k6, 12);
    EXPECT_EQ(b[1].values[0], 0.0f);
    EXPECT_EQ(b[1].values[143], 241.0f);
    EXPECT_EQ(b[1].values[144], 0.0f);
}

TEST_F(GroupResults, ReactionNodeList) {
    // Node 1: 3 dofs, the second prescribed; node 2 free; node 3 without
    // dofs; node 4 all prescribed.
    dof_per_node({3, 2, 0, 2});
    FArray<int32_t> kneq(7);
    // Equation numbers of nodes 1, 2 and 4 in turn, 3 + 2 + 0 + 2 = 7 entries. A negative number
    // marks a prescribed dof.
    const int32_t eq[7] = {1, -1, 2, 3, 4, -2, -3};
    for (int32_t i = 1; i <= 7; ++i) kneq(i) = eq[i - 1];
    FArray<int32_t> list(2);
    glistr(model::kdlnc.view(), kneq.view(), list.view(), 4, 2);
    EXPECT_EQ(list(1), 1);
    // Node 4 has two prescribed dofs but takes one place in the list. Node 3, with no entries,
    // must not shift the reading of node 4.
    EXPECT_EQ(list(2), 4);
    // The last argument is the number of nodes expected. Two are found, so announcing 1 stops the
    // run with a message in the listing.
    EXPECT_EQ(exit_status_of([&] { glistr(model::kdlnc.view(), kneq.view(), list.view(), 4, 1); }), 1);
    EXPECT_NE(listing().find("    Incoherence sur NNREAC dans SOLINE"), std::string::npos);
    // No prescribed dof and NNREAC 0: no stop.
    for (int32_t i = 1; i <= 7; ++i) kneq(i) = i;
    glistr(model::kdlnc.view(), kneq.view(), list.view(), 4, 0);

    struct Case {
        int32_t components, ndim;
        std::string title;
    };
    // The component count alone does not settle the title: 3 components mean plain reactions for
    // NDIM 3 but reactions with moments for NDIM 2. Two components stay "2D" even when NDIM is 3.
    for (const Case &c : {Case{2, 3, "2D Reactions"}, Case{3, 3, "3D Reactions"},
                          Case{3, 2, "2D Reactions with moments"}, Case{6, 3, "3D Reactions with moments"}}) {
        std::string title;
        afftyp(c.components, c.ndim, title);
        EXPECT_EQ(title, pad(c.title, 50));
    }
    std::string title;
    // Six components have no title in two dimensions, so this pair ends the run with status 1.
    EXPECT_EQ(exit_status_of([&] { afftyp(6, 2, title); }), 1);
}

} // namespace
} // namespace voran
