// The integration rule of each element shape.  Tensor products run the
// first coordinate slowest and the last fastest: point (i - 1) n + j of an
// n x n rule is (x(i), x(j)) with weight w(i) w(j); a prism takes the
// triangle point outer and the Gauss point in zeta inner.  ICOD 11 gives
// the reduced rule of Q8, KLB3, T6, T10 (plane), H20 and T10 (solid).
#include "fe/shapes/integration.hpp"

#include "fe/shapes/newton_cotes.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shape_algebra.hpp"
#include "kernel/messages.hpp"

#include <array>

namespace voran {

using shape_algebra::chars_are;

namespace {

// Turns an element type name into integration points and weights. cpint1 serves plane and line
// shapes, cpint2 solids: each runs through a chain of name tests, and the first match fixes the
// point counts and fills the arrays from entry 1 on, mostly through a helper that also sets npi.
// The helpers take one-dimensional and triangle rules from gausst and hammer and multiply them
// where the shape is a product. A name that matches no test reaches errtyp with npi and the arrays
// not yet written.
struct Gauss {
    // Five entries hold the longest rule gausst has; entries past n stay zero. What gausst writes
    // as x(1) is read below as x[0].
    std::array<double, 5> x{}, w{};
    explicit Gauss(int32_t n) { gausst(n, FView<double>(x.data(), 5), FView<double>(w.data(), 5)); }
};

// For n = 2 and a = 0.577 the points are (-a, -a), (-a, a), (a, -a), (a, a), each of weight 1; the
// sum 4 is the area of the square.
void gauss_square(int32_t n, int32_t &npi, FView<double> &w, FView<double> &xi, FView<double> &eta) {
    const Gauss g(n);
    npi = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            ++npi;
            xi(npi) = g.x[i];
            eta(npi) = g.x[j];
            w(npi) = g.w[i] * g.w[j];
        }
}

void gauss_cube(int32_t n, int32_t &npi, FView<double> &w, FView<double> &xi, FView<double> &eta,
                FView<double> &zeta) {
    const Gauss g(n);
    npi = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l) {
                ++npi;
                xi(npi) = g.x[i];
                eta(npi) = g.x[j];
                zeta(npi) = g.x[l];
                w(npi) = g.w[i] * g.w[j] * g.w[l];
            }
}

void gauss_line(int32_t n, int32_t &npi, FView<double> &w, FView<double> &xi, FView<double> &eta) {
    const Gauss g(n);
    for (int i = 0; i < n; ++i) {
        xi(i + 1) = g.x[i];
        // A line has no second coordinate, but eta is still set so that each point is a complete
        // (xi, eta) pair.
        eta(i + 1) = 0.0;
        w(i + 1) = g.w[i];
    }
    npi = n;
}

// npi simply repeats n, so n must be a count that hammer tabulates (3, 4, 6, 7 or 12); for n = 5
// the arrays would keep their old contents.
void triangle(int32_t n, int32_t &npi, FView<double> &w, FView<double> &xi, FView<double> &eta) {
    hammer(n, xi, eta, w);
    npi = n;
}

void prism(int32_t nt, int32_t nz, int32_t &npi, FView<double> &w, FView<double> &xi, FView<double> &eta,
           FView<double> &zeta) {
    std::array<double, 12> tx{}, ty{}, tw{};
    hammer(nt, FView<double>(tx.data(), 12), FView<double>(ty.data(), 12), FView<double>(tw.data(), 12));
    const Gauss g(nz);
    npi = 0;
    for (int t = 0; t < nt; ++t)
        for (int l = 0; l < nz; ++l) {
            ++npi;
            xi(npi) = tx[t];
            eta(npi) = ty[t];
            zeta(npi) = g.x[l];
            // The weights sum to 1/2 times 2 = 1, the prism's volume. With nt = 3 and nz = 2,
            // points 1 and 2 share the triangle point (1/6, 1/6) and weigh 1/6 each.
            w(npi) = tw[t] * g.w[l];
        }
}

} // namespace

void cpint1(FView<int32_t> /*kn*/, int32_t &npi, FView<double> w, FView<double> xi, FView<double> eta, int32_t icod,
            std::string_view type) {
    const bool reduced = icod == 11;
    if (chars_are(type, 3, "Q8")) return gauss_square(reduced ? 2 : 3, npi, w, xi, eta);
    if (chars_are(type, 3, "Q4") || chars_are(type, 3, "QF")) return gauss_square(2, npi, w, xi, eta);
    if (chars_are(type, 3, "Q9") || chars_are(type, 3, "QT")) return gauss_square(3, npi, w, xi, eta);
    if (chars_are(type, 3, "Q6")) {
        // Simpson in xi times the one-point rule eta = 0 of weight 2.
        std::array<double, 5> x{}, c{};
        cotes(3, FView<double>(x.data(), 5), FView<double>(c.data(), 5));
        for (int i = 0; i < 3; ++i) {
            xi(i + 1) = x[i];
            eta(i + 1) = 0.0;
            // Simpson's 1/3, 4/3, 1/3 become 2/3, 8/3, 2/3, which sum to 4 like the weights of a
            // full square rule.
            w(i + 1) = 2.0 * c[i];
        }
        npi = 3;
        return;
    }
    // The line shapes are matched from character 1, because their names carry no two-letter prefix
    // before the code.
    if (chars_are(type, 1, "KLB2")) return gauss_line(2, npi, w, xi, eta);
    if (chars_are(type, 1, "KLB3")) return gauss_line(reduced ? 2 : 3, npi, w, xi, eta);
    if (chars_are(type, 3, "T3")) return triangle(3, npi, w, xi, eta);
    if (chars_are(type, 3, "T6")) return triangle(reduced ? 6 : 7, npi, w, xi, eta);
    if (chars_are(type, 3, "T10")) return triangle(reduced ? 7 : 12, npi, w, xi, eta);
    if (chars_are(type, 3, "T15")) return triangle(12, npi, w, xi, eta);
    if (chars_are(type, 3, "IQ6") || chars_are(type, 3, "IT4")) return gauss_square(3, npi, w, xi, eta);
    errtyp("CPINT1", type, 2, 1);
}

void cpint2(FView<int32_t> /*kn*/, int32_t &npi, FView<double> w, FView<double> xi, FView<double> eta,
            FView<double> zeta, int32_t icod, std::string_view type) {
    const bool reduced = icod == 11;
    if (chars_are(type, 3, "H8") || chars_are(type, 3, "H16")) return gauss_cube(2, npi, w, xi, eta, zeta);
    if (chars_are(type, 3, "H20")) return gauss_cube(reduced ? 2 : 3, npi, w, xi, eta, zeta);
    if (chars_are(type, 3, "H27") || chars_are(type, 3, "HT")) return gauss_cube(3, npi, w, xi, eta, zeta);
    if (chars_are(type, 3, "P6")) return prism(3, 2, npi, w, xi, eta, zeta);
    if (chars_are(type, 3, "P12")) return prism(6, 2, npi, w, xi, eta, zeta);
    if (chars_are(type, 3, "P15") || chars_are(type, 3, "P18")) return prism(6, 3, npi, w, xi, eta, zeta);
    if (chars_are(type, 3, "T4")) {
        // A count of 1 has no case of its own in tetra and takes its default, the centroid with
        // weight 1/6.
        tetra(1, xi, eta, zeta, w);
        npi = 1;
        return;
    }
    if (chars_are(type, 3, "T10")) {
        // npi is set first because it is also the count handed to tetra.
        npi = reduced ? 5 : 15;
        tetra(npi, xi, eta, zeta, w);
        return;
    }
    if (chars_are(type, 3, "IH16")) return gauss_cube(3, npi, w, xi, eta, zeta);
    if (chars_are(type, 3, "IP12")) return prism(6, 3, npi, w, xi, eta, zeta);
    errtyp("CPINT2", type, 2, 1);
}

} // namespace voran
