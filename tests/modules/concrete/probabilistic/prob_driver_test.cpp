// Module PROB's driver and option reader: the extents of the work arrays
// against their formulas (and the overflow stop naming the array), the
// option reader on a table of good records (values stored, defaults,
// repeats, switches) and of bad ones (the refusal and its message), and the
// element Young modulus yngele against the ageing law.
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/concrete/probabilistic/prob_strip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Two MBT6 triangles (group 1) and the FDQ6 between them (group 2).
class ProbDriver : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        testing::ModelSandbox::SetUp();
        elem.ncg = 10;
        elem.ncm = 20;
        elem.nprel = 1;
        codl.ndim = 2;
        codl.nnt = 12;
        codl.ndlt = 24;
        testing::set_elements({{"MBT6", {3, 1, 7, 2, 10, 9}, 1},
                               {"MBT6", {4, 6, 8, 5, 11, 12}, 1},
                               {"FDQ6", {1, 3, 6, 4, 2, 5}, 2}});
        testing::clear_group_properties(2);
        elem.nnel = 6;
        reso.neq = 22;
        asse.ndle = 12;
        cond = Cond{};
        cond.nclt = 2;
        cchar.nchar = 1;
        condt.nset = 1;
        plas.nincr = 2;
        cont.nsig = 12;
        cont.ncomp = 4;
        pint.npg_max = 7;
        pint.lpint = 57;
        tact2.word.fill(0);
        tact2.word(1) = 3;
        tact2.word(2) = 12;
        tact2.word(12) = 1;
        etumo.set_study("study");
        etumo.set_model("model");
    }
    void TearDown() override {
        prob_m::release_all();
        testing::ModelSandbox::TearDown();
    }

    // The option reader on `text` after the arrays are made; the exit status
    // (-1 when it returns).
    int read(const std::string &text) {
        data(text);
        prob_m::allocate_arrays();
        return exit_status_of([&] { read_prob_options(plas.nincr, options); });
    }
    // Two transfer files of their first record only, step counts (third
    // integers) 9 and 8: steps 0 to 7 are in both files.
    void transfer_files() {
        write_file("txo.bin",
                   std::string("\0\0\0\x14\0\0\0\x01\0\0\0\x02\0\0\0\x09\0\0\0\x04\0\0\0\x05\0\0\0\x14", 28));
        write_file("hxo.bin",
                   std::string("\0\0\0\x14\0\0\0\x06\0\0\0\x07\0\0\0\x08\0\0\0\x09\0\0\0\x0a\0\0\0\x14", 28));
    }
    ProbOptions options;
};

TEST_F(ProbDriver, ArraysHaveTheirExtents) {
    cond.nclnz = 1;
    prob_m::allocate_arrays();
    using namespace prob_m;
    // NDIM 2, NNT 12, NDLT 24, NGRPE 2, NELT 3, NNEL 6, NCG 10, NCM + NPREL
    // 21, NCLT 2, NEQ 22, NDLE 12, NCHAR 1, NCOND 1, NINCR 2, cont 12 and
    // 4, pint 7 and 57, tact2 3, 12 and 1; 18 incidences.
    const std::vector<std::pair<int64_t, int64_t>> sizes = {
        {vpj.size(), 24},    {vres.size(), 24},   {kloce.size(), 12},     {vcore.size(), 12},
        {vke.size(), 288},   {vdle.size(), 24},   {vdim1.size(), 2},      {vint.size(), 57},
        {kinte.size(), 6},   {vkgd.size(), 44},   {vkgd1.size(), 22},     {vcont.size(), 48},
        {vcone.size(), 12},  {vcoel.size(), 36},  {keb.size(), 501},      {kpb.size(), 500},
        {vut.size(), 22},    {vui.size(), 22},    {vtrav.size(), 36},     {vfe.size(), 12},
        {ktrav.size(), 24},  {vflim.size(), 22},  {vnlg.size(), 3},       {vpte.size(), 18},
        {ktac.size(), 6},    {vsig.size(), 24},   {vnoli.size(), 36},     {vcrit.size(), 3},
        {vdut.size(), 6},    {ktrav2.size(), 12}, {vch.size(), 22},       {vft.size(), 2},
        {vct.size(), 2},     {vdim2.size(), 2},   {vpr00.size(), 6},      {vdvn.size(), 6},
        {vsni.size(), 3},    {kprop.size(), 30},  {vprop.size(), 63},     {kpnig.size(), 14},
        {knig.size(), 120},  {kpgret.size(), 3},  {kpilot.size(), 3},     {kmail.size(), 6},
        {kgprob.size(), 3},  {kprob.size(), 3},   {kgr.size(), 4},        {gmaag.size(), 3},
        {gmabg.size(), 3},   {coc.size(), 2},     {vgrain.size(), 2},     {rc.size(), 2},
        {vtot.size(), 3},    {rtmoy.size(), 3},   {ktrav1.size(), 36},    {ktrac.size(), 2},
        {kpgre0.size(), 3},  {kvois.size(), 3},   {kacb.size(), 3},       {dfibr.size(), 3},
        {pfibr.size(), 9},   {emoy.size(), 3},    {ecart.size(), 3},      {kcl1.size(), 2},
        {kcl2.size(), 2},    {kpas.size(), 2},    {vdcth.size(), 72},     {khyd.size(), 2},
        {vhyd.size(), 2},    {vpr01.size(), 6},   {valpg.size(), 21},     {vteta.size(), 12},
        {vdteta.size(), 12}, {valph.size(), 12},  {vdalph.size(), 12},    {kfd.size(), 3},
        {kfrt.size(), 3},    {kactif.size(), 3},  {vincr.size(), 22},     {vutc.size(), 22},
        {tabsp.size(), 10042}};
    ASSERT_EQ(sizes.size(), 81u);
    for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(sizes[k].first, sizes[k].second) << "array " << k + 1;
    EXPECT_EQ(prop.nreal, 21);

    // Without non-zero prescribed values, vflim and vct do not exist; no
    // load case still leaves one load factor; no interface, empty tables.
    cond.nclnz = 0;
    cchar.nchar = 0;
    tact2.word(12) = 0;
    prob_m::allocate_arrays();
    EXPECT_FALSE(vflim.allocated());
    EXPECT_FALSE(vct.allocated());
    EXPECT_EQ(vft.size(), 1);
    EXPECT_EQ(vch.size(), 0);
    for (int64_t n : {ktac.size(), vsig.size(), vcrit.size(), vdut.size(), vdvn.size(), vsni.size()}) EXPECT_EQ(n, 0);
}

// NEQ x NCHAR beyond 64 bits stops before anything is made, naming VCH.
TEST_F(ProbDriver, AnExtentBeyondTheRangeStopsNamingItsArray) {
    reso.neq = 2000000000;
    cchar.nchar = 2000000000;
    plas.nincr = 1;
    EXPECT_EQ(exit_status_of([] { prob_m::allocate_arrays(); }), 1);
    EXPECT_NE(listing().find("array VCH : size beyond"), std::string::npos) << listing();
    EXPECT_FALSE(prob_m::vpj.allocated());
}

TEST_F(ProbDriver, OptionsStoreWhatTheyRead) {
    transfer_files();
    struct Case {
        const char *name;
        std::string text;
        std::function<void(const ProbOptions &)> check;
    };
    const std::vector<Case> cases = {
        {"defaults", "1 0 0 0\n",
         [](const ProbOptions &o) {
             EXPECT_EQ(o.iauto, 0);
             EXPECT_EQ(o.knp + o.knd + o.knf, 3);
             EXPECT_EQ(prob_m::kpas(1), 1);
             EXPECT_EQ(prob_m::kpas(2), 2);
             EXPECT_EQ(o.nchsc, 2);
             EXPECT_EQ(prob_m::kpgre0(3), 2);
         }},
        {"FBR IANISF 0 reads one record", "1 0 0 0\nFBR\n0 5\nDST\n",
         [](const ProbOptions &o) {
             EXPECT_EQ(anif.igermf, 5);
             EXPECT_EQ(tacf.nfibr1, 0);
             EXPECT_TRUE(o.dst);
         }},
        {"FBR three families, then a smaller IANISF", "0 1 1 1\nFBR\n3 0\n2\n0.1 0.2\n1\n0.3\n2\n0.4 0.5\nFBR\n1 0\n1\n0.6\n",
         [](const ProbOptions &) {
             EXPECT_EQ(tacf.nfibr1, 1);
             EXPECT_EQ(tacf.nfibr2, 1);
             EXPECT_EQ(tacf.nfibr3, 2);
             EXPECT_EQ(tacf.ai(1), 0.6);
             EXPECT_EQ(tacf.ai(2), 0.2);
             EXPECT_EQ(tacf.ai(101), 0.3);
             EXPECT_EQ(tacf.ai(202), 0.5);
         }},
        {"ACB and FRT", "0 1 1 1\nACB\n1\n2 0.1 0.2\nFRT\n1\n2\n",
         [](const ProbOptions &o) {
             EXPECT_EQ(acb1.word(1), 1);
             EXPECT_EQ(acb1.word(2), 2);
             EXPECT_EQ(acb2.word(1), 0.1);
             EXPECT_EQ(acb2.word(101), 0.2);
             EXPECT_EQ(o.ngfrt, 1);
             EXPECT_EQ(prob_m::kfrt(1) + prob_m::kfrt(2), 0);
             EXPECT_EQ(prob_m::kfrt(3), 1);
         }},
        {"REA twice", "0 1 1 1\nREA\nr1.txt\n2 2\n0 0 2 0\nREA\n  r2.txt\n1 1\n1 0\n",
         [](const ProbOptions &o) {
             EXPECT_EQ(o.nrea, 2);
             EXPECT_EQ(o.ficrea[0], "r1.txt");
             EXPECT_EQ(o.ficrea[1], "r2.txt");
             EXPECT_EQ(rea2.mddl(1), 2);
             EXPECT_EQ(rea2.nat(1), 2);
             EXPECT_EQ(rea3.cx(2, 1), 2.0);
             EXPECT_EQ(rea3.cx(1, 2), 1.0);
             for (int32_t k : {1, 2, 11}) EXPECT_NE(rea1.unit(k), 0) << k;
         }},
        {"HYD, CFT, LIM repeated", "0 1 1 1\nHYD\n2 1 0.5 2 0.7\nCFT\n1 2\nCFT\n3 4\nPNT\nEFN\n",
         [](const ProbOptions &o) {
             EXPECT_EQ(o.nhyd, 2);
             EXPECT_EQ(prob_m::khyd(2), 2);
             EXPECT_EQ(prob_m::vhyd(2), 0.7);
             EXPECT_EQ(prob_m::vft(1), 3.0);
             EXPECT_EQ(prob_m::vft(2), 4.0);
             EXPECT_TRUE(o.pnt);
             EXPECT_TRUE(o.efn);
         }},
        {"TXO then HXO with NCHSC 0 and 5", "0 1 1 1\nTXO\ntxo.bin\n2 3\nHXO\n0\nhxo.bin\n5 6\nHXO\n5\nhxo.bin\n7 7\n",
         [](const ProbOptions &o) {
             EXPECT_TRUE(o.txo);
             EXPECT_TRUE(o.hxo);
             EXPECT_EQ(o.nchsc, 2);
             EXPECT_EQ(o.header[0], 6);
             EXPECT_EQ(o.header[4], 10);
             EXPECT_EQ(prob_m::kpas(1), 7);
             EXPECT_NE(o.txo_unit, 0);
             // The second HXO closed the file of the first: two units open.
             EXPECT_EQ(std::count(cfic.slots.begin(), cfic.slots.end(), ' '), 75 - 2 * 3);
         }},
        {"lower-case and unknown lines are skipped", "0 1 1 1\ncft\n9 9\nLINE\nSTOP\n",
         [](const ProbOptions &) { EXPECT_EQ(prob_m::vft(1), 0.0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options = ProbOptions{};
        ASSERT_EQ(read(c.text), -1) << listing();
        c.check(options);
        close_prob_files(options);
    }
    // One HXO of NCHSC 0 keeps 1.
    options = ProbOptions{};
    ASSERT_EQ(read("0 1 1 1\nHXO\n0\nhxo.bin\n5 6\n"), -1) << listing();
    EXPECT_EQ(options.nchsc, 1);
    close_prob_files(options);
    const std::string l = listing();
    EXPECT_NE(l.find(" *** PROB : ligne ignoree / line skipped : cft"), std::string::npos) << l;
    EXPECT_NE(l.find(" *** PROB : module LINE ignore, non execute / skipped, not run"), std::string::npos) << l;
    EXPECT_EQ(l.find("STOP"), std::string::npos) << l;
}

TEST_F(ProbDriver, BadRecordsAreRefusedWithTheirMessage) {
    transfer_files();
    std::string eleven = "0 1 1 1\n";
    for (int k = 1; k <= 11; ++k) eleven += "REA\nr" + std::to_string(k) + ".txt\n1 1\n0 0\n";
    const struct {
        std::string text, message, status;
    } cases[] = {
        {"0 1 1 1\nACB\n101\n", "ACB : NACB = 101", " 1001"},
        {"0 1 1 1\nFBR\n1 0\n101\n", "FBR : NFIBR1 = 101", " 1001"},
        {"0 1 1 1\nREA\nr.txt\n1 3\n", "REA : NAT = 3", " 1001"},
        {"0 1 1 1\nREA\nr.txt\n3 1\n", "REA : MDDL = 3", " 1001"},
        {"0 1 1 1\nHYD\n3 1 0.5 2 0.5 1 0.5\n", "HYD : NHYD = 3", " 1001"},
        {"0 1 1 1\nFRT\n25\n", "FRT : NGFRT = 25", " 1001"},
        {eleven, "10 GROUPES DE REA MAXI !!", " 1001"},
        {"0 1 1 1\nREA\nstudy.data\n1 1\n0 0\n", "study.data", " 1001"},
        {"0 1 1 1\nREA\nr.txt\n1 1\n0 0\nREA\nr.txt\n1 1\n0 0\n", "r.txt", " 1001"},
        // Stored steps are numbered from 0.
        {"0 1 1 1\nTXO\ntxo.bin\n1 -1\n", "TXO : KPAS(I) = -1", " 1001"},
        {"0 1 1 1\nHXO\n1\nhxo.bin\n-3 2\n", "HXO : KPAS(I) = -3", " 1001"},
        {"0 1 1 1\nCFT\n1 x\n", "VFT(I),I=1,NCHAR*NINCR", " 1000"},
        {"0 1\n", "IAUTO,KNP,KND,KNF", " 1000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const std::size_t before = listing().size();
        note_run_input("study.data");
        options = ProbOptions{};
        EXPECT_EQ(read(c.text), 1);
        EXPECT_NE(listing().find(c.message, before), std::string::npos) << listing().substr(before);
        EXPECT_EQ(status_file().substr(0, 5), c.status);
        close_prob_files(options);
        prob_m::release_all();
        io_rewind(21);
        fwrite(21, "(I5)", 9999);
        io_rewind(21);
    }
}

// The modulus of element 1 of group 1 (model 108, YOUNG 30000): the mean of
// E fyoung(E, alpha_k, ALP0) over its points.
TEST_F(ProbDriver, YngeleIsTheMeanOfTheAgeingModulusOverThePoints) {
    const int32_t nreal = elem.ncm + elem.nprel;
    FArray<double> vprop(2 * int64_t{nreal});
    FArray<int32_t> kprop(2 * int64_t{elem.ncg}), kinte(6), kpgre{1, 1, 2}, none(1);
    FArray<double> valpg(21), nothing(1);
    auto modulus = [&](int32_t ie) {
        double e = -1.0;
        yngele(vprop.view(), kprop.view(), kpgre.view(), none.view(), kinte.view(), valpg.view(), 0, none.view(),
               nothing.view(), ie, e, 0);
        return e;
    };
    kprop(1) = 108;
    kprop(5) = 2;
    vprop(2) = 30000.0;
    vprop(9) = 0.2;
    vprop(11) = 0.4;
    kinte(2) = 3;
    for (int32_t k = 1; k <= 3; ++k) valpg(k) = 0.6;
    aar.iaar = 0;
    // Equal hydration: E fyoung(E, 0.6, 0.2), ALP0 the ninth real.
    EXPECT_NEAR(modulus(1), 30000.0 * fyoung(30000.0, 0.6, 0.2), 1e-14 * 30000.0);
    // Integer 3 at 2 with integer 4 at 0 keeps the ninth; integer 4 at 2
    // takes the eleventh.
    kprop(3) = 2;
    EXPECT_NEAR(modulus(1), 30000.0 * fyoung(30000.0, 0.6, 0.2), 1e-14 * 30000.0);
    kprop(4) = 2;
    EXPECT_NEAR(modulus(1), 30000.0 * fyoung(30000.0, 0.6, 0.4), 1e-14 * 30000.0);
    EXPECT_NE(fyoung(30000.0, 0.6, 0.4), fyoung(30000.0, 0.6, 0.2));
    // Different points: the mean of the three point moduli.
    valpg(1) = 0.5;
    valpg(2) = 0.8;
    valpg(3) = 1.0;
    const double mean =
        30000.0 * (fyoung(30000.0, 0.5, 0.4) + fyoung(30000.0, 0.8, 0.4) + fyoung(30000.0, 1.0, 0.4)) / 3.0;
    EXPECT_NEAR(modulus(1), mean, 1e-14 * 30000.0);
    // At full hydration the ageing law gives back E.
    EXPECT_NEAR(30000.0 * fyoung(30000.0, 1.0, 0.4), 30000.0, 1e-9 * 30000.0);
    // The swelling switch: E whatever the hydration.
    aar.iaar = 1;
    EXPECT_NEAR(modulus(1), 30000.0, 1e-14 * 30000.0);
    aar.iaar = 0;
    // The other variants (elastic, hydric) do not age: E, whatever their
    // points hold (nothing gives them hydration degrees).
    for (int32_t variant : {1, 3}) {
        kprop(5) = variant;
        valpg(1) = valpg(2) = valpg(3) = 0.0;
        EXPECT_EQ(modulus(1), 30000.0) << variant;
    }
    kprop(5) = 2;
    // E = 0 gives 0.
    vprop(2) = 0.0;
    EXPECT_EQ(modulus(1), 0.0);
    // Element 2 has no point: a stop naming it.
    kinte(4) = 0;
    EXPECT_EQ(exit_status_of([&] { modulus(2); }), 1);
    EXPECT_NE(errors().find("YNGELE : ELEMENT 2 SANS POINT"), std::string::npos) << errors();
}

// A neighbour of another ageing model takes its own threshold: setting
// concrete (model 5: PV, E, NU, expansion, shrinkage, threshold 0.3, initial
// degree) and its creeping variant (model 55, threshold after the two creep
// reals), never the real where model 108 keeps ALP0; a model that does not
// age (1) keeps E.
TEST_F(ProbDriver, YngeleTakesTheThresholdOfTheNeighboursOwnModel) {
    const int32_t nreal = elem.ncm + elem.nprel;
    FArray<double> vprop(int64_t{nreal}), valpg(3), nothing(1);
    FArray<int32_t> kprop(int64_t{elem.ncg}), kinte(2), kpgre{1}, none(1);
    kinte(2) = 3;
    for (int32_t k = 1; k <= 3; ++k) valpg(k) = 0.6;
    aar.iaar = 0;
    auto modulus = [&] {
        double e = -1.0;
        yngele(vprop.view(), kprop.view(), kpgre.view(), none.view(), kinte.view(), valpg.view(), 0, none.view(),
               nothing.view(), 1, e, 0);
        return e;
    };
    const struct {
        int32_t imod, threshold_at;
        double expected_threshold;
    } cases[] = {{5, 6, 0.3}, {55, 8, 0.3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.imod);
        vprop.fill(0.0);
        kprop.fill(0);
        kprop(1) = c.imod;
        kprop(2) = 3;
        vprop(2) = 30000.0;
        vprop(3) = 0.2;
        vprop(c.threshold_at) = c.expected_threshold;
        // Where model 108 would read ALP0 (the ninth real): another value.
        vprop(9) = 0.55;
        EXPECT_NEAR(modulus(), 30000.0 * fyoung(30000.0, 0.6, 0.3), 1e-14 * 30000.0);
        EXPECT_NE(fyoung(30000.0, 0.6, 0.3), fyoung(30000.0, 0.6, 0.55));
    }
    kprop(1) = 1;
    EXPECT_EQ(modulus(), 30000.0);
}

// The driver in a TEST run on the strip of one FDQ6 between two MBT6 of
// material model 108, after a module that chose the multifrontal solver.
class ProbModule : public testing::ProbStrip {
  protected:
    void TearDown() override {
        prob_m::release_all();
        testing::ProbStrip::TearDown();
    }
};

TEST_F(ProbModule, DriverSetsItsRecordsPlansTheSkylineAndReleasesItsArrays) {
    build(1);
    using testing::InterfaceMesh;
    InterfaceMesh::kprop(1, 1) = 108;
    for (int32_t k : {3, 4, 5}) InterfaceMesh::kprop(1, k) = 1;
    for (const auto &[k, v] : {std::pair{1, 2.4}, {2, 30000.0}, {3, 0.2}, {4, 0.02}, {5, 40.0}, {6, 0.5}})
        InterfaceMesh::vprop(1, k) = v;
    InterfaceMesh::vprop(2, 2) = 3.0;
    InterfaceMesh::vprop(2, 3) = 1.0;
    tact2.word(12) = 1;
    typex.value = 0;
    types::isolv = 1;
    alloc.matrix_limit = 800000;
    alloc.in_use = 1;
    const std::vector<int32_t> groups = {model::kpgre(1), model::kpgre(2), model::kpgre(3)};
    data("1\n5 6\n2 3 1.E-3\n0 1 1 1\nCFT\n");
    ASSERT_EQ(exit_status_of([] { blprob(); }), 1) << "CFT without its record";
    EXPECT_NE(listing().find("VFT(I),I=1,NCHAR*NINCR"), std::string::npos) << listing();
    EXPECT_FALSE(prob_m::vpj.allocated()) << "released by the stop";
    data("1\n5 6\n2 3 1.E-3\n0 1 1 1\n");
    ASSERT_EQ(exit_status_of([] { blprob(); }), -1) << listing() << errors();
    EXPECT_EQ(grini.ngrini, 2);
    EXPECT_EQ(tact2.word(14), 2 * 2 * 3);
    EXPECT_EQ(tact2.word(15), 2 * 2 * 3);
    EXPECT_EQ(prop.nreal, 21);
    EXPECT_EQ(prop.ncopy, 2 * 21);
    EXPECT_EQ(esexe.mexe, 1);
    EXPECT_EQ(plas.nincr, 2);
    // In memory: one block holding the whole profile.
    EXPECT_EQ(matrix.nbloc, 1);
    EXPECT_EQ(matrix.lbloc, asse.nkg);
    EXPECT_EQ(types::isolv, 1) << "the solver choice comes back";
    EXPECT_EQ(elem.ngrpe, 2) << "the groups of the data file come back with their elements' numbers";
    for (int32_t e = 1; e <= 3; ++e) EXPECT_EQ(model::kpgre(e), groups[std::size_t(e - 1)]);
    EXPECT_FALSE(prob_m::vpj.allocated());
    EXPECT_FALSE(prob_m::vkgs.allocated());
    const std::string l = listing();
    EXPECT_NE(l.find("          Nombre maximum d iterations par increment...........:  3\n"), std::string::npos) << l;
    EXPECT_NE(l.find(" NOMBRE DE BLOCS DE RG .............................=       1\n"), std::string::npos) << l;
}

} // namespace
} // namespace voran
