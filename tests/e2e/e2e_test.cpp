// Whole runs of voran.  Each folder under tests/e2e/cases/ is one case: its
// files are copied into a fresh directory, voran runs there with BRISEN set,
// and the directives of its `case.txt` are checked.
//
// case.txt: the first line says what the case is for; then one directive a
// line:
//   args WORD...            command-line arguments
//   stdin TEXT              one line typed on the keyboard (repeatable)
//   exit N                  the exit status
//   equals FILE TEXT        FILE holds exactly the line TEXT
//   contains FILE TEXT      FILE (or "screen") holds TEXT somewhere
//   lacks FILE TEXT         FILE (or "screen") does not hold TEXT
//   absent FILE / present FILE
//   order FILE A | B        A appears before B in FILE (or "screen")
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(fs::path(VORAN_E2E_CASES)))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WholeRun : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeRun, Case) {
    const fs::path source = fs::path(VORAN_E2E_CASES) / GetParam();
    std::string templ = (fs::temp_directory_path() / "voran-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    for (const auto &entry : fs::directory_iterator(source))
        if (entry.path().filename() != "case.txt") fs::copy(entry.path(), dir / entry.path().filename());
    // tabout reads the dataset component names from the study directory.
    fs::copy(fs::path(VORAN_SHARE_DIR) / "datasets.dat", dir / "datasets.dat");

    std::ifstream spec(source / "case.txt");
    std::string line, args, keyboard;
    std::vector<std::string> checks;
    std::getline(spec, line); // purpose
    while (std::getline(spec, line)) {
        if (line.rfind("args ", 0) == 0) args = line.substr(5);
        else if (line.rfind("stdin", 0) == 0) keyboard += (line.size() > 6 ? line.substr(6) : "") + "\n";
        else if (!line.empty() && line[0] != '#') checks.push_back(line);
    }
    { std::ofstream(dir / ".keyboard") << keyboard; }

    const std::string command = "cd '" + dir.string() + "' && BRISEN='" + VORAN_SHARE_DIR + "/' '" + VORAN_BINARY +
                                "' " + args + " < .keyboard > .screen 2> .errors";
    const int raw = std::system(command.c_str());
    const int exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string screen = read_all(dir / ".screen");
    auto contents = [&](const std::string &name) { return name == "screen" ? screen : read_all(dir / name); };

    for (const auto &check : checks) {
        std::istringstream in(check);
        std::string verb, target;
        in >> verb >> target;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        SCOPED_TRACE(check);
        if (verb == "exit") EXPECT_EQ(exit_status, std::stoi(target)) << screen << read_all(dir / ".errors");
        else if (verb == "equals") EXPECT_EQ(contents(target), rest + "\n");
        else if (verb == "contains") EXPECT_NE(contents(target).find(rest), std::string::npos) << contents(target);
        else if (verb == "lacks") EXPECT_EQ(contents(target).find(rest), std::string::npos) << contents(target);
        else if (verb == "absent") EXPECT_FALSE(fs::exists(dir / target));
        else if (verb == "present") EXPECT_TRUE(fs::exists(dir / target));
        else if (verb == "order") {
            const auto bar = rest.find(" | ");
            ASSERT_NE(bar, std::string::npos);
            const std::string text = contents(target);
            const auto a = text.find(rest.substr(0, bar)), b = text.find(rest.substr(bar + 3));
            EXPECT_NE(a, std::string::npos) << text;
            EXPECT_NE(b, std::string::npos) << text;
            EXPECT_LT(a, b) << text;
        } else ADD_FAILURE() << "unknown directive " << verb;
    }
    if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeRun, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
