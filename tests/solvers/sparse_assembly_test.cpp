#include "solvers/sparse_assembly.hpp"

#include "fe/skyline_assembly.hpp"
#include "kernel/records.hpp"
#include "kernel/vocabulary.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "modules/records.hpp"
#include "solvers/compressed_row.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/pattern_graphs.hpp"
#include "solvers/records.hpp"
#include "solvers/setup.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

// Test family: two-node springs of stiffness vprel(1) along their axis n,
// Ke = k [B -B; -B B], B = n n^T + 0.1 I, plus a skew part s [0 1; -1 0]
// (s = vprel(2)) for a non-symmetric matrix; packed or full as asse asks.
void spring_family(ElementCall &c) {
    const double k = c.vprel(1), s = asse.nsym == 1 ? c.vprel(2) : 0.0;
    const double dx = c.vcore(3) - c.vcore(1), dy = c.vcore(4) - c.vcore(2);
    const double len = std::hypot(dx, dy), nx = dx / len, ny = dy / len;
    const double b[2][2] = {{nx * nx + 0.1, nx * ny + s}, {nx * ny - s, ny * ny + 0.1}};
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i) {
            const double sign = ((i <= 2) == (j <= 2)) ? 1.0 : -1.0;
            const double v = k * sign * b[(i - 1) % 2][(j - 1) % 2];
            if (asse.nsym == 1)
                c.vke((j - 1) * 4 + i) = v;
            else if (i <= j)
                c.vke(j * (j - 1) / 2 + i) = v;
        }
}

// A grid of nodes with two dofs joined by horizontal, vertical and diagonal
// springs of two groups; node 1 prescribed with non-zero values.  The
// reference is the skyline assembly of the same elements, in memory.
class SparseAssembly : public testing::Sandbox {
  protected:
    int32_t nx = 7, ny = 5, nelt = 0, neq = 0;
    FArray<int32_t> kinte, keb = FArray<int32_t>(3), kloce = FArray<int32_t>(4);
    FArray<double> vcore = FArray<double>(4), vke = FArray<double>(16), vfe = FArray<double>(4),
                   vdle = FArray<double>(4), vint = FArray<double>(1), velem = FArray<double>(1),
                   vnoli = FArray<double>(1), none = FArray<double>(1);
    FArray<double> sky_d, sky_s, sky_i, sky_f;

    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = eclav.screen;
        codl.ndim = 2;
        codl.ndln = 2;
        codl.nnt = nx * ny;
        elem.ncg = 4;
        elem.ncm = 2;
        elem.nprel = 1;
        std::vector<std::pair<int, int>> pairs;
        auto node = [&](int i, int j) { return (j - 1) * nx + i; };
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) {
                if (i < nx) pairs.push_back({node(i, j), node(i + 1, j)});
                if (j < ny) pairs.push_back({node(i, j), node(i, j + 1)});
                if (i < nx && j < ny) pairs.push_back({node(i, j), node(i + 1, j + 1)});
            }
        nelt = int32_t(pairs.size());
        elem.nelt = nelt;
        elem.nnel = 2;
        model::vcorg.allocate(2 * codl.nnt);
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) {
                model::vcorg(2 * node(i, j) - 1) = i + 0.1 * j * j;
                model::vcorg(2 * node(i, j)) = j + 0.05 * i;
            }
        model::knte.allocate(2 * nelt);
        model::kpnte.allocate(nelt + 1);
        model::ktype.allocate(nelt);
        model::kpgre.allocate(nelt);
        for (int e = 1; e <= nelt; ++e) {
            model::knte(2 * e - 1) = pairs[e - 1].first;
            model::knte(2 * e) = pairs[e - 1].second;
            model::kpnte(e) = 2 * e - 1;
            model::ktype(e) = "SP2     ";
            model::kpgre(e) = e % 3 == 0 ? 2 : 1;
        }
        model::kpnte(nelt + 1) = 2 * nelt + 1;
        elem.ngrpe = 2;
        model::kprop.allocate(2 * elem.ncg);
        model::kprop(elem.ncg - 1) = 1;
        model::kprop(elem.ncg + elem.ncg - 1) = 1;
        model::vprop.allocate(2 * (elem.ncm + elem.nprel));
        model::vprop(1) = 3.0, model::vprop(2) = 0.4;
        model::vprop(4) = 5.0, model::vprop(5) = -0.3;
        model::kdlnc.allocate(codl.nnt + 1);
        for (int n = 1; n <= codl.nnt + 1; ++n) model::kdlnc(n) = 2 * (n - 1);
        codl.ndlt = 2 * codl.nnt;
        model::kneq.allocate(codl.ndlt);
        model::kneq(1) = -1, model::kneq(2) = -2;
        for (int i = 3; i <= codl.ndlt; ++i) model::kneq(i) = i - 2;
        neq = codl.ndlt - 2;
        reso.neq = neq;
        model::vdimp = FArray<double>{0.25, -0.5};
        cond.nclnz = 2;
        cond.nrep = 0;
        model::knemm.allocate(2 * nelt);
        std::vector<int32_t> top(neq + 1);
        for (int q = 1; q <= neq; ++q) top[q] = q;
        for (int e = 1; e <= nelt; ++e) {
            int32_t qmin = neq + 1, qmax = 0;
            for (int k = 0; k < 2; ++k)
                for (int d = 1; d <= 2; ++d) {
                    const int32_t q = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
                    if (q > 0) qmin = std::min(qmin, q), qmax = std::max(qmax, q);
                }
            model::knemm(2 * e - 1) = qmin;
            model::knemm(2 * e) = qmax;
            for (int k = 0; k < 2; ++k)
                for (int d = 1; d <= 2; ++d) {
                    const int32_t q = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
                    if (q > 0) top[q] = std::min(top[q], qmin);
                }
        }
        model::kld.allocate(neq + 1);
        model::kld(1) = 1;
        for (int q = 1; q <= neq; ++q) model::kld(q + 1) = model::kld(q) + (q - top[q]);
        kinte.allocate(2 * nelt);
        pint.lpint = 0;
    }

    // The skyline matrix (in memory) and the prescribed-value forces.
    void skyline(int32_t nsym) {
        asse.nsym = nsym;
        keb(1) = 1;
        keb(2) = neq + 1;
        const int64_t terms = model::kld(neq + 1) - 1;
        sky_d.allocate(neq);
        sky_s.allocate(std::max<int64_t>(terms, 1));
        sky_i.allocate(std::max<int64_t>(terms, 1));
        sky_f.allocate(neq);
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, 0, 1, int32_t(std::max<int64_t>(terms, 1)), 1, 1, kloce.view(), vcore.view(), vke.view(),
              vfe.view(), vdle.view(), vint.view(), velem.view(), vnoli.view(), sky_d.view(), sky_s.view(),
              sky_i.view(), sky_f.view(), 2, &spring_family);
    }
    // Skyline term (r, c): upper triangle for r < c, lower (vkgi) for r > c.
    double sky(int32_t r, int32_t c) {
        if (r == c) return sky_d(r);
        const int32_t hi = std::max(r, c), lo = std::min(r, c);
        const int64_t height = model::kld(hi + 1) - model::kld(hi);
        if (hi - lo > height) return 0.0;
        const int64_t p = model::kld(hi + 1) - (hi - lo);
        return r < c ? sky_s(p) : (asse.nsym == 1 ? sky_i(p) : sky_s(p));
    }

    AssemblyModel model_sources() {
        AssemblyModel m;
        m.vcorg = &model::vcorg;
        m.knte = &model::knte;
        m.kpnte = &model::kpnte;
        m.ktype = &model::ktype;
        m.kpgre = &model::kpgre;
        m.kprop = &model::kprop;
        m.vprop = &model::vprop;
        m.kdlnc = &model::kdlnc;
        m.vdimp = model::vdimp.view();
        m.krepn = &model::krepn;
        m.vrepv = &model::vrepv;
        m.kneq = &model::kneq;
        m.knemm = &model::knemm;
        m.kinte = kinte.view();
        m.vlong = none.view();
        m.vblock = none.view();
        m.vglobal = none.view();
        m.vprescribed = none.view();
        m.fint = &fint;
        m.routine = &spring_family;
        return m;
    }
    AssemblyWork work() {
        AssemblyWork w;
        w.loce = kloce.view();
        w.vcore = vcore.view();
        w.vke = vke.view();
        w.vfe = vfe.view();
        w.vdle = vdle.view();
        w.vint = vint.view();
        w.vblk = velem.view();
        w.vslice = vnoli.view();
        return w;
    }
};

TEST_F(SparseAssembly, CompressedColumnMatricesEqualTheSkylineMatrixEntryByEntry) {
    skyline(0);
    for (int32_t ignd : {2, 0, 1}) {
        types::isolv = 1;
        types::ignd = ignd;
        types::iio = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        FArray<double> vflim(neq);
        AssemblyWork w = work();
        rgdt.icod = 2;
        int_sol::asscsc(rgdt, asse, model_sources(), 1, w, tab_mul::kjcn.view(), tab_mul::kicn.view(),
                        tab_mul::vaval.view(), vflim.view());
        using namespace tab_mul;
        int64_t nonzero = 0;
        for (int32_t j = 1; j <= neq; ++j)
            for (int64_t q = kjcn(j); q < kjcn(j + 1); ++q) {
                EXPECT_EQ(vaval(q), sky(kicn(q), j)) << kicn(q) << "," << j;
                nonzero += vaval(q) != 0.0;
            }
        EXPECT_GT(nonzero, neq);
        FView<double> vmat = solver_matrix_values();
        for (int32_t c = 1; c <= neq; ++c)
            for (int64_t q = kbjcn(c); q < kbjcn(c) + knb(c); ++q) EXPECT_EQ(vmat(q), sky(kbicn(q), c));
        for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(vflim(i), sky_f(i)) << i;

        // FLAG 2: only the forces, the matrices untouched.
        const double kept = vaval(1), kept_b = vmat(stat_fac::tamponi + 1);
        vflim.fill(7.0);
        int_sol::asscsc(rgdt, asse, model_sources(), 2, w, kjcn.view(), kicn.view(), vaval.view(), vflim.view());
        EXPECT_EQ(vaval(1), kept);
        EXPECT_EQ(vmat(stat_fac::tamponi + 1), kept_b);
        for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(vflim(i), sky_f(i));
    }
}

TEST_F(SparseAssembly, InactiveGroupContributesNothing) {
    model::kprop(elem.ncg + elem.ncg - 1) = 0; // group 2 inactive
    skyline(0);
    types::isolv = 1;
    types::ignd = 2;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    FArray<double> vflim(neq);
    AssemblyWork w = work();
    int_sol::asscsc(rgdt, asse, model_sources(), 1, w, tab_mul::kjcn.view(), tab_mul::kicn.view(),
                    tab_mul::vaval.view(), vflim.view());
    for (int32_t j = 1; j <= neq; ++j)
        for (int64_t q = tab_mul::kjcn(j); q < tab_mul::kjcn(j + 1); ++q)
            EXPECT_EQ(tab_mul::vaval(q), sky(tab_mul::kicn(q), j));
    for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(vflim(i), sky_f(i));
}

TEST_F(SparseAssembly, NonSymmetricElementMatrixOnThePardisoPathFillsRows) {
    skyline(1);
    // The non-symmetric pattern (diagonal included) and PARDISO's row form:
    // column e of the module matrix holds row e of A.
    FArray<int32_t> kpni(codl.nnt + 2), kni(2 * nelt), kcn(2 * nelt * 2);
    FArray<int64_t> kpcn(codl.nnt + 2), kjcn(neq + 1);
    int64_t nnz = 0;
    confi1(model::knte, model::kpnte, kni, kpni, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
    FArray<int32_t> kicn(2 * nnz + neq);
    FArray<double> vaval(2 * nnz + neq), unused(1);
    FArray<int64_t> unused64(1);
    FArray<int32_t> unused32(1);
    types::isolv = 1; // the equation level of assicn is built for a non-symmetric matrix
    assicn(neq, codl.nnt, kpni.view(), kni.view(), kjcn.view(), kicn.view(), kpcn.view(), kcn.view(),
           model::kpnte.view(), model::knte.view(), model::kdlnc.view(), model::kneq.view(), asse);
    types::isolv = 2;
    for (int32_t e = 1; e <= nelt; ++e) {
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        ElementCall c;
        const int32_t g = model::kpgre(e);
        c.vprel = model::vprop.at((g - 1) * (elem.ncm + elem.nprel) + 1);
        for (int k = 0; k < 2; ++k)
            for (int d = 1; d <= 2; ++d) vcore(2 * k + d) = model::vcorg(2 * (model::knte(2 * e - 1 + k) - 1) + d);
        c.vcore = vcore.view();
        vke.fill(0.0);
        c.vke = vke.view();
        spring_family(c);
        for (int k = 0; k < 2; ++k)
            for (int d = 1; d <= 2; ++d) kloce(2 * k + d) = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
        (void)nnel, (void)ndle, (void)prescribed;
        askcsc_ns(neq, 4, kloce.view(), vke.view(), kjcn.view(), kicn.view(), vaval.view(), unused64.view(),
                  unused64.view(), unused32.view(), unused.view(), unused32.view());
    }
    for (int32_t e = 1; e <= neq; ++e)
        for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) EXPECT_NEAR(vaval(q), sky(e, kicn(q)), 1e-14);
}

TEST_F(SparseAssembly, RowCompressedAssemblyEqualsTheSkylineMatrix) {
    skyline(0);
    FArray<int32_t> kni(2 * nelt), kpni(codl.nnt + 2);
    int64_t nnz = 0;
    confi1(model::knte, model::kpnte, kni, kpni, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
    FArray<int64_t> ptr(neq + 1);
    for (int32_t q = 1; q <= neq + 1; ++q) ptr(q) = model::kld(q);
    FArray<int32_t> col(nnz);
    confi2(model::knte.view(), model::kpnte.view(), kni.view(), kpni.view(), model::kpgre.view(),
           model::kdlnc.view(), model::kneq.view(), ptr.view(), col.view(), nnz);
    FArray<double> vdiag(neq), voff(nnz), vflim(neq);
    AssemblyWork w = work();
    assmsr(2, model_sources(), 1, w, ptr.view(), col.view(), vdiag.view(), voff.view(), vflim.view());
    for (int32_t r = 1; r <= neq; ++r) {
        EXPECT_EQ(vdiag(r), sky_d(r));
        for (int64_t p = ptr(r); p < ptr(r + 1); ++p) EXPECT_EQ(voff(p), sky(col(p), r));
        EXPECT_EQ(vflim(r), sky_f(r));
    }
}

} // namespace
} // namespace voran
