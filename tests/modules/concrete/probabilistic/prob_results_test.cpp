// PROB's results of an increment and reaction curves on tiny models built by
// hand: the sequential records and the direct-access blocks of an increment
// (groups of the data file while the elements carry extended groups), the
// reactions of a unit square fixed at its base under a top load (uniform
// stress, worked out by hand), and the reaction sums of point and segment
// groups with their summary file.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/shapes/integration.hpp"
#include "model/numbering.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"
#include "tests/output/output_fixture.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;

int32_t i4_at(const Bytes &r, std::size_t word) {
    const std::size_t p = (word - 1) * 4;
    return static_cast<int32_t>((uint32_t{r[p]} << 24) | (uint32_t{r[p + 1]} << 16) | (uint32_t{r[p + 2]} << 8) |
                                uint32_t{r[p + 3]});
}
float r4_at(const Bytes &r, std::size_t word) { return std::bit_cast<float>(static_cast<uint32_t>(i4_at(r, word))); }
std::vector<int32_t> ints_of(const Bytes &r) {
    std::vector<int32_t> v;
    for (std::size_t w = 1; w <= r.size() / 4; ++w) v.push_back(i4_at(r, w));
    return v;
}
std::vector<float> reals_of(const Bytes &r) {
    std::vector<float> v;
    for (std::size_t w = 1; w <= r.size() / 4; ++w) v.push_back(r4_at(r, w));
    return v;
}
std::string text_of(const Bytes &r) { return std::string(r.begin(), r.end()); }
std::string padded(std::string s) {
    s.resize(40, ' ');
    return s;
}

class ProbResults : public testing::OutputSandbox {
  protected:
    void SetUp() override {
        OutputSandbox::SetUp();
        elem.ncg = 10;
        elem.ncm = 20;
        elem.nprel = 1;
        modex.keyword = "PROB";
        postpro.ipgmsh = 0;
        cond = Cond{};
        linh.value = 0;
        open_sequential_results();
    }
    std::vector<Bytes> sequential_records() {
        io_flush(32);
        return framed_records(read_bytes("s_m.resu"));
    }
};

// Two MBQ4 of base group 1, the second in extended group 4, and two FDQ6,
// the first of base group 3, the second of base group 2; node 3 carries a
// frame turned by 90 degrees.  The settled states go to the sequential file
// in element order and to the contact blocks group by group.
TEST_F(ProbResults, IncrementRecordsAndBlocksByBaseGroup) {
    mesh(2, 18, {{1, 2, 3, 4}, {2, 5, 6, 3}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}},
         {"MBQ4", "MBQ4", "FDQ6", "FDQ6"}, {1, 4, 3, 2}, 4);
    dof_per_node(std::vector<int32_t>(18, 2));
    grini.ngrini = 3;
    cont.nsig = 16;
    tact2.word(1) = 3;
    tact2.word(12) = 2;
    FArray<int32_t> kpgre0{1, 1, 3, 2}, kneq(36), ktac{1, 1, 1, 1, 1, 1, 0, 2, 3, 1, 3, 4}, ktrav(18);
    FArray<double> vutc(33), vdim2{0.5, -0.25}, vcoel(64), vtrav(36), vprop(1);
    FArray<float> tabsp(100);
    kneq(1) = -1;
    kneq(2) = -2;
    for (int32_t i = 3; i <= 35; ++i) kneq(i) = i - 2;
    kneq(36) = 0;
    for (int32_t k = 1; k <= 33; ++k) vutc(k) = k;
    for (int32_t k = 1; k <= 64; ++k) vcoel(k) = k;
    cond.nrep = 1;
    model::krepn.allocate(1);
    model::krepn(1) = 3;
    model::vrepv.allocate(1);
    model::vrepv(1) = std::numbers::pi / 2;
    // Node 3's local (3, 4) is (-4, 3) in the global axes.
    std::vector<float> depla{0.5f, -0.25f};
    for (int32_t i = 3; i <= 35; ++i) depla.push_back(static_cast<float>(i - 2));
    depla.push_back(0.0f);
    depla[4] = -4.0f;
    depla[5] = 3.0f;
    auto values = [&](int32_t first, int32_t n) {
        return std::vector<float>(depla.begin() + first - 1, depla.begin() + first - 1 + n);
    };

    auto increment = [&](int32_t incr) {
        soprob(vutc.view(), vdim2.view(), vcoel.view(), kneq.view(), vtrav.view(), ktac.view(), model::krepn,
               model::vrepv, model::kdlnc, 2, incr, model::knte.view(), model::kpnte.view(), model::ktype.view(),
               kpgre0.view(), model::kprop.view(), vprop.view(), ktrav.view(), tabsp.view());
    };
    increment(1);
    EXPECT_EQ(elem.ngrpe, 4);
    auto r = sequential_records();
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(ints_of(r[0]), std::vector<int32_t>{2});
    EXPECT_EQ(ints_of(r[1]), std::vector<int32_t>{2});
    EXPECT_EQ(text_of(r[2]), padded("REAL*4    DEPLA"));
    EXPECT_EQ(ints_of(r[3]), std::vector<int32_t>{36});
    EXPECT_EQ(reals_of(r[4]), depla);
    EXPECT_EQ(text_of(r[5]), padded("REAL*4    CONTR"));
    EXPECT_EQ(ints_of(r[6]), std::vector<int32_t>{64});
    ASSERT_EQ(r[7].size(), 64u * 4);
    EXPECT_EQ(r4_at(r[7], 17), 17.0f);
    EXPECT_EQ(text_of(r[8]), padded("INT*4     E_TACT"));
    EXPECT_EQ(ints_of(r[9]), std::vector<int32_t>{6});
    EXPECT_EQ(ints_of(r[10]), (std::vector<int32_t>{0, 2, 3, 1, 3, 4}));

    // One block per group of the data file: both MBQ4 in group 1.
    const auto b = blocks();
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].kind, "NodesByGroup");
    EXPECT_EQ(b[0].k4, 1);
    EXPECT_EQ(b[0].k5, 6);
    EXPECT_EQ(std::vector<float>(b[0].values.begin(), b[0].values.begin() + 12), values(1, 12));
    EXPECT_EQ(b[1].k4, 2);
    EXPECT_EQ(std::vector<float>(b[1].values.begin(), b[1].values.begin() + 12), values(25, 12));
    EXPECT_EQ(b[2].k4, 3);
    EXPECT_EQ(std::vector<float>(b[2].values.begin(), b[2].values.begin() + 12), values(13, 12));
    EXPECT_EQ(b[3].kind, "ElementsByGroup");
    EXPECT_EQ(b[3].title, "2D Stress tensor");
    EXPECT_EQ(b[3].k4, 1);
    EXPECT_EQ(b[3].k5, 2);
    EXPECT_EQ(b[3].values[31], 32.0f);
    EXPECT_EQ(b[4].title, "2D State of contact");
    EXPECT_EQ(b[4].k4, 2);
    EXPECT_EQ(std::vector<float>(b[4].values.begin(), b[4].values.begin() + 3), (std::vector<float>{1, 3, 4}));
    EXPECT_EQ(b[5].k4, 3);
    EXPECT_EQ(std::vector<float>(b[5].values.begin(), b[5].values.begin() + 3), (std::vector<float>{0, 2, 3}));

    // Later increments: no NINCR and NFD.
    increment(2);
    r = sequential_records();
    ASSERT_EQ(r.size(), 20u);
    EXPECT_EQ(text_of(r[11]), padded("REAL*4    DEPLA"));
    EXPECT_EQ(ints_of(r[19]), (std::vector<int32_t>{0, 2, 3, 1, 3, 4}));
    EXPECT_EQ(elem.ngrpe, 4);
}

TEST_F(ProbResults, NoInterfaceWritesACountOfZeroAndNoStates) {
    mesh(2, 4, {{1, 2, 3, 4}}, {"MBQ4"}, {2}, 2);
    dof_per_node(std::vector<int32_t>(4, 2));
    grini.ngrini = 1;
    cont.nsig = 16;
    tact2.word(1) = 3;
    tact2.word(12) = 0;
    FArray<int32_t> kpgre0{1}, kneq(8), ktac(1), ktrav(4);
    FArray<double> vutc(8), vdim2(1), vcoel(16), vtrav(8), vprop(1);
    FArray<float> tabsp(100);
    for (int32_t i = 1; i <= 8; ++i) kneq(i) = i;
    vutc.fill(0.25);
    vcoel.fill(1.0);
    soprob(vutc.view(), vdim2.view(), vcoel.view(), kneq.view(), vtrav.view(), ktac.view(), model::krepn,
           model::vrepv, model::kdlnc, 1, 1, model::knte.view(), model::kpnte.view(), model::ktype.view(),
           kpgre0.view(), model::kprop.view(), vprop.view(), ktrav.view(), tabsp.view());
    const auto r = sequential_records();
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(ints_of(r[1]), std::vector<int32_t>{0});
    EXPECT_EQ(text_of(r[8]), padded("INT*4     E_TACT"));
    EXPECT_EQ(ints_of(r[9]), std::vector<int32_t>{0});
    const auto b = blocks();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].k4, 1);
    EXPECT_EQ(b[1].title, "2D Stress tensor");
    EXPECT_EQ(elem.ngrpe, 2);
}

// The unit square 1 (0,0) 2 (1,0) 3 (1,1) 4 (0,1), E = 1000, nu = 0, plane
// strain; nodes 1 and 2 fixed, node 4 held in x; u = (0, -0.001 y) gives
// sigma_y = -1 and nothing else, so K u is (0, +0.5) at each base node and
// (0, -0.5) at each top node: the top load of -1 is taken by base reactions
// summing to +1.  A load of 0.25 at node 2 in x is taken off its reaction.
// With a frame turned by 90 degrees at node 1 its reaction stays in the
// frame: (0.5, 0) instead of (0, 0.5).
TEST_F(ProbResults, ReactionsOfASquareFixedAtItsBase) {
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "frame at node 1" : "no frame");
        mesh(2, 4, {{1, 2, 3, 4}}, {"MBQ4"}, {1}, 1);
        model::vcorg(3) = 1.0;
        model::vcorg(5) = 1.0;
        model::vcorg(6) = 1.0;
        model::vcorg(8) = 1.0;
        model::kprop(2) = 1;
        model::vprop.allocate(elem.ncm + elem.nprel);
        model::vprop.fill(0.0);
        model::vprop(2) = 1000.0;
        dof_per_node(std::vector<int32_t>(4, 2));
        codl.ndln = 2;
        cond = Cond{};
        FArray<int32_t> ku(8), kloce(24);
        FArray<double> vu(8);
        ku.fill(0);
        vu.fill(0.0);
        for (int32_t i : {1, 2, 3, 4, 7}) ku(i) = 1;
        model::kneq.allocate(8);
        model::kld.allocate(9);
        model::knemm.allocate(2);
        model::vdimp.allocate(8);
        konfig(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
               model::vdimp, &model::ktype);
        ASSERT_EQ(cond.nclt, 5);
        model::krepn.allocate(1);
        model::vrepv.allocate(1);
        model::krepn(1) = 1;
        model::vrepv(1) = std::numbers::pi / 2;
        cond.nrep = framed ? 1 : 0;

        pint.lpint = 1152;
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        if (io_is_open(24)) io_close(24);
        ASSERT_EQ(io_open(24, spec), IO_OK);
        fint.unit = 24;
        FArray<int32_t> kinte(2);
        FArray<double> vint(pint.lpint), vcore(81), vke(2 * 24 * 24), vfe(24), vdle(24);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), 24,
               pint.lpint, pint.lpint / acdir.ndir + 1, 1);

        FArray<double> vutc(3), vdim2(5), vtrav(8), vpj(5);
        vutc.fill(0.0);
        vdim2.fill(0.0);
        vutc(model::kneq(6)) = -0.001;
        vutc(model::kneq(8)) = -0.001;
        vtrav.fill(0.0);
        vtrav(3) = 0.25;
        vtrav(6) = vtrav(8) = -0.5;
        if (framed) io_rewind(32);
        soreac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, vdim2.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vutc.view(),
               vtrav.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(),
               vpj.view());
        const double r1x = framed ? 0.5 : 0.0, r1y = framed ? 0.0 : 0.5;
        EXPECT_NEAR(vpj(-model::kneq(1)), r1x, 1e-12);
        EXPECT_NEAR(vpj(-model::kneq(2)), r1y, 1e-12);
        EXPECT_NEAR(vpj(-model::kneq(3)), -0.25, 1e-12);
        EXPECT_NEAR(vpj(-model::kneq(4)), 0.5, 1e-12);
        EXPECT_NEAR(vpj(-model::kneq(7)), 0.0, 1e-12);

        auto r = sequential_records();
        ASSERT_EQ(r.size(), 8u);
        EXPECT_EQ(text_of(r[0]), padded("REAC"));
        EXPECT_EQ(ints_of(r[1]), std::vector<int32_t>{3});
        EXPECT_EQ(ints_of(r[2]), (std::vector<int32_t>{1, 2}));
        ASSERT_EQ(r[3].size(), 16u);
        EXPECT_EQ(i4_at(r[3], 1), 1);
        EXPECT_NEAR(r4_at(r[3], 2), r1x, 1e-7);
        EXPECT_EQ(i4_at(r[3], 3), 2);
        EXPECT_NEAR(r4_at(r[3], 4), r1y, 1e-7);
        EXPECT_EQ(ints_of(r[4]), (std::vector<int32_t>{2, 2}));
        EXPECT_EQ(i4_at(r[5], 1), 1);
        EXPECT_EQ(r4_at(r[5], 2), -0.25f);
        EXPECT_EQ(i4_at(r[5], 3), 2);
        EXPECT_NEAR(r4_at(r[5], 4), 0.5f, 1e-7);
        EXPECT_EQ(ints_of(r[6]), (std::vector<int32_t>{4, 1}));
        ASSERT_EQ(r[7].size(), 8u);
        EXPECT_EQ(i4_at(r[7], 1), 1);
        EXPECT_NEAR(r4_at(r[7], 2), 0.0f, 1e-7);
    }
}

TEST_F(ProbResults, NoPrescribedDegreeOfFreedomWritesTheTitleAndZero) {
    mesh(2, 2, {}, {}, {}, 1);
    dof_per_node({2, 2});
    FArray<int32_t> kneq{1, 2, 3, 4}, kloce(1), kinte(1);
    FArray<double> v(4), w(1);
    soreac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, w.view(), model::krepn, model::vrepv, kneq, kinte.view(), v.view(), v.view(), w.view(),
           kloce.view(), w.view(), w.view(), w.view(), w.view(), w.view());
    const auto r = sequential_records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(text_of(r[0]), padded("REAC"));
    EXPECT_EQ(ints_of(r[1]), std::vector<int32_t>{0});
}

// Nodes: 1 and 5 at (0, 0) (a node doubled by an interface), 6 at (0.0005,
// 0), 7 at (0.002, 0); 2, 3, 4 at x = 1, y = 0, 1, 2; 8 at (1 + 1e-7, 0.5);
// 9 at (1, 3); 10 at (1, 1.5), held in y only.  Group 1: the point (0, 0)
// in y; group 2: the segment (1, 0)-(1, 2) in x; group 3: (5, 5) in x.
TEST_F(ProbResults, ReactionCurvesOfPointAndSegmentGroups) {
    codl.ndim = 2;
    codl.nnt = 10;
    const std::vector<std::pair<double, double>> at = {{0, 0}, {1, 0},    {1, 1},       {1, 2}, {0, 0},
                                                       {0.0005, 0}, {0.002, 0}, {1 + 1e-7, 0.5}, {1, 3}, {1, 1.5}};
    FArray<double> vcorg(20), vpj(20), vdim2(20);
    FArray<int32_t> kneq(20), kdlnc(11);
    for (int32_t n = 1; n <= 11; ++n) kdlnc(n) = 2 * (n - 1);
    for (int32_t n = 1; n <= 10; ++n) {
        vcorg(2 * n - 1) = at[size_t(n - 1)].first;
        vcorg(2 * n) = at[size_t(n - 1)].second;
        // Both directions prescribed, x at index 2n - 1, y at 2n.
        kneq(2 * n - 1) = -(2 * n - 1);
        kneq(2 * n) = -2 * n;
    }
    kneq(19) = 7; // node 10 free in x
    for (int32_t k = 1; k <= 20; ++k) {
        vpj(k) = 0.25 * k;
        vdim2(k) = -0.5 * k;
    }
    rea2.mddl(1) = 2;
    rea2.nat(1) = 1;
    rea3.cx(1, 1) = 0.0;
    rea3.cy(1, 1) = 0.0;
    rea2.mddl(2) = 1;
    rea2.nat(2) = 2;
    rea3.cx(1, 2) = 1.0;
    rea3.cy(1, 2) = 2.0;
    rea3.cx(2, 2) = 1.0;
    rea3.cy(2, 2) = 0.0;
    rea2.mddl(3) = 1;
    rea2.nat(3) = 1;
    rea3.cx(1, 3) = 5.0;
    rea3.cy(1, 3) = 5.0;
    for (int32_t g = 1; g <= 4; ++g) {
        IoOpenSpec spec;
        spec.name = "rea" + std::to_string(g) + ".txt";
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(40 + g, spec), IO_OK);
        rea1.unit(g == 4 ? 11 : g) = 40 + g;
    }
    for (int32_t incr = 1; incr <= 2; ++incr) {
        for (int32_t k = 1; k <= 20; ++k) vpj(k) = 0.25 * k * incr;
        somrec(kneq.view(), kdlnc.view(), vcorg.view(), vpj.view(), vdim2.view(), incr, 2, 3);
    }
    for (int32_t u = 41; u <= 44; ++u) io_flush(u);
    auto lines = [&](const std::string &name) {
        std::vector<std::vector<double>> out;
        std::istringstream in(read_file(name));
        for (std::string line; std::getline(in, line);) {
            std::istringstream l(line);
            std::vector<double> v;
            for (double x; l >> x;) v.push_back(x);
            out.push_back(v);
        }
        return out;
    };
    // Group 1: the y reactions of nodes 1, 5, 6 (indices 2, 10, 12), the
    // prescribed value of node 6 (index 12).
    const double s1 = 0.25 * (2 + 10 + 12), d1 = -0.5 * 12;
    // Group 2: the x reactions of nodes 2, 3, 4, 8 (indices 3, 5, 7, 15).
    const double s2 = 0.25 * (3 + 5 + 7 + 15), d2 = -0.5 * 15;
    using Rows = std::vector<std::vector<double>>;
    EXPECT_EQ(lines("rea1.txt"), (Rows{{d1, s1}, {d1, 2 * s1}}));
    EXPECT_EQ(lines("rea2.txt"), (Rows{{d2, s2}, {d2, 2 * s2}}));
    EXPECT_EQ(lines("rea3.txt"), (Rows{{0, 0}, {0, 0}}));
    const Rows summary = lines("rea4.txt");
    ASSERT_EQ(summary.size(), 1u + 3u * (1u + 2u));
    EXPECT_EQ(summary, (Rows{{3, 2}, {2}, {d1, s1}, {d1, 2 * s1}, {1}, {d2, s2}, {d2, 2 * s2}, {1}, {0, 0}, {0, 0}}));
}

// Nodes of different degree-of-freedom counts (a node of a beam, 3, before
// two nodes of the plane, 2 each): the degree of freedom of direction MDDL
// of node n is kdlnc(n) + MDDL, not (n - 1) NDIM + MDDL.  Nodes 1, 2, 3 at
// (0, 0), (1, 0), (2, 0), every degree of freedom held; the point group at
// node 3 in y (degree of freedom 7), the segment of the three nodes in x
// (degrees of freedom 1, 4 and 6).
TEST_F(ProbResults, ReactionCurvesFindEachNodesOwnDegreesOfFreedom) {
    codl.ndim = 2;
    codl.nnt = 3;
    FArray<double> vcorg{0.0, 0.0, 1.0, 0.0, 2.0, 0.0}, vpj(7), vdim2(7);
    FArray<int32_t> kneq(7), kdlnc{0, 3, 5, 7};
    for (int32_t k = 1; k <= 7; ++k) {
        kneq(k) = -k;
        vpj(k) = 10.0 * k;
        vdim2(k) = 0.5 * k;
    }
    rea2.mddl(1) = 2;
    rea2.nat(1) = 1;
    rea3.cx(1, 1) = 2.0;
    rea3.cy(1, 1) = 0.0;
    rea2.mddl(2) = 1;
    rea2.nat(2) = 2;
    rea3.cx(1, 2) = 0.0;
    rea3.cy(1, 2) = 0.0;
    rea3.cx(2, 2) = 2.0;
    rea3.cy(2, 2) = 0.0;
    for (int32_t g = 1; g <= 3; ++g) {
        IoOpenSpec spec;
        spec.name = "rea" + std::to_string(g) + ".txt";
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(40 + g, spec), IO_OK);
        rea1.unit(g == 3 ? 11 : g) = 40 + g;
    }
    somrec(kneq.view(), kdlnc.view(), vcorg.view(), vpj.view(), vdim2.view(), 1, 1, 2);
    for (int32_t u = 41; u <= 43; ++u) io_flush(u);
    auto values = [&](const std::string &name) {
        std::vector<double> v;
        std::istringstream in(read_file(name));
        for (double x; in >> x;) v.push_back(x);
        return v;
    };
    EXPECT_EQ(values("rea1.txt"), (std::vector<double>{0.5 * 7, 10.0 * 7}));
    EXPECT_EQ(values("rea2.txt"), (std::vector<double>{0.5 * 6, 10.0 * (1 + 4 + 6)}));
}

} // namespace
} // namespace voran
