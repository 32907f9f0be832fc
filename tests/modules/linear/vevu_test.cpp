// Module VEVU run in-process on a cantilever whose load cases are one load
// and the same load times 1e-12 and 1e12: the stop test of the conjugate
// gradient and the start vectors (M^-1 b, or the sign vector of b scaled by
// the step along it) following the size of the load, every preconditioner,
// and none, gives the first case's displacements times the factor to
// rounding in the same number of iterations, and LINE's displacements.  They
// are compared at 8 bytes, from the solutions scratch files.
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kFactors[] = {1.0, 1e-12, 1e12};

// A plane-strain cantilever of 8 x 3 MBQ4 (length 4, depth 1.5) built in at
// x = 0, with a downward and an axial force at the corners of its free end.
std::string cantilever() {
    constexpr int nx = 8, ny = 3;
    constexpr double length = 4.0, depth = 1.5;
    auto node = [](int i, int j) { return j * (nx + 1) + i + 1; };
    std::ostringstream s;
    s.precision(17);
    s << "COOR\n1 0\n" << (nx + 1) * (ny + 1) << " 2\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) s << length * i / nx << ' ' << depth * j / ny << '\n';
    s << "ELEM\n1 0\n" << nx * ny << " 1\n";
    for (int e = 0; e <= nx * ny; ++e) s << 4 * e + 1 << (e % 10 == 9 || e == nx * ny ? '\n' : ' ');
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            s << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << '\n';
    for (int e = 0; e < nx * ny; ++e) s << "MBQ4" << (e % 8 == 7 || e == nx * ny - 1 ? '\n' : ' ');
    for (int e = 0; e < nx * ny; ++e) s << 1 << (e % 10 == 9 || e == nx * ny - 1 ? '\n' : ' ');
    s << "cantilever\n1 1 0.0 2.0E5 0.3\n";
    s << "COND\n1\nNUL\n2\n" << ny + 1;
    for (int j = 0; j <= ny; ++j) s << ' ' << node(0, j);
    s << "\n1 1\n0\n";
    for (double f : kFactors)
        s << "CHAR\n1\nSOL\n0\n2\n1 " << node(nx, ny) << "\n2\n" << -100.0 * f << "\n2\n1 " << node(nx, 0)
          << "\n1\n" << 30.0 * f << "\n0\n";
    return s.str();
}

struct Method {
    const char *name;
    const char *options;
};

const Method kMethods[] = {{"none", ""}, {"diagonal", "PCD\n1\n"}, {"incomplete Cholesky", "PCD\n2\n0.1\n"},
                           {"SSOR", "PCD\n3\n1.3\n"}};

class VevuScaledLoads : public testing::ModuleRun {
  protected:
    // Iteration counts of the cases solved so far, from the screen lines
    // "CPU time for solution number k  ( count iter.)".
    std::vector<int> iteration_counts() const {
        const std::string text = screen(), label = "CPU time for solution number";
        std::vector<int> counts;
        for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
            const std::string line = text.substr(at, text.find('\n', at) - at);
            const std::size_t open = line.find('('), end = line.find(" iter.)");
            if (open == std::string::npos || end == std::string::npos || end < open) continue;
            counts.push_back(std::stoi(line.substr(open + 1, end - open - 1)));
        }
        return counts;
    }
};

TEST_F(VevuScaledLoads, GiveTheScaledDisplacementsWithEveryPreconditioner) {
    start();
    std::string modules = cantilever() + "LINE\n0\n0 0\n";
    for (const Method &m : kMethods) modules += std::string("VEVU\n0\n1.E-10\n") + m.options;
    std::vector<std::vector<double>> line;
    std::vector<std::vector<std::vector<double>>> vevu;
    std::vector<std::vector<int>> counts;
    std::size_t seen = 0;
    run_modules(modules, [&](const std::string &keyword) {
        if (keyword == "LINE") line = read_solutions();
        if (keyword != "VEVU") return;
        vevu.push_back(read_solutions());
        const std::vector<int> all = iteration_counts();
        counts.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
    });
    ASSERT_EQ(line.size(), 3u);
    ASSERT_EQ(vevu.size(), 4u);

    for (std::size_t m = 0; m < 4; ++m) {
        SCOPED_TRACE(kMethods[m].name);
        ASSERT_EQ(vevu[m].size(), 3u);
        ASSERT_EQ(counts[m].size(), 3u);
        EXPECT_GT(counts[m][0], 1);
        const double first_error = testing::relative_difference(vevu[m][0], line[0]);
        EXPECT_LT(first_error, 1e-7);
        for (std::size_t k = 1; k < 3; ++k) {
            SCOPED_TRACE(kFactors[k]);
            std::vector<double> back = vevu[m][k];
            for (double &v : back) v /= kFactors[k];
            EXPECT_LT(testing::relative_difference(back, vevu[m][0]), 1e-12);
            EXPECT_EQ(counts[m][k], counts[m][0]);
            EXPECT_LT(testing::relative_difference(vevu[m][k], line[k]), 1e-7);
        }
    }
}

} // namespace
} // namespace voran
