// Shared records of the analysis modules.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Method and increments of the non-linear modules.
struct Plas {
    int32_t imet = 0;  // word 1: method code IMET
    int32_t nincr = 0; // word 2: number of increments NINCR
    int32_t niter = 0; // word 3: iteration limit NITER
    int32_t npg = 0;   // word 4: integration points per element
    int32_t word5 = 0; // word 5: 0
};
inline Plas plas;

// 1 once a point of model 49 has exceeded its criterion (set by its
// integration procedure).
struct Duvu {
    int32_t exceeded = 0; // word 1
};
inline Duvu duvu;

// Time scheme of the impact module, read by the tangents of model 106.
struct Exp {
    int32_t explicit_scheme = 1; // word 1: 1 explicit (default), 0 implicit
};
inline Exp exp_;

// Time step of the current increment of the impact module (set by its
// increment loop), read by viscosity law 51 of model 106.
struct Time {
    double dt = 0.0; // word 1: DT
};
inline Time time_;

// Convergence tolerance of the impact module, read by the explicit
// correctors of model 106.
struct Pilo2 {
    double tol = 0.0; // word 1: TOL
};
inline Pilo2 pilo2;

// Regularisation of the softening of criterion 47 of model 106 (option HIL
// of the impact module): with the switch on, the criterion divides its
// hardening exponent and modulus by the coefficient.
struct Hil1 {
    double coefficient = 0.0; // word 1: GF / (RTD x CL)
    int32_t active = 0;       // word 2: 1 when the regularisation is on
};
inline Hil1 hil1;

// Tolerance and flag of the local iterations at an integration point.
struct Iterlo {
    double tol = 0.0; // word 1: relative tolerance (0.01 once start-up has run)
    int32_t pil = 0;  // word 2: 1 when the local correction is iterated
};
inline Iterlo iterlo;

// 1 while module LINH runs.
struct Linh {
    int32_t value = 0; // word 1
};
inline Linh linh;

// Coupled matrices of the consolidation families.
struct Corgt {
    int32_t coupled = 0; // word 1: 1 while a consolidation or damage module runs
    int32_t phase = 0;   // word 2: -1 undrained matrix, 0 step matrix, 1 right-hand products
};
inline Corgt corgt;

// Times of the time-stepping consolidation modules.
struct Dynir {
    double t0 = 0.0;   // word 1: start time T0
    double time = 0.0; // word 2: current time
    double dt = 0.0;   // word 3: length of the current time step
};
inline Dynir dynir;

// Time steps NPAS = NPAS1 - 1 of the consolidation modules CSLI and VUDI.
struct Csli {
    int32_t npas = 0; // word 1
};
inline Csli csli;

// Time steps NPAS = NPAS1 - 1 of the damage module DMGE.
struct Dmge {
    int32_t npas = 0; // word 1
};
inline Dmge dmge;

// Units of the final-state files of VUDI (0: none).
struct Fstk {
    int32_t displacements = 0; // word 1: option STU
    int32_t heads = 0;         // word 2: option STH (STP of the poromechanics modules)
    int32_t temperatures = 0;  // word 3: option STT of the poromechanics modules
};
inline Fstk fstk;

// 1 while a non-symmetric diffusion matrix is assembled.
struct Dtnsym {
    int32_t value = 0; // word 1
};
inline Dtnsym dtnsym;

// Dynamic runs.
struct Dynii {
    int32_t nsteps = 0;  // word 1: number of time steps
    int32_t damping = 0; // word 2: 1 when a damping matrix is assembled
};
inline Dynii dynii;

// Unit of the scratch direct-access work file of the mass-matrix blocks of
// the skyline path (MODE opens it; the mass assembly, the eigen solver and
// the Sturm check use it).
struct Fmasse {
    int32_t unit = 0; // word 1
};
inline Fmasse fmasse;

// Unit of the scratch direct-access work file of the damping-matrix blocks
// (DYNI, LINC, RODO); DYNI clears it at its end when no damping matrix was
// assembled.
struct Famort {
    int32_t unit = 0; // word 1
};
inline Famort famort;

// Restart files of the non-linear modules: the option readers clear both
// words; MODE reads its initial stresses from word 1 (option INI).
struct Frep {
    int32_t read_unit = 0;  // word 1: unit of the restart file to read, 0 none
    int32_t write_unit = 0; // word 2: unit of the restart file to write, 0 none
};
inline Frep frep;

// Parameters of module MODE, kept from one MODE module to the next (a MODE
// of INDIC 1 reads only INDIC and VD).
struct Mode {
    double vd = 0.0;    // field 1: VD, the shift (for INDIC 1 the bound of the count)
    double tol = 0.0;   // field 2: TOL, relative change of an eigenvalue between two iterations
    int32_t indic = 0;  // field 3: INDIC, 1 count the eigenvalues below VD, 2 solve
    int32_t nvalp = 0;  // field 4: NVALP, eigenpairs asked for
    int32_t nse = 0;    // field 5: NSE, iteration vectors
    int32_t niter = 0;  // field 6: NITER, iteration limit; after the solve, the iterations done
    int32_t iverif = 0; // field 7: IVERIF, non-zero: Sturm check after the solve
    int32_t isv = 0;    // field 8: ISV, above 0: the modes go to the eigenmode file
};
inline Mode mode;

// Module SSTR: the retained equations of the condensation.
struct Sstr {
    int32_t ndlf = 0; // word 1: NDLF, retained degrees of freedom (the last NDLF equations)
    int32_t neqi = 0; // word 2: NEQI, internal equations, 1 to NEQ - NDLF
};
inline Sstr sstr;

// Module SUMO: the number of time steps of a time integration.
struct Sumoi {
    int32_t nstep = 0; // word 1: NPAS1 - 1
};
inline Sumoi sumoi;

// Module SUMO: the time of the first time point and the time step.
struct Sumor {
    double tini = 0.0; // word 1: TINI
    double dt = 0.0;   // word 2: DT
};
inline Sumor sumor;

// Axial-force state that FLAM sets for the bar families: 0 none, 1 or 2.
struct Flam07 {
    int32_t value = 0; // word 1
};
inline Flam07 flam07;

// Contact algorithm: words 1 to 15 reals, word 16 an integer.
//   1 load fraction of the current contact sub-step, 2 fraction of the
//   increment applied so far, 3 reference thickness E of the interface
//   elements, 4 to 6 the thickness coefficient of a model of dimension 1 to
//   3, 7 to 15 the closing fraction of points 1 to 9 of the element being
//   tested (10: the point does not close).
struct Tact1 {
    FArray<double> word = FArray<double>(15); // words 1-15
    int32_t procedure = 0;                     // word 16: closing procedure of the last accepted fraction
};
inline Tact1 tact1;

// Interface elements: 1 point slots per element (3 in 2D, 9 in 3D), 2 stress
// values per element (2 NDIM per slot), 3 to 11 the state codes of points 1
// to 9 of the element being computed, 12 number of interface elements, 13
// critical point of the element just tested, 14 DOF values per element, 15
// word 14 x word 12.
struct Tact2 {
    FArray<int32_t> word = FArray<int32_t>(15); // words 1-15
};
inline Tact2 tact2;

// Global point index of the last point whose shear stresses were released at
// the apex of its friction criterion (0: none).
struct Tact3 {
    int32_t point = 0; // word 1
};
inline Tact3 tact3;

// Acceleration coefficient CFREIN of the friction stress return.
struct Frein {
    double cfrein = 0.0; // word 1
};
inline Frein frein;

// Divergence limit TOLAUX of the contact convergence test (0 or less: 1e5).
struct Tlx {
    double tolaux = 0.0; // word 1
};
inline Tlx tlx;

// Kind of the current iteration in the convergence table: 'C' contact, 'M'
// material.
struct Tact4 {
    char kind = ' '; // word 1
};
inline Tact4 tact4;


// Large-displacement module: word 1 is 1 while it computes (0 at the start of
// every non-linear module), word 3 its step counter (0 outside it).
struct Gpla {
    FArray<int32_t> word = FArray<int32_t>(2008); // words 1-2008
};
inline Gpla gpla;
// Word 5 of gpla: 1 a law failed at a point (plastic failure), this value
// the deformation gradient at mid-increment is singular.
inline constexpr int32_t kSingularMidpointGradient = 2;

// The kinematic formulation KF of the running large-displacement module (0
// outside it): under KF 1 the solid families' tangent (code 22) takes the
// moduli of the current configuration, pushed forward with the deformation
// gradients of record bk2.
struct Gdkf {
    int32_t kf = 0;
};
inline Gdkf gdkf;

// Equilibrium iterations of the non-linear modules.
struct Bfgs {
    int32_t iter = 0; // word 1: iteration counter (0 in the constitutive pass)
    int32_t incr = 0; // word 2: increment or time-step counter of the running module
};
inline Bfgs bfgs;

// Figures of the last equilibrium iteration, left by the convergence tests
// of the non-linear modules.
struct Ratios {
    FArray<double> word = FArray<double>(5); // word 2 displacement ratio, 3 energy ratio, 5 residual ratio
};
inline Ratios ratios;

// Bounds of the arc-length increments (set at the start of a non-linear module).
struct Gdpla {
    FArray<double> word = FArray<double>{2.0, 1.0, 100.0, 0.6, -0.3, 1.0}; // words 1-6
};
inline Gdpla gdpla;

// Arc-length figures of the non-linear modules.
struct Gdep {
    FArray<double> word = FArray<double>(6); // words 1-6
};
inline Gdep gdep;

// Point state of the total Lagrangian formulation of the large-displacement
// module: four tables of 2000 elements x 27 points x 10 values, point i of
// element e from (e - 1) x 270 + (i - 1) x 10 + 1 on.  The module allocates
// them when it first runs (17 MB that no other module needs).
struct Bk2 {
    static constexpr int64_t kLength = 540000;
    FArray<double> table1, table2, table3, table4;
    // The tables came from a restart file: the points keep the hardening
    // values of table 3 rather than take the group's at the first iteration.
    bool from_restart = false;
    FArray<double> &table(int32_t k) { return k == 1 ? table1 : k == 2 ? table2 : k == 3 ? table3 : table4; }
};
inline Bk2 bk2;

// Arc-length control of the non-linear modules.
struct Arc {
    int32_t target = 0;  // word 1: target iteration count of an increment (20)
    int32_t ibrid = 0;   // word 2: IBRID (option ARC)
    int32_t switch3 = 0; // word 3: switch of the arc-length helpers
    int32_t switch4 = 0; // word 4: switch of the arc-length helpers
};
inline Arc arc;

// Switch of the large-strain modules (0 at the start of a non-linear module).
struct Elapla {
    int32_t value = 0; // word 1
};
inline Elapla elapla;

// The largest of the three ratios of the last convergence test.
struct Cfired {
    double value = 0.0; // word 1
};
inline Cfired cfired;

// Squared norm of the reference residual of the convergence test (PRES): the
// residual of the first iteration of the first increment when there is no
// load; cleared at the start of every non-linear module.
struct Pres {
    double value = 0.0; // word 1
};
inline Pres pres;

// Whether the running non-linear module has written that its tolerance
// switches the convergence test off (once per module; cleared with the
// module's other records).
struct ConvergenceNotes {
    int32_t test_off = 0;
};
inline ConvergenceNotes convergence_notes;

// Set by a caller of the convergence test that takes a blow-up of its
// iterations (a residual ratio above 1e10, or one that is not a number) as
// the failure of an increment it can take again in smaller parts, or as the
// failure of a step of a search: the test then hands code 3 back instead of
// stopping the run.
struct ConvergenceRetry {
    int32_t on = 0;
};
inline ConvergenceRetry convergence_retry;

// Stiffness requests that the group scan derives from the materials.
struct Matini {
    int32_t tangent = 0;       // word 1: > 0 the tangent stiffness at the first solution (1 also the
                               //         forces of the initial stresses; 2 the constitutive pass at the
                               //         start of every increment)
    int32_t per_increment = 0; // word 2: 1 rebuilds the stiffness at the first iteration of every
                               //         increment, 2 when damage evolves; both run the constitutive
                               //         pass at the start of every increment
};
inline Matini matini;

// VUDI's equilibrium-iteration counter.
struct Toto {
    int32_t iter = 0; // word 1: the iteration under way, 1 to NITER
};
inline Toto toto;

// Reinforced soil: 2 when reinforcement data are present, 1 when some
// reinforcement is active; above 0 the reinforcement loop runs around every
// increment.
struct Tibrex {
    int32_t value = 0; // word 1
};
inline Tibrex tibrex;

// Safety-factor search.
struct Fsec {
    double fsmin = 0.0;  // real 1: FSMIN
    double fsmax = 0.0;  // real 2: FSMAX
    double fsprc = 0.0;  // real 3: FSPRC
    double fact = 0.0;   // real 4: factor of the current step
    double factp = 0.0;  // real 5: factor of the previous step
    int32_t mode = 0;    // integer 1: 0 none, 1 strength reduction (FSR), 2 load increase (FSC)
    int32_t indfc = 0;   // integer 2: INDFC, the load case multiplied under FSC
    int32_t ifsc = 0;    // integer 3: IFSC, divergence detection on when not 0
};
inline Fsec fsec;

// Groups left out of the strength reduction.
struct Fseg {
    FArray<int32_t> words = FArray<int32_t>(10001); // word 1: their count N; words 2 to N + 1: the groups
};
inline Fseg fseg;

// Unit of the rebuild file (option REB at the start, the run file "rebt" at
// the end).
struct Freb {
    int32_t unit = 0; // word 1
};
inline Freb freb;

// Reactions of option REA.
struct Mreac {
    int32_t irea = 0;       // word 1: IREA, 0 no reactions
    int32_t write_unit = 0; // word 2: unit of the reaction file written (-1: printed instead)
    int32_t read_unit = 0;  // word 3: unit of the reaction file read back
};
inline Mreac mreac;

// Names of the two reaction files, 256 characters each.
struct Freac {
    std::string text = std::string(512, ' ');
    std::string written() const { return text.substr(0, 256); } // 1-256: the file written
    std::string read() const { return text.substr(256, 256); }  // 257-512: the file read back
};
inline Freac freac;

// Load-displacement curve (option SFC) and virtual works (option TRV).
struct Stocha {
    int32_t unit = 0;   // word 1: unit of the curve file
    int32_t numnod = 0; // word 2: NUMNOD
    int32_t numddl = 0; // word 3: NUMDDL
    int32_t numcha = 0; // word 4: NUMCHA
    int32_t ncharg = 0; // word 5: NCHARG, 0 to 10
    FArray<int32_t> cases = FArray<int32_t>(10); // words 6 to 15: the TRV load cases
};
inline Stocha stocha;

// Node values of option PRC, shared by the non-linear modules that read it.
struct Preco {
    FArray<double> values = FArray<double>(10001); // real 1 NN (at most 5000), reals 2 to NN + 1 the
                                                   // nodes, NN + 2 to 2 NN + 1 their values
    int32_t in_force = 0; // integer 1: 1 after option PRC
    int32_t applied = 0;  // integer 2: 1 once the bar elements have applied the values
};
inline Preco preco;

// Switches of options PRT and RGT.
struct Proto {
    int32_t prt = 0; // word 1: 1 after option PRT
    int32_t rgt = 0; // word 2: 1 after option RGT (a non-associated toolbox mechanism counts as associated)
};
inline Proto proto;

// Error estimate of option EST.
struct Est {
    int32_t asked = 0;  // word 1: 1 after option EST
    int32_t itypee = 0; // word 2: ITYPEE
};
inline Est est;

// 1 after option HPE.
struct Ihomog {
    int32_t value = 0; // word 1
};
inline Ihomog ihomog;

// 1 after option DLI.
struct Cphired {
    int32_t value = 0; // word 1
};
inline Cphired cphired;

// 1 when the local integration of a reinforced-soil element did not
// converge: the first iteration of an increment is then not accepted.
struct Convk2 {
    int32_t value = 0; // word 1
};
inline Convk2 convk2;

// Time stepping of module VISC.
struct Visco {
    FArray<double> word = FArray<double>(5); // word 1 the current time-step length, word 5 the current time
};
inline Visco visco;

} // namespace voran

namespace voran {

// Activation of element groups by phase.
struct Murta {
    FArray<int32_t> words = FArray<int32_t>(10001); // word 1: 1 when groups are activated by phase;
                                                    // words 2 to NGRPE + 1: the phase of each group
};
inline Murta murta;

} // namespace voran

namespace voran {

// Mass condensation switch of the transient modules: 0 consistent masses,
// any other value lumped masses (set from the data of module VIZO).
struct Condsm {
    int32_t icondm = 0; // word 1
};
inline Condsm condsm;

// Coefficients a and b of the combined element matrix a K + b C (option
// codes 24, 624, 625, 2141), set by the modules.
struct Comat {
    double a = 0.0; // word 1
    double b = 0.0; // word 2
};
inline Comat comat;

// Physical constants of the transient diffusion modules; word 2 is the
// phase-change temperature of the frost law, written by GELS before its
// assemblies.
struct Cphy {
    double word1 = 0.0;    // word 1
    double freezing = 0.0; // word 2: phase-change temperature
    double word3 = 0.0;    // word 3
    double word4 = 0.0;    // word 4
    double word5 = 0.0;    // word 5
    double word6 = 0.0;    // word 6
};
inline Cphy cphy;

// Time and mass balance of the time-stepping diffusion modules.
struct Vizu {
    double time = 0.0;         // word 1: current time of VIZU and RARA
    double mass_balance = 0.0; // word 2: sum of C u over the elements, cleared before each assembly
};
inline Vizu vizu;

// Length of the current step of module DTTH, set at the start of every step.
struct Rtxo {
    double dt = 0.0; // word 1
};
inline Rtxo rtxo;

// Hydrating groups of module DTTH: word 1 the group of the element being
// computed (set by the assembly), words 2 to 101 one flag per group 1 to
// 100, 1 when the hydration heat acts in the group, 0 for a group listed
// under option INA.
struct Grina {
    int32_t group = 0;                             // word 1
    FArray<int32_t> flags = hydrating_flags();     // words 2-101: flag of group g in flags(g)

    // A group past the 100 flags cannot be named by INA: it keeps the
    // default and hydrates.
    bool hydrating(int32_t g) const { return g < 1 || g > flags.size() || flags(g) != 0; }

  private:
    static FArray<int32_t> hydrating_flags() {
        FArray<int32_t> f(100);
        f.fill(1);
        return f;
    }
};
inline Grina grina;

// Water mass of the moisture model (88) of module DTTH.
struct Prtmss {
    double mass = 0.0;  // word 1: sum of the water content over the model, cleared every iteration
    double word2 = 0.0; // word 2: cleared with it
    int32_t ppm = 0;    // word 3: 1 when option PPM asks for the mass-change file
};
inline Prtmss prtmss;

// Ambient value of the exchange element being computed in the residual
// pass of module DTTH.
struct Teech {
    double value = 0.0; // word 1
};
inline Teech teech;

// Heat-release law of the cement (option QAB of DEVO and DTTH): words 1 to 6
// the parameters (5 the activation term E in kelvin, 6 the offset theta0 of
// exp(-E / (T + theta0)), 273), then five tables of 100 values: TE, QEXO
// (the heat released at the points of the law, increasing), FQEXO (the
// rate factor of the law at those points), TIME and TEMP.
struct Qab {
    FArray<double> word = FArray<double>(506); // words 1-506

    double activation() const { return word(5); }
    double offset() const { return word(6); }
    double qexo(int32_t k) const { return word(106 + k); }
    double fqexo(int32_t k) const { return word(206 + k); }
};
inline Qab qab;

// Number of intervals of the heat-release law (points - 1).
struct Cqab {
    int32_t intervals = 0; // word 1
};
inline Cqab cqab;

// Time and generalised mass balance of module VIZO.
struct Vizo {
    double time = 0.0;         // word 1: current time of the run
    double mass_balance = 0.0; // word 2: cleared before each matrix assembly, added to by the leaching options
};
inline Vizo vizo;

// The aquifer layers of module NAPP: the elevation of the bottom of layer m
// at node k of an element is word cont(1) + k + (m - 1) stride of the
// element's auxiliary vector.
struct Nappe {
    int32_t nl = 0;         // word 1: number of layers
    int32_t stride = 0;     // word 2: stride of the layer elevations
    int32_t all_layers = 0; // word 3: 1 when every layer counts (transmissivity)
    FArray<int32_t> switches = FArray<int32_t>(30); // words 4 to 33: 1 when layer m counts
};
inline Nappe nappe;

// Seepage surfaces of the groundwater modules: the surface nodes held at
// the seepage condition after a mode-0 update (suin); SURF zeroes it at its
// start and prints it in its iteration table.
struct Psuin {
    int32_t held = 0; // word 1
};
inline Psuin psuin;

// CRM option of the non-linear modules.
struct Repmb {
    double value = 0.0; // word 1: CRM value c
    int32_t flag = 0;   // word 2: 1 when the correction applies
};
inline Repmb repmb;

// Option CHO of module LINE: 1 adds the mass to the stiffness (shock).
struct Choc {
    int32_t value = 0; // word 1: ICHOC
    int32_t unit = 0;  // word 2: unit of the CHO file (ICHOC = 2)
};
inline Choc choc;

// Number of state values per element of the non-linear modules.
struct Pinl {
    int32_t value = 0; // word 1
};
inline Pinl pinl;

// While the tangent method of DUVU runs: the element states its increment
// started from (`pinl` reals an element) and the elements whose points
// integrate again from them (1), for the point tangents of the solids.
struct IncrementStart {
    FView<double> states;
    FView<int32_t> elements;
};
inline IncrementStart start_of_increment;

// Vertical contact force and reaction totals of module RODO, summed by the
// contact mode of reacnl.
struct Fcmcci {
    double contact = 0.0;  // word 1: "FORCECONTV", total vertical contact force
    double reaction = 0.0; // word 2: "REACTIOVER", total vertical reaction
};
inline Fcmcci fcmcci;

// 1 when contact is maintained (set by the RODO execution routine).
struct Adher {
    int32_t value = 0; // word 1
};
inline Adher adher;

} // namespace voran

namespace voran {

// Options of module LINE (words 1 and 2 are not used by LINE).
struct Line {
    int32_t word1 = 0; // word 1
    int32_t word2 = 0; // word 2
    int32_t irg = 0;   // word 3: IRG, 1 reuses a saved factorised stiffness
    int32_t sig = 0;   // word 4: SIG, 1 saves the factorised stiffness
};
inline Line line;

// Unit of the solutions scratch file of the linear modules (one record of
// NEQ 8-byte reals per load case).
struct Ftrav {
    int32_t unit = 0; // word 1
};
inline Ftrav ftrav;

// Step count of a steady diffusion result written by the linear modules.
struct Dtli {
    int32_t step = 0; // word 1
};
inline Dtli dtli;

} // namespace voran

namespace voran {

// Stop tolerance and preconditioner of module VEVU's conjugate gradient.
struct Precd {
    double eps = 0.0;  // EPS: relative stop tolerance
    int32_t iprec = 0; // IPREC: 0 none, 1 diagonal, 2 incomplete Cholesky, 3 SSOR
};
inline Precd precd;

// Unit of the sequential scratch file of the prescribed-value forces (one
// record of NEQ 8-byte reals) written by module VEVU.
struct Flim {
    int32_t unit = 0; // word 1
};
inline Flim flim;

} // namespace voran

namespace voran {

// Harmonics and planes of module AXIF.
struct Caxi {
    int32_t nh = 0;    // word 1: NH = NORDRE + 1, the number of harmonics
    int32_t nplan = 0; // word 2: NPLAN, the number of meridian planes
    int32_t word3 = 0; // word 3
};
inline Caxi caxi;

} // namespace voran

namespace voran {

} // namespace voran

namespace voran {

// Early-age concrete: the tabulated ageing law of option DHY of the
// early-age and swelling modules, read by the hydrating-concrete law.
struct Dhyd {
    int32_t iyou = 0; // word 1: IYOU, 0 ageing law fyoung; 1 or 2 the factor is the carried
                      // hydration value itself; 2 also fills it at the nodes from the table
    int32_t nyou = 0; // word 2: NYOU, number of table points (1 to 20)
    FArray<double> vyoux = FArray<double>(20); // words 3..22: VYOUX, abscissas
    FArray<double> vyouy = FArray<double>(20); // words 23..42: VYOUY, ordinates
};
inline Dhyd dhyd;

// Early-age concrete: options of the plane-section summary (option EFN).
struct Nefn {
    int32_t active = 0;      // word 1: 1 when the section summary runs
    int32_t forces_only = 0; // word 2: 1 when it runs and no group needs a constitutive update
};
inline Nefn nefn;

// Early-age concrete: the plane-section increments accumulated over the
// iterations of a step (reset by the calling module after each step).
struct Sefn {
    double eps0 = 0.0;   // word 1: mean out-of-plane strain
    double kappa1 = 0.0; // word 2: curvature, strain per unit of y
    double kappa2 = 0.0; // word 3: curvature, strain per unit of x
};
inline Sefn sefn;

// Concrete swelling reactions: the switches of material model 107.
struct Aar {
    int32_t iaar = 0;   // word 1: IAAR, swelling-reaction kind (0 outside the swelling modules)
    int32_t loiaff = 0; // word 2: LOIAFF, affinity law code (1 after reading)
    int32_t loicoe = 0; // word 3: LOICOE, kinetic law code (1 after reading)
    int32_t iendo = 0;  // word 4: IENDO, damage option (2: the modulus is damaged by the reaction)
};
inline Aar aar;

// Concrete swelling reactions: the position in model::vprop of the IDXCH
// slot of the group being computed.
struct Aar2 {
    int32_t idx = 0; // word 1
};
inline Aar2 aar2;

// Concrete in fire: the aggregate of module BFEU, read by its driver and by
// the concrete-in-fire law (1 calcareous; every other value siliceous).
struct Bfeu {
    int32_t icasil = 0; // word 1: ICASIL
    // 1 while BFEU assembles the elastic matrix of an iteration whose tangent
    // its factors found singular: the law's tangent is then its isotropic
    // matrix of the initial modulus (the stresses are the law's).
    int32_t elastic_matrix = 0;
};
inline Bfeu bfeu;

// Load speed and temperature data of the moving-load module CVCR, read by
// the visco-elastic law of its bituminous layers.
struct Envir {
    double speed = 0.0;                        // SPEED, set by the driver
    int32_t idteta = 0;                        // IDTETA: 0 one temperature, 1 a profile in depth
    int32_t ncteta = 0;                        // NCTETA: points of the profile (2 to 100)
    FArray<double> cotez = FArray<double>(100); // COTEZ: depths of the profile, decreasing
    FArray<double> teta = FArray<double>(100);  // TETA: temperatures (TETA(1) alone with IDTETA = 0)
};
inline Envir envir;

// State file of CVCR: IRCA 1 starts from "memincr", -1 stores it at every
// iteration.
struct Indar {
    int32_t irca = 0; // word 1
};
inline Indar indar;

// Integration points of a CVCR element block.
struct Pdg {
    int32_t ncomp = 0;   // word 1: stress components per point (4 in 2D, 6 in 3D)
    int32_t npoints = 0; // word 2: points per element (9 in 2D, 27 in 3D)
};
inline Pdg pdg;

// Step length of the concrete module MCCB, read by its concrete law.
struct Visela {
    double word1 = 0.0; // word 1: not used by MCCB
    double dt = 0.0;    // word 2: length of the current time step
};
inline Visela visela;

// Initial temperature of the first node (degrees Celsius), set once by MCCB
// and read by its concrete law.
inline double tempini = 0.0;

// Module PROB: orientation mode and seed of the fibre draws (option FBR).
struct Anif {
    int32_t ianisf = 0; // word 1: IANISF, 0 no fibres, 1 isotropic, 2 axes, 3 axes and 45 degrees
    int32_t igermf = 0; // word 2: IGERMF, seed of the fibre draws (0 none)
};
inline Anif anif;

// Module PROB: the fibre lists of option FBR, AI1 (words 1-100), AI2
// (101-200), AI3 (201-300), then their lengths and a fourth integer.
struct Tacf {
    FArray<double> ai = FArray<double>(300); // words 1-300
    int32_t nfibr1 = 0;                      // word 301: NFIBR1 (above 0: fibres are modelled)
    int32_t nfibr2 = 0;                      // word 302: NFIBR2
    int32_t nfibr3 = 0;                      // word 303: NFIBR3
    int32_t word4 = 0;                       // word 304
};
inline Tacf tacf;

// Module PROB, option ACB: NACB and the bond groups KGACB(1..100).
struct Acb1 {
    FArray<int32_t> word = FArray<int32_t>(101); // word 1 NACB, words 2-101 KGACB
};
inline Acb1 acb1;

// Module PROB, option ACB: ETACB(1..100) then ECACB(1..100), the standard
// deviations of the tensile strength and of the cohesion of each bond group.
struct Acb2 {
    FArray<double> word = FArray<double>(200); // words 1-100 ETACB, 101-200 ECACB
};
inline Acb2 acb2;

// Module PROB: NGRINI, the element groups when the module starts.
struct Grini {
    int32_t ngrini = 0; // word 1
};
inline Grini grini;

// Module PROB: the real property slots of one group and the reals of the
// model's groups that its driver copies into the module's tables.
struct Prop {
    int32_t ncopy = 0; // word 1: NGRPE x word 2, the reals copied
    int32_t nreal = 0; // word 2: NCM + NPREL, the real slots of one group
};
inline Prop prop;

// Module PROB, option REA: the units of the files of reaction groups 1 to
// 10 (words 1-10) and of the summary file (word 11).
struct Rea1 {
    FArray<int32_t> unit = FArray<int32_t>(11); // words 1-11
};
inline Rea1 rea1;

// Module PROB, option REA: MDDL(1..10), the rank within a node of the
// degree of freedom of each group (1 x, 2 y), then NAT(1..10), its number
// of points (1 a point, 2 a segment).
struct Rea2 {
    FArray<int32_t> mddl = FArray<int32_t>(10); // words 1-10
    FArray<int32_t> nat = FArray<int32_t>(10);  // words 11-20
};
inline Rea2 rea2;

// Module PROB, option REA: CX(2,10) then CY(2,10), the coordinates of the
// one or two points of each group (point i of group g at (i, g)).
struct Rea3 {
    FArray2<double> cx = FArray2<double>(2, 10); // words 1-20
    FArray2<double> cy = FArray2<double>(2, 10); // words 21-40
};
inline Rea3 rea3;

} // namespace voran
