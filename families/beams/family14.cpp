// Family 14, the prestressed multifibre beams (PP2: two nodes, seven degrees
// of freedom a node, the sliding of the inclined fibres the seventh): the
// group reader prel14 (with lec146, imp146 and parvs14 for the groups of
// the concrete-in-dynamics laws, model 106), the element routine elem14 and
// the result printer impr14.  The group layout is that of
// families/beams/multifibre.hpp; the fibre routines are those of multifibre*.cpp.
//
// Element routine:
//   ICOD                 action
//   1, 11, 12            no integration points (NPI = 0)
//   2, 21, 22, 222       stiffness (222: geometric stiffness of the fibres)
//   6                    stiffness, then K U with the values as handed in
//   3                    consistent mass
//   8                    self weight of the body force in the stored vector
//   7, 721               fibre stresses and end forces
//   71                   stored vector := stresses; fibre stresses with torsion
//   72                   end forces of the stored fibre stresses
//   74                   fibre initialisation pass of the non-linear modules
//   91                   forces of the fibre stresses taken from the vector
//   50 to 54             residual of the non-linear modules
//   510, 520             residual of the impact module
//   24, 624              stop: not offered by the multifibre beams
//   any other            nothing
// The routines of the family work in the internal order (node 1's six
// values, node 2's six, then the two slidings) and in global axes; the
// element routine converts from and to the node order of the assembly and
// turns the nodes' local frames (translations and rotations only).
#include "families/beams/beam_groups.hpp"
#include "families/beams/multifibre.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Two nodes with seven values each. A full element matrix therefore has 196 entries, and entry (i,
// j) sits at i + 14 * (j - 1).
constexpr int32_t kOrder = 14;
constexpr int32_t kDynamicConcrete = 106;

// Models 5 to 10 take the classical laws and 106 the dynamic ones. run() turns down any other
// number before it reads a fibre count, because nothing after that point has a layout for it.
bool multifibre_model(int32_t imod) { return (imod >= 5 && imod <= 10) || imod == kDynamicConcrete; }

// Internal position of node-order position p (1 to 14).
int32_t internal_of(int32_t p) {
    // The map is one to one: 1 to 6 stay, 7 goes to 13, 8 to 13 move down to 7 to 12, and 14
    // stays. Position 10, the third value of node 2, becomes 9. Both vector conversions and the
    // matrix conversion rest on this one function, so a change of order belongs here alone.
    if (p <= 6) return p;
    if (p == 7) return 13;
    if (p <= 13) return p - 1;
    return 14;
}

// The values are copied out first because the permutation works in place: writing node 2's first
// value into slot 7 would otherwise destroy node 1's sliding before it reached slot 13. Applying
// the conversion twice does not restore the vector, so a vector must be converted once only.
void vector_to_internal(FView<double> v) {
    double node[kOrder];
    for (int32_t p = 1; p <= kOrder; ++p) node[p - 1] = v(p);
    for (int32_t p = 1; p <= kOrder; ++p) v(internal_of(p)) = node[p - 1];
}

// Exact inverse of vector_to_internal: it reads through internal_of where the other writes through
// it.
void vector_to_nodes(FView<double> v) {
    double internal[kOrder];
    for (int32_t p = 1; p <= kOrder; ++p) internal[p - 1] = v(p);
    for (int32_t p = 1; p <= kOrder; ++p) v(p) = internal[internal_of(p) - 1];
}

// Rows and columns are permuted together, from a copy for the same reason as the vectors.
// Node-order entry (7, 8), the sliding of node 1 against the first translation of node 2, comes
// from internal entry (13, 7).
void matrix_to_nodes(FView<double> k) {
    std::array<double, kOrder * kOrder> m{};
    for (int32_t q = 1; q <= kOrder * kOrder; ++q) m[std::size_t(q - 1)] = k(q);
    for (int32_t j = 1; j <= kOrder; ++j)
        for (int32_t i = 1; i <= kOrder; ++i)
            k(i + kOrder * (j - 1)) = m[std::size_t(internal_of(i) - 1 + kOrder * (internal_of(j) - 1))];
}

// Does not return, which is why its case in run() needs no return before the default label.
[[noreturn]] void multifibre_stop(int32_t icod) {
    io_write_line(0, "");
    io_write_line(0, "");
    io_write_line(0, "     ICOD=" + std::to_string(icod) + " : Non implemente pour les poutres multifibres");
    stop_at_once({});
}

// Works directly on the arrays of the call: c is a reference, so the conversions below overwrite
// the caller's vke, vdle and vfe unless a method makes its own copy.
struct Elem14 {
    ElementCall &c;
    const int32_t icod;

    explicit Elem14(ElementCall &call) : c(call), icod(call.icod) {}

    // The 12 x 12 block of translations and rotations turned to the nodes'
    // frames; the sliding rows and columns stay.
    void frames_of_matrix() const {
        // Without local frames the matrix is already in the right axes and the copy to and from
        // the block is spared.
        if (c.nrep == 0) return;
        FArray<double> block(144);
        // The block has to be repacked because its columns are 12 long while those of vke are 14
        // long: entry (1, 2) is slot 15 of vke but slot 13 of the block.
        for (int32_t j = 1; j <= 12; ++j)
            for (int32_t i = 1; i <= 12; ++i) block(i + 12 * (j - 1)) = c.vke(i + kOrder * (j - 1));
        charep(block.view(), 12, 6, 1, 3, c.nrep, c.krep, c.vrep);
        for (int32_t j = 1; j <= 12; ++j)
            for (int32_t i = 1; i <= 12; ++i) c.vke(i + kOrder * (j - 1)) = block(i + 12 * (j - 1));
    }

    // The order of the steps matters. The frames are turned while the matrix is still in internal
    // order, where the twelve translations and rotations fill rows and columns 1 to 12 without a
    // gap; in node order the sliding of node 1 would sit among them. comp receives the matrix
    // last, in node order.
    void finish_matrix() const {
        frames_of_matrix();
        matrix_to_nodes(c.vke);
        comp(c.vke, kOrder);
    }

    // A vector of values in node order to internal order, in global axes.
    void values_to_internal(FView<double> v) const {
        // The reordering comes first because tradep is called for six values a node, and the two
        // groups of six are adjacent only in internal order. The slidings, in 13 and 14, lie
        // outside them. The vector is changed in place.
        vector_to_internal(v);
        if (c.nrep != 0) tradep(v, 6, 3, 2, c.nrep, c.krep, c.vrep);
    }

    // The code is passed on so that rig14 can tell 222 from the ordinary stiffness; the conversion
    // afterwards is the same for each of them.
    void stiffness() const {
        rig14(c.kprop, c.vdle, c.vprel, c.vpree, c.vcore, c.vpts, c.vke, icod);
        finish_matrix();
    }

    // Code 74: every fibre's state initialised from the values, converted
    // and turned like those of the residual so that a node with a local
    // frame gives the fibre strains it gives without.
    void initialisation() const {
        // A copy is converted, so vdle leaves this pass as it came. The second vector is zero.
        FArray<double> u(kOrder), u2(kOrder);
        for (int32_t k = 1; k <= kOrder; ++k) u(k) = c.vdle(k);
        u2.fill(0.0);
        values_to_internal(u.view());
        // p follows the fibre records behind the eight section values. It starts at 5 because the
        // loop adds 4 before use, which puts the first fibre at 9, as in read_section.
        int64_t p = 5;
        const FibreGroup group{c.kprop, c.vprel, c.vpree, true};
        for (int32_t i = 1; i <= c.kprop(3); ++i) {
            p += 4;
            int32_t flag = 0;
            ctmc14(c.vcore, c.vpts, c.vlong, u.view(), u2.view(), c.kprop, c.vprel, c.vpree, p, i, 4, c.inel, flag,
                   icod);
            // An inclined fibre takes six slots, not four. With the first fibre inclined, p goes
            // from 9 to 11 here and to 15 at the top of the next turn, where the second record
            // starts. This must stay in step with the storage in read_section.
            if (group.fibre_at(p, i).inclined) p += 2;
        }
    }

    void classical_residual() const {
        FArray<double> u2(kOrder);
        u2.fill(0.0);
        // Code 50 runs with a zero second vector. Codes 51 to 54 take it from the 14 values of
        // vlong that follow slot pinl.value.
        if (icod != 50)
            for (int32_t k = 1; k <= kOrder; ++k) u2(k) = c.vlong(pinl.value + k);
        values_to_internal(c.vdle);
        rsmc14(c.kprop, c.vprel, c.vpree, c.vcore, c.vpts, c.vlong, c.vfe, c.vdle, u2.view(), c.inel, icod);
    }

    void impact_residual() const {
        // In the impact module vdle carries two vectors, the second starting after the first idle
        // values. Both are converted in place before the call.
        FView<double> second = c.vdle.at(c.idle + 1);
        values_to_internal(c.vdle);
        values_to_internal(second);
        rsmcci14(c.kprop, c.vprel, c.vpree, c.vcore, c.vpts, c.vlong, c.vfe, c.vdle, second, c.inel, icod);
    }

    void run() const {
        switch (icod) {
        case 1: case 11: case 12: c.npi = 0; return;
        case 2: case 21: case 22: case 222: stiffness(); return;
        // The product is formed after finish_matrix, when vke is back in node order, so vdle must
        // not be converted here: matrix and vector have to share the same order and frames. The
        // call leaves the stiffness in vke as well as the product in vfe.
        case 6:
            stiffness();
            multke(c.vke, c.vdle, c.vfe, kOrder);
            return;
        case 3:
            masp14(c.kprop, c.vprel, c.vpree, c.vcore, c.vke);
            finish_matrix();
            return;
        // poi14 fills the forces in internal order; only the reordering is applied to them on the
        // way out.
        case 8:
            poi14(c.kprop, c.vprel, c.vpree, c.vcore, c.vlong, c.vfe);
            vector_to_nodes(c.vfe);
            return;
        case 7: case 721:
            values_to_internal(c.vdle);
            conp14(c.kprop, c.vdle, c.vprel, c.vpree, c.vcore, c.vpts, c.inel, icod);
            return;
        case 71:
            // The stresses are copied before cont14 is handed vpts, so the stored vector keeps the
            // nsig values as they stood on entry.
            for (int64_t i = 1; i <= cont.nsig; ++i) c.vlong(i) = c.vpts(i);
            values_to_internal(c.vdle);
            cont14(c.vcore, c.kprop, c.vprel, c.vpree, c.vdle, c.vpts, c.inel);
            return;
        case 72: contn4(c.vpts, c.vdle, c.vcore, c.vlong, c.vprel, c.kprop, c.vpree, c.inel); return;
        case 74: initialisation(); return;
        case 91:
            vector_to_internal(c.vdle);
            internal_fibre_forces14(c.kprop, c.vdle, c.vpree, c.vcore, c.vpts, c.vfe, c.inel);
            return;
        case 50: case 51: case 52: case 53: case 54: classical_residual(); return;
        case 510: case 520: impact_residual(); return;
        case 24: case 624: multifibre_stop(icod);
        default: return;
        }
    }
};

// ------------------------------------------------------------ group reader

// A dotted label line "(10X,A,I7)" between blank lines.
void labelled_integer(std::string_view label, int32_t value) {
    fwrite(esexe.listing_unit, "(/,10X,A,I7)", std::string(label), value);
}

void labelled_real(std::string_view label, double value) {
    fwrite(esexe.listing_unit, "(10X,A,1P,E12.5)", std::string(label), value);
}

// Reads one group into two arrays. kprop holds the model, the indicator, the fibre count and the
// law count in slots 1 to 4, then the law table: two slots a law for the classical models, five
// for model 106. vprop holds the laws' values in slots 1 to NCM and the section after them. Laws
// are read before the section, since each fibre is checked against the law table.
struct Reader14 {
    GroupReaderCall &c;
    const int32_t g, ncm;
    FView<int32_t> kprop;
    FView<double> vprop;
    // Filled by read_section and used again by print(), so printing is only meaningful after the
    // section has been read by the same object.
    SectionSums sums;

    explicit Reader14(GroupReaderCall &call)
        : c(call), g(call.g), ncm(elem.ncm), kprop(call.kprop), vprop(call.vprop) {}

    RecordPlace place() const { return RecordPlace{"ELEM", "PROP", g}; }
    // Slot 1 of this view is slot NCM + 1 of vprop: eight section values, then the fibre records
    // from slot 9.
    FView<double> geometry() const { return vprop.at(ncm + 1); }

    // target is a slot of kprop, so the value is already stored when it is tested; a count below 1
    // goes to ervali.
    void read_count(std::string_view label, std::string_view name, int32_t &target) const {
        read_values(place(), label, target);
        if (target < 1) ervali("PREL14", name, target);
    }

    // Steps 6 to 8 of the reading: the section record, the fibres, the
    // section sums and the unit first axis.
    void read_section(std::string_view routine, std::string_view section_label, std::string_view fibre_label,
                      std::string_view inclined_label) {
        // The kind of each fibre is not known yet, so the room is tested with seven slots a fibre,
        // more than the four or six a record takes. Ten fibres ask for 78 slots, though ten
        // inclined ones fill 68. The comparison is made in 64 bits so that a huge count cannot
        // wrap.
        const int32_t nfib = kprop(3);
        if (7 * int64_t{nfib} + 8 > elem.nprel) msgtvq(routine, 310, 7 * nfib + 8);
        FView<double> gv = geometry();
        // The eight values are the torsion centre (1, 2), the direction of the first inertia axis
        // (3 to 5), the pre-rotation (6) and two slots, 7 and 8, that are replaced below by
        // computed values.
        read_array(place(), section_label, gv, 8);
        const FibreGroup group{kprop, vprop, gv, true};
        int64_t p = 9;
        for (int32_t k = 1; k <= nfib; ++k) {
            double a = 0.0, y = 0.0, z = 0.0, loi = 0.0;
            read_values(place(), fibre_label, a, y, z, loi);
            // The law number is read as a real. With three laws, anything from 1.0 up to but not
            // including 4.0 passes. The test is written as a negation so that a NaN, which fails
            // both comparisons, is refused too. It must precede group.law, which looks the number
            // up in the law table.
            if (!(loi >= 1.0 && loi < kprop(4) + 1.0)) refuse_law_index(k, loi);
            const FibreLaw law = group.law(fibre_law_index(loi));
            if (law.type == kInclinedFibreLaw) {
                // Only the law tells that a fibre is inclined, and by then its record has been
                // consumed as four values. The unit is set back one record and the same record is
                // read again with seven.
                io_backspace(esexe.data_unit);
                double yl = 0.0, zl = 0.0, seventh = 0.0;
                read_values(place(), inclined_label, a, y, z, loi, yl, zl, seventh);
                gv(p + 4) = yl;
                gv(p + 5) = zl;
            }
            // Order of a fibre record: law number, area, y, z, then yl and zl for an inclined
            // fibre only.
            gv(p) = loi;
            gv(p + 1) = a;
            gv(p + 2) = y;
            gv(p + 3) = z;
            // Records are packed without gaps: an inclined fibre at 9 followed by a straight one
            // at 15 puts the third at 19. Whatever walks the fibres has to apply the same two
            // lengths.
            p += law.type == kInclinedFibreLaw ? 6 : 4;
        }
        // The sums need every fibre in place, hence after the loop. A section without a defined
        // torsion factor is refused before anything is stored from the result.
        sums = tors14(nfib, kprop, gv);
        if (!sums.defined) refuse_section();
        // Whatever the section record held in slots 7 and 8 is overwritten here.
        gv(7) = sums.factor;
        gv(8) = sums.ip;
        // The axis may be given with any length: (3, 0, 4) has length 5 and is stored as (0.6, 0,
        // 0.8). A length under 1e-9 gives no direction to divide by and is reported first.
        const double n = std::sqrt(gv(3) * gv(3) + gv(4) * gv(4) + gv(5) * gv(5));
        if (n < 1e-9) msgerr("PREL14", 127, 1, g);
        for (int32_t d = 3; d <= 5; ++d) gv(d) /= n;
    }

    [[noreturn]] void refuse_law_index(int32_t k, double loi) const {
        const std::string where = std::to_string(g) + ", fibre " + std::to_string(k);
        const std::string laws = std::to_string(kprop(4));
        print_empty_line();
        print_message(" **** groupe " + where + " : LOI doit designer une des " + laws + " lois du groupe ****");
        print_message(" **** group " + where + ": LOI must name one of the group's " + laws + " laws ****");
        refuse_real_value("PREL14", "LOI", loi);
    }

    [[noreturn]] void refuse_section() const {
        const std::string group = std::to_string(g);
        print_empty_line();
        print_message(" **** groupe " + group + " : section des fibres degeneree (torsion non definie) ****");
        print_message(" **** group " + group + ": degenerate fibre section (no torsion factor) ****");
        refuse_real_value("PREL14", "J", geometry()(8));
    }

    // Packs the laws one after another in vprop, with offset as the number of slots used so far.
    // If the first law takes 5 values and the second 7, their offsets are 0 and 5 and a third
    // would start at 12. A law's value k is then vprop(offset + k).
    void classical_laws() {
        int32_t offset = 0, largest = 0;
        for (int32_t i = 1; i <= kprop(4); ++i) {
            int32_t model = 0;
            read_values(place(), "Liste des types de comport.", model);
            const int32_t n = kel14(model);
            if (n == 0) msg504("PREL14", model);
            // Tested before the values are read: past slot NCM they would run into the section's
            // part of vprop.
            if (offset + n > ncm) msgtvq("PREL14", 309, offset + n);
            // Law 1 uses kprop slots 5 and 6, law 2 slots 7 and 8: the model first, the offset
            // after it.
            kprop(2 * i + 3) = model;
            read_array(place(), "parametres materiau", vprop.at(offset + 1), n);
            check_classical_data("PREL14", g, model, 0, 3, vprop.at(offset + 1), n);
            // Every law's first value is the fibres' density.
            check_group_range("PREL14", g, "RO", vprop(offset + 1), at_least(0.0));
            kprop(2 * i + 4) = offset;
            offset += n;
            largest = std::max(largest, model);
        }
        read_section("PREL14", "prop geometriques globales", "prop geom de chaque couche", "prop geom (fibre inclinee)");
        // Set as soon as one law has a model number above 9. It is not cleared otherwise, so a
        // value set by an earlier group stands.
        if (largest > 9) gespou.value = 1;
    }

    // lec146: the laws of the concrete-in-dynamics model, then the section.
    void dynamic_laws() {
        // Each law here is a set of up to three: one for ILOIP, one for ILOIV, one for ILEND,
        // where 0 means none. Their values follow the density, Young's modulus and Poisson's
        // ratio, which the three share.
        int32_t offset = 0;
        // Number of values a law adds to the three shared ones, which jmcci counts in and which
        // are therefore taken off. Numbers outside 1 to 120 give 0 without a call to jmcci, and
        // the loop below then refuses them.
        const auto count = [](int32_t law) {
            if (law == 0) return 0;
            return law >= 1 && law <= 120 ? jmcci(law) - 3 : 0;
        };
        for (int32_t i = 1; i <= kprop(4); ++i) {
            // Five kprop slots a law: 5 to 9 for the first, 10 to 14 for the second. The record
            // fills four; the fifth takes the offset once the values are in.
            read_values(place(), "IMAT,ILOIP,ILOIV,ILEND", kprop(5 * i), kprop(5 * i + 1), kprop(5 * i + 2),
                        kprop(5 * i + 3));
            const int32_t laws[3] = {kprop(5 * i + 1), kprop(5 * i + 2), kprop(5 * i + 3)};
            // A zero is a legitimate absence and is passed over; a number that yields no values
            // stops the run. Only for the first of the three does the message go to the screen as
            // well as the listing.
            for (int32_t k = 0; k < 3; ++k)
                if (laws[k] != 0 && count(laws[k]) < 1) law_not_available(laws[k], k == 0);
            check_impact_criterion(laws[0], g);
            const int32_t np = count(laws[0]), nv = count(laws[1]), nd = count(laws[2]);
            // With np = 4, nv = 2 and nd = 3 the law takes 12 slots from its offset: 1 to 3
            // shared, 4 to 7 for ILOIP, 8 and 9 for ILOIV, 10 to 12 for ILEND. The damage check
            // below starts at 4 + np + nv = 10 accordingly.
            const int32_t n = 3 + np + nv + nd;
            if (offset + n > ncm) msgtvq("LEC146", 309, offset + n);
            read_array(place(), "params de la loi consideree", vprop.at(offset + 1), n);
            check_group_elasticity("LEC146", g, "YOUNG", vprop(offset + 2), "NU", vprop(offset + 3));
            check_group_range("LEC146", g, "RO", vprop(offset + 1), at_least(0.0));
            check_impact_damage("LEC146", g, laws[2], vprop.at(offset + 4 + np + nv));
            // These two laws force the fullest listing. The setting is shared and is not put back
            // here, so run() prints this group even if printing was off, and later groups see it
            // too.
            if (laws[0] == 47 || laws[0] == 48) esexe.mexe = 2;
            // Rewrites two of the values in place, so it must run exactly once for each law read.
            if (laws[1] != 0) parvs14(vprop, laws[1], np, offset);
            kprop(5 * i + 4) = offset;
            offset += n;
        }
        read_section("LEC146", "parametres", "parametres couche", "params fibre inclinee");
        // Unlike the classical laws, these set the flag whatever their numbers.
        gespou.value = 1;
    }

    [[noreturn]] static void law_not_available(int32_t law, bool screen_too) {
        const FItems items{law};
        const std::string_view format = "(///,/5X,' Le modele materiel numero ',I3,/5X,' n''est pas disponible dans "
                                        "RODO',///)";
        if (screen_too) fwrite_items(eclav.screen, format, items);
        fwrite_items(esexe.listing_unit, format, items);
        stop_at_once({});
    }

    void print() const {
        const int lu = esexe.listing_unit;
        fwrite(lu, "(///,25X,'GROUPE N0 :',I3,29X,'( ELEMENTS DE POUTRE 3D MULTIFIBRES )',/,23X,84('-'),//)", g);
        int32_t count = 0;
        for (int32_t e = 1; e <= elem.nelt; ++e)
            if ((*c.kpgre)(e) == g) ++count;
        labelled_integer("NOMBRE D ELEMENTS DU GROUPE .....................=", count);
        labelled_integer("TYPE DE MODELE MATERIEL .........................=", kprop(1));
        labelled_integer("INDICATEUR DE CONTRAINTES .......................=", kprop(2));
        fwrite(lu, "(//,10X,'CARACTERISTIQUES MECANIQUES',/,10X,27('-'),/)");
        const bool fibres = multifibre_model(kprop(1));
        if (fibres) {
            fwrite(lu, "(10X,'ELEMENT : POUTRE 3D MULTIFIBRES',/)");
            fwrite(lu, "(10X,'Nombre total de fibres ......................=',I3)", kprop(3));
            fwrite(lu, "(10X,'Nombre total de lois ........................=',I3,/)", kprop(4));
            if (kprop(1) == kDynamicConcrete)
                imp146(kprop, vprop);
            else
                for (int32_t i = 1; i <= kprop(4); ++i) print_law(i);
        }
        fwrite(lu, "(//,10X,'CARACTERISTIQUES GEOMETRIQUES',/,10X,29('-'),/)");
        if (!fibres) return;
        // The view is built on the stored records, so the listing shows what was kept, including
        // the normalised axis and the computed slots 7 and 8.
        const FibreGroup group{kprop, vprop, geometry(), true};
        double area = 0.0;
        for (const Fibre &f : group.fibres()) {
            const int32_t law = fibre_law_index(group.vpg(f.start));
            // The area is summed here, over straight and inclined fibres alike, for the line
            // printed further down.
            area += f.area;
            if (f.inclined) {
                fwrite(lu, "(10X,I7,'   A=',1P,E12.5,'  LOI.',I3)", f.rank, f.area, law);
                fwrite(lu, "(43X,' Y0=',1P,E12.5,' Z0=',E12.5)", f.y0, f.z0);
                fwrite(lu, "(43X,' YL=',1P,E12.5,' ZL=',E12.5)", f.yl, f.zl);
            } else {
                fwrite(lu, "(10X,I7,'   A=',1P,E12.5,'  Y=',E12.5,'  Z=',E12.5,'  LOI.',I3)", f.rank, f.area, f.y0,
                       f.z0, law);
            }
        }
        const FView<double> gv = geometry();
        fwrite(lu, "(/,10X,'Coordonnees dans les axes locaux X2,X3 de ')");
        fwrite(lu, "(10X,'AXE DES CENTRES DE TORSION : (Y-c / Z-c)......=',1P,2E12.5)", gv(1), gv(2));
        fwrite(lu, "(10X,'Cosinus directeurs du vecteur indiquant')");
        fwrite(lu, "(10X,'DIRECTION DU PREMIER AXE D INERTIE ...........=',1P,3E12.5)", gv(3), gv(4), gv(5));
        fwrite(lu, "(10X,'PRE-ROTATION autour de l axe X-local......... =',1P,E12.5,/)", gv(6));
        labelled_real("Aire de section...............................=", area);
        labelled_real("Moment polaire................................=", sums.ip);
        labelled_real("FACTEUR de Correction de torsion..............=", gv(7));
        labelled_real("Moment d inertie de flexion autour de X2......=", sums.iy);
        labelled_real("Moment d inertie de flexion autour de X3......=", sums.iz);
        labelled_real("Moment d inertie de flexion autour de X2/X3...=", sums.ayz);
        fwrite(lu, "(10X,'AXE DE CENTRE DE GRAVITE :  (Y-g / Z-g)    =',1P,2E12.5)", sums.yg, sums.zg);
        if (esexe.mexe < 2) return;
        fwrite(lu, "(//,10X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,10X,35('-'),//,10X,'Numero, Numerotation :')");
        FItems line;
        // kpnte(e) is the position of the element's first node in knte; the second node follows
        // it.
        const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if ((*c.kpgre)(e) != g) continue;
            line.emplace_back(e);
            line.emplace_back(knte(kpnte(e)));
            line.emplace_back(knte(kpnte(e) + 1));
            // Three items an element, so 15 items are the five elements one line of the format
            // holds. Twelve elements give lines of 5, 5 and 2, the last written after the loop.
            if (line.size() == 15) {
                fwrite_items(lu, "(5(7X,I4,2X,I7,1X,I7))", line);
                line.clear();
            }
        }
        if (!line.empty()) fwrite_items(lu, "(5(7X,I4,2X,I7,1X,I7))", line);
    }

    // last is the absolute slot of the law's final value, not a count. Models outside the three
    // ranges tested below print nothing.
    void print_law(int32_t i) const {
        const int lu = esexe.listing_unit;
        const int32_t model = kprop(2 * i + 3), offset = kprop(2 * i + 4), last = offset + kel14(model);
        auto moduli = [&] {
            labelled_real("Module de YOUNG...............................=", vprop(offset + 2));
            labelled_real("Coefficient de POISSON........................=", vprop(offset + 3));
            labelled_real("Masse volumique...............................=", vprop(offset + 1));
        };
        if (model == 1) {
            moduli();
        } else if (model >= 10 && model <= 50) {
            fwrite(lu, "(10X,'* * ELASTOPLASTICITE EN PETITES DEFORMATIONS * *')");
            moduli();
            // The criterion's own values start after the three shared ones, at offset + 4, except
            // for model 36, whose printing starts at offset + 10.
            impcri(model, offset + (model == 36 ? 10 : 4), last, vprop);
        } else if (model >= 76 && model <= 100) {
            fwrite(lu, "(10X,A)", std::string("* * ELASTICITE NON LINEAIRE EN PETITES DEFORMATIONS * *"));
            moduli();
            impnli(model, last, vprop);
        }
    }

    void run() {
        // An inactive group leaves here before any shared size is raised and before any record is
        // read.
        if (kprop(elem.ncg - 1) == 0) return;
        // These sizes are shared by all groups, so they are only ever raised; a plain assignment
        // would shrink what a larger group needs.
        cont.ncomp = std::max(cont.ncomp, 7);
        pint.npg_max = std::max(pint.npg_max, 1);
        pint.lpint = std::max(pint.lpint, 1);
        read_values(place(), "IMOD + INDIC SPEC S22=S33=0", kprop(1), kprop(2));
        // A group without fibres has no section to sum.
        if (!multifibre_model(kprop(1))) msg504("PREL14", kprop(1));
        read_count("Nombre de fibres", "NFIB", kprop(3));
        const int32_t nfib = kprop(3);
        // Six slots a fibre and never fewer than six, worked out in 64 bits and capped at the
        // largest 32-bit value so that an extreme count cannot turn negative.
        couche.value = static_cast<int32_t>(std::max<int64_t>({couche.value, 6, std::min<int64_t>(6 * int64_t{nfib}, INT32_MAX)}));
        rgdt.nnel = 2;
        // Ten fibres need 81 stress slots an element. impr14 relies on this room: it skips the
        // first 6 NFIB slots, here 60, and reads the 14 end forces behind them.
        const int64_t size = 6 * int64_t{nfib} + 21;
        cont.nsig = static_cast<int32_t>(std::max<int64_t>(cont.nsig, std::min<int64_t>(size, INT32_MAX)));
        // The non-linear modules keep four internal variables at both end
        // sections of every fibre: 2 NFIB points of state.
        pint.npg_max =
            static_cast<int32_t>(std::max<int64_t>(pint.npg_max, std::min<int64_t>(2 * int64_t{nfib}, INT32_MAX)));
        read_count("Nombre de comportements", "NLOIS", kprop(4));
        // Each law must be able to serve at least one fibre, so more laws than fibres is treated
        // as a data error.
        if (kprop(4) > nfib) {
            fwrite(esexe.listing_unit, "(////45X,'NLOIS>NFIBRES,CAS IMPOSSIBLE',////)");
            stop_at_once({});
        }
        // Room for the longer of the two law tables, checked before either is filled. Three laws
        // of model 106 end at slot 19; requiring NCG to be at least 21 keeps them below the
        // activity flag in slot NCG - 1.
        if (5 * int64_t{kprop(4)} + 6 > elem.ncg) msgtvq("PREL14", 308, 5 * kprop(4) + 6);
        if (kprop(1) == kDynamicConcrete)
            dynamic_laws();
        else
            classical_laws();
        // Tested only now because dynamic_laws may have raised mexe, and because print() needs the
        // section sums.
        if (esexe.mexe != 0) print();
    }
};

} // namespace

// Turns the two moduli of viscous law 51 into the pair the law works with; other laws pass
// untouched. They are the first two values of the ILOIV block, behind the three shared values and
// the np of ILOIP.
void parvs14(FView<double> vprop, int32_t law, int32_t np, int32_t offset) {
    if (law != 51) return;
    double &pv1 = vprop(offset + 4 + np), &pv2 = vprop(offset + 5 + np);
    // The first modulus must be strictly the smaller: equal values would make the difference of
    // inverses below zero and divide by it, and a larger one would give a negative result.
    if (pv1 >= pv2) {
        const std::string line = "-Erreur de donnees viscosite le module dynamique est trop faible";
        for (const char *where : {"l", "e"}) {
            wlig(where, " ");
            wlig(where, " ");
            wlig(where, line);
        }
        stop_at_once({});
    }
    // With 2 and 6 the first becomes 1 / (1/2 - 1/6) = 3, and the second 50 * 3 = 150. The second
    // line uses the new pv1, so the two cannot be swapped.
    pv1 = 1.0 / (1.0 / pv1 - 1.0 / pv2);
    pv2 = 50.0 * pv1;
}

// Prints from the stored values, so for law 51 the listing shows the pair as converted by parvs14,
// not as given in the record.
void imp146(FView<int32_t> kprop, FView<double> vprop) {
    if (esexe.mexe == 0) return;
    const int lu = esexe.listing_unit;
    fwrite(lu, "(//,10X,'CARACTERISTIQUES MECANIQUES DES LOIS',82X,'CONSIDEREES',/,10X,27('-'),/)");
    fwrite(lu, "(10X,'* * BETON EN DYNAMIQUE * *')");
    // Guards only against 0: it counts on dynamic_laws having already refused numbers outside the
    // table.
    const auto count = [](int32_t law) { return law == 0 ? 0 : jmcci(law) - 3; };
    for (int32_t i = 1; i <= kprop(4); ++i) {
        const int32_t iloip = kprop(5 * i + 1), iloiv = kprop(5 * i + 2), ilend = kprop(5 * i + 3);
        int32_t first = kprop(5 * i + 4);
        fwrite(lu, "(////,10X,'Caracteristiques Elastiques',////)");
        fwrite(lu, "(10X,'Masse volumique...........................(PV)=',1P,E12.5)", vprop(first + 1));
        fwrite(lu, "(10X,'Module d YOUNG.........................(YOUNG)=',1P,E12.5)", vprop(first + 2));
        fwrite(lu, "(10X,'Coefficient de POISSON.................(POISS)=',1P,E12.5)", vprop(first + 3));
        // first always stands on the last slot already printed, so each block runs from first + 1
        // to first plus its count, in the order in which dynamic_laws stored them. An absent law
        // has count 0 and leaves first where it is.
        first += 3;
        const int32_t np = count(iloip), nv = count(iloiv), nd = count(ilend);
        if (iloip != 0) impcri(iloip, first + 1, first + np, vprop);
        first += np;
        if (iloiv != 0) impnl(iloiv, first + 1, first + nv, vprop);
        first += nv;
        if (ilend != 0) impnl(ilend, first + 1, first + nd, vprop);
    }
}

// The reader is built anew for each call, so the section sums of one group cannot reach the next.
void prel14(GroupReaderCall &c) { Reader14(c).run(); }

void elem14(ElementCall &c) { Elem14(c).run(); }

void impr14(PrinterCall &c) {
    const int lu = esexe.listing_unit;
    fwrite(lu,
           "(/////,5X,'RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU ','GROUPE :',I3,'(FAMILLE 14 : POUTRE 3D "
           "MULTIFIBRES/','PRECONTRAINTE .)',/,5X,98('-'),//)",
           c.g);
    fwrite(lu, "(15X,'notations :',/,15X,'   NUMERO : Numero de l''element .',/,"
               "15X,'        N : Effort normal (positif=traction)',/,"
               "15X,'       T2 : Effort tranchant suivant l''axe 2 du ','repere local .',/,"
               "15X,'       T3 : Effort tranchant suivant l''axe 3 du ','repere local .',/,"
               "15X,'       FP : Effort de la precontrainte suivant l''','axe t du repere suivant la courbe s(x)',/,"
               "15X,'       M1 : Moment de torsion .',/,"
               "15X,'       M2 : Moment de flexion autour de l''axe 2 du',' repere local .',/,"
               "15X,'       M3 : Moment de flexion autour de l''axe 3 du',' repere local .',//)");
    fwrite(lu, "(5X,'EFFORTS SUR LA SECTION DU BETON',' DUS AUX FORCES EXTERNES AVEC LA PRECONTRAINTE',//)");
    const std::string nodes = "(2X,'NUMERO',/,2X,'ELEMENT',4(' NOEUD 1    NOEUD 2     '),/,2X,7('-'),"
                              "4(' -------    -------     '),/)";
    const std::string nodes3 = "(2X,'NUMERO',/,2X,'ELEMENT',3(' NOEUD 1    NOEUD 2     '),/,2X,7('-'),"
                               "3(' -------    -------     '),/)";
    // k skips the six fibre slots of each fibre. With 10 fibres and nsig = 81, element 3 starts
    // after slot 162 and its end forces after 222: N is slot 223 at node 1 and slot 230 at node 2.
    const int64_t nsig = cont.nsig, k = 3 * int64_t{c.kprop(3)} * 2;
    const auto lines = [&](const std::vector<int32_t> &words) {
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            // Besides belonging to the group, an element is listed only if its kimrc entry is 1.
            if ((*c.kpgre)(e) != c.g || (*c.kimrc)(e) != 1) continue;
            const int64_t p = int64_t(e - 1) * nsig + k;
            FItems items{e};
            for (int32_t w : words) items.emplace_back(c.vsig(p + w));
            fwrite_items(lu, "(1X,I7,4(3X,E10.3,1X,E10.3))", items);
        }
    };
    fwrite(lu, "(10X,'  EFFORT NORMAL N       ','  EFFORT TRANCHANT T2   ','  EFFORT TRANCHANT T3   ',"
               "'  EFFORT PRECONTRAINT FP')");
    fwrite(lu, nodes);
    // Each pair gives the same force at node 1 and node 2, seven slots apart because the end
    // forces are in node order. The seventh value of each node is the prestressing force.
    lines({1, 8, 2, 9, 3, 10, 7, 14});
    fwrite(lu, "(//,10X,'  MOMENT DE TORSION M1 ','  MOMENT FLECHISSANT M2 ','  MOMENT FLECHISSANT M3 ')");
    fwrite(lu, nodes3);
    // Six values only, so the line ends after three of the format's four pairs, under the
    // three-column heading.
    lines({4, 11, 5, 12, 6, 13});
}

} // namespace voran
