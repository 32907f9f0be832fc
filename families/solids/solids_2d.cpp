// 2D solid element computations: nodal strains (plane and axisymmetric),
// nodal stresses of plane elements, the combined matrix a K + b M, the
// internal-force vector (2D and 3D), the fire-damage stiffness dispatch and
// the nine-node extrapolation.
//
//   Nodal results: 4 per node, xx, yy, xy, zz; strains with the tensor shear
//   g_xy / 2 and, in axisymmetry, the hoop strain u_r / r in zz.
#include "families/solids/solids.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/dense_solvers.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kG = 0.5773502691896258; // 1/sqrt(3)
// Extrapolation from the 2 x 2 Gauss points to the corners of Q8: the point
// nearest the corner, the two neighbours, the opposite point.
constexpr double kNear = 1.8660254037844386, kSide = -0.5, kFar = 0.1339745962155614;

bool shape_is(std::string_view type, std::string_view code) { return type.size() >= 4 && type.substr(2, 2) == code; }

// The evaluation points of the nodal results: Q8 the 2 x 2 Gauss points,
// the centroid for an axisymmetric T3 (when `centroid`), else the nodes.
int32_t evaluation_points(FView<int32_t> kn, std::string_view type, int32_t nnel, bool centroid,
                          std::array<double, 2 * 27> &p) {
    if (shape_is(type, "Q8")) {
        const double s[4][2] = {{-kG, -kG}, {kG, -kG}, {kG, kG}, {-kG, kG}};
        for (int32_t i = 0; i < 4; ++i) {
            p[2 * i] = s[i][0];
            p[2 * i + 1] = s[i][1];
        }
        return 4;
    }
    if (centroid && shape_is(type, "T3")) {
        p[0] = p[1] = 1.0 / 3.0;
        return 1;
    }
    if (nnel < 1 || nnel > 27) return 0;
    FArray<double> xy(2 * nnel);
    xy.fill(0.0);
    coloc1(kn, xy.view(), type);
    for (int32_t i = 1; i <= 2 * nnel; ++i) p[i - 1] = xy(i);
    return nnel;
}

// Engineering strains (e_xx, e_yy, g_xy) at (xi, eta); vn and vdn receive the
// shape functions and their reference derivatives there.
void point_strain(FView<int32_t> kn, FView<double> vcore, FView<double> vdle, FView<double> vn, FView<double> vdn,
                  int32_t nnel, std::string_view type, double xi, double eta, double e[3]) {
    inter1(xi, eta, kn, vn, vdn, type);
    FArray<double> inv(4);
    double det = 0.0;
    jac(inv.view(), vdn, vcore, det, 1, 2, nnel);
    // G(i, a) = sum_k u_i^k dN_k/dxi_a; du_i/dx_j = sum_a G(i, a) J'(j, a).
    double g[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t a = 0; a < 2; ++a) g[i][a] += vdle(2 * (k - 1) + i + 1) * vdn(2 * (k - 1) + a + 1);
    double du[2][2];
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j) du[i][j] = g[i][0] * inv(j + 1) + g[i][1] * inv(j + 3);
    e[0] = du[0][0];
    e[1] = du[1][1];
    e[2] = du[0][1] + du[1][0];
}

// Q8: the four point results (4 values each, at out(1..16)) go to the
// corners; each mid-side node takes the mean of its two corners.
void q8_to_nodes(FView<double> out) {
    double pt[4][4];
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t c = 0; c < 4; ++c) pt[i][c] = out(4 * i + c + 1);
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t c = 0; c < 4; ++c)
            out(4 * k + c + 1) = kNear * pt[k][c] + kSide * (pt[(k + 1) % 4][c] + pt[(k + 3) % 4][c]) +
                                 kFar * pt[(k + 2) % 4][c];
    for (int32_t m = 0; m < 4; ++m) {
        const int32_t a = m, b = (m + 1) % 4;
        for (int32_t c = 0; c < 4; ++c) out(4 * (4 + m) + c + 1) = 0.5 * (out(4 * a + c + 1) + out(4 * b + c + 1));
    }
}

void strains_2d(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vn,
                FView<double> vdn, int32_t nnel, std::string_view type, bool axi) {
    std::array<double, 2 * 27> p{};
    const int32_t np = evaluation_points(kn, type, nnel, axi, p);
    const bool q8 = shape_is(type, "Q8"), t3 = axi && shape_is(type, "T3");
    for (int32_t i = 1; i <= np; ++i) {
        double e[3];
        point_strain(kn, vcore, vdle, vn, vdn, nnel, type, p[2 * i - 2], p[2 * i - 1], e);
        double ezz = 0.0;
        if (axi) {
            double r = 0.0, ur = 0.0;
            if (q8) {
                for (int32_t k = 1; k <= 8; ++k) {
                    r += vn(k) * vcore(2 * k - 1);
                    ur += vn(k) * vdle(2 * k - 1);
                }
            } else if (t3) {
                r = (vcore(1) + vcore(3) + vcore(5)) / 3.0;
                ur = (vdle(1) + vdle(3) + vdle(5)) / 3.0;
            } else {
                r = vcore(2 * i - 1);
                ur = vdle(2 * i - 1);
            }
            if (std::fabs(r) >= 1e-10) {
                ezz = ur / r;
            } else {
                // A point on the axis: the hoop strain equals the radial one.
                ezz = e[0];
                e[2] = 0.0;
            }
        }
        eps(4 * (i - 1) + 1) = e[0];
        eps(4 * (i - 1) + 2) = e[1];
        eps(4 * (i - 1) + 3) = e[2] / 2.0;
        eps(4 * (i - 1) + 4) = ezz;
    }
    if (q8 && np == 4) q8_to_nodes(eps);
    if (t3)
        for (int32_t k = 2; k <= 3; ++k)
            for (int32_t c = 1; c <= 4; ++c) eps(4 * (k - 1) + c) = eps(c);
}

} // namespace

VintParts vint_parts(FView<double> vint, int32_t ndim, int32_t nnel, int32_t npg, bool infinite) {
    VintParts v;
    int64_t p = 1;
    v.w = vint.at(p);
    p += npg;
    v.vn = vint.at(p);
    p += int64_t{npg} * nnel;
    v.vdn = vint.at(p);
    p += int64_t{ndim} * npg * nnel;
    if (infinite) {
        v.vdm = vint.at(p);
        p += int64_t{ndim} * npg * nnel;
    } else {
        v.vdm = v.vdn;
    }
    v.vdd = vint.at(p);
    p += int64_t{ndim} * ndim * nnel * (nnel + 1) / 2;
    v.vnn = vint.at(p);
    return v;
}

void defo1a(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vn,
            FView<double> vdn, int32_t nnel, std::string_view type) {
    strains_2d(kn, vcore, eps, vdle, vn, vdn, nnel, type, true);
}

void defo1p(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vn,
            FView<double> vdn, int32_t nnel, std::string_view type) {
    strains_2d(kn, vcore, eps, vdle, vn, vdn, nnel, type, false);
}

void cont1p(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> vdle,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t nnel, std::string_view type) {
    std::array<double, 2 * 27> p{};
    const int32_t np = evaluation_points(kn, type, nnel, false, p);
    for (int32_t i = 1; i <= np; ++i) {
        double e[3];
        point_strain(kn, vcore, vdle, vn, vdn, nnel, type, p[2 * i - 2], p[2 * i - 1], e);
        const int64_t o = int64_t{i - 1} * stride;
        // sigma = D_i e, D_i 3 x 3 by columns.
        for (int32_t r = 1; r <= 3; ++r)
            sig(4 * (i - 1) + r) = d(o + r) * e[0] + d(o + 3 + r) * e[1] + d(o + 6 + r) * e[2];
        // Plane strain: s_zz = D(2, 1) (e_xx + e_yy).
        sig(4 * (i - 1) + 4) = kprop(2) == 1 ? (e[0] + e[1]) * d(o + 2) : 0.0;
    }
    if (shape_is(type, "Q8") && np == 4) q8_to_nodes(sig);
}

void rgm01(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> kn, FView<double> vprop, FView<double> vpree,
           FView<double> vcore, FView<double> vke, FView<double> vint, double a, double b, FView<double> vnoli,
           FView<double> vcone, const Asse &asse_rec, int32_t nnel, int32_t npg, int32_t nfr, FView<int32_t> krep,
           FView<double> vrep, int32_t icod, std::string_view type) {
    (void)vcone;
    const int32_t ndle = 2 * nnel, imod = kprop(1), inat = kprop(2);
    const VintParts v = vint_parts(vint, 2, nnel, npg, false);
    int32_t idist = 0;
    drocou(vcore, v.vdn, 2, idist, nnel, npg);
    FArray<double> d(256), blocks(25 * 12);
    d.fill(0.0);
    blocks.fill(0.0);
    int32_t stride = 0;
    if (toolbox_element_path(kprop, "RGM01")) {
        // The combined matrix takes the elastic matrices of the toolbox.
        plas.imet = 1;
        FArray<double> plain(2200), tensor(2200);
        ed0102(vpree, vprop, vcore, v.vn, kprop, vnoli, 1, plain.view(), tensor.view(), stride, nnel, npg, icod,
               plas.imet);
        blocks = std::move(tensor);
    } else {
        cald1(kn, vpree(1), vprop, vcore, v.vdn, inat, imod, 1, d.view(), blocks.view(), stride, nnel, ndle, npg,
              type, icod);
    }
    const Rgdt rg{icod, nnel, ndle};
    if (inat == 1 || inat == 3)
        rigiso(vke, vcore, kloce, v.w, v.vdn, v.vdd, blocks.view(), idist, ndle, 2, stride, nnel, npg, asse_rec, rg);
    else
        rigaxi(vke, vcore, kloce, v.w, v.vn, v.vdn, v.vdd, blocks.view(), idist, ndle, stride, nnel, npg, asse_rec,
               icod);
    FArray<double> rho(1);
    rho(1) = inat == 3 ? vprop(1) * vpree(1) : vprop(1);
    const int64_t nn = int64_t{ndle} * ndle;
    FView<double> m = vke.at(nn + 1);
    masiso(m, vcore, kloce, v.w, v.vn, v.vdn, v.vnn, rho.view(), idist, ndle, 2, 0, inat == 2 ? 1 : 0, nnel, npg);
    // The stiffness holds its upper triangle only when packed later: combine
    // the full arrays, the packing reads the upper triangle.
    for (int64_t i = 1; i <= nn; ++i) vke(i) = a * vke(i) + b * m(i);
    if (nfr != 0) charep(vke, ndle, 2, 0, 2, nfr, krep, vrep);
    // Packed for a symmetric assembly only: a non-symmetric one (and the
    // products with the field) reads the full matrix.
    if (asse_rec.nsym == 0) comp(vke, ndle);
}

void calfint0102(FView<int32_t> kprop, FView<double> vpree, FView<double> vcore, FView<double> vint,
                 FView<double> vcone, FView<double> vfe, int32_t ndim, int32_t nnel, int32_t ndle, int32_t npg,
                 int32_t nfr, FView<int32_t> krep, FView<double> vrep) {
    const int32_t inat = kprop(2);
    const VintParts v = vint_parts(vint, ndim, nnel, npg, false);
    // sigiso and sigaxi return minus the integral of B^T sigma (the forces of
    // initial stresses); the internal forces are its opposite.
    if (ndim == 3) {
        sigiso(vfe, vcore, v.w, v.vn, v.vdn, vcone, ndle, 3, 6, 6, nnel, npg);
    } else if (inat == 1 || inat == 3) {
        sigiso(vfe, vcore, v.w, v.vn, v.vdn, vcone, ndle, 2, 4, 3, nnel, npg);
        if (inat == 3)
            for (int32_t i = 1; i <= ndle; ++i) vfe(i) *= vpree(1);
    } else {
        sigaxi(vfe, vcore, v.w, v.vn, v.vdn, vcone, ndle, 2, 4, 4, nnel, npg);
    }
    if (nfr != 0) tradep(vfe, ndim, ndim, 1, nfr, krep, vrep);
    for (int32_t i = 1; i <= ndle; ++i) vfe(i) = -vfe(i);
}

void contq9(FView<double> vpts, FView<double> out1, FView<double> out2, FView<int32_t> kn, int32_t n) {
    static constexpr double ref[9][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}};
    constexpr double s = 1.3416407864998738; // 3/sqrt(5)
    FArray<double> vn(4), vdn(8);
    inter1(ref[n - 1][0] * s, ref[n - 1][1] * s, kn, vn.view(), vdn.view(), "MBQ4    ");
    // The four point groups at entries 1, 9, 13 and 5, weighted by N1 to N4.
    const int32_t start[4] = {0, 8, 12, 4};
    for (int32_t c = 1; c <= 4; ++c) {
        double v1 = 0.0, v2 = 0.0;
        for (int32_t k = 0; k < 4; ++k) {
            v1 += vn(k + 1) * vpts(start[k] + c);
            v2 += vn(k + 1) * vpts(cont.nsig + start[k] + c);
        }
        out1(c) = v1;
        out2(c) = v2;
    }
}

} // namespace voran
