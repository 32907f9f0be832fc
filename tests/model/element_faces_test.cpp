// Element faces and boundary nodes: the face tables, the face occurrences
// through a node, the boundary nodes of small meshes whose answer is known,
// the limit-node record and the list helpers.
#include "model/element_faces.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

using Element = testing::TestElement;

class ElementFaces : public testing::ModelSandbox {
  protected:
    // The model arrays of a mesh of nnt nodes in ndim dimensions.
    void mesh(int32_t ndim, int32_t nnt, const std::vector<Element> &elements, int32_t ngrpe = 1) {
        codl = {ndim, nnt, ndim, ndim * nnt};
        elem.ngrpe = ngrpe;
        testing::set_elements(elements);
    }

    std::vector<int32_t> boundary_nodes() {
        const NodeElements by_node = node_elements(model::knte, model::kpnte);
        FArray<int32_t> ibord(codl.nnt);
        int32_t nbord = 0;
        ndbord(model::knte, model::kpnte, by_node, model::kpgre, model::ktype, codl.nnt, nbord, ibord.view());
        return std::vector<int32_t>(ibord.data(), ibord.data() + nbord);
    }

    std::vector<int32_t> all_but(std::vector<int32_t> inner) const {
        std::vector<int32_t> nodes;
        for (int32_t n = 1; n <= codl.nnt; ++n)
            if (std::find(inner.begin(), inner.end(), n) == inner.end()) nodes.push_back(n);
        return nodes;
    }

    // The limit-node record, sized then filled.
    std::vector<double> limit_record() {
        NodeElements by_node;
        int64_t len = 0;
        ndslim(FView<double>(), model::kpnte, model::knte, model::ktype, model::kpgre, by_node, len, 0);
        FArray<double> vv(len);
        vv.fill(-7.0); // the per-node room is left as it was
        int64_t len2 = 0;
        ndslim(vv.view(), model::kpnte, model::knte, model::ktype, model::kpgre, by_node, len2, 1);
        EXPECT_EQ(len2, len);
        return std::vector<double>(vv.data(), vv.data() + len);
    }
};

// An n x n x n block of H8 (nodes numbered x fastest) or an n x n grid of Q4.
std::vector<Element> h8_block(int32_t n) {
    auto node = [n](int32_t i, int32_t j, int32_t k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    std::vector<Element> cells;
    for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                cells.push_back({"MTH8", {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                                          node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                                          node(i, j + 1, k + 1)}});
    return cells;
}

std::vector<Element> q4_grid(int32_t n, const std::vector<int32_t> &group_of_column = {}) {
    auto node = [n](int32_t i, int32_t j) { return 1 + i + (n + 1) * j; };
    std::vector<Element> cells;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
            cells.push_back({"MBQ4", {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)},
                             group_of_column.empty() ? 1 : group_of_column[static_cast<std::size_t>(i)]});
    return cells;
}

TEST_F(ElementFaces, BoundaryNodesOfSmallMeshes) {
    mesh(3, 8, h8_block(1));
    EXPECT_EQ(boundary_nodes(), all_but({}));
    // 2 x 2 x 2: the centre node (1 + 1 + 3 (1 + 3)) has its 12 faces shared.
    mesh(3, 27, h8_block(2));
    EXPECT_EQ(boundary_nodes(), all_but({14}));
    // 3 x 3 Q4: the four inner nodes.
    mesh(2, 16, q4_grid(3));
    EXPECT_EQ(boundary_nodes(), all_but({6, 7, 10, 11}));
    // The middle column in another group: the inner nodes lie on the
    // interface of the two groups.
    mesh(2, 16, q4_grid(3, {1, 2, 1}), 2);
    EXPECT_EQ(boundary_nodes(), all_but({}));
    // A chain of bars in a solid model (each bar its own face); nodes 5 and
    // 6 carried by springs only, which have no faces.
    mesh(3, 6, {{"BT2", {1, 2}}, {"BT2", {2, 3}}, {"BT2", {3, 4}}, {"SP2", {5, 6}}});
    EXPECT_EQ(boundary_nodes(), (std::vector<int32_t>{1, 2, 3, 4}));
    // The same chain of two-node bars in a plane model.
    mesh(2, 4, {{"BB2", {1, 2}}, {"BB2", {2, 3}}, {"BB2", {3, 4}}});
    EXPECT_EQ(boundary_nodes(), all_but({}));
}

TEST_F(ElementFaces, ACollapsedElementCountsItsFacesOnce) {
    // Triangles written as quadrilaterals collapsed on node 5, the centre of
    // the square 1 2 3 4: node 5 appears twice in each.  Around the whole
    // square node 5 is inside; with two of the triangles it is on the edge.
    const std::vector<Element> fan = {{"MBQ4", {1, 2, 5, 5}}, {"MBQ4", {2, 3, 5, 5}}, {"MBQ4", {3, 4, 5, 5}},
                                      {"MBQ4", {4, 1, 5, 5}}};
    mesh(2, 5, fan);
    EXPECT_EQ(boundary_nodes(), (std::vector<int32_t>{1, 2, 3, 4}));
    mesh(2, 5, {fan[0], fan[1]});
    EXPECT_EQ(boundary_nodes(), (std::vector<int32_t>{1, 2, 3, 5}));
}

TEST_F(ElementFaces, FacesOfDifferentNodeCountsAreDifferentFaces) {
    // Two H8 on a common face x = 1, then an H20 beside an H8 on that face:
    // the face of corner node 2 is shared only by the two H8.
    mesh(3, 12, {{"MTH8", {1, 2, 5, 4, 7, 8, 11, 10}}, {"MTH8", {2, 3, 6, 5, 8, 9, 12, 11}}});
    FaceOccurrences table;
    for (int32_t e : {1, 2}) listfe(model::ktype(e), 2, e, table, model::knte, model::kpnte);
    EXPECT_EQ(table.nbfac, 5); // 3 faces of each element through node 2, one of them common
    int32_t shared = 0;
    for (int32_t j = 1; j <= table.nbfac; ++j)
        if (table.rows(1, j) == 2) {
            ++shared;
            EXPECT_EQ(table.rows(2, j), 4);
            EXPECT_EQ((std::vector<int32_t>{table.rows(3, j), table.rows(4, j), table.rows(5, j), table.rows(6, j)}),
                      (std::vector<int32_t>{2, 5, 8, 11}));
        }
    EXPECT_EQ(shared, 1);

    std::vector<int32_t> h20(20);
    for (int32_t k = 0; k < 20; ++k) h20[static_cast<std::size_t>(k)] = 100 + k;
    // Corners 2, 3, 7, 6 of the H20 are the H8's face nodes 2, 5, 11, 8.
    h20[1] = 2, h20[2] = 5, h20[6] = 11, h20[5] = 8;
    mesh(3, 120, {{"MTH8", {1, 2, 5, 4, 7, 8, 11, 10}}, {"MTH20", h20}});
    table.nbfac = 0;
    for (int32_t e : {1, 2}) listfe(model::ktype(e), 2, e, table, model::knte, model::kpnte);
    EXPECT_EQ(table.nbfac, 6);
    for (int32_t j = 1; j <= table.nbfac; ++j) EXPECT_EQ(table.rows(1, j), 1) << j;
}

TEST_F(ElementFaces, TheLimitNodeRecord) {
    // One H8: LEN = 2 + NELB + 2 NGRPE + 8 (1 + 2 NDLN), NDLN = 3.
    mesh(3, 8, h8_block(1));
    std::vector<double> vv = limit_record();
    ASSERT_EQ(vv.size(), 61u);
    auto integer = [&](std::size_t p) { return limit_record_integer(vv[p - 1]); };
    EXPECT_EQ(integer(1), 61);
    EXPECT_EQ(integer(2), 1);
    EXPECT_EQ(integer(3), 1);  // the element
    EXPECT_EQ(integer(4), 5);  // p(1) = 3 + NELB + NGRPE
    EXPECT_EQ(integer(5), 8);  // ngb(1)
    for (int32_t j = 1; j <= 8; ++j) EXPECT_EQ(integer(5 + static_cast<std::size_t>(j)), j);
    for (std::size_t p = 14; p <= 61; ++p) EXPECT_EQ(vv[p - 1], -7.0) << p;
    // Integers are n + 0.1 in single precision.
    EXPECT_EQ(vv[0], static_cast<double>(61.0f + 0.1f));

    // Two groups (columns 1, 3 and column 2 of a 3 x 3 grid): a node of the
    // interface is in both blocks; NDLN = 2.
    mesh(2, 16, q4_grid(3, {1, 2, 1}), 2);
    vv = limit_record();
    EXPECT_EQ(integer(2), 9);
    const int64_t p1 = integer(12), p2 = integer(13);
    EXPECT_EQ(p1, 2 + 9 + 2 + 1);
    const int64_t ngb1 = integer(static_cast<std::size_t>(p1)), ngb2 = integer(static_cast<std::size_t>(p2));
    EXPECT_EQ(ngb1, 16); // every node touches a group-1 cell
    EXPECT_EQ(p2, p1 + 1 + ngb1 * 5);
    // Group 2 (the middle column) holds nodes 2, 3, 6, 7, 10, 11, 14, 15.
    ASSERT_EQ(ngb2, 8);
    const int32_t middle[] = {2, 3, 6, 7, 10, 11, 14, 15};
    for (int64_t j = 1; j <= ngb2; ++j) EXPECT_EQ(integer(static_cast<std::size_t>(p2 + j)), middle[j - 1]);
    EXPECT_EQ(static_cast<int64_t>(vv.size()), 2 + 9 + 2 * 2 + (ngb1 + ngb2) * 5);

    // No boundary node at all (springs only): LEN = 2 + 2 NGRPE.
    mesh(3, 4, {{"SP2", {1, 2}}, {"SP2", {3, 4}, 2}}, 2);
    vv = limit_record();
    ASSERT_EQ(vv.size(), 6u);
    EXPECT_EQ(integer(2), 0);
    EXPECT_EQ(integer(3), 5);
    EXPECT_EQ(integer(4), 6);
    EXPECT_EQ(integer(5), 0);
    EXPECT_EQ(integer(6), 0);
}

struct FaceRow {
    const char *type;
    int32_t ndim, nfac;
    int32_t face;                // a face to check (1-based)
    std::vector<int32_t> nodes;  // its node positions
};

class FaceTables : public ElementFaces, public ::testing::WithParamInterface<FaceRow> {};

TEST_P(FaceTables, GiveTheFacesOfTheTypeName) {
    const FaceRow &r = GetParam();
    // Node numbers 10 + position, so that the face shows its positions.
    FArray<int32_t> nodes(27);
    for (int32_t k = 1; k <= 27; ++k) nodes(k) = 10 + k;
    codl.ndim = r.ndim;
    int32_t nfac = -1;
    ElementFaceTable faces;
    std::string type = r.type;
    type.resize(8, ' ');
    if (r.ndim == 2)
        faclo2(type, nodes.view(), 27, nfac, faces);
    else
        facloc(type, nodes.view(), 27, nfac, faces);
    EXPECT_EQ(nfac, r.nfac);
    if (r.face == 0) return;
    const std::size_t f = static_cast<std::size_t>(r.face - 1);
    ASSERT_EQ(faces.count[f], static_cast<int32_t>(r.nodes.size()));
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(faces.nodes[f][k], k < r.nodes.size() ? 10 + r.nodes[k] : 0) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Loads, FaceTables,
    ::testing::Values(FaceRow{"MTH8", 3, 6, 4, {4, 8, 7, 3}}, FaceRow{"MTH20", 3, 6, 6, {2, 10, 3, 15, 7, 18, 6, 14}},
                      FaceRow{"MTH27", 3, 6, 2, {5, 26, 8, 25, 7, 24, 6, 23}}, FaceRow{"EJP6", 3, 2, 1, {1, 3, 2}},
                      FaceRow{"EJH8", 3, 2, 2, {5, 6, 7, 8}}, FaceRow{"MTP15", 3, 5, 3, {1, 7, 2, 11, 5, 13, 4, 10}},
                      FaceRow{"MTT10", 3, 4, 4, {2, 6, 3, 10, 4, 9}}, FaceRow{"FDH16", 3, 2, 2, {5, 13, 6, 14, 7, 15, 8, 16}},
                      FaceRow{"FDIH16", 3, 6, 3, {1, 9, 2, 6, 13, 5}}, FaceRow{"FDP12", 3, 2, 1, {1, 9, 3, 8, 2, 7}},
                      FaceRow{"KRT3", 3, 1, 1, {1, 2, 3}}, FaceRow{"COQ8", 3, 1, 1, {1, 5, 2, 6, 3, 7, 4, 8}},
                      FaceRow{"BT3", 3, 1, 1, {1, 3, 2}}, FaceRow{"SPR", 3, 0, 0, {}}, FaceRow{"RG", 3, 0, 0, {}},
                      FaceRow{"MBT6", 2, 3, 3, {3, 6, 1}}, FaceRow{"EJQ4", 2, 2, 2, {3, 4}},
                      FaceRow{"MBQ9", 2, 4, 4, {4, 8, 1}}, FaceRow{"FDQ6", 2, 2, 2, {3, 6, 4}},
                      FaceRow{"PB2", 2, 1, 1, {1, 2}}, FaceRow{"KRB3", 2, 1, 1, {1, 3, 2}}, FaceRow{"RL2", 2, 0, 0, {}}),
    [](const auto &info) { return std::string(info.param.type) + std::to_string(info.param.ndim) + "D"; });

TEST_F(ElementFaces, AnUnknownTypeStopsNamingTheRoutine) {
    for (const auto &[type, ndim, text] : {std::tuple{"RGX", 3, "sous programme FACLOC ITYPE:      RGX"},
                                           std::tuple{"MBIQ4", 2, "sous programme FACLO2 ITYPE:      MBIQ4"}}) {
        codl.ndim = ndim;
        FArray<int32_t> nodes(8);
        int32_t nfac = 0;
        ElementFaceTable faces;
        std::string name = type;
        name.resize(8, ' ');
        EXPECT_EQ(exit_status_of([&] {
                      if (ndim == 2)
                          faclo2(name, nodes.view(), 8, nfac, faces);
                      else
                          facloc(name, nodes.view(), 8, nfac, faces);
                  }),
                  1);
        EXPECT_NE(screen().find(text), std::string::npos) << screen();
        std::string local = "Type not expected :";
        local.resize(34, ' ');
        EXPECT_NE(listing().find(local + type), std::string::npos) << listing();
    }
}

TEST_F(ElementFaces, ABoundOnTheFacesThroughANode) {
    // 201 bars from node 1 in a plane model: 201 distinct faces through it.
    std::vector<Element> bars;
    for (int32_t n = 2; n <= 202; ++n) bars.push_back({"BB2", {1, n}});
    mesh(2, 202, bars);
    FaceOccurrences table;
    EXPECT_EQ(exit_status_of([&] {
                  for (int32_t e = 1; e <= 201; ++e) listfe(model::ktype(e), 1, e, table, model::knte, model::kpnte);
              }),
              1);
    EXPECT_EQ(table.nbfac, 200);
    const std::string shown = screen();
    const std::size_t at = shown.find("NOEUD");
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string line = shown.substr(at, shown.find('\n', at) - at);
    EXPECT_NE(line.find("// NBRE DE FACETTES="), std::string::npos) << line;
    EXPECT_NE(line.find("201"), std::string::npos) << line;
    EXPECT_NE(errors().find("STOP NB FACETTES LISTFE"), std::string::npos) << errors();
}

TEST_F(ElementFaces, GroupsAroundANode) {
    mesh(2, 16, q4_grid(3, {3, 1, 3}), 3);
    const NodeElements by_node = node_elements(model::knte, model::kpnte);
    FArray<int32_t> groups(3);
    groups.fill(9);
    int32_t count = 3; // entries to clear first
    grndbo(model::kpgre, by_node, groups.view(), 6, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(groups(1), 1);
    EXPECT_EQ(groups(2), 3);
    EXPECT_EQ(groups(3), 0);
    grndbo(model::kpgre, by_node, groups.view(), 1, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(groups(1), 3);
    EXPECT_EQ(groups(2), 0);
}

TEST(ElementFaceLists, BisectionAndComparison) {
    FArray<int32_t> two{4, 9};
    for (const auto &[v, at] : {std::pair{4, 1}, {9, 2}, {5, 0}, {3, 0}, {10, 0}}) {
        int32_t position = -1;
        tstnbo(two.view(), 2, v, position);
        EXPECT_EQ(position, at) << v;
    }
    FArray<int32_t> odd{1, 3, 5, 7, 9, 11, 13};
    for (int32_t v = 0; v <= 14; ++v) {
        int32_t position = -1;
        tstnbo(odd.view(), 7, v, position);
        EXPECT_EQ(position, v % 2 == 1 && v <= 13 ? (v + 1) / 2 : 0) << v;
    }
    int32_t position = -1;
    tstnbo(FView<int32_t>(), 0, 3, position);
    EXPECT_EQ(position, 0);

    FArray<int32_t> a{1, 2, 5}, b{1, 2, 5, 8}, c{1, 2, 6};
    int32_t flag = -1;
    trcomp(a.view(), a.view(), 3, 3, flag);
    EXPECT_EQ(flag, 1);
    trcomp(a.view(), b.view(), 3, 4, flag);
    EXPECT_EQ(flag, 0);
    trcomp(a.view(), c.view(), 3, 3, flag);
    EXPECT_EQ(flag, 0);
    trcomp(a.view(), c.view(), 0, 0, flag);
    EXPECT_EQ(flag, 1);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// Whether nodes lie on one side (2D) or face (3D) of an element whose nodes
// are numbered 1 to n in its own order.
struct OnAFace {
    const char *name;
    int32_t ndim;
    const char *type;
    int32_t nslots;
    std::vector<int32_t> nodes;
    bool on;
    // The element's connectivity where it is not 1 .. nslots.
    std::vector<int32_t> connectivity = {};
};

class NodesOnAFace : public testing::ModelSandbox, public ::testing::WithParamInterface<OnAFace> {};

TEST_P(NodesOnAFace, AsTheFaceTablesSay) {
    const OnAFace &c = GetParam();
    codl.ndim = c.ndim;
    std::vector<int32_t> element(static_cast<std::size_t>(c.nslots));
    for (int32_t k = 0; k < c.nslots; ++k) element[static_cast<std::size_t>(k)] = k + 1;
    if (!c.connectivity.empty()) element = c.connectivity;
    std::vector<int32_t> nodes = c.nodes;
    EXPECT_EQ(nodes_on_a_face(c.type, FView<int32_t>(element.data(), c.nslots), c.nslots,
                              FView<int32_t>(nodes.data(), static_cast<int64_t>(nodes.size())),
                              static_cast<int32_t>(nodes.size())),
              c.on);
}

INSTANTIATE_TEST_SUITE_P(
    ElementFaces, NodesOnAFace,
    ::testing::Values(OnAFace{"SideOfAQuadrilateral", 2, "MBQ4    ", 4, {3, 4}, true},
                      OnAFace{"DiagonalOfAQuadrilateral", 2, "MBQ4    ", 4, {1, 3}, false},
                      // An empty slot (0) is no node.
                      OnAFace{"CornersOfAQuadraticSide", 2, "MBQ8    ", 8, {2, 3, 0}, true},
                      OnAFace{"CornerMidSideAndCornerAcross", 2, "MBQ8    ", 8, {1, 6, 3}, false},
                      // A node given twice is a side only where the element
                      // is collapsed onto it.
                      OnAFace{"SideThatRepeatsACorner", 2, "MBQ8    ", 8, {1, 1, 5}, false},
                      OnAFace{"FaceThatRepeatsACorner", 3, "MTH8    ", 8, {5, 6, 7, 7}, false},
                      OnAFace{"CollapsedFaceOfACollapsedBrick", 3, "MTH8    ", 8, {5, 6, 7, 7}, true,
                              {1, 2, 3, 3, 5, 6, 7, 7}},
                      OnAFace{"FaceOfABrick", 3, "MTH8    ", 8, {5, 6, 7, 8}, true},
                      OnAFace{"DiagonalPlaneOfABrick", 3, "MTH8    ", 8, {1, 2, 7, 8}, false},
                      OnAFace{"FaceOfA27NodeBrickWithItsCentre", 3, "MTH27   ", 27, {5, 6, 7, 8, 23, 24, 25, 26, 27},
                              true},
                      OnAFace{"FaceOfA27NodeBrickWithTheBodyCentre", 3, "MTH27   ", 27,
                              {5, 6, 7, 8, 23, 24, 25, 26, 22}, false},
                      OnAFace{"QuadrilateralFaceOfAn18NodePrismWithItsCentre", 3, "MTP18   ", 18,
                              {1, 2, 5, 4, 7, 12, 16, 10, 11}, true},
                      // A type without a face table is one face of its nodes;
                      // a spring has none.
                      OnAFace{"ExchangeEdge", 2, "EB2     ", 2, {1, 2}, true},
                      OnAFace{"Spring", 2, "SP1R    ", 2, {1, 2}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
