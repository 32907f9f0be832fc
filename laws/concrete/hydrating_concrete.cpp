// Material model 105, hydrating concrete: parameter tables, ageing laws,
// point matrices and the constitutive corrections of one point.
//
//   Tensors are full 3 x 3, 9 components by columns (xx, yx, zx, xy, yy, zy,
//   xz, yz, zz), tension positive.  Matrices: 2D plane (xx, yy, xy), 2D
//   axisymmetric (xx, yy, xy, zz), 3D (xx, yy, zz, xy, yz, xz), shear
//   entries acting on engineering shears.  Units are those of the data;
//   temperatures in degrees Celsius, hydration degrees between 0 and 1.
#include "laws/concrete/hydrating_concrete.hpp"
#include "laws/concrete/probabilistic_concrete.hpp"
#include "laws/concrete/swelling_concrete.hpp"

#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

// JMEX: 5 -> 3, 47 -> 9, 48 -> 12, 55 -> 5, 57 -> 6, 59 -> 5, 108 -> 8.
int32_t jmex_entry(int32_t k) {
    switch (k) {
    case 5: return 3;
    case 47: return 9;
    case 48: return 12;
    case 55: return 5;
    case 57: return 6;
    case 59: return 5;
    case 108: return 8;
    default: return 0;
    }
}

// The single-precision constants of the modulus law, widened to double.
constexpr double kExpA = static_cast<double>(2.204f); // 2.2039999961853027
constexpr double kExpB = static_cast<double>(2.675f); // 2.674999952316284
constexpr double kCoef = static_cast<double>(1.37f);  // 1.3700000047683716

// m x m isotropic matrix by columns: c11 on the normal diagonal, lam on the
// normal couplings, g on the shear diagonal.  m = 3: (xx, yy, xy); m = 4:
// (xx, yy, xy, zz); m = 6: (xx, yy, zz, xy, yz, xz).
void isotropic_matrix(std::array<double, 36> &a, int32_t m, double c11, double lam, double g) {
    a.fill(0.0);
    const auto at = [&](int32_t i, int32_t j) -> double & { return a[static_cast<std::size_t>(i - 1 + m * (j - 1))]; };
    std::array<int32_t, 3> normals{1, 2, 3};
    int32_t nn = 3;
    if (m == 3) nn = 2;
    if (m == 4) normals = {1, 2, 4};
    for (int32_t i = 0; i < nn; ++i)
        for (int32_t j = 0; j < nn; ++j)
            at(normals[static_cast<std::size_t>(i)], normals[static_cast<std::size_t>(j)]) = i == j ? c11 : lam;
    if (m == 6)
        for (int32_t k = 4; k <= 6; ++k) at(k, k) = g;
    else
        at(3, 3) = g;
}

// The ageing factor of the modulus in the corrections: fyoung under IYOU 0,
// the hydration value itself under IYOU 1 or 2, 0 otherwise.
double ageing(double e0, double hyd, double h0) {
    if (dhyd.iyou == 0) return fyoung(e0, hyd, h0);
    if (dhyd.iyou == 1 || dhyd.iyou == 2) return hyd;
    return 0.0;
}

bool own_model(FView<int32_t> kprop) { return kprop(1) == 105 || kprop(1) == 107; }

bool plane_stress(FView<int32_t> kprop, int32_t ndimc) { return ndimc == 2 && kprop(2) == 3; }

// A state of a return: stress, second tensor (the plastic strain of the
// plasticity), hardening variable, accumulated viscoplastic multiplier
// Lambda, and the return's function there, g = F - eta Lambda.
struct ReturnState {
    Tensor sig, s3;
    double kappa = 0.0, big_lambda = 0.0, g = 0.0;
};

// The state at fraction t of the way from a to b.
ReturnState between(const ReturnState &a, const ReturnState &b, double t) {
    ReturnState p;
    for (int32_t k = 1; k <= 9; ++k) {
        p.sig(k) = a.sig(k) + t * (b.sig(k) - a.sig(k));
        p.s3(k) = a.s3(k) + t * (b.s3(k) - a.s3(k));
    }
    p.kappa = a.kappa + t * (b.kappa - a.kappa);
    p.big_lambda = a.big_lambda + t * (b.big_lambda - a.big_lambda);
    return p;
}

// After a correction in plane stress: the zz stress is taken out through the
// in-plane normals, p = nu/(1 - nu) sig_zz.
void plane_stress_correction(Tensor &sig, FView<double> chi) {
    const double p = chi(3) / (1.0 - chi(3)) * sig(3, 3);
    sig(1, 1) -= p;
    sig(2, 2) -= p;
    sig(3, 3) = 0.0;
}

// The zz strain of plane stress from the in-plane strains.
Tensor plane_stress_strain(const Tensor &deps, FView<double> chi) {
    Tensor e = deps;
    e(3, 3) = -chi(3) / (1.0 - chi(3)) * (deps(1, 1) + deps(2, 2));
    return e;
}

// The start-of-step pass of laws 57 and 59: S3 takes the strain less the
// elastic strain of the stress (entries below 1e-10 dropped) and becomes the
// stress of the pass.
void rebuild_from_strain(Tensor &sig, Tensor &s3, const Tensor &deps, FView<double> chi, FView<int32_t> kprop,
                         double e, double nu, int32_t law, int32_t ndimc) {
    Tensor strain;
    calcon(sig, strain, e, nu, chi, law, 0, 2);
    const Tensor eps = plane_stress(kprop, ndimc) ? plane_stress_strain(deps, chi) : deps;
    for (int32_t k = 1; k <= 9; ++k) {
        double v = s3(k) + eps(k) - strain(k);
        if (std::abs(v) < 1e-10) v = 0.0;
        s3(k) = v;
        sig(k) = v;
    }
}

// The return of a point outside its aged surface onto g = F - eta Lambda
// = 0: plasticity alone (eta 0) or the visco-plastic law 59.
struct Return {
    FView<double> chi;     // the point's current parameters
    FView<int32_t> icode;  // criterion, INAT
    int32_t ndimc = 3, iloip = 0;
    bool plane_stress = false;
    double eta = 0.0;      // viscosity (0: plasticity)
    double two_g = 0.0;    // 2G of the current parameters: scale of the multipliers
    double strain_two_g = 0.0; // 2G of the plastic strain S3 (0: S3 stays)

    double value(const ReturnState &p) const {
        Tensor a, b;
        double f = 0.0, k = p.kappa, dl = 0.0, h = 0.0;
        criter(p.sig, p.s3, a, b, chi, f, k, dl, h, icode, ndimc, 0);
        return f - eta * p.big_lambda;
    }

    // A Newton step on g along the flow direction B of state p: the stress
    // moves by -dlam D, D = B + nu/(1 - 2 nu) tr(B) I (corpla), in plane
    // stress with the zz stress taken out through the in-plane normals, so
    // that dg/d dlam = -(2G A : D + H + eta)/2G is the slope of the point as
    // it is held (the 3D stiffness in plane stress left the point far from
    // its surface after NITER steps).  The hardening that the criterion
    // advanced by its own multiplier is scaled to this one.  False where the
    // criterion gives no direction (inside its surface).
    bool newton_step(const ReturnState &p, ReturnState &next) const {
        Tensor a, b;
        double f = 0.0, k = p.kappa, dlam_c = 0.0, h = 0.0;
        criter(p.sig, p.s3, a, b, chi, f, k, dlam_c, h, icode, ndimc, 1);
        if (!(f > 0.0)) return false;
        const double nu = chi(3);
        Tensor d = b;
        const double t = nu / (1.0 - 2.0 * nu) * (b(1, 1) + b(2, 2) + b(3, 3));
        for (int32_t i = 1; i <= 3; ++i) d(i, i) += t;
        if (plane_stress) plane_stress_correction(d, chi);
        const double stiffness = two_g * contract(a, d) + h + eta;
        double dlam = stiffness != 0.0 ? two_g * (f - eta * p.big_lambda) / stiffness : 0.0;
        next = p;
        corpla(next.sig, b, chi, dlam, 0.0, iloip);
        if (plane_stress) plane_stress_correction(next.sig, chi);
        // A point without stiffness has no plastic strain to take.
        if (strain_two_g != 0.0)
            for (int32_t i = 1; i <= 9; ++i) next.s3(i) += dlam / strain_two_g * b(i);
        if (two_g != 0.0) next.big_lambda += dlam / two_g;
        if (dlam_c != 0.0) next.kappa = p.kappa + (k - p.kappa) * dlam / dlam_c;
        return true;
    }

    // From the entry state (g computed) with F0 the criterion's value there:
    // Newton steps, the test on the value at the end of each; a step that
    // passes the root, from where the criterion gives no correction, is
    // taken back along itself by regula falsi on its fraction between the
    // states on either side.  After NITER iterations without the tolerance
    // (not reported, as ever) the state nearer the root.
    ReturnState run(const ReturnState &entry, double f0) const {
        const double tol = iterlo.tol * f0;
        if (std::abs(entry.g) <= tol) return entry;
        ReturnState last = entry, above, below;
        bool has_above = entry.g > 0.0, has_below = !has_above;
        (has_above ? above : below) = entry;
        double w_above = above.g, w_below = below.g;
        for (int32_t i = 1; i <= plas.niter; ++i) {
            const bool bracketed = has_above && has_below;
            ReturnState next;
            if (bracketed) next = between(above, below, w_above / (w_above - w_below));
            else if (!newton_step(last, next)) break;
            next.g = value(next);
            if (std::abs(next.g) <= tol) return next;
            // Illinois: an end kept a second time in a row has its weight halved.
            const bool again = bracketed && (next.g > 0.0) == (last.g > 0.0);
            if (next.g > 0.0) {
                if (again) w_below *= 0.5;
                above = next;
                w_above = next.g;
                has_above = true;
            } else {
                if (again) w_above *= 0.5;
                below = next;
                w_below = next.g;
                has_below = true;
            }
            last = next;
        }
        if (!has_above) return below;
        if (!has_below) return above;
        return std::abs(below.g) < std::abs(above.g) ? below : above;
    }
};

} // namespace

int32_t jmexo(int32_t k) { return k >= 1 && k <= 120 ? jmex_entry(k) : 0; }

int32_t jmex_block(FView<int32_t> kprop) {
    return kprop(1) == 108 ? coupling_start108(kprop) - 1 : jmexo(kprop(1));
}

int32_t ageing_block(FView<int32_t> kprop) {
    return kprop(1) == 105 || kprop(1) == 107 ? kprop(5) : jmex_block(kprop);
}

int32_t jpex1(int32_t k) { return k == 47 ? 7 : k == 48 ? 8 : 0; }

int32_t jpex2(int32_t k) { return k == 47 ? 8 : k == 48 ? 9 : 0; }

double fyoung(double e0, double h, double h0) {
    if (aar.iaar != 0) return 1.0;
    if (e0 == 0.0) return 0.0;
    // dfin: the modulus law's variable at full hydration, (E0/7250)^(1/0.471).
    const double dfin = std::pow(e0 / 7250.0, 2.1231422505307855);
    const double k = (1.0 + kCoef * std::pow(dfin, kExpA)) * e0 / std::pow(dfin, kExpB);
    const double g = dfin * h0 / 10.0;
    const double d = h < h0 ? h * g : (dfin - g) * (h - h0) / (1.0 - h0) + g;
    return k * std::pow(d, kExpB) / (1.0 + kCoef * std::pow(d, kExpA)) / e0;
}

double fretra(double h, double h0) {
    if (h < h0) return h * h0 / 10.0;
    return (1.0 - h0 / 10.0) * (h - h0) / (1.0 - h0) + h0 / 10.0;
}

double fhyd(int32_t n, FView<double> x, FView<double> y, double xv, double cap) {
    double value = 0.0;
    if (xv <= x(1)) {
        value = y(1);
    } else if (n < 2) {
        value = y(n);
    } else {
        value = y(n);
        for (int32_t k = 1; k <= n - 1; ++k) {
            if (x(k) <= xv && xv <= x(k + 1)) {
                value = x(k + 1) == x(k) ? y(k + 1) : y(k) + (y(k + 1) - y(k)) * (xv - x(k)) / (x(k + 1) - x(k));
                break;
            }
        }
    }
    return std::min(value, cap);
}

void deshyd(FView<double> valph, FView<double> vdalph, FView<double> vteta, int32_t istep) {
    const int32_t nnt = codl.nnt;
    if (dhyd.iyou != 2 || nnt <= 0) return;
    for (int32_t n = 1; n <= nnt; ++n) {
        vdalph(n) = 0.0;
        double v = fhyd(dhyd.nyou, dhyd.vyoux.view(), dhyd.vyouy.view(), vteta(n), valph(2 * nnt + n));
        if (istep == 0) v = 1.0;
        valph(n) = v;
        valph(2 * nnt + n) = v;
    }
}

void cal105(FView<int32_t> kprop, int32_t &n105, int32_t &nvis) {
    n105 = 0;
    nvis = 0;
    const int32_t ncg = elem.ncg;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int64_t base = int64_t{g - 1} * ncg;
        const int32_t imod = kprop(base + 1);
        if (imod == 105 || imod == 119) ++n105;
        if (kprop(base + 4) != 0) ++nvis;
    }
}

void matdc(int32_t ipg, double hyd, FView<double> vprop, FView<double> d, FView<int32_t> kprop) {
    const int32_t ndim = codl.ndim;
    if (ndim != 2 && ndim != 3) return;
    // INAT is a 2D word: in 3D KPROP(2) is not the problem kind.
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    double e = vprop(2), nu = vprop(3);
    if (inat == 3) {
        // Plane stress through the equivalent plane-strain constants.
        e = (2.0 * nu + 1.0) * e / ((1.0 + nu) * (1.0 + nu));
        nu = nu / (1.0 + nu);
    }
    const double a = e / (1.0 + nu), lam = nu / (1.0 - 2.0 * nu) * a;
    const int32_t m = ndim == 3 ? 6 : (inat == 2 ? 4 : 3);
    std::array<double, 36> local{};
    isotropic_matrix(local, m, a + lam, lam, a / 2.0);

    const int32_t nc = ageing_block(kprop);
    double u = 1.0;
    if (nc != 0) {
        const double h0 = vprop(nc + 3);
        if (dhyd.iyou == 0)
            u = fyoung(vprop(2), hyd, h0);
        else if (dhyd.iyou == 1 || dhyd.iyou == 2)
            u = hyd;
        if (aar.iendo == 2) u = fyoung2(vprop(2), hyd, h0, vprop(nc + 15), vprop(nc + 14));
    }
    const int64_t base = int64_t{m} * m * (ipg - 1);
    for (int32_t k = 1; k <= m * m; ++k) d(base + k) = u * local[static_cast<std::size_t>(k - 1)];
}

void ecrchi(FView<double> vprop, FView<double> chi, FView<int32_t> kprop, FView<int32_t> icode, double hyd,
            int32_t iloip, int32_t iyou) {
    for (int32_t k = 1; k <= 20; ++k) chi(k) = 0.0;
    const int32_t n = kprop(5) == 0 ? 3 : kprop(5);
    for (int32_t k = 1; k <= n; ++k) chi(k) = vprop(k);
    double ce = 0.0, cs = 0.0;
    if (iyou == 0) {
        ce = fyoung(vprop(2), hyd, vprop(n + 3));
        cs = fretra(hyd, vprop(n + 3));
    } else if (iyou == 1 || iyou == 2) {
        ce = cs = hyd;
    }
    chi(2) = ce * vprop(2);
    const int32_t j1 = jpex1(iloip), j2 = jpex2(iloip);
    if (j1 != 0) chi(j1) = cs * vprop(j1);
    if (j2 != 0) chi(j2) = cs * vprop(j2);
    icode(1) = iloip;
    icode(2) = kprop(2);
}

void matdct(int32_t ipg, const Tensor &sig, const Tensor &eps, double, double kappa, double, double hyd,
            FView<double> vprop, FView<double> d, FView<int32_t> kprop, int32_t ndimc) {
    FArray<double> chi(20);
    FArray<int32_t> icode(2);
    ecrchi(vprop, chi.view(), kprop, icode.view(), hyd, kprop(3), dhyd.iyou);
    const int32_t inat = ndimc == 2 ? kprop(2) : 0;

    // Derivatives whatever the sign of the criterion (flag 10); the
    // hardening variable is not advanced.
    Tensor a, b;
    double f = 0.0, k = kappa, dlam = 0.0, h = 0.0;
    criter(sig, eps, a, b, chi.view(), f, k, dlam, h, icode.view(), ndimc, 10);

    const double a2 = chi(2) / (1.0 + chi(3)), lam = a2 * chi(3) / (1.0 - 2.0 * chi(3));
    // Plane stress is formed on the 4-component form, then condensed.
    const int32_t mw = ndimc == 3 ? 6 : (inat == 2 || inat == 3 ? 4 : 3);
    std::array<double, 36> dep{};
    isotropic_matrix(dep, mw, a2 + lam, lam, a2 / 2.0);

    // D:A and D:B in the element's component order.
    const auto d_times = [&](const Tensor &t, std::array<double, 6> &out) {
        const double tr = t(1, 1) + t(2, 2) + t(3, 3);
        if (ndimc == 3) {
            out = {a2 * t(1, 1) + lam * tr, a2 * t(2, 2) + lam * tr, a2 * t(3, 3) + lam * tr,
                   a2 * t(1, 2),            a2 * t(2, 3),            a2 * t(1, 3)};
        } else {
            out = {a2 * t(1, 1) + lam * tr, a2 * t(2, 2) + lam * tr, a2 * t(1, 2), a2 * t(3, 3) + lam * tr, 0.0, 0.0};
        }
    };
    std::array<double, 6> da{}, db{};
    d_times(a, da);
    d_times(b, db);
    const double tra = a(1, 1) + a(2, 2) + a(3, 3), trb = b(1, 1) + b(2, 2) + b(3, 3);
    const double v = lam * tra * trb + a2 * contract(a, b) + h;
    const auto at = [&](int32_t i, int32_t j) -> double & {
        return dep[static_cast<std::size_t>(i - 1 + mw * (j - 1))];
    };
    for (int32_t i = 1; i <= mw; ++i)
        for (int32_t j = 1; j <= mw; ++j)
            at(i, j) -= db[static_cast<std::size_t>(i - 1)] * da[static_cast<std::size_t>(j - 1)] / v;

    int32_t m = mw;
    std::array<double, 36> out = dep;
    if (ndimc == 2 && inat == 3) {
        // Condense the zz row and column: D_ps = D_ep - D_ep(:, zz) D_ep(zz, :) / D_ep(zz, zz).
        m = 3;
        FArray<double> col(3), row(3), outer(9);
        for (int32_t i = 1; i <= 3; ++i) {
            col(i) = at(i, 4);
            row(i) = at(4, i);
        }
        provec(outer.view(), col.view(), row.view(), 3);
        const double dzz = at(4, 4);
        out.fill(0.0);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                out[static_cast<std::size_t>(i - 1 + 3 * (j - 1))] = at(i, j) - outer(i + 3 * (j - 1)) / dzz;
    }
    const int64_t base = int64_t{m} * m * (ipg - 1);
    for (int32_t kk = 1; kk <= m * m; ++kk) d(base + kk) = out[static_cast<std::size_t>(kk - 1)];
}

void cpmexo(Tensor &s1, Tensor &sig, Tensor &s3, const Tensor &, FView<double> vprop, FView<int32_t> kprop,
            double &q1, double &kappa, double, double hyd, int32_t ndimc, int32_t iopt, int32_t &ipla) {
    if (!own_model(kprop)) {
        q1 = 0.0;
        kappa = 0.0;
        s1 = sig;
        return;
    }
    const int32_t iloip = kprop(3), nct = kprop(5);
    double f0 = 0.0;
    if (iloip > 9) {
        const double h0 = alkrgi.value == 2 ? vprop(nct + 16) : vprop(nct + 3);
        const double c = ageing(vprop(2), hyd, h0);
        FArray<double> chi(20);
        FArray<int32_t> icode(2);
        ecrchi(vprop, chi.view(), kprop, icode.view(), hyd, iloip, dhyd.iyou);
        if (iopt == 5) return;
        Tensor a, b;
        double dlam = 0.0, h = 0.0;
        criter(sig, s3, a, b, chi.view(), f0, kappa, dlam, h, icode.view(), ndimc, 0);
        if (f0 > 0.0) {
            ipla = 1;
            Return r{chi.view(), icode.view(), ndimc, iloip, plane_stress(kprop, ndimc)};
            r.two_g = chi(2) / (1.0 + chi(3));
            r.strain_two_g = c * vprop(2) / (1.0 + vprop(3));
            ReturnState entry{sig, s3, kappa, 0.0, f0};
            const ReturnState kept = r.run(entry, f0);
            sig = kept.sig;
            s3 = kept.s3;
            kappa = kept.kappa;
        }
    }
    q1 = f0;
    s1 = sig;
}

void cveexo(Tensor &s1, Tensor &sig, Tensor &s3, const Tensor &deps, Tensor &s5, FView<double> vprop,
            FView<int32_t> kprop, double &, double &, double temp, double hyd, int32_t ndimc, int32_t iopt,
            int32_t &ipla) {
    if (!own_model(kprop)) return;
    const int32_t nct = kprop(5);
    const double e0 = vprop(2), nu = vprop(3);
    FArray<double> chi(20);
    FArray<int32_t> icode(2);
    ecrchi(vprop, chi.view(), kprop, icode.view(), hyd, kprop(3), dhyd.iyou);
    const double c = ageing(e0, hyd, vprop(nct + 3));
    const double e = c * e0;
    if (iopt == 5) {
        if (e != 0.0) rebuild_from_strain(sig, s3, deps, chi.view(), kprop, e, nu, 57, ndimc);
        for (int32_t k = 1; k <= 9; ++k) {
            s5(k) += s1(k);
            s1(k) = 0.0;
        }
        return;
    }
    const double ve1 = vprop(nct - 2), ve2 = vprop(nct - 1), ve3 = vprop(nct);
    // A point without stiffness (ageing factor 0) has no viscous flow: the
    // law's coefficients divide by c^5.
    if (ve2 == 0.0 || c == 0.0) return;
    const double c5 = std::pow(c, 5);
    const double beta = std::exp((1.0 / (temp + 273.0) - 1.0 / 293.0) * ve3) * ve1 / dynir.dt / c5;
    Tensor strain;
    const auto residual = [&](Tensor &r) {
        calcon(sig, strain, 1.0, nu, chi.view(), 57, 0, 2);
        for (int32_t k = 1; k <= 9; ++k) r(k) = strain(k) - s5(k) - (beta + 1.0) * s1(k);
    };
    Tensor r;
    residual(r);
    const double k0 = contract(r, r);
    if (k0 <= 1e-10) return;
    ipla = 1;
    const double n = c * ve2 / c5 + beta + 1.0;
    const double two_g = e / (1.0 + nu);
    double mu = ve2 * two_g / e0 / c5;
    for (int32_t i = 1; i <= plas.niter; ++i) {
        Tensor mk;
        residual(mk);
        double ki = 0.0;
        for (int32_t k = 1; k <= 9; ++k) {
            mk(k) /= n;
            s1(k) += mk(k);
            ki += mk(k) * mk(k);
        }
        corpla(sig, mk, chi.view(), mu, 0.0, 57);
        if (plane_stress(kprop, ndimc)) plane_stress_correction(sig, chi.view());
        if (ki < iterlo.tol * k0) return;
    }
    msgerr("CVEEXO", 200, 1, 9999);
}

void cvpexo(Tensor &s1, Tensor &sig, Tensor &s3, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &q1, double &kappa, double temp, double hyd, int32_t ndimc, int32_t iopt, int32_t &ipla) {
    if (!own_model(kprop)) {
        q1 = 0.0;
        kappa = 0.0;
        s1 = sig;
        return;
    }
    const int32_t iloip = kprop(3), nct = kprop(5);
    double big_lambda = q1;
    if (kprop(4) == 59 && iloip > 9) {
        const double e0 = vprop(2), nu = vprop(3);
        FArray<double> chi(20);
        FArray<int32_t> icode(2);
        ecrchi(vprop, chi.view(), kprop, icode.view(), hyd, iloip, dhyd.iyou);
        const double e = ageing(e0, hyd, vprop(nct + 3)) * e0;
        if (iopt == 5) {
            if (e == 0.0) return;
            rebuild_from_strain(sig, s3, deps, chi.view(), kprop, e, nu, iloip, ndimc);
            q1 = 0.0;
            return;
        }
        Tensor a, b;
        double f0 = 0.0, dlamp = 0.0, h = 0.0;
        criter(sig, s3, a, b, chi.view(), f0, kappa, dlamp, h, icode.view(), ndimc, 0);
        // A point without stiffness gets no viscous correction: the
        // multiplier's increment divides by 2G.
        if (f0 > 0.0 && e != 0.0) {
            ipla = 1;
            const double vp1 = vprop(nct - 1), vp2 = vprop(nct);
            const double eta = std::exp((1.0 / (temp + 273.0) - 0.0034129692832764505) * vp2) * vp1 / dynir.dt;
            // Without viscosity the law makes no correction.
            if (eta != 0.0) {
                Return r{chi.view(), icode.view(), ndimc, iloip, plane_stress(kprop, ndimc), eta};
                r.two_g = e / (1.0 + nu);
                ReturnState entry{sig, s3, kappa, big_lambda, f0 - eta * big_lambda};
                const ReturnState kept = r.run(entry, f0);
                sig = kept.sig;
                kappa = kept.kappa;
                big_lambda = kept.big_lambda;
            }
        }
    }
    q1 = big_lambda;
    s1 = sig;
}

} // namespace voran
