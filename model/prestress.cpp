// Load type PST: internal forces of bars and beams given as a temperature
// field (the forces of an element prevented from expanding) or directly as
// prestress forces and moments.  sigpst reads the records and fills the
// element stress array of the line, three points per element (first node,
// second end node, middle), NC components a point:
//   plane beams (PB)  N, T, M                 bars (BB, BT)  N
//   3D beams (PT)     N, T2, T3, M1, M2, M3
// Only N and the bending components are written.  A temperature rise dT
// with an expansion coefficient a gives N = -E A a dT; the local gradients
// G1 and G2 across the section (given, or projected from global axes by
// calgpc) give the moments of the restrained element -E I a G1 (M of a
// plane beam, M2 of a 3D beam) and +E I3 a G2 (M3).  pstcha hands the
// stresses on as nodal forces (element option 9) and adds them to the
// case's initial stresses.
//
//   ICT  given                                    values by
//   1    temperature variation                    group
//   2    variation and gradient                   group
//   3    temperature variation                    node
//   4    variation and gradient                   node
//   11   prestress normal force                   group
//   12   normal force and bending moment          group
//   13   prestress normal force                   node
//   14   normal force and bending moment          node
#include "model/char.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>

namespace voran {

namespace {

const RecordPlace kPst{"CHAR", "PST "};

bool by_node(int32_t ict) { return ict == 3 || ict == 4 || ict == 13 || ict == 14; }
bool thermal(int32_t ict) { return ict <= 4; }
bool with_bending(int32_t ict) { return ict == 2 || ict == 4 || ict == 12 || ict == 14; }

// The values of one PST line: by group (NGRPE entries) or by node (NNT).
struct PrestressData {
    int32_t ict = 0, iglob = 0;
    std::vector<int32_t> igr, node; // the lists in the order of the data
    std::vector<char> loaded;       // by group
    FArray<double> cdil;            // by group
    // Variation (or force) and the three gradient (or moment) values, by
    // group or by node after the type.
    FArray<double> variation, t1, t2, t3;
};

// Gradient and moment sets: values per set and the label of the record.
int32_t values_per_set(int32_t iglob) {
    const int32_t local = codl.ndim == 2 ? 1 : 2;
    return iglob == 0 ? local : (iglob == 1 ? local + 1 : 0);
}

std::string_view set_label(int32_t ict, int32_t iglob) {
    const bool plane = codl.ndim == 2, global = iglob == 1;
    switch (ict) {
    case 2:
        if (plane) return global ? "(GRADTX(I),GRADTY(I),I=1,NG)" : "(GRADT1(I),I=1,NG)";
        return global ? "(GTX(I),GTY(I),GTZ(I),I=1,NG" : "(GRADT1(I),GRADT2(I),I=1,NG)";
    case 4:
        if (plane) return global ? "(GRADTX(I),GRADTY(I),I=1,NN)" : "(GRADT1(I),I=1,NN)";
        return global ? "(GTX(I),GTY(I),GTZ(I),I=1,NN" : "(GRADT1(I),GRADT2(I),I=1,NG)";
    case 12:
        if (plane) return global ? "(MZ(I),I=1,NG)" : "(M1(I),I=1,NG)";
        return global ? "(MX(I),MY(I),MZ(I),I=1,NG)" : "(M1(I),M2(I),I=1,NG)";
    default:
        if (plane) return global ? "(MZ(I),I=1,NG)" : "(M1(I),I=1,NN)";
        return global ? "(MX(I),MY(I),MZ(I),I=1,NG)" : "(M1(I),M2(I),I=1,NN)";
    }
}

// Reads count values and gives value i to the entry of list(i) of each
// table in turn (a set of tables.size() values per entry): an entry listed
// twice keeps the value read last.
void read_by_list(std::string_view label, const std::vector<int32_t> &list, std::initializer_list<FArray<double> *> tables) {
    const int64_t width = static_cast<int64_t>(tables.size());
    FArray<double> values;
    read_new_array(kPst, label, values, static_cast<int64_t>(list.size()) * width);
    int64_t k = 0;
    for (int32_t entry : list)
        for (FArray<double> *table : tables) (*table)(entry) = values(++k);
}

// Record 1: NG and the loaded groups.  NG is checked before its list is read.
void read_groups(PrestressData &d) {
    FreeRecord rec("PST ", "NG, (IGR(I),I=1,NG)");
    int32_t ng = 0;
    rec.get(ng);
    if (ng < 0) ervali("SIGPST", "NG", ng);
    if (ng > elem.ngrpe) refuse_group_count("SIGPST", 449, ng);
    d.igr.resize(static_cast<std::size_t>(ng));
    for (int32_t &g : d.igr) rec.get(g);
    d.loaded.assign(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t g : d.igr) {
        if (g < 1) stop_with_text("ERREUR DE DONNEES NO DE GROUPE NEGATIF");
        if (g > elem.ngrpe) stop_with_text("ERREUR DE DONNEES NO DE GROUPE > NGRPE");
        d.loaded[static_cast<std::size_t>(g)] = 1;
    }
}

// The node list: NN alone from its first line, then the line again with
// the list; every node must be one of the model's.
void read_nodes(PrestressData &d) {
    int32_t nn = 0;
    read_values(kPst, "NN", nn);
    if (nn < 0) ervali("SIGPST", "NN", nn);
    io_backspace(esexe.data_unit);
    FArray<int32_t> list;
    read_new_array(kPst, "NN,(NODE(I),I=1,NN)", list, int64_t{nn} + 1);
    d.node.resize(static_cast<std::size_t>(nn));
    for (int32_t i = 1; i <= nn; ++i) {
        const int32_t n = list(i + 1);
        if (n < 1 || n > codl.nnt) ervali("SIGPST", "NODE", n);
        d.node[static_cast<std::size_t>(i - 1)] = n;
    }
}

void read_records(PrestressData &d) {
    read_groups(d);
    read_values(kPst, "ICT (TYPE DE PRECONTRAINTE)", d.ict);
    const int32_t ict = d.ict;
    if ((ict < 1 || ict > 4) && (ict < 11 || ict > 14)) ervali("SIGPST", "ICT", ict);
    const int32_t ngrpe = std::max(elem.ngrpe, 1), nnt = std::max(codl.nnt, 1);
    const int32_t entries = by_node(ict) ? nnt : ngrpe;
    d.cdil.allocate(ngrpe);
    d.cdil.fill(0.0);
    for (FArray<double> *t : {&d.variation, &d.t1, &d.t2, &d.t3}) {
        t->allocate(entries);
        t->fill(0.0);
    }
    if (thermal(ict)) read_by_list("(CDIL(I),I=1,NG)", d.igr, {&d.cdil});
    if (by_node(ict)) read_nodes(d);
    const std::vector<int32_t> &list = by_node(ict) ? d.node : d.igr;
    if (thermal(ict))
        read_by_list(by_node(ict) ? "(DELTAT(I),I=1,NN)" : "(DELTAT(I),I=1,NG)", list, {&d.variation});
    else
        read_by_list(by_node(ict) ? "(DELTAN(I),I=1,NN)" : "(DELTAN(I),I=1,NG)", list, {&d.variation});
    if (!with_bending(ict)) return;
    read_values(kPst, "IGLOB", d.iglob);
    const std::string_view label = set_label(ict, d.iglob);
    switch (values_per_set(d.iglob)) {
    case 1: read_by_list(label, list, {&d.t1}); break;
    case 2: read_by_list(label, list, {&d.t1, &d.t2}); break;
    case 3: read_by_list(label, list, {&d.t1, &d.t2, &d.t3}); break;
    default: break; // no record: the values stay 0
    }
}

// One list of the listing: a blank line (unless told otherwise), the label
// alone, then the values five to a line from column 16.
void print_list(std::string_view key, const FItems &values, bool integers, bool blank_line = true) {
    const int32_t lu = esexe.listing_unit;
    if (blank_line) afflbl(1);
    std::string label(128, ' ');
    int32_t last = 0;
    aftiva(key, -55, 11, label, last);
    label.resize(static_cast<std::size_t>(std::max(last, 0)));
    fwrite(lu, integers ? "(A,1P,5I12)" : "(A,1P,5E12.4)", label);
    if (!values.empty()) fwrite_items(lu, integers ? "(15X,1P,5I12)" : "(15X,1P,5E12.4)", values);
}

void print_records(const PrestressData &d) {
    static constexpr std::pair<int32_t, const char *> kTitles[] = {
        {1, "PSTICT1"},   {2, "PSTICT2"},   {3, "PSTICT3"},   {4, "PSTICT4"},
        {11, "PSTICT11"}, {12, "PSTICT12"}, {13, "PSTICT13"}, {14, "PSTICT14"}};
    const int32_t ict = d.ict;
    if (esexe.mexe >= 1) {
        afflbl(2);
        for (const auto &[code, key] : kTitles)
            if (code == ict) aftitr(key, 26, 3, " ");
        afflbl(1);
    }
    if (esexe.mexe < 2) return;
    const std::vector<int32_t> &list = by_node(ict) ? d.node : d.igr;
    auto reals = [&](std::initializer_list<const FArray<double> *> tables, const std::vector<int32_t> &entries) {
        FItems items;
        for (int32_t e : entries)
            for (const FArray<double> *t : tables) items.emplace_back((*t)(e));
        return items;
    };
    auto integers = [](const std::vector<int32_t> &entries) {
        FItems items;
        for (int32_t e : entries) items.emplace_back(e);
        return items;
    };
    print_list("NUMGROUPCH", integers(d.igr), true);
    if (thermal(ict)) print_list("SIGOP2CDIL", reals({&d.cdil}, d.igr), false);
    if (by_node(ict)) print_list("LISTNODNB", integers(d.node), true);
    print_list(thermal(ict) ? "PSTVALSDT" : "PSTVALSDN", reals({&d.variation}, list), false);
    if (!with_bending(ict)) return;
    print_list(thermal(ict) ? "PSTGRDSDT" : "PSTMOMS", {}, false, ict != 14);
    const bool local = d.iglob == 0;
    const char *axes = thermal(ict) ? (local ? "GRADSLC" : "GRADSGL") : (local ? "MOMENTSLC" : "MOMENTSGL");
    fwrite(esexe.listing_unit, "(A,1P,5E12.4)", std::string(10, ' ') + vocabulary_text(axes));
    FItems sets;
    switch (values_per_set(d.iglob)) {
    case 1: sets = reals({&d.t1}, list); break;
    case 2: sets = reals({&d.t1, &d.t2}, list); break;
    case 3: sets = reals({&d.t1, &d.t2, &d.t3}, list); break;
    default: break;
    }
    if (!sets.empty()) fwrite_items(esexe.listing_unit, "(15X,1P,5E12.4)", sets);
}

// Number of components of a stress point of the bar and beam families; 0
// for the other families, which prestress leaves alone.
int32_t point_components(int32_t ifam) {
    switch (ifam) {
    case 3: return 3;
    case 4: return 6;
    case 7: case 8: return 1;
    default: return 0;
    }
}

// The stress points of element ie: S(1 .. cont(1)), zero where nothing is
// given.
void element_points(const PrestressData &d, int32_t ie, int32_t nc, FView<double> s) {
    const int32_t ict = d.ict, g = model::kpgre(ie), ndim = codl.ndim;
    const int64_t rp = int64_t{g - 1} * (elem.ncm + elem.nprel);
    FView<double> material = model::vprop.at(rp + 1), section = model::vprop.at(rp + elem.ncm + 1);
    const double e = material(2), a = section(1);
    // Inertias of the two bending planes: about local axis 3 in 2D; about
    // local axes 2 and 3 of a 3D beam (its section values 5 and 6).
    const double i1 = nc == 1 ? 0.0 : (ndim == 2 ? section(3) : section(5));
    const double i2 = nc == 6 ? section(6) : 0.0;
    const double c = thermal(ict) ? d.cdil(g) : 0.0;

    // The values of node n (by-node types) or of the group.
    auto entry = [&](int32_t n) { return by_node(ict) ? n : g; };
    auto normal_force = [&](int32_t n) {
        const double v = d.variation(entry(n));
        if (!thermal(ict)) return v;
        const double f = -(e * a * c * v);
        if (ict == 1) lwrite(eclav.screen, "youngsecvt", e, a, c, v, f);
        return f;
    };
    // Local bending values (two components) of node n.
    auto bending = [&](int32_t n) {
        const int32_t k = entry(n);
        std::array<double, 2> local{};
        if (d.iglob == 0) {
            local = ndim == 2 || thermal(ict) ? std::array<double, 2>{d.t1(k), d.t2(k)}
                                              : std::array<double, 2>{d.t2(k), d.t1(k)};
            if (ndim == 2) local[1] = 0.0;
        } else if (d.iglob == 1) {
            calgpc(model::knte, model::kpnte, ie, model::vcorg, material, section, ndim, d.t1(k), d.t2(k), d.t3(k),
                   local[0], local[1]);
        }
        if (!thermal(ict)) return local;
        return std::array<double, 2>{-(e * i1 * c * local[0]), e * i2 * c * local[1]};
    };

    // Points 1, 2 and 3 take the nodes at the first three connectivity
    // positions: the two ends, then the middle node of a 3-node element.
    const int32_t first = model::kpnte(ie), npos = model::kpnte(ie + 1) - first;
    double v[3] = {0.0, 0.0, 0.0};
    std::array<double, 2> m[2] = {};
    for (int32_t p = 0; p < std::min(npos, 3); ++p) {
        const int32_t n = model::knte(first + p);
        if (n == 0) continue;
        v[p] = normal_force(n);
        if (p < 2 && nc > 1 && with_bending(ict)) m[p] = bending(n);
    }
    if (npos <= 2) {
        // The middle of a two-node element carries the same force: the
        // element's results give it the mean of its ends.
        s(1) = s(nc + 1) = s(2 * nc + 1) = (v[0] + v[1]) / 2.0;
    } else {
        s(1) = (v[0] + v[2]) / 2.0;
        s(nc + 1) = (v[2] + v[1]) / 2.0;
        s(2 * nc + 1) = (s(1) + s(nc + 1)) / 2.0;
    }
    if (nc == 1) return;
    // Bending components: M (3) of a plane beam, M2 (5) and M3 (6) of a 3D one.
    const int32_t bend = nc == 3 ? 3 : 5;
    for (int32_t k = 0; k < (nc == 3 ? 1 : 2); ++k) {
        s(bend + k) = m[0][k];
        s(nc + bend + k) = m[1][k];
        s(2 * nc + bend + k) = (m[0][k] + m[1][k]) / 2.0;
    }
}

} // namespace

void sigpst() {
    PrestressData d;
    read_records(d);
    print_records(d);
    const int32_t nsig = cont.nsig;
    FView<double> vcong = char_m::vcong.view();
    for (int64_t k = 1; k <= int64_t{elem.nelt} * nsig; ++k) vcong(k) = 0.0;
    // The three points of the widest family (18 values) always fit.
    FArray<double> s(std::max(nsig, 18));
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const int32_t g = model::kpgre(ie);
        if (!d.loaded[static_cast<std::size_t>(g)]) continue;
        if (thermal(d.ict) && d.cdil(g) == 0.0) continue;
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(ie), ifam, ierr);
        if (ierr != 0) errtyp("SIGPST", model::ktype(ie), 1, 1);
        const int32_t nc = point_components(ifam);
        if (nc == 0) continue;
        s.fill(0.0);
        element_points(d, ie, nc, s.view());
        for (int32_t k = 1; k <= nsig; ++k) vcong(int64_t(ie - 1) * nsig + k) = s(k);
    }
}

void pstcha() {
    if (esexe.mexe > 0) aftich("PRESTRCHAR", 2, "-", cchar.nlines);
    sigpst();
    FView<double> vcong = char_m::vcong.view();
    if (esexe.mexe > 3) print_element_stresses(vcong, 1);
    if (typex.value == 0) return;
    rgdt.icod = 9;
    assemf(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
           model::vprop, char_m::kloce.view(), char_m::vcore.view(), char_m::vfe.view(), char_m::vint.view(),
           char_m::kinte.view(), char_m::vfg.view(), char_m::vcone.view(), char_m::vfvg.view(), vcong,
           char_m::vfve.view(), fint, char_m::vefc.view(), 9, char_m::element_routine);
    for (int64_t k = 1; k <= int64_t{elem.nelt} * cont.nsig; ++k) char_m::vsig(k) += vcong(k);
}

} // namespace voran
