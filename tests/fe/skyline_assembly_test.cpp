/*
 * Checks the assembly of element matrices into a skyline matrix against a dense matrix summed
 * independently from the same springs. The fixture builds the grid, keeps the work arrays and
 * forwards to the assembler, so that a test chooses storage, symmetry and mode. The block plan
 * must be filled in before a run, by hand for one block in memory or by the planner for blocks on
 * a file. Symmetry, group flags and phases sit in global records that are changed between runs.
 * The last tests feed the low-level adders and the load-case readers with small hand-made data.
 */
#include "fe/skyline_assembly.hpp"

#include "fe/crout.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/support/spring_grid.hpp"

#include <cmath>
#include <cstring>
#include <vector>

namespace voran {
namespace {

// An nx x ny grid of nodes, two dofs each, joined by horizontal, vertical
// and diagonal springs; node 1 prescribed (equations -1, -2).
class Assembly : public testing::FeFixture {
  protected:
    int32_t nx = 6, ny = 4, nelt = 0, neq = 0;
    std::vector<std::vector<double>> dense; // K over the free equations and the prescribed ones
    FArray<int32_t> kinte, keb = FArray<int32_t>(501), kpb = FArray<int32_t>(500);
    FArray<int32_t> kloce = FArray<int32_t>(4);
    FArray<double> vcore = FArray<double>(4), vke = FArray<double>(16), vfe = FArray<double>(4),
                   vdle = FArray<double>(4), vint = FArray<double>(1), velem = FArray<double>(1),
                   vnoli = FArray<double>(1), none = FArray<double>(1);

    void SetUp() override {
        FeFixture::SetUp();
        nelt = testing::build_spring_grid(nx, ny, neq);
        kinte.allocate(2 * nelt); // no integration data
    }

    // Dense K indexed by equation, the prescribed ones at neq + k.
    void dense_reference() {
        const int32_t n = neq + 2;
        dense.assign(n + 1, std::vector<double>(n + 1, 0.0));
        for (int e = 1; e <= nelt; ++e) {
            const int32_t g = model::kpgre(e);
            // Word ncg - 1 of a group is its active flag; an inactive group has to stay out of the
            // reference as it does out of the assembly.
            if (model::kprop((g - 1) * elem.ncg + elem.ncg - 1) == 0) continue;
            ElementCall c;
            FArray<double> core(4), ke(16);
            for (int k = 0; k < 2; ++k)
                for (int d = 1; d <= 2; ++d) core(2 * k + d) = model::vcorg(2 * (model::knte(2 * e - 1 + k) - 1) + d);
            c.vcore = core.view();
            c.vke = ke.view();
            c.vprel = model::vprop.at((g - 1) * (elem.ncm + elem.nprel) + 1);
            testing::spring_family(c);
            int32_t q[4];
            for (int k = 0; k < 2; ++k)
                for (int d = 1; d <= 2; ++d) {
                    // kdlnc gives the offset in front of a node's dofs. A prescribed equation -k
                    // goes to neq + k: with neq = 46, equation -2 lands at 48.
                    const int32_t v = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
                    q[2 * k + d - 1] = v > 0 ? v : neq - v;
                }
            for (int i = 1; i <= 4; ++i)
                for (int j = 1; j <= 4; ++j) {
                    // With nsym = 1 the element matrix is full and stored by columns; otherwise
                    // its upper triangle is packed by columns, and terms (1, 3) and (3, 1) share
                    // word 3 x 2 / 2 + 1 = 4.
                    const double kij = asse.nsym == 1 ? ke((j - 1) * 4 + i) : ke(std::max(i, j) * (std::max(i, j) - 1) / 2 + std::min(i, j));
                    dense[q[i - 1]][q[j - 1]] += kij;
                }
        }
    }

    void run(int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t unit, int32_t mode, FArray<double> &vkgd,
             FArray<double> &vkgs, FArray<double> &vkgi, FArray<double> &vfg) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, unit, nbloc, lbloc, nrec, mode, kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(),
              vint.view(), velem.view(), vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), vfg.view(), 2,
              &testing::spring_family);
    }
    // One block covers equations 1 to neq, with neq + 1 as its end, and needs no block but itself.
    // Call it before an in-memory run.
    void in_memory_plan() {
        keb(1) = 1;
        keb(2) = neq + 1;
        kpb(1) = 1;
    }
};

TEST_F(Assembly, InMemoryMatchesTheDenseMatrixAndPrescribedForces) {
    for (int32_t nsym : {0, 1}) {
        SCOPED_TRACE(nsym);
        asse.nsym = nsym;
        dense_reference();
        in_memory_plan();
        FArray<double> vkgd(neq), vkgs(asse.nkg), vkgi(asse.nkg), vfg(neq);
        run(1, asse.nkg, asse.nkg / acdir.ndir + 1, 0, 1, vkgd, vkgs, vkgi, vfg);
        for (int j = 1; j <= neq; ++j) {
            EXPECT_NEAR(vkgd(j), dense[j][j], 1e-12) << j;
            // The stored terms of a column lie above its diagonal and end with row j - 1 at kld(j
            // + 1) - 1. For kld = 4 and 7, rows j - 3 to j - 1 are at 4, 5 and 6.
            for (int i = j - int(model::kld(j + 1) - model::kld(j)); i < j; ++i) {
                const int64_t p = model::kld(j + 1) - (j - i);
                EXPECT_NEAR(vkgs(p), dense[i][j], 1e-12) << i << " " << j;
                if (nsym) {
                    EXPECT_NEAR(vkgi(p), dense[j][i], 1e-12) << i << " " << j;
                }
            }
            // The prescribed values 0.25 and -0.5 move to the right-hand side as minus their
            // columns of K times the values.
            const double expected = -(dense[j][neq + 1] * 0.25 + dense[j][neq + 2] * -0.5);
            EXPECT_NEAR(vfg(j), expected, 1e-12) << j;
        }
        // Mode 2: the same forces; the matrix untouched.
        FArray<double> vfg2(neq), d2(neq);
        d2.fill(7.0);
        run(1, asse.nkg, 1, 0, 2, d2, vkgs, vkgi, vfg2);
        for (int j = 1; j <= neq; ++j) {
            EXPECT_EQ(vfg2(j), vfg(j));
            EXPECT_EQ(d2(j), 7.0);
        }
    }
}

TEST_F(Assembly, BlocksOnTheWorkFileAreTheInMemoryTriangle) {
    acdir.ndir = 16;
    for (int32_t nsym : {0, 1}) {
        SCOPED_TRACE(nsym);
        asse.nsym = nsym;
        in_memory_plan();
        FArray<double> d1(neq), s1(asse.nkg), i1(asse.nkg), f1(neq);
        run(1, asse.nkg, asse.nkg / acdir.ndir + 1, 0, 0, d1, s1, i1, f1);

        // On entry nbloc is the number of blocks the plan has room for, on return the number used,
        // so it is renewed in each pass.
        int32_t nbloc = 500;
        const int32_t lbloc = 20;
        eqbloc(model::kld.view(), lbloc, nbloc, neq, keb.view(), kpb.view());
        ASSERT_GE(nbloc, 3);
        const int32_t nrec = lbloc / acdir.ndir + 1;
        // The second pass reuses unit 15, so the file of the first has to be closed.
        io_close(15, true);
        open_work(15, "blocks.dat");
        FArray<double> d2(neq), s2(2 * lbloc), i2(2 * lbloc), f2(neq);
        run(nbloc, lbloc, nrec, 15, 0, d2, s2, i2, f2);
        for (int j = 1; j <= neq; ++j) EXPECT_EQ(d2(j), d1(j)) << j;
        FArray<double> buf(lbloc);
        // A block of 20 terms takes 20 / 16 + 1 = 2 records. A non-symmetric block stores its
        // upper part, then its lower part, so block 2 begins at record 5 and its lower part at 7;
        // a symmetric block 2 begins at 3.
        const int32_t stride = nsym ? 2 * nrec : nrec;
        for (int32_t b = 1; b <= nbloc; ++b) {
            const int64_t o = model::kld(keb(b)) - 1;
            for (int part = 0; part <= nsym; ++part) {
                lectur(15, (b - 1) * stride + 1 + part * nrec, buf.view(), lbloc);
                for (int64_t p = model::kld(keb(b)); p < model::kld(keb(b + 1)); ++p)
                    ASSERT_EQ(buf(p - o), part ? i1(p) : s1(p)) << b << " " << p;
            }
        }
        // The blocked matrix factorises and solves as in memory.
        if (nsym == 0) {
            FArray<double> rhs(neq), x1(neq), x2(neq);
            for (int i = 1; i <= neq; ++i) x1(i) = x2(i) = std::cos(i);
            FArray<int32_t> keb1{1, neq + 1}, kpb1{1};
            int32_t ipiv = 1;
            sol0(s1.view(), d1.view(), x1.view(), model::kld.view(), neq, keb1.view(), kpb1.view(), 0, 0, 1,
                 asse.nkg, 1, 1, ipiv);
            sol0(s2.view(), d2.view(), x2.view(), model::kld.view(), neq, keb.view(), kpb.view(), 15, 15, nbloc,
                 lbloc, nrec, 1, ipiv);
            EXPECT_EQ(ipiv, 1);
            // Bitwise equality asks for the same operations in the same order, which a tolerance
            // would not show.
            for (int i = 1; i <= neq; ++i) ASSERT_EQ(std::memcmp(&x1(i), &x2(i), 8), 0) << i;
        }
    }
}

TEST_F(Assembly, PrescribedForcesWithoutNonZeroValues) {
    asse.nsym = 0;
    in_memory_plan();
    cond.nclnz = 0;
    FArray<double> d(neq), s(asse.nkg), si(1), f(neq);
    d.fill(7.0);
    // Mode 2 has to clear the forces itself: with nclnz = 0 nothing is added, yet the 3.0 must be
    // gone.
    f.fill(3.0);
    run(1, asse.nkg, 1, 0, 2, d, s, si, f);
    for (int j = 1; j <= neq; ++j) {
        EXPECT_EQ(f(j), 0.0);
        EXPECT_EQ(d(j), 7.0);
    }
}

TEST_F(Assembly, InactiveGroupsAndLaterPhasesAreSkipped) {
    asse.nsym = 0;
    in_memory_plan();
    FArray<double> all(neq), s(asse.nkg), si(1), f(neq);
    run(1, asse.nkg, 1, 0, 0, all, s, si, f);
    // Group 2 inactive by its flag, then by its phase.
    model::kprop(elem.ncg + elem.ncg - 1) = 0;
    FArray<double> by_flag(neq);
    run(1, asse.nkg, 1, 0, 0, by_flag, s, si, f);
    model::kprop(elem.ncg + elem.ncg - 1) = 1;
    murta.words(1) = 1;
    murta.words(2) = 0;
    // With word 1 set, word g + 1 is the phase of group g: group 2 has 4 and is left out while
    // incr is 3, group 1 has 0 and takes part.
    murta.words(3) = 4;
    bfgs.incr = 3;
    FArray<double> by_phase(neq);
    run(1, asse.nkg, 1, 0, 0, by_phase, s, si, f);
    // The dense sum knows the flag but not the phase, so the flag is cleared again to leave group
    // 2 out of the reference.
    model::kprop(elem.ncg + elem.ncg - 1) = 0;
    dense_reference();
    double differs = 0.0;
    for (int j = 1; j <= neq; ++j) {
        EXPECT_NEAR(by_flag(j), dense[j][j], 1e-12);
        EXPECT_EQ(by_phase(j), by_flag(j));
        differs += std::fabs(all(j) - by_flag(j));
    }
    // Without this the test would also pass if group 2 added nothing to the diagonal.
    EXPECT_GT(differs, 0.0);
}

TEST(AssemblyPieces, SameEquationTwiceAndVectors) {
    // Two element dofs on equation 2: all four terms on the diagonal.
    FArray<int32_t> loce{2, 2, 1, 0};
    FArray<int64_t> kld{1, 1, 2};
    FArray<double> ke{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // packed 4 x 4
    FArray<double> up(1), d(2);
    // Dof 4 has equation 0, so words 7 to 10 of ke, its column, are dropped.
    ask0(4, 1, 2, loce.view(), kld.view(), ke.view(), up.view(), d.view());
    // k(1, 1) + 2 k(1, 2) + k(2, 2): the packed off-diagonal term counts twice, since both (1, 2)
    // and (2, 1) fall on the diagonal.
    EXPECT_EQ(d(2), 1.0 + 2.0 + 2.0 + 3.0);
    EXPECT_EQ(d(1), 6.0);
    EXPECT_EQ(up(1), 4.0 + 5.0); // k(1, 3) and k(2, 3)

    FArray<double> global(3), fe{1.0, 2.0, 4.0, 8.0};
    // A negative number adds to the equation of its absolute value and 0 is dropped: 1 + 8 goes to
    // equation 3, 2 to equation 1, and 4 nowhere.
    FArray<int32_t> l2{3, -1, 0, 3};
    asf(l2.view(), global.view(), fe.view(), 4);
    EXPECT_EQ(global(1), 2.0);
    EXPECT_EQ(global(3), 9.0);
}

TEST_F(Assembly, LoadCasesPackedToTheEquations) {
    // Two cases, the second with element stresses.
    codl.ndlt = 4;
    elem.nelt = 2;
    cont.nsig = 1;
    cchar.nchar = 2;
    IoOpenSpec spec;
    spec.form = IoForm::Unformatted;
    spec.name = "loads.bin";
    ASSERT_EQ(io_open(22, spec), IO_OK);
    fchar.unit_vectors = 22;
    for (int c = 1; c <= 2; ++c) {
        BigEndianWriter w;
        for (int i = 1; i <= 4; ++i) w.put_r8(10.0 * c + i);
        w.put_i4(c - 1);
        io_write_record(22, w.bytes());
        if (c == 2) {
            w.clear();
            w.put_r8(0.5);
            w.put_r8(1.5);
            io_write_record(22, w.bytes());
        }
    }
    FArray<int32_t> kneq{0, 1, -1, 2};
    FArray<double> work(4), vfg(4), sig{1.0, 1.0}, sigw(2);
    int32_t flag = -1;
    // Dofs 2 and 4 have positive equations, so two of the four values are kept per case, one case
    // after the other: 12, 14, then 22, 24. The stresses 0.5 and 1.5 are added to the 1.0 already
    // in sig.
    calvch(kneq, 2, work.view(), vfg.view(), sig.view(), sigw.view(), flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(vfg(1), 12.0);
    EXPECT_EQ(vfg(2), 14.0);
    EXPECT_EQ(vfg(3), 22.0);
    EXPECT_EQ(vfg(4), 24.0);
    EXPECT_EQ(sig(1), 1.5);
    EXPECT_EQ(sig(2), 2.5);
    EXPECT_EQ(sigw(1), 0.0);

    FArray<double> vectors(8), stresses(2);
    // No dof is dropped here: 11 to 14, then 21 to 24. The test does not rewind unit 22 between
    // the two readers, so positioning it is left to them.
    calvch2(4, 2, vectors.view(), stresses.view());
    EXPECT_EQ(vectors(1), 11.0);
    EXPECT_EQ(vectors(8), 24.0);
    EXPECT_EQ(stresses(2), 1.5);
}

} // namespace
} // namespace voran
