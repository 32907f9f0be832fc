// Headings of the listing's tables and groups: nodal result columns, face
// numbering and face loads, element numbering, group banners and counts,
// complementary results, shell face captions, the contact-iteration frame and
// the reaction tables.  Everything goes to the listing.
#include "kernel/display.hpp"
#include "kernel/display_line.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <array>
#include <string>

namespace voran {

using display::WorkLine;

namespace {

// A column word: the key's text (at most maxlen characters, leading blanks
// kept) in a blank field of `width`, and its underline: '-' from the text's
// first non-blank character to its length.
struct ColumnWord {
    // Same width as the underline, so the two can stand in the same column of two successive
    // records.
    std::string word;
    std::string underline;
};

// The bounds from frazdf count from 1, hence the c - 1 when the underline is filled. A text "  AB"
// in a field of 8 gives first 3 and last 4, so dashes stand in columns 3 and 4 and the other six
// stay blank. The test against width keeps the dashes inside the field when the text is longer
// than it.
ColumnWord column_word(std::string_view key, int32_t maxlen, int32_t width) {
    const std::string text = display::text_of(key, maxlen);
    ColumnWord w{fixed(text, static_cast<std::size_t>(width)), std::string(static_cast<std::size_t>(width), ' ')};
    int32_t first = 0, last = 0;
    frazdf(text, first, last);
    for (int32_t c = first; c <= last && c <= width; ++c) w.underline[static_cast<std::size_t>(c - 1)] = '-';
    return w;
}

// One number serves as both the text limit and the field width. The default 5 is what the column
// gaps of the nodal headings count on; afreac asks for 10 instead.
ColumnWord node_word(int32_t maxlen = 5) { return column_word("TITRNOEUD", maxlen, maxlen); }

// Read from the shared record at each call, so a heading goes to the unit that esexe holds at that
// moment.
int32_t listing() { return esexe.listing_unit; }

} // namespace

// ---------------------------------------------------------------------------
// Nodal column headings

void aftgrv(int32_t kind, int32_t ndim) {
    // Two dimensions give three node groups side by side, three dimensions give two. The gap
    // between underlines equals what the heading puts between two node words: 10+2+12+2+8 = 34
    // columns in 2D and 10+2+14+2+14+2+12 = 56 in 3D. A change to one spacing must be carried into
    // the other. Any other pair of kind and ndim writes nothing.
    const ColumnWord n = node_word();
    const std::string &w = n.word, &u = n.underline;
    if (ndim == 2 && kind == 1)
        fwrite(listing(),
               "(//2X,A,10X,'GX',12X,'GY',8X,A,10X,'GX',12X,'GY',"
               "8X,A,10X,'GX',12X,'GY',/2X,A,34X,A,34X,A,/)",
               w, w, w, u, u, u);
    else if (ndim == 2 && kind == 2)
        fwrite(listing(),
               "(//2X,A,10X,'VX',12X,'VY',8X,A,10X,'VX',12X,'VY',"
               "8X,A,10X,'VX',12X,'VY',/2X,A,34X,A,34X,A,/)",
               w, w, w, u, u, u);
    else if (ndim == 3 && kind == 1)
        fwrite(listing(),
               "(//,2X,A,10X,'GX',14X,'GY',14X,'GZ',"
               "12X,A,10X,'GX',14X,'GY',14X,'GZ',/2X,A,56X,A,/)",
               w, w, u, u);
    else if (ndim == 3 && kind == 2)
        fwrite(listing(),
               "(//,2X,A,10X,'VX',14X,'VY',14X,'VZ',"
               "12X,A,10X,'VX',14X,'VY',14X,'VZ',/2X,A,56X,A,/)",
               w, w, u, u);
}

// The layout selects the stress components and their order, and iplas 1 adds an IPLAS column in
// front of them. Only the node word is underlined. Values of iplas other than 0 and 1 write
// nothing.
void aftsig(int32_t layout, int32_t iplas) {
    const ColumnWord n = node_word();
    // Not padded with fixed as other headings are: a bare A prints a text at its own length, so
    // the columns to the right of the angle start where this text ends.
    const std::string angle = display::text_of("ANGLEOXS1", 11);
    const std::string &w = n.word, &u = n.underline;
    // Layouts 1 and 3 share one heading; layout 2 has the same shape but with the RR, ZZ, RZ and
    // TT components.
    const bool plane = layout == 1 || layout == 3;
    if (iplas == 0) {
        if (layout == 0)
            fwrite(listing(),
                   "(//,2X,A,7X,'SIGMA XX',8X,'SIGMA YY',8X,'SIGMA ZZ',8X,"
                   "'SIGMA XY',8X,'SIGMA YZ',8X,'SIGMA XZ',/,2X,A,/)",
                   w, u);
        else if (plane)
            fwrite(listing(),
                   "(//,2X,A,9X,'S1',11X,'S2',6X,A,4X,'SIGMA XX',5X,"
                   "'SIGMA YY',5X,'SIGMA XY',5X,'SIGMA ZZ',/,2X,A,/)",
                   w, angle, u);
        else if (layout == 2)
            fwrite(listing(),
                   "(//,2X,A,9X,'S1',11X,'S2',6X,A,4X,'SIGMA RR',5X,"
                   "'SIGMA ZZ',5X,'SIGMA RZ',5X,'SIGMA TT',/,2X,A,/)",
                   w, angle, u);
        else if (layout == 4)
            fwrite(listing(),
                   "(//,2X,A,7X,'SIGMA RR',8X,'SIGMA ZZ',8X,'SIGMA TT',8X,"
                   "'SIGMA RZ',8X,'SIGMA RT',8X,'SIGMA ZT',/,2X,A,/)",
                   w, u);
    } else if (iplas == 1) {
        // The first gaps differ from the iplas 0 headings to make room for the IPLAS column;
        // layout 4 has a heading only under iplas 0.
        if (layout == 0)
            fwrite(listing(),
                   "(//,2X,A,7X,'IPLAS',5X,'SIGMA XX',8X,'SIGMA YY',8X,"
                   "'SIGMA ZZ',8X,'SIGMA XY',8X,'SIGMA YZ',8X,'SIGMA XZ',"
                   "/,2X,A,/)",
                   w, u);
        else if (plane)
            fwrite(listing(),
                   "(//,2X,A,5X,'IPLAS',7X,'S1',11X,'S2',6X,A,4X,"
                   "'SIGMA XX',5X,'SIGMA YY',5X,'SIGMA XY',5X,'SIGMA ZZ',"
                   "/,2X,A,/)",
                   w, angle, u);
        else if (layout == 2)
            fwrite(listing(),
                   "(//,2X,A,5X,'IPLAS',7X,'S1',11X,'S2',6X,A,4X,"
                   "'SIGMA RR',5X,'SIGMA ZZ',5X,'SIGMA RZ',5X,'SIGMA TT',"
                   "/,2X,A,/)",
                   w, angle, u);
    }
}

// Each of the three pairs takes 14+3+6+10 = 33 columns, so they start in columns 11, 44 and 77.
// The twelve items are consumed in order: six for the heading record, then six for the underline
// record.
void aftftp(std::string_view key) {
    const ColumnWord t = column_word(key, 14, 14);
    const std::string value = fixed(display::text_of("VALEUR", 6), 6);
    // Blanks that stand under the value word, so that the next underline still falls below its own
    // heading.
    const std::string six(6, ' ');
    fwrite(listing(),
           "(/10X,3(A,3X,A,10X),"
           "/10X,3(A,3X,A,10X))",
           t.word, value, t.word, value, t.word, value, t.underline, six, t.underline, six, t.underline, six);
}

// The wider the parameter block, the fewer pairs fit on a line: three of 28 columns for one
// parameter, two of 47 for two, two of 54 for three, and a single pair from four on. Each form
// begins with one blank line and its closing slashes leave two. Zero or fewer parameters write
// nothing.
void aftipa(int32_t npar) {
    if (npar <= 0) return;
    const ColumnWord n = node_word();
    const std::string &w = n.word, &u = n.underline;
    if (npar == 1) {
        // The blank has the width of the title and replaces it in the underline record, which
        // keeps the following node underline in place.
        const std::string title = fixed(display::text_of("VALPARSING", 10), 10), blank(10, ' ');
        fwrite(listing(),
               "(/3(4X,A,5X,A,4X),"
               "/3(4X,A,5X,A,4X)//)",
               w, title, w, title, w, title, u, blank, u, blank, u, blank);
        return;
    }
    // From two parameters on, a 22-column title replaces the 10-column one used for a single
    // parameter.
    const std::string title = fixed(display::text_of("VALPARPPLU", 22), 22), blank(22, ' ');
    if (npar == 2)
        fwrite(listing(),
               "(/2(5X,A,7X,A,8X),"
               "/2(5X,A,7X,A,8X)//)",
               w, title, w, title, u, blank, u, blank);
    else if (npar == 3)
        fwrite(listing(),
               "(/2(5X,A,10X,A,12X),"
               "/2(5X,A,10X,A,12X)//)",
               w, title, w, title, u, blank, u, blank);
    else
        fwrite(listing(),
               "(/5X,A,12X,A,"
               "/5X,A,12X,A//)",
               w, title, u, blank);
}

void aftifo() {
    // The column numbers 1 to 6, digit k in position 6 + 9(k - 1).
    std::string nupar(59, ' ');
    // The final - 1 turns the position into a string index: digit 1 goes to index 5 and digit 6 to
    // index 50, inside the 59 characters.
    for (int32_t k = 1; k <= 6; ++k) nupar[static_cast<std::size_t>(6 + 9 * (k - 1) - 1)] = static_cast<char>('0' + k);
    const std::string par = fixed(display::text_of("VALPARSING", 10), 10);
    // The two titles start in columns 27 and 91, 64 apart. That is the width of one block below, a
    // 5-column node word plus the 59 columns of nupar, so both titles sit alike over their blocks.
    fwrite(listing(), "(26X,A,A,A/)", par, std::string(54, ' '), par);
    const ColumnWord n = node_word();
    fwrite(listing(),
           "( 1X,A,A,A,A,"
           "/1X,A,A,A//)",
           n.word, nupar, n.word, nupar, n.underline, std::string(59, ' '), n.underline);
}

// ---------------------------------------------------------------------------
// Face tables

void aftifa() {
    // A slash ends one record and the end of the format ends another, so this gives two blank
    // lines, while the empty format further down gives one.
    fwrite(listing(), "(/)");
    aftitr("NUMERFACES", 16, 4, "-");
    fwrite(listing(), "()");
    const std::string number = fixed(display::text_of("NUMERO", 8), 8);
    const std::string numbering = fixed(display::text_of("NUMEROTION", 12), 12);
    WorkLine line;
    // The second pair repeats the first 78 columns further right: 4 and 21 become 82 and 99.
    line.put(4, number).put(21, numbering).put(82, number).put(99, numbering);
    fwrite(listing(), "(A)", line.trimmed());
    fwrite(listing(), "()");
}

void aftifr(int32_t load_kind, int32_t values_per_face, int32_t ndim) {
    // Line of "TIFORCEREP" for each load kind (0 none), and the form of the
    // value count of each line: 0 none, 1 values per face, 2 ndim x values.
    auto iord = [](int32_t kind) -> int32_t {
        switch (kind) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        case 4: return 5;
        case 5: return 6;
        case 6: return 7;
        case 7: return 8;
        case 8: return 9;
        case 9: return 10;
        case 10: return 13;
        case 21: return 3;
        case 81: return 11;
        case 91: return 12;
        default: return 0;
        }
    };
    // Indexed by line number less one, so its thirteen entries must stay in step with the text
    // lines and with iord.
    static constexpr std::array<int32_t, 13> ival = {0, 1, 0, 0, 1, 0, 1, 2, 0, 1, 0, 1, 2};
    const int32_t line_no = iord(load_kind);
    // An unlisted kind leaves here without output; going on with 0 would index ival at -1.
    if (line_no == 0) return;
    const FArray<std::string> lines = display::lines_of("TIFORCEREP", 13, 64);
    WorkLine text;
    // Trailing blanks are removed so that the bracket follows the words and not the end of the
    // 64-character line.
    text.put(1, "+ " + std::string(trim_right(lines(line_no))));
    const std::string per_face = display::text_of("VALPARFACE");
    switch (ival[static_cast<std::size_t>(line_no - 1)]) {
    case 1: text.append(" (" + display::digits(values_per_face, 2) + " " + per_face + ")"); break;
    case 2:
        text.append(" (" + display::digits(ndim, 2) + " x " + display::digits(values_per_face, 2) + " " + per_face +
                    ")");
        break;
    default: break;
    }
    text.append(" :");
    afflbl(2);
    afchai("l", text.full(), 15);
    afflbl(1);
}

// ---------------------------------------------------------------------------
// Group banners and counts

void aftinu(int32_t layout_family, int32_t part) {
    // Part 1 writes the banner, part 2 the column headings and part 3 both, banner first.
    if (part == 1 || part == 3) {
        afflbl(4);
        aftitr("NUMELEMGRP", 6, 4, "-");
        afflbl(2);
    }
    // Part 1 ends here, so an unlisted layout family stops the run only when column headings are
    // asked for.
    if (part != 2 && part != 3) return;
    const ColumnWord number = column_word("NUMERO", 8, 8);
    const std::string numbering = fixed(display::text_of("NUMEROTION", 12), 12);
    const std::string blank(12, ' ');
    // Three shapes: two pairs per line starting in columns 5 and 86, three pairs starting in
    // columns 5, 49 and 93, or a single pair. The 12 blanks passed with the underlines stand below
    // the numbering word, which is not underlined. A new family must be added to one of these
    // lists before its headings can be written.
    switch (layout_family) {
    case 1:
    case 5:
    case 11:
    case 15:
    case 21:
    case 24:
    case 25:
    case 41:
    case 45:
        fwrite(listing(), "(4X,A,10X,A,51X,A,10X,A/4X,A,10X,A,51X,A/)", number.word, numbering, number.word, numbering,
               number.underline, blank, number.underline);
        break;
    case 3:
    case 4:
    case 7:
    case 8:
    case 23:
        fwrite(listing(), "(4X,3(A,8X,A,16X),/4X,3(A,8X,A,16X),/)", number.word, numbering, number.word, numbering,
               number.word, numbering, number.underline, blank, number.underline, blank, number.underline, blank);
        break;
    case 2:
    case 9:
    case 10:
    case 22:
    case 42:
    case 46:
    case 436: fwrite(listing(), "(4X,A,10X,A,/,4X,A,/)", number.word, numbering, number.underline); break;
    default:
        io_write_line(0, "STOP Famille non encore geree dans AFTINU");
        stop_at_once({});
    }
}

// Mode 1 writes a rule and then the text, mode 2 a title and then a rule, so a call with 1
// followed by one with 2 frames both lines. Mode 1 ignores key and group, mode 2 ignores text, and
// other modes write nothing.
void afnomf(std::string_view text, std::string_view key, int32_t group, int32_t mode) {
    const std::string rule = std::string(23, ' ') + std::string(84, '-');
    if (mode == 1) {
        fwrite(listing(), "(//)");
        fwrite(listing(), "(A)", rule);
        const int32_t l = len_trim(text);
        WorkLine line;
        // Centres the text about column 63: with 20 characters it starts in column 53 and ends in
        // column 72.
        line.put(63 - l / 2, text.substr(0, static_cast<std::size_t>(l)));
        fwrite(listing(), "(A)", line.trimmed());
    } else if (mode == 2) {
        WorkLine line;
        line.put(26, display::text_of("TITRGROUPE") + " : " + display::digits(group, 8));
        const int32_t g = line.last();
        std::string title = display::text_of(key, display::kWorkWidth);
        int32_t l = static_cast<int32_t>(title.size());
        // The title is cut from the right so that "  (" follows the number
        // at the latest; ")" stands in column 105.
        if (l >= 102 - g) l = std::max(0, 101 - g);
        // With g = 50 and a title of 60 characters, the cut leaves 101 - 50 = 51, the bracket
        // opens in column 51, right after the number, and ")" lands in 51+3+51 = 105. A short
        // title only moves the opening to the right.
        line.put(102 - l, "  (" + title.substr(0, static_cast<std::size_t>(l)) + ")");
        fwrite(listing(), "()");
        fwrite(listing(), "(A)", line.trimmed());
        fwrite(listing(), "(A)", rule);
    }
}

// Both values take the same width and column, so they line up below each other. A count of zero or
// less writes no blank lines on that side.
void afnety(int32_t elements, int32_t imod, int32_t width, int32_t column, int32_t before, int32_t after) {
    if (before > 0) afflbl(before);
    afvali("NOMBELEMGR", elements, width, column);
    afvali("TYPEMODELE", imod, width, column);
    if (after > 0) afflbl(after);
}

void afcomp(int32_t family, int32_t option, int32_t group, int32_t column) {
    // The number printed may differ from the family received: 438 is shown as 437.
    int32_t shown = family;
    // One-digit families get a leading zero in the key.
    std::string key = "TITREFAM" + std::string(family >= 0 && family < 10 ? "0" : "") + display::digits(family, 3);
    // These cases change the text key only, so family 4 with option 1 reads the TITREFAM14 text
    // but still prints 4. The last case changes both key and number: the comma joins two
    // assignments under the same condition.
    if (family == 4 && option == 1) key = "TITREFAM14";
    else if (family == 5 && option == 1) key = "TITREFAM15";
    else if (family == 431) key = "TITRFAM431";
    else if (family == 432) key = "TITRFAM432";
    else if (family == 437) key = "TITFAM437B";
    else if (family == 438) key = "TITFAM437T", shown = 437;

    WorkLine line(256);
    line.put(column, display::text_of("RESUCOMPGR") + "  " + display::digits(group, 8));
    const std::string bracket = "(" + display::text_of("TITFAMILLE") + " " + display::digits(shown, 3) + " : " +
                                display::text_of(key) + ")";
    // Starting at last + 4 leaves three blanks after the group number.
    line.put(line.last() + 4, bracket);
    afflbl(5);
    const int32_t w = line.last();
    wlig("l", line.trimmed());
    std::string under(static_cast<std::size_t>(w), ' ');
    // The dashes run without a break from the start column to the end of the bracket, under the
    // blanks as well. The lower bound of 1 keeps the index from going negative when column is
    // below 1.
    for (int32_t c = std::max(column, 1); c <= w; ++c) under[static_cast<std::size_t>(c - 1)] = '-';
    wlig("l", under);
    afflbl(1);
}

// Caption and underline records go through the same placing, so where one caption erases the
// other, its underline goes too.
void affsfi(int32_t upper_column, int32_t lower_column, int32_t before, int32_t after) {
    if (before > 0) afflbl(before);
    const ColumnWord upper = column_word("FACESUPERI", 16, 16);
    const ColumnWord lower = column_word("FACEINFERI", 16, 16);
    // Each caption blanks everything to its right, so that a lower caption
    // left of the upper one erases it from its column on.
    auto two = [&](const std::string &a, const std::string &b) {
        std::string line(display::kWorkWidth, ' ');
        auto place = [&line](int32_t c, const std::string &piece) {
            // A column outside the line drops that caption alone; the other is still placed.
            if (c < 1 || c > display::kWorkWidth) return;
            const std::size_t from = static_cast<std::size_t>(c - 1);
            // With the upper caption at 80 and the lower at 30, placing the lower one blanks
            // columns 30 onward and only it remains; at 30 and 80 both stay. The order of the two
            // place calls therefore matters.
            line.replace(from, line.size() - from, std::string(line.size() - from, ' '));
            // Both lengths are clipped to the room left, so a caption near the right edge is cut
            // and the line keeps its width.
            line.replace(from, std::min(piece.size(), line.size() - from), piece.substr(0, line.size() - from));
        };
        place(upper_column, a);
        place(lower_column, b);
        wlig("l", line);
    };
    two(upper.word, lower.word);
    two(upper.underline, lower.underline);
    if (after > 0) afflbl(after);
}

// ---------------------------------------------------------------------------
// Iteration and reaction tables

void afpir1() {
    const std::string title = display::text_of("POINTSINTG");
    WorkLine cell(51);
    // Centres the title: 21 characters give 30 / 2 + 1 = 16, with 15 blanks on each side. The
    // signed cast keeps a title longer than 51 from wrapping round to a huge column.
    cell.put((51 - static_cast<int64_t>(title.size())) / 2 + 1, title);
    const FArray<std::string> states = display::lines_of("ETATCONTAC", 3, 12);
    std::array<std::string, 3> cells;
    for (int32_t i = 1; i <= 3; ++i) {
        const std::string s = std::string(trim_right(states(i)));
        WorkLine c(12);
        c.put((12 - static_cast<int64_t>(s.size())) / 2 + 1, s);
        // The padded cell is kept, since A12 sets a shorter text against the right edge and would
        // undo the centring.
        cells[static_cast<std::size_t>(i - 1)] = c.full();
    }
    afflbl(1);
    aftitr("TINOTATION", 2, 4, "-");
    int32_t n = 7;
    afmult("LEG1IMCONV", n, 2, 1, 1);
    // The records of the frame must each add up to these 116 columns: 22 for the iteration cell, 3
    // x 14 for the ratios and 52 for the right part, which is one cell of 51 plus its bar or four
    // cells of 12 plus theirs.
    fwrite(listing(), "(1X,116('-'))");
    fwrite(listing(),
           "(1X,'|        ITER        |',"
           "'    RATIO1   |    RATIO2   |    RATIO3   |',A51,'|')",
           cell.full());
    // The third state is passed twice because it heads two columns, the ones the next record
    // splits into Tau > 0 and Tau < 0.
    fwrite(listing(),
           "("
           "1X,'|',20X,'|',3(13X,'|'),52('-'),/,1X,"
           "'|',20X,'|',3(13X,'|'),4(A12,'|'))",
           cells[0], cells[1], cells[2], cells[2]);
    fwrite(listing(),
           "("
           "1X,'|  ITGL    ITRG ITFO |',3(13X,'|'),2(12X,'|'),"
           "'   Tau > 0  |  Tau < 0   |')");
    fwrite(listing(), "(1X,116('-'))");
}

void afreac(int32_t kind) {
    afflbl(4);
    // Blank defaults: a kind outside 1 to 3 still writes the heading records, without words.
    ColumnWord first{std::string(10, ' '), std::string(10, ' ')};
    std::string second;
    // Kinds 1 and 3 differ only in their banner; both use a node word widened to 10, the width of
    // the first column in kind 2.
    if (kind == 1 || kind == 3) {
        aftitr(kind == 1 ? "REACTIONS" : "FORCONTACT", 11, 4, "-");
        afflbl(1);
        first = node_word(10);
        second = display::text_of("NUMPARVALR", 64);
    } else if (kind == 2) {
        aftitr("RESREACDDL", 11, 4, "-");
        afflbl(1);
        first = column_word("VALPARSING", 10, 10);
        second = std::string(64, ' ');
        // The offsets count from 0 in a field that starts in column 18, so the three marks stand
        // in columns 27, 44 and 61, 17 apart. Each replacement has the length of what it replaces,
        // which keeps the field at 64.
        second.replace(9, 2, "R-");
        second.replace(26, 2, "R+");
        second.replace(43, 1, "R");
    }
    fwrite(listing(),
           "(/1X,A,6X,A,"
           "/1X,A,/)",
           first.word, fixed(second, 64), first.underline);
}

} // namespace voran
