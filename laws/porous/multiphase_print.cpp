// Listing print of the material data of a family-47 group: mechanical,
// hydrogeological and thermal blocks of the six multiphase models, walking
// the parameter vector in the order of multiphase_layout.  The texts are
// fixed French texts of the formats; every parameter line is 15 blanks, a
// 49-character label and the value in E12.5.
#include "laws/porous/multiphase.hpp"

#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"

#include <string>
#include <vector>

namespace voran {

namespace {

namespace ly = multiphase_layout;

// fmt is a Fortran-style format made of literals and spacing alone, since no item goes with it. An
// apostrophe inside a quoted text must be doubled, or it would close the literal early.
void put(const std::string &fmt) { fwrite(esexe.listing_unit, fmt); }

// Lines "15X,label,E12.5" for the labels, the values from vprop(pos) on;
// pos moves past them.  `lead` goes before the first line.
void lines(const std::vector<std::string> &labels, FView<double> vprop, int32_t &pos, const std::string &lead = "") {
    // The whole block becomes one format and one write, with one E12.5 and one item per label.
    // lead is pasted in front as it stands, so when not empty it must end with its own comma.
    std::string fmt = "(" + lead;
    FItems items;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (k > 0) fmt += "/,";
        // The label is pasted between quotes, so its apostrophes must already be doubled, as in
        // "Module d''Young".
        fmt += "15X,'" + labels[k] + "',E12.5,";
        items.emplace_back(vprop(pos++));
    }
    // Overwrites the trailing comma with the closing parenthesis. This relies on at least one
    // label: with none and no lead, it would replace the opening parenthesis.
    fmt.back() = ')';
    fwrite_items(esexe.listing_unit, fmt, items);
}

// Label padded with dots to the 49 characters of the printout.
std::string dotted(const std::string &text, const std::string &tag) {
    // For example "Coefficient de conductivite selon OX" has 36 characters and "(kX)=" has 5, so 8
    // dots are added. A text and tag already longer than 49 together are left uncut.
    std::string s = text;
    while (s.size() + tag.size() < 49) s += '.';
    return s + tag;
}

// The number of labels also decides how many values lines() consumes: 3 in 2D, 6 for any other
// ndim. The order must stay that of the stored tensor, diagonal terms first.
std::vector<std::string> permeability_labels(int32_t ndim) {
    if (ndim == 2)
        return {"Coefficient selon OX........................(KX)=", "Coefficient selon OY........................(KY)=",
                "Coefficient selon OXY......................(KXY)="};
    return {"Coefficient selon OX........................(KX)=", "Coefficient selon OY........................(KY)=",
            "Coefficient selon OZ........................(KZ)=", "Coefficient selon OXY......................(KXY)=",
            "Coefficient selon OYZ......................(KYZ)=", "Coefficient selon OXZ......................(KXZ)="};
}

// Conductivity labels, divided by T0 (suffix "/T0") or not.
std::vector<std::string> conductivity_labels(int32_t ndim, const std::string &suffix) {
    // Same component order and counts as the permeabilities, so pos advances by 3 or 6 here too.
    const std::vector<std::string> axes =
        ndim == 2 ? std::vector<std::string>{"X", "Y", "XY"} : std::vector<std::string>{"X", "Y", "Z", "XY", "YZ", "XZ"};
    std::vector<std::string> out;
    for (const std::string &a : axes) out.push_back(dotted("Coefficient de conductivite selon O" + a, "(k" + a + suffix + ")="));
    return out;
}

// Per-phase lines "fluide i<dots>(TAGi)=" with the dots of the printout.
void per_fluid(const std::string &dots, const std::string &tag, FView<double> vprop, int32_t &pos, int32_t nph) {
    // Each fluid is a write of its own. i is passed twice, once for "fluide i" and once for the
    // digit after the tag. Callers give one dot less for each extra letter of the tag, which keeps
    // the values in one column.
    for (int32_t i = 1; i <= nph; ++i)
        fwrite(esexe.listing_unit, "(15X,'fluide ',I1,'" + dots + "(" + tag + "',I1,')=',E12.5)", i, i,
               vprop(pos++));
}

// Microscopic data of the three fluids: the liquid's, the vapour's and the
// air's reference pressures, T0, the gases' heats, the latent heat and Mu.
void three_fluids(FView<double> v, int32_t &pos) {
    put("(/,10X,'* * DONNEES DE 3 FLUIDES A L''ECHELLE MICROSCOPIQUE * *',////,"
        "15X,'Fluide 1       : liquide incompressible',/,"
        "15X,'Fluides 2 et 3 : melanges de gaz parfaits (vapeur+air)')");
    // Takes eight consecutive values from pos on. impens calls this after its thermal block and
    // impmic from the first word, so both vectors must hold these eight in the same order.
    lines({"Pression de reference du liquide...........(P0l)=", "Pression de reference de la vapeur.........(P0v)=",
           "Pression de reference de l''air.............(P0a)=", "Temperature ABSOLUE de reference (Kelvin)...(T0)=",
           "Chaleur massique a pr. cste de la vapeur...(Cpv)=", "Chaleur massique a pr. cste de l''air.......(Cpa)=",
           "Chaleur latente de changement de phase a T0. (L)=", "Coef. de la loi de changement de phase......(Mu)="},
          v, pos, "/,");
}

} // namespace

// pos is the only link between a label and its value, so the print order is also the reading
// order. Dropping, adding or moving a block shifts every value printed after it.
void impens(FView<int32_t> kprop, FView<double> vprop, int32_t ndim, int32_t nph) {
    const int32_t imod = kprop(1);
    // A model that satisfies none of these three tests gets the headings and the three mechanical
    // values only.
    const bool linear = imod == 1;
    const bool three = ly::three_fluid(imod);
    const bool two = ly::liquid_gas(imod);
    int32_t pos = 1;

    // The repeat count of the underline equals the length of the title, here 36, so the two change
    // together.
    put("(10X,'1) LOI DE COMPORTEMENT MACROSCOPIQUE',/,10X,36('='),///)");
    put("(5X,'CARACTERISTIQUES MECANIQUES',/,5X,27('-'),//)");
    lines({"Masse volumique.............................(PV)=", "Module d''Young draine....................(YOUNG)=",
           "Coefficient de poisson draine............(POISS)="},
          vprop, pos, "//,");

    put("(//,5X,'CARACTERISTIQUES HYDROGEOLOGIQUES',/,5X,33('-'),//)");
    // This branch consumes 11 values in 2D (5 + 1 + 3 + 2) and 14 in 3D, which leaves pos at 15 or
    // 18 for T0 in the thermal block.
    if (two) {
        lines({"Masse volumique du liquide.................(ROl)=", "Pression de reference du liquide...........(P0l)=",
               "Inverse du module de compression du liquide.(Cl)=", "Masse volumique du gaz.....................(ROg)=",
               "Pression de reference du gaz...............(P0g)="},
              vprop, pos, "/,");
        lines({"Porosite totale initiale...................(POR)="}, vprop, pos, "/,");
        put("(/,15X,'Tenseur de permeabilite intrinseque :')");
        lines(permeability_labels(ndim), vprop, pos);
        lines({"Viscosite dynamique du liquide.............(Mul)=", "Viscosite dynamique du gaz.................(Mug)="},
              vprop, pos, "/,");
    } else if (linear || three) {
        put("(/,15X,'Masses volumiques (RO):')");
        per_fluid("...................................", "RO", vprop, pos, nph);
        if (linear) {
            put("(/,15X,'Porosites initiales (POR):')");
            per_fluid("..................................", "POR", vprop, pos, nph);
            // With nph = 3 the six terms come as N11, N22, N33, N12, N23, N13. Only i <= j is
            // read, nph (nph + 1) / 2 values in all.
            put("(/,15X,'Matrice des modules de compressibilite de Biot (N):')");
            // Pairs in the order of storage: the diagonal, then the next ones.
            for (int32_t d = 0; d < nph; ++d)
                for (int32_t i = 1; i + d <= nph; ++i)
                    fwrite(esexe.listing_unit, "(58X,'(N',I1,I1,')=',E12.5)", i, i + d, vprop(pos++));
            put("(/,15X,'Matrices des tenseurs de permeabilite (K):')");
            for (int32_t d = 0; d < nph; ++d)
                for (int32_t i = 1; i + d <= nph; ++i) {
                    // A full tensor follows for each pair before the next pair begins. With nph =
                    // 3 in 2D that makes 6 x 3 = 18 values.
                    fwrite(esexe.listing_unit, "(/,15X,'Tenseur de permeabilite (K',I1,I1,'):')", i, i + d);
                    lines(permeability_labels(ndim), vprop, pos);
                }
            put("(/,15X,'Coefficients de Biot (b):')");
            per_fluid("....................................", "b", vprop, pos, nph);
        } else {
            // Fluids 2 and 3 share one porosity here, so two values are read whatever nph is. The
            // subheading travels in the lead, whose last slash puts the first label on a new line.
            lines({"fluide 1..................................(PORL)=",
                   "fluide 2 ou 3 (melange)...................(PORG)="},
                  vprop, pos, "/,15X,'Porosites initiales (POR):',/,");
            // A single coefficient stands under the matrix heading, where the linear model reads a
            // full set of pairs.
            lines({"Coefficient initial du liquide (fluide 1)..(NLL)="}, vprop, pos,
                  "/,15X,'Matrice des modules de compressibilite de Biot (N):',/,");
            put("(/,15X,'Tenseur de permeabilite du fluide 1 :')");
            lines(permeability_labels(ndim), vprop, pos);
            put("(/,15X,'Tenseur de permeabilite du melange des fluides 2+3 :')");
            lines(permeability_labels(ndim), vprop, pos);
            put("(15X,'Tenseur de diffusion relatif ( Fick ) des fluides 2-3 :')");
            lines(permeability_labels(ndim), vprop, pos);
        }
    }

    put("(//,5X,'CARACTERISTIQUES THERMIQUES',/,5X,27('-'),//)");
    if (two) {
        lines({"Temperature ABSOLUE de reference (Kelvin)...(T0)="}, vprop, pos, "/,");
        lines({"Chaleur volumique a def. cste drainee......(CE0)=", "Chaleur massique a pr. cste du liquide.....(Cpl)=",
               "Chaleur massique a pr. cste du gaz.........(Cpg)="},
              vprop, pos, "/,");
        // The conductivities are printed undivided here, T0 having been read just before; the
        // other branch labels them as already divided by T0.
        lines(conductivity_labels(ndim, ""), vprop, pos, "/,");
        lines({"Coef. de dilatation vol. du liquide.....(3*alpl)="}, vprop, pos, "/,");
    } else if (linear || three) {
        lines({"Chaleur volumique a def. cste drainee...(CE0/T0)="}, vprop, pos,
              "/,15X,'Rapport, par la temperature de reference T0, de:',/,");
        lines(conductivity_labels(ndim, "/T0"), vprop, pos, "/,");
        lines({"Chaleur latente des deformations drainees...(a0)="}, vprop, pos,
              "/,15X,'Rapport, par la temperature de reference T0, de:',/,");
        put("(/,15X,'Chaleurs latentes de pression a def. constantes (3*am):')");
        per_fluid(".................................", "3*am", vprop, pos, nph);
    }
    // Must stay last: the microscopic data continue at the word where the thermal block stopped.
    if (three) three_fluids(vprop, pos);
}

// values is a vector of its own, read from word 1 and independent of the position reached in
// impens. A selector other than 1, 2 or 3 prints the title alone.
void impmic(int32_t selector, FView<double> values, int32_t nfluid) {
    put("(10X,'2) LOI DE COMPORTEMENT MICROSCOPIQUE',/,10X,36('='),///)");
    int32_t pos = 1;
    if (selector == 1) {
        three_fluids(values, pos);
    } else if (selector == 2) {
        // One block per property, one line per fluid at column 41.
        const char *blocks[3][2] = {{"Module de compressibilite (K):", "........(K"},
                                    {"Chaleur massique a pr. cste sur T0 (Cp/T0):", "....(Cp"},
                                    {"Coefficient de dilatation cubique (3*alp):", "....(3*alp"}};
        // The values are grouped by property, then by fluid. With nfluid = 2, words 1 and 2 are K1
        // and K2, and word 3 is the first Cp/T0; 3 nfluid words are read in all.
        for (const auto &b : blocks) {
            put(std::string("(/,15X,'") + b[0] + "')");
            for (int32_t i = 1; i <= nfluid; ++i)
                fwrite(esexe.listing_unit, std::string("(40X,'du fluide ',I1,'") + b[1] + "',I1,')=',E12.5)", i, i,
                       values(pos++));
        }
    } else if (selector == 3) {
        // The labels of the two-fluid data take the texts and the dots of
        // their three-fluid and liquid-gas siblings.
        put("(/,10X,'* * DONNEES DE 2 FLUIDES A L''ECHELLE MICROSCOPIQUE * *',//)");
        // dotted() fills the first label with 12 dots (31 + 12 + 6 = 49), in line with the labels
        // written out by hand.
        lines({dotted("Pression de reference du fluide", "(P0f)="), "Pression de reference du gaz...............(P0g)=",
               "Temperature ABSOLUE de reference (Kelvin)...(T0)=", "Chaleur massique a pr. cste du gaz.........(Cpg)="},
              values, pos, "/,");
    }
}

} // namespace voran
