// 3D solid element computations: the combined matrix a K + b M, initial
// stresses at the points from nodal values, and the strains at the nodes and
// at the integration points.
//
//   Components: xx, yy, zz, xy, yz, xz; nodal strains carry the tensor shears
//   (g / 2), point strains the engineering shears.
#include "families/solids/solids.hpp"

#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

namespace {

// 1/sqrt(3), the coordinate of the two-point Gauss rule; multiplied by a row of kSigns it gives
// one of the 2 x 2 x 2 points.
constexpr double kG = 0.5773502691896258;
// Trilinear extrapolation from the 2 x 2 x 2 Gauss points to the corners,
// by the number of coordinate signs in which point and corner differ.
constexpr double kW[4] = {2.549038105676658, -0.6830127018922193, 0.1830127018922193, -0.049038105676658006};
// One table serves as both the corner order and the point order, so point i is the one nearest
// corner i; reordering one use without the other would misplace the extrapolated strains.
constexpr int32_t kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Corner pairs, numbered from 1, of the mid-side nodes in order: row k (from 0) belongs to node 9
// + k, so {1, 5} in row 4 feeds node 13.
constexpr int32_t kEdges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                   {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};

// Engineering strains at a point from the reference derivatives vdn there.
void strain_3d(FView<double> vcore, FView<double> vdle, FView<double> vdn, int32_t nnel, double e[6]) {
    FArray<double> inv(9);
    double det = 0.0;
    jac(inv.view(), vdn, vcore, det, 1, 3, nnel);
    double g[3][3] = {};
    // g(i, a) sums u_i dN/dxi_a over the nodes. The displacements are read node by node (x, y, z
    // of node 1, then node 2), not in the component order of the element matrices.
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t a = 0; a < 3; ++a) g[i][a] += vdle(3 * (k - 1) + i + 1) * vdn(3 * (k - 1) + a + 1);
    double du[3][3];
    // Chain rule: du_i/dx_j = sum_a g(i, a) inv(j, a), with inv stored by columns, hence the
    // offsets 1, 4 and 7.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) du[i][j] = g[i][0] * inv(j + 1) + g[i][1] * inv(j + 4) + g[i][2] * inv(j + 7);
    e[0] = du[0][0];
    e[1] = du[1][1];
    e[2] = du[2][2];
    e[3] = du[0][1] + du[1][0];
    e[4] = du[1][2] + du[2][1];
    e[5] = du[0][2] + du[2][0];
}

} // namespace

// vke needs room for two full matrices, 2 ndle^2 reals: the stiffness is built in the first half,
// the mass in the second, and the result replaces the first. With ndle = 60 the mass starts at
// entry 3601.
void rgm02(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> kn, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, double a, double b, FView<double> vnoli, FView<double> vcone,
           int32_t nnel, int32_t npg, int32_t nfr, FView<int32_t> krep, FView<double> vrep, int32_t ndle,
           int32_t icod, std::string_view type) {
    (void)vcone;
    const int32_t imod = kprop(1);
    const VintParts v = vint_parts(vint, 3, nnel, npg, false);
    int32_t idist = 0;
    drocou(vcore, v.vdn, 3, idist, nnel, npg);
    // Room for 27 points of 81-real material blocks (2187 reals).
    FArray<double> d(2200), blocks(2200);
    d.fill(0.0);
    blocks.fill(0.0);
    int32_t stride = 0;
    if (toolbox_element_path(kprop, "RGM02")) {
        // The combined matrix takes the elastic matrices of the toolbox.
        plas.imet = 1;
        ed0102(FView<double>(), vprop, vcore, v.vn, kprop, vnoli, 1, d.view(), blocks.view(), stride, nnel, npg, icod,
               plas.imet);
    } else {
        cald2(kn, vprop, vcore, v.vdn, imod, 1, d.view(), blocks.view(), stride, nnel, ndle, npg, type, icod);
    }
    const Rgdt rg{icod, nnel, ndle};
    rigiso(vke, vcore, kloce, v.w, v.vdn, v.vdd, blocks.view(), idist, ndle, 3, stride, nnel, npg, asse, rg);
    FArray<double> rho(1);
    // The density goes in unscaled: 3D has no counterpart of the thickness factor that rgm01
    // applies in plane stress.
    rho(1) = vprop(1);
    const int64_t nn = int64_t{ndle} * ndle;
    FView<double> m = vke.at(nn + 1);
    masiso(m, vcore, kloce, v.w, v.vn, v.vdn, v.vnn, rho.view(), idist, ndle, 3, 0, 0, nnel, npg);
    for (int64_t i = 1; i <= nn; ++i) vke(i) = a * vke(i) + b * m(i);
    // The turn to the local frames comes after the sum, so one turn serves both K and M, and
    // before comp, while the matrix is still full.
    if (nfr != 0) charep(vke, ndle, 3, 0, 3, nfr, krep, vrep);
    // Packed for a symmetric assembly only, as the products read it.
    if (asse.nsym == 0) comp(vke, ndle);
}

// Works in place: sig enters with six values per node and leaves with six per integration point,
// so it must hold 6 max(nnel, npg) reals.
void sigin2(FView<int32_t> kn, FView<double> sig, FView<int32_t> kprop, FView<double> vn, FView<double> vdn,
            int32_t nnel, std::string_view type) {
    (void)kprop;
    FArray<double> w(100), xi(100), eta(100), zeta(100);
    int32_t npg = 0;
    cpint2(kn, npg, w.view(), xi.view(), eta.view(), zeta.view(), nolint.icod, type);
    if (npg < 1) return;
    // A separate buffer is needed because every point reads all the nodal values, which writing
    // point 1 straight into sig would already overwrite.
    FArray<double> out(6 * int64_t{npg});
    for (int32_t i = 1; i <= npg; ++i) {
        inter2(xi(i), eta(i), zeta(i), kn, vn, vdn, type);
        for (int32_t c = 1; c <= 6; ++c) {
            double s = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) s += vn(k) * sig(6 * (k - 1) + c);
            out(6 * (i - 1) + c) = s;
        }
    }
    // With 20 nodes and 8 points, entries 1 to 48 receive the points and 49 to 120 are cleared
    // below.
    for (int64_t k = 1; k <= 6 * int64_t{npg}; ++k) sig(k) = out(k);
    // No nodal value stays past the points (see sigini).
    for (int64_t k = 6 * int64_t{npg} + 1; k <= 6 * int64_t{nnel}; ++k) sig(k) = 0.0;
}

// Elements of 20 nodes are evaluated at the 8 Gauss points and extrapolated; the others are
// evaluated directly at their nodes. vn and vdn are work space, left with the values of the last
// point.
void defo2(FView<int32_t> kn, FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vn,
           FView<double> vdn, int32_t nnel, std::string_view type) {
    std::array<double, 3 * 27> p{};
    int32_t np = 0;
    if (nnel == 20) {
        np = 8;
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t a = 0; a < 3; ++a) p[3 * i + a] = kSigns[i][a] * kG;
    } else {
        // p holds at most 27 nodes; outside that range eps is left untouched.
        if (nnel < 1 || nnel > 27) return;
        FArray<double> xyz(3 * nnel);
        xyz.fill(0.0);
        coloc2(kn, xyz.view(), type);
        for (int32_t i = 1; i <= 3 * nnel; ++i) p[i - 1] = xyz(i);
        np = nnel;
    }
    for (int32_t i = 1; i <= np; ++i) {
        inter2(p[3 * i - 3], p[3 * i - 2], p[3 * i - 1], kn, vn, vdn, type);
        double e[6];
        strain_3d(vcore, vdle, vdn, nnel, e);
        for (int32_t c = 0; c < 6; ++c) eps(6 * (i - 1) + c + 1) = c < 3 ? e[c] : e[c] / 2.0;
    }
    if (nnel != 20) return;
    // The point values are copied first because the corner results overwrite the same 48 entries
    // of eps.
    double pt[8][6];
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t c = 0; c < 6; ++c) pt[j][c] = eps(6 * j + c + 1);
    for (int32_t corner = 0; corner < 8; ++corner)
        for (int32_t c = 0; c < 6; ++c) {
            // Point 7 and corner 1 differ in three signs, giving the weight -0.049. Over the eight
            // points the weights add up to 1 (kW[0] + 3 kW[1] + 3 kW[2] + kW[3]), so a uniform
            // strain is reproduced.
            double s = 0.0;
            for (int32_t j = 0; j < 8; ++j) {
                int32_t differ = 0;
                for (int32_t a = 0; a < 3; ++a) differ += kSigns[j][a] != kSigns[corner][a];
                s += kW[differ] * pt[j][c];
            }
            eps(6 * corner + c + 1) = s;
        }
    // Must follow the corner loop, since it averages the finished corner values.
    for (int32_t k = 0; k < 12; ++k)
        for (int32_t c = 1; c <= 6; ++c)
            eps(6 * (8 + k) + c) = 0.5 * (eps(6 * (kEdges[k][0] - 1) + c) + eps(6 * (kEdges[k][1] - 1) + c));
}

void defo2i(FView<double> vcore, FView<double> eps, FView<double> vdle, FView<double> vdn, int32_t nnel,
            int32_t npg) {
    for (int32_t i = 1; i <= npg; ++i) {
        double e[6];
        // vdn holds 3 nnel derivatives per point: with 20 nodes, point 2 starts at entry 61.
        strain_3d(vcore, vdle, vdn.at(int64_t{i - 1} * 3 * nnel + 1), nnel, e);
        for (int32_t c = 0; c < 6; ++c) eps(6 * (i - 1) + c + 1) = e[c];
    }
}

} // namespace voran
