// Group reader and result printer of family 3, the plane beams (PB).
//
//   KPROP(1) IMOD; VPROP(1) density, (2) Young's modulus (IMOD 2: the
//   modulus after creep), (3) Poisson's ratio; IMOD 2: (4) the initial
//   modulus; IMOD 4: (4) MOMNTMAX, (5) MOMNTMIN (a positive value);
//   VPROP(NCM + 1 .. NCM + 4) A, Ar, I and e.
//
// The reader of the friction beams (family 437) reads the beam part of its
// groups here, with if431 word 1 = 5 and the group's reals from slot 4 on:
// the section values then sit 3 slots lower in that view.
#include "families/beams/beam_groups.hpp"
#include "families/beams/beam_patterns.hpp"
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

const std::string kNoTitle(80, ' ');
constexpr std::string_view kRecordLabel = "IMOD + parametres reels     ";
constexpr int32_t kFrictionBeams = 5; // if431 word 1 of the family-437 reader

// The formulations that exist for an element of `nodes` nodes.
bool known_model(int32_t nodes, int32_t imod) {
    if (nodes == 2) return imod == 1 || imod == 2 || imod == 4 || (imod >= 11 && imod <= 16);
    if (nodes == 3)
        return imod == 1 || imod == 2 || imod == 11 || imod == 12 || (imod >= 15 && imod <= 18) || imod == 101 ||
               (imod >= 111 && imod <= 116);
    return false;
}

// Formulations whose shear parameter divides by the reduced section.
bool needs_reduced_section(int32_t imod) {
    const int32_t base = imod > 100 ? imod - 100 : imod;
    return base >= 13 && base <= 16;
}

constexpr std::string_view kFamily = "03 PBx";

// Every plane beam of group g must have 2 or 3 distinct nodes and, when the
// group is active, a formulation for its node count.
void check_elements(const GroupReaderCall &c, int32_t imod, bool active) {
    for_each_beam_element(c, "PB", kFamily, {"POUTRE PLANE", "PLANE BEAM"}, [&](int32_t, int32_t n) {
        if (active && !known_model(n, imod))
            beam_group_error(kFamily, c.g, "IMOD NON PREVU POUR UNE POUTRE A " + std::to_string(n) + " NOEUDS, IMOD=",
                             "NO FORMULATION FOR A " + std::to_string(n) + "-NODE BEAM, IMOD=", imod);
    });
}

void print_group(const GroupReaderCall &c, int32_t imod, int32_t ncm, bool friction) {
    FView<double> vprop = c.vprop;
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == c.g) ++nel;
    afnety(nel, imod, 55, 11, 2, 1);
    aftitr("CARACTMECA", 6, 4, "-");
    afflbl(1);
    struct Value {
        const char *key;
        int32_t slot;
    };
    std::vector<Value> values;
    if (imod == 2) {
        aftitr("ELASTILINF", 11, 2, " ");
        values = {{"MODYNGAC", 2}, {"CPOISSON", 3}, {"MASSVOLU", 1}, {"MODYNGIN", 4}};
    } else if (imod == 4) {
        aftitr("PB2IMOD4", 11, 2, " ");
        values = {{"MODYOUNG", 2}, {"CPOISSON", 3}, {"MASSVOLU", 1}, {"MOMNTMAX", 4}, {"MOMNTMIN", 5}};
    } else {
        aftitr("ELASTILINE", 11, 2, " ");
        values = {{"MODYOUNG", 2}, {"CPOISSON", 3}, {"MASSVOLU", 1}};
    }
    afflbl(1);
    for (const Value &v : values) afvalr(v.key, vprop(v.slot), 50, 16);
    afflbl(1);
    aftitr("CARACTGEOM", 6, 4, "-");
    afflbl(1);
    const char *section[4] = {"SECTION", "SECTIONRED", "MOMINERTIE", "ORDCENGRAV"};
    for (int32_t k = 1; k <= 4; ++k) afvalr(section[k - 1], vprop(ncm + k), 50, 16);
    afflbl(1);
    if (esexe.mexe >= 2 && !friction && if431.value <= 0) {
        aftinu(3, 3);
        numl23(c.g, *c.knte, *c.kpnte, *c.kpgre);
    }
}

} // namespace

void prel03(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const bool friction = if431.value == kFrictionBeams;
    // The friction-beam reader hands the reals from the group's slot 4 on.
    const int32_t ncm = friction ? elem.ncm - 3 : elem.ncm;

    cont.nsig = std::max(cont.nsig, 9);
    cont.ncomp = std::max(cont.ncomp, 1);
    pint.lpint = std::max(pint.lpint, 30);

    const bool active = kprop(elem.ncg - 1) == 1;
    if (active) {
        const RecordPlace place{"ELEM", "PROP", c.g};
        int32_t imod = 0;
        const int st = lread(esexe.data_unit, imod);
        if (st != IO_OK) record_failed(place, kRecordLabel, st);
        io_backspace(esexe.data_unit);
        const int32_t nb = imod == 2 ? 4 : imod == 4 ? 5 : 3;
        FRefs refs{kprop(1)};
        for (int32_t k = 1; k <= nb; ++k) refs.emplace_back(vprop(k));
        for (int32_t k = 1; k <= 4; ++k) refs.emplace_back(vprop(ncm + k));
        read_record(place, kRecordLabel, refs);
        // A beam's shear modulus E/(2(1 + nu)) stays defined at nu = 0.5.
        check_group_modulus("PREL03", c.g, "YOUNG", vprop(2));
        check_group_poisson("PREL03", c.g, "NU", vprop(3), true);
        // A negative density gives a negative mass and upward self weight.
        check_group_range("PREL03", c.g, "RO", vprop(1), at_least(0.0));
        // IMOD 2 reduces the stored forces by E / E_in.
        if (kprop(1) == 2 && vprop(4) == 0.0)
            beam_group_error(kFamily, c.g, "MODULE INITIAL NUL POUR IMOD=", "ZERO INITIAL MODULUS FOR IMOD=",
                             kprop(1));
        if (needs_reduced_section(kprop(1)) && vprop(ncm + 2) <= 0.0)
            beam_group_error(kFamily, c.g, "SECTION REDUITE NULLE POUR IMOD=", "ZERO REDUCED SECTION FOR IMOD=",
                             kprop(1));
        // The section: an area and an inertia that stiffen, a reduced
        // section that is not negative (0: no shear flexibility).
        check_group_modulus("PREL03", c.g, "SECTION", vprop(ncm + 1), false);
        check_group_modulus("PREL03", c.g, "SECTIONRED", vprop(ncm + 2));
        check_group_modulus("PREL03", c.g, "MOMINERTIE", vprop(ncm + 3), false);
    } else {
        kprop(1) = 1;
        for (int32_t k = 1; k <= 3; ++k) vprop(k) = 0.0;
        for (int32_t k = 1; k <= 4; ++k) vprop(ncm + k) = 0.0;
    }
    const int32_t imod = kprop(1);
    if (!friction) check_elements(c, imod, active);

    if (esexe.mexe != 0) {
        afnomf(kNoTitle, friction ? "TITFAM437B" : "TITREFAM03", c.g, 2);
        if (!active) {
            aftitr("GRPINACT", 26, 2, " ");
            return;
        }
        print_group(c, imod, ncm, friction);
    }
    if (active && friction) {
        if (imod != 1 && imod != 2) beam_stop("cas non prevu dans PREL03/ITK2=5/KWxx");
        if431.count = imod == 1 ? 4 : 5;
    }
}

void impr03(PrinterCall &c) {
    const BeamColumnTitles t = beam_column_titles();
    afcomp(3, 0, c.g, 6);
    afflbl(1);
    afcopr(11, 11, 7);
    const int unit = esexe.listing_unit;
    fwrite(unit,
           "(//25X,'N',36X,'T',36X,'M',//,1X,A,2X,"
           "3(A,4X,A,5X,A,8X),/,1X,A,/)",
           t.element, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle,
           t.underline);
    const FArray<int32_t> &kpgre = *c.kpgre, &kimrc = *c.kimrc;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g || kimrc(e) != 1) continue;
        const int64_t p = int64_t{e - 1} * cont.nsig;
        // N, T, M at node 1, node 2 and the middle, in single precision.
        FItems items{e};
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t point = 0; point < 3; ++point)
                items.emplace_back(static_cast<double>(static_cast<float>(c.vsig(p + 3 * point + k))));
        fwrite_items(unit, "(1X,I7,1P,3X,3(E10.3,1X,E10.3,1X,E10.3,5X))", items);
    }
}

} // namespace voran
