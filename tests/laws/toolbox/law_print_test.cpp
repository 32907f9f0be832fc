// Listing of the criteria, potentials and hardening laws of a toolbox group
// (impcrt, impecr): the lines of every code and pair in both languages
// against fixtures checked line by line against the laws' layouts, the
// running position, the edge cases of the parameter blocks and the stop of
// the curved chevrons in 3D.
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/kernel.hpp"
#include "tests/laws/toolbox/listing_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using toolbox_listing::Lines;
using toolbox_listing::read_fixture;

constexpr int32_t kStart = 3; // values before the law's first one

class LawPrint : public toolbox_listing::ListingTest {
  protected:
    void SetUp() override {
        ListingTest::SetUp();
        // Value k of the law is 1.5 10^(k-1); the words before it are marks.
        for (int64_t i = 1; i <= vprop_.size(); ++i) vprop_(i) = -7.0;
        double v = 1.5;
        for (int32_t k = 1; k <= 20; ++k, v *= 10.0) vprop_(kStart + k) = v;
    }
    // impcrt or impecr from position kStart: the lines and the growth of IPOS.
    std::pair<Lines, int32_t> criterion(int32_t code, int32_t ndim, const char *key) {
        int32_t ipos = kStart;
        impcrt(kprop_.view(), vprop_.view(), ipos, ndim, code, key);
        return {fresh(), ipos - kStart};
    }
    std::pair<Lines, int32_t> hardening(int32_t icrit, int32_t iecr, int32_t ndim = 2) {
        int32_t ipos = kStart;
        impecr(kprop_.view(), vprop_.view(), ipos, ndim, icrit, iecr);
        return {fresh(), ipos - kStart};
    }

    FArray<int32_t> kprop_ = FArray<int32_t>(20);
    FArray<double> vprop_ = FArray<double>(40);
};

const std::string k15(15, ' ');

// Every criterion and potential code (but the stops of 13 and 20 in 3D),
// in both dimensions and both languages: the lines under "BAOCRITERE"
// equal the fixture, whose sections are named "<language> <code> <ndim>
// +<IPOS growth>"; under "BAOPOTENTI" the same lines with the potential's
// heading text in the heading line.
TEST_F(LawPrint, EveryCriterionAndPotentialCode) {
    const auto fixture = read_fixture("criterion_print.expected");
    ASSERT_FALSE(fixture.empty());
    std::size_t checked = 0;
    for (const char *language : {"FR", "EN"}) {
        lifit2(language);
        const std::string crit = message_text("BAOCRITERE") + ":", pot = message_text("BAOPOTENTI") + ":";
        for (int32_t code = 0; code <= 59; ++code)
            for (int32_t ndim : {2, 3}) {
                if ((code == 13 || code == 20) && ndim == 3) continue;
                const auto [lines, growth] = criterion(code, ndim, "BAOCRITERE");
                const std::string name = std::string(language) + " " + std::to_string(code) + " " +
                                         std::to_string(ndim) + " +" + std::to_string(growth);
                const auto it = fixture.find(name);
                ASSERT_NE(it, fixture.end()) << "no section (or another IPOS growth) for " << name;
                EXPECT_EQ(lines, it->second) << name;
                Lines potential = it->second;
                if (!potential.empty() && potential[0].rfind(k15 + crit, 0) == 0)
                    potential[0] = k15 + pot + potential[0].substr(k15.size() + crit.size());
                EXPECT_EQ(criterion(code, ndim, "BAOPOTENTI"), std::make_pair(potential, growth)) << name;
                ++checked;
            }
    }
    EXPECT_EQ(checked, fixture.size());
}

// Every pair of the hardening count table and a few that print nothing,
// both languages; the lines are the same in 2D and 3D.
TEST_F(LawPrint, EveryHardeningPair) {
    const auto fixture = read_fixture("hardening_print.expected");
    ASSERT_FALSE(fixture.empty());
    std::size_t checked = 0;
    for (const char *language : {"FR", "EN"}) {
        lifit2(language);
        for (const auto &[name, expected] : fixture) {
            if (name.rfind(language, 0) != 0) continue;
            // "<language> <criterion>:<code> +<IPOS growth>"
            std::istringstream in(name.substr(3));
            int32_t icrit = 0, iecr = 0, growth = 0;
            char colon = 0, plus = 0;
            in >> icrit >> colon >> iecr >> plus >> growth;
            for (int32_t ndim : {2, 3})
                EXPECT_EQ(hardening(icrit, iecr, ndim), std::make_pair(expected, growth)) << name << " " << ndim;
            ++checked;
        }
    }
    EXPECT_EQ(checked, fixture.size());
}

// The cases named by the layouts, written out here: headings, blocks
// running over their labels, labels left without a value, and lines with
// no heading.
TEST_F(LawPrint, BlockRulesAndHeadings) {
    lifit2("EN");
    const std::string beta = k15 + "BETA....................................(BETA)=",
                      epsc = k15 + "EPSC0..................................(EPSC0)=",
                      p0 = k15 + "PO .......................................(P0)=";
    struct Case {
        int32_t code, ndim, growth;
        Lines lines;
    };
    const Case cases[] = {
        {1, 2, 1,
         {k15 + "YIELD FUNCTION:TRESCA   f=(SIG1-SIG3) - 2C",
          k15 + "HALF OF THE MAXIMUM VALUE OF (SIG1-SIG3) ....(C) =     1.50000"}},
        // Six values against three labels: the block twice, a blank line
        // after each.
        {8, 3, 6,
         {k15 + "YIELD FUNCTION:VERMEER MECANISME VOLUMIQUE", beta + " 1.50000E+00", epsc + " 1.50000E+01",
          p0 + " 1.50000E+02", "", beta + " 1.50000E+03", epsc + " 1.50000E+04", p0 + " 1.50000E+05", ""}},
        {10, 3, 2,
         {k15 + "YIELD FUNCTION:VERMEER POTENTIEL DEVIATORIQUE",
          k15 + "PHICV..................................(PHICV)= 1.50000E+00", "",
          k15 + "PHICV..................................(PHICV)= 1.50000E+01", ""}},
        // No value: the first label alone, no blank line.
        {21, 3, 0,
         {k15 + "YIELD FUNCTION:NOVA", k15 + " q/p < M/2 :  f=4mu*q*q/(M*M*p*p)+1 - pc*pc/p/p:",
          k15 + " q/p > M/2 : f=q/p-M+m ln(p/pu) non assoc.:", k15 + "pc=pc0*exp(-(eps_vol+D eps_dev)/(1-B0)):",
          k15 + "pu=pc/sqrt(1+mu)*exp(-M/2/m):", k15 + "Pente de la droite Q/P (M)...................="}},
        // No heading line; no blank line after the block of 39.
        {25, 2, 1,
         {k15 + "F(sigma)=f(sigma-X), f(sigma)= 1/2 s:s -k^2:",
          k15 + " K..........................................(K)= 1.50000E+00", ""}},
        {39, 2, 4,
         {k15 + "POTENTIEL DE SHAHROUR + TETA +ECNL :", k15 + "dg/dq=sqr((2/3)*(dgdsig)dev:(dgdsig)dev)):",
          k15 + "dg/dp=trace (dg/dsig):", k15 + "M'=6.sin psi/(3-sin psi*sin(3*teta)):",
          k15 + "3teta=Arcsin(-3*sqrt(3)*(J3')/(2*(J2)^3/2)):",
          k15 + "ANGLE CARACTERISTIQUE.......................(PSI)= 1.50000E+00",
          k15 + "ALPHA0...................................(alpha0)= 1.50000E+01",
          k15 + "C.............................................(c)= 1.50000E+02",
          k15 + "PHI.........................................(PHI)= 1.50000E+03"}},
        // Code 0 and a code without a law.
        {0, 2, 0, {}},
        {45, 3, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(criterion(c.code, c.ndim, "BAOCRITERE"), std::make_pair(c.lines, c.growth)) << c.code;

    // A potential of code 4 in French; 33 prints the same lines.
    lifit2("FR");
    const Lines mohr = {k15 + "POTENTIEL PLASTIQUE:MOHR-COULOMB f=S1-S3-(S1+S3)sin(fi)-2ccos(fi)",
                        k15 + "*** S1 : plus grande contrainte principale ***",
                        k15 + "*** S3 : plus petite contrainte principale ***",
                        k15 + "Cohesion ....................................(C) =     1.50000",
                        k15 + "Angle de frottement interne ...............(PHI) =    15.00000"};
    EXPECT_EQ(criterion(4, 2, "BAOPOTENTI"), std::make_pair(mohr, 2));
    EXPECT_EQ(criterion(33, 3, "BAOPOTENTI"), std::make_pair(mohr, 2));
    // The label of the chevrons' angle is its own entry, not the name of the
    // conical chevrons that shares its first ten characters.
    const auto chevrons = criterion(12, 2, "BAOCRITERE");
    ASSERT_EQ(chevrons.first.size(), 4u);
    EXPECT_EQ(chevrons.first[0], k15 + "CRITERE:ORIENTE (CHEVRONS CONIQUES AXISYMETRIQUES)");
    EXPECT_EQ(chevrons.first[3], k15 + "Angle entre er et le plan tangent aux chevrons . = 1.50000E+02");
    // The chevron codes print nothing outside 2D and 3D.
    EXPECT_EQ(criterion(12, 1, "BAOCRITERE"), std::make_pair(Lines{}, 8));
}

TEST_F(LawPrint, HardeningCases) {
    lifit2("EN");
    vprop_(kStart + 1) = 1.5;
    vprop_(kStart + 2) = 0.2;
    EXPECT_EQ(hardening(2, 3),
              std::make_pair(Lines{"", std::string(10, ' ') + "*** Prevost-Hoeg hardening : k = A (u+B u**2)/"
                                                              "(sqrt(3)(1+u**2)), u = eps_p_d (in thousandths "
                                                              "if IECR=2) ***",
                                   k15 + "Parameter A .................................(A) =     1.50000",
                                   k15 + "Parameter B .................................(B) =     0.20000"},
                             2));
    EXPECT_EQ(hardening(41, 1), std::make_pair(Lines{}, 2));
    EXPECT_EQ(hardening(31, 1), std::make_pair(Lines{"", k15 + "ecrouissage du HSM - mecanisme frottant  : ",
                                                     k15 + "dgamma_p = ... - pas de parametres : "},
                                               0));
    // The one value of 40:3 is b of the law.
    EXPECT_EQ(hardening(40, 3),
              std::make_pair(Lines{"", k15 + "Modele H1 - Loi d'ecrouissage isotrope : ",
                                   k15 + "R= 1+a eps_devplas/(b+eps_devplas) : ",
                                   k15 + "b.........................................(b)= 0.15000E+01",
                                   k15 + "deps_devplas= (2/3*(dtens_eps_devp:dtens_eps_devp))^(1/2) : "},
                             1));
}

// Nothing is printed with MEXE 0 and IPOS stays, the chevrons' stop
// included.
TEST_F(LawPrint, NothingWithoutPrint) {
    lifit2("FR");
    esexe.mexe = 0;
    EXPECT_EQ(criterion(4, 2, "BAOCRITERE"), std::make_pair(Lines{}, 0));
    EXPECT_EQ(criterion(13, 3, "BAOCRITERE"), std::make_pair(Lines{}, 0));
    EXPECT_EQ(hardening(6, 7), std::make_pair(Lines{}, 0));
}

// The curved chevrons in 3D: the values, the first label without one, then
// the plain stop on the error output.
TEST_F(LawPrint, CurvedChevronsStopIn3d) {
    lifit2("EN");
    const std::string c = k15 + "Cohesion (C)..................................=",
                      phi = k15 + "Angle de frottement interne (Phi).............=",
                      x = k15 + "Coord X d un point de l axe de la galerie..(X)=",
                      y = k15 + "Coord Y d un point de l axe de la galerie..(Y)=",
                      z = k15 + "Coord Z d un point de l axe de la galerie..(Z)=",
                      a = k15 + "1er angle definissant l axe de la galerie..(A)=",
                      b = k15 + "2e angle definissant l axe de la galerie...(B)=",
                      r = k15 + "Angle entre la radiale et le plan d ortho..(C)=";
    const std::string head = k15 + "YIELD FUNCTION:ORIENTE (CHEVRONS COURBES 3D)";
    struct Case {
        int32_t code;
        Lines lines;
    };
    const Case cases[] = {
        {13, {head, c + " 1.50000E+00", phi + " 1.50000E+01", x + " 1.50000E+02", y + " 1.50000E+03", z}},
        {20,
         {head, c + " 1.50000E+00", phi + " 1.50000E+01", x + " 1.50000E+02", y + " 1.50000E+03",
          z + " 1.50000E+04", a + " 1.50000E+05", b + " 1.50000E+06", r}},
    };
    std::string stops;
    for (const Case &cs : cases) {
        int32_t ipos = kStart;
        const int status = voran::testing::exit_status_of(
            [&] { impcrt(kprop_.view(), vprop_.view(), ipos, 3, cs.code, "BAOCRITERE"); });
        EXPECT_EQ(status, 1) << cs.code;
        EXPECT_EQ(fresh(), cs.lines) << cs.code;
        stops += "STOP MODELE ICRIT13 NON ENCORE IMPLEMENTE EN 3D\n";
        EXPECT_EQ(errors(), stops) << cs.code;
    }
}

// The hardening titles state the laws the library evaluates.
TEST_F(LawPrint, HardeningTitlesStateTheLaws) {
    struct Case {
        const char *key, *french, *english;
    };
    const Case cases[] = {
        {"BAOEC2PRH1",
         "ecrouissage de Prevost-Hoeg : k = A (u+B u**2)/(sqrt(3)(1+u**2)), u = eps_p_d (en milliemes si IECR=2)",
         "Prevost-Hoeg hardening : k = A (u+B u**2)/(sqrt(3)(1+u**2)), u = eps_p_d (in thousandths if IECR=2)"},
        {"BAOEC5ECLI", "ecrouissage lineaire de la cohesion : dk = -h dlamda",
         "linear hardening of the cohesion : dk = -h dlambda"},
        {"BAOEC24ECR", "ecrouissage : dalpha = -lambda alpha tr(df/dsig) dlamda",
         "hardening : dalpha = -lambda alpha tr(df/dsig) dlambda"},
        {"BAOEC24EC2",
         "ecrouissage : dalpha = -alpha (lambda tr(df/dsig) + mu (2/3 s:s)**1/2) dlamda, s = dev(df/dsig)",
         "hardening : dalpha = -alpha (lambda tr(df/dsig) + mu (2/3 s:s)**1/2) dlambda, s = dev(df/dsig)"},
    };
    for (const char *language : {"FR", "EN"}) {
        lifit2(language);
        for (const Case &c : cases)
            EXPECT_EQ(message_text(c.key), std::string(language) == "FR" ? c.french : c.english) << c.key;
    }
}

} // namespace
} // namespace voran
