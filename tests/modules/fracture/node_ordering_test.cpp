// Node ordering and the renumbering of the remeshed model: measures of
// hand-numbered strips and grids, King's numbering and the whole ordering
// on badly numbered meshes, meshes in several pieces, the passes on hand
// cases, King's numbering and the mid-side insertion against plain scans
// kept here, and the renumbering of T6, Q4 and mixed meshes with its
// listing and its stops.
#include "modules/fracture/node_ordering.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::FractureArrays;
using testing::FractureMesh;

class NodeOrdering : public testing::Sandbox {};

// A grid of nx x ny squares, Q4 elements (or two T3 each), nodes numbered
// column by column across the ny side.
FractureMesh grid(int32_t nx, int32_t ny, bool triangles = false) {
    FractureMesh m;
    for (int32_t i = 0; i <= nx; ++i)
        for (int32_t j = 0; j <= ny; ++j) m.node(i, j);
    const auto at = [&](int32_t i, int32_t j) { return i * (ny + 1) + j + 1; };
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
            const int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (triangles) {
                m.add("MBT3", {a, b, c}, 1);
                m.add("MBT3", {a, c, d}, 1);
            } else {
                m.add("MBQ4", {a, b, c, d}, 1);
            }
        }
    return m;
}

// A grid of T6 triangles: the vertices first (1..NS), the mid-side nodes
// after them.
FractureMesh t6_grid(int32_t nx, int32_t ny) {
    FractureMesh m;
    for (int32_t i = 0; i <= nx; ++i)
        for (int32_t j = 0; j <= ny; ++j) m.node(i, j);
    const auto at = [&](int32_t i, int32_t j) { return i * (ny + 1) + j + 1; };
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
            const int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            m.t6("MBT6", a, b, c, 1);
            m.t6("MBT6", a, c, d, 1);
        }
    return m;
}

// A random permutation of 1..n (a fixed seed).
std::vector<int32_t> shuffled(int32_t n, uint32_t seed) {
    std::vector<int32_t> p(static_cast<std::size_t>(n));
    std::iota(p.begin(), p.end(), 1);
    std::mt19937 gen(seed);
    for (std::size_t i = p.size(); i > 1; --i) std::swap(p[i - 1], p[gen() % i]);
    return p;
}

// The mesh with node n renamed perm[n - 1] (its coordinates follow it).
FractureMesh renamed(const FractureMesh &m, const std::vector<int32_t> &perm) {
    FractureMesh r;
    r.xy.assign(m.xy.size(), 0.0);
    for (int32_t n = 1; n <= m.nnt(); ++n) {
        const std::size_t to = static_cast<std::size_t>(perm[static_cast<std::size_t>(n - 1)] - 1);
        r.xy[2 * to] = m.x(n);
        r.xy[2 * to + 1] = m.y(n);
    }
    for (const auto &e : m.elements) {
        std::vector<int32_t> nodes;
        for (const int32_t n : e.nodes) nodes.push_back(n == 0 ? 0 : perm[static_cast<std::size_t>(n - 1)]);
        r.elements.push_back({e.type, nodes, e.group});
    }
    return r;
}

// The ordering engine on a mesh: its arrays and work vectors.
struct Engine {
    FractureArrays a;
    int32_t nnt, nelt;
    FArray<int32_t> kni, kpni, wa, wb, ord, num;
    explicit Engine(const FractureMesh &m)
        : a(m), nnt(m.nnt()), nelt(static_cast<int32_t>(m.elements.size())), kni(std::max(a.knte.size(), int64_t{1})),
          kpni(nnt + 2), wa(nnt), wb(nnt), ord(nnt), num(nnt) {}
    int32_t order(int32_t iopt) {
        return optinu(nnt, nelt, a.knte.view(), a.kpnte.view(), kni.view(), kpni.view(), wa.view(), wb.view(),
                      ord.view(), num.view(), iopt);
    }
    void measure(int32_t &maxb, int64_t &surf) {
        bande(nnt, nelt, a.knte.view(), a.kpnte.view(), num.view(), wa.view(), wb.view(), maxb, surf);
    }
    void identity() {
        for (int32_t n = 1; n <= nnt; ++n) num(n) = n;
    }
    std::vector<int32_t> numbers() const {
        std::vector<int32_t> v;
        for (int32_t n = 1; n <= nnt; ++n) v.push_back(num(n));
        return v;
    }
};

bool is_permutation(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != static_cast<int32_t>(i + 1)) return false;
    return true;
}

TEST_F(NodeOrdering, MeasuresOfHandNumberedMeshes) {
    // One Q4 numbered 1..4: backward widths 1..4, forward 4..1.
    FractureMesh q;
    for (int32_t n = 0; n < 4; ++n) q.node(n, 0);
    q.add("MBQ4", {1, 2, 3, 4}, 1);
    Engine one(q);
    one.identity();
    int32_t maxb = 0;
    int64_t surf = 0;
    one.measure(maxb, surf);
    EXPECT_EQ(maxb, 4);
    EXPECT_EQ(surf, 10);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(one.wa(n), n);
        EXPECT_EQ(one.wb(n), 5 - n);
    }
    // A strip of n Q4 numbered column by column: MAXB 4, SURF 7n + 3; grids
    // numbered column by column across the short side.
    struct Case {
        int32_t nx, ny, maxb, surf;
    };
    for (const Case c : {Case{5, 1, 4, 38}, Case{20, 1, 4, 143}, Case{10, 4, 7, 349}, Case{30, 6, 9, 1873}}) {
        Engine e(grid(c.nx, c.ny));
        e.identity();
        e.measure(maxb, surf);
        EXPECT_EQ(maxb, c.maxb) << c.nx;
        EXPECT_EQ(surf, c.surf) << c.nx;
    }
    // An empty slot is passed over; no element: nothing.
    q.elements[0].nodes = {1, 0, 3, 4};
    Engine slot(q);
    slot.identity();
    slot.measure(maxb, surf);
    EXPECT_EQ(slot.wa(2), 0);
    EXPECT_EQ(slot.wa(4), 4);
    EXPECT_EQ(surf, 1 + 0 + 3 + 4);
    q.elements.clear();
    Engine none(q);
    none.identity();
    none.measure(maxb, surf);
    EXPECT_EQ(maxb, 0);
    EXPECT_EQ(surf, 0);
    // Bars from node 1 to every other node: WA(n) = n, a profile of
    // N (N + 1) / 2 beyond 2^31.
    const int32_t big = 70000;
    FArray<int32_t> knte(2 * (big - 1)), kpnte(big), num(big), wa(big), wb(big);
    kpnte(1) = 1;
    for (int32_t e = 1; e < big; ++e) {
        knte(2 * e - 1) = 1;
        knte(2 * e) = e + 1;
        kpnte(e + 1) = 2 * e + 1;
    }
    for (int32_t n = 1; n <= big; ++n) num(n) = n;
    bande(big, big - 1, knte.view(), kpnte.view(), num.view(), wa.view(), wb.view(), maxb, surf);
    EXPECT_EQ(maxb, big);
    EXPECT_EQ(surf, int64_t{big} * (big + 1) / 2);
}

TEST_F(NodeOrdering, BadlyNumberedStripsGetTheColumnProfile) {
    for (const int32_t n : {5, 20}) {
        const FractureMesh strip = renamed(grid(n, 1), shuffled(2 * n + 2, 7u + static_cast<uint32_t>(n)));
        for (const int32_t iopt : {2, 1}) {
            Engine e(strip);
            e.order(iopt);
            ASSERT_TRUE(is_permutation(e.numbers()));
            int32_t maxb = 0;
            int64_t surf = 0;
            e.measure(maxb, surf);
            EXPECT_EQ(maxb, 4) << n << " " << iopt;
            EXPECT_EQ(surf, 7 * n + 3) << n << " " << iopt;
        }
    }
}

TEST_F(NodeOrdering, BadlyNumberedGridsComeCloseToTheColumnProfile) {
    struct Case {
        int32_t nx, ny, surf;
    };
    for (const Case c : {Case{10, 4, 349}, Case{30, 6, 1873}}) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
            Engine e(renamed(grid(c.nx, c.ny), shuffled((c.nx + 1) * (c.ny + 1), seed)));
            e.order(1);
            ASSERT_TRUE(is_permutation(e.numbers()));
            int32_t maxb = 0;
            int64_t surf = 0;
            e.measure(maxb, surf);
            EXPECT_LE(surf, c.surf * 5 / 4) << c.nx << " seed " << seed;
        }
    }
}

TEST_F(NodeOrdering, PiecesAndNodesOfNoElementAreAllNumbered) {
    // Two strips of 3 and 2 Q4 (nodes 1..8 and 9..14, numbered at random),
    // and node 15 in no element; node 1 of no element in a second case.
    FractureMesh two = grid(3, 1);
    const FractureMesh second = grid(2, 1);
    for (int32_t n = 1; n <= second.nnt(); ++n) two.node(second.x(n) + 10.0, second.y(n));
    for (auto e : second.elements) {
        for (int32_t &n : e.nodes) n += 8;
        two.elements.push_back(e);
    }
    two.node(50.0, 50.0);
    std::vector<int32_t> perm = shuffled(14, 5u);
    perm.push_back(15);
    for (const int32_t iopt : {2, 1}) {
        Engine e(renamed(two, perm));
        e.order(iopt);
        EXPECT_TRUE(is_permutation(e.numbers()));
        EXPECT_EQ(e.num(15), 15);
        int32_t maxb = 0;
        int64_t surf = 0;
        e.measure(maxb, surf);
        EXPECT_EQ(maxb, 4);
        EXPECT_EQ(surf, (7 * 3 + 3) + (7 * 2 + 3));
    }
    // Node 1 of no element never starts: the strip is numbered from its
    // corner and node 1 comes last.
    FractureMesh lone;
    lone.node(-5.0, 0.0);
    const FractureMesh strip = grid(4, 1);
    for (int32_t n = 1; n <= strip.nnt(); ++n) lone.node(strip.x(n), strip.y(n));
    for (auto e : strip.elements) {
        for (int32_t &n : e.nodes) n += 1;
        lone.elements.push_back(e);
    }
    Engine e(lone);
    e.order(2);
    EXPECT_TRUE(is_permutation(e.numbers()));
    EXPECT_EQ(e.num(1), lone.nnt());
    EXPECT_EQ(e.num(2), 1);
}

TEST_F(NodeOrdering, EqualSmallestElementCountsStartAtTheLowerNode) {
    // A strip of two Q4: the four corners have one element each; in the
    // numbering 4 6 | 1 2 | 3 5 (columns) the lowest corner is 3.
    FractureMesh m;
    for (int32_t n = 0; n < 6; ++n) m.node(n, 0);
    m.add("MBQ4", {4, 1, 2, 6}, 1);
    m.add("MBQ4", {1, 3, 5, 2}, 1);
    Engine e(m);
    e.order(2);
    EXPECT_EQ(e.num(3), 1);
    // Its partner across the strip brings no new node: it follows.
    EXPECT_EQ(e.num(5), 2);
}

TEST_F(NodeOrdering, ThePassLimitIsTruncatedInSinglePrecision) {
    struct Case {
        int32_t maxb, lim;
    };
    for (const Case c :
         {Case{0, 0}, Case{1, 0}, Case{3, 0}, Case{4, 1}, Case{7, 2}, Case{10, 3}, Case{20, 6}, Case{37, 11}})
        EXPECT_EQ(pass_limit(c.maxb), c.lim) << c.maxb;
}

TEST_F(NodeOrdering, PassesMoveTheFarReachingNodeOnHandCases) {
    // Bars 1-4 and 2-3 numbered 1..4: WA 1 1 2 4, WB 4 2 1 1, MAXB 4, LIM 1.
    // Forward: node 1 moves past node 2 and stops before node 3, whose
    // move would leave it wider behind than ahead.  Backward: node 4 moves
    // before node 3.
    FractureMesh m;
    for (int32_t n = 0; n < 4; ++n) m.node(n, 0);
    m.add("MBB2", {1, 4}, 1);
    m.add("MBB2", {2, 3}, 1);
    struct Case {
        bool forward;
        std::vector<int32_t> num;
    };
    for (const Case &c : {Case{true, {2, 1, 3, 4}}, Case{false, {1, 2, 4, 3}}}) {
        Engine e(m);
        e.identity();
        int32_t maxb = 0;
        int64_t surf = 0;
        e.measure(maxb, surf);
        ASSERT_EQ(maxb, 4);
        if (c.forward)
            omeli(4, maxb, e.num.view(), e.wa.view(), e.wb.view(), e.ord.view());
        else
            ameli(4, maxb, e.num.view(), e.wa.view(), e.wb.view(), e.ord.view());
        EXPECT_EQ(e.numbers(), c.num) << c.forward;
        e.measure(maxb, surf);
        EXPECT_EQ(maxb, 3);
    }
    // Widths within LIM: nothing moves (a numbering of widths 2 at most
    // with MAXB given as 7, LIM 2).
    Engine e(grid(5, 1));
    e.identity();
    int32_t maxb = 0;
    int64_t surf = 0;
    e.measure(maxb, surf);
    for (int32_t n = 1; n <= e.nnt; ++n) e.wb(n) = std::min(e.wb(n), 2), e.wa(n) = std::min(e.wa(n), 2);
    omeli(e.nnt, 7, e.num.view(), e.wa.view(), e.wb.view(), e.ord.view());
    ameli(e.nnt, 7, e.num.view(), e.wa.view(), e.wb.view(), e.ord.view());
    e.measure(maxb, surf);
    EXPECT_EQ(surf, 38);
}

TEST_F(NodeOrdering, TheLoopEndsAfterFiveStalledCycles) {
    // The strip numbered by King is not changed by the passes: the first
    // cycle differs from the zero values before it, five more stall.
    Engine e(renamed(grid(6, 1), shuffled(14, 3u)));
    EXPECT_EQ(e.order(1), 6);
    EXPECT_EQ(e.order(2), 0);
}

// King's numbering by the plain scans: every node examined at every step,
// the front aged by a pass over all nodes, neighbour lists searched
// linearly.
std::vector<int32_t> plain_king(const FractureArrays &a, int32_t nnt, int32_t nelt) {
    std::vector<std::vector<int32_t>> elements_of(static_cast<std::size_t>(nnt) + 1);
    for (int32_t e = 1; e <= nelt; ++e)
        for (int64_t k = a.kpnte(e); k < a.kpnte(e + 1); ++k)
            if (a.knte(k) > 0) elements_of[a.knte(k)].push_back(e);
    const auto neighbours = [&](int32_t node) {
        std::vector<int32_t> list;
        for (const int32_t e : elements_of[node])
            for (int64_t k = a.kpnte(e); k < a.kpnte(e + 1); ++k) {
                const int32_t b = a.knte(k);
                if (b == 0) break;
                if (b != node && std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
            }
        return list;
    };
    int32_t start = 1, fewest = static_cast<int32_t>(elements_of[1].size());
    for (int32_t i = 2; i <= nnt; ++i) {
        const int32_t c = static_cast<int32_t>(elements_of[i].size());
        if (c > 0 && c < fewest) fewest = c, start = i;
    }
    const int32_t unnum = nnt + 1;
    std::vector<int32_t> num(static_cast<std::size_t>(nnt) + 1, unnum);
    num[start] = 1;
    int32_t e = 1, fc = 0, c = start;
    for (;;) {
        for (const int32_t b : neighbours(c))
            if (num[b] == unnum) num[b] = unnum + 1, ++fc;
        if (fc == 0) break;
        int32_t best = 0, best_count = 0;
        for (int32_t i = 1; i <= nnt; ++i) {
            if (num[i] <= unnum) continue;
            int32_t count = 0;
            for (const int32_t b : neighbours(i)) count += num[b] == unnum;
            if (best == 0 || count < best_count || (count == best_count && num[i] > num[best]))
                best = i, best_count = count;
        }
        num[best] = ++e;
        c = best;
        if (--fc >= 1)
            for (int32_t i = 1; i <= nnt; ++i)
                if (num[i] > unnum) ++num[i];
    }
    return std::vector<int32_t>(num.begin() + 1, num.end());
}

TEST_F(NodeOrdering, KingsNumberingEqualsThePlainScans) {
    struct Case {
        int32_t nx, ny;
        bool triangles;
    };
    uint32_t seed = 11;
    for (const Case c : {Case{40, 45, false}, Case{30, 30, true}, Case{3, 60, false}, Case{12, 9, true}}) {
        const FractureMesh m = renamed(grid(c.nx, c.ny, c.triangles), shuffled((c.nx + 1) * (c.ny + 1), seed++));
        Engine e(m);
        e.order(2);
        EXPECT_EQ(e.numbers(), plain_king(e.a, e.nnt, e.nelt)) << c.nx << " x " << c.ny;
    }
}

// The mid-side insertion by the plain scans: every vertex above o moves
// for each element that places nodes.
std::vector<int32_t> plain_renpmi(const FractureArrays &a, int32_t nnt, int32_t nelt, int32_t ns,
                                  std::vector<int32_t> num, const std::vector<int32_t> &rank) {
    std::vector<int32_t> at_rank(static_cast<std::size_t>(nelt) + 1);
    for (int32_t e = 1; e <= nelt; ++e) at_rank[rank[e]] = e;
    std::vector<std::vector<int32_t>> elements_of(static_cast<std::size_t>(nnt) + 1);
    for (int32_t e = 1; e <= nelt; ++e)
        for (int64_t k = a.kpnte(e); k < a.kpnte(e + 1); ++k) elements_of[a.knte(k)].push_back(e);
    int32_t o_previous = 0, j = 0;
    for (int32_t t = 1; t <= nelt; ++t) {
        const int32_t e = at_rank[t];
        const int32_t k0 = a.kpnte(e);
        int32_t o = 100000;
        for (int32_t i = 0; i < 3; ++i) o = std::min(o, num[a.knte(k0 + i)]);
        if (t == 1 || o != o_previous) j = 0;
        o_previous = o;
        int32_t c = 0;
        for (int32_t i = 3; i < 6; ++i) {
            const int32_t x = a.knte(k0 + i);
            bool later = false;
            for (const int32_t f : elements_of[x]) later = later || rank[f] > t;
            if (num[x] < 1 || later) continue;
            num[x] = -(o + j + 1);
            ++j, ++c;
        }
        if (j >= 1)
            for (int32_t v = 1; v <= ns; ++v)
                if (num[v] > o) num[v] += c;
    }
    for (int32_t n = ns + 1; n <= nnt; ++n) num[n] = std::abs(num[n]);
    return num;
}

TEST_F(NodeOrdering, MidSideInsertionEqualsThePlainScans) {
    for (const auto &[nx, ny] : {std::pair{20, 20}, std::pair{5, 30}, std::pair{3, 2}}) {
        const FractureMesh m = t6_grid(nx, ny);
        FractureArrays a(m);
        const int32_t nnt = m.nnt(), nelt = static_cast<int32_t>(m.elements.size()), ns = (nx + 1) * (ny + 1);
        FArray<int32_t> num(nnt), rank(nelt), w1(nelt), w2(nelt + 1), w3(nelt), kni(a.knte.size()), kpni(nnt + 2),
            work(nelt);
        FArray<float> key(nelt);
        const std::vector<int32_t> perm = shuffled(ns, static_cast<uint32_t>(nx * ny));
        std::vector<int32_t> start(static_cast<std::size_t>(nnt) + 1, 0), ranks(static_cast<std::size_t>(nelt) + 1);
        for (int32_t n = 1; n <= nnt; ++n) num(n) = n <= ns ? perm[static_cast<std::size_t>(n - 1)] : n;
        ordnum(a.knte.view(), a.kpnte.view(), rank.view(), num.view(), w1.view(), w2.view(), w3.view(), key.view(),
               nelt);
        for (int32_t n = 1; n <= nnt; ++n) start[n] = num(n);
        for (int32_t e = 1; e <= nelt; ++e) ranks[e] = rank(e);
        int32_t ierr = 5;
        renpmi(a.knte.view(), a.kpnte.view(), nelt, num.view(), nnt, ns, rank.view(), kni.view(), kpni.view(),
               work.view(), a.ktype.view(), ierr);
        EXPECT_EQ(ierr, 0);
        const std::vector<int32_t> expected = plain_renpmi(a, nnt, nelt, ns, start, ranks);
        std::vector<int32_t> got{0};
        for (int32_t n = 1; n <= nnt; ++n) got.push_back(num(n));
        EXPECT_EQ(got, expected) << nx << " x " << ny;
        EXPECT_TRUE(is_permutation(std::vector<int32_t>(got.begin() + 1, got.end())));
    }
}

TEST_F(NodeOrdering, MidSideInsertionErrors) {
    // Vertices 1..4, mid-side nodes 5..7 of the T6; the T3 ranked last
    // holds node 5 at a vertex place: it is never placed.  A shape outside
    // the table: -1.
    FractureMesh m;
    for (int32_t n = 0; n < 7; ++n) m.node(n, n % 2);
    m.add("MBT6", {1, 2, 3, 5, 6, 7}, 1);
    m.add("MBT3", {5, 4, 3}, 1);
    FractureArrays a(m);
    FArray<int32_t> num(7), rank(2), kni(9), kpni(9), work(2);
    for (int32_t n = 1; n <= 7; ++n) num(n) = n;
    rank(1) = 1, rank(2) = 2;
    int32_t ierr = 0;
    renpmi(a.knte.view(), a.kpnte.view(), 2, num.view(), 7, 4, rank.view(), kni.view(), kpni.view(), work.view(),
           a.ktype.view(), ierr);
    EXPECT_EQ(ierr, 1);
    // Vertex 4 at a mid-side place of the T6 ranked last keeps its vertex
    // number: 1, then ab bc (5, 6) after it, vertices 2 3 4 up by two.
    FractureMesh mixed;
    for (int32_t n = 0; n < 6; ++n) mixed.node(n, n % 2);
    mixed.add("MBT6", {1, 2, 3, 4, 5, 6}, 1);
    mixed.add("MBT3", {4, 3, 2}, 1);
    FractureArrays b(mixed);
    for (int32_t n = 1; n <= 6; ++n) num(n) = n;
    rank(1) = 2, rank(2) = 1;
    renpmi(b.knte.view(), b.kpnte.view(), 2, num.view(), 6, 4, rank.view(), kni.view(), kpni.view(), work.view(),
           b.ktype.view(), ierr);
    EXPECT_EQ(ierr, 0);
    std::vector<int32_t> got;
    for (int32_t n = 1; n <= 6; ++n) got.push_back(num(n));
    EXPECT_EQ(got, (std::vector<int32_t>{1, 4, 5, 6, 2, 3}));
    a.ktype(2) = "MBP18   ";
    renpmi(a.knte.view(), a.kpnte.view(), 2, num.view(), 7, 4, rank.view(), kni.view(), kpni.view(), work.view(),
           a.ktype.view(), ierr);
    EXPECT_EQ(ierr, -1);
}

TEST_F(NodeOrdering, MidSideTypesAndTheOneStagePath) {
    struct Case {
        std::vector<std::string> types;
        int32_t imil;
    };
    for (const Case &c :
         {Case{{}, 0}, Case{{"MBT3", "MBQ4"}, 0}, Case{{"MBT3", "MBT6"}, 1}, Case{{"MBQ8"}, 1},
          Case{{"MBT6", "RLB2"}, 0}, Case{{"SPQ4", "MBQ8"}, 0}, Case{{"MBT6", "RG"}, 0}, Case{{"MBT6", "RGQ4"}, 1},
          Case{{"MBP18"}, 1}, Case{{"MBT10"}, 1}, Case{{"BA3"}, 1}, Case{{"MBQ9", "FDQT"}, 1}}) {
        FArray<std::string> ktype(std::max<int64_t>(1, static_cast<int64_t>(c.types.size())));
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            ktype(static_cast<int64_t>(i) + 1) = c.types[i];
            ktype(static_cast<int64_t>(i) + 1).resize(8, ' ');
        }
        EXPECT_EQ(inimil(ktype.view(), static_cast<int32_t>(c.types.size())), c.imil) << c.types.size();
    }
}

// The renumbering of a whole mesh with its work vectors, as the module
// calls it.
struct Renumbering {
    FractureArrays a;
    FractureMesh before;
    int32_t nnt, nelt, maxb = 0;
    int64_t surf = 0;
    FArray<int32_t> kni, kpni, w1, w2, w3, w4, w5, knts, kpnts;
    FArray<float> key;
    FArray<double> vtmp;
    explicit Renumbering(const FractureMesh &m)
        : a(m), before(m), nnt(m.nnt()), nelt(static_cast<int32_t>(m.elements.size())), kni(a.knte.size()),
          kpni(nnt + 2), w1(nnt), w2(std::max(nnt, nelt + 1)), w3(std::max(nnt, nelt + 1)), w4(std::max(nnt, nelt + 1)),
          w5(std::max(nnt, nelt + 1)), knts(a.knte.size()), kpnts(nelt + 1), key(std::max(nelt, 1)), vtmp(2 * nnt) {}
    void run() {
        for (int32_t k = 1; k <= 2 * nnt; ++k) vtmp(k) = a.vcorg(k);
        exrenu(a.knte.view(), a.kpnte.view(), nnt, nelt, kni.view(), kpni.view(), w1.view(), w2.view(), w3.view(), maxb,
               surf, w4.view(), w5.view(), key.view(), a.vcorg.view(), vtmp.view(), a.ktype.view(), knts.view(),
               kpnts.view());
    }
    // Every element keeps its nodes: the same places in both coordinate
    // blocks, a permutation of the node numbers.
    void expect_consistent() const {
        std::vector<int32_t> seen(static_cast<std::size_t>(nnt) + 1, 0);
        for (int32_t e = 1; e <= nelt; ++e) {
            const auto &old = before.elements[static_cast<std::size_t>(e - 1)].nodes;
            for (int32_t i = 0; i < static_cast<int32_t>(old.size()); ++i) {
                const int32_t n = a.knte(a.kpnte(e) + i);
                ASSERT_GE(n, 1);
                ASSERT_LE(n, nnt);
                EXPECT_EQ(a.vcorg(2 * n - 1), before.x(old[static_cast<std::size_t>(i)]));
                EXPECT_EQ(a.vcorg(2 * n), before.y(old[static_cast<std::size_t>(i)]));
                EXPECT_EQ(vtmp(2 * n - 1), a.vcorg(2 * n - 1));
                EXPECT_EQ(vtmp(2 * n), a.vcorg(2 * n));
            }
        }
        std::vector<int32_t> num;
        for (int32_t n = 1; n <= nnt; ++n) num.push_back(w1(n));
        EXPECT_TRUE(is_permutation(num));
    }
};

TEST_F(NodeOrdering, T6MidSideNodesFollowTheLowestVertexOfTheirLastElement) {
    // Square a b c d (nodes 1..4) cut along a-c into two T6; mid-side
    // nodes ab 5, bc 6, ca 7, cd 8, da 9.  Vertices: King from b (one
    // element, the lowest such): b 1, a 2, c 3, d 4, which the passes keep.
    // Element 1 (smallest number 1) places ab and bc after b; element 2
    // (after a, now 4) places ca, cd, da after it: a 4, c 8, d 9.
    FractureMesh m;
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) m.node(x, y);
    m.t6("MBT6", 1, 2, 3, 1);
    m.t6("MBT6", 1, 3, 4, 1);
    esexe.mexe = 2;
    esexe.listing_unit = 6;
    Renumbering r(m);
    r.run();
    EXPECT_EQ(r.w1(1), 4);
    std::vector<int32_t> got;
    for (int32_t n = 1; n <= 9; ++n) got.push_back(r.w1(n));
    EXPECT_EQ(got, (std::vector<int32_t>{4, 1, 8, 9, 2, 3, 5, 6, 7}));
    std::vector<int32_t> knte;
    for (int64_t k = 1; k <= 12; ++k) knte.push_back(r.a.knte(k));
    EXPECT_EQ(knte, (std::vector<int32_t>{4, 1, 8, 2, 3, 5, 4, 8, 9, 5, 6, 7}));
    r.expect_consistent();
    EXPECT_EQ(r.maxb, 8);
    EXPECT_EQ(r.surf, 36);
    const std::string expected = "\n\n\n\n          CARACTERISTIQUES DU MAILLAGE\n"
                                 "          ----------------------------\n\n"
                                 "\n                    Numerotation initiale\n\n"
                                 "               Largeur de bande maximum .....:        9\n"
                                 "               Largeur de bande moyenne .....:        5\n"
                                 "               Surface de la matrice ........:       45\n"
                                 "               Nombre de noeuds .............:        9\n"
                                 "               Nombre d'elements ............:        2\n\n\n"
                                 "\n                    Numerotation finale\n\n"
                                 "               Largeur de bande maximum .....:        8\n"
                                 "               Largeur de bande moyenne .....:        4\n"
                                 "               Surface de la matrice ........:       36\n"
                                 "               Nombre de noeuds .............:        9\n"
                                 "               Nombre d'elements ............:        2\n\n\n";
    EXPECT_EQ(screen(), expected);
}

TEST_F(NodeOrdering, T6GridIsRenumberedConsistently) {
    const FractureMesh plain = t6_grid(12, 5);
    Renumbering r(renamed(plain, shuffled(plain.nnt(), 9u)));
    esexe.mexe = 1;
    esexe.listing_unit = 6;
    int32_t maxb0 = 0;
    int64_t surf0 = 0;
    {
        Engine e(r.before);
        e.identity();
        e.measure(maxb0, surf0);
    }
    r.run();
    r.expect_consistent();
    EXPECT_LT(r.surf, surf0 / 3);
    EXPECT_EQ(screen(), "");
    // Each mid-side node sits among the nodes that directly follow a vertex
    // of its elements: the nearest vertex number below it shares an element
    // with it.
    std::vector<bool> vertex(static_cast<std::size_t>(r.nnt) + 1, false);
    for (int32_t e = 1; e <= r.nelt; ++e)
        for (int32_t i = 0; i < 3; ++i) vertex[r.a.knte(r.a.kpnte(e) + i)] = true;
    for (int32_t e = 1; e <= r.nelt; ++e)
        for (int32_t i = 3; i < 6; ++i) {
            const int32_t x = r.a.knte(r.a.kpnte(e) + i);
            int32_t v = x - 1;
            while (v > 0 && !vertex[v]) --v;
            ASSERT_GT(v, 0) << x;
            bool shares = false;
            for (int32_t f = 1; f <= r.nelt; ++f) {
                bool has_x = false, has_v = false;
                for (int32_t k = 0; k < 6; ++k) {
                    has_x = has_x || r.a.knte(r.a.kpnte(f) + k) == x;
                    has_v = has_v || r.a.knte(r.a.kpnte(f) + k) == v;
                }
                shares = shares || (has_x && has_v);
            }
            EXPECT_TRUE(shares) << x;
        }
}

TEST_F(NodeOrdering, LinearAndRigidMeshesTakeTheOneStagePath) {
    // T3, Q4, and T6 with an RG element: the numbering of the whole
    // ordering on the full mesh; the mean width truncated (38 / 12).
    FractureMesh rg = t6_grid(4, 2);
    rg.add("RG", {1, 2}, 2);
    FractureMesh rgq = t6_grid(4, 2);
    rgq.add("RGQ4", {1, 2, 3, 4}, 2);
    struct Case {
        FractureMesh mesh;
        bool whole;
    };
    for (const Case &c : {Case{renamed(grid(5, 1), shuffled(12, 4u)), true},
                          Case{renamed(grid(6, 3, true), shuffled(28, 5u)), true}, Case{rg, true}, Case{rgq, false}}) {
        esexe.mexe = c.mesh.nnt() == 12 ? 2 : 1;
        esexe.listing_unit = 6;
        Engine e(c.mesh);
        e.order(1);
        Renumbering r(c.mesh);
        r.run();
        r.expect_consistent();
        std::vector<int32_t> num;
        for (int32_t n = 1; n <= r.nnt; ++n) num.push_back(r.w1(n));
        if (c.whole)
            EXPECT_EQ(num, e.numbers());
        else
            EXPECT_NE(num, e.numbers());
    }
    EXPECT_NE(screen().find("Largeur de bande moyenne .....:        3\n"), std::string::npos);
    EXPECT_NE(screen().find("Surface de la matrice ........:       38\n"), std::string::npos);
}

TEST_F(NodeOrdering, UnknownShapesStopTheRenumbering) {
    // A P18 has mid-side nodes but no place in the shape table; a mid-side
    // node held at a vertex place by the last element is never placed.
    FractureMesh p;
    for (int32_t n = 0; n < 18; ++n) p.node(n, 0);
    std::vector<int32_t> nodes(18);
    std::iota(nodes.begin(), nodes.end(), 1);
    p.add("MBP18", nodes, 1);
    FractureMesh t;
    for (int32_t n = 0; n < 7; ++n) t.node(n, n % 2);
    t.add("MBT3", {7, 5, 4}, 1);
    t.add("MBT6", {1, 2, 3, 4, 5, 6}, 1);
    struct Case {
        const FractureMesh *mesh;
        std::string text;
    };
    for (const Case &c :
         {Case{&p, "STOP MAUVAIS TYPE D\"ELEMENT S.P. NUMSOM\n"}, Case{&t, "STOP ARRET APRES S.P. RENPMI :\n"}}) {
        esexe.mexe = 1;
        Renumbering r(*c.mesh);
        const std::string before = errors();
        EXPECT_EQ(exit_status_of([&] { r.run(); }), 1);
        EXPECT_EQ(errors().substr(before.size()), c.text);
    }
}

} // namespace
} // namespace voran
