// The eigen solver against known answers: misaze and trival by their rules;
// jacobi on small dense pairs (a 3 x 3 standard problem, the 3 x 3 pair of
// a fixed bar's consistent stiffness and mass) and its two stops; valpro on
// the fixed-fixed bar of n nodes, K = tridiag(-1, 2, -1), M = tridiag(1, 4,
// 1) / 6, whose eigenvalues are 6 (1 - cos t) / (2 + cos t), t = j pi / (n +
// 1): the lowest pairs, the pairs nearest a shift, the matrices in blocks,
// the eigenmode records, the iteration limit, NVALP = 0, the starting vectors
// and the zero projected mass; verif's counts, also below zero, and its
// warning when a mode is missed.
#include "modules/dynamics/eigen_solver.hpp"

#include "fe/crout.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/solvers.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace voran {
namespace {

// ---------------------------------------------------------------- misaze

struct FlushCase {
    const char *name;
    // Both vectors have the same length, since the test reads out at each index of in.
    std::vector<double> in, out;
};

// One run per FlushCase; the last argument of the instantiation turns the name of the case into
// the name of the test.
class Misaze : public ::testing::TestWithParam<FlushCase> {};

TEST_P(Misaze, FlushesEntriesBelowTheRelativeThreshold) {
    const FlushCase &c = GetParam();
    const int32_t n = static_cast<int32_t>(c.in.size());
    // The empty case still gets one element, so the view passed to misaze has storage behind it;
    // with n = 0 neither loop runs and the case checks just that the call returns.
    FArray<double> v(std::max(n, 1));
    for (int32_t i = 1; i <= n; ++i) v(i) = c.in[static_cast<std::size_t>(i - 1)];
    misaze(v.view(), n);
    // The comparison is exact, so entries that stay must be unchanged to the last bit. It takes
    // 0.0 and -0.0 as equal, so the sign of a zero is not checked.
    for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(v(i), c.out[static_cast<std::size_t>(i - 1)]) << i;
}

// The cases put the threshold at 4e-15 times the largest magnitude in the vector. With a largest
// entry of -2 it is 8e-15, so 7e-15 is flushed although it would stay beside a largest entry of 1.
// In the third case 4e-15 equals the threshold and stays, while 3.9e-15 goes to 0.
INSTANTIATE_TEST_SUITE_P(
    EigenSolver, Misaze,
    ::testing::Values(FlushCase{"ZeroVectorUnchanged", {0.0, 0.0, -0.0}, {0.0, 0.0, -0.0}},
                      FlushCase{"BelowFlushedOfEitherSign", {-2.0, 7e-15, -7e-15, 1.0}, {-2.0, 0.0, 0.0, 1.0}},
                      FlushCase{"ExactlyAtTheThresholdStays", {1.0, 4e-15 * 1.0, 3.9e-15}, {1.0, 4e-15, 0.0}},
                      FlushCase{"Empty", {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- trival

struct OrderCase {
    const char *name;
    std::vector<double> values;
    // Element k - 1 is the 1-based index of the value that ranks k-th.
    std::vector<int32_t> order;
};

class Trival : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Trival, OrdersIndicesByAscendingMagnitude) {
    const OrderCase &c = GetParam();
    const int32_t n = static_cast<int32_t>(c.values.size());
    FArray<double> v(n);
    FArray<int32_t> ind(n);
    for (int32_t i = 1; i <= n; ++i) v(i) = c.values[static_cast<std::size_t>(i - 1)];
    trival(v.view(), ind.view(), n);
    for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(ind(i), c.order[static_cast<std::size_t>(i - 1)]) << i;
}

// In {-5, 4, -1, 2} the magnitudes are 5, 4, 1, 2, so index 3 comes first, then 4, 2 and 1. In {2,
// -2, 1, 2} the three values of magnitude 2 keep their order 1, 2, 4 after index 3, which pins the
// ordering as stable for ties.
INSTANTIATE_TEST_SUITE_P(
    EigenSolver, Trival,
    ::testing::Values(OrderCase{"Ascending", {3.0, 1.0, 2.0}, {2, 3, 1}},
                      OrderCase{"NegativesByMagnitude", {-5.0, 4.0, -1.0, 2.0}, {3, 4, 2, 1}},
                      OrderCase{"OppositeSignsKeepIndexOrder", {2.0, -2.0, 1.0, 2.0}, {3, 1, 2, 4}},
                      OrderCase{"One", {-7.0}, {1}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- jacobi

// Packed upper triangle of a dense symmetric matrix given by rows.
FArray<double> packed(const std::vector<std::vector<double>> &m) {
    const int32_t n = static_cast<int32_t>(m.size());
    // Column j follows the j (j - 1) / 2 terms of the columns before it. For n = 3 the array has 6
    // terms, with (1, 3) at 1 + 3 = 4 and (3, 3) at 3 + 3 = 6. Terms of m below the diagonal are
    // not read, so m has to be symmetric for the result to represent it.
    FArray<double> p(n * (n + 1) / 2);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= j; ++i) p(i + j * (j - 1) / 2) = m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    return p;
}

// Eigenvalues of the fixed-fixed bar of n nodes (unit stiffness and mass
// coefficients), ascending.
double bar_eigenvalue(int32_t j, int32_t n) {
    // As j goes from 1 to n, t rises inside (0, pi), so the numerator grows and the denominator
    // shrinks but stays above 1; the values therefore ascend with j. For j = 2, n = 3, t is pi / 2
    // and the result is 6 / 2 = 3.
    const double t = j * std::numbers::pi / (n + 1);
    return 6.0 * (1.0 - std::cos(t)) / (2.0 + std::cos(t));
}

class Jacobi : public testing::FeFixture {};

TEST_F(Jacobi, SolvesSmallDensePairs) {
    struct Case {
        const char *name;
        std::vector<std::vector<double>> a, b;
        std::vector<double> eigenvalues; // ascending
    };
    const double r2 = std::sqrt(2.0);
    // The standard problem has the eigenvalues 2 - 2 cos(j pi / 4). The pair of order 1 has no
    // off-diagonal term to remove, and its eigenvalue is the quotient 6 / 3 = 2.
    const Case cases[] = {
        {"Standard", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {2 - r2, 2, 2 + r2}},
        {"BarPair",
         {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},
         {{4.0 / 6, 1.0 / 6, 0}, {1.0 / 6, 4.0 / 6, 1.0 / 6}, {0, 1.0 / 6, 4.0 / 6}},
         {bar_eigenvalue(1, 3), bar_eigenvalue(2, 3), bar_eigenvalue(3, 3)}},
        {"OneByOne", {{6}}, {{3}}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = static_cast<int32_t>(c.a.size());
        // The packed copies belong to jacobi from here on. The residual below is formed from the
        // full matrices in c, so it holds whatever the call leaves in a and b.
        FArray<double> a = packed(c.a), b = packed(c.b), d(n), eigv(n), x(n * n);
        jacobi(a.view(), b.view(), n, 15, 1e-10, d.view(), eigv.view(), x.view());
        // Eigenvalues are gathered in the order jacobi returns them and sorted before the
        // comparison, so the test asks for no particular order. The check of the residual still
        // ties eigv(k) to column k of x.
        std::vector<double> found;
        for (int32_t k = 1; k <= n; ++k) {
            found.push_back(eigv(k));
            // A x = lambda B x, and a unit vector.
            double length = 0.0;
            for (int32_t i = 1; i <= n; ++i) {
                double ax = 0.0, bx = 0.0;
                for (int32_t j = 1; j <= n; ++j) {
                    // Vectors are stored by columns: component j of vector k is at j + (k - 1) n.
                    ax += c.a[i - 1][j - 1] * x(j + (k - 1) * n);
                    bx += c.b[i - 1][j - 1] * x(j + (k - 1) * n);
                }
                EXPECT_NEAR(ax, eigv(k) * bx, 1e-12) << k;
                length += x(i + (k - 1) * n) * x(i + (k - 1) * n);
            }
            // The length is the Euclidean one, not the one weighted by B; for the bar pair the two
            // differ.
            EXPECT_NEAR(length, 1.0, 1e-14);
        }
        std::sort(found.begin(), found.end());
        for (int32_t k = 0; k < n; ++k) EXPECT_NEAR(found[k], c.eigenvalues[k], 1e-12);
    }
}

TEST_F(Jacobi, IndefiniteSecondMatrixIsASingularTransform) {
    // Here det(A - l B) = (l^2 - 1) - 4 l^2 = -1 - 3 l^2, which has no real root, so no real
    // transform can diagonalise both matrices.
    FArray<double> a = packed({{1, 0}, {0, -1}}), b = packed({{1, 2}, {2, 1}}), d(2), eigv(2), x(4);
    EXPECT_EQ(stops([&] { jacobi(a.view(), b.view(), 2, 15, 1e-10, d.view(), eigv.view(), x.view()); }), 1);
    EXPECT_EQ(status_code(), "702");
    EXPECT_NE(screen().find("DET ="), std::string::npos) << screen();
    EXPECT_NE(screen().find("Singular JACOBI transform"), std::string::npos) << screen();
}

TEST_F(Jacobi, NoSweepAllowedStopsWithMessage703) {
    // The off-diagonal -1 needs at least one sweep, and the limit passed is 0, so convergence is
    // out of reach. The message must repeat that limit.
    FArray<double> a = packed({{2, -1}, {-1, 2}}), b = packed({{1, 0}, {0, 1}}), d(2), eigv(2), x(4);
    EXPECT_EQ(stops([&] { jacobi(a.view(), b.view(), 2, 0, 1e-10, d.view(), eigv.view(), x.view()); }), 1);
    EXPECT_EQ(status_code(), "703");
    EXPECT_NE(screen().find("NCYM = 0"), std::string::npos) << screen();
}

// ------------------------------------------------- subspace iteration, Sturm

// The fixed-fixed bar of n nodes in skyline storage (column j holds the
// term (j - 1, j)), the work files of the solver and its arrays.
class SubspaceIteration : public testing::FeFixture {
  protected:
    static constexpr int32_t kStiffness = 15, kFactors = 16, kMass = 17, kModes = 18;

    int32_t n = 0;
    // kld(j) is the position of the first stored term of column j, and kld(n + 1) is one past the
    // last term, so kld(n + 1) - 1 is the number of terms off the diagonal.
    FArray<int64_t> kld;
    FArray<double> kd, ku, md, mu;
    // Room for 500 blocks, the same capacity that plan() states before it calls eqbloc. keb has
    // one entry more because the end of block b is read from keb(b + 1).
    FArray<int32_t> keb = FArray<int32_t>(501), kpb = FArray<int32_t>(500);
    // The solver's arrays and its call.
    FArray<double> vkgd, vkgdt, vkgs, vmgs, vecpr, valp, valp1, var, vam, vas, vat, vtrav, veca, none;
    FArray<int32_t> kord, kconv, ktrav;
    // Holds views into the arrays above. Reallocating one of them leaves its view stale, so
    // arrays() has to run after the steps that allocate.
    ValproCall call;

    void SetUp() override {
        FeFixture::SetUp();
        // These are globals of the process and may hold values from an earlier test, so they are
        // set before each test.
        types::isolv = 0;
        asse.nsym = 0;
        for (int32_t u : {kStiffness, kFactors, kMass}) open_work(u, "work" + std::to_string(u));
        // The mode file is opened apart from the work files because it is written and read back as
        // sequential unformatted records, not through ecrit.
        IoOpenSpec modes;
        modes.name = "modes.bin";
        modes.form = IoForm::Unformatted;
        ASSERT_EQ(io_open(kModes, modes), IO_OK);
    }

    void bar(int32_t nodes) {
        n = nodes;
        kld.allocate(n + 1);
        kld(1) = 1;
        // Column 1 has no term above the diagonal and the others have one. For n = 4, kld is 1, 1,
        // 2, 3, 4, so the term (j - 1, j) sits at position j - 1.
        for (int32_t j = 1; j <= n; ++j) kld(j + 1) = kld(j) + (j > 1 ? 1 : 0);
        kd.allocate(n);
        md.allocate(n);
        // At least one term is allocated so that a bar of one node would still have an array to
        // view.
        ku.allocate(std::max(n - 1, 1));
        mu.allocate(std::max(n - 1, 1));
        kd.fill(2.0);
        md.fill(4.0 / 6);
        ku.fill(-1.0);
        mu.fill(1.0 / 6);
    }

    // Storage in memory, or in blocks of at most `lbloc` terms.
    void plan(int32_t lbloc = 0) {
        // bar() must have run before, as n and kld are read here.
        const int32_t terms = static_cast<int32_t>(std::max<int64_t>(kld(n + 1) - 1, 1));
        if (lbloc == 0) {
            matrix.nbloc = 1;
            matrix.lbloc = terms;
            keb(1) = 1;
            keb(2) = n + 1;
            kpb(1) = 1;
        } else {
            // The value goes in as the capacity of keb and kpb; after eqbloc the fixture reads
            // matrix.nbloc as the number of blocks in use.
            matrix.nbloc = 500;
            matrix.lbloc = lbloc;
            eqbloc(kld.view(), lbloc, matrix.nbloc, n, keb.view(), kpb.view());
        }
        // Blocks are spaced nrec records apart, block b starting at record (b - 1) nrec + 1. The +
        // 1 covers the remainder of the division; an exact multiple gets a spare record.
        matrix.nrec = matrix.lbloc / acdir.ndir + 1;
    }

    // A triangle to its blocks on `unit` (record 1 when in memory).
    void write_triangle(FArray<double> &tri, int32_t unit) {
        FArray<double> buf(matrix.lbloc);
        for (int32_t b = 1; b <= matrix.nbloc; ++b) {
            // The full lbloc terms are written even for a block that holds fewer, so the buffer is
            // cleared to keep terms of the previous block out of its tail.
            buf.fill(0.0);
            // Offset of the block in the whole triangle: its first term lands in buf(1). In memory
            // there is one block, and the offset is 0.
            const int64_t o = kld(keb(b)) - 1;
            for (int64_t q = kld(keb(b)); q < kld(keb(b + 1)); ++q) buf(q - o) = tri(q);
            ecrit(unit, (b - 1) * matrix.nrec + 1, buf.view(), matrix.lbloc);
        }
    }

    // A = K - vd M, unfactorised on the stiffness file, its diagonal in vkgd,
    // factorised into vkgs, vkgdt and the factor file; M on the mass file and
    // in vmgs.
    void shifted_and_factorised(double vd) {
        // In blocks the buffer has room for two of them at once. The product is formed in 64 bits
        // so that a large lbloc cannot overflow.
        const int64_t buffer = matrix.nbloc == 1 ? matrix.lbloc : 2 * int64_t{matrix.lbloc};
        FArray<double> a(std::max<int64_t>(kld(n + 1) - 1, 1));
        a.fill(0.0);
        for (int64_t q = 1; q < kld(n + 1); ++q) a(q) = ku(q) - vd * mu(q);
        vkgd.allocate(n);
        for (int32_t i = 1; i <= n; ++i) vkgd(i) = kd(i) - vd * md(i);
        // Both files must be written before sol0 is called: with matrices in blocks vkgs holds
        // only zeros at that point, and the terms of A exist on the stiffness file alone.
        write_triangle(a, kStiffness);
        write_triangle(mu, kMass);
        vmgs.allocate(buffer);
        vmgs.fill(0.0);
        // The second condition makes the loop a no-op in blocks, where vmgs stays zero and the
        // mass terms are on file.
        for (int64_t q = 1; q < kld(n + 1) && matrix.nbloc == 1; ++q) vmgs(q) = mu(q);
        vkgs.allocate(buffer);
        vkgs.fill(0.0);
        if (matrix.nbloc == 1)
            for (int64_t q = 1; q < kld(n + 1); ++q) vkgs(q) = a(q);
        // The factorisation works on this copy. vkgd has to keep the plain diagonal of A, since
        // the starting vectors of valpro are chosen from the ratios A_ii / B_ii.
        vkgdt = vkgd;
        vtrav.allocate(n);
        int32_t no_test = 0;
        sol0(vkgs.view(), vkgdt.view(), vtrav.view(), kld.view(), n, keb.view(), kpb.view(), kStiffness, kFactors,
             matrix.nbloc, matrix.lbloc, matrix.nrec, 0, no_test);
    }

    // Call it after plan() and shifted_and_factorised(), whose arrays it takes views of. nse is
    // the number of iteration vectors, nvalp the number of pairs wanted. The call is reset here,
    // so vd, tol, niter and isv must be set afterwards.
    void arrays(int32_t nse, int32_t nvalp) {
        vecpr.allocate(int64_t{n} * nse);
        vecpr.fill(0.0);
        valp.allocate(2 * nse);
        valp1.allocate(nse);
        // Packed upper triangles of order nse, 21 terms for nse = 6, laid out as packed() does it.
        for (auto *a : {&var, &vam, &vas, &vat}) a->allocate(nse * (nse + 1) / 2);
        // Sized for the longer of the two uses, as nse may exceed n: the 704 test has n = 2 and
        // nse = 4.
        vtrav.allocate(std::max(n, nse));
        veca.allocate(nse * nse);
        kord.allocate(2 * nse);
        kconv.allocate(nse);
        // nvalp = 0 is a valid request, and the array still gets one term.
        ktrav.allocate(std::max(nvalp, 1));
        none.allocate(1);
        call = ValproCall{};
        call.vkgd = vkgd.view();
        call.iufac = kFactors;
        call.vmgd = md.view();
        call.iumas = kMass;
        call.vkgs = vkgs.view();
        call.vmgs = vmgs.view();
        call.keb = keb.view();
        call.kpb = kpb.view();
        call.kld = kld.view();
        call.vecpr = vecpr.view();
        call.valp = valp.view();
        call.valp1 = valp1.view();
        call.var = var.view();
        call.vam = vam.view();
        call.vas = vas.view();
        call.vat = vat.view();
        call.vtrav = vtrav.view();
        call.kord = kord.view();
        call.kconv = kconv.view();
        call.veca = veca.view();
        call.vkgdt = vkgdt.view();
        call.ktrav = ktrav.view();
        call.neq = n;
        call.nse = nse;
        call.iumod = kModes;
        call.nvalp = nvalp;
        call.vkgi = none.view();
        call.vavalm = none.view();
        call.vaval = none.view();
    }

    // The eigenpairs of the bar by subspace iteration.
    void solve(int32_t nvalp, int32_t nse, double vd, int32_t lbloc = 0, int32_t isv = 0) {
        // The order is fixed: the plan sets the block sizes that the factorisation uses, and
        // arrays() takes views of what the factorisation allocated. The fields of the call come
        // last because arrays() clears them.
        plan(lbloc);
        shifted_and_factorised(vd);
        arrays(nse, nvalp);
        call.vd = vd;
        call.tol = 1e-12;
        // Limit on entry, count of iterations on return; it has to be set again before each call.
        call.niter = 60;
        call.isv = isv;
        valpro(call);
    }

    // Pair r in rank order lies in column kord(r), for the value and for the vector alike.
    double eigenvalue(int32_t r) { return valp(kord(r)); }
    FView<double> vector(int32_t r) { return vecpr.at(int64_t{kord(r) - 1} * n + 1); }

    // y := K x or M x of the bar.
    std::vector<double> product(bool mass, FView<double> x) const {
        // The coefficients are written out here, not read from kd, ku, md and mu, which makes the
        // residual independent of the storage. It applies to the bar as bar() sets it up, without
        // a shift.
        const double d = mass ? 4.0 / 6 : 2.0, o = mass ? 1.0 / 6 : -1.0;
        std::vector<double> y(static_cast<std::size_t>(n));
        for (int32_t i = 1; i <= n; ++i) {
            double s = d * x(i);
            // The end rows have one neighbour instead of two, since the nodes beyond them are
            // fixed.
            if (i > 1) s += o * x(i - 1);
            if (i < n) s += o * x(i + 1);
            y[static_cast<std::size_t>(i - 1)] = s;
        }
        return y;
    }

    // The views refer to the caller's values and order, which must outlive the returned call.
    // Unlike ValproCall it also carries the stiffness file, the unfactorised matrix.
    VerifCall check_call(FArray<double> &values, FArray<int32_t> &order, int32_t nvalp, double vd) {
        VerifCall c;
        c.vkgd = vkgd.view();
        c.iurig = kStiffness;
        c.iufac = kFactors;
        c.vmgd = md.view();
        c.iumas = kMass;
        c.vkgs = vkgs.view();
        c.vmgs = vmgs.view();
        c.keb = keb.view();
        c.kpb = kpb.view();
        c.kld = kld.view();
        c.valp = values.view();
        c.vtrav = vtrav.view();
        c.kord = order.view();
        c.vkgdt = vkgdt.view();
        c.neq = n;
        c.vd = vd;
        c.nvalp = nvalp;
        return c;
    }
};

TEST_F(SubspaceIteration, LowestPairsOfTheBar) {
    bar(30);
    solve(3, 6, 0.0);
    // Stopping below the limit shows that the tolerance ended the iteration.
    EXPECT_LT(call.niter, 60);
    for (int32_t r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        const double lambda = eigenvalue(r);
        EXPECT_NEAR(lambda, bar_eigenvalue(r, n), 1e-11 * lambda);
        EXPECT_EQ(kconv(kord(r)), 1);
        // K phi = lambda M phi, phi^T M phi = 1.  The vectors converge as
        // the square root of the eigenvalues.
        const std::vector<double> k = product(false, vector(r)), m = product(true, vector(r));
        // The entry of largest magnitude is taken with its sign, which depends on the arbitrary
        // sign of the vector; hence the absolute value in the tolerance below.
        const double size = lambda * *std::max_element(m.begin(), m.end(), [](double a, double b) {
            return std::fabs(a) < std::fabs(b);
        });
        double norm = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            EXPECT_NEAR(k[i - 1], lambda * m[i - 1], 1e-6 * std::fabs(size));
            norm += vector(r)(i) * m[i - 1];
        }
        EXPECT_NEAR(norm, 1.0, 1e-12);
    }
}

TEST_F(SubspaceIteration, PairsNearestTheShiftRankedByMagnitude) {
    bar(30);
    // The first shift is midway between eigenvalues 5 and 6, so A is indefinite; the third nearest
    // is number 4, as the spacing widens upwards. The second shift lies below the spectrum, where
    // the nearest three are the lowest three.
    for (const double vd : {(bar_eigenvalue(5, 30) + bar_eigenvalue(6, 30)) / 2, -0.5 * bar_eigenvalue(1, 30)}) {
        SCOPED_TRACE(vd);
        solve(3, 8, vd);
        std::vector<double> all;
        for (int32_t j = 1; j <= n; ++j) all.push_back(bar_eigenvalue(j, n));
        std::sort(all.begin(), all.end(), [&](double a, double b) { return std::fabs(a - vd) < std::fabs(b - vd); });
        std::vector<double> nearest(all.begin(), all.begin() + 3);
        // The shift decides which pairs are found, but they are ranked by the magnitude of lambda
        // itself, so the expected values are sorted a second time.
        std::sort(nearest.begin(), nearest.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        for (int32_t r = 1; r <= 3; ++r) EXPECT_NEAR(eigenvalue(r), nearest[r - 1], 1e-10 * nearest[r - 1]) << r;
    }
}

// Stricter than ==, which would accept 0.0 for -0.0.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(SubspaceIteration, MatricesInBlocksGiveTheInMemoryPairsBitForBit) {
    bar(30);
    solve(3, 6, 0.0);
    // Copies are needed because the second solve reallocates and overwrites both arrays.
    const FArray<double> values = valp, vectors = vecpr;
    solve(3, 6, 0.0, 7);
    // The 29 terms in blocks of at most 7 need at least 5 blocks. Without this check a plan that
    // fell back to one block would compare the in-memory path with itself.
    ASSERT_GT(matrix.nbloc, 3);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_TRUE(same_bits(valp(k), values(k))) << k;
    for (int64_t i = 1; i <= vecpr.size(); ++i) ASSERT_TRUE(same_bits(vecpr(i), vectors(i))) << i;
}

TEST_F(SubspaceIteration, EigenmodeRecordsHoldLambdaPhiAndAPhi) {
    bar(12);
    const double vd = 0.1;
    solve(2, 4, vd, 0, 1);
    // The file is left positioned after the last record written, so it is rewound before reading.
    io_rewind(kModes);
    std::vector<unsigned char> bytes;
    for (int32_t r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(io_read_record(kModes, bytes), IO_OK);
        ASSERT_EQ(bytes.size(), 8u);
        double lambda = 0.0;
        BigEndianReader(bytes).get_r8(lambda);
        // Exact equality is right here: the record holds the same 8-byte value, in big-endian
        // order, and no arithmetic lies between.
        EXPECT_EQ(lambda, eigenvalue(r));
        std::vector<double> phi(n), aphi(n);
        for (std::vector<double> *v : {&phi, &aphi}) {
            ASSERT_EQ(io_read_record(kModes, bytes), IO_OK);
            ASSERT_EQ(bytes.size(), 8u * n);
            BigEndianReader reader(bytes);
            for (double &x : *v) reader.get_r8(x);
        }
        double dot = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            EXPECT_EQ(phi[i - 1], vector(r)(i));
            dot += phi[i - 1] * aphi[i - 1];
        }
        // With phi^T M phi = 1, phi^T (K - vd M) phi is lambda - vd. A product with K in place of
        // A would give lambda and fail, which is why the shift is not zero.
        EXPECT_NEAR(dot, lambda - vd, 1e-12 * std::fabs(lambda - vd));
    }
    // Two pairs make six records and the file ends there, although the iteration carried four
    // vectors.
    EXPECT_NE(io_read_record(kModes, bytes), IO_OK);
}

TEST_F(SubspaceIteration, IterationLimitLeavesEveryFlagDownAndTheCount) {
    bar(30);
    plan();
    shifted_and_factorised(0.0);
    arrays(6, 3);
    // Out of reach in double precision, so the limit of 2 ends the iteration.
    call.tol = 1e-300;
    call.niter = 2;
    valpro(call);
    EXPECT_EQ(call.niter, 2);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(kconv(k), 0) << k;
    EXPECT_NE(screen().find("Iteration number 2"), std::string::npos);
}

TEST_F(SubspaceIteration, NoPairWantedMakesOneIterationAndWritesNothing) {
    bar(10);
    plan();
    shifted_and_factorised(0.0);
    arrays(3, 0);
    call.tol = 1e-10;
    call.niter = 20;
    // Writing is requested, so the empty file below follows from nvalp = 0 and not from the option
    // being off.
    call.isv = 1;
    valpro(call);
    EXPECT_EQ(call.niter, 1);
    io_rewind(kModes);
    std::vector<unsigned char> bytes;
    EXPECT_NE(io_read_record(kModes, bytes), IO_OK);
}

// Without iteration and pair, valpro leaves its starting vectors: column 1
// all ones; column j a block of ones from the row of the largest |A_ii /
// B_ii| of its range of NEQ / (NSE - 1) rows (the lowest of equal ones),
// the previous column's row when the range has no positive ratio.
TEST_F(SubspaceIteration, StartingVectors) {
    struct Case {
        const char *name;
        std::vector<double> diagonal;     // A_ii, B_ii = 2/3
        std::vector<int32_t> column2, column3;
    };
    // With 11 equations and 3 vectors a range has 11 / 2 = 5 rows: 1 to 5 and 6 to 10. In the
    // first case rows 7 and 8 share the largest ratio, 3 / (2/3) = 4.5, and row 7 wins; the 9 in
    // row 11 is in neither range. In the second case rows 6 to 10 are all zero, so column 3 starts
    // at row 2 like column 2 but extends to row 8.
    const Case cases[] = {
        {"LowestOfEqualRatiosAndRowsOutsideTheRanges",
         {0, 0, 0, 0, 0, 1, 3, 3, 2, 1, 9},
         {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0}},
        {"NoPositiveRatioTakesThePreviousRow",
         {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
         {0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bar(11);
        plan();
        shifted_and_factorised(0.0);
        // Only the plain diagonal is replaced, after the factorisation; the factors still belong
        // to the bar. That does no harm because no iteration is made.
        for (int32_t i = 1; i <= n; ++i) vkgd(i) = c.diagonal[i - 1];
        arrays(3, 0);
        call.niter = 0;
        valpro(call);
        EXPECT_EQ(call.niter, 0);
        for (int32_t i = 1; i <= n; ++i) {
            EXPECT_EQ(vecpr(i), 1.0) << i;
            EXPECT_EQ(vecpr(i + n), c.column2[i - 1]) << i;
            EXPECT_EQ(vecpr(i + 2 * n), c.column3[i - 1]) << i;
        }
        for (int32_t k = 1; k <= 3; ++k) {
            EXPECT_EQ(valp(k), 1.0);
            EXPECT_EQ(kord(k), k);
        }
    }
}

TEST_F(SubspaceIteration, EqualRatiosOfASmallProblemGiveIndependentStartingVectors) {
    // Two equations with equal |A_ii / B_ii|: a block of ones from row 1
    // would cover both rows and repeat column 1.
    bar(2);
    // The range is 2 / (2 - 1) = 2 rows, the whole problem. The eigenvalues are 1.2 for the vector
    // (1, 1) and 6 for (1, -1), so two copies of the vector of ones could never give the second.
    solve(2, 2, 0.0);
    for (int32_t r = 1; r <= 2; ++r) EXPECT_NEAR(eigenvalue(r), bar_eigenvalue(r, n), 1e-10 * eigenvalue(r)) << r;
}

TEST_F(SubspaceIteration, MoreVectorsThanTheProblemSpansStopWith704) {
    bar(2);
    plan();
    shifted_and_factorised(0.0);
    // Four vectors in a space of dimension 2: two can be independent, so the third is the first
    // whose projected mass vanishes, as the index in the message says.
    arrays(4, 1);
    call.tol = 1e-10;
    call.niter = 5;
    EXPECT_EQ(stops([&] { valpro(call); }), 1);
    EXPECT_EQ(status_code(), "704");
    EXPECT_NE(screen().find("**** WARNING  , VAM(   3) = 0. (routine VALPRO)"), std::string::npos) << screen();
    EXPECT_NE(screen().find("===> Relancer en diminuant NSE"), std::string::npos) << screen();
}

TEST_F(SubspaceIteration, SturmCountsAroundThePairsFound) {
    struct Case {
        const char *name;
        std::vector<int32_t> found; // eigenvalue numbers given as found
        double vd;                  // shift of A: the eigenvalues of A + vd M are lambda - vd
        int32_t between, below;
    };
    // The midpoint of these two is the shift c of the last case: l1 - c is negative and l2 - c
    // positive by the same amount.
    const double l1 = bar_eigenvalue(1, 20), l2 = bar_eigenvalue(2, 20);
    const Case cases[] = {
        {"AllFound", {1, 2, 3}, 0.0, 3, 0},
        {"AMissedMode", {1, 3}, 0.0, 3, 0},
        // lambda - c with c between the first two: a negative eigenvalue
        // below a positive one, both between the bounds.
        {"NegativeLowestEigenvalue", {1, 2}, (l1 + l2) / 2, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bar(20);
        plan();
        // The "stiffness" of the check is K - c M itself.
        for (int32_t i = 1; i <= n; ++i) kd(i) = 2.0 - c.vd * 4.0 / 6;
        for (int32_t q = 1; q < n; ++q) ku(q) = -1.0 - c.vd / 6;
        shifted_and_factorised(0.0);
        const int32_t nvalp = static_cast<int32_t>(c.found.size());
        FArray<double> values(nvalp);
        FArray<int32_t> order(nvalp);
        for (int32_t r = 1; r <= nvalp; ++r) {
            // The pairs are supplied from the formula instead of by valpro, which lets a case
            // leave one out. The values are those of the matrix given to verif, hence the
            // subtraction.
            values(r) = bar_eigenvalue(c.found[r - 1], n) - c.vd;
            order(r) = r;
        }
        VerifCall v = check_call(values, order, nvalp, 0.0);
        // The screen text accumulates over the cases, so only what verif adds is searched;
        // otherwise the warning of the second case would be found again in the third.
        const std::size_t start = screen().size();
        verif(v);
        const std::string out = screen().substr(start);
        EXPECT_NE(out.find("CHECKING THE SEARCH FOR EIGEN VALUES"), std::string::npos) << out;
        // In the second case values 1 and 3 are given and the count between the bounds is 3, one
        // more than nvalp = 2, so the warning is due.
        const bool missed = c.between != nvalp;
        EXPECT_EQ(out.find("a mode may have been missed") != std::string::npos, missed) << out;
        const std::size_t at = out.find("Number of eigen values between");
        // The count is the last three characters of its line, so the expected text is built with
        // the same width, blanks included.
        EXPECT_EQ(out.substr(out.find('\n', at) - 3, 3), fformat1("(I3)", c.between)) << out;
        const std::size_t low = out.find("Number of eigen values smaller than");
        EXPECT_EQ(out.substr(out.find('\n', low) - 3, 3), fformat1("(I3)", c.below)) << out;
    }
}

} // namespace
} // namespace voran
