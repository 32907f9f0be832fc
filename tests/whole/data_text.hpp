// Numbers written into the data files of the whole runs: reals with every
// digit of a double, integer lists on lines of at most 20, value lists
// eight to a line (data lines are read up to their width).
#pragma once

#include <cstdio>
#include <sstream>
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

template <class T> std::string line_of(const std::vector<T> &v) {
    std::ostringstream s;
    s.precision(17);
    for (size_t i = 0; i < v.size(); ++i) s << (i % 8 == 0 ? (i ? "\n" : "") : " ") << v[i];
    return s.str() + "\n";
}

} // namespace voran::whole
