// The global assembly of GTEP's tangent and out-of-balance vector (option
// 246) on a deformed block of material model 74: one block in memory, two
// and three blocks on the work file and the compressed columns of the
// multifrontal solver hold the same matrix and vector.
#include "modules/large_strain/global_assembly.hpp"
#include "modules/large_strain/gtep.hpp"

#include "fe/workfiles.hpp"
#include "kernel/run_files.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran::testing {
namespace {

// A 2 x 6 block of MBQ4 on rollers along x = 0 and y = 0.
std::string block_text() {
    std::string s = "COOR\n1 0\n21 2\n";
    for (int j = 0; j <= 6; ++j)
        for (int i = 0; i <= 2; ++i) s += std::to_string(0.5 * i) + " " + std::to_string(0.25 * j) + "\n";
    s += "ELEM\n1 0\n12 1\n";
    // The 13 offsets 1, 5, ..., 49 point at each cell's first node in the connectivity list; the
    // last one marks the end of cell 12.
    for (int e = 0; e <= 12; ++e) s += std::to_string(4 * e + 1) + (e == 12 ? "\n" : " ");
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 2; ++i) {
            // Nodes run three to a row, so a is the lower left corner and a + 3 the node above it.
            // Cell j = 0, i = 0 reads 1 2 5 4, counter-clockwise.
            const int a = 3 * j + i + 1;
            s += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 4) + " " +
                 std::to_string(a + 3) + "\n";
        }
    for (int e = 0; e < 12; ++e) s += "MBQ4\n";
    for (int e = 0; e < 12; ++e) s += "1 ";
    s += "\nblock\n74 1 1. 2000. 1000. 0.3 0.2 0. 0. 0.\nCOND\n1\nIMP\n";
    // Component 1 is held at 0 on the 7 nodes of x = 0 and component 2 on the 3 nodes of y = 0,
    // which leaves 42 - 10 = 32 free degrees.
    s += "2\n7 1 4 7 10 13 16 19\n1\n0 0 0 0 0 0 0\n2\n3 1 2 3\n2\n0 0 0\n0\nIMPR\n0 0\n";
    return s;
}

// One layout for every storage scheme: the off-diagonal terms in skyline order, column after
// column, with the diagonal kept apart, so that results compare entry by entry.
struct Assembled {
    std::vector<double> upper, diagonal, rhs;
};

class GtepAssembly : public ModuleRun {
  protected:
    void TearDown() override {
        release_tab_mul();
        // The solver choice is global and the test switches it to 1; without this reset it would
        // carry over to later tests.
        types::isolv = 0;
        ModuleRun::TearDown();
    }
    void prepare() {
        start(8);
        run_modules(block_text(), [](const std::string &) {});
        number_free_degrees_of_freedom();
        neq_ = reso.neq;
        // At least 1, so that the arrays sized from it are never empty.
        nclt_ = std::max(cond.nclt, 1);
        ASSERT_GT(neq_, 20);
        const int64_t m = asse.ndle;
        kinte_.allocate(2 * int64_t{elem.nelt});
        kloce_.allocate(m);
        vcore_.allocate(int64_t{elem.nnel} * codl.ndim);
        vke_.allocate(2 * m * m);
        vfe_.allocate(m);
        vdle_.allocate(3 * m);
        vcone_.allocate(std::max(cont.nsig, 1));
        vint_.allocate(std::max<int64_t>(pint.lpint, 1));
        // The quotient rounds down, so the extra record holds any remainder.
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        integration_data(vint_.view(), kinte_.view());
        vum_.allocate(neq_);
        vdrct_.allocate(neq_);
        // An uneven displacement field, so that the cells deform differently and a term put in the
        // wrong place is unlikely to go unnoticed.
        for (int32_t i = 1; i <= neq_; ++i) vum_(i) = 0.01 * std::sin(1.3 * i) + 0.002 * i;
        vdim2_.allocate(3 * nclt_);
        vdim1_.allocate(nclt_);
        for (int64_t k = 1; k <= nclt_; ++k) vdim1_(k) = 0.001 * double(k);
        asse.nsym = 0;
        rgdt.icod = 246;
    }
    // The views refer to the fixture's own arrays: prepare() must have allocated them, and
    // successive assemblies share the same work space.
    AssemblyFields fields() {
        AssemblyFields f{.fields = {vum_.view(), vdrct_.view(), vum_.view()}, .prescribed = vdim2_.view(),
                         .nclt = nclt_, .increments = vdim1_.view(), .state = vcone_.view(), .state_stride = 0,
                         .vstate = vcone_.view(), .kloce = kloce_.view(), .kinte = kinte_.view(),
                         .vcore = vcore_.view(), .vdle = vdle_.view(), .vint = vint_.view(), .vke = vke_.view(),
                         .vfe = vfe_.view()};
        f.flags = {1, 0, 0};
        return f;
    }
    // Assembles with one block per interval of starts, which lists the first column of each block
    // and ends with neq_ + 1. The result is gathered into one array whatever the number of blocks.
    Assembled skyline(const std::vector<int32_t> &starts) {
        const int32_t nbloc = int32_t(starts.size()) - 1;
        FArray<int32_t> keb(int64_t(nbloc) + 2);
        int64_t longest = 0;
        for (int32_t b = 1; b <= nbloc; ++b) {
            keb(b) = starts[size_t(b - 1)];
            // kld gives the position of a column's first term, so the difference is the number of
            // terms in block b. The largest one sizes the buffers.
            longest = std::max(longest, model::kld(starts[size_t(b)]) - model::kld(starts[size_t(b - 1)]));
        }
        keb(nbloc + 1) = neq_ + 1;
        matrix.nbloc = nbloc;
        matrix.lbloc = int32_t(longest);
        // Rounded up to whole records: 10 terms with 4 to a record give (10 + 3) / 4 = 3.
        matrix.nrec = int32_t((longest + acdir.ndir - 1) / acdir.ndir);
        int32_t unit = 0;
        if (nbloc > 1) fictrv(3, unit);
        // With several blocks the matrix array has room for two of the longest at once; a single
        // block stays wholly in memory and needs no file.
        FArray<double> vkgs(nbloc == 1 ? longest : 2 * longest), vkgd(neq_), vfg(neq_);
        assglo(fields(), keb.view(), unit, vkgs.view(), vkgd.view(), vfg.view());
        Assembled out;
        const int64_t terms = model::kld(neq_ + 1) - 1;
        out.upper.assign(size_t(terms), 0.0);
        if (nbloc == 1) {
            for (int64_t k = 1; k <= terms; ++k) out.upper[size_t(k - 1)] = vkgs(k);
        } else {
            FArray<double> block(longest);
            for (int32_t b = 1; b <= nbloc; ++b) {
                // Blocks lie nrec records apart, so with nrec = 3 the second starts at record 4.
                // The read has the full length lbloc even for a shorter block, and only the terms
                // first to last are kept.
                lectur(unit, 1 + (b - 1) * matrix.nrec, block.view(), matrix.lbloc);
                const int64_t first = model::kld(keb(b)), last = model::kld(keb(b + 1)) - 1;
                for (int64_t k = first; k <= last; ++k) out.upper[size_t(k - 1)] = block(k - first + 1);
            }
            ficclo(unit);
        }
        for (int32_t i = 1; i <= neq_; ++i) {
            out.diagonal.push_back(vkgd(i));
            out.rhs.push_back(vfg(i));
        }
        return out;
    }
    int32_t neq_ = 0;
    int64_t nclt_ = 1;
    FArray<int32_t> kinte_, kloce_;
    FArray<double> vcore_, vke_, vfe_, vdle_, vint_, vum_, vdrct_, vdim1_, vdim2_, vcone_;
};

void expect_near(const std::vector<double> &a, const std::vector<double> &b, const char *what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    double size = 0.0;
    for (double x : b) size = std::max(size, std::fabs(x));
    // An all-zero reference would make the tolerance zero and let two empty assemblies agree.
    ASSERT_GT(size, 0.0) << what;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-13 * size) << what << ' ' << i;
}

TEST_F(GtepAssembly, BlocksAndCompressedColumnsAgree) {
    prepare();
    // The reference for all later comparisons. With 32 equations the splits below are columns 1-15
    // and 16-32, then 1-9, 10-20 and 21-32.
    const Assembled one = skyline({1, neq_ + 1});
    for (const std::vector<int32_t> &starts :
         {std::vector<int32_t>{1, neq_ / 2, neq_ + 1}, std::vector<int32_t>{1, neq_ / 3, 2 * neq_ / 3, neq_ + 1}}) {
        SCOPED_TRACE(starts.size() - 1);
        const Assembled blocks = skyline(starts);
        expect_near(blocks.upper, one.upper, "upper");
        expect_near(blocks.diagonal, one.diagonal, "diagonal");
        expect_near(blocks.rhs, one.rhs, "vector");
    }
    types::isolv = 1;
    types::ignd = 2;
    types::iio = 0;
    // Prepares the compressed columns from the mesh and the equation numbers, so it has to precede
    // the assembly into vaval.
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    FArray<double> vfg(neq_);
    assglocsc(fields(), tab_mul::vaval.view(), vfg.view());
    // Looks up the term of row r and column c, for r >= c, in the one-block result. By symmetry it
    // is the upper term in column r, row c.
    auto sky = [&](int32_t r, int32_t c) {
        if (r == c) return one.diagonal[size_t(r - 1)];
        const int64_t height = model::kld(r + 1) - model::kld(r);
        // Column r ends with the term next to the diagonal. If it fills positions 8 to 10, kld(r +
        // 1) is 11 and c = r - 2 is position 9, index 8; c = r - 4 lies above the column and
        // counts as zero.
        return r - c > height ? 0.0 : one.upper[size_t(model::kld(r + 1) - (r - c) - 1)];
    };
    // The largest diagonal term sets one absolute tolerance, so that terms which nearly cancel are
    // not held to their own tiny size.
    double size = 0.0;
    for (double d : one.diagonal) size = std::max(size, std::fabs(d));
    for (int32_t c = 1; c <= neq_; ++c)
        for (int64_t q = tab_mul::kjcn(c); q < tab_mul::kjcn(c + 1); ++q)
            EXPECT_NEAR(tab_mul::vaval(q), sky(tab_mul::kicn(q), c), 1e-13 * size);
    std::vector<double> rhs;
    for (int32_t i = 1; i <= neq_; ++i) rhs.push_back(vfg(i));
    expect_near(rhs, one.rhs, "vector");
}

} // namespace
} // namespace voran::testing
