// Module LINE on a plate of six-node triangles of material model 108
// (variant 1, plane stress): the probabilistic concrete is linear elastic
// with its mean modulus, u = p L / E under a uniform tension p, the same
// displacements as model 1 of the same values, and the group's printout.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.16E", v);
    return b;
}

template <class T, class F> std::string lines_of(const std::vector<T> &v, int per_line, F fmt) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += fmt(v[i]);
        s += (i + 1) % static_cast<size_t>(per_line) == 0 || i + 1 == v.size() ? "\n" : " ";
    }
    return s;
}
std::string ints(const std::vector<int> &v) {
    return lines_of(v, 10, [](int n) { return std::to_string(n); });
}
std::string reals(const std::vector<double> &v) { return lines_of(v, 3, real); }

constexpr double kL = 2.0, kH = 1.0, kE = 33000.0, kNu = 0.2, kT = 0.2, kP = 5.0;
constexpr int kNx = 4, kNy = 2;

// The grid of half-cells: node (i, j) for i = 0..2 nx, j = 0..2 ny.
int node(int i, int j) { return j * (2 * kNx + 1) + i + 1; }
double x_of(int n) { return (n - 1) % (2 * kNx + 1) * kL / (2 * kNx); }
double y_of(int n) { return (n - 1) / (2 * kNx + 1) * kH / (2 * kNy); }
constexpr int kNnt = (2 * kNx + 1) * (2 * kNy + 1);

// The plate held by rollers at x = 0 and at y = 0, pulled at x = L by
// nodal forces that carry the stress p over the thickness kT (1/6, 4/6,
// 1/6 of each side's share for quadratic sides).
std::string study_data(const std::string &material) {
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(kNnt) + " 2\n";
    for (int n = 1; n <= kNnt; ++n) s += reals({x_of(n), y_of(n)});
    std::vector<int> pnte{1}, nte;
    std::vector<std::string> types;
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i) {
            const int a = 2 * i, b = 2 * j;
            const int c[4][2] = {{a, b}, {a + 2, b}, {a + 2, b + 2}, {a, b + 2}};
            for (auto t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                for (int k = 0; k < 3; ++k) nte.push_back(node(c[t[k]][0], c[t[k]][1]));
                for (int k = 0; k < 3; ++k) {
                    const auto &p = c[t[k]], &q = c[t[(k + 1) % 3]];
                    nte.push_back(node((p[0] + q[0]) / 2, (p[1] + q[1]) / 2));
                }
                pnte.push_back(static_cast<int>(nte.size()) + 1);
                types.push_back("MBT6");
            }
        }
    const int nelt = static_cast<int>(types.size());
    s += "ELEM\n1 0\n" + std::to_string(nelt) + " 1\n" + ints(pnte) + ints(nte);
    s += lines_of(types, 8, [](const std::string &t) { return t; });
    s += ints(std::vector<int>(static_cast<size_t>(nelt), 1));
    s += "plate\n" + material + "\n";
    // Rollers: u_x = 0 at x = 0, u_y = 0 at y = 0.
    std::vector<int> left{0}, bottom{0};
    for (int n = 1; n <= kNnt; ++n) {
        if (x_of(n) == 0.0) left.push_back(n);
        if (y_of(n) == 0.0) bottom.push_back(n);
    }
    left[0] = static_cast<int>(left.size()) - 1;
    bottom[0] = static_cast<int>(bottom.size()) - 1;
    s += "COND\n1\nIMP\n2\n" + ints(left) + "1\n" + reals(std::vector<double>(left.size() - 1, 0.0)) + "2\n" +
         ints(bottom) + "2\n" + reals(std::vector<double>(bottom.size() - 1, 0.0)) + "0\n";
    // Forces at x = L: a side of height h = H / ny takes p t h, 1/6 at each
    // end and 4/6 in the middle.
    std::vector<int> right{0};
    std::vector<double> forces;
    const double side = kP * kT * kH / kNy;
    for (int j = 0; j <= 2 * kNy; ++j) {
        right.push_back(node(2 * kNx, j));
        const bool end = j == 0 || j == 2 * kNy;
        forces.push_back(j % 2 == 1 ? side * 4 / 6 : end ? side / 6 : side * 2 / 6);
    }
    right[0] = static_cast<int>(right.size()) - 1;
    s += "CHAR\n1\nSOL\n0\n2\n" + ints(right) + "1\n" + reals(forces) + "0\n";
    return s + "IMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
}

TEST(Model108Line, MeanElasticityInPlaneStress) {
    const std::string props = real(2.4) + " " + real(kE) + " " + real(kNu);
    const Study prob = run_voran(study_data("108 3 0 0 1 " + props + " 0.02 40. 0.5\n" + real(kT)));
    ASSERT_EQ(prob.exit_status, 0) << prob.screen;
    const Study elastic = run_voran(study_data("1 3 " + props + " " + real(kT)));
    ASSERT_EQ(elastic.exit_status, 0) << elastic.screen;
    const std::string listing = prob.read("etude_calc.list");
    const auto a = read_listing_cases(listing, 2);
    const auto b = read_listing_cases(elastic.read("etude_calc.list"), 2);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(static_cast<int>(a[0].displacements.size()), kNnt);
    const double umax = kP * kL / kE;
    for (const auto &[n, u] : a[0].displacements) {
        const std::vector<double> &v = b[0].displacements.at(n);
        for (size_t d = 0; d < 2; ++d) EXPECT_NEAR(u[d], v[d], 1e-12 * umax) << "node " << n;
        // The uniaxial state: u_x = p x / E, u_y = -nu p y / E.
        EXPECT_NEAR(u[0], kP * x_of(n) / kE, 1e-5 * umax) << "node " << n;
        EXPECT_NEAR(u[1], -kNu * kP * y_of(n) / kE, 1e-5 * umax) << "node " << n;
    }
    for (const char *line : {"ELEMENTS PROBABILISTES",
                             "          * * ELASTICITE LINEAIRE - ELEMENTS PROBABILISTES * *\n",
                             "               Module d YOUNG Val. Moy. ..............(YOUNG)= 0.33000E+05\n",
                             "               Coefficient Multiplicatif pour Rt.......(COMU)= 0.50000E+00\n",
                             "               Epaisseur.................................(EP)= 2.00000E-01\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    keep_on_failure(prob);
    keep_on_failure(elastic);
}

} // namespace
} // namespace voran::whole
