// The one place that includes METIS.  The program passes METIS 4 options
// (its analysis uses: options given; sorted heavy-edge matching; edge-based
// region growing; one-sided node refinement; no debug output; then for the
// plain call components ordered separately, no removal of dense columns, two
// separators per step).  METIS 5.1 has other defaults (it compresses
// vertices with identical adjacency, for one), so every option is mapped
// explicitly onto METIS 5's.
#include "solvers/metis_adapter.hpp"

#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"

#include <metis.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace voran {

namespace {

[[noreturn]] void metis_failed(const char *routine, int code) {
    stop_at_once({" ERREUR DANS " + std::string(routine) + " : CODE RETOUR METIS = " + std::to_string(code),
                  " ERROR IN " + std::string(routine) + " : METIS RETURN CODE = " + std::to_string(code)});
}

void identity(int32_t n, FView<int32_t> perm, FView<int32_t> iperm) {
    for (int32_t i = 1; i <= n; ++i) {
        perm(i) = i;
        iperm(i) = i;
    }
}

// A graph in METIS's arrays, numbered from 0.
struct Graph {
    std::vector<idx_t> x, adj, w;
};

// Graphs of at least split_vertices vertices, when METIS neither compresses
// them nor orders their components apart, are cut by vertex separators, and
// the parts again while they are that large, up to split_levels times, before
// METIS orders each part alone.  Each part's order comes before its
// separator's vertices, as nested dissection places them.  METIS's ordering
// is serial and the longest step of a large model's set-up; it keeps its
// random numbers in globals that threads would share, so the parts are cut
// and ordered side by side in child processes instead.  The cuts depend on
// the graph only: the order is the same whatever runs side by side.
constexpr std::size_t split_vertices = 10000;
constexpr int split_levels = 4;

// METIS's order of graph g into perm (perm[i]: the vertex at position i,
// room for g's vertices); METIS's return code.
int node_nd(Graph &g, idx_t *opts, idx_t *perm) {
    idx_t nv = static_cast<idx_t>(g.x.size()) - 1;
    if (nv < 1) return METIS_OK;
    // Without edges METIS has nothing to separate.
    if (g.adj.empty()) {
        for (idx_t i = 0; i < nv; ++i) perm[i] = i;
        return METIS_OK;
    }
    std::vector<idx_t> iperm(static_cast<std::size_t>(nv));
    return ::METIS_NodeND(&nv, g.x.data(), g.adj.data(), g.w.empty() ? nullptr : g.w.data(), opts, perm,
                          iperm.data());
}

// The subgraph of g of the vertices v with side[v] == s, numbered in
// order; their numbers in the whole graph from `global` into part_global.
Graph induced(const Graph &g, const std::vector<idx_t> &side, idx_t s, const std::vector<idx_t> &global,
              std::vector<idx_t> &part_global) {
    const std::size_t n = g.x.size() - 1;
    std::vector<idx_t> local(n, -1);
    std::vector<std::size_t> vertices;
    for (std::size_t v = 0; v < n; ++v)
        if (side[v] == s) {
            local[v] = static_cast<idx_t>(vertices.size());
            vertices.push_back(v);
        }
    Graph h;
    h.x.reserve(vertices.size() + 1);
    h.x.push_back(0);
    part_global.clear();
    for (std::size_t v : vertices) {
        for (idx_t e = g.x[v]; e < g.x[v + 1]; ++e) {
            const idx_t u = local[static_cast<std::size_t>(g.adj[static_cast<std::size_t>(e)])];
            if (u >= 0) h.adj.push_back(u);
        }
        h.x.push_back(static_cast<idx_t>(h.adj.size()));
        if (!g.w.empty()) h.w.push_back(g.w[v]);
        part_global.push_back(global[v]);
    }
    return h;
}

// Writes the order of g to out[0 ..), as numbers of the whole graph
// (global[v] for g's vertex v), cutting g while it is large and `levels`
// remain; METIS's first failing return code, else METIS_OK.  While `forks`
// remain, a child process orders the first half; when it cannot be had or
// does not end normally, this process orders that half after the second.
int order_piece(Graph &g, const std::vector<idx_t> &global, idx_t *out, idx_t *opts, int levels, int forks) {
    const std::size_t n = g.x.size() - 1;
    if (levels == 0 || n < split_vertices) {
        std::vector<idx_t> perm(n);
        const int rc = node_nd(g, opts, perm.data());
        for (std::size_t i = 0; i < n; ++i) out[i] = global[static_cast<std::size_t>(perm[i])];
        return rc;
    }
    idx_t nv = static_cast<idx_t>(n), sepsize = 0;
    std::vector<idx_t> side(n, 0);
    const int rc = ::METIS_ComputeVertexSeparator(&nv, g.x.data(), g.adj.data(), g.w.empty() ? nullptr : g.w.data(),
                                                  opts, &sepsize, side.data());
    if (rc != METIS_OK) return rc;
    Graph parts[2];
    std::vector<idx_t> ids[2];
    for (int h = 0; h < 2; ++h) parts[h] = induced(g, side, h, global, ids[h]);
    idx_t *last = out + ids[0].size() + ids[1].size();
    for (std::size_t v = 0; v < n; ++v)
        if (side[v] == 2) *last++ = global[v];
    g = Graph();

    const pid_t child = forks > 0 ? fork() : -1;
    if (child == 0) {
        int code = 1;
        try {
            code = order_piece(parts[0], ids[0], out, opts, levels - 1, forks - 1) == METIS_OK ? 0 : 1;
        } catch (...) {
        }
        _exit(code);
    }
    const int rc1 = order_piece(parts[1], ids[1], out + ids[0].size(), opts, levels - 1, forks - 1);
    if (child > 0) {
        int status = 0;
        pid_t r = 0;
        while ((r = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) return rc1;
    }
    const int rc0 = order_piece(parts[0], ids[0], out, opts, levels - 1, 0);
    return rc0 != METIS_OK ? rc0 : rc1;
}

// The order of g (perm[i]: the vertex at position i) by cuts and METIS on
// the parts; METIS's first failing return code, else METIS_OK.  As many
// processes run side by side as the solver team has threads, the largest
// power of two within it.
int split_order(Graph &g, idx_t *opts, std::vector<idx_t> &perm) {
    const std::size_t n = g.x.size() - 1;
    int forks = 0;
    for (int t = solver_threads(); t > 1 && forks < split_levels; t /= 2) ++forks;
    std::vector<idx_t> global(n);
    for (std::size_t v = 0; v < n; ++v) global[v] = static_cast<idx_t>(v);
    const std::size_t bytes = n * sizeof(idx_t);
    void *shared = forks > 0 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                             : MAP_FAILED;
    if (shared == MAP_FAILED) return order_piece(g, global, perm.data(), opts, split_levels, 0);
    auto *out = static_cast<idx_t *>(shared);
    const int rc = order_piece(g, global, out, opts, split_levels, forks);
    std::copy(out, out + n, perm.begin());
    munmap(shared, bytes);
    return rc;
}

// Orders with METIS 5; `weighted` selects the mapping of the weighted call.
void order(const char *routine, int32_t n, FView<int64_t> xadj, FView<int32_t> adjncy, const int32_t *vwgt_in,
           int32_t numflag, const int32_t *options, bool weighted, FView<int32_t> perm, FView<int32_t> iperm) {
    if (n < 1) return;
    const int64_t base = numflag == 1 ? 1 : 0;
    const int64_t nedges = xadj(n + 1) - xadj(1);
    // Empty graphs and graphs without edges: METIS has nothing to separate.
    if (nedges <= 0) {
        identity(n, perm, iperm);
        return;
    }
    if (nedges > 2147483647) metis_failed(routine, METIS_ERROR_INPUT);

    Graph g;
    g.x.resize(static_cast<std::size_t>(n) + 1);
    g.adj.resize(static_cast<std::size_t>(nedges));
    for (int32_t i = 1; i <= n + 1; ++i) g.x[static_cast<std::size_t>(i - 1)] = static_cast<idx_t>(xadj(i) - xadj(1));
    for (int64_t k = 0; k < nedges; ++k)
        g.adj[static_cast<std::size_t>(k)] = static_cast<idx_t>(adjncy(xadj(1) + k) - base);
    if (vwgt_in != nullptr) g.w.assign(vwgt_in, vwgt_in + n);

    // METIS 4 options: (1) 0 defaults / 1 given, (2) matching type,
    // (3) initial partitioning, (4) refinement, (5) debug level; for the
    // plain call (6) ordering flags (1 compress, 2 order components
    // separately), (7) dense-column factor, (8) separators per step.
    int32_t o[8] = {0, 3, 1, 2, 0, 1, 0, 1};
    if (options != nullptr && options[0] != 0)
        for (int k = 1; k < 8; ++k) o[k] = options[k];
    if (weighted) {
        o[5] = 0; // the weighted call neither compresses nor orders components
        o[6] = 0;
        o[7] = 1; // one separator per step
    }
    idx_t opts[METIS_NOPTIONS];
    METIS_SetDefaultOptions(opts);
    opts[METIS_OPTION_CTYPE] = o[1] == 1 ? METIS_CTYPE_RM : METIS_CTYPE_SHEM;
    opts[METIS_OPTION_IPTYPE] = o[2] == 2 ? METIS_IPTYPE_NODE : METIS_IPTYPE_EDGE;
    opts[METIS_OPTION_RTYPE] = o[3] == 1 ? METIS_RTYPE_SEP2SIDED : METIS_RTYPE_SEP1SIDED;
    opts[METIS_OPTION_DBGLVL] = 0;
    opts[METIS_OPTION_NUMBERING] = 0;
    opts[METIS_OPTION_COMPRESS] = (o[5] & 1) != 0 ? 1 : 0;
    opts[METIS_OPTION_CCORDER] = (o[5] & 2) != 0 ? 1 : 0;
    opts[METIS_OPTION_PFACTOR] = o[6];
    opts[METIS_OPTION_NSEPS] = o[7] > 0 ? o[7] : 1;
    const bool splits = o[5] == 0 && o[6] == 0 && g.x.size() > split_vertices;
    std::vector<idx_t> p(static_cast<std::size_t>(n));
    const int rc = splits ? split_order(g, opts, p) : node_nd(g, opts, p.data());
    if (rc != METIS_OK) metis_failed(routine, rc);
    // perm(i) is the vertex at position i, iperm its inverse, in the
    // numbering asked for.
    for (int32_t i = 1; i <= n; ++i) {
        const idx_t v = p[static_cast<std::size_t>(i - 1)];
        perm(i) = static_cast<int32_t>(v + base);
        iperm(static_cast<int32_t>(v) + 1) = static_cast<int32_t>(i - 1 + base);
    }
}

} // namespace

void METIS_NodeND(int32_t n, FView<int64_t> xadj, FView<int32_t> adjncy, int32_t numflag, const int32_t *options,
                  FView<int32_t> perm, FView<int32_t> iperm) {
    order("METIS_NODEND", n, xadj, adjncy, nullptr, numflag, options, false, perm, iperm);
}

void METIS_NodeWND(int32_t n, FView<int64_t> xadj, FView<int32_t> adjncy, FView<int32_t> vwgt, int32_t numflag,
                   const int32_t *options, FView<int32_t> perm, FView<int32_t> iperm) {
    std::vector<int32_t> w(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int32_t i = 1; i <= n; ++i) w[static_cast<std::size_t>(i - 1)] = vwgt(i);
    order("METIS_NODEWND", n, xadj, adjncy, w.data(), numflag, options, true, perm, iperm);
}

} // namespace voran
