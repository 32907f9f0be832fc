// Elasticity matrices of 3D continuum elements (cald2).
//
// Laws by IMOD: isotropic (1 and >= 10 except 35 and 125; E slot 2, nu slot
// 3; reinforced soil 43 adds its layers in mode 1 under ICOD 2), transversely
// isotropic (2, 35, 125: E1, E2, P1, P2, G2, angles alpha and beta in slots
// 2..8, material axis 3 the axis of symmetry).  Other IMOD: D stays zero.
#include "fe/elasticity.hpp"

#include "fe/dense_products.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/messages.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int64_t kClear = 2200;

// Strain component of the index pair (i, a).
constexpr int32_t kPair[3][3] = {{1, 4, 6}, {4, 2, 5}, {6, 5, 3}};

void clear(FView<double> v) {
    const int64_t n = v.size() < kClear ? v.size() : kClear;
    for (int64_t k = 1; k <= n; ++k) v(k) = 0.0;
}

} // namespace

// Rearranges the 6x6 matrix d, stored by columns, into nine 3x3 blocks, 81 values in all, one for
// each pair (i, j). Within a block a runs fastest, then bb. For i = 1, j = 2, a = 2, bb = 1 both
// index pairs give component 4, so b(11) takes d(22).
void blocks_3d(FView<double> d, FView<double> b) {
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t bb = 1; bb <= 3; ++bb)
                for (int32_t a = 1; a <= 3; ++a) {
                    const int32_t r = kPair[i - 1][a - 1];
                    const int32_t c = kPair[j - 1][bb - 1];
                    b(((i - 1) * 3 + (j - 1)) * 9 + (bb - 1) * 3 + a) = d(r + 6 * (c - 1));
                }
}

// Mode 0 delivers 6x6 matrices in d, mode 1 the 81-value blocks. stride returns the distance
// between successive matrices, 0 when one matrix serves every point; it keeps its incoming value
// for an IMOD that no branch takes.
void cald2(FView<int32_t> kn, FView<double> vprop, FView<double> vcore, FView<double> vdn, int32_t imod, int32_t mode,
           FView<double> d, FView<double> blocks, int32_t &stride, int32_t inel, int32_t /*unused*/, int32_t npi,
           std::string_view type, int32_t icod) {
    clear(d);
    clear(blocks);
    const auto D = [&](int32_t p, int32_t q) -> double & { return d(p + 6 * (q - 1)); };
    if (imod == 1 || (imod >= 10 && imod != 35 && imod != 125)) {
        const std::string_view t5 = type.substr(0, 5);
        if (t5 == "MTH16" || t5 == "MTP12") {
            if (mode == 0) {
                // The derivatives at the nodes in arrays of their own: vdn
                // is the element's integration block, which stays as read.
                std::array<double, 81> pos{}, dn{};
                std::array<double, 27> vn{};
                coloc2(kn, FView<double>(pos.data(), pos.size()), type);
                for (int32_t p = 1; p <= inel; ++p) {
                    inter2(pos[3 * (p - 1)], pos[3 * (p - 1) + 1], pos[3 * (p - 1) + 2], kn,
                           FView<double>(vn.data(), vn.size()), FView<double>(dn.data(), dn.size()), type);
                    // One matrix per node here, not per integration point: node 3 starts at d(73).
                    // The local arrays have room for 27 nodes.
                    condf2(FView<double>(dn.data(), dn.size()), vcore, vprop, mode, d.at(int64_t(p - 1) * 36 + 1),
                           inel);
                }
                stride = 36;
            } else {
                for (int32_t p = 1; p <= npi; ++p) {
                    // d is only a working matrix in this loop; what is kept per point is its
                    // block, point 3 starting at blocks(163).
                    condf2(vdn.at(int64_t(3) * inel * (p - 1) + 1), vcore, vprop, mode, d, inel);
                    blocks_3d(d, blocks.at(int64_t(p - 1) * 81 + 1));
                }
                stride = 81;
            }
            return;
        }
        const double e = vprop(2);
        const double nu = vprop(3);
        const double lambda = e * nu / (1.0 + nu) / (1.0 - 2.0 * nu);
        const double mu = 0.5 * e / (1.0 + nu);
        std::array<double, 36> iso{};
        const auto I = [&](int32_t p, int32_t q) -> double & { return iso[(p - 1) + 6 * (q - 1)]; };
        // With e = 1000 and nu = 0.25, lambda and mu are both 400, so the normal terms are 1200 on
        // the diagonal and 400 off it.
        for (int32_t p = 1; p <= 3; ++p)
            for (int32_t q = 1; q <= 3; ++q) I(p, q) = p == q ? lambda + 2.0 * mu : lambda;
        // Plain mu, not 2 mu: the shear strains are the engineering ones, twice the tensor
        // components.
        I(4, 4) = I(5, 5) = I(6, 6) = mu;
        stride = 0;
        const bool layers = imod == 43 && mode == 1 && icod == 2;
        // In mode 1 without layers d stays zero and only blocks is filled; with layers d must
        // start from the isotropic matrix, since the loop below adds to it.
        if (mode == 0 || layers)
            for (int32_t k = 1; k <= 36; ++k) d(k) = iso[k - 1];
        if (mode == 0) return;
        if (!layers) {
            blocks_3d(FView<double>(iso.data(), 36), blocks);
            return;
        }
        const double v7 = vprop.size() >= 7 ? vprop(7) : 0.0;
        // NLAY is a real; truncate it and never read past the properties.
        int32_t nlay = 0;
        if (v7 >= 1.0) {
            // Layer k reaches slot 8 + 12(k - 1) + 11, so 31 properties hold two layers and 30
            // only one. The bound is applied in double, before the cast, so a huge count cannot
            // overflow int32_t.
            const int64_t fit = (vprop.size() - 8 + 1) / 12;
            const double n = std::trunc(v7);
            nlay = static_cast<int32_t>(n < double(fit) ? n : double(fit));
        }
        for (int32_t k = 1; k <= nlay; ++k) {
            const int32_t s0 = 8 + 12 * (k - 1);
            const double a = vprop(s0 + 1) * vprop(s0 + 11);
            const double al = vprop(s0 + 8) * kPi / 180.0;
            const double be = vprop(s0 + 9) * kPi / 180.0;
            const double n[3] = {std::cos(al) * std::cos(be), std::sin(al) * std::cos(be), std::sin(be)};
            // Products of the unit direction n in the component order of kPair. The layer adds a
            // times v v^T, a stiffness along n alone: with both angles zero only D(1, 1) grows, by
            // a.
            const double v[6] = {n[0] * n[0], n[1] * n[1], n[2] * n[2], n[0] * n[1], n[1] * n[2], n[0] * n[2]};
            for (int32_t q = 1; q <= 6; ++q)
                for (int32_t p = 1; p <= 6; ++p) D(p, q) += a * v[p - 1] * v[q - 1];
        }
        blocks_3d(d, blocks);
        return;
    }
    if (imod == 2 || imod == 35 || imod == 125) {
        const double y1 = vprop(2), y2 = vprop(3), p1 = vprop(4), p2 = vprop(5), g2 = vprop(6);
        stride = 0;
        if (!(y1 < 1e-20 && y2 < 1e-20)) {
            const double k = p2 * p2 * y1 / y2;
            // The terms below divide by delta, so the message comes first. With y1 = y2 = 1000 and
            // p1 = p2 = 0.25, k is 0.0625 and delta 0.625, giving D(1, 1) = 1200 and D(1, 2) =
            // 400, as in the isotropic law.
            const double delta = 1.0 - p1 - 2.0 * k;
            if (delta < 1e-4) msgerr("CALD2", 102, 1, 9999);
            const double c = y1 / (delta * (1.0 + p1));
            D(1, 1) = D(2, 2) = (1.0 - k) * c;
            D(1, 2) = D(2, 1) = (k + p1) * c;
            D(1, 3) = D(3, 1) = D(2, 3) = D(3, 2) = y1 * p2 / delta;
            D(3, 3) = (1.0 - p1) * y2 / delta;
            // Plane 1-2 is isotropic, so its shear modulus follows from y1 and p1; the planes
            // containing axis 3 take the independent g2.
            D(4, 4) = y1 / (2.0 * (1.0 + p1));
            D(5, 5) = D(6, 6) = g2;
            const double al = vprop(7) * kPi / 180.0;
            const double be = vprop(8) * kPi / 180.0;
            if (std::fabs(al) >= 1e-8 || std::fabs(be) >= 1e-8) {
                std::array<double, 36> t{}, dt{}, r{}, dd{};
                for (int32_t k2 = 1; k2 <= 36; ++k2) dd[k2 - 1] = d(k2);
                FView<double> vt(t.data(), 36), vdt(dt.data(), 36), vr(r.data(), 36), vd(dd.data(), 36);
                tortho(vt, al, be, 3);
                if (mode == 0) {
                    opmat(vdt, vd, vt, 6, 6, 6, 6, 1);
                    // vt is reused, so the first product must be complete before iortho refills
                    // it.
                    iortho(vt, al, be, 3);
                    opmat(vr, vt, vdt, 6, 6, 6, 6, 1);
                } else {
                    procbc(vr, vd, vt, 6, 6, 4);
                }
                for (int32_t k2 = 1; k2 <= 36; ++k2) d(k2) = r[k2 - 1];
            }
        }
        if (mode == 1) blocks_3d(d, blocks);
    }
}

} // namespace voran
