// Stress intensity factors of a crack tip from the relative displacement of
// its lips at the first lip pairs behind the tip, for a crack in one
// material or on the interface of two (oscillation index epsilon).  The
// closed-lip check runs first; the factors K = K1 + i K2 follow from the
// interface-crack relation d_n + i d_t = H K (1 + 2 i w)^-1 r^(i w) sqrt(r) /
// (sqrt(2 pi) cosh(pi w)), w = -epsilon (epsilon of the pair taken side 1
// first, side 1 on the clockwise side of the crack), extrapolated to the tip
// from the first two pairs.
#include "modules/fracture/fracture.hpp"

#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace voran {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kListRoom = 8;

// The neighbourhood of crack i without crowns.
struct LipFrame {
    double c = 0.0, s = 0.0;
    FArray<int32_t> lista = FArray<int32_t>(kListRoom), listb = FArray<int32_t>(kListRoom);
    FArray<int32_t> crowna = FArray<int32_t>(18 * kListRoom), crownb = FArray<int32_t>(18 * kListRoom);
    FArray<int32_t> lip1 = FArray<int32_t>(6), lip2 = FArray<int32_t>(6);
    int32_t na = 0, nb = 0;
};

void lip_frame(const LipArgs &a, int32_t i, LipFrame &f) {
    calcar(a.vcorg, a.pairs, a.ktype, a.knte, a.kpnte, a.npair, i, f.c, f.s, f.lista.view(), f.listb.view(),
           f.crowna.view(), f.crownb.view(), f.na, f.nb, f.lip1.view(), f.lip2.view(), 0);
}

// The jump of pair k (lip 2 node less lip 1 node) in the crack frame.
void jump(const LipArgs &a, const LipFrame &f, int32_t k, double &dt, double &dn) {
    double uxa = 0, uya = 0, uxb = 0, uyb = 0;
    depoin(a.solution, a.prescribed, a.kneq, a.kdlnc, f.lip1(k), uxa, uya);
    depoin(a.solution, a.prescribed, a.kneq, a.kdlnc, f.lip2(k), uxb, uyb);
    const double dx = uxb - uxa, dy = uyb - uya;
    dt = f.c * dx + f.s * dy;
    dn = f.c * dy - f.s * dx;
}

// The size of the displacements of the first four lip pairs (their largest
// component): the tests of a jump too small to count are taken relative to
// it, so that they hold the same in any units.
double lip_scale(const LipArgs &a, const LipFrame &f) {
    double size = 0.0;
    for (int32_t k = 1; k <= 4; ++k)
        for (const int32_t n : {f.lip1(k), f.lip2(k)}) {
            double ux = 0, uy = 0;
            depoin(a.solution, a.prescribed, a.kneq, a.kdlnc, n, ux, uy);
            size = std::max({size, std::fabs(ux), std::fabs(uy)});
        }
    return size;
}

constexpr double kSmallJump = 1e-6;

} // namespace

void side_material(FView<double> vprop, FView<int32_t> kprop, int32_t group, std::string_view routine,
                   SideMaterial &m) {
    const int64_t g = group;
    m.inat = kprop((g - 1) * elem.ncg + 2);
    m.e = vprop((g - 1) * (int64_t{elem.ncm} + elem.nprel) + 2);
    m.nu = vprop((g - 1) * (int64_t{elem.ncm} + elem.nprel) + 3);
    if (m.inat == 2) stop_with_text(" AXISYMETRIQUE NON DISPONIBLE S.P. " + std::string(routine));
    if (m.inat <= 1) {
        m.kappa = 3.0 - 4.0 * m.nu;
        m.eprime = m.e / (1.0 - m.nu * m.nu);
    } else {
        m.kappa = (3.0 - m.nu) / (1.0 + m.nu);
        m.eprime = m.e;
    }
    m.mu = 0.5 * m.e / (1.0 + m.nu);
}

void pair_constants(const SideMaterial &m1, const SideMaterial &m2, double &epsilon, double &e) {
    epsilon = std::log((m1.kappa / m1.mu + 1.0 / m2.mu) / (m2.kappa / m2.mu + 1.0 / m1.mu)) / (2.0 * kPi);
    const double ch = std::cosh(kPi * epsilon);
    e = 0.5 * (1.0 / m1.eprime + 1.0 / m2.eprime) / (ch * ch);
}

void depoin(FView<double> solution, FView<double> prescribed, FView<int32_t> kneq, FView<int32_t> kdlnc, int32_t node,
            double &ux, double &uy) {
    const int64_t p = kdlnc(node);
    auto value = [&](int32_t q) { return q > 0 ? solution(q) : q < 0 ? prescribed(-int64_t{q}) : 0.0; };
    ux = value(kneq(p + 1));
    uy = value(kneq(p + 2));
}

void precal(const LipArgs &a, int32_t i, int32_t &closed) {
    LipFrame f;
    lip_frame(a, i, f);
    const double small = kSmallJump * lip_scale(a, f);
    for (int32_t k = 1; k <= 4; ++k) {
        double dt = 0, dn = 0;
        jump(a, f, k, dt, dn);
        if (std::sqrt(dt * dt + dn * dn) <= small) {
            closed = 1;
            return;
        }
    }
}

void kikiil(const LipArgs &a, int32_t i, double &e, double &g, double &k1, double &k2) {
    LipFrame f;
    lip_frame(a, i, f);
    if (f.na < 1 || f.nb < 1)
        stop_with_text("FISSURE " + std::to_string(i) + " : PAS D'ELEMENT DE POINTE D'UN COTE S.P.KIKIIL ");
    SideMaterial m1, m2;
    side_material(a.vprop, a.kprop, a.kpgre(f.lista(1)), "KIKIIL", m1);
    side_material(a.vprop, a.kprop, a.kpgre(f.listb(1)), "KIKIIL", m2);
    double index = 0.0;
    pair_constants(m1, m2, index, e);
    // With side 1 on the clockwise side the jump oscillates as r^(-i index):
    // the relation below takes the index of the pair side 2 first.
    const double eps = -index;
    const double ch = std::cosh(kPi * eps);
    double h = 0.0;
    if (m2.inat == 1) h = 2.0 * (1.0 - m1.nu) / m1.mu + 2.0 * (1.0 - m2.nu) / m2.mu;
    else h = 2.0 / ((1.0 + m1.nu) * m1.mu) + 2.0 / ((1.0 + m2.nu) * m2.mu);
    const double hp = h / (ch * std::sqrt(kPi)), beta = std::atan(2.0 * eps);

    const int32_t t = fonfis.nofon(i);
    const double xt = a.vcorg(2 * int64_t{t} - 1), yt = a.vcorg(2 * int64_t{t});
    auto dist = [&](int32_t n) { return std::hypot(a.vcorg(2 * int64_t{n} - 1) - xt, a.vcorg(2 * int64_t{n}) - yt); };
    // The thresholds of the jumps and of the factors are relative: to the
    // lip displacements, and to the size of the factors.
    const double small = kSmallJump * lip_scale(a, f);
    double r[5] = {}, f1[5] = {}, f2[5] = {};
    for (int32_t k = 1; k <= 4; ++k) {
        r[k] = std::fmin(dist(f.lip1(k)), dist(f.lip2(k)));
        double dt = 0, dn = 0;
        jump(a, f, k, dt, dn);
        const double d = std::sqrt(dt * dt + dn * dn);
        if (d == 0.0) stop_with_text("ANOMALIE DEPLACEMENT S.P.KIKIIL ");
        double c = 0.0;
        if (std::fabs(dn) / d <= 1e-6) c = 0.0;
        else if (std::fabs(dt) / d <= 1e-6) c = d <= small ? 0.0 : d;
        else c = std::fabs(dn) <= small ? 0.0 : dn;
        const double q = c / d;
        double phi = q > 1.0 ? 0.0 : q < -1.0 ? kPi : std::acos(q);
        if (std::fabs(dt) > small && dt < 0.0) phi = 2.0 * kPi - phi;
        const double modulus = std::sqrt(2.0 * (1.0 + 4.0 * eps * eps) * d * d / r[k]) / hp;
        // The phase of K: on an interface it may come out below 0 (a K_II
        // of the sign opposite to the sliding's), which is a phase, not
        // round-off to clear.
        double l = phi + beta - eps * std::log(r[k]);
        if (std::fabs(l) <= 1e-6) l = 0.0;
        f1[k] = modulus * std::cos(l);
        f2[k] = modulus * std::sin(l);
        if (f1[k] < -1e-6 * modulus) stop_with_text(" XK1 NEGATIF  INTERPENETRATION ");
    }
    // Equally far pairs leave no slope to extrapolate along.
    if (r[2] == r[1])
        stop_with_text("FISSURE " + std::to_string(i) + " : PAIRES DE LEVRES EQUIDISTANTES DE LA POINTE S.P.KIKIIL ");
    k1 = f1[1] - (f1[2] - f1[1]) * r[1] / (r[2] - r[1]);
    k2 = f2[1] - (f2[2] - f2[1]) * r[1] / (r[2] - r[1]);
    const double size = k1 * k1 + k2 * k2;
    if (k1 < -1e-6 * std::sqrt(size)) stop_with_text(" FAC1 NEGATIF INTERPENETRATION S.P.KIKIIL ");
    if (k2 * k2 <= 1e-12 * size) k2 = 0.0;
    const double p = k1 * k1 + k2 * k2;
    if (p == 0.0) stop_with_text(" FACTEURS NULS S.P.KIKIIL  ");
    const double root = std::sqrt(p);
    if (k1 / root <= 1e-6) k1 = 0.0;
    if (std::fabs(k2) / root <= 1e-6) k2 = 0.0;
    g = e * p;
}

} // namespace voran
