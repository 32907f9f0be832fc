// Element faces and boundary nodes (see element_faces.hpp).
#include "model/element_faces.hpp"

#include "fe/sorting_random.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

// A face as the local positions of its nodes in the element's node list, 0
// after the last.
using Face = std::array<int8_t, 8>;

constexpr Face kEJP6[] = {{1, 3, 2}, {4, 5, 6}};
constexpr Face kEJH8[] = {{1, 4, 3, 2}, {5, 6, 7, 8}};
constexpr Face kH8[] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 8, 7, 3}, {1, 5, 8, 4}, {2, 3, 7, 6}};
constexpr Face kH20[] = {{1, 12, 4, 11, 3, 10, 2, 9}, {5, 17, 6, 18, 7, 19, 8, 20}, {1, 9, 2, 14, 6, 17, 5, 13},
                         {4, 16, 8, 19, 7, 15, 3, 11}, {1, 13, 5, 20, 8, 16, 4, 12}, {2, 10, 3, 15, 7, 18, 6, 14}};
constexpr Face kH27[] = {{1, 9, 2, 10, 3, 11, 4, 12},   {5, 26, 8, 25, 7, 24, 6, 23}, {1, 14, 5, 23, 6, 16, 2, 9},
                         {4, 11, 3, 18, 7, 25, 8, 20}, {1, 12, 4, 20, 8, 26, 5, 14}, {2, 16, 6, 24, 7, 18, 3, 10}};
constexpr Face kIH16[] = {{1, 12, 4, 11, 3, 10, 2, 9}, {5, 13, 6, 14, 7, 15, 8, 16}, {1, 9, 2, 6, 13, 5},
                          {2, 10, 3, 7, 14, 6},        {3, 11, 4, 8, 15, 7},        {4, 12, 1, 5, 16, 8}};
constexpr Face kP6[] = {{1, 3, 2}, {4, 5, 6}, {1, 2, 5, 4}, {1, 4, 6, 3}, {2, 3, 6, 5}};
constexpr Face kP15[] = {{1, 9, 3, 8, 2, 7}, {4, 13, 5, 14, 6, 15}, {1, 7, 2, 11, 5, 13, 4, 10},
                         {1, 10, 4, 15, 6, 12, 3, 9}, {2, 8, 3, 12, 6, 14, 5, 11}};
constexpr Face kP18[] = {{1, 7, 2, 8, 3, 9}, {4, 18, 6, 17, 5, 16}, {1, 10, 4, 16, 5, 12, 2, 7},
                         {1, 9, 3, 14, 6, 18, 4, 10}, {2, 12, 5, 17, 6, 14, 3, 8}};
constexpr Face kIP12[] = {{1, 9, 3, 8, 2, 7}, {4, 10, 5, 11, 6, 12}, {1, 7, 2, 5, 10, 4}, {2, 8, 3, 6, 11, 5},
                          {3, 9, 1, 4, 12, 6}};
constexpr Face kT4[] = {{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
constexpr Face kT10[] = {{1, 7, 3, 6, 2, 5}, {1, 5, 2, 9, 4, 8}, {1, 8, 4, 10, 3, 7}, {2, 6, 3, 10, 4, 9}};
constexpr Face kT3[] = {{1, 2, 3}};
constexpr Face kT6[] = {{1, 4, 2, 5, 3, 6}};
constexpr Face kQ4[] = {{1, 2, 3, 4}};
constexpr Face kQ8[] = {{1, 5, 2, 6, 3, 7, 4, 8}};
constexpr Face kIQ6[] = {{1, 5, 2, 3, 6, 4}};
constexpr Face kBar2[] = {{1, 2}};
constexpr Face kBar3[] = {{1, 3, 2}};

// Edges of the plane elements.
constexpr Face kEdgesT3[] = {{1, 2}, {2, 3}, {3, 1}};
constexpr Face kEdgesT6[] = {{1, 4, 2}, {2, 5, 3}, {3, 6, 1}};
constexpr Face kEdgesEJQ4[] = {{1, 2}, {3, 4}};
constexpr Face kEdgesQ4[] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
constexpr Face kEdgesQ6[] = {{1, 5, 2}, {3, 6, 4}};
constexpr Face kEdgesQ8[] = {{1, 5, 2}, {2, 6, 3}, {3, 7, 4}, {4, 8, 1}};

// How a rule tests the type name: its beginning, its shape (the characters
// after the two-letter family prefix) or the whole name.
enum class Test { Name, Shape, WholeName };

struct FaceRule {
    Test test;
    std::string_view literal;
    const Face *faces;
    int32_t nfac;
    int32_t nfac_fd = -1; // the face count of names beginning "FD" (-1: the same)
};

// The rules in the order they are tried: the first that matches decides.
// Springs and relations ("SP", "RL", "RG") have no faces.
constexpr FaceRule kSolidRules[] = {
    {Test::Name, "EJP6", kEJP6, 2},     {Test::Name, "EJH8", kEJH8, 2},     {Test::Shape, "H8", kH8, 6},
    {Test::Shape, "H20", kH20, 6},      {Test::Shape, "H27", kH27, 6},      {Test::Shape, "HT", kH20, 6},
    {Test::Shape, "IH16", kIH16, 6},    {Test::Shape, "P6", kP6, 5},        {Test::Shape, "P15", kP15, 5},
    {Test::Shape, "P18", kP18, 5},      {Test::Shape, "IP12", kIP12, 5},    {Test::Shape, "T4", kT4, 4},
    {Test::Shape, "T10", kT10, 4},      {Test::Shape, "H16", kIH16, 6, 2},  {Test::Shape, "P12", kIP12, 5, 2},
    {Test::Shape, "T3", kT3, 1},        {Test::Shape, "T6", kT6, 1},        {Test::Shape, "Q4", kQ4, 1},
    {Test::Shape, "Q8", kQ8, 1},        {Test::Shape, "IQ6", kIQ6, 1},      {Test::Name, "PT2", kBar2, 1},
    {Test::Name, "BT2", kBar2, 1},      {Test::Name, "KRT2", kBar2, 1},     {Test::Name, "PP2", kBar2, 1},
    {Test::Name, "BT3", kBar3, 1},      {Test::Name, "PT3", kBar3, 1},      {Test::Name, "SP", nullptr, 0},
    {Test::Name, "RL", nullptr, 0},     {Test::WholeName, "RG", nullptr, 0}};

// A two-node bar of a plane model is its own face, as the three-node bars
// and the bars of solid models are.
constexpr FaceRule kPlaneRules[] = {
    {Test::Shape, "T3", kEdgesT3, 3},   {Test::Shape, "T6", kEdgesT6, 3},  {Test::Name, "EJQ4", kEdgesEJQ4, 2},
    {Test::Shape, "Q4", kEdgesQ4, 4},   {Test::Shape, "Q6", kEdgesQ6, 2},  {Test::Shape, "Q8", kEdgesQ8, 4},
    {Test::Shape, "Q9", kEdgesQ8, 4},   {Test::Name, "PB2", kBar2, 1},     {Test::Name, "BB2", kBar2, 1},
    {Test::Name, "KRB2", kBar2, 1},     {Test::Name, "PB3", kBar3, 1},     {Test::Name, "BB3", kBar3, 1},
    {Test::Name, "KRB3", kBar3, 1},     {Test::Name, "SP", nullptr, 0},    {Test::Name, "RL", nullptr, 0},
    {Test::WholeName, "RG", nullptr, 0}};

bool matches(const FaceRule &rule, std::string_view type) {
    switch (rule.test) {
    case Test::Name: return type.starts_with(rule.literal);
    case Test::Shape: return type.size() > 2 && type.substr(2).starts_with(rule.literal);
    case Test::WholeName: return trim_right(type) == rule.literal;
    }
    return false;
}

// The first rule that matches the type, null when none does.
template <std::size_t N> const FaceRule *face_rule(const FaceRule (&rules)[N], std::string_view type) {
    const auto rule = std::find_if(std::begin(rules), std::end(rules), [&](const FaceRule &r) { return matches(r, type); });
    return rule == std::end(rules) ? nullptr : rule;
}

// The faces of the element from its rule.
void faces_of_rule(const FaceRule &rule, std::string_view type, FView<int32_t> element_nodes, int32_t nslots,
                   int32_t &nfac, ElementFaceTable &faces) {
    nfac = rule.nfac_fd >= 0 && type.starts_with("FD") ? rule.nfac_fd : rule.nfac;
    for (int32_t f = 0; f < nfac; ++f) {
        int32_t k = 0;
        for (const int8_t position : rule.faces[f]) {
            if (position == 0) break;
            // A connectivity shorter than the type's leaves the slot empty.
            faces.nodes[f][k++] = position <= nslots ? element_nodes(element_nodes.lower() + position - 1) : 0;
        }
        faces.count[f] = k;
    }
}

// The face table of the first rule that matches; a type that none matches
// stops the run at once, naming the routine on the screen and the type in
// the run's language on the listing.
template <std::size_t N>
void element_faces(const FaceRule (&rules)[N], std::string_view routine, std::string_view type,
                   FView<int32_t> element_nodes, int32_t nslots, int32_t &nfac, ElementFaceTable &faces) {
    faces = ElementFaceTable{};
    nfac = 0;
    const FaceRule *rule = face_rule(rules, type);
    std::string name(type.substr(0, std::min<std::size_t>(type.size(), 8)));
    name.resize(8, ' ');
    if (rule == nullptr) {
        std::string local = vocabulary_text("FACLOCMESG");
        local.resize(std::max<std::size_t>(local.size(), 34), ' ');
        wlig("l", local + name);
        std::string screen = "sous programme " + std::string(routine) + " ITYPE:";
        screen.resize(34, ' ');
        stop_at_once({screen + name});
    }
    faces_of_rule(*rule, type, element_nodes, nslots, nfac, faces);
}

} // namespace

void facloc(std::string_view type, FView<int32_t> element_nodes, int32_t nslots, int32_t &nfac,
            ElementFaceTable &faces) {
    element_faces(kSolidRules, "FACLOC", type, element_nodes, nslots, nfac, faces);
}

void faclo2(std::string_view type, FView<int32_t> element_nodes, int32_t nslots, int32_t &nfac,
            ElementFaceTable &faces) {
    element_faces(kPlaneRules, "FACLO2", type, element_nodes, nslots, nfac, faces);
}

bool nodes_on_a_face(std::string_view type, FView<int32_t> element_nodes, int32_t nslots, FView<int32_t> nodes,
                     int32_t n) {
    // Each node as many times as the face holds it: a side that names a node
    // twice has no length along it, unless the element is collapsed there.
    const auto holds = [&](const int32_t *first, const int32_t *last) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t node = nodes(nodes.lower() + i);
            if (node == 0) continue;
            int32_t given = 0;
            for (int32_t j = 0; j < n; ++j) given += nodes(nodes.lower() + j) == node ? 1 : 0;
            if (std::count(first, last, node) < given) return false;
        }
        return true;
    };
    if (nslots < 1) return false;
    const FaceRule *rule = codl.ndim == 2 ? face_rule(kPlaneRules, type) : face_rule(kSolidRules, type);
    if (rule == nullptr) {
        const int32_t *first = &element_nodes(element_nodes.lower());
        return holds(first, first + nslots);
    }
    int32_t nfac = 0;
    ElementFaceTable faces;
    faces_of_rule(*rule, type, element_nodes, nslots, nfac, faces);
    // A loaded quadrilateral face of the 27-node brick and of the 18-node
    // prism holds its centre too (the faces of the tables hold their border
    // only): the centres in the order of kH27 and kP18, 0 for none.
    static constexpr int8_t kH27Centres[6] = {13, 27, 15, 19, 21, 17};
    static constexpr int8_t kP18Centres[6] = {0, 0, 11, 15, 13, 0};
    const int8_t *centres = rule->faces == kH27 ? kH27Centres : rule->faces == kP18 ? kP18Centres : nullptr;
    for (int32_t f = 0; f < nfac; ++f) {
        std::array<int32_t, 9> face{};
        std::copy_n(faces.nodes[f].begin(), faces.count[f], face.begin());
        int32_t count = faces.count[f];
        if (centres != nullptr && centres[f] != 0 && centres[f] <= nslots)
            face[static_cast<std::size_t>(count++)] = element_nodes(element_nodes.lower() + centres[f] - 1);
        if (holds(face.data(), face.data() + count)) return true;
    }
    return false;
}

void trcomp(FView<int32_t> a, FView<int32_t> b, int32_t na, int32_t nb, int32_t &flag) {
    flag = 0;
    if (na != nb) return;
    for (int32_t i = 0; i < na; ++i)
        if (a(a.lower() + i) != b(b.lower() + i)) return;
    flag = 1;
}

void listfe(std::string_view type, int32_t n, int32_t ie, FaceOccurrences &table, FArray<int32_t> &knte,
            const FArray<int32_t> &kpnte) {
    const int32_t first = kpnte(ie), nslots = kpnte(ie + 1) - first;
    FView<int32_t> element_nodes = knte.at(first);
    int32_t nfac = 0;
    ElementFaceTable faces;
    if (codl.ndim == 2)
        faclo2(type, element_nodes, nslots, nfac, faces);
    else
        facloc(type, element_nodes, nslots, nfac, faces);
    FArray2<int32_t> &rows = table.rows;
    for (int32_t f = 0; f < nfac; ++f) {
        const int32_t count = faces.count[f];
        const auto begin = faces.nodes[f].begin(), end = begin + count;
        if (std::find(begin, end, n) == end) continue;
        std::array<int32_t, 8> sorted{};
        trint(FView<int32_t>(faces.nodes[f].data(), 8), FView<int32_t>(sorted.data(), 8), count);
        FView<int32_t> face(sorted.data(), 8);
        bool found = false;
        for (int32_t j = 1; j <= table.nbfac && !found; ++j) {
            int32_t same = 0;
            trcomp(face, rows.column(j).at(3), count, rows(2, j), same);
            if (same == 1) {
                rows(1, j) += 1;
                found = true;
            }
        }
        if (found) continue;
        if (table.nbfac == kMaxFacesThroughNode) {
            lwrite(eclav.screen, "NOEUD", n, "// NBRE DE FACETTES=", kMaxFacesThroughNode + 1);
            stop_with_text("NB FACETTES LISTFE");
        }
        const int32_t j = ++table.nbfac;
        rows(1, j) = 1;
        rows(2, j) = count;
        for (int32_t k = 1; k <= 8; ++k) rows(2 + k, j) = k <= count ? sorted[k - 1] : 0;
    }
}

void ndbord(FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const NodeElements &by_node,
            const FArray<int32_t> &kpgre, const FArray<std::string> &ktype, int32_t nnt, int32_t &nbord,
            FView<int32_t> ibord) {
    nbord = 0;
    for (int32_t i = 1; i <= nnt; ++i) ibord(i) = 0;
    FaceOccurrences table;
    for (int32_t i = 1; i <= nnt; ++i) {
        const int32_t lo = by_node.first(i), hi = by_node.first(i + 1) - 1;
        if (hi < lo) continue;
        bool boundary = false;
        for (int32_t k = lo + 1; k <= hi && !boundary; ++k)
            boundary = kpgre(by_node.list(k)) != kpgre(by_node.list(k - 1));
        if (!boundary) {
            table.nbfac = 0;
            for (int32_t k = lo; k <= hi; ++k) {
                // An element that names the node twice (a collapsed one) is
                // listed twice: its faces count once.
                if (k > lo && by_node.list(k) == by_node.list(k - 1)) continue;
                const int32_t e = by_node.list(k);
                listfe(ktype(e), i, e, table, knte, kpnte);
            }
            for (int32_t j = 1; j <= table.nbfac && !boundary; ++j) boundary = table.rows(1, j) == 1;
        }
        if (!boundary) continue;
        ibord(i) = 1;
        ++nbord;
    }
    int32_t k = 0;
    for (int32_t i = 1; i <= nnt; ++i)
        if (ibord(i) == 1) ibord(++k) = i;
}

double limit_record_value(int64_t n) { return static_cast<double>(static_cast<float>(n) + 0.1f); }

int64_t limit_record_integer(double v) {
    // Truncation toward zero; a value no record holds reads as -1.
    if (!(std::fabs(v) < 2147483648.0)) return -1;
    return static_cast<int64_t>(v);
}

void ndslim(FView<double> vv, FArray<int32_t> &kpnte, FArray<int32_t> &knte, const FArray<std::string> &ktype,
            const FArray<int32_t> &kpgre, NodeElements &by_node, int64_t &len, int32_t mode) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ngrpe = elem.ngrpe, ndln = codl.ndln;
    if (mode == 0) by_node = node_elements(knte, kpnte);
    FArray<int32_t> ibord(std::max(nnt, 1));
    int32_t nbord = 0;
    ndbord(knte, kpnte, by_node, kpgre, ktype, nnt, nbord, ibord.view());

    // The elements around the boundary nodes, and per group the boundary
    // nodes that touch it: nodes are visited in ascending order, so each
    // group's list comes out ascending.
    std::vector<char> touched(static_cast<std::size_t>(nelt) + 1, 0);
    std::vector<std::vector<int32_t>> block(static_cast<std::size_t>(ngrpe) + 1);
    std::vector<int32_t> groups;
    for (int32_t b = 1; b <= nbord; ++b) {
        const int32_t n = ibord(b);
        groups.clear();
        for (int32_t k = by_node.first(n); k < by_node.first(n + 1); ++k) {
            const int32_t e = by_node.list(k);
            touched[static_cast<std::size_t>(e)] = 1;
            groups.push_back(kpgre(e));
        }
        std::sort(groups.begin(), groups.end());
        groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
        for (int32_t g : groups) block[static_cast<std::size_t>(g)].push_back(n);
    }
    const int64_t nelb = std::count(touched.begin(), touched.end(), 1);
    int64_t nodes_in_blocks = 0;
    for (const auto &nodes : block) nodes_in_blocks += static_cast<int64_t>(nodes.size());
    len = 2 + nelb + 2 * int64_t{ngrpe} + nodes_in_blocks * (1 + 2 * int64_t{ndln});

    // Integers are stored in single precision, exact below 2^24 only: the
    // length bounds every position and count, and the last boundary node
    // and the last element listed are the largest numbers.
    constexpr int64_t kExact = 16777216;
    int64_t largest = len;
    if (nbord > 0) largest = std::max<int64_t>(largest, ibord(nbord));
    for (int32_t e = nelt; e >= 1; --e)
        if (touched[static_cast<std::size_t>(e)]) {
            largest = std::max<int64_t>(largest, e);
            break;
        }
    if (largest >= kExact) ertblo("NDSLIM", "VV", static_cast<int32_t>(std::min<int64_t>(largest, INT32_MAX)),
                                  static_cast<int32_t>(kExact - 1));
    if (mode == 0) return;

    vv(1) = limit_record_value(len);
    vv(2) = limit_record_value(nelb);
    int64_t p = 2;
    for (int32_t e = 1; e <= nelt; ++e)
        if (touched[static_cast<std::size_t>(e)]) vv(++p) = limit_record_value(e);
    int64_t start = 3 + nelb + ngrpe;
    for (int32_t g = 1; g <= ngrpe; ++g) {
        const auto &nodes = block[static_cast<std::size_t>(g)];
        const int64_t ngb = static_cast<int64_t>(nodes.size());
        vv(2 + nelb + g) = limit_record_value(start);
        vv(start) = limit_record_value(ngb);
        for (int64_t j = 1; j <= ngb; ++j) vv(start + j) = limit_record_value(nodes[static_cast<std::size_t>(j - 1)]);
        start += 1 + ngb * (2 * int64_t{ndln} + 1);
    }
}

void grndbo(const FArray<int32_t> &kpgre, const NodeElements &by_node, FView<int32_t> groups, int32_t n,
            int32_t &count) {
    for (int32_t k = 1; k <= count; ++k) groups(k) = 0;
    std::vector<int32_t> found;
    for (int32_t k = by_node.first(n); k < by_node.first(n + 1); ++k) found.push_back(kpgre(by_node.list(k)));
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    count = static_cast<int32_t>(found.size());
    for (int32_t k = 1; k <= count; ++k) groups(k) = found[static_cast<std::size_t>(k - 1)];
}

void tstnbo(FView<int32_t> list, int32_t n, int32_t v, int32_t &position) {
    position = 0;
    if (n < 1 || v < list(1) || v > list(n)) return;
    int32_t lo = 1, hi = n;
    for (;;) {
        if (list(lo) == v) {
            position = lo;
            return;
        }
        if (list(hi) == v) {
            position = hi;
            return;
        }
        if (lo + 1 >= hi) return;
        const int32_t mid = (lo + hi) / 2;
        if (list(mid) == v) {
            position = mid;
            return;
        }
        if (v < list(mid))
            hi = mid;
        else
            lo = mid;
    }
}

} // namespace voran
