/*
 * Checks the element tables that numl23, numv2d and numv3d write, by comparing the whole listing
 * with text built by block() and pad(). The elements() helper first fills the global connectivity
 * arrays that the tests pass to these routines. Exact comparison means that column widths, blanks
 * and line ends all count.
 */
#include "model/connectivity_listing.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

class ConnectivityListing : public testing::ModelSandbox {
  protected:
    // Elements given by their node lists, all in group 1 unless said.
    void elements(const std::vector<std::vector<int32_t>> &list, const std::vector<int32_t> &groups = {}) {
        // Pointers are 1-based and one longer than the element count: lists of 2 and 3 nodes give
        // kpnte = 1, 3, 6, so the nodes of element e run from kpnte(e) to kpnte(e + 1) - 1. When
        // groups is given it needs one entry per element.
        elem.nelt = static_cast<int32_t>(list.size());
        model::kpnte.allocate(elem.nelt + 1);
        model::kpgre.allocate(elem.nelt);
        model::kpnte(1) = 1;
        std::vector<int32_t> all;
        for (std::size_t e = 0; e < list.size(); ++e) {
            all.insert(all.end(), list[e].begin(), list[e].end());
            model::kpnte(static_cast<int64_t>(e) + 2) = static_cast<int32_t>(all.size()) + 1;
            model::kpgre(static_cast<int64_t>(e) + 1) = groups.empty() ? 1 : groups[e];
        }
        model::knte.allocate(static_cast<int64_t>(all.size()));
        for (std::size_t k = 0; k < all.size(); ++k) model::knte(static_cast<int64_t>(k) + 1) = all[k];
    }
    // The head takes 14 columns and each node 7. A positive width pads the entry so that the next
    // one is aligned; 0 leaves it unpadded, as for the last entry of a line.
    static std::string block(int32_t e, std::vector<int32_t> nodes, int width) {
        std::string s = "    " + pad(e, 6) + "    ";
        for (int32_t n : nodes) s += pad(n, 7);
        if (width > 0) s.resize(static_cast<std::size_t>(width), ' ');
        return s;
    }
    // The number must fit in w digits, since the unsigned difference would wrap.
    static std::string pad(int32_t v, int w) {
        std::string t = std::to_string(v);
        return std::string(static_cast<std::size_t>(w) - t.size(), ' ') + t;
    }
};

TEST_F(ConnectivityListing, LineElementsThreeToALineAligned) {
    elements({{1, 2}, {2, 3, 9}, {3, 4}, {4, 5}, {5, 6}, {7, 8}}, {1, 1, 1, 2, 1, 1});
    numl23(1, model::knte, model::kpnte, model::kpgre);
    // Element 4 belongs to group 2 and leaves no gap: 5 follows 3 but keeps its own number.
    const std::string expected = block(1, {1, 2}, 48) + block(2, {2, 3, 9}, 48) + block(3, {3, 4}, 0) + "\n" +
                                 block(5, {5, 6}, 48) + block(6, {7, 8}, 0) + "\n";
    EXPECT_EQ(listing(), expected);
}

TEST_F(ConnectivityListing, PlaneElementsTwoToALine) {
    elements({{1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 5, 6, 7}});
    FArray<int32_t> list{1, 2, 3};
    numv2d(3, list, model::knte, model::kpnte);
    const std::string expected =
        block(1, {1, 2, 3}, 80) + " " + block(2, {1, 2, 3, 4, 5, 6, 7, 8}, 0) + "\n" + block(3, {4, 5, 6, 7}, 0) + "\n";
    EXPECT_EQ(listing(), expected);
}

TEST_F(ConnectivityListing, SolidElementsRunOverASecondLineAfter21Nodes) {
    std::vector<int32_t> n27(27), n20(20);
    for (int32_t i = 0; i < 27; ++i) n27[i] = i + 1;
    for (int32_t i = 0; i < 20; ++i) n20[i] = i + 1;
    elements({n27, n20, {1, 2, 3, 4}}, {1, 1, 2});
    numv3d(model::knte, model::kpnte, model::kpgre, elem.nelt, 1);
    // Nodes 22 to 27 go to the second line, indented by the 14 columns of the head; the 20-node
    // element fits on one line.
    const std::vector<int32_t> first(n27.begin(), n27.begin() + 21), rest(n27.begin() + 21, n27.end());
    std::string second = std::string(14, ' ');
    for (int32_t n : rest) second += pad(n, 7);
    EXPECT_EQ(listing(), block(1, first, 0) + "\n" + second + "\n" + block(2, n20, 0) + "\n");
}

// Not even a line end is expected for a group without elements.
TEST_F(ConnectivityListing, EmptyGroupWritesNothing) {
    elements({{1, 2}}, {1});
    numl23(2, model::knte, model::kpnte, model::kpgre);
    numv3d(model::knte, model::kpnte, model::kpgre, elem.nelt, 2);
    EXPECT_EQ(listing(), "");
}

} // namespace
} // namespace voran
