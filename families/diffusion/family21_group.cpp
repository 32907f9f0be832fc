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
#include "families/diffusion/diffusion_groups.hpp"
#include "families/diffusion/family21.hpp"
#include "fe/family_routines.hpp"

#include "fe/element_types.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace voran {

namespace {

// The values of a model record after IMOD and INAT, with its label.
ModelRecord model_record(int32_t imod) {
    // These codes share one layout of four reals, the tensor KX, KY, KXY and then the storage
    // term. The infinite codes are known only through infinite_model, so they are caught here
    // before the switch, whose default would refuse them.
    if (imod == 1 || imod == 2 || imod == 88 || infinite_model(imod)) return {4, "IMOD,INAT+conduct(3)+emmg(1)"};
    switch (imod) {
    case 4: return {11, "IMOD,INAT+11params(pre-prog)"};
    // A count of 0 is a valid record: the reader then asks for IMOD and INAT alone.
    case 5: return {0, "IMOD=5,INAT"};
    case 6: return {6, "IMOD=6,INAT+6 param (conv)"};
    case 7: return {5, "IMOD=7,INAT+5 param (gelsol)"};
    case 8: return {8, "IMOD=8,INAT+8 parametres"};
    case 10: return {7, "IMOD=10,INAT+7param(chevron)"};
    case 41: return {12, "IMOD,INAT+12 params \"OSMEL\""};
    case 42: return {11, "IMOD,INAT+11 params \"OSMEL\""};
    case 43:
    case 44: return {11, "IMOD,INAT+11par.vanG/Gardner"};
    // The count -1 marks an unknown code. It must stay distinct from the 0 of model 5, and prel21
    // tests it before it uses the count as a loop bound.
    default: return {-1, ""};
    }
}

constexpr const char *kNonLinearLabel = "IMOD,INAT+params mod non lin";

// ---------------------------------------------------------------- print

constexpr std::string_view kPermeabilityTensor = "Coefficients du tenseur de permeabilite :";
constexpr std::string_view kKx = "     KX...................................(AKX)=";
constexpr std::string_view kKy = "     KY...................................(AKY)=";
constexpr std::string_view kKxy = "     KXY.................................(AKXY)=";

// Model -3: the values read, four to a block (the last block stops at the
// first line that has no value left).
void print_nonlinear(FView<double> v, int32_t n) {
    const int lu = esexe.listing_unit;
    print_nonlinear_count(n);
    // These labels are one dot shorter than kKx, kKy and kKxy, so replacing them by the shared
    // constants would change the listing.
    static constexpr std::string_view labels[4] = {"     KX..................................(AKX)=",
                                                   "     KY..................................(AKY)=",
                                                   "     KXY................................(AKXY)=",
                                                   "Coefficient d'emmagasinement de ref. .....(CE)="};
    int32_t k = 1;
    while (k <= n) {
        french_lines({"", "Coefficients du tenseur de diffusivite de reference :"});
        for (std::string_view label : labels) {
            // A label left without a value is written alone and ends the block. With n = 6 the
            // second block prints v(5) and v(6), then the bare KXY label.
            if (k > n) {
                fwrite(lu, "(15X,A)", std::string(label));
                break;
            }
            french_lines({label}, {v(k++)});
        }
        // Leaves after a partial block, without the closing blank line. With n = 4, k is 5 but n %
        // 4 is 0, so the blank line is written and the while test ends the loop; with n = 0 no
        // block is printed at all.
        if (k > n && (n % 4) != 0) break;
        fwrite(lu, "()");
    }
    print_nonlinear_laws();
}

// Models 41 (sand, 12 reals) and 42 (clay, 11 reals) share v(1) to v(6). From v(7) on the same
// index has another meaning in each, and v(12) belongs to the sand record only.
void print_osmel(FView<double> v, bool sand) {
    heading({kUnsaturatedHeading, sand ? kSandHeading : kClayHeading});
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

void print_van_genuchten(FView<double> v) {
    heading({kUnsaturatedHeading, kVanGenuchtenHeading});
    // The lines ending in "=" match the values one for one and in order, 11 of each; the others
    // are plain text. Adding or moving such a line means changing the value list with it.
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
    print_infinite_heading(imod);
    afflbl(2);
    aftitr("COEFTENSCD", 16, 1, " ");
    afvalr("COEFFKX", v(1), 50, 21);
    afvalr("COEFFKY", v(2), 50, 21);
    afvalr("COEFFKXY", v(3), 50, 21);
    afvalr("CAPCICALOR", v(4), 55, 16);
    afflbl(1);
}

// Here n counts the values read for model -3 and the table points for models 3 and 40, and is 0
// for the others. The argument soil matters to the frost model alone.
void print_model(int32_t imod, FView<double> v, int32_t n, const std::vector<double> &soil) {
    switch (imod) {
    case 1: labelled_model("CTHERMIQUE", "COEFTENSCD", v, 2, {"CAPCICALOR"}); return;
    case 2: labelled_model("ECOUMILPOR", "COEFTENSPE", v, 2, {"COEFFEMMAG"}); return;
    case -3: print_nonlinear(v, n); return;
    case 3: print_triplet_model("MODNONLINE", "CTENPERREF", "CEMMAGAREF", "DEFDIFTRIP", v, 2, n, 50); return;
    case 40: print_triplet_model("ECOUMPORNS", "CTENPERSAT", "POROSEFFIC", "DEFPERTRIP", v, 2, n, 50); return;
    case -4: print_humidity_model(v, 2); return;
    case 4:
        // Eight names follow the three tensor terms, which accounts for the 11 reals that
        // model_record gives model 4.
        labelled_model("ECOUMPORNS", "CTENPERSAT", v, 2,
                       {"POROSEFFIC", "NSATCOEFFA", "NSATCOEFFB", "NSATCOEFFC", "NSATCOEFFD", "NSCOEFFCER", "NSCOEFFCES",
                        "PRESSREFER"});
        return;
    // The braces are required: a jump to a later case label may not cross the initialisation of
    // lines.
    case 5: {
        aftitr("ELEDENAPPE", 11, 2, " ");
        int32_t lines = 2;
        afmult("EXPLINAPPE", lines, 16, 2, 1);
        return;
    }
    case 6:
        heading({kConvectionHeading});
        french_lines({"", "", "Coefficients du tenseur de diffusion lineaire :",
                      "     KX...................................(AKX)=", "     KY...................................(AKY)=",
                      "     KXY.................................(AKXY)=", "Coefficients du tenseur de dispersion :",
                      "     ALPHA Parallele....................(ALPHA)=", "     ALPHA Orthogonal....................(BETA)=",
                      "Coefficient d'emmagasinement...............(CE)=", ""},
                     {v(1), v(2), v(3), v(4), v(5), v(6)});
        return;
    // A group given as model 8 also arrives here, because its stored code is 7. In that case soil
    // still holds the record as it was read.
    case 7: print_frost(v, soil); return;
    case 10:
        heading({kChevronHeading});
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
    case 44:
        print_van_genuchten(v);
        // The 11 parameters fill v(1) to v(11), so the points are printed from index 12.
        print_van_genuchten_points(v, 12);
        return;
    // Codes without a case print nothing here. Models 90 and 96 never reach this function, and the
    // infinite codes get their block from print_infinite afterwards.
    default: return;
    }
}

} // namespace

void prel21(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg;

    raise_group_sizes(c, 2, 477);

    // The flag sits near the end of the group's integer properties. Value 0 installs a default
    // model and 1 reads the data; with another value both branches are skipped and the stored
    // properties stay as they are.
    const int32_t activity = kprop(ncg - 1);
    int32_t imod = 0, inat = 0, n = 0;
    std::vector<double> soil; // model 8's record as read
    if (activity == 0) {
        // Without a record the group becomes a plane model 1 with its four reals at zero, so the
        // printout below finds a defined law.
        kprop(1) = 1;
        kprop(2) = 1;
        for (int32_t k = 1; k <= 4; ++k) vprop(k) = 0.0;
    } else if (activity == 1) {
        const RecordPlace place{"ELEM", "PROP", g};
        read_values(place, "IMOD,INAT", imod, inat);
        // Must come after the first read and before every model reader, since each of them expects
        // IMOD and INAT again. Without it they would start on the following record.
        io_backspace(esexe.data_unit);
        if (inat != 1 && inat != 2) ervali("PREL21", "INAT", inat);
        // This record is shared, so each group read with activity 1 overwrites the kind left by
        // the previous one.
        tcdtnl.value = unknown_kind(imod, 2);
        kprop(1) = imod;
        kprop(2) = inat;
        if (imod == -3 || imod == -4) {
            // The laws read 4 (-3) or 9 (-4) values.
            read_counted_model(place, kNonLinearLabel, FRefs{imod, inat}, imod == -3 ? 4 : 9, vprop, n, "PREL21");
        } else if (imod == 3 || imod == 40) {
            FRefs head{imod, inat};
            // The head refers to the property array itself, so the four constants land directly in
            // vprop(1) to vprop(4).
            for (int32_t k = 1; k <= 4; ++k) head.emplace_back(vprop(k));
            read_triplet_table(place, imod == 3 ? kNonLinearLabel : "IMOD=40,INAT+ points", head, imod, kprop,
                               vprop, "PREL21");
            check_model_data(vprop, imod, 3, "PREL21", g);
            n = kprop(3);
        } else if (imod == 90 || imod == 96) {
            // This reader takes several records and makes its own checks. It leaves n at 0, as its
            // printout works from kprop.
            read_porous_medium(place, kprop, vprop, imod);
        } else {
            const ModelRecord record = model_record(imod);
            if (record.count < 0) ervali("PREL21", "IMOD", imod);
            if (imod == 10 && inat == 1)
                stop_at_once({" le modele choisi (IMOD=10) n'est disponible que pour des problemes axisymetriques"});
            // For model 4 the list holds 2 + 11 = 13 references. IMOD and INAT are simply read a
            // second time into the same variables.
            FRefs refs{imod, inat};
            for (int32_t k = 1; k <= record.count; ++k) refs.emplace_back(vprop(k));
            read_record(place, record.label, refs);
            finish_parameter_model(kprop, vprop, imod, 3, soil, "PREL21", g);
        }
    }

    // Reading and checking are complete by now, so mexe = 0 suppresses only the listing.
    if (esexe.mexe == 0) return;
    int32_t nel = 0;
    if (!print_group_heading(c, "TITREFAM21", activity, nel)) return;
    if (kprop(2) == 1 || kprop(2) == 2) aftitr(kprop(2) == 1 ? "CALCULPLAN" : "CALCULAXIS", 11, 1, " ");
    afflbl(2);
    aftitr("CARACTPHYS", 6, 4, "-");
    afflbl(2);
    // From here on the stored code counts, not imod: imod is still 8 for a converted model 8, and
    // still 0 when no record was read.
    if (kprop(1) == 90 || kprop(1) == 96)
        print_porous_medium(kprop, vprop);
    else
        print_model(kprop(1), vprop, n, soil);
    if (infinite_model(kprop(1))) print_infinite(kprop(1), vprop);
    // The connectivity listing needs the higher print level and the element count nel, which
    // print_group_heading has set.
    if (esexe.mexe >= 2) {
        aftinu(21, 3);
        numv2d(nel, *c.ktrav, *c.knte, *c.kpnte);
    }
}

} // namespace voran
