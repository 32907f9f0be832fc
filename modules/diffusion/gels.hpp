// Module GELS: the advance of a frost front in the ground.  Transient heat
// conduction over the one-unknown-per-node diffusion elements (types DB and
// DT), each material switching between an unfrozen and a frozen
// conductivity and capacity at the freezing temperature 0, with a latent
// heat spread about it as an apparent capacity (the frost law, material
// model 7 of the diffusion families).  Each implicit step solves one
// non-symmetric system for x = DT lambda T / lambda0 (lambda0 the node's
// conductivity at the start of the step) whose right-hand side is the
// cumulative heat balance H0 - sum of DT K T over the steps done + the heat
// brought by the loads.  The frozen volume is measured after every step.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Most frost groups (groups of elements whose type name begins with "D")
// that one node may belong to.
constexpr int32_t kFrostGroupsPerNode = 50;

// Work arrays of module GELS, allocated by its driver and released when it
// ends, so that a data file may hold several GELS modules.
namespace gels_m {
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, keb, kpb, ncp;
inline FArray2<int32_t> icp; // NNT x 50, node index first
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vfg, vft, vtemps, vkgd, vcond, vcont, vcone, vvite, vcoel,
    vvit, ctref, vres, vtrav, vtrav1, vscale, vkgs, vkgi;
inline FArray<float> tabsp;
void release_all();
} // namespace gels_m

// NCP(i): the distinct groups among the elements of type "D..." that hold
// node i, listed in ICP(i, 1..NCP(i)) in the order the element loop meets
// them.  A 51st group at a node prints the message naming it and stops.
void calicp(FView<int32_t> knte, FView<int32_t> kpnte, const FArray<std::string> &ktype, FView<int32_t> kpgre,
            FArray2<int32_t> &icp, FView<int32_t> ncp, int32_t nnt);
// CTREF(i): the mean over the node's groups of (LAMNG + LAMG) / 2 (real
// properties 3 and 4 of the group, nprop words per group).
void refct(FView<int32_t> ncp, const FArray2<int32_t> &icp, FView<double> vprop, int32_t nprop, FView<double> ctref,
           int32_t nnt);

// The conductivity of node i for a temperature or a scaled solution v: the
// mean CTREF(i) at a node of several groups, else LAMG of its group when
// v < threshold and LAMNG otherwise.
double node_conductivity(int32_t i, double v, double threshold, FView<int32_t> ncp, const FArray2<int32_t> &icp,
                         FView<double> vprop, int32_t nprop, FView<double> ctref);

// vscale(i): the conductivity of node i in the state of T(i) against TF.
void chgvar(FView<double> vum, FView<int32_t> ncp, const FArray2<int32_t> &icp, FView<double> ctref,
            FView<double> vprop, int32_t nprop, FView<double> vscale, int32_t nnt);
// vfg(i) = T(i) DT vscale(i) at the free nodes (kneq > 0).
void gelini(double dt, FView<double> vscale, FView<double> vum, FView<double> vfg, FView<int32_t> kneq, int32_t nnt);
// The step solution x back to temperatures: X = x vscale, T = X / (DT
// lambda) with lambda in the state given by the sign of x; tmin and tmax
// the extremes.  Returns true when a temperature passes 273.16 in absolute
// value (after the message).
bool calcig(double dt, FView<double> vprop, int32_t nprop, FView<double> ctref, FView<int32_t> ncp,
            const FArray2<int32_t> &icp, FView<double> vum, FView<double> vfg, FView<double> vscale, double &tmin,
            double &tmax, int32_t nnt);

// The header records, the work arrays, the node tables of the frost data,
// the storage plan, then the option blocks and the steps.
void blgels();

// The storage file of a run (six records, the restart of a chain): the last
// step number of the chain, the numbering, the temperatures, the heat
// content, the cumulative loads and the last step solution.
struct GelsState {
    int32_t last_step = 0;
    FView<int32_t> kneq;
    FView<double> vum, vres, vtrav1, vfg;
};
void write_gels_storage(int32_t unit, const GelsState &s);
// Reads all six records first and checks their lengths against the model:
// a file that ends early or does not match stops with the "inexistant ou
// incomplet" lines (name: the file name), and nothing is changed.  The
// numbering must fit the model: free numbers up to NNT, prescribed ones up
// to the size of model::vdimp.  Returns the last step number (s.last_step
// is not read).
int32_t read_gels_storage(int32_t unit, const std::string &name, const GelsState &s);

} // namespace voran
