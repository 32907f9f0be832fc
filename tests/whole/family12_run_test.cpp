// Whole LINE runs with the crack-tip elements of family 12: a square plate
// whose centre is surrounded by a rosette of eight quarter-point RBT6
// elements inside a ring of eight RBQ8, every outer node prescribed to a
// linear displacement field.  Without a crack the mesh must reproduce any
// linear field; with a crack along the negative x axis (the nodes of its
// faces doubled) a uniaxial tension parallel to the crack leaves the faces
// free of traction, so the same uniform stress is the exact answer.  The
// crack-tip node, held by RBT6 elements only, prints zero stresses.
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

struct Mesh {
    std::vector<std::array<double, 2>> x;
    std::map<std::array<long, 3>, int> ids;
    struct Element {
        std::string type;
        std::vector<int> nodes;
    };
    std::vector<Element> elements;

    // The node at (px, py) of copy `side` (1: the lower face of the crack).
    int node(double px, double py, int side) {
        const std::array<long, 3> key{std::lround(px * 1e6), std::lround(py * 1e6), side};
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        x.push_back({px, py});
        ids.emplace(key, static_cast<int>(x.size()));
        return static_cast<int>(x.size());
    }
    int nnt() const { return static_cast<int>(x.size()); }
};

// Inner square [-1, 1]^2 split at its corners and edge midpoints, counter-
// clockwise from (1, 0); element k spans the directions k and k + 1.
Mesh rosette(bool cracked) {
    const double p[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    Mesh m;
    for (int k = 0; k < 8; ++k) {
        const double *a = p[k], *b = p[(k + 1) % 8];
        // The crack runs along direction 4, (-1, 0): element 4 lies below it.
        auto at = [&](double px, double py) {
            const bool on_crack = cracked && k == 4 && std::fabs(py) < 1e-12 && px < 0;
            return m.node(px, py, on_crack ? 1 : 0);
        };
        const int tip = at(0, 0);
        m.elements.push_back({"RBT6", {tip, at(a[0], a[1]), at(b[0], b[1]), at(a[0] / 4, a[1] / 4),
                                       at((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), at(b[0] / 4, b[1] / 4)}});
        m.elements.push_back({"RBQ8",
                              {at(a[0], a[1]), at(2 * a[0], 2 * a[1]), at(2 * b[0], 2 * b[1]), at(b[0], b[1]),
                               at(1.5 * a[0], 1.5 * a[1]), at(a[0] + b[0], a[1] + b[1]),
                               at(1.5 * b[0], 1.5 * b[1]), at((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)}});
    }
    return m;
}

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.16E", v);
    return b;
}

// COOR, ELEM (one plane-strain group of model 1), COND with the outer nodes
// prescribed to u(x), IMPR, LINE.
template <class Field> std::string data_file(const Mesh &m, double e, double nu, Field u) {
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(m.nnt()) + " 2\n";
    for (const auto &p : m.x) s += real(p[0]) + " " + real(p[1]) + "\n";
    std::string pnte = "1", nte, types, groups;
    int next = 1;
    for (const auto &el : m.elements) {
        next += static_cast<int>(el.nodes.size());
        pnte += " " + std::to_string(next);
        for (int n : el.nodes) nte += std::to_string(n) + " ";
        nte += "\n";
        types += el.type + "\n";
        groups += "1\n";
    }
    s += "ELEM\n1 0\n" + std::to_string(m.elements.size()) + " 1\n" + pnte + "\n" + nte + types + groups;
    s += "crack-tip group\n1 1 0. " + real(e) + " " + real(nu) + "\n";
    std::vector<int> outer;
    for (int n = 1; n <= m.nnt(); ++n) {
        const auto &p = m.x[static_cast<size_t>(n - 1)];
        if (std::fabs(std::fabs(p[0]) - 2) < 1e-12 || std::fabs(std::fabs(p[1]) - 2) < 1e-12) outer.push_back(n);
    }
    s += "COND\n1\nIMP\n";
    for (int rank = 1; rank <= 2; ++rank) {
        s += "2\n" + std::to_string(outer.size());
        for (int n : outer) s += " " + std::to_string(n);
        s += "\n" + std::to_string(rank) + "\n";
        for (int n : outer) {
            const auto &p = m.x[static_cast<size_t>(n - 1)];
            s += real(u(p[0], p[1])[rank - 1]) + "\n";
        }
    }
    return s + "0\nIMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
}

struct Case {
    const char *name;
    bool cracked;
    double g[2][2]; // displacement gradient
};

class Family12Run : public ::testing::TestWithParam<Case> {};

TEST_P(Family12Run, RosetteReproducesTheUniformStress) {
    const Case k = GetParam();
    const double e = 2.0e5, nu = 0.3;
    const double la = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
    const Mesh m = rosette(k.cracked);
    ASSERT_EQ(m.nnt(), k.cracked ? 53 : 49);
    auto field = [&](double x, double y) {
        return std::array<double, 2>{1.0e-3 + k.g[0][0] * x + k.g[0][1] * y, -2.0e-3 + k.g[1][0] * x + k.g[1][1] * y};
    };
    Study study = run_voran(data_file(m, e, nu, field));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 2);
    ASSERT_EQ(cases.size(), 1u);
    const ListingCase &c = cases.front();
    ASSERT_EQ(static_cast<int>(c.displacements.size()), m.nnt());
    for (const auto &[n, u] : c.displacements) {
        const auto &p = m.x[static_cast<size_t>(n - 1)];
        const auto want = field(p[0], p[1]);
        for (int d = 0; d < 2; ++d) EXPECT_NEAR(u[static_cast<size_t>(d)], want[d], 1e-8) << "node " << n;
    }
    const double exx = k.g[0][0], eyy = k.g[1][1], gxy = k.g[0][1] + k.g[1][0];
    const std::array<double, 4> s{(la + 2 * mu) * exx + la * eyy, la * exx + (la + 2 * mu) * eyy, mu * gxy,
                                  la * (exx + eyy)};
    double smax = 0;
    for (double v : s) smax = std::max(smax, std::fabs(v));
    ASSERT_EQ(c.group_stresses.size(), 1u);
    EXPECT_EQ(static_cast<int>(c.group_stresses[0].size()), m.nnt());
    const int tip = 1; // the first node made
    for (const auto &[n, v] : c.group_stresses[0]) {
        ASSERT_EQ(v.size(), 4u);
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(v[static_cast<size_t>(j)], n == tip ? 0.0 : s[static_cast<size_t>(j)], 1e-4 * smax)
                << "node " << n << " component " << j + 1;
    }
    keep_on_failure(study);
}

// Uniaxial sigma_xx in plane strain: e_yy = -nu / (1 - nu) e_xx.
const Case kCases[] = {
    {"Uncracked", false, {{1.0e-3, 4.0e-4}, {-2.0e-4, -5.0e-4}}},
    {"CrackParallelToTheTension", true, {{1.0e-3, 0.0}, {0.0, -0.3 / 0.7 * 1.0e-3}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Family12Run, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran::whole
