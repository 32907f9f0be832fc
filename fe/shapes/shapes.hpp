// Shape functions of the element shapes and the reference positions of
// their nodes.  The shape is read from the 8-character type name: the code
// after the two-letter family prefix (Q4, Q8, Q9, QT, QF, Q6, T3, T6, T10,
// T15, KLB2, KLB3 in the plane; H8, H16, H20, H27, HT, P6, P12, P15, P18,
// T4, T10 in solids; IQ6, IT4, IH16, IP12 for infinite elements).
//
// Values: INEL reals in element node order.  Derivatives: node by node,
// (d/dxi, d/deta) in the plane, (d/dxi, d/deta, d/dzeta) in solids.
// Only the first INEL values and derivatives are written.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Plane and line shapes at (xi, eta).  The node list is read only for QT
// (word k = 5..8 is 0 when mid-side node k is absent).  An unknown shape
// stops through errtyp("INTER1", ..., 1, 1).
void inter1(double xi, double eta, FView<int32_t> kn, FView<double> vn, FView<double> vdn, std::string_view type);
// Reference coordinates (xi, eta) of the nodes, node by node; left unchanged
// for a shape without a table here (Q6, KLB2, KLB3, QF outside prefix MB).
void coloc1(FView<int32_t> kn, FView<double> vcoor, std::string_view type);

// Connectivity slots of a shape (the code after the prefix, e.g. MBQ8: 8),
// and how many of them must hold a node: all of them but for the transition
// shapes QT and HT, whose mid-side slots may be empty (node 0).  {0, 0} for
// a code that is no plane, solid or infinite shape of the table above.
struct ShapeSlots {
    int32_t slots = 0;
    int32_t least = 0;
};
ShapeSlots shape_slots(std::string_view type);

// Solid shapes at (xi, eta, zeta).  The node list is read only for HT (word
// k = 9..20 is 0 when edge node k is absent).  Unknown shape: errtyp("INTER2").
void inter2(double xi, double eta, double zeta, FView<int32_t> kn, FView<double> vn, FView<double> vdn,
            std::string_view type);
void coloc2(FView<int32_t> kn, FView<double> vcoor, std::string_view type);

// Side (edge or face) shape functions; the side code is word ipos + 1 of the
// side's node list (2, 32, 33, 34 edges; 3, 6, 4, 8, 9, 99 faces).
void interp(double xi, double eta, FView<double> vn, FView<double> vdn, FView<int32_t> kside, int32_t ipos);
// Derivatives of the side functions of an NNS-node side, NDIM from codl.
void interf(double xi, double eta, FView<double> vdn, int32_t nns);
// Unit normal of a side at each of its nodes (NDIM per node).  vcorg holds
// the model's coordinates, NDIM per node, addressed by node number.
struct Codl;
void normal(FView<double> vcorg, FView<int32_t> kside, FView<double> vnorm, int32_t nns, const Codl &codl_rec);

// Infinite elements: field values and derivatives, and the derivatives of
// the geometric mapping functions.  Word 1 of the group integer properties
// is the decay code (110..113, 210..213).
void intr1i(double xi, double eta, FView<int32_t> kn, FView<double> vn, FView<double> vdn, FView<double> vdm,
            FView<int32_t> kprop, std::string_view type);
void intr2i(double xi, double eta, double zeta, FView<int32_t> kn, FView<double> vn, FView<double> vdn,
            FView<double> vdm, FView<int32_t> kprop, std::string_view type);

} // namespace voran
