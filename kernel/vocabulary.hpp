// The vocabulary: every printed heading, label, prompt and message, looked up
// by key in the language of the run.
//
// The table holds one language only.  It is filled once at start-up from the
// built-in bilingual table (lifit2, called by the language choice), sorted by
// key with equal keys kept in storing order, and only read afterwards.  A
// lookup compares the first 10 characters of the keys, so the entries that
// share them form a line group returned as consecutive lines.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace voran {

constexpr int32_t kVocabularyCapacity = 5000;
constexpr int32_t kVocabularyKeyWidth = 12;
constexpr int32_t kVocabularyTextWidth = 128;

// The stored vocabulary: slot i of both tables is entry i; keys of 12 and
// texts of 128 characters, blank-padded.
struct Vocab {
    FArray<std::string> keys = FArray<std::string>(kVocabularyCapacity);  // 5000 keys
    FArray<std::string> texts = FArray<std::string>(kVocabularyCapacity); // then 5000 texts
};
inline Vocab vocab;

// Entries 1 to count of `vocab` are filled.
struct Fvoca {
    int32_t count = 0; // word 1
};
inline Fvoca fvoca;

// One entry of the built-in table, as the generated source holds it.
struct VocabularyEntry {
    const char *key;
    const char *french;
    const char *english;
};

// The built-in table in storing order (generated from the checked-in table).
std::span<const VocabularyEntry> builtin_vocabulary();

// Turns the ASCII letters a to z into A to Z, in place; nothing else changes.
void motmaj(std::string &text);

// Stores one entry at count + 1: key upper-cased in place; the text is the
// French one for the code "FR", the English one for "EN", else the key
// itself.  Past the capacity the run stops.
void incvoc(int32_t &count, FArray<std::string> &keys, FArray<std::string> &texts, std::string_view french,
            std::string_view english, std::string &key, std::string_view code);

// Stores every entry of the built-in table in storing order; count receives
// the number stored.
void inivoc(std::string_view code, FArray<std::string> &keys, FArray<std::string> &texts, int32_t &count);

// Fills `vocab` with the built-in table in the language of `code` ("FR" or
// "EN", blank-padded) and sorts it.
void lifit2(std::string_view code);

// Fills `vocab` from a vocabulary text file open on `unit`, one entry a record
// laid out "(A2,1X,A12,1X,A)": program code, key, text.  Records of the
// program code given or of the shared code "GE" are stored; sort = 1 sorts
// at the end.
void lifitx(int32_t unit, std::string_view program_code, int32_t sort);

// Sorts entries 1 to count of `vocab` by key, equal keys in storing order.
void oralph();

// Looks a key up: the text of the first entry whose key agrees with the key's
// first 10 characters into lines(1), and of the following entries that agree
// too into lines(2) ..., at most nlines lines (0 counts as 1), each line
// taking the first maxlen characters, blank-padded to the caller's line
// width (the size of lines(1)).  lmax receives the length of the longest
// line.  A missing key leaves maxlen letters 'X' in each line.  Anomalies
// write one warning line on the listing (a missing key also on the screen);
// the run goes on.
void vocabu(std::string_view key, FArray<std::string> &lines, int32_t maxlen, int32_t &lmax, int32_t nlines);

} // namespace voran
