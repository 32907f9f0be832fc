/*
 * Reports the state of a load increment from the displacements its caller passes in. depcha
 * appends to the curve file, while travr prints to the listing. Both take their choices from the
 * shared record stocha, which must be filled beforehand, and a zero there switches the matching
 * output off.
 */
#include "modules/nonlinear/duvu_load_path.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "model/listing.hpp"
#include "modules/linear/line.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace voran {

namespace {

// "# ", the key's text in 16 columns, 21 blanks, ": " and the name's first
// five characters.
std::string curve_name_line(std::string_view key, const std::string &name) {
    std::string text = vocabulary_text(key);
    // Pads or cuts the text to 16 characters, so the colon always falls in column 40 (2 + 16 + 21
    // + 1).
    text.resize(16, ' ');
    return "# " + text + std::string(21, ' ') + ": " + name.substr(0, 5);
}

void write_curve_heading(int32_t unit) {
    for (const std::string &line : {std::string("#"), std::string("#"), curve_name_line("NOMETUDE", etumo.study()),
                                    curve_name_line("NOMMODELE", etumo.model()), std::string("#"),
                                    std::string("#        VFT            ddl"), std::string("#")})
        fwrite(unit, "(A)", line);
}

} // namespace

void depcha(FView<int32_t> kdlnc, FView<int32_t> kneq, double factor, FView<double> u, FView<double> up,
            int32_t incr) {
    // Must come before the lookup below, which would otherwise index kdlnc with node 0.
    if (stocha.numnod == 0) return;
    if (incr == 1) write_curve_heading(stocha.unit);
    // kdlnc holds the degrees of freedom preceding the node: with 6 before it and numddl 2,
    // kneq(8) is read. A value of -3 there selects up(3).
    const int32_t k = kneq(kdlnc(stocha.numnod) + stocha.numddl);
    const double ordinate = k > 0 ? u(k) : k < 0 ? up(-k) : 0.0;
    fwrite(stocha.unit, "(2F15.8)", factor, ordinate);
}

void travr(FView<int32_t> kneq, FView<double> load_vectors, FView<double> u, FView<double> vdimp, int32_t incr,
           int32_t nchar, int32_t ndlt) {
    if (stocha.ncharg == 0) return;
    for (int i = 0; i < 3; ++i) wlig("l+e", " ");
    aftitr("OPTIONTRV", 2, 3, " ");
    wlig("l+e", " ");
    afqcq("OPTIONTRVI", fformat1("(I7)", incr), "", 2);

    FArray<double> displacements(std::max(ndlt, 1));
    complete_nodal_vector(u, vdimp, kneq, displacements.view(), ndlt);
    for (int32_t n = 1; n <= stocha.ncharg; ++n) {
        const int32_t c = stocha.cases(n);
        // Case 0 is out of range too: it names no load vector.
        if (c < 1 || c > nchar) continue;
        // Case 3 with ndlt 100 starts after entry 200; the 64-bit product keeps large models from
        // overflowing.
        const int64_t first = int64_t{c - 1} * ndlt;
        double work = 0.0;
        for (int32_t i = 1; i <= ndlt; ++i) work += load_vectors(first + i) * displacements(i);
        afqcq("OPTIONTRVC", fformat1("(I7)", c), "", 2);
        afqcq("OPTIONTRVT", fformat1("(F15.8)", work), "", 2);
    }

    wlig("l+e", " ");
    aftitr("OPTIONTRVF", 2, 3, " ");
    wlig("l+e", " ");
}

} // namespace voran
