// The node map tabcor and the mid-side completion corint with its helpers
// elequa, preint and nvois.
//
// tabcor matches each element of the file to the first unmatched model
// element (in element order) of as many nodes whose centroid lies within EPS
// of the file element's.  The model's centroids are binned on a grid of cell
// EPS, so that a file element looks only at the elements of the cells around
// its centroid: the map costs O(NEL + NELT), not their product.
#include "modules/concrete/early_age/mesh_correspondence.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

namespace voran {

namespace {

// The node count of a file element is checked against this bound before it sizes any array: 20
// passes, 21 is refused as an inconsistent file.
constexpr int32_t kMaxFileNodes = 20;

bool solid_type(const std::string &type) { return type.compare(0, 2, "MB") == 0 || type.compare(0, 2, "MT") == 0; }
// The node map also accepts DB and DT elements, whereas preint and corint work on the MB and MT
// ones alone.
bool matched_type(const std::string &type) {
    return solid_type(type) || type.compare(0, 2, "DB") == 0 || type.compare(0, 2, "DT") == 0;
}

// The vertex count of the types with mid-side nodes, by suffix (the type
// name from its third character); 0 for another suffix.
int32_t vertex_count(const std::string &type) {
    // The whole suffix must agree, so "MTT10" gives "T10" and 4 vertices and cannot be taken for a
    // "T6". A type without mid-side nodes, such as one ending in "Q4", falls through to 0.
    struct Entry {
        std::string_view suffix;
        int32_t nsom;
    };
    static constexpr std::array<Entry, 15> table = {{{"T6", 3},  {"QT", 4},  {"P18", 6}, {"Q6", 4},  {"3", 2},
                                                     {"T10", 4}, {"Q8", 4},  {"H20", 8}, {"HT", 8},  {"Q9", 4},
                                                     {"H27", 8}, {"H16", 8}, {"QF", 4},  {"P15", 6}, {"P12", 6}}};
    const std::string_view suffix = type.size() > 2 ? trim_right(std::string_view(type).substr(2)) : "";
    for (const Entry &e : table)
        if (e.suffix == suffix) return e.nsom;
    return 0;
}

// Vertex pairs (local numbers) of the mid-side nodes NSOM + k, k = 1, 2, ...
struct EdgeTable {
    // Compared as a prefix in nvois, so characters after it in the model's type name do not
    // prevent the match.
    std::string_view type;
    // Entry k - 1 belongs to mid-side node k, so the order of the pairs must follow the local node
    // order of the element: in MBQ8 the seventh node is k = 3 and lies between vertices 3 and 4.
    std::vector<std::array<int32_t, 2>> pairs;
};
const std::vector<EdgeTable> &edge_tables() {
    static const std::vector<EdgeTable> tables = {
        {"MBT6", {{1, 2}, {2, 3}, {3, 1}}},
        {"MBQ8", {{1, 2}, {2, 3}, {3, 4}, {4, 1}}},
        {"MTT10", {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}}},
        {"MTP15", {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 5}, {3, 6}, {4, 5}, {5, 6}, {6, 4}}},
        {"MTH20", {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6}, {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}}},
    };
    return tables;
}

double distance(const double *a, const double *b, int32_t ndim) {
    double s = 0.0;
    for (int32_t d = 0; d < ndim; ++d) s += (a[d] - b[d]) * (a[d] - b[d]);
    return std::sqrt(s);
}

// The model elements that may match, binned by centroid.
class CentroidGrid {
  public:
    // A tolerance that is zero, negative or not finite cannot serve as a cell size, since cell_of
    // divides by it; the cells then have size 1 and the distance test still applies the tolerance
    // itself.
    CentroidGrid(FView<double> vcorg, const FArray<std::string> &ktype, FView<int32_t> kpnte, FView<int32_t> knte,
                 double eps)
        : ndim_(std::min(codl.ndim, 3)), cell_(eps > 0.0 && std::isfinite(eps) ? eps : 1.0) {
        const int32_t nelt = elem.nelt;
        // Three coordinates are kept per element whatever the dimension, the unused ones staying
        // 0. Elements of other types keep a zero centroid but enter no cell, so a search cannot
        // return them.
        centroids_.assign(static_cast<std::size_t>(nelt) * 3, 0.0);
        for (int32_t e = 1; e <= nelt; ++e) {
            if (!matched_type(ktype(e))) continue;
            double *c = centroid(e);
            int32_t count = 0;
            for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) {
                const int32_t n = knte(p);
                ++count;
                if (n < 1 || n > codl.nnt) continue;
                for (int32_t d = 0; d < ndim_; ++d) c[d] += vcorg(int64_t(n - 1) * codl.ndim + d + 1);
            }
            for (int32_t d = 0; d < ndim_; ++d) c[d] /= std::max(count, 1);
            // Elements are added in rising order, so each cell's list is sorted; first_within
            // relies on this to stop early.
            cells_[cell_of(c)].push_back(e);
        }
    }

    double *centroid(int32_t e) { return &centroids_[static_cast<std::size_t>(e - 1) * 3]; }

    // The first element (in element order) passing `fits` whose centroid is
    // within eps of c; 0 for none.
    template <class Fits> int32_t first_within(const double *c, double eps, Fits fits) {
        const std::array<int64_t, 3> home = cell_of(c);
        int32_t best = 0;
        // With cells of size eps, two points within eps differ by at most one cell along each
        // axis, so one neighbour on each side is enough. For eps = 0.1, centroids at 0.29 and 0.31
        // fall in cells 2 and 3 and still meet.
        const int32_t reach = eps > cell_ ? static_cast<int32_t>(std::min(std::ceil(eps / cell_), 2.0)) : 1;
        std::array<int64_t, 3> at{};
        visit(0, home, at, reach, [&](const std::array<int64_t, 3> &cell) {
            const auto found = cells_.find(cell);
            if (found == cells_.end()) return;
            for (int32_t e : found->second) {
                // The rest of a sorted list can only hold larger numbers, which cannot improve on
                // `best`.
                if (best != 0 && e >= best) break;
                if (fits(e) && distance(centroid(e), c, ndim_) <= eps) best = e;
            }
        });
        return best;
    }

  private:
    int32_t ndim_;
    double cell_;
    std::vector<double> centroids_;
    struct CellHash {
        std::size_t operator()(const std::array<int64_t, 3> &k) const {
            std::size_t h = 0;
            for (int64_t v : k) h = h * 1000003u ^ std::hash<int64_t>{}(v);
            return h;
        }
    };
    std::unordered_map<std::array<int64_t, 3>, std::vector<int32_t>, CellHash> cells_;

    std::array<int64_t, 3> cell_of(const double *c) const {
        std::array<int64_t, 3> k{};
        for (int32_t d = 0; d < ndim_; ++d) {
            // Clamped so that a far point stays a cell index; the distance
            // test decides.
            const double q = std::floor(c[d] / cell_);
            // The bound also stays well below the int64_t limit, which leaves room for the offsets
            // that visit adds to the index.
            k[static_cast<std::size_t>(d)] = static_cast<int64_t>(std::clamp(q, -4.0e18, 4.0e18));
        }
        return k;
    }
    template <class F>
    void visit(int32_t d, const std::array<int64_t, 3> &home, std::array<int64_t, 3> &at, int32_t reach, F f) const {
        if (d == ndim_) {
            f(at);
            return;
        }
        for (int64_t o = -reach; o <= reach; ++o) {
            at[static_cast<std::size_t>(d)] = home[static_cast<std::size_t>(d)] + o;
            visit(d + 1, home, at, reach, f);
        }
    }
};

} // namespace

// On return kpoin(n) holds the file's number for model node n, or 0 when none was found. ktrav is
// work space, set to 1 for an element already taken.
void tabcor(FView<double> vcorg, const FArray<std::string> &ktype, FView<int32_t> kpnte, FView<int32_t> knte,
            FView<int32_t> kpoin, FView<int32_t> ktrav, int32_t unit) {
    constexpr const char *kRoutine = "TABCOR";
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ndim = codl.ndim;
    for (int32_t n = 1; n <= nnt; ++n) kpoin(n) = 0;
    for (int32_t e = 1; e <= nelt; ++e) ktrav(e) = 0;
    const TransferHead head = read_transfer_head(kRoutine, unit);
    const double eps = head.eps;
    // Built after the head is read, because the tolerance found there sets the cell size.
    CentroidGrid grid(vcorg, ktype, kpnte, knte, eps);

    std::vector<int32_t> numbers;
    std::vector<double> xyz;
    std::vector<unsigned char> bytes;
    auto fail = [&] { inconsistent_file(kRoutine, unit, -1); };
    for (int32_t f = 1; f <= head.nel; ++f) {
        // Each element is one 4-byte record with its node count m, followed by m records holding a
        // node number and ndim 8-byte coordinates. In 3D a node record thus has 4 + 24 = 28 bytes.
        if (io_read_record(unit, bytes) != IO_OK || bytes.size() != 4) fail();
        int32_t m = 0;
        BigEndianReader(bytes).get_i4(m);
        if (m < 0 || m > kMaxFileNodes) fail();
        numbers.assign(static_cast<std::size_t>(m), 0);
        xyz.assign(static_cast<std::size_t>(m) * 3, 0.0);
        std::array<double, 3> cf{};
        for (int32_t j = 0; j < m; ++j) {
            if (io_read_record(unit, bytes) != IO_OK || bytes.size() != 4 + std::size_t(8) * ndim) fail();
            BigEndianReader r(bytes, unit);
            r.get_i4(numbers[static_cast<std::size_t>(j)]);
            for (int32_t d = 0; d < ndim; ++d) r.get_r8(xyz[static_cast<std::size_t>(j) * 3 + d]);
            for (int32_t d = 0; d < std::min(ndim, 3); ++d) cf[static_cast<std::size_t>(d)] += xyz[std::size_t(j) * 3 + d];
        }
        for (int32_t d = 0; d < std::min(ndim, 3); ++d) cf[static_cast<std::size_t>(d)] /= std::max(m, 1);
        const int32_t k = grid.first_within(cf.data(), eps, [&](int32_t e) {
            return ktrav(e) != 1 && kpnte(e + 1) - kpnte(e) == m;
        });
        // The element's node records have all been read by now, so skipping it leaves the unit at
        // the next element.
        if (k == 0) continue;
        for (int32_t j = 0; j < m; ++j) {
            for (int32_t p = kpnte(k); p < kpnte(k + 1); ++p) {
                const int32_t w = knte(p);
                // A node shared with an element matched earlier keeps the number it received
                // first.
                if (w < 1 || w > nnt || kpoin(w) != 0) continue;
                std::array<double, 3> xw{};
                for (int32_t d = 0; d < std::min(ndim, 3); ++d)
                    xw[static_cast<std::size_t>(d)] = vcorg(int64_t(w - 1) * ndim + d + 1);
                if (distance(xw.data(), &xyz[static_cast<std::size_t>(j) * 3], std::min(ndim, 3)) <= eps) {
                    // The search goes on after a hit, so coincident nodes of the model element all
                    // receive the same file number. The element counts as taken once one of its
                    // nodes is numbered here.
                    kpoin(w) = numbers[static_cast<std::size_t>(j)];
                    ktrav(k) = 1;
                }
            }
        }
    }

    int32_t unmatched = 0;
    for (int32_t n = 1; n <= nnt; ++n)
        if (kpoin(n) < 1) ++unmatched;
    if (unmatched > 0) {
        std::string line = fixed("   ****  TABCOR :", 19) + std::to_string(unmatched);
        // Pads the count to a fixed column: 42 ends at column 21 and is filled to 25, while a
        // count of six digits or more gets a single blank.
        line = line.size() < 25 ? fixed(line, 25) : line + " ";
        wlig("l+e", line + "noeud(s) n'appartiennent pas a des elements de volume ****");
    }
}

int32_t elequa(const FArray<std::string> &ktype, int32_t nelt) {
    for (int32_t e = 1; e <= nelt; ++e)
        if (vertex_count(ktype(e)) > 0) return 1;
    return 0;
}

// Flag 1 means the node's value is usable as it stands, 0 that corint must compute it. Being a
// mid-side node of one solid element is enough for 0.
void preint(const FArray<std::string> &ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> flags) {
    for (int32_t n = 1; n <= codl.nnt; ++n) flags(n) = 1;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!solid_type(ktype(e))) continue;
        const int32_t nsom = vertex_count(ktype(e));
        // Reached when another element made elequa return 1 but this solid type has no entry in
        // vertex_count, so its mid-side nodes cannot be located.
        if (nsom == 0) errtyp("PREINT", ktype(e), 1, 1);
        for (int32_t p = kpnte(e) + nsom; p < kpnte(e + 1); ++p)
            if (knte(p) >= 1 && knte(p) <= codl.nnt) flags(knte(p)) = 0;
    }
}

void nvois(const FArray<std::string> &ktype, FView<int32_t> knte, FView<int32_t> kpnte, int32_t ie, int32_t ii,
           int32_t &n1, int32_t &n2) {
    n1 = 0;
    n2 = 0;
    const std::string &type = ktype(ie);
    // Rank of the node among the mid-side ones: local node 11 of an MTH20 gives 11 - 8 = 3, hence
    // vertices 3 and 4.
    const int32_t k = ii - vertex_count(type);
    for (const EdgeTable &t : edge_tables()) {
        if (type.compare(0, t.type.size(), t.type) != 0) continue;
        if (k >= 1 && k <= static_cast<int32_t>(t.pairs.size())) {
            const std::array<int32_t, 2> &pair = t.pairs[static_cast<std::size_t>(k - 1)];
            n1 = knte(kpnte(ie) + pair[0] - 1);
            n2 = knte(kpnte(ie) + pair[1] - 1);
        }
        break;
    }
    // Either number stays 0 when the type has no edge table, as with a "Q9" suffix, or when ii is
    // a vertex; the element is then described and message 107 issued.
    if (n1 != 0 && n2 != 0) return;
    wlig("l+e", " ");
    for (int32_t unit : {eclav.screen, esexe.listing_unit}) fwrite(unit, "(1X,A,I10)", "IE          = ", ie);
    fwrite(eclav.screen, "(1X,A,A)", "KTYPE(IE)   = ", trim(type));
    fwrite(eclav.screen, "(1X,A,I10)", "KNTE(IP+II) = ", knte(kpnte(ie) + ii - 1));
    msgerr("NVOIS", 107, 1, 9999);
}

// The vertex values must be in val on entry; the mid-side entries are overwritten with the mean of
// their edge's two ends, 20 and 30 giving 25.
void corint(FView<double> val, const FArray<std::string> &ktype, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> flags) {
    if (elequa(ktype, elem.nelt) == 0) return;
    preint(ktype, knte, kpnte, flags);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!solid_type(ktype(e))) continue;
        for (int32_t ii = 1; ii <= kpnte(e + 1) - kpnte(e); ++ii) {
            const int32_t n = knte(kpnte(e) + ii - 1);
            if (n < 1 || n > codl.nnt || flags(n) == 1) continue;
            int32_t n1 = 0, n2 = 0;
            nvois(ktype, knte, kpnte, e, ii, n1, n2);
            val(n) = (val(n1) + val(n2)) * 0.5;
            // Marks the node as done, so a neighbouring element sharing the edge does not compute
            // it again.
            flags(n) = 1;
        }
    }
}

} // namespace voran
