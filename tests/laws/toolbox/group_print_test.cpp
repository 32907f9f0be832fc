// Listing of a toolbox group (imp000): the layouts of the elastic and damage
// laws against fixtures checked by hand, the running position after each
// block, the edge cases of the printer and its stops.
#include "kernel/fortio/units.hpp"
#include "kernel/vocabulary.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/laws/toolbox/listing_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace voran {
namespace {

using toolbox_listing::Lines;
using toolbox_listing::read_fixture;

class GroupPrint : public toolbox_listing::ListingTest {
  protected:
    void SetUp() override {
        ListingTest::SetUp();
        lifit2("FR");
        kprop_.fill(0);
        kprop_(1) = 10000;
        kprop_(2) = 1;
        SetUpValues();
    }
    // Word k holds k + 0.5, so that a printed value names its word.
    void SetUpValues() {
        for (int64_t i = 1; i <= vprop_.size(); ++i) vprop_(i) = static_cast<double>(i) + 0.5;
    }
    // Masonry constituents of the laws 15 and 17 in words 2 to 8.
    void masonry() {
        const double m[] = {20000.0, 0.15, 2000.0, 0.2, 0.25, 0.06, 0.01};
        for (int32_t k = 0; k < 7; ++k) vprop_(2 + k) = m[k];
    }
    Lines print(int32_t ndim) {
        imp000(kprop_.view(), vprop_.view(), ndim);
        return fresh();
    }

    FArray<int32_t> kprop_ = FArray<int32_t>(20);
    FArray<double> vprop_ = FArray<double>(80);
};

const std::string k10(10, ' '), k15(15, ' '), kEmpty(6, ' ');

// The sections "<language> <code> <ndim>" of every elastic law (2D groups in
// axisymmetry) and "<language> D<code>" of every damage law after law 0,
// all without mechanism: the lines from the framed title to the last one.
TEST_F(GroupPrint, EveryElasticAndDamageLaw) {
    const auto fixture = read_fixture("group_print.expected");
    ASSERT_FALSE(fixture.empty());
    kprop_(2) = 2;
    std::size_t checked = 0;
    for (const char *language : {"FR", "EN"}) {
        lifit2(language);
        const std::string lang = language;
        for (int32_t nelas : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 24})
            for (int32_t ndim : {2, 3}) {
                kprop_(3) = nelas;
                if (nelas == 15 || nelas == 17) masonry();
                const std::string name = lang + " " + std::to_string(nelas) + " " + std::to_string(ndim);
                const auto it = fixture.find(name);
                ASSERT_NE(it, fixture.end()) << name;
                EXPECT_EQ(print(ndim), it->second) << name;
                ++checked;
                SetUpValues();
            }
        kprop_(3) = 0;
        for (int32_t d : {1, 2, 3, 4, 5, 6, 7, 9, 10, 21, 22, 23, 24, 25, 26}) {
            kprop_(15) = d;
            const std::string name = lang + " D" + std::to_string(d);
            const auto it = fixture.find(name);
            ASSERT_NE(it, fixture.end()) << name;
            EXPECT_EQ(print(2), it->second) << name;
            ++checked;
        }
        kprop_(15) = 0;
    }
    EXPECT_EQ(checked, fixture.size());
}

// Law 0 in plane strain without mechanism, line by line.
TEST_F(GroupPrint, IsotropicLawInPlaneStrain) {
    const Lines expected = {k10 + "*** MODELES DE COMPORTEMENT A COMPOSANTES ***",
                            kEmpty,
                            k15 + "Masse volumique ............................(RO) =     1.50000",
                            kEmpty,
                            kEmpty,
                            k10 + "Caracteristiques elastiques",
                            kEmpty,
                            kEmpty,
                            k10 + "* * ELASTICITE LINEAIRE ISOTROPE MODULES CONSTANTS * *",
                            kEmpty,
                            k15 + "Module d'YOUNG ..........................(YOUNG) =     2.50000",
                            k15 + "Coefficient de POISSON ..................(POISS) =     3.50000",
                            kEmpty,
                            kEmpty,
                            kEmpty};
    EXPECT_EQ(print(2), expected);
}

// After the elastic law the mechanism's values start at word 2 + N(NELAS),
// for every elastic code in both dimensions (axisymmetry in 2D).
TEST_F(GroupPrint, MechanismFollowsEveryElasticLaw) {
    kprop_(2) = 2;
    kprop_(4) = 4;
    for (int32_t nelas : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 24})
        for (int32_t ndim : {2, 3}) {
            SetUpValues();
            kprop_(3) = nelas;
            if (nelas == 15 || nelas == 17) masonry();
            const Lines lines = print(ndim);
            const int32_t word = 2 + tb_elastic_count(nelas, ndim);
            char value[16];
            std::snprintf(value, sizeof value, "%12.5f", word + 0.5);
            const std::string cohesion = k15 + "Cohesion ....................................(C) =" + value;
            EXPECT_NE(std::find(lines.begin(), lines.end(), cohesion), lines.end()) << nelas << " " << ndim;
        }
}

// The damage values sit after the mechanisms and the hydraulic block: law 0
// (2), mechanism 1 criterion 4 (2), potential 4 (2), hardening 4:1 (1),
// mechanism 2 criterion 4 (2), HYDR (6): the damage block shows words 17 to
// 19, mechanism 1 then words 4 and 5.
TEST_F(GroupPrint, DamageValuesFromTheStoredLayout) {
    for (int32_t k : {4, 5, 7}) kprop_(k) = 4;
    kprop_(6) = 1;
    kprop_(17) = 1;
    kprop_(15) = 1;
    const Lines lines = print(2);
    const auto at = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), k15 + line) - lines.begin();
    };
    const auto d = at("Seuil d endommagement initial ............(ED_0)= 1.75000E+01");
    const auto c = at("Cohesion ....................................(C) =     4.50000");
    EXPECT_LT(d, c);
    EXPECT_LT(c, static_cast<long>(lines.size()));
    EXPECT_LT(at("Coefficient B de la loi d endommagement ....(Bt)= 1.95000E+01"), c);
    EXPECT_LT(at("Mecanisme plastique numero 2"), static_cast<long>(lines.size()));
    EXPECT_LT(at("ELASTOPLASTICITE A PLUSIEURS MECANISMES"), d + 100);
}

// The plasticity titles and the lines of a mechanism without potential or
// hardening.
TEST_F(GroupPrint, MechanismTitles) {
    struct Case {
        int32_t m, crt;
        const char *missing;
        std::vector<const char *> present;
    };
    const Case cases[] = {
        {2, 4, "Mecanisme plastique numero 1",
         {"ELASTOPLASTICITE A UN MECANISME", "Mecanisme plastique numero 2", "Loi d' ecoulement associee",
          "Pas d'ecrouissage - plasticite parfaite"}},
        {1, 31, "Loi d' ecoulement associee", {"Pas d'ecrouissage - plasticite parfaite"}},
    };
    for (const Case &cs : cases) {
        kprop_.fill(0);
        kprop_(1) = 10000;
        kprop_(2) = 1;
        kprop_(3 * cs.m + 1) = cs.crt;
        const Lines lines = print(2);
        EXPECT_EQ(std::find(lines.begin(), lines.end(), k15 + cs.missing), lines.end()) << cs.crt;
        for (const char *p : cs.present)
            EXPECT_NE(std::find(lines.begin(), lines.end(), k15 + p), lines.end()) << cs.crt << " " << p;
    }
}

// Law 15 in 2D: the homogenised block repeats GBH for GHN and GBN.
TEST_F(GroupPrint, MasonryPlaneRepeatsTheShearModulus) {
    kprop_(3) = 15;
    masonry();
    const Lines lines = print(2);
    ASSERT_GE(lines.size(), 7u);
    const auto n = lines.size();
    std::vector<std::string> tails;
    // ... GBH, GHN, GBN, the block's empty line, the empty line before the
    // mechanisms.
    for (std::size_t k = n - 5; k < n - 2; ++k) tails.push_back(lines[k].substr(lines[k].size() - 12));
    EXPECT_EQ(tails[0], tails[1]);
    EXPECT_EQ(tails[0], tails[2]);
    EXPECT_NE(lines[n - 5].find("(GBH)="), std::string::npos);
    EXPECT_NE(lines[n - 3].find("(GBN)="), std::string::npos);
}

// MEXE 0 prints nothing; the chevron laws outside axisymmetry and a damage
// code without a layout stop the run.
TEST_F(GroupPrint, SilenceAndStops) {
    esexe.mexe = 0;
    kprop_(3) = 9;
    EXPECT_EQ(print(2), Lines{});
    esexe.mexe = 1;
    for (int32_t inat : {1, 3})
        for (int32_t nelas : {9, 10}) {
            kprop_(2) = inat;
            kprop_(3) = nelas;
            EXPECT_EQ(voran::testing::exit_status_of([&] { print(2); }), 1);
            const Lines lines = fresh();
            EXPECT_EQ(lines.back(), k15 + "*** ERREUR lecture des parametres de la loi de comportement ***");
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string &l) { return l.find("CHEVRONS") != std::string::npos; }),
                      0);
        }
    EXPECT_NE(errors().find("STOP ROUTINE IMP000"), std::string::npos);
    kprop_(2) = 1;
    kprop_(3) = 0;
    kprop_(15) = 8;
    EXPECT_EQ(voran::testing::exit_status_of([&] { print(2); }), 1);
    EXPECT_NE(screen().find(" VALEUR INCONNUE DE IENDO           8"), std::string::npos) << screen();
    // The elastic block stays on the listing.
    const Lines before = fresh();
    ASSERT_GE(before.size(), 3u);
    EXPECT_NE(before[before.size() - 3].find("(POISS)"), std::string::npos);
}

// The blocks after the mechanisms.  Law 0 and no mechanism, so that the
// first block starts at word 4; the codes of the phases are stored in the
// words given; the sections of the fixture are named after the cases.
struct TailCase {
    const char *name;
    int32_t ndim, inat, nph, ndr, hydr, igonf, idefi;
    std::vector<std::pair<int32_t, double>> codes; // word, stored code
};

const TailCase kTailCases[] = {
    // Phases 1 (K, Sa; alpha, FV) and 2.9 taken as 2 (four; X, Y, FV), NDR,
    // HYDR (six words not shown), swelling 3, imposed strain 21.
    {"plane", 2, 1, 2, 1, 1, 3, 21, {{4, 1.0}, {7, 1.0}, {10, 2.9}, {15, 2.0}}},
    // Phases 3 (four; alpha, FV) and 4 (six; Z, FV); swelling 11; 31 prints
    // nothing in axisymmetry.
    {"axi", 2, 2, 2, 0, 0, 11, 31, {{4, 3.0}, {9, 3.0}, {12, 4.0}, {19, 4.0}}},
    // Phases 1 (K, Sa; geometry 3: seven) and 2 (four; geometry 4: four),
    // NDR, swelling 1 (seven), imposed strain 31 (sixteen shown).
    {"space", 3, 0, 2, 1, 0, 1, 31, {{4, 1.0}, {7, 3.0}, {15, 2.0}, {20, 4.0}}},
    // Swelling 4 and 22 in plane strain; 1 in 2D prints five.
    {"plane22", 2, 1, 0, 0, 0, 4, 22, {}},
    {"plane1", 2, 1, 0, 0, 0, 1, 22, {}},
    {"space22", 3, 0, 0, 0, 0, 2, 22, {}},
};

TEST_F(GroupPrint, TailBlocks) {
    const auto fixture = read_fixture("group_tail.expected");
    ASSERT_FALSE(fixture.empty());
    for (const char *language : {"FR", "EN"}) {
        lifit2(language);
        for (const TailCase &t : kTailCases) {
            SetUpValues();
            kprop_(2) = t.inat;
            kprop_(13) = t.nph;
            kprop_(14) = t.ndr;
            kprop_(17) = t.hydr;
            kprop_(18) = t.igonf;
            kprop_(19) = t.idefi;
            for (const auto &[word, code] : t.codes) vprop_(word) = code;
            const std::string name = std::string(language) + " " + t.name;
            const auto it = fixture.find(name);
            ASSERT_NE(it, fixture.end()) << name;
            EXPECT_EQ(print(t.ndim), it->second) << name;
        }
    }
}

// Codes the tail printer does not know: the screen lines, and the stop
// (exit status 1) or, for imposed strain 22 outside plane strain and 3D, the
// end of the print (-1).
TEST_F(GroupPrint, TailStops) {
    const std::string tibrex = " arret impression de donnees dans IMP000 / TIBREX\n";
    struct Case {
        int32_t ndim, inat, nph, igonf, idefi;
        double icomp, igeom;
        int status;
        std::string screen;
    };
    const Case cases[] = {
        {2, 1, 1, 0, 0, 5.0, 1.0, 1, tibrex + " type de comportement renforcement inconnu ICOMP=           5\n"},
        {2, 1, 1, 0, 0, 1.0, 3.0, 1, " donnees incorrectes:renforcement divergent + def plane\n"},
        {2, 1, 1, 0, 0, 1.0, 4.0, 1, " donnees incorrectes:renforcement spherique + def plane\n"},
        {2, 1, 1, 0, 0, 1.0, 6.0, 1, tibrex + " type de geometrie renforcement inconnu           6\n"},
        {2, 2, 1, 0, 0, 1.0, 6.0, 1, tibrex + " type de geometrie renforcement inconnu\n"},
        {3, 0, 1, 0, 0, 1.0, 0.0, 1, tibrex + " type de geometrie renforcement inconnu\n"},
        {2, 1, 0, 7, 0, 0.0, 0.0, 1, " MODELE DE GONFLEMENT NON PREVU IGONF=           7\n"},
        {2, 1, 0, 0, 23, 0.0, 0.0, 1, " IMP000 : MODELE DE DEFORMATION INTERNE NON PREVU IDEFI=          23\n"},
        {2, 2, 0, 0, 22, 0.0, 0.0, -1, " modele de deformation imposee non reconnu IDEFI=          22\n"},
    };
    std::size_t seen = 0;
    for (const Case &c : cases) {
        SetUpValues();
        kprop_(2) = c.inat;
        kprop_(13) = c.nph;
        kprop_(18) = c.igonf;
        kprop_(19) = c.idefi;
        vprop_(4) = c.icomp;
        vprop_(5 + (c.icomp == 1.0 ? 2 : 0)) = c.igeom;
        EXPECT_EQ(voran::testing::exit_status_of([&] { print(c.ndim); }), c.status) << c.screen;
        EXPECT_EQ(screen().substr(seen), c.screen);
        seen = screen().size();
        const Lines lines = fresh();
        if (c.ndim == 2 && c.inat == 2 && c.nph == 1) {
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2] + "\n" + lines.back() + "\n", c.screen);
        }
    }
}

// ------------------------------------------------ the layout of every code

// Every code of every block printed from a group whose words k hold k + 0.5
// (the reinforcement indicators their codes): the values of the form k + 0.5
// that the listing shows are, block after block, the words that the
// reader's layout (inikbo, par000) gives each block, so that after every
// block the print stands at that block's end.  The hydraulic values are not
// printed; imposed strain 31 shows one value fewer than it stores (8 of 9,
// 16 of 17) and the hardening law 41:1 none of its two.  Swelling and
// imposed strain are taken in plane strain and 3D only, as the reader
// refuses them in axisymmetry.
class GroupLayout : public toolbox_listing::ListingTest {
  protected:
    void SetUp() override {
        ListingTest::SetUp();
        lifit2("FR");
        elem.ngrpe = 1;
    }
    struct Group {
        int32_t ndim = 2, inat = 2, nelas = 0, iendo = 0;
        std::array<int32_t, 9> mechanisms{}; // criterion, potential, hardening of 1 to 3
        std::vector<std::pair<int32_t, int32_t>> phases; // behaviour, geometry
        int32_t ndr = 0, hydr = 0, igonf = 0, idefi = 0;
        std::size_t fewer = 99; // a block that shows fewer values than it stores
    };
    // The words of the values shown, in order.
    std::vector<int32_t> shown(const Lines &lines) {
        std::vector<int32_t> words;
        for (const std::string &line : lines) {
            const auto eq = line.rfind('=');
            if (eq == std::string::npos) continue;
            const std::string rest = line.substr(eq + 1);
            char *end = nullptr;
            const double v = std::strtod(rest.c_str(), &end);
            if (end == rest.c_str() || rest.find_first_not_of(' ', std::size_t(end - rest.c_str())) != std::string::npos)
                continue;
            const double k = v - 0.5;
            if (k >= 1.0 && std::abs(k - std::round(k)) < 1e-9) words.push_back(int32_t(std::lround(k)));
        }
        return words;
    }
    // Lays the group out, prints it and compares.
    void check(const Group &g, const std::string &name) {
        SCOPED_TRACE(name);
        kprop_.fill(0);
        kprop_(1) = 10000;
        kprop_(2) = g.ndim == 2 ? g.inat : 0;
        kprop_(3) = g.nelas;
        for (int32_t k = 0; k < 9; ++k) kprop_(4 + k) = g.mechanisms[std::size_t(k)];
        kprop_(13) = int32_t(g.phases.size());
        kprop_(14) = g.ndr;
        kprop_(15) = g.iendo;
        kprop_(17) = g.hydr;
        kprop_(18) = g.igonf;
        kprop_(19) = g.idefi;
        kprop_(elem.ncg - 2) = 1;
        const int32_t icas = g.ndim == 3 ? 4 : g.inat;
        for (int64_t i = 1; i <= vprop_.size(); ++i) vprop_(i) = double(i) + 0.5;
        if (g.nelas == 15 || g.nelas == 17) {
            const double m[] = {20000.0, 0.15, 2000.0, 0.2, 0.25, 0.06, 0.01};
            for (int32_t k = 0; k < 7; ++k) vprop_(2 + k) = m[k];
        }
        int32_t p = 1 + tb_elastic_count(g.nelas, g.ndim);
        for (int32_t m = 0; m < 3; ++m) {
            const int32_t c = g.mechanisms[std::size_t(3 * m)], q = g.mechanisms[std::size_t(3 * m + 1)],
                          h = g.mechanisms[std::size_t(3 * m + 2)];
            p += tb_criterion_count(c, g.ndim) + tb_criterion_count(q, g.ndim) + tb_hardening_count(c, h);
        }
        for (const auto &[behaviour, geometry] : g.phases) {
            vprop_(p + 1) = behaviour;
            p += 1 + tb_renf_behaviour_count(behaviour);
            vprop_(p + 1) = geometry;
            p += 1 + tb_renf_geometry_count(geometry, icas);
        }
        if (g.hydr > 0) kprop_(16) = p + 1 + (g.ndr ? 2 : 0);
        inikbo(kprop_.view(), vprop_.view(), g.ndim);

        // The reader's blocks in the order of the print, as words.
        std::vector<std::vector<int32_t>> blocks;
        const auto words = [&](FView<double> out, int32_t from) {
            std::vector<int32_t> w;
            for (int64_t k = from; k <= out.size(); ++k) {
                const double v = out(k) - 0.5;
                if (v >= 1.0 && std::abs(v - std::round(v)) < 1e-9) w.push_back(int32_t(std::lround(v)));
            }
            return w;
        };
        std::array<double, 40> o1{}, o2{}, o3{};
        const FView<double> v1(o1.data(), 40), v2(o2.data(), 40), v3(o3.data(), 40);
        const auto clear = [&] { o1.fill(0.0), o2.fill(0.0), o3.fill(0.0); };
        blocks.push_back({1});
        clear();
        par000(kprop_.view(), vprop_.view(), v1, v2, v3, 1, 0);
        blocks.push_back(words(v1, 1));
        if (g.iendo > 0) {
            clear();
            par000(kprop_.view(), vprop_.view(), v1, v2, v3, 6, 0);
            blocks.push_back(words(v1, 2));
        }
        for (int32_t m = 1; m <= 3; ++m) {
            clear();
            par000(kprop_.view(), vprop_.view(), v1, v2, v3, 2, m);
            for (const FView<double> &v : {v1, v2, v3}) blocks.push_back(words(v, 2));
        }
        for (int32_t i = 1; i <= int32_t(g.phases.size()); ++i) {
            clear();
            par000(kprop_.view(), vprop_.view(), v1, v2, v3, 3, i);
            blocks.push_back(words(v1, 2));
            blocks.push_back(words(v2, 2));
        }
        if (g.ndr) {
            clear();
            par000(kprop_.view(), vprop_.view(), v1, v2, v3, 4, 0);
            blocks.push_back(words(v1, 1));
        }
        for (int32_t isel : {8, 9}) {
            if ((isel == 8 ? g.igonf : g.idefi) == 0) continue;
            clear();
            par000(kprop_.view(), vprop_.view(), v1, v2, v3, isel, 0);
            blocks.push_back(words(v1, 1));
        }
        // Every block in turn: its first values shown, all of them but for
        // the blocks that show fewer.
        imp000(kprop_.view(), vprop_.view(), g.ndim);
        const std::vector<int32_t> got = shown(fresh());
        std::size_t at = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            std::size_t k = 0;
            while (k < blocks[b].size() && at < got.size() && got[at] == blocks[b][k]) ++k, ++at;
            const bool last = b + 1 == blocks.size();
            const bool shorter = b == g.fewer || (last && g.idefi == 31);
            if (!shorter) {
                EXPECT_EQ(k, blocks[b].size())
                    << "block " << b << " word " << (k < blocks[b].size() ? blocks[b][k] : 0);
            }
        }
        EXPECT_EQ(at, got.size()) << "a value past the blocks: word " << (at < got.size() ? got[at] : 0);
    }

    FArray<int32_t> kprop_ = FArray<int32_t>(50);
    FArray<double> vprop_ = FArray<double>(300);
};

TEST_F(GroupLayout, EveryCodeOfEveryBlockEndsWhereTheReaderLaysItOut) {
    int32_t cases = 0;
    // Elastic laws (2D in axisymmetry) followed by a mechanism and NDR.
    for (int32_t nelas : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 24})
        for (int32_t ndim : {2, 3}) {
            Group g;
            g.ndim = ndim;
            g.nelas = nelas;
            g.mechanisms = {2, 0, 0};
            g.ndr = 1;
            check(g, "ELAS " + std::to_string(nelas) + " " + std::to_string(ndim));
            ++cases;
        }
    // Damage laws, after HYDR, before the swelling that steps over both.
    for (int32_t iendo : {1, 2, 3, 4, 5, 6, 7, 9, 10, 21, 22, 23, 24, 25, 26}) {
        Group g;
        g.inat = 1;
        g.iendo = iendo;
        g.hydr = 1;
        g.igonf = 2;
        check(g, "ENDO " + std::to_string(iendo));
        ++cases;
    }
    // Criteria and potentials (the codes the criterion print knows), as
    // mechanism 1 then as the potential of mechanism 2, then a mechanism 3.
    for (int32_t code = 1; code <= 59; ++code)
        for (int32_t ndim : {2, 3}) {
            if (tb_criterion_count(code, ndim) <= 0 || ((code == 13 || code == 20) && ndim == 3)) continue;
            Group g;
            g.ndim = ndim;
            g.mechanisms = {code, 0, 0, 2, code, 0, 2, 0, 0};
            check(g, "CRT " + std::to_string(code) + " " + std::to_string(ndim));
            ++cases;
        }
    // Every hardening pair of the count table, then a second mechanism.
    for (int32_t crt = 1; crt <= 59; ++crt)
        for (int32_t ecr = 1; ecr <= 99; ++ecr) {
            if (tb_hardening_count(crt, ecr) <= 0 || tb_criterion_count(crt, 2) <= 0 || crt == 13 || crt == 20) continue;
            Group g;
            g.mechanisms = {crt, 0, ecr, 2, 0, 0};
            g.ndr = 1;
            if (crt == 41 && ecr == 1) g.fewer = 4;
            check(g, "ECR " + std::to_string(crt) + ":" + std::to_string(ecr));
            ++cases;
        }
    // Reinforcement phases of every behaviour and geometry, then NDR and an
    // imposed strain.
    for (const auto &[ndim, inat, geometries] :
         {std::tuple{2, 1, 2}, std::tuple{2, 2, 4}, std::tuple{3, 0, 4}})
        for (int32_t behaviour = 1; behaviour <= 4; ++behaviour)
            for (int32_t geometry = 1; geometry <= geometries; ++geometry) {
                Group g;
                g.ndim = ndim;
                g.inat = inat;
                g.phases = {{behaviour, geometry}, {5 - behaviour, 1}};
                g.ndr = 1;
                g.idefi = inat == 2 ? 0 : 21;
                check(g, "RENF " + std::to_string(behaviour) + " " + std::to_string(geometry) + " " +
                             std::to_string(ndim) + " " + std::to_string(inat));
                ++cases;
            }
    // Swelling and imposed strain in plane strain and 3D, after HYDR.
    for (const auto &[ndim, inat] : {std::pair{2, 1}, std::pair{3, 0}}) {
        for (int32_t igonf : {1, 2, 3, 4, 5, 6, 11}) {
            Group g;
            g.ndim = ndim;
            g.inat = inat;
            g.hydr = 1;
            g.igonf = igonf;
            check(g, "GONF " + std::to_string(igonf) + " " + std::to_string(ndim) + " " + std::to_string(inat));
            ++cases;
        }
        for (int32_t idefi : {21, 22, 31}) {
            Group g;
            g.ndim = ndim;
            g.inat = inat;
            g.igonf = 11;
            g.idefi = idefi;
            check(g, "DEFI " + std::to_string(idefi) + " " + std::to_string(ndim) + " " + std::to_string(inat));
            ++cases;
        }
    }
    EXPECT_GT(cases, 150);
}

} // namespace
} // namespace voran
