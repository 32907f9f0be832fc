// The mesh check of CVCR on meshes generated here, whose lines, order
// numbers and faults are known from the generator: layered MBQ8 and MTH20
// meshes numbered line after line pass, other numberings, types, short lines,
// turned elements and coincident nodes stop, a mesh without visco-elastic
// group is not looked at, and the line index agrees with the element scan.
#include "modules/concrete/pavement/cvcr_mesh_check.hpp"

#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::TestElement;

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// A structured mesh: node coordinates and elements by position.  Node
// (i, j[, k]) of the half-step grid sits at (i hx / 2, j hy / 2[, k hz / 2]).
struct Mesh {
    int32_t ndim = 2;
    std::vector<double> coords;
    std::vector<TestElement> elements; // element number k + 1 = elements[k]
};

// nx x ny MBQ8 of hx x hy; positions row by row from the bottom left, x
// fastest.  Nodes: corners counterclockwise from the lower left, then the
// mid-sides of edges 1-2, 2-3, 3-4, 4-1.
struct Plane {
    int32_t nx, ny;
    double hx, hy;
    int32_t node(int32_t i, int32_t j) const { return j * (2 * nx + 1) + i + 1; }
    Mesh nodes() const {
        Mesh m;
        m.ndim = 2;
        for (int32_t j = 0; j <= 2 * ny; ++j)
            for (int32_t i = 0; i <= 2 * nx; ++i) {
                m.coords.push_back(i * hx / 2);
                m.coords.push_back(j * hy / 2);
            }
        return m;
    }
    std::vector<int32_t> quad(int32_t ex, int32_t ey) const {
        const int32_t i = 2 * ex, j = 2 * ey;
        return {node(i, j),     node(i + 2, j),     node(i + 2, j + 2), node(i, j + 2),
                node(i + 1, j), node(i + 2, j + 1), node(i + 1, j + 2), node(i, j + 1)};
    }
    // The element at each position, numbered by `number_of(ex, ey)` (1-based).
    template <class F> Mesh mesh(F number_of) const {
        Mesh m = nodes();
        m.elements.resize(std::size_t(nx) * ny);
        for (int32_t ey = 0; ey < ny; ++ey)
            for (int32_t ex = 0; ex < nx; ++ex)
                m.elements[std::size_t(number_of(ex, ey) - 1)] = TestElement{"MBQ8", quad(ex, ey), 1};
        return m;
    }
    Mesh by_rows() const {
        return mesh([&](int32_t ex, int32_t ey) { return ey * nx + ex + 1; });
    }
};

// The reference positions of the MTH20 nodes (corners of the face zeta = -1,
// of the face zeta = 1, then the edge nodes), in half steps from the corner.
constexpr int32_t kBrick[20][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2},
                                   {0, 2, 2}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1},
                                   {2, 2, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 2}, {1, 2, 2}, {0, 1, 2}};

// nx x ny x nz unit MTH20.
struct Solid {
    int32_t nx, ny, nz;
    int32_t node(int32_t i, int32_t j, int32_t k) const { return (k * (2 * ny + 1) + j) * (2 * nx + 1) + i + 1; }
    template <class F> Mesh mesh(F number_of) const {
        Mesh m;
        m.ndim = 3;
        for (int32_t k = 0; k <= 2 * nz; ++k)
            for (int32_t j = 0; j <= 2 * ny; ++j)
                for (int32_t i = 0; i <= 2 * nx; ++i) {
                    m.coords.push_back(i / 2.0);
                    m.coords.push_back(j / 2.0);
                    m.coords.push_back(k / 2.0);
                }
        m.elements.resize(std::size_t(nx) * ny * nz);
        for (int32_t ez = 0; ez < nz; ++ez)
            for (int32_t ey = 0; ey < ny; ++ey)
                for (int32_t ex = 0; ex < nx; ++ex) {
                    std::vector<int32_t> nodes;
                    for (const auto &r : kBrick) nodes.push_back(node(2 * ex + r[0], 2 * ey + r[1], 2 * ez + r[2]));
                    m.elements[std::size_t(number_of(ex, ey, ez) - 1)] = TestElement{"MTH20", nodes, 1};
                }
        return m;
    }
};

class MeshCheck : public testing::ModelSandbox {
  protected:
    FArray<double> vcg;
    FArray<int32_t> kwork, ksort;
    FArray<float> vx;
    int32_t result = 0;

    // The mesh as the model's arrays, with groups of the given models.
    void load(const Mesh &m, const std::vector<int32_t> &models = {102}) {
        codl.ndim = m.ndim;
        codl.nnt = static_cast<int32_t>(m.coords.size()) / m.ndim;
        model::vcorg.allocate(static_cast<int64_t>(m.coords.size()));
        for (std::size_t i = 0; i < m.coords.size(); ++i) model::vcorg(int64_t(i) + 1) = m.coords[i];
        testing::set_elements(m.elements);
        testing::clear_group_properties(static_cast<int32_t>(models.size()));
        for (std::size_t g = 0; g < models.size(); ++g) model::kprop(int64_t(g) * elem.ncg + 1) = models[g];
        const int64_t n = elem.nelt;
        vcg = FArray<double>(3 * n);
        vcg.fill(0.0);
        kwork = FArray<int32_t>(4 * n);
        ksort = FArray<int32_t>(4 * (n + 1));
        vx = FArray<float>(n);
    }

    // The exit status of the check (-1 when it returns); the result starts
    // at nlign.
    int check(int32_t nlign) {
        result = nlign;
        return exit_status_of([&] {
            verifm(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, vcg.view(), model::kprop,
                   model::vprop, kwork.view(), ksort.view(), vx.view(), nlign, result);
        });
    }

    int32_t order_of(int32_t e) { return kwork(3 * int64_t{elem.nelt} + e); }
    static std::string title(const std::string &key) { return " " + message_text(key); }
    std::string code() { return status_file().substr(0, 5); }
};

TEST_F(MeshCheck, RowsNumberedLineAfterLinePassSilently) {
    load(Plane{10, 4, 1.0, 1.0}.by_rows());
    EXPECT_EQ(check(10), -1);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(listing(), "");
    // Order numbers: line after line, by x along each.
    for (int32_t e = 1; e <= 40; ++e) EXPECT_EQ(order_of(e), e);
    // Centroids (x, 0, y): element 23 is the third of the third row.
    EXPECT_DOUBLE_EQ(vcg(3 * 22 + 1), 2.5);
    EXPECT_DOUBLE_EQ(vcg(3 * 22 + 2), 0.0);
    EXPECT_DOUBLE_EQ(vcg(3 * 22 + 3), 2.5);
}

TEST_F(MeshCheck, AnotherLineLengthInTheDataIsReportedAndReplaced) {
    load(Plane{10, 4, 1.0, 1.0}.by_rows());
    EXPECT_EQ(check(8), -1);
    EXPECT_EQ(result, 10);
    const std::string stars(83, '*');
    const std::vector<std::string> err = lines_of(errors());
    ASSERT_EQ(err.size(), 7u) << errors();
    EXPECT_EQ(err[0], " " + stars);
    EXPECT_EQ(err[1], "");
    EXPECT_EQ(err[2].rfind("      NLIGN (data) = ", 0), 0u) << err[2];
    EXPECT_EQ(trim(err[2].substr(21)), "8");
    EXPECT_EQ(err[3].rfind("      NLIGN (geom) = ", 0), 0u) << err[3];
    EXPECT_EQ(trim(err[3].substr(21)), "10");
    EXPECT_EQ(err[4].rfind("  --> NLIGN = ", 0), 0u) << err[4];
    EXPECT_EQ(trim(err[4].substr(14)), "10");
    EXPECT_EQ(err[5], " " + stars);
    EXPECT_EQ(err[6], "");
    EXPECT_EQ(screen(), title("CVCRVRMSG6") + "\n");

    const std::vector<std::string> list = lines_of(listing());
    ASSERT_EQ(list.size(), 9u) << listing();
    EXPECT_EQ(trim(list[0]), "");
    EXPECT_EQ(list[1], std::string(10, ' ') + stars);
    EXPECT_EQ(list[2], std::string(10, ' ') + message_text("CVCRVRMSG6"));
    EXPECT_EQ(trim(list[3]), "");
    const std::string label(22, ' ');
    EXPECT_EQ(list[4].rfind(label + "NLIGN (data) = ", 0), 0u) << list[4];
    EXPECT_EQ(trim(list[4].substr(37)), "8");
    EXPECT_EQ(list[5].rfind(label + "NLIGN (geom) = ", 0), 0u) << list[5];
    EXPECT_EQ(trim(list[5].substr(37)), "10");
    EXPECT_EQ(list[6].rfind(std::string(18, ' ') + "--> NLIGN = ", 0), 0u) << list[6];
    EXPECT_EQ(trim(list[6].substr(30)), "10");
    EXPECT_EQ(list[7], std::string(10, ' ') + stars);
    EXPECT_EQ(trim(list[8]), "");
}

TEST_F(MeshCheck, ColumnByColumnNumberingStops) {
    const Plane p{10, 4, 1.0, 1.0};
    // Group 1 elastic, group 2 of model 104: the check runs.
    load(p.mesh([&](int32_t ex, int32_t ey) { return ex * p.ny + ey + 1; }), {1, 104});
    EXPECT_EQ(check(10), 1);
    EXPECT_EQ(code(), "  431");
    const std::string s = screen();
    EXPECT_EQ(count_of(s, title("CVCRVRMSG2")), 1);
    EXPECT_EQ(count_of(listing(), title("CVCRVRMSG2")), 1);
    for (const char *other : {"CVCRVRMSG1", "CVCRVRMSG3", "CVCRVRMSG4"}) EXPECT_EQ(count_of(s, title(other)), 0);
    EXPECT_NE(s.find(message_text("MSGERR431")), std::string::npos);
    EXPECT_LT(s.find(title("CVCRVRMSG2")), s.find(message_text("MSGERR431")));
    EXPECT_NE(s.find(" STOP in VEMACV, IERRVQ = 431"), std::string::npos);
    // Element ex * 4 + ey + 1 takes its row-major place ey * 10 + ex + 1.
    for (int32_t ex = 0; ex < 10; ++ex)
        for (int32_t ey = 0; ey < 4; ++ey) EXPECT_EQ(order_of(ex * 4 + ey + 1), ey * 10 + ex + 1);
}

TEST_F(MeshCheck, ShuffledNumberingGetsRowMajorOrderNumbers) {
    // Rows 1e-3 apart; the element at row-major position p (0-based) is
    // number 97 p mod 320 + 1.
    const Plane p{40, 8, 0.25, 1e-3};
    const auto number = [](int32_t pos) { return (97 * pos) % 320 + 1; };
    load(p.mesh([&](int32_t ex, int32_t ey) { return number(ey * 40 + ex); }));
    EXPECT_EQ(check(40), 1);
    EXPECT_EQ(code(), "  431");
    EXPECT_EQ(count_of(screen(), title("CVCRVRMSG2")), 1);
    EXPECT_EQ(count_of(screen(), title("CVCRVRMSG3")), 0);
    for (int32_t pos = 0; pos < 320; ++pos) EXPECT_EQ(order_of(number(pos)), pos + 1) << pos;
}

// A refusal on the 10 x 4 mesh: the mesh change, the titles printed (in
// order) and the code.
struct Refusal {
    const char *name;
    void (*change)(const Plane &, Mesh &);
    std::vector<std::string> printed;
};
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class MeshRefusal : public MeshCheck, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MeshRefusal, StopsWithMessage431) {
    const Plane p{10, 4, 1.0, 1.0};
    Mesh m = p.by_rows();
    GetParam().change(p, m);
    load(m);
    EXPECT_EQ(check(10), 1);
    EXPECT_EQ(code(), "  431");
    const std::string s = screen(), list = listing();
    std::size_t at = 0;
    for (const char *key : {"CVCRVRMSG1", "CVCRVRMSG2", "CVCRVRMSG3", "CVCRVRMSG4"}) {
        const bool expected = std::find(GetParam().printed.begin(), GetParam().printed.end(), key) !=
                              GetParam().printed.end();
        EXPECT_EQ(count_of(s, title(key)), expected ? 1 : 0) << key;
        EXPECT_EQ(count_of(list, title(key)), expected ? 1 : 0) << key;
        if (expected) {
            EXPECT_GE(s.find(title(key)), at) << key;
            at = s.find(title(key));
        }
    }
    EXPECT_GT(s.find(message_text("MSGERR431")), at);
}

INSTANTIATE_TEST_SUITE_P(
    MeshCheck, MeshRefusal,
    ::testing::Values(
        // Element 15 a triangle: the type count is 14; its centroid stays at
        // the origin, the smallest x, so the first column is that element
        // alone, on a line of its own (z = 0): 1 line of 1, the other 39
        // elements on no line.
        Refusal{"TriangleInPlaceOfOneElement",
                [](const Plane &p, Mesh &m) {
                    const std::vector<int32_t> q = p.quad(4, 1);
                    m.elements[14] = TestElement{"MBT6", {q[0], q[1], q[2], q[4], q[5], p.node(9, 3)}, 1};
                },
                {"CVCRVRMSG2", "CVCRVRMSG3"}},
        // Element 13 with its node 1 at the top-left corner (nodes still
        // counterclockwise): its edge 1-2 runs along -y.
        Refusal{"NodeOneAtTheTopLeft",
                [](const Plane &p, Mesh &m) {
                    const std::vector<int32_t> q = p.quad(2, 1);
                    m.elements[12].nodes = {q[3], q[0], q[1], q[2], q[7], q[4], q[5], q[6]};
                },
                {"CVCRVRMSG4"}},
        // The top line without its last element: lines of 10, 10, 10, 9.
        Refusal{"TopLineOneShort", [](const Plane &, Mesh &m) { m.elements.pop_back(); }, {"CVCRVRMSG1"}}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(MeshCheck, CoincidentNodesOnATestedEdgeStopAtOnce) {
    const Plane p{10, 4, 1.0, 1.0};
    Mesh m = p.by_rows();
    // A node at the place of the last element's node 1, at (9, 3), becomes
    // its node 2: the centroid moves to x = 9.375 and stays last on its line,
    // so the lines and numbers pass and the edge test meets the two nodes.
    m.coords.push_back(9.0);
    m.coords.push_back(3.0);
    m.elements[39].nodes[1] = static_cast<int32_t>(m.coords.size() / 2);
    load(m);
    EXPECT_EQ(check(10), 1);
    EXPECT_EQ(code(), " 9999");
    EXPECT_EQ(screen(), "Longueur nulle dans VNORM\n");
    EXPECT_EQ(listing(), "");
}

TEST_F(MeshCheck, WithoutViscoElasticGroupTheMeshIsNotLookedAt) {
    const Plane p{10, 4, 1.0, 1.0};
    // Numbered by columns and element 1 degenerate: it would stop.
    Mesh m = p.mesh([&](int32_t ex, int32_t ey) { return ex * p.ny + ey + 1; });
    m.elements[0].nodes[1] = m.elements[0].nodes[0];
    load(m, {1, 83, 101, 105});
    EXPECT_EQ(check(10), -1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(screen(), " **** Absence de modele visco-elastique ****\n"
                        " **** ---> on ne teste pas la geometrie ****\n");
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(listing(), "");
    for (int32_t i = 1; i <= 3 * elem.nelt; ++i) EXPECT_EQ(vcg(i), 0.0);
}

TEST_F(MeshCheck, BricksNumberedXThenYThenZPass) {
    const Solid s{5, 2, 3};
    load(s.mesh([&](int32_t ex, int32_t ey, int32_t ez) { return (ez * 2 + ey) * 5 + ex + 1; }));
    EXPECT_EQ(check(5), -1);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(errors(), "");
    for (int32_t e = 1; e <= 30; ++e) EXPECT_EQ(order_of(e), e);
    // Element 17 = (ex 1, ey 1, ez 1): centroid (1.5, 1.5, 1.5).
    for (int32_t k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(vcg(3 * 16 + k), 1.5);
}

TEST_F(MeshCheck, BricksNumberedZFastestStop) {
    const Solid s{5, 2, 3};
    load(s.mesh([&](int32_t ex, int32_t ey, int32_t ez) { return (ex * 2 + ey) * 3 + ez + 1; }));
    EXPECT_EQ(check(5), 1);
    EXPECT_EQ(code(), "  431");
    EXPECT_EQ(count_of(screen(), title("CVCRVRMSG2")), 1);
    EXPECT_EQ(count_of(screen(), title("CVCRVRMSG4")), 0);
    // Lines by z, then y: element (ex, ey, ez) is at (ez * 2 + ey) * 5 + ex + 1.
    for (int32_t ex = 0; ex < 5; ++ex)
        for (int32_t ey = 0; ey < 2; ++ey)
            for (int32_t ez = 0; ez < 3; ++ez)
                EXPECT_EQ(order_of((ex * 2 + ey) * 3 + ez + 1), (ez * 2 + ey) * 5 + ex + 1);
}

TEST_F(MeshCheck, LargeLayeredMeshPasses) {
    // 10^5 elements in 10^4 lines of 10: a check of order NELT per line would
    // make 10^9 comparisons here.
    load(Plane{10, 10000, 1.0, 0.01}.by_rows());
    EXPECT_EQ(check(10), -1);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(order_of(elem.nelt), elem.nelt);
}

// ---------------------------------------------------------------------------
// The routines one by one.

TEST(MeshCheckRoutines, TypeCount) {
    struct Case {
        int32_t ndim;
        std::vector<std::string> types;
        int32_t count, flag;
    };
    const std::vector<Case> cases = {
        {2, {"MBQ8", "MBQ8", "MBQ8"}, 3, 0},
        {2, {"MBQ8", "MBQ8", "MBT6", "MBQ8"}, 2, 1},
        {2, {"MBQ4", "MBQ8"}, 0, 1},
        // Other families pass, and so do solids of the other dimension.
        {2, {"MBQ8", "BAR2", "MTH8", "MBQ8"}, 4, 0},
        {3, {"MTH20", "MBQ4", "MTH20", "MTH8", "MTH20"}, 3, 1},
        {3, {"MTH20", "MTH27"}, 1, 1},
    };
    for (const Case &c : cases) {
        FArray<std::string> types(static_cast<int64_t>(c.types.size()));
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            types(int64_t(i) + 1) = c.types[i];
            types(int64_t(i) + 1).resize(8, ' ');
        }
        int32_t count = -1, flag = -1;
        vertyp(types, static_cast<int32_t>(c.types.size()), c.ndim, count, flag);
        EXPECT_EQ(count, c.count) << c.types[0] << " ... " << c.types.size();
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(MeshCheckRoutines, DotProductAndNorm) {
    FArray<double> a{3.0, 4.0, 12.0}, b{1.0, -2.0, 0.5};
    double s = -1.0;
    prosca(3, a.view(), b.view(), s);
    EXPECT_EQ(s, 3.0 - 8.0 + 6.0);
    prosca(0, a.view(), b.view(), s);
    EXPECT_EQ(s, 0.0);
    vnorm(a.view(), 3);
    EXPECT_DOUBLE_EQ(a(1), 3.0 / 13.0);
    EXPECT_DOUBLE_EQ(a(2), 4.0 / 13.0);
    EXPECT_DOUBLE_EQ(a(3), 12.0 / 13.0);
    // Squared length just above the 4-byte 1e-10: normalised.
    FArray<double> c{std::sqrt(double(1e-10f)) * 1.001, 0.0};
    vnorm(c.view(), 2);
    EXPECT_DOUBLE_EQ(c(1), 1.0);
}

TEST(MeshCheckRoutines, FirstColumnLayersAndSmallestY) {
    // Centroids by hand (x, y, z): elements 2, 3, 5 at the smallest x.
    const std::vector<std::array<double, 3>> c = {
        {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {5e-7, 0.0, 2e-7}, {2.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
    FArray<double> g(15);
    for (std::size_t e = 0; e < c.size(); ++e)
        for (int k = 0; k < 3; ++k) g(int64_t(3 * e + k) + 1) = c[e][std::size_t(k)];
    FArray<int32_t> list(5), layer(5);
    int32_t n = 0;
    elxmin(g.view(), 5, list.view(), n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(list(1), 2);
    EXPECT_EQ(list(2), 3);
    EXPECT_EQ(list(3), 5);
    // First layer z ~ 0: elements 2 and 3, taken out of the list.
    int32_t nl = 0;
    elzmin(g.view(), list.view(), 3, layer.view(), nl);
    ASSERT_EQ(nl, 2);
    EXPECT_EQ(layer(1), 2);
    EXPECT_EQ(layer(2), 3);
    EXPECT_EQ(list(1), 0);
    EXPECT_EQ(list(3), 5);
    int32_t e = 0;
    elymin(g.view(), layer.view(), 2, e);
    EXPECT_EQ(e, 3);
    elymin(g.view(), layer.view(), 2, e);
    EXPECT_EQ(e, 2);
    elymin(g.view(), layer.view(), 2, e);
    EXPECT_EQ(e, 0);
    elzmin(g.view(), list.view(), 3, layer.view(), nl);
    ASSERT_EQ(nl, 1);
    EXPECT_EQ(layer(1), 5);
    // Line of element 3: elements 1, 3, 4 (y = 0, z within 1e-6), by number.
    FArray<int32_t> line(5);
    FArray<float> x(5);
    calign(g.view(), x.view(), 5, 3, line.view(), n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(line(1), 1);
    EXPECT_EQ(line(2), 3);
    EXPECT_EQ(line(3), 4);
    EXPECT_EQ(x(2), 5e-7f);
}

TEST(MeshCheckRoutines, LineIndexAgreesWithTheScan) {
    // 6 x 4 x 3 lines of 5 elements, line coordinates 3e-6 (y) and 2.5e-6
    // (z) apart, each centroid moved by up to 2e-7 in y and z, the elements
    // numbered in a scrambled order, and a few at the origin.
    const int32_t nx = 5, ny = 4, nz = 3, nelt = nx * ny * nz + 3;
    FArray<double> g(3 * int64_t{nelt});
    g.fill(0.0);
    uint32_t state = 12345;
    auto noise = [&] {
        state = state * 1103515245u + 12345u;
        return ((state >> 8) % 2001 - 1000.0) * 2e-10;
    };
    for (int32_t pos = 0; pos < nx * ny * nz; ++pos) {
        const int32_t e = (pos * 7) % (nx * ny * nz) + 4;
        const int32_t ix = pos % nx, iy = (pos / nx) % ny, iz = pos / (nx * ny);
        g(3 * int64_t{e - 1} + 1) = ix + 0.5;
        g(3 * int64_t{e - 1} + 2) = iy * 3e-6 + noise();
        g(3 * int64_t{e - 1} + 3) = 1.0 + iz * 2.5e-6 + noise();
    }
    const CentroidLines index(g.view(), nelt);
    FArray<int32_t> a(nelt), b(nelt);
    FArray<float> xa(nelt), xb(nelt);
    for (int32_t e = 1; e <= nelt; ++e) {
        int32_t na = 0, nb = 0;
        calign(g.view(), xa.view(), nelt, e, a.view(), na);
        index.line(e, xb.view(), b.view(), nb);
        ASSERT_EQ(na, nb) << e;
        EXPECT_EQ(na, e <= 3 ? 3 : nx) << e;
        for (int32_t i = 1; i <= na; ++i) {
            EXPECT_EQ(a(i), b(i)) << e;
            EXPECT_EQ(xa(i), xb(i)) << e;
        }
    }
}

} // namespace
} // namespace voran
