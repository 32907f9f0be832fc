// The contact library: what the contact analyses (TACT, TCNL), the
// non-linear mechanics (DUVU) and the probabilistic cracking module do with
// the interface elements of family 6 (type names beginning "FD") outside
// the element routine.
//
// Interface elements are numbered in element order (the e-th "FD" element).
// The e-th owns point slots (e - 1) P + 1 to e P of every per-point array,
// P = tact2 word 1 (3 in 2D, 9 in 3D), and stress values from (e - 1) x
// tact2 word 2 + 1 on, 2 NDIM per slot.  The state array ktac holds two
// copies of N = P x tact2 word 12 codes: copy 1 the working codes, copy 2
// the codes at the last settling.
#pragma once

#include "kernel/array.hpp"
#include "fe/group_queries.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// State codes JPROC of an interface point; a negative code -c is a point
// of code c that opens.  2, 5 to 8 and the negative codes are pending until
// regtac settles them.
namespace jproc {
inline constexpr int32_t open = 0;
inline constexpr int32_t contact = 1;            // bonded (sticking)
inline constexpr int32_t closing = 2;            // closes in the current sub-step
inline constexpr int32_t sliding = 3;            // in 2D with positive shear stress
inline constexpr int32_t sliding_back = 4;       // 2D, negative shear stress
inline constexpr int32_t starting_to_slide = 5;  // settles to 3
inline constexpr int32_t starting_back = 6;      // settles to 4
inline constexpr int32_t stopping = 7;           // from 3, settles to 1
inline constexpr int32_t stopping_back = 8;      // from 4, settles to 1
} // namespace jproc

// A point carries stresses unless it is open or closing.
inline bool stress_carrying(int32_t code) { return code != jproc::open && code != jproc::closing; }

bool is_interface(std::string_view type);

// The element state values (one per element, 0 for the others): for an
// interface element the decimal number whose digits are the codes of its
// `slots` points in copy 1 (point 1 the most significant, a negative code
// counted as 0).  Then, when `settle` is not 0, the pending codes of copy 1
// settle (negative to 0, 2 to 1, 5 to 3, 6 to 4 in both copies; 7 and 8 to
// 1 in copy 1 only).
void regtac(FView<int32_t> ktac, int32_t slots, int32_t nfd, FView<double> values, const FArray<std::string> &ktype,
            int32_t settle);

// Both copies of ktac from the initial state ITAC of each interface group
// (0 open, 1 bonded, 2 sliding; bonded is sliding under law 3); the faces
// of elements that start closed must coincide (aplat).
void initac(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, FArray<int32_t> &knte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kpgre, FView<int32_t> ktac,
            const FArray<int32_t> &kprop);

// Returns when the node pairs of element ie (node numbers `nodes`) coincide
// within a summed gap of 1e-5; otherwise stops with message 429.
void aplat(FView<int32_t> nodes, const FArray<std::string> &ktype, const FArray<double> &vcorg, const Codl &codl_record,
           int32_t ie);

// tact1 word 3 = coefficient x the mean extent of the box of the interface
// nodes (0 without interface element).
void epais(const FArray<int32_t> &kpnte, const FArray<int32_t> &knte, const FArray<std::string> &ktype,
           const FArray<double> &vcorg, double coefficient);

// The initial normal and shear stresses of the interface points, from the
// element values vcoel (cont word 1 per element; per node the 2 NDIM
// stresses xx, yy, xy, zz or xx, yy, zz, xy, yz, xz) interpolated to the
// points and projected on their frames, into `target` (tact2 word 2 values
// per interface element); only elements with a stress-carrying point get
// any.  The integration data come from levint (table kinte, its unit and
// record length), the normals from `normals`, `stride` reals per element.
void conini(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, int32_t lrec, FView<double> vint,
            FView<double> normals, int32_t stride, FView<double> vcoel, FView<double> vcone, FView<int32_t> ktac,
            FView<double> target);

// The unit normals of the points of every interface element into its block
// of `normals` (nbloc reals per element, NDIM per point, the point count
// word 2 of the element's pair in kinte), checking that each element is
// numbered consistently with the solids on its faces: an element numbered
// the other way round is renumbered in knte, for the rest of the run; one
// that stays inconsistent stops the run.  Neighbouring FDQ6 and FDH16
// points that share a node pair get one averaged normal when their normals
// are less than about 1 degree apart.  calnor is DUVU's entry, reptac that
// of TACT, TCNL and PROB; they differ only in their stop texts.
void calnor(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<std::string> &ktype, FView<int32_t> kinte,
            const FArray<double> &vcorg, FView<double> vcore, FView<double> normals, int32_t nbloc);
void reptac(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<std::string> &ktype, FView<int32_t> kinte,
            const FArray<double> &vcorg, FView<double> vcore, FView<double> normals, int32_t nbloc);

// The centre of gravity of element ie's nodes (z = 0 in 2D); empty slots
// are left out.
void cgrav(int32_t ie, double &xg, double &yg, double &zg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
           const FArray<double> &vcorg, const Codl &codl_record);

// ifound = the first solid element (none of the prefixes EJ, FD, PB, BB,
// CO, CM) that holds the nodes n1, n2 and n3 (n3 = 0: any), -1 when none;
// only the elements of n1 in `index` (node_elements) are tried.
void trvfmb(int32_t n1, int32_t n2, int32_t n3, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, int32_t &ifound, const NodeElements &index);


// ---------------------------------------------------------------------------
// The state tests of a contact solution and the vectors around them.  The
// element work arrays of the calling module travel in one record; the model
// arrays are those of module `model`.  Flags are set to 1 when their event
// happens and never cleared here.

struct ContactWork {
    FView<int32_t> kinte;  // first integration record and point count of every element
    int32_t int_unit = 0;  // integration-data file (fint word 1)
    FView<double> vint, vcore, vdle, vnoli, vcone, vfe;
    FView<int32_t> kloce;
    FView<double> normals; // unit normals of the points, `stride` reals per element
    int32_t stride = 0;
};

// Lowers tact1 word 1 to the fraction at which the first open point closes
// and marks it, the points closing within DALPH of it and their neighbours
// (simult) as closing; valph the fraction of every slot.
void penetr(ContactWork &w, FView<int32_t> ktac, FView<double> vutac, FView<double> vui, FView<double> valph,
            double dalph, int32_t &substep);
// Marks every open point closing within the whole increment and scales the
// increment of its node pair so that it just closes; vtrav the increment on
// entry.
void peneto(ContactWork &w, FView<int32_t> ktac, FView<double> vutac, FView<double> vui, FView<double> vtrav,
            int32_t &penetration);
// The closing of penetr at the fraction a: every slot v whose valph(v) - a
// is at most a x DALPH gets the code 2.
void close_within(FView<int32_t> ktac, FView<double> valph, int64_t n, double a, double dalph);
// Spreads code 2 to the open points (not of FDP12) whose face-1 node is a
// node of a closing point of another element.
void simult(FView<int32_t> ktac);
// The local stress increments of the solution vui into `target` (S values).
void conloc(ContactWork &w, FView<double> vui, FView<int32_t> ktac, FView<double> target);
// Opening at the tensile strength RT with fractions (decol) or at the end of
// the increment (decolo); sig the stresses reached, dsig their increment.
void decol(FView<double> sig, FView<double> dsig, FView<int32_t> ktac, FView<double> valph, double dalph,
           int32_t &substep, int32_t &opening);
void decolo(FView<double> sig, FView<double> dsig, FView<int32_t> ktac, int32_t &opening);
// The Coulomb test of laws 2 and 4: codes 5, 6, 7, 8; vcrit the criterion.
void frotte(FView<int32_t> ktac, FView<double> vsig, FView<double> vcrit, int32_t &friction, int32_t &reassemble);
// The stress return of the opening and sliding points; the nodal forces of
// the released stresses are added to vres.
void modif6(ContactWork &w, FView<int32_t> ktac, FView<double> vres, FView<double> vsig, FView<double> vcrit,
            int32_t opening, int32_t friction);
// The return of one sliding point, its 2 NDIM stresses `sig` changed in
// place and the released part added to `change`; true when the point was
// brought to the apex of its criterion.  Laws 1 to 3: O = CFREIN / (k
// tan(phi) tan(psi) + k / 2) and the criterion value `crit` of the friction
// test; law 4: the multiplier CNV F / (k tan(phi) tan(psi) + k / 2).
bool coulomb_return(FView<double> sig, FView<double> change, int32_t code, double k, double c, double tanphi,
                    double tanpsi, double o, double crit, int32_t ndim);
bool law4_return(FView<double> sig, FView<double> change, double k, double c, double tanphi, double tanpsi,
                 double cnv, int32_t ndim);
// The degree-of-freedom values of every interface element in the solution
// vui, into its block of vuitac.
void xvtact(ContactWork &w, FView<double> vuitac, FView<double> vui);
// Clears block 1 of vsig and vutac for the elements of groups with COERI 0.
void nultac(FView<double> vsig, FView<double> vutac);
// total (NDLT) = sum over the load cases of vft(case, n) x the case's load
// vector, read from the load-case file into `work`.
void charge(FView<double> work, FView<double> total, FView<double> vft, int32_t n, int32_t nincr);

// The state of a contact module as its restart file holds it: total
// displacements (by equation), a work vector of at least NDLT and NCE x
// NELT values (the element stresses read are left there), the element
// stresses, the element state vectors (TCNL), block 1 of the interface
// stresses, the element state values rebuilt from the codes, the codes and
// the interface displacements.
struct ContactState {
    FView<double> vut, vtrav, vcoel, vplas, vsig, vnlg, vutac;
    FView<int32_t> ktac;
};
// The TCNL restart file: mode 2 writes, mode 1 reads (ndp 1: without the
// displacements).
void rptcnl(const ContactState &state, int32_t mode, int32_t ndp);

// The result set of a TCNL increment: displacements (vdep the degree-of-
// freedom vector built here), the element results vtrav, then, unless
// option DPL writes them (sordpl), the nodal norm of the plastic strains
// and the settled state codes; nincr goes to the head of the sequential
// file at the first increment.
void sotcnl(FView<double> vtrav, FView<double> vplas, FView<double> vut, FView<double> vdep, FView<int32_t> ktac,
            FView<int32_t> ktrav, FView<float> tabsp, int32_t nincr, int32_t incr);
// Option DPL: the element plastic values of the state vectors (code 72 of
// the element pass, with the second integration table kinte2 on unit
// fint word 2), their nodal norm and the settled state codes.
void sordpl(ContactWork &w, FView<int32_t> kinte2, FView<double> vut, FView<double> vplas, FView<double> vtrav,
            FView<int32_t> ktrav, FView<int32_t> ktac, FView<float> tabsp);
// The nodal norm of the plastic strains into v (NNT), the node counts into
// k: per node the mean of the values 2 NCE + j (at least 1e-20) of the
// state vectors of its elements, j the node's slot; an element whose slots
// reach past its state vector stops through ertblo naming `routine`.
void plastic_norm(FView<double> vplas, FView<double> v, FView<int32_t> k, std::string_view routine);

// The ratios of a contact iteration (mode 1: RATIO1, RATIO3; mode 2: RATIO2
// and the convergence flag); a diverging iteration stops the run.
void convta(FView<double> vui, FView<double> vut, FView<double> vres, FView<double> vpj, double fnorm, int32_t iter,
            int32_t &iconv, double tol, double &ratio2, double &ratio3, double &ratio1, int32_t incr, int32_t mode);

} // namespace voran
