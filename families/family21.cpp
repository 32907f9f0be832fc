// Element routine of family 21, the 2D scalar-diffusion elements (DB...)
// with their infinite elements (DBI...), plane (INAT 1) or axisymmetric
// (INAT 2, x the radius); one unknown per node.  Matrices are built full by
// columns and packed to their upper triangle when asse word 1 is 0 (unless
// a non-symmetric diffusion matrix is assembled, record dtnsym).
//
//   ICOD          computes
//   1, 11         integration data vint and NPI (11: reduced rule)
//   2             conductivity K
//   6, 66         K, then vfe = K vdle (6) or K va (66)
//   4             capacity C
//   7, 77         nodal gradients in vpts; 77 also the velocities -K grad u
//                 in vlong (the auxiliary vector va)
//   9, 81         source vector of nodal densities in vdle (9) or of the
//                 uniform density va(1) (81)
//   24            a K + b C (a, b = comat; model 7 scales column j by the
//                 conductivity of node j's state)
//   624           the same with the convection of model 6, then K vdle
//   625, 626      residual a K va + b C vpts
//   2140, 2141    the non-symmetric tangent a (K + K_T) (+ b (C + C_T) for
//                 2141) about the field vlong and the increment vpts
//   244, 2100, 2110, 2111
//                 thermo-hydric and leaching options (not built)
//   other         nothing
#include "families/family21.hpp"
#include "families/family_routines.hpp"
#include "families/records.hpp"
#include "families/solids.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/integration.hpp"
#include "fe/recovery.hpp"
#include "kernel/stop.hpp"
#include "model/records.hpp"
#include "modules/records.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr std::string_view kInfiniteAxisymmetric = "LE PROBLEME INFINI AXI N'EST PAS ENCORE IMPLEMENTE";

bool symmetric_assembly() { return asse.nsym == 0 && dtnsym.value != 1; }
void pack(FView<double> vke, int32_t ndle) {
    if (asse.nsym == 0) comp(vke, ndle);
}

// The frost law assembles a unit conductivity and scales the columns of the
// full matrix afterwards: only the non-symmetric assembly of GELS keeps it.
void require_frost_assembly(int32_t imod) {
    if (imod == 7 && symmetric_assembly())
        refuse_diffusion_group("ELEM21", "le modele 7 (gel des sols) demande l assemblage non symetrique du module GELS",
                               "material model 7 (soil freezing) needs the non-symmetric assembly of module GELS");
}

// One element of family 21 with its integration data.
struct Element21 {
    FView<int32_t> kprop, nodes, kloce;
    FView<double> vprop, vcore, vdle, va;
    int32_t nnel, ndle, npi, icod, imod, inat;
    std::string_view type;
    bool infinite;
    VintParts v;
    int32_t idist = 1; // distortion flag (drocou) of a finite element

    Element21(FView<int32_t> kprop_, FView<int32_t> nodes_, FView<int32_t> kloce_, FView<double> vprop_,
              FView<double> vcore_, FView<double> vdle_, FView<double> va_, FView<double> vint, int32_t nnel_,
              int32_t ndle_, int32_t npi_, std::string_view type_, int32_t icod_)
        : kprop(kprop_), nodes(nodes_), kloce(kloce_), vprop(vprop_), vcore(vcore_), vdle(vdle_), va(va_),
          nnel(nnel_), ndle(ndle_), npi(npi_), icod(icod_), imod(kprop_(1)), inat(kprop_(2)),
          type(type_), infinite(type_.substr(0, 3) == "DBI"), v(vint_parts(vint, 2, nnel_, npi_, infinite)) {
        if (!infinite) drocou(vcore, v.vdn, 2, idist, nnel, npi);
    }

    int32_t entry_ldk() const { return tabulated_model(imod) ? kprop(3) : 0; }
    int32_t axisymmetric() const { return inat == 2 ? 1 : 0; }

    // K into m (ndle x ndle, full); the field evaluated into tk.
    void conductivity(FView<double> m, FView<double> tk, int32_t &ldk) const {
        ldk = entry_ldk();
        calk21(tk, nodes, vprop, vcore, v.vn, vdle, va, inat, imod, ldk, nnel, npi, icod);
        if (infinite) {
            if (inat == 2) stop_at_once({" " + std::string(kInfiniteAxisymmetric)});
            kisoi(m, vcore, v.w, v.vdn, v.vdm, v.vdd, tk, ndle, 2, ldk, nnel, npi);
        } else if (inat == 1) {
            kiso(m, vcore, v.w, v.vdn, v.vdd, tk, idist, nnel, ndle, npi, 2, ldk);
        } else if (inat == 2) {
            kaxi(m, vcore, v.w, v.vn, v.vdn, v.vdd, tk, idist, nnel, ndle, npi, ldk);
        }
    }

    // C into m (ndle x ndle, full).
    void capacity(FView<double> m) const {
        std::array<double, kDiffusionPoints> cap{};
        int32_t ldk = entry_ldk();
        calc21(FView<double>(cap.data(), cap.size()), nodes, vprop, vcore, v.vn, vdle, va, inat, imod, ldk, nnel,
               npi, icod);
        masiso(m, vcore, kloce, v.w, v.vn, infinite ? v.vdm : v.vdn, v.vnn, FView<double>(cap.data(), cap.size()),
               infinite ? 1 : idist, ndle, 1, ldk, axisymmetric(), nnel, npi);
    }

    // The source vector of nodal densities (stride 1) or one density (0).
    void sources(FView<double> vfe, FView<double> density, int32_t stride) const {
        foviso(vfe, vcore, v.w, v.vn, infinite ? v.vdm : v.vdn, density, ndle, 2, 1, stride, axisymmetric(), nnel,
               npi);
    }

    // The convection matrix of model 6 into m from the module's nodal
    // velocities va; false (m not written) for an infinite element or a
    // module that supplies none (a shorter va).
    bool convection(FView<double> m) const {
        if (infinite || va.size() < 2 * int64_t{nnel}) return false;
        if (inat == 1)
            kcviso(m, va, vcore, v.w, v.vn, v.vdn, nnel, ndle, npi, 2);
        else if (inat == 2)
            kcvaxi(m, va, vcore, v.w, v.vn, v.vdn, nnel, ndle, npi, 2);
        else
            return false;
        return true;
    }

    // The tangent of the conductivity into m: int (grad N_i . dK/du grad
    // field) N_j, or the convection of model 6.  False when the element has
    // none (m not written).
    bool conductivity_tangent(FView<double> m, FView<double> field) const {
        if (imod == 6) return convection(m);
        if (infinite || !has_conductivity_law(imod) || (inat != 1 && inat != 2)) return false;
        std::array<double, 4 * kDiffusionPoints> dtk{};
        int32_t ldk = entry_ldk();
        cltk21(FView<double>(dtk.data(), dtk.size()), nodes, vprop, vcore, v.vn, vdle, va, inat, imod, ldk, nnel, npi);
        if (inat == 1)
            ktiso(m, field, vcore, v.w, v.vn, v.vdn, FView<double>(dtk.data(), dtk.size()), nnel, ndle, npi, 2, ldk);
        else
            ktaxi(m, field, vcore, v.w, v.vn, v.vdn, FView<double>(dtk.data(), dtk.size()), nnel, ndle, npi, ldk);
        return true;
    }

    // The tangent of the capacity into m: int (dC/du) delta N_i N_j, delta
    // the increment interpolated at the point.  False when none.
    bool capacity_tangent(FView<double> m, FView<double> increment) const {
        if (infinite || !has_capacity_law(imod)) return false;
        std::array<double, kDiffusionPoints> values{};
        const FView<double> field(values.data(), values.size());
        int32_t ldk = entry_ldk();
        clct21(field, nodes, vprop, vcore, v.vn, vdle, increment, inat, imod, ldk, nnel, npi);
        masiso(m, vcore, kloce, v.w, v.vn, v.vdn, v.vnn, field, idist, ndle, 1, ldk, axisymmetric(), nnel, npi);
        return true;
    }
};

struct TensorField {
    std::array<double, 4 * kDiffusionPoints> values{};
    FView<double> view() { return FView<double>(values.data(), values.size()); }
};

// The mass balance of a capacity matrix c: the sum of the components of
// c vdle.
double capacity_sum(FView<double> c, FView<double> vdle, int32_t ndle) {
    double sum = 0.0;
    for (int32_t i = 1; i <= ndle; ++i)
        for (int32_t j = 1; j <= ndle; ++j) sum += c(j + int64_t{i - 1} * ndle) * vdle(j);
    return sum;
}

void integration(ElementCall &c, bool infinite) {
    std::array<double, 27> xi{}, eta{};
    cpint1(c.nodes, c.npi, c.vint, FView<double>(xi.data(), xi.size()), FView<double>(eta.data(), eta.size()),
           c.icod, c.type);
    const VintParts v = vint_parts(c.vint, 2, c.inel, c.npi, infinite);
    const FView<double> x(xi.data(), xi.size()), y(eta.data(), eta.size());
    if (infinite)
        int1i(c.nodes, v.w, v.vn, v.vdn, v.vdm, v.vdd, v.vnn, x, y, c.kprop, c.inel, c.npi, c.type);
    else
        int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, x, y, c.inel, c.npi, c.type);
}

// Nodal gradients in grad and, with a tensor field, the velocities -K grad u
// in flux.  The shape-function work stays local: vint keeps the element's
// integration data for the elements that follow.
void gradients(const Element21 &e, FView<double> grad, FView<double> flux, FView<double> tk, int32_t ldk,
               int32_t mode) {
    std::array<double, 27> vn{};
    std::array<double, 54> vdn{}, vdm{};
    const FView<double> n(vn.data(), vn.size()), d(vdn.data(), vdn.size()), dm(vdm.data(), vdm.size());
    if (e.infinite)
        grad1i(e.nodes, e.vcore, grad, flux, e.kprop, e.vdle, n, d, dm, tk, ldk, mode, e.nnel, e.npi, e.type);
    else
        grad21(e.nodes, e.vcore, grad, flux, FView<double>(), e.vdle, n, d, tk, ldk, mode, e.nnel, e.npi, e.type);
}

// Frost law (model 7): column j of the full matrix times the conductivity
// of node j's state, unfrozen (V3) at or above the phase-change temperature.
void scale_frost_columns(FView<double> vke, FView<double> vdle, FView<double> vprop, int32_t n) {
    for (int32_t j = 1; j <= n; ++j) {
        const double lambda = vdle(j) >= cphy.freezing ? vprop(3) : vprop(4);
        for (int32_t i = 1; i <= n; ++i) vke(i + int64_t{j - 1} * n) *= lambda;
    }
}

// Options 625 and 626: vfe(1..n) = a K va + b C vpts from two combined
// matrices, comat restored.
void residual(ElementCall &c) {
    const int32_t n = c.idle;
    const double a = comat.a, b = comat.b;
    if (std::fabs(a) > 0.0) {
        comat.b = 0.0;
        rgc21(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, n, c.npi, c.type,
              c.icod);
        comat.b = b;
        multke(c.vke, c.vlong, c.vfe, n);
    } else {
        for (int32_t i = 1; i <= n; ++i) c.vfe(i) = 0.0;
    }
    const FView<double> second = c.vfe.at(n + 1);
    if (std::fabs(b) > 0.0) {
        comat.a = 0.0;
        rgc21(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, n, c.npi, c.type,
              c.icod);
        comat.a = a;
        multke(c.vke, c.vpts, second, n);
    } else {
        for (int32_t i = 1; i <= n; ++i) second(i) = 0.0;
    }
    for (int32_t i = 1; i <= n; ++i) c.vfe(i) += second(i);
}

} // namespace

void rgc21(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va, int32_t nnel, int32_t ndle,
           int32_t npi, std::string_view type, int32_t icod) {
    const int64_t g = int64_t{ndle} * ndle;
    for (int64_t k = 1; k <= 2 * g; ++k) vke(k) = 0.0;
    const Element21 e(kprop, nodes, kloce, vprop, vcore, vdle, va, vint, nnel, ndle, npi, type, icod);
    require_frost_assembly(e.imod);
    const double a = comat.a, b = comat.b;
    const FView<double> second = vke.at(g + 1);
    if (std::fabs(a) > 0.0) {
        TensorField tk;
        int32_t ldk = 0;
        e.conductivity(vke, tk.view(), ldk);
        if (e.imod == 6 && icod == 624 && e.convection(second)) {
            for (int64_t k = 1; k <= g; ++k) {
                vke(k) += second(k);
                second(k) = 0.0;
            }
        }
    }
    if (std::fabs(b) > 0.0) e.capacity(second);
    for (int64_t k = 1; k <= g; ++k) vke(k) = a * vke(k) + b * second(k);
    vizu.mass_balance += capacity_sum(second, vdle, ndle);
    pack(vke, ndle);
}

void rg2141(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop,
            FView<double> vcore, FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va,
            FView<double> vb, int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t icod) {
    const int64_t g = int64_t{ndle} * ndle;
    for (int64_t k = 1; k <= 2 * g; ++k) vke(k) = 0.0;
    const Element21 e(kprop, nodes, kloce, vprop, vcore, vdle, va, vint, nnel, ndle, npi, type, icod);
    const double a = comat.a, b = comat.b;
    const FView<double> second = vke.at(g + 1);
    if (std::fabs(a) > 0.0) {
        TensorField tk;
        int32_t ldk = 0;
        e.conductivity(vke, tk.view(), ldk);
        const bool tangent = e.conductivity_tangent(second, va);
        for (int64_t k = 1; k <= g; ++k) vke(k) = (vke(k) + (tangent ? second(k) : 0.0)) * a;
    }
    if (icod == 2141) {
        e.capacity(second);
        for (int64_t k = 1; k <= g; ++k) vke(k) += b * second(k);
        vizu.mass_balance += capacity_sum(second, vdle, ndle);
        if (e.capacity_tangent(second, vb))
            for (int64_t k = 1; k <= g; ++k) vke(k) += b * second(k);
    }
    pack(vke, ndle);
}

void elem21(ElementCall &c) {
    const int32_t icod = c.icod;
    const bool infinite = c.type.substr(0, 3) == "DBI";
    switch (icod) {
    case 1:
    case 11: integration(c, infinite); return;
    case 2:
    case 6:
    case 66: {
        const Element21 e(c.kprop, c.nodes, c.kloce, c.vprel, c.vcore, c.vdle, c.vlong, c.vint, c.inel, c.idle, c.npi,
                          c.type, icod);
        require_frost_assembly(e.imod);
        TensorField tk;
        int32_t ldk = 0;
        e.conductivity(c.vke, tk.view(), ldk);
        pack(c.vke, c.idle);
        if (icod != 2) multke(c.vke, icod == 6 ? c.vdle : c.vlong, c.vfe, c.idle);
        return;
    }
    case 4: {
        const Element21 e(c.kprop, c.nodes, c.kloce, c.vprel, c.vcore, c.vdle, c.vlong, c.vint, c.inel, c.idle, c.npi,
                          c.type, icod);
        e.capacity(c.vke);
        pack(c.vke, c.idle);
        return;
    }
    case 7:
    case 77: {
        const Element21 e(c.kprop, c.nodes, c.kloce, c.vprel, c.vcore, c.vdle, c.vlong, c.vint, c.inel, c.idle, c.npi,
                          c.type, icod);
        TensorField tk;
        int32_t ldk = e.entry_ldk();
        if (icod == 77) cakn21(tk.view(), c.nodes, c.vprel, c.vcore, c.vdle, c.vlong, e.imod, ldk, c.inel, icod);
        gradients(e, c.vpts, c.vlong, tk.view(), ldk, icod == 77 ? 1 : 0);
        return;
    }
    case 9:
    case 81: {
        const Element21 e(c.kprop, c.nodes, c.kloce, c.vprel, c.vcore, c.vdle, c.vlong, c.vint, c.inel, c.idle, c.npi,
                          c.type, icod);
        e.sources(c.vfe, icod == 9 ? c.vdle : c.vlong, icod == 9 ? 1 : 0);
        return;
    }
    case 24:
        rgc21(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, c.idle, c.npi,
              c.type, icod);
        if (c.kprop(1) == 7) scale_frost_columns(c.vke, c.vdle, c.vprel, c.idle);
        return;
    case 624:
        rgc21(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, c.idle, c.npi,
              c.type, icod);
        multke(c.vke, c.vdle, c.vfe, c.idle);
        return;
    case 625:
    case 626: residual(c); return;
    case 244: not_built("RIG2X");
    case 2140:
    case 2141:
        rg2141(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.vpts, c.inel, c.idle,
               c.npi, c.type, icod);
        return;
    case 2100: not_built("RG2100");
    case 2110: not_built("RG2110");
    case 2111: not_built("RG2111");
    default: return;
    }
}

} // namespace voran
