/*
 * Turns destination and source words into unit numbers and moves single lines of text through
 * those units. Writing and reading split their words in the same way with nexmot and resolve them
 * with finu. The two readers share one template and differ only in how a record is fetched, one
 * cutting an overlong record and the other refusing it. Unit numbers come from the shared records
 * eclav, cjdd and esexe at each call, so a word follows whatever unit is current.
 */
#include "kernel/lineio.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbers.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <algorithm>

namespace voran {

namespace {
// Scans resume at last + 2, just past the one separator that ends a word: in "l+e" the first word
// ends at column 1 and the next scan starts at column 3.
constexpr std::string_view kSeparators = " +";
constexpr int32_t kRecordWidth = 128;

// A record whose text runs past the columns its reader takes: the module
// (when one runs), the file, the line and the text that would be lost.
[[noreturn]] void refuse_long_line(int32_t unit, const std::string &record, std::size_t width) {
    const std::string module(trim_right(modex.keyword));
    const std::string file = io_file_name(unit), line = std::to_string(io_last_line_number(unit));
    const std::string columns = std::to_string(width);
    const std::string fr = module.empty() ? "" : "Module " + module + " : ";
    const std::string en = module.empty() ? "" : "Module " + module + ": ";
    // substr needs width to lie within the record; the caller guarantees it by finding a non-blank
    // at index width or beyond.
    const std::string beyond(trim_right(std::string_view(record).substr(width)));
    print_empty_line();
    print_message(" **** " + fr + "la ligne " + line + " du fichier " + file + " a du texte au-dela de la colonne " +
                  columns + ", qui ne serait pas lu ****");
    print_message(" **** " + en + "line " + line + " of file " + file + " has text past column " + columns +
                  ", which would not be read ****");
    print_message("      >>" + std::string(trim_right(record)));
    print_message("      ---> au-dela / past column " + columns + " : " + beyond);
    stop_at_once({}, 1000);
}
} // namespace

int read_line_within(int32_t unit, std::string &record, std::size_t width) {
    const int status = io_read_line(unit, record);
    // The index is zero-based, so with width 128 a last character in column 128 has index 127 and
    // passes, while one in column 129 has index 128 and is refused. Trailing blanks never count.
    const std::size_t last = record.find_last_not_of(' ');
    if (status == IO_OK && last != std::string::npos && last >= width) refuse_long_line(unit, record, width);
    return status;
}

// Only the first character decides for 'e', 'd' and 'l', whatever follows it. Any other word must
// decode as an integer, otherwise the unit stays 0.
void finu(std::string_view word, int32_t &unit) {
    unit = 0;
    if (word.empty()) return;
    switch (word[0]) {
    case 'e': unit = eclav.screen; return;
    case 'd': unit = cjdd.unit; return;
    case 'l': unit = esexe.listing_unit; return;
    default: {
        int32_t value = 0, flag = 0;
        deconi(word, static_cast<int32_t>(word.size()), value, flag);
        unit = flag == 0 ? value : 0;
    }
    }
}

void wlig(std::string &dest, std::string_view text) {
    int32_t tfirst = 0, tlast = 0, dfirst = 0, dlast = 0;
    frazdf(text, tfirst, tlast);
    frazdf(dest, dfirst, dlast);

    if (dlast == 0) {
        // A blank destination receives the line itself.
        if (static_cast<int32_t>(dest.size()) < tlast) {
            // Only the text up to its last non-blank has to fit. A destination too short for it
            // ends the run instead of cutting the line.
            FArray<std::string> msg(1);
            msg(1) = std::string(64, ' ');
            int32_t lmax = 0;
            vocabu("WLIGMESSAG", msg, 64, lmax, 1);
            stop_at_once({" ", " " + msg(1), " "});
        }
        const std::size_t width = dest.size();
        dest = fixed(text.substr(0, std::min(width, text.size())), width);
        return;
    }

    // Leading blanks are kept, and only trailing ones are dropped. A blank text therefore becomes
    // a line of six blanks after the padding.
    std::string line(text.substr(0, static_cast<std::size_t>(tlast)));
    if (line.size() < 6) line.resize(6, ' ');

    int32_t previous = 0;
    int32_t first = 0, last = 0;
    nexmot(dest, kSeparators, 1, first, last);
    while (last >= first) {
        int32_t unit = 0;
        finu(dest.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)), unit);
        // Compares with the word just before only, so "l+e" writes once when listing and screen
        // are the same unit. Since previous starts at 0, a first word that names no unit writes
        // nothing.
        if (unit != previous) {
            io_write_line_or_stop(unit, line);
            previous = unit;
        }
        nexmot(dest, kSeparators, last + 2, first, last);
    }
}

// With a blank dest the text goes into the local copy and is dropped on return; a caller who wants
// it back needs the std::string overload.
void wlig(std::string_view dest, std::string_view text) {
    std::string copy(dest);
    wlig(copy, text);
}

namespace {

// rlig, whose records of a unit are read by `read` (the unit, the record).
template <class Read> void rlig_by(std::string_view source, std::string &text, int32_t &length, Read read) {
    int32_t unit = 0;
    int32_t first = 0, last = 0;
    nexmot(source, kSeparators, 1, first, last);
    if (last >= first) {
        finu(source.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)), unit);
        int32_t first2 = 0, last2 = 0;
        nexmot(source, kSeparators, last + 2, first2, last2);
        // A second word means that source is itself the text to return, not a unit name: "12"
        // reads unit 12, but "12 5" is handed back as text. A single word that finu cannot resolve
        // is treated the same way.
        if (last2 >= first2) unit = 0;
    } else {
        // A blank source names neither a unit nor a text.
        std::fill(text.begin(), text.end(), ' ');
        length = 0;
        return;
    }

    std::fill(text.begin(), text.end(), ' ');
    std::string buffer;
    int32_t f = 0, e = 0;
    length = 0;
    do {
        if (unit > 0) {
            std::string record;
            if (read(unit, record) != IO_OK) {
                length = 0;
                std::fill(text.begin(), text.end(), ' ');
                return;
            }
            buffer = record.substr(0, std::min<std::size_t>(record.size(), kRecordWidth));
        } else {
            buffer = std::string(source.substr(0, std::min<std::size_t>(source.size(), kRecordWidth)));
        }
        buffer.resize(kRecordWidth, ' ');
        frazdf(buffer, f, e);
        // The length runs from the first to the last non-blank, but never exceeds the width of
        // text, so it always describes what the caller receives.
        length = std::min<int32_t>(e - f + 1, static_cast<int32_t>(text.size()));
        // A unit goes on to its next record after a blank one. The source text would give the same
        // blank buffer each time, so the loop has to end here, for instance when its words start
        // after column 128.
        if (length <= 0 && unit <= 0) break; // the source text itself is blank
    } while (length <= 0);
    if (length <= 0) {
        length = 0;
        return;
    }
    text = fixed(std::string_view(buffer).substr(static_cast<std::size_t>(f - 1)), text.size());
}

} // namespace

void rlig(std::string_view source, std::string &text, int32_t &length) {
    rlig_by(source, text, length, [](int32_t unit, std::string &record) { return io_read_line(unit, record); });
}

void rlig_words(std::string_view source, std::string &text, int32_t &length) {
    rlig_by(source, text, length,
            [](int32_t unit, std::string &record) { return read_line_within(unit, record, kRecordWidth); });
}

} // namespace voran
