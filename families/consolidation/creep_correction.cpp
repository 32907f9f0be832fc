// Creep correction of the consolidation elements.  At each integration point
// the criterion decides whether the point creeps; where it does, the viscous
// strain increment c N along the normalised gradient N of the criterion,
// with c = A ((t0 - t1)/(t - t1))^n dt, becomes the stress correction
// 2 G de + lambda tr(de) I, integrated into the nodal forces int B^T dsig.
//
// Stress vectors: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz; tension
// positive, in the data's stress unit; times in the unit of the modules'
// time steps (record dynir: t1 the initial time, t the current time, dt the
// step).  Creep block of the group reals from k + 6 (2D) or k + 9 (3D),
// k = jgw2 or jgw3 of the material model: t0, A, n, M, pc.
#include "families/consolidation/creep_correction.hpp"

#include "families/consolidation/consolidation.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/local_frames.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr int32_t kMaxPoints3d = 27, kMaxNodes3d = 27, kMaxPoints2d = 40, kMaxNodes2d = 40;

std::string current_group() {
    const int32_t e = assmie.element;
    const bool known = model::kpgre.allocated() && e >= model::kpgre.lower() && e <= model::kpgre.upper();
    return known ? std::to_string(model::kpgre(e)) : "?";
}

} // namespace

void critflu(const Tensor &sig, Tensor &grad, FView<double> vprop, double &f, int32_t ndim, int32_t k) {
    const int32_t base = ndim == 3 ? k + 12 : k + 9;
    const double m = vprop(base), pc = vprop(base + 1);
    double r = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
    invari(r, p, i2, i3, sig);
    const double q2 = 3.0 * r * r; // q^2 = 3 J2
    const double pp = -p;
    const double m2 = m * m;
    f = q2 - m2 * pp * pp * (pc - pp) / pc;
    grad = Tensor{};
    if (f > 0.0) {
        const double iso = (3.0 * m2 * pp * pp / pc - 2.0 * m2 * pp) / 3.0;
        for (int32_t a = 1; a <= 3; ++a)
            for (int32_t b = 1; b <= 3; ++b) grad(a, b) = 3.0 * (sig(a, b) - (a == b ? p : 0.0));
        for (int32_t a = 1; a <= 3; ++a) grad(a, a) -= iso;
    } else {
        for (int32_t a = 1; a <= 3; ++a) grad(a, a) = 1.0;
    }
}

bool creep_corrections(FView<int32_t> kprop, FView<double> vprop, FView<double> state, int32_t npi,
                       FView<double> dsig) {
    const int32_t ndim = codl.ndim == 3 ? 3 : 2;
    const int32_t h = ndim == 2 ? 4 : 6;
    const int32_t imod = kprop(1);
    const int32_t inat = ndim == 2 ? kprop(2) : 1;
    const int32_t k = ndim == 2 ? jgw2(imod) : jgw3(imod);
    const int32_t base = ndim == 2 ? k + 6 : k + 9;
    const double t0 = vprop(base), coefficient = vprop(base + 1), exponent = vprop(base + 2);
    const double t1 = dynir.t0, t = dynir.time, dt = dynir.dt;
    if (t0 == 0.0) return false;
    // lambda = E nu/((1 - 2 nu)(1 + nu)) has no value at nu = 0.5: a creeping
    // group needs a compressible skeleton (VPROP(3) is nu but in the
    // orthotropic layouts, 2 and 34 or 35, where it is E2).
    const bool orthotropic = imod == 2 || imod == (ndim == 2 ? 34 : 35);
    if (!orthotropic && !(vprop(3) < 0.5)) {
        const int32_t e = assmie.element;
        if (model::kpgre.allocated() && e >= model::kpgre.lower() && e <= model::kpgre.upper())
            refuse_group_value("CORFLU", model::kpgre(e), "NU", vprop(3));
        refuse_real_value("CORFLU", "NU", vprop(3));
    }
    if (t0 > t) return false;
    // ((t0 - t1)/(t - t1))^n has no real value for t0 < t1 and a non-integer
    // n: a creep start before the initial time is refused.
    if (t0 < t1) {
        const std::string group = current_group(), times = fformat1("(1P,2E13.5)", t0, t1);
        stop_at_once({" STOP : CORFLU - groupe " + group + " : debut du fluage T0 avant le temps initial T1 :" + times,
                      " STOP : CORFLU - group " + group + ": creep start T0 before the initial time T1:" + times});
    }
    const int32_t max_points = ndim == 2 ? kMaxPoints2d : kMaxPoints3d;
    if (npi > max_points) ertblo("CORFLU", "NPI", npi, max_points);

    double e = vprop(2), nu = vprop(3);
    tplane(vprop, e, nu, inat, imod, 0.0);
    const double g = e / (2.0 * (1.0 + nu));
    const double lambda = e * nu / (1.0 - 2.0 * nu) / (1.0 + nu);
    // No time has passed since the initial time (t = t1, hence t0 = t1):
    // no creep yet, where the power would divide zero by zero.
    const double c = t > t1 ? coefficient * std::pow((t0 - t1) / (t - t1), exponent) * dt : 0.0;

    for (int32_t i = 1; i <= npi * h; ++i) dsig(i) = 0.0;
    for (int32_t i = 1; i <= npi; ++i) {
        Tensor sig, grad;
        rvcone((i - 1) * 2 * h, state, sig, ndim, 1);
        double f = 0.0;
        critflu(sig, grad, vprop, f, ndim, k);
        if (!(f >= 0.0)) continue; // zero correction
        const double m = std::sqrt(grad(1, 1) * grad(1, 1) + grad(2, 2) * grad(2, 2) + grad(3, 3) * grad(3, 3) +
                                   grad(1, 2) * grad(1, 2) + grad(1, 3) * grad(1, 3) + grad(2, 3) * grad(2, 3));
        Tensor deps, ds;
        for (int32_t a = 1; a <= 9; ++a) deps(a) = c * grad(a) / m;
        const double trace = deps(1, 1) + deps(2, 2) + deps(3, 3);
        for (int32_t a = 1; a <= 9; ++a) ds(a) = 2.0 * g * deps(a);
        for (int32_t a = 1; a <= 3; ++a) ds(a, a) += lambda * trace;
        rvcone((i - 1) * h, dsig, ds, ndim, 2);
    }
    return true;
}

void corflu(FView<int32_t> kprop, FView<int32_t> nodes, FView<double> vprop, FView<double> vprop2, FView<double> coor,
            FView<double> vint, FView<double> stresses, FView<double> state, FView<double> vel, FView<double> values,
            int32_t nnode, int32_t ndof, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep,
            int32_t icod) {
    (void)nodes;
    (void)stresses;
    (void)values;
    const int32_t ndim = codl.ndim == 3 ? 3 : 2;
    const int32_t h = ndim == 2 ? 4 : 6;
    const int32_t inat = ndim == 2 ? kprop(2) : 1;
    std::array<double, 6 * kMaxPoints2d> dsig_w{};
    FView<double> dsig(dsig_w.data(), 6 * kMaxPoints2d);
    if (!creep_corrections(kprop, vprop, state, npi, dsig)) return;
    const int32_t max_nodes = ndim == 2 ? kMaxNodes2d : kMaxNodes3d;
    if (nnode > max_nodes) ertblo("CORFLU", "NNODE", nnode, max_nodes);

    // f = int B^T dsig; the integrals give minus that.
    std::array<double, 3 * kMaxNodes2d> f_w{};
    FView<double> f(f_w.data(), 3 * kMaxNodes2d);
    FView<double> w = vint.at(1), vn = vint.at(1 + npi), vdn = vint.at(1 + npi + int64_t(npi) * nnode);
    const int32_t nu_dofs = ndim * nnode;
    if (ndim == 2 && inat != 1 && inat != 3)
        sigaxi(f, coor, w, vn, vdn, dsig, nu_dofs, ndim, h, h, nnode, npi);
    else
        sigiso(f, coor, w, vn, vdn, dsig, nu_dofs, ndim, h, h, nnode, npi);
    const double scale = ndim == 2 && inat == 3 ? -vprop2(1) : -1.0;
    for (int32_t a = 1; a <= nnode; ++a)
        for (int32_t d = 1; d <= ndim; ++d) vel((ndim + 1) * (a - 1) + d) = scale * f(ndim * (a - 1) + d);
    if (nrep != 0) tradep(vel, ndim + 1, ndim, 1, nrep, krep, vrep);
    if (icod != 53)
        for (int32_t i = 1; i <= ndof; ++i) vel(i) = -vel(i);
}

} // namespace voran
