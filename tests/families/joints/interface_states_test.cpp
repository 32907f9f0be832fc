// States of the interface points: the encoding of the codes into element
// state values and their settling, the initial codes of the groups, the
// coincidence of the faces that start closed, the reference thickness and
// the initial stresses of the points projected on their frames.
#include "families/joints/interface_contact.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/initial_values.hpp"
#include "records/kernel.hpp"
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

class InterfaceStates : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        bdatac();
    }

    // Three elements: an FDQ6 between nodes 1 to 6, a solid, an FDQ6
    // between nodes 7 to 12; nodes on the line y = 0 at x = position.
    InterfaceMesh two_interfaces() {
        InterfaceMesh m;
        for (int32_t n = 1; n <= 12; ++n) m.node(0.0, 0.0);
        m.element("FDQ6", {1, 2, 3, 4, 5, 6}, 1);
        m.element("MBQ4", {1, 2, 3, 4}, 2);
        m.element("FDQ6", {7, 8, 9, 10, 11, 12}, 3);
        return m;
    }
};

TEST_F(InterfaceStates, StateValuesThenSettling) {
    two_interfaces().install(3);
    // Copy 1 then copy 2, three slots per element.
    std::vector<int32_t> ktac{1, 0, 3, -3, 2, 7, 3, 3, 3, 3, 3, 4};
    std::vector<double> values(3, -1.0);
    FView<int32_t> k(ktac.data(), 12);
    regtac(k, 3, 2, FView<double>(values.data(), 3), model::ktype, 0);
    EXPECT_EQ(values, (std::vector<double>{103.0, 0.0, 27.0}));
    EXPECT_EQ(ktac, (std::vector<int32_t>{1, 0, 3, -3, 2, 7, 3, 3, 3, 3, 3, 4})) << "nothing settled with flag 0";

    // The pending codes still reach the assembly, then settle: an opening
    // to 0 in both copies, a closing to 1, a stopping point to 1 in copy 1
    // while copy 2 keeps its sliding code.
    regtac(k, 3, 2, FView<double>(values.data(), 3), model::ktype, 1);
    EXPECT_EQ(values[2], 27.0);
    EXPECT_EQ(ktac, (std::vector<int32_t>{1, 0, 3, 0, 1, 1, 3, 3, 3, 0, 1, 4}));

    std::vector<int32_t> pending{5, 6, 8, 0, 0, 0, 1, 1, 4, 0, 0, 0};
    regtac(FView<int32_t>(pending.data(), 12), 3, 2, FView<double>(values.data(), 3), model::ktype, 1);
    EXPECT_EQ(values[0], 568.0);
    EXPECT_EQ(pending, (std::vector<int32_t>{3, 4, 1, 0, 0, 0, 3, 4, 4, 0, 0, 0}));
}

TEST_F(InterfaceStates, NineDigitsStayExact) {
    InterfaceMesh m;
    m.ndim = 3;
    for (int32_t n = 1; n <= 12; ++n) m.node(0.0, 0.0, 0.0);
    m.element("FDP12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1);
    m.install(1);
    std::vector<int32_t> ktac{1, 2, 3, 4, 5, 6, 7, 8, 8};
    ktac.resize(18, 0);
    double value = 0.0;
    regtac(FView<int32_t>(ktac.data(), 18), 9, 1, FView<double>(&value, 1), model::ktype, 0);
    EXPECT_EQ(value, 123456788.0);
}

TEST_F(InterfaceStates, WithoutInterfaceElementsEveryValueIsZero) {
    InterfaceMesh m;
    for (int32_t n = 1; n <= 4; ++n) m.node(n, 0.0);
    m.element("MBQ4", {1, 2, 3, 4}, 1);
    m.install(1);
    double value = 5.0;
    std::vector<int32_t> none(1, 9);
    regtac(FView<int32_t>(none.data(), 1), 3, 0, FView<double>(&value, 1), model::ktype, 1);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(none[0], 9);
}

TEST_F(InterfaceStates, InitialCodesOfTheGroups) {
    // Group 1: law 3 bonded (sliding at once); group 3: open, its faces far
    // apart and not checked.  Then law 1 sliding and law 2 bonded.
    InterfaceMesh m = two_interfaces();
    for (int32_t n = 7; n <= 12; ++n) m.xyz[size_t(n - 1)][1] = n;
    m.install(3);
    struct Case {
        int32_t law1, itac1, law3, itac3;
        std::vector<int32_t> codes;
    } cases[] = {{3, 1, 2, 0, {3, 3, 3, 0, 0, 0}}, {1, 2, 3, 0, {3, 3, 3, 0, 0, 0}}, {2, 1, 1, 0, {1, 1, 1, 0, 0, 0}}};
    for (const Case &t : cases) {
        InterfaceMesh::kprop(1, 1) = t.law1;
        InterfaceMesh::kprop(1, 3) = t.itac1;
        InterfaceMesh::kprop(3, 1) = t.law3;
        InterfaceMesh::kprop(3, 3) = t.itac3;
        std::vector<int32_t> ktac(12, -9);
        initac(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre, FView<int32_t>(ktac.data(), 12),
               model::kprop);
        std::vector<int32_t> want = t.codes;
        want.insert(want.end(), t.codes.begin(), t.codes.end());
        EXPECT_EQ(ktac, want);
    }
}

TEST_F(InterfaceStates, FacesThatDoNotCoincideStop) {
    // Two pairs 4e-6 apart in x and in y: 1.6e-5 in all.
    InterfaceMesh m = two_interfaces();
    m.xyz[3] = {4e-6, 4e-6, 0.0}; // node 4, paired with node 1
    m.xyz[5] = {4e-6, 4e-6, 0.0}; // node 6, paired with node 5
    m.install(3);
    EXPECT_EQ(exit_status_of([] { aplat(model::knte.at(1), model::ktype, model::vcorg, codl, 1); }), 1);
    EXPECT_EQ(status_file(), "  429\n");
    EXPECT_NE(screen().find("Corresponding nodes are not coinciding"), std::string::npos) << screen();
    EXPECT_NE(screen().find("ELEMENT"), std::string::npos) << screen();
    EXPECT_NE(listing().find("ELEMENT"), std::string::npos) << listing();
}

TEST_F(InterfaceStates, FacesWithinTheToleranceCoincide) {
    // A summed gap of exactly 1e-5 passes; so does any gap of an open group.
    InterfaceMesh m = two_interfaces();
    m.xyz[3] = {1e-5, 0.0, 0.0};
    m.xyz[8] = {5.0, 0.0, 0.0};
    m.install(3);
    InterfaceMesh::kprop(1, 3) = 1;
    InterfaceMesh::kprop(3, 3) = 0;
    std::vector<int32_t> ktac(12);
    EXPECT_EQ(exit_status_of([&] {
                  initac(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre,
                         FView<int32_t>(ktac.data(), 12), model::kprop);
              }),
              -1)
        << screen();
}

TEST_F(InterfaceStates, ReferenceThicknessFromTheInterfaceNodes) {
    // Interface nodes spanning 0 to 10 in x and 0 to 2 in y; the solid's far
    // node does not count.
    InterfaceMesh m = two_interfaces();
    m.xyz[0] = {10.0, 0.0, 0.0};
    m.xyz[11] = {3.0, 2.0, 0.0};
    m.node(100.0, -50.0);
    m.elements[1] = {1, 2, 3, 13};
    m.install(3);
    epais(model::kpnte, model::knte, model::ktype, model::vcorg, tact1.word(3 + codl.ndim));
    EXPECT_NEAR(tact1.word(3), 6e-6, 1e-20);

    InterfaceMesh solid;
    for (int32_t n = 1; n <= 4; ++n) solid.node(n, 0.0);
    solid.element("MBQ4", {1, 2, 3, 4}, 1);
    solid.install(1);
    epais(model::kpnte, model::knte, model::ktype, model::vcorg, 1e-6);
    EXPECT_EQ(tact1.word(3), 0.0);
}

// The initial stresses of the points need the elements' integration data,
// on a direct-access work file as the modules build it.
class InitialInterfaceStresses : public InterfaceStates {
  protected:
    static constexpr int32_t kUnit = 30;
    std::vector<double> vint = std::vector<double>(2000, 0.0);
    std::vector<int32_t> kinte;
    int32_t lrec = 0;

    void integration_file(int32_t length) {
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(kUnit, spec), IO_OK);
        lrec = length;
        kinte.assign(2 * size_t(elem.nelt), 0);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, FView<double>(vint.data(), 2000),
               FView<int32_t>(kinte.data(), int64_t(kinte.size())), kUnit, lrec, lrec / acdir.ndir + 1, 1);
    }

    std::vector<double> conini_of(std::vector<double> &normals, int32_t stride, std::vector<double> &vcoel,
                                  std::vector<int32_t> &ktac) {
        std::vector<double> vcone(54), target(size_t(tact2.word(2) * tact2.word(12)), -1.0);
        conini(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
               FView<int32_t>(kinte.data(), int64_t(kinte.size())), kUnit, lrec, FView<double>(vint.data(), 2000),
               FView<double>(normals.data(), int64_t(normals.size())), stride,
               FView<double>(vcoel.data(), int64_t(vcoel.size())), FView<double>(vcone.data(), 54),
               FView<int32_t>(ktac.data(), int64_t(ktac.size())), FView<double>(target.data(), int64_t(target.size())));
        return target;
    }
};

TEST_F(InitialInterfaceStresses, PlaneStressesOnTheNormalsOfThePoints) {
    InterfaceMesh m = two_interfaces();
    m.install(3);
    modex.keyword = "TCNL";
    integration_file(57);
    // The same stress (xx, yy, xy, zz) = (-4, -2, 1, -3) at every node; the
    // point normal n = (0.6, 0.8), its tangent (0.8, -0.6).
    cont.nsig = 24;
    std::vector<double> vcoel(72, 0.0);
    for (int32_t e : {1, 3})
        for (int32_t k = 1; k <= 6; ++k) {
            const double s[4] = {-4.0, -2.0, 1.0, -3.0};
            for (int32_t j = 0; j < 4; ++j) vcoel[size_t((e - 1) * 24 + (k - 1) * 4 + j)] = s[j];
        }
    const int32_t stride = 8;
    std::vector<double> normals(24, 0.0);
    for (int32_t e : {1, 3})
        for (int32_t p = 1; p <= 3; ++p) {
            normals[size_t((e - 1) * stride + 2 * (p - 1))] = 0.6;
            normals[size_t((e - 1) * stride + 2 * (p - 1) + 1)] = 0.8;
        }
    // Element 1 has one closed point: every one of its points gets its
    // stresses; element 2 (the third) is open or closing only.
    std::vector<int32_t> ktac{0, 1, 0, 2, 0, 2};
    ktac.resize(12, 0);
    const std::vector<double> target = conini_of(normals, stride, vcoel, ktac);
    const double vx = 0.6 * -4.0 + 0.8 * 1.0, vy = 0.8 * -2.0 + 0.6 * 1.0;
    const double sn = 0.6 * vx + 0.8 * vy, t = 0.8 * vx - 0.6 * vy;
    for (int32_t p = 1; p <= 3; ++p) {
        EXPECT_EQ(target[size_t(4 * (p - 1))], 0.0);
        EXPECT_NEAR(target[size_t(4 * (p - 1) + 1)], sn, 1e-14) << p;
        EXPECT_NEAR(target[size_t(4 * (p - 1) + 2)], t, 1e-14) << p;
        EXPECT_EQ(target[size_t(4 * (p - 1) + 3)], 0.0);
    }
    for (int32_t i = 13; i <= 24; ++i) EXPECT_EQ(target[size_t(i - 1)], 0.0) << i;
}

TEST_F(InitialInterfaceStresses, SolidStressesOnTheFrames) {
    // FDH16, normal (0, 0, 1): t1 = x, t2 = y; the traction (xz, yz, zz).
    InterfaceMesh m;
    m.ndim = 3;
    const double xy[8][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
    std::vector<int32_t> nodes(16);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t lower = i < 4 ? i + 1 : i + 5, upper = lower + 4;
        nodes[size_t(lower - 1)] = m.node(xy[i][0], xy[i][1], 0.0);
        nodes[size_t(upper - 1)] = m.node(xy[i][0], xy[i][1], 0.0);
    }
    m.element("FDH16", nodes, 1);
    m.install(1);
    modex.keyword = "TCNL";
    integration_file(585);
    cont.nsig = 96;
    const double s[6] = {1.0, 2.0, -5.0, 0.5, 0.25, -0.75}; // xx, yy, zz, xy, yz, xz
    std::vector<double> vcoel(96);
    for (int32_t k = 0; k < 16; ++k)
        for (int32_t j = 0; j < 6; ++j) vcoel[size_t(6 * k + j)] = s[j];
    std::vector<double> normals(27, 0.0);
    for (int32_t p = 0; p < 9; ++p) normals[size_t(3 * p + 2)] = 1.0;
    std::vector<int32_t> ktac(18, 0);
    ktac[4] = 3;
    const std::vector<double> target = conini_of(normals, 27, vcoel, ktac);
    for (int32_t p = 0; p < 9; ++p) {
        const double *v = &target[size_t(6 * p)];
        EXPECT_NEAR(v[2], -5.0, 1e-14) << p;
        EXPECT_NEAR(v[4], 0.25, 1e-14) << p;
        EXPECT_NEAR(v[5], -0.75, 1e-14) << p;
        EXPECT_EQ(v[0] + v[1] + v[3], 0.0) << p;
    }
}

} // namespace
} // namespace voran
