// The Rice integral of a crack tip along an open polygonal contour from one
// lip around the tip to the other, in the crack frame (x1 along the crack,
// x2 normal to it):
//   J = sum_s L_s [ W n1 - (sig11 n1 + sig12 n2) eps11 - (sig12 n1 + sig22 n2) du2/dx1 ],
//   W = (sig11 eps11 + sig22 eps22 + sig12 gam12) / 2,
// the values of a segment being the means of its two ends, each end
// interpolated in its element from nodal values smoothed over the elements
// around the node (the crack-tip elements "R..." left out), and
// (n1, n2) = (dy', -dx') / L_s, outwards for a contour turning
// counter-clockwise around the tip.  du1/dx1 is taken as eps11; the zz
// components do not enter.  Contour points lie in MBT6 or MBQ8 elements.
#include "modules/fracture/fracture.hpp"

#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

namespace {

// Size of the fixed local arrays for one element. The copying loops stop at this count, while the
// summing loops run to the element's own node count, so an element passed to them must have at
// most nine nodes.
constexpr int32_t kMaxNodes = 9;
// Tolerance in natural coordinates, not in lengths. A point on an edge shared by two elements can
// pass in both, and the first one tried is then taken.
constexpr double kInside = 1e-6;

// Compares just the first four characters, so whatever follows them in the type name does not
// matter.
bool mapped_type(std::string_view type) {
    return type.substr(0, 4) == "MBT6" || type.substr(0, 4) == "MBQ8";
}

// kpnte holds the start of each element's entries, so it needs one more entry after the last
// element for this difference to work.
int32_t node_count(const RiceArgs &a, int32_t e) { return a.kpnte(e + 1) - a.kpnte(e); }

// A view straight into knte, numbered from 1, not a copy; a write through it would change the
// mesh.
FView<int32_t> nodes_of(const RiceArgs &a, int32_t e) {
    return FView<int32_t>(&a.knte(a.kpnte(e)), node_count(a, e));
}

// x, y of the nodes of element e.
void element_coordinates(const RiceArgs &a, int32_t e, std::array<double, 2 * kMaxNodes> &xy) {
    // vcorg holds two values per node: node 5 has its x at 9 and its y at 10. The result keeps the
    // same x, y pairing in local node order.
    const int32_t n = node_count(a, e);
    for (int32_t k = 1; k <= n && k <= kMaxNodes; ++k) {
        const int64_t node = a.knte(a.kpnte(e) + k - 1);
        xy[2 * static_cast<std::size_t>(k - 1)] = a.vcorg(2 * node - 1);
        xy[2 * static_cast<std::size_t>(k - 1) + 1] = a.vcorg(2 * node);
    }
}

// Newton's inverse mapping; `checked` tests the Jacobian.
void locate(FView<double> vcore, FView<int32_t> kn, double x, double y, double &xi, double &eta, int32_t nnel,
            int32_t &fail, int32_t &iterations, bool checked) {
    // The shape functions are chosen from the node count alone: 6 gives the triangle and any other
    // count the quadrilateral, so callers must filter the types first.
    const std::string_view type = nnel == 6 ? "MBT6" : "MBQ8";
    std::array<double, kMaxNodes> vn{};
    std::array<double, 2 * kMaxNodes> vdn{};
    std::array<double, 4> vinv{};
    FView<double> n(vn.data(), kMaxNodes), dn(vdn.data(), 2 * kMaxNodes), inv(vinv.data(), 4);
    // The point is found within 1e-8 of the element's extent, in any units.
    double xlo = vcore(1), xhi = vcore(1), ylo = vcore(2), yhi = vcore(2);
    for (int32_t k = 2; k <= nnel; ++k) {
        xlo = std::min(xlo, vcore(2 * k - 1)), xhi = std::max(xhi, vcore(2 * k - 1));
        ylo = std::min(ylo, vcore(2 * k)), yhi = std::max(yhi, vcore(2 * k));
    }
    // The larger side of the bounding box sets the scale: an element 2 wide and 0.5 high gives a
    // tolerance of 2e-8 on both residuals.
    const double near = 1e-8 * std::max(xhi - xlo, yhi - ylo);
    // The start is the natural origin, which is the centre of the quadrilateral but a corner of
    // the triangle.
    xi = 0.0, eta = 0.0, fail = 0, iterations = 0;
    for (;;) {
        inter1(xi, eta, kn, n, dn, type);
        double det = 0.0;
        if (checked)
            jac(inv, dn, vcore, det, 1, 2, nnel);
        else
            jacmec(inv, dn, vcore, det, 1, 2, nnel);
        double xc = 0.0, yc = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            xc += n(k) * vcore(2 * k - 1);
            yc += n(k) * vcore(2 * k);
        }
        const double f = x - xc, g = y - yc;
        // This test comes before the convergence test, so a point has to be reached within ten
        // corrections. Residuals that become NaN fail every comparison below and therefore also
        // end here with fail set.
        if (iterations > 10) {
            fail = 1;
            break;
        }
        if (std::fabs(f) <= near && std::fabs(g) <= near) break;
        // Newton step from the residual (f, g): inv(1) and inv(2) are the x and y derivatives of
        // xi, inv(3) and inv(4) those of eta. node_derivative relies on the same layout.
        xi += inv(1) * f + inv(2) * g;
        eta += inv(3) * f + inv(4) * g;
        ++iterations;
    }
    // Rounds away the last iteration error at the special positions 0, 1 and -1, so that
    // 0.999999995 becomes 1 and a contour point lying on a node or an edge gets exact natural
    // coordinates. It is applied after a failure too.
    auto snap = [](double &v) {
        if (std::fabs(v) < 1e-8)
            v = 0.0;
        else if (std::fabs(std::fabs(v) - 1.0) <= 1e-8)
            v = v > 1e-8 ? 1.0 : -1.0;
    };
    snap(xi);
    snap(eta);
}

// The triangle is tested on its three area coordinates, each between 0 and 1, the quadrilateral on
// xi and eta between -1 and 1. For a triangle, (0.7, 0.7) is rejected because the third coordinate
// is -0.4.
bool inside(std::string_view type, double xi, double eta) {
    if (type.substr(0, 4) == "MBT6") {
        const double z = 1.0 - xi - eta;
        return xi >= -kInside && xi <= 1.0 + kInside && eta >= -kInside && eta <= 1.0 + kInside && z >= -kInside &&
               z <= 1.0 + kInside;
    }
    return xi >= -1.0 - kInside && xi <= 1.0 + kInside && eta >= -1.0 - kInside && eta <= 1.0 + kInside;
}

// Maps the point into element e; true when it lies inside.
bool try_element(const RiceArgs &a, int32_t e, double x, double y, double &xi, double &eta) {
    // Other element types are refused before any mapping, with xi and eta left as they were.
    if (!mapped_type(a.ktype(e))) return false;
    std::array<double, 2 * kMaxNodes> xy{};
    element_coordinates(a, e, xy);
    int32_t fail = 0, iterations = 0;
    corloc(FView<double>(xy.data(), 2 * kMaxNodes), nodes_of(a, e), e, x, y, xi, eta, node_count(a, e), fail,
           iterations);
    // A failed iteration just rejects this candidate. xi and eta have been overwritten even when
    // the answer is false, so the caller may use them only after true.
    return fail == 0 && inside(a.ktype(e), xi, eta);
}

// du2'/dx1' in element f at its local node p, everything turned into the
// crack frame (c, s).
double node_derivative(const RiceArgs &a, int32_t f, int32_t p, double c, double s) {
    // Coordinates and displacements are turned first, and the gradient is then taken directly in
    // the crack frame, so the result needs no later rotation.
    const int32_t nnel = node_count(a, f);
    const std::string &type = a.ktype(f);
    std::array<double, 2 * kMaxNodes> xy{};
    std::array<double, kMaxNodes> u2{};
    for (int32_t k = 1; k <= nnel && k <= kMaxNodes; ++k) {
        const int32_t node = a.knte(a.kpnte(f) + k - 1);
        const double x = a.vcorg(2 * int64_t{node} - 1), y = a.vcorg(2 * int64_t{node});
        double ux = 0.0, uy = 0.0;
        depoin(a.solution, a.prescribed, a.kneq, a.kdlnc, node, ux, uy);
        // With c = 0 and s = 1, a crack along y, the point (0, 1) becomes (1, 0): x1 runs along
        // the crack.
        xy[2 * static_cast<std::size_t>(k - 1)] = c * x + s * y;
        xy[2 * static_cast<std::size_t>(k - 1) + 1] = c * y - s * x;
        // Component of the displacement normal to the crack; the component along it is not needed
        // here.
        u2[static_cast<std::size_t>(k - 1)] = c * uy - s * ux;
    }
    const FView<int32_t> kn = nodes_of(a, f);
    // Derivative at one natural point. The chain rule takes inv(1) and inv(3), the x1 derivatives
    // of xi and eta, with the shape derivatives stored in pairs per node.
    auto at = [&](double xi, double eta) {
        std::array<double, kMaxNodes> vn{};
        std::array<double, 2 * kMaxNodes> vdn{};
        std::array<double, 4> vinv{};
        FView<double> dn(vdn.data(), 2 * kMaxNodes), inv(vinv.data(), 4);
        inter1(xi, eta, kn, FView<double>(vn.data(), kMaxNodes), dn, type);
        double det = 0.0;
        jac(inv, dn, FView<double>(xy.data(), 2 * kMaxNodes), det, 1, 2, nnel);
        double d = 0.0;
        for (int32_t k = 1; k <= nnel; ++k)
            d += (inv(1) * dn(2 * k - 1) + inv(3) * dn(2 * k)) * u2[static_cast<std::size_t>(k - 1)];
        return d;
    };
    if (type.size() >= 4 && type.substr(2, 2) == "Q8") {
        // The 2 x 2 Gauss values extrapolated to the corners, the mid-side
        // nodes taking the mean of their corners.
        constexpr double g = 0.5773502691896258;
        // The four values run counter-clockwise from (-g, -g), in the same order as the corners.
        // The weights are the bilinear functions of the Gauss square taken at plus or minus the
        // square root of 3: 1.866, -0.5, 0.134 and -0.5. They sum to 1, so a constant derivative
        // is reproduced.
        const double g1 = at(-g, -g), g2 = at(g, -g), g3 = at(g, g), g4 = at(-g, g);
        constexpr double ea = 1.8660254037844386, eb = -0.5, ec = 0.1339745962155614;
        const double corner[4] = {ea * g1 + eb * g2 + ec * g3 + eb * g4, eb * g1 + ea * g2 + eb * g3 + ec * g4,
                                  ec * g1 + eb * g2 + ea * g3 + eb * g4, eb * g1 + ec * g2 + eb * g3 + ea * g4};
        if (p <= 4) return corner[p - 1];
        // Mid-side node p lies between corners q and q + 1, and the modulo closes the loop: p = 5
        // averages corners 1 and 2, p = 8 averages corners 4 and 1. This needs the corners first
        // in the connectivity.
        const int32_t q = p - 4;
        return 0.5 * (corner[q - 1] + corner[q % 4]);
    }
    // Every other type is evaluated directly at the natural coordinates of the node itself.
    std::array<double, 2 * kMaxNodes> natural{};
    coloc1(kn, FView<double>(natural.data(), 2 * kMaxNodes), type);
    return at(natural[2 * static_cast<std::size_t>(p - 1)], natural[2 * static_cast<std::size_t>(p - 1) + 1]);
}

// One end of a segment: strains, stresses and the derivative at (xi, eta)
// of element e, smoothed first.
struct EndValues {
    // Components in the order xx, yy, xy, zz, still in the mesh axes; the derivative d below is
    // already in the crack frame.
    std::array<double, 4> eps{}, sig{};
    double d = 0.0;
};

void smoothed_at(const RiceArgs &a, int32_t e, double xi, double eta, double c, double s, bool smooth,
                 FView<double> sm_strain, FView<double> sm_deriv, EndValues &v) {
    const int32_t nc = cont.ncomp, nnel = node_count(a, e);
    // Fills the caller's two buffers and a.smoothed for element e. With smooth false they must
    // still hold the values of this same element from the preceding call.
    if (smooth) calmoy(a, e, c, s, sm_strain, a.smoothed, sm_deriv);
    std::array<double, kMaxNodes> vn{};
    std::array<double, 2 * kMaxNodes> vdn{};
    inter1(xi, eta, nodes_of(a, e), FView<double>(vn.data(), kMaxNodes), FView<double>(vdn.data(), 2 * kMaxNodes),
           a.ktype(e));
    dfcont(FView<double>(vn.data(), kMaxNodes), sm_deriv, sm_strain, a.smoothed, nnel, nc,
           FView<double>(v.eps.data(), 4), FView<double>(v.sig.data(), 4), v.d);
}

} // namespace

// Turns v in place into the crack frame: kind 1 for strains with the engineering shear, 2 for
// stresses, 3 for a segment given by its two end points. The zz component is left untouched.
void chgrep(double c, double s, FView<double> v, int32_t kind) {
    if (kind == 3) {
        // The two end points are replaced by the outward normal times the length, not by a unit
        // vector. With c = 1 and s = 0, the segment from (1, 0) to (1, 2) gives (2, 0).
        const double dx = v(3) - v(1), dy = v(4) - v(2);
        v(1) = c * dy - s * dx;
        v(2) = -(c * dx + s * dy);
        return;
    }
    // The kind doubles as the shear factor, since engineering shear already contains the 2. At 45
    // degrees, (10, 0, 0) becomes (5, 5, -5) as a stress and (5, 5, -10) as a strain. The copies
    // are needed because v is overwritten line by line.
    const double k = kind, a = v(1), b = v(2), t = v(3);
    v(1) = a * c * c + b * s * s + k * t * c * s;
    v(2) = a * s * s + b * c * c - k * t * c * s;
    v(3) = (c * c - s * s) * t + 2.0 * (b - a) * c * s / k;
}

// Variant built on jacmec, the one try_element uses; the element number passed in is ignored.
void corloc(FView<double> vcore, FView<int32_t> kn, int32_t, double x, double y, double &xi, double &eta,
            int32_t nnel, int32_t &fail, int32_t &iterations) {
    locate(vcore, kn, x, y, xi, eta, nnel, fail, iterations, false);
}

// Same iteration, start and tolerances as corloc, but the Jacobian comes from jac.
void xorloc(FView<double> vcore, FView<int32_t> kn, int32_t, double x, double y, double &xi, double &eta,
            int32_t nnel, int32_t &fail, int32_t &iterations) {
    locate(vcore, kn, x, y, xi, eta, nnel, fail, iterations, true);
}

// Gives each node of e the plain mean, without weights, of the values its surrounding elements
// hold at that node. Strains and stresses stay in the mesh axes, while the derivative is computed
// in the crack frame (c, s).
void calmoy(const RiceArgs &a, int32_t e, double c, double s, FView<double> strain, FView<double> stress,
            FView<double> derivative) {
    // nv is the stride from one element to the next in the stress and strain tables, nc the stride
    // between nodes. Four components are handled per node, so nc must be at least 4.
    const int64_t nv = cont.nsig, nc = cont.ncomp;
    const int32_t nnel = node_count(a, e);
    for (int32_t k = 1; k <= nnel; ++k) {
        const int32_t n = a.knte(a.kpnte(e) + k - 1);
        std::array<double, 4> sig{}, eps{};
        double d = 0.0;
        int32_t m = 0;
        for (int64_t q = a.kpni(n); q < a.kpni(n + 1); ++q) {
            const int32_t f = a.kni(q);
            if (!a.ktype(f).empty() && a.ktype(f)[0] == 'R') continue;
            ++m;
            // Local position of n in f, needed to find its values. The inverse lists kpni and kni
            // must agree with knte, or no position is found; if a node is repeated in an element,
            // the last position counts.
            int32_t p = 0;
            for (int32_t l = 1; l <= node_count(a, f); ++l)
                if (a.knte(a.kpnte(f) + l - 1) == n) p = l;
            // With nv = 32 and nc = 4, node 2 of element 3 has base 64 + 4 = 68 and its values at
            // 69 to 72.
            const int64_t base = (int64_t{f} - 1) * nv + (int64_t{p} - 1) * nc;
            for (int32_t i = 0; i < 4; ++i) {
                sig[static_cast<std::size_t>(i)] += a.stresses(base + i + 1);
                eps[static_cast<std::size_t>(i)] += a.strains(base + i + 1);
            }
            d += node_derivative(a, f, p, c, s);
        }
        // Stops before dividing by zero when a node has nothing but "R" elements around it. An
        // MBT6 or MBQ8 element counts itself at each of its nodes, so it gives at least 1.
        if (m == 0) stop_with_text("ICON NUL CALMOY");
        for (int32_t i = 1; i <= 4; ++i) {
            stress((k - 1) * nc + i) = sig[static_cast<std::size_t>(i - 1)] / m;
            strain((k - 1) * nc + i) = eps[static_cast<std::size_t>(i - 1)] / m;
        }
        derivative(k) = d / m;
    }
}

// Another name for calmoy, with the same arguments and results.
void ricmoy(const RiceArgs &a, int32_t e, double c, double s, FView<double> strain, FView<double> stress,
            FView<double> derivative) {
    calmoy(a, e, c, s, strain, stress, derivative);
}

// Interpolates nodal values with the shape functions vn. The results are cleared first, and the
// tables must have the stride nc with which calmoy fills them.
void dfcont(FView<double> vn, FView<double> derivative, FView<double> strain, FView<double> stress, int32_t nnel,
            int32_t nc, FView<double> eps, FView<double> sig, double &d) {
    d = 0.0;
    for (int32_t i = 1; i <= 4; ++i) eps(i) = 0.0, sig(i) = 0.0;
    for (int32_t k = 1; k <= nnel; ++k) {
        d += vn(k) * derivative(k);
        for (int32_t i = 1; i <= 4; ++i) {
            eps(i) += vn(k) * strain(int64_t{k - 1} * nc + i);
            sig(i) += vn(k) * stress(int64_t{k - 1} * nc + i);
        }
    }
}

// Another name for dfcont.
void dfcon(FView<double> vn, FView<double> derivative, FView<double> strain, FView<double> stress, int32_t nnel,
           int32_t nc, FView<double> eps, FView<double> sig, double &d) {
    dfcont(vn, derivative, strain, stress, nnel, nc, eps, sig, d);
}

// points holds nseg + 1 points as x, y pairs. j restarts from zero, whereas failures is only added
// to, so the caller sets its starting value. A point found in no element ends the contour with j
// holding the segments summed so far.
void ricont(const RiceArgs &a, FView<double> points, int32_t nseg, double c, double s, double &j, int32_t &failures) {
    j = 0.0;
    if (nseg < 0) return;
    const int32_t nelt = elem.nelt, unit = esexe.listing_unit;
    int32_t ncand = nelt;
    // a.numv is work space for the candidate list and its previous content is lost. It starts as
    // the whole mesh because the first point has no neighbour to search from.
    for (int32_t e = 1; e <= nelt; ++e) a.numv(e) = e;
    // Returns the first candidate in list order that holds the point, or 0. ncand is captured by
    // reference, so the same search serves the short list and the full one.
    auto search = [&](double x, double y, double &xi, double &eta) {
        for (int32_t k = 1; k <= ncand; ++k)
            if (try_element(a, a.numv(k), x, y, xi, eta)) return a.numv(k);
        return 0;
    };

    int32_t prev = 0, ea = 0;
    double xia = 0.0, etaa = 0.0;
    // The smoothed strains of one element (the stresses go to a.smoothed).
    FArray<double> strain(int64_t{cont.ncomp} * kMaxNodes), deriv(kMaxNodes);
    for (int32_t ip = 1; ip <= nseg + 1; ++ip) {
        const double x = points(2 * int64_t{ip} - 1), y = points(2 * int64_t{ip});
        double xi = 0.0, eta = 0.0;
        int32_t eb = 0;
        // Successive points often share an element; trying it first saves the search and later the
        // second smoothing.
        if (prev != 0 && try_element(a, prev, x, y, xi, eta)) eb = prev;
        if (eb == 0) {
            if (prev != 0) {
                // The elements around the corners of the previous element.
                ncand = 0;
                // Corners are enough to reach the neighbours across an edge as well as those
                // touching at a single corner.
                const int32_t corners = a.ktype(prev).substr(0, 4) == "MBT6" ? 3 : 4;
                for (int32_t k = 1; k <= corners && k <= node_count(a, prev); ++k) {
                    const int32_t n = a.knte(a.kpnte(prev) + k - 1);
                    for (int64_t q = a.kpni(n); q < a.kpni(n + 1); ++q) {
                        const int32_t f = a.kni(q);
                        // The previous element has just been tried, and a neighbour across an edge
                        // turns up at two corners, so both cases are kept out of the list.
                        bool seen = f == prev;
                        for (int32_t l = 1; l <= ncand && !seen; ++l) seen = a.numv(l) == f;
                        if (!seen) a.numv(++ncand) = f;
                    }
                }
            }
            eb = search(x, y, xi, eta);
            if (eb == 0) {
                // A long segment can jump beyond the immediate neighbours, so the whole mesh is
                // tried before giving up.
                ncand = nelt;
                for (int32_t e = 1; e <= nelt; ++e) a.numv(e) = e;
                eb = search(x, y, xi, eta);
            }
            if (eb == 0) {
                fwrite(unit,
                       "(///1X,'POINT ',I5,3X,2E12.4,3X,'N''APPARTENANT A AUCUN ELEMENT','===> CONTOUR SUIVANT'//)",
                       ip, x, y);
                ++failures;
                return;
            }
        }
        prev = eb;
        // The first point merely opens the first segment; with nseg = 0 the integral stays at
        // zero.
        if (ip == 1) {
            if (esexe.mexe > 2)
                fwrite(unit, "(///1X,'SEGMENT',10X,'EXTREMITE 1',18X,'EXTREMITE 2',15X,'SXX',9X,'SYY',9X,'SXY',9X,"
                             "'SZZ',/)");
            ea = eb, xia = xi, etaa = eta;
            if (nseg < 1) return;
            continue;
        }

        EndValues va, vb;
        // This end must come first: it loads the shared buffers for ea, and the next call reloads
        // them only if the segment ends in another element.
        smoothed_at(a, ea, xia, etaa, c, s, true, strain.view(), deriv.view(), va);
        smoothed_at(a, eb, xi, eta, c, s, eb != ea, strain.view(), deriv.view(), vb);
        std::array<double, 4> eps{}, sig{};
        for (std::size_t i = 0; i < 4; ++i) {
            // The products below are formed from these means, not averaged from the products at
            // the two ends.
            eps[i] = 0.5 * (va.eps[i] + vb.eps[i]);
            sig[i] = 0.5 * (va.sig[i] + vb.sig[i]);
        }
        const double du2 = 0.5 * (va.d + vb.d);
        // Rotation is linear, so turning the means equals averaging turned values. du2 is left out
        // because it is already in the crack frame.
        chgrep(c, s, FView<double>(eps.data(), 4), 1);
        chgrep(c, s, FView<double>(sig.data(), 4), 2);
        // Start of the segment, the point before ip: for ip = 2 these are entries 1 and 2.
        const double xa = points(2 * int64_t{ip} - 3), ya = points(2 * int64_t{ip} - 2);
        std::array<double, 4> seg = {xa, ya, x, y};
        chgrep(c, s, FView<double>(seg.data(), 4), 3);
        // Taken from the unturned points, as a rotation keeps lengths. Two successive points must
        // differ, because the normal is divided by this length.
        const double length = std::hypot(x - xa, y - ya);
        const double n1 = seg[0] / length, n2 = seg[1] / length;
        // Energy term. The shear product needs no factor 2 with the engineering shear. For sig11 =
        // 100, eps11 = 0.001, n1 = 1 and a length of 2, W is 0.05 and xj1 is 0.1.
        const double xj1 = 0.5 * (sig[0] * eps[0] + sig[1] * eps[1] + sig[2] * eps[2]) * n1 * length;
        // Traction times displacement derivative, subtracted. The same numbers give -0.2, so the
        // segment contributes -0.1.
        const double xj2 = -length * ((sig[0] * n1 + sig[2] * n2) * eps[0] + (sig[2] * n1 + sig[1] * n2) * du2);
        const double xj12 = xj1 + xj2;
        j += xj12;
        if (esexe.mexe > 2) {
            fwrite(unit, "(1X,I5,2X,I5,2X,2F8.4,3X,I5,2X,2F8.4,/,1X,'VLOC  ',4E12.4,/1X,'VDEF  ',4E12.4)", ip - 1, ea,
                   xia, etaa, eb, xi, eta, sig[0], sig[1], sig[2], sig[3], eps[0], eps[1], eps[2], eps[3]);
            fwrite(unit,
                   "(1X,'XN1             ',E12.4,/,1X,'YN1             ',E12.4,/,1X,'XLONG           ',E12.4,/,"
                   "1X,'XCOS            ',E12.4,/,1X,'XSIN            ',E12.4,/,1X,'U11             ',E12.4,/,"
                   "1X,'U21             ',E12.4,/,1X,'XJ1             ',E12.4,/,1X,'XJ2             ',E12.4,/,"
                   "1X,'XJ12            ',E12.4,/)",
                   n1, n2, length, c, s, eps[0], du2, xj1, xj2, xj12);
        }
        // The end of this segment becomes the start of the next, so its position is not searched
        // again.
        ea = eb, xia = xi, etaa = eta;
    }
}

} // namespace voran
