#include "kernel/fortio/format_edit.hpp"

#include "kernel/fortio/units.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace voran::fmt {

namespace {

// A double has at most 767 significant decimal digits, so rounding to this
// many digits is exact and every later digit is zero.
constexpr int kMaxSig = 780;

// |x| rounded to n significant digits: x = 0.d1 d2 ... dn * 10**e.
struct Digits {
    char d[kMaxSig + 1];
    int n = 0;
    int e = 0;
    char at(int64_t i) const { return (i >= 0 && i < n) ? d[i] : '0'; }
};

void round_sig(double ax, int n, Digits &g) {
    if (n > kMaxSig) n = kMaxSig;
    char tmp[kMaxSig + 16];
    // to_chars rounds the exact binary value, ties to even: "d.ddde+XX".
    auto r = std::to_chars(tmp, tmp + sizeof tmp, ax, std::chars_format::scientific, n - 1);
    const char *p = tmp;
    int k = 0;
    g.d[k++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e') g.d[k++] = *p++;
    }
    ++p; // 'e'
    int sign = *p == '-' ? -1 : 1;
    ++p;
    int ex = 0;
    while (p < r.ptr) ex = ex * 10 + (*p++ - '0');
    g.n = k;
    g.e = sign * ex + 1;
}

// For a value rounded at the digit just above its first one: does it round
// up to one unit there (more than half; a tie goes to the even zero)?
bool rounds_up_above_first_digit(double ax) {
    Digits g;
    round_sig(ax, kMaxSig, g);
    if (g.d[0] != '5') return g.d[0] > '5';
    for (int i = 1; i < g.n; ++i)
        if (g.d[i] != '0') return true;
    return false;
}

void stars(std::string &out, int32_t w) { out.append(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

void right(std::string &out, std::string_view s, int32_t w) {
    if (w > 0 && static_cast<int32_t>(s.size()) < w) out.append(static_cast<std::size_t>(w) - s.size(), ' ');
    out.append(s);
}

// Infinity and NaN: the longest word that fits the field.
void edit_special(std::string &out, double x, int32_t w, bool plus) {
    if (std::isnan(x)) {
        if (w != 0 && w < 3) return stars(out, w);
        return right(out, "NaN", w);
    }
    const bool neg = std::signbit(x);
    const bool sign = neg || plus;
    const char *full = neg ? "-Infinity" : (plus ? "+Infinity" : "Infinity");
    const char *brief = neg ? "-Inf" : (plus ? "+Inf" : "Inf");
    const int32_t full_len = sign ? 9 : 8;
    const int32_t brief_len = sign ? 4 : 3;
    if (w == 0 || w >= full_len) return right(out, full, w);
    if (w >= brief_len) return right(out, brief, w);
    stars(out, w);
}

// The fixed layout of 0.D * 10**E (D the digits in g, zeros beyond) with
// `dec` decimals, in width w (0: the smallest width).
void layout_fixed(std::string &out, bool neg, const Digits &g, int64_t E, int32_t w, int32_t dec, bool plus) {
    const int64_t ip = E > 0 ? E : 0; // integer digits
    const int sign = (neg || plus) ? 1 : 0;
    int64_t len = sign + ip + 1 + dec;
    bool zero_lead = false;
    if (ip == 0) {
        if (dec == 0) {
            zero_lead = true; // "0." : a field needs at least one digit
            ++len;
        } else if (w > 0 && len + 1 <= w) {
            zero_lead = true;
            ++len;
        }
    }
    if (w > 0 && len > w) return stars(out, w);
    if (w > len) out.append(static_cast<std::size_t>(w - len), ' ');
    if (neg)
        out += '-';
    else if (plus)
        out += '+';
    if (zero_lead) out += '0';
    for (int64_t i = 0; i < ip; ++i) out += g.at(i);
    out += '.';
    for (int64_t j = 0; j < dec; ++j) out += g.at(E + j);
}

int decimal_digits(int64_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

} // namespace

void edit_integer(std::string &out, int64_t v, int32_t w, int32_t m, bool plus) {
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, mag);
    int32_t nd = static_cast<int32_t>(r.ptr - buf);
    int32_t shown = nd;
    if (m >= 0) {
        if (m == 0 && v == 0) shown = 0; // Iw.0 shows a zero as blanks
        else if (m > nd) shown = m;
    }
    const int sign = (v < 0 || plus) ? 1 : 0;
    const int32_t len = sign + shown;
    if (w > 0 && len > w) return stars(out, w);
    if (w > len) out.append(static_cast<std::size_t>(w - len), ' ');
    if (v < 0)
        out += '-';
    else if (plus)
        out += '+';
    if (shown > nd) out.append(static_cast<std::size_t>(shown - nd), '0');
    if (shown > 0) out.append(buf, static_cast<std::size_t>(nd));
}

void edit_fixed(std::string &out, double x, int32_t w, int32_t d, int32_t k, bool plus) {
    if (!std::isfinite(x)) return edit_special(out, x, w, plus);
    const bool neg = std::signbit(x);
    const double ax = std::fabs(x);
    Digits g;
    int64_t E = 0;
    if (ax != 0) {
        round_sig(ax, 17, g); // exact exponent of |x|
        const int e = g.e;
        // Digits of |x| down to 10**-(d+k), i.e. to 10**-d of x*10**k.
        const int64_t n = static_cast<int64_t>(e) + k + d;
        if (n >= 1) {
            round_sig(ax, static_cast<int>(n > kMaxSig ? kMaxSig : n), g);
            E = static_cast<int64_t>(g.e) + k;
        } else if (n == 0 && rounds_up_above_first_digit(ax)) {
            g.d[0] = '1';
            g.n = 1;
            E = static_cast<int64_t>(e) + 1 + k;
        } else {
            g.n = 0; // rounds to zero; the sign stays, as in "-0.00"
        }
    } else {
        g.n = 0;
    }
    layout_fixed(out, neg, g, E, w, d, plus);
}

bool edit_exponent(std::string &out, double x, int32_t w, int32_t d, int32_t e, int32_t k, char letter,
                   bool plus) {
    if (k <= 0 ? !(-d < k) : !(k < d + 2)) return false;
    if (!std::isfinite(x)) {
        edit_special(out, x, w, plus);
        return true;
    }
    const bool neg = std::signbit(x);
    const double ax = std::fabs(x);
    const int nsig = k > 0 ? d + 1 : d + k; // significant digits shown
    Digits g;
    int pe = 0; // the exponent printed
    if (ax != 0) {
        round_sig(ax, nsig, g);
        pe = g.e - k;
    } else {
        g.n = 0;
    }
    // Exponent: E+dd, then +ddd without the letter up to 999; with Ee, the
    // letter and e digits.
    const int ae = pe < 0 ? -pe : pe;
    int edig;
    bool with_letter = true;
    if (e < 0) {
        if (ae > 999) {
            stars(out, w);
            return true;
        }
        edig = ae <= 99 ? 2 : 3;
        with_letter = ae <= 99;
    } else {
        if (decimal_digits(ae) > e) {
            stars(out, w);
            return true;
        }
        edig = e;
    }
    const int before = k > 0 ? k : 0;        // digits before the point
    const int after = k > 0 ? d - k + 1 : d; // digits after it
    const int sign = (neg || plus) ? 1 : 0;
    int64_t len = static_cast<int64_t>(sign) + before + 1 + after + (with_letter ? 1 : 0) + 1 + edig;
    bool zero_lead = false;
    if (k <= 0 && len + 1 <= w) {
        zero_lead = true;
        ++len;
    }
    if (len > w) {
        stars(out, w);
        return true;
    }
    out.append(static_cast<std::size_t>(w - len), ' ');
    if (neg)
        out += '-';
    else if (plus)
        out += '+';
    if (zero_lead) out += '0';
    int idx = 0;
    for (int i = 0; i < before; ++i) out += g.at(idx++);
    out += '.';
    if (k < 0) out.append(static_cast<std::size_t>(-k), '0'); // k < 0: zeros after the point
    for (int i = 0; i < after + (k < 0 ? k : 0); ++i) out += g.at(idx++);
    if (with_letter) out += letter;
    out += pe < 0 ? '-' : '+';
    char digits[8];
    const int nd = decimal_digits(ae);
    for (int i = nd - 1, v = ae; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
    out.append(static_cast<std::size_t>(edig - nd), '0');
    out.append(digits, static_cast<std::size_t>(nd));
    return true;
}

namespace {

template <class T> T power_of_ten(int n) {
    T r = 1;
    for (int i = 0; i < (n >= 0 ? n : -n); ++i) r *= 10;
    return n >= 0 ? r : T(1) / r;
}

// The decimals of the F editing that Gw.d chooses for m = |x| > 0, or -1
// for E editing.  The rule is F when m, rounded to d digits, lies in
// [0.1, 10**d): 0.1 - 0.05*10**-d <= m < 10**d - 0.5.  The bounds are
// computed, as gfortran's run-time library computes them, in the
// arithmetic of the value's kind (a value that equals a bound, as 0.95
// does for d = 1, goes up), so that G chooses as gfortran does.
template <class T> int general_decimals(T m, int d) {
    const T r = 0.5;
    const T exp_d = power_of_ten<T>(d);
    const T r_sc = 1 - r / exp_d;
    volatile T temp = static_cast<T>(0.1 * r_sc);
    if (m < temp || r >= exp_d - m) return -1;
    // The magnitude: 10**(mid-2) * r_sc <= m < 10**(mid-1) * r_sc.
    int low = 0, high = d + 1, lbound = 0, ubound = d + 1, mid = 0;
    while (low <= high) {
        mid = (low + high) / 2;
        temp = power_of_ten<T>(mid - 1) * r_sc;
        if (m < temp) {
            ubound = mid;
            if (ubound == lbound + 1) break;
            high = mid - 1;
        } else if (m > temp) {
            lbound = mid;
            if (ubound == lbound + 1) {
                ++mid;
                break;
            }
            low = mid + 1;
        } else {
            ++mid;
            break;
        }
    }
    return d + 1 - mid;
}

} // namespace

bool edit_general(std::string &out, double x, int32_t w, int32_t d, int32_t e, int32_t k, bool plus,
                  bool single) {
    if (d <= 0) return false;
    if (!std::isfinite(x)) {
        edit_special(out, x, w, plus);
        return true;
    }
    // F editing in w-n columns followed by n blanks (the scale factor has
    // then no effect), else E editing.  Zero is F editing with d-1 decimals.
    const int32_t nblank = e < 0 ? 4 : e + 2;
    const int32_t fw = w - nblank;
    const double ax = std::fabs(x);
    int32_t dec = d - 1;
    if (ax != 0) {
        dec = single ? general_decimals(static_cast<float>(ax), d) : general_decimals(ax, d);
        if (dec < 0) return edit_exponent(out, x, w, d, e, k, 'E', plus);
    }
    if (fw <= 0) {
        stars(out, w);
        return true;
    }
    const std::size_t start = out.size();
    edit_fixed(out, x, fw, dec, 0, plus);
    if (out[start] == '*') {
        out.resize(start);
        stars(out, w);
    } else {
        out.append(static_cast<std::size_t>(nblank), ' ');
    }
    return true;
}

void edit_logical(std::string &out, bool v, int32_t w) {
    if (w > 1) out.append(static_cast<std::size_t>(w - 1), ' ');
    out += v ? 'T' : 'F';
}

void edit_text(std::string &out, std::string_view s, int32_t w) {
    if (w < 0) {
        out.append(s);
    } else if (static_cast<std::size_t>(w) > s.size()) {
        out.append(static_cast<std::size_t>(w) - s.size(), ' ');
        out.append(s);
    } else {
        out.append(s.substr(0, static_cast<std::size_t>(w)));
    }
}

// ---------------------------------------------------------------- input

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field with blanks removed (BN) or, after the first non-blank, read as
// zeros (BZ).
std::string squeeze(std::string_view field, bool bz) {
    std::string s;
    bool started = false;
    for (char c : field) {
        if (c == ' ') {
            if (bz && started) s += '0';
            continue;
        }
        started = true;
        s += c;
    }
    return s;
}

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

template <class T> int read_real_t(std::string_view field, int32_t d, int32_t k, bool bz, T &v) {
    const std::string s = squeeze(field, bz);
    if (s.empty()) {
        v = 0;
        return IO_OK;
    }
    std::size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    {
        std::string_view word = std::string_view(s).substr(i);
        if (equals_nocase(word, "INF") || equals_nocase(word, "INFINITY")) {
            v = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
            return IO_OK;
        }
        if (equals_nocase(word.substr(0, 3), "NAN") &&
            (word.size() == 3 || (word[3] == '(' && word.back() == ')'))) {
            v = std::numeric_limits<T>::quiet_NaN();
            return IO_OK;
        }
    }
    // Mantissa: the significant digits without leading zeros.
    std::string digits;
    bool any_digit = false, point = false;
    int64_t frac = 0; // digits after the point
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            any_digit = true;
            if (point) ++frac;
            if (c == '0' && digits.empty()) continue;
            digits += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Exponent: a letter E, D or Q with an optional sign, or a sign alone.
    bool has_exp = false;
    int64_t expo = 0;
    if (i < s.size()) {
        const char c = upper(s[i]);
        if (c == 'E' || c == 'D' || c == 'Q') ++i;
        else if (c != '+' && c != '-') return IO_ERROR;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        if (i >= s.size()) return IO_ERROR;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return IO_ERROR;
            if (expo < 100000) expo = expo * 10 + (s[i] - '0');
        }
        if (eneg) expo = -expo;
        has_exp = true;
    }
    if (!any_digit) {
        if (has_exp) return IO_ERROR;
        v = 0; // a sign or a point alone reads as zero
        return IO_OK;
    }
    if (digits.empty()) {
        v = neg ? -T(0) : T(0);
        return IO_OK;
    }
    // Trailing zeros of the mantissa move into the exponent, which keeps
    // long fields of zeros cheap.
    int64_t dec_exp = expo - frac - (point ? 0 : d) - (has_exp ? 0 : k);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++dec_exp;
    }
    const int64_t lead = dec_exp + static_cast<int64_t>(digits.size()); // value < 10**lead
    if (lead > 400) {
        v = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return IO_OK;
    }
    if (lead < -400) {
        v = neg ? -T(0) : T(0);
        return IO_OK;
    }
    digits += 'e';
    digits += std::to_string(dec_exp);
    T r{};
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), r);
    if (res.ec == std::errc::result_out_of_range) {
        r = lead > 0 ? std::numeric_limits<T>::infinity() : T(0);
    } else if (res.ec != std::errc()) {
        return IO_ERROR;
    }
    v = neg ? -r : r;
    return IO_OK;
}

} // namespace

int read_integer(std::string_view field, bool bz, int64_t lo, int64_t hi, int64_t &v) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i == field.size()) {
        v = 0;
        return IO_OK;
    }
    bool neg = false;
    if (field[i] == '+' || field[i] == '-') neg = field[i++] == '-';
    // The magnitude, up to 2**63 (the magnitude of the most negative value).
    constexpr uint64_t limit = uint64_t{1} << 63;
    uint64_t mag = 0;
    bool any = false;
    for (; i < field.size(); ++i) {
        char c = field[i];
        if (c == ' ') {
            if (!bz) continue;
            c = '0';
        }
        if (!is_digit(c)) return IO_ERROR;
        any = true;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (mag > (limit - digit) / 10) return IO_ERROR;
        mag = mag * 10 + digit;
    }
    if (!any) return IO_ERROR;
    int64_t value;
    if (neg) {
        value = mag == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(mag);
    } else {
        if (mag == limit) return IO_ERROR;
        value = static_cast<int64_t>(mag);
    }
    if (value < lo || value > hi) return IO_ERROR;
    v = value;
    return IO_OK;
}

int read_real(std::string_view field, int32_t d, int32_t k, bool bz, double &v) {
    return read_real_t(field, d, k, bz, v);
}

int read_real(std::string_view field, int32_t d, int32_t k, bool bz, float &v) {
    return read_real_t(field, d, k, bz, v);
}

int read_logical(std::string_view field, bool &v) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i == field.size()) {
        v = false;
        return IO_OK;
    }
    if (field[i] == '.') ++i;
    if (i == field.size()) return IO_ERROR;
    const char c = upper(field[i]);
    if (c == 'T') v = true;
    else if (c == 'F') v = false;
    else return IO_ERROR;
    return IO_OK;
}

} // namespace voran::fmt
