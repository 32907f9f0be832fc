// The new crack lips between the old and the new rosette of a crack and the
// closed contour that the remesher fills: the lips are lines parallel to the
// crack path at half the opening on each side, with points spaced about the
// shortest transition edge.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kLipPoints = 1000; // NFMAX, the capacity of a lip list
constexpr double kDegree = 0.017453292519943295;

void room_for(int32_t n) {
    if (n > kLipPoints) stop_with_text(" CPFRT NFOI > NFMAX ");
}

// The number of whole spacings h in the length d of a lip of crack i,
// checked before it becomes an integer: past the lip capacity it is the
// capacity's stop; a length that is not finite (a tip at no finite place)
// or a spacing of 0 gives no count at all and is refused, naming both.
int32_t spacings(double d, double h, int32_t i) {
    const double q = d / h;
    if (q >= 0.0 && q <= kLipPoints) return static_cast<int32_t>(q);
    if (q > kLipPoints && std::isfinite(q)) room_for(kLipPoints + 1);
    const auto real = [](double v) { return std::string(trim(fformat1("(1P,E12.5)", v))); };
    const std::string crack = std::to_string(i), ratio = real(q), most = std::to_string(kLipPoints);
    print_empty_line();
    print_message(" **** MECR : fissure " + crack + " : levre de longueur " + real(d) + " pour un pas de " + real(h) +
                  " : " + ratio + " pas, plus de " + most + " ****");
    print_message(" **** MECR: crack " + crack + ": lip of length " + real(d) + " for a spacing of " + real(h) + ": " +
                  ratio + " spacings, more than " + most + " ****");
    gsterr("CPFRON", 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

// The straight advance: points from the old outer lip points A and B along
// the crack path.
void straight(std::array<double, 2> t0, std::array<double, 2> t1, std::array<double, 2> a,
              std::array<double, 2> b, FView<double> xd, FView<double> yd, FView<double> xg, FView<double> yg,
              double h, int32_t i, int32_t &n1, int32_t &n2) {
    const double d = std::hypot(cnpf.real(55 + i + 22 * 8) - b[0], cnpf.real(66 + i + 22 * 8) - b[1]);
    const int32_t n = spacings(d, h, i);
    n2 = 0;
    if (n == 0) {
        n1 = d > h / 2 ? 1 : 0;
        if (n1 == 1) {
            xd(1) = b[0];
            yd(1) = b[1];
            xg(1) = a[0];
            yg(1) = a[1];
        }
        return;
    }
    const double len = std::hypot(t1[0] - t0[0], t1[1] - t0[1]);
    const double ux = (t1[0] - t0[0]) / len, uy = (t1[1] - t0[1]) / len;
    n1 = (d - 2 * h) / h < 0.5 ? 2 : 3;
    const double step = d / n1;
    for (int32_t k = 0; k < n1; ++k) {
        xd(k + 1) = b[0] + k * step * ux;
        yd(k + 1) = b[1] + k * step * uy;
        xg(k + 1) = a[0] + k * step * ux;
        yg(k + 1) = a[1] + k * step * uy;
    }
}

} // namespace

void cpfron(std::array<double, 2> t0, std::array<double, 2> t1, double &r, std::array<double, 2> a,
            std::array<double, 2> b, FView<double> xd, FView<double> yd, FView<double> xg, FView<double> yg,
            double a0, double a1, double g, int32_t i, int32_t &n1, int32_t &n2) {
    const double h = epsi.word(11 + i);
    if (prog1.deviated(i) == 0) {
        straight(t0, t1, a, b, xd, yd, xg, yg, h, i, n1, n2);
        return;
    }
    a0 *= kDegree;
    a1 *= kDegree;
    g /= 2.0;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);

    // The old part, along the old direction from A and B.
    const double d = std::hypot(t0[0] - g * s0 - a[0], t0[1] + g * c0 - a[1]);
    const int32_t n = spacings(d, h, i);
    double step = 0.0;
    if (n == 0) {
        n1 = 1;
    } else {
        const double rest = d - n * h;
        if (rest / h >= 0.5) {
            n1 = n + 1;
            step = d / (n + 1);
        } else {
            n1 = n;
            step = h + rest / n;
        }
    }
    room_for(n1);
    for (int32_t k = 0; k < n1; ++k) {
        xd(k + 1) = b[0] + k * step * c0;
        yd(k + 1) = b[1] + k * step * s0;
        xg(k + 1) = a[0] + k * step * c0;
        yg(k + 1) = a[1] + k * step * s0;
    }

    // A reversed direction: the cosine of a half turn computes to about
    // 6e-17, never to 0, so it is compared with a tolerance.
    const double cb = std::cos((a0 - a1) / 2.0);
    if (std::abs(cb) <= 1e-12) stop_with_text(" PB GEOMETRIE CPFRON ");
    const double e = std::hypot(t1[0] - t0[0], t1[1] - t0[1]) - r;
    if (e < 0.0) {
        straight(t0, t1, a, b, xd, yd, xg, yg, h, i, n1, n2);
        return;
    }

    // The corners where the old and the new lip lines meet.
    const double q = g / (2.0 * cb * std::abs(cb));
    const double kx = q * (s0 + s1), ky = -q * (c0 + c1);
    const int32_t m = spacings(e, h, i);
    if (m == 0) {
        if (e >= h / 2) {
            n2 = 1;
            room_for(n1 + n2);
            xd(n1 + 1) = t0[0] + kx;
            yd(n1 + 1) = t0[1] + ky;
            xg(n1 + 1) = t0[0] - kx;
            yg(n1 + 1) = t0[1] - ky;
        } else {
            // The new rosette grows to close the gap.
            n2 = 0;
            const double f = (r + e) / r;
            for (int32_t p = 1; p <= 9; ++p) {
                double &x = cnpf.real(55 + i + 22 * (p - 1));
                double &y = cnpf.real(66 + i + 22 * (p - 1));
                x = t1[0] + (x - t1[0]) * f;
                y = t1[1] + (y - t1[1]) * f;
            }
            r += e;
        }
        return;
    }
    n2 = m / 2 + 1;
    room_for(n1 + n2);
    const double sp = e / n2;
    for (int32_t k = 0; k < n2; ++k) {
        const int32_t p = n1 + k + 1;
        xd(p) = t0[0] + g * s1 + k * sp * c1;
        yd(p) = t0[1] - g * c1 + k * sp * s1;
        xg(p) = t0[0] - g * s1 + k * sp * c1;
        yg(p) = t0[1] + g * c1 + k * sp * s1;
    }
    xd(n1 + 1) = t0[0] + kx;
    yd(n1 + 1) = t0[1] + ky;
    xg(n1 + 1) = t0[0] - kx;
    yg(n1 + 1) = t0[1] - ky;
}

void cpfrt(FView<double> vcorg, FView<double> vcsta, FView<int32_t> list2, int32_t i, int32_t &ncont,
           FView<int32_t> nodes) {
    std::vector<double> lists(4 * static_cast<std::size_t>(kLipPoints));
    auto list = [&](int32_t k) { return FView<double>(lists.data() + k * kLipPoints, kLipPoints); };
    FView<double> xd = list(0), yd = list(1), xg = list(2), yg = list(3);
    double r = cnpf.rayr(i);
    int32_t n1 = 0, n2 = 0;
    cpfron({capf.xypf(i, 1), capf.xypf(i, 2)}, {cnpf.xypf(i, 1), cnpf.xypf(i, 2)}, r,
           {capf.point(i, 1, 1), capf.point(i, 1, 2)}, {capf.point(i, 9, 1), capf.point(i, 9, 2)}, xd, yd, xg, yg,
           capf.angle(i), cnpf.angle(i), capf.opening(i), i, n1, n2);
    cnpf.rayr(i) = r;
    nstat.word(i) += 2 * (n1 + n2);
    const int32_t n = n1 + n2;
    if (n > kLipPoints) stop_with_text(" CPFRT NFOI > NFMAX ");

    // The contour must fit vcsta: CSTA reals, x and y per point.
    const int32_t total = 9 + 2 * n + ncont;
    const int64_t room = std::min<int64_t>(csta.value, vcsta.size()) / 2;
    if (total > room || total > nodes.size())
        stop_with_text(" CPFRT : " + std::to_string(total) + " POINTS DE CONTOUR > CSTA/2 = " + std::to_string(room));
    // Beside each point the node of the current mesh that it is: the kept
    // nodes, and the old rosette's outer lip nodes B and A, where the lips
    // start when they have points (n1 >= 1); 0 for a point of its own.
    int32_t p = 0;
    auto put = [&](double x, double y, int32_t node) {
        ++p;
        vcsta(2 * int64_t{p} - 1) = x;
        vcsta(2 * int64_t{p}) = y;
        nodes(p) = node;
    };
    const int32_t nolg = n1 >= 1 ? capf.node(i) : 0, nold = n1 >= 1 ? capf.node(11 + i) : 0;
    for (int32_t k = 1; k <= 9; ++k) put(cnpf.real(55 + i + 22 * (k - 1)), cnpf.real(66 + i + 22 * (k - 1)), 0);
    for (int32_t k = n; k >= 1; --k) put(xd(k), yd(k), k == 1 ? nold : 0);
    for (int32_t k = 1; k <= ncont; ++k)
        put(vcorg(2 * int64_t{list2(k)} - 1), vcorg(2 * int64_t{list2(k)}), list2(k));
    for (int32_t k = 1; k <= n; ++k) put(xg(k), yg(k), k == 1 ? nolg : 0);
    ncont = total;
}

} // namespace voran
