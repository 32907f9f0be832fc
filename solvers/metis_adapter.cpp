// The one place that includes METIS.  The program passes METIS 4 options
// (its analysis uses: options given; sorted heavy-edge matching; edge-based
// region growing; one-sided node refinement; no debug output; then for the
// plain call components ordered separately, no removal of dense columns, two
// separators per step).  METIS 5.1 has other defaults (it compresses
// vertices with identical adjacency, for one), so every option is mapped
// explicitly onto METIS 5's.
#include "solvers/metis_adapter.hpp"

#include "kernel/stop.hpp"

#include <metis.h>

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

    std::vector<idx_t> x(static_cast<std::size_t>(n) + 1), adj(static_cast<std::size_t>(nedges));
    for (int32_t i = 1; i <= n + 1; ++i) x[static_cast<std::size_t>(i - 1)] = static_cast<idx_t>(xadj(i) - xadj(1) + base);
    for (int64_t k = 0; k < nedges; ++k) adj[static_cast<std::size_t>(k)] = adjncy(xadj(1) + k);
    std::vector<idx_t> w;
    if (vwgt_in != nullptr) w.assign(vwgt_in, vwgt_in + n);
    std::vector<idx_t> p(static_cast<std::size_t>(n)), ip(static_cast<std::size_t>(n));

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
    opts[METIS_OPTION_NUMBERING] = numflag == 1 ? 1 : 0;
    opts[METIS_OPTION_COMPRESS] = (o[5] & 1) != 0 ? 1 : 0;
    opts[METIS_OPTION_CCORDER] = (o[5] & 2) != 0 ? 1 : 0;
    opts[METIS_OPTION_PFACTOR] = o[6];
    opts[METIS_OPTION_NSEPS] = o[7] > 0 ? o[7] : 1;
    idx_t nv = n;
    const int rc = ::METIS_NodeND(&nv, x.data(), adj.data(), w.empty() ? nullptr : w.data(), opts, p.data(),
                                  ip.data());
    if (rc != METIS_OK) metis_failed(routine, rc);
    // METIS returns perm(i) = vertex at position i and iperm its inverse, in
    // the numbering asked for.
    const int32_t shift = 0;
    for (int32_t i = 1; i <= n; ++i) {
        perm(i) = static_cast<int32_t>(p[static_cast<std::size_t>(i - 1)]) + shift;
        iperm(i) = static_cast<int32_t>(ip[static_cast<std::size_t>(i - 1)]) + shift;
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
