/*
 * Turns an element type name into sizes (points, nodes, stress components, corners) by testing it
 * against constant tables, and measures an element's longest corner edge. The table queries go
 * through lookup, which tries the rows with matches; nbsign has a prefix table of its own and
 * corner_count reads just the shape letter. The space dimension that picks a table comes from the
 * shared record codl, which must be set before negaus, necont, nb_noeuds_elem or calnco runs,
 * while the corner functions take it as an argument. A name that fits no row gives 0 without an
 * error, so callers must expect zero.
 */
#include "fe/element_types.hpp"

#include "kernel/messages.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace voran {

namespace {

// One table row: the code, the characters first..last of the name it is
// tested against (last 0: the code must equal the name's first characters),
// and its values.
struct Row {
    const char *code;
    int first, last;
    int32_t v1, v2;
};

// Positions count from 1 as in the tables, and a position outside the name reads as a blank, so a
// short name acts as if padded and needs no length check.
char char_at(std::string_view s, int i) { return i >= 1 && i <= int(s.size()) ? s[i - 1] : ' '; }

bool matches(std::string_view type, const Row &r) {
    const std::string_view code(r.code);
    if (r.last == 0) {
        // A code longer than the name meets a blank there and fails.
        for (int i = 1; i <= int(code.size()); ++i)
            if (char_at(type, i) != code[i - 1]) return false;
        return true;
    }
    // Every character of the code occurs among characters first..last.
    for (char c : code) {
        // Order and repeats do not count: T10 over characters 3 to 5 needs a T, a 1 and a 0
        // anywhere there, and PP2 also matches a name starting PT2, since one P serves both
        // letters. Check a new row against the names of the other rows too.
        bool found = false;
        for (int i = r.first; i <= r.last && !found; ++i) found = char_at(type, i) == c;
        if (!found) return false;
    }
    return true;
}

// Applies the rows in order, a later match replacing an earlier one.
template <std::size_t N> int32_t lookup(std::string_view type, const Row (&rows)[N], bool second) {
    // No match leaves 0. Row order matters where rows overlap: in kGauss2 the name EJQ4 first
    // matches Q4 and takes 4, then the later EJQ4 row replaces it with 2.
    int32_t v = 0;
    for (const Row &r : rows)
        if (matches(type, r)) v = second ? r.v2 : r.v1;
    return v;
}

// Point counts for negaus, in v1. The EJ rows must stay last, because their names also match the
// plain shape rows.
constexpr Row kGauss2[] = {{"T3", 3, 4, 3, 0},   {"Q4", 3, 4, 4, 0},   {"T6", 3, 4, 7, 0},  {"Q6", 3, 4, 3, 0},
                           {"Q8", 3, 4, 9, 0},   {"Q9", 3, 4, 9, 0},   {"QF", 3, 4, 4, 0},  {"QT", 3, 4, 9, 0},
                           {"B2", 2, 3, 2, 0},   {"B3", 2, 3, 3, 0},   {"IQ6", 3, 5, 9, 0}, {"T10", 3, 5, 12, 0},
                           {"T15", 3, 5, 12, 0}, {"EJQ4", 1, 0, 2, 0}, {"EJQ6", 1, 0, 3, 0}};
// The same order holds here: EJH8 takes 8 from H8, then 4 from its own row.
constexpr Row kGauss3[] = {{"T4", 3, 4, 1, 0},    {"P6", 3, 4, 6, 0},     {"H8", 3, 4, 8, 0},
                           {"HT", 3, 4, 27, 0},   {"T10", 3, 5, 15, 0},   {"P12", 3, 5, 12, 0},
                           {"P15", 3, 5, 18, 0},  {"P18", 3, 5, 18, 0},   {"H16", 3, 5, 16, 0},
                           {"H20", 3, 5, 27, 0},  {"H27", 3, 5, 27, 0},   {"IH16", 3, 6, 27, 0},
                           {"IP12", 3, 6, 18, 0}, {"EJP6", 1, 0, 3, 0},   {"EJP12", 1, 0, 6, 0},
                           {"EJH8", 1, 0, 4, 0},  {"EJH16", 1, 0, 9, 0}};
// v1 answers necont option 1 and v2 option 2, so a T6 shape gives 3 or 6.
constexpr Row kStress2[] = {{"T3", 3, 4, 3, 3},   {"Q4", 3, 4, 4, 4},   {"T6", 3, 4, 3, 6},   {"Q6", 3, 4, 4, 6},
                            {"Q8", 3, 4, 4, 8},   {"Q9", 3, 4, 4, 9},   {"T10", 3, 5, 3, 10}, {"T15", 3, 5, 3, 15},
                            {"QF", 3, 4, 4, 8},   {"QT", 3, 4, 4, 8},   {"B2", 2, 3, 2, 2},   {"B3", 2, 3, 2, 3},
                            {"IQ6", 3, 5, 4, 6}};
constexpr Row kStress3[] = {{"T4", 3, 4, 4, 4},    {"P6", 3, 4, 6, 6},    {"H8", 3, 4, 8, 8},
                            {"HT", 3, 4, 8, 20},   {"T10", 3, 5, 4, 10},  {"P12", 3, 5, 6, 12},
                            {"P15", 3, 5, 6, 15},  {"P18", 3, 5, 6, 18},  {"H16", 3, 5, 8, 16},
                            {"H20", 3, 5, 8, 20},  {"H27", 3, 5, 8, 27},  {"IH16", 3, 6, 8, 16},
                            {"IP12", 3, 6, 6, 12}};
// The shell codes are tested in option 2 only.
constexpr Row kShells[] = {{"COT3", 1, 4, 0, 3}, {"COQ4", 1, 4, 0, 4}, {"COT6", 1, 4, 0, 6}, {"COQ8", 1, 4, 0, 8},
                           {"CMT3", 1, 4, 0, 3}, {"CMQ4", 1, 4, 0, 4}, {"CMT6", 1, 4, 0, 6}, {"CMQ8", 1, 4, 0, 8}};
// Node counts do not follow from point counts: QF and QT both have 8 nodes here but 4 and 9 points
// in kGauss2.
constexpr Row kNodes2[] = {{"T3", 3, 4, 3, 0},  {"Q4", 3, 4, 4, 0},   {"T6", 3, 4, 6, 0},   {"Q6", 3, 4, 6, 0},
                           {"Q8", 3, 4, 8, 0},  {"Q9", 3, 4, 9, 0},   {"T10", 3, 5, 10, 0}, {"T15", 3, 5, 15, 0},
                           {"QF", 3, 4, 8, 0},  {"QT", 3, 4, 8, 0},   {"B2", 2, 3, 2, 0},   {"B3", 2, 3, 3, 0},
                           {"IQ6", 3, 5, 6, 0}};
constexpr Row kNodes3[] = {{"T4", 3, 4, 4, 0},    {"P6", 3, 4, 6, 0},    {"H8", 3, 4, 8, 0},    {"HT", 3, 4, 20, 0},
                           {"T10", 3, 5, 10, 0},  {"P12", 3, 5, 12, 0},  {"P15", 3, 5, 15, 0},  {"P18", 3, 5, 18, 0},
                           {"H16", 3, 5, 16, 0},  {"H20", 3, 5, 20, 0},  {"H27", 3, 5, 27, 0},  {"IH16", 3, 6, 16, 0},
                           {"IP12", 3, 6, 12, 0}, {"COT3", 1, 4, 3, 0},  {"COQ4", 1, 4, 4, 0},  {"COT6", 1, 4, 6, 0},
                           {"COQ8", 1, 4, 8, 0},  {"CMT3", 1, 4, 3, 0},  {"CMQ4", 1, 4, 4, 0},  {"CMT6", 1, 4, 6, 0},
                           {"CMQ8", 1, 4, 8, 0},  {"PT2", 1, 3, 2, 0},   {"PP2", 1, 3, 2, 0}};

} // namespace

void negaus(std::string_view type, int32_t &npg) {
    npg = 0;
    if (codl.ndim == 2)
        npg = lookup(type, kGauss2, false);
    else if (codl.ndim == 3)
        npg = lookup(type, kGauss3, false);
    else
        ervali("NEGAUS", "NDIM", codl.ndim);
}

void necont(std::string_view type, int32_t &npc, int32_t iopt) {
    npc = 0;
    // A bad option returns 0 silently, as does a dimension other than 2 or 3, where negaus calls
    // ervali.
    if (iopt != 1 && iopt != 2) return;
    const bool second = iopt == 2;
    if (codl.ndim == 2) {
        npc = lookup(type, kStress2, second);
    } else if (codl.ndim == 3) {
        npc = lookup(type, kStress3, second);
        // A shell such as COQ4 matches no row of kStress3 and arrives here with 0; its own row
        // then sets 4. In option 1 it keeps 0.
        if (second)
            for (const Row &r : kShells)
                if (matches(type, r)) npc = r.v2;
    }
}

void nb_noeuds_elem(std::string_view type, int32_t &nnode) {
    nnode = 0;
    if (codl.ndim == 2)
        nnode = lookup(type, kNodes2, false);
    else if (codl.ndim == 3)
        nnode = lookup(type, kNodes3, false);
}

void nbsign(std::string_view type, int32_t &nsig) {
    const std::string prefix{char_at(type, 1), char_at(type, 2)};
    nsig = prefix == "BB" ? 1 : prefix == "PB" ? 3 : prefix == "MB" ? 4 : 0;
    struct Prefix {
        const char *p;
        int32_t n; // -1: the digit of character 3
    };
    static constexpr Prefix kPrefixes[] = {{"SP", -1}, {"AX", 6}, {"DB", 2},  {"SB", 2}, {"CB", 8},  {"OB", 8},
                                           {"KB", 4},  {"EJ", 6}, {"MT", 6},  {"PT", 6}, {"BT", 1},  {"CO", 24},
                                           {"CM", 24}, {"DT", 3}, {"PP", 6},  {"CT", 12}, {"OT", 12}, {"KT", 6}};
    // These prefixes are distinct and differ from the three tested above, so at most one row
    // applies and the value set above survives when none does.
    for (const Prefix &p : kPrefixes) {
        if (prefix != p.p) continue;
        if (p.n >= 0) {
            nsig = p.n;
            continue;
        }
        // For SP the name itself holds the count: SP3 gives 3 and a bare SP gives 0.
        const char c = char_at(type, 3);
        if (c == ' ')
            nsig = 0;
        else if (c >= '0' && c <= '9')
            nsig = c - '0';
        else
            msgerr("NBSIGN", 1002, 1, 9999);
    }
}

void calnco(int32_t g, const FArray<int32_t> &kpgre, const FArray<std::string> &ktype, int32_t &nmax) {
    nmax = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != g) continue;
        int32_t npc = 0, npg = 0;
        necont(ktype(e), npc, 2);
        negaus(ktype(e), npg);
        // Either count can be the larger: in 2D a T10 shape has 10 stress points and 12
        // integration points, a T15 shape 15 and 12. A group without elements leaves 0.
        nmax = std::max({nmax, npc, npg});
    }
}

int32_t corner_count(std::string_view type, int32_t ndim) {
    const char shape = char_at(type, 3);
    if (ndim == 2) return shape == 'T' ? 3 : shape == 'Q' ? 4 : 0;
    if (ndim == 3) return shape == 'T' ? 4 : shape == 'P' ? 6 : shape == 'H' ? 8 : 0;
    return 0;
}

double longest_corner_edge(std::string_view type, int32_t ndim, FView<double> x) {
    using Edge = std::pair<int32_t, int32_t>;
    static constexpr Edge kTetrahedron[] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    static constexpr Edge kPrism[] = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
    static constexpr Edge kBrick[] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                      {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    const int32_t corners = corner_count(type, ndim);
    double longest = 0.0;
    const auto measure = [&](int32_t a, int32_t b) {
        double s = 0.0;
        for (int32_t k = 1; k <= ndim; ++k) {
            // Coordinates lie node after node: in 3D, node 5 starts after word (5 - 1) * 3 = 12
            // and fills words 13 to 15.
            const double d = x(int64_t(b - 1) * ndim + k) - x(int64_t(a - 1) * ndim + k);
            s += d * d;
        }
        longest = std::max(longest, std::sqrt(s));
    };
    // The plane case must be split off first: a quadrilateral also has 4 corners and would
    // otherwise be measured as a tetrahedron, diagonals included. With 0 corners no branch
    // measures anything and the result stays 0.
    if (ndim == 2) {
        // The corners go round the polygon.
        for (int32_t a = 1; a <= corners; ++a) measure(a, a == corners ? 1 : a + 1);
    } else if (corners == 4) {
        for (const Edge &e : kTetrahedron) measure(e.first, e.second);
    } else if (corners == 6) {
        for (const Edge &e : kPrism) measure(e.first, e.second);
    } else if (corners == 8) {
        for (const Edge &e : kBrick) measure(e.first, e.second);
    }
    return longest;
}

} // namespace voran
