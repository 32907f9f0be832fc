// Solid-family helpers used by the element library: the anisotropy
// predicate, the oriented 3D law and the extrapolation of point values to
// the nodes per element shape.
#include "fe/solid_helpers.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/elasticity.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

bool code_is(std::string_view type, std::string_view code) {
    // Shape code in the characters after the two-letter family prefix;
    // what follows it (the pressure-node count of OBQ84, OTT104, OTP156)
    // does not change the shape.  No two shape codes tested here begin
    // alike, so the characters decide alone.
    std::string t(type);
    // Padding to 8 characters ensures that position 2 exists even for a short or empty type.
    // "OBQ84" matches the code "Q8" in this way.
    t.resize(8, ' ');
    return t.compare(2, code.size(), code) == 0;
}

// The view works on the array's own storage, so routines can return results through it; the array
// must outlive the view.
template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

} // namespace

void deanis(int32_t imod, int32_t &ianis) {
    ianis = (imod == 0 || imod == 2 || imod == 34 || imod == 36 || imod == 37 || imod == 40) ? 1 : 0;
}

// Nodal derivatives come three per node, and only the first two are used, for the two tangents.
// The local law is written in the frame e1, e2, e3 and then turned to global axes; d is
// overwritten.
void condf2(FView<double> vdn, FView<double> vcore, FView<double> vprop, int32_t mode, FView<double> d, int32_t inel) {
    double e1[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    for (int32_t k = 1; k <= inel; ++k)
        for (int32_t j = 0; j < 3; ++j) {
            e1[j] += vdn(3 * (k - 1) + 1) * vcore(3 * (k - 1) + 1 + j);
            t[j] += vdn(3 * (k - 1) + 2) * vcore(3 * (k - 1) + 1 + j);
        }
    const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    const double l2 = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (int j = 0; j < 3; ++j) {
        e1[j] /= l1;
        t[j] /= l2;
    }
    // e3 is normal to both tangents, and e2 = e3 x e1 lies in the tangent plane at right angles to
    // e1. The first tangent therefore fixes the in-plane direction, and the second only the plane
    // and the side of the normal.
    const double e3[3] = {e1[1] * t[2] - e1[2] * t[1], e1[2] * t[0] - e1[0] * t[2], e1[0] * t[1] - e1[1] * t[0]};
    const double e2[3] = {e3[1] * e1[2] - e3[2] * e1[1], e3[2] * e1[0] - e3[0] * e1[2],
                          e3[0] * e1[1] - e3[1] * e1[0]};
    double r[3][3];
    for (int j = 0; j < 3; ++j) {
        // Components smaller than 1e-10 in size become exact zeros, which keeps rounding noise out
        // of the transformation.
        r[0][j] = std::fabs(e1[j]) < 1e-10 ? 0.0 : e1[j];
        r[1][j] = std::fabs(e2[j]) < 1e-10 ? 0.0 : e2[j];
        r[2][j] = std::fabs(e3[j]) < 1e-10 ? 0.0 : e3[j];
    }
    const double e = vprop(2);
    const double nu = vprop(3);
    const double mu = e / (2.0 * (1.0 + nu));
    std::array<double, 36> dl{};
    const auto DL = [&](int p, int q) -> double & { return dl[(p - 1) + 6 * (q - 1)]; };
    // Terms 1 to 3 are the normal components, 4 the in-plane shear, 5 and 6 the transverse shears.
    // With E = 210000 and nu = 0.3 the diagonal plane-stress term is about 230769, the coupling
    // term 69231, mu 80769 and the reduced shear 67308.
    DL(1, 1) = DL(2, 2) = e / (1.0 - nu * nu);
    DL(1, 2) = DL(2, 1) = nu * e / (1.0 - nu * nu);
    DL(3, 3) = mode == 1 ? e : 0.0;
    DL(4, 4) = mu;
    DL(5, 5) = DL(6, 6) = 0.8333333333333334 * mu;
    std::array<double, 36> tm{};
    strain_transformation(lv(tm), r);
    // D = T^T DL T
    for (int32_t j = 1; j <= 6; ++j)
        for (int32_t i = 1; i <= 6; ++i) {
            double s = 0.0;
            // u is entry (p, j) of DL T; summing it against column i of T gives entry (i, j) of
            // the result without storing the intermediate matrix.
            for (int32_t p = 1; p <= 6; ++p) {
                double u = 0.0;
                for (int32_t q = 1; q <= 6; ++q) u += DL(p, q) * tm[(q - 1) + 6 * (j - 1)];
                s += tm[(p - 1) + 6 * (i - 1)] * u;
            }
            d(i + 6 * (j - 1)) = s;
        }
}

// The integration points are taken as the nodes of a smaller element whose shape functions are
// evaluated outside it, at the real nodes. Results are added to out, so the caller has to clear it
// before the first call.
void sortq8(FView<double> v, int32_t nc, FView<double> out, FView<int32_t> jq8, FView<int32_t> jq4,
            FView<int32_t> kn, int32_t npg, std::string_view type) {
    // These are the square roots of 3 and 5/3, the inverses of the outer Gauss positions with 2
    // and 3 points per direction. They turn a node at 1 into 1.732 or 1.291 in the grid's own
    // coordinates. Along one direction of the 2-point grid the weights are then 1.366 and -0.366,
    // so point values 10 and 0 give 13.66 at the nearer end.
    const double r3 = 1.7320508075688772;
    const double r53 = 1.2909944487358056;
    int32_t nnode = 4;
    double b = r3;
    bool q9grid = false;
    if (code_is(type, "Q8")) {
        nnode = 8;
        // An eight-node element uses the 3 x 3 grid only when icod is 1; a nine-node one uses it
        // in either case.
        if (nolint.icod == 1) {
            b = r53;
            q9grid = true;
        }
    } else if (code_is(type, "Q9")) {
        nnode = 9;
        b = r53;
        q9grid = true;
    }
    // Corners come first, then mid-sides, then the centre, so the first 4, 8 or 9 rows serve the
    // three element sizes.
    static constexpr double pos[9][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}};
    const std::string grid = q9grid ? "MBQ9    " : "MBQ4    ";
    const int32_t ngrid = q9grid ? 9 : 4;
    std::array<double, 27> g{};
    std::array<double, 54> dg{};
    for (int32_t k = 1; k <= nnode; ++k) {
        g.fill(0.0);
        inter1(b * pos[k - 1][0], b * pos[k - 1][1], kn, lv(g), lv(dg), grid);
        for (int32_t j = 1; j <= npg && j <= ngrid; ++j) {
            // Grid node j and integration point p are numbered differently; the table for the
            // point count in use translates between them.
            const int32_t p = npg == 4 ? jq4(j) : jq8(j);
            for (int32_t c = 1; c <= nc; ++c) out(int64_t(k - 1) * nc + c) += g[j - 1] * v(int64_t(p - 1) * nc + c);
        }
    }
}

void sortt6(FView<double> v, int32_t nc, FView<double> out, int32_t npg) {
    if (npg == 7) {
        // Entry k is the point copied to node k. Point 1 goes to no node.
        static constexpr int32_t ih7[6] = {6, 7, 5, 2, 3, 4};
        for (int32_t k = 1; k <= 6; ++k)
            for (int32_t c = 1; c <= nc; ++c) out(int64_t(k - 1) * nc + c) = v(int64_t(ih7[k - 1] - 1) * nc + c);
        return;
    }
    if (npg != 6) return;
    // The weights of each node add up to 1, so a constant field is reproduced: for node 1, 0.12634
    // - 2 * 0.63856 + 2 * 0.13856 + 1.87366 = 1.
    static constexpr double a[8] = {0.1263407267221001,  -0.6385595828470289, 1.87365926707381,
                                    0.1385595859490738,  -0.3451857820706159, 1.360516334611307,
                                    0.07490107473756205, 0.1800530800548004};
    // Weight index (1-based into a) of point p for node k.
    static constexpr int32_t idx[6][6] = {{2, 1, 2, 4, 3, 4}, {2, 2, 1, 4, 4, 3}, {1, 2, 2, 3, 4, 4},
                                          {6, 5, 5, 8, 7, 7}, {5, 6, 5, 7, 8, 7}, {5, 5, 6, 7, 7, 8}};
    // out (nc x 6) = V (nc x 6) B, B(p, k) the weight of point p at node k.
    std::array<double, 36> bm{};
    for (int32_t k = 1; k <= 6; ++k)
        for (int32_t p = 1; p <= 6; ++p) bm[(p - 1) + 6 * (k - 1)] = a[idx[k - 1][p - 1] - 1];
    probc(out, v, lv(bm), nc, 6, 6);
}

// Builds the normal equations of the fit, with the right-hand side as column nm + 1 of a, solves
// them and evaluates the polynomial at the ne points. The array a needs nm * (nm + 1) entries and
// is refilled on each call. For nm below 1 the result is zero and a is left untouched.
void mcarre(FView<double> x, FView<double> y, FView<double> v, FView<double> p, FView<double> c, FView<double> a,
            int32_t np, int32_t ne, int32_t nm, int32_t &ierr) {
    // The exponents give the order 1, x, y, xy, x2, y2, x2y, xy2, x3, y3. A cut after 3, 6 or 10
    // terms is thus a complete linear, quadratic or cubic polynomial, and the order must not
    // change.
    static constexpr int32_t koik[10] = {0, 1, 0, 1, 2, 0, 2, 1, 3, 0};
    static constexpr int32_t kojl[10] = {0, 0, 1, 1, 0, 2, 1, 2, 0, 3};
    ierr = 0;
    if (nm < 1) {
        for (int32_t k = 1; k <= ne; ++k) c(k) = 0.0;
        return;
    }
    const auto pw = [](double base, int32_t e) { return e == 0 ? 1.0 : std::pow(base, e); };
    const auto A = [&](int32_t i, int32_t j) -> double & { return a(i + int64_t(j - 1) * nm); };
    for (int32_t i = 1; i <= nm; ++i) {
        for (int32_t j = 1; j <= nm; ++j) {
            double s = 0.0;
            // The product of two monomials adds their exponents: terms 4 (xy) and 5 (x2) sum x
            // cubed times y over the points.
            for (int32_t q = 1; q <= np; ++q)
                s += pw(x(q), koik[i - 1] + koik[j - 1]) * pw(y(q), kojl[i - 1] + kojl[j - 1]);
            A(i, j) = s;
        }
        double r = 0.0;
        for (int32_t q = 1; q <= np; ++q) r += pw(x(q), koik[i - 1]) * v(q) * pw(y(q), kojl[i - 1]);
        A(i, nm + 1) = r;
    }
    std::array<double, 10> coef{};
    resol(nm, a, FView<double>(coef.data(), 10), ierr);
    if (ierr != 0) msgerr("MCARRE", 101, 1, 9999);
    for (int32_t k = 1; k <= ne; ++k) {
        const double xk = p(2 * k - 1), yk = p(2 * k);
        double s = 0.0;
        for (int32_t i = 1; i <= nm; ++i) s += coef[i - 1] * pw(xk, koik[i - 1]) * pw(yk, kojl[i - 1]);
        c(k) = s;
    }
}

namespace {

// Global coordinates of the points of an n-point triangle rule through the
// element's shape functions.
void triangle_points(int32_t n, FView<double> xy, int32_t inel, std::string_view type, std::array<double, 12> &px,
                     std::array<double, 12> &py) {
    // The arrays hold 12 points, which is the largest rule this routine can take.
    std::array<double, 12> xi{}, eta{}, w{};
    hammer(n, lv(xi), lv(eta), lv(w));
    std::array<int32_t, 27> flags{};
    std::array<double, 27> vn{};
    std::array<double, 54> dn{};
    for (int32_t p = 0; p < n; ++p) {
        // The element's own functions are used, so points of an element with curved sides follow
        // its real geometry.
        inter1(xi[p], eta[p], FView<int32_t>(flags.data(), 27), lv(vn), lv(dn), type);
        double x = 0.0, y = 0.0;
        for (int32_t k = 1; k <= inel; ++k) {
            x += vn[k - 1] * xy(2 * k - 1);
            y += vn[k - 1] * xy(2 * k);
        }
        px[p] = x;
        py[p] = y;
    }
}

} // namespace

void sort10(FView<double> v, int32_t nc, FView<double> out, FView<double> xy, std::string_view type) {
    sort10(v, nc, out, xy, type, 7);
}

void sort10(FView<double> v, int32_t nc, FView<double> out, FView<double> xy, std::string_view type, int32_t npi) {
    // The values sit at the points of the rule the element was integrated
    // with: the full 12-point rule or the reduced 7-point one.
    const int32_t np = npi == 12 ? 12 : 7;
    std::array<double, 12> px{}, py{};
    std::array<double, 12> vals{};
    std::array<double, 10> res{};
    std::array<double, 110> a{};
    // The fit is made relative to node 1 (as for the fifteen-node triangle):
    // in absolute coordinates the normal matrix of an element far from the
    // origin is singular to working precision and a well-shaped element
    // would be refused.  The caller's coordinates are left unchanged.
    triangle_points(np, xy, 10, type, px, py);
    // Nodes and points must be shifted by the same origin, or the polynomial would be evaluated in
    // the wrong place.
    const double x0 = xy(1), y0 = xy(2);
    std::array<double, 20> rel{};
    for (int32_t k = 1; k <= 10; ++k) {
        rel[2 * k - 2] = xy(2 * k - 1) - x0;
        rel[2 * k - 1] = xy(2 * k) - y0;
    }
    for (int32_t p = 0; p < np; ++p) {
        px[p] -= x0;
        py[p] -= y0;
    }
    for (int32_t c = 1; c <= nc; ++c) {
        for (int32_t p = 1; p <= np; ++p) vals[p - 1] = v(int64_t(p - 1) * nc + c);
        int32_t ierr = 0;
        // Six monomials make a full quadratic, determined by 7 or 12 points in the least-squares
        // sense. The matrix is rebuilt for each component because mcarre sets it up together with
        // the right-hand side.
        mcarre(lv(px), lv(py), lv(vals), lv(rel), lv(res), lv(a), np, 10, 6, ierr);
        for (int32_t k = 1; k <= 10; ++k) out(int64_t(k - 1) * nc + c) = res[k - 1];
    }
}

void sort15(FView<double> v, int32_t nc, FView<double> out, FView<double> xy, std::string_view type) {
    std::array<double, 12> px{}, py{};
    triangle_points(12, xy, 15, type, px, py);
    // Fit relative to node 1; the node coordinates stay translated.
    const double x0 = xy(1), y0 = xy(2);
    for (int32_t k = 1; k <= 15; ++k) {
        xy(2 * k - 1) -= x0;
        xy(2 * k) -= y0;
    }
    for (int32_t p = 0; p < 12; ++p) {
        px[p] -= x0;
        py[p] -= y0;
    }
    std::array<double, 12> vals{};
    std::array<double, 15> res{};
    std::array<double, 110> a{};
    for (int32_t c = 1; c <= nc; ++c) {
        for (int32_t p = 1; p <= 12; ++p) vals[p - 1] = v(int64_t(p - 1) * nc + c);
        int32_t ierr = 0;
        mcarre(lv(px), lv(py), lv(vals), xy, lv(res), lv(a), 12, 15, 6, ierr);
        for (int32_t k = 1; k <= 15; ++k) out(int64_t(k - 1) * nc + c) = res[k - 1];
    }
}

// The three-dimensional counterpart of sortq8, with six components per point. It adds to out, so
// out must be cleared beforehand, and it also fills ngrid entries of sf and 3 * ngrid of dsf.
void sorthx(FView<double> v, FView<double> out, FView<int32_t> j8, FView<int32_t> j27, FView<int32_t> kn,
            FView<double> sf, FView<double> dsf, int32_t nn, int32_t npg) {
    if (nn <= 0) return;
    const double r3 = 1.7320508075688772;
    const double r53 = 1.2909944487358056;
    bool h27 = nn == 27 || (nn == 20 && nolint.icod == 1);
    // The factor carries the outermost points to the grid element's faces: 0.7746 * 1.291 = 1 for
    // 27 points and 0.5774 * 1.732 = 1 for 8.
    const double b = h27 ? r53 : r3;
    // Node positions of the element's own shape (8, 20 or 27 nodes).
    const std::string own = nn == 27 ? "MTH27   " : (nn == 20 ? "MTH20   " : "MTH8    ");
    const std::string grid = h27 ? "MTH27   " : "MTH8    ";
    const int32_t ngrid = h27 ? 27 : 8;
    const int32_t nodes = nn < 27 ? nn : 27;
    // The grid's functions at the element's nodes depend on the two shapes
    // only (neither reads the element's node list): computed once a thread
    // for each, with the values and derivatives at the last node that the
    // computation leaves in sf and dsf.
    struct NodeValues {
        int32_t nn = 0;
        bool h27 = false;
        std::array<double, 27 * 27> at{};
        std::array<double, 27> last{};
        std::array<double, 81> last_derivatives{};
    };
    thread_local std::array<NodeValues, 2> kept;
    // One slot serves each grid. Elements of 8 and 20 nodes that both use the 8-point grid share a
    // slot, so alternating between them recomputes it at every change.
    NodeValues &values = kept[h27 ? 1 : 0];
    // A fresh slot has nn = 0, which cannot match because nn is positive here. Anything else that
    // came to influence the stored values would have to join this test.
    if (values.nn != nn || values.h27 != h27) {
        std::array<double, 81> pos{};
        coloc2(kn, lv(pos), own);
        std::array<double, 27> f{};
        std::array<double, 81> df{};
        for (int32_t k = 1; k <= nodes; ++k) {
            f.fill(0.0);
            inter2(b * pos[3 * (k - 1)], b * pos[3 * (k - 1) + 1], b * pos[3 * (k - 1) + 2], kn, lv(f), lv(df), grid);
            for (int32_t j = 0; j < ngrid; ++j) values.at[size_t(27 * (k - 1) + j)] = f[size_t(j)];
        }
        values.last = f;
        values.last_derivatives = df;
        values.nn = nn;
        values.h27 = h27;
    }
    for (int32_t k = 1; k <= nodes; ++k) {
        const double *at = values.at.data() + 27 * (k - 1);
        for (int32_t j = 1; j <= npg && j <= ngrid; ++j) {
            const int32_t p = npg == 8 ? j8(j) : j27(j);
            for (int32_t c = 1; c <= 6; ++c) out(int64_t(k - 1) * 6 + c) += at[j - 1] * v(int64_t(p - 1) * 6 + c);
        }
    }
    // These come from the slot, so the caller sees the same sf and dsf whether the values were
    // just computed or kept.
    for (int32_t j = 1; j <= ngrid; ++j) sf(j) = values.last[size_t(j - 1)];
    for (int32_t j = 1; j <= 3 * ngrid; ++j) dsf(j) = values.last_derivatives[size_t(j - 1)];
}

// Fits one polynomial per component to the point values and evaluates it at the nodes. Element
// types with no code tested below are treated as six-node prisms.
void spenta(FView<double> v, FView<double> out, FView<int32_t> kn, FView<double>, FView<double>, FView<double>,
            int32_t &npg, std::string_view type) {
    // Exponents of the three reference coordinates. The first 4 entries are 1 and the three linear
    // terms, the first 10 the complete quadratic; those are the two cuts used here.
    static constexpr int32_t lik[19] = {0, 1, 0, 0, 2, 0, 0, 1, 1, 0, 1, 2, 0, 0, 2, 1, 3, 0, 0};
    static constexpr int32_t ljl[19] = {0, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 2, 1, 2, 0, 3, 0};
    static constexpr int32_t lmn[19] = {0, 0, 0, 1, 0, 0, 2, 0, 1, 1, 2, 1, 2, 1, 0, 0, 0, 0, 3};
    int32_t nnode = 6, nmon = 4;
    if (code_is(type, "P12")) {
        nnode = 12;
    } else if (code_is(type, "P15")) {
        nnode = 15;
        nmon = 10;
    } else if (code_is(type, "P18")) {
        nnode = 18;
        nmon = 10;
    }
    std::array<double, 81> pos{};
    coloc2(kn, lv(pos), type);
    std::array<double, 27> w{}, xi{}, eta{}, zeta{};
    // This call comes before anything that depends on npg, because it sets the count along with
    // the coordinates of the points.
    cpint2(kn, npg, lv(w), lv(xi), lv(eta), lv(zeta), 1, type);
    // The views take a non-const pointer, hence the casts; the tables are constant, so nothing may
    // be written through them.
    FView<int32_t> ea(const_cast<int32_t *>(lik), 19), eb(const_cast<int32_t *>(ljl), 19),
        ec(const_cast<int32_t *>(lmn), 19);
    std::array<double, 380> a{};
    int32_t ierr = 0;
    // The matrix depends on the points and monomials, not on the values, so it is prepared once,
    // ahead of the loop over the six components.
    mcarr3(lv(xi), lv(eta), lv(zeta), lv(a), npg, nmon, ea, eb, ec, ierr);
    if (ierr != 0) lwrite(6, std::string("SPENTA: pivot nul"));
    std::array<double, 19 * 27> pm{}, qm{};
    for (int32_t p = 1; p <= npg; ++p)
        cbnod(xi[p - 1], eta[p - 1], zeta[p - 1], nmon, ea, eb, ec, FView<double>(pm.data() + 19 * (p - 1), 19));
    for (int32_t n = 1; n <= nnode; ++n)
        cbnod(pos[3 * (n - 1)], pos[3 * (n - 1) + 1], pos[3 * (n - 1) + 2], nmon, ea, eb, ec,
              FView<double>(qm.data() + 19 * (n - 1), 19));
    std::array<double, 27> f{}, vnode{};
    for (int32_t c = 1; c <= 6; ++c) {
        for (int32_t p = 1; p <= npg; ++p) f[p - 1] = v(int64_t(p - 1) * 6 + c);
        rcarr3(lv(xi), lv(eta), lv(zeta), lv(f), lv(f), lv(vnode), lv(a), lv(pm), lv(qm), npg, nnode, nmon, ea, eb,
               ec, ierr);
        for (int32_t n = 1; n <= nnode; ++n) out(int64_t(n - 1) * 6 + c) = vnode[n - 1];
    }
}

// Four integration points are treated as a linear tetrahedron, and its functions are evaluated at
// the element's nodes. Results are added to out, and at most ten nodes are served.
void stetra(FView<double> v, FView<double> out, FView<int32_t> kn, FView<double>, FView<double>, int32_t nn,
            int32_t npg) {
    if (nn <= 0) return;
    static constexpr int32_t j10c[4] = {8, 7, 6, 9};
    static constexpr int32_t j10[4] = {2, 5, 4, 3};
    // Node positions in the tetrahedron of the four points: a reference coordinate x becomes 3x -
    // 0.5, so 0, 1 and 1/2 give -0.5, 2.5 and 1.
    static constexpr double vloc[10][3] = {{-0.5, -0.5, -0.5}, {2.5, -0.5, -0.5}, {-0.5, 2.5, -0.5},
                                           {-0.5, -0.5, 2.5},  {1, -0.5, -0.5},   {1, 1, -0.5},
                                           {-0.5, 1, -0.5},    {-0.5, -0.5, 1},   {1, -0.5, 1},
                                           {-0.5, 1, 1}};
    // The same for the 15-point rule: g and h belong to the corners, and q is their mean, for the
    // mid-side nodes.
    constexpr double g = -0.14549824595451355, h = 1.4365017414093018, q = 0.6455017328262329;
    static constexpr double vlocc[10][3] = {{g, h, g}, {g, g, h}, {g, g, g}, {h, g, g}, {g, q, q},
                                            {g, g, q}, {g, q, g}, {q, q, g}, {q, g, q}, {q, g, g}};
    const bool r15 = npg == 15;
    std::array<double, 27> l{};
    std::array<double, 81> dl{};
    for (int32_t k = 1; k <= nn && k <= 10; ++k) {
        const double *s = r15 ? vlocc[k - 1] : vloc[k - 1];
        inter2(s[0], s[1], s[2], kn, lv(l), lv(dl), "MTT4    ");
        for (int32_t m = 1; m <= 4; ++m) {
            // The choice of points and the position table go together; changing one without the
            // other would attach values to the wrong corners.
            const int32_t p = r15 ? j10c[m - 1] : j10[m - 1];
            for (int32_t c = 1; c <= 6; ++c) out(int64_t(k - 1) * 6 + c) += l[m - 1] * v(int64_t(p - 1) * 6 + c);
        }
    }
}

namespace {

// The matrix is n by n, with row k holding the weights of node k. Since out is written while v is
// still being read for later nodes, the two must not share storage.
void sort_by_matrix(FView<double> v, FView<double> out, FView<double> a, int32_t nc, int32_t n) {
    for (int32_t k = 1; k <= n; ++k)
        for (int32_t c = 1; c <= nc; ++c) {
            double sum = 0.0;
            for (int32_t g = 1; g <= n; ++g) sum += a(k, g, n) * v(int64_t(g - 1) * nc + c);
            out(int64_t(k - 1) * nc + c) = sum;
        }
}

} // namespace

void sortq4(FView<double> v, FView<double> out, FView<double> a) { sort_by_matrix(v, out, a, 4, 4); }

void sorth8(FView<double> v, FView<double> out, FView<double> a) { sort_by_matrix(v, out, a, 6, 8); }

} // namespace voran
