// Element routine, group reader and result printer of family 16, the joint
// elements EJQ4, EJQ6, EJP6, EJP12, EJH8 and EJH16.  Argument 11 (vpts) is
// the element stress vector (six values per point: SN, T1, T2, ...), argument
// 12 (vlong) the element state block kept by the module (its head the point
// stresses, position 4 the inactive-neighbour flag, the internal values of
// the points after NCONT).
//
//   ICOD          computes
//   1, 11, 12     integration data (cpint16, int16) and NPG
//   2, 21         tangent stiffness from the stored point states
//   9             forces of initial stresses (sigini16[b], sigis_ej)
//   50            internal forces of the element stresses
//   51, 52, 53    residual passes: the elastic trial of the step (from the
//                 state the increment started from, at its first iteration,
//                 plus every correction since), the Mohr-Coulomb return and
//                 the residual (53 first sets the total stresses); above
//                 method 100, 51 takes the whole step's increment on a copy
//                 of the state and gives the change of the step's correction
//                 since the last iteration (kept in values 4 to 6 of each
//                 point's stresses)
//   75            above method 100: the same, the state stored
//   71            stresses of the degree-of-freedom values
//   710           above method 100: no stress increment (the state takes the
//                 stresses of the start of the step at its first iteration)
//   72            stresses extrapolated to the face-1 node slots
//   73            initial stresses of the points
//   553           internal forces for the reactions
//   554           element vector set to 0
//   712 and any other code: nothing
//
// Laws (group integer 1): 1 adhesion, 2 and 4 Coulomb friction, 3 perfect
// sliding, 101 linear elasticity (Kn, Kt), 110 Mohr-Coulomb without
// hardening (Kn, Kt, Rt, C, Phi, Psi; angles in degrees).  Group integer 2
// is the 2D problem kind: 1 plane strain, 2 axisymmetry.
#include "families/joints/family16.hpp"
#include "fe/family_routines.hpp"

#include "families/solids/solids.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_types.hpp"
#include "fe/local_frames.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

// The group banner of mode 2 takes no title text.
const std::string kNoTitle(80, ' ');

// Values read after the three integers, by law.
int32_t law_values(int32_t imod) {
    switch (imod) {
    case 1: return 1;
    case 2:
    case 4: return 5;
    case 3: return 2;
    case 101: return 2;
    case 110: return 6;
    default: return -1;
    }
}

// The face-node count of a type: rows of its printout.
int32_t face_nodes(std::string_view type) {
    switch (joint_shape(type)) {
    case JointShape::Q4: return 2;
    case JointShape::Q6:
    case JointShape::P6: return 3;
    case JointShape::P12: return 6;
    case JointShape::H8: return 4;
    case JointShape::H16: return 8;
    default: return 0;
    }
}

void print_law(int32_t imod, FView<double> vprop) {
    static const char *kTitles[] = {"ADHERENCE", "FROTCOULOM", "GLISSPARFA", "FROTCOULOM"};
    static const char *kNames[] = {"COEFFRIGID", "CTRESITRAC", "IPCOHESION", "CTANGFROTT", "IPANGDILLA"};
    const int32_t lis = esexe.listing_unit;
    if (imod >= 1 && imod <= 4) {
        aftitr(kTitles[imod - 1], 11, 2, " ");
        afflbl(2);
        for (int32_t k = 1; k <= law_values(imod); ++k) afvalr(kNames[k - 1], vprop(k), 50, 16);
        return;
    }
    const char *value_format = "(15X,A,E12.5)";
    if (imod == 101) {
        fwrite(lis, "(5X,'CARACTERISTIQUES MECANIQUES',/,5X,27('-'),/)");
        fwrite(lis, "(/,20X,'TYPE DE MODELE : ELASTICITE LINEAIRE',/)");
        fwrite(lis, value_format, std::string("Rigidite Normale    (Kn)........................="), vprop(1));
        fwrite(lis, value_format, std::string("Rigidite Tangente   (Kt)........................="), vprop(2));
        fwrite(lis, "(' ')");
        return;
    }
    static const char *kLabels[] = {"Rigidite Normale    (Kn)........................=",
                                    "Rigidite Tangente   (Kt)........................=",
                                    "Resistance en traction (Rt).....................=",
                                    "Cohesion (C)....................................=",
                                    "Angle de frottement (Phi).......................=",
                                    "Angle de dilatance (Psi)........................="};
    fwrite(lis, "(/,20X,'MODELE DE MOHR-COULOMB SANS ECROUISSAGE',/)");
    for (int32_t k = 1; k <= 6; ++k) fwrite(lis, value_format, std::string(kLabels[k - 1]), vprop(k));
    fwrite(lis, "(' ')");
}

} // namespace

void prel16(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg, ncm = elem.ncm, ndim = codl.ndim;

    int32_t nmax = 0;
    calnco(g, *c.kpgre, *c.ktype, nmax);
    cont.nsig = std::max(cont.nsig, 6 * nmax);
    cont.ncomp = std::max(cont.ncomp, 6);
    pint.npg_max = std::max(pint.npg_max, nmax);
    pint.lpint = std::max(pint.lpint, 6 * nmax * ndim + 7 * nmax);
    cont.ncomp = std::max(cont.ncomp, 1);
    pint.lpint = std::max(pint.lpint, 1);

    bool inactive = kprop(ncg - 1) == 0;
    if (!inactive) {
        const RecordPlace place{"ELEM", "PROP", g};
        int32_t imod = 0, inat = 0, third = 0;
        read_values(place, "IMOD,INAT,I3", imod, inat, third);
        const int32_t np = law_values(imod);
        if (np < 0) msg504("PREL16", imod);
        // Plane stress has no joint stiffness; any other kind is no kind.
        if (ndim == 2 && inat != 1 && inat != 2) ervali("PREL16", "INAT", inat);
        io_backspace(esexe.data_unit);
        FRefs refs{kprop(1), kprop(2), kprop(3)};
        for (int32_t k = 1; k <= np; ++k) refs.emplace_back(vprop(k));
        read_record(place, "IMOD,INAT,I3 + PROPRIETES", refs);
        // The stiffnesses: the rigidity coefficient (laws 1 to 4), Kn and
        // Kt (laws 101 and 110).
        check_group_modulus("PREL16", g, imod >= 101 ? "KN" : "COEFFRIGID", vprop(1));
        if (imod >= 101) check_group_modulus("PREL16", g, "KT", vprop(2));
        if (vprop(1) == 0.0) {
            kprop(ncg - 1) = 0;
            inactive = true;
        }
    }
    if (inactive) {
        kprop(1) = 1;
        vprop(1) = vprop(2) = vprop(3) = 0.0;
        for (int32_t k = 1; k <= 4; ++k) vprop(ncm + k) = 0.0;
    }

    if (esexe.mexe == 0) return;
    afnomf(kNoTitle, ndim == 2 ? "TITRFAM16B" : "TITRFAM16T", g, 2);
    if (inactive) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }
    const int32_t nel = list_group_elements(c);
    afnety(nel, kprop(1), 55, 11, 2, 1);
    print_law(kprop(1), vprop);
    aftinu(1, 1);
    const FArray<int32_t> &list = *c.ktrav;
    for (int32_t i = 1; i <= nel; ++i) {
        const int32_t e = list(i);
        std::vector<FItem> items{FItem(e)};
        for (int32_t k = (*c.kpnte)(e); k < (*c.kpnte)(e + 1); ++k) items.emplace_back((*c.knte)(k));
        fwrite_items(esexe.listing_unit, "(3X,I5,6X,20I7)", items);
    }
}

void elem16(ElementCall &c) {
    const int32_t icod = c.icod;
    // Nothing to compute for the results of the linear modules: return
    // before the element in hand is recorded (for the messages of the
    // computations), so that the elements may go side by side.
    if (icod == 7 || icod == 712) return;
    joint_element_in_hand = c.ie;
    const int32_t ndim = codl.ndim, nno = c.inel, idle = c.idle, ncont = cont.nsig;
    const int32_t act = c.kprop(elem.ncg - 1);
    // The integration set-up and the linear modules hand over no state block.
    const bool switched_off = c.vlong.size() >= 4 && c.vlong(4) == -1.0;
    const int32_t imod = c.kprop(1);
    const int32_t im = switched_off || act == 0 ? 0 : imod;
    const int32_t inat = ndim == 2 ? c.kprop(2) : 0;
    int32_t npg = c.npi;
    const int64_t nblock = std::max<int64_t>(int64_t(npg) * nno, 1);
    const FView<double> weights = c.vint, shapes = c.vint.at(npg + 1), derivatives = c.vint.at(npg + nblock + 1);
    std::vector<double> d1(std::size_t(9) * std::max(npg, 1)), d2(d1.size());
    const FView<double> vd1(d1.data(), int64_t(d1.size())), vd2(d2.data(), int64_t(d2.size()));
    const auto negate = [&] {
        for (int32_t i = 1; i <= idle; ++i) c.vfe(i) = -c.vfe(i);
    };
    const auto initial_stresses = [&] {
        if (ndim == 2)
            sigini16(c.vpts, shapes, derivatives, c.vcore, ndim, nno, npg, c.type);
        else
            sigini16b(c.vpts, c.vcore, ndim, nno, c.type);
    };
    const auto copy_stresses_to_state = [&] {
        for (int32_t p = 1; p <= npg; ++p)
            for (int32_t i = 1; i <= 3; ++i) c.vlong(6 * int64_t(p - 1) + i) = c.vpts(6 * int64_t(p - 1) + i);
    };

    switch (icod) {
    case 1:
    case 11:
    case 12: {
        double xi[9] = {}, eta[9] = {};
        cpint16(npg, c.vint, FView<double>(xi, 9), FView<double>(eta, 9), c.type);
        c.npi = npg;
        int16(c.vint.at(npg + 1), c.vint.at(npg + int64_t(npg) * nno + 1), FView<double>(xi, 9),
              FView<double>(eta, 9), nno, npg, c.type, ndim);
        return;
    }
    case 2:
    case 21:
        caldp16(c.vprel, c.vcore, im, c.kprop, c.vlong, vd2, npg, nno, ndim, JointTangentUse::Assembly);
        rigiso16(c.vke, c.vcore, weights, shapes, derivatives, vd2, npg, nno, idle, c.type, inat, ndim);
        if (c.nrep != 0) charep(c.vke, idle, ndim, 1, ndim, c.nrep, c.krep, c.vrep);
        if (asse.nsym == 0) comp(c.vke, idle);
        return;
    case 9:
        initial_stresses();
        sigis_ej(c.vfe, c.vpts, c.vcore, idle, nno, c.type, ndim, 6, inat);
        return;
    case 50:
        if (act == 0) return;
        sigis_ej(c.vfe, c.vpts, c.vcore, idle, nno, c.type, ndim, 6, inat);
        negate();
        return;
    case 51:
    case 52:
    case 53:
    case 75:
        if (icod == 75 && plas.imet <= 100) return;
        if (act == 0 || switched_off) {
            for (int32_t i = 1; i <= ncont; ++i) c.vpts(i) = 0.0;
            for (int32_t i = 1; i <= idle; ++i) c.vfe(i) = 0.0;
            return;
        }
        if (c.nrep != 0) tradep(c.vdle, ndim, ndim, 2, c.nrep, c.krep, c.vrep);
        if (plas.imet > 100 && (icod == 51 || icod == 75)) {
            // Above method 100 the increment is that of the whole step and
            // starts from the state stored at the end of the last step: the
            // passes of the iterations work on a copy, code 75 on the state.
            std::vector<double> copy;
            FView<double> state = c.vlong;
            if (icod == 51) {
                copy.assign(c.vlong.data(), c.vlong.data() + c.vlong.size());
                state = FView<double>(copy.data(), int64_t(copy.size()));
            }
            trial_ej(imod, c.vprel, c.vcore, state, c.vdle, npg, nno, c.type, ndim, true);
            caldp16(c.vprel, c.vcore, im, c.kprop, state, vd2, npg, nno, ndim, JointTangentUse::Residual);
            contr2_ej(imod, state, c.vcore, c.vdle, vd2, nno, c.type, ndim);
            rs_ej(c.kprop, c.vprel, c.vcore, c.vpts, state, c.vfe, npg, ndim, icod, nno, c.type, idle);
            return;
        }
        if (icod == 53) {
            cald16(c.vprel, c.vcore, im, c.kprop, c.vlong, vd1, npg, nno, ndim);
            copy_stresses_to_state();
            contr_ej(imod, c.vprel, c.vcore, c.vpts, c.vlong, c.vdle, vd1, nno, c.type, ndim);
        }
        // The first iteration of an increment starts its step from the
        // converged state; each correction adds its jump to the trial.
        trial_ej(imod, c.vprel, c.vcore, c.vlong, c.vdle, npg, nno, c.type, ndim, bfgs.iter <= 1);
        // The prediction of the matrix the correction was solved with,
        // whose difference from the stresses reached is the residual of
        // the initial-stress methods.
        caldp16(c.vprel, c.vcore, im, c.kprop, c.vlong, vd2, npg, nno, ndim, JointTangentUse::Residual);
        contr2_ej(imod, c.vlong, c.vcore, c.vdle, vd2, nno, c.type, ndim);
        rs_ej(c.kprop, c.vprel, c.vcore, c.vpts, c.vlong, c.vfe, npg, ndim, icod, nno, c.type, idle);
        return;
    case 710:
        // Above method 100 the stresses follow from the whole step at
        // code 51: the stress pass adds nothing.  At the first iteration of
        // a step the state takes the stresses the step starts from (the
        // initial stresses included).
        if (act != 0 && !switched_off && bfgs.iter <= 1) copy_stresses_to_state();
        for (int32_t i = 1; i <= ncont; ++i) c.vpts(i) = 0.0;
        return;
    case 71:
        if (act == 0 || switched_off) {
            for (int32_t i = 1; i <= ncont; ++i) c.vpts(i) = 0.0;
            return;
        }
        cald16(c.vprel, c.vcore, im, c.kprop, c.vlong, vd1, npg, nno, ndim);
        if (c.nrep != 0) tradep(c.vdle, ndim, ndim, 2, c.nrep, c.krep, c.vrep);
        copy_stresses_to_state();
        contr_ej(imod, c.vprel, c.vcore, c.vpts, c.vlong, c.vdle, vd1, nno, c.type, ndim);
        return;
    case 72: contn16(c.vpts, nno, npg, c.type); return;
    case 73:
        notinf(icod, c.type);
        initial_stresses();
        return;
    case 553:
        sigis_ej(c.vfe, c.vpts, c.vcore, idle, nno, c.type, ndim, 6, inat);
        if (c.nrep != 0) tradep(c.vfe, ndim, ndim, 1, c.nrep, c.krep, c.vrep);
        negate();
        return;
    case 554:
        for (int32_t i = 1; i <= idle; ++i) c.vfe(i) = 0.0;
        return;
    default: return;
    }
}

void impr16(PrinterCall &c) {
    const int32_t g = c.g, nelt = elem.nelt, ncont = cont.nsig, lis = esexe.listing_unit;
    afcomp(16, 0, g, 6);
    aftitr("VALCONTJNT", 41, 4, "-");
    fwrite(lis, "(8X,'ELT NB',5X,'PT',6X,'SIGMA N',10X,'TAU',5X,' ')");
    for (int32_t e = 1; e <= nelt; ++e) {
        if ((*c.kpgre)(e) != g) continue;
        const int32_t m = face_nodes((*c.ktype)(e));
        for (int32_t j = 1; j <= m; ++j) {
            const int64_t at = int64_t(ncont) * (e - 1) + 4 * int64_t(j - 1);
            const double a = c.vsig(at + 1), b = c.vsig(at + 2), s3 = c.vsig(at + 3), s4 = c.vsig(at + 4);
            if (j == 1)
                fwrite(lis, "(9X,I5,TR6,I1,TR3,E13.6,TR3,E13.6,TR3,E13.6,TR3,E13.6)", e, j, a, b, s3, s4);
            else
                fwrite(lis, "(14X,TR6,I1,TR3,E13.6,TR3,E13.6,TR3,E13.6,TR3,E13.6)", j, a, b, s3, s4);
        }
    }
}

} // namespace voran
