// What the group readers of the beam families (plane beams PB, 3D beams
// PT) share: the check of their elements' nodes and the data errors that
// name the group or the element.
#pragma once

#include "fe/family_routines.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace voran {

// A data error: the line "ERREUR DE DONNEES PROBABLE / GROUPE " (or
// "ELEMENT "), the number and " (FAMILLE <family>) : " followed by the
// French text and `value` when given, then its English line, each on the
// screen and the listing; then " --> FIN DU PROGRAMME ", an empty line,
// and the end of the run.  `family` is e.g. "03 PBx".
[[noreturn]] void beam_group_error(std::string_view family, int32_t g, const std::string &french,
                                   const std::string &english, int32_t value);
[[noreturn]] void beam_element_error(std::string_view family, int32_t e, const std::string &french,
                                     const std::string &english);

// The kind of beam in the error texts ("POUTRE PLANE", "PLANE BEAM").
struct BeamName {
    std::string_view french, english;
};

// Every element of group c.g whose type begins with `prefix` must have 2 or
// 3 distinct nodes (a beam error names it otherwise); `each` then receives
// the element and its node count.
void for_each_beam_element(const GroupReaderCall &c, std::string_view prefix, std::string_view family,
                           const BeamName &beam, const std::function<void(int32_t element, int32_t nodes)> &each);

// The column titles of the beams' result tables: the element title (at
// most 8 characters, at its length) and its underline of '-', the node
// titles "TITRNOEUD" (5 characters) and " 1" or " 2", the middle title (6).
struct BeamColumnTitles {
    std::string element, underline, node1, node2, middle;
};
BeamColumnTitles beam_column_titles();

} // namespace voran
