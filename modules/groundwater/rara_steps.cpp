// Module RARA: the computation of an "EXEC" run.  Step k goes from t_p to
// t_e = t_p + DT by the implicit Euler scheme
//   C(u) (u - u_s) / dt + K(u) u = F(t)
// over sub-steps [t_s, t_s + dt], each solved by iterations on the increment
//   A du = F(t) - K(u) u - C(u) (u - u_s) / dt,  u = u + du,
// A the secant matrix K + C/dt (fixed point, option 24) or the tangent
// (Newton, option 2141).  The prescribed heads are held by penalty: their
// increment is the distance to the value imposed at the start of the
// attempt.  A sub-step that does not converge is halved down to 1e-5 of the
// step.  The steady initial state is reached by continuation in alpha from 0
// to 1 on the loads and the prescribed heads, with K alone (options 2 and
// 2140).  Each instant prints the volume of water held by the domain.
#include "modules/groundwater/rara.hpp"

#include "families/diffusion/diffusion_models.hpp"
#include "fe/element_helpers.hpp"
#include "fe/localisation.hpp"
#include "fe/residuals.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/cond.hpp"
#include "model/penalty.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXNSAT";

bool sparse() { return types::isolv != 0; }
bool newton() { return asse.nsym == 1 && dtnsym.value == 0; }
bool diffusion_element(const std::string &type) { return type.compare(0, 2, "DB") == 0 || type.compare(0, 2, "DT") == 0; }

// Every attempt starts in fixed point: symmetric storage, or with method N
// on a sparse solver the non-symmetric storage (whose pattern cannot change
// between iterations) holding the unpacked secant matrix.
void set_starting_mode(const RaraRun &run) {
    if (sparse() && run.met1 == 'N') {
        asse.nsym = 1;
        dtnsym.value = 1;
    } else {
        asse.nsym = 0;
        dtnsym.value = 0;
    }
}

void switch_to_newton_after_nitpf(const RaraRun &run, int32_t it) {
    if (run.met1 == 'N' && it >= run.nitpf) {
        asse.nsym = 1;
        dtnsym.value = 0;
    }
}

void element_values(double w) {
    using namespace rara_m;
    cvdel(vdelm.view(), vdela.view(), w, vum.view(), vumk.view(), elem.nnel);
}

void assemble_matrix(int32_t icod) {
    using namespace rara_m;
    const int32_t nnel = elem.nnel;
    FArray<double> none(1), velem(std::max(nnel, 1));
    rgdt.icod = icod;
    spg.value = 1;
    if (!sparse()) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), vdela.view(), nnel, vdelm.view(), nnel, vumk.view(),
              model::vdimp.view(), 1, fint, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(),
              vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), velem.view(), vnoli.view(),
              vknd.view(), vkgs.view(), vkgi.view(), none.view(), icod);
    } else {
        AssemblyModel m = whole_model_sources(kinte.view(), none.view());
        m.vlong = vdela.view();
        m.nval = nnel;
        m.vblock = vdelm.view();
        m.nblk = nnel;
        m.vglobal = vumk.view();
        m.vprescribed = model::vdimp.view();
        m.igather = 1;
        AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, velem.view(), vnoli.view());
        int_sol::asscsc(rgdt, asse, m, 0, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                        none.view());
        for (int32_t i = 1; i <= reso.neq; ++i) vknd(i) = tab_mul::vaval(kimapd(i, 1));
    }
    spg.value = 0;
}

// Adds the element residuals of option 625 at the iterate into vdum.
void add_residual() {
    using namespace rara_m;
    const int32_t nnel = elem.nnel;
    FArray<double> none(1), velem(std::max(nnel, 1));
    rgdt.icod = 625;
    residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit,
           vdela.view(), nnel, vdelm.view(), nnel, vumk.view(), model::vdimp.view(), 1, kloce.view(), vcore.view(),
           vfe.view(), vint.view(), velem.view(), vdle.view(), vnoli.view(), vdum.view(), 1, 625);
}

// d = u_imp - u into vdimp; the unpenalised diagonal, right-hand side and d
// to the work file of frigi word 3 (the seepage surfaces restore a freed
// node from its first two records).
void save_system() {
    using namespace rara_m;
    const int32_t neq = reso.neq;
    io_rewind(frigi.unit4);
    read_real_record(frigi.unit4, model::vdimp.view(), neq, kRoutine);
    for (int32_t i = 1; i <= neq; ++i) model::vdimp(i) -= vumk(i);
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, vknd.view(), neq, kRoutine);
    write_real_record(frigi.unit3, vdum.view(), neq, kRoutine);
    write_real_record(frigi.unit3, model::vdimp.view(), neq, kRoutine);
}

// The prescribed heads of the sets active at instant `now` held by the
// penalty P, their increment the distance d to the value to impose.
void penalise_difference(const RaraRun &run, int32_t now) {
    using namespace rara_m;
    if (condt.nset == 0) return;
    const FArray<double> d = model::vdimp;
    const FView<int32_t> active = kcond.view();
    const double p = penal.p;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t s = 1; s <= condt.nset; ++s) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        if (active(s, now, run.ncset) != 1) continue;
        for (int32_t dof : set.dofs) {
            if (dof < 1 || dof > reso.neq) conditions_file_unreadable();
            vknd(dof) = p;
            vdum(dof) = p * d(dof);
        }
    }
}

void penalty_coefficient() {
    using namespace rara_m;
    int32_t changed = 0;
    FArray<double> none(1);
    penald(vknd.view(), frigi.unit3, none.view(), kcond.view(), vcond.view(), model::krepn.view(),
           model::vrepv.view(), ktrav.view(), model::vdimp.view(), 1, 0, 0.0, 0.0, 0.0, 3, changed);
}

// penald in its initial-values (2) or interpolating (42) mode on u.
void impose_heads(const RaraRun &run, int32_t step, int32_t mode, double tp = 0.0, double te = 0.0, double t = 0.0) {
    using namespace rara_m;
    int32_t changed = 0;
    penald(vknd.view(), frigi.unit3, vumk.view(), kcond.view(), vcond.view(), model::krepn.view(),
           model::vrepv.view(), ktrav.view(), model::vdimp.view(), run.ncset, step, tp, te, t, mode, changed);
}

void write_imposed_state() {
    io_rewind(frigi.unit4);
    write_real_record(frigi.unit4, rara_m::vumk.view(), reso.neq, kRoutine);
}

void resou(int32_t iopt) {
    using namespace rara_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vknd.view(), vdum.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                   tab_mul::vaval.view());
}

enum class Pass { Converged, Failed, Pivot };

// The penalties, the seepage surfaces and the solution of one iteration;
// false when a Newton factorisation met a non-positive pivot.
bool solve(const RaraRun &run, int32_t now, int32_t it) {
    using namespace rara_m;
    const int32_t neq = reso.neq;
    save_system();
    if (it == 0) penalty_coefficient();
    penalise_difference(run, now);
    if (run.sui) {
        FArray<double> d0(std::max(neq, 1)), r0(std::max(neq, 1));
        suin(kinte.view(), vumk.view(), vknd.view(), d0.view(), vdum.view(), r0.view(), frigi.unit3, 1, 77);
    }
    if (sparse()) {
        for (int32_t i = 1; i <= neq; ++i) tab_mul::vaval(kimapd(i, 1)) = vknd(i);
        if (types::isolv == 1) int_sol::setdmp(neq, asse, vknd.view(), kimapd);
    }
    int_sol::setpiv(asse.nsym == 1 ? 3 : 1);
    resou(0);
    int32_t pivot = 0;
    int_sol::getpiv(pivot);
    if (asse.nsym == 1 && pivot < 0) return false;
    resou(1);
    if (sparse() && run.qua) affsol(1 + asse.nsym);
    resou(2);
    return true;
}

// u = u + du and the measure of the increment: its largest component in
// magnitude (a NaN as the largest real), printed with the method.
double advance_iterate(int32_t it) {
    using namespace rara_m;
    const int32_t neq = reso.neq;
    for (int32_t i = 1; i <= neq; ++i) {
        vfg(i) = vumk(i);
        vumk(i) += vdum(i);
    }
    double r = 0.0;
    norm(vdum.view(), vdum.view(), -codl.ndlt, r);
    r = std::fabs(r);
    afiter(it, 11, 2, r, newton() ? "NEWTON" : "POINT FIXE");
    return r;
}

bool diverged(double r) { return !(r < std::numeric_limits<double>::max()); }

// The two previous fixed-point measures, carried over steps and sub-steps.
struct Stagnation {
    double p1 = 0.0, p2 = 0.0;
};

// Iterations of one attempt of the sub-step [t_s, t] of step k.
Pass attempt(const RaraRun &run, Stagnation &st, int32_t k, double tp, double te, double t, double dt) {
    using namespace rara_m;
    const int32_t neq = reso.neq;
    const double full = te - tp;
    set_starting_mode(run);
    for (int32_t i = 1; i <= codl.ndlt; ++i) vumk(i) = vum(i);
    impose_heads(run, k, 42, tp, te, t);
    write_imposed_state();
    for (int32_t it = 0;; ++it) {
        switch_to_newton_after_nitpf(run, it);
        element_values(1.0);
        comat.a = 1.0;
        comat.b = 1.0 / dt;
        assemble_matrix(newton() ? 2141 : 24);
        for (int32_t i = 1; i <= neq; ++i) vdum(i) = ((t - tp) * vfn(i) + (te - t) * vfm(i)) / full;
        comat.a = -1.0;
        comat.b = -1.0 / dt;
        add_residual();
        const bool fixed_point = !newton();
        if (!solve(run, k + 1, it)) return Pass::Pivot;
        if (run.niter == 0) {
            for (int32_t i = 1; i <= neq; ++i) vumk(i) += vdum(i);
            return Pass::Converged;
        }
        const double r = advance_iterate(it);
        // The fixed point stagnates: Newton takes over (method N).
        if (fixed_point) {
            if (run.met1 == 'N' && r > 0.0 && std::fabs(r - st.p1) / r < 0.01 && std::fabs(r - st.p2) / r < 0.01)
                asse.nsym = 1;
            st.p2 = st.p1;
            st.p1 = r;
        }
        if (r < run.tol) return Pass::Converged;
        if (it > run.niter || diverged(r)) return Pass::Failed;
    }
}

[[noreturn]] void too_many_substeps(double dt, double full) {
    for (int32_t unit : {eclav.screen, esexe.listing_unit})
        lwrite(unit, "ECHEC DU PROCESSUS - TROP DE SOUS PAS DE TEMPS - DT,DREF=", dt, full);
    wlig("l", "FIN PREMATUREE DU CALCUL RARA");
    // A convergence stop: the instants written so far are kept.
    stop_at_once({"FIN PREMATUREE DU CALCUL RARA"}, 200);
}

// Step k from t_p: sub-steps halved on failure (a non-positive Newton pivot
// too) down to 1e-5 of the step.  Returns the time reached.
double advance(const RaraRun &run, Stagnation &st, int32_t k, double tp) {
    using namespace rara_m;
    const double full = vtemps(k + 1), te = tp + full;
    double ts = tp, dt = full, t = te;
    vizu.time = t;
    for (;;) {
        for (int32_t i = 1; i <= codl.ndlt; ++i) vum(i) = vumk(i);
        for (;;) {
            const Pass pass = attempt(run, st, k, tp, te, t, dt);
            if (pass == Pass::Converged) break;
            for (int32_t i = 1; i <= codl.ndlt; ++i) vumk(i) = vum(i);
            dt = std::min(te - ts, 0.5 * dt);
            if (dt / full < 1e-5) too_many_substeps(dt, full);
            t = ts + dt;
            vizu.time = t;
            wlig("l+e", " ");
            if (pass == Pass::Pivot) aftitr("PASSAPFIXE", 11, 1, " ");
            aftitr("NOCVGDIVP2", 11, 1, " ");
            wlig("e", " ");
            afinte(dt, t, 11);
        }
        ts = t;
        if (std::fabs(t - te) <= 1e-5) return t;
        dt = std::min(te - t, dt);
        t += dt;
        vizu.time = t;
        afinte(dt, t, 11);
    }
}

// ------------------------------------------------------------ steady state

// One continuation step to alpha: the prescribed heads blended from u0, the
// loads scaled, K alone.
Pass continuation_step(const RaraRun &run, double alpha, int32_t &it) {
    using namespace rara_m;
    const int32_t neq = reso.neq;
    FArray<double> values(std::max(condt.nclt_max, 1));
    himp(vumk.view(), vum.view(), vcond.view(), kcond.view(), values.view(), ktrav.view(), alpha);
    write_imposed_state();
    for (it = 0;; ++it) {
        switch_to_newton_after_nitpf(run, it);
        element_values(alpha);
        comat.a = 1.0;
        assemble_matrix(newton() ? 2140 : 2);
        for (int32_t i = 1; i <= neq; ++i) vdum(i) = alpha * vfn(i);
        comat.a = -1.0;
        comat.b = 0.0;
        add_residual();
        if (!solve(run, 1, it)) return Pass::Pivot;
        if (run.niter == 0) {
            for (int32_t i = 1; i <= neq; ++i) vumk(i) += vdum(i);
            return Pass::Converged;
        }
        const double r = advance_iterate(it);
        if (r < run.tol) return Pass::Converged;
        if (it > run.niter || diverged(r)) return Pass::Failed;
    }
}

void continuation_exhausted(double dalpha) {
    print_message(" **** RARA : regime permanent non atteint, increment de continuation " + fformat1("(1PE10.3)", dalpha) +
                  " < 1E-5 ****");
    print_message(" **** RARA: steady state not reached, continuation increment " + fformat1("(1PE10.3)", dalpha) +
                  " < 1E-5 ****");
    gsterr(kRoutine, 200, 1);
}

// The steady state of instant 1 from the initial heads u0.
void steady_state(const RaraRun &run) {
    using namespace rara_m;
    const int32_t ndlt = codl.ndlt;
    for (int32_t i = 1; i <= ndlt; ++i) vum(i) = vumk(i);
    double alpha = 0.0, dalpha = 1.0;
    bool retry_in_fixed_point = false;
    set_starting_mode(run);
    for (;;) {
        const double previous = alpha;
        alpha = previous + dalpha;
        afalph(previous, alpha, 11);
        for (int32_t i = 1; i <= ndlt; ++i) vumk(ndlt + i) = vumk(i);
        // The index of the last iteration decides the next increment.
        int32_t it = 0;
        const Pass pass = continuation_step(run, alpha, it);
        if (pass == Pass::Converged) {
            if (alpha >= 0.99999) return;
            dalpha = it == 0 ? 1.0 - alpha : std::min(10.0 / it * dalpha, 1.0 - alpha);
            retry_in_fixed_point = false;
            continue;
        }
        for (int32_t i = 1; i <= ndlt; ++i) vumk(i) = vumk(ndlt + i);
        alpha = previous;
        if (!retry_in_fixed_point && run.met1 == 'N') {
            // The same increment once more in fixed point.
            asse.nsym = 0;
            if (sparse()) {
                asse.nsym = 1;
                dtnsym.value = 1;
            }
            retry_in_fixed_point = true;
            continue;
        }
        retry_in_fixed_point = false;
        if (pass == Pass::Failed) {
            wlig("l+e", " ");
            aftitr("NOCVGDIVI2", 11, 1, " ");
        }
        dalpha *= 0.5;
        if (dalpha < 1e-5) continuation_exhausted(dalpha);
    }
}

// ------------------------------------------------------------ output

StepOutputArrays output_arrays() {
    using namespace rara_m;
    return {.kinte = kinte.view(), .kloce = kloce.view(), .ktrav = ktrav.view(), .vint = vint.view(),
            .vcore = vcore.view(), .vdle = vdle.view(), .vke = vke.view(), .vcone = vcone.view(),
            .vvite = vvite.view(), .vcoel = vcoel.view(), .vvit = vvit.view(), .vcont = vcont.view(),
            .tabsp = tabsp.view(), .velocities = FView<double>(), .velocity_stride = 0};
}

void instant_output(const RaraRun &run, const StepTables &tables, ResultsHeader &header, double t, int32_t step) {
    using namespace rara_m;
    const int32_t ndlt = codl.ndlt;
    if (step == 0) {
        afflbl(4);
        print_initial_heading(t);
    } else {
        print_step_heading(step, t);
    }
    const double volume = teneau(kng.view(), vumk.view(), vumk.at(int64_t{ndlt} + 1));
    step_output("RARA", run.prints, run.steps, tables, vumk.view(), model::vdimp.view(), vumk.view(), t, step,
                output_arrays(), header);
    afflbl(3);
    afvalr("BILMASGENE", volume, 55, 11);
}

} // namespace

void kirkng(FView<int32_t> kng) {
    for (int32_t n = 1; n <= codl.nnt; ++n) kng(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!diffusion_element(model::ktype(e))) continue;
        const int32_t g = model::kpgre(e);
        for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
            const int32_t n = model::knte(p);
            if (n >= 1 && n <= codl.nnt && kng(n) == 0) kng(n) = g;
        }
    }
}

double teneau(FView<int32_t> kng, FView<double> u, FView<double> theta) {
    using namespace rara_m;
    const int32_t ndim = codl.ndim, ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    auto group_props = [&](int32_t g) {
        return std::pair{model::kprop.at(int64_t(g - 1) * ncg + 1),
                         model::vprop.at(int64_t(g - 1) * (ncm + nprel) + 1)};
    };
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t g = kng(n);
        if (model::kdlnc(n + 1) <= model::kdlnc(n)) continue;
        const int32_t dof = model::kdlnc(n) + 1;
        theta(dof) = 0.0;
        if (g <= 0) continue;
        const auto [kp, vp] = group_props(g);
        LawPoint p;
        const int64_t c = int64_t(n - 1) * ndim;
        p.u = u(dof);
        p.x = model::vcorg(c + 1);
        p.y = model::vcorg(c + 2);
        if (ndim == 3) p.z = model::vcorg(c + 3);
        water_content_law(kp(1), p, vp, kp(3), theta(dof));
    }

    double volume = 0.0;
    std::array<double, 9> inverse{};
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (!diffusion_element(type)) continue;
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), ndim, nnel);
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce.view(), prescribed, type, codl.ndln,
               nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte.view(), fint.unit,
               vint.view(), pint.lpint, npi);
        dlelem(kloce.view(), u, model::vdimp.view(), vdle.view(), ndle);
        const auto [kp, vp] = group_props(model::kpgre(e));
        const FView<double> weights = vint.view(), vn = vint.at(npi + 1),
                            vdn = vint.at(npi + int64_t{npi} * nnel + 1);
        assmie.element = e;
        for (int32_t k = 1; k <= npi; ++k) {
            double det = 0.0;
            jac(FView<double>(inverse.data(), 9), vdn.at(int64_t(k - 1) * ndim * nnel + 1), vcore.view(), det, 0,
                ndim, nnel);
            const LawPoint p = point_values(vn.at(int64_t(k - 1) * nnel + 1), vdle.view(), vcore.view(), nnel, ndim, k);
            double content = 0.0;
            water_content_law(kp(1), p, vp, kp(3), content);
            volume += weights(k) * det * content;
        }
    }
    return volume;
}

void rara_time_loop(RaraRun &run) {
    using namespace rara_m;
    const StepTables tables = rara_step_tables(run);
    ResultsHeader header;
    inihead(header);
    start_step_results("RARA", run.npas1, vint.view(), kinte.view());
    set_starting_mode(run);

    double t = vtemps(1);
    vizu.time = t;
    impose_heads(run, 0, 2);
    load_vector(kRoutine, tables, 1, vfn.view(), vfg.view());
    wlig("e", " ");
    if (run.steps.iperm == 1) steady_state(run);
    instant_output(run, tables, header, t, 0);
    if (run.npas1 == 1) return;

    Stagnation st;
    for (int32_t k = 1; k < run.npas1; ++k) {
        for (int32_t i = 1; i <= codl.ndlt; ++i) vfm(i) = vfn(i);
        load_vector(kRoutine, tables, k + 1, vfn.view(), vfg.view());
        t = advance(run, st, k, t);
        instant_output(run, tables, header, t, k);
    }
    verlec();
}

} // namespace voran
