// Listing print of the multiphase material data, line by line, with the
// value of position k equal to k so that each line shows where it reads.
#include "laws/porous/multiphase.hpp"

#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// E12.5 of a whole number 1 to 99.
std::string e12(int k) {
    // The mantissa lies in [0.1, 1), so the exponent equals the number of digits: 7 becomes "
    // 0.70000E+01" and 27 becomes " 0.27000E+02", both twelve characters wide. A three-digit k
    // would break the width.
    const std::string digits = std::to_string(k);
    return k < 10 ? " 0." + digits + "0000E+01" : " 0." + digits + "000E+02";
}

// The number at the end of the line is the position that was read, so a shifted read shows up as a
// wrong value next to a correct label.
std::string value_line(const std::string &label, int k) { return std::string(15, ' ') + label + e12(k); }
// Columns count from 1, so column 16 puts fifteen blanks in front and lines up with the labels of
// value_line. The column must be at least 1, because column - 1 is converted to an unsigned size.
std::string text(int column, const std::string &t) { return std::string(static_cast<std::size_t>(column - 1), ' ') + t; }

// Blank lines inside the text are kept as empty strings, since the vertical spacing of the listing
// is part of what is compared. A final newline adds no extra entry, and empty text gives an empty
// vector.
std::vector<std::string> split(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Fixture that prints once through impens and compares the captured screen text as whole lines, so
// labels, indentation, spacing and values are checked together.
class MultiphasePrint : public lawtest::StopTest {
  protected:
    // Fills positions 1 to count with their own numbers, so count must not exceed 40. The number
    // of phases goes in twice, in kp(3) and as an argument, and the two must agree. The whole
    // captured screen is returned, which suits one print per test.
    std::vector<std::string> print(int32_t imod, int32_t nph, int32_t count) {
        FArray<double> v(40);
        for (int32_t k = 1; k <= count; ++k) v(k) = k;
        FArray<int32_t> kp(3);
        kp(1) = imod;
        kp(3) = nph;
        impens(kp.view(), v.view(), 2, nph);
        return split(screen());
    }
    void expect_lines(const std::vector<std::string> &got, const std::vector<std::string> &want) {
        // The size is asserted first because the loop indexes got by the length of want. On a
        // mismatch the full screen text is shown, as a single inserted line would shift the rest.
        ASSERT_EQ(got.size(), want.size()) << screen();
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    }
};

void add(std::vector<std::string> &v, std::initializer_list<std::string> lines) { v.insert(v.end(), lines); }

// The twenty lines that the full listings of models 1, 6 and 77 share. They use up positions 1 to
// 3, so the caller's own values start at 4. The underlines match their titles in length: 36, 27
// and 33 characters.
std::vector<std::string> head() {
    return {text(11, "1) LOI DE COMPORTEMENT MACROSCOPIQUE"),
            text(11, std::string(36, '=')),
            "",
            "",
            "",
            text(6, "CARACTERISTIQUES MECANIQUES"),
            text(6, std::string(27, '-')),
            "",
            "",
            "",
            "",
            value_line("Masse volumique.............................(PV)=", 1),
            value_line("Module d'Young draine....................(YOUNG)=", 2),
            value_line("Coefficient de poisson draine............(POISS)=", 3),
            "",
            "",
            text(6, "CARACTERISTIQUES HYDROGEOLOGIQUES"),
            text(6, std::string(33, '-')),
            "",
            ""};
}

// The two blank lines on either side belong to the heading, so callers add none around it
// themselves.
std::vector<std::string> thermal_heading() {
    return {"", "", text(6, "CARACTERISTIQUES THERMIQUES"), text(6, std::string(27, '-')), "", ""};
}

// A symmetric plane tensor takes three consecutive positions in the order xx, yy, xy. With first =
// 11 the lines carry 11, 12 and 13, and the next tensor starts at 14.
void tensor(std::vector<std::string> &v, int first) {
    add(v, {value_line("Coefficient selon OX........................(KX)=", first),
            value_line("Coefficient selon OY........................(KY)=", first + 1),
            value_line("Coefficient selon OXY......................(KXY)=", first + 2)});
}

// For two phases the positions run: densities 4-5, porosities 6-7, Biot moduli 8-10, three
// permeability tensors 11-19, Biot coefficients 20-21 and thermal data 22-28.
TEST_F(MultiphasePrint, LinearModelWithTwoPhases) {
    std::vector<std::string> w = head();
    add(w, {"", text(16, "Masses volumiques (RO):"),
            value_line("fluide 1...................................(RO1)=", 4),
            value_line("fluide 2...................................(RO2)=", 5), "",
            text(16, "Porosites initiales (POR):"), value_line("fluide 1..................................(POR1)=", 6),
            value_line("fluide 2..................................(POR2)=", 7), "",
            text(16, "Matrice des modules de compressibilite de Biot (N):"), std::string(58, ' ') + "(N11)=" + e12(8),
            std::string(58, ' ') + "(N22)=" + e12(9), std::string(58, ' ') + "(N12)=" + e12(10), "",
            text(16, "Matrices des tenseurs de permeabilite (K):")});
    // The diagonal pairs come before the cross pair, the same order as the moduli N11, N22, N12
    // above. The tensor of pair 12 therefore starts at 11 + 3 * 2 = 17.
    const char *pairs[] = {"11", "22", "12"};
    for (int k = 0; k < 3; ++k) {
        add(w, {"", text(16, std::string("Tenseur de permeabilite (K") + pairs[k] + "):")});
        tensor(w, 11 + 3 * k);
    }
    add(w, {"", text(16, "Coefficients de Biot (b):"), value_line("fluide 1....................................(b1)=", 20),
            value_line("fluide 2....................................(b2)=", 21)});
    const std::vector<std::string> th = thermal_heading();
    w.insert(w.end(), th.begin(), th.end());
    add(w, {"", text(16, "Rapport, par la temperature de reference T0, de:"),
            value_line("Chaleur volumique a def. cste drainee...(CE0/T0)=", 22), "",
            value_line("Coefficient de conductivite selon OX.....(kX/T0)=", 23),
            value_line("Coefficient de conductivite selon OY.....(kY/T0)=", 24),
            value_line("Coefficient de conductivite selon OXY...(kXY/T0)=", 25), "",
            text(16, "Rapport, par la temperature de reference T0, de:"),
            value_line("Chaleur latente des deformations drainees...(a0)=", 26), "",
            text(16, "Chaleurs latentes de pression a def. constantes (3*am):"),
            value_line("fluide 1.................................(3*am1)=", 27),
            value_line("fluide 2.................................(3*am2)=", 28)});
    expect_lines(print(1, 2, 28), w);
}

// Three fluids share two porosities and three tensors here: liquid at 10-12, gas mixture at 13-15
// and relative diffusion at 16-18. The thermal data fill 19-26, and the fluid data close the list
// at 27-34 under their own title.
TEST_F(MultiphasePrint, ThreeFluidModel) {
    std::vector<std::string> w = head();
    add(w, {"", text(16, "Masses volumiques (RO):"),
            value_line("fluide 1...................................(RO1)=", 4),
            value_line("fluide 2...................................(RO2)=", 5),
            value_line("fluide 3...................................(RO3)=", 6), "",
            text(16, "Porosites initiales (POR):"), value_line("fluide 1..................................(PORL)=", 7),
            value_line("fluide 2 ou 3 (melange)...................(PORG)=", 8), "",
            text(16, "Matrice des modules de compressibilite de Biot (N):"),
            value_line("Coefficient initial du liquide (fluide 1)..(NLL)=", 9), "",
            text(16, "Tenseur de permeabilite du fluide 1 :")});
    tensor(w, 10);
    add(w, {"", text(16, "Tenseur de permeabilite du melange des fluides 2+3 :")});
    tensor(w, 13);
    // The diffusion title follows the mixture tensor directly, without the blank line that
    // precedes the two permeability titles.
    add(w, {text(16, "Tenseur de diffusion relatif ( Fick ) des fluides 2-3 :")});
    tensor(w, 16);
    const std::vector<std::string> th = thermal_heading();
    w.insert(w.end(), th.begin(), th.end());
    add(w, {"", text(16, "Rapport, par la temperature de reference T0, de:"),
            value_line("Chaleur volumique a def. cste drainee...(CE0/T0)=", 19), "",
            value_line("Coefficient de conductivite selon OX.....(kX/T0)=", 20),
            value_line("Coefficient de conductivite selon OY.....(kY/T0)=", 21),
            value_line("Coefficient de conductivite selon OXY...(kXY/T0)=", 22), "",
            text(16, "Rapport, par la temperature de reference T0, de:"),
            value_line("Chaleur latente des deformations drainees...(a0)=", 23), "",
            text(16, "Chaleurs latentes de pression a def. constantes (3*am):"),
            value_line("fluide 1.................................(3*am1)=", 24),
            value_line("fluide 2.................................(3*am2)=", 25),
            value_line("fluide 3.................................(3*am3)=", 26), "",
            text(11, "* * DONNEES DE 3 FLUIDES A L'ECHELLE MICROSCOPIQUE * *"), "", "", "",
            text(16, "Fluide 1       : liquide incompressible"),
            text(16, "Fluides 2 et 3 : melanges de gaz parfaits (vapeur+air)"), "",
            value_line("Pression de reference du liquide...........(P0l)=", 27),
            value_line("Pression de reference de la vapeur.........(P0v)=", 28),
            value_line("Pression de reference de l'air.............(P0a)=", 29),
            value_line("Temperature ABSOLUE de reference (Kelvin)...(T0)=", 30),
            value_line("Chaleur massique a pr. cste de la vapeur...(Cpv)=", 31),
            value_line("Chaleur massique a pr. cste de l'air.......(Cpa)=", 32),
            value_line("Chaleur latente de changement de phase a T0. (L)=", 33),
            value_line("Coef. de la loi de changement de phase......(Mu)=", 34)});
    expect_lines(print(6, 3, 34), w);
}

// Position 23 is filled as well, but the expected text ends with position 22. Printing the curve
// parameter would add a line and fail the size check.
TEST_F(MultiphasePrint, LiquidGasModelStopsBeforeTheCurve) {
    std::vector<std::string> w = head();
    add(w, {"", value_line("Masse volumique du liquide.................(ROl)=", 4),
            value_line("Pression de reference du liquide...........(P0l)=", 5),
            value_line("Inverse du module de compression du liquide.(Cl)=", 6),
            value_line("Masse volumique du gaz.....................(ROg)=", 7),
            value_line("Pression de reference du gaz...............(P0g)=", 8), "",
            value_line("Porosite totale initiale...................(POR)=", 9), "",
            text(16, "Tenseur de permeabilite intrinseque :")});
    tensor(w, 10);
    add(w, {"", value_line("Viscosite dynamique du liquide.............(Mul)=", 13),
            value_line("Viscosite dynamique du gaz.................(Mug)=", 14)});
    const std::vector<std::string> th = thermal_heading();
    w.insert(w.end(), th.begin(), th.end());
    add(w, {"", value_line("Temperature ABSOLUE de reference (Kelvin)...(T0)=", 15), "",
            value_line("Chaleur volumique a def. cste drainee......(CE0)=", 16),
            value_line("Chaleur massique a pr. cste du liquide.....(Cpl)=", 17),
            value_line("Chaleur massique a pr. cste du gaz.........(Cpg)=", 18), "",
            value_line("Coefficient de conductivite selon OX........(kX)=", 19),
            value_line("Coefficient de conductivite selon OY........(kY)=", 20),
            value_line("Coefficient de conductivite selon OXY......(kXY)=", 21), "",
            value_line("Coef. de dilatation vol. du liquide.....(3*alpl)=", 22)});
    expect_lines(print(77, 2, 23), w);
}

// With one phase there are no cross pairs, so the loops over pairs must run once. The count checks
// this without repeating the listing, and the last line shows that the positions still add up: the
// final latent heat is at 16.
TEST_F(MultiphasePrint, LinearModelWithOnePhase) {
    const std::vector<std::string> got = print(1, 1, 16);
    int n_lines = 0, k_lines = 0;
    for (const std::string &l : got) {
        if (l.find("(N11)=") != std::string::npos) ++n_lines;
        if (l.find("(K11):") != std::string::npos) ++k_lines;
    }
    EXPECT_EQ(n_lines, 1);
    EXPECT_EQ(k_lines, 1);
    EXPECT_EQ(got.back(), value_line("fluide 1.................................(3*am1)=", 16));
}

// The microscopic data of the fluids under their own heading: the
// three-fluid block (selector 1), the per-fluid blocks of two fluids at
// column 41 (selector 2) and the two-fluid block (selector 3); values k at
// position k.
TEST_F(MultiphasePrint, MicroscopicData) {
    const std::vector<std::string> heading{text(11, "2) LOI DE COMPORTEMENT MICROSCOPIQUE"),
                                           text(11, std::string(36, '=')), "", "", ""};
    // The per-fluid lines are indented by forty blanks rather than the fifteen of value_line,
    // because they continue a title printed above them.
    const auto fluid = [](const std::string &label, int k) { return std::string(40, ' ') + label + e12(k); };
    // Indexed by selector - 1. The empty last entry belongs to selector 4, for which the heading
    // is expected and nothing after it.
    const std::vector<std::vector<std::string>> blocks{
        {"", text(11, "* * DONNEES DE 3 FLUIDES A L'ECHELLE MICROSCOPIQUE * *"), "", "", "",
         text(16, "Fluide 1       : liquide incompressible"),
         text(16, "Fluides 2 et 3 : melanges de gaz parfaits (vapeur+air)"), "",
         value_line("Pression de reference du liquide...........(P0l)=", 1),
         value_line("Pression de reference de la vapeur.........(P0v)=", 2),
         value_line("Pression de reference de l'air.............(P0a)=", 3),
         value_line("Temperature ABSOLUE de reference (Kelvin)...(T0)=", 4),
         value_line("Chaleur massique a pr. cste de la vapeur...(Cpv)=", 5),
         value_line("Chaleur massique a pr. cste de l'air.......(Cpa)=", 6),
         value_line("Chaleur latente de changement de phase a T0. (L)=", 7),
         value_line("Coef. de la loi de changement de phase......(Mu)=", 8)},
        {"", text(16, "Module de compressibilite (K):"), fluid("du fluide 1........(K1)=", 1),
         fluid("du fluide 2........(K2)=", 2), "", text(16, "Chaleur massique a pr. cste sur T0 (Cp/T0):"),
         fluid("du fluide 1....(Cp1)=", 3), fluid("du fluide 2....(Cp2)=", 4), "",
         text(16, "Coefficient de dilatation cubique (3*alp):"), fluid("du fluide 1....(3*alp1)=", 5),
         fluid("du fluide 2....(3*alp2)=", 6)},
        {"", text(11, "* * DONNEES DE 2 FLUIDES A L'ECHELLE MICROSCOPIQUE * *"), "", "", "",
         value_line("Pression de reference du fluide............(P0f)=", 1),
         value_line("Pression de reference du gaz...............(P0g)=", 2),
         value_line("Temperature ABSOLUE de reference (Kelvin)...(T0)=", 3),
         value_line("Chaleur massique a pr. cste du gaz.........(Cpg)=", 4)},
        {}};
    FArray<double> v(8);
    for (int32_t k = 1; k <= 8; ++k) v(k) = k;
    // The screen text accumulates over the four calls, so seen marks where the output of the
    // current call begins. The first call gives 5 heading lines and 16 block lines, so the second
    // is read from index 21.
    std::size_t seen = 0;
    for (int32_t selector = 1; selector <= 4; ++selector) {
        impmic(selector, v.view(), 2);
        const std::vector<std::string> all = split(screen());
        const std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        std::vector<std::string> want = heading;
        const std::vector<std::string> &b = blocks[static_cast<std::size_t>(selector - 1)];
        want.insert(want.end(), b.begin(), b.end());
        // Stops the test before the loop below could index past the end of a shorter output.
        ASSERT_EQ(got.size(), want.size()) << selector;
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << selector << " line " << i + 1;
    }
}

} // namespace
} // namespace voran
