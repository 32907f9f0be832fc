#include "solvers/symbolic_analysis.hpp"

#include "kernel/thread_counts.hpp"
#include "records/solvers.hpp"
#include "solvers/amd_ordering.hpp"
#include "solvers/block_triangular.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/elimination_tree.hpp"
#include "solvers/heap_sort.hpp"
#include "solvers/metis_adapter.hpp"
#include "solvers/out_of_core_estimate.hpp"
#include "solvers/pardiso_layer.hpp"
#include "solvers/pattern_graphs.hpp"
#include "solvers/space_estimate.hpp"

namespace voran {

void prepare_pardiso_record(int32_t neq, int32_t mtype, FView<int32_t> kp, FView<int64_t> kjcn,
                            FView<int32_t> kicn) {
    sort_columns(neq, kjcn, kicn);
    auto &d = alter_fac::data_pardiso;
    // A set-up after one that was not released frees what the handle still
    // holds (the factors of the previous matrix) before forgetting it.
    if (d.pt(1) != 0) {
        int32_t error = 0;
        pardiso(d.pt.view(), d.maxfct, d.mnum, d.mtype, -1, d.n, FView<double>(), FView<int64_t>(),
                FView<int32_t>(), FView<int32_t>(), d.nrhs, d.iparm.view(), 0, FView<double>(), FView<double>(),
                error);
    }
    d.ia = FView<int64_t>(kjcn.data(), neq + 1);
    d.ja = FView<int32_t>(kicn.data(), kjcn(neq + 1) - 1);
    d.perm = FView<int32_t>(kp.data(), neq);
    for (int32_t i = 1; i <= neq; ++i) d.perm(i) = 0;
    d.n = neq;
    d.pt.fill(0);
    d.maxfct = 1;
    d.mnum = 1;
    d.mtype = mtype;
    d.nrhs = 1;
    // Rebuilt, also when a set-up before this one left it allocated.
    d.b.allocate(neq);
}

void init_multi_sym(int32_t neq, int32_t nnt, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
                    FView<int32_t> kneq, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpni,
                    FView<int32_t> kni, FView<int32_t> kp, FView<int32_t> kp1, FView<int64_t> kjcn,
                    FView<int32_t> kicn, FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int32_t> knb,
                    FView<int32_t> kna, FView<int32_t> kne, FView<int32_t> knv, int32_t &ispace,
                    int32_t &ispacei, int32_t iio, int32_t ignd, const Asse &asse, int32_t isolv) {
    const int64_t nnz = stat_fac::nnz;

    if (isolv == 2) {
        assicn(neq, nnt, kpni, kni, kbjcn, kbicn, kpcn, kcn, kpnte, knte, kdlnc, kneq, asse);
        for (int32_t i = 1; i <= neq; ++i) {
            kp(i) = i;
            kp1(i) = i;
        }
        // Lower triangle by columns = upper triangle by rows, as PARDISO reads
        // a symmetric matrix; rows ascending in each column.
        aspicn(neq, nnt, kpcn, kcn, kdlnc, kneq, kp, kp1, kjcn, kicn, knb, 1, 1, 1);
        prepare_pardiso_record(neq, 2, kp, kjcn, kicn);
        auto &d = alter_fac::data_pardiso;
        d.iparm(1) = 0;
        d.phase = 11;
        d.analysis_a.allocate(nnz);
        d.analysis_x.allocate(neq);
        d.a = d.analysis_a.view();
        d.x = d.analysis_x.view();
        // The error word stays in the record: the factorisation call reports it.
        pardiso(d.pt.view(), d.maxfct, d.mnum, d.mtype, d.phase, d.n, d.a, d.ia, d.ja, d.perm, d.nrhs, d.iparm.view(),
                0, d.b.view(), d.x, d.error);
        return;
    }

    // 1. Graph for the ordering.
    int32_t nna = 0;
    FArray<int32_t> w, list, inv;
    if (ignd == 1) {
        w.allocate(nnt);
        list.allocate(nnt);
        inv.allocate(nnt);
        calc_weight(nnt, nna, kdlnc, kneq, w.view(), list.view(), inv.view());
        assicn_w(neq, nnt, nna, kpni, kni, kbjcn, kbicn, kpcn, kcn, kpnte, knte, kdlnc, kneq, w.view(), list.view(),
                 inv.view());
    } else {
        assicn(neq, nnt, kpni, kni, kbjcn, kbicn, kpcn, kcn, kpnte, knte, kdlnc, kneq, asse);
    }

    // 2. Elimination order; the tree in kbjcn (parents) and knv.
    if (ignd == 1 || ignd == 2) {
        if (ignd == 1) {
            METIS_NodeWND(nna, kbjcn, kbicn, w.view(), 1, options_nodewnd, kp, kp1);
            ucp_perm(neq, nna, kp, kp1, kdlnc, kneq, list.view());
        } else {
            METIS_NodeND(neq, kbjcn, kbicn, 1, options_nodend, kp, kp1);
        }
        // On the supervariables of the node graph: the equation pattern is
        // not formed, nor the factor's.
        node_etree(neq, nnt, kpcn, kcn, kdlnc, kneq, kp, kbjcn, knv);
    } else {
        int64_t fpos = 2 * nnz + 1;
        amd_perm(kbjcn, kbicn, neq, knv, 3 * nnz, fpos);
    }

    // 3. Amalgamation and post-order: the final elimination order.
    dfs_etree(neq, kp, kp1, kbjcn, knv, stat_fac::nphase, kna, kne);

    // 4. Column lengths in the final order, diagonal included (pre_multi
    // writes the pattern).
    column_lengths(neq, nnt, kpcn, kcn, kdlnc, kneq, kp1, knb);

    // 5. Space estimate.
    if (iio == 0)
        get_reqsp(kna, kne, knv, kp, stat_fac::tamponi, stat_fac::tamponr, knb, neq);
    else
        get_reqsp_io(kna, kne, knv, kp, stat_fac::tamponi, stat_fac::tamponr, ispace, ispacei, knb, neq);
}

void pre_multi_sym(int32_t neq, int32_t nnt, int64_t tamponi, FView<int64_t> kpcn, FView<int32_t> kcn,
                   FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> kp, FView<int32_t> kp1,
                   FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int64_t> kjcn, FView<int32_t> kicn,
                   FView<int32_t> knb) {
    FArray<int32_t> order(neq > 0 ? neq : 0), counts(neq > 0 ? neq : 0);
    for (int32_t i = 1; i <= neq; ++i) order(i) = i;
    // The two patterns read the same node adjacency and write arrays of
    // their own: two threads write them at once.
#pragma omp parallel sections num_threads(2) if (solver_threads() > 1)
    {
#pragma omp section
        aspicn(neq, nnt, kpcn, kcn, kdlnc, kneq, kp, kp1, kbjcn, kbicn, knb, 1, 0, tamponi + 1);
#pragma omp section
        aspicn(neq, nnt, kpcn, kcn, kdlnc, kneq, order.view(), order.view(), kjcn, kicn, counts.view(), 1, 1, 1);
    }
}

void init_multi(int32_t neq, int32_t nnt, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> kpnte,
                FView<int32_t> knte, const Asse &asse) {
    using namespace tab_mul;
    if (asse.nsym == 0) {
        init_multi_sym(neq, nnt, kpcn.view(), kcn.view(), kdlnc, kneq, kpnte, knte, kpni.view(), kni.view(),
                       kp.view(), kp1.view(), kjcn.view(), kicn.view(), kbjcn.view(), kbicn.view(), knb.view(),
                       kna.view(), kne.view(), knv.view(), types::ispace, types::ispacei, types::iio, types::ignd,
                       asse, types::isolv);
        stat_fac::totspace_i = stat_fac::tamponi;
    } else {
        init_multi_ns(neq, nnt, kpbloc.view(), kqblo.view(), kq1blo.view(), kjinb.view(), kj2bin.view(), kp.view(),
                      kp1.view(), kjcn.view(), kicn.view(), vaval.view(), kajsup.view(), kajinf.view(), kaicn.view(),
                      vaaval.view(), kbjcn.view(), kbicn.view(), ku0ptn.view(), kl0ptn.view(), kpcn.view(),
                      kcn.view(), kdlnc, kneq, kpnte, knte, kpni.view(), kni.view(), asse);
        stat_fac::totspace_i = stat_fac::nnz_lu;
    }
    stat_fac::totspace_r = stat_fac::tamponr;
    // The last nnz + NEQ places of both work spaces hold the matrix itself.
    stat_fac::tamponi -= stat_fac::nnz + neq;
    stat_fac::tamponr -= stat_fac::nnz + neq;
}

void pre_multi(int32_t neq, int32_t nnt, FView<int32_t> kdlnc, FView<int32_t> kneq, const Asse &asse) {
    using namespace tab_mul;
    if (asse.nsym == 0) {
        pre_multi_sym(neq, nnt, stat_fac::tamponi, kpcn.view(), kcn.view(), kdlnc, kneq, kp.view(), kp1.view(),
                      kbjcn.view(), kbicn.view(), kjcn.view(), kicn.view(), knb.view());
    } else {
        // kjinb gives the block of each equation; the symbolic factorisation
        // compares the blocks of pivots.
        FArray<int32_t> pivot_block(neq > 0 ? neq : 0);
        for (int32_t k = 1; k <= neq; ++k) pivot_block(k) = kjinb(kp(k));
        pre_multi_ns(neq, kajsup.view(), kajinf.view(), kaicn.view(), kaptn.view(), klptn.view(), kbicn, ku0ptn.view(),
                     kl0ptn.view(), knv.view(), klupar.view(), kluenf.view(), kluinf.view(), pivot_block.view());
    }
}

} // namespace voran
