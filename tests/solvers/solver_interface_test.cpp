/*
 * Runs the int_sol entry points on systems of two or three equations and compares the results with
 * values worked out by hand. The calls take part of their input from global records (types, asse,
 * stat_fac, tab_mul), so the tests set those fields before calling.
 */
#include "solvers/solver_interface.hpp"

#include "records/solvers.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

TEST(SolverInterface, PivotPolicyRoundTripAndNegativeValueReadAsOne) {
    int32_t out = 0;
    int_sol::setpiv(-2);
    int_sol::getpiv(out);
    EXPECT_EQ(out, -2);
    // A refinement on the skyline path does nothing but still resets the
    // policy left by an abandoned factorisation.
    types::isolv = 0;
    asse.nsym = 0;
    FArray<double> vfg{1.5, -2.5}, none(1);
    FArray<int64_t> kld(3);
    FArray<int32_t> keb(1), kpb(1);
    int_sol::resou(none.view(), none.view(), none.view(), vfg.view(), kld.view(), 2, keb.view(), kpb.view(), 0, 1, 1,
                   1, 2, asse, none.view());
    int_sol::getpiv(out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(vfg(1), 1.5);
    EXPECT_EQ(vfg(2), -2.5);
}

TEST(SolverInterface, CamapdFindsDiagonalsAndLeavesMissingOnesAtZero) {
    // Columns: 1 -> rows {2, 1}; 2 -> rows {3} (no diagonal); 3 -> {3}.
    FArray<int64_t> kjcn{1, 3, 4, 5};
    FArray<int32_t> kicn{2, 1, 3, 3};
    FArray2<int64_t> pos(3, 2);
    // The 9s prove that camapd writes the zeros itself, for the missing diagonal of column 2 and
    // for the whole second column of pos.
    pos.fill(9);
    types::isolv = 0;
    asse.nsym = 0;
    int_sol::camapd(kjcn.view(), kicn.view(), 3, asse, pos);
    EXPECT_EQ(pos(1, 1), 2);
    EXPECT_EQ(pos(2, 1), 0);
    EXPECT_EQ(pos(3, 1), 4);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(pos(i, 2), 0);
}

TEST(SolverInterface, SomcscAndTheMatrixCopiesCoverTheStoredValues) {
    asse.nsym = 0;
    stat_fac::nnz = 2;
    FArray<double> y{1, 2, 3, 4, 5, 99}, x{1, 1, 1, 1, 1, 1};
    // y becomes y + a x: 1 - 2 = -1 and 5 - 2 = 3, the sixth value being out of reach. The later
    // call under nsym 1 stops after two values, so y(2) goes 2, 0, 1 while y(3) stays at 3 - 2 =
    // 1.
    int_sol::somcsc(y.view(), x.view(), -2.0, 3); // NEQ + nnz = 5 values
    EXPECT_EQ(y(1), -1.0);
    EXPECT_EQ(y(5), 3.0);
    EXPECT_EQ(y(6), 99.0);
    asse.nsym = 1;
    int_sol::somcsc(y.view(), x.view(), 1.0, 3); // nnz values
    EXPECT_EQ(y(2), 1.0);
    EXPECT_EQ(y(3), 1.0);

    // Symmetric: the last NEQ + nnz entries of vbaval.
    asse.nsym = 0;
    stat_fac::totspace_r = 8;
    tab_mul::vbaval.allocate(8);
    FArray<double> v{1, 2, 3, 4, 5}, back(5);
    // The offset is 8 - 5 = 3, so v lands in vbaval(4) to vbaval(8).
    int_sol::setmpm(3, asse, v.view());
    EXPECT_EQ(tab_mul::vbaval(3), 0.0);
    EXPECT_EQ(tab_mul::vbaval(4), 1.0);
    EXPECT_EQ(tab_mul::vbaval(8), 5.0);
    int_sol::getmpm(3, asse, back.view());
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(back(i), v(i));
}

} // namespace
} // namespace voran
