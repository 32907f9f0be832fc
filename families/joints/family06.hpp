// Interface elements of family 6 (prefix FD): FDQ6 in 2D, FDP12 (triangular
// faces) and FDH16 (quadrilateral faces) in 3D.  Each element joins two
// coincident faces; face 1 holds the first corners, face 2 the corners
// facing them, and the jump is face 2 minus face 1.  The element is computed
// as a thin layer: face 2 is placed at the reference thickness E (tact1
// word 3) from face 1 along the unit normals of the points.
//
// The contact library and the probabilistic cracking module call these
// routines directly besides elem06.  Point states (JPROC) come in tact2
// words 3 to 11; closing fractions go to tact1 and tact2.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// The shape by characters 3 to 5 of the type name: "P12", "H16", anything
// else the 2D FDQ6.
enum class InterfaceShape { Q6, P12, H16 };
InterfaceShape interface_shape(std::string_view type);
// Contact points of a shape: 3, 6 or 9.
int32_t interface_points(InterfaceShape shape);

// The marker of a point without a node (the centre point 5 of FDH16).
inline constexpr int32_t kNoNode = 100000;
// The node pair of each contact point (face-1 node, face-2 node), as
// positions in the element's connectivity, point by point.
inline constexpr std::array<int32_t, 3> ni6{1, 5, 2}, ns6{4, 6, 3};
inline constexpr std::array<int32_t, 6> ni12{7, 8, 9, 3, 1, 2}, ns12{10, 11, 12, 6, 4, 5};
inline constexpr std::array<int32_t, 9> ni16{1, 9, 2, 12, kNoNode, 10, 4, 11, 3};
inline constexpr std::array<int32_t, 9> ns16{5, 13, 6, 16, kNoNode, 14, 8, 15, 7};
// The face-1 and face-2 nodes of point k (1-based) of a shape.
int32_t lower_node(InterfaceShape shape, int32_t k);
int32_t upper_node(InterfaceShape shape, int32_t k);

// Reference coordinates of the points: xi of the FDQ6 points, (xi, eta) of
// the FDH16 grid (xi fastest).
inline constexpr std::array<double, 3> xsi{-1.0, 0.0, 1.0};
inline double fdh16_xi(int32_t k) { return xsi[static_cast<std::size_t>((k - 1) % 3)]; }
inline double fdh16_eta(int32_t k) { return xsi[static_cast<std::size_t>((k - 1) / 3)]; }

// Integration data of an element of type TYPE with NPG points (3, 6 or 9):
// weights W, shape functions SF (per point, node by node) and reference
// derivatives DSF (per point, NDIM per node), all on the mid-surface of the
// layer.  METHOD 1 is the only one; FDH16 with another stops the run.  In
// 2D INAT 2 takes NPG closed Newton-Cotes points, any other INAT 3.
void int6(FView<double> w, FView<double> sf, FView<double> dsf, FView<int32_t> nodes, int32_t inat, int32_t method,
          int32_t npg, std::string_view type);

// Places face 2 of the element at E (tact1 word 3) from face 1 in X (NDIM
// reals per node): along the point normals (NDIM per point) for FDQ6 and
// FDH16, along the normals of the face-1 nodes computed here for FDP12.  In
// axisymmetry (NDIM 2, INAT 2) no radius is left below 0.  Another shape
// stops the run.
void coor06(FView<double> x, FView<double> normals, FView<int32_t> nodes, int32_t inat, int32_t ndim,
            std::string_view type);

// The local frame (t1, t2, n) of a point from its unit normal n, nine reals.
void repe06(FView<double> n, FView<double> frame);

// Compares the unit vectors V(I + 1 .. I + NDIM) and V(J + 1 .. J + NDIM):
// IRES = +1 or -1 (the sign of their scalar product) when the sine of their
// angle lies between 1e-10 and 0.02, else 0.
void compar(FView<double> v, int64_t i, int64_t j, int32_t &ires, int32_t ndim);

// The smallest admissible root R of A x^2 + B x + C, or of the monic cubic
// x^3 + A2 x^2 + A1 x + A0: roots within 1e-4 of 0 count as 0, negative
// roots are dropped; R = 2 means none.
void resol2(double a, double b, double c, double &r);
void resol3(double a2, double a1, double a0, double &r);

// Closing fraction of open point K of an element over the load step: X the
// node coordinates (faces coincident), U the displacements at the start of
// the step, DU their increment over it (NDIM per node), DSF the reference
// derivatives of point K.  A fraction found goes to tact1 word 6 + K and,
// when it is not above tact1 word 1, to tact1 word 1 with K in tact2 word
// 13 and the event kind in tact1 word 16.  deter2: FDQ6; deter3: a 3D
// element bonded at the start (type from record eletyp); deterp and deterh:
// FDP12 and FDH16 open at the start.
void deter2(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode);
// deter2 for the end point K of an axisymmetric FDQ6 that lies on the axis
// (axis_far_point gives FAR, the other end point): its gap and increment
// are those of points 2 and FAR extended to r = 0 as a + b r^2, as its
// normal stress is, and its own node pair, which nothing holds, is no
// measure of the contact.
void deter2_axis(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t far,
                 int32_t nnode);
void deter3(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode);
void deterp(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode);
void deterh(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode);

// What the stiffness, stress and force computations read of one element.
struct InterfaceElement {
    FView<int32_t> kprop;   // IMOD, INAT, ITAC
    FView<double> vprop;    // COERI first
    FView<double> vprop2;   // EP (the plane-stress thickness) first
    FView<double> x;        // node coordinates, NDIM per node (face 2 placed)
    FView<double> vint;     // integration data of int6
    FView<double> normals;  // unit normals, NDIM per point
    FView<int32_t> nodes;   // node numbers
    int32_t ndim = 0, nnode = 0, npg = 0;
    std::string type = std::string(8, ' ');

    double weight(int32_t k) const { return vint(k); }
    // Reference derivatives of point k, NDIM per node.
    FView<double> derivatives(int32_t k) const {
        return vint.at(npg + int64_t{npg} * nnode + int64_t{k - 1} * ndim * nnode + 1);
    }
    // Shape-function values of point k, one per node.
    FView<double> shape_values(int32_t k) const { return vint.at(npg + int64_t{k - 1} * nnode + 1); }
};

// Stiffness of the element (codes 2, 21, 22) added to the upper triangle of
// KE (IDLE x IDLE, by columns, zeroed by the caller), by point states, law
// and module; face 2 is placed first (coor06 rewrites e.x).
void rig6(InterfaceElement &e, FView<double> ke, int32_t idle, int32_t icod);
// The opening per unit of slip strain of a 2D point of a Coulomb law (2, 4)
// in a sliding state, tan(psi) with the sign of its slide (3, 5 forward; 4,
// 6 backward); 0 for any other point, in 3D and under PROB.  Its stiffness
// while sliding holds EN - dilation GT, the normal strain less the opening.
double sliding_dilation(const InterfaceElement &e, int32_t state);
// The NC local stresses (2D 0, SN, T; 3D 0, 0, SN, 0, T2, T1) of point k
// from the element's degree-of-freedom values U; in axisymmetry a point on
// the axis, which weighs nothing, takes the normal strain a + b r^2 of the
// element's two other points at r = 0.
void sigloc(const InterfaceElement &e, FView<double> u, int32_t k, FView<double> sig);
// In an axisymmetric FDQ6, the end point k (1 or 3) whose two nodes lie on
// the axis (radii below 1e-5 of the element's largest, single precision,
// as the stiffness takes them): the other end point; 0 for any other point
// or element.
int32_t axis_far_point(const InterfaceElement &e, int32_t k);
// Adds to F (IDLE) the nodal forces of the stresses SIGMA (2 NDIM per point)
// of the points whose stresses are released.
void force6(const InterfaceElement &e, FView<double> sigma, FView<double> f);
// Adds to F (IDLE) the nodal forces of the stresses SIGMA (2 NDIM per point)
// of every point, weighted as rig6 weighs the stiffness (face 2 placed).
void interface_forces(const InterfaceElement &e, FView<double> sigma, FView<double> f);

struct ElementCall;
// The answers of an interface element to DUVU's residual and stress codes
// (50 to 53, 71, 73, 710, 75): point stresses with Coulomb states, kept in the
// element state block after the normals of the points.
void elem06_duvu(ElementCall &c);

} // namespace voran
