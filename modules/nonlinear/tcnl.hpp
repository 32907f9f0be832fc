// Module TCNL: structures whose solids follow non-linear material laws and
// whose parts touch through the frictional interface elements of family 6,
// by load increments split into contact sub-steps, the contact states and
// the material states iterated together; skyline or multifrontal solver.
#pragma once

#include "kernel/array.hpp"
#include "modules/nonlinear/contact.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module TCNL, allocated by the driver and released at the
// module's end (a data file may hold several TCNL modules).
namespace tcnl_m {
inline FArray<int32_t> kloce, kinte1, kinte2, ktrav, keb, kpb, ktac;
inline FArray<double> vcore, vke, vfe, vdle, vint, vcone, vui, vuj, vut, vtrav, vpj, vplas, vres, vch, vft, vcoel,
    vcont, vkgd, vkgd1, vnoli, vnlg, vpte, valph, vsig, vcrit, vdut, vutac, vuitac, vdim1, vkgs, vflim;
inline FArray<float> tabsp;
void release_all();
} // namespace tcnl_m

// The settings of one TCNL module, read by extcnl; reset at every module.
struct TcnlSettings {
    int32_t iauto = 0, knp = 0, knd = 0, knf = 0;
    double dalph = 0.0;
    int32_t icod1 = 11;  // integration code of the first table (stiffness, contact, reactions)
    int32_t icod2 = 11;  // the default code: the second table (stresses, states, residuals)
    bool itg = false;    // option ITG given: icod1 and icod2 for every element
    int32_t iterp = 2000, jrig = 1, ndp = 0, dto = 0, nn = 0;
    int32_t tests_off = 0; // 1 once the ITERP rule has switched the contact tests off
};

// The state of the increment solution shared by the increment loop and the
// sub-steps: the re-assembly flag and what the last sub-step leaves.
struct TcnlRun {
    TcnlSettings s;
    int32_t nincr = 0, niterm = 0;
    double tol = 0.0;
    int32_t reassemble = 1;
    // Left by the increment solution.
    int32_t iconv = 0, plastic_iterations = 0;
    double ratio1 = 0.0, ratio2 = 0.0, ratio3 = 0.0;
    // The points that joined the contact at a fraction of 0 (join_at_closure).
    FArray<int32_t> joined;
};

void extcnl(int32_t neq, int32_t nincr, double tol);

// The solver services of the module's two paths (types::isolv 0 skyline,
// 1 multifrontal).  Assembly of the stiffness with the element state values
// `states` (mode 0 the matrix, 1 also the forces of the non-zero prescribed
// values into vflim, 2 those forces only); a refresh settles the codes into `states` first (nothing without
// load cases); vui := K^-1 vui, factorising first when `factorise`; vtrav :=
// K vui (on the skyline path the factors are lost: a refresh follows).
void tcnl_assemble(FView<double> states, int32_t mode = 0);
void tcnl_refresh(FView<double> states);
void tcnl_solve(bool factorise);
void tcnl_product();

// The contact library's view of the module's element arrays: first
// integration table, normals in the element state vectors.
ContactWork tcnl_contact_work();

// The freezing rule after iteration `it`: past ITERP iterations, once an
// iteration has ended with no new stiffness pending (freeze becomes 0), the
// next that ends with one pending switches KNP, KND and KNF off for the
// rest of the module (freeze -1).  freeze is 1 at the start of a sub-step.
void freeze_contact_tests(int32_t it, int32_t reassemble, int32_t &freeze, TcnlSettings &s);

// One increment's sub-steps and iterations, or those of one of its parts
// (vpj the load, r0 its reference norm, `share` the part's share of the
// increment's prescribed values); true when they converged.  When the part
// is not the `last` the increment may be taken in, a sub-step that does
// not converge or an iteration that diverges fails it at once; otherwise
// the sub-steps go on to the end of the increment (bfgs word 1 past NITERM
// telling the failure) and a divergence stops the run.
bool tcnl_increment(TcnlRun &run, int32_t incr, double r0, double share, bool last);

// The printed results of the state reached: nodal solution, element
// results (vtrav), interface table.
void tcnl_print_results();

} // namespace voran
