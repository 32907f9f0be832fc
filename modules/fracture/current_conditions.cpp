// Degrees of freedom and conditions of the current model.  The module keeps
// the frames and conditions of its own COND block by node coordinates on
// scratch files (sequential, unformatted); at every increment they are
// found again on the current model, whose numbers the remesher changed.
// A stored point matches every node within 1e-6 of the model's size of it
// (the same in any unit of length) and the highest such node number wins, so that of two lip nodes at one place the higher is
// taken; a stored face instead takes the nodes of an element edge that
// holds its points, so that a face load stays on its own lip.
#include "modules/fracture/fracture.hpp"

#include "fe/family_dispatch.hpp"
#include "model/char.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace voran {

namespace {

// The matching distance as a share of the model's larger side.
constexpr double kSameNode = 1e-6;

// The nodes of the current model hashed on a grid of cells of twice the
// matching distance: a point's matches lie in its cell and the eight around.
class NodeGrid {
  public:
    NodeGrid(FView<double> vcorg, int32_t nnt) : vcorg_(vcorg) {
        double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL, far = 0.0;
        for (int32_t h = 1; h <= nnt; ++h) {
            const double x = vcorg(2 * int64_t{h} - 1), y = vcorg(2 * int64_t{h});
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
            far = std::max({far, std::fabs(x), std::fabs(y)});
        }
        // A model of one point: its distance from the origin, else any.
        const double size = xmax > xmin || ymax > ymin ? std::max(xmax - xmin, ymax - ymin) : far;
        same_ = size > 0.0 ? kSameNode * size : 1.0;
        for (int32_t h = 1; h <= nnt; ++h) {
            const double x = vcorg(2 * int64_t{h} - 1), y = vcorg(2 * int64_t{h});
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            cells_[key(cell(x), cell(y))].push_back(h);
        }
    }
    // The highest node within the matching distance of (x, y), 0 when
    // there is none.
    int32_t find(double x, double y) const {
        if (!std::isfinite(x) || !std::isfinite(y)) return 0;
        int32_t found = 0;
        const int64_t cx = cell(x), cy = cell(y);
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto it = cells_.find(key(i, j));
                if (it == cells_.end()) continue;
                for (const int32_t h : it->second)
                    if (h > found && std::hypot(vcorg_(2 * int64_t{h} - 1) - x, vcorg_(2 * int64_t{h}) - y) <= same_)
                        found = h;
            }
        return found;
    }
    // Every node within the matching distance of (x, y), into `nodes`.
    void all(double x, double y, std::vector<int32_t> &nodes) const {
        nodes.clear();
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        const int64_t cx = cell(x), cy = cell(y);
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto it = cells_.find(key(i, j));
                if (it == cells_.end()) continue;
                for (const int32_t h : it->second)
                    if (std::hypot(vcorg_(2 * int64_t{h} - 1) - x, vcorg_(2 * int64_t{h}) - y) <= same_)
                        nodes.push_back(h);
            }
    }

  private:
    int64_t cell(double v) const {
        const double c = std::floor(v / (2 * same_));
        return c > 1e15 ? int64_t{1000000000000000} : c < -1e15 ? -int64_t{1000000000000000} : static_cast<int64_t>(c);
    }
    static uint64_t key(int64_t i, int64_t j) {
        return static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(j);
    }
    FView<double> vcorg_;
    double same_ = 0.0;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
};

// One record of a scratch file, whole; a failed read ends the run.
std::vector<unsigned char> next_record(int32_t unit, std::string_view routine) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK)
        stop_with_text("ERREUR DE LECTURE DU FICHIER " + std::to_string(unit) + " S.P." + std::string(routine));
    return bytes;
}

[[noreturn]] void short_record(int32_t unit, std::string_view routine) {
    stop_with_text("ENREGISTREMENT INCOMPLET DU FICHIER " + std::to_string(unit) + " S.P." + std::string(routine));
}

[[noreturn]] void too_many_points(int32_t count, int64_t room, std::string_view routine) {
    stop_with_text(std::string(routine) + " : " + std::to_string(count) + " POINTS, " + std::to_string(room) +
                   " AU PLUS");
}

// A count followed by x, y of that many points, into xcl.
int32_t read_points(int32_t unit, std::string_view routine, FView<double> xcl) {
    const std::vector<unsigned char> bytes = next_record(unit, routine);
    BigEndianReader in(bytes);
    int32_t count = 0;
    if (!in.get_i4(count)) short_record(unit, routine);
    if (count > 0 && 2 * int64_t{count} > xcl.size()) too_many_points(count, xcl.size() / 2, routine);
    for (int64_t k = 1; k <= 2 * int64_t{count}; ++k)
        if (!in.get_r8(xcl(k))) short_record(unit, routine);
    return count;
}

// Whether another set of points follows: its flag record is not 0.
bool another_set(int32_t unit, std::string_view routine) {
    const std::vector<unsigned char> bytes = next_record(unit, routine);
    BigEndianReader in(bytes);
    int32_t igen = 0;
    if (!in.get_i4(igen)) short_record(unit, routine);
    return igen != 0;
}

// The points of a set found on the current model, their nodes into kncl; a
// point at no node stops with `no_node`.
int32_t set_nodes(int32_t unit, std::string_view routine, const NodeGrid &grid, int32_t nnt, FView<double> xcl,
                  FView<int32_t> kncl, const std::string &no_node) {
    const int32_t count = read_points(unit, routine, xcl);
    if (count > kncl.size()) too_many_points(count, kncl.size(), routine);
    for (int32_t j = 1; j <= count; ++j) {
        const int32_t h = nnt < 1 ? 0 : grid.find(xcl(2 * int64_t{j} - 1), xcl(2 * int64_t{j}));
        if (h == 0) stop_with_text(no_node);
        kncl(j) = h;
    }
    return count;
}

// The degree of freedom IDLI of a set and its NCL values: two records.
int32_t read_dof_and_values(int32_t unit, std::string_view routine, int32_t ncl, FView<double> vcl) {
    int32_t idli = 0;
    {
        const std::vector<unsigned char> bytes = next_record(unit, routine);
        BigEndianReader in(bytes);
        if (!in.get_i4(idli)) short_record(unit, routine);
    }
    const std::vector<unsigned char> bytes = next_record(unit, routine);
    BigEndianReader in(bytes);
    if (ncl > vcl.size()) too_many_points(ncl, vcl.size(), routine);
    for (int32_t j = 1; j <= ncl; ++j)
        if (!in.get_r8(vcl(j))) short_record(unit, routine);
    return idli;
}

// Place of degree of freedom IDLI of node n in the nodal vectors; one the
// node lacks stops, the message ending with `tail` (the routine's name).
int64_t dof_place(FView<int32_t> kdlnc, int32_t n, int32_t idli, std::string_view tail) {
    const int32_t p = kdlnc(n), count = kdlnc(n + 1) - p;
    if (idli < 1 || idli > count)
        stop_with_text("  IDLI=" + std::to_string(idli) + " HORS DE 1.." + std::to_string(count) + " AU NOEUD " +
                       std::to_string(n) + std::string(tail));
    return int64_t{p} + idli;
}

} // namespace

void conkdl(FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kdlnc, FView<std::string> ktype) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    for (int32_t n = 1; n <= nnt + 1; ++n) kdlnc(n) = 0;
    codl.ndim = 2;
    codl.ndln = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t m = jddl(ktype(e));
        codl.ndln = std::max(codl.ndln, m);
        elem.nnel = std::max(elem.nnel, kpnte(e + 1) - kpnte(e));
        for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k) {
            const int32_t n = knte(k);
            if (n != 0) kdlnc(n + 1) = std::max(kdlnc(n + 1), m);
        }
    }
    for (int32_t n = 1; n <= nnt; ++n) kdlnc(n + 1) += kdlnc(n);
    codl.ndlt = kdlnc(nnt + 1);
}

void exchrp(FView<double> vcorg, FView<int32_t> krepn, FView<double> xcl, int32_t nnt, int32_t unit,
            int32_t rewind) {
    constexpr std::string_view routine = "EXCHRP";
    if (rewind == 0) io_rewind(unit);
    const int32_t nrep = read_points(unit, routine, xcl);
    if (nrep <= 0) return;
    if (nrep > krepn.size()) too_many_points(nrep, krepn.size(), routine);
    const NodeGrid grid(vcorg, nnt);
    for (int32_t i = 1; i <= nrep; ++i) {
        const int32_t h = nnt < 1 ? 0 : grid.find(xcl(2 * int64_t{i} - 1), xcl(2 * int64_t{i}));
        if (h == 0) stop_with_text("  KREPN=0  S.P.EXCHRP ");
        krepn(i) = h;
    }
}

void excl1(FView<double> vcorg, FView<double> vtcl, FView<int32_t> ktcl, FView<double> xcl, FView<double> vcl,
           FView<int32_t> kncl, FView<int32_t> kdlnc, int32_t nnt, int32_t unit, int32_t rewind, int32_t kind) {
    constexpr std::string_view routine = "EXCL1";
    if (rewind == 0) io_rewind(unit);
    const NodeGrid grid(vcorg, nnt);
    while (another_set(unit, routine)) {
        const int32_t ncln = set_nodes(unit, routine, grid, nnt, xcl, kncl, "  KNCL=0 S.P.EXCL1 ");
        if (kind == 0) {
            const std::vector<unsigned char> bytes = next_record(unit, routine);
            BigEndianReader in(bytes);
            int32_t idl1 = 0, idl2 = 0;
            if (!in.get_i4(idl1) || !in.get_i4(idl2)) short_record(unit, routine);
            for (int32_t j = 1; j <= ncln; ++j) {
                const int32_t n = kncl(j), p = kdlnc(n), q = kdlnc(n + 1);
                if (q - p <= 0) continue; // a node without degrees of freedom
                if (idl1 >= 1) {
                    ktcl(p + 1) = 1;
                    vtcl(p + 1) = 0.0;
                }
                if (q - p > 1 && idl2 >= 1) {
                    ktcl(p + 2) = 1;
                    vtcl(p + 2) = 0.0;
                }
            }
        } else {
            const int32_t idli = read_dof_and_values(unit, routine, ncln, vcl);
            for (int32_t j = 1; j <= ncln; ++j) {
                const int64_t place = dof_place(kdlnc, kncl(j), idli, " S.P.EXCL1 ");
                ktcl(place) = 1;
                vtcl(place) = vcl(j);
            }
        }
    }
}

void exchpo(FView<double> vcorg, FView<double> vfg, FView<double> xcl, FView<double> vcl, FView<int32_t> kncl,
            FView<int32_t> kdlnc, int32_t nnt, int32_t unit, int32_t rewind) {
    constexpr std::string_view routine = "EXCHPO";
    if (rewind == 0) io_rewind(unit);
    const NodeGrid grid(vcorg, nnt);
    while (another_set(unit, routine)) {
        const int32_t ncl = set_nodes(unit, routine, grid, nnt, xcl, kncl, "  KNCL NUL S.P. EXCHPO");
        const int32_t idli = read_dof_and_values(unit, routine, ncl, vcl);
        for (int32_t j = 1; j <= ncl; ++j) vfg(dof_place(kdlnc, kncl(j), idli, " S.P. EXCHPO")) += vcl(j);
    }
}

namespace {

// The edges of the current model as each element runs them (end, end ->
// middle node, 0 for a straight edge).
class EdgeTable {
  public:
    EdgeTable(FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, int32_t nelt) {
        FArray2<int32_t> local(3, 4);
        for (int32_t e = 1; e <= nelt; ++e) {
            int32_t nedge = 0;
            liloca(ktype(e), nedge, local);
            const std::string_view shape = std::string_view(ktype(e)).substr(2, 2);
            const int32_t corners = shape == "T3" ? 3 : shape == "Q4" ? 4 : 0;
            const int32_t first = kpnte(e) - 1;
            for (int32_t k = 1; k <= nedge; ++k)
                edges_[key(knte(first + local(1, k)), knte(first + local(2, k)))] = knte(first + local(3, k));
            for (int32_t k = 1; k <= corners && nedge == 0; ++k)
                edges_[key(knte(first + k), knte(first + k % corners + 1))] = 0;
        }
    }
    // -1 when no element runs an edge from a to b, else its middle node.
    int32_t middle(int32_t a, int32_t b) const {
        const auto it = edges_.find(key(a, b));
        return it == edges_.end() ? -1 : it->second;
    }

  private:
    static uint64_t key(int32_t a, int32_t b) {
        return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
    }
    std::unordered_map<uint64_t, int32_t> edges_;
};

} // namespace

void exchrg(const FaceLoadArgs &a, int32_t nnt, int32_t unit, int32_t ndim, int32_t nvalues, int32_t inat,
            int32_t set) {
    constexpr std::string_view routine = "EXCHRG";
    forep.nvf = nvalues;
    forep.inat = inat;
    if (set == 0) io_rewind(unit);
    {
        const std::vector<unsigned char> bytes = next_record(unit, routine);
        BigEndianReader in(bytes);
        if (!in.get_i4(forep.nfac) || !in.get_i4(forep.nnfac)) short_record(unit, routine);
    }
    const int32_t nfac = forep.nfac, nnf = forep.nnfac, npoints = nfac * nnf;
    if (nnf < 2 || nnf > 3 || nfac < 0) stop_with_text("  NNF=" + std::to_string(nnf) + " S.P.EXCHRG");
    if (2 * int64_t{npoints} > a.xcl.size() || int64_t{nfac} * (nnf + 1) > a.knfp.size())
        too_many_points(npoints, std::min(a.xcl.size() / 2, a.knfp.size()), routine);
    {
        const std::vector<unsigned char> bytes = next_record(unit, routine);
        BigEndianReader in(bytes);
        for (int64_t k = 1; k <= 2 * int64_t{npoints}; ++k)
            if (!in.get_r8(a.xcl(k))) short_record(unit, routine);
    }

    // Each face goes to an edge of the current model through its points:
    // an edge run in the listed order (the element on the face's side),
    // else one run the other way; of two lips at one place the face takes
    // the lip it was given on.
    const NodeGrid grid(a.vcorg, nnt);
    const EdgeTable edges(a.kpnte, a.knte, a.ktype, elem.nelt);
    std::vector<int32_t> first, second, middle;
    for (int32_t f = nfac; f >= 1; --f) {
        const int64_t p = int64_t{f - 1} * nnf;
        auto point = [&](int32_t j, std::vector<int32_t> &nodes) {
            grid.all(a.xcl(2 * (p + j) - 1), a.xcl(2 * (p + j)), nodes);
            if (nodes.empty()) stop_with_text("  KNFP NUL S.P.EXCHRG");
        };
        point(1, first);
        point(2, second);
        if (nnf == 3) point(3, middle);
        int32_t n1 = 0, n2 = 0, n3 = 0;
        for (int32_t pass = 0; pass < 2 && n1 == 0; ++pass)
            for (const int32_t x : first) {
                for (const int32_t y : second) {
                    const int32_t m = pass == 0 ? edges.middle(x, y) : edges.middle(y, x);
                    if (m < 0 || (nnf == 3 && std::find(middle.begin(), middle.end(), m) == middle.end())) continue;
                    n1 = x, n2 = y, n3 = m;
                    break;
                }
                if (n1 != 0) break;
            }
        if (n1 == 0) stop_with_text("  KNFP NUL S.P.EXCHRG");
        // From the last face backwards, the table spreads to NNF + 1
        // entries per face without overwriting a face not yet matched.
        const int64_t q = int64_t{f - 1} * (nnf + 1);
        a.knfp(q + 1) = n1;
        a.knfp(q + 2) = n2;
        if (nnf == 3) a.knfp(q + 3) = n3;
        a.knfp(q + nnf + 1) = nnf == 3 && ndim == 2 ? 32 : nnf;
    }

    if (forep.nvf == 0) forep.nvf = npoints;
    if (forep.nvf > a.vcl.size()) too_many_points(forep.nvf, a.vcl.size(), routine);
    {
        const std::vector<unsigned char> bytes = next_record(unit, routine);
        BigEndianReader in(bytes);
        for (int32_t k = 1; k <= forep.nvf; ++k)
            if (!in.get_r8(a.vcl(k))) short_record(unit, routine);
    }
    const bool uniform = inat == 1 || inat == 3;
    FArray<double> values(100), w(10), xi(10), eta(10);
    for (int32_t f = 1; f <= nfac; ++f) {
        FView<int32_t> face = a.knfp.at(int64_t{f - 1} * (nnf + 1) + 1);
        for (int32_t m = 1; m <= nnf; ++m)
            for (int32_t c = 1; c <= ndim; ++c)
                a.vcore(int64_t{m - 1} * ndim + c) = a.vcorg(int64_t{face(m) - 1} * ndim + c);
        for (int32_t k = 1; k <= nnf * ndim; ++k) values(k) = 0.0;
        for (int32_t m = 1; m <= nnf; ++m)
            values(int64_t{m - 1} * ndim + 1) = uniform ? a.vcl(1) : a.vcl(int64_t{f - 1} * nnf + m);
        int32_t nd = 0;
        for (int32_t m = 1; m <= nnf; ++m) {
            const int32_t n = face(m);
            for (int32_t d = a.kdlnc(n) + 1; d <= std::min(a.kdlnc(n + 1), a.kdlnc(n) + ndim); ++d) a.kloce(++nd) = d;
        }
        LoadedFace noted;
        noted.nnf = nnf;
        noted.kind = inat;
        for (int32_t m = 1; m <= nnf; ++m) {
            noted.nodes[static_cast<std::size_t>(m - 1)] = face(m);
            noted.values[static_cast<std::size_t>(m - 1)] = values(int64_t{m - 1} * ndim + 1);
        }
        loaded_faces.push_back(noted);
        int32_t npi = 0;
        cpintp(w.view(), xi.view(), eta.view(), face(nnf + 1), npi);
        for (int32_t k = 1; k <= npi; ++k) a.vint(k) = w(k);
        intp(a.vint.at(npi + 1), a.vint.at(npi + int64_t{nnf} * npi + 1), xi.view(), eta.view(), face, npi, nnf, nnf);
        prs2d(a.vfe, a.vcore, a.vint.at(1), a.vint.at(npi + 1), a.vint.at(npi + int64_t{nnf} * npi + 1),
              values.view(), npi, nnf, inat, 0, ndim);
        for (int32_t m = 1; m <= nd; ++m) a.vfg(a.kloce(m)) += a.vfe(m);
    }
}

} // namespace voran
