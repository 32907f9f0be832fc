// Whole LINE runs of the prestressed multifibre beams (PP2, family 14)
// against beam theory and against the multifibre beams of family 4: a
// cantilever of elastic fibres gives the displacements of the same PT2
// cantilever on the skyline, multifrontal and PARDISO paths; a simply
// supported beam under end couples M deflects M L^2 / (8 E I) at midspan
// and its printed bending moment is M at every node; an inclined fibre
// that keeps its place along the element acts as a straight fibre.  The
// nodal values come from the 8-byte file of option CHO.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 3.0e10, kNu = 0.2, kL = 6.0;
constexpr int kElements = 6;

// Fibres: A, y, z, law index.
struct Fibre {
    double a, y, z;
    int law = 1;
    double yl = 0.0, zl = 0.0; // an inclined fibre's place at node 2
};

// A 2 x 3 grid of fibres, 0.3 wide and 0.5 high.
std::vector<Fibre> grid() {
    std::vector<Fibre> f;
    for (double y : {-0.2, 0.0, 0.2})
        for (double z : {-0.1, 0.1}) f.push_back({0.025, y, z});
    return f;
}

double iz(const std::vector<Fibre> &fibres) {
    double s = 0.0;
    for (const Fibre &f : fibres) s += f.a * f.y * f.y;
    return s;
}

const double kJ = 2.0e-3;

std::string pt_group(const std::vector<Fibre> &fibres) {
    std::string s = "5\n" + std::to_string(fibres.size()) + "\n1\n1\n0. " + real(kE) + " " + real(kNu) + "\n0. 0. " +
                    real(kJ) + "\n";
    for (const Fibre &f : fibres) s += real(f.a) + " " + real(f.y) + " " + real(f.z) + " 1\n";
    return s + "0 1 0";
}

// Law 2, when asked, is the inclined fibres' (type 20, same modulus).
std::string pp_group(const std::vector<Fibre> &fibres, bool tendon_law) {
    std::string s = "5 5\n" + std::to_string(fibres.size()) + "\n" + (tendon_law ? "2" : "1") + "\n1\n0. " + real(kE) +
                    " " + real(kNu) + "\n";
    // Law 20 with its nine reals (c, phi, psi and the normal).
    if (tendon_law) s += "20\n0. " + real(kE) + " " + real(kNu) + " 1. 0. 0. 0. 0. 0.\n";
    s += "0. 0. 0. 1. 0. 0. 0. " + real(kJ) + "\n";
    for (const Fibre &f : fibres) {
        s += real(f.a) + " " + real(f.y) + " " + real(f.z) + " " + std::to_string(f.law);
        if (f.law == 2) s += " " + real(f.yl) + " " + real(f.zl) + " 0.";
        s += "\n";
    }
    return s;
}

// A beam along X of kElements elements; `held`: per node the ranks held at
// 0; `loads`: node, rank, value.
struct Beam {
    std::string type;
    int dofs;
    std::string group;
    std::vector<std::pair<int, std::vector<int>>> held;
    std::vector<std::tuple<int, int, double>> loads;

    std::string data(const std::string &solver) const {
        std::ostringstream s;
        s << "EXEC\nCOOR\n1 0\n" << kElements + 1 << " 3\n";
        for (int k = 0; k <= kElements; ++k) s << real(kL * k / kElements) << " 0. 0.\n";
        std::vector<int> pnte, nte, groups;
        std::string types;
        for (int k = 0; k <= kElements; ++k) pnte.push_back(1 + 2 * k);
        for (int k = 1; k <= kElements; ++k) {
            nte.insert(nte.end(), {k, k + 1});
            types += type + "\n";
            groups.push_back(1);
        }
        s << "ELEM\n1 0\n" << kElements << " 1\n" << ints(pnte) << ints(nte) << types << ints(groups) << "beam\n"
          << group << "\nCOND\n1\nIMP\n";
        for (const auto &[node, ranks] : held)
            for (int r : ranks) s << "2\n1 " << node << "\n" << r << "\n0.\n";
        s << "0\nCHAR\n1\nSOL\n0\n";
        for (const auto &[node, rank, value] : loads) s << "2\n1 " << node << "\n" << rank << "\n" << real(value) << "\n";
        s << "0\nIMPR\n2 2\nLINE\n1\n0 0\n" << solver << "CHO\n2\nu.cho\nSTOP\n";
        return s.str();
    }
};

// Every node's sliding held (PP2) besides the given ranks.
std::vector<std::pair<int, std::vector<int>>> held(const std::vector<std::pair<int, std::vector<int>>> &given,
                                                   bool sliding) {
    std::vector<std::pair<int, std::vector<int>>> out = given;
    if (sliding)
        for (int n = 1; n <= kElements + 1; ++n) out.push_back({n, {7}});
    return out;
}

// The six values of node n of a CHO vector of `dofs` values a node.
std::vector<double> node_values(const std::vector<double> &u, int n, int dofs) {
    return std::vector<double>(u.begin() + (n - 1) * dofs, u.begin() + (n - 1) * dofs + 6);
}

std::vector<double> run_cho(const Beam &b, const std::string &solver, std::string *listing = nullptr) {
    const Study study = run_voran(b.data(solver));
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    if (listing) *listing = study.read("etude_calc.list");
    std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    keep_on_failure(study);
    return u;
}

TEST(PrestressedBeamRuns, CantileverGivesTheMultifibreBeamDisplacementsOnEverySolverPath) {
    const std::vector<Fibre> fibres = grid();
    const std::vector<std::pair<int, std::vector<int>>> clamp{{1, {1, 2, 3, 4, 5, 6}}};
    const std::vector<std::tuple<int, int, double>> tip{{kElements + 1, 1, 2e5}, {kElements + 1, 2, -3e4},
                                                        {kElements + 1, 3, 1e4}, {kElements + 1, 4, 5e3}};
    const Beam pt{"PT2", 6, pt_group(fibres), clamp, tip};
    const std::vector<double> reference = run_cho(pt, "");
    ASSERT_EQ(reference.size(), size_t(6 * (kElements + 1)));
    for (const char *solver : {"", "MUL\n1 0\n", "PAR\n"}) {
        const Beam pp{"PP2", 7, pp_group(fibres, false), held(clamp, false), tip};
        const std::vector<double> u = run_cho(pp, solver);
        ASSERT_EQ(u.size(), size_t(7 * (kElements + 1))) << solver;
        double size = 0.0;
        for (double v : reference) size = std::max(size, std::fabs(v));
        for (int n = 1; n <= kElements + 1; ++n) {
            const std::vector<double> a = node_values(u, n, 7), b = node_values(reference, n, 6);
            for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(a[k], b[k], 1e-8 * size) << solver << " node " << n << " " << k;
            EXPECT_NEAR(u[size_t(7 * n - 1)], 0.0, 1e-12) << solver;
        }
    }
}

TEST(PrestressedBeamRuns, EndCouplesBendTheBeamUniformly) {
    const std::vector<Fibre> fibres = grid();
    const double m = 4.0e4;
    const int mid = kElements / 2 + 1, last = kElements + 1;
    const Beam pp{"PP2", 7, pp_group(fibres, false),
                  held({{1, {1, 2, 3, 4, 5}}, {last, {2, 3, 5}}}, true),
                  {{1, 6, -m}, {last, 6, m}}};
    std::string listing;
    const std::vector<double> u = run_cho(pp, "", &listing);
    ASSERT_EQ(u.size(), size_t(7 * last));
    // The couples bend the beam upwards at midspan (curvature M / E I).
    const double deflection = m * kL * kL / (8 * kE * iz(fibres));
    EXPECT_NEAR(u[size_t(7 * (mid - 1) + 1)], -deflection, 1e-8 * deflection);
    // The moment table: M3 = M at both nodes of every element.
    const size_t at = listing.find("MOMENT FLECHISSANT M3");
    ASSERT_NE(at, std::string::npos) << listing;
    std::istringstream in(listing.substr(at));
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        int e = 0;
        double v[6];
        if (!(w >> e)) continue;
        bool ok = true;
        for (double &x : v) ok = ok && static_cast<bool>(w >> x);
        if (!ok) continue;
        ++rows;
        EXPECT_NEAR(std::fabs(v[4]), m, 1e-3 * m) << line;
        EXPECT_NEAR(std::fabs(v[5]), m, 1e-3 * m) << line;
        if (rows == kElements) break;
    }
    EXPECT_EQ(rows, kElements) << listing;
}

TEST(PrestressedBeamRuns, AnInclinedFibreKeepingItsPlaceActsAsAStraightOne) {
    std::vector<Fibre> straight = grid(), inclined = grid();
    straight.push_back({0.004, 0.15, 0.05});
    inclined.push_back({0.004, 0.15, 0.05, 2, 0.15, 0.05});
    const std::vector<std::pair<int, std::vector<int>>> clamp{{1, {1, 2, 3, 4, 5, 6}}};
    const std::vector<std::tuple<int, int, double>> tip{{kElements + 1, 1, 2e5}, {kElements + 1, 2, -3e4},
                                                        {kElements + 1, 3, 1e4}};
    const std::vector<double> a = run_cho({"PP2", 7, pp_group(straight, false), held(clamp, true), tip}, "");
    const std::vector<double> b = run_cho({"PP2", 7, pp_group(inclined, true), held(clamp, true), tip}, "");
    ASSERT_EQ(a.size(), b.size());
    double size = 0.0;
    for (double v : a) size = std::max(size, std::fabs(v));
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-8 * size) << k;
}

} // namespace
} // namespace voran::whole
