// Integration data of the standard shells: the points and weights of each
// shell type and the shape functions at them, in the layouts of
// families/shells/family05.hpp.  The 8-node shell is integrated with the reduced
// 2 x 2 rule in its plane for stiffness and stresses and with the full 3 x 3
// rule for mass.
#include "families/shells/family05.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

// Only the first four characters of type are compared, so a longer string with the same start also
// matches; name must itself have four characters for the test to succeed.
bool is(std::string_view type, std::string_view name) { return type.substr(0, 4) == name; }

// Shape functions and derivatives of the named plane shape at the points,
// N from word n_at of q (n a point) and derivatives from word dn_at (2n a
// point).
void shapes_at_points(FView<int32_t> kn, FView<double> q, int32_t n, int32_t npi, const double *xi, const double *eta,
                      int64_t n_at, int64_t dn_at, std::string_view shape) {
    // Each point takes n words of values and 2n of derivatives: with n = 8, point 3 starts 16
    // words after n_at and 32 after dn_at. The two blocks must not overlap, which the callers
    // ensure through the offsets they pass.
    for (int32_t p = 1; p <= npi; ++p)
        inter1(xi[p - 1], eta[p - 1], kn, q.at(n_at + int64_t(p - 1) * n), q.at(dn_at + int64_t(p - 1) * 2 * n),
               shape);
}

} // namespace

// Weights come first in this argument list, but last in that of hammer. The flat shapes COT3 and
// COQ4 leave zeta untouched, and an unknown type leaves npi and the four arrays as they were.
void cpint5(std::string_view type, FView<double> w, FView<double> xi, FView<double> eta, FView<double> zeta,
            int32_t &npi) {
    std::array<double, 2> g{}, gw{};
    gausst(2, FView<double>(g.data(), 2), FView<double>(gw.data(), 2));
    if (is(type, "COT3")) {
        npi = 6;
        hammer(6, xi, eta, w);
    } else if (is(type, "COQ4")) {
        npi = 4;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) {
                // eta runs fastest: i = 2, j = 1 gives point 3, at (g[1], g[0]).
                const int p = 2 * (i - 1) + j;
                xi(p) = g[i - 1];
                eta(p) = g[j - 1];
                w(p) = gw[i - 1] * gw[j - 1];
            }
    } else if (is(type, "COT6")) {
        npi = 12;
        std::array<double, 6> hx{}, hy{}, hw{};
        hammer(6, FView<double>(hx.data(), 6), FView<double>(hy.data(), 6), FView<double>(hw.data(), 6));
        for (int j = 1; j <= 6; ++j)
            for (int k = 1; k <= 2; ++k) {
                // The two thickness points of a plane point are neighbours: j = 3 fills points 5
                // and 6, which differ in zeta only.
                const int p = 2 * (j - 1) + k;
                xi(p) = hx[j - 1];
                eta(p) = hy[j - 1];
                zeta(p) = g[k - 1];
                // The two-point Gauss weights across the thickness are both 1, so the plane weight
                // is stored without a further factor; the 12 weights therefore add up to twice the
                // sum of the plane rule.
                w(p) = hw[j - 1];
            }
    } else if (is(type, "COQ8")) {
        npi = 8;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j)
                for (int k = 1; k <= 2; ++k) {
                    // zeta runs fastest, then eta, then xi: i = 2, j = 1, k = 2 gives point 6.
                    const int p = 4 * (i - 1) + 2 * (j - 1) + k;
                    xi(p) = g[i - 1];
                    eta(p) = g[j - 1];
                    zeta(p) = g[k - 1];
                    w(p) = gw[i - 1] * gw[j - 1];
                }
    }
}

// The triangle has the same 12 points as in cpint5, and only the quadrilateral changes rule. The
// count is not returned, so the caller must know it: 12 or 18.
void cpint5m(std::string_view type, FView<double> w, FView<double> xi, FView<double> eta, FView<double> zeta) {
    if (is(type, "COT6")) {
        int32_t npi = 0;
        cpint5(type, w, xi, eta, zeta, npi);
        return;
    }
    if (!is(type, "COQ8")) return;
    std::array<double, 2> g{}, gw{};
    std::array<double, 3> g3{}, w3{};
    gausst(2, FView<double>(g.data(), 2), FView<double>(gw.data(), 2));
    gausst(3, FView<double>(g3.data(), 3), FView<double>(w3.data(), 3));
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 2; ++k) {
                // Same order as in cpint5, with three eta points per xi: i = 3, j = 2, k = 1 gives
                // point 15.
                const int p = 6 * (i - 1) + 2 * (j - 1) + k;
                xi(p) = g3[i - 1];
                eta(p) = g3[j - 1];
                zeta(p) = g[k - 1];
                w(p) = w3[i - 1] * w3[j - 1];
            }
}

// The layout of q depends on n, and its blocks follow one another without gaps, so a change to one
// block's size moves the start of all later ones. Any n other than 3, 4, 6 or 8 writes nothing.
void shell_block(FView<int32_t> kn, FView<double> q, int32_t n, int32_t npi, const double *w, const double *xi,
                 const double *eta, const double *zeta) {
    if (n == 3) {
        for (int32_t p = 1; p <= npi; ++p) q(p) = w[p - 1];
        // The linear triangle keeps its values only: its derivatives go to a
        // scratch block.
        std::array<double, 6> scratch{};
        for (int32_t p = 1; p <= npi; ++p)
            inter1(xi[p - 1], eta[p - 1], kn, q.at(npi + 1 + int64_t(p - 1) * 3), FView<double>(scratch.data(), 6),
                   "MBT3");
        // With 6 points, the weights fill words 1 to 6, the linear values 7 to 24, the six-node
        // values 25 to 60 and their derivatives 61 to 132.
        shapes_at_points(kn, q, 6, npi, xi, eta, 4 * npi + 1, 10 * npi + 1, "MBT6");
    } else if (n == 4) {
        for (int32_t p = 1; p <= npi; ++p) {
            q(p) = w[p - 1];
            q(npi + p) = xi[p - 1];
            q(2 * npi + p) = eta[p - 1];
        }
        // With 4 points, the four-node values start at word 13 and their derivatives at 29; the
        // eight-node values follow at 61 and their derivatives at 93, ending at 156.
        shapes_at_points(kn, q, 4, npi, xi, eta, 3 * npi + 1, 7 * npi + 1, "MBQ4");
        shapes_at_points(kn, q, 8, npi, xi, eta, 15 * npi + 1, 23 * npi + 1, "MBQ8");
    } else if (n == 6 || n == 8) {
        for (int32_t p = 1; p <= npi; ++p) {
            // Here zeta precedes the weights, whereas the flat shells start with the weights.
            q(p) = zeta[p - 1];
            q(npi + p) = w[p - 1];
        }
        shapes_at_points(kn, q, n, npi, xi, eta, 2 * int64_t{npi} + 1, int64_t{npi} * (n + 2) + 1,
                         n == 6 ? "MBT6" : "MBQ8");
    }
}

void int5(FView<int32_t> kn, FView<double> q, int32_t /*n*/, int32_t &npi, std::string_view type) {
    // The node count is taken from the type, not from the unnamed argument; an unknown type
    // returns with npi and q unchanged.
    const int32_t nodes = is(type, "COT3") ? 3 : is(type, "COQ4") ? 4 : is(type, "COT6") ? 6 : is(type, "COQ8") ? 8 : 0;
    if (nodes == 0) return;
    std::array<double, 18> w{}, xi{}, eta{}, zeta{};
    auto v = [](std::array<double, 18> &a) { return FView<double>(a.data(), 18); };
    cpint5(type, v(w), v(xi), v(eta), v(zeta), npi);
    shell_block(kn, q, nodes, npi, w.data(), xi.data(), eta.data(), zeta.data());
}

// Fills q in the layout shell_block gives curved shells. n sets both the strides and the shape, so
// it must agree with type: 6 for COT6, 8 for COQ8.
void int5m(FView<int32_t> kn, FView<double> q, int32_t &npi, int32_t n, std::string_view type) {
    if (is(type, "COT6"))
        npi = 12;
    else if (is(type, "COQ8"))
        npi = 18;
    else
        return;
    std::array<double, 18> xi{}, eta{}, w{};
    // q itself is passed as the zeta array, so the thickness coordinates land directly in words 1
    // to npi.
    cpint5m(type, FView<double>(w.data(), 18), FView<double>(xi.data(), 18), FView<double>(eta.data(), 18), q);
    for (int32_t p = 1; p <= npi; ++p) q(npi + p) = w[p - 1];
    // For 18 points and 8 nodes, the values fill words 37 to 180 and the derivatives 181 to 468.
    shapes_at_points(kn, q, n, npi, xi.data(), eta.data(), 2 * int64_t{npi} + 1, int64_t{npi} * (n + 2) + 1,
                     n == 6 ? "MBT6" : "MBQ8");
}

} // namespace voran
