#include "solvers/lu_factor.hpp"

#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"
#include "records/solvers.hpp"
#include "solvers/generated_elements.hpp"
#include "solvers/multifrontal_factor.hpp"
#include "solvers/pattern_graphs.hpp"

#include <algorithm>

namespace voran {

using struct_def::Struct_eg;
using val_fac::Struct_fac;

namespace {

[[noreturn]] void integer_space_stop() { throw FactorStorageShort{false}; }

// A new stamp for the marks of one front; the marks are cleared only when
// the stamp would pass the 32-bit limit.
void next_stamp(int32_t &stamp, FView<int32_t> mark, int32_t n) {
    if (stamp > 2147483645) {
        for (int32_t i = 1; i <= n; ++i) mark(i) = 0;
        stamp = 1;
    } else {
        ++stamp;
    }
}

} // namespace

void ns_fac(int32_t n, int64_t /*nnz*/, FView<int32_t> knv, FView<int32_t> pattern, FView<int64_t> klptn,
            FView<int64_t> kaptn, int64_t /*nnz_lu*/, FView<double> vbaval, FView<int32_t> wi, int64_t taille_r,
            int64_t taille_i, FView<int32_t> kaicn, FView<int64_t> kajsup, FView<int64_t> kajinf,
            FView<double> vaaval, FView<int32_t> kluenf, FView<int32_t> kluinf, FView<int32_t> klupar,
            FView<int32_t> kbicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn) {
    namespace p = param_assymb_lc;
    const int64_t nn = std::max(n, 0);
    FArray<int32_t> colmark(nn), rowmark(nn), colpos(nn), rowpos(nn), ep(nn);
    FArray<Struct_eg> eg(nn);
    int32_t colstamp = 0, rowstamp = 0;
    stofac::nb_rec(1) = 0;
    stofac::nb_rec(2) = 0;
    stofac::nb_rec_eg = 0;
    // A later matrix may have more equations than the first one.
    if (!val_fac::facteurs.allocated() || val_fac::facteurs.size() < n) val_fac::facteurs.allocate(nn);
    for (int32_t h = 1; h <= n; h += knv(h))
        for (int32_t v = h; v < h + knv(h); ++v) ep(v) = klupar(h);

    if (taille_r > 0) (void)vbaval(taille_r);
    if (taille_i > 0) (void)wi(taille_i);
    ContributionStack s(eg.view(), FView<double>(vbaval.data(), taille_r), FView<int32_t>(wi.data(), taille_i),
                        klupar, n);
    int64_t list_cursor = 1, factor_cursor = 1, nnull_total = 0;
    int32_t remaining = n;
    // The large fronts' updates on the team, the BLAS on one thread under
    // it and alone: the same calls whatever the count.
    const int threads = blas_team(solver_threads());
    const OneBlasThread blas;

    for (int32_t h = 1; h <= n; ++h) {
        if (knv(h) <= 0) continue;
        const int32_t last_own = h + knv(h) - 1;
        Struct_fac &fr = val_fac::facteurs(h);
        int32_t keep = 0;
        next_stamp(colstamp, colmark.view(), n);
        next_stamp(rowstamp, rowmark.view(), n);

        // Index lists: the columns, then the rows right after them.  Each
        // side takes its pattern and the link list of the other side.
        p::dlu = kluinf(h);
        p::flu = kluinf(h + 1) - 1;
        p::lupindice = klupar(h);
        auto build_list = [&](int32_t flagcl, FView<int64_t> pattern_ptr, FView<int64_t> link_ptr,
                              FView<int32_t> mark, int32_t stamp) {
            const int64_t start = p::pos + 1;
            p::flagcl = flagcl;
            p::dor = pattern_ptr(h);
            p::for_ = pattern_ptr(h + 1) - 1;
            p::pmod = link_ptr(h);
            p::fmod = link_ptr(h + 1) - 1;
            assymb_lc(h, last_own, mark, stamp, ep.view(), kluenf, pattern, kbicn, eg.view(), s.wi);
            return FView<int32_t>(s.wi.data() + (start - 1), p::clfront);
        };
        p::pos = list_cursor - 1;
        fr.cols = build_list(0, kaptn, kl0ptn, colmark.view(), colstamp);
        fr.ncol = p::clfront;
        fr.ncand = knv(h) + p::clpivaj;
        fr.xcol = p::xcl;
        fr.rows = build_list(1, klptn, ku0ptn, rowmark.view(), rowstamp);
        fr.nrow = p::clfront;
        fr.xrow = p::xcl;
        const int64_t list_end = p::pos;
        if (list_end >= s.top_i) integer_space_stop();

        // The frontal matrix, from the factor cursor.
        const int64_t frontal_end = factor_cursor + static_cast<int64_t>(fr.nrow) * fr.ncol;
        if (s.top_r < frontal_end) {
            s.top_r = gc_eg2(s, frontal_end, h);
            if (s.top_r < frontal_end) throw FactorStorageShort{true};
        }
        s.frontal_end = frontal_end;
        const FView<double> f = s.wr.at(factor_cursor);
        init_f(frontal_end - factor_cursor, f);
        asnum_or(fr, colpos.view(), rowpos.view(), h, last_own, kajsup, kajinf, kaicn, vaaval, f);
        asnum_u(ku0ptn(h), ku0ptn(h + 1) - 1, fr, kbicn, colpos.view(), rowpos.view(), f, colmark.view(),
                rowmark.view(), colstamp, rowstamp, s, keep, h, threads);
        asnum_l(kl0ptn(h), kl0ptn(h + 1) - 1, fr, kbicn, colpos.view(), rowpos.view(), f, colmark.view(),
                rowmark.view(), colstamp, rowstamp, s, keep, h, threads);
        asnum_u(kluinf(h), kluinf(h + 1) - 1, fr, kluenf, colpos.view(), rowpos.view(), f, colmark.view(),
                rowmark.view(), colstamp, rowstamp, s, keep, h, threads);

        int32_t npiv = 0, nnull = 0;
        comp_lu(fr.nrow, fr, f, fr.ncand, npiv, nnull, fr.cols, fr.rows, threads);
        if (types::gerpiv < 0) return;
        if (fr.ncand > nnull) keep = 1;
        const int32_t missing = fr.ncand - npiv - nnull;
        // Null pivots are set aside for good: no later list holds them.
        remaining -= npiv + nnull;
        if (ep(h) == 0 && missing != 0) {
            // A singular tangent: the caller takes another matrix.
            if (types::gerpiv == types::kTangentPivots) {
                types::gerpiv = -2;
                return;
            }
            stop_at_once({free_format_line("IL MANQUE", {missing}) + " PIVOT(S)"});
        }
        fr.npiv = npiv;
        fr.nnull = nnull;
        nnull_total += nnull;

        // Room for the contribution block's index lists, keeping two places
        // for every equation not yet eliminated ahead of the next front's lists.
        const int32_t m = fr.nrow - npiv - nnull, nb = fr.ncol - npiv - nnull;
        const int64_t indices = static_cast<int64_t>(m) + nb;
        s.top_i -= indices;
        if (list_end >= s.top_i - 2 * static_cast<int64_t>(remaining)) {
            s.top_i = gc_eg_i(s) - indices;
            if (list_end >= s.top_i - 2 * static_cast<int64_t>(remaining)) integer_space_stop();
        }
        // Room for its values, keeping the next front's children in memory.
        const int64_t values = static_cast<int64_t>(m) * nb;
        s.top_r -= values;
        if (s.top_r < frontal_end) {
            s.top_r = gc_eg2(s, frontal_end + values, h + knv(h)) - values;
            if (s.top_r < frontal_end) throw FactorStorageShort{true};
        }

        if (ep(h) == 0) keep = 0;
        sto_fac_eg(s, h, factor_cursor, std::min(taille_i, s.top_i), std::min(taille_r, s.top_r), missing, keep,
                   ep.view());
        list_cursor = list_end + 1;
        if (types::iio == 0) factor_cursor += static_cast<int64_t>(npiv) * (fr.nrow + fr.ncol - npiv - nnull);
    }
    report_null_pivots(nnull_total);
}

} // namespace voran
