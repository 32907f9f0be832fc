// Family 27 (prefix CD): node-to-node coupling of a diffusion model.  An
// element lists the nodes of one face of an interface and the facing nodes
// of the other face; its matrix ties each node to its partner by the
// penalty P (P on the diagonal, -P between partners), which holds the
// unknown nearly equal at facing nodes.  Shapes (characters 3 on of the
// type name): Q4 (2 + 2 nodes), Q6 (3 + 3) in 2D; P6, P12 (triangular
// faces), H8, H16 (quadrilateral faces) in 3D.
//
//   KPROP(1) IMOD (1 the penalty coupling; 2 to 10 read no value), VPROP(1) P.
//
//   ICOD                          computes
//   2, 6, 24, 66, 244, 2140, 2141 the penalty matrix (comat not applied)
//   624, 625                      the same, then vfe = -(matrix) va
//   other                         nothing
#include "families/diffusion/diffusion_element.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <array>
#include <string>
#include <utility>

namespace voran {

namespace {

// kel27: the reals that follow IMOD in the group record, by IMOD.
constexpr std::array<int32_t, 10> kel27{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

using Pair = std::pair<int32_t, int32_t>;
// Partners of the interface shapes, corner pairs and mid-side pairs
// alternating (the shapes without mid-side nodes take the corner pairs).
constexpr std::array<Pair, 3> coupq6{{{1, 4}, {5, 6}, {2, 3}}};
constexpr std::array<Pair, 6> coupp12{{{1, 4}, {7, 10}, {2, 5}, {8, 11}, {3, 6}, {9, 12}}};
constexpr std::array<Pair, 8> couph16{{{1, 5}, {9, 13}, {2, 6}, {10, 14}, {3, 7}, {11, 15}, {4, 8}, {12, 16}}};

// The pairs of an element type and the node count of its shape.
struct Pairing {
    const Pair *table = nullptr;
    int32_t pairs = 0;      // entries of the table
    bool midside = false;   // all pairs (else the corner pairs 1, 3, 5, 7)
    int32_t used() const { return midside ? pairs : (pairs + 1) / 2; }
};

Pairing pairing_of(std::string_view type) {
    const auto shape = [&](std::string_view code) { return type.substr(2, code.size()) == code; };
    if (type.size() >= 5) {
        if (shape("Q4")) return {coupq6.data(), 3, false};
        if (shape("Q6")) return {coupq6.data(), 3, true};
        if (shape("P6")) return {coupp12.data(), 6, false};
        if (shape("P12")) return {coupp12.data(), 6, true};
        if (shape("H8")) return {couph16.data(), 8, false};
        if (shape("H16")) return {couph16.data(), 8, true};
    }
    lwrite(eclav.screen, std::string("VALEUR DE ITYPE INCORRECTE:"), std::string(type));
    stop_with_text("FAMILLE 27");
}

bool answered(int32_t icod) {
    switch (icod) {
    case 2:
    case 6:
    case 24:
    case 66:
    case 244:
    case 624:
    case 625:
    case 2140:
    case 2141: return true;
    default: return false;
    }
}

} // namespace

void prel27(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t activity = kprop(elem.ncg - 1);
    if (activity == 1) {
        const RecordPlace place{"ELEM", "PROP", c.g};
        int32_t imod = 0;
        read_values(place, "IMOD", imod);
        if (imod < 1 || imod > 10) ervali("PREL27", "IMOD", imod);
        kprop(1) = imod;
        io_backspace(esexe.data_unit);
        FRefs record{kprop(1)};
        for (int32_t k = 1; k <= kel27[static_cast<std::size_t>(imod - 1)]; ++k) record.emplace_back(vprop(k));
        read_record(place, "IMOD + coeff de penalisation", record);
        // A negative penalty would pull facing values apart.
        if (imod == 1) check_group_modulus("PREL27", c.g, "COEF", vprop(1));
    } else {
        kprop(1) = 1;
        vprop(1) = 0.0;
    }
    if (esexe.mexe == 0) return;
    static const std::string no_title(80, ' ');
    afnomf(no_title, "TITREFAM27", c.g, 2);
    if (activity != 1) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }
    const int32_t nel = list_group_elements(c);
    afnety(nel, kprop(1), 55, 11, 2, 1);
    afflbl(1);
    if (kprop(1) == 1) {
        aftitr("PENALN2N", 11, 2, " ");
        afflbl(2);
        afvalr("COEFFPENAL", vprop(1), 50, 16);
    }
    if (esexe.mexe < 2) return;
    if (codl.ndim == 2) {
        aftinu(1, 3);
        numv2d(nel, *c.ktrav, *c.knte, *c.kpnte);
    } else {
        aftinu(2, 3);
        numv3d(*c.knte, *c.kpnte, *c.kpgre, elem.nelt, c.g);
    }
}

void elem27(ElementCall &c) {
    if (!answered(c.icod)) return;
    const int32_t n = c.inel;
    c.idle = n;
    const Pairing pairing = pairing_of(c.type);
    // A connectivity of another node count than its shape would put the
    // partners outside the element.
    if (n != 2 * pairing.used()) ervali("ELEM27", "NNEL", n);
    const double p = c.vprel(1);
    const auto at = [&](int32_t i, int32_t j) -> double & { return c.vke(i + int64_t{j - 1} * n); };
    for (int64_t k = 1; k <= int64_t{n} * n; ++k) c.vke(k) = 0.0;
    for (int32_t i = 1; i <= n; ++i) at(i, i) = p;
    for (int32_t k = 0; k < pairing.pairs; ++k) {
        if (!pairing.midside && k % 2 == 1) continue;
        const auto [a, b] = pairing.table[k];
        at(a, b) = at(b, a) = -p;
    }
    pack_element_matrix(c.vke, n);
    if (c.icod == 624 || c.icod == 625) {
        multke(c.vke, c.vlong, c.vfe, n);
        for (int32_t i = 1; i <= n; ++i) c.vfe(i) = -c.vfe(i);
    }
}

} // namespace voran
