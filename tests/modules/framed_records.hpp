// Sequential unformatted files built by hand in the tests of the modules:
// records written as the file layer writes them (big-endian, each framed by
// its length in bytes before and after).
#pragma once

#include <string>
#include <vector>

namespace voran::testing {

inline std::string framed(const std::vector<std::vector<unsigned char>> &records) {
    std::string out;
    auto length = [&](std::size_t n) {
        for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((n >> s) & 0xff);
    };
    for (const auto &r : records) {
        length(r.size());
        out.append(r.begin(), r.end());
        length(r.size());
    }
    return out;
}

} // namespace voran::testing
