// Group reader of element family 21 (2D diffusion, prefix DB): the group's
// model record, the sizes its elements need, the kind of unknown of the
// model (record tcdtnl) and the group's printout.
//
//   KPROP(1) IMOD (a group given as model 8 is stored as model 7), KPROP(2)
//   INAT (1 plane, 2 axisymmetric); VPROP(1..n) the model's reals in the
//   order of the record (the conductivity tensor KX, KY, KXY first for most
//   models), model 8 converted to the values of model 7.
//
// Every model record begins again with IMOD and INAT: the first two values
// are read, then the record is read again whole by the model.
#include "families/family21.hpp"
#include "families/family_routines.hpp"

#include "fe/element_types.hpp"
#include "fe/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/records.hpp"
#include "kernel/stop.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "model/records.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace voran {

namespace {

// Reads the property record of one group of 2D diffusion elements into KPROP and VPROP, raises the
// shared size maxima and prints the group. prel21 drives the work: it sizes first, reads IMOD and
// INAT ahead, steps the data unit back and lets the model decide how the whole record is read.
// model_record gives the length of fixed records, read_counted_model takes those that carry their
// own count, and soil_to_frost_model rewrites model 8 in place as model 7. Printing comes last,
// from the stored values.
const std::string kNoTitle(80, ' ');

// Kind of unknown of a model: 1 temperature, 2 hydraulic head, 3 pressure,
// 4 humidity, 5 concentration.
int32_t unknown_kind(int32_t imod) {
    // Codes not listed count as temperature. Models 7 and 8 both land there, so it does not matter
    // that prel21 asks before it turns 8 into 7.
    switch (imod) {
    case 2:
    case 4:
    case 5:
    case 10:
    case 40:
    case 43:
    case 44: return 2;
    case 3:
    case -3: return 3;
    case -4: return 4;
    case 6: return 5;
    default: return 1;
    }
}

// The values of a model record after IMOD and INAT, with its label.
struct ModelRecord {
    // Reals that follow IMOD and INAT. Zero is a valid length (model 5 has no reals), so an
    // unlisted code is marked by -1 and the caller must test for a negative count.
    int32_t count;
    const char *label;
};

// The infinite-element codes share the record of models 1, 2 and 88: three tensor terms, then one
// storage term. Models -3 and -4 are absent because their length is in the data; prel21 must
// branch them off before it calls this. A count changed here must agree with the values the
// model's printer takes from VPROP.
ModelRecord model_record(int32_t imod) {
    if (imod == 1 || imod == 2 || imod == 88 || infinite_model(imod)) return {4, "IMOD,INAT+conduct(3)+emmg(1)"};
    switch (imod) {
    case 4: return {11, "IMOD,INAT+11params(pre-prog)"};
    case 5: return {0, "IMOD=5,INAT"};
    case 6: return {6, "IMOD=6,INAT+6 param (conv)"};
    case 7: return {5, "IMOD=7,INAT+5 param (gelsol)"};
    case 8: return {8, "IMOD=8,INAT+8 parametres"};
    case 10: return {7, "IMOD=10,INAT+7param(chevron)"};
    case 41: return {12, "IMOD,INAT+12 params \"OSMEL\""};
    case 42: return {11, "IMOD,INAT+11 params \"OSMEL\""};
    case 43: return {11, "IMOD,INAT+11par.vanG/Gardner"};
    default: return {-1, ""};
    }
}

// Room of an element's integration data: at least 477 words, and the block
// of the largest shape of the group (the cubic and quartic triangles need
// more).
int32_t integration_room(const GroupReaderCall &c) {
    // Held in 64 bits while the maximum is taken, and narrowed on return because the record word
    // it feeds is compared as a 32-bit integer.
    int64_t room = 477;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g) continue;
        const std::string &type = (*c.ktype)(e);
        int32_t nnode = 0, npg = 0;
        nb_noeuds_elem(type, nnode);
        negaus(type, npg);
        // The infinite shapes carry an extra derivative array (vdm in the element routine), hence
        // the flag taken from the DBI prefix. A group may mix shapes, so the largest block
        // decides.
        room = std::max(room, work_block_length(2, nnode, npg, type.compare(0, 3, "DBI") == 0));
    }
    return static_cast<int32_t>(room);
}

constexpr const char *kNonLinearLabel = "IMOD,INAT+params mod non lin";

// Models -3 and -4: IMOD, INAT, the count N and N reals; their laws read 4
// (-3) or 9 (-4) of them, and the group holds NCM.
void read_counted_model(const RecordPlace &place, int32_t imod, FView<double> vprop, int32_t &n) {
    // m receives IMOD again and is otherwise unused; it keeps the caller's imod out of the read
    // list.
    int32_t m = 0, inat = 0;
    read_values(place, kNonLinearLabel, m, inat, n);
    // For -4 the nine reals are the three tensor terms and the six parameters that print_model
    // lists from v(4) to v(9).
    const int32_t needed = imod == -3 ? 4 : 9;
    // The bounds are tested before the second read because that read stores N values into vprop,
    // whose room per group is NCM. More reals than the law needs are accepted.
    if (n < needed || n > elem.ncm) ervali("PREL21", "N", n);
    // The read above consumed the record; stepping back lets the full list below start again at
    // IMOD. Without it the next data record would be taken for the values.
    io_backspace(esexe.data_unit);
    // The list holds references, so read_record fills n and vprop directly. n goes back to prel21,
    // which hands it to the printer.
    FRefs refs{m, inat, n};
    for (int32_t k = 1; k <= n; ++k) refs.emplace_back(vprop(k));
    read_record(place, kNonLinearLabel, refs);
}

// Model 8, from the soil's data (CMSQ, CME, LAMNG, LAMG, CLE, ROE, GAMD,
// WEAU as read) to the frost model 7: n = WEAU GAMD / ROE the water
// fraction, S the skeleton's volumetric heat.
void soil_to_frost_model(FView<double> v) {
    // Copied out first because v(1), v(2) and v(5) are overwritten below while CMSQ, CME and CLE
    // are still needed. LAMNG and LAMG already stand in v(3) and v(4), where model 7 expects them,
    // and are left alone.
    const double cmsq = v(1), cme = v(2), cle = v(5), roe = v(6), gamd = v(7), weau = v(8);
    if (roe == 0.0) ervali("PREL21", "ROE", 0);
    // With WEAU 0.25, GAMD 1600 and ROE 1000, n = 0.25 * 1600 / 1000 = 0.4, so the soil holds ROE
    // n = 400 of water per unit volume.
    const double n = weau * gamd / roe;
    // The next line divides by 1 - n.
    if (n == 1.0) ervali("PREL21", "WEAU*GAMD/ROE", 1);
    // The quotient is the density of the solid grains and the second factor their share of the
    // volume. With GAMD 1600, n 0.4 and CMSQ 800 this gives 2666.7 * 0.6 * 800 = 1.28e6.
    const double s = (gamd / (1.0 - n)) * (1.0 - n) * cmsq;
    // Unfrozen capacity: water plus skeleton. Continuing with CME 4000, 4000 * 400 + 1.28e6 =
    // 2.88e6.
    v(1) = cme * (roe * n) + s;
    // Frozen capacity: the pore water is counted as ice, with density 0.917 of the water's and
    // half its specific heat. In the same example, 366.8 * 2000 + 1.28e6 = 2.0136e6.
    v(2) = (roe * 0.917 * n) * (cme * 0.5) + s;
    // Latent heat per unit volume of soil: the heat per unit mass times the water mass ROE n.
    v(5) = cle * (roe * n);
}

// ---------------------------------------------------------------- print

// Lines of a fixed French block from column 16: a line ending in '=' is
// followed by the next value (1PE12.5), an empty text is an empty line.
void french_lines(std::initializer_list<std::string_view> lines, std::initializer_list<double> values) {
    // The values are consumed by a bare pointer with no bound test: a block must supply at least
    // as many values as it has lines ending in '=', and in the same order. A line that shows a
    // formula must therefore not end in '='; trailing blanks are enough to prevent it.
    const int lu = esexe.listing_unit;
    const double *value = values.begin();
    for (std::string_view line : lines) {
        if (line.empty())
            fwrite(lu, "()");
        else if (line.back() == '=')
            fwrite(lu, "(15X,A,1PE12.5)", std::string(line), *value++);
        else
            fwrite(lu, "(15X,A)", std::string(line));
    }
}

// Title lines start at column 11, five to the left of the text of french_lines.
void heading(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) fwrite(esexe.listing_unit, "(10X,A)", std::string(line));
}

constexpr std::string_view kPermeabilityTensor = "Coefficients du tenseur de permeabilite :";
// The closing '=' of these three labels is what makes french_lines print a value after them, so a
// block using them must list KX, KY and KXY in that order.
constexpr std::string_view kKx = "     KX...................................(AKX)=";
constexpr std::string_view kKy = "     KY...................................(AKY)=";
constexpr std::string_view kKxy = "     KXY.................................(AKXY)=";
constexpr std::string_view kUnsaturated = "* *  ECOULEMENT EN MILIEU POREUX NON-SATURE* *";

void tensor_lines(FView<double> v) {
    afvalr("COEFFKX", v(1), 45, 21);
    afvalr("COEFFKY", v(2), 45, 21);
    afvalr("COEFFKXY", v(3), 45, 21);
}

// Labelled reals of v(4), v(5), ... under vocabulary labels.
void parameter_lines(FView<double> v, std::initializer_list<const char *> keys) {
    // The first three reals are the tensor, printed by tensor_lines. Eight keys, as for model 4,
    // run from v(4) to v(11), the whole of its record.
    int32_t k = 4;
    for (const char *key : keys) afvalr(key, v(k++), 50, 16);
}

// A model given by the tensor and parameters under vocabulary labels.
void labelled_model(const char *title, const char *tensor_title, FView<double> v,
                    std::initializer_list<const char *> parameters) {
    // The parameter keys must follow the order of the record from v(4) on, since each key is
    // matched to its value by position.
    aftitr(title, 11, 2, " ");
    afflbl(2);
    aftitr(tensor_title, 16, 1, " ");
    tensor_lines(v);
    parameter_lines(v, parameters);
    afflbl(1);
}

// Model -3: the values read, four to a block (the last block stops at the
// first line that has no value left).
void print_nonlinear(FView<double> v, int32_t n) {
    const int lu = esexe.listing_unit;
    fwrite(lu, "(10X,'* * MODELE NON-LINEAIRE * *',//,11X,I5,'  VALEUR(S)  LUE(S) (parametres de reference) : ')", n);
    static constexpr std::string_view labels[4] = {"     KX..................................(AKX)=",
                                                   "     KY..................................(AKY)=",
                                                   "     KXY................................(AKXY)=",
                                                   "Coefficient d'emmagasinement de ref. .....(CE)="};
    // Trace for n = 6: the first block prints v(1) to v(4); the second prints v(5) and v(6), then
    // the KXY label without a value, and the loop ends. For n = 4 one full block is printed and k
    // = 5 stops the loop.
    int32_t k = 1;
    while (k <= n) {
        french_lines({"", "Coefficients du tenseur de diffusivite de reference :"}, {});
        for (std::string_view label : labels) {
            if (k > n) {
                fwrite(lu, "(15X,A)", std::string(label));
                break;
            }
            french_lines({label}, {v(k++)});
        }
        // An incomplete last block ends without the blank line that closes a full one.
        if (k > n && (n % 4) != 0) break;
        fwrite(lu, "()");
    }
    french_lines({"La diffusivite relative Kr est definie dans le sous-programme          AKNL(U,X,Y,Z,AK,VPM)",
                  "Le coefficient d'emmagasinement relatif Cr est defini dans la fonction  CNL(U,X,Y,Z,VPM)", ""},
                 {});
}

void print_frost(FView<double> v, const std::vector<double> &soil) {
    heading({"* *  THERMIQUE DU GEL  * *"});
    french_lines({"", "", "Coefficients thermiques :", "", "   Capacites calorifiques volumiques",
                  "       du materiau non-gele ..........(CCVNG)=", "       du materiau gele ...............(CCVG)=",
                  "", "   Conductivite du materiau non-gele..(LAMNG)=", "   Conductivite du materiau gele.......(LAMG)=",
                  "   Chaleur latente de gel.............(ALPHA)=", ""},
                 {v(1), v(2), v(3), v(4), v(5)});
    // soil is filled for a group given as model 8; a group given directly as model 7 has no source
    // data to show.
    if (soil.empty()) return;
    french_lines({"", "calcules a partir des donnees suivantes :"}, {});
    french_lines({"", "   Chaleurs massiques", "       du squelette du materiau .......(CMSQ)=",
                  "       de l'eau interstitielle .........(CME)=", "", "   Conductivites thermiques",
                  "       du materiau non-gele ..........(LAMNG)=", "       du materiau gele ...............(LAMG)=",
                  "", "   Chaleur latente de l'eau ............(CLE)=", "   Masse volumique de l'eau a 4oC ......(ROE)=",
                  "   Masse volumique du materiau sec ....(GAMD)=", "   Teneur en eau du materiau ..........(WEAU)=", ""},
                 {soil[0], soil[1], soil[2], soil[3], soil[4], soil[5], soil[6], soil[7]});
}

// Models 41 (sand) and 42 (clay) agree in their first six reals and differ after them: six
// coefficients for sand, five for clay, giving the 12 and 11 reals of model_record.
void print_osmel(FView<double> v, bool sand) {
    heading({kUnsaturated, sand ? "          ( Modele SABLE de l'OSMEL)" : "          ( Modele ARGILE de l'OSMEL)"});
    french_lines({"", "", kPermeabilityTensor, kKx, kKy, kKxy, "Porosite efficace..........................(Ne)=",
                  "Degre de saturation irreductible........(Srirr)=",
                  "Degre de saturation naturelle............(Srsn)="},
                 {v(1), v(2), v(3), v(4), v(5), v(6)});
    if (sand)
        french_lines({"Coefficient.................................(A)=", "Coefficient.................................(B)=",
                      "Coefficient.................................(C)=", "Coefficient................................(Ae)=",
                      "Coefficient................................(Be)=", "Coefficient................................(Ce)=",
                      ""},
                     {v(7), v(8), v(9), v(10), v(11), v(12)});
    else
        french_lines({"Coefficient.............................(alpha)=", "Coefficient..............................(beta)=",
                      "Coefficient................................(Ae)=", "Coefficient................................(Be)=",
                      "Coefficient................................(Ce)=", ""},
                     {v(7), v(8), v(9), v(10), v(11)});
}

// The law texts are padded with blanks, so french_lines treats them as plain text. The eleven
// lines ending in '=' take v(1) to v(11) in record order, PO last.
void print_van_genuchten(FView<double> v) {
    heading({kUnsaturated, "         Modele de VAN GENUCHTEN / GARDNER"});
    french_lines({"", "", kPermeabilityTensor, kKx, kKy, kKxy, " Loi de teneur en eau de van Genuchten :        ",
                  "     tta= tta_s dans le domaine sature (psi >0) ", "     tta=tta_r+(tta_s-tta_r)/[1+(alpha x)**n]**m",
                  "     avec x = - psi / Po                        ", "     Teneur en eau vol a saturation....(THETAS)=",
                  "     Teneur en eau vol residuelle......(THETAR)=", "     Coefficient........................(alpha)=",
                  "     Exposant ..............................(n)=", "     Exposant ..............................(m)=",
                  "Loi de permeabilite relative de Gardner  :      ", "     kr = 1 dans le domaine sature (psi >0)     ",
                  "     kr = 1/[1+ (A x)**N]                       ", "     Coefficient............................(A)=",
                  "     Exposant...............................(N)=", "Pression de reference......................(PO)=",
                  ""},
                 {v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11)});
}

void print_infinite(int32_t imod, FView<double> v) {
    static constexpr const char *decay[] = {"DECROISSANCE EN 1/r", "DECROISSANCE EN 1/racine(r)",
                                            "DECROISSANCE EN 1/r**2", "DECROISSANCE EXPONENTIELLE"};
    heading({imod < 200 ? "* *  THERMIQUE - ELEMENTS INFINIS * *"
                        : "* *  ECOULEMENT EN MILIEU POREUX - ELEMENTS INFINIS * *"});
    // The last digit picks the decay law: 112 and 212 both give index 2, 1/r**2. The index stays
    // within the four texts because the caller tests infinite_model first, which admits 110 to 113
    // and 210 to 213.
    std::string text = decay[imod % 10];
    // 27 is the length of the longest text; padding the others to it makes them all start in the
    // same column under A30.
    text.resize(27, ' ');
    fwrite(esexe.listing_unit, "(20X,A30)", text);
    afflbl(2);
    aftitr("COEFTENSCD", 16, 1, " ");
    afvalr("COEFFKX", v(1), 50, 21);
    afvalr("COEFFKY", v(2), 50, 21);
    afvalr("COEFFKXY", v(3), 50, 21);
    afvalr("CAPCICALOR", v(4), 55, 16);
    afflbl(1);
}

// v is already in stored form, so a group given as model 8 arrives here as 7. n matters to model
// -3 alone, and soil to the frost model. Infinite codes reach the default and are printed by
// print_infinite instead.
void print_model(int32_t imod, FView<double> v, int32_t n, const std::vector<double> &soil) {
    switch (imod) {
    case 1: labelled_model("CTHERMIQUE", "COEFTENSCD", v, {"CAPCICALOR"}); return;
    case 2: labelled_model("ECOUMILPOR", "COEFTENSPE", v, {"COEFFEMMAG"}); return;
    case -3: print_nonlinear(v, n); return;
    case -4:
        aftitr("DIFHUMIBET", 11, 2, " ");
        aftitr("MENSIACKER", 20, 1, " ");
        afflbl(2);
        aftitr("COEFTENSDF", 16, 1, " ");
        tensor_lines(v);
        parameter_lines(v, {"COEFFEMMAG", "MENACKCSTA", "MENACKCSTB", "MENACKENAC", "MENACKCLON", "MENACKCTPS"});
        afflbl(1);
        return;
    case 4:
        labelled_model("ECOUMPORNS", "CTENPERSAT", v,
                       {"POROSEFFIC", "NSATCOEFFA", "NSATCOEFFB", "NSATCOEFFC", "NSATCOEFFD", "NSCOEFFCER", "NSCOEFFCES",
                        "PRESSREFER"});
        return;
    case 5: {
        aftitr("ELEDENAPPE", 11, 2, " ");
        int32_t lines = 2;
        afmult("EXPLINAPPE", lines, 16, 2, 1);
        return;
    }
    case 6:
        heading({"* *  CONVECTION/DIFFUSION  * *"});
        french_lines({"", "", "Coefficients du tenseur de diffusion lineaire :",
                      "     KX...................................(AKX)=", "     KY...................................(AKY)=",
                      "     KXY.................................(AKXY)=", "Coefficients du tenseur de dispersion :",
                      "     ALPHA Parallele....................(ALPHA)=", "     ALPHA Orthogonal....................(BETA)=",
                      "Coefficient d'emmagasinement...............(CE)=", ""},
                     {v(1), v(2), v(3), v(4), v(5), v(6)});
        return;
    case 7: print_frost(v, soil); return;
    case 10:
        heading({"* *  PERMEABILITE FRACTURATION EN CHEVRONS  * *"});
        french_lines({"", "", "Tenseur de permeabilite initial:", "  KR......................................(AKR)=",
                      "  KZ......................................(AKZ)=", "  KRZ....................................(AKRZ)=",
                      "  Coeff d emmagasinement...................(CE)=", "Permeabilite des fractures:",
                      "  Conductivite (isotrope) du plan .........(CF)=", "  Espacement entre fractures ...............(D)=",
                      "Orientation des chevrons:", "  Angle entre er et le plan d isotropie.....(C)=", ""},
                     {v(1), v(2), v(3), v(4), v(5), v(6), v(7)});
        return;
    case 41:
    case 42: print_osmel(v, imod == 41); return;
    case 43: print_van_genuchten(v); return;
    default: return;
    }
}

} // namespace

// Sizes are set even for an inactive group, and all reading and conversion is done before the
// print level is tested, so the stored properties do not depend on how much is printed.
void prel21(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg;

    int32_t npg = 0;
    calnco(g, *c.kpgre, *c.ktype, npg);
    // Two gradient components per integration point: 9 points need 18 words. These records are
    // shared by all groups, so a group may raise them but must not lower what another one needs.
    cont.nsig = std::max(cont.nsig, 2 * npg);
    cont.ncomp = std::max(cont.ncomp, 2);
    pint.lpint = std::max(pint.lpint, integration_room(c));
    pint.npg_max = std::max(pint.npg_max, npg);
    four.value = 2;

    // The activity word sits next to last in the group's integer properties. A value other than 0
    // or 1 reads no record and keeps kprop and vprop as they came.
    const int32_t activity = kprop(ncg - 1);
    int32_t imod = 0, inat = 0, n = 0;
    std::vector<double> soil; // model 8's record as read
    if (activity == 0) {
        // An inactive group reads no data; it gets the valid codes of a plane model 1 with a zero
        // tensor and zero capacity.
        kprop(1) = 1;
        kprop(2) = 1;
        for (int32_t k = 1; k <= 4; ++k) vprop(k) = 0.0;
    } else if (activity == 1) {
        const RecordPlace place{"ELEM", "PROP", g};
        // A look ahead: the length of the record depends on IMOD, so the two codes are read alone
        // and the unit is stepped back for the full read.
        read_values(place, "IMOD,INAT", imod, inat);
        io_backspace(esexe.data_unit);
        if (inat != 1 && inat != 2) ervali("PREL21", "INAT", inat);
        // An inactive group does not pass here and leaves this record unchanged.
        tcdtnl.value = unknown_kind(imod);
        kprop(1) = imod;
        kprop(2) = inat;
        // Tested before model_record, which does not list these two codes and would have them
        // refused as unknown.
        if (imod == -3 || imod == -4) {
            read_counted_model(place, imod, vprop, n);
        } else if (imod == 3 || imod == 40 || imod == 44 || imod == 90 || imod == 96) {
            not_built("PREL21 (material model " + std::to_string(imod) + ")");
        } else {
            const ModelRecord record = model_record(imod);
            if (record.count < 0) ervali("PREL21", "IMOD", imod);
            // The chevron model is given by KR, KZ and KRZ in the r-z plane, so it has a meaning
            // for INAT 2 only.
            if (imod == 10 && inat == 1)
                stop_at_once({" le modele choisi (IMOD=10) n'est disponible que pour des problemes axisymetriques"});
            // IMOD and INAT head the list because the record is read again from its start; the
            // count reals then go straight to vprop(1) onwards.
            FRefs refs{imod, inat};
            for (int32_t k = 1; k <= record.count; ++k) refs.emplace_back(vprop(k));
            read_record(place, record.label, refs);
            // Models 4 and 43 divide the suction by the reference pressure PO.
            if ((imod == 4 || imod == 43) && vprop(11) == 0.0) ervali("PREL21", "PO", 0);
            if (imod == 8) {
                // The eight reals are saved before the conversion overwrites some of them;
                // print_frost shows these beside the derived values.
                for (int32_t k = 1; k <= 8; ++k) soil.push_back(vprop(k));
                soil_to_frost_model(vprop);
                imod = 7;
                // The element routine chooses its law from kprop(1), and its frost scaling takes
                // vprop(3) and vprop(4) as conductivities, so the code has to change together with
                // the values.
                kprop(1) = 7;
            }
        }
    }

    if (esexe.mexe == 0) return;
    afnomf(kNoTitle, "TITREFAM21", g, 2);
    if (infinite_model(kprop(1))) aftitr("ELEINFINIS", 14, 1, " ");
    if (activity == 0) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }
    FArray<int32_t> &list = *c.ktrav;
    const int32_t nel = list_group_elements(c);
    afnety(nel, kprop(1), 55, 11, 2, 1);
    if (kprop(2) == 1 || kprop(2) == 2) aftitr(kprop(2) == 1 ? "CALCULPLAN" : "CALCULAXIS", 11, 1, " ");
    afflbl(2);
    aftitr("CARACTPHYS", 6, 4, "-");
    afflbl(2);
    // The code is taken from kprop, not from the local imod, which stays 0 when no record was
    // read.
    print_model(kprop(1), vprop, n, soil);
    if (infinite_model(kprop(1))) print_infinite(kprop(1), vprop);
    // The connectivity listing is the longest part of the printout and needs print level 2 or
    // more.
    if (esexe.mexe >= 2) {
        aftinu(21, 3);
        numv2d(nel, list, *c.knte, *c.kpnte);
    }
}

} // namespace voran
