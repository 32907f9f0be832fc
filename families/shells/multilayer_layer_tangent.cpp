// The 5 x 5 local tangent of a point of a non-linear curved layer, on the
// components (11, 22, 12, 23, 31) of the point's frame (stresses; strains
// with engineering shears), sigma 33 condensed out: matcoqmc for the
// classical single-surface laws, matciq for law 106.  Column-major at
// 25 (i - 1) + 1 of DP for point i.
//
// From the isotropic elasticity De over the five components and 33
// (transverse shears 5/6 G), the criterion's gradient n and flow direction
// m and the modulus h:
//   Hd = 2G n:m + lambda tr n tr m + h + Qd,  Z = lambda + 2G - (De n)33 (De m)33 / Hd,
//   p_k = (De(k,33) - (De n)_k (De m)33 / Hd) / Z,  q_k = De(33,k) - (De m)_k (De n)33 / Hd,
//   C = De - (De m)(De n)^T / Hd - p q^T       (plastic point)
//   C = De - p q^T, p = lambda/(lambda + 2G) (1, 1, 0, 0, 0), q = lambda (1, 1, 0, 0, 0)
//                                              (elastic point: plane stress)
#include "families/shells/multilayer.hpp"

#include "laws/classical/classical.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

namespace {

constexpr double kShearFactor = 0.8333333333333334;

struct LayerTangent {
    double two_g, lambda, g;
    double de[6][6] = {}; // components 11, 22, 12, 23, 31, 33
    LayerTangent(double e, double nu) : two_g(e / (1.0 + nu)), lambda(two_g * nu / (1.0 - 2.0 * nu)), g(two_g / 2.0) {
        const int normal[3] = {0, 1, 5};
        for (int a : normal)
            for (int b : normal) de[a][b] = a == b ? lambda + two_g : lambda;
        de[2][2] = g;
        de[3][3] = de[4][4] = kShearFactor * g;
    }
    // (De:x) over 11, 22, 12, 23, 31, 33.
    void image(const Tensor &x, double out[6]) const {
        const double tr = x(1, 1) + x(2, 2) + x(3, 3);
        out[0] = two_g * x(1, 1) + lambda * tr;
        out[1] = two_g * x(2, 2) + lambda * tr;
        out[2] = two_g * x(1, 2);
        out[3] = two_g * x(2, 3);
        out[4] = two_g * x(1, 3);
        out[5] = two_g * x(3, 3) + lambda * tr;
    }
    void elastic(FView<double> c) const {
        double p[5] = {}, q[5] = {};
        p[0] = p[1] = lambda / (lambda + two_g);
        q[0] = q[1] = lambda;
        write(c, p, q, nullptr, nullptr, 1.0);
    }
    void plastic(FView<double> c, const Tensor &n, const Tensor &m, double h, double qd) const {
        double dn[6], dm[6];
        image(n, dn);
        image(m, dm);
        const double hd = two_g * contract(n, m) + lambda * (n(1, 1) + n(2, 2) + n(3, 3)) * (m(1, 1) + m(2, 2) + m(3, 3)) +
                          h + qd;
        const double z = lambda + two_g - dn[5] * dm[5] / hd;
        double p[5], q[5];
        for (int k = 0; k < 5; ++k) {
            p[k] = (de[k][5] - dn[k] * dm[5] / hd) / z;
            q[k] = de[5][k] - dm[k] * dn[5] / hd;
        }
        write(c, p, q, dm, dn, hd);
    }
    // C(k, l) = De(k, l) [- a_k b_l / hd] - p_k q_l.
    void write(FView<double> c, const double p[5], const double q[5], const double *a, const double *b,
               double hd) const {
        std::array<double, 25> pq{};
        double vp[5], vq[5];
        for (int k = 0; k < 5; ++k) vp[k] = p[k], vq[k] = q[k];
        provec(FView<double>(pq.data(), 25), FView<double>(vp, 5), FView<double>(vq, 5), 5);
        for (int l = 0; l < 5; ++l)
            for (int k = 0; k < 5; ++k) {
                double v = de[k][l] - pq[size_t(k + 5 * l)];
                if (a != nullptr) v -= a[k] * b[l] / hd;
                c(k + 5 * l + 1) = v;
            }
    }
};

Tensor tensor_of(const std::array<double, 9> &a) {
    Tensor t;
    t.v = a;
    return t;
}

} // namespace

void matcoqmc(int32_t point, const std::array<double, 9> &sig, const std::array<double, 9> &plastic,
              const std::array<double, 4> &q, FView<double> vpm1, FView<double> dp, FView<int32_t> kpm1) {
    const FView<double> c = dp.at(int64_t{25} * (point - 1) + 1);
    const int32_t imat = kpm1(1);
    double q1 = -1.0;
    if (imat == 25) {
        LayerTangent(vpm1(2) + q[1] * vpm1(4), vpm1(3) + q[1] * vpm1(5)).elastic(c);
        return;
    }
    const LayerTangent t(vpm1(2), vpm1(3));
    Tensor n, m;
    double h = 0.0;
    if (imat > 9) {
        const Tensor s = tensor_of(sig), x = tensor_of(plastic);
        double kappa = q[1], w = 0.0;
        criter(s, x, n, m, vpm1, q1, kappa, w, h, kpm1, 3, imat == 19 ? 5 : 1);
    }
    if (q1 > 0.0)
        t.plastic(c, n, m, h, 0.0);
    else
        t.elastic(c);
}

void matciq(int32_t point, const std::array<double, 9> &sig, const std::array<double, 9> &plastic,
            const std::array<double, 4> &q, FView<double> vpm1, FView<double> dp, FView<int32_t> kpm1) {
    const FView<double> c = dp.at(int64_t{25} * (point - 1) + 1);
    const int32_t iloip = kpm1(3), iloiv = kpm1(4), ilend = kpm1(5);
    double e = vpm1(2), nu = vpm1(3);
    // d7: the work record of the sub-laws (the return mapping's nine words).
    std::array<double, 9> d7{};
    std::array<double, 7> v7{};
    const FView<double> vd7(d7.data(), 9), vv7(v7.data(), 7);
    int32_t noff = 3;
    if (ilend != 0) {
        if (iloip > 10) noff += jmcci(iloip) - 3;
        if (iloiv != 0) noff += jmcci(iloiv) - 3;
        endir(vd7, vv7, vpm1, e, nu, q[1], ilend, noff, 0);
    }
    std::array<double, 20> p20{};
    for (int32_t k = 1; k <= 20 && k <= vpm1.size(); ++k) p20[size_t(k - 1)] = vpm1(k);
    const double nu1 = nu;
    if (plas.imet == 4) {
        LayerTangent(e, nu).elastic(c);
        return;
    }
    if (iloip < 10) return;
    double q1 = q[0];
    if (exp_.explicit_scheme == 0) q1 = q[1] - q1;
    if (q1 == 0.0) {
        LayerTangent(e, nu).elastic(c);
        return;
    }
    double h = 1.0;
    const FView<double> vp20(p20.data(), 20);
    Tensor s = tensor_of(sig), x = tensor_of(plastic);
    if (iloiv != 0) {
        std::array<double, 9> work{}, w1{}, w2{}, out{};
        visdir(vd7, vpm1, vp20, s, FView<double>(work.data(), 9), FView<double>(w1.data(), 9),
               FView<double>(w2.data(), 9), FView<double>(out.data(), 9), q[2], q[3], h, iloiv, iloip, 1);
    }
    Tensor n, m;
    std::array<double, 48> w{};
    std::array<double, 10> r{};
    double a = 0.0, kappa = q[1], b = 0.0;
    int32_t mode = 1;
    rmpcri(s, x, n, m, FView<double>(w.data(), 48), vd7, FView<double>(r.data(), 10), vp20, a, kappa, b, h, kpm1, 1,
           mode);
    double qd = 0.0;
    if (ilend != 0) {
        double e1 = e, nu2 = nu;
        endir(vd7, vv7, vpm1, e1, nu2, q[1], ilend, noff, 1);
        Tensor xp;
        calcon(s, xp, e1, nu2, vpm1, iloip, kpm1(2), 2);
        const double wd = v7[6] / (1.0 + vpm1(3));
        const double trx = xp(1, 1) + xp(2, 2) + xp(3, 3), trn = n(1, 1) + n(2, 2) + n(3, 3);
        qd = -wd * (nu1 / (1.0 - 2.0 * nu1) * trx * trn + contract(n, xp));
    }
    LayerTangent(e, nu).plastic(c, n, m, h, qd);
}

} // namespace voran
