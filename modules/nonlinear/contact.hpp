// The contact library: what the contact analyses (TACT, TCNL), the
// non-linear mechanics (DUVU) and the probabilistic cracking module do with
// the interface elements of family 6 outside the element routine: the state
// tests of a contact solution, the vectors around them, restart, results
// and prints.  The states, normals and geometry of the interface points are
// in families/joints/interface_contact.hpp.
#pragma once

#include "families/joints/interface_contact.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace voran {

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
// With `predict` (the friction test follows) the sliding points of laws 2
// and 4 take the elastic shear of their slip: the trial stress of the
// friction test, which modif6 returns.
void conloc(ContactWork &w, FView<double> vui, FView<int32_t> ktac, FView<double> target, bool predict);
// The points that penetr marked closing at a fraction of 0, found exactly at
// closure: each joins the contact for the rest of the increment, `joined`
// (one flag a point slot) set, so that decol does not open it again at a
// fraction of 0 (at closure a point in tension would swing between the two
// states, sub-step after sub-step, at a fraction of 0); the load goes on,
// and the iterations open it if it pulls once loaded.
void join_at_closure(FView<int32_t> ktac, FView<int32_t> joined);
// Opening at the tensile strength RT with fractions (decol) or at the end of
// the increment (decolo); sig the stresses reached, dsig their increment.
// decol leaves out the opening at a fraction of 0 of a slot whose `joined`
// flag is set (an empty view: none).
void decol(FView<double> sig, FView<double> dsig, FView<int32_t> ktac, FView<double> valph, double dalph,
           int32_t &substep, int32_t &opening, FView<int32_t> joined = {});
void decolo(FView<double> sig, FView<double> dsig, FView<int32_t> ktac, int32_t &opening);
// The Coulomb test of laws 2 and 4: codes 5, 6, 7, 8; vcrit the criterion.
// A sliding point is judged on its trial stress: it stops (7, 8) when
// within its criterion or, in 2D, when its shear has turned against its
// slide; every sliding point sets the friction flag (modif6 settles its
// trial shear).
void frotte(FView<int32_t> ktac, FView<double> vsig, FView<double> vcrit, int32_t &friction, int32_t &reassemble);
// The points that the Coulomb test of laws 2 and 4 would still act on
// whose criterion exceeds tol times its scale (C + |SN| tan(phi) + |T|):
// each is handed to `report` with its element, point, normal stress, shear
// stress and criterion; returns their number.
int32_t friction_excess(FView<int32_t> ktac, FView<double> vsig, double tol,
                        const std::function<void(int32_t, int32_t, double, double, double)> &report);
// The stress return of the opening and sliding points; the nodal forces of
// the released stresses are added to vres.  `predicted`: the solution's
// stresses came from conloc with `predict`, so that the points that slid
// without shear stiffness (sliding, stopping, opening from a slide) have
// their change taken against the shear the solution carried (block 2 of
// vsig holds the trial increment).
void modif6(ContactWork &w, FView<int32_t> ktac, FView<double> vres, FView<double> vsig, FView<double> vcrit,
            int32_t opening, int32_t friction, bool predicted);
// The return of one sliding point, its 2 NDIM stresses `sig` changed in
// place and the released part added to `change`; true when the point was
// brought to the apex of its criterion.  Laws 1 to 3: O = CFREIN / (k
// tan(phi) tan(psi) + k / 2) and the criterion value `crit` of the friction
// test (in 3D the excess of the resultant shear, taken along it); law 4:
// the multiplier CNV F / (k tan(phi) tan(psi) + k / 2).
bool coulomb_return(FView<double> sig, FView<double> change, int32_t code, double k, double c, double tanphi,
                    double tanpsi, double o, double crit, int32_t ndim);
bool law4_return(FView<double> sig, FView<double> change, double k, double c, double tanphi, double tanpsi,
                 double cnv, int32_t ndim);
// TACT and TCNL: in 3D the stiffness of a sliding point knows no direction
// of slide, so that a dilatancy angle could not open the interface; an
// active group of law 2 or 4 with PSI not 0 in a 3D model is refused (code
// 1001), the line of "TACTDILA3D" first.
void refuse_dilatancy_in_3d(std::string_view routine);
// TACT and TCNL without option ITG: the integration code of every group
// (NGRPE codes for integr), `icod` but the full rule (1) for the groups of
// solids whose reduced rule leaves modes of no energy.  On an interface
// such a mode is held at a free edge by the shear stiffness of the
// interface points alone, and a sliding point has none: the block would
// slide with a point stuck below its limit, the one equilibrium of the
// reduced model.  `elastic_only`: only the groups of the elastic models 1
// to 9, whose points hand no out-of-balance forces back; a plastic group
// keeps the rule its stresses and residuals are integrated with.
FArray<int32_t> full_rule_groups(int32_t icod, bool elastic_only);
// The interface stresses of TACT and TCNL, vsig, hold three blocks of S
// values: 1 the stresses reached, 2 the increment of the last solution, 3
// what the friction returns have taken from each point since its step (a
// contact sub-step) began, so that the trial stress of the step is block 1
// plus block 3.  A step begins from the converged state: block 3 cleared.
void begin_return_step(FView<double> vsig);
// The load of increment incr (1 to nincr) of TACT and TCNL into `load`
// (NEQ values, zero on entry): the vector of each load case (column c of
// vch) times the factor VFT(c, incr) less VFT(c, incr - 1), and the forces
// of the non-zero prescribed values (vflim, one increment only).
void increment_load(FView<double> load, FView<double> vch, FView<double> vft, FView<double> vflim, int32_t nincr,
                    int32_t incr);
// The end of an increment: every sliding code of copy 1 (3, 4) becomes a
// stopping candidate (7, 8), over the points of the interface elements
// (kinte their point counts); true when one did.
bool shift_sliding(FView<int32_t> ktac, FView<int32_t> kinte);
// What an increment of TACT or TCNL starts from, so that an increment that
// fails is taken again from it: the displacements, the interface
// displacements, the interface stresses reached (block 1 of vsig), both
// copies of the codes and the element stresses.
struct ContactStart {
    FArray<double> vut, vutac, vsig, vcoel;
    FArray<int32_t> ktac;
    void take(FView<double> ut, FView<double> utac, FView<double> sig, FView<int32_t> tac, FView<double> coel);
    void put_back(FView<double> ut, FView<double> utac, FView<double> sig, FView<int32_t> tac,
                  FView<double> coel) const;
};
// The line of the listing and the screen that says in how many parts an
// increment is taken again (key INCPARTIES).
void report_contact_parts(const char *key, int32_t parts);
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
    FView<double> vres; // TCNL: the out-of-balance forces the last increment left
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
// and the convergence flag); a diverging iteration stops the run, or, with
// `diverged`, sets it and returns (an increment taken again in parts).
void convta(FView<double> vui, FView<double> vut, FView<double> vres, FView<double> vpj, double fnorm, int32_t iter,
            int32_t &iconv, double tol, double &ratio2, double &ratio3, double &ratio1, int32_t incr, int32_t mode,
            bool *diverged = nullptr);

} // namespace voran
