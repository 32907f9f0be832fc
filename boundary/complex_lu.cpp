// The complex unsymmetric skyline solver of sub-module DYNF: calmac builds
// the complex matrix from its two real parts, csol1 factorises it as L D U
// (Crout, column by column, ordinary complex arithmetic without conjugation)
// and solves with one complex right-hand side.
#include "boundary/complex_lu.hpp"

#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "modules/dynamics/complex_skyline.hpp"
#include "modules/dynamics/complex_values.hpp"
#include "records/kernel.hpp"

#include <algorithm>

namespace voran {

namespace {

Complex get(FView<double> v, int64_t k) { return {v(2 * k - 1), v(2 * k)}; }
void put(FView<double> v, int64_t k, Complex c) {
    v(2 * k - 1) = c.real();
    v(2 * k) = c.imag();
}
// The view positioned at complex entry k.
FView<double> at(FView<double> v, int64_t k) { return v.at(2 * k - 1); }

Complex times(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

bool vanishes(Complex z) { return z.real() == 0.0 && z.imag() == 0.0; }

[[noreturn]] void zero_pivot(int32_t k) {
    fwrite(esexe.listing_unit, "(//,' Erreur CSOL1: Pivot nul; equation : ',I5)", k);
    stop_at_once({});
}

int32_t upper_record(int32_t b, int32_t nrec2) { return (b - 1) * 2 * nrec2 + 1; }
int32_t lower_record(int32_t b, int32_t nrec2) { return (b - 1) * 2 * nrec2 + nrec2 + 1; }

} // namespace

void calmac(FView<double> vkgs, FView<double> vkgi, FView<double> w, int32_t nbloc, int32_t lbloc, int32_t nrec,
            int32_t unit_re, int32_t unit_im, int32_t unit_z) {
    const auto one_part = [&](FView<double> v, int32_t r) {
        lectur(unit_re, r, w, lbloc);
        for (int64_t k = 1; k <= lbloc; ++k) v(2 * k - 1) = w(k);
        lectur(unit_im, r, w, lbloc);
        for (int64_t k = 1; k <= lbloc; ++k) v(2 * k) = w(k);
        if (nbloc > 1) ecrit(unit_z, 2 * r - 1, v, 2 * lbloc);
    };
    for (int32_t i = 1; i <= nbloc; ++i) {
        const int32_t r = 1 + 2 * (i - 1) * nrec;
        one_part(vkgs, r);
        one_part(vkgi, r + nrec);
    }
}

void csol1(FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<double> vfg, FView<int64_t> kld,
           int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t unit_in, int32_t unit_out, int32_t nbloc,
           int32_t lbloc, int32_t nrec2, int32_t ifac, int32_t isol) {
    if (neq < 1) return;
    if (vanishes(get(vkgd, 1))) zero_pivot(1);
    const bool paged = nbloc > 1;
    const int64_t second = 2 * int64_t(lbloc) + 1; // first real of area 2
    const auto read_block = [&](int32_t unit, int32_t b, int64_t first) {
        lectur(unit, upper_record(b, nrec2), vkgs.at(first), 2 * lbloc);
        lectur(unit, lower_record(b, nrec2), vkgi.at(first), 2 * lbloc);
    };
    FView<double> u = vkgs, l = vkgi, d = vkgd, f = vfg;
    for (int32_t b = 1; b <= nbloc; ++b) {
        if (paged) read_block(unit_in, b, 1);
        const int64_t o = kld(keb(b)) - 1;
        for (int32_t c = ifac == 1 ? kpb(b) : b; c <= b; ++c) {
            // Place of position p of block c: p - oc.
            int64_t oc = o;
            if (c < b) {
                read_block(unit_out, c, second);
                oc = kld(keb(c)) - 1 - lbloc;
            }
            for (int32_t k = keb(b); k <= keb(b + 1) - 1; ++k) {
                const int64_t h = kld(k + 1) - kld(k);
                if (h < 1) continue;
                const int64_t k0 = k - h, t = kld(k) - o;
                if (ifac == 1) {
                    // The top term is divided in the first pass that reaches
                    // the column, before any row below it is reduced.
                    const int32_t first_pass = k0 >= keb(b) ? b : kpb(b);
                    if (c == first_pass) put(l, t, smith_divide(get(l, t), get(d, k0)));
                    if (h >= 2) {
                        const int64_t ilast = std::min<int64_t>(k - 1, keb(c + 1) - 1);
                        for (int64_t i = std::max<int64_t>(keb(c), k0 + 1); i <= ilast; ++i) {
                            const int64_t q = t + (i - k0);
                            const int64_t e = kld(i + 1) - oc, a = kld(i) - oc;
                            const int64_t n = std::min(e - a, i - k0);
                            // (D U)(i, k) = a(i, k) - sum L(i, r) (D U)(r, k);
                            // L(k, i) = (a(k, i) - sum (D U)(r, i) L(k, r)) / D(i).
                            Complex s = 0.0;
                            if (n > 0) {
                                put(u, q, get(u, q) - scaldc(at(l, e - n), at(u, q - n), n));
                                s = scaldc(at(u, e - n), at(l, q - n), n);
                            }
                            put(l, q, smith_divide(get(l, q) - s, get(d, i)));
                        }
                    }
                    if (c == b) {
                        const Complex dk = get(d, k) - scaldc(at(u, t), at(l, t), h);
                        put(d, k, dk);
                        if (vanishes(dk)) zero_pivot(k);
                    }
                }
                if (isol == 1 && c == b) put(f, k, get(f, k) - scaldc(at(l, t), at(f, k0), h));
            }
        }
        if (paged) {
            ecrit(unit_out, upper_record(b, nrec2), vkgs, 2 * lbloc);
            ecrit(unit_out, lower_record(b, nrec2), vkgi, 2 * lbloc);
        }
    }
    if (isol != 1) return;
    int32_t b = nbloc;
    if (paged) read_block(unit_out, b, 1);
    int64_t o = kld(keb(b)) - 1;
    for (int32_t k = neq; k >= 1; --k) {
        if (k == keb(b) - 1) {
            --b;
            if (paged) read_block(unit_out, b, 1);
            o = kld(keb(b)) - 1;
        }
        const Complex x = smith_divide(get(f, k), get(d, k));
        put(f, k, x);
        if (k == 1) break;
        const int64_t h = kld(k + 1) - kld(k), t = kld(k) - o;
        for (int64_t s = 0; s < h; ++s) put(f, k - h + s, get(f, k - h + s) - times(get(u, t + s), x));
    }
}

} // namespace voran
