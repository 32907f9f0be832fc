// Closed-form conduction, capacity and exchange laws of the diffusion
// families (models -3 and -4 of families 21 and 22, exchange models -3 and
// -4 of families 23 and 24, the multilayer aquifer of model 5).  Components,
// units and tensor layouts: laws/diffusion/diffusion_laws.hpp.
#include "laws/diffusion/diffusion_laws.hpp"

#include "kernel/stop.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// Position of the base capacity C0, and of the word before the humidity
// parameters A, B, Q, LONG, TEMP.
int32_t capacity_slot() { return codl.ndim == 3 ? 7 : 4; }

// Exchange coefficient CE / (1 - u)^power; 1 - u = 0 has no value.
double exchange_over(double u, FView<double> vprop, int power, const char *routine) {
    // Only an exact u = 1 stops the run, since any other value has a finite quotient. The message
    // names the calling law through routine and the current element.
    const double d = 1.0 - u;
    if (d == 0.0) {
        const std::string e = std::to_string(assmie.element);
        const std::string name(routine);
        stop_at_once({" STOP : " + name + " - element " + e +
                          " : coefficient d echange CE/(1-u) infini pour u = 1",
                      " STOP : " + name + " - element " + e + ": exchange coefficient CE/(1-u) is infinite at u = 1"});
    }
    // With CE = 2 and u = 0.5, power 1 gives 4 and power 2 gives 8, its derivative in u.
    return power == 1 ? vprop(1) / d : vprop(1) / (d * d);
}

} // namespace

// K0 is symmetric, so each off-diagonal word is written twice and storage by columns or by rows
// reads the same.
void scaled_base_tensor(FView<double> tensor, FView<double> vprop, double factor) {
    if (codl.ndim == 2) {
        tensor(1) = factor * vprop(1);
        tensor(2) = factor * vprop(3);
        tensor(3) = factor * vprop(3);
        tensor(4) = factor * vprop(2);
    } else if (codl.ndim == 3) {
        // The properties list the diagonal first, then KXY, KYZ, KXZ, so they are reordered here
        // instead of copied straight through.
        const double kx = vprop(1), ky = vprop(2), kz = vprop(3), kxy = vprop(4), kyz = vprop(5), kxz = vprop(6);
        const double t[9] = {kx, kxy, kxz, kxy, ky, kyz, kxz, kyz, kz};
        for (int32_t k = 1; k <= 9; ++k) tensor(k) = factor * t[k - 1];
    }
}

void aknl(double u, double, double, double, FView<double> tensor, FView<double> vprop) {
    scaled_base_tensor(tensor, vprop, 1.0 + u);
}

void atknl(double, double, double, double, FView<double> tensor, FView<double> vprop) {
    scaled_base_tensor(tensor, vprop, 1.0);
}

void aknlt(double u, double t, double, double, double, FView<double> tensor, FView<double> vprop) {
    const int32_t k = capacity_slot();
    const double a = vprop(k + 1), b = vprop(k + 2), q = vprop(k + 3);
    double length = vprop(k + 4), time = vprop(k + 5);
    // An exact 0 becomes 20, hence TK = 293, where both temperature factors equal 1 and f reduces
    // to LONG^2 / TEMP A exp(B u).
    const double theta = t == 0.0 ? 20.0 : t;
    const double tk = theta + 273.0;
    if (length == 0.0) length = 1.0;
    if (time == 0.0) time = 1.0;
    const double f = length * length / time * a * std::exp(b * u) * tk / 293.0 *
                     std::exp(q * (1.0 / 293.0 - 1.0 / tk));
    scaled_base_tensor(tensor, vprop, f);
}

void atknlt(double u, double t, double x, double y, double z, FView<double> tensor, FView<double> vprop) {
    const int32_t ndim = codl.ndim;
    // Leaving here keeps tensor untouched for another dimension, which the zeroing loop below
    // would otherwise overwrite.
    if (ndim != 2 && ndim != 3) return;
    double work[9] = {};
    // u enters f only through exp(B u), so the derivative is B times the law itself, evaluated
    // into a scratch array.
    aknlt(u, t, x, y, z, FView<double>(work, 9), vprop);
    const double b = vprop(capacity_slot() + 2);
    for (int32_t k = 1; k <= ndim * ndim; ++k) tensor(k) = 0.0;
    for (int32_t i = 1; i <= ndim; ++i) {
        // Diagonal positions by columns are 1 and 4 in 2D, and 1, 5 and 9 in 3D.
        const int32_t d = (i - 1) * ndim + i;
        tensor(d) = b * work[d - 1];
    }
}

double cnl(double u, double, double, double, FView<double> vprop) { return (1.0 + u) * vprop(capacity_slot()); }

double ctnl(double, double, double, double, FView<double> vprop) { return vprop(capacity_slot()); }

double echnl(double u, double, double, double, FView<double> vprop) { return exchange_over(u, vprop, 1, "ECHNL"); }

double echtnl(double u, double, double, double, FView<double> vprop) {
    return exchange_over(u, vprop, 2, "ECHTNL");
}

// The law is linear in u and vanishes at u = 2 C100 - Ceq, which is why ectnlt ignores u.
double echnlt(double u, double, double, double, FView<double> vprop) {
    const double b = vprop(1), c100 = vprop(2), ceq = vprop(3), length = vprop(4), time = vprop(5);
    return b * (2.0 * c100 - ceq - u) * length / time;
}

double ectnlt(double, double, double, double, FView<double> vprop) {
    return -vprop(1) * vprop(4) / vprop(5);
}

void aknapp(double h, FView<double> tensor, FView<double> vprop, FView<double> zb, int32_t p) {
    const int32_t nl = nappe.nl;
    const auto counts = [](int32_t layer) { return nappe.all_layers == 1 || nappe.switches(layer) != 0; };
    double kx = 0.0, ky = 0.0, kxy = 0.0, thickness = 0.0;
    const auto add = [&](int32_t layer, double depth) {
        if (!counts(layer)) return;
        const int64_t base = 4 * int64_t{layer - 1};
        kx += depth * vprop(base + 1);
        ky += depth * vprop(base + 2);
        kxy += depth * vprop(base + 3);
        thickness += depth;
    };
    // The head lies in layer b; the layers below it are saturated whole.
    int32_t b = nl;
    // With bottoms 0, 10, 20 and h = 15, layer 1 adds its full 10 and layer 2 adds 5. A head equal
    // to a bottom belongs to the layer beneath it; above the last bottom, b stays nl.
    for (int32_t j = 2; j <= nl; ++j) {
        if (h <= zb(j)) {
            b = j - 1;
            break;
        }
        add(j - 1, zb(j) - zb(j - 1));
    }
    add(b, h - zb(b));
    // The thickness test avoids dividing by zero when the switches exclude every layer reached;
    // the tensor is then zero.
    if (nappe.all_layers == 0 && thickness > 0.0) {
        kx /= thickness;
        ky /= thickness;
        kxy /= thickness;
    }
    tensor(1) = kx;
    tensor(2) = kxy;
    tensor(3) = kxy;
    tensor(4) = ky;
    // The storage word comes from layer b even when its switch leaves it out of the sums.
    if (p >= 1 && p <= 16) aknap.values(p) = vprop(4 * int64_t{b - 1} + 4);
}

double capcal(int32_t option, double t, double latent, FView<double> c, FView<double> lambda) {
    const int32_t s = t >= 0.0 ? 1 : 2;
    // The 0.1 keeps the latent term finite, with a peak of 5 L at T = 0. For L = 10, T = 0.9 and
    // C(1) = 2, the capacity is 5 + 2 = 7.
    const double capacity = 0.5 * latent / (std::fabs(t) + 0.1) + c(s);
    return option == 2 ? capacity / lambda(s) : capacity;
}

} // namespace voran
