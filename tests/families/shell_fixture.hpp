// The fixture of the family-5 element tests: one element of a standard
// shell group over the work arrays, its plane axes (tilted or the global
// ones), the element routine called with an option code, and the full
// element matrix and its products.
#pragma once

#include "families/shells/family05.hpp"
#include "fe/family_routines.hpp"

#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace voran::testing {

class ShellElementTest : public ModelSandbox, public ElementWork {
  protected:
    using Vec = std::array<double, 3>;

    ShellElementTest() : ElementWork(8, 48) {}
    ElementCall c;
    Vec origin{0.4, -1.1, 2.3}, e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1};

    // A standard shell group (model 1, active) of stress option imp and
    // NNELG nnelg: density, Young's modulus, Poisson's ratio, the thickness
    // h in every thickness slot (NNELG and the word after them).
    void group(int32_t imp, int32_t nnelg, double rho, double e, double nu, double h) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = imp;
        kprop(3) = nnelg;
        kprop(elem.ncg - 1) = 1;
        vprop.fill(0.0);
        vprop(1) = rho;
        vprop(2) = e;
        vprop(3) = nu;
        for (int32_t k = 1; k <= nnelg + 1; ++k) vprop(elem.ncm + k) = h;
    }
    // The plane of the element: the columns of Rz(0.3) Ry(-0.5) Rx(0.7)
    // about the origin, or the global axes about (0, 0, 0).
    void axes(bool tilted) {
        if (!tilted) {
            e1 = {1, 0, 0}, e2 = {0, 1, 0}, e3 = {0, 0, 1};
            origin = {0, 0, 0};
            return;
        }
        const double a = 0.3, b = -0.5, g = 0.7;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
                     sg = std::sin(g);
        e1 = {ca * cb, sa * cb, -sb};
        e2 = {ca * sb * sg - sa * cg, sa * sb * sg + ca * cg, cb * sg};
        e3 = {ca * sb * cg + sa * sg, sa * sb * cg - ca * sg, cb * cg};
    }
    // The element of nnel nodes at the coordinates already in vcore: the
    // call with the given type, its integration data set up.
    void start(int32_t nnel, const char *type) {
        codl.ndim = 3;
        for (int32_t k = 1; k <= nnel; ++k) nodes(k) = k;
        for (int32_t k = 1; k <= 6 * nnel; ++k) kloce(k) = k;
        vdle.fill(0.0);
        vpts.fill(-7.0);
        asse.nsym = 1;
        asse.ndle = 6 * nnel;
        cont.nsig = 24 * nnel;
        c = element_call(1, nnel, 6 * nnel, type);
        run(1);
    }

    void run(int32_t icod) {
        c.icod = icod;
        elem05(c);
    }
    int32_t n() const { return c.idle; }
    double k(int32_t i, int32_t j) const { return vke(i + int64_t(j - 1) * n()); }

    // Degrees of freedom of node `node` given in the plane's axes.
    void set_local(int32_t node, const Vec &t, const Vec &r) {
        for (int i = 0; i < 3; ++i) {
            vdle(6 * (node - 1) + i + 1) = t[0] * e1[i] + t[1] * e2[i] + t[2] * e3[i];
            vdle(6 * (node - 1) + i + 4) = r[0] * e1[i] + r[1] * e2[i] + r[2] * e3[i];
        }
    }
    // K U with the full matrix.
    std::vector<double> k_times_u() const {
        std::vector<double> f(size_t(n()), 0.0);
        for (int32_t i = 1; i <= n(); ++i)
            for (int32_t j = 1; j <= n(); ++j) f[size_t(i - 1)] += k(i, j) * vdle(j);
        return f;
    }
    double largest_term() const {
        double m = 0.0;
        for (int32_t i = 1; i <= n() * n(); ++i) m = std::max(m, std::fabs(vke(i)));
        return m;
    }
};

} // namespace voran::testing
