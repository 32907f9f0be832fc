// Module MPVF: mechanics of a porous medium by finite elements coupled with
// a water and gas flow by vertex-centred finite volumes under partial
// saturation (element family 51), stepped in time on one non-symmetric
// skyline system.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

struct ElementCall;

// MPVF counters.
struct Impvf {
    int32_t iter = 0;        // word 1: iterations of the current sub-step
    int32_t restarts = 0;    // word 2: restarts with a halved step in the current sub-step
    int32_t output = 0;      // word 3: index in the time table of the next output time
    int32_t total_iter = 0;  // word 4: iterations of the run
    int32_t total_steps = 0; // word 5: sub-steps of the run
};
inline Impvf impvf;

// MPVF flags.
struct Lmpvf {
    bool again = false; // word 1: iterate again
    bool done = false;  // word 2: the last output time has been passed
};
inline Lmpvf lmpvf;

// MPVF time control.
struct Rmpvf {
    double time = 0.0;   // word 1: current time
    double growth = 0.0; // word 2: growth reference of the adaptive step (1.0)
    double next = 0.0;   // word 3: next output time
    double dtmax = 0.0;  // word 4: DTMAX
    double dtinit = 0.0; // word 5: DTINIT
};
inline Rmpvf rmpvf;

// MPVF result sets.
struct Ttttt {
    int32_t stored = -1; // word 1: result sets stored minus one
    int32_t caller = 0;  // word 2: caller identity of the results-file headers
};
inline Ttttt ttttt;

// Work arrays of module MPVF, allocated by its driver and released when the
// module ends (a data file may hold MPVF more than once).
namespace mpvf_m {
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, keb, kpb;
inline FArray<double> vcore, vke, vfe, vdle, vint, vut, vui, vdu, vdimi, vdimt, vpt, vpr, vfg, vft, vtemps, vkgd,
    vcond, vcont, vcone, vcoel, vkgs, vkgi, vplas, vnoli, vres, vtrav;
// The 4-byte buffer of the results-file writers.
inline FArray<float> tabsp;
// Displacements given by option INU (NNT x NDIM, node after node), kept
// apart from the work arrays until the initial state is made.
inline FArray<double> vinu;
void release();
} // namespace mpvf_m

// What the option lines gave, for the checks made before any computation.
struct MpvfOptions {
    bool sat = false; // SAT read
    bool var = false; // VAR read
    bool inu = false; // INU gave values (mpvf_m::vinu)
};

// Marks as prescribed, with value 0, every degree of freedom after the
// first NDIM of the nodes that are not vertices of their element (shapes
// T6, Q8 in 2D; T10, P15 in 3D; the family prefix is not looked at).
// Flags and values have NDLT entries in degree-of-freedom order.
void modiku(FView<int32_t> flags, FView<double> values, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kdlnc);

// The option lines of MPVF, read into the arrays of mpvf_m (sized by the
// driver); isrc out: 1 when element results are stored.
void lempvf(int32_t ncond, int32_t npas1, int32_t &isrc, MpvfOptions &given);

// T4 of one saturation block: T4(N + 1) = 0 and, down the table,
// T4(i) = (1 - s_i) (T3(i) - T3(i + 1)) + T4(i + 1), s_i the saturation in
// the middle of interval i.
void inisvf(double smin, double smax, FView<double> t3, FView<double> t4, int32_t npsat);

// Refusals of data that the computations cannot take, made before anything
// is computed: the model (groups, elements, viscosities, triangle areas),
// the header values, the time record and the option lines.
void check_mpvf_model();
void check_mpvf_header(int32_t npsat, int32_t npas1, double tol, int32_t iimpl);
void check_mpvf_steps(double dtinit, double dtmax);
void check_mpvf_options(const MpvfOptions &given);

// Element e localised on the module's work arrays (coordinates, frames,
// equation numbers, integration data) and its call set up on them, with
// its group's saturation block as vlong; the caller fills vdle and the
// element's vectors before calling the element.
struct MpvfElementCounts {
    int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
};
ElementCall mpvf_element_call(int32_t e, void (*routine)(ElementCall &), MpvfElementCounts &counts);

// Initial state: every unknown starts at the mean of the values that the
// elements sharing it give for option code -52 (`routine` stands for
// libele; tests pass their own).
void mpvf_initial_state(void (*routine)(ElementCall &) = nullptr);
// The displacements of option INU put in place by equation number.
void place_initial_displacements();

// Initialisation and time loop of MPVF.
void inmpvf(int32_t npas1, int32_t ncond, double tol, int32_t &isrc);
void exmpvf(int32_t npas1, int32_t ncond, double tol);

// Sub-step routines of the time loop (start of a sub-step, assembly,
// update, end of a sub-step) and the result storage.
void dsmpvf(int32_t npas1, int32_t ncond, double tol, int32_t isrc);
// The prescribed values of the condition set in force at output index
// `output` (the last set when there are fewer) into mpvf_m::vdimi and
// mpvf_m::vdimt, by prescribed index; nothing without condition sets.
void load_condition_set(int32_t output);
void assevf(int32_t npas1, int32_t ncond, double tol, int32_t isrc);
void mjmpvf(int32_t npas1, int32_t ncond, double tol, int32_t isrc);
// assevf with the option code and element routine given (nullptr: libele).
void assevf_with(int32_t icod, void (*routine)(ElementCall &));
void fsmpvf(int32_t npas1, int32_t ncond, double tol, int32_t isrc);
// Element results of the state mpvf_m::vut (prescribed values from
// `prescribed`, by prescribed index) with option code 7 into mpvf_m::vtrav,
// cont word 1 values per element; each element gets its group's saturation
// tables (`routine` stands for libele; tests pass their own).
void mpvf_element_results(FView<double> prescribed, void (*routine)(ElementCall &) = nullptr);
void sompvf(int32_t npas1, int32_t ncond, double tol, int32_t isrc);

// Crout factorisation and solution of a non-symmetric skyline system held
// in memory (vkgs upper triangle by columns, vkgi lower triangle by rows,
// vkgd the diagonal): vfg becomes the solution.  A zero pivot stops the
// run with " Erreur SOL1: Pivot (...) nul; equation : " and its equation.
void solvf1(FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<double> vfg, FView<int64_t> kld,
            int32_t neq);

} // namespace voran
