// Tangent stiffness and internal forces of the large-rotation COQ4 director
// shell (option codes 246 and 546 of family 5).  The internal work of the
// element is the sum over its 2 x 2 points of the resultants times the
// strains of gtep_shell_kinematics.cpp; the tangent is its second
// derivative in the node unknowns: the material part B^T D B, the
// membrane, bending and shear geometric parts, and a small drilling
// stiffness on c = theta . t3, which no strain sees.
//
// Inside a node block the unknowns are u_x, u_y, u_z, a, b, c (a, b, c the
// components of theta in the nodal frame); the block of nodes i, j is
// turned to the global u, theta by G_i K' G_j^T (rotaglo).
#include "families/shells/gtep_shell.hpp"

#include "fe/dense_solvers.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

constexpr double kGauss = 0.577350269189626;
constexpr double kXi[4] = {-kGauss, kGauss, kGauss, -kGauss}, kEta[4] = {-kGauss, -kGauss, kGauss, kGauss};

} // namespace

void shrprod(FView<double> out, FView<double> v, FView<double> m) {
    out(1) = v(1) * m(1) + v(2) * m(2) + v(3) * m(3);
    out(2) = v(1) * m(4) + v(2) * m(5) + v(3) * m(6);
}

void ansbbs(double xi, double eta, FView<double> jinv, FView<double> x, FView<double> u, FView<double> d,
            FView<double> dd, FView<double> shear) {
    double p[4][3], dc[4][3];
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t i = 0; i < 3; ++i) {
            p[k][i] = x(3 * k + i + 1) + u(6 * k + i + 1);
            dc[k][i] = d(3 * k + i + 1);
        }
    // Edge tangents and mean directors: A edge 1-2, C edge 4-3, D edge
    // 1-4, B edge 2-3.
    std::array<double, 3> ta, tc, td, tb, da, dcm, dd4, db;
    for (int32_t i = 0; i < 3; ++i) {
        ta[i] = (p[1][i] - p[0][i]) / 2.0;
        tc[i] = (p[2][i] - p[3][i]) / 2.0;
        td[i] = (p[3][i] - p[0][i]) / 2.0;
        tb[i] = (p[2][i] - p[1][i]) / 2.0;
        da[i] = (dc[0][i] + dc[1][i]) / 2.0;
        dcm[i] = (dc[2][i] + dc[3][i]) / 2.0;
        dd4[i] = (dc[0][i] + dc[3][i]) / 2.0;
        db[i] = (dc[1][i] + dc[2][i]) / 2.0;
    }
    // Per node: the factor and edge of the gamma_xi row, those of the
    // gamma_eta row, and the signs of their u columns.
    struct Entry {
        double fxi, sxi;
        std::array<double, 3> *txi, *dxi;
        double feta, seta;
        std::array<double, 3> *teta, *deta;
    };
    const Entry rows[4] = {{(1 - eta) / 4, -1, &ta, &da, (1 - xi) / 4, -1, &td, &dd4},
                           {(1 - eta) / 4, 1, &ta, &da, (1 + xi) / 4, -1, &tb, &db},
                           {(1 + eta) / 4, 1, &tc, &dcm, (1 + xi) / 4, 1, &tb, &db},
                           {(1 + eta) / 4, -1, &tc, &dcm, (1 - xi) / 4, 1, &td, &dd4}};
    double gxi[20], geta[20];
    for (int32_t k = 0; k < 4; ++k) {
        const Entry &r = rows[k];
        for (int32_t i = 0; i < 3; ++i) {
            gxi[5 * k + i] = r.sxi * r.fxi * (*r.dxi)[size_t(i)];
            geta[5 * k + i] = r.seta * r.feta * (*r.deta)[size_t(i)];
        }
        std::array<double, 2> pxi{}, peta{};
        FView<double> ddk = dd.at(6 * k + 1);
        shrprod(lv(pxi), lv(*r.txi), ddk);
        shrprod(lv(peta), lv(*r.teta), ddk);
        for (int32_t m = 0; m < 2; ++m) {
            gxi[5 * k + 3 + m] = r.fxi * pxi[size_t(m)];
            geta[5 * k + 3 + m] = r.feta * peta[size_t(m)];
        }
    }
    for (int32_t col = 1; col <= 20; ++col) {
        shear(1 + 2 * (col - 1)) = jinv(1) * gxi[col - 1] + jinv(3) * geta[col - 1];
        shear(2 + 2 * (col - 1)) = jinv(2) * gxi[col - 1] + jinv(4) * geta[col - 1];
    }
}

void discstrn(FView<double> b, int32_t k, FView<double> dns1, FView<double> dns2, FView<double> x1,
              FView<double> x2, FView<double> d1, FView<double> d2, FView<double> ddk, FView<double> shear) {
    const double n1 = dns1(k), n2 = dns2(k);
    const auto at = [&](int32_t r, int32_t c) -> double & { return b(r + 8 * (c - 1)); };
    for (int32_t i = 1; i <= 3; ++i) {
        at(1, i) = n1 * x1(i);
        at(2, i) = n2 * x2(i);
        at(3, i) = n1 * x2(i) + n2 * x1(i);
        at(4, i) = n1 * d1(i);
        at(5, i) = n2 * d2(i);
        at(6, i) = n1 * d2(i) + n2 * d1(i);
    }
    for (int32_t m = 1; m <= 2; ++m) {
        double p1 = 0.0, p2 = 0.0;
        for (int32_t i = 1; i <= 3; ++i) {
            p1 += x1(i) * ddk(i + 3 * (m - 1));
            p2 += x2(i) * ddk(i + 3 * (m - 1));
        }
        at(1, 3 + m) = at(2, 3 + m) = at(3, 3 + m) = 0.0;
        at(4, 3 + m) = n1 * p1;
        at(5, 3 + m) = n2 * p2;
        at(6, 3 + m) = n1 * p2 + n2 * p1;
    }
    for (int32_t c = 1; c <= 5; ++c) {
        at(7, c) = shear(1 + 2 * (5 * (k - 1) + c - 1));
        at(8, c) = shear(2 + 2 * (5 * (k - 1) + c - 1));
    }
}

void geotrshr(double xi, double eta, double qxi, double qeta, FView<double> x, FView<double> u, FView<double> c) {
    (void)x;
    (void)u;
    const double f = (1 - eta) * qxi / 8, g = (1 - xi) * qeta / 8, cc = (1 + xi) * qeta / 8,
                 p = (1 + eta) * qxi / 8;
    const double t[4][4] = {{-(f + g), -f, 0, -g}, {f, f - cc, -cc, 0}, {0, cc, cc + p, p}, {g, 0, -p, g - p}};
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t l = 1; l <= 4; ++l) c(k + 4 * (l - 1)) = t[k - 1][l - 1];
}

void geobndg(FView<double> h, FView<double> t, FView<double> v, double a, double b, double tx, double ty,
             double tz) {
    // v . d = cos(phi) B + s A with A = v . (theta x t3) = b E - a F.
    const double t3[3] = {t(7), t(8), t(9)}, th[3] = {tx, ty, tz};
    const double cr[3] = {th[1] * t3[2] - th[2] * t3[1], th[2] * t3[0] - th[0] * t3[2], th[0] * t3[1] - th[1] * t3[0]};
    double e = 0.0, f = 0.0, bb = 0.0, aa = 0.0;
    for (int32_t i = 1; i <= 3; ++i) {
        e += v(i) * t(i);
        f += v(i) * t(3 + i);
        bb += v(i) * t(6 + i);
        aa += v(i) * cr[i - 1];
    }
    const double phi = std::sqrt(a * a + b * b);
    double s = 1.0, w = -0.3333333333333333, q = 0.06666666666666667;
    if (phi >= 1e-6) {
        s = std::sin(phi) / phi;
        w = (std::cos(phi) - s) / (phi * phi);
    }
    if (phi >= 0.001) q = ((3.0 - phi * phi) * std::sin(phi) - 3.0 * phi * std::cos(phi)) / std::pow(phi, 5);
    h(1) = w * aa - a * a * w * bb - s * bb + a * a * q * aa - 2.0 * w * f * a;
    h(2) = h(3) = (a * e - f * b) * w + a * b * q * aa - a * b * w * bb;
    h(4) = w * aa - b * b * w * bb - s * bb + b * b * q * aa + 2.0 * w * e * b;
}

void rotaglo(FView<double> g, FView<double> t, int32_t mode) {
    for (int32_t i = 1; i <= 36; ++i) g(i) = 0.0;
    for (int32_t i = 1; i <= 6; ++i) g(i + 6 * (i - 1)) = 1.0;
    if (mode != 1 && mode != 2) return;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) g(3 + i + 6 * (2 + j)) = mode == 1 ? t(i + 3 * (j - 1)) : t(j + 3 * (i - 1));
}

void riggtep05(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, FView<double> vprop,
               int32_t nnel) {
    for (int32_t i = 1; i <= 576; ++i) ke(i) = 0.0;
    for (int32_t i = 1; i <= 24; ++i) fe(i) = 0.0;
    const int64_t m = asse.ndle;
    // Nodal frames from the initial directors, current directors.
    std::array<double, 36> t{};
    std::array<double, 12> d{};
    std::array<double, 24> dd{};
    std::array<double, 4> pa{}, pb{};
    for (int32_t k = 1; k <= 4; ++k) {
        FView<double> tk = lv(t).at(9 * (k - 1) + 1);
        for (int32_t i = 1; i <= 3; ++i) tk(6 + i) = u(m + 6 * (k - 1) + i);
        ndbase(tk);
        double a = 0.0, b = 0.0;
        for (int32_t i = 1; i <= 3; ++i) {
            a += u(6 * (k - 1) + 3 + i) * tk(i);
            b += u(6 * (k - 1) + 3 + i) * tk(3 + i);
        }
        pa[size_t(k - 1)] = a;
        pb[size_t(k - 1)] = b;
        drctr(lv(d).at(3 * (k - 1) + 1), lv(dd).at(6 * (k - 1) + 1), tk, a, b);
    }
    double ga = 0.0, gc = 0.0, gd = 0.0, gb = 0.0;
    ansgama(nnel, x, u, lv(t), lv(d), ga, gc, gd, gb);

    std::array<double, 4> dnxi{}, dneta{}, dns1{}, dns2{}, jinv{};
    std::array<double, 3> x1{}, x2{}, d1{}, d2{};
    std::array<double, 8> eps{}, sig{};
    std::array<double, 64> dmat{};
    std::array<double, 40> shear{};
    std::array<double, 16> cg{};
    std::array<double, 160> bm{}; // B of the 4 nodes, 8 x 5 each
    std::array<double, 36> kl{}, gi{}, gj{}, tmp{}, kg{};
    std::array<double, 4> h{};
    std::array<double, 3> v{};
    for (int32_t p = 0; p < 4; ++p) {
        const double xi = kXi[p], eta = kEta[p], w = 1.0;
        nq4(xi, eta, lv(dnxi), lv(dneta));
        double da = 0.0;
        jac05(nnel, lv(dnxi), lv(dneta), x, lv(dns1), lv(dns2), lv(jinv), da);
        const double wt = w * da;
        stepone05(nnel, lv(dns1), lv(dns2), x, u, lv(t), lv(d), lv(x1), lv(x2), lv(d1), lv(d2), lv(eps));
        steptwo05(xi, eta, lv(jinv), ga, gc, gd, gb, lv(eps));
        ansbbs(xi, eta, lv(jinv), x, u, lv(d), lv(dd), lv(shear));
        stepthr05(lv(dmat), lv(sig), lv(eps), vprop);
        const double qxi = sig[6] * jinv[0] + sig[7] * jinv[1], qeta = sig[6] * jinv[2] + sig[7] * jinv[3];
        geotrshr(xi, eta, qxi, qeta, x, u, lv(cg));
        for (int32_t k = 1; k <= 4; ++k)
            discstrn(lv(bm).at(40 * (k - 1) + 1), k, lv(dns1), lv(dns2), lv(x1), lv(x2), lv(d1), lv(d2),
                     lv(dd).at(6 * (k - 1) + 1), lv(shear));
        const auto B = [&](int32_t k, int32_t r, int32_t c) {
            return bm[size_t(40 * (k - 1) + r - 1 + 8 * (c - 1))];
        };
        const auto D = [&](int32_t r, int32_t c) { return dmat[size_t(r - 1 + 8 * (c - 1))]; };
        const auto C = [&](int32_t k, int32_t l) { return cg[size_t(k - 1 + 4 * (l - 1))]; };
        const auto ddv = [&](int32_t k, int32_t i, int32_t mm) {
            return dd[size_t(6 * (k - 1) + i - 1 + 3 * (mm - 1))];
        };
        const double n11 = sig[0], n22 = sig[1], n12 = sig[2], m11 = sig[3], m22 = sig[4], m12 = sig[5];
        const double drill = 1e-7 * D(4, 4);
        // D B_j of every node.
        std::array<double, 160> db{};
        for (int32_t k = 1; k <= 4; ++k)
            probc(lv(db).at(40 * (k - 1) + 1), lv(dmat), lv(bm).at(40 * (k - 1) + 1), 8, 8, 5);
        for (int32_t i = 1; i <= 4; ++i) {
            const double n1i = dns1[size_t(i - 1)], n2i = dns2[size_t(i - 1)];
            rotaglo(lv(gi), lv(t).at(9 * (i - 1) + 1), 1);
            for (int32_t j = 1; j <= 4; ++j) {
                const double n1j = dns1[size_t(j - 1)], n2j = dns2[size_t(j - 1)];
                kl.fill(0.0);
                const auto K = [&](int32_t r, int32_t c) -> double & { return kl[size_t(r - 1 + 6 * (c - 1))]; };
                for (int32_t r = 1; r <= 5; ++r)
                    for (int32_t c = 1; c <= 5; ++c) {
                        double s = 0.0;
                        for (int32_t q = 1; q <= 8; ++q)
                            s += B(i, q, r) * db[size_t(40 * (j - 1) + q - 1 + 8 * (c - 1))];
                        K(r, c) = s;
                    }
                const double cross = n1i * n2j + n2i * n1j;
                const double sn = n1i * n11 * n1j + n2i * n22 * n2j + cross * n12;
                const double sm = n1i * m11 * n1j + n2i * m22 * n2j + cross * m12;
                for (int32_t r = 1; r <= 3; ++r) K(r, r) += sn;
                for (int32_t r = 1; r <= 3; ++r)
                    for (int32_t mm = 1; mm <= 2; ++mm) {
                        K(r, 3 + mm) += sm * ddv(j, r, mm) + C(i, j) * ddv(j, r, mm);
                        K(3 + mm, r) += sm * ddv(i, r, mm) + C(j, i) * ddv(i, r, mm);
                    }
                if (i == j) {
                    // The second derivatives of the director meet the moments
                    // through x,1 and x,2, and the shear forces through the
                    // edge tangents: the shear work holds sum_k C(k, i) x_k . d_i,
                    // whose second derivative in (a_i, b_i) belongs here too,
                    // or the tangent is not the derivative of the forces.
                    for (int32_t r = 1; r <= 3; ++r) {
                        double vs = 0.0;
                        for (int32_t k = 1; k <= 4; ++k) vs += C(k, i) * (x(3 * (k - 1) + r) + u(6 * (k - 1) + r));
                        v[size_t(r - 1)] = (m11 * n1i + m12 * n2i) * x1[size_t(r - 1)] +
                                           (m12 * n1i + m22 * n2i) * x2[size_t(r - 1)] + vs;
                    }
                    geobndg(lv(h), lv(t).at(9 * (i - 1) + 1), lv(v), pa[size_t(i - 1)], pb[size_t(i - 1)],
                            u(6 * (i - 1) + 4), u(6 * (i - 1) + 5), u(6 * (i - 1) + 6));
                    K(4, 4) += h[0];
                    K(5, 4) += h[1];
                    K(4, 5) += h[2];
                    K(5, 5) += h[3];
                }
                K(6, 6) = drill * (n1i * n1j + n2i * n2j);
                // G_i K' G_j^T, weighted, into the block of nodes i, j.
                rotaglo(lv(gj), lv(t).at(9 * (j - 1) + 1), 2);
                probc(lv(tmp), lv(kl), lv(gj), 6, 6, 6);
                probc(lv(kg), lv(gi), lv(tmp), 6, 6, 6);
                for (int32_t r = 1; r <= 6; ++r)
                    for (int32_t c = 1; c <= 6; ++c)
                        ke(6 * (i - 1) + r + 24 * int64_t(6 * (j - 1) + c - 1)) += wt * kg[size_t(r - 1 + 6 * (c - 1))];
            }
            // f = G_i (B_i^T sigma, 0).
            double bs[6] = {};
            for (int32_t c = 1; c <= 5; ++c)
                for (int32_t q = 1; q <= 8; ++q) bs[c - 1] += B(i, q, c) * sig[size_t(q - 1)];
            for (int32_t r = 1; r <= 6; ++r) {
                double s = 0.0;
                for (int32_t q = 1; q <= 6; ++q) s += gi[size_t(r - 1 + 6 * (q - 1))] * bs[q - 1];
                fe(6 * (i - 1) + r) -= wt * s;
            }
        }
    }
}

} // namespace voran
