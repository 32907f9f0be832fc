// Mass and self weight of the curved shells "COT6" and "COQ8", integrated
// over the volume with their own rule (int5m: the twelve points of the
// stiffness for COT6, Gauss 3 x 3 in the plane times 2 through the thickness
// for COQ8) rather than the stored one.  The consistent mass
// rho integral A^T A dV (A the displacement at a point, calvn) gives no
// inertia to the rotation about a nodal normal; a small one, 1e-4 times the
// smallest mean diagonal term of a node, is added there, except in module
// MODE, so that the drilling rotations add no modes.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"

#include "fe/local_frames.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

// The integration block of the mass rule: zeta, weights, N and derivatives
// at the points ((3 n + 2) x 18 words at most).
struct MassRule {
    std::array<double, 26 * 18> q{};
    int32_t npi = 0, n = 0;
    MassRule(FView<int32_t> kn, int32_t nodes, std::string_view type) : n(nodes) {
        int5m(kn, FView<double>(q.data(), int64_t(q.size())), npi, n, type);
    }
    double zeta(int32_t p) const { return q[size_t(p - 1)]; }
    double weight(int32_t p) const { return q[size_t(npi + p - 1)]; }
    FView<double> vn(int32_t p) { return FView<double>(q.data() + 2 * npi + (p - 1) * n, n); }
    FView<double> vdn(int32_t p) { return FView<double>(q.data() + npi * (n + 2) + (p - 1) * 2 * n, 2 * n); }
};

// det J at point p of the rule.
double volume_factor(MassRule &rule, int32_t p, FView<double> x, FView<double> h, curved::Nodes &nodes) {
    std::array<double, 9> jinv{}, unused{};
    double detj = 0.0;
    const FView<double> frame(unused.data(), 3);
    jacmc(x, rule.vn(p), rule.vdn(p), h, rule.zeta(p), nodes.normals(), FView<double>(jinv.data(), 9), detj, frame,
          frame, frame, 0, rule.n);
    return detj;
}

} // namespace

namespace curved {

void add_point_mass(FView<double> m, int32_t ndof, FView<double> a, double f) {
    for (int32_t j = 1; j <= ndof; ++j)
        for (int32_t i = 1; i <= j; ++i) {
            const int64_t ai = 3 * int64_t(i - 1), aj = 3 * int64_t(j - 1);
            m(i + int64_t(j - 1) * ndof) += f * (a(ai + 1) * a(aj + 1) + a(ai + 2) * a(aj + 2) + a(ai + 3) * a(aj + 3));
        }
}

double translation_mass(FView<double> m, int32_t n) {
    const int64_t ndof = 6 * int64_t{n};
    double total = 0.0;
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < n; ++b) total += m(6 * a + 1 + 6 * b * ndof);
    return total;
}

} // namespace curved

void mas05(FView<double> m, FView<double> h, double rho, FView<double> x, FView<int32_t> kn, int32_t n, int32_t ndle,
           int32_t nrep, FView<int32_t> krep, FView<double> vrep, std::string_view type) {
    MassRule rule(kn, n, type);
    const int64_t terms = int64_t{ndle} * ndle;
    for (int64_t i = 1; i <= terms; ++i) m(i) = 0.0;
    curved::Nodes nodes(kn, x, n);
    auto at = [&](int64_t i, int64_t j) -> double & { return m(i + (j - 1) * ndle); };
    std::array<double, 3 * 48> a{};
    const FView<double> va(a.data(), int64_t(a.size()));
    for (int32_t p = 1; p <= rule.npi; ++p) {
        std::fill(a.begin(), a.end(), 0.0);
        calvn(rule.vn(p), rule.zeta(p), h, nodes.normals(), n, va);
        curved::add_point_mass(m, ndle, va, rho * rule.weight(p) * volume_factor(rule, p, x, h, nodes));
    }
    // The smallest mean diagonal term of a node's translations or rotations.
    double smallest = 0.0;
    for (int32_t k = 0; k < n; ++k)
        for (int32_t part = 0; part < 2; ++part) {
            double mean = 0.0;
            for (int32_t i = 1; i <= 3; ++i) mean += std::fabs(at(6 * k + 3 * part + i, 6 * k + 3 * part + i));
            mean /= 3.0;
            smallest = k == 0 && part == 0 ? mean : std::min(smallest, mean);
        }
    curved::complete_lower(m, ndle);
    rigoz_full(modex.keyword == "MODE" ? 0.0 : 1e-4 * smallest, nodes.normals(), n, m);
    calmas.mass = curved::translation_mass(m, n);
    charep(m, ndle, 6, 1, 3, nrep, krep, vrep);
    curved::pack(m, ndle);
}

void poi568(FView<int32_t> kn, FView<double> f, FView<double> h, FView<double> x, FView<double> p, int32_t n,
            std::string_view type) {
    MassRule rule(kn, n, type);
    for (int32_t i = 1; i <= 6 * n; ++i) f(i) = 0.0;
    curved::Nodes nodes(kn, x, n);
    for (int32_t q = 1; q <= rule.npi; ++q) {
        const double dv = volume_factor(rule, q, x, h, nodes) * rule.weight(q);
        const FView<double> vn = rule.vn(q);
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t i = 1; i <= 3; ++i) f(6 * (k - 1) + i) += vn(k) * p(i) * dv;
    }
}

} // namespace voran
