// The assembly of the integral-equation system and the routines of LINF:
// the frames of an element matrix, the element matrices into the skyline
// and the right-hand side, the assembly in blocks against the assembly in
// memory on a model built by the model modules, and the condition files
// that end too soon.
#include "boundary/boundary_elements.hpp"
#include "boundary/equa.hpp"
#include "boundary/equa_assembly.hpp"
#include "boundary/linf.hpp"

#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "model/cond.hpp"
#include "modules/linear/line.hpp"
#include "records/boundary.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kPi = 3.141592653589793;

// charef: the columns of a frame node's unknowns become their products
// with the frame's rotation P (local axes as columns).
TEST(Charef, ColumnsOfAFrameNodeTurnWithItsFrame) {
    const double a = 30.0 * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    struct Case {
        int32_t nr, ndim, ndle, position;
        double angle1;
    };
    // Two rows of two nodes in 2D, frame at node 2; one row in 2D (a sign
    // change); one row in 3D, frame at node 1 turned about z.
    for (const Case k : {Case{2, 2, 4, 2, a}, Case{1, 2, 2, 2, a}, Case{1, 3, 6, 1, a}}) {
        std::vector<double> m(size_t(k.nr * k.ndle));
        for (size_t i = 0; i < m.size(); ++i) m[i] = 1.0 + double(i) * 0.5;
        const std::vector<double> before = m;
        cred.count = 1;
        cred.positions(1) = k.position;
        cred.angles(1) = k.angle1;
        cred.angles(2) = 0.0;
        charef(FView<double>(m.data(), int64_t(m.size())), k.ndle, k.nr, k.ndim, 2);
        for (int32_t r = 0; r < k.nr; ++r) {
            const auto at = [&](const std::vector<double> &v, int32_t col) { return v[size_t(r * k.ndle + col - 1)]; };
            if (k.nr == 1 && k.ndim == 2) {
                EXPECT_EQ(at(m, 1), at(before, 1));
                EXPECT_EQ(at(m, 2), -at(before, 2));
                continue;
            }
            const int32_t p = (k.position - 1) * k.ndim;
            EXPECT_NEAR(at(m, p + 1), c * at(before, p + 1) + s * at(before, p + 2), 1e-14) << k.ndim;
            EXPECT_NEAR(at(m, p + 2), -s * at(before, p + 1) + c * at(before, p + 2), 1e-14) << k.ndim;
            if (k.ndim == 3) {
                EXPECT_NEAR(at(m, p + 3), at(before, p + 3), 1e-14);
            }
            // The other node's columns are left alone.
            const int32_t q = k.position == 1 ? k.ndim : 0;
            for (int32_t col = q + 1; col <= q + k.ndim; ++col) EXPECT_EQ(at(m, col), at(before, col));
        }
    }
    cred.count = 0;
}

// askeq puts each coefficient of a row and a free column at its place of
// the diagonal, the upper columns or the lower rows; modfeq moves the
// prescribed columns to the right-hand side; asfeq adds the vector.
TEST(EquaAssembly, ElementMatricesIntoTheSkylineAndTheRightHandSide) {
    // Three equations, full profile: kld = 1, 1, 2, 4.
    FArray<int64_t> kld{1, 1, 2, 4};
    FArray<double> up(3), lo(3), d(3), f(3);
    up.fill(0.0);
    lo.fill(0.0);
    d.fill(0.0);
    f.fill(0.0);
    FArray<int32_t> rows{3, 1}, markers{1, 3, -1, 0};
    FArray<double> vdimp{2.0};
    // Row 3: 1 2 3 4; row 1: 5 6 0.5 8.
    FArray<double> a{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 0.5, 8.0};
    askeq(4, 1, 3, markers.view(), 2, rows.view(), kld.view(), a.view(), up.view(), d.view(), lo.view());
    EXPECT_EQ(d(3), 2.0);  // row 3, column 3
    EXPECT_EQ(d(1), 5.0);  // row 1, column 1
    EXPECT_EQ(up(3 - 2), 0.0);
    EXPECT_EQ(up(kld(4) - 2), 6.0); // row 1 of column 3
    EXPECT_EQ(lo(kld(4) - 2), 1.0); // column 1 of row 3
    modfeq(4, markers.view(), 2, rows.view(), vdimp.view(), a.view(), f.view());
    EXPECT_EQ(f(3), -6.0);
    EXPECT_EQ(f(1), -1.0); // 2.0 x 0.5
    rgny.ndly = 2;
    FArray<double> vfe{0.25, 0.5};
    asfeq(rows.view(), f.view(), vfe.view());
    EXPECT_EQ(f(3), -5.75);
    EXPECT_EQ(f(1), -0.5);
    // Only the block of equations 2 to 3 is touched.
    FArray<double> d2(3), up2(3), lo2(3);
    d2.fill(0.0);
    up2.fill(0.0);
    lo2.fill(0.0);
    askeq(4, 2, 3, markers.view(), 2, rows.view(), kld.view(), a.view(), up2.view(), d2.view(), lo2.view());
    EXPECT_EQ(d2(1), 0.0);
    EXPECT_EQ(d2(3), 2.0);
    EXPECT_EQ(up2(kld(4) - 2 - (kld(2) - 1)), 6.0);
}

// The rows of a kernel point and its coincidence table with an element.
TEST(EquaAssembly, RowsOfAKernelPointAndItsCoincidences) {
    // Kernel point 1: nodes 5, 0, 7 and two degrees of freedom without an
    // equation; 2: none; 3: node 9 with the equations 0 and 4.
    equa_m::knty = FArray<int32_t>{5, 0, 7, 9};
    equa_m::kpnty = FArray<int32_t>{1, 4, 4, 5};
    equa_m::kdlyc = FArray<int32_t>{0, 2, 2, 4};
    equa_m::kyeq = FArray<int32_t>{0, 0, 0, 4};
    FArray<int32_t> rows(4);
    int32_t flag = -1;
    calocy(1, rows.view(), flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(rgny.ndly, 2);
    EXPECT_EQ(rgny.nps, 2);
    calocy(2, rows.view(), flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(rgny.ndly, 0);
    EXPECT_EQ(rgny.nps, 0);
    calocy(3, rows.view(), flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(rgny.ndly, 2);
    EXPECT_EQ(rows(1), 0);
    EXPECT_EQ(rows(2), 4);
    // Element 1 of nodes 7, 3, 5: positions 1 and 3 are the kernel point's
    // second and first non-zero nodes.
    model::knte = FArray<int32_t>{7, 3, 5};
    model::kpnte = FArray<int32_t>{1, 4};
    FArray<int32_t> table(3);
    calos(1, 1, table.view());
    EXPECT_EQ(table(1), 2);
    EXPECT_EQ(table(2), 0);
    EXPECT_EQ(table(3), 1);
    EXPECT_EQ(rgny.nps, 2);
    calos(1, 2, table.view());
    EXPECT_EQ(table(1) + table(2) + table(3), 0);
    EXPECT_EQ(rgny.nps, 0);
}

// A circle of eight "3S" elements under a pressure, one kernel point at each
// node, built by COOR, ELEM and EQUA (CHAF, NOYA).
std::string cavity_modules() {
    std::ostringstream s;
    s.precision(17);
    s << "COOR\n1 0\n16 2\n";
    for (int n = 0; n < 16; ++n) s << std::cos(2 * kPi * n / 16) << " " << std::sin(2 * kPi * n / 16) << "\n";
    s << "ELEM\n1 0\n8 1\n1 4 7 10 13 16 19 22 25\n";
    std::string faces;
    for (int k = 1; k <= 8; ++k) {
        const std::string f =
            std::to_string(2 * k - 1) + " " + std::to_string(k == 8 ? 1 : 2 * k + 1) + " " + std::to_string(2 * k) + "\n";
        s << f;
        faces += f;
    }
    s << "FB3S FB3S FB3S FB3S FB3S FB3S FB3S FB3S\n1 1 1 1 1 1 1 1\ntrou\n1 1 1.0 1.0E3 0.25\n";
    s << "EQUA\nCHAF\n 0\nPUR\n 8 3\n" << faces << " 1.\nNOYA\n0 2\n0\n\ngroupe\n1\n1 1. 1.\n";
    return s.str();
}

class LinfAssembly : public testing::ModuleRun {
  protected:
    EquaWork w;

    // What LINF does before its assembly: the conditions, the numbering,
    // the work arrays and the integration data.
    void prepare() {
        const int32_t ndlt = codl.ndlt, nddt = chdl.nddt, n = std::max({ndlt, nddt, 1});
        if (model::vdimp.allocated())
            alloc_m::motabr(model::vdimp, ndlt + nddt);
        else
            model::vdimp.allocate(ndlt + nddt);
        FArray<int32_t> flags(n), numbers(n);
        FArray<double> values(n), buffer(n);
        conlim(flags.view(), values.view(), numbers.view(), buffer.view(), model::kneq.view(), equa_m::kdeq.view(),
               model::vdimp.view());
        confeq();
        const int64_t ndle = asse.ndle, ndly = nydl.ndly, ndim = codl.ndim;
        w.vnor.allocate(ndim * codl.nnt);
        w.kinte.allocate(2 * elem.nelt);
        w.kloce.allocate(2 * ndle + elem.nnel + ndly);
        w.vcore.allocate(ndim * (elem.nnel + 2 * noya.nnny));
        w.vke.allocate(2 * ndle * ndly);
        w.vfe.allocate(2 * ndle);
        w.vdle.allocate(std::max<int64_t>(ndim, 2 * ndle));
        w.vfg.allocate(reso.neq);
        w.vint.allocate(pint.lpint);
        w.vkgd.allocate(reso.neq);
        w.keb.allocate(501);
        w.kpb.allocate(501);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        integration_data(w.vint.view(), w.kinte.view());
        rgdt.icod = 2;
    }
    void body();
};

// The matrix built one pair of blocks at a time on a block file (three
// blocks: two passes) and read back is the matrix built in memory, bit for
// bit, and so are its diagonal and its right-hand side.
TEST_F(LinfAssembly, AssemblyInThreeBlocksEqualsTheAssemblyInMemory) {
    start();
    ASSERT_EQ(testing::exit_status_of([&] {
                  run_modules(cavity_modules(), [](const std::string &) {});
                  prepare();
              }),
              -1)
        << screen();
    const int st = testing::exit_status_of([&] { body(); });
    EXPECT_EQ(st, -1) << screen() << read_file("etude_calc.list");
}

void LinfAssembly::body() {
    const int32_t neq = reso.neq;
    ASSERT_EQ(neq, 32);
    const int32_t nkg = asse.nkg;
    ASSERT_EQ(nkg, 32 * 31 / 2);
    w.keb(1) = 1;
    w.keb(2) = neq + 1;
    w.vkgs.allocate(nkg);
    w.vkgi.allocate(nkg);
    assef(w, 0, 1, nkg, nkg / acdir.ndir + 1, 1);
    const std::vector<double> s1(w.vkgs.data(), w.vkgs.data() + nkg), i1(w.vkgi.data(), w.vkgi.data() + nkg);
    const std::vector<double> d1(w.vkgd.data(), w.vkgd.data() + neq), f1(w.vfg.data(), w.vfg.data() + neq);
    // A rigid translation of the exterior body (every column a displacement,
    // the tractions being prescribed) is reproduced: the row sums over the x
    // and over the y columns are the identity.
    const auto coefficient = [&](int32_t i, int32_t j) {
        if (i == j) return d1[size_t(i - 1)];
        if (i < j) return s1[size_t(model::kld(j + 1) - (j - i) - 1)];
        return i1[size_t(model::kld(i + 1) - (i - j) - 1)];
    };
    for (int32_t i = 1; i <= neq; ++i) {
        double sx = 0.0, sy = 0.0;
        for (int32_t j = 1; j <= neq; j += 2) {
            sx += coefficient(i, j);
            sy += coefficient(i, j + 1);
        }
        EXPECT_NEAR(sx, i % 2 == 1 ? 1.0 : 0.0, 1e-4) << i;
        EXPECT_NEAR(sy, i % 2 == 0 ? 1.0 : 0.0, 1e-4) << i;
    }

    int32_t nbloc = 0, lbloc = 0;
    for (lbloc = nkg / 3; lbloc < nkg; ++lbloc) {
        nbloc = 500;
        eqbloc(model::kld.view(), lbloc, nbloc, neq, w.keb.view(), w.kpb.view());
        if (nbloc == 3) break;
    }
    ASSERT_EQ(nbloc, 3);
    const int32_t nrec = lbloc / acdir.ndir + 1;
    int32_t unit = 0;
    fictrv(3, unit);
    w.vkgs.allocate(2 * int64_t(lbloc));
    w.vkgi.allocate(2 * int64_t(lbloc));
    assef(w, unit, nbloc, lbloc, nrec, 1);
    for (int32_t i = 1; i <= neq; ++i) {
        EXPECT_EQ(w.vkgd(i), d1[size_t(i - 1)]) << i;
        EXPECT_EQ(w.vfg(i), f1[size_t(i - 1)]) << i;
    }
    FArray<double> upper(lbloc), lower(lbloc);
    for (int32_t b = 1; b <= nbloc; ++b) {
        lectur(unit, (2 * b - 2) * nrec + 1, upper.view(), lbloc);
        lectur(unit, (2 * b - 1) * nrec + 1, lower.view(), lbloc);
        const int64_t first = model::kld(w.keb(b)), last = model::kld(w.keb(b + 1)) - 1;
        for (int64_t p = first; p <= last; ++p) {
            EXPECT_EQ(upper(p - first + 1), s1[size_t(p - 1)]) << b << " " << p;
            EXPECT_EQ(lower(p - first + 1), i1[size_t(p - 1)]) << b << " " << p;
        }
    }
    // The right-hand side alone leaves the matrix arrays untouched.
    w.vkgd.fill(7.0);
    assef(w, unit, nbloc, lbloc, nrec, 2);
    for (int32_t i = 1; i <= neq; ++i) {
        EXPECT_EQ(w.vkgd(i), 7.0);
        EXPECT_EQ(w.vfg(i), f1[size_t(i - 1)]);
    }
}

// The normals at the nodes: at the corner of two straight elements meeting
// at a right angle the unit bisector of theirs; an element of a group the
// kernel group is not connected to gives none.
TEST_F(LinfAssembly, NormalsAtACornerAreTheBisector) {
    start();
    const std::string modules = "COOR\n1 0\n4 2\n1. 0.\n0. 0.\n0. 1.\n1. 1.\n"
                                "ELEM\n1 0\n3 2\n1 3 5 7\n1 2 2 3 2 4\nFB2S FB2S FB2S\n1 1 2\n"
                                "bord\n1 1 1.0 1.0E3 0.25\nautre\n1 1 1.0 1.0E3 0.25\n"
                                "EQUA\nNOYA\n0 2\n0\n\ngroupe\n1 0\n1 1. 1.\n";
    ASSERT_EQ(testing::exit_status_of([&] {
                  run_modules(modules, [](const std::string &) {});
                  prepare();
                  rgdt.icod = 3;
                  vecnor(w, 1);
              }),
              -1)
        << screen();
    const double h = std::sqrt(0.5);
    const double expected[4][2] = {{0.0, -1.0}, {-h, -h}, {-1.0, 0.0}, {0.0, 0.0}};
    for (int32_t n = 1; n <= 4; ++n)
        for (int32_t c = 1; c <= 2; ++c) EXPECT_NEAR(w.vnor(2 * (n - 1) + c), expected[n - 1][c - 1], 1e-14) << n << c;
}

class ConditionFiles : public testing::ModelSandbox {};

// A condition file that ends before its announced set count: a message
// naming LINF, the file and the set, and the invalid-value stop.
TEST_F(ConditionFiles, AFileShorterThanItsSetCountIsRefused) {
    codl.ndlt = 4;
    chdl.nddt = 0;
    ConditionSet one;
    one.nclt = 1;
    one.nclnz = 1;
    one.dofs = {2};
    one.values = {3.0};
    write_condition_set(one);
    condt.nset = 2;
    FArray<int32_t> flags(4), numbers(4), kneq(4), kdeq(1);
    FArray<double> values(4), buffer(4), vdimp(4);
    const int status = testing::exit_status_of([&] {
        conlim(flags.view(), values.view(), numbers.view(), buffer.view(), kneq.view(), kdeq.view(), vdimp.view());
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(listing().find("LINF : le fichier des conditions COND s'arrete avant le jeu 2"), std::string::npos)
        << listing();
    EXPECT_NE(screen().find("STOP in LINF, IERRVQ = 1001"), std::string::npos) << screen();
    condt.nset = 0;
}

TEST_F(ConditionFiles, AShortFileOfChafIsRefused) {
    codl.ndlt = 2;
    chdl.nddt = 3;
    condt.nset = 0;
    IoOpenSpec scratch;
    scratch.form = IoForm::Unformatted;
    scratch.status = IoStatus::Scratch;
    ASSERT_EQ(io_open(24, scratch), IO_OK);
    fchaf.unit = 24;
    BigEndianWriter count, numbers, values;
    count.put_i4(1);
    numbers.put_i4(2);
    values.put_r8(1.5);
    ASSERT_EQ(io_write_record(24, count.bytes()), IO_OK);
    ASSERT_EQ(io_write_record(24, numbers.bytes()), IO_OK);
    ASSERT_EQ(io_write_record(24, values.bytes()), IO_OK);
    FArray<int32_t> flags(3), nb(3), kneq(2), kdeq(3);
    FArray<double> vals(3), buffer(3), vdimp(5);
    // The file with its one set: the secondary unknown 2 prescribed at 1.5.
    chaft.nsets = 1;
    conlim(flags.view(), vals.view(), nb.view(), buffer.view(), kneq.view(), kdeq.view(), vdimp.view());
    EXPECT_EQ(kdeq(1), 1);
    EXPECT_EQ(kdeq(2), -3);
    EXPECT_EQ(kdeq(3), 2);
    EXPECT_EQ(vdimp(3), 1.5);
    EXPECT_EQ(chaf.nclt, 1);
    // Announced with two sets.
    chaft.nsets = 2;
    const int status = testing::exit_status_of([&] {
        conlim(flags.view(), vals.view(), nb.view(), buffer.view(), kneq.view(), kdeq.view(), vdimp.view());
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(listing().find("LINF : le fichier des conditions CHAF s'arrete avant le jeu 2"), std::string::npos)
        << listing();
    chaft.nsets = 0;
}

} // namespace
} // namespace voran
