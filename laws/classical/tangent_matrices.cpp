// Material tangents at one point: the non-linear elastic tangent of models
// 90 to 96 (matrnl), the swelling model 98 (mtgonf) and the consistent
// tangent of the impact concrete law, model 106, in 2D (matrip) and 3D
// (matip3).  Tensors by columns (11, 21, 31, 12, 22, 32, 13, 23, 33),
// tension positive; 9 x 9 matrices over tensor positions; the matrices of
// model 106 over the element's components with engineering shears.  Moduli
// and stresses in the data's unit.
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

using law::trace;

FView<double> view_of(Mat9 &m) { return FView<double>(m.v.data(), 81); }
FView<double> view_of(Tensor &t) { return FView<double>(t.v.data(), 9); }

Tensor unit_tensor() {
    Tensor t;
    for (int32_t i = 1; i <= 3; ++i) t(i, i) = 1.0;
    return t;
}

// The debug print of matrnl, at the first point when MEXE > 19.
bool matrnl_trace() { return esexe.mexe > 19 && provis.one == 1; }

void print_tensor(int32_t unit, std::string_view title, const Tensor &t) {
    fwrite(unit, "(A)", std::string(title));
    FItems items;
    for (int32_t k = 1; k <= 9; ++k) items.push_back(t(k));
    fwrite_items(unit, "(9(1X,E12.5))", items);
}

} // namespace

void matrnl(const Tensor &sig, FView<double> vprop, Mat9 &vmat, int32_t imod, int32_t inat, double &e, double &nu) {
    vmat = Mat9{};
    Tensor u, v;
    const int32_t lu = esexe.listing_unit;
    if (matrnl_trace())
        lwrite(lu, std::string(" IMPRESSION DANS MATRNL POUR IELEM ="), provis.element, std::string(" ET POUR JPINT ="),
               provis.one, std::string(" IPAS ="), provis.substep);
    if (imod >= 90 && imod <= 94) {
        // The power law of model 76 (77 for the rock model 94) at SIG.
        elasnl(sig, vprop, imod == 94 ? 77 : 76, inat, e, nu);
        mtelas(e, nu, vmat, 0);
    } else if (imod == 95) {
        // VMAT = -((3 VPROP(5)/I1) I + U x delta)^-1, U = a delta - b SIG.
        const double i1 = trace(sig);
        const double a = vprop(4) / (3.0 * i1), b = 3.0 * vprop(5) / (i1 * i1);
        v = unit_tensor();
        u = law::combine(a, v, -b, sig);
        Mat9 ainv, w;
        for (int32_t k = 1; k <= 9; ++k) ainv(k, k) = i1 / (3.0 * vprop(5));
        sherma(view_of(u), view_of(v), view_of(ainv), view_of(w), view_of(vmat), 9);
        for (double &x : vmat.v) x = -x;
    } else if (imod == 96) {
        // VMAT = c (I - (m/Q) SIG x SIG)^-1, Q = SIG:SIG, m = 1 - VPROP(7).
        const double q = contract(sig, sig), m = 1.0 - vprop(7);
        const double c = 3.0 * (vprop(9) / vprop(4)) * std::pow(std::sqrt(q / 3.0) / vprop(9), m);
        u = law::scaled(-m / q, sig);
        v = sig;
        Mat9 ainv, w;
        for (int32_t k = 1; k <= 9; ++k) ainv(k, k) = 1.0;
        sherma(view_of(u), view_of(v), view_of(ainv), view_of(w), view_of(vmat), 9);
        for (double &x : vmat.v) x *= c;
    }
    if (!matrnl_trace()) return;
    if (imod == 94) {
        std::array<double, 3> values{};
        Tensor d1, d2, d3;
        dersig(sig, values, d1, d2, d3, 0);
        lwrite(lu, std::string(" SIG="), values[0], values[1], values[2]);
    }
    print_tensor(lu, " CONT ", sig);
    print_tensor(lu, " U ", u);
    print_tensor(lu, " V ", v);
    fwrite(lu, "(A)", std::string("   VMAT en sortie de MATRNL"));
    fwrite_items(lu, "(9(1X,E12.5))", FItems(vmat.v.begin(), vmat.v.end()));
    fwrite(lu, "(A)", std::string(" FIN IMPRESSION DANS MATRNL"));
    fwrite(lu, "(A)", std::string(6, ' '));
}

void mtgonf(const Tensor &sig, Tensor &dsig, const Tensor &deps, FView<double> vprop, Mat9 &vmat, double &den,
            double &act) {
    const double e = vprop(2), nu = vprop(3);
    const double two_g = e / (1.0 + nu), lame = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    const double pressure = vprop(4), index = vprop(5), anisotropy = vprop(6);
    const double n[3] = {vprop(7), vprop(8), vprop(9)};
    // N = a n x n + (1 - a)/3 delta: the direction of the swelling strain.
    Tensor dir;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) dir(i, j) = anisotropy * n[i - 1] * n[j - 1];
    for (int32_t i = 1; i <= 3; ++i) dir(i, i) += (1.0 - anisotropy) / 3.0;
    const double g = two_g / 2.0;
    // DEN = index N:C:N - N:SIG, N:C:N written for a unit n.
    den = index * (4.0 * g * anisotropy * anisotropy / 3.0 + two_g / 3.0 + lame) - contract(dir, sig);
    Mat9 c, dep;
    mtelas(e, nu, c, 0);
    Tensor m = law::scaled(two_g, dir);
    for (int32_t i = 1; i <= 3; ++i) m(i, i) += lame;
    dep = c;
    defdef(m, m, dep, -index / den, 1);
    // Active while the normal stress along N stays above minus the swelling
    // pressure: T = -pressure tr(N).
    const double threshold = -pressure * trace(dir), s0 = contract(dir, sig);
    const bool active = s0 > threshold;
    act = active ? 1.0 : 0.0;
    vmat = active ? dep : c;
    matdef(dsig, vmat, deps);
    // A sub-step that crosses the threshold takes the two tangents in the
    // proportion of its parts on each side.
    const double nsub = noli.nsub, ds = contract(dir, dsig);
    const double s1 = contract(dir, law::combine(1.0, sig, 1.0 / nsub, dsig));
    double a = 0.0;
    if (s1 > threshold && !active)
        a = (threshold - s0) * nsub / ds;
    else if (s1 < threshold && active)
        a = 1.0 - (threshold - s0) * nsub / ds;
    else
        return;
    if (a == 0.0) return;
    for (std::size_t k = 0; k < 81; ++k) vmat.v[k] = (1.0 - a) * dep.v[k] + a * c.v[k];
    matdef(dsig, vmat, deps);
}

void elastoplastic_tangent(FView<double> d, int32_t nd, double two_g, double lame, const Tensor &df, const Tensor &dg,
                           double h) {
    // (C:X) over the output components: 2G X_ii + lambda tr X on the
    // normals, 2G X_ij on the shears.
    const auto image = [&](const Tensor &x, double out[6]) {
        const double tr = trace(x);
        const auto normal = [&](int32_t i) { return two_g * x(i, i) + lame * tr; };
        if (nd == 6) {
            out[0] = normal(1), out[1] = normal(2), out[2] = normal(3);
            out[3] = two_g * x(1, 2), out[4] = two_g * x(2, 3), out[5] = two_g * x(1, 3);
        } else {
            out[0] = normal(1), out[1] = normal(2), out[2] = two_g * x(1, 2), out[3] = normal(3);
        }
    };
    double cdf[6] = {}, cdg[6] = {};
    image(df, cdf);
    image(dg, cdg);
    const double s = two_g * contract(df, dg) + lame * trace(df) * trace(dg) + h;
    for (int32_t j = 1; j <= nd; ++j)
        for (int32_t i = 1; i <= nd; ++i) d(i + nd * (j - 1)) -= cdg[i - 1] * cdf[j - 1] / s;
}

namespace {

// Model 106 at a point: its sub-laws (KPROP(3) criterion, below 10 none;
// KPROP(4) viscosity, KPROP(5) damage, 0 none) and the damaged moduli.
struct ImpactPoint {
    int32_t criterion = 0, viscosity = 0, damage = 0;
    int32_t damage_offset = 0; // the damage parameters from VPROP(offset + 1)
    double e = 0.0, nu = 0.0;
    double two_g = 0.0, g = 0.0, lame = 0.0;
    FArray<double> state = FArray<double>(10); // work record of the sub-laws
};

ImpactPoint impact_point(FView<double> vprop, FView<int32_t> kprop, double k) {
    ImpactPoint p;
    p.criterion = kprop(3);
    p.viscosity = kprop(4);
    p.damage = kprop(5);
    p.e = vprop(2);
    p.nu = vprop(3);
    if (p.damage != 0) {
        p.damage_offset = 3;
        if (p.criterion > 10) p.damage_offset += jmcci(p.criterion) - 3;
        if (p.viscosity != 0) p.damage_offset += jmcci(p.viscosity) - 3;
        FArray<double> drec(7);
        endir(p.state.view(), drec.view(), vprop, p.e, p.nu, k, p.damage, p.damage_offset, 0);
    }
    p.two_g = p.e / (1.0 + p.nu);
    p.g = p.nu / (1.0 - 2.0 * p.nu);
    p.lame = p.two_g * p.g;
    return p;
}

// The isotropic matrix of the point over nd components (3: xx, yy, xy; 4:
// xx, yy, xy, zz; 6: xx, yy, zz, xy, yz, xz), by columns.
void impact_elastic(const ImpactPoint &p, FView<double> d, int32_t nd) {
    for (int32_t k = 1; k <= nd * nd; ++k) d(k) = 0.0;
    const int32_t normals4[3] = {1, 2, 4}, normals6[3] = {1, 2, 3};
    const int32_t *normals = nd == 6 ? normals6 : normals4;
    const int32_t count = nd == 3 ? 2 : 3;
    for (int32_t a = 0; a < count; ++a)
        for (int32_t b = 0; b < count; ++b)
            d(normals[a] + nd * (normals[b] - 1)) = a == b ? p.two_g + p.lame : p.lame;
    if (nd == 6)
        for (int32_t k = 4; k <= 6; ++k) d(k + 6 * (k - 1)) = p.two_g / 2.0;
    else
        d(3 + nd * 2) = p.two_g / 2.0;
}

// The plastic case of model 106: the gradients DF and DG at SIG and the
// term h = Hp + Hd of the denominator.  False when the point is elastic
// (no criterion, or no hardening over the step: DK = 0 after the implicit
// scheme's difference).  inat: the problem kind of the strain of SIG.
bool impact_plastic_terms(ImpactPoint &p, const Tensor &sig, Tensor &eps, double &dk, double k, FView<double> vprop,
                          FView<int32_t> kprop, double t1, double t2, int32_t inat, int32_t sel, Tensor &df, Tensor &dg,
                          double &h) {
    if (p.criterion < 10) return false;
    if (exp_.explicit_scheme == 0) dk = k - dk;
    if (dk == 0.0) return false;
    double hp = 1.0;
    FArray<double> props(20), spare(20);
    for (int32_t i = 1; i <= std::min<int64_t>(20, vprop.size()); ++i) props(i) = vprop(i);
    if (p.viscosity != 0)
        visdir(p.state.view(), vprop, props.view(), sig, spare.view(), spare.view(), p.state.view(), spare.view(), t1,
               t2, hp, p.viscosity, p.criterion, 1);
    FArray<double> ddg(48), dres(10);
    double f = 0.0, kk = k, dlam = 0.0;
    int32_t mode = 3;
    rmpcri(sig, eps, df, dg, ddg.view(), p.state.view(), dres.view(), props.view(), f, kk, dlam, hp, kprop, sel, mode);
    double hd = 0.0;
    if (p.damage != 0) {
        FArray<double> drec(7);
        endir(p.state.view(), drec.view(), vprop, p.e, p.nu, k, p.damage, p.damage_offset, 1);
        // The strain of SIG under the damaged moduli (isotropic: the
        // criterion number stands for the model).
        FArray<double> damaged(vprop.size());
        for (int64_t i = 1; i <= vprop.size(); ++i) damaged(i) = vprop(i);
        damaged(2) = p.e;
        Tensor s = sig;
        calcon(s, eps, p.e, p.nu, damaged.view(), p.criterion, inat, 2);
        const double l = drec(7) / (1.0 + vprop(3));
        hd = -l * (p.g * trace(eps) * trace(df) + contract(df, eps));
    }
    h = hp + hd;
    return true;
}

} // namespace

void matrip(int32_t ipg, const Tensor &sig, Tensor &eps, double &dk, double k, FView<double> vprop, FView<double> d,
            FView<int32_t> kprop, double t1, double t2) {
    const int32_t inat = kprop(2);
    const int32_t nd = inat == 2 ? 4 : 3;
    FView<double> out = d.at(int64_t{ipg - 1} * nd * nd + 1);
    ImpactPoint p = impact_point(vprop, kprop, k);
    // Plane stress works on the four components and condenses zz out.
    const int32_t nw = inat == 3 ? 4 : nd;
    FArray<double> w(int64_t{nw} * nw);
    impact_elastic(p, w.view(), nw);
    Tensor df, dg;
    double h = 0.0;
    // The elastic matrix under IMET = 4, without a criterion, and without
    // hardening over the step.
    if (plas.imet != 4 && impact_plastic_terms(p, sig, eps, dk, k, vprop, kprop, t1, t2, inat, 2, df, dg, h))
        elastoplastic_tangent(w.view(), nw, p.two_g, p.lame, df, dg, h);
    if (inat != 3) {
        for (int32_t i = 1; i <= nd * nd; ++i) out(i) = w(i);
        return;
    }
    // sigma_zz = 0: D(i, j) - D(i, zz) D(zz, j)/D(zz, zz) over xx, yy, xy.
    const double r = w(16);
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 3; ++i) out(i + 3 * (j - 1)) = w(i + 4 * (j - 1)) - w(i + 12) * (w(4 + 4 * (j - 1)) / r);
}

void matip3(const Tensor &sig, Tensor &eps, double &dk, double k, FView<double> vprop, FView<double> d6,
            FView<int32_t> kprop, double t1, double t2) {
    ImpactPoint p = impact_point(vprop, kprop, k);
    impact_elastic(p, d6, 6);
    Tensor df, dg;
    double h = 0.0;
    if (plas.imet != 4 && impact_plastic_terms(p, sig, eps, dk, k, vprop, kprop, t1, t2, 0, 1, df, dg, h))
        elastoplastic_tangent(d6, 6, p.two_g, p.lame, df, dg, h);
}

} // namespace voran
