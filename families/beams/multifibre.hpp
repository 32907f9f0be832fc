// Multifibre beams: the multifibre groups of family 4 (model 5, routines
// ending in "mf") and the prestressed multifibre beams of family 14
// (routines ending in "14").  A 2-node element whose section is a set of
// fibres, each a bar running the length of the element at its place in the
// section (in family 14 an inclined fibre runs from one place at node 1 to
// another at node 2), each with one of the group's laws.
//
// Group values: KPROP(1) the model (family 4: 5; family 14: 5 to 10 or
// 106), (3) NFIB the fibres, (4) NLOIS the laws, then the law table: law l's
// model number LTYP in KPROP(2l + 3) and the offset of its parameters in
// KPROP(2l + 4) (family 14, model 106: ILOIP in KPROP(5l + 1), the offset in
// KPROP(5l + 4)).  VPE the group's reals from slot 1, the laws' parameters
// (density, Young's modulus, Poisson's ratio first); VPG those from slot
// NCM + 1: g1, g2 the torsion centre (Yc, Zc) in local axes 2, 3, g3 to g5
// the first principal axis of inertia, g6 the pre-rotation about the beam
// axis (degrees), g7 the torsion factor, g8 the polar moment Ip of the
// fibres about the torsion centre, then the fibres from g9: law index, area
// A, y, z (family 14, a fibre of law type 20: law index, A, Y0, Z0, YL, ZL).
//
// Degrees of freedom, internal order: u, v, w, rotations about x, y, z of
// node 1 in local axes (global axes for the element's input and output),
// then of node 2; family 14 then the sliding of the inclined fibres at node 1
// and node 2.  Matrices are full, 12 or 14 square, by columns.
//
// Element stress record: per fibre k a block of 3 NNEL words from
// 3 NNEL (k - 1) + 1: sigma, tau_xy, tau_xz at node 1, then at node 2 (an
// inclined fibre's in its own axes); after the NFIB blocks the end forces N,
// T2, T3, M1, M2, M3 (family 14: and FP, the force of the inclined fibres)
// at node 1, then at node 2.  N is positive in tension, M2 and M3 the
// bending moments about local axes 2 and 3, T2 = -dM3/dx, T3 = dM2/dx.
#pragma once

#include "families/beams/space_beam.hpp"
#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace voran {

// Parameter count of the fibre law of classical model `model` (0: the model
// is not available to the multifibre beams, or outside 1 to 120).
int32_t kel14(int32_t model);

// Law type of an inclined fibre in family 14.
constexpr int32_t kInclinedFibreLaw = 20;

// ------------------------------------------------------------------ group

// Law l of a group: found when 1 <= l <= NLOIS; its model number (the law
// type) and parameter offset, 0 when not found.
struct FibreLaw {
    bool found = false;
    int32_t type = 0;
    int32_t offset = 0;
};

// A fibre of the section: its rank, the VPG slot of its law-index word, its
// law, its area as stored and its places at node 1 (y0, z0) and node 2 (yl,
// zl), the same for a straight fibre.
struct Fibre {
    int32_t rank = 0;
    int64_t start = 0;
    FibreLaw law;
    double area = 0.0, y0 = 0.0, z0 = 0.0, yl = 0.0, zl = 0.0;
    bool inclined = false;
};

// A multifibre group as its routines read it.
struct FibreGroup {
    FView<int32_t> kprop;
    FView<double> vpe, vpg;
    bool prestressed = false; // family 14

    int32_t imod() const { return kprop(1); }
    int32_t nfib() const { return kprop(3); }
    int32_t nlois() const { return kprop(4); }
    double yc() const { return vpg(1); }
    double zc() const { return vpg(2); }
    double torsion_factor() const { return vpg(7); }
    // The element order: 12, or 14 with the sliding degrees of freedom.
    int32_t order() const { return prestressed ? 14 : 12; }
    FibreLaw law(int32_t index) const;
    // The fibres in section order: 4 words each, 6 for an inclined fibre.
    std::vector<Fibre> fibres() const;
    // The fibre of rank `rank` whose entry starts at VPG slot `start`.
    Fibre fibre_at(int64_t start, int32_t rank) const;
    // Density, Young's modulus and Poisson's ratio of a found law.
    double density(const FibreLaw &l) const { return vpe(l.offset + 1); }
    double young(const FibreLaw &l) const { return vpe(l.offset + 2); }
    double poisson(const FibreLaw &l) const { return vpe(l.offset + 3); }
};

// The law index held as a real in a fibre's first word (0 when it is not an
// integer value that fits).
int32_t fibre_law_index(double word);

// -------------------------------------------------------------- geometry

// Element frame: R by rows (x, y, z) and the length L of the chord.
struct FibreFrame {
    BeamAxes axes;
    double l = 0.0;
};
// x from node 1 to node 2; y the first principal axis (g3 to g5) less its
// component along x, normalised, then turned by the pre-rotation g6 to first
// order (y = u + phi z0, z = z0 - phi u, not renormalised).  An axis along
// the beam stops the run.
FibreFrame basomf(FView<double> vcore, FView<double> vpg);
FibreFrame baso14(FView<double> vcore, FView<double> vpg);
// Frame of the current position: the global axes turned by the rotation
// (u(4), u(5), u(6)) of node 1, then carried onto the chord by the smallest
// rotation, then the pre-rotation g6.
FibreFrame lgac14(FView<double> vcore, FView<double> u, FView<double> vpg);

// The sums of a section over its fibres (about the local origin): area,
// first moments, Iy = sum A z^2, Iz = sum A y^2, the product sum A y z, the
// polar moment Ip about the torsion centre, the centroid and the torsion
// factor J / Ip (J = g8, or 4 Iy Iz / (Iy + Iz) when g8 is 0; divided by g7
// when g7 is not 0; 1 when Ip is 0 and g7 is not given).  `defined` is
// false when the factor divides by zero (Iy + Iz = 0 with g8 = 0, or Ip = 0
// with g7 given); the factor is then 1.
struct SectionSums {
    double area = 0.0, ay = 0.0, az = 0.0, iy = 0.0, iz = 0.0, ayz = 0.0, ip = 0.0;
    double yg = 0.0, zg = 0.0;
    double factor = 1.0;
    bool defined = true;
};
SectionSums torsmf(int32_t nfib, FView<double> vpg);
SectionSums tors14(int32_t nfib, FView<int32_t> kprop, FView<double> vpg);
SectionSums section_sums(const FibreGroup &group);

// An inclined fibre's slopes a = (YL - Y0) / L, b = (ZL - Z0) / L, the
// cosine c = 1 / s of its angle with the beam (s = sqrt(1 + a^2 + b^2)) and
// its frame F (rows in local axes: the fibre's direction first).
struct InclinedFibre {
    double a = 0.0, b = 0.0, s = 1.0, c = 1.0;
    std::array<std::array<double, 3>, 3> f{};
};
InclinedFibre inclined_fibre(const Fibre &fibre, double l);

// -------------------------------------------------------------- stiffness

// Fibre matrices per unit A / L, upper triangle of their first 12 rows and
// columns (order 12 for the "mf" routines, 14 for the "14" ones; the rest
// is left as it is): Euler-Bernoulli bending with the warping of the
// torsion centre, E varying linearly from e1 at node 1 to e2 at node 2.
// Straight fibre at (y, z), with the Saint-Venant torsion of G r^2 factor.
void rigcmf(FView<double> k, double l, double y, double z, double yc, double zc, double e1, double e2, double g1,
            double g2, double factor);
void rigc14(FView<double> k, double l, double y, double z, double yc, double zc, double e1, double e2, double g1,
            double g2, double factor);
// Inclined fibre from (y0, z0) to (yl, zl): c^3 times the stiffness of its
// strain along itself, the twist lever's own terms times the factor.
void rigl14(FView<double> k, double l, double y0, double z0, double yl, double zl, double yc, double zc, double e1,
            double e2, double factor);
// Geometric stiffness of a fibre from its stored axial stresses (words 1 and
// 4 of its block from `position` + 1; position += 6): minus the integral of
// N (vf' dvf' + wf' dwf') for the fibre line vf = v - Zc rx, wf = w + Yc rx.
void kgeomf(FView<double> k, double l, FView<double> s, double yc, double zc, int64_t &position);
void kgeo14(FView<double> k, double l, FView<double> s, double yc, double zc, int64_t &position);

// Element stiffness in global axes (ICOD 222: the geometric stiffness of the
// stored fibre stresses s), the sum over the fibres of A / L times their
// matrices; family 14 holds each sliding degree of freedom that nothing
// stiffens.  u: the degree-of-freedom values (family 14, ICOD 22 of models 6
// and 10: the rotation of node 1 for the frame).
void rigmf(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
           FView<double> s, FView<double> k, int32_t icod);
void rig14(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
           FView<double> s, FView<double> k, int32_t icod);

// ---------------------------------------------------- mass and self weight

// Consistent mass in global axes (the fibres' densities from their laws);
// calmas := the element's mass.
void maspmf(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> m);
void masp14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> m);
// Self weight of the body force (3 global values per unit volume) on the
// fibres' areas, in global axes.
void poimf(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body,
           FView<double> f);
void poi14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body,
           FView<double> f);

// ------------------------------------------------- stresses and end forces

// Fibre stresses at both nodes from the degree-of-freedom values u, with
// the shear of torsion (ICOD 71).
void contmf(FView<double> vcore, FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> u,
            FView<double> s, int32_t nnel);
void cont14(FView<double> vcore, FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> u,
            FView<double> s, int32_t nnel);
// Fibre stresses without the shear of torsion, and the end forces (ICOD 7,
// 721; family 14, ICOD 721 of models 6 and 10: with second-order terms).
void conpmf(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
            FView<double> s, int32_t nnel);
void conp14(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
            FView<double> s, int32_t nnel, int32_t icod);
// End forces from the stored fibre stresses of s (ICOD 72); the state's
// words 2C + p (C = cont word 1, p = 1 to NNEL) receive the root of the sum
// over the fibres of sigma^2 + 2 tau_xy^2 + 2 tau_xz^2 of node p from the
// state's second tensor (its words from C + 1).
void contnmf(FView<double> s, FView<double> u, FView<double> vcore, FView<double> state, FView<double> vpe,
             FView<int32_t> kprop, FView<double> vpg, int32_t nnel);
void contn4(FView<double> s, FView<double> u, FView<double> vcore, FView<double> state, FView<double> vpe,
            FView<int32_t> kprop, FView<double> vpg, int32_t nnel);
// End-force terms of one fibre (its entry from VPG slot `fibre` + 1, its
// stresses from s(stress + 1)): n, ty, tz, mx, my, mz at node 1, then at
// node 2 (family 14: then the sliding terms p1, p2).
std::array<double, 12> effomf(int64_t fibre, int64_t stress, FView<double> s, FView<double> vpg,
                              FView<double> vcore);
std::array<double, 14> effo14(int64_t fibre, int64_t stress, FView<int32_t> kprop, FView<double> s,
                              FView<double> vpg, FView<double> vcore);

// The stop of a fibre whose law is not among the group's laws: after four
// blank lines, 15 blanks, "Le modele materiel numero ", the law type and
// `tail`; then "STOP dans " and the routine, `indent` blanks further in;
// then blank lines.  On the listing, and then the screen when `screen_too`;
// the run ends without a message number.
[[noreturn]] void undefined_fibre_law(int32_t type, std::string_view tail, int32_t indent, std::string_view routine,
                                      bool screen_too);

// ---------------------------------------------------- non-linear passes

// A fibre's three stress words from v(offset + 1) as a tensor whose only
// terms are in its first row and column (direction 1), or the tensor
// packed back (any other direction: T11, the means of T12, T21 and of T13,
// T31).
void rvpou(int64_t offset, FView<double> v, Tensor &t, int32_t direction);
// The strain tensor of the fibre whose entry starts at VPG slot `start` at
// point j (1: node 1, 2: node 2) from the values u in global axes (14 in
// internal order, family 14; 12 for the "mf" twin): the axial strain in
// entry 11 and the Saint-Venant shear of the twist (times the torsion
// factor) in entries 12 and 13; an inclined fibre's in its own axes with
// the sliding stretch.
Tensor caldef14(FView<double> vcore, FView<double> u, FView<int32_t> kprop, FView<double> vpg, int64_t start,
                int32_t j);
Tensor caldefmf(FView<double> vcore, FView<double> u, FView<int32_t> kprop, FView<double> vpg, int64_t start,
                int32_t j);
// Update of fibre i (entry at `start`) at its npf points by the integration
// procedure of its law under procedure option iopt: the stress record s0,
// the saved state s (stresses, second tensor, internal variables) read and
// written back.  flag := 1 when the procedure is not the first one (or the
// point is found plastic).  A law without procedure stops the run.
void ctmc14(FView<double> vcore, FView<double> s0, FView<double> s, FView<double> u, FView<double> u2,
            FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, int64_t start, int32_t i, int32_t iopt,
            int32_t npf, int32_t &flag, int32_t icod);
void ctmcmf(FView<double> vcore, FView<double> s0, FView<double> s, FView<double> u, FView<double> u2,
            FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, int64_t start, int32_t i, int32_t iopt,
            int32_t npf, int32_t icod, int32_t &flag);
// The update of a fibre under the concrete-in-dynamics laws (model 106):
// implicit when record exp_ is 0, else explicit (mode 1: the stresses of
// s0 copied to s).
void ctmcci14(FView<double> vcore, FView<double> s0, FView<double> s, FView<double> u, FView<double> u2,
              FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, int64_t start, int32_t i, int32_t mode,
              int32_t npf, int32_t &flag);

// Equivalent nodal forces of one fibre in local axes from its stresses
// st(offset + 1 .. offset + 6): a straight fibre (12 values; family 14 with
// the second-order terms of models 6 and 10 from the local values d), an
// inclined one (12 values, mv its axes by rows).
void vfec14(int32_t imod, double y, double z, double yc, double zc, double a, double l, FView<double> d,
            FView<double> st, int64_t offset, FView<double> f);
void vfecmf(double y, double z, double yc, double zc, double a, double l, FView<double> st, int64_t offset,
            FView<double> f);
void vfel14(double y0, double z0, double yl, double zl, double yc, double zc, double a, double l,
            const std::array<std::array<double, 3>, 3> &mv, FView<double> st, int64_t offset, FView<double> f);
// The forces of the fibre whose entry starts at `start`, in global axes, in
// internal order (14 values, the sliding entries 0; 12 for veimf); the
// stress words from st(offset + 7), offset increased by 6.
void vei14(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
           FView<double> f, FView<double> st, FView<double> state, int64_t start, int64_t &offset, int32_t icod);
void veimf(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
           FView<double> f, FView<double> st, FView<double> state, int64_t fibre, int64_t stress);
// Element residual of option codes 50 to 54 (the update of every fibre but
// under 50; nothing added under 54): the forces of the stresses that the
// method IMET and matini word 1 ask for, in node order (14 values; 12 for
// rsmcmf).  u the values of the pass, u2 the second vector, both in global
// axes and internal order.
void rsmc14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> s0,
            FView<double> s, FView<double> f, FView<double> u, FView<double> u2, int32_t npf, int32_t icod);
void rsmcmf(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> s,
            FView<double> state, FView<double> f, FView<double> u, FView<double> u2, int32_t nnel, int32_t nrep,
            FView<int32_t> krep, FView<double> vrep, int32_t icod);
// Residual of the impact module (option codes 510, 520; model 106 groups).
void rsmcci14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> s0,
              FView<double> s, FView<double> f, FView<double> u, FView<double> u2, int32_t npf, int32_t icod);
// Family 14, model 106: the viscosity parameters of law 51 (PV1, PV2 at
// vprop(offset + 4 + np) and the next) made 1 / (1/PV1 - 1/PV2) and 50 times
// that; PV1 >= PV2 stops.  Other laws: nothing.
void parvs14(FView<double> vprop, int32_t law, int32_t np, int32_t offset);
// The laws of a model-106 group on the listing (nothing when MEXE is 0).
void imp146(FView<int32_t> kprop, FView<double> vprop);
// Option code 91 of family 14: the forces of the stresses of s0 subtracted
// from f (node order).
void internal_fibre_forces14(FView<int32_t> kprop, FView<double> u, FView<double> vpg, FView<double> vcore,
                             FView<double> s0, FView<double> f, int32_t npf);

} // namespace voran
