#include "study.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace voran::whole {

namespace {

std::string read_all(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int shell(const fs::path &dir, const std::string &binary, const std::vector<std::string> &keyboard,
          std::string &screen) {
    {
        std::ofstream keys(dir / ".keyboard");
        for (const auto &line : keyboard) keys << line << '\n';
    }
    const std::string command = "cd '" + dir.string() + "' && BRISEN='" + VORAN_SHARE_DIR + "/' '" + binary +
                                "' < .keyboard > .screen 2>> .errors";
    const int raw = std::system(command.c_str());
    screen += read_all(dir / ".screen");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

std::string voran_binary() { return VORAN_BINARY; }
std::string tabout_binary() { return TABOUT_BINARY; }
std::string ventgen_binary() { return VENTGEN_BINARY; }

std::string Study::read(const std::string &name) const { return read_all(dir / name); }

int Study::run(const std::string &binary, const std::vector<std::string> &keyboard, std::string &out) const {
    return shell(dir, binary, keyboard, out);
}

Study run_voran(const std::string &data, const std::vector<std::string> &keyboard) {
    return run_voran_with(data, {}, keyboard);
}

Study run_voran_with(const std::string &data, const StudyFiles &files, const std::vector<std::string> &keyboard) {
    std::string templ = (fs::temp_directory_path() / "voran-whole-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot create a study directory");
    Study study;
    study.dir = templ;
    fs::copy(fs::path(VORAN_SHARE_DIR) / "datasets.dat", study.dir / "datasets.dat");
    std::string name = keyboard.size() >= 2 ? keyboard[0] + "_" + keyboard[1] : "etude_calc";
    { std::ofstream(study.dir / (name + ".data")) << data; }
    for (const auto &[file, contents] : files) std::ofstream(study.dir / file, std::ios::binary) << contents;
    study.exit_status = shell(study.dir, VORAN_BINARY, keyboard, study.screen);
    return study;
}

void keep_on_failure(const Study &study) {
    if (::testing::Test::HasFailure())
        std::cerr << "study directory kept: " << study.dir << '\n';
    else
        fs::remove_all(study.dir);
}

} // namespace voran::whole
