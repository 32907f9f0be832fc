// The reactions of module DUVU.  The reaction table of option REA (layout
// in model/element_faces.hpp, the limit-node record) holds per element group
// its boundary nodes, each with NDLN stiffness sums and NDLN residual sums
// whose total is the force of the group's elements on the node: reacts adds
// K du of every converged increment to the stiffness sums and, at the last
// increment, sets the residual sums so that the totals are the table's
// totals at the start of the module plus the change of the internal forces
// of the element stresses since then.  (Summing the residual vectors of
// the iterations instead counts the internal forces of the tangent method
// once per iteration, and the corrections of the initial-stress method with
// the wrong sign.)  react2 prints, after every converged increment with
// non-zero prescribed values, the resultant per direction of internal
// minus external forces at those degrees of freedom.
//
// Element vectors are placed through the element's equation numbers
// (kloce), not by assuming node after node: the solid families give their
// vectors component by component.
#include "modules/nonlinear/duvu_reactions.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/element_faces.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

int64_t as_integer(double v) { return limit_record_integer(v); }

// Node and direction (from 1) of the degree of freedom that local value k
// of element ie stands for, found among the element's nodes by its equation
// number; node 0 when none has it (no equation).
struct NodeDirection {
    int32_t node = 0, direction = 0;
};
NodeDirection node_direction(FView<int32_t> kloce, int32_t k, int32_t ie) {
    const int32_t q = kloce(k);
    if (q == 0) return {};
    const int32_t first = model::kpnte(ie), last = model::kpnte(ie + 1) - 1;
    for (int32_t s = first; s <= last; ++s) {
        const int32_t n = model::knte(s);
        if (n <= 0) continue;
        for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d)
            if (model::kneq(d) == q) return {n, d - model::kdlnc(n)};
    }
    return {};
}

// Adds value k of element ie's vector to sum `offset` (0 the stiffness sums,
// NDLN the residual sums) of its node in the block of group g of the table.
void add_to_block(FView<double> vrea, FView<int32_t> kloce, FView<double> vfe, int32_t ndle, int32_t ie, int32_t g,
                  int32_t offset) {
    const int64_t nel = as_integer(vrea(2));
    const int64_t p = as_integer(vrea(2 + nel + g)), nb = as_integer(vrea(p));
    const int32_t ndln = codl.ndln;
    for (int32_t k = 1; k <= ndle; ++k) {
        const NodeDirection nd = node_direction(kloce, k, ie);
        if (nd.node == 0 || nd.direction > ndln) continue;
        int64_t lo = 1, hi = nb, at = 0;
        while (lo <= hi) {
            const int64_t mid = (lo + hi) / 2, v = as_integer(vrea(p + mid));
            if (v == nd.node) {
                at = mid;
                break;
            }
            if (v < nd.node) lo = mid + 1;
            else hi = mid - 1;
        }
        if (at == 0) continue;
        vrea(p + nb + (at - 1) * 2 * ndln + offset + nd.direction) += vfe(k);
    }
}

// Every sum position of the table: f(stiffness position, residual
// position) for each node of each group block and each direction.
template <class F> void each_sum(FView<double> vrea, F f) {
    const int32_t ndln = codl.ndln;
    const int64_t nel = as_integer(vrea(2));
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int64_t p = as_integer(vrea(2 + nel + g)), nb = as_integer(vrea(p));
        for (int64_t k = 1; k <= nb; ++k) {
            const int64_t base = p + nb + (k - 1) * 2 * ndln;
            for (int32_t d = 1; d <= ndln; ++d) f(base + d, base + ndln + d);
        }
    }
}

// Every listed element of an active group: f(ie, g, place, call) once it is
// localised with its state (values: du, prescribed values `prescribed`).
template <class F> void each_listed_element(FView<double> vrea, FView<double> values, FView<double> prescribed, F f) {
    ElementPassArrays a = duvu_pass_arrays();
    FArray<double> total = total_displacement_scratch(a, "REACTS");
    std::vector<double> scratch = element_matrix_scratch();
    const FView<double> vke(scratch.data(), int64_t(scratch.size()));
    const int64_t nel = as_integer(vrea(2));
    for (int64_t i = 1; i <= nel; ++i) {
        const int32_t ie = static_cast<int32_t>(as_integer(vrea(2 + i)));
        const int32_t g = model::kpgre(ie);
        if (model::kprop(int64_t(g - 1) * elem.ncg + elem.ncg - 1) == 0) continue;
        const ElementPlace place = localise_element(a, ie, rgdt);
        ElementCall c = element_with_state(a, ie, place, values, prescribed, duvu_m::vut.view(), total.view(), vke);
        f(a, ie, g, place, c);
    }
}

// The internal forces of the element stresses (option 553) at the table's
// nodes, in the stiffness positions of a copy of the table.
FArray<double> internal_forces(FView<double> vrea) {
    FArray<double> forces(vrea.size());
    for (int64_t i = 1; i <= vrea.size(); ++i) forces(i) = vrea(i);
    each_sum(forces.view(), [&](int64_t stiffness, int64_t residual) { forces(stiffness) = forces(residual) = 0.0; });
    each_listed_element(vrea, duvu_m::vut.view(), duvu_m::vdim2.view(),
                        [&](ElementPassArrays &a, int32_t ie, int32_t g, const ElementPlace &place, ElementCall &c) {
                            rgdt.icod = 553;
                            call_element(c, a.routine, ie, place.nnel, place.ndle, model::ktype(ie), place.npi, 553);
                            add_to_block(forces.view(), a.kloce, a.vfe, place.ndle, ie, g, 0);
                        });
    return forces;
}

std::string rule() { return "     " + std::string(65, '-'); }

// The file name of a reaction file, without its trailing blanks.
std::string reaction_file_name() { return trim(freac.written()); }

void write_reals_record(int32_t unit, FView<double> values, int64_t from, int64_t to) {
    BigEndianWriter w;
    for (int64_t i = from; i <= to; ++i) w.put_r8(values(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr("REACTS", 9999, 1);
}

// The reaction file of the last increment: L, NEL, then the table.
void write_reaction_file(FView<double> vrea, int64_t length) {
    int32_t &unit = mreac.write_unit;
    if (io_rewind(unit) != IO_OK) gsterr("REACTS", 9999, 1);
    write_reals_record(unit, vrea, 1, 1);
    write_reals_record(unit, vrea, 2, 2);
    write_reals_record(unit, vrea, 1, length);
    ficclo(unit);
}

// The summed forces (stiffness plus residual sums over the groups) of
// every boundary node, in increasing node order.
void print_node_forces(FView<double> vrea) {
    const int32_t nnt = codl.nnt, ndln = codl.ndln, ngrpe = elem.ngrpe;
    std::vector<double> sums(static_cast<std::size_t>(nnt + 1) * ndln, 0.0);
    std::vector<char> flagged(static_cast<std::size_t>(nnt) + 1, 0);
    const int64_t nel = as_integer(vrea(2));
    for (int32_t g = 1; g <= ngrpe; ++g) {
        const int64_t p = as_integer(vrea(2 + nel + g)), nb = as_integer(vrea(p));
        for (int64_t k = 1; k <= nb; ++k) {
            const int64_t n = as_integer(vrea(p + k));
            if (n < 1 || n > nnt) continue;
            flagged[std::size_t(n)] = 1;
            const int64_t base = p + nb + (k - 1) * 2 * ndln;
            for (int32_t d = 1; d <= ndln; ++d)
                sums[std::size_t(n) * ndln + std::size_t(d - 1)] += vrea(base + d) + vrea(base + ndln + d);
        }
    }
    for (int32_t n = 1; n <= nnt; ++n) {
        if (!flagged[std::size_t(n)]) continue;
        std::string line = fformat1("(5X,I7,10X)", n);
        for (int32_t d = 1; d <= ndln; ++d)
            line += fformat1("(E15.5)", sums[std::size_t(n) * ndln + std::size_t(d - 1)]);
        wlig("l+e", line);
    }
}

void reaction_heading() {
    for (int32_t i = 0; i < 3; ++i) wlig("l+e", " ");
    if (mreac.write_unit > 0) {
        wlig("l+e", rule());
        wlig("l+e", " ");
        afqcq("ECRREAFIC", reaction_file_name(), " ", 12);
    } else {
        afqcq("NOEUDREACT", " ", " ", 12);
        wlig("l+e", rule());
    }
    wlig("l+e", " ");
}

[[noreturn]] void reread_refused(int64_t stored, int64_t length) {
    const std::string file = trim(freac.read());
    print_message("ERREUR RELECTURE DU FICHIER REA " + file + " : longueur " + std::to_string(stored) +
                  " au lieu de " + std::to_string(length));
    print_message("ERROR READING BACK THE REA FILE " + file + ": length " + std::to_string(stored) +
                  " instead of " + std::to_string(length));
    msgerr("INIREA", 312, 1, 9999);
}

// One record of the re-read file into values(from..to); a short or
// unreadable record stops with 400.
void read_reals_record(int32_t unit, FView<double> values, int64_t from, int64_t to) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) msg400("INIREA", unit, 4);
    BigEndianReader r(bytes, unit);
    if (r.remaining() < std::size_t(8) * static_cast<std::size_t>(to - from + 1)) msg400("INIREA", unit, 4);
    for (int64_t i = from; i <= to; ++i) r.get_r8(values(i));
}

} // namespace

void reaction_table(FArray<double> &vrea) {
    NodeElements by_node;
    int64_t length = 0;
    ndslim(FView<double>(), model::kpnte, model::knte, model::ktype, model::kpgre, by_node, length, 0);
    vrea.deallocate();
    vrea.allocate(std::max<int64_t>(length, 1));
    vrea.fill(0.0);
    ndslim(vrea.view(), model::kpnte, model::knte, model::ktype, model::kpgre, by_node, length, 1);
}

void inirea(FView<double> vrea) {
    const int64_t length = as_integer(vrea(1));
    if (mreac.irea == 2) {
        const int32_t unit = mreac.read_unit;
        if (io_rewind(unit) != IO_OK) msg400("INIREA", unit, 4);
        double stored = 0.0;
        read_reals_record(unit, FView<double>(&stored, 1), 1, 1);
        if (as_integer(stored) != length) reread_refused(as_integer(stored), length);
        read_reals_record(unit, vrea, 2, 2);
        read_reals_record(unit, vrea, 1, length);
        if (as_integer(vrea(1)) != length) reread_refused(as_integer(vrea(1)), length);
    }
    // The node forces the module starts from, less those of the stresses
    // it starts with (initial stresses, a restored state).
    const FArray<double> forces = internal_forces(vrea);
    FArray<double> &start = duvu_m::vrea0;
    start.deallocate();
    start.allocate(vrea.size());
    start.fill(0.0);
    each_sum(vrea, [&](int64_t stiffness, int64_t residual) {
        start(stiffness) = vrea(stiffness) + vrea(residual) - forces(stiffness);
    });
}

void reacts(FView<double> vrea, FView<double> du, int32_t nincr) {
    const bool last = bfgs.incr == nincr;
    const int64_t length = as_integer(vrea(1));
    if (last) reaction_heading();
    each_listed_element(vrea, du, model::vdimp.view(),
                        [&](ElementPassArrays &a, int32_t ie, int32_t g, const ElementPlace &place, ElementCall &c) {
                            rgdt.icod = 6;
                            call_element(c, a.routine, ie, place.nnel, place.ndle, model::ktype(ie), place.npi, 6);
                            add_to_block(vrea, a.kloce, a.vfe, place.ndle, ie, g, 0);
                        });
    if (!last) return;
    const FArray<double> forces = internal_forces(vrea);
    const FArray<double> &start = duvu_m::vrea0;
    each_sum(vrea, [&](int64_t stiffness, int64_t residual) {
        vrea(residual) = start(stiffness) + forces(stiffness) - vrea(stiffness);
    });
    if (mreac.write_unit > 0) {
        write_reaction_file(vrea, length);
    } else {
        print_node_forces(vrea);
    }
    wlig("l+e", rule());
    wlig("l+e", " ");
}

void react2(FView<double> vchtot) {
    const int32_t nnt = codl.nnt, ndln = codl.ndln;
    const NodeElements by_node = node_elements(model::knte, model::kpnte);
    std::vector<char> flagged(static_cast<std::size_t>(ndln) + 1, 0);
    std::vector<double> resultant(static_cast<std::size_t>(ndln) + 1, 0.0);
    // A prescribed value that is not zero (a NaN counts as one).
    const auto loaded = [](int32_t d) {
        const int32_t q = model::kneq(d);
        return q < 0 && !(model::vdimp(-q) == 0.0);
    };

    ElementPassArrays a = duvu_pass_arrays();
    FArray<double> total = total_displacement_scratch(a, "REACT2");
    std::vector<double> scratch = element_matrix_scratch();
    const FView<double> vke(scratch.data(), int64_t(scratch.size()));
    std::vector<double> acc(static_cast<std::size_t>(ndln) + 1);
    for (int32_t n = 1; n <= nnt; ++n) {
        bool any = false;
        for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) any = any || loaded(d);
        if (!any || by_node.first(n + 1) <= by_node.first(n)) continue;
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int32_t s = by_node.first(n); s < by_node.first(n + 1); ++s) {
            const int32_t ie = by_node.list(s);
            const ElementPlace place = localise_element(a, ie, rgdt);
            ElementCall c = element_with_state(a, ie, place, duvu_m::vut.view(), duvu_m::vdim2.view(),
                                               duvu_m::vut.view(), total.view(), vke);
            rgdt.icod = 553;
            call_element(c, a.routine, ie, place.nnel, place.ndle, model::ktype(ie), place.npi, 553);
            for (int32_t k = 1; k <= place.ndle; ++k) {
                const NodeDirection nd = node_direction(a.kloce, k, ie);
                if (nd.node != n || nd.direction > ndln || !loaded(model::kdlnc(n) + nd.direction)) continue;
                flagged[std::size_t(nd.direction)] = 1;
                acc[std::size_t(nd.direction)] += a.vfe(k);
            }
        }
        for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) {
            const int32_t k = d - model::kdlnc(n);
            if (k > ndln) continue;
            if (loaded(d)) acc[std::size_t(k)] -= vchtot(d);
            resultant[std::size_t(k)] += acc[std::size_t(k)];
        }
    }

    const std::string equals = " " + std::string(53, '=');
    wlig("l+e", " ");
    wlig("l+e", equals);
    afchai("e", message_text("CALCCLNZ"), 2);
    afchai("l", message_text("CALCCLNZ"), 2);
    for (int32_t k = 1; k <= ndln; ++k) {
        if (!flagged[std::size_t(k)]) continue;
        wlig("l+e", fformat1("(A,G15.5)", message_text("SOMFORCINTEX") + " " + std::to_string(k) + "=",
                             resultant[std::size_t(k)]));
    }
    wlig("l+e", equals);
    wlig("l+e", " ");
}

} // namespace voran
