// Strain transformation matrices between global and material axes.  With
// the direction vectors a_p of the material axes as rows of R, the material
// strains (engineering shears) are eps'_pp = sum_kl a_pk a_pl eps_kl and
// gamma'_pq = 2 sum_kl a_pk a_ql eps_kl; D in global axes is T^T D' T.
#include "fe/elasticity.hpp"

#include <cmath>

namespace voran {

void strain_transformation(FView<double> t, const double r[3][3]) {
    // Components xx, yy, zz, xy, yz, xz as index pairs (0-based).
    static constexpr int kp[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    for (int row = 0; row < 6; ++row) {
        const int p = kp[row][0];
        const int q = kp[row][1];
        for (int col = 0; col < 6; ++col) {
            const int k = kp[col][0];
            const int l = kp[col][1];
            double v;
            if (k == l)
                v = r[p][k] * r[q][k];
            else
                v = r[p][k] * r[q][l] + r[p][l] * r[q][k];
            if (p != q && k == l) v *= 2.0;
            if (p == q && k != l) v = r[p][k] * r[p][l];
            t(1 + row + 6 * col) = v;
        }
    }
}

void tortho(FView<double> t, double alpha, double beta, int32_t n) {
    if (n == 2) {
        const double c = std::cos(alpha);
        const double s = std::sin(alpha);
        // rows (c2, s2, cs), (s2, c2, -cs), (-2cs, 2cs, c2 - s2), by columns
        t(1) = c * c;
        t(2) = s * s;
        t(3) = -2.0 * c * s;
        t(4) = s * s;
        t(5) = c * c;
        t(6) = 2.0 * c * s;
        t(7) = c * s;
        t(8) = -c * s;
        t(9) = c * c - s * s;
    } else if (n == 3) {
        const double ca = std::cos(alpha), sa = std::sin(alpha);
        const double cb = std::cos(beta), sb = std::sin(beta);
        const double r[3][3] = {{ca * cb, sa * cb, sb}, {-sa, ca, 0.0}, {-ca * sb, -sa * sb, cb}};
        strain_transformation(t, r);
    }
}

void iortho(FView<double> t, double alpha, double beta, int32_t n) {
    if (n != 2 && n != 3) return;
    const int32_t m = n == 2 ? 3 : 6;
    double w[36];
    tortho(FView<double>(w, 36), alpha, beta, n);
    for (int32_t j = 1; j <= m; ++j)
        for (int32_t i = 1; i <= m; ++i) t(i + (j - 1) * m) = w[(j - 1) + (i - 1) * m];
}

} // namespace voran
