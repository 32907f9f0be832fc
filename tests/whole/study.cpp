/*
 * Gives each run a fresh temporary directory, writes the input there, starts the program through
 * the system shell and returns its exit status and screen text. The run_voran variants all end in
 * run_voran_with, which shares one shell helper with Study::run. Each directory goes into a
 * process-wide list when made; a test may drop its own early, after its last read, and a
 * googletest environment handles the rest at the end.
 */
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace voran::whole {

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string read_all(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int shell(const fs::path &dir, const std::string &binary, const std::vector<std::string> &keyboard,
          std::string &screen) {
    {
        // The inner block closes the stream, so the answers are written out before the shell opens
        // the file.
        std::ofstream keys(dir / ".keyboard");
        for (const auto &line : keyboard) keys << line << '\n';
    }
    // Each run overwrites .screen but appends to .errors, so a later program's report also carries
    // earlier error text.
    const std::string command = "cd '" + dir.string() + "' && BRISEN='" + VORAN_SHARE_DIR + "/' '" + binary +
                                "' < .keyboard > .screen 2>> .errors";
    const int raw = std::system(command.c_str());
    screen += read_all(dir / ".screen");
    // A shell ended by a signal has no exit code and gives -1, which is reported below like other
    // unexpected statuses.
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // A run that ends neither normally nor by one of the program's stops
    // (an abort of the bounds checks, a crash) says why on standard error:
    // the screen a failed test prints carries it.
    if (status != 0 && status != 1 && status != 2) screen += "\n--- standard error ---\n" + read_all(dir / ".errors");
    return status;
}

// Every study directory made by this program: those a test did not hand to
// keep_on_failure are removed when the tests end, unless one has failed.
std::vector<fs::path> &made_directories() {
    static std::vector<fs::path> dirs;
    return dirs;
}

class StudyDirectories : public ::testing::Environment {
  public:
    void TearDown() override {
        const bool passed = ::testing::UnitTest::GetInstance()->Passed();
        for (const fs::path &dir : made_directories()) {
            std::error_code ec;
            // Directories already dropped by keep_on_failure are still listed; the error_code
            // overloads keep this cleanup from throwing.
            if (!fs::exists(dir, ec)) continue;
            if (passed) fs::remove_all(dir, ec);
            else std::cerr << "study directory kept: " << dir.string() << '\n';
        }
    }
};

// Registered during static initialization, before the tests run; googletest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment *const study_directories =
    ::testing::AddGlobalTestEnvironment(new StudyDirectories);

} // namespace

std::string voran_binary() { return VORAN_BINARY; }
std::string tabout_binary() { return TABOUT_BINARY; }
std::string ventgen_binary() { return VENTGEN_BINARY; }

std::string Study::read(const std::string &name) const { return read_all(dir / name); }

int Study::run(const std::string &binary, const std::vector<std::string> &keyboard, std::string &out) const {
    return shell(dir, binary, keyboard, out);
}

Study run_voran_on_threads(const std::string &data, int threads) {
    // OMP_DYNAMIC=false: the team takes the count asked, whatever the tests
    // beside it keep busy, so that the team's paths are those of the count.
    setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    setenv("OMP_DYNAMIC", "false", 1);
    Study s = run_voran(data);
    // The child inherits the variables from this process, so they must go before a later run
    // starts.
    unsetenv("OMP_NUM_THREADS");
    unsetenv("OMP_DYNAMIC");
    return s;
}

// The blanks around "time" matter: a line with "TimeStep" stays, one with "CPU" anywhere goes.
std::string without_clock_lines(const std::string &text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("CPU") == std::string::npos && line.find(" time ") == std::string::npos &&
            line.find("PROGRAMME LE") == std::string::npos)
            out += line + "\n";
    return out;
}

int most_iterations(const std::string &listing) {
    // Counts of 3, 7 and 5 in a listing give 7; a listing without such a line gives 0.
    static const std::regex count("Number of iterations \\.+ = +([0-9]+)");
    int most = 0;
    for (std::sregex_iterator it(listing.begin(), listing.end(), count), end; it != end; ++it)
        most = std::max(most, std::stoi((*it)[1]));
    return most;
}

void expect_the_one_thread_bytes(const std::string &data, int iterations, int status) {
    const Study one = run_voran_on_threads(data, 1);
    ASSERT_EQ(one.exit_status, status) << one.screen;
    const std::string listing = without_clock_lines(one.read("etude_calc.list")), state = one.read("state.stk"),
                      results = one.read("etude_calc.rsv4");
    // Missing files read as empty and would compare equal below, so a minimum size is required
    // first.
    ASSERT_GT(state.size(), 10000u);
    ASSERT_GT(results.size(), 10000u);
    if (iterations > 0) {
        EXPECT_GE(most_iterations(one.read("etude_calc.list")), iterations);
    }
    keep_on_failure(one);
    for (int threads : {2, 3, 8, 15}) {
        SCOPED_TRACE(threads);
        const Study s = run_voran_on_threads(data, threads);
        EXPECT_EQ(s.exit_status, status);
        // EXPECT_TRUE on the comparison keeps a mismatch from printing whole binary files.
        EXPECT_TRUE(s.read("state.stk") == state);
        EXPECT_TRUE(s.read("etude_calc.rsv4") == results);
        EXPECT_TRUE(without_clock_lines(s.read("etude_calc.list")) == listing);
        keep_on_failure(s);
    }
}

Study run_voran(const std::string &data, const std::vector<std::string> &keyboard) {
    return run_voran_with(data, {}, keyboard);
}

Study run_voran_with(const std::string &data, const StudyFiles &files, const std::vector<std::string> &keyboard) {
    std::string templ = (fs::temp_directory_path() / "voran-whole-XXXXXX").string();
    // mkdtemp replaces the X's in place, so templ then holds the real path.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot create a study directory");
    Study study;
    study.dir = templ;
    // Listed before the copy, which can throw, so the cleanup still finds the directory.
    made_directories().push_back(study.dir);
    fs::copy(fs::path(VORAN_SHARE_DIR) / "datasets.dat", study.dir / "datasets.dat");
    std::string name = keyboard.size() >= 2 ? keyboard[0] + "_" + keyboard[1] : "etude_calc";
    { std::ofstream(study.dir / (name + ".data")) << data; }
    for (const auto &[file, contents] : files) std::ofstream(study.dir / file, std::ios::binary) << contents;
    study.exit_status = shell(study.dir, VORAN_BINARY, keyboard, study.screen);
    return study;
}

void keep_on_failure(const Study &study) {
    if (!::testing::Test::HasFailure()) fs::remove_all(study.dir);
}

} // namespace voran::whole
