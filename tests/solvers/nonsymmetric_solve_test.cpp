// A non-symmetric system through the module-level calls: set-up, assembly
// of full element matrices, and on the PARDISO path factorisation and solve.
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"
#include "tests/solvers/spring_grid_assembly.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace voran {
namespace {

// Random full element matrices, diagonally dominant, fixed by the element
// number and the current seed.
unsigned matrix_seed = 1;

std::vector<double> element_matrix(int32_t ie) {
    std::mt19937 gen(matrix_seed * 7919u + static_cast<unsigned>(ie));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> ke(16);
    for (int32_t j = 1; j <= 4; ++j)
        for (int32_t i = 1; i <= 4; ++i)
            ke[static_cast<std::size_t>((j - 1) * 4 + i - 1)] = u(gen) + (i == j ? 8.0 : 0.0);
    return ke;
}

void random_family(ElementCall &c) {
    const std::vector<double> ke = element_matrix(c.ie);
    for (int32_t k = 1; k <= 16; ++k) c.vke(k) = ke[static_cast<std::size_t>(k - 1)];
}

// The random matrices with no term in the column of node 5's second degree
// of freedom: no equation holds that unknown, and the matrix is singular
// with exact zeros (a row of its own is left).
void random_family_without_a_column(ElementCall &c) {
    random_family(c);
    for (int32_t j = 1; j <= 4; ++j)
        if (c.nodes((j + 1) / 2) == 5 && j % 2 == 0)
            for (int32_t i = 1; i <= 4; ++i) c.vke((j - 1) * 4 + i) = 0.0;
}

class NonSymmetricSolve : public testing::Sandbox {
  protected:
    int32_t nelt = 0, neq = 0;
    testing::SpringGridAssembly grid{0};
    std::map<std::pair<int32_t, int32_t>, double> a; // the assembled matrix, by (row, column)

    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = eclav.screen;
    }

    // A new grid and seed, the set-up of the solver and the assembly.
    void set_up_and_assemble(int32_t nx, int32_t ny, int32_t isolv, unsigned seed, int32_t iio = 0,
                             ElementRoutine family = &random_family) {
        nelt = testing::build_spring_grid(nx, ny, neq);
        grid = testing::SpringGridAssembly(nelt);
        asse.nsym = 1;
        matrix_seed = seed;
        types::isolv = isolv;
        types::ignd = 2;
        types::iio = iio;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        FArray<double> vflim(neq);
        AssemblyWork w = grid.work();
        rgdt.icod = 2;
        int_sol::asscsc(rgdt, asse, grid.sources(family), 0, w, tab_mul::kjcn.view(), tab_mul::kicn.view(),
                        tab_mul::vaval.view(), vflim.view());
        // The reference, from the same element matrices.
        a.clear();
        for (int32_t e = 1; e <= nelt; ++e) {
            std::vector<int32_t> loce;
            for (int32_t k = 0; k < 2; ++k) {
                const int32_t node = model::knte(2 * e - 1 + k);
                for (int32_t d = model::kdlnc(node) + 1; d <= model::kdlnc(node + 1); ++d)
                    loce.push_back(model::kneq(d));
            }
            const std::vector<double> ke = element_matrix(e);
            for (std::size_t j = 0; j < 4; ++j)
                for (std::size_t i = 0; i < 4; ++i)
                    if (loce[i] > 0 && loce[j] > 0) a[{loce[i], loce[j]}] += ke[j * 4 + i];
        }
    }

    // A random solution x and b = A x.
    void manufacture(unsigned seed, FArray<double> &x, FArray<double> &b) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(-2.0, 2.0);
        x.allocate(neq);
        b.allocate(neq);
        for (int32_t i = 1; i <= neq; ++i) x(i) = u(gen);
        for (auto &[rc, v] : a) b(rc.first) += v * x(rc.second);
    }

    // The largest difference of y from x relative to the largest |x|.
    double relative_error(FArray<double> &y, FArray<double> &x) {
        double err = 0.0, size = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            err = std::max(err, std::fabs(y(i) - x(i)));
            size = std::max(size, std::fabs(x(i)));
        }
        return err / size;
    }

    void resou(FArray<double> &vfg, int32_t iopt) {
        FArray<double> none(1);
        FArray<int64_t> kld(1);
        FArray<int32_t> keb(1), kpb(1);
        int_sol::resou(none.view(), none.view(), none.view(), vfg.view(), kld.view(), neq, keb.view(), kpb.view(), 0, 1,
                       1, 1, iopt, asse, tab_mul::vaval.view());
    }
};

TEST_F(NonSymmetricSolve, PardisoReproducesAManufacturedSolutionTwiceInOneRun) {
    const struct {
        int32_t nx, ny;
        unsigned seed;
        bool release;
    } runs[] = {{6, 5, 3, false}, {9, 4, 8, true}, {5, 7, 11, true}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.seed);
        // The second set-up finds the first one's right-hand side still
        // allocated (no release operation in between).
        set_up_and_assemble(run.nx, run.ny, 2, run.seed);
        EXPECT_EQ(alter_fac::data_pardiso.mtype, 11);
        FArray<double> x, b;
        manufacture(run.seed, x, b);
        resou(b, 0);
        resou(b, 1);
        EXPECT_LT(relative_error(b, x), 1e-10);
        if (run.release) {
            resou(b, -1);
            EXPECT_FALSE(alter_fac::data_pardiso.b.allocated());
        }
    }
}

// A singular matrix on the PARDISO path (UMFPACK): the factorisation stops
// with message 100 naming the node and the degree of freedom whose unknown
// nothing holds, as the other solver paths name them.
TEST_F(NonSymmetricSolve, PardisoNamesTheEquationOfASingularMatrix) {
    set_up_and_assemble(4, 3, 2, 6, 0, &random_family_without_a_column);
    ASSERT_EQ(alter_fac::data_pardiso.mtype, 11);
    FArray<double> b(neq);
    EXPECT_EQ(testing::exit_status_of([&] { resou(b, 0); }), 1);
    const std::string said = screen();
    EXPECT_NE(said.find("Error in factorisation: negative or zero pivot"), std::string::npos) << said;
    EXPECT_NE(said.find("      Node                     =            5\n"
                        "      Degree of freedom        =            2\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("STOP in PARDISO, IERRVQ = 100"), std::string::npos) << said;
}

TEST_F(NonSymmetricSolve, MultifrontalSolveAndRefinementReproduceAManufacturedSolution) {
    // The storage that the set-up sizes, factors in memory and on files.
    tolmul.factor = 20.0;
    for (const int32_t iio : {0, 1}) {
        SCOPED_TRACE(iio);
        set_up_and_assemble(7, 6, 1, 4, iio);
        FArray<double> x, b;
        manufacture(17, x, b);
        resou(b, 0);
        resou(b, 1);
        resou(b, 2);
        EXPECT_LT(relative_error(b, x), 1e-12);
        EXPECT_EQ(types::gerpiv, 1);
        EXPECT_EQ(stat_fac::stop_voran, 0);
        EXPECT_LT(stat_fac::nbiter > 0 ? stat_fac::scres_f : stat_fac::scres_i, 20.0 * 2.220446049250313e-16);
    }
}

TEST_F(NonSymmetricSolve, MultifrontalAssemblyFillsTheArrowsOfThePermutedMatrix) {
    set_up_and_assemble(6, 4, 1, 5);
    using namespace tab_mul;
    // The module matrix holds column e of A in column e.
    for (int32_t e = 1; e <= neq; ++e)
        for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) EXPECT_DOUBLE_EQ(vaval(q), a.at({kicn(q), e}));
    // Arrow p: row p and column p of the permuted matrix from p on.
    int64_t stored = 0;
    for (int32_t p = 1; p <= neq; ++p) {
        for (int64_t q = kajsup(p); q < kajinf(p); ++q, ++stored) {
            EXPECT_GT(kaicn(q), p);
            EXPECT_DOUBLE_EQ(vaaval(q), a.at({kp(p), kp(kaicn(q))}));
        }
        for (int64_t q = kajinf(p); q < kajsup(p + 1); ++q, ++stored) {
            EXPECT_GE(kaicn(q), p);
            EXPECT_DOUBLE_EQ(vaaval(q), a.at({kp(kaicn(q)), kp(p)}));
        }
        EXPECT_EQ(hors_bloc::coefs_hb(p).rows.size(), 0);
    }
    EXPECT_EQ(stored, static_cast<int64_t>(a.size()));
    EXPECT_EQ(stored, stat_fac::nnz);
}

} // namespace
} // namespace voran
