// Language choice and news: the language of the run comes from the
// installation's language file (through a small menu on the terminal when it
// offers several languages) and fills the vocabulary; the news file is
// offered at the end of the start banner.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Width of a language entry: the key's first 10 characters, then the label's
// first 32.
constexpr int32_t kLanguageEntryWidth = 42;
// Entries kept from the language file; later ones are ignored.
constexpr int32_t kLanguageEntries = 10;

// False for a run without a terminal dialogue (the non-interactive entry):
// a language file that offers several languages then ends the run with a
// message instead of asking.
inline bool language_menu_interactive = true;

// Chooses the language from the language file and fills the vocabulary.  The
// program code ("VQ") and n (1) are the start-up's and change nothing.
void deflan(std::string_view program_code, int32_t n);

// Picks one of n language entries (42 characters each) into chosen: entry 1
// silently when n = 1, else through the menu.  Returns only with a choice.
void chlang(int32_t n, const FArray<std::string> &entries, std::string &chosen);

// Offers the news file of the installation and copies it to the screen when
// the user says yes.
void nouvel();

} // namespace voran
