// What the driver of module GELS and its time loop share: the choices of
// one run and the routines between them.
#pragma once

#include "modules/diffusion/gels.hpp"
#include "modules/diffusion/transient_steps.hpp"

#include <cstdint>

namespace voran {

inline constexpr const char *kGelsRoutine = "EXGELS";

struct GelsRun {
    int32_t npas1 = 0;        // time points, the initial one included
    int32_t ncset = 1;        // rows of the condition-set tables
    int32_t isrc = 0;         // element values stored per element (0: none)
    int32_t storage_unit = 0; // STK: the storage file (0: none)
    int32_t svg_unit = 0;     // SVG: the frozen-volume file (0: none)
    bool restarted = false;   // INI 3: the state comes from a storage file
    int32_t offset = 0;       // the step number the restart goes on from
    StepPrints prints;
};

// The step tables of the run as views of the work arrays.
StepTables gels_step_tables(const GelsRun &run);

// Reads the step table and the option blocks and, in an "EXEC" run, marches
// through the time points.
void exgels(GelsRun &run);

// The steps of an "EXEC" run (gels_steps.cpp), after the option blocks.
void gels_time_loop(GelsRun &run, const StepTables &t);

// The frozen volume of the state: the measure of the integration points
// of the DB and DT elements whose interpolated temperature is below 0, and
// the total measure.  The temperatures are taken in equation order
// (by_equation) with the prescribed values (word k for kneq = -k).
void frozen_volume(FView<double> by_equation, FView<double> prescribed, double &frozen, double &total);

} // namespace voran
