// The whole multiphase element (families 431 and 432) under the tangent
// method: the stiffness of option 21 of a von Mises toolbox matrix law, its
// reinforcement and its interaction, on the unit square KBQ4 and the unit
// cube KTH8 with inclusions along x (elastic reinforcement and interaction).
// Every point of the element at a plastic state of the same reference stress
// s changes the stiffness of its elastic state by -f int B^T P B, P = 2G m
// m^T, m = s / |s|, f = 1.05^-3 (single precision): for a uniform strain
// eps of the soil that is the nodal vector of the uniform stress
// -f 2G (m : eps) m, and nothing in the reinforcement rows.
#include "families/consolidation/reinforced_soil_groups.hpp"
#include "fe/family_routines.hpp"

#include "laws/classical/classical.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 1000.0, kNu = 0.25;

class MultiphaseTangent : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    MultiphaseTangent() : ElementWork(27, 108) {}
};

struct Case {
    const char *type, *data;
    int32_t nnode, dim;
};

// The element stiffness of option 21 (full storage, component order: all x,
// all y (, all z), then the reinforcement unknowns), every point's stress s
// and its plastic indicator `plastic`.
TEST_F(MultiphaseTangent, PlasticPointsTakeTheScaledCorrectionOffTheElementStiffness) {
    const Case cases[] = {
        {"KBQ4", "10000 1\nELAS 0 1000. 0.25\nCRT 2 1.\n1 0.01 0.\n1 1. 2e5\n1 30.\nNEXT\n", 4, 2},
        {"KTH8", "10000\nELAS 0 1000. 0.25\nCRT 2 1.\n1 0.01 0. 0.\n1 1. 2e5\n1 30.\nNEXT\n", 8, 3},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.type);
        testing::GroupWork g(2);
        g.kprop.fill(0);
        g.vprop.fill(0.0);
        codl.ndim = t.dim;
        esexe.mexe = 0;
        g.two_elements(1, std::string(t.type) + "    ");
        tvplas = Tvplas{};
        if431 = If431{31, 77};
        data(t.data);
        GroupReaderCall rc = g.reader_call(1);
        ASSERT_EQ(exit_status_of([&] { prl43x(rc); }), -1) << screen() << listing();
        ASSERT_EQ(g.kprop(1), 10000);
        kprop.fill(0);
        vprop.fill(0.0);
        for (int32_t k = 1; k <= 50; ++k) kprop(k) = g.kprop(k);
        for (int32_t k = 1; k <= 700; ++k) vprop(k) = g.vprop(k);
        kprop(elem.ncg - 2) = 1;
        inikbo(kprop.view(), vprop.view().at(4), t.dim);

        const int32_t nno = t.nnode, ndim = t.dim, ndle = (ndim + 1) * nno;
        codl.ndim = ndim;
        unit_element(t.type, nno, ndim);
        asse.nsym = 1;
        plas.imet = 2;
        modex.keyword = "DUVU";
        ElementCall c = element_call(1, nno, ndle, t.type);
        const auto run = [&](int32_t icod) {
            c.icod = icod;
            rgdt.icod = icod;
            for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
            elm43x(c);
        };
        ASSERT_EQ(exit_status_of([&] { run(1); }), -1) << screen();
        ASSERT_TRUE(toolbox_element_path(kprop.view(), "ELM43X"));
        const int32_t ncs = 2 * ndim, npg = c.npi;
        cont.nsig = ncs * npg;
        plas.npg = pint.npg_max = npg;

        // A deviator with no zz part (in 3D with shears out of the plane),
        // far past the surface of k = 1.
        Tensor s;
        s(1, 1) = 60.0;
        s(2, 2) = -60.0;
        s(1, 2) = s(2, 1) = 30.0;
        if (ndim == 3) s(2, 3) = s(3, 2) = 20.0, s(1, 3) = s(3, 1) = -10.0;
        double norm2 = 0.0;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) norm2 += s(i, j) * s(i, j);

        const auto stiffness = [&](double plastic) {
            vlong.fill(0.0);
            for (int32_t p = 1; p <= npg; ++p) {
                Tensor sp = s;
                rvcone((p - 1) * ncs, vlong.view(), sp, ndim, 2);
                std::array<double, 99> v{};
                v[0] = plastic;
                int32_t ioff = 0;
                var000(kprop.view(), FView<double>(), vlong.view(), p, FView<double>(v.data(), 99), 5, 0, ioff, 1);
            }
            EXPECT_EQ(exit_status_of([&] { run(21); }), -1) << screen();
            std::vector<double> k(size_t(ndle) * ndle);
            for (int64_t i = 0; i < int64_t(k.size()); ++i) k[size_t(i)] = vke(i + 1);
            return k;
        };
        const std::vector<double> elastic = stiffness(0.0), plastic = stiffness(1.0);
        const double g2 = kE / (1.0 + kNu), f = std::pow(1.0499999523162842, -3.0);
        // The element vector of component c at node a.
        const auto row = [&](int32_t comp, int32_t a) { return (comp - 1) * nno + a; };
        // Uniform soil strains: a stretch along x and a shear in the plane.
        for (int32_t field = 1; field <= 2; ++field) {
            Tensor eps;
            if (field == 1)
                eps(1, 1) = 1e-3;
            else
                eps(1, 2) = eps(2, 1) = 0.5e-3;
            std::vector<double> u(size_t(ndle), 0.0);
            for (int32_t a = 1; a <= nno; ++a)
                for (int32_t i = 1; i <= ndim; ++i) {
                    double ui = 0.0;
                    for (int32_t j = 1; j <= ndim; ++j) ui += eps(i, j) * vcore(ndim * (a - 1) + j);
                    u[size_t(row(i, a) - 1)] = ui;
                }
            double m_eps = 0.0;
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) m_eps += s(i, j) * eps(i, j);
            const double scale = -f * g2 * m_eps / norm2; // the stress -f 2G (m:eps) m = scale s
            for (int32_t r = 1; r <= ndle; ++r) {
                double dk_u = 0.0;
                for (int32_t q = 1; q <= ndle; ++q) {
                    const size_t at = size_t(r - 1) + size_t(q - 1) * size_t(ndle);
                    dk_u += (plastic[at] - elastic[at]) * u[size_t(q - 1)];
                }
                // Node a, component i: the integral of sigma_ij dN_a/dx_j over
                // the unit square or cube, sigma_ij times +-1/2 or +-1/4.
                const int32_t comp = (r - 1) / nno + 1, a = (r - 1) % nno + 1;
                double expected = 0.0;
                if (comp <= ndim)
                    for (int32_t j = 1; j <= ndim; ++j) {
                        const double share = (vcore(ndim * (a - 1) + j) > 0.5 ? 1.0 : -1.0) / (ndim == 2 ? 2.0 : 4.0);
                        expected += scale * s(comp, j) * share;
                    }
                EXPECT_NEAR(dk_u, expected, 1e-12 * kE) << "field " << field << " row " << r;
            }
        }
        // The reinforcement and interaction blocks are those of the elastic
        // state, and the correction is symmetric.
        for (int32_t q = 1; q <= ndle; ++q)
            for (int32_t r = 1; r <= ndle; ++r) {
                const size_t at = size_t(r - 1) + size_t(q - 1) * size_t(ndle);
                const size_t mirror = size_t(q - 1) + size_t(r - 1) * size_t(ndle);
                if (r > ndim * nno || q > ndim * nno) {
                    EXPECT_EQ(plastic[at], elastic[at]) << r << " " << q;
                }
                EXPECT_NEAR(plastic[at] - elastic[at], plastic[mirror] - elastic[mirror], 1e-12 * kE);
            }
    }
}

} // namespace
} // namespace voran
