// Complex symmetric skyline solver of module LINC (column-oriented Crout,
// block by block, as the real solver of the linear modules).
#include "modules/dynamics/complex_skyline.hpp"

#include "fe/workfiles.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

// A pivot at or below this fraction of its diagonal term before the
// factorisation is taken as vanishing (the frequency at an undamped
// natural frequency of the model).
constexpr double kPivotRatio = 1e-12;

Complex get(FView<double> v, int64_t k) { return {v(2 * k - 1), v(2 * k)}; }
void put(FView<double> v, int64_t k, Complex c) {
    v(2 * k - 1) = c.real();
    v(2 * k) = c.imag();
}
// The view positioned at complex entry k.
FView<double> at(FView<double> v, int64_t k) { return v.at(2 * k - 1); }

// a b written out: std::complex's operator* checks every product for
// infinities and NaNs through a library call, which makes it several times
// slower than the four products it needs in the factorisation's inner loops.
Complex times(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

int64_t height(FView<int64_t> kld, int64_t j) { return kld(j + 1) - kld(j); }

void check_pivot(Complex d, Complex assembled, int32_t j) {
    const double modulus = std::abs(d);
    if (modulus == 0.0 || modulus <= kPivotRatio * std::abs(assembled)) {
        msg100(modulus, j);
        gsterr("CSOL0", 100, 1);
    }
}

} // namespace

Complex scaldc(FView<double> x, FView<double> y, int64_t n) {
    double re = 0.0, im = 0.0;
    for (int64_t k = 1; k <= n; ++k) {
        const double a = x(2 * k - 1), b = x(2 * k), c = y(2 * k - 1), d = y(2 * k);
        re += a * c - b * d;
        im += a * d + b * c;
    }
    return {re, im};
}

void caffec(FView<double> vb1, FView<double> vb2, double a, double b, int32_t nbloc, int32_t lbloc, int32_t nrec,
            int32_t unit_z, int32_t unit_a, int32_t unit_b) {
    for (int32_t blk = 1; blk <= nbloc; ++blk) {
        lectur(unit_a, block_record(blk, nrec), vb2, lbloc);
        for (int64_t k = 1; k <= lbloc; ++k) vb1(2 * k - 1) = a * vb2(k);
        lectur(unit_b, block_record(blk, nrec), vb2, lbloc);
        for (int64_t k = 1; k <= lbloc; ++k) vb1(2 * k) = b * vb2(k);
        ecrit(unit_z, block_record(blk, 2 * nrec), vb1, 2 * lbloc);
    }
}

void csol0(FView<double> vb1, FView<double> vd, FView<int64_t> kld, FView<int32_t> keb, FView<int32_t> kpb,
           int32_t unit_z, int32_t nbloc, int32_t lbloc, int32_t nrec2) {
    const bool paged = nbloc != 1;
    for (int32_t b = 1; b <= nbloc; ++b) {
        if (paged) lectur(unit_z, block_record(b, nrec2), vb1, 2 * lbloc);
        // Position p of block b is complex entry p - o of the first area; of
        // an earlier block bp held in the second area, p - on.
        const int64_t o = kld(keb(b)) - 1;
        for (int32_t bp = kpb(b); bp <= b; ++bp) {
            int64_t on = o;
            if (bp < b) {
                lectur(unit_z, block_record(bp, nrec2), vb1.at(2 * int64_t{lbloc} + 1), 2 * lbloc);
                on = kld(keb(bp)) - 1 - lbloc;
            }
            for (int32_t j = keb(b); j <= keb(b + 1) - 1; ++j) {
                const int64_t i0 = j - height(kld, j);
                const int64_t row0 = kld(j + 1) - j - o; // entry of row i of column j: row0 + i
                // z(i, j) -= sum of u(k, i) z(k, j) over the overlap of columns i and j.
                const int64_t ilast = std::min<int64_t>(j - 1, keb(bp + 1) - 1);
                for (int64_t i = std::max<int64_t>(i0 + 1, keb(bp)); i <= ilast; ++i) {
                    const int64_t n = std::min(height(kld, i), i - i0);
                    if (n <= 0) continue;
                    const Complex dot = scaldc(at(vb1, kld(i + 1) - n - on), at(vb1, row0 + i - n), n);
                    put(vb1, row0 + i, get(vb1, row0 + i) - dot);
                }
                if (bp != b) continue;
                // u(i, j) = z(i, j) / d(i); d(j) -= sum of z(i, j) u(i, j).
                Complex s = 0.0;
                for (int64_t i = i0; i <= j - 1; ++i) {
                    const Complex z = get(vb1, row0 + i);
                    const Complex t = smith_divide(z, get(vd, i));
                    s += times(z, t);
                    put(vb1, row0 + i, t);
                }
                const Complex assembled = get(vd, j);
                const Complex d = assembled - s;
                check_pivot(d, assembled, j);
                put(vd, j, d);
            }
        }
        if (paged) ecrit(unit_z, block_record(b, nrec2), vb1, 2 * lbloc);
    }
}

void cresol(FView<double> vb1, FView<double> vd, FView<double> f, FView<int64_t> kld, int32_t neq,
            FView<int32_t> keb, int32_t unit_z, int32_t nbloc, int32_t lbloc, int32_t nrec2) {
    const bool paged = nbloc != 1;
    // Forward: U^T y = f.
    for (int32_t b = 1; b <= nbloc; ++b) {
        if (paged) lectur(unit_z, block_record(b, nrec2), vb1, 2 * lbloc);
        const int64_t o = kld(keb(b)) - 1;
        for (int32_t j = keb(b); j <= keb(b + 1) - 1; ++j) {
            const int64_t h = height(kld, j);
            if (h >= 1) put(f, j, get(f, j) - scaldc(at(vb1, kld(j) - o), at(f, j - h), h));
        }
    }
    for (int32_t j = 1; j <= neq; ++j) put(f, j, smith_divide(get(f, j), get(vd, j)));
    // Backward: U x = D^-1 y, column by column from the last.
    int32_t b = nbloc;
    if (paged) lectur(unit_z, block_record(b, nrec2), vb1, 2 * lbloc);
    int64_t o = kld(keb(b)) - 1;
    for (int32_t k = neq; k >= 2; --k) {
        if (k < keb(b)) {
            --b;
            if (paged) lectur(unit_z, block_record(b, nrec2), vb1, 2 * lbloc);
            o = kld(keb(b)) - 1;
        }
        const Complex x = get(f, k);
        const int64_t h = height(kld, k);
        for (int64_t i = k - h; i <= k - 1; ++i) put(f, i, get(f, i) - times(get(vb1, kld(k) - o + (i - (k - h))), x));
    }
}

} // namespace voran
