// DEPGMS curves of option GMS: from the stored history of one node (the
// first monitored node), function curves "PLAS" on the sequential results
// file of the load factor, stresses and invariants against the
// displacements, q against p, and stress and strain invariants against the
// principal plastic and total strains.
//
// Principal values of a stress or strain vector: in 2D the in-plane pair of
// (xx, yy, xy), V1,2 = (xx + yy)/2 +- sqrt(((xx - yy)/2)^2 + xy^2) at the
// angle (1/2) atan2(2 xy, xx - yy) (degrees) of V1, and V3 = zz; in 3D the
// eigenvalues of the full tensor, largest first.  Invariants of
// (V1, V2, V3): p = -(V1 + V2 + V3)/3, q = sqrt(((V1 - V2)^2 + (V2 - V3)^2
// + (V1 - V3)^2)/2).  Compression is negative: p > 0 in compression.
#include "kernel/fortio/format.hpp"
#include "laws/classical/classical.hpp"
#include "output/function_curves.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace voran {

namespace {

// V1, V2, V3 and the angle of V1 (2D; 0 in 3D).
struct Principal {
    std::array<double, 3> v{};
    double angle = 0.0;
};

Principal principal(FView<double> vector, int64_t at, int32_t ndim) {
    Principal p;
    if (ndim == 2) {
        const double a = vector(at), b = vector(at + 1), t = vector(at + 2);
        const double c = (a + b) / 2.0, r = std::hypot((a - b) / 2.0, t);
        p.v = {c + r, c - r, vector(at + 3)};
        p.angle = 0.5 * std::atan2(2.0 * t, a - b) * 180.0 / std::numbers::pi;
        if (0.01 * std::fabs(p.v[0]) > std::fabs(p.v[0] - p.v[1])) p.angle = 0.0;
        return p;
    }
    Tensor t, d1, d2, d3;
    rvcone(0, vector.at(at), t, 3, 1);
    dersig(t, p.v, d1, d2, d3, 0);
    return p;
}

double mean_p(const Principal &p) { return -(p.v[0] + p.v[1] + p.v[2]) / 3.0; }
double deviator_q(const Principal &p) {
    const double a = p.v[0] - p.v[1], b = p.v[1] - p.v[2], c = p.v[0] - p.v[2];
    return std::sqrt((a * a + b * b + c * c) / 2.0);
}

// The curves asked by NCOURB, written in the order they are met.
class Curves {
  public:
    Curves(int32_t ncourb, int32_t ns) : ncourb_(ncourb), ns_(ns) {}
    // Curve `number` of the points (x(k), y(k)), k = 1..ns, after the
    // origin when `origin`.
    template <class X, class Y>
    void write(int32_t number, std::string_view absc, std::string_view ordo, X x, Y y, bool origin = true) const {
        if (ncourb_ != number && ncourb_ != 99) return;
        const int32_t first = origin ? 1 : 0, n = ns_ + first;
        FArray<double> vx(std::max(n, 1)), vy(std::max(n, 1));
        vx(1) = vy(1) = 0.0;
        for (int32_t k = 1; k <= ns_; ++k) {
            vx(k + first) = x(k);
            vy(k + first) = y(k);
        }
        sofonc("PLAS", absc, ordo, n, vx, vy);
    }

  private:
    int32_t ncourb_, ns_;
};

} // namespace

void depgms(FView<double> u, FView<double> vft, FView<double> s, FView<double> ep, FView<double> vprop,
            FView<int32_t> kprop, int32_t nstok, int32_t numo, int32_t ncourb) {
    const int32_t ndim = codl.ndim, ncmp = 2 * ndim, ns = nstok;
    // The first node's values at stored increment k.
    const auto at_u = [&](int32_t k) { return int64_t{ndim} * numo * (k - 1); };
    const auto at_v = [&](int32_t k) { return int64_t{ncmp} * numo * (k - 1); };
    // The normal components of a vector.
    const std::array<int32_t, 3> normal = ndim == 2 ? std::array<int32_t, 3>{1, 2, 4} : std::array<int32_t, 3>{1, 2, 3};
    static constexpr const char *displacement[3] = {"U", "V", "W"}, *stress[3] = {"Sxx", "Syy", "Szz"};
    static constexpr const char *plastic[3] = {"EPSP1", "EPSP2", "EPSP3"}, *total[3] = {"EPS1", "EPS2", "EPS3"};
    static constexpr const char *principal_stress[3] = {"SIG1", "SIG2", "SIG3"};
    const Curves curves(ncourb, ns);

    fwrite(eclav.screen, "(5X,'Passage dans le module de stockage DEPGMS')");
    const auto disp = [&](int32_t i) { return [&, i](int32_t k) { return u(at_u(k) + i); }; };
    const auto load = [&](int32_t k) { return vft(k); };
    for (int32_t i = 1; i <= ndim; ++i) curves.write(1, displacement[i - 1], "VFT", disp(i), load);
    for (int32_t i = 1; i <= ndim; ++i)
        curves.write(2, displacement[i - 1], stress[i - 1], disp(i),
                     [&, i](int32_t k) { return s(at_v(k) + normal[static_cast<std::size_t>(i - 1)]); });

    std::vector<Principal> ps(static_cast<std::size_t>(ns) + 1), pep(ps.size()), pet(ps.size());
    for (int32_t k = 1; k <= ns; ++k) ps[static_cast<std::size_t>(k)] = principal(s, at_v(k) + 1, ndim);
    const auto p = [&](int32_t k) { return mean_p(ps[static_cast<std::size_t>(k)]); };
    const auto q = [&](int32_t k) { return deviator_q(ps[static_cast<std::size_t>(k)]); };
    for (int32_t i = 1; i <= ndim; ++i) curves.write(3, displacement[i - 1], "Q", disp(i), q);
    curves.write(11, "P", "Q", p, q, false);
    curves.write(12, "P", "Q/P", p, [&](int32_t k) { return q(k) / p(k); }, false);

    for (int32_t k = 1; k <= ns; ++k) pep[static_cast<std::size_t>(k)] = principal(ep, at_v(k) + 1, ndim);
    const auto value = [](const std::vector<Principal> &v, int32_t j) {
        return [&v, j](int32_t k) { return v[static_cast<std::size_t>(k)].v[static_cast<std::size_t>(j - 1)]; };
    };
    for (int32_t j = 1; j <= 3; ++j) curves.write(13, plastic[j - 1], "Q", value(pep, j), q);
    // Plastic volume change: the negated sum of the normal components.
    const auto evp = [&](int32_t k) {
        double sum = 0.0;
        for (int32_t c : normal) sum += ep(at_v(k) + c);
        return -sum;
    };
    for (int32_t j = 1; j <= 3; ++j) curves.write(14, plastic[j - 1], "EPSVOLPLAS", value(pep, j), evp);

    // The elastic strains by the inverse of the elastic law of group 1, in
    // place of the stresses; the total strains add the plastic ones.
    const double e = vprop(2), nu = vprop(3);
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    for (int32_t k = 1; k <= ns; ++k) {
        Tensor sig, eps;
        rvcone(0, s.at(at_v(k) + 1), sig, ndim, 1);
        calcon(sig, eps, e, nu, vprop, kprop(1), inat, 2);
        rvcone(0, s.at(at_v(k) + 1), eps, ndim, 2);
        FArray<double> total_strain(ncmp);
        for (int32_t c = 1; c <= ncmp; ++c) total_strain(c) = s(at_v(k) + c) + ep(at_v(k) + c);
        pet[static_cast<std::size_t>(k)] = principal(total_strain.view(), 1, ndim);
    }
    const auto epsv = [&](int32_t k) { return mean_p(pet[static_cast<std::size_t>(k)]); };
    const auto epsd = [&](int32_t k) { return deviator_q(pet[static_cast<std::size_t>(k)]); };
    for (int32_t j = 1; j <= 3; ++j)
        curves.write(21, total[j - 1], principal_stress[j - 1], value(pet, j), value(ps, j));
    for (int32_t j = 1; j <= 3; ++j) curves.write(22, total[j - 1], "EPSVOL", value(pet, j), epsv);
    for (int32_t j = 1; j <= 3; ++j) curves.write(23, total[j - 1], "EPSVOLPLAS", value(pet, j), evp);
    curves.write(24, "EPSVOL", "EPSDEV", epsv, epsd);
    fwrite(eclav.screen, "(5X,'Fin du module de stockage DEPGMS')");
}

} // namespace voran
