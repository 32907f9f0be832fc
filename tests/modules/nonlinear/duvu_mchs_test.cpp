// The execution of material model 83 (MCHS) in-process on a plane-strain
// MBQ8 of that model under a top pressure: its first solution is the
// elastic one, which LINE gives on the same model, on the skyline and the
// multifrontal paths; an increment that does not converge is stored and
// the run stops with message 200 once the end steps have written the
// restart file.
#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace voran {
namespace {

const std::string kModel = R"(COOR
2 0
8 2
0 0  1 0  1 1  0 1
0.5 0  1 0.5  0.5 1  0 0.5
ELEM
2 0
1 1
1 9
1 2 3 4 5 6 7 8
MBQ8
1
granular layer
83 1 0.0 1.0E4 0.3 10. 30. 30. 0. 0. 0.
COND
2
NUL
1
1 2 1
1 1
0
CHAR
1
SOL
0
1
3 4 7
2
-10.
0
LINE
1
0 0
)";

// One iteration: the first solution is kept in the restart file.  The
// stiffness integrates with LINE's rule (ITG 1; the module's default 11 is
// the reduced rule).
const std::string kMchs = "DUVU\n1\n2 1 0.001\n2\n0.5 1.\n0 0\nSTK\nstate.rst\nITG\n1\n";

class DuvuMchs : public testing::ModuleRun, public ::testing::WithParamInterface<const char *> {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
};

// The displacements by degree of freedom of the restart file's first
// record (a count, then the 8-byte reals).
std::vector<double> restart_displacements(const std::vector<unsigned char> &file) {
    std::vector<double> u;
    if (file.size() < 8) return u;
    const std::size_t length = std::size_t(file[0]) << 24 | std::size_t(file[1]) << 16 | std::size_t(file[2]) << 8 |
                               std::size_t(file[3]);
    for (std::size_t at = 8; at + 8 <= 4 + length; at += 8) {
        uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i) bits = bits << 8 | file[at + i];
        double v = 0.0;
        std::memcpy(&v, &bits, 8);
        u.push_back(v);
    }
    return u;
}

TEST_P(DuvuMchs, FirstSolutionIsTheElasticOneOfLine) {
    std::vector<double> line;
    const int status = testing::exit_status_of([&] {
        run_modules(kModel + kMchs + GetParam(), [&](const std::string &keyword) {
            if (keyword == "LINE") line = read_solutions().at(0);
        });
    });
    EXPECT_EQ(status, 2) << screen();
    EXPECT_EQ(read_file("etude_calc.mesg"), "  200\n");
    EXPECT_NE(screen().find("STOP in EXMCHS, IERRVQ = 200"), std::string::npos) << screen();
    ASSERT_EQ(line.size(), std::size_t(codl.ndlt));
    // The first increment applies half the load.
    for (double &v : line) v *= 0.5;
    const std::vector<double> u = restart_displacements(read_bytes("state.rst"));
    ASSERT_EQ(u.size(), line.size());
    EXPECT_LE(testing::relative_difference(u, line), 1e-8);
    const std::string listing = read_file("etude_calc.list");
    EXPECT_NE(listing.find("* * * NON CONVERGENCE APRES     1 ITERATIONS * * *"), std::string::npos) << listing;
    EXPECT_NE(listing.find("* * *     A L INCREMENT NUMERO     1 * * *"), std::string::npos);
    EXPECT_EQ(listing.find("D E   C H A R G E   NO  :   2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Solvers, DuvuMchs, ::testing::Values("", "MUL\n1 0\n"),
                         [](const auto &info) { return info.index == 0 ? "Skyline" : "Mul"; });

} // namespace
} // namespace voran
