// The program's identity: the version record `nompr` (program name, version
// text, version date), the build facts, and the banners that print them (the
// start banner on the screen, the build information, the picture blocks at
// the head of the listing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Mode 1: program name and version text (nompr 1-38) from version (32
// characters) and type (2 characters).  Mode 2: the version date (nompr
// 39-46), which needs the vocabulary.  Other modes do nothing.
void vrsvor(int32_t mode, std::string_view version, std::string_view type);

// Version text, nompr 7-38: "Version 6.3.x", then "  rev.  " and 11
// characters of version for the types "VS" and "VT", else " R/ " and 15.
void vrsgen(std::string_view version, std::string_view type);

// Direction 1: date(1:8) = month name (5 characters, from the vocabulary), a
// blank, the year in two digits.  Direction 2: month and year read back from
// date (month unchanged when no name matches).  A year above 99 in
// direction 1, a month outside 1 to 12 or another direction stops the run.
void calend(int32_t direction, int32_t &month, int32_t &year, std::string &date);

// The build information (version text, build date, directory, machine) on a
// unit; sets datexe to the build date.
void gesmec(int32_t unit);

// The build facts fixed when the program was built: date (30 characters),
// directory (200) and machine (20); the date also goes into datexe.
void repdev(std::string &date, std::string &directory, std::string &machine);

// The three picture blocks at the head of the listing: installation, logo,
// study and model names.
void vqlogo();

// The start banner on the screen, then the offer of the news.
void mirclc();

} // namespace voran
