// A thick cylinder for the tests of the axisymmetric modules: inner radius
// a, outer radius b, a slice of height h meshed by one row of n quadratic
// quadrilaterals along the radius (AXQ8 of family 11, or MBQ8 of family 1 in
// axisymmetry), held axially at every node (plane strain), its bore moved
// radially by a prescribed delta, its outer face free.  The data file text
// of COOR, ELEM and COND, and Lame's field of the problem.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace voran::testing {

struct ThickCylinder {
    double a = 1.0, b = 2.0, h = 0.25, young = 1000.0, nu = 0.3, delta = 0.01;
    int n = 8;
    // The harmonic of the AXQ8 group: 99 takes the one of the module (AXIF),
    // 0 fixes the axisymmetric one (for LINE).
    int group_harmonic = 99;

    // Nodes: the bottom row (z = 0, k = 0..2n at r = a + k (b - a) / 2n),
    // the middle row (z = h / 2, i = 0..n at the element corners' radii),
    // the top row (z = h).
    int bottom(int k) const { return 1 + k; }
    int middle(int i) const { return 2 * n + 2 + i; }
    int top(int k) const { return 3 * n + 3 + k; }
    int nodes() const { return 5 * n + 3; }
    double radius_of_bottom(int k) const { return a + k * (b - a) / (2.0 * n); }

    // COOR, ELEM and COND with elements of `type` (AXQ8 or MBQ8).  `mixed`
    // adds a detached MBT3 triangle of family 1 in a second group, on three
    // nodes of its own.
    std::string data(const std::string &type, bool mixed = false) const {
        const bool harmonic = type.substr(0, 2) == "AX";
        const double d = (b - a) / n;
        std::ostringstream s;
        s.precision(17);
        s << "COOR\n1 0\n" << nodes() + (mixed ? 3 : 0) << " 2\n";
        for (int k = 0; k <= 2 * n; ++k) s << a + k * d / 2 << " 0\n";
        for (int i = 0; i <= n; ++i) s << a + i * d << ' ' << h / 2 << '\n';
        for (int k = 0; k <= 2 * n; ++k) s << a + k * d / 2 << ' ' << h << '\n';
        if (mixed) s << b + 1 << " 0\n" << b + 2 << " 0\n" << b + 1 << " 1\n";
        const int nelt = n + (mixed ? 1 : 0);
        s << "ELEM\n1 0\n" << nelt << ' ' << (mixed ? 2 : 1) << '\n';
        for (int e = 0; e <= n; ++e) s << 8 * e + 1 << ' ';
        if (mixed) s << 8 * n + 4;
        s << '\n';
        for (int e = 0; e < n; ++e)
            s << bottom(2 * e) << ' ' << bottom(2 * e + 2) << ' ' << top(2 * e + 2) << ' ' << top(2 * e) << ' '
              << bottom(2 * e + 1) << ' ' << middle(e + 1) << ' ' << top(2 * e + 1) << ' ' << middle(e) << '\n';
        if (mixed) s << nodes() + 1 << ' ' << nodes() + 2 << ' ' << nodes() + 3 << '\n';
        for (int e = 0; e < n; ++e) s << type << ' ';
        s << (mixed ? "MBT3\n" : "\n");
        for (int e = 0; e < n; ++e) s << "1 ";
        s << (mixed ? "2\n" : "\n");
        s << "cylinder\n";
        if (harmonic)
            s << "1 " << group_harmonic << " 1 ";
        else
            s << "1 2 "; // axisymmetry
        s << "0.0 " << young << ' ' << nu << '\n';
        if (mixed) s << "triangle\n1 2 0.0 " << young << ' ' << nu << '\n';
        // u_z (and u_theta) held everywhere, u_r = delta on the bore.
        s << "COND\n1\nNUL\n2\n" << nodes();
        for (int p = 1; p <= nodes(); ++p) s << (p % 20 == 0 ? "\n" : " ") << p;
        s << '\n' << (harmonic ? "0 1 1" : "0 1") << "\n0\n";
        s << "IMP\n2\n3 " << bottom(0) << ' ' << middle(0) << ' ' << top(0) << "\n1\n"
          << delta << ' ' << delta << ' ' << delta << "\n0\n";
        return s.str();
    }

    // Lame's radial displacement u = C1 r + C2 / r in plane strain with
    // u(a) = delta and sigma_rr(b) = 0 (sigma_rr = 2 (lambda + mu) C1 -
    // 2 mu C2 / r^2), and its stresses rr, zz, tt.
    double lambda() const { return young * nu / ((1 + nu) * (1 - 2 * nu)); }
    double mu() const { return young / (2 * (1 + nu)); }
    double c1() const { return delta / (a + (lambda() + mu()) * b * b / (mu() * a)); }
    double c2() const { return (lambda() + mu()) * b * b / mu() * c1(); }
    double lame(double r) const { return c1() * r + c2() / r; }
    std::vector<double> lame_stresses(double r) const {
        const double dudr = c1() - c2() / (r * r), ur = lame(r) / r;
        return {(lambda() + 2 * mu()) * dudr + lambda() * ur, lambda() * (dudr + ur),
                (lambda() + 2 * mu()) * ur + lambda() * dudr};
    }
};

} // namespace voran::testing
