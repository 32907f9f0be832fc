/*
 * Checks the elements of a beam group, stops the run with a French and an English message on bad
 * data, and reads the column titles of the beam result tables. Both public error functions build
 * one item list per language and hand them to data_error, which does not return. The walk over the
 * elements therefore keeps no error state: the callback gets an element only after its own checks,
 * while earlier elements have already been handed over. The element count, dimension and
 * coordinates come from global records, which must be filled before the walk.
 */
#include "families/beams/beam_groups.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <vector>

namespace voran {

namespace {

// Each formatted line on the screen and on the listing, then the end of
// the run.
[[noreturn]] void data_error(const char *fmt, const std::vector<FItems> &lines) {
    const int units[2] = {eclav.screen, esexe.listing_unit};
    // One format serves both languages, so the two item lists must hold the same kinds of items in
    // the same order.
    for (const FItems &items : lines)
        for (int u : units) fwrite_items(u, fmt, items);
    for (const char *text : {" --> FIN DU PROGRAMME ", ""})
        for (int u : units) fwrite(u, "(A)", std::string(text));
    // Data refused: the status of an incorrect value.
    stop_at_once({}, 1001);
}

} // namespace

void beam_group_error(std::string_view family, int32_t g, const std::string &french, const std::string &english,
                      int32_t value) {
    const std::string f(family);
    data_error("(/,5X,A,I6,A,I3)", {FItems{std::string("ERREUR DE DONNEES PROBABLE / GROUPE "), g,
                                           " (FAMILLE " + f + ") : " + french, value},
                                    FItems{std::string("PROBABLE DATA ERROR / GROUP "), g,
                                           " (FAMILY " + f + "): " + english, value}});
}

void beam_element_error(std::string_view family, int32_t e, const std::string &french, const std::string &english) {
    const std::string f(family);
    data_error("(/,5X,A,I8,A)", {FItems{std::string("ERREUR DE DONNEES PROBABLE / ELEMENT "), e,
                                        " (FAMILLE " + f + ") : " + french},
                                 FItems{std::string("PROBABLE DATA ERROR / ELEMENT "), e,
                                        " (FAMILY " + f + "): " + english}});
}

void for_each_beam_element(const GroupReaderCall &c, std::string_view prefix, std::string_view family,
                           const BeamName &beam, const std::function<void(int32_t element, int32_t nodes)> &each) {
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte;
    const int32_t ndim = codl.ndim;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g || (*c.ktype)(e).compare(0, prefix.size(), prefix) != 0) continue;
        std::vector<int32_t> nodes;
        // The nodes of e lie from kpnte(e) up to kpnte(e + 1) - 1, so kpnte needs an entry past
        // the last element. Zeros are unused places: 5, 9, 0 gives n = 2.
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s)
            if (knte(s) != 0) nodes.push_back(knte(s));
        const int32_t n = static_cast<int32_t>(nodes.size());
        if (n != 2 && n != 3)
            beam_element_error(family, e, "UNE " + std::string(beam.french) + " A 2 OU 3 NOEUDS",
                               "A " + std::string(beam.english) + " HAS 2 OR 3 NODES");
        for (int32_t a = 0; a < n; ++a)
            for (int32_t b = a + 1; b < n; ++b) {
                // Offsets count from 0 because d starts at 1: node 4 in 3 dimensions has offset 9
                // and coordinates 10 to 12.
                const int64_t pa = int64_t{nodes[a] - 1} * ndim, pb = int64_t{nodes[b] - 1} * ndim;
                bool same = true;
                // The comparison is exact, without tolerance. It catches a node listed twice as
                // well as two node numbers at the same point.
                for (int32_t d = 1; d <= ndim; ++d) same = same && model::vcorg(pa + d) == model::vcorg(pb + d);
                if (same) beam_element_error(family, e, "NOEUDS CONFONDUS", "COINCIDENT NODES");
            }
        each(e, n);
    }
}

BeamColumnTitles beam_column_titles() {
    // A title of at most `width` characters, and its length.
    auto title = [](std::string_view key, int32_t width, int32_t &len) {
        FArray<std::string> text(1);
        text(1) = std::string(static_cast<std::size_t>(width), ' ');
        vocabu(key, text, width, len, 1);
        return text(1);
    };
    int32_t len = 0;
    BeamColumnTitles t;
    t.element = title("TITRELEMEN", 8, len);
    // Cutting the title to its returned length must come before the underline, which copies that
    // length.
    t.element.resize(static_cast<std::size_t>(len));
    t.underline = std::string(t.element.size(), '-');
    const std::string node = title("TITRNOEUD", 5, len);
    t.node1 = node + " 1";
    t.node2 = node + " 2";
    t.middle = title("TITRMILIEU", 6, len);
    return t;
}

} // namespace voran
