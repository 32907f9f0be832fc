// Values written into the data files of the whole runs: reals with every
// digit, integer lists on one line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace voran::whole {

inline std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17E", v);
    return b;
}

inline std::string ints(const std::vector<int> &v) {
    std::string s;
    for (int i : v) s += std::to_string(i) + " ";
    return s + "\n";
}

} // namespace voran::whole
