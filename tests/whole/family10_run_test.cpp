// Whole LINE runs with the special elements of family 10: a spring given as
// a user stiffness matrix (in the data or in a binary file) joins node 2 to
// node 1, which is fixed to the base; a load F at node 2 moves it by F / k in
// each direction, the base carries -F, and the group prints the nodal forces
// K u of the spring.  A lift-off group (SP2D) on the same nodes adds no
// stiffness.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kx = 2000.0, ky = 500.0, fx = 10.0, fy = -4.0;

// The spring's 4 x 4 matrix packed by columns: x and y springs between the
// two nodes.
const std::vector<double> kTerms = {kx, 0.0, ky, -kx, 0.0, kx, 0.0, -ky, 0.0, ky};

// One big-endian unformatted record of 8-byte reals.
void write_record(const std::filesystem::path &path, const std::vector<double> &v) {
    std::string bytes;
    auto put4 = [&](uint32_t n) {
        for (int s = 24; s >= 0; s -= 8) bytes += static_cast<char>((n >> s) & 0xff);
    };
    put4(static_cast<uint32_t>(8 * v.size()));
    for (double x : v) {
        uint64_t b = 0;
        std::memcpy(&b, &x, 8);
        for (int s = 56; s >= 0; s -= 8) bytes += static_cast<char>((b >> s) & 0xff);
    }
    put4(static_cast<uint32_t>(8 * v.size()));
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string terms_text() {
    std::string s;
    for (double t : kTerms) s += " " + std::to_string(t);
    return s;
}

// COOR (two nodes), ELEM (the spring, and a lift-off element when asked),
// COND (node 1 fixed), CHAR (F at node 2), IMPR, LINE.  `group` is the
// spring's group record(s).
std::string data_file(const std::string &group, bool lift_off) {
    std::string s = "EXEC\nCOOR\n1 0\n2 2\n0. 0.\n1. 0.\nELEM\n1 0\n";
    if (lift_off)
        s += "2 2\n1 3 5\n1 2 1 2\nSP2R SP2D\n1 2\nspring\n" + group + "lift-off\n2 0.001 0.002 0. 1.\n";
    else
        s += "1 1\n1 3\n1 2\nSP2R\n1\nspring\n" + group;
    s += "COND\n1\nNUL\n1\n1 1 1\n1 1\n0\n";
    s += "CHAR\n1\nSOL\n0\n2\n1 2\n1\n" + std::to_string(fx) + "\n2\n1 2\n2\n" + std::to_string(fy) + "\n0\n";
    return s + "IMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
}

struct Case {
    const char *name;
    bool in_file;
    bool lift_off;
};

class Family10Run : public ::testing::TestWithParam<Case> {};

TEST_P(Family10Run, SpringToTheBaseMovesByTheLoadOverItsStiffness) {
    const Case k = GetParam();
    std::string group = "0" + terms_text() + "\n";
    std::filesystem::path matrix;
    if (k.in_file) {
        std::string templ = (std::filesystem::temp_directory_path() / "voran-sp-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        matrix = std::filesystem::path(templ) / "spring.bin";
        write_record(matrix, kTerms);
        group = "1\n" + matrix.string() + "\n";
    }
    Study study = run_voran(data_file(group, k.lift_off));
    if (k.in_file) std::filesystem::remove_all(matrix.parent_path());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto cases = read_listing_cases(listing, 2);
    ASSERT_EQ(cases.size(), 1u) << listing;
    const ListingCase &c = cases.front();
    ASSERT_EQ(c.displacements.count(2), 1u) << listing;
    EXPECT_NEAR(c.displacements.at(2)[0], fx / kx, 1e-9);
    EXPECT_NEAR(c.displacements.at(2)[1], fy / ky, 1e-9);
    EXPECT_EQ(c.displacements.at(1)[0], 0.0);
    // The base carries the load.
    ASSERT_EQ(c.reactions.count(1), 1u) << listing;
    const auto &r = c.reactions.at(1);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0].second, -fx, 1e-3 * std::fabs(fx));
    EXPECT_NEAR(r[1].second, -fy, 1e-3 * std::fabs(fy));
    // The group's nodal forces K u: -F at node 1, F at node 2.
    EXPECT_NE(listing.find("REACTIONS POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 10 : ELEMENTS SPECIAUX.)"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("\n     1    -1.00000E+01     4.00000E+00\n     2     1.00000E+01    -4.00000E+00\n"),
              std::string::npos)
        << listing;
    // The lift-off group has no results of its own.
    const auto lift = listing.find("REACTIONS POUR LES ELEMENTS DU GROUPE :  2");
    EXPECT_EQ(lift != std::string::npos, k.lift_off);
    if (lift != std::string::npos) {
        EXPECT_NE(listing.find("\n     1     0.00000E+00     0.00000E+00\n     2     0.00000E+00     0.00000E+00\n", lift),
                  std::string::npos)
            << listing;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Family10, Family10Run,
                         ::testing::Values(Case{"DataTerms", false, false}, Case{"MatrixFile", true, false},
                                           Case{"WithLiftOff", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Family10Run, MixedTypesInOneGroupStopWithTheirMessage) {
    const std::string data = "EXEC\nCOOR\n1 0\n3 2\n0. 0.\n1. 0.\n2. 0.\nELEM\n1 0\n2 1\n1 3 5\n1 2 2 3\n"
                             "SP2R SP2M\n1 1\nspring\n0" +
                             terms_text() + "\nSTOP\n";
    Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.read("etude_calc.list").find("Special elements must be of the same type"), std::string::npos)
        << study.screen;
    EXPECT_NE(study.read("etude_calc.mesg").find("428"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
