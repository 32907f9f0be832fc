// Normals of the interface points and the numbering of the interface
// elements: normals of the three shapes, the renumbering of an element
// numbered against its solids and the stop of one that stays inconsistent,
// elements without solids, the smoothing of neighbouring normals (kept
// apart beyond the angle, averaged up to sign within it), the search for
// the solid of a face and the centre of gravity.
#include "families/joints/interface_contact.hpp"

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

class InterfaceNormals : public testing::ModelSandbox {
  protected:
    std::vector<int32_t> kinte;
    std::vector<double> vcore = std::vector<double>(48, 0.0), normals;
    int32_t nbloc = 0;

    void SetUp() override {
        ModelSandbox::SetUp();
        bdatac();
    }

    // Installs the mesh with the point counts of the interface elements and
    // a normal block of `block` reals per element, then runs the entry.
    void run(const InterfaceMesh &m, int32_t block, bool duvu = true) {
        m.install(3);
        nbloc = block;
        kinte.assign(2 * m.elements.size(), 0);
        for (std::size_t e = 0; e < m.elements.size(); ++e) {
            const std::string &t = m.types[e];
            kinte[2 * e + 1] = t == "FDQ6" ? 3 : t == "FDP12" ? 6 : t == "FDH16" ? 9 : 4;
        }
        normals.assign(m.elements.size() * size_t(block), -7.0);
        const auto entry = duvu ? calnor : reptac;
        entry(model::knte, model::kpnte, model::ktype, FView<int32_t>(kinte.data(), int64_t(kinte.size())),
              model::vcorg, FView<double>(vcore.data(), 48), FView<double>(normals.data(), int64_t(normals.size())),
              nbloc);
    }

    double normal(int32_t ie, int32_t ip, int32_t d) const {
        return normals[size_t((ie - 1) * nbloc + (ip - 1) * codl.ndim + d - 1)];
    }
    std::vector<int32_t> connectivity(int32_t ie) const {
        return std::vector<int32_t>(&model::knte(model::kpnte(ie)), &model::knte(model::kpnte(ie + 1) - 1) + 1);
    }
    size_t renumbering_lines(const std::string &key_text) {
        const std::string out = listing();
        size_t count = 0;
        for (size_t at = out.find(key_text); at != std::string::npos; at = out.find(key_text, at + 1)) ++count;
        return count;
    }
};

// Two unit MBQ8 squares stacked, their facing edges joined by the FDQ6
// `fd`.  Lower square: corners 1 (0,0), 2 (1,0), 3 (1,1), 4 (0,1), edge
// nodes 11, 12, 9 (0.5,1), 13; upper square: corners 5 (0,1), 6 (1,1), 7
// (1,2), 8 (0,2), edge nodes 10 (0.5,1), 14, 15, 16.
InterfaceMesh stacked_squares(const std::vector<int32_t> &fd) {
    InterfaceMesh m;
    const double xy[16][2] = {{0, 0}, {1, 0},   {1, 1}, {0, 1},   {0, 1}, {1, 1},   {1, 2}, {0, 2},
                              {0.5, 1}, {0.5, 1}, {0.5, 0}, {1, 0.5}, {0, 0.5}, {1, 1.5}, {0.5, 2}, {0, 1.5}};
    for (const auto &p : xy) m.node(p[0], p[1]);
    m.element("MBQ8", {1, 2, 3, 4, 11, 12, 9, 13}, 1);
    m.element("MBQ8", {5, 6, 7, 8, 10, 14, 15, 16}, 1);
    m.element("FDQ6", fd, 2);
    return m;
}

TEST_F(InterfaceNormals, ConsistentElementKeepsItsNumbering) {
    const std::vector<int32_t> fd{4, 3, 6, 5, 9, 10};
    run(stacked_squares(fd), 6);
    EXPECT_EQ(connectivity(3), fd);
    for (int32_t p = 1; p <= 3; ++p) {
        EXPECT_EQ(normal(3, p, 1), 0.0);
        EXPECT_EQ(normal(3, p, 2), 1.0);
    }
    EXPECT_EQ(renumbering_lines("renumbering element"), 0u);
    EXPECT_EQ(normals[0], -7.0) << "the solids' blocks are not touched";
}

TEST_F(InterfaceNormals, ClockwiseElementIsRenumbered) {
    // Face 1 on the lower square run from right to left, then face 1 on the
    // upper square run from left to right: both turned round, the normals
    // from the face-1 solid to the face-2 solid.
    struct Case {
        std::vector<int32_t> given, renumbered;
        double ny;
    } cases[] = {{{3, 4, 5, 6, 9, 10}, {4, 3, 6, 5, 9, 10}, 1.0}, {{5, 6, 3, 4, 10, 9}, {6, 5, 4, 3, 10, 9}, -1.0}};
    for (const Case &t : cases) {
        run(stacked_squares(t.given), 6);
        EXPECT_EQ(connectivity(3), t.renumbered);
        for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(normal(3, p, 2), t.ny) << p;
    }
    const std::string out = listing();
    EXPECT_EQ(renumbering_lines("mesh non conformity : renumbering element FDQ6 #         3"), 2u) << out;
}

TEST_F(InterfaceNormals, ElementWithoutSolidsIsNotTested) {
    InterfaceMesh m;
    for (int32_t n = 0; n < 6; ++n) m.node(n == 1 || n == 2 ? 0.0 : n == 4 || n == 5 ? 0.5 : 1.0, 0.0);
    m.element("FDQ6", {1, 2, 3, 4, 5, 6}, 2);
    run(m, 6);
    EXPECT_EQ(connectivity(1), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(normal(1, 2, 2), -1.0) << "from (1, 0) to (0, 0): the tangent turned counter-clockwise";
}

TEST_F(InterfaceNormals, InconsistentElementStops) {
    // Both solids below the interface: face 1 passes, face 2 fails; once
    // renumbered, face 1 fails.
    for (bool duvu : {true, false}) {
        InterfaceMesh m = stacked_squares({4, 3, 6, 5, 9, 10});
        for (int32_t n : {7, 8, 14, 15, 16}) m.xyz[size_t(n - 1)][1] -= 1.5;
        EXPECT_EQ(exit_status_of([&] { run(m, 6, duvu); }), 1);
        EXPECT_NE(screen().find("S.P. CALNOR / PROBLEME NUMEROTATION ELEMENT FDQ6     NUMERO"), std::string::npos)
            << screen();
        EXPECT_NE(errors().find(duvu ? "STOP ARRET : I111A" : "STOP ARRET : I111E"), std::string::npos) << errors();
    }
    EXPECT_EQ(renumbering_lines("renumbering element FDQ6"), 4u) << "twice per run";
}

TEST_F(InterfaceNormals, NeighboursCloseInAngleShareOneNormal) {
    // Two FDQ6 meeting at the pair (3, 4) at (0, 0): the first along x, the
    // second turned by `degrees`; no solid.
    const auto pair_of_elements = [](double degrees, bool reversed) {
        InterfaceMesh m;
        const double t = degrees * M_PI / 180.0;
        m.node(-1, 0), m.node(-1, 0);         // 1, 2
        m.node(0, 0), m.node(0, 0);           // 3, 4: the shared pair
        m.node(-0.5, 0), m.node(-0.5, 0);     // 5, 6
        m.node(std::cos(t), std::sin(t)), m.node(std::cos(t), std::sin(t)); // 7, 8
        m.node(std::cos(t) / 2, std::sin(t) / 2), m.node(std::cos(t) / 2, std::sin(t) / 2); // 9, 10
        m.element("FDQ6", {1, 3, 4, 2, 5, 6}, 2);
        if (reversed)
            m.element("FDQ6", {7, 3, 4, 8, 9, 10}, 2);
        else
            m.element("FDQ6", {3, 7, 8, 4, 9, 10}, 2);
        return m;
    };
    // 0.5 degree: the mean at 0.25 degree at both points, the others kept.
    run(pair_of_elements(0.5, false), 6);
    const double h = 0.25 * M_PI / 180.0;
    EXPECT_NEAR(normal(1, 3, 1), -std::sin(h), 1e-15);
    EXPECT_NEAR(normal(1, 3, 2), std::cos(h), 1e-15);
    EXPECT_EQ(normal(2, 1, 1), normal(1, 3, 1));
    EXPECT_EQ(normal(2, 1, 2), normal(1, 3, 2));
    EXPECT_EQ(normal(1, 1, 1), 0.0);
    EXPECT_NEAR(normal(2, 3, 1), -std::sin(2 * h), 1e-15);

    // The second numbered the other way: opposite normals, averaged with
    // the second reversed, which receives the reversed mean.
    run(pair_of_elements(0.5, true), 6);
    EXPECT_NEAR(normal(1, 3, 1), -std::sin(h), 1e-15);
    EXPECT_EQ(normal(2, 3, 1), -normal(1, 3, 1));
    EXPECT_EQ(normal(2, 3, 2), -normal(1, 3, 2));

    // 2 degrees apart: each keeps its own.
    run(pair_of_elements(2.0, false), 6);
    EXPECT_EQ(normal(1, 3, 1), 0.0);
    EXPECT_EQ(normal(1, 3, 2), 1.0);
    EXPECT_NEAR(normal(2, 1, 1), -std::sin(2.0 * M_PI / 180.0), 1e-15);
}

TEST_F(InterfaceNormals, SolidElementsRenumberedToFaceTheUpperCube) {
    for (bool clockwise : {false, true}) {
        run(testing::StackedCubes(clockwise).mesh, 27);
        EXPECT_EQ(connectivity(3), testing::StackedCubes(false).mesh.elements[2]) << clockwise;
        for (int32_t p = 1; p <= 9; ++p) {
            EXPECT_EQ(normal(3, p, 1), 0.0);
            EXPECT_EQ(normal(3, p, 2), 0.0);
            EXPECT_EQ(normal(3, p, 3), 1.0) << p;
        }
    }
    EXPECT_EQ(renumbering_lines("renumbering element FDH16 #         3"), 1u) << listing();
}

TEST_F(InterfaceNormals, PrismNormalsAreTheirFacets) {
    // An FDP12 on the plane x + y + z = 1, never smoothed.
    InterfaceMesh m;
    m.ndim = 3;
    const double c[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<int32_t> fd(12);
    for (int32_t face = 0; face < 2; ++face)
        for (int32_t i = 0; i < 3; ++i) {
            const double *a = c[i], *b = c[(i + 1) % 3];
            fd[size_t(face * 3 + i)] = m.node(a[0], a[1], a[2]);
            fd[size_t(6 + face * 3 + i)] = m.node((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
        }
    m.element("FDP12", fd, 2);
    run(m, 27);
    const double s = 1.0 / std::sqrt(3.0);
    for (int32_t p = 1; p <= 6; ++p)
        for (int32_t d = 1; d <= 3; ++d) EXPECT_NEAR(normal(1, p, d), s, 1e-15) << p;
    EXPECT_EQ(normals[18], -7.0) << "points 7 to 9 of the block untouched";
}

TEST_F(InterfaceNormals, SolidSearchAndCentreOfGravity) {
    InterfaceMesh m = stacked_squares({4, 3, 6, 5, 9, 10});
    m.element("PB2", {1, 2}, 1);
    m.element("MBT3", {2, 3, 1}, 1);
    m.install(3);
    const NodeElements index = node_elements(model::knte, model::kpnte);
    struct Case {
        int32_t n1, n2, n3, found;
    } cases[] = {{4, 3, 0, 1}, {5, 6, 9, -1}, {1, 2, 0, 1}, {2, 1, 3, 1}, {1, 2, 7, -1}, {9, 10, 0, -1}};
    for (const Case &t : cases) {
        int32_t ifound = 0;
        trvfmb(t.n1, t.n2, t.n3, model::knte, model::kpnte, model::ktype, ifound, index);
        EXPECT_EQ(ifound, t.found) << t.n1 << " " << t.n2 << " " << t.n3;
    }
    double x = 0, y = 0, z = 9;
    cgrav(2, x, y, z, model::kpnte, model::knte, model::vcorg, codl);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 1.5);
    EXPECT_EQ(z, 0.0);
}

} // namespace
} // namespace voran
