/*
 * Routes each factorise, solve, refine or release request to one of three solvers, picked by
 * types::isolv: skyline (0), multifrontal or sparse LU (1) and PARDISO (2). Callers come in
 * through resou, which hands the shared arrays of tab_mul to resoud; the solve reads the factors
 * an earlier factorisation left there or in the PARDISO record, and refinement also reads the
 * right-hand side the solve saved. Pivot policy and its outcome travel both ways through
 * types::gerpiv, sizes and residuals through stat_fac. The other services locate, overwrite, save,
 * restore and combine the assembled values, and rely on the same storage layout as the assembly.
 */
#include "solvers/solver_interface.hpp"

#include "fe/crout.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/solvers.hpp"
#include "solvers/generated_elements.hpp"
#include "solvers/lu_factor.hpp"
#include "solvers/lu_solve.hpp"
#include "solvers/multifrontal_factor.hpp"
#include "solvers/multifrontal_solve.hpp"
#include "solvers/pardiso_layer.hpp"
#include "solvers/pattern_graphs.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace voran {

namespace {

// Spacing of doubles just above 1, 2 to the power -52; tolmul.factor scales it into the residual
// bound.
constexpr double eps = 2.220446049250313e-16;

// Every argument but the message level 0 comes from the record, so the caller sets phase, a, x and
// b beforehand. Before the first solve b has no storage and an empty view stands in for it.
void call_pardiso(alter_fac::Str_pardiso &d) {
    pardiso(d.pt.view(), d.maxfct, d.mnum, d.mtype, d.phase, d.n, d.a, d.ia, d.ja, d.perm, d.nrhs, d.iparm.view(), 0,
            d.b.allocated() ? d.b.view() : FView<double>(), d.x, d.error);
}

// A residual that is not a number fails the test as a large one does.
void refinement_stop_test(int32_t limit) {
    // Only a refinement that used up its iterations is judged: one that ended earlier passes
    // whatever its residual. The negated comparison is needed, since scres_f > bound would be
    // false for a NaN.
    if (stat_fac::nbiter == limit && !(stat_fac::scres_f <= tolmul.factor * eps)) {
        stat_fac::aff_iter = 1;
        stat_fac::stop_voran = 1;
    }
}

} // namespace

// Vfg holds the right-hand side on entry to a solve and the solution on return. A combination of
// solver, symmetry and iopt without a branch returns without doing anything, for instance iopt 2
// or -1 on the skyline path.
void resoud(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld,
            int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t iunit, int32_t nbloc, int32_t lbloc,
            int32_t nrec, int32_t iopt, const Asse &asse, FArray<int32_t> &kbicn_space, FArray<double> &vbaval_space,
            FView<int32_t> knb, FView<int64_t> klptn, FView<int64_t> kaptn, FView<int32_t> kna,
            FView<int32_t> kne, FView<int32_t> kp, FView<int32_t> kp1, FView<double> vrhs,
            FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<int32_t> knv,
            FView<int32_t> kaicn, FView<int64_t> kajsup, FView<int64_t> kajinf, FView<double> vaaval,
            FView<int32_t> kluenf, FView<int32_t> kluinf, FView<int32_t> klupar, FView<int64_t> ku0ptn,
            FView<int64_t> kl0ptn, FView<int32_t> kpbloc, int32_t unit) {
    // A negative value is the outcome of an earlier call, such as the -2 set below. It becomes
    // policy 1 at the next call whatever iopt is, so a caller must read it with getpiv before
    // calling again.
    if (types::gerpiv < 0) types::gerpiv = 1;
    const FView<int32_t> kbicn = kbicn_space.view();
    const FView<double> vbaval = vbaval_space.view();
    const int32_t u = unit != 0 ? unit : iunit;
    const int32_t sym = asse.nsym;

    switch (types::isolv) {
    case 0:
        if (sym == 0) {
            if (iopt == 0)
                sol0(vkgs, vkgd, vfg, kld, neq, keb, kpb, u, iunit, nbloc, lbloc, nrec, 0, types::gerpiv);
            else if (iopt == 1)
                resol0(vkgs, vkgd, vfg, kld, neq, keb, iunit, nbloc, lbloc, nrec);
        } else if (sym == 1 && iopt <= 1) {
            // The last two flags select the work: 1, 0 factorises and 0, 1 solves.
            sol1(vkgs, vkgd, vkgi, vfg, kld, neq, keb, kpb, u, iunit, nbloc, lbloc, nrec, iopt == 0 ? 1 : 0,
                 iopt == 1 ? 1 : 0, types::gerpiv);
        }
        return;
    case 1:
        if (sym == 0) {
            if (iopt == 0) {
                // The cursors' advanced values are of no further use.
                int64_t icur = stat_fac::tamponi + 1, rcur = stat_fac::tamponr + 1;
                if (types::iio == 0)
                    fac_multi(neq, kbicn, vbaval, knb, klptn, kaptn, icur, rcur, kna, kne, kp, kp1);
                else
                    fac_multi_io(neq, kbicn, vbaval, knb, klptn, kaptn, icur, rcur, kna, kne, kp, kp1);
            } else if (iopt == 1) {
                // The null pivots set aside get 0: a load on one has no
                // solution.
                std::vector<int32_t> null_pivots;
                // A negative kp(p) marks a null pivot and its magnitude is the equation: kp(p) =
                // -7 sets equation 7 aside.
                for (int32_t p = 1; p <= neq; ++p)
                    if (kp(p) < 0) null_pivots.push_back(-kp(p));
                // Kp follows the elimination order, so the equations are put in ascending order
                // before the check.
                std::sort(null_pivots.begin(), null_pivots.end());
                refuse_loaded_zero_pivots(null_pivots, vfg, types::iio == 0 ? "SOL_MULTI" : "SOL_MULTI_IO");
                // The solve writes its solution over vfg; the copy in vrhs keeps the load for it
                // and for a later refinement, which does not refill vrhs.
                for (int32_t i = 1; i <= neq; ++i) vrhs(i) = vfg(i);
                if (types::iio == 0)
                    sol_multi(kp, kp1, vrhs, vfg, kbicn, vbaval, klptn, kaptn, stat_fac::nphase, neq);
                else
                    sol_multi_io(kp, kp1, vrhs, vfg, kbicn, vbaval, klptn, kaptn, stat_fac::nphase, neq,
                                 stofac::mfaci, stofac::mfacr);
            } else if (iopt == 2) {
                // Cleared first so that the flag read afterwards speaks of this refinement alone.
                stat_fac::stop_voran = 0;
                it_multi(neq, kjcn, kicn, vaval, vfg, vrhs, kp, kp1, kbicn, vbaval, klptn, kaptn, stat_fac::nphase,
                         stat_fac::nbiter, stat_fac::scres_i, stat_fac::scres_f, stat_fac::res_i, stat_fac::res_f,
                         stofac::mfaci, stofac::mfacr, types::iio);
                refinement_stop_test(20);
            }
        } else if (sym == 1) {
            // The integer storage of the factorisation follows the link
            // lists and the fronts' patterns in kbicn.
            const int64_t p1 = kl0ptn(neq + 1);
            // First integer position after the link lists and patterns. With kl0ptn(neq + 1) = 101
            // and extents of 40 for kaptn and 60 for klptn, p2 is 201 and positions 101 to 200
            // hold the patterns.
            const int64_t p2 = kaptn(neq + 1) - kaptn(1) + klptn(neq + 1) - klptn(1) + kl0ptn(neq + 1);
            const FView<int32_t> wi = kbicn.at(p2);
            if (iopt == 0) {
                // The pivots that fronts delay may need more room than the
                // analysis counted: the storage that ran short doubles and
                // the factorisation starts again (same factors, same policy).
                const int32_t policy = types::gerpiv;
                // Each attempt takes its views from the arrays themselves, because a retry may
                // have replaced their storage; kbicn, vbaval and wi above were taken before that
                // and must not be used here.
                for (;;) {
                    try {
                        ns_fac(neq, stat_fac::nnz, knv, kbicn_space.at(p1), klptn, kaptn, stat_fac::nnz_lu,
                               vbaval_space.view(), kbicn_space.at(p2), stat_fac::taille_r, stat_fac::taille_i, kaicn,
                               kajsup, kajinf, vaaval, kluenf, kluinf, klupar, kbicn_space.view(), ku0ptn, kl0ptn);
                        break;
                    } catch (const FactorStorageShort &shortage) {
                        types::gerpiv = policy;
                        if (shortage.reals) {
                            // A length of 0 or 20 becomes 64, and 1000 becomes 2000. The old reals
                            // need no copy since the factorisation starts over.
                            stat_fac::taille_r = std::max<int64_t>(2 * stat_fac::taille_r, 64);
                            stat_fac::totspace_r = std::max(stat_fac::totspace_r, stat_fac::taille_r);
                            if (vbaval_space.size() < stat_fac::taille_r) vbaval_space.allocate(stat_fac::taille_r);
                        } else {
                            // The link lists and the fronts' patterns before p2 stay.
                            stat_fac::taille_i = std::max<int64_t>(2 * stat_fac::taille_i, 64);
                            // With p2 = 201 and taille_i raised to 128, the new array has 328
                            // entries and the first 200 are carried over.
                            FArray<int32_t> larger(p2 - 1 + stat_fac::taille_i);
                            for (int64_t q = 1; q < p2; ++q) larger(q) = kbicn_space(q);
                            kbicn_space = std::move(larger);
                            stat_fac::totspace_i = kbicn_space.size();
                        }
                    }
                }
            } else if (iopt == 1) {
                for (int32_t i = 1; i <= neq; ++i) vrhs(i) = vfg(i);
                nssol(neq, kp, kp1, knv, vrhs, vfg, stat_fac::num_bloc, kpbloc, wi, stat_fac::taille_i, vbaval,
                      stat_fac::taille_r);
            } else if (iopt == 2) {
                stat_fac::stop_voran = 0;
                nsit(neq, stat_fac::nnz, kjcn, kicn, vaval, vrhs, vfg, kp, kp1, knv, stat_fac::num_bloc, kpbloc,
                     stat_fac::nbiter, stat_fac::scres_i, stat_fac::scres_f, stat_fac::res_i, stat_fac::res_f, wi,
                     stat_fac::taille_i, vbaval, stat_fac::taille_r);
                refinement_stop_test(5);
            }
        }
        return;
    case 2: {
        // Refinement has no call of its own here: the solve phase does it, within the limit set in
        // iparm(8).
        if (iopt != 0 && iopt != 1 && iopt != -1) return;
        auto &d = alter_fac::data_pardiso;
        if (iopt == 0) {
            d.a = vaval;
            // Phase 12 runs analysis and numerical factorisation together, 33 solves with
            // refinement and -1 frees the solver's memory.
            d.phase = 12;
            d.iparm(24) = 1;
        } else if (iopt == 1) {
            // The solution goes straight into the caller's vfg, so the load must first be copied
            // to b, which is reallocated only when neq changes.
            d.x = FView<double>(vfg.data(), neq);
            if (!d.b.allocated() || d.b.size() != neq) d.b.allocate(neq);
            for (int32_t i = 1; i <= neq; ++i) d.b(i) = vfg(i);
            d.phase = 33;
            d.iparm(8) = 4;
        } else {
            d.phase = -1;
        }
        // Equations that nothing couples have a unit pivot in the platform's
        // copy: a load on one has no solution, and without load it gets 0.
        if (iopt == 1) refuse_loaded_zero_pivots(pardiso_zero_equations(d.pt.view()), vfg, "PARDISO");
        call_pardiso(d);
        if (iopt == -1) d.b.deallocate();
        // A zero or non-positive pivot of a known equation: message 100.
        // Under policies 2 (message), 3 and kTangentPivots (silently) the
        // factorisation is given up and the caller told (-2), as the other
        // solvers do.
        if (d.error == -4 && d.iparm(30) >= 1 && d.iparm(30) <= neq) {
            if (iopt == 0 && (types::gerpiv == 2 || types::gerpiv == 3 || types::gerpiv == types::kTangentPivots)) {
                if (types::gerpiv == 2) msg100(0.0, d.iparm(30));
                types::gerpiv = -2;
                return;
            }
            msg100(0.0, d.iparm(30));
            gsterr("PARDISO", 100, 1);
        }
        // Also reached by error -4 when iparm(30) names no equation from 1 to neq.
        if (d.error != 0)
            stop_at_once({free_format_line("IOPT=", {iopt}),
                          free_format_line("SOLVEUR PARDISO : ERREUR CODE=", {d.error})});
        return;
    }
    default:
        return;
    }
}

namespace int_sol {

void resou(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld,
           int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t iunit, int32_t nbloc, int32_t lbloc,
           int32_t nrec, int32_t iopt, const Asse &asse, FView<double> vaval, int32_t unit) {
    using namespace tab_mul;
    // Kbicn and vbaval go as arrays, not views, because the sparse LU factorisation may have to
    // enlarge them.
    resoud(vkgs, vkgi, vkgd, vfg, kld, neq, keb, kpb, iunit, nbloc, lbloc, nrec, iopt, asse, kbicn, vbaval,
           knb.view(), klptn.view(), kaptn.view(), kna.view(), kne.view(), kp.view(), kp1.view(),
           vrhs.view(), kjcn.view(), kicn.view(), vaval, knv.view(), kaicn.view(), kajsup.view(), kajinf.view(),
           vaaval.view(), kluenf.view(), kluinf.view(), klupar.view(), ku0ptn.view(), kl0ptn.view(), kpbloc.view(),
           unit);
}

void setpiv(int32_t value) { types::gerpiv = value; }
void getpiv(int32_t &out) { out = types::gerpiv; }

// Scans each column for its own row number and stops at the first match. The positions hold as
// long as the patterns and the storage offsets stay the same.
void camapd(FView<int64_t> kjcn, FView<int32_t> kicn, int32_t neq, const Asse &asse, FArray2<int64_t> &pos) {
    using namespace tab_mul;
    pos.fill(0);
    for (int32_t i = 1; i <= neq; ++i) {
        for (int64_t k = kjcn(i); k <= kjcn(i + 1) - 1; ++k) {
            if (kicn(k) == i) {
                pos(i, 1) = k;
                break;
            }
        }
    }
    if (types::isolv != 1) return;
    for (int32_t j = 1; j <= neq; ++j) {
        if (asse.nsym != 0) {
            // The non-symmetric storage is numbered by elimination order, so the search uses f
            // while the result is filed under the original equation j. The diagonal lies in the
            // part starting at kajinf(f), not in the one from kajsup(f) to kajinf(f) - 1.
            const int32_t f = kp1(j);
            for (int64_t k = kajinf(f); k <= kajsup(f + 1) - 1; ++k) {
                if (kaicn(k) == f) {
                    pos(j, 2) = k;
                    break;
                }
            }
        } else {
            for (int64_t k = kbjcn(j); k <= kbjcn(j) + knb(j) - 1; ++k) {
                if (kbicn(k) == j) {
                    // The original columns start after tamponi in the integers and after tamponr
                    // in the reals. With tamponi = 500 and tamponr = 2000, an index found at 510
                    // has its value at 2010.
                    pos(j, 2) = k + stat_fac::tamponr - stat_fac::tamponi;
                    break;
                }
            }
        }
    }
}

// Replaces the diagonal values, without adding to them. Column 2 of pos must come from camapd on
// the multifrontal path with every diagonal found, as a 0 there is not tested.
void setdmp(int32_t neq, const Asse &asse, FView<double> d, FArray2<int64_t> &pos) {
    for (int32_t i = 1; i <= neq; ++i) {
        if (asse.nsym != 0)
            tab_mul::vaaval(pos(i, 2)) = d(i);
        else
            tab_mul::vbaval(pos(i, 2)) = d(i);
    }
}

void getmpm(int32_t neq, const Asse &asse, FView<double> v) {
    if (asse.nsym == 0) {
        // The symmetric values fill the end of vbaval, diagonal terms counted apart from nnz. For
        // totspace_r = 1000, neq = 10 and nnz = 40, n is 50 and entries 951 to 1000 are read.
        const int64_t n = neq + stat_fac::nnz;
        const int64_t first = stat_fac::totspace_r - n;
        for (int64_t k = 1; k <= n; ++k) v(k) = tab_mul::vbaval(first + k);
    } else {
        for (int64_t k = 1; k <= stat_fac::nnz; ++k) v(k) = tab_mul::vaaval(k);
    }
}

// Inverse of getmpm: v must have been saved with the same neq, nnz, totspace_r and symmetry, or
// the values land on other entries.
void setmpm(int32_t neq, const Asse &asse, FView<double> v) {
    if (asse.nsym == 0) {
        const int64_t n = neq + stat_fac::nnz;
        const int64_t first = stat_fac::totspace_r - n;
        for (int64_t k = 1; k <= n; ++k) tab_mul::vbaval(first + k) = v(k);
    } else {
        for (int64_t k = 1; k <= stat_fac::nnz; ++k) tab_mul::vaaval(k) = v(k);
    }
}

// Adds entry by entry without looking at row numbers, so x and y must share one pattern. The
// symmetry comes from the global asse record, not from an argument, and decides whether neq
// further entries are included.
void somcsc(FView<double> y, FView<double> x, double c, int32_t neq) {
    const int64_t n = asse.nsym == 0 ? neq + stat_fac::nnz : stat_fac::nnz;
    for (int64_t k = 1; k <= n; ++k) y(k) = y(k) + c * x(k);
}

} // namespace int_sol
} // namespace voran
