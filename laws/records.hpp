// Shared records of the constitutive models.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Availability flag of each material model number 1 to 1000.
struct Imodac {
    FArray<int32_t> flag = FArray<int32_t>(1000); // words 1-1000 (all 1 once start-up has run)
};
inline Imodac imodac;

} // namespace voran
