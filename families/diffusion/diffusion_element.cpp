// The element matrices shared by the diffusion families 21 and 22.
#include "families/diffusion/diffusion_element.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr std::string_view kInfiniteAxisymmetric = "LE PROBLEME INFINI AXI N'EST PAS ENCORE IMPLEMENTE";

} // namespace

// Adds up all the entries of the product of c and vdle, reading c as a full ndle by ndle square,
// so it must run before pack_element_matrix. With ndle = 2, c = (2, 1, 1, 2) and vdle = (3, 5),
// the rows give 11 and 13 and the sum is 24.
double capacity_sum(FView<double> c, FView<double> vdle, int32_t ndle) {
    double sum = 0.0;
    for (int32_t i = 1; i <= ndle; ++i)
        for (int32_t j = 1; j <= ndle; ++j) sum += c(j + int64_t{i - 1} * ndle) * vdle(j);
    return sum;
}

// Members are initialised in the order of their declaration, not of this list: vint_parts reads
// infinite, so infinite must stay declared ahead of v.
DiffusionElement::DiffusionElement(const DiffusionFamily &family_, FView<int32_t> kprop_, FView<int32_t> nodes_,
                                   FView<int32_t> kloce_, FView<double> vprop_, FView<double> vcore_,
                                   FView<double> vdle_, FView<double> va_, FView<double> vint, int32_t nnel_,
                                   int32_t ndle_, int32_t npi_, std::string_view type_, int32_t icod_)
    : family(family_), kprop(kprop_), nodes(nodes_), kloce(kloce_), vprop(vprop_), vcore(vcore_), vdle(vdle_),
      va(va_), nnel(nnel_), ndle(ndle_), npi(npi_), icod(icod_), imod(kprop_(1)), inat(kprop_(2)), type(type_),
      infinite(infinite_type(type_)),
      v(vint_parts(vint, family_.ndim, nnel_, npi_, infinite)) {
    // Infinite elements skip this step, so idist has no computed value for them: capacity_in
    // passes 1 instead, and the methods that use idist either branch away or return false first.
    if (!infinite) drocou(vcore, v.vdn, family.ndim, idist, nnel, npi);
}

// Here va is the call's vlong, so the convection and tangent terms of an element built this way
// read their nodal field from vlong.
DiffusionElement::DiffusionElement(const DiffusionFamily &family_, const ElementCall &c)
    : DiffusionElement(family_, c.kprop, c.nodes, c.kloce, c.vprel, c.vcore, c.vdle, c.vlong, c.vint, c.inel, c.idle,
                       c.npi, c.type, c.icod) {}

// The family fills tk first, then the integration routine is chosen by mapping and by inat. A
// finite element whose inat is neither 1 nor 2 leaves m as it was, which is why the callers that
// sum matrices clear it beforehand.
void DiffusionElement::conductivity(FView<double> m, FView<double> tk, int32_t &ldk) const {
    ldk = entry_ldk();
    family.conductivity(*this, tk, ldk);
    if (infinite) {
        if (inat == 2) stop_at_once({" " + std::string(kInfiniteAxisymmetric)});
        kisoi(m, vcore, v.w, v.vdn, v.vdm, v.vdd, tk, ndle, ndim(), ldk, nnel, npi);
    } else if (inat == 1) {
        kiso(m, vcore, v.w, v.vdn, v.vdd, tk, idist, nnel, ndle, npi, ndim(), ldk);
    } else if (inat == 2) {
        kaxi(m, vcore, v.w, v.vn, v.vdn, v.vdd, tk, idist, nnel, ndle, npi, ldk);
    }
}

// Hands the shared total calmas.mass to the integration; conductivity_plus_capacity calls
// capacity_in with a local variable instead, so that total is left alone there.
void DiffusionElement::capacity(FView<double> m) const { capacity_in(m, codl.ndim, calmas.mass); }

void DiffusionElement::capacity_in(FView<double> m, int32_t ndim, double &mass) const {
    std::array<double, kDiffusionPoints> values{};
    const FView<double> field(values.data(), values.size());
    int32_t ldk = entry_ldk();
    family.capacity(*this, field, ldk);
    // An infinite element integrates with the Jacobian of its mapping.
    masiso_in(m, vcore, kloce, v.w, v.vn, infinite ? v.vdm : v.vdn, v.vnn, field, infinite ? 1 : idist, ndle, 1, ldk,
              axisymmetric(), nnel, npi, ndim, mass);
}

void DiffusionElement::sources(FView<double> vfe, FView<double> density, int32_t stride) const {
    foviso(vfe, vcore, v.w, v.vn, infinite ? v.vdm : v.vdn, density, ndle, ndim(), 1, stride, axisymmetric(), nnel,
           npi);
}

// Returns false with m untouched when the term does not apply, so the result must be tested before
// m is used. The size test guards the reads of va, which needs ndim values per node: a 2D element
// of 4 nodes needs at least 8.
bool DiffusionElement::convection(FView<double> m) const {
    if (infinite || va.size() < int64_t{ndim()} * nnel) return false;
    if (inat == 1)
        kcviso(m, va, vcore, v.w, v.vn, v.vdn, nnel, ndle, npi, ndim());
    else if (inat == 2)
        kcvaxi(m, va, vcore, v.w, v.vn, v.vdn, nnel, ndle, npi, ndim());
    else
        return false;
    return true;
}

// Model 6 has its convection matrix as its tangent term and ignores field. On false nothing has
// been written to m.
bool DiffusionElement::conductivity_tangent(FView<double> m, FView<double> field) const {
    if (imod == 6) return convection(m);
    if (infinite || !has_conductivity_law(imod) || (inat != 1 && inat != 2)) return false;
    TensorField dtk;
    int32_t ldk = entry_ldk();
    family.conductivity_derivative(*this, dtk.view(), ldk);
    if (inat == 1)
        ktiso(m, field, vcore, v.w, v.vn, v.vdn, dtk.view(), nnel, ndle, npi, ndim(), ldk);
    else
        ktaxi(m, field, vcore, v.w, v.vn, v.vdn, dtk.view(), nnel, ndle, npi, ldk);
    return true;
}

// On false m keeps its earlier contents; in tangent_matrix that is the capacity matrix itself, so
// adding it without the test would count it twice.
bool DiffusionElement::capacity_tangent(FView<double> m, FView<double> increment) const {
    if (infinite || !has_capacity_law(imod)) return false;
    std::array<double, kDiffusionPoints> values{};
    const FView<double> field(values.data(), values.size());
    int32_t ldk = entry_ldk();
    family.capacity_derivative(*this, field, increment, ldk);
    masiso(m, vcore, kloce, v.w, v.vn, v.vdn, v.vnn, field, idist, ndle, 1, ldk, axisymmetric(), nnel, npi);
    return true;
}

void DiffusionElement::require_frost_assembly() const {
    if (imod == 7 && asse.nsym == 0 && dtnsym.value != 1)
        refuse_diffusion_group(family.routine,
                               "le modele 7 (gel des sols) demande l assemblage non symetrique du module GELS",
                               "material model 7 (soil freezing) needs the non-symmetric assembly of module GELS");
}

// Callers do this last, since the sums over k = 1..ndle * ndle and capacity_sum need the full
// square.
void pack_element_matrix(FView<double> vke, int32_t ndle) {
    if (asse.nsym == 0) comp(vke, ndle);
}

// Builds a K + b C in the first ndle * ndle reals of vke and uses the next ndle * ndle as work
// space, so vke must hold twice the square: with ndle = 4, 32 reals, the second block starting at
// 17.
void combined_matrix(const DiffusionElement &e, FView<double> vke) {
    const int32_t ndle = e.ndle;
    const int64_t g = int64_t{ndle} * ndle;
    for (int64_t k = 1; k <= 2 * g; ++k) vke(k) = 0.0;
    e.require_frost_assembly();
    const double a = comat.a, b = comat.b;
    const FView<double> second = vke.at(g + 1);
    if (std::fabs(a) > 0.0) {
        TensorField tk;
        int32_t ldk = 0;
        e.conductivity(vke, tk.view(), ldk);
        // The convection joins K before the scaling by a, and only for option 624.
        if (e.imod == 6 && e.icod == 624 && e.convection(second)) {
            for (int64_t k = 1; k <= g; ++k) {
                vke(k) += second(k);
                // Cleared because with b = 0 the capacity is not computed, and the convection left
                // here would enter the mass balance below.
                second(k) = 0.0;
            }
        }
    }
    if (std::fabs(b) > 0.0) e.capacity(second);
    for (int64_t k = 1; k <= g; ++k) vke(k) = a * vke(k) + b * second(k);
    // The second block is still unscaled, so the balance receives C times vdle without the factor
    // b.
    vizu.mass_balance += capacity_sum(second, e.vdle, ndle);
    pack_element_matrix(vke, ndle);
}

// Gives K + C without the factors of comat, and leaves vke as a full square. It needs the same
// double-length vke as combined_matrix.
void conductivity_plus_capacity(const DiffusionElement &e, FView<double> vke) {
    const int32_t ndle = e.ndle;
    const int64_t g = int64_t{ndle} * ndle;
    for (int64_t k = 1; k <= 2 * g; ++k) vke(k) = 0.0;
    e.require_frost_assembly();
    const FView<double> second = vke.at(g + 1);
    TensorField tk;
    int32_t ldk = 0;
    e.conductivity(vke, tk.view(), ldk);
    double mass = 0.0;
    e.capacity_in(second, e.ndim(), mass);
    for (int64_t k = 1; k <= g; ++k) vke(k) += second(k);
}

void tangent_matrix(const DiffusionElement &e, FView<double> vke, FView<double> vb) {
    const int32_t ndle = e.ndle;
    const int64_t g = int64_t{ndle} * ndle;
    for (int64_t k = 1; k <= 2 * g; ++k) vke(k) = 0.0;
    const double a = comat.a, b = comat.b;
    const FView<double> second = vke.at(g + 1);
    if (std::fabs(a) > 0.0) {
        TensorField tk;
        int32_t ldk = 0;
        e.conductivity(vke, tk.view(), ldk);
        const bool tangent = e.conductivity_tangent(second, e.va);
        // The second block counts only if the tangent call reported that it wrote it.
        for (int64_t k = 1; k <= g; ++k) vke(k) = (vke(k) + (tangent ? second(k) : 0.0)) * a;
    }
    // Option 2140 ends with the conductivity part; 2141 adds the capacity and its tangent.
    if (e.icod == 2141) {
        e.capacity(second);
        for (int64_t k = 1; k <= g; ++k) vke(k) += b * second(k);
        // Taken before capacity_tangent reuses the block, so that the balance sees the capacity
        // matrix alone.
        vizu.mass_balance += capacity_sum(second, e.vdle, ndle);
        if (e.capacity_tangent(second, vb))
            for (int64_t k = 1; k <= g; ++k) vke(k) += b * second(k);
    }
    pack_element_matrix(vke, ndle);
}

void scale_frost_columns(FView<double> vke, FView<double> vdle, FView<double> vprop, int32_t n) {
    for (int32_t j = 1; j <= n; ++j) {
        const double lambda = vdle(j) >= cphy.freezing ? vprop(3) : vprop(4);
        for (int32_t i = 1; i <= n; ++i) vke(i + int64_t{j - 1} * n) *= lambda;
    }
}

namespace {

// Options 625 and 626: vfe(1..n) = a K vlong + b C vpts from two combined
// matrices, comat restored.
void residual_vector(ElementCall &c, CombinedMatrixRoutine rgc) {
    const int32_t n = c.idle;
    const double a = comat.a, b = comat.b;
    if (std::fabs(a) > 0.0) {
        // The routine reads its factors from the shared comat, so a zero b leaves a K alone. The
        // product already contains a and is not scaled again.
        comat.b = 0.0;
        rgc(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, n, c.npi, c.type,
            c.icod);
        // Restored at once, because the second pass needs the true b.
        comat.b = b;
        multke(c.vke, c.vlong, c.vfe, n);
    } else {
        for (int32_t i = 1; i <= n; ++i) c.vfe(i) = 0.0;
    }
    // The second product goes behind the first, so vfe must have room for 2n reals.
    const FView<double> second = c.vfe.at(n + 1);
    if (std::fabs(b) > 0.0) {
        comat.a = 0.0;
        rgc(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, n, c.npi, c.type,
            c.icod);
        comat.a = a;
        multke(c.vke, c.vpts, second, n);
    } else {
        for (int32_t i = 1; i <= n; ++i) second(i) = 0.0;
    }
    for (int32_t i = 1; i <= n; ++i) c.vfe(i) += second(i);
}

} // namespace

// Returns true when the option was handled and false for an unknown one, with nothing changed.
bool diffusion_option(const DiffusionFamily &family, ElementCall &c) {
    const int32_t icod = c.icod;
    switch (icod) {
    case 1: family.integration(c, infinite_type(c.type)); return true;
    case 2:
    case 6:
    case 66: {
        const DiffusionElement e(family, c);
        e.require_frost_assembly();
        TensorField tk;
        int32_t ldk = 0;
        e.conductivity(c.vke, tk.view(), ldk);
        pack_element_matrix(c.vke, c.idle);
        // Option 2 stops at the matrix; 6 multiplies it by vdle and 66 by vlong.
        if (icod != 2) multke(c.vke, icod == 6 ? c.vdle : c.vlong, c.vfe, c.idle);
        return true;
    }
    case 4: {
        const DiffusionElement e(family, c);
        e.capacity(c.vke);
        pack_element_matrix(c.vke, c.idle);
        return true;
    }
    case 7:
    case 77: {
        // Option 7 leaves the tensor field at zero.
        const DiffusionElement e(family, c);
        TensorField tk;
        int32_t ldk = e.entry_ldk();
        if (icod == 77) family.nodal_conductivity(e, tk.view(), ldk);
        family.gradients(e, c.vpts, c.vlong, tk.view(), ldk, icod == 77 ? 1 : 0);
        return true;
    }
    case 9:
    case 81: DiffusionElement(family, c).sources(c.vfe, icod == 9 ? c.vdle : c.vlong, icod == 9 ? 1 : 0); return true;
    case 24:
    case 624:
        family.combined(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, c.idle,
                        c.npi, c.type, icod);
        // Only option 24 scales the columns; option 624 multiplies the matrix as the family's
        // routine returned it.
        if (icod == 24 && c.kprop(1) == 7) scale_frost_columns(c.vke, c.vdle, c.vprel, c.idle);
        if (icod == 624) multke(c.vke, c.vdle, c.vfe, c.idle);
        return true;
    case 625:
    case 626: residual_vector(c, family.combined); return true;
    case 2140:
    case 2141:
        family.tangent(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.vpts, c.inel,
                       c.idle, c.npi, c.type, icod);
        return true;
    default: return false;
    }
}

} // namespace voran
