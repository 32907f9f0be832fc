// The return projections of the toolbox's point procedures: the dispatch by
// criterion codes (prj000 for plasm1, prj000h for plasm1h), the one-surface
// returns projrg (with its apex variant projrp for Drucker-Prager and the
// variant projrh of the H1 and H2 criteria), and the update of a
// mechanism's hardening state acp000 that every return ends with.
//
// Each return is one explicit step: the criterion is linearised at the
// trial stress and the multiplier l = F / (N : D G + H) taken once.
// Stresses are full 3 x 3 tensors, tension positive; the data's angles in
// degrees; D the 6 x 6 stiffness applied to a strain tensor by prod6.
#include "laws/toolbox/plasticity.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "laws/damage/damage_laws.hpp"
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/plastic_returns.hpp"
#include "laws/toolbox/yield_functions.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kRoot3 = 1.7320508075688772;

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// The Cam-Clay rate factor k = (1 + e0) / (lambda - kappa) of d.
double cam_clay_k(FView<double> d) { return (1.0 + d(1)) / (d(2) - d(3)); }

} // namespace

// ---------------------------------------------------------------------------
// Helpers shared with the multi-surface returns and the point integration
// (plastic_returns.hpp).

double n_d_g(const Tensor &n, const Tensor &dg) {
    double s = 0.0;
    for (int32_t k = 1; k <= 9; ++k) s += n(k) * dg(k);
    return s;
}

Tensor apply_d(FView<double> d, const Tensor &g) {
    Tensor r;
    prod6(r, d, g);
    return r;
}

Tensor apply_compliance(FView<double> c, const Tensor &s) {
    // The stress vector (tensor shears) gives the strain vector with
    // engineering shears; the tensor takes their halves.
    double v[6];
    matvec(FView<double>(v, 6), s, 1);
    double r[6];
    for (int32_t k = 1; k <= 6; ++k) {
        double sum = 0.0;
        for (int32_t j = 1; j <= 6; ++j) sum += c(j + 6 * (k - 1)) * v[j - 1];
        r[k - 1] = sum;
    }
    Tensor t;
    t(1, 1) = r[0];
    t(2, 2) = r[1];
    t(3, 3) = r[2];
    t(1, 2) = t(2, 1) = r[3] / 2.0;
    t(2, 3) = t(3, 2) = r[4] / 2.0;
    t(1, 3) = t(3, 1) = r[5] / 2.0;
    return t;
}

Tensor apex_offset(const Tensor &stress, double a) {
    Tensor t = stress;
    for (int32_t i = 1; i <= 3; ++i) t(i, i) -= a;
    return t;
}

void plastic_strain(Tensor &e, const Tensor &e0, const Tensor &step, const ReturnPoint &pt) {
    if (pt.imet <= 100) {
        for (int32_t k = 1; k <= 9; ++k) e(k) += step(k);
    } else if (pt.icod == 75) {
        for (int32_t k = 1; k <= 9; ++k) e(k) = e0(k) + step(k);
    } else {
        e = e0;
    }
}

void gradient(const Tensor &sig, FView<double> block, FView<double> ecr, FView<double> varh, double &f, Tensor &df,
              const ReturnPoint &pt) {
    f = -1.0;
    df = Tensor{};
    if (static_cast<int32_t>(block(1)) > 0) fns000(sig, block, ecr, varh, f, df, pt.x, pt.y, pt.z, pt.kind, 1);
}

double rounding_scale(const Tensor &stress, const Tensor &n, double f) {
    double terms = 0.0, linear = 0.0;
    for (int32_t k = 1; k <= 9; ++k) {
        terms += std::abs(n(k) * stress(k));
        linear += n(k) * stress(k);
    }
    return terms + std::abs(f - linear);
}

// ---------------------------------------------------------------------------
// Dispatch.

void prj000(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt) {
    const int32_t c1 = m.code(1), c2 = m.code(2);
    if (c1 == 0) stop_with_text("arret entree PRJ000");
    if (c2 == 0) {
        switch (c1) {
        case 1:
        case 3:
        case 4:
        case 14:
        case 15:
        case 33:
        case 51:
        case 52: projmcd(stress, d, e, e0, m, pt); return;
        case 5: projrp(stress, d, e, e0, m, pt); return;
        case 31: projhs1(stress, d, e, e0, m, pt); return;
        default:
            if (c1 == 2 || c1 == 6 || c1 == 7 || (c1 >= 11 && c1 <= 13) || c1 == 16 || c1 == 17 ||
                (c1 >= 22 && c1 <= 30))
                projrg(stress, d, e, e0, m, pt);
            return; // no projection: the stress stays as predicted
        }
    }
    if (!pair_projected(c1, c2)) stop_with_text("COMBINAISON DE SURFACES DE CHARGES NON PREVUE");
    projm2(stress, d, e, e0, m, pt);
}

void prj000h(Tensor &stress, FView<double> d, FView<double> d3, Tensor &e, const Tensor &e0, Mechanisms &m,
             const ReturnPoint &pt) {
    const int32_t c1 = m.code(1);
    if (c1 == 0) stop_with_text("arret entree PRJ000H");
    if (c1 == 34 || c1 == 36 || c1 == 38 || c1 == 40 || c1 == 41) projrh(stress, d, d3, e, e0, m, pt);
}

bool pair_projected(int32_t c1, int32_t c2) {
    const auto in = [](int32_t c, std::initializer_list<int32_t> set) {
        return std::find(set.begin(), set.end(), c) != set.end();
    };
    return ((c1 == 16 || c1 == 17) && c2 == 6) || (c1 == 8 && c2 == 9) || (c1 == 5 && in(c2, {11, 12, 13})) ||
           (in(c1, {2, 5, 7}) && in(c2, {6, 19})) || (in(c1, {6, 19}) && in(c2, {2, 5, 7})) ||
           (c1 == 5 && c2 == 30) || (c1 == 30 && c2 == 5);
}

bool single_projected(int32_t c1) {
    switch (c1) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 31:
    case 33:
    case 34:
    case 36:
    case 38:
    case 40:
    case 41:
    case 51:
    case 52: return true;
    default: return c1 >= 22 && c1 <= 30;
    }
}

// ---------------------------------------------------------------------------
// One-surface returns.

namespace {

enum class Variant { general, drucker_prager, h_criteria };

void one_surface(Tensor &stress, FView<double> d, FView<double> d3, Tensor &e, const Tensor &e0, Mechanisms &m,
                 const ReturnPoint &pt, Variant variant) {
    const int32_t c1 = m.code(1), h1 = m.hardening(1);
    FView<double> crt = m.c(1), pot = m.p(1), ecr = m.h(1), varh = m.v(1);
    // 1. The criterion and its gradient at the trial stress.
    double f1 = 0.0;
    Tensor n1;
    gradient(stress, crt, ecr, varh, f1, n1, pt);
    // 2. The flow direction: associated, or the potential's gradient, at
    // the stress shifted by the back stress of the kinematic criteria.
    Tensor g = n1;
    if (m.potential(1) > 0) {
        Tensor at = stress;
        if (variant == Variant::general) {
            int32_t first = 0;
            if (c1 == 25 || c1 == 27) first = 1;
            if (c1 == 30 && h1 == 3) first = 2;
            if (first > 0) {
                Tensor back;
                vecmat(back, varh.at(first), 1);
                for (int32_t k = 1; k <= 9; ++k) at(k) -= back(k);
            }
        }
        double fg = 0.0;
        gradient(at, pot, ecr, varh, fg, g, pt);
    }
    // 3. The hardening modulus and data.
    double h = 0.0;
    std::array<double, 30> data{};
    FView<double> dd(data.data(), 30);
    h000(e, stress, crt, pot, ecr, varh, h, n1, g, dd, pt.x, pt.y, pt.z, pt.kind);
    // 4. The multiplier.
    Tensor dg = apply_d(d, g);
    double lambda = f1 / (n_d_g(n1, dg) + h);
    bool update_state = true;

    if (variant == Variant::drucker_prager && h1 == 0 && (pt.ielas == 0 || pt.ielas == 1 || pt.ielas == 3)) {
        // Past the apex the cone's return overshoots it: return to a I.
        Tensor t;
        majcnt(stress, t, lambda, 0.0, 0.0, dg, Tensor{}, Tensor{});
        double fa = 0.0, fb = 0.0, fc = 0.0, fmax = 0.0;
        crt000(t, m.c(1), m.h(1), m.v(1), fa, m.c(2), m.h(2), m.v(2), fb, m.c(3), m.h(3), m.v(3), fc, pt.x, pt.y,
               pt.z, pt.kind, fmax);
        const double c = crt(2), phi = crt(3) * 0.017453292519943295;
        if (phi > 0.0) {
            const double a = c / std::tan(phi);
            if (fmax > 1e-8 * a) {
                std::array<double, 36> inv{};
                inverse(d, FView<double>(inv.data(), 36), 6);
                lambda = 1.0;
                dg = apex_offset(stress, a);
                g = apply_compliance(FView<double>(inv.data(), 36), dg);
            }
        }
    }
    if (variant == Variant::h_criteria && lambda < 0.0) {
        const double deg = std::atan(1.0) / 45.0;
        if (c1 == 41 || c1 == 38) {
            const double a = c1 == 41 ? crt(2) : crt(3) / std::tan(crt(4) * deg);
            lambda = 1.0;
            dg = apex_offset(stress, a);
            g = apply_compliance(d3, dg);
        } else {
            // No plastic step on the surface's far side: the stress, the
            // plastic strain and the state stay as they are.
            lambda = 0.0;
            update_state = false;
        }
    }
    // 5. The state.
    if (update_state) {
        std::array<double, 30> none{};
        acp000(varh, dd, g, lambda, FView<double>(none.data(), 30), Tensor{}, 0.0, h, c1, h1);
    }
    // 6, 7. The plastic strain and the stress.
    Tensor step;
    for (int32_t k = 1; k <= 9; ++k) step(k) = lambda * g(k);
    plastic_strain(e, e0, step, pt);
    for (int32_t k = 1; k <= 9; ++k) stress(k) -= lambda * dg(k);
}

} // namespace

void projrg(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt) {
    one_surface(stress, d, d, e, e0, m, pt, Variant::general);
}

void projrp(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt) {
    one_surface(stress, d, d, e, e0, m, pt, Variant::drucker_prager);
}

void projrh(Tensor &stress, FView<double> d, FView<double> d3, Tensor &e, const Tensor &e0, Mechanisms &m,
            const ReturnPoint &pt) {
    one_surface(stress, d, d3, e, e0, m, pt, Variant::h_criteria);
}

// ---------------------------------------------------------------------------
// The state update.

void acp000(FView<double> s, FView<double> d, const Tensor &g1, double &l1, FView<double> /*d2*/, const Tensor &g2,
            double l2, double /*h*/, int32_t c, int32_t hcode) {
    if (hcode == 0) return;
    if (l1 < 0.0) {
        if (l1 > -1e-12) {
            l1 = 0.0;
        } else {
            lwrite(6, std::string("VL="), l1);
            stop_with_text("ACP000 VL1");
        }
    }
    if (l2 < 0.0) stop_with_text("ACP000 VL2");
    const auto is = [&](std::initializer_list<int32_t> codes) {
        return std::find(codes.begin(), codes.end(), hcode) != codes.end();
    };
    switch (c) {
    case 2:
        if (hcode == 1) s(1) += l1 * d(1); // linear: dk = (dk/dl) dl
        if (hcode == 2) s(1) += 1000.0 * l1 / kRoot3; // u in thousandths
        if (hcode == 3) s(1) += l1 / kRoot3;
        return;
    case 5:
        // Code 1: k falls by P1 per unit multiplier (d(1) = -P1); the
        // modulus h carries the criterion's factor on k.
        if (hcode >= 1 && hcode <= 3) s(1) += l1 * d(1);
        if (hcode == 4) {
            const double x = d(1) + l1 * d(7), y = 2.0 * d(3) / d(2) - d(5);
            if (x < y) {
                s(1) = d(2) * x;
            } else if (x < d(5)) {
                s(1) = d(2) * x - d(2) / (2.0 * (d(5) - y)) * (x - y) * (x - y);
            } else {
                const double r = (x - d(5)) / d(6);
                s(1) = d(4) + (d(3) - d(4)) * std::exp(-r * r);
            }
        }
        return;
    case 6:
    case 19: {
        if (is({1, 6, 7})) {
            // The plastic compaction of both mechanisms: -l1 tr G1 - l2 tr G2.
            s(1) *= std::exp(cam_clay_k(d) * (l1 * d(4) - l2 * trace(g2)));
        } else if (hcode == 2) {
            s(1) *= std::exp(cam_clay_k(d) * l1 * d(4) + l1 * d(6) * d(7));
        } else if (hcode == 3) {
            s(1) *= std::exp(cam_clay_k(d) * l1 * d(4) + l1 * d(5) * d(6));
        } else if (hcode == 4 || hcode == 5) {
            // The piecewise-linear laws: dpc = a dev_p with dev_p = -tr DF
            // (d(1) = a, d(2) = -tr DF), the rate h000's modulus assumes;
            // word 2 follows the plastic volumetric strain.  Under code 5
            // pc does not fall when the point dilates.
            if (hcode == 4 || d(2) > 0.0) s(1) += l1 * d(1) * d(2);
            s(2) -= l1 * d(2);
        }
        return;
    }
    case 8: s(1) += l1 * trace(g1); return;
    case 9:
        if (hcode == 1) s(1) *= std::exp(cam_clay_k(d) * l1 * d(4));
        return;
    case 24:
        if (hcode == 1) s(1) *= std::exp(-d(1) * d(2) * l1);
        if (hcode == 2) s(1) *= std::exp(-d(1) * d(2) * l1 - d(3) * d(4) * l1);
        return;
    case 25:
    case 27:
        if (hcode == 1 || hcode == 2)
            for (int32_t i = 1; i <= 6; ++i) s(i) += 2.0 / 3.0 * d(7) * l1 * d(i) - l1 * d(8) * d(9) * d(9 + i);
        return;
    case 26:
        if (hcode == 1) {
            s(1) *= std::exp(-cam_clay_k(d) * l1 * d(4));
            for (int32_t i = 1; i <= 6; ++i)
                s(i + 1) += l1 * d(5) * ((d(20 + i) - d(14 + i)) * d(6) * d(8) + (d(8 + i) - d(14 + i)) * d(7));
        }
        return;
    case 30:
        if (hcode == 1 || hcode == 3) {
            s(1) *= std::exp(-l1 * d(1) * d(3));
            if (hcode == 3)
                for (int32_t i = 1; i <= 6; ++i)
                    s(i + 1) += 2.0 / 3.0 * d(4) * l1 * d(6 + i) - l1 * d(5) * d(6) * d(12 + i);
        }
        return;
    case 31:
        if (hcode == 1) s(1) += d(1);
        return;
    case 33:
        if (hcode == 1) {
            s(3) += d(5);
            s(2) = d(2) + (d(3) - d(2)) * (1.0 - std::exp(-s(3) / d(1)));
        } else if (hcode == 2) {
            s(3) += d(5);
            s(2) = std::min(d(3), d(2) + (1.0 - d(1) / (s(3) + d(1))) * (d(3) / d(4) - d(2)));
        }
        return;
    case 34:
    case 36:
    case 40:
        if (hcode == 1 || hcode == 3) s(1) += l1 * d(1);
        if (hcode == 2) {
            Tensor t;
            vecmat(t, d, 1);
            double ee = 0.0;
            procon(ee, t, t, 1);
            s(1) = std::sqrt(2.0 / 3.0 * ee);
        }
        return;
    case 38:
        if (hcode == 3) {
            double y[6];
            for (int32_t i = 1; i <= 6; ++i) y[i - 1] = s(i) + l1 * d(i);
            const double q = y[0] * y[0] + y[1] * y[1] + y[2] * y[2] + 2.0 * (y[3] * y[3] + y[4] * y[4] + y[5] * y[5]);
            if (q < 1e-5) {
                for (int32_t i = 1; i <= 6; ++i) s(i) = i <= 3 ? 1.0 : 0.0;
            } else {
                for (int32_t i = 1; i <= 6; ++i) s(i) = kRoot3 * y[i - 1] / std::sqrt(q);
            }
            s(7) += l1 * d(7);
        }
        return;
    case 41:
        if (hcode == 1) s(1) += l1 * d(1);
        if (hcode == 3) {
            s(1) += l1 * d(1);
            s(4) = d(2);
            s(3) = d(5);
            s(5) = d(4);
            s(2) = d(5) + (d(2) - d(5)) * s(1) / (s(1) + d(3));
        }
        return;
    default: return;
    }
}

} // namespace voran
