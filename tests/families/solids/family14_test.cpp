// Family 14, the prestressed multifibre beams, through its family routines:
// the option codes of elem14 (no points, the codes it refuses, K u in node
// order, the self weight without sliding terms, the fibre pass of code 74
// unchanged by a local frame), the group reader prel14 with an inclined
// fibre before a straight one and its refusals, and the printer impr14.
#include "families/beams/multifibre.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/local_frames.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::max_abs;

constexpr double kE = 3.0e10, kNu = 0.2, kRho = 2500.0;

// Internal position of node-order position p.
int32_t internal_of(int32_t p) { return p <= 6 ? p : p == 7 ? 13 : p <= 13 ? p - 1 : 14; }

// ----------------------------------------------------------------- elem14

class PrestressedBeamElement : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    PrestressedBeamElement() : ElementWork(2, 14) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 0;
        plas = Plas{};
        cont.nsig = 4 * 6 + 21;
        kprop.fill(0);
        vprop.fill(0.0);
        vke.fill(0.0);
        vfe.fill(0.0);
        vpts.fill(0.0);
        vlong.fill(0.0);
        // Two laws, the second one of the inclined fibre (law type 20).
        kprop(1) = 5;
        kprop(2) = 5;
        kprop(3) = 4;
        kprop(4) = 2;
        kprop(5) = 1;
        kprop(6) = 0;
        kprop(7) = 20;
        kprop(8) = 3;
        for (int32_t o : {0, 3}) {
            vprop(o + 1) = kRho;
            vprop(o + 2) = kE;
            vprop(o + 3) = kNu;
        }
        FView<double> g = vpg();
        g(3) = 0.3;
        g(4) = 0.9;
        g(5) = -0.2;
        g(7) = 1.0;
        // An inclined fibre first, then three straight ones.
        const double entries[] = {2, 1e-3, 0.1, 0.1, -0.1, 0.05, 1, 0.02, 0.1, -0.1, 1, 0.03, -0.1, 0.1,
                                  1, 0.02, -0.1, -0.1};
        for (int32_t k = 0; k < 18; ++k) g(9 + k) = entries[k];
        for (int32_t n = 0; n < 2; ++n) {
            vcore(3 * n + 1) = 0.5 + n;
            vcore(3 * n + 2) = -1.0 + 2 * n;
            vcore(3 * n + 3) = 2.0 + 2 * n;
        }
        for (int32_t i = 1; i <= 28; ++i) vdle(i) = 1e-4 * (i + 1) * (i % 2 == 0 ? 1 : -1);
    }
    void TearDown() override {
        plas = Plas{};
        cont = Cont{};
        ModelSandbox::TearDown();
    }
    FView<double> vpg() { return vprop.at(elem.ncm + 1); }
    ElementCall element(int32_t icod) {
        ElementCall c = element_call(5, 2, 14, "PP2");
        c.icod = icod;
        return c;
    }
    double packed(int32_t i, int32_t j) { return i <= j ? vke(j * (j - 1) / 2 + i) : vke(i * (i - 1) / 2 + j); }
};

TEST_F(PrestressedBeamElement, PointCodesAndCodesWithNothingToDo) {
    for (int32_t icod : {1, 11, 12}) {
        ElementCall c = element(icod);
        c.npi = 7;
        elem14(c);
        EXPECT_EQ(c.npi, 0);
    }
    for (int32_t icod : {9, 4, 75}) {
        vfe.fill(3.0);
        vke.fill(4.0);
        ElementCall c = element(icod);
        elem14(c);
        for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(vfe(k), 3.0) << icod;
        EXPECT_EQ(vke(1), 4.0) << icod;
    }
}

// The combined matrix of the time-stepping modules is not offered: the run
// stops instead of assembling what the caller left in the arrays.
TEST_F(PrestressedBeamElement, CombinedMatrixCodesStop) {
    for (int32_t icod : {24, 624}) {
        const size_t before = errors().size();
        ElementCall c = element(icod);
        EXPECT_EQ(exit_status_of([&] { elem14(c); }), 1) << icod;
        EXPECT_NE(errors().substr(before).find("     ICOD=" + std::to_string(icod) +
                                               " : Non implemente pour les poutres multifibres"),
                  std::string::npos)
            << errors();
    }
}

// Code 6: the stiffness of rig14 in node order, packed, times the values.
TEST_F(PrestressedBeamElement, StiffnessTimesValuesInNodeOrder) {
    FArray<double> k(14 * 14), none(1);
    rig14(kprop.view(), vdle.view(), vprop.view(), vpg(), vcore.view(), none.view(), k.view(), 2);
    ElementCall c = element(6);
    elem14(c);
    const double size = max_abs(k);
    for (int32_t j = 1; j <= 14; ++j)
        for (int32_t i = 1; i <= j; ++i)
            EXPECT_NEAR(packed(i, j), k(internal_of(i) + 14 * (internal_of(j) - 1)), 1e-12 * size) << i << " " << j;
    for (int32_t i = 1; i <= 14; ++i) {
        double f = 0.0;
        for (int32_t j = 1; j <= 14; ++j) f += k(internal_of(i) + 14 * (internal_of(j) - 1)) * vdle(j);
        EXPECT_NEAR(vfe(i), f, 1e-12 * size) << i;
    }
}

TEST_F(PrestressedBeamElement, SelfWeightHasNoSlidingTerms) {
    vlong(1) = 0.0;
    vlong(2) = 0.0;
    vlong(3) = -9.81;
    ElementCall c = element(8);
    elem14(c);
    EXPECT_EQ(vfe(7), 0.0);
    EXPECT_EQ(vfe(14), 0.0);
    EXPECT_NE(vfe(3), 0.0);
    EXPECT_NE(vfe(10), 0.0);
}

// The residual passes turn the values of a node with a local frame to the
// global axes: the fibre states of code 54 are those of the same motion
// given without frame.
TEST_F(PrestressedBeamElement, FibreUpdatesAreTheSameWithALocalFrame) {
    // One law of model 11 that stays elastic; four straight fibres.
    kprop(4) = 1;
    kprop(5) = 11;
    vprop(4) = 1e12;
    const double entries[] = {1, 0.01, 0.1, 0.1, 1, 0.02, 0.1, -0.1, 1, 0.03, -0.1, 0.1, 1, 0.02, -0.1, -0.1};
    for (int32_t k = 0; k < 16; ++k) vpg()(9 + k) = entries[k];
    vdle(7) = vdle(14) = 0.0;
    FArray<double> saved(14);
    for (int32_t k = 1; k <= 14; ++k) saved(k) = vdle(k);
    ElementCall plain = element(54);
    elem14(plain);
    std::vector<double> without(vlong.data(), vlong.data() + 200), stresses(vpts.data(), vpts.data() + 45);
    double size = 0.0;
    for (double v : stresses) size = std::max(size, std::fabs(v));
    ASSERT_GT(size, 0.0);
    // Node 2 in a frame: its values given in that frame.
    vlong.fill(0.0);
    vpts.fill(0.0);
    krep(1) = 2;
    vrep(1) = 30.0;
    vrep(2) = -20.0;
    FArray<double> internal(14);
    for (int32_t p = 1; p <= 14; ++p) internal(internal_of(p)) = saved(p);
    tradep(internal.view(), 6, 3, 1, 1, krep.view(), vrep.view());
    for (int32_t p = 1; p <= 14; ++p) vdle(p) = internal(internal_of(p));
    ElementCall framed = element(54);
    framed.nrep = 1;
    elem14(framed);
    for (size_t k = 0; k < without.size(); ++k) EXPECT_NEAR(vlong(int64_t(k) + 1), without[k], 1e-9 * size) << k;
    for (size_t k = 0; k < stresses.size(); ++k) EXPECT_NEAR(vpts(int64_t(k) + 1), stresses[k], 1e-9 * size) << k;
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(vfe(k), 0.0);
}

// Code 91 takes from the vector the forces of the stored fibre stresses:
// minus what code 50 gives on the same stresses.
TEST_F(PrestressedBeamElement, FibreForcesAreTakenFromTheVector) {
    for (int32_t k = 1; k <= 45; ++k) vpts(k) = 1e3 * std::sin(0.7 * k);
    ElementCall residual = element(50);
    elem14(residual);
    const std::vector<double> f(vfe.data(), vfe.data() + 14);
    for (int32_t i = 1; i <= 28; ++i) vdle(i) = 1e-4 * (i + 1) * (i % 2 == 0 ? 1 : -1);
    vfe.fill(1.0);
    ElementCall forces = element(91);
    elem14(forces);
    double size = 0.0;
    for (double v : f) size = std::max(size, std::fabs(v));
    ASSERT_GT(size, 0.0);
    for (int32_t k = 1; k <= 14; ++k) EXPECT_NEAR(vfe(k), 1.0 - f[size_t(k - 1)], 1e-12 * size) << k;
}

// ----------------------------------------------------------------- prel14

class PrestressedBeamGroup : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    PrestressedBeamGroup() : GroupWork(4) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        testing::three_beams_and_one(*this, "PP", 3, {0, 0, 0, 2, 0, 0, 4, 1, 0, 9, 9, 9});
        kpgre(3) = 2;
        esexe.mexe = 1;
        cont = Cont{};
        pint = Pint{};
        gespou = Gespou{};
        couche = Couche{};
    }
    void TearDown() override {
        gespou = Gespou{};
        couche = Couche{};
        esexe.mexe = 0;
        ModelSandbox::TearDown();
    }
    int read(const std::string &records) {
        data(records + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { prel14(c); });
    }
    FView<double> vpg() { return vprop.at(elem.ncm + 1); }
};

// Law 20 (a plane of weakness) with its nine reals: c, phi, psi, then the
// normal (4, 0, 0).
const std::string kTwoLaws = "5 5\n3\n2\n1\n2500. 3e10 0.2\n20\n7800. 2e11 0.3 1 2 3 4 0 0\n0 0 0 2 0 0 0 1e-3\n";

TEST_F(PrestressedBeamGroup, ReadsAnInclinedFibreBeforeAStraightOne) {
    EXPECT_EQ(read(kTwoLaws + "0.01 0.1 0.05 1\n0.002 0.1 0.0 2 0.2 -0.05 9\n0.01 -0.1 0.05 1"), -1) << screen();
    EXPECT_EQ(next_data_line(), "NEXT");
    const int32_t want[8] = {5, 5, 3, 2, 1, 0, 20, 3};
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(kprop(k), want[k - 1]) << k;
    FView<double> g = vpg();
    const double entries[] = {1, 0.01, 0.1, 0.05, 2, 0.002, 0.1, 0.0, 0.2, -0.05, 1, 0.01, -0.1, 0.05};
    for (int32_t k = 0; k < 14; ++k) EXPECT_EQ(g(9 + k), entries[k]) << k;
    // The axis made a unit vector; Ip about the origin of the three fibres
    // (the inclined one at its first node), the factor J / Ip.
    EXPECT_EQ(g(4), 1.0);
    const double ip = 0.01 * 0.0125 + 0.002 * 0.01 + 0.01 * 0.0125;
    EXPECT_NEAR(g(8), ip, 1e-15);
    EXPECT_NEAR(g(7), 1e-3 / ip, 1e-9);
    EXPECT_EQ(gespou.value, 1);
    EXPECT_GE(cont.nsig, 6 * 3 + 21);
    EXPECT_GE(pint.npg_max, 6);
    EXPECT_EQ(rgdt.nnel, 2);
    EXPECT_EQ(couche.value, 18);
    const std::string l = listing();
    for (const char *text : {"GROUPE N0 :  1", "( ELEMENTS DE POUTRE 3D MULTIFIBRES )",
                             "NOMBRE D ELEMENTS DU GROUPE .....................=      2",
                             "                2   A= 2.00000E-03  LOI.  2",
                             "                                            YL= 2.00000E-01 ZL=-5.00000E-02",
                             "                3   A= 1.00000E-02  Y=-1.00000E-01  Z= 5.00000E-02  LOI.  1"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
}

// A concrete-in-dynamics law (model 106): von Mises 11 with viscosity 51
// (its moduli converted) and damage 61, NCT = 10 reals from word 1; the
// law slots hold ILOIP, ILOIV, ILEND and the offset; the sub-laws printed.
TEST_F(PrestressedBeamGroup, DynamicConcreteLawWithItsSubLaws) {
    ASSERT_EQ(read("106 5\n1\n1\n1 11 51 61\n2.4 3e4 0.2 5. 2e4 4e4 0.1 3. 5e3 40.\n0 0 0 2 0 0 0 1e-3\n"
                   "0.01 0.1 0.05 1"),
              -1)
        << screen() << listing();
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(kprop(6), 11);
    EXPECT_EQ(kprop(7), 51);
    EXPECT_EQ(kprop(8), 61);
    EXPECT_EQ(kprop(9), 0);
    const std::vector<double> laws{2.4, 3e4, 0.2, 5.0, 4e4, 2e6, 0.1, 3.0, 5e3, 40.0};
    for (size_t k = 0; k < laws.size(); ++k) EXPECT_DOUBLE_EQ(vprop(int32_t(k + 1)), laws[k]) << k + 1;
    imp146(kprop.view(), vprop.view());
    const std::string l = listing();
    for (const char *text : {"MODELE BETON AVEC ECROUISSAGE VISQUEUX",
                             "Rigidite  (Kappa)...............................= 0.40000E+05",
                             "LOI D'ENDOMMAGEMENT EXPONENTIEL"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
}

struct Refusal {
    const char *name;
    std::string records;
    const char *message;
    int32_t status;
};

class PrestressedBeamRefusals : public PrestressedBeamGroup, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PrestressedBeamRefusals, StopWithTheirMessage) {
    const Refusal &r = GetParam();
    EXPECT_EQ(read(r.records), 1);
    EXPECT_NE((screen() + listing()).find(r.message), std::string::npos) << screen() << listing();
    if (r.status != 0) {
        EXPECT_NE(status_file().find(std::to_string(r.status)), std::string::npos) << status_file();
    }
}

const Refusal kRefusals[] = {
    {"GroupWithoutFibres", "1 5", "The behaviour model 1 is not available", 504},
    {"MoreLawsThanFibres", "5 5\n2\n3", "NLOIS>NFIBRES,CAS IMPOSSIBLE", 0},
    {"LawOutOfTheTable", "5 5\n2\n1\n121", "The behaviour model 121 is not available", 504},
    {"FibreLawOutOfTheGroup", kTwoLaws + "0.01 0.1 0.05 3\n", "LOI must name one of the group's 2 laws", 1001},
    {"NullAxis", "5 5\n1\n1\n1\n1. 2e11 0.3\n0 0 0 0 0 0 0 1e-3\n0.01 0.1 0.05 1\n",
     "Incorrect data: direction of first principal inertia direction / group no 1", 127},
    {"DegenerateSection", "5 5\n1\n1\n1\n1. 2e11 0.3\n0 0 0 1 0 0 0 0\n0.01 0 0 1\n",
     "degenerate fibre section", 1001},
    {"DynamicCriterionWithoutScheme", "106 5\n1\n1\n1 39 0 0\n", "LE SCHEMA N EST PAS DEFINI POUR CE CRITERE", 9999},
    {"DynamicCriterionOutOfTheTable", "106 5\n1\n1\n1 121 0 0\n", "     Le modele materiel numero 121\n", 0},
    {"DynamicDamageWithoutAsymptoticModulus", "106 5\n1\n1\n1 11 0 61\n2.4 3e4 0.2 5. 0. 1e3\n",
     "EULT = 0.00000E+00", 1001},
};

INSTANTIATE_TEST_SUITE_P(PrestressedBeams, PrestressedBeamRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// ----------------------------------------------------------------- impr14

TEST_F(PrestressedBeamGroup, PrinterTakesTheEndForcesAfterTheFibres) {
    cont.nsig = 81; // 10 fibres: 60 fibre values, 14 end forces
    FArray<double> vsig(81 * 4);
    for (int32_t k = 1; k <= 81 * 4; ++k) vsig(k) = k % 81;
    FArray<int32_t> kimrc{1, 0, 1, 1};
    kprop(3) = 10;
    PrinterCall p = printer_call(1, vsig, kimrc);
    impr14(p);
    const std::string l = listing();
    EXPECT_NE(l.find("RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU GROUPE :  1(FAMILLE 14 : POUTRE 3D "
                     "MULTIFIBRES/PRECONTRAINTE .)"),
              std::string::npos)
        << l;
    // N at node 1 = value 61, at node 2 = 68; FP at node 2 = value 74.
    EXPECT_NE(l.find("       1    0.610E+02  0.680E+02    0.620E+02  0.690E+02    0.630E+02  0.700E+02    0.670E+02  "
                     "0.740E+02"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("       1    0.640E+02  0.710E+02    0.650E+02  0.720E+02    0.660E+02  0.730E+02\n"),
              std::string::npos)
        << l;
    // Element 2 is not selected, element 4 belongs to group 2.
    EXPECT_EQ(l.find("       2    "), std::string::npos);
    EXPECT_EQ(l.find("       4    "), std::string::npos);
}

} // namespace
} // namespace voran
