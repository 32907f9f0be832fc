#include "kernel/numbers.hpp"

#include "kernel/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>

namespace voran {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 10^x by binary powering: the factors 10^(2^k) of the set bits of |x| are
// multiplied in ascending order of k, and a negative x gives 1 / 10^|x|.
// Beyond the double range the product becomes infinite (and 1 / inf = 0).
double power_of_ten(int64_t x) {
    uint64_t n = x < 0 ? static_cast<uint64_t>(-(x + 1)) + 1u : static_cast<uint64_t>(x);
    double result = 1.0;
    double factor = 10.0;
    while (n != 0) {
        if ((n & 1u) != 0) result *= factor;
        n >>= 1;
        if (n != 0) factor *= factor;
    }
    return x < 0 ? 1.0 / result : result;
}

bool starts_number(char c) { return c == '+' || c == '-' || c == '.' || is_digit(c); }

// Flag of a text that failed to decode, judged from its first non-blank
// character F (E the last): 1 when it looks like a number, else 2.  A lower-case
// 'e' counts as a number's start when a sign, point or digit follows within
// the next two positions ("e1x" is a bad number, "E1x" and "ex" are words).
int32_t failed_flag(std::string_view t, int32_t first, int32_t last) {
    if (last <= first) return 2;
    const char c = t[static_cast<std::size_t>(first - 1)];
    if (starts_number(c)) return 1;
    if (c == 'e') {
        for (int32_t k = first + 1; k <= std::min(first + 2, last); ++k)
            if (starts_number(t[static_cast<std::size_t>(k - 1)])) return 1;
    }
    return 2;
}

// IEEE round-to-nearest from double to float, written out for the values
// beyond the float range (which the language leaves undefined): from the
// largest float plus half an ulp on, the result is infinite.
float to_single(double d) {
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
        constexpr double overflow = 0x1.ffffffp127;
        const float big = std::fabs(d) >= overflow ? std::numeric_limits<float>::infinity() : FLT_MAX;
        return d < 0 ? -big : big;
    }
    return static_cast<float>(d);
}

// ---------------------------------------------------------------------------
// Number writing.
//
// The digits come from a 50-column decimal image of |x|, correctly rounded
// from its exact binary value (ties to even, as Fortran formatted output
// does; a tie can only follow a 2 or a 7, since k * 5^n ends in 25 or 75, so
// the tie rule never decides a rounding below):
//   fixed image    "(1X,F49.24)":          24 decimals, the point in column 26,
//                                          "0." for values below 1;
//   exponent image "(1X,1PE32.22E5,17X)":  blanks in columns 1-2, the digit in
//                                          column 3, the point in 4, 22 decimals
//                                          in 5-26, then "E+eeeee".
// The rounding walks may look a few columns outside 1..50 when the width is
// tiny; those columns read as blanks, so the image keeps a margin of blanks.
class Image {
  public:
    Image() { c_.fill(' '); }
    char &operator()(int32_t p) { return c_[static_cast<std::size_t>(p + kMargin)]; }

  private:
    static constexpr int32_t kMargin = 16;
    std::array<char, 50 + 2 * kMargin> c_{};
};

constexpr int32_t kFixedPoint = 26;
constexpr int32_t kExpStart = 3;
constexpr int32_t kExpPoint = 4;

void fixed_image(double a, Image &img) {
    // Only values below 10^23 are written in the fixed form, so the text
    // (at most 23 + 1 + 24 characters) fits in columns 2..50.
    std::array<char, 400> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, 24);
    const int32_t len = static_cast<int32_t>(std::min<std::ptrdiff_t>(r.ptr - buf.data(), 49));
    for (int32_t i = 0; i < len; ++i) img(50 - len + 1 + i) = buf[static_cast<std::size_t>(i)];
}

// Returns the decimal exponent e of the image.
int32_t exponent_image(double a, Image &img) {
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, 22);
    // "d.dddddddddddddddddddddde+xx": 24 mantissa characters, then the exponent.
    for (int32_t i = 0; i < 24; ++i) img(kExpStart + i) = buf[static_cast<std::size_t>(i)];
    int32_t e = 0;
    const char *p = buf.data() + 25;
    const bool negative = *p == '-';
    for (++p; p < r.ptr; ++p) e = 10 * e + (*p - '0');
    if (negative) e = -e;
    img(27) = 'E';
    img(28) = e < 0 ? '-' : '+';
    int32_t ae = e < 0 ? -e : e;
    for (int32_t k = 33; k >= 29; --k, ae /= 10) img(k) = static_cast<char>('0' + ae % 10);
    return e;
}

int32_t digit_count(int32_t v) {
    int32_t n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
}

// Columns of the exponent part: 'E' (unless left out), '-' for a negative
// exponent, the digits of |e|; nothing for e = 0.
int32_t exponent_length(int32_t e, bool e_left_out) {
    if (e == 0) return 0;
    return (e_left_out ? 0 : 1) + (e < 0 ? 1 : 0) + digit_count(e < 0 ? -e : e);
}

void drop_final_point(std::string &text, int32_t &l) {
    if (l >= 1 && static_cast<std::size_t>(l) <= text.size() && text[static_cast<std::size_t>(l - 1)] == '.') {
        text[static_cast<std::size_t>(l - 1)] = ' ';
        --l;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Number reading.

void decodp(std::string_view text, int32_t n, double &value, int32_t &flag) {
    const int64_t len = std::min<int64_t>(n, static_cast<int64_t>(text.size()));
    if (len < 1) {
        flag = 2;
        return;
    }
    const std::string_view t = text.substr(0, static_cast<std::size_t>(len));
    int32_t first = 0, last = 0;
    frazdf(t, first, last);
    if (last < first) {
        flag = 2;
        return;
    }
    auto ch = [&t](int32_t p) { return t[static_cast<std::size_t>(p - 1)]; };

    int32_t p = first;
    bool negative = false;
    if (ch(p) == '+' || ch(p) == '-') {
        negative = ch(p) == '-';
        ++p;
        if (p > last) {
            flag = 2;
            return;
        }
    }
    const int32_t mantissa_start = p;

    // Accumulated digit by digit, not correctly rounded: "0.7" is 7 * 0.1.
    double v = 0.0;
    while (p <= last && is_digit(ch(p))) {
        v = 10.0 * v + (ch(p) - '0');
        ++p;
    }
    if (p <= last && ch(p) == '.') {
        ++p;
        double fk = 0.1; // f_k = f_(k-1) * 0.1
        while (p <= last && is_digit(ch(p))) {
            v = v + (ch(p) - '0') * fk;
            fk = fk * 0.1;
            ++p;
        }
    }

    bool ok = true;
    if (p <= last) {
        const char c = ch(p);
        if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && p < last) {
            // No mantissa characters at all ("e5", "-e5") means a mantissa of 1.
            const double m = p == mantissa_start ? 1.0 : v;
            ++p;
            bool exp_negative = false;
            if (ch(p) == '+' || ch(p) == '-') {
                exp_negative = ch(p) == '-';
                ++p;
            }
            if (p > last) ok = false;
            int32_t x = 0;
            while (ok && p <= last) {
                if (!is_digit(ch(p))) {
                    ok = false;
                    break;
                }
                // An exponent beyond the 4-byte range is outside the grammar:
                // it fails like any other malformed text (flag 1 for
                // "1e99999999999").
                const int32_t d = ch(p) - '0';
                if (x > (std::numeric_limits<int32_t>::max() - d) / 10) {
                    ok = false;
                    break;
                }
                x = 10 * x + d;
                ++p;
            }
            // A zero mantissa stays zero whatever the exponent ("0e400" is
            // 0, not 0 times an infinite power).
            if (ok) v = m == 0.0 ? m : m * power_of_ten(exp_negative ? -static_cast<int64_t>(x) : x);
        } else {
            ok = false;
        }
    }
    if (!ok) {
        flag = failed_flag(t, first, last);
        return;
    }
    value = negative ? -v : v;
    flag = 0;
}

void decosp(std::string_view text, int32_t n, float &value, int32_t &flag) {
    double v = 0.0;
    decodp(text, n, v, flag);
    if (flag == 0) value = to_single(v);
}

void deconi(std::string_view text, int32_t n, int32_t &value, int32_t &flag) {
    double v = 0.0;
    decodp(text, n, v, flag);
    if (flag != 0) return;
    // k = nearest integer (halves away from zero) as a 64-bit integer, of
    // which the low 32 bits are kept.  Beyond the 64-bit range (or for a NaN)
    // k is taken as 0; such values are not zero, so they fail.
    const double r = std::round(v);
    int64_t k64 = 0;
    if (std::fabs(r) < 0x1p63) k64 = static_cast<int64_t>(r);
    const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(k64)));
    if (k != 0) {
        const double kd = k;
        if (std::fabs((v - kd) / kd) > 4e-15) {
            flag = 1;
            return;
        }
        value = k;
        return;
    }
    if (v == 0.0) {
        value = 0;
    } else {
        flag = 1;
    }
}

void txisd(std::string_view text, FView<int32_t> ivalues, int32_t ni, FView<float> rvalues, int32_t nr,
           FView<double> dvalues, int32_t nd, int32_t &count, int32_t &error) {
    // 64 words are enough for any text of 128 characters; words after the
    // 64th are ignored.  Negative target counts are taken as 0.
    constexpr int32_t kWords = 64;
    FArray2<int32_t> positions(2, kWords);
    int32_t nw = 0;
    txmots(text, ", ", positions, nw);
    nw = std::min(nw, kWords);
    const int64_t n_int = std::max(ni, 0);
    const int64_t n_real = std::max(nr, 0);
    const int64_t n_dble = std::max(nd, 0);
    count = static_cast<int32_t>(std::min<int64_t>(nw, n_int + n_real + n_dble));
    error = 0;
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t first = positions(1, k);
        const int32_t n = positions(2, k) - first + 1;
        const std::string_view word = text.substr(static_cast<std::size_t>(first - 1));
        int32_t flag = 0;
        if (k <= n_int) {
            deconi(word, n, ivalues(k), flag);
        } else if (k <= n_int + n_real) {
            decosp(word, n, rvalues(k - n_int), flag);
        } else {
            decodp(word, n, dvalues(k - n_int - n_real), flag);
        }
        if (flag != 0 && error == 0) error = k;
    }
}

// ---------------------------------------------------------------------------
// Number writing.

void nordbc(double x, int32_t nexp, int32_t nsig, int32_t w, std::string &text, int32_t &l) {
    const int64_t wc = std::min<int64_t>(w, static_cast<int64_t>(text.size()));
    if (wc <= 0) {
        l = 0;
        return;
    }
    const int32_t m = static_cast<int32_t>(std::min<int64_t>(wc, 24));
    std::fill(text.begin(), text.end(), ' ');
    l = m;
    if (wc == 1) return;

    auto stars = [&] {
        for (int32_t c = 2; c <= m; ++c) text[static_cast<std::size_t>(c - 1)] = '*';
        l = m;
    };

    if (x == 0.0) {
        l = std::min(m, 3);
        text[1] = '0';
        if (l >= 3) text[2] = '.';
        return;
    }
    if (!std::isfinite(x)) {
        stars();
        return;
    }
    // Below one significant digit nothing is defined; beyond 24 nothing changes.
    const int32_t ns = std::clamp(nsig, 1, 64);
    const double a = std::fabs(x);

    // Choice of the form.  g = significant digits the fixed form shows,
    // nw = significant digits wanted.
    bool expo = false;
    int32_t f = 0;
    int32_t g = 0, nw = 0;
    if (a >= 1.0) {
        expo = a >= power_of_ten(nexp) || a + 0.5 >= power_of_ten(m - 1);
        g = m - 2;
        nw = m - 5;
    } else {
        // f = floor(log10 a), the decimal exponent of the first significant
        // digit, read off the fixed image (exact where it matters: the fixed
        // form is considered only from f = -5 on); so it does not depend on
        // the rounding of a library log10 next to a power of ten.
        Image probe;
        fixed_image(a, probe);
        f = -25;
        for (int32_t k = 1; k <= 24; ++k) {
            const char c = probe(kFixedPoint + k);
            if (c >= '1' && c <= '9') {
                f = -k;
                break;
            }
        }
        g = f + m - 1;
        const int32_t c = wc < 5 ? m - 3 : (wc <= 7 ? m - 4 : m - 5);
        nw = std::min(ns, c);
        expo = f < -5 || (g >= 1 && nw - g >= 1) || (g <= 0 && nw - g >= 2);
    }

    for (;;) {
        // Image, start s of the body, point p, room end h (the body has m - 1
        // columns, the exponent part included).
        Image img;
        int32_t p = 0, s = 0, h = 0, e = 0;
        bool e_left_out = false;
        if (!expo) {
            fixed_image(a, img);
            p = kFixedPoint;
            s = p;
            if (a >= 1.0) {
                s = 1;
                while (img(s) == ' ') ++s;
            }
            h = s + m - 2;
        } else {
            e = exponent_image(a, img);
            p = kExpPoint;
            s = kExpStart;
            h = s + (m - 2) - exponent_length(e, false);
            // In a tight room a negative exponent goes without its 'E' ("1.2-4").
            if (e < 0 && h - s + 1 <= 3) {
                e_left_out = true;
                ++h;
            }
        }

        // cut = the first image position dropped.
        int32_t cut = 0;
        if (!expo && a < 1.0) {
            // p - f is the first significant digit.  When f + m = 1 the room ends
            // just before it, and the digit after it decides whether it rounds
            // up into the room.
            cut = std::min(h + 1, p - f + ns);
            if (f + m == 1) ++cut;
        } else {
            int32_t kept = p >= s + ns ? s + ns - 1 : s + ns;
            if (kept > h) kept = h;
            cut = kept + 1;
            if (cut == p) ++cut;
        }

        // Round half up on the image.
        const char dropped = img(cut);
        for (int32_t k = cut; k <= h; ++k)
            if (k != p) img(k) = '0';
        if (dropped >= '5' && dropped <= '9') {
            int32_t k = cut - 1;
            for (;;) {
                if (k == p) {
                    --k;
                    continue;
                }
                char &c = img(k);
                if (c == '9') {
                    c = '0';
                    --k;
                    continue;
                }
                if (c >= '1' && c <= '8') {
                    ++c;
                    break;
                }
                c = '1'; // over a '0' or a blank
                if (!expo && a < 1.0 && k < p - f) ++g;
                if (k < s) {
                    // A leading digit was gained: 9.96E-7 becomes 1E-6.
                    if (expo && e != 0) {
                        img(k + 1) = '.';
                        img(k + 2) = '0';
                        p = k + 1;
                        ++e;
                        if (e == 0) e_left_out = false;
                    }
                    s = k;
                    h = std::min(h, s + (m - 2) - (expo ? exponent_length(e, e_left_out) : 0));
                }
                break;
            }
        }

        // Trailing zeros after the point go; the exponent form also drops
        // a final point.
        while (h > p && img(h) == '0') --h;
        if (expo && h == p) --h;
        if (expo && h < s) {
            stars();
            return;
        }

        // The integer part must fit and the room must hold a digit; a fixed form
        // that fails, or shows fewer digits than wanted, is redone as an exponent form.
        bool has_digit = false;
        for (int32_t k = s; k <= h; ++k)
            if (is_digit(img(k))) has_digit = true;
        if (h < p - 1 || !has_digit) {
            if (expo) {
                stars();
                return;
            }
            expo = true;
            continue;
        }
        if (!expo && g < nw) {
            expo = true;
            continue;
        }

        // Sign column, body, exponent part.
        std::string field = x < 0 ? "-" : " ";
        for (int32_t k = s; k <= h; ++k) field += img(k);
        std::string exponent;
        if (expo && e != 0) {
            if (e < 0) exponent += '-';
            exponent += std::to_string(e < 0 ? -static_cast<int64_t>(e) : e);
            // The 'E' comes back when the field has a column to spare.
            if (!e_left_out || static_cast<int32_t>(field.size() + exponent.size()) < m) exponent.insert(0, 1, 'E');
        }
        field += exponent;
        l = static_cast<int32_t>(field.size());
        text.replace(0, field.size(), field);
        return;
    }
}

void nordc(double x, int32_t nexp, int32_t nsig, int32_t w, std::string &text, int32_t &l) {
    const int32_t nneg = x < 0 ? 1 : 0;
    const int64_t wc = std::min<int64_t>(w, static_cast<int64_t>(text.size()));
    const int32_t w2 = static_cast<int32_t>(std::min<int64_t>(wc + 1 - nneg, 24));
    std::string work(24, ' ');
    nordbc(x, nexp, nsig, w2, work, l);
    if (wc >= 1) {
        // For x >= 0 the blank sign column is dropped; for x < 0 the '-' stays.
        text = fixed(sub(work, 2 - nneg, w2), text.size());
        if (w2 <= 1 || work[1] == '*') text[0] = '*';
    }
    l = std::max(0, l + nneg - 1);
}

void nori(int32_t i, int32_t w, std::string &text, int32_t &l) {
    nordc(static_cast<double>(i), 15, 15, w, text, l);
    drop_final_point(text, l);
}

void norib(int32_t i, int32_t w, std::string &text, int32_t &l) {
    nordbc(static_cast<double>(i), 15, 15, w, text, l);
    drop_final_point(text, l);
}

void nors(float r, int32_t w, std::string &text, int32_t &l) { nordc(static_cast<double>(r), 9, 6, w, text, l); }

} // namespace voran
