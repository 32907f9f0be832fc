// Sparse direct solvers on a non-symmetric 3D convection-diffusion matrix.
//
//   lu_bench N [mul|mulio|par|analysis]
//
// Seven-point central differences of -div grad u + c . grad u on an
// N x N x N grid of interior points (N^3 equations: N = 46 gives about 10^5,
// N = 80 about 5.1 10^5), cell Peclet numbers 1, 0.5 and 0.25 along x, y and
// z.  The analysis (block-triangular order, METIS, arrow storage, symbolic
// LU) is run on the pattern as the multifrontal set-up runs it, then the
// factorisation, one solve and the refinement go through the solver
// dispatch: MUL in memory (mul), MUL with the factors on work files (mulio)
// or PARDISO (par, over UMFPACK); `analysis` stops after the multifrontal
// analysis.  Prints the times (the analysis split into the block order with
// the arrow storage and the symbolic LU, with its CPU time and a checksum of
// what it leaves), the delayed pivots, the backward error and the peak
// memory of the process (VmHWM).
//
// On one thread: OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1.
#include "bench/measure.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/solvers.hpp"
#include "solvers/arrow_storage.hpp"
#include "solvers/block_triangular.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace voran;
using bench::peak_memory;
using bench::seconds_since;

namespace {

// The matrix by columns (column c holds its rows in increasing order).
struct Matrix {
    int32_t n = 0;
    FArray<int64_t> colptr;
    FArray<int32_t> rowind;
    FArray<double> vals;
};

// a(row, col) for grid points row and col (col a neighbour of row or row).
double coefficient(int32_t g, int32_t row, int32_t col) {
    const double pe[3] = {1.0, 0.5, 0.25};
    if (row == col) return 6.0;
    const int32_t d = col - row, stride[3] = {1, g, g * g};
    for (int32_t k = 0; k < 3; ++k) {
        if (d == stride[k]) return -1.0 + pe[k] / 2.0;
        if (d == -stride[k]) return -1.0 - pe[k] / 2.0;
    }
    return 0.0;
}

Matrix seven_point(int32_t g) {
    Matrix m;
    m.n = g * g * g;
    m.colptr.allocate(m.n + 1);
    m.rowind.allocate(7 * static_cast<int64_t>(m.n));
    int64_t q = 1;
    for (int32_t k = 0; k < g; ++k)
        for (int32_t j = 0; j < g; ++j)
            for (int32_t i = 0; i < g; ++i) {
                const int32_t c = 1 + i + g * (j + g * k);
                m.colptr(c) = q;
                if (k > 0) m.rowind(q++) = c - g * g;
                if (j > 0) m.rowind(q++) = c - g;
                if (i > 0) m.rowind(q++) = c - 1;
                m.rowind(q++) = c;
                if (i < g - 1) m.rowind(q++) = c + 1;
                if (j < g - 1) m.rowind(q++) = c + g;
                if (k < g - 1) m.rowind(q++) = c + g * g;
            }
    m.colptr(m.n + 1) = q;
    m.vals.allocate(q - 1);
    return m;
}

// By columns, or by rows (as the PARDISO path keeps the module matrix).
void fill_values(Matrix &m, int32_t g, bool by_rows) {
    for (int32_t c = 1; c <= m.n; ++c)
        for (int64_t q = m.colptr(c); q < m.colptr(c + 1); ++q)
            m.vals(q) = by_rows ? coefficient(g, c, m.rowind(q)) : coefficient(g, m.rowind(q), c);
}

// FNV-1a over the words of integer arrays: one figure to compare the
// symbolic analysis of two builds.
template <class T> void hash_words(uint64_t &h, FView<T> a) {
    for (int64_t i = 1; i <= a.size(); ++i) {
        h ^= static_cast<uint64_t>(a(i));
        h *= 1099511628211ull;
    }
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lu_bench N [mul|mulio|par|analysis]\n");
        return 2;
    }
    const int32_t g = std::atoi(argv[1]);
    const std::string mode = argc > 2 ? argv[2] : "mul";
    try {
        using namespace tab_mul;
        Matrix m = seven_point(g);
        const int32_t n = m.n;
        const int64_t nnz = m.colptr(n + 1) - 1;
        types::isolv = mode == "par" ? 2 : 1;
        types::iio = mode == "mulio" ? 1 : 0;
        types::gerpiv = -1;
        asse.nsym = 1;
        tolmul.factor = 20.0;
        stat_fac::nnz = nnz;
        kp.allocate(n);
        kp1.allocate(n);
        vrhs.allocate(n);

        auto t0 = std::chrono::steady_clock::now();
        double t_order = 0.0, t_symbolic = 0.0, cpu_symbolic = 0.0;
        if (types::isolv == 2) {
            prepare_pardiso(n, kp.view(), m.colptr.view(), m.rowind.view());
        } else {
            // The arrays of the multifrontal set-up, with its extents.
            for (FArray<int64_t> *a : {&kajsup, &kajinf, &kbjcn, &ku0ptn, &kl0ptn, &kaptn, &klptn}) a->allocate(n + 1);
            for (FArray<int32_t> *a : {&kqblo, &kq1blo, &kjinb, &kj2bin, &knv, &klupar, &kluenf}) a->allocate(n);
            kpbloc.allocate(n + 1);
            kluinf.allocate(n + 1);
            kaicn.allocate(nnz);
            vaaval.allocate(nnz);
            kbicn.allocate(3 * (nnz - n));
            hors_bloc::coefs_hb.allocate(n);
            fill_values(m, g, false);
            block_triangular_order(n, nnz, m.colptr.view(), m.rowind.view(), m.vals.view(), nullptr, kpbloc.view(),
                                   kqblo.view(), kq1blo.view(), kjinb.view(), kj2bin.view(), kp.view(), kp1.view(),
                                   kajsup.view(), kajinf.view(), kaicn.view(), kbjcn.view(), kbicn.view());
            perm_mat(n, nnz, kp1.view(), m.colptr.view(), m.rowind.view(), kajsup.view(), kajinf.view(), kaicn.view(),
                     m.vals.view(), kbjcn.view(), kbicn.view(), kjinb.view(), vaaval.view(), ku0ptn.view(),
                     kl0ptn.view());
            stat_fac::nnz_lu = 2 * ku0ptn(n + 1) - 2;
            kbicn.allocate(stat_fac::nnz_lu);
            FArray<int32_t> pivot_block(n);
            for (int32_t k = 1; k <= n; ++k) pivot_block(k) = kjinb(kp(k));
            t_order = seconds_since(t0);
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = cpu_seconds();
            pre_multi_ns(n, kajsup.view(), kajinf.view(), kaicn.view(), kaptn.view(), klptn.view(), kbicn,
                         ku0ptn.view(), kl0ptn.view(), knv.view(), klupar.view(), kluenf.view(), kluinf.view(),
                         pivot_block.view());
            t_symbolic = seconds_since(t1);
            cpu_symbolic = cpu_seconds() - c1;
            uint64_t h = 14695981039346656037ull;
            for (FView<int32_t> a : {knv.view(), klupar.view(), kluenf.view(), kluinf.view(), kbicn.view()})
                hash_words(h, a);
            for (FView<int64_t> a : {ku0ptn.view(), kl0ptn.view(), kaptn.view(), klptn.view(), stat_fac::info.view()})
                hash_words(h, a);
            std::printf("block order and arrow storage %.2f s  symbolic LU %.2f s (CPU %.2f s)  lists %016llx\n",
                        t_order, t_symbolic, cpu_symbolic, static_cast<unsigned long long>(h));
            vbaval.allocate(stat_fac::taille_r);
            // The work files of the set-up.
            stofac::trec = acdir.ndir * acdir.iclb * alloc.per_word / 8;
            fictrv(3, stofac::megr);
            if (types::iio == 1) fictrv(3, stofac::mfacr);
            std::printf("real storage %lld values, integer storage %lld\n",
                        static_cast<long long>(stat_fac::taille_r), static_cast<long long>(stat_fac::taille_i));
        }
        fill_values(m, g, types::isolv == 2); // in the order the analysis left the lists
        const double t_analysis = seconds_since(t0);
        if (mode == "analysis") {
            std::printf("N=%d neq=%d nnz=%lld analysis %.2f s  peak memory%s\n", g, n, static_cast<long long>(nnz),
                        t_analysis, peak_memory().c_str());
            return 0;
        }

        FArray<double> none(1), vfg(n), b(n);
        FArray<int64_t> kld(1);
        FArray<int32_t> ione(1);
        auto call = [&](int32_t iopt) {
            resoud(none.view(), none.view(), none.view(), vfg.view(), kld.view(), n, ione.view(), ione.view(), 0, 1, 1,
                   1, iopt, asse, kbicn.allocated() ? kbicn : ione, vbaval.allocated() ? vbaval : none, ione.view(),
                   klptn.view(), kaptn.view(), ione.view(), ione.view(), kp.view(), kp1.view(), vrhs.view(),
                   m.colptr.view(), m.rowind.view(), m.vals.view(), knv.view(), kaicn.view(), kajsup.view(),
                   kajinf.view(), vaaval.view(), kluenf.view(), kluinf.view(), klupar.view(), ku0ptn.view(),
                   kl0ptn.view(), kpbloc.view());
        };
        if (types::isolv == 2) alter_fac::data_pardiso.a = m.vals.view();
        for (int32_t i = 1; i <= n; ++i) b(i) = vfg(i) = 1.0 + std::sin(static_cast<double>(i));
        t0 = std::chrono::steady_clock::now();
        call(0);
        const double t_factor = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        call(1);
        const double t_solve = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        call(2);
        const double t_refine = seconds_since(t0);

        int64_t delayed = 0;
        if (types::isolv == 1)
            for (int32_t h = 1; h <= n; h += knv(h)) delayed += val_fac::facteurs(h).ncand - knv(h);
        // Backward error max |b - A x| / (|A| |x| + |b|).
        std::vector<double> r(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n));
        for (int32_t col = 1; col <= n; ++col)
            for (int64_t q = m.colptr(col); q < m.colptr(col + 1); ++q) {
                const int32_t row = m.rowind(q);
                const double a = coefficient(g, row, col);
                r[static_cast<std::size_t>(row - 1)] += a * vfg(col);
                d[static_cast<std::size_t>(row - 1)] += std::fabs(a * vfg(col));
            }
        double omega = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            omega = std::max(omega, std::fabs(b(i) - r[k]) / (d[k] + std::fabs(b(i))));
        }
        std::printf("N=%d mode=%s neq=%d nnz=%lld blocks=%d delayed=%lld\n", g, mode.c_str(), n,
                    static_cast<long long>(nnz), stat_fac::num_bloc, static_cast<long long>(delayed));
        std::printf("analysis %.2f s  factorisation %.2f s  solve %.2f s  refinement %.2f s (%d steps)\n", t_analysis,
                    t_factor, t_solve, t_refine, stat_fac::nbiter);
        std::printf("backward error %.3e  peak memory%s\n", omega, peak_memory().c_str());
    } catch (const RunStop &stop) {
        return stop.exit_status;
    }
    return 0;
}
