// The material models of the 2D and 3D diffusion families (21 and 22) as
// their evaluators see them: which models carry laws per point, the call of
// each model's conductivity and capacity law and of their derivatives, the
// point values those laws take, and the per-point loops that fill a field of
// conductivity tensors (NDIM x NDIM by columns per point) or capacities.
//
// Real properties V(i) = vprop(i); k = NDIM (NDIM + 1) / 2 tensor words, the
// base capacity C0 at V(k + 1) (V4 in 2D, V7 in 3D).  Tables of the
// tabulated models: five columns of nc points (abscissae, the curve of the
// conductivity, of the capacity, then the slopes of both) from V10 (models 3
// and 40) or V(k + 9) (model 44); model 40 passes the integer part of V9 as
// its formulation flag, model 44 the flag 0.
#pragma once

#include "kernel/array.hpp"
#include "records/laws.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// The law codes whose table size (KPROP(3)) the evaluators receive in LDK.
inline bool tabulated_model(int32_t imod) { return imod == 3 || imod == 40 || imod == 44; }
// The law codes of the infinite elements (decay of the infinite shapes).
inline bool infinite_model(int32_t imod) { return (imod >= 110 && imod <= 113) || (imod >= 210 && imod <= 213); }
// Models with a conductivity law per point, and with a capacity law per
// point; the same models have the derivatives of those laws.
bool has_conductivity_law(int32_t imod);
bool has_capacity_law(int32_t imod);

// A point (or node) where a law is evaluated: the unknown u, the second
// field t of model -4 (its temperature), the coordinates (z 0 in 2D) and the
// point's number i in the element, under which the tabulated laws keep
// their state.
struct LawPoint {
    double u = 0.0, t = 0.0, x = 0.0, y = 0.0, z = 0.0;
    int32_t i = 1;
};
// The values interpolated at a point with the shape functions n of its nnel
// nodes (coordinates ndim per node in vcore), or taken at node k.
LawPoint point_values(FView<double> n, FView<double> vdle, FView<double> vcore, int32_t nnel, int32_t ndim,
                      int32_t i);
LawPoint node_values(FView<double> vdle, FView<double> vcore, int32_t ndim, int32_t k);

// The laws of model imod at one point, nc the table size of the tabulated
// models, icod the element option.  A model without the law writes nothing
// (returns 0).
void conductivity_law(int32_t imod, const LawPoint &p, FView<double> tensor, FView<double> vprop, int32_t nc,
                      int32_t icod);
double capacity_law(int32_t imod, const LawPoint &p, FView<double> vprop, int32_t nc, int32_t icod);
void conductivity_derivative(int32_t imod, const LawPoint &p, FView<double> tensor, FView<double> vprop, int32_t nc);
double capacity_derivative(int32_t imod, const LawPoint &p, FView<double> vprop, int32_t nc);
// The water content of the unsaturated-flow models (4 and 40 to 44) at a
// point into theta; false for a model without a water-content law.
bool water_content_law(int32_t imod, const LawPoint &p, FView<double> vprop, int32_t nc, double &theta);

// Per-point fields of the closed-form and tabulated laws over the npi points
// of an element (shape functions s, nnel per point): the conductivity law or
// its derivative into `tensors` (NDIM^2 per point), the capacity law into
// `capacities`, or the capacity derivative times the increment
// sum_k N_k increment(k) of the point.  temperatures: the nodal second field
// of model -4 (empty: 0 at every point).
enum class TensorLaw { value, derivative };
void point_tensors(TensorLaw law, FView<double> tensors, int32_t imod, FView<double> vprop, FView<double> vcore,
                   FView<double> s, FView<double> vdle, FView<double> temperatures, int32_t nc, int32_t nnel,
                   int32_t npi, int32_t ndim, int32_t icod);
void point_capacities(FView<double> capacities, int32_t imod, FView<double> vprop, FView<double> vcore,
                      FView<double> s, FView<double> vdle, int32_t nc, int32_t nnel, int32_t npi, int32_t ndim,
                      int32_t icod);
void point_capacity_derivatives(FView<double> values, int32_t imod, FView<double> vprop, FView<double> vcore,
                                FView<double> s, FView<double> vdle, FView<double> increment, int32_t nc,
                                int32_t nnel, int32_t npi, int32_t ndim);

// Stops the run naming the group of the element being computed (record
// assmie): a law that the current module cannot evaluate.
[[noreturn]] void refuse_diffusion_group(std::string_view routine, std::string_view french,
                                         std::string_view english);

} // namespace voran
