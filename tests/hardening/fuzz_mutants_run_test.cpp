// Whole runs of mutants of the data-fuzz series that did not end as runs
// end, each its seed study with the change that made it (the mutant's
// number in the series in the case's comment).  Each now ends with its
// message, naming the module and the value or the bound, and its status.
#include "study.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace voran::whole {
namespace {

std::string status_code(const Study &s) {
    std::string code = s.read("etude_calc.mesg");
    code.erase(0, code.find_first_not_of(' '));
    return code.substr(0, code.find_first_of(" \n"));
}

// The seed study `module` of the fuzz series, `from` replaced by `to`.
std::string seed(const char *module, const std::string &from, const std::string &to) {
    std::ifstream in(std::string(VORAN_SOURCE_DIR) + "/tests/hardening/seeds/" + module + ".data");
    std::string data(std::istreambuf_iterator<char>(in), {});
    const std::size_t at = data.find(from);
    if (at == std::string::npos) return "seed " + std::string(module) + " holds no " + from;
    return data.replace(at, from.size(), to);
}

struct Mutant {
    const char *name;
    std::string data;
    int exit_status;
    const char *code;    // of the status file
    const char *message; // on the screen and the listing
};

class FuzzMutant : public ::testing::TestWithParam<Mutant> {};

TEST_P(FuzzMutant, EndsWithItsMessageAndStatus) {
    const Mutant &c = GetParam();
    const Study s = run_voran(c.data);
    EXPECT_EQ(s.exit_status, c.exit_status) << s.screen.substr(0, 4000);
    EXPECT_EQ(status_code(s), c.code);
    EXPECT_NE(s.screen.find(c.message), std::string::npos) << s.screen.substr(s.screen.size() - std::min<std::size_t>(s.screen.size(), 4000));
    EXPECT_NE(s.read("etude_calc.list").find(c.message), std::string::npos);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, FuzzMutant,
    ::testing::Values(
        // 41546: DEVO with NITER = 0 and a tolerance of 1e-6 halves its first
        // step (0 to 0.25) nineteen times, then goes on in sub-steps of
        // 2^-21, a million and a half in three steps.  The 10001st sub-step
        // stops it after 9981 accepted ones: at 9981 / 2^21.
        Mutant{"DevoSubSteps", seed("devo", "50 1.E-6", "0 1.E-6"), 2, "201",
               "DEVO: step 1, time  4.75931E-03: more than 10000 sub-steps, stop"}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace voran::whole
