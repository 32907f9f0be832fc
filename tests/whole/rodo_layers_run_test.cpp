// Whole runs of module RODO on layered members of model 106 (von Mises
// criterion 11 with K = 1e9, so elastic): a PP2 cantilever of such fibres
// (family 14, nu = 0.2) under end forces and an end torque, statically,
// gives LINE's displacements for the same fibres of model 1 and the closed
// forms P L / E A, P L^3 / 3 E I and T L / G J at the tip, with both
// schemes; Navier's sandwich plate of CMQ4 of such layers (family 15) under
// a static pressure gives LINE's displacements, and under a suddenly
// applied pressure the same displacements with the explicit and the
// implicit schemes.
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
    if (records.size() != 7) return {};
    return reals_of(records[0].substr(4));
}

double largest(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// The PP2 cantilever along X of 6 elements, 6 m, clamped at node 1, with a
// 3 x 2 grid of fibres of area 0.025 (A = 0.15, Iz = 0.004, Iy = 0.0015) and
// the torsion constant J = 2e-3; its law line and parameters as given.
constexpr double kTip[4] = {2e5, -3e4, 1e4, 5e3}; // Fx, Fy, Fz, Mx at node 7
constexpr double kFibreE = 3e10, kFibreNu = 0.2;

std::string cantilever(const std::string &group_head, const std::string &law, const std::string &modules) {
    std::ostringstream s;
    s.precision(17);
    s << "EXEC\nCOOR\n1 0\n7 3\n";
    for (int k = 0; k <= 6; ++k) s << k << ". 0. 0.\n";
    s << "ELEM\n1 0\n6 1\n1 3 5 7 9 11 13\n1 2 2 3 3 4 4 5 5 6 6 7\n";
    for (int k = 0; k < 6; ++k) s << "PP2\n";
    s << "1 1 1 1 1 1\nbeam\n" << group_head << "\n6\n1\n" << law << "\n0. 0. 0. 1. 0. 0. 0. 2e-3\n";
    for (double y : {-0.2, 0.0, 0.2})
        for (double z : {-0.1, 0.1}) s << "0.025 " << y << ' ' << z << " 1\n";
    s << "COND\n1\nIMP\n";
    for (int r = 1; r <= 6; ++r) s << "2\n1 1\n" << r << "\n0.\n";
    s << "0\nCHAR\n1\nSOL\n0\n";
    for (int r = 1; r <= 4; ++r) s << "2\n1 7\n" << r << "\n" << kTip[r - 1] << "\n";
    s << "0\n" << modules << "STOP\n";
    return s.str();
}

TEST(RodoLayersRun, FibreCantileverGivesLinesDisplacements) {
    std::ostringstream law;
    law.precision(17);
    law << "0. " << kFibreE << ' ' << kFibreNu;
    const Study line = run_voran(cantilever("5 5", "1\n" + law.str(), "LINE\n1\n0 0\nCHO\n2\nu.cho\n"));
    ASSERT_EQ(line.exit_status, 0) << line.screen;
    const std::vector<double> u = cho_nodal_vector(line.read("u.cho"));
    ASSERT_EQ(u.size(), 49u);
    // The tip (node 7, 7 values a node) against the closed forms.
    const double g = kFibreE / (2.0 * (1.0 + kFibreNu)), l = 6.0;
    const double tip[4] = {kTip[0] * l / (kFibreE * 0.15), kTip[1] * l * l * l / (3.0 * kFibreE * 0.004),
                           kTip[2] * l * l * l / (3.0 * kFibreE * 0.0015), kTip[3] * l / (g * 2e-3)};
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(u[std::size_t(42 + r)], tip[r], 1e-9 * std::fabs(tip[r])) << r;
    const double big = largest(u);
    ASSERT_GT(big, 0.0);
    for (const char *scheme : {"EXP", "IMP"}) {
        SCOPED_TRACE(scheme);
        const Study rodo = run_voran(cantilever("106 5", "106 11 0 0\n" + law.str() + " 1e9",
                                                std::string("RODO\n1\n1 10 1e-8\n1\n0\nCFT\n1.\n") + scheme +
                                                    "\nSTK\nend.rst\n"));
        ASSERT_EQ(rodo.exit_status, 0) << rodo.screen;
        const std::vector<double> w = restart_displacements(rodo, "end.rst");
        ASSERT_EQ(w.size(), u.size());
        for (std::size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(w[i], u[i], 1e-8 * big) << i;
        keep_on_failure(rodo);
    }
    keep_on_failure(line);
}

// The plate under a static pressure in RODO.  The non-linear modules take
// each layer at its two points across it, each with its own stresses, so a
// layer bends by E t^3 / 12 of its own as well as by E e^2 t: the plate
// deflects as in LINE, the soft core bending too, whatever its modulus,
// with both schemes.
TEST(RodoLayersRun, StaticPressureGivesLinesDisplacements) {
    ShellModel m = plate();
    const std::string load = m.pressure(2.0);
    for (double core : {1.0, 3.0}) {
        m.laws[1].values[1] = core * kYoung;
        const Study line = run_voran(m.data(load, "LINE\n1\n0 0\nCHO\n2\nu.cho\n"));
        ASSERT_EQ(line.exit_status, 0) << line.screen;
        const std::vector<double> u = cho_nodal_vector(line.read("u.cho"));
        ASSERT_EQ(u.size(), std::size_t(6 * m.node_count()));
        const double big = largest(u);
        ASSERT_GT(big, 0.0);
        for (const char *scheme : {"EXP", "IMP"}) {
            SCOPED_TRACE(std::string(scheme) + (core == 1.0 ? "" : " stiffer core"));
            const Study s = run_voran(as_model_106(
                m.data(load, std::string("RODO\n1\n1 10 1e-8\n1\n0\nCFT\n1.\n") + scheme + "\nSTK\nend.rst\n"), 2));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const std::vector<double> w = restart_displacements(s, "end.rst");
            ASSERT_EQ(w.size(), u.size());
            for (std::size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(w[i], u[i], 1e-6 * big) << i;
            keep_on_failure(s);
        }
        keep_on_failure(line);
    }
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
