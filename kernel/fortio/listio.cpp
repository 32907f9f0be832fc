// List-directed input and output.
//
// Input follows the usual list-directed rules:
//  - a read starts on a new record and takes values from as many records as
//    it needs; the rest of the last record read is skipped;
//  - a value ends at a blank (space, tab, carriage return), a comma, a slash
//    or the end of the record; blanks around one comma and record ends form a
//    single separator, so a comma at the start of a record that follows a
//    value without a comma is that value's separator;
//  - a comma with nothing but blanks and record ends since the previous
//    separator (or since the start of the read) is a null value, which leaves
//    its target unchanged; a comma just before a record end is a separator;
//  - `r*c` stands for r appearances of c (re-read for each target, whatever
//    its type), `r*` for r null values; r is an unsigned non-zero integer;
//  - a slash ends the read and leaves the remaining targets unchanged.
//
// Output writes one record: a leading blank, then every item in its default
// width, a blank before every item except a text that follows a text.
#include "kernel/fortio/listio.hpp"

#include "kernel/fortio/units.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace voran {

namespace {

// ---------------------------------------------------------------------------
// Output

// Field layout of a real: Gw.dEe with a scale factor of 1 in the E form.
struct RealLayout {
    int w; // field width
    int d; // significant digits
    int e; // exponent digits
};
// Nine and seventeen significant digits: enough to read back the same value.
constexpr RealLayout kLayoutR4{16, 9, 2};
constexpr RealLayout kLayoutR8{25, 17, 3};
constexpr int kWidthI4 = 11;
constexpr int kWidthI8 = 20;

void append_right(std::string &out, std::string_view text, int width) {
    if (static_cast<int>(text.size()) < width) out.append(width - text.size(), ' ');
    out.append(text);
}

void append_integer(std::string &out, int64_t v, int width) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    append_right(out, std::string_view(buf, res.ptr - buf), width);
}

// G editing of a finite or special value.  With N the value rounded to d
// significant digits (to nearest, from its exact binary value):
//   0.1 <= |N| < 10^d (and zero): F form, F(w-n).(d-k) then n blanks, n = e+2,
//                                 k the number of digits before the point;
//   otherwise:                    E form with one digit before the point,
//                                 d.ddddE+xx (e exponent digits).
template <class T> void append_real(std::string &out, T v, const RealLayout &layout) {
    if (std::isnan(v)) {
        append_right(out, "NaN", layout.w);
        return;
    }
    const bool negative = std::signbit(v);
    if (std::isinf(v)) {
        append_right(out, negative ? "-Infinity" : "Infinity", layout.w);
        return;
    }
    const int blanks = layout.e + 2;
    std::string text = negative ? "-" : "";
    if (v == 0) {
        text += "0.";
        text.append(layout.d - 1, '0');
        append_right(out, text, layout.w - blanks);
        out.append(blanks, ' ');
        return;
    }

    // "d.ddde+xx": the d rounded digits and the decimal exponent x.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, negative ? -v : v, std::chars_format::scientific,
                                   layout.d - 1);
    const std::string_view sci(buf, res.ptr - buf);
    const std::size_t epos = sci.find('e');
    std::string digits;
    digits += sci[0];
    if (layout.d > 1) digits.append(sci.substr(2, epos - 2));
    int x = 0;
    std::from_chars(sci.data() + epos + 2, sci.data() + sci.size(), x);
    if (sci[epos + 1] == '-') x = -x;

    const int k = x + 1; // 10^(k-1) <= N < 10^k
    if (k >= 0 && k <= layout.d) {
        if (k == 0) {
            text += "0.";
            text += digits;
        } else {
            text.append(digits, 0, k);
            text += '.';
            text.append(digits, k);
        }
        append_right(out, text, layout.w - blanks);
        out.append(blanks, ' ');
        return;
    }
    text += digits[0];
    text += '.';
    text.append(digits, 1);
    text += 'E';
    text += x < 0 ? '-' : '+';
    const std::string exponent = std::to_string(x < 0 ? -x : x);
    if (static_cast<int>(exponent.size()) < layout.e) text.append(layout.e - exponent.size(), '0');
    text += exponent;
    append_right(out, text, layout.w);
}

// ---------------------------------------------------------------------------
// Input

constexpr int kEor = -2; // end of the current record in the character stream
constexpr int kEnd = -3; // no more records (end of file or a failed read)

// The characters of the records, one at a time, with the end of each record
// as a character of its own.  The next record is asked for only when a
// character beyond the end of the current one is needed.
class RecordStream {
  public:
    RecordStream(int (*next)(void *ctx, std::string &record), void *ctx) : next_(next), ctx_(ctx) {}

    // The first record of the read; IO_EOF when there is none.
    int begin() { return fetch() ? IO_OK : status_; }

    int peek() {
        if (need_record_ && !fetch()) return kEnd;
        if (pos_ < record_.size()) return static_cast<unsigned char>(record_[pos_]);
        return kEor;
    }
    // The character `ahead` places on from the current one (0: the current
    // one), within the record; kEor past its end.
    int peek_in_record(std::size_t ahead) const {
        if (need_record_ || pos_ + ahead >= record_.size()) return kEor;
        return static_cast<unsigned char>(record_[pos_ + ahead]);
    }
    void advance() {
        if (need_record_) return;
        if (pos_ < record_.size())
            ++pos_;
        else
            need_record_ = true;
    }
    // Why the stream ended: IO_EOF or the error status of the record source.
    int status() const { return status_; }

  private:
    bool fetch() {
        if (ended_) return false;
        const int st = next_(ctx_, record_);
        if (st != IO_OK) {
            ended_ = true;
            status_ = st;
            return false;
        }
        pos_ = 0;
        need_record_ = false;
        return true;
    }

    int (*next_)(void *ctx, std::string &record);
    void *ctx_;
    std::string record_;
    std::size_t pos_ = 0;
    bool need_record_ = true;
    bool ended_ = false;
    int status_ = IO_EOF;
};

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_separator(int c) { return is_blank(c) || c == ',' || c == '/' || c == kEor || c == kEnd; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// [+-]digits, at most hi when positive and at least lo (< 0) when negative.
// No overflow whatever the number of digits.
bool parse_integer(std::string_view s, int64_t lo, int64_t hi, int64_t &out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    // Largest magnitude allowed for the sign: hi, or -lo computed unsigned.
    const uint64_t limit = negative ? uint64_t(0) - static_cast<uint64_t>(lo) : static_cast<uint64_t>(hi);
    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        const uint64_t digit = static_cast<uint64_t>(s[i] - '0');
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    out = negative ? static_cast<int64_t>(uint64_t(0) - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// A real constant: [+-] then digits with an optional decimal point (at least
// one digit), then an optional exponent: a letter E, D or Q (either case)
// with an optional sign, or a sign alone, followed by digits.  Also Inf,
// Infinity and NaN (NaN(...)), in either case.  A value beyond the range of
// T reads as an infinity, one below its smallest denormal as zero.
template <class T> bool parse_real(std::string_view s, T &out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::string_view rest = s.substr(i);
    if (equals_nocase(rest, "inf") || equals_nocase(rest, "infinity")) {
        out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    if (rest.size() >= 3 && equals_nocase(rest.substr(0, 3), "nan") &&
        (rest.size() == 3 || (rest[3] == '(' && rest.back() == ')'))) {
        out = std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
        return true;
    }

    const std::size_t int_begin = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    const std::string_view int_digits = s.substr(int_begin, i - int_begin);
    std::string_view frac_digits;
    if (i < s.size() && s[i] == '.') {
        const std::size_t frac_begin = ++i;
        while (i < s.size() && is_digit(s[i])) ++i;
        frac_digits = s.substr(frac_begin, i - frac_begin);
    }
    if (int_digits.empty() && frac_digits.empty()) return false;

    // Exponent, saturated far beyond any meaningful value.
    int64_t exponent = 0;
    if (i < s.size()) {
        const char c = lower(s[i]);
        if (c == 'e' || c == 'd' || c == 'q')
            ++i;
        else if (c != '+' && c != '-')
            return false;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return false;
            if (exponent < 1000000000000LL) exponent = exponent * 10 + (s[i] - '0');
        }
        if (exp_negative) exponent = -exponent;
    }

    // Past this bound the result is an infinity or zero whatever the digits.
    const int64_t ndigits = static_cast<int64_t>(int_digits.size() + frac_digits.size());
    const int64_t bound = ndigits + 400;
    if (exponent > bound) exponent = bound;
    if (exponent < -bound) exponent = -bound;

    std::string canonical;
    canonical.reserve(ndigits + 24);
    canonical.append(int_digits.empty() ? std::string_view("0") : int_digits);
    canonical += '.';
    canonical.append(frac_digits.empty() ? std::string_view("0") : frac_digits);
    canonical += 'e';
    canonical += std::to_string(exponent);

    T value{};
    const auto res = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: tell them apart by the decimal exponent of
        // the first significant digit.
        const std::string all = std::string(int_digits) + std::string(frac_digits);
        const std::size_t first = all.find_first_not_of('0');
        const int64_t magnitude = static_cast<int64_t>(int_digits.size()) - 1 - static_cast<int64_t>(first) + exponent;
        value = magnitude >= 0 ? std::numeric_limits<T>::infinity() : T(0);
    } else if (res.ec != std::errc() || res.ptr != canonical.data() + canonical.size()) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

// [.]T or [.]F (either case) followed by any characters: "T", ".TRUE.",
// "true" and "Tx" are all true.
bool parse_logical(std::string_view s, bool &out) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '.') ++i;
    if (i == s.size()) return false;
    const char c = lower(s[i]);
    if (c != 't' && c != 'f') return false;
    out = c == 't';
    return true;
}

class ListReader {
  public:
    explicit ListReader(RecordStream &in, bool finite_only = false) : in_(in), finite_only_(finite_only) {}

    int read(const FRefs &targets) {
        return read_each(static_cast<int64_t>(targets.size()),
                         [&](int64_t i) { return targets[static_cast<std::size_t>(i - 1)]; });
    }

    // Reads n targets, asking `target_of(i)` for target i only when its
    // value comes, so that no list of n targets has to exist beforehand.
    template <class TargetOf> int read_each(int64_t n, TargetOf &&target_of) {
        return read_counted([n] { return n; }, target_of);
    }

    // The same with the count asked again before each target, so that it
    // can follow from the values read first.
    template <class Count, class TargetOf> int read_counted(Count &&count, TargetOf &&target_of) {
        if (const int st = in_.begin(); st != IO_OK) return st;
        for (int64_t i = 1; i <= count(); ++i) {
            const FRef target = target_of(i);
            if (repeat_left_ == 0) {
                const int st = next_value(target);
                if (st == kSlashSeen) return IO_OK;
                if (st != IO_OK) return st;
            }
            --repeat_left_;
            if (!null_ && !assign(target)) return IO_ERROR;
        }
        return IO_OK;
    }

  private:
    static constexpr int kSlashSeen = -100;

    void skip_blanks() {
        for (int c = in_.peek(); is_blank(c) || c == kEor; c = in_.peek()) in_.advance();
    }
    int ended() const { return in_.status(); }

    // Finds the next value (or null value, or the slash) and sets the
    // repetition count, the value's text and whether it was quoted.
    int next_value(const FRef &target) {
        skip_blanks();
        int c = in_.peek();
        if (c == kEnd) return ended();
        if (separator_pending_) {
            separator_pending_ = false;
            if (c == ',') {
                in_.advance();
                skip_blanks();
                c = in_.peek();
                if (c == kEnd) return ended();
            }
        }
        if (c == '/') return kSlashSeen;
        if (c == ',') {
            // A comma with no value since the last separator.
            in_.advance();
            null_ = true;
            repeat_left_ = 1;
            return IO_OK;
        }

        // r* prefix: unsigned digits directly followed by '*'.
        int64_t count = 1;
        std::size_t ndigits = 0;
        while (in_.peek_in_record(ndigits) >= '0' && in_.peek_in_record(ndigits) <= '9') ++ndigits;
        if (ndigits > 0 && in_.peek_in_record(ndigits) == '*') {
            std::string digits;
            for (std::size_t k = 0; k <= ndigits; ++k) {
                if (k < ndigits) digits += static_cast<char>(in_.peek());
                in_.advance();
            }
            if (!parse_integer(digits, 1, std::numeric_limits<int32_t>::max(), count) || count < 1) return IO_ERROR;
            c = in_.peek();
            if (is_separator(c)) {
                null_ = true;
                repeat_left_ = static_cast<int32_t>(count);
                separator_pending_ = true;
                return IO_OK;
            }
        }

        value_.clear();
        quoted_ = false;
        if ((c == '\'' || c == '"') && target.kind == FRef::Kind::Text) {
            if (const int st = read_quoted(static_cast<char>(c)); st != IO_OK) return st;
            quoted_ = true;
        } else {
            for (c = in_.peek(); !is_separator(c); c = in_.peek()) {
                value_ += static_cast<char>(c);
                in_.advance();
            }
        }
        null_ = false;
        repeat_left_ = static_cast<int32_t>(count);
        separator_pending_ = true;
        return IO_OK;
    }

    // A quoted text, doubled quotes standing for one; it may run over several
    // records, a record end adding nothing.  A separator must follow it.  The
    // end of the file closes a text left open (the next target, if any, then
    // meets the end of the file).
    int read_quoted(char quote) {
        in_.advance();
        for (;;) {
            const int c = in_.peek();
            if (c == kEnd) {
                if (ended() != IO_EOF) return ended();
                break;
            }
            in_.advance();
            if (c == kEor) continue;
            if (c == quote) {
                if (in_.peek() != quote) break;
                in_.advance();
            }
            value_ += static_cast<char>(c);
        }
        return is_separator(in_.peek()) ? IO_OK : IO_ERROR;
    }

    bool assign(const FRef &target) const {
        if (quoted_ && target.kind != FRef::Kind::Text) return false;
        switch (target.kind) {
        case FRef::Kind::I4: {
            int64_t v = 0;
            if (!parse_integer(value_, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v))
                return false;
            *static_cast<int32_t *>(target.p) = static_cast<int32_t>(v);
            return true;
        }
        case FRef::Kind::I8: {
            int64_t v = 0;
            if (!parse_integer(value_, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), v))
                return false;
            *static_cast<int64_t *>(target.p) = v;
            return true;
        }
        case FRef::Kind::R4: {
            float v = 0;
            if (!parse_real(value_, v) || (finite_only_ && !std::isfinite(v))) return false;
            *static_cast<float *>(target.p) = v;
            return true;
        }
        case FRef::Kind::R8: {
            double v = 0;
            if (!parse_real(value_, v) || (finite_only_ && !std::isfinite(v))) return false;
            *static_cast<double *>(target.p) = v;
            return true;
        }
        case FRef::Kind::Logical: {
            bool v = false;
            if (!parse_logical(value_, v)) return false;
            *static_cast<bool *>(target.p) = v;
            return true;
        }
        case FRef::Kind::Text: {
            // The target keeps its width: blank-padded or cut on the right.
            std::string &s = *static_cast<std::string *>(target.p);
            const std::size_t width = s.size();
            s.assign(value_, 0, std::min(width, value_.size()));
            s.resize(width, ' ');
            return true;
        }
        }
        return false;
    }

    RecordStream &in_;
    bool finite_only_;
    bool separator_pending_ = false; // the last value's separator is still to be read
    int32_t repeat_left_ = 0;        // targets still to take the current value
    bool null_ = false;
    bool quoted_ = false;
    std::string value_;
};

int next_unit_record(void *ctx, std::string &record) { return io_read_line(*static_cast<int *>(ctx), record); }

struct TextSource {
    std::string_view text;
    bool given = false;
};

int next_text_record(void *ctx, std::string &record) {
    auto &src = *static_cast<TextSource *>(ctx);
    if (src.given) return IO_EOF;
    src.given = true;
    record.assign(src.text);
    return IO_OK;
}

} // namespace

int lread_refs(int unit, const FRefs &targets) {
    RecordStream in(next_unit_record, &unit);
    return ListReader(in, io_refuses_non_finite_reals(unit)).read(targets);
}

int lread_each(int unit, int64_t n, const std::function<FRef(int64_t)> &target_of) {
    RecordStream in(next_unit_record, &unit);
    return ListReader(in, io_refuses_non_finite_reals(unit)).read_each(n, target_of);
}

int lread_each_counted(int unit, const std::function<int64_t()> &count,
                       const std::function<FRef(int64_t)> &target_of) {
    RecordStream in(next_unit_record, &unit);
    return ListReader(in, io_refuses_non_finite_reals(unit)).read_counted(count, target_of);
}

int lread_text_refs(std::string_view text, const FRefs &targets) {
    TextSource src{text};
    RecordStream in(next_text_record, &src);
    return ListReader(in).read(targets);
}

int lread_input_text_refs(std::string_view text, const FRefs &targets) {
    TextSource src{text};
    RecordStream in(next_text_record, &src);
    return ListReader(in, true).read(targets);
}

std::vector<std::string> list_records(const FItems &items) {
    std::string record;
    bool after_text = false;
    for (std::size_t n = 0; n < items.size(); ++n) {
        const FItem &item = items[n];
        const bool text = item.kind == FItem::Kind::Text;
        // Successive texts run together; every other item gets a blank.
        if (n == 0 || !(text && after_text)) record += ' ';
        switch (item.kind) {
        case FItem::Kind::I4:
            append_integer(record, item.i, kWidthI4);
            break;
        case FItem::Kind::I8:
            append_integer(record, item.i, kWidthI8);
            break;
        case FItem::Kind::R4:
            append_real(record, static_cast<float>(item.r), kLayoutR4);
            break;
        case FItem::Kind::R8:
            append_real(record, item.r, kLayoutR8);
            break;
        case FItem::Kind::Text:
            record += item.s;
            break;
        case FItem::Kind::Logical:
            record += item.i != 0 ? 'T' : 'F';
            break;
        }
        after_text = text;
    }
    return {record};
}

int lwrite_items(int unit, const FItems &items) {
    for (const std::string &record : list_records(items))
        if (const int st = io_write_line_or_stop(unit, record, true); st != IO_OK) return st;
    return IO_OK;
}

} // namespace voran
