/*
 * Checks how element type names become family numbers, degrees of freedom and nature flags, and
 * how the dispatchers act on the family they are given. The tests write the shared records and
 * model arrays directly and then call the routines, so a wrong size or order in the set-up changes
 * what is tested. Most cases that need elements build them with mesh(), which fills types, groups
 * and cleared group words together. Calls that may stop the run go through exit_status_of, where
 * -1 stands for a normal return and 1 for a stop with a message.
 */
#include "fe/family_dispatch.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

class Families : public testing::ModelSandbox {};

TEST_F(Families, EveryPrefixGivesItsFamilyAndDegreesOfFreedom) {
    // The count of some types depends on the dimension: KR gives 4 here and 7 when ndim is 3, so
    // ndim must be set before jddl is called.
    codl.ndim = 2;
    struct Row {
        const char *type;
        int32_t family;
        int32_t dofs;
    };
    // The family alone does not fix the count: FDQ6 and FDQ8 are both family 6 but have 2 and 3
    // degrees of freedom. Names are padded to eight characters, and FB and FT carry their digit in
    // the eighth.
    const Row rows[] = {
        {"MBT6    ", 1, 2},   {"MBI4    ", 1, 2},   {"MB      ", 1, 2},   {"MTH20   ", 2, 3},   {"PB2     ", 3, 3},
        {"PT2     ", 4, 6},   {"COQ4    ", 5, 6},   {"FDQ6    ", 6, 2},   {"FDQ8    ", 6, 3},   {"FDT6    ", 6, 3},
        {"BB2     ", 7, 2},   {"BT2     ", 8, 3},   {"RL      ", 9, 0},   {"SP3D    ", 10, 3},  {"AXQ8    ", 11, 3},
        {"RBQ8    ", 12, 2},  {"DBQ4    ", 21, 1},  {"DTH8    ", 22, 1},  {"EB2     ", 23, 1},  {"ET4     ", 24, 1},
        {"SBQ4    ", 25, 1},  {"FB     2", 31, 2},  {"FS2D    ", 33, 2},  {"CBQ8    ", 41, 3},  {"CTH20   ", 42, 4},
        {"NBQ8    ", 43, 4},  {"OBQ8    ", 45, 4},  {"OTH20   ", 46, 5},  {"PP2     ", 14, 7},  {"GBQ8    ", 61, 3},
        {"GTH20   ", 62, 4},  {"AB      ", 47, 0},  {"VBQ4    ", 51, 4},  {"BRT3    ", 13, 3},  {"CMT6    ", 15, 6},
        {"RM      ", 99, 0},  {"FT     3", 32, 3},  {"KB      ", 431, 3}, {"KT      ", 432, 4}, {"KL      ", 433, 3},
        {"KS      ", 434, 4}, {"KR      ", 435, 4}, {"KP      ", 436, 4}, {"CD2     ", 27, 1},  {"SD2     ", 28, 1},
        {"EJ4     ", 16, 2},  {"KW      ", 437, 4}, {"RG2     ", 18, 0},
    };
    for (const Row &r : rows) {
        // No row expects -7, so an output left unwritten by family fails the checks.
        int32_t f = -7, err = -7;
        family(r.type, f, err);
        EXPECT_EQ(err, 0) << r.type;
        EXPECT_EQ(f, r.family) << r.type;
        EXPECT_EQ(jddl(r.type), r.dofs) << r.type;
    }
}

TEST_F(Families, ThreeDimensionalCountsFollowNdim) {
    codl.ndim = 3;
    EXPECT_EQ(jddl("KR      "), 7);
    EXPECT_EQ(jddl("KW      "), 7);
    EXPECT_EQ(jddl("EJ8     "), 3);
}

TEST_F(Families, UnknownPrefixSetsTheFlagAndKeepsTheFamily) {
    // No row of the table above uses 17, so finding it again shows that the output was left alone.
    // Case matters: MB is family 1, mb is unknown.
    int32_t f = 17, err = 0;
    family("mbq4    ", f, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(f, 17);
}

TEST_F(Families, JddlStopsOnAnUnknownPrefixOrABadDigit) {
    // SPR3 has a known prefix, as SP3D in the table shows, but a letter where the digit is read.
    // The message quotes the first four characters of the type.
    for (const char *type : {"mbq4    ", "SPR3    ", "XXQ4    "}) {
        EXPECT_EQ(exit_status_of([&] { jddl(type); }), 1) << type;
        EXPECT_NE(screen().find("Element type \"" + std::string(type).substr(0, 4) + "\""), std::string::npos)
            << screen();
        EXPECT_NE(screen().find("Function JDDL"), std::string::npos);
    }
}

TEST_F(Families, NatureFlags) {
    struct Row {
        int32_t family, continuum, porous, damage;
    };
    for (const Row r : {Row{1, 1, 0, 0}, Row{3, 0, 0, 0}, Row{41, 1, 1, 0}, Row{48, 1, 1, 0}, Row{62, 1, 0, 1},
                        Row{64, 1, 0, 1}, Row{431, 1, 0, 0}, Row{435, 0, 0, 0}}) {
        int32_t c = -1, p = -1, d = -1;
        natele(r.family, c, p, d);
        EXPECT_EQ(c, r.continuum) << r.family;
        EXPECT_EQ(p, r.porous) << r.family;
        EXPECT_EQ(d, r.damage) << r.family;
    }
}

// A small mesh: element types and groups, two groups of NCG words.
void mesh(std::initializer_list<const char *> types, std::initializer_list<int32_t> groups) {
    // The two lists must have the same length, since nelt comes from the types alone and sizes
    // both arrays.
    elem.nelt = static_cast<int32_t>(types.size());
    elem.ngrpe = 2;
    model::ktype.allocate(elem.nelt);
    model::kpgre.allocate(elem.nelt);
    // The model arrays are indexed from 1, hence the increment before each use.
    int32_t i = 0;
    for (const char *t : types) model::ktype(++i) = t;
    i = 0;
    for (int32_t g : groups) model::kpgre(++i) = g;
    model::kprop.allocate(2 * elem.ncg);
    model::kprop.fill(0);
}

TEST_F(Families, AxisymmetryIsSeenInAnyContinuumGroup) {
    mesh({"PB2     ", "MBQ8    ", "MBT3    "}, {1, 1, 2});
    // Word k of group g sits at (g - 1) * ncg + k. Group 1 keeps 0 in its own second word, so the
    // flag has to come from MBT3, the one element of group 2.
    model::kprop(elem.ncg + 2) = 2; // group 2: INAT 2
    int32_t flag = -1;
    siaxi(model::ktype, model::kpgre, model::kprop, flag);
    EXPECT_EQ(flag, 1);
    four.value = 1; // a family-11 model is not looked at
    siaxi(model::ktype, model::kpgre, model::kprop, flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(Families, CensusOfElementKinds) {
    mesh({"MBQ8    ", "CBQ8    ", "BB2     ", "FDQ8    ", "PB2     ", "KR      ", "EJ4     ", "MTH20   "},
         {1, 1, 1, 1, 2, 2, 2, 2});
    // The single EJ4 takes the count from 5 to 6; a caller that wants a fresh count has to clear
    // njoint first.
    ejoin.njoint = 5; // not reset by the census
    nbrelt(model::ktype);
    EXPECT_EQ(necty.nq8, 3);
    EXPECT_EQ(necty.ncont, 2);
    EXPECT_EQ(necty.nbb, 1);
    EXPECT_EQ(necty.nfd, 1);
    EXPECT_EQ(necty.npb, 2);
    EXPECT_EQ(ejoin.njoint, 6);
}

TEST_F(Families, FamilyWithoutRoutinesStopsWithMessage602) {
    GroupReaderCall c;
    EXPECT_EQ(exit_status_of([&] { lecele(43, c); }), 1);
    EXPECT_NE(screen().find("Element family 43 unknown"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), "  602\n");
}

TEST_F(Families, FamilyNotBuiltYetNamesTheRoutineAndTheType) {
    // The type is passed with its padding, and the message shows it without the trailing blanks.
    EXPECT_EQ(exit_status_of([] { family_routine_not_built("PREL05", "COQ4    "); }), 1);
    EXPECT_NE(screen().find("PREL05 (element COQ4)"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), " 9999\n");
    // Family 43 has no routines at all: message 602 from every dispatcher.
    ElementCall e;
    e.type = "NBQ8    ";
    EXPECT_EQ(exit_status_of([&] { libele(e); }), 1);
    EXPECT_NE(screen().find("Element family 43 unknown"), std::string::npos);
}

TEST_F(Families, FamilySdHasNoRoutinesAndReturns) {
    mesh({"SD2     ", "SD2     "}, {1, 2});
    GroupReaderCall c;
    EXPECT_EQ(exit_status_of([&] { lecele(28, c); }), -1);
    ElementCall e;
    e.type = "SD2     ";
    EXPECT_EQ(exit_status_of([&] { libele(e); }), -1);
    impr.impcon = 1;
    PrinterCall p;
    p.g = 2;
    p.ktype = &model::ktype;
    p.kpgre = &model::kpgre;
    EXPECT_EQ(exit_status_of([&] { impele(p); }), -1);
}

TEST_F(Families, ImpeleLooksAtNothingWhenElementResultsAreNotPrinted) {
    // The return must come before the arrays are looked at and before the group's first element is
    // searched for; with a non-zero impcon, a group without elements stops the run, as the next
    // test shows.
    impr.impcon = 0;
    PrinterCall p; // no arrays at all
    EXPECT_EQ(exit_status_of([&] { impele(p); }), -1);
}

TEST_F(Families, ImpeleForAGroupWithoutElementStops) {
    // mesh() declares two groups, but the one element belongs to group 1. The search for group 2
    // finds nothing and the family stays 0, which no dispatcher entry accepts.
    mesh({"SD2     "}, {1});
    impr.impcon = 2;
    PrinterCall p;
    p.g = 2;
    p.ktype = &model::ktype;
    p.kpgre = &model::kpgre;
    EXPECT_EQ(exit_status_of([&] { impele(p); }), 1);
    EXPECT_NE(screen().find("Element family 0 unknown"), std::string::npos) << screen();
}

// The print of every group finds each group's first element from one index
// of the mesh, whatever the order of the groups over the elements: here the
// last element opens group 1 and the first the last group.
TEST_F(Families, PrintOfEveryGroupFindsTheFirstElementOfEachGroup) {
    const int32_t n = 200;
    elem.nelt = n;
    elem.ngrpe = n;
    model::ktype.allocate(n);
    model::kpgre.allocate(n);
    for (int32_t e = 1; e <= n; ++e) {
        model::ktype(e) = "SD2     ";
        // Element 1 gets group 200 and element 200 gets group 1.
        model::kpgre(e) = n + 1 - e;
    }
    model::kprop.allocate(int64_t(n) * elem.ncg);
    model::kprop.fill(0);
    impr.impcon = 1;
    // One word each is enough here, because family 28 has no print routine to read them.
    FArray<double> vsig(1), vnod(1);
    FArray<int32_t> kcount(1);
    EXPECT_EQ(exit_status_of([&] { print_element_groups(vsig.view(), vnod.view(), kcount.view()); }), -1);
}

} // namespace
} // namespace voran
