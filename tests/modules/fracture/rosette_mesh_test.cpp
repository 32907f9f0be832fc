// The rosette of the remesher (node positions, quarter points, lips, the
// outer nodes taken from the contour points, element areas), the mid-side
// nodes of quadratic elements, and the merging of two meshes by the nodes
// named as the same, with its stops.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

struct LocalMesh {
    FArray<double> xy = FArray<double>(2 * 200);
    FArray<int32_t> knte = FArray<int32_t>(400), kpnte = FArray<int32_t>(60), kpgre = FArray<int32_t>(60);
    FArray<std::string> ktype = FArray<std::string>(60);
    FArray<double> xycr = FArray<double>(18);
    int32_t nnt = 0, nelt = 0;
    double x(int32_t n) { return xy(2 * n - 1); }
    double y(int32_t n) { return xy(2 * n); }
};

class RosetteMesh : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        cnpf = Cnpf{};
        capf = Capf{};
        nstat = Nstat{};
        fonfis = Fonfis{};
        for (int32_t k = 2; k <= 5; ++k) nstat.word(11 * (k - 1) + 1) = k - 1;
    }
    // Crack 1: tip, direction (degrees), radius, opening.
    void crack(double tx, double ty, double theta, double r, double g) {
        cnpf.xypf(1, 1) = tx;
        cnpf.xypf(1, 2) = ty;
        cnpf.angle(1) = theta;
        cnpf.rayr(1) = r;
        capf.opening(1) = g;
    }
    // The geometry call, its outer points stored in cnpf as the remesher does,
    // then the build.
    void build(LocalMesh &m) {
        fistri(m.xy.view(), m.knte.view(), m.kpnte.view(), m.ktype.view(), m.kpgre.view(), m.xycr.view(), m.nnt,
               m.nelt, 1, 0);
        store_outer(m);
        fistri(m.xy.view(), m.knte.view(), m.kpnte.view(), m.ktype.view(), m.kpgre.view(), m.xycr.view(), m.nnt,
               m.nelt, 1, 1);
    }
    void store_outer(LocalMesh &m) {
        for (int32_t p = 1; p <= 9; ++p) {
            cnpf.real(55 + 1 + 22 * (p - 1)) = m.xycr(2 * p - 1);
            cnpf.real(66 + 1 + 22 * (p - 1)) = m.xycr(2 * p);
        }
    }
};

TEST_F(RosetteMesh, NodesOnTheAxisAndTheQuarterPoint) {
    LocalMesh m;
    const double r = 2.0;
    crack(0.0, 0.0, 0.0, r, 0.2);
    fistri(m.xy.view(), m.knte.view(), m.kpnte.view(), m.ktype.view(), m.kpgre.view(), m.xycr.view(), m.nnt, m.nelt,
           1, 0);
    EXPECT_EQ(m.nnt, 79);
    EXPECT_EQ(m.nelt, 24);
    const std::vector<std::array<double, 3>> axis = {{8, r, 0}, {24, 0.6 * r, 0}, {15, 0.3 * r, 0}, {10, 0, 0},
                                                     {5, -r, 0.1}, {6, -r, -0.1}, {19, -0.3 * r, 0.03},
                                                     {20, -0.6 * r, -0.06}};
    for (const auto &[n, x, y] : axis) {
        EXPECT_NEAR(m.x(static_cast<int32_t>(n)), x, 1e-15) << n;
        EXPECT_NEAR(m.y(static_cast<int32_t>(n)), y, 1e-15) << n;
    }
    const int32_t outer[9] = {5, 4, 9, 3, 8, 2, 7, 1, 6};
    for (int32_t p = 1; p <= 9; ++p) {
        EXPECT_EQ(m.xycr(2 * p - 1), m.x(outer[p - 1]));
        EXPECT_EQ(m.xycr(2 * p), m.y(outer[p - 1]));
    }
    store_outer(m);
    fistri(m.xy.view(), m.knte.view(), m.kpnte.view(), m.ktype.view(), m.kpgre.view(), m.xycr.view(), m.nnt, m.nelt,
           1, 1);
    EXPECT_NEAR(m.x(33), 0.075 * r, 1e-15);
    EXPECT_NEAR(m.y(33), 0.0, 1e-15);
    // The mid-side nodes of the arcs and rays at the middle of their chords.
    EXPECT_NEAR(m.x(50), 0.45 * r, 1e-15); // ray 15-24
    EXPECT_NEAR(m.x(75), 0.5 * (m.x(2) + m.x(8)), 1e-15);
    EXPECT_NEAR(m.y(75), 0.5 * (m.y(2) + m.y(8)), 1e-15);
    EXPECT_EQ(m.kpnte(17), 129);
    EXPECT_EQ(m.kpnte(25), 177);
    EXPECT_EQ(m.ktype(1), "MBQ8    ");
    EXPECT_EQ(m.ktype(24), "RBT6    ");
    EXPECT_EQ(m.kpgre(1), 3);  // right quadrilaterals
    EXPECT_EQ(m.kpgre(16), 4); // left quadrilaterals
    EXPECT_EQ(m.kpgre(17), 1); // right crack-tip triangles
    EXPECT_EQ(m.kpgre(24), 2);
}

TEST_F(RosetteMesh, TurnedAndMovedRosetteAndClosedLips) {
    LocalMesh base, moved;
    crack(0.0, 0.0, 0.0, 1.5, 0.1);
    build(base);
    const double t = 30.0 * 0.017453292519943295, c = std::cos(t), s = std::sin(t);
    crack(3.0, -1.0, 30.0, 1.5, 0.1);
    build(moved);
    for (int32_t n = 1; n <= 79; ++n) {
        EXPECT_NEAR(moved.x(n), base.x(n) * c - base.y(n) * s + 3.0, 1e-13) << n;
        EXPECT_NEAR(moved.y(n), base.x(n) * s + base.y(n) * c - 1.0, 1e-13) << n;
    }
    for (int32_t k = 1; k < 178; ++k) EXPECT_EQ(moved.knte(k), base.knte(k));

    LocalMesh closed;
    crack(1.0, 2.0, 45.0, 1.0, 0.0);
    build(closed);
    for (const auto &[p, q] : std::vector<std::pair<int32_t, int32_t>>{{5, 6}, {11, 19}, {20, 28}}) {
        EXPECT_EQ(closed.x(p), closed.x(q));
        EXPECT_EQ(closed.y(p), closed.y(q));
    }
}

TEST_F(RosetteMesh, OuterNodesAreTheContourPointsAndTheElementsAreSound) {
    LocalMesh m;
    crack(0.5, 0.25, -20.0, 1.0, 0.08);
    fistri(m.xy.view(), m.knte.view(), m.kpnte.view(), m.ktype.view(), m.kpgre.view(), m.xycr.view(), m.nnt, m.nelt,
           1, 0);
    store_outer(m);
    cnpf.rayr(1) = 1.25; // the radius changed since the outer points were made
    fistri(m.xy.view(), m.knte.view(), m.kpnte.view(), m.ktype.view(), m.kpgre.view(), m.xycr.view(), m.nnt, m.nelt,
           1, 1);
    const int32_t outer[9] = {5, 4, 9, 3, 8, 2, 7, 1, 6};
    for (int32_t p = 1; p <= 9; ++p) {
        EXPECT_EQ(m.x(outer[p - 1]), cnpf.real(56 + 22 * (p - 1)));
        EXPECT_EQ(m.y(outer[p - 1]), cnpf.real(67 + 22 * (p - 1)));
    }
    EXPECT_NEAR(std::hypot(m.x(15) - 0.5, m.y(15) - 0.25), 0.3 * 1.25, 1e-14);
    // Every element counter-clockwise.
    for (int32_t e = 1; e <= 24; ++e) {
        const int32_t nc = e <= 16 ? 4 : 3, f = m.kpnte(e);
        double a = 0.0;
        for (int32_t k = 0; k < nc; ++k) {
            const int32_t p = m.knte(f + k), q = m.knte(f + (k + 1) % nc);
            a += m.x(p) * m.y(q) - m.x(q) * m.y(p);
        }
        EXPECT_GT(a, 0.0) << e;
    }
    // The quarter-point test of the crack-tip search finds the tip.
    codl.ndim = 2;
    codl.nnt = 79;
    elem.nelt = 24;
    elem.ngrpe = 4;
    calfon(m.xy.view(), m.knte.view(), m.kpnte.view(), m.ktype.view(), m.kpgre.view());
    EXPECT_EQ(fonfis.nfon, 1);
    EXPECT_EQ(fonfis.nofon(1), 10);
}

TEST_F(RosetteMesh, MidSideNodesOfQuadraticShapesOnly) {
    FArray<double> xy(2 * 9);
    const double pts[9][2] = {{0, 0}, {2, 0}, {0, 2}, {9, 9}, {9, 9}, {9, 9}, {5, 5}, {6, 5}, {5, 6}};
    for (int32_t n = 1; n <= 9; ++n) {
        xy(2 * n - 1) = pts[n - 1][0];
        xy(2 * n) = pts[n - 1][1];
    }
    FArray<int32_t> knte(9), kpnte(3);
    FArray<std::string> ktype(2);
    for (int32_t k = 1; k <= 9; ++k) knte(k) = k;
    kpnte(1) = 1;
    kpnte(2) = 7;
    kpnte(3) = 10;
    ktype(1) = "MBT6    ";
    ktype(2) = "MBT3    ";
    calpmi(xy.view(), knte.view(), kpnte.view(), ktype.view(), 2);
    const double want[6][2] = {{1, 0}, {1, 1}, {0, 1}, {5, 5}, {6, 5}, {5, 6}};
    for (int32_t n = 4; n <= 9; ++n) {
        EXPECT_EQ(xy(2 * n - 1), want[n - 4][0]) << n;
        EXPECT_EQ(xy(2 * n), want[n - 4][1]) << n;
    }
}

// ---------------------------------------------------------------------------

// A mesh of the test builder in the arrays of col2d, with room to grow.
struct Arrays {
    FArray<double> xy = FArray<double>(2 * 400);
    FArray<int32_t> knte = FArray<int32_t>(2000), kpnte = FArray<int32_t>(200), kpgre = FArray<int32_t>(200);
    FArray<std::string> ktype = FArray<std::string>(200);
    int32_t nn = 0, ne = 0;
    explicit Arrays(const testing::FractureMesh &m) {
        const testing::FractureArrays a(m);
        nn = m.nnt();
        ne = static_cast<int32_t>(m.elements.size());
        for (int32_t k = 1; k <= 2 * nn; ++k) xy(k) = a.vcorg(k);
        for (int32_t e = 1; e <= ne + 1; ++e) kpnte(e) = a.kpnte(e);
        for (int32_t k = 1; k < kpnte(ne + 1); ++k) knte(k) = a.knte(k);
        for (int32_t e = 1; e <= ne; ++e) {
            kpgre(e) = a.kpgre(e);
            ktype(e) = a.ktype(e);
        }
    }
};

class MeshMerge : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        capf = Capf{};
        fonfis = Fonfis{};
        limtab.nnm = 400;
        limtab.nelm = 200;
    }
    // Merges B into A, the nodes of B named as nodes of A by `named`
    // (node of B, node of A), the others its own.
    void merge(Arrays &b, Arrays &a, const std::vector<std::pair<int32_t, int32_t>> &named = {}) {
        map.allocate(b.nn);
        map.fill(0);
        for (const auto &[k, n] : named) map(k) = n;
        col2d(b.xy.view(), b.kpnte.view(), b.knte.view(), b.ktype.view(), b.kpgre.view(), a.xy.view(), a.kpnte.view(),
              a.knte.view(), a.ktype.view(), a.kpgre.view(), map.view(), b.nn, b.ne, a.nn, a.ne, ngroups, 2, code);
    }
    FArray<int32_t> map;
    int32_t ngroups = 0, code = -1;
};

// The ring of a rosette built on copies of its nine outer nodes, merged
// with the nine named as the rosette's outer nodes and the mid-side nodes
// of the ring's inner edges as those of the rosette's outer arcs: those
// seventeen are joined, every other node of the ring appended, also a node
// lying exactly on the rosette's left outer lip node (as the other lip of a
// slit does) and one a hair's breadth from it.
TEST_F(MeshMerge, TheNamedNodesAreJoinedAndEveryOtherAppendedWhereverItLies) {
    const double r = 1.0, g = 0.01;
    testing::FractureMesh ma, mb;
    const testing::Rosette ro = testing::add_rosette(ma, 0.0, 0.0, 0.0, r, g, {1, 2, 3, 4});
    const int32_t rank[9] = {6, 1, 7, 2, 8, 3, 9, 4, 5};
    auto id = [&](int32_t k) { return ro.ids[static_cast<std::size_t>(k)]; };
    for (int32_t k = 0; k < 9; ++k) mb.node(ma.x(id(rank[k])), ma.y(id(rank[k])));
    for (int32_t k = 1; k <= 9; ++k) mb.node(2 * mb.x(k), 2 * mb.y(k));
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t i0 = k + 1, i1 = k + 2, o0 = k + 10, o1 = k + 11;
        mb.t6("MBT6", i0, o0, o1, 5);
        mb.t6("MBT6", i0, o1, i1, 5);
    }
    const int32_t twin = mb.node(ma.x(id(5)), ma.y(id(5)));
    const int32_t near = mb.node(ma.x(id(5)), ma.y(id(5)) - 1e-12);
    mb.add("MBT3", {twin, 10, 1}, 6);
    mb.add("MBT3", {near, 10, 1}, 6);
    std::vector<std::pair<int32_t, int32_t>> named;
    for (int32_t k = 0; k < 9; ++k) named.emplace_back(k + 1, id(rank[k]));
    // The outer arcs from node 6 to node 5: mid-side nodes 72 to 79.
    for (int32_t k = 0; k < 8; ++k) named.emplace_back(mb.mid(k + 1, k + 2), id(72 + k));
    Arrays a(ma), b(mb);
    const int32_t nnb = b.nn;
    merge(b, a, named);
    EXPECT_EQ(code, 0);
    int32_t joined = 0;
    for (int32_t k = 1; k <= nnb; ++k) {
        if (map(k) > 79) continue;
        ++joined;
        EXPECT_EQ(b.xy(2 * k - 1), a.xy(2 * map(k) - 1));
        EXPECT_NEAR(b.xy(2 * k), a.xy(2 * map(k)), 1e-15);
    }
    EXPECT_EQ(joined, 17);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(map(k), id(rank[k - 1]));
    EXPECT_GT(map(twin), 79);
    EXPECT_GT(map(near), 79);
    EXPECT_NE(map(twin), map(near));
    EXPECT_EQ(a.nn, 79 + nnb - 17);
    EXPECT_EQ(a.xy(2 * map(twin) - 1), a.xy(2 * id(5) - 1));
    EXPECT_EQ(a.xy(2 * map(twin)), a.xy(2 * id(5)));
    EXPECT_EQ(a.ne, 24 + 18);
    EXPECT_EQ(ngroups, 6);
    // The elements of B follow, re-pointed to the merged nodes.
    for (int32_t j = 1; j <= b.ne; ++j) {
        EXPECT_EQ(a.kpnte(24 + j + 1) - a.kpnte(24 + j), b.kpnte(j + 1) - b.kpnte(j));
        EXPECT_EQ(a.ktype(24 + j), b.ktype(j));
        EXPECT_EQ(a.kpgre(24 + j), b.kpgre(j));
        for (int32_t p = b.kpnte(j); p < b.kpnte(j + 1); ++p)
            EXPECT_EQ(a.knte(a.kpnte(24 + j) + p - b.kpnte(j)), map(b.knte(p)));
    }
}

TEST_F(MeshMerge, ANodeNamedOutsideAAndTheCapacitiesStop) {
    testing::FractureMesh ma, mb;
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {0, 1e-5}, {0, 10}})
        ma.node(x, y);
    ma.add("MBT3", {1, 2, 4}, 1);
    ma.add("MBT3", {3, 2, 4}, 1);
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{0, 0}, {7, 7}, {7, 7}, {10, 0}})
        mb.node(x, y);
    mb.add("MBT3", {1, 2, 4}, 2);
    mb.add("MBT3", {1, 3, 4}, 2);
    {
        Arrays a(ma), b(mb);
        merge(b, a, {{1, 1}, {4, 2}});
        EXPECT_EQ(map(1), 1);
        EXPECT_EQ(map(2), 5);
        EXPECT_EQ(map(3), 6);
        EXPECT_EQ(map(4), 2);
        EXPECT_EQ(a.nn, 6);
        EXPECT_EQ(ngroups, 2);
        EXPECT_EQ(a.knte(7), 1);
        EXPECT_EQ(a.knte(11), 6);
    }
    {
        Arrays a(ma), b(mb);
        EXPECT_EQ(exit_status_of([&] { merge(b, a, {{2, 5}}); }), 1);
        EXPECT_NE(errors().find(" NOEUD 2 NOMME 5 HORS DE 1..4 S.P. INICOM"), std::string::npos) << errors();
    }
    for (const auto &[nnm, nelm, text] : std::vector<std::tuple<int32_t, int32_t, std::string>>{
             {5, 200, " DEPASSEMENT NNT > NNM S.P. COL2D"}, {400, 3, " DEPASSEMENT NELT > NELM S.P. COL2D "}}) {
        Arrays a2(ma), b2(mb);
        limtab.nnm = nnm;
        limtab.nelm = nelm;
        EXPECT_EQ(exit_status_of([&] { merge(b2, a2); }), 1) << text;
        EXPECT_NE(errors().find(text), std::string::npos) << errors();
    }
}

} // namespace
} // namespace voran
