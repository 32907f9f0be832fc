// A column of two unit blocks on a fixed base, joined by a bonded interface
// of law 1, under a pressure p on top, computed as the non-linear mechanics
// module does at its start: reference thickness (epais), normals and
// numbering (calnor), then the stiffness of every element through the
// element dispatch with every interface point bonded (module DUVU), solved
// on a skyline.  With Poisson's ratio 0 each block shortens by p / E_s; the
// interface, of stiffness coefficient COERI = E_ref E_s over the thickness
// E_ref, adds the compliance of one more block: the top settles 3 p / E_s.
//   2D: MBQ8 blocks in plane strain, an FDQ6, E_ref = 1e-6 x 1/2.
//   3D: MTH20 cubes, an FDH16, E_ref = 1e-4 x 2/3.
#include "fe/dense_products.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/initial_values.hpp"
#include "modules/nonlinear/contact.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/interface_mesh.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::InterfaceMesh;

constexpr double kEs = 3.0e4, kPressure = 15.0;

class InterfaceColumn : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    InterfaceColumn() : ElementWork(27, 81) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        bdatac();
        modex.keyword = "DUVU";
        asse.nsym = 0;
    }

    InterfaceMesh mesh;
    std::vector<int32_t> top; // nodes of the loaded face
    std::vector<double> top_loads;

    // The 2D column: lower block corners 1-4 and edge nodes, the upper block
    // on nodes of its own; the FDQ6 counter-clockwise (face 1 on the lower
    // block) or clockwise.
    void plane_column(bool clockwise) {
        mesh = InterfaceMesh{};
        const double xy[16][2] = {{0, 0}, {1, 0},   {1, 1}, {0, 1},   {0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5},
                                  {0, 1}, {1, 1},   {1, 2}, {0, 2},   {0.5, 1}, {1, 1.5}, {0.5, 2}, {0, 1.5}};
        for (const auto &p : xy) mesh.node(p[0], p[1]);
        mesh.element("MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, 1);
        mesh.element("MBQ8", {9, 10, 11, 12, 13, 14, 15, 16}, 1);
        mesh.element("FDQ6", clockwise ? std::vector<int32_t>{3, 4, 9, 10, 7, 13} : std::vector<int32_t>{4, 3, 10, 9, 7, 13},
                     2);
        top = {12, 11, 15};
        top_loads = {1.0 / 6, 1.0 / 6, 2.0 / 3};
    }

    // The 3D column: two MTH20 cubes joined by an FDH16 whose face 1 lies
    // on the lower cube; the top face's corners carry -1/12 of the load, its
    // edge nodes 1/3.
    void solid_column() {
        testing::StackedCubes cubes(false);
        top.clear();
        top_loads.clear();
        for (int32_t y2 = 0; y2 <= 2; ++y2)
            for (int32_t x2 = 0; x2 <= 2; ++x2) {
                if (x2 == 1 && y2 == 1) continue;
                top.push_back(cubes.node_at(x2, y2, 4));
                top_loads.push_back((x2 + y2) % 2 == 0 ? -1.0 / 12 : 1.0 / 3);
            }
        mesh = cubes.mesh;
    }

    // What the module does at its start, then the solution; the settlement
    // of every node of the top face.
    std::vector<double> settle() {
        mesh.install(2);
        const int32_t ndim = mesh.ndim, nnt = codl.nnt, nelt = elem.nelt;
        InterfaceMesh::kprop(1, 1) = 1;
        InterfaceMesh::kprop(1, 2) = ndim == 2 ? 1 : 0;
        InterfaceMesh::vprop(1, 2) = kEs;
        InterfaceMesh::kprop(2, 1) = 1;
        InterfaceMesh::kprop(2, 2) = ndim == 2 ? 1 : 0;
        InterfaceMesh::kprop(2, 3) = 1;

        epais(model::kpnte, model::knte, model::ktype, model::vcorg, tact1.word(3 + ndim));
        InterfaceMesh::vprop(2, 1) = tact1.word(3) * kEs;

        // Integration points of every element (the module's table), then the
        // normals into blocks of 9 NDIM reals.
        std::vector<int32_t> kinte(2 * size_t(nelt), 0), npi(size_t(nelt), 0);
        for (int32_t e = 1; e <= nelt; ++e) {
            npi[size_t(e - 1)] = element(e, 1, {}, nullptr);
            kinte[size_t(2 * e - 1)] = npi[size_t(e - 1)];
        }
        const int32_t nbloc = 9 * ndim;
        std::vector<double> normals(size_t(nelt * nbloc), 0.0), work(16 * 3);
        calnor(model::knte, model::kpnte, model::ktype, FView<int32_t>(kinte.data(), 2 * nelt), model::vcorg,
               FView<double>(work.data(), 48), FView<double>(normals.data(), nelt * nbloc), nbloc);

        // Equations: every degree of freedom but those of the base.
        std::vector<int32_t> equation(size_t(nnt * ndim), 0);
        int32_t neq = 0;
        for (int32_t n = 1; n <= nnt; ++n)
            if (mesh.xyz[size_t(n - 1)][size_t(ndim - 1)] > 0.0)
                for (int32_t d = 1; d <= ndim; ++d) equation[size_t((n - 1) * ndim + d - 1)] = ++neq;
        std::vector<std::vector<int32_t>> element_equations;
        for (int32_t e = 1; e <= nelt; ++e) {
            element_equations.emplace_back();
            for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s)
                for (int32_t d = 1; d <= ndim; ++d)
                    element_equations.back().push_back(equation[size_t((model::knte(s) - 1) * ndim + d - 1)]);
        }
        testing::SkylineSystem sys(neq, element_equations);
        for (int32_t e = 1; e <= nelt; ++e) {
            const int32_t ndle = element(e, 2, equation, normals.data() + size_t((e - 1) * nbloc), npi[size_t(e - 1)]);
            ask0(ndle, 1, neq, kloce.view(), sys.kld.view(), vke.view(), sys.vkgs.view(), sys.vkgd.view());
        }
        for (std::size_t i = 0; i < top.size(); ++i)
            sys.vfg(equation[size_t((top[i] - 1) * ndim + ndim - 1)]) += -kPressure * top_loads[i];
        sys.solve(1);
        std::vector<double> settlement;
        for (int32_t n : top) settlement.push_back(sys.vfg(equation[size_t((n - 1) * ndim + ndim - 1)]));
        return settlement;
    }

    // Calls the element routine of element e with option icod (the normals
    // of its points in vlong); returns NPI for option 1, else NDLE.
    int32_t element(int32_t e, int32_t icod, const std::vector<int32_t> &equation, const double *point_normals,
                    int32_t npoints = 0) {
        const int32_t ndim = codl.ndim, g = model::kpgre(e);
        const int32_t first = model::kpnte(e), nnel = model::kpnte(e + 1) - first;
        for (int32_t k = 1; k <= nnel; ++k) {
            const int32_t n = model::knte(first + k - 1);
            nodes(k) = n;
            for (int32_t d = 1; d <= ndim; ++d) {
                vcore(ndim * (k - 1) + d) = model::vcorg(int64_t{n - 1} * ndim + d);
                if (!equation.empty()) kloce(ndim * (k - 1) + d) = equation[size_t((n - 1) * ndim + d - 1)];
            }
        }
        for (int32_t w = 1; w <= elem.ncg; ++w) kprop(w) = InterfaceMesh::kprop(g, w);
        for (int32_t w = 1; w <= 700; ++w) vprop(w) = InterfaceMesh::vprop(g, w);
        if (point_normals != nullptr)
            for (int32_t i = 1; i <= 9 * ndim; ++i) vlong(i) = point_normals[i - 1];
        ElementCall c = element_call(e, nnel, ndim * nnel, model::ktype(e));
        c.npi = npoints;
        c.icod = icod;
        if (icod != 1) {
            // The integration data first, as the module's file holds them.
            c.icod = 1;
            libele(c);
            c.icod = icod;
        }
        libele(c);
        return icod == 1 ? c.npi : ndim * nnel;
    }
};

TEST_F(InterfaceColumn, PlaneStrainColumnSettlesByThreeBlocks) {
    plane_column(false);
    const std::vector<double> u = settle();
    EXPECT_NEAR(tact1.word(3), 5e-7, 1e-22);
    for (double v : u) EXPECT_NEAR(v, -3.0 * kPressure / kEs, 1e-6 * 3.0 * kPressure / kEs);
    EXPECT_EQ(listing().find("renumbering"), std::string::npos);
}

TEST_F(InterfaceColumn, ClockwiseInterfaceIsRenumberedAndSettlesAlike) {
    plane_column(true);
    const std::vector<double> u = settle();
    for (double v : u) EXPECT_NEAR(v, -3.0 * kPressure / kEs, 1e-6 * 3.0 * kPressure / kEs);
    const std::string out = listing();
    const std::string line = "mesh non conformity : renumbering element FDQ6 #         3";
    ASSERT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos) << "one line";
    EXPECT_EQ(std::vector<int32_t>(&model::knte(model::kpnte(3)), &model::knte(model::kpnte(3)) + 6),
              (std::vector<int32_t>{4, 3, 10, 9, 7, 13}));
}

TEST_F(InterfaceColumn, SolidColumnSettlesByThreeBlocks) {
    solid_column();
    const std::vector<double> u = settle();
    EXPECT_NEAR(tact1.word(3), 1e-4 * 2.0 / 3.0, 1e-18);
    ASSERT_EQ(u.size(), 8u);
    for (double v : u) EXPECT_NEAR(v, -3.0 * kPressure / kEs, 1e-6 * 3.0 * kPressure / kEs);
}

} // namespace
} // namespace voran
