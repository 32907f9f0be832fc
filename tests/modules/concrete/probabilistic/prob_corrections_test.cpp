// The corrections of the interface displacements of module PROB: the faces
// of an inactive FDQ6 (a face at rest takes the other's increments), the
// coincident nodes of option PNT (averaged when one has entered the other's
// six-node triangle and no interface joins them), the searches of elements
// by node and the point-in-polygon test with its vertex rules.
#include "modules/concrete/probabilistic/prob.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace voran {
namespace {

// Fixture for the searches and both corrections. A test that moves nodes calls dofs first, since
// it sizes the numbering, then sets the elements and the displacements.
class Corrections : public testing::ModelSandbox {
  protected:
    FArray<int32_t> kactif, kloce;
    FArray<double> vincr, vutc, vtrav, vdim2, vdle;

    // nnt nodes with two degrees of freedom each, equation d for dof d.
    void dofs(int32_t nnt) {
        codl.ndim = 2;
        codl.nnt = nnt;
        codl.ndln = 2;
        codl.ndlt = 2 * nnt;
        // Running count of degrees of freedom, with one entry more than there are nodes: those of
        // node n are kdlnc(n) + 1 to kdlnc(n + 1), thus 5 and 6 for node 3.
        model::kdlnc.allocate(nnt + 1);
        for (int32_t n = 1; n <= nnt + 1; ++n) model::kdlnc(n) = 2 * (n - 1);
        model::kneq.allocate(codl.ndlt);
        // A positive entry is a free equation; tests mark a prescribed value with -k, where k is
        // its place in the table of prescribed values.
        for (int32_t d = 1; d <= codl.ndlt; ++d) model::kneq(d) = d;
        model::vdimp.allocate(4);
        model::vdimp.fill(0.0);
        kloce.allocate(64);
        vdle.allocate(64);
    }
    void set_xy(const std::vector<std::array<double, 2>> &xy) {
        model::vcorg.allocate(2 * static_cast<int64_t>(xy.size()));
        for (std::size_t n = 0; n < xy.size(); ++n) {
            model::vcorg(2 * static_cast<int64_t>(n) + 1) = xy[n][0];
            model::vcorg(2 * static_cast<int64_t>(n) + 2) = xy[n][1];
        }
    }
    void run_cordep() {
        cordep(vutc.view(), vincr.view(), model::vdimp, model::kneq, model::ktype.view(), model::knte, model::kpnte,
               model::kdlnc, kactif.view(), kloce.view(), vdle.view());
    }
    // Prescribed values come from vdim2 here, whereas run_cordep passes model::vdimp.
    void run_corpnt() {
        corpnt(model::vcorg.view(), vutc.view(), vtrav.view(), vdim2.view(), model::kneq.view(), model::ktype.view(),
               model::knte.view(), model::kpnte.view());
    }
    void move(FArray<double> &v, int32_t n, double u, double w) {
        v(2 * n - 1) = u;
        v(2 * n) = w;
    }
    void expect_node(const FArray<double> &v, int32_t n, double u, double w) const {
        EXPECT_NEAR(v(2 * n - 1), u, 1e-15) << "node " << n;
        EXPECT_NEAR(v(2 * n), w, 1e-15) << "node " << n;
    }
};

// The facing pairs of the FDQ6 are nodes 1 and 4, 2 and 3, 5 and 6.
TEST_F(Corrections, InactiveInterfaceFacesMoveTogether) {
    dofs(6);
    testing::set_elements({{"FDQ6", {1, 2, 3, 4, 5, 6}, 1}});
    kactif.allocate(1);
    vincr.allocate(12);
    vincr.fill(0.0);
    move(vincr, 4, 0.1, 0.2);  // node 1 at rest: takes node 4's
    move(vincr, 5, 0.3, 0.0);  // both faces moved: left alone
    move(vincr, 6, -0.1, 0.4);
    move(vincr, 2, 0.5, -0.5); // node 3 at rest: takes node 2's
    // Degree of freedom 5 = 2 * 3 - 1 is the horizontal one of node 3; its vertical one stays free
    // and still takes -0.5.
    model::kneq(5) = -2;       // but its horizontal value is prescribed
    model::vdimp(2) = 0.0;
    // The active pass comes first on the same increments: it must change nothing, or the inactive
    // pass would no longer start from nodes at rest.
    for (int32_t active : {1, 0}) {
        kactif(1) = active;
        run_cordep();
        if (active == 1) {
            expect_node(vincr, 1, 0.0, 0.0);
            expect_node(vincr, 3, 0.0, 0.0);
        }
    }
    expect_node(vincr, 1, 0.1, 0.2);
    expect_node(vincr, 4, 0.1, 0.2);
    expect_node(vincr, 5, 0.3, 0.0);
    expect_node(vincr, 6, -0.1, 0.4);
    expect_node(vincr, 2, 0.5, -0.5);
    EXPECT_EQ(vincr(5), 0.0) << "a prescribed value is not written";
    EXPECT_EQ(vincr(6), -0.5);
}

// Triangle A (nodes 1-6) with its corner 1 at the origin, triangle B (nodes
// 7-12) with its corner 7 there too, an FDQ6 (nodes 1, 2, 13, 14, 5, 15)
// joining node 1 with node 14, also at the origin.
class CoincidentNodes : public Corrections {
  protected:
    // Rebuilds numbering, coordinates and displacements, so a test may call it again for a fresh
    // start; changes to kneq, vdim2 or vutc must follow it. Nodes 16 and 17 serve only when A is a
    // quadrilateral.
    void mesh(const char *type_a, std::vector<int32_t> nodes_a) {
        dofs(17);
        set_xy({{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}, {0, 0}, {-1, 0}, {0, -1}, {-0.5, 0},
                {-0.5, -0.5}, {0, -0.5}, {1, 0}, {0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}});
        testing::set_elements({{type_a, nodes_a, 1},
                               {"MBT6", {7, 8, 9, 10, 11, 12}, 1},
                               {"FDQ6", {1, 2, 13, 14, 5, 15}, 2}});
        vutc.allocate(codl.ndlt);
        vutc.fill(0.0);
        vtrav.allocate(codl.ndlt);
        vdim2.allocate(2);
        vdim2.fill(0.0);
        move(vutc, 7, 0.1, 0.1);  // into A
        move(vutc, 14, 0.2, 0.1); // into A, but joined to node 1
    }
};

// Node 1 is at rest and node 7 has moved by 0.1 both ways, so each gets the mean 0.05. Node 14
// lies inside A as well, but the FDQ6 joins it to node 1 and it keeps its values.
TEST_F(CoincidentNodes, NodeInsideTheTriangleIsAveraged) {
    mesh("MBT6", {1, 2, 3, 4, 5, 6});
    run_corpnt();
    expect_node(vutc, 1, 0.05, 0.05);
    expect_node(vutc, 7, 0.05, 0.05);
    expect_node(vutc, 14, 0.2, 0.1);
    for (int32_t n : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15}) expect_node(vutc, n, 0.0, 0.0);
}

TEST_F(CoincidentNodes, NodeOutsideOrOfAQuadrilateralIsLeft) {
    mesh("MBT6", {1, 2, 3, 4, 5, 6});
    move(vutc, 7, -0.1, 0.1); // outside A
    run_corpnt();
    expect_node(vutc, 1, 0.0, 0.0);
    expect_node(vutc, 7, -0.1, 0.1);
    // A now covers the unit square, and node 7 is back at (0.1, 0.1) within it. Both nodes keep
    // their values because the element is not a six-node triangle.
    mesh("MBQ8", {1, 2, 17, 3, 4, 16, 16, 6});
    run_corpnt();
    expect_node(vutc, 1, 0.0, 0.0);
    expect_node(vutc, 7, 0.1, 0.1);
}

// The horizontal mean is (0.02 + 0.1) / 2 = 0.06, with the prescribed value standing in for the
// stored zero of node 1. Node 7 receives it, while vutc(1) stays as it was.
TEST_F(CoincidentNodes, PrescribedValuesEnterTheMeanButAreNotWritten) {
    mesh("MBT6", {1, 2, 3, 4, 5, 6});
    model::kneq(1) = -1; // node 1 horizontal, prescribed to 0.02
    vdim2(1) = 0.02;
    run_corpnt();
    EXPECT_EQ(vutc(1), 0.0);
    expect_node(vutc, 7, 0.06, 0.05);
}

TEST_F(Corrections, ElementSearchesByNode) {
    testing::set_elements({{"MBT6", {1, 2, 3, 4, 5, 6}, 1},
                           {"FDQ6", {2, 3, 9, 7, 5, 11}, 2},
                           {"MBT6", {7, 8, 9, 10, 11, 12}, 1}});
    int32_t r = 0;
    // Node 9 belongs to elements 2 and 3; the type prefix passes over the FDQ6 and leaves 3.
    elemsf(9, model::ktype.view(), model::kpnte.view(), model::knte.view(), r, "MB");
    EXPECT_EQ(r, 3);
    r = 0;
    elemsf(2, model::ktype.view(), model::kpnte.view(), model::knte.view(), r, "MB");
    EXPECT_EQ(r, 1);
    // Node 4 is in no FDQ6. The result is then left untouched, so the caller has to set it before
    // the search.
    r = -4;
    elemsf(4, model::ktype.view(), model::kpnte.view(), model::knte.view(), r, "FD");
    EXPECT_EQ(r, -4);
    r = 0;
    // Nodes 3 and 9 face each other in the FDQ6, at its second and third places.
    tstcnt(3, 9, model::ktype.view(), model::kpnte.view(), model::knte.view(), r);
    EXPECT_EQ(r, 1);
    r = 0;
    // Nodes 7 and 8 share a triangle but no interface, which does not count as joined.
    tstcnt(7, 8, model::ktype.view(), model::kpnte.view(), model::knte.view(), r);
    EXPECT_EQ(r, 0);
}

TEST(PointInPolygon, InsideOutsideAndOnTheOutline) {
    struct Case {
        const char *what;
        std::vector<double> polygon;
        double x, y;
        int32_t inside;
    };
    // Coordinates are packed x, y per vertex in outline order, and the last vertex joins the
    // first. A point on the outline counts as outside.
    const std::vector<double> square{0, 0, 2, 0, 2, 2, 0, 2};
    // In the vertex cases the horizontal through the point meets vertices to its right. One whose
    // neighbours both lie above, like (3, 2), must not change the parity; one with a neighbour on
    // either side, like (5, 2), counts as one crossing. A horizontal run follows the same rule
    // through the neighbours of its two ends.
    for (const Case &c : {
             Case{"inside", square, 1, 1, 1},
             Case{"on an edge", square, 1, 0, 0},
             Case{"on a vertical edge", square, 2, 1, 0},
             Case{"on a vertex", square, 2, 2, 0},
             Case{"outside", square, 3, 1, 0},
             Case{"left of it", square, -1, 1, 0},
             Case{"ray through a turning vertex", {0, 0, 4, 0, 4, 4, 3, 2, 2, 4, 0, 4}, 1, 2, 1},
             Case{"ray through a turning vertex, outside", {0, 0, 4, 0, 4, 4, 3, 2, 2, 4, 0, 4}, 3, 3, 0},
             Case{"ray through a passing vertex", {0, 0, 4, 0, 5, 2, 4, 4, 0, 4}, 1, 2, 1},
             Case{"ray along a horizontal run it passes", {0, 0, 4, 0, 4, 2, 5, 2, 5, 4, 0, 4}, 1, 2, 1},
             Case{"ray along a horizontal run it turns on", {0, 0, 6, 0, 6, 4, 5, 4, 5, 2, 4, 2, 4, 4, 0, 4}, 1, 2,
                  1},
             Case{"mid-side outline of a triangle", {0, 0, 0.5, 0, 1, 0, 0.5, 0.5, 0, 1, 0, 0.5}, 0.1, 0.1, 1},
         }) {
        SCOPED_TRACE(c.what);
        const auto n = static_cast<int32_t>(c.polygon.size() / 2);
        FArray<double> p(2 * n);
        for (int32_t i = 1; i <= 2 * n; ++i) p(i) = c.polygon[static_cast<std::size_t>(i - 1)];
        FArray<int32_t> flags(n);
        // Neither possible answer, so a result that ficpf failed to write would show.
        int32_t r = -1;
        ficpf(c.x, c.y, p.view(), flags.view(), n, r);
        EXPECT_EQ(r, c.inside);
    }
}

} // namespace
} // namespace voran
