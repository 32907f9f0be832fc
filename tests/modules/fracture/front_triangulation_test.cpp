// The seeding of interior points on scan lines, the advancing-front
// triangulation with six-node triangles (checked for orientation, area,
// conformity and the contour kept in place), the choice of the apex, the
// smoothing and the mid-side nodes, and the capacity stops.
#include "modules/fracture/fracture.hpp"

#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Pts = std::vector<std::pair<double, double>>;

constexpr int32_t kNcol = 6;

// A contour of points (counter-clockwise, region on the left) in a scratch
// mesh with room for nnm nodes and nelm triangles.
struct Scratch {
    int32_t npts = 0, ncont = 0, nnm = 0, nelm = 0;
    FArray<double> xy;
    FArray<int32_t> seg, free, tri;
    FArray<std::string> ktype;
    int32_t npti = 0, ntri = 0, ierr = -1;

    Scratch(const Pts &pts, int32_t nnm_, int32_t nelm_) : npts(static_cast<int32_t>(pts.size())), nnm(nnm_), nelm(nelm_) {
        ncont = npts;
        xy.allocate(2 * nnm);
        for (int32_t k = 1; k <= npts; ++k) {
            xy(2 * k - 1) = pts[static_cast<std::size_t>(k - 1)].first;
            xy(2 * k) = pts[static_cast<std::size_t>(k - 1)].second;
        }
        seg.allocate(2 * npts);
        for (int32_t k = 1; k <= npts; ++k) {
            seg(2 * k - 1) = k;
            seg(2 * k) = k % npts + 1;
        }
        free.allocate(nnm);
        tri.allocate(kNcol * nelm);
        ktype.allocate(nelm);
    }
    double x(int32_t n) const { return xy(2 * n - 1); }
    double y(int32_t n) const { return xy(2 * n); }
    int32_t node(int32_t t, int32_t c) const { return tri(kNcol * (t - 1) + c); }
    void fill() {
        saihun(npts, ncont, seg.view(), xy.view(), 6, nnm, nelm, 2, free.view(), npti, ntri, tri.view(), ierr, kNcol,
               ktype.view());
    }
};

double polygon_area(const Pts &p) {
    double a = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const auto &[x1, y1] = p[k];
        const auto &[x2, y2] = p[(k + 1) % p.size()];
        a += x1 * y2 - x2 * y1;
    }
    return 0.5 * a;
}

// The checks of a filled contour: counter-clockwise triangles covering the
// polygon's area; the count of an advancing front without new points; every
// inner edge in two triangles with one mid-side node at its midpoint, every
// contour edge in one; the contour points in place; every seeded point a
// corner; the type names.
void check_fill(const Scratch &s, const Pts &pts) {
    ASSERT_EQ(s.ierr, 0);
    const int32_t edges = (3 * s.ntri + s.ncont) / 2, seeded = s.npti - edges;
    EXPECT_EQ(s.ntri, 2 * seeded + s.ncont - 2);
    double area = 0.0;
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> by_edge; // (low, high) -> mid-side nodes
    std::vector<int32_t> used(static_cast<std::size_t>(s.npts + s.npti) + 1, 0);
    for (int32_t t = 1; t <= s.ntri; ++t) {
        const int32_t a = s.node(t, 1), b = s.node(t, 2), c = s.node(t, 3);
        const double s2 = (s.x(b) - s.x(a)) * (s.y(c) - s.y(a)) - (s.x(c) - s.x(a)) * (s.y(b) - s.y(a));
        EXPECT_GT(s2, 0.0) << t;
        area += 0.5 * s2;
        for (int32_t k = 1; k <= 3; ++k) {
            const int32_t p = s.node(t, k), q = s.node(t, k % 3 + 1), m = s.node(t, 3 + k);
            used[static_cast<std::size_t>(p)] = 1;
            by_edge[std::minmax(p, q)].push_back(m);
            EXPECT_GT(m, s.npts + seeded);
            EXPECT_NEAR(s.x(m), 0.5 * (s.x(p) + s.x(q)), 1e-14);
            EXPECT_NEAR(s.y(m), 0.5 * (s.y(p) + s.y(q)), 1e-14);
        }
        EXPECT_EQ(s.ktype(t), "MBT6    ");
    }
    const double want = polygon_area(pts);
    EXPECT_NEAR(area, want, 1e-10 * std::abs(want));
    for (const auto &[e, mids] : by_edge) {
        const bool contour = e.second - e.first == 1 && e.second <= s.npts ? true
                             : e.first == 1 && e.second == s.npts;
        ASSERT_EQ(mids.size(), contour ? 1u : 2u) << e.first << "-" << e.second;
        if (!contour) {
            EXPECT_EQ(mids[0], mids[1]);
        }
    }
    EXPECT_EQ(static_cast<int32_t>(by_edge.size()), edges);
    for (int32_t k = 1; k <= s.npts; ++k) {
        EXPECT_EQ(s.x(k), pts[static_cast<std::size_t>(k - 1)].first);
        EXPECT_EQ(s.y(k), pts[static_cast<std::size_t>(k - 1)].second);
    }
    for (int32_t n = 1; n <= s.npts + seeded; ++n) EXPECT_EQ(used[static_cast<std::size_t>(n)], 1) << n;
}

class FrontTriangulation : public testing::Sandbox {};

TEST_F(FrontTriangulation, TriangleAndSquare) {
    const Pts triangle = {{0, 0}, {1, 0}, {0.4, 0.9}};
    Scratch t(triangle, 20, 10);
    t.fill();
    EXPECT_EQ(t.ntri, 1);
    EXPECT_EQ(t.npti, 3);
    check_fill(t, triangle);

    const Pts square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Scratch s(square, 20, 10);
    s.fill();
    EXPECT_EQ(s.ntri, 2);
    EXPECT_EQ(s.npti, 5); // four sides and one shared diagonal
    check_fill(s, square);
}

TEST_F(FrontTriangulation, CircleLShapeAndTheContourAboutANewTip) {
    Pts circle;
    for (int32_t k = 0; k < 40; ++k) {
        const double a = 2.0 * 3.141592653589793 * k / 40;
        circle.emplace_back(std::cos(a), std::sin(a));
    }
    Pts lshape;
    for (int32_t k = 0; k < 8; ++k) lshape.emplace_back(0.5 * k, 0.0);       // bottom
    for (int32_t k = 0; k < 4; ++k) lshape.emplace_back(4.0, 0.5 * k);       // right
    for (int32_t k = 0; k < 4; ++k) lshape.emplace_back(4.0 - 0.5 * k, 2.0); // inner top
    for (int32_t k = 0; k < 4; ++k) lshape.emplace_back(2.0, 2.0 + 0.5 * k); // inner side
    for (int32_t k = 0; k < 4; ++k) lshape.emplace_back(2.0 - 0.5 * k, 4.0); // top
    for (int32_t k = 0; k < 8; ++k) lshape.emplace_back(0.0, 4.0 - 0.5 * k); // left
    // The remeshing contour: the outer points of a rosette of radius 1 and
    // opening 0.1 at the origin (left lip, over the front, right lip), the
    // right lip back to the old rosette, the kept boundary around, the left
    // lip forward.
    Pts tip;
    const double h = 1.4142135623730951 * 0.5;
    for (const auto &[x, y] : Pts{{-1, 0.05}, {-h, h}, {0, 1}, {h, h}, {1, 0}, {h, -h}, {0, -1}, {-h, -h}, {-1, -0.05}})
        tip.emplace_back(x, y);
    for (const double x : {-2.0, -3.0, -4.0}) tip.emplace_back(x, -0.05);
    for (const auto &[x, y] : Pts{{-4, -4}, {6, -4}, {6, 4}, {-4, 4}}) tip.emplace_back(x, y);
    for (const double x : {-4.0, -3.0, -2.0}) tip.emplace_back(x, 0.05);
    for (const Pts &pts : {circle, lshape, tip}) {
        Scratch s(pts, 2000, 1000);
        s.fill();
        check_fill(s, pts);
        EXPECT_GT(s.ntri, static_cast<int32_t>(pts.size()) - 2); // points were seeded
    }
}

// A rectangle cut by a slit from its left edge, the slit's lips on
// coincident nodes: the contour comes down the left edge to the upper lip,
// runs along it to the tip and back along the lower lip.  The front fills
// it whole, each lip's nodes in triangles on its own side only: the apex
// of the first segment, below the slit, is the lower lip's node at (1, 0),
// not its twin of the upper lip offered before it.  Filled with seeded
// points too.
TEST_F(FrontTriangulation, ASlitIsFilledWithEachLipOnItsOwnSide) {
    const Pts pts = {{0, -1}, {3, -1}, {3, 1}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}};
    const int32_t upper[2] = {5, 6}, lower[2] = {8, 9};
    auto wrong_side = [&](const Scratch &s) {
        int32_t wrong = 0;
        for (int32_t t = 1; t <= s.ntri; ++t) {
            const double centre = s.y(s.node(t, 1)) + s.y(s.node(t, 2)) + s.y(s.node(t, 3));
            for (int32_t c = 1; c <= 3; ++c) {
                const int32_t n = s.node(t, c);
                wrong += (n == upper[0] || n == upper[1]) && centre < 0.0;
                wrong += (n == lower[0] || n == lower[1]) && centre > 0.0;
            }
        }
        return wrong;
    };
    Scratch s(pts, 100, 100);
    int32_t nf = s.ncont, nfree = 0;
    FArray<int32_t> front(2 * 40);
    for (int32_t k = 1; k <= 2 * s.ncont; ++k) front(k) = s.seg(k);
    triang(nf, front.view(), s.xy.view(), nfree, s.free.view(), s.ntri, s.tri.view(), s.ierr, kNcol, s.nelm);
    ASSERT_EQ(s.ierr, 0);
    EXPECT_EQ(s.ntri, 7); // nine contour points, no seeded one
    EXPECT_EQ(s.node(1, 3), 8);
    double area = 0.0;
    for (int32_t t = 1; t <= s.ntri; ++t) {
        const int32_t a = s.node(t, 1), b = s.node(t, 2), c = s.node(t, 3);
        const double s2 = (s.x(b) - s.x(a)) * (s.y(c) - s.y(a)) - (s.x(c) - s.x(a)) * (s.y(b) - s.y(a));
        EXPECT_GT(s2, 0.0) << t;
        area += 0.5 * s2;
    }
    EXPECT_NEAR(area, 6.0, 1e-12);
    EXPECT_EQ(wrong_side(s), 0);

    Scratch seeded(pts, 2000, 1000);
    seeded.fill();
    check_fill(seeded, pts);
    EXPECT_EQ(wrong_side(seeded), 0);
}

TEST_F(FrontTriangulation, ApexChoice) {
    // Two candidates in one place: the first offered stays.
    FArray<double> xy(2 * 4);
    const double p[4][2] = {{0, 0}, {1, 0}, {0.5, 0.8}, {0.5, 0.8}};
    for (int32_t n = 1; n <= 4; ++n) {
        xy(2 * n - 1) = p[n - 1][0];
        xy(2 * n) = p[n - 1][1];
    }
    for (const auto &[first, second] : std::vector<std::pair<int32_t, int32_t>>{{3, 4}, {4, 3}}) {
        FrontCandidate best;
        compa(xy.view(), 1, 2, first, 1.0, best);
        compa(xy.view(), 1, 2, second, 1.0, best);
        EXPECT_EQ(best.node, first);
    }
    // A free point on the line of the segment is an apex; a front node on it
    // is not: the second segment finds no candidate.
    xy(5) = 0.5;
    xy(6) = 0.0;
    FArray<int32_t> front(2 * 4), free(2), tri(kNcol * 4);
    front(1) = 1;
    front(2) = 2;
    free(1) = 3;
    int32_t nf = 1, nfree = 1, ntri = 0, ierr = 0;
    triang(nf, front.view(), xy.view(), nfree, free.view(), ntri, tri.view(), ierr, kNcol, 4);
    EXPECT_EQ(ntri, 1);
    EXPECT_EQ(tri(3), 3);
    EXPECT_EQ(nfree, 0);
    EXPECT_EQ(ierr, 1);
}

TEST_F(FrontTriangulation, SeedingOnScanLines) {
    auto seed = [](const Pts &pts, int32_t nnm) {
        Scratch s(pts, nnm, 1);
        int32_t ierr = -1;
        semis(s.ncont, s.seg.view(), s.xy.view(), s.nnm, s.npts, s.npti, ierr);
        EXPECT_EQ(ierr, 0);
        Pts out;
        for (int32_t n = s.npts + 1; n <= s.npts + s.npti; ++n) out.emplace_back(s.x(n), s.y(n));
        return out;
    };
    // Height 1.4 over 10 segments of mean length 1.08: no scan line.
    Pts low;
    for (int32_t k = 0; k < 4; ++k) low.emplace_back(k, 0.0);
    low.emplace_back(4.0, 0.0);
    for (int32_t k = 0; k < 4; ++k) low.emplace_back(4.0 - k, 1.4);
    low.emplace_back(0.0, 1.4);
    EXPECT_TRUE(seed(low, 100).empty());
    // A square of 2.5 over ten segments of mean length 1: two lines, each a
    // stretch of 2.5 L with candidates at one and two thirds.
    Pts sq;
    for (const auto &[x, y] : Pts{{0, 0}, {1.25, 0}, {2.5, 0}, {2.5, 1.25}, {2.5, 2.5}, {1.25, 2.5}, {0, 2.5},
                                  {0, 2.0}, {0, 1.5}, {0, 0.75}})
        sq.emplace_back(x, y);
    const Pts got = seed(sq, 100);
    ASSERT_EQ(got.size(), 4u);
    const double t = 2.5 / 3;
    const Pts want = {{t, t}, {2 * t, t}, {t, 2 * t}, {2 * t, 2 * t}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[k].first, want[k].first, 1e-14) << k;
        EXPECT_NEAR(got[k].second, want[k].second, 1e-14) << k;
    }
    // Lines at y = 1, 2, 3 through the vertices of the sides (each counted
    // once) and through the top of a spike from below (counted twice): the
    // line y = 1 is two stretches, 0 to 2 and 2 to 4.
    Pts spike = {{0, 0}, {1.5, 0}, {2, 1}, {2.5, 0}, {4, 0}};
    for (int32_t k = 1; k <= 4; ++k) spike.emplace_back(4.0, k);
    for (int32_t k = 1; k <= 4; ++k) spike.emplace_back(4.0 - k, 4.0);
    for (int32_t k = 1; k <= 3; ++k) spike.emplace_back(0.0, 4.0 - k);
    const Pts s3 = seed(spike, 100);
    Pts first_line;
    for (const auto &q : s3)
        if (q.second == 1.0) first_line.push_back(q);
    ASSERT_EQ(first_line.size(), 2u);
    EXPECT_NEAR(first_line[0].first, 1.0, 1e-14);
    EXPECT_NEAR(first_line[1].first, 3.0, 1e-14);
    EXPECT_EQ(std::count_if(s3.begin(), s3.end(), [](const auto &q) { return q.second == 2.0; }), 3);
}

TEST_F(FrontTriangulation, CandidateFarFromEverySegmentIsJudgedByTheNearest) {
    // A strip 1000 x 4 whose mean segment length is made 2.008 by 996
    // segments of no length at (0, 0): the middle of its only scan line is
    // farther than 1e5 L^2 from every segment; the nearest (a side, or the
    // point at (0, 0) in a tie) accepts every candidate.
    Pts strip = {{0, 0}, {1000, 0}, {1000, 4}, {0, 4}};
    Scratch s(strip, 600, 1);
    FArray<int32_t> seg(2 * 1000);
    for (int32_t k = 1; k <= 8; ++k) seg(k) = s.seg(k);
    for (int32_t k = 9; k <= 2000; ++k) seg(k) = 1;
    int32_t ierr = -1;
    semis(1000, seg.view(), s.xy.view(), s.nnm, 4, s.npti, ierr);
    ASSERT_EQ(s.npti, 497);
    for (int32_t p = 1; p <= 497; ++p) {
        EXPECT_NEAR(s.x(4 + p), 1000.0 * p / 498, 1e-12);
        EXPECT_EQ(s.y(4 + p), 2.0);
    }
}

TEST_F(FrontTriangulation, UnusedSeededPointIsDropped) {
    // Seeded points 4, 5, 6 of which 5 is in no triangle.
    FArray<double> xy(2 * 6);
    for (int32_t k = 1; k <= 12; ++k) xy(k) = k;
    FArray<int32_t> tri(kNcol * 2), free(1);
    const int32_t rows[2][3] = {{1, 2, 4}, {4, 6, 3}};
    for (int32_t t = 0; t < 2; ++t)
        for (int32_t c = 0; c < 3; ++c) tri(kNcol * t + c + 1) = rows[t][c];
    free(1) = 5;
    int32_t npti = 3;
    drop_free_points(free.view(), 1, tri.view(), 2, xy.view(), 3, npti, kNcol);
    EXPECT_EQ(npti, 2);
    EXPECT_EQ(tri(kNcol + 2), 5);
    EXPECT_EQ(tri(3), 4);
    EXPECT_EQ(xy(9), 11.0);
    EXPECT_EQ(xy(10), 12.0);
}

TEST_F(FrontTriangulation, SmoothingMovesToTheMeanOfTheOtherCorners) {
    // Point 5 inside the unit square, in four triangles with its corners: one
    // pass takes it to the centre; point 6, in no triangle, stays.
    FArray<double> xy(2 * 6);
    const double p[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.3, 0.1}, {7, 8}};
    for (int32_t n = 1; n <= 6; ++n) {
        xy(2 * n - 1) = p[n - 1][0];
        xy(2 * n) = p[n - 1][1];
    }
    FArray<int32_t> tri(kNcol * 4), list(2);
    for (int32_t t = 0; t < 4; ++t) {
        tri(kNcol * t + 1) = t + 1;
        tri(kNcol * t + 2) = (t + 1) % 4 + 1;
        tri(kNcol * t + 3) = 5;
    }
    list(1) = 5;
    list(2) = 6;
    itere(tri.view(), 4, list.view(), 2, xy.view(), 1, kNcol);
    EXPECT_NEAR(xy(9), 0.5, 1e-15);
    EXPECT_NEAR(xy(10), 0.5, 1e-15);
    EXPECT_EQ(xy(11), 7.0);
    EXPECT_EQ(xy(12), 8.0);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(xy(k), p[(k - 1) / 2][(k - 1) % 2]);
}

TEST_F(FrontTriangulation, CapacityStops) {
    Pts sq;
    for (int32_t k = 0; k < 4; ++k) sq.emplace_back(k, 0.0);
    for (int32_t k = 0; k < 4; ++k) sq.emplace_back(4.0, k);
    for (int32_t k = 0; k < 4; ++k) sq.emplace_back(4.0 - k, 4.0);
    for (int32_t k = 0; k < 4; ++k) sq.emplace_back(0.0, 4.0 - k);
    struct Case {
        int32_t nnm, nelm, front;
        std::string text;
    };
    for (const Case &c : std::vector<Case>{{18, 100, 0, " DEPASSEMENT NNT > NNM S.P. SEMIS"},
                                           {100, 10, 0, " DEPASSEMENT NTRI > NELM S.P. TRIANG"},
                                           {100, 100, 16, " DEPASSEMENT DU FRONT S.P. TRIANG"},
                                           {30, 100, 0, " DEPASSEMENT NNT > NNM S.P. CPMIDC"}}) {
        Scratch s(sq, c.nnm, c.nelm);
        const int status = exit_status_of([&] {
            if (c.front == 0) return s.fill();
            int32_t ierr = 0;
            semis(s.ncont, s.seg.view(), s.xy.view(), s.nnm, s.npts, s.npti, ierr);
            int32_t nf = s.ncont, nfree = s.npti;
            for (int32_t k = 1; k <= nfree; ++k) s.free(k) = s.npts + k;
            FArray<int32_t> front(2 * c.front);
            for (int32_t k = 1; k <= 2 * c.front; ++k) front(k) = s.seg(k);
            triang(nf, front.view(), s.xy.view(), nfree, s.free.view(), s.ntri, s.tri.view(), ierr, kNcol, s.nelm);
        });
        EXPECT_EQ(status, 1) << c.text;
        EXPECT_NE(errors().find(c.text), std::string::npos) << c.text << "\n" << errors();
    }
}

TEST_F(FrontTriangulation, PointInPolygon) {
    FArray<double> poly(2 * 5);
    const double p[5][2] = {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}; // a notch from the top down to (1, 1)
    for (int32_t n = 1; n <= 5; ++n) {
        poly(2 * n - 1) = p[n - 1][0];
        poly(2 * n) = p[n - 1][1];
    }
    const std::vector<std::tuple<double, double, int32_t>> cases = {
        {0.5, 0.5, 1}, {1.5, 1.0, 1}, {0.5, 1.0, 1}, {1.0, 1.5, 0}, {3.0, 1.0, 0}, {1.0, 0.0, 0}, {2.0, 1.0, 0},
        {-1.0, 2.0, 0}, {-1.0, 0.0, 0}, {1.0, 1.0, 0}};
    for (const auto &[x, y, in] : cases) EXPECT_EQ(icpf(x, y, poly.view(), 5), in) << x << " " << y;
}

} // namespace
} // namespace voran
