// Module VOVA in-process: the initial displacements, stresses, states and
// forces that options INU and INI leave in the work arrays, in either order,
// and the phase activation an earlier module leaves, cleared by the driver.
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

// Big-endian words and a record framed by its length.
std::string be4(uint32_t x) {
    std::string s;
    for (int b = 3; b >= 0; --b) s += static_cast<char>((x >> (8 * b)) & 0xff);
    return s;
}
std::string be8(double d) {
    uint64_t x = 0;
    std::memcpy(&x, &d, 8);
    std::string s;
    for (int b = 7; b >= 0; --b) s += static_cast<char>((x >> (8 * b)) & 0xff);
    return s;
}
std::string framed(const std::string &r) { return be4(uint32_t(r.size())) + r + be4(uint32_t(r.size())); }

// The transfer file of uniform temperatures 20, 40, 30 and hydration
// degrees 0.5, 0.7, 0.9 at instants 0, 1, 2 on the block's nodes.
std::string uniform_history() {
    const double x[9] = {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1}, y[9] = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    const int cells[4][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
    std::string s = framed(be4(9) + be4(2) + be4(3) + be4(3) + be4(2)) + framed(be8(1e-8)) + framed(be4(4));
    for (const auto &cell : cells) {
        s += framed(be4(4));
        for (int n : cell) s += framed(be4(uint32_t(n)) + be8(x[n - 1]) + be8(y[n - 1]));
    }
    const double t[3] = {20, 40, 30}, h[3] = {0.5, 0.7, 0.9};
    for (int k = 0; k < 3; ++k) {
        std::string tv, hv;
        for (int n = 0; n < 9; ++n) {
            tv += be8(t[k]);
            hv += be8(h[k]);
        }
        s += framed(be4(uint32_t(k))) + framed(be8(k)) + framed(be4(9)) + framed(tv) + framed(hv);
    }
    return s;
}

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

TEST_F(VovaOptionsRun, PhasesOfAnEarlierModuleAreCleared) {
    start();
    write_file("hot.prtx", uniform_history());
    // The block restrained on its four sides (rollers), elastic concrete.
    std::string block = kBlock.substr(0, kBlock.find("105 1 47")) + "105 1 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 0.\n";
    block += "COND\n1\nIMP\n";
    const double x[9] = {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1}, y[9] = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    for (int n = 1; n <= 9; ++n) {
        if (x[n - 1] != 0.5) block += "2\n1 " + std::to_string(n) + "\n1\n0.\n";
        if (y[n - 1] != 0.5) block += "2\n1 " + std::to_string(n) + "\n2\n0.\n";
    }
    block += "0\n";
    // What a module with option ACT leaves: group 1 active from its
    // increment 3 on.  VOVA's steps 1 and 2 must still compute the group.
    run_modules(block + "VOVA\n0\n3\nPTX\n0\nhot.prtx\nSTK\nend.stk\n", [](const std::string &keyword) {
        if (keyword != "COND") return;
        murta.words(1) = 1;
        murta.words(2) = 3;
    });
    EXPECT_EQ(murta.words(1), 0);
    // The stresses of the whole history: sigma_xx = sigma_yy = sigma_zz =
    // -1.764902 at every point.
    const std::string bytes = read_file("end.stk");
    ASSERT_GT(bytes.size(), 8u + 18u * 8u + 8u + 64u * 8u);
    const std::size_t at = 4 + 18 * 8 + 4 + 4;
    for (int p = 0; p < 16; ++p)
        for (int k : {0, 1, 3}) {
            uint64_t u = 0;
            for (int b = 0; b < 8; ++b)
                u = u << 8 | static_cast<unsigned char>(bytes[at + std::size_t(8 * (4 * p + k) + b)]);
            double v = 0.0;
            std::memcpy(&v, &u, 8);
            EXPECT_NEAR(v, -1.764901561, 1e-9) << p << " " << k;
        }
}

} // namespace
} // namespace voran
