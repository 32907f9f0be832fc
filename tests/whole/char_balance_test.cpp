// Module CHAR in EXEC runs: the printed total load vector of a case with
// nodal forces, an edge pressure and self weight balances the applied loads.
// A uniform pressure p on a straight edge from a to b gives the total force
// p (b_y - a_y, a_x - b_x) (outwards for an edge listed counter-clockwise
// around its element); self weight gives gamma x area downwards.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

struct Expected {
    double sum_x, sum_y;
    NodeVector nodes; // loads of chosen nodes
};

struct Case {
    const char *name;
    std::string data;
    std::vector<Expected> cases; // one per CHAR module, in order
};

void check_vector(const NodeVector &v, const Expected &e, const std::string &what) {
    double sx = 0.0, sy = 0.0, scale = 0.0;
    for (const auto &[node, f] : v) {
        sx += f.first;
        sy += f.second;
        scale += std::abs(f.first) + std::abs(f.second);
    }
    // Six printed digits per value.
    const double tol = 1e-5 * scale + 1e-12;
    EXPECT_NEAR(sx, e.sum_x, tol) << what;
    EXPECT_NEAR(sy, e.sum_y, tol) << what;
    for (const auto &[node, f] : e.nodes) {
        ASSERT_TRUE(v.count(node)) << what << ": node " << node;
        EXPECT_NEAR(v.at(node).first, f.first, 1e-5 * (std::abs(f.first) + 1)) << what << ": node " << node;
        EXPECT_NEAR(v.at(node).second, f.second, 1e-5 * (std::abs(f.second) + 1)) << what << ": node " << node;
    }
}

// Two four-node quadrilaterals under a sloping top (0,2)-(2,2.5)-(4,3),
// areas 4.5 and 5.5, unit weights 20 and 10 (total weight 145).  The top
// edges listed from right to left (counter-clockwise) under p = 2.5: each
// edge runs (-2, -0.5), so the pressure totals 2 x 2.5 x (-0.5, 2).
const std::string quadrilaterals = R"(EXEC
COOR
2 0
6 2
0 0  2 0  4 0
0 2  2 2.5  4 3
ELEM
0 0
2 2
1 5 9
1 2 5 4   2 3 6 5
MBQ4 MBQ4
1 2
left
1 1 20.0 2.0E5 0.3
right
1 1 10.0 2.0E5 0.3
COND
0
NUL
1
1 3 1
1 1
0
CHAR
3
PUR
2 2
6 5 5 4
2.5
CHAR
3
POI
CHAR
3
SOL
0
2
2 5 6
2
-10. -20.
1
4 4 1
1
7.
0
PUR
2 2
6 5 5 4
2.5
POI
STOP
)";

// One eight-node quadrilateral 2 x 1 with its right side inclined:
// corners (0,0) (2,0) (3,1) (0,1), mid-side nodes 5 to 8.  Area 2.5, unit
// weight 12 (weight 30).  Pressure p = 4 on the inclined edge 2-3 (mid
// node 6 last): total 4 x (1, -1), shared 1/6, 1/6, 2/3.  A straight
// serendipity element of constant Jacobian would give its corners -1/12
// and its mid-sides 1/3 of the weight; the trapezoid is checked by sums.
const std::string serendipity = R"(EXEC
COOR
2 0
8 2
0 0  2 0  3 1  0 1
1 0  2.5 0.5  1.5 1  0 0.5
ELEM
0 0
1 1
1 9
1 2 3 4 5 6 7 8
MBQ8
1
trapezoid
1 1 12.0 3.0E4 0.2
COND
0
NUL
1
1 1 1
1 1
2
2 4 8
1 0
0
CHAR
3
PUR
1 3
2 3 6
4.
CHAR
3
POI
CHAR
3
SOL
0
2
1 7
2
-5.
0
PUR
1 3
2 3 6
4.
POI
STOP
)";

// A rectangle 2 x 1 in one eight-node quadrilateral, unit weight 12: the
// consistent self weight puts +W/12 on each corner and -W/3 on each
// mid-side node (W = 24), and a pressure p = 3 on the top edge listed from
// right to left (3 4 7) gives (0, 1), (0, 1), (0, 4).
const std::string rectangle = R"(EXEC
COOR
2 0
8 2
0 0  2 0  2 1  0 1
1 0  2 0.5  1 1  0 0.5
ELEM
0 0
1 1
1 9
1 2 3 4 5 6 7 8
MBQ8
1
rectangle
1 1 12.0 3.0E4 0.2
COND
0
NUL
1
1 2 1
1 1
0
CHAR
3
PUR
1 3
3 4 7
3.
CHAR
3
POI
CHAR
3
SOL
0
1
3 4 1
1
2. 2.
0
PUR
1 3
3 4 7
3.
POI
STOP
)";

// A six-node triangle (0,0) (2,0) (0,2), area 2, and apart from it a
// three-node triangle (4,0) (6,0) (4,3), area 3, both of unit weight 6:
// self weight puts nothing on the corners of the six-node triangle and a
// third of its weight on each mid-side node, a third of the three-node
// triangle's on each corner.  Pressure p = 1.5 on the hypotenuse 2-3 (mid
// node 5 last, total 1.5 x (2, 2): 1/6, 1/6, 2/3) and on the edge 8-9 of the
// three-node triangle (an empty third slot; total 1.5 x (3, 2), halves).
const std::string triangles = R"(EXEC
COOR
2 0
9 2
0 0  2 0  0 2  1 0  1 1  0 1  4 0  6 0  4 3
ELEM
0 0
2 2
1 7 10
1 2 3 4 5 6   7 8 9
MBT6 MBT3
1 2
six-node triangle
1 1 6.0 3.0E4 0.2
three-node triangle
1 1 6.0 3.0E4 0.2
COND
0
NUL
2
2 1 7
1 1
2
2 3 9
1 0
0
CHAR
3
PUR
2 3
2 3 5   8 9 0
1.5
CHAR
3
POI
CHAR
3
SOL
0
2
1 6
1
10.
0
PUR
2 3
2 3 5   8 9 0
1.5
POI
STOP
)";

const Case cases[] = {
    {"quadrilaterals",
     quadrilaterals,
     {{-2.5, 10.0, {}},
      {0.0, -145.0, {}},
      // SOL: -10 and -20 down at nodes 5 and 6, 7 along x at node 4.
      {7.0 - 2.5, -30.0 + 10.0 - 145.0, {}}}},
    {"serendipity",
     serendipity,
     {{4.0, -4.0, {{2, {4.0 / 6, -4.0 / 6}}, {3, {4.0 / 6, -4.0 / 6}}, {6, {8.0 / 3, -8.0 / 3}}}},
      {0.0, -30.0, {}},
      {4.0, -4.0 - 30.0 - 5.0, {}}}},
    {"rectangle",
     rectangle,
     {{0.0, 6.0, {{3, {0.0, 1.0}}, {4, {0.0, 1.0}}, {7, {0.0, 4.0}}}},
      {0.0,
       -24.0,
       {{1, {0.0, 2.0}}, {2, {0.0, 2.0}}, {3, {0.0, 2.0}}, {4, {0.0, 2.0}},
        {5, {0.0, -8.0}}, {6, {0.0, -8.0}}, {7, {0.0, -8.0}}, {8, {0.0, -8.0}}}},
      {4.0, 6.0 - 24.0, {{3, {2.0, 3.0}}, {4, {2.0, 3.0}}, {7, {0.0, -4.0}}}}}},
    {"triangles",
     triangles,
     {{7.5, 6.0, {{2, {0.5, 0.5}}, {3, {0.5, 0.5}}, {5, {2.0, 2.0}}, {8, {2.25, 1.5}}, {9, {2.25, 1.5}}}},
      {0.0,
       -30.0,
       {{1, {0.0, 0.0}}, {2, {0.0, 0.0}}, {3, {0.0, 0.0}}, {4, {0.0, -4.0}}, {5, {0.0, -4.0}}, {6, {0.0, -4.0}},
        {7, {0.0, -6.0}}, {8, {0.0, -6.0}}, {9, {0.0, -6.0}}}},
      {17.5, 6.0 - 30.0, {{6, {10.0, -4.0}}, {9, {2.25, -4.5}}}}}},
};

TEST(CharBalance, TotalLoadVectorsBalanceTheAppliedLoads) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Study study = run_voran(c.data);
        EXPECT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        const std::vector<NodeVector> vectors = read_total_load_vectors(listing);
        ASSERT_EQ(vectors.size(), c.cases.size()) << listing;
        for (std::size_t k = 0; k < vectors.size(); ++k)
            check_vector(vectors[k], c.cases[k], std::string(c.name) + " case " + std::to_string(k + 1));
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
