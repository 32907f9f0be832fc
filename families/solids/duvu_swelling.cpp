// The swelling (GONF) and imposed-strain (DEFI) updates of the toolbox
// groups in the residual passes of module DUVU: at every point the start
// stresses lose D times the strain of the step, which the residual then
// integrates.  Parameters p(1), p(2), ... in the order of the group's block;
// tensors as in laws/classical/classical.hpp; D the group's 6 x 6 elastic matrix over
// xx, yy, zz, xy, yz, xz with engineering shears.
#include "families/solids/duvu_element.hpp"

#include "kernel/messages.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr int32_t kSwellingBlock = 8, kImposedStrainBlock = 9;
// Room of a block's parameters and of a point's variables of one block.
constexpr int32_t kBlockRoom = 100;

Tensor identity(double v) {
    Tensor t;
    t(1, 1) = t(2, 2) = t(3, 3) = v;
    return t;
}

double mean(const Tensor &t) { return (t(1, 1) + t(2, 2) + t(3, 3)) / 3.0; }

void subtract(Tensor &a, const Tensor &b, double factor) {
    for (int32_t k = 1; k <= 9; ++k) a(k) -= factor * b(k);
}

// The sub-step count N of a law (the integer part of p(1)).
int32_t substeps(FView<double> p) { return std::fabs(p(1)) < 1e9 ? static_cast<int32_t>(p(1)) : 0; }

// Law 11: the equilibrium swelling k ln(P0 / P) at the pressure P (bounded
// below by Pmin), 0 above P0.
double equilibrium_swelling(double pressure, FView<double> p) {
    const double bounded = std::max(p(2), pressure);
    return bounded > p(1) ? 0.0 : p(3) * std::log(p(1) / bounded);
}

// Law 11 (logarithmic swelling, rate factor r = p(4)): the increment d of
// the swelling strain toward its equilibrium value, halved while it would
// overshoot the equilibrium of the relieved stresses.
void logarithmic_swelling(FView<double> p, FView<double> d, Tensor &sig0, Tensor &t, double &y1, double &y2) {
    const double r = p(4);
    t = Tensor{};
    if (r == 0.0) return;
    const double pressure = std::max(p(2), -mean(sig0));
    double step = r * (equilibrium_swelling(pressure, p) - y1);
    double relieved_equilibrium = 0.0;
    const auto evaluate = [&] {
        prod6(t, d, identity(step));
        Tensor trial = sig0;
        subtract(trial, t, 1.0);
        relieved_equilibrium = equilibrium_swelling(-mean(trial), p);
    };
    evaluate();
    for (int32_t halving = 1; halving <= 19 && step > 0.0 && y1 + step > relieved_equilibrium; ++halving) {
        step /= 2.0;
        evaluate();
    }
    subtract(sig0, t, 1.0);
    y1 += step;
    y2 = pressure;
}

// The point's elastic matrix and coordinates, and the parameters of a block.
struct PointData {
    double x = 0.0, y = 0.0, z = 0.0;
    FArray<double> d = FArray<double>(36);
    FArray<double> p = FArray<double>(kBlockRoom);
};

PointData point_data(FView<double> vcore, FView<double> vnoli, FView<double> vn, FView<double> vprop,
                     FView<int32_t> kprop, int32_t ndim, int32_t nnel, int32_t ip, int32_t block) {
    PointData data;
    calxyz(vcore, vn, (ip - 1) * nnel, data.x, data.y, data.z, ndim, nnel);
    el0102(vprop, data.d.view(), kprop, vnoli, ip, data.x, data.y, data.z, 2, ndim);
    FArray<double> unused2(kBlockRoom), unused3(kBlockRoom);
    par000(kprop, vprop, data.p.view(), unused2.view(), unused3.view(), block, 0);
    return data;
}

// The point's start stress: the current stress under the mixed method,
// else the stored one.
Tensor start_stress(FView<double> vcone, FView<double> vnoli, int32_t offset, int32_t ndim, int32_t imet) {
    Tensor sig0;
    rvcone(offset, imet == 3 ? vcone : vnoli, sig0, ndim, 1);
    return sig0;
}

// The writes of both updates: the stresses and the start stresses of the
// point both become sig0, the stress of the step goes to vsig.
void store_point(FView<double> vcone, FView<double> vnoli, FView<double> vsig, int32_t offset, int32_t ndim,
                 Tensor &sig0, Tensor &step) {
    rvcone(offset, vcone, sig0, ndim, 2);
    rvcone(offset, vnoli, sig0, ndim, 2);
    rvcone(offset, vsig, step, ndim, 2);
}

void clear(FView<double> v, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) v(i) = 0.0;
}

} // namespace

bool swelling_point(int32_t igonf, FView<double> p, FView<double> d, double level, int32_t incr, int32_t iter,
                    Tensor &sig0, Tensor &t, double &y1, double &y2) {
    if (igonf == 11) {
        logarithmic_swelling(p, d, sig0, t, y1, y2);
        return true;
    }
    if (igonf < 1 || igonf > 6) ervali("CTGONF", "IGONF", igonf);
    // Laws 1 and 5 act at the first iteration only; every law acts over
    // its first N increments, 1/N of it at each.
    const int32_t n = substeps(p);
    if (n < 1 || n < incr || ((igonf == 1 || igonf == 5) && iter > 1)) return false;
    const double v = p(2) + p(4) * (p(3) - level);
    const double m = mean(sig0);
    t = Tensor{};
    switch (igonf) {
    case 1:
        t(1, 1) = -p(2);
        t(2, 2) = -p(3);
        t(3, 3) = -p(4);
        break;
    case 2: t = identity(v); break;
    case 3: t = identity(m + v); break;
    case 4: t = identity(std::max(m + v, 0.0)); break;
    case 5:
        t = sig0;
        for (int32_t i = 1; i <= 3; ++i) t(i, i) += v;
        break;
    default: // 6
        if (v > -m) {
            t = sig0;
            for (int32_t i = 1; i <= 3; ++i) t(i, i) += v;
        }
        break;
    }
    subtract(sig0, t, 1.0 / n);
    return true;
}

bool imposed_strain(int32_t idefi, FView<double> p, double x, double y, double z, int32_t ndim, int32_t incr,
                    Tensor &e) {
    if (idefi != 21 && idefi != 22 && idefi != 31) ervali("CTDEFI", "IDEFI", idefi);
    const int32_t n = substeps(p);
    if (n < 1 || n < incr) return false;
    e = Tensor{};
    if (idefi == 21) {
        e = identity(p(2) / 3.0);
        return true;
    }
    const auto shear = [&](int32_t i, int32_t j, double v) { e(i, j) = e(j, i) = v; };
    e(1, 1) = p(2);
    e(2, 2) = p(3);
    if (ndim == 2) {
        shear(1, 2, p(4));
        e(3, 3) = p(5);
    } else {
        e(3, 3) = p(4);
        shear(1, 2, p(5));
        shear(2, 3, p(6));
        shear(1, 3, p(7));
    }
    if (idefi == 22) return true;
    // 31: only inside a disc (2D) or a finite cylinder (3D).
    bool inside = false;
    if (ndim == 2) {
        inside = (x - p(6)) * (x - p(6)) + (y - p(7)) * (y - p(7)) - p(8) * p(8) < 0.0;
    } else {
        const double w[3] = {x - p(8), y - p(9), z - p(10)}, a[3] = {p(12), p(13), p(14)};
        const double s = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
        const double a2 = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        const double distance2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - s * s / a2;
        inside = s >= p(15) && s <= p(16) && distance2 - p(11) * p(11) < 0.0;
    }
    if (!inside) e = Tensor{};
    if (ndim == 3)
        for (int32_t k = 1; k <= 9; ++k) e(k) /= p(17);
    return true;
}

void ctgonf(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vsig, FView<double> vn,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t nnel, int32_t npg, int32_t imet,
            int32_t incr, int32_t iter) {
    const int32_t ncs = ndim == 2 ? 4 : 6;
    clear(vsig, cont.nsig);
    FArray<double> y(kBlockRoom);
    for (int32_t ip = 1; ip <= npg; ++ip) {
        const int32_t offset = (ip - 1) * ncs;
        PointData data = point_data(vcore, vnoli, vn, vprop, kprop, ndim, nnel, ip, kSwellingBlock);
        int32_t ioff = 0;
        var000(kprop, FView<double>(), vnoli, ip, y.view(), kSwellingBlock, 0, ioff, 0);
        Tensor sig0 = start_stress(vcone, vnoli, offset, ndim, imet), t;
        if (!swelling_point(kprop(18), data.p.view(), data.d.view(), ndim == 2 ? data.y : data.z, incr, iter, sig0, t,
                            y(1), y(2)))
            return;
        var000(kprop, FView<double>(), vnoli, ip, y.view(), kSwellingBlock, 0, ioff, 1);
        store_point(vcone, vnoli, vsig, offset, ndim, sig0, t);
    }
}

void ctdefi(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vsig, FView<double> vn,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t nnel, int32_t npg, int32_t imet,
            int32_t incr) {
    const int32_t ncs = ndim == 2 ? 4 : 6;
    clear(vsig, cont.nsig);
    for (int32_t ip = 1; ip <= npg; ++ip) {
        const int32_t offset = (ip - 1) * ncs;
        PointData data = point_data(vcore, vnoli, vn, vprop, kprop, ndim, nnel, ip, kImposedStrainBlock);
        Tensor e, ds;
        if (!imposed_strain(kprop(19), data.p.view(), data.x, data.y, data.z, ndim, incr, e)) return;
        prod6(ds, data.d.view(), e);
        Tensor sig0 = start_stress(vcone, vnoli, offset, ndim, imet);
        subtract(sig0, ds, 1.0 / substeps(data.p.view()));
        store_point(vcone, vnoli, vsig, offset, ndim, sig0, ds);
    }
}

} // namespace voran
