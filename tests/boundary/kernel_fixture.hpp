// Fixture of the kernel tests: the model sandbox (listing on unit 22, status
// file on 21) with the kernel records set as module EQUA sets them, and the
// eight argument arrays of a kernel call.  Reference Kelvin solutions written
// from their textbook forms.
#pragma once

#include "boundary/kernels.hpp"
#include "kernel/array.hpp"
#include "records/boundary.hpp"
#include "records/model.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace voran::testing {

using Vec3 = std::array<double, 3>;

inline constexpr double kPi = 3.141592653589793;

class KernelSandbox : public ModelSandbox {
  protected:
    FArray<int32_t> kprop = FArray<int32_t>(50);
    FArray<double> vprop = FArray<double>(700);
    FArray<double> xs = FArray<double>(12), xs2 = FArray<double>(12), x = FArray<double>(3);
    FArray<double> vn = FArray<double>(9), out = FArray<double>(3);
    FArray<int32_t> is = FArray<int32_t>(4);

    void SetUp() override {
        ModelSandbox::SetUp();
        noya = Noya{};
        noya.nnny = 4;
        noya.noya5 = elem.ncg / 2;
        noya.noya6 = 3 * elem.ncm / 4;
        rgny = Rgny{};
        is.fill(1);
    }

    // The force component (source strength) at slot k after noya word 6.
    double &force(int32_t k) { return vprop(noya.noya6 + k); }

    // The group properties of a kernel type: kprop(1..4), E and nu (or the
    // conductivity in vprop(1) for type 21).
    void group(int32_t type, int32_t inat = 1, int32_t n = 0, int32_t ind = 1) {
        kprop(1) = type;
        kprop(2) = inat;
        kprop(3) = n;
        kprop(4) = ind;
    }
    void material(double e, double nu) {
        vprop(2) = e;
        vprop(3) = nu;
    }

    // One kernel call through the dispatch.
    void call(int32_t ical, int32_t nps, int32_t ndly, int32_t kdly) {
        rgny = Rgny{ical, nps, ndly, kdly};
        libnoy(kprop.view(), vprop.view(), xs.view(), xs2.view(), x.view(), vn.view(), out.view(), is.view());
    }
    Vec3 result() const { return {out(1), out(2), out(3)}; }

    void point(int32_t i, double a, double b) {
        xs(2 * i - 1) = a;
        xs(2 * i) = b;
    }
    void point3(int32_t i, double a, double b, double c) {
        xs(3 * i - 2) = a;
        xs(3 * i - 1) = b;
        xs(3 * i) = c;
    }
    void field(double a, double b, double c = 0.0) {
        x(1) = a;
        x(2) = b;
        x(3) = c;
    }
    void normal(double a, double b, double c = 0.0) {
        vn(1) = a;
        vn(2) = b;
        vn(3) = c;
    }

    // A stop: exit status 1, the status file at 9999, and the lines written
    // on the listing and the error output by the stop.
    struct Stop {
        int status;
        std::string listing, errors, screen;
    };
    Stop stop_of(const std::function<void()> &run) {
        const std::string list_before = listing(), err_before = errors(), screen_before = screen();
        const int status = exit_status_of(run);
        return {status, listing().substr(list_before.size()), errors().substr(err_before.size()),
                screen().substr(screen_before.size())};
    }
    void expect_stop(const Stop &s) {
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(status_file(), " 9999\n");
    }
};

// Row k of the 3D Kelvin displacement at p for a unit load at s:
// [(3 - 4 nu) delta_jk + r_j r_k] / (16 pi mu (1 - nu) R).
inline Vec3 kelvin_u(const Vec3 &s, const Vec3 &p, double mu, double nu, int k) {
    const Vec3 d = {p[0] - s[0], p[1] - s[1], p[2] - s[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    Vec3 u;
    for (int j = 0; j < 3; ++j)
        u[j] = ((3.0 - 4.0 * nu) * (j == k - 1) + d[j] * d[k - 1] / (r * r)) / (16.0 * kPi * mu * (1.0 - nu) * r);
    return u;
}

// Row k of the 3D Kelvin traction at p (normal n) for a unit load at s:
// -[dr/dn ((1 - 2 nu) delta_jk + 3 r_j r_k) + (1 - 2 nu)(r_j n_k - r_k n_j)] / (8 pi (1 - nu) R^2).
inline Vec3 kelvin_t(const Vec3 &s, const Vec3 &p, const Vec3 &n, double nu, int k) {
    const Vec3 d = {p[0] - s[0], p[1] - s[1], p[2] - s[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const Vec3 e = {d[0] / r, d[1] / r, d[2] / r};
    const double drdn = e[0] * n[0] + e[1] * n[1] + e[2] * n[2];
    Vec3 t;
    for (int j = 0; j < 3; ++j)
        t[j] = -(drdn * ((1.0 - 2.0 * nu) * (j == k - 1) + 3.0 * e[j] * e[k - 1]) +
                 (1.0 - 2.0 * nu) * (e[j] * n[k - 1] - e[k - 1] * n[j])) /
               (8.0 * kPi * (1.0 - nu) * r * r);
    return t;
}

} // namespace voran::testing
