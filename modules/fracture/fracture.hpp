// The fracture library of module MECR: crack tips and their neighbourhoods,
// boundary links and chains of element sets, crack zones and the kept part
// of the model, the degrees of freedom and conditions of the current model,
// the edge loads, the Rice integral and the fatigue function.  It works on
// whatever model it is given (the model of module `model` or a working copy
// of the module), so its arrays are views;
// node coordinates are x, y per node.  Its geometric stops are plain stops
// with a fixed text (status 9999).
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

// Crack tips found by calfon; a crack is identified by its row I (1 to NFON).
inline constexpr int32_t kMaxCracks = 11;

struct Fonfis {
    int32_t nfon = 0;                                     // word 1: NFON, crack tips found
    FArray<int32_t> nofon = FArray<int32_t>(kMaxCracks);  // words 2-12: NOFON(I), tip node of crack I
    FArray<double> hfon = FArray<double>(kMaxCracks);     // the 11 reals after: HFON(I), size of crack I
};
inline Fonfis fonfis;

// Crack state at the start of an increment: 253 reals, then 22 integers.
// Reals: 2I-1, 2I tip x, y; 22+I pattern length L (tip to P5); 33+I pattern
// opening W (P1 to P9); 44+I direction angle in degrees; 55+I+11(c-1)+22(p-1)
// coordinate c of pattern point Pp.  Integers: I the node of P1 (left outer
// lip point), 11+I the node of P9 (right outer lip point).
struct Capf {
    FArray<double> real = FArray<double>(253);
    FArray<int32_t> node = FArray<int32_t>(22);

    double &xypf(int32_t i, int32_t c) { return real(2 * (i - 1) + c); }
    double &length(int32_t i) { return real(22 + i); }
    double &opening(int32_t i) { return real(33 + i); }
    double &angle(int32_t i) { return real(44 + i); }
    double &point(int32_t i, int32_t p, int32_t c) { return real(55 + i + 11 * (c - 1) + 22 * (p - 1)); }
};
inline Capf capf;

// Per crack I: word I its contour node count; 11+I, 22+I the groups of its
// crack-tip elements; 33+I, 44+I the groups of its pattern quadrilaterals;
// 55+I, 66+I its outer lip groups (MBT6).  Word 78: the kept elements.
struct Nstat {
    FArray<int32_t> word = FArray<int32_t>(78);
};
inline Nstat nstat;

// NRL0(3, 11): per entry a crack-tip group and two reference nodes, read by
// the module from its COND block.
struct Prog7 {
    FArray2<int32_t> nrl0 = FArray2<int32_t>(3, kMaxCracks);
};
inline Prog7 prog7;

// Words 2212 + 2(I-1) and 2213 + 2(I-1): the two lip reference nodes of
// crack I.  The words before them belong to the remesher.
struct Cntfis {
    FArray<int32_t> reference = FArray<int32_t>(2212, 2211 + 2 * kMaxCracks);
};
inline Cntfis cntfis;

// Capacity of the link table in records of five integers (set by the driver).
struct Borli {
    int32_t value = 0; // word 1
};
inline Borli borli;

// Sizes of the initial model (elems), and of the kept part rebuilt by the
// crack-zone preparation (elem0).
struct Elems {
    int32_t nelt = 0; // word 1: NELT
    int32_t nnt = 0;  // word 2: NNT
    int32_t ndlt = 0; // word 3: NDLT
};
inline Elems elems;
inline Elems elem0;

// ---------------------------------------------------------------------------
// Element edges, boundary links and chains.

// Local edge table of a shape (characters 3-4 of the type name): per edge
// its two ends and its mid-side node, edges(1..3, k); T6 3 edges, Q8 and Q9
// 4, any other 0.
void liloca(std::string_view type, int32_t &nedge, FArray2<int32_t> &edges);

// Link records (five integers: ends A, B, mid node M, group, kind) of the
// edges of the elements whose value in `groups` is first..last, group after
// group.  Kinds: 0 interior (recorded by the lower element), 1 between two
// groups, 2 boundary, 3 ends shared without the mid node, 4 mid node shared
// without both ends.  kpni holds NNT + 1 pointers.
void cliais(FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, FView<int32_t> groups,
            FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> kliai, int32_t nnt, int32_t nelt, int32_t &nl,
            int32_t last, int32_t first);

// The boundary of the elements marked -1 in `groups` as corner pairs
// (first, second node) from the start of kliai, ordered into chains; NNT and
// NELT from codl and elem.
void calbor(FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, FView<int32_t> groups,
            FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> kliai, int32_t isel, int32_t &npair);

// Orders and orients the n pairs (pairs(2k-1), pairs(2k)) into chains.
void orliai(FView<int32_t> pairs, int32_t n);

// ---------------------------------------------------------------------------
// Crack tips and their neighbourhoods.

// Fills fonfis from the crack-tip elements (type names "RB...") of the
// model given, one tip per group; NELT and NGRPE from elem.
void calfon(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype,
            FView<int32_t> kpgre);

// The tip corner and size of one crack-tip element whose connectivity runs
// from position first to last; vcore its node coordinates.
void calfis(int64_t first, int64_t last, int32_t e, FView<double> vcore, FView<int32_t> knte, int32_t &tip,
            double &size, std::string_view type);

// The neighbourhood of crack i on the ordered pair list: lip nodes, crack
// direction, crack-tip elements on each side (A clockwise, B the other) and,
// when crowns is not 0, their crown records (18 integers per element, 2 x 9
// column by column).
void calcar(FView<double> vcorg, FView<int32_t> pairs, FView<std::string> ktype, FView<int32_t> knte,
            FView<int32_t> kpnte, int32_t npair, int32_t i, double &cosine, double &sine, FView<int32_t> lista,
            FView<int32_t> listb, FView<int32_t> crowna, FView<int32_t> crownb, int32_t &na, int32_t &nb,
            FView<int32_t> lip1, FView<int32_t> lip2, int32_t crowns);

// ---------------------------------------------------------------------------
// Crack zones and the kept part of the model.

// The arrays of one model version, in the order the crack-zone preparation
// passes them.
struct MecrModel {
    FView<double> vcorg;
    FView<int32_t> kpnte, knte, kpgre;
    FView<std::string> ktype;
    FView<int32_t> kdlnc;
    FView<double> vdimp;
    FView<int32_t> krepn;
    FView<double> vrepv;
    FView<int32_t> kneq, kld, knemm;
};

// The work arrays of the crack-zone preparation: the link table, the
// node-to-element table and the three integer work columns (1 kept
// elements, 2 element marks, 3 contour nodes then element states), the
// contour coordinates, and the work mesh that receives the kept part
// (coordinates, pointers, connectivity, groups, types).
struct MecrWork {
    FView<int32_t> kliai, kpni, kni;
    FView<int32_t> column1, column2, column3;
    FView<double> vcsta;
    FView<double> kept_vcorg;
    FView<int32_t> kept_kpnte, kept_knte, kept_kpgre;
    FView<std::string> kept_ktype;
};

// Copies the model into the working copy, describes the pattern of every
// crack, sorts the elements into zones and extracts the kept part into the
// work mesh of `work` (its counts in elem0).  The model is only read: it
// stays the model in force, with its counts, for the modules after MECR.
void premcr(const MecrModel &model, MecrModel &copy, MecrWork &work);

// The pattern of crack i from its outline d (d(1) the tip, P1 = d(12) ...
// P9 = d(4)) into capf, with the checks on its opening and length.
void pattern_state(int32_t i, FView<int32_t> d, FView<double> vcorg);

// Element states (3 crack-tip groups, 2 pattern quadrilaterals, 1 outer lip
// groups, 0 kept) into `states`, the kept elements into `kept` and their
// count into nstat word 78.
void element_states(FView<int32_t> kpgre, int32_t nelt, FView<int32_t> states, FView<int32_t> kept);

// The contour of crack i beyond its pattern: the boundary of its outer lip
// groups from P9 to P1 (nodes, coordinates, count in nstat word i).
void calfrt(FView<double> vcorg, FView<int32_t> kliai, FView<std::string> ktype, FView<int32_t> knte,
            FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> kni, FView<int32_t> kpni,
            FView<int32_t> marks, FView<int32_t> contour, FView<double> vcsta, int32_t i);

// The reference nodes of every crack from the NRL0 entry of its first
// crack-tip group.
void extnrl();

// ---------------------------------------------------------------------------
// Degrees of freedom and conditions of the current model.

// DOF pointers of the current model (NNT from codl, NELT from elem); sets
// codl words 1, 3, 4 and elem word 3.
void conkdl(FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kdlnc, FView<std::string> ktype);

// The frame nodes of the current model from the frame file (x, y per node).
void exchrp(FView<double> vcorg, FView<int32_t> krepn, FView<double> xcl, int32_t nnt, int32_t unit,
            int32_t rewind);

// The zero conditions (kind 0) or imposed values (kind 1) of a condition
// file applied to the current model's DOF flags and values.
void excl1(FView<double> vcorg, FView<double> vtcl, FView<int32_t> ktcl, FView<double> xcl, FView<double> vcl,
           FView<int32_t> kncl, FView<int32_t> kdlnc, int32_t nnt, int32_t unit, int32_t rewind, int32_t kind);

// Adds the nodal forces of the groups stored on `unit` (ended by a group
// word 0) to vfg, each point found on the current model as for excl1; a
// point of no node stops the run.  rewind 0 rewinds the file first.
void exchpo(FView<double> vcorg, FView<double> vfg, FView<double> xcl, FView<double> vcl, FView<int32_t> kncl,
            FView<int32_t> kdlnc, int32_t nnt, int32_t unit, int32_t rewind);

// The arrays of exchrg: the current model (coordinates, pointers,
// connectivity, types, DOF pointers), the load vector and the work arrays.
struct FaceLoadArgs {
    FView<double> vcorg;
    FView<int32_t> kpnte, knte;
    FView<std::string> ktype;
    FView<int32_t> kdlnc;
    FView<double> vfg, vcl, xcl, vint, vcore, vfe;
    FView<int32_t> kloce, knfp;
};

// Adds the face loads of the next set stored on `unit` (the first one,
// file rewound, when set is 0) to vfg: load kind inat (1 and 2 normal, 3
// and 4 along the face; 1 and 3 one value for every point, nvalues 1; 2 and
// 4 one per point, nvalues 0).  Each face goes to an edge of the current
// model: its points to the nodes of an edge that an element runs in the
// listed order, else in the other order; none stops the run.  Every face
// applied is also noted in loaded_faces.
void exchrg(const FaceLoadArgs &a, int32_t nnt, int32_t unit, int32_t ndim, int32_t nvalues, int32_t inat,
            int32_t set);

// The face loads applied to the current model in this increment, as exchrg
// found them: per face its nnf nodes (ends, then the middle node of a face
// of three), its load kind (1, 2 along the right normal of the face's
// direction, 3, 4 along the face) and its intensity at each node.  The
// increment loop empties it before its loads; the fracture parameters read
// it for the work of the loads on the crack faces.
struct LoadedFace {
    int32_t nnf = 0, kind = 0;
    std::array<int32_t, 3> nodes{};
    std::array<double, 3> values{};
};
inline std::vector<LoadedFace> loaded_faces;

// The nodal forces (x, y of each face node) of a loaded face whose nodes
// stand at xy (x, y of each), the traction per unit length of the face in
// that position, 3-point Gauss rule.
void loaded_face_forces(const LoadedFace &face, const std::array<double, 6> &xy, std::array<double, 6> &force);

// The change of the nodal forces of the loaded faces that are edges of an
// element (its n nodes kn at vcore) when its nodes move by w(k) da along
// (c, s): added to df, x components of the n nodes first, then y (the order
// of forvir).  A face moved rigidly changes nothing.
void loaded_face_change(FView<int32_t> kn, int32_t n, FView<double> vcore, FView<double> w, double c, double s,
                        double da, FView<double> df);

// The work rate of the face tractions along the crack direction (c, s)
// about the tip (xt, yt): the sum over the loaded faces of the integral of
// t . du/dx1 q(rho) ds, rho the distance from the tip, q a weight that is
// smooth between the radii of `breaks` (the faces' integrals are cut
// there); u(node, ux, uy) the displacements.  The Rice integral on a path
// about a tip whose faces carry tractions t is J_path minus this work over
// the faces within the path.
double face_traction_work(FView<double> vcorg, const std::function<void(int32_t, double &, double &)> &u, double c,
                          double s, double xt, double yt, const std::vector<double> &breaks,
                          const std::function<double(double)> &q);

// ---------------------------------------------------------------------------
// Edge loads.

// Nodal forces f(c, j) (NDIM per node) of a distributed load on an edge of
// nne nodes (2 or 3): npg points of weights w, shape functions n(k, g) and
// derivatives dn(k, g) along the edge, nodal intensities p(2k - 1); kinds 1
// and 2 act along the right normal, 3 and 4 along the edge; iaxi 1 is
// axisymmetry (2 pi r).
void prs2d(FView<double> f, FView<double> vcore, FView<double> w, FView<double> n, FView<double> dn,
           FView<double> p, int32_t npg, int32_t nne, int32_t kind, int32_t iaxi, int32_t ndim);

// ---------------------------------------------------------------------------
// Stress intensity factors from crack-lip displacements.

// The arrays of the working model that the fracture-parameter routines read
// (arguments 1 to 13 of the lip routines): coordinates, the solution by
// equation, the prescribed values, the real and integer group properties,
// DOF pointers, equation numbers, the ordered pair list and its length, the
// connectivity, type names and groups.
struct LipArgs {
    FView<double> vcorg, solution, prescribed, vprop;
    FView<int32_t> kdlnc, kneq, pairs;
    FView<std::string> ktype;
    FView<int32_t> knte, kpnte, kpgre, kprop;
    int32_t npair = 0;
};

// The elastic constants of one side of a crack: E, nu, INAT, the Kolosov
// constant, the effective modulus E' and the shear modulus.
struct SideMaterial {
    double e = 0.0, nu = 0.0, kappa = 0.0, eprime = 0.0, mu = 0.0;
    int32_t inat = 0;
};

// The constants of group g; INAT 2 stops with the routine's name.
void side_material(FView<double> vprop, FView<int32_t> kprop, int32_t group, std::string_view routine,
                   SideMaterial &m);

// Oscillation index epsilon and compliance factor e of a material pair.
void pair_constants(const SideMaterial &m1, const SideMaterial &m2, double &epsilon, double &e);

// The x and y displacements of a node: solution, prescribed value or 0.
void depoin(FView<double> solution, FView<double> prescribed, FView<int32_t> kneq, FView<int32_t> kdlnc, int32_t node,
            double &ux, double &uy);

// Sets closed to 1 when one of the first four lip pairs of crack i has
// (almost) no relative displacement.
void precal(const LipArgs &a, int32_t i, int32_t &closed);

// K1, K2, the compliance factor e and G = e (K1^2 + K2^2) of crack i from
// its lip displacements.
void kikiil(const LipArgs &a, int32_t i, double &e, double &g, double &k1, double &k2);

// ---------------------------------------------------------------------------
// Virtual crack extension at element level.

// Weights (fraction of the tip's motion per node) and moved coordinates of
// one element (kn its node numbers) when the tip advances by da along
// (c, s): RBT6 and RBQ8 move their tip corner (1) and its two quarter
// points (0.75); MBQ8 moves the nodes moving[0..2] fully and moving[3..4]
// by half; any other type does not move.
void travir(FView<double> vcore, FView<int32_t> kn, std::string_view type, int32_t tip,
            const std::array<int32_t, 5> &moving, double c, double s, double da, FView<double> w, FView<double> moved);

// Delta K_e (2n x 2n, node by node x then y; packed to its upper triangle
// when the matrices are symmetric) of an element of n nodes for the motion
// of weights w; INAT 2 stops.
void rigder(FView<double> vcore, FView<double> moved, double da, double e, double nu, int32_t n, int32_t inat,
            double c, double s, FView<double> dke, FView<double> w, std::string_view type);

// fe = Delta K_e ue, the x components of the n nodes first, then the y.
void forvir(FView<double> dke, FView<double> ue, FView<double> fe, int32_t method, int32_t n);

// Adds such a product into global by equation number (free equations only).
void assvir(FView<double> fe, FView<double> global, FView<int32_t> kn, FView<int32_t> kdlnc, FView<int32_t> kneq);

// ---------------------------------------------------------------------------
// Fracture parameters by virtual crack extension.

// Adds Delta K_e u_e of every crack-tip element of crack i (tip node tip,
// extension da) into work by equation number; set 1 (the crack-tip
// elements) is the only element set.
void calfg(const LipArgs &a, FView<double> work, int32_t i, int32_t tip, double da, int32_t method, int32_t set);

// G = -(u . sum Delta K_e u_e) / (2 da) of crack i; work holds NDLT reals.
void taures(const LipArgs &a, FView<double> work, int32_t i, int32_t tip, double da, int32_t method, int32_t set,
            double &g);

// The near-tip displacement field of a unit K1 (mode 1) or K2 (mode 2) of
// an interface crack at the n nodes kn of an element (x, y per node, global
// frame), on side 1 (list A) or 2 of the crack, the materials those of
// elements mat1 and mat2; e the compliance factor of the pair.
void dlana(FView<double> vcorg, FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kpgre, FView<int32_t> kn,
           int32_t i, double c, double s, int32_t mat1, int32_t mat2, int32_t side, int32_t mode, int32_t n, double &e,
           FView<double> field);

// K1, K2, e and G = e (K1^2 + K2^2) of crack i by the virtual extension da
// of the ring around its crack-tip elements with the auxiliary fields;
// cref the reference amplitude of the extraction.
void kikiig(const LipArgs &a, int32_t i, double da, double cref, int32_t method, double &e, double &g, double &k1,
            double &k2);

// ---------------------------------------------------------------------------
// Circular integration contours.

// The boundary edges of the whole model (links of kind 2 of groups 1 to
// NGRPE) as pairs (first, second node) from the start of kliai, an edge with
// a mid-side node giving its two halves, ordered into chains.
void boundary_pairs(FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, FView<int32_t> kpgre,
                    FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> kliai, int32_t &npair);

// Adjusts the first radius r1 and the number of circles ncir of crack i so
// that its circles (radii r1, r1 + dr, ...) stay clear of the other tips.
void vcont(FView<double> vcorg, int32_t i, int32_t &ncir, double &r1, double dr);

// The nseg + 1 points (x, y) of the circle of radius r around tip i, from
// its crossing with the first lip (the chain leaving the tip) around the
// tip to the crossing with the second lip, and the crack direction (c, s)
// towards the tip; pairs is the ordered boundary pair list.
void concir(FView<double> points, double &c, double &s, double r, int32_t nseg, int32_t npair, FView<int32_t> pairs,
            FView<double> vcorg, int32_t i);

// The walk along a lip from edge `start`: node ia of an edge is matched,
// node ib followed, until a node at distance r or more from the tip (tx, ty);
// inner and outer are the two ends of the last edge walked.
void rechex(FView<double> vcorg, FView<int32_t> pairs, double r, double tx, double ty, int32_t npair, int32_t ia,
            int32_t ib, int32_t start, int32_t &inner, int32_t &outer);

// The crossing (x, y) of the circle of radius r around (tx, ty) with the
// segment from node a to node b.
void rechin(FView<double> vcorg, double tx, double ty, double r, int32_t a, int32_t b, double &x, double &y);

// ---------------------------------------------------------------------------
// Rice integral on contours.

// The arrays of the working model that the Rice integrals read:
// coordinates, element stresses and strains at the element nodes (cont
// word 1 values per element, cont word 2 components per node: xx, yy, xy,
// zz), the smoothed-stress work array, the connectivity, type names and
// groups, the node-to-element table, the candidate work list (NELT), the
// solution by equation, the prescribed values, the DOF pointers and the
// equation numbers.
struct RiceArgs {
    FView<double> vcorg, stresses, strains, smoothed;
    FView<int32_t> knte, kpnte;
    FView<std::string> ktype;
    FView<int32_t> kpgre, kni, kpni, numv;
    FView<double> solution, prescribed;
    FView<int32_t> kdlnc, kneq;
};

// Change to the frame of x1 axis (c, s): kind 1 strains (xx, yy, gamma),
// kind 2 stresses (xx, yy, xy), kind 3 a segment (xa, ya, xb, yb) whose
// first two values become its normal times its length (dy', -dx').
void chgrep(double c, double s, FView<double> v, int32_t kind);

// Natural coordinates (xi, eta) of the point (x, y) in an element of nnel
// nodes (6: MBT6, 8: MBQ8) of coordinates vcore, by Newton's method from
// the centre; fail 1 when it did not converge in eleven corrections.
void corloc(FView<double> vcore, FView<int32_t> kn, int32_t e, double x, double y, double &xi, double &eta,
            int32_t nnel, int32_t &fail, int32_t &iterations);

// The same with the Jacobian checked (a determinant below 1e-15 stops with
// message 700).
void xorloc(FView<double> vcore, FView<int32_t> kn, int32_t e, double x, double y, double &xi, double &eta,
            int32_t nnel, int32_t &fail, int32_t &iterations);

// The smoothed strains and stresses (nc per node, first four components)
// and the derivative du2/dx1 in the crack frame (c, s) at the nodes of
// element e: the means over the elements around each node other than the
// crack-tip elements (type names beginning "R").
void calmoy(const RiceArgs &a, int32_t e, double c, double s, FView<double> strain, FView<double> stress,
            FView<double> derivative);
// The same for the elements of the ring integral.
void ricmoy(const RiceArgs &a, int32_t e, double c, double s, FView<double> strain, FView<double> stress,
            FView<double> derivative);

// The smoothed values (leading dimension nc) interpolated with the shape
// values vn of nnel nodes: strains (4), stresses (4) and the derivative.
void dfcont(FView<double> vn, FView<double> derivative, FView<double> strain, FView<double> stress, int32_t nnel,
            int32_t nc, FView<double> eps, FView<double> sig, double &d);
void dfcon(FView<double> vn, FView<double> derivative, FView<double> strain, FView<double> stress, int32_t nnel,
           int32_t nc, FView<double> eps, FView<double> sig, double &d);

// The Rice integral j along the nseg segments of the points (x, y per
// point) in the crack frame (c, s); failures goes up by one when a point
// lies in no MBT6 or MBQ8 element (j then holds the closed segments).
void ricont(const RiceArgs &a, FView<double> points, int32_t nseg, double c, double s, double &j, int32_t &failures);

// The Rice integral j of crack i in domain form on the ring of its first
// outer lip group (nstat word 55 + i) around the second crowns of its
// rosette; pairs (npair of them) the ordered boundary pairs, overwritten
// with the ring's boundary.
void rictta(const RiceArgs &a, FView<int32_t> pairs, double &j, int32_t i, int32_t npair);

// ---------------------------------------------------------------------------
// Fracture parameters of an increment.

// The refinement of a quantity of the virtual extension of a tip of size
// h: evaluate(extension, n) gives evaluation n (from 0), made at
// h / divisor, then each extension the previous one / ratio, until two
// successive values agree within `tolerance` relative to the later one,
// nitp evaluations have been made (at most 11), the extension would fall
// below h x kSmallestExtension (where the change of the element stiffness
// is lost in the round-off of its geometry), or a difference is undefined.
// Kept: the evaluation that agreed best with the one before it (the
// converged one; when none converged, the later of the closest pair, not
// the last).  Only h and ratios of values decide, so that a model gives the
// same evaluations in any units.
constexpr double kSmallestExtension = 1e-6;
struct ExtensionRefinement {
    int32_t evaluations = 0; // made: evaluations 0 to evaluations - 1
    int32_t kept = 0;
    std::array<double, 11> extension{};
};
ExtensionRefinement refine_extension(double h, double divisor, double ratio, double tolerance, int32_t nitp,
                                     const std::function<double(double, int32_t)> &evaluate);

// J, G and the stress intensity factors of every crack tip as parfis,
// donfis and trsfis ask, printed and stored in carfis; vprop and kprop the
// group properties, kliai the link table (borli records), work NDLT reals
// for the energy release rate.  A closed crack sets ierr to 1 and ends the
// call, the words of that crack and of those after it set to 0.
void expara(const RiceArgs &a, FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kliai, FView<double> work,
            int32_t &ierr);

// ---------------------------------------------------------------------------
// Strain energy density range of the fatigue law.

// Ranges and means of K1 and K2 over the load cycle (F1 to F4), and
// Poisson's ratio and Young's modulus at the tip, filled before each call
// of fun.
struct Fact2 {
    FArray<double> word = FArray<double>(4);
};
inline Fact2 fact2;
struct Fact3 {
    FArray<double> word = FArray<double>(2);
};
inline Fact3 fact3;

// The initial crack length of each tip; nothing in a run sets it, so it
// reads 0.
struct Lonfis {
    FArray<double> word = FArray<double>(kMaxCracks);
};
inline Lonfis lonfis;

// The range over the load cycle of the strain energy density factor of
// the direction theta (radians) from fact2 and fact3.
double fun(double theta);

// ---------------------------------------------------------------------------
// Rosette groups, transition-zone selection and sub-mesh extraction.  NNT
// and NELT of the current mesh from codl and elem.

// The groups nstat 11+i ... 66+i of crack i (crack-tip elements of the right
// and left halves, quadrilaterals of the right and left halves, transition
// triangles at the right and left outer lip nodes) and the outer lip nodes
// of capf (node 11+i right, node i left), found from the tip fonfis.nofon(i);
// d receives the rosette's boundary chain from the tip (14 nodes for the
// remesher's rosette).  marks: a flag per element.
void extmot(FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre,
            FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai, FView<int32_t> marks, int32_t i,
            FView<int32_t> d);

// The outer lip nodes of crack i found again from its four rosette groups.
void extnoe(FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre,
            FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai, FView<int32_t> marks, int32_t i);

// The transition triangles of crack i with a corner in the box about the
// outer points of its old (capf) and new (cnpf) rosette, widened by
// epsi(i) x fmarg: nsel of them in list1; list2, a flag per element, then
// the ncont nodes of their boundary from after the right outer lip node to
// before the left one.
void casele(FView<double> vcorg, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpgre,
            FView<std::string> ktype, FView<int32_t> kliai, FView<int32_t> kpni, FView<int32_t> kni,
            FView<int32_t> list2, FView<int32_t> list1, int32_t &nsel, int32_t &ncont, int32_t i, double fmarg);

// Copies the count listed elements into a compact target model, the nodes
// numbered in increasing old number (old_of_new, and new_of_old over the nnt
// nodes of the input), the elements in list order; ngroups the distinct
// groups (calngr).  nelt, the input's element count, is not needed.
void msjtab(FView<double> vcorg, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpgre,
            FView<std::string> ktype, FView<double> vcorg_out, FView<int32_t> kpnte_out, FView<int32_t> knte_out,
            FView<int32_t> kpgre_out, FView<std::string> ktype_out, FView<int32_t> list, FView<int32_t> old_of_new,
            FView<int32_t> new_of_old, int32_t nnt, int32_t nelt, int32_t &nnt_out, int32_t &nelt_out,
            int32_t &ngroups, int32_t ndim, int32_t count);

// The number of distinct groups among the groups of ne elements, counting
// group numbers 1 to ne only; work holds ne flags.
void calngr(FView<int32_t> groups, FView<int32_t> work, int32_t ne, int32_t &count);

// ---------------------------------------------------------------------------
// Meshing tools of the remesher: the crack-tip rosette, the lip points and
// the contour to remesh, the seeding and advancing-front triangulation of a
// contour, the merging of two meshes.  Coordinates are x, y per node.

// The rosette of crack i at its new tip (cnpf: tip, direction, radius; capf:
// opening) as nodes 1 to 79 and elements 1 to 24 of a local mesh; xycr
// receives its nine outer points from the left lip to the right lip (18
// reals).  Mode 0 places nodes 1 to 28 only; any other mode builds the whole
// rosette, its outer nodes taken from the outer points of cnpf.
void fistri(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype,
            FView<int32_t> kpgre, FView<double> xycr, int32_t &nnt, int32_t &nelt, int32_t i, int32_t mode);

// The mid-side nodes of every Q8 and T6 element of a mesh at the middle of
// their corner pairs; other shapes are left alone.
void calpmi(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, int32_t nelt);

// For k = 1..n, the node at position mids(k) of the element's node list gets
// the mean of the nodes at positions pairs(2k-1) and pairs(2k).
void calmil(FView<double> vcorg, FView<int32_t> nodes, FView<int32_t> pairs, FView<int32_t> mids, int32_t n);

// Checks the nodes of A that the nodes of B are named (map(k), 1 to nna;
// 0 for a node of B of its own).
void inicom(FView<int32_t> map, int32_t nna, int32_t nnb);

// Appends mesh B to mesh A.  map names, for each node of B, the node of A
// that it is (0 for a node of its own: appended, even where it lies on a
// node of A, as the two lips of a slit do); it receives the merged number of
// each node of B.  Capacities: NNM and NELM of limtab.  code is 0.
void col2d(FView<double> vcorb, FView<int32_t> kpnteb, FView<int32_t> knteb, FView<std::string> ktypeb,
           FView<int32_t> kpgreb, FView<double> vcora, FView<int32_t> kpntea, FView<int32_t> kntea,
           FView<std::string> ktypea, FView<int32_t> kpgrea, FView<int32_t> map, int32_t nnb, int32_t neb,
           int32_t &nna, int32_t &nea, int32_t &ngroups, int32_t ndim, int32_t &code);

// The lip points of crack i between its old and its new rosette: n1 + n2
// points per lip (right lip xd, yd; left lip xg, yg; 1000 at most), from the
// old rosette towards the new one.  r, the new rosette's radius, and the
// outer points of cnpf grow when a short gap is closed by the rosette.
void cpfron(std::array<double, 2> t0, std::array<double, 2> t1, double &r, std::array<double, 2> a,
            std::array<double, 2> b, FView<double> xd, FView<double> yd, FView<double> xg, FView<double> yg,
            double a0, double a1, double g, int32_t i, int32_t &n1, int32_t &n2);

// The closed contour to remesh about crack i (x, y pairs in vcsta): the new
// rosette's outer points, the right lip backwards, the ncont kept nodes of
// list2, the left lip forwards; ncont becomes the number of its points.
// nodes(k) receives the node of the current mesh that point k is (the kept
// nodes, the old rosette's outer lip nodes where the lips start), 0 for a
// point of its own.
void cpfrt(FView<double> vcorg, FView<double> vcsta, FView<int32_t> list2, int32_t i, int32_t &ncont,
           FView<int32_t> nodes);

// Interior points seeded on horizontal lines inside the closed contour of
// nseg segments (pairs seg(2k-1), seg(2k)), written as nodes npts + 1 ...;
// nnm bounds the node count.  ierr is 0.
void semis(int32_t nseg, FView<int32_t> seg, FView<double> xy, int32_t nnm, int32_t npts, int32_t &npti,
           int32_t &ierr);

// 1 when (x, y) lies inside the polygon of n points (x, y pairs), 0 outside
// or on its boundary.
int32_t icpf(double x, double y, FView<double> poly, int32_t n);

// The best candidate kept while the apex of the triangle on a front segment
// is chosen.
struct FrontCandidate {
    int32_t node = 0;
    double x = 0.0, y = 0.0, q = 0.0, a = 0.0, e = 0.0;
};

// Offers candidate c to the choice of the apex for the segment (u, v) of
// squared length suv.
void compa(FView<double> xy, int32_t u, int32_t v, int32_t c, double suv, FrontCandidate &best);

// Advancing-front triangulation of the region on the left of the nf front
// segments (front(2k-1), front(2k); nf rises up to the capacity of front)
// with the nfree free points of the list: ntri triangles (corners of row
// k at tri(ncol (k-1) + 1..3)), nelm at most.  ierr 1: a segment without a
// candidate; 2, 3: an edge met twice in the same direction.
void triang(int32_t &nf, FView<int32_t> front, FView<double> xy, int32_t &nfree, FView<int32_t> free, int32_t &ntri,
            FView<int32_t> tri, int32_t &ierr, int32_t ncol, int32_t nelm);

// npass smoothing passes of the n listed points, each moved to the mean of
// the other corners of its triangles.
void itere(FView<int32_t> tri, int32_t ntri, FView<int32_t> list, int32_t n, FView<double> xy, int32_t npass,
           int32_t ncol);

// The mid-side nodes of the triangles, one per edge shared by its two
// triangles, numbered npts + npti + 1 ... (npti grows); nnm at most.
void cpmidc(FView<int32_t> tri, int32_t ntri, FView<double> xy, int32_t npts, int32_t &npti, int32_t ncol,
            int32_t nnm);

// Drops the nfree seeded points of the list (among nodes npts + 1 to
// npts + npti) that no triangle uses: the seeded points after them move
// down, the triangles follow, npti shrinks.
void drop_free_points(FView<int32_t> free, int32_t nfree, FView<int32_t> tri, int32_t ntri, FView<double> xy,
                      int32_t npts, int32_t &npti, int32_t ncol);

// Fills the contour of npts points and ncont segments (seg) with six-node
// triangles "MBT6": seeded points, advancing front, npass smoothing passes,
// mid-side nodes.  free: a work list of nnm entries.
void saihun(int32_t npts, int32_t ncont, FView<int32_t> seg, FView<double> xy, int32_t nnpe, int32_t nnm,
            int32_t nelm, int32_t npass, FView<int32_t> free, int32_t &npti, int32_t &ntri, FView<int32_t> tri,
            int32_t &ierr, int32_t ncol, FView<std::string> ktype);

} // namespace voran
