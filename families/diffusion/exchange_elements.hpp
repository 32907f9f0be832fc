// The exchange elements of the diffusion models: edges of a 2D mesh (family
// 23, prefix EB) and faces of a 3D mesh (family 24, prefix ET) that carry a
// surface exchange term E = int h N N^T dS, h the exchange coefficient of
// the group; one unknown per node.  The ambient value does not enter the
// matrix: the loads (ECH) and the modules supply it.
//
// Group data (prel23, prel24): KPROP(1) IMOD, KPROP(2) INAT (family 23: 1
// plane, 2 axisymmetric, the measure times 2 pi r), KPROP(3) NC (model 3).
// VPROP: models 1, 2, 6 the coefficient H; model 3 CE, the abscissae X at
// VPROP(2..NC+1), the relative coefficients at VPROP(NC+2..2NC+1) and their
// spline slopes at VPROP(2NC+2..3NC+1); models -3, -4 the law parameters;
// model 88 the three coefficients of the moisture exchange.
//
// Integration data of an element: the NPI weights, the shape functions (NNEL
// per point), then their reference derivatives (one per node and point on an
// edge; d/dxi, d/deta node by node on a face).
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

// The exchange coefficient at the npi points, shape functions vn (nnel per
// point), nodal values vdle: stride 0 when vh(1) serves every point (models
// 1, 2, 6), 1 when vh(p) is that of point p (models 3, -3, -4: the law at
// the interpolated unknown); the other models leave vh at zero.  Edges and
// faces share it.
void calk23(FView<double> vh, FView<double> vprop, FView<double> vn, FView<double> vdle, int32_t imod,
            int32_t &stride, int32_t nnel, int32_t npi);
// The tangent term of models 3, -3 and -4 at the points (stride 1): the
// derivative of the law times the interpolated difference va(k) -
// va(NNELmax + k) of the two blocks of the module's element vector; the
// other models return at once.  For model 3 it follows calk23 at the same
// points (the tabulated law keeps the cubic of each point).
void cltk23(FView<double> vh, FView<double> vprop, FView<double> vn, FView<double> vdle, FView<double> va,
            int32_t imod, int32_t &stride, int32_t nnel, int32_t npi);

// Point p of an edge (shape functions vn, derivatives vdn, nnel per point):
// the tangent t = dx/dxi, its length jac and the measure jac (x 2 pi r, r
// the interpolated radius, when iaxi is 1; r = 1 otherwise).
struct EdgePoint {
    double tx = 0.0, ty = 0.0, jac = 0.0, r = 1.0, measure = 0.0;
};
EdgePoint edge_point(FView<double> vcore, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t p,
                     int32_t iaxi);
// Point p of a face: n = t1 x t2 of the two reference tangents and its
// length jac, the measure of the point.
struct FacePoint {
    std::array<double, 3> n{};
    double jac = 0.0;
};
FacePoint face_point(FView<double> vcore, FView<double> vdn, int32_t nnel, int32_t p);

// E = int h N N^T dS into the full ndle x ndle matrix vke (cleared first),
// h = vh(1 + (p - 1) stride).  Edge: dS = |t| w (x 2 pi r when iaxi is 1),
// t = dx/dxi; face: dS = |t1 x t2| w.  Model 6 takes the component of the
// module's nodal vector va (NDIM per node) along the unit normal: on an
// edge the tangent turned a quarter turn counter-clockwise, on a face
// t1 x t2 / |t1 x t2|.  A point of zero measure adds nothing.
void ech2d(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
           FView<double> va, FView<double> vh, int32_t ndle, int32_t imod, int32_t stride, int32_t iaxi, int32_t nnel,
           int32_t npi);
void ech3d(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
           FView<double> va, FView<double> vh, int32_t ndle, int32_t imod, int32_t stride, int32_t nnel, int32_t npi);

} // namespace voran
