// Module VOVA in-process: the initial displacements, stresses, states and
// forces that options INU and INI leave in the work arrays, in either order.
// (The groups an earlier module's ACT left out: the whole run
// VovaSteps.GroupsLeftOutByAnEarlierModuleAreComputed.)
#include "modules/concrete/early_age/vova.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace voran {
namespace {

// A 2 x 2 MBQ4 plane-strain block of hydrating concrete, its bottom fixed.
const std::string kBlock = "COOR\n0 0\n9 2\n0 0  0.5 0  1 0  0 0.5  0.5 0.5  1 0.5  0 1  0.5 1  1 1\n"
                           "ELEM\n0 0\n4 1\n1 5 9 13 17\n1 2 5 4  2 3 6 5  4 5 8 7  5 6 9 8\n"
                           "MBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\nconcrete\n"
                           "105 1 47 0 2.4 30000. 0.2 30. 3. 33. 0.5 1. 100. 1.E-5 2.E-4 0.1 0.05\n"
                           "COND\n1\nNUL\n1\n1 2 1\n1 3\n0\n";

// One unformatted record of 8-byte reals, big-endian, framed by its length.
std::string record_of(const std::vector<double> &v) {
    auto be = [](std::string &s, uint64_t x, int bytes) {
        for (int b = bytes - 1; b >= 0; --b) s += static_cast<char>((x >> (8 * b)) & 0xff);
    };
    std::string s;
    be(s, 8 * v.size(), 4);
    for (double d : v) {
        uint64_t x = 0;
        std::memcpy(&x, &d, 8);
        be(s, x, 8);
    }
    be(s, 8 * v.size(), 4);
    return s;
}

std::vector<double> from(double base, int64_t n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) v[std::size_t(i)] = base + double(i + 1);
    return v;
}

class VovaOptionsRun : public testing::ModuleRun {
  protected:
    // Runs the model, then the option reader on `options` with the work
    // arrays it fills; `next_line` (when given) takes the data line the
    // reader stopped at.
    void read_options(const std::string &options, const std::string &block = kBlock,
                      std::string *next_line = nullptr) {
        start();
        run_modules(block + options, [&](const std::string &keyword) {
            if (keyword != "COND") return;
            using namespace vova_m;
            const int64_t ndlt = codl.ndlt, al = int64_t{cont.nsig} * elem.nelt;
            pinl.value = 4 * cont.nsig + 5 * pint.npg_max;
            write_file("restart.stk", record_of(from(100, ndlt)) + record_of(from(200, al)) +
                                          record_of(from(300, int64_t{pinl.value} * elem.nelt)) +
                                          record_of(from(400, ndlt)));
            for (auto *a : {&vum, &vres, &vdim2, &vcoel, &vplas, &vtim}) a->deallocate();
            vum.allocate(ndlt);
            vres.allocate(2 * ndlt);
            vdim2.allocate(std::max(cond.nclt, 1));
            vcoel.allocate(2 * al);
            vplas.allocate(int64_t{pinl.value} * elem.nelt);
            vtim.allocate(3);
            for (auto *a : {&vum, &vres, &vdim2, &vcoel, &vplas}) a->fill(0.0);
            for (auto *a : {&ksre, &kpas}) {
                a->deallocate();
                a->allocate(3);
            }
            vnm.deallocate();
            vnm.allocate(3, 3);
            lemexo(3, chosen);
            ini = chosen.ini;
            if (next_line != nullptr) {
                *next_line = std::string(4, ' ');
                EXPECT_EQ(fread(esexe.data_unit, "(A4)", *next_line), IO_OK);
            }
        });
    }
    int32_t ini = 0;
    VovaOptions chosen;
};

// The block with an elastic group instead of the hydrating concrete.
std::string elastic_block() {
    std::string s = kBlock;
    const std::size_t at = s.find("105 1 47");
    return s.replace(at, s.find('\n', at) - at, "1 1 0. 30000. 0.2");
}

struct ModeCase {
    const char *options;
    bool hydrating;
    int32_t mode, imet, niter;
    double tol;
};

class VovaIterationMode : public VovaOptionsRun, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(VovaIterationMode, ModeAndDefaults) {
    const ModeCase &c = GetParam();
    read_options(c.options, c.hydrating ? kBlock : elastic_block());
    EXPECT_EQ(chosen.mode, c.mode);
    EXPECT_EQ(plas.imet, c.imet);
    EXPECT_EQ(plas.niter, c.niter);
    EXPECT_EQ(iterlo.tol, c.tol);
    // EFN followed by a keyword line has no records.
    EXPECT_EQ(chosen.iept, 1);
    EXPECT_EQ(chosen.xc, 0.0);
    EXPECT_EQ(chosen.yc, 0.0);
    EXPECT_EQ(nefn.active, std::string(c.options).starts_with("EFN") ? 1 : 0);
}

// Without NIT model 105 iterates with IMET 1, NITER 100, TOL 0.001; NIT
// without model 105, viscosity law or EFN gives mode 0; without either
// nothing is set (the start-up values stay).
INSTANTIATE_TEST_SUITE_P(Cases, VovaIterationMode,
                         ::testing::Values(ModeCase{"", true, 2, 1, 100, 0.001},
                                           ModeCase{"NIT\n2 7 0.02\n", true, 1, 2, 7, 0.02},
                                           ModeCase{"NIT\n2 7 0.02\n", false, 0, 2, 7, 0.02},
                                           ModeCase{"", false, 0, 0, 1, 0.01},
                                           ModeCase{"EFN\nNIT\n2 7 0.02\n", false, 1, 2, 7, 0.02}));


struct InitialCase {
    const char *options;
    bool file_forces;
};

class VovaInitialState : public VovaOptionsRun, public ::testing::WithParamInterface<InitialCase> {};

TEST_P(VovaInitialState, DisplacementsStressesStatesAndForces) {
    const InitialCase &c = GetParam();
    read_options(c.options);
    using namespace vova_m;
    ASSERT_GT(reso.neq, 0);
    ASSERT_GT(cond.nclt, 0);
    // INU's displacements, packed to equation order; vdim2 the prescribed ones.
    for (int32_t q = 1; q <= reso.neq; ++q) EXPECT_EQ(vum(q), 0.25) << q;
    for (int32_t k = 1; k <= cond.nclt; ++k) EXPECT_EQ(vdim2(k), 0.25) << k;
    const bool restart = ini == 1;
    const int64_t al = int64_t{cont.nsig} * elem.nelt;
    for (int64_t i = 1; i <= al; ++i) EXPECT_EQ(vcoel(i), restart ? 200.0 + double(i) : 0.0) << i;
    for (int64_t i = 1; i <= int64_t{pinl.value} * elem.nelt; ++i)
        EXPECT_EQ(vplas(i), restart ? 300.0 + double(i) : 0.0) << i;
    // The file's forces by equation: the free degrees of freedom in order.
    int32_t q = 0;
    for (int32_t d = 1; d <= codl.ndlt; ++d) {
        if (model::kneq(d) > 0) {
            EXPECT_EQ(vres(++q), c.file_forces ? 400.0 + d : 0.0) << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, VovaInitialState,
                         ::testing::Values(InitialCase{"INU\n1\n0.25\n", false},
                                           InitialCase{"INU\n1\n0.25\nINI\nrestart.stk\n", false},
                                           InitialCase{"INI\nrestart.stk\nINU\n1\n0.25\n", true}));

// In 3D "EFN" is no option: its line ends the options like any other
// keyword, the options before it read.  One MTH8 brick of model 105.
TEST_F(VovaOptionsRun, EfnIn3dEndsTheOptions) {
    const std::string brick = "COOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
                              "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n"
                              "105 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 0.\nCOND\n1\nIMP\n2\n1 1\n1\n0.\n0\n";
    std::string next;
    read_options("NIT\n2 7 0.02\nEFN\n", brick, &next);
    EXPECT_EQ(plas.niter, 7);
    EXPECT_EQ(nefn.active, 0);
    EXPECT_EQ(next, "EFN ");
}

} // namespace
} // namespace voran
