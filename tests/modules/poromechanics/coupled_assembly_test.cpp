// Assembly and result loops of the poromechanics modules on the spring grid:
// assmp gives skyline assembly's matrix and prescribed forces with every
// group taking part, gathers its two vectors into the element unknowns, and
// contmp stores, adds or keeps the element results and pages the states.
#include "modules/poromechanics/coupled_modules.hpp"

#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/support/spring_grid.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

// The element unknowns that the last call of the recording family saw.
std::vector<double> seen;

// Copies the 2 * IDLE gathered values before handing over to the spring family, so the matrix is
// the same as without the recording. Each call replaces the earlier copy: after a loop over the
// elements only the last element's values remain.
void recording_family(ElementCall &c) {
    seen.assign(&c.vdle(1), &c.vdle(1) + 2 * c.idle);
    testing::spring_family(c);
}

// Results of element e: 10 e + k; its state counts the calls.
void result_family(ElementCall &c) {
    // The value names its element and its rank: result 2 of element 3 is 32, so a result written
    // to the wrong place shows up.
    for (int32_t k = 1; k <= cont.nsig; ++k) c.vpts(k) = 10.0 * c.ie + k;
    c.vlong(1) += 1.0;
}

// Spring grid with the work arrays both assembly routines need. They are sized for elements of
// four unknowns: 16 matrix terms, 4 forces, and 8 gathered values because assmp gathers two
// vectors where skyline assembly gathers one. The tests read KLOCE after a run, so its content
// must survive the call.
class CoupledAssembly : public testing::FeFixture {
  protected:
    int32_t nelt = 0, neq = 0;
    FArray<int32_t> kinte, keb = FArray<int32_t>(3);
    FArray<int32_t> kloce = FArray<int32_t>(4);
    FArray<double> vcore = FArray<double>(4), vke = FArray<double>(16), vfe = FArray<double>(4),
                   vdle = FArray<double>(8), vint = FArray<double>(1), velem = FArray<double>(8),
                   vnoli = FArray<double>(1), none = FArray<double>(1);

    void SetUp() override {
        FeFixture::SetUp();
        // Sets NEQ as well as returning the element count; both must be known before the
        // allocation and the block bounds below.
        nelt = testing::build_spring_grid(5, 3, neq);
        kinte.allocate(2 * nelt);
        // Block b covers equations KEB(b) to KEB(b + 1) - 1, so these two entries make one block
        // of the whole system.
        keb(1) = 1;
        keb(2) = neq + 1;
    }

    struct Result {
        FArray<double> d, s, i, r;
    };
    // Reference run in memory: work unit 0 and a single block as long as the whole skyline.
    Result run_assem(int32_t mode) {
        Result x{FArray<double>(neq), FArray<double>(asse.nkg), FArray<double>(asse.nkg), FArray<double>(neq)};
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, 0, 1, asse.nkg, 1, mode, kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(),
              vint.view(), velem.view(), vnoli.view(), x.d.view(), x.s.view(), x.i.view(), x.r.view(), 2,
              &testing::spring_family);
        return x;
    }
    Result run_assmp(int32_t mode, FArray<double> &u1, FArray<double> &u2, int32_t gather, ElementRoutine routine) {
        Result x{FArray<double>(neq), FArray<double>(asse.nkg), FArray<double>(asse.nkg), FArray<double>(neq)};
        // A marker, not a start value: a mode that must leave D alone has to give back 7.0 in
        // every entry.
        x.d.fill(7.0);
        FArray<double> p1 = FArray<double>{100.0, 200.0}, p2 = FArray<double>{300.0, 400.0};
        assmp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, u1.view(), p1.view(),
              u2.view(), p2.view(), gather, fint, 0, 1, asse.nkg, 1, mode, kloce.view(), vcore.view(), vke.view(),
              vfe.view(), vdle.view(), vint.view(), velem.view(), vnoli.view(), x.d.view(), x.s.view(), x.i.view(),
              x.r.view(), 2, routine);
        return x;
    }
};

TEST_F(CoupledAssembly, EveryGroupTakesPartAndBothVectorsAreGathered) {
    FArray<double> u1(neq), u2(neq);
    // The size gives the equation and the sign gives the vector, so a swapped or shifted gathering
    // cannot go unseen.
    for (int32_t k = 1; k <= neq; ++k) {
        u1(k) = k;
        u2(k) = -k;
    }
    for (int32_t nsym : {0, 1}) {
        SCOPED_TRACE(nsym);
        asse.nsym = nsym;
        const Result ref = run_assem(1);
        // Group 2 switched off: skyline assembly drops it, assmp keeps it.
        model::kprop(elem.ncg + elem.ncg - 1) = 0;
        const Result got = run_assmp(1, u1, u2, 1, &recording_family);
        // Switched on again before the next pass, whose skyline reference needs both groups.
        // Properties lie NCG to a group, hence entry NCG - 1 of group 2 is at NCG + NCG - 1.
        model::kprop(elem.ncg + elem.ncg - 1) = 1;
        // Equality is exact, without tolerance: assmp has to reproduce the sums to the last bit.
        for (int32_t j = 1; j <= neq; ++j) {
            EXPECT_EQ(got.d(j), ref.d(j));
            EXPECT_EQ(got.r(j), ref.r(j));
        }
        for (int64_t p = 1; p <= asse.nkg; ++p) {
            EXPECT_EQ(got.s(p), ref.s(p));
            if (nsym) {
                EXPECT_EQ(got.i(p), ref.i(p));
            }
        }
        // The last element's unknowns: u1 then u2 at its equations.
        ASSERT_EQ(seen.size(), 8u);
        // KLOCE is overwritten element by element and now holds the last element's equations. Only
        // a positive number can index u1 and u2, hence the assertion before the reads.
        for (int32_t k = 1; k <= 4; ++k) {
            const int32_t e = kloce(k);
            ASSERT_GT(e, 0);
            EXPECT_EQ(seen[size_t(k - 1)], u1(e));
            EXPECT_EQ(seen[size_t(4 + k - 1)], u2(e));
        }
        // Mode 2: the forces of the prescribed values only, D untouched.
        const Result forces = run_assmp(2, u1, u2, 0, &testing::spring_family);
        for (int32_t j = 1; j <= neq; ++j) {
            EXPECT_EQ(forces.r(j), ref.r(j));
            EXPECT_EQ(forces.d(j), 7.0);
        }
    }
}

TEST_F(CoupledAssembly, ResultLoopStoresAddsOrKeeps) {
    cont.nsig = 3;
    lvec.lbuf = 100000000;
    lvec.npage = 1;
    FArray<double> vres(int64_t(nelt) * 3), vlong(nelt), u(neq), p(2);
    // Starting from 1 rather than 0 separates the modes: keeping leaves 1, storing gives 10 e + 2,
    // and adding by mistake would give 10 e + 3.
    vres.fill(1.0);
    vlong.fill(0.0);
    u.fill(0.0);
    p.fill(0.0);
    const auto run = [&](int32_t mode) {
        contmp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte.view(), fint, vlong.view(), 1, u.view(),
               p.view(), u.view(), p.view(), kloce.view(), vcore.view(), vdle.view(), vint.view(), velem.view(),
               vnoli.view(), vres.view(), mode, 71, &result_family);
    };
    // Mode 7 leaves the results alone but still calls the family, so this visit counts in the
    // states checked at the end.
    run(7);
    for (int32_t e = 1; e <= nelt; ++e) EXPECT_EQ(vres(3 * (e - 1) + 2), 1.0);
    run(0);
    for (int32_t e = 1; e <= nelt; ++e) EXPECT_EQ(vres(3 * (e - 1) + 2), 10.0 * e + 2);
    // Two additions on top of the stored value: for element 2, 22 becomes 44, then 66.
    run(1);
    run(1);
    for (int32_t e = 1; e <= nelt; ++e) {
        EXPECT_EQ(vres(3 * (e - 1) + 2), 3 * (10.0 * e + 2));
        EXPECT_EQ(vlong(e), 4.0); // four visits, each state paged back
    }
}

// The debug prints of the element matrices, blocks and diagonal, element and
// block numbers in five digits.
TEST_F(CoupledAssembly, DebugPrintsInFiveDigits) {
    IoOpenSpec listing;
    listing.name = "debug.list";
    listing.status = IoStatus::Replace;
    ASSERT_EQ(io_open(22, listing), IO_OK);
    esexe.listing_unit = 22;
    // The lower triangle is printed as a block of its own, which calls for the nonsymmetric
    // storage.
    asse.nsym = 1;
    esdbg.mdbg = 13;
    FArray<double> u(neq);
    u.fill(0.0);
    run_assmp(0, u, u, 0, &testing::spring_family);
    esdbg.mdbg = 0;
    // Closed before the file is read back, so that the text looked for below is complete on disk.
    io_close(22);
    const std::string out = read_file("debug.list");
    EXPECT_NE(out.find("          MATRICE ELEMENTAIRE, ELEMENT:    1  ICOD=    2\n"), std::string::npos);
    EXPECT_NE(out.find("          BLOC DU TRIANGLE SUPERIEUR DE KG N0:    1\n"), std::string::npos);
    EXPECT_NE(out.find("          BLOC DU TRIANGLE INFERIEUR DE KG N0:    1\n"), std::string::npos);
    EXPECT_NE(out.find("          DIAGONALE DE KG\n"), std::string::npos);
}

// Blocks on the work file: S(1), I(1), S(2), ... equal the in-memory
// triangles, whatever the number of blocks.
TEST_F(CoupledAssembly, BlocksOnTheWorkFile) {
    acdir.ndir = 16;
    FArray<double> u(neq);
    u.fill(0.0);
    for (int32_t nsym : {0, 1}) {
        SCOPED_TRACE(nsym);
        asse.nsym = nsym;
        keb(1) = 1;
        keb(2) = neq + 1;
        const Result mem = run_assmp(0, u, u, 0, &testing::spring_family);
        for (int32_t lbloc : {40, 20}) {
            // Goes in as the capacity of the tables and comes back as the number of blocks, so it
            // is set afresh for each block length. KB has one entry more for the end of the last
            // block.
            int32_t nbloc = 500;
            FArray<int32_t> kb(501), kpb(500);
            eqbloc(model::kld.view(), lbloc, nbloc, neq, kb.view(), kpb.view());
            ASSERT_GE(nbloc, 2);
            // Records per triangle block, rounded so that a full block fits: 40 / 16 + 1 = 3
            // records hold 48 reals, 20 / 16 + 1 = 2 hold 32.
            const int32_t nrec = lbloc / acdir.ndir + 1;
            // Unit 15 may still be open from the previous block length.
            io_close(15);
            open_work(15, "blocks.dat");
            FArray<double> d(neq), s2(2 * lbloc), i2(2 * lbloc), r(neq), p1 = FArray<double>{0.0, 0.0};
            assmp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
                  model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
                  model::knemm, kinte.view(), kb.view(), none.view(), 0, none.view(), 0, u.view(), p1.view(), u.view(),
                  p1.view(), 0, fint, 15, nbloc, lbloc, nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
                  vdle.view(), vint.view(), velem.view(), vnoli.view(), d.view(), s2.view(), i2.view(), r.view(), 2,
                  &testing::spring_family);
            for (int32_t j = 1; j <= neq; ++j) EXPECT_EQ(d(j), mem.d(j));
            FArray<double> buf(lbloc);
            // With both triangles on file a block takes twice the records. For LBLOC = 40 the
            // stride is 6: S(2) starts at record 7 and I(2) at record 10.
            const int32_t stride = nsym ? 2 * nrec : nrec;
            for (int32_t b = 1; b <= nbloc; ++b) {
                // Shift from skyline positions to places in the buffer: a block whose first term
                // is at position 41 has o = 40, and that term is read at buf(1).
                const int64_t o = model::kld(kb(b)) - 1;
                for (int part = 0; part <= nsym; ++part) {
                    lectur(15, (b - 1) * stride + 1 + part * nrec, buf.view(), lbloc);
                    // Stops at the first term of the next block; what lies behind the block's own
                    // terms in the buffer is not compared.
                    for (int64_t p = model::kld(kb(b)); p < model::kld(kb(b + 1)); ++p)
                        ASSERT_EQ(buf(p - o), part ? mem.i(p) : mem.s(p)) << nbloc << " " << b << " " << p;
                }
            }
        }
    }
}

} // namespace
} // namespace voran
