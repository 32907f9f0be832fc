// The studies of the fuzz seeds (tests/hardening/seeds) as the hardening
// tests change them, the status code a run wrote, and the check of a run
// refused as its data are read.
#pragma once

#include "study.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace voran::whole {

// The status code of the run's message file, without its padding.
inline std::string status_code(const Study &s) {
    std::string code = s.read("etude_calc.mesg");
    code.erase(0, code.find_first_not_of(' '));
    return code.substr(0, code.find_first_of(" \n"));
}

// The seed study of `module` as it stands.
inline std::string seed_file(const char *module) {
    std::ifstream in(std::string(VORAN_SOURCE_DIR) + "/tests/hardening/seeds/" + module + ".data");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The seed study of `module`, its first `from` replaced by `to` (a text
// that says so when the seed holds no `from`, so that the run refuses it).
inline std::string seed(const char *module, const std::string &from, const std::string &to) {
    std::string data = seed_file(module);
    const std::size_t at = data.find(from);
    if (at == std::string::npos) return "seed " + std::string(module) + " holds no " + from;
    return data.replace(at, from.size(), to);
}

// A study that must be refused as its data are read, and the message it
// must give on the screen and in the listing.
struct RefusedStudy {
    const char *name;
    std::string data;
    std::string message;
};

// The run of `data` stopped with `code` and exit status 1, `message` on
// the screen and in the listing, the data file as it was.
inline void expect_stop(const std::string &data, const std::string &code, const std::string &message) {
    const Study s = run_voran(data);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(status_code(s), code) << s.screen;
    EXPECT_NE(s.screen.find(message), std::string::npos) << s.screen;
    EXPECT_NE(s.read("etude_calc.list").find(message), std::string::npos);
    EXPECT_EQ(s.read("etude_calc.data"), data);
    keep_on_failure(s);
}

} // namespace voran::whole
