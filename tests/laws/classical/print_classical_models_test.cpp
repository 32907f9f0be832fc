// Whole printed blocks of every classical model (impcri, impnli), in French
// and in English, against layouts written out by hand: the French fixed
// layouts line for line, the vocabulary prints from their keys (headings
// checked against their English texts, labels laid out by the display
// library's rule from the built-in vocabulary of the run's language).
#include "kernel/fortio/units.hpp"
#include "kernel/vocabulary.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// Unit shared by open_listing, start and listing. open_listing also stores it in
// esexe.listing_unit, so the print routines write to the file that listing reads back.
constexpr int32_t kListingUnit = 41;
// Both codes go to lifit2 and to vocabulary_text. The latter compares with "FR" and takes the
// English text for any other code, so a third language added here would silently be compared with
// English.
const char *const kLanguages[] = {"FR", "EN"};

// Strips blanks only, not tabs or other white space. The expected lines built by at() and the
// lines read back by listing() both pass through it, so padding at the end of a record never
// decides a comparison, while leading blanks, which carry the column, stay significant.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Text of a vocabulary key in the built-in table, French or English.
std::string vocabulary_text(const std::string &key, const std::string &code) {
    // The first entry with the key wins. The text is trimmed because callers append to it, test
    // its last character for a closing parenthesis, or check how it ends; trailing padding would
    // defeat all three.
    for (const VocabularyEntry &e : builtin_vocabulary())
        if (key == e.key) return rtrim(code == "FR" ? e.french : e.english);
    // A non-fatal failure: the test goes on with the key itself as text, so the line comparison
    // that follows also shows which key was missing.
    ADD_FAILURE() << "no vocabulary entry " << key;
    return key;
}

// E12.5 of a whole number 1 to 99999: "0." then five digits and the exponent.
std::string e12(int n) {
    // Builds the Fortran form, whose mantissa starts with "0.", which printf's E format cannot
    // give. Example: 12 has the digits "12" and the exponent 2, is padded to "12000" and becomes "
    // 0.12000E+02"; 250 becomes " 0.25000E+03".
    std::string digits = std::to_string(n);
    // The exponent is the number of digits before padding. Taken after the padding loop it would
    // be 5 for every n in the range.
    const int exponent = static_cast<int>(digits.size());
    while (digits.size() < 5) digits += '0';
    char buf[32];
    // The text has 11 characters, so the width of 12 puts one blank between the "=" of a label and
    // the value.
    std::snprintf(buf, sizeof buf, "%12s", ("0." + digits + "E+" + (exponent < 10 ? "0" : "") +
                                            std::to_string(exponent))
                                               .c_str());
    return buf;
}

// The value field of a labelled real: F12.1 below 1e-50, F12.5 from 0.01 (in
// single precision) to 99, 1P,E12.5 otherwise.
std::string real_field(double v) {
    // Examples from the tests: 0 gives "         0.0", 4 gives "     4.00000", 250 gives "
    // 2.50000E+02". The last differs from e12, which writes the same number as " 0.25000E+03":
    // vocabulary labels and fixed labels do not share a value format.
    char buf[64];
    // The layout is chosen on the magnitude, so -117 leaves the fixed range just as 117 does and
    // prints as "-1.17000E+02", filling the field.
    const double a = std::fabs(v);
    // Zero has to be caught first, since it would otherwise fall through to the exponent layout.
    // In the next test the single-precision 0.01 widened to double lies slightly below the double
    // 0.01, so a value of exactly 0.01 still takes the fixed layout.
    if (a < 1e-50)
        std::snprintf(buf, sizeof buf, "%12.1f", v);
    else if (a >= static_cast<double>(0.01f) && a <= 99.0)
        std::snprintf(buf, sizeof buf, "%12.5f", v);
    else
        std::snprintf(buf, sizeof buf, "%12.5E", v);
    return buf;
}

// Expected listing lines (compared without trailing blanks).
class Lines {
  public:
    // The language matters only to the calls that look up a vocabulary key: title, block, real and
    // integer. Fixed layouts can therefore use the default whatever language the run has.
    explicit Lines(std::string code = "FR") : code_(std::move(code)) {}
    // A blank line is stored as an empty string, which is what listing() yields for a record of
    // blanks after trimming. As the builder methods return the object, calls chain in the order in
    // which the lines are printed.
    Lines &blank(int n = 1) {
        for (int i = 0; i < n; ++i) lines_.emplace_back();
        return *this;
    }
    // Columns count from 1, as on the listing: column 26 puts 25 blanks before the text, and
    // column 1 puts none. Blanks at the start of the text itself are kept and shift it further
    // right.
    Lines &at(int column, const std::string &text) {
        lines_.push_back(rtrim(std::string(static_cast<std::size_t>(column - 1), ' ') + text));
        return *this;
    }
    // Fixed layout: 15 blanks, the label, the value in E12.5 (values n, n+1...).
    Lines &labels(const std::vector<std::string> &labels, int first_value) {
        // The number goes up by one for each label, so a parameter printed beside the wrong label
        // shows up as a wrong value. The next number is not remembered between calls: a second
        // group of labels must be given its own start, as model 79 does with 7 after six labels.
        for (const std::string &l : labels) lines_.push_back(std::string(15, ' ') + l + e12(first_value++));
        return *this;
    }
    // For values that labels() cannot number, either because they are derived (model 96) or
    // because the field is narrower (the phase count of model 80). The caller passes the field
    // already formatted, leading blanks included.
    Lines &label(const std::string &text, const std::string &value) {
        lines_.push_back(std::string(15, ' ') + text + value);
        return *this;
    }
    // A vocabulary title at a column.
    Lines &title(const std::string &key, int column) { return at(column, vocabulary_text(key, code_)); }
    // Labelled values of the display library (label width 50 from column 16).
    Lines &real(const std::string &key, double v) { return labelled(key, real_field(v)); }
    // Same label as a real, but a whole number right-justified in 12 columns, so a count of 2
    // shows without decimals.
    Lines &integer(const std::string &key, int v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%12d", v);
        return labelled(key, buf);
    }
    // Vocabulary block: blank, heading at 26, blank, the keys with values.
    Lines &block(const std::string &heading, const std::vector<std::string> &keys, const std::vector<double> &v) {
        // Keys and values are paired by index and the loop runs over the keys, so v must hold at
        // least as many entries as keys. No blank line is added after the last value; callers
        // whose print has one add it themselves.
        blank().title(heading, 26).blank();
        for (std::size_t k = 0; k < keys.size(); ++k) real(keys[k], v[k]);
        return *this;
    }
    const std::vector<std::string> &get() const { return lines_; }

  private:
    // The label: the text proper, a blank, dots to column 48, the unit part
    // "(...)" ending at column 48, a blank and "=" in column 50.
    Lines &labelled(const std::string &key, const std::string &value) {
        // Example: a text of 20 characters followed by "(C)" gives the 20 characters, a blank, 27
        // dots and " =", 50 columns in all. The three characters of "(C)" then replace the dots in
        // columns 46 to 48. With the 15 leading blanks, the value starts in column 66.
        std::string text = vocabulary_text(key, code_), unit;
        if (!text.empty() && text.back() == ')') {
            // The last opening parenthesis is taken, so an earlier parenthesis stays part of the
            // text. A text that does not end with ")" has no unit part, even if it contains
            // parentheses.
            const std::size_t p = text.rfind('(');
            if (p != std::string::npos) {
                // The unit part is limited to 12 characters, and the blanks in front of it are
                // dropped from the text so that the dots start one blank after the last word.
                unit = text.substr(p, 12);
                text = rtrim(text.substr(0, p));
            }
        }
        if (text.size() > 48) text.resize(48);
        std::string label = text + " " + std::string(48 - text.size() - 1, '.') + " =";
        // The unit overwrites dots, never the text. For "(C)" the test is text.size() + 2 < 47, so
        // the text may have up to 44 characters. With a longer text the unit is left out
        // altogether, because it was already cut from the text above.
        if (!unit.empty() && text.size() + 2 < 50 - unit.size()) label.replace(48 - unit.size(), unit.size(), unit);
        lines_.push_back(std::string(15, ' ') + label + value);
        return *this;
    }
    std::string code_;
    std::vector<std::string> lines_;
};

// Each test prints to a listing file of its own and compares the whole file, so an extra or
// missing line, blank ones included, fails as well as a wrong value. A test that prints several
// times calls start() before each print; one that prints once can use the listing opened by SetUp
// and load the vocabulary itself with lifit2.
class PrintClassicalModels : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        // The override replaces the base version, so the sandbox has to be set up explicitly, and
        // before the listing file is created.
        Sandbox::SetUp();
        open_listing();
    }
    void open_listing() {
        IoOpenSpec spec;
        // The counter is raised before it is used, so the first file is run1.list and runs_ keeps
        // naming the file that is open now. listing() relies on that to rebuild the name.
        spec.name = "run" + std::to_string(++runs_) + ".list";
        spec.status = IoStatus::Replace;
        // A fatal assertion leaves only this function, not the test that called it. In that case
        // esexe.listing_unit keeps its previous value.
        ASSERT_EQ(io_open(kListingUnit, spec), IO_OK);
        esexe.listing_unit = kListingUnit;
    }
    // A fresh listing and vocabulary in the language `code`.
    void start(const char *code) {
        // The unit is still connected to the listing of SetUp or of the previous start(), so it is
        // closed before the same number is opened on a new file.
        io_close(kListingUnit);
        open_listing();
        lifit2(code);
    }
    std::vector<std::string> listing() {
        // The unit stays open while the file is read by name, so buffered records must be written
        // out first or the last lines could be absent.
        io_flush(kListingUnit);
        std::vector<std::string> lines;
        std::istringstream in(read_file("run" + std::to_string(runs_) + ".list"));
        // A newline at the end of the file gives no additional empty line, whereas blank records
        // inside the print, and blank records at its end, each count as one line.
        for (std::string line; std::getline(in, line);) lines.push_back(rtrim(line));
        return lines;
    }

  private:
    // GoogleTest builds a new fixture object for each test, so the numbering restarts at 1 in each
    // of them.
    int runs_ = 0;
};

// VPROP with whole numbers first, first + 1, ... from index `from` to `to`.
FArray<double> counting(int32_t from, int32_t to, int first, int32_t size = 60) {
    // Indices are those of VPROP, starting at 1. counting(4, 8, 1) sets v(4) = 1 up to v(8) = 5,
    // so a value found on the listing tells its index: index = value + 3. A start of 1 or more
    // keeps the numbers within what e12 can write.
    FArray<double> v(size);
    for (int32_t i = from; i <= to; ++i) v(i) = first + (i - from);
    return v;
}

// ---------------------------------------------------------------------------
// Fixed French layouts of impcri (identical in both languages).

struct FixedCase {
    // One model with a layout that does not depend on the language. The layout is a function that
    // appends to a Lines object, so a model can combine helpers with a different structure.
    int32_t imod;
    // Number of values after the three elastic constants. They fill VPROP(4) to VPROP(3 +
    // nvalues), and the upper index is also what impcri receives as the end of its data; it has to
    // match the number of labels.
    int32_t nvalues;
    std::function<void(Lines &)> layout; // values 1, 2, ... in label order
};

// Shared by models 21 to 23, which differ only in the line naming the type, and by model 91, which
// prints the same criterion after its elastic law. Dots and "=" are part of the text, so they are
// compared character by character.
const std::vector<std::string> kMohrHardening = {
    "Cohesion (C)....................................=", "Angle de frottement (Phi).......................=",
    "Angle de frottement (Psi).......................=", "Parametre de l ecrouissage (A)..................=",
    "Parametre de l ecrouissage (B)..................="};
// The leading blank belongs to the label: these texts start in column 17 instead of 16. It must
// not be tidied away, since the comparison trims at the end of a line only.
const std::vector<std::string> kTwoSurfaceTest = {
    " Parametre A ...................................=", " Parametre B ...................................=",
    " Parametre C ...................................=", " Parametre D ...................................="};
// Three labels, a number on which quarn() relies when it starts the second group at first_value +
// 3.
const std::vector<std::string> kQuarnHydrostatic = {" Seuil de plasticite hydrostatique ( Pse )......=",
                                                    " Exposant de la loi hydrostatique ( Gamma ).....=",
                                                    " Parametre de la loi hydrostatique ( C )........="};
const std::vector<std::string> kQuarnDeviatoric = {
    " Limite elastique non confinee ( Soy )..........=", " Limite elastique en compression simple ( Sop ).=",
    " Parametre du critere de limite elastique (Kpy).=", " Parametre du critere de rupture (Kpp)..........=",
    " Deformation plastique au pic non confinee (eop)=", " Parametre de deformation plastique au pic (D)..=",
    " Valeur d ecoulement asymptotique (Foo).........=", " Valeur d ecoulement non confinee (Fo)..........=",
    " Parametre d ecoulement (E).....................="};
// Kept as a constant because it is used twice: for the plain print of model 35 and for the print
// with more values than labels.
const std::vector<std::string> kMelanie3d = {
    " Pente de la courbe vierge isotrope (ALPHA).....=", " Indice des vides initial (OED).................=",
    " Contrainte verticale initiale (SIV0)...........=", " Pression de preconsolidation (SIP0)............=",
    " Coef. de pression des terres au repos oc (CPSC)=", " Coef. de pression des terres au repos nc (CPNC)=",
    " Indicateur de normalite (JTA)..................=", " Tolerance sur le critere de plasticite (TOLC) .="};
// Used by criterion 38 and again by model 97, where the same block follows the elastic law of that
// model.
const std::vector<std::string> kNova1987 = {
    "Parametre (Bo) ..............................=", "Parametre (Lo) ..............................=",
    "Parametre (Bp) ..............................=", "Parametre (M) ...............................=",
    "Parametre (Beta).............................=", "Parametre (Zeta) ............................=",
    "Parametre (Psi) .............................=", "Parametre (Pco) .............................="};

// Four blank lines, the heading, three blank lines, the labels, a blank line.
std::function<void(Lines &)> standard(int column, const std::string &heading, std::vector<std::string> labels) {
    // The captures are copies on purpose: the returned function runs long after the heading and
    // labels passed in have gone out of scope.
    return [=](Lines &l) { l.blank(4).at(column, heading).blank(3).labels(labels, 1).blank(); };
}

// first_value is the number expected beside the first label. It is 1 when the criterion data start
// the count at VPROP(4), and 8 for model 91, where they start at VPROP(11).
std::function<void(Lines &)> mohr_hardening(const std::string &kind, int first_value = 1) {
    return [=](Lines &l) {
        l.blank(4).at(26, "MODELE DE MOHR-COULOMB AVEC ECROUISSAGE").blank().at(26, kind);
        l.blank(4).labels(kMohrHardening, first_value).blank();
    };
}

// The type line follows the heading directly, without the blank line that mohr_hardening has, and
// five blank lines come before the labels. Trailing blanks in kind are removed by at().
std::function<void(Lines &)> two_surface_test(const std::string &kind) {
    return [=](Lines &l) {
        l.blank(4).at(21, "MODELE TEST - 2 SURFACES DE CHARGE").at(21, kind).blank();
        l.blank(4).labels(kTwoSurfaceTest, 1).blank();
    };
}

// Used for criterion 36 with first value 1 and for model 94 with 7. The twelve values run on
// across both groups: with 7, the hydrostatic labels take 7 to 9 and the deviatoric ones 10 to 18.
void quarn(Lines &l, int first_value) {
    l.blank(4).at(21, "MODELE MECANIQUE DES ROCHES - QUARN").blank(3);
    l.at(21, " Surface de charge hydrostatique ").blank().labels(kQuarnHydrostatic, first_value).blank(2);
    l.at(21, " Surface de charge deviatorique ").blank().labels(kQuarnDeviatoric, first_value + 3).blank();
}

// The dots fill the label up to 48 characters before the "=". " Parametre 1 " has 13 characters
// and gets 35 dots, " Parametre 19 " has 14 and gets 34, so the "=" stays in one column when the
// number gains a digit.
std::vector<std::string> desai_generalised() {
    std::vector<std::string> labels;
    for (int i = 1; i <= 19; ++i) {
        std::string s = " Parametre " + std::to_string(i) + " ";
        labels.push_back(s + std::string(48 - s.size(), '.') + "=");
    }
    return labels;
}

TEST_F(PrintClassicalModels, FixedFrenchLayoutsInEitherLanguage) {
    // The numbered labels of model 27 as the table writes its first and last.
    ASSERT_EQ(desai_generalised().front(), " Parametre 1 ...................................=");
    // Together with the check on the first label, this ties the generated texts to literals for
    // one-digit and two-digit numbers, so that a slip in the generator is reported as such and not
    // as a wrong print.
    ASSERT_EQ(desai_generalised().back(), " Parametre 19 ..................................=");
    const std::vector<FixedCase> cases = {
        {21, 5, mohr_hardening("       DE TYPE AFFINE")},
        {22, 5, mohr_hardening("       DE TYPE PARABOLIQUE")},
        {23, 5, mohr_hardening("       DE TYPE ELLIPTIQUE RADOUCISSANT")},
        {25, 8,
         standard(26, "MODELE DE MOHR-COULOMB VARIABLE",
                  {"Augmentation de E  par unite de hauteur ........=",
                   "Augmentation de Nu par unite de hauteur ........=",
                   "Cohesion en tete du massif de sol (C) ..........=",
                   "Augmentation de C par unite de hauteur .........=",
                   "Angle de frottement (PHI).......................=",
                   "Augmentation de PHI par unite de hauteur .......=",
                   "Angle de dilatance (PSI) .......................=",
                   "Augmentation de PSI par unite de hauteur .......="})},
        {26, 6,
         standard(26, "MODELE DE DESAI SIMPLIFIE",
                  {" Parametre Alpha ...............................=",
                   " Parametre Gamma ...............................=",
                   " Parametre K ...................................=",
                   " Parametre Bf ..................................=",
                   " Parametre Ba ..................................=",
                   " Parametre Eta .................................="})},
        {27, 19, standard(26, "MODELE DE DESAI GENERALISE", desai_generalised())},
        {28, 12,
         standard(26, "MODELE DE CAMBOU",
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
                   " Parametre Phi2 ................................="})},
        {29, 6,
         standard(26, "MODELE DE LADE-DUNCAN",
                  {" Parametre Kt ..................................=",
                   " Parametre m ...................................=",
                   " Parametre b ...................................=",
                   " Parametre Pa ..................................=",
                   " Parametre l ...................................=",
                   " Parametre Alpha ...............................="})},
        {30, 8,
         standard(26, "MODELE DE DI MAGGIO-SANDLER",
                  {" Parametre Alpha ...............................=",
                   " Parametre Theta ...............................=",
                   " Parametre Beta ................................=",
                   " Parametre Gamma ...............................=",
                   " Parametre D ...................................=",
                   " Parametre Z ...................................=",
                   " Parametre W ...................................=",
                   " Parametre R ...................................="})},
        {31, 13,
         standard(21, "MODELE DE LADE - 2 SURFACES DE CHARGE",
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
                   " Exposant L ....................................="})},
        {32, 4, two_surface_test("     ECROUISSAGE AFFINE           ")},
        {33, 4, two_surface_test("     ECROUISSAGE PARABOLIQUE      ")},
        {35, 8, standard(21, "MODELE MELANIE TRIDIMENSIONNEL", kMelanie3d)},
        {36, 12, [](Lines &l) { quarn(l, 1); }},
        {38, 8, standard(23, "MODELE DE NOVA - version 1987 ", kNova1987)},
        {39, 4,
         standard(26, "MODELE ORIENTE (FROTTEMENT DE CONTACT)",
                  {"Cohesion (C)..................................=",
                   "Angle de frottement interne (Phi).............=",
                   "Angle de frottement interne (Psi).............=",
                   "Angle de la normale par rapport a Ox (Alpha)..="})},
        {42, 2,
         standard(26, "MODELE EQUIVALENT AU MODELE DE BINGHAM",
                  {"Seuil en cisaillement ........................=",
                   "Module equivalent a la viscosite .............="})},
        {45, 5,
         standard(26, "MODELE CHEN-CHEN MODIFIE",
                  {"Resistance en compression simple (fcp)........=",
                   "Resistance en traction simple (ftp)...........=",
                   "Resistance en compression biaxiale (fbcp).....=",
                   "Limite elasticite en compression simple (fci).=",
                   "Deformation au pic en compression simple......="})},
        {46, 7,
         standard(23, "MODELE DE HILL PLASTIQUE ANISOTROPE",
                  {"Parametre (SBARRE) ..........................=",
                   "Parametre (S1) ..............................=",
                   "Parametre (S2) ..............................=",
                   "Parametre (S3) ..............................=",
                   "Parametre (S12) .............................=",
                   "Parametre (S23) .............................=",
                   "Parametre (S31) .............................="})},
    };
    for (const FixedCase &c : cases)
        for (const char *code : kLanguages) {
            // Each model and language pair gets an empty listing; otherwise the comparison below
            // would also see the blocks printed before it.
            start(code);
            // After the three elastic constants, as the solid families call it.
            FArray<double> vp = counting(4, 3 + c.nvalues, 1);
            // The second and third arguments are the first and last VPROP index of the criterion
            // data. For model 21, with five values, they are 4 and 8.
            impcri(c.imod, 4, 3 + c.nvalues, vp.view());
            // No language is passed, even in the English run, because the expected texts are
            // literals and no vocabulary key is looked up.
            Lines expected;
            c.layout(expected);
            EXPECT_EQ(listing(), expected.get()) << "model " << c.imod << " " << code;
        }
}

TEST_F(PrintClassicalModels, FixedLayoutAfterAnisotropicElasticity) {
    // IDEB 8 after the seven anisotropic constants: the values start there.
    lifit2("EN");
    // VPROP(8) to VPROP(12) hold 1 to 5. A print that started at index 4 regardless of the second
    // argument would not show 1 beside the first label.
    FArray<double> vp = counting(8, 12, 1);
    impcri(21, 8, 12, vp.view());
    Lines expected;
    mohr_hardening("       DE TYPE AFFINE")(expected);
    EXPECT_EQ(listing(), expected.get());
}

// ---------------------------------------------------------------------------
// Vocabulary prints of impcri.

struct VocabularyCase {
    // One model printed from vocabulary keys. keys and units run in parallel: units[k] is the
    // ending expected on the English text of keys[k], so both lists need the same length and
    // order.
    int32_t imod;
    const char *english_heading; // as the model table gives it
    const char *heading_key;
    std::vector<std::string> keys;
    std::vector<std::string> units; // the data names the labels end with
};

TEST_F(PrintClassicalModels, VocabularyPrintedCriteria) {
    const std::vector<std::string> mc = {"IPCOHESION", "IPANGFROTI", "IPANGDILLA"};
    const std::vector<std::string> mcu = {"(C)", "(PHI)", "(PSI)"};
    const std::vector<VocabularyCase> cases = {
        {10, "MOHR-COULOMB WITHOUT HARDENING", "IPMOHRCOUL", mc, mcu},
        {37, "MOHR-COULOMB WITHOUT HARDENING", "IPMOHRCOUL", mc, mcu},
        {50, "MOHR-COULOMB WITHOUT HARDENING", "IPMOHRCOUL", mc, mcu},
        {11, "VON MISES MODEL WITHOOUT HARDENING", "IPVMISESSE", {"IPRESCISSI"}, {"(K)"}},
        {12, "VON MISES MODEL WITH HARDENING", "IPVMISESEC", {"IPRESCISSI", "IPPEDRESUN"}, {"(K)", "(H)"}},
        {13, "DRUCKER-PRAGER MODEL WITHOUT HARDENING", "IPDRUPRASE", mc, mcu},
        {14,
         "DRUCKER-PRAGER WITH HARDENING",
         "IPDRUPRAEC",
         {"IPCOHESION", "IPANGFROTI", "IPANGDILLA", "IPPARECROU"},
         {"(C)", "(PHI)", "(PSI)", "(XHI)"}},
        {15, "PARABOLIQUE CRITERION MODEL", "IPPARABOLI", {"IPRECOMPSI", "IPRETRACSI"}, {"(RC)", "(RT)"}},
        {16,
         "VERMEER MODEL",
         "IPMVERMEER",
         {"IPVRPAEPSO", "IPVRPPHICV", "IPVRANFRPI", "IPVRPABETA", "IPVRPEPSCO", "IPVRPARAPO"},
         {"(EPSO)", "(PHICV)", "(PHIP)", "(BETA)", "(EPSCO)", "(PO)"}},
        {17,
         "NOVA MODEL - version 1982",
         "IPNOVA1982",
         {"IPNVPEDECH", "IPNVPECODF", "IPNVPARAMM", "IPNVPARAML", "IPNVPARAMD", "IPNVPEDRQP", "IPNVPARAMU",
          "IPNVPARPCO"},
         {"(BO)", "(LO)", "(M)", "(L)", "(D)", "(MM)", "(MU)", "(PCO)"}},
        {18,
         "MODIFIED CAM-CLAY MODEL",
         "IPCAMCLAYM",
         {"IPCCPECOVI", "IPCCPECHDE", "IPCCPECOEC", "IPCCINVIDI", "IPCCPCSINI"},
         {"(ALOE)", "(AKOE)", "(AMC)", "(OED)", "(PCO)"}},
        {49,
         "MODIFIED CAM-CLAY MODEL",
         "IPCAMCLAYM",
         {"IPCCPECOVI", "IPCCPECHDE", "IPCCPECOEC", "IPCCINVIDI", "IPCCPCSINI"},
         {"(ALOE)", "(AKOE)", "(AMC)", "(OED)", "(PCO)"}},
        {19, "PREVOST AND HOEG MODEL", "IPPREVHOEG", {"IPPHPARAAO", "IPPHPARABO"}, {"(AO)", "(BO)"}},
        {24,
         "HOEK-BROWN MODEL",
         "IPHOEKBROW",
         {"IPHBCRUPRS", "IPHBCOFRAC", "IPHBPAFORM"},
         {"(SU)", "(S)", "(M)"}},
        {34,
         "PLAINE STRAIN MELANIE MODEL",
         "IPMELANIDP",
         {"IPMPECVISO", "IPCCINVIDI", "IPMCVERINI", "IPMPRECONS", "IPMCPTRSSC", "IPMCPTRSNC", "IPMINDNORM",
          "IPMTOLCRPL"},
         {"(ALPHA)", "(OED)", "(SIVO)", "(SIPO)", "(CPSC)", "(CPNC)", "(JTA)", "(TOLC)"}},
        {44,
         "MOHR-COULOMB MODEL WITH UNLOADING MODULUS",
         "IPMORCOUCD",
         {"IPCOHESION", "IPANGFROTI", "IPANGDILLA", "IPYOUNDECH"},
         {"(C)", "(PHI)", "(PSI)", "(EUR)"}},
    };
    for (const VocabularyCase &c : cases) {
        // The expected block takes its texts from the vocabulary too, so the listing comparison
        // alone could not notice a changed heading. The literal pins it. The check is fatal, so a
        // mismatch ends the whole test and not just this model.
        ASSERT_EQ(vocabulary_text(c.heading_key, "EN"), c.english_heading) << c.imod;
        for (std::size_t k = 0; k < c.keys.size(); ++k) {
            const std::string en = vocabulary_text(c.keys[k], "EN");
            // Works because vocabulary_text removes trailing blanks. It shows that a key stands
            // for the intended datum, for instance that the second strength value of model 10 is
            // the one labelled "(PHI)". Being non-fatal, it lets the remaining keys be checked.
            EXPECT_TRUE(en.ends_with(c.units[k])) << c.keys[k] << ": " << en;
        }
        for (const char *code : kLanguages) {
            start(code);
            // Values 1, 2, ... (F12.5), then 250 at the first parameter to see
            // the E layout too.
            const int32_t n = static_cast<int32_t>(c.keys.size());
            FArray<double> vp = counting(4, 3 + n, 1);
            // Replaces the 1 that counting put there: 250 is above 99 and prints as "
            // 2.50000E+02", while the values 2, 3 and so on keep the F12.5 form.
            vp(4) = 250;
            impcri(c.imod, 4, 3 + n, vp.view());
            std::vector<double> values;
            // The values are read back from vp after the call and start at index 4, so values[k]
            // belongs to keys[k].
            for (int32_t i = 4; i <= 3 + n; ++i) values.push_back(vp(i));
            Lines expected(code);
            expected.block(c.heading_key, c.keys, values);
            EXPECT_EQ(listing(), expected.get()) << "model " << c.imod << " " << code;
        }
    }
}

TEST_F(PrintClassicalModels, CriteriaWithTitledParts) {
    ASSERT_EQ(vocabulary_text("IPCRIORIEN", "EN"), "ORIENTE CRITERION MODEL");
    ASSERT_EQ(vocabulary_text("IPTRESCANI", "EN"), "ANISOTROPIC TRESCA MODEL");
    ASSERT_EQ(vocabulary_text("IPDRRURENF", "EN"), "DRUCKER-PRAGER WITH HARDENING AND HOMOGENISED REINFORCEMENTS");
    for (const char *code : kLanguages) {
        // Model 20: the criterion, then the normal of the plane of weakness.
        start(code);
        FArray<double> vp = counting(4, 9, 1);
        impcri(20, 4, 9, vp.view());
        Lines m20(code);
        // The six data are split over two titled parts but numbered through: VPROP(4) to VPROP(6)
        // are the strengths, VPROP(7) to VPROP(9) the three components. The second part has two
        // title lines at column 18 and no blank line before its values.
        m20.block("IPCRIORIEN", {"IPCOHESION", "IPANGFROTI", "IPANGDILLA"}, {1, 2, 3})
            .blank()
            .title("IPCOMPVEN1", 18)
            .title("IPCOMPVEN2", 18)
            .real("IPCOMPOSOX", 4)
            .real("IPCOMPOSOY", 5)
            .real("IPCOMPOSOZ", 6);
        EXPECT_EQ(listing(), m20.get()) << code;

        // Model 40: compression and extension strengths under their titles.
        start(code);
        vp = counting(4, 7, 1);
        impcri(40, 4, 7, vp.view());
        Lines m40(code);
        // Built by hand instead of with block(), because the subtitles at column 18 come between
        // the heading and the values. A blank line separates the two pairs of strengths, and none
        // follows the second.
        m40.blank().title("IPTRESCANI", 26).blank();
        m40.title("IPTREANIRC", 18).real("IPTREANIA1", 1).real("IPTREANIB1", 2).blank();
        m40.title("IPTREANIRE", 18).real("IPTREANIA2", 3).real("IPTREANIB2", 4);
        EXPECT_EQ(listing(), m40.get()) << code;

        // Model 43 without reinforcement directions.
        start(code);
        vp = counting(4, 6, 1);
        // VPROP(7) is the number of reinforcement directions. counting stops at index 6, and the
        // zero is stored explicitly because this index is part of the data passed to impcri.
        vp(7) = 0;
        impcri(43, 4, 7, vp.view());
        Lines m43(code);
        m43.block("IPDRRURENF", {"IPCOHESION", "IPANGFROTI", "IPANGDILLA"}, {1, 2, 3}).blank();
        // The title of the reinforcement characteristics is expected even when the count is zero;
        // it is then the last line of the print.
        m43.integer("IPNOMBRENF", 0).blank().title("IPCARARENF", 26);
        EXPECT_EQ(listing(), m43.get()) << code;
    }
}

TEST_F(PrintClassicalModels, ReinforcementDirectionsIn3D) {
    // The dimension is read from a global record and is not an argument of impcri, so it has to be
    // set before the calls below.
    codl.ndim = 3;
    for (const char *code : kLanguages) {
        start(code);
        // Two directions: homogeneous (A, B only), then cylindrical divergent
        // (X, Y, Z, A, B, C).  Stride 12 from IDEB = 4.
        FArray<double> vp(40);
        vp(1) = 2000, vp(2) = 3e7, vp(3) = 0.3;
        vp(4) = 10, vp(5) = 30, vp(6) = 0;
        // Read as a real but shown through integer(), so the listing has "2" and not "2.00000".
        vp(7) = 2;
        for (int32_t k = 0; k < 2; ++k) {
            // b is the base of direction k. For k = 0 it is 4, with the type in VPROP(8) and the
            // data in VPROP(9) to VPROP(19); for k = 1 it is 16, with the type in VPROP(20) and
            // the data in VPROP(21) to VPROP(31). The last index is the 31 passed to impcri.
            const int32_t b = 4 + 12 * k;
            vp(b + 4) = k == 0 ? 0 : 2;
            // The value records its own position: the units digit, or 10 and above, gives the
            // offset i, and the second direction is raised by 10. So 15 stands for offset 15 in
            // the first direction and for offset 5 in the second.
            for (int32_t i = 5; i <= 15; ++i) vp(b + i) = 10 * k + i;
        }
        impcri(43, 4, 31, vp.view());
        Lines e(code);
        e.block("IPDRRURENF", {"IPCOHESION", "IPANGFROTI", "IPANGDILLA"}, {10, 30, 0}).blank();
        e.integer("IPNOMBRENF", 2).blank().title("IPCARARENF", 26);
        for (int k = 0; k < 2; ++k) {
            e.blank(2).at(1, vocabulary_text("IPNUMERENF", code) + " " + std::to_string(k + 1)).blank();
            // The type stored in the data counts from 0 and the vocabulary keys from 1: type 0 is
            // titled by IPTYPDISPA01 and type 2 by IPTYPDISPA03.
            e.at(1, vocabulary_text("IPTYPDISP1", code) + " : " +
                        vocabulary_text(k == 0 ? "IPTYPDISPA01" : "IPTYPDISPA03", code));
            e.blank();
            e.real("IPMODYOUN1", 10 * k + 5).real("IPSECINCL1", 10 * k + 6);
            e.real("IPLIMTRAC1", 10 * k + 7).real("IPRAPPETA1", 10 * k + 8).blank();
            // Offsets 9 to 11, hence 19 to 21 for the second direction. The first direction has 9
            // to 11 stored there as well, and the expected block leaves them out because its type
            // has no such lines.
            if (k == 1) e.real("IPPARGEOX1", 19).real("IPPARGEOY1", 20).real("IPPARGEOZ1", 21);
            e.real("IPPARGEOA1", 10 * k + 12).real("IPPARGEOB1", 10 * k + 13);
            // Offset 14, printed between offsets 13 and 15 for the second direction only. The
            // fraction at offset 15 closes both directions.
            if (k == 1) e.real("IPPARGEOC1", 24);
            e.real("IPFRACVOL1", 10 * k + 15);
        }
        EXPECT_EQ(listing(), e.get()) << code;
    }
}

// ---------------------------------------------------------------------------
// Willam-Warnke models: the data, the derived parameters as stored.

TEST_F(PrintClassicalModels, WillamWarnke1975WithReferenceValuesAndHardening) {
    ASSERT_EQ(vocabulary_text("IPWIWA7591", "EN"), "WILLAM-WARNKE MODEL 1975-1991");
    const double r3 = std::sqrt(3.0);
    // ft and fbc equal to zero mean that the strength is not given and a reference value is used.
    // hardening is the vocabulary key of the title expected for the pair a0, b0 and the factor
    // kappa.
    struct Case {
        double ft, fbc, a0, b0, kappa;
        const char *hardening;
    };
    const Case cases[] = {
        {0, 0, 0.3, 0.2, 0, "IPWWPLAPAR"},       // reference strengths, perfect plasticity
        {3, 35, 0.3, 0.8, 2, "IPWWECROPO"},      // A0 < B0
        {3, 35, 0.8, 0.3, 2, "IPWWECRONE"},      // B0 < A0
        {3, 35, 0.5, 0.5, 2, "IPWWPLAPAR"},      // equal limits
    };
    for (const Case &c : cases)
        for (const char *code : kLanguages) {
            start(code);
            const double fc = 30;
            // The three elastic constants come first, so fc is VPROP(4) and kappa VPROP(9), the
            // range 4 to 9 given to impcri.
            FArray<double> vp{0, 3e4, 0.2, fc, c.ft, c.fbc, c.a0, c.b0, c.kappa};
            impcri(47, 4, 9, vp.view());
            // The reference strengths follow fc: for fc = 30 they are ft = 30 / 12.5 = 2.4 and fbc
            // = 1.1 * 30 = 33.
            const double ft = c.ft == 0 ? fc / 12.5 : c.ft, fbc = c.fbc == 0 ? 1.1 * fc : c.fbc;
            // The three derived parameters depend on each other in this order: ro needs cft, and
            // cfc needs ro. With the reference strengths, cft = 1.73205 * 30.6 / 68.4 = 0.77487,
            // ro = 2.4 * 55 / 51 = 2.58824 and cfc = 51.9615 / 37.7647 = 1.37593.
            const double cft = r3 * (fbc - ft) / (2 * fbc + ft);
            const double ro = ft * (cft + r3) / (3 * cft);
            const double cfc = r3 * fc / (3 * ro + fc);
            // Decided by kappa alone. The case with equal limits has the same title as perfect
            // plasticity, but its kappa is 2, so its data 0.5, 0.5 and 2 are expected as given and
            // not replaced by 1, 1 and 0.
            const bool perfect = c.kappa <= 0;
            Lines e(code);
            // The first block repeats the data as read. A missing strength appears there as 0.0,
            // and its reference value follows under a title of its own.
            e.block("IPWIWA7591", {"IPWWRECOSI", "IPWWRETRSI", "IPWWRECOBI"}, {fc, c.ft, c.fbc});
            if (c.ft == 0) e.blank().title("IPWWVALREF", 16).real("IPWWRETRCA", ft);
            if (c.fbc == 0) e.blank().title("IPWWVALREF", 16).real("IPWWRCBICA", fbc);
            e.blank(2).title(c.hardening, 31).title("IPWWLOECAS", 31).blank();
            e.blank().title("IPWWCAPLCA", 31).blank();
            e.real("IPWWCOFRCO", cfc).real("IPWWCOFRTR", cft).real("IPWWPREFRO", ro);
            e.blank().title("IPWWCAECRO", 31).blank();
            // With perfect plasticity the limits given are ignored: the first case has 0.3 and 0.2
            // in its data, and the print is expected to show 1, 1 and a factor of 0.
            e.real("IPWWLIELIN", perfect ? 1 : c.a0).real("IPWWLIELFI", perfect ? 1 : c.b0);
            e.real("IPWWFAEXEC", perfect ? 0 : c.kappa);
            EXPECT_EQ(listing(), e.get()) << code << " kappa " << c.kappa << " a0 " << c.a0;
        }
}

TEST_F(PrintClassicalModels, ModifiedWillamWarnkeWithoutTriaxialTest) {
    ASSERT_EQ(vocabulary_text("IPWIWAMO93", "EN"), "MODIFIED WILLAM-WARNKE MODEL  1993");
    for (const char *code : kLanguages) {
        start(code);
        const double fc = 30, ft = 2.4;
        // No triaxial test, FBC to its default, A0 below B0 (exchanged).
        FArray<double> vp{0, 3e4, 0.2, fc, ft, 0, 0, 0, 0, 0.2, 0.9, 3};
        impcri(48, 4, 12, vp.view());
        Lines e(code);
        // fc and ft come from the local constants and not from vp: impcri stores the derived
        // parameters in VPROP from index 4 on, so the strengths are no longer there after the
        // call.
        e.block("IPWIWAMO93",
                {"IPWWRECOSI", "IPWWRETRSI", "IPWWRECOBI", "IPWWCTSIG1", "IPWWCTSIG2", "IPWWCTSIG3"},
                {fc, ft, 0, 0, 0, 0});
        e.blank().title("IPWWVALREF", 16).real("IPWWRCBICA", 1.1 * fc);
        // These two references scale with fc: 2.4473 * 30 = 73.419 is printed in F12.5, while -3.9
        // * 30 = -117 goes beyond 99 in magnitude and takes the exponent form.
        e.blank().title("IPWWTRIREF", 16).real("IPWW2NDINV", 2.4473 * fc).real("IPWWCOHYCA", -3.9 * fc);
        e.blank(2).title("IPWWECPONE", 31);
        // The derived parameters are printed as stored (their values are
        // checked by the wilpa4 tests).
        e.blank().title("IPWWCAPLCA", 31).blank();
        // Reads what impcri left in vp, so these lines check only that the print agrees with the
        // stored values, in the order of indices 4 to 7. They must be built after the call.
        e.real("IPWWCOFRCO", vp(4)).real("IPWWCOFRTR", vp(5)).real("IPWWPREFRO", vp(6)).real("IPWWPRECON", vp(7));
        e.blank().title("IPWWCAECRO", 31).blank();
        e.real("IPWWLIELIN", vp(8)).real("IPWWLIELFI", vp(9)).real("IPWWFAEXEC", vp(10));
        EXPECT_EQ(listing(), e.get()) << code;
        // The factor was given in VPROP(12) and is found in VPROP(10) afterwards, behind the two
        // limits in VPROP(8) and VPROP(9).
        EXPECT_EQ(vp(10), 3.0);
        EXPECT_GE(vp(8), 0.9); // the larger limit first
    }
}

// ---------------------------------------------------------------------------
// impnli: the non-linear elastic laws, then their criterion.

const std::vector<std::string> kPowerLaw = {
    "Module de Young non confine ( Eo ).............=", "Parametre du module de Young ( A ).............=",
    "Exposant du module de Young ( n )..............=", "Coefficient de Poisson non confine ( NUo ).....=",
    "Parametre du coefficient de Poisson ( B )......=", "Exposant du coefficient de Poisson ( Beta )....="};
// Models 78 and 79 both print these six; model 79 goes on with three more labels numbered from 7.
const std::vector<std::string> kDuncanCoulomb = {
    "Parametre 1 ( Kh ).............................=", "Parametre 2 ( n )..............................=",
    "Pression de reference ( Pa )...................=", "Rapport contraintes ultime/rupture ( Rf )......=",
    "Cohesion ( C ).................................=", "Angle de frottement ( Phi )....................="};
// The six data of model 98 in VPROP(4) to VPROP(9). Its criterion follows without a gap, so the
// criterion values start at 7.
const std::vector<std::string> kSwelling = {
    "Pression de gonflement ........................=", "Indice de gonflement ..........................=",
    "Anisotropie de gonflement......................=", "Composante nx..................................=",
    "Composante ny..................................=", "Composante nz..................................="};

// Three blank lines, the heading at 26, two blank lines.
Lines &law_head(Lines &l, const std::string &heading) { return l.blank(3).at(26, heading).blank(2); }
// Same spacing as law_head but with a second line for the model. The blanks at the start of the
// model text are kept, since they centre it under the heading on the listing.
Lines &hyperbolic_head(Lines &l, const std::string &model) {
    return l.blank(3).at(26, "ELASTICITE NON LINEAIRE DE TYPE HYPERBOLIQUE").at(26, model).blank(2);
}

struct NonLinearCase {
    int32_t imod;
    int32_t nprop; // values 1, 2, ... from VPROP(4) to VPROP(nprop)
    // The second argument is the language code. The layouts leave it unnamed because the Lines
    // object already carries the language; it is there for a layout that would need the code
    // itself.
    std::function<void(Lines &, const std::string &)> layout;
};

TEST_F(PrintClassicalModels, NonLinearElasticModels) {
    const std::vector<std::string> mc = {"IPCOHESION", "IPANGFROTI", "IPANGDILLA"};
    const std::vector<NonLinearCase> cases = {
        {76, 9,
         [](Lines &l, const std::string &) {
             law_head(l, "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE").labels(kPowerLaw, 1);
         }},
        {77, 7,
         [](Lines &l, const std::string &) {
             hyperbolic_head(l, "          MODELE DE DUNCAN-CHANG-JANBU      ")
                 .labels({"Parametre 1 ( Kh ).............................=",
                          "Parametre 2 ( n )..............................=",
                          "Pression de reference (Pa).....................=",
                          "Parametre 4 ( b )..............................="},
                         1);
         }},
        {78, 9,
         [](Lines &l, const std::string &) {
             hyperbolic_head(l, "         MODELE DE DUNCAN-COULOMB           ").labels(kDuncanCoulomb, 1);
         }},
        {79, 12,
         [](Lines &l, const std::string &) {
             hyperbolic_head(l, "         MODELE DE DUNCAN-KULHAWY           ")
                 .labels(kDuncanCoulomb, 1)
                 .labels({"Parametre du coefficient de Poisson ( G )......=",
                          "Parametre du coefficient de Poisson ( F )......=",
                          "Parametre du coefficient de Poisson ( d )......="},
                         7);
         }},
        {81, 13,
         [](Lines &l, const std::string &) {
             law_head(l, "MODELE RHEOLOGIQUE TYPE FEADAM-DUNCAN")
                 .labels({"Parametre K ...................................=",
                          "Parametre Kur .................................=",
                          "Parametre n ...................................=",
                          "Parametre Kb ..................................=",
                          "Parametre m ...................................=",
                          "Parametre C ...................................=",
                          "Parametre Phi .................................=",
                          "Parametre DeltaPhi ............................=",
                          "Parametre Rf ..................................=",
                          "Pression de reference Pa ......................="},
                         1);
         }},
        {82, 9,
         [](Lines &l, const std::string &) {
             law_head(l, "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE")
                 .labels({"Parametre n ...................................=",
                          "Parametre a ...................................=",
                          "Parametre E+ ..................................=",
                          "Parametre p ...................................=",
                          "Parametre b ...................................=",
                          "Parametre E- ..................................="},
                         1);
         }},
        {83, 9,
         [](Lines &l, const std::string &) {
             // The spacing differs from the fixed headings of the other laws: block() starts with
             // one blank line instead of three, and its labels follow the language of the run.
             l.block("LOIBOYPAUT",
                     {"LBPPARAMKA", "LBPPARAMGA", "LBPPARAMPA", "LBPPARAMCA", "EXPOSANTNN", "LBPPARAGAM"},
                     {1, 2, 3, 4, 5, 6});
         }},
        {88, 6,
         [](Lines &l, const std::string &) {
             l.block("INLDILATAN", {"INLPARAMKA", "INLPARAMKB", "INLPARAMKC"}, {1, 2, 3});
         }},
        {89, 6,
         [](Lines &l, const std::string &) {
             law_head(l, "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE")
                 .labels({"Parametre a ...................................=",
                          "Parametre b ...................................=",
                          "Parametre c ...................................="},
                         1);
         }},
        // The power law, then its criterion from VPROP(11), where the law
        // reads it (VPROP(10) is not read); for 94 from VPROP(10).
        {90, 13,
         [mc](Lines &l, const std::string &) {
             // VPROP(i) holds i - 3, so the law shows 1 to 6 from indices 4 to 9, and the
             // criterion shows 8, 9 and 10 from indices 11 to 13. The missing 7 is VPROP(10): a
             // criterion read one place too early would show it.
             law_head(l, "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE").labels(kPowerLaw, 1);
             l.block("IPMOHRCOUL", mc, {8, 9, 10});
         }},
        {91, 15,
         [](Lines &l, const std::string &) {
             law_head(l, "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE").labels(kPowerLaw, 1);
             // Starts at VPROP(11) as well, hence 8 for the first of the five labels and 12 for
             // the last, at index 15.
             mohr_hardening("       DE TYPE AFFINE", 8)(l);
         }},
        {94, 21,
         [](Lines &l, const std::string &) {
             law_head(l, "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE").labels(kPowerLaw, 1);
             // No index is skipped here: VPROP(10) holds 7 and the twelve values end with 18 at
             // VPROP(21), the last index of the case.
             quarn(l, 7);
         }},
        // Nova elasticity, then the Nova criterion from VPROP(4).
        {95, 11,
         [](Lines &l, const std::string &) {
             law_head(l, "LOI ELASTIQUE NON LINEAIRE DE NOVA")
                 .labels({"Parametre Bo ..................................=",
                          "Parametre Lo ..................................="},
                         1);
             // Law and criterion share their data: the first two values appear twice, once as Bo
             // and Lo of the law and again as the first two of the eight criterion values.
             l.block("IPNOVA1982",
                     {"IPNVPEDECH", "IPNVPECODF", "IPNVPARAMM", "IPNVPARAML", "IPNVPARAMD", "IPNVPEDRQP",
                      "IPNVPARAMU", "IPNVPARPCO"},
                     {1, 2, 3, 4, 5, 6, 7, 8});
         }},
        {97, 11,
         [](Lines &l, const std::string &) {
             law_head(l, "LOI ELASTIQUE NON LINEAIRE DE NOVA")
                 .labels({"Parametre Bo ..................................=",
                          "Parametre Lo ..................................="},
                         1);
             // Same shared start as model 95, but this criterion has a fixed French layout, so the
             // labels take numbers in the e12 form in both languages.
             l.blank(4).at(23, "MODELE DE NOVA - version 1987 ").blank(3).labels(kNova1987, 1).blank();
         }},
        {98, 12,
         [mc](Lines &l, const std::string &) {
             law_head(l, "ELASTICITE NON LINEAIRE DE GONFLEMENT").labels(kSwelling, 1);
             l.block("IPMOHRCOUL", mc, {7, 8, 9});
         }},
        {100, 4,
         [](Lines &l, const std::string &) {
             law_head(l, "TESTS DE CRITERES DE DECHARGEMENT")
                 .labels({"Numero du critere de dechargement choisi ......="}, 1);
         }},
    };
    for (const NonLinearCase &c : cases)
        for (const char *code : kLanguages) {
            start(code);
            FArray<double> vp = counting(4, c.nprop, 1);
            // Unlike impcri, there is no start index: the second argument is the last VPROP index
            // of the data.
            impnli(c.imod, c.nprop, vp.view());
            Lines expected(code);
            c.layout(expected, code);
            EXPECT_EQ(listing(), expected.get()) << "model " << c.imod << " " << code;
        }
}

TEST_F(PrintClassicalModels, VermeerElasticityPrintsDerivedModuli) {
    for (const char *code : kLanguages) {
        start(code);
        // Go = 1.5 VPROP(9) / VPROP(4) = 2, Po = VPROP(9) = 4, Beta = VPROP(7) = 5;
        // then the Vermeer criterion from VPROP(4).
        FArray<double> vp(20);
        // The data are VPROP(4) to VPROP(9), chosen so that the derived Go comes out as a whole
        // number that e12 can write: 1.5 * 4 / 3 = 2. None of the six equals 2, so printing a raw
        // value in its place would be noticed.
        const double v[] = {3, 7, 8, 5, 6, 4};
        for (int32_t i = 4; i <= 9; ++i) vp(i) = v[i - 4];
        impnli(96, 9, vp.view());
        Lines e(code);
        law_head(e, "LOI ELASTIQUE NON LINEAIRE DE VERMEER")
            .label("Parametre Go ..................................=", e12(2))
            .label("Parametre Po ..................................=", e12(4))
            .label("Exposant Beta .................................=", e12(5));
        // The criterion block shows the raw data in their stored order, so VPROP(9) = 4 appears
        // twice: as Po in the law and as the last criterion value.
        e.block("IPMVERMEER", {"IPVRPAEPSO", "IPVRPPHICV", "IPVRANFRPI", "IPVRPABETA", "IPVRPEPSCO", "IPVRPARAPO"},
                {3, 7, 8, 5, 6, 4});
        EXPECT_EQ(listing(), e.get()) << code;
    }
}

TEST_F(PrintClassicalModels, PiecewiseLinearElasticity) {
    for (const char *code : kLanguages) {
        start(code);
        // Four values for each of the two phases, from index 5 to 12. Index 4 is left to the
        // number of phases.
        FArray<double> vp = counting(5, 12, 1);
        vp(4) = 2.9; // two phases (truncated)
        impnli(80, 12, vp.view());
        Lines e(code);
        e.blank(3).at(31, "ELASTICITE LINEAIRE PAR MORCEAUX").blank(2);
        // The count is an integer in five columns, not the 12-column field of the other values, so
        // the text is passed as it stands.
        e.label("Nombre de phases elastiques....................=", "    2");
        for (int i = 1; i <= 2; ++i) {
            char phase[8];
            std::snprintf(phase, sizeof phase, "%5d", i);
            e.blank(3).at(16, std::string("            PHASE NUMERO :") + phase).blank(2);
            // The values run on from phase to phase: 4 * i - 3 is 1 for the first phase, which
            // ends at 4, and 5 for the second, which ends at 8.
            e.labels({"Module de Young................................=",
                      "Coefficient de poisson.........................=",
                      "Parametre 1 du seuil elastique.................=",
                      "Parametre 2 du seuil elastique.................="},
                     4 * i - 3);
        }
        EXPECT_EQ(listing(), e.get()) << code;
    }
}

TEST_F(PrintClassicalModels, NonLinearModelsWithoutPrintEndTheRun) {
    for (int32_t imod : {75, 84, 85, 86, 87, 92, 93, 99}) {
        start("EN");
        FArray<double> vp(20);
        // The run is expected to end with status 1, and the message has to be complete on the
        // listing, which is read only afterwards.
        EXPECT_EQ(voran::testing::exit_status_of([&] { impnli(imod, 10, vp.view()); }), 1) << imod;
        char number[8];
        // Three columns for the number: 75 becomes " 75", and with the blank that ends the
        // sentence there are two blanks in front of it.
        std::snprintf(number, sizeof number, "%3d", imod);
        Lines e;
        e.blank(4).at(16, std::string(" Le modele de comportement non lineaire numero ") + number);
        e.at(16, " n est pas disponible actuellement dans VORAN-GRMT").blank(2);
        EXPECT_EQ(listing(), e.get()) << imod;
    }
}

TEST_F(PrintClassicalModels, ValuesPastTheLastLabelAreNotPrinted) {
    // Model 35 read with eleven reals after the elastic ones: one heading,
    // its eight labels, the final blank line.
    lifit2("EN");
    // Eleven values in VPROP(4) to VPROP(14) for a model with eight labels. The values 9, 10 and
    // 11 must not appear, nor may the heading be repeated for them.
    FArray<double> vp = counting(4, 14, 1);
    impcri(35, 4, 14, vp.view());
    Lines melanie;
    standard(21, "MODELE MELANIE TRIDIMENSIONNEL", kMelanie3d)(melanie);
    EXPECT_EQ(listing(), melanie.get());

    // The same for a non-linear elastic law printed up to NPROP.
    start("EN");
    // Nine values for a law with three labels, so 4 to 9 must be left out. start() has opened a
    // new listing, which keeps the block of model 35 out of this comparison.
    vp = counting(4, 12, 1);
    impnli(89, 12, vp.view());
    Lines power;
    law_head(power, "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE")
        .labels({"Parametre a ...................................=", "Parametre b ...................................=",
                 "Parametre c ...................................="},
                1);
    EXPECT_EQ(listing(), power.get());
}

TEST_F(PrintClassicalModels, CriterionNumbersWithoutPrintStop) {
    for (int32_t imod : {9, 41, 51}) {
        start("EN");
        FArray<double> vp(20);
        // The screen text may already hold the stop message of an earlier model in this loop.
        // Searching from its present length onwards makes sure that the message found belongs to
        // the current call.
        const std::size_t seen = screen().size();
        EXPECT_EQ(voran::testing::exit_status_of([&] { impcri(imod, 4, 10, vp.view()); }), 1) << imod;
        // The message is looked for on the screen, not on the listing. The search is for part of
        // the text, so other output around it does not matter.
        EXPECT_NE(screen().find(" STOP in IMPCRI, IERRVQ = 504", seen), std::string::npos) << imod;
    }
}

} // namespace
} // namespace voran
