// Result printer of family 5: the stresses, principal stresses or
// generalised stresses of a standard shell group, at the element centres or
// at the nodes, as its stress option IMP (integer slot 2) laid them out
// (families/family05.hpp).  Multilayer groups are printed by the multilayer
// printer.
#include "families/family_routines.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/records.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "model/records.hpp"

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
// Forces and moments belong to the whole shell section, not to a face, so both columns are 0 and
// heading() skips the face line.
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

// Each of the four line formats takes eight reals after its integers, here 3 + 2 + 3, to match the
// eight values that lines() appends per point.
constexpr const char *kCentreLine = "(5X,I7,2X,1P,3E12.4,3X,2E12.4,3X,3E12.4)";
// The 1P scale factor stays in force for later descriptors and would multiply an F field by ten,
// printing an angle of 45.00 as 450.00. Hence 0P before each F7.2, and 1P again before the next
// E12.4.
constexpr const char *kCentrePrincipal = "(5X,I7,2X,1P,2E12.4,0P,F7.2,6X,1P,2E12.4,5X,2E12.4,0P,F7.2)";
constexpr const char *kNodeLine = "(4X,I7,2X,I7,3X,1P,3E12.4,1X,2E10.2,1X,3E12.4)";
constexpr const char *kNodePrincipal = "(4X,I7,2X,I7,3X,1P,2E12.4,0P,F7.2,3X,1P,2E12.4,3X,2E12.4,0P,F7.2)";

// The text of a vocabulary key, blank-padded to `width`, and its length.
std::string column_title(std::string_view key, int32_t width, int32_t &length) {
    FArray<std::string> lines(1);
    lines(1) = std::string(static_cast<std::size_t>(width), ' ');
    vocabu(key, lines, width, length, 1);
    return lines(1);
}

// Matches the first four characters only. An unlisted type keeps the count passed in, so the
// result depends on the elements visited before it.
int32_t nodes_of_type(const std::string &type, int32_t previous) {
    if (type.compare(0, 4, "COT3") == 0) return 3;
    if (type.compare(0, 4, "COT6") == 0) return 6;
    if (type.compare(0, 4, "COQ4") == 0) return 4;
    if (type.compare(0, 4, "COQ8") == 0) return 8;
    return previous;
}

// Holds a reference to the caller's record, so it must not outlive the call. The member order
// matters: at_nodes is initialised from imp, which has to be declared first.
struct Printer {
    PrinterCall &c;
    const int32_t imp;
    const bool at_nodes;
    std::string element_title, node_title, underline;

    explicit Printer(PrinterCall &call) : c(call), imp(call.kprop(2)), at_nodes(imp > 20) {
        int32_t length = 0, unused = 0;
        element_title = column_title("TITRELEMEN", 8, length);
        node_title = column_title("TITRNOEUD", 5, unused);
        // The max keeps a negative length from becoming a huge unsigned size. The resize then fits
        // the rule to the eight-character title column: a length of 7 gives seven dashes and one
        // blank.
        underline = std::string(static_cast<std::size_t>(std::max(length, 0)), '-');
        underline.resize(8, ' ');
    }

    void heading(const Table &t) const {
        aftitr(t.title, 16, 4, "-");
        if (t.upper != 0) affsfi(t.upper, t.lower, 1, 1);
        // The node headers hold three A descriptors and the centre headers two, so the strings
        // passed must follow the same split.
        if (at_nodes)
            fwrite(esexe.listing_unit, t.header, element_title, node_title, underline);
        else
            fwrite(esexe.listing_unit, t.header, element_title, underline);
    }

    // The element lines, from value `first` of each point's block.
    void lines(int32_t first, bool principal) const {
        // Options 14 and 24 store two sets of eight values per point, stresses at 1 to 8 and
        // forces at 9 to 16. Only 24 steps from node to node, hence its stride of 16.
        const int32_t nsig = cont.nsig, stride = imp == 24 ? 16 : 8;
        const FArray<int32_t> &kpgre = *c.kpgre, &kimrc = *c.kimrc, &knte = *c.knte, &kpnte = *c.kpnte;
        int32_t nodes = 0;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            // Updated before the filter below, so elements of other groups also set the count that
            // an unlisted type inherits.
            nodes = nodes_of_type((*c.ktype)(e), nodes);
            if (kpgre(e) != c.g || kimrc(e) != 1) continue;
            // Each element owns nsig consecutive values in vsig, whatever its type: with nsig =
            // 128, element 3 starts after value 256.
            const int64_t base = int64_t(e - 1) * nsig;
            auto values = [&](FItems &items, int64_t from) {
                for (int32_t k = 0; k < 8; ++k) items.emplace_back(c.vsig(from + k));
            };
            if (!at_nodes) {
                FItems items{e};
                values(items, base + first);
                fwrite_items(esexe.listing_unit, principal ? kCentrePrincipal : kCentreLine, items);
                continue;
            }
            for (int32_t j = 1; j <= nodes; ++j) {
                FItems items{e, knte(kpnte(e) + j - 1)};
                // For option 24, node 2 and first = 9 the offset is 16 + 9 = 25, so values 25 to
                // 32 of the element are printed. The element's nodes times the stride must fit in
                // nsig, or the read runs into the next element.
                values(items, base + int64_t(j - 1) * stride + first);
                fwrite_items(esexe.listing_unit, principal ? kNodePrincipal : kNodeLine, items);
            }
        }
    }

    void run() const {
        afcomp(5, 0, c.g, 6);
        afflbl(1);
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
        // The principal flag must agree with the heading chosen above, because it selects the
        // formats with an angle in the third and eighth columns.
        lines(1, imp == 13 || imp == 23);
        // The combined options make a second pass over the same elements, starting at value 9 to
        // reach the forces.
        if (imp != 14 && imp != 24) return;
        afflbl(3);
        heading(imp == 14 ? kForcesCentre : kForcesNodes);
        lines(9, false);
    }
};

} // namespace

void impr05(PrinterCall &c) {
    // Tested before the Printer is built, so such a group gets no title lookup and no partial
    // table.
    if (c.kprop(1) == 2) not_built("IMPRMC");
    Printer(c).run();
}

} // namespace voran
