// Crack tips and crack-tip neighbourhoods.  A crack-tip element (type name
// "RB...") is a quadratic triangle (T6) or quadrilateral (Q8) whose two
// mid-side nodes next to one corner sit at a quarter of their sides: that
// corner is the tip.  Node order: T6 corners 1-3, mid-side 4 (1-2), 5 (2-3),
// 6 (3-1); Q8 corners 1-4, mid-side 5 (1-2), 6 (2-3), 7 (3-4), 8 (4-1).
#include "modules/fracture/fracture.hpp"

#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace voran {

namespace {

// A quarter point lies within this fraction of its side from the quarter of
// the side (a mid-side node at the middle is a quarter of the side away), in
// any units.
constexpr double kQuarterPointTolerance = 1e-3;

// The shape is read from characters 3 and 4 of the type name, so "RBT6" gives "T6". A name shorter
// than four characters gives an empty shape, which matches neither shape that calfis handles.
std::string_view shape_of(std::string_view type) {
    return type.size() >= 4 ? type.substr(2, 2) : std::string_view();
}

// A short name gives a blank, which is not '6', so in is_quadrilateral the node count alone then
// decides.
char fourth_character(std::string_view type) { return type.size() >= 4 ? type[3] : ' '; }

struct Point {
    double x = 0.0, y = 0.0;
};

// Coordinates are interleaved and numbered from 1: node 3 has x at 5 and y at 6. Node 0 has no
// place in this layout, so a caller has to rule it out first.
Point node_point(FView<double> vcorg, int32_t n) { return {vcorg(2 * int64_t{n} - 1), vcorg(2 * int64_t{n})}; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The coordinates of the non-zero nodes of element e, x, y per node.
int32_t gather(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, int32_t e, std::vector<double> &xy) {
    // calfon hands in the same buffer for each element, so the values of the previous one must go
    // first.
    xy.clear();
    int32_t count = 0;
    for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k) {
        const int32_t n = knte(k);
        // Absent nodes take no room in xy. An element short of mid-side nodes thus gives a shorter
        // array, which calfis detects from its size.
        if (n == 0) continue;
        const Point p = node_point(vcorg, n);
        xy.push_back(p.x);
        xy.push_back(p.y);
        ++count;
    }
    return count;
}

// Mid-side nodes count as well as corners, since the whole range from kpnte(e) up to but not
// including kpnte(e + 1) is searched.
bool holds(FView<int32_t> knte, FView<int32_t> kpnte, int32_t e, int32_t n) {
    for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k)
        if (knte(k) == n) return true;
    return false;
}

[[noreturn]] void incomplete_lips(int32_t i) {
    stop_with_text("FISSURE " + std::to_string(i) + " : LEVRES INCOMPLETES AUTOUR DE LA POINTE S.P. CALCAR");
}

[[noreturn]] void too_many_tip_elements(int32_t i, int64_t room) {
    stop_with_text("FISSURE " + std::to_string(i) + " : PLUS DE " + std::to_string(room) +
                   " ELEMENTS DE POINTE D'UN COTE S.P. CALCAR");
}

} // namespace

// Here vcore holds the coordinates of this one element in its own node order, while first and last
// are positions in knte. For a shape other than Q8 or T6, tip and size keep the values they had on
// entry, which calfon relies on.
void calfis(int64_t first, int64_t last, int32_t e, FView<double> vcore, FView<int32_t> knte, int32_t &tip,
            double &size, std::string_view type) {
    (void)e;
    const std::string_view shape = shape_of(type);
    if (shape != "Q8" && shape != "T6") return;
    const int32_t ncorner = shape == "Q8" ? 4 : 3;
    // An element short of its mid-side nodes has no quarter point.
    if (last - first + 1 < 2 * ncorner || vcore.size() < 4 * int64_t{ncorner})
        stop_with_text("ELEMENT ANORMALE CALFIS");
    auto at = [&](int32_t k) { return Point{vcore(2 * int64_t{k} - 1), vcore(2 * int64_t{k})}; };
    int32_t hits = 0, corner = 0;
    for (int32_t c = 1; c <= ncorner; ++c) {
        const int32_t next = c % ncorner + 1, mid = ncorner + c;
        const double side = distance(at(c), at(next));
        // Only the side that starts at corner c is tested, so a tip with quarter points on both
        // its sides counts once. With sides of length 4 and the tip at corner 1, the node on side
        // 1-2 lies 1 away and |1 - 1| = 0 is a hit; the node on side 3-1 lies 3 from corner 3 and
        // |1 - 3| = 2 is none. An ordinary middle node gives |1 - 2| = 1, far above the limit of
        // 0.004.
        if (std::fabs(0.25 * side - distance(at(c), at(mid))) <= kQuarterPointTolerance * side) {
            ++hits;
            corner = c;
        }
    }
    // No hit means no tip, and several hits leave the tip ambiguous; both stop the run.
    if (hits != 1) stop_with_text("ELEMENT ANORMALE CALFIS");
    tip = knte(first + corner - 1);
    double largest = 0.0;
    for (int32_t c = 1; c <= ncorner; ++c) largest = std::max(largest, distance(at(c), at(c % ncorner + 1)));
    // The diagonals make the size the largest distance between two corners, as the sides alone
    // already do for a triangle. A unit square gives 1.414, not 1.
    if (ncorner == 4) largest = std::max({largest, distance(at(1), at(3)), distance(at(2), at(4))});
    size = largest;
}

// Cracks are numbered in the order of the groups that first name their tips. That number is the
// index i by which calcar later finds the tip and its size in fonfis, so this must run before it.
void calfon(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype,
            FView<int32_t> kpgre) {
    fonfis.nfon = 0;
    const int32_t ngrpe = elem.ngrpe, nelt = elem.nelt;
    // One pass over the elements; each group keeps the tip of its last
    // crack-tip element and the largest size among them.
    struct GroupTip {
        int32_t tip = 0, count = 0;
        double size = 0.0, last = 0.0;
    };
    // Entry 0 stays unused so that group numbers index the vector directly; the max keeps a
    // negative group count from becoming a huge size.
    std::vector<GroupTip> groups(static_cast<std::size_t>(std::max(ngrpe, 0)) + 1);
    std::vector<double> xy;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = kpgre(e);
        if (g < 1 || g > ngrpe || ktype(e).compare(0, 2, "RB") != 0) continue;
        GroupTip &group = groups[static_cast<std::size_t>(g)];
        gather(vcorg, knte, kpnte, e, xy);
        calfis(kpnte(e), kpnte(e + 1) - 1, e, FView<double>(xy.data(), static_cast<int64_t>(xy.size())), knte,
               group.tip, group.last, ktype(e));
        group.size = group.count == 0 ? group.last : std::max(group.size, group.last);
        ++group.count;
    }
    std::vector<std::pair<int32_t, double>> tips;
    for (int32_t g = 1; g <= ngrpe; ++g) {
        const GroupTip &group = groups[static_cast<std::size_t>(g)];
        // A zero tip marks a group without crack-tip elements, or one whose "RB" elements had a
        // shape that calfis passes over.
        if (group.tip == 0) continue;
        // Several groups may share a tip. The first one in group order supplies the size, and
        // those of the later groups are not compared with it.
        const bool known = std::any_of(tips.begin(), tips.end(), [&](const auto &t) { return t.first == group.tip; });
        if (!known) tips.emplace_back(group.tip, group.size);
    }
    // The crack tables hold 11 tips: a model with more is refused.
    if (tips.size() > static_cast<std::size_t>(kMaxCracks)) {
        print_empty_line();
        print_message(" **** MECR : " + message_text("MECRNFONMX") + " ****");
        ervali("CALFON", "NFON", static_cast<int32_t>(tips.size()));
    }
    for (const auto &[tip, size] : tips) {
        fonfis.nfon += 1;
        fonfis.nofon(fonfis.nfon) = tip;
        fonfis.hfon(fonfis.nfon) = size;
    }
}

// Finds the lips of crack i from the boundary pairs, then the crack direction, then the tip
// elements on each side of it and, if crowns is not zero, the quadrilaterals behind them. The
// steps build on one another: the direction needs the first lip nodes, and the sorting into lista
// and listb needs the direction.
void calcar(FView<double> vcorg, FView<int32_t> pairs, FView<std::string> ktype, FView<int32_t> knte,
            FView<int32_t> kpnte, int32_t npair, int32_t i, double &cosine, double &sine, FView<int32_t> lista,
            FView<int32_t> listb, FView<int32_t> crowna, FView<int32_t> crownb, int32_t &na, int32_t &nb,
            FView<int32_t> lip1, FView<int32_t> lip2, int32_t crowns) {
    const int32_t t = fonfis.nofon(i), nelt = elem.nelt;
    // The node after n along the chains (second node of the last pair that
    // starts at n) and the node before it (first node of the last pair that
    // ends at n); 0 when there is none.
    auto after = [&](int32_t n) {
        int32_t found = 0;
        for (int32_t k = 1; k <= npair; ++k)
            if (pairs(2 * int64_t{k} - 1) == n) found = pairs(2 * int64_t{k});
        return found;
    };
    auto before = [&](int32_t n) {
        int32_t found = 0;
        for (int32_t k = 1; k <= npair; ++k)
            if (pairs(2 * int64_t{k}) == n) found = pairs(2 * int64_t{k} - 1);
        return found;
    };
    // One lip follows the pairs forward from the tip, the other follows them backward, six nodes
    // each.
    lip1(1) = after(t);
    lip2(1) = before(t);
    for (int32_t k = 2; k <= 6; ++k) {
        // A zero is carried on to the end, so a broken chain never looks up node 0 and is caught
        // by the check below.
        lip1(k) = lip1(k - 1) != 0 ? after(lip1(k - 1)) : 0;
        lip2(k) = lip2(k - 1) != 0 ? before(lip2(k - 1)) : 0;
    }
    for (int32_t k = 1; k <= 6; ++k)
        if (lip1(k) == 0 || lip2(k) == 0) incomplete_lips(i);

    // The direction runs from the middle of the two first lip nodes to the tip, and so points
    // ahead of the crack. With the tip at (0, 0) and lip nodes at (-1, 0.1) and (-1, -0.1), m is
    // (-1, 0), giving cosine 1 and sine 0. If m falls on the tip there is no direction, and the
    // division would fail.
    const Point tp = node_point(vcorg, t), a = node_point(vcorg, lip1(1)), b = node_point(vcorg, lip2(1));
    const Point m{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
    const double d = distance(tp, m);
    if (d == 0.0) stop_with_text(" XR NUL S.P. CALCAR ");
    cosine = (tp.x - m.x) / d;
    sine = (tp.y - m.y) / d;

    na = 0;
    nb = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (ktype(e).empty() || ktype(e)[0] != 'R' || !holds(knte, kpnte, e, t)) continue;
        double sx = 0.0, sy = 0.0;
        // The first three nodes are the corners of a triangle; the tip among them adds nothing to
        // the sums.
        for (int64_t k = kpnte(e); k < kpnte(e) + 3 && k < kpnte(e + 1); ++k) {
            const Point p = node_point(vcorg, knte(k));
            sx += p.x - tp.x;
            sy += p.y - tp.y;
        }
        // This is the cross product of the crack direction with the mean offset of the two other
        // corners. With direction (1, 0) and offsets (1, 0) and (1, 1), f is 0.5 and the element
        // goes to listb. A negative f, to the right of the direction, goes to lista; zero goes to
        // listb.
        const double f = 0.5 * (cosine * sy - sine * sx);
        FView<int32_t> &list = f < 0.0 ? lista : listb;
        int32_t &count = f < 0.0 ? na : nb;
        if (count + 1 > list.size()) too_many_tip_elements(i, list.size());
        list(++count) = e;
    }
    if (crowns == 0) return;
    // Each tip element takes a record of 18 integers, two rows of nine.
    if (18 * int64_t{na} > crowna.size() || 18 * int64_t{nb} > crownb.size())
        too_many_tip_elements(i, std::min(crowna.size(), crownb.size()) / 18);

    // Crowns: Q1 shares the crack-tip triangle's outer side, Q2 shares Q1's.
    auto node_of = [&](int32_t e, int32_t k) { return knte(kpnte(e) + k - 1); };
    // The count of eight nodes also protects the reads of nodes 5 to 8 further on.
    auto is_quadrilateral = [&](int32_t e) {
        return fourth_character(ktype(e)) != '6' && kpnte(e + 1) - kpnte(e) >= 8;
    };
    // Of nodes 5 to 8 of q, the one nearest to c (the later on a tie).
    auto nearest_mid = [&](int32_t q, Point c) {
        int32_t best = 0;
        double dmin = 0.0;
        for (int32_t k = 5; k <= 8; ++k) {
            const double dk = distance(node_point(vcorg, node_of(q, k)), c);
            if (best == 0 || dk <= dmin) {
                best = node_of(q, k);
                dmin = dk;
            }
        }
        return best;
    };
    // Fills one record per tip element, at the element's place in its list. Where Q1 or Q2 is not
    // found the record keeps its contents from before the call, because both rows are written
    // together at the end.
    auto crown_list = [&](FView<int32_t> list, int32_t count, FView<int32_t> crown) {
        for (int32_t k = 1; k <= count; ++k) {
            const int32_t e = list(k);
            // Records are stored by column: row 1, column 3 of the second element is at 18 + 4 + 1
            // = 23.
            auto rec = [&](int32_t r, int32_t c) -> int32_t & { return crown(18 * int64_t{k - 1} + 2 * (c - 1) + r); };
            int32_t p1 = 0, p2 = 0, pm = 0;
            // p1 and p2 are the ends of the side facing the tip and pm its middle node: for a tip
            // at corner 1, that is side 2-3 with node 5.
            if (node_of(e, 1) == t) p1 = node_of(e, 3), p2 = node_of(e, 2), pm = node_of(e, 5);
            else if (node_of(e, 2) == t) p1 = node_of(e, 3), p2 = node_of(e, 1), pm = node_of(e, 6);
            else if (node_of(e, 3) == t) p1 = node_of(e, 2), p2 = node_of(e, 1), pm = node_of(e, 4);
            else continue;
            int32_t q1 = 0;
            for (int32_t q = 1; q <= nelt; ++q)
                if (is_quadrilateral(q) && holds(knte, kpnte, q, p1) && holds(knte, kpnte, q, p2) &&
                    holds(knte, kpnte, q, pm))
                    q1 = q;
            if (q1 == 0) continue;
            // The corners of Q1 off the shared side bound its opposite side, where Q2 is attached.
            int32_t ab[2] = {0, 0}, nab = 0;
            for (int32_t c = 1; c <= 4 && nab < 2; ++c) {
                const int32_t n = node_of(q1, c);
                if (n != p1 && n != p2) ab[nab++] = n;
            }
            const Point pa = node_point(vcorg, ab[0]), pb = node_point(vcorg, ab[1]);
            // The middle node of that side is found by position, so it does not matter at which
            // corner the numbering of Q1 starts.
            const int32_t g = nearest_mid(q1, {0.5 * (pa.x + pb.x), 0.5 * (pa.y + pb.y)});
            int32_t lateral1[2] = {0, 0}, nl1 = 0;
            for (int32_t c = 5; c <= 8 && nl1 < 2; ++c) {
                const int32_t n = node_of(q1, c);
                if (n != g && n != pm) lateral1[nl1++] = n;
            }
            for (int32_t q2 = 1; q2 <= nelt; ++q2) {
                if (q2 == q1 || !is_quadrilateral(q2) || !holds(knte, kpnte, q2, ab[0]) ||
                    !holds(knte, kpnte, q2, ab[1]) || !holds(knte, kpnte, q2, g))
                    continue;
                int32_t cd[2] = {0, 0}, ncd = 0;
                for (int32_t c = 1; c <= 4 && ncd < 2; ++c) {
                    const int32_t n = node_of(q2, c);
                    if (n != ab[0] && n != ab[1]) cd[ncd++] = n;
                }
                const Point pc = node_point(vcorg, cd[0]), pd = node_point(vcorg, cd[1]);
                const Point mcd{0.5 * (pc.x + pd.x), 0.5 * (pc.y + pd.y)};
                const int32_t outer = nearest_mid(q2, mcd);
                int32_t lateral2[2] = {0, 0}, nl2 = 0;
                for (int32_t c = 5; c <= 8 && nl2 < 2; ++c) {
                    const int32_t n = node_of(q2, c);
                    // Here g is excluded by number, but the outer middle node by its distance from
                    // mcd, with a limit that follows the tip size.
                    if (distance(node_point(vcorg, n), mcd) > 1e-6 * fonfis.hfon(i) && n != g) lateral2[nl2++] = n;
                }
                // Columns 2 to 4 are the same in both rows, the side common to Q1 and Q2. The last
                // three hold the opposite side: towards the tip for Q1, away from it for Q2.
                const int32_t row1[9] = {q1, ab[0], ab[1], g, lateral1[0], lateral1[1], p1, p2, pm};
                const int32_t row2[9] = {q2, ab[0], ab[1], g, lateral2[0], lateral2[1], cd[0], cd[1], outer};
                for (int32_t c = 1; c <= 9; ++c) {
                    rec(1, c) = row1[c - 1];
                    rec(2, c) = row2[c - 1];
                }
            }
        }
    };
    crown_list(lista, na, crowna);
    crown_list(listb, nb, crownb);
}

} // namespace voran
