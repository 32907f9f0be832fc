#include "tests/support/sandbox.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/initial_values.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace voran::testing {

namespace {

// Every test starts from the shared records of a fresh run, as in a process
// of its own: the whole binary can run in one process, in any order.
class FreshRecordsAtEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { fresh_shared_records(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRecordsAtEachTest);
    return true;
}();

} // namespace

int exit_status_of(const std::function<void()> &run) {
    try {
        run();
    } catch (const RunStop &stop) {
        return stop.exit_status;
    }
    return -1;
}

void Sandbox::SetUp() {
    // A second call would leave the first directory behind in the temporary folder.
    ASSERT_TRUE(dir_.empty()) << "a sandbox is set up once per test";
    old_cwd_ = std::filesystem::current_path();
    std::string templ = (std::filesystem::temp_directory_path() / "voran-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    std::filesystem::current_path(dir_);
    const std::string share = std::string(VORAN_TEST_DATA) + "/../share/";
    setenv("BRISEN", share.c_str(), 1);
    io_set_output_stream(6, &screen_);
    io_set_output_stream(0, &errors_);
    io_set_input_stream(&keyboard_);
    install_fortio_stop();
}

void Sandbox::TearDown() {
    for (int unit = 1; unit <= 999; ++unit)
        if (unit != 5 && unit != 6 && io_is_open(unit)) io_close(unit);
    cfic = Cfic{}; // every unit free again, for tests run in one process
    messg = Messg{};
    io_set_output_stream(6, nullptr);
    io_set_output_stream(0, nullptr);
    io_set_input_stream(nullptr);
    std::filesystem::current_path(old_cwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear(); // a fresh set-up may follow (restart in one test)
}

std::string Sandbox::read_file(const std::string &name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<unsigned char> Sandbox::read_bytes(const std::string &name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void Sandbox::write_file(const std::string &name, const std::string &contents) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << contents;
}

} // namespace voran::testing
