// Numbers written into the data files of the whole runs: reals with every
// digit of a double, integer lists on lines of at most 20.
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
    for (size_t i = 0; i < v.size(); ++i) s += std::to_string(v[i]) + ((i + 1) % 20 == 0 ? "\n" : " ");
    return s + "\n";
}

} // namespace voran::whole
