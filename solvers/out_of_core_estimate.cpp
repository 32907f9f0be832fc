#include "solvers/out_of_core_estimate.hpp"

#include "records/solvers.hpp"
#include "solvers/factor_files.hpp"

#include <algorithm>
#include <limits>

namespace voran {

namespace {
int32_t narrow(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max())); }
int64_t records(int64_t x, int64_t trec) { return (x + trec - 1) / trec; }
} // namespace

// Per front k with npiv pivots, order j and ncb = j - npiv:
//   factor record      FR = ncb npiv + npiv(npiv + 1)/2 reals, FI = j + 2 integers
//   contribution block CBR = ncb(ncb + 1)/2 reals,        CBI = ncb + 1 integers
// A block grows by whole fronts while its reals stay at or below MAXFR, the
// largest FR; the front that would pass it begins the next block.  Sizes are
// 8-byte (the record fields they end in are checked when narrowed).
void get_reqsp_io(FView<int32_t> kna, FView<int32_t> kne, FView<int32_t> knv, FView<int32_t> kp, int64_t &tamponi,
                  int64_t &tamponr, int32_t &ispace, int32_t &ispacei, FView<int32_t> knb, int32_t n) {
    const int32_t nphase = stat_fac::nphase;
    const int64_t cmp = stat_fac::cmp_data;
    const int64_t trec = stofac::trec > 0 ? stofac::trec : 1;
    tamponi = 0;
    tamponr = 0;
    int64_t ispacei_l = 0;
    int64_t orig = 0;
    for (int32_t e = 1; e <= n; ++e) orig += knb(e);

    // Front sizes, computed once for both passes.
    FArray<int64_t> order(nphase > 0 ? nphase : 0), okons(nphase > 0 ? nphase : 0);
    int32_t pos = 0;
    int64_t maxfr = 0;
    for (int32_t k = 1; k <= nphase; ++k) {
        const int64_t npiv = kne(k);
        int32_t last = 0;
        int64_t ok = 0;
        for (int64_t t = 1; t <= npiv; ++t) {
            last = kp(++pos);
            ok += knb(last);
        }
        order(k) = last > 0 ? knv(last) : 0;
        okons(k) = ok;
        const int64_t ncb = order(k) - npiv;
        maxfr = std::max(maxfr, ncb * npiv + npiv * (npiv + 1) / 2);
    }
    ispace = narrow(maxfr);

    FArray<int64_t> stack_r(nphase > 0 ? nphase : 0), stack_i(nphase > 0 ? nphase : 0);
    int32_t top = 0;
    int64_t sr = 0, si = 0, cons = 0, fr = 0, fi = 0, nrr = 0, nri = 0;
    int32_t closed = 0;
    for (int32_t k = 1; k <= nphase; ++k) {
        const int64_t npiv = kne(k);
        const int64_t j = order(k);
        const int64_t ncb = j - npiv;
        const int64_t frk = ncb * npiv + npiv * (npiv + 1) / 2;
        const int64_t fik = j + 2;
        const int64_t cbrk = ncb * (ncb + 1) / 2;
        const int64_t cbik = ncb + 1;
        const int64_t ok = okons(k);

        int64_t pr = 0, pi = 0;
        for (int32_t c = 1; c <= kna(k); ++c) {
            pr += stack_r(top);
            pi += stack_i(top);
            --top;
        }
        int64_t before = orig + sr - cons;
        sr = sr - pr + cbrk;
        int64_t after = orig + sr - cons - ok;
        tamponr = std::max(tamponr, std::max(before, after) + j * j + fr + frk);

        before = orig + si - cmp * cons;
        si = si - pi + cbik;
        cons += ok;
        after = orig + si - cmp * cons;
        tamponi = std::max(tamponi, std::max(before, after) + fi + fik);

        if (fr <= maxfr && maxfr < fr + frk) {
            ispacei_l = std::max(ispacei_l, fi);
            nrr += records(fr, trec);
            nri += records(fi, trec);
            ++closed;
            kne(k) = static_cast<int32_t>(-npiv);
            fr = frk;
            fi = fik;
        } else {
            fr += frk;
            fi += fik;
        }
        ++top;
        stack_r(top) = cbrk;
        stack_i(top) = cbik;
    }
    int64_t nrec_r = 0, nrec_i = 0, tbloc = 0;
    if (closed > 0) {
        nrec_r = nrr;
        nrec_i = nri;
        tbloc = closed;
    }
    ispacei_l = std::max(ispacei_l, fi);
    nrec_r += records(fr, trec);
    nrec_i += records(fi, trec);
    tbloc += 1;
    ispacei = narrow(ispacei_l);
    create_rec_param(narrow(nrec_r), narrow(nrec_i), narrow(tbloc));
}

} // namespace voran
