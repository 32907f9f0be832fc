// A crack tip of the fracture module's pattern (rosette of radius 2 in its
// ring of MBT6) carrying the classical near-tip field of given factors
// (K1, K2): displacements at the nodes, stresses and strains at the nodes
// of every element, with the arrays the Rice integrals read.
#pragma once

#include "modules/fracture/fracture.hpp"
#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace voran::testing {

struct RiceTip {
    // The lips open by kGap at the rosette's outer radius: nearly closed, so
    // that the field of the straight crack is nearly free on them.
    static constexpr double kGap = 0.02;
    static constexpr double kE = 210000.0, kNu = 0.3, kPi = 3.14159265358979323846;
    FractureMesh m;
    Rosette ro;                 // the first tip
    std::vector<Rosette> tips;  // every tip, 20 apart along x
    std::vector<double> scale;  // the factor of each tip's field
    std::unique_ptr<FractureArrays> arrays;
    FArray<double> u, prescribed, stresses, strains, smoothed, vprop, work;
    FArray<int32_t> kprop;
    FArray<int32_t> kdlnc, kneq, kni, kpni, numv, kliai;
    int32_t npair = 0, inat = 1;

    // The rosette at (tx, ty) pointing at phi degrees, and ntips - 1 more
    // 20 further along x, tip k of groups 5k - 4 to 5k (its ring 5k);
    // inat 1 plane strain, 3 plane stress; radius the rosette's radius
    // (the whole pattern scaled with it).
    void build(double tx, double ty, double phi, int32_t kind, int32_t ntips = 1, double radius = 2.0) {
        const double f = radius / 2.0;
        inat = kind;
        m = FractureMesh();
        tips.clear();
        scale.assign(static_cast<std::size_t>(ntips), 1.0);
        fonfis.nfon = ntips;
        for (int32_t k = 1; k <= ntips; ++k) {
            const int32_t g = 5 * (k - 1);
            tips.push_back(
                add_rosette(m, tx + 20.0 * f * (k - 1), ty, phi, radius, kGap * f, {g + 1, g + 2, g + 3, g + 4}));
            add_ring(m, tips.back(), radius, kGap * f, g + 5);
            fonfis.nofon(k) = tips.back().ids[10];
            fonfis.hfon(k) = f * std::hypot(0.6, 0.15 * kGap);
            nstat.word(55 + k) = g + 5;
        }
        ro = tips.front();
        arrays = std::make_unique<FractureArrays>(m);
        const int32_t nnt = m.nnt(), nelt = elem.nelt;
        codl.ndlt = 2 * nnt;
        reso.neq = 2 * nnt;
        cont.ncomp = 4;
        cont.nsig = 32;
        kdlnc = FArray<int32_t>(nnt + 1);
        kneq = FArray<int32_t>(2 * nnt);
        for (int32_t n = 1; n <= nnt + 1; ++n) kdlnc(n) = 2 * (n - 1);
        for (int32_t q = 1; q <= 2 * nnt; ++q) kneq(q) = q;
        u = FArray<double>(2 * nnt);
        work = FArray<double>(2 * nnt);
        // Every group of the same material, E and nu at real words 2 and 3,
        // the problem kind at integer word 2.
        const int64_t rstride = int64_t{elem.ncm} + elem.nprel;
        vprop = FArray<double>(5 * ntips * rstride);
        kprop = FArray<int32_t>(5 * ntips * int64_t{elem.ncg});
        for (int32_t g = 1; g <= 5 * ntips; ++g) {
            vprop((g - 1) * rstride + 2) = kE;
            vprop((g - 1) * rstride + 3) = kNu;
            kprop((g - 1) * int64_t{elem.ncg} + 2) = kind;
        }
        prescribed = FArray<double>(1);
        stresses = FArray<double>(32 * int64_t{nelt});
        strains = FArray<double>(32 * int64_t{nelt});
        smoothed = FArray<double>(32);
        numv = FArray<int32_t>(nelt);
        kni = FArray<int32_t>(arrays->kpnte(nelt + 1));
        kpni = FArray<int32_t>(nnt + 2);
        borli.value = 16 * nelt;
        kliai = FArray<int32_t>(5 * 16 * int64_t{nelt});
        boundary_pairs(arrays->knte.view(), arrays->kpnte.view(), arrays->ktype.view(), arrays->kpgre.view(),
                       kni.view(), kpni.view(), kliai.view(), npair);
        // The node-to-element table of all elements.
        for (int32_t n = 1; n <= nnt + 1; ++n) kpni(n) = 0;
        for (int32_t e = 1; e <= nelt; ++e)
            for (int32_t k = arrays->kpnte(e); k < arrays->kpnte(e + 1); ++k) kpni(arrays->knte(k) + 1) += 1;
        kpni(1) = 1;
        for (int32_t n = 1; n <= nnt; ++n) kpni(n + 1) += kpni(n);
        std::vector<int32_t> fill(static_cast<std::size_t>(nnt + 1));
        for (int32_t n = 1; n <= nnt; ++n) fill[static_cast<std::size_t>(n)] = kpni(n);
        for (int32_t e = 1; e <= nelt; ++e)
            for (int32_t k = arrays->kpnte(e); k < arrays->kpnte(e + 1); ++k)
                kni(fill[static_cast<std::size_t>(arrays->knte(k))]++) = e;
    }
    double mu() const { return kE / (2 * (1 + kNu)); }
    double kappa() const { return inat == 1 ? 3 - 4 * kNu : (3 - kNu) / (1 + kNu); }
    double eprime() const { return inat == 1 ? kE / (1 - kNu * kNu) : kE; }

    // The classical field of (k1, k2): node displacements, and the
    // stresses and strains of every element at its nodes (global frame).
    void field(double k1, double k2) {
        for (int32_t n = 1; n <= m.nnt(); ++n) {
            double ux = 0, uy = 0;
            displacement(k1, k2, m.x(n), m.y(n), ux, uy);
            u(2 * n - 1) = ux;
            u(2 * n) = uy;
        }
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const int32_t nnel = arrays->kpnte(e + 1) - arrays->kpnte(e);
            for (int32_t k = 1; k <= nnel; ++k) {
                const int32_t n = arrays->knte(arrays->kpnte(e) + k - 1);
                double sig[4], eps[4];
                stress(k1, k2, m.x(n), m.y(n), sig, eps);
                for (int32_t i = 0; i < 4; ++i) {
                    stresses(32 * int64_t{e - 1} + 4 * (k - 1) + i + 1) = sig[i];
                    strains(32 * int64_t{e - 1} + 4 * (k - 1) + i + 1) = eps[i];
                }
            }
        }
    }
    // The tip whose field holds at (x, y): the nearest.
    std::size_t nearest(double x, double y) const {
        std::size_t best = 0;
        for (std::size_t k = 1; k < tips.size(); ++k)
            if (std::hypot(x - tips[k].tx, y - tips[k].ty) < std::hypot(x - tips[best].tx, y - tips[best].ty))
                best = k;
        return best;
    }
    void polar(double x, double y, double &r, double &t) const {
        const Rosette &ro = tips[nearest(x, y)];
        const double dx = x - ro.tx, dy = y - ro.ty;
        const double lx = ro.c * dx + ro.s * dy, ly = -ro.s * dx + ro.c * dy;
        r = std::hypot(lx, ly);
        t = std::atan2(ly, lx);
    }
    void displacement(double k1, double k2, double x, double y, double &ux, double &uy) const {
        const double f0 = scale[nearest(x, y)];
        k1 *= f0, k2 *= f0;
        double r = 0, t = 0;
        polar(x, y, r, t);
        const double f = std::sqrt(r / (2 * kPi)) / (2 * mu()), ct = std::cos(t), ka = kappa();
        const double vt = f * (k1 * (ka - ct) * std::cos(t / 2) + k2 * (ka + 2 + ct) * std::sin(t / 2));
        const double vn = f * (k1 * (ka - ct) * std::sin(t / 2) + k2 * (2 - ka - ct) * std::cos(t / 2));
        ux = ro.c * vt - ro.s * vn;
        uy = ro.s * vt + ro.c * vn;
    }
    void stress(double k1, double k2, double x, double y, double sig[4], double eps[4]) const {
        const double f0 = scale[nearest(x, y)];
        k1 *= f0, k2 *= f0;
        double r = 0, t = 0;
        polar(x, y, r, t);
        const double q = r > 0 ? 1 / std::sqrt(2 * kPi * r) : 0.0;
        const double c2 = std::cos(t / 2), s2 = std::sin(t / 2), c32 = std::cos(1.5 * t), s32 = std::sin(1.5 * t);
        const double a = q * (k1 * c2 * (1 - s2 * s32) - k2 * s2 * (2 + c2 * c32));
        const double b = q * (k1 * c2 * (1 + s2 * s32) + k2 * s2 * c2 * c32);
        const double t12 = q * (k1 * c2 * s2 * c32 + k2 * c2 * (1 - s2 * s32));
        const double c = ro.c, s = ro.s;
        sig[0] = a * c * c + b * s * s - 2 * t12 * c * s;
        sig[1] = a * s * s + b * c * c + 2 * t12 * c * s;
        sig[2] = (a - b) * c * s + t12 * (c * c - s * s);
        sig[3] = inat == 1 ? kNu * (sig[0] + sig[1]) : 0.0;
        const double nu = inat == 1 ? kNu / (1 - kNu) : kNu, ep = eprime();
        eps[0] = (sig[0] - nu * sig[1]) / ep;
        eps[1] = (sig[1] - nu * sig[0]) / ep;
        eps[2] = sig[2] / mu();
        eps[3] = inat == 1 ? 0.0 : -kNu * (sig[0] + sig[1]) / kE;
    }
    RiceArgs args() {
        RiceArgs a;
        a.vcorg = arrays->vcorg.view();
        a.stresses = stresses.view();
        a.strains = strains.view();
        a.smoothed = smoothed.view();
        a.knte = arrays->knte.view();
        a.kpnte = arrays->kpnte.view();
        a.ktype = arrays->ktype.view();
        a.kpgre = arrays->kpgre.view();
        a.kni = kni.view();
        a.kpni = kpni.view();
        a.numv = numv.view();
        a.solution = u.view();
        a.prescribed = prescribed.view();
        a.kdlnc = kdlnc.view();
        a.kneq = kneq.view();
        return a;
    }
};

} // namespace voran::testing
