// The coupled element matrix of the consolidation elements: rig41 (family
// 41, 2D) and rig42 (family 42, 3D), for every phase of a consolidation
// computation (record corgt word 2, P) with the scale s of the head unknowns
// (cock word 3) and the time step dt (dynir word 3).
//
// Blocks over the element (2 pi r in axisymmetry), in component-blocked
// order, u the NDIM NNO displacements and h the NNO heads:
//   K  skeleton stiffness  int B^T D B
//   H  flow                int grad N^T k grad N
//   S  storage             gw^2 n beta int N N^T
//   C  coupling            C(j, i) = gw int N_j div(N_i), i a displacement
//   R  mid-side ties       sum over the edges of t t^T, t = (1, 1, -2) at the
//                          two corners and the mid-side node
// With the coupling on (corgt word 1 = 1) and a = max |C(j, i)|:
//   P = -1 (undrained)     [ K, -s C^T; 0, a R ]         3D: a (R - s^2 S)
//   P =  0 (step)          [ K, -s C^T; 0, -s^2 (gw dt H + S) ]
//   P =  1 (right-hand)    [ -K, 0; C, gw dt s H ]       3D: ... - s S
// the phase-1 matrix being built as its transpose and transposed at the end.
// With the coupling off: [K, 0; 0, H] (phase -1: [K, 0; 0, 0]).  Family 41,
// material model 3: no coupling in phase 0; under option 62 of phase 1 only
// the block s C.  Under module VUDI the phase-1 skeleton block is zero.
#include "families/consolidation/consolidation.hpp"

#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_matrices.hpp"
#include "fe/local_frames.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/gauss_point.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr int32_t kMaxNodes = kConsolidationNodes3d;
constexpr int32_t kMaxDisplacements = 3 * kMaxNodes;
constexpr int32_t kMaxUnknowns = 4 * kMaxNodes;
constexpr int32_t kMaxEdges = 12;

template <class T, std::size_t N> FView<T> view(std::array<T, N> &a) { return FView<T>(a.data(), N); }

template <class T> void regroup(FView<T> v, int32_t ncomp, int32_t nnode) {
    if (ncomp * nnode > kMaxUnknowns) ertblo("REGROUP", "T", ncomp * nnode, kMaxUnknowns);
    std::array<T, kMaxUnknowns> t{};
    for (int32_t n = 1; n <= nnode; ++n)
        for (int32_t k = 1; k <= ncomp; ++k) t[std::size_t((k - 1) * nnode + n - 1)] = v((n - 1) * ncomp + k);
    for (int32_t i = 1; i <= ncomp * nnode; ++i) v(i) = t[std::size_t(i - 1)];
}

// Edges of the mid-side tie matrix of the shape in the type name (characters
// 3 and 4 in 2D, 3 to 5 in 3D); 0 for a shape without one.
int32_t tie_edges(std::string_view type, int32_t ndim) {
    const auto code = [&](std::size_t length) {
        std::string s(type.size() > 2 ? type.substr(2, length) : std::string_view());
        s.resize(length, ' ');
        return s;
    };
    if (ndim == 2) {
        const std::string s = code(2);
        return s == "T6" ? 3 : s == "Q8" ? 4 : 0;
    }
    const std::string s = code(3);
    return s == "T10" ? 6 : s == "P15" ? 9 : s == "H20" ? 12 : 0;
}

// A block on the listing when the debug level is above 4: its title, then
// its values column by column.
void debug_block(int32_t ndim, std::string_view title2d, std::string_view title3d, FView<double> v, int64_t count) {
    if (esdbg.mdbg <= 4) return;
    lwrite(esexe.listing_unit, std::string(ndim == 2 ? title2d : title3d));
    FItems values;
    for (int64_t k = 1; k <= count; ++k) values.emplace_back(v(k));
    fwrite_items(esexe.listing_unit, ndim == 2 ? "(1X,6E12.4)" : "(6(3X,E12.5))", values);
}

} // namespace

void consolidation_toolbox_matrices(ElementCall &c, int32_t ndim, int32_t tensor, FView<double> d,
                                    FView<double> blocks, int32_t &stride) {
    // The element keeps 2 NSIG values a point (stresses, then gradients and
    // velocities; the state likewise) and its internal variables from word
    // 2 C1 + 1, variable k of point p at 2 C1 + p + (k - 1) P1.  The toolbox
    // reads NSIG values a point and the variables from word 2 NS + 1.
    const int32_t nsig = 2 * ndim, slot = 2 * nsig, p1 = pint.npg_max, c1 = cont.nsig, ns = nsig * p1;
    const int64_t words = int64_t{std::max(tvplas.nvar, 4)} * p1;
    const int64_t kept = std::clamp<int64_t>(c.vlong.size() - 2 * int64_t{c1}, 0, words);
    FArray<double> state(2 * int64_t{ns} + std::max<int64_t>(words, 1));
    state.fill(0.0);
    for (int32_t p = 1; p <= p1; ++p)
        for (int32_t i = 1; i <= nsig; ++i) {
            const int64_t from = int64_t{p - 1} * slot + i, to = int64_t{p - 1} * nsig + i;
            if (from <= c.vlong.size()) state(to) = c.vlong(from);
            if (c1 + from <= c.vlong.size()) state(ns + to) = c.vlong(c1 + from);
        }
    for (int64_t k = 1; k <= kept; ++k) state(2 * int64_t{ns} + k) = c.vlong(2 * int64_t{c1} + k);
    const VintParts v = vint_parts(c.vint, ndim, c.inel, c.npi, false);
    cont.nsig = ns;
    ed0102(ndim == 2 ? c.vpree : FView<double>(), c.vprel, c.vcore, v.vn, c.kprop, state.view(), tensor, d, blocks,
           stride, c.inel, c.npi, c.icod, plas.imet);
    cont.nsig = c1;
}

namespace {

void coupled_matrix(ElementCall &c, int32_t ndim, FView<double> d_work, FView<double> blocks_work) {
    const bool plane = ndim == 2;
    const char *routine = plane ? "RIG41" : "RIG42";
    const int32_t nno = c.inel, capacity = plane ? kConsolidationNodes2d : kConsolidationNodes3d;
    if (nno > capacity) ertblo(routine, "NNO", nno, capacity);
    const int32_t nu = ndim * nno, ndle = (ndim + 1) * nno, npi = c.npi;
    const int32_t imod = c.kprop(1), inat = plane ? c.kprop(2) : 1;
    const int32_t iaxi = inat == 2 ? 1 : 0;
    const bool coupled = corgt.coupled == 1;
    const int32_t phase = corgt.phase;
    const double s = cock.scale, dt = dynir.dt;
    // In plane stress a slab of the group's thickness: the skeleton carries
    // it through its elasticity, the flow, storage and coupling blocks here.
    const double thick = plane && inat == 3 ? c.vpree(1) : 1.0;

    // Coupling factor cf and stiffness factor f of the phase.
    double cf = phase == 1 ? -1.0 : s, f = phase == 1 ? -1.0 : 1.0;
    if (plane && imod == 3 && phase == 1 && c.icod == 62) {
        cf = -s;
        f = 0.0;
    }
    if (plane && imod == 3 && phase == 0) cf = 0.0;

    const auto A = [&](int32_t i, int32_t j) -> double & { return c.vke(i + int64_t(j - 1) * ndle); };
    for (int64_t k = 1; k <= int64_t(ndle) * ndle; ++k) c.vke(k) = 0.0;
    const VintParts v = vint_parts(c.vint, ndim, nno, npi, false);
    constexpr int32_t kGeneral = 1; // Jacobian at every point

    // Skeleton.
    if (!(phase == 1 && modex.keyword == "VUDI")) {
        int32_t stride = 0;
        if (imod == kToolboxModel) {
            plas.imet = 1;
            consolidation_toolbox_matrices(c, ndim, 1, d_work, blocks_work, stride);
        } else {
            FArray<double> stiffer = iteration_matrix_record(imod, c.vprel);
            const FView<double> law = stiffer.size() > 0 ? stiffer.view() : c.vprel;
            if (plane)
                cald41(c.vpree(1), law, inat, imod, 1, d_work, blocks_work, stride, c.type);
            else
                cald2(c.nodes, law, c.vcore, v.vdn, imod, 1, d_work, blocks_work, stride, nno, ndle, npi, c.type,
                      c.icod);
        }
        std::array<double, kMaxDisplacements * kMaxDisplacements> k{};
        std::array<int32_t, kMaxDisplacements> scratch_loce{};
        if (iaxi == 1)
            rigaxi(view(k), c.vcore, view(scratch_loce), v.w, v.vn, v.vdn, v.vdd, blocks_work, kGeneral, nu, stride,
                   nno, npi, asse, c.icod);
        else
            rigiso(view(k), c.vcore, view(scratch_loce), v.w, v.vdn, v.vdd, blocks_work, kGeneral, nu, ndim, stride,
                   nno, npi, asse, Rgdt{c.icod, nno, ndle});
        debug_block(ndim, "rigidite", " RIGIDITE  apres rangement", view(k), int64_t(nu) * nu);
        const double fk = coupled ? f : 1.0;
        for (int32_t j = 1; j <= nu; ++j)
            for (int32_t i = 1; i <= j; ++i) A(i, j) = A(j, i) = fk * k[std::size_t(i - 1 + (j - 1) * nu)];
    }

    std::array<double, 3> water{};
    if (plane)
        calc41(view(water), c.vprel, imod, c.kprop(16));
    else
        calc42(view(water), c.vprel, imod, c.kprop(16));
    const double gw = water[0];

    // Head block: the ties R of the undrained phase, the flow H otherwise.
    std::array<double, kMaxNodes * kMaxNodes> head{};
    if (phase == -1) {
        const int32_t edges = tie_edges(c.type, ndim);
        if (edges == 0) errtyp(routine, c.type, 2, 1);
        std::array<double, kMaxEdges * kMaxNodes> ties{};
        rigndr(c.type, gw, view(head), view(ties), nno, edges);
    } else {
        std::array<double, 9> k{};
        if (plane)
            calk41(view(k), c.vprel, imod, c.kprop(16), c.kprop(17));
        else
            calk42(view(k), c.vprel, imod, c.kprop(16), c.kprop(17));
        if (iaxi == 1)
            kaxi(view(head), c.vcore, v.w, v.vn, v.vdn, v.vdd, view(k), kGeneral, nno, nno, npi, 0);
        else
            kiso(view(head), c.vcore, v.w, v.vdn, v.vdd, view(k), kGeneral, nno, nno, npi, ndim, 0);
    }
    debug_block(ndim, "permeabilite ou incompressibilite", " PERMEABILITE ", view(head), int64_t(nno) * nno);
    double g = phase == -1 ? 1.0 : phase == 1 ? -gw * dt * s * f : -gw * dt * s * s * f;
    if (!coupled) g = 1.0;
    if (phase != -1) g *= thick;
    for (int32_t j = 1; j <= nno; ++j)
        for (int32_t i = 1; i <= j; ++i)
            A(nu + i, nu + j) = A(nu + j, nu + i) = g * head[std::size_t(i - 1 + (j - 1) * nno)];

    // Storage: in the step matrix (2D), in every phase (3D).
    if (coupled && (phase == 0 || !plane)) {
        std::array<double, kMaxNodes * kMaxNodes> storage{};
        ricomp(view(storage), c.vcore, v.w, v.vn, v.vdn, v.vnn, view(water), kGeneral, nno, nno, npi, ndim, 0, iaxi);
        debug_block(ndim, "compressibilite", " COMPRESSIBILITE ", view(storage), int64_t(nno) * nno);
        const double scale = (phase == 1 ? s : s * s) * thick;
        for (int32_t j = 1; j <= nno; ++j)
            for (int32_t i = 1; i <= nno; ++i) A(nu + i, nu + j) -= scale * storage[std::size_t(i - 1 + (j - 1) * nno)];
    }

    // Coupling, above the diagonal only.
    double a = 0.0;
    if (coupled) {
        std::array<double, kMaxNodes * kMaxDisplacements> coupling{};
        ricoup(view(coupling), c.vcore, v.w, v.vn, v.vdn, FView<double>(), FView<double>(), gw, FView<double>(), nno,
               nno, npi, ndim, 0, iaxi, nu, FView<double>(), 0);
        debug_block(ndim, "couplage", " COUPLAGE ", view(coupling), int64_t(nno) * nu);
        for (int32_t i = 1; i <= nu; ++i)
            for (int32_t j = 1; j <= nno; ++j) {
                const double cji = thick * coupling[std::size_t(j - 1 + (i - 1) * nno)];
                A(i, nu + j) = -cf * cji;
                a = std::max(a, std::fabs(cji));
            }
    }
    if (phase == -1)
        for (int32_t j = 1; j <= nno; ++j)
            for (int32_t i = 1; i <= nno; ++i) A(nu + i, nu + j) *= a;

    to_component_blocks(c.kloce, ndim + 1, nno);
    if (c.nrep > 0) crcopl(c.vke, ndle, ndim + 1, ndim, c.nrep, c.krep, c.vrep);
    if (phase == 1)
        for (int32_t j = 2; j <= ndle; ++j)
            for (int32_t i = 1; i < j; ++i) std::swap(A(i, j), A(j, i));
}

} // namespace

void store_nodal_records(FView<double> vpts, FView<double> sig, FView<double> gradient, FView<double> velocity,
                         int32_t ns, int32_t ndim, int32_t nnode) {
    const int32_t nv = ns + 2 * ndim;
    for (int32_t n = 1; n <= nnode; ++n) {
        const int64_t r = int64_t(n - 1) * nv;
        for (int32_t i = 1; i <= ns; ++i) vpts(r + i) = sig((n - 1) * ns + i);
        for (int32_t i = 1; i <= ndim; ++i) {
            vpts(r + ns + i) = gradient((n - 1) * ndim + i);
            vpts(r + ns + ndim + i) = velocity((n - 1) * ndim + i);
        }
    }
}

void to_component_blocks(FView<int32_t> v, int32_t ncomp, int32_t nnode) { regroup(v, ncomp, nnode); }
void to_component_blocks(FView<double> v, int32_t ncomp, int32_t nnode) { regroup(v, ncomp, nnode); }

void rig41(ElementCall &c, FView<double> d_work, FView<double> blocks_work) {
    coupled_matrix(c, 2, d_work, blocks_work);
}

void rig42(ElementCall &c, FView<double> d_work, FView<double> blocks_work) {
    coupled_matrix(c, 3, d_work, blocks_work);
}

} // namespace voran
