// The steps of an increment of module PROB: banner, load of the increment,
// convergence test, interface state bookkeeping, free solid elements and
// the increment's listing and screen lines.
#include "modules/concrete/probabilistic/prob_increment.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/cond.hpp"
#include "modules/concrete/probabilistic/prob.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

void prob_banner(int32_t incr) {
    const int lu = esexe.listing_unit;
    // The leading '1' is the Fortran carriage-control character for a new page.
    fwrite(lu, "('1',/,/,1X,110('-'),/,/,30X,'I N C R E M E N T   D E   C H A R G E   NO  : ',I3,/,/,1X,110('-'),"
               "/,/,/,/,/)",
           incr);
}

double prob_case_factor(FView<double> vft, int32_t ich, int32_t incr, int32_t nincr) {
    // The factors of a case are stored together, nincr values per case. With nincr = 3, case 2
    // starts after base = 3, so increment 3 yields vft(6) - vft(5). Widening before the product
    // keeps it out of 32-bit arithmetic.
    const int64_t base = int64_t{ich - 1} * nincr;
    // The first increment has no predecessor: vft(base) would be the last factor of the previous
    // case, or index 0 for case 1.
    if (incr == 1) return vft(base + 1);
    return vft(base + incr) - vft(base + incr - 1);
}

void prob_case_loads(FView<double> vft, FView<double> vch, FView<double> vpj, int32_t neq, int32_t nchar,
                     int32_t incr, int32_t nincr) {
    for (int32_t ich = 1; ich <= nchar; ++ich) {
        const double f = prob_case_factor(vft, ich, incr, nincr);
        const int64_t column = int64_t{ich - 1} * neq;
        // The loads are added to what vpj already holds; nothing here clears it, so the caller
        // decides the starting value.
        for (int32_t i = 1; i <= neq; ++i) vpj(i) += f * vch(column + i);
        fwrite(esexe.listing_unit, "(10X,'Coefficient (VFT).........:',E12.5)",
               vft(int64_t{ich - 1} * nincr + incr));
    }
}

// Two numberings meet here: kcl2 holds degrees of freedom, while kcl1 is indexed by the prescribed
// value number -kneq(d). With kneq = (5, -2, -1), kcl2 becomes (2, 3), and a set listing degree of
// freedom 3 is recorded in kcl1(1).
void prob_condition_sets(FView<int32_t> kneq, FView<int32_t> kcl2, FView<int32_t> kcl1) {
    const int32_t nclt = cond.nclt, ndlt = codl.ndlt;
    // The prescribed degrees of freedom in ascending order.
    int32_t n = 0;
    for (int32_t d = 1; d <= ndlt && n < nclt; ++d)
        if (kneq(d) < 0) kcl2(++n) = d;
    for (int32_t k = 1; k <= nclt; ++k) kcl1(k) = 0;
    if (condt.nset < 1) return;
    // The search range stops at the n entries just written, so leftover values of kcl2 are not
    // searched.
    const int32_t *first = &kcl2(1), *last = first + n;
    // Sets are read in sequence, so s matches the position in the file only when reading starts at
    // its beginning.
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t s = 1; s <= condt.nset; ++s) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        // The values of a set with local frames are not those of the
        // global axes that the increments apply.
        if (set.nrep > 0) ervali("EXPROB", "PROB LIM \"REPERE LOCAL\" JEU / SET", s);
        for (int32_t i = 0; i < set.nclt; ++i) {
            const int32_t d = set.dofs[static_cast<std::size_t>(i)];
            const int32_t *at = std::lower_bound(first, last, d);
            if (at == last || *at != d) continue;
            const int32_t p = -kneq(d);
            // p indexes kcl1, so a number outside 1..nclt is refused before the write.
            if (p < 1 || p > nclt) conditions_file_unreadable();
            if (kcl1(p) == 0) kcl1(p) = s;
        }
    }
}

// vdim2 carries the total applied so far from one increment to the next, so this runs once per
// increment, in order. With vdimp = 5, vdim2 = 0 at the start and factors 0.4 then 1.0, vdim1 is
// 2, then 3. A second call for the same increment would give vdim1 = 0.
void prob_prescribed_increment(FView<int32_t> kcl1, FView<double> vct, FView<double> vdimp, FView<double> vdim1,
                               FView<double> vdim2, int32_t incr, int32_t nincr) {
    for (int32_t k = 1; k <= cond.nclt; ++k) {
        const int32_t s = kcl1(k);
        if (s < 1) continue;
        const double g = vct(int64_t{s - 1} * nincr + incr);
        vdim1(k) = g * vdimp(k) - vdim2(k);
        vdim2(k) = g * vdimp(k);
    }
}

namespace {

void propagation_continues() {
    fwrite(esexe.listing_unit, "(/,/,'*** PROPAGATION CONTINUE : CHANGEZ LE PAS D INCREMENT !',/,/)");
}

} // namespace

ProbIteration prob_convergence_test(FView<double> vui, FView<double> vut, FView<double> vres, FView<double> vpj,
                                    double refnorm, int32_t iter, int32_t niter, double tol, double &res,
                                    double ener, double disp, bool cracked, int32_t mexe, int32_t iauto,
                                    int32_t nfact, int32_t nsubs) {
    int32_t iconv = 0;
    fconvt(vui, vut, vres, vpj, refnorm, iter, niter, iconv, tol, res, ener, disp, 2);
    // Done after fconvt, which sets the flag, and before fimcnv, so that the report receives the
    // cleared value.
    if (cracked) iconv = 0;
    if (mexe > 1) fimcnv(iauto, nfact, nsubs, disp, res, ener, iter, iconv);
    // Tested before the flag, so a residual this large aborts even if fconvt reported convergence.
    if ((cracked && iter == niter) || res >= 1e8) {
        propagation_continues();
        return ProbIteration::aborted;
    }
    // Without a crack, an unconverged last iteration also returns next; stopping at niter is left
    // to the caller.
    return iconv == 1 ? ProbIteration::converged : ProbIteration::next;
}

int32_t prob_held_state(int32_t s, int32_t ndim) {
    // The sign is dropped first, so -4 gives 3 in 2D and 1 in 3D, while 5 and 6 give 1.
    const int32_t a = s < 0 ? -s : s;
    if (a == 0) return 0;
    return a == 3 || (ndim == 2 && a == 4) ? 3 : 1;
}

void prob_state_words(FView<std::string> ktype, FView<int32_t> ktac, FView<double> vnlg) {
    // The walk below visits interface elements only, so the zeros of the others must be written
    // here.
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) vnlg(ie) = 0.0;
    const int32_t npc = tact2.word(1);
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &o) {
        double word = 0.0;
        // Builds the decimal word digit by digit: states 1, 0, 3 give 1, 10, then 103. Each state
        // must be a single digit from 0 to 9, or neighbouring pairs would mix.
        for (int32_t k = 1; k <= npc; ++k) word = 10.0 * word + ktac(o.point + k);
        vnlg(ie) = word;
    });
}

void prob_slides_to_contact(FView<int32_t> ktac, int64_t npair) {
    for (int64_t k = 1; k <= 2 * npair; ++k)
        if (ktac(k) == 2) ktac(k) = 1;
}

void prob_settle_states(FView<int32_t> ktac, int64_t npair) {
    for (int64_t k = 1; k <= npair; ++k) ktac(npair + k) = ktac(k);
}

void prob_largest_openings(FView<double> vdvn, int64_t npair) {
    // A running maximum that never decreases, so the second half needs a meaningful starting value
    // before the first call.
    for (int64_t k = 1; k <= npair; ++k) vdvn(npair + k) = std::max(vdvn(npair + k), vdvn(k));
}

void prob_fibres_given_back(FView<std::string> ktype, FView<int32_t> ktac, FView<int32_t> kmail,
                            FView<int32_t> kvois) {
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &o) {
        // Reading the second pair presumes at least two pairs per interface element.
        if (ktac(o.point + 2) != 2) return;
        // The neighbours of element ie sit at 2 ie - 1 and 2 ie, for example 7 and 8 for element
        // 4.
        for (int64_t side = 2 * int64_t{ie} - 1; side <= 2 * int64_t{ie}; ++side)
            if (kmail(side) > 0) ++kvois(kmail(side));
    });
}

bool prob_free_elements(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpnig,
                        FView<int32_t> knig, FView<int32_t> ktac) {
    const int32_t nelt = elem.nelt, npc = tact2.word(1);
    // The first pair of every interface element in the per-pair arrays.
    std::vector<int64_t> first_pair(static_cast<std::size_t>(nelt) + 1, -1);
    prob_walk::for_each_interface(
        ktype, [&](int32_t ie, const prob_walk::Offsets &o) { first_pair[static_cast<std::size_t>(ie)] = o.point; });
    // Reads the live states, so an interface element put in state 2 for one freed solid no longer
    // counts as open for the solids examined after it.
    auto all_open = [&](int32_t je) {
        const int64_t p0 = first_pair[static_cast<std::size_t>(je)];
        for (int32_t k = 1; k <= npc; ++k)
            if (ktac(p0 + k) != 0) return false;
        return true;
    };
    bool freed = false;
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        if (!prob_walk::solid_type(ktype(ie))) continue;
        const int32_t a = kpnte(ie), nn = kpnte(ie + 1) - a;
        int32_t matches = 0, last = 0;
        bool open = true;
        // With 6 nodes, j runs over 3, 4 and 5, the offsets of the last three nodes.
        for (int32_t j = nn / 2; j < nn; ++j) {
            const int32_t node = knte(a + j);
            // The elements around a node occupy knig from kpnig(node) up to, but not including,
            // kpnig(node + 1).
            for (int32_t m = kpnig(node); m < kpnig(node + 1); ++m) {
                const int32_t je = knig(m);
                if (!prob_walk::interface_type(ktype(je))) continue;
                const int32_t b = kpnte(je), nb = kpnte(je + 1) - b;
                if (nb < 2 || (knte(b + nb - 2) != node && knte(b + nb - 1) != node)) continue;
                // Matches are counted per node, so one interface element reached through two of
                // these nodes counts twice.
                ++matches;
                last = je;
                if (!all_open(je)) open = false;
            }
        }
        if (matches <= 1 || !open) continue;
        lwrite(esexe.listing_unit, "IE EST LIBRE !", ie);
        const int64_t p0 = first_pair[static_cast<std::size_t>(last)];
        // With three pairs this sets pairs 2 and 3; the lower bound of 1 keeps a single-pair
        // element from touching the entry before its own.
        for (int32_t k = std::max(1, npc - 1); k <= npc; ++k) ktac(p0 + k) = 2;
        freed = true;
    }
    return freed;
}

void prob_crack_counts(int32_t nopen, int32_t nslide) {
    const int lu = esexe.listing_unit;
    lwrite(lu, "    ", nopen, " NOUVELLES FISSURES DECOLLEES");
    lwrite(lu, "    ", nslide, " NOUVELLES FISSURES DE GLISSEMENT");
}

void prob_increment_time(int32_t incr, int32_t iter, float seconds) {
    fwrite(eclav.screen, "(7X,'Temps CPU pour l''increment ',I3,'   ( ',I4,' iter.)  : ',F8.1,' secondes')", incr,
           iter, double(seconds));
}

void prob_phase_time(const std::string &label, float seconds) {
    std::string l = label;
    // Pads short labels and cuts long ones to 30 characters, which keeps the times aligned.
    l.resize(30, ' ');
    fwrite(eclav.screen, "(7X,A,18X,': ',F8.1,' secondes',/,/)", l, double(seconds));
}

} // namespace voran
