// Module VOVA computing: a 2 x 2 MBQ4 plane-strain block of elastic
// hydrating concrete (E0 = 30000, nu = 0.2, alpha = 1e-5, beta = 1e-4,
// h0 = 0.1) under a uniform history T = 20, 40, 30, h = 0.5, 0.7, 0.9 from a
// transfer file.  The imposed increment of a step is dsigma = -c E0 (alpha
// dT - beta dh) / (1 - 2 nu), c = fyoung(h) at the step's end (0.826986...,
// then 0.946329...): restrained on its four sides it takes sigma_xx =
// sigma_yy = sigma_zz = sum dsigma; free on two sides it expands by
// (1 + nu) sum (alpha dT - beta dh) without in-plane stresses.
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

const double kX[9] = {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1};
const double kY[9] = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};

// The transfer file of a heat run on a DBQ4 copy of the mesh: instants 0, 1,
// 2 with uniform temperatures and hydration degrees (the layout of the
// writer: head, EPS, the elements and their nodes, then per step its
// number, time, node count, temperatures and hydration degrees).
std::string transfer_file() {
    const double t[3] = {20, 40, 30}, h[3] = {0.5, 0.7, 0.9};
    const int cells[4][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
    std::string s = framed(be32(9) + be32(2) + be32(3) + be32(3) + be32(2)) + framed(be64(1e-8)) + framed(be32(4));
    for (const auto &cell : cells) {
        s += framed(be32(4));
        for (int n : cell) s += framed(be32(uint32_t(n)) + be64(kX[n - 1]) + be64(kY[n - 1]));
    }
    for (int k = 0; k < 3; ++k)
        s += framed(be32(uint32_t(k))) + framed(be64(k)) + framed(be32(9)) +
             framed(reals8(std::vector<double>(9, t[k]))) + framed(reals8(std::vector<double>(9, h[k])));
    return s;
}

const std::string kElastic = "105 1 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 0.\n";

// The block with rollers on x = 0 and y = 0, and on x = 1 and y = 1 too
// when restrained (on x = 1 only with `top_free`).
std::string block(bool restrained, const std::string &group = kElastic, bool top_free = false) {
    std::string s = "COOR\n0 0\n9 2\n0 0  0.5 0  1 0  0 0.5  0.5 0.5  1 0.5  0 1  0.5 1  1 1\n"
                    "ELEM\n0 0\n4 1\n1 5 9 13 17\n1 2 5 4  2 3 6 5  4 5 8 7  5 6 9 8\n"
                    "MBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\nconcrete\n" +
                    group + "COND\n1\nIMP\n";
    for (int n = 1; n <= 9; ++n) {
        if (kX[n - 1] == 0 || (restrained && kX[n - 1] == 1)) s += "2\n1 " + std::to_string(n) + "\n1\n0.\n";
        if (kY[n - 1] == 0 || (restrained && !top_free && kY[n - 1] == 1)) s += "2\n1 " + std::to_string(n) + "\n2\n0.\n";
    }
    return s + "0\n";
}

std::string vova(const std::string &options, int npas1 = 3) {
    return "VOVA\n0\n" + std::to_string(npas1) + "\n" + options;
}

Study run(const std::string &modules, bool restrained, const std::string &group = kElastic, bool top_free = false) {
    return run_voran_with("EXEC\n" + block(restrained, group, top_free) + modules + "STOP\n",
                          {{"hot.prtx", transfer_file()}});
}

// The records of a restart file as 8-byte reals.
std::vector<std::vector<double>> records8(const Study &s, const std::string &name) {
    std::vector<std::vector<double>> out;
    for (const std::string &r : records_of(s.read(name))) out.push_back(reals_of(r));
    return out;
}

const double kSum1 = -7.442876, kSum2 = -1.764902;

// Every node's stresses of result set `step` (xx, yy, xy, zz, then the S3
// block): f(node, component, value).
const Rsv4Block *stresses(const Rsv4File &f, int step) {
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "TimeStep" && s.number() == step) return s.find("ElementsByGroup", 1, "2D Stress tensor");
    return nullptr;
}

TEST(VovaSteps, RestrainedBlockTakesTheImposedStresses) {
    const Study s = run(vova("PTX\n0\nhot.prtx\nSTK\nend.stk\nSTU\nend.stu\n"), true);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_TRUE(has(s.read("etude_calc.mesg"), "0")) << s.read("etude_calc.mesg");
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    for (const auto &[step, sum] : {std::pair{1, kSum1}, std::pair{2, kSum2}}) {
        const Rsv4Block *b = stresses(f, step);
        ASSERT_NE(b, nullptr) << step;
        // Four elements, four nodes each, xx, yy, xy, zz.
        for (int e = 0; e < 4; ++e)
            for (int n = 0; n < 4; ++n) {
                const size_t at = size_t(e * 16 + n * 4);
                for (size_t k : {0u, 1u, 3u}) EXPECT_NEAR(b->values[at + k], sum, 1e-6 * std::fabs(sum)) << step;
                EXPECT_NEAR(b->values[at + 2], 0.0, 1e-9) << step;
            }
    }
    // The restart file: NDLT displacements (none), NC NELT point stresses,
    // pinl NELT state values (4 NC + 5 NPI), NDLT residual forces.
    const auto stk = records8(s, "end.stk");
    ASSERT_EQ(stk.size(), 4u);
    ASSERT_EQ(stk[0].size(), 18u);
    ASSERT_EQ(stk[1].size(), 64u);
    EXPECT_EQ(stk[2].size(), size_t(4 * (4 * 16 + 5 * 4)));
    EXPECT_EQ(stk[3].size(), 18u);
    for (double u : stk[0]) EXPECT_LT(std::fabs(u), 1e-18);
    for (int p = 0; p < 16; ++p) {
        for (int k : {0, 1, 3}) EXPECT_NEAR(stk[1][size_t(4 * p + k)], -1.764901561, 1e-9);
        EXPECT_NEAR(stk[1][size_t(4 * p + 2)], 0.0, 1e-12);
    }
    const auto stu = records8(s, "end.stu");
    ASSERT_EQ(stu.size(), 1u);
    EXPECT_EQ(stu[0], stk[0]);
    keep_on_failure(s);
}

TEST(VovaSteps, FreeBlockExpandsWithoutInPlaneStresses) {
    for (const auto &[npas1, u, zz] : {std::tuple{2, 2.16e-4, -4.465726}, std::tuple{3, 7.2e-5, -1.058941}}) {
        const std::string kpas = npas1 == 2 ? "0 1" : "0 1 2";
        const Study s = run(vova("PTX\n1\nhot.prtx\n" + kpas + "\nSTK\nend.stk\n", npas1), false);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const auto stk = records8(s, "end.stk");
        ASSERT_EQ(stk.size(), 4u);
        // Corner node 9: u = v; every node x (1 + nu) sum(...), y likewise.
        for (int n = 1; n <= 9; ++n) {
            EXPECT_NEAR(stk[0][size_t(2 * n - 2)], u * kX[n - 1], 1e-6 * u) << npas1 << " " << n;
            EXPECT_NEAR(stk[0][size_t(2 * n - 1)], u * kY[n - 1], 1e-6 * u) << npas1 << " " << n;
        }
        for (int p = 0; p < 16; ++p) {
            for (int k : {0, 1, 2}) EXPECT_LT(std::fabs(stk[1][size_t(4 * p + k)]), 1e-9);
            EXPECT_NEAR(stk[1][size_t(4 * p + 3)], zz, 1e-6 * std::fabs(zz));
        }
        keep_on_failure(s);
    }
}

// The free block as the section of a long member (option EFN, centre found,
// both curvatures free): its out-of-plane strain is free too, so it expands
// by sum (alpha dT - beta dh) in every direction, and the imposed normal
// force N (at instants 1, 2, 3) is carried as sigma_zz = N(k + 1) - N(1) on
// the unit section, every other stress 0, at every step.
TEST(VovaSteps, SectionOfAFreeMemberCarriesOnlyItsNormalForce) {
    const double ef = 6.0e-5;
    for (const auto &[n2, n3] : {std::pair{0.0, 0.0}, std::pair{2.0, 5.0}}) {
        const std::string vnm = "0. 0. 0.\n" + std::to_string(n2) + " 0. 0.\n" + std::to_string(n3) + " 0. 0.\n";
        const Study s =
            run(vova("PTX\n1\nhot.prtx\n0 1 2\nEFN\n1 0. 0.\n" + vnm + "NIT\n1 200 1.E-9\nSTK\nend.stk\n"), false);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        for (const auto &[step, zz] : {std::pair{1, n2}, std::pair{2, n3}}) {
            const Rsv4Block *b = stresses(f, step);
            ASSERT_NE(b, nullptr) << step;
            for (size_t at = 0; at < 64; at += 4) {
                for (size_t k : {0u, 1u, 2u}) EXPECT_NEAR(b->values[at + k], 0.0, 1e-6) << n3 << " " << step;
                EXPECT_NEAR(b->values[at + 3], zz, 1e-5) << n3 << " " << step;
            }
        }
        if (n3 == 0.0) {
            const auto stk = records8(s, "end.stk");
            ASSERT_EQ(stk.size(), 4u);
            for (int n = 1; n <= 9; ++n) {
                EXPECT_NEAR(stk[0][size_t(2 * n - 2)], ef * kX[n - 1], 1e-6 * ef) << n;
                EXPECT_NEAR(stk[0][size_t(2 * n - 1)], ef * kY[n - 1], 1e-6 * ef) << n;
            }
        }
        keep_on_failure(s);
    }
}

// Two modules: the first stops after step 1 with its restart and
// displacement files, the second starts from them at instant 1.
TEST(VovaSteps, RestartGoesOnAsTheWholeRun) {
    for (bool restrained : {false, true}) {
        const Study whole = run(vova("PTX\n0\nhot.prtx\nSTK\nwhole.stk\n"), restrained);
        ASSERT_EQ(whole.exit_status, 0) << whole.screen;
        const Study two = run(vova("PTX\n1\nhot.prtx\n0 1\nSTK\nfirst.stk\nSTU\nfirst.stu\n", 2) +
                                  vova("INI\nfirst.stk\nPTX\n1\nhot.prtx\n1 2\nSTK\nsecond.stk\n", 2),
                              restrained);
        ASSERT_EQ(two.exit_status, 0) << two.screen;
        const auto a = records8(whole, "whole.stk"), b = records8(two, "second.stk");
        ASSERT_EQ(a.size(), 4u);
        ASSERT_EQ(b.size(), 4u);
        for (size_t r : {0u, 1u})
            for (size_t i = 0; i < a[r].size(); ++i) EXPECT_NEAR(b[r][i], a[r][i], 1e-12) << restrained << r << i;
        EXPECT_EQ(records8(two, "first.stu").size(), 1u);
        keep_on_failure(whole);
        keep_on_failure(two);
    }
}

// The multifrontal solver gives the skyline's state.
TEST(VovaSteps, MultifrontalSolverGivesTheSkylineState) {
    std::vector<std::vector<double>> state[2];
    for (int k = 0; k < 2; ++k) {
        const Study s = run(vova(std::string("PTX\n0\nhot.prtx\nSTK\nend.stk\n") + (k == 1 ? "MUL\n1 0\n" : "")), false);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        state[k] = records8(s, "end.stk");
        ASSERT_EQ(state[k].size(), 4u);
        keep_on_failure(s);
    }
    for (size_t r : {0u, 1u})
        for (size_t i = 0; i < state[0][r].size(); ++i)
            EXPECT_NEAR(state[1][r][i], state[0][r][i], 1e-12 * (1.0 + std::fabs(state[0][r][i]))) << r << " " << i;
}

TEST(VovaSteps, ResultSetsCarryHydrationAndTemperature) {
    const Study s = run("GEFI\n1 0\n" + vova("PTX\n0\nhot.prtx\n"), true);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const double t[3] = {20, 40, 30}, h[3] = {0.5, 0.7, 0.9};
    int found = 0;
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep") continue;
        const int k = set.number();
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 2);
        ++found;
        const Rsv4Block *hyd = set.find("NodesByGroup", 0, "Hydration degree");
        const Rsv4Block *tem = set.find("NodesByGroup", 0, "Temperature");
        ASSERT_NE(hyd, nullptr) << k;
        ASSERT_NE(tem, nullptr) << k;
        for (int n = 0; n < 9; ++n) {
            EXPECT_NEAR(hyd->values[size_t(n)], h[k], 1e-7) << k;
            EXPECT_NEAR(tem->values[size_t(n)], t[k], 1e-5) << k;
        }
    }
    EXPECT_EQ(found, 3);
    // The sequential results file: per instant the time, DEPLA (three values
    // a node) and CONTR (2 NC NELT values).
    const std::vector<std::string> seq = records_of(s.read("etude_calc.resu"));
    int depla = 0, contr = 0;
    for (size_t i = 0; i + 2 < seq.size(); ++i) {
        if (seq[i] == header("DEPLA")) {
            ++depla;
            EXPECT_EQ(seq[i + 1], be32(27));
            EXPECT_EQ(seq[i + 2].size(), 27u * 4u);
        }
        if (seq[i] == header("CONTR")) {
            ++contr;
            EXPECT_EQ(seq[i + 1], be32(128));
            EXPECT_EQ(seq[i + 2].size(), 128u * 4u);
        }
    }
    EXPECT_EQ(depla, 3);
    EXPECT_EQ(contr, 3);
    keep_on_failure(s);
}

// MEXE 2: the reactions of every instant; DTO: the strains of the steps.
// Restrained, the sides carry sigma times their length: 0.5 sigma at a
// mid-side node, 0.25 sigma at a corner (sigma = -7.442876 after step 1).
TEST(VovaSteps, ReactionsAndStrainsOfTheSteps) {
    const Study s = run_voran_with("EXEC\n" + block(true) + "IMPR\n2 2\nVOVA\n2\n3\nPTX\n0\nhot.prtx\nDTO\nSTOP\n",
                                   {{"hot.prtx", transfer_file()}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    const size_t first = l.find("REACTION FORCES");
    ASSERT_NE(first, std::string::npos) << l;
    const size_t second = l.find("REACTION FORCES", first + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string step1 = l.substr(second, l.find("SUMS OF THE REACTIONS", second) - second);
    EXPECT_TRUE(has(step1, "       6       1: 3.721E+00")) << step1;
    EXPECT_TRUE(has(step1, "       1       1:-1.861E+00       2:-1.861E+00")) << step1;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    int strains = 0;
    for (const Rsv4Set &set : f.sets) {
        const Rsv4Block *b = set.find("ElementsByGroup", 1, "2D Total strain tensor");
        if (b == nullptr) continue;
        ++strains;
        EXPECT_GE(set.number(), 1);
        for (int i = 0; i < 64; ++i) EXPECT_LT(std::fabs(b->values[size_t(i)]), 1e-12);
    }
    EXPECT_EQ(strains, 2);
    keep_on_failure(s);
}

// IMPR 2 2: the nodal stresses of the group printed at every instant, the
// same at every node of the restrained block (-7.4429 after step 1).
TEST(VovaSteps, PrintedNodalStressesAreTheElementResults) {
    const Study s = run_voran_with("EXEC\n" + block(true) + "IMPR\n2 2\nVOVA\n0\n3\nPTX\n0\nhot.prtx\nSTOP\n",
                                   {{"hot.prtx", transfer_file()}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    size_t at = 0;
    for (int instant = 0; instant < 2; ++instant) {
        at = l.find("SIGMA XX", at + 1);
        ASSERT_NE(at, std::string::npos) << instant;
    }
    const std::string table = l.substr(at, l.find("\n\n\n", at + 200) - at);
    for (int n = 1; n <= 9; ++n) {
        const std::string row = "\n      " + std::to_string(n) + "    -7.4429E+00  -7.4429E+00";
        EXPECT_TRUE(has(table, row)) << n << table;
    }
    keep_on_failure(s);
}

TEST(VovaSteps, StepWithoutConvergenceStopsWithMessage200) {
    // A weak concrete held between x = 0 and x = 1, free on top: the
    // imposed thermal stress makes it yield, and three iterations of the initial
    // stress method do not reach a tolerance of 1e-6.
    const std::string weak = "105 1 47 0 2.4 30000. 0.2 3. 0.3 3.3 0.5 1. 100. 1.E-5 1.E-4 0.1 0.\n";
    const Study s = run(vova("PTX\n0\nhot.prtx\nNIT\n1 3 1.E-6\n"), true, weak, true);
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_TRUE(has(s.read("etude_calc.mesg"), "200")) << s.read("etude_calc.mesg");
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_NE(stresses(f, 0), nullptr) << "the initial state is kept";
    EXPECT_TRUE(has(s.read("etude_calc.list"), "SUMMARY OF CONVERGENCE"));
    keep_on_failure(s);
}

TEST(VovaSteps, IterationModeZeroPrintsNoConvergenceSummary) {
    // NIT on an elastic group of model 1: one solution per step.
    const Study s = run(vova("PTX\n0\nhot.prtx\nNIT\n1 20 0.01\n"), true, "1 1 0. 30000. 0.2\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_FALSE(has(s.read("etude_calc.list"), "SUMMARY OF CONVERGENCE")) << s.read("etude_calc.list");
    keep_on_failure(s);
    // With iterations the summary is printed.
    const Study i = run(vova("PTX\n0\nhot.prtx\nNIT\n1 20 0.01\n"), true);
    ASSERT_EQ(i.exit_status, 0) << i.screen;
    EXPECT_TRUE(has(i.read("etude_calc.list"), "SUMMARY OF CONVERGENCE"));
    keep_on_failure(i);
}

// Two condition sets that list the same degrees of freedom (each the
// rollers of the restrained block, the side x = 1 moved by 1e-4): their
// values add, the side moves by 2e-4 at step 1, and the stresses are the
// imposed ones plus D(c) (2e-4, 0, 0) with c E0 the modulus of step 1.
TEST(VovaSteps, ConditionSetsOnTheSameDegreesOfFreedomAdd) {
    std::string sets;
    for (int k = 0; k < 2; ++k) {
        sets += "COND\n1\nIMP\n";
        for (int n = 1; n <= 9; ++n) {
            if (kX[n - 1] != 0.5)
                sets += "2\n1 " + std::to_string(n) + "\n1\n" + (kX[n - 1] == 1 ? "1.E-4" : "0.") + "\n";
            if (kY[n - 1] != 0.5) sets += "2\n1 " + std::to_string(n) + "\n2\n0.\n";
        }
        sets += "0\n";
    }
    std::string data = "EXEC\n" + block(true);
    data = data.substr(0, data.find("COND\n")) + sets + vova("PTX\n1\nhot.prtx\n0 1\nSTK\nend.stk\n", 2) + "STOP\n";
    const Study s = run_voran_with(data, {{"hot.prtx", transfer_file()}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto stk = records8(s, "end.stk");
    ASSERT_EQ(stk.size(), 4u);
    for (int n = 1; n <= 9; ++n) EXPECT_NEAR(stk[0][size_t(2 * n - 2)], 2e-4 * kX[n - 1], 1e-15) << n;
    const double e = 0.826986218635334 * 30000.0, nu = 0.2;
    const double lambda = e * nu / ((1 + nu) * (1 - 2 * nu)), two_mu = e / (1 + nu);
    const double th = -0.826986218635334 * 30000.0 * (1e-5 * 20 - 1e-4 * 0.2) / (1 - 2 * nu);
    const double expected[4] = {th + (lambda + two_mu) * 2e-4, th + lambda * 2e-4, 0.0, th + lambda * 2e-4};
    for (int p = 0; p < 16; ++p)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(stk[1][size_t(4 * p + k)], expected[k], 1e-9) << p << " " << k;
    keep_on_failure(s);
}

TEST(VovaSteps, CreepGroupWithoutRelaxationTimeIsRefused) {
    for (const char *group : {"55 1 2.4 30000. 0.2 2. 0. 1.E-5 1.E-4 0.1 0.\n",
                              "55 1 2.4 30000. 0.2 0. 10. 1.E-5 1.E-4 0.1 0.\n"}) {
        const Study s = run(vova("PTX\n0\nhot.prtx\n"), true, group);
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_TRUE(has(s.read("etude_calc.mesg"), "1001")) << s.read("etude_calc.mesg");
        EXPECT_FALSE(has(s.screen, "Time step number 0")) << s.screen;
        keep_on_failure(s);
    }
}

// A 3D model whose shell and beam nodes carry six degrees of freedom: the
// displacements by degree of freedom outnumber NNT (NDIM + 1), and the run
// stores them all.
TEST(VovaSteps, ShellAndBeamNodesWithSixDegreesOfFreedom) {
    const std::string data =
        "EXEC\nCOOR\n1 0\n14 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
        "0 0 2  1 0 2  1 1 2  0 1 2\n0 0 3  1 0 3\n"
        "ELEM\n1 0\n3 3\n1 9 13 15\n1 2 3 4 5 6 7 8  9 10 11 12  13 14\nMTH8 COQ4 PT2\n1 2 3\n"
        "cube\n105 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 0.\n"
        "shells\n1 22 4\n2.4 30000. 0.2 0.1 0.1 0.1 0.1\n"
        "beams\n1\n2.4 30000. 0.2 0.01 0.001 0.001 0.002 0.001 0.001 0. 0. 0. 0. 0. 1. 0.\n"
        "COND\n1\nIMP\n2\n1 1\n1\n0.\n0\nVOVA\n0\n2\nTIM\n0. 1.\nSTU\nend.stu\nSTOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto stu = records8(s, "end.stu");
    ASSERT_EQ(stu.size(), 1u);
    EXPECT_EQ(stu[0].size(), 8u * 3u + 6u * 6u);
    keep_on_failure(s);
}

// One elastic MBQ4 square on rollers pulled by u = 0.01 at x = 1, plane
// strain: u = 0.01 x, v = -nu / (1 - nu) 0.01 y.  Node 3 lies apart in no
// element: its entry of the sequential record holds no displacement.
TEST(VovaSteps, NodeOfNoElementRecordsZeroDisplacements) {
    const Study s = run_voran("EXEC\nCOOR\n0 0\n5 2\n0 0  1 0  5 5  1 1  0 1\n"
                              "ELEM\n0 0\n1 1\n1 5\n1 2 4 5\nMBQ4\n1\nsquare\n1 1 0. 30000. 0.2\n"
                              "COND\n1\nIMP\n2\n1 1\n1\n0.\n2\n1 1\n2\n0.\n2\n1 2\n1\n0.01\n2\n1 2\n2\n0.\n"
                              "2\n1 4\n1\n0.01\n2\n1 5\n1\n0.\n0\nGEFI\n1 0\nVOVA\n0\n2\nTIM\n0. 1.\nLIM\n0. 1.\nSTOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::string> seq = records_of(s.read("etude_calc.resu"));
    std::vector<std::string> depla;
    for (size_t i = 0; i + 2 < seq.size(); ++i)
        if (seq[i] == header("DEPLA")) depla.push_back(seq[i + 2]);
    ASSERT_EQ(depla.size(), 2u);
    ASSERT_EQ(depla[1].size(), 15u * 4u);
    auto value = [&](size_t k) {
        uint32_t x = 0;
        for (size_t b = 0; b < 4; ++b) x = (x << 8) | uint8_t(depla[1][4 * k + b]);
        return double(std::bit_cast<float>(x));
    };
    // Node after node u, v and the hydration degree.
    const double u[5][2] = {{0, 0}, {0.01, 0}, {0, 0}, {0.01, -0.0025}, {0, -0.0025}};
    for (size_t n = 0; n < 5; ++n)
        for (size_t c = 0; c < 2; ++c) EXPECT_NEAR(value(3 * n + c), u[n][c], 1e-8) << n + 1 << " " << c + 1;
    keep_on_failure(s);
}

// In iteration mode 0 (an elastic group of model 1, no iterations) the
// residual forces of an INI file enter the first step once.  The free block
// (no thermal source, no load) starts unstressed with the residual of a
// traction p = 1 on its side x = 1: step 1 stretches it uniaxially, u = (1 -
// nu^2) p / E at x = 1 and v = -nu (1 + nu) p / E at y = 1 (plane strain);
// step 2, without load, takes it back to 0.
TEST(VovaSteps, ResidualOfTheRestartFileEntersTheFirstStepOnce) {
    const std::string group = "1 1 0. 30000. 0.2\n";
    std::vector<double> residual(18, 0.0);
    for (const auto &[node, share] : {std::pair{3, 0.25}, std::pair{6, 0.5}, std::pair{9, 0.25}})
        residual[size_t(2 * node - 2)] = share;
    const std::string restart = framed(reals8(std::vector<double>(18, 0.0))) +
                                framed(reals8(std::vector<double>(64, 0.0))) +
                                framed(reals8(std::vector<double>(4 * (4 * 16 + 5 * 4), 0.0))) + framed(reals8(residual));
    const double e = 30000.0, nu = 0.2;
    const double u1 = (1 - nu * nu) / e, v1 = -nu * (1 + nu) / e;
    for (const int npas1 : {2, 3}) {
        const Study s = run_voran_with("EXEC\n" + block(false, group) +
                                           vova("INI\nstart.stk\nSTK\nend.stk\n", npas1) + "STOP\n",
                                       {{"start.stk", restart}});
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const auto stk = records8(s, "end.stk");
        ASSERT_EQ(stk.size(), 4u);
        const double scale = npas1 == 2 ? 1.0 : 0.0;
        for (int n = 1; n <= 9; ++n) {
            EXPECT_NEAR(stk[0][size_t(2 * n - 2)], scale * u1 * kX[n - 1], 1e-9 * u1) << npas1 << " " << n;
            EXPECT_NEAR(stk[0][size_t(2 * n - 1)], scale * v1 * kY[n - 1], 1e-9 * u1) << npas1 << " " << n;
        }
        keep_on_failure(s);
    }
}

// A DUVU module whose option ACT brings the block's upper group in at its
// increment 3, beyond its one increment, leaves that group out of its own
// passes only: the VOVA module after it computes both groups.  The block of
// model 1 (E = 30000, nu = 0.2) on rollers, its side x = 1 moved by d =
// 1e-4 at instant 2, takes the plane-strain uniaxial strain everywhere:
// sigma_xx = E (1 - nu) d / ((1 + nu)(1 - 2 nu)), sigma_yy = sigma_zz = E
// nu d / ((1 + nu)(1 - 2 nu)).
TEST(VovaSteps, GroupsLeftOutByAnEarlierModuleAreComputed) {
    std::string data = "EXEC\nCOOR\n0 0\n9 2\n0 0  0.5 0  1 0  0 0.5  0.5 0.5  1 0.5  0 1  0.5 1  1 1\n"
                       "ELEM\n0 0\n4 2\n1 5 9 13 17\n1 2 5 4  2 3 6 5  4 5 8 7  5 6 9 8\n"
                       "MBQ4 MBQ4 MBQ4 MBQ4\n1 1 2 2\nlower\n1 1 0. 30000. 0.2\nupper\n1 1 0. 30000. 0.2\n"
                       "COND\n1\nIMP\n";
    for (int n = 1; n <= 9; ++n) {
        if (kX[n - 1] == 0) data += "2\n1 " + std::to_string(n) + "\n1\n0.\n";
        if (kX[n - 1] == 1) data += "2\n1 " + std::to_string(n) + "\n1\n1.E-4\n";
        if (kY[n - 1] != 0.5) data += "2\n1 " + std::to_string(n) + "\n2\n0.\n";
    }
    data += "0\nDUVU\n0\n1 20 1.E-6\n1\n1.\nACT\n1 3\n";
    data += vova("TIM\n0. 1.\nLIM\n0. 1.\nSTK\nend.stk\n", 2) + "STOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto stk = records8(s, "end.stk");
    ASSERT_EQ(stk.size(), 4u);
    ASSERT_EQ(stk[1].size(), 64u);
    const double e = 30000.0, nu = 0.2, d = 1e-4, f = e * d / ((1 + nu) * (1 - 2 * nu));
    const double want[4] = {(1 - nu) * f, nu * f, 0.0, nu * f};
    for (int p = 0; p < 16; ++p)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(stk[1][size_t(4 * p + k)], want[k], 1e-9 * f) << "point " << p + 1 << " component " << k + 1;
    keep_on_failure(s);
}

// A DUVU module whose ACT keeps a group of the hydrating concrete (model
// 105, which DUVU does not integrate) out of all its increments runs: its
// initial constitutive pass leaves the group out as its other passes do.
// The lower group (model 1) of the block, its side x = 1 moved by d = 1e-4
// and its upper side free (the nodes there belong to the upper group too,
// left out), takes the plane-strain uniaxial stress: at each of its points
// sigma_xx = E d / (1 - nu^2), sigma_zz = nu sigma_xx, sigma_yy = 0; the
// upper group keeps no stress.
TEST(VovaSteps, DuvuLeavesOutAConcreteGroupThatItsActKeepsOut) {
    std::string data = "EXEC\nCOOR\n0 0\n9 2\n0 0  0.5 0  1 0  0 0.5  0.5 0.5  1 0.5  0 1  0.5 1  1 1\n"
                       "ELEM\n0 0\n4 2\n1 5 9 13 17\n1 2 5 4  2 3 6 5  4 5 8 7  5 6 9 8\n"
                       "MBQ4 MBQ4 MBQ4 MBQ4\n1 1 2 2\nlower\n1 1 0. 30000. 0.2\nupper\n" +
                       kElastic + "COND\n1\nIMP\n";
    for (int n = 1; n <= 9; ++n) {
        if (kX[n - 1] == 0) data += "2\n1 " + std::to_string(n) + "\n1\n0.\n";
        if (kX[n - 1] == 1) data += "2\n1 " + std::to_string(n) + "\n1\n1.E-4\n";
        if (kY[n - 1] != 0.5) data += "2\n1 " + std::to_string(n) + "\n2\n0.\n";
    }
    data += "0\nDUVU\n0\n1 20 1.E-6\n1\n1.\nACT\n1 3\nSTK\nend.stk\nSTOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    // The element values: JCOEL, then NSIG values an element, 4 components
    // (xx, yy, xy, zz) a point, then the rule code.
    const auto records = records_of(s.read("end.stk"));
    ASSERT_GE(records.size(), 4u);
    const std::vector<double> values = reals_of(records[3].substr(4, records[3].size() - 8));
    ASSERT_EQ(values.size() % 4, 0u);
    const std::size_t nsig = values.size() / 4;
    ASSERT_GE(nsig, 16u);
    const double e = 30000.0, nu = 0.2, d = 1e-4, f = e * d / (1 - nu * nu);
    const double want[4] = {f, 0.0, 0.0, nu * f};
    for (std::size_t element = 0; element < 4; ++element)
        for (std::size_t p = 0; p < 4; ++p)
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(values[element * nsig + 4 * p + k], element < 2 ? want[k] : 0.0, 1e-9 * f)
                    << "element " << element + 1 << " point " << p + 1 << " component " << k + 1;
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
