// The solids under the concrete-in-fire law: the stiffness dispatcher
// rig12x (option code 221 of elem01 and elem02), the tangent stiffness and
// internal forces rigbfeu2p, rigbfeu2a, rigbfeu3d, and the nodal stresses
// and strains cont1xp, cont1xa, cont2x (code 772).  Orders and layouts:
// fire_solids.hpp.
#include "families/solids/fire_solids.hpp"

#include "families/solids/solids.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/fire_concrete.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The per-point arrays hold the largest element of either family (MTH27):
// every 2D type fits, the 10- and 15-node triangles too.
constexpr int32_t kMaxNodes3d = 27;
constexpr int32_t kMaxNodes2d = kMaxNodes3d;

// A view on the array's own storage, not a copy, so the array must outlive it. Giving n exposes
// just the front part: in 2D the first 4 of the 9 values of jinv are used as a packed 2 x 2
// matrix.
template <std::size_t N> FView<double> lv(std::array<double, N> &a, int64_t n = N) { return FView<double>(a.data(), n); }

// The kind sets the number of strain components: 3 in plane strain (xx, yy, xy), 4 in axisymmetry
// with the hoop term added last, and 6 in a solid.
enum class Kind { PlaneStrain, Axisymmetric, Solid };

// The element loop of the three stiffness routines.
void tangent_and_forces(Kind kind, const char *routine, FView<double> ke, FView<double> fe, FView<double> vprop,
                        FView<double> x, FView<double> vdle, FView<double> w, FView<double> vn, FView<double> vdn,
                        int32_t nno, int32_t idle, int32_t npi, int32_t law) {
    // At each integration point the routine finds the inverse Jacobian, the temperature and the
    // displacement gradient, asks the law for the tangent d and the stresses s, and then adds B^T
    // D B to ke and B^T s to fe.
    const int32_t ndim = kind == Kind::Solid ? 3 : 2;
    const int32_t nsig = kind == Kind::PlaneStrain ? 3 : kind == Kind::Axisymmetric ? 4 : 6;
    // Both results are built up by additions over the points, so whatever the caller left in them
    // has to be cleared first.
    for (int64_t i = 1; i <= int64_t{idle} * idle; ++i) ke(i) = 0.0;
    for (int32_t i = 1; i <= idle; ++i) fe(i) = 0.0;
    if (npi < 1) ervali(routine, "NPI", npi);
    const int32_t most = ndim == 2 ? kMaxNodes2d : kMaxNodes3d;
    // The gradient array has a fixed size, so the node count is checked before the first point
    // writes to it. In 2D the limit is 2 * 27 = 54 values.
    if (nno > most) ertblo(routine, "DNX", ndim * nno, ndim * most);
    std::array<double, 3 * kMaxNodes3d> dnx{};
    std::array<double, 9> jinv{}, g{};
    std::array<double, 36> d{};
    std::array<double, 6> s{};
    // vdle holds two blocks of idle values: the displacements, then a block from which the nodal
    // temperatures are taken.
    const FView<double> u = vdle, temp = vdle.at(int64_t{idle} + 1);
    for (int32_t p = 1; p <= npi; ++p) {
        // Values are stored point after point. For 8 nodes in 2D, point 3 has its shape functions
        // from entry 17 and its derivatives from entry 33.
        const FView<double> n = vn.at(1 + int64_t(p - 1) * nno), dn = vdn.at(1 + int64_t(p - 1) * ndim * nno);
        double det = 0.0;
        jac(lv(jinv, ndim * ndim), dn, x, det, 1, ndim, nno);
        double t = 0.0, r = 0.0, ur = 0.0;
        // The temperature of node k is at the last degree of freedom of that node in the second
        // block. In 2D with idle = 16, node 3 is read from vdle(16 + 6).
        for (int32_t k = 1; k <= nno; ++k) t += n(k) * temp(ndim * k);
        double wt = w(p) * det;
        if (kind == Kind::Axisymmetric) {
            for (int32_t k = 1; k <= nno; ++k) {
                // Radius and radial displacement at the point, from the first coordinate and first
                // displacement of each node; the hoop strain needs both.
                r += n(k) * x(2 * k - 1);
                ur += n(k) * u(2 * k - 1);
            }
            // Integrates over the full ring of circumference 2 pi r, so a point at r = 0 has zero
            // weight.
            wt = wt * r * kTwoPi;
        }
        const FView<double> gx = lv(dnx, int64_t{ndim} * most);
        if (ndim == 2)
            fire::step1(gx, lv(g, 4), u, dn, lv(jinv, 4), x, nno);
        else
            fire::stp13d(gx, lv(g, 9), u, dn, lv(jinv, 9), x, nno);
        // The view sizes given to the law are nsig * nsig and nsig. They matter because d is read
        // back below as packed columns of nsig values.
        if (kind == Kind::PlaneStrain) fire::step2(lv(d, 9), lv(s, 3), lv(g, 4), vprop, t, law);
        if (kind == Kind::Axisymmetric) fire::step2a(lv(d, 16), lv(s, 4), lv(g, 4), ur, r, vprop, t, law);
        if (kind == Kind::Solid) fire::stp23d(lv(d, 36), lv(s, 6), lv(g, 9), vprop, t, law);
        // Close to the axis the hoop terms in 1 / r are not usable, so the stiffness loop skips
        // every term that involves the radial direction.
        const bool on_axis = kind == Kind::Axisymmetric && r < 1e-10;
        // B of node k: nsig rows, ndim columns (x = r, y = z in axisymmetry).
        const auto bmat = [&](int32_t k, double b[6][3]) {
            // Rows of a solid run xx, yy, zz, xy, xz, yz. The last two shears are in the opposite
            // order to those of point_strains, so the two layouts cannot be exchanged.
            for (int32_t i = 0; i < 6; ++i) b[i][0] = b[i][1] = b[i][2] = 0.0;
            const double dx = gx(ndim * (k - 1) + 1), dy = gx(ndim * (k - 1) + 2);
            b[0][0] = dx;
            b[1][1] = dy;
            if (ndim == 2) {
                b[2][0] = dy;
                b[2][1] = dx;
                // The hoop strain u_r / r couples to the radial column alone; the test avoids a
                // division by zero on the axis.
                if (kind == Kind::Axisymmetric) b[3][0] = r != 0.0 ? n(k) / r : 0.0;
            } else {
                const double dz = gx(3 * k);
                b[2][2] = dz;
                b[3][0] = dy;
                b[3][1] = dx;
                b[4][0] = dz;
                b[4][2] = dx;
                b[5][1] = dz;
                b[5][2] = dy;
            }
        };
        for (int32_t k = 1; k <= nno; ++k) {
            double bk[6][3];
            bmat(k, bk);
            // B_k^T D, ndim x nsig.
            double bd[3][6] = {};
            // This product depends on node k and not on l, so it is formed once and reused for the
            // whole row of blocks. d is stored by columns: D(i, j) at i + nsig * j.
            for (int32_t a = 0; a < ndim; ++a)
                for (int32_t j = 0; j < nsig; ++j)
                    for (int32_t i = 0; i < nsig; ++i) bd[a][j] += bk[i][a] * d[i + nsig * j];
            // l runs over all the nodes and not just up to k, so both triangles are filled and the
            // tangent need not be symmetric.
            for (int32_t l = 1; l <= nno; ++l) {
                double bl[6][3];
                bmat(l, bl);
                for (int32_t a = 0; a < ndim; ++a)
                    for (int32_t c = 0; c < ndim; ++c) {
                        // On the axis only the axial-axial term of the block stays.
                        if (on_axis && (a == 0 || c == 0)) continue;
                        double v = 0.0;
                        for (int32_t j = 0; j < nsig; ++j) v += bd[a][j] * bl[j][c];
                        ke(ndim * (k - 1) + a + 1, ndim * (l - 1) + c + 1, idle) += wt * v;
                    }
            }
            for (int32_t a = 0; a < ndim; ++a) {
                double v = 0.0;
                for (int32_t i = 0; i < nsig; ++i) v += bk[i][a] * s[i];
                // Internal forces use the stresses returned by the same law step as the tangent,
                // which keeps the two consistent.
                fe(ndim * (k - 1) + a + 1) += wt * v;
            }
        }
    }
}

// Type names may be padded with blanks; without the trim "MTH20   " would not compare equal to
// "MTH20".
std::string trimmed(std::string_view type) {
    std::string t(type);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// A name shorter than four characters matches no code; the length test comes first because substr
// throws when its start lies past the end.
bool letters34(std::string_view type, std::string_view code) { return type.size() >= 4 && type.substr(2, 2) == code; }

// The evaluation points of the stress routines.
struct Points {
    // The coordinates start at zero, so a 2D point has a zero third coordinate that is not read.
    int32_t count = 0;
    std::array<std::array<double, 3>, kMaxNodes3d> at{};
};

constexpr double kGauss = 0.5773502691896258;

// The 2 x 2 (or 2 x 2 x 2) Gauss points in the order of the corners.
Points gauss_points(int32_t ndim) {
    // Point i lies nearest corner i: round the lower face, then round the upper one. Both
    // extrapolations depend on this order, one through the neighbours i - 1 and i + 1, the other
    // through the signs.
    static constexpr double sign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                          {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    Points p;
    p.count = ndim == 2 ? 4 : 8;
    for (int32_t i = 0; i < p.count; ++i)
        for (int32_t a = 0; a < 3; ++a) p.at[i][a] = a < ndim ? sign[i][a] * kGauss : 0.0;
    return p;
}

// The element's nodes at their reference coordinates.
Points node_points(FView<int32_t> kn, int32_t nno, int32_t ndim, std::string_view type) {
    // The caller must have checked that nno is at most 27, since neither array here can hold more
    // nodes.
    Points p;
    p.count = nno;
    std::array<double, 3 * kMaxNodes3d> ref{};
    if (ndim == 2)
        coloc1(kn, lv(ref), type);
    else
        coloc2(kn, lv(ref), type);
    // The reference coordinates arrive packed, ndim per node, and are spread into three slots per
    // point.
    for (int32_t i = 0; i < nno; ++i)
        for (int32_t a = 0; a < ndim; ++a) p.at[i][a] = ref[ndim * i + a];
    return p;
}

// Strains of the displacements at one point: the shape functions and
// reference derivatives into vn, vdn; eps 2D (xx, yy, gamma xy), 3D (xx,
// yy, zz, gamma xy, gamma yz, gamma xz); the temperature at the point.
void point_strains(const std::array<double, 3> &xi, FView<int32_t> kn, FView<double> x, FView<double> vdle,
                   FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle, int32_t ndim, std::string_view type,
                   double eps[6], double &t) {
    // Must come first: jac and the sums below read the vdn filled here, and stresses_2d reads vn
    // again after the return.
    if (ndim == 2)
        inter1(xi[0], xi[1], kn, vn, vdn, type);
    else
        inter2(xi[0], xi[1], xi[2], kn, vn, vdn, type);
    std::array<double, 9> jinv{};
    double det = 0.0;
    jac(lv(jinv, ndim * ndim), vdn, x, det, 1, ndim, nno);
    // h(i, j) = du_i/dxi_j, then du_i/dx_m = sum_j Jinv(m, j) h(i, j).
    double h[3][3] = {}, du[3][3] = {};
    for (int32_t k = 1; k <= nno; ++k)
        for (int32_t i = 0; i < ndim; ++i)
            for (int32_t j = 0; j < ndim; ++j) h[i][j] += vdle(ndim * (k - 1) + i + 1) * vdn(ndim * (k - 1) + j + 1);
    // Chain rule from reference to real coordinates, with Jinv(m, j) stored by columns at m + ndim
    // * j.
    for (int32_t i = 0; i < ndim; ++i)
        for (int32_t m = 0; m < ndim; ++m)
            for (int32_t j = 0; j < ndim; ++j) du[i][m] += jinv[m + ndim * j] * h[i][j];
    t = 0.0;
    // Reads the temperatures from the same places as the stiffness loop: the last degree of
    // freedom of each node in the block after the first idle values.
    for (int32_t k = 1; k <= nno; ++k) t += vn(k) * vdle(int64_t{idle} + ndim * k);
    if (ndim == 2) {
        eps[0] = du[0][0];
        eps[1] = du[1][1];
        eps[2] = du[0][1] + du[1][0];
    } else {
        eps[0] = du[0][0];
        eps[1] = du[1][1];
        eps[2] = du[2][2];
        eps[3] = du[0][1] + du[1][0];
        eps[4] = du[1][2] + du[2][1];
        eps[5] = du[0][2] + du[2][0];
    }
}

// Q8: the corners from the four Gauss points, the mid-side nodes the means
// of their corners; nv values per point.
void extrapolate_q8(FView<double> out, const std::array<double, 8 * kMaxNodes3d> &g, int32_t nv) {
    // The weights are the bilinear corner functions evaluated at sqrt(3), where a corner lies when
    // the Gauss points are put at -1 and 1. They add up to 1 (1.866 - 2 * 0.5 + 0.134), so a
    // constant field is reproduced.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t before = (i + 3) % 4, after = (i + 1) % 4, opposite = (i + 2) % 4;
        for (int32_t c = 0; c < nv; ++c)
            out(nv * i + c + 1) = 1.8660254037844386 * g[nv * i + c] -
                                  0.5 * (g[nv * before + c] + g[nv * after + c]) +
                                  0.1339745962155614 * g[nv * opposite + c];
    }
    // Uses the corner values just written to out, so it has to follow the loop above. The last
    // node wraps round: node 8 is the mean of corners 4 and 1.
    for (int32_t m = 0; m < 4; ++m)
        for (int32_t c = 0; c < nv; ++c)
            out(nv * (4 + m) + c + 1) = 0.5 * (out(nv * m + c + 1) + out(nv * ((m + 1) % 4) + c + 1));
}

// The 2D stress routines: mode 1 plane strain, 2 axisymmetry.
void stresses_2d(int32_t mode, FView<int32_t> kn, FView<double> x, FView<double> vcone, FView<int32_t> kprop,
                 FView<double> vprop, FView<double> vdle, FView<double> vn, FView<double> vdn, int32_t nno,
                 std::string_view type) {
    const int32_t idle = 2 * nno, law = kprop(1);
    // Three ways to place the evaluation points: Q8 uses Gauss points and extrapolates, an
    // axisymmetric T3 uses its centroid, and other shapes are evaluated directly at their nodes.
    const bool q8 = letters34(type, "Q8"), centroid = mode == 2 && letters34(type, "T3");
    Points pts;
    if (q8) {
        pts = gauss_points(2);
    } else if (centroid) {
        pts.count = 1;
        pts.at[0] = {1.0 / 3.0, 1.0 / 3.0, 0.0};
    } else {
        if (nno > kMaxNodes3d) ertblo(mode == 1 ? "CONT1XP" : "CONT1XA", "VCONE", nno, kMaxNodes3d);
        pts = node_points(kn, nno, 2, type);
    }
    std::array<double, 8 * kMaxNodes3d> values{};
    for (int32_t p = 0; p < pts.count; ++p) {
        double eps[6] = {}, t = 0.0;
        point_strains(pts.at[p], kn, x, vdle, vn, vdn, nno, idle, 2, type, eps, t);
        double hoop = 0.0;
        if (mode == 2) {
            double ur = 0.0, r = 0.0;
            if (q8) {
                // vn still holds the shape functions that point_strains left for this Gauss point.
                for (int32_t k = 1; k <= 8; ++k) {
                    ur += vn(k) * vdle(2 * k - 1);
                    r += vn(k) * x(2 * k - 1);
                }
            } else if (centroid) {
                // At the centroid of the triangle the three shape functions are equal, so
                // interpolation reduces to a plain mean of the nodes.
                ur = (vdle(1) + vdle(3) + vdle(5)) / 3.0;
                r = (x(1) + x(3) + x(5)) / 3.0;
            } else {
                // Here evaluation point p is node p + 1 itself, so its radius and radial
                // displacement are read directly: p = 2 takes entry 5, the radial value of node 3.
                ur = vdle(2 * p + 1);
                r = x(2 * p + 1);
            }
            // On the axis u_r / r is 0 / 0; its limit is du_r/dr, which is eps[0]. The shear
            // strain vanishes there by symmetry.
            if (std::fabs(r) < 1e-10) { // on the axis
                hoop = eps[0];
                eps[2] = 0.0;
            } else {
                hoop = ur / r;
            }
        }
        std::array<double, 4> e{eps[0], eps[1], eps[2], hoop}, sig{};
        // The law receives the engineering shear strain; the halving further down affects the
        // stored output alone.
        fire::step22(lv(sig), lv(e), t, vprop, law, 2, mode);
        double *v = &values[8 * p];
        for (int32_t c = 0; c < 4; ++c) v[c] = sig[c];
        v[4] = eps[0];
        v[5] = eps[1];
        // Stored as the tensor shear, half of the engineering value. The eight values of a point
        // are four stresses, then the strains xx, yy, xy and hoop.
        v[6] = 0.5 * eps[2];
        v[7] = mode == 2 ? hoop : 0.0;
    }
    if (q8) {
        extrapolate_q8(vcone, values, 8);
        return;
    }
    // Writes one block of 8 values per evaluation point, so the centroid case fills a single block
    // and not one for each node.
    for (int32_t i = 1; i <= 8 * pts.count; ++i) vcone(i) = values[i - 1];
}

} // namespace

void rigbfeu2p(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
               FView<double> w, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle, int32_t npi,
               int32_t law) {
    tangent_and_forces(Kind::PlaneStrain, "RIGBFEU2P", vke, vfe, vprop, vcore, vdle, w, vn, vdn, nno, idle, npi, law);
}

void rigbfeu2a(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
               FView<double> w, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle, int32_t npi,
               int32_t law) {
    tangent_and_forces(Kind::Axisymmetric, "RIGBFEU2A", vke, vfe, vprop, vcore, vdle, w, vn, vdn, nno, idle, npi,
                       law);
}

void rigbfeu3d(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
               FView<double> w, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle, int32_t npi,
               int32_t law) {
    tangent_and_forces(Kind::Solid, "RIGBFEU3D", vke, vfe, vprop, vcore, vdle, w, vn, vdn, nno, idle, npi, law);
}

// ndim is tested before kprop(2), so the problem kind has no effect on a solid. The start of each
// area of vint follows from npg and nnel: with 9 points and 8 nodes the weights start at 1, the
// shape functions at 10 and the derivatives at 82.
void rig12x(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
            FView<double> vprop, FView<double> vint, int32_t ndim, int32_t nnel, int32_t ndle, int32_t npg) {
    // The integration block: the weights, the shape functions, the
    // reference derivatives.
    const FView<double> w = vint.at(1), vn = vint.at(1 + int64_t{npg}),
                        vdn = vint.at(1 + int64_t{npg} * (nnel + 1));
    const int32_t law = kprop(1);
    if (ndim == 3)
        rigbfeu3d(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, ndle, npg, law);
    else if (kprop(2) == 1)
        rigbfeu2p(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, ndle, npg, law);
    else if (kprop(2) == 2)
        rigbfeu2a(vke, vfe, vprop, vcore, vdle, w, vn, vdn, nnel, ndle, npg, law);
    // Plane stress and the other problem kinds have no fire stiffness.
}

void cont1xp(FView<int32_t> kn, FView<double> vcore, FView<double> vcone, FView<int32_t> kprop, FView<double> vprop,
             FView<double> vdle, FView<double> vn, FView<double> vdn, int32_t nno, std::string_view type) {
    stresses_2d(1, kn, vcore, vcone, kprop, vprop, vdle, vn, vdn, nno, type);
}

void cont1xa(FView<int32_t> kn, FView<double> vcore, FView<double> vcone, FView<int32_t> kprop, FView<double> vprop,
             FView<double> vdle, FView<double> vn, FView<double> vdn, int32_t nno, std::string_view type) {
    stresses_2d(2, kn, vcore, vcone, kprop, vprop, vdle, vn, vdn, nno, type);
}

void cont2x(FView<int32_t> kn, FView<double> vcore, FView<double> vcone, FView<int32_t> kprop, FView<double> vprop,
            FView<double> vdle, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle,
            std::string_view type) {
    const int32_t law = kprop(1);
    // Compares the whole name, so of the solid elements just this one takes the Gauss point and
    // extrapolation path; the others are evaluated at their nodes.
    const bool h20 = trimmed(type) == "MTH20";
    if (!h20 && nno > kMaxNodes3d) ertblo("CONT2X", "VCONE", nno, kMaxNodes3d);
    const Points pts = h20 ? gauss_points(3) : node_points(kn, nno, 3, type);
    // Twelve values per point: six stresses, then six strains in the order of point_strains.
    std::array<double, 12 * kMaxNodes3d> values{};
    for (int32_t p = 0; p < pts.count; ++p) {
        double eps[6] = {}, t = 0.0;
        point_strains(pts.at[p], kn, vcore, vdle, vn, vdn, nno, idle, 3, type, eps, t);
        std::array<double, 6> e{eps[0], eps[1], eps[2], eps[3], eps[4], eps[5]}, sig{};
        fire::step22(lv(sig), lv(e), t, vprop, law, 3, 0);
        double *v = &values[12 * p];
        for (int32_t c = 0; c < 6; ++c) {
            v[c] = sig[c];
            // The first three strains are direct ones and kept as they are; the three shears are
            // halved to tensor components.
            v[6 + c] = c < 3 ? eps[c] : 0.5 * eps[c];
        }
    }
    if (!h20) {
        for (int32_t i = 1; i <= 12 * pts.count; ++i) vcone(i) = values[i - 1];
        return;
    }
    // The corners from the eight points: the coefficient by the number of
    // reference coordinates in which point p differs from corner i; each
    // mid-edge node the mean of its two corners.
    static constexpr double coef[4] = {2.549038105676658, -0.6830127018922193, 0.1830127018922193,
                                       -0.049038105676658006};
    // Each coefficient is a product of three one-dimensional factors, (1 + sqrt(3)) / 2 for a
    // coordinate on the same side and (1 - sqrt(3)) / 2 for one on the other side. Corner 1 and
    // point 7 differ in all three, which gives -0.049.
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t c = 0; c < 12; ++c) {
            double v = 0.0;
            for (int32_t p = 0; p < 8; ++p) {
                int32_t differ = 0;
                for (int32_t a = 0; a < 3; ++a)
                    if ((pts.at[i][a] > 0) != (pts.at[p][a] > 0)) ++differ;
                v += coef[differ] * values[12 * p + c];
            }
            vcone(12 * i + c + 1) = v;
        }
    // Corner pairs, numbered from 1, of mid-edge nodes 9 to 20: the lower face, the four edges
    // joining the faces, then the upper face. Node 13, for example, lies between corners 1 and 5.
    static constexpr int32_t ends[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                            {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
    // Reads corner values back from vcone, so it must run after the extrapolation has written all
    // eight.
    for (int32_t m = 0; m < 12; ++m)
        for (int32_t c = 1; c <= 12; ++c)
            vcone(12 * (8 + m) + c) = 0.5 * (vcone(12 * (ends[m][0] - 1) + c) + vcone(12 * (ends[m][1] - 1) + c));
}

} // namespace voran
