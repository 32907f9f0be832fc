// A small model for the element-loop tests: three nodes of two degrees of
// freedom in a row, two "SP2" springs (groups 1 and 2) and a test family
// whose element vector is K_e u_e and whose element values record the call.
#pragma once

#include "fe/family_dispatch.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <cmath>
#include <vector>

namespace voran::testing {

// K_e = k [B -B; -B B], B = n n^T + 0.1 I, k = vprel(1), full 4 x 4.
inline void spring_matrix(ElementCall &c, double ke[4][4]) {
    const double k = c.vprel(1);
    const double dx = c.vcore(3) - c.vcore(1), dy = c.vcore(4) - c.vcore(2);
    const double len = std::hypot(dx, dy), nx = dx / len, ny = dy / len;
    const double b[2][2] = {{nx * nx + 0.1, nx * ny}, {nx * ny, ny * ny + 0.1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ke[i][j] = k * (((i < 2) == (j < 2)) ? 1.0 : -1.0) * b[i % 2][j % 2];
}

inline std::vector<int32_t> g_calls;

// vfe = K_e vdle; element values: (100 e + icod, previous second value + 1);
// state: first value + 1.
inline void loop_family(ElementCall &c) {
    g_calls.push_back(c.ie);
    double ke[4][4];
    spring_matrix(c, ke);
    for (int i = 0; i < 4 && c.vfe.size() >= 4; ++i) {
        double s = 0.0;
        for (int j = 0; j < 4; ++j) s += ke[i][j] * c.vdle(j + 1);
        c.vfe(i + 1) = s;
    }
    if (c.vpts.size() >= 2) {
        c.vpts(1) = 100.0 * c.ie + c.icod;
        c.vpts(2) += 1.0;
    }
    if (c.vlong.size() >= 1) c.vlong(1) += 1.0;
}

class LoopModel : public FeFixture {
  protected:
    FArray<int32_t> kinte = FArray<int32_t>(4), kloce = FArray<int32_t>(12);
    FArray<double> vcore = FArray<double>(12), vke = FArray<double>(144), vfe = FArray<double>(12),
                   vdle = FArray<double>(12), vint = FArray<double>(4), vcone = FArray<double>(8),
                   vnoli = FArray<double>(4), none = FArray<double>(1);

    void SetUp() override {
        FeFixture::SetUp();
        g_calls.clear();
        codl = Codl{2, 3, 2, 6};
        elem.nelt = 2;
        elem.ngrpe = 2;
        elem.ncg = 4;
        elem.ncm = 2;
        elem.nprel = 1;
        model::vcorg = FArray<double>{0.0, 0.0, 1.0, 0.0, 1.0, 2.0};
        model::knte = FArray<int32_t>{1, 2, 2, 3};
        model::kpnte = FArray<int32_t>{1, 3, 5};
        model::ktype.allocate(2);
        model::ktype(1) = "SP2     ";
        model::ktype(2) = "SP2     ";
        model::kpgre = FArray<int32_t>{1, 2};
        model::kprop.allocate(8);
        model::kprop.fill(0);
        model::kprop(3) = 1; // group 1 active (word NCG - 1)
        model::kprop(7) = 1; // group 2 active
        model::vprop = FArray<double>{3.0, 0.0, 0.0, 5.0, 7.0, 0.0};
        model::kdlnc = FArray<int32_t>{0, 2, 4, 6};
        // Node 1 fixed (-1, -2), node 2 free (1, 2), node 3: x free (3), y prescribed (-3).
        model::kneq = FArray<int32_t>{-1, -2, 1, 2, 3, -3};
        model::vdimp = FArray<double>{0.01, -0.02, 0.03};
        model::krepn.allocate(1);
        model::vrepv.allocate(2);
        reso.neq = 3;
        cond.nclt = 3;
        cond.nrep = 0;
        kinte.fill(0);
        pint.lpint = 0;
        lvec.lbuf = 1000;
        lvec.npage = 1;
        murta = Murta{};
        bfgs = Bfgs{};
        modex = Modex{};
        adher = Adher{};
        fcmcci = Fcmcci{};
        cont = Cont{};
        linh = Linh{};
        sigz = Sigz{};
        esexe.mexe = 0;
    }

    // Element matrix of element e (test reference).
    void element_matrix(int32_t e, double ke[4][4]) {
        ElementCall c;
        FArray<double> core(4);
        for (int k = 0; k < 2; ++k)
            for (int d = 1; d <= 2; ++d) core(2 * k + d) = model::vcorg(2 * (model::knte(2 * e - 1 + k) - 1) + d);
        c.vcore = core.view();
        c.vprel = model::vprop.at((model::kpgre(e) - 1) * 3 + 1);
        spring_matrix(c, ke);
    }
    // Value of degree of freedom j from u (by equation) and vdimp.
    double dof_value(int32_t j, const std::vector<double> &u) {
        const int32_t q = model::kneq(j);
        return q > 0 ? u[q - 1] : q < 0 ? model::vdimp(-q) : 0.0;
    }
    // sum_e K_e u_e by degree of freedom (all six).
    std::vector<double> internal_forces(const std::vector<double> &u, std::vector<int32_t> elements) {
        std::vector<double> f(7, 0.0);
        for (int32_t e : elements) {
            double ke[4][4];
            element_matrix(e, ke);
            int32_t dofs[4];
            for (int k = 0; k < 2; ++k)
                for (int d = 1; d <= 2; ++d) dofs[2 * k + d - 1] = model::kdlnc(model::knte(2 * e - 1 + k)) + d;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) f[dofs[i]] += ke[i][j] * dof_value(dofs[j], u);
        }
        return f;
    }
};

} // namespace voran::testing
