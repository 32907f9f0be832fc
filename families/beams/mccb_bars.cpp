// Bars under the laws of module MCCB: tangent and internal forces
// (rigmccb07, rigmccb08), nodal axial stresses (strssmccb07, strssmccb08),
// the axial law plstbarr and the shape functions intrbarr.  Stresses and
// strains are axial; units those of the group's data.
#include "families/beams/mccb_bars.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// The chord of the bar: L and the direction cosines c.
struct Chord {
    std::array<double, 3> delta{}, c{};
    double l = 0.0;
};

// Only nodes 1 and 2 enter; coordinates are packed node after node, dim per node. The two ends
// must be distinct because l is a divisor here and in the strains. In 2D the third entries stay
// zero.
Chord chord(FView<double> x, int32_t dim) {
    Chord ch;
    double s = 0.0;
    for (int32_t a = 0; a < dim; ++a) {
        ch.delta[a] = x(dim + a + 1) - x(a + 1);
        s += ch.delta[a] * ch.delta[a];
    }
    ch.l = std::sqrt(s);
    for (int32_t a = 0; a < dim; ++a) ch.c[a] = ch.delta[a] / ch.l;
    return ch;
}

// Axial displacement c . u of each node.
std::array<double, 3> axial(FView<double> ue, const Chord &ch, int32_t dim, int32_t nno) {
    std::array<double, 3> a{};
    for (int32_t i = 0; i < nno && i < 3; ++i)
        for (int32_t b = 0; b < dim; ++b) a[i] += ch.c[b] * ue(dim * i + b + 1);
    return a;
}

// The bar is solved as a one-dimensional problem: displacements are projected on the chord, kax
// and rax are integrated along it, and the result is then expanded to dim components per node. k
// and r are overwritten, not accumulated into.
void tangent_and_forces(std::string_view routine, int32_t dim, FView<double> k, FView<double> r, FView<double> x,
                        FView<double> ue, FView<double> vprop, FView<double> vprel, FView<double> v, int32_t nno,
                        int32_t imod) {
    pint.npg = nno;
    std::array<double, 5> s{}, w{};
    gausst(nno, FView<double>(s.data(), 5), FView<double>(w.data(), 5));
    const int32_t n = dim * nno;
    for (int64_t i = 1; i <= int64_t{n} * n; ++i) k(i) = 0.0;
    for (int32_t i = 1; i <= n; ++i) r(i) = 0.0;
    // The straightness test that follows is a negated less-than, so a NaN coordinate also stops
    // the run. With node 1 at 0 and node 2 at 2 on an axis, node 3 must lie within 2e-5 of 1.
    const Chord ch = chord(x, dim);
    if (nno == 3)
        for (int32_t a = 0; a < dim; ++a)
            if (!(std::fabs(x(2 * dim + a + 1) - x(a + 1) - ch.delta[a] / 2.0) < 1e-5 * ch.l))
                stop_at_once({" STOP " + std::string(routine) + ": UN ELEMENT BARRE N EST PAS DROIT"});
    const std::array<double, 3> ax = axial(ue, ch, dim, nno);
    const double area = vprel(1);
    std::array<double, 9> kax{};
    std::array<double, 3> rax{};
    for (int32_t g = 1; g <= nno; ++g) {
        std::array<double, 3> sh{}, dn{}, b{};
        intrbarr(s[g - 1], FView<double>(sh.data(), 3), FView<double>(dn.data(), 3), nno);
        double eps = 0.0;
        for (int32_t i = 0; i < nno && i < 3; ++i) {
            // The factor 2 / L is ds/dx, since s covers a length of 2 over the bar; for two nodes
            // b is -1/L and 1/L.
            b[i] = 2.0 * dn[i] / ch.l;
            eps += b[i] * ax[i];
        }
        const double omega = w[g - 1] * ch.l / 2.0;
        // The zeros matter: under a model that plstbarr does not handle they stay, and the point
        // adds nothing to kax or rax.
        double sigma = 0.0, et = 0.0;
        plstbarr(et, sigma, eps, g, vprop, v, imod);
        for (int32_t i = 0; i < nno && i < 3; ++i) {
            for (int32_t j = 0; j < nno && j < 3; ++j) kax[i + 3 * j] += b[i] * b[j] * area * et * omega;
            rax[i] -= b[i] * area * sigma * omega;
        }
    }
    // K = T^T Kax T and R = T^T Rax, row i of T holding c at node i.
    for (int32_t i = 0; i < nno && i < 3; ++i) {
        for (int32_t a = 0; a < dim; ++a) {
            // For a 2D two-node bar along x, c is (1, 0) and n is 4, so the axial coupling of the
            // two nodes, kax[3], lands in k(9), row 1 of column 3.
            r(dim * i + a + 1) = ch.c[a] * rax[i];
            for (int32_t j = 0; j < nno && j < 3; ++j)
                for (int32_t b = 0; b < dim; ++b)
                    k(dim * i + a + 1 + int64_t{n} * (dim * j + b)) = ch.c[a] * ch.c[b] * kax[i + 3 * j];
        }
    }
}

void nodal_stresses(int32_t dim, FView<double> ue, FView<double> x, FView<double> vprop, FView<double> sigb,
                    FView<double> v, int32_t nno, int32_t imod) {
    if (nno != 2 && nno != 3) return;
    const Chord ch = chord(x, dim);
    const std::array<double, 3> a = axial(ue, ch, dim, nno);
    // One plastic strain, the start-of-increment word of point 1, serves every node.
    const double e = vprop(2), ep = imod == 59 ? v(1) : 0.0;
    if (nno == 2) {
        const double sigma = e * ((a[1] - a[0]) / ch.l - ep);
        for (int32_t i = 1; i <= 3; ++i) sigb(i) = sigma;
        return;
    }
    // These are the derivatives of intrbarr at s = -1, 1 and 0 times 2 / L; at s = -1 they are
    // -1.5, -0.5 and 2, giving the factors -3, -1 and 4.
    const double eps[3] = {(4.0 * a[2] - 3.0 * a[0] - a[1]) / ch.l, (a[0] - 4.0 * a[2] + 3.0 * a[1]) / ch.l,
                           (a[1] - a[0]) / ch.l};
    for (int32_t i = 1; i <= 3; ++i) sigb(i) = e * (eps[i - 1] - ep);
}

} // namespace

void intrbarr(double s, FView<double> n, FView<double> dn, int32_t nno) {
    if (nno == 2) {
        n(1) = (1.0 - s) / 2.0;
        n(2) = (1.0 + s) / 2.0;
        dn(1) = -0.5;
        dn(2) = 0.5;
    } else if (nno == 3) {
        n(1) = s * (s - 1.0) / 2.0;
        n(2) = s * (s + 1.0) / 2.0;
        n(3) = 1.0 - s * s;
        dn(1) = s - 0.5;
        dn(2) = s + 0.5;
        dn(3) = -2.0 * s;
    }
}

void plstbarr(double &et, double &sigma, double eps, int32_t ipt, FView<double> vprop, FView<double> v,
              int32_t imod) {
    const double e = vprop(2);
    if (imod == 1) {
        sigma = e * eps;
        et = e;
        return;
    }
    if (imod != 59) return;
    // Point 2 starts at offset 60, so its start words are 61 and 62 and its end words 91 and 92.
    const int64_t b = int64_t{60} * (ipt - 1);
    const double ep = v(b + 1), kappa = v(b + 2), sy = vprop(3), h = vprop(4);
    const double trial = e * (eps - ep);
    const double f = std::fabs(trial) - (sy + h * kappa);
    if (f <= 0.0) {
        sigma = trial;
        et = e;
        // The end words are written in the elastic case too, so they hold a valid state whichever
        // branch is taken.
        v(b + 31) = ep;
        v(b + 32) = kappa;
        return;
    }
    // Linear hardening gives the plastic increment in closed form, without iteration. With e =
    // 200, h = 50, sy = 1, eps = 0.01 and a zero start state, trial is 2, f is 1 and dl is 0.004;
    // sigma becomes 1.2, which equals sy + h * 0.004, and et becomes 40.
    const double dl = f / (e + h), sign = trial > 0.0 ? 1.0 : trial < 0.0 ? -1.0 : 0.0;
    // The start words are left untouched, so repeated calls with another eps restart from the same
    // state.
    v(b + 31) = ep + dl * sign;
    v(b + 32) = kappa + dl;
    sigma = trial - e * dl * sign;
    et = e * h / (e + h);
}

void rigmccb07(FView<double> k, FView<double> r, FView<double> x, FView<double> ue, FView<double> vprop,
               FView<double> vprel, FView<double> v, int32_t /*ndle*/, int32_t nno, int32_t /*npt*/, int32_t imod) {
    tangent_and_forces("RIGMCCB07", 2, k, r, x, ue, vprop, vprel, v, nno, imod);
}

void rigmccb08(FView<double> k, FView<double> r, FView<double> x, FView<double> ue, FView<double> vprop,
               FView<double> vprel, FView<double> v, int32_t /*ndle*/, int32_t nno, int32_t /*npt*/, int32_t imod) {
    tangent_and_forces("RIGMCCB08", 3, k, r, x, ue, vprop, vprel, v, nno, imod);
}

void strssmccb07(FView<double> ue, FView<double> x, FView<double> /*vprel*/, FView<double> vprop,
                 FView<double> sigb, FView<double> v, int32_t nno, int32_t imod) {
    // Here ue comes before x, the reverse of rigmccb07; both have the same type, so the compiler
    // would not catch a swap.
    nodal_stresses(2, ue, x, vprop, sigb, v, nno, imod);
}

void strssmccb08(FView<double> ue, FView<double> x, FView<double> /*vprel*/, FView<double> vprop,
                 FView<double> sigb, FView<double> v, int32_t nno, int32_t imod) {
    nodal_stresses(3, ue, x, vprop, sigb, v, nno, imod);
}

} // namespace voran
