// Normals of the interface points and the numbering of the interface
// elements, computed once per analysis before its first increment.
//
// Pass 1, element by element: the unit normal of face 1 at each point
//   FDQ6   the face-1 curve 1, 5, 2: tangent t(xi) = ((x2 - x1) / 2 + xi (x1 +
//          x2 - 2 x5), likewise y), normal t turned a quarter counter-clockwise
//   FDH16  g1 x g2 of the 8-node quadrilateral 1, 2, 3, 4, 9, 10, 11, 12
//   FDP12  the same over the 6-node triangle 1, 2, 3, 7, 8, 9
// points from face 1 towards face 2 when the element is numbered
// consistently: the solid holding face 1 on its negative side, the one
// holding face 2 on its positive side (tested with the normal of point 2).
// An element failing a test is renumbered (both faces run the other way)
// and computed again; failing again stops the run.
// CHAR takes the same normals and numbering (interface_load_normals) before
// its loads lay stresses on the element nodes.
// Pass 2: the normals of neighbouring FDQ6 and FDH16 points that share a
// node pair (same key, the smaller node number of the pair) and differ by
// little (compar) are replaced by their mean, up to sign.
#include "families/joints/interface_contact.hpp"

#include "families/joints/family06.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "model/char.hpp"
#include "records/kernel.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace voran {

namespace {

using V3 = std::array<double, 3>;

// The stop texts of an entry: failed test (FDQ6 face 1, face 2; FDP12 or
// FDH16 face 1, face 2) and zero-length normal.
struct EntryTexts {
    const char *failed[4];
    const char *zero_length;
};
constexpr EntryTexts kCalnor{{"ARRET : I111A", "ARRET : I111B", "ARRET : I111C", "ARRET : I111D"},
                             "Longueur nulle dans CALNOR"};
constexpr EntryTexts kReptac{{"ARRET : I111E", "ARRET : I111F", "ARRET : I111G", "ARRET : I111H"},
                             "Longueur nulle dans REPTAC"};

// The shapes pass 1 knows, by characters 3 on of the type name.
enum class Known { Q6, P12, H16, Other };
Known known_shape(const std::string &type) {
    if (type.compare(2, 2, "Q6") == 0) return Known::Q6;
    if (type.compare(2, 3, "H16") == 0) return Known::H16;
    if (type.compare(2, 3, "P12") == 0) return Known::P12;
    return Known::Other;
}

// Positions exchanged by the renumbering: both faces run the other way, the
// facing pairs stay facing.
void renumber(FArray<int32_t> &knte, int64_t first, Known shape) {
    using Swap = std::pair<int32_t, int32_t>;
    static const std::vector<Swap> q6{{1, 2}, {3, 4}};
    static const std::vector<Swap> p12{{2, 3}, {5, 6}, {7, 9}, {10, 12}};
    static const std::vector<Swap> h16{{2, 4}, {6, 8}, {9, 12}, {10, 11}, {13, 16}, {14, 15}};
    const std::vector<Swap> &swaps = shape == Known::Q6 ? q6 : shape == Known::P12 ? p12 : h16;
    for (const Swap &s : swaps) std::swap(knte(first + s.first - 1), knte(first + s.second - 1));
}

const char *renumber_key(Known shape) {
    return shape == Known::Q6 ? "RENUMFDQ6" : shape == Known::P12 ? "RENUMFDP12" : "RENUMFDH16";
}

struct Element {
    FView<double> x; // coordinates, NDIM per node
    int32_t ndim;
    V3 node(int32_t n) const {
        V3 p{};
        for (int32_t d = 0; d < ndim; ++d) p[static_cast<std::size_t>(d)] = x(int64_t{n - 1} * ndim + d + 1);
        return p;
    }
};

// The normals of the element's points into `block`; false for a normal of
// zero length.
bool point_normals(const Element &el, Known shape, int32_t npc, FView<double> block) {
    if (shape == Known::Q6) {
        const V3 p1 = el.node(1), p2 = el.node(2), p5 = el.node(5);
        const double a = p2[0] - p1[0], b = p2[1] - p1[1], c = p1[0] + p2[0] - 2 * p5[0],
                     d = p1[1] + p2[1] - 2 * p5[1];
        for (int32_t p = 1; p <= 3; ++p) {
            const double xi = xsi[static_cast<std::size_t>(p - 1)];
            const double tx = a / 2 + xi * c, ty = b / 2 + xi * d, length = std::sqrt(tx * tx + ty * ty);
            block(2 * p - 1) = -ty / length;
            block(2 * p) = tx / length;
        }
        return true;
    }
    if (shape == Known::Other) return true;
    const bool prism = shape == Known::P12;
    static constexpr int32_t prism_face[6] = {1, 2, 3, 7, 8, 9};
    static constexpr int32_t hexa_face[8] = {1, 2, 3, 4, 9, 10, 11, 12};
    FArray<double> hr(6), hs(6), hw(6);
    if (prism) hammer(6, hr.view(), hs.view(), hw.view());
    FArray<int32_t> kn(8);
    kn.fill(1);
    FArray<double> vn(8), vdn(16);
    for (int32_t ip = 1; ip <= npc; ++ip) {
        inter1(prism ? hr(ip) : fdh16_xi(ip), prism ? hs(ip) : fdh16_eta(ip), kn.view(), vn.view(), vdn.view(),
               prism ? "MBT6    " : "MBQ8    ");
        V3 g1{}, g2{};
        for (int32_t m = 1; m <= (prism ? 6 : 8); ++m) {
            const V3 p = el.node(prism ? prism_face[m - 1] : hexa_face[m - 1]);
            for (std::size_t d = 0; d < 3; ++d) {
                g1[d] += vdn(2 * m - 1) * p[d];
                g2[d] += vdn(2 * m) * p[d];
            }
        }
        const V3 n{g1[1] * g2[2] - g1[2] * g2[1], g1[2] * g2[0] - g1[0] * g2[2], g1[0] * g2[1] - g1[1] * g2[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length < 1e-20) return false;
        for (int32_t d = 1; d <= 3; ++d) block(int64_t{ip - 1} * 3 + d) = n[static_cast<std::size_t>(d - 1)] / length;
    }
    return true;
}

double dot(const V3 &a, const V3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The element's numbering against the solids on its faces: 0 consistent
// (or no solid found), else the failing test (1 face 1, 2 face 2).
int32_t orientation(int32_t ie, const Element &el, Known shape, const V3 &n, const FArray<int32_t> &knte,
                    const FArray<int32_t> &kpnte, const FArray<std::string> &ktype, const FArray<double> &vcorg,
                    const NodeElements &index) {
    const auto node_number = [&](int32_t position) { return knte(kpnte(ie) + position - 1); };
    const auto centre = [&](int32_t solid) {
        V3 g{};
        cgrav(solid, g[0], g[1], g[2], kpnte, knte, vcorg, codl);
        return g;
    };
    const auto midpoint = [&](int32_t a, int32_t b) {
        const V3 pa = el.node(a), pb = el.node(b);
        return V3{(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
    };
    // Face by face: the nodes that find its solid and the point it is
    // measured from.
    struct Face {
        int32_t a, b, c;
        V3 point;
    };
    Face faces[2];
    if (shape == Known::Q6) {
        faces[0] = {1, 2, 5, el.node(5)};
        faces[1] = {3, 4, 6, el.node(6)};
    } else if (shape == Known::H16) {
        faces[0] = {1, 2, 3, midpoint(1, 2)};
        faces[1] = {5, 6, 7, midpoint(5, 6)};
    } else {
        faces[0] = {1, 2, 3, midpoint(1, 2)};
        faces[1] = {4, 5, 6, midpoint(4, 5)};
    }
    for (int32_t f = 0; f < 2; ++f) {
        int32_t solid = -1;
        trvfmb(node_number(faces[f].a), node_number(faces[f].b), node_number(faces[f].c), knte, kpnte, ktype, solid,
               index);
        if (solid < 0) continue;
        const V3 g = centre(solid);
        const double side = dot(V3{faces[f].point[0] - g[0], faces[f].point[1] - g[1], faces[f].point[2] - g[2]}, n);
        if (f == 0 && side < 0.0) return 1;
        if (f == 1 && side > 0.0) return 2;
    }
    return 0;
}

// Pass 2.  Each point of an FDQ6 or FDH16 element (not the middle point 2
// of FDQ6 nor the centre 5 of FDH16) is keyed by the smaller node number of
// its pair.  In element order, a point gathers the first point of the same
// key of every other element whose normal compar finds close (sign +1) or
// close to opposite (-1); when any does, all of them take sign x the unit
// mean of sign x normal.  The points of a key are found through an index,
// in the order a scan of the elements would meet them.
void smooth_normals(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<std::string> &ktype,
                    FView<int32_t> kinte, FView<double> normals, int32_t nbloc) {
    const int32_t ndim = codl.ndim;
    struct Point {
        int32_t key, ie, ip;
    };
    std::vector<Point> points;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const std::string &type = ktype(ie);
        const bool q6 = type.compare(0, 4, "FDQ6") == 0, h16 = type.compare(0, 5, "FDH16") == 0;
        if (!q6 && !h16) continue;
        const InterfaceShape shape = q6 ? InterfaceShape::Q6 : InterfaceShape::H16;
        const int32_t npc = std::min(kinte(2 * int64_t{ie}), interface_points(shape));
        for (int32_t ip = 1; ip <= npc; ++ip) {
            if ((q6 && ip == 2) || (h16 && ip == 5)) continue;
            const int32_t a = knte(kpnte(ie) + lower_node(shape, ip) - 1), b = knte(kpnte(ie) + upper_node(shape, ip) - 1);
            points.push_back({std::min(a, b), ie, ip});
        }
    }
    // The points by key, in element order within a key, and where the run
    // of each point's key starts.
    std::vector<std::size_t> by_key(points.size()), run_start(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) by_key[i] = i;
    std::stable_sort(by_key.begin(), by_key.end(),
                     [&](std::size_t i, std::size_t j) { return points[i].key < points[j].key; });
    for (std::size_t k = 0, start = 0; k < by_key.size(); ++k) {
        if (k > 0 && points[by_key[k]].key != points[by_key[k - 1]].key) start = k;
        run_start[by_key[k]] = start;
    }

    const auto address = [&](const Point &p) { return int64_t{p.ie - 1} * nbloc + int64_t{p.ip - 1} * ndim; };
    struct Member {
        int64_t address;
        double sign;
    };
    std::vector<Member> list;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point &own = points[i];
        list.assign(1, Member{address(own), 1.0});
        int32_t last_element = 0;
        for (std::size_t k = run_start[i]; k < by_key.size() && points[by_key[k]].key == own.key; ++k) {
            const Point &other = points[by_key[k]];
            if (other.ie == own.ie || other.ie == last_element) continue;
            last_element = other.ie;
            int32_t ires = 0;
            compar(normals, address(own), address(other), ires, ndim);
            if (ires != 0) list.push_back(Member{address(other), double(ires)});
        }
        if (list.size() < 2) continue;
        double mean[3] = {};
        for (const Member &m : list)
            for (int32_t d = 0; d < ndim; ++d) mean[d] += m.sign * normals(m.address + d + 1);
        double length = 0.0;
        for (int32_t d = 0; d < ndim; ++d) {
            mean[d] /= double(list.size());
            length += mean[d] * mean[d];
        }
        length = std::sqrt(length);
        for (int32_t d = 0; d < ndim; ++d) {
            mean[d] /= length;
            if (std::fabs(mean[d]) < 1e-10) mean[d] = 0.0;
        }
        for (const Member &m : list)
            for (int32_t d = 0; d < ndim; ++d) normals(m.address + d + 1) = m.sign * mean[d];
    }
}

void normals_and_numbering(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<std::string> &ktype,
                           FView<int32_t> kinte, const FArray<double> &vcorg, FView<double> vcore,
                           FView<double> normals, int32_t nbloc, const EntryTexts &texts) {
    const int32_t ndim = codl.ndim, nelt = elem.nelt;
    const NodeElements index = node_elements(knte, kpnte);
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        const std::string &type = ktype(ie);
        if (!is_interface(type)) continue;
        const int64_t iadr = int64_t{ie - 1} * nbloc;
        const int32_t npc = kinte(2 * int64_t{ie});
        const Known shape = known_shape(type);
        const FView<double> block = normals.at(iadr + 1);
        for (int32_t pass = 1; pass <= 2; ++pass) {
            int32_t nnel = 0;
            cacore(knte, kpnte, ie, vcorg, vcore, ndim, nnel);
            const Element el{vcore, ndim};
            if (!point_normals(el, shape, npc, block)) stop_with_text(texts.zero_length);
            if (shape == Known::Other) break;
            V3 n{};
            for (int32_t d = 0; d < ndim; ++d) n[static_cast<std::size_t>(d)] = block(ndim + d + 1);
            const int32_t failed = orientation(ie, el, shape, n, knte, kpnte, ktype, vcorg, index);
            if (failed == 0) break;
            afqcql(renumber_key(shape), fformat1("(I9)", ie), " ", 7);
            renumber(knte, kpnte(ie), shape);
            if (pass == 1) continue;
            lwrite(eclav.screen, "S.P. CALNOR / PROBLEME NUMEROTATION ELEMENT ", type, " NUMERO ", ie);
            stop_with_text(texts.failed[(shape == Known::Q6 ? 0 : 2) + failed - 1]);
        }
        for (int64_t i = 1; i <= int64_t{npc} * ndim; ++i)
            if (std::fabs(block(i)) < 1e-10) block(i) = 0.0;
    }
    smooth_normals(knte, kpnte, ktype, kinte, normals, nbloc);
}

} // namespace

void calnor(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<std::string> &ktype, FView<int32_t> kinte,
            const FArray<double> &vcorg, FView<double> vcore, FView<double> normals, int32_t nbloc) {
    normals_and_numbering(knte, kpnte, ktype, kinte, vcorg, vcore, normals, nbloc, kCalnor);
}

void reptac(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<std::string> &ktype, FView<int32_t> kinte,
            const FArray<double> &vcorg, FView<double> vcore, FView<double> normals, int32_t nbloc) {
    normals_and_numbering(knte, kpnte, ktype, kinte, vcorg, vcore, normals, nbloc, kReptac);
}

void interface_load_normals(FView<int32_t> kinte, FView<double> vcore, FView<double> normals, int32_t stride) {
    epais(model::kpnte, model::knte, model::ktype, model::vcorg, tact1.word(3 + codl.ndim));
    calnor(model::knte, model::kpnte, model::ktype, kinte, model::vcorg, vcore, normals, stride);
}

void cgrav(int32_t ie, double &xg, double &yg, double &zg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
           const FArray<double> &vcorg, const Codl &codl_record) {
    const int32_t ndim = codl_record.ndim;
    double sum[3] = {};
    int32_t count = 0;
    for (int32_t s = kpnte(ie); s < kpnte(ie + 1); ++s) {
        const int32_t node = knte(s);
        if (node == 0) continue;
        ++count;
        for (int32_t d = 0; d < ndim; ++d) sum[d] += vcorg(int64_t{node - 1} * ndim + d + 1);
    }
    const double n = count > 0 ? count : 1;
    xg = sum[0] / n;
    yg = sum[1] / n;
    zg = ndim == 3 ? sum[2] / n : 0.0;
}

void trvfmb(int32_t n1, int32_t n2, int32_t n3, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, int32_t &ifound, const NodeElements &index) {
    ifound = -1;
    if (n1 < 1 || n1 > codl.nnt) return;
    static constexpr const char *kNotSolid[] = {"EJ", "FD", "PB", "BB", "CO", "CM"};
    // Every element holding the three nodes holds n1: only those are tried.
    for (int32_t k = index.first(n1); k < index.first(n1 + 1); ++k) {
        const int32_t ie = index.list(k);
        const std::string &type = ktype(ie);
        if (std::any_of(std::begin(kNotSolid), std::end(kNotSolid),
                        [&](const char *p) { return type.compare(0, 2, p) == 0; }))
            continue;
        const auto holds = [&](int32_t node) {
            if (node == 0) return true;
            for (int32_t s = kpnte(ie); s < kpnte(ie + 1); ++s)
                if (knte(s) == node) return true;
            return false;
        };
        if (holds(n2) && holds(n3)) {
            ifound = ie;
            return;
        }
    }
}

} // namespace voran
