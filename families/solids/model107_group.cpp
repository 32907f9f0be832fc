// Group data of material model 107 (the concrete of the swelling modules)
// in the solid families: the readers lec107 (module ALKA in the study) and
// lec107_rgib (module RGIB), and their printers imp107, imp107_rgib, that
// prel01 and prel02 call.  The layout of KPROP and VPROP is in
// laws/concrete/swelling_concrete.hpp.
//
// Records of a group: the indicators (IMOD, [INAT,] ILOIP, ILOIV, IAAR and,
// for RGIB, ICHIM, IHUM, IANI, IRET, IENDO), the law record LOIAFF, LOICOE,
// the reals, then for RGIB the two reals of IRET = 2 and of IENDO = 2, and
// the thickness of a plane-stress 2D group.
#include "families/solids/solid_groups.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/swelling_concrete.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace voran {

namespace {

constexpr const char *kAlka = "LEC107";
constexpr const char *kRgib = "LEC107_RGIB";

// The refusals of the readers: their lines, then gsterr (code 9999, mode 1).
[[noreturn]] void refuse(const char *routine, std::initializer_list<const char *> lines) {
    for (const char *line : lines) wlig("l+e", line);
    gsterr(routine, 9999, 1);
    throw RunStop{exit_status_for_code(9999)};
}

// Reals of the classical model `law` used as criterion or viscosity law.
// A model without parameters of its own (row 3) is not available, and
// neither is one the table does not hold (row 0), which would take three
// reals off the count.
int32_t law_reals(bool rgib, int32_t law) {
    if (law == 0) return 0;
    const int32_t n = jalka(law) - 3;
    if (n > 0) return n;
    const int lu = esexe.listing_unit;
    afflbl(2);
    fwrite(lu, "(15X,' Le modele materiel numero ',I3)", law);
    if (rgib)
        fwrite(lu, "(15X,' n''est pas disponible dans le module RGIB')");
    else
        fwrite(lu, "(15X,' n''est pas disponible dans le module ALKA')");
    afflbl(rgib ? 3 : 2);
    const char *routine = rgib ? kRgib : kAlka;
    gsterr(routine, 9999, 1);
    throw RunStop{exit_status_for_code(9999)};
}

// The reference temperature TEMPO (degrees Celsius, the kinetics divide by
// TEMPO + 273.15), the characteristic time TAUC and the latency time TAUL of
// the reaction from slot `first`.  The rate form advances in sub-steps of
// TAUC / 10 and the closed form divides by TAUC: TAUC is positive; a
// latency is not negative.
void check_reaction_times(const char *routine, int32_t igr, FView<double> vprop, int32_t first) {
    check_group_range(routine, igr, "TEMPO", vprop(first), ValueRange{-273.15, HUGE_VAL, false, true});
    check_group_range(routine, igr, "TAUC", vprop(first + 1), above(0.0));
    check_group_range(routine, igr, "TAUL", vprop(first + 2), at_least(0.0));
}

// The rate form of the reaction (TEMPO, TAUC, TAUL ending at slot `last`).
// A block of three zeros is the group without reaction and stays valid.
void check_rate_form(const char *routine, int32_t igr, FView<double> vprop, int32_t last) {
    const double tempo = vprop(last - 2), tauc = vprop(last - 1), taul = vprop(last);
    if (std::fabs(tempo) + std::fabs(tauc) + std::fabs(taul) < 1e-20) return;
    check_reaction_times(routine, igr, vprop, last - 2);
}

// The sulfate block TSEUIL, EA, AMP, RGP ending at slot `last`: the
// reaction's amplitude integrates AMP exp(-(EA / RGP) / (T - TSEUIL)) over
// the temperature history, so the activation energy and the amplitude are
// not negative and the gas constant is positive.
void check_sulfate_block(int32_t igr, FView<double> vprop, int32_t last) {
    check_group_range(kRgib, igr, "EA", vprop(last - 2), at_least(0.0));
    check_group_range(kRgib, igr, "AMP", vprop(last - 1), at_least(0.0));
    check_group_range(kRgib, igr, "RGP", vprop(last), above(0.0));
}

void too_many_reals(const char *routine) {
    afflbl(2);
    fwrite(esexe.listing_unit, "(A)", " Le nombre total de caracteristiques depasse le maximum autorise !!");
    gsterr(routine, 9999, 1);
    throw RunStop{exit_status_for_code(9999)};
}

// The law record: read, kept as law 1 whatever it holds.
void read_law_codes(const RecordPlace &place) {
    read_values(place, "LOIAFF,LOICOE", aar.loiaff, aar.loicoe);
    aar.loiaff = 1;
    aar.loicoe = 1;
}

// A real without a vocabulary key: its data name, dots up to the column of
// the labelled lines' "=", then the value.
void named_value(const std::string &name, double value) {
    std::string label = name + ' ';
    label.resize(48, '.');
    fwrite(esexe.listing_unit, "(15X,A,' =',1PE12.5)", label, value);
}

// Title, elastic reals and criterion, common to both printers.
void print_head(FView<int32_t> kprop, FView<double> vprop) {
    const int32_t iloip = kprop(3);
    aftitr("CHIMICOMEC", 11, 2, " ");
    afflbl(2);
    afvalr("MASSVOLU", vprop(1), 50, 16);
    afvalr("MODYOUNG", vprop(2), 50, 16);
    afvalr("CPOISSON", vprop(3), 50, 16);
    afflbl(1);
    if (iloip != 0) impcri(iloip, 4, jalka(iloip), vprop);
}

void print_thickness(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc) {
    if (ndimc == 2 && kprop(2) == 3) {
        afflbl(2);
        afvalr("EPAISSEURC", vprop(elem.ncm + 1), 50, 16);
    }
}

} // namespace

void lec107(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc, int32_t igr) {
    const RecordPlace place{"ELEM", "PROP", igr};
    int32_t imod = 0, inat = 0, iloip = 0, iloiv = 0;
    if (ndimc == 2)
        read_values(place, "IMOD,INAT,ILOIP,ILOIV,IAAR", imod, inat, iloip, iloiv, aar.iaar);
    else
        read_values(place, "IMOD,ILOIP,ILOIV,IAAR", imod, iloip, iloiv, aar.iaar);
    if (aar.iaar != 1) refuse(kAlka, {" ", "**** IAAR doit etre egal a 1 ****", "     ARRET du programme", " "});
    read_law_codes(place);
    // Both records are read again below.
    io_backspace(esexe.data_unit);
    io_backspace(esexe.data_unit);

    const int32_t np = law_reals(false, iloip);
    const int32_t nv = law_reals(false, iloiv);
    const int32_t nc = kalka(aar.loicoe);
    const int32_t idxch = 3 + np + nv + nc;
    const int32_t nct = idxch + 2;
    if (nct > 20) too_many_reals(kAlka);
    // The reals, the ageing threshold and the hydration degree after them.
    if (nct + 2 > elem.ncm) msgtvq(kAlka, 309, nct + 2);

    int32_t unused = 0;
    if (ndimc == 2)
        read_values(place, "(KPROP(I),I=1,4),LOITMP1", kprop(1), kprop(2), kprop(3), kprop(4), unused);
    else
        read_values(place, "IMOD,KPROP(3..4),LOITMP1", kprop(1), kprop(3), kprop(4), unused);
    int32_t unused2 = 0, unused3 = 0;
    read_values(place, "LOITMP2,LOITMP3", unused2, unused3);
    FRefs reals;
    for (int32_t k = 1; k <= nct; ++k) reals.emplace_back(vprop(k));
    read_record(place, "VPROP(I),I=1,NCT", reals);
    check_group_elasticity(kAlka, igr, "YOUNG", vprop(2), "NU", vprop(3));
    check_rate_form(kAlka, igr, vprop, idxch);

    kprop(5) = idxch;
    // The ageing threshold (a 4-byte 0.05) and the imposed hydration degree.
    vprop(nct + 1) = static_cast<double>(0.05f);
    vprop(nct + 2) = 1.0;
    if (ndimc == 2 && inat == 3) read_values(place, "EPAISSEUR", vprop(elem.ncm + 1));
    if (iloip == 47 || iloip == 48) esexe.mexe = 2;
}

void lec107_rgib(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc, int32_t igr) {
    const RecordPlace place{"ELEM", "PROP", igr};
    const char *label = ndimc == 2 ? "IMOD,INAT + 8 INDICATEURS" : "IMOD + 8 INDICATEURS";
    int32_t imod = 0, inat = 0, iloip = 0, iloiv = 0, ichim = 0, ihum = 0, iani = 0, iret = 0;
    if (ndimc == 2)
        read_values(place, label, imod, inat, iloip, iloiv, aar.iaar, ichim, ihum, iani, iret, aar.iendo);
    else
        read_values(place, label, imod, iloip, iloiv, aar.iaar, ichim, ihum, iani, iret, aar.iendo);
    if (iani > 1) refuse(kRgib, {" ", "**** Anisotropie NON VALIDEE ****", "     ARRET du programme"});
    if (aar.iaar < 1 || aar.iaar > 3)
        refuse(kRgib, {" ", "**** IAAR doit etre egal a 1, 2 ou 3 ****", "     ARRET du programme"});
    // The kinetics and the element update know couplings 1 and 2 and
    // damage options 1 and 2 only.
    if (ihum != 1 && ihum != 2)
        refuse(kRgib, {" ", "**** IHUM doit etre egal a 1 ou 2 ****", "     ARRET du programme"});
    if (aar.iendo != 1 && aar.iendo != 2)
        refuse(kRgib, {" ", "**** IENDO doit etre egal a 1 ou 2 ****", "     ARRET du programme"});
    read_law_codes(place);
    io_backspace(esexe.data_unit);
    io_backspace(esexe.data_unit);

    const int32_t np = law_reals(true, iloip);
    const int32_t nv = law_reals(true, iloiv);
    const int32_t nc = krgib(ichim);
    if (nc < 1) {
        wlig("e", "CODE DE LOI CHIMIQUE INCONNU");
        gsterr(kRgib, 9999, 1);
        throw RunStop{exit_status_for_code(9999)};
    }
    const int32_t idxch = 3 + np + nv + nc + (aar.iaar == 2 || aar.iaar == 3 ? 4 : 0);
    const int32_t nct = idxch + 2;
    const int32_t nhum = ihum == 2 ? 6 : 0;
    if (nct > 24) too_many_reals(kRgib);
    // The reals with the humidity block, the reals of IRET = 2 and IENDO = 2
    // and the two words after them (idxch + 12 to idxch + 17).
    const int32_t last = std::max(nct + nhum, idxch + 17);
    if (last > elem.ncm) msgtvq(kRgib, 309, last);
    kprop(5) = idxch;

    int32_t unused = 0;
    if (ndimc == 2)
        read_values(place, "KPRP(1..4),LTMP1,KPRP(6..10)", kprop(1), kprop(2), kprop(3), kprop(4), unused, kprop(6),
                    kprop(7), kprop(8), kprop(9), kprop(10));
    else
        read_values(place, "KPRP(1..4),LTMP1,KPRP(6..10)", kprop(1), kprop(3), kprop(4), unused, kprop(6), kprop(7),
                    kprop(8), kprop(9), kprop(10));
    int32_t unused2 = 0, unused3 = 0;
    read_values(place, "LOITMP2,LOITMP3 (IAAR<>0)", unused2, unused3);
    FRefs reals;
    for (int32_t k = 1; k <= nct + nhum; ++k) reals.emplace_back(vprop(k));
    read_record(place, "VPROP(1..NCT+NHUM)", reals);
    check_group_elasticity(kRgib, igr, "YOUNG", vprop(2), "NU", vprop(3));
    const bool sulfate = aar.iaar == 2 || aar.iaar == 3;
    const int32_t c = sulfate ? idxch - 4 : idxch;
    if (ichim == 2) {
        // The closed form of law 2 divides by TAUC and by t + ATT2 (the
        // attenuation 1 - ATT1/(t + ATT2) of times t from 0 on).
        check_reaction_times(kRgib, igr, vprop, c - 4);
        if (vprop(c - 1) != 0.0) check_group_range(kRgib, igr, "ATT2", vprop(c), above(0.0));
    } else if (ichim == 1) {
        check_rate_form(kRgib, igr, vprop, c);
    }
    if (sulfate) check_sulfate_block(igr, vprop, idxch);
    // The thresholds SALPHA, SBETA, SGAMA of the humidity power laws are
    // humidities.
    if (ihum == 2)
        for (const auto &[word, name] : {std::pair{1, "SALPHA"}, std::pair{2, "SBETA"}, std::pair{3, "SGAMA"}})
            check_group_range(kRgib, igr, name, vprop(idxch + word), between(0.0, 1.0));
    if (iret == 2) {
        read_values(place, "2 REELS VPROP(..) (IRET=2)", vprop(idxch + 12), vprop(idxch + 13));
        check_group_range(kRgib, igr, "HRET", vprop(idxch + 13), between(0.0, 1.0));
    }
    if (aar.iendo == 2) {
        // Young's modulus is multiplied by 1 - DMAX (1 - exp(-KEND xi)).
        read_values(place, "2 REELS VPROP(..) (IENDO=2)", vprop(idxch + 14), vprop(idxch + 15));
        check_group_range(kRgib, igr, "DMAX", vprop(idxch + 14), between(0.0, 1.0));
        check_group_range(kRgib, igr, "KEND", vprop(idxch + 15), at_least(0.0));
    }

    vprop(idxch + 16) = 0.05;
    vprop(idxch + 17) = 1.0;
    // The printer shows the thickness of a plane-stress group: it is read
    // as in ALKA mode.
    if (ndimc == 2 && inat == 3) read_values(place, "EPAISSEUR", vprop(elem.ncm + 1));
    if (iloip == 47 || iloip == 48) esexe.mexe = 2;
}

void imp107(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc) {
    if (esexe.mexe == 0) return;
    const int32_t idxch = kprop(5);
    print_head(kprop, vprop);
    afflbl(3);
    afvalr("TEMPERAREF", vprop(idxch - 2), 50, 16);
    afvalr("TEMPSCAREX", vprop(idxch - 1), 50, 16);
    afvalr("TEMPSLATEX", vprop(idxch), 50, 16);
    afvalr("COFDILTHER", vprop(idxch + 1), 50, 16);
    afvalr("CEXPANCHIM", vprop(idxch + 2), 50, 16);
    print_thickness(kprop, vprop, ndimc);
}

void imp107_rgib(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc) {
    if (esexe.mexe == 0) return;
    const int32_t idxch = kprop(5), ichim = kprop(6), ihum = kprop(7);
    const bool sulfate = aar.iaar == 2 || aar.iaar == 3;
    print_head(kprop, vprop);
    afflbl(2);
    aftitr("MODELGONFL", 26, 1, " ");
    // c: the last chemical real, before the sulfate block when there is one.
    const int32_t c = sulfate ? idxch - 4 : idxch;
    const int32_t t0 = ichim == 2 ? c - 4 : c - 2;
    afflbl(1);
    afvalr("TEMPERAREF", vprop(t0), 50, 16);
    afvalr("TEMPSCAREX", vprop(t0 + 1), 50, 16);
    afvalr("TEMPSLATEX", vprop(t0 + 2), 50, 16);
    if (ichim == 2) {
        named_value("ATT1", vprop(c - 1));
        named_value("ATT2", vprop(c));
    }
    if (sulfate) {
        afflbl(1);
        afvalr("TPSEUILRSI", vprop(c + 1), 50, 16);
        afvalr("ENERGIEACT", vprop(c + 2), 50, 16);
        afvalr("AMPLIGONFL", vprop(c + 3), 50, 16);
        afvalr("CONSGAZPAR", vprop(c + 4), 50, 16);
    }
    afflbl(1);
    int32_t alpha = idxch + 1;
    if (ihum == 2) {
        const char *names[] = {"SALPHA", "SBETA", "SGAMA", "NALPHA", "NBETA", "NGAMA"};
        for (int32_t k = 0; k < 6; ++k) named_value(names[k], vprop(idxch + 1 + k));
        alpha = idxch + 7;
    }
    afvalr("COFDILTHER", vprop(alpha), 50, 16);
    afvalr("CEXPANCHIM", vprop(alpha + 1), 50, 16);
    print_thickness(kprop, vprop, ndimc);
}

} // namespace voran
