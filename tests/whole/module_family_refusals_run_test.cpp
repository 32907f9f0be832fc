// The element families that VEVU, LINH and DUVU cannot compute stop the
// run at the module's start with the message that names the group's type
// and the module, on a model of one to three elements of each family (the
// models of the LINE family table, line_families_run_test.cpp).
#include "diffusion_data.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using Nodes = std::vector<std::array<double, 3>>;

// One COND or CHAR item: rank `rank` of every listed node := value.
struct Item {
    int rank;
    // Node numbers start at 1, so node 1 is the first entry of the model's Nodes list.
    std::vector<int> nodes;
    // One value serves the whole list. Where nodes of a rank take different values the model
    // repeats the rank in several items, as the CBQ4 loads do with 0.05 and 0.1.
    double value;
};

// Turns each item into a record opened by 2 and ends the list with 0. For {1, {2, 6}, 0.05} the
// text is 2, then the count and nodes "2 2 6", then rank 1, then 0.05 twice. An empty list gives
// just the closing 0.
std::string items(const std::vector<Item> &list) {
    std::string s;
    for (const Item &it : list) {
        // The list starts with its own length, which has to match the number of values written
        // below.
        std::vector<int> l{static_cast<int>(it.nodes.size())};
        l.insert(l.end(), it.nodes.begin(), it.nodes.end());
        s += "2\n" + ints(l) + std::to_string(it.rank) + "\n";
        for (size_t k = 0; k < it.nodes.size(); ++k) s += real(it.value) + "\n";
    }
    return s + "0\n";
}

// Gives a complete CHAR block. A model without loads passes an empty string to model() instead, so
// that its data has no CHAR block at all.
std::string sol(const std::vector<Item> &loads) { return "CHAR\n1\nSOL\n0\n" + items(loads); }

// The model up to the print levels; the module's records follow.
std::string model(const Nodes &x, int ndim, const std::vector<MeshElement> &elements,
                  const std::vector<std::string> &groups, const std::vector<Item> &held, const std::string &loads) {
    // The loads go between the conditions and the print levels. The text stops after IMPR so that
    // the test can append the module's keyword directly.
    return "EXEC\n" + mesh_records(x, ndim, elements, groups) + "COND\n1\nIMP\n" + items(held) + loads + "IMPR\n2 2\n";
}

struct Model {
    // The key by which cases() picks a model; it also goes into the test's name.
    int family;
    const char *name;
    std::string data; // without the module
    // Compared literally, inner spaces included: some families are quoted with padding and a
    // digit, such as "FB3S   3", others by the bare name.
    std::string type; // as the message quotes it
};

std::vector<Model> models() {
    std::vector<Model> m;
    // Corners run round the square, and the cube below lists its z = 0 face and then its z = 1
    // face in that same order.
    const Nodes square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Nodes cube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const Nodes line2{{0, 0, 0}, {2, 0, 0}};
    const Nodes strip{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const std::string no_condition = "COND\n1\nIMP\n0\nIMPR\n2 2\n";
    // Written out by hand because it has two groups with multi-line records. The pointers 1 4 7 9
    // cut the eight node numbers into 1 2 4, 2 3 5 and 3 6; the last pointer is one past the end.
    // In the three-node sides the midpoint comes last: node 4 at x = 0.5 lies between nodes 1 and
    // 2.
    m.push_back({31, "FB3S",
                 "EXEC\nCOOR\n1 0\n6 2\n0. 0.\n1. 0.\n1. 1.\n0.5 0.\n1. 0.5\n0. 1.\nELEM\n1 0\n3 2\n1 4 7 9\n"
                 "1 2 4 2 3 5 3 6\nFB3S FB3S FB2S\n1 1 2\ncavite\n1 2 3 1\n 1.0 1.0E3 0.25\npotentiel\n21 1 1.5\n" +
                     no_condition,
                 "FB3S   3"});
    // Pointers 1 5 8 11 14 give one four-node face and three triangles that share the apex, node
    // 5. The final "1 1 1 2" puts the last triangle in the second group.
    m.push_back({32, "FTQ4",
                 "EXEC\nCOOR\n1 0\n5 3\n0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\n0.5 0.5 1.\nELEM\n1 0\n4 2\n1 5 8 11 14\n"
                 "1 2 3 4 1 2 5 2 3 5 3 4 5\nFTQ4 FTT3 FTT3M FTT3\n1 1 1 2\ncavite\n2\n 1.0 1.0E3 0.3\n"
                 "onde\n12 2.0 1.0E3 0.25\n" +
                     no_condition,
                 "FTQ4   3"});
    // Pointers 1 3 4 give a two-node element on nodes 1 and 2 and a one-node element on node 3.
    m.push_back({33, "FS2K",
                 "EXEC\nCOOR\n1 0\n3 2\n0. 0.\n1. 0.\n2. 0.\nELEM\n1 0\n2 2\n1 3 4\n1 2 3\nFS2K FS1F\n1 2\nmatrice\n"
                 " 0 2\n 1. 2. 3.\n 4. 5. 6. 7. 8. 9. 10.\n 1 2 1.\n 1 2\nsource\n31 1 1.2 340.\n 2 2.5 0.\n" +
                     no_condition,
                 "FS2K"});
    // Nodes are numbered row by row from left to right, so the quadrilaterals must list 1 2 4 3 to
    // run round their edge. The loads at x = 1 split 0.1 per unit height between side ends: 0.05
    // at nodes 2 and 6, and 0.05 + 0.05 = 0.1 at node 4.
    const Nodes column{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    m.push_back({41, "CBQ4",
                 model(column, 2, {{{1, 2, 4, 3}, "CBQ4", 1}, {{3, 4, 6, 5}, "CBQ4", 1}},
                       {"1 1 0. 1000. 0.3 10. 0.3 0. 1.E-5 1.E-5 0."},
                       {{1, {1, 3, 5}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2}, 4.0}, {3, {5, 6}, 10.0}},
                       sol({{1, {2, 6}, 0.05}, {1, {4}, 0.1}})),
                 "CBQ4"});
    Nodes bar_of_cubes;
    // Three sections at x = 0, 1, 2 with four nodes each; section i holds nodes 4i + 1 to 4i + 4,
    // running round the (y, z) square.
    for (int i = 0; i <= 2; ++i)
        for (auto [y, z] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}})
            bar_of_cubes.push_back({double(i), double(y), double(z)});
    // Reorders two neighbouring sections into the node order of the cube above. brick(0) is 1 5 6
    // 2 at z = 0, then 4 8 7 3 at z = 1.
    auto brick = [](int i) {
        return std::vector<int>{4 * i + 1, 4 * i + 5, 4 * i + 6, 4 * i + 2, 4 * i + 4, 4 * i + 8, 4 * i + 7, 4 * i + 3};
    };
    m.push_back({42, "CTH8",
                 model(bar_of_cubes, 3, {{brick(0), "CTH8", 1}, {brick(1), "CTH8", 1}},
                       {"1 0. 1000. 0.3 10. 0.3 0. 1.E-5 1.E-5 1.E-5 0. 0. 0."},
                       {{1, {1, 2, 3, 4}, 0.0}, {2, {1, 4, 5, 8, 9, 12}, 0.0}, {3, {1, 2, 5, 6, 9, 10}, 0.0},
                        {4, {1, 2, 3, 4}, 0.0}, {4, {9, 10, 11, 12}, 10.0}},
                       sol({{1, {9, 10, 11, 12}, 25.0}})),
                 "CTH8"});
    // Shared by the OBQ4 and OTH8 records. The trailing space matters, since the next value is
    // joined on directly.
    const std::string porous = "2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 ";
    m.push_back({45, "OBQ4",
                 model(square, 2, {{{1, 2, 3, 4}, "OBQ4", 1}}, {"1 1 " + porous + "0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20."},
                       {{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2, 3, 4}, 0.0}, {4, {1, 2, 3, 4}, 0.0}},
                       sol({{1, {2, 3}, 50.0}})),
                 "OBQ4"});
    m.push_back({46, "OTH8",
                 model(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "OTH8", 1}},
                       {"1 " + porous + "1.E-9 0. 0. 0. 1. 2.E6 2. 2. 2. 0. 0. 0. 200. 1.E-4 20."},
                       {{1, {1, 4, 5, 8}, 0.0}, {2, {1, 2, 5, 6}, 0.0}, {3, {1, 2, 3, 4}, 0.0},
                        {4, {1, 2, 3, 4, 5, 6, 7, 8}, 0.0}, {5, {1, 2, 3, 4, 5, 6, 7, 8}, 0.0}},
                       sol({{1, {2, 3, 6, 7}, 25.0}})),
                 "OTH8"});
    m.push_back({47, "ABQ4",
                 model(square, 2, {{{1, 2, 3, 4}, "ABQ4", 1}},
                       {"1 1 1 2000. 1.E7 .25 1000. .3 1.6666667E-8 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0."},
                       {{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2, 3, 4}, 0.0}, {4, {1, 2, 3, 4}, 0.0}},
                       sol({{1, {2, 3}, 50.0}})),
                 "ABQ4   4"});
    // Corners, then midsides, then the centre. The diagonal 1-3 cuts the square into two
    // triangles, and node 9 is the midside node of both on that diagonal.
    const Nodes square9{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0},
                        {0.5, 0.5, 0}};
    const std::vector<int> every9{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Each triangle lists its corners and then its midside nodes. The pull of 100 on the side x =
    // 1 is shared 1/6, 4/6, 1/6: 100/6 at nodes 2 and 3 and 200/3 at node 6.
    m.push_back({51, "VBT6",
                 model(square9, 2, {{{1, 2, 3, 5, 6, 9}, "VBT6", 1}, {{1, 3, 4, 9, 7, 8}, "VBT6", 1}},
                       {"51 1 0. 1.E7 .25 1000. 1.2E-5 1.E-3 1.8E-5 9.81 0.3 1.E-12 0. 1.E-12 1.E5 0."},
                       {{1, {1, 4, 8}, 0.0}, {2, {1, 2, 5}, 0.0}, {3, every9, 0.0}, {4, every9, 0.0}},
                       sol({{1, {2, 3}, 100.0 / 6}, {1, {6}, 200.0 / 3}})),
                 "VBT6"});
    m.push_back({61, "GBQ4",
                 model(square, 2, {{{1, 2, 3, 4}, "GBQ4", 1}}, {"1 1 2.5 30000. 0.2 1. 2. 0.5 3. 0.1 0.2"},
                       {{1, {1, 4}, 0.0}, {2, {1, 2}, 0.0}, {3, {1, 2, 3, 4}, 1.0}}, sol({{1, {2, 3}, 50.0}})),
                 "GBQ4"});
    m.push_back({62, "GTH8",
                 model(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "GTH8", 1}},
                       {"1 2.5 30000. 0.2 1. 2. 3. 0.4 0.5 0.6 7. 0.1 0.2"},
                       {{1, {1, 4, 5, 8}, 0.0}, {2, {1, 2, 5, 6}, 0.0}, {3, {1, 2, 3, 4}, 0.0},
                        {4, {1, 2, 3, 4, 5, 6, 7, 8}, 1.0}},
                       sol({{1, {2, 3, 6, 7}, 25.0}})),
                 "GTH8"});
    // Pulled by prescribed values instead of forces: ranks 1 and 3 are 0 at x = 0 and 2e-3 at x =
    // 2, hence two items for each of these ranks.
    m.push_back({431, "KBQ4",
                 model(strip, 2, {{{1, 2, 5, 4}, "KBQ4", 1}, {{2, 3, 6, 5}, "KBQ4", 1}},
                       {"1 1 2. 1000. .3\n1 0.01 0.\n1 1.E-4 2.E5\n1 30."},
                       {{1, {1, 4}, 0.0}, {1, {3, 6}, 2e-3}, {2, {1}, 0.0}, {3, {1, 4}, 0.0}, {3, {3, 6}, 2e-3}}, ""),
                 "KBQ4"});
    m.push_back({432, "KTH8",
                 model(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "KTH8", 1}},
                       {"1 0. 1000. .3\n2 0.01 1. 1. 0. 0. 90.\n1 1.E-4 2.E5\n1 30."},
                       {{1, {1, 4, 5, 8}, 0.0}, {2, {1, 2, 5, 6}, 0.0}, {3, {1, 2, 3, 4}, 0.0}}, ""),
                 "KTH8"});
    m.push_back({433, "KLB2",
                 model(line2, 2, {{{1, 2}, "KLB2", 1}}, {"1\n1 0.\n1 30."},
                       {{1, {1, 2}, 0.0}, {2, {1, 2}, 0.0}, {3, {1}, 0.0}}, sol({{3, {2}, 10.0}})),
                 "KLB2"});
    // The square is given in three dimensions, with ranks 1 to 3 held at zero on its four nodes.
    m.push_back({434, "KSQ4",
                 model(square, 3, {{{1, 2, 3, 4}, "KSQ4", 1}}, {"1 0. 90.\n2 30. 100."},
                       {{1, {1, 2, 3, 4}, 0.0}, {2, {1, 2, 3, 4}, 0.0}, {3, {1, 2, 3, 4}, 0.0}}, ""),
                 "KSQ4"});
    return m;
}

struct Run {
    // Must match the keyword that opens the records, because the expected message quotes this
    // name.
    const char *module;
    // Has to end with a newline, since STOP is appended straight after it.
    std::string records; // the module's keyword and records
};

struct Case {
    Run run;
    Model model;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.run.module << " " << c.model.name; }

// Cases come out in the order of models(), not of the list. A number without a model adds no case,
// silently, and a repeated number would produce two tests with one name, which GoogleTest rejects.
std::vector<Case> cases(const Run &run, const std::vector<int> &families) {
    std::vector<Case> c;
    for (const Model &m : models())
        for (int f : families)
            if (m.family == f) c.push_back({run, m});
    return c;
}

// Gives names such as Family31_FB3S. The quoted type cannot be used here, as GoogleTest names
// allow no spaces.
std::string case_name(const ::testing::TestParamInfo<Case> &info) {
    return "Family" + std::to_string(info.param.model.family) + "_" + info.param.model.name;
}

class ModuleRefusesFamily : public ::testing::TestWithParam<Case> {};

TEST_P(ModuleRefusesFamily, AtItsStart) {
    const Case &c = GetParam();
    const Study study = run_voran(c.model.data + c.run.records + "STOP\n");
    // Screen and listing together serve as the failure text; the refusal itself is searched for on
    // the screen alone.
    const std::string said = study.screen + study.read("etude_calc.list");
    // A nonzero status is not enough: it must be exactly 1. EXPECT rather than ASSERT lets the
    // message check and keep_on_failure still run after a mismatch.
    EXPECT_EQ(study.exit_status, 1) << said;
    // For family 46 under LINH this is "OTH8" not expected (LINH), with the quotes around the
    // type.
    const std::string refusal = "\"" + c.model.type + "\" not expected (" + c.run.module + ")";
    EXPECT_NE(study.screen.find(refusal), std::string::npos) << said;
    keep_on_failure(study);
}

// VEVU and LINH share LINE's element passes and post-processing: without
// a refusal the boundary, multiphase porous and finite-volume groups
// aborted, the damage groups gave NaN displacements (VEVU) or a zero pivot
// (LINH), the reinforced-soil groups stopped with a word on the error unit
// only or ended with NaN values.  LINH also asks for a combined matrix that
// the consolidation and thermo-poro-mechanical families do not have.  DUVU aborted on the
// boundary and porous groups and ended normally with no displacement
// under the loads of a finite-volume group.
const std::vector<int> kLinear{31, 32, 33, 47, 51, 61, 62, 431, 432, 433, 434};

// The first list is taken by value, so extending it leaves kLinear unchanged for the other suites.
std::vector<int> with(std::vector<int> families, const std::vector<int> &more) {
    families.insert(families.end(), more.begin(), more.end());
    return families;
}

INSTANTIATE_TEST_SUITE_P(Vevu, ModuleRefusesFamily,
                         ::testing::ValuesIn(cases({"VEVU", "VEVU\n1\n1.E-10\n"}, kLinear)), case_name);
// The eleven families of kLinear and these four make fifteen, one for each entry of models().
INSTANTIATE_TEST_SUITE_P(Linh, ModuleRefusesFamily,
                         ::testing::ValuesIn(cases({"LINH", "LINH\n1\n0.\n"}, with(kLinear, {41, 42, 45, 46}))), case_name);
// This list is written out because it is no extension of kLinear: it has 46, which kLinear lacks,
// and leaves out 61, 62 and 431 to 434.
INSTANTIATE_TEST_SUITE_P(Duvu, ModuleRefusesFamily,
                         ::testing::ValuesIn(cases({"DUVU", "DUVU\n1\n1 20 1.E-6\n1\n1.\n"}, {31, 32, 33, 46, 47, 51})),
                         case_name);

} // namespace
} // namespace voran::whole
