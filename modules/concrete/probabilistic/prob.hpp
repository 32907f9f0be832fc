// Module PROB, probabilistic cracking of concrete: the module's arrays and
// the library that its execution calls.
//
// Extended group numbering: the base groups 1..NGRPE of module ELEM, then
// the groups NGRPE+1..NGEXT that the random distribution gives to every
// further solid and interface element of a probabilistic group (material
// model 108) and of a bond group; the pilot of a group is the base group it
// was copied from.  Group arrays hold NELT entries (the bound of NGEXT),
// base-group arrays NGRPE.  Pairs and triples per element or group are
// stored element after element (word 1, word 2, ...).
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace voran {

// The arrays of module PROB, allocated by its driver for the time of the
// module and released at its end.
namespace prob_m {
// Per element (NELT): extended group, base group, bond flag, option FRT
// flag, crack budget, ...; kmail the two solid neighbours of an interface
// element (2 x NELT), kinte the first record and point count of its
// integration data (2 x NELT).
inline FArray<int32_t> kpgret, kpgre0, kacb, kfrt, kfd, kactif, kvois, kmail, kinte;
// Per element: drawn fibre efficiency, mean and deviation of the fibre
// contribution, states of an interface coded as a number; pfibr the three
// direction weights (3 x NELT).
inline FArray<double> dfibr, emoy, ecart, vnlg, pfibr;
// Per group of the extended numbering (NELT entries): kind (0 ordinary, 1
// solid, 2 interface), pilot; kgprob the probabilistic base groups in
// ascending order; NCG integer and NCM + NPREL real properties per group.
inline FArray<int32_t> kprob, kgprob, kpilot, kprop;
// Per group: volume of the two solids of an interface group, deviation of
// the Young modulus, deviation and mean of the tensile strength; vpr00 and
// vpr01 (2 per group) the initial and current tensile strength and
// cohesion.
inline FArray<double> vtot, gmaag, gmabg, rtmoy, vpr00, vpr01, vprop;
// Per base group: 0, 1 probabilistic, 2 holds interface elements; kgr (2
// per group) the laws of the Young modulus and of the tensile strength.
inline FArray<int32_t> ktrac, kgr;
// Per base group: COMU, RECO, volume of the coarsest grain.
inline FArray<double> coc, rc, vgrain;
// Node-to-element lists: the elements of node n are knig(kpnig(n)) to
// knig(kpnig(n + 1) - 1) (kpnig NNT + 2 entries).
inline FArray<int32_t> kpnig, knig;
// The crack-pattern plot file: its name and unit, open from the first
// increment to the module's end (release_all closes it).
inline std::string fprob;
inline int32_t lprob = 98;
// Interface points: current then settled state codes (2 x NPC x NFD).
inline FArray<int32_t> ktac;
// Interface points and elements: sliding criterion, normal stress after
// the fibre update, openings (current, then largest), tangential
// displacements, stresses and their increments, unit normals per element.
inline FArray<double> vcrit, vsni, vdvn, vdut, vsig, vpte;
// Per node: hydration, its increment, temperature, its increment.
inline FArray<double> valph, vdalph, vteta, vdteta;
// Per integration point: hydration degree, coupling strains.
inline FArray<double> valpg, vdcth;
// Option HYD: the groups and their values.
inline FArray<int32_t> khyd;
inline FArray<double> vhyd;
// Equation vectors, the skyline blocks, the diagonal (vkgd1 its copy
// before a factorisation), the block tables keb and kpb of the plan.
inline FArray<double> vut, vutc, vui, vincr, vres, vkgd, vkgd1, vkgs;
inline FArray<int32_t> keb, kpb;
// Prescribed values (increments, totals), loads of the increment, load
// factors by case and increment, condition factors; vflim the forces of the
// prescribed increments and vct exist only when some prescribed value is
// not zero (cond word 3); vch one column of NEQ values per load case.
inline FArray<double> vdim1, vdim2, vpj, vft, vct, vflim, vch;
// Per prescribed degree of freedom: its condition set, the sorted list.
inline FArray<int32_t> kcl1, kcl2;
// Per increment: the stored step of the transfer file read.
inline FArray<int32_t> kpas;
// Work arrays and element work arrays; ktrav2 the node table of the
// transfer file.
inline FArray<double> vtrav, vcoel, vcont, vcore, vke, vfe, vdle, vcone, vint, vnoli;
inline FArray<int32_t> ktrav, ktrav1, ktrav2, kloce;
inline FArray<float> tabsp;
void release_all();
// The 81 arrays that come before the storage plan, in their order, sized
// from the model's records and NINCR (plas word 2); prop word 2 is set on
// the way.  Every extent is computed in 64 bits and checked before the
// first allocation: one that cannot be had stops naming its array.
void allocate_arrays();
} // namespace prob_m

// The random distribution of the material properties, run once before the
// first increment when no restart file is read: own groups for the solid
// and interface elements of the probabilistic groups (and of the bond
// groups of option ACB), the size-effect statistics, the seeded draws of
// the Young modulus, tensile strength, bond and fibre properties, their
// prints and, under option STK, the characteristics records.  Returns the
// extended group count in ngext.  The arrays are those of prob_m and model
// (knte, kpnte, ktype, kpgre, vcorg, vprop), in the order of the calls of
// module PROB.
void distal(FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpnig, FView<int32_t> knig,
            FView<int32_t> kprop, FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kpgret,
            FView<int32_t> kprob, FView<int32_t> ktrac, FView<int32_t> kgprob, FView<int32_t> kgr,
            FView<int32_t> kpilot, FView<int32_t> kmail, FView<double> vcorg, FView<double> vprop,
            FView<double> vprop_model, FView<double> coc, FView<double> rc, FView<double> vgrain, FView<double> vtot,
            FView<double> gmaag, FView<double> gmabg, FView<double> rtmoy, FView<double> vpr00, FView<int32_t> kacb,
            FView<double> dfibr, FView<double> pfibr, FView<double> emoy, FView<double> ecart, FView<double> vpte,
            int32_t &ngext, int32_t nprm1, int32_t nprm2);

// Centroid of the first three nodes of element ie (the corners of a
// six-node triangle); vcorg holds two coordinates per node.
void barele(FView<int32_t> knte, FView<int32_t> kpnte, FView<double> vcorg, int32_t ie, double &x, double &y);
// Area of element ie as a six-node triangle (corners 1-3, middles 4-6 of
// sides 1-2, 2-3, 3-1), positive for counter-clockwise corners.
double airele(FView<int32_t> knte, FView<int32_t> kpnte, FView<double> vcorg, int32_t ie);

// Distribution of real property k (of l per group in v) over the groups of
// pilot p: mean over the elements, minimum, maximum and a histogram of 101
// classes on the listing.
void imyr1(FView<double> v, int32_t ngext, FView<int32_t> kpgret, int32_t nelt, int32_t p, FView<int32_t> kpilot,
           int32_t l, int32_t k);
// Distribution of the fibre efficiencies of the interface elements in nc
// classes: one set under IANISF 1 (record anif), else the sets U, V and
// TETA by the direction weights pfibr (3 per element).
void impfib(FView<double> dfibr, FView<double> pfibr, int32_t nelt, FView<std::string> ktype, int32_t nc);

// Option HYD: the nodes of the elements whose pilot group is listed in khyd
// take its fixed hydration degree vhyd and a zero increment, except the
// nodes of the solids (MB, MT) of unlisted groups, which keep the file's
// values; a node of two listed groups takes the one listed last.  ktrav:
// NNT work flags.
void mdprob(FView<double> valph, FView<double> vdalph, FView<int32_t> khyd, FView<double> vhyd,
            FView<int32_t> kpgre, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> ktrav,
            FView<std::string> ktype, int32_t nhyd, FView<int32_t> kpilot);
// Option TXO: the hydration degrees valpg at the points of every coupled
// solid (model 108 variant 2, model 5) whose points all lie above its
// threshold, and the initial stresses vdcth of the increments of
// temperature vdteta and hydration vdalph with the ageing modulus.  A point
// hydration below -1e-10 stops the run ("Arret du programme").
void cvtexo(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> valph, FView<double> valpg, FView<double> vdteta, FView<double> vdalph, FView<double> vdcth,
            FArray<int32_t> &kprop, FView<double> vprop, FView<int32_t> kinte, FView<double> vint,
            const Cont &cont_rec, const Fint &fint_rec);
// Option HXO: the initial stresses of the increments of the two hydric
// fields (vdteta, vdalph) of every solid of model 108 variant 3 or model 5.
void cvhexo(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> vdteta, FView<double> vdalph, FView<double> vdcth, FArray<int32_t> &kprop,
            FView<double> vprop, FView<int32_t> kinte, FView<double> vint, const Cont &cont_rec,
            const Fint &fint_rec);

// Mean of a nodal field over all the nodes of element ie.
void alpele(FView<int32_t> knte, FView<int32_t> kpnte, FView<double> field, int32_t ie, double &result);
// Current tensile strength and cohesion vpr01 of every interface group from
// the drawn vpr00, scaled by the hydration of its two neighbours kmail;
// kactif 0 for an interface whose concrete has not set.  MODE 0 before the
// first increment, 1 during them (a crack, kfd 1, keeps vpr00).
void calvpr(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> kmail, FView<int32_t> kpilot, FView<double> vpr00, FView<double> vpr01,
            FView<double> valph, FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kfd,
            FView<int32_t> kactif, int32_t mode);
// Current Young modulus of solid element ie: MODE 0 the mean over its
// kinte(2, ie) points of E fyoung(E, alpha, ALP0), E the YOUNG of its group
// and alpha the point hydration in valpg; another MODE, and an element
// without points, stop naming it.  kpilot and the HYD tables are not read.
void yngele(FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kpgre, FView<int32_t> kpilot,
            FView<int32_t> kinte, FView<double> valpg, int32_t nhyd, FView<int32_t> khyd, FView<double> vhyd,
            int32_t ie, double &modulus, int32_t mode);
// The modulus of element ie in a mode; empty: yngele.
using ElementModulus = std::function<double(int32_t ie, int32_t mode)>;
// Stiffness coefficient VPROP(1) of every interface with two neighbours:
// the larger neighbour modulus for interface law 1, the smaller otherwise.
// MODE 0 or 1 (yngele's); any other stops naming it.
void calyng(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kmail, FView<int32_t> kpilot,
            FView<int32_t> kprop, FView<double> vprop, FView<int32_t> kinte, FView<double> valpg, int32_t nhyd,
            FView<int32_t> khyd, FView<double> vhyd, int32_t mode, const ElementModulus &modulus = {});
// The interface whose criterion is exceeded most at its second contact
// point (MODE 1 tension, 2 sliding): result its element number, 0 when no
// excess is positive; the first wins ties.  vsig the stresses, dvsig their
// increments, one block of NSC values per interface element.
void dangm(FView<int32_t> kpgre, FView<std::string> ktype, FView<int32_t> kprop, FView<int32_t> ktac,
           FView<double> vpr01, FView<double> vsig, FView<double> dvsig, FView<double> vprop, FView<int32_t> kfrt,
           int32_t &result, int32_t mode);

// The states of the interface points (prob_states.cpp).  Codes: 0 open, 1
// in contact, 2 re-closed, 3 and 4 sliding (shear >= 0, < 0), 5 and 6
// starting to slide, -s a point of code s asked to open; ktac holds the
// current codes, then the settled ones (NPC x NFD each).
//
// Initial codes: ITAC of the group (3 for ITAC 1 under law 3) at every
// point, both halves; the faces of an element in contact must coincide
// (aplat).
void finita(FArray<double> &vcorg, FArray<int32_t> &kpnte, FArray<int32_t> &knte, FArray<std::string> &ktype,
            FView<int32_t> kpgre, FView<int32_t> ktac, FView<int32_t> kprop);
// Crack budgets of the MBT6 solids when fibres are modelled: around their
// mid-side nodes 1 per interface, 10 per solid, less one.
void voisin(FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpnig, FView<int32_t> knig,
            FView<std::string> ktype, FView<int32_t> kvois);
// Re-closing test (2D): an open point whose normal opening from vut + vui
// is below -1e-10 gets code 2 and a listing line; ipen 1 when one did.
void fpenet(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FView<int32_t> kpgre,
            FView<int32_t> kinte, FView<double> vprop, FView<int32_t> ktac, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FView<int32_t> kloce, FView<double> vut, FView<double> vui, FView<double> vdle,
            FView<double> vdimp, FView<double> vpte, int32_t &ipen);
// Opening test: the points of a cracked element (Rt 0) in tension, and
// every point of the chosen element iedec (which loses Rt and C); idec 1
// when a point opens.  vsig the stresses, dvsig their increments.
void fdecol(FView<int32_t> kpgre, FView<std::string> ktype, FView<int32_t> kinte, FView<int32_t> kprop,
            FView<double> vpr01, FView<double> vsig, FView<double> dvsig, FView<int32_t> ktac, FView<int32_t> kpnte,
            FView<int32_t> knte, int32_t iedec, int32_t &idec, FView<double> vprop, FView<int32_t> kmail,
            FView<int32_t> kvois);
// Sliding test of the Coulomb interfaces (law 2): criterion into vcrit,
// codes 3/4 follow the sign of the shear, 1 starts to slide (5/6) when
// F > 0; igli 1 when a point slides, iass 1 when one leaves contact.
void ffrott(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> vprop,
            FView<double> vpr01, FView<int32_t> kinte, FView<int32_t> ktac, FView<double> vsig, FView<double> vcrit,
            int32_t &igli, int32_t &iass, int32_t iegli, FView<int32_t> kmail, FView<int32_t> kvois,
            FView<int32_t> kacb, FView<int32_t> kfrt);

// The stress release after the transition tests (prob_release.cpp): the
// opened points, the fibre bridging, the sliding return; the nodal forces
// of the corrections are added to vres.  `settled` is the second half of
// ktac.
void fmodi6(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<int32_t> kinte, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<int32_t> ktac,
            FArray<int32_t> &kprop, FArray<double> &vprop, FView<double> vint, FView<int32_t> kloce,
            FArray<double> &vcorg, FView<double> vcore, FView<double> vpte, FView<double> vcone, FView<double> vres,
            FView<double> vfe, FView<double> vsig, FView<double> vcrit, FView<double> vut, FView<double> vdim2,
            FView<double> vdle, FView<double> vdvn, FView<double> vpr01, FView<double> vsni, int32_t idec,
            int32_t igli, FArray<int32_t> &krepn, FArray<double> &vrepv, FView<int32_t> settled,
            FView<double> dfibr, FView<double> pfibr);
// Bridging stress sf of the fibres at opening w (IANISF 1 to 3; another
// stops): D the fibre efficiency, P1 to P3 the direction weights, c the
// |x component| of the middle point's normal.
void polym(int32_t ianisf, int32_t nfibr1, int32_t nfibr2, int32_t nfibr3, double d, double w, double &sf,
           FView<double> ai1, FView<double> ai2, FView<double> ai3, double p1, double p2, double p3, double c);

// The stiffness change of the interfaces whose points changed state added
// to the stored skyline blocks (unit, nbloc, lbloc, nrbloc of record
// matrix; icod 22), then the codes settled (prob_stiffness.cpp).  A point
// re-closed (2) stays 2 to the end of the increment; reclosed (one flag a
// point, as ktac's first half) says which re-closings the matrix holds
// already: those count as contact, and after the call the flags mark every
// point in state 2 (clear them when the matrix is assembled anew).
void fasstc(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte,
            FView<int32_t> keb, FView<int32_t> kloce, FView<double> vcore, FView<double> vke, FView<double> vint,
            FView<double> vkgd, FView<double> vkgs, FView<double> vpte, FView<int32_t> ktac,
            FView<int32_t> reclosed, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrbloc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, int32_t icod);
// fasstc on the multifrontal path: the same stiffness changes added into
// the module matrix in compressed columns (kjcn, kicn, vaval; the solver's
// copy of it is the caller's), the same codes settled and flags set.
void fasstc_csc(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
                FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
                FArray<int32_t> &kneq, FView<int32_t> kinte, FView<int32_t> kloce, FView<double> vcore,
                FView<double> vke, FView<double> vint, FView<double> vpte, FView<int32_t> ktac,
                FView<int32_t> reclosed, FArray<int32_t> &krepn, FArray<double> &vrepv, FView<int64_t> kjcn,
                FView<int32_t> kicn, FView<double> vaval, int32_t icod);
// The transitional codes of the n points made final in both halves of ktac
// (the first n entries, then the settled ones): a negative code becomes 0,
// 5 becomes 3 and 6 becomes 4; the others are left.  fasstc ends so.
void settle_transitional_codes(FView<int32_t> ktac, int64_t n);
// The local stress increments dvsig of the interface points from the
// displacement increment vui (vdim1 at the prescribed ones).
void fconlc(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<std::string> &ktype,
            FView<int32_t> kinte, FView<double> vint, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq,
            FView<int32_t> kloce, FView<double> vpte, FView<double> vdim1, FView<double> vdle, FArray<int32_t> &kprop,
            FArray<double> &vprop, FArray<double> &vcorg, FView<double> vcore, FView<double> vcone, FView<double> vui,
            FView<int32_t> ktac, FView<double> dvsig, FArray<int32_t> &krepn, FArray<double> &vrepv);

// Convergence measures of an iteration (prob_convergence.cpp): MODE 1 RDEP
// and RENE of the correction, MODE 2 RRES and the flag iconv.
void fconvt(FView<double> vui, FView<double> vut, FView<double> vres, FView<double> vpj, double rnorm, int32_t iter,
            int32_t niter, int32_t &iconv, double tol, double &rres, double &rene, double &rdep, int32_t mode);
// The applied loads of increment n (NDLT values into vtrav): the load
// cases of the load-case file weighted by vft, vpj the read buffer.
void fcharg(FView<double> vpj, FView<double> vtrav, FView<double> vft, int32_t n, int32_t nincr);

// Inactive interfaces (kactif not 1): in each face pair of an FDQ6 (1-4,
// 5-6, 2-3) whose increments differ, a node at rest takes the other's
// increment; vincr corrected in place at the free equations.
void cordep(FView<double> vutc, FView<double> vincr, FArray<double> &vdimp, FArray<int32_t> &kneq,
            FView<std::string> ktype, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kdlnc,
            FView<int32_t> kactif, FView<int32_t> kloce, FView<double> vdle);
// Option PNT: two nodes within 1e-6 at the start, not joined by an
// interface, of which the second has entered the deformed six-node
// triangle of the first (a node of an interface), take the mean of their
// total displacements; vutc corrected in place, vtrav NDLT work values.
void corpnt(FView<double> vcorg, FView<double> vutc, FView<double> vtrav, FView<double> vdim2, FView<int32_t> kneq,
            FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte);
// The first element of type prefix holding node; result unchanged if none.
void elemsf(int32_t node, FView<std::string> ktype, FView<int32_t> kpnte, FView<int32_t> knte, int32_t &result,
            const char *prefix);
// result 1 when an interface element (FD) holds both nodes; else unchanged.
void tstcnt(int32_t node1, int32_t node2, FView<std::string> ktype, FView<int32_t> kpnte, FView<int32_t> knte,
            int32_t &result);
// result 1 when (x, y) lies strictly inside the polygon of n points (x, y
// pairs), 0 on its outline (within 1e-10) or outside; flags n work words.
void ficpf(double x, double y, FView<double> polygon, FView<int32_t> flags, int32_t n, int32_t &result);

// The module's data on the listing: increments, iterations, tolerance, the
// criterion tests and the multipliers of the load cases (vft) and of the
// prescribed values (vct) per increment, NINCR rows.
void improb(int32_t nincr, int32_t niter, double tol, int32_t iauto, int32_t knp, int32_t knd, int32_t knf,
            FView<double> vft, FView<double> vct);
// The element moduli of young concrete: the point moduli of the solids
// (MB) and the stiffness coefficient of the interfaces (FD); pint word 2
// takes the point count of the last solid printed.
void impyng(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> vprop,
            FView<int32_t> kinte, FView<double> valpg);
// Mean, smallest, largest and deviation of the current tensile strengths of
// the active interfaces at thermal step `step` (the heading at step 1).
void distmp(FView<int32_t> kpgre, FView<std::string> ktype, FView<int32_t> kactif, FView<double> vpr01,
            int32_t step);
// The convergence report: a row of the iteration table when MEXE is 2 or
// more, else the summary of the increment; nothing when iauto is not 0.
void fimcnv(int32_t iauto, int32_t stiffness_iterations, int32_t force_iterations, double displacement,
            double residual, double work, int32_t iteration, int32_t converged);
// Results of the interface elements in 2D: the relative displacements of
// the face pairs in the frame of the point normals (kept in vdut), the
// stresses and the settled states.
void prprob(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<std::string> ktype, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FView<int32_t> kloce, FView<int32_t> ktac, FView<double> vpte, FView<double> vsig,
            FView<double> vutc, FView<double> vdim1, FView<double> vdut, FView<double> vdle, const Codl &codl_rec);

// Mesh topology of the crack-pattern plot file (prob_topology.cpp).
//
// Inverse connectivity: kpnig (NNT + 2 entries) and knig from the
// connectivity, over the elements of base group igr (kpgre), every element
// for igr 0.  Incidences beyond the size of knig stop ("INVERS").
void invrs(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig, FView<int32_t> kpnig,
           FView<int32_t> kpgre, int32_t nnt, int32_t nelt, int32_t igr);
// Outline of an element by its type name: nseg segments over the local
// positions kseg(1..nseg + 1) (at least 10 entries); kne the element's node
// numbers from its first slot; 0 segments for a name outside the table.
void liloc(const std::string &type, FView<int32_t> kne, int32_t &nseg, FView<int32_t> kseg);
// The boundary links of the base groups (grini, kpgre0), four words each
// (N1, N2, group, kind 1 shared or bar, 2 outer boundary), chained by
// forlia; knig and kpnig are left with group NGRINI's lists.  More links
// than kliais holds stop with a message.
void liaiso(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig, FView<int32_t> kpnig,
            FView<int32_t> kpgre0, FView<std::string> ktype, FView<int32_t> kliais, int32_t &nliais);
// Reorders the links into chains of connected edges, each directed along
// its chain.
void forlia(FView<int32_t> kliais, int32_t nliais);
// Copies nv reals and nk integers.
void preprb(FView<double> vsrc, FView<int32_t> ksrc, FView<double> vdst, FView<int32_t> kdst, int64_t nv,
            int64_t nk);
// ipl 1 when the material model of a group (word 1 of its NCG integers)
// lies in 10..107, else 0.
void preprp(FView<int32_t> kprop, int32_t &ipl);
// imil 1 when one of the n first elements has a shape with mid-side nodes
// (characters 3 to 8 of its type name), else 0.
void inmilx(FView<std::string> ktype, int32_t n, int32_t &imil);

// The crack-pattern plot file (prob_plot_file.cpp).  ktrav1 holds 3 rows
// per column (NMAX = max(NELT, NNT) columns): row 1 the kinds of the base
// groups (ktrac), row 2 the base flag of each node (first increment), row 3
// the flag of the increment.  ktacx the settled states (second half of
// ktac).
//
// At increment incr (the first: the file STUDY_MODEL.prob opened on unit
// 98, links, inverse connectivity over all elements, rows 1 and 2), row 3
// and the records (incr, NMAX) and ktrav1.
void prepeg(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype,
            FView<int32_t> ktacx, FView<int32_t> kpgre0, FView<int32_t> knig, FView<int32_t> kpnig,
            FView<int32_t> ktrav1, FView<int32_t> ktrac, int32_t incr);
// Rows 1 and 2; the coincidences of all nodes through one cell index, with
// tstneu's counts.
void trprb1(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig,
            FView<int32_t> kpnig, FView<int32_t> kpgre0, FView<int32_t> ktrav1, FView<int32_t> kliais,
            int32_t nliais, FView<int32_t> ktrac, FView<double> vcorg, float tol);
// Row 3 from row 2 and the point states.
void trprb2(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig,
            FView<int32_t> kpnig, FView<int32_t> ktrav1, FView<int32_t> ktacx, FView<int32_t> kpgre0);
// The other nodes within tol of (x, y) (node n's place), counted up to 2,
// in single precision.
void tstneu(int32_t n, float x, float y, int32_t nnt, FView<double> vcorg, int32_t &ncoinc, float tol);

// The characteristics block of the restart file (prob_restart.cpp): the
// nine records of the random draw read from frep's reading unit into the
// groups' properties, the element groups kpgre (elem word 1 takes NGEXT),
// pilots, neighbours, fibre values and the kinds of the base groups, then
// copied to frep's writing unit when one is open.  A record whose count
// differs from the model or from the arrays stops naming the file before
// anything is stored.
void lital(FView<int32_t> kprop, FView<double> vprop, FView<int32_t> kpilot, FView<int32_t> kmail,
           FView<int32_t> kpgre, FView<int32_t> ktrac, FView<double> dfibr, FView<double> pfibr);

// The solution block of the restart file: MODE 2 writes the total
// displacements by degree of freedom, vcoel, vsig, ktac, vpr00, vres and,
// with fibres, vdvn (one count and its values per record) on frep's writing
// unit; MODE 1 reads them back from frep's reading unit (the element results
// left in vtrav for the caller, both halves of ktac, vnlg the decimal code
// of each interface's point states), every count checked against the model
// first; another MODE does nothing.
void rpprob(FView<double> vut, FView<double> vdim2, FView<double> vtrav, FView<double> vcoel, FView<double> vsig,
            FView<double> vnlg, FView<int32_t> kneq, FView<std::string> ktype, FView<int32_t> ktac,
            FView<double> vpr00, FView<double> vdvn, FView<double> vres, int32_t mode);

// The results of an increment (prob_results.cpp), called at the end of
// every increment by the execution routine of the module.
//
// soprob: on the sequential results file (fresu) NINCR and NFD when incr
// < 2, then the blocks "DEPLA" (NDLT total displacements by degree of
// freedom, vutc at the free ones and vdim2 at the prescribed ones, turned
// to the global axes at the nodes with a local frame; vtrav receives them),
// "CONTR" (vcoel, cont(1) values per element) and "E_TACT" (the settled
// states, second half of the whole ktac); the same values on the
// direct-access results file through pargrp, siggrp and etatco (which
// takes the states group by group, re-ordered for it) by the groups of the
// data file: kpgre0 the base group of every element, kprop
// the group properties (prob_m::kprop), NGRPE set to NGRINI during each
// call and restored.  vprop is not read (the writers read only the integer
// properties).  ktrav (NNT integers at least) and tabsp (the largest
// dataset of a group) are the writers' work arrays.
void soprob(FView<double> vutc, FView<double> vdim2, FView<double> vcoel, FView<int32_t> kneq, FView<double> vtrav,
            FView<int32_t> ktac, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kdlnc,
            int32_t nincr, int32_t incr, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<std::string> ktype, FView<int32_t> kpgre0, FView<int32_t> kprop, FView<double> vprop,
            FView<int32_t> ktrav, FView<float> tabsp);
// soreac: the reactions vpj (NCLT, by prescribed-degree-of-freedom index) =
// K u of the elements holding a prescribed degree of freedom (option 6, 624
// under LINH; u from vutc and vdim2; kpgre the extended groups with their
// properties kprop and vprop, prob_m's) less the applied load vtrav (NDLT,
// by degree of freedom); then the block "REAC" on the sequential results
// file: the count of the nodes with a prescribed degree of freedom and, for
// each, (node, K) and its K pairs (rank in the node, reaction), in the axes
// of the node's frame.  vcore, kloce, vke, vfe, vint, vdle: element work
// arrays; kinte the integration-data table (file of record fint).  routine
// stands for libele (the reactions of a coupled run pass
// forces_of_solid_stresses).

void soreac(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdim2, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, FView<double> vutc, FView<double> vtrav, FView<double> vcore, FView<int32_t> kloce,
            FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle, FView<double> vpj,
            ElementRoutine routine = nullptr);
// The element routine of the reactions of a run under the thermal or
// hydric coupling: a solid (MB) asked for its forces K u (option 6 or 624)
// gives the internal forces of its stresses, the integral of B^T sigma of
// its row of prob_m::vcoel (option 553).  The increments built those
// stresses with the moduli and the imposed strains of each step, and a
// restart reads them back; K u would take today's moduli for the whole
// displacement and miss the strains.  Every other element goes to libele.
void forces_of_solid_stresses(ElementCall &c);
// somrec: for each of the nrea groups of option REA (records rea1 to rea3)
// the line "DEPL SUM" on its file: the sum of the reactions vpj of
// direction MDDL (degree of freedom kdlnc(n) + MDDL of node n, none when
// the node has fewer) over the prescribed degrees of freedom of the nodes at its
// point (within 0.001) or on its segment (within 1e-6 of the line, inside
// the bounding box), and the prescribed value vdim2 of the last of them (0
// and 0 when none matches); at incr = nincr the summary file (rea1 word 11):
// "NREA NINCR", then per group MDDL and its file's NINCR lines read back.
// Called after soreac when nrea > 0.
void somrec(FView<int32_t> kneq, FView<int32_t> kdlnc, FView<double> vcorg, FView<double> vpj, FView<double> vdim2,
            int32_t incr, int32_t nincr, int32_t nrea);

// The module's driver and its execution (prob_driver.cpp, prob_options.cpp).
//
// What the option reader keeps for the rest of the module: the four
// integers of "IAUTO,KNP,KND,KNF" (forced to 0, 1, 1, 1), the switches of
// TXO, HXO, DST, PNT and EFN, NCHSC, the counts of FRT, HYD and REA, the
// names of the reaction group files, the units of the two transfer files and
// the first record of the last one opened.
struct ProbOptions {
    int32_t iauto = 0, knp = 1, knd = 1, knf = 1;
    bool txo = false, hxo = false, dst = false, pnt = false, efn = false;
    int32_t nchsc = 2, ngfrt = 0, nhyd = 0, nrea = 0;
    std::string ficrea[10];
    int32_t txo_unit = 0, hxo_unit = 0;
    int32_t header[5] = {0, 0, 0, 0, 0};
    // The step counts of the two transfer files (the third integer of
    // their first records), -1 while not open.
    int32_t txo_steps = -1, hxo_steps = -1;
};
// The option lines of the module, read to the end of the data file, then
// the reaction files opened and the friction elements marked (kfrt).  The
// records frep, anif, tacf, acb1, acb2, rea1 to rea3 and the arrays kpas,
// vft, vct, ktrav, khyd, vhyd, kfrt, kfd, kpgre0 take their start values
// first.
void read_prob_options(int32_t nincr, ProbOptions &o);
// The execution: the option reader, then the preparation up to the data
// summary; a TEST run returns there.
void exprob(int32_t neq, int32_t nincr, int32_t niter, int32_t nprm1, int32_t nprm2, double tol);
// The computation of an EXEC run after the data summary
// (prob_execution.cpp): the results-file header, the start states, the
// integration data, the increments with their iterations and outputs, the
// end of the module.  An increment that does not converge stops the run
// once its outputs are written.
void prob_increments(const ProbOptions &o, int32_t neq, int32_t nincr, int32_t niter, double tol);
// fimres on the module's arrays in MODE mode.
void print_prob_results(int32_t mode);
// The files the options opened (restart, transfer and reaction files),
// closed at the module's end.
void close_prob_files(ProbOptions &o);

// Results of an increment: the nodal solution (prescribed values the load
// fraction tact1 word 2 of vdim2, into vdim1), the interface results
// (prprob) and, for MODE 1 and 2, the element results of every group of the
// numbering in force through the family printers (MODE 2 hands them the
// real and the integer).  Arguments: kpnte, knte, ktype, kpgre, ktrav,
// kprop, kimso, kimrc, kdlnc, kneq, kloce, ktac, vpte, vcoel, vcont, vutc,
// vdut, vdle, vdim2, vdim1, vsig, the real and the integer of MODE 2, two
// integers not read, MODE, vcorg (not read).
void fimres(FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre,
            FView<int32_t> ktrav, FView<int32_t> kprop, FView<int32_t> kimso, FView<int32_t> kimrc,
            FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> kloce, FView<int32_t> ktac, FView<double> vpte,
            FView<double> vcoel, FView<double> vcont, FView<double> vutc, FView<double> vdut, FView<double> vdle,
            FView<double> vdim2, FView<double> vdim1, FView<double> vsig, double value, int32_t ivalue,
            int32_t unused1, int32_t unused2, int32_t mode, FView<double> vcorg);

} // namespace voran
