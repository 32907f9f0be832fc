/*
 * Builds small meshes straight in the global model arrays, then checks which element owns a loaded
 * side and how a group's starting increment affects its modulus and activity. elements() has to
 * run before side(), which searches the arrays it fills.
 */
#include "fe/group_queries.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <vector>

namespace voran {
namespace {

class GroupQueries : public testing::ModelSandbox {
  protected:
    // kpnte holds 1-based starts plus one closing entry: elements of 4 and 2 nodes give 1, 5, 7,
    // so element e owns knte(kpnte(e)) to knte(kpnte(e + 1) - 1). nnt becomes the highest node
    // number, not the number of distinct nodes.
    void elements(std::initializer_list<std::pair<const char *, std::vector<int32_t>>> list) {
        elem.nelt = static_cast<int32_t>(list.size());
        model::ktype.allocate(elem.nelt);
        model::kpnte.allocate(elem.nelt + 1);
        model::kpnte(1) = 1;
        std::vector<int32_t> all;
        int32_t e = 0;
        for (const auto &[type, nodes] : list) {
            model::ktype(++e) = type;
            all.insert(all.end(), nodes.begin(), nodes.end());
            model::kpnte(e + 1) = static_cast<int32_t>(all.size()) + 1;
        }
        model::knte.allocate(static_cast<int64_t>(all.size()));
        for (std::size_t k = 0; k < all.size(); ++k) model::knte(static_cast<int64_t>(k) + 1) = all[k];
        codl.nnt = 0;
        for (int32_t n : all) codl.nnt = std::max(codl.nnt, n);
    }
    std::pair<int32_t, int32_t> side(int32_t a, int32_t b, int32_t load_kind = 1) {
        FArray<int32_t> nodes{a, b};
        // The -1 values survive when no owner is found, which is how the tests recognise untouched
        // outputs.
        int32_t element = -1, kind = -1;
        apelt(nodes.view(), model::knte, model::kpnte, model::ktype, element, kind, load_kind,
              node_elements(model::knte, model::kpnte));
        return {element, kind};
    }
};

// The kinds seen here are 0 for a solid, 2 for a plane beam and 3 for a shell. When a solid and a
// beam share the side the beam wins in either order, and a joint never keeps a side that a solid
// also has.
TEST_F(GroupQueries, OwnerOfAPressureSide) {
    elements({{"MBQ4    ", {1, 2, 3, 4}}, {"PB2     ", {2, 3}}, {"EJ4     ", {5, 6, 7, 8}}, {"MBQ4    ", {5, 6, 9, 10}},
              {"COQ4    ", {11, 12, 13, 14}}});
    EXPECT_EQ(side(1, 2), std::make_pair(1, 0));
    EXPECT_EQ(side(2, 3), std::make_pair(2, 2));   // solid first, then the beam: the beam
    EXPECT_EQ(side(5, 6), std::make_pair(4, 0));   // joint first: the solid
    EXPECT_EQ(side(11, 12, 7), std::make_pair(-1, -1)); // kind 7 on a shell: outputs untouched
    EXPECT_EQ(side(2, 3, 7), std::make_pair(2, 2));     // kind 7 on a plane beam: as the other kinds
    EXPECT_EQ(side(11, 12), std::make_pair(5, 3));
    EXPECT_EQ(side(20, 21), std::make_pair(-1, -1));
    elements({{"PB2     ", {2, 3}}, {"MBQ4    ", {1, 2, 3, 4}}});
    EXPECT_EQ(side(2, 3), std::make_pair(1, 2)); // beam first: stays the beam
}

TEST_F(GroupQueries, ModulusAndPhaseActivity) {
    elem.ngrpe = 2;
    model::vprop.allocate(2 * (elem.ncm + elem.nprel));
    model::vprop.fill(0.0);
    // Each group takes ncm + nprel values, so this is the second property of group 2.
    model::vprop(elem.ncm + elem.nprel + 2) = 3e4;
    murta.words(1) = 1;
    murta.words(3) = 5; // group 2 active from increment 5
    int32_t flag = -1;
    bfgs.incr = 3;
    // At increment 3 the group has not started: the modulus reads 0 although the flag is 1.
    // Increment 5 itself already counts as started.
    EXPECT_EQ(eleyng(2, "MBQ8    ", model::vprop, flag), 0.0);
    EXPECT_EQ(flag, 1);
    int32_t now = -1;
    calact(now);
    EXPECT_EQ(now, 0);
    bfgs.incr = 5;
    EXPECT_EQ(eleyng(2, "MBQ8    ", model::vprop, flag), 3e4);
    calact(now);
    EXPECT_EQ(now, 1);
    // The type alone changes here: flag and modulus are both 0 although the group is active.
    EXPECT_EQ(eleyng(2, "DBQ4    ", model::vprop, flag), 0.0);
    EXPECT_EQ(flag, 0);
    // With word 1 at zero the starting increments no longer matter, even at increment 5.
    murta.words(1) = 0;
    calact(now);
    EXPECT_EQ(now, 0);
}

} // namespace
} // namespace voran
