// Listing print of the classical models' characteristics when an element
// group is read: the plasticity criteria of models 10 to 50 (impcri), the
// non-linear elastic models 76 to 100 (impnli), the derived parameters of the
// Willam-Warnke models 47 and 48 (wilpa3, wilpa4, which also store them in
// VPROP) and the reinforcement directions of model 43 (afgren).  Some models
// print through the vocabulary (either language), the others with fixed
// French layouts whatever the language.
#include "laws/classical/classical.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// Square root of 3, which relates the root of J2 to a uniaxial strength: simple tension at FT has
// a mean stress FT/3 and a root of J2 equal to FT/sqrt(3). The Willam-Warnke coefficients below
// are slopes built from such pairs.
constexpr double kRoot3 = 1.7320508075688772;

void blank() { afflbl(1); }

// Vocabulary print: heading, then one labelled value per key from VPROP(first).
void vocabulary_block(std::string_view heading, const std::vector<std::string_view> &keys, FView<double> vprop,
                      int32_t first) {
    // The keys are matched to VPROP by position alone: key k takes VPROP(first + k), so a key
    // inserted in the middle of a list shifts the labels after it onto the wrong values. No
    // parameter count is passed here, unlike format_block, so VPROP must reach first + keys.size()
    // - 1.
    blank();
    aftitr(heading, 26, 1, " ");
    blank();
    for (std::size_t k = 0; k < keys.size(); ++k) afvalr(keys[k], vprop(first + static_cast<int32_t>(k)), 50, 16);
}

// Same positional rule as vocabulary_block but without a heading, for criteria whose parameters
// are split under several subtitles; the caller passes the index where each group starts.
void values(const std::vector<std::string_view> &keys, FView<double> vprop, int32_t first) {
    for (std::size_t k = 0; k < keys.size(); ++k) afvalr(keys[k], vprop(first + static_cast<int32_t>(k)), 50, 16);
}

// Makes a character literal for a Fortran format. An apostrophe inside the text must be doubled or
// it would close the literal early: l'axe becomes 'l''axe'.
std::string quoted(std::string_view text) {
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

// Format print: `head` is the format text before the labels (blank lines and
// headings); each label line is 15 blanks, the label and the value in E12.5;
// a final blank line.  The values are VPROP(ideb) to VPROP(nprop): when they
// run out the layout stops at the next value, as a formatted write does.
// Values past the last label are not written: the format would start over
// and print them under a second heading beside the first labels (several
// group readers pass more reals than the criterion has labels).
// The format of `head` followed by the label lines, without its closing
// parenthesis.
std::string label_lines_format(const std::string &head, const std::vector<std::string_view> &labels) {
    // The opening parenthesis stays unmatched on return, so that each caller can choose its own
    // ending: format_block adds a line break first, the lines lambda of impnli closes at once.
    std::string fmt = "(" + head;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (k > 0) fmt += ",/";
        // The separator is left out when nothing but the parenthesis has been written, as happens
        // for the first label under an empty head. With no head and labels A and B the result is
        // (15X,'A',E12.5,/,15X,'B',E12.5 and no comma follows the parenthesis.
        if (fmt.size() > 1) fmt += ",";
        fmt += "15X," + quoted(labels[k]) + ",E12.5";
    }
    return fmt;
}

void format_block(const std::string &head, const std::vector<std::string_view> &labels, FView<double> vprop,
                  int32_t ideb, int32_t nprop) {
    // With neither head nor label the slash comes straight after the opening parenthesis, where a
    // leading comma would spoil the format.
    const std::string fmt = label_lines_format(head, labels) + (labels.empty() && head.empty() ? "/)" : ",/)");
    // Upper index limited both by the parameters present and by the labels. With IDEB = 4 and five
    // labels, NPROP = 20 gives 8 and NPROP = 6 gives 6; NPROP below IDEB gives an empty item list.
    const int32_t last = std::min(nprop, ideb + static_cast<int32_t>(labels.size()) - 1);
    FItems items;
    for (int32_t i = ideb; i <= last; ++i) items.emplace_back(vprop(i));
    fwrite_items(esexe.listing_unit, fmt, items);
}

// Four blank lines and the heading at `column`, three blank lines.
std::string standard_head(std::string_view heading, int32_t column) {
    // The column given is the one where the heading starts, so the skip is one less: 26 gives 25X.
    // The text ends without a comma because label_lines_format puts one before the first label.
    return "////," + std::to_string(column - 1) + "X," + quoted(heading) + ",////";
}

std::vector<std::string_view> numbered_parameters() {
    // The strings are static because the function returns views on them: a local vector would
    // leave the views dangling. They are built once, on the first call.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 1; i <= 19; ++i) {
            std::string s = " Parametre " + std::to_string(i) + " ";
            while (s.size() < 48) s += '.';
            t.push_back(s + "=");
        }
        return t;
    }();
    return std::vector<std::string_view>(texts.begin(), texts.end());
}

} // namespace

// IDEB is the index in VPROP of the criterion's first parameter, which lets impnli print the same
// criteria after an elastic law by passing 4, 10 or 11. NPROP bounds only the layouts that go
// through format_block; the vocabulary layouts read a fixed number of values. Models 47 and 48
// also change VPROP here, through wilpa3 and wilpa4, so for them this call is more than a print.
void impcri(int32_t imod, int32_t ideb, int32_t nprop, FView<double> vprop) {
    static const std::vector<std::string_view> mohr = {"IPCOHESION", "IPANGFROTI", "IPANGDILLA"};
    switch (imod) {
    case 10:
    case 37:
    case 50: vocabulary_block("IPMOHRCOUL", mohr, vprop, ideb); return;
    case 11: vocabulary_block("IPVMISESSE", {"IPRESCISSI"}, vprop, ideb); return;
    case 12: vocabulary_block("IPVMISESEC", {"IPRESCISSI", "IPPEDRESUN"}, vprop, ideb); return;
    case 13: vocabulary_block("IPDRUPRASE", mohr, vprop, ideb); return;
    case 14:
        vocabulary_block("IPDRUPRAEC", {"IPCOHESION", "IPANGFROTI", "IPANGDILLA", "IPPARECROU"}, vprop, ideb);
        return;
    case 15: vocabulary_block("IPPARABOLI", {"IPRECOMPSI", "IPRETRACSI"}, vprop, ideb); return;
    case 16:
        vocabulary_block("IPMVERMEER",
                         {"IPVRPAEPSO", "IPVRPPHICV", "IPVRANFRPI", "IPVRPABETA", "IPVRPEPSCO", "IPVRPARAPO"}, vprop,
                         ideb);
        return;
    case 17:
        vocabulary_block("IPNOVA1982",
                         {"IPNVPEDECH", "IPNVPECODF", "IPNVPARAMM", "IPNVPARAML", "IPNVPARAMD", "IPNVPEDRQP",
                          "IPNVPARAMU", "IPNVPARPCO"},
                         vprop, ideb);
        return;
    case 18:
    case 49:
        vocabulary_block("IPCAMCLAYM", {"IPCCPECOVI", "IPCCPECHDE", "IPCCPECOEC", "IPCCINVIDI", "IPCCPCSINI"},
                         vprop, ideb);
        return;
    case 19: vocabulary_block("IPPREVHOEG", {"IPPHPARAAO", "IPPHPARABO"}, vprop, ideb); return;
    case 20:
        // The three Mohr-Coulomb values fill IDEB to IDEB + 2, so the three components printed
        // under the second title start at IDEB + 3.
        vocabulary_block("IPCRIORIEN", mohr, vprop, ideb);
        blank();
        aftitr("IPCOMPVEN1", 18, 1, " ");
        aftitr("IPCOMPVEN2", 18, 1, " ");
        values({"IPCOMPOSOX", "IPCOMPOSOY", "IPCOMPOSOZ"}, vprop, ideb + 3);
        return;
    case 24: vocabulary_block("IPHOEKBROW", {"IPHBCRUPRS", "IPHBCOFRAC", "IPHBPAFORM"}, vprop, ideb); return;
    case 34:
        vocabulary_block("IPMELANIDP",
                         {"IPMPECVISO", "IPCCINVIDI", "IPMCVERINI", "IPMPRECONS", "IPMCPTRSSC", "IPMCPTRSNC",
                          "IPMINDNORM", "IPMTOLCRPL"},
                         vprop, ideb);
        return;
    case 40:
        blank();
        aftitr("IPTRESCANI", 26, 1, " ");
        blank();
        aftitr("IPTREANIRC", 18, 1, " ");
        values({"IPTREANIA1", "IPTREANIB1"}, vprop, ideb);
        blank();
        aftitr("IPTREANIRE", 18, 1, " ");
        // The second pair follows the first directly: IDEB and IDEB + 1 belong to the first
        // subtitle, IDEB + 2 and IDEB + 3 to this one.
        values({"IPTREANIA2", "IPTREANIB2"}, vprop, ideb + 2);
        return;
    case 43:
        vocabulary_block("IPDRRURENF", mohr, vprop, ideb);
        blank();
        // afgren receives the same IDEB as the block above and skips the three Mohr-Coulomb values
        // itself: it reads the number of reinforcements at IDEB + 3.
        afgren(vprop, ideb);
        return;
    case 44:
        vocabulary_block("IPMORCOUCD", {"IPCOHESION", "IPANGFROTI", "IPANGDILLA", "IPYOUNDECH"}, vprop, ideb);
        return;
    case 47:
    case 48: {
        const bool m47 = imod == 47;
        // The strengths have to be printed before wilpa3 or wilpa4 runs, because these write their
        // results over the same places of VPROP. Swapping the two steps would print coefficients
        // under the strength labels.
        if (m47)
            vocabulary_block("IPWIWA7591", {"IPWWRECOSI", "IPWWRETRSI", "IPWWRECOBI"}, vprop, ideb);
        else
            vocabulary_block("IPWIWAMO93",
                             {"IPWWRECOSI", "IPWWRETRSI", "IPWWRECOBI", "IPWWCTSIG1", "IPWWCTSIG2", "IPWWCTSIG3"},
                             vprop, ideb);
        if (m47)
            wilpa3(vprop, ideb);
        else
            wilpa4(vprop, ideb);
        blank();
        aftitr("IPWWCAPLCA", 31, 1, " ");
        blank();
        // From here VPROP(IDEB) onwards holds derived values: CFC, CFT and RO for model 47, and
        // PCR as a fourth one for model 48.
        if (m47)
            values({"IPWWCOFRCO", "IPWWCOFRTR", "IPWWPREFRO"}, vprop, ideb);
        else
            values({"IPWWCOFRCO", "IPWWCOFRTR", "IPWWPREFRO", "IPWWPRECON"}, vprop, ideb);
        blank();
        aftitr("IPWWCAECRO", 31, 1, " ");
        blank();
        // The hardening values A0, B0 and KAPPA come after the derived ones, hence one place
        // further for model 48, which stores PCR at IDEB + 3.
        values({"IPWWLIELIN", "IPWWLIELFI", "IPWWFAEXEC"}, vprop, m47 ? ideb + 3 : ideb + 4);
        return;
    }
    case 21:
    case 22:
    case 23: {
        const char *kind = imod == 21 ? "       DE TYPE AFFINE"
                           : imod == 22 ? "       DE TYPE PARABOLIQUE"
                                        : "       DE TYPE ELLIPTIQUE RADOUCISSANT";
        // The heading and its kind, then the labels after four blank lines.
        format_block("////,25X,'MODELE DE MOHR-COULOMB AVEC ECROUISSAGE',//,25X," + quoted(kind) + ",/////",
                     {"Cohesion (C)....................................=",
                      "Angle de frottement (Phi).......................=",
                      "Angle de frottement (Psi).......................=",
                      "Parametre de l ecrouissage (A)..................=",
                      "Parametre de l ecrouissage (B)..................="},
                     vprop, ideb, nprop);
        return;
    }
    case 25:
        format_block(standard_head("MODELE DE MOHR-COULOMB VARIABLE", 26),
                     {"Augmentation de E  par unite de hauteur ........=",
                      "Augmentation de Nu par unite de hauteur ........=",
                      "Cohesion en tete du massif de sol (C) ..........=",
                      "Augmentation de C par unite de hauteur .........=",
                      "Angle de frottement (PHI).......................=",
                      "Augmentation de PHI par unite de hauteur .......=",
                      "Angle de dilatance (PSI) .......................=",
                      "Augmentation de PSI par unite de hauteur .......="},
                     vprop, ideb, nprop);
        return;
    case 26:
        format_block(standard_head("MODELE DE DESAI SIMPLIFIE", 26),
                     {" Parametre Alpha ...............................=",
                      " Parametre Gamma ...............................=",
                      " Parametre K ...................................=",
                      " Parametre Bf ..................................=",
                      " Parametre Ba ..................................=",
                      " Parametre Eta .................................="},
                     vprop, ideb, nprop);
        return;
    case 27:
        format_block(standard_head("MODELE DE DESAI GENERALISE", 26), numbered_parameters(), vprop, ideb, nprop);
        return;
    case 28:
        format_block(standard_head("MODELE DE CAMBOU", 26),
                     {" Parametre n ...................................=",
                      " Parametre KEo .................................=",
                      " Parametre KPo .................................=",
                      " Parametre Go ..................................=",
                      " Parametre Rc ..................................=",
                      " Parametre Beta ................................=",
                      " Parametre Gamma ...............................=",
                      " Parametre A ...................................=",
                      " Parametre B ...................................=",
                      " Parametre a ...................................=",
                      " Parametre Phi1 ................................=",
                      " Parametre Phi2 ................................="},
                     vprop, ideb, nprop);
        return;
    case 29:
        format_block(standard_head("MODELE DE LADE-DUNCAN", 26),
                     {" Parametre Kt ..................................=",
                      " Parametre m ...................................=",
                      " Parametre b ...................................=",
                      " Parametre Pa ..................................=",
                      " Parametre l ...................................=",
                      " Parametre Alpha ...............................="},
                     vprop, ideb, nprop);
        return;
    case 30:
        format_block(standard_head("MODELE DE DI MAGGIO-SANDLER", 26),
                     {" Parametre Alpha ...............................=",
                      " Parametre Theta ...............................=",
                      " Parametre Beta ................................=",
                      " Parametre Gamma ...............................=",
                      " Parametre D ...................................=",
                      " Parametre Z ...................................=",
                      " Parametre W ...................................=",
                      " Parametre R ...................................="},
                     vprop, ideb, nprop);
        return;
    case 31:
        format_block(standard_head("MODELE DE LADE - 2 SURFACES DE CHARGE", 21),
                     {" Parametre C ...................................=",
                      " Exposant rho ..................................=",
                      " Pression atmospherique Pa .....................=",
                      " Exposant m ....................................=",
                      " Parametre h1 ..................................=",
                      " Contrainte S3 .................................=",
                      " Coefficient S .................................=",
                      " Coefficient R .................................=",
                      " Coefficient T .................................=",
                      " Coefficient alpha .............................=",
                      " Coefficient beta ..............................=",
                      " Exposant P ....................................=",
                      " Exposant L ....................................="},
                     vprop, ideb, nprop);
        return;
    case 32:
    case 33: {
        const char *kind = imod == 32 ? "     ECROUISSAGE AFFINE           " : "     ECROUISSAGE PARABOLIQUE      ";
        // The heading and its kind closed by one blank line, then the labels
        // after four more.
        format_block("////,20X,'MODELE TEST - 2 SURFACES DE CHARGE',/,20X," + quoted(kind) + ",//////",
                     {" Parametre A ...................................=",
                      " Parametre B ...................................=",
                      " Parametre C ...................................=",
                      " Parametre D ...................................="},
                     vprop, ideb, nprop);
        return;
    }
    case 35:
        format_block(standard_head("MODELE MELANIE TRIDIMENSIONNEL", 21),
                     {" Pente de la courbe vierge isotrope (ALPHA).....=",
                      " Indice des vides initial (OED).................=",
                      " Contrainte verticale initiale (SIV0)...........=",
                      " Pression de preconsolidation (SIP0)............=",
                      " Coef. de pression des terres au repos oc (CPSC)=",
                      " Coef. de pression des terres au repos nc (CPNC)=",
                      " Indicateur de normalite (JTA)..................=",
                      " Tolerance sur le critere de plasticite (TOLC) .="},
                     vprop, ideb, nprop);
        return;
    case 36:
        // The parameters are cut in two groups under separate subtitles: three hydrostatic values
        // from IDEB, then up to nine deviatoric ones from IDEB + 3. With IDEB = 4 these are
        // VPROP(4) to VPROP(6) and VPROP(7) to VPROP(15).
        format_block("////,20X,'MODELE MECANIQUE DES ROCHES - QUARN',////,20X,' Surface de charge hydrostatique ',//",
                     {" Seuil de plasticite hydrostatique ( Pse )......=",
                      " Exposant de la loi hydrostatique ( Gamma ).....=",
                      " Parametre de la loi hydrostatique ( C )........="},
                     vprop, ideb, std::min(nprop, ideb + 2));
        // The second subtitle appears only when at least one deviatoric value exists, so a short
        // parameter list does not end with a bare heading.
        if (nprop > ideb + 2)
            format_block("/,20X,' Surface de charge deviatorique ',//",
                         {" Limite elastique non confinee ( Soy )..........=",
                          " Limite elastique en compression simple ( Sop ).=",
                          " Parametre du critere de limite elastique (Kpy).=",
                          " Parametre du critere de rupture (Kpp)..........=",
                          " Deformation plastique au pic non confinee (eop)=",
                          " Parametre de deformation plastique au pic (D)..=",
                          " Valeur d ecoulement asymptotique (Foo).........=",
                          " Valeur d ecoulement non confinee (Fo)..........=",
                          " Parametre d ecoulement (E).....................="},
                         vprop, ideb + 3, nprop);
        return;
    case 38:
        format_block(standard_head("MODELE DE NOVA - version 1987 ", 23),
                     {"Parametre (Bo) ..............................=", "Parametre (Lo) ..............................=",
                      "Parametre (Bp) ..............................=", "Parametre (M) ...............................=",
                      "Parametre (Beta).............................=", "Parametre (Zeta) ............................=",
                      "Parametre (Psi) .............................=", "Parametre (Pco) .............................="},
                     vprop, ideb, nprop);
        return;
    case 39:
        format_block(standard_head("MODELE ORIENTE (FROTTEMENT DE CONTACT)", 26),
                     {"Cohesion (C)..................................=", "Angle de frottement interne (Phi).............=",
                      "Angle de frottement interne (Psi).............=",
                      "Angle de la normale par rapport a Ox (Alpha)..="},
                     vprop, ideb, nprop);
        return;
    case 42:
        format_block(standard_head("MODELE EQUIVALENT AU MODELE DE BINGHAM", 26),
                     {"Seuil en cisaillement ........................=", "Module equivalent a la viscosite .............="},
                     vprop, ideb, nprop);
        return;
    case 45:
        format_block(standard_head("MODELE CHEN-CHEN MODIFIE", 26),
                     {"Resistance en compression simple (fcp)........=", "Resistance en traction simple (ftp)...........=",
                      "Resistance en compression biaxiale (fbcp).....=", "Limite elasticite en compression simple (fci).=",
                      "Deformation au pic en compression simple......="},
                     vprop, ideb, nprop);
        return;
    case 46:
        format_block(standard_head("MODELE DE HILL PLASTIQUE ANISOTROPE", 23),
                     {"Parametre (SBARRE) ..........................=", "Parametre (S1) ..............................=",
                      "Parametre (S2) ..............................=", "Parametre (S3) ..............................=",
                      "Parametre (S12) .............................=", "Parametre (S23) .............................=",
                      "Parametre (S31) .............................="},
                     vprop, ideb, nprop);
        return;
    // Numbers without a layout of their own, among them a plastic code 0 if a caller let it
    // through, end in this message; impnli therefore tests for 0 where its law can stand alone.
    default: msg504("IMPCRI", imod);
    }
}

// Prints the elastic law first and then, for the coupled models, hands the plastic part to impcri.
// The law's parameters start at VPROP(4). Where the criterion starts depends on the law: after the
// elastic parameters for laws 1 and 17, but again at 4 for laws 13, 14 and 15, which share their
// values with the criterion.
void impnli(int32_t imod, int32_t nprop, FView<double> vprop) {
    // Elastic-law code and accompanying plastic model of IMOD 76 to 100.
    static constexpr int32_t kLaw[25] = {1, 2, 3, 4, 5, 6, 7, 12, 0, 0, 0, 0, 8, 9, 1, 1, 10, 11, 1, 14, 13, 15, 17, 0, 0};
    // Indexed like kLaw by IMOD - 76, so both tables must keep 25 aligned entries; 0 means that no
    // criterion goes with the law. IMOD 98 takes entry 22 of each: law 17 with criterion 10. IMOD
    // 91 takes entry 15: law 1 with criterion 21.
    static constexpr int32_t kPlastic[25] = {0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0,
                                             0, 10, 21, 17, 16, 36, 17, 16, 38, 10, 0, 0};
    const int32_t u = esexe.listing_unit;
    // Three blank lines, the heading, two blank lines.
    auto head = [](std::string_view heading, int32_t column) {
        return "///," + std::to_string(column - 1) + "X," + quoted(heading) + ",///";
    };
    // As in format_block, values past the last label are not written.
    auto lines = [&](const std::string &h, const std::vector<std::string_view> &labels, FItems items) {
        // Extra items are cut off before the write rather than in range, since callers ask for
        // everything up to NPROP without counting their labels.
        if (items.size() > labels.size())
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(labels.size()), items.end());
        fwrite_items(u, label_lines_format(h, labels) + ")", items);
    };
    // Collects VPROP(first) to VPROP(last), both included; a last index below the first gives an
    // empty list, for instance when NPROP is under 4.
    auto range = [&](int32_t first, int32_t last) {
        FItems items;
        for (int32_t i = first; i <= last; ++i) items.emplace_back(vprop(i));
        return items;
    };
    if (imod == 100) {
        lines(head("TESTS DE CRITERES DE DECHARGEMENT", 26), {"Numero du critere de dechargement choisi ......="},
              range(4, 4));
        return;
    }
    // The bounds are tested before indexing, so a number outside 76 to 99 gives law 0 and goes to
    // the default branch instead of reading beyond the tables. IMOD 100 has already returned
    // above.
    const int32_t law = imod > 75 && imod < 100 ? kLaw[imod - 76] : 0;
    const int32_t plastic = imod > 75 && imod < 100 ? kPlastic[imod - 76] : 0;
    // Labels shared by laws 3 and 4: the first six parameters, VPROP(4) to VPROP(9), have the same
    // meaning and order in both.
    static const std::vector<std::string_view> coulomb = {
        "Parametre 1 ( Kh ).............................=", "Parametre 2 ( n )..............................=",
        "Pression de reference ( Pa )...................=", "Rapport contraintes ultime/rupture ( Rf )......=",
        "Cohesion ( C ).................................=", "Angle de frottement ( Phi )....................="};
    // Common start of the hyperbolic headings. It stops just after a 25X, so each law has to
    // append its own quoted second line and the closing slashes.
    const std::string hyperbolic = "///,25X,'ELASTICITE NON LINEAIRE DE TYPE HYPERBOLIQUE',/,25X,";
    switch (law) {
    case 1:
        lines(head("ELASTICITE NON LINEAIRE DE TYPE PUISSANCE", 26),
              {"Module de Young non confine ( Eo ).............=", "Parametre du module de Young ( A ).............=",
               "Exposant du module de Young ( n )..............=", "Coefficient de Poisson non confine ( NUo ).....=",
               "Parametre du coefficient de Poisson ( B )......=", "Exposant du coefficient de Poisson ( Beta )....="},
              range(4, 9));
        // The criterion of models 90 and 91 reads its parameters from
        // VPROP(11) (convpm: VPROP(10) is not read); the listing shows them
        // where the law takes them.
        if (plastic != 0) impcri(plastic, imod == 90 || imod == 91 ? 11 : 10, nprop, vprop);
        return;
    case 2:
        lines(hyperbolic + "'          MODELE DE DUNCAN-CHANG-JANBU      ',///",
              {"Parametre 1 ( Kh ).............................=", "Parametre 2 ( n )..............................=",
               "Pression de reference (Pa).....................=", "Parametre 4 ( b )..............................="},
              range(4, nprop));
        return;
    case 3:
        lines(hyperbolic + "'         MODELE DE DUNCAN-COULOMB           ',///", coulomb, range(4, nprop));
        return;
    case 4: {
        // Works on a copy because the shared list is static and constant. The three Poisson labels
        // go at the end, which matches them to VPROP(10), VPROP(11) and VPROP(12).
        std::vector<std::string_view> labels = coulomb;
        labels.insert(labels.end(), {"Parametre du coefficient de Poisson ( G )......=",
                                     "Parametre du coefficient de Poisson ( F )......=",
                                     "Parametre du coefficient de Poisson ( d )......="});
        lines(hyperbolic + "'         MODELE DE DUNCAN-KULHAWY           ',///", labels, range(4, nprop));
        return;
    }
    case 5: {
        // The number of phases is stored as a real. It is truncated and checked against a range
        // that fits an int32_t before the conversion, because converting a value out of range is
        // undefined. A NaN fails both comparisons and gives 0 phases.
        const double v = std::trunc(vprop(4));
        const int32_t nph = v >= -1e9 && v <= 1e9 ? static_cast<int32_t>(v) : 0;
        fwrite(u, "(///,30X,'ELASTICITE LINEAIRE PAR MORCEAUX',///,15X,'Nombre de phases elastiques....................=',I5)",
               nph);
        if (nph > 20) {
            // Left to the print: a notice, then back to the caller.
            fwrite(u, "(/,15X,A,/,15X,A)", "Nombre de phases elastiques trop grand (maximum 20)",
                   "Arret du programme");
            return;
        }
        // Each phase takes four consecutive places after the count in VPROP(4): phase 1 uses 5 to
        // 8, phase 2 uses 9 to 12, phase 20 uses 81 to 84. A zero or negative count prints no
        // phase.
        for (int32_t i = 1; i <= nph; ++i) {
            fwrite(u, "(///,15X,'            PHASE NUMERO :',I5,//)", i);
            // The empty head makes the format start directly with the first label, the phase title
            // having been written by the call before.
            lines("", {"Module de Young................................=", "Coefficient de poisson.........................=",
                       "Parametre 1 du seuil elastique.................=", "Parametre 2 du seuil elastique.................="},
                  range(4 * i + 1, 4 * i + 4));
        }
        return;
    }
    case 6:
        lines(head("MODELE RHEOLOGIQUE TYPE FEADAM-DUNCAN", 26),
              {"Parametre K ...................................=", "Parametre Kur .................................=",
               "Parametre n ...................................=", "Parametre Kb ..................................=",
               "Parametre m ...................................=", "Parametre C ...................................=",
               "Parametre Phi .................................=", "Parametre DeltaPhi ............................=",
               "Parametre Rf ..................................=", "Pression de reference Pa ......................="},
              range(4, nprop));
        return;
    case 7:
        lines(head("ELASTICITE NON LINEAIRE DE TYPE PUISSANCE", 26),
              {"Parametre n ...................................=", "Parametre a ...................................=",
               "Parametre E+ ..................................=", "Parametre p ...................................=",
               "Parametre b ...................................=", "Parametre E- ..................................="},
              range(4, nprop));
        return;
    case 8: vocabulary_block("INLDILATAN", {"INLPARAMKA", "INLPARAMKB", "INLPARAMKC"}, vprop, 4); return;
    case 9:
        lines(head("ELASTICITE NON LINEAIRE DE TYPE PUISSANCE", 26),
              {"Parametre a ...................................=", "Parametre b ...................................=",
               "Parametre c ...................................="},
              range(4, nprop));
        return;
    case 12:
        vocabulary_block("LOIBOYPAUT", {"LBPPARAMKA", "LBPPARAMGA", "LBPPARAMPA", "LBPPARAMCA", "EXPOSANTNN", "LBPPARAGAM"},
                         vprop, 4);
        return;
    case 13:
        // This law keeps no parameters of its own: Go, Po and the exponent are taken from the
        // criterion's list at VPROP(4) to VPROP(9), and Go is computed as 1.5 Po / VPROP(4). With
        // VPROP(9) = 100 and VPROP(4) = 0.003 it prints 50000. VPROP(4) must not be zero.
        lines(head("LOI ELASTIQUE NON LINEAIRE DE VERMEER", 26),
              {"Parametre Go ..................................=", "Parametre Po ..................................=",
               "Exposant Beta .................................="},
              FItems{1.5 * vprop(9) / vprop(4), vprop(9), vprop(7)});
        // The criterion is printed from VPROP(4) as well, so Po and the exponent appear a second
        // time, under the criterion's labels.
        impcri(plastic, 4, nprop, vprop);
        return;
    case 14:
    case 15:
        // Bo and Lo are also the first two parameters of the criterion, which is why impcri starts
        // again at 4 and not at 6. Law 14 goes with criterion 17 and law 15 with criterion 38.
        lines(head("LOI ELASTIQUE NON LINEAIRE DE NOVA", 26),
              {"Parametre Bo ..................................=", "Parametre Lo ..................................="},
              range(4, 5));
        impcri(plastic, 4, nprop, vprop);
        return;
    case 17:
        lines(head("ELASTICITE NON LINEAIRE DE GONFLEMENT", 26),
              {"Pression de gonflement ........................=", "Indice de gonflement ..........................=",
               "Anisotropie de gonflement......................=", "Composante nx..................................=",
               "Composante ny..................................=", "Composante nz..................................="},
              range(4, 9));
        // The six swelling values end at VPROP(9), so cohesion and the two angles are at 10, 11
        // and 12, the same places convpm copies them from for model 98.
        if (plastic != 0) impcri(plastic, 10, nprop, vprop);
        return;
    default:
        // Reached by the law codes that have no case above: 0, 10 and 11. The number printed is
        // IMOD, not the law code, since that is what the user entered in the data.
        fwrite(u, "(////,15X,' Le modele de comportement non lineaire numero ',I3,/,15X,"
                  "' n est pas disponible actuellement dans VORAN-GRMT',//)",
               imod);
        stop_at_once({});
    }
}

// Replaces the strengths FC, FT and FBC at VPROP(IDEB) to VPROP(IDEB + 2) by the coefficients CFC,
// CFT and RO of straight meridians, and normalises the three hardening values after them. It must
// run once for a given set of parameters: a second call would take the coefficients for strengths.
void wilpa3(FView<double> vprop, int32_t ideb) {
    const double fc = vprop(ideb);
    double ft = vprop(ideb + 1), fbc = vprop(ideb + 2);
    // A zero strength means that it was not given: FT becomes FC/12.5 and FBC becomes 1.1 FC, each
    // printed as a reference value. FC = 25 gives FT = 2 and FBC = 27.5. Both must be settled
    // before the coefficients, which use them.
    if (ft == 0.0) {
        ft = fc / 12.5;
        blank();
        aftitr("IPWWVALREF", 16, 1, " ");
        afvalr("IPWWRETRCA", ft, 50, 16);
    }
    if (fbc == 0.0) {
        fbc = 1.1 * fc;
        blank();
        aftitr("IPWWVALREF", 16, 1, " ");
        afvalr("IPWWRCBICA", fbc, 50, 16);
    }
    // The tensile meridian is the line tau = CFT (RO - sm), with sm the mean stress, through
    // simple tension (FT/3, FT/sqrt 3) and biaxial compression (-2 FBC/3, FBC/sqrt 3); RO is where
    // it meets the axis. CFC is then the slope from that apex to simple compression (-FC/3,
    // FC/sqrt 3). For FC = 25, FT = 2, FBC = 27.5: CFT = 0.775, RO = 2.157, CFC = 1.376. With
    // positive strengths, CFT is positive only if FBC exceeds FT.
    const double cft = kRoot3 * (fbc - ft) / (2.0 * fbc + ft);
    const double ro = ft * (cft + kRoot3) / (3.0 * cft);
    const double cfc = kRoot3 * fc / (3.0 * ro + fc);
    int32_t code = 0;
    // A slope outside its own range is reported in preference to a bad ratio between the two
    // slopes, so code 1 is set only when both ranges hold. In the example above 1.376 lies between
    // 0.775/2 and 2 x 0.775, which leaves the code at 0.
    if (cfc < 0.0 || cfc > kRoot3 || cft < 0.0 || cft > kRoot3 / 2.0)
        code = 2;
    else if (cfc < cft / 2.0 || cfc > 2.0 * cft)
        code = 1;
    double a0 = vprop(ideb + 3), b0 = vprop(ideb + 4), kappa = vprop(ideb + 5);
    blank();
    blank();
    // Without a positive KAPPA there is no hardening: whatever A0 and B0 were read are replaced by
    // 1. The comparisons that follow only choose the heading and leave the values as read; equal
    // A0 and B0 share the heading of this case but keep their KAPPA.
    if (kappa <= 0.0) {
        aftitr("IPWWPLAPAR", 31, 1, " ");
        a0 = 1.0;
        b0 = 1.0;
        kappa = 0.0;
    } else if (a0 < b0) {
        aftitr("IPWWECROPO", 31, 1, " ");
    } else if (b0 < a0) {
        aftitr("IPWWECRONE", 31, 1, " ");
    } else {
        aftitr("IPWWPLAPAR", 31, 1, " ");
    }
    aftitr("IPWWLOECAS", 31, 1, " ");
    blank();
    // The checks made earlier are reported only now, so that the messages come below the headings
    // and any reference values already listed.
    if (ro < 0.0) msgerr("WILPA3", 116, 1, 9999);
    if (code == 1) msgerr("WILPA3", 114, 1, 9999);
    if (code == 2) msgerr("WILPA3", 115, 1, 9999);
    // A0, B0 and KAPPA are written back too, because the branch without hardening may have changed
    // them, and impcri prints them from these places.
    vprop(ideb) = cfc;
    vprop(ideb + 1) = cft;
    vprop(ideb + 2) = ro;
    vprop(ideb + 3) = a0;
    vprop(ideb + 4) = b0;
    vprop(ideb + 5) = kappa;
}

// Same purpose as wilpa3 for curved meridians, which need a fourth condition: a triaxial test
// point (S1, S2, S3). Nine values are read from VPROP(IDEB), three strengths, three test stresses,
// A0, B0 and KAPPA, and seven are written back over the first of them. As in wilpa3, the inputs
// are gone afterwards and a second call would misread the results.
void wilpa4(FView<double> vprop, int32_t ideb) {
    double fc = vprop(ideb), ft = vprop(ideb + 1), fbc = vprop(ideb + 2);
    double s1 = vprop(ideb + 3), s2 = vprop(ideb + 4), s3 = vprop(ideb + 5);
    double a0 = vprop(ideb + 6), b0 = vprop(ideb + 7), kappa = vprop(ideb + 8);
    // Stresses in Pa are worked in MPa; RO and PCR go back to the data's unit.
    const double unit = ft > 1000.0 ? 1e6 : 1.0;
    // The six stresses are scaled together so that their ratios do not change; A0, B0 and KAPPA
    // have no stress unit and stay as read. With FT = 2e6 the divisor is 1e6 and FT becomes 2,
    // while FT = 2 is left alone.
    fc /= unit, ft /= unit, fbc /= unit, s1 /= unit, s2 /= unit, s3 /= unit;
    const Tensor test = [&] {
        Tensor t;
        t(1, 1) = s1, t(2, 2) = s2, t(3, 3) = s3;
        return t;
    }();
    double tau = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    // Gives TAU and the mean stress SM of the test point. With three zero stresses both are
    // replaced below by reference values.
    invari(tau, sm, i2, i3, test);
    const double det = s1 * s2 * s3;
    if (ft == 0.0) {
        ft = fc / 12.5;
        blank();
        aftitr("IPWWVALREF", 16, 1, " ");
        afvalr("IPWWRETRCA", ft * unit, 50, 16);
    }
    if (fbc == 0.0) {
        fbc = 1.1 * fc;
        blank();
        aftitr("IPWWVALREF", 16, 1, " ");
        afvalr("IPWWRCBICA", fbc * unit, 50, 16);
    }
    // The test point counts as absent only when all three stresses are zero. A single zero stress
    // still counts as given and is reported further down through the determinant.
    const bool triaxial = !(s1 == 0.0 && s2 == 0.0 && s3 == 0.0);
    bool tensile = true; // the test point's meridian
    // The reference point is proportional to FC: FC = 25 gives TAU = 61.2 and SM = -97.5. Its
    // meridian flag keeps the initial value, so it is treated as a point of the tensile meridian,
    // and the tests on principal stresses below are skipped.
    if (!triaxial) {
        tau = 2.4473 * fc;
        sm = -3.9 * fc;
        blank();
        aftitr("IPWWTRIREF", 16, 1, " ");
        afvalr("IPWW2NDINV", tau * unit, 50, 16);
        afvalr("IPWWCOHYCA", sm * unit, 50, 16);
    }
    blank();
    blank();
    if (kappa <= 0.0) {
        aftitr("IPWWPLAPAR", 31, 1, " ");
        kappa = 0.0;
        a0 = b0 = 1.0;
    } else {
        // The larger value is always put in A0, so in contrast to wilpa3 the order of the two
        // inputs does not matter: 0.6 and 1.0 are stored as 1.0 and 0.6. The heading then has only
        // to tell equal from unequal.
        if (b0 > a0) std::swap(a0, b0);
        aftitr(a0 != b0 ? "IPWWECPONE" : "IPWWPLAPAR", 31, 1, " ");
    }
    if (triaxial) {
        // TAU divides the meridian cosine below, so a test point with no deviator is reported
        // first.
        if (tau == 0.0) msgerr("WILPA4", 204, 1, 9999);
        if (det == 0.0) msgerr("WILPA4", 117, 1, 9999);
        std::array<double, 3> sv{};
        Tensor d1, d2, d3;
        dersig(test, sv, d1, d2, d3, 0);
        // Cosine of the Lode angle, from principal stresses in decreasing order. It is 1 when the
        // two lower ones are equal and 0.5 when the two upper ones are: (-10, -40, -40) gives
        // 60/60 and (-10, -10, -40) gives 30/60. Between these two values the point lies on
        // neither meridian and cannot supply an equation for CFT or CFC.
        const double c = (2.0 * sv[0] - sv[1] - sv[2]) / (2.0 * kRoot3 * tau);
        if (std::abs(c - 1.0) <= 0.001)
            tensile = true;
        else if (std::abs(c - 0.5) <= 0.001)
            tensile = false;
        else
            msgerr("WILPA4", 118, 1, 9999);
    }
    // Unknowns x = (CFT, RO, PCR, CFC).
    std::array<double, 4> x = {kRoot3 * (fbc - ft) / (ft + 2.0 * fbc), 0.0, -sm, 0.0};
    // The starting values are the straight-meridian results of wilpa3, with PCR started at the
    // test point's mean pressure. The order counts: RO needs CFT and CFC needs RO.
    x[1] = (x[0] + kRoot3) * ft / (3.0 * x[0]);
    x[3] = kRoot3 * fc / (3.0 * x[1] + fc);
    // A test point steeper than the limit of its meridian, sqrt(3)/2 for the tensile one and
    // sqrt(3) for the compressive one, is reported before iterating. The default point has a slope
    // of 2.4473/3.9 = 0.63 and passes. The test on SM comes first, so a zero mean stress never
    // divides.
    if (sm < 0.0 && -tau / sm > (tensile ? kRoot3 / 2.0 : kRoot3)) msgerr("WILPA4", 119, 1, 9999);
    const double scale = std::sqrt((fbc * fbc * fc * fc + ft * ft) / 3.0);
    // The float literal is widened on purpose of its type: the tolerance is 1e-10 rounded to
    // single precision, slightly different from the double constant.
    const double tol = static_cast<double>(1e-10f);
    // Newton iteration on four conditions, each placing one stress state on its meridian. The
    // residuals and the matrix are rebuilt from x at the top of every pass, so when the loop
    // breaks, x is the very point whose residual was accepted.
    for (int32_t it = 1;; ++it) {
        const double cft = x[0], ro = x[1], pcr = x[2], cfc = x[3];
        // h(s) = (s - RO) + (s - RO)^2/(2 PCR) and its derivatives.
        auto h = [&](double s) { return (s - ro) + (s - ro) * (s - ro) / (2.0 * pcr); };
        // Partial derivatives of h with respect to RO and PCR at a fixed mean stress. Both divide
        // by PCR, which must therefore stay away from zero during the iteration. They have to be
        // changed together with h, or the Newton matrix no longer matches the residuals.
        auto h_ro = [&](double s) { return -1.0 - (s - ro) / pcr; };
        auto h_pcr = [&](double s) { return -(s - ro) * (s - ro) / (2.0 * pcr * pcr); };
        // Mean stresses of simple tension, biaxial compression and simple compression. FT = 2, FBC
        // = 27.5 and FC = 25 give 0.67, -18.33 and -8.33. The third state is the test point, whose
        // mean stress is SM.
        const double p1 = ft / 3.0, p2 = -2.0 * fbc / 3.0, p4 = -fc / 3.0;
        // The test point constrains the coefficient of the meridian it lies on. The third row of
        // the matrix has to follow the same choice, with its derivative h(SM) in the CFT column or
        // in the CFC column.
        const double c3 = tensile ? cft : cfc;
        // Each residual is c h(s) plus the root of J2 of its state, in the order tension, biaxial
        // compression, test point, simple compression. It vanishes when the state is on the
        // surface, h being negative just below the apex RO.
        const double r[4] = {cft * h(p1) + ft / kRoot3, cft * h(p2) + fbc / kRoot3, c3 * h(sm) + tau,
                             cfc * h(p4) + fc / kRoot3};
        // Rows follow the residuals and columns the unknowns CFT, RO, PCR, CFC. The constant terms
        // of the residuals have no derivative, and a zero marks the coefficient that a row does
        // not use.
        const double jac[4][4] = {{h(p1), cft * h_ro(p1), cft * h_pcr(p1), 0.0},
                                  {h(p2), cft * h_ro(p2), cft * h_pcr(p2), 0.0},
                                  {tensile ? h(sm) : 0.0, c3 * h_ro(sm), c3 * h_pcr(sm), tensile ? 0.0 : h(sm)},
                                  {0.0, cfc * h_ro(p4), cfc * h_pcr(p4), h(p4)}};
        // At least one correction is made before convergence may be accepted, even if the starting
        // values already satisfy the conditions.
        if (it >= 2 && std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]) / scale < tol) break;
        if (it == 100) msgerr("WILPA4", 204, 1, 9999);
        // One array holds the matrix by columns in places 1 to 16 and the right-hand side, minus
        // the residuals, in 17 to 20. Row 2, column 3 goes to a(10).
        FArray<double> a(20), dx(4);
        for (int32_t i = 1; i <= 4; ++i) {
            for (int32_t j = 1; j <= 4; ++j) a(i + 4 * (j - 1)) = jac[i - 1][j - 1];
            a(i + 16) = -r[i - 1];
        }
        int32_t ierr = 0;
        resol(4, a.view(), dx.view(), ierr);
        if (ierr != 0) msgerr("WILPA4", 204, 1, 9999);
        // The full correction is added, without damping or bounds, so the signs and ratios of the
        // result are checked only after the loop.
        for (int32_t i = 1; i <= 4; ++i) x[static_cast<std::size_t>(i - 1)] += dx(i);
    }
    const double cft = x[0], ro = x[1], pcr = x[2], cfc = x[3];
    // Admissibility of the converged solution. RO may not exceed PCR, which also keeps the ratio
    // RO/PCR used below at 1 or less; the last test is the slope ratio that wilpa3 reports as code
    // 1.
    if (ro < 0.0) msgerr("WILPA4", 120, 1, 9999);
    if (ro > pcr) msgerr("WILPA4", 121, 1, 9999);
    if (cfc < 0.0 || cft < 0.0) msgerr("WILPA4", 122, 1, 9999);
    if (cft / 2.0 > cfc || cfc > 2.0 * cft) msgerr("WILPA4", 123, 1, 9999);
    vprop(ideb) = cfc;
    vprop(ideb + 1) = cft;
    // Only RO and PCR are stresses and return to the data's unit; the two slopes are ratios and
    // need no factor.
    vprop(ideb + 2) = ro * unit;
    vprop(ideb + 3) = pcr * unit;
    // The hardening levels are not allowed below RO/PCR. With RO = 2 and PCR = 50 the floor is
    // 0.04, so 1.0 is kept and 0.01 is raised to 0.04. KAPPA ends at IDEB + 6 although it was read
    // at IDEB + 8.
    vprop(ideb + 4) = std::max(ro / pcr, a0);
    vprop(ideb + 5) = std::max(ro / pcr, b0);
    vprop(ideb + 6) = kappa;
}

// Reads VPROP as three criterion values, the number of reinforcements at IDEB + 3, then one record
// of fixed length per reinforcement. Nothing is written back to VPROP.
void afgren(FView<double> vprop, int32_t ideb) {
    // Truncation toward zero, kept within the int range before converting.
    auto truncate = [](double v) {
        const double t = std::trunc(v);
        // The negated test also catches NaN, which fails both comparisons. The result -1 is then
        // rejected as a count, or printed as a number when it is a layout.
        if (!(t >= -2147483648.0 && t <= 2147483647.0)) return static_cast<int32_t>(-1);
        return static_cast<int32_t>(t);
    };
    const int32_t nrenf = truncate(vprop(ideb + 3));
    if (nrenf < 0 || nrenf > 2) ervali("AFGREN", "NRENF", nrenf);
    afvali("IPNOMBRENF", nrenf, 50, 16);
    blank();
    aftitr("IPCARARENF", 26, 1, " ");
    // Record length, set by the space dimension. With IDEB = 4 the records occupy VPROP(8) to (15)
    // and (16) to (23) in two dimensions, and (8) to (19) and (20) to (31) in three.
    const int32_t stride = codl.ndim == 3 ? 12 : 8;
    // Fetches n lines of a vocabulary entry into buffers of 128 blanks and returns all n of them,
    // despite its name; callers trim the padding.
    auto first_line = [](std::string_view key, int32_t n) {
        FArray<std::string> lines(n);
        for (int32_t i = 1; i <= n; ++i) lines(i) = std::string(128, ' ');
        int32_t lmax = 0;
        vocabu(key, lines, 128, lmax, n);
        return lines;
    };
    for (int32_t k = 1; k <= nrenf; ++k) {
        // Offset chosen so that the fields of the record are b + 4 onwards; for the first
        // reinforcement b is IDEB, and b + 3 is the count.
        const int32_t b = ideb + (k - 1) * stride;
        blank();
        blank();
        wlig("l", trim(first_line("IPNUMERENF", 1)(1)) + " " + std::to_string(k));
        blank();
        const int32_t t = truncate(vprop(b + 4));
        const FArray<std::string> layouts = first_line("IPTYPDISPA", 4);
        // A layout outside 0 to 3 has no text of its own: it is printed as
        // its number.
        const std::string layout = t >= 0 && t <= 3 ? trim(layouts(t + 1)) : std::to_string(t);
        wlig("l", trim(first_line("IPTYPDISP1", 1)(1)) + " : " + layout);
        blank();
        afvalr("IPMODYOUN1", vprop(b + 5), 50, 16);
        afvalr("IPSECINCL1", vprop(b + 6), 50, 16);
        afvalr("IPLIMTRAC1", vprop(b + 7), 50, 16);
        afvalr("IPRAPPETA1", vprop(b + 8), 50, 16);
        blank();
        // The places in a record are fixed and do not close up when a field is not printed: a
        // layout of 2 or more skips b + 10, yet the volume fraction remains at b + 11.
        if (codl.ndim != 3) {
            afvalr("IPPARGEOX1", vprop(b + 9), 50, 16);
            if (t < 2) afvalr("IPPARGEOY1", vprop(b + 10), 50, 16);
            afvalr("IPFRACVOL1", vprop(b + 11), 50, 16);
        } else {
            // The layout selects which geometric values mean something: 0 prints A and B, 1 prints
            // X, Y, Z, A and B, 2 prints all six, and 3 prints X, Y and Z only. The volume
            // fraction at b + 15 follows in each case.
            if (t > 0) {
                afvalr("IPPARGEOX1", vprop(b + 9), 50, 16);
                afvalr("IPPARGEOY1", vprop(b + 10), 50, 16);
                afvalr("IPPARGEOZ1", vprop(b + 11), 50, 16);
            }
            if (t < 3) {
                afvalr("IPPARGEOA1", vprop(b + 12), 50, 16);
                afvalr("IPPARGEOB1", vprop(b + 13), 50, 16);
                if (t == 2) afvalr("IPPARGEOC1", vprop(b + 14), 50, 16);
            }
            afvalr("IPFRACVOL1", vprop(b + 15), 50, 16);
        }
    }
}

} // namespace voran
