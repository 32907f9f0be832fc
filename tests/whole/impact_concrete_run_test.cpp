// Whole runs of groups of material model 106 (concrete under impact): ELEM
// reads and prints the model's block (criterion 47 converted, viscosity law
// 51 converted, damage law 61) also with its printing off, and LINE computes
// the blocks elastically under uniaxial tension against sigma L/E (3D),
// sigma L (1 - nu^2)/E (plane strain) and sigma L/E with the thickness of a
// plane-stress group; the reader's refusals end the run with their texts.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran::whole {
namespace {

constexpr double kE = 3e4, kNu = 0.2;

// A unit square MBQ8 (corners, then the mid-sides of 1-2, 2-3, 3-4, 4-1)
// on rollers along x = 0 and y = 0, pulled along x on its edge x = 1 by the
// consistent forces 1, 4, 1 (a traction of 6 per unit thickness).
std::string square(const std::string &material) {
    return "COOR\n0 0\n8 2\n0 0  1 0  1 1  0 1  0.5 0  1 0.5  0.5 1  0 0.5\n"
           "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMBQ8\n1\nconcrete under impact\n" +
           material +
           "\nCOND\n0\nNUL\n2\n1 1\n1 1\n2\n2 4 8\n1 0\n2\n2 2 5\n0 1\n0\n"
           "CHAR\n0\nSOL\n0\n2\n3 2 3 6\n1\n1. 1. 4.\n0\n";
}

// A unit cube MTH8 on rollers on its faces x = 0, y = 0, z = 0, pulled along
// x on its face x = 1 by 1.5 at each corner (a traction of 6).
std::string cube(const std::string &material) {
    return "COOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
           "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\nconcrete under impact\n" +
           material +
           "\nCOND\n0\nNUL\n2\n1 1\n1 1 1\n2\n1 2\n0 1 1\n2\n1 3\n0 0 1\n2\n1 4\n1 0 1\n2\n1 5\n1 1 0\n"
           "2\n1 6\n0 1 0\n2\n1 8\n1 0 0\n0\n"
           "CHAR\n0\nSOL\n0\n2\n4 2 3 6 7\n1\n1.5 1.5 1.5 1.5\n0\n";
}

const char *const kLine = "IMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";

// Criterion 47 (FC 30, FT 3, FBC 34.5, perfect plasticity), viscosity 51
// (E1 2e4, E2 4e4, alpha 0.1, Rt 3), damage 61 (Eult 5e3, Kappa 40).
const char *const kLaws = "47 51 61 2.4 3e4 0.2 30 3 34.5 0 0 0 2e4 4e4 0.1 3 5e3 40";

void expect_near_rel(double v, double want, const std::string &what) {
    EXPECT_LE(std::abs(v - want), 1e-10 * std::abs(want)) << what << ": " << v << " vs " << want;
}

TEST(ImpactConcreteRun, PlaneStrainBlockUnderTension) {
    const Study s = run_voran("EXEC\n" + square(std::string("106 1 ") + kLaws) + kLine);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "    0\n");
    const auto cases = read_listing_cases(s.read("etude_calc.list"), 2);
    ASSERT_EQ(cases.size(), 1u);
    const double u = 6.0 * (1 - kNu * kNu) / kE, v = -kNu * (1 + kNu) * 6.0 / kE;
    for (int n : {2, 3, 6}) expect_near_rel(cases[0].displacements.at(n)[0], u, "u at node " + std::to_string(n));
    for (int n : {3, 4, 7}) expect_near_rel(cases[0].displacements.at(n)[1], v, "v at node " + std::to_string(n));
    // The block of the model, printed although ELEM prints nothing else.
    const std::string l = s.read("etude_calc.list");
    for (const char *text :
         {"\n          * * BETON EN DYNAMIQUE * *\n\n\n                         Caracteristiques Elastiques\n\n\n\n\n"
          "               Masse volumique...........................(PV)= 2.40000E+00\n"
          "               Module d YOUNG.........................(YOUNG)= 3.00000E+04\n"
          "               Coefficient de POISSON.................(POISS)= 2.00000E-01\n\n",
          "               Friction coefficient in compression .......(CFC) =     1.30369\n"
          "               Friction coefficient in tension ...........(CFT) =     0.75777\n"
          "               Friction pressure ..........................(RO) =     3.28571\n",
          "\n\n\n\n                         MODELE BETON AVEC ECROUISSAGE VISQUEUX\n\n\n\n"
          "               Rigidite  (Kappa)...............................= 0.40000E+05\n"
          "               Viscosite (Eta).................................= 0.20000E+07\n"
          "               Augmentation en traction/unites log (alpha).....= 0.10000E+00\n"
          "               Resistance en traction statique (Rt)............= 0.30000E+01\n\n",
          "\n\n\n\n                    LOI D'ENDOMMAGEMENT EXPONENTIEL\n\n\n\n"
          "               Valeur asymptotique du module (Eult)...........= 0.50000E+04\n"
          "               Coefficient de l exponentielle (Kappa).........= 0.40000E+02\n\n"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
    keep_on_failure(s);
}

TEST(ImpactConcreteRun, SolidBlockUnderTensionReadsNoProblemKind) {
    const Study s = run_voran("EXEC\n" + cube(std::string("106 ") + kLaws) + kLine);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto cases = read_listing_cases(s.read("etude_calc.list"), 3);
    ASSERT_EQ(cases.size(), 1u);
    for (int n : {2, 3, 6, 7})
        expect_near_rel(cases[0].displacements.at(n)[0], 6.0 / kE, "u at node " + std::to_string(n));
    for (int n : {3, 4, 7, 8})
        expect_near_rel(cases[0].displacements.at(n)[1], -kNu * 6.0 / kE, "v at node " + std::to_string(n));
    EXPECT_NE(s.read("etude_calc.list").find("Rigidite  (Kappa)...............................= 0.40000E+05"),
              std::string::npos);
    keep_on_failure(s);
}

// Criterion 11 with printing off: no block; the thickness 0.5 on its own
// record doubles the traction.
TEST(ImpactConcreteRun, PlaneStressGroupReadsItsThickness) {
    const Study s = run_voran("EXEC\n" + square("106 3 11 0 0 2.4 3e4 0.2 5.\n0.5") + kLine);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto cases = read_listing_cases(s.read("etude_calc.list"), 2);
    ASSERT_EQ(cases.size(), 1u);
    expect_near_rel(cases[0].displacements.at(2)[0], 12.0 / kE, "u");
    expect_near_rel(cases[0].displacements.at(4)[1], -kNu * 12.0 / kE, "v");
    EXPECT_EQ(s.read("etude_calc.list").find("BETON EN DYNAMIQUE"), std::string::npos);
    keep_on_failure(s);
}

struct Refusal {
    const char *name;
    bool plane;
    const char *material;
    const char *text;
    const char *status;
};

class ImpactConcreteRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ImpactConcreteRefusal, EndsTheRunWithItsText) {
    const Refusal &r = GetParam();
    const Study s = run_voran("EXEC\n" + (r.plane ? square(r.material) : cube(r.material)) + kLine);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), r.status);
    EXPECT_NE((s.screen + s.read("etude_calc.list")).find(r.text), std::string::npos) << s.screen;
    keep_on_failure(s);
}

const Refusal kRefusals[] = {
    {"DruckerPragerCode", true, "106 1 13 0 0 2.4 3e4 0.2 1 2",
     "               Le modele materiel numero  13\n                n'est pas disponible dans RODO", " 9999\n"},
    {"CriterionWithoutScheme", false, "106 39 0 0 2.4 3e4 0.2 1 2 3 4 5 6 7",
     "                         LE SCHEMA N EST PAS DEFINI POUR CE CRITERE", " 9999\n"},
    {"ViscousModuliReversed", true, "106 1 11 51 0 2.4 3e4 0.2 5 4e4 2e4 0.1 3",
     "-Erreur de donnees viscosite le module dynamique est trop faible", " 9999\n"},
    {"ValueNotANumber", false, "106 11 0 0 2.4 3e4 x 5", "IMOD,KPROP(3..5)VPROP(1..NCT", " 1000\n"},
};

INSTANTIATE_TEST_SUITE_P(ImpactConcreteRuns, ImpactConcreteRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran::whole
