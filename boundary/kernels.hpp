// The fundamental solutions ("kernels") of the boundary elements and their
// dispatch.  Every family routine takes the same eight arguments:
//
//   kprop  the group's integer properties: (1) the kernel type, (2) INAT,
//          (3) the harmonic n and (4) IND when INAT = 2
//   vprop  the group's real properties: the material constants from (1), the
//          force components of the singular points from noya.noya6 + 1, point
//          after point (component k of point i at noya6 + k + c (i - 1), c the
//          kernel's component count)
//   xs     the singular points, NDIM reals each; xs2 their normals (not read)
//   x      the field point; vn the normal at x (ICAL 1) or the vectors that
//          bound the corner at the node (ICAL 3: 2 x 2 reals in 2D, 3 x 3 in 3D)
//   out    the result: the row rgny.kdly of the kernel (one value for the
//          scalar kernels)
//   is     per singular point, the part of the kernel it contributes:
//          1 all, 0 all but the singular part, 2 the singular part, 3 the
//          coefficient of the singular function, -1 nothing
//
// and the control words of record rgny (ICAL, NPS, NDLY, KDLY).  A distance
// vector d = x - xs(i) runs from the singular point to the field point.
#pragma once

#include "boundary/hankel.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Dispatch by kprop(1): 1 noya01, 2 noya02, 11 and 16 noya11, 12 and 17
// noya12, 21 noya21, 31 to 34 noya31; any other type stops.
void libnoy(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is);

// Type 1: 2D elastostatics, plane strain (INAT 1), plane stress (3) or one
// Fourier harmonic of an axisymmetric body (2).
void noya01(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is);
// Type 2: 3D elastostatics.
void noya02(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is);
// Type 21: 2D steady diffusion (Laplace).
void noya21(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is);
// Types 31 to 34: 2D acoustics at the frequency of record dynf.
void noya31(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is);
// Types 11 and 16: 2D elastodynamics at the frequency of record dynf,
// plane strain (INAT 1), plane stress (3) or anti-plane (4).
void noya11(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is);
// Types 12 and 17: 3D elastodynamics at the frequency of record dynf.
void noya12(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is);

// The kernels of types 1 and 2.  f is vprop from noya6 + 1; the plane
// kernels read 2 components per point, the axisymmetric and 3D ones 3.
// Plane (x, y); axisymmetric (radius, axis) with components 1 radial,
// 2 axial, 3 circumferential; 3D (x, y, z).
void depy1(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
           FView<int32_t> is, int32_t kdly);
void cony1(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
           int32_t nps, FView<int32_t> is, int32_t kdly);
// Row kdly of the plane free term of the sector between a and b into cf(1..2).
void cij1(FView<double> a, FView<double> b, double nu, FView<double> cf, int32_t kdly);
// Harmonic n (cosine terms) of the field of the rings of the singular points.
void depy1a(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
            FView<int32_t> is, int32_t kdly, int32_t n);
void cony1a(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
            int32_t nps, FView<int32_t> is, int32_t kdly, int32_t n);
// The straight segments tangent to the rings, integrated in closed form.
void depy1t(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
            FView<int32_t> is, int32_t kdly);
void cony1t(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
            int32_t nps, FView<int32_t> is, int32_t kdly);
// Row kdly of the axisymmetric free term into cf(1..3).
void cij1a(FView<double> xs, FView<double> a, FView<double> b, double nu, FView<double> cf, int32_t kdly, int32_t n);
void depy2(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
           FView<int32_t> is, int32_t kdly);
void cony2(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
           int32_t nps, FView<int32_t> is, int32_t kdly);
// Row kdly of the free term of the corner spanned by the unit vectors a, b, c.
void cij2(FView<double> a, FView<double> b, FView<double> c, double nu, FView<double> cf, int32_t kdly);

// The kernels of type 21, one source strength per point: f(i).
void depy21(FView<double> xs, FView<double> x, FView<double> out, double k, FView<double> f, int32_t nps,
            FView<int32_t> is);
void cony21(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, FView<double> f, int32_t nps,
            FView<int32_t> is);
// The free term of the sector between a and b into cf(1).
void cij21(FView<double> a, FView<double> b, FView<double> cf);

// The acoustic kernels, one source strength per point f(i), points of 2
// reals (ond31: of codl.ndim reals).  rho and c of the type (complex for
// type 32); Z the surface impedance of types 33 and 34 (other types: Z is
// not written).  The free term cf(1) = theta / (2 pi), cf(2) = 0.
void calson(FView<int32_t> kprop, FView<double> vprop, double omega, Complex &rho, Complex &c);
void calz(FView<int32_t> kprop, FView<double> vprop, double omega, Complex &z);
void depy31(FView<double> xs, FView<double> x, Complex &g, Complex rho, Complex c, double omega, FView<double> f,
            int32_t nps, FView<int32_t> is);
void cony31(FView<double> xs, FView<double> x, FView<double> vn, Complex &q, Complex c, double omega,
            FView<double> f, int32_t nps, FView<int32_t> is);
void cij31(FView<double> a, FView<double> b, FView<double> cf);
// Plane wave of amplitude a and direction alpha (degrees) at the points.
void ond31(FView<double> xs, Complex &p, Complex c, double a, double alpha, double omega, FView<double> f,
           int32_t nps);
// The print of the incident field of an acoustic group.
void impn31(FView<int32_t> kprop, FView<double> vprop);

// The kernels of types 11 and 16.  e and nu are the complex constants of
// tplanc; rho is vprop(1).  The in-plane kernels add row kdly into u(0..1)
// or t(0..1) with the force components f(kdly + 2 (i - 1)); the anti-plane
// ones one value with f(i).
struct ElasticWaves {
    Complex mu, lambda;
    Complex k_s, k_p; // shear and pressure wave numbers
    Complex s;        // c_S / c_P = sqrt((1/2 - nu) / (1 - nu))
};
ElasticWaves elastic_waves(Complex e, Complex nu, double rho, double omega);
// The Young's modulus 9 K* mu* / (3 K* + mu*) of the Zener moduli at omega of
// the constants RO, YOUNG, POISS, Kv, Mv, Ki, Mi in vprop(1..7).
Complex zener_young(FView<double> vprop, double omega);
// E* and nu*: type 16 takes the Zener moduli at omega into E*; INAT 3 turns
// the plane-stress constants into their plane-strain equivalents.
void tplanc(FView<int32_t> kprop, FView<double> vprop, Complex &e, Complex &nu, int32_t inat, double omega);
void depy11(FView<double> xs, FView<double> x, Complex *u, FView<double> vprop, Complex e, Complex nu, double omega,
            FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly);
void cony11(FView<double> xs, FView<double> x, FView<double> vn, Complex *t, FView<double> vprop, Complex e,
            Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly);
void depy51(FView<double> xs, FView<double> x, Complex &u, FView<double> vprop, Complex e, Complex nu, double omega,
            FView<double> f, int32_t nps, FView<int32_t> is);
void cony51(FView<double> xs, FView<double> x, FView<double> vn, Complex &t, FView<double> vprop, Complex e,
            Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is);
// Row kdly of the in-plane free term of the corner between a and b into c(0..1).
void cij11(FView<double> a, FView<double> b, Complex nu, Complex *c, int32_t kdly);

// The incident fields of types 11 and 16 at the singular points xs (codl.ndim
// reals each), weighted by the force components f, NDLY per point (one per
// point for the anti-plane ones); a is the amplitude, theta the angle of
// incidence in degrees, kind 1 P or 2 SV.
void ondp(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
          double omega, FView<double> f, int32_t nps, int32_t kind);
void ondsh(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
           double omega, FView<double> f, int32_t nps);
// The free field of a plane wave at the free surface x2 = 0.
void ondl(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
          double omega, FView<double> f, int32_t nps, int32_t kind);
void ondlsh(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
            double omega, FView<double> f, int32_t nps);
// The displacement u(0..1) at y of ns in-plane point sources (2 coordinates
// each), kind 1 radial or 2 rotational.
void dep11p(FView<double> sources, FView<double> y, Complex *u, FView<double> vprop, Complex e, Complex nu,
            double omega, FView<double> amplitudes, int32_t ns, int32_t kind);
// ICAL 4 and 41: the incident field of the group's description into w(0..1).
void incident_field11(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, Complex e, Complex nu,
                      double omega, Complex *w);
// Refuses a wave or source kind other than 1 and 2 in an in-plane
// description, naming the routine that read it.
void check_incident_kind11(FView<int32_t> kprop, std::string_view routine);
// The print of the incident-field description of a group of type 11 or 16.
void impn11(FView<int32_t> kprop, FView<double> vprop);

// The kernels of types 12 and 17, points of 3 reals, rows kdly of 3 complex
// values; the force components f(3 (i - 1) + kdly).  elac gives E* (the
// Zener modulus for type 17) and the real nu.
void elac(int32_t type, FView<double> vprop, Complex &e, Complex &nu, double omega);
void depy12(FView<double> xs, FView<double> x, Complex *u, FView<double> vprop, Complex e, Complex nu, double omega,
            FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly);
void cony12(FView<double> xs, FView<double> x, FView<double> vn, Complex *t, FView<double> vprop, Complex e,
            Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly);
// Row kdly of the free term of the trihedral corner of the unit vectors a1, a2, a3.
void cij12(FView<double> a1, FView<double> a2, FView<double> a3, Complex nu, Complex *c, int32_t kdly);
// Plane P wave along d and S wave along d polarised along p (both taken
// of unit length, the stored vectors left as given) at the singular points,
// weighted by the force components, NDLY (at most 3) per point.
void ondp3d(FView<double> xs, Complex *u, FView<double> vprop, Complex e, Complex nu, double a, FView<double> d,
            double omega, FView<double> f, int32_t nps);
void onds3d(FView<double> xs, Complex *u, FView<double> vprop, Complex e, Complex nu, double a, FView<double> d,
            FView<double> p, double omega, FView<double> f, int32_t nps);
// Refuses a zero propagation or polarisation vector in the description of a
// group of type 12 or 17, naming the routine that read it.
void check_incident_waves12(FView<int32_t> kprop, FView<double> vprop, std::string_view routine);
// The print of the source description of a group of type 12 or 17.
void impn12(FView<int32_t> kprop, FView<double> vprop);

} // namespace voran
