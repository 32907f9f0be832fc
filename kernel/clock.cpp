/*
 * Reads the local wall clock into date records, measures the time between two of them and prints
 * the opening and closing blocks of the listing. The measurements share one process-wide
 * stopwatch, which "DEBU" has to set before "INTR" or "FINI" can give anything but zero. "INTR"
 * measures from the previous mark and moves it, while "FINI" measures from the start and moves
 * nothing.
 */
#include "kernel/clock.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/text.hpp"
#include "kernel/version.hpp"
#include "records/kernel.hpp"

#include <ctime>
#include <string>

namespace voran {

namespace {

constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Every year divisible by 4 is a leap year here (no century rule).
int32_t month_length(int32_t month, int32_t year) { return month == 2 && year % 4 == 0 ? 29 : kMonthDays[month - 1]; }
// Must follow the same leap rule as month_length, or day counts across a new year would be off by
// one.
int32_t year_length(int32_t year) { return year % 4 == 0 ? 366 : 365; }

// Days from the start of `year` to the first of `month`.
int32_t days_before_month(int32_t month, int32_t year) {
    // March 2024 gives 31 + 29 = 60; January gives 0 because the loop does not run.
    int32_t days = 0;
    for (int32_t m = 1; m < month; ++m) days += month_length(m, year);
    return days;
}

void closing_date_block(std::string_view label, const DateRecord &d) {
    fwrite(esexe.listing_unit,
           "(/,70X,41('-'),/,/,6X,A12,'DU PROGRAMME LE  ',I2,'/',I2,'/',I4,'  A ',I2,'H ',I2,'MN ',I2,'S',9X,"
           "41('-'),/,/,70X,41('-'),/,/,1X,110('-'))",
           fixed(label, 12), d.day, d.month, d.year, d.hour, d.minute, d.second);
}

} // namespace

// Seconds and milliseconds come from a single clock reading, so they belong to the same instant.
// tm counts months from 0 and years from 1900, and gives the UTC offset in seconds.
void watime(DateRecord &date) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    date.day = local.tm_mday;
    date.month = local.tm_mon + 1;
    date.year = local.tm_year + 1900;
    date.hour = local.tm_hour;
    date.minute = local.tm_min;
    date.second = local.tm_sec;
    date.utc_offset = static_cast<int32_t>(local.tm_gmtoff / 60);
    date.millis = static_cast<int32_t>(now.tv_nsec / 1000000);
}

void diffdate(const DateRecord &now, const DateRecord &ref, int32_t diff[2]) {
    int32_t ms = now.millis - ref.millis;
    int32_t sec = now.second - ref.second;
    int32_t min = now.minute - ref.minute;
    int32_t hour = now.hour - ref.hour;
    int32_t borrowed_day = 0;
    // Borrows run from the smallest unit upwards, since each may make the next one negative. From
    // 31 December 2023 23:59:59.900 to 1 January 2024 00:00:00.100, every field wraps, leaving 200
    // ms and one borrowed day.
    if (ms < 0) ms += 1000, sec -= 1;
    if (sec < 0) sec += 60, min -= 1;
    if (min < 0) min += 60, hour -= 1;
    if (hour < 0) hour += 24, borrowed_day = 1;
    // A change of the UTC offset (daylight saving) is not elapsed time.
    hour -= (now.utc_offset - ref.utc_offset) / 60;

    // Calendar days between the two dates.
    int32_t days = now.day - ref.day;
    // In the same example the days are 1 - 31 + 0 - 334 + 365 - 1 = 0, so the result is 0 s and
    // 200 ms.
    days += days_before_month(now.month, now.year) - days_before_month(ref.month, ref.year);
    for (int32_t y = ref.year; y < now.year; ++y) days += year_length(y);
    days -= borrowed_day;

    // hour may be -1 here after the offset correction; the day count makes up for it, as 1 day and
    // -1 hour give 23 hours.
    diff[0] = ((days * 24 + hour) * 60 + min) * 60 + sec;
    diff[1] = ms;
}

// The date is filled whatever the word, but an unknown word leaves t and s as they were.
void sddate(std::string_view word, DateRecord &date, float &t, float &s) {
    watime(date);
    int32_t diff[2] = {0, 0};
    if (word == "DEBU") {
        t = 0.0f;
        s = 0.0f;
        stopwatch.jres1 = date;
        stopwatch.jres2 = date;
    } else if ((word == "INTR" || word == "FINI") && stopwatch.jres1.year == 0) {
        // No reference before the first "DEBU": no time has elapsed.
        t = 0.0f;
        s = 0.0f;
    } else if (word == "INTR") {
        // For a lap of 12.345 s, t is 12.345 and s is 12. Moving jres2 afterwards makes the next
        // lap start here.
        diffdate(date, stopwatch.jres2, diff);
        t = static_cast<float>(diff[0]) + static_cast<float>(diff[1]) / 1000.0f;
        s = static_cast<float>(diff[0]);
        stopwatch.jres2 = date;
    } else if (word == "FINI") {
        diffdate(date, stopwatch.jres1, diff);
        t = static_cast<float>(diff[0]) + static_cast<float>(diff[1]) / 1000.0f;
        s = t;
    }
}

// Mode 1 splits t, so 3725.5 gives 1 h, 2 min and 5.5 s; mode 2 joins the parts back into t. Other
// modes change nothing.
void dathms(int32_t mode, float &t, int32_t &ih, int32_t &im, float &s) {
    if (mode == 1) {
        ih = static_cast<int32_t>(t / 3600.0f);
        const float r = t - static_cast<float>(ih) * 3600.0f;
        im = static_cast<int32_t>(r / 60.0f);
        s = r - static_cast<float>(im) * 60.0f;
    } else if (mode == 2) {
        t = static_cast<float>(im) * 60.0f + s + static_cast<float>(ih) * 3600.0f;
    }
}

void dateur(std::string_view word) {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    if (word == "DEBU") {
        fwrite(esexe.listing_unit, "(///1X,110('-'))");
        sddate("DEBU", date, t, s);
        fwrite(esexe.listing_unit, "(//)");
        gesmec(esexe.listing_unit);
        closing_date_block("  LANCEMENT ", date);
    } else if (word == "FINI") {
        // The field is 11 characters wide, so the shorter name is compared with its two trailing
        // blanks. substr throws if the text is shorter than the offset.
        const std::string build_type = nompr.text.substr(27, 11);
        if (build_type != "RECHERCHE  " && build_type != "INTEGRATION")
            datexe.text = fixed(nompr.text.substr(38, 8), 30);
        fwrite(esexe.listing_unit, "(//////1X,110('-'))");
        afcaf1(osgen.machine(), osgen.system(), nompr.program(), nompr.version(), datexe.text);
        sddate("FINI", date, t, s);
        int32_t ih_t = 0, im_t = 0, ih_s = 0, im_s = 0;
        float sec_t = 0.0f, sec_s = 0.0f;
        dathms(1, t, ih_t, im_t, sec_t);
        dathms(1, s, ih_s, im_s, sec_s);
        // Runs after the splits, so the printed times keep their values. It prevents a division by
        // zero and holds the ratio to 1 at most; with no elapsed time the ratio is 0.
        if (s < 1e-30f) s = 1.0f;
        if (t > s) s = t;
        const float ratio = t / s;
        afcaf2(ih_t, im_t, sec_t, ih_s, im_s, sec_s, ratio);
        closing_date_block("FIN NORMALE ", date);
    }
}

// Each call also restarts the lap, so all callers share one mark and get the time since the latest
// "INTR" or "DEBU", whoever made it.
void cpu1(double &t) {
    DateRecord date;
    float tt = 0.0f, s = 0.0f;
    sddate("INTR", date, tt, s);
    t = tt;
}

} // namespace voran
