// The damage route of the constitutive toolbox (material model 10000 with
// an ENDO block): the start thresholds of a point at the initialisation pass
// of an increment (ine000, with the element area csurf), the stress update of
// a point with an isotropic (endom1) or orthotropic (endom2) damage law, and
// the dispatch from the damage-law number to the laws (dam000, damorto).
//
// Stresses and strains are 3 x 3 tensors by columns, tension positive; the
// strain increment and the total strain carry tensor shears, like the
// elastic strain handed to the laws.  Material matrices are 6 x 6 by columns
// in the order xx, yy, zz, xy, yz, xz (prod6 counts the tensor's shears
// twice).  Moduli and strengths in the data's stress unit, fracture energies
// in stress times length, the element measure in length^NDIM.
//
// Damage block of a point (var000 selector 6): word 1 the damage, then the
// law's thresholds and element measure, words 6 to 11 the effective stress
// xx, yy, zz, xy, xz, yz (the masonry laws keep their own layout).
#include "laws/damage/damage_laws.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Single-precision constants of the bounds, as double values.
constexpr double kBound99996 = 0.9999600052833557;
constexpr double kBound999 = 0.9990000128746033;
constexpr double kOneTwo = 1.2000000476837158;
constexpr double kThird = 0.3333333432674408;
// Passes of the local loop before it is declared stuck.
constexpr int32_t kDamagePasses = 100;

using Work = std::array<double, 99>;

FView<double> view(Work &w) { return FView<double>(w.data(), 99); }

double clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Problem kind of the laws: INAT in 2D, 4 in 3D, 0 otherwise.
int32_t problem_kind(FView<int32_t> kprop, int32_t ndim) { return ndim == 2 ? kprop(2) : ndim == 3 ? 4 : 0; }

void read_block(FView<int32_t> kprop, FView<double> state, int32_t ipg, Work &w) {
    int32_t ioff = 0;
    var000(kprop, FView<double>(), state, ipg, view(w), 6, 0, ioff, 0);
}

void write_block(FView<int32_t> kprop, FView<double> state, int32_t ipg, Work &w) {
    int32_t ioff = 0;
    var000(kprop, FView<double>(), state, ipg, view(w), 6, 0, ioff, 1);
}

// The in-plane stress E3 (xx, yy, xy; 3 x 3 by columns) times (e11, e22,
// 2 e12); the out-of-plane terms 0.
void plane_product(Tensor &s, const double *e3, const Tensor &e) {
    const double v[3] = {e(1, 1), e(2, 2), 2.0 * e(1, 2)};
    double out[3];
    for (int32_t i = 0; i < 3; ++i) out[i] = e3[i] * v[0] + e3[i + 3] * v[1] + e3[i + 6] * v[2];
    s = Tensor{};
    s(1, 1) = out[0];
    s(2, 2) = out[1];
    s(1, 2) = s(2, 1) = out[2];
}

// The isotropic dispatch.  A law that returns without a criterion (laws 6
// and 9 at full damage) reports 0: no value of another call survives.
void dam000(Tensor &sigt, const Tensor &sig0, FView<double> d, FView<double> e0, FView<double> s, const Tensor &eps,
            const Tensor &deps, const Tensor &epse, double &crit, FView<double> p, FView<double> vari, double x,
            double y, double z, int32_t kind, int32_t update, int32_t ndim) {
    crit = 0.0;
    switch (static_cast<int32_t>(p(1))) {
    case 1: dammaz(sigt, sig0, d, s, eps, epse, crit, p, vari, x, y, z, kind, update, 1, 1, ndim); break;
    case 2: dammaz(sigt, sig0, d, s, eps, epse, crit, p, vari, x, y, z, kind, update, 1, 2, ndim); break;
    case 3: dam003(sigt, d, eps, crit, p, vari, x, y, z, kind, update); break;
    case 4: dammaz(sigt, sig0, d, s, eps, epse, crit, p, vari, x, y, z, kind, update, -1, 1, ndim); break;
    case 5: dammaz(sigt, sig0, d, s, eps, epse, crit, p, vari, x, y, z, kind, update, -1, 2, ndim); break;
    case 6: dammzm(sigt, sig0, d, e0, s, eps, epse, crit, p, vari, x, y, z, kind, update, 1, ndim); break;
    case 7: damoli(sigt, sig0, d, e0, s, eps, deps, epse, crit, p, vari, x, y, z, kind, update, ndim); break;
    case 9: dammzm(sigt, sig0, d, e0, s, eps, epse, crit, p, vari, x, y, z, kind, update, 2, ndim); break;
    case 10: damfaria(sigt, sig0, d, e0, s, eps, deps, epse, crit, p, vari, x, y, z, kind, update, ndim); break;
    default: break;
    }
}

// The orthotropic dispatch.
void damorto(Tensor &sigt, const Tensor &sig0, FView<double> d, FView<double> e0, FView<double> s, const Tensor &eps,
             const Tensor &deps, const Tensor &epse, double &crit, FView<double> p, FView<double> vari, double x,
             double y, double z, FView<int32_t> kprop, int32_t kind, int32_t update, int32_t ndim) {
    crit = 0.0;
    const int32_t iendo = static_cast<int32_t>(p(1));
    switch (iendo) {
    case 21: damoli(sigt, sig0, d, e0, s, eps, deps, epse, crit, p, vari, x, y, z, kind, update, ndim); break;
    case 22:
    case 24:
    case 25:
    case 26: {
        if (epse(1, 1) == 0.0 && epse(2, 2) == 0.0 && epse(3, 3) == 0.0 && epse(1, 2) == 0.0) return;
        const int32_t nelas = kprop(3);
        const int32_t ig = nelas == 15 ? 1 : nelas == 17 ? 2 : 0;
        if (ig == 0) stop_with_text("IG Non defini");
        const int32_t variant = iendo == 22 ? 1 : iendo == 26 ? 2 : iendo == 25 ? 3 : 4;
        int32_t error = 0, warning = 0;
        std::array<double, 100> work{};
        zucchinidam(sigt, p, epse, error, warning, FView<double>(work.data(), 100), vari, kind, update, crit, x, y, z,
                    ndim, variant, ig);
        break;
    }
    case 23: stop_with_text("A completer");
    default: break;
    }
}

// The damage parameter vector of a point: the law and its values (words 1 to
// 20), with the moduli the energy-norm laws take from the linear elastic law.
void isotropic_parameters(FView<int32_t> kprop, FView<double> vprop, FView<double> p) {
    std::array<double, 15> w1{}, w2{};
    par000(kprop, vprop, p, FView<double>(w1.data(), 15), FView<double>(w2.data(), 15), 6, 0);
    const int32_t iendo = kprop(15);
    if (iendo == 7) {
        p(5) = vprop(2);
        p(6) = vprop(3);
    } else if (iendo == 10) {
        p(9) = vprop(2);
        p(10) = vprop(3);
    }
}

// The orthotropic laws also take the elastic values (words 21 to 40); law
// 21 sees the means of blocks and mortar in the layout of law 7.
void orthotropic_parameters(FView<int32_t> kprop, FView<double> vprop, FView<double> p) {
    std::array<double, 15> w1{}, w2{};
    par000(kprop, vprop, p, FView<double>(w1.data(), 15), FView<double>(w2.data(), 15), 6, 0);
    par000(kprop, vprop, p, FView<double>(w1.data(), 15), FView<double>(w2.data(), 15), 7, 0);
    if (kprop(15) == 21) {
        p(2) = (p(2) + p(4)) / 2.0;
        p(3) = (p(3) + p(5)) / 2.0;
        p(4) = (p(6) + p(7)) / 2.0;
        p(5) = (vprop(2) + vprop(4)) / 2.0;
    }
}

// The undamaged stiffness (6 x 6) and compliance of the group at the point.
// The stiffness asks el0102 for form 4 with the damage law taken away, so
// that every problem kind gets the spatial matrix the effective stress needs
// (the masonry laws build form 4 on request 4 themselves).
void undamaged_matrices(FView<double> vprop, FView<int32_t> kprop, FView<double> state, int32_t ipg, double x,
                        double y, double z, int32_t ndim, FView<double> e0, FView<double> s) {
    const int32_t nelas = kprop(3);
    if (ndim == 3 || nelas == 15 || nelas == 17) {
        el0102(vprop, e0, kprop, state, ipg, x, y, z, 4, ndim);
    } else {
        FArray<int32_t> undamaged(elem.ncg);
        for (int32_t k = 1; k <= elem.ncg; ++k) undamaged(k) = kprop(k);
        undamaged(15) = 0;
        el0102(vprop, e0, undamaged.view(), state, ipg, x, y, z, 2, ndim);
    }
    el0102(vprop, s, kprop, state, ipg, x, y, z, 3, ndim);
}

double at6(FView<double> m, int32_t i, int32_t j) { return m(i + 6 * (j - 1)); }

// The elastic strain of the effective stress (tensor shears): S maps the
// stress, with its tensor shears, to the strain with engineering shears,
// halved here; a turned anisotropic compliance couples normal and shear
// terms.  In plane stress the stress across the plate is 0, its strain that
// of the in-plane stresses.
void elastic_strain(Tensor &epse, FView<double> s, const Tensor &sig0, bool plane_stress) {
    const double sv[6] = {sig0(1, 1), sig0(2, 2), sig0(3, 3), sig0(1, 2), sig0(2, 3), sig0(1, 3)};
    double e[6];
    for (int32_t i = 1; i <= 6; ++i) {
        double sum = 0.0;
        for (int32_t j = 1; j <= 6; ++j)
            if (!(plane_stress && j == 3)) sum += at6(s, i, j) * sv[j - 1];
        e[i - 1] = sum;
    }
    epse = Tensor{};
    epse(1, 1) = e[0];
    epse(2, 2) = e[1];
    epse(3, 3) = e[2];
    epse(1, 2) = epse(2, 1) = 0.5 * e[3];
    epse(2, 3) = epse(3, 2) = 0.5 * e[4];
    epse(1, 3) = epse(3, 1) = 0.5 * e[5];
}

// The effective stress: the stored one (words 6 to 11) plus the increment.
void add_effective(Work &w, Tensor &sig0, const Tensor &dsig0) {
    sig0 = Tensor{};
    sig0(1, 1) = w[5] + dsig0(1, 1);
    sig0(2, 2) = w[6] + dsig0(2, 2);
    sig0(3, 3) = w[7] + dsig0(3, 3);
    sig0(1, 2) = sig0(2, 1) = w[8] + dsig0(1, 2);
    sig0(1, 3) = sig0(3, 1) = w[9] + dsig0(1, 3);
    sig0(2, 3) = sig0(3, 2) = w[10] + dsig0(2, 3);
    w[5] = sig0(1, 1);
    w[6] = sig0(2, 2);
    w[7] = sig0(3, 3);
    w[8] = sig0(1, 2);
    w[9] = sig0(1, 3);
    w[10] = sig0(2, 3);
}

[[noreturn]] void loop_stuck(FView<int32_t> kprop, int32_t ipg) {
    stop_at_once({" BOUCLE LOCALE D'ENDOMMAGEMENT NON CONVERGEE APRES " + std::to_string(kDamagePasses) + " PASSES",
                  " GROUPE " + std::to_string(kprop(elem.ncg - 2)) + " POINT D'INTEGRATION " + std::to_string(ipg)});
}

enum class Route { isotropic, orthotropic };

void update_point(Route route, Tensor &sig, Tensor &sign, const Tensor &deps, const Tensor &eps,
                  FView<double> vprop, FView<int32_t> kprop, FView<double> d, FView<double> state, double x, double y,
                  double z, int32_t ipg, int32_t ndim, int32_t icod, int32_t imet, int32_t &grown) {
    const bool ortho = route == Route::orthotropic;
    const int32_t kind = problem_kind(kprop, ndim);
    const bool plane_stress = kind == 3;
    if (ndim == 2 && kprop(2) == 3 && imet == 2) iterlo.pil = 1;
    const int32_t nelas = kprop(3);
    const int32_t ig = nelas == 15 ? 1 : nelas == 17 ? 2 : 0;

    if (ortho) {
        // The stiffness must be symmetric to within a unit of its integer parts.
        const auto t = [&](int32_t k) { return std::trunc(d(k)); };
        if (std::fabs(t(2) - t(7)) > 1.0 || std::fabs(t(3) - t(13)) > 1.0 || std::fabs(t(9) - t(14)) > 1.0) {
            lwrite(6, std::string("E(2)"), d(2), std::string("=/"), std::string("  E(7) "), d(7));
            lwrite(6, std::string("E(3)"), d(3), std::string("=/"), std::string("  E(13)"), d(13));
            lwrite(6, std::string("E(9)"), d(9), std::string("=/"), std::string("  E(14)"), d(14));
            stop_with_text("Erreur : Matrice E en 3D non symetrique, entree ENDOM2");
        }
    }

    // The trial stress with the stiffness of the start of the step.
    std::array<double, 36> e3{};
    const auto plane_matrix = [&] {
        el0102(vprop, FView<double>(e3.data(), 36), kprop, state, ipg, x, y, z, 5, ndim);
    };
    if (ortho && plane_stress) {
        plane_matrix();
        plane_product(sign, e3.data(), deps);
    } else {
        prod6(sign, d, deps);
        if (plane_stress) plane_stress_condense(sign, d);
    }
    for (int32_t k = 1; k <= 9; ++k) sign(k) += sig(k);

    std::array<double, 36> e0{}, s{};
    undamaged_matrices(vprop, kprop, state, ipg, x, y, z, ndim, FView<double>(e0.data(), 36),
                       FView<double>(s.data(), 36));
    std::array<double, 40> p{};
    if (ortho)
        orthotropic_parameters(kprop, vprop, FView<double>(p.data(), 40));
    else
        isotropic_parameters(kprop, vprop, FView<double>(p.data(), 40));

    Work w{};
    read_block(kprop, state, ipg, w);
    Tensor dsig0;
    if (ortho && plane_stress) {
        // The undamaged plane-stress matrix of the masonry in the model's axes.
        std::array<double, 20> cell{}, factors{1.0, 1.0, 1.0};
        zucchinimod(vprop, FView<double>(factors.data(), 3), FView<double>(cell.data(), 20), 1);
        std::array<double, 20> v{};
        for (int32_t k = 2; k <= 10; ++k) v[std::size_t(k - 1)] = cell[std::size_t(k - 1)];
        for (int32_t k = 11; k <= 18; ++k) v[std::size_t(k - 1)] = vprop(k - 2);
        std::array<double, 36> epl{};
        std::array<double, 2> coupling{};
        elasmat(FView<double>(v.data(), 20), FView<double>(epl.data(), 36), kind, ndim,
                FView<double>(coupling.data(), 2), x, y, z, 5, 2, ig);
        plane_product(dsig0, epl.data(), deps);
    } else {
        prod6(dsig0, FView<double>(e0.data(), 36), deps);
        if (plane_stress) plane_stress_condense(dsig0, FView<double>(e0.data(), 36));
    }
    Tensor sig0;
    add_effective(w, sig0, dsig0);
    Tensor epse;
    elastic_strain(epse, FView<double>(s.data(), 36), sig0, plane_stress);
    write_block(kprop, state, ipg, w);

    const FView<double> pv(p.data(), 40), e0v(e0.data(), 36), sv(s.data(), 36);
    const auto law = [&](int32_t update, double &crit) {
        if (ortho)
            damorto(sign, sig0, d, e0v, sv, eps, deps, epse, crit, pv, view(w), x, y, z, kprop, kind, update, ndim);
        else
            dam000(sign, sig0, d, e0v, sv, eps, deps, epse, crit, pv, view(w), x, y, z, kind, update, ndim);
    };
    double crit = 0.0;
    law(0, crit);
    write_block(kprop, state, ipg, w);

    if (crit > 0.0) {
        const double crit0 = crit;
        grown = 1;
        for (int32_t pass = 1;; ++pass) {
            read_block(kprop, state, ipg, w);
            const Work before = w;
            const double previous = crit;
            law(1, crit);
            if (plane_stress) law(0, crit);
            write_block(kprop, state, ipg, w);
            if (plane_stress) {
                if (ortho) {
                    plane_matrix();
                    plane_product(sign, e3.data(), epse);
                } else {
                    int32_t ielas = 0;
                    cielas(kprop, ielas);
                    if (ielas != 0 && ielas != 1 && ielas != 3) stop_with_text("PB CONT. PLANES + ELAST ANISOTROPE");
                    plane_stress_condense(sign, d);
                }
            }
            if (iterlo.pil != 1) break;
            if (crit0 * iterlo.tol > crit) break;
            // A pass that moves neither the damage nor the criterion would
            // repeat itself for ever.
            if (w == before && crit == previous) break;
            if (pass >= kDamagePasses) loop_stuck(kprop, ipg);
        }
    }
    // The stress kept as the reference of the next step is the damaged one.
    if (imet <= 100 || icod == 75) sig = sign;
}

} // namespace

void csurf(int32_t iendo, int32_t nnel, int32_t ndim, FView<double> coords, double &area) {
    const auto X = [&](int32_t k) { return coords(ndim * (k - 1) + 1); };
    const auto Y = [&](int32_t k) { return coords(ndim * (k - 1) + 2); };
    const bool triangle = nnel == 3 || nnel == 6, quadrilateral = nnel == 4 || nnel == 8;
    if (ndim != 2 || !(triangle || quadrilateral)) {
        lwrite(6, std::string("ELEMENT NON PREVU IENDO="), iendo);
        lwrite(6, std::string("NDIM"), ndim);
        stop_at_once({});
    }
    area = std::fabs((X(3) - X(2)) * (Y(1) - Y(2)) - (X(1) - X(2)) * (Y(3) - Y(2))) / 2.0;
    if (quadrilateral) area += std::fabs((X(3) - X(4)) * (Y(1) - Y(4)) - (X(1) - X(4)) * (Y(3) - Y(4))) / 2.0;
}

void ine000(const Tensor &, const Tensor &, const Tensor &, FView<double> coords, FView<double> vprop,
            FView<int32_t> kprop, FView<double> w, int32_t ndim, int32_t nnel, int32_t pass, double measure) {
    if (pass != 4) return;
    const int32_t iendo = kprop(15);
    std::array<double, 40> p{};
    std::array<double, 15> w1{}, w2{};
    par000(kprop, vprop, FView<double>(p.data(), 40), FView<double>(w1.data(), 15), FView<double>(w2.data(), 15), 6,
           0);
    const auto P = [&](int32_t k) { return p[std::size_t(k - 1)]; };
    // The element measure: the area in 2D (from the corners), the volume of
    // the caller in 3D.
    const auto size_measure = [&]() {
        if (ndim == 2) {
            double area = 0.0;
            csurf(iendo, nnel, ndim, coords, area);
            return area;
        }
        return ndim == 3 ? measure : 0.0;
    };
    const auto length = [&](double ha) {
        return ndim == 2 ? std::sqrt(ha) : ndim == 3 ? std::pow(ha, kThird) : 0.0;
    };
    const double ed0 = P(2);
    const double e = vprop(2);
    switch (iendo) {
    case 1:
    case 4:
        w(1) = clamp(w(1), 0.0, kBound99996);
        w(2) = std::max(w(2), ed0);
        break;
    case 2:
    case 3:
    case 5:
        if (w(3) == 0.0 && (ndim == 2 || ndim == 3)) w(3) = length(size_measure()) * P(4) / P(3);
        w(1) = clamp(w(1), 0.0, kBound99996);
        w(2) = std::max(w(2), ed0);
        break;
    case 6:
    case 9:
        for (int32_t k = 1; k <= 3; ++k) w(k) = clamp(w(k), 0.0, 1.0);
        w(4) = std::max(w(4), ed0);
        w(5) = size_measure();
        break;
    case 7:
        w(1) = clamp(w(1), 0.0, 1.0);
        w(2) = std::max(w(2), P(2) / std::sqrt(e));
        w(3) = size_measure();
        break;
    case 10: {
        const double fc = -std::fabs(P(3)), fb = kOneTwo * fc;
        const double k = std::sqrt(2.0) * (fb - fc) / (2.0 * fb - fc);
        const double r0m = std::sqrt((k - std::sqrt(2.0)) / std::sqrt(3.0) * fc);
        w(1) = clamp(w(1), 0.0, 1.0);
        w(2) = clamp(w(2), 0.0, 1.0);
        w(3) = std::max(w(3), P(2) / std::sqrt(e));
        w(4) = std::max(w(4), r0m);
        w(5) = size_measure();
        break;
    }
    case 21:
        w(1) = clamp(w(1), 0.0, kBound99996);
        w(2) = std::max(w(2), ((P(2) + P(4)) / 2.0) / std::sqrt((vprop(2) + vprop(4)) / 2.0));
        w(3) = size_measure();
        break;
    case 22:
    case 24:
    case 25:
    case 26:
        if (iendo == 25 && bfgs.incr == 1 && bfgs.iter == 1)
            for (int32_t k = 48; k <= 62; ++k) w(k) = 1.0;
        for (int32_t k : {20, 21, 22, 26, 27, 28}) w(k) = clamp(w(k), 0.0, kBound999);
        if (iendo == 25)
            for (int32_t k = 65; k <= 70; ++k) w(k) = clamp(w(k), 0.0, kBound999);
        if (iendo == 22 || iendo == 26) w(31) = w(32) = 0.0;
        w(3) = size_measure();
        break;
    case 23: stop_with_text("IENDO 23 : A COMPLETER");
    default: break;
    }
}

void endom1(Tensor &sig0, Tensor &sig, const Tensor &deps, const Tensor &eps, FView<double> vprop,
            FView<int32_t> kprop, FView<double> d, FView<double> state, double x, double y, double z, int32_t ipg,
            int32_t ndim, const Rgdt &rgdt, const Plas &plas, int32_t &grown) {
    update_point(Route::isotropic, sig0, sig, deps, eps, vprop, kprop, d, state, x, y, z, ipg, ndim, rgdt.icod,
                 plas.imet, grown);
}

void endom2(Tensor &sig0, Tensor &sig, const Tensor &deps, const Tensor &eps, FView<double> vprop,
            FView<int32_t> kprop, FView<double> d, FView<double> state, double x, double y, double z, int32_t ipg,
            int32_t ndim, const Rgdt &rgdt, const Plas &plas, int32_t &grown) {
    update_point(Route::orthotropic, sig0, sig, deps, eps, vprop, kprop, d, state, x, y, z, ipg, ndim, rgdt.icod,
                 plas.imet, grown);
}

} // namespace voran
