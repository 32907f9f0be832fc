// Set-up of the symmetric multifrontal solver (METIS on the node graph,
// IGND = 1) on a generated cantilever of 20-node bricks, phase by phase.
//
//   setup_bench NX NY NZ
//
// The mesh is that of bench/line_cantilever (NX x NY x NZ bricks of unit
// side, the face x = 0 fixed, three equations a free node; NX = 80, NY = 24,
// NZ = 22 give 540,480 equations).  The whole set-up init_solveur is timed
// first, then its steps again one by one on the same graph: node graph,
// METIS and the expansion to equations, the symbolic elimination
// (elimination tree and column counts on the supervariables; for
// comparison the list-merging elimination mk_etree over the equation
// pattern, whose tree must be the same), amalgamation and post-order,
// the column lengths and the space estimate; then the size of the factor
// that the order gives.  METIS orders the parts of a large graph side by
// side on the team, the other steps are serial.  Times are CPU times of the
// process (and the wall times of init_solveur and METIS).
#include "bench/cantilever_mesh.hpp"
#include "bench/measure.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/elimination_tree.hpp"
#include "solvers/metis_adapter.hpp"
#include "solvers/pattern_graphs.hpp"
#include "solvers/setup.hpp"
#include "solvers/space_estimate.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace voran;
using bench::peak_memory;
using bench::seconds_since;

namespace {

// The process's CPU time: the set-up runs on one thread, and CPU time is
// what a shared machine leaves comparable.
double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
double cpu_since(double t0) { return cpu_now() - t0; }

// The mesh of bench/cantilever_mesh.hpp installed in the model's arrays.
void install_beam(int32_t nx, int32_t ny, int32_t nz) {
    using namespace model;
    Beam beam;
    beam.nx = nx;
    beam.ny = ny;
    beam.nz = nz;
    beam.build();
    const int32_t nnt = static_cast<int32_t>(beam.nodes);
    const int32_t fixed = static_cast<int32_t>(beam.fixed_nodes());
    const int32_t nelt = static_cast<int32_t>(beam.elements());
    kpnte.allocate(nelt + 1);
    knte.allocate(int64_t(nelt) * 20);
    kpgre.allocate(nelt);
    int32_t e = 0;
    int64_t q = 1;
    beam.for_each_element([&](const int64_t *nodes) {
        ++e;
        kpnte(e) = static_cast<int32_t>(q);
        kpgre(e) = 1;
        for (int t = 0; t < 20; ++t) knte(q++) = static_cast<int32_t>(nodes[t]);
    });
    kpnte(nelt + 1) = static_cast<int32_t>(q);
    kdlnc.allocate(nnt + 1);
    kneq.allocate(int64_t(nnt) * 3);
    int32_t eq = 0, prescribed = 0;
    for (int32_t node = 1; node <= nnt; ++node) {
        kdlnc(node) = (node - 1) * 3;
        for (int32_t d = 1; d <= 3; ++d) kneq((node - 1) * 3 + d) = node <= fixed ? -(++prescribed) : ++eq;
    }
    kdlnc(nnt + 1) = nnt * 3;
    codl.nnt = nnt;
    elem.nelt = nelt;
    elem.nnel = 20;
    reso.neq = eq;
    asse.nsym = 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: setup_bench NX NY NZ\n");
        return 2;
    }
    const int32_t nx = std::atoi(argv[1]), ny = std::atoi(argv[2]), nz = std::atoi(argv[3]);
    if (nx < 1 || ny < 1 || nz < 1 || nx > 400 || ny > 200 || nz > 200) {
        std::fprintf(stderr, "setup_bench: NX from 1 to 400, NY and NZ from 1 to 200\n");
        return 2;
    }
    try {
        install_beam(nx, ny, nz);
        const int32_t neq = reso.neq, nnt = codl.nnt;
        types::isolv = 1;
        types::iio = 0;
        types::ignd = 1;
        stat_fac::cmp_data = 1;
        tolmul.factor = 20.0;

        const auto wall0 = std::chrono::steady_clock::now();
        double t0 = cpu_now();
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        const double t_setup = cpu_since(t0), wall_setup = seconds_since(wall0);
        std::printf("NX=%d NY=%d NZ=%d neq=%d nodes=%d nnz=%lld fronts=%d\n", nx, ny, nz, neq, nnt,
                    static_cast<long long>(stat_fac::nnz), stat_fac::nphase);
        std::printf("init_solveur (whole set-up, pattern and arrays included) CPU %.2f s, wall %.2f s, peak memory%s\n",
                    t_setup, wall_setup, peak_memory().c_str());
        std::printf("its steps again, CPU times:\n");

        // The steps of init_multi_sym again, on arrays of the bench's own.
        using namespace tab_mul;
        FView<int32_t> kdlnc = model::kdlnc.view(), kneq = model::kneq.view();
        const int64_t nnz = stat_fac::nnz;
        FArray<int32_t> w(nnt), list(nnt), inv(nnt), p(neq), p1(neq), nv(neq), len(neq), na(neq), ne(neq), nb(neq);
        FArray<int64_t> pe(neq + 1), graph_ptr(nnt + 1);
        FArray<int32_t> graph(std::max<int64_t>(kcn.size(), 1));
        int32_t nna = 0;

        t0 = cpu_now();
        calc_weight(nnt, nna, kdlnc, kneq, w.view(), list.view(), inv.view());
        assicn_w(neq, nnt, nna, kpni.view(), kni.view(), graph_ptr.view(), graph.view(), kpcn.view(), kcn.view(),
                 model::kpnte.view(), model::knte.view(), kdlnc, kneq, w.view(), list.view(), inv.view());
        const double t_graph = cpu_since(t0);

        // Active nodes of identical closed adjacency, which a compressed
        // graph would merge.
        int32_t classes = 0;
        {
            std::vector<std::vector<int32_t>> closed(static_cast<std::size_t>(nna));
            for (int32_t v = 1; v <= nna; ++v) {
                auto &c = closed[static_cast<std::size_t>(v - 1)];
                c.assign(&graph(graph_ptr(v)), &graph(graph_ptr(v)) + (graph_ptr(v + 1) - graph_ptr(v)));
                c.push_back(v);
                std::sort(c.begin(), c.end());
            }
            std::sort(closed.begin(), closed.end());
            classes = static_cast<int32_t>(std::unique(closed.begin(), closed.end()) - closed.begin());
        }

        t0 = cpu_now();
        const auto wall_metis0 = std::chrono::steady_clock::now();
        METIS_NodeWND(nna, graph_ptr.view(), graph.view(), w.view(), 1, options_nodewnd, p.view(), p1.view());
        const double t_metis = cpu_since(t0), wall_metis = seconds_since(wall_metis0);
        t0 = cpu_now();
        ucp_perm(neq, nna, p.view(), p1.view(), kdlnc, kneq, list.view());
        const double t_expand = cpu_since(t0);

        t0 = cpu_now();
        node_etree(neq, nnt, kpcn.view(), kcn.view(), kdlnc, kneq, p.view(), pe.view(), nv.view());
        const double t_tree = cpu_since(t0);

        // The list-merging elimination over the equation pattern, for comparison.
        double t_pattern = 0.0, t_merge = 0.0;
        bool same = true;
        {
            FArray<int64_t> pe_old(neq + 1);
            FArray<int32_t> iw(std::max<int64_t>(3 * nnz, 1)), nv_old(neq);
            t0 = cpu_now();
            aspicn(neq, nnt, kpcn.view(), kcn.view(), kdlnc, kneq, p.view(), p1.view(), pe_old.view(), iw.view(),
                   len.view(), 0, 0, 1);
            t_pattern = cpu_since(t0);
            t0 = cpu_now();
            int64_t fpos = nnz + 1;
            mk_etree(neq, pe_old.view(), iw.view(), 3 * nnz, fpos, p.view(), p1.view(), len.view(), nv_old.view());
            t_merge = cpu_since(t0);
            for (int32_t i = 1; i <= neq && same; ++i) same = pe(i) == pe_old(i) && nv(i) == nv_old(i);
        }
        const bool same_tree = same;

        t0 = cpu_now();
        int32_t nphase = 0;
        dfs_etree(neq, p.view(), p1.view(), pe.view(), nv.view(), nphase, na.view(), ne.view());
        const double t_post = cpu_since(t0);
        // What the order gives: the factor's entries and its operations
        // (sum over the pivots of the squared front order).
        double entries = 0.0, operations = 0.0;
        for (int32_t k = 1, pos = 0; k <= nphase; ++k) {
            const int32_t piv = std::abs(ne(k));
            pos += piv;
            const double j = nv(p(pos));
            entries += double(piv) * (piv + 1) / 2 + double(piv) * (j - piv);
            for (int32_t q = 0; q < piv; ++q) operations += (j - q) * (j - q);
        }

        t0 = cpu_now();
        column_lengths(neq, nnt, kpcn.view(), kcn.view(), kdlnc, kneq, p1.view(), nb.view());
        const double t_lengths = cpu_since(t0);
        // The lengths from the pattern written out, for comparison.
        double t_written = 0.0;
        {
            FArray<int32_t> nb_old(neq);
            t0 = cpu_now();
            aspicn(neq, nnt, kpcn.view(), kcn.view(), kdlnc, kneq, p.view(), p1.view(), kjcn.view(), kicn.view(),
                   nb_old.view(), 1, 1, 1);
            t_written = cpu_since(t0);
            for (int32_t i = 1; i <= neq && same; ++i) same = nb(i) == nb_old(i);
        }
        t0 = cpu_now();
        int64_t tamponi = 0, tamponr = 0;
        get_reqsp(na.view(), ne.view(), nv.view(), p.view(), tamponi, tamponr, nb.view(), neq);
        const double t_space = cpu_since(t0);

        std::printf("node graph %.2f s  METIS %.2f s, wall %.2f s (%d nodes, %d of distinct closed adjacency)  "
                    "expansion %.2f s\n",
                    t_graph, t_metis, wall_metis, nna, classes, t_expand);
        std::printf("symbolic: tree and counts on supervariables %.2f s  (equation pattern %.2f s + mk_etree %.2f s: "
                    "%s tree)\n",
                    t_tree, t_pattern, t_merge, same_tree ? "the same" : "ANOTHER");
        std::printf("amalgamation and post-order %.2f s (%d fronts)  column lengths %.2f s (from the written "
                    "pattern %.2f s)  space estimate %.2f s\n",
                    t_post, nphase, t_lengths, t_written, t_space);
        std::printf("the order gives a factor of %.4g entries and %.4g operations\n", entries, operations);
        std::printf("these steps %.2f s (%s results)  peak memory%s\n",
                    t_graph + t_metis + t_expand + t_tree + t_post + t_lengths + t_space,
                    same ? "the same" : "DIFFERENT", peak_memory().c_str());
        std::printf("init_solveur with the equation-pattern steps instead (mk_etree, written lengths): CPU %.2f s\n",
                    t_setup - t_tree - t_lengths + t_pattern + t_merge + t_written);
        if (!same) return 1;
    } catch (const RunStop &stop) {
        return stop.exit_status;
    }
    return 0;
}
