#include "kernel/initial_values.hpp"

#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

TEST(InitialValues, IosvorSetsThePoolCountersBeforeBdatac) {
    esexe.mexe = 9;
    iosvor();
    EXPECT_EQ(alloc.top, 1);
    EXPECT_EQ(alloc.in_use, 1);
    EXPECT_EQ(alloc.peak, 1);
    EXPECT_EQ(alloc.per_word, 2);
    EXPECT_EQ(alloc.locva_slots, 100);
    EXPECT_EQ(esexe.mexe, 0);
}

TEST(InitialValues, RecordsAfterStartUp) {
    // What the machine configuration set stays as it is.
    elem.ncg = 60;
    elem.ncm = 300;
    elem.nprel = 13;
    iosvor();
    bdatac();

    EXPECT_EQ(alloc.top, 1);
    EXPECT_EQ(alloc.in_use, 1);
    EXPECT_EQ(alloc.peak, 1);
    EXPECT_EQ(alloc.per_word, 2);
    EXPECT_EQ(alloc.locva_slots, 500);
    EXPECT_EQ(elem.nnel, 27);
    EXPECT_EQ(elem.ncg, 60);
    EXPECT_EQ(elem.ncm, 300);
    EXPECT_EQ(elem.nprel, 13);

    ASSERT_EQ(locva.slot.size(), 500);
    for (int32_t i = 1; i <= 500; ++i) ASSERT_EQ(locva.slot(i), 1) << "slot " << i;
    ASSERT_EQ(imodac.flag.size(), 1000);
    for (int32_t i = 1; i <= 1000; ++i) ASSERT_EQ(imodac.flag(i), 1) << "model " << i;

    EXPECT_EQ(fadres.values_per_rec, 250);
    EXPECT_EQ(types::isolv, 0);
    EXPECT_EQ(datexe.text, std::string(30, ' '));
    EXPECT_EQ(angle.pi, 3.141592653589793);
    EXPECT_EQ(iterlo.tol, 0.01);
    EXPECT_EQ(iterlo.pil, 0);
    EXPECT_EQ(lvec.lbuf, 100000000);
    EXPECT_EQ(lvec.npage, 1);
    EXPECT_EQ(tact1.word(4), 0.0);
    EXPECT_EQ(tact1.word(5), 1.0e-6);
    EXPECT_EQ(tact1.word(6), 1.0e-4);
    EXPECT_EQ(tact2.word(12), 0);
    EXPECT_EQ(tolmul.factor, 20.0);
}

TEST(InitialValues, BdatacResetsTheFlagsItOwns) {
    // Values a record cannot hold at start: bdatac must bring them back.
    asse.nsym = cchar.nchar = condt.nset = condt.nclt_max = 5;
    cont.nsig = cont.ncomp = impr.impsol = impr.impcon = 5;
    pint.npg_max = pint.lpint = plas.npg = 5;
    types::isolv = 2;
    datexe.text = std::string(30, 'x');
    corgt = {1, 1};
    dtnsym.value = dynii.damping = ecoul.value = flam07.value = forma.value = 1;
    gescoq = {1, 2, 3, 4};
    gespou.value = linh.value = 1;
    sigz = {1, 9};
    tact2.word(12) = 3;
    bdatac();
    for (int32_t v : {asse.nsym, cchar.nchar, condt.nset, condt.nclt_max, cont.nsig, cont.ncomp, impr.impsol,
                      impr.impcon, pint.npg_max, pint.lpint, plas.npg, types::isolv, corgt.coupled, corgt.phase,
                      dtnsym.value, dynii.damping, ecoul.value, flam07.value, forma.value, gescoq.nonlinear,
                      gescoq.sizing, gescoq.npg_layer, gescoq.nnode, gespou.value, linh.value, sigz.initial_stress,
                      sigz.ltable, tact2.word(12)})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(datexe.text, std::string(30, ' '));
}

} // namespace
} // namespace voran
