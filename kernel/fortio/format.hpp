// The format engine: format literals in the classic edit-descriptor notation,
// e.g. "(1P,5X,I7,4X,7(E14.6E3,3X))", interpreted at run time, for writing
// (to a unit or to strings) and for reading (from a unit or a string).
// Literals are parsed once and cached.
//
// Writing: fwrite(unit, fmt, items...) and fformat(fmt, items...).  Items are
// integers (4 or 8 bytes), reals (4 or 8 bytes), texts and logicals; an
// implied-do list is passed as an FItems vector built in a loop and can stand
// among the other items.
//
// Reading: fread(unit, fmt, targets...) and fread_text(text, fmt, targets...).
// Targets are lvalues: int32_t, int64_t, float, double, bool, std::string.  A
// std::string target is a fixed-width text of its current size (as the data
// layer keeps its texts); with "A" and no width that size is the width.  An
// implied-do list of targets is an FRefs vector.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace voran {

// One output item.
struct FItem {
    enum class Kind { I4, I8, R4, R8, Text, Logical };
    Kind kind = Kind::I4;
    int64_t i = 0;
    double r = 0.0;
    std::string s;

    FItem(int32_t v) : kind(Kind::I4), i(v) {}
    FItem(int64_t v) : kind(Kind::I8), i(v) {}
    FItem(float v) : kind(Kind::R4), r(v) {}
    FItem(double v) : kind(Kind::R8), r(v) {}
    FItem(bool v) : kind(Kind::Logical), i(v ? 1 : 0) {}
    FItem(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    FItem(std::string_view v) : kind(Kind::Text), s(v) {}
    FItem(const char *v) : kind(Kind::Text), s(v) {}
};
using FItems = std::vector<FItem>;

// One input target.
struct FRef {
    enum class Kind { I4, I8, R4, R8, Text, Logical };
    Kind kind;
    void *p;

    FRef(int32_t &v) : kind(Kind::I4), p(&v) {}
    FRef(int64_t &v) : kind(Kind::I8), p(&v) {}
    FRef(float &v) : kind(Kind::R4), p(&v) {}
    FRef(double &v) : kind(Kind::R8), p(&v) {}
    FRef(bool &v) : kind(Kind::Logical), p(&v) {}
    FRef(std::string &v) : kind(Kind::Text), p(&v) {}
};
using FRefs = std::vector<FRef>;

namespace detail {
inline void append_item(FItems &out, const FItems &v) { out.insert(out.end(), v.begin(), v.end()); }
inline void append_item(FItems &out, const FItem &v) { out.push_back(v); }
// Plain ints of other widths (short, unsigned, long on a 64-bit ABI) follow
// the 4- or 8-byte integer they fit.
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                        !std::is_same_v<T, int32_t> && !std::is_same_v<T, int64_t>,
                                    int> = 0>
inline void append_item(FItems &out, T v) {
    if constexpr (sizeof(T) <= 4)
        out.emplace_back(static_cast<int32_t>(v));
    else
        out.emplace_back(static_cast<int64_t>(v));
}
inline void append_ref(FRefs &out, const FRefs &v) { out.insert(out.end(), v.begin(), v.end()); }
inline void append_ref(FRefs &out, FRef v) { out.push_back(v); }
template <class... Ts> FItems items(const Ts &...args) {
    FItems out;
    (append_item(out, args), ...);
    return out;
}
template <class... Ts> FRefs refs(Ts &...args) {
    FRefs out;
    (append_ref(out, args), ...);
    return out;
}
} // namespace detail

// The records a format produces for the items.  A trailing '$' leaves the
// last record open: `open_end` is then set.
struct FormattedRecords {
    std::vector<std::string> lines;
    bool open_end = false;
};

// Core entry points; everything else is sugar over them.  Both stop the run
// through the kernel stop with a message naming the format when the literal
// itself is malformed (a programming error, never a data error).
FormattedRecords format_records(std::string_view fmt, const FItems &items);
// Reads with a format.  `next_record` supplies records (the first record is
// asked for at once); it returns 0, IO_EOF or an error status.  The result is
// 0, IO_EOF (-1) or a positive error status (a malformed value; under
// `finite_only` also a real that is an infinity or a NaN).
int format_read(std::string_view fmt, const FRefs &targets,
                int (*next_record)(void *ctx, std::string &record), void *ctx, bool finite_only = false);

// Writes the records on a unit.  Returns the unit layer's status.
int fwrite_items(int unit, std::string_view fmt, const FItems &items);
template <class... Ts> int fwrite(int unit, std::string_view fmt, const Ts &...args) {
    return fwrite_items(unit, fmt, detail::items(args...));
}

// The records as strings (an internal write).
template <class... Ts> std::vector<std::string> fformat(std::string_view fmt, const Ts &...args) {
    return format_records(fmt, detail::items(args...)).lines;
}
// The first record only, for the common internal write into one text.
template <class... Ts> std::string fformat1(std::string_view fmt, const Ts &...args) {
    auto lines = format_records(fmt, detail::items(args...)).lines;
    return lines.empty() ? std::string() : lines.front();
}

int fread_refs(int unit, std::string_view fmt, const FRefs &targets);
int fread_text_refs(std::string_view text, std::string_view fmt, const FRefs &targets);
template <class... Ts> int fread(int unit, std::string_view fmt, Ts &...targets) {
    return fread_refs(unit, fmt, detail::refs(targets...));
}
template <class... Ts> int fread_text(std::string_view text, std::string_view fmt, Ts &...targets) {
    return fread_text_refs(text, fmt, detail::refs(targets...));
}

} // namespace voran
