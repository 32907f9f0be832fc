// The state tests of a contact solution and their services: closing within
// the simultaneity tolerance and its spreading through shared nodes, the
// opening at the tensile strength, the Coulomb test and the stress return,
// the convergence test, the total load of an increment and the TACT restart
// file.
#include "modules/nonlinear/contact.hpp"
#include "modules/nonlinear/tact.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/initial_values.hpp"
#include "kernel/run_files.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/interface_mesh.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::InterfaceMesh;

class ContactSolution : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        bdatac();
    }

    // `count` FDQ6 elements of group 1 (law `law`), each on six nodes of
    // its own unless `shared` puts the face-1 node 1 of element 2 on the
    // face-2 node 4 of element 1.
    static void interfaces(int32_t count, int32_t law, bool shared = false) {
        InterfaceMesh m;
        for (int32_t n = 1; n <= 6 * count; ++n) m.node(0.0, 0.0);
        for (int32_t e = 0; e < count; ++e) {
            std::vector<int32_t> nodes;
            for (int32_t k = 1; k <= 6; ++k) nodes.push_back(6 * e + k);
            if (shared && e == 1) nodes[0] = 4;
            m.element("FDQ6", nodes, 1);
        }
        m.install(1);
        InterfaceMesh::kprop(1, 1) = law;
        InterfaceMesh::kprop(1, 2) = 1;
        InterfaceMesh::vprop(1, 1) = 100.0;
    }
};

TEST_F(ContactSolution, PointsCloseWithinTheRelativeToleranceOfTheFirst) {
    // Fractions 0.40, 0.40002 and 0.4001 of three points: 2e-5 is within
    // 0.40 x 1e-4, 1e-4 is not; with DALPH 0 only the first closes.
    for (const auto &[dalph, expected] :
         {std::pair{1e-4, std::vector<int32_t>{2, 2, 0}}, std::pair{0.0, std::vector<int32_t>{2, 0, 0}}}) {
        std::vector<int32_t> ktac{0, 0, 0};
        std::vector<double> valph{0.40, 0.40002, 0.4001};
        close_within(FView<int32_t>(ktac.data(), 3), FView<double>(valph.data(), 3), 3, 0.40, dalph);
        EXPECT_EQ(ktac, expected) << dalph;
    }
}

TEST_F(ContactSolution, ClosingSpreadsToTheOpenPointsOfASharedNode) {
    interfaces(2, 2, true);
    // Element 1 point 1 pairs nodes 1 and 4; element 2's point 1 has face-1
    // node 4: it closes with it, its other points stay open.
    std::vector<int32_t> ktac(12, 0);
    ktac[0] = jproc::closing;
    simult(FView<int32_t>(ktac.data(), 12));
    EXPECT_EQ(ktac, (std::vector<int32_t>{2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ContactSolution, MiddlePointOpensAtAQuarterAndCancelsTheClosings) {
    interfaces(1, 2);
    InterfaceMesh::vprop(1, 2) = 2.0; // RT
    std::vector<double> sig(12, 0.0), dsig(12, 0.0), valph(3, 0.0);
    sig[4 + 1] = 1.0; // normal stress of point 2
    dsig[4 + 1] = 4.0;
    std::vector<int32_t> ktac{2, 1, 1, 0, 0, 0};
    tact1.word(1) = 0.6;
    int32_t substep = 0, opening = 0;
    decol(FView<double>(sig.data(), 12), FView<double>(dsig.data(), 12), FView<int32_t>(ktac.data(), 6),
          FView<double>(valph.data(), 3), 1e-4, substep, opening);
    EXPECT_DOUBLE_EQ(tact1.word(1), 0.25);
    EXPECT_EQ(valph, (std::vector<double>{0.25, 0.25, 0.25}));
    EXPECT_EQ(ktac, (std::vector<int32_t>{0, -1, -1, 0, 0, 0}));
    EXPECT_EQ(substep, 1);
    EXPECT_EQ(opening, 1);

    // A falling normal stress opens nothing and leaves the flags alone.
    dsig[4 + 1] = -1.0;
    ktac = {2, 1, 1, 0, 0, 0};
    tact1.word(1) = 0.6;
    substep = opening = 0;
    decol(FView<double>(sig.data(), 12), FView<double>(dsig.data(), 12), FView<int32_t>(ktac.data(), 6),
          FView<double>(valph.data(), 3), 1e-4, substep, opening);
    EXPECT_DOUBLE_EQ(tact1.word(1), 0.6);
    EXPECT_EQ(ktac, (std::vector<int32_t>{2, 1, 1, 0, 0, 0}));
    EXPECT_EQ(substep + opening, 0);
}

// A point found exactly at closure (penetr's fraction 0) joins the contact:
// at closure, RT = 0, its normal stress 0 and growing, it would open at a
// fraction of 0, and the next sub-step close it again at 0; its neighbour
// at the same stress, not joined, opens.
TEST_F(ContactSolution, APointJoinedAtClosureDoesNotOpenAtAFractionOf0) {
    interfaces(1, 2);
    InterfaceMesh::vprop(1, 2) = 0.0; // RT: each point alone
    std::vector<double> sig(12, 0.0), dsig(12, 0.0), valph(3, 0.0);
    dsig[1] = dsig[4 + 1] = 1.0;
    std::vector<int32_t> ktac{jproc::closing, 0, 1, 0, 0, 0}, joined{0, 0, 0};
    join_at_closure(FView<int32_t>(ktac.data(), 6), FView<int32_t>(joined.data(), 3));
    EXPECT_EQ(joined, (std::vector<int32_t>{1, 0, 0}));
    ktac = {1, 1, 1, 0, 0, 0};
    tact1.word(1) = 1.0;
    int32_t substep = 0, opening = 0;
    decol(FView<double>(sig.data(), 12), FView<double>(dsig.data(), 12), FView<int32_t>(ktac.data(), 6),
          FView<double>(valph.data(), 3), 1e-4, substep, opening, FView<int32_t>(joined.data(), 3));
    EXPECT_EQ(ktac, (std::vector<int32_t>{1, -1, 1, 0, 0, 0}));
    EXPECT_EQ(tact1.word(1), 0.0);
    EXPECT_EQ(substep, 1);

    // Past RT already, the joined point still waits for the iterations.
    sig[1] = 0.5;
    ktac = {1, 1, 1, 0, 0, 0};
    tact1.word(1) = 1.0;
    substep = opening = 0;
    decol(FView<double>(sig.data(), 12), FView<double>(dsig.data(), 12), FView<int32_t>(ktac.data(), 6),
          FView<double>(valph.data(), 3), 1e-4, substep, opening, FView<int32_t>(joined.data(), 3));
    EXPECT_EQ(ktac, (std::vector<int32_t>{1, -1, 1, 0, 0, 0}));
}

TEST_F(ContactSolution, CoulombTestMarksStartingAndStoppingPoints) {
    interfaces(1, 2);
    InterfaceMesh::vprop(1, 4) = std::atan(1.0) * 4.0 / 6.0; // 30 degrees
    struct Case {
        int32_t code;
        double sn, t, taken; // taken: the shear the returns took in the step
        int32_t expected, friction, reassemble;
    };
    // F = sn tan(30) + |t| - C on the step's trial shear t + taken: 1.2265
    // for sn = -10, t = 7.  A sliding point is judged on that trial, without
    // shear too (the apex may have taken it), and stops when within its
    // criterion or when its shear has turned; it always asks for the
    // return, which settles its trial shear.
    const double stop = -0.01 + 10.0 * std::tan(std::atan(1.0) * 4.0 / 6.0);
    for (const Case &c : {Case{1, -10.0, 7.0, 0.0, 5, 1, 1}, Case{1, -10.0, -7.0, 0.0, 6, 1, 1},
                          Case{3, -10.0, stop, 0.0, 7, 1, 1}, Case{3, -10.0, 7.0, 0.0, 3, 1, 0},
                          Case{4, -10.0, -stop, 0.0, 8, 1, 1}, Case{1, -10.0, 5.0, 0.0, 1, 0, 0},
                          Case{3, -10.0, 0.0, 0.0, 7, 1, 1}, Case{3, -10.0, -7.0, 0.0, 7, 1, 1},
                          Case{4, -10.0, 7.0, 0.0, 8, 1, 1}, Case{3, -10.0, 7.0, 2.0, 3, 1, 0}}) {
        std::vector<double> vsig(36, 0.0), vcrit(3, 0.0);
        vsig[1] = c.sn;
        vsig[2] = c.t - c.taken;
        vsig[24 + 2] = c.taken;
        std::vector<int32_t> ktac{c.code, 0, 0, 0, 0, 0};
        int32_t friction = 0, reassemble = 0;
        frotte(FView<int32_t>(ktac.data(), 6), FView<double>(vsig.data(), 36), FView<double>(vcrit.data(), 3),
               friction, reassemble);
        EXPECT_EQ(ktac[0], c.expected) << c.code << " " << c.t;
        EXPECT_EQ(friction, c.friction) << c.code << " " << c.t;
        EXPECT_EQ(reassemble, c.reassemble) << c.code << " " << c.t;
        EXPECT_NEAR(vcrit[0], -10.0 * std::tan(std::atan(1.0) * 4.0 / 6.0) + std::fabs(c.t), 1e-12);
        EXPECT_EQ(vcrit[1], -10.0) << "a point without shear is not tested";
    }
}

TEST_F(ContactSolution, StressReturnOfLaws2And4) {
    const double tan30 = std::tan(std::atan(1.0) * 4.0 / 6.0);
    // Law 2, CFREIN 0.5, k = 100, psi = 0: O = 0.01, dl = 0.012, dt = 0.6.
    for (const auto &[code, t, expected] : {std::tuple{5, 7.0, 6.4}, std::tuple{6, -7.0, -6.4}}) {
        double sig[4] = {0.0, -10.0, t, 0.0}, change[4] = {};
        EXPECT_FALSE(coulomb_return(FView<double>(sig, 4), FView<double>(change, 4), code, 100.0, 0.0, tan30, 0.0,
                                    0.5 / 50.0, 1.2, 2));
        EXPECT_NEAR(sig[2], expected, 1e-12);
        EXPECT_NEAR(change[2], t - expected, 1e-12);
        EXPECT_EQ(sig[1], -10.0);
    }
    // Law 4 at the apex: C = 1, phi = 45 degrees, sn = 2, t = 0.5 gives
    // sn = C / tan(phi) = 1 and no shear.
    double sig[4] = {0.0, 2.0, 0.5, 0.0}, change[4] = {};
    EXPECT_TRUE(law4_return(FView<double>(sig, 4), FView<double>(change, 4), 100.0, 1.0, 1.0, 0.0, 1.0, 2));
    EXPECT_NEAR(sig[1], 1.0, 1e-12);
    EXPECT_EQ(sig[2], 0.0);
    EXPECT_NEAR(change[1], 1.0, 1e-12);
    EXPECT_EQ(change[2], 0.5);
    // Without friction and cohesion the apex has no normal stress of its
    // own: the shear is released and the normal stress kept.
    double free_sig[4] = {0.0, -3.0, 0.5, 0.0}, free_change[4] = {};
    EXPECT_TRUE(law4_return(FView<double>(free_sig, 4), FView<double>(free_change, 4), 100.0, 0.0, 0.0, 0.0, 1.0, 2));
    EXPECT_EQ(free_sig[1], -3.0);
    EXPECT_EQ(free_sig[2], 0.0);
    EXPECT_EQ(free_change[1], 0.0);
    EXPECT_EQ(free_change[2], 0.5);
}

// In 3D laws 2 and 4 judge the resultant of the two shears, whatever the
// tangents of the point's frame: |T1| = |T2| = 3 under sn tan(phi) - C = -4
// (each shear within the limit, their resultant 4.243 beyond it) starts to
// slide; the return takes the excess along the resultant.
TEST_F(ContactSolution, In3DTheResultantShearIsJudgedAndReturned) {
    InterfaceMesh m;
    m.ndim = 3;
    std::vector<int32_t> nodes;
    for (int32_t n = 1; n <= 16; ++n) nodes.push_back(m.node(0.0, 0.0, 0.0));
    m.element("FDH16", nodes, 1);
    m.install(1);
    const double tanphi = 0.4;
    for (const int32_t law : {2, 4}) {
        InterfaceMesh::kprop(1, 1) = law;
        InterfaceMesh::vprop(1, 1) = 100.0;
        InterfaceMesh::vprop(1, 4) = std::atan(tanphi);
        std::vector<double> vsig(3 * 54, 0.0), vcrit(9, 0.0);
        vsig[2] = -10.0; // point 1: sn, T2, T1
        vsig[4] = 3.0;
        vsig[5] = -3.0;
        std::vector<int32_t> ktac(18, jproc::contact);
        int32_t friction = 0, reassemble = 0;
        frotte(FView<int32_t>(ktac.data(), 18), FView<double>(vsig.data(), 3 * 54), FView<double>(vcrit.data(), 9),
               friction, reassemble);
        EXPECT_EQ(ktac[0], jproc::starting_to_slide) << law;
        EXPECT_EQ(ktac[1], jproc::contact) << law;
        EXPECT_EQ(friction, 1) << law;
    }
    // Law 2, CFREIN 0.5, k = 100: O = 0.01; the excess 3 sqrt(2) - 4 goes
    // by O k / 2 along (T2, T1) / |T|.
    double sig[6] = {0.0, 0.0, -10.0, 0.0, 3.0, -3.0}, change[6] = {};
    EXPECT_FALSE(coulomb_return(FView<double>(sig, 6), FView<double>(change, 6), jproc::starting_to_slide, 100.0, 0.0,
                                tanphi, 0.0, 0.5 / 50.0, 0.0, 3));
    const double dt = (3.0 * std::sqrt(2.0) - 4.0) * 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(sig[4], 3.0 - dt, 1e-12);
    EXPECT_NEAR(sig[5], -3.0 + dt, 1e-12);
    EXPECT_NEAR(change[4], dt, 1e-12);
    EXPECT_NEAR(change[5], -dt, 1e-12);
    EXPECT_EQ(sig[2], -10.0);
    EXPECT_EQ(change[2], 0.0);
}

TEST_F(ContactSolution, ConvergenceTestStopsADivergenceFromTheSixthIterationOnly) {
    reso.neq = 1;
    tact1.word(1) = 1.0;
    tlx.tolaux = -1.0;
    double vui = 0.0, vut = 1.0, vres = 2e5, vpj = 1.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
    int32_t iconv = -1;
    const auto test = [&](int32_t iter) {
        convta(FView<double>(&vui, 1), FView<double>(&vut, 1), FView<double>(&vres, 1), FView<double>(&vpj, 1), 1.0,
               iter, iconv, 1e-6, r2, r3, r1, 1, 2);
    };
    test(5);
    EXPECT_DOUBLE_EQ(r2, 2e5);
    EXPECT_EQ(iconv, 0);
    EXPECT_EQ(exit_status_of([&] { test(6); }), 2);
    EXPECT_NE(status_file().find("205"), std::string::npos);

    // Asked to report it, the test returns with the divergence flagged (an
    // increment the module takes again in parts).
    bool diverged = false;
    convta(FView<double>(&vui, 1), FView<double>(&vut, 1), FView<double>(&vres, 1), FView<double>(&vpj, 1), 1.0, 6,
           iconv, 1e-6, r2, r3, r1, 1, 2, &diverged);
    EXPECT_TRUE(diverged);
    EXPECT_EQ(iconv, 0);

    // A zero residual converges whatever the other ratios.
    vres = 0.0;
    r1 = r3 = 1.0;
    test(2);
    EXPECT_EQ(iconv, 1);
}

TEST_F(ContactSolution, TotalLoadOfAnIncrementSkipsTheStressRecords) {
    codl.ndlt = 2;
    elem.nelt = 1;
    cont.nsig = 3;
    cchar.nchar = 2;
    fictrv(2, fchar.unit_vectors);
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
    std::vector<double> work(2), total(2), vft{0.5, 1.0, 2.0, 3.0};
    charge(FView<double>(work.data(), 2), FView<double>(total.data(), 2), FView<double>(vft.data(), 4), 2, 2);
    EXPECT_EQ(total, (std::vector<double>{31.0, 62.0}));
}

class TactRestart : public ContactSolution {
  protected:
    // One FDQ6 whose degree of freedom 1 is prescribed (0.5), the others
    // equations 1 to 11; four stresses per element.
    void SetUp() override {
        ContactSolution::SetUp();
        interfaces(1, 2);
        codl.ndlt = 12;
        reso.neq = 11;
        cont.nsig = 4;
        tact2.word(14) = 12;
        tact2.word(15) = 12;
        model::kneq.allocate(12);
        model::kneq(1) = -1;
        for (int32_t i = 2; i <= 12; ++i) model::kneq(i) = i - 1;
        model::vdimp.allocate(1);
        model::vdimp(1) = 0.5;
        using namespace tact_m;
        for (auto *a : {&vtrav, &vut, &vcoel, &vsig, &vutac, &vnlg, &vres}) fresh_array(*a, 24);
        fresh_array(ktac, 6);
    }
    void fill() {
        using namespace tact_m;
        for (int32_t i = 1; i <= 11; ++i) vut(i) = i, vres(i) = 100.0 + i;
        for (int32_t i = 1; i <= 4; ++i) vcoel(i) = 10.0 * i;
        for (int32_t i = 1; i <= 12; ++i) vsig(i) = -i, vutac(i) = 0.1 * i;
        const int32_t codes[6] = {1, 0, 3, 1, 0, 3};
        for (int32_t i = 1; i <= 6; ++i) ktac(i) = codes[i - 1];
    }
    void clear() {
        using namespace tact_m;
        for (auto *a : {&vtrav, &vut, &vcoel, &vsig, &vutac, &vnlg, &vres}) a->fill(0.0);
        ktac.fill(0);
    }
};

TEST_F(TactRestart, StateComesBackWithAndWithoutDisplacements) {
    using namespace tact_m;
    fictrv(2, frep.write_unit);
    fill();
    rptact(2, 0);
    frep.read_unit = frep.write_unit;
    for (const int32_t ndp : {0, 1}) {
        ASSERT_EQ(io_rewind(frep.read_unit), IO_OK);
        clear();
        rptact(1, ndp);
        for (int32_t i = 1; i <= 11; ++i) EXPECT_EQ(vut(i), ndp == 1 ? 0.0 : i) << i;
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vtrav(i), 10.0 * i);
        for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vsig(i), -i);
        for (int32_t i = 1; i <= 12; ++i) EXPECT_DOUBLE_EQ(vutac(i), 0.1 * i);
        EXPECT_EQ(ktac(3), 3);
        EXPECT_EQ(vnlg(1), 103.0) << "the element state value rebuilt from the codes";
    }
}

TEST_F(TactRestart, FileOfAnotherModelStopsBeforeItsValuesAreStored) {
    using namespace tact_m;
    fictrv(2, frep.write_unit);
    fill();
    rptact(2, 0);
    frep.read_unit = frep.write_unit;
    // Fewer interface stresses in the model than in the file.
    tact2.word(2) = 6;
    ASSERT_EQ(io_rewind(frep.read_unit), IO_OK);
    EXPECT_EQ(exit_status_of([] { rptact(1, 0); }), 1);
    EXPECT_NE(status_file().find("312"), std::string::npos);
}

TEST_F(TactRestart, TcnlLayoutCarriesTheStateVectors) {
    using namespace tact_m;
    pinl.value = 5;
    lvec.lbuf = 100000000;
    lvec.npage = 1;
    std::vector<double> vplas{1, 2, 3, 4, 5}, back(5, 0.0);
    fill();
    ContactState s{vut.view(), vtrav.view(), vcoel.view(), FView<double>(vplas.data(), 5), vsig.view(), vnlg.view(),
                   vutac.view(), ktac.view(), vres.view()};
    fictrv(2, frep.write_unit);
    rptcnl(s, 2, 0);
    frep.read_unit = frep.write_unit;
    ASSERT_EQ(io_rewind(frep.read_unit), IO_OK);
    clear();
    s.vplas = FView<double>(back.data(), 5);
    rptcnl(s, 1, 0);
    EXPECT_EQ(back, vplas);
    EXPECT_EQ(vut(11), 11.0);
    // The out-of-balance forces, by equation.
    EXPECT_EQ(vres(1), 101.0);
    EXPECT_EQ(vres(11), 111.0);
    EXPECT_EQ(vsig(12), -12.0);
    EXPECT_EQ(vnlg(1), 103.0);

    // More state values than the model's elements hold: 312 before any is
    // stored.
    pinl.value = 4;
    ASSERT_EQ(io_rewind(frep.read_unit), IO_OK);
    EXPECT_EQ(exit_status_of([&] { rptcnl(s, 1, 0); }), 1);
    EXPECT_NE(status_file().find("312"), std::string::npos);
}

TEST_F(ContactSolution, NodalPlasticNormAveragesTheCountedValues) {
    // Three one-node elements on node 1 with values 1e-3, 3e-3 and 0, one
    // on node 2 with 1e-30: node 1 gets 2e-3, node 2 nothing.
    InterfaceMesh m;
    m.node(0.0, 0.0);
    m.node(1.0, 0.0);
    for (int32_t n : {1, 1, 1, 2}) m.element("MBQ4", {n}, 1);
    m.install(1);
    cont.nsig = 1;
    pinl.value = 3;
    lvec.lbuf = 100000000;
    lvec.npage = 1;
    std::vector<double> vplas{0, 0, 1e-3, 0, 0, 3e-3, 0, 0, 0, 0, 0, 1e-30}, v(2);
    std::vector<int32_t> k(2);
    plastic_norm(FView<double>(vplas.data(), 12), FView<double>(v.data(), 2), FView<int32_t>(k.data(), 2), "SOTCNL");
    EXPECT_NEAR(v[0], 2e-3, 1e-18);
    EXPECT_EQ(k[0], 2);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(k[1], 0);

    // A state vector too short for the element's slots stops (801).
    pinl.value = 2;
    EXPECT_EQ(exit_status_of([&] {
                  plastic_norm(FView<double>(vplas.data(), 12), FView<double>(v.data(), 2),
                               FView<int32_t>(k.data(), 2), "SOTCNL");
              }),
              1);
    EXPECT_NE(status_file().find("801"), std::string::npos);
}

} // namespace
} // namespace voran
