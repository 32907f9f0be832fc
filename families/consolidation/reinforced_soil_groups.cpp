// Group reader of the reinforced-soil families 431 to 437 (prl43x).  The
// part of a group that another family knows (the soil's solid law, a bar
// law, a beam section) is read by that family's reader, with the group's
// reals from slot 4 on and if431 word 1 telling it the mode; then the
// reinforcement records, each a code followed by its values on one free-
// format record:
//
//   kind (prefix)      delegated reader      own records
//   KB 431, KT 432     prel01 / prel02       IGEOM..., ICOMP..., ICINT...
//   KL 433, KS 434     none                  INAT (2D), IGEOM..., ICINT...
//   KR 435             prel07 / prel08       ICINT...
//   KP 436             none                  ICINT...
//   KW 437             prel03 / prel04       ICINT...
//
// The layout of the slots is told in families/consolidation/reinforced_soil_groups.hpp.
#include "families/consolidation/reinforced_soil_groups.hpp"

#include "families/consolidation/reinforced_soil.hpp"
#include "fe/element_types.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

enum class Kind { Multiphase, Interaction, Bar, Tip, Beam };

// The reading modes of if431 word 1 for the delegated readers.
constexpr int32_t kReinforcedSoilMode = 1;
constexpr int32_t kFrictionBeamMode = 5;

// Geometric values by INAT (rows 1 to 4) and IGEOM (columns 1 to 4).
constexpr int32_t kGeometryCount[4][4] = {{2, 3, 0, 0}, {1, 1, 2, 2}, {2, 3, 0, 0}, {3, 6, 7, 4}};

// Behaviour values by ICOMP (1 to 1000; the others 0).
int32_t behaviour_count(int32_t icomp) {
    switch (icomp) {
    case 1: return 2;
    case 2: case 3: return 4;
    case 4: return 6;
    case 8: case 11: return 16;
    case 10: case 12: return 18;
    case 101: return 3;
    case 102: return 5;
    case 104: return 7;
    case 108: case 111: return 17;
    case 110: case 112: return 19;
    default: return 0;
    }
}

// Interaction values by ICINT (1 to 20; the others 0).
int32_t interaction_count(int32_t icint) {
    constexpr std::array<int32_t, 20> kCount{1, 2, 1, 2, 3, 0, 0, 0, 0, 0, 2, 2, 0, 4, 3, 8, 9, 0, 0, 0};
    return icint >= 1 && icint <= 20 ? kCount[static_cast<std::size_t>(icint - 1)] : 0;
}

// The kind of a group from the prefix of its first element's type.
Kind kind_of(std::string_view type) {
    switch (type.size() >= 2 ? type[1] : ' ') {
    case 'B': case 'T': return Kind::Multiphase;
    case 'L': case 'S': return Kind::Interaction;
    case 'R': return Kind::Bar;
    case 'P': return Kind::Tip;
    default: return Kind::Beam;
    }
}

// The family kind that imp43 prints by.
int32_t printed_kind(Kind k) {
    switch (k) {
    case Kind::Multiphase: return 1;
    case Kind::Interaction: return 2;
    case Kind::Bar: return 3;
    case Kind::Tip: return 4;
    case Kind::Beam: return 5;
    }
    return 0;
}

// The data errors of the reader stop the run at once, the message on the
// screen and, unless screen_only, on the listing.
[[noreturn]] void data_error(const std::string &text, bool screen_only = false) {
    if (!screen_only) wlig("l", text);
    stop_at_once({text});
}

class GroupReader {
  public:
    explicit GroupReader(GroupReaderCall &call)
        : c_(call), place_{"ELEM", "PROP", call.g}, ndim_(codl.ndim), active_(call.kprop(elem.ncg - 1) != 0) {}

    void read();

  private:
    GroupReaderCall delegated_call() const {
        GroupReaderCall d = c_;
        d.vprop = c_.vprop.at(4);
        return d;
    }
    void read_delegated(void (*plane)(GroupReaderCall &), void (*space)(GroupReaderCall &));
    void read_interaction_inat();
    void size_line_or_face_elements() const;
    void size_friction_elements() const;
    // An indicator read as the first value of the next record, which is then
    // read again from its start.
    int32_t read_indicator(std::string_view label);
    // Slot where the next block of length len begins; one that would pass
    // slot `last` stops (NCM too small).
    int32_t next_block(int32_t len) const;
    void read_geometry();
    void read_behaviour();
    void read_interaction();
    void print_connectivity(int32_t nel) const;

    GroupReaderCall &c_;
    RecordPlace place_;
    int32_t ndim_;
    bool active_;
    Kind kind_ = Kind::Multiphase;
    int32_t inat_ = 0;
    int32_t first_ = 0; // the group's first element
};

void GroupReader::read_delegated(void (*plane)(GroupReaderCall &), void (*space)(GroupReaderCall &)) {
    GroupReaderCall d = delegated_call();
    if (ndim_ == 2)
        plane(d);
    else
        space(d);
    c_.vprop(1) = if431.count;
}

void GroupReader::read_interaction_inat() {
    if431.count = 0;
    c_.vprop(1) = 0.0;
    if (ndim_ == 2)
        read_values(place_, "INAT (ELEMENTS DE POINTE)", inat_);
    else
        inat_ = ndim_ == 3 ? 4 : 0;
    if (inat_ < 1 || inat_ > 4) data_error("ERREUR LECTURE INAT - GROUPE " + std::to_string(c_.g));
    c_.kprop(2) = inat_;
}

// The line and face elements have no delegated reader to size the
// integration and result tables for them: their points are those of the
// plane rule of their shape.
void GroupReader::size_line_or_face_elements() const {
    int32_t most = 0;
    FArray<double> w(100), xi(100), eta(100);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c_.kpgre)(e) != c_.g) continue;
        int32_t npi = 0;
        cpint1(c_.knte->at((*c_.kpnte)(e)), npi, w.view(), xi.view(), eta.view(), 1, (*c_.ktype)(e));
        most = std::max(most, npi);
    }
    pint.npg_max = std::max(pint.npg_max, most);
    pint.lpint = std::max(pint.lpint, 120 * 4 + 180 * 2 + 312);
}

// The bars and beams with friction integrate on the line rule of their
// node count; their point tables are sized here, and the components per
// point that their routines use raised before the modules size their
// nodal tables from them: 1 for the bars and tips, 3 n for the beams.
void GroupReader::size_friction_elements() const {
    int32_t most = 1, nodes = 1;
    FArray<double> w(100), xi(100), eta(100);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c_.kpgre)(e) != c_.g) continue;
        const int32_t n = (*c_.kpnte)(e + 1) - (*c_.kpnte)(e);
        nodes = std::max(nodes, n);
        if (kind_ == Kind::Tip) continue;
        // A bar or beam whose first two nodes coincide has no axis.
        if (n >= 2) {
            const int32_t a = (*c_.knte)((*c_.kpnte)(e)), b = (*c_.knte)((*c_.kpnte)(e) + 1);
            const bool known = a >= 1 && b >= 1 && int64_t{std::max(a, b)} * ndim_ <= model::vcorg.size();
            double l2 = 0.0;
            for (int32_t k = 1; k <= ndim_ && known; ++k) {
                const double d = model::vcorg(int64_t(b - 1) * ndim_ + k) - model::vcorg(int64_t(a - 1) * ndim_ + k);
                l2 += d * d;
            }
            if (known && !(l2 > 0.0)) msg700("PRL43X", e);
        }
        std::string line = (*c_.ktype)(e);
        line.replace(0, 3, "KLB");
        int32_t npi = 0;
        cpint1(c_.knte->at((*c_.kpnte)(e)), npi, w.view(), xi.view(), eta.view(), 1, line);
        most = std::max(most, npi);
    }
    pint.npg_max = std::max(pint.npg_max, most);
    pint.lpint = std::max(pint.lpint, 120 * 4 + 180 * 2 + 312);
    cont.ncomp = std::max(cont.ncomp, kind_ == Kind::Beam ? 3 * nodes : 1);
}

int32_t GroupReader::read_indicator(std::string_view label) {
    int32_t code = 0;
    read_values(place_, label, code);
    io_backspace(esexe.data_unit);
    return code;
}

int32_t GroupReader::next_block(int32_t len) const {
    const int32_t first = 4 + if431.count;
    // A bar group keeps its section in slot NCM.
    const int64_t need = int64_t{first} + len - 1 + (kind_ == Kind::Bar ? 1 : 0);
    if (need > elem.ncm) msgtvq("PRL43X", 309, static_cast<int32_t>(need));
    return first;
}

void GroupReader::read_geometry() {
    const int32_t igeom = read_indicator("IGEOM (GEOMETRIE DU RENF)");
    if (igeom == 0) data_error("ERREUR DE DONNEES GEOMETRIE RENFORCEMENT IGEOM=0");
    const int32_t count = igeom >= 1 && igeom <= 4 ? kGeometryCount[inat_ - 1][igeom - 1] : 0;
    if (count == 0) ervali("PRL43X", "IGEOM", igeom);
    const int32_t lg = count + 1;
    const int32_t at = next_block(lg);
    if (kind_ == Kind::Multiphase) {
        read_array(place_, "PARAMETRES GEOMETRIQUES", c_.vprop.at(at), lg);
    } else {
        // The interaction elements carry no volume fraction: their record
        // holds IGEOM and the geometric values after FV, which is 0.
        FRefs refs{c_.vprop(at)};
        for (int32_t k = 2; k <= count; ++k) refs.emplace_back(c_.vprop(at + k));
        read_record(place_, "PARAMETRES GEOMETRIQUES", refs);
        c_.vprop(at + 1) = 0.0;
    }
    c_.vprop(2) = lg;
    if431.count += lg;
}

void GroupReader::read_behaviour() {
    const int32_t icomp = read_indicator("INDICATEUR COMPORT RENF");
    if (icomp == 0) data_error("ERREUR DE DONNEES COMPORTEMENT RENFORCEMENT ICOMP=0");
    const int32_t count = icomp >= 1 && icomp <= 1000 ? behaviour_count(icomp) : 0;
    if (count == 0) ervali("PRL43X", "ICOMP", icomp);
    const int32_t lc = count + 1;
    read_array(place_, "PARAMETRES COMPORT RENF", c_.vprop.at(next_block(lc)), lc);
    c_.vprop(3) = lc;
    if431.count += lc;
}

void GroupReader::read_interaction() {
    const int32_t icint = read_indicator("INDICATEUR COMPORT INTERACT.");
    if (icint == 0) data_error("ERREUR DE DONNEES COMPORTEMENT INTERACTION ICINT=0", true);
    const int32_t count = interaction_count(icint);
    if (count == 0) ervali("PRL43X", "ICINT", icint);
    // Laws 11 and 12 derive their stiffness from a volume fraction of the
    // inclusions, which a bar or beam with friction does not have: their
    // stiffness on the slip would not be finite.
    if ((kind_ == Kind::Bar || kind_ == Kind::Beam) && (icint == 11 || icint == 12))
        ervali("PRL43X", "ICINT", icint);
    const int32_t li = count + 1;
    read_array(place_, "PARAMETRES COMPORT INTERACT.", c_.vprop.at(next_block(li)), li);
    if431.count += li;
}

void GroupReader::print_connectivity(int32_t nel) const {
    const bool plane = inat_ <= 3;
    aftinu(2, plane ? 2 : 3);
    if (kind_ == Kind::Bar || kind_ == Kind::Beam) {
        numl23(c_.g, *c_.knte, *c_.kpnte, *c_.kpgre);
        return;
    }
    if (!plane) {
        numv3d(*c_.knte, *c_.kpnte, *c_.kpgre, elem.nelt, c_.g);
        return;
    }
    numv2d(nel, *c_.ktrav, *c_.knte, *c_.kpnte);
    if (kind_ != Kind::Tip) return;
    for (int32_t k = 1; k <= nel; ++k) {
        const int32_t e = (*c_.ktrav)(k);
        FItems items{e};
        for (int32_t s = (*c_.kpnte)(e); s < (*c_.kpnte)(e + 1); ++s) items.emplace_back((*c_.knte)(s));
        fwrite_items(esexe.listing_unit, "(3X,I7,11X,20I7)", items);
    }
}

void GroupReader::read() {
    tvplas.extra = 6;
    if431.count = 0;
    if (!active_) c_.kprop(1) = c_.kprop(2) = 1;
    for (int32_t e = 1; e <= elem.nelt && first_ == 0; ++e)
        if ((*c_.kpgre)(e) == c_.g) first_ = e;
    if (first_ == 0) msg603("PRL43X", c_.g);
    kind_ = kind_of((*c_.ktype)(first_));
    if431.value = kReinforcedSoilMode;

    switch (kind_) {
    case Kind::Multiphase:
        read_delegated(prel01, prel02);
        inat_ = ndim_ == 2 ? c_.kprop(2) : 4;
        break;
    case Kind::Interaction:
        read_interaction_inat();
        size_line_or_face_elements();
        break;
    case Kind::Bar:
        read_delegated(prel07, prel08);
        inat_ = ndim_ == 2 ? 1 : 4;
        break;
    case Kind::Tip:
        if431.count = 0;
        c_.vprop(1) = 0.0;
        afnomf(std::string(80, ' '), "TITRFAM436", c_.g, 2);
        inat_ = ndim_ == 2 ? 1 : 4;
        c_.kprop(2) = inat_;
        break;
    case Kind::Beam:
        if431.value = kFrictionBeamMode;
        read_delegated(prel03, prel04);
        inat_ = ndim_ == 2 ? 1 : 4;
        break;
    }

    if (kind_ == Kind::Bar || kind_ == Kind::Tip || kind_ == Kind::Beam) size_friction_elements();
    if (!active_) {
        // The delegated readers clear the slots of an inactive group.
        c_.kprop(1) = c_.kprop(2) = 1;
        c_.vprop(2) = 0.0;
        return;
    }
    if (inat_ == 3) {
        wlig("e", " " + std::string(47, '-'));
        wlig("e", " ATTENTION COMPATIBILITE TIBREX2/CONT PLANES");
        wlig("e", " " + std::string(48, '-'));
    }

    c_.vprop(2) = 0.0;
    c_.vprop(3) = 0.0;
    if (kind_ == Kind::Multiphase || kind_ == Kind::Interaction) read_geometry();
    if (kind_ == Kind::Multiphase) read_behaviour();
    read_interaction();
    imp43(c_.vprop, inat_, printed_kind(kind_));

    const int32_t nel = inat_ <= 3 ? list_group_elements(c_) : 0;
    if (esexe.mexe >= 2) print_connectivity(nel);
}

} // namespace

void prl43x(GroupReaderCall &c) {
    GroupReader reader(c);
    reader.read();
}

ReinforcedSoilBlocks reinforced_soil_blocks(FView<double> vprop, std::string_view routine) {
    ReinforcedSoilBlocks b;
    b.nm = stored_code(vprop(1));
    b.lg = stored_code(vprop(2));
    b.lc = stored_code(vprop(3));
    if (b.nm < 0 || b.nm > elem.ncm) ervali(routine, "NM", b.nm);
    if (b.lg < 0 || b.lg > elem.ncm) ervali(routine, "LG", b.lg);
    if (b.lc < 0 || b.lc > elem.ncm) ervali(routine, "LC", b.lc);
    const int32_t first = 4 + b.nm + b.lg + b.lc;
    b.li = elem.ncm - first + 1;
    if (b.li < 1) ervali(routine, "NCM", elem.ncm);
    b.law = vprop.at(4);
    b.geometry = vprop.at(4 + b.nm);
    b.behaviour = vprop.at(4 + b.nm + b.lg);
    b.interaction = vprop.at(first);
    return b;
}

int32_t reinforced_soil_inat(FView<int32_t> kprop) { return codl.ndim == 2 ? kprop(2) : 4; }

} // namespace voran
