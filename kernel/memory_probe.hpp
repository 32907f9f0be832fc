// The check at start that the memory the run asks for can be had.
#pragma once

#include <cstdint>

namespace voran {

// size: kilobytes requested, raised by the 5 % margin (and the floor) in
// place.  result: 1 the size can be had, 2 only `obtained` kilobytes can.
// mode: 1 sizes from the machine configuration, otherwise from the sizing file.
void verswa(int64_t &size, int32_t &result, int64_t &obtained, int32_t mode);
void laswap(int64_t &size, int32_t &result, int64_t &obtained, int32_t mode);

// The allocator trial, replaceable by tests: true when `bytes` can be reserved.
using ReserveTrial = bool (*)(int64_t bytes);
void set_reserve_trial(ReserveTrial trial);

} // namespace voran
