// Evaluators of family 22: the conductivity tensor at the integration points
// (calk22) and at the nodes (cakn22), the capacity at the points (calc22),
// and for the tangent the derivative of the conductivity (cltk22) and of the
// capacity times the increment (clct22) at the points, by the group's law
// code IMOD (table in families/diffusion/family22.hpp).  The closed-form and
// tabulated laws are those of families/diffusion/diffusion_models.cpp; model -4
// takes the temperature 0, its law's reference of 20 degrees.
#include "families/diffusion/family22.hpp"

#include "laws/diffusion/diffusion_laws.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr int32_t kNdim = 3;

// The models whose tensor is K0 = V1..V6 and whose capacity is V7.
bool linear_model(int32_t imod) { return imod == 1 || imod == 2 || infinite_decay_3d(imod); }

FView<double> tensor_of(FView<double> tk, int32_t p) { return tk.at(9 * int64_t{p - 1} + 1); }

// Model 6: K0 + s (BETA I + (ALPHA - BETA) n n^T), s the speed and n the
// direction of the velocity v (n = 0 below the speed 1e-20).
void dispersion_tensor(FView<double> t, FView<double> v, const std::array<double, 3> &velocity) {
    scaled_base_tensor(t, v, 1.0);
    const double speed =
        std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    std::array<double, 3> n{};
    if (speed > static_cast<double>(1.0e-20f))
        for (int c = 0; c < 3; ++c) n[size_t(c)] = velocity[size_t(c)] / speed;
    const double alpha = v(7), beta = v(8);
    for (int32_t a = 1; a <= 3; ++a)
        for (int32_t b = 1; b <= 3; ++b)
            t(a + 3 * (b - 1)) += speed * ((a == b ? beta : 0.0) + (alpha - beta) * n[size_t(a - 1)] * n[size_t(b - 1)]);
}

// Model 10: the fractures of a gallery of axis through X0 = V10..V12 with
// the angles A = V13, B = V14 (degrees), n = (cos A cos B, sin A cos B,
// sin B), lie in the plane of a = cos C r + sin C n and b = r x n, r the
// radial direction of the point and C = V15; their conductivity V8 over the
// spacing V9 spreads isotropically in that plane.  A point on the axis has
// no radial direction: r = 0 there.
void chevron_tensor(FView<double> t, FView<double> v, const LawPoint &p) {
    constexpr double kDegree = 0.017453292519943295;
    const double w = v(8) / v(9);
    const double a_angle = v(13) * kDegree, b_angle = v(14) * kDegree, c_angle = v(15) * kDegree;
    const std::array<double, 3> n{std::cos(a_angle) * std::cos(b_angle), std::sin(a_angle) * std::cos(b_angle),
                                  std::sin(b_angle)};
    const std::array<double, 3> from_axis{p.x - v(10), p.y - v(11), p.z - v(12)};
    const double d = from_axis[0] * n[0] + from_axis[1] * n[1] + from_axis[2] * n[2];
    std::array<double, 3> r{};
    double rho = 0.0;
    for (int c = 0; c < 3; ++c) {
        r[size_t(c)] = from_axis[size_t(c)] - d * n[size_t(c)];
        rho += r[size_t(c)] * r[size_t(c)];
    }
    rho = std::sqrt(rho);
    for (int c = 0; c < 3; ++c) r[size_t(c)] = rho > 0.0 ? r[size_t(c)] / rho : 0.0;
    std::array<double, 3> a{}, b{r[1] * n[2] - r[2] * n[1], r[2] * n[0] - r[0] * n[2], r[0] * n[1] - r[1] * n[0]};
    for (int c = 0; c < 3; ++c) a[size_t(c)] = std::cos(c_angle) * r[size_t(c)] + std::sin(c_angle) * n[size_t(c)];
    scaled_base_tensor(t, v, 1.0);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            t(i + 3 * (j - 1)) += w * (a[size_t(i - 1)] * a[size_t(j - 1)] + b[size_t(i - 1)] * b[size_t(j - 1)]);
}

void identity_tensor(FView<double> t, double lambda) {
    for (int32_t k = 1; k <= 9; ++k) t(k) = (k == 1 || k == 5 || k == 9) ? lambda : 0.0;
}

// The velocity of model 6 interpolated at a point (0 when the module
// supplies no velocities).
std::array<double, 3> velocity_at(FView<double> n, FView<double> va, int32_t nnel) {
    std::array<double, 3> v{};
    if (va.size() < 3 * int64_t{nnel}) return v; // a module without velocities
    for (int32_t k = 1; k <= nnel; ++k)
        for (int c = 0; c < 3; ++c) v[size_t(c)] += n(k) * va(3 * int64_t{k - 1} + c + 1);
    return v;
}

} // namespace

void calk22(FView<double> tk, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t imod, int32_t &ldk, int32_t /*unused*/, int32_t nnel,
            int32_t npi, int32_t icod) {
    if (linear_model(imod) || imod == 7) {
        if (imod == 7)
            identity_tensor(tk, 1.0);
        else
            scaled_base_tensor(tk, vprop, 1.0);
        ldk = 0;
        return;
    }
    if (imod == 6 || imod == 10) {
        for (int32_t p = 1; p <= npi; ++p) {
            const FView<double> n = s.at(int64_t{p - 1} * nnel + 1);
            if (imod == 6)
                dispersion_tensor(tensor_of(tk, p), vprop, velocity_at(n, va, nnel));
            else
                chevron_tensor(tensor_of(tk, p), vprop, point_values(n, vdle, vcore, nnel, kNdim, p));
        }
    } else if (has_conductivity_law(imod)) {
        point_tensors(TensorLaw::value, tk, imod, vprop, vcore, s, vdle, FView<double>(), ldk, nnel, npi, kNdim, icod);
    } else {
        return;
    }
    ldk = 9;
}

void calc22(FView<double> capacity, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore,
            FView<double> s, FView<double> vdle, FView<double> /*unused*/, int32_t imod, int32_t &ldk, int32_t nnel,
            int32_t npi, int32_t icod) {
    if (linear_model(imod) || imod == 10 || imod == -4 || imod == 6) {
        capacity(1) = imod == 6 ? vprop(9) : vprop(7);
        ldk = 0;
        return;
    }
    if (imod == 7) {
        // The capacities and conductivities of the unfrozen and frozen states.
        for (int32_t p = 1; p <= npi; ++p)
            capacity(p) = capcal(2, point_values(s.at(int64_t{p - 1} * nnel + 1), vdle, vcore, nnel, kNdim, p).u,
                                 vprop(5), vprop.at(1), vprop.at(3));
    } else if (has_capacity_law(imod)) {
        point_capacities(capacity, imod, vprop, vcore, s, vdle, ldk, nnel, npi, kNdim, icod);
    } else {
        return;
    }
    ldk = 1;
}

void cakn22(FView<double> tk, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> va, int32_t imod, int32_t &ldk, int32_t nnel, int32_t icod) {
    if (linear_model(imod)) {
        scaled_base_tensor(tk, vprop, 1.0);
        ldk = 0;
        return;
    }
    if (imod != 6 && imod != 7 && imod != 10 && !has_conductivity_law(imod)) return;
    for (int32_t k = 1; k <= nnel; ++k) {
        const FView<double> t = tensor_of(tk, k);
        const LawPoint node = node_values(vdle, vcore, kNdim, k);
        if (imod == 6) {
            std::array<double, 3> velocity{};
            if (va.size() >= 3 * int64_t{nnel})
                for (int c = 0; c < 3; ++c) velocity[size_t(c)] = va(3 * int64_t{k - 1} + c + 1);
            dispersion_tensor(t, vprop, velocity);
        } else if (imod == 7) {
            identity_tensor(t, cphy.freezing > node.u ? vprop(4) : vprop(3));
        } else if (imod == 10) {
            chevron_tensor(t, vprop, node);
        } else {
            conductivity_law(imod, node, t, vprop, ldk, icod);
        }
    }
    ldk = 9;
}

void cltk22(FView<double> dtk, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> /*va*/, int32_t imod, int32_t &ldk, int32_t nnel, int32_t npi) {
    if (!has_conductivity_law(imod)) return;
    point_tensors(TensorLaw::derivative, dtk, imod, vprop, vcore, s, vdle, FView<double>(), ldk, nnel, npi, kNdim, 0);
    ldk = 9;
}

void clct22(FView<double> values, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore,
            FView<double> s, FView<double> vdle, FView<double> vb, int32_t imod, int32_t &ldk, int32_t nnel,
            int32_t npi) {
    if (!has_capacity_law(imod)) return;
    point_capacity_derivatives(values, imod, vprop, vcore, s, vdle, vb, ldk, nnel, npi, kNdim);
    ldk = 1;
}

} // namespace voran
