// Infinite elements: field functions (Kronecker property, sum 1 - L+),
// mapping derivatives (summing to zero for every accepted decay code), the
// worked IQ6 value and the stops of intr2i.
#include "fe/shapes/shapes.hpp"

#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// Evaluates the infinite elements through intr1i (plane) and intr2i (solid) and checks field
// values, field derivatives and mapping derivatives. A table lists each type with its dimension,
// node count and decay codes; eval turns a table entry, a point and a code into three arrays, and
// node_positions asks coloc1 or coloc2 for the nodes. The general tests loop over the whole table,
// while the worked tests pick entries by index. The last test calls eval with entries of its own
// to provoke the stops of intr2i.
struct Infinite {
    std::string type;
    int ndim;
    int inel;
    std::vector<int32_t> codes; // accepted decay codes
};

const std::vector<Infinite> &infinite_shapes() {
    // Built once and returned by reference. Entries 0 (IQ6) and 1 (IT4) are addressed by index in
    // tests below, so new types belong at the end. Each code list needs at least one code, because
    // the Kronecker test reads codes[0].
    static const std::vector<Infinite> shapes = {
        {"MBIQ6   ", 2, 6, {110, 111, 112, 113, 210, 211, 212, 213}},
        {"MBIT4   ", 2, 4, {110, 113}},
        {"MTIH16  ", 3, 16, {110, 111, 210, 211}},
        {"MTIP12  ", 3, 12, {110, 111}},
    };
    return shapes;
}

// Field values n, field derivatives d and mapping derivatives m; d and m hold ndim entries per
// node, one node after another.
struct Out {
    std::vector<double> n, d, m;
};

Out eval(const Infinite &s, const double *p, int32_t code) {
    // The sizes cover 27 nodes and 3 directions whatever the type. Entries a routine does not
    // write stay zero.
    Out o{std::vector<double>(27, 0.0), std::vector<double>(81, 0.0), std::vector<double>(81, 0.0)};
    std::vector<int32_t> kprop(50, 0), kn(27, 1);
    // The decay code travels in the first word of the property list.
    kprop[0] = code;
    FView<int32_t> kp(kprop.data(), 50), k(kn.data(), 27);
    // ndim alone selects the routine, not the type name. The stop test relies on this to send a
    // plane type to intr2i. For ndim 2 only p[0] and p[1] are read, so a two-entry point is
    // enough.
    if (s.ndim == 2)
        intr1i(p[0], p[1], k, FView<double>(o.n.data(), 27), FView<double>(o.d.data(), 81),
               FView<double>(o.m.data(), 81), kp, s.type);
    else
        intr2i(p[0], p[1], p[2], k, FView<double>(o.n.data(), 27), FView<double>(o.d.data(), 81),
               FView<double>(o.m.data(), 81), kp, s.type);
    return o;
}

std::vector<double> node_positions(const Infinite &s) {
    std::vector<double> c(81, 0.0);
    std::vector<int32_t> kn(27, 1);
    if (s.ndim == 2)
        coloc1(FView<int32_t>(kn.data(), 27), FView<double>(c.data(), 81), s.type);
    else
        coloc2(FView<int32_t>(kn.data(), 27), FView<double>(c.data(), 81), s.type);
    return c;
}

TEST(InfiniteShapes, FieldIsKroneckerAtTheNodes) {
    for (const Infinite &s : infinite_shapes()) {
        const std::vector<double> c = node_positions(s);
        for (int j = 0; j < s.inel; ++j) {
            // Node j starts at entry ndim * j of the positions. All nodes are at finite places,
            // where L+ is zero, so the Kronecker property can hold although the sum is not 1
            // elsewhere.
            const Out o = eval(s, &c[s.ndim * j], s.codes[0]);
            for (int i = 0; i < s.inel; ++i)
                EXPECT_NEAR(o.n[i], i == j ? 1.0 : 0.0, 1e-14) << s.type << " N" << i + 1 << " at node " << j + 1;
        }
    }
}

// L+(t) = t (t + 1) / 2 of the infinite direction: eta for IQ6 and IT4 (whose
// field is Lagrange in both directions, so its sum is (1 - L+(xi)) (1 - L+(eta))),
// zeta for the solids.
double expected_field_sum(const Infinite &s, const double *p) {
    // L+ is the quadratic Lagrange function of the end t = 1, which has no node here. The
    // functions of t = -1 and t = 0 therefore add up to 1 - L+. At t = 0.4, L+ = 0.28 and the sum
    // is 0.72.
    const auto lp = [](double t) { return 0.5 * t * (t + 1.0); };
    // At (0.3, 0.4) the two factors are 1 - 0.195 and 1 - 0.28, so the IT4 sum is 0.805 * 0.72 =
    // 0.5796.
    if (s.type == "MBIT4   ") return (1.0 - lp(p[0])) * (1.0 - lp(p[1]));
    return 1.0 - lp(p[s.ndim - 1]);
}

TEST(InfiniteShapes, FieldSumsAndMappingDerivativeSums) {
    const double points[3][3] = {{0.3, 0.4, 0.5}, {-0.6, -0.2, -0.9}, {0.1, 0.7, 0.2}};
    // For a step of 1e-6 both the truncation error (order h squared) and the rounding error (about
    // 1e-16 / h) stay well below the 1e-7 allowed.
    const double h = 1e-6;
    for (const Infinite &s : infinite_shapes()) {
        for (const auto &p : points) {
            if (s.ndim == 3 && p[0] + p[1] > 1.0 && s.type == "MTIP12  ") continue;
            for (int32_t code : s.codes) {
                const Out o = eval(s, p, code);
                double sum = 0.0, dsum[3] = {0, 0, 0}, msum[3] = {0, 0, 0};
                for (int i = 0; i < s.inel; ++i) {
                    sum += o.n[i];
                    for (int a = 0; a < s.ndim; ++a) {
                        dsum[a] += o.d[s.ndim * i + a];
                        msum[a] += o.m[s.ndim * i + a];
                    }
                }
                EXPECT_NEAR(sum, expected_field_sum(s, p), 1e-13) << s.type << " code " << code;
                // Mapping derivatives that sum to zero make the Jacobian independent of a shift of
                // all nodes. IT4 is exempt from this check; its mapping derivatives are only
                // compared between two codes further down.
                if (s.type != "MBIT4   ") {
                    for (int a = 0; a < s.ndim; ++a)
                        EXPECT_NEAR(msum[a], 0.0, 1e-12) << s.type << " code " << code << " direction " << a;
                }
                // Field derivatives against central differences.
                for (int a = 0; a < s.ndim; ++a) {
                    // All three coordinates are copied even for plane shapes; the third is then
                    // simply not read.
                    double pp[3] = {p[0], p[1], p[2]}, pm[3] = {p[0], p[1], p[2]};
                    pp[a] += h;
                    pm[a] -= h;
                    // Only the field has values to difference. eval returns no mapping values, so
                    // m is checked by its sums and by the worked cases.
                    const Out op = eval(s, pp, code), om = eval(s, pm, code);
                    for (int i = 0; i < s.inel; ++i)
                        EXPECT_NEAR(o.d[s.ndim * i + a], (op.n[i] - om.n[i]) / (2 * h), 1e-7) << s.type;
                }
            }
        }
    }
}

TEST(InfiniteShapes, IQ6MappingDerivativeOfNode1WithCode110) {
    const double p[2] = {0.3, 0.4};
    const Out o = eval(infinite_shapes()[0], p, 110);
    // (xi - 1/2) (-2 eta) / (1 - eta)
    EXPECT_NEAR(o.m[0], (0.3 - 0.5) * (-0.8) / 0.6, 1e-15);
    // The same number written out: 0.16 / 0.6 = 0.2666..., which guards against a slip shared by
    // the formula and the code.
    EXPECT_NEAR(o.m[0], 0.26666666666666666, 1e-15);
}

// The mapping of code 110 along a line from x- = 1 (t = -1) to x0 = 2 (t = 0):
// x(t) = 2 x- - x0 + 2 (x0 - x-) / (1 - t), dx/dt = 2 (x0 - x-) / (1 - t)^2.
TEST(InfiniteShapes, Code110MapsALineToInfinityLikeOneOverOneMinusT) {
    const Infinite &s = infinite_shapes()[0];
    // t = 1 stands for infinity and would divide by zero, so the points stop at 0.9, where dx/dt
    // is already 2 / 0.01 = 200.
    for (double t : {-0.5, 0.0, 0.5, 0.9}) {
        const double p[2] = {0.0, t};
        const Out o = eval(s, p, 110);
        // Nodes 5 (0, -1) and 6 (0, 0) on the line xi = 0, at x = 1 and x = 2.
        const double dxdt = o.m[2 * 4 + 1] * 1.0 + o.m[2 * 5 + 1] * 2.0;
        EXPECT_NEAR(dxdt, 2.0 / ((1 - t) * (1 - t)), 1e-12) << t;
    }
}

TEST(InfiniteShapes, IT4IgnoresTheDecayCode) {
    const Infinite &s = infinite_shapes()[1];
    const double p[2] = {-0.3, 0.45};
    const Out a = eval(s, p, 110), b = eval(s, p, 113);
    // The comparison is exact: the code must not enter the arithmetic at all, not merely have a
    // small effect.
    EXPECT_EQ(a.n, b.n);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.m, b.m);
}

TEST(InfiniteShapes, IQ6WithAnUnknownCodeHasZeroMappingDerivatives) {
    const double p[2] = {0.2, 0.1};
    // intr1i is called directly because eval fills m with zeros, which would hide whether zeros
    // were written. Starting from 9 makes them visible.
    Out o{std::vector<double>(27, 0.0), std::vector<double>(81, 0.0), std::vector<double>(81, 9.0)};
    std::vector<int32_t> kprop(50, 0), kn(27, 1);
    // 1 is not among the codes listed for IQ6. The result is a zero mapping rather than a stop.
    kprop[0] = 1;
    intr1i(p[0], p[1], FView<int32_t>(kn.data(), 27), FView<double>(o.n.data(), 27), FView<double>(o.d.data(), 81),
           FView<double>(o.m.data(), 81), FView<int32_t>(kprop.data(), 50), "MBIQ6   ");
    for (int k = 0; k < 12; ++k) EXPECT_EQ(o.m[k], 0.0);
    // Six nodes times two directions are 12 entries; the thirteenth must keep its 9.
    EXPECT_EQ(o.m[12], 9.0);
    // An IH16 type name: intr1i writes nothing.
    Out untouched{std::vector<double>(27, 3.0), std::vector<double>(81, 3.0), std::vector<double>(81, 3.0)};
    intr1i(p[0], p[1], FView<int32_t>(kn.data(), 27), FView<double>(untouched.n.data(), 27),
           FView<double>(untouched.d.data(), 81), FView<double>(untouched.m.data(), 81),
           FView<int32_t>(kprop.data(), 50), "MTIH16  ");
    // A type that intr1i does not handle passes without any message, unlike in intr2i, so a caller
    // gets its old array contents back.
    EXPECT_EQ(untouched.n, std::vector<double>(27, 3.0));
    EXPECT_EQ(untouched.m, std::vector<double>(81, 3.0));
}

class InfiniteStops : public FeFixture {};

TEST_F(InfiniteStops, Intr2iRefusesOtherTypesAndDecayCodes) {
    const double p[3] = {0.1, 0.1, 0.1};
    // A plane type declared with ndim 3, which makes eval choose intr2i. The code list may stay
    // empty because eval does not read it.
    const Infinite iq6{"MBIQ6   ", 3, 6, {}};
    EXPECT_EQ(stops([&] { eval(iq6, p, 110); }), 1);
    EXPECT_NE(screen().find("               * * * MAUVAIS TYPE D ELEMENT (INTERI2) * * *"), std::string::npos);
    const Infinite ip12{"MTIP12  ", 3, 12, {}};
    // 210 is accepted for IH16 but not for IP12, so the refusal depends on the pair of type and
    // code.
    EXPECT_EQ(stops([&] { eval(ip12, p, 210); }), 1);
    // The 61 blanks belong to the expected text; the message keeps a fixed width up to its closing
    // stars.
    EXPECT_NE(screen().find("* * * MAUVAIS TYPE DE DECROISSANCE (INTERI2) *" + std::string(61, ' ') + "* *"),
              std::string::npos);
    const Infinite ih16{"MTIH16  ", 3, 16, {}};
    // Here -1 means that the call returned without a stop. It confirms that code 210 itself is
    // valid.
    EXPECT_EQ(stops([&] { eval(ih16, p, 210); }), -1);
}

} // namespace
} // namespace voran
