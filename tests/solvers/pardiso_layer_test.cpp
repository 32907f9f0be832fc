#include "solvers/pardiso_layer.hpp"

#include "records/solvers.hpp"
#include "solvers/symbolic_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

// PARDISO's row-compressed input, 1-based.
struct Csr {
    FArray<int64_t> ia;
    FArray<int32_t> ja;
    FArray<double> a;
};

TEST(PardisoLayer, NonSymmetricMatrixIsSolvedAndReleased) {
    // A = [4 1 0; 2 5 1; 0 3 6], x = (1, 2, 3) gives b = (6, 15, 24).
    Csr m{{1, 3, 6, 8}, {1, 2, 1, 2, 3, 2, 3}, {4, 1, 2, 5, 1, 3, 6}};
    FArray<int64_t> pt(64);
    FArray<int32_t> iparm(64), perm(3);
    FArray<double> b{6, 15, 24}, x(3);
    iparm(8) = 4;
    int32_t error = 99;
    pardiso(pt.view(), 1, 1, 11, 12, 3, m.a.view(), m.ia.view(), m.ja.view(), perm.view(), 1, iparm.view(), 0,
            b.view(), x.view(), error);
    ASSERT_EQ(error, 0);
    EXPECT_NE(pt(1), 0);
    pardiso(pt.view(), 1, 1, 11, 33, 3, m.a.view(), m.ia.view(), m.ja.view(), perm.view(), 1, iparm.view(), 0,
            b.view(), x.view(), error);
    ASSERT_EQ(error, 0);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(x(i), i, 1e-14);
    EXPECT_EQ(b(2), 15.0); // b is not changed
    pardiso(pt.view(), 1, 1, 11, -1, 3, m.a.view(), m.ia.view(), m.ja.view(), perm.view(), 1, iparm.view(), 0,
            b.view(), x.view(), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(pt(1), 0);
}

// A solver set-up made while the record still holds a handle (a module that
// did not release its solver) frees what the handle holds: the factors of
// the previous matrix are gone, not kept to the end of the run.
TEST(PardisoLayer, ASetUpReleasesTheHandleItReplaces) {
    Csr m{{1, 3, 6, 8}, {1, 2, 1, 2, 3, 2, 3}, {4, 1, 2, 5, 1, 3, 6}};
    auto &d = alter_fac::data_pardiso;
    d.pt.fill(0);
    FArray<int32_t> iparm(64), perm(3), kp(3);
    FArray<double> b{6, 15, 24}, x(3);
    int32_t error = 99;
    pardiso(d.pt.view(), 1, 1, 11, 12, 3, m.a.view(), m.ia.view(), m.ja.view(), perm.view(), 1, iparm.view(), 0,
            b.view(), x.view(), error);
    ASSERT_EQ(error, 0);
    FArray<int64_t> old(64);
    old(1) = d.pt(1);
    ASSERT_NE(old(1), 0);
    d.maxfct = d.mnum = d.nrhs = 1;
    d.mtype = 11;
    prepare_pardiso_record(3, 11, kp.view(), m.ia.view(), m.ja.view());
    EXPECT_EQ(d.pt(1), 0);
    // The old handle no longer solves: nothing is behind it.
    pardiso(old.view(), 1, 1, 11, 33, 3, m.a.view(), m.ia.view(), m.ja.view(), perm.view(), 1, iparm.view(), 0,
            b.view(), x.view(), error);
    EXPECT_EQ(error, -1);
    d.b.deallocate();
}

TEST(PardisoLayer, ErrorCodesOfTheFailures) {
    struct Case {
        const char *what;
        int32_t mtype, phase;
        Csr m;
        int32_t error;
    };
    // Upper triangles by rows for mtype 2.
    Case cases[] = {
        {"negative pivot", 2, 12, {{1, 3, 4}, {1, 2, 2}, {1, 2, 1}}, -4},        // [1 2; 2 1]
        {"singular", 11, 12, {{1, 3, 5}, {1, 2, 1, 2}, {1, 2, 2, 4}}, -4},        // rank 1
        {"unknown matrix type", 13, 12, {{1, 2, 3}, {1, 2}, {1, 1}}, -1},
        {"solve before factorisation", 2, 33, {{1, 2, 3}, {1, 2}, {1, 1}}, -1},
        {"row index out of range", 2, 12, {{1, 2, 3}, {1, 5}, {1, 1}}, -1},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        FArray<int64_t> pt(64);
        FArray<int32_t> iparm(64), perm(2);
        FArray<double> b{1, 1}, x(2);
        int32_t error = 0;
        pardiso(pt.view(), 1, 1, c.mtype, c.phase, 2, c.m.a.view(), c.m.ia.view(), c.m.ja.view(), perm.view(), 1,
                iparm.view(), 0, b.view(), x.view(), error);
        EXPECT_EQ(error, c.error);
        pardiso(pt.view(), 1, 1, c.mtype, -1, 2, c.m.a.view(), c.m.ia.view(), c.m.ja.view(), perm.view(), 1,
                iparm.view(), 0, b.view(), x.view(), error);
    }
}

TEST(PardisoLayer, RefinementStepsAreCountedInIparm7) {
    // An SPD matrix scaled badly: refinement may take steps, never more than
    // iparm(8); iparm(8) = 0 takes none.
    Csr m{{1, 3, 4}, {1, 2, 2}, {1e8, 1.0, 1e-8 + 1e-16}};
    for (int32_t steps : {0, 4}) {
        FArray<int64_t> pt(64);
        FArray<int32_t> iparm(64), perm(2);
        FArray<double> b{1, 1}, x(2);
        iparm(8) = steps;
        iparm(7) = -1;
        int32_t error = 0;
        for (int32_t phase : {11, 12, 33, -1})
            pardiso(pt.view(), 1, 1, 2, phase, 2, m.a.view(), m.ia.view(), m.ja.view(), perm.view(), 1, iparm.view(),
                    0, b.view(), x.view(), error);
        EXPECT_EQ(error, 0);
        EXPECT_GE(iparm(7), 0);
        EXPECT_LE(iparm(7), steps);
    }
}

} // namespace
} // namespace voran
