// Group reader of element family 22 (3D diffusion, prefix DT): the group's
// model record, the sizes its elements need, the kind of unknown of the
// model (record tcdtnl) and the group's printout.
//
//   KPROP(1) IMOD (a group given as model 8 is stored as model 7), KPROP(2)
//   1; KPROP(3) the table size of models 3, 40 and 44.  VPROP(1..n) the
//   model's reals in the order of the record: the tensor KX, KY, KZ, KXY,
//   KYZ, KXZ first for most models, the capacity or the first parameter in
//   word 7; model 8 converted to the values of model 7.
//
// Every model record begins again with IMOD: IMOD is read, then the record
// is read again whole by the model.  The infinite elements (DTI...) take
// the decay laws 110, 111, 210 and 211 of the 3D infinite shapes, with the
// record of model 1.
#include "families/diffusion/diffusion_groups.hpp"
#include "families/diffusion/family22.hpp"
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

// The reals of a model record after IMOD, with its label.
ModelRecord model_record(int32_t imod) {
    // Seven reals are the six tensor terms and the capacity in word 7. calk22 and calc22 read that
    // same layout for these models, so the three places have to change together.
    if (imod == 1 || imod == 2 || infinite_decay_3d(imod)) return {7, "IMOD(=1 OU 2) + params"};
    switch (imod) {
    case 88: return {4, "IMOD=88 + 4 params"};
    // Six tensor terms, word 7 and the seven parameters that print_model lists from word 8: 6 + 1
    // + 7 = 14.
    case 4: return {14, "IMOD=4+14 params (pre-prog)"};
    // Words 7 and 8 are the dispersion coefficients ALPHA and BETA of dispersion_tensor, which
    // pushes the capacity to word 9. calc22 makes the same exception for model 6.
    case 6: return {9, "IMOD=6 + 9 param (conv-diff)"};
    // No tensor is read here: cakn22 builds an isotropic one from word 3, or from word 4 where the
    // node is below the freezing temperature.
    case 7: return {5, "IMOD=7 + 5 param (conv-diff)"};
    // Eight reals are read, but they do not stay in this layout: finish_parameter_model turns them
    // into the values of model 7.
    case 8: return {8, "IMOD=8 + 8 param (gelsol)"};
    // After the tensor and the capacity come the conductivity and spacing of the fractures (8, 9),
    // the point on the axis (10 to 12) and the angles in degrees (13 to 15), as chevron_tensor
    // reads them.
    case 10: return {15, "IMOD=10 + 15 param(chevrons)"};
    case 41: return {15, "IMOD=41  +15 params \"OSMEL\""};
    case 42: return {14, "IMOD=42  +14 params \"OSMEL\""};
    case 43: return {14, "IMOD=43 +14 par.vanG/Gardner"};
    case 44: return {14, "IMOD=44 +14 par.vanG/Gardner"};
    // A count of -1 marks an IMOD without a fixed-length record, and prel22 turns it into an input
    // error. Models -3, -4, 3 and 40 are read by other branches and do not come through here.
    default: return {-1, ""};
    }
}

// The decay laws 1/r**2 and exponential have no 3D infinite shapes.
[[noreturn]] void refuse_decay(int32_t imod) {
    // The message is printed in French and in English before the error is recorded.
    const std::string code = std::to_string(imod);
    print_empty_line();
    print_message(" **** IMOD = " + code +
                  " : les elements infinis 3D ne connaissent que les decroissances 110, 111, 210 et 211 ****");
    print_message(" **** IMOD = " + code + ": the 3D infinite elements have only the decay laws 110, 111, 210 and 211 ****");
    gsterr("PREL22", 1001, 1);
    // The throw is what keeps the [[noreturn]] promise, whatever gsterr does before it.
    throw RunStop{exit_status_for_code(1001)};
}

// ---------------------------------------------------------------- print

constexpr const char *kReferenceTensor =
    "(/,1P,15X,'Coefficients du tenseur de diffusivite de reference :',/,15X,'     KX..................................(AKX)"
    "=',E12.5,/,15X,'     KY..................................(AKY)=',E12.5,/,15X,'     KZ.............................."
    "....(AKZ)=',E12.5,/,15X,'     KXY................................(AKXY)=',E12.5,/,15X,'     KYZ................"
    "................(AKYZ)=',E12.5,/,15X,'     KXZ................................(AKXZ)=',E12.5,/,15X,'Coefficient d'"
    "'emmagasinement de ref. .....(CE)=',E12.5,/)";
// Nine fields in the order of the record, ALPHA and BETA before the capacity. There is no 1P scale
// factor here, so 2.5 prints as 0.25000E+01, where the formats with 1P give 2.50000E+00.
constexpr const char *kConvection =
    "(//,15X,'Coefficients du tenseur de diffusion lineaire :',/,15X,'     KX...................................(AKX)='"
    ",E12.5,/,15X,'     KY...................................(AKY)=',E12.5,/,15X,'     KZ..............................."
    "....(AKZ)=',E12.5,/,15X,'     KXY.................................(AKXY)=',E12.5,/,15X,'     KYZ................."
    "................(AKYZ)=',E12.5,/,15X,'     KXZ.................................(AKXZ)=',E12.5,/,15X,'Coefficients d"
    "u tenseur de dispersion :',/,15X,'     ALPHA Parallele....................(ALPHA)=',E12.5,/,15X,'     ALPHA Orthog"
    "onal....................(BETA)=',E12.5,/,15X,'Coefficient d''emmagasinement...............(CE)=',E12.5,/)";
// Fifteen fields, one for each real of model 10, in record order. Moving a label without moving
// its word in chevron_tensor would print a value under the wrong name.
constexpr const char *kChevron =
    "(//,1P,15X,'Tenseur de permeabilite initial:',/,15X,'  KX......................................(AKX)=',E12.5,/,"
    "15X,'  KY......................................(AKY)=',E12.5,/,15X,'  KZ......................................(AKZ"
    ")=',E12.5,/,15X,'  KXY....................................(AKXY)=',E12.5,/,15X,'  KYZ............................"
    "........(AKYZ)=',E12.5,/,15X,'  KXZ....................................(AKXZ)=',E12.5,/,15X,'  Coeff d emmagasine"
    "ment...................(CE)=',E12.5,/,15X,'Permeabilite des fractures:',/,15X,'  Conductivite (isotrope) du plan ."
    ".......(CF)=',E12.5,/,15X,'  Espacement entre fractures ..............(D)=',E12.5,/,15X,'Orientation des chevrons"
    ":',/,15X,'  Coord X d un point de l axe de la galerie.(X)=',E12.5,/,15X,'  Coord X d un point de l axe de la gale"
    "rie.(Y)=',E12.5,/,15X,'  Coord X d un point de l axe de la galerie.(Z)=',E12.5,/,15X,'  1er angle definissant l ax"
    "e de la galerie.(A)=',E12.5,/,15X,'  2e angle definissant l axe de la galerie..(B)=',E12.5,/,15X,'  Angle entre la"
    " radiale et le plan d ortho.(C)=',E12.5,/,15X,'(sens positif : celui de l axe de la galerie)',/)";
// This is only the first part of a format: nine fields, then an open 15X and no closing
// parenthesis. It has to be joined to kSandCoefficients or kClayCoefficients before use.
constexpr const char *kPermeabilityTensor =
    "(//,15X,'Coefficients du tenseur de permeabilite :',/,15X,'     KX...................................(AKX)=',E12."
    "5,/,15X,'     KY...................................(AKY)=',E12.5,/,15X,'     KZ...................................(AK"
    "Z)=',E12.5,/,15X,'     KXY.................................(AKXY)=',E12.5,/,15X,'     KYZ..........................."
    "......(AKYZ)=',E12.5,/,15X,'     KXZ.................................(AKXZ)=',E12.5,/,15X,'Porosite efficace....."
    ".....................(Ne)=',E12.5,/,15X,'Degre de saturation irreductible........(Srirr)=',E12.5,/,15X,'Degre de "
    "saturation naturelle............(Srsn)=',E12.5,/,15X,";
// Six fields that continue kPermeabilityTensor and close its parenthesis, giving 9 + 6 = 15 values
// for model 41.
constexpr const char *kSandCoefficients =
    "'Coefficient.................................(A)=',E12.5,/,15X,'Coefficient.................................(B)"
    "=',E12.5,/,15X,'Coefficient.................................(C)=',E12.5,/,15X,'Coefficient......................."
    ".........(Ae)=',E12.5,/,15X,'Coefficient................................(Be)=',E12.5,/,15X,'Coefficient........"
    "........................(Ce)=',E12.5,/)";
// Five fields that close the same opening part, giving 9 + 5 = 14 values for model 42.
constexpr const char *kClayCoefficients =
    "'Coefficient.............................(alpha)=',E12.5,/,15X,'Coefficient..............................(beta)"
    "=',E12.5,/,15X,'Coefficient................................(Ae)=',E12.5,/,15X,'Coefficient......................."
    ".........(Be)=',E12.5,/,15X,'Coefficient................................(Ce)=',E12.5,/)";
// Fourteen fields shared by models 43 and 44: the tensor, five words for the water content law,
// two for the relative permeability and the reference pressure.
constexpr const char *kVanGenuchten =
    "(//,1P,15X,'Coefficients du tenseur de permeabilite :',/,15X,'     KX...................................(AKX)=',E"
    "12.5,/,15X,'     KY...................................(AKY)=',E12.5,/,15X,'     KZ...................................("
    "AKY)=',E12.5,/,15X,'     KXY.................................(AKXY)=',E12.5,/,15X,'     KYZ........................"
    ".........(AKYZ)=',E12.5,/,15X,'     KXZ.................................(AKXZ)=',E12.5,/,15X,' Loi de teneur en e"
    "au de van Genuchten :        ',/,15X,'     tta=tta_s dans le domaine sature (psi >0)  ',/,15X,'     tta=tta_r+(t"
    "ta_s-tta_r)/[1+(alpha x)**n]**m',/,15X,'     avec x = - psi / Po                        ',/,15X,'     Teneur en e"
    "au vol a saturation....(THETAS)=',E12.5,/,15X,'     Teneur en eau vol residuelle......(THETAR)=',E12.5,/,15X,'  "
    "   Coefficient........................(alpha)=',E12.5,/,15X,'     Exposant ..............................(n)=',E"
    "12.5,/,15X,'     Exposant ..............................(m)=',E12.5,/,15X,'Loi de permeabilite relative de Gardne"
    "r  :      ',/,15X,'     kr = 1 dans le domaine sature (psi >0)     ',/,15X,'     kr = 1/[1+ (A x)**N]           "
    "            ',/,15X,'     Coefficient............................(A)=',E12.5,/,15X,'     Exposant..............."
    "................(N)=',E12.5,/,15X,'Pression de reference......................(PO)=',E12.5,/)";

// The values v(1..count) under a format literal.
void formatted_values(const std::string &format, FView<double> v, int32_t count) {
    // One item is queued for each value, so count has to equal the number of E12.5 fields in the
    // format, for example 7 with kReferenceTensor.
    FItems items;
    for (int32_t k = 1; k <= count; ++k) items.emplace_back(v(k));
    fwrite_items(esexe.listing_unit, format, items);
}

// Prints from the stored words, not from the input record. n matters only to models 3, 40 and -3,
// and soil only to model 7.
void print_model(int32_t imod, FView<double> v, int32_t n, const std::vector<double> &soil) {
    switch (imod) {
    case 1: labelled_model("CTHERMIQUE", "COEFTENSCD", v, 3, {"CAPCICALOR"}); return;
    case 2: labelled_model("ECOUMILPOR", "COEFTENSPE", v, 3, {"COEFFEMMAG"}); return;
    case 3: print_triplet_model("MODNONLINE", "COEFTENSPE", "COEFFEMMAG", "DEFDIFTRIP", v, 3, n, 55); return;
    case 40: print_triplet_model("ECOUMPORNS", "CTENPERSAT", "POROSEFFIC", "DEFPERTRIP", v, 3, n, 55); return;
    case 4:
        aftitr("ECOUMPORNS", 11, 2, " ");
        afflbl(2);
        aftitr("CTENPERSAT", 16, 1, " ");
        tensor_lines(v, 3);
        afvalr("POROSEFFIC", v(7), 45, 16);
        // The seven labels take words 8 to 14 in order, which completes the record of model 4.
        parameter_lines(v, 8,
                        {"NSATCOEFFA", "NSATCOEFFB", "NSATCOEFFC", "NSATCOEFFD", "NSCOEFFCER", "NSCOEFFCES", "PRESSREFER"});
        afflbl(1);
        return;
    case -3:
        print_nonlinear_count(n);
        formatted_values(kReferenceTensor, v, 7);
        print_nonlinear_laws();
        return;
    case -4: print_humidity_model(v, 3); return;
    case 6:
        heading({kConvectionHeading});
        formatted_values(kConvection, v, 9);
        return;
    case 7: print_frost(v, soil); return;
    case 10:
        heading({kChevronHeading});
        formatted_values(kChevron, v, 15);
        return;
    case 41:
        heading({kUnsaturatedHeading, kSandHeading});
        // The std::string conversion is needed because two character pointers cannot be added. The
        // joined text is one complete format.
        formatted_values(std::string(kPermeabilityTensor) + kSandCoefficients, v, 15);
        return;
    case 42:
        heading({kUnsaturatedHeading, kClayHeading});
        formatted_values(std::string(kPermeabilityTensor) + kClayCoefficients, v, 14);
        return;
    case 43:
    case 44:
        heading({kUnsaturatedHeading, kVanGenuchtenHeading});
        formatted_values(kVanGenuchten, v, 14);
        // Model 44 prints the same parameters as model 43 and then its points; 15 is the first
        // word after the fourteen parameters.
        if (imod == 44) print_van_genuchten_points(v, 15);
        return;
    // The decay laws end here without output, since prel22 prints them through print_infinite.
    // Model 88 has no printout of its own either.
    default: return;
    }
}

// The decay laws share the record of model 1, so the tensor is in words 1 to 6 and the capacity in
// word 7; only the heading depends on the law.
void print_infinite(int32_t imod, FView<double> v) {
    print_infinite_heading(imod);
    afflbl(2);
    aftitr("COEFTENSCD", 16, 1, " ");
    tensor_lines(v, 3);
    afvalr("CAPCICALOR", v(7), 50, 16);
    afflbl(1);
}

} // namespace

// Sets the sizes, then fills KPROP and VPROP according to the group's activity word, and prints
// last from what was stored. The evaluators later choose their law from KPROP(1), so it has to
// agree with the layout left in VPROP.
void prel22(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg;

    // Done before the activity is looked at, so a group that reads no model still counts in the
    // sizes.
    raise_group_sizes(c, 3, 6723);
    kprop(2) = 1;

    // With 0 the group gets a null model and with 1 its record is read. For another value KPROP(1)
    // and VPROP keep what they held on entry, and the printout uses that.
    const int32_t activity = kprop(ncg - 1);
    int32_t imod = 0, n = 0;
    std::vector<double> soil; // model 8's record as read
    if (activity == 0) {
        kprop(1) = 1;
        // Seven zeros make a complete record of model 1, so the conductivity and the capacity
        // evaluate to zero instead of using leftover words.
        for (int32_t k = 1; k <= 7; ++k) vprop(k) = 0.0;
    } else if (activity == 1) {
        const RecordPlace place{"ELEM", "PROP", g};
        read_values(place, "IMOD", imod);
        // The length of the record depends on IMOD, so it cannot be read whole at first. Without
        // the backspace the next read would start after this record and miss its parameters.
        io_backspace(esexe.data_unit);
        // Takes IMOD as given, before a model 8 is converted. The record is shared, so each active
        // group of this family that is read overwrites it.
        tcdtnl.value = unknown_kind(imod, 3);
        kprop(1) = imod;
        if (imod == -3 || imod == -4) {
            // The laws read the tensor and 1 (-3) or 6 (-4) values after it.
            read_counted_model(place, "IMOD(=-3 OU -4) + params", FRefs{imod}, imod == -3 ? 7 : 12, vprop, n,
                               "PREL22");
        } else if (imod == 3 || imod == 40) {
            // The references point into VPROP itself, so the read fills IMOD and words 1 to 7 in
            // place, without a copy afterwards.
            FRefs head{imod};
            for (int32_t k = 1; k <= 7; ++k) head.emplace_back(vprop(k));
            read_triplet_table(place, imod == 3 ? "IMOD(=3) + params" : "IMOD=40 + points", head, imod, kprop, vprop,
                               "PREL22");
            check_model_data(vprop, imod, 6, "PREL22", g);
            // KPROP(3) holds the table size only once read_triplet_table has run; the printout
            // needs it as n.
            n = kprop(3);
        } else if (infinite_model(imod) && !infinite_decay_3d(imod)) {
            // Tested before model_record so that a known decay law without a 3D shape gets its own
            // message, not the general error for an unknown IMOD.
            refuse_decay(imod);
        } else {
            const ModelRecord record = model_record(imod);
            if (record.count < 0) ervali("PREL22", "IMOD", imod);
            // IMOD comes first because the record is read again from its start. For model 6 the
            // list has ten items: IMOD and VPROP(1) to VPROP(9).
            FRefs refs{imod};
            for (int32_t k = 1; k <= record.count; ++k) refs.emplace_back(vprop(k));
            read_record(place, record.label, refs);
            // Has to follow read_record, since it works on the words just read. It also receives
            // KPROP, where a model 8 becomes model 7, and soil, which print_frost uses later.
            finish_parameter_model(kprop, vprop, imod, 6, soil, "PREL22", g);
        }
    }

    // Everything above has already been stored, so the print level changes the listing but not the
    // data of the group.
    if (esexe.mexe == 0) return;
    int32_t nel = 0;
    if (!print_group_heading(c, "TITREFAM22", activity, nel)) return;
    afflbl(1);
    aftitr("CARACTPHYS", 6, 4, "-");
    afflbl(2);
    // KPROP(1) is passed instead of the local imod, because imod stays 0 for a group that reads no
    // record and would still be 8 after a conversion to model 7.
    print_model(kprop(1), vprop, n, soil);
    if (infinite_model(kprop(1))) print_infinite(kprop(1), vprop);
    if (esexe.mexe >= 2) {
        // The connectivity of the group's elements is listed only from print level 2 upwards.
        aftinu(22, 3);
        numv3d(*c.knte, *c.kpnte, *c.kpgre, elem.nelt, g);
    }
}

} // namespace voran
