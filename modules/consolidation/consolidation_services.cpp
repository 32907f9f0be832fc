// Element force vectors, the degree-of-freedom check and the penalty
// twins of the consolidation and damage modules.
#include "modules/consolidation/consolidation.hpp"
#include "records/modules.hpp"

#include "families/consolidation/consolidation.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/residual_ranges.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/numbering.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

// Assembles element force vectors and imposes prescribed values by penalty for the consolidation
// and damage modules, after a check of the nodes' numbering and inside a wrapper that cleans up
// after a run. mulns clears the global vector, then tries the loop in element ranges and falls
// back on one element at a time. The three penalty entry points share one routine steered by a
// mode number. Mode 3 leaves its coefficient in penal.p, which modes 0, 1 and 4 read, so it has to
// be set before them. The scaling of heads relies on the regular numbering that the check demands.
void check_consolidation_dofs(std::string_view routine) {
    const int32_t per_node = codl.ndim + 1;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        // kdlnc is cumulative: node n owns the degrees of freedom kdlnc(n) + 1 to kdlnc(n + 1).
        // With NDIM = 2, entries 6 and 9 give the 3 that are wanted; 6 and 8 are refused, while 6
        // and 6 mean a node without unknowns, which is accepted.
        const int32_t count = model::kdlnc(n + 1) - model::kdlnc(n);
        if (count == 0 || count == per_node) continue;
        const std::string node = std::to_string(n), got = std::to_string(count), want = std::to_string(per_node);
        print_message(" *** Le noeud " + node + " porte " + got + " degres de liberte au lieu de " + want +
                      " (NDIM deplacements et une inconnue nodale) : modele refuse");
        print_message(" *** Node " + node + " carries " + got + " degrees of freedom instead of " + want +
                      " (NDIM displacements and one nodal unknown): model refused");
        gsterr(routine, 1001, 1);
    }
}

// Runs body with cleanup on both ways out. close_files is called only after a normal end; an
// exception resets the coupling flag, releases the arrays and travels on to the caller unchanged.
void run_consolidation_module(const std::function<void()> &body, void (*close_files)(), void (*release)()) {
    try {
        body();
    } catch (...) {
        // The flag lives in a shared record, so it must be cleared here too, or it would stay set
        // after a failed run.
        corgt.coupled = 0;
        release();
        throw;
    }
    corgt.coupled = 0;
    close_files();
    release();
}

namespace {

// Option 62 computes only the groups of model 3.
bool left_out_of_products(int32_t e, int32_t icod) {
    // Looks up the first integer property of the element's group, each group holding ncg of them:
    // group 3 with ncg = 10 reads entry 21. The product is formed in 64 bits so that it cannot
    // overflow.
    return icod == 62 && model::kprop(int64_t(model::kpgre(e) - 1) * elem.ncg + 1) != 3;
}

// Element e's equations, integration block, coordinates and frames into
// the loop's arrays and the records.
void localise_for_products(int32_t e, FView<int32_t> kinte, FView<double> vcore, FView<int32_t> kloce,
                           FView<double> vint, ElementRoutine routine, int32_t &nnel, int32_t &ndle, int32_t &npi) {
    int32_t prescribed = 0;
    const std::string &type = model::ktype(e);
    // This call comes first because it sets nnel, which the coordinate extraction below takes as
    // input, and ndle, which the callers use as the length of the element vectors.
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, fint.unit, vint,
           pint.lpint, npi, routine);
    cacore(model::knte, model::kpnte, e, model::vcorg, vcore, codl.ndim, nnel);
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
}

// The products in element ranges (fe/residual_ranges.hpp).
bool products_in_ranges(FView<int32_t> kinte, FView<double> u, FView<double> vcore, FView<int32_t> kloce,
                        FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle, FView<double> f,
                        FView<double> vnoli, int32_t icod, ElementRoutine routine) {
    // Returns what the range loop reports: true ends mulns, false sends it through its own element
    // loop. The options must therefore be the same on both paths, including the elements left out.
    ResidualLoop loop;
    loop.kinte = kinte;
    loop.int_unit = fint.unit;
    loop.kloce = kloce;
    loop.vcore = vcore;
    loop.vdle = vdle;
    loop.vfe = vfe;
    loop.vint = vint;
    loop.vpts = vnoli;
    loop.vke_size = vke.size();
    loop.icod = icod;
    loop.routine = routine;
    loop.free = f;
    loop.fixed_as_free = true;
    loop.left_out = [icod](int32_t e) { return left_out_of_products(e, icod); };
    loop.on_workers = [icod](int32_t e) {
        return consolidation_product_on_team(model::ktype(e),
                                             model::kprop.view().at(int64_t(model::kpgre(e) - 1) * elem.ncg + 1), icod);
    };
    // Uses the arrays of the RangeWork it is given, not the shared kloce and vdle, so that ranges
    // do not overwrite each other's element values.
    loop.values = [u](RangeWork &w, int32_t) { dlelem(w.kloce.view(), u, model::vdimp.view(), w.vdle.view(), w.ndle); };
    // Captures by reference and fills the shared arrays; this is sound only because the loop
    // object does not outlive this call.
    loop.localise = [&](int32_t e) {
        int32_t nnel = 0, ndle = 0, npi = 0;
        localise_for_products(e, kinte, vcore, kloce, vint, routine, nnel, ndle, npi);
    };
    return residual_in_ranges(loop);
}

} // namespace

void mulns(FView<int32_t> kinte, FView<double> u, FView<double> vcore, FView<int32_t> kloce, FView<double> vke,
           FView<double> vfe, FView<double> vint, FView<double> vdle, FView<double> f, FView<double> vnoli,
           int32_t icod, ElementRoutine routine) {
    // The element vectors are accumulated into f, so it has to start from zero.
    for (int32_t i = 1; i <= codl.ndlt; ++i) f(i) = 0.0;
    typea.name = std::string(8, ' ');
    // Each element's vector is printed in turn when asked for.
    if (esdbg.mdbg <= 3 && products_in_ranges(kinte, u, vcore, kloce, vke, vfe, vint, vdle, f, vnoli, icod, routine))
        return;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (left_out_of_products(ie, icod)) continue;
        const std::string &type = model::ktype(ie);
        const int32_t g = model::kpgre(ie);
        int32_t nnel = 0, ndle = 0, npi = 0;
        localise_for_products(ie, kinte, vcore, kloce, vint, routine, nnel, ndle, npi);
        dlelem(kloce, u, model::vdimp.view(), vdle, ndle);
        // An option that writes part of the element vector (63 leaves the
        // heads) must not pass on the previous element's values.
        for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
        ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, ie, g);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vke = vke;
        c.vfe = vfe;
        c.vdle = vdle;
        c.vint = vint;
        c.vpts = vnoli;
        // A null routine selects the general element library; otherwise the caller's routine
        // computes the element.
        call_element(c, routine != nullptr ? routine : libele, ie, nnel, ndle, type, npi, icod);
        if (esdbg.mdbg > 3) {
            fwrite(esexe.listing_unit, "(//10X,A,1X,I6,'  (ICOD=',I3,')',/)", message_text("VECTFORELE"), ie, icod);
            FItems values;
            for (int32_t k = 1; k <= ndle; ++k) values.emplace_back(vfe(k));
            fwrite_items(esexe.listing_unit, "(5X,1P,10E12.4)", values);
        }
        asf(kloce, f, vfe, ndle);
    }
}

// ---------------------------------------------------------------- penalty

namespace {

// Selects the variant of the shared penalty code: the exponent rule, the printing, the scaling of
// heads and the record fields that are filled.
enum class Twin { Csli, Vudi, Dmge };

const char *routine_of(Twin t) { return t == Twin::Csli ? "PECSLI" : t == Twin::Vudi ? "PECSNL" : "PNDMGE"; }

// The NEQ reals of the unpenalised diagonal from the first record of `unit`.
void restore_diagonal(FView<double> diag, int32_t unit, Twin t) {
    io_rewind(unit);
    read_real_record(unit, diag, reso.neq, routine_of(t));
}

// 10 to the power of the twin's exponent over the diagonal.  A diagonal
// without a non-zero term leaves the exponent's constant alone.
double coefficient(FView<double> diag, Twin t) {
    const int32_t neq = reso.neq;
    double s = 0.0, largest = -HUGE_VAL, smallest = HUGE_VAL;
    int32_t nonzero = 0;
    for (int32_t k = 1; k <= neq; ++k) {
        largest = std::max(largest, diag(k));
        smallest = std::min(smallest, diag(k));
        // Zero terms are skipped because their logarithm is infinite; they still count in the
        // extremes above.
        if (diag(k) == 0.0) continue;
        s += std::log10(std::fabs(diag(k)));
        ++nonzero;
    }
    int32_t power = 0;
    switch (t) {
    case Twin::Csli:
        // The mean logarithm is taken over all NEQ terms, zeros included, and cut towards zero.
        // For a diagonal of 1e6, 1e6, 1e4 and 0 the sum is 16, the mean 16 / 4 = 4 and the power
        // 14.
        power = 10 + (nonzero > 0 ? static_cast<int32_t>(std::trunc(s / neq)) : 0);
        break;
    case Twin::Vudi: {
        // The largest magnitude is at one of the two signed extremes: for terms from -5e7 to 2e3
        // it is 5e7, giving the power 10 + 7 = 17. The test on neq keeps the infinite starting
        // values out.
        const double m = neq > 0 ? std::max(std::fabs(largest), std::fabs(smallest)) : 0.0;
        power = 10 + (m > 0.0 ? static_cast<int32_t>(std::trunc(std::log10(m))) : 0);
        power = std::min(power, 18);
        break;
    }
    case Twin::Dmge:
        // The sum is cut to an integer first and then divided as integers by the non-zero count
        // alone: a sum of 16 over 3 terms gives 5, hence the power 20.
        power = 15 + (nonzero > 0 ? static_cast<int32_t>(std::trunc(s)) / nonzero : 0);
        break;
    }
    return std::pow(10.0, power);
}

void print_coefficient(Twin t) {
    if (t != Twin::Dmge) {
        afflbl(2);
        afvalr("COEFFPENAL", penal.p, 55, 11);
        afflbl(1);
    } else if (esexe.mexe >= 2) {
        fwrite(esexe.listing_unit,
               "(//10X,'Valeur du coefficient de penalisation:',E12.5/10X,'------------------------------------- '//)",
               penal.p);
    }
}

// The next condition set of the file, its counts into record cond; a DOF
// number outside the equations means a file of another model.
void next_set(ConditionSet &set, Twin t) {
    if (!read_condition_set(set)) conditions_file_unreadable();
    cond.nclt = set.nclt;
    // The damage variant leaves nclnz and nrep of the shared record as they were.
    if (t != Twin::Dmge) {
        cond.nclnz = set.nclnz;
        cond.nrep = set.nrep;
    }
    for (int32_t d : set.dofs)
        if (d < 1 || d > reso.neq) conditions_file_unreadable();
}

// Mode 0 penalises the diagonal and fills r; mode 1 always fills r but touches the diagonal only
// if a condition set was switched on or off; mode 2 writes the prescribed values into u; mode 3
// only computes the coefficient; mode 4 writes the penalty forces into u. ifact returns 1 when the
// diagonal is to be penalised, and is set before the early return so that it is valid without
// conditions.
void penalty(Twin t, FView<double> diag, int32_t iunit, FView<double> u, FView<double> r, FView<double> vmult,
             FView<int32_t> kprev, FView<int32_t> kcur, int32_t mode, int32_t &ifact, double scale,
             const HeldDofs &held = {}) {
    const int32_t nset = condt.nset;
    ifact = mode == 0 ? 1 : 0;
    if (mode == 1)
        for (int32_t i = 1; i <= nset; ++i)
            if (kprev(i) != kcur(i)) ifact = 1;
    if (nset == 0 && held.dofs.empty()) return;

    if (mode == 3) {
        if (iunit > 0) restore_diagonal(diag, iunit, t);
        penal.p = coefficient(diag, t);
        print_coefficient(t);
        return;
    }
    const bool penalise = mode == 0 || (mode == 1 && ifact == 1);
    // Starting again from the saved diagonal removes the coefficient from equations whose set is
    // no longer active. The damage variant with no unit works on the diagonal as passed in.
    if (penalise && (t != Twin::Dmge || iunit > 0)) restore_diagonal(diag, iunit, t);

    // Every node carries NDIM + 1 unknowns or none, so heads fall on the multiples of this number:
    // 3, 6, 9 and so on for NDIM = 2. Another numbering would scale the wrong equations.
    const int32_t per_node = codl.ndim + 1;
    const double p = penal.p;
    // Heads are solved scaled: their equations and values are divided by
    // the scale (DMGE's integrity is not scaled).
    const auto n_of = [&](int32_t d) { return t != Twin::Dmge && d % per_node == 0 ? scale : 1.0; };
    const auto impose = [&](int32_t d, double v) {
        switch (mode) {
        case 0:
        case 1:
            if (penalise) diag(d) = p;
            // With p dominating the diagonal, the solved unknown is close to r / p. For a head
            // with v = 5, u = 2 and scale 0.5, r is 6p, the solution about 6, and multiplied by
            // the scale it gives the missing 3.
            r(d) = (t == Twin::Dmge && mode == 0) ? p * v : (v - u(d)) * p / n_of(d);
            break;
        case 2:
            u(d) = v;
            break;
        case 4:
            u(d) = v * p / n_of(d);
            break;
        default:
            break;
        }
    };
    if (nset > 0) io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t i = 1; i <= nset; ++i) {
        // The file is sequential, so an inactive set must be read as well before it is skipped;
        // otherwise set i would no longer match kcur(i) and vmult(i).
        next_set(set, t);
        if (kcur(i) != 1) continue;
        const double m = vmult(i);
        for (int32_t k = 0; k < set.nclt; ++k) impose(set.dofs[std::size_t(k)], m * set.values[std::size_t(k)]);
    }
    // Held values are imposed as given, without a multiplier, and last: on a degree of freedom
    // that is also in an active set they replace the set's value.
    for (std::size_t k = 0; k < held.dofs.size(); ++k) impose(held.dofs[k], held.values[k]);
}

} // namespace

void pecsli(FView<double> diag, int32_t iunit, FView<double> u, FView<double> r, FView<double> vmult,
            FView<int32_t> kprev, FView<int32_t> kcur, int32_t mode, int32_t &ifact, double scale) {
    penalty(Twin::Csli, diag, iunit, u, r, vmult, kprev, kcur, mode, ifact, scale);
}

// The only entry point that passes held degrees of freedom; with some present, the work is done
// even when there are no condition sets.
void pecsnl(FView<double> diag, int32_t iunit, FView<double> u, FView<double> r, FView<double> vmult,
            FView<int32_t> kprev, FView<int32_t> kcur, int32_t mode, int32_t &ifact, double scale,
            const HeldDofs &held) {
    penalty(Twin::Vudi, diag, iunit, u, r, vmult, kprev, kcur, mode, ifact, scale, held);
}

// Takes no scale, since this variant divides nothing by it. In mode 0 its r is p times the full
// value, not the difference from u.
void pndmge(FView<double> diag, int32_t iunit, FView<double> u, FView<double> r, FView<double> vmult,
            FView<int32_t> kprev, FView<int32_t> kcur, int32_t mode, int32_t &ifact) {
    penalty(Twin::Dmge, diag, iunit, u, r, vmult, kprev, kcur, mode, ifact, 1.0);
}

} // namespace voran
