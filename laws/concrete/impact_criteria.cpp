// Return mapping of the criteria of material model 106, concrete under
// impact: the value of the criterion, its gradient (the flow is associated,
// DG = DF), the hardening modulus, and by mode the closed-form multiplier or
// the second derivatives and the hardening residual of a Newton iteration.
//
// Stress SIG: a 3 x 3 tensor by columns, tension positive, in the unit of
// the group's moduli; p = trace/3, J = sqrt(J2); c = sqrt(3)(s1 - p)/(2J),
// the cosine of the Lode angle from the tensile meridian (1 on it, 1/2 on
// the compressive one).  Six-vectors and 6 x 6 blocks follow the order 11,
// 12, 13, 22, 23, 33; their derivatives are taken with respect to the six
// independent stress components (a shear component moves both tensor
// entries), whereas DF and DG are the tensor gradients.
//
// Criteria: 11 to 14 von Mises J - k (k = K, or the current yield value
// CROU for 12); 47 Willam-Warnke J + r(c)(p - f k) with k = A0 + (B0 -
// A0)(1 - exp(-KAPPA CROU)); 48 the same with a parabolic meridian, J +
// r(c)(p - f)(p + 2k - f)/(2k), k = PCR (A1 + (B1 - A1)(1 - exp(-KAPPA
// CROU))).  r(c) is the elliptic function of wilwa2 between the tensile
// (e) and compressive (a) friction coefficients.
#include "laws/concrete/impact_concrete.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kRoot3 = 1.7320508075688772;
constexpr double kDegree = 57.29577951308232; // degrees per radian

// The six components: tensor indices and weights of the independent ones.
constexpr int32_t kRow[6] = {1, 1, 1, 2, 2, 3};
constexpr int32_t kCol[6] = {1, 2, 3, 2, 3, 3};
constexpr double kWeight[6] = {1.0, 2.0, 2.0, 1.0, 2.0, 1.0};
constexpr double kDiagonal[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 1.0};

using Six = std::array<double, 6>;
using Block = std::array<double, 36>; // (a, b) at a + 6 b, 0-based

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

Six six(const Tensor &t) {
    Six v{};
    for (int a = 0; a < 6; ++a) v[a] = t(kRow[a], kCol[a]);
    return v;
}

// Derivative of a scalar with respect to the independent components from
// its tensor gradient.
Six weighted(const Tensor &g) {
    Six v = six(g);
    for (int a = 0; a < 6; ++a) v[a] *= kWeight[a];
    return v;
}

// The symmetric tensor of a six-vector.
Tensor tensor_of(const Six &v) {
    Tensor t;
    for (int a = 0; a < 6; ++a) t(kRow[a], kCol[a]) = t(kCol[a], kRow[a]) = v[a];
    return t;
}

void two_g_of(FView<double> vprop, double &two_g) { two_g = vprop(2) / (1.0 + vprop(3)); }

// Deviator, J and p of SIG (J and p from invari).
void invariants(const Tensor &sig, Tensor &s, double &j, double &p) {
    double i2 = 0.0, i3 = 0.0;
    invari(j, p, i2, i3, sig);
    s = sig;
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= p;
}

// The second derivatives of J by independent components:
// (delta_ab - D_a D_b/3) w_a/(2J) - (w_a s_a)(w_b s_b)/(4 J^3).
Block hessian_j(const Tensor &s, double j) {
    const Six g = weighted(s);
    Block h{};
    for (int b = 0; b < 6; ++b)
        for (int a = 0; a < 6; ++a) {
            const double hj2 = kWeight[a] * ((a == b ? 1.0 : 0.0) - kDiagonal[a] * kDiagonal[b] / 3.0);
            h[a + 6 * b] = hj2 / (2.0 * j) - g[a] * g[b] / (4.0 * j * j * j);
        }
    return h;
}

// The Lode-angle cosine, its tensor gradient dc (from the derivative of the
// major principal stress) and the function r(c) with r'(c).  At J = 0: c
// undefined, dc = 0 and r = a.
struct Lode {
    double c = 1.0, r = 0.0, dr = 0.0;
    Tensor dc;
};

Lode lode(const Tensor &sig, const Tensor &s, double j, double p, double a, double e) {
    Lode l;
    l.r = a;
    if (j == 0.0) return l;
    std::array<double, 3> pr{};
    Tensor d1, d2, d3;
    dersig(sig, pr, d1, d2, d3, 1);
    l.c = std::clamp(kRoot3 * (pr[0] - p) / (2.0 * j), -1.0, 1.0);
    wilwa2(a, e, l.c, l.r, l.dr);
    for (int32_t col = 1; col <= 3; ++col)
        for (int32_t row = 1; row <= 3; ++row)
            l.dc(row, col) =
                kRoot3 / (2.0 * j * j) *
                ((d1(row, col) - (row == col ? 1.0 / 3.0 : 0.0)) * j - (pr[0] - p) * s(row, col) / (2.0 * j));
    return l;
}

// HIL regularisation of criterion 47: the divisor of its exponent and
// modulus (1 when the option is off).
double hil_divisor() { return hil1.active == 1 ? hil1.coefficient : 1.0; }

[[noreturn]] void negative_hardening(int32_t criterion, const char *label, double value) {
    const int sc = eclav.screen;
    lwrite(sc, std::string("ECROUISSAGE NEGATIF TROP FORT"));
    lwrite(sc, std::string("CHANGER LES DONNEES (IMOD=") + std::to_string(criterion) + ")");
    lwrite(sc, std::string(label), value);
    lwrite(sc, std::string("!!! STOP IN CRIT") + std::to_string(criterion) + " !!!");
    stop_at_once({});
}

// The flow DG = DF of criterion 47 (parabolic false) or 48 at SIG with the
// hardening value k, its Lode-angle term included (none at J = 0).
Tensor flow_of(const Tensor &sig, FView<double> vprop, double k, bool parabolic) {
    const double a = vprop(4), e = vprop(5), f = vprop(6);
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    const Lode l = lode(sig, s, j, p, a, e);
    // The factors of dc and of I/3: (p - f k) and r (47); w and r w' (48).
    const double lode_factor = parabolic ? (p - f) * (p + 2.0 * k - f) / (2.0 * k) : p - f * k;
    const double pressure_factor = parabolic ? l.r * (p + k - f) / k : l.r;
    Tensor dg;
    for (int32_t i = 1; i <= 9; ++i)
        dg(i) = (j != 0.0 ? s(i) / (2.0 * j) + lode_factor * l.dr * l.dc(i) : 0.0);
    for (int32_t i = 1; i <= 3; ++i) dg(i, i) += pressure_factor / 3.0;
    return dg;
}

// Near a meridian the second derivatives of the Lode angle cannot be formed
// from cos 3 theta (they divide by 12 c^2 - 3, or by sin 3 theta), while the
// flow itself stays smooth there (r' vanishes on the compressive meridian,
// dc on the tensile one): DDG(1..36) by central differences of the flow,
// each independent component moved by a step relative to the stress.
void differenced_ddg(const Tensor &sig, FView<double> vprop, double k, bool parabolic, FView<double> ddg) {
    double size = 0.0;
    for (int32_t i = 1; i <= 9; ++i) size = std::max(size, std::fabs(sig(i)));
    const double step = 1e-6 * size;
    for (int b = 0; b < 6; ++b) {
        Tensor up = sig, down = sig;
        up(kRow[b], kCol[b]) += step;
        down(kRow[b], kCol[b]) -= step;
        if (kRow[b] != kCol[b]) {
            up(kCol[b], kRow[b]) += step;
            down(kCol[b], kRow[b]) -= step;
        }
        const Tensor gu = flow_of(up, vprop, k, parabolic), gd = flow_of(down, vprop, k, parabolic);
        for (int ai = 0; ai < 6; ++ai)
            ddg(ai + 1 + 6 * b) = (gu(kRow[ai], kCol[ai]) - gd(kRow[ai], kCol[ai])) / (2.0 * step);
    }
}

} // namespace

void wild2(double a, double e, double c, double &ddr) {
    // r = m/d with m = F c + L(c), L = a (2e - a) sqrt(h), h = 4 E c^2 + 5 e^2
    // - 4 a e, d = 4 E c^2 + (a - 2e)^2, E = a^2 - e^2, F = 2 a E.
    const double ee = a * a - e * e;
    const double f = 2.0 * a * ee;
    const double h = std::max(4.0 * ee * c * c + 5.0 * e * e - 4.0 * a * e, 0.0);
    const double root = std::sqrt(h);
    const double k = a * (2.0 * e - a);
    const double m = f * c + k * root;
    const double dm = f + (root > 0.0 ? k * 4.0 * ee * c / root : 0.0);
    const double ddm = root > 0.0 ? k * 4.0 * ee * (h - 4.0 * ee * c * c) / (h * root) : 0.0;
    const double d = 4.0 * ee * c * c + (a - 2.0 * e) * (a - 2.0 * e);
    const double dd = 8.0 * ee * c, ddd = 8.0 * ee;
    const double dr = (dm * d - m * dd) / (d * d);
    ddr = (ddm * d - m * ddd) / (d * d) - 2.0 * dd * dr / d;
}

void dersi2(const Tensor &sig, FView<double> ddc, int32_t &mode) {
    for (int32_t k = 1; k <= 36; ++k) ddc(k) = 0.0;
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    // The angle is taken as 30 degrees on the hydrostatic axis.
    if (j <= 1e-10) return;
    const double j2 = j * j;
    // s s and J3 = det s = trace(s s s)/3.
    Tensor ss;
    for (int32_t col = 1; col <= 3; ++col)
        for (int32_t row = 1; row <= 3; ++row) {
            double v = 0.0;
            for (int32_t m = 1; m <= 3; ++m) v += s(row, m) * s(m, col);
            ss(row, col) = v;
        }
    double j3 = 0.0;
    for (int32_t col = 1; col <= 3; ++col)
        for (int32_t m = 1; m <= 3; ++m) j3 += ss(col, m) * s(m, col);
    j3 /= 3.0;
    const double x = 3.0 * kRoot3 * j3 / (2.0 * j2 * j);
    if (x > 1.0 || x < -1.0) {
        mode = 21;
        return;
    }
    const double theta = std::acos(x) / 3.0 * kDegree;
    if (theta > 58.0 || theta < 2.0) {
        mode = 21;
        return;
    }
    // c = cos(theta) solves 4c^3 - 3c = x: dc = dx/(12c^2 - 3) and d2c =
    // (d2x - 24 c dc dc)/(12c^2 - 3), with x = (3 sqrt3/2) J3 J^-3.
    const double c = std::cos(theta / kDegree);
    Tensor t = ss; // dJ3/dsig = s s - (2/3) J2 I
    for (int32_t i = 1; i <= 3; ++i) t(i, i) -= 2.0 * j2 / 3.0;
    const Six g3 = weighted(t), gj2 = weighted(s);
    Six gj{};
    for (int a = 0; a < 6; ++a) gj[a] = gj2[a] / (2.0 * j);
    const Block hj = hessian_j(s, j);
    // Second derivatives of J3: w_a d(t_a)/d(sig_b), d(s s)/d(sig_b) = E'b s
    // + s E'b with E'b = d s/d sig_b.
    Block h3{};
    for (int b = 0; b < 6; ++b) {
        Six unit{};
        unit[b] = 1.0;
        Tensor eb = tensor_of(unit);
        for (int32_t i = 1; i <= 3; ++i) eb(i, i) -= kDiagonal[b] / 3.0;
        for (int a = 0; a < 6; ++a) {
            const int32_t i = kRow[a], l = kCol[a];
            double v = 0.0;
            for (int32_t m = 1; m <= 3; ++m) v += eb(i, m) * s(m, l) + s(i, m) * eb(m, l);
            v -= 2.0 / 3.0 * gj2[b] * kDiagonal[a];
            h3[a + 6 * b] = kWeight[a] * v;
        }
    }
    const double kx = 1.5 * kRoot3;
    const double j3m = 1.0 / (j2 * j), j4m = j3m / j, j5m = j4m / j;
    Six gx{};
    for (int a = 0; a < 6; ++a) gx[a] = kx * (g3[a] * j3m - 3.0 * j3 * j4m * gj[a]);
    const double den = 12.0 * c * c - 3.0;
    Six gc{};
    for (int a = 0; a < 6; ++a) gc[a] = gx[a] / den;
    for (int b = 0; b < 6; ++b)
        for (int a = 0; a < 6; ++a) {
            const double hx = kx * (h3[a + 6 * b] * j3m - 3.0 * j4m * (g3[a] * gj[b] + gj[a] * g3[b]) +
                                    12.0 * j3 * j5m * gj[a] * gj[b] - 3.0 * j3 * j4m * hj[a + 6 * b]);
            ddc(a + 1 + 6 * b) = (hx - 24.0 * c * gc[a] * gc[b]) / den;
        }
}

void ddr11(const Tensor &sig, FView<double> ddg) {
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    // d(s_a/(2J))/d sig_b: (delta_ab - D_a D_b/3)/(2J) - s_a w_b s_b/(4 J^3).
    const Six sv = six(s), gs = weighted(s);
    for (int b = 0; b < 6; ++b)
        for (int a = 0; a < 6; ++a)
            ddg(a + 1 + 6 * b) = ((a == b ? 1.0 : 0.0) - kDiagonal[a] * kDiagonal[b] / 3.0) / (2.0 * j) -
                                 sv[a] * gs[b] / (4.0 * j * j * j);
}

void ddr47(const Tensor &sig, FView<double> ddc, FView<double> ddg, FView<double> dkap, FView<double> dres,
           FView<double> vprop, double k, double crou, double dlam, double h, int32_t mode) {
    const double a = vprop(4), e = vprop(5), f = vprop(6), a0 = vprop(7), b0 = vprop(8), kappa = vprop(9);
    const double hil = hil_divisor();
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    const Lode l = lode(sig, s, j, p, a, e);
    // Near a meridian (MODE 21) the Lode terms of first order stay; the
    // second derivatives of c (ddc) are then zero and the kernel
    // differences the flow for DDG(1..36).
    const bool with_c = j != 0.0;
    (void)mode;
    const double q = p - f * k;
    // dk/dCROU at the advanced CROU, the exponent scaled as in k.
    const double dk = kappa * (b0 - a0) * std::exp(-kappa * crou / hil) / hil;
    double ddr = 0.0;
    if (with_c) wild2(a, e, l.c, ddr);
    const Six dc = six(l.dc), gc = weighted(l.dc);
    const Block hj = j != 0.0 ? hessian_j(s, j) : Block{};
    // DG = r dp + dJ + (p - f k) r' dc.
    for (int b = 0; b < 6; ++b)
        for (int ai = 0; ai < 6; ++ai) {
            double v = hj[ai + 6 * b] / kWeight[ai];
            if (with_c)
                v += kDiagonal[ai] / 3.0 * l.dr * gc[b] + l.dr * dc[ai] * kDiagonal[b] / 3.0 +
                     q * ddr * dc[ai] * gc[b] + q * l.dr * ddc(ai + 1 + 6 * b) / kWeight[ai];
            ddg(ai + 1 + 6 * b) = v;
        }
    for (int ai = 0; ai < 6; ++ai) {
        ddg(37 + ai) = with_c ? -f * l.dr * dc[ai] : 0.0;
        dkap(1 + ai) = with_c ? dlam * l.dr * gc[ai] : 0.0;
        dres(1 + ai) = -dk * dkap(1 + ai);
    }
    dkap(7) = l.r;
    dkap(9) = -l.r * f;
    dres(7) = -l.r * dk;
    // The strengths scaled by the dynamic increase factor H (DKAP(8) its
    // derivative) move k(CROU) with the viscous strain.
    dres(8) = h != 0.0 ? -(k / h) * dkap(8) : 0.0;
    dres(9) = 1.0;
    dres(10) = k - (a0 + (b0 - a0) * (1.0 - std::exp(-kappa * crou / hil)));
}

void ddr48(const Tensor &sig, FView<double> ddc, FView<double> ddg, FView<double> dkap, FView<double> dres,
           FView<double> vprop, double k, double crou, double dlam, int32_t mode) {
    const double a = vprop(4), e = vprop(5), f = vprop(6), pcr = vprop(7), a1 = vprop(8), b1 = vprop(9),
                 kappa = vprop(10);
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    const Lode l = lode(sig, s, j, p, a, e);
    const bool with_c = j != 0.0; // as in ddr47
    (void)mode;
    const double wv = (p - f) * (p + 2.0 * k - f) / (2.0 * k), wp = (p + k - f) / k;
    const double dk = pcr * kappa * (b1 - a1) * std::exp(-kappa * crou);
    double ddr = 0.0;
    if (with_c) wild2(a, e, l.c, ddr);
    const Six dc = six(l.dc), gc = weighted(l.dc);
    const Block hj = j != 0.0 ? hessian_j(s, j) : Block{};
    // DG = r w' dp + dJ + w r' dc, with dw'/dp = 1/k, dw/dp = w',
    // dw'/dk = (f - p)/k^2 and dw/dk = -(p - f)^2/(2 k^2).
    for (int b = 0; b < 6; ++b)
        for (int ai = 0; ai < 6; ++ai) {
            double v = hj[ai + 6 * b] / kWeight[ai] + kDiagonal[ai] / 3.0 * l.r * kDiagonal[b] / (3.0 * k);
            if (with_c)
                v += kDiagonal[ai] / 3.0 * l.dr * gc[b] * wp + dc[ai] * l.dr * wp * kDiagonal[b] / 3.0 +
                     wv * ddr * dc[ai] * gc[b] + wv * l.dr * ddc(ai + 1 + 6 * b) / kWeight[ai];
            ddg(ai + 1 + 6 * b) = v;
        }
    const double dwpk = (f - p) / (k * k), dwk = -(p - f) * (p - f) / (2.0 * k * k);
    for (int ai = 0; ai < 6; ++ai) {
        ddg(37 + ai) = l.r * kDiagonal[ai] / 3.0 * dwpk + (with_c ? dwk * l.dr * dc[ai] : 0.0);
        dkap(1 + ai) = dlam * (l.r * kDiagonal[ai] / (3.0 * k) + (with_c ? l.dr * wp * gc[ai] : 0.0));
        dres(1 + ai) = -dk * dkap(1 + ai);
    }
    dkap(7) = l.r * wp;
    dkap(9) = l.r * dwk;
    dres(7) = -dk * l.r * wp;
    dres(8) = 0.0;
    dres(9) = 1.0 - dk * dlam * l.r * (1.0 - wp) / k;
    dres(10) = k - pcr * (a1 + (b1 - a1) * (1.0 - std::exp(-kappa * crou)));
}

void rmpi14(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap, FView<double> dres,
            FView<double> vprop, double &crit, double &crou, double &dlam, double &h, int32_t code, int32_t &mode) {
    if (mode == 4) {
        crou = vprop(4);
        return;
    }
    // Criterion 12 yields at its current value, the others at K.  Inside a
    // Newton iteration criterion 12 carries its yield value k as an unknown
    // (DRES(10)) with the residual k - CROU - H12 DLAM/3, the hardening of
    // the uniaxial plastic modulus H12 that the closed form of MODE 1 gives;
    // the other codes advance CROU by the multiplier.
    const bool hardening = code == 12 && mode == 2;
    double k = code == 12 ? crou : vprop(4);
    if (hardening) {
        k = dres(10);
        crou += vprop(5) * dlam / 3.0;
    } else if (mode == 2) {
        crou += dlam;
    }
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    crit = j - k;
    if (mode == 0) {
        if (code == 12 && crit > 0.0) dres(10) = k;
        return;
    }
    if (j == 0.0) return;
    for (int32_t i = 1; i <= 9; ++i) df(i) = s(i) / (2.0 * j);
    dg = df;
    if (mode == 2) {
        ddr11(sig, ddg);
        for (int32_t i = 37; i <= 48; ++i) ddg(i) = 0.0;
        for (int32_t i = 1; i <= 9; ++i) dkap(i) = 0.0;
        for (int32_t i = 1; i <= 10; ++i) dres(i) = 0.0;
        dres(9) = 1.0;
        if (hardening) {
            dkap(7) = vprop(5) / 3.0;
            dkap(9) = -1.0;
            dres(7) = -vprop(5) / 3.0;
            dres(10) = k - crou;
        }
        return;
    }
    if (mode == 3) {
        // The coupling terms of the explicit correctors with damage or
        // viscosity, as the Newton mode hardens: criterion 12's yield value
        // by H12/3 per plastic multiplier, the other codes' hardening
        // variable (the damage variable) by the multiplier, at a yield
        // value K that stays.  The strength takes no dynamic factor here.
        h = code == 12 ? vprop(5) / 3.0 : 0.0;
        dkap(7) = code == 12 ? vprop(5) / 3.0 : 1.0;
        dkap(8) = 0.0;
        return;
    }
    // The exact return of linear hardening, whatever the size of the step:
    // the correction DLAM DG lowers J by DLAM/2 and the yield value rises by
    // H12 DLAM/(3 2G) (H12 the slope of stress against plastic strain in
    // uniaxial stress), so J - DLAM/2 = k + H12 DLAM/(3 2G) after it:
    // DLAM = 2 (J - k)/(1 + 2 H12/(3 2G)).  2 (J - k) is formed as the root
    // of (J - DLAM/2)^2 = k^2, criterion 11's multiplier to its digits.
    double two_g = 0.0;
    two_g_of(vprop, two_g);
    const double h12 = code == 11 ? 0.0 : vprop(5);
    const double bq = j * two_g;
    const double aq = two_g * two_g / 4.0;
    const double perfect = (bq - std::sqrt(bq * bq - 4.0 * aq * (j * j - k * k))) * two_g / (2.0 * aq);
    dlam = perfect / (1.0 + 2.0 * h12 / (3.0 * two_g));
    h = h12 / 3.0;
    if (code == 11)
        crou = 0.0;
    else
        crou += h12 * dlam / (3.0 * two_g);
}

void rmpi47(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap,
            FView<double> dres, FView<double> vprop, double &crit, double &crou, double &dlam, double &h, int32_t inat,
            int32_t &mode) {
    (void)inat;
    if (mode == 4) {
        crou = trace(epsp);
        return;
    }
    const double a = vprop(4), e = vprop(5), f = vprop(6), a0 = vprop(7), b0 = vprop(8), kappa = vprop(9);
    const double hil = hil_divisor();
    auto hardening = [&](double x) { return a0 + (b0 - a0) * (1.0 - std::exp(-kappa * x / hil)); };
    double k = hardening(crou);
    if (mode == 0 || mode == 1) h = 0.0;
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    const Lode l = lode(sig, s, j, p, a, e);
    const bool newton = mode == 2 || mode == 21;
    if (newton) {
        crou += dlam * l.r;
        k = dres(10);
    }
    const double q = p - f * k;
    crit = j + l.r * q;
    if (mode == 0) {
        if (crit > 0.0) dres(10) = k;
        return;
    }
    // A Newton iteration at J = 0 has no second derivatives: the point is
    // treated with r frozen from the start.
    if (mode == 2 && j == 0.0) mode = 21;
    Block ddc{};
    if (mode == 2) dersi2(sig, FView<double>(ddc.data(), 36), mode);
    // The flow keeps its Lode-angle term near a meridian too (MODE 21): the
    // Newton rows stay the derivatives of the criterion there.
    const bool with_c = j != 0.0;
    for (int32_t i = 1; i <= 9; ++i) df(i) = (j != 0.0 ? s(i) / (2.0 * j) : 0.0) + (with_c ? q * l.dr * l.dc(i) : 0.0);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += l.r / 3.0;
    dg = df;
    // The exponent's scaling also divides its derivative and the modulus.
    const double t = kappa * crou / hil;
    const double dk = kappa * (b0 - a0) * std::exp(-t) / hil;
    if (mode == 2 || mode == 21) {
        ddr47(sig, FView<double>(ddc.data(), 36), ddg, dkap, dres, vprop, k, crou, dlam, h, mode);
        if (mode == 21 && j != 0.0) differenced_ddg(sig, vprop, k, false, ddg);
    }
    if (mode == 3) {
        dkap(7) = l.r;
        dkap(8) = dkap(8) != 0.0 ? -(l.r * f * k * dkap(8) / h) : 0.0;
    }
    h = l.r * l.r * f * dk;
    if (mode == 2 || mode == 21 || mode == 3) return;
    double w = 0.0;
    lambda(df, dg, vprop, w, h);
    if (w < 0.0) negative_hardening(47, "KAPPA-MAX =", 0.0);
    double two_g = 0.0;
    two_g_of(vprop, two_g);
    dlam = w * crit;
    crou += l.r * dlam / two_g;
}

void rmpi48(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap,
            FView<double> dres, FView<double> vprop, double &crit, double &crou, double &dlam, double &h, int32_t inat,
            int32_t &mode) {
    (void)inat;
    if (mode == 4) {
        crou = trace(epsp);
        return;
    }
    const double a = vprop(4), e = vprop(5), f = vprop(6), pcr = vprop(7), a1 = vprop(8), b1 = vprop(9),
                 kappa = vprop(10);
    auto hardening = [&](double x) { return pcr * (a1 + (b1 - a1) * (1.0 - std::exp(-kappa * x))); };
    double k = hardening(crou);
    if (mode == 0 || mode == 1) h = 0.0;
    Tensor s;
    double j = 0.0, p = 0.0;
    invariants(sig, s, j, p);
    const Lode l = lode(sig, s, j, p, a, e);
    const bool newton = mode == 2 || mode == 21;
    if (newton) {
        k = dres(10);
        crou += dlam * l.r * (p + k - f) / k;
    }
    const double wv = (p - f) * (p + 2.0 * k - f) / (2.0 * k);
    crit = j + l.r * wv;
    if (mode == 0) {
        if (crit > 0.0) dres(10) = k;
        return;
    }
    const double wp = (p + k - f) / k; // dw/dp
    if (mode == 2 && j == 0.0) mode = 21;
    Block ddc{};
    if (mode == 2) dersi2(sig, FView<double>(ddc.data(), 36), mode);
    const bool with_c = j != 0.0; // as in rmpi47
    for (int32_t i = 1; i <= 9; ++i) df(i) = (j != 0.0 ? s(i) / (2.0 * j) : 0.0) + (with_c ? wv * l.dr * l.dc(i) : 0.0);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += l.r * wp / 3.0;
    dg = df;
    const double ex = std::exp(-kappa * crou);
    const double dk = pcr * kappa * (b1 - a1) * ex;
    if (mode == 2 || mode == 21) {
        ddr48(sig, FView<double>(ddc.data(), 36), ddg, dkap, dres, vprop, k, crou, dlam, mode);
        if (mode == 21 && j != 0.0) differenced_ddg(sig, vprop, k, true, ddg);
    }
    if (mode == 3) {
        dkap(7) = l.r * wp;
        dkap(8) = dkap(8) != 0.0 ? -(l.r * wp * f * dkap(8) / h) : 0.0;
    }
    h = l.r * l.r * wp * 0.5 * ((p - f) / k) * ((p - f) / k) * dk;
    if (mode == 2 || mode == 21 || mode == 3) return;
    double w = 0.0;
    lambda(df, dg, vprop, w, h);
    double two_g = 0.0;
    two_g_of(vprop, two_g);
    if (w < 0.0) negative_hardening(48, "Max-H/H =", (h - two_g / w) / h);
    dlam = w * crit;
    crou += l.r * wp * dlam / two_g;
}

void rmpcri(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> ddg, FView<double> dkap,
            FView<double> dres, FView<double> vprop, double &crit, double &crou, double &dlam, double &h,
            FView<int32_t> kprop, int32_t ndimf, int32_t &mode) {
    const int32_t iloip = kprop(3);
    const int32_t inat = ndimf == 2 ? kprop(2) : 0;
    if (iloip >= 11 && iloip <= 14)
        return rmpi14(sig, df, dg, ddg, dkap, dres, vprop, crit, crou, dlam, h, iloip, mode);
    if (iloip == 47) return rmpi47(sig, epsp, df, dg, ddg, dkap, dres, vprop, crit, crou, dlam, h, inat, mode);
    if (iloip == 48) return rmpi48(sig, epsp, df, dg, ddg, dkap, dres, vprop, crit, crou, dlam, h, inat, mode);
    const int lu = esexe.listing_unit;
    if (iloip < 10)
        fwrite(lu, "(////,20X,'* * MAUVAIS TYPE DE MODELE MATERIEL POUR UN CALCUL',' ELASTOPLASTIQUE * *',////)");
    else
        fwrite(lu, "(////,25X,'LE SCHEMA N EST PAS DEFINI POUR CE CRITERE')");
    stop_with_text(" Sous-programme RMPCRIT ");
}

} // namespace voran
