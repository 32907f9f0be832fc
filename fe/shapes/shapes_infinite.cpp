// Mapped infinite elements: the field interpolation (nodes at infinity
// dropped, so the field vanishes there) and the derivatives of the
// geometric mapping functions that jac turns into the Jacobian.
//
// Field of node k: L_a(xi) L_b(eta) (IQ6, IT4), S_k(xi, eta) L_b(zeta)
// (IH16, S_k the 8-node serendipity function), T_k(xi, eta) L_b(zeta)
// (IP12, T_k the 6-node triangle function); b is -1 or 0 in the infinite
// direction.  Mapping of node k: the same with G_b in place of L_b, the
// decay factors of the group's decay code (kprop word 1, last digit):
//   0: G- = 2A(-2t)/(1-t),          G0 = 2A(1+t)/(1-t),                A = 0.5
//   1: G- = 2A(1 - (1-t)^-2),       G0 = 2A((1-t)^-2 - 0.25),          A = 2/3
//   2: G- = 2A(1 - (1-t)^-1/2),     G0 = 2A((1-t)^-1/2 - 1/sqrt(2)),   A = 1 + 1/sqrt(2)
//   3: G- = 2A ln(1-t),             G0 = 2A(ln 2 - ln(1-t)),          A = 1/(2 ln 2)
// (code 3 keeps the single-precision ln 2 and 1/(2 ln 2) of its constants).
// IT4 maps both directions with m-(t) = -2t/(1-t), m0(t) = (1+t)/(1-t).
#include "fe/shapes/shapes.hpp"

#include "fe/shapes/shape_algebra.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <cmath>

namespace voran {

using namespace shape_algebra;

namespace {

// Value and derivative of the decay factors G- (level -1) and G0 (level 0)
// at t; false for a code outside the table.
struct Decay {
    double gm, dgm, g0, dg0;
};

bool decay_factors(int32_t code, double t, Decay &g) {
    const double u = 1.0 - t;
    switch (code) {
    case 110:
    case 210: {
        const double a2 = 2.0 * 0.5;
        g = {a2 * (-2.0 * t) / u, -a2 * 2.0 / (u * u), a2 * (1.0 + t) / u, a2 * 2.0 / (u * u)};
        return true;
    }
    case 111:
    case 211: {
        const double a2 = 2.0 * 0.6666666666666666;
        const double p = 1.0 / (u * u), dp = 2.0 / (u * u * u);
        g = {a2 * (1.0 - p), -a2 * dp, a2 * (p - 0.25), a2 * dp};
        return true;
    }
    case 112:
    case 212: {
        const double a2 = 2.0 * 1.707106781186548;
        const double p = 1.0 / std::sqrt(u), dp = 0.5 * p / u;
        g = {a2 * (1.0 - p), -a2 * dp, a2 * (p - 0.7071067811865476), a2 * dp};
        return true;
    }
    case 113:
    case 213: {
        const double a2 = 2.0 * 0.7213475108146667;
        const double p = std::log(u), dp = -1.0 / u;
        g = {a2 * p, a2 * dp, a2 * (0.6931471824645996 - p), -a2 * dp};
        return true;
    }
    default: return false;
    }
}

// The decay factor of a node level in the infinite direction, as a Dual of
// that coordinate.
template <int N> Dual<N> decay(const Dual<N> &t, const Decay &g, int level) {
    return level < 0 ? apply(t, g.gm, g.dgm) : apply(t, g.g0, g.dg0);
}

// In-plane functions of the solids: Q8 (IH16) and T6 (IP12) of the node's
// in-plane position, as Duals of (xi, eta, zeta).
using D3 = Dual<3>;

D3 q8_function(const D3 &x, const D3 &y, double px, double py) {
    if (px == 0.0) return 0.5 * (1.0 - x * x) * (1.0 + py * y);
    if (py == 0.0) return 0.5 * (1.0 + px * x) * (1.0 - y * y);
    return 0.25 * (1.0 + px * x) * (1.0 + py * y) * (px * x + py * y - 1.0);
}

D3 t6_function(const D3 &x, const D3 &y, int node) {
    const D3 l = 1.0 - x - y;
    switch (node) {
    case 1: return x * (2.0 * x - 1.0);
    case 2: return y * (2.0 * y - 1.0);
    case 3: return l * (2.0 * l - 1.0);
    case 4: return 4.0 * x * y;
    case 5: return 4.0 * y * l;
    default: return 4.0 * x * l;
    }
}

[[noreturn]] void interi2_stop(std::string_view format) {
    fwrite(esexe.listing_unit, format);
    stop_at_once({});
}

} // namespace

void intr1i(double xi, double eta, FView<int32_t> /*kn*/, FView<double> vn, FView<double> vdn, FView<double> vdm,
            FView<int32_t> kprop, std::string_view type) {
    using D2 = Dual<2>;
    const D2 x = variable<2>(xi, 0), y = variable<2>(eta, 1);
    if (chars_are(type, 3, "IQ6")) {
        static constexpr int kLevel[6][2] = {{-1, -1}, {1, -1}, {1, 0}, {-1, 0}, {0, -1}, {0, 0}};
        Decay g{};
        const bool known = decay_factors(kprop(1), eta, g);
        for (int k = 0; k < 6; ++k) {
            const D2 la = lagrange2(x, kLevel[k][0]);
            store(vn, vdn, k + 1, la * lagrange2(y, kLevel[k][1]));
            if (known) {
                const D2 map = la * decay(y, g, kLevel[k][1]);
                vdm(2 * k + 1) = map.d[0];
                vdm(2 * k + 2) = map.d[1];
            } else {
                vdm(2 * k + 1) = 0.0;
                vdm(2 * k + 2) = 0.0;
            }
        }
        return;
    }
    if (chars_are(type, 3, "IT4")) {
        static constexpr int kLevel[4][2] = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}};
        const auto m = [](const D2 &t, int level) {
            const double u = 1.0 - t.v;
            return level < 0 ? apply(t, -2.0 * t.v / u, -2.0 / (u * u)) : apply(t, (1.0 + t.v) / u, 2.0 / (u * u));
        };
        for (int k = 0; k < 4; ++k) {
            store(vn, vdn, k + 1, lagrange2(x, kLevel[k][0]) * lagrange2(y, kLevel[k][1]));
            const D2 map = m(x, kLevel[k][0]) * m(y, kLevel[k][1]);
            vdm(2 * k + 1) = map.d[0];
            vdm(2 * k + 2) = map.d[1];
        }
        return;
    }
}

void intr2i(double xi, double eta, double zeta, FView<int32_t> /*kn*/, FView<double> vn, FView<double> vdn,
            FView<double> vdm, FView<int32_t> kprop, std::string_view type) {
    const bool hexa = chars_are(type, 3, "IH16");
    if (!hexa && !chars_are(type, 3, "IP12")) interi2_stop("(///,15X,'* * * MAUVAIS TYPE D ELEMENT (INTERI2) * * *')");
    const int32_t code = kprop(1);
    const bool accepted = hexa ? (code == 110 || code == 210 || code == 111 || code == 211) : (code == 110 || code == 111);
    if (!accepted)
        interi2_stop("(///,15X,'* * * MAUVAIS TYPE DE DECROISSANCE (INTERI2) *"
                     "                                                             * *')");
    Decay g{};
    decay_factors(code, zeta, g);
    const D3 x = variable<3>(xi, 0), y = variable<3>(eta, 1), z = variable<3>(zeta, 2);
    static constexpr double kQuad[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const int per_level = hexa ? 4 : 3;
    const int inel = 4 * per_level;
    for (int k = 0; k < inel; ++k) {
        // Blocks of per_level nodes: corners at zeta = -1, corners at 0,
        // mid-sides at -1, mid-sides at 0.
        const int block = k / per_level, r = k % per_level;
        const int level = (block % 2 == 0) ? -1 : 0;
        const int plane_node = (block < 2 ? 0 : per_level) + r; // 0-based in Q8 / T6 order
        const D3 s = hexa ? q8_function(x, y, kQuad[plane_node][0], kQuad[plane_node][1])
                          : t6_function(x, y, plane_node + 1);
        store(vn, vdn, k + 1, s * lagrange2(z, level));
        const D3 map = s * decay(z, g, level);
        for (int a = 0; a < 3; ++a) vdm(3 * k + 1 + a) = map.d[a];
    }
}

} // namespace voran
