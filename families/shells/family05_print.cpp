// Result printer of family 5: the stresses, principal stresses or
// generalised stresses of a standard shell group, at the element centres or
// at the nodes, as its stress option IMP (integer slot 2) laid them out
// (families/shells/family05.hpp); those of a multilayer group (model 2, IMP in
// slot 3) layer after layer (imprmc): every layer in the same tables while
// no multilayer group of the model is non-linear, else the first and the
// last layer's global stresses at the nodes, then the generalised forces.
// Texts from the vocabulary.
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

// Column headings of one table: title key, face columns (0: no face line)
// and the header format, which takes the element title (and the node title
// at the nodes) and the underline.
struct Table {
    const char *title;
    int32_t upper, lower;
    const char *header;
};

constexpr Table kStressCentre{"SIGCQVALCL", 23, 89,
                              "(4X,A,3X,'SIGMA XX',4X,'SIGMA YY',4X,'SIGMA XY',7X,'SIGMA YZ',4X,'SIGMA XZ',7X,"
                              "'SIGMA XX',4X,'SIGMA YY',4X,'SIGMA XY',/,4X,A,/)"};
constexpr Table kPrincipalCentre{"CPRCQVALCE", 23, 89,
                                 "(4X,A,4X,'SIGMA 1 ',4X,'SIGMA 2 ',3X,'ANG   ',8X,'SIGMA YZ',4X,'SIGMA XZ',9X,"
                                 "'SIGMA 1 ',4X,'SIGMA 2 ',3X,'ANG   ',/,4X,A,/)"};
constexpr Table kForcesCentre{"CGECQVALCL", 0, 0,
                              "(/,4X,A,6X,'NXX',9X,'NYY',9X,'NXY',12X,'NYZ',9X,'NXZ',12X,'MXX',9X,'MYY',9X,"
                              "'MXY',/,4X,A,/)"};
constexpr Table kStressNodes{"SIGCQVALNL", 30, 88,
                             "(3X,A,1X,A,5X,'SIGMA XX',4X,'SIGMA YY',4X,'SIGMA XY',4X,'SIGMA YZ',2X,'SIGMA XZ',4X,"
                             "'SIGMA XX',4X,'SIGMA YY',4X,'SIGMA XY',/,3X,A,/)"};
constexpr Table kPrincipalNodes{"CPRCQVALNO", 29, 90,
                                "(3X,A,1X,A,6X,'SIGMA 1 ',4X,'SIGMA 2 ',3X,'ANG   ',5X,'SIGMA YZ',4X,'SIGMA XZ',7X,"
                                "'SIGMA 1 ',4X,'SIGMA 2 ',3X,'ANG   ',/,3X,A,/)"};
constexpr Table kForcesNodes{"CGECQVALNL", 0, 0,
                             "(/,3X,A,1X,A,8X,'NXX',9X,'NYY',9X,'NXY',9X,'NYZ',7X,'NXZ',9X,'MXX',9X,'MYY',9X,"
                             "'MXY',/,3X,A,/)"};

constexpr const char *kCentreLine = "(5X,I7,2X,1P,3E12.4,3X,2E12.4,3X,3E12.4)";
constexpr const char *kCentrePrincipal = "(5X,I7,2X,1P,2E12.4,0P,F7.2,6X,1P,2E12.4,5X,2E12.4,0P,F7.2)";
constexpr const char *kNodeLine = "(4X,I7,2X,I7,3X,1P,3E12.4,1X,2E10.2,1X,3E12.4)";
constexpr const char *kNodePrincipal = "(4X,I7,2X,I7,3X,1P,2E12.4,0P,F7.2,3X,1P,2E12.4,3X,2E12.4,0P,F7.2)";
// The plastic layout of the multilayer groups: global tensors at the nodes.
constexpr const char *kGlobalStresses = "(3X,A,1X,A,6X,'SIGMA XX',4X,'SIGMA YY',4X,'SIGMA ZZ',4X,'SIGMA XY',4X,"
                                        "'SIGMA YZ',4X,'SIGMA XZ',/,3X,A,/)";
constexpr const char *kGlobalForces = "(3X,A,1X,A,9X,'NXX',9X,'NYY',9X,'NZZ',9X,'NXY',9X,'NYZ',9X,'NXZ',/,3X,A,/)";
constexpr const char *kGlobalMoments = "(3X,A,1X,A,9X,'MXX',9X,'MYY',9X,'MZZ',9X,'MXY',9X,'MYZ',9X,'MXZ',/,3X,A,/)";
constexpr const char *kGlobalLine = "(6X,I7,2X,I7,6X,1P,6E12.4)";

// The text of a vocabulary key, blank-padded to `width`, and its length.
std::string column_title(std::string_view key, int32_t width, int32_t &length) {
    FArray<std::string> lines(1);
    lines(1) = std::string(static_cast<std::size_t>(width), ' ');
    vocabu(key, lines, width, length, 1);
    return lines(1);
}

struct Printer {
    PrinterCall &c;
    const int32_t imp;
    const bool at_nodes;
    std::string element_title, node_title, underline;

    Printer(PrinterCall &call, int32_t imp_) : c(call), imp(imp_), at_nodes(imp_ > 20) {
        int32_t length = 0, unused = 0;
        element_title = column_title("TITRELEMEN", 8, length);
        node_title = column_title("TITRNOEUD", 5, unused);
        underline = std::string(static_cast<std::size_t>(std::max(length, 0)), '-');
        underline.resize(8, ' ');
    }

    void heading(const Table &t) const {
        aftitr(t.title, 16, 4, "-");
        if (t.upper != 0) affsfi(t.upper, t.lower, 1, 1);
        column_line(t.header);
    }
    void column_line(const char *header) const {
        if (at_nodes)
            fwrite(esexe.listing_unit, header, element_title, node_title, underline);
        else
            fwrite(esexe.listing_unit, header, element_title, underline);
    }

    // The element lines, from value `first` of each point's block.
    void lines(int64_t first, bool principal) const {
        const int32_t nsig = cont.nsig, stride = imp == 24 ? 16 : 8;
        const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte;
        for_printed_shells(c, "CO", [&](int32_t e, int32_t nodes) {
            const int64_t base = int64_t(e - 1) * nsig;
            auto values = [&](FItems &items, int64_t from) {
                for (int32_t k = 0; k < 8; ++k) items.emplace_back(c.vsig(from + k));
            };
            if (!at_nodes) {
                FItems items{e};
                values(items, base + first);
                fwrite_items(esexe.listing_unit, principal ? kCentrePrincipal : kCentreLine, items);
                return;
            }
            for (int32_t j = 1; j <= nodes; ++j) {
                FItems items{e, knte(kpnte(e) + j - 1)};
                values(items, base + int64_t(j - 1) * stride + first);
                fwrite_items(esexe.listing_unit, principal ? kNodePrincipal : kNodeLine, items);
            }
        });
    }

    // The tables of option IMP, from value `offset` + 1 of each element.
    void tables(int64_t offset) const {
        switch (imp) {
        case 11:
        case 14: heading(kStressCentre); break;
        case 12: heading(kForcesCentre); break;
        case 13: heading(kPrincipalCentre); break;
        case 21:
        case 24: heading(kStressNodes); break;
        case 22: heading(kForcesNodes); break;
        case 23: heading(kPrincipalNodes); break;
        default: break;
        }
        lines(offset + 1, imp == 13 || imp == 23);
        if (imp != 14 && imp != 24) return;
        afflbl(3);
        heading(imp == 14 ? kForcesCentre : kForcesNodes);
        lines(offset + 9, false);
    }

    // Values first..first + 5 of each node's 24 in the global layout.
    void global_lines(int32_t first) const {
        const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte;
        for_printed_shells(c, "CO", [&](int32_t e, int32_t nodes) {
            for (int32_t j = 1; j <= nodes; ++j) {
                FItems items{e, knte(kpnte(e) + j - 1)};
                const int64_t from = int64_t(e - 1) * cont.nsig + 24 * (j - 1) + first;
                for (int32_t k = 0; k < 6; ++k) items.emplace_back(c.vsig(from + k));
                fwrite_items(esexe.listing_unit, kGlobalLine, items);
            }
        });
    }
};

// The multilayer group of a model without a non-linear multilayer group:
// every layer in the tables of its option IMP.
void implinmc(PrinterCall &c) {
    const Printer p(c, c.kprop(3));
    const int32_t ncou = c.kprop(5);
    if (ncou < 1) return;
    afcomp(5, 1, c.g, 6);
    for (int32_t k = 1; k <= ncou; ++k) {
        afnume("COUCHE", k, 16, 2, 1, 0, " ");
        p.tables(int64_t(k - 1) * (cont.nsig / ncou));
    }
}

// The plastic layout: the first and the last layer's global stresses at the
// nodes, then the generalised forces and moments.
void implasmc(PrinterCall &c) {
    const Printer p(c, 21);
    const int32_t ncou = c.kprop(5);
    afcomp(5, 1, c.g, 6);
    aftitr("SIGCQVALNG", 16, 4, "-");
    for (int32_t pass = 0; pass < (ncou > 1 ? 2 : 1); ++pass) {
        afnume("COUCHE", pass == 0 ? 1 : ncou, 16, 2, 1, 0, " ");
        p.column_line(kGlobalStresses);
        p.global_lines(pass == 0 ? 1 : 7);
        afflbl(1);
    }
    afflbl(3);
    aftitr("CGECQVALNG", 16, 4, "-");
    afflbl(1);
    p.column_line(kGlobalForces);
    p.global_lines(13);
    afflbl(2);
    p.column_line(kGlobalMoments);
    p.global_lines(19);
}

} // namespace

void imprmc(PrinterCall &c) {
    if (gescoq.nonlinear == 0)
        implinmc(c);
    else if (gescoq.nonlinear == 1)
        implasmc(c);
}

void impr05(PrinterCall &c) {
    if (c.kprop(1) == 2) {
        imprmc(c);
        return;
    }
    afcomp(5, 0, c.g, 6);
    afflbl(1);
    Printer(c, c.kprop(2)).tables(0);
}

} // namespace voran
