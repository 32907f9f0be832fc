// Joint elements of family 16 (prefix EJ): thin layers between two solid
// faces whose behaviour is written in the relative displacement (jump) of
// face 2 over face 1 at each integration point, in the local frame of the
// point: normal opening first, then one (2D) or two (3D) slips.
//
//   type   NDIM  nodes  face 1                 face 2                 points
//   EJQ4   2     4      1, 2                   4, 3                   2
//   EJQ6   2     6      1, 2, middle 5         4, 3, middle 6         3
//   EJP6   3     6      1, 2, 3                4, 5, 6                3
//   EJP12  3     12     1, 2, 3, 7, 8, 9       4, 5, 6, 10, 11, 12    6
//   EJH8   3     8      1 to 4                 5 to 8                 4
//   EJH16  3     16     1 to 4, 9 to 12        5 to 8, 13 to 16       4
//
// Every routine here takes its arrays 1-based, as the element routine hands
// them over; coordinates and degree-of-freedom values are node by node.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

enum class JointShape { None, Q4, Q6, P6, H8, P12, H16 };

// The interpolation of a type by its characters 3 and 4 (or 3 to 5).
JointShape joint_shape(std::string_view type);
// Nodes of a shape, its dimension and integration points.
int32_t joint_node_count(JointShape shape);
int32_t joint_dimension(JointShape shape);
int32_t joint_points(JointShape shape);
// Face sign of node k: -1 on face 1, +1 on face 2.
double joint_face_sign(JointShape shape, int32_t k);

// Local frame of a point: row 1 the unit normal, rows 2 and 3 the tangents.
struct JointFrame {
    std::array<double, 9> a{};
    double &operator()(int32_t i, int32_t j) { return a[static_cast<std::size_t>(3 * (i - 1) + j - 1)]; }
    double operator()(int32_t i, int32_t j) const { return a[static_cast<std::size_t>(3 * (i - 1) + j - 1)]; }
};

// The element whose geometry is computed, for the message of a degenerate
// face; set by the routines that enter the joint computations.
inline int32_t joint_element_in_hand = 0;

// ----------------------------------------------------------- geometry

// The stop of a face of zero length or area, naming the element in hand.
[[noreturn]] void degenerate_joint_face(std::string_view type);

void inter16(double xi, double eta, FView<double> n, FView<double> dn, std::string_view type);
void cpint16(int32_t &npg, FView<double> w, FView<double> xi, FView<double> eta, std::string_view type);
void int16(FView<double> n, FView<double> dn, FView<double> xi, FView<double> eta, int32_t nno, int32_t npg,
           std::string_view type, int32_t ndim);
// dn: the derivatives block of point ip.
void jac16(FView<double> dn, FView<double> coord, double &detj, int32_t ndim, JointFrame &r, int32_t ip, int32_t nno,
           std::string_view type);
void rep16(JointFrame &r, FView<double> coord, int32_t ip, std::string_view type);
double tail16(FView<double> coord, int32_t ndim, int32_t nno);

// ---------------------------------------------------------- stiffness

// The law's elastic stiffnesses of a point in contact (normal, shear);
// zero for a law that is not one of the joints'.
struct JointStiffness {
    double kn = 0.0, kt = 0.0;
};
JointStiffness joint_stiffness(int32_t im, FView<double> p, FView<double> coord, int32_t ndim, int32_t nno);
// Point matrices, NDIM x NDIM per point (by columns), in the local frame.
// im: the effective law (the group's IMOD, 0 for a switched-off element).
void cald16(FView<double> p, FView<double> coord, int32_t im, FView<int32_t> kprop, FView<double> v, FView<double> d,
            int32_t npg, int32_t nno, int32_t ndim);
// The tangent form for the element matrix (Assembly: the points' states and
// divisors are recorded in internal values 5 and 6), for the stress
// increments of a correction solved with that matrix (Residual: the
// recorded ones are used), or alone (Plain).
enum class JointTangentUse { Plain, Assembly, Residual };
void caldp16(FView<double> p, FView<double> coord, int32_t im, FView<int32_t> kprop, FView<double> v, FView<double> d,
             int32_t npg, int32_t nno, int32_t ndim, JointTangentUse use = JointTangentUse::Plain);
// Element matrix, IDLE x IDLE full, from the integration data blocks.
void rigiso16(FView<double> ke, FView<double> coord, FView<double> w, FView<double> n, FView<double> dn,
              FView<double> d, int32_t npg, int32_t nno, int32_t idle, std::string_view type, int32_t inat,
              int32_t ndim);

// --------------------------------------------------------- plasticity

// The state block of an element of npg points: its head the point
// stresses (six per point), from NCONT on six internal values a point
// (state, gap, closing stiffness, sliding divisor, the state and divisor
// of the last matrix), then six more a point for the step in hand: the
// elastic trial stresses (SN, T1, T2), the state and the gap the step
// started from, and the slip direction of the last matrix (3D).
int64_t joint_internal(int32_t p, int32_t k);
int64_t joint_step_value(int32_t p, int32_t k, int32_t npg);

void contr2_ej(int32_t imod, FView<double> sig, FView<double> coord, FView<double> du, FView<double> d, int32_t nno,
               std::string_view type, int32_t ndim);
void contr_ej(int32_t imod, FView<double> p, FView<double> coord, FView<double> sig, FView<double> v,
              FView<double> u, FView<double> d, int32_t nno, std::string_view type, int32_t ndim);
// The elastic trial of every point after the jump of du: when the step
// starts here, from the state the block holds (the stresses of its head,
// or for an open point Kn times its gap, a normal trial that turns
// negative once the faces overlap), else from the trial so far.
void trial_ej(int32_t imod, FView<double> p, FView<double> coord, FView<double> v, FView<double> du, int32_t npg,
              int32_t nno, std::string_view type, int32_t ndim, bool step_starts);
// s: the elastic trial of point ip in, its stresses out; the state, gap
// and closing stiffness recorded in V.
void cplas_ej(int32_t imod, std::array<double, 3> &s, FView<double> p, FView<double> v, int32_t ip, int32_t ndim,
              int32_t npg, JointStiffness k);
// kn_over_kt: the ratio of the law's stiffnesses, which turns the slip of
// a return into the opening that its dilatancy asks for.
void crit10_ej(std::array<double, 3> &s, FView<double> p, int32_t ndim, double &etat, int32_t imod,
               double kn_over_kt);
void proj_ej(double phi, double psi, double c, double rt, std::array<double, 3> &ds, double tau, double sn,
             double &etat, double kn_over_kt);
void rs_ej(FView<int32_t> kprop, FView<double> p, FView<double> coord, FView<double> sigout, FView<double> v,
           FView<double> fe, int32_t npg, int32_t ndim, int32_t icod, int32_t nno, std::string_view type,
           int32_t ndle);

// ----------------------------------------------------------- stresses

void sigini16(FView<double> sig, FView<double> n, FView<double> dn, FView<double> coord, int32_t ndim, int32_t nno,
              int32_t npg, std::string_view type);
void sigini16b(FView<double> sig, FView<double> coord, int32_t ndim, int32_t nno, std::string_view type);
void sigis_ej(FView<double> fe, FView<double> sig, FView<double> coord, int32_t ndle, int32_t nno,
              std::string_view type, int32_t ndim, int32_t stride, int32_t inat);
void sortn16(FView<double> src, int32_t ncomp, FView<double> dst, int32_t npg, int32_t nno, std::string_view type);
void contn16(FView<double> sig, int32_t nno, int32_t npg, std::string_view type);

// ------------------------------------------------ numbering and state

struct NodeElements;
// The numbering check of DUVU's start (see family16_checks.cpp).
void verf_ej(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre,
             const FArray<int32_t> &kprop, const FArray<std::string> &ktype, const FArray<double> &vcorg,
             FView<double> vcore, int32_t nelt, int32_t ncg, FView<double> states, int32_t nstr, int32_t ncont);

} // namespace voran
