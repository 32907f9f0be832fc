#include "solvers/space_estimate.hpp"

#include "records/solvers.hpp"

#include <algorithm>

namespace voran {

// Per front k with npiv pivots, order j and ncb = j - npiv:
//   factor record      FR = ncb npiv + npiv(npiv + 1)/2 reals, FI = j + 2 integers
//   contribution block CBR = ncb(ncb + 1)/2 reals,        CBI = ncb + 1 integers
// Sizes are 8-byte: a front of order above 46340 has j x j beyond 2^31.
void get_reqsp(FView<int32_t> kna, FView<int32_t> kne, FView<int32_t> knv, FView<int32_t> kp, int64_t &tamponi,
               int64_t &tamponr, FView<int32_t> knb, int32_t n) {
    tamponi = 0;
    tamponr = 0;
    const int32_t nphase = stat_fac::nphase;
    const int64_t cmp = stat_fac::cmp_data;
    int64_t orig = 0;
    for (int32_t e = 1; e <= n; ++e) orig += knb(e);

    FArray<int64_t> stack_r(nphase > 0 ? nphase : 0), stack_i(nphase > 0 ? nphase : 0);
    int32_t top = 0;
    int64_t sr = 0, si = 0, cons = 0, fr = 0, fi = 0;
    int32_t pos = 0;
    for (int32_t k = 1; k <= nphase; ++k) {
        const int64_t npiv = kne(k);
        int64_t ok = 0;
        int32_t last = 0;
        for (int64_t t = 1; t <= npiv; ++t) {
            last = kp(++pos);
            ok += knb(last);
        }
        const int64_t j = knv(last);
        const int64_t ncb = j - npiv;

        int64_t pr = 0, pi = 0;
        for (int32_t c = 1; c <= kna(k); ++c) {
            pr += stack_r(top);
            pi += stack_i(top);
            --top;
        }
        const int64_t frk = ncb * npiv + npiv * (npiv + 1) / 2;
        const int64_t fik = j + 2;
        const int64_t cbrk = ncb * (ncb + 1) / 2;
        const int64_t cbik = ncb + 1;

        int64_t before = orig + sr - cons;
        sr = sr - pr + cbrk;
        fr += frk;
        int64_t after = orig + sr - cons - ok;
        tamponr = std::max(tamponr, std::max(before, after) + j * j + fr);

        before = orig + si - cmp * cons;
        si = si - pi + cbik;
        cons += ok;
        fi += fik;
        after = orig + si - cmp * cons;
        tamponi = std::max(tamponi, std::max(before, after) + fi);

        ++top;
        stack_r(top) = cbrk;
        stack_i(top) = cbik;
    }
}

} // namespace voran
