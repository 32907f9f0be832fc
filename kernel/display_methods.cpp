// Short reports on how a computation is done and where its data go: the
// solution-method lines of the non-linear and porous-media modules, the block
// count of a stored matrix, the restart-file lines and the screen lines that
// frame the reading of a block of input.  (The end-of-run boxes afcaf1 and
// afcaf2 are in kernel/display.cpp.)
#include "kernel/display.hpp"
#include "kernel/display_line.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <string>

namespace voran {

using display::WorkLine;

namespace {

// Line of "IMPMETHODE" for a method code c of 1 to 50.
int32_t method_line(int32_t c) {
    if (c == 1) return 1;
    if (c == 2) return 2;
    if (c <= 10) return 3;
    if (c <= 20) return 1;
    if (c <= 49) return 4;
    return 5;
}

// Line of "IMPMETTYPE" (0 none) for k = c - 10, k from 1 to 20.
int32_t accelerator_line(int32_t k) {
    if (k >= 1 && k <= 4) return k;
    if (k == 12) return 1;
    if (k == 13) return 2;
    return 0;
}

void scheme_line(const std::string &scheme, int32_t column) {
    afchai("l", "(" + std::string(trim_right(scheme)) + ")", column);
}

} // namespace

void afimet(int32_t imth, int32_t column) {
    int32_t c = imth;
    int32_t scheme = 0;
    if (imth == 101) {
        c = 1;
        scheme = 2;
    } else if (imth > 50 || imth < 1) {
        // Codes below 1 lie outside the tables as well.
        ertblo("AFIMET", "IMTH", imth, 50);
    }
    int32_t accelerator = 0;
    if (c >= 11 && c <= 49) {
        const int32_t k = c - 10;
        if (k > 20) ertblo("AFIMET", "ITYP", k, 20);
        accelerator = accelerator_line(k);
    }
    const FArray<std::string> methods = display::lines_of("IMPMETHODE", 5, 64);
    WorkLine line;
    line.put(1, trim_right(methods(method_line(c))));
    if (accelerator > 0) {
        const FArray<std::string> types = display::lines_of("IMPMETTYPE", 4, 15);
        line.put(line.last() + 2, display::text_of("IMPACCELCV") + " " + std::string(trim_right(types(accelerator))));
    }
    afflbl(1);
    afchai("l", line.full(), column);
    if (scheme == 0) scheme = c == 5 ? 0 : 1;
    if (scheme == 0) return;
    const FArray<std::string> schemes = display::lines_of("IMPMISCHEM", 4, 64);
    scheme_line(schemes(scheme), column);
}

void afimetmp(int32_t meth, int32_t column) {
    const int32_t c = meth + 1;
    if (c > 50 || c < 1) ertblo("AFIMETMP", "IMTH", c, 50);
    const FArray<std::string> methods = display::lines_of("IMPMETHODE", 5, 64);
    afflbl(1);
    afchai("l", methods(1), column);
    const int32_t s = c <= 2 ? c : 0;
    if (s == 0) return;
    const FArray<std::string> schemes = display::lines_of("SCHEMRESMP", 2, 64);
    scheme_line(schemes(s), column);
}

void afblma(std::string_view key, int32_t blocks, int32_t indent) {
    std::string text(static_cast<std::size_t>(std::max(indent, 0)), ' ');
    text += fformat1("(I5)", blocks) + " ";
    if (blocks == 1) text += display::text_of("BLOCSING", 32);
    else if (blocks > 1) text += display::text_of("BLOCPLUR", 32);
    WorkLine line;
    line.put(1, text);
    line.put(line.last() + 2, display::text_of(key));
    wlig("l", line.full());
}

void affrst(std::string_view file_name, int32_t kind) {
    wlig("l", " ");
    wlig("l", " ");
    const char *key = kind == 1 ? "STOCKGFRST" : kind == 2 ? "LECTURFRST" : kind == 3 ? "LECTURFREB" : nullptr;
    if (key != nullptr) aftitr(key, 21, 3, " ");
    wlig("l", " ");
    WorkLine line(512);
    line.put(11, display::text_of("NOMFICHIER", 512) + " :");
    line.put(line.last() + 2, trim_right(file_name));
    wlig("l", line.trimmed());
    wlig("l", " ");
}

void afflec(std::string_view name, int32_t which) {
    if (esexe.listing_unit == eclav.screen) return;
    std::string text;
    if (which == 1) {
        text = display::text_of("DEBLECTMCL");
        wlig("e", " ");
    } else if (which == 2) {
        text = display::text_of("FINLECTMCL");
    }
    WorkLine line;
    line.put(11, text + " " + std::string(trim_right(name)));
    wlig("e", line.full());
    if (which == 2) wlig("e", " ");
}

} // namespace voran
