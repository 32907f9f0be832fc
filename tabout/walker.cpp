// The record walk: every header of the results file, from record 1 along the
// chain of KTAB(3), and the tables that belong to it, as text lines; one trace
// line per header and one index line ("repere:") per set or block on the
// screen.
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "tabout/tabout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace voran::tabout {
namespace {

constexpr int32_t PER_RECORD = 250;
constexpr std::size_t RECORD_BYTES = 1000;
constexpr std::size_t TEXT_WIDTH = 50;

// One header record: 100 integers, 100 reals, 4 texts of 50 characters.
struct Header {
    std::array<int32_t, 101> ktab{}; // ktab[1..100]
    std::array<float, 101> vtab{};   // vtab[1..100]
    std::array<std::string, 5> ctab; // ctab[1..4]

    int32_t k(int i) const { return ktab[static_cast<std::size_t>(i)]; }
};

bool read_header(int32_t unit, int64_t rec, Header &h) {
    std::array<unsigned char, RECORD_BYTES> bytes{};
    if (io_read_direct(unit, rec, bytes.data(), bytes.size()) != IO_OK) return false;
    BigEndianReader in(bytes.data(), bytes.size());
    for (int i = 1; i <= 100; ++i) in.get_i4(h.ktab[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= 100; ++i) in.get_r4(h.vtab[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= 4; ++i) in.get_text(h.ctab[static_cast<std::size_t>(i)], TEXT_WIDTH);
    return true;
}

// The first `count` values of a data record (only the bytes that hold them
// are read: the last record of the file may be short).
bool read_ints(int32_t unit, int64_t rec, int32_t count, std::array<int32_t, PER_RECORD> &values) {
    std::array<unsigned char, RECORD_BYTES> bytes{};
    const std::size_t n = static_cast<std::size_t>(count) * 4;
    if (io_read_direct(unit, rec, bytes.data(), n) != IO_OK) return false;
    BigEndianReader in(bytes.data(), n);
    for (int32_t i = 0; i < count; ++i) in.get_i4(values[static_cast<std::size_t>(i)]);
    return true;
}

bool read_reals(int32_t unit, int64_t rec, int32_t count, std::array<float, PER_RECORD> &values) {
    std::array<unsigned char, RECORD_BYTES> bytes{};
    const std::size_t n = static_cast<std::size_t>(count) * 4;
    if (io_read_direct(unit, rec, bytes.data(), n) != IO_OK) return false;
    BigEndianReader in(bytes.data(), n);
    for (int32_t i = 0; i < count; ++i) in.get_r4(values[static_cast<std::size_t>(i)]);
    return true;
}

// Lines that a record of r values gives with ten values a line ((r - 1)/10 + 1,
// one empty line for r = 0).
int64_t lines_of(int32_t r) { return (r - 1) / 10 + 1; }

// A count as the 4-byte integer it normally is, wider only past that range.
FItem count_item(int64_t v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return FItem(static_cast<int32_t>(v));
    return FItem(v);
}

std::string_view trimmed(std::string_view s) {
    int32_t n = 0;
    longu(s, n);
    return s.substr(0, static_cast<std::size_t>(n));
}

// Width of the start-line and record fields of an index line: 6 columns as
// long as the number fits, then one blank and the digits, so that the index
// stays readable past 999,999 lines.
std::string index_width(int64_t v) {
    if (v >= -99999 && v <= 999999) return "I6";
    int digits = 0;
    for (int64_t a = v < 0 ? -v : v; a > 0; a /= 10) ++digits;
    return "I" + std::to_string(digits + (v < 0 ? 2 : 1));
}

} // namespace

std::string index_format(int64_t start, int64_t cursor, bool with_group) {
    return "('repere:'," + index_width(start) + "," + index_width(cursor) +
           (with_group ? ",' ',A,' ',I4,' ',I4,'/',A,'/',A)" : ",' ',A,' ',I4,'/',A,'/',A)");
}

namespace {

// Integer part of `count` values from record `first` on, written with (10I8)
// record by record.  False when a record cannot be read.
bool write_int_part(int64_t first, int64_t count, int64_t &line, int64_t &next) {
    std::array<int32_t, PER_RECORD> values{};
    const int64_t records = (count - 1) / PER_RECORD + 1;
    for (int64_t i = 0; i < records; ++i) {
        const int32_t r = i < records - 1 ? PER_RECORD : static_cast<int32_t>(count - PER_RECORD * (records - 1));
        if (!read_ints(files.results, first + i, r, values)) return false;
        FItems items;
        for (int32_t j = 0; j < r; ++j) items.emplace_back(values[static_cast<std::size_t>(j)]);
        fwrite_items(files.text, "(10I8)", items);
        line += lines_of(r);
    }
    next = first + records;
    return true;
}

// Real part of "Characteristics": written as read, without the small-value
// clearing of prrea.
bool write_real_part(int64_t first, int64_t count, int64_t &line) {
    std::array<float, PER_RECORD> values{};
    const int64_t records = (count - 1) / PER_RECORD + 1;
    for (int64_t i = 0; i < records; ++i) {
        const int32_t r = i < records - 1 ? PER_RECORD : static_cast<int32_t>(count - PER_RECORD * (records - 1));
        if (!read_reals(files.results, first + i, r, values)) return false;
        FItems items;
        for (int32_t j = 0; j < r; ++j) items.emplace_back(values[static_cast<std::size_t>(j)]);
        fwrite_items(files.text, "(10(E13.5))", items);
        line += lines_of(r);
    }
    return true;
}

void write_header(const Header &h, std::string_view vtab_format) {
    FItems k, v, c;
    for (int i = 1; i <= 100; ++i) k.emplace_back(h.ktab[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= 100; ++i) v.emplace_back(h.vtab[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= 4; ++i) c.emplace_back(h.ctab[static_cast<std::size_t>(i)]);
    fwrite_items(files.text, "(20I6)", k);
    fwrite_items(files.text, vtab_format, v);
    fwrite_items(files.text, "(A)", c);
}

// A header whose counts cannot describe an entry of the file: the walk would
// loop or run past the end of the file.  Ends the run with a message.
[[noreturn]] void corrupt_header(int64_t cursor, const char *word, int64_t value) {
    afmesg("EN_TETE_CORROMPU", 2);
    lwrite(files.screen, "ienrg", count_item(cursor), word, count_item(value));
    sortie();
    tabout_stop();
}

// KTAB(3) must be at least 1 and the entry must end inside the file.
void check_entry(int64_t cursor, int32_t records) {
    if (records <= 0) corrupt_header(cursor, "K(3)=", records);
    unsigned char probe = 0;
    if (io_read_direct(files.results, cursor + records - 1, &probe, 1) != IO_OK)
        corrupt_header(cursor, "K(3)=", records);
}

void check_count(int64_t cursor, const char *word, int32_t value) {
    if (value < 0) corrupt_header(cursor, word, value);
}

bool is_set_kind(std::string_view name) {
    static constexpr std::string_view kinds[] = {"LoadingCase",  "Increment",         "TimeStep",
                                                 "EigenVector",  "BucklingLoad",      "FrequencyStep",
                                                 "FrequencyStepReal", "FrequencyStepImaginary", "Fourier",
                                                 "TimeFunctions"};
    return std::find(std::begin(kinds), std::end(kinds), name) != std::end(kinds);
}

} // namespace

void prrea(int64_t base, int64_t n, int32_t per, int32_t in, int32_t out, int64_t &line) {
    if (per <= 0 || per > PER_RECORD || n < 0) return;
    const int64_t k = (n - 1) / per + 1;
    std::array<float, PER_RECORD> values{};
    auto count_in = [&](int64_t i) { return i < k ? per : static_cast<int32_t>(n - per * (k - 1)); };

    float m = 1.0E-30f;
    for (int64_t i = 1; i <= k; ++i) {
        const int32_t r = count_in(i);
        if (!read_reals(in, base + i, r, values)) {
            afmesg("ERREUR LECT TABLE3A", 2);
            sortie();
            return;
        }
        for (int32_t j = 0; j < r; ++j) m = std::max(m, std::fabs(values[static_cast<std::size_t>(j)]));
    }
    // Values at or below 1e-8 times the largest magnitude are cleared
    // (threshold and comparison in single precision).
    const float t = 1.0E-8f * m;
    for (int64_t i = 1; i <= k; ++i) {
        const int32_t r = count_in(i);
        if (!read_reals(in, base + i, r, values)) {
            afmesg("ERREUR LECT TABLE3B", 2);
            sortie();
            return;
        }
        FItems items;
        for (int32_t j = 0; j < r; ++j) {
            const float v = values[static_cast<std::size_t>(j)];
            items.emplace_back(std::fabs(v) <= t ? 0.0f : v);
        }
        fwrite_items(out, "(10E13.5)", items);
        line += lines_of(r);
    }
}

void extabo() {
    int64_t cursor = 1;
    int64_t line = 1;
    std::string module(4, ' ');
    std::string set_name;  // the last set header's CTAB(1), without trailing blanks
    int32_t set_number = 0;
    Header h;

    for (;;) {
        if (!read_header(files.results, cursor, h)) return;
        lwrite(files.screen, "ienrg", count_item(cursor), h.k(1), h.k(3), h.ctab[1]);
        const int64_t start = line;
        const std::string kind(trimmed(h.ctab[1]));

        if (h.k(1) < 1 || h.k(1) > 3) {
            afmesg("K(1)NONCONF", 2);
            lwrite(files.screen, h.k(1));
            cursor += 1;
            continue;
        }
        check_entry(cursor, h.k(3));

        if (h.k(1) == 1) {
            h.ctab[3] = std::string("VORAN solver").append(TEXT_WIDTH - 12, ' ');
            write_header(h, "(10(E13.5))");
            module = h.ctab[2].substr(0, 4);
            line = start + 19;
        } else if (h.k(1) == 2) {
            set_name = kind;
            set_number = h.k(4);
            if (kind == "Characteristics" || kind == "Otherproperties") {
                check_count(cursor, "K(4)=", h.k(4));
                if (kind == "Characteristics") check_count(cursor, "K(5)=", h.k(5));
                fwrite(files.screen, index_format(start, cursor, false), count_item(start), count_item(cursor),
                       set_name);
                write_header(h, "(10(E13.5))");
                line = start + 19;
                int64_t next = 0;
                if (!write_int_part(cursor + 1, h.k(4), line, next)) return;
                if (kind == "Characteristics" && !write_real_part(next, h.k(5), line)) return;
            } else if (is_set_kind(kind)) {
                if (kind == "Increment" && (module == "DUVU" || module == "TCNL" || module == "RODO")) {
                    for (int i = 1; i <= 3; ++i)
                        if (h.vtab[static_cast<std::size_t>(i)] < 1.0E-8f) h.vtab[static_cast<std::size_t>(i)] = 0.0f;
                }
                write_header(h, "(10E12.4)");
                line = start + 19;
                fwrite(files.screen, index_format(start, cursor, false), count_item(start), count_item(cursor),
                       set_name, set_number);
            } else {
                lwrite(files.screen, "C(1) non reconnu", h.ctab[1]);
            }
        } else {
            const std::string title = h.ctab[2];
            const std::string title_trimmed(trimmed(title));
            write_header(h, "(10(E13.5))");
            line = start + 19;
            const bool by_group = kind == "NodesByGroup" || kind == "ElementsByGroup";
            if (by_group || kind == "AllNodes" || kind == "NodesByList") {
                check_count(cursor, "K(5)=", h.k(5));
                if (kind == "ElementsByGroup") check_count(cursor, "K(6)=", h.k(6));
                int32_t c = 0;
                compds2(title, c);
                int64_t n = static_cast<int64_t>(h.k(5)) * c;
                if (kind == "ElementsByGroup") {
                    if (h.k(6) == 0) {
                        lwrite(files.screen, "K(6)=0 : trouve dans fichier", count_item(cursor));
                        tabout_stop();
                    }
                    if (__builtin_mul_overflow(n, static_cast<int64_t>(h.k(6)), &n))
                        corrupt_header(cursor, "K(6)=", h.k(6));
                }
                if (by_group)
                    fwrite(files.screen, index_format(start, cursor, true), count_item(start), count_item(cursor),
                           set_name, set_number, h.k(4), kind, title_trimmed);
                else
                    fwrite(files.screen, index_format(start, cursor, false), count_item(start), count_item(cursor),
                           set_name, set_number, kind, title_trimmed);
                int64_t base = cursor;
                if (kind == "NodesByList") {
                    int64_t next = 0;
                    if (!write_int_part(cursor + 1, h.k(5), line, next)) return;
                    base = next - 1;
                }
                prrea(base, n, PER_RECORD, files.results, files.text, line);
            } else {
                afmesg("TABLEINCONNUE", 3);
                lwrite(files.screen, kind);
                sortie();
            }
        }
        cursor += h.k(3);
    }
}

} // namespace voran::tabout
