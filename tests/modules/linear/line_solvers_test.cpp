// Module LINE through every solver path, run in-process on one data file:
// the skyline solver, the multifrontal solver in memory with the three
// orderings and with its factors on work files, and the PARDISO layer must
// give the same displacements.  The results files keep 4-byte reals, so the
// 8-byte solutions are read from LINE's solutions scratch file (one record of
// NEQ reals per load case, written before the post-processing reads it back)
// after each LINE module: the test drives the module loop itself so that it
// can look between two modules.
//
// The same models also check that the compressed-column matrix of the sparse
// paths equals the skyline matrix entry by entry, with the real element
// routines of the plane-strain and 3D solid families.
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/config.hpp"
#include "kernel/dialogue.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/initial_values.hpp"
#include "kernel/lineio.hpp"
#include "kernel/run_files.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/setup.hpp"
#include "solvers/sparse_assembly.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// The solver option lines of LINE (after "MEXE" and "IRG SIG").
struct SolverCase {
    const char *name;
    const char *options;
    int32_t isolv, ignd, iio;
    int32_t mexe = 1;
};
const std::vector<SolverCase> kSolvers = {
    {"skyline", "", 0, 1, 0},
    {"MUL, weighted nested dissection", "MUL\n1 0\n", 1, 1, 0},
    {"MUL, nested dissection", "MUL\n2 0\n", 1, 2, 0},
    {"MUL, minimum degree", "MUL\n3 0\n", 1, 3, 0},
    {"MUL out of core, nested dissection", "MUL\n2 1\n", 1, 2, 1},
    {"MUL out of core, minimum degree", "MUL\n3 1\n", 1, 3, 1},
    {"PAR", "PAR\n", 2, 1, 0},
};

// Plane strain: two MBQ4, one MBQ8, an active and an inactive MBT3 (its
// own node 13 fixed, so that every path sees a definite matrix), the base
// fixed, node 3 pushed by a prescribed displacement, point loads above.
const char *const kPlaneStrainModel = R"(COOR
0 0
13 2
0 0  1 0  2 0
0 1  1 1  2 1
1 2  0 2
0.5 1  1 1.5  0.5 2  0 1.5
2 2
ELEM
0 0
5 4
1 5 9 17 20 23
1 2 5 4   2 3 6 5
4 5 7 8 9 10 11 12
5 6 7   6 13 7
MBQ4 MBQ4 MBQ8 MBT3 MBT3
1 1 2 3 4
four-node quadrilaterals
1 1 0.0 2.0E5 0.3
one eight-node quadrilateral
1 1 0.0 2.0E5 0.3
active triangle                         A
1 1 0.0 3.0E4 0.25
inactive triangle                       I
COND
0
NUL
1
1 2 1
1 1
2
1 13
1 1
0
IMP
1
3 3 1
1
0.001
0
CHAR
0
SOL
0
2
2 7 9
1
500. -300.
2
3 7 8 9
2
-1000. -2000. 400.
0
)";

// A generated nx x ny x nz grid of MTH8 over the unit-spaced box, its base
// fixed, one side node moved by a prescribed displacement, vertical and
// horizontal loads on the top face.
std::string solid_grid_model(int32_t nx, int32_t ny, int32_t nz) {
    const int32_t px = nx + 1, py = ny + 1, pz = nz + 1;
    auto id = [&](int32_t i, int32_t j, int32_t k) { return 1 + i + j * px + k * px * py; };
    std::ostringstream s;
    s << "COOR\n0 0\n" << px * py * pz << " 3\n";
    for (int32_t k = 0; k < pz; ++k)
        for (int32_t j = 0; j < py; ++j)
            for (int32_t i = 0; i < px; ++i) s << i << " " << j << " " << 0.8 * k + 0.05 * i * j << "\n";
    const int32_t nelt = nx * ny * nz;
    s << "ELEM\n0 0\n" << nelt << " 1\n";
    for (int32_t e = 0; e <= nelt; ++e) s << 1 + 8 * e << (e % 10 == 9 ? "\n" : " ");
    s << "\n";
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i)
                s << id(i, j, k) << " " << id(i + 1, j, k) << " " << id(i + 1, j + 1, k) << " " << id(i, j + 1, k)
                  << " " << id(i, j, k + 1) << " " << id(i + 1, j, k + 1) << " " << id(i + 1, j + 1, k + 1) << " "
                  << id(i, j + 1, k + 1) << "\n";
    for (int32_t e = 1; e <= nelt; ++e) s << "MTH8" << (e % 10 == 0 ? "\n" : " ");
    s << "\n";
    for (int32_t e = 1; e <= nelt; ++e) s << 1 << (e % 20 == 0 ? "\n" : " ");
    s << "\nhexahedra\n1 0.0 3.0E4 0.25\n";
    s << "COND\n0\nNUL\n1\n1 " << px * py << " 1\n1 1 1\n0\n";
    s << "IMP\n1\n" << id(nx, 0, 1) << " " << id(nx, 0, 1) << " 1\n2\n0.002\n0\n";
    const int32_t top0 = id(0, 0, nz), top1 = id(nx, ny, nz);
    s << "CHAR\n0\nSOL\n0\n1\n" << top0 << " " << top1 << " 1\n3\n";
    for (int32_t n = top0; n <= top1; ++n) s << -40.0 - 4.0 * (n - top0) << " ";
    s << "\n1\n" << top0 << " " << top1 << " " << px << "\n1\n";
    for (int32_t n = top0; n <= top1; n += px) s << "20. ";
    s << "\n0\n";
    return s.str();
}

std::string line_module(const SolverCase &c) {
    return "LINE\n" + std::to_string(c.mexe) + "\n0 0\n" + c.options;
}

class LineSolvers : public testing::ModuleRun {
  protected:
    // After an out-of-core factorisation: the factor files hold exactly the
    // records the space estimate planned, block after block, every record
    // full but the last of a block, and together the whole factor.
    void expect_planned_records() {
        using namespace rec_param;
        ASSERT_GE(tbloc_rec, 1);
        EXPECT_EQ(bloc_rec.first_r(1), 1);
        EXPECT_EQ(bloc_rec.first_i(1), 1);
        for (int32_t b = 2; b <= tbloc_rec; ++b) {
            EXPECT_EQ(bloc_rec.first_r(b), bloc_rec.last_r(b - 1) + 1) << b;
            EXPECT_EQ(bloc_rec.first_i(b), bloc_rec.last_i(b - 1) + 1) << b;
        }
        EXPECT_EQ(bloc_rec.last_r(tbloc_rec), nrec_r);
        EXPECT_EQ(bloc_rec.last_i(tbloc_rec), nrec_i);
        int64_t reals = 0;
        for (int32_t b = 1; b <= tbloc_rec; ++b)
            for (int32_t r = bloc_rec.first_r(b); r <= bloc_rec.last_r(b); ++r) {
                EXPECT_GE(lrec.nv_r(r), 1);
                EXPECT_LE(lrec.nv_r(r), stofac::trec);
                if (r < bloc_rec.last_r(b)) {
                    EXPECT_EQ(lrec.nv_r(r), stofac::trec);
                }
                reals += lrec.nv_r(r);
            }
        // The factor: per front L11 packed and L21 (no null pivot here).
        int64_t factor = 0;
        int32_t pos = 0;
        for (int32_t k = 1; k <= stat_fac::nphase; ++k) {
            const int64_t npiv = std::abs(tab_mul::kne(k));
            pos += static_cast<int32_t>(npiv);
            const int64_t ncb = tab_mul::knv(tab_mul::kp(pos)) - npiv;
            factor += npiv * (npiv + 1) / 2 + ncb * npiv;
        }
        EXPECT_EQ(reals, factor);
        EXPECT_EQ(stat_fac::totfac, factor);
    }

    // Runs the model once with each solver case (the first the skyline
    // solver) and compares every solution with the skyline one; returns the
    // skyline solution.
    std::vector<double> expect_same_displacements(const std::string &model, const std::vector<SolverCase> &cases,
                                                  bool definite = true) {
        std::string modules = model;
        for (const SolverCase &c : cases) modules += line_module(c);
        std::vector<std::vector<std::vector<double>>> solutions;
        std::size_t next = 0;
        run_modules(modules, [&](const std::string &keyword) {
            if (keyword != "LINE") return;
            const SolverCase &c = cases[next++];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(types::isolv, c.isolv);
            if (c.isolv == 1) {
                EXPECT_EQ(types::ignd, c.ignd);
                EXPECT_EQ(types::iio, c.iio);
                EXPECT_EQ(types::gerpiv, 1);
            }
            if (c.isolv == 1 && c.iio == 1 && definite) expect_planned_records();
            solutions.push_back(read_solutions());
        });
        EXPECT_EQ(solutions.size(), cases.size());
        if (solutions.size() != cases.size() || cases[0].isolv != 0) return {};
        const std::vector<std::vector<double>> &skyline = solutions[0];
        EXPECT_EQ(skyline.size(), 1u);
        if (skyline.size() != 1) return {};
        double largest = 0.0;
        for (double v : skyline[0]) largest = std::max(largest, std::fabs(v));
        // The loads, not the prescribed values, give the largest displacement.
        EXPECT_GT(largest, 0.01);
        for (std::size_t s = 1; s < solutions.size(); ++s) {
            SCOPED_TRACE(cases[s].name);
            EXPECT_EQ(solutions[s].size(), skyline.size());
            if (solutions[s].size() == skyline.size()) {
                EXPECT_LT(testing::relative_difference(solutions[s][0], skyline[0]), 1e-10) << largest;
            }
        }
        return skyline[0];
    }

    int count_in_listing(const std::string &text) {
        io_flush(esexe.listing_unit);
        const std::string listing = read_file("etude_calc.list");
        int count = 0;
        for (std::size_t p = listing.find(text); p != std::string::npos; p = listing.find(text, p + 1)) ++count;
        return count;
    }

    // The stiffness of the model read so far, assembled as LINE assembles
    // it: in skyline form in memory, then in compressed-column form on the
    // multifrontal and PARDISO paths; both with the forces of the non-zero
    // prescribed values.  Every stored term must be the skyline term, and
    // every non-zero skyline term must be stored.
    void expect_compressed_column_equals_skyline() {
        const int32_t neq = reso.neq, nelt = elem.nelt;
        const int64_t m = asse.ndle;
        ASSERT_GT(neq, 0);
        asse.nsym = 0;
        FArray<int32_t> kinte(2 * int64_t{nelt}), kloce(m), keb{1, neq + 1};
        FArray<double> vcore(int64_t{elem.nnel} * codl.ndim), vke(m * m), vfe(m), vdle(m),
            vint(std::max<int64_t>(pint.lpint, 1)), none(1);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        ASSERT_GT(fint.nrect, 0);
        fictrv(3, fint.unit);
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, rgdt.icod);

        const int64_t terms = model::kld(neq + 1) - 1;
        FArray<double> vkgd(neq), vkgs(std::max<int64_t>(terms, 1)), vkgi(1), sky_f(neq);
        rgdt.icod = 2;
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, 0, 1, static_cast<int32_t>(std::max<int64_t>(terms, 1)), 1, 1, kloce.view(), vcore.view(),
              vke.view(), vfe.view(), vdle.view(), vint.view(), none.view(), none.view(), vkgd.view(), vkgs.view(),
              vkgi.view(), sky_f.view(), rgdt.icod);
        // Term (r, c), r >= c, of the symmetric skyline matrix.
        auto sky = [&](int32_t r, int32_t c) {
            if (r == c) return vkgd(r);
            const int64_t height = model::kld(r + 1) - model::kld(r);
            return r - c > height ? 0.0 : vkgs(model::kld(r + 1) - (r - c));
        };
        int64_t sky_nonzero = 0;
        for (int32_t r = 1; r <= neq; ++r)
            for (int64_t p = model::kld(r); p < model::kld(r + 1); ++p) sky_nonzero += vkgs(p) != 0.0;
        ASSERT_GT(sky_nonzero, neq);

        for (int32_t isolv : {1, 2}) {
            SCOPED_TRACE(isolv);
            types::isolv = isolv;
            types::ignd = 2;
            types::iio = 0;
            stat_fac::cmp_data = 1;
            init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
            AssemblyModel am;
            am.vcorg = &model::vcorg;
            am.knte = &model::knte;
            am.kpnte = &model::kpnte;
            am.ktype = &model::ktype;
            am.kpgre = &model::kpgre;
            am.kprop = &model::kprop;
            am.vprop = &model::vprop;
            am.kdlnc = &model::kdlnc;
            am.vdimp = model::vdimp.view();
            am.krepn = &model::krepn;
            am.vrepv = &model::vrepv;
            am.kneq = &model::kneq;
            am.knemm = &model::knemm;
            am.kinte = kinte.view();
            am.vlong = am.vblock = am.vglobal = am.vprescribed = none.view();
            am.fint = &fint;
            AssemblyWork w;
            w.loce = kloce.view();
            w.vcore = vcore.view();
            w.vke = vke.view();
            w.vfe = vfe.view();
            w.vdle = vdle.view();
            w.vint = vint.view();
            w.vblk = w.vslice = none.view();
            FArray<double> csc_f(neq);
            using namespace tab_mul;
            int_sol::asscsc(rgdt, asse, am, 1, w, kjcn.view(), kicn.view(), vaval.view(), csc_f.view());
            int64_t csc_nonzero = 0;
            for (int32_t c = 1; c <= neq; ++c)
                for (int64_t q = kjcn(c); q < kjcn(c + 1); ++q) {
                    const int32_t r = kicn(q);
                    ASSERT_GE(r, c);
                    EXPECT_EQ(vaval(q), sky(r, c)) << r << "," << c;
                    csc_nonzero += r != c && vaval(q) != 0.0;
                }
            EXPECT_EQ(csc_nonzero, sky_nonzero);
            for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(csc_f(i), sky_f(i)) << i;
            if (isolv == 1) {
                // The solver's own copy, by the columns of the final order.
                FView<double> vmat = solver_matrix_values();
                for (int32_t c = 1; c <= neq; ++c)
                    for (int64_t q = kbjcn(c); q < kbjcn(c) + knb(c); ++q) {
                        const int32_t r = kbicn(q);
                        EXPECT_EQ(vmat(q), sky(std::max(r, c), std::min(r, c)));
                    }
            }
        }
        release_tab_mul();
        types::isolv = 0;
        ficclo(fint.unit);
    }

    // The skyline terms, diagonal and prescribed-value forces, then the
    // compressed-column terms and forces of the multifrontal path, of the
    // model read so far, assembled with the given thread count.
    // With assemblies > 1 the compressed-column matrices are assembled that
    // many times (as a non-linear module does) and the last one is kept;
    // copied tells whether the solver's matrix was copied from the module's.
    std::vector<double> assembled_with_threads(int threads, int assemblies = 1, bool *copied = nullptr) {
        set_solver_threads(threads);
        const int32_t neq = reso.neq, nelt = elem.nelt;
        const int64_t m = asse.ndle;
        asse.nsym = 0;
        FArray<int32_t> kinte(2 * int64_t{nelt}), kloce(m), keb{1, neq + 1};
        FArray<double> vcore(int64_t{elem.nnel} * codl.ndim), vke(m * m), vfe(m), vdle(m),
            vint(std::max<int64_t>(pint.lpint, 1)), none(1);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, rgdt.icod);
        const int64_t terms = model::kld(neq + 1) - 1;
        FArray<double> vkgd(neq), vkgs(std::max<int64_t>(terms, 1)), vkgi(1), sky_f(neq), csc_f(neq);
        rgdt.icod = 2;
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, 0, 1, static_cast<int32_t>(std::max<int64_t>(terms, 1)), 1, 1, kloce.view(), vcore.view(),
              vke.view(), vfe.view(), vdle.view(), vint.view(), none.view(), none.view(), vkgd.view(), vkgs.view(),
              vkgi.view(), sky_f.view(), rgdt.icod);
        std::vector<double> out;
        for (int64_t p = 1; p <= terms; ++p) out.push_back(vkgs(p));
        for (int32_t i = 1; i <= neq; ++i) out.push_back(vkgd(i));
        for (int32_t i = 1; i <= neq; ++i) out.push_back(sky_f(i));
        types::isolv = 1;
        types::ignd = 2;
        types::iio = 0;
        stat_fac::cmp_data = 1;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        AssemblyModel am;
        am.vcorg = &model::vcorg;
        am.knte = &model::knte;
        am.kpnte = &model::kpnte;
        am.ktype = &model::ktype;
        am.kpgre = &model::kpgre;
        am.kprop = &model::kprop;
        am.vprop = &model::vprop;
        am.kdlnc = &model::kdlnc;
        am.vdimp = model::vdimp.view();
        am.krepn = &model::krepn;
        am.vrepv = &model::vrepv;
        am.kneq = &model::kneq;
        am.knemm = &model::knemm;
        am.kinte = kinte.view();
        am.vlong = am.vblock = am.vglobal = am.vprescribed = none.view();
        am.fint = &fint;
        AssemblyWork w;
        w.loce = kloce.view();
        w.vcore = vcore.view();
        w.vke = vke.view();
        w.vfe = vfe.view();
        w.vdle = vdle.view();
        w.vint = vint.view();
        w.vblk = w.vslice = none.view();
        for (int a = 1; a <= assemblies; ++a)
            int_sol::asscsc(rgdt, asse, am, 1, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                            csc_f.view());
        if (copied != nullptr) *copied = tab_mul::solver_copy.usable;
        for (int64_t q = 1; q < tab_mul::kjcn(neq + 1); ++q) out.push_back(tab_mul::vaval(q));
        // The solver's copy, by original columns in pivot order.
        const FView<double> vmat = solver_matrix_values();
        for (int32_t e = 1; e <= neq; ++e)
            for (int64_t q = tab_mul::kbjcn(e); q < tab_mul::kbjcn(e) + tab_mul::knb(e); ++q) out.push_back(vmat(q));
        for (int32_t i = 1; i <= neq; ++i) out.push_back(csc_f(i));
        release_tab_mul();
        types::isolv = 0;
        ficclo(fint.unit);
        set_solver_threads(0);
        return out;
    }

    // Bit for bit: the same doubles, zeros of either sign told apart.
    void expect_the_one_thread_matrix() {
        const std::vector<double> one = assembled_with_threads(1);
        ASSERT_GT(one.size(), 50u);
        for (int threads : {2, 3, 8, 15}) {
            SCOPED_TRACE(threads);
            const std::vector<double> other = assembled_with_threads(threads);
            ASSERT_EQ(other.size(), one.size());
            EXPECT_EQ(std::memcmp(other.data(), one.data(), one.size() * sizeof(double)), 0);
        }
    }
};

TEST_F(LineSolvers, PlaneStrainStudyGivesTheSameDisplacementsWithEverySolver) {
    start();
    expect_same_displacements(kPlaneStrainModel, kSolvers);
}

TEST_F(LineSolvers, SolidGridGivesTheSameDisplacementsWithEverySolver) {
    // Direct-access records of 16 reals: the out-of-core factor spans
    // several records a block.
    start(16);
    expect_same_displacements(solid_grid_model(3, 2, 4), kSolvers);
}

TEST_F(LineSolvers, NodeOfAnInactiveGroupIsANullPivotOfTheMultifrontalSolver) {
    // Node 13 free: its two equations have no stiffness.  The multifrontal
    // factorisations set them aside (solution 0) and say so once each when
    // LINE prints; the run goes on.
    std::string model = kPlaneStrainModel;
    const std::string fix13 = "2\n1 13\n1 1\n";
    ASSERT_NE(model.find(fix13), std::string::npos);
    model.erase(model.find(fix13), fix13.size());
    start();
    const std::vector<SolverCase> cases = {
        {"skyline", "", 0, 1, 0},
        {"MUL", "MUL\n2 0\n", 1, 2, 0},
        {"MUL out of core", "MUL\n3 1\n", 1, 3, 1},
        {"MUL, LINE not printing", "MUL\n1 0\n", 1, 1, 0, 0},
    };
    const std::vector<double> u = expect_same_displacements(model, cases, false);
    ASSERT_EQ(u.size(), 26u);
    EXPECT_EQ(u[24], 0.0);
    EXPECT_EQ(u[25], 0.0);
    EXPECT_EQ(count_in_listing(" ATTENTION :         2 PIVOT(S) NUL(S) IGNORE(S) (SOLUTION 0)"), 2);
}

TEST_F(LineSolvers, SavedStiffnessSwitchesGiveTheSkylineDisplacementsOnTheSparsePaths) {
    // The skyline saves its factors, then reads them back.  The sparse
    // paths assemble and factorise whatever IRG and SIG say, and take the
    // file-name lines of the saved stiffness when the data file has them
    // (the skyline's data file with a solver line added) or go on without
    // them (the next line a DTO line or the next module).
    start();
    struct Case {
        const char *name, *module;
        int32_t isolv;
    };
    const std::vector<Case> cases = {
        {"skyline, SIG", "LINE\n1\n0 1\nsaved.seq\nsaved.dir\n", 0},
        {"skyline, IRG", "LINE\n1\n1 0\nsaved.seq\nsaved.dir\n", 0},
        {"MUL, SIG with names", "LINE\n1\n0 1\nMUL\n1 0\nother.seq\nother.dir\n", 1},
        {"PAR, IRG and SIG with names", "LINE\n1\n1 1\nPAR\nsaved.seq\nsaved.dir\n", 2},
        {"MUL out of core, IRG without names", "LINE\n1\n1 0\nMUL\n2 1\n", 1},
        {"PAR, SIG without names, DTO", "LINE\n1\n0 1\nPAR\nDTO\n", 2},
        {"skyline after them", "LINE\n1\n0 0\n", 0},
    };
    std::string modules = kPlaneStrainModel;
    for (const Case &c : cases) modules += c.module;
    std::vector<std::vector<double>> solutions;
    std::size_t next = 0;
    run_modules(modules, [&](const std::string &keyword) {
        if (keyword != "LINE") return;
        ASSERT_LT(next, cases.size());
        const Case &c = cases[next++];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(types::isolv, c.isolv);
        const std::vector<std::vector<double>> s = read_solutions();
        ASSERT_EQ(s.size(), 1u);
        solutions.push_back(s[0]);
    });
    ASSERT_EQ(solutions.size(), cases.size());
    for (std::size_t s = 1; s < solutions.size(); ++s) {
        SCOPED_TRACE(cases[s].name);
        EXPECT_LT(testing::relative_difference(solutions[s], solutions[0]), 1e-10);
    }
    // Nothing is saved on a sparse path.
    EXPECT_FALSE(exists("other.seq"));
    EXPECT_FALSE(exists("other.dir"));
    EXPECT_EQ(count_in_listing("IRG and SIG act on the skyline solver only"), 4);
}

TEST_F(LineSolvers, CompressedColumnMatrixOfThePlaneStrainStudyEqualsTheSkylineMatrix) {
    start();
    run_modules(kPlaneStrainModel, [](const std::string &) {});
    expect_compressed_column_equals_skyline();
}

TEST_F(LineSolvers, CompressedColumnMatrixOfASolidGridEqualsTheSkylineMatrix) {
    start();
    run_modules(solid_grid_model(3, 3, 3), [](const std::string &) {});
    expect_compressed_column_equals_skyline();
}

TEST_F(LineSolvers, ThreadedAssemblyGivesTheOneThreadMatrixBitForBit) {
    // 120 bricks: the workers share full batches at 2 and 3 threads, a
    // partial one at 8; the plane-strain study mixes a group left out.
    start();
    run_modules(solid_grid_model(6, 5, 4), [](const std::string &) {});
    expect_the_one_thread_matrix();
}

TEST_F(LineSolvers, AssemblyRepeatedCopiesTheSolversMatrixWithTheBitsOfTheAdditions) {
    // From the second assembly on, one thread or the team adds into the
    // module matrix only (the team at the places kept for each element, by
    // parts of the columns) and copies the solver's matrix from it: the
    // bits of the first assembly, which adds into both.
    start();
    run_modules(solid_grid_model(4, 3, 3), [](const std::string &) {});
    bool copied = true;
    const std::vector<double> once = assembled_with_threads(1, 1, &copied);
    EXPECT_FALSE(copied);
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        const std::vector<double> again = assembled_with_threads(threads, 3, &copied);
        EXPECT_TRUE(copied);
        ASSERT_EQ(again.size(), once.size());
        EXPECT_EQ(std::memcmp(again.data(), once.data(), once.size() * sizeof(double)), 0);
    }
}

TEST_F(LineSolvers, ThreadedAssemblyOfThePlaneStrainStudyGivesTheOneThreadMatrixBitForBit) {
    start();
    run_modules(kPlaneStrainModel, [](const std::string &) {});
    expect_the_one_thread_matrix();
}

} // namespace
} // namespace voran
