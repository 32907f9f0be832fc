// The renumbering of the remeshed model of module MECR (exrenu) and its
// helpers: the mid-side test, the vertex-first numbering with the
// vertex-only connectivity, the element order and the insertion of the
// mid-side nodes, and the application of a numbering.
#include "fe/mesh_queries.hpp"
#include "fe/sorting_random.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "modules/fracture/node_ordering.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace voran {

namespace {

// The element shapes (characters 3 to 8 of the type name): vertex and
// mid-side local positions.  For HT and QT the mid-side positions count
// only where the connectivity entry is not 0.
struct Shape {
    std::string_view name;
    int32_t vertices;         // positions 1..vertices
    std::vector<int32_t> mid; // mid-side positions, in order
    bool optional = false;    // HT, QT
};

std::vector<int32_t> positions(int32_t first, int32_t last) {
    std::vector<int32_t> p;
    for (int32_t i = first; i <= last; ++i) p.push_back(i);
    return p;
}

const std::vector<Shape> &shapes() {
    static const std::vector<Shape> table = {
        {"H20", 8, positions(9, 20)},
        {"H8", 8, {}},
        {"H27", 8, positions(9, 27)},
        {"HT", 8, positions(9, 20), true},
        {"P15", 6, positions(7, 15)},
        {"P6", 6, {}},
        {"H16", 8, positions(9, 16)},
        {"T3", 3, {}},
        {"Q4", 4, {}},
        {"T6", 3, positions(4, 6)},
        {"Q8", 4, positions(5, 8)},
        {"P12", 6, positions(7, 12)},
        {"2", 2, {}},
        {"3", 2, {3}},
        {"Q6", 4, positions(5, 6)},
        {"Q9", 4, positions(5, 9)},
        {"QF", 4, {2, 5}},
        {"QT", 4, positions(5, 8), true},
        {"", 0, {}},
        {"", 0, {}},
        {"", 0, {}},
    };
    return table;
}

// The shape part of a type name, blanks trimmed.
std::string shape_of(const std::string &type) { return trim(sub(fixed(type, 8), 3, 8)); }

// The table entry of an element type; nullptr outside the table.
const Shape *find_shape(const std::string &type) {
    const std::string s = shape_of(type);
    for (const Shape &shape : shapes())
        if (shape.name == s) return &shape;
    return nullptr;
}

// The entry at local position i of element e, 0 beyond its entries.
int32_t entry(FView<int32_t> knte, FView<int32_t> kpnte, int32_t e, int32_t i) {
    const int64_t k = static_cast<int64_t>(kpnte(e)) + i - 1;
    return k < kpnte(e + 1) ? knte(k) : 0;
}

// The mid-side nodes of element e, in table order.
template <class F> void for_each_mid(const Shape &shape, FView<int32_t> knte, FView<int32_t> kpnte, int32_t e, F f) {
    for (const int32_t i : shape.mid) {
        const int32_t x = entry(knte, kpnte, e, i);
        if (x != 0) f(x);
    }
}

void print_measures(int32_t unit, std::string_view title, int32_t maxb, int64_t surf, int32_t nnt, int32_t nelt) {
    fwrite(unit, std::string("(/20X,'") + std::string(title) + "',/)");
    fwrite(unit, "(15X,'Largeur de bande maximum .....:',I9)", maxb);
    fwrite(unit, "(15X,'Largeur de bande moyenne .....:',I9)", nnt > 0 ? surf / nnt : int64_t{0});
    fwrite(unit, "(15X,'Surface de la matrice ........:',I9)", surf);
    fwrite(unit, "(15X,'Nombre de noeuds .............:',I9)", nnt);
    fwrite(unit, "(15X,'Nombre d''elements ............:',I9,//)", nelt);
}

} // namespace

int32_t inimil(FView<std::string> ktype, int32_t nelt) {
    if (nelt <= 0) return 0;
    static const std::array<std::string_view, 15> quadratic = {"T6",  "Q6",  "Q8",  "Q9",  "QF", "QT",  "3",  "H20",
                                                               "H27", "P15", "P18", "T10", "HT", "H16", "P12"};
    int32_t imil = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string name = fixed(ktype(e), 8);
        if (name.compare(0, 2, "RL") == 0 || name.compare(0, 2, "SP") == 0 || name == "RG      ") return 0;
        const std::string s = shape_of(name);
        if (std::find(quadratic.begin(), quadratic.end(), s) != quadratic.end()) imil = 1;
    }
    return imil;
}

void sommet(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nelt, int32_t nnt, FView<int32_t> flag,
            FView<std::string> ktype, FView<int32_t> knts, FView<int32_t> kpnts, int32_t &ierr) {
    ierr = 0;
    for (int32_t n = 1; n <= nnt; ++n) flag(n) = 1;
    kpnts(1) = 1;
    const auto mark = [&](int32_t x, int32_t value) {
        if (x > 0 && x <= nnt) flag(x) = value;
    };
    for (int32_t e = 1; e <= nelt; ++e) {
        const Shape *shape = find_shape(ktype(e));
        if (shape == nullptr) {
            ierr = 1;
            return;
        }
        for (int32_t i = 1; i <= shape->vertices; ++i) mark(entry(knte, kpnte, e, i), 1);
        for_each_mid(*shape, knte, kpnte, e, [&](int32_t x) { mark(x, 2); });
        int64_t k = kpnts(e);
        for (int32_t i = 1; i <= shape->vertices; ++i) knts(k++) = entry(knte, kpnte, e, i);
        kpnts(e + 1) = static_cast<int32_t>(k);
    }
}

void numsom(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nelt, int32_t nnt, FView<int32_t> listnew,
            FView<int32_t> vlist, FView<int32_t> mlist, FView<int32_t> numv, int32_t &ns, FView<double> vcorg,
            FView<double> vtmp, FView<std::string> ktype, FView<int32_t> knts, FView<int32_t> kpnts, int32_t &ierr) {
    // The flags go to numv, free until step 2.
    sommet(knte, kpnte, nelt, nnt, numv, ktype, knts, kpnts, ierr);
    if (ierr != 0) return;
    ns = 0;
    int32_t nm = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        if (numv(n) == 1)
            vlist(++ns) = n;
        else
            mlist(++nm) = n;
    }
    for (int32_t o = 1; o <= ns; ++o) listnew(o) = vlist(o);
    for (int32_t o = 1; o <= nm; ++o) listnew(ns + o) = mlist(o);
    for (int32_t o = 1; o <= nnt; ++o) numv(listnew(o)) = o;
    actunu(vcorg, vtmp, knte, kpnte, numv, nnt, nelt);
    for (int64_t k = 1; k < kpnts(nelt + 1); ++k)
        if (knts(k) > 0 && knts(k) <= nnt) knts(k) = numv(knts(k));
}

void ordnum(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> rank, FView<int32_t> num, FView<int32_t> w1,
            FView<int32_t> w2, FView<int32_t> w3, FView<float> key, int32_t nelt) {
    for (int32_t e = 1; e <= nelt; ++e) {
        int32_t smallest = 1000000;
        for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k)
            if (knte(k) != 0) smallest = std::min(smallest, num(knte(k)));
        key(e) = static_cast<float>(smallest);
    }
    tricrs(key, nelt, rank, w1, w2, w3);
}

namespace {

// The vertex numbers during the insertion.  They start as a permutation
// of 1..NS and every shift adds c to all those above a value o, which
// keeps their order: the number of the vertex of starting number r is r +
// the shifts recorded at positions 1..r, kept in a Fenwick tree, so that a
// shift and a look-up each cost O(log NS) instead of a pass over the
// vertices.
class VertexNumbers {
  public:
    explicit VertexNumbers(int32_t ns) : ns_(ns), tree_(static_cast<std::size_t>(ns) + 1, 0) {}
    int64_t current(int32_t r) const {
        int64_t s = r;
        for (int32_t i = r; i > 0; i -= i & -i) s += tree_[i];
        return s;
    }
    // Every vertex numbered above o moves up by c.
    void shift_above(int64_t o, int64_t c) {
        // The largest r whose number is at most o (numbers increase with r).
        int32_t r = 0;
        int64_t below = 0;
        int32_t step = 1;
        while (step * 2 <= ns_) step *= 2;
        for (; step > 0; step /= 2) {
            const int32_t next = r + step;
            if (next <= ns_ && next + below + tree_[next] <= o) {
                r = next;
                below += tree_[next];
            }
        }
        for (int32_t i = r + 1; i <= ns_; i += i & -i) tree_[i] += c;
    }

  private:
    int32_t ns_;
    std::vector<int64_t> tree_;
};

} // namespace

void renpmi(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nelt, FView<int32_t> num, int32_t nnt, int32_t ns,
            FView<int32_t> rank, FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> work, FView<std::string> ktype,
            int32_t &ierr) {
    ierr = 0;
    iknteg(knte, kpnte, kni, kpni, nnt, nelt);
    // The vertices by their starting number, and the number of every node
    // at any moment: a vertex's through the shifts, any other's in NUM.
    std::vector<int32_t> start_of(static_cast<std::size_t>(ns) + 1, 0);
    for (int32_t v = 1; v <= ns; ++v) start_of[v] = num(v);
    VertexNumbers vertices(ns);
    const auto number = [&](int32_t n) -> int64_t {
        return n >= 1 && n <= ns ? vertices.current(start_of[n]) : num(n);
    };
    // The element at each rank, and the highest rank among the elements of
    // each node (a mid-side node is placed at the last of its elements).
    for (int32_t e = 1; e <= nelt; ++e) work(rank(e)) = e;
    std::vector<int32_t> last_rank(static_cast<std::size_t>(nnt) + 1, 0);
    for (int32_t n = 1; n <= nnt; ++n)
        for (int64_t i = kpni(n); i < kpni(n + 1); ++i) last_rank[n] = std::max(last_rank[n], rank(kni(i)));

    int64_t o_previous = 0;
    int32_t j = 0;
    for (int32_t t = 1; t <= nelt; ++t) {
        const int32_t e = work(t);
        const Shape *shape = find_shape(ktype(e));
        if (shape == nullptr) {
            ierr = -1;
            return;
        }
        int64_t o = 100000;
        for (int32_t i = 1; i <= shape->vertices; ++i) {
            const int32_t v = entry(knte, kpnte, e, i);
            if (v != 0) o = std::min(o, number(v));
        }
        if (t == 1 || o != o_previous) j = 0;
        o_previous = o;
        int32_t c = 0;
        for_each_mid(*shape, knte, kpnte, e, [&](int32_t x) {
            // A vertex node at a mid-side place of another element (a mesh
            // mixing shapes) keeps its vertex number: placing it too would
            // give it two numbers.
            if (x <= ns || x > nnt || num(x) < 1 || last_rank[x] > t) return;
            num(x) = static_cast<int32_t>(-(o + j + 1));
            ++j;
            ++c;
        });
        if (j >= 1 && c > 0) vertices.shift_above(o, c);
    }
    for (int32_t v = 1; v <= ns; ++v) num(v) = static_cast<int32_t>(vertices.current(start_of[v]));
    for (int32_t n = ns + 1; n <= nnt; ++n) {
        if (num(n) < 0)
            num(n) = -num(n);
        else
            ++ierr;
    }
}

void actunu(FView<double> vcorg, FView<double> vtmp, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> num,
            int32_t nnt, int32_t nelt) {
    for (int32_t e = 1; e <= nelt; ++e) {
        if (kpnte(e) == 0) continue;
        for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k)
            if (knte(k) != 0) knte(k) = num(knte(k));
    }
    const int64_t ndim = codl.ndim;
    for (int32_t n = 1; n <= nnt; ++n)
        for (int64_t i = 1; i <= ndim; ++i) vtmp((num(n) - 1) * ndim + i) = vcorg((n - 1) * ndim + i);
    for (int64_t k = 1; k <= ndim * nnt; ++k) vcorg(k) = vtmp(k);
}

void exrenu(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nnt, int32_t nelt, FView<int32_t> kni,
            FView<int32_t> kpni, FView<int32_t> w1, FView<int32_t> w2, FView<int32_t> w3, int32_t &maxb, int64_t &surf,
            FView<int32_t> w4, FView<int32_t> w5, FView<float> key, FView<double> vcorg, FView<double> vtmp,
            FView<std::string> ktype, FView<int32_t> knts, FView<int32_t> kpnts) {
    // w1 NUM, w2 WA, w3 WB, w4 ORD, w5 the element ranks.
    FView<int32_t> num = w1, wa = w2, wb = w3, ord = w4, rank = w5;
    const int32_t imil = inimil(ktype, nelt);
    if (imil == 0) {
        for (int64_t k = 1; k < kpnte(nelt + 1); ++k) knts(k) = knte(k);
        for (int32_t e = 1; e <= nelt + 1; ++e) kpnts(e) = kpnte(e);
    }
    for (int32_t n = 1; n <= nnt; ++n) num(n) = n;
    bande(nnt, nelt, knte, kpnte, num, wa, wb, maxb, surf);
    const int32_t listing = esexe.listing_unit;
    if (esexe.mexe > 1) {
        fwrite(listing, "(////10X,'CARACTERISTIQUES DU MAILLAGE',/10X,28('-'),/)");
        print_measures(listing, "Numerotation initiale", maxb, surf, nnt, nelt);
    }
    if (imil == 1) {
        int32_t ns = 0, ierr = 0;
        numsom(knte, kpnte, nelt, nnt, wa, wb, ord, rank, ns, vcorg, vtmp, ktype, knts, kpnts, ierr);
        if (ierr != 0) stop_with_text("MAUVAIS TYPE D\"ELEMENT S.P. NUMSOM");
        optinu(ns, nelt, knts, kpnts, kni, kpni, wa, wb, ord, num, 1);
        for (int32_t n = ns + 1; n <= nnt; ++n) num(n) = n;
        ordnum(knte, kpnte, rank, num, wa, wb, ord, key, nelt);
        renpmi(knte, kpnte, nelt, num, nnt, ns, rank, kni, kpni, wa, ktype, ierr);
        if (ierr != 0) stop_with_text("ARRET APRES S.P. RENPMI :");
    } else {
        optinu(nnt, nelt, knts, kpnts, kni, kpni, wa, wb, ord, num, 1);
    }
    bande(nnt, nelt, knte, kpnte, num, wa, wb, maxb, surf);
    actunu(vcorg, vtmp, knte, kpnte, num, nnt, nelt);
    if (esexe.mexe > 1) print_measures(listing, "Numerotation finale", maxb, surf, nnt, nelt);
}

} // namespace voran
