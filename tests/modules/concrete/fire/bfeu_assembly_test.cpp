// BFEU's assembly on a grid of springs with a test family: the matrix and
// the internal forces in memory and in three blocks on the work file, each
// element's vector added once; an element whose family does not answer
// adds nothing; the prescribed displacements on a hand-made system of three
// equations, in memory and in two blocks, behind a condition set that
// carries frame records; the convergence test; and the element result pass.
#include "modules/concrete/fire/bfeu_assembly.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "model/cond.hpp"
#include "model/numbering.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/support/spring_grid.hpp"

#include <cmath>
#include <map>
#include <vector>

namespace voran {
namespace {

std::map<int32_t, int32_t> g_computed; // element -> times computed

// Code 221: the springs' matrix and the vector e + 0.1 i by element dof i;
// 772: the result vector (e, icod, the sum of the x values of the two
// nodes).  Group 2 answers nothing.
void fire_family(ElementCall &c) {
    ++g_computed[c.ie];
    if (c.kprop(1) == 2) return;
    if (c.icod == 221) {
        testing::spring_family(c);
        for (int32_t i = 1; i <= 4; ++i) c.vfe(i) = c.ie + 0.1 * i;
    } else {
        c.vpts(1) = c.ie;
        c.vpts(2) = c.icod;
        c.vpts(3) = c.vdle(1) + c.vdle(3);
    }
}

class BfeuAssembly : public testing::FeFixture {
  protected:
    int32_t nelt = 0, neq = 0;
    FArray<int32_t> kinte, keb = FArray<int32_t>(501), kpb = FArray<int32_t>(500), ktrav;
    FArray<int32_t> kloce = FArray<int32_t>(4);
    FArray<double> vcore = FArray<double>(4), vke = FArray<double>(16), vfe = FArray<double>(4),
                   vdle = FArray<double>(8), vint = FArray<double>(1), vcone = FArray<double>(6),
                   vnoli = FArray<double>(1), vum, vther, none = FArray<double>(1);

    void SetUp() override {
        FeFixture::SetUp();
        nelt = testing::build_spring_grid(6, 4, neq);
        asse.nsym = 1;
        kinte.allocate(2 * nelt);
        ktrav.allocate(nelt);
        vum.allocate(codl.ndlt);
        vther.allocate(codl.ndlt);
        for (int32_t i = 1; i <= codl.ndlt; ++i) vum(i) = 0.01 * i;
        g_computed.clear();
    }
    void run(int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t unit, FArray<double> &vkgd, FArray<double> &vkgs,
             FArray<double> &vkgi, FArray<double> &vfgg) {
        assemb(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm, kinte.view(),
               keb.view(), vum.view(), model::vdimp.view(), vther.view(), fint, unit, nbloc, lbloc, nrec,
               kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(),
               vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), vfgg.view(), ktrav.view(), 221, &fire_family);
    }
    // sum of the element vectors by equation, each element once.
    std::vector<double> forces_once() {
        std::vector<double> f(neq + 1, 0.0);
        for (int32_t e = 1; e <= nelt; ++e) {
            if (model::kpgre(e) == 2) continue;
            for (int32_t k = 0; k < 2; ++k)
                for (int32_t d = 1; d <= 2; ++d) {
                    const int32_t q = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
                    if (q > 0) f[q] += e + 0.1 * (2 * k + d);
                }
        }
        return f;
    }
};

TEST_F(BfeuAssembly, ThreeBlocksOnTheWorkFileAreTheInMemoryMatrix) {
    // Group 2's springs answer nothing: an integer property tells the family.
    model::kprop(elem.ncg + 1) = 2;
    cond.nclnz = 0;
    keb(1) = 1;
    keb(2) = neq + 1;
    FArray<double> d1(neq), s1(asse.nkg), i1(asse.nkg), f1(neq);
    run(1, asse.nkg, 1, 0, d1, s1, i1, f1);
    for (int32_t e = 1; e <= nelt; ++e) EXPECT_EQ(g_computed[e], 1) << e;
    const std::vector<double> once = forces_once();
    for (int32_t q = 1; q <= neq; ++q) EXPECT_NEAR(f1(q), once[q], 1e-12) << q;

    // Three blocks: passes (1, 2) and (3).
    acdir.ndir = 16;
    int32_t lbloc = 0, nbloc = 0;
    for (lbloc = 20; lbloc < asse.nkg; ++lbloc) {
        nbloc = 500;
        eqbloc(model::kld.view(), lbloc, nbloc, neq, keb.view(), kpb.view());
        if (nbloc == 3) break;
    }
    ASSERT_EQ(nbloc, 3);
    const int32_t nrec = lbloc / acdir.ndir + 1;
    open_work(15, "blocks.dat");
    g_computed.clear();
    FArray<double> d3(neq), s3(2 * lbloc), i3(2 * lbloc), f3(neq);
    run(3, lbloc, nrec, 15, d3, s3, i3, f3);
    int32_t twice = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t lo = model::knemm(2 * e - 1), hi = model::knemm(2 * e);
        const bool in_12 = lo <= keb(3) - 1 && hi >= keb(1), in_3 = lo <= keb(4) - 1 && hi >= keb(3);
        EXPECT_EQ(g_computed[e], int32_t(in_12) + int32_t(in_3)) << e;
        twice += in_12 && in_3;
    }
    EXPECT_GT(twice, 0);
    for (int32_t q = 1; q <= neq; ++q) {
        EXPECT_EQ(d3(q), d1(q)) << q;
        EXPECT_NEAR(f3(q), once[q], 1e-12) << q;
    }
    FArray<double> buf(lbloc);
    for (int32_t b = 1; b <= 3; ++b) {
        const int64_t o = model::kld(keb(b)) - 1;
        for (int32_t part = 0; part < 2; ++part) {
            lectur(15, 1 + 2 * nrec * (b - 1) + part * nrec, buf.view(), lbloc);
            for (int64_t p = model::kld(keb(b)); p < model::kld(keb(b + 1)); ++p)
                ASSERT_EQ(buf(p - o), part ? i1(p) : s1(p)) << b << " " << p;
        }
    }
    // With non-zero prescribed values every element is computed in the
    // first pass; the vectors still count once.
    cond.nclnz = 2;
    g_computed.clear();
    run(3, lbloc, nrec, 15, d3, s3, i3, f3);
    for (int32_t e = 1; e <= nelt; ++e) EXPECT_GE(g_computed[e], 1) << e;
    for (int32_t q = 1; q <= neq; ++q) EXPECT_NEAR(f3(q), once[q], 1e-12) << q;
}

TEST_F(BfeuAssembly, DebugPrintsOfElementsBlocksAndDiagonal) {
    cond.nclnz = 0;
    keb(1) = 1;
    keb(2) = neq + 1;
    FArray<double> d1(neq), s1(asse.nkg), i1(asse.nkg), f1(neq);
    esdbg.mdbg = 13;
    run(1, asse.nkg, 1, 0, d1, s1, i1, f1);
    const std::string out = screen();
    EXPECT_NE(out.find("          MATRICE ELEMENTAIRE, ELEMENT:    1  ICOD=  221"), std::string::npos) << out;
    EXPECT_NE(out.find("          BLOC DU TRIANGLE SUPERIEUR DE KG N0:    1"), std::string::npos);
    EXPECT_NE(out.find("          BLOC DU TRIANGLE INFERIEUR DE KG N0:    1"), std::string::npos);
    EXPECT_NE(out.find("          DIAGONALE DE KG"), std::string::npos);
    // The 16 terms of the first element matrix: ten on a line, then six.
    const std::size_t at = out.find("MATRICE ELEMENTAIRE, ELEMENT:    1");
    const std::size_t first = out.find("\n     ", out.find('\n', at + 40));
    const std::size_t end1 = out.find('\n', first + 1), end2 = out.find('\n', end1 + 1);
    EXPECT_EQ(end1 - first - 1, 5u + 10 * 12) << out.substr(at, 400);
    EXPECT_EQ(end2 - end1 - 1, 5u + 6 * 12) << out.substr(at, 400);
    // Level 11: the diagonal only.
    esdbg.mdbg = 11;
    const std::size_t before = screen().size();
    run(1, asse.nkg, 1, 0, d1, s1, i1, f1);
    const std::string later = screen().substr(before);
    EXPECT_EQ(later.find("MATRICE ELEMENTAIRE"), std::string::npos);
    EXPECT_EQ(later.find("BLOC DU TRIANGLE"), std::string::npos);
    EXPECT_NE(later.find("DIAGONALE DE KG"), std::string::npos);
}

// An inactive group (group 2, whose springs would answer) takes no part:
// its elements are not computed, add nothing to the matrix or the forces,
// and get no results.
TEST_F(BfeuAssembly, AnInactiveGroupIsLeftOut) {
    cond.nclnz = 0;
    keb(1) = 1;
    keb(2) = neq + 1;
    FArray<double> d0(neq), s0(asse.nkg), i0(asse.nkg), f0(neq);
    model::kprop(elem.ncg + 1) = 2; // the matrix of group 1 alone
    run(1, asse.nkg, 1, 0, d0, s0, i0, f0);
    model::kprop(elem.ncg + 1) = 1;
    model::kprop(2 * elem.ncg - 1) = 0; // group 2 inactive
    g_computed.clear();
    FArray<double> d1(neq), s1(asse.nkg), i1(asse.nkg), f1(neq);
    run(1, asse.nkg, 1, 0, d1, s1, i1, f1);
    const std::vector<double> once = forces_once();
    for (int32_t e = 1; e <= nelt; ++e) EXPECT_EQ(g_computed[e], model::kpgre(e) == 2 ? 0 : 1) << e;
    for (int32_t q = 1; q <= neq; ++q) {
        EXPECT_EQ(d1(q), d0(q)) << q;
        EXPECT_NEAR(f1(q), once[q], 1e-12) << q;
    }
    for (int64_t p = 1; p <= asse.nkg; ++p) EXPECT_EQ(s1(p), s0(p)) << p;
    cont.nsig = 3;
    FArray<double> vcoel(2 * 3 * nelt);
    vcoel.fill(-1.0);
    g_computed.clear();
    contrend(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vum.view(),
             vther.view(), fint, kloce.view(), vcore.view(), vdle.view(), vint.view(), vnoli.view(), vcone.view(),
             vcoel.view(), 772, &fire_family);
    for (int32_t e = 1; e <= nelt; ++e) {
        if (model::kpgre(e) != 2) continue;
        EXPECT_EQ(g_computed[e], 0) << e;
        for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(vcoel(int64_t(e - 1) * 6 + i), 0.0) << e;
    }
}

TEST_F(BfeuAssembly, ResultPassCopiesEachElementsVectorAndClearsItFirst) {
    cont.nsig = 3;
    model::kprop(elem.ncg + 1) = 2; // group 2 answers nothing
    FArray<double> vcoel(2 * 3 * nelt);
    vcoel.fill(-1.0);
    contrend(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vum.view(),
             vther.view(), fint, kloce.view(), vcore.view(), vdle.view(), vint.view(), vnoli.view(), vcone.view(),
             vcoel.view(), 772, &fire_family);
    for (int32_t e = 1; e <= nelt; ++e) {
        const int64_t o = int64_t(e - 1) * 6;
        if (model::kpgre(e) == 2) {
            for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(vcoel(o + i), 0.0) << e;
            continue;
        }
        // The first x values of the two nodes, prescribed ones from vdimp.
        const auto value = [&](int32_t node) {
            const int32_t q = model::kneq(model::kdlnc(node) + 1);
            return q > 0 ? vum(q) : model::vdimp(-q);
        };
        EXPECT_EQ(vcoel(o + 1), e);
        EXPECT_EQ(vcoel(o + 2), 772.0);
        EXPECT_EQ(vcoel(o + 3), value(model::knte(2 * e - 1)) + value(model::knte(2 * e))) << e;
        for (int32_t i = 4; i <= 6; ++i) EXPECT_EQ(vcoel(o + i), 0.0);
    }
}

//   4 ---- 5 ---- 6      elements: 1 MBQ4 (1 2 5 4), 2 MBQ4 (2 3 6 5) of a
//   |      |      |      plane-strain group under law 7, 3 EB2 (3 6), an
//   1 ---- 2 ---- 3      exchange element left in the mesh (group 2)
class BfeuSolids : public testing::ModelSandbox {
  protected:
    FArray<int32_t> kinte = FArray<int32_t>(6), kloce = FArray<int32_t>(8), ktrav = FArray<int32_t>(12),
                    keb = FArray<int32_t>{1, 13}, ku = FArray<int32_t>(12);
    FArray<double> vint = FArray<double>(2000), vcore = FArray<double>(8), vke = FArray<double>(64),
                   vfe = FArray<double>(8), vdle = FArray<double>(16), vcone = FArray<double>(64),
                   vnoli = FArray<double>(1), vu = FArray<double>(12), vum = FArray<double>(12),
                   vther = FArray<double>(12), none = FArray<double>(1);

    void SetUp() override {
        ModelSandbox::SetUp();
        codl = Codl{2, 6, 2, 12};
        elem.nelt = 3;
        elem.ngrpe = 2;
        elem.nnel = 4;
        const double xy[12] = {0, 0, 1, 0, 2, 0, 0, 1, 1, 1.2, 2, 1};
        model::vcorg.allocate(12);
        for (int32_t k = 1; k <= 12; ++k) model::vcorg(k) = xy[k - 1];
        const int32_t nodes[10] = {1, 2, 5, 4, 2, 3, 6, 5, 3, 6};
        model::knte.allocate(10);
        for (int32_t k = 1; k <= 10; ++k) model::knte(k) = nodes[k - 1];
        model::kpnte = FArray<int32_t>{1, 5, 9, 11};
        model::ktype.allocate(3);
        model::ktype(1) = model::ktype(2) = "MBQ4    ";
        model::ktype(3) = "EB2     ";
        model::kpgre = FArray<int32_t>{1, 1, 2};
        model::kprop.allocate(2 * int64_t(elem.ncg));
        model::kprop.fill(0);
        model::kprop(1) = 7;
        model::kprop(2) = 1;
        model::kprop(elem.ncg - 1) = 1;
        model::kprop(elem.ncg + 1) = -3;
        model::kprop(elem.ncg + 2) = 1;
        model::kprop(2 * elem.ncg - 1) = 1;
        model::vprop.allocate(2 * int64_t(elem.ncm + elem.nprel));
        model::vprop.fill(0.0);
        model::vprop(1) = 2400.0;
        model::vprop(2) = 30000.0;
        model::vprop(3) = 0.25;
        model::vprop(4) = 1e-5;
        model::vprop(elem.ncm + elem.nprel + 1) = 0.0; // no exchange
        model::kdlnc.allocate(7);
        for (int32_t n = 1; n <= 7; ++n) model::kdlnc(n) = 2 * (n - 1);
        model::krepn.allocate(1);
        model::vrepv.allocate(2);
        cond = Cond{};
        ku.fill(0);
        vu.fill(0.0);
        model::kneq.allocate(12);
        model::kld.allocate(13);
        model::knemm.allocate(6);
        model::vdimp.allocate(1);
        konfig(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
               model::vdimp, &model::ktype);
        asse.nsym = 1;
        asse.ndle = 8;
        cont.nsig = 32;
        pint.lpint = 2000;
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(24, spec), IO_OK);
        fint.unit = 24;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), 24,
               pint.lpint, pint.lpint / acdir.ndir + 1, 1);
    }
};

// At 20 degrees under law 7 the assembled tangent is the elastic matrix of
// the two squares, the internal forces K u; the exchange element adds
// nothing, neither matrix nor vector.
TEST_F(BfeuSolids, Law7AssemblesTheElasticMatrixAndItsForces) {
    ASSERT_EQ(reso.neq, 12);
    const int32_t nkg = asse.nkg;
    FArray<double> d0(12), s0(nkg), i0(nkg), f0(12);
    model::kprop(1) = 1;
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, 0, 1, nkg, 1, 0,
          kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(),
          d0.view(), s0.view(), i0.view(), f0.view(), 2);
    model::kprop(1) = 7;
    for (int32_t i = 1; i <= 12; ++i) {
        vum(i) = 0.001 * std::sin(1.3 * i);
        vther(i) = i % 2 == 0 ? 20.0 : 0.0;
    }
    FArray<double> d(12), s(nkg), l(nkg), f(12);
    assemb(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm, kinte.view(),
           keb.view(), vum.view(), model::vdimp.view(), vther.view(), fint, 0, 1, nkg, 1, kloce.view(), vcore.view(),
           vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), d.view(), s.view(), l.view(),
           f.view(), ktrav.view(), 221);
    double scale = 0.0;
    for (int32_t i = 1; i <= 12; ++i) scale = std::max(scale, std::fabs(d0(i)));
    std::vector<double> ku_ref(13, 0.0);
    for (int32_t j = 1; j <= 12; ++j) {
        EXPECT_NEAR(d(j), d0(j), 1e-10 * scale) << j;
        ku_ref[j] += d0(j) * vum(j);
        const int32_t h = int32_t(model::kld(j + 1) - model::kld(j));
        for (int32_t r = j - h; r < j; ++r) {
            const int64_t p = model::kld(j + 1) - (j - r);
            EXPECT_NEAR(s(p), s0(p), 1e-10 * scale) << r << " " << j;
            EXPECT_NEAR(l(p), i0(p), 1e-10 * scale) << j << " " << r;
            ku_ref[r] += s0(p) * vum(j);
            ku_ref[j] += i0(p) * vum(r);
        }
    }
    for (int32_t i = 1; i <= 12; ++i) EXPECT_NEAR(f(i), ku_ref[i], 1e-10 * scale * 0.001) << i;
}

// A = [4 1 2; 3 5 6; 7 8 9] by its skyline parts.
class PrescribedDisplacements : public testing::FeFixture {
  protected:
    static constexpr int32_t kConditions = 18;
    FArray<int64_t> kld = FArray<int64_t>{1, 1, 2, 4};
    FArray<double> d, s, l, rhs;
    FArray<int32_t> keb = FArray<int32_t>(4), ktrav = FArray<int32_t>(6);
    FArray<double> vdimp = FArray<double>(6);

    void SetUp() override {
        FeFixture::SetUp();
        reso.neq = 3;
        codl.ndlt = 3;
        IoOpenSpec spec;
        spec.form = IoForm::Unformatted;
        spec.name = "conditions.bin";
        ASSERT_EQ(io_open(kConditions, spec), IO_OK);
        fcond.unit = kConditions;
        condt = Condt{};
        // The set under test carries a local frame: its frame records must
        // be passed over to reach the next set, which prescribes equation 3
        // with the value 0.
        write({2}, {0.5}, {7}, {0.5});
        write({3}, {0.0}, {}, {});
        reset();
    }
    void reset() {
        d = FArray<double>{4, 5, 9};
        s = FArray<double>{1, 2, 6};
        l = FArray<double>{3, 7, 8};
        rhs = FArray<double>{10, 20, 30};
    }
    void write(std::vector<int32_t> dofs, std::vector<double> values, std::vector<int32_t> frames,
               std::vector<double> angles) {
        ConditionSet set;
        set.nclt = int32_t(dofs.size());
        set.nclnz = 0;
        for (double v : values) set.nclnz += std::fabs(v) > 1e-10;
        set.nrep = int32_t(frames.size());
        set.dofs = std::move(dofs);
        set.values = std::move(values);
        set.nodes = std::move(frames);
        set.angles = std::move(angles);
        write_condition_set(set);
    }
};

TEST_F(PrescribedDisplacements, ColumnMovesToTheRightHandSideTimesTheFactor) {
    for (double factor : {1.0, 0.0}) {
        reset();
        keb(1) = 1;
        keb(2) = 4;
        exdimp(s.view(), l.view(), d.view(), kld.view(), rhs.view(), ktrav.view(), vdimp.view(), keb.view(), 0, 1, 3,
               1, factor);
        const double u = 0.5 * factor;
        // Column 2 (U(1,2), D, L(3,2)) moved and cleared, its diagonal -1.
        EXPECT_EQ(rhs(1), 10 - 1 * u) << factor;
        EXPECT_EQ(rhs(2), 20 - 5 * u) << factor;
        EXPECT_EQ(rhs(3), 30 - 8 * u) << factor;
        EXPECT_EQ(s(1), 0.0);
        EXPECT_EQ(l(3), 0.0);
        EXPECT_EQ(d(2), -1.0);
        // Row 2 stays: L(2,1); the rest of row 3: L(3,1).
        EXPECT_EQ(l(1), 3.0);
        EXPECT_EQ(l(2), 7.0);
        // Equation 3 of the second set, value 0: column 3 (U(1,3), U(2,3))
        // cleared, diagonal -1, nothing moved.
        EXPECT_EQ(s(2), 0.0);
        EXPECT_EQ(s(3), 0.0);
        EXPECT_EQ(d(3), -1.0);
        EXPECT_EQ(d(1), 4.0);
        // The last set read: its number, value and header.
        EXPECT_EQ(ktrav(1), 3);
        EXPECT_EQ(vdimp(1), 0.0);
        EXPECT_EQ(cond.nclt, 1);
        EXPECT_EQ(cond.nclnz, 0);
        EXPECT_EQ(cond.nrep, 0);
    }
}

// The model's frame count (cond word 4) is the model's: the condition sets
// read here, one with a frame and one without, leave it as it was.
TEST_F(PrescribedDisplacements, TheFrameCountOfTheModelStays) {
    cond.nrep = 2;
    keb(1) = 1;
    keb(2) = 4;
    exdimp(s.view(), l.view(), d.view(), kld.view(), rhs.view(), ktrav.view(), vdimp.view(), keb.view(), 0, 1, 3, 1,
           1.0);
    EXPECT_EQ(cond.nrep, 2);
    EXPECT_EQ(rhs(2), 20 - 5 * 0.5);
}

TEST_F(PrescribedDisplacements, TwoBlocksOnTheWorkFileGiveTheSameSystem) {
    // Block 1: equations 1 and 2 (term 1), block 2: equation 3 (terms 2, 3).
    acdir.ndir = 4;
    open_work(15, "blocks.dat");
    keb(1) = 1;
    keb(2) = 3;
    keb(3) = 4;
    const int32_t lbloc = 2, nrec = 1;
    FArray<double> up(2), lo(2);
    up(1) = s(1), lo(1) = l(1);
    ecrit(15, 1, up.view(), lbloc);
    ecrit(15, 2, lo.view(), lbloc);
    up(1) = s(2), up(2) = s(3), lo(1) = l(2), lo(2) = l(3);
    ecrit(15, 3, up.view(), lbloc);
    ecrit(15, 4, lo.view(), lbloc);
    FArray<double> bs(4), bl(4);
    exdimp(bs.view(), bl.view(), d.view(), kld.view(), rhs.view(), ktrav.view(), vdimp.view(), keb.view(), 15, 2,
           lbloc, nrec, 1.0);
    EXPECT_EQ(rhs(1), 9.5);
    EXPECT_EQ(rhs(2), 17.5);
    EXPECT_EQ(rhs(3), 26.0);
    EXPECT_EQ(d(2), -1.0);
    EXPECT_EQ(d(3), -1.0);
    lectur(15, 1, up.view(), lbloc);
    lectur(15, 2, lo.view(), lbloc);
    EXPECT_EQ(up(1), 0.0);
    EXPECT_EQ(lo(1), 3.0);
    lectur(15, 3, up.view(), lbloc);
    lectur(15, 4, lo.view(), lbloc);
    EXPECT_EQ(up(1), 0.0); // U(1,3), column 3 prescribed by the first set
    EXPECT_EQ(up(2), 0.0); // U(2,3)
    EXPECT_EQ(lo(1), 7.0); // L(3,1), row 3 kept
    EXPECT_EQ(lo(2), 0.0); // L(3,2), column 2 prescribed
}

TEST(BfeuConvergence, FirstIterationAndTheAbsoluteFloor) {
    codl.ndlt = 3;
    FArray<double> du{1e-7, 2e-7, 0.0}, res{1e-6, -1e-6, 5.0};
    double ratio = -1.0;
    int32_t flag = -1;
    Bfgs b;
    b.iter = 1;
    testmeca(du.view(), res.view(), 2.0, ratio, 0.5, flag, b);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ratio, 0.0);
    // x = 1e-13 - 2e-13 = -1e-13: converged whatever TOL.
    b.iter = 2;
    for (double tol : {0.0, 1e-20, 1.0}) {
        testmeca(du.view(), res.view(), 1e-20, ratio, tol, flag, b);
        EXPECT_EQ(flag, 0) << tol;
    }
    // Above the floor: the ratio |x| / |reference| against TOL.
    du(1) = 1e-3;
    res(1) = 1e-3;
    du(2) = 0.0;
    testmeca(du.view(), res.view(), -2.0, ratio, 1e-7, flag, b);
    EXPECT_EQ(flag, 1);
    EXPECT_DOUBLE_EQ(ratio, 0.5e-6);
    testmeca(du.view(), res.view(), -2.0, ratio, 1e-5, flag, b);
    EXPECT_EQ(flag, 0);
    // A reference of at most 1e-30 leaves the ratio at 1e10.
    testmeca(du.view(), res.view(), 1e-31, ratio, 1e-5, flag, b);
    EXPECT_EQ(ratio, 1e10);
    EXPECT_EQ(flag, 1);
}

} // namespace
} // namespace voran
