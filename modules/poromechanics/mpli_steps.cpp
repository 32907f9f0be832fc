// Module MPLI, time stepping.  Each sub-step of length DT solves
//   K(DT, theta) dU = second member (mbremp),
// K the coupled matrix of the families (code 2), conditioned by its
// diagonal (K' = C K C) before its Crout factorisation.  The factors serve
// every sub-step of the same length: the matrix is rebuilt at every
// sub-step of the first interval, when DT changes, and at every sub-step
// under option MET 1.  The prescribed values and the loads are recomputed
// from their time functions at every sub-step.
//
// The element results are accumulated interval by interval (code 7 adds
// the results of an increment to the stored ones): the increment passed is
// the change over the whole interval, so that an interval of several
// adaptive sub-steps (option CAL) loses none of them.
#include "modules/poromechanics/mpli.hpp"

#include "fe/conditioning.hpp"
#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/consolidation/short_steps.hpp"
#include "modules/linear/line.hpp"
#include "modules/poromechanics/coupled_modules.hpp"
#include "modules/poromechanics/prescribed_conditions_file.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Column j of a function table.
FView<double> function_column(FArray<double> &table, int32_t j, int32_t npas1) {
    return table.view().at(int64_t(j - 1) * 2 * npas1 + 1);
}

} // namespace

double function_value(FArray<double> &table, FView<double> vtemps, int32_t j, int32_t npas1, double t, int32_t is) {
    double f = 0.0;
    calf(f, t, vtemps, function_column(table, j, npas1), is, npas1);
    return f;
}

void read_time_table(std::string_view module, std::string_view routine, FArray<double> &vtemps, int32_t npas1) {
    // Gathered as the values come: a step count that the table cannot fill
    // stops at the table's end before the step tables are reserved.
    read_new_array(RecordPlace{module}, kTimeTable, vtemps, npas1);
    std::string line;
    bool times = false;
    if (next_data_line(line)) {
        if (line.substr(0, 3) == "TEM")
            times = true;
        else
            io_backspace(esexe.data_unit);
    }
    // Two equal times make an interval of one sub-step of no length.
    const TimeList list{module, routine, kTimeTable};
    if (times) {
        check_instant_list(list, vtemps.view(), 1, npas1, true);
    } else {
        check_start_and_step_list(list, vtemps.view(), npas1, true);
        for (int32_t i = 2; i <= npas1; ++i) vtemps(i) += vtemps(i - 1);
    }
    if (typex.value == 0) {
        fwrite(esexe.listing_unit, "(//,10X,'T0,DT(I),I=1,NPAS :',/)");
        imprva(npas1, vtemps.view());
    }
}

void default_functions(FArray<double> &vcond, FArray<double> &vft, FView<double> vtemps, int32_t npas1) {
    for (int32_t j = 1; j <= condt.nset; ++j)
        for (int32_t i = 1; i <= npas1; ++i) {
            function_column(vcond, j, npas1)(2 * i - 1) = vtemps(i);
            function_column(vcond, j, npas1)(2 * i) = 1.0;
        }
    for (int32_t j = 1; j <= cchar.nchar; ++j)
        for (int32_t i = 1; i <= npas1; ++i) {
            function_column(vft, j, npas1)(2 * i - 1) = vtemps(i);
            function_column(vft, j, npas1)(2 * i) = 0.0;
        }
}

std::vector<char> displacement_dofs() {
    const int32_t ndim = codl.ndim;
    std::vector<char> out(size_t(std::max(codl.ndlt, 0)) + 1, 0);
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n) + ndim && d <= model::kdlnc(n + 1); ++d)
            out[size_t(d)] = 1;
    return out;
}

bool unloaded_start(FView<double> vut, const std::vector<char> &displacements) {
    for (int32_t d = 1; d <= codl.ndlt; ++d) {
        const int32_t e = model::kneq(d);
        if (displacements[size_t(d)] != 0 && e > 0 && vut(e) != 0.0) return false;
    }
    return true;
}

void substep_loads(FArray<double> &vft, FView<double> vtemps, FView<double> vpt, FView<double> vpi,
                   FView<double> vtrav, int32_t npas1, double t, double tprev, int32_t k, std::string_view routine,
                   const std::vector<char> *from_zero) {
    const int32_t nchar = cchar.nchar, neq = reso.neq, ndlt = codl.ndlt;
    gravi.first = 0.0;
    if (nchar < 1) return;
    const auto factor = [&](int32_t j, double at, int32_t is) { return function_value(vft, vtemps, j, npas1, at, is); };
    // The equations whose loads start from zero: the displacement rows of
    // an unloaded start.
    std::vector<char> whole;
    if (from_zero != nullptr) {
        whole.assign(size_t(std::max(neq, 0)) + 1, 0);
        for (int32_t d = 1; d <= ndlt; ++d) {
            const int32_t e = model::kneq(d);
            if (e > 0 && (*from_zero)[size_t(d)] != 0) whole[size_t(e)] = 1;
        }
    }
    for (int32_t i = 1; i <= neq; ++i) vpt(i) = vpi(i) = 0.0;
    io_rewind(fchar.unit_vectors);
    for (int32_t j = 1; j <= nchar; ++j) {
        read_load_record(vtrav, routine);
        focond(vtrav, vtrav, model::kneq.view(), ndlt);
        const double fn = factor(j, t, k), fp = factor(j, tprev, k - 1);
        for (int32_t i = 1; i <= neq; ++i) {
            vpi(i) += (fn - (whole.empty() || whole[size_t(i)] == 0 ? fp : 0.0)) * vtrav(i);
            vpt(i) += fn * vtrav(i);
        }
    }
    if (poids.load_case > 0) {
        gravi.factor = factor(poids.load_case, t, k);
        const double before = factor(poids.load_case, tprev, k - 1);
        gravi.increment = gravi.factor - before;
        if (from_zero != nullptr) gravi.first = before;
    }
}

namespace {

using namespace mpli_m;

constexpr const char *kRoutine = "EXMPLI";

// The elements are integrated with the reduced rule (option ITR).
bool reduced_rule = false;

double factor(FArray<double> &table, int32_t j, int32_t npas1, double t, int32_t is) {
    return function_value(table, vtemps.view(), j, npas1, t, is);
}

void print_solution() {
    prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vut.view(), model::kimso.view(),
          ktrav.view());
}

void print_element_results() {
    rgdt.icod = 7;
    print_element_groups(vcoel.view(), vtrav.view(), ktrav.view());
}

// The initial stresses of the flagged load cases, added to vcoel; the load
// vectors themselves are not applied at the initial time.  Returns the
// number of cases that carry initial stresses.
int32_t initial_stresses(int32_t npas1) {
    const int32_t nchar = cchar.nchar;
    gravi.first = 0.0;
    if (nchar < 1) return 0;
    io_rewind(fchar.unit_vectors);
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    FArray<double> stresses(std::max<int64_t>(n, 1));
    int32_t flagged = 0;
    for (int32_t j = 1; j <= nchar; ++j) {
        stresses.fill(0.0);
        if (read_load_record(vtrav.view(), kRoutine, stresses.view()) != 0) {
            ++flagged;
            add_case_stresses(stresses.view(), vcoel.view(), kRoutine);
        }
    }
    if (poids.load_case > 0) {
        gravi.increment = 0.0;
        gravi.factor = factor(vft, poids.load_case, npas1, vtemps(1), 0);
    }
    return flagged;
}

void second_member() {
    for (int32_t i = 1; i <= reso.neq; ++i) vui(i) = 0.0;
    mbremp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm, kinte.view(), fint,
           keb.view(), vnoli.view(), 0, vut.view(), model::vdimp.view(), vui.view(), vdimi.view(), kloce.view(),
           vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(),
           vkgs.view(), vkgi.view(), vpt.view(), vpi.view(), vfg.view(), vtrav.view());
}

bool in_memory() { return matrix.nbloc == 1; }

// Assembly, conditioning and factorisation of the sub-step matrix; in
// memory the matrix and its factors are also kept on the two work files.
void rebuild_matrix() {
    const int32_t neq = reso.neq;
    rgdt.icod = 2;
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), vnoli.view(), 0, vcone.view(), 0, vut.view(), model::vdimp.view(), 0, fint,
          frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), vfg.view(), 2);
    condit(vkgs.view(), vkgd.view(), vck.view(), model::kld.view(), neq, keb.view(), frigi.unit1, frigi.unit1,
           matrix.nbloc, matrix.lbloc, matrix.nrec);
    if (in_memory()) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
    // The conditioned diagonal terms, before the factorisation replaces them
    // by the pivots.
    FArray<double> diagonal(std::max(neq, 1));
    for (int32_t i = 1; i <= neq; ++i) diagonal(i) = vkgd(i);
    int32_t ipiv = types::gerpiv;
    sol0(vkgs.view(), vkgd.view(), vui.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit1,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
    if (in_memory()) ecrit(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
    factors_in_memory = in_memory();
    stop_on_lost_pivot(diagonal.view(), vkgd.view(), neq, reduced_rule, kRoutine);
    ++factorisations;
}

// vui = C K'^-1 C vfg, added to vut.
void solve() {
    const int32_t neq = reso.neq;
    for (int32_t j = 1; j <= neq; ++j) vui(j) = vfg(j) * vck(j);
    if (in_memory() && !factors_in_memory) {
        lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
        factors_in_memory = true;
    }
    resol0(vkgs.view(), vkgd.view(), vui.view(), model::kld.view(), neq, keb.view(), frigi.unit2, matrix.nbloc,
           matrix.lbloc, matrix.nrec);
    for (int32_t j = 1; j <= neq; ++j) {
        vui(j) *= vck(j);
        vut(j) += vui(j);
    }
}

void mid_side_values(FView<double> p, FView<double> u) {
    inp2p1(model::knte, model::kpnte, model::ktype, model::kdlnc, p, model::kneq, u, kloce.view(), vdle.view());
}

// The unknowns at the start of an interval, by equation and by prescribed
// number, from which the interval's change is taken.
struct IntervalStart {
    FArray<double> u, p;
    void take() {
        for (int32_t i = 1; i <= reso.neq; ++i) u(i) = vut(i);
        for (int64_t i = 1; i <= p.size(); ++i) p(i) = model::vdimp(i);
    }
    // u and p become the change since the start.
    void change() {
        for (int32_t i = 1; i <= reso.neq; ++i) u(i) = vut(i) - u(i);
        for (int64_t i = 1; i <= p.size(); ++i) p(i) = model::vdimp(i) - p(i);
    }
};

// Code 7 of the change over the interval, added to the stored results; the
// porous elements side by side.
void accumulate_element_results(IntervalStart &start) {
    rgdt.icod = 7;
    start.change();
    contmp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte.view(), fint, vnoli.view(), 0, vut.view(),
           model::vdimp.view(), start.u.view(), start.p.view(), kloce.view(), vcore.view(), vdle.view(), vint.view(),
           vcone.view(), vnoli.view(), vcoel.view(), 1, 7, nullptr, true);
}

void store(ResultsHeader &h, int32_t isrc, double t, int32_t k) {
    h.vtab(1) = static_cast<float>(t);
    if (ksre(k + 1) > 0) headen(h, 1, "TimeStep", k);
    sompli(vut.view(), vcoel.view(), model::vdimp.view(), vtrav.view(), model::kdlnc.view(), model::kneq.view(),
           ksre.view(), tabsp.view(), ktrav.view(), isrc, t, k);
}

} // namespace

bool mpli_rebuilds(int32_t k, double dt, double dt_previous, int32_t met) {
    return k == 1 || std::fabs(dt - dt_previous) >= 1e-10 * std::min(dt, dt_previous) || met == 1;
}

void exmpli(int32_t npas1) {
    factorisations = 0;
    factors_in_memory = false;
    const int32_t ncl = condt.nset;

    pas.theta = 1.0;
    default_functions(vcond, vft, vtemps.view(), npas1);
    rgdt.icod = 0;
    int32_t isrc = 0;
    lempli(model::vcorg, vut.view(), model::knte, model::kpnte, model::kpgre, model::kdlnc, model::kneq, vcond.view(),
           npas1, ktrav.view(), vtrav.view(), vft.view(), vtemps.view(), ksre.view(), isrc);
    if (typex.value == 0) return;

    headfi(1, "MPLI", model::kprop.view(), model::vprop.view(), tabsp.view(), npas1 == 1 ? 1 : 0);
    ResultsHeader h;
    inihead(h);
    if (rgdt.icod != 1 && rgdt.icod != 11) rgdt.icod = 1;
    reduced_rule = rgdt.icod == 11;
    if (fint.nrect != 0)
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, rgdt.icod);

    // Initial state.  From an unloaded start (no initial displacements, no
    // initial stresses) the first sub-step applies to the displacements
    // whatever the functions give at the first time.
    double t = vtemps(1), dt = 0.0;
    pas.dt = 0.0;
    const std::vector<char> displacements = displacement_dofs();
    const bool unloaded = initial_stresses(npas1) == 0 && unloaded_start(vut.view(), displacements);
    const std::vector<char> *from_zero = unloaded ? &displacements : nullptr;
    if (ncl > 0)
        prescribed_values(
            model::kneq.view(), [&](int32_t j) { return factor(vcond, j, npas1, t, 0); },
            [](int32_t) { return 0.0; }, model::vdimp.view(), FView<double>());
    mid_side_values(model::vdimp.view(), vut.view());
    if (impr.impsol != 0) {
        afflbl(4);
        aftitr("CONDINITIA", 41, 4, "-");
        affpdt(0, t, 11, 0);
        print_solution();
    }
    if (impr.impcon != 0) print_element_results();
    store(h, isrc, t, 0);

    const int32_t npas = mpli.npas;
    if (npas >= 1) {
        IntervalStart start{FArray<double>(std::max(reso.neq, 1)), FArray<double>(model::vdimp.size())};
        start.take();
        // The first interval's change of the prescribed displacements from
        // an unloaded start is their whole value.
        if (unloaded)
            for (int32_t d = 1; d <= codl.ndlt; ++d)
                if (displacements[size_t(d)] != 0 && model::kneq(d) < 0) start.p(-int64_t(model::kneq(d))) = 0.0;
        float seconds = 0.0f;
        const ShortStepBound short_steps = short_step_bound(pas.theta);
        int32_t k = 1, counter = 0;
        affpdt(k, vtemps(k + 1), 11, 0);
        for (;;) {
            ++counter;
            const double dt_previous = dt;
            int32_t last = 0;
            caldt(dt, t, vtemps.view(), vui.view(), model::kneq.view(), model::kdlnc.view(), k, last);
            const double tprev = t;
            t += dt;
            pas.dt = dt;
            if (esexe.listing_unit != eclav.screen) {
                if (counter > 1) wlig("e", " ");
                affpdtmp(counter, t, dt, 5);
                wlig("e", " ");
            }
            warn_short_step(short_steps, counter, dt, ShortStepRemedy::zero_first_step);
            if (ncl > 0)
                prescribed_values(
                    model::kneq.view(), [&](int32_t j) { return factor(vcond, j, npas1, t, k); },
                    [&](int32_t j) { return factor(vcond, j, npas1, tprev, k - 1); }, model::vdimp.view(),
                    vdimi.view(), from_zero);
            substep_loads(vft, vtemps.view(), vpt.view(), vpi.view(), vtrav.view(), npas1, t, tprev, k, kRoutine,
                          from_zero);
            from_zero = nullptr;
            second_member();
            if (mpli_rebuilds(k, dt, dt_previous, meth.code)) {
                rebuild_matrix();
                if (k == 1) affcpu(seconds, 0, 0, 5, 50, 2);
            }
            solve();
            mid_side_values(model::vdimp.view(), vut.view());
            mid_side_values(vdimi.view(), vui.view());
            if (last == 0) continue;

            // End of interval k.
            if (impr.impsol != 0) print_solution();
            if (impr.impcon != 0 || isrc != 0) {
                accumulate_element_results(start);
                if (impr.impcon != 0) print_element_results();
            }
            store(h, isrc, t, k);
            affcpu(seconds, k, 0, 5, 50, 4);
            if (++k > npas) break;
            start.take();
            affpdt(k, vtemps(k + 1), 11, 0);
        }
    }
    verlec();
}

} // namespace voran
