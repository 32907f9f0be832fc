// Module RODO: static or dynamic analysis of concrete structures under
// impact (material model 106), with a rigid ground plane, sphere or bar in
// unilateral contact.  The work arrays of the module (rodo_m), the option
// state of its execution routine, and the routines of the driver, the
// options, the restart file, the convergence test and the impactor.
//
// Orderings: by degree of freedom (NDLT, as model::kdlnc gives), by
// equation (NEQ) and by prescribed index (k for kneq = -k).
#pragma once

#include "kernel/array.hpp"
#include "output/results_file.hpp"

#include <cstdint>
#include <vector>

namespace voran {

namespace rodo_m {

inline FArray<int32_t> kloce, kinte1, kinte2, ktrav, kmit, keb, kpb, kincr, kiter, ksre, kni, kpni, knbre, knumo,
    knelm, ksurf, kcl1;
// The results-file table (4-byte reals, as the result writers take it).
inline FArray<float> tabsp;
inline FArray2<int32_t> ktrav1;
inline FArray<double> vcore, vke, vfe, vdle, vint, vkgd, vmgd, vcgd, vcont, vcone, vcoel, vut, vtv, vta, vdimt,
    vtrav, vtrav1, vtrav2, vpene, vtim, vplas, vnoli, vres, vconv, vui, vdu, vdimi, vai, vuir, vinit, vvir, vflim,
    vflin, vpt, vpj, vtrav3, vdvt, vdat, vdai, vtrav4, vreac, pkp, pmp, pcp, vavalm, vavalc, vkgi, vkgs, vmgs, vcgs;
// VFT(I,J) load factor of case J in increment I; VCT(I,J) factor of
// condition set J; VCH(., J) the load vector of case J by equation.
inline FArray2<double> vft, vct, vch;
// Position of each equation's diagonal: column 1 in the compressed-column
// values, column 2 in the solver's storage.
inline FArray2<int64_t> kimapd;

// The sizes from the model's records and the header (record plas), records
// pinl, lvec word 1 and meth word 2, and the arrays up to kcl1, zero-filled
// (ksre 1), on the solver path of types::isolv.
void allocate_work_arrays();
// Releases every array of the module.
void release_all();

} // namespace rodo_m

// The option state of one execution of the module (set by the options,
// read by the increment loop and its outputs).
struct RodoOptions {
    int32_t itot = 0;            // LIM: 1 when VCT was given as totals
    bool time_table = false;     // TIM given: the time steps also serve a static run
    int32_t im = 0;              // VIN: kind of initial-velocity data
    bool initial_velocities = false;
    bool reactions = false;      // REA
    bool single_pass = false;    // MIL
    bool damping = false;        // AMO
    double amk = 0.0, amm = 0.0; // AMO: C = Ce + AMK K + AMM M
    double cl = 0.0, gf = 0.0, rtd = 0.0; // HIL
    int32_t isrt = 0;            // SRT: 0 none, 1 ground plane, 2 sphere, 3 bar
    FArray<double> aspher = FArray<double>(9); // the impactor record ASPHER(1..9)
    double ksph = 0.0;           // contact stiffness, ASPHER(9)
    double zb = 0.0, xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0; // impactor bounds fixed at the read
    double impactor_acceleration = 0.0; // along its axis at the end of the last increment: contact force / mass
    int32_t curve_unit = 0;      // SRT: the contact-force curve file
    int32_t history_mode = 0;    // VVV: 0 none, 1 listed nodes, 2 all nodes
    int32_t nvvv = 0;            // VVV: listed nodes (at most 30)
    FArray<int32_t> noeu = FArray<int32_t>(30);
    int32_t history_units[3] = {0, 0, 0}; // VVV: displacement, velocity, acceleration histories
    int32_t istk = 0;            // restart code: INI +1, STK +2, VIN +4
    double start_time = 0.0;     // the time the increments start from: 0, or the restart file's
    bool residual_carried = false; // the restart file gave the out-of-balance force the first increment takes up
};

// A model that needs a non-symmetric matrix (record asse word 1 not 0) is
// refused: the three framed "NSYM=1" lines, then a plain stop.
void refuse_non_symmetric_matrix();

// The execution routine: the option lines of the module (up to the next
// module keyword or STOP), their checks and the restart read; a TEST run
// ends there.  tol the relative tolerance, idyn 0 static or 1 dynamic.
void exmcci(double tol, int32_t idyn);

// The option lines into `o` and the module's records and arrays; then the
// restart code of VIN and, with INI, the restart file read.
void read_rodo_options(RodoOptions &o);
// The checks once the options are read: a time step of 0 or less where it
// divides (a dynamic run, a group of viscosity law 51), an impactor that
// no node lies under, damping (AMO) in a dynamic run with non-zero
// prescribed values (status 9999).
void check_rodo_options(const RodoOptions &o, int32_t idyn);
// Closes the side files the options opened.
void close_rodo_files(RodoOptions &o);

// The restart file: ISTK modulo 4 equal to 1 or 3 reads (from frep word 1)
// its records, the velocities and accelerations passed over when ISTK is 5
// or 7, and lowers ISTK by 1 or 5; remainder 2 writes the six records to
// frep word 2; any other remainder stops the run.  Each record read must
// hold the count of this model (message 400 naming the file otherwise).
// `time`: the time reached, written as record 6 and read back from it; a
// file of five records (kept no time) leaves it as it is, with a warning.
// `vres`: the out-of-balance force of the last iteration (NEQ), record 7;
// `residual` tells whether the file gave it back.
void rpmcci(FView<double> vcoel, FView<double> vplas, FView<double> vut, FView<double> vdimt, FView<double> vtv,
            FView<double> vdvt, FView<double> vta, FView<double> vdat, FView<double> vtrav, FView<int32_t> kneq,
            int32_t &istk, double &time, FView<double> vres, bool &residual);
// D(i) = E(k) for k = kneq(i) > 0, else P(-k), i = 1..n.
void rass(FView<double> d, FView<double> e, FView<double> p, FView<int32_t> kneq, int32_t n);
// P(1), P(2), ... := the values of D(1..n) at the prescribed degrees of
// freedom (kneq < 0), in degree-of-freedom order.
void foimp(FView<double> p, FView<double> d, FView<int32_t> kneq, int32_t n);
// Convergence test of one iteration over record reso's NEQ equations: DU
// the correction, UI the increment, R the residual, F the reference force;
// iter the iteration number (bfgs word 1).  Fills record ratios; converged
// 1 or 0.
void convex(FView<double> du, FView<double> ui, FView<double> r, FView<double> f, double tol, int32_t neq,
            int32_t iter, int32_t &converged);

// Clears kmit and vpene over the NEQ equations and, for the sphere (isrt 2)
// or the bar (3), prints its position, moves it over dt (at its velocity
// and, along its axis, the acceleration it had at the end of the last step)
// and prints its velocity.
void actupv(FView<double> aspher, FView<int32_t> kmit, FView<double> vpene, double dt, int32_t isrt,
            double acceleration = 0.0);
// Contact search of every node against the ground plane (isrt 1), the
// sphere (2) or the bar (3): nodes whose displacement at the end of the
// step (vut + vdu) touches the impactor, whichever way it moves, become
// driven equations (ksurf 2, kmit 1, vpene the displacement that takes them
// from the step's start, vut, to its surface, vtv the impactor's
// velocity).  istat 1, or 10 with ichg 1 when some node was put into or kept
// in contact; iadh the adhesion switch; incr for the messages.
void ctunil(FView<double> vcorg, FView<int32_t> kneq, FView<int32_t> kdlnc, FView<double> vut, FView<double> vdu,
            FView<double> vtv, FView<double> vta, FView<int32_t> ksurf, FView<int32_t> kmit, FView<double> vpene,
            FView<double> aspher, double ksph, double zb, double xmin, double xmax, double ymin, double ymax,
            int32_t &istat, int32_t &ichg, int32_t iadh, int32_t incr, int32_t isrt);

// The vertical equations of the nodes the sphere or the bar drives (kmit 1,
// ksurf not 0): their out-of-balance force is the contact force on it.
std::vector<int32_t> rodo_impactor_equations(FView<int32_t> kneq, FView<int32_t> kdlnc, FView<int32_t> ksurf,
                                             FView<int32_t> kmit);

// The prescribed values of increment incr (rodo_prescribed.cpp): kcl1(d)
// the last counted condition set of the file (record fcond) that names
// degree of freedom d, then for each prescribed d (kneq(d) = -p)
// vdimi(p) = VCT(incr, kcl1(d)) vdimp(p) and vdimt(p) += vdimi(p).  A
// prescribed degree of freedom that no set names stops (status 1001).
void rodo_prescribed_increment(int32_t incr);

// The node histories of an increment (rodo_histories.cpp), history mode 1
// or 2 of option VVV: on the three files the displacements (vut, vdimt),
// velocities (vtv, vdvt) and accelerations (vta, vdat) at TIME.  Mode 1:
// one record a file, the NDIM-th degree of freedom of each listed node;
// mode 2: one record a node with its first NDIM degrees of freedom
// (model::kdlnc), gathered in wu, wv, wa (NDIM x NNT each).  A degree of
// freedom that the node lacks or that has no equation is written as 0.
void write_rodo_histories(const RodoOptions &o, double time, FView<double> wu, FView<double> wv, FView<double> wa);

// Pieces of the increment loop (rodo_steps.cpp).

// The Newmark constants (beta 1/4, gamma 1/2) of a time step DT: A0 = 4 /
// DT^2, A1 = 2 / DT, A2 = 4 / DT, A3 = A4 = 1, A5 = 0, A6 = A7 = DT / 2.
struct RodoNewmark {
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, a4 = 0.0, a5 = 0.0, a6 = 0.0, a7 = 0.0;
};
RodoNewmark rodo_newmark(double dt);

// Whether iteration `it` of method IMET assembles the stiffness (lastit
// the last iteration of the previous increment, or the contact status, at
// it 1; it - 1 later), its option code (2, the initial stiffness, at it 1
// after lastit > 1 outside IMET 4 and 5, else 21) and its prescribed-force
// switch (1 at it 1 of IMET 4 and 5 when NCLNZ is not 0).
struct RodoMatrixChoice {
    bool assemble = false;
    int32_t icod = 21;
    int32_t prescribed_forces = 0;
};
RodoMatrixChoice rodo_matrix_choice(int32_t imet, int32_t it, int32_t lastit, int32_t isrt, int32_t nclnz);

// The end of a converged dynamic increment: the new accelerations
// (vtrav1) from the increment vui, then the velocities vtv and vta over
// the NEQ equations; with prescribed values or initial velocities
// (`prescribed`) the prescribed velocities vdvt and accelerations vdat of
// the NCLT indices from the acceleration increments vdai.
void rodo_dynamic_update(const RodoNewmark &n, int32_t neq, int32_t nclt, bool prescribed);

// Whether the loop of increments stops after an increment: only when the
// convergence flag of its last iteration is cleared, never after the
// single pass of option MIL.  (An increment that converged at its last
// allowed iteration goes on.)
bool rodo_increment_stops(int32_t converged, bool single_pass);

// The increment loop (rodo_loop.cpp) and its outputs (rodo_outputs.cpp).

// What the loop carries from one increment to the next and its outputs
// read.
struct RodoLoop {
    RodoOptions &o;
    double tol = 0.0;
    int32_t idyn = 0;
    RodoNewmark n;
    double time = 0.0;           // the sum of the time steps done
    int32_t lastit = 0;          // last iteration of the previous increment, or the contact status
    int32_t ichg = 0;            // change flag of the last contact search
    int32_t converged = 0;       // flag of the last convergence test
    bool new_matrix = false;     // a dynamic run assembled a stiffness the effective matrix must take up
    float seconds = 0.0f;        // the interval clock of the CPU reports
    ResultsHeader header;
    FArray<double> wu, wv, wa;   // the node-history work vectors (NDIM x NNT)
    FArray<double> load_total;   // the loads and prescribed values' forces applied so far (their increments' sizes summed), by equation
    // The impactor along its axis: ASPHER(5) and ASPHER(8) at the start of
    // the increment, the velocities vtv before its contact search, the mass
    // matrix's row sums over the vertical degrees of freedom (the nodes'
    // shares of the mass), the contact force of the last residual.
    double impactor_start = 0.0, impactor_speed = 0.0;
    FArray<double> velocities, mass_rows;
    double impactor_force = 0.0;
    RodoLoop(RodoOptions &options, double tolerance, int32_t dynamic) : o(options), tol(tolerance), idyn(dynamic) {}
};

// The set-up of an EXEC run and its increments, up to the end-of-module
// reports (and the non-convergence stop).
void rodo_increment_loop(RodoLoop &s);

// The position of the sphere or the bar (ASPHER(5)) at the end of the
// increment by the structure's average acceleration rule,
// X = X0 + DT V0 + DT^2 (A0 + A) / 4, A = F / M the acceleration the contact
// force F gives it (X0, V0, A0 those of the increment's start).
double rodo_impactor_position(const RodoLoop &s, double force);

// The contact terms on the diagonal of a newly assembled stiffness: for
// every equation in contact (ksurf not 0) the diagonal times 1e10 with the
// ground plane (isrt 1), plus KSPH with the sphere or bar; ksurf becomes 1.
// Applied once to each assembled matrix, before it is factorised or enters
// the effective matrix.
void rodo_contact_on_diagonal(FView<double> vkgd, FView<int32_t> ksurf, int32_t neq, int32_t isrt, double ksph);

// Outputs: the results-file heads and the start CPU report of an EXEC run;
// the CPU report of `code` (increment and iteration or 0).
void rodo_output_start(RodoLoop &s);
void rodo_cpu_report(RodoLoop &s, int32_t code, int32_t incr = 0, int32_t it = 0);
// The heading of increment incr (static: increment; dynamic: time step).
void rodo_increment_heading(const RodoLoop &s, int32_t incr);
// The iteration line and, after the iterations, the reports of the
// increment.
void rodo_iteration_line(const RodoLoop &s, int32_t it);
void rodo_iterations_done(RodoLoop &s, int32_t incr, int32_t it);
// After an increment: the stress pass, histories, result set, reactions,
// contact force and curve record, the impactor's step.
void rodo_increment_outputs(RodoLoop &s, int32_t incr);
// The end of the module: final contact state (normal end only), follow-up
// table of `done` increments, restart file, CPU report, results-file check;
// after a stop the non-convergence banner and message 200.
void rodo_module_end(RodoLoop &s, int32_t done, bool stopped);

// The element loops (rodo_passes.cpp).

// The initial state of every element (option code 740, record provis word
// 1 the element): result values and integration data (directory kinte on
// file unit) loaded for each, and for the groups of model 106 under
// criterion 12 the state vector computed and stored back.  The result
// values are not copied back.
void inipl(FView<int32_t> kinte, int32_t unit);

// The arguments of one residual pass: the two equation vectors A and B with
// their prescribed values (the two halves of each element's values), the
// integration directory and its file, the residual R (NEQ) and the
// reactions Q (NCLT), START and TARGET.
struct RodoResidualPass {
    FView<double> a, pa, b, pb;
    FView<int32_t> kinte;
    int32_t unit = 0;
    FView<double> r, q;
    int32_t start = 0, target = 0;
};

// The residual pass under record rgdt's option code (510 or 520): START 0
// clears R (TARGET 0 or 1) and Q (TARGET 1 or 2); every element's state
// vector and result values are updated; START 0 or 1 assembles the element
// vectors into R (equations) and Q (prescribed indices) by TARGET.
void rsvrci(const RodoResidualPass &p);

} // namespace voran
