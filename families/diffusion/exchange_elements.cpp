// Element routines of the exchange families 23 (edges, EB...) and 24 (faces,
// ET...).  Matrices are built full by columns and packed to their upper
// triangle when asse word 1 is 0 (unless record dtnsym asks for a
// non-symmetric diffusion matrix); a = comat word 1.
//
//   ICOD          computes
//   1             integration data and NPI: edges of 2 (two Gauss points)
//                 or 3 nodes (three), faces of 3 (one point), 4 (2 x 2), 6
//                 (six points), 8 or 9 nodes (3 x 3)
//   2             E
//   24            a E
//   624           a E, then vfe = a E vdle
//   625           a E, then vfe = a E va
//   2111          (edges) as 624
//   2140, 2141    the tangent a (E + E'), E' = int h' N N^T dS with h' the
//                 law's derivative times the interpolated difference of the
//                 two blocks of va (models 3, -3, -4; the others a E)
//   2100, 2110    (edges) as 2140
//   244, 544      module DTTH: the exchange matrix (244, packed) or the
//                 exchange residual against teech (544)
//   245           vke (packed length) and vfe cleared
//   other         nothing
#include "families/diffusion/exchange_elements.hpp"

#include "families/diffusion/diffusion_element.hpp"
#include "families/diffusion/thermo_hydric.hpp"
#include "fe/dense_products.hpp"
#include "fe/family_routines.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "model/char.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace voran {

namespace {

// The unknown at point p.
double point_value(FView<double> vn, FView<double> v, int32_t nnel, int32_t p) {
    double u = 0.0;
    for (int32_t k = 1; k <= nnel; ++k) u += vn(int64_t{p - 1} * nnel + k) * v(k);
    return u;
}

bool nonlinear_law(int32_t imod) { return imod == 3 || imod == -3 || imod == -4; }

// vke(i, j) += h c N_i N_j over the nnel x nnel block (leading dimension
// ndle).
void add_point(FView<double> vke, FView<double> vn, int64_t first, double hc, int32_t nnel, int32_t ndle) {
    for (int32_t j = 1; j <= nnel; ++j)
        for (int32_t i = 1; i <= nnel; ++i)
            vke(i + int64_t{j - 1} * ndle) += vn(first + i) * vn(first + j) * hc;
}

void clear(FView<double> a, int64_t n) {
    for (int64_t k = 1; k <= n; ++k) a(k) = 0.0;
}

} // namespace

void calk23(FView<double> vh, FView<double> vprop, FView<double> vn, FView<double> vdle, int32_t imod,
            int32_t &stride, int32_t nnel, int32_t npi) {
    if (imod == 1 || imod == 2 || imod == 6) {
        vh(1) = vprop(1);
        stride = 0;
        return;
    }
    const int32_t nc = stride;
    stride = imod >= -2 && imod <= 2 ? 0 : 1;
    if (imod == 3) {
        const FView<double> x = vprop.at(2), y = vprop.at(2 + int64_t{nc}), slopes = vprop.at(2 + 2 * int64_t{nc});
        for (int32_t p = 1; p <= npi; ++p)
            vh(p) = echnls(point_value(vn, vdle, nnel, p), 0.0, 0.0, 0.0, vprop(1), x, y, slopes, nc, p);
    } else if (imod == -3 || imod == -4) {
        for (int32_t p = 1; p <= npi; ++p) {
            const double u = point_value(vn, vdle, nnel, p);
            vh(p) = imod == -3 ? echnl(u, 0.0, 0.0, 0.0, vprop) : echnlt(u, 0.0, 0.0, 0.0, vprop);
        }
    }
}

void cltk23(FView<double> vh, FView<double> vprop, FView<double> vn, FView<double> vdle, FView<double> va,
            int32_t imod, int32_t &stride, int32_t nnel, int32_t npi) {
    if (!nonlinear_law(imod)) return;
    const int32_t nc = stride;
    stride = 1;
    const int64_t second = elem.nnel;
    for (int32_t p = 1; p <= npi; ++p) {
        const double u = point_value(vn, vdle, nnel, p);
        double d = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) d += vn(int64_t{p - 1} * nnel + k) * (va(k) - va(second + k));
        if (imod == -3)
            vh(p) = d * echtnl(u, 0.0, 0.0, 0.0, vprop);
        else if (imod == -4)
            vh(p) = d * ectnlt(u, 0.0, 0.0, 0.0, vprop);
        else
            vh(p) = d * ectnls(u, 0.0, 0.0, 0.0, vprop(1), vprop.at(2), nc, p);
    }
}

EdgePoint edge_point(FView<double> vcore, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t p,
                     int32_t iaxi) {
    const int64_t first = int64_t{p - 1} * nnel;
    EdgePoint e;
    e.r = iaxi == 1 ? 0.0 : 1.0;
    for (int32_t k = 1; k <= nnel; ++k) {
        const double x = vcore(2 * int64_t{k} - 1), y = vcore(2 * int64_t{k});
        if (iaxi == 1) e.r += vn(first + k) * x;
        e.tx += vdn(first + k) * x;
        e.ty += vdn(first + k) * y;
    }
    e.jac = std::sqrt(e.tx * e.tx + e.ty * e.ty);
    e.measure = e.jac * (iaxi == 1 ? 2.0 * std::numbers::pi * e.r : 1.0);
    return e;
}

FacePoint face_point(FView<double> vcore, FView<double> vdn, int32_t nnel, int32_t p) {
    const int64_t first = int64_t{p - 1} * nnel;
    std::array<double, 3> t1{}, t2{};
    for (int32_t k = 1; k <= nnel; ++k) {
        const int64_t d = 2 * (first + k) - 1;
        for (int c = 0; c < 3; ++c) {
            const double x = vcore(3 * int64_t{k - 1} + c + 1);
            t1[c] += vdn(d) * x;
            t2[c] += vdn(d + 1) * x;
        }
    }
    FacePoint f;
    f.n = {t1[1] * t2[2] - t1[2] * t2[1], t1[2] * t2[0] - t1[0] * t2[2], t1[0] * t2[1] - t1[1] * t2[0]};
    f.jac = std::sqrt(f.n[0] * f.n[0] + f.n[1] * f.n[1] + f.n[2] * f.n[2]);
    return f;
}

void ech2d(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
           FView<double> va, FView<double> vh, int32_t ndle, int32_t imod, int32_t stride, int32_t iaxi, int32_t nnel,
           int32_t npi) {
    clear(vke, int64_t{ndle} * ndle);
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t first = int64_t{p - 1} * nnel;
        const EdgePoint e = edge_point(vcore, vn, vdn, nnel, p, iaxi);
        if (e.jac == 0.0) continue;
        double h = vh(1 + int64_t{p - 1} * stride);
        if (imod == 6) {
            double vx = 0.0, vy = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) {
                vx += vn(first + k) * va(2 * int64_t{k} - 1);
                vy += vn(first + k) * va(2 * int64_t{k});
            }
            h *= (e.tx * vy - e.ty * vx) / e.jac;
        }
        add_point(vke, vn, first, h * e.measure * w(p), nnel, ndle);
    }
}

void ech3d(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
           FView<double> va, FView<double> vh, int32_t ndle, int32_t imod, int32_t stride, int32_t nnel, int32_t npi) {
    clear(vke, int64_t{ndle} * ndle);
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t first = int64_t{p - 1} * nnel;
        const FacePoint f = face_point(vcore, vdn, nnel, p);
        if (f.jac == 0.0) continue;
        double h = vh(1 + int64_t{p - 1} * stride);
        if (imod == 6) {
            double vn_dot = 0.0;
            for (int32_t k = 1; k <= nnel; ++k)
                for (int c = 0; c < 3; ++c) vn_dot += vn(first + k) * va(3 * int64_t{k - 1} + c + 1) * f.n[c];
            h *= vn_dot / f.jac;
        }
        add_point(vke, vn, first, h * f.jac * w(p), nnel, ndle);
    }
}

namespace {

// Family 23 or 24 of an element call.
struct ExchangeElement {
    ElementCall &c;
    int32_t family;

    const char *routine() const { return family == 23 ? "ELEM23" : "ELEM24"; }
    int32_t imod() const { return c.kprop(1); }
    FView<double> weights() const { return c.vint; }
    FView<double> shapes() const { return c.vint.at(int64_t{c.npi} + 1); }
    FView<double> derivatives() const { return c.vint.at(int64_t{c.npi} * (c.inel + 1) + 1); }

    // The sides the rules and shapes know: edges of 2 or 3 nodes, faces of
    // 3, 4, 6, 8 or 9.
    bool known_side() const {
        const int32_t n = c.inel;
        return family == 23 ? (n == 2 || n == 3) : (n == 3 || n == 4 || n == 6 || n == 8 || n == 9);
    }

    void integration() const {
        const int32_t nnel = c.inel;
        if (!known_side()) ervali(routine(), "NNEL", nnel);
        const int32_t code = family == 23 && nnel == 3 && codl.ndim == 2 ? 32 : nnel;
        std::array<double, 9> xi{}, eta{};
        const FView<double> x(xi.data(), xi.size()), y(eta.data(), eta.size());
        cpintp(c.vint, x, y, code, c.npi);
        forep.nnfac = nnel;
        std::vector<int32_t> list(static_cast<std::size_t>(nnel) + 1);
        for (int32_t k = 1; k <= nnel; ++k) list[static_cast<std::size_t>(k - 1)] = c.nodes(k);
        list[static_cast<std::size_t>(nnel)] = code;
        intp(shapes(), derivatives(), x, y, FView<int32_t>(list.data(), static_cast<int64_t>(list.size())), c.npi,
             nnel, forep.nnfac);
    }

    // h N N^T over the side into m (full), the coefficients vh at stride.
    void side_matrix(FView<double> m, FView<double> vh, int32_t stride) const {
        if (family == 23)
            ech2d(m, c.vcore, weights(), shapes(), derivatives(), c.vlong, vh, c.idle, imod(), stride,
                  c.kprop(2) == 2 ? 1 : 0, c.inel, c.npi);
        else
            ech3d(m, c.vcore, weights(), shapes(), derivatives(), c.vlong, vh, c.idle, imod(), stride, c.inel,
                  c.npi);
    }

    // E (scaled by a) into vke, full; with `tangent` also a E'.
    void exchange_matrix(double a, bool tangent) const {
        const int64_t g = int64_t{c.idle} * c.idle;
        std::vector<double> values(static_cast<std::size_t>(std::max(c.npi, 1)), 0.0);
        const FView<double> vh(values.data(), static_cast<int64_t>(values.size()));
        int32_t stride = c.kprop(3);
        calk23(vh, c.vprel, shapes(), c.vdle, imod(), stride, c.inel, c.npi);
        side_matrix(c.vke, vh, stride);
        for (int64_t k = 1; k <= g; ++k) c.vke(k) *= a;
        if (!tangent || !nonlinear_law(imod())) return;
        std::fill(values.begin(), values.end(), 0.0);
        stride = c.kprop(3);
        cltk23(vh, c.vprel, shapes(), c.vdle, c.vlong, imod(), stride, c.inel, c.npi);
        const FView<double> second = c.vke.at(g + 1);
        side_matrix(second, vh, stride);
        for (int64_t k = 1; k <= g; ++k) c.vke(k) += a * second(k);
    }
};

void exchange_element(ElementCall &c, int32_t family) {
    const ExchangeElement e{c, family};
    const bool edge = family == 23;
    switch (c.icod) {
    case 1: e.integration(); return;
    case 2:
    case 24:
    case 624:
    case 625:
    case 2111: {
        if (c.icod == 2111 && !edge) return;
        e.exchange_matrix(c.icod == 2 ? 1.0 : comat.a, false);
        pack_element_matrix(c.vke, c.idle);
        if (c.icod == 624 || c.icod == 2111) multke(c.vke, c.vdle, c.vfe, c.idle);
        if (c.icod == 625) multke(c.vke, c.vlong, c.vfe, c.idle);
        return;
    }
    case 2100:
    case 2110:
    case 2140:
    case 2141:
        if ((c.icod == 2100 || c.icod == 2110) && !edge) return;
        e.exchange_matrix(comat.a, true);
        pack_element_matrix(c.vke, c.idle);
        return;
    case 244:
    case 544:
        (edge ? rig2xx : rig24x)(c.vke, c.vfe, c.vcore, c.vdle, c.kprop, c.vprel, c.vint, c.idle, c.inel, c.npi,
                                 c.icod);
        if (c.icod == 244) pack_element_matrix(c.vke, c.idle);
        return;
    case 245:
        clear(c.vke, int64_t{c.idle} * (c.idle + 1) / 2);
        clear(c.vfe, c.idle);
        return;
    default: return;
    }
}

} // namespace

void elem23(ElementCall &c) { exchange_element(c, 23); }
void elem24(ElementCall &c) { exchange_element(c, 24); }

} // namespace voran
