// One element of the diffusion families 21 (2D, prefix DB) and 22 (3D,
// prefix DT) with its integration data, and the matrices both families form
// from it: the conductivity K, the capacity C, the combined matrix a K + b C
// (a, b = record comat), the non-symmetric tangent and the residual vector.
// Matrices are built full by columns (ndle x ndle) and packed to their upper
// triangle when asse word 1 is 0 (unless record dtnsym asks for a
// non-symmetric diffusion matrix).
//
// Infinite elements (DBI..., DTI...) take the infinite kernels and the
// mapping derivatives of their integration data; they have no convection
// and no tangent terms (their decay laws are linear).  A 2D group is plane
// (INAT 1) or axisymmetric (INAT 2, x the radius); a 3D group has INAT 1.
#pragma once

#include "families/diffusion/diffusion_models.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "records/laws.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran {

struct DiffusionElement;

// Whether an element type of the diffusion families is infinite (DBI...,
// DTI...).
inline bool infinite_type(std::string_view type) { return type.size() > 2 && type[2] == 'I'; }

// A family's combined-matrix routine (rgc21, rgc22) and tangent routine
// (rg2141, rg2242).
using CombinedMatrixRoutine = void (*)(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes,
                                       FView<double> vprop, FView<double> vcore, FView<double> vke,
                                       FView<double> vint, FView<double> vdle, FView<double> va, int32_t nnel,
                                       int32_t ndle, int32_t npi, std::string_view type, int32_t icod);
using TangentRoutine = void (*)(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes,
                                FView<double> vprop, FView<double> vcore, FView<double> vke, FView<double> vint,
                                FView<double> vdle, FView<double> va, FView<double> vb, int32_t nnel, int32_t ndle,
                                int32_t npi, std::string_view type, int32_t icod);

// What a family brings to the options both families answer alike: its
// evaluators of the conductivity tensor (NDIM^2 per point, by columns) and
// of the capacity at the integration points, of their derivatives for the
// tangent (the capacity's times the interpolated increment) and of the
// tensor at the nodes (on entry ldk holds the table size of the tabulated
// models, 0 otherwise; on return the per-point count of the field); its
// integration data, nodal gradients (and velocities -K grad u with a tensor
// field, mode 1), combined matrix and tangent.
struct DiffusionFamily {
    const char *routine; // names the family in its stops
    int32_t ndim;
    void (*conductivity)(const DiffusionElement &e, FView<double> tk, int32_t &ldk);
    void (*capacity)(const DiffusionElement &e, FView<double> capacity, int32_t &ldk);
    void (*conductivity_derivative)(const DiffusionElement &e, FView<double> dtk, int32_t &ldk);
    void (*capacity_derivative)(const DiffusionElement &e, FView<double> values, FView<double> increment,
                                int32_t &ldk);
    void (*nodal_conductivity)(const DiffusionElement &e, FView<double> tk, int32_t &ldk);
    void (*integration)(ElementCall &c, bool infinite);
    void (*gradients)(const DiffusionElement &e, FView<double> grad, FView<double> flux, FView<double> tk,
                      int32_t ldk, int32_t mode);
    CombinedMatrixRoutine combined;
    TangentRoutine tangent;
};

// A tensor field with room for the 3D tensors of every point.
struct TensorField {
    std::array<double, 9 * kDiffusionPoints> values{};
    FView<double> view() { return FView<double>(values.data(), values.size()); }
};

struct DiffusionElement {
    const DiffusionFamily &family;
    FView<int32_t> kprop, nodes, kloce;
    FView<double> vprop, vcore, vdle, va;
    int32_t nnel, ndle, npi, icod, imod, inat;
    std::string_view type;
    bool infinite;
    VintParts v;
    int32_t idist = 1; // distortion flag (drocou) of a finite element

    DiffusionElement(const DiffusionFamily &family_, FView<int32_t> kprop_, FView<int32_t> nodes_,
                     FView<int32_t> kloce_, FView<double> vprop_, FView<double> vcore_, FView<double> vdle_,
                     FView<double> va_, FView<double> vint, int32_t nnel_, int32_t ndle_, int32_t npi_,
                     std::string_view type_, int32_t icod_);
    // The element of an element call (va the call's auxiliary vector vlong).
    DiffusionElement(const DiffusionFamily &family_, const ElementCall &c);

    int32_t ndim() const { return family.ndim; }
    int32_t entry_ldk() const { return tabulated_model(imod) ? kprop(3) : 0; }
    int32_t axisymmetric() const { return inat == 2 ? 1 : 0; }

    // K into m (full), the field evaluated into tk.
    void conductivity(FView<double> m, FView<double> tk, int32_t &ldk) const;
    // C into m (full).
    void capacity(FView<double> m) const;
    // The same on a mesh of ndim dimensions (that of Jacobian's sums), the
    // element mass into `mass`: no record written.
    void capacity_in(FView<double> m, int32_t ndim, double &mass) const;
    // The source vector of nodal densities (stride 1) or one density (0).
    void sources(FView<double> vfe, FView<double> density, int32_t stride) const;
    // The convection matrix of model 6 from the module's nodal velocities
    // va (NDIM per node); false, m not written, for an infinite element or
    // a module that supplies none (a shorter va).
    bool convection(FView<double> m) const;
    // int (grad N_i . dK/du grad field) N_j (or the convection of model 6);
    // false, m not written, when the element has none.
    bool conductivity_tangent(FView<double> m, FView<double> field) const;
    // int (dC/du) delta N_i N_j, delta the increment at the point; false
    // when none.
    bool capacity_tangent(FView<double> m, FView<double> increment) const;
    // The frost law (model 7) scales the columns of the full matrix: it
    // needs the non-symmetric assembly of module GELS.
    void require_frost_assembly() const;
};

// a K + b C into vke (room for 2 ndle^2, the second half is work space),
// with the convection of model 6 under option 624; adds the element's sum
// of C u to vizu word 2.
void combined_matrix(const DiffusionElement &e, FView<double> vke);
// K + C into vke (room for 2 ndle^2), full by columns, for the element's own
// dimension: the matrix of combined_matrix with a = b = 1 on a mesh of that
// dimension, left unpacked, and no record written.
void conductivity_plus_capacity(const DiffusionElement &e, FView<double> vke);
// Option 2140 a (K + K_T), option 2141 also b (C + C_T) and the sum of C u
// to vizu word 2; K_T about the field va, C_T with the increment vb.
void tangent_matrix(const DiffusionElement &e, FView<double> vke, FView<double> vb);

// Frost law: column j of the full matrix times the conductivity of node j's
// state, unfrozen (V3) at or above the phase-change temperature.
void scale_frost_columns(FView<double> vke, FView<double> vdle, FView<double> vprop, int32_t n);

// The options both families answer alike (their table in the family
// files): 1 the integration data, 2, 6 and 66 the conductivity (and K vdle,
// K va), 4 the capacity, 7 and 77 the nodal gradients (and velocities), 9
// and 81 the source vectors, 24 and 624 the combined matrix (and its
// product with vdle), 625 and 626 the residual a K va + b C vpts from two
// combined matrices (comat restored), 2140 and 2141 the tangent.  False,
// nothing done, for another option.
bool diffusion_option(const DiffusionFamily &family, ElementCall &c);

// The mass balance of a full capacity matrix c: the sum of the components
// of c vdle.
double capacity_sum(FView<double> c, FView<double> vdle, int32_t ndle);

// Packs vke to its upper triangle when asse word 1 is 0.
void pack_element_matrix(FView<double> vke, int32_t ndle);

} // namespace voran
