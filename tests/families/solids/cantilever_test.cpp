// A cantilever of MBQ8 elements in plane stress under a tip shear,
// assembled from the family-1 element routine into a skyline matrix and
// solved by the Crout solver, against beam theory with shear deflection.
#include "fe/family_routines.hpp"

#include "fe/skyline_assembly.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

class Cantilever : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Cantilever() : ElementWork(8, 16) {}
};

TEST_F(Cantilever, Q8TipDeflectionMatchesBeamTheoryWithShear) {
    constexpr int32_t nx = 10, ny = 2;
    constexpr double length = 10.0, height = 1.0, e = 1000.0, nu = 0.25, thick = 1.0, load = 1.0;
    codl.ndim = 2;
    asse.nsym = 0;
    asse.ndle = 16;

    // Nodes on the grid of half-element steps, without the element centres.
    std::map<std::pair<int32_t, int32_t>, int32_t> node;
    std::vector<std::pair<double, double>> xy;
    for (int32_t i = 0; i <= 2 * nx; ++i)
        for (int32_t j = 0; j <= 2 * ny; ++j) {
            if (i % 2 == 1 && j % 2 == 1) continue;
            node[{i, j}] = static_cast<int32_t>(xy.size()) + 1;
            xy.emplace_back(length * i / (2 * nx), height * j / (2 * ny) - height / 2);
        }
    const int32_t nnt = static_cast<int32_t>(xy.size());
    // Equations: the nodes of the clamped end x = 0 are fixed.
    FArray<int32_t> eq(2 * nnt);
    int32_t neq = 0;
    for (int32_t n = 1; n <= nnt; ++n)
        for (int32_t d = 1; d <= 2; ++d) eq(2 * (n - 1) + d) = xy[n - 1].first == 0.0 ? 0 : ++neq;

    struct Element {
        int32_t nodes[8];
    };
    std::vector<Element> elements;
    for (int32_t a = 0; a < nx; ++a)
        for (int32_t b = 0; b < ny; ++b) {
            const int32_t i = 2 * a, j = 2 * b;
            elements.push_back({{node[{i, j}], node[{i + 2, j}], node[{i + 2, j + 2}], node[{i, j + 2}],
                                 node[{i + 1, j}], node[{i + 2, j + 1}], node[{i + 1, j + 2}], node[{i, j + 1}]}});
        }

    std::vector<std::vector<int32_t>> equations;
    for (const Element &el : elements) {
        equations.emplace_back();
        for (int32_t k : el.nodes)
            for (int32_t d = 1; d <= 2; ++d) equations.back().push_back(eq(2 * (k - 1) + d));
    }
    testing::SkylineSystem sys(neq, equations);

    kprop.fill(0);
    kprop(1) = 1;
    kprop(2) = 3;
    vprop.fill(0.0);
    vprop(2) = e;
    vprop(3) = nu;
    vprop(elem.ncm + 1) = thick;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element &el = elements[i];
        for (int32_t k = 1; k <= 8; ++k) {
            const int32_t n = el.nodes[k - 1];
            nodes(k) = n;
            vcore(2 * k - 1) = xy[n - 1].first;
            vcore(2 * k) = xy[n - 1].second;
            kloce(2 * k - 1) = eq(2 * (n - 1) + 1);
            kloce(2 * k) = eq(2 * (n - 1) + 2);
        }
        ElementCall c = element_call(static_cast<int32_t>(i) + 1, 8, 16, "MBQ8");
        c.icod = 1;
        elem01(c);
        c.icod = 2;
        elem01(c);
        ask0(16, 1, neq, kloce.view(), sys.kld.view(), vke.view(), sys.vkgs.view(), sys.vkgd.view());
    }

    // Uniform shear traction on the tip edge: 1/6, 4/6, 1/6 of each side's
    // load on its end and middle nodes.
    const double per_side = load / ny;
    for (int32_t b = 0; b < ny; ++b) {
        const double share[3] = {per_side / 6, 4 * per_side / 6, per_side / 6};
        for (int32_t s = 0; s < 3; ++s) sys.vfg(eq(2 * (node[{2 * nx, 2 * b + s}] - 1) + 2)) += share[s];
    }
    sys.solve(0);

    const double inertia = thick * height * height * height / 12.0, g = e / (2 * (1 + nu));
    const double beam = load * std::pow(length, 3) / (3 * e * inertia) + load * length / (5.0 / 6.0 * g * thick * height);
    const double tip = sys.vfg(eq(2 * (node[{2 * nx, ny}] - 1) + 2));
    EXPECT_NEAR(tip / beam, 1.0, 0.01) << "tip " << tip << " beam " << beam;
    EXPECT_GT(tip, 0.0);
}

} // namespace
} // namespace voran
