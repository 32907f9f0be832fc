// Group reader of element family 1 (2D solids, prefix MB): the material
// record of a group, the sizes its elements need, and the group's printout.
//
//   KPROP(1) IMOD, KPROP(2) INAT (1 plane strain, 2 axisymmetry, 3 plane
//   stress), KPROP(3) N for model 58; VPROP(1..n) the model's reals in the
//   order of the data record (density, Young's modulus, Poisson's ratio first
//   for the isotropic models), VPROP(NCM + 1) the thickness in plane stress.
#include "families/solids/solid_groups.hpp"
#include "families/solids/visco_elastic.hpp"
#include "fe/element_types.hpp"
#include "fe/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "laws/classical/classical.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Real parameters of each material model 1 to 120 in family 1 (0: not offered).
constexpr std::array<int32_t, 120> kel01{
    3,  7, 6,  7,  7,  4, 4, 9,  9,  6,  4, 5,  6,  7, 5,  9, 11, 8, 5,  7,  8, 8,  8,  6, 11, 9,  23, 16, 9,  11,
    16, 7, 7,  15, 14, 21, 10, 11, 7, 11, 9, 5, 23, 7, 8,  0, 9, 12, 8, 6,  6, 44, 9,  10, 9, 0,  0,  22, 5,  0,
    9,  9, 9,  0,  0,  5, 0, 0,  0,  0,  0, 0, 0,  8, 0,  10, 9, 9, 12, 84, 13, 9, 9,  0,  0, 0,  0,  6,  30, 13,
    15, 16, 17,  22, 11, 9, 0, 12, 0,  0,  0, 11, 5, 7, 7,  16, 7, 6, 0, 3,  3,  3, 3,  0,  0, 0,  0,  0,  7,  0};

constexpr const char *kJnat[] = {"DEFORMPLAN", "DEFORMAXIS", "CONTRPLANE"};

// The group banner of mode 2 takes no title text.
const std::string kNoTitle(80, ' ');

// Models whose elasticity is orthotropic (density, E1, E2, nu1, nu2, G2,
// angle of direction 1 with OX in degrees).
bool orthotropic(int32_t imod) {
    return imod == 0 || imod == 2 || imod == 34 || imod == 36 || imod == 37 || imod == 40;
}

// Fixed French lines of some models: the label after 15 blanks, the value in
// 1PE12.5.
void fixed_value(std::string_view label, double value) {
    fwrite(esexe.listing_unit, "(15X,A,1PE12.5)", std::string(label), value);
}

void three_values(FView<double> vprop) {
    afvalr("MODYOUNG", vprop(2), 50, 16);
    afvalr("CPOISSON", vprop(3), 50, 16);
    afvalr("MASSVOLU", vprop(1), 50, 16);
}

void model_title(std::string_view key) { aftitr(key, 11, 2, " "); }

} // namespace

int32_t prel01_reals(int32_t imod) { return imod >= 1 && imod <= 120 ? kel01[static_cast<std::size_t>(imod - 1)] : 0; }

void check_solid_model(const char *routine, int32_t ndim, int32_t imod, FView<double> vprop, int32_t igr) {
    const bool three = ndim == 3;
    // Melanie's plane law (34) works on the stresses of a plane element,
    // its 3D law (35) on those of a solid: on the other family their local
    // iterations could only fail.
    if ((imod == 34 && three) || (imod == 35 && !three)) {
        print_empty_line();
        afqcq("LECPROPGR", fixed(fformat1("(I7)", igr), 10), " ", 7);
        ervali(routine, "IMOD", imod);
    }
    // Model 6 is the concrete of module BFEU: its compressive strength at 20
    // degrees scales the fire law's secant modulus, and a negative one turns
    // the concrete's stiffness over.
    if (imod == 6) check_group_range(routine, igr, "FC", vprop(2), at_least(0.0));
    // The hardening limits of model 45 are (fci/fcp)^2 ftp/6 and ftp/6 of
    // fcp^2 (and alike in biaxial compression): equal at fci = fcp, where the
    // law divides by their difference.
    if (imod == 45 && vprop(7) == vprop(4)) refuse_group_value(routine, igr, "FCI", vprop(7));
    // Model 81 takes its moduli from the stress, K PA (s3/PA)^n on loading
    // and KUR PA (s3/PA)^n on unloading; the group's E is the elasticity of
    // the initial-stress method's matrix, whose iterations overshoot by
    // 1 - (the law's modulus)/E: they diverge past 2 E.
    if (imod == 81) {
        const double loading = vprop(4) * vprop(13), unloading = vprop(5) * vprop(13);
        if (vprop(2) < std::max(loading, unloading)) {
            print_empty_line();
            afqcq("LECPROPGR", fixed(fformat1("(I7)", igr), 10), " ", 7);
            print_message(MessageLine(message_text("DUNCANEMO1"))
                          << " E =" << fformat1("(1PE12.5)", vprop(2)) << ", K PA =" << fformat1("(1PE12.5)", loading)
                          << ", KUR PA =" << fformat1("(1PE12.5)", unloading));
            print_message(message_text("DUNCANEMO2"));
        }
    }
    // Model 49's two Cam-Clay records, lambda VPROP(4) with (kappa, M) =
    // (VPROP(5), VPROP(7)) and (VPROP(6), VPROP(8)): the hardening divides
    // by lambda - kappa (a kappa at least lambda hardens with a dilation)
    // and the surface through a stress by M.
    if (imod == 49) {
        for (int32_t k : {5, 6})
            if (!(vprop(4) > vprop(k))) refuse_group_value(routine, igr, "VPROP(" + std::to_string(k) + ")", vprop(k));
        for (int32_t k : {7, 8})
            if (vprop(k) == 0.0) refuse_group_value(routine, igr, "VPROP(" + std::to_string(k) + ")", vprop(k));
    }
    // Model 74: a zero fibre direction means no fibre; with a fibre
    // stiffness it has no direction to stiffen.
    if (imod == 74 && vprop(6) != 0.0) {
        const double length = vprop(7) * vprop(7) + vprop(8) * vprop(8) + (three ? vprop(9) * vprop(9) : 0.0);
        if (length == 0.0) refuse_group_value(routine, igr, three ? "A0X,A0Y,A0Z" : "A0X,A0Y", 0.0);
    }
}

void store_plane_normal(FView<double> vprop, int32_t &n, int32_t inat, int32_t ncm) {
    const double theta = vprop(n) * (M_PI / 2.0) / 90.0;
    if (inat == 3) vprop(n + 3) = vprop(ncm + 1);
    vprop(n) = theta == 0.0 ? 0.0 : -std::sin(theta);
    vprop(n + 1) = std::cos(theta);
    vprop(n + 2) = 0.0;
    n += 2;
}

void check_model58(const char *routine, FView<double> vprop, int32_t nk, int32_t igr) {
    // The MCCB concrete law divides by ft, 1 + nu, 1 - 2 nu, 1 - xi_s, the
    // expansion time and the times of the Kelvin units it uses (1 to 3).
    if (!(vprop(20) > 0.0)) msgerr(routine, 120, 1, igr);
    if (!(vprop(3) > -1.0 && vprop(3) < 0.5)) msgerr(routine, 108, 1, igr);
    if (!(vprop(11) < 1.0)) refuse_group_value(routine, igr, "XIS", vprop(11));
    if (!(vprop(4) > 0.0)) refuse_group_value(routine, igr, "TAUC", vprop(4));
    if (nk >= 1 && nk <= 3)
        for (int32_t i = 1; i <= nk; ++i)
            if (!(vprop(22 + 2 * i) > 0.0))
                refuse_group_value(routine, igr, "TAU" + std::to_string(i), vprop(22 + 2 * i));
}

void read_solid_model(int32_t ndim, int32_t imod, FView<int32_t> kprop, FView<double> vprop, int32_t igr) {
    const std::string model = " (material model " + std::to_string(imod) + ")";
    switch (imod) {
    case 105: lec105(kprop, vprop, ndim, igr); return;
    case 106: lec106(kprop, vprop, ndim, igr); return;
    case 108: lec108(kprop, vprop, igr); return;
    case 119: lec119(kprop, vprop, ndim, igr); return;
    case 107:
        // Without module ALKA or RGIB the model has no reader: its record
        // would be left where the next group's title is expected.
        if (alkrgi.value == 1) return lec107(kprop, vprop, ndim, igr);
        if (alkrgi.value == 2) return lec107_rgib(kprop, vprop, ndim, igr);
        refuse_group_model(ndim == 2 ? "PREL01" : "PREL02", igr, imod);
    default: break;
    }
}

void print_solid_model_printers(int32_t ndim, FView<int32_t> kprop, FView<double> vprop, int32_t igr) {
    (void)igr;
    const int32_t imod = kprop(1);
    const std::string model = " (material model " + std::to_string(imod) + ")";
    switch (imod) {
    case 105: imp105(kprop, vprop, ndim); return;
    case 119: imp119(kprop, vprop, ndim); return;
    case 107:
        if (alkrgi.value == 1) imp107(kprop, vprop, ndim);
        if (alkrgi.value == 2) imp107_rgib(kprop, vprop, ndim);
        return;
    case 108: imp108(kprop, vprop); return;
    case 106: imp106(kprop, vprop); return;
    case 10000:
        imp000(kprop, vprop, ndim);
        if (ndim == 2 && kprop(2) == 3) afvalr("EPAISSEURC", vprop(elem.ncm + 1), 50, 16);
        return;
    default: return;
    }
}

void print_solid_model_block(int32_t ndim, FView<int32_t> kprop, FView<double> vprop, int32_t n, int32_t inat,
                             int32_t ncm) {
    const int32_t imod = kprop(1);
    const int lu = esexe.listing_unit;
    const bool plane = ndim == 2;
    const std::string model = " (material model " + std::to_string(imod) + ")";
    auto thickness = [&] {
        if (plane && inat == 3) afvalr("EPAISSEURC", vprop(ncm + 1), 50, 16);
    };
    if (imod == 1) {
        model_title("ELASTILINE");
        afflbl(2);
        three_values(vprop);
        afflbl(2);
        thickness();
    } else if (imod == 2) {
        model_title("ELLINORTHO");
        afflbl(2);
        afvalr("MASSVOLU", vprop(1), 50, 16);
        afvalr("MELASTDIR1", vprop(2), 50, 16);
        if (!plane) aftitr("PLANORTHO", 16, 1, " ");
        afvalr("MELASTDIR2", vprop(3), 50, 16);
        if (!plane) aftitr("AXEDORTHO", 16, 1, " ");
        afvalr("POISSODIR1", vprop(4), 50, 16);
        afvalr("POISSODIR2", vprop(5), 50, 16);
        afvalr("MODCISAIL", vprop(6), 50, 16);
        if (plane) {
            afvalr("ANGLEOD1OX", vprop(7), 50, 16);
            thickness();
        } else {
            afvalr("ANGLEOXOX1", vprop(7), 50, 16);
            afvalr("ANGLEOX1D2", vprop(8), 50, 16);
        }
    } else if (imod == 3) {
        fwrite(lu, "(10X,'* * ENDOMMAGEMENT CYCLIQUE * *')");
        afflbl(2);
        fixed_value("Module d YOUNG.........................(YOUNG)=", vprop(2));
        fixed_value("Coefficient de POISSON.................(POISS)=", vprop(3));
        fixed_value("Masse volumique...........................(PV)=", vprop(1));
        fixed_value("BB........................................(BB)=", vprop(4));
        fixed_value("BBETA..................................(BBETA)=", vprop(5));
        fixed_value("ALPHA..................................(ALPHA)=", vprop(6));
    } else if (imod == 5 || imod == 55) {
        model_title("PRISEBETON");
        afflbl(2);
        afvalr("MASSVOLU", vprop(1), 50, 16);
        afvalr("MODYOUNG", vprop(2), 50, 16);
        afvalr("CPOISSON", vprop(3), 50, 16);
        int32_t k = 4;
        if (imod == 55) {
            afvalr("COFPROPVIS", vprop(4), 50, 16);
            afvalr("TEMPSRELAX", vprop(5), 50, 16);
            k = 6;
        }
        afvalr("COFDILTHER", vprop(k), 50, 16);
        afvalr("COFRETRAIT", vprop(k + 1), 50, 16);
        afvalr("SEUILMADUR", vprop(k + 2), 50, 16);
        afvalr("DHYDRAINIT", vprop(k + 3), 50, 16);
    } else if (imod == 6 || imod == 7) {
        model_title("BETONAUFEU");
        afflbl(2);
        afvalr("MASSVOLU", vprop(1), 50, 16);
        afvalr(imod == 6 ? "IPRECOMPSI" : "MODYOUNG", vprop(2), 50, 16);
        afvalr("CPOISSON", vprop(3), 50, 16);
        afvalr("COFDILTHER", vprop(4), 50, 16);
    } else if (imod == 8 || imod == 9) {
        fwrite(lu, "(10X,'* * ELASTICITE LINEAIRE ANISOTROPE * *')");
        afflbl(1);
        fixed_value("Masse volumique............................(PV)=", vprop(1));
        fixed_value("COEFFICIENT ................................A11=", vprop(2));
        fixed_value("COEFFICIENT ................................A12=", vprop(3));
        fixed_value("COEFFICIENT ................................A13=", vprop(4));
        fixed_value("COEFFICIENT ................................A22=", vprop(5));
        fixed_value("COEFFICIENT ................................A23=", vprop(6));
        fixed_value("COEFFICIENT ................................A33=", vprop(7));
        fixed_value("COEFFICIENT ................................A44=", vprop(8));
        fixed_value("Angle de direction 1 avec ox...............(AA)=", vprop(9));
        thickness();
    } else if (imod >= 10 && imod <= 50) {
        model_title("ELASTPLPDF");
        afflbl(2);
        int32_t ideb = 4;
        if (plane && orthotropic(imod)) {
            afvalr("MASSVOLU", vprop(1), 50, 16);
            afvalr("MELASTDIR1", vprop(2), 50, 16);
            afvalr("MELASTDIR2", vprop(3), 50, 16);
            afvalr("POISSODIR1", vprop(4), 50, 16);
            afvalr("POISSODIR2", vprop(5), 50, 16);
            afvalr("MODCISAIL", vprop(6), 50, 16);
            afvalr("ANGLEOD1OX", vprop(7), 50, 16);
            ideb = 8;
        } else {
            three_values(vprop);
            if (!plane) afflbl(2);
        }
        if (plane && imod == 36) ideb = 10;
        impcri(imod, ideb, n, vprop);
        thickness();
    } else if (imod >= 51 && imod <= 65) {
        model_title("ELVISELPDF");
        afflbl(2);
        three_values(vprop);
        impvis(imod, vprop);
    } else if (imod == 66) {
        model_title("ELASLINAMO");
        afflbl(2);
        three_values(vprop);
        afvalr("COEFRAYRIG", vprop(4), 50, 16);
        afvalr("COEFRAYMAS", vprop(5), 50, 16);
        afflbl(2);
        thickness();
    } else if (imod >= 76 && imod <= 100) {
        model_title("ELASTNLPDF");
        afflbl(2);
        three_values(vprop);
        if (!plane) afflbl(2);
        impnli(imod, n, vprop);
        thickness();
    } else if (imod >= 102 && imod <= 104) {
        model_title(imod == 102 ? "MODHUETSAY" : imod == 103 ? "MODKELVVOI" : "MODLBURGER");
        afflbl(2);
        afvalr("ELASFORF", vprop(2), 50, 16);
        afvalr("CPOISSON", vprop(3), 50, 16);
        afvalr("MASSVOLU", vprop(1), 50, 16);
        afflbl(2);
        if (imod == 102) {
            aftitr("PARHUETSAY", 14, 1, " ");
            afflbl(2);
            constexpr const char *keys[] = {"MODULEEINF", "MODULEZERO", "EXPOSANTXK", "EXPOSANTXH",
                                            "COEFFDELTA", "COEFFCSTA0", "COEFFAFFA1", "COEFFQUAA2"};
            for (int32_t k = 0; k < 8; ++k) afvalr(keys[k], vprop(4 + k), 50, 16);
        } else if (imod == 103) {
            afflbl(1);
            fwrite(lu, "(14X,'PARAMETRES MODELE DE KELVIN-VOIGT')");
            afflbl(2);
            fixed_value("Module E0 a frequence nulle.................(E0)=", vprop(4));
            fixed_value("Viscosite..................................(eta)=", vprop(5));
        } else {
            afflbl(1);
            fwrite(lu, "(14X,'PARAMETRES MODELE DE BURGER')");
            afflbl(2);
            fixed_value("Module E1 ..(partie Maxwell)................(E1)=", vprop(4));
            fixed_value("Module E2 ..(partie Kelvin).................(E2)=", vprop(5));
            fixed_value("Viscosite 1..(partie Maxwell).............(eta1)=", vprop(6));
            fixed_value("Viscosite 2..(partie Kelvin)..............(eta2)=", vprop(7));
        }
    } else if (imod >= 110 && imod <= 113) {
        fwrite(lu, "(10X,A)", std::string("* * ELASTICITE LINEAIRE - ELEMENTS INFINIS * *"));
        constexpr const char *decay[] = {"DECROISSANCE EN 1/r", "DECROISSANCE EN 1/racine(r)",
                                         "DECROISSANCE EN 1/r**2", "DECROISSANCE EXPONENTIELLE"};
        lwrite(lu, std::string(decay[imod - 110]));
        if (!plane) afflbl(2);
        three_values(vprop);
        if (!plane) afflbl(2);
        thickness();
    }
}

void prel01(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg, ncm = elem.ncm, ndim = codl.ndim;
    const int32_t mexe_in = esexe.mexe;

    int32_t nco = 0;
    calnco(g, *c.kpgre, *c.ktype, nco);
    cont.nsig = std::max(cont.nsig, 4 * nco);
    cont.ncomp = std::max(cont.ncomp, 4);
    pint.lpint = std::max(pint.lpint, 120 * ndim * ndim + 180 * ndim + 312);
    pint.npg_max = std::max(pint.npg_max, nco);

    const bool active = kprop(ncg - 1) != 0;
    int32_t imod = 1, inat = 0, n = 0;
    if (!active) {
        kprop(1) = 1;
        kprop(2) = 0;
        vprop(1) = vprop(2) = vprop(3) = 0.0;
        if (esexe.mexe == 0) return;
    } else {
        const RecordPlace place{"ELEM", "PROP", g};
        read_values(place, "IMOD,INAT", imod, inat);
        if (imod == 66) dynii.damping = 1;
        if (imod >= 1 && imod <= 120) {
            n = prel01_reals(imod);
            if431.count = n;
            if (n == 0) refuse_group_model("PREL01", g, imod);
        } else if (imod == 10000) {
            n = 1;
            if431.count = 1;
        } else {
            if431.count = 0;
            refuse_group_model("PREL01", g, imod);
        }
        // A problem kind outside 1 to 3 names no analysis and no elastic
        // matrix: refused as a data error.
        if (inat < 1 || inat > 3) ervali("PREL01", "INAT", inat);
        // The model record is read again, whole, by what follows.
        io_backspace(esexe.data_unit);

        if (imod == 80) {
            FRefs refs{imod, inat};
            for (int32_t k = 1; k <= 4; ++k) refs.emplace_back(vprop(k));
            read_record(place, "IMOD(=80),INAT+4param reels", refs);
            // INT truncates toward zero; a count that cannot be held stops.
            const double t = std::trunc(vprop(4));
            const double total = 4.0 + 4.0 * t;
            if (!(total >= 0.0 && total <= static_cast<double>(ncm)))
                ertblo("PREL01", "VPROP", total > 2e9 || !(total == total) ? 2147483647 : static_cast<int32_t>(total),
                       ncm);
            n = static_cast<int32_t>(total);
            io_backspace(esexe.data_unit);
        }
        kprop(1) = imod;
        kprop(2) = inat;
        if (imod == 105 || imod == 106 || imod == 107 || imod == 108 || imod == 119) {
            read_solid_model(2, imod, kprop, vprop, g);
        } else if (imod == 58) {
            int32_t npairs = 0;
            read_values(place, "IMOD,INAT,N", imod, inat, npairs);
            if (npairs < 0 || n + 2 * static_cast<int64_t>(npairs) > ncm) ervali("PREL01", "N", npairs);
            kprop(3) = npairs;
            read_array(place, "PARAMETRES", vprop, n + 2 * npairs);
            check_model58("PREL01", vprop, npairs, g);
        } else if (imod == 10000) {
            read_values(place, "IMOD(=10000),INAT", imod, inat);
            if (inat == 3) {
                io_backspace(esexe.data_unit);
                read_values(place, "IMOD(=10000),INAT(=3),EPAISS", imod, inat, vprop(ncm + 1));
            }
            // The toolbox's messages name the group from its index word.
            kprop(ncg - 2) = g;
            int32_t icas = inat;
            lec000(kprop, vprop, 2, icas);
        } else {
            FRefs refs{imod, inat};
            for (int32_t k = 1; k <= n; ++k) refs.emplace_back(vprop(k));
            if (inat == 3) {
                refs.emplace_back(vprop(ncm + 1));
                read_record(place, "IMOD,INAT=3,PARAM.+EPAISS", refs);
            } else {
                read_record(place, "IMOD,INAT + PARAMETRES", refs);
            }
        }

        if (imod == 20) store_plane_normal(vprop, n, inat, ncm);

        if (imod >= 102 && imod <= 104 && (inat == 2 || inat == 3)) msgerr("PREL01", 411, 1, imod);
        check_solid_model("PREL01", 2, imod, vprop, g);
        if (imod != 10000) check_classical_data("PREL01", g, imod, inat, 2, vprop, n);
        if (imod == 47 || imod == 48) {
            // Their printer also completes the parameters: always printed.
            esexe.mexe = 1;
        } else if (esexe.mexe == 0) {
            return;
        }
    }

    afnomf(kNoTitle, "TITREFAM01", g, 2);
    if (imod >= 110 && imod <= 113)
        aftitr("ELEINFINIS", 14, 1, " ");
    else if (imod == 108)
        aftitr("ELEMPROBAB", 14, 1, " ");
    if (if431.value == 1) aftitr("ELEMFAM431", 33, 4, "-");
    if (!active) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }

    FArray<int32_t> &list = *c.ktrav;
    const int32_t nel = list_group_elements(c);
    afnety(nel, imod, 55, 11, 2, 1);
    aftitr(kJnat[inat - 1], 11, 1, " ");
    afflbl(2);
    aftitr("CARACTMECA", 6, 4, "-");
    afflbl(2);

    print_solid_model_block(2, kprop, vprop, n, inat, ncm);
    print_solid_model_printers(2, kprop, vprop, g);
    esexe.mexe = mexe_in;

    if (mexe_in >= 2 && if431.value != 1 && nel > 0) {
        aftinu(1, 1);
        const std::string &first = (*c.ktype)(list(1));
        if (first.compare(0, 5, "MBT10") == 0 || first.compare(0, 5, "MBT15") == 0) {
            aftinu(2, 2);
            for (int32_t k = 1; k <= nel; ++k) {
                const int32_t e = list(k);
                FItems items{e};
                for (int32_t s = (*c.kpnte)(e); s < (*c.kpnte)(e + 1); ++s) items.emplace_back((*c.knte)(s));
                fwrite_items(esexe.listing_unit, "(4X,I6,4X,15I7)", items);
            }
        } else {
            aftinu(1, 2);
            numv2d(nel, list, *c.knte, *c.kpnte);
        }
    }
}

} // namespace voran
