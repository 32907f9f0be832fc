// Element routines of the consolidation families 41 (elem41, prefix CB, 2D,
// INAT 1 plane strain, 2 axisymmetry, 3 plane stress) and 42 (elem42, prefix
// CT, 3D).  Unknowns per node: the displacements, then the hydraulic head.
//
//   ICOD        computes
//   1, 11       integration data vint and NPI (11: reduced rule)
//   2           coupled matrix of the phase of record corgt (rig41, rig42),
//               packed in phases -1 and 0 when the assembly is symmetric
//   6           the same, then vfe = A u (u regrouped by components)
//   61, 62      the full matrix, then vfe = A u split by multkm
//   63          forces of the water column (node order, heads not written)
//   7           stresses, head gradients and Darcy velocities at the nodes
//   71          stresses at the points of the rule of record nolint
//   72          point stresses extrapolated to the nodes, with gradients and
//               velocities at the nodes
//   73          nodal initial stresses interpolated to the points
//   711         total strains at the points of the rule of record nolint
//   8, 9        body forces, forces of the initial stresses (node order)
//   50, 51, 74  element pass of module VUDI (74: first the depth-dependent
//               initial values of model 34 in 2D)
//   79          creep forces of the state vector's point stresses (corflu),
//               node order, negated
//   other       nothing
//
// Result records of a node or point: 2D xx, yy, xy, zz, dh/dx, dh/dy, vx, vy
// (8 values); 3D xx, yy, zz, xy, yz, xz, three gradient and three velocity
// components (12).  The velocity is v = -k grad h.
#include "families/consolidation/consolidation.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "families/consolidation/creep_correction.hpp"
#include "families/consolidation/vudi_element.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/elasticity.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/local_frames.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "laws/classical/gauss_point.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

namespace {

constexpr int32_t kMaxNodes = kConsolidationNodes3d;
// Stresses of the points or nodes of one element (6 a point, 27 points).
constexpr int32_t kStressRoom = 6 * kMaxNodes;

template <class T, std::size_t N> FView<T> view(std::array<T, N> &a) { return FView<T>(a.data(), N); }

struct ConsolidationElement {
    ElementCall &c;
    int32_t ndim, nno, ndle, icod, imod, inat, capacity;
    bool plane;
    const char *routine;
    VintParts v;

    ConsolidationElement(ElementCall &call, int32_t dimension)
        : c(call), ndim(dimension), nno(call.inel), ndle((dimension + 1) * call.inel), icod(call.icod),
          imod(call.kprop(1)), inat(dimension == 2 ? call.kprop(2) : 1),
          capacity(dimension == 2 ? kConsolidationNodes2d : kConsolidationNodes3d), plane(dimension == 2),
          routine(dimension == 2 ? "ELEM41" : "ELEM42") {
        if (nno > capacity) ertblo(routine, "NNO", nno, capacity);
        v = vint_parts(c.vint, ndim, nno, c.npi, false);
    }

    int32_t record_length() const { return plane ? 8 : 12; }
    int32_t stress_count() const { return plane ? 4 : 6; }
    int32_t axisymmetric() const { return inat == 2 ? 1 : 0; }

    void run();
    void integration();
    void matrix();
    void water_column();
    void results();
    // The group's elasticity as options 7, 71 and 72 take it.
    void elasticity(FView<double> d, FView<double> blocks, int32_t &stride);
    // The stresses of option 71 of the nodal displacements u (NDIM a node,
    // global frame) at the points of the rule of record nolint into sig;
    // returns the points' count.
    int32_t point_stresses(FView<double> u, FView<double> d, int32_t stride, FView<double> sig, FView<double> vn,
                           FView<double> vdn);
    void increment_stresses(FView<double> sig);
    void point_strains();
    void body_forces();
    void stress_forces();
    void depth_values();

    // The first NDIM values of each node's block of f (NDIM per node) into
    // the displacement positions of vfe (node order).
    void to_node_order(FView<double> f) const {
        for (int32_t n = 1; n <= nno; ++n)
            for (int32_t d = 1; d <= ndim; ++d) c.vfe((n - 1) * (ndim + 1) + d) = f((n - 1) * ndim + d);
    }
    // A stop when the table t of n values is shorter than the `need` values
    // the option writes.
    void require(FView<double> t, int64_t need, std::string_view name) const {
        if (t.size() < need) ertblo(routine, name, static_cast<int32_t>(need), static_cast<int32_t>(t.size()));
    }
};

void ConsolidationElement::integration() {
    consolidation_integration(c, ndim);
    v = vint_parts(c.vint, ndim, nno, c.npi, false);
}

void ConsolidationElement::matrix() {
    std::array<double, 2200> d{}, blocks{};
    if (plane)
        rig41(c, view(d), view(blocks));
    else
        rig42(c, view(d), view(blocks));
    if (icod != 2) {
        to_component_blocks(c.vdle, ndim + 1, nno);
        if (icod == 6) {
            for (int32_t i = 1; i <= ndle; ++i) {
                double s = 0.0;
                for (int32_t k = 1; k <= ndle; ++k) s += c.vke(i + int64_t(k - 1) * ndle) * c.vdle(k);
                c.vfe(i) = s;
            }
        } else {
            multkm(c.vke, c.vdle, c.vfe, ndle);
        }
    }
    // The symmetric matrices of phases -1 and 0 are packed for a symmetric
    // assembly; the products of 61 and 62 keep the full matrix.
    if ((icod == 2 || icod == 6) && corgt.phase != 1 && asse.nsym == 0) comp(c.vke, ndle);
}

void ConsolidationElement::water_column() {
    std::array<double, 3> water{};
    if (plane)
        calc41(view(water), c.vprel, imod, c.kprop(16));
    else
        calc42(view(water), c.vprel, imod, c.kprop(16));
    std::array<double, kMaxNodes * 3 * kMaxNodes> coupling{};
    ricoup(view(coupling), c.vcore, v.w, v.vn, v.vdn, FView<double>(), FView<double>(), water[0], FView<double>(), nno,
           nno, c.npi, ndim, 0, axisymmetric(), ndim * nno, c.vfe, 1);
}

void ConsolidationElement::results() {
    const int32_t nv = record_length(), ns = stress_count();
    const int32_t p1 = pint.npg_max;
    // Written only when it changes: the next elements' results may run on
    // workers side by side.
    if (cont.ncomp != nv) cont.ncomp = nv;
    if (icod != 7) {
        // The point options address the P1 points of the model's largest element.
        if (p1 > capacity) ertblo(routine, "P1", p1, capacity);
        require(c.vpts, int64_t(nv) * p1, "VPTS");
    }

    // Elasticity at the points and permeability.
    std::array<double, 2200> d{}, blocks{};
    int32_t stride = 0;
    elasticity(view(d), view(blocks), stride);
    std::array<double, 9> k{};
    if (plane)
        calk41(view(k), c.vprel, imod, c.kprop(16), c.kprop(17));
    else
        calk42(view(k), c.vprel, imod, c.kprop(16), c.kprop(17));

    // Heads, displacements and the stresses of each node's record.
    std::array<double, kMaxNodes> heads{};
    std::array<double, 3 * kMaxNodes> u{};
    std::array<double, kStressRoom> sig{};
    require(c.vpts, int64_t(nv) * nno, "VPTS");
    for (int32_t n = 1; n <= nno; ++n) {
        const int32_t base = (n - 1) * (ndim + 1);
        heads[std::size_t(n - 1)] = c.vdle(base + ndim + 1);
        for (int32_t i = 1; i <= ndim; ++i) u[std::size_t((n - 1) * ndim + i - 1)] = c.vdle(base + i);
        for (int32_t i = 1; i <= ns; ++i) sig[std::size_t((n - 1) * ns + i - 1)] = c.vpts(int64_t(n - 1) * nv + i);
    }
    std::array<double, kMaxNodes> vn{};
    std::array<double, 3 * kMaxNodes> vdn{};

    // Options 71 and 73 leave in sig the values of the points the rule
    // fills, and past them the values gathered from the nodes' records.
    const auto store_points = [&] {
        for (int32_t p = 1; p <= p1; ++p)
            for (int32_t i = 1; i <= ns; ++i) c.vpts(int64_t(p - 1) * nv + i) = sig[std::size_t((p - 1) * ns + i - 1)];
    };
    if (icod == 73) {
        if (plane)
            sigini(c.nodes, view(sig), FView<double>(), view(vn), view(vdn), nno, c.type);
        else
            sigin2(c.nodes, view(sig), c.kprop, view(vn), view(vdn), nno, c.type);
        store_points();
        return;
    }

    if (icod != 72 && c.nrep > 0) tradep(view(u), ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    if (icod == 7) {
        if (!plane)
            cont2(c.nodes, c.vcore, view(sig), c.kprop, view(u), view(vn), view(vdn), view(d), stride, nno, c.type);
        else if (inat == 2)
            cont1a(c.nodes, c.vcore, view(sig), c.kprop, view(u), view(vn), view(vdn), view(d), stride, nno, c.type);
        else
            cont1p(c.nodes, c.vcore, view(sig), c.kprop, view(u), view(vn), view(vdn), view(d), stride, nno, c.type);
    } else if (icod == 71) {
        point_stresses(view(u), view(d), stride, view(sig), view(vn), view(vdn));
    } else {
        // Option 72: the point values of the stresses and of the two groups
        // of the state vector (from words 1 and C1 + 1, C1 = NV P1) to the
        // nodes; the state words 2 C1 + 1 .. 2 C1 + P1 take what the
        // extrapolation leaves there.
        // Written only when it changes: the next elements' extrapolation may
        // run on workers side by side.
        if (cont.nsig != nv * p1) cont.nsig = nv * p1;
        const int64_t c1 = cont.nsig;
        require(c.vlong, 2 * c1 + p1, "VLONG");
        std::array<double, 2 * 12 * kMaxNodes + kMaxNodes> state{};
        for (int32_t p = 1; p <= p1; ++p)
            for (int32_t i = 1; i <= ns; ++i) {
                const std::size_t w = std::size_t((p - 1) * ns + i - 1);
                sig[w] = c.vpts(int64_t(p - 1) * nv + i);
                state[w] = c.vlong(int64_t(p - 1) * nv + i);
                state[std::size_t(c1) + w] = c.vlong(c1 + int64_t(p - 1) * nv + i);
            }
        for (int32_t p = 1; p <= p1; ++p) state[std::size_t(2 * c1 + p - 1)] = c.vlong(2 * c1 + p);
        if (plane)
            contn1(c.nodes, view(sig), view(state), FView<double>(), c.kprop, FView<double>(), FView<double>(), c.vcore,
                   nno, c.npi, c.type, icod);
        else
            contn2(c.nodes, view(sig), view(state), FView<double>(), c.kprop, view(vn), view(vdn), nno, c.npi, c.type);
        for (int32_t p = 1; p <= p1; ++p) c.vlong(2 * c1 + p) = state[std::size_t(2 * c1 + p - 1)];
    }

    // Head gradients and Darcy velocities at the nodes.
    std::array<double, 3 * kMaxNodes> gradient{}, velocity{};
    if (plane)
        grad21(c.nodes, c.vcore, view(gradient), view(velocity), FView<double>(), view(heads), view(vn), view(vdn),
               view(k), 0, 1, nno, c.npi, c.type);
    else
        grad22(c.nodes, c.vcore, view(gradient), view(velocity), FView<double>(), view(heads), view(vn), view(vdn),
               view(k), 0, 1, nno, c.npi, c.type);
    // The state vector receives the velocities when the module gives one.
    if (c.vlong.size() >= int64_t(ndim) * nno)
        for (int32_t q = 1; q <= ndim * nno; ++q) c.vlong(q) = velocity[std::size_t(q - 1)];

    if (icod == 71) {
        store_points();
        return;
    }
    store_nodal_records(c.vpts, view(sig), view(gradient), view(velocity), ns, ndim, nno);
}

// Option 711: the total strains at the integration points of the stresses
// (2 NDIM a point), from the displacements of the element vector.
void ConsolidationElement::elasticity(FView<double> d, FView<double> blocks, int32_t &stride) {
    // Model 44's stresses of an iteration take its iteration matrix's modulus.
    FArray<double> stiffer = iteration_matrix_record(imod, c.vprel);
    const FView<double> law = stiffer.size() > 0 ? stiffer.view() : c.vprel;
    if (imod == kToolboxModel)
        consolidation_toolbox_matrices(c, ndim, 0, d, blocks, stride);
    else if (plane)
        cald41(c.vpree(1), law, inat, imod, 0, d, blocks, stride, c.type);
    else
        cald2(c.nodes, law, c.vcore, v.vdn, imod, 0, d, blocks, stride, nno, ndle, c.npi, c.type, icod);
}

int32_t ConsolidationElement::point_stresses(FView<double> u, FView<double> d, int32_t stride, FView<double> sig,
                                             FView<double> vn, FView<double> vdn) {
    int32_t npts = 0;
    if (!plane)
        contg2(c.nodes, c.vcore, sig, c.kprop, u, vn, vdn, d, stride, 1, nno, npts, c.type);
    else if (inat == 2)
        contga(c.nodes, c.vcore, sig, c.kprop, u, vn, vdn, d, stride, 1, nno, npts, c.type);
    else
        contrg(c.nodes, c.vcore, sig, c.kprop, u, vn, vdn, d, stride, 1, nno, npts, c.type);
    return npts;
}

void ConsolidationElement::increment_stresses(FView<double> sig) {
    std::array<double, 2200> d{}, blocks{};
    int32_t stride = 0;
    elasticity(view(d), view(blocks), stride);
    std::array<double, 3 * kMaxNodes> u{};
    for (int32_t n = 1; n <= nno; ++n)
        for (int32_t i = 1; i <= ndim; ++i) u[std::size_t((n - 1) * ndim + i - 1)] = c.vdle((n - 1) * (ndim + 1) + i);
    if (c.nrep > 0) tradep(view(u), ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    std::array<double, kMaxNodes> vn{};
    std::array<double, 3 * kMaxNodes> vdn{};
    point_stresses(view(u), view(d), stride, sig, view(vn), view(vdn));
}

void ConsolidationElement::point_strains() {
    const int32_t p1 = pint.npg_max;
    if (p1 > capacity) ertblo(routine, "P1", p1, capacity);
    require(c.vpts, int64_t(2 * ndim) * p1, "VPTS");
    std::array<double, 3 * kMaxNodes> u{};
    for (int32_t n = 1; n <= nno; ++n)
        for (int32_t i = 1; i <= ndim; ++i)
            u[std::size_t((n - 1) * ndim + i - 1)] = c.vdle((n - 1) * (ndim + 1) + i);
    if (c.nrep > 0) tradep(view(u), ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    std::array<double, kMaxNodes> vn{};
    std::array<double, 3 * kMaxNodes> vdn{};
    std::array<double, 1> none{};
    int32_t npts = 0;
    if (!plane)
        contg2(c.nodes, c.vcore, c.vpts, c.kprop, view(u), view(vn), view(vdn), view(none), 0, 0, nno, npts, c.type);
    else if (inat == 2)
        contga(c.nodes, c.vcore, c.vpts, c.kprop, view(u), view(vn), view(vdn), view(none), 0, 0, nno, npts, c.type);
    else
        contrg(c.nodes, c.vcore, c.vpts, c.kprop, view(u), view(vn), view(vdn), view(none), 0, 0, nno, npts, c.type);
}

void ConsolidationElement::body_forces() {
    cont.ncomp = record_length();
    std::array<double, 3 * kMaxNodes> f{};
    foviso(view(f), c.vcore, v.w, v.vn, v.vdn, c.vlong, ndim * nno, ndim, ndim, 0, axisymmetric(), nno, c.npi);
    to_node_order(view(f));
}

void ConsolidationElement::stress_forces() {
    // The stresses of the nodes' records, interpolated to the points.
    const int32_t nv = record_length();
    cont.ncomp = nv;
    require(c.vpts, int64_t(nv) * nno, "VPTS");
    std::array<double, 3 * kMaxNodes> f{};
    if (axisymmetric() == 1)
        sigaxi(view(f), c.vcore, v.w, v.vn, v.vdn, c.vpts, ndim * nno, ndim, 0, nv, nno, c.npi);
    else
        sigiso(view(f), c.vcore, v.w, v.vn, v.vdn, c.vpts, ndim * nno, ndim, 0, nv, nno, c.npi);
    to_node_order(view(f));
}

void ConsolidationElement::depth_values() {
    if (!(plane && imod == 34 && c.vprel(17) == 0.0)) return;
    // Shape-function work of its own: vint keeps the element's integration data.
    std::array<double, kMaxNodes> vn{};
    std::array<double, 2 * kMaxNodes> vdn{};
    inisp0(c.nodes, c.vprel, c.vcore, view(vn), view(vdn), c.vlong, nno, c.npi, c.type);
}

void ConsolidationElement::run() {
    switch (icod) {
    case 1:
    case 11: integration(); return;
    case 2:
    case 6:
    case 61:
    case 62: matrix(); return;
    case 50:
    case 51: rscsnl(c, ndim); return;
    case 63: water_column(); return;
    case 7:
    case 71:
    case 72:
    case 73: results(); return;
    case 711: point_strains(); return;
    case 74:
        depth_values();
        rscsnl(c, ndim);
        return;
    case 79:
        // The stresses of the points are the first half of each point's
        // record of the state vector.
        corflu(c.kprop, c.nodes, c.vprel, c.vpree, c.vcore, c.vint, c.vpts, c.vlong, c.vfe, c.vdle, nno, ndle, c.npi,
               c.nrep, c.krep, c.vrep, icod);
        return;
    case 8: body_forces(); return;
    case 9: stress_forces(); return;
    default: return;
    }
}

} // namespace

void consolidation_increment_stresses(ElementCall &c, int32_t ndim, FView<double> sig) {
    ConsolidationElement e(c, ndim);
    e.increment_stresses(sig);
}

void elem41(ElementCall &c) {
    // Written only when it changes: the next elements' stiffness may run
    // on workers side by side.
    if (plas.imet != 1) plas.imet = 1;
    ConsolidationElement e(c, 2);
    e.run();
}

void elem42(ElementCall &c) {
    // Written only when it changes: the next elements' stiffness may run
    // on workers side by side.
    if (plas.imet != 1) plas.imet = 1;
    ConsolidationElement e(c, 3);
    e.run();
}

bool consolidation_product_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod) {
    if (icod != 61 && icod != 62) return false;
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    return ierr == 0 && (ifam == 41 || ifam == 42) && plas.imet == 1 && kprop(1) != kToolboxModel;
}

} // namespace voran
