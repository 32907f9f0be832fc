// Drained biaxial (plane strain) and triaxial (3D) compressions under a
// prescribed platen displacement, DUVU method 1: a toolbox group written as
// Mohr-Coulomb (ELAS 0, CRT 4, POT 4) gives the run of model 10 on the same
// mesh and increments, at every integration point of every increment and
// in the platen force, with an associated and a non-associated flow, on one
// element with smooth platens and on a mesh with rough ones.
#include "data_text.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 2.0e4, kNu = 0.3, kC = 10.0, kPhi = 30.0, kCell = 100.0;
// The platen moves down by 0.01 per unit of its factor.
const std::vector<double> kPlatenFactors{0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3};

// A sample 1 wide (and deep in 3D), 2 high, of nx x ny (x nx) elements:
// held normally on its planes x = 0 (y = 0 in 3D) and on its base, the
// cell pressure on its other sides, its top moved down.  Rough platens
// also hold the top and the base sideways.
struct Sample {
    int ndim = 2, nx = 1, ny = 1;
    std::string type;
    bool rough = false;
    std::vector<std::array<double, 3>> x;
    std::vector<std::vector<int>> cells;
    std::map<std::tuple<long, long, long>, int> ids;

    int node(double a, double b, double c = 0.0) {
        const std::tuple<long, long, long> key{std::lround(a * 1e6), std::lround(b * 1e6), std::lround(c * 1e6)};
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        x.push_back({a, b, c});
        return ids[key] = static_cast<int>(x.size());
    }

    Sample(int dim, int across, int up, const std::string &element, bool rough_platens)
        : ndim(dim), nx(across), ny(up), type(element), rough(rough_platens) {
        const double h = 1.0 / nx, v = 2.0 / ny;
        for (int k = 0; k < (ndim == 3 ? nx : 1); ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const double a = i * h, z = k * h, b = j * v;
                    if (ndim == 3) {
                        // MTH8: the base then the top, counter-clockwise;
                        // the height along z.
                        cells.push_back({node(a, z, b), node(a + h, z, b), node(a + h, z + h, b), node(a, z + h, b),
                                         node(a, z, b + v), node(a + h, z, b + v), node(a + h, z + h, b + v),
                                         node(a, z + h, b + v)});
                    } else if (type == "MBQ8") {
                        cells.push_back({node(a, b), node(a + h, b), node(a + h, b + v), node(a, b + v),
                                         node(a + h / 2, b), node(a + h, b + v / 2), node(a + h / 2, b + v),
                                         node(a, b + v / 2)});
                    } else {
                        cells.push_back({node(a, b), node(a + h, b), node(a + h, b + v), node(a, b + v)});
                    }
                }
    }

    double height(int n) const { return x[size_t(n - 1)][size_t(ndim - 1)]; }

    std::string data(const std::string &material) const {
        std::ostringstream d;
        d << "EXEC\nCOOR\n1 0\n" << x.size() << ' ' << ndim << '\n';
        for (const auto &p : x) {
            for (int k = 0; k < ndim; ++k) d << real(p[size_t(k)]) << ' ';
            d << '\n';
        }
        d << "ELEM\n0 0\n" << cells.size() << " 1\n";
        for (size_t e = 0; e <= cells.size(); ++e) d << 1 + e * cells.front().size() << '\n';
        for (const auto &c : cells) d << ints(c);
        for (size_t e = 0; e < cells.size(); ++e) d << type << '\n';
        for (size_t e = 0; e < cells.size(); ++e) d << "1\n";
        d << "sample\n" << material << "\nCOND\n1\nIMP\n";
        const int up = ndim;
        std::vector<int> top;
        for (int n = 1; n <= int(x.size()); ++n) {
            const auto &p = x[size_t(n - 1)];
            const bool base = height(n) == 0.0, platen = height(n) == 2.0;
            std::vector<int> ranks;
            for (int k = 1; k < up; ++k)
                if (p[size_t(k - 1)] == 0.0 || (rough && (base || platen))) ranks.push_back(k);
            if (base) ranks.push_back(up);
            for (int r : ranks) d << "2\n1 " << n << '\n' << r << "\n0.\n";
            if (platen) top.push_back(n);
        }
        std::vector<int> list{int(top.size())};
        list.insert(list.end(), top.begin(), top.end());
        d << "2\n" << ints(list) << up << '\n' << line_of(std::vector<double>(top.size(), -0.01)) << "0\n";
        // The cell pressure on the sides x = 1 (and y = 1), each face
        // listed so that the pressure pushes inwards.
        std::ostringstream faces;
        int nfaces = 0;
        const int per = ndim == 3 ? 4 : type == "MBQ8" ? 3 : 2;
        for (const auto &c : cells) {
            const auto at = [&](int i, int k) { return x[size_t(c[size_t(i)] - 1)][size_t(k)]; };
            if (ndim == 2 && at(1, 0) == 1.0) {
                faces << c[2] << ' ' << c[1];
                if (per == 3) faces << ' ' << c[5];
                faces << '\n';
                ++nfaces;
            }
            if (ndim == 3 && at(1, 0) == 1.0) faces << c[1] << ' ' << c[5] << ' ' << c[6] << ' ' << c[2] << '\n', ++nfaces;
            if (ndim == 3 && at(2, 1) == 1.0) faces << c[2] << ' ' << c[6] << ' ' << c[7] << ' ' << c[3] << '\n', ++nfaces;
        }
        d << "CHAR\n1\nPUR\n" << nfaces << ' ' << per << '\n' << faces.str() << real(kCell) << '\n';
        // The cell pressure held; the platen moved from the second
        // increment on; every point's history kept.
        d << "DUVU\n1\n" << kPlatenFactors.size() << " 400 1.E-5\n1\n"
          << line_of(std::vector<double>(kPlatenFactors.size(), 1.0)) << line_of(kPlatenFactors)
          << "GAU\n0\ngauss.txt\nSTOP\n";
        return d.str();
    }
};

// The stresses of the integration-point file: (increment, element, point)
// -> the 2 NDIM values.
using PointStresses = std::map<std::tuple<int, int, int>, std::vector<double>>;

PointStresses point_stresses(const std::string &text, int ndim) {
    PointStresses out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        int e = 0, k = 0, n = 0;
        double v[4];
        if (std::sscanf(line.c_str(), " CONTRAINTES # elt %d # point %d # incr. %d # %lf %lf %lf %lf", &e, &k, &n,
                        &v[0], &v[1], &v[2], &v[3]) != 7)
            continue;
        std::vector<double> s(v, v + 4);
        if (ndim == 3 && std::getline(in, line)) {
            double a = 0.0, b = 0.0;
            if (std::sscanf(line.c_str(), "%lf %lf", &a, &b) == 2) s.insert(s.end(), {a, b});
        }
        out[{n, e, k}] = s;
    }
    return out;
}

// The platen force of every increment.
std::vector<double> platen_forces(const std::string &listing, int ndim) {
    std::vector<double> out;
    const std::string label = "Sum of internal forces direction " + std::to_string(ndim) + "=";
    for (size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1))
        out.push_back(std::stod(listing.substr(at + label.size(), 15)));
    return out;
}

struct Variant {
    const char *name;
    int ndim, nx, ny;
    const char *type;
    bool rough;
    double psi;
};

void PrintTo(const Variant &v, std::ostream *os) { *os << v.name; }

class ToolboxBiaxial : public ::testing::TestWithParam<Variant> {};

TEST_P(ToolboxBiaxial, MohrCoulombGroupGivesTheRunOfModel10AtEveryPoint) {
    const Variant v = GetParam();
    const Sample sample(v.ndim, v.nx, v.ny, v.type, v.rough);
    const std::string head = v.ndim == 2 ? " 1" : "";
    const std::string classical = "10" + head + " 0. " + real(kE) + ' ' + real(kNu) + ' ' + real(kC) + ' ' +
                                  real(kPhi) + ' ' + real(v.psi);
    const std::string toolbox = "10000" + head + "\nRHO 0.\nELAS 0 " + real(kE) + ' ' + real(kNu) + "\nCRT 4 " +
                                real(kC) + ' ' + real(kPhi) + "\nPOT 4 " + real(kC) + ' ' + real(v.psi);
    PointStresses stresses[2];
    std::vector<double> forces[2];
    for (int run = 0; run < 2; ++run) {
        const Study study = run_voran(sample.data(run == 0 ? classical : toolbox));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        stresses[run] = point_stresses(study.read("gauss.txt"), v.ndim);
        forces[run] = platen_forces(study.read("etude_calc.list"), v.ndim);
        keep_on_failure(study);
    }
    // Every increment stored, with its points.
    ASSERT_EQ(forces[0].size(), kPlatenFactors.size());
    ASSERT_EQ(forces[1].size(), forces[0].size());
    ASSERT_EQ(stresses[1].size(), stresses[0].size());
    ASSERT_EQ(stresses[0].size() % kPlatenFactors.size(), 0u);
    ASSERT_GT(stresses[0].size(), 0u);
    // The sample yields: the platen carries at least nearly the axial
    // stress of failure under the cell pressure (the sample's section is 1).
    const double kp = (1 + std::sin(kPhi * 0.017453292519943295)) / (1 - std::sin(kPhi * 0.017453292519943295));
    const double limit = kCell * kp + 2 * kC * std::sqrt(kp);
    EXPECT_GT(-forces[0].back(), 0.95 * limit);
    for (size_t i = 0; i < forces[0].size(); ++i)
        EXPECT_NEAR(forces[1][i], forces[0][i], 1e-4 * limit) << "increment " << i + 1;
    for (const auto &[at, s] : stresses[0]) {
        const auto &[incr, e, k] = at;
        const auto it = stresses[1].find(at);
        ASSERT_NE(it, stresses[1].end()) << incr << ' ' << e << ' ' << k;
        ASSERT_EQ(it->second.size(), s.size());
        for (size_t c = 0; c < s.size(); ++c)
            EXPECT_NEAR(it->second[c], s[c], 1e-6 * limit)
                << "increment " << incr << " element " << e << " point " << k << " component " << c + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ToolboxBiaxial,
    ::testing::Values(Variant{"PlaneElementAssociated", 2, 1, 1, "MBQ4", false, 30.0},
                      Variant{"PlaneElementNonAssociated", 2, 1, 1, "MBQ4", false, 10.0},
                      Variant{"PlaneMeshAssociated", 2, 2, 4, "MBQ8", true, 30.0},
                      Variant{"PlaneMeshNonAssociated", 2, 2, 4, "MBQ8", true, 10.0},
                      Variant{"SolidElementAssociated", 3, 1, 1, "MTH8", false, 30.0},
                      Variant{"SolidMeshNonAssociated", 3, 2, 4, "MTH8", true, 10.0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
