// The boundary elements of families 31 (2D lines, type prefix FB) and 32
// (3D faces, FT), the integration of the kernels over a boundary element,
// and the geometry helpers that the boundary families share.
//
// Element blocks, as the boundary assembly fills them (m nodes, NDLY
// components per node, NDLE = m NDLY):
//   XE     the node coordinates, NDIM reals per node
//   XS     the current kernel's singular points, NDIM reals each; XS2 their
//          unit normals
//   VINT   w(i), N_k(i), dN_k(i), the shape functions linearised at each node
//          L_jk(i) and the node derivatives N'_k(xi_j) (layouts in family31.cpp and family32.cpp)
//   rank   the rank of each element node among the kernel's singular points
//          (0: not one of them)
//   A      a boundary matrix, NDLY rows of NDLE reals, row after row
// Record rgny gives ICAL, NPS and NDLY and receives KDLY; rgdt words 2 and 3
// the node and degree counts; pint word 2 the point count; eletyp the type.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "model/data_records.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace voran {

// Jacobian of a boundary element at a point: rows 1 to NDIM - 1 the tangent
// vectors dx/dxi (and dx/deta), row NDIM the unit normal; detj its
// determinant (the tangent's length in 2D).  With inv not 0 the inverse goes
// to aj column by column, else the matrix itself.  The node count is rgdt
// word 2.  NDIM other than 2 or 3 stops.
void jacf(FView<double> aj, FView<double> dn, FView<double> xe, double &detj, int32_t inv, int32_t ndim);
// Unit tangents (t, NDIM - 1 of NDIM reals) and unit normal vn of a boundary
// element at a point: in 2D vn = (-t2, t1).
void triedr(FView<double> xe, FView<double> t, FView<double> vn, FView<double> dn, int32_t nnel, int32_t ndim);

// One boundary matrix for the current ICAL: regular integral, and for each
// node of the element that is a singular point the singular correction and
// (traction kernel) the free term.
void rig31(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> a, FView<int32_t> kprop,
           FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn, FView<double> l,
           FView<double> e, FView<int32_t> rank, int32_t ndim);
// The regular integral into a: with the element's own rule, or, with fitted
// on a face (NDIM = 3), the rule fitted to the kernel's singular points.
void rignum(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> a, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn, FView<int32_t> is, int32_t ndim,
            bool fitted);
// The singular correction at the singular node s (closed form less the
// element's rule), the closed form alone, and the free term at node s.
void rigco2(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> l, FView<double> e, FView<int32_t> rank,
            int32_t ndim, int32_t s);
void rigan(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
           FView<double> vprop, FView<double> w, FView<double> l, FView<double> e, FView<int32_t> rank, int32_t ndim,
           int32_t s);
void riglib(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> l, FView<double> e, FView<int32_t> rank,
            int32_t ndim, int32_t s);
// The vectors that bound the element's corner at its node s for the free
// term (2 vectors in 2D, 3 in 3D); xs2 is the normal of the singular point
// that coincides with node s.
void aretes(FView<double> xe, FView<double> xs2, int32_t s, FView<double> vn, int32_t ndim);
// v(1..NDLY) = the integral of the kernel times the nodal values u (NDLE
// reals) interpolated over the element; for points off the element (a face
// by the rule fitted to the kernel's singular points).
void dep31(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> u, FView<double> v,
           FView<int32_t> kprop, FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn,
           int32_t ndim);

// Family 31.  kel31: the number of real parameters of a kernel type (0: not
// available in the family).  kdl31: its degrees of freedom per node.
int32_t kel31(int32_t imod);
int32_t kdl31(int32_t imod);
// Prints the kernel characteristics of a boundary-element group (families
// 31 to 33); a kernel type it does not list stops.
void impnoy(FView<int32_t> kprop, FView<double> vprop);
// Blocks 2 to 5 of VINT from the npg abscissae xg; one point by inte31.
void int31(FView<double> n, FView<double> dn, FView<double> l, FView<double> e, FView<double> xg, int32_t nnel,
           int32_t npg, std::string_view type);
void inte31(double xi, FView<double> n, FView<double> dn, FView<double> l, FView<double> e, std::string_view type);

// What families 31 and 32 share.  The not-available stop of a kernel type
// ("Le modele numero ..."); the numbering print of a group's elements; the
// boundary matrices (ICOD 2, 20 to 29) and the value at the kernel point
// (ICOD 6, 60 to 69) of an element whose records rgdt and eletyp are set,
// with the coordinates in NDIM reals per point and the integration blocks
// w, N, dN, L and E: false for any other option code.
[[noreturn]] void kernel_not_available(int32_t imod);
// The stop of a Fourier decomposition flag other than +1 or -1.
[[noreturn]] void decomposition_error();
// "CALCUL EN" and the name of the problem kind kprop(2) of a kernel record,
// with the Fourier mode of an axisymmetric one (its flag checked).
void print_problem_kind(FView<int32_t> kprop);
// The integration blocks of VINT for npg points of an element of m nodes in
// NDIM dimensions: the weights, N (npg·m), dN ((NDIM − 1)·npg·m), L
// (npg·m·m) and E.
struct IntegrationBlocks {
    FView<double> w, sf, df, lf, ef;
};
IntegrationBlocks integration_blocks(FView<double> vint, int32_t npg, int32_t m, int32_t ndim);
void print_group_numbering(const GroupReaderCall &c);
bool boundary_element_option(ElementCall &c, int32_t ndim, FView<double> w, FView<double> sf, FView<double> df,
                             FView<double> lf, FView<double> ef);

// Family 32.  kel32: the number of real parameters of a kernel type (0: not
// available in the family).  kdl32: its degrees of freedom per node.
int32_t kel32(int32_t imod);
int32_t kdl32(int32_t imod);
// The face rule of the current type (eletyp): npg (3 for "T3", 4 for
// "Q4"), the weights w and the points (xi, eta).
void pint32(int32_t &npg, FView<double> w, FView<double> xi, FView<double> eta);
// Blocks 2 to 5 of VINT at the pint word 2 points (xi, eta), rgdt word 2
// nodes; one point by inte32.
void int32(FView<double> n, FView<double> dn, FView<double> l, FView<double> e, FView<double> xi, FView<double> eta,
           int32_t ndim);
void inte32(double xi, double eta, FView<double> n, FView<double> dn, FView<double> l, FView<double> e);

// Family 33 (FS special elements).  lecrv: n reals of the data (one record
// over as many lines as it needs) written as one record on a new scratch
// file, whose unit it returns.  pass2: the nn x nn line matrix of a segment
// of length dl (nn 2 or 3; zeros otherwise).  calk33: the packed transfer
// matrix of ne sub-elements of nn local nodes ktrav, written on unit.
// impf33: the print of an F group's source data by its kernel family.
// rig33: the rows of the kernel's node of the element matrix (rgny ICAL 1,
// scaled by the type letter) or the transfer matrix (ICAL 2) into b; fg33
// and calf33: the right-hand side of an F element, given or the incident
// field of its kernel; ligni: row i of a packed symmetric matrix.
int32_t lecrv(const RecordPlace &place, std::string_view label, int64_t n);
void pass2(double dl, int32_t nn, FView<double> rm);
void calk33(int32_t ne, int32_t nn, double dl, FView<int32_t> ktrav, int32_t unit);
void impf33(FView<int32_t> kprop, FView<double> vprop);
void rig33(FView<double> b, FView<int32_t> kprop, FView<int32_t> ranks);
void fg33(FView<double> xs, FView<double> xs2, FView<double> vfe, FView<int32_t> kprop, FView<double> vprop,
          FView<int32_t> ranks);
void calf33(FView<double> xs, FView<double> xs2, FView<double> vfe, FView<int32_t> kprop, FView<double> vprop);
void ligni(FView<double> row, const std::vector<double> &a, int32_t i, int32_t ndle);

// The frames of an element matrix (ndly rows of ndle columns, row by row):
// mode 1 the nodal frames of record crep, any other mode the frames of the
// secondary unknowns of record cred.  The columns of a frame node's
// unknowns become their products with the frame's rotation P (values on
// the global axes = P times those on the node's axes); a one-row matrix in
// 2D changes the sign of the node's column.  Built in equa_assembly.cpp.
void charef(FView<double> a, int32_t ndle, int32_t ndly, int32_t ndim, int32_t mode);
// The values of an element's unknowns on the frames of record crep (mode 1)
// or cred (other modes) turned to the global axes: each frame node's
// values become P times them, P the rotation of charef for a matrix of
// ndly rows, so that the turned values and the turned columns of charef
// give the same products.  Built in equa_assembly.cpp.
void frame_values(FView<double> v, int32_t ndly, int32_t ndim, int32_t mode);

} // namespace voran
