// Whole FLAM run on a simply supported square plate of multilayer CMQ4
// (two equal layers) under uniaxial compression N along x: it buckles in
// one half wave each way at N_cr = 4 pi^2 D / a^2, D = E h^3 / (12 (1 - nu^2)).
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::vector<double> factors(const std::string &listing) {
    std::vector<double> out;
    const std::string head = "BUCKLING MODE number", label = "Load factor =";
    for (std::size_t at = listing.find(head); at != std::string::npos; at = listing.find(head, at + 1)) {
        const std::size_t v = listing.find(label, at);
        out.push_back(std::stod(listing.substr(v + label.size(), listing.find('\n', v) - v - label.size())));
    }
    return out;
}

TEST(MultilayerFlamRuns, SimplySupportedSquarePlateBucklesUnderUniaxialCompression) {
    const int n = 16;
    const double h = 0.01, e = kYoung, nu = kNu;
    ShellModel m;
    m.family15 = true;
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.x.push_back({double(i) / n, double(j) / n, 0.0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) m.cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            if (i == 0 || i == n || j == 0 || j == n) m.fixed[id(i, j)].insert(3);
            if (i == 0) m.fixed[id(i, j)].insert(1);
        }
    m.fixed[id(0, 0)].insert(2);
    m.laws = {{1, {1.0, e, nu}}};
    m.layers = {{1, h / 2, -h / 4}, {1, h / 2, h / 4}};
    m.element_print = 0;
    // A unit compression per unit width on the edge x = 1.
    std::ostringstream load;
    load.precision(17);
    load << "CHAR\n1\nSOL\n0\n2\n" << n + 1;
    for (int j = 0; j <= n; ++j) load << ' ' << id(n, j);
    load << "\n1\n";
    for (int j = 0; j <= n; ++j) load << -((j == 0 || j == n) ? 0.5 : 1.0) / n << (j == n ? "\n" : " ");
    load << "0\n";
    const std::string flam = "FLAM\n1\n0.\n2\n0\n1e-10\n50\n0\n";
    const Study study = run_voran(m.data(load.str(), flam));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> lambda = factors(study.read("etude_calc.list"));
    ASSERT_FALSE(lambda.empty()) << study.read("etude_calc.list");
    const double d = e * h * h * h / (12.0 * (1.0 - nu * nu));
    const double ncr = 4.0 * std::numbers::pi * std::numbers::pi * d;
    EXPECT_NEAR(lambda[0], ncr, 0.02 * ncr);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
