// Whole runs of models that a typing mistake makes unfit for the module that
// reads them: an element whose slots do not match its type (a node 0, a
// slot too few or too many, an element of no node), a node that no element
// holds, a module after MECR, which leaves the model remeshed, material
// constants that give no field, layers of a multilayer shell group of no
// thickness or more than the layer count says.  Each stops with its message, its status
// code and exit status 1 where the model cannot be computed, and a model
// that can be computed gives the answers of the same model written without
// the mistake.
#include "seed_studies.hpp"
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace voran::whole {
namespace {

struct Refusal {
    const char *name;
    std::string data;
    const char *code;
    const char *message;
};

class RefusedModel : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedModel, StopsWithItsMessage) {
    const Refusal &c = GetParam();
    expect_stop(c.data, c.code, c.message);
}

// Two boundary elements of three nodes and one of two, a circle's worth of
// nothing: ELEM reads them and stops before any group is read.
const std::string kBoundary = "TEST\nCOOR\n1 0\n6 2\n0. 0.\n1. 0.\n1. 1.\n0.5 0.\n1. 0.5\n0. 1.\n";

INSTANTIATE_TEST_SUITE_P(
    Connectivity, RefusedModel,
    ::testing::Values(
        // A node 0 in a diffusion element: VIZU's element pass read past its
        // node table.
        Refusal{"VizuElementWithANodeOfZero",
                seed("vizu", "1 2 3 4  2 5 6 3  5 7 8 6", "0 2 3 4  2 5 6 3  5 7 8 6"), "1001",
                "element 1: type DBQ4 has 4 nodes; the element has 4 slots and 3 nodes"},
        // A 0 more in the connectivity: the elements after it shift by one
        // slot, and the results of RARA read past the node table.
        Refusal{"RaraExtraZeroInTheConnectivity",
                seed("rara", "1 2 3 4  2 5 6 3", "1 2 3 4 0  2 5 6 3"), "1001",
                "element 2: type DBQ4 has 4 nodes; the element has 4 slots and 3 nodes"},
        // An element-start pointer lowered by one: the three-node boundary
        // element gets two nodes, which the element routine of family 31
        // indexes as three.
        Refusal{"BoundaryElementShortOfANode",
                kBoundary + "ELEM\n1 0\n3 2\n1 3 7 9\n1 2 4 2 3 5 3 6\nFB3S FB3S FB2S\n1 1 2\n", "1001",
                "element 1: type FB3S has 3 nodes; the element has 2 slots and 2 nodes"},
        Refusal{"BoundaryElementOfASlotTooMany",
                kBoundary + "ELEM\n1 0\n3 2\n1 4 7 10\n1 2 4 2 3 5 3 6 1\nFB3S FB3S FB2S\n1 1 2\n", "1001",
                "element 3: type FB2S has 2 nodes; the element has 3 slots and 3 nodes"},
        Refusal{"BarOfNoNode",
                "TEST\nCOOR\n1 0\n3 2\n0. 0.\n1. 0.\n2. 0.\nELEM\n1 0\n2 1\n1 3 5\n1 2 0 0\nBB2 BB2\n1 1\n", "1001",
                "element 2: type BB2; the element has 2 slots and no node"}),
    [](const auto &info) { return info.param.name; });

// The strip of the DTTH seed with a node no element holds numbered first:
// the strip's nodes are 2 to 11.
std::string with_a_loose_first_node(const char *module) {
    std::string data = seed_file(module);
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"\n10 2\n", "\n11 2\n9. 9.\n"},
          {"\n1 2 3 4 \n2 5 6 3 \n5 7 8 6 \n7 9 10 8 \n", "\n2 3 4 5\n3 6 7 4\n6 8 9 7\n8 10 11 9\n"},
          {"\n1 2 3 4  2 5 6 3  5 7 8 6  7 9 10 8\n", "\n2 3 4 5  3 6 7 4  6 8 9 7  8 10 11 9\n"},
          {"\n1 4\n", "\n2 5\n"}}) {
        const std::size_t at = data.find(from);
        if (at != std::string::npos) data.replace(at, from.size(), to);
    }
    return data;
}

// VIZU and RARA take node numbers for degree-of-freedom numbers in their
// iteration services: a node of no element is refused, naming it.
INSTANTIATE_TEST_SUITE_P(
    OneUnknownPerNode, RefusedModel,
    ::testing::Values(Refusal{"VizuNodeOfNoElement", with_a_loose_first_node("vizu"), "9999",
                              "VIZU: node 1 carries 0 degrees of freedom; VIZU needs one degree of freedom per node"},
                      Refusal{"RaraNodeOfNoElement", with_a_loose_first_node("rara"), "9999",
                              "RARA: node 1 carries 0 degrees of freedom; RARA needs one degree of freedom per node"}),
    [](const auto &info) { return info.param.name; });

// DTTH writes its results by group from its values by degree of freedom: a
// node of no element (a node count of COOR one higher than the mesh) read
// one past them.  The run ends and its results are those of the strip
// without the node: the results file differs only in the node count of its
// header.
TEST(NodeOfNoElement, DtthGivesTheResultsOfTheModelWithoutIt) {
    const Study plain = run_voran(seed_file("dtth"));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    const Study loose = run_voran(with_a_loose_first_node("dtth"));
    ASSERT_EQ(loose.exit_status, 0) << loose.screen;
    const std::string a = plain.read("etude_calc.rsv4"), b = loose.read("etude_calc.rsv4");
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (std::size_t k = 0; k < a.size(); ++k) differing += a[k] != b[k] ? 1 : 0;
    EXPECT_LE(differing, 4);
    EXPECT_EQ(plain.read("u.stk"), loose.read("u.stk"));
    keep_on_failure(plain);
    keep_on_failure(loose);
}

// Material constants that give no field.
INSTANTIATE_TEST_SUITE_P(
    NoField, RefusedModel,
    ::testing::Values(
        // A Poisson's ratio of -1 in a transition group around a crack tip: the
        // solve gave no number, and the remeshing of the grown crack threw
        // out of the program.
        Refusal{"MecrPoissonRatioOfMinusOne",
                seed("mecr", "group 3\n1 1 0. 2.1E5 0.3\n", "group 3\n1 1 0. 2.1E5 -1.\n"), "1001",
                "NU = -1.00000E+00"},
        // A negative conductivity in a leaching group: the sub-steps of VIZO
        // shrank without end.
        Refusal{"VizoNegativeConductivity", seed("vizo", "\n1. 1. 0. 1. 1. 0.\n", "\n-1. 1. 0. 1. 1. 0.\n"), "1001",
                "AKX = -1.00000E+00"}),
    [](const auto &info) { return info.param.name; });

// Each exchange function of VIZU names a group: a count of them past the
// groups filled tables of its size at every time point for minutes before
// the option that reads them.
INSTANTIATE_TEST_SUITE_P(
    WildCount, RefusedModel,
    ::testing::Values(Refusal{"VizuExchangeFunctionsPastTheGroups",
                              seed("vizu", "\n5 1.E-8\n0\n4\n", "\n5 1.E-8\n99999999\n4\n"), "1001",
                              "NFLU = 99999999"}),
    [](const auto &info) { return info.param.name; });

// The phases of a DUVU with ACT are its own: LINE after it computes every
// group of the model, as it does alone.
TEST(AfterAStagedModule, LineTakesEveryGroup) {
    const std::string model = "EXEC\nCOOR\n2 0\n6 2\n0 0  1 0  2 0\n0 1  1 1  2 1\nELEM\n2 0\n2 2\n1 5 9\n"
                              "1 2 5 4   2 3 6 5\nMBQ4 MBQ4\n1 2\nleft\n1 1 0.0 2.0E5 0.3\nright\n1 1 0.0 2.0E5 0.3\n";
    const std::string cond = "COND\n2\nNUL\n1\n1 3 1\n1 1\n0\nCHAR\n1\nSOL\n0\n2\n2 5 6\n2\n-10. -20.\n0\n";
    const std::string line = "IMPR\n2 2\nLINE\n1\n0 0\n";
    const Study alone = run_voran(model + cond + line + "STOP\n");
    // DUVU's phase leaves the right group out, so it loads only the node the
    // left group holds: a load on node 6 would meet no stiffness there.
    const std::string staged_cond = "COND\n2\nNUL\n1\n1 3 1\n1 1\n0\nCHAR\n1\nSOL\n0\n2\n1 5\n2\n-10.\n0\n";
    const Study after =
        run_voran(model + staged_cond + "DUVU\n1\n1 20 1.E-6\n1\n1.\nACT\n1 9\n" + cond + line + "STOP\n");
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    ASSERT_EQ(after.exit_status, 0) << after.screen;
    // The last nodal table of each listing is LINE's.
    const auto last_table = [](const std::string &list) {
        const std::size_t at = list.rfind("NODE       PARAMETERS VALUES");
        return at == std::string::npos ? std::string() : list.substr(at, list.find("COMPLEMENTARY", at) - at);
    };
    const std::string want = last_table(alone.read("etude_calc.list"));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(last_table(after.read("etude_calc.list")), want);
    keep_on_failure(alone);
    keep_on_failure(after);
}

// ------------------------------------------------------ multilayer layers

// A 2 x 2 plate of multilayer shells (COQ4 of model 2, CMQ4 of family 15 or
// of the impact concrete, model 106) of three layers under a pressure.
ShellModel layered_plate(bool family15) {
    ShellModel m = navier_plate(2, "COQ4");
    m.family15 = family15;
    m.laws = {{1, {1.0, kYoung, kNu}}, {1, {1.0, 10 * kYoung, kNu}}};
    m.layers = {{2, 0.02, -0.04}, {1, 0.06, 0.0}, {2, 0.02, 0.04}};
    m.element_print = 0;
    return m;
}

std::string layered_data(const ShellModel &m) { return m.data(m.pressure(1.0), kLine); }

// The same group of the impact concrete (model 106, its laws von Mises of
// a K no stress reaches), in RODO.
std::string as_impact_concrete(const ShellModel &m) {
    std::string d = m.data(m.pressure(1.0), "RODO\n1\n1 10 1e-8\n1\n0\nCFT\n1.\nIMP\n");
    const std::size_t head = d.find("layers 1\n") + 9;
    d.replace(head, 1, "106");
    for (const std::string law : {"1\n1 1000 0.29999999999999999\n", "1\n1 10000 0.29999999999999999\n"}) {
        const std::size_t at = d.find(law);
        if (at == std::string::npos) return "no law " + law;
        d.replace(at, law.size(), "106 11 0 0\n" + law.substr(2, law.size() - 3) + " 1e9\n");
    }
    return d;
}

// The data with `from` in the group's records replaced by `to` (a text
// that says so when they hold no `from`, so that the run refuses it).
std::string changed(std::string data, const std::string &from, const std::string &to) {
    const std::size_t at = data.find(from, data.find("layers 1\n"));
    if (at == std::string::npos) return "no " + from;
    return data.replace(at, from.size(), to);
}

// A layer of no thickness or of a negative one, and a layer count one
// lower than the layers that the records give (the last value of each
// record was dropped: another laminate), are refused as the group is read,
// naming the group, the layer and the value, as a count one higher was
// (there a record reads the next one's values and fails).
INSTANTIATE_TEST_SUITE_P(
    LayerData, RefusedModel,
    ::testing::Values(
        Refusal{"NegativeLayerThickness", changed(layered_data(layered_plate(false)), "\n0.02 0.059999999999999998 0.02\n", "\n0.02 -0.06 0.02\n"),
                "1001", " **** EP = -6.00000E-02 incorrect value ****"},
        Refusal{"LayerOfNoThickness", changed(layered_data(layered_plate(false)), "\n0.02 0.059999999999999998 0.02\n", "\n0.02 0.06 0.\n"),
                "1001", "GROUP NUMBER 1 , LAYER 3 ****"},
        Refusal{"LayerCountOneLower", changed(layered_data(layered_plate(false)), "\n3 2\n", "\n2 2\n"), "1001",
                " **** NCOU = 2 incorrect value ****"},
        Refusal{"Family15LayerOfNoThickness",
                changed(layered_data(layered_plate(true)), "\n0.02 0.059999999999999998 0.02\n", "\n0.02 0 0.02\n"), "1001",
                " **** EP = 0.00000E+00 incorrect value ****"},
        Refusal{"Family15NegativeNodalThickness",
                changed(layered_data(layered_plate(true)), "0.059999999999999998 0.059999999999999998 0.02",
                        "0.059999999999999998 -0.06 0.02"),
                "1001", "GROUP NUMBER 1 , LAYER 2 ****"},
        Refusal{"Family15LayerCountOneLower", changed(layered_data(layered_plate(true)), " 4 3 2\n", " 4 2 2\n"),
                "1001", "GROUP NUMBER 1 , LAYER 3 ****"},
        Refusal{"ImpactConcreteLayerOfNoThickness",
                changed(as_impact_concrete(layered_plate(true)), "\n0.02 0.059999999999999998 0.02\n", "\n0.02 0.06 -0.02\n"), "1001",
                " **** EP = -2.00000E-02 incorrect value ****"},
        Refusal{"ImpactConcreteLayerCountOneLower", changed(as_impact_concrete(layered_plate(true)), " 4 3 2\n", " 4 2 2\n"),
                "1001", " **** NCOU = 2 incorrect value ****"}),
    [](const auto &info) { return info.param.name; });

// The same plates as they are written compute: the refusals stop only the
// data that describe another laminate.
TEST(LayerData, TheGroupsAsWrittenCompute) {
    for (const std::string &data : {layered_data(layered_plate(false)), layered_data(layered_plate(true)),
                                    as_impact_concrete(layered_plate(true))}) {
        const Study s = run_voran(data);
        EXPECT_EQ(s.exit_status, 0) << s.screen;
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
