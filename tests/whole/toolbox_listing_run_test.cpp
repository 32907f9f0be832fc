// ELEM at print level 2 on data files of toolbox groups (material model
// 10000) of families 1, 2, 41 and 42, in French and in English: the block
// of each group, from the framed title of its law to the numbering of its
// elements, equals the expected lines.  The group's reals hold the values
// that the hand-checked fixtures of the group print use (word k of the
// group k + 0.5; the laws of a mechanism 1.5, 15, 150, ...), so that each
// block is made of fixture sections: the elastic and damage laws, the tail
// blocks, the criteria, potentials and hardening laws, with the titles of
// the mechanisms, the plane-stress thickness and the fluid block of family
// 41 written out here.  Only these blocks are compared: the header, dates
// and run facts of the listing stay out of the comparison.
#include "data_text.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

using Lines = std::vector<std::string>;

// The sections "== <name>" of a fixture of the toolbox print tests.
std::map<std::string, Lines> fixture(const std::string &name) {
    std::ifstream in(std::string(VORAN_SOURCE_DIR) + "/tests/laws/toolbox/" + name);
    std::map<std::string, Lines> sections;
    Lines *current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("== ", 0) == 0)
            current = &sections[line.substr(3)];
        else if (current)
            current->push_back(line);
    }
    return sections;
}

const std::string k15(15, ' '), kBlank(6, ' ');

// Values given as words: k + 0.5 for the words from..to, on one line (the
// group reader takes lines of up to 250 characters).
std::string words(int from, int to) {
    std::string s;
    for (int k = from; k <= to; ++k) s += " " + std::to_string(k) + ".5";
    return s + "\n";
}
// The values of a mechanism's law: 1.5 10^(k-1), k = 1..n.
std::string law_values(int n) {
    std::string s;
    double v = 1.5;
    for (int k = 0; k < n; ++k, v *= 10.0) {
        char b[24];
        std::snprintf(b, sizeof b, " %.1E", v);
        s += b;
    }
    return s + "\n";
}

// Values after the elastic code, codes 0 to 24 (0: no law), 2D and 3D.
constexpr int kElastic2d[25] = {2, 4, 6, 4, 8, 6, 10, 6, 5, 6, 6, 8, 0, 0, 8, 8, 12, 12, 10, 14, 0, 0, 0, 0, 12};
constexpr int kElastic3d[25] = {2, 4, 7, 4, 8, 6, 10, 6, 5, 11, 11, 15, 0, 0, 12, 10, 17, 15, 24, 29, 0, 0, 0, 0, 13};
constexpr int kElasticLaws[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 24};
// Damage laws and their value counts.
// (The reader stops on law 23, which has no update yet.)
const std::vector<std::pair<int, int>> kDamage = {{1, 3}, {2, 3},  {3, 3},   {4, 3},   {5, 3},   {6, 5}, {7, 3},
                                                  {9, 5}, {10, 5}, {21, 6}, {22, 10}, {24, 10}, {25, 10}, {26, 6}};

// The reader refuses Poisson's ratios outside (-1, 0.5) and unstable
// anisotropic constants: the words of those values (VPROP indices) get
// these instead of k + 0.5, and the expected lines follow (physical_lines).
std::map<int, double> physical(int nelas) {
    switch (nelas) {
    case 0: case 4: case 5: case 10: case 11: return {{3, 0.25}};
    case 2: case 9: return {{4, 0.2}, {5, 0.25}};
    case 6: return {{10, 0.25}};
    case 7: return {{7, 0.25}};
    case 8: return {{6, 0.25}};
    case 14: case 16: return {{5, 0.2}, {6, 0.25}, {7, 0.3}};
    case 24: return {{8, 0.25}, {10, 0.3}};
    default: return {};
    }
}

// The elastic law's keyword lines (the masonry constituents of laws 15 and
// 17 in words 2 to 8, as the fixture has them).
std::string elastic(int nelas, int ndim) {
    const int n = (ndim == 2 ? kElastic2d : kElastic3d)[nelas];
    std::string s = "RHO 1.5\nELAS " + std::to_string(nelas);
    if (nelas == 15 || nelas == 17) return s + " 20000. 0.15 2000. 0.2 0.25 0.06 0.01\n" + words(9, 1 + n);
    const std::map<int, double> values = physical(nelas);
    for (int k = 2; k <= 1 + n; ++k) {
        const auto it = values.find(k);
        s += it == values.end() ? " " + std::to_string(k) + ".5" : " " + std::to_string(it->second);
    }
    return s + "\n";
}

// The fixture's lines of a group whose record holds an elastic law, with
// the values of physical() in place of k + 0.5 (printed F12.5 or E12.5).
Lines physical_lines(Lines lines, const std::string &record) {
    const std::size_t at = record.find("ELAS ");
    if (at == std::string::npos) return lines;
    for (const auto &[word, value] : physical(std::stoi(record.substr(at + 5)))) {
        char f_old[32], f_new[32], e_old[32], e_new[32];
        std::snprintf(f_old, sizeof f_old, "%12.5f", word + 0.5);
        std::snprintf(f_new, sizeof f_new, "%12.5f", value);
        std::snprintf(e_old, sizeof e_old, "= %.5E", word + 0.5);
        std::snprintf(e_new, sizeof e_new, "= %.5E", value);
        const auto ends = [](const std::string &l, const std::string &tail) {
            return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
        };
        for (std::string &l : lines) {
            if (ends(l, f_old))
                l = l.substr(0, l.size() - std::strlen(f_old)) + f_new;
            else if (ends(l, e_old))
                l = l.substr(0, l.size() - std::strlen(e_old)) + e_new;
        }
    }
    return lines;
}

// A group: its element type, its record (IMOD, INAT and keyword lines) and
// the lines expected from the framed title on.
struct Group {
    std::string type, record;
    Lines expected;
};

// The data of one model: a row of unit squares or cubes, one element a
// group, ELEM at print level 2.
std::string model(const std::vector<Group> &groups, int ndim) {
    const int n = static_cast<int>(groups.size());
    std::string out = "EXEC\nCOOR\n0 0\n";
    std::vector<int> pnte{1}, nte, grp;
    if (ndim == 2) {
        out += std::to_string(2 * (n + 1)) + " 2\n";
        for (int i = 0; i <= n; ++i) out += std::to_string(i) + ". 0.\n" + std::to_string(i) + ". 1.\n";
        for (int i = 0; i < n; ++i) nte.insert(nte.end(), {2 * i + 1, 2 * i + 3, 2 * i + 4, 2 * i + 2});
    } else {
        out += std::to_string(4 * (n + 1)) + " 3\n";
        for (int i = 0; i <= n; ++i)
            for (int k = 0; k <= 1; ++k)
                for (int j = 0; j <= 1; ++j)
                    out += std::to_string(i) + ". " + std::to_string(j) + ". " + std::to_string(k) + ".\n";
        const auto id = [](int i, int j, int k) { return 4 * i + 2 * k + j + 1; };
        for (int i = 0; i < n; ++i)
            nte.insert(nte.end(), {id(i, 0, 0), id(i + 1, 0, 0), id(i + 1, 1, 0), id(i, 1, 0), id(i, 0, 1),
                                   id(i + 1, 0, 1), id(i + 1, 1, 1), id(i, 1, 1)});
    }
    for (int i = 0; i < n; ++i) {
        pnte.push_back(static_cast<int>(nte.size() / static_cast<size_t>(n)) * (i + 1) + 1);
        grp.push_back(i + 1);
    }
    out += "ELEM\n2 0\n" + std::to_string(n) + " " + std::to_string(n) + "\n" + ints(pnte) + ints(nte);
    for (int i = 0; i < n; ++i) out += groups[size_t(i)].type + ((i + 1) % 8 == 0 ? "\n" : " ");
    out += "\n" + ints(grp);
    for (int i = 0; i < n; ++i) out += "group " + std::to_string(i + 1) + "\n" + groups[size_t(i)].record;
    return out + "STOP\n";
}

// The listing lines of each group from the framed title of its law to the
// line before the numbering of its elements.
std::vector<Lines> blocks(const std::string &listing, const std::string &title, const std::string &numbering) {
    std::vector<Lines> out;
    std::istringstream in(listing);
    Lines *current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.find(title) != std::string::npos) {
            out.emplace_back();
            current = &out.back();
        } else if (current && line.find(numbering) != std::string::npos) {
            current = nullptr;
        }
        if (current) current->push_back(line);
    }
    return out;
}

Lines operator+(Lines a, const Lines &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Language {
    std::string code, title, numbering;
    // Mechanism titles: one, several, number 1 and 2, associated flow, no
    // hardening, the heading texts of a criterion and a potential.
    std::string one, several, first, second, associated, perfect, criterion, potential;
    // The thickness and the fluid block lines of the plane groups below.
    Lines thickness, fluid;
};

const Language kFrench{"FR",
                       "*** MODELES DE COMPORTEMENT A COMPOSANTES ***",
                       "NUMEROTATION DES ELEMENTS DU GROUPE",
                       "ELASTOPLASTICITE A UN MECANISME",
                       "ELASTOPLASTICITE A PLUSIEURS MECANISMES",
                       "Mecanisme plastique numero 1",
                       "Mecanisme plastique numero 2",
                       "Loi d' ecoulement associee",
                       "Pas d'ecrouissage - plasticite parfaite",
                       "CRITERE",
                       "POTENTIEL PLASTIQUE",
                       {k15 + "Epaisseur ..................................(EP) =     0.50000"},
                       {kBlank, kBlank, "     CARACTERISTIQUES HYDROGEOLOGIQUES", "     ---------------------------------",
                        kBlank, kBlank, k15 + "Poids volumique de l'eau .................(GAMW) =    21.50000",
                        k15 + "Porosite ..................................(POR) =    22.50000",
                        k15 + "Coefficient de compressibilite .............(CW) =    23.50000", kBlank,
                        k15 + "Composantes du tenseur de permeabilite :",
                        k15 + "     Coefficient KX .......................(AKX) =    24.50000",
                        k15 + "     Coefficient KY .......................(AKY) =    25.50000",
                        k15 + "     Coefficient KXY .....................(AKXY) =    26.50000"}};
const Language kEnglish{"EN",
                        "*** CONSTITUTIVE LAWS DEFINED BY COMPONENTS ***",
                        "NUMBERING ELEMENTS IN GROUP",
                        "ELASTOPLASTICITY WITH ONE PLASTIC MECHANISM",
                        "ELASTOPLASTICITY WITH SEVERAL PLASTIC MECHANISMS",
                        "Plastic mechanism number 1",
                        "Plastic mechanism number 2",
                        "The flow rule is associated",
                        "No hardening - perfect plasticity",
                        "YIELD FUNCTION",
                        "PLASTIC POTENTIAL DEFINING THE FLOW RULE",
                        {k15 + "Thickness ..................................(EP) =     0.50000"},
                        {kBlank, kBlank, "     FLUID PROPERTIES", "     ----------------", kBlank, kBlank,
                         k15 + "Volumetric weight of water ...............(GAMW) =    21.50000",
                         k15 + "Porosity ..................................(POR) =    22.50000",
                         k15 + "Compressibility coefficient ................(CW) =    23.50000", kBlank,
                         k15 + "Components of the permeability matrix :",
                         k15 + "     Coefficient KX .......................(AKX) =    24.50000",
                         k15 + "     Coefficient KY .......................(AKY) =    25.50000",
                         k15 + "     Coefficient KXY .....................(AKXY) =    26.50000"}};

class ToolboxListing : public ::testing::TestWithParam<const Language *> {
  protected:
    const Language &lang() const { return *GetParam(); }
    std::string name(const std::string &section) const { return lang().code + " " + section; }
    const Lines &section(const std::map<std::string, Lines> &f, const std::string &s) const {
        const auto it = f.find(name(s));
        if (it == f.end()) throw std::runtime_error("no fixture section " + name(s));
        return it->second;
    }
    // A criterion section under the potential's heading.
    Lines as_potential(Lines lines) const {
        const std::string crit = k15 + lang().criterion + ":";
        if (!lines.empty() && lines[0].rfind(crit, 0) == 0)
            lines[0] = k15 + lang().potential + ":" + lines[0].substr(crit.size());
        return lines;
    }
    // Runs the model and compares each group's block: the expected lines,
    // then blank lines only.
    void check(const std::vector<Group> &groups, int ndim) {
        StudyFiles files;
        if (lang().code == "FR") files.push_back({"DEVODIVE42.LANG", "voca_cfr = Francais\n"});
        const Study study = run_voran_with(model(groups, ndim), files, {"etude", "calc", "F"});
        const std::string listing = study.read("etude_calc.list");
        const std::vector<Lines> got = blocks(listing, lang().title, lang().numbering);
        EXPECT_EQ(study.exit_status, 0) << study.screen;
        EXPECT_EQ(got.size(), groups.size()) << listing;
        for (size_t g = 0; g < std::min(groups.size(), got.size()); ++g) {
            const Lines e = physical_lines(groups[g].expected, groups[g].record);
            EXPECT_GE(got[g].size(), e.size()) << "group " << g + 1 << "\n" << groups[g].record;
            if (got[g].size() < e.size()) continue;
            const Lines head(got[g].begin(), got[g].begin() + static_cast<long>(e.size()));
            EXPECT_EQ(head, e) << "group " << g + 1 << "\n" << groups[g].record;
            for (size_t k = e.size(); k < got[g].size(); ++k)
                EXPECT_EQ(got[g][k].find_first_not_of(' '), std::string::npos)
                    << "group " << g + 1 << " line " << k + 1 << ": " << got[g][k];
        }
        keep_on_failure(study);
    }
};

// Family 1 in axisymmetry: every elastic law, every damage law, one and two
// mechanisms (with and without potential and hardening, criterion 31), two
// reinforcement phases; family 41: a group without HYDR.
TEST_P(ToolboxListing, AxisymmetricGroupsOfFamilies1And41) {
    const auto laws = fixture("group_print.expected"), tails = fixture("group_tail.expected");
    const auto crit = fixture("criterion_print.expected"), hard = fixture("hardening_print.expected");
    std::vector<Group> groups;
    for (int nelas : kElasticLaws)
        groups.push_back({"MBQ4", "10000 2\n" + elastic(nelas, 2), section(laws, std::to_string(nelas) + " 2")});
    for (const auto &[iendo, n] : kDamage)
        groups.push_back({"MBQ4", "10000 2\n" + elastic(0, 2) + "ENDO " + std::to_string(iendo) + words(4, 3 + n),
                          section(laws, "D" + std::to_string(iendo))});
    const Lines law0 = section(laws, "0 2");
    // Two mechanisms: Cam-Clay with its potential and hardening 6:1, then
    // von Mises without either.
    groups.push_back({"MBQ4",
                      "10000 2\n" + elastic(0, 2) + "CRT 6" + law_values(2) + "POT 6" + law_values(2) + "ECR 1" +
                          law_values(3) + "CRT2 2" + law_values(1),
                      law0 + Lines{k15 + lang().several, kBlank, k15 + lang().first} + section(crit, "6 2 +2") +
                          as_potential(section(crit, "6 2 +2")) + section(hard, "6:1 +3") +
                          Lines{kBlank, k15 + lang().second} + section(crit, "2 2 +1") +
                          Lines{k15 + lang().associated, k15 + lang().perfect}});
    // One mechanism without potential or hardening.
    groups.push_back({"MBQ4", "10000 2\n" + elastic(0, 2) + "CRT 4" + law_values(2),
                      law0 + Lines{k15 + lang().one, kBlank, k15 + lang().first} + section(crit, "4 2 +2") +
                          Lines{k15 + lang().associated, k15 + lang().perfect}});
    // Criterion 31: no flow-rule line; its Rf (value 6) within (0, 1].
    Lines hs = section(crit, "31 2 +8");
    ASSERT_EQ(hs.size(), 10u);
    hs[7] = hs[7].substr(0, hs[7].size() - 12) + "     0.90000";
    std::string hs_values = law_values(8);
    hs_values.replace(hs_values.find(" 1.5E+05"), 8, " 0.9");
    groups.push_back({"MBQ4", "10000 2\n" + elastic(0, 2) + "CRT 31" + hs_values + "ECR 1\n",
                      law0 + Lines{k15 + lang().one, kBlank, k15 + lang().first} + hs + section(hard, "31:1 +0")});
    // Two phases: behaviour 3 with the divergent geometry, 4 with the
    // spherical one (the fixture's case without its swelling and strain).
    Lines axi = section(tails, "axi");
    for (size_t k = 0; k < axi.size(); ++k)
        if (axi[k].find("---- CALCUL DEFORMATION DE GONFLEMENT ----") != std::string::npos) {
            axi.resize(k);
            break;
        }
    const std::string phases = "RENF\n3" + words(5, 8) + "3" + words(10, 11) + "RENF\n4" + words(13, 18) + "4" +
                               words(20, 21);
    groups.push_back({"MBQ4", "10000 2\n" + elastic(0, 2) + phases, axi});
    groups.push_back({"CBQ4", "10000 2\n" + elastic(0, 2) + phases, axi});
    check(groups, 2);
}

// Swelling 11 (words 4 to 7) and imposed strain 31 (eight of its nine
// values shown, words 8 to 15) in plane strain, written out from their
// formats after the elastic block of the fixture's case "plane22"; the
// texts of these blocks are the same in both languages.
Lines swelling11_strain31(Lines plane22) {
    for (size_t k = 0; k < plane22.size(); ++k)
        if (plane22[k] == k15 + "---- CALCUL DEFORMATION DE GONFLEMENT ----") {
            plane22.resize(k);
            break;
        }
    return plane22 + Lines{k15 + "---- CALCUL DEFORMATION DE GONFLEMENT ----",
                           k15 + "---- EPSG = KG LN (SG/SIGMAV) ----",
                           k15 + " avec: EPSG=0 SI SIGMAV > SG",
                           k15 + "     : EPSG=KG LN (SG/SMIN) SI SIGMAV < SMIN",
                           k15 + "     CONTRAINTE SEUIL                     (SG)= 4.50000E+00",
                           k15 + "     CONTRAINTE MINI                    (SMIN)= 5.50000E+00",
                           k15 + "     COEFFICIENT DE GONFLEMENT            (KG)= 6.50000E+00",
                           k15 + "     PRISE EN COMPTE (0=NON/1=OUI)      (INDG)= 7.50000E+00",
                           "",
                           k15 + "---- CALCUL AVEC DEFORMATION IMPOSEE ----",
                           k15 + "---- DEFORMATION EPSILON DONNEE A DISTANCE R D UN AXE ----",
                           k15 + "     NB INCREMENTS (DONNER 1. PAR DEFAUT)(NINCD) =  8.50000E+00",
                           k15 + "     DEFORMATION IMPOSEE XX              (EPSXX) =  9.50000E+00",
                           k15 + "     DEFORMATION IMPOSEE YY              (EPSYY) =  1.05000E+01",
                           k15 + "     DEFORMATION IMPOSEE XY              (EPSXY) =  1.15000E+01",
                           k15 + "     DEFORMATION IMPOSEE ZZ              (EPSZZ) =  1.25000E+01",
                           k15 + "     ABSCISSE DU CENTRE                     (XC) =  1.35000E+01",
                           k15 + "     ORDONNEE DU CENTRE                     (YC) =  1.45000E+01",
                           k15 + "     RAYON DE LA ZONE QUI SE DEFORME       (RAY) =  1.55000E+01",
                           ""};
}

// Plane strain: two phases, NDR, HYDR, swelling 1, 3, 4 and 11, imposed
// strain 21, 22 and 31, in family 1 and (with its fluid block) family 41;
// plane stress with the thickness line.
TEST_P(ToolboxListing, PlaneGroupsOfFamilies1And41) {
    const auto laws = fixture("group_print.expected"), tails = fixture("group_tail.expected");
    const std::string plane = elastic(0, 2) + "RENF\n1" + words(5, 6) + "1" + words(8, 9) + "RENF\n2" +
                              words(11, 14) + "2" + words(16, 18) + "NDR\n" + words(19, 20) + "HYDR 1" +
                              words(21, 26) + "GONF 3" + words(27, 30) + "DEFI 21" + words(31, 32);
    const std::vector<Group> groups = {
        {"MBQ4", "10000 1\n" + plane, section(tails, "plane")},
        {"MBQ4", "10000 1\n" + elastic(0, 2) + "GONF 4" + words(4, 7) + "DEFI 22" + words(8, 12),
         section(tails, "plane22")},
        {"MBQ4", "10000 1\n" + elastic(0, 2) + "GONF 1" + words(4, 8) + "DEFI 22" + words(9, 13),
         section(tails, "plane1")},
        {"CBQ4", "10000 1\n" + plane, section(tails, "plane") + lang().fluid},
        {"MBQ4", "10000 1\n" + elastic(0, 2) + "GONF 11" + words(4, 7) + "DEFI 31" + words(8, 16),
         swelling11_strain31(section(tails, "plane22"))},
    };
    check(groups, 2);
    check({{"MBQ4", "10000 3 0.5\n" + elastic(0, 2), section(laws, "0 2") + lang().thickness}}, 2);
}

// 3D: every elastic law in family 2; two phases, NDR, swelling 1 and 2,
// imposed strain 21, 22 and 31 in families 2 and 42.
TEST_P(ToolboxListing, SpaceGroupsOfFamilies2And42) {
    const auto laws = fixture("group_print.expected"), tails = fixture("group_tail.expected");
    std::vector<Group> groups;
    for (int nelas : kElasticLaws)
        groups.push_back({"MTH8", "10000\n" + elastic(nelas, 3), section(laws, std::to_string(nelas) + " 3")});
    const std::string space = elastic(0, 3) + "RENF\n1" + words(5, 6) + "3" + words(8, 14) + "RENF\n2" +
                              words(16, 19) + "4" + words(21, 24) + "NDR\n" + words(25, 26) + "GONF 1" +
                              words(27, 33) + "DEFI 31" + words(34, 50);
    groups.push_back({"MTH8", "10000\n" + space, section(tails, "space")});
    groups.push_back({"MTH8", "10000\n" + elastic(0, 3) + "GONF 2" + words(4, 7) + "DEFI 22" + words(8, 14),
                      section(tails, "space22")});
    // Imposed strain 21 alone: the elastic block of "space22", then its
    // lines written out from their format.
    Lines strain21 = section(tails, "space22");
    for (size_t k = 0; k < strain21.size(); ++k)
        if (strain21[k] == k15 + "---- CALCUL DEFORMATION DE GONFLEMENT ----") {
            strain21.resize(k);
            break;
        }
    strain21 = strain21 + Lines{k15 + "---- CALCUL AVEC DEFORMATION IMPOSEE ----",
                                k15 + "---- DEFORMATION ISOTROPE EPSILON DONNEE ----",
                                k15 + "     NB INCREMENTS (DONNER 1. PAR DEFAUT)(NINCD) =  4.50000E+00",
                                k15 + "     DEFORMATION VOLUMIQUE IMPOSEE        (EPSV) =  5.50000E+00", ""};
    groups.push_back({"MTH8", "10000\n" + elastic(0, 3) + "DEFI 21" + words(4, 5), strain21});
    groups.push_back({"CTH8", "10000\n" + space, section(tails, "space")});
    groups.push_back({"CTH8", "10000\n" + elastic(2, 3), section(laws, "2 3")});
    check(groups, 3);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ToolboxListing, ::testing::Values(&kFrench, &kEnglish),
                         [](const auto &info) { return info.param->code; });

} // namespace
} // namespace voran::whole
