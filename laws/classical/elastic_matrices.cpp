// Elastic laws at one point.  Tensors by columns (11, 21, 31, 12, 22, 32, 13,
// 23, 33), full and symmetric; vector order of the 6 x 6 matrices xx, yy,
// zz, xy, yz, xz with engineering shears.  Moduli in the data's stress unit,
// angles (TETA, PHI) in degrees.  NDIM comes from record codl.
#include "laws/classical/classical.hpp"

#include "records/model.hpp"

#include <cmath>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

// Melanie in 3D (35) is cross-anisotropic as in 2D (34): its elastic
// prediction takes the law of its stiffness matrix and multiplier.
bool orthotropic_model(int32_t imod) {
    return imod == 0 || imod == 2 || imod == 34 || imod == 35 || imod == 36 || imod == 37 || imod == 40 ||
           imod == 55;
}

// Tensor position of vector entry k (xx, yy, zz, xy, yz, xz).
constexpr int32_t kRow[6] = {1, 2, 3, 1, 2, 1};
constexpr int32_t kCol[6] = {1, 2, 3, 2, 3, 3};

} // namespace

void calcon(Tensor &sig, Tensor &eps, double e, double nu, FView<double> vprop, int32_t imod, int32_t inat,
            int32_t iflag) {
    if (orthotropic_model(imod)) {
        // Stress of the strain only: sig_k = sum_j D(j, k) e_j with engineering shears.
        Mat6 d;
        dortho(vprop, d);
        double ev[6];
        for (int k = 0; k < 6; ++k) ev[k] = (k < 3 ? 1.0 : 2.0) * eps(kRow[k], kCol[k]);
        for (int k = 0; k < 6; ++k) {
            double s = 0.0;
            for (int j = 0; j < 6; ++j) s += d(j + 1, k + 1) * ev[j];
            sig(kRow[k], kCol[k]) = s;
        }
        sig(2, 1) = sig(1, 2);
        sig(3, 2) = sig(2, 3);
        sig(3, 1) = sig(1, 3);
        return;
    }
    const double g2 = e / (1.0 + nu);
    const double lam = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    if (iflag == 1 && inat == 5) {
        // The state of the first axis (a fibre: s22 = s33 = s23 = 0, the
        // lateral strains free): the uniaxial modulus E on xx and the shear
        // modulus on xy and xz, whatever lateral strains EPS holds.
        const double s11 = e * eps(1, 1), s12 = g2 * eps(1, 2), s13 = g2 * eps(1, 3);
        sig = Tensor{};
        sig(1, 1) = s11;
        sig(1, 2) = sig(2, 1) = s12;
        sig(1, 3) = sig(3, 1) = s13;
        return;
    }
    if (iflag == 1) {
        const double tr = eps(1, 1) + eps(2, 2) + eps(3, 3);
        for (int32_t k = 1; k <= 9; ++k) sig(k) = g2 * eps(k);
        for (int32_t i = 1; i <= 3; ++i) sig(i, i) += lam * tr;
        if (inat == 3) sig(3, 3) = 0.0;
        return;
    }
    const double tr = sig(1, 1) + sig(2, 2) + sig(3, 3);
    for (int32_t k = 1; k <= 9; ++k) eps(k) = sig(k) / g2;
    for (int32_t i = 1; i <= 3; ++i) eps(i, i) -= nu / e * tr;
    if (inat == 1) eps(3, 3) = 0.0;
}

void dortho(FView<double> vprop, Mat6 &d) {
    const double e1 = vprop(2), e2 = vprop(3), p1 = vprop(4), p2 = vprop(5), g2 = vprop(6);
    const int32_t ndim = codl.ndim;
    d = Mat6{};
    Mat6 local, t, w;
    Tensor s;
    if (ndim == 2) {
        s(1, 1) = 1.0 / e1;
        s(2, 2) = 1.0 / e2;
        s(3, 3) = 1.0 / e1;
        s(1, 2) = s(2, 1) = -p2 / e2;
        s(1, 3) = s(3, 1) = -p1 / e1;
        s(2, 3) = s(3, 2) = -p2 / e2;
    } else {
        s(1, 1) = s(2, 2) = 1.0 / e1;
        s(3, 3) = 1.0 / e2;
        s(1, 2) = s(2, 1) = -p1 / e1;
        s(1, 3) = s(3, 1) = s(2, 3) = s(3, 2) = -p2 / e2;
    }
    // Scaling by E1 makes the determinant test of invers dimensionless.
    for (int32_t k = 1; k <= 9; ++k) s(k) *= e1;
    double det = 0.0;
    int32_t singular = 0;
    invers(s, det, singular);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) local(i, j) = s(i, j) * e1;
    if (ndim == 2) {
        local(4, 4) = local(5, 5) = g2;
        local(6, 6) = e1 / (2.0 * (1.0 + p1));
    } else {
        local(4, 4) = e1 / (2.0 * (1.0 + p1));
        local(5, 5) = local(6, 6) = g2;
    }
    // Material axes a1, a2, a3 in the global frame.
    const double th = vprop(7) * kDegree;
    double a[3][3];
    if (ndim == 2) {
        const double c = std::cos(th), sn = std::sin(th);
        const double v[3][3] = {{c, sn, 0.0}, {-sn, c, 0.0}, {0.0, 0.0, 1.0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = v[i][j];
    } else {
        const double ph = vprop(8) * kDegree;
        const double ct = std::cos(th), st = std::sin(th), cp = std::cos(ph), sp = std::sin(ph);
        const double v[3][3] = {{ct * cp, st * cp, sp}, {-st, ct, 0.0}, {-ct * sp, -st * sp, cp}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = v[i][j];
    }
    // T turns the global engineering strains into the local ones (11, 22, 33, 12, 23, 13).
    for (int i = 0; i < 3; ++i) {
        const double *x = a[i];
        const double row[6] = {x[0] * x[0], x[1] * x[1], x[2] * x[2], x[0] * x[1], x[1] * x[2], x[0] * x[2]};
        for (int k = 0; k < 6; ++k) t(i + 1, k + 1) = row[k];
    }
    const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (int q = 0; q < 3; ++q) {
        const double *x = a[pairs[q][0]];
        const double *y = a[pairs[q][1]];
        const double row[6] = {2.0 * x[0] * y[0],       2.0 * x[1] * y[1],       2.0 * x[2] * y[2],
                               x[0] * y[1] + x[1] * y[0], x[1] * y[2] + x[2] * y[1], x[0] * y[2] + x[2] * y[0]};
        for (int k = 0; k < 6; ++k) t(q + 4, k + 1) = row[k];
    }
    // D = T^T D_local T.
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) {
            double sum = 0.0;
            for (int32_t k = 1; k <= 6; ++k) sum += local(i, k) * t(k, j);
            w(i, j) = sum;
        }
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) {
            double sum = 0.0;
            for (int32_t k = 1; k <= 6; ++k) sum += t(k, i) * w(k, j);
            d(i, j) = sum;
        }
}

void eaniso(FView<double> vprop, Mat3 &d) {
    const double e1 = vprop(2), e2 = vprop(3), p1 = vprop(4), p2 = vprop(5), g2 = vprop(6);
    const double n = e1 / e2;
    const double den = 1.0 - p1 - 2.0 * n * p2 * p2;
    d = Mat3{};
    d(1, 1) = e1 * (1.0 - n * p2 * p2) / ((1.0 + p1) * den);
    d(2, 2) = e2 * (1.0 - p1) / den;
    d(1, 2) = d(2, 1) = e1 * p2 / den;
    d(3, 3) = g2;
}

void eanis3(FView<double> vprop, Mat6 &d) {
    const double e1 = vprop(2), e2 = vprop(3), p1 = vprop(4), p2 = vprop(5), g2 = vprop(6);
    const double n = e1 / e2;
    const double a = e1 / ((1.0 - p1 - 2.0 * n * p2 * p2) * (1.0 + p1));
    d = Mat6{};
    d(1, 1) = d(2, 2) = (1.0 - n * p2 * p2) * a;
    d(3, 3) = (1.0 - p1 * p1) * a / n;
    d(1, 2) = d(2, 1) = (p1 + n * p2 * p2) * a;
    d(1, 3) = d(3, 1) = d(2, 3) = d(3, 2) = (1.0 + p1) * p2 * a;
    d(4, 4) = d(5, 5) = g2;
    d(6, 6) = e1 / (2.0 * (1.0 + p1));
}

void elasti(FView<double> vprop, const Tensor &eps, Tensor &sig, double &trace, double &lambda, double &mu) {
    const double e = vprop(2), nu = vprop(3);
    mu = 0.5 * e / (1.0 + nu);
    lambda = mu * 2.0 * nu / (1.0 - 2.0 * nu);
    trace = eps(1, 1) + eps(2, 2) + eps(3, 3);
    for (int32_t k = 1; k <= 9; ++k) sig(k) = 2.0 * mu * eps(k);
    for (int32_t i = 1; i <= 3; ++i) sig(i, i) += lambda * trace;
}

void elacof(FView<int32_t> kprop, FView<double> vprop, Tensor &epse, const Tensor &epsp, double &a, double &b,
            double &c) {
    const double e = vprop(2), nu = vprop(3);
    // In axisymmetry (INAT 2) EPSE(3,3) is the hoop strain of the point,
    // kept as given.
    if (codl.ndim == 2) {
        if (kprop(2) == 3)
            epse(3, 3) = -nu * (epse(1, 1) + epse(2, 2)) / (1.0 - nu); // zero out-of-plane stress
        else if (kprop(2) != 2)
            epse(3, 3) = -epsp(3, 3); // zero total out-of-plane strain
    }
    const double lam = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    a = lam * (epse(1, 1) + epse(2, 2) + epse(3, 3));
    b = e / (1.0 + nu);
    c = 0.0;
}

void mtelas(double e, double nu, Mat9 &m, int32_t iflag) {
    double b = 0.0, c = 0.0;
    if (iflag == 0) {
        b = e / (1.0 + nu);
        c = b * nu / (1.0 - 2.0 * nu);
    } else {
        b = (1.0 + nu) / e;
        c = -nu / e;
    }
    constexpr int32_t normal[3] = {1, 5, 9};
    constexpr int32_t shear[6] = {2, 3, 4, 6, 7, 8};
    for (int32_t i : normal)
        for (int32_t j : normal) m(i, j) = (i == j) ? b + c : c;
    for (int32_t k : shear) m(k, k) += b;
    if (iflag == 1) {
        // Closed-form inverse (1/b) I4 - c/(b(b + 3c)) delta x delta.
        Tensor id;
        for (int32_t i = 1; i <= 3; ++i) id(i, i) = 1.0;
        defdef(id, id, m, -c / (b * (b + 3.0 * c)), 0);
        for (int32_t k = 1; k <= 9; ++k) m(k, k) += 1.0 / b;
    }
}

void defdef(const Tensor &a, const Tensor &b, Mat9 &m, double coef, int32_t iacc) {
    for (int32_t i = 1; i <= 9; ++i)
        for (int32_t k = 1; k <= 9; ++k) {
            const double v = coef * a(i) * b(k);
            m(i, k) = iacc == 0 ? v : m(i, k) + v;
        }
}

void sherma(FView<double> u, FView<double> v, FView<double> ainv, FView<double> w, FView<double> r, int32_t n) {
    auto at = [n](FView<double> x, int32_t i, int32_t j) -> double & { return x(i + n * (j - 1)); };
    for (int32_t i = 1; i <= n; ++i) {
        double vta = 0.0;
        for (int32_t f = 1; f <= n; ++f) vta += v(f) * at(ainv, f, i);
        for (int32_t l = 1; l <= n; ++l) at(w, l, i) = u(l) * vta;
    }
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) {
            double sum = 0.0;
            for (int32_t k = 1; k <= n; ++k) sum += at(ainv, i, k) * at(w, k, j);
            at(r, i, j) = sum;
        }
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) s += v(i) * at(ainv, i, j) * u(j);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
            at(r, i, j) = 1.0 + s > 1e-10 ? at(ainv, i, j) - at(r, i, j) / (1.0 + s) : at(ainv, i, j);
}

} // namespace voran
