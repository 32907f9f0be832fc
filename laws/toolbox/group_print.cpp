// Listing print of a toolbox group (imp000), once, right after the group has
// been read: the framed title, the density, the elastic law, the damage law,
// the plastic mechanisms (through impcrt and impecr), then the reinforcement
// phases, the undrained data, the swelling and the imposed-strain laws.  IPOS
// is the count of reals that precede the block being printed in the group's
// stored layout; the damage block, shown before the mechanisms although
// stored after them, is found from the stored layout, and the swelling block
// steps over the hydraulic and damage values.  Labels of the parameter blocks
// stand in French in both languages; the vocabulary texts follow the run's
// language.
#include "laws/damage/damage_laws.hpp"
#include "laws/toolbox/toolbox.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace voran {

namespace {

using Labels = std::vector<const char *>;

// Joins two label lists, left one first. The order matters because labels meet their values by
// position alone, so the left list has to name the reals that are stored first. Only the pointers
// are copied, which holds because the texts are string literals that live as long as the program.
Labels operator+(Labels a, const Labels &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n must not exceed a.size(), since the end iterator is formed without a check. As an example,
// first(kO9, 7) stops after GBH and leaves out GHN and GBN, which the 2D orthotropic laws do not
// show.
Labels first(const Labels &a, std::size_t n) { return Labels(a.begin(), a.begin() + static_cast<long>(n)); }

// Turns a text into a character literal for a Fortran format. An apostrophe inside the text has to
// be doubled, or it would close the literal early: l'axe becomes 'l''axe'.
std::string quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// One write of the values against the labels: two empty records, then one
// "15X,label,1P E12.5" line per value; `tail` is written after the last
// label's item (a text line, the trailing '/').
void parameter_block(const Labels &labels, const std::vector<double> &values, std::string_view tail = "/") {
    // The whole block is built as a single format. Labels A and B with the default tail give
    // (//1P,15X,'A',E12.5/15X,'B',E12.5/), where the two leading slashes make the empty records
    // and each later slash starts a new line.
    std::string fmt = "(//1P";
    // The opening text is five characters long, so a longer string means that a label has already
    // been added and the next one needs a slash instead of a comma. The 5 has to follow any change
    // to that opening.
    for (const char *label : labels) fmt += std::string(fmt.size() > 5 ? "/" : ",") + "15X," + quoted(label) + ",E12.5";
    // The tail goes in as raw format text and does not pass through quoted(). A caller that wants
    // words there supplies its own slashes, indent and apostrophes; an empty tail leaves out the
    // closing empty record.
    fmt += std::string(tail) + ")";
    FItems items;
    // Nothing here compares the number of values with the number of labels. The caller has to pass
    // as many reals as there are labels, in the same order.
    for (double v : values) items.emplace_back(v);
    fwrite_items(esexe.listing_unit, fmt, items);
}

// ipos counts the reals before the block and vprop is numbered from 1, so the block runs from
// vprop(ipos + 1) to vprop(ipos + n): ipos = 5 and n = 2 give vprop(6) and vprop(7). With n = 0
// the list is empty.
FItems block_values(FView<double> vprop, int32_t ipos, int32_t n) {
    FItems values;
    for (int32_t k = 1; k <= n; ++k) values.emplace_back(vprop(ipos + k));
    return values;
}

// Reads the same range as block_values but keeps plain doubles, because parameter_block and
// damage_law take a vector and the item list is made only at the write.
std::vector<double> values_from(FView<double> vprop, int32_t ipos, int32_t n) {
    std::vector<double> v;
    for (int32_t k = 1; k <= n; ++k) v.push_back(vprop(ipos + k));
    return v;
}

// A heading write of text pieces: "15X" or "16X" and a text; a piece that
// opens with '+' stays on the line of the piece before it.
void heading(std::initializer_list<std::string_view> pieces, int indent = 15) {
    // The pieces "a", "+b", "c" give (15X,'a',15X,'b'/15X,'c'). A piece that stays on the line
    // still gets the indent, so it stands that many blanks after the text before it.
    std::string fmt = "(";
    bool firstp = true;
    for (std::string_view p : pieces) {
        const bool same = !p.empty() && p.front() == '+';
        // The marker has to go before quoting, or the plus sign would be printed. On the first
        // piece it is removed as well but changes nothing, since no separator is written there.
        if (same) p.remove_prefix(1);
        if (!firstp) fmt += same ? "," : "/";
        firstp = false;
        fmt += std::to_string(indent) + "X," + quoted(p);
    }
    fwrite(esexe.listing_unit, fmt + ")");
}

// Label sets of the orthotropic, masonry and anisotropic laws.
const Labels kO9 = {"Module d Young direction 1..................(EB)=", "Module d Young direction 2..................(EH)=",
                    "Module d Young direction 3..................(EN)=", "Coefficient de Poisson directions 1/2.....(NUBH)=",
                    "Coefficient de Poisson directions 2/3.....(NUHN)=", "Coefficient de Poisson directions 1/3.....(NUBN)=",
                    "Module de cisaillement directions 1/2......(GBH)=", "Module de cisaillement directions 2/3......(GHN)=",
                    "Module de cisaillement directions 1/3......(GBN)="};
// Three angles that follow the elastic constants of laws 14 and 15 in 3D; in 2D the single angle
// of kT1 takes their place.
const Labels kA3 = {"PSI........................................(PSI)=", "TETA......................................(TETA)=",
                    "PHI........................................(PHI)="};
const Labels kT1 = {"Angle entre Ox et la direction 1..........(TETA)="};
// The five reals that place the ellipse in 2D. Laws 16, 17 and 19 append them to their elastic
// constants, and use the eight of kL8 instead in 3D.
const Labels kL5 = {"Abscisse du centre de l ellipse ............(XC)=", "Ordonnee centre de l ellipse ...............(YC)=",
                    "Demi grand axe ..............................(A)=", "Demi petit axe ..............................(B)=",
                    "Angle de tilt ellipse inclinee ...........(BETA)="};
const Labels kL8 = {"Abscisse du centre de l ellipse ............(XC)=", "Ordonnee centre de l ellipse ...............(YC)=",
                    "Altitude centre de l ellipse ...............(ZC)=", "Demi grand axe ..............................(A)=",
                    "Demi petit axe ..............................(B)=", "GAMA .....................................(GAMA)=",
                    "OMGA .....................................(OMGA)=", "BETA .....................................(BETA)="};
// Seven reals of the masonry laws, with the lengths given for a whole brick and joint. Law 17 uses
// this set in both dimensions, law 15 only in 3D.
const Labels kM7 = {"Module d Young des blocs....................(Eb)=", "Coefficient de Poisson des blocs............(vb)=",
                    "Module d Young du mortier...................(Em)=", "Coefficient de Poisson du mortier...........(vm)=",
                    "Longueur d une brique.......................(UL)=", "Hauteur d une brique........................(UH)=",
                    "Epaisseur du joint..........................(MT)="};
// The same seven positions as kM7, but with the last three labelled as half lengths. It is used by
// law 15 in 2D only, so a change in the order of one set has to be made in the other too.
const Labels kM7h = {"Module d Young des blocs....................(Eb)=", "Coefficient de Poisson des blocs............(vb)=",
                     "Module d Young du mortier...................(Em)=", "Coefficient de Poisson du mortier...........(vm)=",
                     "Longueur d une demi brique..................(UL)=", "Hauteur d une demi brique...................(UH)=",
                     "Epaisseur d un demi joint...................(MT)="};
// The 2D stiffness terms in stored order. Cyyyy comes second here but seventh in kC21, so this set
// cannot be obtained by shortening the 3D one.
const Labels kC9 = {"Cxxxx ..........................................=", "Cyyyy ..........................................=",
                    "Cyyxx ..........................................=", "Cxyxx ..........................................=",
                    "Cxyyy ..........................................=", "Cxyxy ..........................................=",
                    "Czzxx ..........................................=", "Czzyy ..........................................=",
                    "Czzxy ..........................................="};
// The 21 independent terms of a symmetric 6 by 6 stiffness, column by column from the diagonal
// down, with the components in the order xx, yy, zz, xy, yz, xz. The columns therefore hold 6, 5,
// 4, 3, 2 and 1 terms.
const Labels kC21 = {"Cxxxx ..........................................=", "Cyyxx ..........................................=",
                     "Czzxx ..........................................=", "Cxyxx ..........................................=",
                     "Cyzxx ..........................................=", "Cxzxx ..........................................=",
                     "Cyyyy ..........................................=", "Czzyy ..........................................=",
                     "Cxyyy ..........................................=", "Cyzyy ..........................................=",
                     "Cxzyy ..........................................=", "Czzzz ..........................................=",
                     "Cxyzz ..........................................=", "Cyzzz ..........................................=",
                     "Cxzzz ..........................................=", "Cxyxy ..........................................=",
                     "Cyzxy ..........................................=", "Cxzxy ..........................................=",
                     "Cyzyz ..........................................=", "Cyzxz ..........................................=",
                     "Cxzxz ..........................................="};
// Eight reals in 2D. The first four (E, NU, KN, KT) describe the rock and its fractures without
// any geometry, so law 11 also puts them in front of kChevron3d in 3D; they have to stay at the
// head of the list.
const Labels kChevron2d = {"Module d Young roche saine ..................(E)=", "Coefficient de Poisson roche saine..........(NU)=",
                           "Raideur normale des fractures ..............(KN)=", "Raideur tangentielle des fractures .........(KT)=",
                           "Distance entre fractures pour r=R...........(D0)=", "Angle entre er et plan tgt fract pour r=R.(ALF0)=",
                           "Rayon de la galerie..........................(B)=", "Parametre decrivant la courbure des fract....(R)="};
// The eleven geometric reals of the 3D chevron law. With the four material ones placed before
// them, law 11 shows 15 values.
const Labels kChevron3d = {"1e parametre geometrique chevron ............(A)=", "2e parametre geometrique chevron ............(B)=",
                           "3e parametre geometrique chevron .......(LAMBDA)=", "Distance entre chevrons en paroi de galerie..(D)=",
                           "Coord X d un point de l axe de la galerie....(X)=", "Coord Y d un point de l axe de la galerie....(Y)=",
                           "Coord Z d un point de l axe de la galerie....(Z)=", "1e angle definissant l axe de la galerie..(ALFA)=",
                           "2e angle definissant l axe de la galerie..(BETA)=", "1e angle definissant l axe transversal...(ALFA1)=",
                           "2e angle definissant l axe transversal...(BETA1)="};
// Thirteen reals in 3D. The 2D print takes the first twelve, so Phi has to remain the last entry.
const Labels kGilleron = {"Module Gref ............................. (Gref)=", "Gradient de module ......................... (A)=",
                          "Exposant ................................... (r)=", "Module mini .......................... (Gmin/G0)=",
                          "Facteur forme ............................ (KSI)=", "Coefficient Bheta ....................... (BETA)=",
                          "Nu 0 ..................................... (Nu0)=", "Module de dechargement..................(Gur/G0)=",
                          "Nu ur.................................... (Nuur)=", "Anisotropie  elasticite .................... (n)=",
                          "Anisotropie cisaillement................(m/miso)=", "theta .................................. (theta)=",
                          "Phi ...................................... (phi)="};

// A law printed with value lines: keys of afvalr lines, or "[KEY]" for a
// title line that takes no value.
void value_law(FView<double> vprop, std::string_view title, bool blank, std::initializer_list<std::string_view> keys) {
    // Unlike parameter_block, this takes its number of values from the keys and not from a count
    // passed in. The key list must therefore agree with the stored layout of the law, or the lines
    // after a missing or extra key show the wrong reals.
    aftitr(title, 11, 2, " ");
    if (blank) afflbl(1);
    // Starts at 1 because vprop(1) holds the density, which imp000 has already printed. The
    // increment comes before the read, so the first value line shows vprop(2).
    int32_t k = 1;
    for (std::string_view key : keys) {
        // A bracketed key prints a title and leaves k alone. In law 2 in 3D, MELASTDIR1 takes
        // vprop(2), [PLANORTHO] takes nothing and MELASTDIR2 takes vprop(3). Keys must not be
        // empty, since front() is called without a test.
        if (key.front() == '[') {
            aftitr(key.substr(1, key.size() - 2), 16, 1, " ");
        } else {
            afvalr(key, vprop(++k), 50, 16);
        }
    }
    afflbl(2);
}

// Shared refusal of laws 9 and 10 in a 2D case other than icas 2. Both elastic_law and
// imp000_check_elastic end here, so the user gets the same message from either path.
void fail_chevron() {
    wlig("e", " ");
    aftitr("BAOERRORLC", 16, 3, " *");
    stop_with_text("ROUTINE IMP000");
}

// The homogenised orthotropic block of the masonry laws.
void homogenised_block(FView<double> vprop, int32_t ndim) {
    // The three factors handed to zucchinimod are all one.
    double factors[3] = {1.0, 1.0, 1.0};
    double result[20];
    zucchinimod(vprop, FView<double>(factors, 3), FView<double>(result, 20), 1);
    // result[0] is left out, just as vprop(1) comes before the elastic values. 3D keeps result[1]
    // to result[9], which is one value per label of kO9; 2D keeps result[1] to result[7], which
    // ends at GBH.
    std::vector<double> v(result + 1, result + (ndim == 3 ? 10 : 8));
    // In 2D the seven values are filled up to the nine that kO9 needs, so the GHN and GBN lines
    // repeat the GBH value.
    if (ndim == 2) v.insert(v.end(), {result[7], result[7]});
    parameter_block(kO9, v);
}

// Prints the elastic block that starts at vprop(2). n is the stored count from tb_elastic_count
// and is used only by the laws that go through block; the value_law branches count their own keys.
// imp000 moves on by n in both cases, so the labels or keys of a law and its stored count have to
// be changed together.
void elastic_law(FView<double> vprop, int32_t nelas, int32_t ndim, int32_t icas, int32_t n) {
    const bool d3 = ndim == 3;
    // The 1 is the density, which stands in front of the elastic reals. The reals read are
    // vprop(2) to vprop(n + 1).
    const auto block = [&](const Labels &labels, std::string_view tail = "/") {
        parameter_block(labels, values_from(vprop, 1, n), tail);
    };
    switch (nelas) {
    case 0: value_law(vprop, "ELASLINMC", true, {"MODYOUNG", "CPOISSON"}); return;
    case 1: value_law(vprop, "ELASLINMLZ", true, {"MODLZNUL", "POISZNUL", "DYOUNGDZ", "DPOISSDZ"}); return;
    case 2:
        // The 3D list shows seven values, vprop(2) to vprop(8), since its two bracketed keys are
        // titles. The 2D list shows six, vprop(2) to vprop(7).
        if (d3)
            value_law(vprop, "ELLINORTHO", true,
                      {"MELASTDIR1", "[PLANORTHO]", "MELASTDIR2", "[AXEDORTHO]", "POISSODIR1", "POISSODIR2", "MODCISAIL2",
                       "ANGLEOXOX12", "ANGLEOX1D22"});
        else
            value_law(vprop, "ELLINORTHO", true,
                      {"MELASTDIR1", "MELASTDIR2", "POISSODIR1", "POISSODIR2", "MODCISAIL", "ANGLEOD1OX2"});
        return;
    case 3: value_law(vprop, "ELASNLMCC", true, {"MODCISAIL2", "IPCCINVIDI", "IPCCPECHDE", "VALKMIN"}); return;
    case 4:
        value_law(vprop, "ELASNLFC", true,
                  {"MFCEXPPDSGO", "MFCPOISINIT", "MFCPARAMF", "MFCPARAMG", "MFCPARAMC", "MFCPREF", "IPCOHESION",
                   "IPANGFROTI"});
        return;
    case 5:
        value_law(vprop, "ELASNLHS", true,
                  {"MHSMEURREF", "MHSMNUUR", "IPCOHESION", "IPANGFROTI", "MHSMEXPMEUR", "MFCPREF"});
        return;
    case 6:
        aftitr("ELASNLDUNC", 11, 2, " ");
        afflbl(1);
        // This law and the next write out their loops instead of calling value_law because formula
        // lines stand between the title and the values. The two pieces marked with a plus sign
        // continue the second line, so four pieces make two lines.
        heading({"* Kt = max(Kmin, C (p/pref)^n  ", "Go = Kt (1-2nu_o)/(2(1+nu_o))",
                 "+Gt=Go (1 - Rf (s1-s3)/(s1-s3)rupt)^2 ", "+(s1-s3) rupt= sig_c[m (s3/sig_c)+s]^alpha"},
                16);
        {
            // Same numbering as in value_law: the ten keys read vprop(2) to vprop(11).
            int32_t k = 1;
            for (const char *key : {"IPHBCRUPRS", "IPHBCOFRAC", "IPHBPAFORM", "EXPOSALF", "VALKMIN", "COEFCKT",
                                    "MFCPREF", "EXPOSNKT", "POISSISOT", "COEFFRFDUNC"})
                afvalr(key, vprop(++k), 50, 16);
        }
        afflbl(2);
        return;
    case 7:
        aftitr("ELASNLFCM", 11, 2, " ");
        afflbl(1);
        heading({"* Gt= G exp (-q/alpha), nu=cte", "  G = max( Gmin, Go (p/pa)**n"});
        {
            // Six keys, read from vprop(2) to vprop(7).
            int32_t k = 1;
            for (const char *key : {"MFCMGO", "MFCPREF", "MFCMEXPPDSG", "VALGMIN", "MFCMPARALF", "CPOISSON"})
                afvalr(key, vprop(++k), 50, 16);
        }
        afflbl(2);
        return;
    case 8:
        value_law(vprop, "ELASLINZAL", false, {"MODYOUNGINI", "COEFFZALF", "COTEREFER", "EXPOSHMZ", "CPOISSON"});
        return;
    case 9:
        // The layout depends on icas as well as on ndim. 3D shows eleven values, the gallery axis
        // among them; icas 2 shows six and ends with the chevron angle. Another 2D case has no
        // layout and stops the run.
        if (d3)
            value_law(vprop, "ELASCHEVCON", false,
                      {"MELASTDIR1", "[PLANORTHO]", "MELASTDIR2", "[AXEDORTHO]", "POISSODIR1", "POISSODIR2",
                       "MODCISAIL", "COORXPTGAL", "COORYPTGAL", "COORZPTGAL", "ANGL1AXGAL", "ANGL2AXGAL", "ANGLRADPL",
                       "[SENSPOSGAL]"});
        else if (icas == 2)
            value_law(vprop, "ELASCHEVCON", false,
                      {"MELASTDIR1", "MELASTDIR2", "POISSODIR1", "[PLANORTHO]", "POISSODIR2", "[AXEDORTHO]",
                       "MODCISAIL", "ANGLCHEV"});
        else
            fail_chevron();
        return;
    case 10:
        // Same three-way choice as law 9, with eleven values in 3D and six for icas 2. Both lists
        // begin with the same five reals, and only the geometry after them differs.
        if (d3)
            value_law(vprop, "ELASCHEVCON", false,
                      {"CHEVYOUNG", "CHEVPOISS", "CHEVKNORM", "CHEVKTANG", "CHEVDISTF", "COORXPTGAL", "COORYPTGAL",
                       "COORZPTGAL", "ANGL1AXGAL", "ANGL2AXGAL", "ANGLRADPL", "[SENSPOSGAL]"});
        else if (icas == 2)
            value_law(vprop, "ELASCHEVCON", false,
                      {"CHEVYOUNG", "CHEVPOISS", "CHEVKNORM", "CHEVKTANG", "CHEVDISTF", "ANGLCHEV"});
        else
            fail_chevron();
        return;
    case 11:
        heading({"* ELASTICITE LINEAIRE ISOTROPE TRANSVERSE"});
        heading({"MILIEU FRACTURE A CHEVRONS NON CONIQUES"}, 16);
        // The tail carries a remark about the transverse axis. It begins with a slash because it
        // is joined directly to the last E12.5, and would otherwise continue on the line of the
        // last value.
        if (d3)
            block(first(kChevron2d, 4) + kChevron3d, "/15X,'(axe transversal : direction du demi axe constant)'/");
        else
            block(kChevron2d);
        return;
    case 14:
        heading({"* ELASTICITE ORTHOTROPE "});
        // 3D shows nine constants and three angles, 12 lines in all; 2D shows seven constants and
        // one angle, 8 lines.
        block(d3 ? kO9 + kA3 : first(kO9, 7) + kT1);
        return;
    case 15:
        heading({d3 ? "* ELASTICITE ORTHOTROPE - version ZUCCHINI" : "* ELASTICITE ORTHOTROPE "});
        block(d3 ? kM7 + kA3 : kM7h + kT1);
        // The block above shows the data as read, for blocks, mortar and joint. This one adds the
        // equivalent orthotropic constants computed from them, which take no place in the stored
        // layout, so ipos is not concerned.
        homogenised_block(vprop, ndim);
        return;
    case 16:
        heading({"* ELASTICITE ORTHOTROPE : AXES SUIVANT UNE ELLIPSE "});
        // 17 lines in 3D (9 + 8) and 12 in 2D (7 + 5).
        block(d3 ? kO9 + kL8 : first(kO9, 7) + kL5);
        return;
    case 17:
        heading({"* ELAST. ORTHOTROPE ZUCCHINI + AXES SUIVANT ELLIPSE"});
        // Only the ellipse part changes with the dimension: 15 lines in 3D (7 + 8) and 12 in 2D (7
        // + 5).
        block(kM7 + (d3 ? kL8 : kL5));
        homogenised_block(vprop, ndim);
        return;
    case 18:
        aftitr("ELASANISG", 11, 2, " ");
        afflbl(1);
        // The tail is empty because afflbl(2) closes the block. The angles are listed as phi,
        // theta, psi, while kA3 begins with PSI, so the two sets are not interchangeable.
        if (d3)
            block(kC21 + Labels{"phi ...................................... (phi)=",
                                "theta .................................. (theta)=",
                                "psi ...................................... (psi)="},
                  "");
        else
            block(kC9 + Labels{"Angle entre OX et la direction materielle x.....="}, "");
        afflbl(2);
        return;
    case 19:
        aftitr("ELASANISE", 11, 2, " ");
        afflbl(1);
        // 29 lines in 3D (21 + 8) and 14 in 2D (9 + 5).
        block(d3 ? kC21 + kL8 : kC9 + kL5);
        afflbl(2);
        return;
    case 24:
        aftitr("ELASNLGIL", 11, 2, " ");
        afflbl(1);
        heading({"* E2 = E0 +KZ, ", "  Nu constant", "  E1=nE2", "  G=me2"});
        // Thirteen values in 3D; in 2D the list ends at theta.
        block(d3 ? kGilleron : first(kGilleron, 12), "");
        afflbl(2);
        return;
    default: return; // no layout: the reader refuses these codes
    }
}

// Used by law 1 only. The compression law 4 has the same structure but labels its coefficients Ac
// and Bc, so it keeps a list of its own.
const Labels kMazarsTension = {"Seuil d endommagement initial ............(ED_0)=",
                               "Coefficient A de la loi d endommagement ....(At)=",
                               "Coefficient B de la loi d endommagement ....(Bt)="};
// Shared by laws 2 and 3, which differ only in their headings. A change of label or order here
// reaches both.
const Labels kMazarsRegular = {"Seuil d endommagement initial ............(ED_0)=",
                               "Energie de fissuration .....................(Gf)=",
                               "Contrainte a la rupture en traction ........(ft)="};
// Five reals shared by laws 9 and 23, whose headings differ in the first line only.
const Labels kMazarsTensionReg = {"Seuil d endommagement initial ............(ED_0)=",
                                  "Resistance a la traction ...................(St)=",
                                  "Energie de fissuration .....................(Gf)=",
                                  "Coeff Ac de la loi d endom. en compression..(Ac)=",
                                  "Coeff BC de la loi d endom. en compression..(Bc)="};
// The tenth value of damage law 25 has a label of its own in the style of
// the other nine.
constexpr const char *kDamage25Tenth = "Dixieme parametre de la loi d endommagement.(P10)=";
constexpr std::string_view kMazars = "* LOI D ENDOMMAGEMENT ISOTROPE DE MAZARS ";
constexpr std::string_view kMazarsTensionTitle = "* MODELE D ENDOMMAGEMENT DE MAZARS ";
// Laws 23 and 24 open with "LOI", law 9 with "MODELE".
constexpr std::string_view kMazarsLaw = "* LOI D ENDOMMAGEMENT DE MAZARS ";
// The leading blanks are part of the text: they set this second heading line in from the title
// above it. Laws 9, 23 and 24 share it.
constexpr std::string_view kRegularTension = "         (VARIANTE AVEC REGULARISATION EN TRACTION) ";
constexpr std::string_view kThreshold1 = "* et sigma_1 la plus grande contrainte eff. de traction";
// The damage formula is shared by laws 7, 10 and 21, so an edit here shows in all three. The line
// before it, kThreshold1, is used by laws 10 and 21 only.
constexpr std::string_view kThreshold2 = "*  d = 1 - sigmat/sigma1 exp [A(1-sigma1/sigmat]";

// The heading and parameter block of damage law iendo; false for a code
// with no layout.
bool damage_law(int32_t iendo, const std::vector<double> &v) {
    // v holds the damage reals already cut out of vprop by imp000, so v[0] belongs to the first
    // label and no position is needed here. The tail is empty, so the block ends with its last
    // value line.
    const auto block = [&](const Labels &labels) { parameter_block(labels, v, ""); };
    // imp000 does not look at the returned flag; it relies on tb_damage_count giving 0 for an
    // unknown code. A new law therefore needs both a count there and a case here, or its values
    // are skipped over without being shown.
    switch (iendo) {
    case 1:
        heading({"* LOI D ENDOMMAGEMENT ISOTROPE EN TRACTION DE MAZARS"});
        block(kMazarsTension);
        return true;
    case 2:
        heading({kMazars, "         (VARIANTE AVEC REGULARISATION) "});
        block(kMazarsRegular);
        return true;
    case 3:
        heading({kMazars, "         (TRACTION + REGULARISATION + LOI LINEAIRE ) "});
        block(kMazarsRegular);
        return true;
    case 4:
        heading({"* LOI D ENDOMMAGEMENT DE MAZARS EN COMPRESSION"});
        block({"Seuil d endommagement initial ............(ED_0)=", "Coefficient A de la loi d endommagement ....(Ac)=",
               "Coefficient B de la loi d endommagement ....(Bc)="});
        return true;
    case 5:
        heading({"* LOI D ENDOMMAGEMENT DE MAZARS EN COMPRESSION ", "         (VARIANTE AVEC REGULARISATION) "});
        block({"Seuil d endommagement initial ............(ED_0)=", "Energie de fissuration .....................(Gf)=",
               "Contrainte a la rupture en compression .....(fc)="});
        return true;
    case 6:
        heading({"* MODELE D ENDOMMAGEMENT DE MAZARS REVISITE "});
        block({"Seuil d endommagement initial ............(ED_0)=", "Coeff At de la loi d endom. en traction ....(At)=",
               "Coeff Bt de la loi d endom. en traction ....(At)=", "Coeff Ac de la loi d endom. en compression..(Ac)=",
               "Coeff BC de la loi d endom. en compression..(Bc)="});
        return true;
    case 7:
        heading({"* MODELE D ENDOMMAGEMENT DE OLIVER ", "* F = tau - k, ou k est le seuil actuel",
                 "* et tau la racine de l energie de deformation", kThreshold2});
        block({"Resistance a la traction ...............(sigma_t)=", "Energie de fissuration ......................(Gf)=",
               "Resistance a la compression ............(sigma_c)="});
        return true;
    case 9:
        heading({kMazarsTensionTitle, kRegularTension});
        block(kMazarsTensionReg);
        return true;
    case 23:
        heading({kMazarsLaw, kRegularTension});
        block(kMazarsTensionReg);
        return true;
    case 10:
        heading({"* LOI D ENDOMMAGEMENT DE FARIA ", "* F = sigma_1 - k, ou k est le seuil actuel", kThreshold1,
                 kThreshold2});
        block({"Contrainte limite en traction..........(sigma_t)=", "Contrainte limite en compression.......(sigma_c)=",
               "Parametre de la loi d endommagement ........(Ac)=", "Parametre de la loi d endommagement ........(Bc)=",
               "Energie de fracturation en mode I...........(Gf)="});
        return true;
    case 21:
        heading({"* LOI D ENDOMMAGEMENT EN TRACTION DE OLIVER ", "* F = sigma_1 - k, ou k est le seuil actuel",
                 kThreshold1, kThreshold2});
        block({"Seuil d endommagement initial blocs....(sigma_t)=", "Energie de fissuration blocs.................(Gf)=",
               "Seuil d endommagement initial mortier...(sigma_t)=", "Energie de fissuration mortier...............(Gf)=",
               "Resistance a la compression des blocs..(sigma_cb)=", "Resistance a la compression mortier....(sigma_cm)="});
        return true;
    case 22:
        heading({"* Modele Zuccihni + endommagement orthotrope "});
        // The two escaped bytes are one accented letter in UTF-8. The blank after them is needed
        // as well, because a hexadecimal escape goes on for as long as hexadecimal digits follow.
        block({"Resistance \xc3\xa0 la traction des blocs.....(sigma_tb)=",
               "Energie de fissuration mode I blocs.........(GIb)=",
               "Resistance \xc3\xa0 la traction du mortier....(sigma_tm)=",
               "Energie de fissuration mode I mortier.......(GIm)=",
               "Resistance au cisaillement des blocs...(sigma_sb)=",
               "Energie de fissuration mode II blocs.......(GIIb)=",
               "Resistance au cisaillement du mortier..(sigma_sm)=",
               "Energie de fissuration mode II mortier.....(GIIm)=",
               "Resistance a la compression des blocs..(sigma_cb)=",
               "Resistance a la compression mortier....(sigma_cb)="});
        return true;
    case 24:
        heading({kMazarsLaw, kRegularTension});
        block({"Resistance a la traction des blocs.....(sigma_tb)=", "Energie de fissuration mode I blocs.........(GIb)=",
               "Resistance a la traction du mortier....(sigma_tm)=", "Energie de fissuration mode I mortier.......(GIm)=",
               "Seuil d endommagement initial blocs.......(ED_0b)=", "Seuil d endommagement initial mortier.....(ED_0m)=",
               "Coeff Ac de la loi d endom. blocs...........(Acm)=", "Coeff BC de la loi d endom. blocs...........(Bcm)=",
               "Coeff Ac de la loi d endom. mortier.........(Acb)=", "Coeff BC de la loi d endom. mortier.........(Bcb)="});
        return true;
    case 25:
        heading({"* Modele de Faria + Zuccihni orthotrope "});
        block({"Resistance a la traction des blocs.....(sigma_tb)=", "Energie de fissuration mode I blocs.........(GIb)=",
               "Resistance a la traction du mortier....(sigma_tm)=", "Energie de fissuration mode I mortier.......(GIm)=",
               "Resistance au cisaillement des blocs...(sigma_sb)=", "Energie de fissuration mode II blocs.......(GIIb)=",
               "Resistance au cisaillement du mortier..(sigma_sm)=", "Energie de fissuration mode II mortier.....(GIIm)=",
               "Option pour le critere d endommagement.....(IOPT)=", kDamage25Tenth});
        return true;
    case 26:
        heading({"* Modele de Oliver + Zuccihni orthotrope "});
        block({"Resistance a la traction des blocs.....(sigma_tb)=", "Energie de fissuration mode I blocs.........(GIb)=",
               "Resistance a la traction du mortier....(sigma_tm)=", "Energie de fissuration mode I mortier.......(GIm)=",
               "Resistance a la compression des blocs..(sigma_cb)=", "Resistance a la compression mortier....(sigma_cm)="});
        return true;
    default: return false;
    }
}

// Reals of the reinforcement phases stored from vprop(ipos + 1).
int32_t phase_words(FView<double> vprop, int32_t ipos, int32_t nph, int32_t icas) {
    // A phase is stored as a behaviour code, its nb reals, a geometry code and its ng reals. With
    // nb = 2 and ng = 2 the codes stand at q + 1 and q + 4 and the phase takes 6 reals. Its length
    // is known only after both codes are read, so the phases have to be walked in order.
    int32_t q = ipos;
    for (int32_t p = 1; p <= nph; ++p) {
        const int32_t nb = tb_renf_behaviour_count(static_cast<int32_t>(vprop(q + 1)));
        // The geometry count also depends on icas, because the same shape needs fewer reals in a
        // 2D case than in 3D. tail_blocks passes the same icas, which keeps the two walks in step.
        const int32_t ng = tb_renf_geometry_count(static_cast<int32_t>(vprop(q + 2 + nb)), icas);
        q += 2 + nb + ng;
    }
    return q - ipos;
}

// ---------------------------------------------------------------------------
// The blocks after the mechanisms: reinforcement phases, undrained data,
// swelling and imposed strain.  Value blocks are one write "1P" with a piece
// per label (a text piece, "=" absent from it, takes no value) and a trailing
// '/'.

void value_block(const Labels &pieces, FView<double> vprop, int32_t ipos) {
    // Here the number of values comes from the labels, so the format and the items cannot
    // disagree. The list {kHom, kFv} gives a text line and one value line, and reads only
    // vprop(ipos + 1).
    std::string fmt = "(1P";
    int32_t n = 0;
    for (const char *piece : pieces) {
        fmt += std::string(fmt.size() > 3 ? "/" : ",") + "15X," + quoted(piece);
        // The equals sign is what makes a piece a value line, so a plain text in such a list must
        // not contain one. A piece with several, like the INDG label with its 0=NON/1=OUI, still
        // takes a single value.
        if (std::string_view(piece).find('=') != std::string_view::npos) {
            fmt += ",E12.5";
            ++n;
        }
    }
    fwrite_items(esexe.listing_unit, fmt + "/)", block_values(vprop, ipos, n));
}

// Writes one line of text. Titles that contain an equals sign, such as the one for constant
// swelling stress, have to go through here, because value_block would read a real for them.
void heading_1p(std::string_view text) { fwrite(esexe.listing_unit, "(1P,15X," + quoted(text) + ")"); }

// A free-form screen line: the text (its leading blank included) and the code.
std::string screen_line(std::string_view text, int32_t code) { return fformat1("(A,I12)", text, code); }

constexpr const char *kTibrex = " arret impression de donnees dans IMP000 / TIBREX";
constexpr const char *kGeometryUnknown = " type de geometrie renforcement inconnu";

// Two reals shared by the four behaviours. Behaviours 2 to 4 continue with the two strength reals
// of kBehaviour2, so this pair has to stay in front.
const Labels kBehaviour1 = {"     MODULE DE YOUNG MATERIAU CONSTITUTIF  (K)=", "     SECTION D UNE ARMATURE               (Sa)="};
const Labels kBehaviour2 = {"     LIMITE EN TRACTION MAT CONSTITUTIF    (S)=", "     LIM. COMPRESSION/ LIM. EN .TRACT    (eta)="};
constexpr const char *kHom = "---- RENFORCEMENT HOMOGENE --------------------------";
constexpr const char *kRad = "---- RENFORCEMENT RADIAL ----------------------------";
constexpr const char *kDiv = "---- RENFORCEMENT DIVERGENT CYLINDRIQUE -------------";
constexpr const char *kSph = "---- RENFORCEMENT SPHERIQUE--------------------------";
constexpr const char *kFv = "     FRACTION VOLUMIQUE                   (FV)=";
constexpr const char *kFvAxis = "     FRACT VOL. A DISTANCE UNITE DE L AXE (FV)=";
constexpr const char *kAlpha3 = "     ANGLE (OX,PROJ DE DELTA SUR Z=0)  (alpha)=";
constexpr const char *kBeta3 = "     ANGLE (PLAN HORIZONTAL,DELTA)      (beta)=";
// Five reals that fix an axis in 3D: a point and two angles. The radial and divergent geometries
// both start with them and then add their own values.
const Labels kAxisPoint = {"     COORDONNEE X D UN POINT DE L AXE      (X)=", "     COORDONNEE Y D UN POINT DE L AXE      (Y)=",
                           "     COORDONNEE Z D UN POINT DE L AXE      (Z)=", kAlpha3, kBeta3};

// ipos already includes the behaviour code, so the first real shown is the one after it. The
// behaviours show 2, 4, 4 and 6 values. tail_blocks moves on by tb_renf_behaviour_count and not by
// the labels printed, so the two have to agree.
void behaviour_block(int32_t icomp, FView<double> vprop, int32_t ipos) {
    switch (icomp) {
    case 1: value_block(Labels{"---- COMPORTEMENT ELASTIQUE LINEAIRE ----------------"} + kBehaviour1, vprop, ipos); return;
    case 2:
        value_block(Labels{"---- ELASTICITE LINEAIRE + PLASTICITE PARFAITE ------"} + kBehaviour1 + kBehaviour2, vprop, ipos);
        return;
    case 3:
        value_block(Labels{"---- ELASTICITE LINEAIRE + RUPTURE FRAGILE  ---------"} + kBehaviour1 + kBehaviour2, vprop, ipos);
        return;
    case 4:
        value_block(Labels{"---- ELASTICITE LINEAIRE + PLASTICITE + FRAGILITE ---"} + kBehaviour1 + kBehaviour2 +
                        Labels{"     DEFORM. PLASTIQUE MAX EN TRACTION  (DPMT)=",
                               "     DEFORM. PLASTIQUE MAX EN COMPRESS  (DPMC)="},
                    vprop, ipos);
        return;
    default:
        stop_at_once({kTibrex, screen_line(" type de comportement renforcement inconnu ICOMP=", icomp)});
    }
}

// As in behaviour_block, ipos already includes the code. The same igeom has a different list for
// each icas; a homogeneous reinforcement shows 2 values for icas 1, 1 for icas 2 and 3 otherwise.
void geometry_block(int32_t igeom, int32_t icas, FView<double> vprop, int32_t ipos) {
    if (icas == 1) {
        switch (igeom) {
        case 1:
            value_block({kHom, "     ANGLE ENTRE LES INCLUSIONS ET OX  (alpha)=", kFv}, vprop, ipos);
            return;
        case 2:
            value_block({kRad, "     ABSCISSE DU POINT DE CONVERGENCE      (X)=", "     ORDONNEE DU POINT DE CONVERGENCE      (Y)=",
                         "     FRACT VOL. A DISTANCE UNITE DE (X,Y) (FV)="},
                        vprop, ipos);
            return;
        // Divergent and spherical reinforcements are refused in plane strain. No break or return
        // follows these calls, so the switch counts on stop_at_once not coming back.
        case 3: stop_at_once({" donnees incorrectes:renforcement divergent + def plane"});
        case 4: stop_at_once({" donnees incorrectes:renforcement spherique + def plane"});
        default: stop_at_once({kTibrex, screen_line(kGeometryUnknown, igeom)});
        }
    }
    if (icas == 2) {
        switch (igeom) {
        case 1: value_block({kHom, kFv}, vprop, ipos); return;
        case 2: value_block({kRad, kFvAxis}, vprop, ipos); return;
        case 3: value_block({kDiv, "     ANGLE DES INCLUSIONS AVEC L AXE OZ(alpha)=", kFvAxis}, vprop, ipos); return;
        case 4:
            value_block({kSph, "     COORDONNEE Z DU POINT DE CONVERGENCE  (Z)=", "     FRACT VOL. A DISTANCE UNITE DE (0,Z) (FV)="},
                        vprop, ipos);
            return;
        default:
            // For icas 2 the message is also written to the listing before the stop; the other
            // cases leave it to stop_at_once alone.
            fwrite(esexe.listing_unit, "(A)", kTibrex);
            fwrite(esexe.listing_unit, "(A)", kGeometryUnknown);
            stop_at_once({kTibrex, kGeometryUnknown});
        }
    }
    // Reached for each icas other than 1 and 2, which includes the 4 that imp000 sets in 3D. The
    // four geometries show 3, 6, 7 and 4 values.
    switch (igeom) {
    case 1: value_block({kHom, kAlpha3, kBeta3, kFv}, vprop, ipos); return;
    case 2: value_block(Labels{kRad} + kAxisPoint + Labels{kFvAxis}, vprop, ipos); return;
    case 3:
        value_block(Labels{kDiv} + kAxisPoint + Labels{"     ANGLE DES INCLUSIONS AVEC L AXE   (gamma)=", kFvAxis}, vprop,
                    ipos);
        return;
    case 4:
        value_block({kSph, "     COORDONNEE X DU POINT DE CONVERGENCE  (X)=", "     COORDONNEE Y DU POINT DE CONVERGENCE  (Y)=",
                     "     COORDONNEE Z DU POINT DE CONVERGENCE  (Z)=", "     FR.VOL. A DISTANCE 1 DU PT DE CONVGCE(FV)="},
                    vprop, ipos);
        return;
    default: stop_at_once({kTibrex, kGeometryUnknown});
    }
}

constexpr const char *kIncrements = "     NB D INCREMENTS (PRENDRE 1 PAR DEFAUT) (INCG)=";
constexpr const char *kStrainIncrements = "     NB INCREMENTS (DONNER 1. PAR DEFAUT)(NINCD) = ";
constexpr const char *kInPlace = " en difference par rapport a la contrainte en place";
// The increment count and four strains, used when icas is 1. XY is stored before ZZ here, whereas
// kD7 has ZZ before XY, so neither list is the start of the other.
const Labels kD5 = {kStrainIncrements, "     DEFORMATION IMPOSEE XX              (EPSXX) = ",
                    "     DEFORMATION IMPOSEE YY              (EPSYY) = ", "     DEFORMATION IMPOSEE XY              (EPSXY) = ",
                    "     DEFORMATION IMPOSEE ZZ              (EPSZZ) = "};
const Labels kD7 = {kStrainIncrements, "     DEFORMATION IMPOSEE XX              (EPSXX) = ",
                    "     DEFORMATION IMPOSEE YY              (EPSYY) = ", "     DEFORMATION IMPOSEE ZZ              (EPSZZ) = ",
                    "     DEFORMATION IMPOSEE XY              (EPSXY) = ", "     DEFORMATION IMPOSEE YZ              (EPSYZ) = ",
                    "     DEFORMATION IMPOSEE XZ              (EPSXZ) = "};

// The quoted colon is printed text. By the Fortran rules output goes on up to the next A that has
// no item, so a single text is followed by a colon at the end of its line.
void text_line(std::string_view a) { fwrite(esexe.listing_unit, "(15X,A,':',A)", a); }
void text_line(std::string_view a, std::string_view b) { fwrite(esexe.listing_unit, "(15X,A,':',A)", a, b); }

// ipos is a reference and has to be moved past the block, because tail_blocks reads the imposed
// strains from where it is left. Each printed model adds exactly the number of values it has
// shown.
void swelling_block(int32_t igonf, int32_t ndim, FView<double> vprop, int32_t &ipos) {
    heading_1p("---- CALCUL DEFORMATION DE GONFLEMENT ----");
    const Labels p4 = {kIncrements, "     PREF                                   (PREF)=",
                       "     ZREF                                   (ZREF)=", "     POIDS VOLUMIQUE                        (PVOL)="};
    switch (igonf) {
    case 1: {
        heading_1p("---- CONTRAINTE DE GONFLEMENT = CONSTANTE ----");
        const Labels head = {kIncrements, "     COMPOSANTES DE LA CONTRAINTE DE GONFLEMENT :"};
        const char *sxx = "     SXX                                     (SXX)=";
        const char *syy = "     SYY                                     (SYY)=";
        const char *szz = "     SZZ                                     (SZZ)=";
        const char *sxy = "     SXY                                     (SXY)=";
        // In 2D SXY is stored before SZZ; in 3D the three normal stresses come first. One common
        // order would put values against the wrong labels.
        if (ndim == 2)
            value_block(head + Labels{sxx, syy, sxy, szz}, vprop, ipos);
        else
            value_block(head + Labels{sxx, syy, szz, sxy, "     SYZ                                     (SYZ)=",
                                      "     SXZ                                     (SXZ)="},
                        vprop, ipos);
        // One increment count and the stress components: 2 * 2 + 1 = 5 reals in 2D, where four
        // components are stored, and 2 * 3 + 1 = 7 in 3D, where there are six.
        ipos += 2 * ndim + 1;
        return;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        heading_1p("---- CONTRAINTE DE GONFLEMENT DE TYPE FLUIDE PESANT ----");
        // Models 2 to 6 share the same four reals and differ only in these remarks. Model 2 gets
        // none, 3 and 5 get the first, 4 and 6 get both.
        if (igonf != 2) text_line(kInPlace);
        if (igonf == 4 || igonf == 6) text_line(" avec une condition sigma1 < Pgonf");
        value_block(p4, vprop, ipos);
        ipos += 4;
        return;
    case 11:
        heading_1p("---- EPSG = KG LN (SG/SIGMAV) ----");
        text_line(" avec", " EPSG=0 SI SIGMAV > SG");
        // The five blanks match the width of " avec" in the line above, so the two colons fall
        // under each other.
        text_line("     ", " EPSG=KG LN (SG/SMIN) SI SIGMAV < SMIN");
        value_block({"     CONTRAINTE SEUIL                     (SG)=", "     CONTRAINTE MINI                    (SMIN)=",
                     "     COEFFICIENT DE GONFLEMENT            (KG)=", "     PRISE EN COMPTE (0=NON/1=OUI)      (INDG)="},
                    vprop, ipos);
        ipos += 4;
        return;
    default: stop_at_once({screen_line(" MODELE DE GONFLEMENT NON PREVU IGONF=", igonf)});
    }
}

// ipos is taken by value because nothing is read after this block. A new block behind it would
// need the position returned, as swelling_block does.
void imposed_strain_block(int32_t idefi, int32_t icas, FView<double> vprop, int32_t ipos) {
    heading_1p("---- CALCUL AVEC DEFORMATION IMPOSEE ----");
    constexpr const char *kIsotropic = "---- DEFORMATION ISOTROPE EPSILON DONNEE ----";
    switch (idefi) {
    case 21:
        heading_1p(kIsotropic);
        value_block({kStrainIncrements, "     DEFORMATION VOLUMIQUE IMPOSEE        (EPSV) = "}, vprop, ipos);
        return;
    case 22:
        heading_1p(kIsotropic);
        // Shows 5 values for icas 1 and 7 for icas 4. Another icas only gives a message and the
        // run goes on, whereas an unknown idefi stops it.
        if (icas == 1)
            value_block(kD5, vprop, ipos);
        else if (icas == 4)
            value_block(kD7, vprop, ipos);
        else
            wlig("e", screen_line(" modele de deformation imposee non reconnu IDEFI=", idefi));
        return;
    case 31: {
        heading_1p("---- DEFORMATION EPSILON DONNEE A DISTANCE R D UN AXE ----");
        const char *xc = "     ABSCISSE DU CENTRE                     (XC) = ";
        const char *yc = "     ORDONNEE DU CENTRE                     (YC) = ";
        const char *ray = "     RAYON DE LA ZONE QUI SE DEFORME       (RAY) = ";
        // 8 values for icas 1 (5 + 3) and 16 for icas 4 (7 + 9). For another icas only the two
        // headings appear. The radius follows YC in the first list but ZC in the second.
        if (icas == 1) value_block(kD5 + Labels{xc, yc, ray}, vprop, ipos);
        if (icas == 4)
            value_block(kD7 + Labels{xc, yc, "     ALTITUDE DU CENTRE                     (ZC) = ", ray,
                                     "     PREMIER COSINUS DIRECTEUR DE L AXE    (VNX) = ",
                                     "     DEUXIEME COSINUS DIRECTEUR DE L AXE   (VNY) = ",
                                     "     TROISIEME COSINUS DIRECTEUR DE L AXE  (VNZ) = ",
                                     "     LIMITE INF DE LA ZONE DEFORMEE       (LIM1) = ",
                                     "     LIMITE SUP DE LA ZONE DEFORMEE       (LIM2) = "},
                        vprop, ipos);
        return;
    }
    default: stop_at_once({screen_line(" IMP000 : MODELE DE DEFORMATION INTERNE NON PREVU IDEFI=", idefi)});
    }
}

// The blocks after the mechanisms, from IPOS; `skipped` counts the
// hydraulic and damage values stored before the swelling block.
void tail_blocks(FView<int32_t> kprop, FView<double> vprop, int32_t ipos, int32_t ndim, int32_t icas,
                 int32_t skipped) {
    // The stored order is phases, undrained data, hydraulic values, damage values, swelling,
    // imposed strain. Each step below has to leave ipos at the end of its own block even when it
    // prints nothing from it, since no block carries its own position.
    const int32_t nph = kprop(13);
    if (nph > 0) {
        fwrite(esexe.listing_unit, "(//15X,'GROUPE RENFORCE PAR INCLUSIONS LINEAIRES '/15X,"
                                   "'(modele multiphasique Sudret / de Buhan)'/15X,"
                                   "'----------------------------------------'/)");
        for (int32_t i = 1; i <= nph; ++i) {
            fwrite(esexe.listing_unit, "(//,15X,'--- CARACTERISTIQUES DE LA PHASE ',I3)", i);
            // Codes are stored among the reals and converted back to integers. With ipos = 20 the
            // behaviour code is vprop(21) and its values start at vprop(22); if there are two of
            // them, ipos becomes 23 and the geometry code is vprop(24).
            const int32_t icomp = static_cast<int32_t>(vprop(ipos + 1));
            behaviour_block(icomp, vprop, ipos + 1);
            ipos += 1 + tb_renf_behaviour_count(icomp);
            const int32_t igeom = static_cast<int32_t>(vprop(ipos + 1));
            geometry_block(igeom, icas, vprop, ipos + 1);
            ipos += 1 + tb_renf_geometry_count(igeom, icas);
        }
    }
    // Two reals are stored only when the switch is 1. imp000 adds the same 2 under the same test
    // when it looks for the damage block, so the two places have to change together.
    if (kprop(14) == 1) {
        aftitr("BAONONDRAIN", 16, 3, " *");
        afvalr("BAOMODULKW", vprop(ipos + 1), 50, 16);
        afvalr("BAOPOROSIT", vprop(ipos + 2), 50, 16);
        ipos += 2;
    }
    // Applied even when neither swelling nor imposed strain follows, where it has no effect.
    // Without it the swelling block would show hydraulic or damage values under its labels.
    ipos += skipped;
    if (kprop(18) > 0) swelling_block(kprop(18), ndim, vprop, ipos);
    if (kprop(19) > 0) imposed_strain_block(kprop(19), icas, vprop, ipos);
}

} // namespace

// Tests the same condition on which elastic_law refuses laws 9 and 10. Like the other checks
// below, it does not look at esexe.mexe, so a bad code is refused even where imp000 returns
// without printing.
void imp000_check_elastic(int32_t nelas, int32_t ndim, int32_t icas) {
    if (ndim == 2 && (nelas == 9 || nelas == 10) && icas != 2) fail_chevron();
}

// The accepted range matches the cases of behaviour_block, and the message is the same. A fifth
// behaviour would have to be added in both places.
void imp000_check_behaviour(int32_t icomp) {
    if (icomp < 1 || icomp > 4)
        stop_at_once({kTibrex, screen_line(" type de comportement renforcement inconnu ICOMP=", icomp)});
}

// Geometries 1 and 2 exist for each icas, 3 and 4 for each one except plane strain, icas 1.
void imp000_check_geometry(int32_t igeom, int32_t icas) {
    if (igeom >= 1 && igeom <= 2) return;
    if (igeom >= 3 && igeom <= 4 && icas != 1) return;
    // The print's own refusal, for a code it would stop on.
    FArray<double> v(2);
    // Each code that gets this far runs into a stop in geometry_block before a value is read, so
    // the small array only serves to make the call possible. A geometry added to geometry_block
    // has to be accepted above as well, or this call would print from that array.
    geometry_block(igeom, icas, v.view(), 0);
}

// Accepts the codes that swelling_block has a case for: 1 to 6 and 11.
void imp000_check_swelling(int32_t igonf) {
    if ((igonf >= 1 && igonf <= 6) || igonf == 11) return;
    stop_at_once({screen_line(" MODELE DE GONFLEMENT NON PREVU IGONF=", igonf)});
}

// Checks the strain code only. Whether the code has a layout for the current icas is left to
// imposed_strain_block.
void imp000_check_strain(int32_t idefi) {
    if (idefi == 21 || idefi == 22 || idefi == 31) return;
    stop_at_once({screen_line(" IMP000 : MODELE DE DEFORMATION INTERNE NON PREVU IDEFI=", idefi)});
}

void imp000(FView<int32_t> kprop, FView<double> vprop, int32_t ndim) {
    if (esexe.mexe == 0) return;
    // 3D is always treated as icas 4, whatever kprop(2) holds; in 2D the stored case is used.
    // Counts and layouts further down depend on this value.
    const int32_t icas = ndim == 3 ? 4 : kprop(2);
    const int32_t nelas = kprop(3);
    const int32_t iendo = kprop(15);
    const int32_t nel = tb_elastic_count(nelas, ndim);

    aftitr("MODELESBAO", 11, 3, "*");
    afflbl(1);
    afvalr("MASSVOLU", vprop(1), 50, 16);
    afflbl(2);
    aftitr("CARACELAST", 11, 4, " ");
    afflbl(1);
    elastic_law(vprop, nelas, ndim, icas, nel);
    // The density and the elastic reals are behind us. With two elastic reals they are vprop(2)
    // and vprop(3), so ipos is 3 and the first mechanism starts at vprop(4).
    int32_t ipos = 1 + nel;

    if (iendo > 0) {
        const int32_t nd = tb_damage_count(iendo);
        // A count of 0 stands for an unknown damage law. The stop comes after the density and the
        // elastic block have been printed.
        if (nd == 0) stop_at_once({fformat1("(1X,A,I12)", "VALEUR INCONNUE DE IENDO", iendo)});
        // A separate position for looking ahead: ipos has to stay at the mechanisms, which are
        // printed after the damage law although they are stored before it.
        int32_t at = ipos;
        for (int32_t m = 1; m <= 3; ++m) {
            // Each mechanism has three codes in kprop, for criterion, potential and hardening: 4
            // to 6, 7 to 9 and 10 to 12.
            const int32_t crt = kprop(3 * m + 1), pot = kprop(3 * m + 2), ecr = kprop(3 * m + 3);
            // The hardening count needs the criterion code as well, so it is added only where
            // there is a criterion. If the criterion takes 4 reals and its hardening 2, at moves
            // from 3 to 9.
            if (crt > 0) at += tb_criterion_count(crt, ndim) + (ecr > 0 ? tb_hardening_count(crt, ecr) : 0);
            if (pot > 0) at += tb_criterion_count(pot, ndim);
        }
        // The phases have to be measured from the position reached so far, because their codes are
        // read from vprop itself. This call must therefore come after the mechanisms have been
        // added.
        at += phase_words(vprop, at, kprop(13), icas);
        if (kprop(14) == 1) at += 2;
        // The hydraulic values are the last ones before the damage block. This order must match
        // the one in tail_blocks, which steps over both together.
        if (kprop(17) > 0) at += tb_hydraulic_count(kprop(17), ndim);
        damage_law(iendo, values_from(vprop, at, nd));
    }

    int32_t nmeca = 0;
    // Counts the mechanisms in use to choose between the title for one and the title for several;
    // with none, neither title is written.
    for (int32_t m = 1; m <= 3; ++m) nmeca += kprop(3 * m + 1) > 0 ? 1 : 0;
    wlig("l", " ");
    if (nmeca == 1) aftitr("BAOELP1MEC", 16, 1, "-");
    if (nmeca > 1) aftitr("BAOELPPMEC", 16, 1, "-");
    static constexpr const char *kMechanism[] = {"BAOMECNUM1", "BAOMECNUM2", "BAOMECNUM3"};
    for (int32_t m = 1; m <= 3; ++m) {
        const int32_t crt = kprop(3 * m + 1), pot = kprop(3 * m + 2), ecr = kprop(3 * m + 3);
        // An unused slot is skipped but the numbering is kept, so a group with mechanisms 1 and 3
        // shows those two numbers.
        if (crt == 0) continue;
        wlig("l", " ");
        aftitr(kMechanism[m - 1], 16, 1, "-");
        // The loop never changes ipos itself. The calls for criterion, potential and hardening
        // share it, and tail_blocks starts from the value they leave, so their order has to follow
        // the stored layout.
        impcrt(kprop, vprop, ipos, ndim, crt, "BAOCRITERE");
        if (pot != 0) {
            impcrt(kprop, vprop, ipos, ndim, pot, "BAOPOTENTI");
        } else if (crt != 31) {
            aftitr("BAOLOIASS", 16, 1, " ");
        }
        if (ecr != 0) {
            impecr(kprop, vprop, ipos, ndim, crt, ecr);
        } else {
            aftitr("BAOPASDEC", 16, 1, " ");
        }
    }

    const int32_t hydraulic = kprop(17) > 0 ? tb_hydraulic_count(kprop(17), ndim) : 0;
    // The damage values were printed earlier but still lie between the undrained data and the
    // swelling block, so their count is added to the hydraulic one. With 3 hydraulic and 5 damage
    // reals, 8 are stepped over.
    tail_blocks(kprop, vprop, ipos, ndim, icas, hydraulic + (iendo > 0 ? tb_damage_count(iendo) : 0));
}

} // namespace voran
