// Small dense products against hand-computed matrices.
#include "fe/dense_products.hpp"

#include "fe_fixture.hpp"
#include "records/model.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// B (2 x 2) = [[1, 2], [3, 4]] and C = [[2, 1], [1, 3]] by columns; P = B^T C B.
const std::vector<double> kB = {1, 3, 2, 4};
// C is symmetric, so P is too and its upper triangle carries the whole result. B is not symmetric,
// so reading it by rows would change the product.
const std::vector<double> kC = {2, 1, 1, 3};
// B^T C B = [[35, 50], [50, 72]]: C B = [[5, 8], [10, 14]], B^T (C B) = [[35, 50], [50, 72]].
const std::vector<double> kP = {35, 50, 50, 72};

// Takes A by value and copies B and C, so every call starts from fresh operands and the constants
// stay intact. The views go in the order A, C, B.
std::vector<double> procbc_on(std::vector<double> a, int32_t iop) {
    std::vector<double> b = kB, c = kC;
    procbc(FView<double>(a.data(), 4), FView<double>(c.data(), 4), FView<double>(b.data(), 4), 2, 2, iop);
    return a;
}

TEST(DenseProducts, CongruenceProductModes) {
    const std::vector<double> start = {1, -1, 2, 3}; // (2,1) = -1 below the diagonal
    // Mode 1 overwrites the upper triangle only: the -1 at (2,1) survives.
    EXPECT_EQ(procbc_on(start, 1), (std::vector<double>{35, -1, 50, 72}));
    EXPECT_EQ(procbc_on(start, 2), kP);
    // Mode 3 adds to the upper triangle: 1 + 35 = 36, 2 + 50 = 52, 3 + 72 = 75, again leaving
    // (2,1) alone.
    EXPECT_EQ(procbc_on(start, 3), (std::vector<double>{36, -1, 52, 75}));
    EXPECT_EQ(procbc_on(start, 4), kP);
}

TEST(DenseProducts, Opmat) {
    std::vector<double> a(4, 0.0), b = kB, c = kC;
    // IOP 1: A = C B.
    opmat(FView<double>(a.data(), 4), FView<double>(c.data(), 4), FView<double>(b.data(), 4), 2, 2, 2, 2, 1);
    EXPECT_EQ(a, (std::vector<double>{5, 10, 8, 14}));
    // The -1 fill marks the entries that IOP 2 leaves unwritten, here (2,1).
    a.assign(4, -1.0);
    opmat(FView<double>(a.data(), 4), FView<double>(c.data(), 4), FView<double>(b.data(), 4), 2, 0, 2, 2, 2);
    EXPECT_EQ(a, (std::vector<double>{35, -1, 50, 72}));
    // A still holds the IOP 2 result. Accumulating would give 70 at (1,1), so kP shows that IOP 3
    // overwrites, and that it fills (2,1) as well.
    opmat(FView<double>(a.data(), 4), FView<double>(c.data(), 4), FView<double>(b.data(), 4), 2, 0, 2, 2, 3);
    EXPECT_EQ(a, kP);
    // IOP 2 with N1 = 1 writes only A(1,1) = b1^T C b1 = 1*2*1 + 2*1*3 + 3*3*3 = 35.
    a.assign(4, -1.0);
    opmat(FView<double>(a.data(), 4), FView<double>(c.data(), 4), FView<double>(b.data(), 4), 1, 0, 2, 2, 2);
    EXPECT_EQ(a, (std::vector<double>{35, -1, -1, -1}));
}

TEST(DenseProducts, MultkeInBothStorages) {
    // packed holds the upper triangle by columns, full all four entries of the same matrix. K u =
    // (2*1 + 1*2, 1*1 + 3*2) = (4, 7); the 9s in f would show up if the product were added to it.
    std::vector<double> packed = {2, 1, 3}, full = {2, 1, 1, 3}, u = {1, 2}, f(2, 9.0);
    // multke takes the storage from the shared asse.nsym, not from an argument, so it must be set
    // before each call.
    asse.nsym = 0;
    multke(FView<double>(packed.data(), 3), FView<double>(u.data(), 2), FView<double>(f.data(), 2), 2);
    EXPECT_EQ(f, (std::vector<double>{4, 7}));
    asse.nsym = 1;
    multke(FView<double>(full.data(), 4), FView<double>(u.data(), 2), FView<double>(f.data(), 2), 2);
    EXPECT_EQ(f, (std::vector<double>{4, 7}));
    // With a value that selects neither storage, f still changes from (4, 7) to zero.
    asse.nsym = 2;
    multke(FView<double>(full.data(), 4), FView<double>(u.data(), 2), FView<double>(f.data(), 2), 2);
    EXPECT_EQ(f, (std::vector<double>{0, 0}));
    // asse outlives this test; the 2 must not carry over into later ones.
    asse.nsym = 0;
}

TEST(DenseProducts, ModfgMovesPrescribedValuesToTheRightHandSide) {
    // K = [[4, 1, 2], [1, 5, 3], [2, 3, 6]]; dof 2 prescribed (index 1, value 10).
    std::vector<double> packed = {4, 1, 5, 2, 3, 6}, full = {4, 1, 2, 1, 5, 3, 2, 3, 6}, vdimp = {10};
    // A positive entry is an equation number, a negative one minus the index into vdimp. So dof 1
    // goes to equation 2 and dof 3 to equation 1.
    std::vector<int32_t> loc = {2, -1, 1};
    for (int32_t isym : {0, 1}) {
        std::vector<double> fg = {100, 200};
        // The storage of ke has to match isym: 1 for full, 0 for packed.
        std::vector<double> &ke = isym == 1 ? full : packed;
        modfg(3, isym, FView<int32_t>(loc.data(), 3), FView<double>(vdimp.data(), 1),
              FView<double>(ke.data(), static_cast<int64_t>(ke.size())), FView<double>(fg.data(), 2));
        // equation 2 (dof 1) loses K(1,2) 10 = 10; equation 1 (dof 3) loses K(3,2) 10 = 30.
        EXPECT_EQ(fg, (std::vector<double>{70, 190})) << isym;
    }
    // Nothing prescribed, or everything prescribed: FG unchanged.
    for (const std::vector<int32_t> &l : {std::vector<int32_t>{1, 2, 0}, std::vector<int32_t>{-1, -1, -1}}) {
        std::vector<int32_t> ll = l;
        std::vector<double> fg = {100, 200};
        // The 0 in the first list is neither an equation nor a prescribed value; in the second
        // list no equation is left to receive a term.
        modfg(3, 1, FView<int32_t>(ll.data(), 3), FView<double>(vdimp.data(), 1), FView<double>(full.data(), 9),
              FView<double>(fg.data(), 2));
        EXPECT_EQ(fg, (std::vector<double>{100, 200}));
    }
}

TEST(DenseProducts, ModpEmbedsARotation) {
    std::vector<double> p(25, 9.0);
    // The 2 x 2 block comes in contiguous, and the 9s behind it must all be replaced within the
    // target order.
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4; // [[a, c], [b, d]] = [[1, 3], [2, 4]]
    modp(FView<double>(p.data(), 25), 2, 3);
    // Expanding in place moves (1,2) from p[2] to p[3], where (2,2) sat, so the order of the moves
    // matters.
    EXPECT_EQ(std::vector<double>(p.begin(), p.begin() + 9), (std::vector<double>{1, 2, 0, 3, 4, 0, 0, 0, 1}));
    std::vector<double> q(25, 9.0);
    for (int k = 0; k < 9; ++k) q[k] = k + 1;
    modp(FView<double>(q.data(), 25), 3, 5);
    const std::vector<double> expected = {1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 7, 8, 9, 0, 0,
                                          0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(q, expected);
    // Another pair of orders: the zero fill only.
    std::vector<double> r(16, 9.0);
    modp(FView<double>(r.data(), 16), 1, 4);
    // r[0] keeps its 9 and r[15] is 0, not 1: no unit diagonal is added for this pair.
    EXPECT_EQ(r[0], 9.0);
    EXPECT_EQ(r[1], 0.0);
    EXPECT_EQ(r[15], 0.0);
}

class DenseStops : public FeFixture {};

TEST_F(DenseStops, TableLimitAndWrongOptions) {
    std::vector<double> a(4), b(4), c(4);
    // The arrays have 4 entries while 101 is passed as a dimension, so the stop has to come before
    // any element is accessed.
    EXPECT_EQ(stops([&] {
                  opmat(FView<double>(a.data(), 4), FView<double>(c.data(), 4), FView<double>(b.data(), 4), 1, 1, 1,
                        101, 1);
              }),
              1);
    EXPECT_EQ(status_code(), "801");
    EXPECT_EQ(stops([&] { procbc(FView<double>(a.data(), 4), FView<double>(c.data(), 4), FView<double>(b.data(), 4), 1, 101, 1); }),
              1);
    EXPECT_EQ(status_code(), "801");
    // 5 lies just past the modes 1 to 4 exercised above; the dimensions are valid, so the option
    // alone causes the stop.
    EXPECT_EQ(stops([&] { procbc_on(a, 5); }), 1);
    EXPECT_EQ(status_code(), "1001");
    EXPECT_NE(screen().find("IOP = 5"), std::string::npos);
}

} // namespace
} // namespace voran
