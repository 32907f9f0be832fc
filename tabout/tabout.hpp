// TABOUT, the results formatter: a program of its own that writes every
// header and table of a direct-access results file (.rsv4) as formatted text.
// It shares with voran only the file layer, the format engine and frazdf.
//
// Channels: 6 the screen, 5 the keyboard, 10 the results file, 11 the text
// file, 21 "datasets.dat" while a component count is looked up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran::tabout {

// Channels and file-name pieces, set once by initia.
struct Files {
    int32_t screen = 6;
    int32_t keyboard = 5;
    int32_t results = 10;
    int32_t text = 11;
    std::string model_sep = "_";   // between study and model
    std::string ext_sep = ".";     // before the extension
    std::string ext_in = "rsv4";   // 4 characters; replaced by the third answer
    std::string ext_out = "tabo";  // extension of the text file
};
inline Files files;

// Channel of "datasets.dat", opened and closed again for every data block.
constexpr int32_t DATASETS_UNIT = 21;
inline constexpr const char *DATASETS_FILE = "datasets.dat";

// Message table: 200 slots of a key and two texts, all 60 characters; the
// current texts are those of the chosen language.
constexpr int MESSAGE_SLOTS = 200;
constexpr std::size_t MESSAGE_WIDTH = 60;
struct MessageTable {
    std::array<std::string, MESSAGE_SLOTS> keys;
    std::array<std::string, MESSAGE_SLOTS> french;
    std::array<std::string, MESSAGE_SLOTS> english;
};
inline MessageTable message_table;
inline std::array<std::string, MESSAGE_SLOTS> current_texts;
inline std::string language = "FR"; // "EN" English, any other code French

// Exit status of the stops of the program (the walk's fatal findings, a
// missing "datasets.dat", a results file that does not exist, the keyboard
// at its end): scripts can tell them from a normal end.
constexpr int STOP_STATUS = 1;

// The whole program: runs tabout_main, closes the files whatever the end
// and returns the exit status (0 for a normal end).
int tabout_program();
// Program body: initia, the language, fmvoca, entete, exrsv4, sortie.  Stops
// throw RunStop (kernel/stop.hpp); main catches it.
void tabout_main();
void initia();
void exrsv4();

// Messages (display modes 1 title between rules, 2 prompt left open,
// 3 indented line, 4 framed line, 5 line in a rule).
void fmvoca(std::string_view language_code);
void afmesg(std::string_view key, int32_t mode);
void entete();
void sortie();
void longu(std::string_view text, int32_t &n);
// Stops the program (after what the caller has shown) with STOP_STATUS.
[[noreturn]] void tabout_stop();

// The record walk over channel 10 into channel 11, and the real values of a
// data block (records base + 1 onward, read twice).
void extabo();
void prrea(int64_t base, int64_t n, int32_t per, int32_t in, int32_t out, int64_t &line);
// The format of an index line ("repere:", start line, record, ...), with or
// without the group number.
std::string index_format(int64_t start, int64_t cursor, bool with_group);

// Component counts of a dataset title from "datasets.dat".
void compds2(std::string_view title, int32_t &count);
void listcm(std::string_view list, int32_t &count);

} // namespace voran::tabout
