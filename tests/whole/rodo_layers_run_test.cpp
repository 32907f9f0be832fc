// Whole runs of module RODO on the multilayer shells of family 15: Navier's
// sandwich plate of CMQ4 whose layers are of model 106 (von Mises criterion
// 11 with K = 1e9, so elastic), under a suddenly applied pressure: the
// explicit and the implicit schemes give the same displacements.
#include "results_reader.hpp"
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The plate of 4 x 4 CMQ4 with two layer laws in three layers.
ShellModel plate() {
    ShellModel m = navier_plate(4, "COQ4", 24);
    m.family15 = true;
    m.laws = {{1, {1.0, 10.0 * kYoung, kNu}}, {1, {1.0, kYoung, kNu}}};
    m.layers = {{1, 0.02, -0.04}, {2, 0.06, 0.0}, {1, 0.02, 0.04}};
    return m;
}

// The same data with the group of model 106: its head line's model, and
// each law "1" followed by its values becomes "106 11 0 0" and the values
// with K.
std::string as_model_106(const std::string &data, int nloi) {
    std::istringstream in(data);
    std::ostringstream out;
    std::string line;
    int left = -1;
    while (std::getline(in, line)) {
        if (left == -1 && line == "layers 1") {
            out << line << '\n';
            std::getline(in, line);
            out << "106" << line.substr(line.find(' ')) << '\n';
            left = 2 * nloi;
            continue;
        }
        if (left > 0) {
            out << (left % 2 == 0 ? std::string("106 11 0 0") : line + " 1e9") << '\n';
            --left;
            continue;
        }
        out << line << '\n';
    }
    return out.str();
}

std::vector<double> restart_displacements(const Study &s, const std::string &name) {
    const auto records = records_of(s.read(name));
    if (records.size() != 5) return {};
    return reals_of(records[0].substr(4));
}

double largest(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST(RodoLayersRun, SuddenPressureSameWithBothSchemes) {
    const ShellModel m = plate();
    const std::string load = m.pressure(2.0);
    std::vector<std::vector<double>> u;
    for (const char *scheme : {"EXP", "IMP"}) {
        SCOPED_TRACE(scheme);
        const Study s = run_voran(as_model_106(
            m.data(load, std::string("RODO\n1\n10 10 1e-8\n1\n1\nTIM\n0 10*1e-3\nCFT\n1. 9*0.\n") + scheme +
                             "\nSTK\nend.rst\n"),
            2));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        u.push_back(restart_displacements(s, "end.rst"));
        ASSERT_EQ(u.back().size(), std::size_t(6 * m.node_count()));
        keep_on_failure(s);
    }
    const double big = largest(u[0]);
    ASSERT_GT(big, 0.0);
    for (std::size_t i = 0; i < u[0].size(); ++i) EXPECT_NEAR(u[1][i], u[0][i], 1e-8 * big) << i;
}

} // namespace
} // namespace voran::whole
