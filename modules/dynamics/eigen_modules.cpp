// What the eigen modules MODE and FLAM share around the eigen solver.
#include "modules/dynamics/eigen_modules.hpp"

#include "fe/crout.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/listing.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <string>

namespace voran {

// Supports the eigen solver from option defaults to factorisation: it fixes the subspace sizes,
// plans and allocates storage, assembles global matrices and factorises the shifted one. Nearly
// every step branches on types::isolv, where 0 selects the skyline path and other values the
// sparse one. Sizes and plans travel through shared records (reso, matrix, stat_fac, tab_mul)
// rather than arguments, so order matters. plan_two_matrices must run before allocate_triangles,
// and the pattern count must be known before allocate_sparse_arrays. Assembly then fills the
// diagonal that factorise_shifted overwrites with pivots.
void eigen_warning(const std::string &french, const std::string &english) {
    print_empty_line();
    print_message(" **** ATTENTION : " + french + " ****");
    print_message(" **** WARNING: " + english + " ****");
}

// The assignments are unconditional, so a call made after the options are read would undo them.
void eigen_solver_defaults() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 0;
}

int32_t default_subspace(int32_t nvalp) {
    const int64_t n = nvalp;
    // The two rules cross at 8 pairs: with NEQ = 100, 5 pairs give min(10, 13, 100) = 10 vectors
    // and 20 pairs give min(40, 28, 100) = 28. The 64-bit n keeps 2 * n from overflowing.
    return static_cast<int32_t>(std::min({2 * n, n + 8, int64_t{reso.neq}}));
}

void subspace_defaults(int32_t nvalp, int32_t &nse, double &tol, int32_t &niter) {
    if (nse == 0) nse = default_subspace(nvalp);
    // The lower bound is applied last, so NSE is 1 even when NEQ is 0 or a negative value was
    // given. NSE may still be below NVALP here; fit_subspace deals with that.
    nse = std::max(std::min(nse, reso.neq), 1);
    if (tol == 0.0) tol = 1e-5;
    if (niter == 0) niter = 15;
}

void fit_subspace(int32_t &nvalp, int32_t &nse) {
    const int32_t neq = reso.neq;
    if (nvalp > neq) {
        eigen_warning("NVALP = " + integer_text(nvalp) + " ramene au nombre d'equations " + integer_text(neq),
             "NVALP = " + integer_text(nvalp) + " lowered to the number of equations " + integer_text(neq));
        nvalp = neq;
    }
    // Tested after NVALP is lowered, so the default uses the reduced count. With NEQ = 10, NVALP =
    // 12 and NSE = 4, NVALP becomes 10 and NSE becomes min(20, 18, 10) = 10.
    if (nse < nvalp) {
        const int32_t raised = std::max(default_subspace(nvalp), 1);
        eigen_warning("NSE = " + integer_text(nse) + " inferieur a NVALP, porte a " + integer_text(raised),
             "NSE = " + integer_text(nse) + " below NVALP, raised to " + integer_text(raised));
        nse = raised;
    }
}

void sturm_check_off_with_multifrontal(int32_t &iverif) {
    if (types::isolv != 1 || iverif == 0) return;
    wlig("l+e", " ");
    wlig("l+e", fixed(" " + vocabulary_text("MSGERR432"), 80));
    wlig("l+e", " --> IVERIF=0");
    wlig("l+e", " ");
    iverif = 0;
}

void SubspaceArrays::allocate(int32_t nse) {
    const int64_t n = nse;
    // The zero fill matters because starting_vectors skips rows whose B diagonal is 0 and leaves
    // their entries in columns 2 to NSE as they are.
    fresh_array(vecpr, int64_t{reso.neq} * n);
    fresh_array(valp, 2 * n);
    fresh_array(valp1, n);
    // Packed upper triangles of the projected matrices: 10 vectors take 55 terms each.
    for (auto *a : {&var, &vam, &vas, &vat}) fresh_array(*a, n * (n + 1) / 2);
    fresh_array(veca, n * n);
    // Twice NSE because rank_with_shift uses the second half as scratch while it reorders the
    // first.
    fresh_array(kord, 2 * n);
    fresh_array(kconv, n);
}

void SubspaceArrays::release() {
    for (auto *a : {&vecpr, &valp, &valp1, &var, &vam, &vas, &vat, &veca}) a->deallocate();
    kord.deallocate();
    kconv.deallocate();
}

// Call it after allocate and keep this object allocated until the solver results have been read,
// since valpro returns its values, vectors and ranks through these views.
void SubspaceArrays::hand_to(ValproCall &c) {
    c.vecpr = vecpr.view();
    c.valp = valp.view();
    c.valp1 = valp1.view();
    c.var = var.view();
    c.vam = vam.view();
    c.vas = vas.view();
    c.vat = vat.view();
    c.kord = kord.view();
    c.kconv = kconv.view();
    c.veca = veca.view();
}

void plan_two_matrices(FView<int32_t> keb, FView<int32_t> kpb) {
    // Set before the early return so that the sparse path also sees a single block.
    matrix.nbloc = 1;
    if (types::isolv != 0) return;
    matrix.nbloc = 500;
    gesma1(2, 4, model::kld.view(), keb, kpb, matrix.nbloc);
}

void allocate_triangles(FArray<double> &vkgs, FArray<double> &vmgs) {
    const int64_t lbloc = matrix.lbloc;
    // With lbloc = 1000, a single block takes 1000 terms, several blocks take 2000 and the sparse
    // path takes 1.
    const int64_t n = types::isolv != 0 ? 1 : matrix.nbloc <= 1 ? lbloc : 2 * lbloc;
    fresh_array(vkgs, n);
    fresh_array(vmgs, n);
}

void allocate_sparse_arrays(FArray2<int64_t> &kimapd, FArray<double> &pkp, FArray<double> &pmp,
                            FArray<double> &vavalm, FArray<double> &vkgi) {
    const int64_t neq = reso.neq;
    const bool sparse = types::isolv != 0;
    kimapd.deallocate();
    kimapd.allocate(sparse ? std::max<int64_t>(neq, 1) : 1, 2);
    kimapd.fill(0);
    // One term per equation on top of the counted nnz: 100 equations and nnz = 400 give 500
    // values.
    const int64_t values = sparse ? neq + stat_fac::nnz : 1;
    for (auto *a : {&pkp, &pmp, &vavalm}) fresh_array(*a, values);
    fresh_array(vkgi, 1);
}

void assemble_global_matrix(const EigenModuleArrays &a, const ElementSources &s, int32_t fint_unit,
                            FView<double> forces, FView<double> vdiag, FView<double> vupper, int32_t block_unit,
                            FView<double> values) {
    // A one-term placeholder for the array arguments a pass does not use.
    FArray<double> none(1);
    // The unit is changed on a copy, so the shared fint record keeps its own.
    Fint source = fint;
    source.unit = fint_unit;
    // Without non-zero prescribed values the forces array is not passed on, and this function
    // leaves its contents unchanged.
    const bool with_forces = forces.size() > 0 && cond.nclnz >= 1;
    const int32_t mode = with_forces ? 1 : 0;
    const FView<double> equations = s.gather ? s.equations : none.view();
    const FView<double> prescribed = s.gather ? s.prescribed : none.view();
    if (types::isolv == 0) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, a.kinte, a.keb, none.view(), 0, s.stresses, s.nsig, equations, prescribed,
              s.gather ? 1 : 0, source, block_unit, matrix.nbloc, matrix.lbloc, matrix.nrec, mode, a.kloce, a.vcore,
              a.vke, a.vfe, a.vdle, a.vint, a.vcone, none.view(), vdiag, vupper, a.vkgi,
              with_forces ? forces : none.view(), rgdt.icod);
        return;
    }
    AssemblyModel m = whole_model_sources(a.kinte, none.view());
    // Points to a local, so m must not be used after this function returns.
    m.fint = &source;
    m.vblock = s.stresses;
    m.nblk = s.nsig;
    m.vglobal = equations;
    m.vprescribed = prescribed;
    m.igather = s.gather ? 1 : 0;
    AssemblyWork w{a.kloce, a.vcore, a.vke, a.vfe, a.vdle, a.vint, a.vcone, none.view()};
    int_sol::asscsc(rgdt, asse, m, mode, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), values,
                    with_forces ? forces : none.view());
    // The sparse path leaves vupper and block_unit unused. kimapd must already be filled, as its
    // column 1 locates each diagonal term in values.
    for (int32_t i = 1; i <= reso.neq; ++i) vdiag(i) = values((*a.kimapd)(i, 1));
}

void factorise_shifted(const EigenModuleArrays &a, FView<double> diagonal, int32_t unit_in, int32_t unit_out,
                       std::string_view routine) {
    const int32_t neq = reso.neq;
    // The factorisation replaces the diagonal with pivots, so the assembled terms are copied first
    // to give vanishing_pivot something to compare them with.
    FArray<double> assembled(std::max(neq, 1));
    for (int32_t i = 1; i <= neq; ++i) assembled(i) = diagonal(i);
    // Skyline: no pivot test in the factorisation (negative pivots are
    // expected), vanishing ones are caught below.  Multifrontal: every
    // non-positive pivot stops.
    int_sol::setpiv(types::isolv == 0 ? 0 : 1);
    // The 0 after matrix.nrec asks for factorisation only; solve() in the eigen solver passes 1
    // there to reuse these factors.
    int_sol::resou(a.vkgs, a.vkgi, diagonal, a.vtrav, model::kld.view(), neq, a.keb, a.kpb, unit_out, matrix.nbloc,
                   matrix.lbloc, matrix.nrec, 0, asse, tab_mul::vaval.view(), unit_in);
    if (types::isolv != 0) return;
    if (const int32_t i = vanishing_pivot(assembled.view(), diagonal, neq); i != 0) {
        msg100(diagonal(i), i);
        gsterr(routine, 100, 1);
    }
}

// k is a storage column, not a rank: the mode of rank r is in column kord(r). With NEQ = 100, k =
// 3 starts at term 201.
FView<double> mode_vector(FView<double> vecpr, int32_t k) { return vecpr.at(int64_t{k - 1} * reso.neq + 1); }

FArray<double> zero_prescribed_values() {
    // At least one term, so a model without prescribed values still yields a usable view.
    FArray<double> zero(std::max<int64_t>(model::vdimp.size(), 1));
    zero.fill(0.0);
    return zero;
}

void unconverged_mode_title() {
    aftitr("MODNONCONV", 11, 3, " ");
    afflbl(2);
}

void close_work_unit(int32_t &unit) {
    if (unit != 0) ficclo(unit);
    // Clearing the unit makes a second call do nothing.
    unit = 0;
}

void close_factor_files() {
    if (types::isolv == 0 || types::iio != 1) return;
    close_work_unit(stofac::mfacr);
    close_work_unit(stofac::mfaci);
}

// Build the scope before the module changes types::gerpiv, because the value present at this
// moment is the one restored.
PivotPolicyScope::PivotPolicyScope() : saved_(types::gerpiv) {}
PivotPolicyScope::~PivotPolicyScope() { types::gerpiv = saved_; }

} // namespace voran
