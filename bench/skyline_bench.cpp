// Skyline assembly and Crout factorisation of a generated 2D mesh.
//
//   skyline_bench NX [memory|blocks|nonsymmetric] [LBLOC]
//
// An NX x NX grid of 4-node plane elements, two degrees of freedom per node,
// the bottom row of nodes fixed: about 2 NX^2 equations (NX = 70 gives 10^4,
// NX = 223 gives 10^5).  The elements are assembled through the skyline
// assembly with a small element routine of this program (the stiffness of a
// bilinear plane-stress square, E = 1, nu = 0.3), then the matrix is
// factorised and solved for a uniform load, in memory or in blocks of LBLOC
// terms (default: a tenth of the profile) on a direct-access work file;
// "nonsymmetric" factorises and solves the same matrix in memory through
// the non-symmetric solver, its lower triangle a copy of the upper one.
// Prints the sizes, the times of the assembly and of the factorisation and
// the largest residual of the solution.
#include "bench/measure.hpp"
#include "fe/crout.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace voran;
using bench::seconds_since;

namespace {

// Stiffness of the unit square in plane stress, nodes counter-clockwise,
// dofs (u1, v1, u2, v2, ...), by the closed form of the bilinear element.
double square_stiffness[8][8];

void build_square_stiffness() {
    const double nu = 0.3, c = 1.0 / (1.0 - nu * nu);
    const double k[8] = {0.5 - nu / 6.0,        0.125 + nu / 8.0,  -0.25 - nu / 12.0, -0.125 + 3.0 * nu / 8.0,
                         -0.25 + nu / 12.0,     -0.125 - nu / 8.0, nu / 6.0,           0.125 - 3.0 * nu / 8.0};
    const int map[8][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 7, 6, 5, 4, 3, 2}, {2, 7, 0, 5, 6, 3, 4, 1},
                           {3, 6, 5, 0, 7, 2, 1, 4}, {4, 5, 6, 7, 0, 1, 2, 3}, {5, 4, 3, 2, 1, 0, 7, 6},
                           {6, 3, 4, 1, 2, 7, 0, 5}, {7, 2, 1, 4, 3, 6, 5, 0}};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) square_stiffness[i][j] = c * k[map[i][j]];
}

void square_element(ElementCall &c) {
    for (int j = 1; j <= 8; ++j)
        for (int i = 1; i <= j; ++i) c.vke(j * (j - 1) / 2 + i) = square_stiffness[i - 1][j - 1];
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: skyline_bench NX [memory|blocks|nonsymmetric] [LBLOC]\n");
        return 2;
    }
    const int nx = std::atoi(argv[1]);
    const bool blocks = argc > 2 && std::string(argv[2]) == "blocks";
    const bool nonsymmetric = argc > 2 && std::string(argv[2]) == "nonsymmetric";
    build_square_stiffness();
    try {
        const int nn = nx + 1, nnt = nn * nn, nelt = nx * nx;
        codl.ndim = 2;
        codl.nnt = nnt;
        codl.ndln = 2;
        codl.ndlt = 2 * nnt;
        elem.nelt = nelt;
        elem.ngrpe = 1;
        elem.ncg = 4;
        elem.ncm = 1;
        elem.nprel = 1;
        model::vcorg.allocate(2 * int64_t(nnt));
        for (int j = 0; j < nn; ++j)
            for (int i = 0; i < nn; ++i) {
                model::vcorg(2 * (j * nn + i) + 1) = i;
                model::vcorg(2 * (j * nn + i) + 2) = j;
            }
        model::knte.allocate(4 * int64_t(nelt));
        model::kpnte.allocate(nelt + 1);
        model::ktype.allocate(nelt);
        model::kpgre.allocate(nelt);
        for (int j = 0; j < nx; ++j)
            for (int i = 0; i < nx; ++i) {
                const int e = j * nx + i + 1, n1 = j * nn + i + 1;
                const int nodes[4] = {n1, n1 + 1, n1 + nn + 1, n1 + nn};
                for (int k = 0; k < 4; ++k) model::knte(4 * (e - 1) + k + 1) = nodes[k];
                model::kpnte(e) = 4 * (e - 1) + 1;
                model::ktype(e) = "MBQ4    ";
                model::kpgre(e) = 1;
            }
        model::kpnte(nelt + 1) = 4 * nelt + 1;
        model::kprop.allocate(elem.ncg);
        model::kprop(elem.ncg - 1) = 1;
        model::vprop.allocate(2);
        model::kdlnc.allocate(nnt + 1);
        for (int n = 1; n <= nnt + 1; ++n) model::kdlnc(n) = 2 * (n - 1);
        // The bottom row fixed (value 0), the others numbered in dof order.
        model::kneq.allocate(codl.ndlt);
        int32_t neq = 0, nclt = 0;
        for (int n = 1; n <= nnt; ++n)
            for (int d = 1; d <= 2; ++d) model::kneq(2 * (n - 1) + d) = n <= nn ? -(++nclt) : ++neq;
        model::vdimp.allocate(nclt);
        reso.neq = neq;
        cond.nclt = nclt;
        cond.nclnz = 0;
        // Element equation ranges and the profile.
        model::knemm.allocate(2 * int64_t(nelt));
        std::vector<int32_t> top(neq + 1);
        for (int q = 1; q <= neq; ++q) top[q] = q;
        for (int e = 1; e <= nelt; ++e) {
            int32_t qmin = neq + 1, qmax = 0;
            for (int k = 1; k <= 4; ++k)
                for (int d = 1; d <= 2; ++d) {
                    const int32_t q = model::kneq(model::kdlnc(model::knte(4 * (e - 1) + k)) + d);
                    if (q > 0) qmin = std::min(qmin, q), qmax = std::max(qmax, q);
                }
            model::knemm(2 * e - 1) = qmin;
            model::knemm(2 * e) = qmax;
            for (int k = 1; k <= 4; ++k)
                for (int d = 1; d <= 2; ++d) {
                    const int32_t q = model::kneq(model::kdlnc(model::knte(4 * (e - 1) + k)) + d);
                    if (q > 0) top[q] = std::min(top[q], qmin);
                }
        }
        model::kld.allocate(neq + 1);
        model::kld(1) = 1;
        for (int q = 1; q <= neq; ++q) model::kld(q + 1) = model::kld(q) + (q - top[q]);
        const int64_t profile = model::kld(neq + 1) - 1;
        asse.nsym = 0;
        asse.nkg = int32_t(profile);
        pint.lpint = 0;

        FArray<int32_t> keb(501), kpb(500), kinte(2 * int64_t(nelt));
        int32_t nbloc = 1, lbloc = int32_t(profile);
        if (blocks) {
            lbloc = argc > 3 ? std::atoi(argv[3]) : int32_t(profile / 10);
            nbloc = 500;
            eqbloc(model::kld.view(), lbloc, nbloc, neq, keb.view(), kpb.view());
        } else {
            keb(1) = 1;
            keb(2) = neq + 1;
            kpb(1) = 1;
        }
        const int32_t nrec = lbloc / acdir.ndir + 1;
        const int32_t unit = 15;
        if (nbloc > 1) {
            IoOpenSpec spec;
            spec.name = "skyline_bench.blocks";
            spec.access = IoAccess::Direct;
            spec.form = IoForm::Unformatted;
            spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
            if (io_open(unit, spec) != IO_OK) {
                std::fprintf(stderr, "cannot open the block file\n");
                return 1;
            }
        }
        std::printf("elements %d, equations %d, profile %lld terms, blocks %d of %d terms\n", nelt, neq,
                    static_cast<long long>(profile), nbloc, lbloc);

        const int64_t buffer = nbloc == 1 ? lbloc : 2 * int64_t(lbloc);
        FArray<double> vkgd(neq), vkgs(buffer), vkgi(1), vfg(neq), none(1);
        FArray<int32_t> kloce(8);
        FArray<double> vcore(8), vke(64), vfe(8), vdle(8), vint(1), velem(1), vnoli(1);

        auto t0 = std::chrono::steady_clock::now();
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, unit, nbloc, lbloc, nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(),
              vint.view(), velem.view(), vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), vfg.view(), 2,
              &square_element);
        const double t_assembly = seconds_since(t0);

        // A uniform load on every free equation.
        FArray<double> f(neq), diag0 = vkgd;
        for (int i = 1; i <= neq; ++i) vfg(i) = f(i) = 1.0e-3;
        int32_t ipiv = 1;
        if (nonsymmetric) vkgi = vkgs;
        t0 = std::chrono::steady_clock::now();
        if (nonsymmetric)
            sol1(vkgs.view(), vkgd.view(), vkgi.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(),
                 unit, unit, nbloc, lbloc, nrec, 1, 1, ipiv);
        else
            sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), unit, unit,
                 nbloc, lbloc, nrec, 1, ipiv);
        const double t_factor = seconds_since(t0);
        std::printf("assembly %.3f s, factorisation and solution %.3f s\n", t_assembly, t_factor);

        // Residual K u - f, K assembled again for the check.
        FArray<double> d(neq), ku(neq), dummy(neq);
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, unit, nbloc, lbloc, nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(),
              vint.view(), velem.view(), vnoli.view(), d.view(), vkgs.view(), vkgi.view(), dummy.view(), 2,
              &square_element);
        FArray<double> block(lbloc);
        for (int32_t b = 1; b <= nbloc; ++b) {
            FView<double> s = vkgs.view();
            if (nbloc > 1) {
                lectur(unit, (b - 1) * nrec + 1, block.view(), lbloc);
                s = block.view();
            }
            const int64_t o = model::kld(keb(b)) - 1;
            for (int32_t j = keb(b); j < keb(b + 1); ++j) {
                ku(j) += d(j) * vfg(j);
                const int64_t h = model::kld(j + 1) - model::kld(j);
                for (int64_t k = 0; k < h; ++k) {
                    const int32_t i = int32_t(j - h + k);
                    const double kij = s(model::kld(j) - o + k);
                    ku(i) += kij * vfg(j);
                    ku(j) += kij * vfg(i);
                }
            }
        }
        double r = 0.0, umax = 0.0;
        for (int i = 1; i <= neq; ++i) {
            r = std::max(r, std::fabs(ku(i) - f(i)));
            umax = std::max(umax, std::fabs(vfg(i)));
        }
        std::printf("largest |K u - f| %.3e (largest |u| %.3e)\n", r, umax);
        if (nbloc > 1) io_close(unit, true);
    } catch (const RunStop &s) {
        io_flush_all();
        return s.exit_status;
    }
    return 0;
}
