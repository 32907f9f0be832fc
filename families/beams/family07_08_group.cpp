// Group readers of the bars, families 7 (BB) and 8 (BT): the law record,
// read in free format, into the group's slots.
//
//   KPROP(1) IMOD; VPROP(1) density, (2) E or q1, then the law's values
//   (slots 3 to 7); VPROP(NCM + 1) the section S.
//
//   IMOD  record after IMOD            IMOD  record after IMOD
//   1     E, S                         6     E, Fmax, Fmin, Epmax, Epmin, S
//   2     q1, q2 (family 7)            7     E, Fmax, Fmin, Eref, S
//         RO, E, S (family 8)          14    E, E2, Ets, Etl, Ecs, Ecl, S
//   3     RO, E, S (family 7)          59    a, S, b, c (law of module MCCB)
//   4, 5  E, Fmax, Fmin, S
//
// The reader of the friction bars (family 435) reads the bar part of its
// groups here, with if431 word 1 = 1 and the group's reals from slot 4 on:
// the section of an active group then lands in the group's slot NCM, and
// if431 word 2 returns the number of values of the law.
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

namespace {

const std::string kNoTitle(80, ' ');
constexpr int32_t kFrictionBars = 1; // if431 word 1 of the family-435 reader

// Where the values of a law's record go: the material slot of each value,
// 0 for the section.
struct LawRecord {
    std::string_view label;
    std::vector<int32_t> slots;
};

// The record of law imod in family 7 or 8; false for a law the family does
// not have.
bool law_record(int32_t family, int32_t imod, LawRecord &r) {
    switch (imod) {
    case 1: r = {"IMOD, YOUNG, S", {2, 0}}; return true;
    case 2:
        r = family == 7 ? LawRecord{"IMOD(=2)+2 reels -force suiv", {2, 3}}
                        : LawRecord{"IMOD(=2)+2 reels -force suiv", {1, 2, 0}};
        return true;
    case 3:
        if (family == 8) return false;
        r = {"IMOD=2+2 reels+S -force suiv", {1, 2, 0}};
        return true;
    case 4: case 5: r = {"IMOD, E, Fmax, Fmin, S", {2, 3, 4, 0}}; return true;
    case 6: r = {"IMOD,E,Fmax,Fmin,emax,emin,S", {2, 3, 4, 5, 6, 0}}; return true;
    case 7: r = {"IMOD,E, Fmax, Fmin, Eold, S", {2, 3, 4, 5, 0}}; return true;
    case 14: r = {"IMOD,E1,E2,eps1/2/3/4,S", {2, 3, 4, 5, 6, 7, 0}}; return true;
    case 59: r = {"IMOD, a, S, b, c", {2, 0, 3, 4}}; return true;
    default: return false;
    }
}

// The number of values a law takes in a friction-bar group (law 59: its
// four values).
int32_t friction_count(int32_t imod) {
    static constexpr int32_t kCount[20] = {2, 0, 3, 4, 4, 6, 5, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0};
    if (imod == 59) return 4;
    return imod >= 1 && imod <= 20 ? kCount[imod - 1] : 0;
}

// The law-14 strains are valid with Ets <= Etl and Ecs <= Ecl: family 7
// stops, family 8 warns.
void check_bilinear(int32_t family, int32_t g, FView<double> vprop) {
    if (!(vprop(4) > vprop(5) || vprop(6) > vprop(7))) return;
    if (family == 7) msgerr("PREL07", 435, 1, g);
    print_message(" **** Erreur de donnees PREL08 / IMOD= 14 / groupe : " + std::to_string(g) + " ****");
    print_message(" **** Inconsistent data in PREL08 / IMOD= 14 / group no : " + std::to_string(g) + " ****");
}

// The values of a law within their meaning, the section slot 0: the
// section, which the normal force divides into the stress, is positive;
// limit forces, rupture strains and the strains of law 14 are magnitudes,
// not negative, as is the second modulus E2; the modulus Eref of the
// previous stage divides the force it rescales.
struct LawDatum {
    int32_t slot;
    const char *name;
    ValueRange range;
};

std::vector<LawDatum> law_data(int32_t family, int32_t imod) {
    const ValueRange none = at_least(0.0), positive = above(0.0);
    const LawDatum s{0, "S", positive}, fmax{3, "FMAX", none}, fmin{4, "FMIN", none};
    switch (imod) {
    case 1: return {s};
    case 2: return family == 7 ? std::vector<LawDatum>{} : std::vector<LawDatum>{{1, "RO", none}, s};
    case 3: return {{1, "RO", none}, s};
    case 4: case 5: return {fmax, fmin, s};
    case 6: return {fmax, fmin, {5, "EPMAX", none}, {6, "EPMIN", none}, s};
    case 7: return {fmax, fmin, {5, "EREF", positive}, s};
    case 14:
        return {{3, "E2", none}, {4, "ETS", none}, {5, "ETL", none}, {6, "ECS", none}, {7, "ECL", none}, s};
    case 59: return {s};
    default: return {};
    }
}

void read_law(int32_t family, GroupReaderCall &c, int32_t section) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const RecordPlace place{"ELEM", "PROP", c.g};
    int32_t imod = 0;
    const int st = lread(esexe.data_unit, imod);
    if (st != IO_OK) record_failed(place, "IMOD", st);
    io_backspace(esexe.data_unit);
    LawRecord law;
    // A law outside the table would leave its record for the next reader.
    if (!law_record(family, imod, law)) msgerr(family == 7 ? "PREL07" : "PREL08", 438, 1, imod);
    FRefs refs{kprop(1)};
    for (int32_t slot : law.slots) refs.emplace_back(slot == 0 ? vprop(section) : vprop(slot));
    read_record(place, law.label, refs);
    // Every law but 59 (a, b, c of a friction law) and the follower force
    // of family 7 (q1, q2, of either sign) holds Young's modulus in slot 2.
    const char *routine = family == 7 ? "PREL07" : "PREL08";
    if (kprop(1) != 59 && !(family == 7 && kprop(1) == 2)) check_group_modulus(routine, c.g, "YOUNG", vprop(2));
    if (imod == 1 || imod == 59 || (family == 7 && imod == 2)) vprop(1) = 0.0;
    for (const LawDatum &d : law_data(family, imod))
        check_group_range(routine, c.g, d.name, d.slot == 0 ? vprop(section) : vprop(d.slot), d.range);
    if (imod == 14) check_bilinear(family, c.g, vprop);
}

void print_law(int32_t imod, FView<double> vprop) {
    struct Value {
        const char *key;
        int32_t slot;
    };
    const char *title = "ELASTILINE";
    std::vector<Value> values = {{"MASSVOLU", 1}, {"MODYOUNG", 2}};
    const std::vector<Value> limits = {{"FORCELIMTRC", 3}, {"FORCELIMCMP", 4}};
    switch (imod) {
    case 4: title = "ELASTPLAST"; break;
    case 5: title = "ELASTFRAG"; break;
    case 6: title = "ELASTPLFRG"; break;
    case 7: title = "ELASTPLFLU"; break;
    case 14: title = "ELASTBILPL"; break;
    default: break;
    }
    if (imod >= 4 && imod <= 7) values.insert(values.end(), limits.begin(), limits.end());
    if (imod == 6) values.insert(values.end(), {{"ALLONGEMRUP", 5}, {"RACCOURCRUP", 6}});
    if (imod == 7) values.push_back({"MODULEINIT", 5});
    if (imod == 14)
        values.insert(values.end(),
                      {{"MODULESESND", 3}, {"EPSTRSEUIL", 4}, {"EPSTRMAX", 5}, {"EPSCMPSEUIL", 6}, {"EPSCMPMAX", 7}});
    aftitr(title, 11, 2, " ");
    if (imod <= 3) afflbl(1);
    for (const Value &v : values) afvalr(v.key, vprop(v.slot), 50, 16);
}

void print_group(int32_t family, const GroupReaderCall &c, int32_t imod, int32_t section) {
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == c.g) ++nel;
    afflbl(1);
    afvali("NOMBELEMGR", nel, 55, 11);
    afflbl(1);
    aftitr("CARACTMECA", 6, 4, "-");
    afflbl(1);
    if (family == 7 && imod == 2) {
        afvalr("FOPRESSUIV", c.vprop(3), 50, 16);
        return;
    }
    if (imod != 59) print_law(imod, c.vprop);
    afflbl(1);
    aftitr("CARACTGEOM", 6, 4, "-");
    afflbl(1);
    afvalr("SECTION", c.vprop(section), 50, 16);
}

void read_bar_group(int32_t family, GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    pint.lpint = std::max(pint.lpint, 21);
    cont.nsig = std::max(cont.nsig, 9);
    const bool active = kprop(elem.ncg - 1) != 0;
    const bool friction = if431.value == kFrictionBars;
    // A friction-bar group hands its reals from its slot 4 on: its section
    // slot NCM is slot NCM - 3 of the view.
    const int32_t section = friction && active ? elem.ncm - 3 : elem.ncm + 1;

    if (active) {
        read_law(family, c, section);
        // The law of model 59 keeps 60 state values at each of the bar's
        // points, one per node (up to 3): the module's per-element state
        // is sized by the largest point count.
        if (kprop(1) == 59) pint.npg_max = std::max(pint.npg_max, 3);
    } else {
        kprop(1) = 1;
        vprop(1) = vprop(2) = 0.0;
    }
    const int32_t imod = kprop(1);

    if (esexe.mexe != 0) {
        const char *key = family == 7 ? (friction ? "TITRFAM435B" : "TITREFAM07")
                                      : (friction ? "TITRFAM435T" : "TITREFAM08");
        afnomf(kNoTitle, key, c.g, 2);
        if (!active) {
            aftitr("GRPINACT", 26, 2, " ");
            return;
        }
        print_group(family, c, imod, section);
    }
    if (active && friction) {
        if431.count = friction_count(imod);
        return;
    }
    if (esexe.mexe >= 2) {
        aftinu(family, 3);
        numl23(c.g, *c.knte, *c.kpnte, *c.kpgre);
    }
}

} // namespace

void prel07(GroupReaderCall &c) { read_bar_group(7, c); }
void prel08(GroupReaderCall &c) { read_bar_group(8, c); }

} // namespace voran
