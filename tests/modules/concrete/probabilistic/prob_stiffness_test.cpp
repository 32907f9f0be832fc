// The interface stiffness update of module PROB on a strip of three FDQ6
// between MBT6: after state changes the stored skyline blocks equal a fresh
// assembly with the final states (one block, and a plan of several blocks
// where interfaces span the two blocks of a pair and two pairs), the codes
// settle, and the prints by MEXE; the interface stress increments by hand
// (K jump / E); the convergence measures on small vectors and the loads of
// an increment from the load-case file.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "tests/modules/concrete/probabilistic/prob_strip.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class ProbStiffness : public testing::ProbStrip {
  protected:
    static constexpr int32_t kUnit = 15;
    int32_t neq = 0;
    int64_t nkg = 0;
    FArray<int32_t> keb = FArray<int32_t>(65), kpb = FArray<int32_t>(64);
    FArray<double> vkgd, vkgs;
    FArray<int32_t> reclosed = FArray<int32_t>(9);
    std::vector<double> base_d, base_s;

    void SetUp() override {
        ProbStrip::SetUp();
        build(3);
        neq = reso.neq;
        nkg = model::kld(neq + 1) - 1;
        // A matrix of the solids stands for the stored part of the others.
        base_d.resize(size_t(neq) + 1);
        base_s.resize(size_t(nkg) + 1);
        for (int32_t i = 1; i <= neq; ++i) base_d[size_t(i)] = 100.0 + i;
        for (int64_t p = 1; p <= nkg; ++p) base_s[size_t(p)] = 1e-3 * double(p);
        IoOpenSpec spec;
        spec.name = "blocks.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(kUnit, spec), IO_OK);
    }

    // The packed stiffness of interface element ie with the point states s
    // (not transitional), as a fresh assembly computes it.
    std::vector<double> element_matrix(int32_t ie, const std::vector<int32_t> &s, int32_t &ndle) {
        int32_t nnel = 0, prescribed = 0, npi = 0;
        cacore(model::knte, model::kpnte, ie, model::vcorg, vcore.view(), 2, nnel);
        cacrep(model::knte, model::kpnte, ie, model::krepn, model::vrepv, cond.nrep, 2, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        caloce(model::knte, model::kpnte, ie, model::kdlnc, model::kneq, kloce.view(), prescribed, model::ktype(ie),
               codl.ndln, nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, ie, model::kprop, kinte.view(), fint.unit,
               vint.view(), pint.lpint, npi);
        // Restart decoding: the states from the element state value.
        double value = 100.0 * s[0] + 10.0 * s[1] + s[2];
        frep.read_unit = 1;
        ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, ie, model::kpgre(ie));
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vke = vke.view();
        c.vint = vint.view();
        c.vpts = FView<double>(&value, 1);
        c.vlong = vpte.at(int64_t{ie - 1} * 6 + 1);
        call_element(c, elem06, ie, nnel, ndle, model::ktype(ie), npi, 2);
        frep.read_unit = 0;
        return std::vector<double>(vke.data(), vke.data() + ndle * (ndle + 1) / 2);
    }

    // The whole matrix: the base plus the interfaces with states s[k].
    void fresh(const std::vector<std::vector<int32_t>> &s, std::vector<double> &d, std::vector<double> &t) {
        d = base_d;
        t = base_s;
        for (int32_t k = 1; k <= n; ++k) {
            int32_t ndle = 0;
            std::vector<double> ke = element_matrix(fd(k), s[size_t(k - 1)], ndle);
            ask0(ndle, 1, neq, kloce.view(), model::kld.view(), FView<double>(ke.data(), int64_t(ke.size())),
                 FView<double>(t.data() + 1, nkg), FView<double>(d.data() + 1, neq));
        }
    }

    // Stores the matrix (d, t) in the blocks of the plan (keb, nbloc).
    void store(const std::vector<double> &d, const std::vector<double> &t, int32_t nbloc, int32_t lbloc) {
        vkgd.allocate(neq);
        for (int32_t i = 1; i <= neq; ++i) vkgd(i) = d[size_t(i)];
        vkgs.allocate(2 * int64_t{lbloc});
        FArray<double> buf(lbloc);
        for (int32_t b = 1; b <= nbloc; ++b) {
            buf.fill(0.0);
            const int64_t o = model::kld(keb(b)) - 1;
            for (int64_t p = model::kld(keb(b)); p < model::kld(keb(b + 1)); ++p) buf(p - o) = t[size_t(p)];
            ecrit(kUnit, block_record(b, lbloc / acdir.ndir + 1), buf.view(), lbloc);
        }
    }

    void fasstc_(int32_t nbloc, int32_t lbloc, int32_t unit = kUnit) {
        fasstc(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::kneq, model::kld.view(), model::knemm, kinte.view(), keb.view(), kloce.view(),
               vcore.view(), vke.view(), vint.view(), vkgd.view(), vkgs.view(), vpte.view(), ktac.view(),
               reclosed.view(), unit, nbloc, lbloc, lbloc / acdir.ndir + 1, model::krepn, model::vrepv, 22);
    }

    // The stored blocks against the matrix (d, t).
    void expect_stored(const std::vector<double> &d, const std::vector<double> &t, int32_t nbloc, int32_t lbloc) {
        double scale = 0.0;
        for (double v : d) scale = std::max(scale, std::fabs(v));
        for (int32_t i = 1; i <= neq; ++i) EXPECT_NEAR(vkgd(i), d[size_t(i)], 1e-12 * scale) << i;
        FArray<double> buf(lbloc);
        for (int32_t b = 1; b <= nbloc; ++b) {
            lectur(kUnit, block_record(b, lbloc / acdir.ndir + 1), buf.view(), lbloc);
            const int64_t o = model::kld(keb(b)) - 1;
            for (int64_t p = model::kld(keb(b)); p < model::kld(keb(b + 1)); ++p)
                ASSERT_NEAR(buf(p - o), t[size_t(p)], 1e-12 * scale) << b << " " << p;
        }
    }

    // The current codes (half 1) and the settled ones (half 2).
    void set_states(const std::vector<std::vector<int32_t>> &s, int32_t half) {
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t p = 1; p <= 3; ++p) ktac(9 * (half - 1) + 3 * (k - 1) + p) = s[size_t(k - 1)][size_t(p - 1)];
    }

    // Initial states stored, transitional states set, fasstc, then the
    // final states against a fresh assembly.
    void change_and_check(int32_t nbloc, int32_t lbloc) {
        const std::vector<std::vector<int32_t>> initial{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
            transitional{{-1, -1, -1}, {2, 0, 2}, {5, 6, 1}}, final_states{{0, 0, 0}, {2, 0, 2}, {3, 4, 1}};
        std::vector<double> d, t;
        fresh(initial, d, t);
        store(d, t, nbloc, lbloc);
        set_states(initial, 2);
        set_states(transitional, 1);
        fasstc_(nbloc, lbloc);
        fresh(final_states, d, t);
        expect_stored(d, t, nbloc, lbloc);
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t p = 1; p <= 3; ++p) {
                const int32_t s = final_states[size_t(k - 1)][size_t(p - 1)];
                EXPECT_EQ(state(k, p), s) << k << " " << p;
                // The settled half follows the settled codes; 2 waits.
                EXPECT_EQ(ktac(9 + 3 * (k - 1) + p), s == 2 ? 0 : s) << k << " " << p;
            }
    }
};

TEST_F(ProbStiffness, OneBlockOnTheWorkFileBecomesTheFreshAssembly) {
    keb(1) = 1;
    keb(2) = neq + 1;
    change_and_check(1, int32_t(nkg));
    EXPECT_EQ(listing().find("DIAGONALE"), std::string::npos) << "MEXE 0 prints nothing";
}

TEST_F(ProbStiffness, BlocksOfAPlanBecomeTheFreshAssembly) {
    // The first plan in which interface 1 spans the two blocks of pair 1
    // and interface 3 spans two pairs.
    int32_t nbloc = 0, lbloc = 0;
    bool found = false;
    int32_t highest = 1;
    for (int32_t j = 1; j <= neq; ++j) highest = std::max<int32_t>(highest, int32_t(model::kld(j + 1) - model::kld(j)));
    for (lbloc = highest; lbloc < nkg && !found; ++lbloc) {
        nbloc = 64;
        eqbloc(model::kld.view(), lbloc, nbloc, neq, keb.view(), kpb.view());
        if (nbloc < 3) break;
        const auto lo = [](int32_t k) { return model::knemm(2 * (6 + k) - 1); };
        const auto hi = [](int32_t k) { return model::knemm(2 * (6 + k)); };
        const bool pair = lo(1) < keb(2) && hi(1) >= keb(2) && hi(1) < keb(3);
        const bool two_pairs = lo(3) < keb(3) && hi(3) >= keb(3);
        found = pair && two_pairs;
        if (found) break;
    }
    ASSERT_TRUE(found);
    ASSERT_GE(nbloc, 3);
    change_and_check(nbloc, lbloc);
}

// A re-closed pair (code 2) keeps its code to the end of the increment, and
// its stiffness enters the matrix once: the rebuilds that follow, for other
// pairs or for none, leave it as it is.  Interface 2 is open; its pairs 1
// and 3 are re-closed, then interface 1 opens in a second rebuild, then a
// third has nothing to do.
TEST_F(ProbStiffness, AReclosedPairEntersTheMatrixOnce) {
    keb(1) = 1;
    keb(2) = neq + 1;
    const int32_t lbloc = int32_t(nkg);
    const std::vector<std::vector<int32_t>> initial{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}};
    std::vector<double> d, t;
    fresh(initial, d, t);
    store(d, t, 1, lbloc);
    set_states(initial, 2);
    set_states({{1, 1, 1}, {2, 0, 2}, {1, 1, 1}}, 1);
    fasstc_(1, lbloc);
    fresh({{1, 1, 1}, {1, 0, 1}, {1, 1, 1}}, d, t);
    expect_stored(d, t, 1, lbloc);
    state(1, 1) = state(1, 2) = state(1, 3) = -1;
    fasstc_(1, lbloc);
    fasstc_(1, lbloc);
    fresh({{0, 0, 0}, {1, 0, 1}, {1, 1, 1}}, d, t);
    expect_stored(d, t, 1, lbloc);
    EXPECT_EQ(state(2, 1), 2);
    EXPECT_EQ(state(2, 3), 2);
}

TEST_F(ProbStiffness, UnchangedStatesTouchNoBlockAndPrintsFollowMexe) {
    keb(1) = 1;
    keb(2) = neq + 1;
    const int32_t lbloc = int32_t(nkg);
    vkgd.allocate(neq);
    vkgs.allocate(2 * int64_t{lbloc});
    ktac.fill(1);
    state(2, 2) = 3;
    esexe.mexe = 12;
    fasstc_(1, lbloc, 99); // unit 99 is not open: no block is read
    std::string l = listing();
    EXPECT_NE(l.find("DIAGONALE DE KG"), std::string::npos);
    EXPECT_EQ(l.find("BLOC DU TRIANGLE"), std::string::npos);

    std::vector<double> d, t;
    fresh({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, d, t);
    store(d, t, 1, lbloc);
    for (const auto &[mexe, diagonal, bloc, element] :
         {std::tuple{10, false, false, false}, std::tuple{11, true, false, false}, std::tuple{12, true, true, false},
          std::tuple{13, true, true, true}}) {
        ktac.fill(1);
        state(1, 1) = -1;
        esexe.mexe = mexe;
        const size_t before = listing().size();
        fasstc_(1, lbloc);
        l = listing().substr(before);
        EXPECT_EQ(l.find("DIAGONALE DE KG") != std::string::npos, diagonal) << mexe;
        EXPECT_EQ(l.find("BLOC DU TRIANGLE SUPERIEUR DE KG N0:    1") != std::string::npos, bloc) << mexe;
        EXPECT_EQ(l.find("MATRICE ELEMENTAIRE, ELEMENT:    7  ICOD= 22") != std::string::npos, element) << mexe;
    }
}

TEST_F(ProbStiffness, StressIncrementsOfTheInterfacePoints) {
    // Interface 1 open everywhere, interface 2 re-closed, in contact and
    // open; its face 2 lifted by 1e-4: SN = K 1e-4 / EPTAC = 100.
    ktac.fill(1);
    for (int32_t p = 1; p <= 3; ++p) state(1, p) = 0;
    state(2, 1) = 2;
    state(2, 3) = 0;
    move_upper(vui, 2, 0.0, 1e-4);
    vsig.fill(7.0);
    fconlc(model::knte, model::kpnte, model::kpgre, model::ktype, kinte.view(), vint.view(), model::kdlnc,
           model::kneq, kloce.view(), vpte.view(), model::vdimp.view(), vdle.view(), model::kprop, model::vprop,
           model::vcorg, vcore.view(), vcone.view(), vui.view(), ktac.view(), vsig.at(37), model::krepn,
           model::vrepv);
    const auto inc = [&](int32_t k, int32_t p, int32_t c) { return vsig(36 + 12 * (k - 1) + 4 * (p - 1) + c); };
    for (int32_t p = 1; p <= 3; ++p)
        for (int32_t c = 1; c <= 4; ++c) EXPECT_EQ(inc(1, p, c), 0.0) << p << c;
    for (int32_t p = 1; p <= 2; ++p) {
        EXPECT_NEAR(inc(2, p, 2), 100.0, 1e-9) << p;
        EXPECT_NEAR(inc(2, p, 3), 0.0, 1e-9) << p;
    }
    EXPECT_EQ(inc(2, 3, 2), 0.0);
    EXPECT_EQ(vsig(1), 7.0) << "the stresses themselves are left";
    EXPECT_EQ(state(2, 1), 2);
}

TEST_F(ProbStiffness, ConvergenceMeasuresByHand) {
    reso.neq = 3;
    tact1.word(1) = 0.5;
    std::vector<double> vui{1, 2, 2}, vut{3, 0, 4}, vres{1, 0, 1}, vpj{2, 2, 1};
    const auto view = [](std::vector<double> &v) { return FView<double>(v.data(), 3); };
    double rres = -1.0, rene = -1.0, rdep = -1.0;
    int32_t iconv = -1;
    const auto run = [&](int32_t iter, int32_t niter, double tol, double rnorm) {
        fconvt(view(vui), view(vut), view(vres), view(vpj), rnorm, iter, niter, iconv, tol, rres, rene, rdep, 1);
        fconvt(view(vui), view(vut), view(vres), view(vpj), rnorm, iter, niter, iconv, tol, rres, rene, rdep, 2);
    };
    // RDEP = sqrt(9 / 25), RENE = |3 / (0.5 x 10)|, RRES = sqrt(2) / (0.5 x 2).
    run(2, 5, 0.1, 2.0);
    EXPECT_DOUBLE_EQ(rdep, 0.6);
    EXPECT_DOUBLE_EQ(rene, 0.6);
    EXPECT_DOUBLE_EQ(rres, std::sqrt(2.0));
    EXPECT_EQ(iconv, 0);
    run(5, 5, 0.1, 2.0);
    EXPECT_EQ(iconv, 1) << "the iteration limit";
    run(2, 5, 2.0, 2.0);
    EXPECT_EQ(iconv, 1) << "all three within TOL";
    run(2, 5, 0.1, 0.0);
    EXPECT_DOUBLE_EQ(rres, std::sqrt(2.0)) << "unscaled without a load norm";

    // Iteration 1: RENE = RDEP = 0; a zero residual converges only when
    // TOL >= 0.
    vres = {0, 0, 0};
    run(1, 5, 0.0, 2.0);
    EXPECT_EQ(rene, 0.0);
    EXPECT_EQ(rdep, 0.0);
    EXPECT_EQ(iconv, 1);
    run(1, 5, -1.0, 2.0);
    EXPECT_EQ(iconv, 0);
    run(2, 5, -1.0, 2.0);
    EXPECT_EQ(iconv, 1) << "a zero residual past the first iteration";
    vut = {0, 0, 0};
    run(2, 5, -1.0, 2.0);
    EXPECT_EQ(rdep, 0.0) << "no displacement";
}

TEST_F(ProbStiffness, LoadsOfAnIncrementFromTheLoadCaseFile) {
    codl.ndlt = 2;
    elem.nelt = 1;
    cont.nsig = 3;
    cchar.nchar = 2;
    IoOpenSpec scratch;
    scratch.form = IoForm::Unformatted;
    scratch.status = IoStatus::Scratch;
    ASSERT_EQ(io_open(30, scratch), IO_OK);
    fchar.unit_vectors = 30;
    const auto write_case = [](double a, double b, int32_t flag) {
        BigEndianWriter w;
        w.put_r8(a);
        w.put_r8(b);
        w.put_i4(flag);
        ASSERT_EQ(io_write_record(fchar.unit_vectors, w.bytes()), IO_OK);
        if (flag == 0) return;
        BigEndianWriter s;
        for (int i = 0; i < 3; ++i) s.put_r8(99.0);
        ASSERT_EQ(io_write_record(fchar.unit_vectors, s.bytes()), IO_OK);
    };
    write_case(1.0, 2.0, 1);
    write_case(10.0, 20.0, 0);
    // Factors of increment 2 of 2: 0.5 for case 1, 2 for case 2.
    std::vector<double> vpj(2), vtrav{5.0, 5.0}, vft{9.0, 0.5, 9.0, 2.0, 9.0, 9.0};
    const auto fcharg_ = [&] {
        fcharg(FView<double>(vpj.data(), 2), FView<double>(vtrav.data(), 2), FView<double>(vft.data(), 6), 2, 2);
    };
    fcharg_();
    EXPECT_EQ(vtrav, (std::vector<double>{20.5, 41.0}));
    EXPECT_EQ(vpj, (std::vector<double>{10.0, 20.0}));

    // A file shorter than its NCAS cases stops naming it.
    cchar.nchar = 3;
    EXPECT_EQ(exit_status_of(fcharg_), 1);
    EXPECT_NE(errors().find("FCHARG : FICHIER DES CAS DE CHARGE (UNITE " + std::to_string(fchar.unit_vectors) +
                            ") : CAS 3 SUR 3 ILLISIBLE"),
              std::string::npos)
        << errors();
}

} // namespace
} // namespace voran
