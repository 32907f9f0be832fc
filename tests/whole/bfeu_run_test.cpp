// Module BFEU from data files: a unit cube of MTH8 under uniform
// temperatures (ITU) crushed or restrained, the temperatures of a DTLI run
// read back (TFI) on a plane-strain square, the stops and refusals, the
// TEST run, blocks against memory, two modules in one file, a LINE module
// after BFEU, and the tables of the results files.
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The cube of side 1, nodes 1-4 at z = 0 and 5-8 at z = 1, one group.
std::string cube(const std::string &material) {
    return "COOR\n1 0\n8 3\n0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\n0. 0. 1.\n1. 0. 1.\n1. 1. 1.\n0. 1. 1.\n"
           "ELEM\n1 0\n1 1\n1\n9\n1 2 3 4 5 6 7 8\nMTH8\n1\ngroup 1\n" +
           material + "\n";
}

// u_x = 0 on x = 0, u_y = 0 on y = 0, u_z = 0 on z = 0 and uz_top on z = 1.
std::string cube_supports(const std::string &uz_top) {
    const std::string top = uz_top + " " + uz_top + " " + uz_top + " " + uz_top;
    return "COND\n1\nIMP\n2\n4 1 4 5 8\n1\n0. 0. 0. 0.\n2\n4 1 2 5 6\n2\n0. 0. 0. 0.\n2\n4 1 2 3 4\n3\n0. 0. 0. 0.\n"
           "2\n4 5 6 7 8\n3\n" +
           top + "\n0\n";
}

std::string bfeu(int mexe, int npas1, const std::string &tol, int icasil, const std::string &options) {
    std::ostringstream d;
    d << "BFEU\n" << mexe << '\n' << npas1 << ' ' << tol << ' ' << icasil << '\n' << options;
    return d.str();
}

// The zz stress of every point of the cube's group in set `set`.
std::vector<double> szz(const Rsv4File &f, size_t set, int component = 2) {
    std::vector<double> out;
    if (set >= f.sets.size()) return out;
    const Rsv4Block *b = f.sets[set].find("ElementsByGroup", 1, "3D Stress tensor");
    if (b == nullptr) return out;
    each_value(*b, 6, [&](int c, double v, int, int) {
        if (c == component) out.push_back(v);
    });
    return out;
}

// fc 30 (law 6) or E 30000 (law 7), nu 0.2, alpha.
std::string material(int law, const std::string &alpha) {
    return std::to_string(law) + " 0. " + (law == 6 ? "30." : "30000.") + " 0.2 " + alpha;
}

// Under law 6 at 500 degrees with u_z = -0.003 added at every step: the
// rising cubic, the peak fc kc(500), the linear fall; sigma_xx and
// sigma_yy stay 0.
TEST(BfeuRun, UniaxialCompressionFollowsTheFireLawAt500) {
    const Study study = run_voran("EXEC\n" + cube(material(6, "0.")) + cube_supports("-0.003") +
                                  bfeu(0, 9, "1.E-8", 1, "ITU\n500.\nNIT\n20\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 9u);
    const double expected[8] = {-6.6335, -12.9070, -18.0325, -21.2102, -22.2000, -18.3943, -14.5886, -10.7829};
    for (size_t w = 1; w <= 8; ++w) {
        EXPECT_EQ(f.sets[w].type(), "TimeStep");
        EXPECT_EQ(f.sets[w].number(), int(w));
        const std::vector<double> zz = szz(f, w);
        ASSERT_EQ(zz.size(), 8u) << w;
        for (double v : zz) EXPECT_NEAR(v, expected[w - 1], 1e-4 * std::fabs(expected[w - 1])) << "step " << w;
        for (int c : {0, 1})
            for (double v : szz(f, w, c)) EXPECT_NEAR(v, 0.0, 1e-4) << "step " << w << " component " << c;
    }
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
