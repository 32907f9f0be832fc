// A model read by a run of COOR, ELEM and COND for the element level of
// LIMI: MBQ4 squares of unit side (one, or two stacked from y = 0 to y = 2
// in two groups), elastic groups whose model numbers and data the tests then
// set in memory, the reduced integration table of the module (code 11) and
// the limi_m work arrays.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/run_files.hpp"
#include "kernel/startup.hpp"
#include "kernel/unit_table.hpp"
#include "modules/large_strain/limi.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/output/output_fixture.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace voran::testing {

class LimiModel : public OutputSandbox {
  protected:
    void SetUp() override { Sandbox::SetUp(); }

    // A prescribed degree of freedom: node, component, value.
    struct Fixed {
        int32_t node, dof;
        double value;
    };

    // stacked: two squares (groups 1 and 2), else one.
    void read_model(bool stacked, const std::vector<Fixed> &fixed = {}) {
        std::string s = "EXEC\nCOOR\n1 0\n" + std::string(stacked ? "6" : "4") + " 2\n0. 0.\n1. 0.\n1. 1.\n0. 1.\n";
        if (stacked) s += "1. 2.\n0. 2.\n";
        s += stacked ? "ELEM\n1 0\n2 2\n1 5 9\n1 2 3 4\n4 3 5 6\nMBQ4 MBQ4\n1 2\n" : "ELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\n";
        s += "lower\n1 1 0. 1000. 0.3\n";
        if (stacked) s += "upper\n1 1 0. 1000. 0.3\n";
        run(s, fixed, 2);
    }
    // One MTH8 cube of unit side.
    void read_cube() {
        const std::string s = "EXEC\nCOOR\n1 0\n8 3\n0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\n0. 0. 1.\n1. 0. 1.\n"
                              "1. 1. 1.\n0. 1. 1.\nELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n1 0. 1000. 0.3\n";
        run(s, {}, 3);
    }

    // Group g: model imod, problem kind inat, real words 1.. as given.
    void material(int32_t g, int32_t imod, int32_t inat, const std::vector<double> &reals) {
        model::kprop(int64_t(g - 1) * elem.ncg + 1) = imod;
        model::kprop(int64_t(g - 1) * elem.ncg + 2) = inat;
        for (std::size_t k = 0; k < reals.size(); ++k)
            model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + 1 + int64_t(k)) = reals[k];
    }

    // The equation vector (and the prescribed values) of the field f(x, y).
    FArray<double> velocity(const std::function<std::array<double, 2>(double, double)> &f) {
        FArray<double> v(std::max(reso.neq, 1));
        v.fill(0.0);
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            const std::array<double, 2> u = f(model::vcorg(2 * n - 1), model::vcorg(2 * n));
            for (int32_t d = 1; d <= 2; ++d) {
                const int32_t q = model::kneq(model::kdlnc(n) + d);
                if (q > 0) v(q) = u[std::size_t(d - 1)];
                if (q < 0) model::vdimp(-q) = u[std::size_t(d - 1)];
            }
        }
        return v;
    }

    int32_t unit() const { return fint.unit2; }

    // The equation vector of the 3D field f(x, y, z), nothing prescribed.
    FArray<double> velocity3(const std::function<std::array<double, 3>(double, double, double)> &f) {
        FArray<double> v(std::max(reso.neq, 1));
        v.fill(0.0);
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            const std::array<double, 3> u = f(model::vcorg(3 * n - 2), model::vcorg(3 * n - 1), model::vcorg(3 * n));
            for (int32_t d = 1; d <= 3; ++d) v(model::kneq(model::kdlnc(n) + d)) = u[std::size_t(d - 1)];
        }
        return v;
    }

  private:
    void run(std::string s, const std::vector<Fixed> &fixed, int32_t ndim) {
        s += "COND\n1\nIMP\n";
        for (int32_t d = 1; d <= ndim; ++d) {
            std::string nodes, values;
            int32_t count = 0;
            for (const Fixed &f : fixed) {
                if (f.dof != d) continue;
                ++count;
                nodes += " " + std::to_string(f.node);
                values += std::to_string(f.value) + "\n";
            }
            if (count > 0) s += "2\n" + std::to_string(count) + nodes + "\n" + std::to_string(d) + "\n" + values;
        }
        s += "0\nSTOP\n";
        write_file("s_m.data", s);
        ASSERT_EQ(exit_status_of([] { cmain_api("s", "m"); }), -1) << screen() << read_file("s_m.list");
        open_units();
        for (int32_t unit : {21, 22, 30, 31}) cfic.set_slot(unit, "QFP");
        esexe.mexe = 0;
        prepare_arrays();
    }

    void prepare_arrays() {
        using namespace limi_m;
        const int32_t nelt = elem.nelt;
        nolint.icod = 11;
        kinte2.allocate(2 * nelt);
        vint.allocate(pint.lpint);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fictrv(3, fint.unit2);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
               fint.unit2, pint.lpint, fint.nrec_block, 11);
        typea.name = std::string(8, ' ');
        vcone.allocate(1000);
        vcore.allocate(int64_t{elem.nnel} * 3);
        kloce.allocate(asse.ndle);
        vdle.allocate(2 * int64_t{asse.ndle});
        vfe.allocate(asse.ndle);
        vke.allocate(2 * int64_t{asse.ndle} * asse.ndle);
        detc.allocate(nelt + 1);
        vdeje.allocate(100);
        art.allocate(6 * 27 * int64_t{nelt});
        f.allocate(6 * int64_t{nelt});
        vcoel.allocate(int64_t{cont.nsig} * nelt);
        for (auto *a : {&vcone, &vdle, &vfe, &vke, &detc, &vdeje, &art, &f, &vcoel}) a->fill(0.0);
        asse.nsym = 1;
    }
};

} // namespace voran::testing
