// Group readers of the thermo-poro-mechanical families 45 and 46: the
// parameter counts, the stored forms of the data, the packed non-linearity
// type, model 20's orientation, the shared size records, inactive groups,
// the refused models and data, the stability check and the printed blocks.
#include "families/porous/thermo_poro.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// Model 1 in family 45 after IMOD, INAT: rho E nu rho0 n M kx ky kxy b CE0
// kX kY kXY a0 3am T0.
const std::string kModel1 = "2000. 1.E7 .25 1000. .3 1.E8 1.E-10 1.E-10 0. .9 2.E6 2. 2. 0. 200. 1.E-4 20.";
// Family 46: rho E nu rho0 n M kx ky kz kxy kyz kxz b CE0 kX kY kZ kXY kYZ
// kXZ a0 3am T0.
const std::string kModel1In3d =
    "2000. 1.E7 .25 1000. .3 1.E8 1.E-10 1.E-10 1.E-10 0. 0. 0. .9 2.E6 2. 2. 2. 0. 0. 0. 200. 1.E-4 20.";

class ThermoPoroGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    ThermoPoroGroups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        reset();
    }
    void reset() {
        kprop.fill(0);
        vprop.fill(-1.0);
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
        vnli = Vnli{};
        poids.load_case = 7;
    }
    void read(const std::string &type, const std::string &text) {
        codl.ndim = type[1] == 'B' ? 2 : 3;
        two_elements(1, type);
        data(text);
        GroupReaderCall c = reader_call(1);
        if (type[1] == 'B')
            prel45(c);
        else
            prel46(c);
    }
    int stops(const std::string &type, const std::string &text) {
        return exit_status_of([&] { read(type, text); });
    }
};

TEST(ThermoPoroCounts, TablesOfBothFamilies) {
    struct Case {
        int32_t imod, n45, n46;
    };
    const Case cases[] = {{1, 16, 22},  {2, 22, 29},  {3, 21, 0},   {4, 0, 0},    {9, 0, 0},    {10, 20, 26},
                          {11, 18, 24}, {20, 21, 29}, {24, 20, 25}, {27, 37, 43}, {28, 30, 35}, {31, 30, 30},
                          {34, 29, 37}, {39, 21, 32}, {41, 23, 20}, {42, 19, 25}, {43, 21, 20}, {44, 21, 20},
                          {46, 14, 20}, {48, 26, 20}, {49, 22, 28}, {50, 20, 26}, {51, 0, 0},   {60, 21, 0},
                          {61, 20, 0},  {63, 22, 0},  {67, 26, 0},  {68, 24, 0},  {69, 20, 0},  {70, 22, 0},
                          {75, 23, 0},  {76, 19, 0},  {77, 17, 0},  {78, 0, 0},   {100, 0, 0},  {0, 0, 0},
                          {101, 0, 0},  {-5, 0, 0}};
    for (const Case &t : cases) {
        EXPECT_EQ(kel45(t.imod), t.n45) << t.imod;
        EXPECT_EQ(kel46(t.imod), t.n46) << t.imod;
    }
    const int32_t types[][2] = {{1, 2}, {2, 3}, {3, 2}, {4, 3}, {5, 2}, {6, 2},  {7, 2},  {8, 0},
                                {9, 2}, {10, 0}, {21, 1}, {22, 3}, {23, 3}, {24, 4}, {25, 4}, {26, 0}};
    for (const auto &t : types) EXPECT_EQ(non_linearity_count(t[0]), t[1]) << t[0];
}

TEST_F(ThermoPoroGroups, StoredFormsOfModel1) {
    read("OBQ8    ", "1 1 " + kModel1 + "\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(kprop(3), 0);
    EXPECT_DOUBLE_EQ(vprop(6), 1e-8);
    EXPECT_DOUBLE_EQ(vprop(11), 2e6 / 293.0);
    EXPECT_DOUBLE_EQ(vprop(12), 2.0 / 293.0);
    EXPECT_EQ(vprop(14), 0.0);
    EXPECT_EQ(vprop(15), 200.0);
    EXPECT_EQ(vprop(16), 1e-4);
    EXPECT_EQ(vprop(17), 0.0) << "T0 cleared once used";
    EXPECT_EQ(vprop(18), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    // Eight values at the nine points of the Q8 rule, four state blocks.
    EXPECT_EQ(cont.nsig, 72);
    EXPECT_EQ(cont.ncomp, 8);
    EXPECT_EQ(pint.npg_max, 9);
    EXPECT_EQ(pint.lpint, 639);
    EXPECT_EQ(vnli.per_element, 288);
    EXPECT_EQ(vnli.per_point, 32);
    EXPECT_EQ(poids.load_case, 0);
    EXPECT_EQ(listing(), "");
}

TEST_F(ThermoPoroGroups, ZeroBiotModulusAndPlaneStressThickness) {
    read("OBQ4    ", "1 3 2000. 1.E7 .25 1000. .3 0. 1.E-10 1.E-10 0. .9 2.E6 2. 2. 0. 200. 0. 0. 0.25\n");
    EXPECT_EQ(vprop(6), 0.0);
    EXPECT_DOUBLE_EQ(vprop(11), 2e6 / 273.0);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.25);
}

// Plane stress of the models whose terms condense the strain across the
// plate: the orthotropic model 2, model 77 alone and with a type; the
// thickness follows T0.
TEST_F(ThermoPoroGroups, PlaneStressOfTheCondensedModels) {
    struct Case {
        const char *record;
        int32_t imod, imnl, thickness_at;
    };
    const Case cases[] = {
        {"2 3 2000. 1.E7 1.E7 .25 .25 4.E6 0. 1000. .3 1.E8 1.E-10 1.E-10 0. .9 .9 2.E6 2. 2. 0. 200. 200. 1.E-4 20. "
         "0.5\n",
         2, 0, 0},
        {"77 3 2000. 1.E7 .25 1000. .3 1.E8 1.E-10 1.E-10 0. .9 2.E6 2. 2. 0. 200. 1.E-4 0. 20. 0.5\n", 77, 0, 0},
        {"7722 3 2000. 1.E7 .25 1000. .3 1.E8 1.E-10 1.E-10 0. .9 2.E6 2. 2. 0. 200. 1.E-4 0. 0.01 0.02 0.03 20. "
         "0.5\n",
         77, 22, 0},
    };
    for (const Case &t : cases) {
        reset();
        read("OBQ8    ", t.record);
        EXPECT_EQ(kprop(1), t.imod) << t.record;
        EXPECT_EQ(kprop(2), 3) << t.record;
        EXPECT_EQ(kprop(3), t.imnl) << t.record;
        EXPECT_EQ(vprop(elem.ncm + 1), 0.5) << t.record;
    }
    EXPECT_EQ(vprop(20), 0.03);
}

// A plastic group reads plane stress and its thickness, alone, with a
// permeability or conductivity type or with an elastic type (21, 22), and
// model 43 with its thermal hardening.
TEST_F(ThermoPoroGroups, PlaneStressPlasticGroupsAreRead) {
    struct Case {
        std::string record;
        int32_t imod, imnl;
    };
    const Case cases[] = {{"10 3 " + kModel1 + " 30. 30. 1. 20. 0.25\n", 10, 0},
                          {"109 3 " + kModel1 + " 30. 30. 1. 20. 5. 20. 0.25\n", 10, 9},
                          {"11 3 " + kModel1 + " 1. 20. 0.25\n", 11, 0},
                          {"44 3 " + kModel1 + " 30. 10. 0. 1. 20. 0.25\n", 44, 0},
                          {"1021 3 " + kModel1 + " 30. 30. 1. -100. 20. 0.25\n", 10, 21},
                          {"1022 3 " + kModel1 + " 30. 30. 1. 0. 0. 0. 20. 0.25\n", 10, 22},
                          {"43 3 " + kModel1.substr(0, kModel1.rfind(' ')) + " 1. 100. 1. 1. 0.5 20. 0.25\n", 43, 0}};
    for (const Case &t : cases) {
        reset();
        read("OBQ8    ", t.record);
        EXPECT_EQ(kprop(1), t.imod) << t.record;
        EXPECT_EQ(kprop(2), 3) << t.record;
        EXPECT_EQ(kprop(3), t.imnl) << t.record;
        EXPECT_EQ(vprop(elem.ncm + 1), 0.25) << t.record;
    }
}

TEST_F(ThermoPoroGroups, PackedNonLinearityType) {
    // 1022: model 10 (20 reals) with type 22 (3 reals), then T0.
    std::string rec = "1022 1 " + kModel1.substr(0, kModel1.rfind(' '));
    rec += " 1. 2. 3. 0.5 7. 8. 9. 20.\n";
    read("OBQ8    ", rec);
    EXPECT_EQ(kprop(1), 10);
    EXPECT_EQ(kprop(3), 22);
    EXPECT_EQ(vprop(20), 0.5);
    EXPECT_EQ(vprop(21), 7.0);
    EXPECT_EQ(vprop(23), 9.0);
    EXPECT_EQ(vprop(24), 0.0);
}

TEST_F(ThermoPoroGroups, Model20StoresItsNormalAndBeta) {
    // Model 20: criterion reals 17..19, alpha 30 degrees at 20, beta at 21,
    // then kM and the plastic strain of type 1.
    const std::string head = "201 ";
    const std::string reals = kModel1.substr(0, kModel1.rfind(' ')) + " 1. 2. 3. 30. 0.8 5.E-9 0.1 20.";
    // Plane stress is refused for the plastic models (see the refusals).
    for (const char *inat : {"1 ", "2 "}) {
        reset();
        read("OBQ8    ", head + inat + reals + "\n");
        EXPECT_EQ(kprop(1), 20);
        EXPECT_EQ(kprop(3), 1);
        EXPECT_DOUBLE_EQ(vprop(20), -0.5);
        EXPECT_DOUBLE_EQ(vprop(21), std::sqrt(3.0) / 2.0);
        EXPECT_EQ(vprop(22), 0.0);
        EXPECT_EQ(vprop(23), 0.8) << "beta whatever the problem kind";
        EXPECT_EQ(vprop(24), 5e-9) << "kM after beta";
        EXPECT_EQ(vprop(25), 0.1);
        EXPECT_EQ(vprop(elem.ncm + 1), -1.0);
    }
}

TEST_F(ThermoPoroGroups, StateSizesHoldEveryPointSet) {
    // A group of another family left 7 points of 4 values.
    pint.npg_max = 7;
    cont.ncomp = 4;
    cont.nsig = 28;
    read("OBQ4    ", "1 1 " + kModel1 + "\n");
    EXPECT_GE(cont.nsig, 7 * 8);
    EXPECT_EQ(vnli.per_element, 4 * cont.nsig);
    EXPECT_EQ(vnli.per_point, 32);
}

TEST_F(ThermoPoroGroups, ThreeDimensionalGroups) {
    read("OTH20   ", "1 " + kModel1In3d + "\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_DOUBLE_EQ(vprop(6), 1e-8);
    EXPECT_DOUBLE_EQ(vprop(14), 2e6 / 293.0);
    EXPECT_DOUBLE_EQ(vprop(17), 2.0 / 293.0);
    EXPECT_EQ(vprop(21), 200.0);
    EXPECT_EQ(vprop(23), 0.0);
    EXPECT_EQ(cont.nsig, 12 * 27);
    EXPECT_EQ(pint.lpint, 8910);
    EXPECT_EQ(vnli.per_point, 48);
    EXPECT_EQ(next_data_line(), "NEXT");

    // Model 2: M at 11, the thermal words 20 to 26, PHI less 90 with or
    // without printing.
    const std::string ortho = "2 2000. 1.E7 5.E6 .2 .3 4.E6 30. 60. 1000. .3 1.E8 1. 1. 1. 0. 0. 0. .9 .8 2.E6 2. "
                              "2. 2. 0. 0. 0. 200. 100. 1.E-4 20.\n";
    for (int32_t mexe : {0, 1}) {
        reset();
        esexe.mexe = mexe;
        read("OTH8    ", ortho);
        EXPECT_EQ(vprop(8), -30.0) << mexe;
        EXPECT_DOUBLE_EQ(vprop(11), 1e-8);
        EXPECT_DOUBLE_EQ(vprop(20), 2e6 / 293.0);
        EXPECT_DOUBLE_EQ(vprop(26), 0.0);
        EXPECT_EQ(vprop(30), 0.0);
    }
    const std::string l = listing();
    for (const char *text : {"ORTHOTROPIC LINEAR THERMO-POROELASTICITY", "(plane of orthotropy)", "(axis of orthotropy)",
                             "    60.00000"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
}

TEST_F(ThermoPoroGroups, InactiveGroups) {
    esexe.mexe = 1;
    two_elements(1, "OBQ8    ");
    kprop(elem.ncg - 1) = 0;
    data("NEXT\n");
    GroupReaderCall c = reader_call(1);
    codl.ndim = 2;
    prel45(c);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(vprop(k), 0.0) << k;
    EXPECT_EQ(vprop(17), -1.0);
    EXPECT_EQ(cont.nsig, 72) << "sizes raised for an inactive group too";
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_NE(listing().find("INACTIVE GROUP"), std::string::npos) << listing();
    EXPECT_NE(listing().find("TWO-DIMENSIONAL THERMO-PORO-MECHANICAL ELEMENTS"), std::string::npos);

    ktype(1) = ktype(2) = "OTH8    ";
    codl.ndim = 3;
    vprop.fill(-1.0);
    data("NEXT\n");
    prel46(c);
    for (int32_t k = 1; k <= 22; ++k) EXPECT_EQ(vprop(k), 0.0) << k;
    EXPECT_EQ(vprop(23), -1.0);
    EXPECT_NE(listing().find("ELEMENTS TRIDIMENSIONNELS EN THERMO-PORO-MECANIQUE"), std::string::npos);
}

struct Refusal {
    const char *name;
    const char *type;
    std::string record;
    const char *code; // in the status file
    const char *text; // in the listing ("" none)
};

class ThermoPoroRefusals : public ThermoPoroGroups, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ThermoPoroRefusals, StopWithTheirMessage) {
    const Refusal &t = GetParam();
    EXPECT_EQ(stops(t.type, t.record), 1);
    EXPECT_NE(status_file().find(t.code), std::string::npos) << status_file();
    EXPECT_NE(listing().find(t.text), std::string::npos) << listing();
}

std::string model1_with(int pos, const std::string &value) {
    std::string s = kModel1;
    std::size_t start = 0;
    for (int k = 1; k < pos; ++k) start = s.find(' ', start) + 1;
    const std::size_t end = s.find(' ', start);
    return s.replace(start, end - start, value);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ThermoPoroRefusals,
    ::testing::Values(
        Refusal{"Model3", "OBQ8    ", "3 1 " + kModel1 + "\n", "1001", "IMOD"},
        Refusal{"Model76In3d", "OTH8    ", "76 " + kModel1In3d + "\n", "1001", "IMOD"},
        Refusal{"ModelAbove100", "OBQ8    ", "0 1 20.\n", "504", ""},
        Refusal{"NoCount", "OBQ8    ", "5 1 20.\n", "504", ""},
        Refusal{"NoCount51", "OBQ8    ", "51 1 20.\n", "504", ""},
        Refusal{"NoCount78", "OBQ8    ", "78 1 20.\n", "504", ""},
        Refusal{"NoCountIn3d", "OTH8    ", "60 20.\n", "504", ""},
        Refusal{"TooShort46", "OBQ8    ", "46 1 " + kModel1 + "\n", "504", ""},
        Refusal{"TooShort43In3d", "OTH8    ", "43 " + kModel1In3d + "\n", "504", ""},
        Refusal{"CriterionWithoutEvaluation", "OBQ8    ", "16 1 " + kModel1 + "\n", "504", ""},
        Refusal{"Viscoplastic62", "OBQ8    ", "62 1 " + kModel1 + "\n", "504", ""},
        Refusal{"Oriented39In3d", "OTH8    ", "39 " + kModel1In3d + "\n", "504", ""},
        Refusal{"NoUpdate70", "OBQ8    ", "70 1 " + kModel1 + "\n", "504", ""},
        Refusal{"Inat4", "OBQ8    ", "1 4 " + kModel1 + "\n", "1001", "INAT"},
        Refusal{"Imnl10", "OBQ8    ", "1010 1 " + kModel1 + "\n", "1001", "IMNL"},
        Refusal{"Imnl26", "OBQ8    ", "1026 1 " + kModel1 + "\n", "1001", "IMNL"},
        // Under plane stress the models without a material routine and the
        // unknown types stop as they do in plane strain.
        Refusal{"PlaneStressModel76", "OBQ8    ", "76 3 " + kModel1 + " 0.5\n", "1001", "IMOD"},
        Refusal{"PlaneStressUnknownType", "OBQ8    ", "1026 3 " + kModel1 + " 30. 30. 1. 20. 0.5\n", "1001",
                "IMNL"},
        Refusal{"NegativeBiotModulus", "OBQ8    ", "1 1 " + model1_with(6, "-1.E8") + "\n", "125",
                "Not a valid Biot incompressibility modulus"},
        Refusal{"ReferenceTemperature", "OBQ8    ", "1 1 " + model1_with(17, "-300.") + "\n", "124",
                "Not a valid reference temperature"},
        Refusal{"TenNodeTriangle", "OBT10   ", "1 1 " + kModel1 + "\n", "601", ""},
        // The Cam-Clay return of model 18 divides by lambda - kappa and by M.
        Refusal{"CamClayLambdaKappa", "OBQ8    ",
                "18 1 " + kModel1.substr(0, kModel1.rfind(' ')) + " 0.2 0.2 1.2 0.5 10. 0.9 20.\n", "1001",
                "LAMBDA = 2.00000E-01"},
        Refusal{"CamClayM", "OBQ8    ",
                "18 1 " + kModel1.substr(0, kModel1.rfind(' ')) + " 0.2 0.05 0. 0.5 10. 0.9 20.\n", "1001",
                "M = 0.00000E+00"}),
    [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// Unstable data stop after their notice, printed or not; an elastic
// constant outside its range is then refused as every group's value is,
// naming the group and the value (status 1001).
TEST_F(ThermoPoroGroups, StabilityConditions) {
    struct Case {
        int pos;
        const char *value;
        const char *notice;
        const char *refused = nullptr; // the value named with the group
    };
    const Case cases[] = {
        {2, "-1.", "LE MODULE D'YOUNG DOIT ETRE POSITIF", "YOUNG = -1.00000E+00"},
        {3, ".6", "LE COEFFICIENT DE POISSON DOIT ETRE COMPRIS ENTRE -1 ET 0.5", "NU = 6.00000E-01"},
        {3, ".5", "LE COEFFICIENT DE POISSON DOIT ETRE COMPRIS ENTRE -1 ET 0.5", "NU = 5.00000E-01"},
        {3, "-1.", "LE COEFFICIENT DE POISSON DOIT ETRE COMPRIS ENTRE -1 ET 0.5", "NU = -1.00000E+00"},
        {9, "2.E-10", "LA PERMEABILITE DOIT ETRE POSITIVE"},
        {11, "-1.", "LA CHALEUR VOLUMIQUE A DEFORMATIONS CONSTANTES DRAINEES DOIT ETRE POSITIVE"},
        {14, "3.", "LA CONDUCTIBILITE THERMIQUE DOIT ETRE POSITIVE"},
        {16, "1.E-2", "DOIT ETRE INFERIEURE EN MODULE A 0.82619E-02"},
    };
    for (int32_t mexe : {0, 1}) {
        for (const Case &t : cases) {
            reset();
            esexe.mexe = mexe;
            EXPECT_EQ(stops("OBQ8    ", "1 1 " + model1_with(t.pos, t.value) + "\n"), 1) << t.notice;
            const std::string l = listing();
            EXPECT_NE(l.find("* * CONDITIONS SUFFISANTES DE STABILITE THERMODYNAMIQUE NON REMPLIES * *"),
                      std::string::npos)
                << l;
            EXPECT_NE(l.find(t.notice), std::string::npos) << t.notice << "\n" << l;
            if (t.refused == nullptr) {
                EXPECT_NE(errors().find("STOP (TESTAB)"), std::string::npos) << errors();
                continue;
            }
            EXPECT_EQ(status_file(), " 1001\n") << t.notice;
            EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
            EXPECT_NE(screen().find(std::string(" **** ") + t.refused + " incorrect value ****"), std::string::npos)
                << screen();
        }
    }
    // The permeability kx = ky = 1, kxy = 2 has the principal values 3 and -1.
    reset();
    EXPECT_EQ(stops("OBQ8    ", "1 1 " + [] {
                  std::string s = kModel1;
                  return s.replace(s.find("1.E-10 1.E-10 0."), 16, "1. 1. 2.");
              }() + "\n"),
              1);
    EXPECT_NE(listing().find("LA PERMEABILITE DOIT ETRE POSITIVE"), std::string::npos) << listing();
}

TEST_F(ThermoPoroGroups, PrintedModelBlocks) {
    esexe.mexe = 2;
    read("OBQ8    ", "1 1 " + kModel1 + "\n");
    const std::string l = listing();
    for (const char *text :
         {"TWO-DIMENSIONAL THERMO-PORO-MECHANICAL ELEMENTS", "PLANE STRAIN ANALYSIS", "PHYSICAL AND MECHANICAL PROPERTIES",
          "ISOTROPIC LINEAR THERMO-POROELASTICITY", "MECHANICAL CHARACTERISTICS", "FLUID PROPERTIES",
          "THERMAL PROPERTIES", "Phi1 = Lap[ P    +   8.5066E-01 x Teta ]", "Phi2 = Lap[ Teta +  -1.2462E-08 x P ]",
          "Tau1 =   7.7499E+02 x L**2", "Tau2 =   1.0000E+06 x L**2", "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;

    struct Case {
        const char *record;
        std::vector<const char *> texts;
    };
    const std::string common = kModel1.substr(0, kModel1.rfind(' '));
    const Case cases[] = {
        {"1 2 ", {"AXI-SYMMETRICAL STRAIN ANALYSIS"}},
        {"1022 1 ",
         {"THERMO-POROELASTOPLASTICITY", "* * NON LINEARITE DES CARACTERISTIQUES * *",
          "Type de modele de non linearite.....................=   22",
          "LOI LINEAIRE DES MODULES ELASTIQUES FONCTION DE LA TEMPERATURE de type *(1+Coeff.*T)",
          "Coeff. de l'incompressibilite draine......= 0.700000E+01", "Coefficient beta"}},
        {"43 1 ", {"MODELE CAM-CLAY AVEC ECROUISSAGE THERMIQUE", "(Ap)= 0.40000E+01", "Coefficient beta"}},
        {"61 1 ", {"THERMO-POROVISCOPLASTICITY", "Coefficient de viscosite................(1/ETHA)="}},
        {"77 1 ", {"NON-LINEAR THERMO-POROELASTICITY", "Pression de reference du gaz...............(P0g)="}},
    };
    const char *extra[] = {"", " 1. 2. 3. 0.5 7. 8. 9.", " 1. 2. 3. 4. 0.5", " 1. 2. 3. 4.", " -1.E5"};
    int k = 0;
    for (const Case &t : cases) {
        reset();
        esexe.mexe = 1;
        std::string rec = t.record + (k == 0 ? kModel1 : common + extra[k] + " 20.");
        read("OBQ8    ", rec + "\n");
        const std::string lk = listing();
        for (const char *text : t.texts) EXPECT_NE(lk.find(text), std::string::npos) << text << "\n" << lk;
        ++k;
    }
    reset();
    esexe.mexe = 1;
    read("OBQ8    ", "1 3 " + kModel1 + " 0.5\n");
    EXPECT_NE(listing().find("PLANE STRESS ANALYSIS"), std::string::npos) << listing();
}

} // namespace
} // namespace voran
