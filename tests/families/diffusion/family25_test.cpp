// Family 25, plane seepage with a free surface: the group reader, the
// permeability of a cut 3-node triangle (plane and axisymmetric, against
// the geometry of its parts), the nodal permeabilities and Darcy fluxes,
// the location of the free surface on a 6-node triangle and its matrix
// against an integration of the piecewise tensor over the exact parts with
// the element library's shape functions.
#include "families/diffusion/family25.hpp"
#include "fe/family_routines.hpp"

#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// ------------------------------------------------------------ group reader

class Family25Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Family25Groups() : GroupWork(2) {}

    // The fills make untouched storage visible: a slot of vprop that prel25 leaves alone still
    // holds -1, and cont and pint start from default values, so the sizes checked after a read
    // come from that read.
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, "SBT3    ");
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
    }
    // Puts the text in the data file and makes one direct call to prel25. Any part of the text
    // beyond the group record stays unread, which lets a test check where the reader stopped.
    void read(const std::string &text) {
        data(text);
        GroupReaderCall c = reader_call(1);
        prel25(c);
    }
};

TEST_F(Family25Groups, RecordAndReducedTensor) {
    // The record runs over two lines and mixes blanks and commas: IMOD = 2, INAT = 1, then KX, KY
    // and KXY. The trailing NEXT shows that the reader consumes just these five values.
    read("2 1\n 1.E-5, 2.E-5,\n 4.E-6\nNEXT\n");
    EXPECT_EQ(kprop(1), 2);
    EXPECT_EQ(kprop(2), 1);
    // The reader stores six values from three: slots 4 to 6 hold the tensor times 1e-4, so KX =
    // 1e-5 gives 1e-9. Slot 7 must keep its fill value.
    const double expected[6] = {1e-5, 2e-5, 4e-6, 1e-9, 2e-9, 4e-10};
    for (int32_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(vprop(1 + k), expected[k]) << k;
    EXPECT_EQ(vprop(7), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(cont.nsig, 18);
    EXPECT_EQ(cont.ncomp, 2);
    EXPECT_EQ(pint.lpint, 477);
    EXPECT_EQ(pint.npg_max, 9);
}

TEST_F(Family25Groups, InactiveGroupReadsNothingButRaisesTheSizes) {
    // A zero in this slot of kprop marks the group as inactive. The reader then takes no record,
    // sets IMOD and INAT to 1 and clears the six permeabilities, while nsig and lpint reach the
    // same 18 and 477 as for an active group.
    kprop(elem.ncg - 1) = 0;
    esexe.mexe = 2;
    read("NEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(vprop(k), 0.0) << k;
    EXPECT_EQ(cont.nsig, 18);
    EXPECT_EQ(pint.lpint, 477);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string l = listing();
    EXPECT_NE(l.find("TWO-DIMENSIONAL ELEMENTS WITH FREE SURFACE"), std::string::npos) << l;
    EXPECT_NE(l.find("INACTIVE GROUP"), std::string::npos) << l;
    EXPECT_EQ(l.find("Number of elements"), std::string::npos) << l;
}

TEST_F(Family25Groups, PrintedGroup) {
    esexe.mexe = 2;
    // INAT = 2 selects the axisymmetric heading. A zero KXY is accepted as data.
    read("1 2 1.E-5 2.E-5 0.\n");
    const std::string l = listing();
    for (const char *text : {"Number of elements in group", "Material model type ...........................(IMOD) =           1",
                             "AXI-SYMMETRICAL ANALYSIS", "* * FLOW IN A POROUS MEDIUM * *", "Permeability KX", "(KY)",
                             "(KXY)", "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
}

TEST_F(Family25Groups, Refusals) {
    // Two kinds of refusal are told apart by the status file: 1001 for a record that was read but
    // holds a value out of range, 1000 for one that could not be read in full, through a
    // non-numeric field or a missing coefficient. The process exit status is 1 in both.
    for (const auto &[text, status, message] :
         {std::tuple{"3 1 1. 1. 0.\n", " 1001\n", "IMOD = 3 incorrect value"},
          std::tuple{"1 0 1. 1. 0.\n", " 1001\n", "INAT = 0 incorrect value"},
          std::tuple{"1 1 1. x 0.\n", " 1000\n", "IMOD,INAT + 3 coef permeab"},
          std::tuple{"1 1 1. 1.\n", " 1000\n", "IMOD,INAT + 3 coef permeab"}}) {
        EXPECT_EQ(exit_status_of([&] { read(text); }), 1) << text;
        EXPECT_EQ(status_file(), status) << text;
        EXPECT_NE(screen().find(message), std::string::npos) << screen();
    }
}

// ------------------------------------------------------------ permeabilities

using Tensor = std::array<double, 4>;

class Family25Permeability : public testing::ModelSandbox {
  protected:
    // vprop holds KX, KY, KXY saturated in slots 1 to 3 and reduced in 4 to 6. The other arrays
    // are sized for six nodes: two coordinates, one head and a 2x2 tensor of four values for each
    // node.
    FArray<double> vprop = FArray<double>(6), vcore = FArray<double>(12), vdle = FArray<double>(6);
    FArray<double> tensor = FArray<double>(24);

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        // The vertical is the y axis, so the routines find the pressure head of a node as its
        // total head minus y.
        verti = Verti{0.0, 1.0, 0.0};
        const double v[6] = {2.0, 3.0, 0.5, 2e-4, 3e-4, 0.5e-4};
        for (int32_t k = 1; k <= 6; ++k) vprop(k) = v[k - 1];
    }
    // The nodes (x, y) with the pressure heads p (head = p + y).
    void nodes(const std::vector<std::array<double, 2>> &x, const std::vector<double> &p) {
        // The routines are given total heads, so y is added here and tests can state pressure
        // heads directly. Tests that need a pressure head of exactly zero or very near it put that
        // node at y = 0, where the sum is free of rounding.
        for (size_t k = 0; k < x.size(); ++k) {
            vcore(int64_t(2 * k + 1)) = x[k][0];
            vcore(int64_t(2 * k + 2)) = x[k][1];
            vdle(int64_t(k + 1)) = p[k] + x[k][1];
        }
    }
    // layout starts at -1 so that the 0 expected afterwards proves that calt25 wrote it. The four
    // values come back as a full 2x2 tensor, with KXY in both middle places.
    Tensor calt(int32_t inat, int32_t imod) {
        int32_t layout = -1;
        calt25(tensor.view(), vprop.view(), vcore.view(), vdle.view(), inat, imod, layout);
        EXPECT_EQ(layout, 0);
        return {tensor(1), tensor(2), tensor(3), tensor(4)};
    }
    Tensor saturated() const { return {2.0, 0.5, 0.5, 3.0}; }
};

// A tolerance of 0.0 asks for exact equality. It is used where the element is uncut and the stored
// tensor should come through without any averaging.
void expect_tensor(const Tensor &t, const Tensor &expected, double tolerance) {
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(t[k], expected[k], tolerance) << k;
}

TEST_F(Family25Permeability, PlaneTriangle) {
    nodes({{0, 0}, {1, 0}, {0, 1}}, {-1, 1, 1});
    // Node 1 dry alone: a quarter of the area takes the reduced tensor.
    Tensor expected{};
    // With p = -1 at node 1 and 1 at the others, the zeros lie halfway along both edges from node
    // 1, so the dry triangle has 1/2 x 1/2 = 1/4 of the area. For KX this gives 0.75 x 2 + 0.25 x
    // 2e-4 = 1.50005.
    for (size_t k = 0; k < 4; ++k) expected[k] = 0.75 * saturated()[k] + 0.25 * 1e-4 * saturated()[k];
    expect_tensor(calt(1, 2), expected, 1e-15);
    nodes({{0, 0}, {1, 0}, {0, 1}}, {1, 2, 3});
    expect_tensor(calt(1, 2), saturated(), 0.0);
    nodes({{0, 0}, {1, 0}, {0, 1}}, {-1, -2, -3});
    expect_tensor(calt(1, 2), {2e-4, 0.5e-4, 0.5e-4, 3e-4}, 0.0);
    // Model 1 conducts saturated whatever the heads; another model not at all.
    expect_tensor(calt(1, 1), saturated(), 0.0);
    expect_tensor(calt(1, 3), {0, 0, 0, 0}, 0.0);
    // A head exactly at the surface is wet: node 2 alone wet by 1e-7.
    nodes({{0, 0}, {1, 0}, {0, 1}}, {-1, 0, -1});
    // t is the fraction of each edge from node 2 that is wet, and t squared is the wet share of
    // the area, about 1e-14. It adds some 2e-14 to KX, far above the 1e-18 tolerance, so treating
    // a zero head as dry would fail here.
    const double t = 1e-7 / (1e-7 + 1.0);
    const double phi = t * t;
    for (size_t k = 0; k < 4; ++k) expected[k] = 1e-4 * saturated()[k] + (1.0 - 1e-4) * saturated()[k] * phi;
    expect_tensor(calt(1, 2), expected, 1e-18);
}

// The axisymmetric tensor times the area is the integral of 2 pi r K over
// the element: the part on the lone vertex's side is the triangle of the
// vertex and the two zeros of p on its edges.
TEST_F(Family25Permeability, AxisymmetricTriangle) {
    // Node b is the lone dry vertex and x serves as the radius. The zeros lie at 0.4/1.2 = 1/3 of
    // the way from b to a and 0.4/1.6 = 1/4 of the way from b to c, so the dry part has 1/12 of
    // the plane area.
    const std::array<double, 2> a{1.0, 0.2}, b{3.0, 0.5}, c{1.5, 2.0};
    nodes({a, b, c}, {0.8, -0.4, 1.2});
    // Linear interpolation of p between the two ends. It needs heads of opposite sign: equal heads
    // would divide by zero, and two different heads of one sign put the point off the edge.
    const auto zero_on = [&](const std::array<double, 2> &from, const std::array<double, 2> &to, double pf, double pt) {
        const double s = pf / (pf - pt);
        return std::array<double, 2>{from[0] + s * (to[0] - from[0]), from[1] + s * (to[1] - from[1])};
    };
    const auto za = zero_on(b, a, -0.4, 0.8), zc = zero_on(b, c, -0.4, 1.2);
    const auto area = [](const std::array<double, 2> &p, const std::array<double, 2> &q, const std::array<double, 2> &r) {
        return 0.5 * std::fabs((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1]));
    };
    // The integral of 2 pi r over a triangle. As r is linear, the area times the radius of the
    // centroid is exact, with no quadrature needed.
    const auto ring = [&](const std::array<double, 2> &p, const std::array<double, 2> &q,
                          const std::array<double, 2> &r) {
        return 2.0 * std::numbers::pi * area(p, q, r) * (p[0] + q[0] + r[0]) / 3.0;
    };
    // The wet part is a quadrilateral; taking it as the whole minus the dry triangle avoids
    // splitting it.
    const double whole = ring(a, b, c), dry = ring(b, za, zc);
    Tensor expected{};
    // Dividing by the plane area leaves the factor 2 pi r inside the tensor, so a caller that
    // multiplies by the area obtains the volume integral.
    for (size_t k = 0; k < 4; ++k)
        expected[k] = (saturated()[k] * (whole - dry) + 1e-4 * saturated()[k] * dry) / area(a, b, c);
    expect_tensor(calt(2, 2), expected, 1e-13);
}

TEST_F(Family25Permeability, NodalTensors) {
    // Unlike calt25, calk25 does not average over the element: each node takes the full or the
    // reduced tensor from the sign of its own pressure head. Node 1 at exactly 0 is wet and node 2
    // at -1e-9 is already dry.
    nodes({{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}}, {0.0, -1e-9, 2.0, -3.0, 1.0, -0.5});
    calk25(vdle.view(), vcore.view(), vprop.view(), tensor.view(), 6);
    for (int32_t k = 1; k <= 6; ++k) {
        const double f = (k == 1 || k == 3 || k == 5) ? 1.0 : 1e-4;
        for (int32_t c = 1; c <= 4; ++c)
            EXPECT_DOUBLE_EQ(tensor(4 * (k - 1) + c), f * saturated()[size_t(c - 1)]) << k << ',' << c;
    }
}

// ------------------------------------------------------------ free surface

class Family25Surface : public Family25Permeability {
  protected:
    // surf25 renumbers the element so that the corner alone on its side of the surface becomes
    // node 1; corner receives its old number. wet is 1 when the part away from node 1 is saturated
    // and 0 when node 1's own part is. The starting values 0 and -1 match no expected result.
    FArray<int32_t> kloce = FArray<int32_t>(6);
    FreeSurfacePositions s;
    int32_t corner = 0, wet = -1;

    // A straight 6-node triangle on corners x with the pressure heads p.
    void triangle(const std::vector<std::array<double, 2>> &x, const std::vector<double> &p) {
        std::vector<std::array<double, 2>> all = x;
        // Mid-side nodes follow the corners in the order 4 on edge 1-2, 5 on 2-3 and 6 on 3-1.
        // Their heads are given separately in p, so the pressure head may be quadratic along an
        // edge.
        for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}})
            all.push_back({(x[size_t(i)][0] + x[size_t(j)][0]) / 2, (x[size_t(i)][1] + x[size_t(j)][1]) / 2});
        nodes(all, p);
        // The labels 10 to 60 differ from the node numbers, so a test can follow where each entry
        // has been moved.
        for (int32_t k = 1; k <= 6; ++k) kloce(k) = 10 * k;
        s = FreeSurfacePositions{};
        surf25(vdle.view(), vcore.view(), kloce.view(), s, corner, wet);
    }
};

TEST_F(Family25Surface, QuadraticZerosOnTheSections) {
    const std::vector<std::array<double, 2>> x{{0, 0}, {1, 0}, {0, 1}};
    triangle(x, {-1, 1, 1, -0.25, 1, -0.25});
    EXPECT_EQ(corner, 1);
    EXPECT_EQ(wet, 1);
    // Along edge 1-2 the heads -1, -0.25, 1 give p = t^2 + t - 1 with t measured from node 1, zero
    // at t = 0.618. alpha is the weight of node 1 at that point, 1 - t = 0.382. The section from
    // node 1 to the middle of edge 2-3 gives g^2 - 3g + 1 in the weight g of node 1, which has the
    // same root.
    const double root = (3.0 - std::sqrt(5.0)) / 2.0;
    EXPECT_NEAR(s.alpha, root, 1e-15);
    EXPECT_NEAR(s.beta, root, 1e-15);
    EXPECT_NEAR(s.gama, root, 1e-15);
    EXPECT_NEAR(root, 0.381966, 1e-6);
    // Concave along the edges: the linear zeros.
    triangle(x, {-1, 1, 1, 0.25, 1, 0.25});
    EXPECT_DOUBLE_EQ(s.alpha, 0.5);
    EXPECT_DOUBLE_EQ(s.beta, 0.5);
    EXPECT_DOUBLE_EQ(s.gama, 0.5);
    // Linear along edge 1-2: no single zero there, the linear zeros
    // everywhere (p3 = 3: beta = 3/4).
    triangle(x, {-1, 1, 3, 0.0, 2.0, 1.0});
    // Expected gama is the mean of the two edge values, (0.5 + 0.75) / 2 = 0.625.
    EXPECT_DOUBLE_EQ(s.alpha, 0.5);
    EXPECT_DOUBLE_EQ(s.beta, 0.75);
    EXPECT_DOUBLE_EQ(s.gama, 0.625);
    // The fallback to linear zeros is silent here; the same triangle prints its diagnostic once
    // mexe is -1.
    EXPECT_EQ(listing(), "");
    // The diagnostic print of the failing section.
    esexe.mexe = -1;
    triangle(x, {-1, 1, 3, 0.0, 2.0, 1.0});
    const std::string l = listing();
    EXPECT_NE(l.find("          Calculs incorrects dans le sous-programme SURF25\n\n\n\n          DELTA=\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("0.62500000000000000"), std::string::npos) << l;
}

TEST_F(Family25Surface, UncutElements) {
    const std::vector<std::array<double, 2>> x{{0, 0}, {1, 0}, {0, 1}};
    // The corners alone decide whether an element is cut: the negative mid-side heads are ignored,
    // and the zero at corner 3 counts as wet.
    triangle(x, {1, 2, 0, -5, -5, -5});
    EXPECT_EQ(corner, 1);
    EXPECT_EQ(wet, 1);
    // The positions are weights of node 1, so 1 shrinks node 1's part to nothing and the whole
    // element belongs to the other part, which wet = 1 declares saturated.
    EXPECT_EQ(s.alpha, 1.0);
    EXPECT_EQ(s.gama, 1.0);
    triangle(x, {-1, -2, -3, 5, 5, 5});
    EXPECT_EQ(wet, 1);
    // The dry element keeps wet = 1 but has weight 0: node 1's part, the reduced one, now covers
    // the whole element.
    EXPECT_EQ(s.beta, 0.0);
}

TEST_F(Family25Surface, LoneCornerBecomesNodeOne) {
    const std::vector<std::array<double, 2>> x{{0, 0}, {2, 0}, {0, 1}};
    triangle(x, {1, 1, -1, 0.6, 0.2, 0.1});
    EXPECT_EQ(corner, 3);
    EXPECT_EQ(wet, 1);
    // Old node 3 first, the corners in cyclic order, each mid-side node
    // between its corners.
    const int32_t order[6] = {3, 1, 2, 6, 4, 5};
    const double xs[6][2] = {{0, 1}, {0, 0}, {2, 0}, {0, 0.5}, {1, 0}, {1, 0.5}};
    for (int32_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(kloce(k), 10 * order[k - 1]) << k;
        EXPECT_EQ(vcore(2 * k - 1), xs[k - 1][0]) << k;
        EXPECT_EQ(vcore(2 * k), xs[k - 1][1]) << k;
    }
    FArray<double> flux(6);
    for (int32_t k = 1; k <= 6; ++k) flux(k) = k;
    // perm25 applies to another nodal array the permutation that surf25 made on the coordinates
    // and kloce, from the lone corner's number alone.
    perm25(flux.view(), corner, 1);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(flux(k), order[k - 1]);
    // With corner 1 the permutation is the identity, so the already permuted array must stay as it
    // is.
    perm25(flux.view(), 1, 1);
    EXPECT_EQ(flux(1), 3.0);
}

// The reference: the two parts split into triangles (node 1, Z12, Zm),
// (node 1, Zm, Z13) on node 1's side and (Z12, 2, Zm), (2, 3, Zm), (3, Z13,
// Zm) on the other, each integrated with a 7-point rule (exact for the
// quadratic integrand) through the element library's T6 shapes mapped onto
// the straight element.
std::vector<double> reference_matrix(FView<double> vcore, const FreeSurfacePositions &s, const Tensor &k1,
                                     const Tensor &k2) {
    using P = std::array<double, 2>;
    // Corners are read after surf25 has renumbered them, so x1 is the lone corner and k1 belongs
    // to its side. Coordinates of mid-side nodes are not used, since the element is assumed
    // straight.
    const P x1{vcore(1), vcore(2)}, x2{vcore(3), vcore(4)}, x3{vcore(5), vcore(6)};
    const auto bary = [&](double l1, double l2, double l3) {
        return P{l1 * x1[0] + l2 * x2[0] + l3 * x3[0], l1 * x1[1] + l2 * x2[1] + l3 * x3[1]};
    };
    // The free surface is taken as the broken line Z12, Zm, Z13, with Zm on the line from node 1
    // to the middle of edge 2-3. Each position is the weight of node 1 at its point.
    const P z12 = bary(s.alpha, 1 - s.alpha, 0), z13 = bary(s.beta, 0, 1 - s.beta),
            zm = bary(s.gama, (1 - s.gama) / 2, (1 - s.gama) / 2);
    // Library T6: node 1 at xi = 1, node 2 at eta = 1, node 3 at the origin.
    const double j11 = x1[0] - x3[0], j12 = x1[1] - x3[1], j21 = x2[0] - x3[0], j22 = x2[1] - x3[1];
    // Twice the signed area of the element. Its sign cancels in the gradients, but a zero value
    // would divide by zero, so the reference cannot serve a degenerate element.
    const double det = j11 * j22 - j12 * j21;
    static constexpr double a1 = 0.0597158717897698, b1 = 0.4701420641051151, a2 = 0.7974269853530873,
                            b2 = 0.1012865073234563;
    static constexpr double w0 = 0.225, w1 = 0.1323941527885062, w2 = 0.1259391805448271;
    // The weights sum to 1 and are therefore multiplied by the area of each part below.
    const std::array<std::array<double, 4>, 7> rule{{{1.0 / 3, 1.0 / 3, 1.0 / 3, w0},
                                                     {a1, b1, b1, w1},
                                                     {b1, a1, b1, w1},
                                                     {b1, b1, a1, w1},
                                                     {a2, b2, b2, w2},
                                                     {b2, a2, b2, w2},
                                                     {b2, b2, a2, w2}}};
    std::vector<double> m(36, 0.0);
    std::array<int32_t, 6> kn{1, 2, 3, 4, 5, 6};
    // Adds one sub-triangle with a constant tensor. The absolute value makes its vertex order
    // irrelevant, and a sub-triangle collapsed to a line or point adds nothing.
    const auto add = [&](const P &p, const P &q, const P &r, const Tensor &t) {
        const double area = 0.5 * std::fabs((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1]));
        for (const auto &g : rule) {
            const P y{g[0] * p[0] + g[1] * q[0] + g[2] * r[0], g[0] * p[1] + g[1] * q[1] + g[2] * r[1]};
            // Reference coordinates: y - x3 = xi (x1 - x3) + eta (x2 - x3).
            const double dx = y[0] - x3[0], dy = y[1] - x3[1];
            // Inverts the linear map by Cramer's rule. The shapes must be evaluated in coordinates
            // of the whole element, not of the sub-triangle, because the six functions span both
            // parts.
            const double xi = (dx * j22 - dy * j21) / det, eta = (j11 * dy - j12 * dx) / det;
            std::array<double, 6> n{};
            std::array<double, 12> d{};
            // inter1 fills d with the derivatives in xi and eta interleaved by node; just these
            // are needed for the matrix.
            inter1(xi, eta, FView<int32_t>(kn.data(), 6), FView<double>(n.data(), 6), FView<double>(d.data(), 12),
                   "SBT6    ");
            std::array<double, 12> grad{};
            for (int32_t i = 0; i < 6; ++i) {
                const double dxi = d[size_t(2 * i)], deta = d[size_t(2 * i + 1)];
                // Multiplies by the inverse Jacobian to turn the reference derivatives into
                // derivatives in x and y.
                grad[size_t(2 * i)] = (j22 * dxi - j12 * deta) / det;
                grad[size_t(2 * i + 1)] = (-j21 * dxi + j11 * deta) / det;
            }
            for (int32_t i = 0; i < 6; ++i)
                for (int32_t j = 0; j < 6; ++j) {
                    const double gxi = grad[size_t(2 * i)], gyi = grad[size_t(2 * i + 1)];
                    const double gxj = grad[size_t(2 * j)], gyj = grad[size_t(2 * j + 1)];
                    // The integrand is grad N_i . K grad N_j. The gradients of quadratic shapes
                    // are linear on a straight element, so their product is quadratic. m is stored
                    // by columns, like the tensor.
                    m[size_t(i + 6 * j)] += g[3] * area *
                                            (gxi * (t[0] * gxj + t[2] * gyj) + gyi * (t[1] * gxj + t[3] * gyj));
                }
        }
    };
    // When all three positions are 1, Z12, Zm and Z13 fall on node 1 and only (2, 3, Zm) keeps an
    // area, that of the whole element. The same five calls therefore also serve uncut elements.
    add(x1, z12, zm, k1);
    add(x1, zm, z13, k1);
    add(z12, x2, zm, k2);
    add(x2, x3, zm, k2);
    add(x3, z13, zm, k2);
    return m;
}

void expect_packed(FView<double> vke, const std::vector<double> &m, double tolerance) {
    // The tolerance is scaled by the largest entry, because a term-by-term relative error would be
    // meaningless for entries close to zero.
    double largest = 0.0;
    for (double v : m) largest = std::max(largest, std::fabs(v));
    // The packed order is the upper triangle by columns: (0,0), (0,1), (1,1), (0,2) and so on, 21
    // terms for six nodes.
    int32_t p = 0;
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i <= j; ++i) EXPECT_NEAR(vke(++p), m[size_t(i + 6 * j)], tolerance * largest) << i << ',' << j;
}

// Corners and heads are in the numbering before surf25; corner and wet are the results expected
// from it.
struct CutCase {
    const char *name;
    std::vector<std::array<double, 2>> corners;
    std::vector<double> heads; // pressure heads at the six nodes
    int32_t corner, wet;
};

// Lets the test framework name the case in its messages instead of dumping the bytes of the
// structure.
void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }

class Family25CutMatrices : public Family25Surface, public ::testing::WithParamInterface<CutCase> {};

TEST_P(Family25CutMatrices, EqualTheIntegralOfThePiecewiseTensor) {
    const CutCase &t = GetParam();
    // surf25 must run first: krig25 takes the renumbered coordinates together with s and wet, and
    // a mixture of old and new numbering would assign the tensors to the wrong parts.
    triangle(t.corners, t.heads);
    EXPECT_EQ(corner, t.corner);
    EXPECT_EQ(wet, t.wet);
    FArray<double> vke(21);
    krig25(vke.view(), vcore.view(), s, vprop.view(), wet);
    const Tensor sat = saturated(), red{2e-4, 0.5e-4, 0.5e-4, 3e-4};
    // wet names the state of the part away from node 1, so node 1's side takes the opposite
    // tensor: reduced for wet = 1, saturated for wet = 0.
    expect_packed(vke.view(), reference_matrix(vcore.view(), s, wet == 1 ? red : sat, wet == 1 ? sat : red), 1e-8);
}

// The cases cover both values of wet, a lone corner that is not node 1, the fallback to linear
// zeros and the two uncut states, in which one part has no area.
INSTANTIATE_TEST_SUITE_P(
    Family25, Family25CutMatrices,
    ::testing::Values(CutCase{"DryCornerCurvedSurface", {{0.2, 0.1}, {2.3, 0.4}, {0.9, 1.8}}, {-1, 1, 1, -0.25, 1, -0.25}, 1, 1},
                      CutCase{"WetCornerTwo", {{0.2, 0.1}, {2.3, 0.4}, {0.9, 1.8}}, {-0.8, 1.3, -0.6, 0.1, 0.2, -0.7}, 2, 0},
                      CutCase{"LinearFallback", {{0, 0}, {3, 0}, {1, 2}}, {-1, 1, 3, 0.0, 2.0, 1.0}, 1, 1},
                      CutCase{"AllWet", {{0, 0}, {3, 0}, {1, 2}}, {1, 2, 3, 1, 1, 1}, 1, 1},
                      CutCase{"AllDry", {{0, 0}, {3, 0}, {1, 2}}, {-1, -2, -3, 1, 1, 1}, 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// A degenerate element is reported on the listing, once per term and part.
TEST_F(Family25Surface, DegenerateElementIsReportedOnTheListing) {
    // Three corners on one line give an element of zero area.
    triangle({{0, 0}, {1, 0}, {2, 0}}, {-1, 1, 1, -0.25, 1, -0.25});
    FArray<double> vke(21);
    krig25(vke.view(), vcore.view(), s, vprop.view(), wet);
    const std::string l = listing();
    size_t n = 0;
    for (size_t p = l.find("KRIG25 : SURFAC ="); p != std::string::npos; p = l.find("KRIG25 : SURFAC =", p + 1)) ++n;
    // The 21 packed terms times the 2 parts make 42 messages.
    EXPECT_EQ(n, 42u) << l;
}

// ------------------------------------------------------------ element routine

class Family25Elements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family25Elements() : ElementWork(6, 12) {}
    ElementCall c;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        asse.nsym = 0;
        dtnsym.value = 0;
        verti = Verti{0.0, 1.0, 0.0};
        kprop.fill(0);
        vprop.fill(0.0);
        const double v[6] = {2.0, 3.0, 0.5, 2e-4, 3e-4, 0.5e-4};
        for (int32_t k = 1; k <= 6; ++k) vprop(k) = v[k - 1];
    }
    // Numbers nodes and equations 1 to n, so that a later renumbering can be read directly, stores
    // total heads, and runs option 1 before any other. The call stays in c, and later calls of run
    // continue with the same element.
    void element(const char *type, int32_t imod, int32_t inat, const std::vector<std::array<double, 2>> &x,
                 const std::vector<double> &p) {
        kprop(1) = imod;
        kprop(2) = inat;
        const auto n = static_cast<int32_t>(x.size());
        for (int32_t k = 1; k <= n; ++k) {
            nodes(k) = k;
            kloce(k) = k;
            vcore(2 * k - 1) = x[size_t(k - 1)][0];
            vcore(2 * k) = x[size_t(k - 1)][1];
            vdle(k) = p[size_t(k - 1)] + x[size_t(k - 1)][1];
        }
        c = element_call(1, n, n, type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem25(c);
    }
};

// The right triangle (0,0) (1,0) (0,1): K_ij = A grad N_i . K grad N_j with
// grad N = (-1,-1), (1,0), (0,1), A = 1/2; packed.
TEST_F(Family25Elements, ThreeNodeTriangleMatrices) {
    const std::vector<std::array<double, 2>> x{{0, 0}, {1, 0}, {0, 1}};
    // Worked term: K_11 = 0.5 x (2 + 0.5 + 0.5 + 3) = 3 for f = 1. One factor is enough even for a
    // cut element, because the reduced tensor is 1e-4 times the saturated one in every component.
    const auto expected = [](double f) {
        const double g[3][2] = {{-1, -1}, {1, 0}, {0, 1}};
        std::vector<double> packed;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i <= j; ++i)
                packed.push_back(0.5 * f *
                                 (g[i][0] * (2.0 * g[j][0] + 0.5 * g[j][1]) + g[i][1] * (0.5 * g[j][0] + 3.0 * g[j][1])));
        return packed;
    };
    for (const auto &[heads, factor] : {std::pair{std::vector<double>{1, 2, 3}, 1.0},
                                        std::pair{std::vector<double>{-1, -2, -3}, 1e-4},
                                        std::pair{std::vector<double>{-1, 1, 1}, 0.75 + 0.25e-4}}) {
        element("SBT3", 2, 1, x, heads);
        run(2);
        const std::vector<double> e = expected(factor);
        for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(vke(k), e[size_t(k - 1)], 1e-14) << factor << ' ' << k;
    }
    // Option 6: K times the heads.
    element("SBT3", 1, 1, x, {1, 2, 3});
    run(6);
    const std::vector<double> e = expected(1.0);
    // The heads are taken from vdle because they include the elevation: 1, 2 and 3 + 1 = 4. The
    // first row of K is at packed places 0, 1 and 3, so the expected value is 3 x 1 - 1.25 x 2 -
    // 1.75 x 4 = -6.5.
    const double h[3] = {vdle(1), vdle(2), vdle(3)};
    EXPECT_NEAR(vfe(1), e[0] * h[0] + e[1] * h[1] + e[3] * h[2], 1e-13);
}

// Option 77: the flux -K grad H with the node's own tensor, 1e4 times
// smaller at a node above the free surface.
TEST_F(Family25Elements, DarcyFluxAtTheNodes) {
    element("SBT3", 2, 1, {{0, 0}, {1, 0}, {0, 1}}, {0.5, -0.2, 0.3});
    // H = 0.5 + 0.7 x... from the nodal heads: H1 = 0.5, H2 = -0.2, H3 = 1.3.
    run(77);
    // The total head at node 3 is 0.3 + 1 = 1.3, so the gradient is (-0.2 - 0.5, 1.3 - 0.5), the
    // same at all three nodes. Node 1 then has the flux (1.0, -2.05), and node 2, whose pressure
    // head is -0.2, has 1e-4 of it.
    const double gx = -0.7, gy = 0.8;
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_NEAR(vpts(2 * k - 1), gx, 1e-14) << k;
        EXPECT_NEAR(vpts(2 * k), gy, 1e-14) << k;
        const double f = k == 2 ? 1e-4 : 1.0;
        EXPECT_NEAR(vlong(2 * k - 1), -f * (2.0 * gx + 0.5 * gy), 1e-14) << k;
        EXPECT_NEAR(vlong(2 * k), -f * (0.5 * gx + 3.0 * gy), 1e-14) << k;
    }
}

TEST_F(Family25Elements, CutSixNodeTriangleRenumbersItsEquations) {
    element("SBT6", 2, 1, {{0, 0}, {2, 0}, {0, 1}, {1, 0}, {1, 0.5}, {0, 0.5}}, {1, 1, -1, 0.6, 0.2, 0.1});
    // Values equal to the old node numbers make the permutation of vlong visible; the same array
    // is the vector multiplied by the matrix in option 66.
    for (int32_t k = 1; k <= 6; ++k) vlong(k) = k;
    run(66);
    const int32_t order[6] = {3, 1, 2, 6, 4, 5};
    for (int32_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(kloce(k), order[k - 1]);
        EXPECT_EQ(vlong(k), order[k - 1]);
    }
    // vfe = K va in the new numbering: the rows of K sum to zero.
    double total = 0.0;
    for (int32_t k = 1; k <= 6; ++k) total += vfe(k);
    EXPECT_NEAR(total, 0.0, 1e-12);
}

TEST_F(Family25Elements, OptionsNotAnsweredAndAxisymmetricSixNodeTriangles) {
    element("SBT3", 2, 1, {{0, 0}, {1, 0}, {0, 1}}, {1, 1, 1});
    // The fill value -3 shows that these options return without writing to the matrix or the
    // vector.
    vke.fill(-3.0);
    vfe.fill(-3.0);
    for (int32_t icod : {4, 24, 624, 2141}) {
        run(icod);
        EXPECT_EQ(vke(1), -3.0) << icod;
        EXPECT_EQ(vfe(1), -3.0) << icod;
    }
    // A 6-node element of model 1 in axisymmetry has its matrix, but stops
    // at a code it does not answer; of model 2 it stops at every code.
    const std::vector<std::array<double, 2>> x{{1, 0}, {2, 0}, {1, 1}, {1.5, 0}, {1.5, 0.5}, {1, 0.5}};
    element("SBT6", 1, 2, x, {1, 1, 1, 1, 1, 1});
    run(2);
    EXPECT_GT(vke(1), 0.0);
    EXPECT_EQ(exit_status_of([&] { run(24); }), 1);
    EXPECT_NE(screen().find("INAT = 2 incorrect value"), std::string::npos) << screen();
    element("SBT6", 2, 2, x, {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(exit_status_of([&] { run(2); }), 1);
}

} // namespace
} // namespace voran
