// Element routine and result printer of family 10, the special elements
// whose matrix the user gives (prefix SP; kind letter, the fourth character
// of the type name: R stiffness, M mass, A damping, T diffusion, D lift-off).
// Every matrix returned is the group's m x m matrix packed by columns, or
// full by columns when the assembly is non-symmetric (record asse word 1 = 1).
//
//   ICOD                    kinds  computes
//   1, 11, 12               all    no integration points
//   2, 21, 22               R, T   the group's matrix (DOF count m)
//   6, 510, 520, 551, 552   R, T   the group's matrix, F = K U
//   513                     R, T   as 6; F cleared under module VOVA
//   3                       M      the group's matrix, the element mass in calmas
//   4, 41                   A      the group's matrix
//   8                       all    body forces: the given vector at every node
//   24                      all    combined matrix a K + b C (rgm10)
//   244                     T      unscaled diffusion matrix, F = -K U
//   245                     R, T   the data terms, F = -K U
//   625, 626                all    F = a K V12 + b M V11
//   7, 72                   R      results: nodal forces K U into V11
//   71                      R      K U into V12 (added under DUVU, TCNL, VUDI)
//   553, 554                all    F = V11, F = 0
//   The lift-off kind D answers nothing but 1, 8, 24 (unwritten), 553, 554,
//   625 and 626: no stiffness and no stresses.
#include "families/joints/family10.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_types.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/unformatted_records.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

char kind_of(std::string_view type) { return type.size() >= 4 ? type[3] : ' '; }

// Order m = n b of the element's matrix and its packed size W.
struct Order {
    int32_t m = 0;
    int64_t w = 0;
};

Order order_of(int32_t nnel, std::string_view type) {
    Order o;
    o.m = nnel * jddl(type);
    o.w = int64_t{o.m} * (o.m + 1) / 2;
    return o;
}

// The message of a matrix file that is empty or too short, on the listing
// and the screen; the run stops.
[[noreturn]] void short_matrix_file(const char *routine) {
    const std::vector<std::string> lines{" ", " Fichier de lecture de la matrice des ",
                                         " elements speciaux vide ou incomplet  ",
                                         std::string(" ---> Arret du programme (") + routine + ")", " "};
    for (const std::string &line : lines) wlig("l", line);
    stop_at_once(lines);
}

// The group's matrix into vke(1..w): the first record of the group's matrix
// file (rewound first) when KPROP(2) holds its unit, else VPROP(1..w).
void group_matrix(FView<int32_t> kprop, FView<double> vprop, FView<double> vke, int64_t w, const char *routine) {
    if (w <= 0) return;
    const int32_t unit = kprop(2);
    if (unit != 0) {
        int32_t status = 0;
        io_rewind(unit);
        elr8sq(unit, vke, static_cast<int32_t>(w), 1, status);
        if (status != 0) short_matrix_file(routine);
        return;
    }
    for (int64_t k = 1; k <= w; ++k) vke(k) = vprop(k);
}

void scale(FView<double> vke, int64_t w, double factor) {
    for (int64_t k = 1; k <= w; ++k) vke(k) *= factor;
}

// The terms a matrix of order m occupies: packed, or the full m x m by
// columns that multke and the non-symmetric assembly read when record asse
// word 1 is 1.
int64_t stored_terms(const Order &o) { return asse.nsym == 1 ? int64_t{o.m} * o.m : o.w; }

// The packed upper triangle (by columns) in vke spread to the full matrix
// when the assembly is non-symmetric.
void spread(FView<double> vke, const Order &o) {
    if (asse.nsym != 1 || o.m <= 0) return;
    std::vector<double> packed(static_cast<std::size_t>(o.w));
    for (int64_t k = 1; k <= o.w; ++k) packed[static_cast<std::size_t>(k - 1)] = vke(k);
    for (int32_t j = 1; j <= o.m; ++j)
        for (int32_t i = 1; i <= o.m; ++i) {
            const int32_t r = std::min(i, j), c = std::max(i, j);
            vke(int64_t{j - 1} * o.m + i) = packed[static_cast<std::size_t>(int64_t{c} * (c - 1) / 2 + r - 1)];
        }
}

// The group's matrix as the assembly stores it.
void stored_matrix(FView<int32_t> kprop, FView<double> vprop, FView<double> vke, const Order &o, const char *routine) {
    group_matrix(kprop, vprop, vke, o.w, routine);
    spread(vke, o);
}

} // namespace

void rgm10(FView<int32_t> kprop, FView<double> vprop, FView<double> vke, int32_t nnel, std::string_view type) {
    const Order o = order_of(nnel, type);
    const int64_t n = stored_terms(o);
    switch (kind_of(type)) {
    case 'R':
        stored_matrix(kprop, vprop, vke, o, "RGM10");
        scale(vke, n, comat.a);
        return;
    case 'M':
        stored_matrix(kprop, vprop, vke, o, "RGM10");
        scale(vke, n, comat.b);
        return;
    case 'T':
        if (spg.value == 1) {
            stored_matrix(kprop, vprop, vke, o, "RGM10");
            scale(vke, n, comat.a);
            return;
        }
        break;
    default: break;
    }
    // No matrix of the kind: zeros, not what an earlier element left.
    for (int64_t k = 1; k <= n; ++k) vke(k) = 0.0;
}

void rgm10x(FView<int32_t> kprop, FView<double> vprop, FView<double> vke, int32_t nnel, std::string_view type,
            int32_t icod) {
    if (kind_of(type) != 'T') {
        // Only a diffusion element has a diffusion matrix: the type and the
        // option code that asked for it are the error, not the file.
        print_empty_line();
        print_message(" **** RGM10X : pas de matrice de diffusion pour le type " + std::string(trim_right(type)) +
                      " (ICOD " + std::to_string(icod) + ") ****");
        print_message(" **** RGM10X : no diffusion matrix for type " + std::string(trim_right(type)) + " (ICOD " +
                      std::to_string(icod) + ") ****");
        errtyp("RGM10X", type, 2, 1);
    }
    stored_matrix(kprop, vprop, vke, order_of(nnel, type), "RGM10");
}

void elem10(ElementCall &c) {
    const char kind = kind_of(c.type);
    const bool rt = kind == 'R' || kind == 'T';
    const Order o = order_of(c.inel, c.type);
    const int32_t icod = c.icod;

    // F = -K U over the DOF count.
    auto minus_k_u = [&] {
        multke(c.vke, c.vdle, c.vfe, c.idle);
        for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = -c.vfe(i);
    };
    // The group's stiffness unscaled (kind R: rgm10's matrix with a = 1),
    // comat left alone, which the other elements read.
    auto unscaled = [&] { stored_matrix(c.kprop, c.vprel, c.vke, o, "RGM10"); };

    switch (icod) {
    case 1:
    case 11:
    case 12: c.npi = 0; return;
    case 2:
    case 21:
    case 22:
        if (!rt) return;
        stored_matrix(c.kprop, c.vprel, c.vke, o, "ELEM10");
        c.idle = o.m;
        return;
    case 6:
    case 510:
    case 520:
    case 551:
    case 552:
    case 513:
        if (!rt) return;
        stored_matrix(c.kprop, c.vprel, c.vke, o, "ELEM10");
        c.idle = o.m;
        multke(c.vke, c.vdle, c.vfe, c.idle);
        if (icod == 513 && modex.keyword == "VOVA")
            for (int32_t i = 1; i <= o.m; ++i) c.vfe(i) = 0.0;
        return;
    case 3: {
        if (kind != 'M') return;
        group_matrix(c.kprop, c.vprel, c.vke, o.w, "ELEM10");
        c.idle = o.m;
        // The sum of the blocks of the first d = min(b, NDIM) components of
        // every node column: for b = NDIM the whole matrix over NDIM.
        const int32_t b = jddl(c.type), ndim = codl.ndim;
        const int32_t d = std::min(b, ndim);
        double total = 0.0;
        for (int32_t i = 1; i <= c.inel; ++i)
            for (int32_t k = (i - 1) * b + 1; k <= (i - 1) * b + d; ++k) {
                const int64_t top = int64_t{k} * (k - 1) / 2;
                for (int32_t r = 1; r < k; ++r) total += 2.0 * c.vke(top + r);
                total += c.vke(top + k);
            }
        calmas.mass = c.inel > 0 && ndim != 0 ? total / ndim : 0.0;
        spread(c.vke, o);
        return;
    }
    case 4:
    case 41:
        if (kind != 'A') return;
        stored_matrix(c.kprop, c.vprel, c.vke, o, "ELEM10");
        c.idle = o.m;
        return;
    case 8: {
        const int32_t ndim = codl.ndim;
        for (int32_t i = 1; i <= c.inel; ++i)
            for (int32_t j = 1; j <= ndim; ++j) c.vfe(int64_t{i - 1} * ndim + j) = c.vlong(j);
        return;
    }
    case 24: rgm10(c.kprop, c.vprel, c.vke, c.inel, c.type); return;
    case 244:
        rgm10x(c.kprop, c.vprel, c.vke, c.inel, c.type, icod);
        minus_k_u();
        return;
    case 245:
        if (!rt) return;
        c.idle = o.m;
        for (int64_t k = 1; k <= o.w; ++k) c.vke(k) = c.vprel(k);
        spread(c.vke, o);
        minus_k_u();
        return;
    case 625:
    case 626: {
        const int32_t ndle = c.idle;
        const double a = comat.a, b = comat.b;
        if (std::fabs(a) > 0.0) {
            comat.b = 0.0;
            rgm10(c.kprop, c.vprel, c.vke, c.inel, c.type);
            multke(c.vke, c.vlong, c.vfe, ndle);
            comat.b = b;
        } else {
            for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
        }
        FView<double> second = c.vfe.at(int64_t{ndle} + 1);
        if (std::fabs(b) > 0.0) {
            comat.a = 0.0;
            rgm10(c.kprop, c.vprel, c.vke, c.inel, c.type);
            multke(c.vke, c.vpts, second, ndle);
            comat.a = a;
        } else {
            for (int32_t i = 1; i <= ndle; ++i) second(i) = 0.0;
        }
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) += second(i);
        return;
    }
    case 7:
    case 72:
        if (kind != 'R') return;
        unscaled();
        multke(c.vke, c.vdle, c.vpts, c.idle);
        return;
    case 71: {
        if (kind != 'R') return;
        unscaled();
        const std::string &module = modex.keyword;
        if (module == "DUVU" || module == "TCNL" || module == "VUDI") {
            FArray<double> ku(std::max(c.idle, 1));
            multke(c.vke, c.vdle, ku.view(), c.idle);
            for (int32_t i = 1; i <= c.idle; ++i) c.vlong(i) += ku(i);
        } else {
            multke(c.vke, c.vdle, c.vlong, c.idle);
        }
        return;
    }
    case 553:
        for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = c.vpts(i);
        return;
    case 554:
        for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = 0.0;
        return;
    default: return;
    }
}

void impr10(PrinterCall &c) {
    const int lu = esexe.listing_unit;
    const int32_t g = c.g;
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &kpgre = *c.kpgre;
    const FArray<std::string> &ktype = *c.ktype;
    fwrite(lu, "(/,/,/,/,/,5X,'REACTIONS POUR LES ELEMENTS DU GROUPE :',I3,' (FAMILLE 10 : ELEMENTS SPECIAUX.)',/,5X,"
               "76('-'))",
           g);
    fwrite(lu, "(//,30X,'VALEURS DES REACTIONS AUX NOEUDS',/,30X,32('-'),//)");
    fwrite(lu, "(3X,'NOEUDS',7X,'Rx',12X,'Ry',/,3X,6('-'),/)");
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != g) continue;
        int32_t nsig = 0;
        nbsign(ktype(e), nsig);
        int64_t p = int64_t{e - 1} * cont.nsig;
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s, p += nsig) {
            const int32_t node = knte(s);
            if (node == 0) continue;
            FItems items{FItem(node)};
            for (int32_t k = 1; k <= nsig; ++k) items.emplace_back(c.vsig(p + k));
            fwrite_items(lu, "(I6,1P,6(4X,E12.5))", items);
        }
    }
}

} // namespace voran
