// The global assembly of the large-strain and transient heat modules and
// the numbering of their equations.
#include "modules/large_strain/global_assembly.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/resize.hpp"
#include "model/cond.hpp"
#include "model/numbering.hpp"
#include "modules/linear/line.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <string>

namespace voran {

// Computes element e by the element routine with the option of record rgdt;
// with `update` its vector goes into vfg and its state is written back.
// ndle takes its degree-of-freedom count; false when its group computes
// nothing.
bool element_terms(const AssemblyFields &f, int32_t e, bool update, FView<double> vfg, int32_t &ndle) {
    const int32_t g = model::kpgre(e), ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    // The gathered fields are laid out at this fixed stride, not at the element's own count: with
    // asse.ndle = 24 the blocks of vdle start at words 1, 25 and 49, even for an element of 16
    // degrees of freedom.
    const int64_t m = asse.ndle;
    const std::string &type = model::ktype(e);
    int32_t nnel = 0, prescribed = 0, npi = 0;
    assmie.element = e;
    cacore(model::knte, model::kpnte, e, model::vcorg, f.vcore, codl.ndim, nnel);
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, f.kloce, prescribed, type, codl.ndln, nnel, ndle);
    // Offset of the group's integer properties. With ncg = 10, group 2 has words 11 to 20, and the
    // activity switch tested below is word 19, the last but one.
    const int64_t group_props = int64_t(g - 1) * ncg;
    // An inactive group, or one whose activation phase lies beyond the
    // current increment, adds nothing and keeps its states.
    if (model::kprop(group_props + ncg - 1) == 0) return false;
    if (murta.words(1) == 1 && murta.words(g + 1) > bfgs.incr) return false;
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, f.kinte, fint.unit, f.vint,
           pint.lpint, npi);
    for (int32_t b = 0; b < 3; ++b)
        if (f.flags[static_cast<std::size_t>(b)] > 0)
            dlelem(f.kloce, f.fields[static_cast<std::size_t>(b)], f.prescribed.at(int64_t{b} * f.nclt + 1),
                      f.vdle.at(b * m + 1), ndle);
    // The element routine works on a copy of the state. Without `update` the copy is dropped, so a
    // repeated computation for matrix terms leaves f.state untouched.
    const int64_t base = int64_t(e - 1) * f.state_stride;
    for (int64_t i = 1; i <= f.state_stride; ++i) f.vstate(i) = f.state(base + i);
    grina.group = g;
    ElementCall c;
    c.kprop = model::kprop.at(group_props + 1);
    c.nodes = model::knte.at(model::kpnte(e));
    const int64_t real_props = int64_t(g - 1) * (ncm + nprel);
    c.vprel = model::vprop.at(real_props + 1);
    c.vpree = model::vprop.at(real_props + ncm + 1);
    c.vcore = f.vcore;
    c.kloce = f.kloce;
    c.vdle = f.vdle;
    c.vke = f.vke;
    c.vfe = f.vfe;
    c.vint = f.vint;
    // vpts and vlong view the same buffer, so what the element routine writes through one is seen
    // through the other.
    c.vpts = f.vstate;
    c.vlong = f.vstate;
    call_element(c, nullptr, e, nnel, ndle, type, npi, rgdt.icod);
    // The count left in the call record replaces the one from caloce; the loops below and the
    // caller's matrix assembly use it.
    ndle = c.idle;
    if (!update) return true;
    for (int64_t i = 1; i <= f.state_stride; ++i) f.state(base + i) = f.vstate(i);
    // Needs the element matrix still in vke and the signs of kloce, so it is done here and not by
    // the caller. Under `update` the prescribed increments enter the right-hand side once, however
    // many block passes compute the element.
    modfg(ndle, asse.nsym, f.kloce, f.increments, f.vke, vfg);
    // The rows of the prescribed degrees of freedom have no equation.
    for (int32_t i = 1; i <= ndle; ++i)
        if (f.kloce(i) > 0) vfg(f.kloce(i)) += f.vfe(i);
    return true;
}

void number_free_degrees_of_freedom() {
    const int32_t ndlt = codl.ndlt;
    alloc_m::motabe(model::kneq, ndlt);
    // konfig takes vdimp even when there is no condition set, so the array must exist; one word is
    // enough then.
    if (!model::vdimp.allocated()) model::vdimp.allocate(1);
    if (condt.nset > 0) alloc_m::motabr(model::vdimp, std::max(ndlt, 1));
    FArray<int32_t> flags(std::max(ndlt, 1)), none_i;
    FArray<double> values(std::max(ndlt, 1)), none_r;
    if (condt.nset > 0) confku(flags, values, none_i, none_r);
    // The product is formed in 64 bits, and every length here is at least 1 so that an empty model
    // still gives valid arrays.
    FArray<int32_t> scratch(std::max<int64_t>(int64_t{codl.nnt} * codl.ndln, 1));
    konfig(model::knte, model::kpnte, model::kdlnc, flags, values, model::kneq, model::kld, model::knemm, scratch,
           model::vdimp);
}

void assglo(const AssemblyFields &f, FView<int32_t> keb, int32_t unit, FView<double> vkgs, FView<double> vkgd,
            FView<double> vfg) {
    const int32_t neq = reso.neq, nbloc = matrix.nbloc, lbloc = matrix.lbloc, nrec = matrix.nrec;
    // The diagonal and the right-hand side cover all equations and are cleared once, before the
    // passes; vkgs holds only the blocks of the current pass and is cleared in each.
    for (int32_t i = 1; i <= neq; ++i) vkgd(i) = vfg(i) = 0.0;
    // A blank type name makes the first element read its integration data from the work file, as
    // in congrd.
    typea.name = std::string(8, ' ');
    // Starts one step back because each write advances first: with nrec = 4 the blocks go to
    // records 1, 5, 9.
    int32_t rec = 1 - nrec;
    // Each pass fills two block buffers.  The first pass computes every
    // element and takes its vector and state; the later ones only the
    // elements whose equations reach their blocks, for their matrix terms.
    for (int32_t b = 1; b <= nbloc; b += 2) {
        // With several blocks vkgs must hold 2 * lbloc terms. With an odd count the last pass
        // fills only the first half and writes only that.
        const int64_t buffer_terms = nbloc == 1 ? lbloc : 2 * int64_t(lbloc);
        for (int64_t i = 1; i <= buffer_terms; ++i) vkgs(i) = 0.0;
        // keb needs nbloc + 1 entries, the last one past the final equation. With keb = 1, 41, 81,
        // 101 the first pass covers equations 1-40 and 41-80, the second 81-100 alone.
        const int32_t lo1 = keb(b), hi1 = keb(b + 1) - 1;
        const bool second = b + 1 <= nbloc;
        // Without a second block its bounds repeat the first, so the in_pass test holds for both
        // cases.
        const int32_t lo2 = second ? keb(b + 1) : lo1, hi2 = second ? keb(b + 2) - 1 : hi1;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            // Lowest and highest equation of the element. The test compares ranges: with the
            // blocks above, an element spanning 35 to 50 goes into both buffers of the first pass.
            const int32_t qmin = model::knemm(2 * e - 1), qmax = model::knemm(2 * e);
            const bool in_pass = qmin <= hi2 && qmax >= lo1;
            if (b > 1 && !in_pass) continue;
            // Length of a packed symmetric triangle, 300 terms for 24 degrees of freedom. The full
            // length is cleared because the element's own count is not known until element_terms
            // returns.
            const int64_t lke = int64_t(asse.ndle) * (asse.ndle + 1) / 2;
            for (int64_t i = 1; i <= lke; ++i) f.vke(i) = 0.0;
            for (int64_t i = 1; i <= asse.ndle; ++i) f.vfe(i) = 0.0;
            int32_t ndle = 0;
            // The order matters: element_terms must run before in_pass is looked at, or the first
            // pass would lose the vectors and states of elements whose matrix terms belong to
            // later blocks.
            if (!element_terms(f, e, b == 1, vfg, ndle) || !in_pass) continue;
            if (qmin <= hi1 && qmax >= lo1) ask0(ndle, lo1, hi1, f.kloce, model::kld.view(), f.vke, vkgs, vkgd);
            if (second && qmin <= hi2 && qmax >= lo2)
                ask0(ndle, lo2, hi2, f.kloce, model::kld.view(), f.vke, vkgs.at(int64_t(lbloc) + 1), vkgd);
        }
        // A single block stays in vkgs and is not written to the file.
        if (nbloc > 1) {
            ecrit(unit, rec += nrec, vkgs, lbloc);
            if (second) ecrit(unit, rec += nrec, vkgs.at(int64_t(lbloc) + 1), lbloc);
        }
    }
}

void assglocsc(const AssemblyFields &f, FView<double> vaval, FView<double> vfg) {
    // The compressed-column storage serves the symmetric matrix only.
    if (asse.nsym != 0) return;
    const int32_t neq = reso.neq;
    typea.name = std::string(8, ' ');
    for (int64_t k = 1; k <= neq + stat_fac::nnz; ++k) vaval(k) = 0.0;
    // The solver's copy occupies the last neq + nnz words of vbaval: with totspace_r = 1000, neq =
    // 10 and nnz = 40, words 951 to 1000 are cleared.
    if (types::isolv <= 1)
        for (int64_t k = stat_fac::totspace_r - neq - stat_fac::nnz + 1; k <= stat_fac::totspace_r; ++k)
            tab_mul::vbaval(k) = 0.0;
    for (int32_t i = 1; i <= neq; ++i) vfg(i) = 0.0;
    const FView<double> vmat = solver_matrix_values();
    const int64_t lke = int64_t(asse.ndle) * (asse.ndle + 1) / 2;
    // One pass: every element is met once, its vector and state taken with
    // its matrix.
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        for (int64_t i = 1; i <= lke; ++i) f.vke(i) = 0.0;
        for (int64_t i = 1; i <= asse.ndle; ++i) f.vfe(i) = 0.0;
        int32_t ndle = 0;
        if (!element_terms(f, e, true, vfg, ndle)) continue;
        // One call serves both storages, each with its own index arrays: vaval with kjcn and kicn,
        // vmat with kbjcn and kbicn.
        askcsc(neq, ndle, f.kloce, tab_mul::kjcn.view(), tab_mul::kicn.view(), vaval, tab_mul::kbjcn.view(),
               tab_mul::kbicn.view(), vmat, tab_mul::knb.view(), tab_mul::kp1.view(), f.vke);
    }
}

void last_condition_set_of_each_dof(FView<int32_t> kcl1) {
    if (condt.nset <= 0) return;
    io_rewind(fcond.unit);
    ConditionSet set;
    // Sets are numbered in file order and a later one overwrites an earlier one: a degree of
    // freedom listed in sets 1 and 3 ends with 3. Numbers outside 1 to NDLT are ignored.
    for (int32_t s = 1; read_condition_set(set); ++s)
        for (int32_t d : set.dofs)
            if (d >= 1 && d <= codl.ndlt) kcl1(d) = s;
}

void step_prescribed_increments(FView<int32_t> kcl1, FView<double> vcond, FView<double> vdim1, int32_t n,
                                int32_t ncond, bool first) {
    if (condt.nset < 1) return;
    for (int32_t d = 1; d <= codl.ndlt; ++d) {
        const int32_t q = model::kneq(d);
        // Free degrees of freedom have a positive number; for a prescribed one, -q is its place in
        // vdimp and vdim1.
        if (q >= 0) continue;
        // A degree of freedom with no recorded set takes the multiplier of set 1, which keeps the
        // index valid.
        const int64_t s = std::max(kcl1(d), 1);
        // Time points are stored from the start of step 1, so n must be at least 1. With ncond =
        // 2, step 3 and set 1 this is vcond(7) - vcond(5); multipliers going from 0.5 to 0.8 on a
        // value of 10 give an increment of 3.
        const double change = vcond(int64_t{n} * ncond + s) - vcond(int64_t(n - 1) * ncond + s);
        // The change is applied once per step; the zeros of later iterations keep modfg from
        // moving it to the right-hand side again.
        vdim1(-q) = first ? change * model::vdimp(-q) : 0.0;
    }
}

void step_external_load(FView<double> vdum, FView<double> vfm, FView<double> vft, int32_t j, int32_t nstep,
                        std::string_view routine) {
    const int32_t ndlt = codl.ndlt;
    for (int32_t i = 1; i <= ndlt; ++i) vdum(i) = 0.0;
    if (cchar.nchar > 0) {
        // The load vectors are read in sequence, so the file must be at its start for record l to
        // match multiplier l.
        io_rewind(fchar.unit_vectors);
        for (int32_t l = 1; l <= cchar.nchar; ++l) {
            read_load_record(vfm, routine);
            // With nstep = 10, case 2 at time point 3 takes vft(13).
            const double f = vft(int64_t(l - 1) * nstep + j);
            for (int32_t i = 1; i <= ndlt; ++i) vdum(i) += f * vfm(i);
        }
    }
    // The sum is built by degree of freedom and then reduced to equations in place, so vdum needs
    // NDLT words, not just NEQ.
    focond(vdum, vdum, model::kneq.view(), ndlt);
}

} // namespace voran
