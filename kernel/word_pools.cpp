#include "kernel/word_pools.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace voran {

namespace {

// ---------------------------------------------------------------------------
// The storage.

// The 4-byte real family counts two elements to a word, like the integer
// family, both when it reserves and when it resizes: a 4-byte real takes half
// a word, and the resize (the routine whose numbering the other families'
// tables depend on when they move) already counts it so.  Its tables thus
// start at element 2w-1 of word w.
constexpr int64_t kHalfWords = 2;

struct Pool {
    FArray<int32_t> ints;   // word w: elements 2w-1, 2w
    FArray<float> reals4;   // word w: elements 2w-1, 2w
    FArray<double> reals8;  // word w: element w
    FArray<char> chars;     // word w: element w
};

Pool &pool() {
    static Pool p;
    return p;
}

int64_t capacity() { return std::max<int64_t>(alloc.lva, 0); }

// The buffer of a family, created or enlarged to hold the capacity; a buffer
// never shrinks (module DDBG may lower the capacity during a run).
template <class T> FArray<T> &sized(FArray<T> &buffer, int64_t per_word) {
    const int64_t need = per_word * capacity();
    if (!buffer.allocated()) {
        buffer.allocate(need);
    } else if (buffer.size() < need) {
        try {
            buffer.storage().resize(static_cast<std::size_t>(need), T{});
        } catch (const std::bad_alloc &) {
            array_allocation_failed(need, sizeof(T));
        } catch (const std::length_error &) {
            array_allocation_failed(need, sizeof(T));
        }
    }
    return buffer;
}

FArray<int32_t> &ints() { return sized(pool().ints, kHalfWords); }
FArray<float> &reals4() { return sized(pool().reals4, kHalfWords); }
FArray<double> &reals8() { return sized(pool().reals8, 1); }
FArray<char> &chars() { return sized(pool().chars, 1); }

// The routines work on the pool; the array a caller passes must be the
// family's view of it.
template <class T> void check_view(const FView<T> &view, FArray<T> &buffer, std::string_view routine) {
    assert_(view.data() == buffer.data() && view.size() == buffer.size() && view.lower() == 1,
            std::string(routine) + " : le tableau passe n'est pas la reserve de mots");
}

// Moves words first..last of every view by `delta` words (up for delta > 0,
// highest element first; down otherwise, lowest first), so that the ranges
// may overlap.  Element positions outside a view are skipped: a top that a
// stray slot value raised past the capacity reads and writes nothing beyond
// the pool.
template <class T> void shift_elements(FArray<T> &a, int64_t first, int64_t last, int64_t delta) {
    if (!a.allocated() || delta == 0 || last < first) return;
    const int64_t size = a.size();
    auto in_view = [size](int64_t i) { return i >= 1 && i <= size; };
    if (delta > 0) {
        for (int64_t i = last; i >= first; --i)
            if (in_view(i) && in_view(i + delta)) a(i + delta) = a(i);
    } else {
        for (int64_t i = first; i <= last; ++i)
            if (in_view(i) && in_view(i + delta)) a(i + delta) = a(i);
    }
}

void shift_words(int64_t first, int64_t last, int64_t delta) {
    Pool &p = pool();
    shift_elements(p.ints, kHalfWords * (first - 1) + 1, kHalfWords * last, kHalfWords * delta);
    shift_elements(p.reals4, kHalfWords * (first - 1) + 1, kHalfWords * last, kHalfWords * delta);
    shift_elements(p.reals8, first, last, delta);
    shift_elements(p.chars, first, last, delta);
}

// Elements first..last of a view set to value, within the view.
template <class T> void clear_elements(FView<T> view, int64_t first, int64_t last, T value) {
    first = std::max<int64_t>(first, 1);
    last = std::min<int64_t>(last, view.size());
    for (int64_t i = first; i <= last; ++i) view(i) = value;
}

// A 4-byte figure from an 8-byte one, as a 4-byte store wraps it.
int32_t word4(int64_t v) { return static_cast<int32_t>(v); }

// The number of locva slots the routines scan: word 6, never past the record.
int32_t slot_count() { return std::clamp<int32_t>(alloc.locva_slots, 0, static_cast<int32_t>(locva.slot.size())); }

void raise_peak() { alloc.peak = std::max(alloc.peak, alloc.in_use); }

// ---------------------------------------------------------------------------
// The reservation, common to the four families.

struct Reservation {
    std::string_view routine;     // for the view check
    int64_t per_word;             // elements in one word
    int32_t address_message;      // 0: no address-limit test
    int32_t size_message;         // count of 0 or less
    int32_t overflow_message;     // beyond the bound
    int32_t trace_message;        // trace under esdbg word 1 = 1
    bool bound_by_lwa;            // the character family
    bool trace_elements;          // the integer trace shows the elements too
};

// Returns the first word; the caller's fill follows.
template <class T>
int32_t reserve(const Reservation &r, FView<T> view, FArray<T> &buffer, int32_t &n, std::string_view name,
                T fill) {
    check_view(view, buffer, r.routine);
    const int64_t t = alloc.top;
    int32_t unused = const_.no_value;

    if (r.address_message != 0 && t + n >= 2147483646) espmsg(r.address_message, name, unused, 0, 0, 0);
    if (n <= 0) espmsg(r.size_message, name, n, const_.no_value, const_.no_value, const_.no_value);

    const int64_t w = (n + r.per_word - 1) / r.per_word;
    const int64_t new_top = t + w;
    // The character tables are bounded by LWA; the pool's capacity bounds
    // them too, so that an LWA above LVA cannot reach past the pool.
    const bool over = r.bound_by_lwa ? new_top > alloc.lwa || new_top > alloc.lva : new_top > alloc.lva;
    if (over) {
        // A figure beyond the 4-byte range is shown at its largest.
        int32_t a = word4(std::min<int64_t>(new_top, std::numeric_limits<int32_t>::max() - 1));
        espmsg(r.overflow_message, name, a, alloc.lva, const_.no_value, const_.no_value);
    }

    const int32_t first = word4(t + 1);
    alloc.in_use = word4(alloc.in_use + w);
    alloc.top = word4(new_top);
    raise_peak();

    if (esdbg.mdbg == 1) {
        int32_t a = first;
        if (r.trace_elements)
            espmsg(r.trace_message, name, a, word4(new_top), word4(r.per_word * t + 1),
                   word4(r.per_word * t + n));
        else
            espmsg(r.trace_message, name, a, word4(new_top), const_.no_value, const_.no_value);
    }
    if (esdbg.idbg == 1) clear_elements(view, r.per_word * t + 1, r.per_word * t + n, fill);
    return first;
}

// ---------------------------------------------------------------------------
// The release, common to the four families: marks at or above `ceiling` are
// not tables of this pool.

void release(int32_t k, int64_t ceiling) {
    const int32_t slots = slot_count();
    if (k > slots) return;
    const int32_t from = std::max<int32_t>(k, 1);

    int64_t lowest = 0;
    for (int32_t i = from; i <= slots; ++i) {
        const int64_t mark = locva.slot(i);
        if (mark > 1 && mark < ceiling && (lowest == 0 || mark < lowest)) lowest = mark;
    }
    if (lowest != 0) {
        alloc.top = word4(lowest - 1);
        alloc.in_use = word4(lowest - 1);
    }
    for (int32_t i = from; i <= slots; ++i) locva.slot(i) = 1;
}

// ---------------------------------------------------------------------------
// The resize, common to the four families.

struct Resize {
    std::string_view routine;
    int64_t per_word;
    int32_t overflow_message;
    int32_t growth_message;
    int32_t shrink_message;
    bool trace_above_zero; // trace when esdbg word 1 > 0, else when it is 1
};

template <class T>
void resize(const Resize &r, FView<T> view, FArray<T> &buffer, int32_t start, int32_t n, std::string_view name,
            T added) {
    check_view(view, buffer, r.routine);
    // A table at word 0 or below is a caller's fault: stop without a word.
    if (start <= 0) stop_at_once({}, 9999);
    // A count below 0 is no size at all; like 0 it changes nothing.
    if (n <= 0) return;

    const bool trace = r.trace_above_zero ? esdbg.mdbg > 0 : esdbg.mdbg == 1;
    const int32_t slots = slot_count();
    const int64_t top = alloc.top;
    const int64_t w = (n + r.per_word - 1) / r.per_word;

    // The table ends where the next noted table begins, or at the top.
    int64_t end = top + 1;
    for (int32_t i = 1; i <= slots; ++i)
        if (locva.slot(i) > start) end = std::min<int64_t>(end, locva.slot(i));
    const bool topmost = end == top + 1;

    if (start + w > end) {
        const int64_t g = start + w - end;
        alloc.in_use = word4(alloc.in_use + g);
        raise_peak();
        const int64_t new_top = top + g;
        // Unlike the reservation, a top equal to the capacity already fails.
        if (new_top >= alloc.lva) {
            int32_t a = alloc.lva;
            espmsg(r.overflow_message, name, a, const_.no_value, const_.no_value, const_.no_value);
        }
        for (int32_t i = 1; i <= slots; ++i)
            if (locva.slot(i) > start) locva.slot(i) = word4(locva.slot(i) + g);
        if (!topmost) {
            shift_words(end, top, g);
            int32_t a = word4(r.per_word * (end - 1) + 1);
            const int64_t b = r.per_word * (start - 1) + n;
            if (trace) espmsg(r.growth_message, name, a, word4(b), const_.no_value, const_.no_value);
            clear_elements(view, r.per_word * (end - 1) + 1, b, added);
        }
        alloc.top = word4(new_top);
    } else {
        const int64_t s = end - start - w;
        if (!topmost) {
            for (int32_t i = 1; i <= slots; ++i)
                if (locva.slot(i) > start) locva.slot(i) = word4(locva.slot(i) - s);
            if (trace) {
                int32_t a = word4(r.per_word * s);
                espmsg(r.shrink_message, name, a, word4(r.per_word * (end - 1) + 1), const_.no_value,
                       const_.no_value);
            }
            shift_words(end, top, -s);
        }
        alloc.top = word4(top - s);
        alloc.in_use = word4(alloc.in_use - s);
    }
}

// ---------------------------------------------------------------------------
// Message lines.

constexpr std::size_t kLineWidth = 132;
constexpr std::size_t kTraceIndent = 20;

std::string text(std::string_view key) { return std::string(trim_right(message_text(key))); }

std::string field(int32_t v) { return fformat1("(I10)", v); }

std::string name6(std::string_view name) { return fixed(name, 6); }

// A line from column 1, cut to the line width.
void put(std::string_view dest, std::string_view line) {
    wlig(dest, line.substr(0, std::min(line.size(), kLineWidth)));
}
// A trace line: 20 blanks, then the first 112 characters of the body.
void put_trace(std::string_view body) {
    put("l", std::string(kTraceIndent, ' ') +
                 std::string(body.substr(0, std::min(body.size(), kLineWidth - kTraceIndent))));
}
void put_blank(std::string_view dest) { wlig(dest, " "); }

std::string padded(const std::string &label, std::size_t width) { return label + std::string(width - label.size(), ' '); }

} // namespace

// ---------------------------------------------------------------------------

namespace word_pool {
FView<int32_t> ka() { return ints().view(); }
FView<float> ra() { return reals4().view(); }
FView<double> va() { return reals8().view(); }
FView<char> wa() { return chars().view(); }
} // namespace word_pool

namespace {
template <class T> void fill_first(FView<T> array, int32_t n, T value, std::string_view routine) {
    if (n < 1) return;
    assert_(n <= array.size(), std::string(routine) + " : remplissage au-dela du tableau");
    for (int32_t i = 1; i <= n; ++i) array(i) = value;
}
} // namespace

void initka(FView<int32_t> array, int32_t n, int32_t value) { fill_first(array, n, value, "INITKA"); }
void initra(FView<float> array, int32_t n, float value) { fill_first(array, n, value, "INITRA"); }
void initva(FView<double> array, int32_t n, double value) { fill_first(array, n, value, "INITVA"); }
void initwa(FView<char> array, int32_t n, char value) { fill_first(array, n, value, "INITWA"); }

void espaka(FView<int32_t> ka, int32_t &n, std::string_view name, int32_t &first) {
    static constexpr Reservation r{"ESPAKA", kHalfWords, 13, 1, 2, 3, false, true};
    first = reserve(r, ka, ints(), n, name, const_.kgrand);
}

void espara(FView<float> ra, int32_t &n, std::string_view name) {
    static constexpr Reservation r{"ESPARA", kHalfWords, 0, 7, 8, 9, false, false};
    reserve(r, ra, reals4(), n, name, const_.real4_fill);
}

void espava(FView<double> va, int32_t &n, std::string_view name, int32_t &first) {
    static constexpr Reservation r{"ESPAVA", 1, 14, 7, 8, 9, false, false};
    first = reserve(r, va, reals8(), n, name, const_.vgrand);
}

void espawa(FView<char> wa, int32_t &n, std::string_view name, int32_t &first) {
    static constexpr Reservation r{"ESPAWA", 1, 0, 7, 8, 9, true, false};
    first = reserve(r, wa, chars(), n, name, const_.char_fill);
}

void misa1ka(int32_t k) { release(k, 10 * static_cast<int64_t>(alloc.top)); }
void misa1ra(int32_t k) { release(k, 10 * static_cast<int64_t>(alloc.top)); }
void misa1va(int32_t k) { release(k, 2147483647); }
void misa1wa(int32_t k) { release(k, 10 * static_cast<int64_t>(alloc.top)); }

void modika(FView<int32_t> ka, int32_t start, int32_t n, std::string_view name) {
    static constexpr Resize r{"MODIKA", kHalfWords, 4, 5, 6, false};
    resize(r, ka, ints(), start, n, name, int32_t{0});
}

void modira(FView<float> ra, int32_t start, int32_t n, std::string_view name) {
    static constexpr Resize r{"MODIRA", kHalfWords, 4, 5, 6, false};
    resize(r, ra, reals4(), start, n, name, 0.0f);
}

void modiva(FView<double> va, int32_t start, int32_t n, std::string_view name) {
    static constexpr Resize r{"MODIVA", 1, 10, 11, 12, true};
    resize(r, va, reals8(), start, n, name, 0.0);
}

void modiwa(FView<char> wa, int32_t start, int32_t n, std::string_view name) {
    static constexpr Resize r{"MODIWA", 1, 10, 11, 12, true};
    resize(r, wa, chars(), start, n, name, ' ');
}

// ---------------------------------------------------------------------------

void espmsg(int32_t code, std::string_view name, int32_t &a, int32_t b, int32_t c, int32_t d) {
    const std::string nm = name6(name);
    switch (code) {
    case 1:
    case 7: {
        put_blank("l+e");
        put("l+e", std::string(code == 1 ? " **** ESPAKA : " : " **** ESPAVA : ") + text("ESPMSGMSGC") + " " + nm +
                       " ****");
        put("l+e", std::string(15, ' ') + text("ESPMSGMSGD") + " (" + integer_text(a) + ") " + text("ESPMSGMSGE"));
        put_blank("l+e");
        a = 1;
        return;
    }
    case 2:
    case 8: {
        const std::string required = text("ESPMSGSPRQ");
        const std::string available = text("ESPMSGSPDS");
        const std::size_t width = std::max(required.size(), available.size());
        put_blank("l+e");
        put("l+e", " **** " + text(code == 2 ? "ESPMSGESKA" : "ESPMSGESVA") + " " + nm + " ****");
        put("l+e", "      " + padded(required, width) + " : " + field(a) + " " + text("ESPMSGMOTS"));
        put("l+e", "      " + padded(available, width) + " : " + field(b) + " " + text("ESPMSGMOTS"));
        // The size written with the code: the required top plus one.
        gsterr(code == 2 ? "ESPAKA" : "ESPAVA", code == 2 ? 301 : 302, word4(static_cast<int64_t>(a) + 1));
        return;
    }
    case 3:
    case 9: {
        std::string body = text("ESPMSGTABL") + " " + nm + " " + text("ESPMSGPLAC") + " VA(" + field(a) + ") " +
                           text("AAAAA") + " VA(" + field(b) + ")";
        if (code == 3)
            body += " (" + text("ESPMSGOUDE") + " KA(" + field(c) + ") " + text("AAAAA") + " KA(" + field(d) + "))";
        put_trace(body);
        return;
    }
    case 4:
    case 10:
        put_blank("l+e");
        put("l+e", " **** " + text("ESPMSGMSGA") + " (" + field(a) + ")" + "   ****");
        put("l+e", "      " + text("ESPMSGMSGB") + " " + nm);
        gsterr(code == 4 ? "MODIKA" : "MODIVA", code == 4 ? 303 : 304, 1);
        return;
    case 5:
    case 11: {
        const std::string array = code == 5 ? " KA(" : " VA(";
        put_trace(text("ESPMSGTABL") + " " + nm + " " + text("ESPMSGETEN") + array + field(a) + ") " + text("AAAAA") +
                  array + field(b) + ")");
        return;
    }
    case 6:
    case 12:
        put_trace(text("ESPMSGTABL") + " " + nm + " " + text("ESPMSGCOMP") + " " + field(a) + " " +
                  text("ESPMSGVALR") + (code == 6 ? " KA(" : " VA(") + field(b) + ")");
        return;
    case 13:
    case 14:
        put_blank("l+e");
        put("l+e", " **** " + text("ESPMSGLADM") + " " + nm + " ****");
        gsterr(code == 13 ? "ESPAKA" : "ESPAVA", code == 13 ? 301 : 302, 1);
        return;
    default:
        return;
    }
}

} // namespace voran
