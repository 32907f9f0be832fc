// Element routines of the damage-with-diffusion families 61 (elem61, prefix
// GB, 2D) and 62 (elem62, prefix GT, 3D).  Unknowns per node: the
// displacements, then the integrity phi.
//
//   ICOD        computes
//   1, 11       integration data vint and NPI (11: reduced rule)
//   2           int B^T (phi D0) B of the displacements, phi interpolated at
//               each point; the integrity block zero
//   24, 624     comat(1) K + comat(2) C of the integrity (rgc21, rgc22); the
//               displacement block zero; 624 also vfe = A u
//   3           family 61: the mass of the displacements (integrity columns
//               zero); family 62: nothing
//   7, 77       stresses phi_k D0 eps, integrity gradients and velocities
//               -K grad phi at the nodes
//   8, 9        body forces, forces of the stresses of the result records
//               (node order, the integrity entries kept)
//   other       nothing
//
// The matrices leave packed, in component order [u_x.., u_y.., (u_z..,)
// phi..], with the equation numbers turned the same way.  Result records of
// a node: 2D xx, yy, xy, zz, grad phi (2), velocity (2); 3D xx, yy, zz, xy,
// yz, xz, grad phi (3), velocity (3).
#include "families/damage/damage_diffusion.hpp"

#include "families/consolidation/consolidation.hpp"
#include "families/diffusion/family21.hpp"
#include "families/diffusion/family22.hpp"
#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/dense_products.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "fe/recovery.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

constexpr int32_t kMaxNodes = kDamageNodes3d;
constexpr int32_t kMaxDisplacements = 3 * kMaxNodes;
constexpr int32_t kMaxUnknowns = 4 * kMaxNodes;
// Per-point material blocks: 25 points of 25 values in 2D, 27 of 81 in 3D.
constexpr int32_t kBlockRoom = 27 * 81;
// Integer properties handed to the diffusion routines.
constexpr int32_t kLawIntegers = 50;

template <class T, std::size_t N> FView<T> view(std::array<T, N> &a) { return FView<T>(a.data(), N); }

struct Lame {
    double lambda, mu;
};

Lame lame(double e, double nu) { return {e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu)), 0.5 * e / (1.0 + nu)}; }

// The nodal integrity values (value d of each node's block) weighting D0:
// mode 0 one matrix per node, mode 1 one block set per point (phi
// interpolated with vn).  blocks: D0's material blocks (size values).
void weight_by_integrity(FView<double> vdle, FView<double> vn, int32_t d, int32_t mode, FView<double> d0,
                         int32_t d0_count, FView<double> blocks, FView<double> out, int32_t size, int32_t nnel,
                         int32_t npg) {
    if (mode == 0) {
        for (int32_t k = 1; k <= nnel; ++k) {
            const double phi = vdle(int64_t(k) * d);
            const int64_t o = int64_t(k - 1) * size;
            for (int32_t t = 1; t <= size; ++t) out(o + t) = t <= d0_count ? phi * d0(t) : 0.0;
        }
        return;
    }
    for (int32_t i = 1; i <= npg; ++i) {
        double phi = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) phi += vn(int64_t(i - 1) * nnel + k) * vdle(int64_t(k) * d);
        const int64_t o = int64_t(i - 1) * size;
        for (int32_t t = 1; t <= size; ++t) out(o + t) = phi * blocks(t);
    }
}

// A sub-matrix on the listing when the debug level is above 11: its title,
// then the n x n values column by column.
void debug_matrix(const char *title, FView<double> m, int32_t n) {
    if (esdbg.mdbg <= 11) return;
    lwrite(esexe.listing_unit, std::string(title));
    FItems values;
    for (int64_t k = 1; k <= int64_t(n) * n; ++k) values.emplace_back(m(k));
    fwrite_items(esexe.listing_unit, "(1X,8E12.4)", values);
}

// rig61 (ndim 2) and rig62 (ndim 3).
void damage_matrix(ElementCall &c, int32_t ndim) {
    const bool plane = ndim == 2;
    const char *routine = plane ? "RIG61" : "RIG62";
    const int32_t n = c.inel, capacity = plane ? kDamageNodes2d : kDamageNodes3d;
    if (n > capacity) ertblo(routine, "NNO", n, capacity);
    const int32_t nd = ndim * n, d = ndim + 1, ndle = d * n, npi = c.npi, icod = c.icod;
    const int32_t inat = plane ? c.kprop(2) : 1;
    for (int64_t k = 1; k <= int64_t(ndle) * ndle; ++k) c.vke(k) = 0.0;
    const auto A = [&](int32_t i, int32_t j) -> double & { return c.vke(i + int64_t(j - 1) * ndle); };
    std::array<int32_t, kMaxUnknowns> loce{};
    for (int32_t i = 1; i <= ndle; ++i) loce[std::size_t(i - 1)] = c.kloce(i);
    const VintParts v = vint_parts(c.vint, ndim, n, npi, false);
    int32_t idist = 0;
    drocou(c.vcore, v.vdn, ndim, idist, n, npi);

    if (icod == 2) {
        std::array<double, 36> d0{};
        std::array<double, kBlockRoom> blocks{};
        int32_t size = 0;
        if (plane)
            cald61(c.vpree, c.vprel, c.vdle, v.vn, inat, 1, view(d0), view(blocks), size, npi, n);
        else
            cad62t(c.vprel, c.vdle, v.vn, 1, view(d0), view(blocks), size, n, npi);
        std::array<double, kMaxDisplacements * kMaxDisplacements> k{};
        if (inat == 2)
            rigaxi(view(k), c.vcore, view(loce), v.w, v.vn, v.vdn, v.vdd, view(blocks), idist, nd, size, n, npi, asse,
                   icod);
        else
            rigiso(view(k), c.vcore, view(loce), v.w, v.vdn, v.vdd, view(blocks), idist, nd, ndim, size, n, npi, asse,
                   Rgdt{icod, n, ndle});
        // The stiffness routines fill at least the upper triangle.
        for (int32_t j = 1; j <= nd; ++j)
            for (int32_t i = 1; i < j; ++i) k[std::size_t(j - 1 + (i - 1) * nd)] = k[std::size_t(i - 1 + (j - 1) * nd)];
        debug_matrix("rigidite", view(k), nd);
        for (int32_t j = 1; j <= nd; ++j)
            for (int32_t i = 1; i <= nd; ++i) A(i, j) = k[std::size_t(i - 1 + (j - 1) * nd)];
    } else if (icod == 24 || icod == 624) {
        // The diffusion routines read their problem kind from integer
        // property 2 and know plane or 3D (1) and axisymmetric (2)
        // problems: a plane-stress group diffuses in the plane, and a
        // family-62 group, whose word 2 holds no problem kind, in space.
        std::array<int32_t, kLawIntegers> law{};
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(c.kprop.size(), kLawIntegers));
        for (int32_t i = 1; i <= count; ++i) law[std::size_t(i - 1)] = c.kprop(i);
        law[1] = inat == 2 ? 2 : 1;
        const FView<int32_t> law_view(law.data(), count);
        std::array<double, 2 * kMaxNodes * kMaxNodes> m{};
        // Square, not packed, while the routine runs.
        asse.nsym = 1;
        if (plane)
            rgc21(law_view, view(loce), c.nodes, c.vprel.at(4), c.vcore, view(m), c.vint, c.vdle, c.vlong, n, n, npi,
                  c.type, icod);
        else
            rgc22(law_view, view(loce), c.nodes, c.vprel.at(4), c.vcore, view(m), c.vint, c.vdle, c.vlong, n, n, npi,
                  c.type, icod);
        asse.nsym = 0;
        debug_matrix("diffusion", view(m), n);
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) A(nd + i, nd + j) = m[std::size_t(i - 1 + (j - 1) * n)];
    }
    to_component_blocks(c.kloce, d, n);
}

struct DamageElement {
    ElementCall &c;
    int32_t ndim, d, n, ndle, icod, inat, capacity;
    bool plane;
    const char *routine;

    DamageElement(ElementCall &call, int32_t dimension)
        : c(call), ndim(dimension), d(dimension + 1), n(call.inel), ndle((dimension + 1) * call.inel),
          icod(call.icod), inat(dimension == 2 ? call.kprop(2) : 1),
          capacity(dimension == 2 ? kDamageNodes2d : kDamageNodes3d), plane(dimension == 2),
          routine(dimension == 2 ? "ELEM61" : "ELEM62") {}

    int32_t record_length() const { return plane ? 8 : 12; }
    int32_t stress_count() const { return plane ? 4 : 6; }
    int32_t axisymmetric() const { return inat == 2 ? 1 : 0; }
    bool plane_stress() const { return plane && inat == 3; }
    double thickness() const { return c.vpree(1); }

    void within_capacity() const {
        if (n > capacity) ertblo(routine, "NNO", n, capacity);
    }
    void require(FView<double> t, int64_t need, std::string_view name) const {
        if (t.size() < need) ertblo(routine, name, static_cast<int32_t>(need), static_cast<int32_t>(t.size()));
    }

    void run();
    void matrix();
    void mass();
    void results();
    void forces();
};

void DamageElement::matrix() {
    if (plane)
        rig61(c);
    else
        rig62(c);
    // The frames turn the displacements of a framed node (positions k, n + k
    // [, 2n + k]); its integrity keeps its value.
    if (c.nrep > 0) charep(c.vke, ndle, d, 0, ndim, c.nrep, c.krep, c.vrep);
    comp(c.vke, ndle);
    if (icod == 624) {
        to_component_blocks(c.vdle, d, n);
        multke(c.vke, c.vdle, c.vfe, ndle);
    }
}

void DamageElement::mass() {
    within_capacity();
    const int32_t nd = 2 * n;
    const VintParts v = vint_parts(c.vint, 2, n, c.npi, false);
    int32_t idist = 0;
    drocou(c.vcore, v.vdn, 2, idist, n, c.npi);
    std::array<double, 1> rho{plane_stress() ? c.vprel(1) * thickness() : c.vprel(1)};
    std::array<int32_t, kMaxUnknowns> loce{};
    for (int32_t i = 1; i <= ndle; ++i) loce[std::size_t(i - 1)] = c.kloce(i);
    masiso(c.vke, c.vcore, view(loce), v.w, v.vn, v.vdn, v.vnn, view(rho), idist, nd, 2, 0, axisymmetric(), n,
           c.npi);
    if (c.nrep > 0) charep(c.vke, nd, 2, 0, 2, c.nrep, c.krep, c.vrep);
    comp(c.vke, nd);
    // Packed by columns, the 2n x 2n triangle is the head of the 3n x 3n
    // one: the integrity columns that follow are zero.
    for (int64_t k = int64_t(nd) * (nd + 1) / 2 + 1; k <= int64_t(ndle) * ndle; ++k) c.vke(k) = 0.0;
    to_component_blocks(c.kloce, d, n);
}

void DamageElement::results() {
    within_capacity();
    const int32_t nv = record_length(), ns = stress_count();
    require(c.vpts, int64_t(nv) * n, "VPTS");

    std::array<double, 36> d0{};
    std::array<double, kBlockRoom> dk{};
    int32_t size = 0, flag = 0;
    std::array<double, 9> k{};
    if (plane) {
        cald61(c.vpree, c.vprel, c.vdle, FView<double>(), inat, 0, view(d0), view(dk), size, c.npi, n);
        calk61(view(k), c.vprel, c.kprop, flag);
    } else {
        cad62t(c.vprel, c.vdle, FView<double>(), 0, view(d0), view(dk), size, n, c.npi);
        calk62(view(k), c.vprel, c.kprop, flag);
    }

    std::array<double, kMaxDisplacements> u{};
    std::array<double, kMaxNodes> phi{};
    for (int32_t m = 1; m <= n; ++m) {
        for (int32_t i = 1; i <= ndim; ++i) u[std::size_t((m - 1) * ndim + i - 1)] = c.vdle((m - 1) * d + i);
        phi[std::size_t(m - 1)] = c.vdle(int64_t(m) * d);
    }
    if (c.nrep > 0) tradep(view(u), ndim, ndim, 2, c.nrep, c.krep, c.vrep);

    // Shape-function work of its own: vint keeps the element's integration
    // data for the elements that follow.
    std::array<double, kMaxNodes> vn{};
    std::array<double, kMaxDisplacements> vdn{};
    std::array<double, 6 * kMaxNodes> sig{};
    if (!plane)
        cont2(c.nodes, c.vcore, view(sig), c.kprop, view(u), view(vn), view(vdn), view(dk), size, n, c.type);
    else if (inat == 2)
        cont1a(c.nodes, c.vcore, view(sig), c.kprop, view(u), view(vn), view(vdn), view(dk), size, n, c.type);
    else
        cont1p(c.nodes, c.vcore, view(sig), c.kprop, view(u), view(vn), view(vdn), view(dk), size, n, c.type);

    std::array<double, kMaxDisplacements> gradient{}, velocity{};
    if (plane)
        grad21(c.nodes, c.vcore, view(gradient), view(velocity), FView<double>(), view(phi), view(vn), view(vdn),
               view(k), flag, 1, n, c.npi, c.type);
    else
        grad22(c.nodes, c.vcore, view(gradient), view(velocity), FView<double>(), view(phi), view(vn), view(vdn),
               view(k), flag, 1, n, c.npi, c.type);
    // Argument 12 receives the nodal velocities when the caller gives room.
    if (c.vlong.size() >= int64_t(ndim) * n)
        for (int32_t q = 1; q <= ndim * n; ++q) c.vlong(q) = velocity[std::size_t(q - 1)];

    store_nodal_records(c.vpts, view(sig), view(gradient), view(velocity), ns, ndim, n);
}

void DamageElement::forces() {
    within_capacity();
    const VintParts v = vint_parts(c.vint, ndim, n, c.npi, false);
    std::array<double, kMaxDisplacements> f{};
    if (icod == 8) {
        foviso(view(f), c.vcore, v.w, v.vn, v.vdn, c.vlong, ndim * n, ndim, ndim, 0, axisymmetric(), n, c.npi);
    } else {
        // The stresses of result record i are those of integration point i.
        const int32_t nv = record_length();
        require(c.vpts, int64_t(nv) * c.npi, "VPTS");
        if (axisymmetric() == 1)
            sigaxi(view(f), c.vcore, v.w, v.vn, v.vdn, c.vpts, ndim * n, ndim, nv, stress_count(), n, c.npi);
        else
            sigiso(view(f), c.vcore, v.w, v.vn, v.vdn, c.vpts, ndim * n, ndim, nv, stress_count(), n, c.npi);
    }
    for (int32_t m = 1; m <= n; ++m)
        for (int32_t i = 1; i <= ndim; ++i) c.vfe((m - 1) * d + i) = f[std::size_t((m - 1) * ndim + i - 1)];
    if (plane_stress())
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) *= thickness();
}

void DamageElement::run() {
    switch (icod) {
    case 1:
    case 11:
        within_capacity();
        consolidation_integration(c, ndim);
        return;
    case 2:
    case 24:
    case 624: matrix(); return;
    case 3:
        if (plane) mass();
        return;
    case 7:
    case 77: results(); return;
    case 8:
    case 9: forces(); return;
    default: return;
    }
}

} // namespace

void cald61(FView<double> vpree, FView<double> vprop, FView<double> vdle, FView<double> vn, int32_t inat,
            int32_t mode, FView<double> d0, FView<double> d, int32_t &size, int32_t npg, int32_t nnel) {
    double e = vprop(2), nu = vprop(3);
    if (inat == 3) {
        e = e * (1.0 + 2.0 * nu) / ((1.0 + nu) * (1.0 + nu));
        nu = nu / (1.0 + nu);
    }
    Lame l = lame(e, nu);
    if (mode == 1 && inat == 3) {
        l.lambda *= vpree(1);
        l.mu *= vpree(1);
    }
    const bool axi = inat == 2;
    const int32_t m = axi ? 4 : 3;
    for (int32_t t = 1; t <= m * m; ++t) d0(t) = 0.0;
    const auto D = [&](int32_t i, int32_t j) -> double & { return d0(i + (j - 1) * m); };
    D(1, 1) = D(2, 2) = l.lambda + 2.0 * l.mu;
    D(1, 2) = D(2, 1) = l.lambda;
    D(3, 3) = l.mu;
    if (axi) {
        D(4, 4) = l.lambda + 2.0 * l.mu;
        D(1, 4) = D(4, 1) = D(2, 4) = D(4, 2) = l.lambda;
    }
    size = axi ? 25 : 16;
    // The blocks of rigiso (tables jp) and rigaxi (ja, with the hoop terms).
    std::array<double, 25> blocks{};
    if (mode == 1) blocks_2d(d0, m, axi, view(blocks));
    weight_by_integrity(vdle, vn, 3, mode, d0, m * m, view(blocks), d, size, nnel, npg);
}

void cad62t(FView<double> vprop, FView<double> vdle, FView<double> vn, int32_t mode, FView<double> d0,
            FView<double> d, int32_t &size, int32_t nnel, int32_t npg) {
    const Lame l = lame(vprop(2), vprop(3));
    for (int32_t t = 1; t <= 36; ++t) d0(t) = 0.0;
    for (int32_t i = 1; i <= 3; ++i) {
        for (int32_t j = 1; j <= 3; ++j) d0(i + 6 * (j - 1)) = l.lambda;
        d0(i + 6 * (i - 1)) = l.lambda + 2.0 * l.mu;
        d0(i + 3 + 6 * (i + 2)) = l.mu;
    }
    size = 81;
    // The nine 3 x 3 blocks of rigiso.
    std::array<double, 81> blocks{};
    if (mode == 1) blocks_3d(d0, view(blocks));
    weight_by_integrity(vdle, vn, 4, mode, d0, 36, view(blocks), d, size, nnel, npg);
}

void calk61(FView<double> k, FView<double> vprop, FView<int32_t> kprop, int32_t &flag) {
    flag = 0;
    const int32_t imod = kprop(1);
    const int32_t base = (imod == 1 || imod == 3) ? 4 : imod == 2 ? 8 : 0;
    for (int32_t i = 1; i <= 4; ++i) k(i) = 0.0;
    if (base == 0) return;
    // K = [XKXX, XKXY; XKXY, XKYY].
    k(1) = vprop(base);
    k(2) = k(3) = vprop(base + 2);
    k(4) = vprop(base + 1);
}

void calk62(FView<double> k, FView<double> vprop, FView<int32_t> kprop, int32_t &flag) {
    flag = 0;
    const int32_t imod = kprop(1);
    const int32_t base = (imod == 1 || (imod >= 10 && imod <= 49)) ? 4 : imod == 2 ? 9 : 0;
    if (base == 0) stop_at_once({"CALK62 : cas non prevu"});
    // K = [KX, KXY, KXZ; KXY, KY, KYZ; KXZ, KYZ, KZ] from KX, KY, KZ, KXY, KYZ, KXZ.
    static constexpr int32_t kOffset[9] = {0, 3, 5, 3, 1, 4, 5, 4, 2};
    for (int32_t i = 1; i <= 9; ++i) k(i) = vprop(base + kOffset[i - 1]);
}

void rig61(ElementCall &c) { damage_matrix(c, 2); }

void rig62(ElementCall &c) { damage_matrix(c, 3); }

void elem61(ElementCall &c) {
    DamageElement e(c, 2);
    e.run();
}

void elem62(ElementCall &c) {
    DamageElement e(c, 3);
    e.run();
}

} // namespace voran
