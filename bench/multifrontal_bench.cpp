// Sparse direct solvers on a generated 3D stiffness-like matrix.
//
//   multifrontal_bench N [mul|mulio|par] [IGND] [SOLVES] [REPEATS]
//
// An N x N x N grid of 8-node hexahedra, three degrees of freedom per node,
// the nodes of the bottom face fixed: 3 N (N + 1)^2 equations (N = 32 gives
// about 10^5, N = 55 about 5.2 10^5).  Every element adds the same matrix
// kron(8 I - J, C), C = [2 .5 .5; .5 2 .5; .5 .5 2] (a graph Laplacian of the
// element's nodes coupling the three components), which with the fixed face
// gives a symmetric positive definite matrix of the pattern of a 3D
// stiffness matrix.  The set-up (ordering, symbolic analysis), the assembly,
// the factorisation, one solve and the refinement go through the solver
// interface exactly as module LINE calls it: MUL in memory (mul), MUL with
// the factors on work files (mulio) or PARDISO (par).  IGND is the ordering
// of MUL (default 2, METIS).  Prints the sizes, the times, the backward
// error of the solution and the peak memory of the process (VmHWM).  With
// SOLVES > 1 the solve is repeated that many times on the same factor (the
// same right-hand side each time) and the shortest and the mean solve times
// are printed too.  With REPEATS > 1 the assembly (into cleared matrices)
// and the factorisation are done again that many times, as a non-linear
// module does at each iteration, and their shortest and mean times are
// printed with a checksum of the factor's bits (the same for any build that
// gives the same factor): the shortest time is the one to compare on a busy
// machine.
//
// On one thread: OPENBLAS_NUM_THREADS=1 for the BLAS, and OMP_THREAD_LIMIT=1
// for the PARDISO path, whose supernodal factorisation otherwise starts
// OpenMP threads of its own whatever OMP_NUM_THREADS says.
#include "bench/measure.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace voran;
using bench::peak_memory;
using bench::seconds_since;

namespace {

void install_grid(int32_t n) {
    using namespace model;
    const int32_t np = n + 1;
    const int32_t nnt = np * np * np;
    const int32_t nelt = n * n * n;
    auto id = [np](int32_t i, int32_t j, int32_t k) { return 1 + i + j * np + k * np * np; };
    kpnte.allocate(nelt + 1);
    knte.allocate(static_cast<int64_t>(nelt) * 8);
    kpgre.allocate(nelt);
    int32_t e = 0;
    int64_t q = 1;
    for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) {
                ++e;
                kpnte(e) = static_cast<int32_t>(q);
                kpgre(e) = 1;
                for (int32_t node : {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                     id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)})
                    knte(q++) = node;
            }
    kpnte(nelt + 1) = static_cast<int32_t>(q);
    kdlnc.allocate(nnt + 1);
    kneq.allocate(static_cast<int64_t>(nnt) * 3);
    int32_t eq = 0, fixed = 0;
    for (int32_t node = 1; node <= nnt; ++node) {
        kdlnc(node) = (node - 1) * 3;
        for (int32_t d = 1; d <= 3; ++d) kneq((node - 1) * 3 + d) = node <= np * np ? -(++fixed) : ++eq;
    }
    kdlnc(nnt + 1) = nnt * 3;
    codl.nnt = nnt;
    elem.nelt = nelt;
    elem.nnel = 8;
    reso.neq = eq;
    asse.nsym = 0;
}

void call(int32_t iopt, FArray<double> &vfg) {
    FArray<double> none(1);
    FArray<int64_t> kld(2);
    FArray<int32_t> keb(1), kpb(1);
    int_sol::resou(none.view(), none.view(), none.view(), vfg.view(), kld.view(), reso.neq, keb.view(), kpb.view(), 0,
                   1, 1, 1, iopt, asse, tab_mul::vaval.view());
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: multifrontal_bench N [mul|mulio|par] [IGND] [SOLVES] [REPEATS]\n");
        return 2;
    }
    const int32_t n = std::atoi(argv[1]);
    const std::string mode = argc > 2 ? argv[2] : "mul";
    const int32_t ignd = argc > 3 ? std::atoi(argv[3]) : 2;
    const int32_t solves = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    const int32_t repeats = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    try {
        install_grid(n);
        const int32_t neq = reso.neq;
        types::isolv = mode == "par" ? 2 : 1;
        types::iio = mode == "mulio" ? 1 : 0;
        types::ignd = ignd;
        // Repeated factorisations keep the original columns in place, as the
        // non-linear modules do (no compaction of the integer stack).
        stat_fac::cmp_data = repeats > 1 ? 0 : 1;
        tolmul.factor = 20.0;

        auto t0 = std::chrono::steady_clock::now();
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        const double t_setup = seconds_since(t0);

        // The element matrix, packed upper triangle.
        const double c3[3][3] = {{2.0, 0.5, 0.5}, {0.5, 2.0, 0.5}, {0.5, 0.5, 2.0}};
        FArray<double> ke(24 * 25 / 2);
        for (int32_t jj = 1; jj <= 24; ++jj)
            for (int32_t ii = 1; ii <= jj; ++ii) {
                const int32_t a = (ii - 1) / 3, b = (jj - 1) / 3;
                const double l = (a == b ? 8.0 : 0.0) - 1.0;
                ke(ii + jj * (jj - 1) / 2) = l * c3[(ii - 1) % 3][(jj - 1) % 3];
            }
        const auto assemble = [&] {
            using namespace tab_mul;
            FView<double> vmat = types::isolv == 1 ? solver_matrix_values() : FView<double>();
            FArray<int32_t> kloce(24);
            for (int32_t e = 1; e <= elem.nelt; ++e) {
                int32_t t = 0;
                for (int32_t q = model::kpnte(e); q < model::kpnte(e + 1); ++q)
                    for (int32_t d = model::kdlnc(model::knte(q)) + 1; d <= model::kdlnc(model::knte(q) + 1); ++d)
                        kloce(++t) = model::kneq(d);
                askcsc(neq, 24, kloce.view(), kjcn.view(), kicn.view(), vaval.view(), kbjcn.view(), kbicn.view(), vmat,
                       knb.view(), kp1.view(), ke.view());
            }
        };
        t0 = std::chrono::steady_clock::now();
        assemble();
        const double t_assembly = seconds_since(t0);

        FArray<double> vfg(neq), b(neq);
        for (int32_t i = 1; i <= neq; ++i) b(i) = vfg(i) = 1.0 + std::sin(static_cast<double>(i));
        t0 = std::chrono::steady_clock::now();
        call(0, vfg);
        const double t_factor = seconds_since(t0);
        // Assembly and factorisation again, as at each iteration of a
        // non-linear module: the matrices cleared as the module's assembly
        // clears them.
        double a_short = t_assembly, a_all = t_assembly, f_short = t_factor, f_all = t_factor;
        for (int32_t rep = 2; rep <= repeats && types::isolv == 1 && types::iio == 0; ++rep) {
            using namespace tab_mul;
            for (int64_t k = 1; k <= neq + stat_fac::nnz; ++k) vaval(k) = 0.0;
            for (int64_t k = stat_fac::totspace_r - neq - stat_fac::nnz + 1; k <= stat_fac::totspace_r; ++k)
                vbaval(k) = 0.0;
            t0 = std::chrono::steady_clock::now();
            assemble();
            const double ta = seconds_since(t0);
            t0 = std::chrono::steady_clock::now();
            call(0, vfg);
            const double tf = seconds_since(t0);
            a_short = std::min(a_short, ta);
            f_short = std::min(f_short, tf);
            a_all += ta;
            f_all += tf;
        }
        if (repeats > 1 && types::isolv == 1 && types::iio == 0) {
            // FNV-1a over the bytes of the factor.
            uint64_t h = 1469598103934665603ull;
            for (int64_t k = 1; k <= stat_fac::totfac; ++k) {
                uint64_t bits = 0;
                const double v = tab_mul::vbaval(k);
                std::memcpy(&bits, &v, sizeof bits);
                for (int s = 0; s < 64; s += 8) h = (h ^ ((bits >> s) & 0xff)) * 1099511628211ull;
            }
            std::printf("%d assemblies: shortest %.3f s  mean %.3f s; %d factorisations: shortest %.3f s  mean %.3f s; "
                        "factor checksum %016llx\n",
                        repeats, a_short, a_all / repeats, repeats, f_short, f_all / repeats,
                        static_cast<unsigned long long>(h));
        }
        double t_solve = 0.0, t_shortest = 0.0, t_all = 0.0;
        for (int32_t s = 1; s <= solves; ++s) {
            for (int32_t i = 1; i <= neq; ++i) vfg(i) = b(i);
            t0 = std::chrono::steady_clock::now();
            call(1, vfg);
            const double t = seconds_since(t0);
            if (s == 1) t_solve = t_shortest = t;
            t_shortest = std::min(t_shortest, t);
            t_all += t;
        }
        t0 = std::chrono::steady_clock::now();
        call(2, vfg);
        const double t_refine = seconds_since(t0);

        // Backward error max |b - A x| / (|A| |x| + |b|) with the module matrix.
        using namespace tab_mul;
        std::vector<double> r(static_cast<std::size_t>(neq)), d(static_cast<std::size_t>(neq));
        for (int32_t col = 1; col <= neq; ++col)
            for (int64_t q = kjcn(col); q < kjcn(col + 1); ++q) {
                const int32_t row = kicn(q);
                const double a = vaval(q);
                r[static_cast<std::size_t>(row - 1)] += a * vfg(col);
                d[static_cast<std::size_t>(row - 1)] += std::fabs(a * vfg(col));
                if (row != col) {
                    r[static_cast<std::size_t>(col - 1)] += a * vfg(row);
                    d[static_cast<std::size_t>(col - 1)] += std::fabs(a * vfg(row));
                }
            }
        double omega = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            const std::size_t k = static_cast<std::size_t>(i - 1);
            omega = std::max(omega, std::fabs(b(i) - r[k]) / (d[k] + std::fabs(b(i))));
        }
        std::printf("N=%d mode=%s neq=%d nnz=%lld fronts=%d factor_reals=%lld blocks=%d\n", n, mode.c_str(), neq,
                    static_cast<long long>(stat_fac::nnz), stat_fac::nphase, static_cast<long long>(stat_fac::totfac),
                    types::iio == 1 ? rec_param::tbloc_rec : 0);
        std::printf("setup %.2f s  assembly %.2f s  factorisation %.2f s  solve %.2f s  refinement %.2f s (%d steps)\n",
                    t_setup, t_assembly, t_factor, t_solve, t_refine, stat_fac::nbiter);
        std::printf("backward error %.3e  peak memory%s\n", omega, peak_memory().c_str());
        if (solves > 1) std::printf("%d solves: shortest %.3f s  mean %.3f s\n", solves, t_shortest, t_all / solves);
    } catch (const RunStop &stop) {
        return stop.exit_status;
    }
    return 0;
}
