// The studies of the fuzz seeds (tests/hardening/seeds) as the hardening
// tests change them, and the status code a run wrote.
#pragma once

#include "study.hpp"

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

} // namespace voran::whole
