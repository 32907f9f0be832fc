// Dates, the process-wide stopwatch and the start and end blocks of the
// listing.  Every time the listing calls CPU time is elapsed wall-clock time.
#pragma once

#include <cstdint>
#include <string_view>

namespace voran {

// Local date and time: the words of the date record.
struct DateRecord {
    int32_t day = 0;        // word 1
    int32_t month = 0;      // word 2
    int32_t year = 0;       // word 3 (four digits)
    int32_t hour = 0;       // word 4
    int32_t minute = 0;     // word 5
    int32_t second = 0;     // word 6
    int32_t utc_offset = 0; // word 7: local time minus UTC, in minutes
    int32_t millis = 0;     // word 8
};

// The stopwatch: jres1 is the moment of "DEBU", jres2 of "DEBU" or the latest "INTR".
struct Stopwatch {
    DateRecord jres1;
    DateRecord jres2;
};
inline Stopwatch stopwatch;

void watime(DateRecord &date);
// diff[0]: whole seconds from ref to now; diff[1]: remaining milliseconds.
void diffdate(const DateRecord &now, const DateRecord &ref, int32_t diff[2]);
void sddate(std::string_view word, DateRecord &date, float &t, float &s);
void dathms(int32_t mode, float &t, int32_t &ih, int32_t &im, float &s);
// "DEBU": start block of the listing and start of the stopwatch; "FINI": the
// end blocks.
void dateur(std::string_view word);
void cpu1(double &t);

} // namespace voran
