/*
 * Prepares the storage and symbolic data of the chosen solver for one module. init_solveur first
 * drops the previous set-up, then sizes the shared arrays of tab_mul in stages, since later
 * lengths depend on counts made by earlier steps. confi1 and calmcn give the first sizes,
 * init_multi runs on those arrays, and for the multifrontal solver pre_multi follows before the
 * real work space vbaval is allocated. The order of the numbered steps is therefore part of the
 * method.
 */
#include "solvers/setup.hpp"

#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/solvers.hpp"
#include "solvers/compressed_row.hpp"
#include "solvers/factor_reuse.hpp"
#include "solvers/symbolic_analysis.hpp"

#include <algorithm>

namespace voran {

void calmcn(int32_t nnel, int32_t nnt, FView<int32_t> kpni, int64_t &l) {
    // An upper bound for the length of kcn: every node-element incidence brings in at most nnel
    // nodes, repeats included. With 8 incidences and 4 nodes per element, l = 32. The cast comes
    // first so that the product is formed in 64 bits.
    l = (static_cast<int64_t>(kpni(nnt + 1)) - 1) * nnel;
}

void release_tab_mul() {
    using namespace tab_mul;
    // Every tab_mul array that init_solveur allocates is in one of these three lists, split by
    // element type; a new one must be added here as well, or it would outlive its set-up.
    for (FArray<int32_t> *a : {&kpni, &kni, &kp, &kp1, &knv, &kna, &kne, &knb, &kicn, &kcn, &kpbloc, &kaicn, &kjinb,
                               &kqblo, &kq1blo, &kj2bin, &kbicn, &klupar, &kluenf, &kluinf})
        a->deallocate();
    for (FArray<int64_t> *a : {&kjcn, &kpcn, &ku0ptn, &kl0ptn, &kajsup, &kajinf, &kbjcn, &klptn, &kaptn})
        a->deallocate();
    for (FArray<double> *a : {&vaval, &vaaval, &vrhs, &vbaval}) a->deallocate();
    solver_copy = SolverCopy();
    factor_reuse().forget();
    def_type_symbolique::graphe.deallocate();
    hors_bloc::coefs_hb.deallocate();
    auto &d = alter_fac::data_pardiso;
    d.b.deallocate();
    d.analysis_a.deallocate();
    d.analysis_x.deallocate();
    d.perm = {};
    d.ja = {};
    d.ia = {};
    d.a = {};
    d.x = {};
}

void init_solveur(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FView<int32_t> kdlnc,
                  FView<int32_t> kneq) {
    using namespace tab_mul;
    const int32_t neq = reso.neq;
    const int32_t nnt = codl.nnt;
    const int64_t nelt = elem.nelt;
    const int64_t nnel = elem.nnel;
    const int32_t asse_flag = asse.nsym;
    const bool s = types::isolv >= 1;
    const bool m = types::isolv == 1;
    const bool pardiso = types::isolv == 2;
    const bool sym = asse_flag == 0;
    const bool msym = m && sym;
    const bool mnsym = m && !sym;

    // The arrays of a previous set-up (an earlier module of the same data
    // file) and its generated-element file are released first.
    release_tab_mul();
    if (stofac::megr != 0) ficclo(stofac::megr);
    stofac::megr = 0;

    // An array that the chosen solver does not use still gets one word. With isolv = 1 and a
    // symmetric matrix, kna has neq entries and kaicn one; with isolv = 0 all arrays sized this
    // way have one.
    auto ext = [](bool full, int64_t n) { return full ? n : 1; };
    const int64_t nmax1 = std::max<int64_t>(nnt, neq) + 1;

    // 1.
    kpni.allocate(ext(s, nnt + 2));
    kni.allocate(ext(s, nelt * nnel + 1));
    kp.allocate(ext(s, neq));
    kp1.allocate(ext(s, neq));
    knv.allocate(ext(m, neq));
    kna.allocate(ext(msym, neq));
    kne.allocate(ext(msym, neq));
    knb.allocate(ext(msym || pardiso, neq));

    // 2. Count of the coupled pairs (NZ0).
    int64_t l = 1;
    int64_t nz0 = 0;
    if (s) {
        confi1(knte, kpnte, kni, kpni, kpgre, kdlnc, kneq, stat_fac::nnz);
        stat_fac::nnz *= asse_flag + 1;
        nz0 = stat_fac::nnz;
        // Must follow confi1, because the bound is read from kpni.
        calmcn(static_cast<int32_t>(nnel), nnt, kpni.view(), l);
        types::gerpiv = -1;
    }

    // 3.
    kjcn.allocate(ext(s, neq + 1));
    kicn.allocate(ext(s, std::max<int64_t>(nnt, neq + nz0)));
    vaval.allocate(ext(s, neq + nz0));
    kpcn.allocate(ext(s, nnt + 2));
    kcn.allocate(ext(s, l));
    kpbloc.allocate(ext(mnsym, neq + 1));
    ku0ptn.allocate(ext(mnsym, nmax1));
    kl0ptn.allocate(ext(mnsym, nmax1));
    kajsup.allocate(ext(mnsym, nmax1));
    kajinf.allocate(ext(mnsym, neq + 1));
    kaicn.allocate(ext(mnsym, neq + nz0));
    vaaval.allocate(ext(mnsym, neq + nz0));
    kbjcn.allocate(ext(m, neq + 1));
    kjinb.allocate(ext(mnsym, neq));
    kqblo.allocate(ext(mnsym, neq));
    kq1blo.allocate(ext(mnsym, neq));
    kj2bin.allocate(ext(mnsym, neq));
    kbicn.allocate(ext(m, 3 * nz0));

    // 4.
    stat_fac::nnz = nz0 + static_cast<int64_t>(asse_flag) * neq;

    // 5. Symbolic analysis.
    if (s) {
        stofac::trec = acdir.ndir * acdir.iclb * alloc.per_word / 8;
        init_multi(neq, nnt, kdlnc, kneq, kpnte.view(), knte.view(), asse);
    }

    // 6.
    klptn.allocate(ext(m, sym ? stat_fac::nphase + 1 : neq + 1));
    kaptn.allocate(ext(m, sym ? stat_fac::nphase + 1 : neq + 1));
    vrhs.allocate(ext(s, neq));
    klupar.allocate(ext(mnsym, neq));
    kluenf.allocate(ext(mnsym, neq));
    kluinf.allocate(ext(mnsym, neq + 1));

    // 7.
    const int64_t t = stat_fac::totspace_i;
    if (m) {
        // The first kbicn of 3 * nz0 entries is freed before the new one is requested, so its
        // contents are not carried over and the two never occupy memory together.
        kbicn.deallocate();
        kbicn.allocate(stat_fac::totspace_i);
    }

    // 8. For a non-symmetric matrix kbicn leaves with the new totspace_i
    // entries, its link lists and front lists kept.
    if (m) pre_multi(neq, nnt, kdlnc, kneq, asse);

    // 9. Integer space freed by the second step is offered as reals, two
    // integers a real.
    stat_fac::totspace_r = std::max(stat_fac::totspace_r, (t - stat_fac::totspace_i) / 2);
    stat_fac::taille_r = stat_fac::totspace_r;

    // 10.
    vbaval.allocate(ext(m, stat_fac::totspace_r));

    // 11. Work files.
    if (types::iio == 1) {
        fictrv(3, stofac::mfacr);
        fictrv(3, stofac::mfaci);
    }
    // Opened for every solver, whatever iio is; the next set-up closes it through stofac::megr.
    fictrv(3, stofac::megr);
}

} // namespace voran
