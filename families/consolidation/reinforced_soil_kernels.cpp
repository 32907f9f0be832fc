// Integration kernels of the reinforced-soil families 431 to 437: the
// interaction stiffness of an element from its per-point coupling matrices
// (rgc43x), the nodal vector of point vectors over a line, face or bar
// (fog) and the in-plane coordinates of a face in space (conv2d).  Both
// integrals use one measure of the element at a point, chosen by the
// geometry kind (families/consolidation/reinforced_soil.hpp).
#include "families/consolidation/reinforced_soil.hpp"

#include "fe/shapes/jacobian.hpp"

#include <cmath>

namespace voran {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Half the distance from node 1 to node 2: the Jacobian of a two-node line
// over the reference segment [-1, 1].
double half_chord(FView<double> x, int32_t ndim) {
    double s = 0.0;
    for (int32_t k = 1; k <= ndim; ++k) {
        const double d = x(ndim + k) - x(k);
        s += d * d;
    }
    return std::sqrt(s) / 2.0;
}

// The measure of one element at its points, by geometry kind.  A face in
// space is brought to its own plane once for all the points.
class ElementMeasure {
  public:
    ElementMeasure(FView<double> x, int32_t kind, int32_t ndim, int32_t nnel)
        : x_(x), kind_(kind), ndim_(ndim), nnel_(nnel) {
        if (face_in_space()) {
            face_.allocate(2 * int64_t{nnel});
            conv2d(x, face_.view(), nnel);
        }
    }

    // The measure at point i, whose reference derivatives are the i-th
    // group in dn (2 NNEL a point for a face in space, else NDIM NNEL).
    double at(FView<double> dn, int32_t i) {
        double inverse[9], det = 0.0;
        switch (kind_) {
        case 1: jac(FView<double>(inverse, 9), point_derivatives(dn, i, ndim_), x_, det, 0, ndim_, nnel_); return det;
        case 2:
            if (!face_in_space()) return half_chord(x_, ndim_);
            jac(FView<double>(inverse, 9), point_derivatives(dn, i, 2), face_.view(), det, 0, 2, nnel_);
            return det;
        case 3:
        case 5: return half_chord(x_, ndim_);
        default: return 0.0;
        }
    }

  private:
    bool face_in_space() const { return kind_ == 2 && ndim_ == 3; }
    FView<double> point_derivatives(FView<double> dn, int32_t i, int32_t per_node) const {
        return dn.at(1 + int64_t(i - 1) * per_node * nnel_);
    }

    FView<double> x_;
    int32_t kind_, ndim_, nnel_;
    FArray<double> face_;
};

// The weight of point i: w(i) times the measure, times 2 pi r when iaxi = 1
// (r = sum N_a x_a over the first coordinates, NDIM a node).
double point_weight(ElementMeasure &measure, FView<double> x, FView<double> w, FView<double> n, FView<double> dn,
                    int32_t i, int32_t ndim, int32_t iaxi, int32_t nnel) {
    double s = w(i) * measure.at(dn, i);
    if (iaxi == 1) {
        double r = 0.0;
        for (int32_t a = 1; a <= nnel; ++a) r += n(int64_t(i - 1) * nnel + a) * x(int64_t(a - 1) * ndim + 1);
        s *= kTwoPi * r;
    }
    return s;
}

} // namespace

void rgc43x(FView<double> k, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> d,
            int32_t ndim, int32_t nnel, int32_t ndle, int32_t npg, int32_t dstride, int32_t iaxi, int32_t kind) {
    for (int64_t j = 1; j <= int64_t{ndle} * ndle; ++j) k(j) = 0.0;
    const int32_t v = ndim + 1;
    ElementMeasure measure(x, kind, ndim, nnel);
    for (int32_t i = 1; i <= npg; ++i) {
        const FView<double> di = d.at(1 + int64_t(i - 1) * dstride);
        const double s = point_weight(measure, x, w, n, dn, i, ndim, iaxi, nnel);
        if (s == 0.0) continue;
        // Block (a, b) of K receives S N_a N_b D_i.
        for (int32_t b = 1; b <= nnel; ++b) {
            const double sb = s * n(int64_t(i - 1) * nnel + b);
            for (int32_t a = 1; a <= nnel; ++a) {
                const double sab = sb * n(int64_t(i - 1) * nnel + a);
                for (int32_t l = 1; l <= v; ++l)
                    for (int32_t m = 1; m <= v; ++m)
                        k(int64_t(a - 1) * v + m, int64_t(b - 1) * v + l, ndle) += sab * di(m, l, v);
            }
        }
    }
}

void fog(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> fp,
         int32_t nf, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi, int32_t kind, int32_t nnel,
         int32_t npg) {
    for (int32_t j = 1; j <= nf; ++j) f(j) = 0.0;
    ElementMeasure measure(x, kind == 3 || kind == 5 ? kind : 2, ndim, nnel);
    for (int32_t i = 1; i <= npg; ++i) {
        const double vi = point_weight(measure, x, w, n, dn, i, ndim, iaxi, nnel);
        for (int32_t a = 1; a <= nnel; ++a) {
            const double va = vi * n(int64_t(i - 1) * nnel + a);
            for (int32_t k = 1; k <= ncomp; ++k)
                f(int64_t(a - 1) * ncomp + k) += va * fp(int64_t(i - 1) * stride + k);
        }
    }
}

void conv2d(FView<double> x3, FView<double> x2, int32_t nnel) {
    double t[3], u[3];
    for (int32_t k = 0; k < 3; ++k) {
        t[k] = x3(4 + k) - x3(1 + k);
        u[k] = x3(7 + k) - x3(1 + k);
    }
    double normal[3] = {t[1] * u[2] - t[2] * u[1], t[2] * u[0] - t[0] * u[2], t[0] * u[1] - t[1] * u[0]};
    const double lt = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    const double ln = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    double e1[3], e2[3];
    for (int32_t k = 0; k < 3; ++k) {
        e1[k] = t[k] / lt;
        normal[k] /= ln;
    }
    e2[0] = normal[1] * e1[2] - normal[2] * e1[1];
    e2[1] = normal[2] * e1[0] - normal[0] * e1[2];
    e2[2] = normal[0] * e1[1] - normal[1] * e1[0];
    for (int32_t a = 1; a <= nnel; ++a) {
        const int64_t p = int64_t(a - 1) * 3;
        x2(2 * int64_t(a - 1) + 1) = e1[0] * x3(p + 1) + e1[1] * x3(p + 2) + e1[2] * x3(p + 3);
        x2(2 * int64_t(a - 1) + 2) = e2[0] * x3(p + 1) + e2[1] * x3(p + 2) + e2[2] * x3(p + 3);
    }
}

} // namespace voran
