// Module LINC run in-process, its complex solution read in 8-byte reals
// before the module releases it: on the single degree of freedom the
// amplitude is 1 / (k - OMG^2 m + i OMG c) to rounding, below and at the
// resonance, with Rayleigh or element damping; undamped it is LINH's
// solution of the same model.
#include "modules/dynamics/linc.hpp"

#include "kernel/drivers.hpp"
#include "modules/linear/line.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/whole/axial_bar.hpp"
#include "tests/whole/sdof_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace voran {
namespace {

using Cplx = std::complex<double>;

class LincInProcess : public testing::ModuleRun {
  protected:
    // The modules of an EXEC data file (without its run word and STOP),
    // LINC run step by step: its solution in degree-of-freedom order with
    // the prescribed values in place (those of a LINH or LINE before it
    // in reference_solutions).
    std::vector<Cplx> linc_solution(const std::string &modules) {
        std::vector<Cplx> u;
        try {
            run_with_linc_steps(modules, u);
        } catch (...) {
            ADD_FAILURE() << "the run stopped:\n" << screen();
        }
        return u;
    }
    std::vector<std::vector<double>> reference_solutions;

  private:
    void run_with_linc_steps(const std::string &modules, std::vector<Cplx> &u) {
        open_exec_data(modules);
            while (next_keyword() && modex.keyword != "STOP") {
            if (modex.keyword != "LINC") {
                find_module_driver(modex.keyword)();
                if (modex.keyword == "LINH" || modex.keyword == "LINE") reference_solutions = read_solutions();
                continue;
            }
            const SkylineSolverScope skyline;
            linc_m::begin();
            exlinc();
            std::vector<double> re, im;
            for (int32_t q = 1; q <= reso.neq; ++q) {
                re.push_back(linc_m::vtrav1(2 * q - 1));
                im.push_back(linc_m::vtrav1(2 * q));
            }
            const auto real = in_dof_order(re, model::vdimp.view());
            const auto imag = in_dof_order(im, model::vdimp.view().at(int64_t{linc_m::nclt} + 1));
            for (std::size_t d = 0; d < real.size(); ++d) u.emplace_back(real[d], imag[d]);
            linc_m::end();
        }
    }
};

class LincSdofSolution : public LincInProcess, public ::testing::WithParamInterface<whole::SdofCase> {};

// OMG = 5: U = 0.01333096 - 1.777462e-4 i; OMG = 10: U = -0.5 i.
TEST_P(LincSdofSolution, AmplitudeIsTheInverseOfTheComplexStiffness) {
    using namespace whole;
    const whole::SdofCase &p = GetParam();
    std::string data = sdof_data(p.omg, p.amk, 0.0, p.damper);
    data = data.substr(5, data.size() - 10); // without EXEC and STOP
    start();
    const std::vector<Cplx> u = linc_solution(data);
    ASSERT_EQ(u.size(), 2u);
    const Cplx want = 1.0 / Cplx(kStiffness - p.omg * p.omg * kMass, p.omg * kDamping);
    EXPECT_EQ(u[0], Cplx(0.0, 0.0));
    // At the resonance the real part is 0 (the formula leaves a rounding).
    const double real_tolerance = p.omg == 10.0 ? 1e-12 : 1e-9 * std::fabs(want.real());
    EXPECT_NEAR(u[1].real(), p.omg == 10.0 ? 0.0 : want.real(), real_tolerance);
    EXPECT_NEAR(u[1].imag(), want.imag(), 1e-9 * std::fabs(want.imag()));
}

INSTANTIATE_TEST_SUITE_P(Linc, LincSdofSolution,
                         ::testing::ValuesIn(whole::kSdofCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Undamped, LINC solves LINH's real system on the bar: the real part is
// LINH's solution and the imaginary part zero; at OMG = 0 it is LINE's.
class LincUndamped : public LincInProcess, public ::testing::WithParamInterface<bool> {};

TEST_P(LincUndamped, RealPartIsTheRealSolution) {
    using namespace whole;
    const bool at_rest = GetParam();
    const Bar b{"MBQ4", 10};
    const double omg = at_rest ? 0.0 : 0.8 * std::sqrt(kYoung / kRho) / kLength;
    std::ostringstream data;
    data.precision(17);
    data << bar_model(b);
    if (at_rest)
        data << "LINE\n1\n0 0\n";
    else
        data << "LINH\n0\n" << omg << '\n';
    data << "LINC\n" << omg << "\n0.0 0.0\n";
    start();
    const std::vector<Cplx> u = linc_solution(data.str());
    ASSERT_EQ(reference_solutions.size(), 1u);
    const std::vector<double> &reference = reference_solutions[0];
    ASSERT_EQ(u.size(), reference.size());
    std::vector<double> re;
    for (const Cplx &z : u) {
        re.push_back(z.real());
        EXPECT_EQ(z.imag(), 0.0);
    }
    EXPECT_LT(testing::relative_difference(re, reference), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Linc, LincUndamped, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "AtRestLikeLine" : "LikeLinh"); });

} // namespace
} // namespace voran
