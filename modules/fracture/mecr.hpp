// Module MECR: the linear elastic fracture analysis of a 2D structure whose
// cracks grow increment by increment.  The driver blmecr
// (kernel/drivers.hpp) sizes the working meshes at twice the initial
// model, owns the work arrays of mecr_m for the time of the module, plans
// the matrix storage and calls exmecr, which finds the cracks, reads the
// conditions, loads and crack options, and (EXEC) loops over the
// increments.  The records of the crack state and of the crack options are
// here too; those of the crack search are in fracture.hpp.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Capacities of a working mesh.
struct Limtab {
    int32_t nnm = 0;  // word 1: NNM = 2 x NNT, nodes
    int32_t nelm = 0; // word 2: NELM = 2 x NELT, elements
    int32_t l = 0;    // word 3: L = 2 x NDLT, degrees of freedom and length of each integer work list
};
inline Limtab limtab;

// Length of mecr_m::vcsta: 2 x (NNT / 4).
struct Csta {
    int32_t value = 0; // word 1
};
inline Csta csta;

// Increment counter, number of propagation increments and the moved flags.
struct Activ {
    FArray<int32_t> word = FArray<int32_t>(15);
    int32_t &incr() { return word(1); } // word 1: INCR
    int32_t &nrem() { return word(2); } // word 2: NREM
    int32_t &moved(int32_t i) { return word(4 + i); } // 4 + I: 1 once crack I has moved
};
inline Activ activ;

// Six blocks (11, 3) of the fracture parameters of the last increment
// (column 1) and, for K_I and K_II (blocks 3 to 6), their smallest value
// since the module started (column 2).
struct Maxfis {
    FArray<double> word = FArray<double>(198);
    double &value(int32_t block, int32_t i, int32_t c) { return word(33 * (block - 1) + 11 * (c - 1) + i); }
};
inline Maxfis maxfis;

// The crack state being built during an increment: the 253 reals of capf,
// same layout.
struct Cnpf {
    FArray<double> real = FArray<double>(253);

    double &xypf(int32_t i, int32_t c) { return real(2 * (i - 1) + c); }
    double &rayr(int32_t i) { return real(22 + i); }
    double &angle(int32_t i) { return real(44 + i); }
    // Coordinate c of outer point p (1 the left outer lip point ... 9 the
    // right one) of the new rosette.
    double &point(int32_t i, int32_t p, int32_t c) { return real(55 + i + 11 * (c - 1) + 22 * (p - 1)); }
};
inline Cnpf cnpf;

// 0.7 x the longest (I) and the shortest (11 + I) edge of the transition
// triangles of crack I.
struct Epsi {
    FArray<double> word = FArray<double>(22);
};
inline Epsi epsi;

// x, y of the two lip reference nodes of each crack, (2, 11, 2).
struct Xntfis {
    FArray3<double> xy = FArray3<double>(2, 11, 2);
};
inline Xntfis xntfis;

// Options of the crack data and the direction flags of the propagation.
struct Prog1 {
    FArray<int32_t> word = FArray<int32_t>(17);
    int32_t &idev() { return word(1); }  // word 1: IDEV, direction method
    int32_t &iloi() { return word(2); }  // word 2: ILOI, propagation law
    int32_t &icrit() { return word(3); } // word 3: criterion mode
    int32_t &ipil1() { return word(5); } // word 5: IPIL1
    int32_t &ipil2() { return word(6); } // word 6: IPIL2
    // words 6 + I: 1 when the direction of crack I changed in this increment
    int32_t &deviated(int32_t i) { return word(6 + i); }
};
inline Prog1 prog1;

// Real constants of the criterion and of the law.
struct Prog2 {
    FArray<double> word = FArray<double>(6);
    double &g0() { return word(1); }    // word 1: G0
    double &zcoef() { return word(4); } // word 4: ZCOEF
    double &zexpo() { return word(5); } // word 5: ZEXPO
    double &zpena() { return word(6); } // word 6: ZPENA
};
inline Prog2 prog2;

struct Prog6 {
    double coef = 0.0; // word 1: COEF of the propagation law
};
inline Prog6 prog6;

// The resistance curve of the rupture criterion: NP points (at most 100),
// abscissas X and ordinates Y.  No data record fills it: it starts empty.
struct Prog3 {
    int32_t np = 0; // word 1: NP
};
inline Prog3 prog3;
struct Prog4 {
    FArray<double> x = FArray<double>(100);
    FArray<double> y = FArray<double>(100);
};
inline Prog4 prog4;

// K_I, K_II and Poisson's ratio of the tip whose direction is computed,
// read by the stress functions of the direction methods.
struct Fact {
    FArray<double> word = FArray<double>(3);
};
inline Fact fact;

// Choices of the fracture parameters.
struct Parfis {
    FArray<int32_t> word = FArray<int32_t>(10);
    // word 2 RIC options, 3 IRC, 4 TAU options, 5 FAC options, 6 IFC,
    // 8 to 10 switches
};
inline Parfis parfis;

// Word 1 NITP, the largest number of evaluations of a refined quantity;
// words 2, 3 the method options of the virtual extension; per crack I:
// words 4 + I (NCIR, circles) and 15 + I (NSEG, arcs per circle), set by RIC.
struct Donfis {
    FArray<int32_t> word = FArray<int32_t>(37);
};
inline Donfis donfis;

// Per crack I: words I (first radius) and 11 + I (radius step) of its
// circles, set by RIC; words 23, 24 the first divisor and the ratio of the
// perturbations of the virtual extension, word 25 their tolerance.
struct Trsfis {
    FArray<double> word = FArray<double>(25);
};
inline Trsfis trsfis;

// The fracture parameters of the increment: a table (11, 26) by tip and
// quantity (1 J, 2 G, 14 and 15 K1, K2 local, 16 and 17 K1, K2 global),
// then per tip the direction (words 208 + 2I, 209 + 2I: cosine, sine) and
// the material constants of its elements A and B (words 230 + 2I,
// 231 + 2I Poisson's ratios, 252 + 2I, 253 + 2I Young's moduli); the 22
// integers after them: words 2I - 1, 2I the problem kinds of A and B.
struct Carfis {
    FArray<double> word = FArray<double>(275);
    FArray<int32_t> kind = FArray<int32_t>(22);
    double &value(int32_t i, int32_t q) { return word(i + 11 * (q - 1)); }
};
inline Carfis carfis;

// Where the data scan of the next MECR starts: after the options of the
// previous one (-1: the start of the data file).
struct MecrScan {
    int64_t start = -1;
};
inline MecrScan mecr_scan;

namespace mecr_m {

inline FArray<std::string> ktyper;
inline FArray<int32_t> kinte, kloce, keb, kpb, ktrav, kni, kpni, numv, kliai, kpnter, knter, kpgrer, ktrvr, kneqs,
    kdlncs, knemms, ktcl, kncl, knfp, krepns;
inline FArray<int64_t> klds;
inline FArray<double> vint, vcore, vke, vfe, vdle, vkgd, vfg, vflim, vcont, vcoel, vdefo, vcone, vreac, vtrav, vdfsg,
    vdusg, vcsta, vcorgr, vdimps, vcl, xcl, vtcl, vrepvs, vnoli, vkgs, vkgi;
inline FArray<float> tab, tabsp;
// The node and element print selections of the current mesh (NNM and NELM
// entries): those of IMPR on the initial mesh, which a remeshed mesh
// outgrows.
inline FArray<int32_t> kimsos, kimrcs;

// The propagation history of the module, by tip and increment (11 rows, a
// column per increment up to NREM): the ranges and means of K_I and K_II,
// the advance and the deviation (degrees) of each increment; per tip the
// advance of the last increment (dapr) and the sum of the advances of the
// increments before it (advanced).
inline FArray2<double> dk1, dk2, xk1m, xk2m, advances, deviations;
inline FArray<double> dapr, advanced;

// The scratch files of the conditions and loads read again by MECR, one per
// option kind (0: none), and the number of sets of each face-load kind.
struct DataFiles {
    int32_t rep = 0, nul = 0, imp = 0, sol = 0, pur = 0, pnu = 0, cur = 0, cnu = 0;
    int32_t npur = 0, npnu = 0, ncur = 0, ncnu = 0;
};
inline DataFiles files;

// Every array of the module, released at its end (and by a stop), and the
// scratch files closed.
void release_all();

} // namespace mecr_m

// Step 2 of the driver: the element pool must hold three working meshes of
// twice the model (6 x NELT); otherwise the advice on screen and listing and
// the plain stop.
void check_element_pool();

// The storage plan of the skyline matrix of profile kld (NEQ from reso, the
// profile length from asse word 2) into matrix, keb, kpb: gesmat's plan,
// then, when capacity is not 0 and the plan does not fit a vkgs of that many
// values (one block of them, or two block buffers), blocks of capacity / 2
// terms.
void plan_mecr_matrix(FView<int64_t> kld, int64_t capacity);

// The fracture parameters of the increment (carfis) kept for the
// propagation (maxfis): the values of J, G and the four stress intensity
// factors, and the smallest K_I and K_II since the module started.
void keep_fracture_parameters();

// Listing pieces of an increment: its banner (listing and screen), the
// storage plan of its matrix (record matrix, the units of frigi word 2 and
// fint word 1), and the CPU time of a step since the previous interval
// reading, on the screen, under one label or two (45 characters each).
void print_increment_banner(int32_t incr);
void print_storage_plan();
void print_step_time(std::string_view label, std::string_view second_label = {});

// The print selections of the current mesh (NNT nodes, NELT elements from
// codl and elem) into mecr_m::kimsos and kimrcs: IMPR's own on the initial
// mesh; on a remeshed mesh, whose numbers are new, every node (element) when
// IMPR selected them all, none otherwise.
void current_print_selection(bool remeshed);

// The execution routine; nvkgs the length of mecr_m::vkgs.
void exmecr(int64_t nvkgs);

// The data reading: the scan of the data file from `start` (-1 the file's
// start) to the MECR keyword whose line ends at `keyword_end` (the data
// file's position after it), the COND and CHAR data into the scratch files
// of mecr_m::files, the MECR records; then the crack options.  The data file
// is left on the line after the options.
void read_mecr_data(int64_t start, int64_t keyword_end);
void read_crack_options();

// ---------------------------------------------------------------------------
// Propagation of the cracks.

// The deviation teta (degrees) of the propagation direction of a tip of
// factors k1, k2 and Poisson's ratio nu from its crack direction, by the
// method IDEV (prog1): <0 none, 0 Sih's minimum strain energy density after
// the other two sampled methods, 1 the maximum hoop stress in closed form,
// 2 the stress ratio f sampled every 2.5 degrees, 3 the first zero of the
// mode II factor of the kinked crack (tables every 10 degrees), 4 Sih's
// density sampled every 2.5 degrees, >=5 none.  Sets fact; with MEXE > 2
// the sampled curves go to the side files NT, BUI1-3 and SIH.DATA.
void caldir(double k1, double k2, double nu, double &teta);
// The stress-ratio function of the direction theta (radians) from the
// factors of fact: (sxx + syy)^2 / (sxx^2 + syy^2 - sxx syy + 3 txy^2).
double f(double theta);
// Sih's strain energy density factor without 1/(16 pi G), kappa fixed at 7/3.
double fss(double theta);
// f for K_I = 0, K_II = 1.
double f0(double theta);
// 0.4 (sxx^2 + syy^2 - sxx syy + 3 txy^2) + 0.1 (sxx + syy)^2.
double fs(double theta);

// The rupture criterion of a tip of factors k1, k2: with CRT the threshold
// G0 on K_eq = sqrt(k1^2 + ZPENA k2^2) (irupt 1 at or above it); without,
// the resistance curve of prog3/prog4: irupt -1 when K_eq is at or below
// its start, 1 at or above its top or where its fitted polynomial no longer
// rises, else xcr the abscissa where the curve reaches K_eq.  With MEXE > 2
// the curve goes to CRIT1.DATA and CRIT2.DATA.
void crtfis(int32_t tip, int32_t &irupt, double &xcr, double k1, double k2);
// Solves a x = b in place (b receives x) by Gaussian elimination without
// pivoting; a zero pivot stops the run.
void recpol(int32_t n, FArray2<double> &a, FView<double> b);

// The propagation law of tip i at increment incr (irupt as the criterion
// set it for this tip): the fatigue life at rupture (ILOI 1, negative or
// above 2) from the history of the increments before it (the ranges and
// means, the advance and the deviation of each), the advance dlen (in: the
// previous one), the new tip and its radius in cnpf, and the moved flag of
// activ.
void loifis(int32_t i, int32_t irupt, int32_t incr, const FArray2<double> &dk1, const FArray2<double> &dk2,
            const FArray2<double> &xk1m, const FArray2<double> &xk2m, const FArray2<double> &advances,
            const FArray2<double> &deviations, double &dlen);

// The propagation step of increment incr: for every tip the history, the
// deviation, the rupture criterion, the law and the report; irupt non-zero
// (1 when a tip broke, else -1 when a factor stays below the resistance
// curve) ends the increments once every tip has been treated.
void exprog(int32_t incr, int32_t &irupt);

struct ResultsHeader;

// Steps 5 to 16 of an increment on the current mesh, installed as the model
// in force for their time: the numbering of the conditions found on it, its
// integration data, the storage plan within nvkgs values (printed), the
// assembly, the factorisation and the solution (each timed), the nodal
// print, the element results and their print, the second element pass, the
// fracture parameters (carfis), kept in maxfis; then the result set numbered
// INCR under `header` and written by somecr as set `count`.  With MEXE > 2
// and propagation increments asked for, the solved model is kept for the
// reactions of step 25.
void solve_increment(int64_t nvkgs, ResultsHeader &header, int32_t count);
// The model in force (the current mesh installed), its counts and
// integration pointers (mecr_m::kinte), its solution (mecr_m::vfg, by
// equation) and its loads (mecr_m::vtrav, by degree of freedom), copied for
// the reactions.
void keep_solved_increment();
// Step 25: the reactions of the last solved increment, printed, on the
// model of its solution (the current mesh has been remeshed since); the
// model in force and its counts are given back after.  Nothing without a
// solved increment kept.
void increment_reactions();
// Drops the solved model kept for the reactions.
void forget_solved_increment();

// The arrays of the result set of an increment, on the current mesh: the
// solution by equation, the prescribed values, the element results, the
// numbering, a work vector of NDLT values that receives the nodal solution,
// the frame nodes and angles, the coordinates, the degree-of-freedom
// pointers, the connectivity, groups and types, the group properties, and
// the 4-byte and integer work tables of the writers.
struct IncrementResults {
    FView<double> vfg, vdimp, vcoel;
    FView<int32_t> kneq;
    FView<double> vtrav;
    FArray<int32_t> &krepn;
    FArray<double> &vrepv;
    FView<double> vcorg;
    FArray<int32_t> &kdlnc;
    FView<int32_t> kpnte, knte, kpgre;
    FView<std::string> ktype;
    FView<int32_t> kprop;
    FView<double> vprop;
    FView<float> tabsp;
    FView<int32_t> ktrav;
};
// The result set `count` of an increment (codl, elem, cond and cont
// describing the current mesh): on the sequential results file, whatever
// its model-head setting, the value 1 first when count is 1 or less, then
// the mesh, the nodal solution in global axes (0 for a degree of freedom
// without equation) and the element results, as 4-byte reals; on the
// direct-access results file the nodal and element blocks of the groups of
// the model in force, which the caller has made the current mesh.
void somecr(const IncrementResults &r, int32_t count);

// ---------------------------------------------------------------------------
// Remeshing around the crack tips.

// One working mesh: coordinates (x, y per node), pointers, connectivity,
// groups and types, each from the start of its slice.
struct RemeshMesh {
    FView<double> vcorg;
    FView<int32_t> kpnte, knte, kpgre;
    FView<std::string> ktype;
};
// The three working meshes of the module.
struct RemeshMeshes {
    RemeshMesh local, scratch, current;
};
// The work of the remeshing: the link table, the node-to-element table, the
// three integer work lists of L entries and the contour points.
struct RemeshWork {
    FView<int32_t> kliai, kpni, kni, list1, list2, list3;
    FView<double> vcsta;
};

// Test seam of the remeshing: the first `failing_attempts` meshing attempts
// of every crack count as failed with `code`, so that the second attempt and
// the stops can be exercised.  0 in every run.
struct RemeshTrial {
    int32_t failing_attempts = 0;
    int32_t code = 1;
};
inline RemeshTrial remesh_trial;

// Before the remeshing: the direction in which every tip moved (cnpf), the
// places of the lip reference nodes (xntfis), from the second remeshing on
// the tips and outer lip nodes found again, and the edge measures of the
// transition triangles (epsi).
void prerem(const RemeshMesh &current, FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai,
            FView<int32_t> list1);
// Remeshes around every crack that moved (activ), in increasing order, and
// makes the result the current mesh (NNT of codl, NELT of elem).  Stops with
// "INTERFACE" when the two transition groups of a crack differ, and with the
// text of the triangulation when its second attempt fails too.
void exrema(const RemeshMeshes &meshes, const RemeshWork &work);
// After the renumbering: the tips and outer lip nodes found again, the new
// crack state committed to capf and the lip reference nodes found at their
// saved places.
void posrem(const RemeshMesh &current, FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai,
            FView<int32_t> list2);

// The remeshed model file of remeshing `activ` word 1: REMnn_mail.resu (nn
// two digits; three from 100 on) on unit 190, the current mesh (NNT of
// codl, NELT and NGRPE of elem) written by esbase.  name and mode are those
// MECR passes, blank and 0.  A name that is an input of the run is refused.
void storem(const RemeshMesh &current, const std::string &name, int32_t mode);
// The name of the remeshed model file of counter n.
std::string remeshed_file_name(int32_t n);
// The ten records of a mesh file on `unit` (rewound first): mode 1 writes
// them, mode 2 reads them back (NNT above nnm or NELT above nelm stops with
// four lines on the screen).  status 0, or 1 for an empty or incomplete file
// or another mode, with "LE FICHIER BASE EST VIDE OU INCOMPLET" on the
// screen.
void esbase(std::string &name, int32_t &nnt, int32_t &ndim, FView<double> vcorg, int32_t &nelt, int32_t &ngrpe,
            FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre, int32_t unit,
            int32_t nnm, int32_t nelm, int32_t mode, int32_t &status);

} // namespace voran
