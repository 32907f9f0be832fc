// The bytes of the sequential unformatted files, as the file layer writes
// them: big-endian words, records framed by their length before and after,
// and the labels of the results file's tables.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace voran::whole {

inline std::string be32(uint32_t x) {
    std::string s(4, '\0');
    for (int k = 3; k >= 0; --k, x >>= 8) s[size_t(k)] = char(x & 0xff);
    return s;
}
inline std::string be64(double d) {
    uint64_t x = std::bit_cast<uint64_t>(d);
    std::string s(8, '\0');
    for (int k = 7; k >= 0; --k, x >>= 8) s[size_t(k)] = char(x & 0xff);
    return s;
}
inline std::string framed(const std::string &r) { return be32(uint32_t(r.size())) + r + be32(uint32_t(r.size())); }
// The label record of a table of 4-byte reals.
inline std::string header(const std::string &name) {
    std::string h = "REAL*4    " + name;
    h.resize(40, ' ');
    return h;
}
// Values as 4-byte reals, and as 8-byte reals.
inline std::string reals4(const std::vector<double> &v) {
    std::string s;
    for (double x : v) s += be32(std::bit_cast<uint32_t>(static_cast<float>(x)));
    return s;
}
inline std::string reals8(const std::vector<double> &v) {
    std::string s;
    for (double x : v) s += be64(x);
    return s;
}

} // namespace voran::whole
