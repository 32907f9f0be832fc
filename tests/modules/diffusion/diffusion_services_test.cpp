// The services of the diffusion modules on a small 2D model (two DBQ4
// elements on [0, 2] x [0, 1], an exchange edge EB2 on x = 2 and an SBT3):
// exchange fluxes against hand values, element increments and exchange
// values, convective velocities, prescribed values in time read past
// condition sets with local frames, the convergence measure, indicator
// digits and the seepage surfaces (records, refusals, hold and free).
#include "modules/diffusion/diffusion_services.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "model/cond.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// ------------------------------------------------------------ small services

TEST(DiffusionNorm, SignedLargestComponent) {
    std::vector<double> u0{0, 0, 0}, u1{1, -3, 3}, v{2, -2, 1};
    double r = 7.0;
    norm(FView<double>(u0.data(), 3), FView<double>(u1.data(), 3), 3, r);
    EXPECT_EQ(r, -3.0);
    norm(FView<double>(u0.data(), 3), FView<double>(v.data(), 3), -3, r);
    EXPECT_EQ(r, 2.0);
    norm(FView<double>(u0.data(), 3), FView<double>(v.data(), 3), 0, r);
    EXPECT_EQ(r, 0.0);
    v[2] = std::numeric_limits<double>::quiet_NaN();
    norm(FView<double>(u0.data(), 3), FView<double>(v.data(), 3), -3, r);
    EXPECT_EQ(r, std::numeric_limits<double>::max());
}

TEST(DiffusionIndicator, BinaryDigits) {
    struct Case {
        int32_t indicator, nb;
        std::vector<int32_t> digits;
    };
    for (const Case &c : {Case{13, 4, {1, 0, 1, 1}}, Case{5, 2, {1, 0}}, Case{0, 3, {0, 0, 0}}, Case{6, 4, {0, 1, 1, 0}}}) {
        std::vector<int32_t> d(5, 9);
        dcbin(c.indicator, FView<int32_t>(d.data(), 5), c.nb);
        for (int32_t i = 0; i < c.nb; ++i) EXPECT_EQ(d[size_t(i)], c.digits[size_t(i)]) << c.indicator << ' ' << i;
        EXPECT_EQ(d[size_t(c.nb)], 9);
    }
    std::vector<int32_t> d(1, 9);
    dcbin(3, FView<int32_t>(d.data(), 1), 0);
    EXPECT_EQ(d[0], 9);
}

// ------------------------------------------------------------ the model

//   4 ---- 5 ---- 6      elements: 1 DBQ4 (1 2 5 4), 2 DBQ4 (2 3 6 5)
//   |      |      |      3 EB2 (3 6), group 2; 4 SBT3 (1 2 5), group 3
//   1 ---- 2 ---- 3
class DiffusionServices : public testing::ModelSandbox {
  protected:
    static constexpr int32_t kWork = 30;
    FArray<int32_t> kinte, kloce;
    FArray<double> vint, vcore, vfe, vdle, vnoli;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl = Codl{2, 6, 1, 6};
        elem.nelt = 4;
        elem.ngrpe = 3;
        elem.nnel = 4;
        verti = Verti{0.0, 1.0, 0.0};
        const double xy[12] = {0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 2, 1};
        model::vcorg.allocate(12);
        for (int32_t k = 1; k <= 12; ++k) model::vcorg(k) = xy[k - 1];
        const std::vector<int32_t> nodes{1, 2, 5, 4, 2, 3, 6, 5, 3, 6, 1, 2, 5};
        model::knte.allocate(int64_t(nodes.size()));
        for (size_t k = 0; k < nodes.size(); ++k) model::knte(int64_t(k + 1)) = nodes[k];
        model::kpnte.allocate(5);
        const int32_t pointers[5] = {1, 5, 9, 11, 14};
        for (int32_t k = 1; k <= 5; ++k) model::kpnte(k) = pointers[k - 1];
        model::ktype.allocate(4);
        model::ktype(1) = model::ktype(2) = "DBQ4    ";
        model::ktype(3) = "EB2     ";
        model::ktype(4) = "SBT3    ";
        model::kpgre.allocate(4);
        model::kpgre(1) = model::kpgre(2) = 1;
        model::kpgre(3) = 2;
        model::kpgre(4) = 3;
        model::kprop.allocate(3 * int64_t(elem.ncg));
        model::kprop.fill(0);
        model::vprop.allocate(3 * int64_t(elem.ncm + elem.nprel));
        model::vprop.fill(0.0);
        group_integers(1, {1, 1});
        group_reals(1, {1.0, 1.0, 0.0, 1.0});
        group_integers(2, {-3, 1});
        group_reals(2, {1.0});
        group_integers(3, {1, 1});
        group_reals(3, {1.0, 1.0, 0.0, 1e-4, 1e-4, 0.0});
        model::kdlnc.allocate(7);
        for (int32_t n = 1; n <= 7; ++n) model::kdlnc(n) = n - 1;
        model::kneq.allocate(6);
        for (int32_t d = 1; d <= 6; ++d) model::kneq(d) = d;
        model::vdimp.allocate(1);
        reso.neq = 6;
        cont.nsig = 8;
        cchar.nchar = 0;
        lvec = Lvec{100000, 1};
        // The integration data of every element on a direct-access file.
        pint.lpint = 477;
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(24, spec), IO_OK);
        fint.unit = 24;
        kinte.allocate(8);
        vint.allocate(pint.lpint);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), 24,
               pint.lpint, pint.lpint / acdir.ndir + 1, 1);
        kloce.allocate(kWork);
        vcore.allocate(kWork);
        vfe.allocate(kWork);
        vdle.allocate(kWork);
        vnoli.allocate(kWork);
    }

    // Empties the prescribed-conditions file.
    void no_condition_sets() {
        io_rewind(fcond.unit);
        condt = Condt{};
    }
    // Appends a condition set, with local frames at the nodes given.
    void condition_set(std::vector<int32_t> dofs, std::vector<double> values, std::vector<int32_t> frames = {},
                       std::vector<double> angles = {}) {
        ConditionSet set;
        set.nclt = set.nclnz = int32_t(dofs.size());
        set.nrep = int32_t(frames.size());
        set.dofs = std::move(dofs);
        set.values = std::move(values);
        set.nodes = std::move(frames);
        set.angles = std::move(angles);
        write_condition_set(set);
    }

    void group_integers(int32_t g, std::initializer_list<int32_t> v) {
        int64_t k = int64_t(g - 1) * elem.ncg;
        for (int32_t x : v) model::kprop(++k) = x;
    }
    void group_reals(int32_t g, std::initializer_list<double> v) {
        int64_t k = int64_t(g - 1) * (elem.ncm + elem.nprel);
        for (double x : v) model::vprop(++k) = x;
    }
};

// ------------------------------------------------------------ exchange flux

// The edge of length 1 with h = CE / (1 - u) = 1 at u = 0 and a control
// value 1: the flux of each node is L/2.
TEST_F(DiffusionServices, ExchangeFluxOfAnEdge) {
    std::vector<double> vfg(6, -1.0), vumk(6, 0.0);
    std::vector<double> vft{0.0, 1.0};
    std::vector<int32_t> kflu{2};
    const auto run = [&](int32_t nflu) {
        assfnl(kloce.view(), vcore.view(), vfe.view(), vint.view(), kinte.view(), FView<double>(), 0,
               FView<double>(vfg.data(), 6), FView<double>(vumk.data(), 6), vdle.view(),
               FView<int32_t>(kflu.data(), int64_t(kflu.size())), FView<double>(vft.data(), int64_t(vft.size())),
               vnoli.view(), 1, 2, nflu);
    };
    run(0);
    for (double v : vfg) EXPECT_EQ(v, -1.0);
    run(1);
    const std::vector<double> half{0.0, 0.0, 0.5, 0.0, 0.0, 0.5};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(vfg[k], half[k], 1e-14) << k;
    // u = 0.5 doubles h; the group listed twice adds its second column.
    for (double &u : vumk) u = 0.5;
    kflu = {2, 2};
    vft = {0.0, 1.0, 0.0, 3.0};
    run(2);
    EXPECT_NEAR(vfg[2], 2.0 * 0.5 * (1.0 + 3.0), 1e-13);
    EXPECT_NEAR(vfg[5], 2.0 * 0.5 * (1.0 + 3.0), 1e-13);
    // Axisymmetric at r = 2 (2 pi in single precision); a linear law or a
    // group without exchange elements adds nothing.
    group_integers(2, {-3, 2});
    kflu = {2};
    vft = {0.0, 1.0};
    run(1);
    EXPECT_NEAR(vfg[2], 2.0 * 0.5 * 6.2831854820251465 * 2.0, 1e-12);
    group_integers(2, {1, 1});
    run(1);
    kflu = {1};
    run(1);
    for (double v : vfg) EXPECT_EQ(v, 0.0);
}

// The per-element vector is read on the way: the block of the last
// exchange element ends in vnoli.
TEST_F(DiffusionServices, ExchangeFluxReadsTheElementBlocks) {
    std::vector<double> vfg(6), vumk(6, 0.0), vft{0.0, 1.0}, vdela(4 * 3);
    for (size_t k = 0; k < vdela.size(); ++k) vdela[k] = double(k + 1);
    std::vector<int32_t> kflu{2};
    assfnl(kloce.view(), vcore.view(), vfe.view(), vint.view(), kinte.view(),
           FView<double>(vdela.data(), int64_t(vdela.size())), 3, FView<double>(vfg.data(), 6),
           FView<double>(vumk.data(), 6), vdle.view(), FView<int32_t>(kflu.data(), 1), FView<double>(vft.data(), 2),
           vnoli.view(), 1, 2, 1);
    EXPECT_EQ(vnoli(1), 7.0);
    EXPECT_EQ(vnoli(3), 9.0);
}

// ------------------------------------------------------------ iteration

TEST_F(DiffusionServices, IncrementsAndBlendedValues) {
    std::vector<double> start{1, 2, 3, 4, 5, 6}, current{2, 4, 6, 8, 10, 12};
    FArray<double> vdelm(16), vdela(32);
    vdelm.fill(-1.0);
    vdela.fill(-1.0);
    cvdel(vdelm.view(), vdela.view(), 0.25, FView<double>(start.data(), 6), FView<double>(current.data(), 6), 8);
    // Element 1 (1 2 5 4): increments, and current - 0.75 start.
    const int32_t e1[4] = {1, 2, 5, 4};
    for (int32_t j = 1; j <= 4; ++j) {
        const double s = start[size_t(e1[j - 1] - 1)];
        EXPECT_EQ(vdelm(j), s);
        EXPECT_EQ(vdela(j), 2 * s - 0.75 * s);
    }
    // The edge (3 6): its two slots; the SBT3 is left as it was.
    EXPECT_EQ(vdelm(9), 3.0);
    EXPECT_EQ(vdelm(10), 6.0);
    EXPECT_EQ(vdelm(11), -1.0);
    EXPECT_EQ(vdela(17), 6.0 - 0.75 * 3.0);
    EXPECT_EQ(vdelm(13), -1.0);
    EXPECT_EQ(vdela(25), -1.0);
    vdela.fill(-1.0);
    cvdel(vdelm.view(), vdela.view(), 1.0, FView<double>(start.data(), 6), FView<double>(current.data(), 6), 0);
    for (int32_t k = 1; k <= 32; ++k) EXPECT_EQ(vdela(k), -1.0);
}

TEST_F(DiffusionServices, ExchangeValuesOfTheStep) {
    std::vector<double> vft{0.0, 10.0, 30.0};
    std::vector<int32_t> kflu{2};
    FArray<double> vdela(4 * 12);
    const auto run = [&](double t, int32_t m) {
        vdela.fill(-1.0);
        cvflu(FView<int32_t>(kflu.data(), 1), vdela.view(), 0.5, FView<double>(vft.data(), 3), 2, 3, 1.0, 3.0, t, m,
              1);
    };
    // Between F(2) = 10 at t1 = 1 and F(3) = 30 at t2 = 3, blocks of 12.
    for (const auto &[t, v] : {std::pair{1.0, 10.0}, std::pair{3.0, 30.0}, std::pair{1.5, 15.0}}) {
        run(t, -12);
        EXPECT_DOUBLE_EQ(vdela(2 * 12 + 4 + 1), v) << t;
        EXPECT_DOUBLE_EQ(vdela(2 * 12 + 4 + 2), v) << t;
        EXPECT_EQ(vdela(2 * 12 + 4 + 3), -1.0);
        EXPECT_EQ(vdela(4 + 1), -1.0);
    }
    run(2.0, 12);
    EXPECT_DOUBLE_EQ(vdela(2 * 12 + 5), 15.0);
    kflu = {1};
    run(2.0, -12);
    for (int32_t k = 1; k <= 48; ++k) EXPECT_EQ(vdela(k), -1.0);
}

// The steady ramp asks for F(1) times L at step 0: the table has no F(0).
TEST_F(DiffusionServices, ExchangeValuesOfTheFirstTimePointOnly) {
    FArray<double> vft(1), vdela(4 * 12);
    vft(1) = 40.0;
    FArray<int32_t> kflu(1);
    kflu(1) = 2;
    vdela.fill(-1.0);
    cvflu(kflu.view(), vdela.view(), 0.25, vft.view(), 0, 1, 0.0, 0.0, 0.0, 12, 1);
    EXPECT_DOUBLE_EQ(vdela(2 * 12 + 4 + 1), 10.0);
    EXPECT_DOUBLE_EQ(vdela(2 * 12 + 4 + 2), 10.0);
}

TEST_F(DiffusionServices, ConvectiveVelocities) {
    FArray<double> vdela(4 * 10), vvit(4 * 8);
    for (int32_t k = 1; k <= 40; ++k) vdela(k) = k;
    std::vector<double> current{1, 2, 3, 4, 5, 6};
    vvit.fill(-1.0);
    cdvit(vdela.view(), FView<double>(current.data(), 6), vvit.view(), 10, 1);
    // Element 2 (2 3 6 5), node slot 3, component 2.
    EXPECT_EQ(vvit(8 + 2 * 2 + 2), 10.0 + 6.0);
    EXPECT_EQ(vvit(1), 1.0);
    // Nothing for the edge and the triangle.
    EXPECT_EQ(vvit(17), -1.0);
    EXPECT_EQ(vvit(25), -1.0);
    cdvit(vdela.view(), FView<double>(current.data(), 6), vvit.view(), 10, 2);
    EXPECT_EQ(vvit(8 + 2 * 2 + 2), 16.0 + 6.0 * 16.0);
    cdvit(vdela.view(), FView<double>(current.data(), 6), vvit.view(), 10, 3);
    EXPECT_EQ(vvit(1), 2.0);
}

// Two condition sets, the first with a local frame: the second is read
// after the frame records.
TEST_F(DiffusionServices, PrescribedValuesInTime) {
    no_condition_sets();
    condition_set({1, 4}, {2.0, 3.0}, {4}, {0.5});
    condition_set({6}, {5.0});
    ASSERT_EQ(condt.nset, 2);
    std::vector<double> start{1, 1, 1, 1, 1, 8}, current(6, 0.0), multiplier{2.0, 0.5}, values(2);
    std::vector<int32_t> flags{1, 1}, numbers(2);
    const auto run = [&](double h) {
        himp(FView<double>(current.data(), 6), FView<double>(start.data(), 6), FView<double>(multiplier.data(), 2),
             FView<int32_t>(flags.data(), 2), FView<double>(values.data(), 2), FView<int32_t>(numbers.data(), 2), h);
    };
    run(1.0);
    EXPECT_EQ(current[0], 4.0);
    EXPECT_EQ(current[3], 6.0);
    EXPECT_EQ(current[5], 2.5);
    run(0.5);
    EXPECT_EQ(current[0], 2.0 * 2.0 * 0.5 + 0.5);
    EXPECT_EQ(current[5], 2.5 * 0.5 + 4.0);
    // h = 0 restores the start of the step; a set not flagged is skipped.
    flags = {0, 1};
    current.assign(6, 0.0);
    run(0.0);
    EXPECT_EQ(current[0], 0.0);
    EXPECT_EQ(current[5], 8.0);
    EXPECT_EQ(numbers[0], 6);
    EXPECT_EQ(values[0], 5.0);
}

TEST_F(DiffusionServices, PrescribedValuesOfADamagedFileStop) {
    no_condition_sets();
    condition_set({9}, {1.0});
    std::vector<double> v(6), m{1.0}, values(1);
    std::vector<int32_t> flags{1}, numbers(1);
    EXPECT_EQ(exit_status_of([&] {
                  himp(FView<double>(v.data(), 6), FView<double>(v.data(), 6), FView<double>(m.data(), 1),
                       FView<int32_t>(flags.data(), 1), FView<double>(values.data(), 1),
                       FView<int32_t>(numbers.data(), 1), 1.0);
              }),
              1);
    EXPECT_NE(screen().find("prescribed-conditions file unreadable"), std::string::npos) << screen();
}

// ------------------------------------------------------------ seepage surfaces

class SeepageSurfaces : public DiffusionServices {
  protected:
    // The condition set of COND, with a local frame, before the surfaces.
    void SetUp() override {
        DiffusionServices::SetUp();
        no_condition_sets();
        condition_set({1}, {0.0}, {1}, {0.3});
        penal.p = 1e8;
    }
    void read_faces(const std::string &record) {
        data(record + "NEXT\n");
        lecsur();
    }
    std::vector<std::vector<unsigned char>> surface_records() {
        io_rewind(fcond.unit);
        ConditionSet set;
        EXPECT_TRUE(read_condition_set(set));
        std::vector<std::vector<unsigned char>> records;
        std::vector<unsigned char> bytes;
        while (io_read_record(fcond.unit, bytes) == IO_OK) records.push_back(bytes);
        return records;
    }
};

std::vector<int32_t> integers(const std::vector<unsigned char> &bytes, size_t n) {
    BigEndianReader r(bytes);
    std::vector<int32_t> v(n);
    for (int32_t &x : v) EXPECT_TRUE(r.get_i4(x));
    return v;
}

TEST_F(SeepageSurfaces, FaceRecords) {
    // Face (6 3) on x = 2, read against its direction; face (2 5) is held by
    // elements 1, 2 and 4: the lowest is taken.
    read_faces("2 3\n6 3 0\n2 5 0\n");
    EXPECT_EQ(next_data_line(), "NEXT");
    const auto records = surface_records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(integers(records[0], 1), std::vector<int32_t>{2});
    BigEndianReader face(records[1]);
    int32_t n = 0, a = 0, b = 0, ielt = 0;
    face.get_i4(n), face.get_i4(a), face.get_i4(b), face.get_i4(ielt);
    EXPECT_EQ(std::vector<int32_t>({n, a, b, ielt}), std::vector<int32_t>({2, 6, 3, 2}));
    // Going down along x = 2, the normal turned clockwise points to -x.
    double nx = 0.0, ny = 0.0;
    face.get_r8(nx), face.get_r8(ny);
    EXPECT_NEAR(nx, -1.0, 1e-15);
    EXPECT_NEAR(ny, 0.0, 1e-15);
    EXPECT_EQ(integers(records[2], 4)[3], 1);
    EXPECT_EQ(integers(records[3], 5), std::vector<int32_t>({4, 2, 3, 5, 6}));
}

TEST_F(SeepageSurfaces, RefusedRecords) {
    EXPECT_EQ(exit_status_of([&] { read_faces("1 2 1 6\n"); }), 1);
    EXPECT_NE(screen().find("face 1 of the seepage surface: no element holds all its nodes"), std::string::npos)
        << screen();
    EXPECT_EQ(exit_status_of([&] { read_faces("1 2 3 7\n"); }), 1);
    EXPECT_NE(screen().find("KNF = 7 incorrect value"), std::string::npos) << screen();
    EXPECT_EQ(exit_status_of([&] { read_faces("1 2 3\n"); }), 1);
    EXPECT_EQ(status_file(), " 1000\n");
    EXPECT_NE(screen().find("NF,NNF,(KNF(I),I=1,NNF*NF)"), std::string::npos) << screen();
}

// The surface on x = 2 (nodes 3 at z = 0 and 6 at z = 1, normal +x), heads
// H = delta - 2 a + a x + y: H - z = delta at both nodes, flux -K grad H =
// (-a, -1), whose cosine with the normal is -a / sqrt(a^2 + 1).  HMOY = 1:
// the elevation is lifted by 1e-5 and tol = 1e-4.
struct SwitchCase {
    const char *name;
    int32_t mode;
    double delta, a;
    double initial_d;   // the diagonal of the surface nodes before the call
    int32_t expected;   // 1 held, -1 freed, 0 unchanged
};

void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

class SeepageSwitches : public SeepageSurfaces, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SeepageSwitches, HoldOrFree) {
    const SwitchCase &t = GetParam();
    read_faces("1 2 3 6\n");
    std::vector<double> u(6), d(6, t.initial_d), d0(6, 2.0), r(6, 7.0), r0(6, 3.0);
    for (int32_t n = 1; n <= 6; ++n) {
        const double x = model::vcorg(2 * n - 1), y = model::vcorg(2 * n);
        u[size_t(n - 1)] = t.delta + 1e-5 - 2 * t.a + t.a * x + y;
    }
    psuin.held = -1;
    suin(kinte.view(), FView<double>(u.data(), 6), FView<double>(d.data(), 6), FView<double>(d0.data(), 6),
         FView<double>(r.data(), 6), FView<double>(r0.data(), 6), 0, t.mode, 77);
    for (int32_t n : {3, 6}) {
        const double z = t.mode == 2 ? 0.0 : (n == 3 ? 0.0 : 1.0) + 1e-5;
        const double h = u[size_t(n - 1)];
        switch (t.expected) {
        case 1:
            EXPECT_EQ(d[size_t(n - 1)], 1e8) << n;
            EXPECT_NEAR(r[size_t(n - 1)], t.mode == 1 ? 1e8 * (z - h) : 1e8 * z, 1e-6) << n;
            break;
        case -1:
            EXPECT_EQ(d[size_t(n - 1)], 2.0) << n;
            EXPECT_EQ(r[size_t(n - 1)], 3.0) << n;
            break;
        default:
            EXPECT_EQ(d[size_t(n - 1)], t.initial_d) << n;
            EXPECT_EQ(r[size_t(n - 1)], 7.0) << n;
        }
    }
    // The other nodes are not surface nodes.
    EXPECT_EQ(d[0], t.initial_d);
    EXPECT_EQ(psuin.held, t.mode == 0 && (t.expected == 1 || (t.expected == 0 && t.initial_d > 0.9e8)) ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Surface, SeepageSwitches,
    ::testing::Values(SwitchCase{"AboveHeldWhateverTheFlux", 0, 2e-4, 1.0, 5.0, 1},
                      SwitchCase{"BelowFreedWhateverTheFlux", 0, -2e-4, -std::sqrt(3.0), 5.0, -1},
                      SwitchCase{"AtTheLevelOutgoingAt30Degrees", 0, 0.0, -std::sqrt(3.0), 5.0, 1},
                      SwitchCase{"AtTheLevelIncomingAt45Degrees", 0, 0.0, 1.0, 5.0, -1},
                      SwitchCase{"AtTheLevelAlongTheFaceKeepsItsState", 0, 0.0, 0.1, 5.0, 0},
                      SwitchCase{"AtTheLevelAlongTheFaceStaysHeld", 0, 0.0, 0.1, 1e8, 0},
                      SwitchCase{"Mode1HoldsWithTheCorrection", 1, 2e-4, 1.0, 5.0, 1},
                      SwitchCase{"Mode1KeepsAHeldNode", 1, -5e-5, 1.0, 1e8, 0},
                      SwitchCase{"Mode0FreesTheSameNode", 0, -5e-5, 1.0, 1e8, -1},
                      SwitchCase{"Mode2ComparesWithZero", 2, 2e-4, 1.0, 5.0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Without a face nothing changes; the saved terms come from their file.
TEST_F(SeepageSurfaces, NoFaceAndSavedTerms) {
    read_faces("0 2\n");
    EXPECT_EQ(integers(surface_records().back(), 1), std::vector<int32_t>{0});
    std::vector<double> u(6, 50.0), d(6, 5.0), d0(6, 2.0), r(6, 7.0), r0(6, 3.0);
    psuin.held = 4;
    suin(kinte.view(), FView<double>(u.data(), 6), FView<double>(d.data(), 6), FView<double>(d0.data(), 6),
         FView<double>(r.data(), 6), FView<double>(r0.data(), 6), 0, 0, 77);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(d[k], 5.0);
    EXPECT_EQ(psuin.held, 0);
    // A node below its level is freed to the terms saved on the file.
    read_faces("1 2 3 6\n");
    IoOpenSpec spec;
    spec.name = "saved";
    spec.form = IoForm::Unformatted;
    ASSERT_EQ(io_open(25, spec), IO_OK);
    BigEndianWriter w;
    for (int32_t k = 1; k <= 6; ++k) w.put_r8(10.0 * k);
    ASSERT_EQ(io_write_record(25, w.bytes()), IO_OK);
    w.clear();
    for (int32_t k = 1; k <= 6; ++k) w.put_r8(-k);
    ASSERT_EQ(io_write_record(25, w.bytes()), IO_OK);
    u.assign(6, -5.0);
    suin(kinte.view(), FView<double>(u.data(), 6), FView<double>(d.data(), 6), FView<double>(d0.data(), 6),
         FView<double>(r.data(), 6), FView<double>(r0.data(), 6), 25, 1, 77);
    EXPECT_EQ(d[2], 30.0);
    EXPECT_EQ(r[5], -6.0);
    EXPECT_EQ(d[0], 5.0);
    // A file shorter than NEQ values stops.
    io_rewind(25);
    w.clear();
    w.put_r8(1.0);
    ASSERT_EQ(io_write_record(25, w.bytes()), IO_OK);
    EXPECT_EQ(exit_status_of([&] {
                  suin(kinte.view(), FView<double>(u.data(), 6), FView<double>(d.data(), 6),
                       FView<double>(d0.data(), 6), FView<double>(r.data(), 6), FView<double>(r0.data(), 6), 25, 1, 77);
              }),
              1);
    EXPECT_NE(screen().find("SUIN - unswitched terms unreadable on unit 25"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
