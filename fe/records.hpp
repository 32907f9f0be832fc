// Shared records of the finite-element system library.
#pragma once

#include <cstdint>

namespace voran {

// The element-data buffer: page length and number of pages.
struct Lvec {
    int32_t lbuf = 0;  // word 1: page length in reals (100000000 once start-up has run)
    int32_t npage = 0; // word 2: number of pages (1 once start-up has run)
};
inline Lvec lvec;

} // namespace voran
