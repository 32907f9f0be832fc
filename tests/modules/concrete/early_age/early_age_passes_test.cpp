// The passes the early-age modules share.  The imposed stress increments at
// the points of one MBQ4 square: -c E0 (alpha dT - beta dh) / (1 - o nu) with o = 2 in
// plane strain and 1 in plane stress (zz kept at 0 there), an imposed
// hydration degree HI in place of the nodes', the stop on a negative
// hydration increment, and the nodes that modhyd sets to HI.
#include "modules/concrete/early_age/early_age_passes.hpp"

#include "families/solids/early_age.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shell_result_loop.hpp"
#include "kernel/run_files.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran {
namespace {

// The same values as in the group record that square writes (30000, 0.2, 1.E-5, 1.E-4); changing
// one side alone breaks the expected stresses.
constexpr double kE0 = 30000.0, kNu = 0.2, kAlpha = 1e-5, kBeta = 1e-4;

// A test calls square, which builds the model and fills the inputs, then run, which makes the pass
// on them; the results stay in vdcth, valpg and vplas for the checks.
class ImposedIncrements : public testing::ModuleRun {
  protected:
    FArray<double> vint, valph, valpg, vteta, vdteta, vdalph, vdcth, vplas, vcore, vdle, vcone, vnoli;
    FArray<int32_t> kinte, kloce;

    // One unit square of a group of model 105 (inat, HI), its integration
    // data on a work file, nodal T = 40, dT = 20, h = 0.7, dh = dh.
    void square(int32_t inat, double hi, double dh = 0.2) {
        start();
        // std::to_string writes six decimals, so 0.6 is read back as the same double and can be
        // compared exactly; an HI with more decimals would be cut. The group takes one more line
        // when inat is 3, the plane stress case.
        const std::string group = "105 " + std::to_string(inat) + " 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 " +
                                  std::to_string(hi) + "\n" + (inat == 3 ? "1.\n" : "");
        run_modules("COOR\n0 0\n4 2\n0 0  1 0  1 1  0 1\nELEM\n0 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\nsquare\n" + group,
                    [](const std::string &) {});
        // The division truncates, hence the + 1: 100 words in records of 40 need 100 / 40 + 1 = 3.
        // An exact multiple gets one spare record.
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        for (auto *a : {&vint, &vcore, &vdle, &vcone, &vnoli}) a->allocate(2000);
        kinte.allocate(2);
        kloce.allocate(20);
        // Fills the integration data that run hands on through vint, kinte and the work file, so
        // the model must be read and fint.unit set before it.
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, 1);
        pinl.value = 4 * cont.nsig + 5 * pint.npg_max;
        for (auto *a : {&valph, &valpg, &vteta, &vdteta, &vdalph}) a->allocate(12);
        valph.fill(0.7);
        vteta.fill(40.0);
        vdteta.fill(20.0);
        vdalph.fill(dh);
        valpg.fill(0.0);
        vdcth.allocate(3 * int64_t{cont.nsig});
        // Not zero, so that the zeros expected afterwards (third component, zz in plane stress,
        // the second block) must have been written by the pass.
        vdcth.fill(9.0);
        vplas.allocate(pinl.value);
        vplas.fill(0.0);
        dhyd.iyou = 0;
    }

    void check(int32_t inat, double denominator, double zz);

    void run() {
        EarlyAgeWork w;
        w.kinte = kinte.view();
        w.int_unit = fint.unit;
        w.kloce = kloce.view();
        w.vcore = vcore.view();
        w.vdle = vdle.view();
        w.vint = vint.view();
        w.vcone = vcone.view();
        w.vnoli = vnoli.view();
        // The temperature increment goes before the temperature, while the hydration increment
        // goes after the hydration. The views have the same type, so the compiler does not notice
        // a swap.
        cvmexo(w, valph.view(), valpg.view(), vdteta.view(), vteta.view(), vdalph.view(), vdcth.view(), vplas.view());
    }
};

// c = fyoung at h = 0.7: 0.826986218635334.
void ImposedIncrements::check(int32_t inat, double denominator, double zz) {
    // Kept as a number, so that this expected stress does not itself go through fyoung.
    const double c = 0.826986218635334;
    square(inat, 0.0);
    run();
    // The free strain is 1e-5 x 20 - 1e-4 x 0.2 = 1.8e-4, times E0 = 5.4, times c = 4.4657.
    // Divided by 0.6 in plane strain this gives ds = -7.4429, by 0.8 in plane stress -5.5822.
    const double ds = -c * kE0 * (kAlpha * 20.0 - kBeta * 0.2) / denominator;
    // The indices below rest on it: 4 points of 4 components fill words 1 to 16, so the next block
    // is 17 to 32.
    ASSERT_EQ(pint.npg_max, 4);
    for (int32_t p = 1; p <= 4; ++p) {
        const int64_t at = int64_t(p - 1) * 4;
        EXPECT_NEAR(vdcth(at + 1), ds, 1e-12) << inat;
        EXPECT_NEAR(vdcth(at + 2), ds, 1e-12) << inat;
        EXPECT_EQ(vdcth(at + 3), 0.0) << inat;
        EXPECT_NEAR(vdcth(at + 4), zz * ds, 1e-12) << inat;
        // The nodal fields are uniform, so interpolation gives the nodal value at each point, up
        // to rounding.
        EXPECT_NEAR(valpg(p), 0.7, 1e-14);
        EXPECT_NEAR(vplas(early_age_scalar(2, 2, p)), 40.0, 1e-12) << "temperature";
        EXPECT_NEAR(vplas(early_age_scalar(2, 3, p)), 0.7, 1e-14) << "hydration";
    }
    // Words AL + 1..2 AL are cleared.
    for (int32_t i = 17; i <= 32; ++i) EXPECT_EQ(vdcth(i), 0.0);
}

TEST_F(ImposedIncrements, PlaneStrainDividesByOneLessTwiceNu) { check(1, 1.0 - 2.0 * kNu, 1.0); }

TEST_F(ImposedIncrements, PlaneStressDividesByOneLessNuAndKeepsZzAtZero) { check(3, 1.0 - kNu, 0.0); }

// The nodes still hold h = 0.7 and dh = 0.2 here; an HI other than 0 must override both.
TEST_F(ImposedIncrements, ImposedHydrationReplacesTheNodesAndHasNoIncrement) {
    square(1, 0.6);
    run();
    // No beta term, as an imposed degree does not change. E0 alpha dT / (1 - 2 nu) = 6 / 0.6 = 10,
    // so ds is -10 times fyoung at 0.6.
    const double ds = -fyoung(kE0, 0.6, 0.1) * kE0 * kAlpha * 20.0 / (1.0 - 2.0 * kNu);
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_NEAR(vdcth(int64_t(p - 1) * 4 + 1), ds, 1e-12);
        EXPECT_EQ(valpg(p), 0.6);
    }
    // The stored nodal field shows HI.
    FArray<double> field(4);
    // Differs from both HI and the nodal 0.7, so only a real overwrite by modhyd passes.
    field.fill(0.3);
    modhyd(field.view());
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(field(n), 0.6);
}

TEST_F(ImposedIncrements, NegativeHydrationIncrementStopsWithMessage103) {
    // HI = 0 leaves the nodal increment in force. The model is built outside exit_status_of, so a
    // stop while reading it is not taken for the expected one.
    square(1, 0.0, -0.1);
    EXPECT_EQ(testing::exit_status_of([&] { run(); }), 1);
    EXPECT_NE(read_file("etude_calc.mesg").find("103"), std::string::npos) << read_file("etude_calc.mesg");
    EXPECT_NE(screen().find("DALPHA   ="), std::string::npos) << screen();
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// A unit cube MTH8 of model 105 (nodes 1 to 8), a COQ4 shell (9 to 12) and
// a PT2 beam (13, 14), both of model 1, node 1 held in x.
const std::string kMixed = "COOR\n1 0\n14 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
                           "0 0 2  1 0 2  1 1 2  0 1 2\n0 0 3  1 0 3\n"
                           "ELEM\n1 0\n3 3\n1 9 13 15\n1 2 3 4 5 6 7 8  9 10 11 12  13 14\nMTH8 COQ4 PT2\n1 2 3\n"
                           "cube\n105 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 0.\n"
                           "shells\n1 22 4\n2.4 30000. 0.2 0.1 0.1 0.1 0.1\n"
                           "beams\n1\n2.4 30000. 0.2 0.01 0.001 0.001 0.002 0.001 0.001 0. 0. 0. 0. 0. 1. 0.\n"
                           "COND\n1\nIMP\n2\n1 1\n1\n0.\n0\n";

// Checks dcanel against reference passes made directly with contr and comoco on separate arrays.
// Each element owns nc words in a block of al = 3 nc: solid first, then shell, then beam.
class ElementResults : public testing::ModuleRun {
  protected:
    FArray<double> vint, vcore, vdle, vcone, vnoli, vum, vplas, vcoel, vdcth;
    FArray<int32_t> kinte, kloce;
    int64_t nc = 0, al = 0;

    void model() {
        start();
        run_modules(kMixed, [](const std::string &) {});
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        vint.allocate(pint.lpint + 10);
        for (auto *a : {&vcore, &vdle}) a->allocate(400);
        kloce.allocate(400);
        kinte.allocate(2 * elem.nelt);
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, 1);
        nc = cont.nsig;
        al = nc * elem.nelt;
        pinl.value = static_cast<int32_t>(4 * nc + 5 * pint.npg_max);
        vcone.allocate(2 * nc);
        vnoli.allocate(4 * nc + 9 * pint.npg_max + 1000);
        vum.allocate(std::max(reso.neq, 1));
        // Displacements that vary from equation to equation, so that the shell and the beam are
        // strained and their results are not trivially zero.
        for (int32_t q = 1; q <= reso.neq; ++q) vum(q) = 1e-3 * std::sin(double(q));
        vplas.allocate(int64_t{pinl.value} * elem.nelt);
        vplas.fill(0.0);
        vcoel.allocate(2 * al);
        vcoel.fill(0.0);
        // Words 1 to 2 al hold the element results, 2 nc per element; the last al words hold the
        // first stress pass.
        vdcth.allocate(3 * al);
        vdcth.fill(0.0);
    }
    // Gives the buffer the same nonzero contents before the reference passes and before dcanel,
    // since the results are compared for exact equality.
    void prefill_buffer() {
        for (int64_t i = 1; i <= vnoli.size(); ++i) vnoli(i) = 1e-2 * double(i % 17 + 1);
    }
    EarlyAgeWork work() {
        EarlyAgeWork w;
        w.kinte = kinte.view();
        w.int_unit = fint.unit;
        w.kloce = kloce.view();
        w.vcore = vcore.view();
        w.vdle = vdle.view();
        w.vint = vint.view();
        w.vcone = vcone.view();
        w.vnoli = vnoli.view();
        return w;
    }
};

// The shell keeps the values of its shell pass and the beam the nodal
// values of the first stress pass, once; the solid takes, node after node,
// its stresses and its S3 values.
TEST_F(ElementResults, ShellsAndBeamsOfModelOneTakeTheirPassOnce) {
    model();
    ASSERT_EQ(codl.ndim, 3);
    // The solid needs 8 x 6 = 48 words in its block.
    ASSERT_GE(nc, 48);
    const double sig[6] = {-3.0, -2.0, -1.0, 0.5, 0.25, 0.125}, s3[6] = {7.0, 6.0, 5.0, 4.0, 3.0, 2.0};
    // The same six values at all eight places: any averaging to the nodes with weights of sum one
    // returns them. The S3 values start after the first nc words of vplas.
    for (int p = 0; p < 8; ++p)
        for (int k = 0; k < 6; ++k) {
            vcoel(p * 6 + k + 1) = sig[k];
            vplas(nc + p * 6 + k + 1) = s3[k];
        }
    for (int64_t k = 1; k <= nc; ++k) {
        vcoel(nc + k) = 0.1 * double(k);
        vcoel(2 * nc + k) = 0.2 * double(k % 7 + 1);
    }
    // The passes as the element results take them, on their own arrays.
    FArray<double> first(al), shells(al);
    // contr works on a copy, so that dcanel later starts from the untouched vcoel.
    for (int64_t i = 1; i <= al; ++i) first(i) = vcoel(i);
    shells.fill(0.0);
    prefill_buffer();
    rgdt.icod = 72;
    double none[2] = {0.0, 0.0};
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vum.view(),
          FView<double>(none, 1), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), first.view(), FView<double>(none, 2), 0, 72);
    // A copy, so that the code 7 of the shell pass does not enter the shared rgdt.
    Rgdt pass = rgdt;
    pass.icod = 7;
    comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vum.view(),
           FView<double>(none, 1), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           vnoli.view(), shells.view(), FView<double>(none, 2), 0, pass);
    double shell_size = 0.0, beam_size = 0.0;
    for (int64_t k = 1; k <= nc; ++k) {
        shell_size += std::fabs(shells(nc + k));
        beam_size += std::fabs(first(2 * nc + k));
    }
    // Without these two, the comparisons below could pass on zeros alone.
    ASSERT_GT(shell_size, 0.0);
    ASSERT_GT(beam_size, 0.0);

    prefill_buffer();
    dcanel(work(), vum.view(), model::vdimp.view(), vplas.view(), vcoel.view(), vdcth.view());
    for (int64_t k = 1; k <= nc; ++k) {
        // The shell is element 2: its block starts at nc in the reference but at 2 nc in vdcth,
        // where elements take 2 nc words. Its second half stays zero because the pass is stored
        // once.
        EXPECT_EQ(vdcth(2 * nc + k), shells(nc + k)) << "shell " << k;
        EXPECT_EQ(vdcth(3 * nc + k), 0.0);
        EXPECT_EQ(vdcth(4 * nc + k), first(2 * nc + k)) << "beam " << k;
        EXPECT_EQ(vdcth(5 * nc + k), 0.0);
    }
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 6; ++k) {
            // Each node takes 12 words, six stresses then six S3 values: node j = 1 has its
            // stresses in words 13 to 18 and its S3 values in 19 to 24.
            EXPECT_NEAR(vdcth(j * 12 + k + 1), sig[k], 1e-12) << j;
            EXPECT_NEAR(vdcth(j * 12 + 6 + k + 1), s3[k], 1e-12) << j;
        }
    // Words 2 AL + 1..3 AL keep the first stress pass.
    for (int64_t i = 1; i <= al; ++i) EXPECT_EQ(vdcth(2 * al + i), first(i)) << i;
}

} // namespace
} // namespace voran
