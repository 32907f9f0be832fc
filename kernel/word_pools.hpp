// The word pool: LVA words of 8 bytes (word 1 of `alloc`) in which named
// tables are reserved one on top of the other, released down to a noted
// table and resized in place, the tables above moving along.
//
// The pool keeps no table names or sizes.  Its state is the top, the words
// in use and the peak (words 2, 3 and 4 of `alloc`) and the slots of `locva`,
// where the pool's user notes the first word of each table (1 for a free
// slot).  Word 1 is never given out: the first table begins at word 2.
//
// Each family sees the pool as an array of its own element type:
//
//   family            view    element of word w    reserve / release / resize
//   4-byte integer    ka()    2w-1 and 2w          espaka / misa1ka / modika
//   4-byte real       ra()    2w-1 and 2w          espara / misa1ra / modira
//   8-byte real       va()    w                    espava / misa1va / modiva
//   character         wa()    w                    espawa / misa1wa / modiwa
//
// The four views are kept in separate buffers of their own type, each created
// with the pool's capacity on its family's first use.  A word holds data in
// the view of the family that reserved it; a resize moves the words above the
// resized table in every view, so tables of any family ride along.
//
// Messages come from the vocabulary through espmsg; an overflow ends the run
// through gsterr with codes 301 to 304.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

namespace word_pool {

// The pool seen by each family, indexed from 1.  A view stays valid until
// the capacity (alloc.lva) is raised above the size it was created with.
FView<int32_t> ka(); // 2·LVA elements
FView<float> ra();   // 2·LVA elements
FView<double> va();  // LVA elements
FView<char> wa();    // LVA elements

} // namespace word_pool

// Elements 1 to n of `array` take `value`; nothing when n is below 1.
void initka(FView<int32_t> array, int32_t n, int32_t value);
void initra(FView<float> array, int32_t n, float value);
void initva(FView<double> array, int32_t n, double value);
void initwa(FView<char> array, int32_t n, char value);

// Reserves a table of n elements on top of the pool; `first` receives its
// first word.  A count of 0 or less is warned about and becomes 1 in the
// caller's variable.  The array passed is the family's view of the pool
// (word_pool::ka() ...).  Beyond the capacity the run ends (codes 301, 302).
void espaka(FView<int32_t> ka, int32_t &n, std::string_view name, int32_t &first);
// The 4-byte real table starts at the top plus 1 as it stood before the call.
void espara(FView<float> ra, int32_t &n, std::string_view name);
void espava(FView<double> va, int32_t &n, std::string_view name, int32_t &first);
// Bounded by LWA (word 8 of `alloc`) as well as by the capacity.
void espawa(FView<char> wa, int32_t &n, std::string_view name, int32_t &first);

// Releases the tables noted in `locva` slots k upward and frees those slots.
void misa1ka(int32_t k);
void misa1ra(int32_t k);
void misa1va(int32_t k);
void misa1wa(int32_t k);

// Resizes the table whose first word is `start` to n elements (0 changes
// nothing), moving the tables above it and their `locva` slots.  A start of 0
// or less stops the run at once; a growth that brings the top to the capacity
// ends it (codes 303, 304).
void modika(FView<int32_t> ka, int32_t start, int32_t n, std::string_view name);
void modira(FView<float> ra, int32_t start, int32_t n, std::string_view name);
void modiva(FView<double> va, int32_t start, int32_t n, std::string_view name);
void modiwa(FView<char> wa, int32_t start, int32_t n, std::string_view name);

// Prints the word-pool message `code` (1 to 14) about table `name` with up to
// four numbers; codes 1 and 7 set a to 1; codes 2, 4, 8, 10, 13 and 14 end the
// run.  Any other code prints nothing.
void espmsg(int32_t code, std::string_view name, int32_t &a, int32_t b, int32_t c, int32_t d);

} // namespace voran
