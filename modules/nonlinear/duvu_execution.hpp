// Steps that the executions of module DUVU share (load control, arc length
// and the secant total-load scheme): the option lines, the integration
// data, the load cases and their initial stresses, the initial state, the
// matrix through the solver interface, the stored result set and the
// release of the module's solver and option files.  They work on the
// duvu_m arrays.
#pragma once

#include "kernel/array.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"

#include <cstdint>

namespace voran::duvu_steps {

// What the option lines return besides the shared records.
struct Selections {
    int32_t nstok = 0, numo = 0, nbelm = 0, ncourb = 0, ndp = 0, icod1 = 11, icod2 = 11;
    double coef = 400.0, tolsau = 0.01;
};

// The option lines of the module (ledonl on the duvu_m selection arrays).
void read_options(Selections &s);

// The load factors VFT, NINCR x NCHAR, column after column, as one record
// that is read even when it holds no value (one data line is then taken).
void read_load_factors();

// Whether the module solves on a sparse path (MUL or PAR).
bool sparse();
// The solver interface on the module's matrix: 0 factorise (vector: the
// work vector), 1 solve in place, 2 refine, -1 release.
void resou(int32_t operation, FView<double> vector);

// The matrix of option `rgdt` word 1 over the stiffness set, assembled on
// the module's solver path (skyline or sparse), with the forces of the
// prescribed-value increments when iflim is 1; then its factors.  With
// `tangent` the factors are tested under the pivot policy kTangentPivots:
// false when they meet a pivot that would have stopped the run (the matrix
// singular, or indefinite where the factors cannot pass a negative pivot),
// and the factors are of no use; true otherwise.
bool assemble_and_factorise(int32_t iflim, bool tangent = false);

// The stiffness set (icod1) and the stress and residual set (icod2).
void integration_sets(int32_t icod1, int32_t icod2);

// The load cases packed to the equations (vch) with the initial stresses
// they carry (into vcoel, noli word 1 set); when there are such stresses,
// they are stored in the elements (option 73 with the prescribed values
// `prescribed`) and, when nodal_forces, their nodal forces go into vinit.
void load_cases_and_initial_stresses(bool nodal_forces, FView<double> prescribed);

// The reference thickness of the interface elements and the normals of their
// points at the head of their state blocks, before any element pass (and
// again whenever the states are cleared).
void interface_set_up();

// The element values a restart or rebuild file left in vtrav added to vcoel.
void add_element_values_read();

// The constitutive pass of option 74 over the elements `pass` selects.
void constitutive_pass(InitialPass pass = InitialPass::every_group);

// The force scale of the convergence test: the squared norm of the forces
// in play, the loads reached and those of the load cases, the forces of the
// initial stresses, those of the prescribed-value increments and the
// squared norm `internal` of the internal forces where the caller has them.
double forces_in_play(double internal = 0.0);

// The arrays of the per-increment outputs; `prescribed` the prescribed
// values that the printed solution shows.
IncrementArrays increment_arrays(const Selections &sel, FView<double> prescribed);

// The result set "Increment" number incr: the convergence flag, the
// iteration count and the three ratios in its header, then imsort; the
// load increment vpj (1..NEQ) is kept across it in vpsav.
void store_result_set(int32_t incr, const Selections &sel, ResultsHeader &header, FView<double> prescribed,
                      FView<double> vpsav, int32_t iconv, int32_t iterations);

// The units the options opened for this module, closed (a later module may
// name the same files).
void close_option_files();

// What every execution does last: the solver's storage released, the
// option files closed, and no method left for the linear modules after it.
void release_module();

} // namespace voran::duvu_steps
