// Elasticity matrices of 2D continuum elements (cald1) and the
// direction-oriented law of the "MBQF" element (condf1).
//
// Laws by IMOD: isotropic (1, 4, 5, >= 10 unless anisotropic per deanis;
// E slot 2, nu slot 3), transversely isotropic (deanis 1: E1, E2, P1, P2,
// G2, TETA in slots 2..7), compliance form (8, 9: S11 S12 S13 S22 S23 S33 in
// slots 2..7, S44 slot 8, angle slot 9), reinforced soil (43: layers added
// to the isotropic matrix).  Any other IMOD leaves D zero.
#include "fe/elasticity.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_matrices.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/messages.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kPi = 3.141592653589793;

// The layer count is limited to what fits in vprop. With first = 8, per_layer = 8 and 23 reals,
// (23 - 8 + 1) / 8 gives 2 layers, even if slot 7 says 5.
int32_t layer_count(FView<double> vprop, int32_t first, int32_t per_layer) {
    // NLAY is stored as a real; truncate it, and never read past the group's
    // real properties whatever the stored count.
    const double v = vprop.size() >= 7 ? vprop(7) : 0.0;
    // Written as a negated test so that a NaN count also gives 0.
    if (!(v >= 1.0)) return 0;
    const int64_t fit = (vprop.size() - first + 1) / per_layer;
    const double n = std::trunc(v);
    // The comparison is made in double, before the cast, so a huge stored count never has to be
    // converted to int32_t.
    return static_cast<int32_t>(n < double(fit) ? n : double(fit));
}

// a (c2, s2, cs)^T (c2, s2, cs) added to the xx, yy, xy block (ld: 3 or 4).
void add_layer(FView<double> d, int32_t ld, double a, double angle) {
    // The vector v turns the strains into the elongation along the layer, exx c2 + eyy s2 + gxy
    // cs; its last term has no factor 2 because gxy is the engineering shear. The layer therefore
    // adds stiffness along its own direction only: angle 0 adds a to D(1,1) alone.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double v[3] = {c * c, s * s, c * s};
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) d(1 + i + j * ld) += a * v[i] * v[j];
}

// Rotates the 3 x 3 xx, yy, xy block (leading dimension ld) of d: T^T D T.
void rotate_block(FView<double> d, int32_t ld, double theta, int32_t mode) {
    // Works on packed 3 x 3 copies, because with ld = 4 the columns of d are not contiguous.
    std::array<double, 9> d3{};
    std::array<double, 9> t{};
    std::array<double, 9> r{};
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) d3[i + 3 * j] = d(1 + i + j * ld);
    FView<double> vd(d3.data(), 9), vt(t.data(), 9), vr(r.data(), 9);
    tortho(vt, theta, theta, 2);
    if (mode == 0) {
        std::array<double, 9> dt{};
        FView<double> vdt(dt.data(), 9);
        // D T has to be formed first, since iortho then overwrites vt with the transpose.
        opmat(vdt, vd, vt, 3, 3, 3, 3, 1);
        iortho(vt, theta, theta, 2);
        opmat(vr, vt, vdt, 3, 3, 3, 3, 1);
    } else {
        procbc(vr, vd, vt, 3, 3, 4);
    }
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) d(1 + i + j * ld) = r[i + 3 * j];
}

} // namespace

// Each group of four reals is a 2 x 2 block by columns, in the order u-u, u-v, v-u, v-v. A
// derivative of u along x or y feeds xx or xy; one of v feeds xy or yy. With lambda = mu = 1 the
// u-u block is 3, 0, 0, 1 and the u-v block 0, 1, 1, 0. The hoop terms follow as row 4 against u
// and v, column 4 against u and v, then D(4,4).
void blocks_2d(FView<double> d, int32_t ld, bool hoop, FView<double> b) {
    const auto D = [&](int32_t p, int32_t q) { return d(p + (q - 1) * ld); };
    const double v[16] = {D(1, 1), D(3, 1), D(1, 3), D(3, 3), D(1, 3), D(3, 3), D(1, 2), D(3, 2),
                          D(3, 1), D(2, 1), D(3, 3), D(2, 3), D(3, 3), D(2, 3), D(3, 2), D(2, 2)};
    for (int32_t k = 0; k < 16; ++k) b(k + 1) = v[k];
    if (!hoop) return;
    const double h[9] = {D(4, 1), D(4, 3), D(4, 3), D(4, 2), D(1, 4), D(3, 4), D(3, 4), D(2, 4), D(4, 4)};
    for (int32_t k = 0; k < 9; ++k) b(17 + k) = h[k];
}

void condf1(FView<double> d, FView<double> vcore, FView<double> vdn, double e, double nu, int32_t inat, int32_t mode,
            double ep, int32_t inel) {
    double a = 0.0, b = 0.0;
    for (int32_t k = 1; k <= inel; ++k) {
        a += vdn(2 * k - 1) * vcore(2 * k - 1);
        b += vdn(2 * k - 1) * vcore(2 * k);
    }
    // The direction must have non-zero length, as c and s divide by it.
    const double len = std::sqrt(a * a + b * b);
    const double c = a / len;
    const double s = b / len;
    double big = e / (1.0 - nu * nu);
    if (inat == 3 && mode == 1) big *= ep;
    // big w is E again and big h is the shear modulus E / (2 (1 + nu)). The entries below are the
    // diagonal law (big, big w, big h) already rotated to global axes. For E = 75, nu = 0.5 and c
    // = 1 this gives D(1,1) = 100, D(2,2) = 75, D(3,3) = 25 and D(1,2) = 0.
    const double w = 1.0 - nu * nu;
    const double h = (1.0 - nu) / 2.0;
    const double c2 = c * c, s2 = s * s, cs = c * s;
    const int32_t ld = (inat == 1 || inat == 3) ? 3 : 4;
    const auto D = [&](int32_t p, int32_t q) -> double & { return d(p + (q - 1) * ld); };
    D(1, 1) = big * (w * s2 * s2 + c2 * c2 + 4.0 * h * c2 * s2);
    D(1, 2) = D(2, 1) = big * ((w + 1.0) * c2 * s2 - 4.0 * h * c2 * s2);
    D(1, 3) = D(3, 1) = big * (cs * (c2 - w * s2) - 2.0 * h * cs * (c2 - s2));
    D(2, 2) = big * (w * c2 * c2 + s2 * s2 + 4.0 * h * c2 * s2);
    D(2, 3) = D(3, 2) = big * (cs * (s2 - w * c2) + 2.0 * h * cs * (c2 - s2));
    D(3, 3) = big * (h * (c2 - s2) * (c2 - s2) + (w + 1.0) * c2 * s2);
    if (ld == 4) {
        D(4, 1) = D(1, 4) = nu * big * c2;
        D(4, 2) = D(2, 4) = nu * big * s2;
        D(4, 3) = D(3, 4) = nu * big * cs;
        D(4, 4) = big;
    }
}

void cald1(FView<int32_t> kn, double ep, FView<double> vprop, FView<double> vcore, FView<double> vdn, int32_t inat,
           int32_t imod, int32_t mode, FView<double> d, FView<double> blocks, int32_t &stride, int32_t inel,
           int32_t /*unused*/, int32_t npi, std::string_view type, int32_t icod) {
    // Entries that no law sets rely on this clearing, as do the early returns that leave D zero.
    const int64_t nclear = d.size() < 256 ? d.size() : 256;
    for (int64_t k = 1; k <= nclear; ++k) d(k) = 0.0;
    stride = 0;
    int32_t ianis = 0;
    deanis(imod, ianis);
    const bool plane = inat == 1 || inat == 3;
    const int32_t ld = plane ? 3 : 4;
    const auto D = [&](int32_t p, int32_t q) -> double & { return d(p + (q - 1) * ld); };
    const bool mbqf = type.substr(0, 4) == "MBQF";

    if ((imod == 1 || imod == 4 || imod == 5 || imod >= 10) && ianis == 0) {
        const double e = vprop(2);
        const double nu = vprop(3);
        double e1 = e, nu1 = nu;
        if (inat == 3) {
            // Equivalent constants let the plane strain formulas below give plane stress. For nu =
            // 0.25, e1 = 0.96 E and nu1 = 0.2, so lambda + 2 mu = 1.0667 E, which is E / (1 -
            // nu^2). In the other cases nu = 0.5 would divide by zero in lambda.
            e1 = (2.0 * nu + 1.0) * e / ((nu + 1.0) * (nu + 1.0));
            nu1 = nu / (nu + 1.0);
        }
        double lambda = e1 * nu1 / (1.0 + nu1) / (1.0 - 2.0 * nu1);
        double mu = 0.5 * e1 / (1.0 + nu1);
        const double thick = (mode == 1 && inat == 3) ? ep : 1.0;
        // "MBQF" is left out because condf1 applies the thickness itself; scaling here too would
        // not reach its matrices.
        if (mode == 1 && inat == 3 && !mbqf) {
            lambda *= ep;
            mu *= ep;
        }
        if (mbqf) {
            // One matrix per node (mode 0) or per integration point (mode 1).
            const int32_t per = plane ? 9 : 16;
            stride = per;
            const int32_t npts = mode == 0 ? inel : npi;
            if (npts < 1) return;
            // Checked before the fixed local arrays are filled; they have room for 27 nodes.
            element_limits("CALD1", 2, inel);
            std::array<double, 54> rcoor{};
            std::array<double, 27> vn{};
            std::array<double, 54> dn{};
            if (mode == 0) coloc1(kn, FView<double>(rcoor.data(), rcoor.size()), type);
            for (int32_t p = 1; p <= npts; ++p) {
                FView<double> dp;
                if (mode == 0) {
                    inter1(rcoor[2 * (p - 1)], rcoor[2 * (p - 1) + 1], kn, FView<double>(vn.data(), vn.size()),
                           FView<double>(dn.data(), dn.size()), type);
                    dp = FView<double>(dn.data(), dn.size());
                } else {
                    // Points are 16 reals apart in vdn, two derivatives for each of eight nodes,
                    // so point 2 starts at 17.
                    dp = vdn.at(int64_t(p - 1) * 16 + 1);
                }
                condf1(d.at(int64_t(p - 1) * per + 1), vcore, dp, e1, nu1, inat, mode, ep, inel);
            }
            if (mode == 1) {
                const int32_t nb = plane ? 16 : 25;
                if (plane || inat == 2)
                    for (int32_t p = 1; p <= npts; ++p)
                        blocks_2d(d.at(int64_t(p - 1) * per + 1), ld, !plane, blocks.at(int64_t(p - 1) * nb + 1));
                // In mode 1 the stride returned is that of blocks; the matrices in d stay 9 or 16
                // reals apart.
                stride = nb;
            }
            return;
        }
        // The loop also fills D(3,3), so the shear term must be set after it.
        for (int32_t k = 1; k <= ld; ++k) D(k, k) = lambda + 2.0 * mu;
        D(1, 2) = D(2, 1) = lambda;
        D(3, 3) = mu;
        if (!plane) {
            D(1, 4) = D(4, 1) = lambda;
            D(2, 4) = D(4, 2) = lambda;
        }
        if (imod == 43) {
            const int32_t nlay = layer_count(vprop, 8, 8);
            for (int32_t k = 1; k <= nlay; ++k) {
                // Layer k owns slots s0 to s0 + 7, the width layer_count assumes. Layer 2 has s0 =
                // 16: its stiffness is slot 17 times slot 23 and its angle, in degrees, slot 21.
                const int32_t s0 = 8 + 8 * (k - 1);
                const double a = vprop(s0 + 1) * vprop(s0 + 7);
                if (plane) {
                    if (icod == 2 || icod == 24 || icod == 7) add_layer(d, ld, a * thick, vprop(s0 + 5) * kPi / 180.0);
                } else if (icod == 2) {
                    // Vertical layers in axisymmetry; the layer type is read with
                    // the layer's other values.
                    const double ntyp = vprop(s0);
                    // The value is tested before the cast, since converting a NaN or an
                    // out-of-range real to int32_t is undefined.
                    if (ntyp != 0.0) ervali("CALD1", "NTYP", std::isfinite(ntyp) && std::fabs(ntyp) < 2e9 ? int32_t(ntyp) : 9999);
                    add_layer(d, ld, a, kPi / 2.0);
                }
            }
        }
    } else if (ianis == 1 || imod == 8 || imod == 9) {
        double theta = 0.0;
        if (ianis == 1) {
            const double y1 = vprop(2), y2 = vprop(3), p1 = vprop(4), p2 = vprop(5), g2 = vprop(6);
            // With both moduli practically zero D stays zero, and the division by y2 is avoided.
            if (y1 < 1e-20 && y2 < 1e-20) {
                theta = 0.0;
            } else {
                const double k = p2 * p2 * y1 / y2;
                // delta divides the plane strain and axisymmetric terms and must stay positive.
                // With y1 = y2 = E and p1 = p2 = 0.25, k = 0.0625 and delta = 0.625, so D(1,1) =
                // 1.2 E and D(1,2) = 0.4 E, the isotropic values.
                const double delta = 1.0 - p1 - 2.0 * k;
                if (delta < 1e-4) msgerr("CALD1", 102, 1, 9999);
                theta = vprop(7) * kPi / 180.0;
                if (inat == 1 || inat == 2) {
                    D(1, 1) = (1.0 - k) * y1 / (delta * (1.0 + p1));
                    D(1, 2) = D(2, 1) = y1 * p2 / delta;
                    D(2, 2) = y2 * (1.0 - p1) / delta;
                    D(3, 3) = g2;
                    if (inat == 2) {
                        D(1, 4) = D(4, 1) = (k + p1) * y1 / (delta * (1.0 + p1));
                        D(2, 4) = D(4, 2) = y1 * p2 / delta;
                        D(4, 4) = (1.0 - k) * y1 / (delta * (1.0 + p1));
                    }
                } else if (inat == 3) {
                    const double f = 1.0 / (1.0 - k);
                    const double t = mode == 1 ? ep : 1.0;
                    D(1, 1) = y1 * f * t;
                    D(1, 2) = D(2, 1) = y1 * p2 * f * t;
                    D(2, 2) = y2 * f * t;
                    D(3, 3) = g2 * t;
                } else {
                    return;
                }
            }
        } else {
            // Compliance form, plane strain only.
            if (inat == 2 || inat == 3) ervali("CALD1", "IMOD", imod);
            if (inat != 1) return;
            const double s11 = vprop(2), s12 = vprop(3), s13 = vprop(4), s22 = vprop(5), s23 = vprop(6),
                         s33 = vprop(7), s44 = vprop(8);
            double a11, a12, a22;
            // Zero out-of-plane strain eliminates one normal stress: component 3 for IMOD 8,
            // component 2 for IMOD 9, where component 3 then takes the yy place. The reduced 2 x 2
            // compliance is inverted below. With unit diagonal terms and -0.25 off the diagonal,
            // a11 = 0.9375, a12 = -0.3125, det = 0.78125 and D(1,1) = 1.2.
            if (imod == 8) {
                a11 = s11 - s13 * s13 / s33;
                a12 = s12 - s13 * s23 / s33;
                a22 = s22 - s23 * s23 / s33;
            } else {
                a11 = s11 - s12 * s12 / s22;
                a12 = s13 - s12 * s23 / s22;
                a22 = s33 - s23 * s23 / s22;
            }
            const double det = a11 * a22 - a12 * a12;
            D(1, 1) = a22 / det;
            D(1, 2) = D(2, 1) = -a12 / det;
            D(2, 2) = a11 / det;
            // The factor 2 means that S44 is taken as half the engineering shear compliance: 1.25
            // gives a shear modulus of 0.4.
            D(3, 3) = 1.0 / (2.0 * s44);
            theta = vprop(9) * kPi / 180.0;
        }
        // D is complete in material axes here, with theta already in radians.
        rotate_block(d, ld, theta, mode);
    } else {
        return;
    }
    // Must follow the rotation so that the blocks hold global-axis terms. stride is still 0, one
    // matrix serving all points.
    if (mode == 1 && (plane || inat == 2)) blocks_2d(d, ld, !plane, blocks);
}

} // namespace voran
