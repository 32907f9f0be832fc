// Stresses and generalised stresses of the curved shells "COT6" and "COQ8",
// at the element centre or at its nodes, in the lamina frame of the
// mid-surface or as global tensors (layout in families/shells/family05.hpp).
//
// At a point and a position zeta across the thickness: sigma = S B U, B the
// nine natural derivatives of the displacement (calvl) and S the lamina
// elasticity turned onto them (condf5, mode 0).  Generalised stresses: the
// two-point rule zeta = -g, +g across the thickness t = sum N_k h_k,
// N = t/2 sum sigma(zeta), M = (t/2)^2 sum zeta sigma(zeta).  The reduced
// 2 x 2 rule of the COQ8 leaves its transverse shear reliable only as the
// mean over those four points: that centre value stands at every point.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"

#include "fe/element_helpers.hpp"
#include "records/model.hpp"

#include <array>

namespace voran {

namespace {

using Frame = std::array<double, 3>;
FView<double> view(Frame &f) { return FView<double>(f.data(), 3); }

// The element's data for its stresses at one point after another.
struct Recovery {
    FView<int32_t> kn;
    FView<double> vprel, h, x, u;
    int32_t n;
    curved::Nodes nodes;

    Recovery(FView<int32_t> kn_, FView<double> vprel_, FView<double> h_, FView<double> x_, FView<double> u_, int32_t n_)
        : kn(kn_), vprel(vprel_), h(h_), x(x_), u(u_), n(n_), nodes(kn_, x_, n_) {}

    // A point of the mid-surface with its lamina frame (reploc).
    struct Point {
        curved::PlanePoint shape;
        Frame e1{}, e2{}, e3{};
        double thickness = 0.0;
    };
    Point point(double xi, double eta) {
        Point p{curved::PlanePoint(xi, eta, kn, n)};
        reploc(view(p.e1), view(p.e2), view(p.e3), x, FView<double>(), p.shape.vdn(), n);
        for (int32_t k = 1; k <= n; ++k) p.thickness += p.shape.n[size_t(k - 1)] * h(k);
        return p;
    }
    // The five local stresses at zeta.
    std::array<double, 5> stresses(Point &p, double zeta) {
        std::array<double, 5> s{};
        cop568(nodes.normals(), zeta, vprel, h, x, p.shape.vn(), p.shape.vdn(), view(p.e1), view(p.e2), view(p.e3), u,
               FView<double>(s.data(), 5), n);
        return s;
    }
    // N11, N22, N12, Q23, Q31, M11, M22, M12 by the two-point rule.
    std::array<double, 8> forces(Point &p) {
        std::array<double, 8> f{};
        const double half = p.thickness / 2.0;
        for (double zeta : {-curved::kGauss, curved::kGauss}) {
            const std::array<double, 5> s = stresses(p, zeta);
            for (int r = 0; r < 5; ++r) f[size_t(r)] += half * s[size_t(r)];
            for (int r = 0; r < 3; ++r) f[size_t(5 + r)] += zeta * half * half * s[size_t(r)];
        }
        return f;
    }
    // The global tensor of the in-plane part of s at the point.
    void global(Point &p, const double *s, FView<double> out) {
        double in_plane[3] = {s[0], s[1], s[2]};
        sgl568(view(p.e1), view(p.e2), view(p.e3), FView<double>(in_plane, 3), out);
    }
};

} // namespace

void sgl568(FView<double> e1, FView<double> e2, FView<double> e3, FView<double> s, FView<double> g) {
    std::array<double, 9> t{};
    for (int j = 0; j < 3; ++j) {
        t[size_t(3 * j)] = e1(j + 1);
        t[size_t(3 * j + 1)] = e2(j + 1);
        t[size_t(3 * j + 2)] = e3(j + 1);
    }
    sgl534(FView<double>(t.data(), 9), s, g);
}

void cop568(FView<double> normals, double zeta, FView<double> vprel, FView<double> h, FView<double> x, FView<double> vn,
            FView<double> vdn, FView<double> e1, FView<double> e2, FView<double> e3, FView<double> u,
            FView<double> sigma, int32_t n) {
    std::array<double, 9> jinv{}, unused{};
    double detj = 0.0;
    const FView<double> frame(unused.data(), 3);
    jacmc(x, vn, vdn, h, zeta, normals, FView<double>(jinv.data(), 9), detj, frame, frame, frame, 0, n);
    std::array<double, 45> s{};
    condf5(vprel, FView<double>(jinv.data(), 9), e1, e2, e3, FView<double>(), FView<double>(s.data(), 45), 0);
    std::array<double, 9 * 48> b{};
    calvl(vn, vdn, zeta, h, normals, n, FView<double>(b.data(), int64_t(b.size())));
    std::array<double, 9> g{};
    for (int32_t c = 0; c < 6 * n; ++c) {
        const double uc = u(c + 1);
        for (int r = 0; r < 9; ++r) g[size_t(r)] += b[size_t(9 * c + r)] * uc;
    }
    for (int r = 0; r < 5; ++r) {
        double v = 0.0;
        for (int k = 0; k < 9; ++k) v += s[size_t(5 * k + r)] * g[size_t(k)];
        sigma(r + 1) = v;
    }
}

void con568(FView<int32_t> kn, FView<double> vprel, FView<double> h, FView<double> x, FView<double> u,
            FView<int32_t> kprop, FView<double> sig, int32_t n) {
    const int32_t imp = kprop(2);
    for (int32_t i = 1; i <= cont.nsig; ++i) sig(i) = 0.0;
    Recovery rec(kn, vprel, h, x, u, n);
    const bool global = imp >= 25, generalised = imp == 12 || imp == 22, both = imp == 14 || imp == 24;
    const bool principal = imp == 13 || imp == 23;
    const int32_t points = imp >= 20 ? n : 1, block = global ? 24 : both ? 16 : 8;
    for (int32_t p = 1; p <= points; ++p) {
        const bool centre = points == 1;
        Recovery::Point pt = rec.point(centre ? (n == 6 ? 1.0 / 3.0 : 0.0) : rec.nodes.xi[size_t(p - 1)],
                                       centre ? (n == 6 ? 1.0 / 3.0 : 0.0) : rec.nodes.eta[size_t(p - 1)]);
        const FView<double> out = sig.at(int64_t(p - 1) * block + 1);
        if (generalised) {
            const std::array<double, 8> f = rec.forces(pt);
            for (int r = 0; r < 8; ++r) out(r + 1) = f[size_t(r)];
            continue;
        }
        std::array<double, 5> upper = rec.stresses(pt, 1.0), lower = rec.stresses(pt, -1.0);
        if (global) {
            const std::array<double, 8> f = rec.forces(pt);
            rec.global(pt, upper.data(), out.at(1));
            rec.global(pt, lower.data(), out.at(7));
            rec.global(pt, f.data(), out.at(13));
            rec.global(pt, f.data() + 5, out.at(19));
            continue;
        }
        if (principal) {
            diago2(FView<double>(upper.data(), 3));
            diago2(FView<double>(lower.data(), 3));
        }
        for (int r = 0; r < 3; ++r) {
            out(r + 1) = upper[size_t(r)];
            out(r + 6) = lower[size_t(r)];
        }
        if (both) {
            const std::array<double, 8> f = rec.forces(pt);
            for (int r = 0; r < 8; ++r) out(r + 9) = f[size_t(r)];
        }
    }
    if (n != 8 || global) return;

    // The centre shear of a COQ8: the mean of the mid-surface shears at the
    // four points of its reduced rule, each in its own frame, and the
    // centre thickness.
    double shear[2] = {0.0, 0.0};
    const double g = curved::kGauss;
    for (const auto &[xi, eta] : {std::array<double, 2>{-g, -g}, {g, -g}, {g, g}, {-g, g}}) {
        Recovery::Point pt = rec.point(xi, eta);
        const std::array<double, 5> s = rec.stresses(pt, 0.0);
        shear[0] += s[3];
        shear[1] += s[4];
    }
    shear[0] /= 4.0;
    shear[1] /= 4.0;
    const double tc = 0.5 * (h(5) + h(6) + h(7) + h(8)) - 0.25 * (h(1) + h(2) + h(3) + h(4));
    for (int32_t p = 1; p <= points; ++p) {
        const FView<double> out = sig.at(int64_t(p - 1) * block + 1);
        const double factor = generalised ? tc : 1.0;
        out(4) = shear[0] * factor;
        out(5) = shear[1] * factor;
        if (both) {
            out(12) = shear[0] * tc;
            out(13) = shear[1] * tc;
        }
    }
}

} // namespace voran
