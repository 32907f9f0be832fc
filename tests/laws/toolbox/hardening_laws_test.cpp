// The hardening library h000: for every pair whose update is consistent with
// its criterion, H = -dF/d(dl) with F the criterion of fns000 at the state
// advanced by the update rule over a multiplier dl (central differences);
// known values of the laws by hand; the slopes of the softening laws of
// criterion 5; the pairs without a law and the stops.
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/yield_functions.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

const double kDeg = 0.017453292519943295;

struct Block {
    std::array<double, 15> v{};
    Block(int32_t code = 0, std::vector<double> values = {}) {
        v[0] = code;
        for (std::size_t k = 0; k < values.size(); ++k) v[k + 1] = values[k];
    }
    FView<double> view() { return FView<double>(v.data(), 15); }
};

struct Words {
    std::array<double, 99> v{};
    Words(std::vector<double> values = {}) {
        for (std::size_t k = 0; k < values.size(); ++k) v[k] = values[k];
    }
    FView<double> view() { return FView<double>(v.data(), 99); }
    double &operator()(int32_t k) { return v[static_cast<std::size_t>(k - 1)]; }
};

Tensor diag(double a, double b, double c) {
    Tensor t;
    t(1, 1) = a;
    t(2, 2) = b;
    t(3, 3) = c;
    return t;
}

// A general stress: principal values turned by Rz(0.3) Rx(0.5).
Tensor turned(double s1, double s2, double s3) {
    const Tensor d = diag(s1, s2, s3);
    const double c = std::cos(0.3), s = std::sin(0.3), ca = std::cos(0.5), sa = std::sin(0.5);
    Tensor rz, rx, r;
    rz(1, 1) = rz(2, 2) = c;
    rz(1, 2) = -s;
    rz(2, 1) = s;
    rz(3, 3) = 1;
    rx(1, 1) = 1;
    rx(2, 2) = rx(3, 3) = ca;
    rx(2, 3) = -sa;
    rx(3, 2) = sa;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k) r(i, j) += rz(i, k) * rx(k, j);
    Tensor out;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k) out(i, j) += r(i, k) * d(k, k) * r(j, k);
    return out;
}

double tr(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

Tensor unpack(const Words &w, int32_t first) {
    Tensor t;
    Words c = w;
    vecmat(t, c.view().at(first), 1);
    return t;
}

void pack(Words &w, int32_t first, const Tensor &t) { matvec(w.view().at(first), t, 1); }

// One pair at one stress: blocks, state, plastic strain and a flow rule.
struct Pair {
    const char *name;
    Block crt, pot, ecr;
    Words varh;
    Tensor sig, e;
    bool associated = true; // DG = DF, else DG = DF plus a volumetric part
};

// The state after a multiplier dl, as the update applies the words of d.
Words advanced(int32_t c, int32_t h, const Words &v0, const Words &d, const Tensor &dg, double /*hmod*/, double dl) {
    Words v = v0;
    const double cc = d.v[1] - d.v[2] != 0.0 ? (1.0 + d.v[0]) / (d.v[1] - d.v[2]) : 0.0;
    auto back = [&](int32_t at, double cmod, double dmod, double ng, int32_t xat) {
        Tensor x = unpack(v0, xat), g = dg;
        Tensor n;
        for (int k = 1; k <= 9; ++k) n(k) = x(k) + dl * (2.0 / 3.0 * cmod * g(k) - dmod * ng * x(k));
        pack(v, at, n);
    };
    Words dd = d;
    switch (1000 * c + h) {
    case 2001: v(1) += dl * dd(1); break;
    case 2002: v(1) += 1000 * dl / std::sqrt(3.0); break;
    case 2003: v(1) += dl / std::sqrt(3.0); break;
    case 5001: v(1) += dl * dd(1); break;
    case 5002:
    case 5003: v(1) += dl * dd(1); break;
    case 5004: {
        const double x = dd(1) + dl * dd(7), cm = dd(2), hx = dd(3), hn = dd(4), em = dd(5), b = dd(6);
        const double x1 = 2 * hx / cm - em;
        v(1) = x < x1 ? cm * x
               : x < em ? cm * x - cm * (x - x1) * (x - x1) / (2 * (em - x1))
                        : hn + (hx - hn) * std::exp(-((x - em) / b) * ((x - em) / b));
        break;
    }
    case 6001:
    case 6006:
    case 6007:
    case 19001:
    case 19002:
    case 19006:
    case 19007: v(1) *= std::exp(cc * dl * dd(4)); break;
    case 6002: v(1) *= std::exp(dl * (cc * dd(4) + dd(6) * dd(7))); break;
    case 6003: v(1) *= std::exp(dl * (cc * dd(4) + dd(5) * dd(6))); break;
    case 6004:
    case 6005:
    case 19004:
    case 19005:
        // 6:5 hardens only: pc moves under a compacting gradient only.
        if (h == 4 || dd(2) > 0) v(1) += dl * dd(1) * dd(2);
        v(2) -= dl * dd(2);
        break;
    case 8001: v(1) += dl * tr(dg); break;
    case 24001:
    case 24002: v(1) *= std::exp(-dl * (dd(1) * dd(2) + dd(3) * dd(4))); break;
    case 25001:
    case 27001:
    case 27002: back(1, dd(7), dd(8), dd(9), 1); break;
    case 26001: {
        v(1) *= std::exp(-cc * dl * dd(4));
        Tensor a = unpack(v0, 2), a1 = unpack(d, 9), a2 = unpack(d, 21), n;
        for (int k = 1; k <= 9; ++k)
            n(k) = a(k) + dl * dd(5) * ((a2(k) - a(k)) * dd(6) * dd(8) + (a1(k) - a(k)) * dd(7));
        pack(v, 2, n);
        break;
    }
    case 30001: v(1) *= std::exp(-dl * dd(1) * dd(3)); break;
    case 30003:
        v(1) *= std::exp(-dl * dd(1) * dd(3));
        back(2, dd(4), dd(5), dd(6), 2);
        break;
    case 38003: {
        // A moves by dl HA and is put back on the sphere of norm sqrt3.
        double y[6], n2 = 0;
        for (int k = 1; k <= 6; ++k) y[k - 1] = v0.v[k - 1] + dl * dd(k);
        for (int k = 0; k < 6; ++k) n2 += (k < 3 ? 1 : 2) * y[k] * y[k];
        for (int k = 1; k <= 6; ++k) v(k) = std::sqrt(3.0) * y[k - 1] / std::sqrt(n2);
        v(7) += dl * dd(7);
        break;
    }
    case 34001:
    case 34003:
    case 36001:
    case 36003:
    case 40003: v(1) += dl * dd(1); break;
    case 41001:
    case 41003:
        v(1) += dl * dd(1);
        v(4) = dd(2);
        v(5) = dd(4);
        v(2) = v(3) + (dd(2) - v(3)) * v(1) / (v(1) + dd(3));
        break;
    default: ADD_FAILURE() << "no update for " << c << ":" << h;
    }
    return v;
}

double criterion(Pair &t, Words &v) {
    double f = 0;
    Tensor df;
    fns000(t.sig, t.crt.view(), t.ecr.view(), v.view(), f, df, 0, 0, 0, 4, 0);
    return f;
}

std::vector<Pair> consistent_pairs() {
    const Tensor a = turned(-30, -70, -120), b = turned(-100, -130, -150);
    const Tensor e = turned(-0.002, 0.0005, 0.003);
    Tensor e2 = e;
    for (int i = 1; i <= 3; ++i) e2(i, i) -= 0.002; // tr E = -0.005
    std::vector<Pair> out;
    auto add = [&](const char *n, Block c, Block p, Block h, Words v, const Tensor &s, const Tensor &pe, bool assoc) {
        out.push_back({n, c, p, h, v, s, pe, assoc});
    };
    // Back stress and kinematic state.
    const Words x6({4, -1, -3, 2, 0.5, -1.5});
    Words hiss_x({180, 2, -1, -1, 1, 0.5, -0.5});
    Words sclay({140, 0.08, -0.05, -0.03, 0.02, 0.01, -0.015});
    // A direction tensor on its sphere (norm sqrt3, six-vector norm).
    Words h2a({1.2, 0.9, 0.8, 0.15, -0.1, 0.05, 0.01});
    {
        double n2 = 0;
        for (int k = 0; k < 6; ++k) n2 += (k < 3 ? 1 : 2) * h2a.v[k] * h2a.v[k];
        for (int k = 0; k < 6; ++k) h2a.v[k] *= std::sqrt(3.0 / n2);
    }
    for (const Tensor &s : {a, b}) {
        add("38:3", Block(38, {1.0, 5, 30}), Block(39, {25, 1, 5, 30}), Block(3, {50, 1, 1}), h2a, s, e, true);
        add("2:1", Block(2, {20}), Block(), Block(1, {3000}), Words({25}), s, e, true);
        add("2:2", Block(2, {20}), Block(), Block(2, {60, 0.4}), Words({0.3}), s, e, true);
        add("2:3", Block(2, {20}), Block(), Block(3, {60, 0.4}), Words({0.3}), s, e, true);
        add("5:1", Block(5, {10, 0}), Block(), Block(1, {200}), Words({12}), s, e, true);
        add("5:1 with friction", Block(5, {10, 30}), Block(), Block(1, {200}), Words({12}), s, e, true);
        add("5:2", Block(5, {10, 30}), Block(), Block(2, {0.05, 0.3}), Words({-0.1}), s, e2, false);
        add("5:3", Block(5, {10, 30}), Block(), Block(3, {0.5, 0.2, 0.01}), Words({0.2}), s, e2, false);
        for (double x : {-0.001, 0.0015, 0.0055}) { // tr E in each of the three pieces
            Tensor ex = e;
            for (int i = 1; i <= 3; ++i) ex(i, i) += x / 3;
            add("5:4", Block(5, {10, 30}), Block(), Block(4, {100, 0.3, 0.1, 0.005, 0.003}), Words({0.1}), s, ex,
                false);
        }
        add("6:1", Block(6, {1.2, 50}), Block(), Block(1, {0.2, 0.04, 0.8}), Words({150}), s, e, true);
        add("6:1 nonassociated", Block(6, {1.2, 50}), Block(), Block(1, {0.2, 0.04, 0.8}), Words({150}), s, e, false);
        add("6:2", Block(6, {1.2, 50}), Block(), Block(2, {0.2, 0.04, 0.8, 0.5}), Words({150}), s, e, true);
        add("6:3", Block(6, {1.2, 50}), Block(), Block(3, {0.2, 0.04, 0.8, 0.5}), Words({150}), s, e, true);
        add("6:4", Block(6, {1.2, 50}), Block(), Block(4, {0.01, 0.02, 0.03, 800, 600, 400, 200}),
            Words({150, -0.015}), s, e, true);
        add("6:5", Block(6, {1.2, 50}), Block(), Block(5, {0.01, 0.02, 0.03, 800, 600, 400, 200}),
            Words({150, -0.015}), s, e, true);
        add("6:6", Block(6, {1.2, 50}), Block(), Block(6, {40, 5, 0.2, 0.04, 0.8}), Words({150}), s, e, true);
        add("6:7", Block(6, {1.2, 50}), Block(), Block(7, {1.5, 0.2, 0.04, 0.8}), Words({150}), s, e, true);
        add("8:1", Block(8, {0.002, 0.6, 100}), Block(), Block(1), Words({0.001}), s, e, false);
        add("19:1", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(1, {0.2, 0.04, 0.8}), Words({150}), s, e, true);
        add("19:4", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(4, {0.01, 0.02, 0.03, 800, 600, 400, 200}),
            Words({150, -0.015}), s, e, true);
        add("19:5", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(5, {0.01, 0.02, 0.03, 800, 600, 400, 200}),
            Words({150, -0.015}), s, e, true);
        add("19:6", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(6, {40, 5, 0.2, 0.04, 0.8}), Words({150}), s, e,
            true);
        add("19:7", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(7, {1.5, 0.2, 0.04, 0.8}), Words({150}), s, e,
            true);
        add("24:1", Block(24, {0.06, 0.5, 2.4, 5, 0, 100}), Block(), Block(1, {30}), Words({0.01}), s, e, true);
        add("24:2", Block(24, {0.06, 0.5, 2.4, 5, 0, 100}), Block(), Block(2, {30, 20}), Words({0.01}), s, e, true);
        add("25:1", Block(25, {20}), Block(), Block(1, {500, 20}), x6, s, e, true);
        add("27:1", Block(27, {20, 25}), Block(), Block(1, {500, 20}), x6, s, e, true);
        add("27:2", Block(27, {20, 25}), Block(), Block(2, {500, 20, 0.5}), x6, s, e, true);
        add("26:1", Block(26, {1.1, 30, 0.6}), Block(), Block(1, {0.2, 0.04, 0.8, 40}), sclay, s, e, true);
        // pc 150: a dilating flow at the first stress, a compacting one at the second.
        add("30:1", Block(30, {0.05, 2.2, 0, 10, 0.4}), Block(), Block(1, {25}), Words({150}), s, e, true);
        add("30:3", Block(30, {0.05, 2.2, 0, 10, 0.4}), Block(), Block(3, {25, 400, 15}), hiss_x, s, e, true);
        add("34:1", Block(34, {5, 30}), Block(35, {28}), Block(1, {0.5, 0.01}), Words({0.02}), s, e, true);
        add("34:3", Block(34, {5, 30}), Block(35, {28}), Block(3, {0.5, 0.01}), Words({0.02}), s, e, true);
        add("36:1", Block(36, {5, 30}), Block(35, {28}), Block(1, {0.5, 0.01}), Words({0.02}), s, e, true);
        add("36:3", Block(36, {5, 30}), Block(35, {28}), Block(3, {0.5, 0.01}), Words({0.02}), s, e, true);
        add("40:3", Block(40, {5, 30}), Block(35, {28}), Block(3, {0.01}), Words({0.02, 1.1, 0.4}), s, e, true);
        add("41:1", Block(41, {5, 0.9, 1.2}), Block(37, {30}), Block(1, {0.01, 35}), Words({0.02, 0, 0.9}), s, e,
            true);
        add("41:3", Block(41, {5, 0.9, 1.2}), Block(37, {30}), Block(3, {0.01, 35}), Words({0.02, 0, 0.9}), s, e,
            true);
    }
    // 19:2 above Pcs.
    add("19:2", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(2, {0.2, 0.04, 0.8}), Words({150}), b, e, true);
    return out;
}

TEST(HardeningLaws, ModulusIsMinusTheRateOfTheCriterionAlongTheUpdate) {
    for (Pair t : consistent_pairs()) {
        const int32_t c = int32_t(t.crt.v[0]), h = int32_t(t.ecr.v[0]);
        double f = 0;
        Tensor df, dg;
        fns000(t.sig, t.crt.view(), t.ecr.view(), t.varh.view(), f, df, 0, 0, 0, 4, 1);
        dg = df;
        if (!t.associated)
            for (int i = 1; i <= 3; ++i) dg(i, i) -= 0.3;
        if (c == 41) {
            // A state on its own law: R of e, Rf of the stress.
            Words d;
            double hm = 0;
            h000(t.e, t.sig, t.crt.view(), t.pot.view(), t.ecr.view(), t.varh.view(), hm, df, dg, d.view(), 0, 0, 0,
                 4);
            t.varh(4) = d(2);
            t.varh(5) = d(4);
            t.varh(2) = t.varh(3) + (d(2) - t.varh(3)) * t.varh(1) / (t.varh(1) + t.ecr.v[1]);
            fns000(t.sig, t.crt.view(), t.ecr.view(), t.varh.view(), f, df, 0, 0, 0, 4, 1);
            dg = df;
        }
        if (c == 5 && h == 4) {
            // eta on its own law at the plastic strain.
            Words d;
            double hm = 0;
            h000(t.e, t.sig, t.crt.view(), t.pot.view(), t.ecr.view(), t.varh.view(), hm, df, dg, d.view(), 0, 0, 0,
                 4);
            t.varh = advanced(c, h, t.varh, d, dg, hm, 0.0);
            fns000(t.sig, t.crt.view(), t.ecr.view(), t.varh.view(), f, df, 0, 0, 0, 4, 1);
            dg = df;
            for (int i = 1; i <= 3; ++i) dg(i, i) -= 0.3;
        }
        Words d;
        double hm = 0;
        h000(t.e, t.sig, t.crt.view(), t.pot.view(), t.ecr.view(), t.varh.view(), hm, df, dg, d.view(), 0, 0, 0, 4);
        // A step that moves the state by about 1e-6 of its size.
        const Words probe = advanced(c, h, t.varh, d, dg, hm, 1e-6);
        double move = 0, size = 1e-3;
        for (int k = 0; k < 30; ++k) {
            move = std::max(move, std::fabs(probe.v[k] - t.varh.v[k]));
            size = std::max(size, std::fabs(t.varh.v[k]));
        }
        const double dl = move > 0 ? 1e-6 * 1e-6 * size / move * 10 : 1e-6;
        Words vp = advanced(c, h, t.varh, d, dg, hm, dl), vm = advanced(c, h, t.varh, d, dg, hm, -dl);
        const double fd = -(criterion(t, vp) - criterion(t, vm)) / (2 * dl);
        EXPECT_NEAR(hm, fd, 1e-6 * std::fabs(fd) + 1e-9) << t.name << " at p " << -tr(t.sig) / 3;
    }
}

// Code 2 of criteria 34 and 36 under the flow rule 35: e = |dev(E)|d
// after the step E + dl DG (the stresses are off the compression meridian,
// where the Lode term of criterion 36 counts).
TEST(HardeningLaws, DeviatoricStrainLawUnderItsFlowRule) {
    const Tensor e = turned(-0.002, 0.0005, 0.003);
    auto measure = [](const Tensor &t) {
        Tensor d;
        deviat(d, t);
        double s = 0;
        for (int k = 1; k <= 9; ++k) s += d(k) * d(k);
        return std::sqrt(2.0 / 3.0 * s);
    };
    for (const int32_t c : {34, 36}) {
        for (const Tensor &sig : {turned(-30, -70, -120), turned(-100, -130, -150)}) {
            Block crt(c, {5, 30}), pot(35, {28, 0.5}), ecr(2, {0.5, 0.01});
            Words v({measure(e)});
            double f = 0;
            Tensor df, dg;
            fns000(sig, crt.view(), ecr.view(), v.view(), f, df, 0, 0, 0, 4, 1);
            fns000(sig, pot.view(), ecr.view(), v.view(), f, dg, 0, 0, 0, 4, 1);
            Words d;
            double h = 0;
            h000(e, sig, crt.view(), pot.view(), ecr.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
            auto at = [&](double dl) {
                Tensor t;
                for (int k = 1; k <= 9; ++k) t(k) = e(k) + dl * dg(k);
                Words w({measure(t)});
                double g = 0;
                Tensor scratch;
                fns000(sig, crt.view(), ecr.view(), w.view(), g, scratch, 0, 0, 0, 4, 0);
                return g;
            };
            const double dl = 1e-9;
            const double fd = -(at(dl) - at(-dl)) / (2 * dl);
            EXPECT_NEAR(h, fd, 1e-6 * std::fabs(fd)) << c;
        }
    }
}

TEST(HardeningLaws, KnownValuesOfTheLaws) {
    const Tensor sig = diag(-40, -40, -100); // p = 60, q = 60, sqrt(J2) = 20 sqrt3
    Tensor e;
    Tensor dg = diag(-1, -1, -2), df = diag(-0.5, -0.5, 1);
    struct Case {
        const char *name;
        Block crt, pot, ecr;
        Words varh;
        double h;
        std::vector<std::pair<int32_t, double>> d;
    };
    const double m2p = 1.44 * 60;
    const double sin28 = std::sin(28 * kDeg), sin30 = std::sin(30 * kDeg);
    const double mpsi34 = 6 * sin28 / (3 - sin28), mphi34 = 6 * sin30 / (3 - sin30);
    const Case cases[] = {
        // dk/dl = (P1/sqrt3) |DG|d, |DG|d = sqrt(2/3 dev DG : dev DG) = 2/3
        // (P1/3 for the flow dev(s)/(2 sqrt J2)), whatever the stress.
        {"2:1", Block(2, {20}), Block(), Block(1, {3000}), Words({25}), 2000.0 / std::sqrt(3.0),
         {{1, 2000.0 / std::sqrt(3.0)}}},
        {"2:3 at u 0", Block(2, {20}), Block(), Block(3, {60, 0.4}), Words({0}), 60.0 / 3, {}},
        {"2:2 at u 0", Block(2, {20}), Block(), Block(2, {60, 0.4}), Words({0}), 60000.0 / 3, {}},
        // k falls by P1 per unit multiplier; F holds k as -3k/sqrt(9 + 12 tan^2 phi).
        {"5:1", Block(5, {10, 30}), Block(), Block(1, {200}), Words({12}), -600 / std::sqrt(13.0), {{1, -200}}},
        {"5:1 at phi 0", Block(5, {10, 0}), Block(), Block(1, {200}), Words({12}), -200, {{1, -200}}},
        // pc 150: H = -(1.8/0.16) 150 tDG M^2 p with tDG = -4.
        {"6:1", Block(6, {1.2, 50}), Block(), Block(1, {0.2, 0.04, 0.8}), Words({150}), 11.25 * 150 * 4 * m2p,
         {{1, 0.8}, {2, 0.2}, {3, 0.04}, {4, 4}, {5, 150}}},
        // x = 0.015 lies in [e1, e2): a2 = 600; tDF = 0.
        {"6:4 deviatoric", Block(6, {1.2, 50}), Block(), Block(4, {0.01, 0.02, 0.03, 800, 600, 400, 200}),
         Words({150, -0.015}), 0, {{1, 600}, {2, 0}, {3, -m2p}}},
        {"8:1", Block(8, {0.002, 0.6, 100}), Block(), Block(1), Words({0.001}), -4, {}},
        {"9:1", Block(9, {0.002, 30, 0.5, 100}), Block(), Block(1, {0.002, 30, 0.5, 100}), Words({0.001}), 0, {}},
        // Pcs = (150 - 3)/1.3 = 113.08 > p: 19:2 gives 0, 19:1 the first form.
        {"19:2 below Pcs", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(2, {0.2, 0.04, 0.8}), Words({150}), 0,
         {{4, 4}, {5, 150}}},
        {"19:1 below Pcs", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(1, {0.2, 0.04, 0.8}), Words({150}),
         2 * 1.44 * 70 / 1.3 * 11.25 * 150 * 4, {{4, 4}}},
        // X = 0: H = (2/3) C DF:DG = (2/3) 500 (0.5 + 0.5 - 2).
        {"25:1", Block(25, {20}), Block(), Block(1, {500, 20}), Words(), -1000.0 / 3, {{7, 500}, {8, 20}}},
        {"27:3", Block(27, {20, 25}), Block(), Block(3, {500, 20}), Words({1, 2, 3, 0, 0, 0, 0}), -1000.0 / 3,
         {{9, 0}}},
        // 30:1 with tDG < 0 and tDF > 0 below; tm = -4.
        {"33:1", Block(33, {5, 30}), Block(), Block(1, {0.01}), Words({0.2, 0.3}), 0,
         {{1, 0.01}, {2, 0.2}, {3, 0.5}}},
        {"33:2", Block(33, {5, 30}), Block(), Block(2, {0.01, 0.9}), Words({0.2, 0.3}), 0,
         {{1, 0.01}, {2, 0.2}, {3, 0.5}, {4, 0.9}}},
        // 34:1 at e = 0: Rp = a/b; FR = -Mphi (pc + p).
        {"34:1 at e 0", Block(34, {5, 30}), Block(35, {28}), Block(1, {0.5, 0.01}), Words({0}),
         mphi34 * 65 * 50 / (60 * mpsi34), {{1, 1 / (60 * mpsi34)}}},
        {"41:1", Block(41, {5, 0.9, 1.2}), Block(37, {30}), Block(1, {0.01, 35}), Words({0.02, 1, 0.9}), 0,
         {{3, 0.01}, {5, 0.9}}},
    };
    for (const Case &c0 : cases) {
        Case t = c0;
        Words d;
        double h = 7;
        Tensor g = dg;
        h000(e, sig, t.crt.view(), t.pot.view(), t.ecr.view(), t.varh.view(), h, df, g, d.view(), 0, 0, 0, 4);
        EXPECT_NEAR(h, t.h, 1e-9 * std::fabs(t.h) + 1e-12) << t.name;
        for (auto [w, v] : t.d) EXPECT_NEAR(d(w), v, 1e-12 * std::fabs(v) + 1e-14) << t.name << " d(" << w << ")";
    }
    // 6:1 on a deviatoric flow: H = 0; 6:5 dilatant: H = 0 where 6:4 softens.
    {
        Block crt(6, {1.2, 50}), pot, e61(1, {0.2, 0.04, 0.8}), e64(4, {0.01, 0.02, 0.03, 800, 600, 400, 200}),
            e65(5, {0.01, 0.02, 0.03, 800, 600, 400, 200});
        Words v({150, -0.015}), d;
        double h = 1;
        Tensor dev = diag(1, 1, -2);
        h000(e, sig, crt.view(), pot.view(), e61.view(), v.view(), h, df, dev, d.view(), 0, 0, 0, 4);
        EXPECT_EQ(h, 0.0);
        const Tensor dil = diag(1, 1, 1);
        h000(e, sig, crt.view(), pot.view(), e64.view(), v.view(), h, dil, dev, d.view(), 0, 0, 0, 4);
        EXPECT_NEAR(h, -600 * 3 * m2p, 1e-9);
        h000(e, sig, crt.view(), pot.view(), e65.view(), v.view(), h, dil, dev, d.view(), 0, 0, 0, 4);
        EXPECT_EQ(h, 0.0);
    }
    // 30:1 with a dilating flow: H = 0, d(3) = 0.
    {
        Block crt(30, {0.05, 2.2, 0, 10, 0.4}), pot, ecr(1, {25});
        Words v({250}), d({9, 9, 9});
        double h = 1;
        Tensor up = diag(1, 1, 1);
        h000(e, sig, crt.view(), pot.view(), ecr.view(), v.view(), h, df, up, d.view(), 0, 0, 0, 4);
        EXPECT_EQ(h, 0.0);
        EXPECT_EQ(d(3), 0.0);
        EXPECT_EQ(d(1), 25.0);
    }
    // 38:3 with sm >= -1e-10: Fr = 1, so HA = 0 where s:Sl >= 0.
    {
        Block crt(38, {1.0, 5, 30}), pot, ecr(3, {50, 1, 1});
        const Tensor t = diag(30, 0, -10);
        Words v({std::sqrt(1.5), 0, -std::sqrt(1.5), 0, 0, 0}), d;
        double h = 1;
        h000(e, t, crt.view(), pot.view(), ecr.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
        EXPECT_NEAR(h, 0.0, 1e-12);
        for (int w = 1; w <= 6; ++w) EXPECT_NEAR(d(w), 0.0, 1e-12);
    }
}

// Closed forms of the laws at one or two states, computed by hand.  The
// first stress is on the compression meridian (S3 = 1): p = 60, q = 60,
// s = diag(20, 20, -40); the flow DG = DF = diag(-1, -1, -2), tDG = -4,
// |DG|d = 2/3, DF:DG = 6.  Cam-Clay pairs: (1 + e0)/(lambda - kappa) = 11.25.
TEST(HardeningLaws, HandValuesOfTheLaws) {
    const Tensor meridian = diag(-40, -40, -100), deeper = diag(-100, -100, -160); // p 60 and 120
    const Tensor extension = diag(-40, -100, -100);                              // p 80, S3 = -1
    const Tensor flow = diag(-1, -1, -2), dilating = diag(1, 1, 1);
    const Tensor ed = diag(0.01, -0.005, -0.005); // Ed:DG = 0.005
    struct Case {
        const char *name;
        Block crt, pot, ecr;
        Words varh;
        Tensor sig, e, df;
        double h;
        std::vector<std::pair<int32_t, double>> d;
    };
    const Words x123({1, 2, 3, 0, 0, 0});
    const double sin28 = std::sin(28 * kDeg), sin35 = std::sin(35 * kDeg);
    // Criterion 36 at S3 = -1: Mphi = 6 sin30/(3 + sin30), Mpsi = 6 sin28/(3 + sin28).
    const double mphi_e = 6 * 0.5 / 3.5, mpsi_e = 6 * sin28 / (3 + sin28);
    const double rp = 0.5 * 0.01 / (0.03 * 0.03); // a b/(b + e)^2 at e = 0.02
    const double rf = 6 * sin35 / (3 - sin35);
    const Case cases[] = {
        // pc (11.25 (-tDG) + 2 P4 q) M^2 p = 150 (45 + 60) 86.4.
        {"6:2", Block(6, {1.2, 50}), Block(), Block(2, {0.2, 0.04, 0.8, 0.5}), Words({150}), meridian, {}, flow,
         1360800, {{4, 4}, {5, 150}, {6, 0.5}, {7, 120}}},
        // -11.25 pc tDG M^2 p with lambda, kappa, e0 from words 4 to 6 or 3 to 5.
        {"6:6", Block(6, {1.2, 50}), Block(), Block(6, {40, 5, 0.2, 0.04, 0.8}), Words({150}), meridian, {}, flow,
         583200, {{1, 0.8}, {2, 0.2}, {3, 0.04}, {4, 4}, {5, 150}}},
        {"6:7", Block(6, {1.2, 50}), Block(), Block(7, {1.5, 0.2, 0.04, 0.8}), Words({150}), meridian, {}, flow,
         583200, {{1, 0.8}, {2, 0.2}, {3, 0.04}, {4, 4}, {5, 150}}},
        // Egg, pc 150, Pcs = 147/1.3: -dF/dpc = 2 M^2 (dp + p)/(1 + al) = 201.6/1.3
        // below Pcs, 2 M^2 (p - 0.7 pc + al dp)/1.3 = 51.84/1.3 at p = 120.
        {"19:4 below Pcs", Block(19, {1.2, 50, 10, 0.3}), Block(),
         Block(4, {0.01, 0.02, 0.03, 800, 600, 400, 200}), Words({150, -0.015}), meridian, {}, flow,
         201.6 / 1.3 * 600 * 4, {{1, 600}, {2, 4}, {3, -1.44 * 60}}},
        {"19:4 above Pcs", Block(19, {1.2, 50, 10, 0.3}), Block(),
         Block(4, {0.01, 0.02, 0.03, 800, 600, 400, 200}), Words({150, -0.025}), deeper, {}, flow,
         51.84 / 1.3 * 400 * 4, {{1, 400}, {3, -1.44 * 120}}},
        {"19:5 compacting", Block(19, {1.2, 50, 10, 0.3}), Block(),
         Block(5, {0.01, 0.02, 0.03, 800, 600, 400, 200}), Words({150, -0.005}), meridian, {}, flow,
         201.6 / 1.3 * 800 * 4, {{1, 800}}},
        {"19:5 dilating", Block(19, {1.2, 50, 10, 0.3}), Block(),
         Block(5, {0.01, 0.02, 0.03, 800, 600, 400, 200}), Words({150, -0.005}), meridian, {}, dilating, 0,
         {{1, 800}, {2, -3}}},
        {"19:6 below Pcs", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(6, {40, 5, 0.2, 0.04, 0.8}), Words({150}),
         meridian, {}, flow, 201.6 / 1.3 * 11.25 * 150 * 4, {{4, 4}, {5, 150}}},
        {"19:7 above Pcs", Block(19, {1.2, 50, 10, 0.3}), Block(), Block(7, {1.5, 0.2, 0.04, 0.8}), Words({150}),
         deeper, {}, flow, 51.84 / 1.3 * 11.25 * 150 * 4, {{1, 0.8}, {4, 4}}},
        // HiSS, x = (3R - I1)/pa = 1.95, sqrt(1 - beta S3) = sqrt(0.5):
        // t = 3 (2 gamma x - n alpha x^1.4)/(pa sqrt 0.5), H = alpha P1 t x^2.4/sqrt 0.5;
        // 24:2 adds P2 |dev DF|d = P2 |s|d/pa^2 = 20 * 0.004 to P1 t.
        {"24:1", Block(24, {0.06, 0.5, 2.4, 5, 0, 100}), Block(), Block(1, {30}), Words({0.01}), meridian, {}, flow,
         0.015455153738893546, {{1, 30}, {2, 0.007334221294086404}, {3, 0}}},
        {"24:2", Block(24, {0.06, 0.5, 2.4, 5, 0, 100}), Block(), Block(2, {30, 20}), Words({0.01}), meridian, {},
         flow, 0.021074529218734445, {{3, 20}, {4, 0.004}}},
        // S-Clay1 with alpha = 0, pm 140, M 1.1, K0 0.6 (beta = 4.2318203):
        // -(B:Ralpha) - Rv Fm = mu beta dq s:s - 11.25 pm (pm - 2p) M^2 M^2 p,
        // dq = |3 s|d = 120, s:s = 2400.
        {"26:1", Block(26, {1.1, 30, 0.6}), Block(), Block(1, {0.2, 0.04, 0.8, 40}), Words({140}), meridian, {},
         flow, 45983420.70819822, {{4, 20 * 1.21}, {6, 4.231820287169985}, {7, 0}, {8, 120}}},
        // Back stress X = diag(1, 2, 3): (2/3) C DF:DG - nG D DF:X = 2000 + 360,
        // nG = sqrt(2/3 DG:DG) = 2 over the whole DG.
        {"27:1", Block(27, {20, 25}), Block(), Block(1, {500, 20}), x123, meridian, {}, flow, 2360,
         {{1, -1}, {3, -2}, {7, 500}, {8, 20}, {9, 2}, {10, 1}, {12, 3}}},
        {"27:2", Block(27, {20, 25}), Block(), Block(2, {500, 20, 0.5}), x123, meridian, {}, flow, 2360,
         {{9, 2}}},
        // 30:3, pc 180, X = 0 and X = 2 I: with eta = 1/sqrt(1 - 0.4), gm = 0.05 * 2.2 * eta,
        // H = -gm (xb/pc)^4.2 pc^2 A tDG + (2/3) C DF:DG - nG D DF:X, xb = 10 + p of SIG - X.
        {"30:3 X 0", Block(30, {0.05, 2.2, 0, 10, 0.4}), Block(), Block(3, {25, 400, 15}), Words({180}), meridian, {},
         flow, 10312.22969244599, {{1, 25}, {3, -4}, {4, 400}, {5, 15}, {6, 2}}},
        {"30:3 X 2I", Block(30, {0.05, 2.2, 0, 10, 0.4}), Block(), Block(3, {25, 400, 15}),
         Words({180, 2, 2, 2, 0, 0, 0}), meridian, {}, flow, 11646.500024406119, {{13, 2}, {15, 2}}},
        // H1: FR = -Mphi (pc + p), Mphi = 1.2 on the meridian; Rp = 5.5556.
        {"34:3", Block(34, {5, 30}), Block(35, {28}), Block(3, {0.5, 0.01}), Words({0.02}), meridian, {}, flow,
         1.2 * 65 * rp * 2 / 3, {{1, 2.0 / 3}}},
        {"36:1 at S3 -1", Block(36, {5, 30}), Block(35, {28}), Block(1, {0.5, 0.01}), Words({0.02}), extension, {},
         flow, mphi_e * 85 * rp / (80 * mpsi_e), {{1, 1 / (80 * mpsi_e)}}},
        {"36:3 at S3 -1", Block(36, {5, 30}), Block(35, {28}), Block(3, {0.5, 0.01}), Words({0.02}), extension, {},
         flow, mphi_e * 85 * rp * 2 / 3, {{1, 2.0 / 3}}},
        // 36:2: -FR Rp de/dl with de/dl = (2/3) Ed:DG/e; |DG|d at e = 0 (Rp = a/b).
        {"36:2 at S3 -1", Block(36, {5, 30}), Block(35, {28}), Block(2, {0.5, 0.01}), Words({0.02}), extension, ed,
         flow, mphi_e * 85 * rp * 2.0 / 3 * 0.005 / 0.02, {{1, 0.01}, {2, -0.005}}},
        {"36:2 at e 0", Block(36, {5, 30}), Block(35, {28}), Block(2, {0.5, 0.01}), Words({0}), extension, {}, flow,
         mphi_e * 85 * 50 * 2 / 3, {}},
        // 40: FR = -(pc + p) M with M = VARH(2) = 1.1, Rp = a b/(b + e)^2 with a = VARH(3).
        {"40:3", Block(40, {5, 30}), Block(35, {28}), Block(3, {0.01}), Words({0.02, 1.1, 0.4}), meridian, {}, flow,
         65 * 1.1 * 0.4 * 0.01 / 0.0009 * 2 / 3, {{1, 2.0 / 3}}},
        // 41:3: (Rf - R0) b/(b + e)^2 (pc + p) |DG|d, Rf = 6 sin35/(3 - sin35);
        // d(6) = 6 s0/(3 - s0) with s0 = 3 R0/(R0 + 6) gives R0 back.
        {"41:3", Block(41, {5, 0.9, 1.2}), Block(37, {30}), Block(3, {0.01, 35}), Words({0.02, 1.1, 0.9}),
         meridian, {}, flow, (rf - 0.9) * 0.01 / 0.0009 * 65 * 2 / 3,
         {{1, 2.0 / 3}, {2, rf}, {3, 0.01}, {4, 1.2}, {5, 0.9}, {6, 0.9}}},
    };
    for (const Case &c0 : cases) {
        Case t = c0;
        Words d;
        double h = 7;
        Tensor g = flow;
        h000(t.e, t.sig, t.crt.view(), t.pot.view(), t.ecr.view(), t.varh.view(), h, t.df, g, d.view(), 0, 0, 0, 4);
        EXPECT_NEAR(h, t.h, 1e-9 * std::fabs(t.h) + 1e-12) << t.name;
        for (auto [w, v] : t.d) EXPECT_NEAR(d(w), v, 1e-9 * std::fabs(v) + 1e-14) << t.name << " d(" << w << ")";
    }
}

// Criterion 5 softening: the slope g that H and the rate of eta use.
TEST(HardeningLaws, SofteningSlopesOfDruckerPrager) {
    const Tensor sig = diag(-40, -40, -100);
    Tensor df, dg = diag(-1, -1, -1); // tDG = -3
    Block crt(5, {10, 0}), pot;
    auto rate = [&](Block ecr, double eta, double x) {
        Tensor e = diag(x / 3, x / 3, x / 3);
        Words v({eta}), d;
        double h = 0;
        h000(e, sig, crt.view(), pot.view(), ecr.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
        // At phi = 0, dF/dw = -C: H = C g tDG.
        return h / (10 * -3.0);
    };
    // 5:4: continuous slope at x1 = 2 hmax/c - epsm and at epsm.
    Block e4(4, {100, 0.3, 0.1, 0.005, 0.003});
    const double x1 = 0.001, em = 0.005;
    EXPECT_NEAR(rate(e4, 0, x1 - 1e-12), 100, 1e-6);
    EXPECT_NEAR(rate(e4, 0, x1), 100, 1e-6);
    EXPECT_NEAR(rate(e4, 0, em - 1e-12), 0, 1e-6);
    EXPECT_NEAR(rate(e4, 0, em), 0, 1e-6);
    EXPECT_NEAR(rate(e4, 0, (x1 + em) / 2), 50, 1e-9);
    // 5:3: the slope of eta = (a x + b x^2)/(1 + c x^2), which rises from 0
    // to fmax at xmax and tends to fres: 0 at xmax.
    Block e3(3, {0.5, 0.2, 0.01});
    EXPECT_NEAR(rate(e3, 0, 0.01), 0, 1e-9);
    const double a = 100, c = 0.5 / (0.3 * 1e-4), b = 0.2 * c;
    auto eta = [&](double x) { return (a * x + b * x * x) / (1 + c * x * x); };
    for (double x : {0.002, 0.006, 0.02})
        EXPECT_NEAR(rate(e3, 0, x), (eta(x + 1e-7) - eta(x - 1e-7)) / 2e-7, 1e-5 * std::fabs(rate(e3, 0, x))) << x;
    // 5:2: eta falls at 1/a per unit plastic volume change, and stops at
    // -eta_max.
    Block e2(2, {0.05, 0.3});
    for (double eta0 : {0.0, -0.1, -0.29}) {
        Words v({eta0}), d;
        double h = 0;
        Tensor e;
        h000(e, sig, crt.view(), pot.view(), e2.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
        EXPECT_NEAR(d(1), 3 / 0.05, 1e-12);
        EXPECT_NEAR(d(7), -3, 1e-15);
    }
    for (double eta0 : {-0.3, -0.31}) {
        Words v({eta0}), d;
        double h = 1;
        Tensor e;
        h000(e, sig, crt.view(), pot.view(), e2.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
        EXPECT_EQ(d(1), 0.0);
        EXPECT_EQ(h, 0.0);
    }
}

TEST(HardeningLaws, NoLawLeavesTheModulusAndTheDataAlone) {
    const Tensor sig = diag(-40, -40, -100);
    Tensor e, df = diag(1, 1, 1), dg = df;
    for (const int32_t c : {1, 4, 7, 14, 31}) {
        for (const int32_t h : {1, 2}) {
            Block crt(c, {10, 30, 5, 3, 1}), pot, ecr(h, {0.5});
            Words v({1, 2, 3}), d({4, 5, 6});
            double hm = 7;
            h000(e, sig, crt.view(), pot.view(), ecr.view(), v.view(), hm, df, dg, d.view(), 0, 0, 0, 4);
            EXPECT_EQ(hm, 7.0) << c;
            EXPECT_EQ(d(1), 4.0) << c;
        }
    }
    // Hardening code 0: H = 0, d untouched.
    Block crt(6, {1.2, 50}), pot, ecr(0);
    Words v({150}), d({4});
    double hm = 7;
    h000(e, sig, crt.view(), pot.view(), ecr.view(), v.view(), hm, df, dg, d.view(), 0, 0, 0, 4);
    EXPECT_EQ(hm, 0.0);
    EXPECT_EQ(d(1), 4.0);
    // Codes the H1 and H2 branches do not take write nothing.
    for (const auto &[c, h] : {std::pair<int32_t, int32_t>{34, 4}, {36, 5}, {38, 1}, {40, 4}}) {
        Block cr(c, {5, 30, 30}), po(35, {28}), ec(h, {0.5, 0.01});
        Words vv({0.02, 1, 0.4}), dd({4});
        double hh = 7;
        h000(e, sig, cr.view(), po.view(), ec.view(), vv.view(), hh, df, dg, dd.view(), 0, 0, 0, 4);
        EXPECT_EQ(hh, 7.0) << c;
        EXPECT_EQ(dd(1), 4.0) << c;
    }
}

// H1 rates at p = 0 and criterion 40 on the hydrostatic axis stay finite.
TEST(HardeningLaws, H1RatesAtZeroPressure) {
    Tensor e, df = diag(1, 1, 1), dg = df;
    const Tensor shear = diag(10, 0, -10); // p = 0
    for (const int32_t c : {34, 36, 40}) {
        Block crt(c, {5, 30}), pot(35, {28}), ecr(1, {0.5, 0.01});
        Words v({0.02, 1.1, 0.4}), d;
        double h = 7;
        h000(e, shear, crt.view(), pot.view(), ecr.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
        EXPECT_EQ(h, 0.0) << c;
        EXPECT_EQ(d(1), 0.0) << c;
    }
    Block crt(40, {5, 30}), pot(35, {28}), ecr(3, {0.01});
    Words v({0.02, 1.1, 0.4}), d;
    double h = 0;
    const Tensor iso = diag(-50, -50, -50);
    Tensor g = diag(-1, -1, -1);
    h000(e, iso, crt.view(), pot.view(), ecr.view(), v.view(), h, df, g, d.view(), 0, 0, 0, 4);
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_EQ(h, 0.0); // |DG|d = 0 for a volumetric flow
}

// At a deviatoric stress q = 0 the H1 laws of code 2 and, with St along
// the direction tensor A (ql = 0), the H2 surface keep finite moduli and
// data: their rates there have no direction, and the terms are 0.
TEST(HardeningLaws, RatesWithoutADeviatoricDirection) {
    Tensor e = diag(1e-3, -2e-3, 1e-3), df = diag(1, 1, 1), dg = diag(0.2, -0.4, 0.2);
    const Tensor iso = diag(-100, -100, -100);
    for (const int32_t c : {34, 36}) {
        Block crt(c, {5, 30}), pot(35, {28}), ecr(2, {0.5, 0.01});
        Words v({0.02}), d;
        double h = 7;
        h000(e, iso, crt.view(), pot.view(), ecr.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
        EXPECT_TRUE(std::isfinite(h)) << c;
        for (int32_t k = 1; k <= 6; ++k) EXPECT_TRUE(std::isfinite(d(k))) << c << " " << k;
    }
    // Criterion 38 with C = 0 (no shift) and A = I: St = SIG, Sl = 0.
    Block crt(38, {0.5, 0.0, 30}), pot(39, {10, 0.5, 0.0, 30}), ecr(3, {2.0, 0.0, 0.0});
    Words v({1, 1, 1, 0, 0, 0, 0}), d;
    double h = 7;
    h000(e, iso, crt.view(), pot.view(), ecr.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
    EXPECT_EQ(h, 0.0);
    for (int32_t k = 1; k <= 7; ++k) EXPECT_TRUE(std::isfinite(d(k))) << k;
}

class HardeningStops : public testing::ModelSandbox {};

TEST_F(HardeningStops, PairsACriterionDoesNotTake) {
    const Tensor sig = diag(-40, -40, -100);
    Tensor e, df = diag(1, 1, 1), dg = df;
    struct Case {
        int32_t c, h;
        const char *title;
    };
    const Case cases[] = {{2, 4, "Von Mises yield function"},
                          {5, 5, "Drucker Prager yield function"},
                          {6, 8, "Modified Cam Clay model yield function"},
                          {8, 2, "Vermeer model: yield function of volumetric mechanism"},
                          {9, 2, "Vermeer model: yield function of deviatoric mechanism"},
                          {19, 3, "Egg Cam Clay model yield function"},
                          {24, 3, "HISS model yield function (Desai)"},
                          {25, 4, "Prager yield function (ICRIT=25/27)"},
                          {27, 4, "Prager yield function (ICRIT=25/27)"},
                          {26, 2, "S-Clay model yield function (karstunen)"},
                          {30, 4, "Modified HISS model yield function"}};
    for (const Case &t : cases) {
        Block crt(t.c, {1.2, 50, 10, 0.3, 1, 1}), pot, ecr(t.h, {1, 1});
        Words v({150}), d;
        double h = 0;
        EXPECT_EQ(exit_status_of([&] {
                      h000(e, sig, crt.view(), pot.view(), ecr.view(), v.view(), h, df, dg, d.view(), 0, 0, 0, 4);
                  }),
                  1)
            << t.c;
        EXPECT_NE(screen().find(t.title), std::string::npos) << t.c << screen();
        EXPECT_NE(screen().find("Unknown hardening model number / IECR="), std::string::npos) << t.c;
        EXPECT_NE(status_file().find("1102"), std::string::npos) << t.c;
    }
    for (const auto &[c, h, text] :
         {std::tuple<int32_t, int32_t, const char *>{30, 2, "ARRET ROUTINE H000/ICRIT=30/IECR=2"},
          {33, 3, "ECROUISSAGE INCONNU ICRIT=33"}}) {
        Block crt(c, {0.05, 30, 0, 10, 0.4}), pot, ecr(h, {1, 1});
        Words v({150}), d;
        double hm = 0;
        EXPECT_EQ(exit_status_of([&] {
                      h000(e, sig, crt.view(), pot.view(), ecr.view(), v.view(), hm, df, dg, d.view(), 0, 0, 0, 4);
                  }),
                  1)
            << text;
        EXPECT_NE(errors().find(text), std::string::npos) << text;
    }
}

} // namespace
} // namespace voran
