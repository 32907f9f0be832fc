// The node map tabcor against transfer files of a strip of two DBQ4
// elements: the same model (identity, no warning), MBQ8 solids with DBQ4
// elements on their vertices (the vertices map, the warning counts the
// mid-side nodes, corint gives them the mean of their vertices), another
// numbering of the same geometry, matches at distance EPS, two elements of
// one centroid; and corint's stops on mixed and nine-node solids.
#include "modules/concrete/early_age/mesh_correspondence.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/unit_table.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace voran {
namespace {

using XY = std::array<double, 2>;

// The strip: nodes 1 to 6 at x = 0, 1, 2 (y = 0, then y = 1).
const std::vector<XY> kStrip = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
const std::vector<std::vector<int32_t>> kStripCells = {{1, 2, 5, 4}, {2, 3, 6, 5}};

// A transfer file of the given nodes and elements, without steps.
std::string transfer_file(const std::vector<XY> &xy, const std::vector<std::vector<int32_t>> &cells, double eps,
                          double dx = 0.0) {
    std::string bytes;
    auto record = [&](const BigEndianWriter &w) {
        BigEndianWriter len;
        len.put_i4(static_cast<int32_t>(w.bytes().size()));
        bytes.append(len.bytes().begin(), len.bytes().end());
        bytes.append(w.bytes().begin(), w.bytes().end());
        bytes.append(len.bytes().begin(), len.bytes().end());
    };
    BigEndianWriter w;
    for (int32_t v : {static_cast<int32_t>(xy.size()), 0, 1, 1, 0}) w.put_i4(v);
    record(w);
    w.clear();
    w.put_r8(eps);
    record(w);
    w.clear();
    w.put_i4(static_cast<int32_t>(cells.size()));
    record(w);
    for (const auto &c : cells) {
        w.clear();
        w.put_i4(static_cast<int32_t>(c.size()));
        record(w);
        for (int32_t n : c) {
            w.clear();
            w.put_i4(n);
            w.put_r8(xy[std::size_t(n - 1)][0] + dx);
            w.put_r8(xy[std::size_t(n - 1)][1]);
            record(w);
        }
    }
    return bytes;
}

class MeshCorrespondence : public testing::ModuleRun {
  protected:
    FArray<int32_t> kpoin, ktrav;

    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }

    void model(const std::vector<XY> &xy, const std::vector<testing::TestElement> &elements) {
        codl.ndim = 2;
        codl.nnt = static_cast<int32_t>(xy.size());
        model::vcorg.allocate(2 * int64_t{codl.nnt});
        for (int32_t n = 1; n <= codl.nnt; ++n)
            for (int32_t d = 1; d <= 2; ++d) model::vcorg(2 * (n - 1) + d) = xy[std::size_t(n - 1)][std::size_t(d - 1)];
        testing::set_elements(elements);
        kpoin.allocate(codl.nnt);
        kpoin.fill(-7);
        ktrav.allocate(std::max(elem.nelt, codl.nnt));
    }

    void map_from(const std::string &file) {
        write_file("t.prtx", file);
        int32_t unit = 0;
        ficop("t.prtx", "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
        tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), kpoin.view(),
               ktrav.view(), unit);
        ficclo(unit);
    }

    std::vector<int32_t> map() const {
        std::vector<int32_t> m;
        for (int32_t n = 1; n <= codl.nnt; ++n) m.push_back(kpoin(n));
        return m;
    }
    std::string warning_line(int32_t count) const {
        std::string line = "   ****  TABCOR :  " + std::to_string(count);
        line.resize(25, ' ');
        return line + "noeud(s) n'appartiennent pas a des elements de volume ****";
    }
};

TEST_F(MeshCorrespondence, TheSameModelMapsEveryNodeToItself) {
    model(kStrip, {{"DBQ4", kStripCells[0], 1}, {"DBQ4", kStripCells[1], 1}});
    map_from(transfer_file(kStrip, kStripCells, 1e-8 * 2.0));
    EXPECT_EQ(map(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(screen().find("TABCOR"), std::string::npos) << screen();
    EXPECT_EQ(ktrav(1), 1);
    EXPECT_EQ(ktrav(2), 1);
}

// Two MBQ8 solids over the strip (mid-side nodes 7 to 13) and the DBQ4
// elements on their vertices.
TEST_F(MeshCorrespondence, QuadraticSolidsTakeTheVerticesAndCorintCompletesTheMidSides) {
    std::vector<XY> xy = kStrip;
    for (const XY &p : std::vector<XY>{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {1.5, 0}, {2, 0.5}, {1.5, 1}})
        xy.push_back(p);
    model(xy, {{"MBQ8", {1, 2, 5, 4, 7, 8, 9, 10}, 1},
               {"MBQ8", {2, 3, 6, 5, 11, 12, 13, 8}, 1},
               {"DBQ4", kStripCells[0], 2},
               {"DBQ4", kStripCells[1], 2}});
    map_from(transfer_file(kStrip, kStripCells, 1e-8 * 2.0));
    EXPECT_EQ(map(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NE(screen().find(warning_line(7) + "\n"), std::string::npos) << screen();

    // A field linear in x and y on the vertices, garbage on the mid-sides:
    // the mean of two vertices is the field at the mid-side.
    FArray<double> val(codl.nnt);
    FArray<int32_t> work(codl.nnt);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const XY p = xy[std::size_t(n - 1)];
        val(n) = n <= 6 ? 1.0 + 3.0 * p[0] + 5.0 * p[1] : -1e9;
    }
    corint(val.view(), model::ktype, model::knte.view(), model::kpnte.view(), work.view());
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const XY p = xy[std::size_t(n - 1)];
        EXPECT_DOUBLE_EQ(val(n), 1.0 + 3.0 * p[0] + 5.0 * p[1]) << "node " << n;
    }
}

TEST_F(MeshCorrespondence, AnotherNumberingFollowsTheCoordinates) {
    // Model node m stands where file node order[m] stands; elements listed
    // the other way round.
    const std::vector<int32_t> order = {6, 3, 5, 1, 4, 2};
    std::vector<XY> xy;
    std::map<int32_t, int32_t> model_of;
    for (std::size_t m = 0; m < order.size(); ++m) {
        xy.push_back(kStrip[std::size_t(order[m] - 1)]);
        model_of[order[m]] = static_cast<int32_t>(m) + 1;
    }
    auto renumber = [&](const std::vector<int32_t> &c) {
        std::vector<int32_t> r;
        for (std::size_t k = 0; k < c.size(); ++k) r.push_back(model_of[c[(k + 1) % c.size()]]);
        return r;
    };
    model(xy, {{"DBQ4", renumber(kStripCells[1]), 1}, {"DBQ4", renumber(kStripCells[0]), 1}});
    map_from(transfer_file(kStrip, kStripCells, 1e-8 * 2.0));
    EXPECT_EQ(map(), order);
    EXPECT_EQ(screen().find("TABCOR"), std::string::npos) << screen();
}

// The file's nodes moved by dx along x, with EPS = 0.25: exactly EPS is a
// match, a little more is none.
TEST_F(MeshCorrespondence, AMatchAtDistanceEpsIsAccepted) {
    struct Case {
        double dx;
        std::vector<int32_t> expected;
    };
    for (const Case &c : {Case{0.25, {1, 2, 3, 4, 5, 6}}, Case{0.25 + 1.0 / 1024, {0, 0, 0, 0, 0, 0}}}) {
        model(kStrip, {{"DBQ4", kStripCells[0], 1}, {"DBQ4", kStripCells[1], 1}});
        map_from(transfer_file(kStrip, kStripCells, 0.25, c.dx));
        EXPECT_EQ(map(), c.expected) << c.dx;
    }
    EXPECT_NE(screen().find(warning_line(6)), std::string::npos) << screen();
}

// A square and a diamond of one centroid (1, 1); the file holds the
// diamond.  Only the first model element of that centroid is tried.
TEST_F(MeshCorrespondence, OfTwoElementsWithOneCentroidOnlyTheFirstIsMatched) {
    const std::vector<XY> xy = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    const std::vector<int32_t> square = {1, 2, 3, 4}, diamond = {5, 6, 7, 8};
    const std::string file = transfer_file(xy, {diamond}, 1e-8 * 2.0);

    model(xy, {{"DBQ4", square, 1}, {"DBQ4", diamond, 1}});
    map_from(file);
    EXPECT_EQ(map(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ktrav(2), 0);

    model(xy, {{"DBQ4", diamond, 1}, {"DBQ4", square, 1}});
    map_from(file);
    EXPECT_EQ(map(), (std::vector<int32_t>{0, 0, 0, 0, 5, 6, 7, 8}));
    EXPECT_EQ(ktrav(1), 1);
    EXPECT_EQ(ktrav(2), 0);
}

// A geometry cut in its second element: message 312, naming the file.
TEST_F(MeshCorrespondence, ATruncatedGeometryStopsWithMessage312) {
    model(kStrip, {{"DBQ4", kStripCells[0], 1}, {"DBQ4", kStripCells[1], 1}});
    const std::string file = transfer_file(kStrip, kStripCells, 1e-8 * 2.0);
    EXPECT_EQ(testing::exit_status_of([&] { map_from(file.substr(0, file.size() - 30)); }), 1);
    EXPECT_NE(screen().find("TABCOR: file t.prtx inconsistent, head"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in TABCOR, IERRVQ = 312"), std::string::npos) << screen();
}

TEST_F(MeshCorrespondence, CorintLeavesALinearModelUnchanged) {
    model(kStrip, {{"MBQ4", kStripCells[0], 1}, {"DBQ4", kStripCells[1], 2}});
    FArray<double> val(6);
    FArray<int32_t> work(6);
    for (int32_t n = 1; n <= 6; ++n) val(n) = 10.0 * n;
    corint(val.view(), model::ktype, model::knte.view(), model::kpnte.view(), work.view());
    for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(val(n), 10.0 * n);
    EXPECT_EQ(elequa(model::ktype, elem.nelt), 0);
}

struct StopCase {
    const char *name;
    std::vector<testing::TestElement> elements;
    const char *routine;
    int32_t code;
};

class CorintStops : public MeshCorrespondence, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CorintStops, StopNamingTheRoutine) {
    const StopCase &c = GetParam();
    std::vector<XY> xy;
    for (int32_t n = 1; n <= 9; ++n) xy.push_back({double(n % 3), double(n / 3)});
    model(xy, c.elements);
    FArray<double> val(9);
    FArray<int32_t> work(9);
    EXPECT_EQ(testing::exit_status_of([&] {
                  corint(val.view(), model::ktype, model::knte.view(), model::kpnte.view(), work.view());
              }),
              1);
    EXPECT_NE(screen().find(std::string("STOP in ") + c.routine + ", IERRVQ = " + std::to_string(c.code)),
              std::string::npos)
        << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Models, CorintStops,
    ::testing::Values(StopCase{"MixedLinearAndQuadratic",
                               {{"MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, 1}, {"MBQ4", {1, 2, 3, 4}, 1}},
                               "PREINT",
                               600},
                      StopCase{"NineNodeQuadrilateral", {{"MBQ9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1}}, "NVOIS", 107}),
    [](const ::testing::TestParamInfo<StopCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran
