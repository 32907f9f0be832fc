// Data of material model 106, concrete under impact: the parameter counts of
// its pieces, the conversion of the viscosity moduli, the print of the
// viscosity and damage laws, and the refusal of a criterion that the return
// mapping cannot integrate.  Every family that declares the model (the 2D
// and 3D solids, the multifibre beams, the multilayer shells) reads its
// values by these counts.
#include "laws/concrete/impact_concrete.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

// Three plus the own number of values of each piece, by code 1..120.
constexpr std::array<int32_t, 120> kJmcci = [] {
    std::array<int32_t, 120> t{};
    t[11 - 1] = 4;  // von Mises without hardening: K
    t[12 - 1] = 5;  // von Mises with hardening: K, H
    t[39 - 1] = 10; // oriented criterion (no scheme: refused when read)
    t[47 - 1] = 9;  // Willam-Warnke: FC, FT, FBC, A0, B0, KAPPA
    t[48 - 1] = 12; // modified Willam-Warnke: FC, FT, FBC, SIG1..3, A0, B0, KAPPA
    t[51 - 1] = 7;  // viscous hardening: E1, E2, alpha, Rt
    t[61 - 1] = 5;  // exponential damage: Eult, Kappa
    t[62 - 1] = 5;  // the same, on a positive trace of the plastic strain
    return t;
}();

// Writes a format on the listing, and first on the screen when asked.
void both(bool screen_first, std::string_view format) {
    if (screen_first) fwrite(eclav.screen, format);
    fwrite(esexe.listing_unit, format);
    if (!screen_first) fwrite(eclav.screen, format);
}

} // namespace

int32_t jmcci(int32_t law) {
    if (law < 1 || law > 120) return 0;
    return kJmcci[static_cast<std::size_t>(law - 1)];
}

void parvs(FView<double> vprop, int32_t iloiv, int32_t np) {
    if (iloiv != 51) return;
    double &e1 = vprop(np + 4), &e2 = vprop(np + 5);
    if (e1 >= e2) {
        // On the listing, then on the screen.
        both(false, "(//,'-','Erreur de donnees viscosite',' le module dynamique est trop faible')");
        stop_at_once({});
    }
    e1 = 1.0 / (1.0 / e1 - 1.0 / e2);
    e2 = 50.0 * e1;
}

void impnl(int32_t law, int32_t first, int32_t last, FView<double> vprop) {
    const int lu = esexe.listing_unit;
    FItems values;
    for (int32_t i = first; i <= last; ++i) values.emplace_back(vprop(i));
    switch (law) {
    case 51:
        fwrite_items(lu,
                     "(////,25X,'MODELE BETON AVEC ECROUISSAGE VISQUEUX',////,"
                     "15X,'Rigidite  (Kappa)...............................=',E12.5,/,"
                     "15X,'Viscosite (Eta).................................=',E12.5,/,"
                     "15X,'Augmentation en traction/unites log (alpha).....=',E12.5,/,"
                     "15X,'Resistance en traction statique (Rt)............=',E12.5,/)",
                     values);
        return;
    case 61:
    case 62: {
        const std::string heading = law == 61 ? "(////,20X,'LOI D''ENDOMMAGEMENT EXPONENTIEL',////,"
                                              : "(////,20X,'LOI D''ENDOMMAGEMENT EXPONENTIEL',20X,"
                                                "'     ( si Trace(Ep) > 0 )       ',////,";
        fwrite_items(lu,
                     heading + "15X,'Valeur asymptotique du module (Eult)...........=',E12.5,/,"
                               "15X,'Coefficient de l exponentielle (Kappa).........=',E12.5,/)",
                     values);
        return;
    }
    default:
        fwrite(lu,
               "(////,15X,'      Le modele visqueux ou d endommagement numero ',I3,/,15X,"
               "' n est pas disponible actuellement dans VORAN-GRMT',///)",
               law);
        stop_at_once({});
    }
}

void check_impact_criterion(int32_t iloip, int32_t igr) {
    if (iloip < 10 || (iloip >= 11 && iloip <= 14) || iloip == 47 || iloip == 48) return;
    // The text of the return mapping's stop, before any computation.
    both(false, "(////,25X,'LE SCHEMA N EST PAS DEFINI POUR CE CRITERE')");
    afqcq("LECPROPGR", fixed(fformat1("(I7)", igr), 10), " ", 7);
    stop_at_once({});
}

void check_impact_damage(std::string_view routine, int32_t igr, int32_t ilend, FView<double> values) {
    if (ilend != 61 && ilend != 62) return;
    if (!(values(1) > 0.0)) refuse_group_value(routine, igr, "EULT", values(1));
    if (!(values(2) >= 0.0)) refuse_group_value(routine, igr, "KAPPA", values(2));
}

} // namespace voran
