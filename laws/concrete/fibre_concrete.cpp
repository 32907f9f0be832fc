// Material model 119, young fibre-reinforced concrete: the stored words of
// the group, the ageing elastic matrix, the return mapping of one point and
// the constitutive pass of one element of the early-age mechanics.  The
// local solvers are in fibre_concrete_solvers.cpp.
#include "laws/concrete/fibre_concrete.hpp"
#include "laws/concrete/hydrating_concrete.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// Models a material made of two parallel phases, an ageing matrix and fibres, whose stresses add
// up to the total and which exchange stress through two coupling moduli. convproeahc lays out the
// property words once, and the rest of the code reads that layout. The element pass cteahc unpacks
// each point and hands it to cpeahc, which ages the words, forms the trial stresses, lets chcond
// and fibre_dispatch find the plastic multipliers, and has calhpc correct the stresses.
// FibreSolverArgs carries constants, trial state, flags and code between those steps, while
// matdceahc supplies the elastic matrix with the same stiffness factor.
constexpr double kC = 0.816496580927726; // sqrt(2/3)
// An absolute tolerance on the surface values: a surface exceeded by no more than this counts as
// satisfied.
constexpr double kViolated = 1e-6;
// Multipliers down to this value count as zero, so rounding does not reject a solution.
constexpr double kNegative = -1e-10;
// Must not exceed 64, the length of the members array that fibre_dispatch fills with one entry per
// pass.
constexpr int32_t kMaxDispatches = 50;

bool finite(const Tensor &t) {
    for (double x : t.v)
        if (!std::isfinite(x)) return false;
    return true;
}

// One phase's w x w matrix of modulus e, added times f into out.
void add_phase(double *out, int32_t w, bool plane_stress, double e, double nu, double f) {
    const double g = e / (2.0 * (1.0 + nu));
    double diag = 0.0, off = 0.0;
    if (plane_stress) {
        // Plane stress condenses the out-of-plane strain: e = 30, nu = 0.2 gives diag = 31.25 and
        // off = 6.25, against 33.33 and 8.33 in the other branch.
        diag = e / (1.0 - nu * nu);
        off = nu * e / (1.0 - nu * nu);
    } else {
        const double lam = nu * e / ((1.0 + nu) * (1.0 - 2.0 * nu));
        diag = 2.0 * g + lam;
        off = lam;
    }
    const auto at = [&](int32_t i, int32_t j) -> double & { return out[(i - 1) + w * (j - 1)]; };
    std::array<int32_t, 3> normals{1, 2, 3};
    int32_t nn = 3;
    if (w == 3) nn = 2;
    // With four components the third is the shear and the fourth the out-of-plane normal, so the
    // normals are not contiguous; the shear term goes to (3, 3) below for both w = 3 and w = 4.
    if (w == 4) normals = {1, 2, 4};
    for (int32_t i = 0; i < nn; ++i)
        for (int32_t j = 0; j < nn; ++j)
            at(normals[static_cast<std::size_t>(i)], normals[static_cast<std::size_t>(j)]) += f * (i == j ? diag : off);
    if (w == 6)
        for (int32_t k = 4; k <= 6; ++k) at(k, k) += f * g;
    else
        at(3, 3) += f * g;
}

// The factors of dhyd word 1: 0 the ageing laws, 1 or 2 the point's value;
// any other value has no factor and stops naming IYOU.
void ageing_factors(const char *routine, double em, double hyd, double alp0, double &ce, double &cs) {
    if (dhyd.iyou == 0) {
        ce = fyoung(em, hyd, alp0);
        cs = fretra(hyd, alp0);
    } else if (dhyd.iyou == 1 || dhyd.iyou == 2) {
        // Here hyd is itself the factor, applied to stiffness and strengths alike, and no ageing
        // law is evaluated.
        ce = cs = hyd;
    } else {
        ervali(routine, "IYOU", dhyd.iyou);
    }
}

} // namespace

// Only the stiffness factor is handed out, from the same selection that the elastic matrix and the
// return mapping use, so the three agree.
double fibre_stiffness_factor(const char *routine, double em, double hyd, double alp0) {
    double ce = 0.0, cs = 0.0;
    ageing_factors(routine, em, hyd, alp0, ce, cs);
    return ce;
}

namespace {

[[noreturn]] void local_iterations_failed(const PointName &where, int32_t code) {
    wlig("l+e", " ");
    wlig("l+e", fformat("(' CPEAHC : ELEMENT',I8,'  POINT',I4,'  CODE',I4)", where.element, where.point, code).front());
    msgerr("CPEAHC", 204, 1, code);
}

// A NaN fails the comparisons in chcond, which would then find no violated surface and no negative
// multiplier and report convergence with code 0. This check has to run before such a code is
// believed.
bool args_finite(const FibreSolverArgs &a) {
    if (!finite(a.depm) || !finite(a.depf) || !finite(a.d)) return false;
    for (int32_t i = 0; i < 5; ++i)
        if (!std::isfinite(a.dl[static_cast<std::size_t>(i)]) || !std::isfinite(a.values[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Tensor helpers.

double getmag(const Tensor &t) {
    // The Frobenius norm, provided the tensor is symmetric. For a uniaxial stress of 3 the
    // deviator is (2, -1, -1) and the result sqrt(6) = 2.449, that is kC times 3.
    return std::sqrt(t(1, 1) * t(1, 1) + t(2, 2) * t(2, 2) + t(3, 3) * t(3, 3) + 2.0 * t(1, 2) * t(2, 1) +
                     2.0 * t(1, 3) * t(3, 1) + 2.0 * t(2, 3) * t(3, 2));
}

void sclmat(double a, const Tensor &t, Tensor &u) {
    for (int32_t k = 1; k <= 9; ++k) u(k) = a * t(k);
}

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

void finddv(const Tensor &t, Tensor &u) {
    // The mean is taken before u is written, so t and u may be the same tensor.
    const double m = trace(t) / 3.0;
    u = t;
    for (int32_t i = 1; i <= 3; ++i) u(i, i) -= m;
}

// Gauss-Jordan elimination without row exchanges, for n up to 5, the size of the work array. A
// pivot of exactly zero ends it with b untouched, so the caller's earlier contents of b remain.
void invert(const double *a, int32_t n, double *b) {
    // n x 2n work array [A | I], row by row.
    std::array<double, 2 * 5 * 5> w{};
    const int32_t m = 2 * n;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            w[static_cast<std::size_t>(i * m + j)] = a[i * n + j];
            w[static_cast<std::size_t>(i * m + n + j)] = i == j ? 1.0 : 0.0;
        }
    for (int32_t p = 0; p < n; ++p) {
        const double piv = w[static_cast<std::size_t>(p * m + p)];
        if (piv == 0.0) return;
        for (int32_t j = 0; j < m; ++j) w[static_cast<std::size_t>(p * m + j)] /= piv;
        for (int32_t i = 0; i < n; ++i) {
            if (i == p) continue;
            const double f = w[static_cast<std::size_t>(i * m + p)];
            for (int32_t j = 0; j < m; ++j)
                w[static_cast<std::size_t>(i * m + j)] -= f * w[static_cast<std::size_t>(p * m + j)];
        }
    }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) b[i * n + j] = w[static_cast<std::size_t>(i * m + n + j)];
}

// Matrix by rows, as in invert. y is written while x is still being read, so the two must not
// overlap.
void mulvec(const double *a, const double *x, int32_t n, double *y) {
    for (int32_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int32_t j = 0; j < n; ++j) s += a[i * n + j] * x[j];
        y[i] = s;
    }
}

// ---------------------------------------------------------------------------
// Stored words.

void convproeahc(FView<double> vprop) {
    // Opens words 6 and 7 for the coupling moduli by moving words 6 to 17 up by two. It runs
    // downwards so that no word is overwritten before it is copied. A second call on the same
    // group would shift the words again.
    for (int32_t k = 17; k >= 6; --k) vprop(k + 2) = vprop(k);
    double sum = 0.0;
    for (int32_t k = 1; k <= 17; ++k) sum += vprop(k);
    // A group of zeros stays zero, which avoids 0/0 in a1 and lets cteahc recognise it.
    if (sum < 1e-20) return;
    // Words 2 to 5 are still in input order here, whereas the strengths are already read at their
    // shifted places. All are copied to locals because words 2, 3 and 5 are reassigned below.
    const double nu = vprop(2), em = vprop(3), ef = vprop(4), h = vprop(5);
    const double fmt = vprop(8), fmc = vprop(10);
    const double a1 = kC * (fmc - fmt) / (fmc + fmt);
    const double w = (1.0 - 2.0 * nu) * (1.0 + nu) * (kC + a1) * (kC + a1) /
                     (3.0 * a1 * a1 * (1.0 + nu) + (1.0 - 2.0 * nu));
    const double x = (w - 1.0) * em * ef / (em + ef) + w * h;
    // x acts as a Young's modulus: the two divisions turn it into the bulk and shear coupling
    // moduli that fibre_constants reads as mv and md.
    vprop(6) = x / (3.0 * (1.0 - 2.0 * nu));
    vprop(7) = x / (2.0 * (1.0 + nu));
    vprop(5) = em;
    vprop(3) = nu;
    vprop(2) = em + ef;
}

// ---------------------------------------------------------------------------
// Elastic matrix.

void matdceahc(int32_t k, double hyd, FView<double> vprop, FView<double> d, FView<int32_t> kprop) {
    const int32_t ndim = codl.ndim;
    if (ndim != 2 && ndim != 3) return;
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    // The reader refuses a 2D problem kind outside 1 to 3: none has a matrix.
    if (ndim == 2 && (inat < 1 || inat > 3)) return;
    const int32_t w = ndim == 3 ? 6 : (inat == 2 ? 4 : 3);
    const bool plane_stress = inat == 3;
    const double nu = vprop(3), em = vprop(5), ef = vprop(4);
    double f = 1.0, cs = 0.0;
    ageing_factors("MATDCEAHC", em, hyd, vprop(kprop(5) + 3), f, cs);
    std::array<double, 36> local{};
    // The phases act in parallel, so their matrices add up; only the matrix phase is aged, the
    // fibres keep the factor 1.
    add_phase(local.data(), w, plane_stress, em, nu, f);
    add_phase(local.data(), w, plane_stress, ef, nu, 1.0);
    // Each point owns w * w consecutive words: for w = 4, point 3 starts after 32 words and fills
    // 33 to 48.
    const int64_t base = int64_t{w} * w * (k - 1);
    for (int32_t i = 1; i <= w * w; ++i) d(base + i) = local[static_cast<std::size_t>(i - 1)];
}

// ---------------------------------------------------------------------------
// Return mapping.

FibreConstants fibre_constants(FView<double> aged, FView<double> stored) {
    FibreConstants k;
    k.nu = aged(3);
    k.ef = aged(4);
    k.em = aged(5);
    k.mv = aged(6);
    k.md = aged(7);
    k.fmt = aged(8);
    k.fmtcr = aged(9);
    k.fmc = aged(10);
    k.fmb = aged(11);
    k.fft = aged(12);
    k.ffc = aged(13);
    k.km = k.em / (3.0 * (1.0 - 2.0 * k.nu));
    k.gm = k.em / (2.0 * (1.0 + k.nu));
    k.kf = k.ef / (3.0 * (1.0 - 2.0 * k.nu));
    k.gf = k.ef / (2.0 * (1.0 + k.nu));
    // A common strength factor cancels in the slopes and the ratio: taken
    // from the stored words, they stay defined at a zero factor.
    const double fmt = stored(8), fmtcr = stored(9), fmc = stored(10), fmb = stored(11), fft = stored(12),
                 ffc = stored(13);
    // The slopes make each cone pass through its two measured strengths. With fmt = 3 and fmc =
    // 30, a1 = 0.668, and uniaxial tension gives (a1 + kC) 3 = 4.454, equal to the limit (kC - a1)
    // 30.
    k.a1 = kC * (fmc - fmt) / (fmc + fmt);
    k.a2 = kC * (fmb - fmc) / (2.0 * fmb - fmc);
    k.a3 = kC * (ffc - fft) / (ffc + fft);
    k.r = fmtcr / fmt;
    return k;
}

void trival1(const Tensor &sigm, const Tensor &sigf, FibreTrial &t) {
    t.i1m = trace(sigm);
    finddv(sigm, t.sm);
    const double qm = getmag(t.sm);
    // A nearly hydrostatic stress has no usable direction; the zero tensor then removes the
    // deviatoric flow instead of dividing by a tiny norm.
    if (qm > 1e-10)
        sclmat(1.0 / qm, t.sm, t.nm);
    else
        t.nm = Tensor{};
    t.i1f = trace(sigf);
    finddv(sigf, t.sf);
    const double qf = getmag(t.sf);
    if (qf > 1e-10)
        sclmat(1.0 / qf, t.sf, t.nf);
    else
        t.nf = Tensor{};
}

// Gives the invariants reached with multipliers dl. The plastic strains follow the surface
// gradients: the cones contribute their slope on the diagonal plus the unit direction, the two
// cut-offs the diagonal only. The stress law must stay identical to that of calhpc, or the
// surfaces would be checked on a stress other than the final one.
void setinv(FibreSolverArgs &a, const std::array<double, 5> &dl, const Tensor &nm, const Tensor &nf, double &i1m,
            double &qm, double &i1f, double &qf) {
    const FibreConstants &k = a.k;
    const double vm = dl[0] + k.a1 * dl[1] + k.a2 * dl[2], gm = dl[1] + dl[2];
    const double vf = dl[3] + k.a3 * dl[4], gf = dl[4];
    for (int32_t i = 1; i <= 9; ++i) {
        a.depm(i) = gm * nm(i);
        a.depf(i) = gf * nf(i);
    }
    for (int32_t i = 1; i <= 3; ++i) {
        a.depm(i, i) += vm;
        a.depf(i, i) += vf;
    }
    const double trd = trace(a.d), trm = trace(a.depm), trf = trace(a.depf);
    i1m = a.trial.i1m + 3.0 * k.km * trd - 3.0 * (k.km + k.mv) * trm + 3.0 * k.mv * trf;
    i1f = a.trial.i1f + 3.0 * k.kf * trd - 3.0 * (k.kf + k.mv) * trf + 3.0 * k.mv * trm;
    Tensor devd, sm, sf;
    finddv(a.d, devd);
    for (int32_t i = 1; i <= 9; ++i) {
        sm(i) = a.trial.sm(i) - 2.0 * (k.gm + k.md) * gm * nm(i) + 2.0 * k.md * gf * nf(i) + 2.0 * k.gm * devd(i);
        sf(i) = a.trial.sf(i) - 2.0 * (k.gf + k.md) * gf * nf(i) + 2.0 * k.md * gm * nm(i) + 2.0 * k.gf * devd(i);
    }
    qm = getmag(sm);
    qf = getmag(sf);
}

std::array<double, 5> fibre_surfaces(const FibreConstants &k, double i1m, double qm, double i1f, double qf,
                                     int32_t crack) {
    // Once cracked, the matrix cut-off uses fmtcr and both matrix cones shrink by r = fmtcr/fmt;
    // the fibre surfaces do not change.
    const double ft = crack == 1 ? k.fmtcr : k.fmt, r = crack == 1 ? k.r : 1.0;
    return {i1m - ft, k.a1 * i1m + qm - r * (kC - k.a1) * k.fmc, k.a2 * i1m + qm - r * (kC - k.a2) * k.fmc,
            i1f - k.fft, k.a3 * i1f + qf - (kC - k.a3) * k.ffc};
}

void chcond(FibreSolverArgs &a, const std::array<double, 5> &dl, const Tensor &nm, const Tensor &nf, int32_t crack) {
    double i1m = 0.0, qm = 0.0, i1f = 0.0, qf = 0.0;
    setinv(a, dl, nm, nf, i1m, qm, i1f, qf);
    a.dl = dl;
    a.values = fibre_surfaces(a.k, i1m, qm, i1f, qf, crack);
    bool violated = false;
    for (std::size_t s = 0; s < 5; ++s)
        if (a.values[s] > kViolated) {
            // Flags are set here but not cleared, so surfaces violated in earlier passes stay in
            // the active set.
            a.flags[s] = 1;
            violated = true;
        }
    // The weights give each set of active surfaces its own number: the second and fifth together
    // give 3 + 20 = 23. Taking the maximum keeps the code from falling back to a smaller set.
    const int32_t code = 2 * a.flags[0] + 3 * a.flags[1] + 4 * a.flags[2] + 10 * a.flags[3] + 20 * a.flags[4];
    a.code = std::max(a.code, code);
    if (a.flags[0] == 1 && a.flags[2] == 1) a.code = 100;
    bool signs = true;
    for (double x : dl)
        if (x < kNegative) signs = false;
    // Accepted only when no surface is violated and no multiplier is negative; this overrides the
    // code built above.
    if (!violated && signs) a.code = 0;
}

void calhpc(Tensor &sigm, Tensor &sigf, const Tensor &depm, const Tensor &depf, const Tensor &d,
            const FibreConstants &k) {
    Tensor dd, dm, df;
    finddv(d, dd);
    finddv(depm, dm);
    finddv(depf, df);
    const double trd = trace(d), trm = trace(depm), trf = trace(depf);
    for (int32_t i = 1; i <= 9; ++i) {
        // The md terms, like the mv terms below, enter the two phases with opposite signs and
        // cancel in the total stress: coupling only moves stress between matrix and fibres.
        sigm(i) += 2.0 * k.gm * dd(i) - 2.0 * (k.gm + k.md) * dm(i) + 2.0 * k.md * df(i);
        sigf(i) += 2.0 * k.gf * dd(i) - 2.0 * (k.gf + k.md) * df(i) + 2.0 * k.md * dm(i);
    }
    const double vm = k.km * trd - (k.km + k.mv) * trm + k.mv * trf;
    const double vf = k.kf * trd - (k.kf + k.mv) * trf + k.mv * trm;
    for (int32_t i = 1; i <= 3; ++i) {
        sigm(i, i) += vm;
        sigf(i, i) += vf;
    }
}

void fibre_dispatch(FibreSolverArgs &a, int32_t inat, const PointName &where, std::array<int32_t, 64> *members) {
    if (!args_finite(a)) local_iterations_failed(where, a.code);
    int32_t dispatches = 0;
    while (a.code != 0) {
        if (++dispatches > kMaxDispatches) local_iterations_failed(where, a.code);
        const int32_t before = a.code;
        const std::array<int32_t, 5> flags = a.flags;
        // A combination without a solver of its own goes to the general member 99.
        const int32_t member = has_slvc(before) ? before : 99;
        if (members != nullptr) (*members)[static_cast<std::size_t>(dispatches - 1)] = member;
        // The plane-stress family solves for the out-of-plane strain too.
        if (inat == 3)
            slps(member, a);
        else
            slvc(member, a);
        if (!args_finite(a)) local_iterations_failed(where, before);
        // The same member would be called again on the same input.
        if (a.code != 0 && a.code == before && a.flags == flags) local_iterations_failed(where, before);
    }
}

void cpeahc(Tensor &sig, Tensor &sigm, Tensor &epsm, Tensor &epsf, const Tensor &pending, const Tensor &deps,
            FView<double> vprop, FView<int32_t> kprop, int32_t &cracked, int32_t &ipending, double kept, double hyd,
            double ezz, int32_t ndim, const PointName &where) {
    (void)kept;
    // 1. Ageing of the property words, restored at the end.
    std::array<double, 20> saved{};
    for (int32_t k = 1; k <= 20; ++k) saved[static_cast<std::size_t>(k - 1)] = vprop(k);
    const FView<double> stored(saved.data(), 20);
    const double em = vprop(5);
    double ce = 0.0, cs = 0.0;
    ageing_factors("CPEAHC", em, hyd, vprop(kprop(5) + 3), ce, cs);
    // Matrix modulus and coupling moduli follow the stiffness factor, the strengths of both phases
    // the strength factor; the fibre modulus in word 4 does not age. Word 2 is kept equal to the
    // sum of the moduli.
    vprop(5) = ce * em;
    vprop(2) = ce * em + vprop(4);
    vprop(6) *= ce;
    vprop(7) *= ce;
    for (int32_t k = 8; k <= 13; ++k) vprop(k) *= cs;

    FibreSolverArgs a;
    a.k = fibre_constants(vprop, stored);
    a.cracked = cracked;
    const int32_t inat = ndim == 2 ? kprop(2) : 0;

    // 3. Elastic trial increment of the matrix.
    double e = vprop(5), nu = vprop(3);
    if (inat == 3) {
        // Equivalent constants with which plane strain formulas yield plane stress: e = 30, nu =
        // 0.2 become 29.17 and 0.1667, giving the in-plane stiffness 31.25 again.
        e = (1.0 + 2.0 * nu) * e / ((1.0 + nu) * (1.0 + nu));
        nu = nu / (1.0 + nu);
    }
    Tensor dsig, strain = deps;
    calcon(dsig, strain, e, nu, vprop, 119, inat, 1);
    // 4. The pending stress once, the out-of-plane strain of option EFN.
    if (ipending == 1) {
        for (int32_t i = 1; i <= 9; ++i) dsig(i) += pending(i);
        // Cleared so that the pending stress is not added again; cteahc stores the flag back.
        ipending = 0;
    }
    if (nefn.active == 1) {
        const double f = e / ((1.0 + nu) * (1.0 - 2.0 * nu));
        dsig(1, 1) += f * nu * ezz;
        dsig(2, 2) += f * nu * ezz;
        dsig(3, 3) += f * (1.0 - nu) * ezz;
    }
    // 5. Split into the phases' trial stresses.
    Tensor sigf;
    for (int32_t i = 1; i <= 9; ++i) {
        sigm(i) += dsig(i);
        // The fibres receive the remainder, so sig must come in as the total trial stress,
        // increment included. In an elastic step the sum formed at the end returns it unchanged,
        // apart from the plane stress zero.
        sigf(i) = sig(i) - sigm(i);
    }
    trival1(sigm, sigf, a.trial);

    // 7. First check, 8. the local solvers.
    chcond(a, a.dl, a.trial.nm, a.trial.nf, cracked);
    fibre_dispatch(a, inat, where);

    // 9. Increments, cracked flag, final stresses.
    for (int32_t i = 1; i <= 9; ++i) {
        epsm(i) += a.depm(i);
        epsf(i) += a.depf(i);
    }
    // Set after the return: the current step used the earlier flag, and the reduced strengths
    // apply from the next call on. Nothing here resets it.
    if (getmag(epsm) > 1e-13) cracked = 1;
    calhpc(sigm, sigf, a.depm, a.depf, a.d, a.k);
    for (int32_t i = 1; i <= 9; ++i) sig(i) = sigm(i) + sigf(i);
    if (inat == 3) sig(3, 3) = 0.0;
    // The words are shared by the points of the element; left aged, a factor of 0.5 would become
    // 0.25 at the second point.
    for (int32_t k = 1; k <= 20; ++k) vprop(k) = saved[static_cast<std::size_t>(k - 1)];
}

void cteahc(FView<double> x, FView<double> vsig, FView<double> vstate, FView<double> du, FView<double> vn,
            FView<double> vdn, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode, int32_t nnel,
            int32_t npg, int32_t element) {
    (void)mode;
    // A group of zeros has no stiffness and no strengths to return onto.
    bool zero = true;
    for (int32_t k = 1; k <= 19; ++k)
        if (vprop(k) != 0.0) zero = false;
    if (zero) refuse_real_value("CTEAHC", "CM", vprop(5));
    const int32_t nc = 2 * ndim, npimax = pint.npg_max, ng = plas.npg;
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    // vstate holds four tensor blocks of nc * npimax words (matrix stress, both plastic strains,
    // pending stress), then scalar blocks of ng words. With nc = 4, npimax = 9 and ng = 4, b is
    // 144 and point 2 has its cracked flag at 146, its pending flag at 150 and hyd at 158.
    const int32_t b = 4 * nc * npimax;
    int32_t off_n = 0, off_d = 0;
    for (int32_t i = 1; i <= npg; ++i) {
        Tensor sig, sigm, epsm, epsf, pending, deps;
        const int32_t p = nc * (i - 1);
        rvcone(p, vsig, sig, ndim, 1);
        rvcone(p, vstate, sigm, ndim, 1);
        rvcone(nc * npimax + p, vstate, epsm, ndim, 1);
        rvcone(2 * nc * npimax + p, vstate, epsf, ndim, 1);
        rvcone(3 * nc * npimax + p, vstate, pending, ndim, 1);
        int32_t cracked = static_cast<int32_t>(vstate(b + i));
        int32_t ipending = static_cast<int32_t>(vstate(b + ng + i));
        const double kept = vstate(b + 2 * ng + i), hyd = vstate(b + 3 * ng + i),
                     ezz = vstate(fibre_ezz_slot(nc, npimax, ng, i));
        caldef(x, du, inat, vn, vdn, deps, ndim, off_n, off_d, nnel);
        // The shape function tables are stored point after point, so both offsets must advance for
        // each point, after caldef has used them.
        off_n += nnel;
        off_d += nnel * ndim;
        cpeahc(sig, sigm, epsm, epsf, pending, deps, vprop, kprop, cracked, ipending, kept, hyd, ezz, ndim,
               PointName{element, i});
        rvcone(p, vsig, sig, ndim, 2);
        rvcone(p, vstate, sigm, ndim, 2);
        rvcone(nc * npimax + p, vstate, epsm, ndim, 2);
        rvcone(2 * nc * npimax + p, vstate, epsf, ndim, 2);
        rvcone(3 * nc * npimax + p, vstate, pending, ndim, 2);
        vstate(b + i) = cracked == 1 ? 1.0 : 0.0;
        vstate(b + ng + i) = ipending == 1 ? 1.0 : 0.0;
    }
}

} // namespace voran
