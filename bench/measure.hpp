// Wall-clock times and the peak memory of a benchmark process.
#pragma once

#include <chrono>
#include <fstream>
#include <string>

namespace voran::bench {

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The peak resident size of the process (VmHWM of /proc/self/status).
inline std::string peak_memory() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
    return " ?";
}

} // namespace voran::bench
