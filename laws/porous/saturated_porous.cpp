// Saturated porous material data of the thermo-poro-mechanical families 45
// (d = 2) and 46 (d = 3): the parameter counts of the models (kel45,
// kel46), the listing print of a group's material block, the
// characteristic diffusion times, and the stability check of the data.
// Positions follow the layout in laws/porous/porous_media.hpp.
#include "laws/porous/porous_media.hpp"

#include "fe/element_helpers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {

namespace {

// Counts of the classical criteria 10 to 50 in each family (index imod - 10).
constexpr std::array<int32_t, 41> kCriterion45 = {6, 4, 5, 6,  7,  5, 9, 11, 8, 5, 7, 8, 8,  8,  6, 11, 9, 23, 16, 9, 11,
                                                  16, 7, 7, 15, 14, 21, 10, 11, 7, 11, 9, 5, 0, 7, 8, 0, 9, 12, 8, 6};
// kel46 adds 20 to these entries, so a 0 here still gives 20 and does not mark a model as absent:
// model 41 returns 20.
constexpr std::array<int32_t, 41> kCriterion46 = {6, 4, 5, 6,  7,  5, 9, 11, 8, 5, 9, 8, 8, 8, 5, 11, 9, 23, 15, 9, 11,
                                                  10, 7, 7, 17, 14, 21, 10, 11, 12, 11, 0, 5, 0, 0, 0, 0, 0, 0, 8, 6};
// Counts of the viscoplastic models 60 to 77 of family 45 (index imod - 60).
constexpr std::array<int32_t, 18> kViscous45 = {21, 20, 21, 22, 23, 20, 24, 26, 24, 20, 22, 23, 23, 23, 23, 23, 19, 17};

// Number of independent terms of a symmetric tensor, 3 for d = 2 and 6 for d = 3. The positions
// that follow a tensor in the layout are offset by it.
int32_t tensor_size(int32_t d) { return d * (d + 1) / 2; }

void value(std::string_view key, double v) { afvalr(key, v, 50, 16); }

void section(std::string_view key) {
    aftitr(key, 6, 4, "-");
    afflbl(2);
}

// Tensor components from position first, labelled by the keys.
void tensor(const std::vector<std::string_view> &keys, FView<double> vprop, int32_t &pos) {
    // pos is the caller's cursor and is left just after the last component, so impoel can go on
    // reading from there.
    for (std::string_view k : keys) afvalr(k, vprop(pos++), 45, 21);
}

// Fixed French lines: 15 blanks, the label and the value of each position.
std::string label_lines(const std::vector<std::string> &labels, const char *edit) {
    std::string fmt;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (k > 0) fmt += ",/,";
        // The label goes between apostrophes in a Fortran format, so an apostrophe inside it must
        // be written twice, as in "l''incompressibilite". Each label is paired with one edit
        // descriptor and so with one value.
        fmt += "15X,'" + labels[k] + "'," + edit;
    }
    return fmt;
}

void write_values(const std::string &fmt, FView<double> vprop, int32_t first, int32_t last) {
    FItems items;
    for (int32_t i = first; i <= last; ++i) items.emplace_back(vprop(i));
    fwrite_items(esexe.listing_unit, fmt, items);
}

// Smallest principal value of the d-dimensional tensor block from position
// first.  The tensor is diagonalised divided by its largest component, so
// that the squares of the invariants cannot overflow (a component of 1e300
// would make every principal value a NaN, which no sign test refuses).
double smallest_principal(FView<double> vprop, int32_t first, int32_t d) {
    FArray<double> t(6);
    double scale = 0.0;
    for (int32_t k = 1; k <= tensor_size(d); ++k) {
        t(k) = vprop(first + k - 1);
        scale = std::max(scale, std::fabs(t(k)));
    }
    // A zero tensor has principal values 0 and must leave here, before the division by scale gives
    // 0/0. In testab the result 0 passes, as only negative values are refused.
    if (scale == 0.0) return 0.0;
    for (int32_t k = 1; k <= tensor_size(d); ++k) t(k) /= scale;
    if (d == 2) {
        diago2(t.view());
        return t(2) * scale;
    }
    diago3(t.view());
    // diago3 leaves its values in decreasing order, so the third is the smallest. Multiplying by
    // the positive scale keeps its sign.
    return t(3) * scale;
}

void instability_notice(const std::string &line_format, double bound) {
    const std::string fmt = "(//,5X,'* * CONDITIONS SUFFISANTES DE STABILITE THERMODYNAMIQUE NON REMPLIES * *',/,5X,"
                            "72('-'),//,10X," +
                            line_format + ")";
    // The bound is passed only when the text has an edit descriptor to print it. A message with a
    // number must therefore use exactly E12.5, or its value is dropped.
    if (line_format.find("E12.5") != std::string::npos)
        fwrite(esexe.listing_unit, fmt, bound);
    else
        fwrite(esexe.listing_unit, fmt);
}

[[noreturn]] void instability(const std::string &line_format, double bound = 0.0) {
    instability_notice(line_format, bound);
    stop_with_text("(TESTAB)");
}

// The notice, then the refusal of the group's elastic constant.
[[noreturn]] void unstable_constant(const std::string &line_format, std::string_view routine, int32_t group,
                                    std::string_view name, double value) {
    instability_notice(line_format, 0.0);
    refuse_group_value(routine, group, name, value);
}

} // namespace

// Maps the viscoplastic models 60 to 74 onto the criteria 10 to 24 whose listing they share, 65
// becoming 15. Other numbers come back unchanged, 75 to 77 included.
int32_t convim(int32_t imod) { return imod >= 60 && imod <= 74 ? imod - 50 : imod; }

// Prints the block in layout order with one cursor, pos, so each branch must advance it by exactly
// the words its model stores. For code 1 and d = 2 the moduli take 2 and 3, the fluid data 4 to 6,
// permeability 7 to 9, Biot 10, heat 11, conductivity 12 to 14 and the couplings 15 and 16, which
// is the count of 16 given by kel45(1). For code 2 and d = 3 the same walk ends at 29, as in
// kel46(2).
void impoel(int32_t code, FView<double> vprop, int32_t d, int32_t first, int32_t n, FView<int32_t> kprop) {
    if (code != 1 && code != 2) ervali("IMPOEL", "IMOD", code);
    section("CARACTMECA");
    value("MASSVOLU", vprop(1));
    afflbl(1);
    int32_t pos = 2;
    if (code == 1) {
        value("MYOUNGDRAI", vprop(pos++));
        value("CPOISSDRAI", vprop(pos++));
    } else if (d == 2) {
        for (std::string_view k : {"MELASTDIR1", "MELASTDIR2", "POISSODIR1", "POISSODIR2", "MODCISAIL", "ANGLEOD1OX"})
            value(k, vprop(pos++));
    } else {
        value("MELASTDIR1", vprop(pos++));
        aftitr("PLANORTHO", 16, 1, " ");
        value("MELASTDIR2", vprop(pos++));
        aftitr("AXEDORTHO", 16, 1, " ");
        for (std::string_view k : {"POISSODIR1", "POISSODIR2", "MODCISAIL", "ANGLEOXOX1", "ANGLEOX1D2"})
            value(k, vprop(pos++));
    }
    // The criterion is printed among the mechanical data but read from its own position first, so
    // pos does not move. A first of 0 or less means there is no criterion to print.
    if (first > 0) impcrp(kprop, first, n, vprop);

    afflbl(2);
    section("CARHYDROGE");
    for (std::string_view k : {"MASSVOLFLU", "POROSITE", "INVMODBIOT"}) value(k, vprop(pos++));
    afflbl(1);
    aftitr("COEFTENSPE", 16, 1, " ");
    if (d == 2)
        tensor({"COEFFKX", "COEFFKY", "COEFFKXY"}, vprop, pos);
    else
        tensor({"COEFFKX", "COEFFKY", "COEFFKZ", "COEFFKXY", "COEFFKYZ", "COEFFKXZ"}, vprop, pos);
    afflbl(1);
    if (code == 1) {
        value("COEFFIBIOT", vprop(pos++));
    } else {
        value("COEFBIOTD1", vprop(pos++));
        value("COEFBIOTD2", vprop(pos++));
    }

    afflbl(2);
    section("CARTHERMIQ");
    value("CVOLIDRDTZ", vprop(pos++));
    afflbl(1);
    aftitr("RAPPTREFTZ", 16, 1, " ");
    if (d == 2)
        tensor({"RAPPKXSTX", "RAPPKXSTY", "RAPPKXSTXY"}, vprop, pos);
    else
        tensor({"RAPPKXSTX", "RAPPKXSTY", "RAPPKXSTZ", "RAPPKXSTXY", "RAPPKXSTYZ", "RAPPKXSTXZ"}, vprop, pos);
    afflbl(1);
    if (code == 1) {
        value("COEFCTHERM", vprop(pos++));
    } else {
        value("COEFCTHED1", vprop(pos++));
        value("COEFCTHED2", vprop(pos++));
    }
    afflbl(1);
    value("CHLAPRESDC", vprop(pos));
}

// Prints a plastic criterion from first to n - 1, then beta, which sits last at n. Models 43 and
// 44 have their own labels and must be caught before the general range, which contains them.
void impcrp(FView<int32_t> kprop, int32_t first, int32_t n, FView<double> vprop) {
    const int32_t imod = kprop(1);
    const auto fixed_block = [&](const char *heading, const std::vector<std::string> &labels) {
        // The upper position is cut at n - 1 so that beta is not taken for a criterion parameter.
        // For model 43 with first = 17 and n = 21 the four labels take 17 to 20.
        write_values("(////,25X,'" + std::string(heading) + "',///," + label_lines(labels, "E12.5") + ")", vprop,
                     first, std::min(n - 1, first + static_cast<int32_t>(labels.size()) - 1));
    };
    if (imod == 43) {
        fixed_block("MODELE CAM-CLAY AVEC ECROUISSAGE THERMIQUE",
                    {"Pente de la courbe d etat critique ...........(M)=",
                     "Parametre initial ..........................(Pco)=",
                     "Ecrou. mecanique Pc=Pc(T)*EXP(-V*eplas) ......(V)=",
                     "Dilat. plastique Pc(T)=Pco*EXP(-V*Ap*T) .....(Ap)="});
    } else if (imod == 44) {
        fixed_block("MODELE ORIENTE (FROTTEMENT DE CONTACT)",
                    {"Cohesion (C).....................................=",
                     "Angle de frottement interne (Phi)................=",
                     "Angle de frottement interne (Psi)................=",
                     "Angle de la normale par rapport a Ox (Alpha).....="});
    } else if (imod < 10 || imod > 50) {
        // The viscoplastic models 60 to 74 would also stop here; their parameters are printed by
        // impovi.
        fwrite(esexe.listing_unit,
               "(////,15X,'      Le modele poroplastique numero ',I3,/,' n est pas disponible actuellement dans "
               "VORAN-GRMT',///)",
               imod);
        stop_with_text("(IMPCRP)");
    } else {
        impcri(imod, first, n - 1, vprop);
    }
    fwrite(esexe.listing_unit, "(15X,'Coefficient beta.................................=',E12.5)", vprop(n));
}

void impovi(FView<int32_t> kprop, int32_t first, int32_t n, FView<double> vprop) {
    const int32_t imod = kprop(1);
    if (imod < 60 || imod > 74) return;
    // Three words close a viscoplastic block: the inverse viscosity at n - 2, the exponent at n -
    // 1 and beta at n. With n = 21 the criterion ends at 18. The criterion is printed under its
    // plastic number from convim.
    impcri(convim(imod), first, n - 3, vprop);
    fwrite(esexe.listing_unit,
           "(/,15X,'Coefficient de viscosite................(1/ETHA)=',E12.5,/,"
           "15X,'Exposant du critere..........................(N)=',E12.5,/)",
           vprop(n - 2), vprop(n - 1));
    fwrite(esexe.listing_unit, "(15X,'Coefficient beta................................=',E12.5,/)", vprop(n));
}

// Each case only picks a heading and labels; the values are printed in one place at the end. The
// order of the labels must be that of the stored parameters, since they are paired by position
// alone. Numbers with no case, such as 8, go to ervali.
void imponl(int32_t imnl, int32_t first, int32_t last, FView<double> vprop) {
    const std::string kMax = "Permeabilite maximum.......................=";
    const std::string kStrain = "Deformation plastique maximum..............=";
    const std::string kRefAlpha = "Temperature de ref pour alpha fl. ........=";
    const std::string kInitial = "Temperature initiale......................=";
    const std::string kCoeffB = "Coeff.B  .................................=";
    std::string heading;
    std::vector<std::string> labels;
    switch (imnl) {
    case 1: heading = "LOI LINEAIRE DE PERMEABILITE", labels = {kMax, kStrain}; break;
    case 2:
        heading = "LOI PUISSANCE DE PERMEABILITE";
        labels = {kMax, kStrain, "Puissance..................................="};
        break;
    case 3: heading = "LOI CUBE DE PERMEABILITE", labels = {kMax, kStrain}; break;
    case 4:
        heading = "LOI EXPONENTIELLE DE PERMEABILITE";
        labels = {kMax, kStrain, "Coefficient alpha de la loi exponentielle..="};
        break;
    case 5: heading = "LOI PUISSANCE 5 DE PERMEABILITE", labels = {kMax, kStrain}; break;
    case 6:
        heading = "LOI LINEAIRE  DE PERMEABILITE FONCTION DE LA POROSITE PLASTIQUE";
        labels = {kMax, "Porosite plastique maximum.................="};
        break;
    case 7:
        heading = "LOI EXPONENTIELLE DE VISCOSITE FONCTION DE LA TEMPERATURE";
        labels = {"Temperature de reference de la permeabilite.=", "Temperature initiale........................="};
        break;
    case 9:
        heading = "LOI LINEAIRE DE CONDUCTIVITE THERMIQUE FONCTION DE LA TEMPERATURE";
        labels = {"Temperature de reference...................=", "Variation de conductivite par degre........="};
        break;
    case 21:
        heading = "LOI NONLIN ENTRE DEFORMATION ELASTIQUE ET PRESSION EFFECTIVE ELASTIQUE";
        labels = {"Contrainte effective moyenne de reference..="};
        break;
    case 22:
        heading = "LOI LINEAIRE DES MODULES ELASTIQUES FONCTION DE LA TEMPERATURE de type *(1+Coeff.*T)";
        labels = {"Coeff. de l''incompressibilite draine......=", "Coeff. du module de cisaillement...........=",
                  "Coeff. du module de Biot...................="};
        break;
    case 23:
        heading = "LOI LINEAIRE DU COEFF. DE DILATATION DU FLUIDE FCT DE LA TEMP. de type cte+B(T-T0)";
        labels = {kRefAlpha, kInitial, kCoeffB};
        break;
    case 24:
        heading = "alpha fluide et permeabilite fonction de latemperature";
        labels = {kRefAlpha, kInitial, kCoeffB, "Temperature de ref pour la permeabilite...="};
        break;
    case 25:
        heading = "LOI NONLIN ENTRE DEFORMATION ELASTIQUE ET CONTRAINTE MOYENNE EFFECTIVE, AVEC SEUIL DE NONLIN";
        labels = {"Pression de reference......................=", "Pression limite............................=",
                  "Puissance sur K (Lin=0.0<-->1.0=Log).......=", "Puissance sur G (Lin=0.0<-->1.0=Log).......="};
        break;
    default: ervali("IMPONL", "IMNL", imnl);
    }
    // The shorter of the caller's range and the label list decides how many values are sent, so no
    // value goes out without a label.
    write_values("(//,20X,'" + heading + "',/," + label_lines(labels, "E13.6") + ")", vprop, first,
                 std::min(last, first + static_cast<int32_t>(labels.size()) - 1));
}

// Reduces the coupled pressure and temperature diffusion to two independent equations. The 2 x 2
// system has a and w on its diagonal and v/kp, v/kt off it; its eigenvalues are the characteristic
// times per squared length, and its combinations Phi1 and Phi2 diffuse separately. Only code 1 is
// accepted because campel reads the positions of that layout.
void imptem(int32_t code, FView<double> vprop, int32_t d) {
    if (code != 1) ervali("IMPTEM", "IMOD", code);
    section("TEMPCADIF1");
    const PoroelasticCoefficients p = campel(vprop, d);
    const int32_t e = tensor_size(d);
    double kp = 0.0, kt = 0.0;
    for (int32_t i = 0; i < d; ++i) {
        // Only the diagonal terms count, and the largest of them is taken, so for an anisotropic
        // material the times are those of the most conductive axis direction.
        kp = std::max(kp, vprop(7 + i));
        kt = std::max(kt, vprop(e + 9 + i));
    }
    // Replaces an exact 0 by 1e-20 so that the quotients below stay defined, for instance with
    // zero conductivity.
    const auto nonzero = [](double v) { return v == 0.0 ? 1e-20 : v; };
    const double nu = p.poisson;
    // Oedometric modulus K + 4G/3, the stiffness against strain in one direction with the lateral
    // strains held at 0.
    const double moe = nonzero(p.young * (1.0 - nu) / ((1.0 - 2.0 * nu) * (1.0 + nu)));
    kp = nonzero(kp);
    kt = nonzero(kt);
    const double a = (p.biot * p.biot / moe + p.inverse_biot_modulus) / kp;
    const double w = (p.thermal_stress * p.thermal_stress / moe + p.heat) / kt;
    const double v = p.thermal_stress * p.biot / moe - p.latent_heat;
    // The radicand is a sum of a square and a coupling term that is not negative for positive kp
    // and kt, so both eigenvalues are real and l1 >= l2.
    const double r = std::sqrt(4.0 * v * v / (kt * kp) + (a - w) * (a - w));
    const double l1 = (a + w + r) / 2.0;
    const double l2 = (a + w - r) / 2.0;
    const double u1 = nonzero(w - l1);
    const double g1 = v / kt == 0.0 ? 1e-20 : -v / kt;
    const double w2 = nonzero(a - l2);
    const double r2 = v / kp == 0.0 ? 1e-20 : -v / kp;
    double c1, c2, tau1, tau2;
    // Both forms describe the same eigenvectors, scaled differently. The test keeps the one with
    // the smaller coefficients, so Phi1 stays mostly P and Phi2 mostly Teta, and tau1 and tau2 are
    // swapped to match. With a = 3, w = 1, v = 0 and kp = kt = 1, the second form gives
    // coefficients of size 5e-21, tau1 = 3 and tau2 = 1.
    if (std::abs(w2 / r2) <= std::abs(g1 / u1)) {
        c1 = -(u1 / g1), c2 = -(w2 / r2), tau1 = l2, tau2 = l1;
    } else {
        c1 = -(r2 / w2), c2 = -(g1 / u1), tau1 = l1, tau2 = l2;
    }
    aftitr("TINOTATION", 11, 4, "-");
    int32_t lines = 4;
    afmult("EXPLTCDIFF", lines, 11, 1, 1);
    aftitr("QUANTDIFFU", 16, 1, " ");
    fwrite(esexe.listing_unit,
           "(/,20X,'Phi1 = Lap[ P    + ',1P,E12.4,' x Teta ]',/,20X,'Phi2 = Lap[ Teta + ',1P,E12.4,' x P ]',/)", c1,
           c2);
    aftitr("TEMPCADIF2", 16, 1, " ");
    fwrite(esexe.listing_unit, "(/,20X,'Tau1 = ',1P,E12.4,' x L**2',/,20X,'Tau2 = ',1P,E12.4,' x L**2')", tau1,
           tau2);
}

// Gathers the scalar coefficients of the model 1 layout, skipping the tensors between them. Past
// the permeability the positions depend on d: 10, 11, 15 and 16 for d = 2, and 13, 14, 21 and 22
// for d = 3. The list fills the structure by order, so both must change together.
PoroelasticCoefficients campel(FView<double> vprop, int32_t d) {
    const int32_t e = tensor_size(d);
    return {vprop(2), vprop(3), vprop(6), vprop(e + 7), vprop(e + 8), vprop(2 * e + 9), vprop(2 * e + 10)};
}

// Checks that the elastic constants are admissible and that the stored energy and the dissipation
// cannot turn negative. The first condition that fails ends the run, so later tests may rely on
// earlier ones. Code 2 returns untested, as its constants do not sit where campel reads them.
void testab(int32_t code, FView<double> vprop, int32_t d, int32_t group, std::string_view routine) {
    if (code == 2) return;
    if (code != 1) ervali("TESTAB", "IMOD", code);
    const PoroelasticCoefficients p = campel(vprop, d);
    // Written as a negated comparison so that a NaN is refused as well; E = 0 is accepted.
    if (!(p.young >= 0.0))
        unstable_constant("'LE MODULE D''YOUNG DOIT ETRE POSITIF'", routine, group, "YOUNG", p.young);
    // nu = 0.5 or -1 makes the Lame constant or the shear modulus infinite.
    if (!(p.poisson > -1.0 && p.poisson < 0.5))
        unstable_constant("'LE COEFFICIENT DE POISSON DOIT ETRE COMPRIS ENTRE -1 ET 0.5'", routine, group, "NU",
                          p.poisson);
    if (p.inverse_biot_modulus < 0.0) instability("'LE MODULE DE BIOT DOIT ETRE POSITIF'");
    if (smallest_principal(vprop, 7, d) < 0.0) instability("'LA PERMEABILITE DOIT ETRE POSITIVE'");
    if (p.heat < 0.0)
        instability("'LA CHALEUR VOLUMIQUE A DEFORMATIONS CONSTANTES DRAINEES DOIT ETRE POSITIVE'");
    if (smallest_principal(vprop, tensor_size(d) + 9, d) < 0.0)
        instability("'LA CONDUCTIBILITE THERMIQUE DOIT ETRE POSITIVE'");
    // The energy is a quadratic form in pressure and temperature, which stays non-negative while
    // the squared coupling does not exceed the product of the two diagonal terms. Both factors
    // were found not negative above, so the root is defined. With 4 and 9 the bound is 6, and a
    // latent heat of exactly 6 passes.
    const double bound = std::sqrt(p.inverse_biot_modulus * p.heat);
    if (std::abs(p.latent_heat) > bound)
        instability("'LA CHALEUR LATENTE DES PRESSIONS A DEFORMATIONS CONSTANTES',/,10X,"
                    "'DOIT ETRE INFERIEURE EN MODULE A',E12.5",
                    bound);
}

// Principal values of a symmetric tensor in closed form, from the mean, J2 and the Lode angle. The
// input order is xx, yy, zz, xy, yz, xz; the results replace the first three words in decreasing
// order and the shear words stay as they were.
void diago3(FView<double> t) {
    const double mean = (t(1) + t(2) + t(3)) / 3.0;
    const double sx = t(1) - mean, sy = t(2) - mean, sz = t(3) - mean;
    const double xy = t(4), yz = t(5), xz = t(6);
    const double j2 = (sx * sx + sy * sy + sz * sz) / 2.0 + xy * xy + yz * yz + xz * xz;
    const double r = std::sqrt(j2);
    double xi = 0.0;
    // For a nearly spherical tensor J2^1.5 would divide by almost 0. The angle is then left at 0,
    // which costs little since the values differ from the mean by at most about r.
    if (r > 1.000000013351432e-10) {
        // J3 = det(s) = tr(s^3)/3 for a deviator.
        const double j3 = sx * (sy * sz - yz * yz) - xy * (xy * sz - yz * xz) + xz * (xy * yz - sy * xz);
        const double x = 1.5 * std::sqrt(3.0) * j3 / std::pow(j2, 1.5);
        // In exact arithmetic |x| <= 1, but rounding can push it just past, and asin would then
        // return NaN.
        xi = x > 1.0 ? -1.0 : (x < -1.0 ? 1.0 : -x);
    }
    const double phi = std::asin(xi) / 3.0;
    const double k = 2.0 / std::sqrt(3.0) * r;
    constexpr double pi = std::numbers::pi;
    // phi lies between -30 and 30 degrees, so the three sines fall in [0.5, 1], [-0.5, 0.5] and
    // [-1, -0.5], which fixes the order. For diag(3, 0, 0) the mean is 1, k = 2 and phi = -30
    // degrees, giving 3, 0 and 0.
    t(1) = mean + k * std::sin(phi + 2.0 * pi / 3.0);
    t(2) = mean + k * std::sin(phi);
    t(3) = mean + k * std::sin(phi + 4.0 * pi / 3.0);
}

int32_t kel45(int32_t imod) {
    if (imod == 1) return 16;
    if (imod == 2) return 22;
    if (imod == 3) return 21;
    // Must come before the range test: the table entry of model 43 is 0 and would give 14.
    if (imod == 43) return 21;
    if (imod >= 10 && imod <= 50) return kCriterion45[static_cast<std::size_t>(imod - 10)] + 14;
    // These entries are complete counts, with no common part to add: model 77 gives 17, the
    // position of the last word cobinl reads directly for it.
    if (imod >= 60 && imod <= 77) return kViscous45[static_cast<std::size_t>(imod - 60)];
    return 0;
}

// The three-dimensional family has no viscoplastic table, so 60 to 77 return 0, as does any number
// without a count.
int32_t kel46(int32_t imod) {
    if (imod == 1) return 22;
    if (imod == 2) return 29;
    if (imod >= 10 && imod <= 50) return kCriterion46[static_cast<std::size_t>(imod - 10)] + 20;
    return 0;
}

} // namespace voran
